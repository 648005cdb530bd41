// The converter's output fixed against the build before its outputs were
// grouped by phase: every quality and path, four rate pairs, stereo and
// mono, blocks of 1, 7, 512 and the largest, give the same floats bit for
// bit (a hash of their bits per case, recorded from that build). Set
// RX_PRINT_POLYPHASE_FIXTURE=1 to print the table of this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "effects/resample/polyphase.h"
#include "effects/resample/polyphase_dot.h"

namespace {

struct Converter {
  PolyphaseState state;
  PolyphaseBuffers buffers;
  ~Converter() { PolyphaseFree(state, buffers); }
};

struct Recorded {
  int source, target, quality, channels, block;
  uint64_t reference, sse2, avx2;
};

// FNV-1a over the output floats' bits and their count.
uint64_t HashOutput(int source, int target, int quality, int channels, int block) {
  Converter c;
  c.state.sourceRate = source;
  c.state.targetRate = target;
  c.state.tapsPerPhase = PolyphaseTapsForQuality(quality);
  c.buffers.inputBlockFrames = block;
  if (!PolyphaseInit(c.state, c.buffers, false)) return 0;
  constexpr int kFrames = 6000;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
  // One float in, so that no window starts on a vector line.
  std::vector<float> in(1 + static_cast<size_t>(kFrames) * channels);
  for (int i = 0; i < kFrames; ++i)
    for (int ch = 0; ch < channels; ++ch)
      in[1 + static_cast<size_t>(i) * channels + ch] =
          static_cast<float>(0.4 * std::sin(0.37 * i * (ch + 1))) + noise(random);
  uint64_t h = 1469598103934665603ull;
  uint64_t count = 0;
  for (int at = 0; at < kFrames; at += block) {
    const int n = std::min(block, kFrames - at);
    PolyphaseProcess(c.state, c.buffers, n, in.data() + 1 + static_cast<size_t>(at) * channels, nullptr,
                     channels == 1);
    const float* out = c.buffers.floatOutput.get();
    for (int64_t v = 0; v < static_cast<int64_t>(c.state.outputCount) * channels; ++v) {
      uint32_t bits;
      std::memcpy(&bits, out + v, 4);
      for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    count += static_cast<uint64_t>(c.state.outputCount);
  }
  return h ^ count;
}

uint64_t HashOnPath(PolyphaseDotPath path, const Recorded& r) {
  if (!ForcePolyphaseDotPath(path)) return 0;
  const uint64_t h = HashOutput(r.source, r.target, r.quality, r.channels, r.block);
  UnforcePolyphaseDotPath();
  return h;
}

// clang-format off
const Recorded kRecorded[] = {
#include "polyphase_outputs_fixture.inc"
};
// clang-format on

TEST(PolyphaseOutputs, EveryPathStaysBitForBitAsThePreviousBuild) {
  if (std::getenv("RX_PRINT_POLYPHASE_FIXTURE")) {
    const int pairs[][2] = {{44100, 48000}, {48000, 44100}, {8000, 96000}, {96000, 8000}, {22050, 48000}};
    for (const auto& p : pairs)
      for (int quality = 2; quality <= 5; ++quality)
        for (int channels : {2, 1})
          for (int block : {1, 7, 512, 4096}) {
            if (block == 1 && quality == 5 && channels == 1) continue;
            const Recorded r{p[0], p[1], quality, channels, block, 0, 0, 0};
            std::printf("    {%d, %d, %d, %d, %d, 0x%016llxull, 0x%016llxull, 0x%016llxull},\n", r.source, r.target,
                        r.quality, r.channels, r.block,
                        static_cast<unsigned long long>(HashOnPath(PolyphaseDotPath::kReference, r)),
                        static_cast<unsigned long long>(HashOnPath(PolyphaseDotPath::kSse2, r)),
                        static_cast<unsigned long long>(HashOnPath(PolyphaseDotPath::kAvx2Fma, r)));
          }
    return;
  }
  ASSERT_GT(std::size(kRecorded), 100u);
  for (const Recorded& r : kRecorded) {
    SCOPED_TRACE(testing::Message() << r.source << " -> " << r.target << " quality " << r.quality << ", "
                                    << r.channels << " channel(s), blocks of " << r.block);
    EXPECT_EQ(HashOnPath(PolyphaseDotPath::kReference, r), r.reference);
    if (PolyphaseDotPathSupported(PolyphaseDotPath::kSse2)) {
      EXPECT_EQ(HashOnPath(PolyphaseDotPath::kSse2, r), r.sse2);
    }
    if (PolyphaseDotPathSupported(PolyphaseDotPath::kAvx2Fma)) {
      EXPECT_EQ(HashOnPath(PolyphaseDotPath::kAvx2Fma, r), r.avx2);
    }
    // The 512-bit path adds the AVX2 path's partial sums in its order.
    if (PolyphaseDotPathSupported(PolyphaseDotPath::kAvx512)) {
      EXPECT_EQ(HashOnPath(PolyphaseDotPath::kAvx512, r), r.avx2);
    }
  }
}

}  // namespace
