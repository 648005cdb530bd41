/*
 * Feeds generated sines, constants and silence through a streaming sample rate converter and
 * checks frame counts, sample values, filter state and memory use. The ratio is input frames per
 * output frame, so 2.0 halves the length and 0.5 doubles it. Stereo data is interleaved: buffers
 * are sized in floats, while the counts passed to and returned by the converter are in frames. A
 * converter carries its state from one call to the next, so comparisons start from fresh objects
 * and the checks of redesign or silence depend on the order of calls.
 */
#include "effects/resample/rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dsp_alloc_probe.h"
#include "platform/testing/realtime_scope.h"
#include "engine/services/block_silence.h"

namespace {

// Shifts each channel by a further 0.7 radians so that swapped or mixed channels give different
// samples. The added 0.01 puts a small constant under the sine, so the peak is about 1.01 times
// the amplitude.
std::vector<float> Sine(int frames, int channels, double cyclesPerSample, float amplitude) {
  std::vector<float> v(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] =
          amplitude * static_cast<float>(std::sin(2.0 * M_PI * cyclesPerSample * i + c * 0.7) + 0.01);
  return v;
}

// Runs a whole signal through a fresh converter in calls of `block` frames.
std::vector<float> Convert(const std::vector<float>& in, int channels, int block, float ratio, bool high,
                           bool steep = false, bool emptyCalls = false) {
  CRateConverter c(high, steep);
  const int frames = static_cast<int>(in.size()) / channels;
  std::vector<float> out;
  // The 64 spare frames keep the buffer larger than the limit passed as maxOut, so that limit
  // alone bounds what a call may write.
  std::vector<float> buf(static_cast<size_t>(block / ratio + 64) * channels);
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    // The extra frame covers the fraction carried between calls. At ratio 0.4594 one input frame
    // is worth 2.177 output frames, so a call yields 2 or 3 and the limit comes to 3.
    const int maxOut = static_cast<int>(n / ratio + 1);
    if (emptyCalls) {
      // The room offered is at least one frame, so the zero must come from the missing input and
      // not from a full output.
      EXPECT_EQ(c.Process(in.data(), buf.data(), 0, maxOut, channels == 1, ratio), 0);
    }
    const int got = c.Process(in.data() + static_cast<size_t>(at) * channels, buf.data(), n, maxOut, channels == 1,
                              ratio);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<size_t>(got) * channels);
  }
  return out;
}

// Entry i of the five tables together forms one row of weights for a fractional position. Row 0
// lies exactly on the centre node, so only the third weight is 1. At the half step that weight is
// 1.5 * 2.5 * 0.5 * 1.5 / 4 = 0.703125.
TEST(RateConverterTest, LagrangeRowsInterpolateExactly) {
  const float* w[5];
  for (int k = 0; k < 5; ++k) w[k] = LagrangeTable(k);
  EXPECT_FLOAT_EQ(w[0][0], 0.0f);
  EXPECT_FLOAT_EQ(w[1][0], 0.0f);
  EXPECT_FLOAT_EQ(w[2][0], 1.0f);
  EXPECT_FLOAT_EQ(w[3][0], 0.0f);
  EXPECT_FLOAT_EQ(w[4][0], 0.0f);
  for (int i = 0; i < kLagrangeSteps; i += 37) {
    // Weights that sum to 1 reproduce a constant input unchanged. The first cast makes the whole
    // sum run in double, so the check adds no float rounding of its own.
    const double sum = double(w[0][i]) + w[1][i] + w[2][i] + w[3][i] + w[4][i];
    EXPECT_NEAR(sum, 1.0, 1e-6) << "row " << i;
  }
  // Halfway to the next node: (t + 1)(t + 2)(t - 1)(t - 2) / 4 at t = 0.5.
  EXPECT_NEAR(w[2][kLagrangeSteps / 2], 0.703125, 1e-6);
}

TEST(RateConverterTest, SilenceTestFollowsTheExponent) {
  // The boundary lies between the two powers: 2^-32 still counts as silent and 2^-31 does not,
  // whatever the sign. Infinity and NaN carry the largest exponent, so they count as signal.
  const struct {
    float value;
    int silent;
  } cases[] = {{0.0f, 1},          {-0.0f, 1},          {std::ldexp(1.0f, -32), 1}, {1e-45f, 1},
               {std::ldexp(1.0f, -31), 0}, {-std::ldexp(1.0f, -31), 0}, {INFINITY, 0}, {NAN, 0}};
  for (const auto& c : cases) {
    // The value sits in the middle, so looking only at the first or last sample would miss it.
    const float block[3] = {0.0f, c.value, 0.0f};
    EXPECT_EQ(rx::IsFloatBlockSilent(block, 3, 0), c.silent) << c.value;
  }
  // With a skip of 1 the two samples read are 0 and 2, both zero. With a skip of 0 they are 0 and
  // 1, and the second is loud.
  const float strided[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  EXPECT_EQ(rx::IsFloatBlockSilent(strided, 2, 1), 1);
  EXPECT_EQ(rx::IsFloatBlockSilent(strided, 2, 0), 0);
}

TEST(RateConverterTest, UnityRatioIsTheDelayedInputScaledByTheImageFilter) {
  const struct {
    bool high;
    double gain;
  } cases[] = {{true, 0.977}, {false, 0.989}};
  for (const auto& c : cases) {
    // A constant input takes phase and delay out of the result, so once the output has settled,
    // its level divided by 1000 is the gain.
    std::vector<float> dc(4000, 1000.0f);
    const std::vector<float> out = Convert(dc, 1, 512, 1.0f, c.high);
    // Stops the test before index 3800 is read from an output that is too short; up to 100 frames
    // may be missing.
    ASSERT_GE(out.size(), 3900u);
    EXPECT_EQ(out[0], 0.0f);  // nothing has come through the delay yet
    EXPECT_NEAR(out[3800] / 1000.0, c.gain, 0.002) << (c.high ? "x20" : "x3");
    // Both low-passes stay pass-through at ratio 1.
    CRateConverter conv(c.high, false);
    float o[64];
    (void)conv.Process(dc.data(), o, 32, 64, true, 1.0f);
    EXPECT_FALSE(conv.PreFilter(0).Active());
    EXPECT_FALSE(conv.PostFilter(0).Active());
  }
}

TEST(RateConverterTest, LowPassesFollowTheRatio) {
  std::vector<float> in = Sine(256, 2, 0.01, 0.5f);
  std::vector<float> out(4096);
  // The second constructor argument decides the stage count checked below: 4 when false, 8 when
  // true.
  CRateConverter c(true, false);
  // Down by two: the pre-filter is a real low-pass, the post-filter passes.
  ASSERT_GT(c.Process(in.data(), out.data(), 256, 2048, false, 2.0f), 0);
  EXPECT_TRUE(c.PreFilter(0).Active());
  EXPECT_FALSE(c.PostFilter(0).Active());
  EXPECT_FLOAT_EQ(c.PreFilter(0).DesignedRatio(), 2.0f);
  EXPECT_EQ(c.PreFilter(0).Stages(), 4);
  // 2.0 -> 2.3 moves by 0.0698 > 0.05: redesigned.
  const int designs = c.PreFilter(0).Designs();
  // The distance quoted above is the difference over the sum: 0.3 / 4.3 = 0.0698. The smaller step
  // further down gives 0.02 / 1.02 = 0.0196, which stays under the same limit.
  ASSERT_GT(c.Process(in.data(), out.data(), 256, 2048, false, 2.3f), 0);
  EXPECT_EQ(c.PreFilter(0).Designs(), designs + 1);
  EXPECT_FLOAT_EQ(c.PreFilter(0).DesignedRatio(), 2.3f);

  // Up by two: the post-filter is designed with the inverse.
  CRateConverter up(true, true);
  ASSERT_GT(up.Process(in.data(), out.data(), 256, 2048, false, 0.5f), 0);
  EXPECT_FALSE(up.PreFilter(0).Active());
  EXPECT_TRUE(up.PostFilter(0).Active());
  EXPECT_FLOAT_EQ(up.PostFilter(0).DesignedRatio(), 2.0f);
  // The stage count and designed ratio are set even while the filter passes its input through.
  EXPECT_EQ(up.PreFilter(0).Stages(), 8);
  // 0.50 -> 0.52 moves the pre-filter by 0.0196: kept.
  const int kept = up.PreFilter(0).Designs();
  ASSERT_GT(up.Process(in.data(), out.data(), 256, 2048, false, 0.52f), 0);
  EXPECT_EQ(up.PreFilter(0).Designs(), kept);
  EXPECT_FLOAT_EQ(up.PreFilter(0).DesignedRatio(), 0.5f);
}

// The refused ratios include one that is small but positive; 0.02 is still converted in the last
// test. The 7.0 fill shows that the output is left untouched, and the interpolator's zero ratio
// that it was never set up.
TEST(RateConverterTest, TinyRatiosProduceNothing) {
  std::vector<float> in = Sine(64, 2, 0.01, 0.5f);
  for (float ratio : {0.01f, 0.0f, -1.0f}) {
    CRateConverter c(true, false);
    std::vector<float> out(64, 7.0f);
    EXPECT_EQ(c.Process(in.data(), out.data(), 64, 32, false, ratio), 0);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(c.Interpolator(0).ratio, 0.0f);
  }
}

TEST(RateConverterTest, SilentBlocksSwitchTheConverterOffAndBack) {
  CRateConverter c(false, false);
  std::vector<float> zeros(128, 0.0f), out(1024);
  std::vector<float> tiny(128, 0.0f);
  // Index 77 is odd, so this one sample is in the right channel of frame 38. It alone must wake
  // the converter for the whole block.
  tiny[77] = std::ldexp(1.0f, -31);
  std::vector<float> almost(128, 0.0f);
  // One step below the boundary, so the second call must leave the converter switched off. The
  // three calls share one converter and only test the transitions in this order.
  almost[5] = std::ldexp(1.0f, -32);
  (void)c.Process(zeros.data(), out.data(), 64, 512, false, 2.0f);
  EXPECT_TRUE(c.Silenced());
  EXPECT_TRUE(c.Interpolator(0).silenced);
  EXPECT_TRUE(c.PostFilter(1).Silenced());
  (void)c.Process(almost.data(), out.data(), 64, 512, false, 2.0f);
  EXPECT_TRUE(c.Silenced());
  (void)c.Process(tiny.data(), out.data(), 64, 512, false, 2.0f);
  EXPECT_FALSE(c.Silenced());
  EXPECT_FALSE(c.Interpolator(1).silenced);
}

TEST(RateConverterTest, MonoLeavesTheRightChannelAlone) {
  CRateConverter c(true, false);
  std::vector<float> in = Sine(300, 1, 0.02, 0.5f), out(1000);
  EXPECT_GT(c.Process(in.data(), out.data(), 300, 1000, true, 0.75f), 0);
  // A ratio of 0, a position of -1 and no designs are what a channel holds when no call has run
  // it.
  EXPECT_EQ(c.Interpolator(1).ratio, 0.0f);
  EXPECT_EQ(c.Interpolator(1).inputPosition, -1);
  EXPECT_EQ(c.PreFilter(1).Designs(), 0);
}

TEST(RateConverterTest, BlockSizeNeverChangesTheOutput) {
  const struct {
    int channels;
    float ratio;
    bool high;
  } cases[] = {{2, 44100.0f / 48000.0f, true}, {2, 48000.0f / 44100.0f, true}, {1, 96000.0f / 44100.0f, false},
               {1, 0.4594f, true},             {2, 1.0f, false}};
  for (const auto& c : cases) {
    // 3000 is not a multiple of 512 or 7, so those runs end in a short block of 440 or 4 frames.
    const std::vector<float> in = Sine(3000, c.channels, 0.013, 0.6f);
    const std::vector<float> whole = Convert(in, c.channels, 3000, c.ratio, c.high);
    // Negative: blocks of that size with an empty call before each, which
    // is no silence and no gap in the stream.
    for (int block : {512, 1, 7, -7}) {
      const std::vector<float> parts = Convert(in, c.channels, std::abs(block), c.ratio, c.high, false, block < 0);
      // Equal lengths show that no frame is lost or repeated at a block edge, and they keep the
      // loop below within both vectors.
      ASSERT_EQ(parts.size(), whole.size()) << "ratio " << c.ratio << " block " << block;
      for (size_t i = 0; i < whole.size(); ++i) {
        // The low-passes run block-wise; only float rounding may differ.
        ASSERT_NEAR(parts[i], whole[i], 1e-4f) << "ratio " << c.ratio << " block " << block << " at " << i;
      }
    }
  }
}

TEST(RateConverterTest, ReturnsOnlyWhatItWrote) {
  CRateConverter c(true, false);
  std::vector<float> in = Sine(512, 2, 0.01, 0.5f);
  std::vector<float> out(2 * 600 + 2, -5.0f);
  // 512 frames at ratio 0.5 are worth about 1024 output frames, so the limit of 100 cuts the call
  // short. In stereo that fills floats 0 to 199, which makes index 200 the first that must keep
  // its fill value.
  const int n = c.Process(in.data(), out.data(), 512, 100, false, 0.5f);
  EXPECT_EQ(n, 100);
  EXPECT_EQ(out[200], -5.0f);
}

TEST(RateConverterTest, ReservedConverterDoesNotAllocatePerBlock) {
  CRateConverter c(true, true);
  c.Reserve(512, 0.4f);
  std::vector<float> in = Sine(512, 2, 0.01, 0.5f), out(2 * 2000);
  (void)c.Process(in.data(), out.data(), 512, 2000, false, 0.4f);
  // Starts after one full call, so anything set up on first use is not counted. The smaller blocks
  // that follow must fit the same reserve.
  DspAllocProbe probe;
  for (int block : {512, 100, 1})
    for (int r = 0; r < 5; ++r) (void)c.Process(in.data(), out.data(), block, 2000, false, 0.4f);
  EXPECT_EQ(probe.Allocations(), 0u);
}

}  // namespace

namespace {

TEST(RateConverterTest, OneFilterRunPerCallMatchesSampleBySample) {
  // The 700 samples equal the sum of the four block sizes used below, so the last call ends
  // exactly at the end of the input.
  const std::vector<float> in = Sine(700, 1, 0.011, 0.7f);
  for (int factor : {20, 3}) {
    CRateInterpolator single, batched;
    single.Init(factor);
    batched.Init(factor);
    // Only this interpolator gets a reserve; the other has none and serves as the sample-by-sample
    // reference. A block of 256 just fits, and the final 44 show that the batched path resumes
    // correctly after the oversized call.
    batched.ReserveBlock(256);
    std::vector<float> a(2000), b(2000);
    int na = 0, nb = 0;
    // 300 does not fit the reserve: that call goes sample by sample too.
    int at = 0;
    for (int block : {100, 256, 300, 44}) {
      na += InterpolateMono(in.data() + at, block, a.data() + na, 2000 - na, 0.77f, single);
      nb += InterpolateMono(in.data() + at, block, b.data() + nb, 2000 - nb, 0.77f, batched);
      at += block;
    }
    ASSERT_EQ(na, nb);
    // Compared for exact equality, without a tolerance: both paths must round alike, not just come
    // close.
    for (int i = 0; i < na; ++i) ASSERT_EQ(a[i], b[i]) << factor << " at " << i;
  }
}

}  // namespace

namespace {

TEST(RateConverterTest, ReportedDelayMatchesTheOutput) {
  const double f = 0.002;  // cycles per input sample: well inside every pass band
  for (auto [ratio, high] : {std::pair{1.0f, true}, std::pair{0.5f, true}, std::pair{2.0f, false},
                             std::pair{44100.0f / 44101.0f, true}}) {
    const int frames = 20000;
    std::vector<float> in(frames);
    for (int i = 0; i < frames; ++i) in[i] = static_cast<float>(std::sin(2 * M_PI * f * i));
    CRateConverter c(high, false);
    std::vector<float> out(static_cast<size_t>(frames / ratio + 64));
    const int n = c.Process(in.data(), out.data(), frames, static_cast<int>(out.size()), true, ratio);
    // Fit a sin + b cos at the output's frequency; the phase gives the delay.
    const double w = 2 * M_PI * f * ratio;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    // Skips the first quarter, where the start-up of the filters would disturb the fit.
    for (int i = n / 4; i < n; ++i) {
      const double s = std::sin(w * i), k = std::cos(w * i);
      ss += s * s, cc += k * k, sc += s * k, ys += out[i] * s, yc += out[i] * k;
    }
    // Solves the two least-squares equations for a and b. The gain scales both alike and cancels
    // in the arctangent. The phase is unique only within half a period, which at ratio 2 is 125
    // output frames.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    const double delay = std::atan2(-b, a) / w;  // sin(w (i - d)) = a sin + b cos
    EXPECT_NEAR(delay, c.DelayFrames(ratio), 0.2) << "ratio " << ratio;
  }
}

}  // namespace

namespace {

// No call allocates, frees or waits, from one frame to the largest block,
// down and up: reserved at play start for the largest block and ratio, a
// call runs in one piece; a converter never reserved runs a call larger
// than its room in pieces, in the same room.
TEST(RateConverterTest, NoCallAllocatesOrFreesFromOneFrameToTheLargestBlock) {
  const std::vector<float> in = Sine(16384, 2, 0.013, 0.5f);
  for (bool reserved : {true, false}) {
    for (float ratio : {0.02f, 0.5f, 44100.0f / 48000.0f, 1.0f, 2.0f, 3.3f}) {
      SCOPED_TRACE(testing::Message() << (reserved ? "reserved" : "not reserved") << ", ratio " << ratio);
      CRateConverter c(true, true);
      if (reserved) c.Reserve(16384, ratio);
      // At ratio 0.02 the largest block yields about 819200 frames, so the buffer is sized per
      // ratio and allocated before the measured scope opens.
      std::vector<float> out(2 * static_cast<size_t>(16384 / ratio + 64));
      // The sizes rise on one converter, so when none was reserved, each larger call meets the
      // room left by the smaller ones.
      for (int frames : {1, 2, 63, 441, 1024, 4097, 16384}) {
        // Opened anew for each call, so a violation is reported with the block size that caused
        // it.
        rx::testing::RealtimeScope rt;
        const int got = c.Process(in.data(), out.data(), frames, static_cast<int>(out.size() / 2), false, ratio);
        EXPECT_EQ(rt.Violations(), 0u) << frames;
        EXPECT_EQ(rt.Frees(), 0u) << frames;
        // Allows 64 frames for delay and rounding. For very short calls the bound is negative and
        // checks nothing; at ratio 1 the largest block must give at least 16320 frames, so a call
        // cannot pass by dropping pieces.
        EXPECT_GE(got, static_cast<int>(frames / ratio) - 64) << frames;
      }
    }
  }
}

}  // namespace
