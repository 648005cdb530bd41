#include "shell/settings/window_roll.h"

#include <algorithm>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The part of the window below its row `from`, to `bottom` (window
// coordinates); false when no region could be made.
bool ClipBelow(HWND w, int width, int from, int bottom) {
  const POINT pts[4] = {{0, from}, {width, from}, {width, bottom}, {0, bottom}};
  HRGN rgn = ::CreatePolygonRgn(pts, 4, ALTERNATE);
  if (rgn == nullptr) return false;
  ::SetWindowRgn(w, rgn, TRUE);  // the window owns the region from here
  return true;
}

}  // namespace

int WindowRollAnimation::Start(HWND w, int rollMode, int timer, uint32_t periodMs, int stepPixels, uint32_t endMsg) {
  if (w == nullptr) return 0;
  if (mode != kIdle) return 1;
  window = w;
  mode = rollMode;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(w, &wp);
  RECT& r = wp.rcNormalPosition;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (rollMode == kRollIn) {
    line = r.top;
    r.top -= height;
    r.bottom -= height;
    // A strip one pixel high at the bottom edge: the window seems to come
    // out of the line.
    (void)ClipBelow(w, width, height - 1, height);
    ::SetWindowPlacement(w, &wp);
  } else if (rollMode == kRollOut) {
    line = r.top;
  } else {
    return 0;
  }
  // A step under one pixel would never arrive: the timer would tick for good.
  step = std::max(1, stepPixels);
  endMessage = endMsg;
  timerId = timer;
  if (timer != 0) ::SetTimer(w, static_cast<UINT_PTR>(timer), periodMs, nullptr);
  return 1;
}

int WindowRollAnimation::Step(HWND w) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(w, &wp);
  RECT& r = wp.rcNormalPosition;
  const int width = r.right - r.left;
  if (mode == kRollIn && line >= 0 && r.top < line) {
    const int d = std::min(line - static_cast<int>(r.top), step);
    r.top += d;
    r.bottom += d;
    ::SetWindowPlacement(w, &wp);
    (void)ClipBelow(w, width, line - r.top + 1, r.bottom - r.top);
    return kRollIn;
  }
  if (mode == kRollOut && line >= 0 && line + 1 < r.bottom) {
    const int d = std::min(static_cast<int>(r.bottom) - line - 1, step);
    r.top -= d;
    r.bottom -= d;
    (void)ClipBelow(w, width, line - r.top + 1, r.bottom - r.top);
    ::SetWindowPlacement(w, &wp);
    return kRollOut;
  }
  if (mode == kRollIn || mode == kRollOut) {
    if (endMessage != 0) ::PostMessage(w, endMessage, 0, 0);
    if (timerId != 0) ::KillTimer(w, static_cast<UINT_PTR>(timerId));
    return -mode;
  }
  return 0;
}

}  // namespace rx
