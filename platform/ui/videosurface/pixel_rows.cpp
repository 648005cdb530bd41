/*
 * Converts pictures row by row between 24-bit DIBs and the surface formats, and scales 24-bit
 * DIBs. The Rgb24 converters read bottom-up rows in B, G, R order and write top-down rows;
 * Yuy2ToRgb32 goes from YUY2 to 32-bit without flipping. Strides are in bytes, and the caller
 * provides buffers large enough for them.
 */
#include "platform/ui/videosurface/pixel_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace rx {
namespace {

// The source row that becomes destination row r.
inline const uint8_t* FlippedRow(const uint8_t* src, int srcStride, int height, int r) {
  // For a height of 576, destination row 0 reads source row 575. The cast makes the offset
  // pointer-sized before it is multiplied.
  return src + static_cast<ptrdiff_t>(height - 1 - r) * srcStride;
}

inline uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void Rgb24ToRgb555(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = FlippedRow(src, srcStride, height, r);
    auto* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    for (int x = 0; x < width; ++x, s += 3) {
      // Keeps the top five bits of each colour: B 50, G 100, R 200 become 6, 12 and 25, packed as
      // 0x6586.
      const uint16_t v = static_cast<uint16_t>((s[2] >> 3) << 10 | (s[1] >> 3) << 5 | s[0] >> 3);
      // Written byte by byte, low byte first, so the destination needs no 16-bit alignment.
      d[2 * x] = static_cast<uint8_t>(v);
      d[2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

void Rgb24ToRgb565(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = FlippedRow(src, srcStride, height, r);
    auto* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    for (int x = 0; x < width; ++x, s += 3) {
      // Green keeps six bits here, so full green alone gives 63 << 5 = 0x7E0.
      const uint16_t v = static_cast<uint16_t>((s[2] >> 3) << 11 | (s[1] >> 2) << 5 | s[0] >> 3);
      d[2 * x] = static_cast<uint8_t>(v);
      d[2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

void Rgb24RowsFlipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  for (int r = 0; r < height; ++r) {
    // Copies only the pixels, not the padding, so the two strides may differ.
    std::memcpy(dst + static_cast<ptrdiff_t>(r) * dstStride, FlippedRow(src, srcStride, height, r),
                static_cast<size_t>(width) * 3);
  }
}

int Rgb24ToRgb32Flipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = FlippedRow(src, srcStride, height, r);
    uint8_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    for (int x = 0; x < width; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 0;
    }
  }
  return 0;
}

// Packs two pixels into four bytes: luma, U, luma, V. Each pixel keeps its own luma, while both
// colour values come from the pair's average.
int Rgb24ToYuy2Flipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  const auto luma = [](const uint8_t* p) {
    // The 16.5 is the offset of 16 plus a half for rounding: black gives 16 and white 235.
    return Clamp8(static_cast<int>(0.098 * p[0] + 0.504 * p[1] + 0.257 * p[2] + 16.5));
  };
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = FlippedRow(src, srcStride, height, r);
    uint8_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    for (int x = 0; x < width; x += 2) {
      const uint8_t* p0 = s + 3 * x;
      // With an odd width the last pixel is paired with itself, and four bytes are still written.
      // At width 5 they are bytes 8 to 11, so the row needs a stride of 12, which padding to four
      // bytes provides.
      const uint8_t* p1 = x + 1 < width ? p0 + 3 : p0;
      const double b = (p0[0] + p1[0]) / 2.0, g = (p0[1] + p1[1]) / 2.0, red = (p0[2] + p1[2]) / 2.0;
      d[2 * x] = luma(p0);
      // The three weights add up to zero, so any grey gives 128.
      d[2 * x + 1] = Clamp8(static_cast<int>(-0.148 * red - 0.291 * g + 0.439 * b + 128.5));
      d[2 * x + 2] = luma(p1);
      d[2 * x + 3] = Clamp8(static_cast<int>(0.439 * red - 0.368 * g - 0.071 * b + 128.5));
    }
  }
  return 0;
}

namespace {

// The products of the YUY2 display conversion for each byte value, made
// once: the same numbers the formula gives, without five multiplications a
// pixel.
struct Yuy2Products {
  double y[256], blueU[256], greenU[256], greenV[256], redV[256];
  Yuy2Products() {
    for (int i = 0; i < 256; ++i) {
      const double c = i - 128;
      // Luma 16 is black and gives 0; luma 235 gives 254.9, which rounds to 255.
      y[i] = 1.164 * (i - 16);
      blueU[i] = 2.018 * c;
      greenU[i] = 0.391 * c;
      greenV[i] = 0.813 * c;
      redV[i] = 1.596 * c;
    }
  }
};

}  // namespace

void Yuy2ToRgb32(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height) {
  // Built on the first call and only read afterwards.
  static const Yuy2Products k;
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    for (int x = 0; x < width; ++x) {
      // Both pixels of a pair share U and V. Pixel 5 takes its luma from byte 10, and U and V from
      // bytes 9 and 11 of the pair that starts at pixel 4.
      const int pair = x & ~1;
      const double y = k.y[s[2 * x]];
      const uint8_t u = s[2 * pair + 1], v = s[2 * pair + 3];
      // Adding a half and truncating rounds as lround does wherever the
      // clamp lets a value through (below zero both give 0), without a
      // library call for each of the frame's channels: the display
      // converts every frame it shows.
      d[4 * x] = Clamp8(static_cast<int>(y + k.blueU[u] + 0.5));
      d[4 * x + 1] = Clamp8(static_cast<int>(y - k.greenU[u] - k.greenV[v] + 0.5));
      d[4 * x + 2] = Clamp8(static_cast<int>(y + k.redV[v] + 0.5));
      d[4 * x + 3] = 0;
    }
  }
}

// Picks the nearest source pixel, without blending, and draws into the rectangle at x, y counted
// from the destination's top. Returns 0 for headers or sizes it cannot use. A depth other than 24
// bits returns 1 with nothing drawn, so callers must check the depth themselves.
int StretchDib24(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcPixels, const BITMAPINFOHEADER* dstHeader,
                 uint8_t* dstPixels, int x, int y, int width, int height, int srcStride) {
  if (srcHeader == nullptr || dstHeader == nullptr || srcHeader->biSize != 40 || dstHeader->biSize != 40) return 0;
  if (srcHeader->biCompression != BI_RGB) return 0;
  const int sw = srcHeader->biWidth, sh = std::abs(srcHeader->biHeight);
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return 0;
  if (srcHeader->biBitCount != 24 || dstHeader->biBitCount != 24) return 1;
  const int dw = dstHeader->biWidth, dh = std::abs(dstHeader->biHeight);
  // A stride of 0 means the normal DIB stride for the source's width.
  if (srcStride == 0) srcStride = DibStride(sw, 24);
  const int dstStride = DibStride(dw, 24);
  // Steps are source pixels per destination pixel in 16.16 fixed point: 720 to 1440 gives 32768,
  // half a pixel, so each source column appears twice. The size is widened to 64 bits before the
  // shift.
  const uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(sw) << 16) / static_cast<uint64_t>(width));
  const uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(sh) << 16) / static_cast<uint64_t>(height));
  // Rows are counted from the picture's top; bottom-up DIBs keep it last.
  const auto srcRow = [&](int top) {
    const int row = srcHeader->biHeight > 0 ? sh - 1 - top : top;
    return srcPixels + static_cast<ptrdiff_t>(row) * srcStride;
  };
  const auto dstRow = [&](int top) {
    const int row = dstHeader->biHeight > 0 ? dh - 1 - top : top;
    return dstPixels + static_cast<ptrdiff_t>(row) * dstStride;
  };
  uint32_t fy = 0;
  for (int r = 0; r < height; ++r, fy += stepY) {
    const int ty = y + r;
    // A row outside the destination is skipped while fy still advances, so the visible part keeps
    // its place in the picture; columns work the same way.
    if (ty < 0 || ty >= dh) continue;
    const uint8_t* s = srcRow(std::min(static_cast<int>(fy >> 16), sh - 1));
    uint8_t* d = dstRow(ty);
    uint32_t fx = 0;
    for (int c = 0; c < width; ++c, fx += stepX) {
      const int tx = x + c;
      if (tx < 0 || tx >= dw) continue;
      const uint8_t* p = s + 3 * std::min(static_cast<int>(fx >> 16), sw - 1);
      std::memcpy(d + 3 * tx, p, 3);
    }
  }
  return 1;
}

}  // namespace rx
