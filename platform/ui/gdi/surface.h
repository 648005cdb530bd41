#pragma once
// Internal bridge between the window half of the layer and the drawing half:
// a DC that draws into a window's retained surface, and conversion between
// region handles and Qt regions. Only the layer's own sources include this.
#include <QImage>
#include <QRegion>

#include "platform/ui/gdi/gdi.h"

// A DC drawing into `surface` (RGB32 or ARGB32). Logical (0, 0) lands on
// `origin` of the surface; drawing is limited to `clipOrNull` (surface
// coordinates, copied; null for the whole surface). The surface must outlive
// the DC. Null when the surface is null or not 32-bit.
HDC CreateSurfaceDC(QImage* surface, POINT origin, HRGN clipOrNull);
// The screen's DC: text metrics and device capabilities of a screen of
// `size`, drawing lands nowhere (the desktop is not the layer's to paint).
HDC CreateScreenDC(QSize size);
// Releases a DC made by CreateSurfaceDC or CreateScreenDC; the objects selected into it are
// not deleted (they belong to the caller).
void ReleaseSurfaceDC(HDC dc);

namespace rx::ui::gdi {
// Empty for a null or invalid handle.
QRegion RegionToQRegion(HRGN rgn);
HRGN RegionFromQRegion(const QRegion& region);
// The surface a DC draws into (the selected bitmap's pixels for a memory DC),
// and the logical-to-surface offset; null for an invalid DC.
QImage* SurfaceOfDC(HDC dc);
// The QImage of a bitmap (read-write; 32-bit), null for an invalid handle.
QImage* ImageOfBitmap(HBITMAP bmp);
// A 32-bit bitmap holding a copy of `image`.
HBITMAP BitmapFromImage(const QImage& image);
}  // namespace rx::ui::gdi
