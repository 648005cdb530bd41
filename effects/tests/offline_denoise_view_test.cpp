// The offline denoiser view's own state: its paint snapshot (every setting,
// the smoothing and the noise scale), the noise scale of strength and fine
// strength both ways, and when the noise sample is to be analysed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_denoise_view.h"

namespace {

class DenoiseViewState : public ::testing::Test {
 protected:
  void SetUp() override {
    savedView_ = OfflineViewSettings();
    savedParams_ = OfflineDenoise();
    savedDynamics_ = OfflineDenoiseDynamics();
  }
  void TearDown() override {
    OfflineViewSettings() = savedView_;
    OfflineDenoise() = savedParams_;
    OfflineDenoiseDynamics() = savedDynamics_;
  }
  OfflineSpectralSettings savedView_;
  OfflineDenoiseParams savedParams_;
  DenoiseDynamics savedDynamics_;
};

// The view settings of the first opening in a program run, field by field
// as the view's table gives them, whatever the record held before.
TEST_F(DenoiseViewState, TheFirstOpeningSetsEveryViewField) {
  const OfflineDenoiserViewState savedState = OfflineDenoiserView();
  OfflineSpectralSettings& v = OfflineViewSettings();
  v.Resolution = 777;
  for (int16_t* f : {&v.Analyse_Precision, &v.Drawmode, &v.Freq_lin_vs_log, &v.dB_lin_vs_log, &v.Zoomx, &v.Zoomy,
                     &v.Notes_vs_kHz, &v.Threshold, &v.Edit_Mode, &v.Max_Range, &v.Min_Range, &v.Channels,
                     &v.Gitter, &v.Number_Figures, &v.Analyse_Accuracy, &v.Anal_Frames, &v.Mode, &v.Morph_Mode})
    *f = 77;
  v.Filter_Precision = 77;
  v.Scrollx = v.Scrolly = v.Zoomy_Filter = 77.0f;
  OfflineDenoiserView().fftSizeIndex = 77;
  SetOfflineDenoiserFirstOpenValues();
  const OfflineSpectralSettings& s = OfflineViewSettings();
  const struct {
    const char* field;
    double value, want;
  } fields[] = {
      {"Resolution", double(s.Resolution), 4096},        {"Analyse_Precision", double(s.Analyse_Precision), 0},
      {"Drawmode", double(s.Drawmode), 1},               {"Freq_lin_vs_log", double(s.Freq_lin_vs_log), 1},
      {"dB_lin_vs_log", double(s.dB_lin_vs_log), 2},     {"Scrollx", double(s.Scrollx), 1.0},
      {"Scrolly", double(s.Scrolly), 50},                {"Zoomy_Filter", double(s.Zoomy_Filter), 0},
      {"Zoomx", double(s.Zoomx), 0},                     {"Zoomy", double(s.Zoomy), 50},
      {"Notes_vs_kHz", double(s.Notes_vs_kHz), 1},       {"Threshold", double(s.Threshold), -120},
      {"Edit_Mode", double(s.Edit_Mode), 3},             {"Max_Range", double(s.Max_Range), 6},
      {"Min_Range", double(s.Min_Range), -152},          {"Channels", double(s.Channels), 3},
      {"Gitter", double(s.Gitter), 2},                   {"Number_Figures", double(s.Number_Figures), 3},
      {"Filter_Precision", double(s.Filter_Precision), 3}, {"Analyse_Accuracy", double(s.Analyse_Accuracy), 1},
      {"Anal_Frames", double(s.Anal_Frames), 1},         {"Mode", double(s.Mode), 1},
      {"Morph_Mode", double(s.Morph_Mode), 2},
      {"FFT-size index of the sub-dialog", double(OfflineDenoiserView().fftSizeIndex), 2},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.want) << f.field;
  OfflineDenoiserView() = savedState;
}

TEST_F(DenoiseViewState, EverySettingOfTheSnapshotCountsAsAChange) {
  OfflineSpectralSettings& s = OfflineViewSettings();
  const struct {
    const char* name;
    std::function<void()> move;
  } fields[] = {
      {"Resolution", [&] { s.Resolution *= 2; }},
      {"Analyse_Precision", [&] { s.Analyse_Precision += 1; }},
      {"Drawmode", [&] { s.Drawmode += 1; }},
      {"Freq_lin_vs_log", [&] { s.Freq_lin_vs_log -= 1; }},
      {"dB_lin_vs_log", [&] { s.dB_lin_vs_log -= 1; }},
      {"Scrollx", [&] { s.Scrollx += 1; }},
      {"Scrolly", [&] { s.Scrolly -= 1; }},
      {"Zoomy_Filter", [&] { s.Zoomy_Filter += 0.5f; }},
      {"Zoomx", [&] { s.Zoomx += 1; }},
      {"Zoomy", [&] { s.Zoomy -= 1; }},
      {"Notes_vs_kHz", [&] { s.Notes_vs_kHz += 1; }},
      {"Threshold", [&] { s.Threshold += 1; }},
      {"Edit_Mode", [&] { s.Edit_Mode -= 1; }},
      {"Max_Range", [&] { s.Max_Range += 1; }},
      {"Min_Range", [&] { s.Min_Range -= 1; }},
      {"Channels", [&] { s.Channels -= 1; }},
      {"Gitter", [&] { s.Gitter -= 1; }},
      {"Number_Figures", [&] { s.Number_Figures -= 1; }},
      {"Filter_Precision", [&] { s.Filter_Precision += 1; }},
      {"Analyse_Accuracy", [&] { s.Analyse_Accuracy += 1; }},
      {"Anal_Frames", [&] { s.Anal_Frames += 1; }},
      {"Mode", [&] { s.Mode += 1; }},
      {"Morph_Mode", [&] { s.Morph_Mode += 1; }},
      {"smooth", [] { OfflineDenoiseDynamics().smooth += 1; }},
      {"noiseScale", [] { OfflineDenoise().noiseScale += 0.125f; }},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    s.Scrollx = 12.0f;
    s.Scrolly = -40.0f;
    TakeOfflineViewSnapshot();
    EXPECT_FALSE(OfflineViewChanged());
    f.move();
    EXPECT_TRUE(OfflineViewChanged());
    TakeOfflineViewSnapshot();
    EXPECT_FALSE(OfflineViewChanged());
  }
  // The scroll positions are kept whole: a fraction of one is no change.
  s.Scrollx = 12.75f;
  s.Scrolly = -40.5f;
  EXPECT_FALSE(OfflineViewChanged());
  s.Scrollx = 13.0f;
  EXPECT_TRUE(OfflineViewChanged());
  // With mode 0 the analysed length of the last paint with a set stays.
  TakeOfflineViewSnapshot();
  const int16_t frames = s.Anal_Frames;
  s.Mode = 0;
  s.Anal_Frames = static_cast<int16_t>(frames + 3);
  TakeOfflineViewSnapshot();
  EXPECT_TRUE(OfflineViewChanged());
  s.Anal_Frames = frames;
  EXPECT_FALSE(OfflineViewChanged());
}

// noiseScale = strength + fine x 0.15015015 (fine >= 0) or x 0.081103005
// (fine < 0); a typed scale gives the fine strength back, truncated, by
// 6.66 above the strength and 12.33 below it.
TEST_F(DenoiseViewState, TheNoiseScaleOfStrengthAndFineStrengthBothWays) {
  const struct {
    int strength, fine;
    float scale;
  } scales[] = {
      {4, 0, 4.0f},   {4, 1, 4.15015015f},   {4, -1, 3.918897f},     {4, 20, 7.003003f},
      {4, -20, 2.37794f}, {2, 7, 3.051051f}, {9, -3, 8.756691f},     {2, -20, 0.37794f},
  };
  for (const auto& c : scales) {
    EXPECT_NEAR(NoiseScaleFor(c.strength, c.fine), c.scale, 1e-5) << c.strength << " " << c.fine;
    OfflineDenoise().strength = static_cast<int16_t>(c.strength);
    OfflineDenoise().strengthFine = static_cast<int16_t>(c.fine);
    UpdateNoiseScale();
    EXPECT_NEAR(OfflineDenoise().noiseScale, c.scale, 1e-5) << c.strength << " " << c.fine;
  }
  const struct {
    float scale;
    int strength, fine;
  } typed[] = {
      {4.0f, 4, 0},  {4.5f, 4, 3},    {4.1f, 4, 0},  {4.16f, 4, 1},   {3.9f, 4, -1},
      {3.95f, 4, 0}, {2.5f, 4, -18}, {12.0f, 9, 19}, {0.46f, 2, -18}, {4.0f, 2, 13},
  };
  for (const auto& c : typed)
    EXPECT_EQ(StrengthFineFromScale(c.scale, c.strength), c.fine) << c.scale << " over " << c.strength;
}

TEST_F(DenoiseViewState, TheNoiseSampleIsAnalysedAgainWhenAnyOfItsInputsChanged) {
  OfflineSpectralSettings& s = OfflineViewSettings();
  OfflineDenoiseParams& p = OfflineDenoise();
  const struct {
    const char* what;
    std::function<void()> change;
    int16_t again;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"the precision", [&] { s.Filter_Precision += 1; }, 1},
      {"the frame size", [&] { s.Resolution *= 2; }, 1},
      {"the sample", [&] { p.noiseSampleIndex += 1; }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.Filter_Precision = 3;
    s.Resolution = 4096;
    p.noiseSampleIndex = 2;
    p.analysedPrecision[0] = 3;
    p.analysedFftSize = 4096;
    p.analysedSampleIndex = 2;
    p.reanalyse = 7;
    c.change();
    NoiseReanalysisNeeded();
    EXPECT_EQ(p.reanalyse, c.again);
  }
}

}  // namespace

namespace {

// The three curve sets (1 static, 2 start, 3 end) of a 512-point block, the
// last bin of each unlike the others, bin 7 of no analysis, and set 3's
// analysis one bin smaller than the others'.
class MorphScaling : public DenoiseViewState {
 protected:
  void SetUp() override {
    DenoiseViewState::SetUp();
    FreeOfflineSpectralBuffers();
    OfflineSettings().Resolution = 512;
    OfflineViewSettings().Resolution = 512;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
  }
  void TearDown() override {
    FreeOfflineSpectralBuffers();
    DenoiseViewState::TearDown();
  }
  // Every curve of every set filled: analysis `in`, output `out`, filter 9.
  static void Fill(float in, float inLast, float out, float outLast) {
    OfflineSpectralBuffers& b = OfflineBuffers();
    for (float* c : {b.inStatic, b.inStart, b.inEnd}) {
      std::fill(c, c + kBins, in);
      c[kBins - 1] = inLast;
      c[7] = 0.0f;
    }
    b.inEnd[kBins - 2] = 0.0f;
    for (float* c : {b.outStatic, b.outStart, b.outEnd}) {
      std::fill(c, c + kBins, out);
      c[kBins - 1] = outLast;
    }
    for (float* c : {b.filterStatic, b.filterStart, b.filterEnd}) std::fill(c, c + kBins, 9.0f);
  }
  static constexpr int kBins = 256;
};

}  // namespace

// The output of the Mode's set is scaled by min(sum of set 1's analysis,
// sum of set 3's) / its own sum when that is below 1, and its filter becomes
// output / analysis (a bin of no analysis keeps its filter); the other sets
// stay. At a factor of 1 or more nothing changes.
TEST_F(MorphScaling, TheModesOutputIsScaledToTheSmallerAnalysisSum) {
  const struct Case {
    int16_t mode;
    float in, inLast, out, outLast;
    bool scaled;
  } cases[] = {
      {1, 0.5f, 40.0f, 1.0f, 300.0f, true},
      {2, 0.5f, 40.0f, 1.0f, 300.0f, true},
      {3, 0.5f, 40.0f, 1.0f, 300.0f, true},
      // Set 3's analysis sums to 254: an output of 254 is left, 255 scaled.
      {1, 1.0f, 1.0f, 0.9921875f, 0.9921875f, false},
      {2, 1.0f, 1.0f, 0.9921875f, 1.9921875f, true},
      {3, 1.0f, 1.0f, 0.25f, 0.25f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " out " << c.out << " last " << c.outLast);
    OfflineViewSettings().Mode = c.mode;
    Fill(c.in, c.inLast, c.out, c.outLast);
    OfflineSpectralBuffers& b = OfflineBuffers();
    const double smaller = double(c.in) * (kBins - 3) + c.inLast;
    const double output = double(c.out) * (kBins - 1) + c.outLast;
    const double factor = smaller / output;
    ASSERT_EQ(factor < 1.0, c.scaled);
    ScaleMorphCurves();
    float* sets[3][3] = {{b.inStatic, b.filterStatic, b.outStatic},
                         {b.inStart, b.filterStart, b.outStart},
                         {b.inEnd, b.filterEnd, b.outEnd}};
    for (int set = 1; set <= 3; ++set) {
      const float* in = sets[set - 1][0];
      const float* filter = sets[set - 1][1];
      const float* out = sets[set - 1][2];
      const bool own = set == c.mode && c.scaled;
      for (int k : {0, 7, kBins - 2, kBins - 1}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " bin " << k);
        const double was = k == kBins - 1 ? c.outLast : c.out;
        EXPECT_NEAR(out[k], own ? was * factor : was, 1e-5 * was);
        if (own && in[k] != 0.0f)
          EXPECT_NEAR(filter[k], out[k] / in[k], 1e-5 * filter[k]);
        else
          EXPECT_EQ(filter[k], 9.0f);
      }
    }
  }
}
