// Crossover edges, tap counts, order and complements.
#include <gtest/gtest.h>

#include <vector>

#include "effects/compute/crossover_design.h"

namespace {

// Frequencies go in as fractions of the sample rate, so the test multiplies the edges by 44100 to
// compare them in Hz. The two edges lie evenly around the crossover: (33.9 + 766.1) / 2 = 400.
TEST(CrossoverDesign, EdgesAndTapCounts) {
  CrossoverDesign d[3];
  const double f400[1] = {400.0 / 44100};
  DesignCrossoverEdges(f400, 1, 1, kCrossoverMultiband, d);
  EXPECT_NEAR(d[0].pass * 44100, 33.9, 0.05);
  EXPECT_NEAR(d[0].stop * 44100, 766.1, 0.2);
  EXPECT_NEAR((d[0].pass + d[0].stop) * 0.5 * 44100, 400.0, 1e-6);
  EXPECT_NEAR(d[0].estimate, 85.6, 0.1);
  EXPECT_EQ(d[0].taps, 85);

  // The enhancer's defaults.
  const double enhancer[2] = {400.0 / 44100, 8000.0 / 44100};
  DesignCrossoverEdges(enhancer, 2, 2, kCrossoverEnhancer, d);
  EXPECT_EQ(d[0].taps, 107);
  EXPECT_EQ(d[1].taps, 5);
  EXPECT_NEAR(d[1].estimate, 5.39, 0.01);
  const double high[1] = {0.3};
  DesignCrossoverEdges(high, 1, 1, kCrossoverMultiband, d);
  EXPECT_EQ(d[0].stop, 0.476);  // held at the top

  // Two crossovers closer than 0.0095: the second stop edge is pushed.
  const double close[2] = {0.05, 0.051};
  DesignCrossoverEdges(close, 2, 1, kCrossoverMultiband, d);
  // The first pass edge sets the floor for the second stop edge; 1e-12 allows for rounding in the
  // sum.
  EXPECT_GE(d[1].stop, d[0].pass + 0.0095 - 1e-12);

  struct Case {
    double estimate;
    int32_t min, max, taps;
  } cases[] = {{8.7, 7, 1023, 7}, {9.3, 7, 1023, 9}, {5000, 7, 1023, 1023}, {5000, 5, 301, 301}, {2, 7, 1023, 7}};
  // In these cases the count is the largest odd number not above the estimate, then held to the
  // range: 8.7 gives 7, not the nearer 9, and 5000 gives the maximum.
  for (const Case& c : cases) EXPECT_EQ(CrossoverTapCount(c.estimate, c.min, c.max), c.taps) << c.estimate;
}

TEST(CrossoverDesign, OrderAndComplement) {
  struct Case {
    int32_t type;
    double in[3], out[3];
  } cases[] = {{3, {5000, 1000, 3000}, {1000, 1000, 3000}},
               {3, {1000, 5000, 3000}, {1000, 3000, 3000}},
               {2, {5000, 1000, 3000}, {1000, 1000, 3000}},
               {1, {5000, 1000, 3000}, {5000, 1000, 3000}}};
  for (const Case& c : cases) {
    double f[3] = {c.in[0], c.in[1], c.in[2]};
    // Frequencies are changed in place. One that exceeds its upper neighbour is lowered to it
    // rather than swapped, so 5000, 1000 becomes 1000, 1000. Type 1 leaves even a falling pair
    // alone.
    OrderMultibandCrossovers(c.type, &f[0], &f[1], &f[2]);
    EXPECT_EQ(std::vector<double>(f, f + 3), std::vector<double>(c.out, c.out + 3)) << c.type;
  }
  const float low[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f};
  float high[7];
  MakeComplementTaps(low, 7, high);
  // Low and high taps add up to a single 1 at the centre: 1 - 0.4 = 0.6 there, and plain negatives
  // elsewhere.
  const float want[7] = {-0.1f, -0.2f, -0.3f, 0.6f, -0.3f, -0.2f, -0.1f};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(high[i], want[i]);
}

}  // namespace
