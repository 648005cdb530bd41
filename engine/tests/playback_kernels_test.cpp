/*
 * Feeds small, hand-computed sample blocks to the resampling, gain, mixing, mixdown and record
 * conversion kernels and compares what they write and return with exact values or narrow bounds.
 * The resampling kernels carry their position from call to call in a state struct, while the
 * 16-bit gain and mix kernels add to shared left and right clip counters, so tests reset those
 * counters before each count they check. The unit of a length argument differs between kernels:
 * interleaved samples in MixStereo16, frames in JoinFloatToStereo16, bytes in the recorded
 * conversions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cstring>
#include <vector>

#include "engine/output/mixdown_kernels.h"
#include "engine/playback/mix_kernels.h"
#include "engine/recording/record_conversions.h"

namespace rx {
namespace {

// ---- resampling ------------------------------------------------------------------

TEST(SampleKernels, UnitStepReproducesTheSourceAndConsumesOneFramePerFrame) {
  const std::vector<int16_t> src = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5};
  std::vector<int16_t> out(8, 99);
  ResampleState s;
  s.source = src.data();
  s.destination = out.data();
  // The length 8 counts interleaved samples, so the kernel reports 4 consumed stereo frames and
  // moves the source pointer on by 8 samples.
  EXPECT_EQ(ResampleStereo16(&s, 8, SpeedStep(1.0)), 4);
  EXPECT_EQ(out, std::vector<int16_t>(src.begin(), src.begin() + 8));
  EXPECT_EQ(s.fraction, 0u);
  EXPECT_EQ(s.source, src.data() + 8);
}

// Each case sets two neighbouring samples far apart and asks for the point halfway, as step 0x8000
// is half a frame. From -30000 to 30000 the difference of 60000 does not fit in 16 bits, yet the
// result must be 0. In the wider formats the middle of the lowest and highest value is -0.5, which
// comes out as -1, all bytes 0xFF. No whole frame is passed, so the kernel returns 0.
TEST(SampleKernels, InterpolationNeverWraps) {
  struct Case {
    const char* name;
    int (*kernel)(ResampleState*, int, uint32_t);
    std::vector<uint8_t> source;  // one frame: the sample after the previous one
    int32_t previous;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"16-bit", ResampleMono16, {0x30, 0x75}, -30000, {0, 0}},
      {"24-bit", ResampleMono24, {0xFF, 0xFF, 0x7F}, -0x800000, {0xFF, 0xFF, 0xFF}},
      {"32-bit", ResampleMono32, {0xFF, 0xFF, 0xFF, 0x7F}, INT32_MIN, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out(c.expected.size());
    ResampleState s;
    s.source = c.source.data();
    s.destination = out.data();
    s.previousLeft = c.previous;
    EXPECT_EQ(c.kernel(&s, 2, 0x8000), 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(SampleKernels, ConsecutiveBlocksResampleWithoutASeam) {
  for (double speed : {0.5, 0.75, 1.5, 2.0}) {
    SCOPED_TRACE(speed);
    std::vector<float> src(300);  // 150 frames: enough for 60 output frames at speed 2
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::sin(static_cast<float>(i) * 0.1f);
    std::vector<float> whole(120), parts(120);
    ResampleStateFloat a;
    a.source = src.data();
    a.destination = whole.data();
    const int used = ResampleStereoFloat(&a, 120, SpeedStep(speed));
    ResampleStateFloat b;
    b.source = src.data();
    b.destination = parts.data();
    const int first = ResampleStereoFloat(&b, 50, SpeedStep(speed));
    // Only the destination is set again; source position, fraction and previous frame stay in the
    // state, and losing one of them would break the match from sample 50 on.
    b.destination = parts.data() + 50;
    EXPECT_EQ(first + ResampleStereoFloat(&b, 70, SpeedStep(speed)), used);
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], parts[i]) << i;
    // Speed 0.75 takes about 45 source frames for 60 output frames; the tolerance of one leaves
    // room for a pending fraction.
    EXPECT_NEAR(used, 60 * speed, 1.0);
  }
}

// ---- gain ------------------------------------------------------------------------

TEST(SampleKernels, GainRampsEndWhereTheyAimAndCountRisingClipsOnly) {
  // A factor of 0x4000 returns the gain unchanged, and the result is rounded down: 0x3FFF * 0xFFFF
  // >> 14 is 0xFFFB.
  EXPECT_EQ(ScaledGain(0x3FFF, 0xFFFF), 0xFFFBu);
  EXPECT_EQ(ScaledGain(0x4000, 0xFFFF), 0xFFFFu);
  std::vector<int16_t> fade(132, 10000);
  const uint32_t end = RampGain16Scaled(fade.data(), 132, 0, 0x3FFF, 0xFFFF);
  EXPECT_GE(end, 0xFFFAu);
  EXPECT_LE(end, 0xFFFBu);
  EXPECT_EQ(fade.front(), 0);
  // The last sample is still one step short of the target: a step is 65531 / 132 = 496, the gain
  // 65531 - 496 = 65035, and 10000 * 65035 >> 16 gives 9923.
  EXPECT_EQ(fade.back(), (10000 * static_cast<int64_t>(0xFFFB - 0xFFFB / 132)) >> 16);

  struct Case {
    uint32_t from, to;
    uint32_t counted;
  };
  // The first ramp starts at unity, where 32767 still fits, so 99 of 100 samples clip. The falling
  // ramp saturates too but counts nothing, and the constant gain of 1.5 counts all 100. Each
  // counted clip goes to both counters.
  for (const Case c : {Case{0x10000, 0x20000, 99}, Case{0x20000, 0x10000, 0}, Case{0x18000, 0x18000, 100}}) {
    std::vector<int16_t> full(100, 32767);
    ResetClipCounts();
    RampGain16(full.data(), 100, c.from, c.to);
    EXPECT_EQ(ClipCountLeft(), c.counted);
    EXPECT_EQ(ClipCountRight(), c.counted);
    EXPECT_EQ(full[99], 32767);  // saturated either way
  }

  std::vector<int16_t> loud = {20000, 20000, -20000, 100};
  ResetClipCounts();
  ScaleGain16(loud.data(), 4, 0x20000);
  EXPECT_EQ(loud, (std::vector<int16_t>{32767, 32767, -32768, 200}));
  // Here the samples alternate left and right: doubling clips 20000 and -20000 on the left, but
  // only 20000 on the right, where 100 becomes 200.
  EXPECT_EQ(ClipCountLeft(), 2u);
  EXPECT_EQ(ClipCountRight(), 1u);

  uint8_t wide[3] = {0x00, 0x00, 0x40};  // 0x400000 x 4 keeps the low 24 bits
  RampGain24(wide, 1, 0x40000, 0x40000);
  EXPECT_EQ(wide[2], 0x00);
}

// ---- mixing ----------------------------------------------------------------------

TEST(SampleKernels, MixingSaturatesAndCountsEveryAdd) {
  struct Case {
    const char* name;
    void (*mix)(const int16_t*, int16_t*);
    std::vector<int16_t> destination;
    std::vector<int16_t> expected;
    uint32_t left, right;
  };
  // The last case has room on the left: 32767 * 0x7FFF >> 15 is 32766, and -32768 + 32766 gives -2
  // without a clip. Its right side takes the same mono sample on top of 32767 and saturates.
  const Case cases[] = {
      {"stereo", [](const int16_t* s, int16_t* d) { MixStereo16(s, d, 2, 0, 0, false); },
       {32767, -32768}, {32767, -32768}, 1, 1},
      {"mono", [](const int16_t* s, int16_t* d) { MixMono16(s, d, 2, 0, 0, false); },
       {32767, 32767}, {32767, 32767}, 1, 1},
      {"stereo ramped right", [](const int16_t* s, int16_t* d) { MixStereo16Ramp(s, d, 2, 0x7FFF, 0x7FFF, false); },
       {32767, -32768}, {32767, -32768}, 1, 1},
      {"stereo ramped left", [](const int16_t* s, int16_t* d) { MixStereo16RampLeft(s, d, 2, 0x7FFF, 0x7FFF, false); },
       {32767, -32768}, {32767, -32768}, 1, 1},
      {"mono ramped left", [](const int16_t* s, int16_t* d) { MixMono16RampLeft(s, d, 2, 0x7FFF, 0x7FFF, false); },
       {-32768, 32767}, {-2, 32767}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t source[2] = {32767, -32768};
    std::vector<int16_t> d = c.destination;
    ResetClipCounts();
    c.mix(source, d.data());
    EXPECT_EQ(d, c.expected);
    EXPECT_EQ(ClipCountLeft(), c.left);
    EXPECT_EQ(ClipCountRight(), c.right);
  }
}

// The wide path against the rule written out sample by sample, on loud
// noise, for pans on both sides, shifts and a length with a tail.
TEST(SampleKernels, StereoPanMixMatchesTheRuleOnLongBlocks) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> d(-32768, 32767);
  for (int pan : {0, 0x4000, 0x7FFF, -0x8000, -100}) {
    for (int shift : {0, 1, 3}) {
      // 2006 samples are no multiple of 4, 8 or 16, so a kernel working in such groups has a
      // remainder to finish.
      const int count = 2 * 1003;
      std::vector<int16_t> src(count), dst(count);
      for (auto& v : src) v = static_cast<int16_t>(d(rng));
      for (auto& v : dst) v = static_cast<int16_t>(d(rng));
      std::vector<int16_t> expected = dst;
      uint32_t left = 0, right = 0;
      for (int i = 0; i < count; ++i) {
        // The shift comes before the pan and both round down, so swapping them could change the
        // last bit. A positive pan weakens only the left, a negative one only the right: 0x4000
        // halves the left, -0x8000 silences the right.
        int32_t x = src[i] >> shift;
        if (i % 2 == 0 && pan > 0) x = (x * (0x8000 - pan)) >> 15;
        if (i % 2 == 1 && pan < 0) x = (x * (pan + 0x8000)) >> 15;
        const int32_t sum = expected[i] + x;
        const int32_t clamped = std::clamp(sum, -32768, 32767);
        // A sum landing exactly on 32767 or -32768 is no clip; only a value the clamp changed
        // counts.
        if (clamped != sum) ++(i % 2 == 0 ? left : right);
        expected[i] = static_cast<int16_t>(clamped);
      }
      ResetClipCounts();
      MixStereo16(src.data(), dst.data(), count, pan, shift, false);
      EXPECT_EQ(dst, expected) << pan << " " << shift;
      EXPECT_EQ(ClipCountLeft(), left);
      EXPECT_EQ(ClipCountRight(), right);
    }
  }
}

TEST(SampleKernels, PanKeepsTheSilentSide) {
  const int16_t mono[2] = {1000, 1000};
  std::vector<int16_t> d = {7, 7, 7, 7};
  // With true as the last argument the kernel overwrites instead of adding: the right side becomes
  // 1000, not 1007. The left is silent at this pan and keeps its 7 rather than being set to 0.
  MixMono16(mono, d.data(), 4, 0x7FFF, 0, true);
  EXPECT_EQ(d, (std::vector<int16_t>{7, 1000, 7, 1000}));
  // The right is silent now and keeps 1000 from the call before, while shift 1 halves the left to
  // 500.
  MixMono16(mono, d.data(), 4, -0x8000, 1, true);
  EXPECT_EQ(d, (std::vector<int16_t>{500, 1000, 500, 1000}));
  MixMono16(mono, d.data(), 4, 0x4000, 0, true);
  EXPECT_EQ(d, (std::vector<int16_t>{500, 1000, 500, 1000}));

  const int16_t stereo[2] = {1000, 1000};
  std::vector<int16_t> s = {0, 0};
  MixStereo16(stereo, s.data(), 2, -0x4000, 0, true);
  EXPECT_EQ(s, (std::vector<int16_t>{1000, 500}));

  std::vector<float> f = {1.0f, 1.0f};
  // Source and destination are one buffer, so the pan scales in place: the left is halved, not
  // added to itself.
  MixStereoFloat(f.data(), f.data(), 2, 0x4000, false);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 1.0f}));
  MixStereoFloat(f.data(), f.data(), 2, 0, false);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 1.0f}));
}

TEST(SampleKernels, ChannelOperations) {
  std::vector<int16_t> v = {-32768, 5, 100, -7};
  InvertPhase16(v.data(), 4);
  // -32768 has no positive counterpart in 16 bits and stays as it is.
  EXPECT_EQ(v, (std::vector<int16_t>{-32768, -5, -100, 7}));
  // The length 2 means frames here, so samples 0 and 2 are inverted.
  InvertPhase16Left(v.data(), 2);
  EXPECT_EQ(v, (std::vector<int16_t>{-32768, -5, 100, 7}));
  SumToMono16(v.data(), 4);
  // The halved sum rounds down: (-32768 - 5) / 2 gives -16387 and (100 + 7) / 2 gives 53.
  EXPECT_EQ(v, (std::vector<int16_t>{-16387, -16387, 53, 53}));
  int16_t l[2], r[2];
  const int16_t st[4] = {1, 2, 3, 4};
  Deinterleave16(st, l, r, 4);
  int16_t back[4];
  Interleave16(l, r, back, 4);
  EXPECT_EQ(std::memcmp(back, st, sizeof st), 0);
  EXPECT_EQ(r[1], 4);
}

// ---- mixdown kernels -------------------------------------------------------------

TEST(MixdownKernels, JoiningRoundsAndLimitsAndPeaksRaise) {
  const float left[] = {1.5f, 1.0f, 0.25f / 32768.0f * 3.0f};
  const float right[] = {-1.0f, -1.5f, -0.00002f};
  int16_t out[6];
  JoinFloatToStereo16(left, right, out, 3);
  // The limits are symmetric, so -1.0 and -1.5 both become -32767. The last pair, about 0.75 and
  // -0.66 of a step, rounds to the nearest value instead of dropping to 0.
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{32767, -32767, 32767, -32767, 1, -1}));

  const int16_t block[] = {100, -20000, 3, 4, 9};
  EXPECT_EQ(PeakOf16(block, 4, 0), 20000);
  // The third argument is the peak so far, which a quieter block must not lower.
  EXPECT_EQ(PeakOf16(block, 4, 25000), 25000);
  int16_t a[3] = {}, b[3] = {};
  SplitStereo16(block, a, b, 5);
  EXPECT_EQ(a[1], 3);
  EXPECT_EQ(a[2], 0);  // the odd sample is not a frame
  int pl = 0, pr = 50;
  StereoPeaksOf16(block, 5, &pl, &pr);
  EXPECT_EQ(pl, 100);
  EXPECT_EQ(pr, 20000);
  const float fb[] = {0.5f, -0.25f};
  pl = 0;
  pr = 0;
  StereoPeaksOfFloat(fb, 2, &pl, &pr);
  // Float peaks are reported on the 16-bit scale: 0.5 * 32768 = 16384.
  EXPECT_EQ(pl, 16384);
  EXPECT_EQ(pr, 8192);
  EXPECT_EQ(PeakOfFloat(fb, 2, 20000), 20000);
}

// ---- recorded conversions ------------------------------------------------------------

TEST(RecordConversions, WideSamplesBecomeFloatAnd16Bit) {
  const uint8_t s24[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 0x00, 0x77};
  float f[4] = {9, 9, 9, 9};
  // Nine bytes are three little-endian samples: 0x800000 is the most negative value, 0x7FFFFF the
  // highest, and 0x000100 is 256 / 2^23 = 2^-15.
  Convert24BitToFloat(f, s24, 9);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[1], 1.0f - std::ldexp(1.0f, -23));
  EXPECT_EQ(f[2], std::ldexp(1.0f, -15));
  EXPECT_EQ(f[3], 9.0f);  // three samples only
  int16_t h[4] = {9, 9, 9, 9};
  Convert24BitTo16Bit(h, s24, 9);
  // The lowest byte is dropped, so 0x000100 becomes 1.
  EXPECT_EQ(std::vector<int16_t>(h, h + 4), (std::vector<int16_t>{-32768, 32767, 1, 9}));

  const uint8_t s32[] = {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  Convert32BitToFloat(f, s32, 8);
  EXPECT_EQ(f[0], -1.0f);
  Convert32BitTo16Bit(h, s32, 8);
  EXPECT_EQ(h[0], -32768);
  EXPECT_EQ(h[1], -1);
  float l[1] = {7}, r[1] = {7};
  Deinterleave32BitToFloat(l, r, s32, 8);
  EXPECT_EQ(l[0], -1.0f);
  Deinterleave24BitToFloat(l, r, s24, 6);
  EXPECT_EQ(r[0], 1.0f - std::ldexp(1.0f, -23));

  Convert24BitToFloat(f, s24, 0);  // an empty block changes nothing
  Convert32BitTo16Bit(h, s32, 3);
  EXPECT_EQ(h[0], -32768);
}

TEST(RecordConversions, BlockPeaksCountTheMostNegativeAsFullScale) {
  struct Case {
    int bitMode;
    std::vector<uint8_t> data;
    int left, right;
  };
  // Wide samples are reduced to their upper 16 bits first: 0x0100FF gives 256 and 0xFFFF0000 gives
  // -1, a peak of 1. The magnitude of -32768 is held at 32767. Bit mode 9 is unknown and leaves
  // the -5 put there beforehand.
  const Case cases[] = {
      {kRecordBits16, {0x00, 0x80, 0x10, 0x00}, 32767, 16},
      {kRecordBits24, {0x00, 0x00, 0x80, 0xFF, 0x00, 0x01}, 32767, 256},
      {kRecordBits32, {0, 0, 0x00, 0x80, 0, 0, 0xFF, 0xFF}, 32767, 1},
      {9, {1, 2, 3, 4}, -5, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitMode);
    int l = -5, r = -5;
    ScanBlockPeaks(c.bitMode, c.data.data(), static_cast<int>(c.data.size()), &l, &r);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
  }
  int l = -5, r = -5;
  // An empty block keeps the old peaks instead of resetting them to 0, and its data pointer may be
  // null.
  ScanBlockPeaks(kRecordBits16, nullptr, 0, &l, &r);
  EXPECT_EQ(l, -5);
}

}  // namespace
}  // namespace rx
