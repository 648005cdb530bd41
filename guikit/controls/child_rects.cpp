/*
 * Maps the two screen corners of a child's window rectangle, borders included, into the parent's
 * client coordinates.
 */
#include "guikit/controls/child_rects.h"

#include "platform/ui/win/winapi.h"

namespace rx {

RECT ChildRectInParent(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(parent, &a);
  ::ScreenToClient(parent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

bool DlgItemRectInDialog(HWND dialog, int id, RECT* out) {
  HWND item = ::GetDlgItem(dialog, id);
  // A null out also gives false, before anything is written.
  if (item == nullptr || out == nullptr) return false;
  *out = ChildRectInParent(dialog, item);
  return true;
}

}  // namespace rx
