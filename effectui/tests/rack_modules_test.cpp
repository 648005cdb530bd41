// The rack's modules of the equaliser, brilliance, reverb and echo,
// declipper and compressors, each in the real rack window on the skin the
// program ships, on a chain of the real effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/dsp/rack_displays.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/rack/brilliance_module.h"
#include "effectui/rack/compressor_unit.h"
#include "effectui/rack/declick_module.h"
#include "effectui/rack/declipper_unit.h"
#include "effectui/rack/eq_module.h"
#include "effectui/rack/reverb_unit.h"
#include "effects/framework/fill_context.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_chains.h"
#include "engine/services/mix_state.h"
#include "engine/project/project_io.h"
#include "engine/services/strings.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/tests/core_test_util.h"
#include "platform/testing/realtime_scope.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "engine/project/clip_level_mark.h"

namespace rx {
namespace {

using rack_test::ClickControl;

class RackModulesTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    RegisterSimpleEffects();
    UseShippedSkin();
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_) chain_->Release();
  }
  // A chain of these effects at the rate.
  void MakeChain(const std::vector<AudioEffectId>& ids, int rate = 44100) {
    TAFXStreamInfo info;
    info.sampleRate = rate;
    chain_ = CreateAudioEffectChain(&info);
    ASSERT_NE(chain_, nullptr);
    for (AudioEffectId id : ids) {
      CAudioEffect* e = CreateAudioEffect(id, &info, 0);
      ASSERT_NE(e, nullptr) << id;
      e->SetSwitchFlags(e->GetSwitchFlags() & ~0x3u, true);  // on, as a user left it
      ASSERT_EQ(chain_->AppendEffect(e), 0) << id;
    }
    slot_ = chain_;
  }
  CAudioEffect* Effect(AudioEffectId id) { return chain_->FindEffect(id, 8); }
  // A module the rack made; the test fails without it.
  template <class Module>
  Module* Open(TModuleID type) {
    EXPECT_TRUE(ShowAudioFXRack({type}, &slot_));
    CAudioFXRack* rack = GetAudioFXRack();
    if (!rack || rack->ModuleCount() != 1) return nullptr;
    return dynamic_cast<Module*>(rack->ModuleAt(0));
  }
  // What a knob sends its owner while it is turned.
  void TurnKnob(CJonKnob& knob, int position) {
    GetAudioFXRack()->SendMessage(1247, static_cast<WPARAM>(knob.GetDlgCtrlID()), position);
  }
  // What a fader sends its owner while it is dragged.
  void MoveFader(JN_Fader& fader, int position) {
    GetAudioFXRack()->SendMessage(WM_JNFADER_VCHANGED, static_cast<WPARAM>(fader.GetDlgCtrlID()), position);
  }

  // What every fader and knob of a module sends its rack when a user takes
  // it to `position`.
  static void MoveEveryControl(CAudioFXRack* rack, CAudioFXModule* m, int position) {
    const auto& first = m->FirstIds().ids;
    const auto& last = m->LastIds().ids;
    // The last ids are the module's own last controls, not one past them.
    for (int32_t id = first[ControlIdCounters::kFaders]; id != 0 && id <= last[ControlIdCounters::kFaders]; ++id)
      rack->SendMessage(WM_JNFADER_VCHANGED, static_cast<WPARAM>(id), position);
    for (int32_t id = first[ControlIdCounters::kKnobs]; id != 0 && id <= last[ControlIdCounters::kKnobs]; ++id)
      rack->SendMessage(1247, static_cast<WPARAM>(id), position);
  }
  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* slot_ = nullptr;
};

TEST_F(RackModulesTest, ALinkedEqualiserDragPullsTheNeighboursByHalfAndGivesThemBack) {
  MakeChain({101});
  CEQModule* eq = Open<CEQModule>(kEQModule);
  ASSERT_NE(eq, nullptr);
  CAudioEffect* effect = Effect(101);
  ASSERT_EQ(eq->GetEffect(), effect);
  ClickControl(&eq->Link());
  ASSERT_EQ(eq->Link().GetCheck(), 1);
  struct Step {
    int band, position;
    int want[5];  // bands 0..4 afterwards
  };
  // Each drag measures from where its band and the neighbours stood when
  // it began; band 0 has no left neighbour.
  const Step steps[] = {
      {0, 0, {0, 60, 120, 120, 120}},
      {3, 240, {0, 60, 180, 240, 180}},
      {2, 200, {0, 70, 200, 240, 180}},  // band 3 held at 240
      {2, 0, {0, 0, 0, 150, 180}},       // band 1 held at 0
      {2, 180, {0, 60, 180, 240, 180}},  // back at the start: all back
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(::testing::Message() << "band " << st.band << " to " << st.position);
    MoveFader(eq->Band(st.band), st.position);
    for (int b = 0; b < 5; ++b) {
      EXPECT_EQ(eq->Band(b).GetPos(), st.want[b]) << b;
      EXPECT_EQ(GetParameterSliderPosition(effect, b), st.want[b]) << b;
      EXPECT_EQ(eq->Curve().GetValue(b), st.want[b]) << b;
    }
    EXPECT_EQ(eq->Band(5).GetPos(), 120);
  }
  EXPECT_EQ(eq->PresetName().Text(), "User");
  // A preset ends the drag: the next one starts from the preset's bands.
  ClickControl(&eq->ResetButton());
  EXPECT_EQ(eq->Band(1).GetPos(), GetParameterSliderPosition(effect, 1));
  const int start1 = eq->Band(1).GetPos(), start2 = eq->Band(2).GetPos();
  MoveFader(eq->Band(2), start2 + 40);
  EXPECT_EQ(eq->Band(1).GetPos(), std::clamp(start1 + 20, 0, 240));
  // Unlinked, a band moves alone.
  ClickControl(&eq->Link());
  const int before = eq->Band(1).GetPos();
  MoveFader(eq->Band(2), 30);
  EXPECT_EQ(eq->Band(1).GetPos(), before);
  EXPECT_EQ(GetParameterSliderPosition(effect, 2), 30);
  EXPECT_EQ(eq->Curve().GetValue(2), 30);
}

// Every one of the ten bands, unlinked: its fader moves its own parameter
// and curve point and no other, and the effect changed from outside shows
// on every fader and curve point, the last band too.
TEST_F(RackModulesTest, EachEqualiserBandMovesAloneAndEveryBandReadsBack) {
  MakeChain({101});
  CEQModule* eq = Open<CEQModule>(kEQModule);
  ASSERT_NE(eq, nullptr);
  CAudioEffect* effect = Effect(101);
  ASSERT_EQ(eq->Link().GetCheck(), 0);
  for (int b = 0; b < CEQModule::kBands; ++b) {
    SCOPED_TRACE(::testing::Message() << "band " << b);
    const int to = 10 + 20 * b;
    MoveFader(eq->Band(b), to);
    for (int k = 0; k < CEQModule::kBands; ++k) {
      const int want = k <= b ? 10 + 20 * k : 120;
      EXPECT_EQ(GetParameterSliderPosition(effect, k), want) << k;
      EXPECT_EQ(eq->Curve().GetValue(k), want) << k;
    }
  }
  for (int k = 0; k < CEQModule::kBands; ++k) SetParameterFromSliderPosition(effect, k, 230 - 20 * k, true, true);
  eq->UpdateFromEffect();
  for (int k = 0; k < CEQModule::kBands; ++k) {
    EXPECT_EQ(eq->Band(k).GetPos(), 230 - 20 * k) << k;
    EXPECT_EQ(eq->Curve().GetValue(k), 230 - 20 * k) << k;
  }
}

// Every preset the equaliser applies shows its name ("User" for one
// without), after a drag had made the setting the user's own.
TEST_F(RackModulesTest, EveryEqualiserPresetShowsItsName) {
  MakeChain({101});
  CEQModule* eq = Open<CEQModule>(kEQModule);
  ASSERT_NE(eq, nullptr);
  CAudioEffect* effect = Effect(101);
  ASSERT_GT(effect->GetPresetCount(), 1);
  for (int i = 0; i < effect->GetPresetCount(); ++i) {
    SCOPED_TRACE(i);
    MoveFader(eq->Band(2), i % 2 == 0 ? 30 : 200);
    ASSERT_EQ(eq->PresetName().Text(), "User");
    eq->ApplyPreset(i);
    const char* name = effect->GetPresetDisplayNameAt(i);
    EXPECT_EQ(eq->PresetName().Text(), name != nullptr && *name ? std::string(name) : std::string("User"));
  }
}

// A press into the equaliser's curve at a band's point sets that band
// alone, the first and the last band too; its fader follows at once, not
// only at the release.
TEST_F(RackModulesTest, AClickIntoTheEqualisersCurveSetsTheBandUnderIt) {
  MakeChain({101});
  CEQModule* eq = Open<CEQModule>(kEQModule);
  ASSERT_NE(eq, nullptr);
  CAudioEffect* effect = Effect(101);
  CGraphicEQCtrl& curve = eq->Curve();
  RECT client{};
  curve.GetClientRect(&client);
  ASSERT_GT(client.bottom, 20);
  // The middle of the columns that belong to a point.
  const auto columnOf = [&](int band) {
    int first = -1, last = -1;
    for (int x = 0; x < client.right; ++x)
      if (curve.PointAt(x) == band) {
        if (first < 0) first = x;
        last = x;
      }
    return (first + last) / 2;
  };
  // A band changed behind the module's back: the press (the start of a
  // drag) brings every fader up to the effect.
  SetParameterFromSliderPosition(effect, 7, 30, true, true);
  ASSERT_NE(eq->Band(7).GetPos(), 30);
  for (const int band : {0, 1, 4, CEQModule::kBands - 1}) {
    SCOPED_TRACE(::testing::Message() << "band " << band);
    std::vector<int> before;
    for (int k = 0; k < CEQModule::kBands; ++k) before.push_back(GetParameterSliderPosition(effect, k));
    const int y = before[band] > 120 ? client.bottom - 4 : 3;  // far from where the band stands
    // Pressed: the band and its fader follow while the button is held.
    ui::testing::MouseDown(curve.GetSafeHwnd(), POINT{columnOf(band), y});
    ui::testing::Pump();
    const int now = GetParameterSliderPosition(effect, band);
    EXPECT_EQ(now, curve.GetValue(band));
    EXPECT_GT(std::abs(now - before[band]), 60);
    EXPECT_EQ(eq->Band(band).GetPos(), now);
    EXPECT_EQ(eq->Band(7).GetPos(), GetParameterSliderPosition(effect, 7));
    ui::testing::MouseUp(curve.GetSafeHwnd(), POINT{columnOf(band), y});
    ui::testing::Pump();
    EXPECT_EQ(GetParameterSliderPosition(effect, band), now);
    EXPECT_EQ(eq->Band(band).GetPos(), now);
    for (int k = 0; k < CEQModule::kBands; ++k) {
      if (k != band) {
        EXPECT_EQ(GetParameterSliderPosition(effect, k), before[k]) << k;
      }
    }
    EXPECT_EQ(eq->PresetName().Text(), "User");
  }
}

TEST_F(RackModulesTest, TheEqualiserSwitchesOnForAChangeAndKeepsItsSwitchesOverPowerOff) {
  MakeChain({101});
  CEQModule* eq = Open<CEQModule>(kEQModule);
  ASSERT_NE(eq, nullptr);
  CAudioEffect* effect = Effect(101);
  ASSERT_EQ(eq->Power().GetCheck(), 1);
  ClickControl(&eq->Link());
  ClickControl(&eq->AB());
  ClickControl(&eq->Power());
  EXPECT_TRUE(effect->GetSwitchFlags() & 0x2u);
  EXPECT_EQ(eq->Link().GetCheck(), 0);
  EXPECT_EQ(eq->AB().GetCheck(), 0);
  EXPECT_EQ(eq->PresetName().Text(), "");
  EXPECT_FALSE(eq->Curve().IsEnabled());
  ClickControl(&eq->Power());
  EXPECT_EQ(eq->Link().GetCheck(), 1);
  EXPECT_EQ(eq->AB().GetCheck(), 1);
  EXPECT_TRUE(eq->Curve().IsEnabled());
  // A fader moved while the equaliser is bypassed switches it on.
  effect->SetSwitchFlags(0x1, true);
  eq->UpdateFromEffect();
  EXPECT_EQ(eq->Power().GetCheck(), 0);
  MoveFader(eq->Band(5), 200);
  EXPECT_EQ(effect->GetSwitchFlags() & 0x3u, 0u);
  EXPECT_EQ(eq->Power().GetCheck(), 1);
}

TEST_F(RackModulesTest, CompressorTimeKnobsRunTenfoldEvery48StepsAndReadBack) {
  MakeChain({237});
  auto* c = Open<CCompressorAdvancedModule>(kCompressorAdvancedModule);
  ASSERT_NE(c, nullptr);
  CAudioEffect* effect = Effect(237);
  ASSERT_EQ(c->GetEffect(), effect);
  struct Case {
    int knob, position;
    int32_t parameter;
    float ms;
  };
  const Case cases[] = {{CCompressorModule::kAttack, 0, 4, 0.1f},
                        {CCompressorModule::kAttack, 48, 4, 1.0f},
                        {CCompressorModule::kAttack, 96, 4, 10.0f},
                        {CCompressorModule::kAttack, 240, 4, 10000.0f},
                        {CCompressorModule::kRelease, 48, 5, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    TurnKnob(c->KnobAt(k.knob), k.position);
    EXPECT_NEAR(effect->GetParameterValueById(k.parameter), k.ms, k.ms * 1e-5);
    // Read back from the effect, the knob lands where it was turned.
    c->KnobAt(k.knob).SetPos(7);
    c->UpdateControlValues();
    EXPECT_EQ(c->KnobAt(k.knob).GetPos(), k.position);
  }
  EXPECT_EQ(c->PresetName().Text(), "User");
  // A knob turned while the effect is off switches it on and the power on.
  ClickControl(&c->Power());
  ASSERT_TRUE(effect->GetSwitchFlags() & 0x2u);
  TurnKnob(c->KnobAt(CCompressorModule::kThreshold), 120);
  EXPECT_EQ(effect->GetSwitchFlags() & 0x3u, 0u);
  EXPECT_EQ(c->Power().GetCheck(), 1);
}

TEST_F(RackModulesTest, AdvancedLevelMetersStretchTheMiddleTwentyDecibels) {
  MakeChain({237});
  auto* c = Open<CCompressorAdvancedModule>(kCompressorAdvancedModule);
  ASSERT_NE(c, nullptr);
  CAudioEffect* effect = Effect(237);
  // Levels -90..20 dB, reductions -15..15: b - 1 + 90 over 110 + 15.
  struct Case {
    float level;
    int position;  // trunc((b - 1 + 90) * 240 / 125)
  };
  // Rising, as the level meters fall back only slowly.
  const Case cases[] = {{-90.0f, -1}, {-10.0f, 151}, {0.0f, 190}, {9.9f, 228}, {10.0f, 247}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    EXPECT_EQ(c->MeterPosition(0, k.level), k.position);
    effect->SetParameterValueById(19, k.level);
    UpdateAudioFXRackMeters();
    EXPECT_EQ(c->Meter(0).Bar(), c->Meter(0).PixelsOf(k.position));
  }
  // Reductions: (v + 15) * 240 / 30.
  EXPECT_EQ(c->MeterPosition(2, 0.0f), 120);
  EXPECT_EQ(c->MeterPosition(3, -15.0f), 0);
  // Each of the other three meters shows its own parameter: the right
  // level (20) at 0 dB, the left reduction (17) at 0, the right one (18)
  // at -7.5.
  effect->SetParameterValueById(20, 0.0f);
  effect->SetParameterValueById(17, 0.0f);
  effect->SetParameterValueById(18, -7.5f);
  UpdateAudioFXRackMeters();
  EXPECT_EQ(c->Meter(1).Bar(), c->Meter(1).PixelsOf(190));
  EXPECT_EQ(c->Meter(2).Bar(), c->Meter(2).PixelsOf(120));
  EXPECT_EQ(c->Meter(3).Bar(), c->Meter(3).PixelsOf(60));
  // Power off: levels to 0 (falling back), reductions to the middle.
  ClickControl(&c->Power());
  ui::testing::Advance(3000);
  EXPECT_EQ(c->Meter(0).Bar(), 0);
  EXPECT_EQ(c->Meter(2).Bar(), c->Meter(2).PixelsOf(120));
}

// The compressor's reset button brings back its kind's first preset
// (the simple one's first, the advanced one's second) and shows its name in
// place of the "User" a turned knob left.
class CompressorReset : public RackModulesTest {
 protected:
  void ResetShowsPreset(int effectId, TModuleID module, int preset) {
    MakeChain({effectId});
    auto* c = Open<CCompressorModule>(module);
    ASSERT_NE(c, nullptr);
    CAudioEffect* effect = Effect(effectId);
    ASSERT_GT(effect->GetPresetCount(), preset);
    TurnKnob(c->KnobAt(CCompressorModule::kThreshold), 40);
    ASSERT_EQ(c->PresetName().Text(), "User");
    ClickControl(&c->ResetButton());
    const char* name = effect->GetPresetDisplayNameAt(preset);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(*name, '\0') << "the preset has a name to show";
    EXPECT_EQ(c->PresetName().Text(), std::string(name));
  }
};
TEST_F(CompressorReset, TheSimpleCompressorsResetShowsItsFirstPreset) { ResetShowsPreset(81, kCompressorModule, 0); }
TEST_F(CompressorReset, TheAdvancedCompressorsResetShowsItsSecondPreset) {
  ResetShowsPreset(237, kCompressorAdvancedModule, 1);
}

// The simple compressor's four meters run linearly over their parameters'
// ranges (the effect's own meters, fed by its processing): the minimum at
// 0, the middle at 120, the maximum at 240; power off puts all four at 0.
TEST_F(RackModulesTest, SimpleCompressorMetersRunLinearlyOverTheirRanges) {
  MakeChain({81});
  auto* c = Open<CCompressorModule>(kCompressorModule);
  ASSERT_NE(c, nullptr);
  CAudioEffect* effect = Effect(81);
  ASSERT_EQ(c->GetEffect(), effect);
  ASSERT_EQ(c->Power().GetCheck(), 1);
  const int32_t parameters[4] = {6, 7, 8, 9};  // left, right level; left, right reduction
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(::testing::Message() << "meter " << i);
    float lo = 0, hi = 0, def = 0;
    ASSERT_TRUE(effect->GetParameterRangeById(parameters[i], &lo, &hi, &def));
    ASSERT_GT(hi, lo);
    const struct {
      float value;
      int position;
    } steps[] = {{lo, 0}, {lo + (hi - lo) / 2, 120}, {hi, 240}};
    for (const auto& st : steps) EXPECT_EQ(c->MeterPosition(i, st.value), st.position) << st.value;
  }
  for (int i : {-1, 4}) EXPECT_EQ(c->MeterPosition(i, 0.0f), -1) << i;
  ClickControl(&c->Power());
  ui::testing::Advance(3000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->Meter(i).Bar(), 0) << i;
}

TEST_F(RackModulesTest, TheCompressorsResetButtonsAndTheRacksResetApplyTheirPresets) {
  struct Case {
    AudioEffectId effect;
    TModuleID module;
    int buttonPreset;
  };
  for (const Case& k : {Case{81, kCompressorModule, 0}, Case{237, kCompressorAdvancedModule, 1}}) {
    SCOPED_TRACE(k.effect);
    MakeChain({k.effect});
    CAudioEffect* effect = Effect(k.effect);
    ASSERT_NE(effect, nullptr);
    ASSERT_GT(effect->GetPresetCount(), 2);
    auto* c = Open<CCompressorModule>(k.module);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetModuleId(), k.module);
    effect->ApplyPreset(2);
    effect->ClearFlags(EFFECT_PARAMS_CHANGED);
    ClickControl(&c->ResetButton());
    int index = -1;
    (void)effect->FindMatchingPresetDisplayName(effect->GetPresetCount(), 0, &index);
    EXPECT_EQ(effect->GetMatchingPresetIndex(), k.buttonPreset);
    // Marked changed, preset 0 too, so that the playing chain takes it up.
    EXPECT_TRUE(effect->HasFlag(EFFECT_PARAMS_CHANGED));
    effect->ApplyPreset(2);
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kResetBtn));
    EXPECT_EQ(effect->GetMatchingPresetIndex(), 0);
    CloseAudioFXRack();
    ui::testing::Pump();
    chain_->Release();
    chain_ = nullptr;
  }
}

// The modules' resets by mode: 1 (the rack's Reset button) applies the
// first preset, 2 only while the effect is active, other modes never.
TEST_F(RackModulesTest, ResetModesApplyTheFirstPresetOnlyByTheirRule) {
  struct Module {
    AudioEffectId effect;
    TModuleID module;
  };
  struct Mode {
    int mode;
    bool active, applied;
  };
  const Mode modes[] = {{1, true, true}, {1, false, true}, {2, true, true}, {2, false, false}, {3, true, false},
                        {0, true, false}};
  for (const Module& k : {Module{81, kCompressorModule}, Module{237, kCompressorAdvancedModule},
                          Module{238, kCompressorMbAdvModule},
                          Module{235, kStereoEnhancerModule}}) {
    SCOPED_TRACE(k.effect);
    MakeChain({k.effect});
    CAudioEffect* effect = Effect(k.effect);
    CAudioFXModule* m = Open<CAudioFXModule>(k.module);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(m, nullptr);
    for (const Mode& c : modes) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.active ? " active" : " off"));
      effect->ApplyPreset(effect->GetPresetCount() - 1);
      const int other = effect->GetMatchingPresetIndex();
      ASSERT_NE(other, 0);
      (void)effect->SetSwitchFlags((effect->GetSwitchFlags() & ~0x3u) | (c.active ? 0u : 0x2u), true);
      ASSERT_EQ(effect->IsActive(), c.active);
      m->Reset(c.mode);
      EXPECT_EQ(effect->GetMatchingPresetIndex(), c.applied ? 0 : other);
    }
    CloseAudioFXRack();
    ui::testing::Pump();
    chain_->Release();
    chain_ = nullptr;
  }
}

// The reverb's presets, then the echo types, as the rack's Reset and the
// module's two reset buttons apply them.
// Every reverb preset of the menu, the first and the last too, sets its
// values and marks the reverb's parameters changed, so the playing chain
// takes them up.
TEST_F(RackModulesTest, EachReverbPresetOfTheMenuMarksItsParametersChanged) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  CAudioEffect* reverb = m->Reverb();
  ASSERT_NE(reverb, nullptr);
  const int presets = reverb->GetPresetCount();
  ASSERT_GT(presets, 2);
  // Menu item i is preset i + 1: the popup lists the presets from 1 (preset
  // 0 resets), so its last item is the last preset.
  for (int item : {0, 1, presets - 2}) {
    SCOPED_TRACE(item);
    reverb->ClearFlags(EFFECT_PARAMS_CHANGED);
    GetAudioFXRack()->SendMessage(WM_COMMAND, m->FirstPresetCommand() + item, 0);
    EXPECT_TRUE(reverb->HasFlag(EFFECT_PARAMS_CHANGED));
    EXPECT_EQ(reverb->GetMatchingPresetIndex(), item + 1);
  }
}

// The one power switch takes both parts out: each effect gets its off bit,
// its name, bypass and A/B switch go blank and still; on again, each part
// shows its preset name and the A/B state it had.
TEST_F(RackModulesTest, ThePowerSwitchBlanksBothPartsAndBringsThemBack) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Reverb(), nullptr);
  GetAudioFXRack()->SendMessage(WM_COMMAND, m->FirstPresetCommand() + 2, 0);
  GetAudioFXRack()->SendMessage(WM_COMMAND, m->EchoTypeCommand(4), 0);
  ASSERT_NE(m->Echo(), nullptr);
  ASSERT_EQ(m->Power().GetCheck(), 1);
  ClickControl(&m->ReverbAB());
  ASSERT_EQ(m->ReverbAB().GetCheck(), 1);
  ClickControl(&m->EchoBypass());
  ASSERT_EQ(m->EchoBypass().GetCheck(), 1);
  struct Part {
    const char* what;
    CAudioEffect* effect;
    JN_Static* name;
    JN_UniButton *bypass, *ab;
    int bypass0, ab0;
  };
  const Part parts[] = {
      {"reverb", m->Reverb(), &m->ReverbPresetName(), &m->ReverbBypass(), &m->ReverbAB(), 0, 1},
      {"echo", m->Echo(), &m->EchoPresetName(), &m->EchoBypass(), &m->EchoAB(), 1, 0},
  };
  std::vector<std::string> names;
  for (const Part& p : parts) {
    names.push_back(p.name->Text());
    EXPECT_NE(names.back(), "") << p.what;
    p.effect->ClearFlags(EFFECT_PARAMS_CHANGED);
  }
  ClickControl(&m->Power());
  ASSERT_EQ(m->Power().GetCheck(), 0);
  for (const Part& p : parts) {
    SCOPED_TRACE(p.what);
    EXPECT_NE(p.effect->GetSwitchFlags() & 0x2u, 0u);
    EXPECT_TRUE(p.effect->HasFlag(EFFECT_PARAMS_CHANGED)) << "the playing chain takes the switch up";
    EXPECT_EQ(p.name->Text(), "");
    EXPECT_EQ(p.bypass->GetCheck(), 0);
    EXPECT_EQ(p.ab->GetCheck(), 0);
    EXPECT_FALSE(p.bypass->IsWindowEnabled());
    EXPECT_FALSE(p.ab->IsWindowEnabled());
  }
  ClickControl(&m->Power());
  ASSERT_EQ(m->Power().GetCheck(), 1);
  for (size_t i = 0; i < std::size(parts); ++i) {
    const Part& p = parts[i];
    SCOPED_TRACE(p.what);
    EXPECT_EQ(p.effect->GetSwitchFlags() & 0x2u, 0u);
    EXPECT_EQ(p.name->Text(), names[i]);
    EXPECT_EQ(p.bypass->GetCheck(), p.bypass0);
    EXPECT_EQ(p.ab->GetCheck(), p.ab0);
    EXPECT_TRUE(p.bypass->IsWindowEnabled());
    EXPECT_TRUE(p.ab->IsWindowEnabled());
  }
}

// A part's A/B switch takes a click only while the chain holds its effect:
// without an echo its switch stays off, the reverb's turns on.
TEST_F(RackModulesTest, AnAbSwitchWithoutItsEffectStaysOff) {
  MakeChain({22});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Reverb(), nullptr);
  ASSERT_EQ(m->Echo(), nullptr);
  ASSERT_NE(m->EchoAB().GetSafeHwnd(), nullptr);
  ClickControl(&m->EchoAB());
  EXPECT_EQ(m->EchoAB().GetCheck(), 0);
  ClickControl(&m->ReverbAB());
  EXPECT_EQ(m->ReverbAB().GetCheck(), 1);
}

TEST_F(RackModulesTest, TheRacksResetGivesTheReverbPresetOneItsOwnResetPresetZero) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Reverb(), nullptr);
  ASSERT_NE(m->Echo(), nullptr);
  ASSERT_GT(m->Reverb()->GetPresetCount(), 2);
  EXPECT_EQ(m->EchoTypeCommand(0), m->FirstPresetCommand() + m->Reverb()->GetPresetCount());
  struct Case {
    const char* how;
    int reverbPreset;   // -1: untouched
    bool echoNone;
  };
  const Case cases[] = {{"rack Reset", 1, true}, {"ReverbResetBtn", 0, false}, {"EchoResetBtn", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // From another preset and the "Normal" echo.
    GetAudioFXRack()->SendMessage(WM_COMMAND, m->FirstPresetCommand() + 2, 0);
    GetAudioFXRack()->SendMessage(WM_COMMAND, m->EchoTypeCommand(4), 0);
    ASSERT_EQ(m->Echo()->GetEffectId(), 50);
    ASSERT_EQ(m->Reverb()->GetMatchingPresetIndex(), 3);
    const std::string how = c.how;
    if (how == "rack Reset") ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kResetBtn));
    if (how == "ReverbResetBtn") ClickControl(&m->ReverbReset());
    if (how == "EchoResetBtn") ClickControl(&m->EchoReset());
    EXPECT_EQ(m->Reverb()->GetMatchingPresetIndex(), c.reverbPreset < 0 ? 3 : c.reverbPreset);
    EXPECT_EQ(m->Echo()->GetEffectId(), c.echoNone ? 46 : 50);
    EXPECT_EQ(m->Echo(), chain_->FindEffect(40, 8));
    EXPECT_EQ(m->EchoPresetName().Text(), c.echoNone ? "User" : "Normal");
  }
}

// Every item of the echo-type menu, the last too, puts its own echo type
// into the chain in place of the echo there, and the module names it (the
// string-table text, the English name as the fallback; "None" only as a
// reset echo shows its name).
TEST_F(RackModulesTest, EveryEchoTypeOfTheMenuTakesItsOwnEffect) {
  MakeChain({24, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  const struct {
    AudioEffectId id;
    int text;
    const char* name;
  } types[] = {{46, 40255, "None"},         {49, 40256, "Delay 1/2"},   {48, 40257, "Delay 1/4"},
               {47, 40258, "Delay 1/8"},    {50, 40259, "Normal"},      {51, 40260, "Metall"},
               {53, 40261, "Single Delay"}, {55, 40262, "Multi Delay"}, {43, 40263, "Robotize"},
               {44, 40264, "Medium"},       {45, 40265, "Long"}};
  ASSERT_EQ(std::size(types), size_t(CReverbEchoModule::kEchoTypes));
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < CReverbEchoModule::kEchoTypes; ++i) {
      SCOPED_TRACE(::testing::Message() << "menu item " << i);
      GetAudioFXRack()->SendMessage(WM_COMMAND, m->EchoTypeCommand(i), 0);
      ASSERT_NE(m->Echo(), nullptr);
      EXPECT_EQ(m->Echo()->GetEffectId(), types[i].id);
      EXPECT_EQ(m->Echo(), chain_->FindEffect(40, 8));
      if (i >= 1) {
        EXPECT_EQ(m->EchoPresetName().Text(), ResString(types[i].text, types[i].name));
      }
    }
  }
}

TEST_F(RackModulesTest, TempoEchoesMeasureTheBeatAtTheEchosRate) {
  ProjektInfo project{};
  project.pi_Tempo = 120.0;
  SetActiveProject(&project);
  struct Case {
    int rate;
    int menuIndex;  // 3 "Delay 1/8", 1 "Delay 1/2", 2 "Delay 1/4"
    float samples;
    const char* name;
  };
  // 60 s x rate / 120 BPM per beat: 44.1 kHz 22050, 48 kHz 24000.
  const Case cases[] = {{44100, 3, 11025.0f, "Delay 1/8"},
                        {44100, 1, 44100.0f, "Delay 1/2"},
                        {48000, 3, 12000.0f, "Delay 1/8"},
                        {48000, 2, 24000.0f, "Delay 1/4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, type " << c.menuIndex);
    MakeChain({22, 46}, c.rate);
    auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
    ASSERT_NE(m, nullptr);
    GetAudioFXRack()->SendMessage(WM_COMMAND, m->EchoTypeCommand(c.menuIndex), 0);
    ASSERT_EQ(m->Echo()->GetEffectId(), CReverbEchoModule::kEchoTypeIds[c.menuIndex]);
    EXPECT_FLOAT_EQ(m->Echo()->GetParameterValueById(1), c.samples);
    EXPECT_EQ(m->EchoPresetName().Text(), c.name);
    CloseAudioFXRack();
    ui::testing::Pump();
    chain_->Release();
    chain_ = nullptr;
  }
  SetActiveProject(nullptr);
}

// Each of the three knobs of each half sets its own parameter of its own
// effect, the last knob too, and no other.
TEST_F(RackModulesTest, EachReverbAndEchoKnobSetsItsOwnParameter) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  for (int half = 0; half < 2; ++half) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(::testing::Message() << (half == 0 ? "reverb" : "echo") << " knob " << k);
      CAudioEffect* e = half == 0 ? m->Reverb() : m->Echo();
      CAudioEffect* other = half == 0 ? m->Echo() : m->Reverb();
      ASSERT_NE(e, nullptr);
      int before[3], otherBefore[3];
      for (int j = 0; j < 3; ++j) {
        before[j] = GetParameterSliderPosition(e, j);
        otherBefore[j] = GetParameterSliderPosition(other, j);
      }
      const int to = before[k] == 120 ? 60 : 120;
      TurnKnob(half == 0 ? m->ReverbKnob(k) : m->EchoKnob(k), to);
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(GetParameterSliderPosition(e, j), j == k ? to : before[j]) << j;
        EXPECT_EQ(GetParameterSliderPosition(other, j), otherBefore[j]) << j;
      }
    }
  }
}

TEST_F(RackModulesTest, AReverbKnobUndoesTheReverbsBypassAndLeavesTheEcho) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ReverbBypass());
  ClickControl(&m->EchoBypass());
  ASSERT_EQ(m->Reverb()->GetSwitchFlags() & 0x1u, 0x1u);
  TurnKnob(m->ReverbKnob(2), 200);
  EXPECT_EQ(m->Reverb()->GetSwitchFlags() & 0x1u, 0u);
  EXPECT_EQ(m->ReverbBypass().GetCheck(), 0);
  EXPECT_EQ(m->Echo()->GetSwitchFlags() & 0x1u, 0x1u);
  EXPECT_EQ(GetParameterSliderPosition(m->Reverb(), 2), 200);
  EXPECT_EQ(m->ReverbPresetName().Text(), "User");
  // Power off switches both off; on again clears both.
  ClickControl(&m->Power());
  EXPECT_TRUE(m->Reverb()->GetSwitchFlags() & 0x2u);
  EXPECT_TRUE(m->Echo()->GetSwitchFlags() & 0x2u);
  ClickControl(&m->Power());
  EXPECT_FALSE(m->Reverb()->GetSwitchFlags() & 0x2u);
  EXPECT_FALSE(m->Echo()->GetSwitchFlags() & 0x2u);
}

// The reverb module's two parts, each with its knobs, rings, effect and
// preset name, and the other part's rings.
struct ReverbPart {
  const char* what;
  int knobs;
  std::function<CJonKnob&(int)> knob;
  CDualRingCtrl& rings;
  CDualRingCtrl& other;
  CAudioEffect* effect;
  JN_Static& presetName;
};
std::vector<ReverbPart> ReverbParts(CReverbEchoModule* m) {
  return {{"reverb", 4, [m](int i) -> CJonKnob& { return m->ReverbKnob(i); }, m->ReverbRings(), m->EchoRings(),
           m->Reverb(), m->ReverbPresetName()},
          {"echo", 3, [m](int i) -> CJonKnob& { return m->EchoKnob(i); }, m->EchoRings(), m->ReverbRings(), m->Echo(),
           m->EchoPresetName()}};
}

// Each part's rings follow both graph points of its own effect whichever of
// its knobs turns, toward either end; the other part's rings stay.
TEST_F(RackModulesTest, TheReverbAndEchoRingsFollowTheirOwnKnobsBothWays) {
  MakeChain({24, 50});  // a reverb with graph points, as the mixer's chains hold
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  for (const ReverbPart& p : ReverbParts(m)) {
    ASSERT_NE(p.effect, nullptr) << p.what;
    for (int k = 0; k < p.knobs; ++k)
      for (int position : {230, 10, 120}) {
        SCOPED_TRACE(::testing::Message() << p.what << " knob " << k << " to " << position);
        const int otherX = p.other.GetXValue(), otherY = p.other.GetYValue();
        TurnKnob(p.knob(k), position);
        // The reverb's knobs make its setting the user's own; the "Normal"
        // echo keeps its name (only the "None" echo says "User").
        EXPECT_EQ(p.presetName.Text(), p.effect == m->Reverb() ? std::string("User") : ResString(40259, "Normal"));
        EXPECT_EQ(p.rings.GetXValue(), GetGraphPointSliderPosition(p.effect, 0));
        EXPECT_EQ(p.rings.GetYValue(), GetGraphPointSliderPosition(p.effect, 1));
        EXPECT_EQ(p.other.GetXValue(), otherX);
        EXPECT_EQ(p.other.GetYValue(), otherY);
      }
  }
}

// The other way round: a click into a part's rings moves both graph
// points of its own effect (toward either corner), the part's knobs
// follow, the preset name says "User" where the part shows one, and the
// other part stays. The reverb is the kind the mixer's chains hold (the
// plain real-time reverb has no graph points).
TEST_F(RackModulesTest, AClickIntoARingsMovesBothGraphPointsOfItsOwnEffect) {
  for (AudioEffectId echoId : {AudioEffectId{50}, AudioEffectId{46}}) {
    MakeChain({24, echoId});
    auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Echo(), nullptr);
    ASSERT_EQ(m->Echo()->GetEffectId(), echoId);
    for (const ReverbPart& p : ReverbParts(m)) {
      const bool saysUser = p.effect == m->Reverb() || echoId == 46;
      ASSERT_NE(p.effect, nullptr) << p.what;
      RECT area{};
      p.rings.GetClientRect(&area);
      ASSERT_GT(area.right, 8);
      ASSERT_GT(area.bottom, 8);
      const POINT at[] = {{2, area.bottom - 3}, {area.right - 3, 2}, {area.right / 4, area.bottom / 4}};
      int lastX = -1, lastY = -1;
      for (const POINT& pt : at) {
        SCOPED_TRACE(::testing::Message() << p.what << " (echo " << echoId << ") at " << pt.x << "," << pt.y);
        p.presetName.SetText("before");
        const int otherX = p.other.GetXValue(), otherY = p.other.GetYValue();
        p.rings.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        p.rings.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        ui::testing::Pump();
        EXPECT_NE(p.rings.GetXValue(), lastX);
        EXPECT_NE(p.rings.GetYValue(), lastY);
        lastX = p.rings.GetXValue(), lastY = p.rings.GetYValue();
        EXPECT_EQ(GetGraphPointSliderPosition(p.effect, 0), p.rings.GetXValue());
        EXPECT_EQ(GetGraphPointSliderPosition(p.effect, 1), p.rings.GetYValue());
        for (int k = 0; k < p.knobs; ++k)
          EXPECT_EQ(p.knob(k).GetPos(), std::max(0, GetParameterSliderPosition(p.effect, k))) << "knob " << k;
        EXPECT_EQ(p.presetName.Text(), saysUser ? "User" : "before");
        EXPECT_EQ(p.other.GetXValue(), otherX);
        EXPECT_EQ(p.other.GetYValue(), otherY);
      }
    }
    CloseAudioFXRack();
    ui::testing::Pump();
    chain_->Release();
    chain_ = nullptr;
  }
}

// Each part's A/B button swaps that part's own two settings, there and
// back, knobs and effect alike; the other part keeps its values.
TEST_F(RackModulesTest, EachPartsABButtonSwapsItsOwnSettingsAndLeavesTheOther) {
  MakeChain({22, 50});
  auto* m = Open<CReverbEchoModule>(kReverbEchoModule);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Reverb(), nullptr);
  ASSERT_NE(m->Echo(), nullptr);
  // The mix knob of each part: the reverb's parameter 2, the echo's 0.
  struct Part {
    const char* what;
    std::function<JN_UniButton&()> ab;
    std::function<CJonKnob&()> knob, otherKnob;
    std::function<CAudioEffect*()> effect, other;
    int param, otherParam;
  } parts[] = {{"reverb", [&]() -> JN_UniButton& { return m->ReverbAB(); },
                [&]() -> CJonKnob& { return m->ReverbKnob(2); }, [&]() -> CJonKnob& { return m->EchoKnob(0); },
                [&] { return m->Reverb(); }, [&] { return m->Echo(); }, 2, 0},
               {"echo", [&]() -> JN_UniButton& { return m->EchoAB(); },
                [&]() -> CJonKnob& { return m->EchoKnob(0); }, [&]() -> CJonKnob& { return m->ReverbKnob(2); },
                [&] { return m->Echo(); }, [&] { return m->Reverb(); }, 0, 2}};
  // B holds each part's values at the opening.
  const int opened[2] = {GetParameterSliderPosition(m->Reverb(), 2), GetParameterSliderPosition(m->Echo(), 0)};
  for (const Part& p : parts) {
    SCOPED_TRACE(p.what);
    const int b = opened[&p - parts];
    ASSERT_NE(b, 200);
    ASSERT_NE(b, 40);
    // The other part's knob away from where this part's A or B would be.
    TurnKnob(p.otherKnob(), 77);
    TurnKnob(p.knob(), 200);  // A
    ASSERT_EQ(GetParameterSliderPosition(p.effect(), p.param), 200);
    struct Step {
      int check, want;  // the button after the click, the part's mix there
      int turnTo;       // then turned there (-1 not)
    } steps[] = {{1, b, 40}, {0, 200, -1}, {1, 40, -1}, {0, 200, -1}};
    for (const Step& st : steps) {
      SCOPED_TRACE(::testing::Message() << "to " << (st.check ? "B" : "A"));
      ClickControl(&p.ab());
      EXPECT_EQ(p.ab().GetCheck(), st.check);
      EXPECT_EQ(GetParameterSliderPosition(p.effect(), p.param), st.want);
      EXPECT_EQ(p.knob().GetPos(), st.want);
      EXPECT_EQ(GetParameterSliderPosition(p.other(), p.otherParam), 77) << "the other part";
      EXPECT_EQ(p.otherKnob().GetPos(), 77);
      if (st.turnTo >= 0) TurnKnob(p.knob(), st.turnTo);
    }
  }
}

// Typed levels are taken when their field loses the focus (or at OK),
// parsed loosely and held to the parameter's range.
TEST_F(RackModulesTest, TypedDeclipperLevelsAreTakenOnLeavingTheFieldWithinTheirRange) {
  MakeChain({193});
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  CAudioEffect* effect = Effect(193);
  ASSERT_EQ(d->GetEffect(), effect);
  struct Case {
    bool clipField;
    const char* typed;
    float want;
  };
  // The output level runs from -15 to 0 dB, the clipping level from -60.
  const Case cases[] = {{true, "-3", -3.0f},    {true, "-90", -60.0f}, {true, "abc", -60.0f},
                        {false, "-30", -15.0f}, {false, "-2.5 dB", -2.5f}, {false, "7", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CEdit& field = c.clipField ? d->ClipField() : d->OutField();
    const int32_t parameter = c.clipField ? 2 : 1;
    const float before = effect->GetParameterValueById(parameter);
    field.SetFocus();
    field.SetWindowText(c.typed);
    // Return in the field changes nothing and keeps the rack open.
    ui::testing::Key(VK_RETURN);
    EXPECT_EQ(effect->GetParameterValueById(parameter), before);
    ASSERT_TRUE(IsAudioFXRackOpen());
    // Leaving the field takes it.
    d->Power().SetFocus();
    ui::testing::Pump();
    EXPECT_FLOAT_EQ(effect->GetParameterValueById(parameter), c.want);
  }
  EXPECT_EQ(d->ClipKnob().GetPos(), GetParameterSliderPosition(effect, 2));
  // A knob writes its field as "% 4.1f".
  for (int position : {0, 120, 240}) {
    TurnKnob(d->ClipKnob(), position);
    char text[32] = {}, want[32] = {};
    d->ClipField().GetWindowText(text, sizeof text);
    std::snprintf(want, sizeof want, "% 4.1f", effect->GetParameterValueById(2));
    EXPECT_STREQ(text, want) << position;
    EXPECT_EQ(GetParameterSliderPosition(effect, 2), position);
  }
}

// The declipper module shows its clipping level as the waveform's mark
// from its opening on and as its knob turns (10^(dB / 20) x 32768,
// truncated), and takes the mark away when the rack closes.
TEST_F(RackModulesTest, TheDeclipperModuleShowsTheClippingMarkWhileItIsOpen) {
  MakeChain({193});
  CAudioEffect* effect = Effect(193);
  struct Case {
    float db;
    int32_t level;
  };
  for (const Case c : {Case{-6.0f, 16422}, Case{-20.0f, 3276}, Case{-60.0f, 32}}) {
    SCOPED_TRACE(c.db);
    effect->SetParameterValueById(2, c.db);
    auto* d = Open<CDeclipperModule>(kDeclipperModule);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetClipLevelDisplay().level, c.level);
    TurnKnob(d->ClipKnob(), 240);
    const double db = effect->GetParameterValueById(2);
    EXPECT_EQ(GetClipLevelDisplay().level,
              std::min(static_cast<int32_t>(std::pow(10.0, db / 20.0) * 32768.0), 32767));
    CloseAudioFXRack();
    ui::testing::Pump();
    EXPECT_EQ(GetClipLevelDisplay().level, 0);
  }
}

TEST_F(RackModulesTest, DeclipperMaximaShowOneDecimalAboveMinusTenAndNoneAtTheirFloor) {
  MakeChain({193});
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  CAudioEffect* effect = Effect(193);
  struct Case {
    float maximum;
    const char* text;
  };
  const Case cases[] = {{-12.3f, " -12"}, {-9.87f, "-9.9"}, {-45.6f, " -46"}, {3.0f, " 3.0"}, {-100.0f, ""}};
  for (const Case& c : cases) {
    effect->SetParameterValueById(11, c.maximum);
    effect->SetParameterValueById(13, c.maximum);
    UpdateAudioFXRackMeters();
    EXPECT_EQ(d->InputMaximum().Text(), c.text) << c.maximum;
    EXPECT_EQ(d->OutputMaximum().Text(), c.text) << c.maximum;
  }
  // Closing the rack switches inverse hearing off.
  effect->SetParameterValueById(6, 1.0f);
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_EQ(effect->GetParameterValueById(6), 0.0f);
}

// The declipper's engine measures for the meters only while its module is
// open: a playing chain raises the input and output maxima then, and
// leaves them at their floor once the rack has closed.
TEST_F(RackModulesTest, TheDeclipperMetersAreFedOnlyWhileItsModuleIsOpen) {
  MakeChain({193});
  CAudioEffect* effect = Effect(193);
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, nullptr);
  info.sampleRate = 44100;
  chain_->SetOn(true);
  PrepareChainForStream(chain_, &info);
  ASSERT_TRUE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
  const auto play = [&] {
    const int32_t frames = GetPlayBufferSize();
    std::vector<float> io(2 * static_cast<size_t>(frames));
    for (int block = 0; block < 8; ++block) {
      for (int32_t i = 0; i < frames; ++i)
        io[2 * i] = io[2 * i + 1] = 0.5f * static_cast<float>(std::sin(0.05 * (block * frames + i)));
      ASSERT_GE(chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(io.data()), frames * 8, -1, nullptr, nullptr,
                                      nullptr),
                0);
    }
  };
  const auto floorOf = [&](int32_t id) {
    float lo = 0, hi = 0, def = 0;
    EXPECT_TRUE(effect->GetParameterRangeById(id, &lo, &hi, &def)) << id;
    return lo;
  };
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  ClickControl(&d->MaximaReset());
  play();
  // A sine at half scale: about -6 dB in and out.
  EXPECT_NEAR(effect->GetParameterValueById(11), -6.0f, 1.5f);
  EXPECT_NEAR(effect->GetParameterValueById(13), -6.0f, 1.5f);
  UpdateAudioFXRackMeters();
  EXPECT_EQ(d->InputMaximum().Text().size(), 4u) << d->InputMaximum().Text();
  CloseAudioFXRack();
  ui::testing::Pump();
  for (int32_t id : {11, 13}) effect->SetParameterValueById(id, floorOf(id));
  play();
  for (int32_t id : {11, 13}) EXPECT_EQ(effect->GetParameterValueById(id), floorOf(id)) << id;
  (void)StopChainPlay(chain_, 0);
}

// The declipper's switches write their parameters both ways (and the
// 0 dB limit is read back from the effect); the maxima reset takes all four
// maxima to their floor and clears both read-outs; power off clears every
// text and meter.
TEST_F(RackModulesTest, TheDeclipperSwitchesAndTheMaximaReset) {
  MakeChain({193});
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  CAudioEffect* effect = Effect(193);
  struct Switch {
    const char* what;
    JN_UniButton& button;
    int32_t parameter;
  };
  for (const Switch& sw : {Switch{"0 dB limit", d->Limit(), 3}, Switch{"inverse hearing", d->InverseHearing(), 6}}) {
    SCOPED_TRACE(sw.what);
    for (int click = 0; click < 2; ++click) {
      const int before = sw.button.GetCheck();
      ClickControl(&sw.button);
      ASSERT_NE(sw.button.GetCheck(), before);
      EXPECT_EQ(effect->GetParameterValueById(sw.parameter), sw.button.GetCheck() ? 1.0f : 0.0f);
    }
  }
  for (float limit : {1.0f, 0.0f}) {
    effect->SetParameterValueById(3, limit);
    d->UpdateFromEffect();
    EXPECT_EQ(d->Limit().GetCheck(), limit > 0.5f ? 1 : 0);
  }

  for (int32_t p : {10, 11, 12, 13}) effect->SetParameterValueById(p, -3.0f);
  UpdateAudioFXRackMeters();
  ASSERT_NE(d->InputMaximum().Text(), "");
  ASSERT_NE(d->OutputMaximum().Text(), "");
  ClickControl(&d->MaximaReset());
  for (int32_t p : {10, 11, 12, 13}) {
    float lo = 0, hi = 0, def = 0;
    ASSERT_TRUE(effect->GetParameterRangeById(p, &lo, &hi, &def)) << p;
    EXPECT_LT(lo, -3.0f) << p;
    EXPECT_EQ(effect->GetParameterValueById(p), lo) << p;
  }
  EXPECT_EQ(d->InputMaximum().Text(), "");
  EXPECT_EQ(d->OutputMaximum().Text(), "");

  for (int32_t p : {11, 13}) effect->SetParameterValueById(p, -3.0f);
  UpdateAudioFXRackMeters();
  ASSERT_NE(d->OutputMaximum().Text(), "");
  ClickControl(&d->Power());
  ASSERT_EQ(d->Power().GetCheck(), 0);
  EXPECT_NE(effect->GetSwitchFlags() & 0x2u, 0u);
  EXPECT_EQ(d->InputMaximum().Text(), "");
  EXPECT_EQ(d->OutputMaximum().Text(), "");
}

TEST_F(RackModulesTest, TheModalRacksOkTakesTheTypedDeclipperLevels) {
  MakeChain({193});
  OnModalLoop([&](HWND) {
    auto* d = dynamic_cast<CDeclipperModule*>(GetAudioFXRackModule(kDeclipperModule));
    ASSERT_NE(d, nullptr);
    d->OutField().SetWindowText("-7");
    d->ClipField().SetWindowText("-4");
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn));
  });
  EXPECT_EQ(RunAudioFXRack({kDeclipperModule}, &slot_), IDOK);
  EXPECT_FLOAT_EQ(Effect(193)->GetParameterValueById(1), -7.0f);
  EXPECT_FLOAT_EQ(Effect(193)->GetParameterValueById(2), -4.0f);
}

TEST_F(RackModulesTest, TheBrillianceBypassIsCheckedWhileTheEffectDoesNotRun) {
  MakeChain({239});
  auto* b = Open<CBrillianceEnhancerModule>(kBrillianceEnhancerModule);
  ASSERT_NE(b, nullptr);
  CAudioEffect* effect = Effect(239);
  ASSERT_EQ(b->GetEffect(), effect);
  EXPECT_TRUE(effect->HasCapability(0x4000));
  struct Case {
    uint32_t word;
    int checked;
  };
  // The opposite sense of the other modules' power switches.
  for (const Case c : {Case{0x0, 0}, Case{0x1, 1}, Case{0x2, 1}, Case{0x3, 1}, Case{0x0, 0}}) {
    effect->SetSwitchFlags(c.word, true);
    b->UpdateFromEffect();
    EXPECT_EQ(b->Bypass().GetCheck(), c.checked) << c.word;
  }
  ClickControl(&b->Bypass());
  EXPECT_EQ(effect->GetSwitchFlags() & 0x3u, 0x1u);
  EXPECT_EQ(b->StrengthText().Text(), "");
  EXPECT_EQ(b->PresetName().Text(), "");
  // The strength fader of a bypassed effect switches it on: 2.5 of 10 is
  // position 60 and shows "25 %".
  MoveFader(b->Strength(), 60);
  EXPECT_EQ(effect->GetSwitchFlags() & 0x3u, 0u);
  EXPECT_EQ(b->Bypass().GetCheck(), 0);
  EXPECT_FLOAT_EQ(effect->GetParameterValueById(2), 2.5f);
  EXPECT_EQ(b->StrengthText().Text(), "25 %");
  EXPECT_EQ(b->PresetName().Text(), "User");
  // The fader's range is 0..240: its top is the whole strength, a position
  // past it is refused.
  b->Strength().SetPos(240, TRUE);
  ui::testing::Pump();
  EXPECT_EQ(b->Strength().GetPos(), 240);
  EXPECT_FLOAT_EQ(effect->GetParameterValueById(2), 10.0f);
  EXPECT_EQ(b->StrengthText().Text(), "100 %");
  b->Strength().SetPos(241, TRUE);
  ui::testing::Pump();
  EXPECT_EQ(b->Strength().GetPos(), 240);
  // The switches write their parameters, each both ways, and the module
  // read again from the effect shows what they wrote.
  struct Switch {
    const char* what;
    JN_UniButton& button;
    int32_t parameter;
    float on, off;
  };
  for (const Switch& sw : {Switch{"high quality", b->HighQuality(), 7, 19.0f, 18.0f},
                           Switch{"soft", b->Soft(), 4, 1.0f, 0.0f}}) {
    SCOPED_TRACE(sw.what);
    for (int click = 0; click < 2; ++click) {
      const int before = sw.button.GetCheck();
      ClickControl(&sw.button);
      ASSERT_NE(sw.button.GetCheck(), before);
      EXPECT_EQ(effect->GetParameterValueById(sw.parameter), sw.button.GetCheck() ? sw.on : sw.off);
      const int shown = sw.button.GetCheck();
      sw.button.SetCheck(1 - shown);
      b->UpdateFromEffect();
      EXPECT_EQ(sw.button.GetCheck(), shown);
    }
  }
  // The rack's Reset applies preset 0.
  ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kResetBtn));
  EXPECT_EQ(effect->GetMatchingPresetIndex(), 0);
  // Closing the rack takes the analysis capability back.
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_FALSE(effect->HasCapability(0x4000));
}

// Every fader of the modules spans 0..240: its top is taken, a position
// past it refused.
TEST_F(RackModulesTest, EveryModulesFadersSpanZeroTo240) {
  MakeChain({101, 239});
  ASSERT_TRUE(ShowAudioFXRack({kEQModule, kBrillianceEnhancerModule}, &slot_));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_NE(rack, nullptr);
  const struct {
    int module;
    int faders;
  } cases[] = {{0, 10}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    CAudioFXModule* m = rack->ModuleAt(c.module);
    ASSERT_NE(m, nullptr);
    const int32_t first = m->FirstIds().ids[ControlIdCounters::kFaders];
    const int32_t last = m->LastIds().ids[ControlIdCounters::kFaders];
    EXPECT_EQ(last - first + 1, c.faders);
    for (int32_t id = first; id <= last; ++id) {
      SCOPED_TRACE(id);
      auto* fader = dynamic_cast<JN_Fader*>(CWnd::FromHandle(::GetDlgItem(rack->GetSafeHwnd(), id)));
      ASSERT_NE(fader, nullptr);
      fader->SetPos(240, FALSE);
      EXPECT_EQ(fader->GetPos(), 240);
      fader->SetPos(241, FALSE);
      EXPECT_EQ(fader->GetPos(), 240);
    }
  }
}

TEST_F(RackModulesTest, TheBrillianceSpectraAreRedrawnAtMostEvery100Ms) {
  MakeChain({239});
  auto* b = Open<CBrillianceEnhancerModule>(kBrillianceEnhancerModule);
  ASSERT_NE(b, nullptr);
  CAudioEffect* effect = Effect(239);
  ASSERT_NE(effect->GetParameterBuffer(13), nullptr);
  ASSERT_NE(effect->GetParameterBuffer(13)->GetData(2048), nullptr);
  ASSERT_NE(effect->GetParameterBuffer(30)->GetData(2048), nullptr);
  ui::testing::Advance(200);
  const int before = b->Spectrum().Redraws();
  UpdateAudioFXRackMeters();
  const int once = b->Spectrum().Redraws();
  EXPECT_EQ(once, before + 2);
  ui::testing::Advance(50);
  UpdateAudioFXRackMeters();
  EXPECT_EQ(b->Spectrum().Redraws(), once);
  ui::testing::Advance(60);
  UpdateAudioFXRackMeters();
  EXPECT_EQ(b->Spectrum().Redraws(), once + 2);
  EXPECT_EQ(b->Spectrum().LastCount(), 2048);
}

// In a rack of five modules every kind of message reaches the module it
// belongs to, also one after the first: a fader of the second, a knob of
// the fourth, a click into the third's rings, a switch of the fifth, a
// typed field of the fourth.
TEST_F(RackModulesTest, EachMessageReachesItsOwnModuleAmongFive) {
  MakeChain({101, 239, 24, 50, 193, 237});
  ASSERT_TRUE(ShowAudioFXRack({kEQModule, kBrillianceEnhancerModule, kReverbEchoModule, kDeclipperModule,
                               kCompressorAdvancedModule},
                              &slot_));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_EQ(rack->ModuleCount(), 5);
  auto* brilliance = dynamic_cast<CBrillianceEnhancerModule*>(rack->ModuleAt(1));
  auto* reverb = dynamic_cast<CReverbEchoModule*>(rack->ModuleAt(2));
  auto* declipper = dynamic_cast<CDeclipperModule*>(rack->ModuleAt(3));
  auto* compressor = dynamic_cast<CCompressorModule*>(rack->ModuleAt(4));
  ASSERT_TRUE(brilliance && reverb && declipper && compressor);

  MoveFader(brilliance->Strength(), 60);
  EXPECT_FLOAT_EQ(Effect(239)->GetParameterValueById(2), 2.5f);

  TurnKnob(declipper->ClipKnob(), 240);
  EXPECT_EQ(GetParameterSliderPosition(Effect(193), 2), 240);

  RECT area{};
  reverb->ReverbRings().GetClientRect(&area);
  reverb->ReverbRings().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, area.bottom - 3));
  reverb->ReverbRings().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, area.bottom - 3));
  ui::testing::Pump();
  EXPECT_EQ(GetGraphPointSliderPosition(reverb->Reverb(), 0), reverb->ReverbRings().GetXValue());
  EXPECT_LT(GetGraphPointSliderPosition(reverb->Reverb(), 0), 60);

  ASSERT_EQ(compressor->Power().GetCheck(), 1);
  ClickControl(&compressor->Power());
  EXPECT_NE(Effect(237)->GetSwitchFlags() & 0x2u, 0u);

  declipper->OutField().SetFocus();
  declipper->OutField().SetWindowText("-7");
  declipper->Power().SetFocus();
  ui::testing::Pump();
  EXPECT_FLOAT_EQ(Effect(193)->GetParameterValueById(1), -7.0f);

  // A menu command of the third: its last echo type.
  rack->SendMessage(WM_COMMAND, reverb->EchoTypeCommand(CReverbEchoModule::kEchoTypes - 1), 0);
  ASSERT_NE(reverb->Echo(), nullptr);
  EXPECT_EQ(reverb->Echo()->GetEffectId(), 45);

  // The rack's Reset reaches the last module too.
  ASSERT_GT(Effect(237)->GetPresetCount(), 2);
  Effect(237)->ApplyPreset(2);
  ClickControl(rack->FrameButton(CAudioFXRack::kResetBtn));
  EXPECT_EQ(Effect(237)->GetMatchingPresetIndex(), 0);
}

// The five modules in one rack, as a user sees them: strips one below the
// other above the frame, every control inside its own strip.
TEST_F(RackModulesTest, FiveModulesStackAboveTheFrameStrip) {
  MakeChain({101, 239, 22, 50, 193, 237});
  ASSERT_TRUE(ShowAudioFXRack({kEQModule, kBrillianceEnhancerModule, kReverbEchoModule, kDeclipperModule,
                               kCompressorAdvancedModule},
                              &slot_));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_EQ(rack->ModuleCount(), 5);
  // Heights of the shipped strips: 150, 110, 140, 120, 130, then the frame.
  const int tops[] = {0, 150, 260, 400, 520};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rack->ModuleAt(i)->Rect().top, tops[i]) << i;
    EXPECT_NE(rack->ModuleAt(i)->GetEffect(), nullptr) << i;
  }
  EXPECT_EQ(rack->FrameRect().top, 650);
  RECT client{};
  rack->GetClientRect(&client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 680);
  // Every child window lies inside the strip of its module or the frame.
  int children = 0;
  for (HWND child = ::GetWindow(rack->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(rack->GetSafeHwnd(), &tl);
    ::ScreenToClient(rack->GetSafeHwnd(), &br);
    int strip = 5;
    while (strip > 0 && tl.y < (strip < 5 ? tops[strip] : 650)) --strip;
    const int bottom = strip < 4 ? tops[strip + 1] : strip == 4 ? 650 : 680;
    EXPECT_LE(br.y, bottom) << "child at " << tl.x << "," << tl.y;
    EXPECT_GE(tl.x, 0);
    EXPECT_LE(br.x, 640);
    ++children;
  }
  EXPECT_GT(children, 60);
  rack->UpdateWindow();
  const QImage shot = ui::testing::Snapshot(rack->GetSafeHwnd());
  ui::testing::SaveSnapshot(shot, "effect_rack");
  // The EQ's curve display shows its picture, the frame its buttons.
  EXPECT_NE(ui::testing::PixelAt(shot, 310, 12), ui::testing::PixelAt(shot, 300, 12));
  if (const char* grab = std::getenv("RX_RACK_SCREEN_GRAB")) {
    // Under Xvfb (tools/xvfb-effect-rack): the screen as the X server has it.
    ui::testing::Pump();
    const std::string command = std::string("import -window root '") + grab + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

// What the playback thread met while the rack edited its chain.
struct PlayedBlocks {
  uint64_t blocks = 0, allocations = 0, waits = 0, failures = 0, notNumbers = 0;
};

// The rack opened on a chain that plays: while the playback thread runs
// its blocks of `frames`, every fader and knob of five modules goes to both
// ends of its range, then the rack's Reset (which changes the echo's type:
// a member takes another's place in the playing chain) and Close. Every
// parameter the controls set stays inside its range, and the chain plays
// the echo the module shows.
class RackOnAPlayingChain : public RackModulesTest {
 protected:
  PlayedBlocks Play(int32_t frames) {
    PlayedBlocks played;
    MakeChain({101, 81, 22, 46, 193, 239});
    TAFXStreamInfo info;
    InitEffectStreamInfoRealtime(&info, nullptr);
    info.sampleRate = 44100;
    chain_->SetOn(true);
    PrepareChainForStream(chain_, &info);
    EXPECT_TRUE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> allocations{0}, waits{0}, failures{0}, notNumbers{0}, blocks{0};
    std::thread player([&] {
      std::vector<float> io(2 * static_cast<size_t>(frames));
      uint64_t n = 0;
      while (!stop.load()) {
        for (int32_t i = 0; i < frames; ++i)
          io[2 * i] = io[2 * i + 1] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(n * frames + i)));
        rx::testing::RealtimeScope rt;
        if (chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(io.data()), frames * 8, -1, nullptr, nullptr, nullptr) < 0)
          failures.fetch_add(1);
        allocations.fetch_add(rt.Allocations());
        waits.fetch_add(rt.LockWaits());
        for (float v : io)
          if (!std::isfinite(v)) {
            notNumbers.fetch_add(1);
            break;
          }
        blocks.fetch_add(1);
        ++n;
      }
    });
    Edit();
    // Some blocks ran while the controls moved, and a few after Close.
    const uint64_t ranWhileEditing = blocks.load();
    while (blocks.load() < ranWhileEditing + 3) std::this_thread::yield();
    stop = true;
    player.join();
    EXPECT_GT(ranWhileEditing, 0u);
    (void)StopChainPlay(chain_, 0);
    chain_->Release();
    chain_ = nullptr;
    slot_ = nullptr;
    played.blocks = blocks.load();
    played.allocations = allocations.load();
    played.waits = waits.load();
    played.failures = failures.load();
    played.notNumbers = notNumbers.load();
    return played;
  }

 private:
  void Edit() {
    ASSERT_TRUE(ShowAudioFXRack({kEQModule, kCompressorModule, kReverbEchoModule, kDeclipperModule,
                                 kBrillianceEnhancerModule},
                                &slot_));
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->ModuleCount(), 5);
    auto inRange = [](CAudioEffect* e, const char* what) {
      if (e == nullptr) return;
      for (int i = 0; i < e->GetParameterCount(); ++i) {
        const int32_t id = e->GetParameterId(i);
        float lo = 0, hi = 0, def = 0;
        if (!e->GetParameterRangeById(id, &lo, &hi, &def) || !(hi > lo)) continue;
        const float v = e->GetParameterValueById(id);
        EXPECT_TRUE(std::isfinite(v) && v >= lo && v <= hi)
            << what << " effect " << e->GetEffectId() << " parameter " << id << " = " << v;
      }
    };
    CAudioEffect* echoBefore = Effect(46);
    ASSERT_NE(echoBefore, nullptr);
    echoBefore->AddReference();  // kept to be looked at once it was replaced
    for (int round = 0; round < 2; ++round) {
      for (int at = 0; at < rack->ModuleCount(); ++at) {
        CAudioFXModule* m = rack->ModuleAt(at);
        SCOPED_TRACE(::testing::Message() << "module " << m->GetModuleId());
        for (int position : {0, 240, 120 + round}) {
          MoveEveryControl(rack, m, position);
          inRange(m->GetEffect(), "first");
          inRange(m->GetSecondEffect(), "second");
          ui::testing::Pump();
        }
      }
      ClickControl(rack->FrameButton(CAudioFXRack::kResetBtn));
    }
    // The echo took another's place in play (a new one per Reset), the old
    // one stopped off the audio thread, and the chain plays the one the
    // module shows.
    CAudioEffect* echoAfter = chain_->FindEffect(40, 0x10);
    EXPECT_NE(echoAfter, nullptr);
    if (echoAfter != nullptr) {
      EXPECT_EQ(echoAfter, rack->ModuleAt(2)->GetSecondEffect());
      EXPECT_TRUE(echoAfter->HasFlag(EFFECT_LOCAL_PLAYING));
    }
    bool stillMember = false;
    for (int i = 0; CAudioEffect* m = chain_->MemberAt(i); ++i) stillMember = stillMember || m == echoBefore;
    EXPECT_FALSE(stillMember);
    EXPECT_FALSE(echoBefore->HasFlag(EFFECT_LOCAL_PLAYING));
    echoBefore->Release();
    // Every member that sounds has its engine running: none was left for a
    // block to start.
    for (int i = 0; CAudioEffect* m = chain_->MemberAt(i); ++i)
      if (m->IsOn() && !m->IsBypassed() && m->HasAudibleSetting(0)) {
        EXPECT_TRUE(m->HasFlag(EFFECT_ENGINE_RUNNING)) << "effect " << m->GetEffectId();
      }
    ClickControl(rack->FrameButton(CAudioFXRack::kCloseBtn));
    ui::testing::Pump();
    EXPECT_FALSE(IsAudioFXRackOpen());
  }
};

// The block sizes the mix may hand a chain.
const int32_t kBlockFrames[] = {1, 441, 0 /* the play size */, 16384};

// No block allocates, none gives up or leaves a value that is no number.
TEST_F(RackOnAPlayingChain, NoBlockAllocatesOrFailsAndTheValuesStayInRange) {
  for (int32_t frames : kBlockFrames) {
    if (frames == 0) frames = GetPlayBufferSize();
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    const PlayedBlocks played = Play(frames);
    EXPECT_EQ(played.allocations, 0u);
    EXPECT_EQ(played.failures, 0u);
    EXPECT_EQ(played.notNumbers, 0u);
  }
}

// Nor waits for a lock: the rack's look-ups of the chain (a module finding
// its effect, a paired preset), its switches and the engines they start
// keep to the settings side's lock, which no block takes; a member taking
// another's place is put in by a block (ChainMemberReplace.*).
TEST_F(RackOnAPlayingChain, NoBlockWaitsForALock) {
  for (int32_t frames : kBlockFrames) {
    if (frames == 0) frames = GetPlayBufferSize();
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    EXPECT_EQ(Play(frames).waits, 0u);
  }
}

// Every value of a chain's members, member by member.
std::vector<std::vector<float>> ChainValues(CAudioEffect* slot) {
  std::vector<std::vector<float>> out;
  auto* chain = dynamic_cast<CAudioEffChain*>(slot);
  if (chain == nullptr) return out;
  for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i) {
    std::vector<float> values{static_cast<float>(m->GetEffectId()), static_cast<float>(m->GetSwitchFlags() & 0x3u)};
    for (int p = 0; p < m->GetParameterCount(); ++p) values.push_back(m->GetParameterValueById(m->GetParameterId(p)));
    out.push_back(values);
  }
  return out;
}

// The editor of one effect of a chain, as the section window opens it, and
// a modal rack of a rack kind: the rack works on an edit copy, so Close gives back every value every
// module changed (faders and knobs at both ends), and OK keeps them.
TEST_F(RackModulesTest, TheEditorsCloseGivesBackEveryModulesValuesAndOkKeepsThem) {
  InstallAudioFXRackHooks(true);
  const struct {
    AudioEffectId effect;  // 0: the rack of kind 7 (multiband dynamics)
    bool ok;
  } cases[] = {{101, false}, {101, true}, {81, false}, {81, true}, {22, false},
               {22, true},   {193, false}, {193, true}, {0, false},  {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.effect << (c.ok ? ", OK" : ", Close"));
    MakeChain({101, 102, 81, 22, 46, 193, 239, 238});
    const auto before = ChainValues(slot_);
    int modules = 0;
    OnModalLoop([&](HWND) {
      CAudioFXRack* rack = GetAudioFXRack();
      ASSERT_NE(rack, nullptr);
      modules = rack->ModuleCount();
      for (int at = 0; at < rack->ModuleCount(); ++at) {
        for (int position : {0, 240, 7}) MoveEveryControl(rack, rack->ModuleAt(at), position);
      }
      ClickControl(rack->FrameButton(c.ok ? CAudioFXRack::kOKBtn : CAudioFXRack::kCloseBtn));
    });
    if (c.effect != 0) {
      EXPECT_EQ(OpenEffectInRack(&slot_, c.effect, true), c.ok ? 1 : 0);
    } else {
      EXPECT_EQ(OpenEffectRack(nullptr, nullptr, nullptr, true, 7, &slot_), c.ok ? 1 : 0);
    }
    EXPECT_GE(modules, 1);
    // The slot may hold the committed copy now.
    chain_ = dynamic_cast<CAudioEffChain*>(slot_);
    ASSERT_NE(chain_, nullptr);
    if (c.ok) {
      EXPECT_NE(ChainValues(slot_), before);
    } else {
      EXPECT_EQ(ChainValues(slot_), before);
    }
    chain_->Release();
    chain_ = nullptr;
  }
  InstallAudioFXRackHooks(false);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A chain that lacks an effect of the rack kind's list (an older project's
// master chain, an object chain built from a shorter list) still opens the
// rack with every module of the kind: the missing effect is added to the
// chain at its place. When it cannot be made, the user is told.
TEST_F(RackModulesTest, ARackKindOpensWithEveryModuleWhenTheChainLacksAnEffect) {
  InstallAudioFXRackHooks(true);
  // The modules a modal rack of a kind shows for a chain; it closes with OK.
  const auto modulesOf = [&](int kind, CAudioEffect** slot) {
    std::vector<TModuleID> modules;
    OnModalLoop([&](HWND) {
      CAudioFXRack* rack = GetAudioFXRack();
      if (rack == nullptr) return;
      for (int at = 0; at < rack->ModuleCount(); ++at) modules.push_back(rack->ModuleAt(at)->GetModuleId());
      ClickControl(rack->FrameButton(CAudioFXRack::kOKBtn));
    });
    (void)OpenEffectRack(nullptr, nullptr, nullptr, true, kind, slot);
    return modules;
  };
  const struct {
    const char* name;
    int kind;
    std::vector<AudioEffectId> chain;
    AudioEffectId missing;
  } cases[] = {
      {"cleaning without declipper", 1, {193, 210, 203, 353}, 193},
      {"cleaning without declick chain", 1, {193, 210, 203, 353}, 210},
      {"cleaning without denoiser compound", 1, {193, 210, 203, 353}, 353},
      {"mastering without multiband dynamics", 6, {235, 101, 239, 363, 237, 238}, 238},
      {"mastering without FFT filter compound", 6, {235, 101, 239, 363, 237, 238}, 363},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chain_ = nullptr;
    MakeChain({});
    for (AudioEffectId id : c.chain) {
      if (id == c.missing) continue;
      ASSERT_GE(chain_->InsertEffectById(id, nullptr, true, nullptr), 0) << id;
    }
    CAudioEffect* fullChain = CreateAudioEffectChain(c.chain.data(), static_cast<int>(c.chain.size()), nullptr);
    ASSERT_NE(fullChain, nullptr);
    CAudioEffect* full = fullChain;
    const std::vector<TModuleID> expected = modulesOf(c.kind, &full);
    ASSERT_FALSE(expected.empty());
    full->Release();

    EXPECT_EQ(modulesOf(c.kind, &slot_), expected);
    chain_ = dynamic_cast<CAudioEffChain*>(slot_);
    ASSERT_NE(chain_, nullptr);
    EXPECT_NE(chain_->FindEffect(c.missing, 0), nullptr) << "the chain keeps the effect it was given";
    chain_->Release();
    chain_ = nullptr;
  }

  // An effect that cannot be made: no rack, and one message.
  MakeChain({210, 203, 353});
  RegisterAudioEffectConstructor(193, [](AudioEffectId, const TAFXStreamInfo*) -> CAudioEffect* { return nullptr; });
  coretest::ScopedBridge told;
  bool rackShown = false;
  OnModalLoop([&](HWND) {
    if (GetAudioFXRack() == nullptr) return;
    rackShown = true;
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kCloseBtn));
  });
  EXPECT_EQ(OpenEffectRack(nullptr, nullptr, nullptr, true, 1, &slot_), 0);
  RegisterAudioEffectConstructor(193, nullptr);
  EXPECT_FALSE(rackShown);
  std::vector<std::string> texts;
  for (const auto& q : told.bridge.Questions())
    if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) texts.push_back(q.text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("could not be created"), std::string::npos) << texts[0];
  chain_ = dynamic_cast<CAudioEffChain*>(slot_);
  InstallAudioFXRackHooks(false);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every parameter value of a chain's members, deep, by effect id.
void ValuesById(CAudioEffect* e, std::map<AudioEffectId, std::vector<float>>* out) {
  if (auto* chain = dynamic_cast<CAudioEffChain*>(e)) {
    for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i) ValuesById(m, out);
    return;
  }
  auto& values = (*out)[e->GetEffectId()];
  for (int p = 0; p < e->GetParameterCount(); ++p) values.push_back(e->GetParameterValueById(e->GetParameterId(p)));
}

// The rack of a kind opened on a chain that lacks one of the kind's
// effects, changed and cancelled: the members the chain had come back as
// they were, the one added for the rack stays with its defaults, and a
// second opening adds nothing more.
TEST_F(RackModulesTest, CancelOnAChainThatLackedAnEffectGivesBackTheOthers) {
  InstallAudioFXRackHooks(true);
  const struct {
    const char* name;
    int kind;
    std::vector<AudioEffectId> chain;
    AudioEffectId missing;
  } cases[] = {
      {"cleaning without declipper", 1, {210, 203, 353}, 193},
      {"mastering without multiband dynamics", 6, {235, 101, 239, 363, 237}, 238},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (chain_) chain_->Release();
    chain_ = nullptr;
    MakeChain({});
    for (AudioEffectId id : c.chain) ASSERT_GE(chain_->InsertEffectById(id, nullptr, true, nullptr), 0) << id;
    std::map<AudioEffectId, std::vector<float>> before;
    ValuesById(chain_, &before);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      OnModalLoop([&](HWND) {
        CAudioFXRack* rack = GetAudioFXRack();
        if (rack == nullptr) return;
        // A change a module makes: every value of every member moved.
        std::function<void(CAudioEffect*)> nudge = [&](CAudioEffect* e) {
          if (auto* inner = dynamic_cast<CAudioEffChain*>(e)) {
            for (int i = 0; CAudioEffect* m = inner->MemberAt(i); ++i) nudge(m);
            return;
          }
          for (int p = 0; p < e->GetParameterCount(); ++p) {
            float lo = 0, hi = 0, def = 0;
            const int32_t id = e->GetParameterId(p);
            if (e->GetParameterRangeById(id, &lo, &hi, &def)) e->SetParameterValueById(id, lo + (hi - lo) * 0.3f, true, true);
          }
        };
        nudge(slot_);
        ClickControl(rack->FrameButton(CAudioFXRack::kCloseBtn));
      });
      EXPECT_EQ(OpenEffectRack(nullptr, nullptr, nullptr, true, c.kind, &slot_), 0);
      chain_ = dynamic_cast<CAudioEffChain*>(slot_);
      ASSERT_NE(chain_, nullptr);
      std::map<AudioEffectId, std::vector<float>> after;
      ValuesById(chain_, &after);
      ASSERT_NE(chain_->FindEffect(c.missing, 8), nullptr);
      int members = 0;
      for (int i = 0; chain_->MemberAt(i) != nullptr; ++i) ++members;
      EXPECT_EQ(members, int(c.chain.size()) + 1);
      for (const auto& [id, values] : before) EXPECT_EQ(after[id], values) << id;
    }
  }
  InstallAudioFXRackHooks(false);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Records the help topics asked for.
class TopicApp : public CWinApp {
 public:
  void WinHelp(DWORD_PTR data, UINT cmd) override {
    if (cmd == HELP_CONTEXT) topics.push_back(static_cast<DWORD>(data));
  }
  std::vector<DWORD> topics;
};

// The effect a module edits besides its first: the reverb's echo, the
// declicker's decrackler.
CAudioEffect* SecondEffectOf(CAudioFXModule* m) {
  if (auto* declick = dynamic_cast<CDeclickerDecracklerModule*>(m)) return declick->Decrackler();
  return m->GetSecondEffect();
}

// Every module type the rack builds: its class, skin section and help
// topic, the effect it finds in a chain where the ids beside its own stand
// first (so that a look-up one id off finds a neighbour or nothing), which
// of the engines' display marks it sets while it is open, and that a chain
// with only the neighbours leaves it without effect.
TEST_F(RackModulesTest, EveryModuleFindsItsOwnEffectAmongItsNeighboursAndSetsItsDisplays) {
  enum Shows { kNone = 0, kDenoiserDisplay = 1, kSpectrumDisplay = 2 };
  const struct Row {
    TModuleID type;
    const char* section;
    std::vector<AudioEffectId> chain;        // neighbours first; a compound holds its own
    std::vector<AudioEffectId> neighbours;   // the chain without the module's effects
    AudioEffectId effect, second;            // 0: none
    float spectrogram;                       // parameter 37 of the denoiser; -1 left alone
    int shows;
  } rows[] = {
      {kEQModule, "equalizer", {102, 101}, {102}, 101, 0, -1, kNone},
      {kParEQModule, "par_equalizer", {101, 102}, {101}, 102, 0, -1, kNone},
      {kReverbEchoModule, "reverbecho", {46, 24}, {}, 24, 46, -1, kNone},
      {kCompressorModule, "compressor", {101, 84}, {101}, 84, 0, -1, kNone},
      {kStereoEnhancerModule, "StereoFX", {237, 235}, {237}, 235, 0, -1, kNone},
      {kDehisserModule, "Dehisser", {203}, {353}, 201, 0, -1, kNone},
      {kDenoiserModule, "Denoiser", {353}, {203}, 350, 0, 0, kNone},
      {kDenoiserModule, "Denoiser", {353}, {203}, 350, 0, 1, kDenoiserDisplay},
      {kCompressorMbAdvModule, "compressor_mb_adv2", {237, 239, 238}, {237, 239}, 238, 0, -1, kNone},
      {kBrillianceEnhancerModule, "BrillianceEnhancer", {238, 239}, {238}, 239, 0, -1, kNone},
      {kSpectralSimulationModule, "SpectralSimulation", {363}, {353}, 362, 0, -1, kSpectrumDisplay},
      {kDeclickerDecracklerModule, "DeclickerDecrackler", {210}, {}, 212, 222, -1, kNone},
      {kCompressorAdvancedModule, "compressor", {238, 237}, {238}, 237, 0, -1, kNone},
      {kDeclipperModule, "Declipper", {192, 193}, {192}, 193, 0, -1, kNone},
  };
  TopicApp app;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "module " << r.type << ", spectrogram " << r.spectrogram);
    for (const bool own : {true, false}) {
      SCOPED_TRACE(own ? "own effect" : "neighbours only");
      if (chain_) chain_->Release();
      chain_ = nullptr;
      MakeChain(own ? r.chain : r.neighbours);
      if (own && r.spectrogram >= 0) chain_->FindEffect(r.effect, 8)->SetParameterValueById(37, r.spectrogram);
      ASSERT_TRUE(ShowAudioFXRack({r.type}, &slot_));
      CAudioFXRack* rack = GetAudioFXRack();
      ASSERT_EQ(rack->ModuleCount(), 1);
      CAudioFXModule* m = rack->ModuleAt(0);
      EXPECT_EQ(m->GetModuleId(), r.type);
      EXPECT_STREQ(m->Section(), r.section);
      EXPECT_EQ(GetAudioFXRackModule(r.type), r.type == kParEQModule ? nullptr : m);
      EXPECT_EQ(IsRackBrillianceModuleShown(), r.type == kBrillianceEnhancerModule);
      EXPECT_EQ(IsRackSpectralSimulationModuleShown(), r.type == kSpectralSimulationModule);
      EXPECT_EQ(IsRackDenoiserModuleShown(), r.type == kDenoiserModule);
      for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "created" : "attached again");
        if (pass == 1) m->AttachEffect();
        CAudioEffect* effect = m->GetEffect();
        if (own) {
          ASSERT_NE(effect, nullptr);
          EXPECT_EQ(effect->GetEffectId(), r.effect);
        } else {
          EXPECT_EQ(effect, nullptr);
        }
        if (own && r.second != 0) {
          ASSERT_NE(SecondEffectOf(m), nullptr);
          EXPECT_EQ(SecondEffectOf(m)->GetEffectId(), r.second);
        } else if (r.second == 0) {
          EXPECT_EQ(SecondEffectOf(m), nullptr);
        }
      }
      const bool shown = own;  // without its effect a module shows nothing
      if (m->GetEffect()) {
        // Only the brilliance enhancer keeps analysing for its display.
        EXPECT_EQ(m->GetEffect()->HasCapability(0x4000), r.type == kBrillianceEnhancerModule);
      }
      EXPECT_FALSE(IsRackBrillianceDisplayShown());
      EXPECT_EQ(IsRackDenoiserDisplayShown(), shown && (r.shows & kDenoiserDisplay) != 0);
      EXPECT_EQ(IsRackSpectrumDisplayShown(), shown && (r.shows & kSpectrumDisplay) != 0);
      // Help over the strip opens the module's own topic.
      app.topics.clear();
      const RECT strip = m->Rect();
      rack->HelpAt(POINT{(strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2});
      EXPECT_EQ(app.topics, std::vector<DWORD>{0x20385u + static_cast<DWORD>(r.type)});
      CAudioEffect* effect = m->GetEffect();
      if (effect) effect->AddReference();
      CloseAudioFXRack();
      ui::testing::Pump();
      EXPECT_EQ(GetAudioFXRack(), nullptr);
      EXPECT_FALSE(IsRackDenoiserDisplayShown());
      EXPECT_FALSE(IsRackSpectrumDisplayShown());
      EXPECT_FALSE(IsRackBrillianceModuleShown() || IsRackSpectralSimulationModuleShown() ||
                   IsRackDenoiserModuleShown());
      if (effect) {
        EXPECT_FALSE(effect->HasCapability(0x4000));
        effect->Release();
      }
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// What each module's reset does in each mode, the effect active or off:
// P applies preset 0, Q the reverb's preset 1, R resets the effect
// (whatever preset its defaults match), N leaves the effect alone (n for
// one without presets: not reset), - is not looked at (the sound clone's
// filter command).
TEST_F(RackModulesTest, EveryModulesResetFollowsItsOwnRuleInEveryMode) {
  struct Mode {
    int mode;
    bool active;
  };
  const Mode modes[] = {{1, true}, {1, false}, {2, true}, {2, false}, {4, true}, {4, false}, {3, true}, {0, true}};
  const struct Row {
    TModuleID type;
    std::vector<AudioEffectId> chain;
    std::vector<AudioEffectId> watched;
    const char* outcomes;  // one a mode, in the order of `modes`
  } rows[] = {
      {kEQModule, {101}, {101}, "PPNNNNNN"},
      {kParEQModule, {102}, {102}, "PPPNNNNN"},
      {kReverbEchoModule, {22, 50}, {22}, "QQNNNNNN"},
      {kCompressorModule, {81}, {81}, "PPPNRRNN"},
      {kStereoEnhancerModule, {235}, {235}, "PPPNRRNN"},
      {kDehisserModule, {203}, {201}, "PPPNRRNN"},
      {kDenoiserModule, {353}, {350}, "RRRRRRRR"},
      {kCompressorMbAdvModule, {238}, {238}, "PPPNNNNN"},
      {kBrillianceEnhancerModule, {239}, {239}, "PPNNNNNN"},
      {kSpectralSimulationModule, {363}, {362}, "----RRnn"},
      {kDeclickerDecracklerModule, {210}, {212, 222}, "PPPNRRNN"},
      {kCompressorAdvancedModule, {237}, {237}, "PPPNRRNN"},
      {kDeclipperModule, {193}, {193}, "PPNNNNNN"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "module " << r.type);
    if (chain_) chain_->Release();
    chain_ = nullptr;
    MakeChain(r.chain);
    ASSERT_TRUE(ShowAudioFXRack({r.type}, &slot_));
    CAudioFXModule* m = GetAudioFXRack()->ModuleAt(0);
    ASSERT_NE(m, nullptr);
    std::vector<CAudioEffect*> watched;
    for (AudioEffectId id : r.watched) {
      watched.push_back(chain_->FindEffect(id, 8));
      ASSERT_NE(watched.back(), nullptr) << id;
    }
    for (size_t k = 0; k < std::size(modes); ++k) {
      const Mode& c = modes[k];
      const char want = r.outcomes[k];
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.active ? " active" : " off") << ": " << want);
      // The denoiser and the sound clone have no presets of their own:
      // their reset is told by the mark only.
      const bool presets = std::string(r.outcomes).find_first_of("PQN") != std::string::npos;
      std::vector<int> before;
      for (CAudioEffect* e : watched) {
        if (presets) {
          // The last preset, so that the first two are told apart.
          ASSERT_GT(e->GetPresetCount(), 2) << e->GetEffectId();
          e->ApplyPreset(e->GetPresetCount() - 1);
          ASSERT_GT(e->GetMatchingPresetIndex(), 1);
        }
        before.push_back(e->GetMatchingPresetIndex());
        (void)e->SetSwitchFlags((e->GetSwitchFlags() & ~0x3u) | (c.active ? 0u : 0x2u), true);
        ASSERT_EQ(e->IsActive(), c.active);
        (void)e->TestWasReset(true);
      }
      m->Reset(c.mode);
      for (size_t i = 0; i < watched.size(); ++i) {
        CAudioEffect* e = watched[i];
        SCOPED_TRACE(e->GetEffectId());
        switch (want) {
          case 'P': EXPECT_EQ(e->GetMatchingPresetIndex(), 0); break;
          case 'Q': EXPECT_EQ(e->GetMatchingPresetIndex(), 1); break;
          case 'R': EXPECT_TRUE(e->TestWasReset(false)); break;
          case 'N':
            EXPECT_FALSE(e->TestWasReset(false));
            EXPECT_EQ(e->GetMatchingPresetIndex(), before[i]);
            break;
          case 'n': EXPECT_FALSE(e->TestWasReset(false)); break;
          default: break;
        }
      }
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The preset menu of every module that lists the effect's presets: its
// first item is preset 0 for the graphic equaliser and preset 1 for the
// others, its last item the last preset, and each marks the parameters
// changed for the playing chain; the command before the first item and
// the one after the last (where no menu of the module follows) apply
// nothing.
TEST_F(RackModulesTest, EveryModulesPresetMenuRunsFromItsFirstPresetToTheLast) {
  const struct Row {
    TModuleID type;
    std::vector<AudioEffectId> chain;
    AudioEffectId effect;
    int firstPreset;
    bool menuFollows;  // the module's next commands are another menu's
  } rows[] = {
      {kEQModule, {101}, 101, 0, false},
      {kParEQModule, {102}, 102, 1, false},
      {kReverbEchoModule, {22, 50}, 22, 1, true},
      {kCompressorModule, {81}, 81, 1, false},
      {kStereoEnhancerModule, {235}, 235, 1, false},
      {kDehisserModule, {203}, 201, 1, true},
      {kCompressorMbAdvModule, {238}, 238, 1, false},
      {kBrillianceEnhancerModule, {239}, 239, 1, false},
      {kCompressorAdvancedModule, {237}, 237, 1, false},
      {kDeclipperModule, {193}, 193, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "module " << r.type);
    if (chain_) chain_->Release();
    chain_ = nullptr;
    MakeChain(r.chain);
    ASSERT_TRUE(ShowAudioFXRack({r.type}, &slot_));
    CAudioFXRack* rack = GetAudioFXRack();
    CAudioFXModule* m = rack->ModuleAt(0);
    CAudioEffect* e = chain_->FindEffect(r.effect, 8);
    ASSERT_NE(e, nullptr);
    const int presets = e->GetPresetCount();
    ASSERT_GT(presets, 3);
    const int items = presets - r.firstPreset;
    EXPECT_EQ(m->FirstPresetCommand(), 41500);
    EXPECT_GE(m->PresetCommandEnd() - m->FirstPresetCommand(), items);
    // Presets may share values: a preset is told by all of them.
    const auto valuesOf = [e](int preset) {
      if (preset >= 0) e->ApplyPreset(preset);
      std::vector<float> values;
      for (int p = 0; p < e->GetParameterCount(); ++p) values.push_back(e->GetParameterValueById(e->GetParameterId(p)));
      return values;
    };
    const int tried[] = {0, 1, items - 1};
    // A preset the effect stands at before each command, unlike every
    // preset the commands apply.
    int middle = -1;
    for (int p = 0; p < presets && middle < 0; ++p) {
      const std::vector<float> v = valuesOf(p);
      bool apart = true;
      for (const int item : tried) apart = apart && valuesOf(item + r.firstPreset) != v;
      if (apart) middle = p;
    }
    ASSERT_GE(middle, 0);
    const std::vector<float> atMiddle = valuesOf(middle);
    for (const int item : tried) {
      SCOPED_TRACE(::testing::Message() << "item " << item);
      const std::vector<float> want = valuesOf(item + r.firstPreset);
      valuesOf(middle);
      e->ClearFlags(EFFECT_PARAMS_CHANGED);
      rack->SendMessage(WM_COMMAND, static_cast<WPARAM>(m->FirstPresetCommand() + item), 0);
      EXPECT_EQ(valuesOf(-1), want);
      EXPECT_TRUE(e->HasFlag(EFFECT_PARAMS_CHANGED));
    }
    std::vector<int> outside{m->FirstPresetCommand() - 1};
    if (!r.menuFollows) outside.push_back(m->FirstPresetCommand() + items);
    for (const int command : outside) {
      SCOPED_TRACE(::testing::Message() << "command " << command);
      valuesOf(middle);
      e->ClearFlags(EFFECT_PARAMS_CHANGED);
      rack->SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
      EXPECT_EQ(valuesOf(-1), atMiddle);
      EXPECT_FALSE(e->HasFlag(EFFECT_PARAMS_CHANGED));
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

std::vector<std::string>& KnobTips() {
  static std::vector<std::string> tips;
  return tips;
}

// Every module's switches stay down after a click and come up with the
// next; its push buttons (the resets) spring back at once.
TEST_F(RackModulesTest, SwitchesStayDownAndPushButtonsSpringBack) {
  using Pick = JN_UniButton& (*)(CAudioFXModule*);
  const struct Row {
    const char* what;
    TModuleID type;
    std::vector<AudioEffectId> chain;
    Pick button;
    bool toggle;
  } rows[] = {
      {"equaliser power", kEQModule, {101},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CEQModule*>(m)->Power(); }, true},
      {"equaliser link", kEQModule, {101},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CEQModule*>(m)->Link(); }, true},
      {"equaliser A/B", kEQModule, {101},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CEQModule*>(m)->AB(); }, true},
      {"equaliser reset", kEQModule, {101},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CEQModule*>(m)->ResetButton(); }, false},
      {"brilliance bypass", kBrillianceEnhancerModule, {239},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CBrillianceEnhancerModule*>(m)->Bypass(); }, true},
      {"brilliance quality", kBrillianceEnhancerModule, {239},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CBrillianceEnhancerModule*>(m)->HighQuality(); }, true},
      {"brilliance soft", kBrillianceEnhancerModule, {239},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CBrillianceEnhancerModule*>(m)->Soft(); }, true},
      {"brilliance reset", kBrillianceEnhancerModule, {239},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CBrillianceEnhancerModule*>(m)->ResetButton(); }, false},
      {"reverb power", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->Power(); }, true},
      {"reverb bypass", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->ReverbBypass(); }, true},
      {"echo bypass", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->EchoBypass(); }, true},
      {"reverb A/B", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->ReverbAB(); }, true},
      {"echo A/B", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->EchoAB(); }, true},
      {"reverb reset", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->ReverbReset(); }, false},
      {"echo reset", kReverbEchoModule, {22, 50},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CReverbEchoModule*>(m)->EchoReset(); }, false},
      {"declipper power", kDeclipperModule, {193},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CDeclipperModule*>(m)->Power(); }, true},
      {"declipper 0 dB limit", kDeclipperModule, {193},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CDeclipperModule*>(m)->Limit(); }, true},
      {"declipper inverse hearing", kDeclipperModule, {193},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CDeclipperModule*>(m)->InverseHearing(); }, true},
      {"declipper maxima reset", kDeclipperModule, {193},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CDeclipperModule*>(m)->MaximaReset(); }, false},
      {"compressor power", kCompressorModule, {81},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->Power(); }, true},
      {"compressor A/B", kCompressorModule, {81},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->AB(); }, true},
      {"compressor reset", kCompressorModule, {81},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->ResetButton(); }, false},
      {"advanced compressor power", kCompressorAdvancedModule, {237},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->Power(); }, true},
      {"advanced compressor A/B", kCompressorAdvancedModule, {237},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->AB(); }, true},
      {"advanced compressor reset", kCompressorAdvancedModule, {237},
       [](CAudioFXModule* m) -> JN_UniButton& { return dynamic_cast<CCompressorModule*>(m)->ResetButton(); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (chain_) chain_->Release();
    chain_ = nullptr;
    MakeChain(r.chain);
    auto* m = Open<CAudioFXModule>(r.type);
    ASSERT_NE(m, nullptr);
    JN_UniButton& b = r.button(m);
    ASSERT_NE(b.GetSafeHwnd(), nullptr);
    const int before = b.GetCheck();
    ClickControl(&b);
    ui::testing::Pump();
    // A push button has no check to give (-1).
    EXPECT_EQ(b.GetCheck(), r.toggle ? 1 - before : -1);
    ClickControl(&b);
    ui::testing::Pump();
    EXPECT_EQ(b.GetCheck(), r.toggle ? before : -1);
    // The preset button opens a menu: a push button too.
    if (m->PresetButtonId() != 0) {
      auto* preset = dynamic_cast<JN_UniButton*>(
          CWnd::FromHandlePermanent(::GetDlgItem(GetAudioFXRack()->GetSafeHwnd(), m->PresetButtonId())));
      ASSERT_NE(preset, nullptr);
      EXPECT_EQ(preset->GetCheck(), -1);
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// Both compressor modules, every knob: it moves its own parameter of the
// module's table and none of the other four, by its law (linear, or tenfold
// every 48 steps for the times), and the tip shows the value with its unit.
TEST_F(RackModulesTest, EveryCompressorKnobMovesItsOwnParameterAndTipsItsUnit) {
  using C = CCompressorModule;
  const struct Row {
    TModuleID type;
    AudioEffectId effect;
    int32_t parameters[C::kKnobs];  // threshold, ratio, attack, release, gain
  } rows[] = {{kCompressorModule, 81, {1, 0, 2, 3, 4}}, {kCompressorAdvancedModule, 237, {21, 22, 4, 5, 23}}};
  const char* const units[C::kKnobs] = {" dB", "", " ms", " ms", " dB"};
  KnobTips().clear();
  const RackToolTipSink before = SetRackToolTipSink([](const char* t) { KnobTips().push_back(t); });
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "module " << r.type);
    if (chain_) chain_->Release();
    chain_ = nullptr;
    MakeChain({r.effect});
    auto* c = Open<CCompressorModule>(r.type);
    ASSERT_NE(c, nullptr);
    CAudioEffect* e = Effect(r.effect);
    for (int k = 0; k < C::kKnobs; ++k) {
      SCOPED_TRACE(::testing::Message() << "knob " << k);
      const bool time = k == C::kAttack || k == C::kRelease;
      std::vector<float> others;
      for (int j = 0; j < C::kKnobs; ++j) others.push_back(e->GetParameterValueById(r.parameters[j]));
      const int position = GetParameterSliderPosition(e, r.parameters[k]) > 150 ? 72 : 204;
      KnobTips().clear();
      TurnKnob(c->KnobAt(k), time ? 96 : position);
      const float v = e->GetParameterValueById(r.parameters[k]);
      if (time) {
        EXPECT_NEAR(v, 10.0f, 1e-4f);
      } else {
        EXPECT_EQ(GetParameterSliderPosition(e, r.parameters[k]), position);
      }
      for (int j = 0; j < C::kKnobs; ++j) {
        if (j != k) {
          EXPECT_FLOAT_EQ(e->GetParameterValueById(r.parameters[j]), others[static_cast<size_t>(j)]) << j;
        }
      }
      char tip[64];
      std::snprintf(tip, sizeof tip, "%.2f%s", static_cast<double>(v), units[k]);
      EXPECT_EQ(KnobTips(), std::vector<std::string>{tip});
      EXPECT_EQ(c->PresetName().Text(), "User");
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
  SetRackToolTipSink(before);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

float g_materialPeak = 0.0f;

// The declipper's clip meter shows each detection once: the reading goes
// back to its lowest after the meter took it; a module switched off leaves
// the reading alone.
TEST_F(RackModulesTest, TheDeclippersClipMeterTakesEachDetectionOnce) {
  MakeChain({193});
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  CAudioEffect* effect = Effect(193);
  float lo = 0, hi = 0, def = 0;
  ASSERT_TRUE(effect->GetParameterRangeById(14, &lo, &hi, &def));
  ASSERT_LT(lo, hi);
  effect->SetParameterValueById(14, hi);
  d->UpdateMeters();
  EXPECT_FLOAT_EQ(effect->GetParameterValueById(14), lo);
  ClickControl(&d->Power());
  ASSERT_EQ(d->Power().GetCheck(), 0);
  effect->SetParameterValueById(14, hi);
  d->UpdateMeters();
  EXPECT_FLOAT_EQ(effect->GetParameterValueById(14), hi);
}

// The declipper's "find the level" button: an analysis that fails warns
// with its message and changes nothing; a found level (the peak in dB less
// 0.1) becomes the clipping level, except the 0.1 that stands for nothing
// found.
TEST_F(RackModulesTest, TheDeclippersLevelSearchTakesWhatItFoundOrSaysItFailed) {
  MakeChain({193});
  auto* d = Open<CDeclipperModule>(kDeclipperModule);
  ASSERT_NE(d, nullptr);
  CAudioEffect* effect = Effect(193);
  const struct {
    const char* what;
    float peak;  // 0: the analysis fails
    float level;  // parameter 2 afterwards; NAN: as it was
    bool warned;
  } cases[] = {
      {"nothing to measure", 0.0f, NAN, true},
      {"half scale", 0.5f, static_cast<float>(20.0 * std::log10(0.5) - 0.1), false},
      {"nothing found", static_cast<float>(std::pow(10.0, 0.2 / 20.0)), NAN, false},
  };
  SetDeclipMaterialPeakHook([](CAudioEffect*, float* peak) {
    *peak = g_materialPeak;
    return g_materialPeak > 0.0f;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_materialPeak = c.peak;
    effect->SetParameterValueById(2, -3.0f);
    std::vector<std::string> texts;
    // The box's message is the text of one of its windows.
    OnModalLoop([&](HWND box) {
      std::string all;
      for (HWND w = box; w != nullptr; w = w == box ? ::GetWindow(box, GW_CHILD) : ::GetWindow(w, GW_HWNDNEXT)) {
        char text[256] = {};
        ::GetWindowText(w, text, sizeof text);
        if (std::string(text).find("analysis") != std::string::npos) all = text;
      }
      texts.push_back(all);
      ::PostMessage(box, WM_COMMAND, IDOK, 0);
    });
    ClickControl(&d->FindLevel());
    ui::testing::Pump();
    OnModalLoop(nullptr);
    EXPECT_FLOAT_EQ(effect->GetParameterValueById(2), std::isnan(c.level) ? -3.0f : c.level);
    EXPECT_EQ(texts, c.warned ? std::vector<std::string>{"Error while clipping level analysis!"}
                              : std::vector<std::string>{});
  }
  SetDeclipMaterialPeakHook(nullptr);
}

}  // namespace
}  // namespace rx
