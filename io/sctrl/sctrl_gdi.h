#pragma once
// The drawing objects the skin-control engine shares between its windows:
// the table of 17 solid pens (by index) and the 15 font slots, whose
// negative heights scale with the window's vertical zoom.
//
// User-interface thread only.
#include "platform/ui/gdi/gdi.h"

namespace rx {

inline constexpr int kSctrlPenCount = 17;
inline constexpr int kSctrlFontSlots = 15;

// The pen of the index (created on first use); null for the empty indexes
// 2, 4 and 6 and outside 0..16.
[[nodiscard]] HPEN SctrlGetPen(int index);
// Pens 11 and 12 follow the skin ("clr_knobmark", "clr_knobmarkdef"): a
// new 2-pixel pen replaces the old one, which is deleted.
void SctrlSetKnobMarkPen(int index, COLORREF colour);

// The requested height of a slot (negative: scaled, positive: fixed, 0 none).
[[nodiscard]] int SctrlFontHeight(int slot);
void SctrlSetFontHeight(int slot, int height);
// (Re)creates the fonts for a vertical scale; returns trunc(scale x 1000 +
// 0.5), which the window keeps to rebuild only when the scale changes.
int SctrlSetupFonts(double verticalScale);
// Null outside 0..14 or before the fonts are set up.
[[nodiscard]] HFONT SctrlGetFont(int slot);
// Deletes every pen and font (library exit, and between tests).
void SctrlFreeGdiObjects();

}  // namespace rx
