#pragma once
// The main window's own maximised mode: the skinned caption has no system
// frame to maximise, so the window is laid over the work area by the
// program and given back its placement when the mode ends. Screens lower
// than 778 pixels cannot hold the skin's caption, bars and a project window
// that way: there the mode is never entered. User-interface thread.
#include "platform/ui/win/winapi.h"
#include "shell/frame/window_placement.h"

class CWnd;

namespace rx {

inline constexpr int kMinMaximisedScreenHeight = 778;
// Sent to the main frame: the skinned menu bar opens top-level menu wParam.
inline constexpr UINT kMsgOpenMenuBar = 1437;

class MaximisedMode {
 public:
  // Enters the mode (saving the placement) or leaves it (giving it back).
  // FALSE when nothing changed: no window, or a screen too low to enter.
  BOOL Toggle(CWnd* main, ScreenSize screen = CurrentScreenSize());
  [[nodiscard]] bool Active() const { return active_; }

 private:
  bool active_ = false;
  WINDOWPLACEMENT saved_{};
};

// The main frame's mode.
MaximisedMode& MainMaximisedMode();

}  // namespace rx
