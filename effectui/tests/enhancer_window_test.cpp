// The multiband stereo enhancer's dialog opened as the program opens it (the
// effect asks its engine, which makes the dialog once) and driven as a user
// drives it: every control writes the effect at once, the outer bands and
// the splits wait for multiband mode, the solo question at OK, the setups
// with and without SHIFT, and the ".ste" presets against fixed file text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <atomic>

#include "effects/enhancers/multiband_enhancer.h"
#include "effects/framework/effect_factory.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "effectui/dynamics/enhancer_values.h"
#include "effectui/dynamics/enhancer_window.h"
#include "effectui/services/effect_preset_list.h"
#include "effects/services/project_chains.h"
#include "effectui/tests/dialog_round_trip.h"
#include "engine/mixing/effect_slots.h"
#include "engine/tests/project_test_util.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "io/services/mixer_strips.h"
#include "engine/project/project_io.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"
#include "effects/compute/playback_visualisation.h"
#include "effectui/analysers/visu_dlg.h"
#include "engine/edit/fx_options.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/point_plane.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;
namespace pf = rx::platform;
using D = CDSP10;

const char kMixer[] = "Parameters of the Mixer or of the object-Editor";

class StereoEnhancerDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    home_ = rx::ScratchFolder() + "/rx-enhancer-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    std::filesystem::create_directories(EffectPresetList::Folder());
    pf::ClearProfileCache();
    previous_ = pf::SetUserBridge(&bridge_);
    RegisterStandardControls();
    InstallDynamicsDialogs();
    std::unique_ptr<CAudioEffect> e(CreateAudioEffect(235, nullptr, 0));
    effect_.reset(dynamic_cast<CMultibandEnhancer*>(e.release()));
    ASSERT_NE(effect_, nullptr);
    effect_->SetProperty(1, 44100);
    effect_->SetProperty(4, 7);
    effect_->SetProperty(5, 7);
    effect_->SetSwitchFlags(0, false);
    // Known values to start from.
    const std::pair<int, float> start[] = {{1, 400}, {2, 8000}, {3, 2},  {7, 1},   {8, 0},   {9, 1},
                                           {10, 0},  {11, 0},   {12, 100}, {13, 100}, {14, 100}, {15, 100},
                                           {16, 100}, {17, 100}, {20, 0}, {21, 0},  {22, 0}};
    for (auto [id, v] : start) effect_->SetParameterValueById(id, v);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    effect_.reset();
    RemoveDynamicsDialogs();
    pf::SetUserBridge(previous_);
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    pf::ClearProfileCache();
  }
  float P(int id) { return effect_->GetParameterValueById(id); }
  // Opens the dialog through the effect, runs `act` in it and answers the
  // effect's result (2 after OK, 3 otherwise).
  int Open(std::function<void(HWND)> act, unsigned watchdogMs = 5000) {
    guard_ = std::make_unique<ui::testing::ModalGuard>(std::move(act), watchdogMs);
    const int r = effect_->OpenDialog(nullptr);
    EXPECT_EQ(guard_->watchdogFired(), 0);
    guard_.reset();
    return r;
  }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // An auto check box as the user clicks it: it changes, then tells.
  static void Toggle(HWND dlg, int id) {
    CheckDlgButton(dlg, id, IsDlgButtonChecked(dlg, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    Click(dlg, id);
  }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static LRESULT Knob(HWND dlg, int id, int position) {
    return SendMessage(dlg, WM_QVGUI_KNOBCHANGED, static_cast<WPARAM>(id), position);
  }
  static void Move(HWND dlg, int id, int position) {
    HWND bar = GetDlgItem(dlg, id);
    const bool vertical = (GetWindowLongPtr(bar, GWL_STYLE) & TBS_VERT) != 0;
    const int max = static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0));
    SendMessage(bar, TBM_SETPOS, TRUE, vertical ? max - position : position);
    SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                reinterpret_cast<LPARAM>(bar));
  }
  static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  static D* Dialog(HWND dlg) { return dynamic_cast<D*>(CWnd::FromHandlePermanent(dlg)); }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static std::string Entry(HWND dlg, int id, int index) {
    HWND combo = GetDlgItem(dlg, id);
    const auto n = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
  static void Choose(HWND dlg, int id, const std::string& text) {
    const auto at = SendDlgItemMessage(dlg, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(at, 0) << text;
    SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  void Preset(const std::string& name, const std::string& text) {
    std::ofstream(EffectPresetList::Folder() + name, std::ios::binary) << text;
    pf::ClearProfileCache();
  }
  static void Grab(HWND dlg, const char* name) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", std::string("enhancer-window-") + name);
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", std::string("enhancer-window-") + name);
    const char* stem = std::getenv("RX_DIALOG_GRAB");
    if (!stem) return;
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    SendMessage(dlg, WM_PAINT, 0, 0);
    const std::string command = std::string("import -window root '") + stem + "-" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  std::string home_;
  pf::ScriptedUserBridge bridge_;
  pf::UserBridge* previous_ = nullptr;
  std::unique_ptr<CMultibandEnhancer> effect_;
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

TEST(EnhancerScales, SplitSliderPanLevelsAndVolume) {
  struct Split {
    int position, fMin, fMax, frequency;
  } splits[] = {
      {0, 75, 18000, 75},      {100, 75, 18000, 139},   {340, 75, 18000, 18000},
      {0, 125, 19000, 125},    {340, 125, 19000, 19000}, {-5, 75, 18000, 75},
  };
  for (const Split& s : splits) {
    EXPECT_EQ(SplitFrequencyAt(s.position, s.fMin, s.fMax), s.frequency) << s.position;
    if (s.position >= 0) {
      EXPECT_EQ(SplitPositionOf(s.frequency, s.fMin, s.fMax), s.position) << s.frequency;
    }
  }
  struct Pan {
    float pan;
    int left, right;
  } pans[] = {{0, -90, 0}, {50, -6, 0}, {99, 0, 0}, {100, 0, 0}, {150, 0, -6}, {200, 0, -90}, {10, -20, 0}};
  for (const Pan& p : pans) {
    EXPECT_EQ(PanLevelsOf(p.pan).left, p.left) << p.pan;
    EXPECT_EQ(PanLevelsOf(p.pan).right, p.right) << p.pan;
  }
}

// Multiband off: the outer knobs and sliders and the splits do nothing, the
// split texts show "-", the middle band still acts, and the volume slider
// sets decibels within the volume's range.
TEST_F(StereoEnhancerDialog, MultibandOffLeavesOnlyTheMiddleBandAndTheVolume) {
  const int r = Open([&](HWND d) {
    EXPECT_EQ(Entry(d, D::kPresetList, 0), kMixer);
    EXPECT_EQ(SendDlgItemMessage(d, D::kPresetList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessage(d, D::kPresetList, CB_GETCOUNT, 0, 0), 1);  // no offline entry
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, D::kDelete)));
    rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", "enhancer-opened");
    rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", "enhancer-opened");
    Toggle(d, D::kMultiband);
    EXPECT_EQ(P(7), 0.0f);
    EXPECT_EQ(Text(d, D::kSplitText1), "-");
    EXPECT_EQ(Text(d, D::kSplitText2), "-");
    rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", "enhancer-multiband-off");
    rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", "enhancer-multiband-off");
    EXPECT_EQ(Knob(d, D::kPanKnob1, 150), 0);
    EXPECT_EQ(Knob(d, D::kStereoKnob3, 10), 0);
    EXPECT_EQ(Knob(d, D::kGainKnob1, 200), 0);
    Move(d, D::kFreqSlider1, 340);
    Move(d, D::kStereoSlider1, 20);
    EXPECT_EQ(P(15), 100.0f);
    EXPECT_EQ(P(14), 100.0f);
    EXPECT_EQ(P(20), 0.0f);
    EXPECT_EQ(P(1), 400.0f);
    EXPECT_EQ(P(12), 100.0f);
    // The middle band's knobs still act on its width, pan and gain.
    EXPECT_EQ(Knob(d, D::kStereoKnob2, 160), 1);
    EXPECT_EQ(P(13), 160.0f);
    EXPECT_EQ(Text(d, D::kStereoEdit2), "160.0");
    EXPECT_EQ(Knob(d, D::kPanKnob2, 150), 1);
    EXPECT_EQ(P(16), 50.0f);
    EXPECT_EQ(Text(d, D::kPanLeft2), "-6");
    EXPECT_EQ(Text(d, D::kPanRight2), "0");
    EXPECT_EQ(Knob(d, D::kGainKnob2, 200), 1);
    EXPECT_EQ(P(21), 6.0f);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, D::kVolumeSlider)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, D::kFreqSlider1)));
    // The volume slider's ends are the volume's ends.
    struct {
      int position;
      float volume;
      const char* text;
    } volumes[] = {{200, 20.0f, "20"}, {0, -20.0f, "-20"}, {100, 0.0f, "0"}, {150, 10.0f, "10"}};
    for (const auto& v : volumes) {
      Move(d, D::kVolumeSlider, v.position);
      EXPECT_EQ(P(8), v.volume) << v.position;
      EXPECT_EQ(Text(d, D::kVolumeEdit), v.text) << v.position;
    }
    Type(d, D::kVolumeEdit, "-7");
    EXPECT_EQ(P(8), -7.0f);
    Grab(d, "multiband-off");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(r, 3);
  // Cancel keeps what was set.
  EXPECT_EQ(P(13), 160.0f);
  EXPECT_EQ(P(7), 0.0f);
}

// Multiband on: pans at both ends, splits that push each other and stop at
// their limits, the widths' edits, and the split texts in kilohertz.
TEST_F(StereoEnhancerDialog, BandsAndSplitsWriteTheEffectAtOnce) {
  effect_->SetParameterValueById(2, 3000);
  Open([&](HWND d) {
    struct {
      int knob, position, param;
      float pan;
      const char *left, *right;
    } pans[] = {{D::kPanKnob1, 200, 15, 0, "-90", "0"},
                {D::kPanKnob1, 150, 15, 50, "-6", "0"},
                {D::kPanKnob3, 50, 17, 150, "0", "-6"},
                {D::kPanKnob3, 0, 17, 200, "0", "-90"}};
    const int texts[3][2] = {{D::kPanLeft1, D::kPanRight1}, {D::kPanLeft2, D::kPanRight2},
                             {D::kPanLeft3, D::kPanRight3}};
    for (const auto& p : pans) {
      EXPECT_EQ(Knob(d, p.knob, p.position), 1);
      EXPECT_EQ(P(p.param), p.pan);
      const int band = p.param - 15;
      EXPECT_EQ(Text(d, texts[band][0]), p.left) << p.position;
      EXPECT_EQ(Text(d, texts[band][1]), p.right) << p.position;
    }
    // The lower split pushes the upper one; the upper one pulls the lower.
    Move(d, D::kFreqSlider1, 340);
    EXPECT_EQ(P(1), 18000.0f);
    EXPECT_EQ(P(2), 18000.0f);
    Move(d, D::kFreqSlider2, 0);
    EXPECT_EQ(P(2), 125.0f);
    EXPECT_EQ(P(1), 125.0f);
    Move(d, D::kFreqSlider2, 340);
    EXPECT_EQ(P(2), 19000.0f);
    Move(d, D::kFreqSlider1, 0);
    EXPECT_EQ(P(1), 75.0f);
    EXPECT_EQ(Text(d, D::kFreqEdit1), "75");
    // The texts show where the bands really hand over: the crossovers'
    // wide slopes put that well away from the nominal split near Nyquist.
    const EnhancerBandResponse& bands = Dialog(d)->bandResponse();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%#.2f", bands.splitActual2 / 1000000.0);
    EXPECT_EQ(Text(d, D::kSplitText2), expected);
    EXPECT_GT(bands.splitActual2, 5000000);
    EXPECT_LT(bands.splitActual2, 19000000);
    Type(d, D::kStereoEdit3, "180.5");
    EXPECT_EQ(P(14), 180.5f);
    Type(d, D::kGainEdit1, "-4.5");
    EXPECT_EQ(P(20), -4.5f);
    Type(d, D::kGainEdit1, "-50");
    EXPECT_EQ(P(20), -6.0f);  // held to the gain's range
    SendMessage(d, WM_COMMAND, MAKEWPARAM(D::kGainEdit1, EN_KILLFOCUS), 0);
    EXPECT_EQ(Text(d, D::kGainEdit1), " -6.0");
    Grab(d, "bands");
    // Every band's edit, left, shows what the effect held.
    const struct {
      int id;
      const char* typed;
      const char* shown;
    } held[] = {{D::kGainEdit2, "-50", " -6.0"}, {D::kGainEdit3, "-50", " -6.0"}, {D::kStereoEdit3, "999", "200.0"}};
    for (const auto& h : held) {
      Type(d, h.id, h.typed);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(h.id, EN_KILLFOCUS), 0);
      EXPECT_EQ(Text(d, h.id), h.shown) << h.id;
    }
    Click(d, IDOK);
  });
}

// Quality buttons and list, the solo-band buttons, the axes.
TEST_F(StereoEnhancerDialog, QualitySoloAndAxisButtons) {
  Open([&](HWND d) {
    EXPECT_TRUE(Checked(d, D::kQuality2));  // quality 2 at the opening
    EXPECT_EQ(SendDlgItemMessage(d, D::kQualityList, CB_GETCURSEL, 0, 0), 1);
    Click(d, D::kQuality1);
    EXPECT_EQ(P(3), 1.0f);
    EXPECT_FALSE(Checked(d, D::kQuality2));
    // Quality 3 stands outside the group.
    Click(d, D::kQuality3);
    EXPECT_EQ(P(3), 3.0f);
    EXPECT_TRUE(Checked(d, D::kQuality1));
    EXPECT_TRUE(Checked(d, D::kQuality3));
    Click(d, D::kQuality2);
    EXPECT_TRUE(Checked(d, D::kQuality3));
    EXPECT_FALSE(Checked(d, D::kQuality1));
    SendDlgItemMessage(d, D::kQualityList, CB_SETCURSEL, 2, 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(D::kQualityList, CBN_SELCHANGE), 0);
    EXPECT_EQ(P(3), 4.0f);
    EXPECT_TRUE(Checked(d, D::kQuality4));
    // A solo band, another, and the checked one again: solo off, band 0.
    Click(d, D::kSoloBand3);
    EXPECT_EQ(P(10), 1.0f);
    EXPECT_EQ(P(11), 3.0f);
    EXPECT_TRUE(Checked(d, D::kSolo));
    Click(d, D::kSoloBand1);
    EXPECT_EQ(P(11), 1.0f);
    EXPECT_FALSE(Checked(d, D::kSoloBand3));
    Click(d, D::kSoloBand1);
    EXPECT_EQ(P(10), 0.0f);
    EXPECT_EQ(P(11), 0.0f);
    EXPECT_FALSE(Checked(d, D::kSolo));
    Click(d, D::kScaleXLinear);
    EXPECT_EQ(P(4), 1.0f);
    Click(d, D::kScaleYLog);
    EXPECT_EQ(P(5), 2.0f);
    EXPECT_FALSE(Checked(d, D::kScaleYLinear));
    Toggle(d, D::kDirPan);
    EXPECT_EQ(P(9), 0.0f);
    Click(d, D::kBypass);
    EXPECT_TRUE(effect_->IsBypassed());
    Click(d, D::kBypass);
    EXPECT_FALSE(effect_->IsBypassed());
    Click(d, IDOK);
  });
}

// The middle band's width field left empty gets the width back, in whole
// percent, with the next control the user moves.
TEST_F(StereoEnhancerDialog, AnEmptiedMiddleWidthFieldShowsTheWidthAgain) {
  std::string shown;
  float width = -1;
  Open([&](HWND d) {
    Type(d, D::kStereoEdit2, "");
    Move(d, D::kFreqSlider1, 100);
    shown = Text(d, D::kStereoEdit2);
    width = P(13);
    Click(d, IDCANCEL);
  });
  char expected[16];
  std::snprintf(expected, sizeof expected, "%.0f", width);
  EXPECT_EQ(shown, expected);
}

// A middle width set from outside the dialog (the mixer's width control)
// reaches the middle knob with the next control the user moves.
TEST_F(StereoEnhancerDialog, AMiddleWidthSetFromOutsideReachesItsKnob) {
  int knob = -1;
  Open([&](HWND d) {
    effect_->SetParameterValueById(13, 170.0f);
    Move(d, D::kFreqSlider1, 100);
    auto* k = dynamic_cast<rx::CQV_Knob*>(CWnd::FromHandlePermanent(GetDlgItem(d, D::kStereoKnob2)));
    knob = k != nullptr ? k->GetPos() : -2;
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(knob, 170);
}

// The opening shows the solo band, the solo switch and both axes as the
// effect holds them: a band's box only while solo is on, band 0 none.
TEST_F(StereoEnhancerDialog, TheOpeningShowsTheSoloBandAndTheAxesTheEffectHolds) {
  const struct {
    float solo, band, scaleX, scaleY;
    bool soloShown, band1, band2, band3, xLinear, yLinear;
  } cases[] = {
      {1, 1, 1, 2, true, true, false, false, true, false}, {1, 2, 2, 1, true, false, true, false, false, true},
      {1, 3, 1, 1, true, false, false, true, true, true},  {1, 0, 2, 2, true, false, false, false, false, false},
      {0, 3, 2, 1, false, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "solo " << c.solo << ", band " << c.band << ", axes " << c.scaleX << "/"
                                      << c.scaleY);
    for (auto [id, v] : {std::pair<int, float>{10, c.solo}, {11, c.band}, {4, c.scaleX}, {5, c.scaleY}})
      effect_->SetParameterValueById(id, v);
    Open([&](HWND d) {
      EXPECT_EQ(Checked(d, D::kSolo), c.soloShown);
      EXPECT_EQ(Checked(d, D::kSoloBand1), c.band1);
      EXPECT_EQ(Checked(d, D::kSoloBand2), c.band2);
      EXPECT_EQ(Checked(d, D::kSoloBand3), c.band3);
      EXPECT_EQ(Checked(d, D::kScaleXLinear), c.xLinear);
      EXPECT_EQ(Checked(d, D::kScaleXLog), !c.xLinear);
      EXPECT_EQ(Checked(d, D::kScaleYLinear), c.yLinear);
      EXPECT_EQ(Checked(d, D::kScaleYLog), !c.yLinear);
      Click(d, IDCANCEL);
    });
  }
}

// The effect's quality shows at the opening as one of three buttons and the
// list's entry (qualities 3 and 4 share the last); the list's entries give
// the qualities 1, 2 and 4 back.
TEST_F(StereoEnhancerDialog, TheQualityShowsInItsButtonsAndListAndTheListSetsIt) {
  const struct {
    float quality;
    int button;
    LRESULT entry;
  } opening[] = {{1, D::kQuality1, 0}, {2, D::kQuality2, 1}, {3, D::kQuality4, 2}, {4, D::kQuality4, 2}};
  for (const auto& c : opening) {
    SCOPED_TRACE(::testing::Message() << "quality " << c.quality);
    effect_->SetParameterValueById(3, c.quality);
    ASSERT_EQ(P(3), c.quality);
    Open([&](HWND d) {
      for (int b : {D::kQuality1, D::kQuality2, D::kQuality3, D::kQuality4}) EXPECT_EQ(Checked(d, b), b == c.button) << b;
      EXPECT_EQ(SendDlgItemMessage(d, D::kQualityList, CB_GETCURSEL, 0, 0), c.entry);
      Click(d, IDCANCEL);
    });
  }
  const struct {
    WPARAM entry;
    float quality;
    int button;
  } chosen[] = {{0, 1, D::kQuality1}, {1, 2, D::kQuality2}, {2, 4, D::kQuality4}};
  for (const auto& c : chosen) {
    SCOPED_TRACE(::testing::Message() << "entry " << c.entry);
    effect_->SetParameterValueById(3, 3);
    Open([&](HWND d) {
      SendDlgItemMessage(d, D::kQualityList, CB_SETCURSEL, c.entry, 0);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(D::kQualityList, CBN_SELCHANGE), 0);
      EXPECT_EQ(P(3), c.quality);
      for (int b : {D::kQuality1, D::kQuality2, D::kQuality4}) EXPECT_EQ(Checked(d, b), b == c.button) << b;
      Click(d, IDCANCEL);
    });
  }
}

// The bypass timer's tick shows whether the effect is switched off, either
// way round, and answers 0 as a handled timer does.
TEST_F(StereoEnhancerDialog, TheBypassTimerShowsWhetherTheEffectIsOut) {
  const struct {
    const char* name;
    float bypass;
    bool on;
    bool checked;
  } cases[] = {{"in", 0.0f, true, false},
               {"switched off", 0.0f, false, true},
               {"in again", 0.0f, true, false}};
  Open([&](HWND d) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      effect_->SetParameterValueById(18, c.bypass);
      effect_->SetOn(c.on);
      CheckDlgButton(d, D::kBypass, c.checked ? BST_UNCHECKED : BST_CHECKED);
      EXPECT_EQ(SendMessage(d, WM_TIMER, D::kBypassTimer, 0), 0);
      EXPECT_EQ(Checked(d, D::kBypass), c.checked);
    }
    effect_->SetOn(true);
    Click(d, IDCANCEL);
  });
}

// OK with multiband and solo on asks; Cancel keeps the dialog, Continue
// closes it.
TEST_F(StereoEnhancerDialog, OkWithSoloAsksFirst) {
  bridge_.QueueRequesterAnswer(1);  // "Cancel"
  bridge_.QueueRequesterAnswer(0);  // "Continue"
  bool stayed = false;
  const int r = Open([&](HWND d) {
    Click(d, D::kSoloBand2);
    Click(d, IDOK);
    stayed = IsWindow(d) && IsWindowVisible(d);
    Click(d, IDOK);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(r, 2);
  int asked = 0;
  for (const auto& q : bridge_.Questions())
    if (q.kind == pf::ScriptedUserBridge::Asked::kRequester) {
      ++asked;
      EXPECT_EQ(q.text, "SOLO mode is Active !\nDo you want to use this setting for the Effect calculation ?");
      EXPECT_EQ(q.captions, (std::vector<std::string>{"Continue", "Cancel"}));
    }
  EXPECT_EQ(asked, 2);
}

// The setups: SHIFT copies the current values into the setup chosen, a
// plain press stores the current ones and loads the other; the memories and
// the setup in use outlive a closing.
TEST_F(StereoEnhancerDialog, SetupsWithAndWithoutShift) {
  Open([&](HWND d) {
    EXPECT_TRUE(Checked(d, D::kSetup1));
    Knob(d, D::kStereoKnob2, 150);
    bridge_.SetKeyDown(VK_SHIFT, true);
    Click(d, D::kSetup2);
    bridge_.SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(P(13), 150.0f);  // kept
    EXPECT_TRUE(Checked(d, D::kSetup2));
    EXPECT_FALSE(Checked(d, D::kSetup1));
    Knob(d, D::kStereoKnob2, 170);
    Click(d, D::kSetup1);  // stores 170 in setup 2, loads setup 1
    EXPECT_EQ(P(13), 150.0f);  // setup 1 got 150 when it was left
    Click(d, D::kSetup2);
    EXPECT_EQ(P(13), 170.0f);
    Click(d, IDOK);
  });
  Open([&](HWND d) {
    EXPECT_TRUE(Checked(d, D::kSetup2));
    EXPECT_FALSE(Checked(d, D::kSetup1));
    Click(d, D::kSetup1);
    EXPECT_EQ(P(13), 150.0f);
    Click(d, IDCANCEL);
  });
}

// A setup keeps every value of its own: each parameter a setup holds,
// set in setup 1 and then otherwise in setup 2, comes back when the user
// switches between them.
TEST_F(StereoEnhancerDialog, EverySetupValueComesBackWithItsSetup) {
  using namespace enhancer_ids;
  const int ids[] = {kFreq1,   kFreq2,     kSlope,    kVolume,    kQuality,   kSolo,     kSoloBand, kMultiband,
                     kDirPan,  kStereo1,   kStereo1 + 1, kStereo1 + 2, kPan1, kPan1 + 1, kPan1 + 2, kGain1,
                     kGain1 + 1, kGain1 + 2};
  // Two settings apart within each range, whole numbers where the
  // parameter is counted.
  auto value = [&](int id, double at) {
    float lo = 0, hi = 0, def = 0;
    EXPECT_TRUE(effect_->GetParameterRangeById(id, &lo, &hi, &def)) << id;
    return static_cast<float>(std::round(lo + (hi - lo) * at));
  };
  Open([&](HWND d) {
    ASSERT_TRUE(Checked(d, D::kSetup1));
    std::map<int, float> first, second;
    for (int id : ids) {
      first[id] = value(id, 0.25);
      second[id] = value(id, id == kSolo || id == kMultiband || id == kDirPan ? 0.0 : 0.75);
      if (id == kSolo || id == kMultiband || id == kDirPan) first[id] = value(id, 1.0);
      ASSERT_NE(first[id], second[id]) << id;
    }
    for (int id : ids) effect_->SetParameterValueById(id, first[id]);
    Click(d, D::kSetup2);
    for (int id : ids) effect_->SetParameterValueById(id, second[id]);
    for (int round = 0; round < 2; ++round) {
      Click(d, D::kSetup1);
      for (int id : ids) EXPECT_EQ(P(id), first[id]) << "setup 1, parameter " << id;
      Click(d, D::kSetup2);
      for (int id : ids) EXPECT_EQ(P(id), second[id]) << "setup 2, parameter " << id;
    }
    Click(d, IDCANCEL);
  });
}

// The switches show on only for a value above one half: at 0.5 exactly
// the solo, multi-band and direction boxes are clear.
TEST_F(StereoEnhancerDialog, EachSwitchShowsOnOnlyAboveOneHalf) {
  using namespace enhancer_ids;
  const struct {
    int param, box;
  } switches[] = {{kSolo, D::kSolo}, {kMultiband, D::kMultiband}, {kDirPan, D::kDirPan}};
  for (const auto& sw : switches) {
    for (const float v : {0.0f, 0.5f, 0.51f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "parameter " << sw.param << " at " << v);
      for (const auto& other : switches) effect_->SetParameterValueById(other.param, 0.0f);
      effect_->SetParameterValueById(sw.param, v);
      if (P(sw.param) != v) continue;  // a value the parameter cannot hold
      bool checked = !(v > 0.5f);
      Open([&](HWND d) {
        checked = Checked(d, sw.box);
        Click(d, IDCANCEL);
      });
      EXPECT_EQ(checked, v > 0.5f);
    }
  }
}

// The three setup buttons stand in one row, each starting where the one
// before it ends, their tops level.
TEST_F(StereoEnhancerDialog, TheSetupButtonsStandInOneRow) {
  std::vector<RECT> places;
  Open([&](HWND d) {
    for (int id : {D::kSetup1, D::kSetup2, D::kSetup3}) {
      RECT r{};
      GetWindowRect(GetDlgItem(d, id), &r);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
      places.push_back(r);
    }
    Click(d, IDCANCEL);
  });
  ASSERT_EQ(places.size(), 3u);
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(places[i].left, places[i - 1].right) << i;
    EXPECT_EQ(places[i].top, places[0].top) << i;
    EXPECT_EQ(places[i].right - places[i].left, places[0].right - places[0].left) << i;
  }
}

// The frames: the options beside the presets with their tops level, the
// big frame from the dialog buttons' top up to the options' bottom, and the
// controls of each inside it.
TEST_F(StereoEnhancerDialog, TheFramesHoldThePresetRowTheBandsAndTheButtons) {
  std::map<int, RECT> at;
  Open([&](HWND d) {
    for (int id : std::initializer_list<int>{D::kPresetsFrame, D::kOptionsFrame, D::kBigFrame, D::kButtonFrame,
                                             D::kPresetList, D::kLoad, D::kBandGraph, D::kMultiband, D::kSetup3,
                                             IDOK, D::kTest}) {
      RECT r{};
      if (HWND h = GetDlgItem(d, id)) {
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        at[id] = r;
      }
    }
    Click(d, IDCANCEL);
  });
  ASSERT_EQ(at.size(), 11u);
  const RECT presets = at[D::kPresetsFrame], options = at[D::kOptionsFrame], big = at[D::kBigFrame],
             buttons = at[D::kButtonFrame];
  EXPECT_EQ(options.left, presets.right);
  EXPECT_EQ(options.top, presets.top);
  EXPECT_EQ(big.left, buttons.left);
  EXPECT_EQ(big.bottom, buttons.top);
  EXPECT_EQ(big.top, options.bottom);
  EXPECT_EQ(big.right, options.right);
  auto inside = [](const RECT& outer, const RECT& r) {
    return r.left >= outer.left && r.right <= outer.right && r.top >= outer.top && r.bottom <= outer.bottom;
  };
  const struct {
    int id, frame;
  } contents[] = {{D::kPresetList, D::kPresetsFrame}, {D::kLoad, D::kPresetsFrame}, {D::kBandGraph, D::kBigFrame},
                  {D::kMultiband, D::kBigFrame},      {D::kSetup3, D::kBigFrame},   {IDOK, D::kButtonFrame},
                  {D::kTest, D::kButtonFrame}};
  for (const auto& c : contents) EXPECT_TRUE(inside(at[c.frame], at[c.id])) << c.id << " in " << c.frame;
}

// The ".ste" files: what a load sets (defaults for what the file lacks),
// that it leaves the output stage alone, what Save writes, and the mixer
// entry giving back the opening values.
TEST_F(StereoEnhancerDialog, PresetFilesLoadSaveAndTheMixerEntry) {
  Preset("Wide.ste", "[StereoEnhancer]\nFreq_1=600\nFreq_2=5000\nStereo2=180.000000\nPan1=40.000000\n");
  Preset("Full.ste",
         "[StereoEnhancer]\nFreq_1=800\nFreq_2=9000\nTwoChannelFlag=0\nMuteFlag=1\nMuteChannel=2\nQuality=3\n"
         "EnhancerFlag=0\nGain3=2.500000\nEnhance=-3\n");
  Preset("Odd.ste", "[StereoEnhancer]\nStereo2=nan\nPan1=inf\nGain3=40\nFreq_1=-50\nQuality=9\n");
  effect_->SetParameterValueById(27, 3.0f);
  const float stage = P(27);
  ASSERT_NE(stage, 0.0f);  // so that a load zeroing it shows
  effect_->SetParameterValueById(6, 20.0f);
  effect_->SetParameterValueById(13, 120.5f);
  struct Expect {
    const char* preset;
    float freq1, freq2, stereo2, pan1, multiband, solo, soloBand, quality, dirpan, gain3, volume;
  } cases[] = {
      // Missing keys: multiband and direction pan on, band 1, quality 1.
      {"Wide", 600, 5000, 180, 40, 1, 0, 1, 1, 1, 0, 0},
      {"Full", 800, 9000, 100, 100, 0, 1, 2, 3, 0, 2.5f, -3},
      // What is no number gives the default; the rest is held to its range.
      {"Odd", 0, 10000, 100, 100, 1, 0, 1, 4, 1, 6, 0},
  };
  Open([&](HWND d) {
    for (const Expect& c : cases) {
      Choose(d, D::kPresetList, c.preset);
      EXPECT_EQ(P(1), c.freq1) << c.preset;
      EXPECT_EQ(P(2), c.freq2) << c.preset;
      EXPECT_EQ(P(13), c.stereo2) << c.preset;
      EXPECT_EQ(P(15), c.pan1) << c.preset;
      EXPECT_EQ(P(7), c.multiband) << c.preset;
      EXPECT_EQ(P(10), c.solo) << c.preset;
      EXPECT_EQ(P(11), c.soloBand) << c.preset;
      EXPECT_EQ(P(3), c.quality) << c.preset;
      EXPECT_EQ(P(9), c.dirpan) << c.preset;
      EXPECT_EQ(P(22), c.gain3) << c.preset;
      EXPECT_EQ(P(8), c.volume) << c.preset;
      EXPECT_EQ(P(27), stage) << c.preset;  // the output stage stays
      EXPECT_EQ(P(6), 20.0f) << c.preset;   // the slope is not read
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, D::kDelete)));
    }
    // The mixer entry: the opening values, the middle width whole.
    Choose(d, D::kPresetList, kMixer);
    EXPECT_EQ(P(1), 400.0f);
    EXPECT_EQ(P(2), 8000.0f);
    EXPECT_EQ(P(7), 1.0f);
    EXPECT_EQ(P(13), 120.0f);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, D::kDelete)));
    // Save: whole numbers where the file keeps them.
    effect_->SetParameterValueById(1, 400.7f);
    effect_->SetParameterValueById(8, -2.6f);
    bridge_.QueueFileDialogAnswer({EffectPresetList::Folder() + "Mine.ste"});
    Click(d, D::kSave);
    Click(d, IDCANCEL);
  });
  std::ifstream in(EffectPresetList::Folder() + "Mine.ste", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  // Every key in its order; the whole numbers written whole.
  EXPECT_EQ(s,
            "[StereoEnhancer]\nPan1=100.000000\nPan2=100.000000\nPan3=100.000000\nGain1=0.000000\n"
            "Gain2=0.000000\nGain3=0.000000\nFreq_1=400\nFreq_2=8000\nStereo1=100.000000\n"
            "Stereo2=120.000000\nStereo3=100.000000\nFilter_Flatness=20.000000\nQuality=2\nMuteFlag=0\n"
            "MuteChannel=0\nTwoChannelFlag=1\nscalex=1\nscaley=1\nEnhancerFlag=1\nEnhance=-2\n");
}

// The mixer entry gives back every value the dialog opened with, of every
// band, after a preset changed them all.
TEST_F(StereoEnhancerDialog, TheMixerEntryGivesBackEveryOpeningValueOfEveryBand) {
  Preset("All.ste",
         "[StereoEnhancer]\nPan1=30.000000\nPan2=150.000000\nPan3=170.000000\nStereo1=20.000000\n"
         "Stereo2=60.000000\nStereo3=190.000000\nGain1=4.000000\nGain2=-4.000000\nGain3=1.000000\n"
         "Freq_1=700\nFreq_2=6000\nQuality=3\nMuteFlag=1\nMuteChannel=3\nTwoChannelFlag=0\nEnhance=-7\n"
         "EnhancerFlag=0\n");
  const std::pair<int, float> opening[] = {{1, 400}, {2, 8000}, {3, 2},   {7, 1},   {8, -2},  {9, 1},
                                           {10, 0},  {11, 1},   {12, 40}, {13, 130}, {14, 170}, {15, 60},
                                           {16, 80}, {17, 140}, {20, -5}, {21, 0},   {22, 5}};
  for (auto [id, v] : opening) effect_->SetParameterValueById(id, v);
  std::vector<std::pair<int, float>> changed, back;
  Open([&](HWND d) {
    Choose(d, D::kPresetList, "All");
    for (auto [id, v] : opening)
      if (P(id) != v) changed.emplace_back(id, P(id));
    Choose(d, D::kPresetList, kMixer);
    for (auto [id, v] : opening) back.emplace_back(id, P(id));
    Click(d, IDCANCEL);
  });
  // Every key of the preset lands on its own parameter: the two crossovers,
  // the quality, the two-channel flag, the enhancement and its flag, the
  // mute flag and channel, then each band's width, pan and gain.
  const std::vector<std::pair<int, float>> fromPreset = {
      {1, 700},  {2, 6000}, {3, 3},    {7, 0},    {8, -7},   {9, 0},   {10, 1}, {11, 3}, {12, 20},
      {13, 60},  {14, 190}, {15, 30},  {16, 150}, {17, 170}, {20, 4},  {21, -4}, {22, 1}};
  EXPECT_EQ(changed, fromPreset);
  ASSERT_EQ(back.size(), std::size(opening));
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].second, opening[i].second) << "id " << opening[i].first;
}

// The three bands are one column repeated: every control of the middle
// and the high band has the bass band's size, at the bass band's place
// moved right by one column width.
TEST_F(StereoEnhancerDialog, TheBandColumnsRepeatTheBassColumn) {
  const int rows[][3] = {{905, 906, 907},
                         {4463, 4464, 4444},
                         {D::kStereoKnob1, D::kStereoKnob2, D::kStereoKnob3},
                         {D::kStereoSlider1, D::kStereoSlider2, D::kStereoSlider3},
                         {D::kStereoEdit1, D::kStereoEdit2, D::kStereoEdit3},
                         {4454, 4455, 4456},
                         {D::kPanKnob1, D::kPanKnob2, D::kPanKnob3},
                         {D::kPanLeft1, D::kPanLeft2, D::kPanLeft3},
                         {D::kPanRight1, D::kPanRight2, D::kPanRight3},
                         {4436, 4437, 4438},
                         {D::kGainKnob1, D::kGainKnob2, D::kGainKnob3},
                         {D::kGainEdit1, D::kGainEdit2, D::kGainEdit3},
                         {4476, 4477, 4478},
                         {D::kSoloBand1, D::kSoloBand2, D::kSoloBand3}};
  std::map<int, RECT> at;
  Open([&](HWND d) {
    for (const auto& row : rows)
      for (int id : row)
        if (HWND h = GetDlgItem(d, id)) {
          RECT r{};
          GetWindowRect(h, &r);
          MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
          at[id] = r;
        }
    Click(d, IDCANCEL);
  });
  ASSERT_EQ(at.size(), std::size(rows) * 3);
  const int column = at[906].left - at[905].left;
  ASSERT_GT(column, 0);
  for (const auto& row : rows) {
    const RECT bass = at[row[0]];
    for (int band = 1; band < 3; ++band) {
      const RECT r = at[row[band]];
      EXPECT_EQ(r.left, bass.left + band * column) << row[band];
      EXPECT_EQ(r.top, bass.top) << row[band];
      EXPECT_EQ(r.right - r.left, bass.right - bass.left) << row[band];
      EXPECT_EQ(r.bottom - r.top, bass.bottom - bass.top) << row[band];
    }
  }
}

// Each band's knobs show that band's values, at the opening and after a
// preset is chosen: the pan knob runs the other way (200 - pan), the width
// knob is the width, the gain knobs climb with the gain.
TEST_F(StereoEnhancerDialog, EveryBandsKnobsShowItsOwnValues) {
  Preset("Bands.ste",
         "[StereoEnhancer]\nPan1=30.000000\nPan2=150.000000\nPan3=170.000000\nStereo1=20.000000\n"
         "Stereo2=60.000000\nStereo3=190.000000\nGain1=4.000000\nGain2=-4.000000\nGain3=1.000000\n");
  float lo = 0, hi = 0, def = 0;
  ASSERT_TRUE(effect_->GetParameterRangeById(20, &lo, &hi, &def));
  Preset("Ends.ste", "[StereoEnhancer]\nGain1=" + std::to_string(lo) + "\nGain2=" + std::to_string(hi) +
                         "\nGain3=" + std::to_string(lo) + "\n");
  const float pans[3] = {60, 80, 140}, widths[3] = {40, 130, 170}, gains[3] = {-5, 0, 5};
  for (int i = 0; i < 3; ++i) {
    effect_->SetParameterValueById(15 + i, pans[i]);
    effect_->SetParameterValueById(12 + i, widths[i]);
    effect_->SetParameterValueById(20 + i, gains[i]);
  }
  const int panKnobs[3] = {D::kPanKnob1, D::kPanKnob2, D::kPanKnob3};
  const int widthKnobs[3] = {D::kStereoKnob1, D::kStereoKnob2, D::kStereoKnob3};
  const int gainKnobs[3] = {D::kGainKnob1, D::kGainKnob2, D::kGainKnob3};
  auto position = [](HWND d, int id) {
    auto* k = dynamic_cast<rx::CQV_Knob*>(CWnd::FromHandlePermanent(GetDlgItem(d, id)));
    EXPECT_NE(k, nullptr) << id;
    return k != nullptr ? k->GetPos() : -1;
  };
  auto expect = [&](HWND d, const char* when, const float* pan, const float* width, const int* gainOrder) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(position(d, panKnobs[i]), static_cast<int>(200 - pan[i])) << when << " band " << i + 1;
      EXPECT_EQ(position(d, widthKnobs[i]), static_cast<int>(width[i])) << when << " band " << i + 1;
    }
    // The bands in the order of their gains, lowest first.
    EXPECT_LT(position(d, gainKnobs[gainOrder[0]]), position(d, gainKnobs[gainOrder[1]])) << when;
    EXPECT_LT(position(d, gainKnobs[gainOrder[1]]), position(d, gainKnobs[gainOrder[2]])) << when;
  };
  Open([&](HWND d) {
    const int opening[3] = {0, 1, 2};
    expect(d, "opening", pans, widths, opening);
    Choose(d, D::kPresetList, "Bands");
    const float filePans[3] = {30, 150, 170}, fileWidths[3] = {20, 60, 190};
    const int fileOrder[3] = {1, 2, 0};
    expect(d, "preset", filePans, fileWidths, fileOrder);
    // The gains at the ends of their range: the knobs at their ends too.
    Choose(d, D::kPresetList, "Ends");
    EXPECT_EQ(position(d, D::kGainKnob1), 0);
    EXPECT_EQ(position(d, D::kGainKnob2), 200);
    EXPECT_EQ(position(d, D::kGainKnob3), 0);
    Click(d, IDCANCEL);
  });
}

// OK keeps the chosen entry's name in the effect, whole; the next opening
// shows that entry chosen without reading its file again.
TEST_F(StereoEnhancerDialog, OkKeepsThePresetNameAndTheNextOpeningShowsIt) {
  const std::string longName = "Wide for the second half of the concert";  // longer than 24 bytes
  Preset(longName + ".ste", "[StereoEnhancer]\nFreq_1=600\nFreq_2=5000\n");
  Preset("Narrow.ste", "[StereoEnhancer]\nFreq_1=900\n");
  Open([&](HWND d) {
    Choose(d, D::kPresetList, longName);
    Click(d, IDOK);
  });
  char stored[256] = {};
  EXPECT_GT(effect_->ReadBufferParameter(stored, 41, sizeof stored - 1), 0);
  EXPECT_EQ(std::string(stored), longName);
  ASSERT_EQ(P(1), 600.0f);
  // The engine keeps what the file held as the record the modified flag
  // compares with; a value changed behind the dialog shows at the next OK.
  EXPECT_EQ(effect_->Interface()->Engine()->EnhancerPreset().freq1, 600);
  EXPECT_EQ(effect_->Interface()->Engine()->EnhancerPreset().freq2, 5000);
  effect_->SetParameterValueById(1, 1234.0f);
  std::string shown;
  Open([&](HWND d) {
    const auto at = SendDlgItemMessage(d, D::kPresetList, CB_GETCURSEL, 0, 0);
    shown = Entry(d, D::kPresetList, static_cast<int>(at));
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(shown, longName);
  EXPECT_EQ(P(1), 1234.0f);  // shown, not loaded
  bool modified = false;
  Open([&](HWND d) {
    D* dialog = Dialog(d);
    ASSERT_NE(dialog, nullptr);
    Click(d, IDOK);
    modified = dialog->modified();
  });
  EXPECT_TRUE(modified);
  // The mixer entry chosen at OK leaves its own text as the name.
  Open([&](HWND d) {
    Choose(d, D::kPresetList, kMixer);
    Click(d, IDOK);
  });
  std::memset(stored, 0, sizeof stored);
  (void)effect_->ReadBufferParameter(stored, 41, sizeof stored - 1);
  EXPECT_EQ(std::string(stored), kMixer);
}

// The list's entry chosen last and the modified flag live in the engine's
// enhancer state, which outlives any dialog the engine makes.
TEST_F(StereoEnhancerDialog, TheEngineKeepsTheChosenEntryAndTheModifiedFlag) {
  Preset("Alpha.ste", "[StereoEnhancer]\nFreq_1=500\n");
  Preset("Beta.ste", "[StereoEnhancer]\nFreq_1=700\n");
  int chosen = -1;
  Open([&](HWND d) {
    Choose(d, D::kPresetList, "Beta");
    chosen = static_cast<int>(SendDlgItemMessage(d, D::kPresetList, CB_GETCURSEL, 0, 0));
    Click(d, IDOK);
  });
  ASSERT_NE(effect_->Interface(), nullptr);
  const EnhancerState* state = effect_->Interface()->Engine()->Enhancer();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->presetIndex, chosen);
  EXPECT_FALSE(state->modified);
  EXPECT_EQ(P(1), 700.0f);
  effect_->SetParameterValueById(1, 1234.0f);
  Open([&](HWND d) { Click(d, IDOK); });
  EXPECT_TRUE(state->modified);
}

// A translated list text too long for the 255-byte name is cut after a
// whole character, so the stored name is text, not half a letter.
TEST_F(StereoEnhancerDialog, OkCutsALongPresetNameAfterAWholeCharacter) {
  const std::string e = "\xC3\xA9";
  const struct {
    std::string text, stored;
  } cases[] = {
      {std::string(253, 'a') + e + "z", std::string(253, 'a') + e},  // ends on byte 255
      {std::string(254, 'a') + e + "z", std::string(254, 'a')},      // would end inside the letter
      {std::string(252, 'a') + "\xE2\x82\xAC\xE2\x82\xAC", std::string(252, 'a') + "\xE2\x82\xAC"},
  };
  Preset("Wide.ste", "[StereoEnhancer]\nFreq_1=600\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    Preset("translation.ini", "[Wide]\r\nname=" + c.text + "\r\n");
    Open([&](HWND d) {
      Choose(d, D::kPresetList, c.text);
      Click(d, IDOK);
    });
    char stored[400] = {};
    (void)effect_->ReadBufferParameter(stored, 41, sizeof stored - 1);
    EXPECT_EQ(std::string(stored), c.stored);
  }
}

// Destructive processing, from the edit (context 1) and from an object
// (7), shows the copy box and the options button, and OK stores the copy
// box in the option word. In the mixer (4) they stay hidden and OK leaves
// both option words as they were: the hidden boxes there hold nothing the
// user chose (the crossfade box is never offered, so never checked).
TEST_F(StereoEnhancerDialog, DestructiveContextShowsAndStoresTheCopyBox) {
  const uint32_t keptUndo = EffectUndoOptionBits(), keptCrossfade = EffectCrossfadeOptionBits();
  CDSPEngine* engine = effect_->Interface() != nullptr ? effect_->Interface()->Engine() : nullptr;
  if (engine == nullptr) {
    ASSERT_EQ(effect_->CreateEngineInterface(), 0);
    engine = effect_->Interface()->Engine();
  }
  CDSP10 dialog(engine);
  dialog.SetEffect(effect_.get());
  // A wave view (the arrangement that shows a wave file) renders into the
  // file: opened on it, the destructive dialog offers no copy.
  ProjektInfo view{};
  view.pi_Kind = kProjektVirtual;
  view.pi_Flags = 0x4000000u;
  view.pi_Rate = 44100;
  const struct {
    int kind;
    bool destructive;
    bool onView = false;
  } cases[] = {{1, true}, {7, true}, {4, false}, {1, true, true}, {7, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << (c.onView ? " on a wave view" : ""));
    const bool copyShown = c.destructive && !(c.onView && c.kind == 1);
    // Destructive: the copy bit starts off and the click sets it. In the
    // mixer both bits start on and must stay so.
    EffectUndoOptionBits() = copyShown ? keptUndo & ~kFxOptionStereoEnhancer : keptUndo | kFxOptionStereoEnhancer;
    EffectCrossfadeOptionBits() = keptCrossfade | kFxOptionStereoEnhancer;
    dialog.SetOpening(c.onView ? &view : nullptr, c.kind, 0);
    ui::testing::ModalGuard guard(
        [&](HWND d) {
          EXPECT_EQ(IsWindowVisible(GetDlgItem(d, D::kCreateCopy)) != FALSE, copyShown);
          EXPECT_EQ(IsWindowVisible(GetDlgItem(d, D::kDestructOptions)) != FALSE, c.destructive);
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, D::kCrossfade)));
          if (copyShown) Toggle(d, D::kCreateCopy);
          Click(d, IDOK);
        },
        5000);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(guard.watchdogFired(), 0);
    EXPECT_NE(EffectUndoOptionBits() & kFxOptionStereoEnhancer, 0u);
    if (!c.destructive) {
      EXPECT_NE(EffectCrossfadeOptionBits() & kFxOptionStereoEnhancer, 0u) << "the mixer leaves the crossfade option";
    }
  }
  EffectUndoOptionBits() = keptUndo;
  EffectCrossfadeOptionBits() = keptCrossfade;
}

}  // namespace

namespace {

// The bands the graph draws, measured from crossovers designed as the
// split designs them: each band is whole in its own range, and the split
// texts' frequencies are where neighbouring bands meet.
TEST(EnhancerBands, MeasuredBandsMeetAtTheEffectiveSplits) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(235, nullptr, 0));
  auto* effect = dynamic_cast<CMultibandEnhancer*>(e.get());
  ASSERT_NE(effect, nullptr);
  effect->SetProperty(1, 44100);
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  ASSERT_GE(effect->CreateEngineInterface(), 0);
  ASSERT_NE(effect->Interface(), nullptr);
  constexpr float kFull = EnhancerBandResponse::kFullScale;
  const struct {
    float freq1, freq2, quality;
  } cases[] = {{400, 8000, 2}, {1000, 5000, 4}, {200, 12000, 1}};
  for (const auto& c : cases) {
    effect->SetParameterValueById(1, c.freq1);
    effect->SetParameterValueById(2, c.freq2);
    effect->SetParameterValueById(3, c.quality);
    auto bands = std::make_unique<EnhancerBandResponse>();
    ASSERT_TRUE(effect->Interface()->MeasureEnhancerBands(44100, bands.get()));
    EXPECT_EQ(bands->sampleRate, 44100);
    const auto bin = [](int32_t milliHz) { return static_cast<int>(milliHz / 1000.0 * 2048 / 44100); };
    const int s1 = bin(bands->splitActual1), s2 = bin(bands->splitActual2);
    EXPECT_GT(s1, 0) << c.freq1;
    EXPECT_LT(s1, s2) << c.freq1;
    // Below the first split the bass leads, above it the mid; the two meet
    // there at about half the full scale (the slopes cross near -6 dB).
    EXPECT_GT(bands->bass[s1 - 1], bands->mid[s1 - 1]) << c.freq1;
    EXPECT_LT(bands->bass[s1 + 2], bands->mid[s1 + 2]) << c.freq1;
    EXPECT_NEAR(bands->bass[s1], bands->mid[s1], 0.1 * kFull) << c.freq1;
    EXPECT_GT(bands->mid[s2 - 1], bands->high[s2 - 1]) << c.freq2;
    EXPECT_LT(bands->mid[s2 + 2], bands->high[s2 + 2]) << c.freq2;
    // Whole bands at the ends: the bass at the lowest bin, the high band
    // near Nyquist, each at the full scale.
    EXPECT_NEAR(bands->bass[1], kFull, 0.1 * kFull) << c.freq1;
    EXPECT_NEAR(bands->high[1015], kFull, 0.1 * kFull) << c.freq2;
    EXPECT_LT(bands->high[1], 0.05 * kFull);
  }
  EXPECT_FALSE(effect->Interface()->MeasureEnhancerBands(0, nullptr));
}

// The phase correlator: the button opens it beside the dialog as a square of
// two thirds of the dialog's height, it follows the dialog, shows what the
// playback feeds it, and the effect remembers whether it was open.
TEST_F(StereoEnhancerDialog, TheCorrelatorOpensBesideTheDialogAndShowsTheStereoImage) {
  effect_->SetParameterValueById(23, 0);
  auto rectOf = [](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  };
  // Interleaved float frames of a file's playback: the right channel a
  // factor of the left.
  auto project = std::make_unique<rx::ProjektInfo>();
  project->pi_Kind = rx::kProjektWave;
  rx::AudioOutUnit unit;
  unit.project = project.get();
  unit.framesPerBuffer = 600;
  unit.channels = 2;
  auto feed = [&unit](float rightFactor) {
    std::vector<float> frames(2 * 600);
    for (int i = 0; i < 600; ++i) {
      frames[2 * static_cast<size_t>(i)] = 0.8f * static_cast<float>(i % 100) / 100.0f - 0.4f;
      frames[2 * static_cast<size_t>(i) + 1] = rightFactor * frames[2 * static_cast<size_t>(i)];
    }
    return rx::FeedVisualisation(&unit, frames.data(), 600, -1, 0, 0, 0, 16, nullptr);
  };
  Open([&](HWND d) {
    D* dlg = Dialog(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->correlator(), nullptr);
    EXPECT_FALSE(Checked(d, D::kCorrelator));
    EXPECT_EQ(feed(1.0f), 0) << "no window takes the playback's blocks";
    Click(d, D::kCorrelator);
    CVisuDlg* c = dlg->correlator();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Checked(d, D::kCorrelator));
    EXPECT_FLOAT_EQ(P(23), 1.0f);
    EXPECT_EQ(c->Kind(), CVisuDlg::kPhaseScope);
    EXPECT_EQ(c->FftLength(), 2048);
    EXPECT_EQ(c->SampleRate(), 44100);
    HWND w = c->GetSafeHwnd();
    const RECT dr = rectOf(d), cr = rectOf(w);
    const int side = (dr.bottom - dr.top) * 2 / 3;
    EXPECT_EQ(cr.right - cr.left, side);
    EXPECT_EQ(cr.bottom - cr.top, side);
    EXPECT_EQ(cr.top, dr.top);
    EXPECT_EQ(cr.left, dr.right) << "room on the right";
    // A mono sound stands on the vertical centre line, opposite channels
    // lie on the horizontal one.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    const RECT p = c->PlotRect();
    ASSERT_GT(p.right - p.left, 20);
    ASSERT_GT(p.bottom - p.top, 20);
    const int ox = origin.x - cr.left + p.left, oy = origin.y - cr.top + p.top;
    const RECT client{0, 0, p.right - p.left, p.bottom - p.top};
    const QRect plot(ox, oy, client.right, client.bottom);
    struct Case {
      float right;
      bool vertical;
    } cases[] = {{1.0f, true}, {-1.0f, false}};
    for (const Case& k : cases) {
      SCOPED_TRACE(k.right);
      EXPECT_EQ(feed(k.right), 600);
      c->Tick();
      ASSERT_EQ(c->ShownFrames().size(), 2u * CVisuDlg::kFramesPerRead);
      // The 500 frames that end at the newest one read (the one before the
      // last written): frames 99 to 598 of 600.
      EXPECT_FLOAT_EQ(c->ShownFrames()[0], 0.8f * 0.99f - 0.4f);
      EXPECT_FLOAT_EQ(c->ShownFrames()[2 * 499], 0.8f * 0.98f - 0.4f);
      const QRect ink = ui::testing::InkBox(ui::testing::Snapshot(w), plot, CVisuDlg::kTraceColour);
      ASSERT_FALSE(ink.isEmpty());
      if (k.vertical) {
        EXPECT_EQ(ink.width(), 1);
        EXPECT_EQ(ink.left(), ox + client.right / 2);
        EXPECT_GT(ink.height(), client.bottom / 4);
      } else {
        EXPECT_EQ(ink.height(), 1);
        EXPECT_EQ(ink.top(), oy + client.bottom / 2);
        EXPECT_GT(ink.width(), client.right / 4);
      }
    }
    // Moved, the dialog takes its correlator along at its size; near the
    // right edge of the screen the correlator goes to its left.
    SetWindowPos(d, nullptr, 10, dr.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT moved = rectOf(w);
    EXPECT_EQ(moved.left, 10 + dr.right - dr.left);
    EXPECT_EQ(moved.top, dr.top + 20);
    EXPECT_EQ(moved.right - moved.left, side);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    SetWindowPos(d, nullptr, screen - (dr.right - dr.left) - 10, dr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const RECT nearEdge = rectOf(d);
    moved = rectOf(w);
    EXPECT_EQ(moved.right, nearEdge.left);
    EXPECT_EQ(moved.top, nearEdge.top);
    Grab(d, "correlator");
    // Closed by the user: the button follows, the effect still wants it.
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(dlg->correlator(), nullptr);
    EXPECT_FALSE(Checked(d, D::kCorrelator));
    EXPECT_FLOAT_EQ(P(23), 1.0f);
    EXPECT_EQ(feed(1.0f), 0) << "a closed correlator takes no more blocks";
    // The button twice: open, then closed and forgotten by the effect.
    Click(d, D::kCorrelator);
    EXPECT_NE(dlg->correlator(), nullptr);
    Click(d, D::kCorrelator);
    EXPECT_EQ(dlg->correlator(), nullptr);
    EXPECT_FLOAT_EQ(P(23), 0.0f);
    Click(d, D::kCorrelator);
    Click(d, IDOK);
  });
  EXPECT_EQ(feed(1.0f), 0) << "OK closed the correlator";
  EXPECT_FLOAT_EQ(P(23), 1.0f);
  // The next opening brings it back.
  bool reopened = false;
  Open([&](HWND d) {
    reopened = Dialog(d)->correlator() != nullptr && Checked(d, D::kCorrelator);
    Click(d, IDCANCEL);
  });
  EXPECT_TRUE(reopened);
  EXPECT_EQ(feed(1.0f), 0) << "Cancel closed the correlator";
}

// The playback goes on while the user opens and closes the correlator: the
// mixing thread hands its blocks over all the while, and a closing window
// neither takes one after it went nor waits for one forever.
TEST_F(StereoEnhancerDialog, TheCorrelatorOpensAndClosesWhileThePlaybackFeedsIt) {
  effect_->SetParameterValueById(23, 0);
  std::atomic<bool> stop{false};
  auto project = std::make_unique<rx::ProjektInfo>();
  project->pi_Kind = rx::kProjektWave;
  rx::AudioOutUnit unit;
  unit.project = project.get();
  unit.framesPerBuffer = 441;
  unit.channels = 2;
  std::thread playback([&] {
    std::vector<float> frames(2 * 441, 0.25f);
    while (!stop.load()) (void)rx::FeedVisualisation(&unit, frames.data(), 441, -1, 0, 0, 0, 16, nullptr);
  });
  Open([&](HWND d) {
    D* dlg = Dialog(d);
    ASSERT_NE(dlg, nullptr);
    for (int round = 0; round < 8; ++round) {
      Click(d, D::kCorrelator);
      CVisuDlg* c = dlg->correlator();
      ASSERT_NE(c, nullptr);
      for (int i = 0; i < 5; ++i) {
        c->Tick();
        ui::testing::Pump();
      }
      // Half the rounds the user closes the window itself, half the button.
      if (round % 2 == 0) SendMessage(c->GetSafeHwnd(), WM_CLOSE, 0, 0);
      else Click(d, D::kCorrelator);
      EXPECT_EQ(dlg->correlator(), nullptr);
    }
    Click(d, D::kCorrelator);
    ASSERT_NE(dlg->correlator(), nullptr);
    Click(d, IDOK);
  });
  stop = true;
  playback.join();
  std::vector<float> frames(2 * 441, 0.25f);
  EXPECT_EQ(rx::FeedVisualisation(&unit, frames.data(), 441, -1, 0, 0, 0, 16, nullptr), 0)
      << "OK closed the correlator";
}

}  // namespace

// The band graph: its handles sit at the split frequencies, drag them
// within their limits and push each other, hide with multiband mode off;
// the bands are painted with the soloed band's outline alone.
TEST_F(StereoEnhancerDialog, BandGraphHandlesDragTheSplits) {
  effect_->SetParameterValueById(4, 2);  // logarithmic frequency axis
  Open([&](HWND d) {
    D* dialog = Dialog(d);
    ASSERT_NE(dialog, nullptr);
    CQV_PointField* field = dialog->bandGraph();
    ASSERT_NE(field, nullptr);
    HWND f = field->GetSafeHwnd();
    ASSERT_NE(f, nullptr);
    ui::testing::Pump();
    (void)ui::testing::Snapshot(d);  // the first paint places the handles
    const EnhancerBandGraph& g = dialog->bandGraphRecords();
    const int left = g.Plot().left;
    ASSERT_GT(g.Width(), 100);
    // At 44100 Hz the log axis runs from 21.5 Hz to 22050 Hz.
    EXPECT_NEAR(dialog->CrossoverXToFrequency(0, false), 21.53, 0.01);
    EXPECT_NEAR(dialog->CrossoverXToFrequency(g.Width(), false), 22050, 0.5);
    EXPECT_NEAR(dialog->CrossoverXToFrequency(g.Width() / 2.0, true), 11025, 0.5);
    double pos[2];
    field->GetPointPos(0, pos);
    EXPECT_EQ(pos[0], dialog->CrossoverFrequencyToX(400, false));
    EXPECT_EQ(pos[1], 6.0);
    field->GetPointPos(1, pos);
    EXPECT_EQ(pos[0], dialog->CrossoverFrequencyToX(8000, false));
    const int y = field->ValueToPixel(0, 6.0).y;
    const auto handleAt = [&](int index) {
      ui::testing::Advance(1000);  // no press counts as a double click
      double p[2];
      field->GetPointPos(index, p);
      return POINT{field->ValueToPixel(p[0], p[1]).x, y};
    };
    // The lower handle dragged past the upper one pushes it along.
    const int x3k = left + dialog->CrossoverFrequencyToX(3000, false);
    const int x10k = left + dialog->CrossoverFrequencyToX(10000, false);
    ui::testing::Drag(f, handleAt(0), POINT{x10k, y});
    EXPECT_NEAR(P(1), dialog->CrossoverXToFrequency(x10k - left, false), 1.0);
    EXPECT_GT(P(1), 9000.0f);
    EXPECT_EQ(P(2), P(1));
    field->GetPointPos(1, pos);
    EXPECT_EQ(pos[0], dialog->CrossoverFrequencyToX(P(2), false));
    EXPECT_EQ(Text(d, D::kFreqEdit1), std::to_string(static_cast<int>(P(1))));
    // The upper one dragged below the lower pulls it down.
    ui::testing::Drag(f, handleAt(1), POINT{x3k, y});
    EXPECT_LT(P(2), 3100.0f);
    EXPECT_EQ(P(1), P(2));
    // Towards the edges each stops inside its limits.
    const struct {
      int index;
      int to;
      int param;
      float low, high;
    } edges[] = {{0, left + 1, 1, 75, 88}, {1, left + 1, 2, 125, 146},
                 {1, left + g.Width(), 2, 16300, 19000}, {0, left + g.Width(), 1, 15400, 18000}};
    for (const auto& e : edges) {
      const POINT from = handleAt(e.index);
      // Eight pixels a step: each stop lies within a step of its limit.
      ui::testing::Drag(f, from, POINT{e.to, y}, std::abs(e.to - from.x) / 8);
      EXPECT_GE(P(e.param), e.low) << e.index << " to " << e.to;
      EXPECT_LE(P(e.param), e.high) << e.index << " to " << e.to;
    }
    EXPECT_GE(P(2), P(1));
    // Solo on the high band with blending: only its outline, light blue.
    Click(d, D::kSoloBand3);
    rx::QVGUIUtils().EnableMsimg32(1);
    if (rx::QVGUIUtils().GetAlphaBlend() != nullptr) {
      field->Invalidate(FALSE);
      const QImage shot = ui::testing::Snapshot(f);
      const QRect plot(g.Plot().left, g.Plot().top, g.Width(), g.Plot().bottom - g.Plot().top);
      EXPECT_FALSE(ui::testing::InkBox(shot, plot, RGB(169, 228, 255)).isEmpty());
      EXPECT_TRUE(ui::testing::InkBox(shot, plot, RGB(255, 25, 25)).isEmpty());
      // The dotted split lines.
      EXPECT_FALSE(ui::testing::InkBox(shot, plot, RGB(255, 230, 0)).isEmpty());
      ui::testing::SaveSnapshot(shot, "enhancer-band-graph");
      rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", "enhancer-band-graph");
    }
    Grab(d, "band-graph");
    // Multiband off: handles hidden, no split texts, drags do nothing.
    Toggle(d, D::kMultiband);
    (void)ui::testing::Snapshot(d);
    EXPECT_TRUE(field->Point(0)->hidden);
    EXPECT_TRUE(field->Point(1)->hidden);
    EXPECT_EQ(Text(d, D::kSplitText1), "-");
    const QImage off = ui::testing::Snapshot(f);
    const QRect plot(g.Plot().left, g.Plot().top, g.Width(), g.Plot().bottom - g.Plot().top);
    EXPECT_TRUE(ui::testing::InkBox(off, plot, RGB(255, 230, 0)).isEmpty());
    const float before = P(1);
    field->SetPointHidden(0, FALSE);
    ui::testing::Drag(f, handleAt(0), POINT{left + 40, y});
    EXPECT_EQ(P(1), before);
    Click(d, IDOK);
  }, 60000);  // every step of a drag redesigns the crossovers: slow under the sanitizers
}

// A split handle may stand on its limits but not a step past them: the
// lower split 75..18000 Hz, the upper 125..19000 Hz. The rows' rates put
// a limit exactly on the graph's first or last column (log axis: column 0
// is rate / 2048; linear axis: the last column is rate / 2).
TEST_F(StereoEnhancerDialog, TheSplitHandlesStopOnTheirLimitsInclusive) {
  const struct {
    int rate;
    bool linear;
    int handle;
    int column;  // from the left edge, or from the right when linear
    BOOL allowed;
  } cases[] = {
      {153600, false, 0, 0, TRUE},  {153600, false, 0, -1, FALSE},  // 75 Hz
      {256000, false, 1, 0, TRUE},  {256000, false, 1, -1, FALSE},  // 125 Hz
      {36000, true, 0, 0, TRUE},    {36000, true, 0, 1, FALSE},     // 18000 Hz
      {38000, true, 1, 0, TRUE},    {38000, true, 1, 1, FALSE},     // 19000 Hz
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, handle " << c.handle << ", column " << c.column);
    effect_->SetProperty(1, c.rate);
    effect_->SetParameterValueById(4, c.linear ? 1 : 2);
    BOOL allowed = -1;
    Open([&](HWND d) {
      D* dialog = Dialog(d);
      ASSERT_NE(dialog, nullptr);
      (void)ui::testing::Snapshot(d);
      const EnhancerBandGraph& g = dialog->bandGraphRecords();
      ASSERT_GT(g.Width(), 100);
      ASSERT_EQ(g.Linear(), c.linear);
      const double position[2] = {static_cast<double>(c.linear ? g.Width() + c.column : c.column), 6.0};
      allowed = dialog->CanMovePoint(c.handle, position);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(allowed, c.allowed);
  }
}

namespace {

using namespace rx;

struct WidthShown {
  ProjektInfo* project = nullptr;
  int control = 0;
  float value = -1.0f;
  int count = 0;
};
WidthShown g_widthShown;
void RecordMixerControl(ProjektInfo* project, int control, float value) {
  g_widthShown = WidthShown{project, control, value, g_widthShown.count + 1};
}

// Opened from the mixer's master section, the middle band's width typed in
// the dialog also goes to the mixer's own width control; from elsewhere, or
// for a project the mixer does not show, it does not.
class EnhancerInTheMixer : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    InstallDynamicsDialogs();
    SetMixerControlValueSink(&RecordMixerControl);
  }
  void TearDown() override {
    SetMixerControlValueSink(nullptr);
    SelectProjectMixState(nullptr);
    RemoveDynamicsDialogs();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ProjectTest::TearDown();
  }
};

TEST_F(EnhancerInTheMixer, TheMiddleWidthGoesToTheMixersWidthControl) {
  const struct Case {
    const char* name;
    int kind;
    bool mixerShowsIt;
    const char* typed;
    float shown;  // -1: nothing sent
  } cases[] = {
      {"mixer master, 150 %", 4, true, "150", 0.75f},
      {"mixer master, 0 %", 4, true, "0", 0.0f},
      {"mixer track", 3, true, "150", -1.0f},
      {"another project in the mixer", 4, false, "150", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* arr = Arrangement("a", 1);
    ASSERT_NE(arr, nullptr);
    CAudioEffect** master = effects::GetMasterFxChain(arr, true);
    ASSERT_TRUE(master != nullptr && effects::EnsureMasterAudioFXChain(arr));
    auto* enhancer = dynamic_cast<CMultibandEnhancer*>(InsertEffectIntoChain(*master, 235, 0));
    ASSERT_NE(enhancer, nullptr);
    SelectProjectMixState(c.mixerShowsIt ? arr : nullptr);
    g_widthShown = WidthShown{};
    {
      // As the mixer's slot opens it: the effect asks its engine.
      EffectDialogContext context;
      context.kind = c.kind;
      context.number = c.kind == 3 ? 0 : -1;
      std::vector<WidthShown> seen;
      ui::testing::ModalGuard guard(
          [&](HWND d) {
            g_widthShown = WidthShown{};
            // The edit tells its change as typing does.
            SetDlgItemText(d, D::kStereoEdit2, c.typed);
            seen.push_back(g_widthShown);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          },
          5000);
      EXPECT_EQ(enhancer->OpenDialog(&context), 2);
      ASSERT_EQ(seen.size(), 1u);
      g_widthShown = seen[0];
      EXPECT_EQ(context.project, c.mixerShowsIt ? arr : nullptr) << "the project comes back";
    }
    if (c.shown < 0) {
      EXPECT_EQ(g_widthShown.count, 0);
    } else {
      EXPECT_EQ(g_widthShown.count, 1);
      EXPECT_EQ(g_widthShown.project, arr);
      EXPECT_EQ(g_widthShown.control, kMixerWidthControl);
      EXPECT_FLOAT_EQ(g_widthShown.value, c.shown);
    }
    SelectProjectMixState(nullptr);
    CloseAllProjekte(0);
  }
}

}  // namespace

namespace {

// Every band's width, pan and gain controls at both ends, the middle and
// beyond: the one parameter of that band moves, no other band's, and the
// band's knob and edit show it.
TEST_F(StereoEnhancerDialog, EveryBandControlAtItsEndsMovesOnlyItsOwnBand) {
  enum Kind { kSlider, kKnob, kEdit };
  struct Row {
    Kind kind;
    int id;
    int position;       // slider or knob
    const char* typed;  // edit
    int param;
    float value;
    int textId;  // 0: none
    const char* text;
    int knobId;  // 0: none
    int knobAt;
  };
  const Row rows[] = {
      // The width sliders: the width itself, the edit with one decimal.
      {kSlider, D::kStereoSlider1, 0, nullptr, 12, 0, D::kStereoEdit1, "  0.0", D::kStereoKnob1, 0},
      {kSlider, D::kStereoSlider1, 200, nullptr, 12, 200, D::kStereoEdit1, "200.0", D::kStereoKnob1, 200},
      {kSlider, D::kStereoSlider2, 0, nullptr, 13, 0, D::kStereoEdit2, "  0.0", D::kStereoKnob2, 0},
      {kSlider, D::kStereoSlider2, 100, nullptr, 13, 100, D::kStereoEdit2, "100.0", D::kStereoKnob2, 100},
      {kSlider, D::kStereoSlider2, 200, nullptr, 13, 200, D::kStereoEdit2, "200.0", D::kStereoKnob2, 200},
      {kSlider, D::kStereoSlider3, 0, nullptr, 14, 0, D::kStereoEdit3, "  0.0", D::kStereoKnob3, 0},
      {kSlider, D::kStereoSlider3, 200, nullptr, 14, 200, D::kStereoEdit3, "200.0", D::kStereoKnob3, 200},
      // The width knobs.
      {kKnob, D::kStereoKnob1, 0, nullptr, 12, 0, D::kStereoEdit1, "0.0", 0, 0},
      {kKnob, D::kStereoKnob1, 200, nullptr, 12, 200, D::kStereoEdit1, "200.0", 0, 0},
      {kKnob, D::kStereoKnob2, 0, nullptr, 13, 0, D::kStereoEdit2, "0.0", 0, 0},
      {kKnob, D::kStereoKnob3, 200, nullptr, 14, 200, D::kStereoEdit3, "200.0", 0, 0},
      {kKnob, D::kStereoKnob3, 0, nullptr, 14, 0, D::kStereoEdit3, "0.0", 0, 0},
      // The pan knobs run the other way: 200 - position.
      {kKnob, D::kPanKnob1, 0, nullptr, 15, 200, D::kPanRight1, "-90", 0, 0},
      {kKnob, D::kPanKnob1, 200, nullptr, 15, 0, D::kPanLeft1, "-90", 0, 0},
      {kKnob, D::kPanKnob2, 0, nullptr, 16, 200, D::kPanRight2, "-90", 0, 0},
      {kKnob, D::kPanKnob2, 100, nullptr, 16, 100, D::kPanLeft2, "0", 0, 0},
      {kKnob, D::kPanKnob3, 0, nullptr, 17, 200, D::kPanRight3, "-90", 0, 0},
      {kKnob, D::kPanKnob3, 200, nullptr, 17, 0, D::kPanLeft3, "-90", 0, 0},
      // The gain knobs over the gain's range -6..6.
      {kKnob, D::kGainKnob1, 0, nullptr, 20, -6, D::kGainEdit1, " -6.0", 0, 0},
      {kKnob, D::kGainKnob1, 200, nullptr, 20, 6, D::kGainEdit1, "  6.0", 0, 0},
      {kKnob, D::kGainKnob2, 100, nullptr, 21, 0, D::kGainEdit2, "  0.0", 0, 0},
      {kKnob, D::kGainKnob2, 200, nullptr, 21, 6, D::kGainEdit2, "  6.0", 0, 0},
      {kKnob, D::kGainKnob3, 0, nullptr, 22, -6, D::kGainEdit3, " -6.0", 0, 0},
      {kKnob, D::kGainKnob3, 200, nullptr, 22, 6, D::kGainEdit3, "  6.0", 0, 0},
      // The width edits, held to 0..200; ten characters are read.
      {kEdit, D::kStereoEdit1, 0, "0", 12, 0, 0, nullptr, D::kStereoKnob1, 0},
      {kEdit, D::kStereoEdit1, 0, "200", 12, 200, 0, nullptr, D::kStereoKnob1, 200},
      {kEdit, D::kStereoEdit1, 0, "201", 12, 200, 0, nullptr, D::kStereoKnob1, 200},
      {kEdit, D::kStereoEdit2, 0, "-1", 13, 0, 0, nullptr, D::kStereoKnob2, 0},
      {kEdit, D::kStereoEdit2, 0, "199.5", 13, 199.5f, 0, nullptr, D::kStereoKnob2, 199},
      {kEdit, D::kStereoEdit2, 0, "abc", 13, 0, 0, nullptr, D::kStereoKnob2, 0},
      {kEdit, D::kStereoEdit3, 0, "00000000001234", 14, 0, 0, nullptr, D::kStereoKnob3, 0},
      {kEdit, D::kStereoEdit3, 0, "1", 14, 1, 0, nullptr, D::kStereoKnob3, 1},
      {kEdit, D::kStereoEdit3, 0, "99999999999999", 14, 200, 0, nullptr, D::kStereoKnob3, 200},
      // The gain edits, held to the gain's range; the knob climbs with it.
      {kEdit, D::kGainEdit1, 0, "6", 20, 6, 0, nullptr, D::kGainKnob1, 200},
      {kEdit, D::kGainEdit1, 0, "6.5", 20, 6, 0, nullptr, D::kGainKnob1, 200},
      {kEdit, D::kGainEdit2, 0, "-6", 21, -6, 0, nullptr, D::kGainKnob2, 0},
      {kEdit, D::kGainEdit2, 0, "-7", 21, -6, 0, nullptr, D::kGainKnob2, 0},
      {kEdit, D::kGainEdit2, 0, "1.5", 21, 1.5f, 0, nullptr, D::kGainKnob2, 125},
      {kEdit, D::kGainEdit3, 0, "abc", 22, 0, 0, nullptr, D::kGainKnob3, 100},
      {kEdit, D::kGainEdit3, 0, "-3", 22, -3, 0, nullptr, D::kGainKnob3, 50},
  };
  auto knobAt = [](HWND d, int id) {
    auto* k = dynamic_cast<rx::CQV_Knob*>(CWnd::FromHandlePermanent(GetDlgItem(d, id)));
    EXPECT_NE(k, nullptr) << id;
    return k != nullptr ? k->GetPos() : -1;
  };
  Open([&](HWND d) {
    for (const Row& r : rows) {
      SCOPED_TRACE(::testing::Message() << "control " << r.id << " at " << r.position << " typed "
                                        << (r.typed ? r.typed : "-"));
      std::map<int, float> before;
      for (int id = 12; id <= 22; ++id) before[id] = P(id);
      switch (r.kind) {
        case kSlider: Move(d, r.id, r.position); break;
        case kKnob: EXPECT_EQ(Knob(d, r.id, r.position), 1); break;
        case kEdit: Type(d, r.id, r.typed); break;
      }
      EXPECT_EQ(P(r.param), r.value);
      for (const auto& [id, v] : before) {
        if (id != r.param) {
          EXPECT_EQ(P(id), v) << "parameter " << id << " moved too";
        }
      }
      if (r.textId != 0) {
        EXPECT_EQ(Text(d, r.textId), r.text);
      }
      if (r.knobId != 0) {
        EXPECT_EQ(knobAt(d, r.knobId), r.knobAt);
      }
    }
    Click(d, IDOK);
  });
  // OK keeps the last values, and the next opening shows them.
  EXPECT_EQ(P(12), 200.0f);
  EXPECT_EQ(P(22), -3.0f);
  Open([&](HWND d) {
    EXPECT_EQ(knobAt(d, D::kStereoKnob1), 200);
    EXPECT_EQ(knobAt(d, D::kStereoKnob3), 200);
    EXPECT_EQ(knobAt(d, D::kPanKnob1), 200);
    EXPECT_EQ(knobAt(d, D::kPanKnob3), 200);
    EXPECT_EQ(knobAt(d, D::kGainKnob3), 50);
    EXPECT_EQ(Text(d, D::kStereoEdit3), "200.0");
    Click(d, IDCANCEL);
  });
}

// What the dialog shows at OK it shows again at the next opening: every
// fader moved, OK, the dialog opened again.
TEST_F(StereoEnhancerDialog, EveryFaderMovedComesBackAtTheNextOpening) {
  std::vector<std::string> atOk, reopened;
  int moved = 0;
  Open([&](HWND d) {
    moved = dialogroundtrip::MoveEveryBar(d, 0.3);
    atOk = dialogroundtrip::Controls(d);
    Click(d, IDOK);
  });
  EXPECT_GT(moved, 0);
  Open([&](HWND d) {
    reopened = dialogroundtrip::Controls(d);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(reopened, atOk);
}

}  // namespace
