// Icons: a monochrome AND mask and a colour XOR picture, or a 32-bit colour
// picture with its own alpha.
#include <algorithm>

#include "platform/ui/gdi/icon_disabled.h"
#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/surface.h"

using namespace rx::ui::gdi::detail;

namespace {
Icon* GetIcon(HICON h) { return static_cast<Icon*>(Lookup(h, Kind::Icon)); }

// Tells pictures with their own transparency from those that depend on the mask: a single pixel
// with a non-zero top byte is enough. The rows are read as 32-bit words, so the image must have a
// 32-bit format.
bool HasAlpha(const QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (row[x] >> 24) return true;
  }
  return false;
}
// Nearest-pixel scaling that keeps every byte as it is (Qt's own scaling
// would treat alpha 0 as transparent and lose the colour).
QImage ScaleRaw(const QImage& src, int w, int h) {
  QImage out(w, h, src.format());
  for (int y = 0; y < h; ++y) {
    // Integer scaling keeps the source index in range: going from 32 rows to 16, row 15 reads row
    // 30, and going from 16 to 32, row 31 reads row 15. Both target sizes must be positive, which
    // DrawIconEx ensures before calling.
    const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(y * src.height() / h));
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = in[x * src.width() / w];
  }
  return out;
}
}  // namespace

// Builds an icon that owns copies of its pixels, so the caller's bitmaps stay the caller's and may
// be deleted afterwards. A mask is required in either form; without a colour bitmap it has to hold
// both halves.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return nullptr;
  Bitmap* mask = GetBitmap(AsObj(info->hbmMask));
  if (!mask) return nullptr;
  Bitmap* color = info->hbmColor ? GetBitmap(AsObj(info->hbmColor)) : nullptr;
  if (info->hbmColor && !color) return nullptr;
  // Brings in what the caller may have written directly to the DIB memory before the image is
  // copied.
  PullDib(mask);
  auto* icon = new Icon;
  icon->isIcon = info->fIcon != 0;
  icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  if (color) {
    PullDib(color);
    // Drawing reads picture and mask with the same coordinates, so their sizes have to agree.
    if (color->image.size() != mask->image.size()) {
      delete icon;
      return nullptr;
    }
    // A deep copy: the picture of a DIB section may be the caller's memory,
    // which goes with the bitmap while the icon lives on.
    icon->color = color->image.convertToFormat(QImage::Format_ARGB32).copy();
    // A colour picture from a DIB section keeps its alpha bytes; device
    // bitmaps are opaque pictures whose alpha byte means nothing.
    if (!color->dibSection || color->dibHeader.biBitCount != 32) {
      // With the alpha bytes cleared, HasAlpha answers false and the mask decides what shows. Left
      // at 255 they would make the whole rectangle draw as opaque.
      for (int y = 0; y < icon->color.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(icon->color.scanLine(y));
        for (int x = 0; x < icon->color.width(); ++x) row[x] &= 0x00FFFFFFu;
      }
    }
    icon->mask = mask->image.copy();
    icon->hasColor = true;
  } else {
    // Monochrome icon: mask on top, XOR picture below, both in one bitmap.
    const int h = mask->image.height() / 2;
    // A 32x64 bitmap yields a 32x32 icon. A height of 1 halves to 0, leaves no picture and is
    // refused; with an odd height the last row is dropped.
    if (h < 1) {
      delete icon;
      return nullptr;
    }
    icon->mask = mask->image.copy(0, 0, mask->image.width(), h);
    icon->color = mask->image.copy(0, h, mask->image.width(), h).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon->color.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(icon->color.scanLine(y));
      for (int x = 0; x < icon->color.width(); ++x) row[x] &= 0x00FFFFFFu;
    }
  }
  return static_cast<HICON>(NewHandle(Kind::Icon, icon));
}

BOOL DestroyIcon(HICON icon) {
  // The kind is checked here because Release accepts a handle of any kind, and the record is then
  // deleted as an Icon.
  if (!GetIcon(icon)) return FALSE;
  DestroyRecord(Kind::Icon, Release(icon));
  return TRUE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  Icon* ic = GetIcon(icon);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->isIcon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(ic->hotspot.x);
  info->yHotspot = static_cast<DWORD>(ic->hotspot.y);
  // This bitmap is made anew for each call and the icon keeps no reference to it, so deleting it
  // falls to the caller. It is created at depth 1 to be recorded as monochrome, and its black
  // pixels are then replaced by the mask.
  HBITMAP mask = CreateBitmap(ic->mask.width(), ic->mask.height(), 1, 1, nullptr);
  *rx::ui::gdi::ImageOfBitmap(mask) = ic->mask.convertToFormat(QImage::Format_RGB32);
  info->hbmMask = mask;
  info->hbmColor = rx::ui::gdi::BitmapFromImage(ic->color);
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT, HBRUSH flickerFree,
                UINT flags) {
  Icon* ic = GetIcon(icon);
  if (!ic) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  if (flags == 0) flags = DI_NORMAL;
  // A width or height of zero or less selects the icon's own size, which DrawIcon relies on by
  // passing zeros.
  if (w <= 0) w = ic->color.width();
  if (h <= 0) h = ic->color.height();
  QImage color = ic->color, mask = ic->mask;
  if (w != color.width() || h != color.height()) {
    color = ScaleRaw(color, w, h);
    mask = ScaleRaw(mask, w, h);
  }
  // FillRect opens the DC on its own, so the target is finished before it and begun again after
  // it. Otherwise a DIB section's pixels could be out of step between the two.
  if (flickerFree) {
    const RECT r{x, y, x + w, y + h};
    Finish(t);
    FillRect(dc, &r, flickerFree);
    t = Begin(dc);
  }
  const bool alpha = ic->hasColor && HasAlpha(color);
  // The destination in surface coordinates. Subtracting its left and top from a surface pixel
  // gives the position in the scaled picture, so a clipped draw still reads the matching part.
  const QRect dr = QRect(x, y, w, h).translated(t.offset);
  for (const QRect& r : t.clip.intersected(dr)) {
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // comparisons.
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
      const auto* crow = reinterpret_cast<const uint32_t*>(color.constScanLine(py - dr.top()));
      const auto* mrow = reinterpret_cast<const uint32_t*>(mask.constScanLine(py - dr.top()));
      for (int px = r.left(); px <= r.right(); ++px) {
        const uint32_t c = crow[px - dr.left()];
        uint32_t d = row[px];
        if (alpha && (flags & DI_IMAGE)) {
          // Straight (not premultiplied) alpha, as icons store it.
          const uint32_t a = c >> 24;
          uint32_t out = d & 0xFF000000u;
          for (int s = 0; s < 24; s += 8) {
            const uint32_t sc = (c >> s) & 0xFF, dc8 = (d >> s) & 0xFF;
            // Adding 127 rounds to the nearest value. Source 200 at alpha 128 over 100 gives
            // (25600 + 12700 + 127) / 255 = 150.
            out |= ((sc * a + dc8 * (255 - a) + 127) / 255) << s;
          }
          row[px] = out;
          continue;
        }
        uint32_t v = d & 0xFFFFFF;
        if (flags & DI_MASK) v &= mrow[px - dr.left()] & 0xFFFFFF;
        // A black mask pixel has cleared the background, so the XOR puts in the picture's colour.
        // Where the mask is white, a black picture pixel keeps the background and a white one
        // inverts it. Without DI_MASK the picture simply replaces what was there.
        if (flags & DI_IMAGE) v = (flags & DI_MASK) ? (v ^ (c & 0xFFFFFF)) : (c & 0xFFFFFF);
        if (t.mono) v = ToMono(v);
        row[px] = (d & 0xFF000000u) | v;
      }
    }
  }
  Finish(t);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace rx::ui::gdi {

// Visits each destination pixel once and asks the icon's shape what belongs there, so shadow and
// light need no separate passes or temporary image.
BOOL DrawIconDisabled(HDC dc, int x, int y, HICON icon, COLORREF light, COLORREF shadow) {
  Icon* ic = GetIcon(icon);
  if (!ic) return FALSE;
  const int w = ic->color.width(), h = ic->color.height();
  const bool alpha = ic->hasColor && HasAlpha(ic->color);
  // Covered: half opaque or more, or (without alpha) a clear bit in the mask.
  const auto covered = [&](int px, int py) {
    // Needed because the loop runs one column and row past the icon, and the light test looks one
    // pixel up and left, which gives -1 at the edge.
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    if (alpha) return (reinterpret_cast<const uint32_t*>(ic->color.constScanLine(py))[px] >> 24) >= 128;
    return (reinterpret_cast<const uint32_t*>(ic->mask.constScanLine(py))[px] & 0xFFFFFF) == 0;
  };
  // Swaps red and blue, since a COLORREF keeps red in its low byte and the image keeps it above
  // green: 0x0000FF becomes 0xFF0000.
  const auto rgb = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
  const uint32_t lightPixel = rgb(light), shadowPixel = rgb(shadow);
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  // One pixel larger each way to make room for the light edge. For a 32x32 icon, column 32 can
  // only receive light cast from column 31.
  const QRect dr = QRect(x, y, w + 1, h + 1).translated(t.offset);
  for (const QRect& r : t.clip.intersected(dr)) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
      for (int px = r.left(); px <= r.right(); ++px) {
        const int ix = px - dr.left(), iy = py - dr.top();
        uint32_t v;
        // Shadow is tested first, so light stays off the shape itself. Pixels that match neither
        // test keep the background.
        if (covered(ix, iy)) v = shadowPixel;
        else if (covered(ix - 1, iy - 1)) v = lightPixel;
        else continue;
        if (t.mono) v = ToMono(v);
        row[px] = (row[px] & 0xFF000000u) | v;
      }
    }
  }
  Finish(t);
  return TRUE;
}

}  // namespace rx::ui::gdi
