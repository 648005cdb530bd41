#include "shell/frame/window_placement.h"

#include <strings.h>

#include <algorithm>

#include "guikit/skin/main_window_skin.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/settings/ini_access.h"

namespace rx {
namespace {

constexpr const char* kSection = "Windows";
constexpr int kTaskBarHeight = 28;
constexpr int kNarrowScreen = 1034;
constexpr int kMainFrameElement = 71;

int Read(const std::string& name, const char* suffix, int def, const std::string& ini) {
  return ReadIniInt(kSection, (name + suffix).c_str(), def, ini);
}

void Write(const std::string& name, const char* suffix, int value, const std::string& ini) {
  (void)WriteIniInt(kSection, (name + suffix).c_str(), value, ini);
}

// A placement that lies wholly off the screen (an ini from a bigger or a
// second screen) goes back to `fallback`, the place the window has on
// this screen without a stored one; any placement is then moved onto the
// screen as far as it reaches past an edge (a window dragged above the top
// would hide its caption and menu bar), and one larger than the screen is
// cut to it.
RECT KeepOnScreen(RECT r, const RECT& fallback, ScreenSize screen) {
  if (screen.width <= 0 || screen.height <= 0) return r;
  const bool offScreen = r.right <= 0 || r.bottom <= 0 || r.left >= screen.width || r.top >= screen.height;
  if (offScreen) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    r = fallback;
    // A window that keeps its size elsewhere keeps it here too.
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) r = {r.left, r.top, r.left + width, r.top + height};
  }
  const int width = std::clamp<int>(r.right - r.left, 1, screen.width);
  const int height = std::clamp<int>(r.bottom - r.top, 1, screen.height);
  const int left = std::clamp<int>(r.left, 0, screen.width - width);
  const int top = std::clamp<int>(r.top, 0, screen.height - height);
  return {left, top, left + width, top + height};
}

}  // namespace

ScreenSize CurrentScreenSize() { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

bool CenterWindowOnScreen(CWnd* window, ScreenSize screen) {
  if (window == nullptr || window->m_hWnd == nullptr) return false;
  RECT r{};
  window->GetWindowRect(&r);
  const int left = screen.width / 2 - (r.right - r.left) / 2;
  const int top = screen.height / 2 - (r.bottom - r.top) / 2;
  return window->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

void SaveWindowPlacement(CWnd* window, const std::string& name, const std::string& ini) {
  if (window == nullptr || window->m_hWnd == nullptr) return;
  WINDOWPLACEMENT wp;
  if (!window->GetWindowPlacement(&wp)) return;
  Write(name, "LeftEdge", wp.rcNormalPosition.left, ini);
  Write(name, "TopEdge", wp.rcNormalPosition.top, ini);
  Write(name, "RightEdge", wp.rcNormalPosition.right, ini);
  Write(name, "BottomEdge", wp.rcNormalPosition.bottom, ini);
  Write(name, "MaxX", wp.ptMaxPosition.x, ini);
  Write(name, "MaxY", wp.ptMaxPosition.y, ini);
  Write(name, "MinX", wp.ptMinPosition.x, ini);
  Write(name, "MinY", wp.ptMinPosition.y, ini);
  Write(name, "ShowCmd", static_cast<int>(wp.showCmd), ini);
}

int RestoreWindowPlacement(CWnd* window, const std::string& name, bool withSize, bool forceMaximised,
                           const std::string& ini, ScreenSize screen) {
  if (window == nullptr || window->m_hWnd == nullptr) return 0;
  WINDOWPLACEMENT wp;
  (void)window->GetWindowPlacement(&wp);
  RECT& r = wp.rcNormalPosition;
  const bool main = strcasecmp(name.c_str(), "Main") == 0;
  int width = r.right - r.left, height = r.bottom - r.top;
  bool maximise = false;
  if (main) {
    // The skin's frame part gives the size crosswise.
    width = GetSkinPartHeight(kMainFrameElement);
    height = GetSkinPartWidth(kMainFrameElement);
    const int screenHeight = screen.height - kTaskBarHeight;
    r.left = screen.width / 2 - width / 2;
    r.top = screenHeight / 2 - (height + 390) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
  }
  const RECT fallback = r;
  const int left = Read(name, "LeftEdge", r.left, ini);
  const int top = Read(name, "TopEdge", r.top, ini);
  if (main) {
    const bool narrow = screen.width <= kNarrowScreen;
    const int storedRight = Read(name, "RightEdge", -1, ini);
    maximise = !narrow && (storedRight < 0 || storedRight - left > width + 10);
  }
  if (withSize) {
    r.right = Read(name, "RightEdge", r.right, ini);
    r.bottom = Read(name, "BottomEdge", r.bottom, ini);
    r.left = left;
    r.top = top;
  } else {
    r = {left, top, left + width, top + height};
  }
  r = KeepOnScreen(r, fallback, screen);
  wp.ptMaxPosition = {Read(name, "MaxX", wp.ptMaxPosition.x, ini), Read(name, "MaxY", wp.ptMaxPosition.y, ini)};
  wp.ptMinPosition = {Read(name, "MinX", wp.ptMinPosition.x, ini), Read(name, "MinY", wp.ptMinPosition.y, ini)};
  wp.showCmd = static_cast<UINT>(Read(name, "ShowCmd", forceMaximised ? 3 : static_cast<int>(wp.showCmd), ini));
  if (main) wp.showCmd = 0;
  (void)window->SetWindowPlacement(&wp);
  return maximise ? 3 : static_cast<int>(wp.showCmd);
}

}  // namespace rx
