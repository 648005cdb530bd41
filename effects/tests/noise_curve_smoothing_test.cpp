// The offline denoiser's noise curve is smoothed over the whole spectrum it
// shows, not only its lower part.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/dsp/offline_denoise_view.h"

namespace {

TEST(NoiseCurveSmoothing, TheWholeCurveIsSmoothedAndItsLowestBinsKept) {
  constexpr int kHalf = 512;  // a 1024-point transform
  constexpr int kSmooth = 8;
  for (const int spike : {100, 300, 500}) {
    std::vector<float> curve(2 * kHalf, 1.0f);
    curve[3] = 50.0f;  // inside the lowest N/64 bins, which stay as they are
    curve[spike] = 100.0f;
    SmoothDisplayCurve(curve.data(), kHalf, kSmooth);
    EXPECT_EQ(curve[3], 50.0f);
    // The spike's block averages it with its neighbours: nowhere near 100,
    // and the block around it is raised.
    float highest = 0.0f;
    for (int k = spike - 2 * kSmooth; k <= spike + 2 * kSmooth; ++k) highest = std::max(highest, curve[k]);
    EXPECT_LT(highest, 100.0f / kSmooth + 2.0f) << "spike at bin " << spike;
    EXPECT_GT(highest, 1.5f) << "spike at bin " << spike;
  }
}

}  // namespace
