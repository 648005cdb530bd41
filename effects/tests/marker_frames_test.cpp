// The frame set-up of the marker-stretching mode.
#include "effects/tempo/marker_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace rx::tempo;

TEST(MarkerFrames, QualitiesAndHops) {
  struct Case {
    int32_t quality;
    double factor;
    int32_t length, overlap, outputHop, inputHop, grain;
  };
  const Case cases[] = {
      {0, 1.0, 256, 6, 85, 85, 511},    {1, 1.0, 512, 6, 170, 170, 1023}, {2, 1.0, 1024, 4, 512, 512, 2047},
      {3, 2.0, 1024, 6, 341, 170, 2047}, {4, 0.5, 2048, 6, 682, 1365, 4095}, {5, 1.25, 4096, 4, 2048, 1638, 8191},
      {6, 1.0, 1024, 4, 512, 512, 2047}, {9, 1.0, 1024, 4, 512, 512, 2047}, {2, 5000.0, 1024, 4, 512, 1, 2047},
  };
  for (const Case& c : cases) {
    MarkerFrames f;
    ASSERT_TRUE(BuildMarkerFrames(&f, c.quality, c.factor)) << c.quality;
    EXPECT_EQ(f.frameLength, c.length) << c.quality;
    EXPECT_EQ(f.overlap, c.overlap) << c.quality;
    EXPECT_EQ(f.outputHop, c.outputHop) << c.quality;
    EXPECT_EQ(f.inputHop, c.inputHop) << c.quality << " " << c.factor;
    EXPECT_EQ(f.grainLength, c.grain) << c.quality;
    EXPECT_EQ(f.analysis.size(), static_cast<size_t>(c.grain));
  }
}

TEST(MarkerFrames, WindowsAreSymmetricAndTheAnalysisSumsToTwo) {
  MarkerFrames f;
  ASSERT_TRUE(BuildMarkerFrames(&f, 0, 1.0));
  const double sum = std::accumulate(f.analysis.begin(), f.analysis.end(), 0.0);
  EXPECT_NEAR(sum, 2.0, 1e-4);
  for (int32_t i = 1; i <= f.half; ++i) {
    EXPECT_FLOAT_EQ(f.analysis[f.half - i], f.analysis[f.half + i]) << i;
    EXPECT_FLOAT_EQ(f.synthesis[f.half - i], f.synthesis[f.half + i]) << i;
  }
  // The centre is the largest value and the edges fall off.
  EXPECT_GT(f.analysis[f.half], f.analysis[f.half + 40]);
  EXPECT_LT(std::fabs(f.analysis[0]), f.analysis[f.half] * 0.05f);
  // Unchanged quality and factor keep the set-up; a new factor rebuilds it.
  EXPECT_FALSE(BuildMarkerFrames(&f, 0, 1.0));
  EXPECT_TRUE(BuildMarkerFrames(&f, 0, 2.0));
  EXPECT_EQ(f.inputHop, 42);
  EXPECT_FALSE(BuildMarkerFrames(&f, 0, 0.0));
}

}  // namespace
