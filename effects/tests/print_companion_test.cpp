/*
 * Tests how the denoiser's companion object prepares for a project, analyses a noise recording
 * into spectra, and derives, backs up and restores them. The fixture builds the compound effect
 * with its engine, and results are read back through the parameter bridge as numbered buffers: 11
 * and 12 for the two channels, 13 for their mean, 14 and 16 for the backups of 11 and 13.
 * PrepareForProject usually comes first, because it makes the next AnalyseNoiseProject run even if
 * its remembered inputs are unchanged. The companion's hooks are shared state outside the fixture,
 * so they are installed and cleared around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/import/sampledata.h"
#include "engine/tests/project_test_util.h"

namespace {

using rx::projecttest::ProjectTest;

// Compares addresses while walking the list of open waves and never dereferences p, so it may be
// asked about a project that has already been closed.
bool IsOpen(const ProjektInfo* p) {
  for (const ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(rx::GetOpenWaveProjektList()); q; q = rx::ListNextAs(q))
    if (q == p) return true;
  return false;
}

// 16-bit noise whose value at frame i of channel c (one sample per
// channel, as the project model keeps a stereo wave) is gain(i, c) times a
// fixed pseudo-random sequence.
template <class Gain>
void FillNoise(ProjektInfo* wave, int64_t frames, int32_t channels, Gain gain) {
  for (int32_t c = 0; c < channels; ++c) {
    std::vector<int16_t> v(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) {
      // The position as if the channels were interleaved, so the two channels of a stereo wave get
      // different sequences. The same arguments give the same samples on each call, which lets the
      // tests compare spectra for exact equality.
      const double k = static_cast<double>(i * channels + c);
      // Gains must not exceed 1, or the product would leave the 16-bit range; a gain of 0.01 peaks
      // near 327.
      v[static_cast<size_t>(i)] = static_cast<int16_t>(gain(i, c) * 32767.0 * std::sin(0.37 * k * k));
    }
    // The length is in bytes, two per 16-bit frame. A failed ASSERT leaves this helper but not its
    // caller, which carries on with a partly filled wave.
    ASSERT_TRUE(rx::WriteSampleValues(rx::GetProjektSample(wave, c), 0, v.data(), 2 * frames)) << c;
  }
}

class DenoiserCompanion : public ProjectTest {
 protected:
  // The hooks go in before the compound is built. Both assertions guard the accessors below, which
  // dereference the companion and the engine interface without a check.
  void SetUp() override {
    ProjectTest::SetUp();
    SetDenoiserCompanionHooks(DenoiserCompanionHooks{&rx::GetActiveProject, nullptr});
    compound_ = std::make_unique<CCompoundDenoisDehiss>(203);
    ASSERT_GE(compound_->EnsureEngineInterface(), 0);
    ASSERT_NE(compound_->Companion(), nullptr);
  }
  // Undoes SetUp in reverse, so the compound is destroyed while its hooks and the project
  // environment still exist.
  void TearDown() override {
    compound_.reset();
    SetDenoiserCompanionHooks(DenoiserCompanionHooks{});
    ProjectTest::TearDown();
  }
  CDSP1& Companion() { return *compound_->Companion(); }
  CDSPEngine& Engine() { return *compound_->Interface()->Engine(); }
  CDSPParamBridge& Bridge() { return *Engine().Bridge(); }
  // Returns a copy of the first half FFT length of values, so a result can be kept and compared
  // after a later analysis has overwritten the buffer. A missing or short buffer gives an empty
  // vector; two empty vectors compare equal, which is why tests assert that a result is not empty
  // before relying on equality.
  std::vector<float> Buffer(int32_t id) {
    int32_t count = 0;
    const float* b = Bridge().GetBuffer(id, 0, &count);
    const int32_t half = Engine().FFTLength() / 2;
    if (b == nullptr || count < half) return {};
    return std::vector<float>(b, b + half);
  }
  // A negative gain2 means that the second channel uses gain1 too. Returns null if the wave cannot
  // be created, in which case nothing is filled.
  ProjektInfo* Noise(const char* name, int64_t frames, int32_t channels, float gain1, float gain2 = -1.0f) {
    ProjektInfo* w = Wave(name, frames, 44100, 16, rx::kSiRam, channels);
    if (w == nullptr) return nullptr;
    FillNoise(w, frames, channels, [&](int64_t, int32_t c) { return c == 1 && gain2 >= 0 ? gain2 : gain1; });
    return w;
  }
  std::unique_ptr<CCompoundDenoisDehiss> compound_;
};

TEST_F(DenoiserCompanion, APreparationWritesTheDefaultsOnceAndLeavesTheUsersValues) {
  CDSP1& k = Companion();
  CDSPParamBridge& b = Bridge();
  // These three values and the bypass belong to the user. They differ from the settings changed
  // below in that the preparation must leave them alone.
  b.SetDenoiserParameter("mix", 40.0f);
  b.SetDenoiserParameter("ampfaktor", 3.5f);
  b.SetDenoiserParameter("inversflag", 1.0f);
  k.SetDenoising(false);
  SpectrumViewSettings& v = Engine().Graph().denoiserView;
  // The settings the preparation does own start at values unlike their defaults, so a default
  // found afterwards must have been written by it.
  k.TimeSettings().Attack = 7.0f;
  k.TimeSettings().Release = 70.0f;
  k.TimeSettings().Smooth = 4.0f;
  v.Filter_Precision = 9;
  v.Zoomy = 99;
  // Has to be asked before the first preparation, which clears it.
  ASSERT_TRUE(k.DefaultsPending());
  k.PrepareForProject();

  EXPECT_EQ(k.TimeSettings().Attack, 1.0f);
  EXPECT_EQ(k.TimeSettings().Release, 10.0f);
  EXPECT_EQ(k.TimeSettings().Smooth, 1.0f);
  EXPECT_EQ(k.TimeSettings().cleanupBase, -65.0f);
  // Holding each value as a double lets integer and float settings share one table. The values are
  // copied when the table is built, so it has to stand after the preparation; the name tells which
  // row failed.
  struct Field {
    const char* name;
    double got, want;
  } fields[] = {
      {"Resolution", static_cast<double>(v.Resolution), static_cast<double>(Engine().FFTLength())},
      {"Filter_Precision", static_cast<double>(v.Filter_Precision), 3},
      {"Analyse_Accuracy", static_cast<double>(v.Analyse_Accuracy), 1},
      {"Analyse_Precision", static_cast<double>(v.Analyse_Precision), 0},
      {"Drawmode", static_cast<double>(v.Drawmode), 1},
      {"Freq_lin_vs_log", static_cast<double>(v.Freq_lin_vs_log), 1},
      {"dB_lin_vs_log", static_cast<double>(v.dB_lin_vs_log), 2},
      {"Notes_vs_kHz", static_cast<double>(v.Notes_vs_kHz), 1},
      {"Threshold", static_cast<double>(v.Threshold), -120},
      {"Edit_Mode", static_cast<double>(v.Edit_Mode), 3},
      {"Max_Range", static_cast<double>(v.Max_Range), 6},
      {"Min_Range", static_cast<double>(v.Min_Range), -152},
      {"Channels", static_cast<double>(v.Channels), 3},
      {"Gitter", static_cast<double>(v.Gitter), 2},
      {"Number_Figures", static_cast<double>(v.Number_Figures), 2},
      {"Morph_Mode", static_cast<double>(v.Morph_Mode), 2},
      {"Anal_Frames", static_cast<double>(v.Anal_Frames), 1},
      {"Zoomx", static_cast<double>(v.Zoomx), 0},
      {"Zoomy", static_cast<double>(v.Zoomy), 50},
      {"Scrollx", v.Scrollx, 1.0},
      {"Scrolly", v.Scrolly, 50.0},
      {"Zoomy_Filter", v.Zoomy_Filter, 0.0},
      {"Mode", static_cast<double>(v.Mode), 1},
      {"inputFftSize", static_cast<double>(k.ProcessState().inputFftSize), static_cast<double>(Engine().FFTLength())},
      {"outputFftSize", static_cast<double>(k.ProcessState().outputFftSize), static_cast<double>(Engine().FFTLength())},
      {"zoomLevel", static_cast<double>(Engine().Graph().mapping.zoomLevel), 0},
  };
  for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
  // The user's strength, reduction and switches are not the preparation's.
  EXPECT_EQ(b.GetDenoiserParameter("mix"), 40.0f);
  EXPECT_EQ(b.GetDenoiserParameter("ampfaktor"), 3.5f);
  EXPECT_EQ(b.GetDenoiserParameter("inversflag"), 1.0f);
  EXPECT_TRUE(compound_->Denoiser()->IsBypassed());
  EXPECT_TRUE(k.IsInverse());

  // The next opening of the rack keeps what the user set since.
  EXPECT_FALSE(k.DefaultsPending());
  // 7 and 5 differ from the defaults 1 and 3, so a second writing of the defaults would show.
  k.TimeSettings().Attack = 7.0f;
  v.Filter_Precision = 5;
  k.PrepareForProject();
  EXPECT_EQ(k.TimeSettings().Attack, 7.0f);
  EXPECT_EQ(v.Filter_Precision, 5);

  k.SetDenoising(false);
  k.SetDenoising(true);
  EXPECT_FALSE(compound_->Denoiser()->IsBypassed());
}

TEST_F(DenoiserCompanion, APreparationBindsTheActiveProjectAndClosesTheTakenPrint) {
  CDSP1& k = Companion();
  // The rate is used both to create the wave and as the expected mapping rate; without an active
  // project the mapping falls back to a rate of 1.
  struct Case {
    bool active;
    int32_t rate;
  } cases[] = {{false, 1}, {true, 48000}, {true, 22050}};
  for (const Case& c : cases) {
    ProjektInfo* w = c.active ? Wave("material", 1000, c.rate) : nullptr;
    rx::SetActiveProject(w);
    ProjektInfo* print = Noise("print", 5000, 1, 0.01f);
    ASSERT_NE(print, nullptr);
    // From here the companion owns the print and closes it, either at the next preparation or when
    // another print is adopted.
    k.AdoptNoisePrintProject(print);
    ASSERT_TRUE(k.HasNoisePrintProject());
    k.PrepareForProject();
    EXPECT_EQ(k.Project(), w) << c.rate;
    EXPECT_EQ(k.Target().project, w);
    EXPECT_EQ(Engine().Graph().mapping.sampleRate, c.rate);
    EXPECT_EQ(k.MarkedRangeMode(), 1);
    EXPECT_EQ(k.NoiseSampleProject(), nullptr);
    // Forgotten and closed: it no longer stays open unseen.
    EXPECT_FALSE(k.HasNoisePrintProject());
    // The print pointer may dangle by now, so it is used for nothing but the address comparison.
    EXPECT_FALSE(IsOpen(print)) << c.rate;
    // No FFT size or precision equals -100, so these marks and the reanalyse flag make the next
    // analysis run.
    EXPECT_EQ(k.Analysis().lastFftSize, -100);
    EXPECT_EQ(k.Analysis().lastPrecision, -100);
    EXPECT_EQ(k.Analysis().reanalyse, 1);
    // Leaves no active project behind for the next round or for the teardown.
    rx::SetActiveProject(nullptr);
  }
  // A second take closes the first.
  ProjektInfo* first = Noise("first", 5000, 1, 0.01f);
  ProjektInfo* second = Noise("second", 5000, 1, 0.01f);
  k.AdoptNoisePrintProject(first);
  k.AdoptNoisePrintProject(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  EXPECT_EQ(k.NoisePrintProject(), second);
}

TEST_F(DenoiserCompanion, OpeningTheDenoisersModulePreparesForTheActiveProject) {
  ProjektInfo* w = Wave("song", 1000, 48000);
  rx::SetActiveProject(w);
  ProjektInfo* print = Noise("print", 5000, 1, 0.01f);
  Companion().AdoptNoisePrintProject(print);
  // Opening the dialog has to do the same work as a direct PrepareForProject: bind the active
  // wave, take over its rate and close the adopted print.
  ASSERT_EQ(compound_->Denoiser()->BeforeOpenDialog(), 0);
  EXPECT_EQ(Companion().Project(), w);
  EXPECT_EQ(Engine().Graph().mapping.sampleRate, 48000);
  EXPECT_FALSE(IsOpen(print));
  EXPECT_EQ(compound_->Denoiser()->AfterOpenDialog(), 0);
  rx::SetActiveProject(nullptr);
}

TEST_F(DenoiserCompanion, AnalysisFillsBothChannelsAndTheMean) {
  CDSP1& k = Companion();
  const int32_t half = Engine().FFTLength() / 2;
  struct Case {
    const char* name;
    int32_t channels;
    float gain1, gain2;
  } cases[] = {
      {"mono", 1, 0.02f, -1.0f},
      {"stereo", 2, 0.01f, 0.2f},  // one sample per channel, the second 20 times louder
  };
  for (const Case& c : cases) {
    // Needed in each round: FFT size, precision and list choice are the same for both cases, so
    // without it the stereo wave would be skipped and the mono spectra would stay.
    k.PrepareForProject();
    ProjektInfo* p = Noise(c.name, 30000, c.channels, c.gain1, c.gain2);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(k.AnalyseNoiseProject(p)) << c.name;
    const std::vector<float> a = Buffer(11), b = Buffer(12), mean = Buffer(13);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(mean.empty());
    for (int32_t i = 0; i < half; ++i) {
      // A mono print puts one spectrum into all three buffers, so the values must be identical.
      // For stereo the mean is computed, hence the tolerant comparison.
      if (c.channels == 1) {
        ASSERT_EQ(a[i], mean[i]) << c.name << i;
        ASSERT_EQ(b[i], mean[i]) << c.name << i;
      } else {
        ASSERT_FLOAT_EQ(mean[i], 0.5f * (a[i] + b[i])) << c.name << i;
      }
    }
    if (c.channels == 2) {
      // The second channel is 20 times louder (0.2 against 0.01). Asking for a factor of 10 at one
      // bin leaves room for the different noise sequences.
      EXPECT_GT(b[half / 3], 10.0f * a[half / 3]);
    } else {
      EXPECT_GT(a[half / 3], 0.0f);
    }
    EXPECT_EQ(k.Analysis().secondChannelAnalysed, c.channels == 2 ? 1 : 0);
    EXPECT_EQ(k.Analysis().lastFftSize, Engine().Graph().denoiserView.Resolution);
    EXPECT_EQ(k.Analysis().lastPrecisionCopy, Engine().Graph().denoiserView.Filter_Precision);
  }
}

TEST_F(DenoiserCompanion, UnchangedInputsSkipTheAnalysisUntilTheNextPreparation) {
  CDSP1& k = Companion();
  ProjektInfo* quiet = Noise("quiet", 20000, 1, 0.01f);
  ProjektInfo* loud = Noise("loud", 20000, 1, 0.2f);
  k.PrepareForProject();
  ASSERT_TRUE(k.AnalyseNoiseProject(quiet));
  const std::vector<float> first = Buffer(11);
  ASSERT_FALSE(first.empty());
  // Same precision, FFT size and list choice: the spectra stay.
  ASSERT_TRUE(k.AnalyseNoiseProject(loud));
  // The loud print is 20 times stronger, so an analysis would have changed the buffer. The project
  // is not among the remembered inputs; handing over another one does not trigger a run by itself.
  EXPECT_EQ(Buffer(11), first);
  EXPECT_EQ(k.Analysis().reanalyse, 0);
  // A changed list choice runs it again.
  k.Analysis().listChoice = 3;
  ASSERT_TRUE(k.AnalyseNoiseProject(loud));
  const std::vector<float> loudPrint = Buffer(11);
  EXPECT_GT(loudPrint[100], 10.0f * first[100]);
  // After a preparation it always runs.
  ASSERT_TRUE(k.AnalyseNoiseProject(quiet));
  EXPECT_EQ(Buffer(11), loudPrint);
  k.PrepareForProject();
  ASSERT_TRUE(k.AnalyseNoiseProject(quiet));
  EXPECT_EQ(Buffer(11), first);
}

TEST_F(DenoiserCompanion, ALongPrintIsEstimatedFromItsFirstFrames) {
  CDSP1& k = Companion();
  // Builds a mono print that turns loud at frame loudFrom and returns its left spectrum. Both
  // numbers go into the name to keep the waves apart, and the preparation inside forces an
  // analysis for each one. In mono the sequence depends on the frame index alone, so prints of
  // different lengths begin with identical samples.
  auto printOf = [&](int64_t frames, int64_t loudFrom) {
    const std::string name = "long" + std::to_string(frames) + "_" + std::to_string(loudFrom);
    ProjektInfo* p = Wave(name.c_str(), frames);
    FillNoise(p, frames, 1, [&](int64_t i, int32_t) { return i >= loudFrom ? 0.2f : 0.01f; });
    k.PrepareForProject();
    EXPECT_TRUE(k.AnalyseNoiseProject(p));
    return Buffer(11);
  };
  // loudFrom lies far beyond the last frame, so this reference print is quiet throughout.
  const std::vector<float> quiet = printOf(20000, 1 << 30);
  // One frame above 100000 switches to the short estimate, and the loud part starts just behind
  // it, so the spectra must be equal bit for bit.
  EXPECT_EQ(printOf(100001, 20000), quiet);  // only the first 20000 frames count
  // Here 80000 of the 100000 frames are loud. The quiet start pulls the result down, so the factor
  // asked for is 4 and not the full 20.
  EXPECT_GT(printOf(100000, 20000)[100], 4.0f * quiet[100]);  // exactly 100000: all of them
}

TEST_F(DenoiserCompanion, TheNoiseCurveIsStrengthTimesTheAnalysis) {
  CDSP1& k = Companion();
  const int32_t n = Engine().FFTLength();
  ProjektInfo* p = Noise("print", 20000, 1, 0.05f);
  struct Case {
    float strength, smooth;
  } cases[] = {{1.0f, 0.0f}, {2.5f, 0.0f}, {0.0f, 0.0f}, {2.5f, 3.0f}};
  for (const Case& c : cases) {
    k.PrepareForProject();
    // The settings follow the preparation because the first one writes the default Smooth of 1,
    // which would replace the value of the case.
    Bridge().SetDenoiserParameter("ampfaktor", c.strength);
    k.TimeSettings().Smooth = c.smooth;
    ASSERT_TRUE(k.AnalyseNoiseProject(p));
    std::vector<float>& curve = k.NoiseCurve();
    ASSERT_EQ(curve.size(), static_cast<size_t>(n));
    // The upper half of the N-float curve belongs to nobody here.
    for (int32_t i = n / 2; i < n; ++i) curve[static_cast<size_t>(i)] = -7.0f;
    k.RefreshNoiseCurve();
    const std::vector<float> analysis = Buffer(13);
    double differs = 0;
    for (int32_t i = 0; i < n / 2; ++i) {
      const float want = c.strength * analysis[static_cast<size_t>(i)];
      if (c.smooth == 0.0f) {
        // Without smoothing the curve is a plain product, so it is compared exactly; strength 0
        // must give a curve of zeros.
        ASSERT_EQ(curve[static_cast<size_t>(i)], want) << c.strength << " " << i;
      } else {
        differs += std::fabs(curve[static_cast<size_t>(i)] - want);
      }
    }
    if (c.smooth == 0.0f) {
      for (int32_t i = n / 2; i < n; ++i) ASSERT_EQ(curve[static_cast<size_t>(i)], -7.0f) << i;
    } else {
      // The smoothed shape is not pinned down, only that it departs from the plain product
      // somewhere.
      EXPECT_GT(differs, 0.0) << "smoothing changed nothing";
    }
  }
}

}  // namespace

namespace {

// CountRepaint takes no argument that could carry a counter, so the count lives in a global, which
// the test zeroes just before the call it measures.
int g_repaints = 0;
bool CountRepaint() {
  ++g_repaints;
  return true;
}

// The print taken from the material is backed up; another print replaces
// the spectra; restoring brings back the taken print's analysis spectrum
// and level range, not its channel spectra, and repaints the display.
TEST_F(DenoiserCompanion, RestoringBringsBackTheBackedUpAnalysisAndRangeOnly) {
  // Replaces the fixture's hooks with a set that also has the repaint callback; TearDown clears it
  // again.
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{&rx::GetActiveProject, nullptr, &CountRepaint});
  CDSP1& k = Companion();
  k.PrepareForProject();
  ProjektInfo* taken = Noise("taken", 30000, 1, 0.02f);
  ProjektInfo* other = Noise("other", 30000, 2, 0.2f, 0.1f);
  ASSERT_NE(taken, nullptr);
  ASSERT_NE(other, nullptr);
  Bridge().SetDenoiserParameter("SpektrMin", 3.0f);
  Bridge().SetDenoiserParameter("SpektrMax", 3000.0f);
  // Analyses the print itself, as no AnalyseNoiseProject came before: afterwards 11 and 13 are
  // filled and 14 and 16 hold their copies. The level range of 3 to 3000 set above is kept along
  // with them.
  k.BackupNoiseSpectra(taken);
  const std::vector<float> takenMean = Buffer(13);
  ASSERT_FALSE(takenMean.empty());
  EXPECT_EQ(Buffer(16), takenMean);
  EXPECT_EQ(Buffer(14), Buffer(11));
  EXPECT_EQ(Bridge().GetDenoiserParameter("NoisePrintFFTSize"), static_cast<float>(Engine().FFTLength()));
  k.Analysis().listChoice = 1;  // another entry of the list: analysed anew
  ASSERT_TRUE(k.AnalyseNoiseProject(other));
  const std::vector<float> otherLeft = Buffer(11), otherRight = Buffer(12);
  ASSERT_NE(Buffer(13), takenMean);
  // Moves the range away from the saved one, so that finding 3 and 3000 again proves the restore
  // wrote both ends.
  Bridge().SetDenoiserParameter("SpektrMin", 9.0f);
  Bridge().SetDenoiserParameter("SpektrMax", 9000.0f);
  // Any repaint from the analysis above must not count; the single one expected belongs to the
  // restore.
  g_repaints = 0;
  k.RestoreNoiseSpectra();
  EXPECT_EQ(Buffer(13), takenMean);
  EXPECT_EQ(Buffer(11), otherLeft);
  EXPECT_EQ(Buffer(12), otherRight);
  EXPECT_EQ(Bridge().GetDenoiserParameter("SpektrMin"), 3.0f);
  EXPECT_EQ(Bridge().GetDenoiserParameter("SpektrMax"), 3000.0f);
  EXPECT_EQ(g_repaints, 1);
}

TEST_F(DenoiserCompanion, APreparationLaysOutTheDenoiserGraph) {
  SpectrumGraph& g = Engine().Graph();
  // Wipes what the engine may have laid out already, so that the values below can only come from
  // the preparation.
  g.layout = GraphLayout{};
  Companion().PrepareForProject();
  const GraphLayout& l = g.layout;
  EXPECT_EQ(l.homeRect.top, 10);
  EXPECT_EQ(l.homeRect.bottom, 10);
  EXPECT_EQ(l.workingRect.left, l.homeRect.left);
  EXPECT_EQ(l.colours[kGraphGrid], 0x008000u);
  EXPECT_EQ(l.colours[kGraphFilter1], 0x0000FFu);
  EXPECT_EQ(l.colours[kGraphIn1], 0x00FFFFu);
  EXPECT_EQ(l.hzTicks, 5);
  EXPECT_EQ(l.noteTicks, 12);
  EXPECT_EQ(l.levelDivisions, 4);
  EXPECT_EQ(l.gainDivisions, 8);
  EXPECT_EQ(Companion().ProcessState().levelReference, 1000.0f);
}

}  // namespace
