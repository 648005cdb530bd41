#pragma once
// The Window menu of the skinned menu bar lists the open project windows
// as the window system's menu bar would: "&1 title" and so on, the active
// one checked; choosing one activates it (the MDI frame's commands from
// AFX_IDM_FIRST_MDICHILD on). The MDI client keeps the list; this only
// lends it the popup for as long as it is open. User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

// Whether the popup is the Window menu: it holds one of the MDI window
// commands (new window, arrange, cascade, tile).
[[nodiscard]] bool IsWindowMenuPopup(HMENU popup);

class WindowListInMenu {
 public:
  // Nothing unless `popup` is the Window menu and there is a client.
  WindowListInMenu(HWND mdiClient, HMENU popup);
  // The list leaves the popup again.
  ~WindowListInMenu();
  WindowListInMenu(const WindowListInMenu&) = delete;
  WindowListInMenu& operator=(const WindowListInMenu&) = delete;

 private:
  HWND client_ = nullptr;
};

}  // namespace rx
