// The converter's vector paths against its reference path (products summed
// in double), each forced in turn so that both run on any machine that has
// them, and the sharing of the designs between converters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "effects/resample/polyphase.h"
#include "effects/resample/polyphase_dot.h"
#include "effects/resample/polyphase_table.h"
#include "effects/resample/resample_buffer.h"
#include "effects/framework/fill_context.h"
#include "platform/base/cpu.h"
#include "polyphase_path_compare.h"

namespace {

const PolyphaseDotPath kVectorPaths[] = {PolyphaseDotPath::kSse2, PolyphaseDotPath::kAvx2Fma,
                                         PolyphaseDotPath::kAvx512};
const PolyphaseDotPath kEveryPath[] = {PolyphaseDotPath::kReference, PolyphaseDotPath::kSse2,
                                       PolyphaseDotPath::kAvx2Fma, PolyphaseDotPath::kAvx512};

struct Converter {
  PolyphaseState state;
  PolyphaseBuffers buffers;
  ~Converter() { PolyphaseFree(state, buffers); }
};

using ForcedPath = ForcedPolyphasePath;

bool MakeConverter(Converter& c, int source, int target, int quality, int block) {
  c.state.sourceRate = source;
  c.state.targetRate = target;
  c.state.tapsPerPhase = PolyphaseTapsForQuality(quality);
  c.buffers.inputBlockFrames = block;
  return PolyphaseInit(c.state, c.buffers, false);
}

// Tones near the top of the band and noise, peak 0.9: every tap matters.
std::vector<float> TestSignal(int frames, int channels, int rate) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  std::vector<float> v(static_cast<size_t>(frames) * channels + 1);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[1 + static_cast<size_t>(i) * channels + c] = static_cast<float>(
          0.3 * std::sin(2 * M_PI * 0.41 * rate * i / rate * (c + 1)) + 0.3 * std::sin(0.013 * i) + noise(random));
  return v;
}

// Runs `in` (starting one float past a 16-byte line) in blocks of `block`.
std::vector<float> RunPath(int source, int target, int quality, int block, const float* in, int frames, int channels) {
  Converter c;
  EXPECT_TRUE(MakeConverter(c, source, target, quality, block));
  std::vector<float> out;
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    PolyphaseProcess(c.state, c.buffers, n, in + static_cast<size_t>(at) * channels, nullptr, channels == 1);
    out.insert(out.end(), c.buffers.floatOutput.get(),
               c.buffers.floatOutput.get() + static_cast<size_t>(c.state.outputCount) * channels);
  }
  return out;
}

// Runs `in` through one converter in blocks of the sizes of `blocks` in
// turn, so that blocks converted output by output and blocks converted by
// phase follow each other on one stream.
std::vector<float> RunMixedBlocks(int source, int target, int quality, const std::vector<int>& blocks, const float* in,
                                  int frames, int channels) {
  Converter c;
  EXPECT_TRUE(MakeConverter(c, source, target, quality, *std::max_element(blocks.begin(), blocks.end())));
  std::vector<float> out;
  for (int at = 0, k = 0; at < frames; k = (k + 1) % static_cast<int>(blocks.size())) {
    const int n = std::min(blocks[k], frames - at);
    PolyphaseProcess(c.state, c.buffers, n, in + static_cast<size_t>(at) * channels, nullptr, channels == 1);
    out.insert(out.end(), c.buffers.floatOutput.get(),
               c.buffers.floatOutput.get() + static_cast<size_t>(c.state.outputCount) * channels);
    at += n;
  }
  return out;
}

// |y - the reference path's sum of k and x| over sum |k_i x_i|, the most
// the sum can reach: the tolerance of a single inner product.
double DifferenceOverReach(float y, const float* k, const float* x, int n) {
  double exact = 0.0, reach = 0.0;
  for (int i = 0; i < n; ++i) {
    exact += static_cast<double>(k[i]) * x[i];
    reach += std::fabs(static_cast<double>(k[i]) * x[i]);
  }
  if (!std::isfinite(y)) return std::numeric_limits<double>::infinity();
  return std::fabs(static_cast<double>(y) - static_cast<float>(exact)) / reach;
}

// L x the largest absolute row sum of the design: what one output's sum of
// |products| can reach per unit of input peak.
double GainedRowSum(int source, int target, int quality) {
  Converter c;
  if (!MakeConverter(c, source, target, quality, 512) || !c.buffers.table) return 0.0;
  const PolyphaseTable& t = *c.buffers.table;
  double worst = 0.0;
  for (int p = 0; p < t.L; ++p) {
    double s = 0.0;
    for (int i = 0; i < t.stride; ++i) s += std::fabs(t.Row(p)[i]);
    worst = std::max(worst, s);
  }
  return worst * c.state.L;
}

TEST(PolyphasePathsTest, VectorPathsMatchTheReferenceWithinTheBound) {
  const struct {
    int source, target;
  } ratios[] = {{44100, 48000}, {48000, 44100}, {8000, 96000}, {96000, 8000}};
#if defined(__x86_64__)
  EXPECT_TRUE(PolyphaseDotPathSupported(PolyphaseDotPath::kSse2));
#endif
  const int frames = 4200;
  for (const auto& r : ratios) {
    for (int quality = 1; quality <= 5; ++quality) {
      for (int channels : {2, 1}) {
        SCOPED_TRACE(testing::Message() << r.source << "->" << r.target << " quality " << quality << " channels "
                                        << channels);
        const std::vector<float> signal = TestSignal(frames, channels, r.source);
        const float* in = signal.data() + 1;
        float peak = 0.0f;
        for (int i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(in[i]));
        std::vector<float> reference;
        {
          ForcedPath forced(PolyphaseDotPath::kReference);
          ASSERT_TRUE(forced.ok());
          reference = RunPath(r.source, r.target, quality, 4096, in, frames, channels);
        }
        ASSERT_GT(reference.size(), 300u);
        const double rowSum = GainedRowSum(r.source, r.target, quality);
        const int stride = (PolyphaseTapsForQuality(quality) + kPolyphaseRowStep - 1) / kPolyphaseRowStep *
                           kPolyphaseRowStep;
        for (PolyphaseDotPath path : kVectorPaths) {
          ForcedPath forced(path);
          if (!forced.ok()) {
            // Only a processor without AVX2 and FMA or without AVX-512 may
            // lack a path.
            EXPECT_NE(path, PolyphaseDotPath::kSse2);
            continue;
          }
          ASSERT_EQ(PolyphaseDotPathInUse(), path);
          const double bound = PolyphaseDotBound(path, stride, rowSum, peak);
          for (int block : {1, 7, 512, 4096}) {
            if (channels == 1 && block != 7) continue;
            const std::vector<float> out = RunPath(r.source, r.target, quality, block, in, frames, channels);
            ASSERT_EQ(out.size(), reference.size()) << PolyphaseDotPathName(path) << " block " << block;
            double worst = 0.0;
            for (size_t i = 0; i < out.size(); ++i) {
              const double allowed = bound + 0x1p-23 * std::fabs(reference[i]);
              const double e = std::fabs(static_cast<double>(out[i]) - reference[i]);
              worst = std::max(worst, e / allowed);
              ASSERT_LE(e, allowed) << PolyphaseDotPathName(path) << " block " << block << " value " << i;
            }
            // A bound never approached would let a lost tap pass unseen.
            if (quality > 1) {
              EXPECT_GT(worst, 0.0) << PolyphaseDotPathName(path);
            }
          }
        }
      }
    }
  }
}

// Each vector path against the reference at the ratios the program meets
// most (44.1 <-> 48 kHz, 48 -> 96 kHz, 96 -> 44.1 kHz), in blocks of odd
// sizes, of one frame and of the play buffer: every block size takes
// another way through the converter (output by output, grouped by phase,
// paired phases cut by the block's ends), and each must stay within the
// bound of the exact sums.
TEST(PolyphasePathsTest, OddAndPlayBufferBlocksStayWithinTheBoundOfTheReference) {
  const struct {
    int source, target;
  } ratios[] = {{44100, 48000}, {48000, 44100}, {48000, 96000}, {96000, 44100}};
  const int playFrames = std::max(GetPlayBufferSize() / 2, 64);
  const int blocks[] = {1, 3, 31, 127, 509, playFrames};
  const int frames = playFrames + 1500;
  for (const auto& r : ratios) {
    for (int quality : {2, 5}) {
      SCOPED_TRACE(testing::Message() << r.source << "->" << r.target << " quality " << quality);
      const std::vector<float> signal = TestSignal(frames, 2, r.source);
      const float* in = signal.data() + 1;
      float peak = 0.0f;
      for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(in[i]));
      std::vector<float> reference;
      {
        ForcedPath forced(PolyphaseDotPath::kReference);
        ASSERT_TRUE(forced.ok());
        reference = RunPath(r.source, r.target, quality, playFrames, in, frames, 2);
      }
      ASSERT_GT(reference.size(), 2000u);
      const double rowSum = GainedRowSum(r.source, r.target, quality);
      const int stride =
          (PolyphaseTapsForQuality(quality) + kPolyphaseRowStep - 1) / kPolyphaseRowStep * kPolyphaseRowStep;
      for (PolyphaseDotPath path : kVectorPaths) {
        ForcedPath forced(path);
        if (!forced.ok()) continue;
        const double bound = PolyphaseDotBound(path, stride, rowSum, peak);
        for (int block : blocks) {
          const std::vector<float> out = RunPath(r.source, r.target, quality, block, in, frames, 2);
          ASSERT_EQ(out.size(), reference.size()) << PolyphaseDotPathName(path) << " block " << block;
          double worst = 0.0;
          for (size_t i = 0; i < out.size(); ++i) {
            const double e = std::fabs(static_cast<double>(out[i]) - reference[i]);
            worst = std::max(worst, e);
            ASSERT_LE(e, bound + 0x1p-23 * std::fabs(reference[i]))
                << PolyphaseDotPathName(path) << " block " << block << " value " << i;
          }
          // Float sums never all land on the exact ones: equality would mean
          // the reference ran in place of the path.
          EXPECT_GT(worst, 0.0) << PolyphaseDotPathName(path) << " block " << block;
        }
      }
    }
  }
}

// A phase's windows in one group, for every group size and the row lengths
// of the qualities: on the reference path each sum is the single window's
// sum bit for bit, on a vector path within the tolerance of the reference
// path's sum (measured over the sum of |products|, the most the sum can
// reach), and on every path within the bound of the exact sum. The windows
// overlap and start off the vector width, as a block's do.
TEST(PolyphasePathsTest, EveryGroupSizeSumsAsOneWindowAtATime) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int n : {32, 64, 256, 1024}) {
    std::vector<float> row(static_cast<size_t>(n) + 8), run(static_cast<size_t>(n) + 40 * kPolyphaseDotGroup);
    for (float& v : row) v = value(random) / n;
    for (float& v : run) v = value(random);
    const float* k = row.data() + 3;
    double rowAbsSum = 0.0;
    for (int i = 0; i < n; ++i) rowAbsSum += std::fabs(k[i]);
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      for (int count = 1; count <= kPolyphaseDotGroup; ++count) {
        SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " windows " << count);
        const float* windows[kPolyphaseDotGroup];
        for (int e = 0; e < count; ++e) windows[e] = run.data() + 1 + 37 * e;
        float sums[kPolyphaseDotGroup + 1];
        sums[count] = 12345.0f;  // one past the group: never written
        PolyphaseDotGroup(k, windows, count, n, sums);
        EXPECT_EQ(sums[count], 12345.0f);
        for (int e = 0; e < count; ++e) {
          if (path == PolyphaseDotPath::kReference) {
            EXPECT_EQ(sums[e], PolyphaseDot(k, windows[e], n)) << "window " << e;
          } else {
            EXPECT_LE(DifferenceOverReach(sums[e], k, windows[e], n), kVectorPathTolerance) << "window " << e;
          }
          double exact = 0.0;
          for (int i = 0; i < n; ++i) exact += static_cast<double>(k[i]) * windows[e][i];
          EXPECT_NEAR(sums[e], exact, PolyphaseDotBound(path, n, rowAbsSum, 1.0) + 0x1p-24 * std::fabs(exact))
              << "window " << e;
        }
      }
    }
  }
}

// Two rows sharing their history loads: for every shift and window count
// each sum is its own window's single sum (bit for bit on the reference
// path, within the tolerance of the reference sum on a vector path), and
// nothing outside the windows a row reads reaches a sum (NaNs lie just
// before the first window and just past the partner's last one).
TEST(PolyphasePathsTest, APairOfRowsSumsEachWindowAsOneAtATime) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  constexpr int kSpacing = 37;  // off the vector width, overlapping
  for (int n : {32, 64, 256, 1024}) {
    std::vector<float> rows(2 * static_cast<size_t>(n) + 16);
    for (float& v : rows) v = value(random) / n;
    const float* ka = rows.data() + 3;
    const float* kb = rows.data() + n + 11;
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      for (int shift = 0; shift <= kPolyphaseDotPairMaxShift; ++shift) {
        for (int count = 1; count <= kPolyphaseDotPair; ++count) {
          SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " shift " << shift
                                          << " windows " << count);
          const size_t used = static_cast<size_t>(kSpacing) * (count - 1) + n + 8 * shift;
          std::vector<float> run(used + 2, std::nanf(""));
          for (size_t i = 1; i <= used; ++i) run[i] = value(random);
          const float* windows[kPolyphaseDotPair];
          for (int e = 0; e < count; ++e) windows[e] = run.data() + 1 + kSpacing * e;
          float ya[kPolyphaseDotPair + 1], yb[kPolyphaseDotPair + 1];
          ya[count] = yb[count] = 12345.0f;  // one past the windows: never written
          PolyphaseDotPair(ka, kb, shift, windows, count, n, ya, yb);
          EXPECT_EQ(ya[count], 12345.0f);
          EXPECT_EQ(yb[count], 12345.0f);
          for (int e = 0; e < count; ++e) {
            if (path == PolyphaseDotPath::kReference) {
              EXPECT_EQ(ya[e], PolyphaseDot(ka, windows[e], n)) << "window " << e;
              EXPECT_EQ(yb[e], PolyphaseDot(kb, windows[e] + 8 * shift, n)) << "window " << e;
            } else {
              EXPECT_LE(DifferenceOverReach(ya[e], ka, windows[e], n), kVectorPathTolerance) << "window " << e;
              EXPECT_LE(DifferenceOverReach(yb[e], kb, windows[e] + 8 * shift, n), kVectorPathTolerance)
                  << "window " << e;
            }
          }
          // The rows handed on to fetch for the next run change no sum.
          float za[kPolyphaseDotPair], zb[kPolyphaseDotPair];
          PolyphaseDotPair(ka, kb, shift, windows, count, n, za, zb, kb, ka);
          for (int e = 0; e < count; ++e) {
            EXPECT_EQ(za[e], ya[e]) << "window " << e;
            EXPECT_EQ(zb[e], yb[e]) << "window " << e;
          }
        }
      }
    }
  }
}

// A window's sums in a pair do not depend on the windows beside it: a pair
// of every count gives each window the bits it gets alone. A kernel that
// read the wrong window or wrote a sum to the wrong place for some count,
// or whose order for a window changed with the count, shows here.
TEST(PolyphasePathsTest, AWindowSumsTheSameInAPairOfAnySize) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  constexpr int kSpacing = 147;  // the inputs between two outputs of one phase at 44.1 -> 48 kHz
  for (int n : {64, 1024}) {
    std::vector<float> rows(2 * static_cast<size_t>(n) + 16);
    for (float& v : rows) v = value(random) / n;
    const float* ka = rows.data();
    const float* kb = rows.data() + n + 16;
    const size_t used = static_cast<size_t>(kSpacing) * (kPolyphaseDotPair - 1) + n + 8 * kPolyphaseDotPairMaxShift;
    std::vector<float> run(used + 3);
    for (float& v : run) v = value(random);
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      for (int shift : {0, kPolyphaseDotPairMaxShift}) {
        const float* windows[kPolyphaseDotPair];
        float aloneA[kPolyphaseDotPair], aloneB[kPolyphaseDotPair];
        for (int e = 0; e < kPolyphaseDotPair; ++e) {
          // Windows off the vector width, as a block's are.
          windows[e] = run.data() + 3 + kSpacing * e;
          PolyphaseDotPair(ka, kb, shift, windows + e, 1, n, aloneA + e, aloneB + e);
        }
        for (int count = 2; count <= kPolyphaseDotPair; ++count) {
          SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " shift " << shift
                                          << " windows " << count);
          float ya[kPolyphaseDotPair], yb[kPolyphaseDotPair];
          PolyphaseDotPair(ka, kb, shift, windows, count, n, ya, yb);
          for (int e = 0; e < count; ++e) {
            EXPECT_EQ(std::bit_cast<uint32_t>(ya[e]), std::bit_cast<uint32_t>(aloneA[e])) << "window " << e;
            EXPECT_EQ(std::bit_cast<uint32_t>(yb[e]), std::bit_cast<uint32_t>(aloneB[e])) << "window " << e;
          }
        }
      }
    }
  }
}

#if defined(__x86_64__)
// The start-up choice on the processors that matter: the widest path a
// processor runs (the 512-bit one also where it runs as two halves, as fast
// there as the AVX2 path and of the same bits), and nothing it lacks.
TEST(PolyphasePathsTest, TheStartUpChoiceTakesTheWidestPathTheProcessorRuns) {
  struct Case {
    const char* name;
    bool avx2, fma, avx512, vl;
    PolyphaseDotPath expected;
  };
  const Case cases[] = {
      {"Zen 4 (512 bits in two halves)", true, true, true, true, PolyphaseDotPath::kAvx512},
      {"Intel server with AVX-512", true, true, true, true, PolyphaseDotPath::kAvx512},
      {"AVX-512 without the narrow forms (VL)", true, true, true, false, PolyphaseDotPath::kAvx2Fma},
      {"AVX2 and FMA only", true, true, false, false, PolyphaseDotPath::kAvx2Fma},
      {"AVX2 without FMA", true, false, false, false, PolyphaseDotPath::kSse2},
      {"AVX-512 flags without FMA", true, false, true, true, PolyphaseDotPath::kSse2},
      {"no AVX2", false, false, false, false, PolyphaseDotPath::kSse2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rx::platform::CpuInfo cpu;
    cpu.sse2 = true;
    cpu.avx = c.avx2;
    cpu.avx2 = c.avx2;
    cpu.fma = c.fma;
    cpu.avx512f = cpu.avx512bw = cpu.avx512dq = c.avx512;
    cpu.avx512vl = c.vl;
    EXPECT_EQ(PolyphaseDotPathForProcessor(cpu), c.expected);
  }
  // The converter's own choice is that of this processor's facts.
  UnforcePolyphaseDotPath();
  const PolyphaseDotPath chosen = PolyphaseDotPathInUse();
  EXPECT_EQ(chosen, PolyphaseDotPathForProcessor(rx::platform::GetCpuInfo()));
  EXPECT_TRUE(PolyphaseDotPathSupported(chosen));
}
#endif

// The 512-bit path kernel by kernel, for every row length, shift and
// window count, with windows off the vector width: each sum within the
// tolerance of the reference path's, and nothing outside a row's reach
// (NaNs on both sides) in any sum, also in the masked first and last steps
// of a pair.
TEST(PolyphasePathsTest, TheWidePathStaysWithinTheToleranceOfTheReference) {
  if (!PolyphaseDotPathSupported(PolyphaseDotPath::kAvx512)) GTEST_SKIP() << "no AVX-512 on this processor";
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  constexpr int kSpacing = 45;
  for (int n : {32, 64, 256, 1024}) {
    std::vector<float> rows(2 * static_cast<size_t>(n) + 16);
    for (float& v : rows) v = value(random) / n;
    const float* ka = rows.data() + 5;
    const float* kb = rows.data() + n + 9;
    for (int shift = 0; shift <= kPolyphaseDotPairMaxShift; ++shift) {
      if (8 * shift >= n) continue;
      for (int count = 1; count <= kPolyphaseDotGroup; ++count) {
        SCOPED_TRACE(testing::Message() << "row " << n << " shift " << shift << " windows " << count);
        const size_t used = static_cast<size_t>(kSpacing) * (count - 1) + n + 8 * shift;
        std::vector<float> run(used + 2, std::nanf(""));
        for (size_t i = 1; i <= used; ++i) run[i] = value(random);
        const float* windows[kPolyphaseDotGroup];
        for (int e = 0; e < count; ++e) windows[e] = run.data() + 1 + kSpacing * e;
        float group[kPolyphaseDotGroup], ya[kPolyphaseDotPair], yb[kPolyphaseDotPair];
        ForcedPath forced(PolyphaseDotPath::kAvx512);
        ASSERT_TRUE(forced.ok());
        PolyphaseDotGroup(ka, windows, count, n, group);
        if (count <= kPolyphaseDotPair) PolyphaseDotPair(ka, kb, shift, windows, count, n, ya, yb);
        for (int e = 0; e < count; ++e) {
          EXPECT_LE(DifferenceOverReach(group[e], ka, windows[e], n), kVectorPathTolerance) << "group, window " << e;
          if (count > kPolyphaseDotPair) continue;
          EXPECT_LE(DifferenceOverReach(ya[e], ka, windows[e], n), kVectorPathTolerance) << "pair row a, window " << e;
          EXPECT_LE(DifferenceOverReach(yb[e], kb, windows[e] + 8 * shift, n), kVectorPathTolerance)
              << "pair row b, window " << e;
        }
      }
    }
  }
}

// Blocks large enough to pair phases, of odd sizes, with input starting
// off the vector width, against the conversion output by output (blocks of
// one frame convert each output on its own) on the reference path: equal
// bit for bit on the reference path, within the tolerance on a vector path,
// at ratios whose phases pair at every shift and at none.
TEST(PolyphasePathsTest, PairedPhasesGiveTheOutputsOfOneAtATime) {
  const struct {
    int source, target;
  } ratios[] = {{44100, 48000}, {48000, 44100}, {8000, 96000}, {96000, 8000}, {22050, 48000}};
  const int frames = 5000;
  for (const auto& r : ratios) {
    for (int quality : {2, 4, 5}) {
      for (int channels : {2, 1}) {
        const std::vector<float> signal = TestSignal(frames + 3, channels, r.source);
        std::vector<float> singles[4];
        {
          ForcedPath reference(PolyphaseDotPath::kReference);
          ASSERT_TRUE(reference.ok());
          for (int offset : {1, 2, 3})
            singles[offset] = RunPath(r.source, r.target, quality, 1, signal.data() + offset, frames, channels);
        }
        for (PolyphaseDotPath path : kEveryPath) {
          ForcedPath forced(path);
          if (!forced.ok()) continue;
          const std::vector<float>& single = singles[1];
          ASSERT_GT(single.size(), 300u);
          // Bit for bit on the reference path, within the tolerance on the others.
          auto expectSame = [&](const std::vector<float>& out, const std::vector<float>& expected) {
            ASSERT_EQ(out.size(), expected.size());
            if (path == PolyphaseDotPath::kReference) {
              for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected[i])) << "value " << i;
            } else {
              EXPECT_LE(DifferenceOverPeak(out, expected), kVectorPathTolerance);
            }
          };
          for (int offset : {1, 2, 3}) {
            for (int block : {33, 100, 512, 4096}) {
              SCOPED_TRACE(testing::Message() << r.source << "->" << r.target << " quality " << quality << " channels "
                                              << channels << " " << PolyphaseDotPathName(path) << " block " << block
                                              << " input offset " << offset);
              const std::vector<float> out =
                  RunPath(r.source, r.target, quality, block, signal.data() + offset, frames, channels);
              // The input moved by a float or two is another signal: compared
              // with its own single-output run.
              expectSame(out, singles[offset]);
            }
          }
          // Both ways of converting on one stream: each hands its history to
          // the other.
          SCOPED_TRACE(testing::Message() << r.source << "->" << r.target << " quality " << quality << " channels "
                                          << channels << " " << PolyphaseDotPathName(path) << " mixed blocks");
          const std::vector<float> mixed =
              RunMixedBlocks(r.source, r.target, quality, {1, 33, 7, 512, 2, 100, 31, 1500}, signal.data() + 1, frames,
                             channels);
          expectSame(mixed, single);
        }
      }
    }
  }
}

// The bounce takes the caller's output buffer: off the vector width on
// both sides, every path writes what the reference path does.
TEST(PolyphasePathsTest, UnalignedBounceBuffers) {
  const int frames = 3000;
  const std::vector<float> signal = TestSignal(frames, 2, 44100);
  for (PolyphaseDotPath path : kEveryPath) {
    ForcedPath forced(path);
    if (!forced.ok()) continue;
    ASSERT_TRUE(BounceResamplerOpen(44100, 48000, 512, 0x80000));
    std::vector<float> out(2 * 4096 + 3);
    std::vector<float> joined;
    for (int at = 0; at < frames; at += 512) {
      const int n = std::min(512, frames - at);
      const int bytes = BounceResampleFloat(signal.data() + 1 + 2 * at, out.data() + 1, 2 * n);
      joined.insert(joined.end(), out.begin() + 1, out.begin() + 1 + bytes / 4);
    }
    BounceResamplerClose();
    ForcedPath reference(PolyphaseDotPath::kReference);
    const std::vector<float> whole = RunPath(44100, 48000, 5, 512, signal.data() + 1, frames, 2);
    const int d = PolyphaseDelay(BounceState());
    ASSERT_EQ(joined.size() + 2 * static_cast<size_t>(d), whole.size()) << PolyphaseDotPathName(path);
    const double bound =
        PolyphaseDotBound(path, 1024, GainedRowSum(44100, 48000, 5), 1.0) + 0x1p-23;
    for (size_t i = 0; i < joined.size(); ++i)
      ASSERT_NEAR(joined[i], whole[i + 2 * static_cast<size_t>(d)], bound) << PolyphaseDotPathName(path) << " " << i;
  }
}

TEST(PolyphasePathsTest, OneDesignServesEveryConverterOfItsRatioAndQuality) {
  Converter a, b, other, down;
  ASSERT_TRUE(MakeConverter(a, 44100, 48000, 5, 512));
  ASSERT_TRUE(MakeConverter(b, 88200, 96000, 5, 64));  // the same L and M
  ASSERT_TRUE(MakeConverter(other, 44100, 48000, 4, 512));
  ASSERT_TRUE(MakeConverter(down, 48000, 44100, 5, 512));
  EXPECT_EQ(a.buffers.table.get(), b.buffers.table.get());
  EXPECT_NE(a.buffers.table.get(), other.buffers.table.get());
  EXPECT_NE(a.buffers.table.get(), down.buffers.table.get());
  const PolyphaseTable& t = *a.buffers.table;
  EXPECT_EQ(t.L, 160);
  EXPECT_EQ(t.taps, 1024);
  EXPECT_EQ(t.stride, 1024);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t.values) % 64, 0u);
  // Uneven taps are padded with zeros to the vector step; rows begin on
  // their lines, or where the path has the rows kernel as far into them as
  // their outputs' inputs (0, 0 and 1 for phases 0, 2 and 1 of 3:2).
  const auto odd = SharedPolyphaseTable(3, 2, 40);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->stride, 64);
  const bool intoLines = PolyphaseDotRowsFast();
  const uintptr_t intoLine[3] = {0, intoLines ? 4u : 0u, 0};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd->Row(p)) % 64, intoLine[p]) << "phase " << p;
    for (int i = 40; i < 64; ++i) ASSERT_EQ(odd->Row(p)[i], 0.0f);
  }
  // Freed by its last holder, a design is made afresh the next time.
  std::weak_ptr<const PolyphaseTable> held = other.buffers.table;
  PolyphaseFree(other.state, other.buffers);
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(SharedPolyphaseTable(0, 1, 64), nullptr);
  EXPECT_EQ(SharedPolyphaseTable(1, 1, 0), nullptr);
}

// The rows kernel reads row r of a group at the windows' position less the
// row's lead (its output's input less the first one's): a row that begins
// as far into its line as its output's input lies into one gives vectors
// on whole lines once the windows move back to the first row's line. On
// the paths with that kernel the row of output o (of a stream from phase 0)
// begins o x stride + its input values in, behind the row of o - 1 with
// zeros between, so that rows of consecutive outputs begin their inputs'
// distance apart in their lines; the narrow path's kernels read rows from
// their starts, which lie on lines there, one right behind the other.
TEST(PolyphasePathsTest, RowsBeginAsFarIntoTheirLinesAsTheirOutputsInputs) {
  const struct {
    int l, m, taps;
  } designs[] = {{160, 147, 1024}, {147, 320, 1024}, {441, 80, 256}, {3, 2, 40}};
  for (PolyphaseDotPath path : kVectorPaths) {
    ForcedPath forced(path);
    if (!forced.ok()) continue;
    const bool intoLines = path != PolyphaseDotPath::kSse2;
    for (const auto& d : designs) {
      SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " " << d.l << ":" << d.m << " taps " << d.taps);
      const auto t = SharedPolyphaseTable(d.l, d.m, d.taps);
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(t->values) % 64, 0u);
      const float* end = t->values;
      for (int o = 0; o < d.l; ++o) {
        const int phase = static_cast<int>(static_cast<int64_t>(o) * d.m % d.l);
        const int64_t input = static_cast<int64_t>(o) * d.m / d.l;
        const float* row = t->Row(phase);
        ASSERT_EQ(row - t->values, o * static_cast<int64_t>(t->stride) + (intoLines ? input : 0)) << "output " << o;
        for (const float* v = end; v < row; ++v) ASSERT_EQ(*v, 0.0f) << "before output " << o;
        for (const float* v = row + d.taps; v < row + t->stride; ++v) ASSERT_EQ(*v, 0.0f) << "output " << o;
        end = row + t->stride;
      }
      EXPECT_EQ(end - t->values, t->valuesUsed);
    }
  }
}

// Converters set up and dropped on several threads at once (a bounce, the
// tempo engine's stage and sample copies may): each gets a whole design,
// the one any other holder has at that moment, never a half-made or freed
// one.
TEST(PolyphasePathsTest, ConvertersOnSeveralThreadsShareOneWholeDesign) {
  // A small design, so that the threads make, share and drop it often.
  constexpr int kL = 3, kM = 2, kTaps = 32;
  std::shared_ptr<const PolyphaseTable> expected = SharedPolyphaseTable(kL, kM, kTaps);
  ASSERT_NE(expected, nullptr);
  const std::vector<float> values(expected->values, expected->values + expected->valuesUsed);
  const PolyphaseTable* held = expected.get();
  std::atomic<int> faults{0};
  auto work = [&](bool whileHeld) {
    for (int k = 0; k < 2000; ++k) {
      const std::shared_ptr<const PolyphaseTable> t = SharedPolyphaseTable(kL, kM, kTaps);
      if (!t || t->L != kL || t->M != kM || t->taps != kTaps ||
          !std::equal(values.begin(), values.end(), t->values) || (whileHeld && t.get() != held))
        ++faults;
      // Another design comes and goes beside it.
      if (k % 8 == 0 && !SharedPolyphaseTable(kL, kM, 2 * kTaps)) ++faults;
    }
  };
  for (bool whileHeld : {true, false}) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back(work, whileHeld);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(faults.load(), 0) << (whileHeld ? "with a holder throughout" : "with holders coming and going");
    // Then no one else holds the design: the threads' uses make and drop it.
    expected.reset();
  }
}

// Non-standard taps (the tempo engine's stage chooses its own) run through
// the padded rows: the padding must add nothing.
TEST(PolyphasePathsTest, UnevenTapsMatchTheReference) {
  const std::vector<float> signal = TestSignal(2000, 2, 44100);
  for (int taps : {20, 40, 100}) {
    std::vector<float> outs[std::size(kEveryPath)];
    int n = 0;
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      Converter c;
      c.state.sourceRate = 44100;
      c.state.targetRate = 48000;
      c.state.tapsPerPhase = taps;
      ASSERT_TRUE(PolyphaseInit(c.state, c.buffers, false));
      for (int at = 0; at < 2000; at += 512) {
        PolyphaseProcess(c.state, c.buffers, std::min(512, 2000 - at), signal.data() + 1 + 2 * at, nullptr, false);
        outs[n].insert(outs[n].end(), c.buffers.floatOutput.get(),
                       c.buffers.floatOutput.get() + 2 * c.state.outputCount);
      }
      ++n;
    }
    for (int k = 1; k < n; ++k) {
      ASSERT_EQ(outs[k].size(), outs[0].size());
      for (size_t i = 0; i < outs[0].size(); ++i) ASSERT_NEAR(outs[k][i], outs[0][i], 2e-6) << taps << " " << i;
    }
  }
}

// The converter where play runs it: the engine's output stage at the
// program's play-buffer blocks, through its FIFO, on each path against the
// reference path (quality 5 at 44.1 -> 48 kHz and 48 -> 44.1 kHz).
TEST(PolyphasePathsTest, TheEngineStageAtThePlayBlocksStaysWithinTheBoundOnEveryPath) {
  struct Stage {
    PolyphaseState poly;
    PolyphaseBuffers buffers;
    LinearResampleState linear;
    ResampleOutputFifo fifo;
    ~Stage() { PolyphaseFree(poly, buffers); }
  };
  const int block = std::max(GetPlayBufferSize() / 2, 64);
  const int blocks = 6;
  for (double ratio : {48000.0 / 44100.0, 44100.0 / 48000.0}) {
    const std::vector<float> signal = TestSignal(block * blocks, 2, 44100);
    auto run = [&](PolyphaseDotPath path, double* rowSum) {
      ForcedPath forced(path);
      std::vector<float> out;
      if (!forced.ok()) return out;
      Stage s;
      EXPECT_TRUE(s.fifo.Allocate(4 * block, true, false));
      EXPECT_GT(ChoosePolyphaseRates(block, ratio, 1024, s.poly, s.buffers, false), 0.0);
      if (!s.buffers.table) return out;
      *rowSum = 0.0;
      for (int p = 0; p < s.buffers.table->L; ++p) {
        double sum = 0.0;
        for (int i = 0; i < s.buffers.table->stride; ++i) sum += std::fabs(s.buffers.table->Row(p)[i]);
        *rowSum = std::max(*rowSum, sum * s.poly.L);
      }
      const int requested = static_cast<int>(block * ratio) - 8;
      std::vector<float> got(2 * static_cast<size_t>(requested));
      for (int k = 0; k < blocks; ++k) {
        const int n = ProcessResampleBuffer(signal.data() + 1 + 2 * static_cast<size_t>(k) * block, got.data(),
                                            nullptr, nullptr, block, requested, ratio, 2, kResamplerPolyphase, s.fifo,
                                            s.linear, s.poly, s.buffers, nullptr);
        EXPECT_GT(n, 0);
        out.insert(out.end(), got.begin(), got.begin() + 2 * requested);
      }
      return out;
    };
    double rowSum = 0.0;
    const std::vector<float> reference = run(PolyphaseDotPath::kReference, &rowSum);
    ASSERT_EQ(reference.size(), 2u * blocks * static_cast<size_t>(block * ratio - 8));
    double peak = 0.0;
    for (float v : reference) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    ASSERT_GT(peak, 0.3) << "the stage handed out silence";
    for (PolyphaseDotPath path : kVectorPaths) {
      double unused = 0.0;
      const std::vector<float> out = run(path, &unused);
      if (out.empty()) continue;
      ASSERT_EQ(out.size(), reference.size()) << PolyphaseDotPathName(path);
      const double bound = PolyphaseDotBound(path, 1024, rowSum, 1.0);
      for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], reference[i], bound + 0x1p-23 * std::fabs(reference[i]))
            << PolyphaseDotPathName(path) << " ratio " << ratio << " value " << i;
    }
  }
}

// Index of the first value whose bits differ, -1 when none do (sizes
// differing count as a difference at the shorter end).
long FirstDifferentBits(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// A stream converted in blocks of any size gives, on every path, the bits
// the same path gives it in one block: blocks of 1 and 7 go output by
// output, larger ones by phase in groups and pairs, and a run's last block
// is cut short. The two fused multiply-add paths give each other's bits, so
// what is pinned of one holds on the other's processors. Beside the ratios
// met most, one whose consecutive outputs lie two inputs or more apart (their
// rows' leads reach past a vector of eight) and one of many phases.
TEST(PolyphasePathsTest, EveryPathGivesTheSameBitsInAnyBlockSize) {
  const struct {
    int source, target;
  } ratios[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}, {22050, 48000}};
  const int frames = 2 * 4096 + 1234;
  for (const auto& r : ratios) {
    for (int quality : {1, 5}) {
      for (int channels : {1, 2}) {
        const std::vector<float> signal = TestSignal(frames, channels, r.source);
        const float* in = signal.data() + 1;
        std::vector<float> fused[2];
        for (PolyphaseDotPath path : kEveryPath) {
          ForcedPath forced(path);
          if (!forced.ok()) continue;
          SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " " << r.source << "->" << r.target
                                          << " quality " << quality << " channels " << channels);
          const std::vector<float> whole = RunPath(r.source, r.target, quality, frames, in, frames, channels);
          ASSERT_GT(whole.size(), static_cast<size_t>(frames) * channels * r.target / r.source * 9 / 10);
          for (int block : {1, 7, 512, 4096}) {
            const std::vector<float> out = RunPath(r.source, r.target, quality, block, in, frames, channels);
            EXPECT_EQ(FirstDifferentBits(out, whole), -1) << "block " << block << " of " << out.size() << " values";
          }
          // Blocks of every size on one stream: the history moves back to
          // the start of its run now after a short block, now after a long
          // one, and the blocks converted output by output read it there.
          for (const std::vector<int>& blocks : {std::vector<int>{1, 33, 7, 512, 2, 100, 31, 1500},
                                                 std::vector<int>{4096, 31, 4096, 32, 1, 4000}}) {
            const std::vector<float> out = RunMixedBlocks(r.source, r.target, quality, blocks, in, frames, channels);
            EXPECT_EQ(FirstDifferentBits(out, whole), -1)
                << "mixed blocks from " << blocks.front() << " of " << out.size() << " values";
          }
          if (path == PolyphaseDotPath::kAvx2Fma) fused[0] = whole;
          if (path == PolyphaseDotPath::kAvx512) fused[1] = whole;
        }
        if (!fused[0].empty() && !fused[1].empty()) {
          EXPECT_EQ(FirstDifferentBits(fused[0], fused[1]), -1)
              << "AVX2+FMA against AVX-512, " << r.source << "->" << r.target << " quality " << quality << " channels "
              << channels;
        }
      }
    }
  }
}

// Blocks from one frame to 16384 on every path, at rates up by more than two
// (several outputs per input: consecutive outputs share inputs, leads of 0)
// and down, each against the reference path's whole stream: the blocks at
// the edge of converting by phase (31, 32, 33), blocks of the play buffer,
// and blocks long enough that a phase has more members than one kernel's
// windows hold (its runs split in parts) all give the bits of the path's
// own one-block stream and stay within the tolerance of the exact sums.
TEST(PolyphasePathsTest, EveryPathConvertsBlocksUpTo16384AsOneStreamNearTheReference) {
  const struct {
    int source, target;
  } ratios[] = {{44100, 96000}, {8000, 44100}, {96000, 44100}, {48000, 44100}, {44100, 48000}};
  const int frames = 16384 + 1000;
  for (const auto& r : ratios) {
    for (int channels : {2, 1}) {
      SCOPED_TRACE(testing::Message() << r.source << "->" << r.target << " channels " << channels);
      const std::vector<float> signal = TestSignal(frames, channels, r.source);
      const float* in = signal.data() + 1;
      std::vector<float> reference;
      {
        ForcedPath forced(PolyphaseDotPath::kReference);
        ASSERT_TRUE(forced.ok());
        reference = RunPath(r.source, r.target, 5, frames, in, frames, channels);
      }
      ASSERT_GT(reference.size(), static_cast<size_t>(frames) * channels * r.target / r.source * 9 / 10);
      for (PolyphaseDotPath path : kVectorPaths) {
        ForcedPath forced(path);
        if (!forced.ok()) continue;
        SCOPED_TRACE(PolyphaseDotPathName(path));
        const std::vector<float> whole = RunPath(r.source, r.target, 5, frames, in, frames, channels);
        EXPECT_LE(DifferenceOverPeak(whole, reference), kVectorPathTolerance);
        // At 44.1 <-> 48 kHz (160 and 147 phases) a phase has one output in
        // blocks of 33, two in blocks of 300, three or four at 512 and
        // dozens at 5000 and 16384.
        for (int block : {1, 31, 32, 33, 300, 512, 5000, 16384}) {
          const std::vector<float> out = RunPath(r.source, r.target, 5, block, in, frames, channels);
          EXPECT_EQ(FirstDifferentBits(out, whole), -1) << "block " << block << " of " << out.size() << " values";
        }
      }
    }
  }
}

// Kernel by kernel on every path: each sum of a group or pair has the bits
// of its window's single sum, for every row length (32 values is one step
// of the widest path, where a shifted row is nearly all ends), window count
// and shift, with windows off the vector width.
TEST(PolyphasePathsTest, GroupsAndPairsSumEachWindowInTheSingleSumsOrder) {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  constexpr int kSpacing = 37;
  for (int n : {32, 64, 96, 1024}) {
    std::vector<float> rows(2 * static_cast<size_t>(n) + 16);
    for (float& v : rows) v = value(random) / n;
    const float* ka = rows.data() + 5;
    const float* kb = rows.data() + n + 9;
    const size_t used = static_cast<size_t>(kSpacing) * (kPolyphaseDotGroup - 1) + n + 8 * kPolyphaseDotPairMaxShift;
    std::vector<float> run(used + 3);
    for (float& v : run) v = value(random);
    const float* windows[kPolyphaseDotGroup];
    for (int e = 0; e < kPolyphaseDotGroup; ++e) windows[e] = run.data() + 1 + kSpacing * e;
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
      for (int count = 1; count <= kPolyphaseDotGroup; ++count) {
        SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " group of " << count);
        float y[kPolyphaseDotGroup];
        PolyphaseDotGroup(ka, windows, count, n, y);
        for (int e = 0; e < count; ++e) EXPECT_EQ(bits(y[e]), bits(PolyphaseDot(ka, windows[e], n))) << "window " << e;
      }
      for (int shift = 0; shift <= kPolyphaseDotPairMaxShift && 8 * shift < n; ++shift) {
        for (int count = 1; count <= kPolyphaseDotPair; ++count) {
          SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " shift " << shift
                                          << " pair of " << count);
          float ya[kPolyphaseDotPair], yb[kPolyphaseDotPair];
          PolyphaseDotPair(ka, kb, shift, windows, count, n, ya, yb, kb, ka);
          for (int e = 0; e < count; ++e) {
            EXPECT_EQ(bits(ya[e]), bits(PolyphaseDot(ka, windows[e], n))) << "window " << e;
            EXPECT_EQ(bits(yb[e]), bits(PolyphaseDot(kb, windows[e] + 8 * shift, n))) << "window " << e;
          }
        }
      }
    }
  }
}

// A state whose output clock was set behind its inputs (by hand: no
// stream of ours gets there) makes outputs of phase 0 at the first input
// that do not repeat with the rest of the block's plan: every path converts
// such a block, and the stream after it, as input by input.
TEST(PolyphasePathsTest, ClocksBehindTheInputsConvertAsInputByInput) {
  const int frames = 3000;
  for (int channels : {2, 1}) {
    const std::vector<float> signal = TestSignal(frames, channels, 44100);
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      for (int behind : {1, 2, 3}) {
        auto run = [&](int block) {
          Converter c;
          EXPECT_TRUE(MakeConverter(c, 44100, 48000, 5, 512));
          c.state.outputClock -= static_cast<int64_t>(behind) * c.state.M;
          std::vector<float> out;
          for (int at = 0; at < frames; at += block) {
            const int n = std::min(block, frames - at);
            PolyphaseProcess(c.state, c.buffers, n, signal.data() + 1 + static_cast<size_t>(at) * channels, nullptr,
                             channels == 1);
            out.insert(out.end(), c.buffers.floatOutput.get(),
                       c.buffers.floatOutput.get() + static_cast<size_t>(c.state.outputCount) * channels);
          }
          return out;
        };
        const std::vector<float> byInput = run(1), byBlock = run(512);
        ASSERT_GT(byInput.size(), static_cast<size_t>(frames) * channels);
        EXPECT_EQ(byBlock.size(), byInput.size());
        EXPECT_EQ(FirstDifferentBits(byBlock, byInput), -1)
            << PolyphaseDotPathName(path) << ", " << channels << " channels, " << behind << " outputs behind";
      }
    }
  }
}

// Several rows over one set of windows, on every path: each sum has the
// bits of its row's single sum over the window moved by its lead, for rows
// that begin and end in every part of a step (leads odd and even, equal,
// out of order, the largest), every row and window count, windows off the
// vector width, and rows as short as one step.
TEST(PolyphasePathsTest, RowsOverSharedWindowsSumEachWindowInTheSingleSumsOrder) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  constexpr int kSpacing = 41;
  constexpr int kMost = kPolyphaseDotRowsMaxLead;
  const int leadSets[][kPolyphaseDotRows] = {{0, 1, 2, 3, 4, 5},       {3, 0, 7, 2, kMost, 9},
                                             {0, 0, 5, 6, 1, 1},       {kMost, kMost, kMost, kMost, kMost, kMost},
                                             {1, 9, kMost, 8, 0, 2},   {0, 15, kMost, 1, 2, 3},
                                             {9, 8, 15, 16, 0, 7},     {12, 8, 0, 4, 16, 1},
                                             // windows moved back by up to 15: leads past 16, 24 and up to 31
                                             {15, 16, 17, 23, 24, 25}, {31, 17, 20, 30, 18, 29},
                                             {9, 24, kMost, 12, 31, 13}, {16, 16, 16, 16, 16, 16}};
  for (int n : {32, 64, 96, 1024}) {
    std::vector<float> rows(kPolyphaseDotRows * (static_cast<size_t>(n) + 7) + 16);
    for (float& v : rows) v = value(random) / n;
    const float* k[kPolyphaseDotRows];
    for (int r = 0; r < kPolyphaseDotRows; ++r) k[r] = rows.data() + 3 + r * (static_cast<size_t>(n) + 7);
    const size_t used = static_cast<size_t>(kSpacing) * (kPolyphaseDotRowsWindows - 1) + n + kMost;
    std::vector<float> run(used + 3);
    for (float& v : run) v = value(random);
    const float* windows[kPolyphaseDotRowsWindows];
    for (int e = 0; e < kPolyphaseDotRowsWindows; ++e) windows[e] = run.data() + 1 + kSpacing * e;
    for (PolyphaseDotPath path : kEveryPath) {
      ForcedPath forced(path);
      if (!forced.ok()) continue;
      const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
      for (const auto& lead : leadSets) {
        for (int rowCount = 1; rowCount <= kPolyphaseDotRows; ++rowCount) {
          for (int count = 1; count <= kPolyphaseDotRowsWindows; ++count) {
            testing::Message leads;
            for (int r = 0; r < rowCount; ++r) leads << " " << lead[r];
            SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(path) << " row " << n << " leads" << leads << ", "
                                            << rowCount << " rows, " << count << " windows");
            float y[kPolyphaseDotRows * kPolyphaseDotRowsWindows + 1];
            y[rowCount * count] = 12345.0f;
            PolyphaseDotRows(k, lead, rowCount, windows, count, n, y);
            EXPECT_EQ(y[rowCount * count], 12345.0f) << "written past the sums";
            for (int r = 0; r < rowCount; ++r)
              for (int e = 0; e < count; ++e)
                EXPECT_EQ(bits(y[r * count + e]), bits(PolyphaseDot(k[r], windows[e] + lead[r], n)))
                    << "row " << r << " window " << e;
          }
        }
      }
    }
  }
}

}  // namespace
