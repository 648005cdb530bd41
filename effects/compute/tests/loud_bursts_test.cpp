/*
 * Builds signals with loud stretches at known positions and checks what the burst counter records
 * about them. A burst opens on a sample above the threshold and is counted only once more than 100
 * quiet samples have followed. One statistics record carries settings in and results out, and its
 * marker list also changes the threshold and the range scanned.
 */
#include "effects/compute/loud_bursts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// count samples, quiet (1.0) except `loud` samples of 5.0 from `at`.
std::vector<float> Signal(int32_t count, int32_t at, int32_t loud) {
  std::vector<float> x(static_cast<size_t>(count), 1.0f);
  // The sign alternates, so detection has to go by magnitude.
  for (int32_t i = at; i < at + loud; ++i) x[static_cast<size_t>(i)] = (i % 2 ? 5.0f : -5.0f);
  return x;
}

// In the first case samples 100 to 205 are scanned, 106 in all, and the 101 quiet ones after the
// burst close it. One sample fewer leaves it open and uncounted. Length is last minus first loud
// index, so five loud samples give 4.
TEST(LoudBursts, BurstEndsAfterMoreThanAHundredQuietSamples) {
  struct Case {
    const char* what;
    int32_t count, at, loud;
    int32_t bursts, shortBin, scanned;
  } cases[] = {
      // 5 loud then 101 quiet (scan ends at count - 101).
      {"one burst of length 4", 200 + 5 + 101, 100, 5, 1, 1, 106},
      {"only 100 quiet before the end", 200 + 5 + 100, 100, 5, 0, 0, 105},
      {"the first 100 samples are never looked at", 400, 99, 1, 0, 0, 200},
      {"the last 100 samples are never looked at", 400, 300, 50, 0, 0, 200},
      {"shorter than the margins", 150, 10, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<float> x = Signal(c.count, c.at, c.loud);
    const std::vector<float> quiet(static_cast<size_t>(c.count), 0.0f);
    BurstStatistics stats;
    // Both fields start non-zero to show the difference: cleared is reset by the call, while
    // scannedTotal is added to.
    stats.cleared[2] = 7;
    stats.scannedTotal = 10;
    CountLoudBursts(x.data(), quiet.data(), c.count, &stats);
    EXPECT_EQ(stats.burstCount, c.bursts) << c.what;
    EXPECT_EQ(stats.histogram[0], c.shortBin) << c.what;
    EXPECT_EQ(stats.scannedTotal, 10 + c.scanned) << c.what;
    EXPECT_EQ(stats.cleared[2], 0) << c.what;
  }
}

TEST(LoudBursts, MarkersLengthsAndBothChannels) {
  std::vector<int32_t> markers;
  BurstStatistics stats;
  // With a marker list the 100-sample margins no longer apply, so the burst at sample 10 is found.
  stats.markers = &markers;
  stats.positionOffset = 1000;
  stats.sensitivity = 100.0f;  // threshold 4000
  std::vector<float> a(600, 0.0f), b(600, 0.0f);
  for (int32_t i = 10; i < 65; ++i) a[i] = 5000.0f;   // length 54
  for (int32_t i = 300; i < 450; ++i) b[i] = -4500.0f; // length 149
  b[200] = 3999.0f;                                     // not above the threshold
  CountLoudBursts(a.data(), b.data(), 600, &stats);
  EXPECT_EQ(stats.burstCount, 2);
  EXPECT_EQ(stats.histogram[4], 1);  // under 70
  EXPECT_EQ(stats.histogram[6], 1);  // 100 and more
  EXPECT_EQ(stats.scannedTotal, 599);
  ASSERT_EQ(markers.size(), 2u);
  // A marker lies a tenth of half the burst's length after its start, plus the offset: 2.7 + 10 +
  // 1000 is cut to 1012. The second is 7.4 + 300 + 1000, cut to 1307.
  EXPECT_EQ(markers[0], static_cast<int32_t>(27 * 0.1 + 10 + 1000));
  EXPECT_EQ(markers[1], static_cast<int32_t>(74 * 0.1 + 300 + 1000));
  // Missing channels or record: nothing.
  CountLoudBursts(nullptr, b.data(), 600, &stats);
  CountLoudBursts(a.data(), b.data(), 600, nullptr);
  EXPECT_EQ(stats.burstCount, 2);
}

// Sensitivity is given only together with a marker list; without one the threshold is 3. A higher
// sensitivity lowers the threshold, from 10000 at 0 to 4000 at 100.
TEST(LoudBursts, ThresholdFromSensitivity) {
  std::vector<int32_t> markers;
  BurstStatistics stats;
  EXPECT_EQ(LoudBurstThreshold(stats), 3.0f);
  stats.markers = &markers;
  stats.sensitivity = 100.0f;
  EXPECT_FLOAT_EQ(LoudBurstThreshold(stats), 4000.0f);
  stats.sensitivity = 0.0f;
  EXPECT_FLOAT_EQ(LoudBurstThreshold(stats), 10000.0f);
}

}  // namespace
