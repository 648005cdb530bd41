#pragma once
// The dB scale picture beside the graphic equaliser's faders: icon 508,
// 19 x 113 pixels, +20 dB at the top to -20 dB at the bottom in steps of
// 10 dB, a tick and its number at each step. User-interface thread.
#include "platform/ui/gdi/gdi.h"

namespace grapheq {

inline constexpr unsigned kScaleIconId = 508;
inline constexpr int kScaleWidth = 19, kScaleHeight = 113;
// The rows of the ticks, top (+20 dB) to bottom (-20 dB), and their colour.
inline constexpr int kScaleTickRows[5] = {4, 30, 56, 82, 108};
inline constexpr COLORREF kScaleColour = RGB(20, 20, 20);

// The picture, made and kept among the program's icon resources at the
// first call (a resource given already stays); null when it cannot be made.
HICON ScaleIcon();

}  // namespace grapheq
