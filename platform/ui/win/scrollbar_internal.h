#pragma once
// What the window scroll bars and the scroll bar control share: the model,
// its geometry, drawing and mouse tracking. Layer sources only; no Qt here.
#include <algorithm>

#include "platform/ui/win/scrollbar.h"

namespace rx::ui::win {

struct ScrollModel {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;  // the thumb while it is dragged; follows pos otherwise
  bool tracking = false;
  UINT disabled = ESB_ENABLE_BOTH;  // ESB_DISABLE_* arrows
  // The largest position: the last page ends at max.
  int MaxPos() const {
    return page > 0 ? static_cast<int>(std::max<long long>(min, static_cast<long long>(max) - page + 1)) : max;
  }
  bool Scrollable() const {
    return max > min && (page == 0 || static_cast<long long>(page) <= static_cast<long long>(max) - min);
  }
};

// The model of `bar` (SB_HORZ, SB_VERT or SB_CTL) of a window; null for an
// invalid window.
ScrollModel* ScrollModelOf(HWND hwnd, int bar);
// Applies the fields of `info` its mask names and clamps the position;
// the new position.
int ApplyScrollInfo(ScrollModel* m, const SCROLLINFO* info);
BOOL ReadScrollInfo(const ScrollModel* m, SCROLLINFO* info);

// Draws a bar into `r` of `dc`: arrows, track (`track` brush, or the
// classic dither when null) and the thumb where it is scrollable.
void PaintScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollModel& m, bool enabled, HBRUSH track);

// A press at `screen` on `bar` of `hwnd`: an arrow or the track scrolls a
// line or a page, the thumb is dragged until the button comes up.
void StartScrollTrack(HWND hwnd, int bar, POINT screen);
bool ScrollTrackActive();
void ScrollTrackMouse(POINT screen, bool release);
void EndScrollTrackOf(HWND hwnd);  // the window is going

}  // namespace rx::ui::win
