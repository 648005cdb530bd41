// The automatic cleaning: click counting on residuals, the decision tables
// and their application to effect chains, and the keep bits.
#include "effects/restoration/auto_cleaning.h"
#include "effects/restoration/declick_residual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/audio_parameter.h"
#include "effects/restoration/restoration_effects.h"

namespace {

class AutoCleaning : public ::testing::Test {
 protected:
  void SetUp() override { AutoCleanFlags() = 0; }
  void TearDown() override { AutoCleanFlags() = 0; }
};

TEST_F(AutoCleaning, DeclickDecisionFollowsClicksPerMinuteAndWidths) {
  struct Case {
    float perMinute;
    int widthClass;  // -1: no click counted in any class
    int on, strength, crackleOn, level;
  } cases[] = {
      {42.0f, 0, 0, 0, 0, 0},    {42.1f, 0, 1, 2, 0, 0},    {NAN, 0, 0, 0, 0, 0},      {352.0f, 2, 1, 4, 0, 0},
      {352.5f, 2, 1, 5, 1, 1},   {500.0f, 5, 1, 8, 1, 1},   {1200.5f, -1, 1, 3, 1, 2}, {1900.0f, 4, 1, 5, 1, 2},
      {1900.1f, 6, 1, 9, 1, 3},  {2500.0f, 1, 1, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perMinute);
    ClickStatistics s;
    s.clicksPerMinute = c.perMinute;
    if (c.widthClass >= 0) s.widths[c.widthClass] = 1;
    s.widths[0] += 3;
    DecideDeclickSettings(&s);
    EXPECT_EQ(s.declickerOn, c.on);
    EXPECT_EQ(s.declickerStrength, c.strength);
    EXPECT_EQ(s.decracklerOn, c.crackleOn);
    EXPECT_EQ(s.crackleLevel, c.level);
  }
}

TEST_F(AutoCleaning, ResidualClicksAreCountedByWidth) {
  std::vector<float> r(2000, 0.0f);
  auto click = [&](int at, int width) {
    for (int i = 0; i < width; ++i) r[at + i] = (i % 2 ? -4.0f : 5.0f);
  };
  click(50, 3);      // inside the skipped edge
  click(300, 5);     // < 10
  click(500, 75);    // 70-99
  click(600, 1);     // 26 quiet values after the wide one: the same click
  click(1000, 12);   // 10-19
  click(1950, 2);    // edge again
  ClickStatistics s;
  CountResidualClicks(r.data(), static_cast<int32_t>(r.size()), &s);
  EXPECT_EQ(s.clicks, 3);
  EXPECT_EQ(s.analysedSamples, 1800);
  const int expected[kClickWidthClasses] = {1, 1, 0, 0, 0, 0, 1};  // 500..600 is 101 wide
  for (int k = 0; k < kClickWidthClasses; ++k) EXPECT_EQ(s.widths[k], expected[k]) << k;

  // With a position list nothing is skipped and the places are kept.
  std::vector<int32_t> places;
  ClickStatistics listed;
  listed.positions = &places;
  listed.blockStart = 10000;
  CountResidualClicks(r.data(), static_cast<int32_t>(r.size()), &listed);
  EXPECT_EQ(places, (std::vector<int32_t>{10050, 10300, 10500, 11000, 11950}));
}

// Residual blocks with one 75-sample click every 6000 frames in channel 0.
bool ClickySource(int64_t start, int32_t frames, float* const* residual) {
  for (int32_t i = 0; i < frames; ++i)
    if ((start + i) % 6000 >= 1000 && (start + i) % 6000 < 1075) residual[0][i] = 100.0f;
  return true;
}

TEST_F(AutoCleaning, ShortMaterialIsMeasuredAsOnePartialBlock) {
  const struct {
    int64_t frames;
    int clicks;
  } cases[] = {{44100 * 3, 22}, {kCleaningBlockFrames + 30000, 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    ClickStatistics s;
    std::vector<float> progress;
    ASSERT_TRUE(MeasureClickStatistics(ClickySource, 1, 0, c.frames, 44100, &s,
                                       [&](float a, float b, float cpm, float cpm2, float p) {
                                         EXPECT_EQ(a, kNoFigure);
                                         EXPECT_EQ(b, kNoFigure);
                                         EXPECT_EQ(cpm, cpm2);
                                         progress.push_back(p);
                                       }));
    EXPECT_EQ(progress.back(), 0.5f);
    EXPECT_EQ(progress.size(), c.frames > kCleaningBlockFrames ? 2u : 1u);
    EXPECT_EQ(s.clicks, c.clicks);
    EXPECT_GT(s.clicksPerMinute, 400.0f);
    DecideDeclickSettings(&s);
    EXPECT_EQ(s.declickerStrength, 8);
    EXPECT_EQ(s.crackleLevel, 1);
  }
}

struct Rack {
  CDeclickDecrackChain declick{nullptr};
  CCompoundDenoisDehiss denoising{353};
  CCompoundDenoisDehiss dehissing{203};
  std::vector<CAudioEffect*> chains{&declick, &denoising, &dehissing};
  CAudioEffect* Declicker() { return declick.FindEffect(211, 0); }
  CAudioEffect* Decrackler() { return declick.FindEffect(221, 0); }
  CAudioEffect* Denoiser() { return denoising.FindEffect(350, 0); }
  CAudioEffect* Dehisser() { return dehissing.FindEffect(201, 0); }
};

TEST_F(AutoCleaning, DecisionsReachTheChainsUnlessKept) {
  Rack rack;
  ASSERT_NE(rack.Declicker(), nullptr);
  ASSERT_NE(rack.Decrackler(), nullptr);
  ASSERT_NE(rack.Denoiser(), nullptr);
  ASSERT_NE(rack.Dehisser(), nullptr);
  rack.Decrackler()->SetOn(true);
  rack.Decrackler()->SetParameterValueById(0, 3.0f);
  ClickStatistics clicks;
  clicks.clicksPerMinute = 500.0f;
  clicks.widths[5] = 1;
  DecideDeclickSettings(&clicks);
  auto noise = std::make_unique<NoiseAnalysisResult>();
  noise->hum50[1] = 1;
  for (int k = 0; k < kProfileBins; ++k) noise->humProfile[k] = 10.0f + k;
  DecideNoiseSettings(noise.get());
  EXPECT_EQ(noise->denoiserStrength, 50);
  AutoCleanFlags() = autoclean::kKeepDecrackler | autoclean::kKeepDehisser;
  ApplyCleaningSettings(rack.chains, clicks, noise.get());
  EXPECT_TRUE(rack.Declicker()->IsOn(1));
  EXPECT_FLOAT_EQ(rack.Declicker()->GetParameterValueById(0), 0.8f);
  EXPECT_FLOAT_EQ(rack.Decrackler()->GetParameterValueById(0), 3.0f);  // kept
  EXPECT_TRUE(rack.Denoiser()->IsOn(1));
  EXPECT_FLOAT_EQ(rack.Denoiser()->GetParameterValueById(0), 50.0f);
  EXPECT_EQ(AutoCleanFlags(), autoclean::kKeepDecrackler | autoclean::kKeepDehisser | autoclean::kDeclickerOn |
                                  autoclean::kDenoiserOn | autoclean::kHum50Channel1);
}

// The profiles the cleaning measured are the denoiser's print from then on:
// neither the engine made for them nor a play start (which lays a built-in
// print on the bins again) nor a later configuration of the engine puts the
// built-in print chosen before back in their place.
TEST_F(AutoCleaning, TheMeasuredProfileStaysTheDenoisersPrintThroughPlayStarts) {
  struct Case {
    const char* what;
    bool hum;
  } cases[] = {{"hum", true}, {"steady noise", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoCleanFlags() = 0;
    Rack rack;
    auto noise = std::make_unique<NoiseAnalysisResult>();
    for (int k = 0; k < kProfileBins; ++k) {
      noise->humProfile[k] = k % 7 == 3 ? 5000.0f : 0.0f;
      noise->profile0[k] = 300.0f + k;
      noise->profile1[k] = 700.0f + k;
    }
    if (c.hum) {
      noise->hum50[0] = 1;
    } else {
      // Steady noise: the band figures and quiet blocks the decision asks for.
      noise->bands0 = BandFigures{{}, {-80.0f, -81.0f, -82.0f}, {0.1f, 0.6f, 0.7f}};
      noise->bands1 = BandFigures{{}, {-83.0f, -84.0f, -85.0f}, {0.2f, 0.8f, 0.9f}};
      noise->quietBlocks0 = noise->quietBlocks1 = 20;
    }
    DecideNoiseSettings(noise.get());
    ASSERT_EQ(noise->denoiserOn, 1);
    std::vector<float> want0(noise->profile0, noise->profile0 + kProfileBins);
    std::vector<float> want1(noise->profile1, noise->profile1 + kProfileBins);
    ClickStatistics clicks;
    ApplyCleaningSettings(rack.chains, clicks, noise.get());
    auto* denoiser = static_cast<CVirtualDenoiser*>(rack.Denoiser());
    auto same = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int id : {11, 12}) {
        CAudioParameterBuffer* b = denoiser->GetParameterBuffer(id);
        ASSERT_NE(b, nullptr);
        const auto* v = reinterpret_cast<const float*>(b->Data());
        const std::vector<float>& want = id == 11 ? want0 : want1;
        int differing = 0;
        for (int k = 0; k < kProfileBins; ++k) differing += v[k] != want[static_cast<size_t>(k)];
        EXPECT_EQ(differing, 0) << "buffer " << id << ", bin 3 " << v[3] << " for " << want[3];
      }
      EXPECT_EQ(denoiser->NoisePrintName(), "NoisePrint");
    };
    same("applied");
    ASSERT_GE(rack.denoising.AllocateEngine(), 0);
    same("at play start");
    rack.denoising.ConfigureEngine(4, true);
    same("configured again");
  }
}

TEST_F(AutoCleaning, FailedOrKeptMeasurementsTouchNothing) {
  const struct {
    const char* what;
    uint32_t keep;
    bool clicksFail, noiseFail, result;
  } cases[] = {
      {"click measurement fails", 0, true, false, false},
      {"noise measurement fails", 0, false, true, false},
      {"all kept", 0xF, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AutoCleanFlags() = c.keep;
    Rack rack;
    rack.Declicker()->SetOn(true);
    rack.Declicker()->SetParameterValueById(0, 0.5f);
    rack.Dehisser()->SetOn(true);
    int calls = 0;
    CleaningMeasurement m;
    m.channels = 2;
    m.end = 44100 * 5;
    m.clicks = [&](int64_t, int32_t, float* const*) { return ++calls, !c.clicksFail; };
    m.noise = [&](NoiseAnalysisResult*) { return ++calls, !c.noiseFail; };
    EXPECT_EQ(AutoSetCleaningParameters(m, rack.chains), c.result);
    if (c.keep == 0xF) {
      EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(rack.Declicker()->IsOn(1));
    EXPECT_FLOAT_EQ(rack.Declicker()->GetParameterValueById(0), 0.5f);
    EXPECT_TRUE(rack.Dehisser()->IsOn(1));
    EXPECT_EQ(AutoCleanFlags(), c.keep);
  }
}

}  // namespace

namespace {

// A decision whose settings take far more out of the first block than the
// light measuring pass found is lowered, the crackle level first, then the
// declicker's strength down to the light pass's; one that takes out about
// what was found stays as the table gave it.
TEST(AutoCleaningDeclick, DecisionsThatReplaceTheMaterialAreLowered) {
  struct Case {
    const char* what;
    double perLevel;     // energy each crackle level adds to what is taken out
    double perStrength;  // energy each tenth of declicker strength above 0.3 adds
    int crackle, strength;  // the lowered decision
    bool lowered;
  } cases[] = {
      {"clicks: what was found", 0.01, 0.01, 3, 9, false},
      {"dense crackle: the decrackler eats the music", 1.0, 0.01, 1, 9, true},
      {"very dense crackle: even the declicker does", 4.0, 1.0, 0, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickStatistics s;
    s.clicksPerMinute = 5000.0f;
    s.widths[6] = 10;
    DecideDeclickSettings(&s);
    ASSERT_EQ(s.crackleLevel, 3);
    ASSERT_EQ(s.declickerStrength, 9);
    int renders = 0;
    const bool lowered = LimitDeclickSettings(&s, 1.0, [&](const ClickStatistics& d) {
      ++renders;
      return 1.0 + c.perLevel * d.crackleLevel + c.perStrength * (d.declickerStrength - 3);
    });
    EXPECT_EQ(lowered, c.lowered);
    EXPECT_EQ(s.crackleLevel, c.crackle);
    EXPECT_EQ(s.decracklerOn, c.crackle > 0 ? 1 : 0);
    EXPECT_EQ(s.declickerStrength, c.strength);
    EXPECT_EQ(s.declickerOn, 1);
    EXPECT_LE(renders, 5);
  }
  // A check that cannot render leaves the decision as it is.
  ClickStatistics s;
  s.clicksPerMinute = 5000.0f;
  DecideDeclickSettings(&s);
  EXPECT_FALSE(LimitDeclickSettings(&s, 1.0, [](const ClickStatistics&) { return -1.0; }));
  EXPECT_EQ(s.crackleLevel, 3);
}

TEST(AutoCleaningNoise, DecisionsFromBandFigures) {
  struct Case {
    const char* what;
    float v[6];  // level - ratio per band, channel 0 then 1
    float a[6];
    int quiet0, quiet1;
    int dehisser, dehissStrength, dehissMix, denoiser;
  } cases[] = {
      {"nothing accepted", {-50, -50, -50, -50, -50, -50}, {0, 0, 0, 0, 0, 0}, 20, 20, 0, 0, 0, 0},
      {"one loud band", {-94, -120, -120, -120, -120, -120}, {0.05f, 0.02f, 0.02f, 0, 0, 0}, 0, 0, 1, 45, 8, 0},
      {"two equal largest", {-94, -94, -120, -120, -120, -120}, {0.05f, 0.04f, 0.02f, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {"invalid figure", {-96, -120, -120, -120, -120, -120}, {0.05f, 0.02f, 0.02f, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {"steady noise", {-90, -99, -98, -97, -96, -95}, {0.6f, 0.2f, 0.3f, 0.2f, 0.1f, 0.09f}, 10, 9, 1, 55, 4, 1},
      {"mono never steady", {-90, -99, -98, -200, -200, -200}, {0.6f, 0.2f, 0.3f, 0, 0, 0}, 10, 9, 1, 55, 8, 0},
      // Pink noise at -38 dBFS under music in both channels of a stereo
      // file alike: the figures of one channel, not a tie of each with itself.
      {"one channel twice", {-86, -87, -88, -86, -87, -88}, {1.9f, 0.9f, 4.7f, 1.9f, 0.9f, 4.7f}, 0, 0, 1, 60, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = std::make_unique<NoiseAnalysisResult>();
    BandFigures* b[2] = {&r->bands0, &r->bands1};
    for (int i = 0; i < 6; ++i) {
      b[i / 3]->level[i % 3] = c.v[i];
      b[i / 3]->acceptance[i % 3] = c.a[i];
    }
    r->quietBlocks0 = c.quiet0;
    r->quietBlocks1 = c.quiet1;
    for (int k = 0; k < kProfileBins; ++k) {
      r->profile0[k] = 100.0f;
      r->profile1[k] = 300.0f;
    }
    DecideNoiseSettings(r.get());
    EXPECT_EQ(r->dehisserOn, c.dehisser);
    EXPECT_EQ(r->dehisserStrength, c.dehissStrength);
    EXPECT_EQ(-r->dehisserMixNegated, c.dehissMix);
    EXPECT_EQ(r->denoiserOn, c.denoiser);
    if (c.denoiser) {
      EXPECT_FLOAT_EQ(r->combinedProfile[500], 200.0f);
      EXPECT_FLOAT_EQ(r->profile0[500], 10.0f);
      EXPECT_FLOAT_EQ(r->profileMinimum, 200.0f);
      EXPECT_FLOAT_EQ(r->profileMaximum, 200.0f);
    }
  }
}

}  // namespace

namespace {

// The offline declick pass over real audio: a tone with clicks every
// 6000 frames in the second channel of a stereo stretch shorter than one
// measuring block.
TEST(AutoCleaningDeclickPass, CountsTheClicksTheDeclickerRemoves) {
  const int64_t frames = 44100 * 3;
  std::vector<float> audio(static_cast<size_t>(frames) * 2);
  int inserted = 0;
  for (int64_t f = 0; f < frames; ++f) {
    const float tone = static_cast<float>(8000.0 * std::sin(6.283185307179586 * 440.0 * f / 44100.0));
    audio[static_cast<size_t>(f * 2)] = tone;
    audio[static_cast<size_t>(f * 2 + 1)] = tone;
  }
  for (int64_t at = 3000; at + 10 < frames - 300; at += 6000, ++inserted)
    for (int i = 0; i < 6; ++i) audio[static_cast<size_t>((at + i) * 2 + 1)] += 12000.0f;
  auto read = [&](int64_t frame, int32_t count, float* out) {
    if (frame < 0 || frame + count > frames) return false;
    std::copy(audio.begin() + frame * 2, audio.begin() + (frame + count) * 2, out);
    return true;
  };
  ClickStatistics s;
  ASSERT_TRUE(MeasureClickStatistics(MakeDeclickResidualSource(read, 2, frames), 2, 0, frames, 44100, &s));
  EXPECT_EQ(s.clicks, inserted);
  EXPECT_EQ(s.widths[0], inserted);
  DecideDeclickSettings(&s);
  EXPECT_EQ(s.declickerOn, 1);
  ShutdownDscrInstanceTable();
}

}  // namespace

#include "effects/dsp/engine_analysis.h"
#include "effects/dsp/sample_analysis_range.h"

namespace {

// The hum re-check of the automatic cleaning reads the sample from its
// start, no further than an analysis engine's re-check: 20 s x rate x 2
// frames, a shorter sample whole.
TEST(AutoCleaningHumRecheck, ReadsFromTheStartAsFarAsTheEnginesLimit) {
  const struct {
    int64_t frames;
    int channels, rate;
    int64_t length;
  } cases[] = {
      {44100 * 600, 2, 44100, 1764000},  // ten minutes: 40 s of frames
      {44100 * 600, 1, 44100, 1764000},
      {48000 * 60, 2, 48000, 1920000},
      {8000 * 30, 1, 8000, 240000},      // shorter than the limit: whole
      {1764000, 2, 44100, 1764000},      // exactly the limit
      {0, 2, 44100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels at " << c.rate);
    // The re-check is an engine's kind 2 over the whole sample, in the
    // view's mode 1 that an analysis engine runs in.
    const AnalysedMaterial material{c.frames, c.channels, 1, c.rate};
    const AnalysisRange r = AnalysisRangeOf(material, -1, -1, 2, 1, AnalysisTimeLimit(2));
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.length, c.length);
  }
}

}  // namespace
