/*
 * Checks two plain functions against tables of cases: one plans the portions a block is processed
 * in, the other adds three band signals or picks one of them.
 */
#include "effects/dsp/stereo_enhancer_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EnhancerPortions, OfflineKeepsTheInputAheadOfTheOutput) {
  struct Case {
    int32_t n;
    bool reset, realTime;
    int64_t fill;
    int32_t count, frames;
  } cases[] = {
      {1024, true, false, 0, 6, 256},  // 512 ahead
      {268, true, false, 0, 4, 256},   // 756 ahead
      {100, true, false, 0, 3, 256},   // 668 ahead
      {256, true, false, 0, 3, 256},
      {1024, false, false, 512, 4, 256},   // steady: as much in as goes out
      {1024, false, false, 0, 6, 256},     // ran short: two more
      {1024, false, false, 2000, 3, 256},  // far ahead: at most two fewer
      {1024, false, true, 0, 1, 1024},     // real time pulls the block
      {0, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const EnhancerPortions p = PlanEnhancerPortions(c.n, c.reset, c.realTime, c.fill);
    EXPECT_EQ(p.count, c.count) << c.n << " reset " << c.reset << " fill " << c.fill;
    EXPECT_EQ(p.frames, c.frames) << c.n;
    if (c.reset && !c.realTime && c.n > 0) {
      // For 268 frames three portions would leave 3 * 256 - 268 = 500 ahead, and the plan still
      // takes a fourth, giving 756, the top of the range.
      const int32_t ahead = p.count * p.frames - c.n;
      EXPECT_GE(ahead, 500) << c.n;
      EXPECT_LE(ahead, 756) << c.n;
    }
  }
}

TEST(EnhancerBands, SumSoloAndSoloWithoutBand) {
  const std::vector<float> low(8, 1.0f), middle(8, 10.0f), high(8, 100.0f);
  struct Case {
    int32_t soloBand;
    bool solo;
    float expected;
  } cases[] = {{0, false, 111.0f}, {3, true, 100.0f}, {1, true, 1.0f}, {2, true, 10.0f},
               {0, true, 111.0f},  // no band named: the sum, never an unfilled block
               {7, true, 111.0f}};
  for (const Case& c : cases) {
    std::vector<float> out(8, -1.0f);
    // Frames 1 up to but not including 3 are asked for, which in interleaved stereo are samples 2
    // to 5; the -1 kept on both sides shows that the neighbours are not written.
    EXPECT_EQ(SumEnhancerBands(out.data(), low.data(), middle.data(), high.data(), 1, 3, 0, c.soloBand, c.solo), 0);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], c.expected) << c.soloBand << " " << c.solo;
    EXPECT_EQ(out[5], c.expected) << c.soloBand << " " << c.solo;
    EXPECT_EQ(out[6], -1.0f);
  }
  std::vector<float> out(8, -1.0f);
  // A nonzero status passed in comes back as the answer, and the output stays as it was.
  EXPECT_EQ(SumEnhancerBands(out.data(), low.data(), middle.data(), high.data(), 0, 4, 1, 0, false), 1);
  EXPECT_EQ(out[0], -1.0f);
}

}  // namespace
