#pragma once
// Plain pixel operations on 24-bit pictures in the row layout of a
// device-independent bitmap: 3 bytes per pixel (blue, green, red), rows
// padded to a multiple of 4 bytes, bottom row first. Remapping through
// float coordinate tables, 3 x 3 dilation, and RGB to HLS and back with the
// hue in 0..179 (byte 0 hue, 1 lightness, 2 saturation). Row padding is
// never touched.
//
// Any thread; the caller owns every buffer.
#include <cstddef>
#include <cstdint>

namespace rx::platform {

// Bytes per row of a 24-bit picture of this width.
[[nodiscard]] constexpr int Stride24(int width) { return (width * 3 + 3) & ~3; }

// Each destination pixel from the source at (mapX, mapY) of the same pixel
// (one float per pixel, row after row, rows in the picture's memory order),
// bilinear between the four neighbours. A position outside the source
// leaves the destination pixel as it was. Source and destination differ.
void RemapLinear24(const uint8_t* source, const float* mapX, const float* mapY, uint8_t* destination, int width,
                   int height);
// Each channel the largest of its 3 x 3 neighbourhood (inside the picture).
// Source and destination may be the same buffer.
void Dilate3x3_24(const uint8_t* source, uint8_t* destination, int width, int height);
// Source and destination may be the same buffer.
void RgbToHls24(const uint8_t* source, uint8_t* destination, int width, int height);
void HlsToRgb24(const uint8_t* source, uint8_t* destination, int width, int height);
// One pixel each way: (blue, green, red) <-> (hue 0..179, lightness, saturation).
void RgbToHlsPixel(const uint8_t bgr[3], uint8_t hls[3]);
void HlsToRgbPixel(const uint8_t hls[3], uint8_t bgr[3]);

}  // namespace rx::platform
