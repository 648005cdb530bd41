/*
 * Builds off-screen layers and draws skin pictures cut into slices. The layer constructors that
 * make a surface go through Recreate, which gives the bitmap the device's own coordinates; Blend
 * and Draw rely on this when they use one rectangle for both sides. DrawDescription reaches
 * DrawSlices directly or through a work surface. DrawSlices hands edges and centre to
 * StretchAroundFixed, which hands its cells to TileOrStretchBlt. The alpha and keyed blits come
 * from QVGUIUtils and may be null, so they are tested before use.
 */
#include "guikit/framework/layer.h"

#include <algorithm>
#include <vector>

#include "guikit/framework/toolkit_state.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
bool Empty(const RECT& r) { return W(r) <= 0 || H(r) <= 0; }

// A plain work surface compatible with a device, released with the object.
class WorkSurface {
 public:
  WorkSurface(HDC like, int width, int height) {
    dc_ = CreateCompatibleDC(like);
    // A side of 0 is raised to 1, because GDI answers a zero size with a monochrome 1x1 bitmap
    // instead of one in the device's format.
    bitmap_ = CreateCompatibleBitmap(like, std::max(width, 1), std::max(height, 1));
    old_ = SelectObject(dc_, bitmap_);
  }
  ~WorkSurface() {
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  WorkSurface(const WorkSurface&) = delete;
  WorkSurface& operator=(const WorkSurface&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace

// Adding 127 before the division rounds to nearest. With alpha 128, from 200 and into 100: (25600
// + 12700 + 127) / 255 = 150.
void BlendBytes(uint8_t* into, const uint8_t* from, size_t bytes, int alpha) {
  for (size_t i = 0; i < bytes; ++i) into[i] = uint8_t((alpha * from[i] + (255 - alpha) * into[i] + 127) / 255);
}

// Copies the whole bitmap from (0, 0), including what lies outside the rectangle, so Recreate need
// not copy. An invalid source leaves this layer invalid with its default members.
CQVDCLayer::CQVDCLayer(const CQVDCLayer& other) {
  if (other.valid_ && Recreate(other.dc_, other.rect_, other.alpha_, false)) {
    BitBlt(dc_, 0, 0, rect_.right, rect_.bottom, other.dc_, 0, 0, SRCCOPY);
    origin_ = other.origin_;
  }
}

CQVDCLayer::CQVDCLayer(const CQV_DIB& picture, int alpha) {
  HDC screen = ::GetDC(nullptr);
  if (Recreate(screen, RECT{0, 0, picture.Width(), picture.Height()}, alpha, false)) picture.Draw(dc_, 0, 0);
  ReleaseDC(nullptr, screen);
}

// The type of the second argument picks the overload: true or false lands here, while an int such
// as 1 is taken as an alpha by the constructor above. The same holds for the two device
// constructors below.
CQVDCLayer::CQVDCLayer(const CQV_DIB& picture, bool transparent) {
  HDC screen = ::GetDC(nullptr);
  if (Recreate(screen, RECT{0, 0, picture.Width(), picture.Height()}, 255, false)) {
    // Without a keyed blit the picture is drawn whole, key-coloured pixels included.
    if (transparent && QVGUIUtils().GetTransparentBlt()) picture.DrawColorKeyed(dc_, 0, 0, kQVTransparent, 0, false);
    else picture.Draw(dc_, 0, 0);
  }
  ReleaseDC(nullptr, screen);
}

CQVDCLayer::CQVDCLayer(HDC dc, const RECT& rect, bool copy) { Recreate(dc, rect, 255, copy); }

CQVDCLayer::CQVDCLayer(HDC dc, const RECT& rect, int alpha) { Recreate(dc, rect, alpha, true); }

CQVDCLayer::~CQVDCLayer() { Release(); }

// Also cleans up a half-built surface when Recreate gets only one of its two handles. Clearing the
// handles makes a second call do nothing. Alpha, rectangle and origin are kept, so an origin set
// earlier outlives Recreate.
void CQVDCLayer::Release() {
  if (dc_) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  valid_ = false;
}

bool CQVDCLayer::Recreate(HDC dc, const RECT& rect, int alpha, bool copy) {
  Release();
  alpha_ = alpha < 0 ? 255 : std::min(alpha, 255);
  rect_ = rect;
  if (!dc || rect.right <= 0 || rect.bottom <= 0 || Empty(rect)) return false;
  dc_ = CreateCompatibleDC(dc);
  // Sized from the device's origin to the far corner, so pixels keep their device coordinates:
  // rect {10, 20, 110, 70} gives a 110 x 70 bitmap. It is made from dc, as a fresh memory context
  // holds a monochrome bitmap and would yield another.
  bitmap_ = CreateCompatibleBitmap(dc, rect.right, rect.bottom);
  if (!dc_ || !bitmap_) {
    Release();
    return false;
  }
  oldBitmap_ = SelectObject(dc_, bitmap_);
  SetStretchBltMode(dc_, HALFTONE);
  // GDI requires the brush origin to be set again after HALFTONE is chosen, or brushes may be
  // misaligned.
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  if (copy) BitBlt(dc_, rect.left, rect.top, W(rect), H(rect), dc, rect.left, rect.top, SRCCOPY);
  valid_ = true;
  return true;
}

// Takes one of two paths. Equal rectangles without origins blend in place; otherwise the other
// layer's whole surface is put at its origin, with key-coloured pixels left out when it is
// translucent.
void CQVDCLayer::Blend(const CQVDCLayer& other) {
  if (!valid_ || !other.valid_) return;
  const RECT& r = rect_;
  const bool sameRect = r.left == other.rect_.left && r.top == other.rect_.top && r.right == other.rect_.right &&
                        r.bottom == other.rect_.bottom;
  const bool noOrigins = origin_.x == 0 && origin_.y == 0 && other.origin_.x == 0 && other.origin_.y == 0;
  if (sameRect && noOrigins) {
    if (other.alpha_ == 255) {
      BitBlt(dc_, r.left, r.top, W(r), H(r), other.dc_, r.left, r.top, SRCCOPY);
      return;
    }
    // Tested after the opaque copy, so a layer of alpha 0 still accepts an opaque one.
    if (alpha_ == 0) return;
    if (QVAlphaBlendFn blend = QVGUIUtils().GetAlphaBlend()) {
      BLENDFUNCTION f;
      f.SourceConstantAlpha = BYTE(other.alpha_);
      blend(dc_, r.left, r.top, W(r), H(r), other.dc_, r.left, r.top, W(r), H(r), f);
      return;
    }
    // Both bitmaps are right x bottom pixels of 4 bytes, which the equal rectangles guarantee;
    // {10, 20, 110, 70} needs 30800 bytes. If either read falls short, this layer stays unchanged.
    const size_t bytes = size_t(r.right) * size_t(r.bottom) * 4;
    std::vector<uint8_t> mine(bytes), theirs(bytes);
    if (GetBitmapBits(bitmap_, LONG(bytes), mine.data()) != LONG(bytes) ||
        GetBitmapBits(other.bitmap_, LONG(bytes), theirs.data()) != LONG(bytes))
      return;
    BlendBytes(mine.data(), theirs.data(), bytes, other.alpha_);
    SetBitmapBits(bitmap_, DWORD(bytes), mine.data());
    return;
  }
  // Only the other layer's origin sets the place; this layer's own origin merely selects this
  // path.
  const POINT at = other.origin_;
  if (at.x >= r.right || at.y >= r.bottom) return;
  const int w = other.rect_.right, h = other.rect_.bottom;
  if (other.alpha_ == 255) {
    BitBlt(dc_, at.x, at.y, w, h, other.dc_, 0, 0, SRCCOPY);
    return;
  }
  QVAlphaBlendFn blend = QVGUIUtils().GetAlphaBlend();
  QVTransparentBltFn keyed = QVGUIUtils().GetTransparentBlt();
  if (!blend || !keyed) return;
  // Surface a keeps the backdrop, b gets the backdrop with the other layer keyed over it. Blending
  // b onto a then mixes key-coloured places with themselves, so they stay as they were while the
  // rest takes the other's alpha.
  WorkSurface a(dc_, w, h), b(dc_, w, h);
  BitBlt(a.dc(), 0, 0, w, h, dc_, at.x, at.y, SRCCOPY);
  BitBlt(b.dc(), 0, 0, w, h, dc_, at.x, at.y, SRCCOPY);
  keyed(b.dc(), 0, 0, w, h, other.dc_, 0, 0, w, h, kQVTransparent);
  BLENDFUNCTION f;
  f.SourceConstantAlpha = BYTE(other.alpha_);
  blend(a.dc(), 0, 0, w, h, b.dc(), 0, 0, w, h, f);
  BitBlt(dc_, at.x, at.y, w, h, a.dc(), 0, 0, SRCCOPY);
}

BOOL CQVDCLayer::Draw(HDC target, const RECT& rect) const {
  if (!valid_) return FALSE;
  return BitBlt(target, rect.left, rect.top, W(rect), H(rect), dc_, rect.left, rect.top, SRCCOPY);
}

void CQVDCLayer::DrawTransparentOnto(const CQVDCLayer& other) {
  if (!valid_ || !other.valid_) return;
  const RECT all{0, 0, other.rect_.right, other.rect_.bottom};
  TransparentBlit(dc_, all, other.dc_, all, kQVTransparent);
}

BOOL TransparentBlit(HDC target, const RECT& to, HDC source, const RECT& from, COLORREF key) {
  QVTransparentBltFn keyed = QVGUIUtils().GetTransparentBlt();
  if (!keyed) return FALSE;
  return keyed(target, to.left, to.top, W(from), H(from), source, 0, 0, W(from), H(from), key);
}

// Composes the section on a work surface with plain copies and applies rop just once, in the final
// transfer to the target.
BOOL TileOrStretchBlt(HDC target, const RECT& to, HDC source, const RECT& from, UINT mode, DWORD rop) {
  if (Empty(to) || Empty(from)) return FALSE;
  const int ww = std::max(W(to), W(from)), wh = std::max(H(to), H(from));
  WorkSurface work(target, ww, wh);
  BitBlt(work.dc(), 0, 0, W(from), H(from), source, from.left, from.top, SRCCOPY);
  int areaW = W(from), areaH = H(from);
  if (mode & QVDIB_IMG_TILEX) {
    // Tiles that overrun are cut by the work surface: 30 pixels into 100 are repeated at 30, 60
    // and 90, the last showing 10.
    for (int x = W(from); x < W(to); x += W(from))
      BitBlt(work.dc(), x, 0, W(from), H(from), work.dc(), 0, 0, SRCCOPY);
    areaW = std::max(areaW, W(to));
  }
  if (mode & QVDIB_IMG_TILEY) {
    // Repeats the full row made above, so tiling down must follow tiling across.
    for (int y = H(from); y < H(to); y += H(from)) BitBlt(work.dc(), 0, y, areaW, H(from), work.dc(), 0, 0, SRCCOPY);
    areaH = std::max(areaH, H(to));
  }
  // A direction already tiled to the target's size is not scaled again, so tiling across plus
  // stretching scales just the height. A section larger than the target is shrunk here, but
  // cropped below.
  if (mode & QVDIB_IMG_STRETCH)
    return StretchBlt(target, to.left, to.top, W(to), H(to), work.dc(), 0, 0, areaW, areaH, rop);
  return BitBlt(target, to.left, to.top, std::min(W(to), areaW), std::min(H(to), areaH), work.dc(), 0, 0, rop);
}

void StretchAroundFixed(HDC target, const RECT& to, HDC source, const RECT& from, const RECT& fixed, UINT mode,
                        DWORD rop) {
  if (Empty(fixed)) {
    TileOrStretchBlt(target, to, source, from, mode, rop);
    return;
  }
  const int fw = W(fixed), fh = H(fixed);
  // Splits the space left beside the fixed part in the source's proportion. Source 0 to 30 with 10
  // to 14 fixed, drawn 56 wide: 52 * 10 / 26 = 20 pixels before it and 32 after. The last column
  // ends at to.right and so takes the rounding remainder.
  const int leftShare = W(from) > fw ? (W(to) - fw) * (fixed.left - from.left) / (W(from) - fw) : 0;
  const int topShare = H(from) > fh ? (H(to) - fh) * (fixed.top - from.top) / (H(from) - fh) : 0;
  // Columns and rows of source and target: before, the fixed part, after.
  const LONG sx[4] = {from.left, fixed.left, fixed.right, from.right};
  const LONG sy[4] = {from.top, fixed.top, fixed.bottom, from.bottom};
  const LONG tx[4] = {to.left, to.left + leftShare, to.left + leftShare + fw, to.right};
  const LONG ty[4] = {to.top, to.top + topShare, to.top + topShare + fh, to.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const RECT s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      const RECT t{tx[col], ty[row], tx[col + 1], ty[row + 1]};
      if (row == 1 && col == 1) {
        if (fw > 0 && fh > 0) BitBlt(target, t.left, t.top, fw, fh, source, s.left, s.top, rop);
        continue;
      }
      // Cells without width or height, as when the fixed part touches a side of the source, are
      // refused by TileOrStretchBlt and draw nothing.
      TileOrStretchBlt(target, t, source, s, mode, rop);
    }
}

void DrawSlices(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info) {
  const RECT& s = info.source;
  RECT m = info.borders;
  const RECT& f = info.inner;
  const bool fixed = !Empty(f);
  if (fixed) {
    // Borders stop at least one pixel short of the fixed part: with f.left - s.left = 10, a border
    // of 12 becomes 9. A fixed part at the very side gives -1, hence the raise to 0 afterwards.
    m.left = std::min<LONG>(m.left, f.left - s.left - 1);
    m.top = std::min<LONG>(m.top, f.top - s.top - 1);
    m.right = std::min<LONG>(m.right, s.right - f.right - 1);
    m.bottom = std::min<LONG>(m.bottom, s.bottom - f.bottom - 1);
    m.left = std::max<LONG>(m.left, 0);
    m.top = std::max<LONG>(m.top, 0);
    m.right = std::max<LONG>(m.right, 0);
    m.bottom = std::max<LONG>(m.bottom, 0);
  }
  const DWORD rop = info.rop ? info.rop : SRCCOPY;
  const UINT centre = info.center;
  // An edge mode of 0 inherits the centre's, so a left-out centre also leaves out such edges.
  // Corners ignore modes.
  auto modeOf = [&](UINT edge) { return edge == 0 ? centre : edge; };
  auto edge = [&](LONG margin, UINT mode, const RECT& from, const RECT& into, bool horizontal) {
    if (margin == 0 || mode == QVDIB_IMG_SPARE) return;
    RECT keep{};
    // An edge holds the fixed part only along its length. Its spans equal the centre's, so the
    // fixed pieces of edge and centre line up in the target.
    if (fixed) keep = horizontal ? RECT{f.left, from.top, f.right, from.bottom} : RECT{from.left, f.top, from.right, f.bottom};
    StretchAroundFixed(target, into, source, from, keep, mode, rop);
  };
  edge(m.bottom, modeOf(info.bottom), RECT{s.left + m.left, s.bottom - m.bottom, s.right - m.right, s.bottom},
       RECT{to.left + m.left, to.bottom - m.bottom, to.right - m.right, to.bottom}, true);
  edge(m.right, modeOf(info.right), RECT{s.right - m.right, s.top + m.top, s.right, s.bottom - m.bottom},
       RECT{to.right - m.right, to.top + m.top, to.right, to.bottom - m.bottom}, false);
  edge(m.top, modeOf(info.top), RECT{s.left + m.left, s.top, s.right - m.right, s.top + m.top},
       RECT{to.left + m.left, to.top, to.right - m.right, to.top + m.top}, true);
  edge(m.left, modeOf(info.left), RECT{s.left, s.top + m.top, s.left + m.left, s.bottom - m.bottom},
       RECT{to.left, to.top + m.top, to.left + m.left, to.bottom - m.bottom}, false);
  if (m.bottom && m.right)
    BitBlt(target, to.right - m.right, to.bottom - m.bottom, m.right, m.bottom, source, s.right - m.right,
           s.bottom - m.bottom, rop);
  if (m.bottom && m.left)
    BitBlt(target, to.left, to.bottom - m.bottom, m.left, m.bottom, source, s.left, s.bottom - m.bottom, rop);
  if (m.top && m.right) BitBlt(target, to.right - m.right, to.top, m.right, m.top, source, s.right - m.right, s.top, rop);
  if (m.top && m.left) BitBlt(target, to.left, to.top, m.left, m.top, source, s.left, s.top, rop);
  // Comes before the colour test, so a left-out centre is not filled either.
  if (centre == QVDIB_IMG_SPARE) return;
  const RECT innerTo{to.left + m.left, to.top + m.top, to.right - m.right, to.bottom - m.bottom};
  // 0xFFFFFFFF means no fill colour, and the centre is then drawn from the picture.
  if (info.centerColor != 0xFFFFFFFF) {
    if (Empty(innerTo)) return;
    HBRUSH brush = CreateSolidBrush(info.centerColor);
    ::FillRect(target, &innerTo, brush);
    DeleteObject(brush);
    return;
  }
  const RECT innerFrom{s.left + m.left, s.top + m.top, s.right - m.right, s.bottom - m.bottom};
  StretchAroundFixed(target, innerTo, source, innerFrom, fixed ? f : RECT{}, centre, rop);
}

void DrawSlicesTransparent(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info) {
  if (Empty(to)) return;
  WorkSurface work(target, W(to), H(to));
  // The slices are drawn at (0, 0) of the work surface, where TransparentBlit starts reading.
  const RECT local{0, 0, W(to), H(to)};
  DrawSlices(work.dc(), local, source, info);
  TransparentBlit(target, to, work.dc(), local, info.transparency);
}

void DrawDescription(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info) {
  if (info.flags & QVDIB_IMG_FLAG_TRANSPARENT) DrawSlicesTransparent(target, to, source, info);
  else DrawSlices(target, to, source, info);
}

}  // namespace rx
