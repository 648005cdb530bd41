/*
 * Lays the main window over the work area and later restores it, with the placement saved by one
 * Toggle call used by the next.
 */
#include "shell/frame/maximised_mode.h"

#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"

namespace rx {

BOOL MaximisedMode::Toggle(CWnd* main, ScreenSize screen) {
  if (main == nullptr || main->m_hWnd == nullptr) return FALSE;
  // Leaving is handled before the height test, so the mode can still be ended on a screen too low
  // to enter it.
  if (active_) {
    active_ = false;
    main->SetWindowPlacement(&saved_);
    return TRUE;
  }
  if (screen.height < kMinMaximisedScreenHeight) return FALSE;
  if (!main->GetWindowPlacement(&saved_)) return FALSE;
  RECT work{0, 0, screen.width, screen.height};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  WINDOWPLACEMENT over = saved_;
  over.rcNormalPosition = work;
  over.showCmd = SW_SHOWNORMAL;
  main->SetWindowPlacement(&over);
  active_ = true;
  return TRUE;
}

MaximisedMode& MainMaximisedMode() {
  static MaximisedMode mode;
  return mode;
}

}  // namespace rx
