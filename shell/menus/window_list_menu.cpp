/*
 * Lends the Window popup to the MDI client for the lifetime of one object: the constructor sends
 * WM_MDISETMENU once its checks pass, and the destructor sends it again without a popup.
 */
#include "shell/menus/window_list_menu.h"

#include "platform/ui/menu/menu.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/messages.h"

namespace rx {

bool IsWindowMenuPopup(HMENU popup) {
  if (popup == nullptr || !::IsMenu(popup)) return false;
  // An item that opens a submenu gives UINT -1, far above the range.
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return true;
  }
  return false;
}

WindowListInMenu::WindowListInMenu(HWND mdiClient, HMENU popup) {
  if (mdiClient == nullptr || !::IsWindow(mdiClient) || !IsWindowMenuPopup(popup)) return;
  client_ = mdiClient;
  // No frame menu: the main window keeps showing none.
  (void)::SendMessage(client_, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(popup));
}

WindowListInMenu::~WindowListInMenu() {
  if (client_ != nullptr && ::IsWindow(client_)) (void)::SendMessage(client_, WM_MDISETMENU, 0, 0);
}

}  // namespace rx
