#pragma once
// A glyph drawn over a window with what lay under it kept aside: drawing it
// somewhere else first puts the saved pixels back, so a cursor glyph can
// follow the play position without a repaint. User-interface thread.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

class CursorSprite {
 public:
  // A glyph of `width` x `height` pixels in one colour, a triangle
  // pointing down (the ruler's cursor mark) centred on x.
  CursorSprite(int width, int height, COLORREF colour);
  ~CursorSprite();
  CursorSprite(const CursorSprite&) = delete;
  CursorSprite& operator=(const CursorSprite&) = delete;

  // Keeps the pixels the glyph will cover at (x, y), cut to [clipLeft, clipRight).
  void SaveUnder(HDC dc, int x, int y, int clipLeft, int clipRight);
  // Restores the old place, saves the new one and draws the glyph there.
  void Draw(HDC dc, int x, int y, int clipLeft, int clipRight);
  // Puts the saved pixels back (nothing when none are saved).
  void RestoreUnder(HDC dc);
  // Drops the saved pixels without restoring them (the window was repainted).
  void Forget();
  [[nodiscard]] int LastX() const { return lastX_; }

 private:
  int width_, height_;
  COLORREF colour_;
  HDC saveDc_ = nullptr;
  HBITMAP saveBitmap_ = nullptr;
  void* oldBitmap_ = nullptr;
  int lastX_ = -1;   // left of the saved pixels, -1 none
  int lastY_ = 0;
  int savedWidth_ = 0;
};

}  // namespace rx
