// The rack's modules of the equaliser, brilliance, reverb and echo,
// declipper and compressors, each in the real rack window on the skin the
// program ships, on a chain of the real effects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/chains/effect_chain.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/rack/eq_module.h"
#include "effectui/tests/rack_fixture.h"
#include "platform/ui/testing/harness.h"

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
  void MakeChain(std::initializer_list<AudioEffectId> ids, int rate = 44100) {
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
  // What a fader sends its owner while it is dragged.
  void MoveFader(JN_Fader& fader, int position) {
    GetAudioFXRack()->SendMessage(WM_JNFADER_VCHANGED, static_cast<WPARAM>(fader.GetDlgCtrlID()), position);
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
    SCOPED_TRACE(testing::Message() << "band " << st.band << " to " << st.position);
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

}  // namespace
}  // namespace rx
