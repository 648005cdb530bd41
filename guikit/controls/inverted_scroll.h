#pragma once
// Scroll bars used as vertical faders: the top is the maximum, so the thumb
// stands at max - value. Many dialogs set their faders and read their
// scroll messages through these three.
//
// User-interface thread only. A null control is ignored (0 from the
// handler).
class CScrollBar;

namespace rx {

// Range 0 .. max without a redraw, then the thumb at max - value, redrawn.
void SetScrollBarInverted(CScrollBar* control, int max, int value);
// The thumb at max - value.
void SetScrollPosInverted(CScrollBar* control, int max, int value);
// The new value for a scroll message (code as the scroll-bar notifications):
// a thumb drag gives max - thumbPos; a line up or down moves by 1 and a page
// by `page` within 0 .. max (a page that would leave the range does not
// move); top and bottom give max and 0. Any other code leaves the value.
[[nodiscard]] int HandleInvertedScroll(unsigned code, int thumbPos, CScrollBar* control, int max, int value, int page);

}  // namespace rx
