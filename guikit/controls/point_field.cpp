#include "guikit/controls/point_field.h"

namespace rx {

CQV_PointField::CQV_PointField(CWnd* owner, QVPointFieldCallback callback, CIQV_PointFieldInterface* client)
    : callback_(callback), client_(client) {
  SetOwner(owner);
}

BOOL CQV_PointField::CreateFromInit(CWnd* parent, UINT id, const QVPointFieldInitData* init) {
  if (!parent || !init) return FALSE;
  if (!AttachFromInit(parent, id, init->options, init->style, init->rect, QVPF_OPT_MOVEWINDOW)) return FALSE;
  flags_ = init->flags;
  return TRUE;
}

}  // namespace rx
