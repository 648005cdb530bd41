/*
 * Works on padded 24-bit rows, addressing each pixel as row times stride plus three times column.
 * Remapping and dilation compute their pixels from neighbours, while the two colour conversions
 * run a one-pixel function through the shared EachPixel loop. Null pointers or empty sizes make
 * the picture functions return without writing.
 */
#include "platform/image/image_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace rx::platform {

void RemapLinear24(const uint8_t* src, const float* mapX, const float* mapY, uint8_t* dst, int width, int height) {
  if (!src || !mapX || !mapY || !dst || width <= 0 || height <= 0) return;
  const int stride = Stride24(width);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = dst + size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y) * width + x;
      const float sx = mapX[i], sy = mapY[i];
      // Written as a negated test so that a NaN coordinate, which fails every comparison, is
      // skipped too.
      if (!(sx >= 0 && sy >= 0 && sx <= float(width - 1) && sy <= float(height - 1))) continue;
      const int x0 = int(sx), y0 = int(sy);
      // On the last column or row the neighbour falls back to the pixel itself, which keeps the
      // read inside the picture; its fraction is 0 there anyway.
      const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
      // Weights in 8-bit fixed point: the four sum to 65536.
      const unsigned fx = unsigned((sx - float(x0)) * 256.0f), fy = unsigned((sy - float(y0)) * 256.0f);
      // Fractions run from 0 to 255. For fx = 128 and fy = 0, w00 and w01 are 32768 each and the
      // others 0, an even mix of the left and right pixels.
      const unsigned w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
      const uint8_t* a = src + size_t(y0) * stride + x0 * 3;
      const uint8_t* b = src + size_t(y0) * stride + x1 * 3;
      const uint8_t* c = src + size_t(y1) * stride + x0 * 3;
      const uint8_t* d = src + size_t(y1) * stride + x1 * 3;
      for (int k = 0; k < 3; ++k)
        out[x * 3 + k] = uint8_t((a[k] * w00 + b[k] * w01 + c[k] * w10 + d[k] * w11 + 32768u) >> 16);
    }
  }
}

void Dilate3x3_24(const uint8_t* src, uint8_t* dst, int width, int height) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  const int stride = Stride24(width);
  // From a copy, so that the operation may work in place.
  const std::vector<uint8_t> copy(src, src + size_t(stride) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) {
        uint8_t m = 0;
        // The window shrinks at the borders, so a corner pixel looks at up to four pixels, itself
        // included.
        for (int yy = std::max(0, y - 1); yy <= std::min(height - 1, y + 1); ++yy)
          for (int xx = std::max(0, x - 1); xx <= std::min(width - 1, x + 1); ++xx)
            m = std::max(m, copy[size_t(yy) * stride + xx * 3 + k]);
        dst[size_t(y) * stride + x * 3 + k] = m;
      }
}

void RgbToHlsPixel(const uint8_t bgr[3], uint8_t hls[3]) {
  const float b = bgr[0] / 255.0f, g = bgr[1] / 255.0f, r = bgr[2] / 255.0f;
  const float vmax = std::max({r, g, b}), vmin = std::min({r, g, b});
  const float l = (vmax + vmin) / 2;
  float h = 0, s = 0;
  const float diff = vmax - vmin;
  // Grey has no spread: hue and saturation stay 0, and the divisions below are never by zero.
  if (diff > 0) {
    s = l < 0.5f ? diff / (vmax + vmin) : diff / (2.0f - vmax - vmin);
    if (vmax == r)
      h = 60.0f * (g - b) / diff;
    else if (vmax == g)
      h = 120.0f + 60.0f * (b - r) / diff;
    else
      h = 240.0f + 60.0f * (r - g) / diff;
    // Negative when red is largest and blue exceeds green: magenta (255, 0, 255) gives -60, which
    // becomes 300 and is stored as 150.
    if (h < 0) h += 360.0f;
  }
  // A hue just below 360 degrees can round to 180, which the remainder turns back into 0.
  hls[0] = uint8_t(std::clamp(int(std::lround(h / 2)), 0, 180) % 180);
  hls[1] = uint8_t(std::clamp(int(std::lround(l * 255)), 0, 255));
  hls[2] = uint8_t(std::clamp(int(std::lround(s * 255)), 0, 255));
}

namespace {
float HueChannel(float p, float q, float t) {
  // The callers shift the hue by a third either way, so one turn up or down brings it back into
  // 0..1.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}
}  // namespace

void HlsToRgbPixel(const uint8_t hls[3], uint8_t bgr[3]) {
  const float h = (hls[0] % 180) * 2 / 360.0f, l = hls[1] / 255.0f, s = hls[2] / 255.0f;
  float r = l, g = l, b = l;
  if (s > 0) {
    // q is the upper and p the lower channel level, with lightness halfway between. For hue 0,
    // lightness 128, saturation 255, q is 1 and p is 1/255, so red comes back as 255 and green as
    // 1.
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    r = HueChannel(p, q, h + 1.0f / 3);
    g = HueChannel(p, q, h);
    b = HueChannel(p, q, h - 1.0f / 3);
  }
  bgr[0] = uint8_t(std::clamp(int(std::lround(b * 255)), 0, 255));
  bgr[1] = uint8_t(std::clamp(int(std::lround(g * 255)), 0, 255));
  bgr[2] = uint8_t(std::clamp(int(std::lround(r * 255)), 0, 255));
}

namespace {
template <class Pixel>
void EachPixel(const uint8_t* src, uint8_t* dst, int width, int height, Pixel pixel) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  const int stride = Stride24(width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = size_t(y) * stride + size_t(x) * 3;
      // The pixel is read whole before anything is written, which lets source and destination be
      // the same buffer.
      uint8_t in[3] = {src[at], src[at + 1], src[at + 2]}, out[3];
      pixel(in, out);
      std::memcpy(dst + at, out, 3);
    }
}
}  // namespace

void RgbToHls24(const uint8_t* src, uint8_t* dst, int width, int height) {
  EachPixel(src, dst, width, height, RgbToHlsPixel);
}

void HlsToRgb24(const uint8_t* src, uint8_t* dst, int width, int height) {
  EachPixel(src, dst, width, height, HlsToRgbPixel);
}

}  // namespace rx::platform
