// Any bytes as a skin picture (".bmp"): the checked reader, then the pixel
// operations the skinned controls run on a loaded picture.
#include <cstddef>
#include <cstdint>

#include "guikit/framework/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::CQV_DIB dib;
  if (!dib.LoadBmpData(data, size)) return 0;
  const int w = dib.Width(), h = dib.Height();
  if (int64_t(w) * h > (1 << 16)) return 0;  // keep each input quick
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) (void)dib.GetPixel(x, y);
  rx::CQV_DIB part;
  part.CopySection(dib, RECT{0, 0, w / 2 + 1, h / 2 + 1});
  part.CopyScaled(dib, RECT{0, 0, w, h}, 7, 5, rx::QVDIB_IMG_TILEX | rx::QVDIB_IMG_STRETCH, 1);
  part.CopyNineSlice(dib, RECT{0, 0, w, h}, RECT{1, 1, 1, 1}, 9, 8, rx::QVDIB_IMG_STRETCH, nullptr, 0);
  rx::CQV_DIB target;
  target.Create(5, 4, 24);
  dib.CopyTo(&target, w, h);
  dib.FillRect(RECT{-3, -3, 2, 2}, 0xFF00FF);
  return 0;
}
