/*
 * Passes an owner-drawn control's measure request to that control's own window object.
 */
#include "guikit/controls/measure_item.h"

#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

bool MeasureMenuItem(CWnd* window, int ctrlId, MEASUREITEMSTRUCT* item) {
  if (!window || !window->GetSafeHwnd() || !item || item->CtlType == ODT_MENU) return false;
  // Only a control with a permanent window object is asked; any other gives false.
  CWnd* child = CWnd::FromHandlePermanent(GetDlgItem(window->GetSafeHwnd(), int(item->CtlID)));
  if (!child) return false;
  LRESULT result = 0;
  return child->OnChildNotify(WM_MEASUREITEM, WPARAM(ctrlId), reinterpret_cast<LPARAM>(item), &result) != FALSE;
}

}  // namespace rx
