// The built-in noise and analysis spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/compute/default_noise_prints.h"

// Both tables go through the same checks: the first eight values, the largest, the last and a set
// of peaks, each fill function being called through a pointer.
TEST(DefaultNoiseSpectra, TellingRowsAndNullDestination) {
  struct Case {
    int32_t (*fill)(float*);
    float head[8];
    float largest, last;
    std::vector<int32_t> peaks;  // further values above 15 (noise) or local maxima (analysis)
  } cases[] = {
      {FillDefaultNoiseSpectrum, {4.609f, 65.9f, 243.4f, 187.6f, 23.75f, 2.567f, 33.37f, 67.46f}, 243.4f, 1.061f,
       {7, 12, 16, 21, 26, 35, 39, 246, 491, 737}},
      {FillDefaultAnalysisSpectrum, {1768, 2465, 9739, 4626, 1896, 1208, 885.0f, 1650}, 9739, 8.361f,
       {7, 12, 16, 21, 26, 35}},
  };
  for (const Case& c : cases) {
    // Six extra entries of -1 follow the 1024 table values, so a write just past the end shows up.
    std::vector<float> v(1030, -1.0f);
    EXPECT_EQ(c.fill(v.data()), 1024);
    EXPECT_EQ(v[1024], -1.0f);  // nothing past the table
    // The tolerance is relative, a thousandth of the value, because the entries range from about 1
    // to several thousand.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[static_cast<size_t>(i)], c.head[i], c.head[i] * 1e-3f) << i;
    EXPECT_EQ(std::max_element(v.begin(), v.begin() + 1024) - v.begin(), 2);
    EXPECT_NEAR(v[2], c.largest, c.largest * 1e-3f);
    EXPECT_NEAR(v[1023], c.last, 1e-3f);
    for (int32_t b : c.peaks) {
      EXPECT_GT(v[static_cast<size_t>(b)], 15.0f) << b;
      // Only the upper neighbour is compared.
      EXPECT_GT(v[static_cast<size_t>(b)], v[static_cast<size_t>(b) + 1]) << b;
    }
    EXPECT_GT(*std::min_element(v.begin(), v.begin() + 1024), 0.0f);
    EXPECT_EQ(c.fill(nullptr), 0);
  }
  std::vector<float> noise(1024);
  FillDefaultNoiseSpectrum(noise.data());
  // Starts at 8 because the values below are already pinned by the head and peak checks, and
  // several of them exceed 15. From there on, a value above 15 is allowed only at the listed bins.
  for (int32_t b = 8; b < 1024; ++b) {
    const bool listed = b == 12 || b == 16 || b == 21 || b == 26 || b == 35 || b == 39 || b == 246 || b == 491 || b == 737;
    if (!listed) {
      EXPECT_LE(noise[static_cast<size_t>(b)], 15.0f) << b;
    }
  }
}
