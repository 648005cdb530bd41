#include "platform/ui/dlg/dialog_geometry.h"

#include <algorithm>

#include "platform/ui/ctl/control_constants.h"

namespace rx {

BOOL GetDlgItemClientRect(HWND dialog, int id, RECT* rect) {
  if (dialog == nullptr || rect == nullptr) return FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  RECT r{};
  if (!GetWindowRect(control, &r)) return FALSE;
  POINT origin{0, 0};
  if (!ClientToScreen(dialog, &origin)) return FALSE;
  *rect = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  return TRUE;
}

int GetListItemUnderCursor(HWND dialog, int listId, POINT* at) {
  HWND list = dialog != nullptr ? GetDlgItem(dialog, listId) : nullptr;
  if (list == nullptr) return -1;
  const DWORD pos = GetMessagePos();
  // Screen positions left or above the primary screen are negative.
  POINT p{static_cast<short>(pos & 0xFFFF), static_cast<short>((pos >> 16) & 0xFFFF)};
  if (!ScreenToClient(list, &p)) return -1;
  const int top = static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  const int last = std::min(top + perPage, count - 1);
  for (int i = std::max(top, 0); i <= last; ++i) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    if (!SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      if (at != nullptr) *at = p;
      return i;
    }
  }
  return -1;
}

}  // namespace rx
