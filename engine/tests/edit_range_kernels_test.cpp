// The range kernels over tracks cut into seven-value pages, for each width.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/edit/range_kernels.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/zero_cross.h"
#include "engine/storage/samples.h"
#include "engine/tests/edit_range_test_util.h"

namespace rx {
namespace {

using edittest::ReadValues;
using V = std::vector<double>;

// Checks the in-place edit kernels by value: a test builds a track with SmallPages, runs a kernel
// on it and reads the result back through ReadValues. Short tables pin down rounding, clipping and
// channel handling with numbers that can be worked out by hand, while the tracks of 14, 20 and 61
// values also cross block borders. The zero-crossing test differs in that it compares the two
// range borders and not the track. The base fixture sets ProcessRunFlag before a test body starts,
// as the kernels expect.
class RangeKernelTest : public edittest::RangeEditTest {};

// Takes the two gains in percent, so 100 leaves a value as it is and 200 doubles it. The default
// curve of 0 gives the straight line that the level table relies on.
FadeParameters Fade(int startPercent, int endPercent, int curve = 0) {
  return {startPercent * kFadeGainPerPercent, endPercent * kFadeGainPerPercent, static_cast<int16_t>(curve)};
}

// Truncation yields whole numbers, which integer tracks can hold exactly. With a scale of 1.7 only
// -1, 0 and 1 come out.
V Ramp(int n, double scale) {
  V v;
  for (int i = 0; i < n; ++i) v.push_back(std::trunc(std::sin(i * 0.7) * scale));
  return v;
}

// The gain at value i of n is start + (end - start) * i / n, so the end gain is approached but not
// reached: four values of 1000 faded from 0 to 100 % end at 750, not 1000. At 200 % the 16-bit
// value -20000 would become -40000 and stops at -32768, whereas float values may grow beyond full
// scale.
TEST_F(RangeKernelTest, FadeLevelsPerWidth) {
  struct Case {
    const char* name;
    int bits;
    V in;
    FadeParameters fade;
    V out;
  } cases[] = {
      {"16-bit 0 to 100 %", 16, {1000, 1000, 1000, 1000}, Fade(0, 100), {0, 250, 500, 750}},
      {"8-bit 0 to 100 %", 8, {100, 100, 100, 100}, Fade(0, 100), {0, 25, 50, 75}},
      {"float 0 to 100 %", 32, {1000, 1000, 1000, 1000}, Fade(0, 100), {0, 250, 500, 750}},
      {"16-bit clipped", 16, {-32768, 32767, -20000}, Fade(200, 200), {-32768, 32767, -32768}},
      {"float not clipped", 32, {2.0, -3.0}, Fade(150, 150), {3.0, -4.5}},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = SmallPages(c.in, c.bits);
    SampleInfo* s = GetProjektSample(p, 0);
    EXPECT_EQ(FadeSamples(s, 0, s->si_Size, c.fade, 0, 0, 1), KernelResult::kDone) << c.name;
    EXPECT_EQ(ReadValues(s), c.out) << c.name;
  }
}

TEST_F(RangeKernelTest, UnityFadeLeavesEveryValueAsItWas) {
  for (int bits : {8, 16, 32}) {
    // The 61 values fill eight blocks of seven and leave five in a ninth, so full and partial
    // blocks are both covered.
    const V in = Ramp(61, bits == 8 ? 127 : bits == 16 ? 32767 : 1.7);
    ProjektInfo* p = SmallPages(in, bits);
    SampleInfo* s = GetProjektSample(p, 0);
    const V before = ReadValues(s);
    // The three curves run one after another on the same track, so even a small rounding error
    // would remain visible in the later comparisons.
    for (int curve : {-100, 0, 100}) {
      EXPECT_EQ(FadeSamples(s, 0, s->si_Size, Fade(100, 100, curve), 0, 0, 1), KernelResult::kDone);
      EXPECT_EQ(ReadValues(s), before) << bits << " bit, curve " << curve;
    }
  }
}

TEST_F(RangeKernelTest, ChannelRestrictionKeepsTheOtherChannel) {
  // 15 interleaved values: seven frames and an odd last value.
  const V in = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 127, 126, 125};
  for (int bits : {8, 16, 32}) {
    for (uint32_t skip : {kSkipSecondChannel, kSkipFirstChannel}) {
      ProjektInfo* p = SmallPages(in, bits, true);
      SampleInfo* s = GetProjektSample(p, 0);
      ASSERT_EQ(s->si_Channels, 2);
      ASSERT_EQ(s->si_Size, 14);  // the frames of the project: the odd value is past the end
      // From here on value i of the track equals in[i] for 0 to 13, which the comparisons below
      // depend on.
      edittest::WriteValues(s, V(in.begin(), in.begin() + 14));
      // Thirteen values are six whole frames plus the first channel of the seventh. The gain is
      // zero, so a touched value reads 0 and an untouched one still has its input, none of which
      // is 0.
      EXPECT_EQ(FadeSamples(s, 0, 13, Fade(0, 0), skip, 0, 1), KernelResult::kDone);
      EXPECT_EQ(InvertSamples(s, 13, 14, skip, 0, 1), KernelResult::kDone);
      const V out = ReadValues(s);
      // Parity of the indices that must survive: skipping the second channel keeps the odd ones,
      // skipping the first keeps the even ones.
      const size_t kept = skip == kSkipSecondChannel ? 1 : 0;
      for (size_t i = 0; i < out.size(); ++i) {
        if (i == 12 || i == 13) {
          // Beyond the faded 13 values: the last frame's values, the odd
          // one left by the fade; the inversion of one value does nothing.
          EXPECT_EQ(out[i], in[i]) << bits << " bit, value " << i;
        } else if (i % 2 == kept) {
          EXPECT_EQ(out[i], in[i]) << bits << " bit, value " << i;
        } else {
          EXPECT_EQ(out[i], 0) << bits << " bit, value " << i;
        }
      }
    }
  }
}

// Halving rounds down, so -3 gives -2. Inverting the lowest integer clips, since 32768 does not
// fit in 16 bits. The difference replaces a value by itself minus its predecessor in the same
// channel, and the first frame becomes 0: 100, 300, 200 gives 0, 200, -100. An 8-bit track is left
// alone by the difference, yet the result is still kDone.
TEST_F(RangeKernelTest, AmplitudePhaseAndDifference) {
  struct Case {
    const char* name;
    int bits;
    bool stereo;
    V in;
    int op;  // 1 x2, 2 /2, 3 invert, 4 difference
    V out;
  } cases[] = {
      {"x2 clips", 16, false, {20000, -20000, 3, -3}, 1, {32767, -32768, 6, -6}},
      {"/2 floors", 16, false, {-1, -3, 5, 7}, 2, {-1, -2, 2, 3}},
      {"8-bit x2", 8, false, {100, -100, 50}, 1, {127, -128, 100}},
      {"float x2, /2", 32, false, {0.75, -1.5}, 1, {1.5, -3.0}},
      {"float /2", 32, false, {1.5}, 2, {0.75}},
      {"invert", 16, false, {-32768, 32767, 5}, 3, {32767, -32767, -5}},
      {"8-bit invert", 8, false, {-128, 127, -5}, 3, {127, -127, 5}},
      {"difference", 16, false, {100, 300, 200}, 4, {0, 200, -100}},
      {"difference clips", 16, false, {-30000, 30000}, 4, {0, 32767}},
      {"stereo difference per channel", 16, true, {100, 10, 300, 20, 200, 5}, 4, {0, 0, 200, 10, -100, -15}},
      {"float difference", 32, false, {0.5, 0.25}, 4, {0.0, -0.25}},
      {"8-bit difference unchanged", 8, false, {10, 20}, 4, {10, 20}},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = SmallPages(c.in, c.bits, c.stereo);
    SampleInfo* s = GetProjektSample(p, 0);
    KernelResult r = KernelResult::kFailed;
    switch (c.op) {
      // The fourth argument selects the direction: 1 doubles, -1 halves.
      case 1: r = ScaleSamples(s, 0, s->si_Size, 1, 0, 1); break;
      case 2: r = ScaleSamples(s, 0, s->si_Size, -1, 0, 1); break;
      case 3: r = InvertSamples(s, 0, s->si_Size, 0, 0, 1); break;
      default: r = DifferentiateSamples(s, 0, s->si_Size); break;
    }
    EXPECT_EQ(r, KernelResult::kDone) << c.name;
    // Exact comparison is possible for the float rows because their inputs and results are binary
    // fractions such as 0.75.
    EXPECT_EQ(ReadValues(s), c.out) << c.name;
  }
}

TEST_F(RangeKernelTest, AverageAndAddInto) {
  ProjektInfo* p = SmallPages({10, -3, 30000, 9}, 16, false, 2);
  SampleInfo* a = GetProjektSample(p, 0);
  SampleInfo* b = GetProjektSample(p, 1);
  edittest::WriteValues(b, {20, 0, 30000, -9});
  // The second track receives the sum: 30000 + 30000 clips to 32767.
  EXPECT_EQ(AddSampleInto(a, b, 0, 0, 4), KernelResult::kDone);
  EXPECT_EQ(ReadValues(b), (V{30, -3, 32767, 0}));
  // Starts at value 1, so value 0 stays 30 instead of becoming 20. The averages build on the sums
  // above: (30000 + 32767) / 2 gives 31383 and (9 + 0) / 2 gives 4, fractions dropped.
  EXPECT_EQ(AverageSampleInto(a, b, 1, 3), KernelResult::kDone);
  EXPECT_EQ(ReadValues(b), (V{30, -3, 31383, 4}));
}

TEST_F(RangeKernelTest, DoublingHalvingAndReversal) {
  {
    ProjektInfo* p = SmallPages({10, 20, 31});
    SampleInfo* s = GetProjektSample(p, 0);
    // Doubling works in place, so the track must already have room for the result, while the
    // kernel is given the old length.
    ASSERT_EQ(SetSampleSize(s, 6, 0, 0), 1);
    EXPECT_EQ(DoubleTrackSamples(s, 3, 0, 1), KernelResult::kDone);
    // Input value i lands at 2i + 1, and the slot before it takes the mean with its predecessor:
    // (20 + 31) / 2 gives 25. The first value has no predecessor and is repeated.
    EXPECT_EQ(ReadValues(s), (V{10, 10, 15, 20, 25, 31}));
  }
  {
    ProjektInfo* p = SmallPages({10, -20, 20, -40, 31, 7}, 16, true);
    SampleInfo* s = GetProjektSample(p, 0);
    // The size counts values, 12 for six stereo frames, but the kernel's length below counts
    // frames.
    ASSERT_EQ(SetSampleSize(s, 12, 0, 0), 1);
    EXPECT_EQ(DoubleTrackSamples(s, 3, 0, 1), KernelResult::kDone);
    // Means are formed per channel and cut toward zero: (-40 + 7) / 2 gives -16.
    EXPECT_EQ(ReadValues(s), (V{10, -20, 10, -20, 15, -30, 20, -40, 25, -16, 31, 7}));
  }
  {
    ProjektInfo* p = SmallPages({10, 20, 31, 40, 7});
    EXPECT_EQ(HalveTrackSamples(GetProjektSample(p, 0), 5, 0, 1), KernelResult::kDone);
    // Pairs are averaged, (31 + 40) / 2 giving 35. The unpaired fifth value adds no result, so
    // only two values are compared.
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0), 0, 2), (V{15, 35}));
  }
  {
    ProjektInfo* p = SmallPages({1, 2, 3, 4, 5, 6}, 16, true);
    EXPECT_EQ(ReverseTrackSamples(GetProjektSample(p, 0), 0, 3, 0, 1), KernelResult::kDone);
    // Whole frames change places; the order of the channels within a frame stays.
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{5, 6, 3, 4, 1, 2}));
  }
  {
    V in, out;
    for (int i = 0; i < 20; ++i) in.push_back(i);
    out = in;
    // Values 3 to 17 are reversed. Neither end lies on a block border, and the values outside must
    // keep their places.
    std::reverse(out.begin() + 3, out.begin() + 18);
    ProjektInfo* p = SmallPages(in, 32);
    EXPECT_EQ(ReverseTrackSamples(GetProjektSample(p, 0), 3, 15, 0, 1), KernelResult::kDone);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), out);
  }
}

// A crossing is placed on the first value after the sign change: 3, -2 at indices 1 and 2 gives 2.
// Leading zeros are passed over until a non-zero value. Without a crossing, the expected place is
// the value nearest zero in the search direction, so going back from 4 in 5, 3, 2, 4, 1 gives 2.
// With nothing left to search, the border stays.
TEST_F(RangeKernelTest, ZeroCrossings) {
  struct Case {
    V in;
    int kind;
    int64_t start, end;
    int64_t wantStart, wantEnd;
  } cases[] = {
      {{5, 3, -2, -4, 1}, kZeroStartNext, 0, 4, 2, 4},
      {{5, 3, -2, -4, 1}, kZeroEndPrevious, 0, 4, 0, 2},
      {{0, 0, 0, 7, 1}, kZeroStartNext, 0, 4, 3, 4},
      {{5, 3, 2, 4, 1}, kZeroEndNext, 0, 1, 0, 4},
      {{5, 3, 2, 4, 1}, kZeroStartPrevious, 4, 4, 2, 4},
      {{5, 3, 2, 4, 1}, kZeroStartPrevious, 0, 4, 0, 4},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = SmallPages(c.in);
    int64_t start = c.start, end = c.end;
    // Only the border named by the kind may move; the other must come back unchanged.
    SnapToZeroCrossing(GetProjektSample(p, 0), c.kind, &start, &end);
    EXPECT_EQ(start, c.wantStart) << c.kind;
    EXPECT_EQ(end, c.wantEnd) << c.kind;
  }
  // Only the first channel of a stereo track decides.
  ProjektInfo* p = SmallPages({5, 5, 4, -4, 3, -3, 2, -2}, 16, true);
  int64_t start = 0, end = 0;
  SnapToZeroCrossing(GetProjektSample(p, 0), kZeroStartNext, &start, &end);
  // The first channel, 5, 4, 3, 2, never changes sign, so its smallest value decides, at frame 3.
  // The second channel would have given frame 1.
  EXPECT_EQ(start, 3);
}

}  // namespace
}  // namespace rx
