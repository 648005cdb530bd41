#pragma once
// The icon's shape embossed, as a disabled control shows its picture: every
// pixel the icon covers is drawn in `shadow`, with `light` one pixel right
// and below it wherever the shape leaves room. Thread: the DC's.
#include "platform/ui/gdi/gdi.h"

namespace rx::ui::gdi {

BOOL DrawIconDisabled(HDC dc, int x, int y, HICON icon, COLORREF light, COLORREF shadow);

}  // namespace rx::ui::gdi
