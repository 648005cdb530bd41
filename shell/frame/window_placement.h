#pragma once
// Remembered window places: nine keys of section "Windows" per window name
// in the program ini, and the main frame's first placement from the skin.
// User-interface thread.
#include <string>

class CWnd;

namespace rx {

// The screen the main frame is placed on.
struct ScreenSize {
  int width = 0, height = 0;
};
[[nodiscard]] ScreenSize CurrentScreenSize();

// Writes "<name>LeftEdge" ... "<name>ShowCmd"; nothing for a window without
// a handle.
void SaveWindowPlacement(CWnd* window, const std::string& name, const std::string& ini = {});
// Applies the stored placement and answers the show command to use. For
// "Main" the defaults come from the skin, the frame stays hidden (show
// command 0 in the placement) and the answer is 3 when it is to open
// maximised: no right edge stored on a screen wider than 1034 pixels, or a
// stored width more than 10 pixels above the default; never on a narrower
// screen.
// Centres a window on the desktop, each half taken on its own (screen / 2 -
// window / 2), size and z-order unchanged; false for a missing window.
bool CenterWindowOnScreen(CWnd* window, ScreenSize screen = CurrentScreenSize());
int RestoreWindowPlacement(CWnd* window, const std::string& name, bool withSize, bool forceMaximised,
                           const std::string& ini = {}, ScreenSize screen = CurrentScreenSize());

}  // namespace rx
