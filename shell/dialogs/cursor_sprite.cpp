/*
 * Moves a small triangle over a window by keeping the covered pixels in an off-screen bitmap. Draw
 * restores the old place before it saves the new one; the other way round, overlapping places
 * would save the old glyph as background. A lastX_ of -1 marks that nothing is saved.
 */
#include "shell/dialogs/cursor_sprite.h"

#include <algorithm>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace rx {

CursorSprite::CursorSprite(int width, int height, COLORREF colour)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), colour_(colour) {}

CursorSprite::~CursorSprite() {
  // A bitmap cannot be deleted while selected, so the old one goes back in first.
  if (saveDc_ != nullptr) {
    ::SelectObject(saveDc_, static_cast<HGDIOBJ>(oldBitmap_));
    ::DeleteDC(saveDc_);
  }
  if (saveBitmap_ != nullptr) ::DeleteObject(saveBitmap_);
}

void CursorSprite::SaveUnder(HDC dc, int x, int y, int clipLeft, int clipRight) {
  if (dc == nullptr) return;
  if (saveDc_ == nullptr) {
    saveDc_ = ::CreateCompatibleDC(dc);
    saveBitmap_ = saveDc_ != nullptr ? ::CreateCompatibleBitmap(dc, width_, height_) : nullptr;
    if (saveBitmap_ == nullptr) return;
    oldBitmap_ = ::SelectObject(saveDc_, saveBitmap_);
  }
  // With width 11, x 100 and clipLeft 98, the glyph spans 95 to 106 but only the 8 pixels from 98
  // are saved. The left edge must not be negative, as that reads as nothing saved.
  const int left = std::max(x - width_ / 2, clipLeft);
  const int right = std::min(x - width_ / 2 + width_, clipRight);
  if (right <= left) {
    lastX_ = -1;
    return;
  }
  ::BitBlt(saveDc_, 0, 0, right - left, height_, dc, left, y, SRCCOPY);
  lastX_ = left;
  lastY_ = y;
  savedWidth_ = right - left;
}

void CursorSprite::RestoreUnder(HDC dc) {
  if (dc == nullptr || lastX_ < 0 || saveDc_ == nullptr) return;
  ::BitBlt(dc, lastX_, lastY_, savedWidth_, height_, saveDc_, 0, 0, SRCCOPY);
  lastX_ = -1;
}

void CursorSprite::Draw(HDC dc, int x, int y, int clipLeft, int clipRight) {
  if (dc == nullptr) return;
  RestoreUnder(dc);
  SaveUnder(dc, x, y, clipLeft, clipRight);
  if (lastX_ < 0) return;
  // RestoreDC deselects brush, pen and clip region, which must happen before they are deleted.
  const int saved = ::SaveDC(dc);
  HRGN clip = ::CreateRectRgn(lastX_, y, lastX_ + savedWidth_, y + height_);
  ::SelectClipRgn(dc, clip);
  HBRUSH brush = ::CreateSolidBrush(colour_);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour_);
  ::SelectObject(dc, brush);
  ::SelectObject(dc, pen);
  const int left = x - width_ / 2;
  const POINT tri[3] = {{left, y}, {left + width_ - 1, y}, {x, y + height_ - 1}};
  ::Polygon(dc, tri, 3);
  ::RestoreDC(dc, saved);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
  ::DeleteObject(clip);
}

void CursorSprite::Forget() { lastX_ = -1; }

}  // namespace rx
