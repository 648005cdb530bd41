// Every vector build of the overview scan gives the plain build's extremes
// bit for bit, over every width and channel count, with the extremes of the
// format, NaN, infinities, zeros of both signs and tiny floats placed at
// every lane, and from unaligned starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/project/overview.h"
#include "engine/project/overview_scan.h"
#include "platform/base/cpu.h"

namespace rx {
namespace {

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// Restores the processor's choice however a test ends.
struct PathGuard {
  ~PathGuard() { UnforceOverviewScanPath(); }
};

std::vector<OverviewExtremes> Scan(OverviewScanPath path, const uint8_t* p, int64_t blocks, int width, int channels,
                                   bool monoFloat) {
  EXPECT_TRUE(ForceOverviewScanPath(path));
  std::vector<OverviewExtremes> out(static_cast<size_t>(blocks * channels), OverviewExtremes{-7.0f, 7.0f});
  ScanOverviewBlocks(p, blocks, width, channels, monoFloat, out.data());
  return out;
}

enum class Fill { kRamp, kAllPositive, kAllNegative, kSilence, kOddFloats, kNaNTail };

// `values` values of `width` bytes: a pseudo-random ramp with the format's
// extremes moved through the lanes (block b holds them at b mod 67 and
// 130 - b mod 61), or one of the other fills. kNaNTail: the ramp with NaN
// in the last quarter of every 256 values, after every extreme of every
// lane, where a comparison taking the NaN would lose them.
std::vector<uint8_t> Values(int width, int64_t values, Fill fill, uint32_t seed) {
  std::vector<uint8_t> d(static_cast<size_t>(values * width) + 64);
  uint32_t r = seed;
  auto next = [&] {
    r = r * 1664525u + 1013904223u;
    return r >> 8;
  };
  const float oddFloats[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -0.0f,
                            0.0f,
                            0x1p-31f,
                            -0x1p-31f,
                            0x1.fffffep-32f,
                            -0x1.fffffep-32f,
                            1e-40f,
                            -1e-40f,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            1.5f,
                            -0.25f};
  for (int64_t i = 0; i < values; ++i) {
    const int64_t block = i / 256, at = i % 256;
    const bool high = at == block % 67, low = at == 130 - block % 61;
    uint8_t* p = &d[static_cast<size_t>(i * width)];
    int32_t k = static_cast<int32_t>(next() % 65536) - 32768;
    if (fill == Fill::kAllPositive) k = std::abs(k) + 1;
    if (fill == Fill::kAllNegative) k = -std::abs(k) - 1;
    if (fill == Fill::kSilence) k = 0;
    if (width == 1) {
      int8_t v = static_cast<int8_t>(std::max(-128, std::min(127, k >> 8)));
      if (fill == Fill::kRamp && high) v = 127;
      if (fill == Fill::kRamp && low) v = -128;
      std::memcpy(p, &v, 1);
    } else if (width == 2) {
      int16_t v = static_cast<int16_t>(std::max(-32768, std::min(32767, k)));
      if (fill == Fill::kRamp && high) v = 32767;
      if (fill == Fill::kRamp && low) v = -32768;
      std::memcpy(p, &v, 2);
    } else {
      float v = static_cast<float>(k) / 32768.0f;
      if (fill == Fill::kOddFloats) v = oddFloats[next() % std::size(oddFloats)] * ((next() & 1) ? 1.0f : 0.5f);
      if (fill == Fill::kSilence) v = (i & 1) ? -0.0f : 1e-12f;
      if ((fill == Fill::kRamp || fill == Fill::kNaNTail) && high) v = 1.0f;
      if ((fill == Fill::kRamp || fill == Fill::kNaNTail) && low) v = -1.0f;
      if (fill == Fill::kNaNTail && at >= 192) v = std::numeric_limits<float>::quiet_NaN();
      std::memcpy(p, &v, 4);
    }
  }
  return d;
}

TEST(OverviewScan, EveryVectorBuildGivesThePlainBuildsExtremes) {
  PathGuard guard;
  struct Case {
    const char* name;
    int width, channels;
    bool monoFloat;
    Fill fill;
  };
  const Case cases[] = {
      {"8 mono", 1, 1, false, Fill::kRamp},
      {"8 stereo", 1, 2, false, Fill::kRamp},
      {"8 stereo positive", 1, 2, false, Fill::kAllPositive},
      {"8 mono negative", 1, 1, false, Fill::kAllNegative},
      {"16 mono", 2, 1, false, Fill::kRamp},
      {"16 stereo", 2, 2, false, Fill::kRamp},
      {"16 stereo positive", 2, 2, false, Fill::kAllPositive},
      {"16 mono negative", 2, 1, false, Fill::kAllNegative},
      {"16 stereo silence", 2, 2, false, Fill::kSilence},
      {"float mono", 4, 1, true, Fill::kRamp},
      {"float stereo", 4, 2, false, Fill::kRamp},
      {"float mono odd floats", 4, 1, true, Fill::kOddFloats},
      {"float stereo odd floats", 4, 2, false, Fill::kOddFloats},
      {"float mono NaN after the extremes", 4, 1, true, Fill::kNaNTail},
      {"float stereo NaN after the extremes", 4, 2, false, Fill::kNaNTail},
      {"float mono silence", 4, 1, true, Fill::kSilence},
      {"float stereo silence", 4, 2, false, Fill::kSilence},
      {"float mono positive", 4, 1, true, Fill::kAllPositive},
      {"float stereo negative", 4, 2, false, Fill::kAllNegative},
  };
  // One block, an odd count, and more than the builder hands over at once.
  const int64_t blockCounts[] = {1, 3, 67, 131};
  // Starts on every alignment a vector load may meet.
  const int offsets[] = {0, 1, 2, 3, 4, 17, 32};
  const OverviewScanPath paths[] = {OverviewScanPath::kSse2, OverviewScanPath::kAvx2};
  int compared = 0;
  for (const Case& c : cases) {
    for (int64_t blocks : blockCounts) {
      const int64_t values = blocks * kOverviewBlock * c.channels;
      const std::vector<uint8_t> data = Values(c.width, values, c.fill, static_cast<uint32_t>(blocks * 31 + c.width));
      for (int offset : offsets) {
        std::vector<uint8_t> shifted(data.size() + 64);
        std::memcpy(shifted.data() + offset, data.data(), data.size());
        const uint8_t* p = shifted.data() + offset;
        const auto plain = Scan(OverviewScanPath::kScalar, p, blocks, c.width, c.channels, c.monoFloat);
        for (OverviewScanPath path : paths) {
          if (!OverviewScanPathSupported(path)) continue;
          SCOPED_TRACE(testing::Message() << c.name << ", " << blocks << " blocks, offset " << offset << ", "
                                          << OverviewScanPathName(path));
          const auto vector = Scan(path, p, blocks, c.width, c.channels, c.monoFloat);
          ASSERT_EQ(vector.size(), plain.size());
          for (size_t k = 0; k < plain.size(); ++k) {
            ASSERT_EQ(Bits(vector[k].hi), Bits(plain[k].hi)) << "block " << k / c.channels << " hi " << plain[k].hi
                                                             << " against " << vector[k].hi;
            ASSERT_EQ(Bits(vector[k].lo), Bits(plain[k].lo)) << "block " << k / c.channels << " lo " << plain[k].lo
                                                             << " against " << vector[k].lo;
          }
          ++compared;
        }
      }
    }
  }
  // On x86 at least the SSE2 build was set against the plain one.
#if defined(__x86_64__)
  EXPECT_GT(compared, 0);
#endif
}

// The plain build itself against the extremes as a user sees them: the
// format's extremes in a block give the full-scale extremes, a NaN or a
// tiny mono float value gives nothing, an infinity stays one.
TEST(OverviewScan, ThePlainBuildKeepsTheFormatsExtremesAndSkipsNaN) {
  PathGuard guard;
  ASSERT_TRUE(ForceOverviewScanPath(OverviewScanPath::kScalar));
  struct Case {
    const char* name;
    int width, channels;
    bool monoFloat;
    std::vector<float> values;  // placed at the block's start, the rest silence
    float hi[2], lo[2];
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"16 stereo full scale", 2, 2, false, {32767, -32768, -32768, 32767}, {32767, 32767}, {-32768, -32768}},
      {"8 mono full scale", 1, 1, false, {127, -128}, {127, 0}, {-128, 0}},
      {"float mono NaN", 4, 1, true, {nan, 0.5f, nan, -0.25f}, {0.5f, 0}, {-0.25f, 0}},
      {"float mono tiny", 4, 1, true, {1e-10f, -1e-10f}, {0, 0}, {0, 0}},
      {"float stereo tiny kept", 4, 2, false, {1e-10f, -1e-10f}, {1e-10f, 0}, {0, -1e-10f}},
      {"float stereo infinity", 4, 2, false, {inf, -inf, nan, nan}, {inf, 0}, {0, -inf}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(static_cast<size_t>(kOverviewBlock * c.channels * c.width));
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (c.width == 4) {
        std::memcpy(&block[i * 4], &c.values[i], 4);
      } else if (c.width == 2) {
        const auto v = static_cast<int16_t>(c.values[i]);
        std::memcpy(&block[i * 2], &v, 2);
      } else {
        block[i] = static_cast<uint8_t>(static_cast<int8_t>(c.values[i]));
      }
    }
    for (OverviewScanPath path : {OverviewScanPath::kScalar, OverviewScanPath::kSse2, OverviewScanPath::kAvx2}) {
      if (!OverviewScanPathSupported(path)) continue;
      SCOPED_TRACE(OverviewScanPathName(path));
      const auto e = Scan(path, block.data(), 1, c.width, c.channels, c.monoFloat);
      for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_EQ(Bits(e[static_cast<size_t>(ch)].hi), Bits(c.hi[ch])) << "channel " << ch;
        EXPECT_EQ(Bits(e[static_cast<size_t>(ch)].lo), Bits(c.lo[ch])) << "channel " << ch;
      }
    }
  }
}

TEST(OverviewScan, TheProcessorsChoiceIsTheWidestItRuns) {
  platform::CpuInfo cpu;
  cpu.sse2 = true;
#if defined(__x86_64__)
  EXPECT_EQ(OverviewScanPathForProcessor(cpu), OverviewScanPath::kSse2);
  // AVX alone has no 256-bit integer comparisons.
  cpu.avx = true;
  EXPECT_EQ(OverviewScanPathForProcessor(cpu), OverviewScanPath::kSse2);
  cpu.avx2 = true;
  EXPECT_EQ(OverviewScanPathForProcessor(cpu), OverviewScanPath::kAvx2);
  EXPECT_EQ(OverviewScanPathInUse(), OverviewScanPathForProcessor(platform::GetCpuInfo()));
  EXPECT_EQ(OverviewScanPathSupported(OverviewScanPath::kAvx2), platform::GetCpuInfo().avx2);
#else
  EXPECT_EQ(OverviewScanPathForProcessor(cpu), OverviewScanPath::kScalar);
#endif
  // A build the processor cannot run is refused and changes nothing.
  if (!OverviewScanPathSupported(OverviewScanPath::kAvx2)) {
    const OverviewScanPath before = OverviewScanPathInUse();
    EXPECT_FALSE(ForceOverviewScanPath(OverviewScanPath::kAvx2));
    EXPECT_EQ(OverviewScanPathInUse(), before);
  }
}

}  // namespace
}  // namespace rx
