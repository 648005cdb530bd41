#pragma once
// Toolkit-wide settings several skinned controls read: mouse-move reporting
// to the dialog, the default control font, and the defaults every new
// skinned edit field takes over. User-interface thread only.
#include <cmath>
#include <limits>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Posted by faders, knobs, statics and buttons to their dialog on every
// mouse move over them while reporting is on: wParam the control id, lParam
// x in the high word and y in the low word.
inline constexpr UINT WM_QVGUI_CTRLMOUSEMOVE = 0x901A;

struct QVEditDefaults {
  COLORREF background = 0;         // the button face colour until the main frame sets it
  COLORREF secondBackground = 0xFFFFFFFF;  // none
  short cursors[3] = {-1, -1, -1};          // none
};

// A value handed to a fader or knob as a float, truncated toward zero: not a
// number is 0 and a value beyond the int range its edge (a plain cast of
// either is undefined).
[[nodiscard]] inline int QVValueToPosition(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return int(value);
}

// The previous state.
BOOL QVSetMouseMoveReporting(BOOL on);
[[nodiscard]] BOOL QVGetMouseMoveReporting();
// 10 pixels, weight 400, antialiased "Arial". Nothing for null.
void QVGetDefaultFont(LOGFONT* out);
void QVSetEditDefaultColors(COLORREF first, COLORREF second);
void QVSetEditDefaultCursors(short a, short b, short c);
const QVEditDefaults& QVGetEditDefaults();

}  // namespace rx
