#include "guikit/controls/combobox.h"

namespace rx {

BOOL CQV_ComboBox::CreateFromInit(CWnd* parent, UINT id, const QVComboBoxInitData* init) {
  if (!parent || !init) return FALSE;
  if (!AttachFromInit(parent, id, init->options, init->style, init->rect, QVCB_OPT_MOVEWINDOW)) return FALSE;
  look_ = *init;
  return TRUE;
}

}  // namespace rx
