#pragma once
// Windows for the tests of the sync messages: this program's main window
// as far as the sync messages go, and plain popups of a class of the
// test's own that stand for a peer program's main window.
#include "platform/ui/win/winapi.h"
#include "shell/services/cm_sync_window.h"

namespace rx::synctest {

// Answers the three sync messages as the main window does.
inline LRESULT OwnSyncProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT r = 0;
  if (HandleSyncWindowMessage(m, w, l, &r)) return r;
  return DefWindowProc(h, m, w, l);
}

// A popup of class `cls` (registered with `proc` on first use).
inline HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS probe;
  if (!GetClassInfo(nullptr, cls, &probe)) {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
  }
  return CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace rx::synctest
