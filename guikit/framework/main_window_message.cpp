/*
 * Forwards a message synchronously to the main window, looked up on each call, and returns that
 * window's answer.
 */
#include "guikit/framework/main_window_message.h"

#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

LRESULT SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || main->GetSafeHwnd() == nullptr) return 0;
  return main->SendMessage(message, wParam, lParam);
}

}  // namespace rx
