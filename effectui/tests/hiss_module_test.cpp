// The dehisser module in the real rack window offscreen: the removed-hiss
// switch toggles from the parameter, knobs switch a bypassed dehisser on,
// the adaptive offset and the choice texts, and a chain without dehisser.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effectui/rack/hiss_module.h"
#include "effectui/tests/rack_fixture.h"
#include "platform/base/strings.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"

namespace rx {
namespace {

using rack_test::ClickControl;

constexpr const char* kSkin =
    "[Dehisser]\r\nborder=0,0,300,100\r\n"
    "PowerBtn=5,5,25,15\r\nPresetBtn=30,5,60,15\r\nResetBtn=65,5,85,15\r\nRemovedHissBtn=90,5,110,15\r\n"
    "PresetTxt=120,5,290,15\r\nNoiseLevelTxt=5,20,45,32\r\nNoiseReductionTxt=50,20,90,32\r\n"
    "NoiseLevelKnb=5,40,35,70\r\nNoiseReductionKnb=50,40,80,70\r\n"
    "AudioTypeBtn=100,40,120,50\r\nQualityBtn=125,40,145,50\r\nAdaptiveBtn=150,40,170,50\r\n"
    "AudioTypeTxt=100,55,200,67\r\nQualityTxt=205,55,290,67\r\nNoiseLevelRangeTxt=5,75,60,87\r\n"
    "NoiseLevelSmallTxt=65,75,100,87\r\n"
    "[audiofxrack]\r\nborder=0,100,300,130\r\nResetBtn=5,105,45,120\r\nCloseBtn=50,105,70,120\r\nOKBtn=75,105,115,120\r\n";

class HissModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(kSkin, 300, 140);
    static constexpr int32_t kIds[] = {203};
    chain_ = CreateAudioEffectChain(kIds, 1, nullptr);
    ASSERT_NE(chain_, nullptr);
    dehisser_ = chain_->FindEffect(201, 8);
    ASSERT_NE(dehisser_, nullptr);
    dehisser_->SetSwitchFlags(0, true);
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_ != nullptr) chain_->Release();
  }
  CDehisserModule* Open() {
    CAudioEffect* chain = chain_;
    if (!ShowAudioFXRack({kDehisserModule}, &chain)) return nullptr;
    return dynamic_cast<CDehisserModule*>(GetAudioFXRackModule(kDehisserModule));
  }
  void Close() {
    CloseAudioFXRack();
    ui::testing::Pump();
  }

  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* dehisser_ = nullptr;
};

TEST_F(HissModuleTest, RemovedHissTogglesFromTheParameterWhateverTheButtonShows) {
  struct Case {
    float before, after;
  };
  const Case cases[] = {{0.05f, 1.0f}, {0.1f, 1.0f}, {0.0f, 1.0f}, {0.11f, 0.0f}, {1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    dehisser_->SetParameterValueById(11, c.before);
    CDehisserModule* m = Open();
    ASSERT_NE(m, nullptr);
    ClickControl(&m->RemovedHissButton());
    EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(11), c.after);
    Close();
  }
  // Listening to the removed hiss ends when a modal rack closes with OK.
  dehisser_->SetParameterValueById(11, 1.0f);
  OnModalLoop([](HWND) { ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn)); });
  CAudioEffect* chain = chain_;
  EXPECT_EQ(RunAudioFXRack({kDehisserModule}, &chain), IDOK);
  EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(11), 0.0f);
}

// Power off empties every read-out and disables the two switches; power on
// names the audio type and quality again and enables them, each time.
TEST_F(HissModuleTest, PowerEmptiesEveryReadOutAndOnBringsThemBack) {
  dehisser_->SetParameterValueById(35, 3.0f);
  dehisser_->SetParameterValueById(34, 1.0f);
  CDehisserModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->PowerButton().GetCheck(), 1);
  // Power on gives back the very preset name shown at the opening.
  const std::string preset = m->PresetLabel().Text();
  ASSERT_NE(preset, "");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickControl(&m->PowerButton());
    ASSERT_EQ(m->PowerButton().GetCheck(), 0);
    EXPECT_NE(dehisser_->GetSwitchFlags() & 0x2u, 0u);
    for (JN_Static* t : {&m->PresetLabel(), &m->NoiseLevelText(), &m->NoiseLevelOffsetText(), &m->AudioTypeTxt(),
                         &m->QualityTxt(), &m->NoiseReductionText()})
      EXPECT_EQ(t->Text(), "") << t->GetDlgCtrlID();
    EXPECT_FALSE(m->RemovedHissButton().IsWindowEnabled());
    EXPECT_FALSE(m->AdaptiveButton().IsWindowEnabled());
    ClickControl(&m->PowerButton());
    ASSERT_EQ(m->PowerButton().GetCheck(), 1);
    EXPECT_EQ(dehisser_->GetSwitchFlags() & 0x2u, 0u);
    EXPECT_EQ(m->AudioTypeTxt().Text(), "Pop");
    EXPECT_EQ(m->QualityTxt().Text(), "High");
    EXPECT_EQ(m->PresetLabel().Text(), preset);
    EXPECT_TRUE(m->RemovedHissButton().IsWindowEnabled());
    EXPECT_TRUE(m->AdaptiveButton().IsWindowEnabled());
  }
  Close();
}

TEST_F(HissModuleTest, AKnobSwitchesABypassedDehisserOnAndAdaptiveModeShowsTheOffset) {
  dehisser_->SetSwitchFlags(0x1, true);
  dehisser_->SetParameterValueById(39, 1.5f);
  dehisser_->SetParameterValueById(35, 2.0f);
  dehisser_->SetParameterValueById(33, 0.0f);
  CDehisserModule* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->PowerButton().GetCheck(), 0);
  EXPECT_EQ(m->NoiseReductionText().Text(), "");
  GetAudioFXRack()->SendMessage(1247, m->NoiseReductionKnob().GetDlgCtrlID(), 120);
  EXPECT_EQ(dehisser_->GetSwitchFlags() & 0x3, 0u);
  EXPECT_EQ(m->PowerButton().GetCheck(), 1);
  EXPECT_EQ(m->PresetLabel().Text(), "User");
  EXPECT_EQ(m->AudioTypeTxt().Text(), "Voice");
  EXPECT_EQ(m->NoiseLevelOffsetText().Text(), "-----");
  ClickControl(&m->AdaptiveButton());
  EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(33), 1.0f);
  EXPECT_EQ(m->NoiseLevelOffsetText().Text(), "+1.5");
  // In adaptive mode the level knob sets the offset.
  EXPECT_EQ(m->NoiseLevelKnob().GetPos(), GetParameterSliderPosition(dehisser_, 39));
  ClickControl(&m->AdaptiveButton());
  EXPECT_EQ(m->NoiseLevelOffsetText().Text(), "-----");
  // A choice command of the audio type popup sets the type and its text.
  GetAudioFXRack()->SendMessage(WM_COMMAND, MAKEWPARAM(m->AudioTypeFirstCommand() + 3, 0), 0);
  EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(35), 3.0f);
  EXPECT_EQ(m->AudioTypeTxt().Text(), "Pop");
}

// Adaptive mode is on above one half of its switch, not at it.
TEST_F(HissModuleTest, AdaptiveModeIsOnOnlyAboveAHalf) {
  dehisser_->SetParameterValueById(39, 1.5f);
  for (const auto& [adaptive, offsetShown] : {std::pair{0.5f, "-----"}, {0.51f, "+1.5"}, {0.0f, "-----"}}) {
    SCOPED_TRACE(adaptive);
    dehisser_->SetParameterValueById(33, adaptive);
    ASSERT_FLOAT_EQ(dehisser_->GetParameterValueById(33), adaptive);
    CDehisserModule* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NoiseLevelOffsetText().Text(), offsetShown);
    Close();
  }
}

// Each knob sets its own value from where it is turned, in both modes of
// the level knob, toward both ends: the value the knob stands for after
// the turn is the position it was turned to, and the other values stay.
TEST_F(HissModuleTest, EveryKnobSetsItsValueInEitherModeTowardEitherEnd) {
  struct Case {
    const char* what;
    bool adaptive, levelKnob;
    int32_t id, other;
  } cases[] = {{"level", false, true, 0, 1},
               {"offset", true, true, 39, 0},
               {"reduction", false, false, 1, 0},
               {"reduction, adaptive", true, false, 1, 39}};
  for (const Case& c : cases) {
    for (int position : {0, 45, 90, 20}) {
      SCOPED_TRACE(testing::Message() << c.what << " to " << position);
      dehisser_->SetParameterValueById(33, c.adaptive ? 1.0f : 0.0f);
      CDehisserModule* m = Open();
      ASSERT_NE(m, nullptr);
      const float other = dehisser_->GetParameterValueById(c.other);
      m->PresetLabel().SetText("a preset");
      CWnd& knob = c.levelKnob ? static_cast<CWnd&>(m->NoiseLevelKnob()) : m->NoiseReductionKnob();
      GetAudioFXRack()->SendMessage(1247, knob.GetDlgCtrlID(), position);
      EXPECT_NEAR(GetParameterSliderPosition(dehisser_, c.id), position, 1);
      EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(c.other), other);
      EXPECT_EQ(m->PresetLabel().Text(), "User") << "a knob's value is no preset's";
      Close();
    }
  }
}

TEST_F(HissModuleTest, WithoutDehisserTheModuleMakesNoControls) {
  CAudioEffChain* empty = CreateAudioEffectChain(nullptr);
  ASSERT_NE(empty, nullptr);
  CAudioEffect* chain = empty;
  ASSERT_TRUE(ShowAudioFXRack({kDehisserModule}, &chain));
  auto* m = dynamic_cast<CDehisserModule*>(GetAudioFXRackModule(kDehisserModule));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->PowerButton().GetSafeHwnd(), nullptr);
  EXPECT_EQ(m->FirstIds().ids[ControlIdCounters::kButtons], 0);
  Close();
  empty->Release();
}

// Both choice lists at their first and last entries and one past: the
// text a value shows at the opening, and what each popup command sets.
// A choice made in a popup comes back to the rack as its command: the
// buttons' popups name the parameter's entries, the one chosen is set.
TEST_F(HissModuleTest, AChoiceFromEitherPopupSetsItsParameter) {
  const struct {
    POINT button;  // in the rack, from the skin
    int downs;
    int32_t parameter;
    float value;
    const char* audioType;
    const char* quality;
  } cases[] = {{{110, 45}, 4, 35, 3, "Pop", "Default"},
               {{110, 45}, 1, 35, 0, "Orchestra", "Default"},
               {{135, 45}, 2, 34, 1, "Orchestra", "High"},
               {{135, 45}, 1, 34, 0, "Orchestra", "Default"},
               // Up from no entry takes the popup's last one.
               {{135, 45}, -1, 34, 1, "Orchestra", "High"},
               {{110, 45}, -1, 35, 3, "Pop", "High"}};
  dehisser_->SetParameterValueById(35, 2.0f);
  dehisser_->SetParameterValueById(34, 0.0f);
  CDehisserModule* m = Open();
  ASSERT_NE(m, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "parameter " << c.parameter << ", " << c.downs << " down");
    int popups = 0;
    ui::win::SetModalLoopHook([&](HWND popup) {
      ++popups;
      for (int i = 0; i < std::abs(c.downs); ++i) SendMessage(popup, WM_KEYDOWN, c.downs > 0 ? VK_DOWN : VK_UP, 0);
      SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    ui::testing::Click(GetAudioFXRack()->GetSafeHwnd(), c.button);
    ui::win::SetModalLoopHook(nullptr);
    ui::testing::Pump();
    EXPECT_EQ(popups, 1);
    EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(c.parameter), c.value);
    EXPECT_EQ(m->AudioTypeTxt().Text(), c.audioType);
    EXPECT_EQ(m->QualityTxt().Text(), c.quality);
  }
  Close();
}

// The two choice popups take their four and two commands right after the
// presets; the module owns them and the next module's start after them.
TEST_F(HissModuleTest, TheChoicePopupsCommandsAreTheModulesOwnAndTheNextModuleStartsAfterThem) {
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kDehisserModule, kDehisserModule}, &chain));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_EQ(rack->ModuleCount(), 2);
  auto* first = dynamic_cast<CDehisserModule*>(rack->ModuleAt(0));
  auto* second = dynamic_cast<CDehisserModule*>(rack->ModuleAt(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const int audio = first->AudioTypeFirstCommand(), quality = first->QualityFirstCommand();
  EXPECT_EQ(first->FirstIds().ids[ControlIdCounters::kPresetCommands], 41500);
  EXPECT_EQ(quality, audio + 4);
  EXPECT_EQ(first->LastIds().ids[ControlIdCounters::kPresetCommands], quality + 1);
  for (int id : {audio, quality, quality + 1})
    EXPECT_TRUE(first->OwnsId(ControlIdCounters::kPresetCommands, static_cast<UINT>(id))) << id;
  EXPECT_FALSE(first->OwnsId(ControlIdCounters::kPresetCommands, static_cast<UINT>(quality + 2)));
  EXPECT_EQ(second->FirstIds().ids[ControlIdCounters::kPresetCommands], quality + 2);
  EXPECT_EQ(second->AudioTypeFirstCommand() - second->FirstIds().ids[ControlIdCounters::kPresetCommands],
            audio - 41500);
  Close();
}

// With the German string table the choices are the table's texts, in the
// menus and in the texts beside them; the built-in texts are English.
TEST_F(HissModuleTest, TheChoicesSpeakTheStringTablesLanguage) {
  struct German {
    ~German() { platform::SetStringTableLanguage("en"); }
  } german;
  ASSERT_TRUE(platform::SetStringTableLanguage("de"));
  const char* audioTypes[] = {"Orchester", "Solo-Instrument", "Speak", "Pop"};
  const char* qualities[] = {"Standard", "High"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CDehisserModule::AudioTypeText(i), audioTypes[i]) << i;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(CDehisserModule::QualityText(i), qualities[i]) << i;
  dehisser_->SetParameterValueById(35, 1.0f);
  dehisser_->SetParameterValueById(34, 0.0f);
  CDehisserModule* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AudioTypeTxt().Text(), "Solo-Instrument");
  EXPECT_EQ(m->QualityTxt().Text(), "Standard");
  GetAudioFXRack()->SendMessage(WM_COMMAND, MAKEWPARAM(m->AudioTypeFirstCommand(), 0), 0);
  EXPECT_EQ(m->AudioTypeTxt().Text(), "Orchester");
  Close();
  platform::SetStringTableLanguage("en");
  EXPECT_EQ(CDehisserModule::AudioTypeText(0), "Orchestra");
  EXPECT_EQ(CDehisserModule::QualityText(0), "Default");
}

TEST_F(HissModuleTest, TheChoiceListsAtTheirFirstAndLastEntriesAndOnePast) {
  struct Shown {
    int32_t parameter;
    float value;
    const char *audioType, *quality;
  };
  const Shown shown[] = {{35, 0, "Orchestra", "Default"}, {35, 3, "Pop", "Default"}, {35, 2, "Voice", "Default"},
                         {34, 1, "Voice", "High"},         {34, 0, "Voice", "Default"}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(testing::Message() << "parameter " << s.parameter << " = " << s.value);
    dehisser_->SetParameterValueById(s.parameter, s.value);
    CDehisserModule* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->AudioTypeTxt().Text(), s.audioType);
    EXPECT_EQ(m->QualityTxt().Text(), s.quality);
    Close();
  }
  // A value beyond a table names no entry.
  for (int value : {-1, 4, 7}) EXPECT_EQ(CDehisserModule::AudioTypeText(value), "") << value;
  for (int value : {-1, 2, 5}) EXPECT_EQ(CDehisserModule::QualityText(value), "") << value;
  EXPECT_EQ(CDehisserModule::AudioTypeText(1), "Solo instrument");
  struct Chosen {
    int offset;  // from the audio type popup's first command
    float audioType, quality;
    const char *audioText, *qualityText;
  };
  const Chosen chosen[] = {
      {0, 0, 0, "Orchestra", "Default"}, {3, 3, 0, "Pop", "Default"},  {1, 1, 0, "Solo instrument", "Default"},
      {5, 1, 1, "Solo instrument", "High"}, {4, 1, 0, "Solo instrument", "Default"},
      {5, 1, 1, "Solo instrument", "High"},
      // One past the quality popup's last command is none of its items.
      {6, 1, 1, "Solo instrument", "High"},
  };
  dehisser_->SetParameterValueById(35, 2.0f);
  dehisser_->SetParameterValueById(34, 0.0f);
  CDehisserModule* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->QualityFirstCommand(), m->AudioTypeFirstCommand() + 4);
  for (const Chosen& c : chosen) {
    SCOPED_TRACE(testing::Message() << "command " << c.offset);
    GetAudioFXRack()->SendMessage(WM_COMMAND, MAKEWPARAM(m->AudioTypeFirstCommand() + c.offset, 0), 0);
    EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(35), c.audioType);
    EXPECT_FLOAT_EQ(dehisser_->GetParameterValueById(34), c.quality);
    EXPECT_EQ(m->AudioTypeTxt().Text(), c.audioText);
    EXPECT_EQ(m->QualityTxt().Text(), c.qualityText);
  }
  Close();
  // The next opening shows what was chosen.
  m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AudioTypeTxt().Text(), "Solo instrument");
  EXPECT_EQ(m->QualityTxt().Text(), "High");
  Close();
}

}  // namespace
}  // namespace rx
