// Spectra handed to the dialogs' buffers and display.
#include <gtest/gtest.h>

#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_publish.h"

namespace {

// A count of 8 hands over 8 / 2 = 4 values: the first spectrum goes to engine buffer 13, the
// second to the display. The zero after them shows where each copy stops.
TEST(SpectrumPublish, HalfTheValuesReachTheBuffersAndTheDisplay) {
  CDSPEngine engine(2, 1, 0, 2048);
  ASSERT_TRUE(engine.PrepareRestoration());
  const std::vector<float> first = {1, 2, 3, 4, 5, 6, 7, 8}, second = {9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<float> display(8, 0.0f);
  PublishSpectra(8, first.data(), second.data(), &engine, display.data());
  int32_t n = 0;
  const float* analysis = engine.GetOwnBuffer(13, 0, &n);
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(std::vector<float>(analysis, analysis + 5), (std::vector<float>{1, 2, 3, 4, 0}));
  EXPECT_EQ(display, (std::vector<float>{9, 10, 11, 12, 0, 0, 0, 0}));
  std::vector<float> untouched(8, -1.0f);
  // A count of 1 halves to 0, so nothing is copied and the -1 values stay.
  PublishSpectra(1, first.data(), second.data(), &engine, untouched.data());
  EXPECT_EQ(untouched, std::vector<float>(8, -1.0f));
  PublishSpectra(8, first.data(), second.data(), nullptr, nullptr);  // no engine: nothing to do
}

}  // namespace
