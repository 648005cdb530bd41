// The sound clone through the FFT filter's command entry, as the rack's
// module drives it on a playing chain: learning the material under the
// start cursor (command 6), saving it as a preset (9) and applying such a
// preset to other material (8), with the questions and refusals the user
// sees; and the curve operations of an engine that build the filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/dsp/offline_curve_ops.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/simulation_analysis.h"
#include "effects/tests/playing_chain.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/core/failure.h"
#include "engine/import/sampledata.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/base/profile.h"

namespace {

using rx::ProjektInfo;
using rx::projecttest::ProjectTest;

constexpr int32_t kRate = 44100;
constexpr int64_t kFrames = 3 * kRate;

// Deterministic material: white noise, the same noise through a one-pole
// low-pass (little above a few hundred hertz), or silence.
enum class Sound { kWhite, kDark, kSilent };
std::vector<int16_t> Make(Sound s, int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  uint32_t x = 12345u;
  double low = 0.0;
  for (auto& value : v) {
    x = x * 1664525u + 1013904223u;
    const double white = (static_cast<double>(x >> 8) / 8388608.0 - 1.0) * 8000.0;
    low += 0.05 * (white - low);
    value = s == Sound::kSilent ? 0 : static_cast<int16_t>(s == Sound::kWhite ? white : 4.0 * low);
  }
  return v;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class SoundClone : public ProjectTest {
 protected:
  void SetUp() override {
    home_ = Folder() + "home";
    std::filesystem::create_directories(home_);
    const char* old = std::getenv("RESTORIX_HOME");
    hadHome_ = old != nullptr;
    oldHome_ = hadHome_ ? old : "";
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    ProjectTest::SetUp();
    auto* compound = new CCompoundDenoisDehiss(203);
    chain_ = std::make_unique<PlayingChain>(compound, kRate);
    filter_ = compound->Filter();
    ASSERT_NE(filter_, nullptr);
    filter_->SetOn(true);
    arrangement_ = Arrangement("arrangement", 1, kRate, 10 * kFrames);
    ASSERT_NE(arrangement_, nullptr);
    rx::SelectProjectMixState(arrangement_);
  }
  void TearDown() override {
    if (held_ != nullptr) {
      held_->ple_Effects = nullptr;
      held_->ple_EffectCount = 0;
    }
    rx::SelectProjectMixState(nullptr);
    chain_.reset();
    ProjectTest::TearDown();
    if (hadHome_) setenv("RESTORIX_HOME", oldHome_.c_str(), 1);
    else unsetenv("RESTORIX_HOME");
  }
  // An object at `start` playing a new wave of the sound.
  rx::PlayListEntry* Place(Sound s, int64_t start, const char* name) {
    ProjektInfo* w = Wave(name, kFrames, kRate, 16, rx::kSiRam, 1);
    if (w == nullptr) return nullptr;
    const std::vector<int16_t> v = Make(s, kFrames);
    if (!rx::WriteSampleValues(rx::GetProjektSample(w, 0), 0, v.data(), 2 * kFrames)) return nullptr;
    return rx::projecttest::PlaceObject(rx::GetProjektSample(arrangement_, 0), w, start, start + kFrames);
  }
  void Cursor(int64_t left, int64_t right) {
    arrangement_->pi_RangeInfo.ri_Left = left;
    arrangement_->pi_RangeInfo.ri_Right = right;
  }
  CDSPParamBridge* Bridge() {
    CDSPParamBridge* b = nullptr;
    return filter_->GetEngineObject(1, reinterpret_cast<void**>(&b)) == 0 ? b : nullptr;
  }
  std::vector<float> Buffer(int32_t id) {
    int32_t count = 0;
    const float* data = Bridge()->GetFilterBuffer(id, 2048, &count);
    return data != nullptr ? std::vector<float>(data, data + count) : std::vector<float>{};
  }
  int Command(int code, std::string path = "") {
    path.resize(std::max<size_t>(path.size() + 1, 260));
    return filter_->GetEngineObject(code, reinterpret_cast<void**>(path.data()));
  }
  // The message boxes shown.
  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions())
      if (q.kind == rx::platform::ScriptedUserBridge::Asked::kMessageBox) out.push_back(q.text);
    return out;
  }
  // The mean of filter gains over a bin span.
  static double Mean(const std::vector<float>& v, size_t from, size_t to) {
    double s = 0.0;
    for (size_t i = from; i < to; ++i) s += v[i];
    return s / static_cast<double>(to - from);
  }

  std::string home_, oldHome_;
  bool hadHome_ = false;
  std::unique_ptr<PlayingChain> chain_;
  CVirtualFFT_Filter* filter_ = nullptr;
  ProjektInfo* arrangement_ = nullptr;
  rx::PlayListEntry* held_ = nullptr;
};

TEST_F(SoundClone, LearningTakesTheObjectUnderTheStartCursorOrNothing) {
  ASSERT_TRUE(chain_->Prepared());
  ASSERT_NE(Place(Sound::kWhite, 1000, "white"), nullptr);
  ASSERT_NE(Bridge(), nullptr);
  struct Case {
    int64_t left, right;
    bool mixer;
    int answer;
    const char* told;  // what the user is told, or null
  } cases[] = {
      {5000, 5000, true, 0, nullptr},  // no range: 20 s, cut where the object's source ends
      {500, 500, true, -2, "The start cursor is not in the range of any object!"},
      {1000 + kFrames, 1000 + kFrames, true, -2, "The start cursor is not in the range of any object!"},
      {5000, 5000, false, -2, "INTERNAL ERROR: No arrangement project found."},
  };
  for (const Case& c : cases) {
    bridge_->bridge.ClearQuestions();
    filter_->SetParameterValueById(29, 0.0f, false, true);
    {
      int32_t count = 0;
      float* b = Bridge()->GetFilterBuffer(29, 2048, &count);
      std::fill(b, b + count, 0.25f);
    }
    const std::vector<float> before = Buffer(29);
    Cursor(c.left, c.right);
    rx::SelectProjectMixState(c.mixer ? arrangement_ : nullptr);
    EXPECT_EQ(filter_->GetEngineObject(6, nullptr), c.answer) << c.left;
    const std::vector<std::string> said = Said();
    if (c.told != nullptr) {
      ASSERT_EQ(said.size(), 1u) << c.left;
      EXPECT_EQ(said[0], c.told);
      EXPECT_EQ(Buffer(29), before) << "a failed learn keeps the old spectrum";
      EXPECT_FLOAT_EQ(filter_->GetParameterValueById(29), 0.0f);
    } else {
      EXPECT_TRUE(said.empty()) << said[0];
      const std::vector<float> learned = Buffer(29);
      // White noise: a level in every bin, flat within a few dB away from
      // the lowest bins; the shown analysis is a copy of it.
      EXPECT_GT(Mean(learned, 10, 100), 0.0);
      EXPECT_NEAR(Mean(learned, 800, 1000) / Mean(learned, 10, 100), 1.0, 0.3);
      const std::vector<float> shown = Buffer(13);
      ASSERT_GE(shown.size(), 1024u);
      EXPECT_TRUE(std::equal(learned.begin(), learned.begin() + 1024, shown.begin()));
      EXPECT_FLOAT_EQ(filter_->GetParameterValueById(29), 1.0f);
    }
    // The range the analysis marked is given back.
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Right, c.right);
  }
  rx::SelectProjectMixState(arrangement_);
}

TEST_F(SoundClone, ALearnedPresetTurnsOtherMaterialTowardsItsSpectrum) {
  ASSERT_NE(Place(Sound::kWhite, 1000, "white"), nullptr);
  ASSERT_NE(Place(Sound::kDark, 1000 + 2 * kFrames, "dark"), nullptr);
  ASSERT_NE(Place(Sound::kSilent, 1000 + 4 * kFrames, "silent"), nullptr);
  Cursor(2000, 2000 + 2 * kRate);
  ASSERT_EQ(filter_->GetEngineObject(6, nullptr), 0);
  const std::string preset = rx::GetPresetFolder("") + "SOUND CLONE.frf";
  ASSERT_EQ(Command(9, preset), 0);
  // The preset as the clone writes it: its settings, the simulation keys
  // and the learned spectrum beside it.
  EXPECT_EQ(Slurp(preset),
            "[FFT-Filter-Parameter]\r\nUserSaved=1\r\nMix=20.000000\r\nMixold=20.000000\r\nLevelFigure=0.000000\r\n"
            "Vol2old=0.000000\r\nBypFilter=0\r\nScrollY=0\r\nScrollX=0\r\nScrollYFilter=714\r\nZoomX=0\r\n"
            "Resolution=2048\r\nDrawmode=1\r\nShowNotes=1\r\nFreq_lin_vs_log=2\r\ndB_lin_vs_log=1\r\n"
            "SpectralSim=1\r\nFFTSize=2048\r\nFFTSampleRate=44100\r\n");
  const std::vector<float> learned = Buffer(29);
  std::string curve(reinterpret_cast<const char*>(learned.data()), 4096);
  EXPECT_EQ(Slurp(preset + "x"), curve);

  // Applied to the dark material: the filter lifts the highs it lacks, the
  // filter's recorded level and strength are reset, and the chain plays on.
  Cursor(1000 + 2 * kFrames + 500, 1000 + 2 * kFrames + 500 + 2 * kRate);
  filter_->SetParameterValueById(9, 3.0f, false, true);
  ASSERT_EQ(Command(8, preset), 0);
  std::vector<float> f = Buffer(10);
  EXPECT_GT(Mean(f, 600, 1000), 20.0 * Mean(f, 2, 8));
  for (size_t i = 0; i < 1024; ++i) {
    ASSERT_GE(f[i], 1e-6f) << i;
    ASSERT_LE(f[i], 10000.0f) << i;
  }
  EXPECT_FLOAT_EQ(filter_->GetParameterValueById(9), 0.0f);
  EXPECT_FLOAT_EQ(filter_->GetParameterValueById(30), 20.0f);
  std::vector<float> block(2 * 4096, 0.1f);
  EXPECT_TRUE(chain_->Run(&block, 1024));

  // Silence has no spectrum to turn: the apply fails and the filter is flat.
  Cursor(1000 + 4 * kFrames + 500, 1000 + 4 * kFrames + 500);
  EXPECT_EQ(Command(8, preset), -2);
  f = Buffer(10);
  EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](float g) { return g == 1.0f; }));
}

TEST_F(SoundClone, ApplyingToTheObjectThatHoldsTheFilterAsksWhenTheCursorIsOutsideIt) {
  ASSERT_NE(Place(Sound::kWhite, 1000, "white"), nullptr);
  held_ = Place(Sound::kDark, 1000 + 2 * kFrames, "dark");
  ASSERT_NE(held_, nullptr);
  Cursor(2000, 2000);
  ASSERT_EQ(filter_->GetEngineObject(6, nullptr), 0);
  const std::string preset = rx::GetPresetFolder("") + "SOUND CLONE.frf";
  ASSERT_EQ(Command(9, preset), 0);
  // The dark object's chain holds the filter; the cursor stays on the
  // white one, left of it.
  static CAudioEffect* holder[1];
  holder[0] = filter_;
  held_->ple_Effects = holder;
  held_->ple_EffectCount = 1;
  const std::string asked = "The start cursor is not in the range of the object to be analyzed!\nDo you wish to continue?";
  for (int answer : {rx::mb::kIdNo, rx::mb::kIdYes}) {
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueMessageBoxAnswer(answer);
    Cursor(2000, 2000);
    EXPECT_EQ(Command(8, preset), answer == rx::mb::kIdYes ? 0 : -2);
    std::vector<rx::platform::ScriptedUserBridge::Asked> q;
    for (const auto& a : bridge_->bridge.Questions())
      if (a.kind == rx::platform::ScriptedUserBridge::Asked::kMessageBox) q.push_back(a);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].text, asked);
    EXPECT_EQ(q[0].flags & 0x10Fu, 0x104u) << "Yes/No with No as the default";
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Left, 2000);
  }
  // Yes analysed the dark object from its start: the highs are lifted.
  const std::vector<float> f = Buffer(10);
  EXPECT_GT(Mean(f, 600, 1000), 20.0 * Mean(f, 2, 8));
}

TEST_F(SoundClone, TheStretchIsCopiedOnlyFromThePartOfTheSourceTheObjectPlays) {
  rx::PlayListEntry* o = Place(Sound::kWhite, 1000, "white");
  ASSERT_NE(o, nullptr);
  o->ple_SourceOffset = 1000;  // the object plays source frames 1000 .. kFrames
  struct Case {
    int64_t first, count, made;  // made 0: no project
  } cases[] = {
      {1000, 5000, 5000},
      {kFrames - 300, 5000, 300},  // cut where the source ends
      {999, 5000, 0},              // before the part played
      {kFrames, 10, 0},            // at its end
      {2000, 0, 0},
      // Positions and counts past 32 bits are not cut down to their low
      // words (which would read 1000 and 10).
      {(int64_t{1} << 32) + 1000, 5000, 0},
      {1000, (int64_t{1} << 32) + 10, kFrames - 1000},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = CopyObjectRangeToNoiseProject(arrangement_, o, c.first, c.count);
    EXPECT_EQ(p != nullptr ? p->pi_Length : 0, c.made) << c.first;
    if (p == nullptr) continue;
    // The copy holds the source's frames from `first` on.
    float got = 0.0f, want = 0.0f;
    ASSERT_TRUE(ReadSampleValues16(rx::GetProjektSample(p, 0), 0, 1, 1, &got));
    ASSERT_TRUE(ReadSampleValues16(o->ple_SI, c.first, 1, 1, &want));
    EXPECT_EQ(got, want);
    rx::CloseProjekt(p, 1);
  }
  // The spectrum needs one whole frame of a power-of-two size.
  ProjektInfo* shortOne = CopyObjectRangeToNoiseProject(arrangement_, o, 1000, 2047);
  ASSERT_NE(shortOne, nullptr);
  std::vector<float> spectrum(4096, -1.0f);
  EXPECT_FALSE(AnalyseProjectSpectrum(shortOne, spectrum.data(), 2048));
  EXPECT_FALSE(AnalyseProjectSpectrum(shortOne, spectrum.data(), 1000));
  EXPECT_EQ(spectrum[5], -1.0f);
  EXPECT_TRUE(AnalyseProjectSpectrum(shortOne, spectrum.data(), 1024));
  EXPECT_GT(spectrum[5], 0.0f);
  EXPECT_EQ(spectrum[700], 0.0f);  // above n / 2: nothing
  rx::CloseProjekt(shortOne, 1);
}

// ---- the engine's curve operations ----

class EngineCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(compound_.EnsureEngineInterface(), 0);
    engine_ = compound_.Interface()->Engine();
    ASSERT_NE(engine_, nullptr);
    engine_->Graph().filterView.Resolution = kN;
    store_ = engine_->FilterCurveArrays();
    ASSERT_NE(store_, nullptr);
    int32_t count = 0;
    shown_ = engine_->Bridge()->GetFilterBuffer(13, kN, &count);
    ASSERT_NE(shown_, nullptr);
  }
  static constexpr int32_t kN = 2048, kBins = kN / 2;
  CCompoundDenoisDehiss compound_{203};
  CDSPEngine* engine_ = nullptr;
  FilterCurveStore* store_ = nullptr;
  float* shown_ = nullptr;  // the analysis of the static set
};

TEST_F(EngineCurves, CopyingTheAnalysisActsOnTheCurrentSetOnly) {
  std::vector<float> analysis(kBins + 2, 2.0f), filter(kBins + 2, 0.5f);
  // A missing array changes nothing.
  engine_->CopyAnalysisToFilter(nullptr, analysis.data(), true);
  engine_->CopyAnalysisToFilter(filter.data(), nullptr, true);
  EXPECT_EQ(filter, std::vector<float>(kBins + 2, 0.5f));
  // Mode 2 without allSets: no filter changes, only the static output.
  std::fill(store_->filterStart, store_->filterStart + kBins, 3.0f);
  engine_->Graph().filterView.Mode = 2;
  engine_->CopyAnalysisToFilter(filter.data(), analysis.data(), false);
  EXPECT_FLOAT_EQ(filter[10], 0.5f);
  EXPECT_FLOAT_EQ(store_->filterStart[10], 3.0f);
  EXPECT_FLOAT_EQ(store_->outStatic[10], 1.0f);  // 2 x 0.5, below the analysis level
  // Mode 1: the filter becomes the analysis; the output 4 is then limited
  // to the analysis level (2) and the filter rederived.
  engine_->Graph().filterView.Mode = 1;
  engine_->CopyAnalysisToFilter(filter.data(), analysis.data(), false);
  EXPECT_NEAR(store_->outStatic[10], 2.0f, 1e-5f);
  EXPECT_NEAR(filter[10], 1.0f, 1e-5f);
}

TEST_F(EngineCurves, LimitingNeverRaisesAndWithAllSetsTheEndAnalysisBounds) {
  struct Case {
    float out, analysis, end;
    bool allSets;
    float wantOut;
  } cases[] = {
      {4.0f, 2.0f, 0.0f, false, 2.0f},       // above: scaled down to the analysis
      {1.0f, 2.0f, 0.0f, false, 1.0f},       // below: never raised
      {2.0f, 2.0f, 0.0f, false, 2.0f},       // at the bound: unchanged
      {4.0f, 2.0f, 3.0f, true, 3.0f},        // the end analysis is the larger bound
      {4.0f, 2.0f, 3.0f, false, 2.0f},       // without allSets it does not count
  };
  for (const Case& c : cases) {
    std::vector<float> analysis(kBins, c.analysis), filter(kBins, 7.0f);
    std::fill(store_->outStatic, store_->outStatic + kBins, c.out);
    std::fill(store_->inEnd, store_->inEnd + kBins, c.end);
    engine_->LimitFilterGain(analysis.data(), filter.data(), c.allSets);
    EXPECT_NEAR(store_->outStatic[5], c.wantOut, 1e-5f) << c.out << " " << c.end;
    // The filter is rederived only when the output was lowered.
    EXPECT_NEAR(filter[5], c.wantOut == c.out ? 7.0f : c.wantOut / c.analysis, 1e-5f) << c.out;
  }
}

TEST_F(EngineCurves, TheRatioIsNormalisedAtTheLowEndAndAnExactlyFlatCurveCopiesTheAnalysis) {
  // Edit mode 3: an own curve of exactly 1 copies the analysis into the
  // output; any other value, even 0.9999999, rederives from the output.
  struct Case {
    float scale;
    bool copied;
  } cases[] = {{1.0f, true}, {0.9999999f, false}};
  for (const Case& c : cases) {
    engine_->Graph().filterView.Edit_Mode = 3;
    std::vector<float> source(kN + 2, 100.0f), target(kN + 2), ratio(kN + 2, 0.0f);
    for (int32_t i = 0; i < kN; ++i) target[static_cast<size_t>(i)] = 100.0f * c.scale;
    std::fill(shown_, shown_ + kBins, 4.0f);
    std::fill(store_->outStatic, store_->outStatic + kBins, 3.0f);
    engine_->ComputeSpectrumRatio(target.data(), source.data(), ratio.data(), false);
    const float own = engine_->OwnFilterCurve()[100];
    if (c.copied) {
      EXPECT_EQ(own, 1.0f);
      EXPECT_EQ(store_->outStatic[100], 4.0f);
    } else {
      EXPECT_NE(own, 1.0f);
      EXPECT_EQ(store_->outStatic[100], 3.0f);
      EXPECT_FLOAT_EQ(engine_->OwnFilterCurve()[100], 0.75f);
    }
  }
  // A rising ratio: the mean of bins 1..7 becomes 1.
  engine_->Graph().filterView.Edit_Mode = 2;
  std::vector<float> source(kN + 2, 1.0f), target(kN + 2), ratio(kN + 2, 0.0f);
  for (int32_t i = 0; i < kN; ++i) target[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i);
  engine_->ComputeSpectrumRatio(target.data(), source.data(), ratio.data(), false);
  double low = 0.0;
  for (int i = 1; i < 8; ++i) low += ratio[static_cast<size_t>(i)];
  EXPECT_NEAR(low / 7.0, 1.0, 1e-5);
  EXPECT_GT(ratio[900], 50.0f * ratio[4]);
}

TEST_F(EngineCurves, AFilterWithOneGainOutOfRangeIsMadeFlat) {
  std::vector<float> learned(kN + 2, 100.0f), reference(kN + 2, 100.0f), filter(kN + 2, 0.5f);
  EXPECT_TRUE(engine_->BuildSimulationFilter(learned.data(), reference.data(), filter.data(), kN + 2, kN));
  EXPECT_NEAR(filter[500], 1.0f, 1e-4f);
  // A learned spectrum 90 dB down in one band asks for a gain above 10000.
  for (int32_t i = 400; i < 600; ++i) learned[static_cast<size_t>(i)] = 100.0f * 3e-5f;
  std::fill(filter.begin(), filter.end(), 0.5f);
  EXPECT_FALSE(engine_->BuildSimulationFilter(learned.data(), reference.data(), filter.data(), kN + 2, kN));
  EXPECT_TRUE(std::all_of(filter.begin(), filter.end(), [](float g) { return g == 1.0f; }));
  // Without a reference: flat and false.
  std::fill(filter.begin(), filter.end(), 0.5f);
  EXPECT_FALSE(engine_->BuildSimulationFilter(learned.data(), nullptr, filter.data(), kN + 2, kN));
  EXPECT_EQ(filter[7], 1.0f);
}

}  // namespace

namespace {

TEST(FilterViewDefaults, TheFirstCallSetsTheViewLaterOnesOnlyTheRangeAndColours) {
  CCompoundDenoisDehiss compound(203);
  CVirtualFFT_Filter* filter = compound.Filter();
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->GetEngineObject(3, nullptr), 0);  // the filter's command entry
  CDSPEngine* engine = compound.Interface()->Engine();
  ASSERT_NE(engine, nullptr);
  SpectrumGraph& g = engine->Graph();
  EXPECT_FALSE(engine->FilterViewDefaultsPending());
  EXPECT_EQ(g.filterView.Resolution, 2048);
  EXPECT_EQ(g.filterView.Max_Range, 32);
  EXPECT_EQ(g.filterView.Min_Range, -150);
  EXPECT_EQ(g.filterView.Edit_Mode, 2);
  EXPECT_EQ(g.filterView.Freq_lin_vs_log, 2);
  EXPECT_FLOAT_EQ(engine->SpectrumRange()[0], 2500.0f);
  EXPECT_FLOAT_EQ(engine->SpectrumRange()[1], 9200000.0f);
  EXPECT_EQ(g.info.fftSize, 2048);
  EXPECT_EQ(g.info.resolutionIndex, 3);
  EXPECT_EQ(g.layout.colours[kGraphBackground], 0x90682Fu);  // RGB(47, 104, 144)
  EXPECT_EQ(g.layout.colours[kGraphOut2], 0xFFFF00u);         // cyan
  EXPECT_FLOAT_EQ(g.info.levelScale, 1.1f);
  // A second call keeps what the user changed and puts back the rest.
  g.filterView.Max_Range = 12;
  g.filterView.Edit_Mode = 3;
  engine->SpectrumRange()[0] = 1.0f;
  g.layout.colours[kGraphGrid] = 0;
  ASSERT_EQ(filter->GetEngineObject(3, nullptr), 0);
  EXPECT_EQ(g.filterView.Max_Range, 12);
  EXPECT_EQ(g.filterView.Edit_Mode, 3);
  EXPECT_FLOAT_EQ(engine->SpectrumRange()[0], 2500.0f);
  EXPECT_EQ(g.layout.colours[kGraphGrid], 0xA5885Eu);  // RGB(94, 136, 165)
}

}  // namespace

// The stretch analysed starts where the object plays its source at the
// start cursor: its channels, its tempo and its source offset taken into
// account, cut where the part of the source the object plays ends; the
// arrangement's range shows the stretch, and the temporary copy keeps the
// source's shape.
TEST_F(SoundClone, TheAnalysedStretchFollowsTheObjectsChannelsTempoAndSourceEnd) {
  struct Case {
    const char* name;
    int channels;
    float stretch;
    int64_t sourceIn;  // the object's source offset
    int64_t into;      // the start cursor, frames into the object
    int64_t position;  // the source frame the stretch starts at
  } cases[] = {
      {"mono", 1, 1.0f, 0, 500, 500},
      {"stereo", 2, 1.0f, 0, 500, 500},
      {"offset", 2, 1.0f, 7000, 500, 7500},
      {"tempo", 1, 2.0f, 0, 10000, 20000},
      {"tempooffset", 2, 2.0f, 3000, 10000, 23000},
  };
  int64_t kAt = 1000;  // each object after the one before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kAt += kFrames + 1000;
    ProjektInfo* w = Wave(c.name, kFrames, kRate, 16, rx::kSiRam | (c.channels == 2 ? rx::kSiStereo : rx::kSiMono),
                          c.channels);
    ASSERT_NE(w, nullptr);
    // Every value tells its frame and channel apart.
    std::vector<int16_t> v(static_cast<size_t>(kFrames * c.channels));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 7919u) % 30011u - 15000);
    ASSERT_TRUE(rx::WriteSampleValues(rx::GetProjektSample(w, 0), 0, v.data(), static_cast<int64_t>(2 * v.size())));
    const int64_t played = kFrames - c.sourceIn;  // frames of source the object plays
    rx::PlayListEntry* o = rx::projecttest::PlaceObject(rx::GetProjektSample(arrangement_, 0), w, kAt, kAt + played,
                                                        c.sourceIn);
    ASSERT_NE(o, nullptr);
    o->ple_Stretch = c.stretch;
    o->ple_EndZeit = o->ple_EffEndZeit = kAt + static_cast<int64_t>(played / c.stretch);
    Cursor(kAt + c.into, kAt + c.into);  // no range: 20 s, longer than any source here
    ProjektInfo* copy = CDSPEngine::PrepareAnalysisSource(arrangement_, filter_, false);
    ASSERT_NE(copy, nullptr);
    rx::SampleInfo* s = rx::GetProjektSample(copy, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->si_Channels, c.channels);
    EXPECT_EQ(copy->pi_Length, kFrames - c.position) << "cut where the source ends";
    for (int ch = 0; ch < c.channels; ++ch) {
      float got = 0.0f, want = 0.0f;
      ASSERT_TRUE(ReadSampleValues16(s, ch, 1, 1, &got));
      ASSERT_TRUE(ReadSampleValues16(o->ple_SI, c.position * c.channels + ch, 1, 1, &want));
      EXPECT_EQ(got, want) << ch;
      ASSERT_TRUE(ReadSampleValues16(s, (copy->pi_Length - 1) * c.channels + ch, 1, 1, &got));
      ASSERT_TRUE(ReadSampleValues16(o->ple_SI, (kFrames - 1) * c.channels + ch, 1, 1, &want));
      EXPECT_EQ(got, want) << "the last frame, channel " << ch;
    }
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Left, kAt + c.into);
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Right, o->ple_EndZeit);
    rx::CloseProjekt(copy, 1);
    // Learned through the command entry, the range is given back.
    bridge_->bridge.ClearQuestions();
    Cursor(kAt + c.into, kAt + c.into);
    EXPECT_EQ(filter_->GetEngineObject(6, nullptr), 0);
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Left, kAt + c.into);
    EXPECT_EQ(arrangement_->pi_RangeInfo.ri_Right, kAt + c.into);
    EXPECT_GT(Mean(Buffer(29), 10, 1000), 0.0);
  }
}
