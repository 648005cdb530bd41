/*
 * Converts recorded little-endian 24-bit and 32-bit samples to floats or 16-bit values, and finds
 * the left and right peaks of a stereo block. The converters take lengths in bytes and ignore an
 * incomplete sample or frame at the end. Peaks are reported on the 16-bit scale whatever the
 * sample width, so levels from different bit modes compare directly.
 */
#include "engine/recording/record_conversions.h"

#include <algorithm>
#include <cstring>

namespace rx {
namespace {

// Assembles the sample in the upper three bytes, then shifts right so that the sign fills the top:
// FF FF FF gives -1.
int32_t Read24(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 24) >>
         8;
}
int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Full scale is 2 to the power 23, so -8388608 becomes exactly -1.0.
constexpr float k24Scale = 1.0f / 8388608.0f;
constexpr float k32Scale = 1.0f / 2147483648.0f;

// -32768 has no positive 16-bit counterpart, so its magnitude is capped at 32767.
int Magnitude16(int top) { return top == -32768 ? 32767 : std::abs(top); }

template <int Bytes, typename Top>
void ScanPeaksWide(const uint8_t* data, int count, int* left, int* right, Top top) {
  // The count is in 16-bit words, not samples: 1200 bytes of 24-bit stereo arrive as 600 and give
  // 1200 / 6 = 200 frames. Without a full frame both peaks are 0.
  const int frames = count * 2 / (2 * Bytes);
  int l = 0, r = 0;
  for (int i = 0; i < frames; ++i) {
    l = std::max(l, Magnitude16(top(data + i * 2 * Bytes)));
    r = std::max(r, Magnitude16(top(data + i * 2 * Bytes + Bytes)));
  }
  *left = l;
  *right = r;
}

}  // namespace

void Convert24BitToFloat(float* destination, const uint8_t* source, int bytes) {
  const int samples = bytes / 3;
  int i = 0;
  // In pairs, then the odd one.
  for (; i + 1 < samples; i += 2) {
    destination[i] = static_cast<float>(Read24(source + 3 * i)) * k24Scale;
    destination[i + 1] = static_cast<float>(Read24(source + 3 * i + 3)) * k24Scale;
  }
  if (i < samples) destination[i] = static_cast<float>(Read24(source + 3 * i)) * k24Scale;
}

void Convert32BitToFloat(float* destination, const uint8_t* source, int bytes) {
  for (int i = 0; i < bytes / 4; ++i) destination[i] = static_cast<float>(Read32(source + 4 * i)) * k32Scale;
}

void Convert24BitTo16Bit(int16_t* destination, const uint8_t* source, int bytes) {
  for (int i = 0; i < bytes / 3; ++i) {
    // Keeps the upper two bytes and drops the lowest without rounding: 80 34 12 becomes 0x1234.
    destination[i] = static_cast<int16_t>(source[3 * i + 1] | source[3 * i + 2] << 8);
  }
}

void Convert32BitTo16Bit(int16_t* destination, const uint8_t* source, int bytes) {
  // The shift also cuts without rounding, so small negative samples such as -1 become -1, not 0.
  for (int i = 0; i < bytes / 4; ++i) destination[i] = static_cast<int16_t>(Read32(source + 4 * i) >> 16);
}

void Deinterleave24BitToFloat(float* left, float* right, const uint8_t* source, int bytes) {
  for (int i = 0; i < bytes / 6; ++i) {
    left[i] = static_cast<float>(Read24(source + 6 * i)) * k24Scale;
    right[i] = static_cast<float>(Read24(source + 6 * i + 3)) * k24Scale;
  }
}

void Deinterleave32BitToFloat(float* left, float* right, const uint8_t* source, int bytes) {
  for (int i = 0; i < bytes / 8; ++i) {
    left[i] = static_cast<float>(Read32(source + 8 * i)) * k32Scale;
    right[i] = static_cast<float>(Read32(source + 8 * i + 4)) * k32Scale;
  }
}

void ScanPeaks16(const int16_t* data, int samples, int* left, int* right) {
  // Starting both extremes at 0 lets the negative one be turned into a magnitude once, after the
  // loop.
  int lmax = 0, lmin = 0, rmax = 0, rmin = 0;
  for (int i = 0; i + 1 < samples; i += 2) {
    lmax = std::max<int>(lmax, data[i]);
    lmin = std::min<int>(lmin, data[i]);
    rmax = std::max<int>(rmax, data[i + 1]);
    rmin = std::min<int>(rmin, data[i + 1]);
  }
  *left = std::max(lmax, Magnitude16(lmin));
  *right = std::max(rmax, Magnitude16(rmin));
}

void ScanPeaks24(const uint8_t* data, int count, int* left, int* right) {
  // Only the upper two bytes of each sample are compared, so a peak confined to the lowest byte
  // does not register.
  ScanPeaksWide<3>(data, count, left, right,
                   [](const uint8_t* p) { return static_cast<int>(static_cast<int16_t>(p[1] | p[2] << 8)); });
}

void ScanPeaks32(const uint8_t* data, int count, int* left, int* right) {
  ScanPeaksWide<4>(data, count, left, right, [](const uint8_t* p) { return static_cast<int>(Read32(p) >> 16); });
}

void ScanBlockPeaks(int bitMode, const uint8_t* data, int bytes, int* left, int* right) {
  // Empty input, like an unknown bit mode below, leaves both outputs untouched, so the caller must
  // set them beforehand.
  if (bytes <= 0) return;
  switch (bitMode) {
    case kRecordBits16: ScanPeaks16(reinterpret_cast<const int16_t*>(data), bytes / 2, left, right); break;
    // The wide scanners also get the length in 16-bit words and work out their own frame count
    // from it.
    case kRecordBits24: ScanPeaks24(data, bytes / 2, left, right); break;
    case kRecordBits32: ScanPeaks32(data, bytes / 2, left, right); break;
    default: break;
  }
}

}  // namespace rx
