// The output converters give the same bytes as rounding with the library's
// nearbyint (ties to even), with and without dither, and measure the peak
// on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "engine/services/import_output.h"
#include "engine/playback/dither.h"

namespace rx {
namespace {

// The noise for the value x scale, walking the table one entry a value; a
// value on an output step takes none.
float Dither(size_t* phase, double scaled) {
  const float d = DitherNoiseTable[*phase % kDitherNoiseTableSize] / 256.0f;
  ++*phase;
  return scaled == std::nearbyint(scaled) ? 0.0f : d;
}

std::vector<uint8_t> Reference24(const std::vector<float>& in, size_t phase) {
  std::vector<uint8_t> out(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    const double v = std::nearbyint(static_cast<double>(in[i]) * 8388608.0 + Dither(&phase, in[i] * 8388608.0) * 256.0);
    const int32_t x = static_cast<int32_t>(std::clamp(v, -8388608.0, 8388607.0));
    out[3 * i] = static_cast<uint8_t>(x);
    out[3 * i + 1] = static_cast<uint8_t>(x >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

std::vector<int16_t> Reference16(const std::vector<float>& in, size_t phase) {
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const double v = std::nearbyint(static_cast<double>(in[i]) * 32768.0 + Dither(&phase, in[i] * 32768.0));
    out[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  return out;
}

// Ties in both scales, both sides of zero, the clip bounds and beyond,
// the smallest values, and a spread of ordinary ones.
std::vector<float> Values() {
  std::vector<float> v;
  for (int k : {0, 1, 2, 3, 4, 5, 100, 8388606, 8388607}) {
    for (float half : {0.5f, -0.5f, 0.0f, 0.25f, 0.75f}) {
      for (float sign : {1.0f, -1.0f}) {
        v.push_back(sign * (static_cast<float>(k) + half) / 8388608.0f);
        v.push_back(sign * (static_cast<float>(k % 32768) + half) / 32768.0f);
      }
    }
  }
  for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 1.0000001f, -1.0000001f, 2.0f, -3.5f, 1e-30f, -1e-30f,
                  1e-45f, 0.99999994f, -0.99999994f, 1e30f, -1e30f})
    v.push_back(x);
  std::mt19937 gen(20);
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  for (int i = 0; i < 20000; ++i) v.push_back(any(gen));
  return v;
}

TEST(OutputConverters, SameBytesAsNearbyintWithAndWithoutDither) {
  const std::vector<float> in = Values();
  struct Dithering {
    int type;
    double bits;
  };
  // The second start phase makes the walk wrap round the end of the table.
  for (const size_t start : {size_t{0}, kDitherNoiseTableSize - 777}) {
    for (const Dithering d : {Dithering{1, 0.0}, Dithering{3, 0.5}, Dithering{3, 2.0}}) {
      SCOPED_TRACE(testing::Message() << "dither " << d.type << " " << d.bits << " from " << start);
      SetDitherSettings({static_cast<float>(d.bits), d.type});
      SetupDitherNoise();
      // One byte more than needed: it must stay untouched.
      std::vector<uint8_t> out24(in.size() * 3 + 1, 0xA5);
      std::vector<int16_t> out16(in.size() + 1, 0x5A5A);
      // In two calls, so that the dither phase is carried across them.
      const size_t half = in.size() / 2 + 1;
      size_t phase24 = start, phase16 = start;
      float peak24 = 0.0f, peak16 = 0.0f;
      FloatToPacked24(in.data(), out24.data(), half, &phase24, &peak24);
      FloatToPacked24(in.data() + half, out24.data() + 3 * half, in.size() - half, &phase24, &peak24);
      FloatToInt16(in.data(), out16.data(), half, &phase16, &peak16);
      FloatToInt16(in.data() + half, out16.data() + half, in.size() - half, &phase16, &peak16);
      const std::vector<uint8_t> want24 = Reference24(in, start);
      const std::vector<int16_t> want16 = Reference16(in, start);
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(std::memcmp(&out24[3 * i], &want24[3 * i], 3), 0) << "24-bit, value " << in[i];
        ASSERT_EQ(out16[i], want16[i]) << "16-bit, value " << in[i];
      }
      EXPECT_EQ(out24.back(), 0xA5);
      EXPECT_EQ(out16.back(), 0x5A5A);
      EXPECT_EQ(phase24, start + in.size());
      EXPECT_EQ(peak24, 1e30f);
      EXPECT_EQ(peak16, 1e30f);
    }
  }
  SetDitherSettings({0.0f, kDitherNone});
  SetupDitherNoise();
}

// Fixed bytes for a table of values, each with its own dither entry: ties
// in both scales (with and without dither; a value on a step takes none), the bounds and beyond, the
// infinities, NaN (silence), the smallest values. Every slice of the table
// is converted, so every value is met both in the four-at-a-time body and
// in the tail, and the dither walk crosses the end of its table.
TEST(OutputConverters, FixedBytesForEverySliceOfATable) {
  struct Case {
    float value;
    float ditherEntry;  // the table's unit: a 16-bit step is 256
    uint8_t b16[2];
    uint8_t b24[3];
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float s16 = 1.0f / 32768.0f, s24 = 1.0f / 8388608.0f;
  const Case cases[] = {
      {0.0f, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {-0.0f, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {1.0f, 0, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      {-1.0f, 0, {0x00, 0x80}, {0x00, 0x00, 0x80}},
      {2.0f, 0, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      {-3.5f, 0, {0x00, 0x80}, {0x00, 0x00, 0x80}},
      {inf, 0, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      {-inf, 0, {0x00, 0x80}, {0x00, 0x00, 0x80}},
      {nan, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {1e-45f, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {-1e-45f, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {0.5f * s24, 0, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {1.5f * s24, 0, {0x00, 0x00}, {0x02, 0x00, 0x00}},
      {2.5f * s24, 0, {0x00, 0x00}, {0x02, 0x00, 0x00}},
      {-1.5f * s24, 0, {0x00, 0x00}, {0xFE, 0xFF, 0xFF}},
      {-2.5f * s24, 0, {0x00, 0x00}, {0xFE, 0xFF, 0xFF}},
      {1.5f * s16, 0, {0x02, 0x00}, {0x80, 0x01, 0x00}},
      {2.5f * s16, 0, {0x02, 0x00}, {0x80, 0x02, 0x00}},
      {-1.5f * s16, 0, {0xFE, 0xFF}, {0x80, 0xFE, 0xFF}},
      {-2.5f * s16, 0, {0xFE, 0xFF}, {0x80, 0xFD, 0xFF}},
      {32766.5f * s16, 0, {0xFE, 0x7F}, {0x80, 0xFE, 0x7F}},
      {-32767.5f * s16, 0, {0x00, 0x80}, {0x80, 0x00, 0x80}},
      {8388606.5f * s24, 0, {0xFF, 0x7F}, {0xFE, 0xFF, 0x7F}},
      {0.99999994f, 0, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      {1e30f, 0, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      // Values on a step of a scale take no dither in it.
      {0.0f, 128, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {s16, 128, {0x01, 0x00}, {0x00, 0x01, 0x00}},
      {0.0f, 0.5f, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {s24, 0.5f, {0x00, 0x00}, {0x01, 0x00, 0x00}},
      {0.0f, -128, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {1.0f, 384, {0xFF, 0x7F}, {0xFF, 0xFF, 0x7F}},
      {-3.0f * s16, -128, {0xFD, 0xFF}, {0x00, 0xFD, 0xFF}},
      // Between steps the dither makes ties.
      {0.25f * s16, 64, {0x00, 0x00}, {0x40, 0x00, 0x00}},
      {1.25f * s16, 64, {0x02, 0x00}, {0x40, 0x01, 0x00}},
      {-2.25f * s16, -64, {0xFE, 0xFF}, {0xC0, 0xFD, 0xFF}},
      {0.25f * s24, 0.25f, {0x00, 0x00}, {0x00, 0x00, 0x00}},
      {1.25f * s24, 0.25f, {0x00, 0x00}, {0x02, 0x00, 0x00}},
      {nan, 384, {0x00, 0x00}, {0x00, 0x00, 0x00}},
  };
  constexpr size_t kCases = std::size(cases);
  // The table's end lies inside the walk, so runs of the table are cut.
  const size_t start = kDitherNoiseTableSize - 5;
  SetDitherSettings({0.0f, kDitherNone});
  SetupDitherNoise();
  std::vector<float> in;
  for (size_t i = 0; i < kCases; ++i) {
    in.push_back(cases[i].value);
    DitherNoiseTable[(start + i) % kDitherNoiseTableSize] = cases[i].ditherEntry;
  }
  for (size_t first = 0; first < kCases; ++first) {
    for (size_t n = 1; first + n <= kCases; ++n) {
      SCOPED_TRACE(testing::Message() << "values " << first << " to " << first + n);
      std::vector<uint8_t> out24(3 * n + 1, 0xA5);
      std::vector<int16_t> out16(n + 1, 0x5A5A);
      size_t phase24 = start + first, phase16 = start + first;
      float peak24 = 0.25f, peak16 = 0.25f;
      FloatToPacked24(in.data() + first, out24.data(), n, &phase24, &peak24);
      FloatToInt16(in.data() + first, out16.data(), n, &phase16, &peak16);
      float peak = 0.25f;
      for (size_t i = first; i < first + n; ++i) {
        const Case& c = cases[i];
        uint8_t got16[2];
        std::memcpy(got16, &out16[i - first], 2);  // little-endian machine
        ASSERT_EQ(got16[0], c.b16[0]) << "16-bit, value " << i;
        ASSERT_EQ(got16[1], c.b16[1]) << "16-bit, value " << i;
        for (int b = 0; b < 3; ++b) ASSERT_EQ(out24[3 * (i - first) + b], c.b24[b]) << "24-bit, value " << i;
        if (std::isfinite(c.value) && std::fabs(c.value) > peak) peak = std::fabs(c.value);
      }
      EXPECT_EQ(out24.back(), 0xA5);
      EXPECT_EQ(out16.back(), 0x5A5A);
      EXPECT_EQ(peak24, peak);
      EXPECT_EQ(peak16, peak);
      EXPECT_EQ(phase24, start + first + n);
    }
  }
  SetDitherSettings({0.0f, kDitherNone});
  SetupDitherNoise();
}

}  // namespace
}  // namespace rx
