#pragma once
// The two drawing steps every skinned control repeats: a rectangle filled
// with a colour and a one-pixel line, each with its own GDI object made and
// deleted around the call. User-interface thread only.
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

void QVFillSolid(HDC dc, const RECT& r, COLORREF colour);
void QVDrawLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1);

}  // namespace rx
