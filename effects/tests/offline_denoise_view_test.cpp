// The offline denoiser view's own state: its paint snapshot (every setting,
// the smoothing and the noise scale), the noise scale of strength and fine
// strength both ways, and when the noise sample is to be analysed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_run.h"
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

namespace {

// A stream of one value per sample that keeps every read it was asked for.
class RecordingStream : public SpectralStream {
 public:
  RecordingStream(std::vector<float> v, bool isFloat) : v_(std::move(v)), float_(isFloat) {}
  bool IsFloat() const override { return float_; }
  bool Read(int64_t index, int32_t count, float* out) override {
    reads.push_back({index, count});
    if (index < 0 || index + count > static_cast<int64_t>(v_.size())) return false;
    std::copy(v_.begin() + index, v_.begin() + index + count, out);
    return true;
  }
  bool Write(int64_t, int32_t, const float*) override { return false; }
  struct Span {
    int64_t index;
    int32_t count;
  };
  std::vector<Span> reads;

 private:
  std::vector<float> v_;
  bool float_;
};

struct Progress {
  int64_t steps = -1;
  int32_t textId = 0;
  int stepsDone = 0;
  std::vector<std::string> messages;
};
Progress& Seen() {
  static Progress p;
  return p;
}

// The view analysis of a 512- or 2048-point view with the progress and the
// messages recorded.
class ViewSpectrum : public DenoiseViewState {
 protected:
  void SetUp() override {
    DenoiseViewState::SetUp();
    savedState_ = OfflineDenoiserView();
    savedHooks_ = GetSpectralRunHooks();
    SpectralRunHooks h;
    h.begin = [](int32_t id, int64_t steps, int32_t, int32_t) {
      Seen().textId = id;
      Seen().steps = steps;
    };
    h.step = [](int64_t) { ++Seen().stepsDone; };
    h.message = [](const char* text) { Seen().messages.emplace_back(text); };
    SetSpectralRunHooks(h);
  }
  void TearDown() override {
    FreeOfflineSpectralBuffers();
    SetSpectralRunHooks(savedHooks_);
    OfflineDenoiserView() = savedState_;
    DenoiseViewState::TearDown();
  }
  // Curves of N points, the analysis of set 1 cleared, the progress forgotten.
  void Prepare(int32_t n) {
    FreeOfflineSpectralBuffers();
    OfflineSettings().Resolution = n;
    OfflineViewSettings().Resolution = n;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    std::fill(OfflineBuffers().inStatic, OfflineBuffers().inStatic + n, 0.0f);
    Seen() = Progress{};
  }
  OfflineDenoiserViewState savedState_;
  SpectralRunHooks savedHooks_;
};

}  // namespace

// Frames by Analyse_Precision (hop N, N/2, N/8; the count trimmed to whole
// frames above 5 and 2 of them), one more for a remainder, and the divisor
// of the last pass: frames + truncate(remainder / N), twice the frames with
// Channels 3, none when that is 0. A constant signal leaves every bin but 0
// at the floor of 1, so a bin reads 100 / (divisor x N).
TEST_F(ViewSpectrum, FramesHopsAndTheDivisorOfTheLastPass) {
  constexpr int32_t n = 512;
  const struct Case {
    const char* name;
    int16_t precision;
    int64_t count;
    int16_t channels;
    int64_t frames, hop, divisor;  // divisor 0: no division
  } cases[] = {
      {"0: exactly one frame", 0, n, 1, 1, n, 1},
      {"0: one short of a frame", 0, n - 1, 1, 1, n, 0},
      {"0: 5.5 frames keep the part", 0, 5 * n + n / 2, 1, 6, n, 5},
      {"0: 6.5 frames are trimmed to 6", 0, 6 * n + n / 2, 1, 6, n, 6},
      {"0: 2 frames and a part", 0, 2 * n + 3, 1, 3, n, 2},
      {"0: both channels", 0, 2 * n + 3, 3, 3, n, 4},
      {"1: 2 half frames keep the part", 1, n + n / 4, 1, 3, n / 2, 2},
      {"1: 3 half frames are trimmed", 1, n + 3 * n / 4, 1, 3, n / 2, 3},
      {"1: both channels", 1, n + n / 4, 3, 3, n / 2, 4},
      {"2: eighths and a part", 2, n + n / 16, 1, 9, n / 8, 8},
      {"2: whole eighths", 2, n, 1, 8, n / 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(n);
    OfflineSpectralSettings& s = OfflineViewSettings();
    s.Analyse_Precision = c.precision;
    s.Analyse_Accuracy = 1;
    s.Channels = c.channels;
    s.Mode = 1;
    constexpr int64_t total = 20 * n;
    RecordingStream in(std::vector<float>(total, 0.25f), false);
    ASSERT_EQ(ComputeViewSpectrum(&in, 0, c.count, total, 1, 0, true, false), 1);
    EXPECT_EQ(Seen().textId, kAnalysingTextId);
    EXPECT_EQ(Seen().steps, c.frames);
    EXPECT_EQ(Seen().stepsDone, c.frames);
    ASSERT_EQ(static_cast<int64_t>(in.reads.size()), c.frames);
    for (int64_t i = 0; i < c.frames; ++i) {
      EXPECT_EQ(in.reads[i].index, i * c.hop) << "frame " << i;
      EXPECT_EQ(in.reads[i].count, n) << "frame " << i;
    }
    const float* curve = OfflineBuffers().inStatic;
    const float floor = 100.0f / (static_cast<float>(c.divisor == 0 ? 1 : c.divisor) * n);
    for (int b : {1, 17, n / 2 - 1}) EXPECT_FLOAT_EQ(curve[b], floor) << "bin " << b;
    // Bin 0 holds the signal: 0.25 x N a frame.
    EXPECT_NEAR(curve[0], 0.25f * n * c.frames * floor, 1e-3f * curve[0]);
  }
}

// The reads of one channel of interleaved samples: every step-th value from
// the offset, a frame at the end only up to the last sample, the part
// repeated to fill the frame; float streams count in 16-bit units; a first
// pass leaves the sums undivided; a stream that cannot be read ends it.
TEST_F(ViewSpectrum, ReadsOfAChannelThePartAtTheEndAndTheScale) {
  constexpr int32_t n = 512;
  Prepare(n);
  OfflineSpectralSettings& s = OfflineViewSettings();
  s.Analyse_Precision = 0;
  s.Analyse_Accuracy = 1;
  s.Channels = 2;
  // 1.5 frames of a stereo pair, left 0.5, right 0.125.
  std::vector<float> pairs(3 * n);
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = i % 2 == 0 ? 0.5f : 0.125f;
  RecordingStream stereo(pairs, true);
  ASSERT_EQ(ComputeViewSpectrum(&stereo, 0, n + n / 2, n + n / 2, 2, 1, false, false), 1);
  ASSERT_EQ(stereo.reads.size(), 2u);
  EXPECT_EQ(stereo.reads[0].index, 1);
  EXPECT_EQ(stereo.reads[0].count, 2 * n - 1);
  EXPECT_EQ(stereo.reads[1].index, 2 * n + 1);
  EXPECT_EQ(stereo.reads[1].count, 2 * (n / 2 - 1) + 1);
  // Two frames of the right channel, the second repeated to N, undivided.
  EXPECT_NEAR(OfflineBuffers().inStatic[0], 2.0f * 0.125f * 32768.0f * n, 1e-4f * 32768.0f * n);
  EXPECT_FLOAT_EQ(OfflineBuffers().inStatic[3], 1.0f);

  Prepare(n);
  RecordingStream broken(std::vector<float>(n / 2, 1.0f), false);
  EXPECT_EQ(ComputeViewSpectrum(&broken, 0, n, n, 1, 0, true, false), 0);
  EXPECT_EQ(ComputeViewSpectrum(nullptr, 0, n, n, 1, 0, true, false), 0);
}

// Analyse_Accuracy 2 alone windows the frame (Hann): a constant signal then
// spreads into bin 1 (a quarter of the frame's sum), else bin 1 stays at
// the floor.
TEST_F(ViewSpectrum, OnlyAccuracy2WindowsTheFrame) {
  constexpr int32_t n = 512;
  for (int16_t accuracy : {0, 1, 2, 3}) {
    SCOPED_TRACE(accuracy);
    Prepare(n);
    OfflineViewSettings().Analyse_Precision = 0;
    OfflineViewSettings().Analyse_Accuracy = accuracy;
    OfflineViewSettings().Channels = 1;
    RecordingStream in(std::vector<float>(n, 1.0f), false);
    ASSERT_EQ(ComputeViewSpectrum(&in, 0, n, n, 1, 0, false, false), 1);
    const float* curve = OfflineBuffers().inStatic;
    if (accuracy == 2) {
      EXPECT_NEAR(curve[0], n / 2.0f, 1.0f);
      EXPECT_NEAR(curve[1], n / 4.0f, 2.0f);
    } else {
      EXPECT_NEAR(curve[0], float(n), 1e-2f);
      EXPECT_FLOAT_EQ(curve[1], 1.0f);
    }
  }
}

// A sample shorter than the frame is reported, with its own text at N 2048,
// and analysed all the same; one as long as the frame is not.
TEST_F(ViewSpectrum, AShortSampleIsReportedByItsFrameSize) {
  const struct {
    int32_t n;
    int64_t total;
    const char* message;  // nullptr: none
  } cases[] = {
      {512, 511, kShortNoiseText},   {512, 512, nullptr},   {2048, 2047, kShortNoise2048Text},
      {2048, 2048, nullptr},         {4096, 4095, kShortNoiseText}, {4096, 4096, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.total);
    Prepare(c.n);
    OfflineViewSettings().Analyse_Precision = 0;
    RecordingStream in(std::vector<float>(c.total, 0.5f), false);
    EXPECT_EQ(ComputeViewSpectrum(&in, 0, c.total, c.total, 1, 0, true, false), 1);
    if (c.message == nullptr) {
      EXPECT_TRUE(Seen().messages.empty());
    } else {
      ASSERT_EQ(Seen().messages.size(), 1u);
      EXPECT_EQ(Seen().messages[0], c.message);
    }
  }
}

// The level range of the view: bins 5..N/2-1 only; Mode 1 starts afresh,
// the morph modes go on from the range before.
TEST_F(ViewSpectrum, TheLevelRangeTakesBins5ToTheLastByMode) {
  constexpr int32_t n = 512;
  // Tones on bins 4 (loudest, outside the range), 9 and N/2-1 (the range's
  // top); the rest at the floor of 1.
  std::vector<float> v(n);
  for (int32_t i = 0; i < n; ++i) {
    const double t = 6.283185307 * i / n;
    v[i] = static_cast<float>(400.0 * std::cos(4 * t) + 10.0 * std::cos(9 * t) + 100.0 * std::cos((n / 2 - 1) * t));
  }
  const struct {
    int16_t mode;
    float maxBefore, minBefore, max, min;
  } cases[] = {
      {0, 1e9f, -5.0f, 1e9f, -5.0f},
      {1, 1e9f, -5.0f, 100.0f * n / 2, 1.0f},
      {2, 1e9f, -5.0f, 1e9f, -5.0f},
      {3, 0.0f, 50.0f, 100.0f * n / 2, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Prepare(n);
    OfflineViewSettings().Analyse_Precision = 0;
    OfflineViewSettings().Analyse_Accuracy = 1;
    OfflineViewSettings().Mode = c.mode;
    OfflineDenoiserView().spektrMax = c.maxBefore;
    OfflineDenoiserView().spektrMin = c.minBefore;
    RecordingStream in(v, false);
    ASSERT_EQ(ComputeViewSpectrum(&in, 0, n, n, 1, 0, false, true), 1);
    EXPECT_NEAR(OfflineDenoiserView().spektrMax, c.max, 1e-3f * std::abs(c.max));
    EXPECT_NEAR(OfflineDenoiserView().spektrMin, c.min, 1e-3f);
  }
  // Without the range update it stays.
  Prepare(n);
  OfflineViewSettings().Mode = 1;
  OfflineDenoiserView().spektrMax = 7.0f;
  OfflineDenoiserView().spektrMin = 3.0f;
  RecordingStream in(v, false);
  ASSERT_EQ(ComputeViewSpectrum(&in, 0, n, n, 1, 0, false, false), 1);
  EXPECT_EQ(OfflineDenoiserView().spektrMax, 7.0f);
  EXPECT_EQ(OfflineDenoiserView().spektrMin, 3.0f);
}

// The curve commands on set 1 of a 512-point view, every bin up to the last
// of the half (255) and not the one beyond it (256).
TEST_F(MorphScaling, TheCurveCommandsOfSet1ByEditMode) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  auto fill = [&] {
    for (int i = 0; i <= kBins; ++i) {
      b.inStatic[i] = 4.0f;
      b.outStatic[i] = 2.0f;
      b.filterStatic[i] = 3.0f;
    }
    b.filterStatic[10] = 1.0f;  // a bin left as analysed
    b.inStatic[20] = 0.0f;      // a bin of no analysis
  };
  const struct {
    int16_t edit;
    float out0, filter0, outLast, filterLast, out10, filter20;
  } edits[] = {
      {1, 2.0f, 3.0f, 2.0f, 3.0f, 2.0f, 3.0f},
      {2, 12.0f, 3.0f, 12.0f, 3.0f, 4.0f, 3.0f},
      {3, 2.0f, 0.5f, 2.0f, 0.5f, 4.0f, 3.0f},
      {4, 2.0f, 3.0f, 2.0f, 3.0f, 2.0f, 3.0f},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.edit);
    fill();
    OfflineViewSettings().Edit_Mode = e.edit;
    ApplyEditModeToCurve();
    EXPECT_EQ(b.outStatic[0], e.out0);
    EXPECT_EQ(b.filterStatic[0], e.filter0);
    EXPECT_EQ(b.outStatic[kBins - 1], e.outLast);
    EXPECT_EQ(b.filterStatic[kBins - 1], e.filterLast);
    EXPECT_EQ(b.outStatic[10], e.out10);
    EXPECT_EQ(b.filterStatic[20], e.filter20);
    EXPECT_EQ(b.outStatic[kBins], 2.0f);
    EXPECT_EQ(b.filterStatic[kBins], 3.0f);
  }
  // Reset: output back to the analysis, filter 1.
  fill();
  ResetFilterCurve();
  for (int i : {0, 20, kBins - 1}) {
    EXPECT_EQ(b.outStatic[i], b.inStatic[i]) << i;
    EXPECT_EQ(b.filterStatic[i], 1.0f) << i;
  }
  EXPECT_EQ(b.outStatic[kBins], 2.0f);
  EXPECT_EQ(b.filterStatic[kBins], 3.0f);
  // The noise curve: the analysis times the noise scale, unsmoothed at 0.
  fill();
  OfflineDenoise().noiseScale = 2.5f;
  OfflineDenoiseDynamics().smooth = 0;
  TakeOfflineViewSnapshot();
  EXPECT_FALSE(UpdateNoiseCurve());
  for (int i : {0, 20, kBins - 1}) EXPECT_EQ(b.outStatic[i], b.inStatic[i] * 2.5f) << i;
  EXPECT_EQ(b.outStatic[kBins], 2.0f);
  OfflineDenoise().noiseScale = 3.0f;
  EXPECT_TRUE(UpdateNoiseCurve());
}

// Resolution steps 1, 2, 3 are N 2048, 4096, 8192 for the run and the view;
// others keep N and the step.
TEST_F(DenoiseViewState, TheResolutionStepsSetTheFrameSize) {
  const struct {
    int step;
    int32_t n;
    int16_t kept;
  } steps[] = {{0, 777, 9}, {1, 2048, 1}, {2, 4096, 2}, {3, 8192, 3}, {4, 777, 9}};
  const int32_t runBefore = OfflineSettings().Resolution;
  for (const auto& c : steps) {
    SCOPED_TRACE(c.step);
    OfflineSettings().Resolution = 777;
    OfflineViewSettings().Resolution = 777;
    OfflineDenoise().resolution = 9;
    SetDenoiseResolution(c.step);
    EXPECT_EQ(OfflineSettings().Resolution, c.n);
    EXPECT_EQ(OfflineViewSettings().Resolution, c.n);
    EXPECT_EQ(OfflineDenoise().resolution, c.kept);
  }
  OfflineSettings().Resolution = runBefore;
}
