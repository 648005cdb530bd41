// The output converters give the same bytes as rounding with the library's
// nearbyint (ties to even), with and without dither, and measure the peak
// on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/services/import_output.h"
#include "engine/services/storage_dither.h"

namespace rx {
namespace {

float Dither(size_t* phase) {
  const float d = DitherNoiseTable[*phase % kDitherNoiseTableSize] / 256.0f;
  ++*phase;
  return d;
}

std::vector<uint8_t> Reference24(const std::vector<float>& in, size_t phase) {
  std::vector<uint8_t> out(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    const double v = std::nearbyint(static_cast<double>(in[i]) * 8388608.0 + Dither(&phase) * 256.0);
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
    const double v = std::nearbyint(static_cast<double>(in[i]) * 32768.0 + Dither(&phase));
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
      FillDitherNoiseTable(d.type, d.bits);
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
  FillDitherNoiseTable(1, 0.0);
}

}  // namespace
}  // namespace rx
