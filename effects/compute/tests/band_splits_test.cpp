// The split scale of the multiband band display and the clamp that keeps
// the two handles apart, with splits as the effect may hand them in.
#include "effects/compute/band_splits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BandSplits, ScaleEndsAndInteriorPoints) {
  struct Case {
    double hz;
    int position;
  };
  const Case cases[] = {{200.0, 82}, {30.0, 40}, {8000.0, 166}, {29.9, 40}, {9000.0, 166}, {0.0, 40},
                        {NAN, 40},   {800.0, 114}};
  for (const Case& c : cases) EXPECT_EQ(SplitFrequencyToPosition(c.hz), c.position) << c.hz;
  EXPECT_DOUBLE_EQ(SplitPositionToFrequency(39), 30.0);
  EXPECT_DOUBLE_EQ(SplitPositionToFrequency(167), 8000.0);
  EXPECT_NEAR(SplitPositionToFrequency(166), 8000.0, 1e-9);
  // A position maps to a frequency that maps back to it.
  for (int p = kSplitFirstPosition; p <= kSplitLastPosition; ++p)
    EXPECT_EQ(SplitFrequencyToPosition(SplitPositionToFrequency(p) * 1.000001), p) << p;
}

TEST(BandSplits, HandlesStayInsideAndApart) {
  struct Case {
    const char* name;
    SplitPositions in;
    SplitHandle moved;
    SplitPositions out;
  };
  const Case cases[] = {
      {"low dragged far right stops at 126, pushes high", {500, 130}, SplitHandle::kLow, {126, 166}},
      {"low dragged into high pushes it 40 ahead", {100, 110}, SplitHandle::kLow, {100, 140}},
      {"low dragged far left stops at 40", {-50, 120}, SplitHandle::kLow, {40, 120}},
      {"high dragged far left stops at 80, pulls low", {70, -300}, SplitHandle::kHigh, {40, 80}},
      {"high dragged into low pulls it 40 behind", {110, 120}, SplitHandle::kHigh, {80, 120}},
      // Both splits at the top (8000 Hz in both parameters), then the high
      // handle dragged further: the gap still holds.
      {"high past the end with low at the top", {166, 176}, SplitHandle::kHigh, {126, 166}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitPositions s = ClampSplits(c.in, c.moved);
    EXPECT_EQ(s.low, c.out.low);
    EXPECT_EQ(s.high, c.out.high);
    EXPECT_GE(s.high - s.low, kSplitMinimumGap);
  }
}

}  // namespace
