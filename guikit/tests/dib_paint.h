#pragma once
// Paints a 24-bit picture for a test pixel by pixel: the colour for each
// column and row, the rows counted from the top although a picture stores
// them from the bottom.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "guikit/dib/dib.h"

namespace rx::guikit_test {

template <typename ColourAt>
void PaintDib(CDIB* picture, ColourAt colourAt) {
  const int height = std::abs(picture->GetHeight());
  for (int stored = 0; stored < height; ++stored)
    for (int x = 0; x < picture->GetWidth(); ++x) {
      const COLORREF c = colourAt(x, height - 1 - stored);
      uint8_t* px = picture->Bits() + size_t(stored) * size_t(picture->GetStride()) + size_t(x) * 3;
      px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c);
    }
}

inline void FillDib(CDIB* picture, COLORREF colour) {
  PaintDib(picture, [colour](int, int) { return colour; });
}

}  // namespace rx::guikit_test
