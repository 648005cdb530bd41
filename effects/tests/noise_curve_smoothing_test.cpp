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

// A flat curve of ones with one spike is smoothed, with the spike placed low, in the middle and
// near the top in turn, so smoothing that stops partway up the spectrum fails for the later
// positions.
TEST(NoiseCurveSmoothing, TheWholeCurveIsSmoothedAndItsLowestBinsKept) {
  constexpr int kHalf = 512;  // a 1024-point transform
  constexpr int kSmooth = 8;
  for (const int spike : {100, 300, 500}) {
    // Twice kHalf values, though only kHalf is passed on: for the spike at 500 the scan below
    // reads up to bin 516, past the 512 bins of the half spectrum.
    std::vector<float> curve(2 * kHalf, 1.0f);
    // 1024 / 64 = 16, so bin 3 lies in the kept part, while the lowest bin scanned below, 100 - 16
    // = 84, is well above it.
    curve[3] = 50.0f;  // inside the lowest N/64 bins, which stay as they are
    curve[spike] = 100.0f;
    SmoothDisplayCurve(curve.data(), kHalf, kSmooth);
    EXPECT_EQ(curve[3], 50.0f);
    // The spike's block averages it with its neighbours: nowhere near 100,
    // and the block around it is raised.
    float highest = 0.0f;
    for (int k = spike - 2 * kSmooth; k <= spike + 2 * kSmooth; ++k) highest = std::max(highest, curve[k]);
    // The limit is 100 / 8 + 2 = 14.5. One bin of 100 averaged with seven of 1 gives 107 / 8 =
    // 13.375, which passes; an untouched spike of 100 does not.
    EXPECT_LT(highest, 100.0f / kSmooth + 2.0f) << "spike at bin " << spike;
    // The surroundings are 1, so this fails if the spike were simply dropped instead of spread.
    EXPECT_GT(highest, 1.5f) << "spike at bin " << spike;
  }
}

TEST(OfflineDenoiseView, TheFirstOpeningSetsEveryValueOfTheView) {
  // Left otherwise by an earlier opening.
  OfflineViewSettings().Resolution = 512;
  // Like the resolution above and the mix below, this differs from the value expected in the
  // table, so a setter that skips it is noticed.
  OfflineViewSettings().Min_Range = 0;
  OfflineDenoiseDynamics().mix = 0;
  SetOfflineDenoiserFirstOpenValues();
  const OfflineSpectralSettings& v = OfflineViewSettings();
  const OfflineDenoiserViewState& view = OfflineDenoiserView();
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  // Everything is widened to double so that fields of different types fit one table; the expected
  // whole numbers stay exact, so plain equality holds.
  const struct {
    const char* field;
    double value, want;
  } fields[] = {
      {"Resolution", double(v.Resolution), 4096},
      {"Analyse_Precision", double(v.Analyse_Precision), 0},
      {"Drawmode", double(v.Drawmode), 1},
      {"Freq_lin_vs_log", double(v.Freq_lin_vs_log), 1},
      {"dB_lin_vs_log", double(v.dB_lin_vs_log), 2},
      {"Scrollx", double(v.Scrollx), 1.0},
      {"Scrolly", double(v.Scrolly), 50},
      {"Zoomy_Filter", double(v.Zoomy_Filter), 0},
      {"Zoomx", double(v.Zoomx), 0},
      {"Zoomy", double(v.Zoomy), 50},
      {"Notes_vs_kHz", double(v.Notes_vs_kHz), 1},
      {"Threshold", double(v.Threshold), -120},
      {"Edit_Mode", double(v.Edit_Mode), 3},
      {"Max_Range", double(v.Max_Range), 6},
      {"Min_Range", double(v.Min_Range), -152},
      {"Channels", double(v.Channels), 3},
      {"Gitter", double(v.Gitter), 2},
      {"Number_Figures", double(v.Number_Figures), 3},
      {"Filter_Precision", double(v.Filter_Precision), 3},
      {"Analyse_Accuracy", double(v.Analyse_Accuracy), 1},
      {"Anal_Frames", double(v.Anal_Frames), 1},
      {"Mode", double(v.Mode), 1},
      {"Morph_Mode", double(v.Morph_Mode), 2},
      {"noise type", double(view.noiseType), 3},
      {"audio type", double(view.audioType), 3},
      {"strength level", double(view.strengthLevel), 2},
      {"FFT-size index", double(view.fftSizeIndex), 2},
      {"strength", double(p.strength), 4},
      {"resolution", double(p.resolution), 2},
      {"mix", double(d.mix), 40},
      {"smooth", double(d.smooth), 1},
      {"attack", double(d.attack), 1},
      {"release", double(d.release), 10},
      {"threshold base", double(d.cleanupBase), -65},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.want) << f.field;
}

TEST(OfflineDenoiseView, TypePresetsSetEveryValueOfEveryPairAndNoneOutside) {
  for (const denoisetest::DenoiseTypeRow& r : denoisetest::kDenoiseTypeRows) {
    // Starting afresh for each row keeps a value set by the previous preset from hiding one that
    // this preset leaves out.
    SetOfflineDenoiserFirstOpenValues();
    OfflineDenoiserView().noiseType = r.noise;
    OfflineDenoiserView().audioType = r.audio;
    // Takes no arguments: the pair is read from the view, so both types must be set first.
    ApplyTypePreset();
    denoisetest::ExpectDenoiseTypeRow(r);
  }
  // One beyond each end of either list has no row and changes nothing.
  const struct {
    // Just one index of each pair is out of range and the other is a valid 0, so each bound is
    // tested by itself.
    int noise, audio;
  } outside[] = {{-1, 0}, {7, 0}, {0, -1}, {0, 5}};
  for (const auto& o : outside) {
    SCOPED_TRACE(testing::Message() << "noise " << o.noise << " audio " << o.audio);
    EXPECT_FALSE(FindDenoiseTypePreset(o.noise, o.audio, nullptr));
    SetOfflineDenoiserFirstOpenValues();
    // A copy, not a reference, which would follow any change and make the comparison below
    // meaningless.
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
