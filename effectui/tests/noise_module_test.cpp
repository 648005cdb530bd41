// The rack's denoiser module through the real rack window offscreen: on a
// chain holding the compound denoiser, as the section window opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/fft_interface.h"
#include "effects/restoration/noise_print_preview.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/sample_value_readers.h"
#include "effects/simple/equalizers.h"
#include "effectui/rack/noise_module.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "effectui/graphs/noise_curve_view.h"
#include "engine/services/edit_presetmenu.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"

namespace rx {
namespace {

using rack_test::ClickControl;
using B = CDenoiserModule::Button;
using T = CDenoiserModule::Text;

// A 400 x 130 strip: a row of 19 buttons, the texts below them, the length
// field, two knobs and a 100 x 100 display.
std::string DenoiserSkin() {
  static const char* const buttons[] = {
      "PowerBtn",         "LowCutFilterBtn",  "ReducedNoiseBtn", "PickSampleBtn",      "PlaySampleBtn",
      "AutoLengthSampleBtn", "PresetBtn",     "PresetSaveBtn",   "ResetBtn",           "WizardBtn",
      "NoiseSampleSaveBtn", "NoiseSampleBtn", "NoiseSamplePlayBtn", "AudioTypeBtn",    "AntiNoiseModeBtn",
      "AntiHumModeBtn",   "QualityBtn",       "NoiseHumTrackingBtn", "SpecgramBtn"};
  static const char* const texts[] = {"NoiseLevelSmallTxt", "PresetTxt",    "NoiseLevelTxt",
                                      "NoiseReductionTxt",  "NoiseSampleTxt", "AudioTypeTxt",
                                      "QualityTxt",         "NoiseHumTrackingTxt", "NoiseLevelRangeTxt"};
  std::string ini = "[Denoiser]\r\nborder=0,0,400,130\r\n";
  for (int i = 0; i < 19; ++i) {
    const int x = 2 + (i % 10) * 14, y = 2 + (i / 10) * 14;
    ini += std::string(buttons[i]) + "=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 12) +
           "," + std::to_string(y + 12) + "\r\n";
  }
  for (int i = 0; i < 9; ++i) {
    const int y = 32 + i * 10;
    ini += std::string(texts[i]) + "=2," + std::to_string(y) + ",140," + std::to_string(y + 9) + "\r\n";
  }
  ini +=
      "LengthSampleEdt=145,32,200,46\r\nNoiseLevelKnb=145,50,175,80\r\nNoiseReductionKnb=180,50,210,80\r\n"
      "SpectrumDisplay=250,10,350,110\r\n"
      "[audiofxrack]\r\nborder=0,130,400,160\r\nResetBtn=5,135,45,150\r\nCloseBtn=50,135,70,150\r\n"
      "OKBtn=75,135,115,150\r\nHelpBtn=120,135,140,150\r\n";
  return ini;
}

class DenoiserModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(DenoiserSkin(), 400, 160);
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    compound_ = new CCompoundDenoisDehiss(353);
    ASSERT_EQ(chain_->AppendEffect(compound_), 0);
    denoiser_ = compound_->Denoiser();
    ASSERT_NE(denoiser_, nullptr);
    previousBridge_ = platform::SetUserBridge(&bridge_);
    presets_ = GetPresetFolder("");
    std::filesystem::create_directories(presets_);
  }
  void TearDown() override {
    RackTest::TearDown();
    platform::SetUserBridge(previousBridge_);
    SetDenoiserMainsFrequency(50, 0);
    chain_->Release();
    std::error_code ec;
    for (const char* f : {"hall.nrd", "User.nrd", "translation.ini"}) std::filesystem::remove(presets_ + f, ec);
    platform::ClearProfileCache();
  }
  // The denoiser switched on, as the section window's strip leaves it.
  CDenoiserModule* Open(bool on = true) {
    if (on) denoiser_->SetSwitchFlags(denoiser_->GetSwitchFlags() & ~0x3u, true);
    CAudioEffect* chain = chain_;
    EXPECT_TRUE(ShowAudioFXRack({kDenoiserModule}, &chain));
    auto* m = dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule));
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(m ? m->GetEffect() : nullptr, denoiser_);
    return m;
  }
  static bool Visible(JN_Static& t) { return (t.GetStyle() & WS_VISIBLE) != 0; }
  static std::string EditText(CEdit& e) {
    char text[64] = {};
    e.GetWindowText(text, sizeof text);
    return text;
  }
  // Types into the length field and moves the focus on, as a user does.
  void TypeLength(CDenoiserModule* m, const std::string& text) {
    m->LengthEdit().SetFocus();
    m->LengthEdit().SetWindowText(text.c_str());
    m->LengthEdit().SetModify(TRUE);
    m->ButtonAt(B::kPowerBtn).SetFocus();
    ui::testing::Pump();
  }
  // Chooses the popup item of `command` (or of the text `item`) with the
  // keyboard when the button opens its popup; the menu's texts into `shown`.
  void ChooseFromPopup(CDenoiserModule* m, B button, UINT command, std::vector<std::string>* shown = nullptr,
                       const char* item = nullptr) {
    ui::win::SetModalLoopHook([&](HWND popup) {
      HMENU menu = m->PopupMenu();
      int downs = 0;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
        char text[80] = {};
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        if (shown) shown->push_back(text);
        if (downs >= 0) ++downs;
        if (item ? std::string(text) == item : GetMenuItemID(menu, i) == command) downs = -downs;
      }
      for (int i = 0; i < -downs; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
      SendMessage(popup, WM_KEYDOWN, downs < 0 ? VK_RETURN : VK_ESCAPE, 0);
    });
    ClickControl(&m->ButtonAt(button));
    ui::win::SetModalLoopHook(nullptr);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(presets_ + name, std::ios::binary) << text;
    platform::ClearProfileCache();
  }

  CAudioEffChain* chain_ = nullptr;
  CCompoundDenoisDehiss* compound_ = nullptr;
  CVirtualDenoiser* denoiser_ = nullptr;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previousBridge_ = nullptr;
  std::string presets_;
};

// The denoiser's demonstration (effect 350, index -2) waits two seconds,
// not the half second of a preset's, opens no preset menu, and then turns
// the low-cut switch on as a click does: the switch checked, its parameter
// set and the denoiser switched on to be heard.
TEST_F(DenoiserModuleTest, TheDenoisersDemonstrationTurnsItsLowCutOnAfterTwoSeconds) {
  denoiser_->SetSwitchFlags(denoiser_->GetSwitchFlags() | 0x1u, true);  // off
  CDenoiserModule* m = Open(false);
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->ButtonAt(B::kLowCutFilterBtn).GetCheck());
  ASSERT_EQ(denoiser_->GetParameterValueById(2), 0.0f);
  int menus = 0;
  ui::win::SetModalLoopHook([&](HWND popup) {
    ++menus;
    SendMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  StartRackPresetDemo(350, -2);
  const DWORD start = ::GetTickCount();
  EXPECT_EQ(GetRackPresetDemoCommand(), -2);
  const struct {
    DWORD after;
    bool on;
  } steps[] = {{600, false}, {1990, false}, {2010, true}, {5000, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.after);
    RackPresetDemoTick(start + s.after);
    ui::testing::Pump();
    EXPECT_EQ(m->ButtonAt(B::kLowCutFilterBtn).GetCheck() != 0, s.on);
    EXPECT_EQ(denoiser_->GetParameterValueById(2), s.on ? 1.0f : 0.0f);
    EXPECT_EQ((denoiser_->GetSwitchFlags() & 0x3u) == 0, s.on) << "switched on to be heard";
    EXPECT_EQ(GetRackPresetDemoCommand(), s.on ? 0 : -2);
  }
  EXPECT_EQ(menus, 0) << "no preset menu opened";
  ui::win::SetModalLoopHook(nullptr);
}

TEST_F(DenoiserModuleTest, AnUnchosenWorkModeOpensAsNoiseModeAndTheModeButtonsActAsAPair) {
  denoiser_->SetParameterValueById(31, -1.0f, false, false);
  ASSERT_FLOAT_EQ(denoiser_->GetParameterValueById(31), -1.0f);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  rx::recordedcontrols::ExpectRecordedControls(GetAudioFXRack()->GetSafeHwnd(), "effectui/tests", "denoiser-module-opened");
  EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(31), 0.0f);
  EXPECT_TRUE(m->ButtonAt(B::kAntiNoiseModeBtn).GetCheck());
  EXPECT_FALSE(m->ButtonAt(B::kAntiHumModeBtn).GetCheck());
  EXPECT_TRUE(Visible(m->TextAt(T::kNoiseTrackingLabel)));
  EXPECT_FALSE(Visible(m->TextAt(T::kHumTrackingLabel)));

  // Clicking the checked noise button unchecks it: hum mode, and back.
  const struct {
    B click;
    float mode;
    bool noise, hum;
  } steps[] = {{B::kAntiNoiseModeBtn, 1.0f, false, true},
               {B::kAntiNoiseModeBtn, 0.0f, true, false},
               {B::kAntiHumModeBtn, 1.0f, false, true},
               {B::kAntiHumModeBtn, 0.0f, true, false}};
  for (const auto& s : steps) {
    ClickControl(&m->ButtonAt(s.click));
    EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(31), s.mode);
    EXPECT_EQ(m->ButtonAt(B::kAntiNoiseModeBtn).GetCheck() != 0, s.noise);
    EXPECT_EQ(m->ButtonAt(B::kAntiHumModeBtn).GetCheck() != 0, s.hum);
    EXPECT_EQ(Visible(m->TextAt(T::kHumTrackingLabel)), s.hum);
  }
}

// In adaptive noise mode the small level text shows the adaptive strength
// with its sign, a strength too small for a tenth as "+0.0" (never "-0.0");
// the other modes show dashes in its place, a module switched off nothing.
TEST_F(DenoiserModuleTest, TheSmallLevelTextCarriesTheAdaptiveStrengthWithItsSign) {
  denoiser_->SetParameterValueById(31, 0.0f);
  denoiser_->SetParameterValueById(33, 1.0f);
  float lo = 0, hi = 0, def = 0;
  ASSERT_TRUE(denoiser_->GetParameterRangeById(39, &lo, &hi, &def));
  ASSERT_LT(lo, -1.0f);
  ASSERT_GT(hi, 1.0f);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  auto shown = [&] { return m->TextAt(T::kNoiseLevelSmallTxt).Text(); };
  auto tenths = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::fabs(v));
    return std::string(v < 0 ? "-" : "+") + text;
  };
  struct Case {
    const char* what;
    float value;
    std::string text;
  };
  const Case cases[] = {{"below zero", -1.0f, "-1.0"},
                        {"above zero", 1.0f, "+1.0"},
                        {"a half below", -0.5f, "-0.5"},
                        {"too small below", -0.04f, "+0.0"},
                        {"too small above", 0.04f, "+0.0"},
                        {"zero", 0.0f, "+0.0"},
                        {"the lowest", lo, tenths(lo)},
                        {"the highest", hi, tenths(hi)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    denoiser_->SetParameterValueById(39, c.value);
    m->UpdateMeters();
    EXPECT_EQ(shown(), c.text);
  }
  // The level knob turned to either end of its travel shows that end's
  // value, with its sign: one end below zero, the other above.
  std::string ends[2];
  for (const int position : {0, 240}) {
    SCOPED_TRACE(position);
    denoiser_->SetParameterValueById(39, 0.0f);
    m->UpdateMeters();
    GetAudioFXRack()->SendMessage(1247, m->NoiseLevelKnob().GetDlgCtrlID(), position);
    const float v = denoiser_->GetParameterValueById(39);
    EXPECT_TRUE(v == lo || v == hi) << v;
    ends[position == 0 ? 0 : 1] = shown();
    EXPECT_EQ(shown(), tenths(v));
  }
  EXPECT_NE(ends[0].substr(0, 1), ends[1].substr(0, 1));
  // Not adaptive: dashes; hum mode: dashes too.
  ClickControl(&m->ButtonAt(B::kNoiseHumTrackingBtn));
  ASSERT_FLOAT_EQ(denoiser_->GetParameterValueById(33), 0.0f);
  EXPECT_EQ(shown(), "-----");
  ClickControl(&m->ButtonAt(B::kNoiseHumTrackingBtn));
  ASSERT_FLOAT_EQ(denoiser_->GetParameterValueById(33), 1.0f);
  EXPECT_EQ(shown(), tenths(denoiser_->GetParameterValueById(39)));
  ClickControl(&m->ButtonAt(B::kAntiHumModeBtn));
  ASSERT_FLOAT_EQ(denoiser_->GetParameterValueById(31), 1.0f);
  EXPECT_EQ(shown(), "-----");
  ClickControl(&m->ButtonAt(B::kPowerBtn));
  EXPECT_EQ(shown(), "");
}

// The big level text: the strength (parameter 0) in the fixed mode, with
// dashes in the small text; the current output (38) in the adaptive mode;
// one decimal each.
TEST_F(DenoiserModuleTest, TheLevelTextShowsTheStrengthOrTheCurrentOutputByMode) {
  denoiser_->SetParameterValueById(31, 0.0f);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  auto oneDecimal = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return std::string(text);
  };
  struct Case {
    const char* what;
    float adaptive;
    int32_t parameter;
    float fraction;  // of the parameter's range
  };
  const Case cases[] = {{"fixed", 0.0f, 0, 0.37f}, {"adaptive", 1.0f, 38, 0.63f}, {"fixed again", 0.0f, 0, 0.81f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float lo = 0, hi = 0, def = 0;
    ASSERT_TRUE(denoiser_->GetParameterRangeById(c.parameter, &lo, &hi, &def));
    denoiser_->SetParameterValueById(33, c.adaptive);
    denoiser_->SetParameterValueById(c.parameter, lo + (hi - lo) * c.fraction);
    m->UpdateFromEffect();
    m->UpdateMeters();
    EXPECT_EQ(m->TextAt(T::kNoiseLevelTxt).Text(), oneDecimal(denoiser_->GetParameterValueById(c.parameter)));
    if (c.adaptive < 0.5f) {
      EXPECT_EQ(m->TextAt(T::kNoiseLevelSmallTxt).Text(), "-----");
    }
  }
}

// The level knob stands for the adaptive strength (39) only in noise mode
// with the adaptive threshold above a half; at a half and in hum mode it is
// the strength (0): at opening, after a mode change and when turned.
TEST_F(DenoiserModuleTest, TheLevelKnobDrivesTheAdaptiveStrengthOnlyAboveAHalfInNoiseMode) {
  struct Case {
    const char* what;
    float workMode, adaptive;
    bool drivesAdaptive;
  };
  const Case cases[] = {{"noise, off", 0, 0.0f, false},     {"noise, at a half", 0, 0.5f, false},
                        {"noise, just above", 0, 0.51f, true}, {"noise, on", 0, 1.0f, true},
                        {"hum, on", 1, 1.0f, false},         {"hum, off", 1, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    denoiser_->SetParameterValueById(31, c.workMode);
    denoiser_->SetParameterValueById(33, c.adaptive);
    ASSERT_FLOAT_EQ(denoiser_->GetParameterValueById(33), c.adaptive);
    // A quarter of the strength's range, three quarters of the offset's.
    denoiser_->SetParameterValueById(0, 25.0f);
    denoiser_->SetParameterValueById(39, 12.5f);
    CDenoiserModule* m = Open();
    ASSERT_NE(m, nullptr);
    const int32_t driven = c.drivesAdaptive ? 39 : 0, other = c.drivesAdaptive ? 0 : 39;
    const int strengthAt = m->GetSliderPosition(0), offsetAt = m->GetSliderPosition(39);
    ASSERT_NE(strengthAt, offsetAt);
    EXPECT_EQ(m->NoiseLevelKnob().GetPos(), c.drivesAdaptive ? offsetAt : strengthAt);
    m->UpdateControlValues();
    EXPECT_EQ(m->NoiseLevelKnob().GetPos(), c.drivesAdaptive ? offsetAt : strengthAt);
    const float otherBefore = denoiser_->GetParameterValueById(other);
    GetAudioFXRack()->SendMessage(1247, m->NoiseLevelKnob().GetDlgCtrlID(), 120);
    EXPECT_EQ(m->GetSliderPosition(driven), 120);
    EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(other), otherBefore);
    // The small text carries the offset by the same rule.
    EXPECT_EQ(m->TextAt(T::kNoiseLevelSmallTxt).Text() == "-----", !c.drivesAdaptive);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// The reduction knob runs linearly over the mix's 0..40 and its text shows
// the mix with one decimal; switched off the knob switches the module on.
TEST_F(DenoiserModuleTest, TheReductionKnobShowsTheMixWithOneDecimal) {
  const struct {
    int position;
    float mix;
    const char* shown;
  } cases[] = {{0, 0.0f, "0.0"}, {60, 10.0f, "10.0"}, {99, 16.5f, "16.5"}, {240, 40.0f, "40.0"}};
  CDenoiserModule* m = Open(false);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    GetAudioFXRack()->SendMessage(1247, m->NoiseReductionKnob().GetDlgCtrlID(), c.position);
    EXPECT_NE(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
    EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(1), c.mix);
    EXPECT_EQ(m->TextAt(T::kNoiseReductionTxt).Text(), c.shown);
  }
}

// Power off empties every read-out of the module, the length field too;
// power on names the audio type and quality and shows the reduction again.
TEST_F(DenoiserModuleTest, PowerOffEmptiesEveryReadOut) {
  denoiser_->SetParameterValueById(35, 3.0f);
  denoiser_->SetParameterValueById(34, 1.0f);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
  ASSERT_EQ(m->TextAt(T::kQualityTxt).Text(), "High");
  // The test skin has the length field: its text is checked, not skipped.
  ASSERT_NE(m->LengthEdit().GetSafeHwnd(), nullptr);
  // Power on shows again the very reduction and length the opening showed.
  const std::string reduction = m->TextAt(T::kNoiseReductionTxt).Text();
  const std::string length = EditText(m->LengthEdit());
  ASSERT_NE(reduction, "");
  ASSERT_NE(length, "");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickControl(&m->ButtonAt(B::kPowerBtn));
    ASSERT_EQ(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
    for (T t : {T::kPresetTxt, T::kNoiseLevelTxt, T::kNoiseLevelSmallTxt, T::kNoiseReductionTxt, T::kAudioTypeTxt,
                T::kQualityTxt, T::kNoiseSampleTxt})
      EXPECT_EQ(m->TextAt(t).Text(), "") << "text " << int(t);
    EXPECT_EQ(EditText(m->LengthEdit()), "");
    ClickControl(&m->ButtonAt(B::kPowerBtn));
    ASSERT_NE(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
    EXPECT_EQ(m->TextAt(T::kAudioTypeTxt).Text(), "Pop");
    EXPECT_EQ(m->TextAt(T::kQualityTxt).Text(), "High");
    EXPECT_EQ(m->TextAt(T::kNoiseReductionTxt).Text(), reduction);
    EXPECT_EQ(EditText(m->LengthEdit()), length);
  }
  CloseAudioFXRack();
  ui::testing::Pump();
}

// OK of a modal rack leaves the switch word as the power button says: on
// clears the off bit, off sets it and clears a bypass, both from every
// state the effect may open in.
TEST_F(DenoiserModuleTest, OkLeavesTheSwitchWordAsThePowerButtonSays) {
  const struct {
    const char* name;
    uint32_t opening;
    bool click;
    uint32_t after;
  } cases[] = {{"on, kept", 0x0, false, 0x0},  {"on, switched off", 0x0, true, 0x2},
               {"off, switched on", 0x2, true, 0x0}, {"bypassed, kept off", 0x1, false, 0x2},
               {"bypassed and off", 0x3, false, 0x2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    denoiser_->SetSwitchFlags((denoiser_->GetSwitchFlags() & ~0x3u) | c.opening, true);
    OnModalLoop([&](HWND) {
      auto* m = dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule));
      ASSERT_NE(m, nullptr);
      if (c.click) ClickControl(&m->ButtonAt(B::kPowerBtn));
      ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn));
    });
    CAudioEffect* chain = chain_;
    EXPECT_EQ(RunAudioFXRack({kDenoiserModule}, &chain), IDOK);
    EXPECT_EQ(denoiser_->GetSwitchFlags() & 0x3u, c.after);
  }
}

// The audio type and quality texts name the entry the effect holds, from
// the first entry of each list to the last: chosen from the button's
// popup, at the opening, and after the module was switched off and on.
TEST_F(DenoiserModuleTest, TheAudioTypeAndQualityTextsNameEveryEntryFromTheFirstToTheLast) {
  struct Entry {
    B button;
    int32_t parameter;
    float value;
    const char* text;
    T shown;
  };
  const Entry entries[] = {{B::kAudioTypeBtn, 35, 3.0f, "Pop", T::kAudioTypeTxt},
                           {B::kAudioTypeBtn, 35, 0.0f, "Orchestra", T::kAudioTypeTxt},
                           {B::kAudioTypeBtn, 35, 1.0f, "Solo instrument", T::kAudioTypeTxt},
                           {B::kAudioTypeBtn, 35, 2.0f, "Voice", T::kAudioTypeTxt},
                           {B::kQualityBtn, 34, 1.0f, "High", T::kQualityTxt},
                           {B::kQualityBtn, 34, 0.0f, "Default", T::kQualityTxt}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.text);
    // Stored before the opening.
    denoiser_->SetParameterValueById(e.parameter, e.value);
    CDenoiserModule* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TextAt(e.shown).Text(), e.text) << "at the opening";
    // Switched off and on again.
    ClickControl(&m->ButtonAt(B::kPowerBtn));
    ClickControl(&m->ButtonAt(B::kPowerBtn));
    ASSERT_NE(m->ButtonAt(B::kPowerBtn).GetCheck(), 0);
    EXPECT_EQ(m->TextAt(e.shown).Text(), e.text) << "switched on again";
    CloseAudioFXRack();
    ui::testing::Pump();
  }
  // Chosen from the popups, each entry over the one before.
  denoiser_->SetParameterValueById(35, 0.0f);
  denoiser_->SetParameterValueById(34, 0.0f);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string("chosen: ") + e.text);
    // The button's popup, the entry taken with the keyboard.
    const int downs = static_cast<int>(e.value) + 1;
    ui::win::SetModalLoopHook([downs](HWND popup) {
      for (int i = 0; i < downs; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
      SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    ClickControl(&m->ButtonAt(e.button));
    ui::win::SetModalLoopHook(nullptr);
    EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(e.parameter), e.value);
    EXPECT_EQ(m->TextAt(e.shown).Text(), e.text);
  }
}

TEST_F(DenoiserModuleTest, TheLengthFieldShowsTenthsAndStoresWhatTheRangeAllows) {
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  // The default "Auto" length: read only.
  EXPECT_EQ(EditText(m->LengthEdit()), "Auto");
  EXPECT_TRUE(m->LengthEdit().GetStyle() & ES_READONLY);
  TypeLength(m, "100");
  EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(3), 2500.0f);
  ClickControl(&m->ButtonAt(B::kAutoLengthSampleBtn));
  EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(4), 0.0f);
  EXPECT_EQ(EditText(m->LengthEdit()), "250.0");

  const struct {
    const char* typed;
    float stored;
    const char* shown;
  } cases[] = {{"9999", 25000.0f, "2500.0"}, {"10", 500.0f, " 50.0"}, {"120.5", 1205.0f, "120.5"},
               {"abc", 1205.0f, "120.5"},    {"", 1205.0f, "120.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeLength(m, c.typed);
    EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(3), c.stored);
    EXPECT_EQ(EditText(m->LengthEdit()), c.shown);
  }
  // Return commits too, and never closes the rack.
  m->LengthEdit().SetFocus();
  m->LengthEdit().SetWindowText("30");
  ui::testing::Key(VK_RETURN);
  EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(3), 500.0f);
  EXPECT_TRUE(IsAudioFXRackOpen());
}

// The rack paints the length field in the colours of the denoiser's skin
// section: the plain text colour while it can be typed in, the disabled one
// while it reads "Auto", both yellow and the background RGB 10,89,138 when
// the skin gives none of the three keys or a value out of 0..255.
TEST_F(DenoiserModuleTest, TheRackPaintsTheLengthFieldInTheSkinsColours) {
  const struct {
    const char* what;
    const char* keys;  // added to the module's section
    COLORREF text, disabled, background;
  } skins[] = {
      {"no keys", "", RGB(255, 255, 0), RGB(255, 255, 0), RGB(10, 89, 138)},
      {"out of range",
       "LengthSampleEdtColor=256,0,0\r\nLengthSampleEdtColorDisabled=0,-1,0\r\nLengthSampleEdtBG=0,0,300\r\n",
       RGB(255, 255, 0), RGB(255, 255, 0), RGB(10, 89, 138)},
      {"given, the ends of the range too",
       "LengthSampleEdtColor=255,2,3\r\nLengthSampleEdtColorDisabled=4,5,6\r\nLengthSampleEdtBG=0,8,255\r\n",
       RGB(255, 2, 3), RGB(4, 5, 6), RGB(0, 8, 255)},
      // The colours are the program's, kept from skin to skin: the last
      // row gives the defaults back for the tests that follow.
      {"the defaults given",
       "LengthSampleEdtColor=255,255,0\r\nLengthSampleEdtColorDisabled=255,255,0\r\nLengthSampleEdtBG=10,89,138\r\n",
       RGB(255, 255, 0), RGB(255, 255, 0), RGB(10, 89, 138)},
  };
  for (const auto& k : skins) {
    SCOPED_TRACE(k.what);
    std::string ini = DenoiserSkin();
    ini.insert(ini.find("[audiofxrack]"), k.keys);
    UseSkin(ini, 400, 160);
    CDenoiserModule* m = Open();
    ASSERT_NE(m, nullptr);
    CAudioFXRack* rack = GetAudioFXRack();
    HWND field = m->LengthEdit().GetSafeHwnd();
    ASSERT_NE(field, nullptr);
    for (const bool automatic : {true, false}) {
      SCOPED_TRACE(automatic ? "Auto" : "typed");
      if ((m->ButtonAt(B::kAutoLengthSampleBtn).GetCheck() != 0) != automatic)
        ClickControl(&m->ButtonAt(B::kAutoLengthSampleBtn));
      ASSERT_EQ((m->LengthEdit().GetStyle() & ES_READONLY) != 0, automatic);
      HDC dc = ::GetDC(rack->GetSafeHwnd());
      ::SetTextColor(dc, RGB(9, 9, 9));
      ::SetBkMode(dc, OPAQUE);
      const auto brush = reinterpret_cast<HBRUSH>(
          rack->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field)));
      ASSERT_NE(brush, nullptr);
      EXPECT_EQ(::GetTextColor(dc), automatic ? k.disabled : k.text);
      EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
      LOGBRUSH lb{};
      ASSERT_NE(::GetObject(brush, sizeof lb, &lb), 0);
      EXPECT_EQ(lb.lbColor, k.background);
      ::ReleaseDC(rack->GetSafeHwnd(), dc);
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// A chain without the denoiser still gets the strip, but its power switch
// cannot be turned on by a click.
TEST_F(DenoiserModuleTest, WithoutItsEffectThePowerSwitchStaysOff) {
  CAudioEffChain* empty = CreateAudioEffectChain(nullptr);
  ASSERT_NE(empty, nullptr);
  CAudioEffect* chain = empty;
  ASSERT_TRUE(ShowAudioFXRack({kDenoiserModule}, &chain));
  auto* m = dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetEffect(), nullptr);
  ASSERT_NE(m->ButtonAt(B::kPowerBtn).GetSafeHwnd(), nullptr);
  for (int i = 0; i < 2; ++i) {
    ClickControl(&m->ButtonAt(B::kPowerBtn));
    EXPECT_EQ(m->ButtonAt(B::kPowerBtn).GetCheck(), 0) << "click " << i + 1;
  }
  CloseAudioFXRack();
  ui::testing::Pump();
  empty->Release();
}

TEST(NoisePrintMenu, OtherMainsPrintsAreLeftOutButKeepTheirIndexes) {
  const std::vector<std::string> names = {"NoisePrint", "Hall_User", "TapeNoise_Weak", "Buzz_50Hz_Deep_1",
                                          "Mains_Humm_50Hz", "Recorder", "Buzz_60Hz_Deep_1"};
  const struct {
    int mains, showMode;
    std::vector<int> indexes;
  } cases[] = {{50, 0, {0, 1, 2, 3, 4, 5}}, {60, 0, {0, 1, 2, 5, 6}}, {60, 1, {0, 1, 2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    const auto items = NoisePrintMenuItems(names, "Hall_User", c.mains, c.showMode);
    std::vector<int> indexes;
    for (const auto& i : items) indexes.push_back(i.index);
    EXPECT_EQ(indexes, c.indexes) << c.mains << " " << c.showMode;
    // The user print without its suffix, checked, between two separators.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[1].text, "Hall");
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].separatorBefore);
    EXPECT_TRUE(items[1].separatorBefore);
    EXPECT_TRUE(items[2].separatorBefore);
    EXPECT_FALSE(items.back().separatorBefore);
  }
}

TEST_F(DenoiserModuleTest, AChosenNoisePrintIsTheOneNamedEvenPastLeftOutNames) {
  // At 60 Hz mains the 50 Hz prints are left out of the popup; "Recorder"
  // follows them in the effect's list.
  SetDenoiserMainsFrequency(60, 0);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  std::vector<std::string> names;
  for (std::string n = denoiser_->GetFirstNoisePrintName(); !n.empty(); n = denoiser_->GetNextNoisePrintName())
    names.push_back(n);
  const auto recorder = std::find(names.begin(), names.end(), "Recorder");
  ASSERT_NE(recorder, names.end());
  const UINT command = 34600 + static_cast<UINT>(recorder - names.begin());
  std::vector<std::string> shown;
  ChooseFromPopup(m, B::kNoiseSampleBtn, command, &shown);
  for (const std::string& s : shown) EXPECT_EQ(s.find("50Hz"), std::string::npos) << s;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Mains_Humm_60Hz"), shown.end());
  EXPECT_EQ(denoiser_->GetCurrentNoisePrintName(nullptr), "Recorder");
  char text[64] = {};
  m->TextAt(T::kNoiseSampleTxt).GetText(text, sizeof text);
  EXPECT_STREQ(text, "Recorder");
}

// A noise print chosen from the popup, the first of the list and the last,
// is the one the denoiser uses and names, and it switches the noise
// reduction on again where it was left off.
TEST_F(DenoiserModuleTest, ANoisePrintChosenAtEitherEndOfTheListSwitchesTheReductionOn) {
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  void* engine = nullptr;
  ASSERT_GE(denoiser_->GetEngineObject(3, &engine), 0);
  ASSERT_NE(engine, nullptr);
  CDSPParamBridge* bridge = static_cast<CAECFFTInterface*>(engine)->Engine()->Bridge();
  ASSERT_NE(bridge, nullptr);
  std::vector<std::string> names;
  for (std::string n = denoiser_->GetFirstNoisePrintName(); !n.empty(); n = denoiser_->GetNextNoisePrintName())
    names.push_back(n);
  // At 50 Hz mains (the fixture's) the 60 Hz prints are left out of the
  // popup: the last entry shown is the last other one.
  std::vector<size_t> shown;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].find("60Hz") == std::string::npos) shown.push_back(i);
  ASSERT_GE(shown.size(), 3u);
  for (const size_t index : {shown.back(), shown.front(), shown[shown.size() / 2]}) {
    SCOPED_TRACE(names[index]);
    denoiser_->SetNoiseReductionActive(false);
    ASSERT_EQ(bridge->GetDenoiserParameter("bypflag"), 1.0f);
    ChooseFromPopup(m, B::kNoiseSampleBtn, 34600 + static_cast<UINT>(index));
    EXPECT_EQ(denoiser_->GetCurrentNoisePrintName(nullptr), names[index]);
    EXPECT_EQ(m->TextAt(T::kNoiseSampleTxt).Text(), ShownNoisePrintName(names[index]));
    EXPECT_EQ(bridge->GetDenoiserParameter("bypflag"), 0.0f) << "the reduction is on";
  }
}

constexpr const char* kSettingsFile =
    "[Denoising]\r\nMode=0\r\nQuality=0\r\nAudioType=3\r\nFlagSubBassFilter=0\r\nStrength=40.000000\r\n"
    "MixVel50=12.000000\r\nFilterMode=11\r\nNoiseSample=Buzz_50Hz_Bright_1\r\n";

TEST_F(DenoiserModuleTest, DeleteRemovesTheLoadedFileNotOneNamedLikeItsShownName) {
  // A translated name is what the preset text shows; "User.nrd" stands for
  // the text shown when no file matches.
  Put("hall.nrd", kSettingsFile);
  Put("User.nrd", kSettingsFile);
  Put("translation.ini", "[hall]\r\nname=Warm Hall\r\n");
  // The noise print the file names must be at hand.
  const std::string prints = GetPresetFolder("NoisePrintSamples");
  std::filesystem::create_directories(prints);
  std::ofstream(prints + "Buzz_50Hz_Bright_1.wav") << "RIFF";
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  char text[64] = {};

  // With no file loaded the text reads "User": deleting touches nothing.
  m->TextAt(T::kPresetTxt).GetText(text, sizeof text);
  EXPECT_STREQ(text, "User");
  ui::win::SetKeyDown(VK_SUBTRACT, true);
  ui::testing::Click(m->ButtonAt(B::kPresetSaveBtn).GetSafeHwnd(), POINT{6, 6}, ui::testing::kLeft,
                     ui::testing::kShift | ui::testing::kCtrl);
  ui::win::SetKeyDown(VK_SUBTRACT, false);
  EXPECT_TRUE(std::filesystem::exists(presets_ + "User.nrd"));

  ChooseFromPopup(m, B::kPresetBtn, 0, nullptr, "Warm Hall");
  m->TextAt(T::kPresetTxt).GetText(text, sizeof text);
  ASSERT_STREQ(text, "Warm Hall");
  EXPECT_FLOAT_EQ(denoiser_->GetParameterValueById(0), 40.0f);

  bridge_.QueueRequesterAnswer(0);  // "OK"
  ui::win::SetKeyDown(VK_SUBTRACT, true);
  ui::testing::Click(m->ButtonAt(B::kPresetSaveBtn).GetSafeHwnd(), POINT{6, 6}, ui::testing::kLeft,
                     ui::testing::kShift | ui::testing::kCtrl);
  ui::win::SetKeyDown(VK_SUBTRACT, false);
  EXPECT_FALSE(std::filesystem::exists(presets_ + "hall.nrd"));
  EXPECT_TRUE(std::filesystem::exists(presets_ + "User.nrd"));
  m->TextAt(T::kPresetTxt).GetText(text, sizeof text);
  EXPECT_STREQ(text, "");
}

// A file loaded from a sub-folder, or from outside the preset folder, is
// not the preset folder's file of the same name: Delete removes the file
// that was loaded and nothing outside the preset folder.
TEST_F(DenoiserModuleTest, DeleteRemovesOnlyTheLoadedFileAndStaysInThePresetFolder) {
  namespace fs = std::filesystem;
  const std::string prints = GetPresetFolder("NoisePrintSamples");
  fs::create_directories(prints);
  std::ofstream(prints + "Buzz_50Hz_Bright_1.wav") << "RIFF";
  const struct {
    const char* loaded;  // relative to the preset folder
    bool deleted;
    const char* text;
  } cases[] = {{"sub/hall.nrd", true, ""},
               {"../outside/hall.nrd", false, "Deletion failed"},
               {"sub/../../outside/hall.nrd", false, "Deletion failed"}};
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded);
    Put("hall.nrd", kSettingsFile);
    const std::string loaded = presets_ + c.loaded;
    fs::create_directories(fs::path(loaded).parent_path());
    std::ofstream(loaded, std::ios::binary) << kSettingsFile;
    // Reloaded through the file dialog: Shift, Ctrl and keypad plus.
    bridge_.QueueFileDialogAnswer({loaded});
    ui::win::SetKeyDown(VK_ADD, true);
    ui::testing::Click(m->ButtonAt(B::kPresetSaveBtn).GetSafeHwnd(), POINT{6, 6}, ui::testing::kLeft,
                       ui::testing::kShift | ui::testing::kCtrl);
    ui::win::SetKeyDown(VK_ADD, false);
    char stored[261] = {};
    const int32_t n = denoiser_->ReadBufferParameter(stored, 36, 260);
    ASSERT_EQ(std::string(stored, static_cast<size_t>(std::clamp<int32_t>(n, 0, 260))).c_str(), loaded);
    if (c.deleted) bridge_.QueueRequesterAnswer(0);  // "OK"
    ui::win::SetKeyDown(VK_SUBTRACT, true);
    ui::testing::Click(m->ButtonAt(B::kPresetSaveBtn).GetSafeHwnd(), POINT{6, 6}, ui::testing::kLeft,
                       ui::testing::kShift | ui::testing::kCtrl);
    ui::win::SetKeyDown(VK_SUBTRACT, false);
    EXPECT_TRUE(fs::exists(presets_ + "hall.nrd")) << "a file of the same name in the preset folder";
    EXPECT_EQ(fs::exists(loaded), !c.deleted);
    char text[64] = {};
    m->TextAt(T::kPresetTxt).GetText(text, sizeof text);
    EXPECT_STREQ(text, c.text);
    std::error_code ec;
    fs::remove(loaded, ec);
  }
  std::error_code ec;
  fs::remove_all(presets_ + "sub", ec);
  fs::remove_all(presets_ + "../outside", ec);
}

TEST_F(DenoiserModuleTest, TheColourMapFromThePresetFolderIsClampedAndBounded) {
  // A damaged "Bone.pal": numbers past 0..255 and more than 256 lines.
  std::string text = "300 -5 7\n";
  for (int i = 1; i < 400; ++i) text += std::to_string(i % 256) + " 1 2\n";
  Put("Bone.pal", text);
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  const uint32_t* colours = m->Spectrogram().Colours();
  EXPECT_EQ(colours[0], RGB(255, 0, 7));
  EXPECT_EQ(colours[255], RGB(255, 1, 2));
  std::filesystem::remove(presets_ + "Bone.pal");
}

TEST_F(DenoiserModuleTest, TheSpectrogramAveragesItsRowsAndScrollsOnePixelAtATime) {
  CDenoiserModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kSpecgramBtn));
  ASSERT_TRUE(m->DisplayShowsSpectrogram());
  int32_t fftSize = 0;
  ASSERT_EQ(denoiser_->GetEngineObject(10, reinterpret_cast<void**>(&fftSize)), 0);
  ASSERT_EQ(fftSize, 2048);
  const CDIB& picture = m->Spectrogram().Picture();
  ASSERT_EQ(picture.GetHeight(), 100);
  const int width = picture.GetWidth();
  ASSERT_GT(width, 1);
  // Bin 512's second level alone: rows 49..51 hold it (within 11 bins of
  // their centres 501, 512, 522), rows 48 and 52 do not.
  int32_t count = 0;
  auto* pairs = static_cast<float*>(denoiser_->GetBufferData(30, 0, &count));
  ASSERT_NE(pairs, nullptr);
  ASSERT_GE(count, 2048);
  std::fill(pairs, pairs + count, 0.0f);
  pairs[2 * 512 + 1] = 12.0f;
  UpdateAudioFXRackMeters();
  ASSERT_EQ(m->Spectrogram().WriteColumn(), 0);
  const auto red = [&](int x, int rowFromBottom) { return GetRValue(rack_test::PixelOf(picture, x, 99 - rowFromBottom)); };
  EXPECT_EQ(red(0, 48), 0);
  EXPECT_EQ(red(0, 49), 76);
  EXPECT_EQ(red(0, 50), 84);
  EXPECT_EQ(red(0, 51), 76);
  EXPECT_EQ(red(0, 52), 0);
  // The display filled up with the spike again in its last column, then
  // one column more: everything moved one pixel to the left.
  std::fill(pairs, pairs + count, 0.0f);
  for (int i = 1; i < width - 1; ++i) UpdateAudioFXRackMeters();
  pairs[2 * 512 + 1] = 12.0f;
  UpdateAudioFXRackMeters();
  EXPECT_EQ(m->Spectrogram().WriteColumn(), width - 1);
  EXPECT_EQ(red(0, 50), 84);
  EXPECT_EQ(red(width - 1, 50), 84);
  pairs[2 * 512 + 1] = 0.0f;
  UpdateAudioFXRackMeters();
  EXPECT_EQ(m->Spectrogram().WriteColumn(), width - 1);
  EXPECT_EQ(red(0, 50), 0);
  EXPECT_EQ(red(width - 2, 50), 84);
  EXPECT_EQ(red(width - 1, 50), 0);
  // Switched off, no column is added.
  ClickControl(&m->ButtonAt(B::kPowerBtn));
  pairs[2 * 512 + 1] = 12.0f;
  UpdateAudioFXRackMeters();
  EXPECT_EQ(red(width - 1, 50), 0);
}

// The shipped skin: the parametric EQ, the denoiser showing its spectrogram
// and the spectral simulation stacked above the frame, every control inside
// its own strip.
TEST_F(DenoiserModuleTest, TheShippedStripsHoldTheirControls) {
  UseShippedSkin();
  TAFXStreamInfo stream;
  auto* eq = new CParamEQ(&stream);
  ASSERT_EQ(chain_->AppendEffect(eq), 0);
  auto* clone = new CCompoundDenoisDehiss(363);
  ASSERT_EQ(chain_->AppendEffect(clone), 0);
  eq->SetSwitchFlags(0, true);
  denoiser_->SetSwitchFlags(0, true);
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kParEQModule, kDenoiserModule, kSpectralSimulationModule}, &chain));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_EQ(rack->ModuleCount(), 3);
  const int tops[] = {0, 150, 300, 410};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rack->ModuleAt(i)->Rect().top, tops[i]) << i;
    EXPECT_NE(rack->ModuleAt(i)->GetEffect(), nullptr) << i;
  }
  EXPECT_EQ(rack->FrameRect().top, tops[3]);
  int children = 0;
  for (HWND child = ::GetWindow(rack->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(rack->GetSafeHwnd(), &tl);
    ::ScreenToClient(rack->GetSafeHwnd(), &br);
    if (br.x - tl.x <= 1 && br.y - tl.y <= 1) continue;  // a control whose key the skin lacks
    int strip = 3;
    while (strip > 0 && tl.y < tops[strip]) --strip;
    EXPECT_LE(br.y, strip < 3 ? tops[strip + 1] : tops[3] + 30) << "child at " << tl.x << "," << tl.y;
    EXPECT_GE(tl.x, 0);
    EXPECT_LE(br.x, 640);
    ++children;
  }
  EXPECT_GT(children, 60);
  // The denoiser's spectrogram, fed a moving tone.
  auto* m = dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule));
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kSpecgramBtn));
  int32_t count = 0;
  auto* pairs = static_cast<float*>(denoiser_->GetBufferData(30, 0, &count));
  ASSERT_NE(pairs, nullptr);
  for (int t = 0; t < 400; ++t) {
    for (int b = 0; b < 1024 && 2 * b + 1 < count; ++b) {
      const double f = 200 + 150 * std::sin(t * 0.05);
      pairs[2 * b] = float(30.0 * std::exp(-std::fabs(b - f) / 20.0) + 0.5);
      pairs[2 * b + 1] = float(5.0 * std::exp(-std::fabs(b - 600 + t) / 40.0));
    }
    UpdateAudioFXRackMeters();
  }
  EXPECT_EQ(m->Spectrogram().WriteColumn(), m->Spectrogram().Picture().GetWidth() - 1);
  rack->UpdateWindow();
  ui::testing::SaveSnapshot(ui::testing::Snapshot(rack->GetSafeHwnd()), "denoiser_rack");
  if (const char* grab = std::getenv("RX_DENOISER_RACK_GRAB")) {
    // Under Xvfb: the screen as the X server has it.
    ui::testing::Pump();
    EXPECT_EQ(std::system((std::string("import -window root '") + grab + "'").c_str()), 0);
  }
}

}  // namespace
// The user's way to a print: the denoiser's dialog opened on a loaded file
// with a marked range brings up the rack, whose pick button cuts the print
// out of the range start; its play button then plays what was taken.
TEST_F(DenoiserModuleTest, ThePickButtonTakesThePrintAtTheRangeStartOfTheActiveProject) {
  ASSERT_EQ(InitSystemBase(), 1);
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 100000;
  r.rate = 44100;
  r.bits = 16;
  r.flags = kSiRam;
  r.channels = 2;
  r.name = "material";
  r.folder = presets_;
  ProjektInfo* w = CreateProjekt(&r);
  ASSERT_NE(w, nullptr);
  // Frame i of either channel tells where it came from.
  std::vector<int16_t> v(100000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 7919u) % 4001u) - 2000;
  for (int32_t c = 0; c < 2; ++c) ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, c), 0, v.data(), 2 * 100000));
  w->pi_RangeInfo.ri_Left = 30000;
  w->pi_RangeInfo.ri_Right = 90000;
  SetActiveProject(w);
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{&GetActiveProject, nullptr, &InvalidateRackDenoiserGraph});
  static std::vector<std::string> played;
  played.clear();
  SetNoisePrintPreviewPlayer([](const char* path) {
    played.emplace_back(path);
    return 1;
  });
  denoiser_->SetSwitchFlags(denoiser_->GetSwitchFlags() & ~0x3u, true);
  denoiser_->SetParameterValueById(4, 1.0f);  // the automatic quarter second
  std::string shown;
  std::vector<std::string> presetShown;
  bool held = false;
  int64_t length = 0;
  OnModalLoop([&](HWND) {
    auto* m = dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule));
    ASSERT_NE(m, nullptr);
    ClickControl(&m->ButtonAt(B::kPickSampleBtn));
    shown = m->TextAt(T::kNoiseSampleTxt).Text();
    // A print of the material is no preset: "User", both at once and when
    // the module is brought up to date.
    presetShown.push_back(m->TextAt(T::kPresetTxt).Text());
    m->UpdateFromEffect();
    presetShown.push_back(m->TextAt(T::kPresetTxt).Text());
    if (const char* grab = std::getenv("RX_DENOISER_RACK_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-pick.png'").c_str()), 0);
    }
    auto* d = dynamic_cast<CVirtualDenoiser*>(m->GetEffect());
    ASSERT_NE(d, nullptr);
    auto* o = dynamic_cast<CCompoundDenoisDehiss*>(d->GetCompoundChain());
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->Companion(), nullptr);
    held = o->Companion()->HasNoisePrintProject();
    if (ProjektInfo* print = o->Companion()->NoisePrintProject()) {
      length = print->pi_Length;
      float first[2] = {};
      EXPECT_TRUE(ReadSampleValues16(GetProjektSample(print, 0), 0, 2, 1, first));
      EXPECT_EQ(first[0], v[30000]);  // cut at the range start
      EXPECT_EQ(first[1], v[30001]);
    }
    ClickControl(&m->ButtonAt(B::kPlaySampleBtn));
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn));
  });
  InstallAudioFXRackHooks(true);
  CAudioEffect* slot = chain_;
  EffectDialogContext request;
  request.chainSlot = &slot;
  request.project = w;
  (void)denoiser_->OpenEffectDialog(&request);
  InstallAudioFXRackHooks(false);
  SetNoisePrintPreviewPlayer(nullptr);
  EXPECT_EQ(shown, "NoisePrint");
  EXPECT_EQ(presetShown, (std::vector<std::string>{"User", "User"}));
  EXPECT_TRUE(held);
  EXPECT_EQ(length, 11025);
  EXPECT_EQ(played.size(), 1u);
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{});
  SetActiveProject(nullptr);
  chain_ = dynamic_cast<CAudioEffChain*>(slot);
  CloseAllProjekte(0);
  FreeSystemBase();
}

}  // namespace rx
