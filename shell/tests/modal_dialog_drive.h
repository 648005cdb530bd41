#pragma once
// Drives an edit dialog's modal loop offscreen: the test answers it, and
// what it leaves open is cancelled. User-interface thread.
#include <functional>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx::dialogtest {

// `act` runs in the next modal loop of a dialog; the dialog is cancelled
// afterwards when it is still open. The hook stays until the test resets
// it (ui::win::SetModalLoopHook({})).
inline void Drive(std::function<void(HWND)> act) {
  ui::win::SetModalLoopHook([act](HWND h) {
    act(h);
    if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
}

// The text typed into an edit, with the change notification it sends.
inline void Type(HWND h, int id, const char* text) {
  SetDlgItemText(h, id, text);
  SendMessage(h, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
}

}  // namespace rx::dialogtest
