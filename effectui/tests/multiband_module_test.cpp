// The multiband dynamics module in the real rack window offscreen: the two
// split handles dragged as a user drags them, the limiter switch and the
// link state across the power switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effectui/rack/multiband_module.h"
#include "effectui/tests/rack_fixture.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

using rack_test::ClickControl;

// The band display starts at x 20 with handles 6 wide, so a handle's left
// edge sits at 20 + s1 and 26 + s2.
constexpr const char* kSkin =
    "[compressor_mb_adv2]\r\nborder=0,0,300,120\r\n"
    "powerswitch=5,5,25,15\r\nPresetBtn=30,5,60,15\r\nLinkBandsBtn=65,5,85,15\r\nLimiterBtn=90,5,110,15\r\n"
    "HighQuality=115,5,135,15\r\nResetBtn=140,5,160,15\r\nPresetTxt=170,5,290,15\r\n"
    "AdvBand1=5,20,35,50\r\nAdvBand2=40,20,70,50\r\nAdvBand3=75,20,105,50\r\n"
    "ReductLeft=20,60,100,100\r\nDragLeft=100,60,106,100\r\nReductMid=106,60,180,100\r\n"
    "DragRight=180,60,186,100\r\nReductRight=186,60,240,100\r\nLevLim=250,20,260,100\r\n"
    "[audiofxrack]\r\nborder=0,120,300,150\r\nResetBtn=5,125,45,140\r\nCloseBtn=50,125,70,140\r\n";

class MultibandModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(kSkin, 300, 160);
    static constexpr int32_t kIds[] = {238, 400};
    chain_ = CreateAudioEffectChain(kIds, 2, nullptr);
    ASSERT_NE(chain_, nullptr);
    multiband_ = chain_->FindEffect(238, 8);
    limiter_ = chain_->FindEffect(400, 8);
    ASSERT_NE(multiband_, nullptr);
    ASSERT_NE(limiter_, nullptr);
    // A chain's new members start switched off.
    multiband_->SetSwitchFlags(0, true);
    limiter_->SetSwitchFlags(0, true);
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_ != nullptr) chain_->Release();
  }
  CCompressorMbAdvModule2* Open() {
    CAudioEffect* chain = chain_;
    if (!ShowAudioFXRack({kCompressorMbAdvModule}, &chain)) return nullptr;
    return dynamic_cast<CCompressorMbAdvModule2*>(GetAudioFXRackModule(kCompressorMbAdvModule));
  }
  static int LeftEdge(CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    GetAudioFXRack()->ScreenToClient(&r);
    return r.left;
  }
  // Presses a handle and moves the pointer `dx` pixels to its right.
  static void DragHandle(JN_Static& handle, int dx) {
    ui::testing::MouseDown(handle.GetSafeHwnd(), POINT{0, 5});
    ui::testing::MouseMove(handle.GetSafeHwnd(), POINT{dx, 5}, ui::testing::kLeft);
    ui::testing::MouseUp(handle.GetSafeHwnd(), POINT{dx, 5});
  }

  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* multiband_ = nullptr;
  CAudioEffect* limiter_ = nullptr;
};

std::vector<std::string>& SplitTips() {
  static std::vector<std::string> tips;
  return tips;
}

TEST_F(MultibandModuleTest, SplitHandlesFollowTheFrequenciesAndStayApart) {
  struct Case {
    const char* name;
    float low, high;  // Hz before the drag
    bool leftHandle;
    int dx;
    int s1, s2;  // positions after it
  };
  const Case cases[] = {
      // 200 Hz sits at 82; a short drag moves only the dragged split.
      {"left by 10", 200, 3000, true, 10, 92, 143},
      // Far right: the low split stops at 126 and pushes the high one to 166.
      {"left far right", 200, 3000, true, 400, 126, 166},
      {"left into the right", 200, 1000, true, 30, 112, 152},
      // Far left: the high split stops at 80 and pulls the low one to 40.
      {"right far left", 200, 3000, false, -400, 40, 80},
      {"right into the left", 800, 3000, false, -40, 63, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    multiband_->SetParameterValueById(1, c.low);
    multiband_->SetParameterValueById(2, c.high);
    CCompressorMbAdvModule2* m = Open();
    ASSERT_NE(m, nullptr);
    const SplitPositions before = m->Splits();
    EXPECT_EQ(before.low, SplitFrequencyToPosition(c.low));
    EXPECT_EQ(LeftEdge(m->LeftHandle()), 20 + before.low);
    SplitTips().clear();
    const RackToolTipSink sink = SetRackToolTipSink([](const char* t) { SplitTips().push_back(t); });
    DragHandle(c.leftHandle ? m->LeftHandle() : m->RightHandle(), c.dx);
    SetRackToolTipSink(sink);
    // The dragged split's frequency in the tip, by its number.
    const int hz = static_cast<int>(SplitPositionToFrequency(c.leftHandle ? c.s1 : c.s2));
    ASSERT_FALSE(SplitTips().empty());
    EXPECT_EQ(SplitTips().back(), std::string(c.leftHandle ? "Splitfrequ.1: " : "Splitfrequ.2: ") +
                                      std::to_string(hz) + " Hz");
    EXPECT_EQ(m->Splits().low, c.s1);
    EXPECT_EQ(m->Splits().high, c.s2);
    EXPECT_GE(m->Splits().high - m->Splits().low, 40);
    // The handles and meters moved with the splits, and the effect has the
    // frequencies of the new positions.
    EXPECT_EQ(LeftEdge(m->LeftHandle()), 20 + c.s1);
    EXPECT_EQ(LeftEdge(m->BandMeter(1)), 26 + c.s1);
    EXPECT_EQ(LeftEdge(m->RightHandle()), 26 + c.s2);
    EXPECT_EQ(LeftEdge(m->BandMeter(2)), 32 + c.s2);
    EXPECT_NEAR(multiband_->GetParameterValueById(1), SplitPositionToFrequency(c.s1), 0.01);
    EXPECT_NEAR(multiband_->GetParameterValueById(2), SplitPositionToFrequency(c.s2), 0.01);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// Looking the effect up again finds the multiband dynamics (238) and not
// the effects of the neighbouring ids beside it in the chain.
TEST_F(MultibandModuleTest, AttachFindsTheMultibandEffectAmongItsNeighbours) {
  chain_->Release();
  static constexpr int32_t kIds[] = {237, 239, 238, 400};
  chain_ = CreateAudioEffectChain(kIds, 4, nullptr);
  ASSERT_NE(chain_, nullptr);
  CAudioEffect* multiband = chain_->FindEffect(238, 8);
  ASSERT_NE(multiband, nullptr);
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetEffect(), multiband);
  m->AttachEffect();
  EXPECT_EQ(m->GetEffect(), multiband);
}

TEST_F(MultibandModuleTest, PresetTypeOneShowsFixedSplits) {
  multiband_->SetParameterValueById(115, 1.0f);
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Splits().low, SplitFrequencyToPosition(800.0));
  EXPECT_EQ(m->Splits().high, 166);
}

TEST_F(MultibandModuleTest, PowerOffKeepsTheLinkFlagAndTheLimiterFollowsItsButton) {
  multiband_->SetParameterValueById(13, 1.0f);
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LinkButton().GetCheck(), 1);
  EXPECT_EQ(m->LimiterButton().GetCheck(), 1);
  ClickControl(&m->PowerButton());
  EXPECT_NE(multiband_->GetSwitchFlags() & 0x2, 0u);
  EXPECT_EQ(m->LinkButton().GetCheck(), 0);
  EXPECT_FLOAT_EQ(multiband_->GetParameterValueById(13), 1.0f);
  // The limiter goes off with the multiband effect and back on with it.
  EXPECT_NE(limiter_->GetSwitchFlags() & 0x2, 0u);
  ClickControl(&m->PowerButton());
  EXPECT_EQ(multiband_->GetSwitchFlags() & 0x3, 0u);
  EXPECT_EQ(limiter_->GetSwitchFlags() & 0x2, 0u);
  EXPECT_EQ(m->LinkButton().GetCheck(), 1);
  // The limiter button bypasses the limiter and clears both bits again.
  ClickControl(&m->LimiterButton());
  EXPECT_EQ(limiter_->GetSwitchFlags() & 0x3, 0x1u);
  ClickControl(&m->LimiterButton());
  EXPECT_EQ(limiter_->GetSwitchFlags() & 0x3, 0u);
}

// Power off hides every band meter, disables the three switches and
// empties the preset name; power on brings each back.
TEST_F(MultibandModuleTest, PowerHidesAndShowsEveryBandMeterAndSwitch) {
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  // Power on gives back the very preset name shown at the opening.
  const std::string preset = m->PresetLabel().Text();
  ASSERT_NE(preset, "");
  for (int round = 0; round < 2; ++round) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (on ? "on" : "off") << " round " << round);
      ClickControl(&m->PowerButton());
      ASSERT_EQ(m->PowerButton().GetCheck(), on ? 1 : 0);
      for (int band = 0; band < 3; ++band) EXPECT_EQ(m->BandMeter(band).IsWindowVisible() != FALSE, on) << band;
      for (JN_UniButton* b : {&m->LinkButton(), &m->LimiterButton(), &m->QualityButton()})
        EXPECT_EQ(b->IsWindowEnabled() != FALSE, on) << b->GetDlgCtrlID();
      EXPECT_EQ(m->PresetLabel().Text(), on ? preset : std::string());
    }
  }
}

// The module opens as its effect stands: switched on, the power button
// down with its meters, switches and preset name; off or bypassed, the
// button up and the meters, switches and name gone, as power off leaves
// them.
TEST_F(MultibandModuleTest, TheModuleOpensAsItsEffectIsSwitched) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool on;
  } cases[] = {{"on", 0, true}, {"off", 0x2, false}, {"bypassed", 0x1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    multiband_->SetSwitchFlags(c.flags, true);
    CCompressorMbAdvModule2* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PowerButton().GetCheck(), c.on ? 1 : 0);
    for (int band = 0; band < 3; ++band) EXPECT_EQ(m->BandMeter(band).IsWindowVisible() != FALSE, c.on) << band;
    for (JN_UniButton* b : {&m->LinkButton(), &m->LimiterButton(), &m->QualityButton()})
      EXPECT_EQ(b->IsWindowEnabled() != FALSE, c.on) << b->GetDlgCtrlID();
    EXPECT_EQ(m->PresetLabel().Text().empty(), !c.on);
    CloseAudioFXRack();
  }
}

// A preset of the popup, and the module's reset, apply the multiband
// preset and the limiter's row of it: the limiter gets its own preset
// "Limiter" and is bypassed where the row says so; its button follows.
TEST_F(MultibandModuleTest, APresetTakesTheLimiterAlongAndItsButtonFollows) {
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_GT(multiband_->GetPresetCount(), 6);
  // The values of the limiter's preset 4, on an effect of its own.
  CAudioEffect* reference = CreateAudioEffect(400);
  ASSERT_NE(reference, nullptr);
  reference->ApplyPreset(4);
  auto values = [](CAudioEffect* e) {
    std::vector<float> v;
    for (int i = 0; i < e->GetParameterCount(); ++i) v.push_back(e->GetParameterValue(i));
    return v;
  };
  const std::vector<float> limiterPreset = values(reference);
  reference->Release();
  const struct {
    int preset;  // 0: the module's reset
    bool limiterBypassed;
  } cases[] = {{1, false}, {6, true}, {5, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "preset " << c.preset);
    // The limiter starts from other values and the other switch state.
    limiter_->SetParameterValue(0, limiterPreset[0] + 1.0f);
    limiter_->SetSwitchFlags(c.limiterBypassed ? 0x0u : 0x1u, true);
    // The splits stand where a drag left them, away from the preset's.
    DragHandle(m->LeftHandle(), 7);
    if (c.preset == 0) {
      m->Reset(1);
    } else {
      GetAudioFXRack()->SendMessage(WM_COMMAND, static_cast<WPARAM>(m->FirstPresetCommand() + c.preset - 1), 0);
    }
    int index = -1;
    multiband_->FindMatchingPreset(&index);
    EXPECT_EQ(index, c.preset);
    EXPECT_EQ(values(limiter_), limiterPreset);
    EXPECT_EQ(limiter_->GetSwitchFlags() & 0x3, c.limiterBypassed ? 0x1u : 0x0u);
    EXPECT_EQ(m->LimiterButton().GetCheck(), c.limiterBypassed ? 0 : 1);
    // The split handles show the preset's splits (fixed ones for type 1).
    const bool fixed = static_cast<int>(multiband_->GetParameterValueById(115) + 0.5f) == 1;
    const int low = SplitFrequencyToPosition(fixed ? 800.0 : multiband_->GetParameterValueById(1));
    const int high = SplitFrequencyToPosition(fixed ? 8000.0 : multiband_->GetParameterValueById(2));
    EXPECT_EQ(m->Splits().low, low);
    EXPECT_EQ(m->Splits().high, high);
    EXPECT_EQ(LeftEdge(m->LeftHandle()), 20 + low);
    EXPECT_EQ(LeftEdge(m->RightHandle()), 26 + high);
  }
}

TEST_F(MultibandModuleTest, ABandKnobOfAnOffEffectSwitchesItOnAndMovesLinkedBands) {
  multiband_->SetParameterValueById(13, 1.0f);
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->PowerButton());
  ASSERT_NE(multiband_->GetSwitchFlags() & 0x2, 0u);
  const int mid = m->BandKnob(1).GetPos(), high = m->BandKnob(2).GetPos();
  const int low = m->BandKnob(0).GetPos();
  GetAudioFXRack()->SendMessage(1247, m->BandKnob(0).GetDlgCtrlID(), low + 24);
  EXPECT_EQ(multiband_->GetSwitchFlags() & 0x3, 0u);
  EXPECT_EQ(m->PowerButton().GetCheck(), 1);
  EXPECT_EQ(m->BandKnob(1).GetPos(), mid + 24);
  EXPECT_EQ(m->BandKnob(2).GetPos(), high + 24);
}

// The quality switch sets all four internal bands' time modes, each both
// ways, and the module reads it back from the first; the link switch sets
// the link flag both ways.
TEST_F(MultibandModuleTest, TheQualitySwitchSetsEveryTimeMode) {
  CCompressorMbAdvModule2* m = Open();
  ASSERT_NE(m, nullptr);
  for (int click = 0; click < 2; ++click) {
    const int before = m->LinkButton().GetCheck();
    ClickControl(&m->LinkButton());
    ASSERT_NE(m->LinkButton().GetCheck(), before);
    EXPECT_FLOAT_EQ(multiband_->GetParameterValueById(13), m->LinkButton().GetCheck() ? 1.0f : 0.0f);
  }
  const int32_t timeModes[4] = {74, 84, 94, 104};
  for (int click = 0; click < 2; ++click) {
    const int before = m->QualityButton().GetCheck();
    ClickControl(&m->QualityButton());
    ASSERT_NE(m->QualityButton().GetCheck(), before);
    const float want = m->QualityButton().GetCheck() ? 4.0f : 6.0f;
    for (int32_t p : timeModes) EXPECT_FLOAT_EQ(multiband_->GetParameterValueById(p), want) << p;
  }
  for (float mode : {4.0f, 6.0f}) {
    multiband_->SetParameterValueById(74, mode);
    m->UpdateFromEffect();
    EXPECT_EQ(m->QualityButton().GetCheck(), mode == 4.0f ? 1 : 0) << mode;
  }
}

}  // namespace
}  // namespace rx
