#pragma once
// Conversions of 24-bit bottom-up frames (bytes B, G, R per pixel, rows
// padded to 4 bytes) into the pixel formats of the video surface, and the
// stretch of a 24-bit frame to the surface's size. Each turns the picture
// top-down: the source's last row becomes the destination's first.
//
// Any thread; pure functions of their buffers. Strides are in bytes.
#include <cstdint>

#include "platform/ui/gdi/gdi.h"

namespace rx {

// Row stride of a DIB: width × bytes per pixel rounded up to 4.
[[nodiscard]] constexpr int DibStride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3.
void Rgb24ToRgb555(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);
// (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3.
void Rgb24ToRgb565(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);
// Rows copied unchanged, width × 3 bytes each, in reversed order.
void Rgb24RowsFlipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);
// Each pixel's three bytes and a fourth zero byte.
int Rgb24ToRgb32Flipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);
// BT.601 studio range, Y0 U Y1 V per pixel pair, the pair's chroma from its
// mean colour; an odd last pixel pairs with itself.
int Rgb24ToYuy2Flipped(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);
// The way back for showing a YUY2 surface: top-down YUY2 into top-down
// 32-bit B, G, R, 0.
void Yuy2ToRgb32(uint8_t* dst, const uint8_t* src, int dstStride, int srcStride, int width, int height);

// Stretches a 24-bit source DIB into the area (x, y, width, height) of a
// 24-bit destination DIB (both bottom-up, the area counted from the top) in
// 16.16 fixed-point steps. 0 for a header that is not 40 bytes, a compressed
// source or an empty size; 1 without drawing for a source that is not
// 24-bit; else 1 with the area drawn. srcStride 0: the DIB's own stride.
int StretchDib24(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcPixels, const BITMAPINFOHEADER* dstHeader,
                 uint8_t* dstPixels, int x, int y, int width, int height, int srcStride);

}  // namespace rx
