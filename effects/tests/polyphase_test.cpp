/*
 * Sets up polyphase rate converters for several pairs of rates, feeds them tones and square waves,
 * and checks the factors, kernel, output values and lengths that come back. A converter is set up
 * by filling in its rates, taps and block size, then calling PolyphaseInit, after which
 * PolyphaseProcess is called block by block and its output copied out between calls. The bounce
 * tests go through BounceResamplerOpen, the resample calls and BounceResamplerClose, which work on
 * one shared converter rather than one passed in, so an open converter must be closed before the
 * test ends. Exact equality is asked of the reference summing path, while the processor's own path
 * is held to a tolerance.
 */
#include "effects/resample/polyphase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp_alloc_probe.h"
#include "polyphase_path_compare.h"

namespace {

struct Converter {
  PolyphaseState state;
  PolyphaseBuffers buffers;
  // Freeing here releases the buffers even when a failed ASSERT returns from the middle of a test.
  ~Converter() { PolyphaseFree(state, buffers); }
};

// The rates, taps and block size have to be in place before PolyphaseInit, which derives the
// factors, table and output size from them. Its result is passed on, so a refused pair of rates
// shows as false. The block is the size the buffers are made for; callers here never process a
// larger one.
bool SetUpConverter(Converter& c, int source, int target, int taps, int block = 512, bool shortOut = false) {
  c.state.sourceRate = source;
  c.state.targetRate = target;
  c.state.tapsPerPhase = taps;
  c.buffers.inputBlockFrames = block;
  return PolyphaseInit(c.state, c.buffers, shortOut);
}

// Interleaved tone in which channel c runs c radians ahead, so the two sides of a stereo signal
// differ: at amplitude 10000 the left starts at 0 and the right at about 8415. Swapped or mixed
// channels would therefore show.
std::vector<float> Sine(int frames, int channels, double hz, double rate, double amplitude) {
  std::vector<float> v(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate + c));
  return v;
}

// Returns the whole output with the filter delay still at its front; callers skip PolyphaseDelay
// frames themselves. The last block may be short: 2000 frames in blocks of 512 end with one of
// 464.
std::vector<float> RunConverter(int source, int target, int taps, const std::vector<float>& in, int channels, int block) {
  Converter c;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(SetUpConverter(c, source, target, taps, block));
  std::vector<float> out;
  const int frames = static_cast<int>(in.size()) / channels;
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    PolyphaseProcess(c.state, c.buffers, n, in.data() + static_cast<size_t>(at) * channels, nullptr, channels == 1);
    // The next call overwrites floatOutput, so the block is copied now. outputCount is in frames,
    // hence the multiplication by the channels.
    out.insert(out.end(), c.buffers.floatOutput.get(),
               c.buffers.floatOutput.get() + static_cast<size_t>(c.state.outputCount) * channels);
  }
  return out;
}

TEST(PolyphaseTest, RatesGiveFactorsClocksAndKernelSizes) {
  // L and M are the target and source rates divided by their greatest common divisor: 44100 to
  // 48000 share 300, giving 160 and 147. The kernel has L x taps values, here 160 x 64 = 10240,
  // and the clock comes to 13 + (5120 - 4998) = 135. Equal rates reduce to 1 and 1 with a clock of
  // 0.
  const struct {
    int source, target, taps;
    int l, m, kernel;
    int64_t outputClock;
  } cases[] = {
      // The first clock is L - M plus what the whole frames of the delay
      // leave of the kernel's centre (kernel / 2 - D x M).
      {44100, 48000, 64, 160, 147, 10240, 160 - 147 + (5120 - 34 * 147)},
      {48000, 44100, 64, 147, 160, 147 * 64, 147 - 160 + (4704 - 29 * 160)},
      {22050, 48000, 32, 320, 147, 320 * 32, 320 - 147 + (5120 - 34 * 147)},
      {96000, 44100, 1024, 147, 320, 147 * 1024, 147 - 320 + (75264 - 235 * 320)},
      {44100, 44100, 64, 1, 1, 64, 0},
  };
  for (const auto& c : cases) {
    Converter p;
    ASSERT_TRUE(SetUpConverter(p, c.source, c.target, c.taps)) << c.source << "->" << c.target;
    EXPECT_EQ(p.state.L, c.l);
    EXPECT_EQ(p.state.M, c.m);
    EXPECT_EQ(p.state.kernelLength, c.kernel);
    EXPECT_EQ(p.state.outputClock, c.outputClock);
    EXPECT_EQ(p.state.inputClock, 0);
    EXPECT_EQ(p.state.firstBlock, 1);
    // The output block is rounded down: 512 frames from 44100 to 48000 come to 557.3, so 557.
    EXPECT_EQ(p.buffers.outputBlockFrames, static_cast<int>(512.0 * c.target / c.source));
  }
  // Down: the cut-off is 1/M.
  Converter down;
  ASSERT_TRUE(SetUpConverter(down, 48000, 44100, 32));
  // The designer also writes zeros behind the kernel, up to 20000 values past its end, so the
  // array needs that extra room or the call would write outside it.
  std::vector<float> expected(147 * 32 + 20000);
  DesignPolyphaseKernel(expected.data(), 147 * 32, 1.0f / 160.0f);
  // Row p holds the taps of phase p, oldest history value first.
  ASSERT_NE(down.buffers.table, nullptr);
  // Kernel value i belongs to phase i % 147 and tap i / 147, and taps lie in a row back to front.
  // Value 194, for example, is phase 47, tap 1, and is found at index 30 of row 47. The step of 97
  // shares no divisor with 147, so successive samples land in different rows.
  for (int i = 0; i < 147 * 32; i += 97) ASSERT_EQ(down.buffers.table->Row(i % 147)[31 - i / 147], expected[i]) << i;
}

TEST(PolyphaseTest, NearbyRatesAreRefusedWithoutOverflow) {
  // lcm(44100, 44101) and lcm(96000, 44101) do not fit the old int: both
  // must be refused cleanly, not wrap into a small kernel.
  for (auto [s, t] : {std::pair{44100, 44101}, std::pair{96000, 44101}, std::pair{44101, 96000}}) {
    Converter c;
    // These rates have no common divisor, so nothing cancels: 44100 to 44101 would need 44101
    // phases, each with a row of 64 taps.
    EXPECT_FALSE(SetUpConverter(c, s, t, 64)) << s << "->" << t;
    EXPECT_FALSE(PolyphaseRatesSupported(s, t));
    // A refused set-up leaves no table behind.
    EXPECT_EQ(c.buffers.table, nullptr);
  }
  EXPECT_TRUE(PolyphaseRatesSupported(44100, 48000));
  EXPECT_TRUE(PolyphaseRatesSupported(192000, 44100));
  // The LL suffix makes the product 64 bits wide before it reaches the function; being a multiple
  // of 44100, its divisor with 44100 is 44100 itself.
  EXPECT_EQ(Gcd64(44100LL * 44101, 44100), 44100);
}

TEST(PolyphaseTest, KernelWindowAndGain) {
  // With a vanishing cut-off the sinc is 1 everywhere and the kernel is the
  // window: 0.04 at the edge, 0.96 in the middle of an odd length.
  const int n = 1001;
  // The filling of 5 lets the zeros checked behind the kernel prove that the designer wrote them.
  std::vector<float> k(n + 20000, 5.0f);
  DesignPolyphaseKernel(k.data(), n, 1e-30f);
  // Dividing by the middle value, index 500 of 0 to 1000, cancels the gain the kernel is scaled by
  // and leaves the window's shape.
  EXPECT_NEAR(k[0] / k[500], 0.04 / 0.96, 1e-6);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += k[i];
  EXPECT_NEAR(sum, 0.9999, 1e-5);
  EXPECT_EQ(k[n], 0.0f);
  EXPECT_EQ(k[n + 19999], 0.0f);
}

TEST(PolyphaseTest, TapsFromQualityAndFlags) {
  const struct {
    int quality, taps;
  } q[] = {{1, 0}, {2, 32}, {3, 64}, {4, 256}, {5, 1024}, {9, 1024}, {0, 0}};
  // Values beyond 5 stay at the longest kernel, 1024 taps, while 0 and 1 both give no taps.
  for (const auto& c : q) EXPECT_EQ(PolyphaseTapsForQuality(c.quality), c.taps) << c.quality;
  const struct {
    uint32_t flags;
    int taps;
  } f[] = {{0, 64}, {0x10000, 32}, {0x10000 | 0x40000, 256}, {0x80000 | 0x10000, 1024}, {0x20000, 64}};
  // When flags are combined the longer kernel wins: 0x10000 alone gives 32 taps, but 0x40000
  // beside it gives 256 and 0x80000 beside it gives 1024. With none of these set, as for 0x20000,
  // the result is 64.
  for (const auto& c : f) EXPECT_EQ(PolyphaseTapsForFlags(c.flags), c.taps) << std::hex << c.flags;
}

TEST(PolyphaseTest, QualityOneIsSilence) {
  const std::vector<float> in = Sine(2000, 2, 1000, 44100, 10000);
  const std::vector<float> out = RunConverter(44100, 48000, 0, in, 2, 512);
  // Zero taps still produce output at the target rate: 2000 frames become about 2176, or 4353
  // values. Without this check an empty output would pass the loop below.
  ASSERT_GT(out.size(), 4000u);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(PolyphaseTest, ConvertsSinesAtUnityGain) {
  const struct {
    int source, target, taps;
  } cases[] = {{44100, 48000, 64}, {48000, 44100, 64}, {96000, 44100, 256}, {22050, 48000, 32}};
  for (const auto& c : cases) {
    const std::vector<float> in = Sine(8000, 1, 1000, c.source, 10000);
    const std::vector<float> out = RunConverter(c.source, c.target, c.taps, in, 1, 512);
    const double expectedFrames = 8000.0 * c.target / c.source;
    EXPECT_NEAR(static_cast<double>(out.size()), expectedFrames, 3.0);
    // After the filter delay the output is the same 1 kHz sine at the new rate.
    Converter p;
    // RunConverter has already freed its converter, so a second one with the same settings is set
    // up just to read the delay.
    ASSERT_TRUE(SetUpConverter(p, c.source, c.target, c.taps));
    const int d = PolyphaseDelay(p.state);
    // The delay is D plus a fraction of an output frame: take the best fit.
    double err = 1e9, peak = 0;
    // For each trial delay e is the worst error over the frames, and err keeps the best trial.
    // Steps of 0.01 leave the delay at most 0.005 of a frame off, which at 1 kHz, 48000 Hz and
    // amplitude 10000 costs about 6.5, well below the limit of 60.
    for (double delay = d - 4.0; delay <= d + 4.0; delay += 0.01) {
      double e = 0;
      // Leaves out 200 frames at each end, where the filter is still filling or the signal stops.
      for (size_t i = d + 200; i + 200 < out.size(); ++i) {
        const double want = 10000 * std::sin(2 * M_PI * 1000 * (static_cast<double>(i) - delay) / c.target);
        e = std::max(e, std::fabs(out[i] - want));
      }
      err = std::min(err, e);
    }
    for (size_t i = d + 200; i + 200 < out.size(); ++i) peak = std::max(peak, static_cast<double>(std::fabs(out[i])));
    EXPECT_NEAR(peak, 10000, 30) << c.source << "->" << c.target;
    EXPECT_LT(err, 60) << c.source << "->" << c.target;
  }
}

// Once its delay is dropped, output frame k is the source's sound at input
// k / ratio: judged against the tone's analytic value there, in both
// directions, through the converter and through the bounce the mixdown
// uses. A lag of half an output frame misses by over 600 at these levels.
TEST(PolyphaseTest, OutputFrameKLiesAtInputKOverRatio) {
  const struct {
    int source, target, taps;
  } cases[] = {{44100, 48000, 64}, {48000, 44100, 64}, {22050, 48000, 32}, {96000, 44100, 256},
               {44100, 96000, 64}, {32000, 44100, 64}, {44100, 22050, 64}, {8000, 44100, 64}};
  const double hz = 1000.0, amplitude = 10000.0, phase = 0.3;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << "->" << c.target << " taps " << c.taps);
    const int frames = c.source / 2;
    std::vector<float> in(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      in[2 * static_cast<size_t>(i)] = in[2 * static_cast<size_t>(i) + 1] =
          static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / c.source + phase));
    const std::vector<float> converted = RunConverter(c.source, c.target, c.taps, in, 2, 512);
    Converter p;
    ASSERT_TRUE(SetUpConverter(p, c.source, c.target, c.taps));
    const int d = PolyphaseDelay(p.state);
    // The bounce takes flags instead of a tap count, so the taps are turned back into the flags
    // that select them; 64 is what no flag gives.
    ASSERT_TRUE(BounceResamplerOpen(c.source, c.target, 512, c.taps == 32    ? 0x10000u
                                                              : c.taps == 256 ? 0x40000u
                                                                              : 0u));
    std::vector<float> bounced, block(2 * 4096);
    for (int at = 0; at < frames; at += 512) {
      // The length goes in as values, two per frame, and comes back as bytes, so dividing by 4
      // gives floats.
      const int bytes = BounceResampleFloat(in.data() + 2 * at, block.data(), 2 * std::min(512, frames - at));
      bounced.insert(bounced.end(), block.begin(), block.begin() + bytes / 4);
    }
    BounceResamplerClose();
    // Away from both ends, where the kernel reaches past the tone.
    const int edge = c.taps * c.target / c.source + 2 * c.taps;
    // The direct conversion still carries its delay, so d frames are taken off its length. The
    // bounce has dropped them already, which is why the comparison below reads converted at k + d
    // but bounced at k.
    const int outFrames = static_cast<int>(converted.size() / 2) - d;
    ASSERT_GT(outFrames, 4 * edge);
    double convertedError = 0.0, bouncedError = 0.0;
    for (int k = edge; k < outFrames - edge; ++k) {
      const double want = amplitude * std::sin(2 * M_PI * hz * k / c.target + phase);
      convertedError = std::max(convertedError, std::fabs(converted[2 * static_cast<size_t>(k + d)] - want));
      bouncedError = std::max(bouncedError, std::fabs(bounced[2 * static_cast<size_t>(k)] - want));
    }
    EXPECT_LT(convertedError, 30.0);
    EXPECT_LT(bouncedError, 30.0);
  }
}

TEST(PolyphaseTest, BlockSizeNeverChangesTheOutput) {
  const std::vector<float> in = Sine(3000, 2, 3000, 44100, 8000);
  for (auto [s, t] : {std::pair{44100, 48000}, std::pair{48000, 44100}, std::pair{96000, 44100}}) {
    std::vector<float> whole;
    {
      // The reference path sums an output alike however its block is cut.
      ForcedPolyphasePath reference(PolyphaseDotPath::kReference);
      ASSERT_TRUE(reference.ok());
      // One call takes the whole signal here, since the converter is set up for blocks of 3000;
      // the runs with 512 and 1 must carry history and clocks across block borders to match it.
      whole = RunConverter(s, t, 64, in, 2, 3000);
      for (int block : {512, 1}) {
        const std::vector<float> parts = RunConverter(s, t, 64, in, 2, block);
        ASSERT_EQ(parts, whole) << s << "->" << t << " block " << block;
      }
    }
    // The processor's path sums a block's outputs in other orders than
    // single ones: held to the reference instead.
    for (int block : {3000, 512, 1}) {
      const std::vector<float> parts = RunConverter(s, t, 64, in, 2, block);
      EXPECT_LE(DifferenceOverPeak(parts, whole), kVectorPathTolerance)
          << PolyphaseDotPathName(PolyphaseDotPathInUse()) << " " << s << "->" << t << " block " << block;
    }
  }
}

TEST(PolyphaseTest, ShortOutputSaturatesOvershoot) {
  // A full-scale square wave rings past the rails after the low-pass.
  Converter c;
  // The same samples go through two converters, one with sixteen-bit output and one with float
  // output. The float one is not limited, so it shows where the other had to saturate.
  ASSERT_TRUE(SetUpConverter(c, 48000, 44100, 64, 512, true));
  std::vector<int16_t> in(2 * 512);
  // The sign changes every 20 frames, a 1200 Hz square at 48000 Hz.
  for (int i = 0; i < 512; ++i) in[2 * i] = in[2 * i + 1] = (i / 20) % 2 ? 32767 : -32768;
  std::vector<float> asFloat(in.begin(), in.end());
  Converter f;
  ASSERT_TRUE(SetUpConverter(f, 48000, 44100, 64, 512));
  PolyphaseProcess(c.state, c.buffers, 512, nullptr, in.data(), false);
  PolyphaseProcess(f.state, f.buffers, 512, asFloat.data(), nullptr, false);
  ASSERT_EQ(c.state.outputCount, f.state.outputCount);
  int clipped = 0;
  for (int i = 0; i < 2 * c.state.outputCount; ++i) {
    const float v = f.buffers.floatOutput[i];
    if (v > 32767.0f) {
      ++clipped;
      ASSERT_EQ(c.buffers.shortOutput[i], 32767);
    } else if (v < -32768.0f) {
      ++clipped;
      ASSERT_EQ(c.buffers.shortOutput[i], -32768);
    } else {
      // Within the range the fraction is cut off towards zero, not rounded: 12.7 becomes 12 and
      // -12.7 becomes -12.
      ASSERT_EQ(c.buffers.shortOutput[i], static_cast<int16_t>(v));
    }
  }
  // Without overshoot the two saturating branches would never have been tested.
  EXPECT_GT(clipped, 0);
}

TEST(PolyphaseTest, ProcessDoesNotAllocate) {
  Converter c;
  ASSERT_TRUE(SetUpConverter(c, 44100, 48000, 256));
  const std::vector<float> in = Sine(512, 2, 1000, 44100, 1000);
  // Made after the set-up and the input, whose allocations are allowed, so that it watches the
  // processing alone.
  DspAllocProbe probe;
  for (int block : {512, 64, 1}) PolyphaseProcess(c.state, c.buffers, block, in.data(), nullptr, false);
  EXPECT_EQ(probe.Allocations(), 0u);
}

// ---- bounce -------------------------------------------------------------------------

struct BounceCapture {
  std::vector<float> values;
  // Static so that it fits a plain function pointer; the capture itself arrives through the
  // destination pointer. The count is in values, not frames, and blocks are appended in the order
  // they come.
  static void Write(void* d, const float* v, int count, uint32_t, uint32_t) {
    auto* self = static_cast<BounceCapture*>(d);
    self->values.insert(self->values.end(), v, v + count);
  }
};

TEST(PolyphaseBounceTest, FirstBlockDropsTheDelayOnce) {
  ASSERT_TRUE(BounceResamplerOpen(44100, 48000, 512, 0));
  const int d = PolyphaseDelay(BounceState());
  // 160 / 147 x 32 is 34.8, cut down to 34 output frames.
  EXPECT_EQ(d, static_cast<int>(160.0 / 147.0 * 64 / 2));
  const std::vector<float> in = Sine(512, 2, 1000, 44100, 0.5);
  std::vector<float> out(4096);
  Converter ref;
  ASSERT_TRUE(SetUpConverter(ref, 44100, 48000, 64));
  PolyphaseProcess(ref.state, ref.buffers, 512, in.data(), nullptr, false);
  const int full = ref.state.outputCount;
  // The first call returns the block less the delay, at 8 bytes for a stereo float frame. The
  // reference converter runs alongside with the same input and keeps its delay, so its frame d
  // must be the bounce's first.
  EXPECT_EQ(BounceResampleFloat(in.data(), out.data(), 1024), (full - d) * 8);
  EXPECT_EQ(out[0], ref.buffers.floatOutput[2 * d]);
  PolyphaseProcess(ref.state, ref.buffers, 512, in.data(), nullptr, false);
  // The delay has been dropped once, so the second block comes back whole.
  EXPECT_EQ(BounceResampleFloat(in.data(), out.data(), 1024), ref.state.outputCount * 8);
  BounceResamplerClose();
  EXPECT_EQ(BounceResampleFloat(in.data(), out.data(), 1024), 0);
}

TEST(PolyphaseBounceTest, ShortFirstBlockCarriesTheSkip) {
  const std::vector<float> in = Sine(1024, 2, 1000, 44100, 0.5);
  const int used = 50 + 50 + 200 + 512;
  std::vector<float> whole;
  {
    ForcedPolyphasePath reference(PolyphaseDotPath::kReference);
    ASSERT_TRUE(reference.ok());
    // Run in blocks of 512 although the bounce below gets 50, 50, 200 and 512; on the reference
    // path the block size must not matter, so the two can be compared exactly.
    whole = RunConverter(44100, 48000, 256, std::vector<float>(in.begin(), in.begin() + 2 * used), 2, 512);
  }
  // The reference path bit for bit, the processor's within the tolerance.
  for (PolyphaseDotPath path : {PolyphaseDotPath::kReference, PolyphaseDotPathInUse()}) {
    SCOPED_TRACE(PolyphaseDotPathName(path));
    ForcedPolyphasePath forced(path);
    ASSERT_TRUE(forced.ok());
    ASSERT_TRUE(BounceResamplerOpen(44100, 48000, 512, 0x40000));  // 256 taps: D = 139
    const int d = PolyphaseDelay(BounceState());
    ASSERT_EQ(d, 139);
    std::vector<float> out(8192);
    std::vector<float> joined;
    int at = 0;
    for (int frames : {50, 50, 200, 512}) {
      // The two blocks of 50 make about 109 output frames, less than the delay of 139, so the
      // remaining skip of about 30 has to be carried into the block of 200.
      const int bytes = BounceResampleFloat(in.data() + 2 * at, out.data(), 2 * frames);
      ASSERT_EQ(bytes % 8, 0);
      joined.insert(joined.end(), out.begin(), out.begin() + bytes / 4);
      at += frames;
    }
    BounceResamplerClose();
    // The first two blocks are inside the delay and report nothing.
    ASSERT_EQ(joined.size(), whole.size() - 2 * d);
    const std::vector<float> expected(whole.begin() + 2 * d, whole.end());
    if (path == PolyphaseDotPath::kReference) {
      for (size_t i = 0; i < joined.size(); ++i) ASSERT_EQ(joined[i], expected[i]) << i;
    } else {
      EXPECT_LE(DifferenceOverPeak(joined, expected), kVectorPathTolerance);
    }
  }
}

TEST(PolyphaseBounceTest, SixteenBitBounceKeepsPitchAndLength) {
  BounceCapture capture;
  BounceMixContext ctx;
  ctx.writeBlock = &BounceCapture::Write;
  ctx.destination = &capture;
  ASSERT_TRUE(BounceResamplerOpen(44100, 48000, 512, 0));
  EXPECT_FALSE(BounceUsesRateConverter());
  const int frames = 44100;
  std::vector<int16_t> in(2 * frames);
  for (int i = 0; i < frames; ++i)
    in[2 * i] = in[2 * i + 1] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 1000 * i / 44100.0));
  std::vector<int16_t> out16(4096);
  int total = 0;
  for (int at = 0; at < frames; at += 512) {
    const int n = std::min(512, frames - at);
    // A stereo frame of sixteen-bit values has 4 bytes, so this counts frames.
    total += BounceResample16(&ctx, in.data() + 2 * at, out16.data(), 2 * n) / 4;
  }
  EXPECT_EQ(BounceResample16(nullptr, in.data(), out16.data(), 1024), 0);
  BounceResamplerClose();
  // The callback must have received as many values as the calls reported, two per frame.
  EXPECT_EQ(static_cast<size_t>(2 * total), capture.values.size());
  EXPECT_NEAR(total, 48000 - PolyphaseDelay(BounceState()), 2);
  // 1 kHz stays 1 kHz: count the rising zero crossings of the left channel.
  int crossings = 0;
  for (int i = 1; i < total; ++i)
    if (capture.values[2 * (i - 1)] < 0 && capture.values[2 * i] >= 0) ++crossings;
  // The output lasts about a second, so one crossing missed at an end moves the result by about 1
  // Hz, inside the tolerance of 3.
  EXPECT_NEAR(crossings * 48000.0 / total, 1000.0, 3.0);
  float peak = 0;
  for (float v : capture.values) peak = std::max(peak, std::fabs(v));
  // The callback receives floats in which full scale is 1, so 16000 arrives as about 0.488.
  EXPECT_NEAR(peak, 16000.0f / 32767.0f, 0.01f);
}

TEST(PolyphaseBounceTest, NearbyRatesBounceThroughTheRateConverter) {
  ASSERT_TRUE(BounceResamplerOpen(44100, 44101, 512, 0));
  EXPECT_TRUE(BounceUsesRateConverter());
  const std::vector<float> in = Sine(4410, 2, 1000, 44100, 0.5);
  std::vector<float> out(4096);
  int total = 0;
  // 882 values are 441 stereo frames; ten calls use up the input. The rate hardly changes, so
  // about as many frames must come out as went in.
  for (int at = 0; at < 4410; at += 441) total += BounceResampleFloat(in.data() + 2 * at, out.data(), 882) / 8;
  BounceResamplerClose();
  EXPECT_NEAR(total, 4411, 3);
  // Beyond the converter's hundredfold there is no way to convert: the
  // bounce is refused instead of writing silence.
  EXPECT_FALSE(BounceResamplerOpen(401, 48000, 512, 0));
  // A refused open leaves nothing to convert with, so the call returns 0 bytes.
  EXPECT_EQ(BounceResampleFloat(in.data(), out.data(), 882), 0);
  // 48000 / 401 is 119.7, beyond the limit, while 40099 / 401 is 99.998, just inside it.
  ASSERT_TRUE(BounceResamplerOpen(401, 40099, 512, 0));
  // Room for 512 input frames at a hundredfold with a little to spare; the 441 frames given here
  // become at most about 44100.
  std::vector<float> wide(2 * (512 * 100 + 64));
  EXPECT_GT(BounceResampleFloat(in.data(), wide.data(), 882), 0);
  BounceResamplerClose();
}

}  // namespace
