// The offline spectral entries on real wave projects: which stretch of
// which stream the analysis measures, and the destructive FFT filter kind
// processing the marked range in place through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/output_units.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"

namespace {

using namespace rx;

std::vector<int16_t> Tone(int64_t frames, double cycles, int16_t amplitude) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * cycles * i));
  return v;
}

class OfflineEntries : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineTestState() = SpectralTestState{};
    OfflineRecordedRate() = 44100;
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    FreeOfflineSpectralBuffers();
    ProjectTest::TearDown();
  }
  static std::vector<int16_t> Values(ProjektInfo* w, int track, int64_t count) {
    std::vector<int16_t> v(static_cast<size_t>(count));
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, track), 0, v.data(), count * 2));
    return v;
  }
  // The analysis level at the tone's bin against a quiet bin.
  static float Peak(const float* curve, int32_t n, double cycles) {
    return curve[static_cast<int32_t>(std::lround(cycles * n))];
  }
};

TEST_F(OfflineEntries, AnalysisTakesTheStretchOfTheMode) {
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineSettings().Channels = 1;
  ProjektInfo* w = Wave("ends", 20000);
  ASSERT_NE(w, nullptr);
  // 10000-frame range: silence, then a tone in its last 4000 frames (the
  // partial last frame of a stretch reads on past it, up to N frames).
  std::vector<int16_t> v(20000, 0);
  const std::vector<int16_t> tone = Tone(4000, 0.125, 8000);
  std::copy(tone.begin(), tone.end(), v.begin() + 11000);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 40000));
  w->pi_RangeInfo.ri_Left = 5000;
  w->pi_RangeInfo.ri_Right = 15000;
  struct Case {
    int16_t mode;
    float seconds;
    bool hearsTone;
  };
  for (const Case c : {Case{3, 0.5f, true}, Case{2, 0.5f, false}, Case{1, 0.1f, false}, Case{1, 0.0f, true}}) {
    SCOPED_TRACE(c.mode);
    OfflineSettings().Mode = c.mode;
    ASSERT_EQ(AnalyseOfflineSpectrum(w, w, c.seconds), 1);
    const OfflineSpectralBuffers& b = OfflineBuffers();
    const float* curve = c.mode == 1 ? b.inStatic : c.mode == 2 ? b.inStart : b.inEnd;
    EXPECT_EQ(Peak(curve, n, 0.125) > 100.0f, c.hearsTone);
  }
}

TEST_F(OfflineEntries, TwoStreamsAnalyseTheChosenChannel) {
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  ProjektInfo* w = Wave("split", 8000, 44100, 16, kSiRam, 2);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pi_Mode, 2);
  const std::vector<int16_t> left = Tone(8000, 0.25, 8000), right = Tone(8000, 0.0625, 8000);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, left.data(), 16000));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 1), 0, right.data(), 16000));
  w->pi_RangeInfo.ri_Left = 0;
  w->pi_RangeInfo.ri_Right = 8000;
  OfflineSettings().Channels = 2;
  ASSERT_EQ(AnalyseOfflineSpectrum(w, w, 0.0f), 1);
  EXPECT_GT(Peak(OfflineBuffers().inStatic, n, 0.0625), 100.0f);
  EXPECT_LT(Peak(OfflineBuffers().inStatic, n, 0.25), 1.0f);
  OfflineSettings().Channels = 3;
  ASSERT_EQ(AnalyseOfflineSpectrum(w, w, 0.0f), 1);
  const float both = Peak(OfflineBuffers().inStatic, n, 0.0625);
  EXPECT_GT(Peak(OfflineBuffers().inStatic, n, 0.25), 100.0f);
  OfflineSettings().Channels = 2;
  ASSERT_EQ(AnalyseOfflineSpectrum(w, w, 0.0f), 1);
  EXPECT_NEAR(both, 0.5f * Peak(OfflineBuffers().inStatic, n, 0.0625), 0.05f * both);  // the mean of two
}

// The passes an analysis tells the progress display, by layout and
// channel choice: pass 0 of one for mono material; left and right as pass 0
// and 1 of two for two streams, of one for an interleaved stream; a right
// pass alone keeps its number and count.
TEST_F(OfflineEntries, EachAnalysisPassTellsItsNumberAndCount) {
  OfflineSettings().Resolution = 1024;
  using Pass = std::pair<int32_t, int32_t>;
  static std::vector<Pass> told;
  const SpectralRunHooks kept = GetSpectralRunHooks();
  SpectralRunHooks hooks = kept;
  hooks.begin = [](int32_t, int64_t, int32_t a, int32_t b) { told.emplace_back(a, b); };
  SetSpectralRunHooks(hooks);
  ProjektInfo* mono = Wave("mono", 8000);
  ProjektInfo* streams = Wave("streams", 8000, 44100, 16, kSiRam, 2);
  ProjektInfo* interleaved = Wave("interleaved", 8000, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_TRUE(mono && streams && interleaved);
  ASSERT_EQ(streams->pi_Mode, 2);
  ASSERT_EQ(GetProjektSample(interleaved, 0)->si_Channels, 2);
  const struct {
    ProjektInfo* material;
    int16_t channels;
    std::vector<Pass> passes;
  } cases[] = {
      {mono, 1, {{0, 1}}},          {mono, 2, {{0, 1}}},          {mono, 3, {{0, 1}}},
      {streams, 1, {{0, 2}}},       {streams, 2, {{1, 2}}},       {streams, 3, {{0, 2}, {1, 2}}},
      {interleaved, 1, {{0, 1}}},   {interleaved, 2, {{1, 1}}},   {interleaved, 3, {{0, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.material->pi_Name << ", channels " << c.channels);
    c.material->pi_RangeInfo.ri_Left = 0;
    c.material->pi_RangeInfo.ri_Right = 8000;
    OfflineSettings().Channels = c.channels;
    told.clear();
    EXPECT_EQ(AnalyseOfflineSpectrum(c.material, c.material, 0.0f), 1);
    EXPECT_EQ(told, c.passes);
  }
  SetSpectralRunHooks(kept);
}

// Two channels, whether in two streams or interleaved: each alone is
// measured over its own frames; "both" is their mean, each tone at half
// its height alone.
TEST_F(OfflineEntries, BothChannelsAreTheMeanOfEachAlone) {
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineSettings().Mode = 1;
  OfflineSettings().Analyse_Precision = 0;
  const std::vector<int16_t> a = Tone(8192, 0.125, 8000), b = Tone(8192, 0.0625, 4000);
  ProjektInfo* streams = Wave("streams", 8192, 44100, 16, kSiRam, 2);
  ProjektInfo* interleaved = Wave("interleaved", 8192, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_TRUE(streams && interleaved);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(streams, 0), 0, a.data(), 8192 * 2));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(streams, 1), 0, b.data(), 8192 * 2));
  std::vector<int16_t> pairs(2 * 8192);
  for (size_t i = 0; i < a.size(); ++i) pairs[2 * i] = a[i], pairs[2 * i + 1] = b[i];
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(interleaved, 0), 0, pairs.data(), 8192 * 4));
  for (ProjektInfo* material : {streams, interleaved}) {
    SCOPED_TRACE(material->pi_Name);
    material->pi_RangeInfo.ri_Left = 0;
    material->pi_RangeInfo.ri_Right = 8192;
    auto analyse = [&](int16_t channels) {
      OfflineSettings().Channels = channels;
      EXPECT_EQ(AnalyseOfflineSpectrum(material, material, 0.0f), 1);
      return std::vector<float>(OfflineBuffers().inStatic, OfflineBuffers().inStatic + n / 2);
    };
    const std::vector<float> left = analyse(1), right = analyse(2), both = analyse(3);
    const struct {
      const char* which;
      const std::vector<float>& curve;
      double atA, atB;  // the tone bins' share of the left tone's level alone
    } rows[] = {{"left", left, 1.0, 0.0}, {"right", right, 0.0, 0.5}, {"both", both, 0.5, 0.25}};
    const float full = Peak(left.data(), n, 0.125);
    EXPECT_GT(full, 1000.0f);
    for (const auto& r : rows) {
      EXPECT_NEAR(Peak(r.curve.data(), n, 0.125) / full, r.atA, 0.02) << r.which;
      EXPECT_NEAR(Peak(r.curve.data(), n, 0.0625) / full, r.atB, 0.02) << r.which;
    }
    // And again alone after both: nothing of the mean is left in it.
    EXPECT_EQ(analyse(1), left);
  }
}

// A 32-bit float wave is measured on the 16-bit scale: the same tone at
// 8000 of 32768, or at 8000/32768 in float, gives the same curve.
TEST_F(OfflineEntries, FloatMaterialIsMeasuredOnTheSixteenBitScale) {
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineSettings().Mode = 1;
  OfflineSettings().Analyse_Precision = 0;
  OfflineSettings().Channels = 1;
  const std::vector<int16_t> tone = Tone(8192, 0.125, 8000);
  std::vector<float> floats(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) floats[i] = static_cast<float>(tone[i]) / 32768.0f;
  ProjektInfo* fixed = Wave("fixed", 8192);
  ProjektInfo* real = Wave("real", 8192, 44100, 32);
  ASSERT_TRUE(fixed && real);
  ASSERT_EQ(GetProjektSample(real, 0)->si_Width, 4);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(fixed, 0), 0, tone.data(), 8192 * 2));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(real, 0), 0, floats.data(), 8192 * 4));
  auto analyse = [&](ProjektInfo* w) {
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = 8192;
    EXPECT_EQ(AnalyseOfflineSpectrum(w, w, 0.0f), 1);
    return std::vector<float>(OfflineBuffers().inStatic, OfflineBuffers().inStatic + n / 2);
  };
  const std::vector<float> a = analyse(fixed), b = analyse(real);
  EXPECT_GT(Peak(a.data(), n, 0.125), 1000.0f);
  for (int32_t k = 0; k < n / 2; ++k) ASSERT_FLOAT_EQ(b[k], a[k]) << "bin " << k;
}

TEST_F(OfflineEntries, TheDenoiserViewOfANoisePrintHearsEveryStream) {
  // The denoiser's view of a noise print: a print in two streams shows
  // what both hold, a mono print its one stream.
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineViewSettings() = OfflineSpectralSettings{};
  OfflineViewSettings().Resolution = n;
  OfflineViewSettings().Mode = 1;
  struct Case {
    const char* what;
    int streams;
  } cases[] = {{"mono", 1}, {"two streams", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* w = Wave(c.what, 8000, 44100, 16, kSiRam, c.streams);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->pi_Mode, c.streams);
    const std::vector<int16_t> first = Tone(8000, 0.25, 8000), second = Tone(8000, 0.0625, 8000);
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, first.data(), 16000));
    if (c.streams == 2) {
      ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 1), 0, second.data(), 16000));
    }
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = 8000;
    ASSERT_EQ(AnalyseNoiseSampleForView(w, 0.0f, 44100, false), 1);
    EXPECT_GT(Peak(OfflineBuffers().inStatic, n, 0.25), 100.0f);
    if (c.streams == 2)
      EXPECT_GT(Peak(OfflineBuffers().inStatic, n, 0.0625), 100.0f);
    else
      EXPECT_LT(Peak(OfflineBuffers().inStatic, n, 0.0625), 1.0f);
    FreeOfflineSpectralBuffers();
  }
}

TEST_F(OfflineEntries, MonoMaterialMeasuresItsOneChannelForEveryChoice) {
  // "Both channels" of a one-channel file is that channel: the same curve
  // as "left", and nothing of the previous analysis left in it.
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineSettings().Mode = 1;
  OfflineSettings().Analyse_Precision = 0;
  ProjektInfo* w = Wave("mono", 20000);
  ASSERT_NE(w, nullptr);
  std::vector<int16_t> v(20000, 0);
  const std::vector<int16_t> tone = Tone(8192, 0.125, 8000);
  std::copy(tone.begin(), tone.end(), v.begin());
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 40000));
  auto analyse = [&](int16_t channels, int64_t left, int64_t right) {
    OfflineSettings().Channels = channels;
    w->pi_RangeInfo.ri_Left = left;
    w->pi_RangeInfo.ri_Right = right;
    EXPECT_EQ(AnalyseOfflineSpectrum(w, w, 0.0f), 1);
    return std::vector<float>(OfflineBuffers().inStatic, OfflineBuffers().inStatic + n / 2);
  };
  const std::vector<float> left = analyse(1, 0, 8192);
  EXPECT_GT(Peak(left.data(), n, 0.125), 1000.0f);
  for (int16_t channels : {3, 2}) {
    SCOPED_TRACE(channels);
    EXPECT_EQ(analyse(channels, 0, 8192), left);
    // Silence after the tone: every bin at the floor of 8 frames.
    const std::vector<float> quiet = analyse(channels, 10240, 18432);
    for (int32_t k = 0; k < n / 2; ++k) ASSERT_FLOAT_EQ(quiet[k], 100.0f / (n * 8)) << "bin " << k;
    (void)analyse(1, 0, 8192);
  }
}

TEST_F(OfflineEntries, AWaveViewIsMeasuredInItsFile) {
  // A wave view has no picked object: the analysis takes the marked range
  // of the viewed file, and the view stays as it was.
  constexpr int32_t n = 1024;
  OfflineSettings().Resolution = n;
  OfflineSettings().Mode = 1;
  OfflineSettings().Channels = 1;
  ProjektInfo* w = Wave("viewed", 20000, 44100, 16, kSiDisk | kSiWaveFile | kSiMono, 1);
  ASSERT_NE(w, nullptr);
  std::vector<int16_t> v(20000, 0);
  const std::vector<int16_t> tone = Tone(4000, 0.125, 8000);
  std::copy(tone.begin(), tone.end(), v.begin() + 6000);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 40000));
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  auto objects = [&] {
    int count = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects); o;
         o = ListNextAs(o))
      ++count;
    return count;
  };
  const int before = objects();
  struct Case {
    int64_t left, right;
    bool hearsTone;
  };
  for (const Case c : {Case{6000, 10000, true}, Case{12000, 18000, false}}) {
    SCOPED_TRACE(c.left);
    view->pi_RangeInfo.ri_Left = c.left;
    view->pi_RangeInfo.ri_Right = c.right;
    ASSERT_EQ(AnalyseOfflineSpectrum(view, view, 0.0f), 1);
    EXPECT_EQ(Peak(OfflineBuffers().inStatic, n, 0.125) > 100.0f, c.hearsTone);
    EXPECT_EQ(objects(), before);
  }
}

TEST_F(OfflineEntries, DestructiveFilterKindProcessesTheRangeInPlace) {
  InstallOfflineSpectralProcessors();
  ASSERT_TRUE(HasFxProcessor(kFxFftFilter));
  ASSERT_TRUE(HasFxProcessor(kFxDehisser));
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 512, 0.5f);
  ProjektInfo* w = Wave("filter", 40000);
  ASSERT_NE(w, nullptr);
  const std::vector<int16_t> in = Tone(40000, 0.03, 12000);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in.data(), 80000));
  ASSERT_EQ(ProcessFxRange(nullptr, w, nullptr, nullptr, kFxFftFilter, 0, 10000, 30000, 10000, 0, 0, nullptr, 1, 0,
                           nullptr, 0),
            1);
  const std::vector<int16_t> out = Values(w, 0, 40000);
  for (int64_t i : {0, 5000, 9999, 30000, 39999}) EXPECT_EQ(out[i], in[i]) << i;
  double a = 0, b = 0;
  for (int64_t i = 12000; i < 28000; ++i) {
    a += double(out[i]) * out[i];
    b += double(in[i]) * in[i];
  }
  EXPECT_NEAR(10 * std::log10(a / b), -6.02, 0.1);
  EXPECT_EQ(LastOfflinePreview().resolution, 1024);  // an unchanged Preview may replay this
  EXPECT_FALSE(OfflinePreviewOutdated());
  OfflineSettings().Vol = 1.0f;
  EXPECT_TRUE(OfflinePreviewOutdated());
  // A test playback still marked as running does not turn the destructive
  // run into a test: the range gets the same values, and the mark goes.
  OfflineSettings().Vol = 0.0f;
  ProjektInfo* again = Wave("again", 40000);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(again, 0), 0, in.data(), 80000));
  BeginOfflineSpectralTest(kFxFftFilter, 2, 0);
  ASSERT_EQ(OfflineTestState().testFlag, 1);
  ASSERT_EQ(ProcessFxRange(nullptr, again, nullptr, nullptr, kFxFftFilter, 0, 10000, 30000, 10000, 0, 0, nullptr, 1,
                           0, nullptr, 0),
            1);
  EXPECT_EQ(OfflineTestState().testFlag, 0);
  EXPECT_EQ(Values(again, 0, 40000), out);
}

TEST_F(OfflineEntries, LayoutsNoRunServesFail) {
  OfflineSettings().Resolution = 1024;
  ProjektInfo* mono = Wave("mono", 4000);
  ProjektInfo* split = Wave("split", 4000, 44100, 16, kSiRam, 2);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(split, nullptr);
  // A two-stream project processed against a one-stream source.
  EXPECT_EQ(ProcessOfflineSpectralRange(split, mono, 0, 4000, kRunFilter, 0), 0);
  EXPECT_EQ(ProcessOfflineSpectralRange(mono, mono, 0, 4000, kRunFilter, 0), 1);
}

TEST_F(OfflineEntries, TestFillSaturatesIntoTheDeviceBuffer) {
  OfflineSettings().Resolution = 512;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 256, 4.0f);  // +12 dB
  ProjektInfo* w = Wave("loud", 20000);
  ASSERT_NE(w, nullptr);
  const std::vector<int16_t> tone = Tone(20000, 0.02, 30000);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, tone.data(), 40000));
  w->pi_RangeInfo.ri_Left = 1000;
  w->pi_RangeInfo.ri_Right = 19000;
  AudioOutUnit unit;
  std::vector<uint8_t> block(4096);
  EXPECT_EQ(FillFftFilterTestBuffer(&unit, block.data(), 4096), 0);  // no project
  unit.project = w;
  unit.framesPerBuffer = 2048;
  BeginOfflineSpectralTest(kRunFilter, 2, 0);
  int16_t top = 0, bottom = 0;
  bool wrapped = false;
  for (int call = 0; call < 12; ++call) {
    ASSERT_EQ(FillFftFilterTestBuffer(&unit, block.data(), 4096), 1);
    int16_t previous = 0;
    for (size_t i = 0; i < 2048; ++i) {
      const int16_t v = static_cast<int16_t>(block[2 * i] | (block[2 * i + 1] << 8));
      top = std::max(top, v);
      bottom = std::min(bottom, v);
      // A wrapped overload jumps across the whole range between neighbours.
      if (i > 0 && std::abs(int(v) - int(previous)) > 40000) wrapped = true;
      previous = v;
    }
  }
  EndOfflineSpectralTest();
  EXPECT_EQ(top, 32767);
  EXPECT_EQ(bottom, -32768);
  EXPECT_FALSE(wrapped);
  EXPECT_EQ(unit.renderPosition, 12 * 2048);
  EXPECT_EQ(OfflineRunState().engineState, -1);
  EXPECT_EQ(Values(w, 0, 20000), tone);  // the test never writes the material
}

}  // namespace

// A notch drawn on mains hum takes it out from the first frame of the
// material to the last, for the framings and resolutions a user picks for
// hum: the filter's windows reach past both ends, and the hum must go on
// there for the notch to remove it (silence there let the hum swell back
// over the first and the last second). The programme under the hum, noise that holds no steady tone,
// stays as it was.
TEST_F(OfflineEntries, NotchedHumStaysOutFromTheFirstFrameToTheLast) {
  InstallOfflineSpectralProcessors();
  constexpr int64_t kFrames = 44100 * 8;
  constexpr double kRate = 44100.0;
  struct Case {
    int32_t n, precision, channels;
  };
  const Case cases[] = {{65536, 3, 1}, {131072, 3, 1}, {131072, 7, 2}, {32768, 7, 2}, {65536, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << " precision " << c.precision << " channels " << c.channels);
    OfflineSettings().Resolution = c.n;
    OfflineSettings().Filter_Precision = c.precision;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    float* curve = OfflineBuffers().filterStatic;
    const double binHz = kRate / c.n;
    for (int32_t k = 0; k < c.n / 2; ++k) {
      const double f = k * binHz;
      curve[k] = std::fabs(f - 50.0) <= 1.0 || std::fabs(f - 100.0) <= 1.0 || std::fabs(f - 150.0) <= 1.0 ? 0.0f : 1.0f;
    }
    ProjektInfo* w = Wave("hum", kFrames, 44100, 16, kSiRam, c.channels);
    ASSERT_NE(w, nullptr);
    std::vector<std::vector<int16_t>> programme(c.channels), in(c.channels);
    uint32_t seed = 12345;
    for (int ch = 0; ch < c.channels; ++ch) {
      programme[ch].resize(kFrames);
      in[ch].resize(kFrames);
      for (int64_t i = 0; i < kFrames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = 3000.0 * ((seed >> 8) / 16777216.0 - 0.5);
        const double hum = 4000.0 * std::sin(2 * M_PI * 50.0 * i / kRate + ch) +
                           2000.0 * std::sin(2 * M_PI * 100.0 * i / kRate + 0.3) +
                           1500.0 * std::sin(2 * M_PI * 150.0 * i / kRate + 1.1);
        programme[ch][i] = static_cast<int16_t>(std::lround(noise));
        in[ch][i] = static_cast<int16_t>(std::lround(noise + hum));
      }
      ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, ch), 0, in[ch].data(), kFrames * 2));
    }
    ASSERT_EQ(ProcessFxRange(nullptr, w, nullptr, nullptr, kFxFftFilter, 0, 0, kFrames, 0, 0, 0, nullptr, 1, 0,
                             nullptr, 0),
              1);
    for (int ch = 0; ch < c.channels; ++ch) {
      SCOPED_TRACE(ch);
      const std::vector<int16_t> out = Values(w, ch, kFrames);
      // The hum left against the programme: over the middle, and over each
      // of the first and the last two half seconds, from the first frame and
      // up to the last.
      auto left = [&](int64_t from, int64_t to) {
        double e = 0, p = 0;
        for (int64_t i = from; i < to; ++i) {
          e += (double(out[i]) - programme[ch][i]) * (double(out[i]) - programme[ch][i]);
          p += double(programme[ch][i]) * programme[ch][i];
        }
        return 10.0 * std::log10(e / p);
      };
      const double middle = left(kFrames / 2 - 22050, kFrames / 2 + 22050);
      EXPECT_LT(middle, -15.0);
      for (int64_t from : {int64_t{0}, int64_t{22050}, kFrames - 44100, kFrames - 22050}) {
        SCOPED_TRACE(from);
        EXPECT_LT(left(from, from + 22050), std::min(middle + 5.0, -15.0));
      }
    }
    FreeOfflineSpectralBuffers();
  }
}
