#include "guikit/controls/peak_meter.h"

namespace rx {

BOOL CQV_PeakMeterCtrl::CreateFromInit(CWnd* parent, UINT id, const QVPeakMeterInitData* init) {
  if (!parent || !init) return FALSE;
  if (!AttachFromInit(parent, id, init->options, init->style, init->rect, QVPM_OPT_MOVEWINDOW)) return FALSE;
  look_ = *init;
  maxColours_.clear();
  if ((init->options & QVPM_OPT_MAXCOLORS) && init->maxColours && init->maxColourCount > 0)
    maxColours_.assign(init->maxColours, init->maxColours + init->maxColourCount);
  // The pairs belong to whoever made the record.
  look_.maxColours = nullptr;
  return TRUE;
}

}  // namespace rx
