// The offline denoiser's noise curve is smoothed over the whole spectrum it
// shows, not only its lower part; its type presets set every value of their
// row.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/tests/denoise_type_rows.h"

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

TEST(OfflineDenoiseView, TypePresetsSetEveryValueOfEveryPairAndNoneOutside) {
  for (const denoisetest::DenoiseTypeRow& r : denoisetest::kDenoiseTypeRows) {
    SCOPED_TRACE(testing::Message() << "noise " << r.noise << " audio " << r.audio);
    SetOfflineDenoiserFirstOpenValues();
    OfflineDenoiserView().noiseType = r.noise;
    OfflineDenoiserView().audioType = r.audio;
    ApplyTypePreset();
    const OfflineDenoiseParams& p = OfflineDenoise();
    const DenoiseDynamics& d = OfflineDenoiseDynamics();
    EXPECT_EQ(p.resolution, r.res);
    EXPECT_EQ(OfflineSettings().Resolution, 1024 << r.res);
    EXPECT_EQ(OfflineDenoiserView().strengthLevel, r.level);
    EXPECT_EQ(p.strength, r.strength);
    EXPECT_EQ(p.strengthFine, r.fine);
    EXPECT_EQ(OfflineSettings().Filter_Precision, r.precision);
    EXPECT_EQ(d.smooth, r.smooth);
    EXPECT_EQ(d.attack, r.attack);
    EXPECT_EQ(d.release, r.release);
    EXPECT_EQ(d.mix, r.mix);
    EXPECT_EQ(d.cleanupBase, -65);
  }
  // One beyond each end of either list has no row and changes nothing.
  const struct {
    int noise, audio;
  } outside[] = {{-1, 0}, {7, 0}, {0, -1}, {0, 5}};
  for (const auto& o : outside) {
    SCOPED_TRACE(testing::Message() << "noise " << o.noise << " audio " << o.audio);
    EXPECT_FALSE(FindDenoiseTypePreset(o.noise, o.audio, nullptr));
    SetOfflineDenoiserFirstOpenValues();
    const DenoiseDynamics before = OfflineDenoiseDynamics();
    const int16_t strength = OfflineDenoise().strength;
    OfflineDenoiserView().noiseType = o.noise;
    OfflineDenoiserView().audioType = o.audio;
    ApplyTypePreset();
    EXPECT_EQ(OfflineDenoiseDynamics().mix, before.mix);
    EXPECT_EQ(OfflineDenoiseDynamics().smooth, before.smooth);
    EXPECT_EQ(OfflineDenoise().strength, strength);
  }
}

}  // namespace
