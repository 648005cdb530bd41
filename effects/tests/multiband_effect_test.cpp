// The multiband advanced dynamics effect: latency, knobs, preset types and
// their loading, meters and blocks through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "effects/dsp/band_transfer_record.h"
#include "effects/dsp/multiband_state.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/dynamics/multiband_effect.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/compute/advanced_dynamics.h"
#include "platform/testing/realtime_scope.h"
#include "playing_chain.h"

namespace {

int PresetIndex(CAudioEffect* e, const char* name) {
  for (int i = 0;; ++i) {
    AudioEffectPreset* p = e->GetPreset(i);
    if (p == nullptr) return -1;
    if (std::string(p->name) == name) return i;
  }
}

TEST(MultibandEffect, DefaultsKnobsAndLatency) {
  std::unique_ptr<CAudioEffect> made(CreateAudioEffect(238, nullptr, 0));
  auto* m = dynamic_cast<CMultibandDynAdv*>(made.get());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->GetEffectName(), "Multiband Advanced Dynamics");
  EXPECT_FALSE(m->HasAudibleSetting(0));
  EXPECT_EQ(MultibandDynamicsLatency(m, 44100), 274);
  // The band split reads ahead of the block: live, that delays the output.
  TAFXLatencyQuery q;
  const int32_t latency = m->GetLatency(&q);
  ASSERT_NE(m->Interface(), nullptr);
  EXPECT_EQ(latency, m->Interface()->LiveDelay());
  EXPECT_GT(q.latency, 274);
  EXPECT_EQ(q.outputLatency, 256);

  m->SetParameterValueById(111, 100);
  EXPECT_TRUE(m->HasAudibleSetting(0));
  EXPECT_NEAR(m->GetParameterValueById(24), -27.736, 1e-3);   // center2
  EXPECT_NEAR(m->GetParameterValueById(25), 1.849, 1e-3);     // ratio2
  EXPECT_NEAR(m->GetParameterValueById(83), 1.395, 1e-3);     // expan_ratio2
  EXPECT_EQ(m->GetParameterValueById(82), -60.0f);            // expan_thres2

  float mn = 0, mx = 0, def = 0;
  EXPECT_TRUE(m->GetParameterRangeById(121, &mn, &mx, &def));
  EXPECT_EQ(def, -60.0f);
  EXPECT_EQ(m->GetParameterValueById(133), 0.0f);
}

TEST(MultibandEffect, PresetTypesAndTheirLoading) {
  struct Case {
    const char* preset;
    std::vector<std::pair<int32_t, float>> expect;
  } cases[] = {
      {"DeEsser Strong", {{24, -35.1f}, {25, 8}, {29, 250}, {41, 3}, {116, 0}, {115, 1}, {6, 2}, {0, 2}}},
      {"Tape NR-B Decoder", {{24, -15}, {81, -9}, {115, 2}, {116, 0}, {0, 2}}},
      {"MaxBass", {{115, 0}, {116, 0}, {110, 40}, {1, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    CMultibandDynAdv m;
    const int index = PresetIndex(&m, c.preset);
    ASSERT_GE(index, 0);
    m.ApplyPreset(index);
    for (const auto& [id, value] : c.expect) EXPECT_NEAR(m.GetParameterValueById(id), value, 1e-4) << id;
    int found = -2;
    EXPECT_EQ(m.FindMatchingPreset(&found), m.GetPreset(index));
    EXPECT_EQ(found, index);
  }
  // A type chosen on its own leaves no loading flag behind: the next
  // "center2" is stored as asked.
  CMultibandDynAdv m;
  m.SetParameterValueById(115, 1);
  EXPECT_EQ(m.GetParameterValueById(116), 0.0f);
  m.SetParameterValueById(24, -12);
  EXPECT_EQ(m.GetParameterValueById(24), -12.0f);
  // Back to knob presets resets the band settings.
  m.SetParameterValueById(115, 0);
  EXPECT_EQ(m.GetParameterValueById(24), -20.0f);
}

TEST(MultibandEffect, BlocksRunThroughTheEngine) {
  for (int32_t format : {7, 5}) {
    std::unique_ptr<CAudioEffect> e(CreateAudioEffect(238, nullptr, 0));
    e->SetProperty(1, 44100);
    e->SetProperty(11, format);
    e->SetSwitchFlags(0, false);
    e->SetParameterValueById(110, 30);
    const int32_t channels = (format & 2) ? 2 : 1;
    std::vector<float> block(static_cast<size_t>(2048 * channels));
    float peak = 0.0f;
    for (int b = 0; b < 24; ++b) {
      for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * std::sin(0.01f * static_cast<float>(b * block.size() + i) / static_cast<float>(channels));
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 4), nullptr), 0);
      for (float v : block) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
    }
    EXPECT_GT(peak, 0.1f) << format;
  }
}

}  // namespace

namespace {

// The blocks read bypass and volume from a cache: a change through the
// effect must reach it, without the audio thread reading parameters.
TEST(MultibandEffect, BypassAndVolumeChangesReachTheBlocks) {
  struct Case {
    const char* what;
    bool bypass;
    float vol;
    float gain;  // of the output against the input once settled
  } cases[] = {{"volume 6 dB", false, 6, 1.9953f}, {"bypassed", true, 6, 1.0f}, {"neutral", false, 0, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CAudioEffect> e(CreateAudioEffect(238, nullptr, 0));
    e->SetProperty(1, 44100);
    e->SetProperty(11, 5);
    e->SetSwitchFlags(0, false);
    std::vector<float> block(2048);
    const auto run = [&](int blocks) {
      float in = 0.0f, out = 0.0f;
      for (int b = 0; b < blocks; ++b) {
        for (size_t i = 0; i < block.size(); ++i) block[i] = 0.25f * std::sin(0.01f * static_cast<float>(b * 2048 + i));
        in = std::max(in, 0.25f);
        EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 2048 * 4, nullptr), 0);
        if (b + 1 == blocks)
          for (float v : block) out = std::max(out, std::fabs(v));
      }
      return out / in;
    };
    run(30);
    e->SetParameterValueById(11, c.vol);  // notifies the effect
    e->SetBypass(c.bypass);
    EXPECT_NEAR(run(30), c.gain, 2e-3);
  }
}

}  // namespace

namespace {

TEST(MultibandEffect, TheSecondAndThirdBandsSettingsAreNamedWithTheirIdsAndRanges) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(238, nullptr, 0));
  ASSERT_NE(e, nullptr);
  struct Row {
    int32_t id;
    const char* name;
    float minimum, maximum, def;
  };
  const Row rows[] = {
      {24, "center2", -80, 0, -20},        {25, "ratio2", 0, 10, 1},           {28, "attack2", 0, 10000, 20},
      {29, "release2", 0, 10000, 250},     {81, "comp_gain2", -20, 20, 0},     {82, "expan_thres2", -100, 0, -40},
      {83, "expan_ratio2", 0, 10, 1},      {86, "comp_mode2", 0, 47, 2},       {32, "center3", -80, 0, -20},
      {33, "ratio3", 0, 10, 1},            {36, "attack3", 0, 10000, 20},      {37, "release3", 0, 10000, 500},
      {91, "comp_gain3", -20, 20, 0},      {92, "expan_thres3", -100, 0, -40}, {93, "expan_ratio3", 0, 10, 1},
      {94, "time_mode3", 1, 7, 6},         {41, "ratio4", 0, 10, 1},           {100, "limit_thres4", -90, 0, -0.1f},
  };
  for (const Row& r : rows) {
    float mn = 0, mx = 0, def = 0;
    ASSERT_TRUE(e->GetParameterRangeById(r.id, &mn, &mx, &def)) << r.name;
    EXPECT_STREQ(e->GetParameterNameById(r.id), r.name);
    EXPECT_EQ(mn, r.minimum) << r.name;
    EXPECT_EQ(mx, r.maximum) << r.name;
    EXPECT_EQ(def, r.def) << r.name;
  }
  // 24 globals, 7 tail values and 15 settings for each of 4 bands.
  EXPECT_EQ(e->GetParameterCount(), 24 + 7 + 60);
  EXPECT_STREQ(e->GetParameterName(31), "center1");
  EXPECT_STREQ(e->GetParameterName(31 + 15), "center2");
  EXPECT_STREQ(e->GetParameterName(31 + 59), "comp_mode4");
}

}  // namespace

namespace {

// A 1 kHz tone at -26 dB played through the chain block by block at the
// play size, each block checked for allocations and lock waits; the peak
// and RMS of the second half of the blocks.
struct TonePlayer {
  PlayingChain* play;
  int64_t clock = 0;
  struct Level {
    float peak = 0.0f;
    double rms = 0.0;
  };
  Level Play(int32_t blocks) {
    const int32_t frames = GetPlayBufferSize();
    std::vector<float> io(2 * static_cast<size_t>(frames));
    Level level;
    double sum = 0.0;
    int64_t count = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      for (int32_t i = 0; i < frames; ++i, ++clock)
        io[2 * i] = io[2 * i + 1] = 0.05f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * clock / 44100.0));
      {
        rx::testing::RealtimeScope rt;
        EXPECT_GE(play->Block(io.data(), frames), 0);
        EXPECT_EQ(rt.Allocations(), 0u);
        EXPECT_EQ(rt.LockWaits(), 0u);
      }
      if (2 * b < blocks) continue;
      for (float v : io) {
        level.peak = std::max(level.peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
      }
      count += static_cast<int64_t>(io.size());
    }
    level.rms = std::sqrt(sum / static_cast<double>(count));
    return level;
  }
};

// The effect as the mix plays it: what the dialog changes must reach the
// band processors (and come back set up), and a preset must arrive with
// exactly its values.
TEST(MultibandInPlay, DialogChangesReachTheAudioAndPresetsKeepTheirValues) {
  CAudioEffect* e = CreateAudioEffect(238, nullptr, 0);
  auto* m = dynamic_cast<CMultibandDynAdv*>(e);
  ASSERT_NE(m, nullptr);
  m->SetParameterValueById(111, 10.0f);  // a setting that is heard: the chain plays the effect
  PlayingChain play(e);
  ASSERT_TRUE(play.Prepared());
  ASSERT_NE(m->Interface(), nullptr);
  CDSPEngine* engine = m->Interface()->Engine();
  ASSERT_NE(engine->Bridge(), nullptr);
  EXPECT_EQ(engine->Bridge()->GetEffect(), e);

  TonePlayer tone{&play};
  const auto peakOfLastHalf = [&](int32_t blocks) { return tone.Play(blocks).peak; };
  const float before = peakOfLastHalf(8);
  ASSERT_GT(before, 0.01f);
  // The level meters show the bands' levels: the 1 kHz tone in the second
  // band near its -26 dB, the top band far below.
  EXPECT_NEAR(m->GetParameterValueById(122), 20.0f * std::log10(before), 3.0f);
  EXPECT_LT(m->GetParameterValueById(126), -40.0f);
  for (int32_t b = 1; b <= 4; ++b) m->SetParameterValueById(71 + 10 * (b - 1), -12.0f);  // "comp_gain", notified
  EXPECT_NEAR(peakOfLastHalf(8) / before, std::pow(10.0f, -12.0f / 20.0f), 0.02f);

  // The set-up's values come back into the effect: a type is a whole number.
  m->SetParameterValueById(38, 2.7f);  // "typ3"
  EXPECT_FLOAT_EQ(m->GetParameterValueById(38), 2.0f);
  EXPECT_EQ(engine->DynamicsProcessor(2)->Published().typ, 2);

  // A de-esser preset: its curves given by type play in their fitted form,
  // the effect keeps what the preset holds.
  const int index = PresetIndex(m, "DeEsser Strong");
  ASSERT_GE(index, 0);
  m->ApplyPreset(index);
  const std::pair<int32_t, float> kept[] = {{24, -35.1f}, {25, 8}, {29, 250}, {41, 3}, {106, 1}, {116, 0}};
  for (const auto& [id, value] : kept) EXPECT_EQ(m->GetParameterValueById(id), value) << id;
  for (int32_t b : {2, 4}) {
    const AdvancedDynamicsSettings& s = engine->DynamicsProcessor(b - 1)->Published();
    EXPECT_EQ(s.typ, 7) << b;
    EXPECT_NE(s.comp_mode & kDynConfigured, 0u) << b;
  }
  EXPECT_TRUE(std::isfinite(peakOfLastHalf(4)));
}

// The band record the blocks play with is what the effect holds once the
// record is filled, and only then: each field comes from the effect or the
// engine, and the filter type it requests is the one the next design
// builds.
TEST(MultibandInPlay, TheBandRecordCarriesTheEffectsValuesToTheBlocks) {
  CAudioEffect* e = CreateAudioEffect(238, nullptr, 0);
  auto* m = dynamic_cast<CMultibandDynAdv*>(e);
  ASSERT_NE(m, nullptr);
  m->SetParameterValueById(111, 10.0f);
  PlayingChain play(e);
  ASSERT_TRUE(play.Prepared());
  CAECMultibandDynInterface* itf = m->Interface();
  CDSPEngine* engine = itf->Engine();
  TonePlayer tone{&play};
  const auto levelOfLastHalf = [&](int32_t blocks) { return tone.Play(blocks).rms; };
  (void)levelOfLastHalf(8);  // the band processors settle
  const double before = levelOfLastHalf(4);
  ASSERT_GT(before, 0.01);

  const auto quiet = [&](int32_t id, float v) { m->CAudioEffect::SetParameterValueById(id, v, false, true); };
  quiet(11, -6.0f);  // "vol"
  quiet(14, 1.0f);   // "DisPrevFlag"
  quiet(141, 3000.0f);
  for (int32_t b = 0; b < 4; ++b) quiet(60 + b, 1.5f + static_cast<float>(b));  // "faktor1".."faktor4"
  quiet(6, 3.0f);    // "FilterType": four bands
  engine->ControlWord(43) = 4711;
  // Not yet in the record: the blocks still play the old volume.
  EXPECT_NEAR(levelOfLastHalf(4) / before, 1.0, 0.02);

  ASSERT_EQ(itf->UpdateBandRecord(), 1);
  const BandTransferRecord& r = itf->BandRecord();
  EXPECT_EQ(r.dialogWindow.load(), 4711);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(r.display[k], engine->BandSplit()->responseCurves[k].data) << k;
  for (int32_t b = 0; b < 4; ++b) EXPECT_EQ(r.factors[b].load(), 1.5f + static_cast<float>(b)) << b;
  EXPECT_EQ(r.bandIndex[0], 0);
  EXPECT_EQ(r.bandIndex[1], 1);
  EXPECT_EQ(r.bandIndex[2], 2);
  EXPECT_EQ(r.bypass.load(), 0);
  EXPECT_EQ(r.dialogFlag.load(), 0);
  EXPECT_EQ(r.disPrevFlag.load(), 1);
  EXPECT_EQ(r.prevLen.load(), 3000);
  EXPECT_EQ(r.PreviewFrames(), 0);
  EXPECT_EQ(r.volumeDb.load(), -6.0f);
  EXPECT_EQ(r.chunkConstant, 1024);
  for (int32_t b = 0; b < 4; ++b) {
    EXPECT_NE(r.states[b].load(), nullptr);
    EXPECT_EQ(r.states[b].load(), engine->DynamicsProcessor(b)) << b;
  }
  EXPECT_EQ(r.perBlock, &RunDynamicsProcessor);
  EXPECT_NEAR(levelOfLastHalf(4) / before, std::pow(10.0, -6.0 / 20.0), 0.02);
  EXPECT_EQ(engine->Multiband()->requestedFilterType.load(), 3);
  EXPECT_EQ(engine->Multiband()->liveLayout.load(), 2);  // built at the next design
  itf->DesignCrossovers(false);
  EXPECT_EQ(engine->Multiband()->liveLayout.load(), 3);

  // The bypass switch and the dialog's flag reach the record.
  e->SetBypass(true);
  EXPECT_EQ(r.bypass.load(), 1);
  e->SetBypass(false);
  EXPECT_EQ(r.bypass.load(), 0);
  engine->ControlWord(37) = 0x10000;  // only the low 16 bits are the flag
  ASSERT_EQ(itf->UpdateBandRecord(), 1);
  EXPECT_EQ(r.dialogFlag.load(), 0);
  engine->ControlWord(37) = 1;
  ASSERT_EQ(itf->UpdateBandRecord(), 1);
  EXPECT_EQ(r.dialogFlag.load(), 1);
  engine->ControlWord(37) = 0;

  // Without an effect on the bridge nothing is read.
  engine->Bridge()->SetEffect(nullptr);
  quiet(11, 0.0f);
  EXPECT_EQ(itf->UpdateBandRecord(), 0);
  EXPECT_EQ(r.volumeDb.load(), -6.0f);
  engine->Bridge()->SetEffect(e);
}

// A delay requirement checked while the effect plays: one the first line
// can hold becomes the delay of the kind's lines, one it cannot raises the
// reset, which the next block takes without allocating or waiting.
TEST(MultibandInPlay, ADelayRequirementThatNoLongerFitsRestartsTheBlocks) {
  struct Case {
    int32_t effectId;
    int32_t lines;  // the lines that carry the delay
    // Long attack and release with the detector that holds them and the
    // longest preview: the reserve grows past what the lines hold.
    std::vector<std::pair<int32_t, float>> tooLong;
  } cases[] = {
      {238, 8, {{141, 12000}, {20, 1000}, {21, 1000}, {28, 1000}, {29, 1000}, {36, 1000}, {37, 1000}, {44, 1000},
                {45, 1000}, {74, 1}, {84, 1}, {94, 1}, {104, 1}}},
      {237, 1, {{30, 12000}, {4, 1000}, {5, 1000}, {14, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effectId);
    CAudioEffect* e = CreateAudioEffect(c.effectId, nullptr, 0);
    ASSERT_NE(e, nullptr);
    if (c.effectId == 238) e->SetParameterValueById(111, 10.0f);
    PlayingChain play(e);
    ASSERT_TRUE(play.Prepared());
    auto* engineEffect = dynamic_cast<CEngineEffect<CAECMultibandDynInterface>*>(e);
    auto* dynamicsEffect = dynamic_cast<CEngineEffect<CAECDynamicsInterface>*>(e);
    CAECEngineInterface* itf = engineEffect != nullptr ? static_cast<CAECEngineInterface*>(engineEffect->Interface())
                                                       : static_cast<CAECEngineInterface*>(dynamicsEffect->Interface());
    ASSERT_NE(itf, nullptr);
    CDSPEngine* engine = itf->Engine();
    const int32_t frames = GetPlayBufferSize();
    std::vector<float> io(2 * static_cast<size_t>(frames), 0.01f);
    const auto block = [&] {
      rx::testing::RealtimeScope rt;
      EXPECT_GE(play.Block(io.data(), frames), 0);
      EXPECT_EQ(rt.Violations(), 0u);
    };
    block();
    ASSERT_FALSE(itf->ResetPending());

    // Fits: the delay goes onto the kind's lines and the engine.
    engine->SetLineDelay(5000);
    int32_t changed = 0;
    EXPECT_EQ(itf->CheckLatency(&changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(engine->EngineDelay(), 12000);
    for (int32_t line = 0; line < 9; ++line)
      EXPECT_EQ(engine->Banks()->banks[line].delay, line < c.lines ? 12000 : 0) << line;
    EXPECT_FALSE(itf->ResetPending());
    block();

    // No longer fits: the engine update raises the reset and leaves the delay.
    for (const auto& [id, v] : c.tooLong) e->CAudioEffect::SetParameterValueById(id, v, false, true);
    engine->SetLineDelay(5000);
    changed = 0;
    EXPECT_EQ(itf->CheckLatency(&changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(engine->EngineDelay(), 5000);
    EXPECT_TRUE(itf->ResetPending());
    // While the reset is pending nothing is asked.
    EXPECT_EQ(itf->CheckLatency(&changed), 0);
    EXPECT_EQ(changed, 0);
    engine->SetLineDelay(12000);
    block();
    EXPECT_FALSE(itf->ResetPending());
    uint32_t control = 0;
    EXPECT_GE(e->UpdateEngine(0x40, 0, &control), 0);
    EXPECT_TRUE(itf->ResetPending());
    block();
    EXPECT_FALSE(itf->ResetPending());
  }
}

}  // namespace
