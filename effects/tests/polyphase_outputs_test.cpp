// The converter's output fixed against the build before its outputs were
// grouped by phase: for every quality, five rate pairs, stereo and mono,
// blocks of 1, 7, 512 and 4096, the reference path gives the same floats
// bit for bit (a hash of their bits per case, recorded from that build),
// and every vector path stays within the tolerance of the reference path's
// output. Set RX_PRINT_POLYPHASE_FIXTURE=1 to print the table of this
// build.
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
#include "polyphase_path_compare.h"

namespace {

struct Converter {
  PolyphaseState state;
  PolyphaseBuffers buffers;
  ~Converter() { PolyphaseFree(state, buffers); }
};

struct Recorded {
  int source, target, quality, channels, block;
  uint64_t reference;
};

std::vector<float> RunOutput(int source, int target, int quality, int channels, int block) {
  std::vector<float> result;
  Converter c;
  c.state.sourceRate = source;
  c.state.targetRate = target;
  c.state.tapsPerPhase = PolyphaseTapsForQuality(quality);
  c.buffers.inputBlockFrames = block;
  if (!PolyphaseInit(c.state, c.buffers, false)) return result;
  constexpr int kFrames = 6000;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
  // One float in, so that no window starts on a vector line.
  std::vector<float> in(1 + static_cast<size_t>(kFrames) * channels);
  for (int i = 0; i < kFrames; ++i)
    for (int ch = 0; ch < channels; ++ch)
      in[1 + static_cast<size_t>(i) * channels + ch] =
          static_cast<float>(0.4 * std::sin(0.37 * i * (ch + 1))) + noise(random);
  for (int at = 0; at < kFrames; at += block) {
    const int n = std::min(block, kFrames - at);
    PolyphaseProcess(c.state, c.buffers, n, in.data() + 1 + static_cast<size_t>(at) * channels, nullptr,
                     channels == 1);
    const float* out = c.buffers.floatOutput.get();
    result.insert(result.end(), out, out + static_cast<int64_t>(c.state.outputCount) * channels);
  }
  return result;
}

// FNV-1a over the output floats' bits and their count (in frames).
uint64_t HashOf(const std::vector<float>& out, int channels) {
  uint64_t h = 1469598103934665603ull;
  for (float v : out) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
  }
  return h ^ static_cast<uint64_t>(out.size() / channels);
}

std::vector<float> OutputOnPath(PolyphaseDotPath path, const Recorded& r) {
  if (!ForcePolyphaseDotPath(path)) return {};
  std::vector<float> out = RunOutput(r.source, r.target, r.quality, r.channels, r.block);
  UnforcePolyphaseDotPath();
  return out;
}

// clang-format off
const Recorded kRecorded[] = {
#include "polyphase_outputs_fixture.inc"
};
// clang-format on

TEST(PolyphaseOutputs, TheReferenceStaysBitForBitAndEveryVectorPathWithinTheTolerance) {
  if (std::getenv("RX_PRINT_POLYPHASE_FIXTURE")) {
    const int pairs[][2] = {{44100, 48000}, {48000, 44100}, {8000, 96000}, {96000, 8000}, {22050, 48000}};
    for (const auto& p : pairs)
      for (int quality = 2; quality <= 5; ++quality)
        for (int channels : {2, 1})
          for (int block : {1, 7, 512, 4096}) {
            if (block == 1 && quality == 5 && channels == 1) continue;
            const Recorded r{p[0], p[1], quality, channels, block, 0};
            std::printf("    {%d, %d, %d, %d, %d, 0x%016llxull},\n", r.source, r.target, r.quality, r.channels,
                        r.block,
                        static_cast<unsigned long long>(HashOf(OutputOnPath(PolyphaseDotPath::kReference, r),
                                                               r.channels)));
          }
    return;
  }
  ASSERT_GT(std::size(kRecorded), 100u);
  const PolyphaseDotPath vectorPaths[] = {PolyphaseDotPath::kSse2, PolyphaseDotPath::kAvx2Fma,
                                          PolyphaseDotPath::kAvx512};
  double worst[std::size(vectorPaths)] = {};
  for (const Recorded& r : kRecorded) {
    SCOPED_TRACE(testing::Message() << r.source << " -> " << r.target << " quality " << r.quality << ", "
                                    << r.channels << " channel(s), blocks of " << r.block);
    const std::vector<float> reference = OutputOnPath(PolyphaseDotPath::kReference, r);
    EXPECT_EQ(HashOf(reference, r.channels), r.reference);
    ASSERT_FALSE(reference.empty());
    for (size_t p = 0; p < std::size(vectorPaths); ++p) {
      if (!PolyphaseDotPathSupported(vectorPaths[p])) continue;
      const double d = DifferenceOverPeak(OutputOnPath(vectorPaths[p], r), reference);
      EXPECT_LE(d, kVectorPathTolerance) << PolyphaseDotPathName(vectorPaths[p]);
      worst[p] = std::max(worst[p], d);
    }
  }
  for (size_t p = 0; p < std::size(vectorPaths); ++p)
    if (PolyphaseDotPathSupported(vectorPaths[p]))
      std::printf("%s: largest difference from the reference path %.3g of the peak\n",
                  PolyphaseDotPathName(vectorPaths[p]), worst[p]);
}

}  // namespace
