#include "effects/resample/resample_buffer.h"
#include "effects/tempo/pitch_envelope.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "dsp_alloc_probe.h"
#include "polyphase_path_compare.h"

namespace {

struct Stage {
  PolyphaseState poly;
  PolyphaseBuffers buffers;
  LinearResampleState linear;
  ResampleOutputFifo fifo;
  ~Stage() { PolyphaseFree(poly, buffers); }
};

TEST(ResampleBufferTest, ChoosesExactPairsAndNudgesTheRest) {
  const struct {
    double ratio;
    int source, target;
    bool nudged;
  } cases[] = {
      {1.088, 44100, 48000, false},    {1.0885, 44100, 48000, false},    {0.91875, 48000, 44100, false}, {1.9954648526077097, 44100, 88000, false},
      {0.459375, 96000, 44100, false}, {2.0, 44100, 88200, false},     {1.2345678, 0, 0, true},
  };
  for (const auto& c : cases) {
    Stage s;
    const double used = ChoosePolyphaseRates(512, c.ratio, 64, s.poly, s.buffers, true);
    ASSERT_GT(used, 0.0) << c.ratio;
    EXPECT_LE(s.poly.L, 1280);
    EXPECT_LE(s.poly.M, 1280);
    if (c.nudged) {
      EXPECT_GT(used, c.ratio);
      // A whole number of nudges of 1.00001.
      const double steps = std::log(used / c.ratio) / std::log(1.00001);
      EXPECT_NEAR(steps, std::round(steps), 1e-3);
      EXPECT_LT(steps, 2000);
      EXPECT_EQ(s.poly.targetRate, static_cast<int>(used * 44100));
    } else {
      EXPECT_EQ(used, c.ratio);
      EXPECT_EQ(s.poly.sourceRate, c.source);
      EXPECT_EQ(s.poly.targetRate, c.target);
    }
    EXPECT_NE(s.buffers.shortOutput, nullptr);
  }
  Stage none;
  EXPECT_EQ(ChoosePolyphaseRates(512, 0.0, 64, none.poly, none.buffers, true), 0.0);
  Stage s;
  ASSERT_GT(ChoosePolyphaseRates(512, 1.088, 64, s.poly, s.buffers, true), 0.0);
  EXPECT_EQ(s.poly.L, 160);
  EXPECT_EQ(s.poly.M, 147);
}

TEST(ResampleBufferTest, UnityPassesThroughTheFifo) {
  Stage s;
  ASSERT_TRUE(s.fifo.Allocate(2048, true, true));
  ASSERT_TRUE(SetupResampleBufferFloat(256, 1.0, s.poly, s.buffers));
  std::vector<float> in(512), out(512);
  std::vector<int16_t> in16(512), out16(512);
  std::iota(in.begin(), in.end(), 1.0f);
  std::iota(in16.begin(), in16.end(), int16_t{1});
  for (double ratio : {1.0, 0.0}) {
    const int n = ProcessResampleBuffer(in.data(), out.data(), in16.data(), out16.data(), 256, 256, ratio, 2,
                                        kResamplerPolyphase, s.fifo, s.linear, s.poly, s.buffers, nullptr);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(out, in);
    EXPECT_EQ(out16, in16);
  }
  EXPECT_EQ(s.poly.firstBlock, 1);  // nothing was resampled
  // Every sample pointer null: nothing happens.
  EXPECT_EQ(ProcessResampleBuffer(nullptr, nullptr, nullptr, nullptr, 256, 256, 2.0, 2, kResamplerPolyphase, s.fifo,
                                  s.linear, s.poly, s.buffers, nullptr),
            0);
}

// Resident pages of this process, from the kernel's own count.
long ResidentKilobytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A ring sized for the longest stretch is mostly never reached: allocating
// it must not touch its pages (zero-filling 64 MB here would make them all
// resident), and a FIFO read before anything was written still gives
// zeros, not whatever the fresh memory holds.
TEST(ResampleBufferTest, FifoRingsAreNotTouchedUntilWritten) {
  const long before = ResidentKilobytes();
  ASSERT_GT(before, 0);
  ResampleOutputFifo fifo;
  constexpr int kFrames = 1 << 23;  // 64 MB of float pairs, 32 MB of 16-bit ones
  ASSERT_TRUE(fifo.Allocate(kFrames, true, true));
  EXPECT_LT(ResidentKilobytes() - before, 8 * 1024);
  Stage s;
  ASSERT_TRUE(SetupResampleBufferFloat(256, 1.0, s.poly, s.buffers));
  std::vector<float> out(512, 7.0f);
  std::vector<int16_t> out16(512, 7);
  EXPECT_EQ(ProcessResampleBuffer(nullptr, out.data(), nullptr, out16.data(), 0, 256, 1.0, 2, kResamplerPolyphase,
                                  fifo, s.linear, s.poly, s.buffers, nullptr),
            0);
  EXPECT_EQ(out, std::vector<float>(512, 0.0f));
  EXPECT_EQ(out16, std::vector<int16_t>(512, 0));
}

// The ring holds a block or two at a time, but a run streams far more
// than its length through it: written round and round, every page of it
// became resident. Emptied, it starts again at its front, so only the pages
// it ever held are touched, and what comes out is what went in, block by
// block, for the pass-through and the polyphase converter alike.
TEST(ResampleBufferTest, ALongRunTouchesOnlyTheRingsItHeld) {
  for (const double ratio : {1.0, 1.088}) {
    SCOPED_TRACE(ratio);
    const long before = ResidentKilobytes();
    ASSERT_GT(before, 0);
    Stage s;
    constexpr int kFrames = 1 << 20;  // 8 MB of float pairs, 4 MB of 16-bit ones
    ASSERT_TRUE(s.fifo.Allocate(kFrames, true, true));
    Stage reference;  // the same stream through a ring just large enough
    ASSERT_TRUE(reference.fifo.Allocate(4096, true, true));
    ASSERT_TRUE(SetupResampleBufferFloat(512, ratio, s.poly, s.buffers));
    ASSERT_TRUE(SetupResampleBufferFloat(512, ratio, reference.poly, reference.buffers));
    std::vector<float> in(1024), out(1024), expected(1024);
    std::vector<int16_t> in16(1024), out16(1024), expected16(1024);
    uint32_t x = 1;
    // Three times the ring's length, 512 frames a block, all taken out again.
    for (int block = 0; block < 3 * kFrames / 512; ++block) {
      for (size_t i = 0; i < in.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        in16[i] = static_cast<int16_t>(x >> 16);
        in[i] = static_cast<float>(in16[i]) / 32768.0f;
      }
      const int take = ratio == 1.0 ? 512 : 500;
      ProcessResampleBuffer(in.data(), out.data(), in16.data(), out16.data(), 512, take, ratio, 2, kResamplerPolyphase,
                            s.fifo, s.linear, s.poly, s.buffers, nullptr);
      ProcessResampleBuffer(in.data(), expected.data(), in16.data(), expected16.data(), 512, take, ratio, 2,
                            kResamplerPolyphase, reference.fifo, reference.linear, reference.poly, reference.buffers,
                            nullptr);
      ASSERT_EQ(out, expected) << block;
      ASSERT_EQ(out16, expected16) << block;
      if (ratio == 1.0) {
        ASSERT_EQ(out, in) << block;
      }
    }
    EXPECT_LT(ResidentKilobytes() - before, 2 * 1024);
  }
}

TEST(ResampleBufferTest, FirstPolyphaseBlockDeliversTheDelayLess) {
  Stage s;
  ASSERT_TRUE(s.fifo.Allocate(8192, true, false));
  ASSERT_GT(ChoosePolyphaseRates(512, 1.088, 64, s.poly, s.buffers, false), 0.0);
  const int d = PolyphaseDelay(s.poly);
  ASSERT_EQ(d, 34);
  std::vector<float> in(1024, 100.0f), out(2 * 600);
  const int first = ProcessResampleBuffer(in.data(), out.data(), nullptr, nullptr, 512, 500, 1.088, 2,
                                          kResamplerPolyphase, s.fifo, s.linear, s.poly, s.buffers, nullptr);
  const int second = ProcessResampleBuffer(in.data(), out.data(), nullptr, nullptr, 512, 500, 1.088, 2,
                                           kResamplerPolyphase, s.fifo, s.linear, s.poly, s.buffers, nullptr);
  EXPECT_NEAR(second - first, d, 1);
  EXPECT_EQ(s.fifo.written, 2LL * (first + second));
  // Mono drops one frame less.
  Stage m;
  ASSERT_TRUE(m.fifo.Allocate(8192, true, false));
  ASSERT_GT(ChoosePolyphaseRates(512, 1.088, 64, m.poly, m.buffers, false), 0.0);
  const int mono = ProcessResampleBuffer(in.data(), out.data(), nullptr, nullptr, 512, 100, 1.088, 1,
                                         kResamplerPolyphase, m.fifo, m.linear, m.poly, m.buffers, nullptr);
  EXPECT_EQ(mono, first + 1);
}

// Engine blocks shorter than the filter delay (1024 taps: half a second of
// 1-frame calls): the delay is dropped across blocks, never partly kept.
TEST(ResampleBufferTest, SmallBlocksDropTheWholeDelay) {
  const int total = 2048;
  struct Run {
    std::vector<float> out;
    int64_t count = 0;
  };
  auto run = [&](int taps, int channels, int block) {
    std::vector<float> in(static_cast<size_t>(total) * channels);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(1000 * std::sin(0.05 * static_cast<double>(i)));
    Stage s;
    Run r;
    EXPECT_TRUE(s.fifo.Allocate(1 << 14, true, false));
    EXPECT_GT(ChoosePolyphaseRates(block, 1.088, taps, s.poly, s.buffers, false), 0.0);
    for (int at = 0; at < total; at += block)
      r.count += ProcessResampleBuffer(in.data() + static_cast<size_t>(at) * channels, nullptr, nullptr, nullptr,
                                       std::min(block, total - at), 0, 1.088, channels, kResamplerPolyphase, s.fifo,
                                       s.linear, s.poly, s.buffers, nullptr);
    r.out.resize(static_cast<size_t>(s.fifo.written));
    (void)ProcessResampleBuffer(in.data(), r.out.data(), nullptr, nullptr, 0, static_cast<int>(s.fifo.written / channels),
                                1.0, channels, kResamplerPolyphase, s.fifo, s.linear, s.poly, s.buffers, nullptr);
    return r;
  };
  for (int taps : {64, 1024}) {
    for (int channels : {1, 2}) {
      Run whole;
      {
        // The reference path bit for bit, whatever the blocks.
        ForcedPolyphasePath reference(PolyphaseDotPath::kReference);
        ASSERT_TRUE(reference.ok());
        whole = run(taps, channels, total);
        ASSERT_GT(whole.count, 0);
        for (int block : {1, 7, 100}) {
          SCOPED_TRACE(testing::Message() << taps << " taps, " << channels << " channels, blocks of " << block);
          const Run parts = run(taps, channels, block);
          EXPECT_EQ(parts.count, whole.count);
          EXPECT_EQ(parts.out, whole.out);
        }
      }
      // The processor's path sums in its own order: the same count, and
      // values within the tolerance of the reference.
      for (int block : {total, 1, 7, 100}) {
        SCOPED_TRACE(testing::Message() << PolyphaseDotPathName(PolyphaseDotPathInUse()) << " " << taps << " taps, "
                                        << channels << " channels, blocks of " << block);
        const Run parts = run(taps, channels, block);
        EXPECT_EQ(parts.count, whole.count);
        EXPECT_LE(DifferenceOverPeak(parts.out, whole.out), kVectorPathTolerance);
      }
    }
  }
}

TEST(ResampleBufferTest, LinearKeepsUnityGainInEveryLayout) {
  for (int channels : {1, 2}) {
    LinearResampleState st;
    std::vector<int16_t> in(2 * 400, 20000), out(2 * 1000);
    const int n = LinearResample16(400, 0, in.data(), out.data(), 1000, channels, 0.75, st, nullptr);
    EXPECT_NEAR(n, 400 * 0.75, 2);  // the ratio is output frames per input frame
    for (int i = 2 * channels; i < n * channels; ++i) ASSERT_EQ(out[i], 20000) << channels << " at " << i;
    std::vector<float> fin(2 * 400, 0.25f), fout(2 * 1000);
    LinearResampleState fs;
    const int fn = LinearResampleFloat(400, 0, fin.data(), fout.data(), 1000, channels, 0.75, fs, nullptr);
    EXPECT_EQ(fn, n);
    for (int i = 2 * channels; i < fn * channels; ++i) ASSERT_FLOAT_EQ(fout[i], 0.25f);
  }
  LinearResampleState st;
  std::vector<float> in(8, 1.0f), out(64);
  EXPECT_EQ(LinearResampleFloat(4, 4, in.data(), out.data(), 64, 2, 1.0, st, nullptr), 0);
  EXPECT_EQ(LinearResampleFloat(4, 4, in.data(), out.data(), 64, 2, 0.0, st, nullptr), 0);
}

TEST(ResampleBufferTest, RingAutomationDrivesTheRatio) {
  // One ratio per output frame; 0.5 (a lane at +12) takes every other input.
  struct Octave {
    static bool Read(void*, int64_t, float* value) {
      *value = 12.0f;
      return true;
    }
  };
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(64));
  a.AnalyseRing(rx::tempo::PitchLane{nullptr, &Octave::Read}, 0, 64, 1, 1.0, 0.0f);
  a.StartStage(true, 0);
  LinearResampleState st;
  std::vector<float> in(2 * 100), out(2 * 100);
  for (int i = 0; i < 100; ++i) in[2 * i] = in[2 * i + 1] = static_cast<float>(i);
  const int n = LinearResampleFloat(100, 40, in.data(), out.data(), 100, 2, 1.0, st, &a);
  EXPECT_EQ(n, 50);
  EXPECT_FLOAT_EQ(out[2 * 10], 20.0f);
  EXPECT_EQ(a.stage.outputMinusRequested, 10);
  EXPECT_EQ(a.stage.requested, 40);
}

TEST(ResampleBufferTest, BlockPathDoesNotAllocate) {
  Stage s;
  ASSERT_TRUE(s.fifo.Allocate(8192, true, true));
  ASSERT_GT(ChoosePolyphaseRates(512, 0.91875, 256, s.poly, s.buffers, false), 0.0);
  std::vector<float> in(1024, 1.0f), out(1024);
  DspAllocProbe probe;
  for (int i = 0; i < 4; ++i)
    ProcessResampleBuffer(in.data(), out.data(), nullptr, nullptr, 512, 400, 0.91875, 2, kResamplerPolyphase, s.fifo,
                          s.linear, s.poly, s.buffers, nullptr);
  EXPECT_EQ(probe.Allocations(), 0u);
}

}  // namespace
