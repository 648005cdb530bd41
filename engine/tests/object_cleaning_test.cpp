// The automatic cleaning of arrangement objects over their own material.
#include "effects/restoration/object_cleaning.h"

#include "effects/restoration/declick_residual.h"

#include <cmath>
#include <memory>
#include <random>

#include "effects/framework/audio_effect.h"
#include "effects/dsp/sample_analysis_range.h"
#include "effects/restoration/cleaning_analyser.h"
#include "effects/services/cached_chains.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class ObjectCleaning : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    InstallCleaningAnalyser();  // as the program's start does
  }
  void TearDown() override {
    AutoCleanFlags() = 0;
    SetNoiseProfileAnalyser(nullptr);
    ProjectTest::TearDown();
  }
  // A mono wave of a quiet tone with `clicks` clicks of 12 samples spread
  // over it, placed whole on track 0 of a new arrangement.
  PlayListEntry* Place(int clicks) {
    wave_ = Wave("w", kFrames, 44100, 16, kSiRam, 1);
    arr_ = Arrangement("a", 1, 44100, kFrames + 1000);
    if (!wave_ || !arr_) return nullptr;
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave_->pi_Samples);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    const int64_t every = clicks > 0 ? kFrames / (clicks + 1) : kFrames + 1;
    for (int64_t i = 0; i < kFrames; ++i) {
      float v = 3000.0f * std::sin(0.031f * static_cast<float>(i));
      const int64_t into = i % every;
      if (i >= every && into < 12) v += (into & 1) ? 9000.0f : -8000.0f;
      WriteVPointerSample(vp, v);
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = kFrames;
    wave_->pi_CurrentRangeEntry = nullptr;
    SetActiveProject(wave_);
    PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    SetActiveProject(nullptr);
    return o;
  }
  static constexpr int64_t kFrames = 300000;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
};

TEST_F(ObjectCleaning, ClicksInTheObjectSwitchItsDeclickerOn) {
  struct Case {
    const char* name;
    int clicks;
    uint32_t keep;
    bool declickerOn;
    float amount;
  };
  // 30 clicks in 6.7 s are about 270 a minute: the declicker at 0.2.
  const Case cases[] = {
      {"clicky", 30, 0, true, 0.2f},
      {"clean", 0, 0, false, 0.0f},
      {"everything kept", 30, 0xF, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* o = Place(c.clicks);
    ASSERT_NE(o, nullptr);
    o->ple_Flags |= 0x1;  // selected
    AutoCleanFlags() = c.keep;
    EXPECT_TRUE(AnalyseObjectsCommand(arr_, 2, 0, true));
    CAudioEffect* chain = effects::GetObjectChainAt(o, 0);
    ASSERT_NE(chain, nullptr);
    CAudioEffect* declicker = chain->FindEffect(211, 0);
    ASSERT_NE(declicker, nullptr);
    EXPECT_EQ(declicker->IsOn(1), c.declickerOn);
    if (c.declickerOn) {
      EXPECT_NEAR(declicker->GetParameterValueById(0), c.amount, 1e-6);
      EXPECT_TRUE(AutoCleanFlags() & autoclean::kDeclickerOn);
    }
    // The offline chain and the project the blocks were rendered into are
    // given up after the measurement.
    EXPECT_EQ(effects::GetCachedEffectChain(kCleaningDeclickChainKey, false, 0, 0, nullptr), nullptr);
    EXPECT_EQ(FindProjekt("Analyze", 1, 0, nullptr), nullptr);
    CloseAllProjekte(0);
  }
}

TEST_F(ObjectCleaning, ScopesAndModesChooseTheObjectsAndChains) {
  PlayListEntry* o = Place(30);
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(AnalyseObjectsCommand(nullptr, 0, 0, true));
  // Nothing selected: the selected scopes find nothing.
  EXPECT_FALSE(AnalyseObjectsCommand(arr_, 1, 0, true));
  EXPECT_FALSE(AnalyseObjectsCommand(arr_, 2, 0, true));
  EXPECT_EQ(effects::GetObjectChainAt(o, 0), nullptr);
  // Master mode takes the first object and writes into the master chain.
  EXPECT_TRUE(AnalyseObjectsCommand(arr_, 1, 1, true));
  EXPECT_EQ(effects::GetObjectChainAt(o, 0), nullptr);
  int32_t count = 0;
  CAudioEffect** master = effects::GetMasterAudioFXChains(arr_, &count);
  ASSERT_TRUE(master && count == 1 && master[0]);
  ASSERT_NE(master[0]->FindEffect(211, 0), nullptr);
  EXPECT_TRUE(master[0]->FindEffect(211, 0)->IsOn(1));
  // A stop between objects ends the walk after the first.
  int asked = 0;
  EXPECT_TRUE(AnalyseObjectsCommand(arr_, 0, 0, true, [&] { return ++asked > 0; }));
  EXPECT_EQ(asked, 1);
}

// The declicked block comes back through "Analyze" in step with the
// material: the residual is the clicks alone, and a render the user
// stopped fails the block.
TEST_F(ObjectCleaning, TheResidualOfARenderedBlockHoldsTheClicksOnly) {
  PlayListEntry* o = Place(30);
  ASSERT_NE(o, nullptr);
  const int32_t id = 212;
  CAudioEffect* chain = effects::GetCachedEffectChain(kCleaningDeclickChainKey, true, 44100, 1, &id);
  ASSERT_NE(chain, nullptr);
  CAudioEffect* declicker = chain->FindEffect(212, 0);
  ASSERT_NE(declicker, nullptr);
  declicker->SetOn(true);
  declicker->SetParameterValueById(0, 0.3f);
  {
    AnalyzeProject analyze(o->ple_PI, o->ple_SI);
    ASSERT_NE(analyze.Project(), nullptr);
    EXPECT_STREQ(analyze.Project()->pi_Name, "Analyze");
    EXPECT_EQ(analyze.Project()->pi_Length, kCleaningBlockFrames);
    const ResidualBlockSource source = MakeRenderedResidualSource(o->ple_PI, o->ple_SI, 1, analyze.Project(), chain);
    std::vector<float> residual(kCleaningBlockFrames);
    float* channels[1] = {residual.data()};
    ProcessRunFlag.store(1);
    ASSERT_TRUE(source(0, kCleaningBlockFrames, channels));
    // Clicks every kFrames / 31 frames, 12 samples wide: only there (with
    // the repair's smear) does the residual pass 3. The block's last values
    // miss the look-ahead behind them; the count skips 100 at either end.
    const int64_t every = kFrames / 31;
    int64_t outside = 0, inside = 0;
    for (int64_t i = 100; i < kCleaningBlockFrames - 100; ++i) {
      if (std::fabs(residual[static_cast<size_t>(i)]) <= 3.0f) continue;
      const int64_t d = i % every;
      (i >= every - 64 && (d < 64 || d >= every - 64)) ? ++inside : ++outside;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(inside, 12 * 20);  // 20 clicks in the block
    ProcessRunFlag.store(0);
    EXPECT_FALSE(source(0, 1000, channels));
    ProcessRunFlag.store(1);
  }
  EXPECT_EQ(FindProjekt("Analyze", 1, 0, nullptr), nullptr);
  effects::ReleaseCachedEffectChain(kCleaningDeclickChainKey);
}

// A stereo wave is two one-channel tracks: its objects lie on one of them.
// The noise stage is an analysis engine's over the wave's layout, so both
// tracks are measured (the second one's figure in the second place of the
// display), and an object on the second track measures the same.
TEST_F(ObjectCleaning, TheNoiseOfBothTracksOfATwoTrackWaveIsMeasured) {
  // Steady noise below the analysis' low-bin level, the second track twice
  // as loud.
  wave_ = Wave("w2", kFrames, 44100, 16, kSiRam, 2);
  ASSERT_NE(wave_, nullptr);
  ASSERT_EQ(wave_->pi_Mode, 2);
  SampleInfo* tracks[2] = {ListFirstAs<SampleInfo>(&wave_->pi_Samples), nullptr};
  ASSERT_NE(tracks[0], nullptr);
  tracks[1] = ListNextAs(tracks[0]);
  ASSERT_NE(tracks[1], nullptr);
  ASSERT_EQ(tracks[0]->si_Channels, 1);
  std::mt19937 rng(3);
  std::normal_distribution<float> noise(0.0f, 30.0f);
  for (int t = 0; t < 2; ++t) {
    VPointer* vp = CreateVPointerAuto(tracks[t], 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < kFrames; ++i) WriteVPointerSample(vp, noise(rng) * static_cast<float>(t + 1));
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  wave_->pi_RangeInfo.ri_Left = 0;
  wave_->pi_RangeInfo.ri_Right = kFrames;
  wave_->pi_CurrentRangeEntry = nullptr;
  arr_ = Arrangement("a2", 1, 44100, kFrames + 1000);
  ASSERT_NE(arr_, nullptr);
  SetActiveProject(wave_);
  PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
  SetActiveProject(nullptr);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->ple_PI, wave_);
  AutoCleanFlags() = autoclean::kKeepDeclicker | autoclean::kKeepDecrackler;
  float figures[2][2] = {};
  for (int on = 0; on < 2; ++on) {
    SCOPED_TRACE(on == 0 ? "object on the first track" : "object on the second track");
    if (o->ple_SI != tracks[on]) {
      UnLockSample(o->ple_SI);
      o->ple_SI = tracks[on];
      LockSample(o->ple_SI);
    }
    float first = kNoFigure, second = kNoFigure;
    const CleaningDisplay display = [&](float a, float b, float, float, float) {
      if (a != kNoFigure) first = a;
      if (b != kNoFigure) second = b;
    };
    EXPECT_TRUE(AutoSetObjectCleaning(arr_, o, 1.0f, 0.1f, false, display));
    ASSERT_NE(first, kNoFigure);
    ASSERT_NE(second, kNoFigure);
    // Twice the noise is 6 dB more in the level part of the figure.
    EXPECT_GT(second, first + 3.0f);
    figures[on][0] = first;
    figures[on][1] = second;
    EXPECT_EQ(effects::GetCachedEffectChain(kCleaningDenoiseChainKey, false, 0, 0, nullptr), nullptr);
  }
  EXPECT_FLOAT_EQ(figures[1][0], figures[0][0]);
  EXPECT_FLOAT_EQ(figures[1][1], figures[0][1]);
}

// Mains hum at every rate the program records at: 50 Hz and 60 Hz with four
// harmonics under a little noise, in a mono and a two-track wave, are told
// apart by the automatic cleaning, which switches the denoiser on for hum
// and names its frequency in each channel.
TEST_F(ObjectCleaning, MainsHumIsToldFiftyFromSixtyAtEveryRate) {
  for (int rate : {44100, 48000, 88200, 96000, 192000})
    for (int mains : {50, 60})
      for (int tracks : {1, 2}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << mains << " Hz hum, " << tracks << " track(s)");
        const int64_t frames = 12 * static_cast<int64_t>(rate);
        wave_ = Wave("hum", frames, rate, 16, kSiRam, tracks);
        ASSERT_NE(wave_, nullptr);
        std::mt19937 rng(static_cast<uint32_t>(rate + mains + tracks));
        std::normal_distribution<float> noise(0.0f, 20.0f);
        int t = 0;
        for (SampleInfo* s = ListFirstAs<SampleInfo>(&wave_->pi_Samples); s != nullptr; s = ListNextAs(s), ++t) {
          // The hum repeats after a whole number of frames at these rates.
          const int32_t period = rate / mains;
          std::vector<float> cycle(static_cast<size_t>(period));
          for (int32_t i = 0; i < period; ++i) {
            double v = 0.0;
            for (int h = 1; h * mains <= 8000; ++h)
              v += 1036.0 / h * std::sin(2.0 * M_PI * h * i / period + 0.3 * h + t);
            cycle[static_cast<size_t>(i)] = static_cast<float>(v);
          }
          VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
          for (int64_t i = 0; i < frames; ++i) WriteVPointerSample(vp, cycle[static_cast<size_t>(i % period)] + noise(rng));
          FreeVPointer(vp, __FILE__, __LINE__);
        }
        wave_->pi_RangeInfo.ri_Left = 0;
        wave_->pi_RangeInfo.ri_Right = frames;
        wave_->pi_CurrentRangeEntry = nullptr;
        arr_ = Arrangement("hum-a", 1, rate, frames + 1000);
        ASSERT_NE(arr_, nullptr);
        SetActiveProject(wave_);
        PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
        SetActiveProject(nullptr);
        ASSERT_NE(o, nullptr);
        AutoCleanFlags() = autoclean::kKeepDeclicker | autoclean::kKeepDecrackler;
        EXPECT_TRUE(AutoSetObjectCleaning(arr_, o, 1.0f, 0.1f, false));
        const uint32_t flags = AutoCleanFlags();
        uint32_t want = mains == 50 ? autoclean::kHum50Channel0 : autoclean::kHum60Channel0;
        if (tracks == 2) want |= mains == 50 ? autoclean::kHum50Channel1 : autoclean::kHum60Channel1;
        EXPECT_EQ(flags & autoclean::kHumBits, want);
        EXPECT_TRUE(flags & autoclean::kDenoiserOn);
        // The denoiser takes a hum profile that holds the mains' bins.
        CAudioEffect* chain = effects::GetObjectChainAt(o, 0);
        ASSERT_NE(chain, nullptr);
        CAudioEffect* denoiser = chain->FindEffect(350, 0);
        ASSERT_NE(denoiser, nullptr);
        EXPECT_TRUE(denoiser->IsOn(1));
        int32_t count = 0;
        const auto* profile = static_cast<const float*>(denoiser->GetBufferData(13, 0, &count));
        ASSERT_NE(profile, nullptr);
        float atHarmonics = 0.0f, between = 0.0f;
        const double bin = rate / 2048.0;
        for (int32_t k = 1; k < std::min<int32_t>(count, 1024); ++k) {
          const double hz = k * bin, off = std::fmod(hz, mains);
          (std::min(off, mains - off) < bin ? atHarmonics : between) += profile[k];
        }
        EXPECT_GT(atHarmonics, 0.0f);
        CloseAllProjekte(0);
      }
}

// Steady noise without hum, white and pink, at a high and a normal rate:
// the hum check over the sample finds no mains there.
TEST_F(ObjectCleaning, NoiseWithoutHumHasNoMainsFrequency) {
  for (int rate : {44100, 96000})
    for (bool pink : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (pink ? " Hz pink" : " Hz white"));
      const int64_t frames = 8 * static_cast<int64_t>(rate);
      wave_ = Wave("noise", frames, rate, 16, kSiRam, 1);
      ASSERT_NE(wave_, nullptr);
      std::mt19937 rng(4);
      std::normal_distribution<float> noise(0.0f, 400.0f);
      double b[3] = {};
      VPointer* vp = CreateVPointerAuto(ListFirstAs<SampleInfo>(&wave_->pi_Samples), 0, kCursorWrite, __FILE__, __LINE__, 0);
      for (int64_t i = 0; i < frames; ++i) {
        const double w = noise(rng);
        // Pink by three first-order sections (about -3 dB an octave).
        b[0] = 0.99765 * b[0] + w * 0.0990460;
        b[1] = 0.96300 * b[1] + w * 0.2965164;
        b[2] = 0.57000 * b[2] + w * 1.0526913;
        WriteVPointerSample(vp, static_cast<float>(pink ? b[0] + b[1] + b[2] + w * 0.1848 : w));
      }
      FreeVPointer(vp, __FILE__, __LINE__);
      wave_->pi_RangeInfo.ri_Left = 0;
      wave_->pi_RangeInfo.ri_Right = frames;
      wave_->pi_CurrentRangeEntry = nullptr;
      arr_ = Arrangement("noise-a", 1, rate, frames + 1000);
      ASSERT_NE(arr_, nullptr);
      SetActiveProject(wave_);
      PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
      SetActiveProject(nullptr);
      ASSERT_NE(o, nullptr);
      AutoCleanFlags() = autoclean::kKeepDeclicker | autoclean::kKeepDecrackler;
      EXPECT_TRUE(AutoSetObjectCleaning(arr_, o, 1.0f, 0.1f, false));
      EXPECT_EQ(AutoCleanFlags() & autoclean::kHumBits, 0u);
      CloseAllProjekte(0);
    }
}

// Dense fine crackle over music-like tones, with the clean material known:
// what the automatic cleaning sets in the object's chain, rendered as that
// chain renders the object, is never further from the clean material than
// the crackled input was.
TEST_F(ObjectCleaning, CrackleIsNeverMadeWorse) {
  for (int spacing : {4, 10, 40}) {
    SCOPED_TRACE(testing::Message() << "a crackle every " << spacing << " frames or so");
    wave_ = Wave("crackle", kFrames, 44100, 16, kSiRam, 1);
    ASSERT_NE(wave_, nullptr);
    std::vector<float> clean(kFrames), crackle(kFrames, 0.0f);
    for (int64_t i = 0; i < kFrames; ++i) {
      double v = 0.0;
      for (double hz : {220.0, 330.0, 440.0, 554.4, 660.0}) v += 1500.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0);
      clean[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    std::mt19937 rng(static_cast<uint32_t>(spacing));
    std::exponential_distribution<double> gap(1.0 / spacing);
    std::normal_distribution<float> size(0.0f, 1.0f);
    std::uniform_int_distribution<int> width(1, 4);
    for (int64_t i = static_cast<int64_t>(gap(rng)) + 1; i < kFrames; i += static_cast<int64_t>(gap(rng)) + 1) {
      const float a = size(rng);
      const int w = width(rng);
      for (int j = 0; j < w && i + j < kFrames; ++j) crackle[static_cast<size_t>(i + j)] += a * std::exp(-static_cast<float>(j));
    }
    // Scaled to 15.5 dB below the material.
    double es = 0.0, en = 0.0;
    for (int64_t i = 0; i < kFrames; ++i) es += clean[i] * clean[i], en += crackle[i] * crackle[i];
    const float g = static_cast<float>(std::sqrt(es / en / std::pow(10.0, 1.55)));
    VPointer* vp = CreateVPointerAuto(ListFirstAs<SampleInfo>(&wave_->pi_Samples), 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < kFrames; ++i) WriteVPointerSample(vp, clean[static_cast<size_t>(i)] + g * crackle[static_cast<size_t>(i)]);
    FreeVPointer(vp, __FILE__, __LINE__);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = kFrames;
    wave_->pi_CurrentRangeEntry = nullptr;
    arr_ = Arrangement("crackle-a", 1, 44100, kFrames + 1000);
    ASSERT_NE(arr_, nullptr);
    SetActiveProject(wave_);
    PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    SetActiveProject(nullptr);
    ASSERT_NE(o, nullptr);
    AutoCleanFlags() = autoclean::kKeepDenoiser | autoclean::kKeepDehisser;
    ASSERT_TRUE(AutoSetObjectCleaning(arr_, o, 1.0f, 0.1f, false));
    ASSERT_TRUE(AutoCleanFlags() & autoclean::kDeclickerOn);
    CAudioEffect* chain = effects::GetObjectChainAt(o, 0);
    ASSERT_NE(chain, nullptr);
    // The object's chain over its material, through "Analyze" as the
    // measurement renders: the residual is input minus output. The analysis
    // project goes before the projects it reads.
    {
      AnalyzeProject analyze(o->ple_PI, o->ple_SI);
      ASSERT_NE(analyze.Project(), nullptr);
      ProcessRunFlag.store(1);
      const ResidualBlockSource render = MakeRenderedResidualSource(
          o->ple_PI, o->ple_SI, 1, analyze.Project(), chain);
      std::vector<float> residual(kCleaningBlockFrames);
      float *channels[1] = {residual.data()};
      ASSERT_TRUE(render(0, kCleaningBlockFrames, channels));
      double before = 0.0, after = 0.0, signal = 0.0;
      for (int64_t i = 2000; i < kCleaningBlockFrames - 2000; ++i) {
        const double input =
            clean[static_cast<size_t>(i)] + g * crackle[static_cast<size_t>(i)];
        const double output = input - residual[static_cast<size_t>(i)];
        signal += clean[static_cast<size_t>(i)] * clean[static_cast<size_t>(i)];
        before += (input - clean[static_cast<size_t>(i)]) *
                  (input - clean[static_cast<size_t>(i)]);
        after += (output - clean[static_cast<size_t>(i)]) *
                 (output - clean[static_cast<size_t>(i)]);
      }
      const double snrBefore = 10.0 * std::log10(signal / before),
                   snrAfter = 10.0 * std::log10(signal / after);
      EXPECT_GE(snrAfter, snrBefore)
          << "declicker " << chain->FindEffect(211, 0)->GetParameterValueById(0)
          << ", decrackler " << chain->FindEffect(221, 0)->IsOn(1) << " at "
          << chain->FindEffect(221, 0)->GetParameterValueById(0);
    }
    CloseAllProjekte(0);
  }
}

}  // namespace
}  // namespace rx
