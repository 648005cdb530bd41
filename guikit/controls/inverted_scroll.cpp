/*
 * Mirrors a fader value onto a scroll bar whose positions count from the top, so that value and
 * thumb position add up to max.
 */
#include "guikit/controls/inverted_scroll.h"

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"

namespace rx {

void SetScrollBarInverted(CScrollBar* control, int max, int value) {
  if (control == nullptr) return;
  control->SetScrollRange(0, max, FALSE);
  control->SetScrollPos(max - value, TRUE);
}

void SetScrollPosInverted(CScrollBar* control, int max, int value) {
  if (control == nullptr) return;
  control->SetScrollPos(max - value, TRUE);
}

int HandleInvertedScroll(unsigned code, int thumbPos, CScrollBar* control, int max, int value, int page) {
  if (control == nullptr) return 0;
  switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      control->SetScrollPos(thumbPos, TRUE);
      return max - thumbPos;
    case SB_TOP:
      control->SetScrollPos(0, TRUE);
      return max;
    case SB_BOTTOM:
      control->SetScrollPos(max, TRUE);
      return 0;
    case SB_LINEUP:
      if (value < max) ++value;
      break;
    case SB_LINEDOWN:
      if (value > 0) --value;
      break;
    case SB_PAGEUP:
      // An overshooting page step is dropped, not cut short: with max 100 and page 10, a value of
      // 95 stays at 95.
      if (value + page <= max) value += page;
      break;
    case SB_PAGEDOWN:
      if (value >= page) value -= page;
      break;
    default:
      return value;
  }
  // The line and page cases meet here; the thumb, top and bottom cases have already set the
  // position and returned.
  control->SetScrollPos(max - value, TRUE);
  return value;
}

}  // namespace rx
