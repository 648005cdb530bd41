// The FFT processor opened as the program opens it: the rack's spectral
// simulation module asks its FFT filter for its dialog (context kind 9), the
// engine makes it, and the test drives it as a user does: faders and edits
// against the filter's parameters, the pens, the shortcuts, the curve as
// text, drawing with the mouse, the axes and the scale options, the preset
// list over a folder of fixed files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/tooltip.h"
#include "effectui/fftproc/realtime_filter_values.h"
#include "effectui/fftproc/axis_scaling_window.h"
#include "effectui/rack/simulation_module.h"
#include "engine/playback/playback_queue.h"
#include "effectui/services/effect_preset_list.h"
#include "effectui/tests/rack_fixture.h"
#include "guikit/skin/skin_pictures.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/visibility.h"
#include "platform/ui/win/clipboard.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// The row the window shows owner index `index` of `count` values at: the
// column's first index loaded it.
int ShownRow(const HV_Freehand& g, int curve, int index, int count) {
  const int c = g.ColumnOfIndex(index, count);
  if (c < 0) return -1;
  return static_cast<int>(g.Points(curve)[static_cast<size_t>(c - g.PlotRect().left)].row);
}
int FirstIndexOfColumn(const HV_Freehand& g, int index, int count) {
  const int c = g.ColumnOfIndex(index, count);
  while (index > 0 && g.ColumnOfIndex(index - 1, count) == c) --index;
  return index;
}


namespace pf = rx::platform;
using D = CDSP9;
using B = CSpectralSimulationModule::Button;

constexpr const char* kSkin =
    "[SpectralSimulation]\r\nborder=0,0,300,100\r\nBypassBtn=2,2,14,14\r\nPresetBtn=16,2,28,14\r\n"
    "LearnBtn=30,2,42,14\r\nSaveBtn=44,2,56,14\r\nEditBtn=58,2,70,14\r\nSpectrumDisplay=150,5,295,95\r\n"
    "PresetTxt=2,20,140,32\r\nMixTxt=2,34,140,46\r\nVolumeKnb=2,50,32,80\r\nMixFader=40,60,140,72\r\n"
    "MixFaderThumb=8,12\r\n"
    "[audiofxrack]\r\nborder=0,100,300,130\r\nResetBtn=5,105,45,120\r\nCloseBtn=50,105,70,120\r\n"
    "OKBtn=75,105,115,120\r\nHelpBtn=120,105,140,120\r\n";

class FftProcessorDialog : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    home_ = rx::ScratchFolder() + "/rx-fftproc-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    pf::ClearProfileCache();
    std::filesystem::create_directories(EffectPresetList::Folder());
    previous_ = pf::SetUserBridge(&bridge_);
    UseSkin(kSkin, 300, 130);
    InstallFftProcessorDialog();
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    compound_ = new CCompoundDenoisDehiss(363);
    ASSERT_EQ(chain_->AppendEffect(compound_), 0);
    filter_ = compound_->Filter();
    ASSERT_NE(filter_, nullptr);
  }
  void TearDown() override {
    RackTest::TearDown();
    chain_->Release();
    RemoveFftProcessorDialog();
    pf::SetUserBridge(previous_);
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    pf::ClearProfileCache();
  }
  float P(int id) { return filter_->GetParameterValueById(id); }
  std::vector<float> Curve(int n = 1024) {
    std::vector<float> v(static_cast<size_t>(n));
    filter_->ReadBufferParameter(v.data(), 10, n * 4);
    return v;
  }
  void SetCurve(const std::vector<float>& v) {
    auto* data = static_cast<float*>(filter_->GetBufferData(10, static_cast<int32_t>(v.size()), nullptr));
    ASSERT_NE(data, nullptr);
    std::copy(v.begin(), v.end(), data);
  }
  // Opens the rack's module, presses its edit button and runs `act` in the
  // FFT processor while it runs modally.
  void Edit(std::function<void(HWND, CDSP9&)> act) {
    filter_->SetSwitchFlags(filter_->GetSwitchFlags() & ~0x3u, true);
    CAudioEffect* chain = chain_;
    ASSERT_TRUE(ShowAudioFXRack({kSpectralSimulationModule}, &chain));
    auto* m = dynamic_cast<CSpectralSimulationModule*>(GetAudioFXRackModule(kSpectralSimulationModule));
    ASSERT_NE(m, nullptr);
    bool ran = false;
    OnModalLoop(
        [&](HWND dlg) {
          auto* d = dynamic_cast<CDSP9*>(CWnd::FromHandlePermanent(dlg));
          if (d == nullptr) return;
          ran = true;
          act(dlg, *d);
          if (IsWindow(dlg)) Click(dlg, IDCANCEL);
        },
        8000);
    rack_test::ClickControl(&m->ButtonAt(B::kEditBtn));
    EXPECT_TRUE(ran) << "the FFT processor did not open";
    OnModalLoop({});
    CloseAudioFXRack();
    ui::testing::Pump();
  }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A click of the mouse button on the middle of the dialog's control, as
  // the user gives it.
  static void MouseClick(HWND dlg, int id, int button) {
    HWND control = GetDlgItem(dlg, id);
    ASSERT_NE(control, nullptr) << id;
    RECT r{};
    GetClientRect(control, &r);
    ui::testing::Click(control, POINT{r.right / 2, r.bottom / 2}, button);
  }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static void Move(HWND dlg, int id, int position) {
    HWND bar = GetDlgItem(dlg, id);
    const int max = static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0));
    SendMessage(bar, TBM_SETPOS, TRUE, max - position);
    SendMessage(dlg, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(bar));
  }
  static int Fader(HWND dlg, int id) {
    HWND bar = GetDlgItem(dlg, id);
    return static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0) - SendMessage(bar, TBM_GETPOS, 0, 0));
  }
  static bool Visible(HWND dlg, int id) {
    HWND w = GetDlgItem(dlg, id);
    return w != nullptr && (GetWindowLongPtr(w, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  int FileDialogsAsked() const {
    const auto q = bridge_.Questions();
    return static_cast<int>(std::count_if(q.begin(), q.end(), [](const pf::ScriptedUserBridge::Asked& a) {
      return a.kind == pf::ScriptedUserBridge::Asked::kFileDialog;
    }));
  }
  void Preset(const std::string& name, const std::string& text) {
    std::ofstream(EffectPresetList::Folder() + name, std::ios::binary) << text;
    pf::ClearProfileCache();
  }
  static void Grab(HWND dlg, const char* name) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", std::string("realtime-filter-window-") + name);
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", std::string("realtime-filter-window-") + name);
    const char* stem = std::getenv("RX_DIALOG_GRAB");
    if (!stem) return;
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    const std::string command = std::string("import -window root '") + stem + "-" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    (void)dlg;
  }

  std::string home_;
  pf::ScriptedUserBridge bridge_;
  pf::UserBridge* previous_ = nullptr;
  CAudioEffChain* chain_ = nullptr;
  CCompoundDenoisDehiss* compound_ = nullptr;
  CVirtualFFT_Filter* filter_ = nullptr;
};

// The position tip on a notes axis names the nearest note and the signed
// deviation in cents: above the note with "+", below it with "-" and the
// amount, up to half a semitone either way, and across the octaves.
TEST(FftProcessorTips, TheNoteTipCarriesTheSignedCentsOfTheNearestNote) {
  struct Case {
    double frequency, db;
    const char* tip;
  };
  const Case cases[] = {
      {440.0, 0.0, "A3 + 0 Cent, 0.00 dB"},       {445.0, -3.5, "A3 + 20 Cent, -3.50 dB"},
      {435.0, -3.5, "A3 - 20 Cent, -3.50 dB"},    {452.0, 1.25, "A3 + 47 Cent, 1.25 dB"},
      {428.0, -12.25, "A3 - 48 Cent, -12.25 dB"}, {453.0, 0.0, "A#3 - 50 Cent, 0.00 dB"},
      {466.16, 0.0, "A#3 + 0 Cent, 0.00 dB"},     {523.25, 0.0, "C4 + 0 Cent, 0.00 dB"},
      {880.0, 0.0, "A4 + 0 Cent, 0.00 dB"},       {220.0, 0.0, "A2 + 0 Cent, 0.00 dB"},
      {415.3, 0.0, "G#3 + 0 Cent, 0.00 dB"},      {27.5, -40.0, "A-1 + 0 Cent, -40.00 dB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fft_processor::FormatNoteTip(c.frequency, c.db), c.tip) << c.frequency << " Hz";
  }
}

TEST_F(FftProcessorDialog, FromTheRackTheLearningControlsStayHiddenAndTheSourceBecomesTheFile) {
  ASSERT_FLOAT_EQ(P(43), -1.0f);
  filter_->SetParameterValueById(53, 5.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    for (int id : {D::kLearn, D::kFrameCloner, D::kSourceFile, D::kSourceInput, D::kDestructOptions})
      EXPECT_FALSE(Visible(dlg, id)) << id;
    for (int id : {D::kCloneFader, D::kCloneEdit, D::kLevelFader, D::kGraph}) EXPECT_TRUE(Visible(dlg, id)) << id;
    // What counts as shown is what the screen shows, the hidden ones too.
    EXPECT_EQ(ui::testing::ScreenDisagreements(dlg), std::vector<HWND>{});
    char caption[64] = {};
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "FFT Filter Realtime");
    EXPECT_FLOAT_EQ(P(43), 0.0f) << "an undecided source becomes the file";
    EXPECT_FLOAT_EQ(P(53), 4.0f) << "the analysis runs when the dialog opens";
    // Pen 1 on the left button, pen 5 on the right.
    EXPECT_EQ(d.penState(0), 1);
    EXPECT_EQ(d.penState(4), 2);
    EXPECT_EQ(d.graph().LeftToolMode(), 0);
    EXPECT_EQ(d.graph().RightToolMode(), 5);
    Grab(dlg, "fftproc");
  });
}

// The engine's graph lies where the dialog's graph lies, in the dark
// colours, with pens made for the time the dialog is open; the big frame
// fills the space between the preset row and the button row, behind
// everything.
// The processor as it opens from the rack: graph, scales, pens, presets
// and buttons in their places, with their colours and texts.
TEST_F(FftProcessorDialog, ItOpensAsRecorded) {
  Edit([&](HWND dlg, CDSP9&) {
    ui::testing::Pump();
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "fft-processor-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "fft-processor-opened");
  });
}

TEST_F(FftProcessorDialog, TheEnginesGraphAndTheBigFrameTakeTheirPlacesFromTheDialog) {
  Edit([&](HWND dlg, CDSP9& d) {
    auto place = [dlg](int id) {
      RECT r{};
      GetWindowRect(GetDlgItem(dlg, id), &r);
      MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    ASSERT_NE(d.engine(), nullptr);
    const GraphLayout& l = d.engine()->Graph().layout;
    const RECT graph = place(D::kGraph);
    EXPECT_EQ((std::vector<int>{l.workingRect.left, l.workingRect.top, l.workingRect.right, l.workingRect.bottom}),
              (std::vector<int>{graph.left, graph.top, graph.right, graph.bottom}));
    EXPECT_EQ(l.homeRect.left, graph.left);
    EXPECT_EQ(l.homeRect.bottom, graph.bottom);
    const RECT meter = place(D::kMeter);
    EXPECT_EQ(l.meterBars[0].x, meter.left - 1);
    EXPECT_EQ(l.meterBars[1].x, meter.left + 35);
    EXPECT_EQ(l.meterBars[1].y, meter.bottom);
    EXPECT_EQ(l.colours[kGraphBackground], RGB(21, 29, 50));
    for (HGDIOBJ h : {d.graphTools().handles[GraphTools::kGrid], d.graphTools().handles[GraphTools::kPlotBrush]})
      EXPECT_NE(h, nullptr);
    const RECT presets = place(D::kFramePresets), buttons = place(D::kFrameButtons), big = place(D::kFrameBig);
    ASSERT_LT(presets.bottom, buttons.top);
    EXPECT_EQ((std::vector<int>{big.left, big.top, big.right, big.bottom}),
              (std::vector<int>{buttons.left, presets.bottom, presets.right, buttons.top}));
    EXPECT_FALSE(Visible(dlg, D::kFrameBig)) << "the template keeps it hidden";
    for (int id : {D::kFramePresets, D::kFrameButtons}) EXPECT_TRUE(Visible(dlg, id)) << id;
    EXPECT_EQ(GetWindow(GetDlgItem(dlg, D::kFrameBig), GW_HWNDNEXT), nullptr) << "at the bottom of the z-order";
    Click(dlg, IDOK);
    for (HGDIOBJ h : d.graphTools().handles) EXPECT_EQ(h, nullptr) << "freed when the dialog ends";
  });
}

TEST_F(FftProcessorDialog, AnAllZeroCurveStartsFlatAndAnyAudibleValueIsKept) {
  const struct {
    float value;
    float expected;
  } cases[] = {{0.0f, 1.0f}, {-0.0000009f, 1.0f}, {1e-6f, 1e-6f}, {-2e-6f, -2e-6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<float> curve(2050, 0.0f);  // the whole buffer
    curve[700] = c.value;
    SetCurve(curve);
    Edit([](HWND, CDSP9&) {});
    const std::vector<float> after = Curve();
    EXPECT_FLOAT_EQ(after[700], c.expected);
    EXPECT_FLOAT_EQ(after[3], c.expected == 1.0f ? 1.0f : 0.0f);
  }
}

TEST_F(FftProcessorDialog, LevelAndCloneStrengthFollowFadersAndEdits) {
  Edit([&](HWND dlg, CDSP9&) {
    // The level: fader positions and typed texts.
    Move(dlg, D::kLevelFader, 0);
    EXPECT_FLOAT_EQ(P(7), -20.0f);
    EXPECT_EQ(GetDlgItemString(dlg, D::kLevelEdit), "-20");
    Move(dlg, D::kLevelFader, 40);
    EXPECT_FLOAT_EQ(P(7), 20.0f);
    const struct {
      const char* text;
      float level;
      int fader;
    } typed[] = {{"-50", -20.0f, 0}, {"7.9", 7.0f, 27}, {"abc", 0.0f, 20}, {"99999999999", 20.0f, 40},
                 {"20", 20.0f, 40},  {"21", 20.0f, 40},  {"19", 19.0f, 39},  {"-20", -20.0f, 0},
                 {"-21", -20.0f, 0}, {"-19", -19.0f, 1}, {"0", 0.0f, 20},    {"1", 1.0f, 21},
                 {"-1", -1.0f, 19},  {"-40", -20.0f, 0}, {"-41", -20.0f, 0}, {"12 dB and a long tail of text", 12.0f, 32}};
    for (const auto& t : typed) {
      SCOPED_TRACE(t.text);
      Type(dlg, D::kLevelEdit, t.text);
      EXPECT_FLOAT_EQ(P(7), t.level);
      EXPECT_EQ(Fader(dlg, D::kLevelFader), t.fader);
    }
    // The clone strength: the edit shows the percentage, the fader snaps to it.
    const struct {
      int position;
      const char* shown;
      float mix;
      int snapped;
    } clone[] = {{200, "100", 20.0f, 200}, {0, "5", 0.0f, 0}, {400, "200", 40.0f, 400}, {1, "5", 0.0f, 0},
                 {300, "150", 30.0f, 300}};
    for (const auto& c : clone) {
      SCOPED_TRACE(c.position);
      Move(dlg, D::kCloneFader, c.position);
      EXPECT_EQ(GetDlgItemString(dlg, D::kCloneEdit), c.shown);
      EXPECT_NEAR(P(1), c.mix, 1e-4);
      EXPECT_EQ(Fader(dlg, D::kCloneFader), c.snapped);
    }
    Type(dlg, D::kCloneEdit, "50");
    EXPECT_NEAR(P(1), 9.4736842f, 1e-4);
    // Typed percentages on both sides of 100 %, where the two laws meet,
    // and at the ends of the strength's range.
    const struct {
      const char* text;
      float mix;
      int fader;
    } percent[] = {{"100", 20.0f, 200}, {"99", 19.789474f, 197}, {"101", 20.2f, 202}, {"5", 0.0f, 0},
                   {"6", 0.2105263f, 2}, {"200", 40.0f, 400}, {"199", 39.8f, 398}};
    for (const auto& t : percent) {
      SCOPED_TRACE(t.text);
      Type(dlg, D::kCloneEdit, t.text);
      EXPECT_NEAR(P(1), t.mix, 1e-4);
      EXPECT_EQ(Fader(dlg, D::kCloneFader), t.fader);
    }
  });
}

// The bypass box, clicked, turns itself and the filter's bypass over; the
// way back switches the filter on.
TEST_F(FftProcessorDialog, TheBypassBoxTurnsTheFiltersBypassOver) {
  Edit([&](HWND dlg, CDSP9&) {
    ASSERT_NE(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    Click(dlg, D::kBypass);
    EXPECT_EQ(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    EXPECT_TRUE(filter_->IsBypassed());
    filter_->SetOn(false);
    Click(dlg, D::kBypass);
    EXPECT_NE(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    EXPECT_FALSE(filter_->IsBypassed());
    EXPECT_TRUE(filter_->IsOn());
  });
}

TEST_F(FftProcessorDialog, TheHiddenBypassFollowsTheFilterWithinHalfASecond) {
  Edit([&](HWND dlg, CDSP9&) {
    EXPECT_FALSE(Visible(dlg, D::kBypass));
    EXPECT_NE(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    filter_->SetOn(false);
    ui::testing::Advance(500);
    EXPECT_EQ(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    filter_->SetOn(true);
    ui::testing::Advance(500);
    EXPECT_NE(IsDlgButtonChecked(dlg, D::kBypass), BST_CHECKED);
    // Reset flattens the curve and the level, its fader and its edit.
    Type(dlg, D::kLevelEdit, "6");
    ASSERT_FLOAT_EQ(P(7), 6.0f);
    std::vector<float> curve(1024, 0.5f);
    SetCurve(curve);
    Click(dlg, D::kReset);
    EXPECT_FLOAT_EQ(P(7), 0.0f);
    EXPECT_FLOAT_EQ(Curve()[500], 1.0f);
    EXPECT_EQ(Fader(dlg, D::kLevelFader), 20);
    EXPECT_EQ(GetDlgItemString(dlg, D::kLevelEdit), "0");
    EXPECT_EQ(SendDlgItemMessage(dlg, D::kPresetList, CB_GETCURSEL, 0, 0), CB_ERR);
  });
}

TEST_F(FftProcessorDialog, OkStoresTheSelectedPresetNameAndEmptiesItWithoutOne) {
  Preset("Hall.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\nLevelFigure=3.000000\r\n");
  filter_->SetStringParameter("Old", 41, 0);
  auto name = [&] {
    char text[32] = {};
    filter_->ReadBufferParameter(text, 41, 25);
    return std::string(text);
  };
  Edit([&](HWND dlg, CDSP9&) { Click(dlg, IDOK); });
  EXPECT_EQ(name(), "");
  Edit([&](HWND dlg, CDSP9& d) {
    ASSERT_EQ(d.presetEntries().size(), 1u);
    SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, 0, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(D::kPresetList, CBN_SELCHANGE), 0);
    EXPECT_FLOAT_EQ(P(7), 3.0f);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, D::kErase)));
    Click(dlg, IDOK);
  });
  EXPECT_EQ(name(), "Hall");
  // The next opening selects it again, the first entry, and Erase with it.
  Edit([&](HWND dlg, CDSP9&) {
    EXPECT_EQ(SendDlgItemMessage(dlg, D::kPresetList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, D::kErase)));
    Click(dlg, IDOK);
  });
  EXPECT_EQ(name(), "Hall");
}

// A translated list text longer than the name's 256 bytes is cut after a
// whole character: half a character would never match a list text again.
TEST_F(FftProcessorDialog, OkCutsALongPresetNameAfterAWholeCharacter) {
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    std::string text, stored;
  } cases[] = {
      {std::string(253, 'a') + euro + "b", std::string(253, 'a') + euro},  // ends on byte 256
      {std::string(255, 'a') + euro + "b", std::string(255, 'a')},         // would end inside the euro
      {std::string(254, 'a') + "\xC3\xA9\xC3\xA9", std::string(254, 'a') + "\xC3\xA9"},
  };
  Preset("Wide.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\nLevelFigure=3.000000\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    Preset("translation.ini", "[Wide]\r\nname=" + c.text + "\r\n");
    Edit([&](HWND dlg, CDSP9& d) {
      ASSERT_EQ(d.presetEntries().size(), 1u);
      ASSERT_EQ(d.presetEntries()[0].text, c.text);
      SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, 0, 0);
      Click(dlg, IDOK);
    });
    char text[400] = {};
    filter_->ReadBufferParameter(text, 41, sizeof text - 1);
    EXPECT_EQ(std::string(text), c.stored);
  }
}

// The level typed into the edit reaches the curve through the filter's own
// rescaling, with no second one by the dialog while the engine's stage
// settings are as it applied them; typing the same level again changes
// nothing.
TEST_F(FftProcessorDialog, ATypedLevelScalesTheCurveThroughTheFilter) {
  SetCurve(std::vector<float>(1024, 0.5f));
  Edit([&](HWND dlg, CDSP9&) {
    const struct {
      const char* text;
      float factor;
    } typed[] = {{"-6", 0.50118723f}, {"6", 1.9952623f}, {"0", 1.0f}, {"0", 1.0f}};
    for (const auto& t : typed) {
      SCOPED_TRACE(t.text);
      Type(dlg, D::kLevelEdit, t.text);
      EXPECT_NEAR(Curve()[300], 0.5f * t.factor, 1e-5f);
      EXPECT_NEAR(P(9), t.factor, 1e-5f);
    }
  });
}

// The level axis' caption names dB only while the axis is in dB: linear
// factors have no unit. Opened linear, the axis spans linear factors.
TEST_F(FftProcessorDialog, TheLevelCaptionShowsOnlyOnADecibelAxis) {
  filter_->SetParameterValueById(23, 2.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    HV_Freehand& g = d.graph();
    Grab(dlg, "linear-level");
    // Opened linear: the axis spans the linear factors of parameters 51..52.
    double lo = 0, hi = 0;
    g.GetWholeRange(1, &lo, &hi);
    EXPECT_NEAR(lo, 1e-6, 1e-9);
    EXPECT_NEAR(hi, 1.41253754462275, 1e-6);
    g.GetVisibleRange(1, &lo, &hi);
    EXPECT_GT(lo, 0.0);
    EXPECT_LE(hi, 1.4126);
    // The factors at the grid lines in three significant digits ("0.857",
    // never "0.857143"), each a different number.
    (void)ui::testing::Snapshot(g.GetSafeHwnd());
    const std::vector<std::string> ys = g.AxisNumbers(1);
    ASSERT_GE(ys.size(), 2u);
    for (const std::string& y : ys) {
      const std::string mantissa = y.substr(0, y.find('e'));
      const size_t first = mantissa.find_first_of("123456789");
      const size_t digits = first == std::string::npos
                                ? 1
                                : std::count_if(mantissa.begin() + static_cast<std::ptrdiff_t>(first), mantissa.end(),
                                                [](char ch) { return ch >= '0' && ch <= '9'; });
      EXPECT_LE(digits, 3u) << y;
    }
    EXPECT_EQ(std::set<std::string>(ys.begin(), ys.end()).size(), ys.size());
    const struct {
      int mode;  // 0: as opened
      bool caption;
    } steps[] = {{0, false}, {HV_Freehand::kAxisDb, true}, {HV_Freehand::kAxisLinear, false}, {HV_Freehand::kAxisDb, true}};
    for (const auto& s : steps) {
      SCOPED_TRACE(s.mode);
      if (s.mode != 0) d.SetAxisMode(1, s.mode);
      (void)ui::testing::Snapshot(g.GetSafeHwnd());
      const RECT r = g.AxisLabelRect(1);
      EXPECT_EQ(r.right > r.left, s.caption);
    }
  });
}

TEST_F(FftProcessorDialog, ShortcutsExportOncePerPressAndMagnifyTheCurve) {
  Edit([&](HWND dlg, CDSP9& d) {
    SetFocus(GetDlgItem(dlg, D::kPresetList));
    ui::testing::KeyDown('E');
    ui::testing::KeyUp('E');
    EXPECT_EQ(FileDialogsAsked(), 1) << "one press, one export";
    // Ctrl+C: the clipboard holds one line per bin.
    ui::testing::Key('C', ui::testing::kCtrl);
    std::string text;
    ASSERT_TRUE(ui::GetClipboardText(&text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1024);
    EXPECT_EQ(text.rfind("0\t", 0), 0u);
    // 1-4 magnify the curve on the dB axis.
    ui::testing::Key('3');
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 10.0f);
    ui::testing::Key('1');
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 1.0f);
    // Typed into an edit, digits and letters are text, not shortcuts.
    ui::testing::Key('4');
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 20.0f);
    HWND edit = GetDlgItem(dlg, D::kCloneEdit);
    SetFocus(edit);
    SetWindowText(edit, "");
    for (int key : {'1', '5', '0'}) ui::testing::Key(key);
    EXPECT_EQ(GetDlgItemString(dlg, D::kCloneEdit), "150");
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 20.0f);
    ui::testing::Key('E');
    EXPECT_EQ(FileDialogsAsked(), 1);
  });
}

TEST_F(FftProcessorDialog, TheLevelAxisKeepsEachModesRangeAndLimitsApplyOnlyInOrder) {
  filter_->SetParameterValueById(22, 2.0f);
  filter_->SetParameterValueById(21, 2.0f);
  filter_->SetParameterValueById(23, 1.0f);
  Edit([&](HWND, CDSP9& d) {
    HV_Freehand& g = d.graph();
    EXPECT_EQ(g.AxisMode(0), HV_Freehand::kAxisNotes);
    EXPECT_EQ(g.AxisMode(1), HV_Freehand::kAxisDb);
    // Notes on the axis: the tip names the note, the signed cents, the level.
    const std::string tip = d.PositionTip(100, 50);
    EXPECT_NE(tip.find(" Cent, "), std::string::npos) << tip;
    EXPECT_TRUE(tip.find(" + ") != std::string::npos || tip.find(" - ") != std::string::npos) << tip;
    // dB -> linear -> dB brings back the dB range and the magnification.
    ASSERT_TRUE(g.SetVisibleRange(1, -60.0, 0.0));
    d.SetCurveScale(10.0f);
    d.SetAxisMode(1, HV_Freehand::kAxisLinear);
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 1.0f);
    double lo = 0, hi = 0;
    g.GetWholeRange(1, &lo, &hi);
    EXPECT_NEAR(lo, 1e-6, 1e-9);
    EXPECT_NEAR(hi, 1.41253754462275, 1e-6);
    d.SetCurveScale(5.0f);
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 1.0f) << "no magnification on the linear axis";
    d.SetAxisMode(1, HV_Freehand::kAxisDb);
    g.GetVisibleRange(1, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, -60.0);
    EXPECT_DOUBLE_EQ(hi, 0.0);
    EXPECT_FLOAT_EQ(d.GetCurveScale(), 10.0f);
    // A lower limit above the upper one is stored, not applied.
    EXPECT_DOUBLE_EQ(d.SetYAxisLimit(30.0, false, 1), 30.0);
    EXPECT_FLOAT_EQ(P(49), 30.0f);
    g.GetWholeRange(1, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, -120.0);
    (void)d.SetYAxisLimit(-100.0, false, 1);
    g.GetWholeRange(1, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, -100.0);
  });
}

TEST_F(FftProcessorDialog, TheScaleOptionsWriteTheDisplayParametersAtOnce) {
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    Click(dlg, D::kScaleOptions);
    CDSP9_ScaleOptions* w = d.scaleOptions();
    ASSERT_NE(w, nullptr);
    HWND o = w->GetSafeHwnd();
    ASSERT_NE(o, nullptr);
    // The window lies with its top-left corner on that of the "Strength" frame.
    RECT placed{}, strength{};
    GetWindowRect(o, &placed);
    GetWindowRect(GetDlgItem(dlg, D::kFrameStrength), &strength);
    EXPECT_EQ(placed.left, strength.left);
    EXPECT_EQ(placed.top, strength.top);
    rx::recordedcontrols::ExpectRecordedControls(o, "effectui/tests", "scale-options-opened");
    // A linear frequency axis offers Hz only.
    EXPECT_EQ(IsDlgButtonChecked(o, CDSP9_ScaleOptions::kHz), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(o, CDSP9_ScaleOptions::kNotes)));
    auto typeLimit = [&](int id, const char* text) {
      SetDlgItemText(o, id, text);
      SendMessage(o, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(o, id)));
    };
    typeLimit(CDSP9_ScaleOptions::kMinEdit, "-90");
    EXPECT_FLOAT_EQ(P(49), -90.0f);
    Click(o, CDSP9_ScaleOptions::kLevelLinear);
    EXPECT_FLOAT_EQ(P(23), 2.0f);
    EXPECT_EQ(d.graph().AxisMode(1), HV_Freehand::kAxisLinear);
    typeLimit(CDSP9_ScaleOptions::kMinEdit, "-90");
    EXPECT_NEAR(P(51), 3.16e-5, 1e-7);
    EXPECT_EQ(GetDlgItemString(o, CDSP9_ScaleOptions::kMinEdit), "-90");
    Click(o, CDSP9_ScaleOptions::kFreqLog);
    EXPECT_FLOAT_EQ(P(22), 2.0f);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(o, CDSP9_ScaleOptions::kNotes)));
    Click(o, CDSP9_ScaleOptions::kNotes);
    EXPECT_FLOAT_EQ(P(21), 2.0f);
    EXPECT_EQ(d.graph().AxisMode(0), HV_Freehand::kAxisNotes);
    Click(o, CDSP9_ScaleOptions::kBarsMode);
    EXPECT_FLOAT_EQ(P(20), 2.0f);
    // Opening again replaces the window.
    Click(dlg, D::kScaleOptions);
    EXPECT_FALSE(IsWindow(o));
    EXPECT_NE(d.scaleOptions(), nullptr);
    Grab(dlg, "scaleoptions");
  });
}

// The level limits as the options show them at opening: with the dB axis
// parameters 49 and 50 as they stand, with the linear one 20 log10 of 51
// and 52, a value that is not above 0 unconverted.
TEST_F(FftProcessorDialog, TheLimitEditsShowEachAxisOwnParameters) {
  const struct {
    float levelScale, p49, p50, p51, p52;
    const char *min, *max;
  } cases[] = {
      {1.0f, -90.0f, 6.0f, 0.001f, 1.0f, "-90", "6"},
      {2.0f, -90.0f, 6.0f, 0.001f, 1.0f, "-60", "0"},
      {2.0f, -90.0f, 6.0f, 0.0f, 10.0f, "0", "20"},
      {2.0f, -90.0f, 6.0f, -3.0f, 0.1f, "-3", "-20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levelScale << " " << c.p51);
    filter_->SetParameterValueById(23, c.levelScale);
    filter_->SetParameterValueById(49, c.p49);
    filter_->SetParameterValueById(50, c.p50);
    filter_->SetParameterValueById(51, c.p51);
    filter_->SetParameterValueById(52, c.p52);
    std::string shownMin, shownMax;
    Edit([&](HWND dlg, CDSP9& d) {
      Click(dlg, D::kScaleOptions);
      ASSERT_NE(d.scaleOptions(), nullptr);
      HWND o = d.scaleOptions()->GetSafeHwnd();
      shownMin = GetDlgItemString(o, CDSP9_ScaleOptions::kMinEdit);
      shownMax = GetDlgItemString(o, CDSP9_ScaleOptions::kMaxEdit);
    });
    EXPECT_EQ(shownMin, c.min);
    EXPECT_EQ(shownMax, c.max);
  }
}

// Every choice of the scale options, each pair both ways: the display
// parameters 20 to 23 it writes, the axes of the graph it sets and which
// button of its pair it shows pressed; the four magnifications, the last
// one too, each pressed alone.
TEST_F(FftProcessorDialog, EveryScaleChoiceWritesItsParameterAndAxisBothWays) {
  using S = CDSP9_ScaleOptions;
  filter_->SetParameterValueById(20, 1.0f);
  filter_->SetParameterValueById(21, 1.0f);
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  const int kLin = HV_Freehand::kAxisLinear, kLog = HV_Freehand::kAxisLog, kNotes = HV_Freehand::kAxisNotes,
            kDb = HV_Freehand::kAxisDb;
  const struct {
    int button, other;          // clicked, and the other of its pair
    float p20, p21, p22, p23;   // the parameters afterwards
    int frequencyAxis, levelAxis;
  } steps[] = {
      {S::kBarsMode, S::kCurvesMode, 2, 1, 1, 1, kLin, kDb},
      {S::kCurvesMode, S::kBarsMode, 1, 1, 1, 1, kLin, kDb},
      {S::kFreqLog, S::kFreqLinear, 1, 1, 2, 1, kLog, kDb},
      {S::kNotes, S::kHz, 1, 2, 2, 1, kNotes, kDb},
      {S::kHz, S::kNotes, 1, 1, 2, 1, kLog, kDb},
      {S::kFreqLinear, S::kFreqLog, 1, 1, 1, 1, kLin, kDb},
      {S::kLevelLinear, S::kLevelLog, 1, 1, 1, 2, kLin, kLin},
      {S::kLevelLog, S::kLevelLinear, 1, 1, 1, 1, kLin, kDb},
  };
  Edit([&](HWND dlg, CDSP9& d) {
    Click(dlg, D::kScaleOptions);
    ASSERT_NE(d.scaleOptions(), nullptr);
    HWND o = d.scaleOptions()->GetSafeHwnd();
    for (const auto& s : steps) {
      SCOPED_TRACE(s.button);
      Click(o, s.button);
      EXPECT_FLOAT_EQ(P(20), s.p20);
      EXPECT_FLOAT_EQ(P(21), s.p21);
      EXPECT_FLOAT_EQ(P(22), s.p22);
      EXPECT_FLOAT_EQ(P(23), s.p23);
      EXPECT_EQ(d.graph().AxisMode(0), s.frequencyAxis);
      EXPECT_EQ(d.graph().AxisMode(1), s.levelAxis);
      EXPECT_EQ(IsDlgButtonChecked(o, s.button), BST_CHECKED);
      EXPECT_EQ(IsDlgButtonChecked(o, s.other), BST_UNCHECKED);
      // The engine's view says what the parameters say.
      EXPECT_EQ(d.engine()->Graph().filterView.Drawmode, s.p20);
      EXPECT_EQ(d.engine()->Graph().filterView.Notes_vs_kHz, s.p21);
    }
    const struct {
      int button;
      float scale;
    } zooms[] = {{S::kZoom5, 5.0f}, {S::kZoom10, 10.0f}, {S::kZoom20, 20.0f}, {S::kZoom1, 1.0f}};
    for (const auto& z : zooms) {
      SCOPED_TRACE(z.button);
      Click(o, z.button);
      EXPECT_FLOAT_EQ(d.GetCurveScale(), z.scale);
      for (int b = S::kZoom1; b <= S::kZoom20; ++b)
        EXPECT_EQ(IsDlgButtonChecked(o, b) == BST_CHECKED, b == z.button) << b;
    }
  });
}

TEST_F(FftProcessorDialog, TheCurveTravelsAsTextAndIsDrawnWithTheMouse) {
  filter_->SetParameterValueById(22, 1.0f);  // bins spread linearly over the width
  Edit([&](HWND dlg, CDSP9& d) {
    // A pasted text: a comment and a decimal comma, in dB between the pairs.
    ASSERT_TRUE(ui::SetClipboardText("100\t2\n#x\n1000,5 0.5\n"));
    SetFocus(GetDlgItem(dlg, D::kPresetList));
    ui::testing::Key('V', ui::testing::kCtrl);
    std::vector<float> curve = Curve();
    EXPECT_NEAR(curve[0], 2.0f, 1e-5) << "below the first pair its value holds";
    EXPECT_NEAR(curve[1023], 0.5f, 1e-5) << "above the last pair its value holds";
    // 100 Hz is bin 100 * 2048 / 44100 = 4.64; bin 12 (258 Hz) lies between.
    const double f = 12 * 44100.0 / 2048;
    const double t = (f - 100.0) / 900.5;
    const double db = 20 * std::log10(2.0) + t * (20 * std::log10(0.5) - 20 * std::log10(2.0));
    EXPECT_NEAR(curve[12], std::pow(10.0, db / 20), 1e-4);
    // Text without a pair changes nothing.
    ASSERT_TRUE(ui::SetClipboardText("# nothing\nabc\n"));
    ui::testing::Key('V', ui::testing::kCtrl);
    EXPECT_EQ(Curve(), curve);
    // Numbers beyond any gain never reach the filter as endless ones.
    ASSERT_TRUE(ui::SetClipboardText("100\t1e999\n1000\t1e300\n5000\t0\n"));
    ui::testing::Key('V', ui::testing::kCtrl);
    for (float v : Curve()) ASSERT_TRUE(std::isfinite(v) && v > 0) << v;
    // The endless pair is left out; below 1000 Hz the next one holds, at
    // +200 dB at most.
    EXPECT_NEAR(Curve()[30], 1e10f, 1e7f);
    SetCurve(curve);
    // Pen 1 draws freehand: a stroke along the top sets the bins under it.
    Click(dlg, D::kReset);
    HWND g = d.graph().GetSafeHwnd();
    RECT r{};
    GetClientRect(g, &r);
    filter_->ClearFlags(EFFECT_PARAMS_CHANGED);  // so that the stroke must set it
    ui::testing::Drag(g, POINT{r.right / 4, 0}, POINT{r.right / 2, 0}, 8);
    curve = Curve();
    const float top = static_cast<float>(std::pow(10.0, P(50) / 20.0));
    EXPECT_NEAR(curve[300], top, top * 1e-3) << "a bin under the stroke";
    EXPECT_FLOAT_EQ(curve[900], 1.0f) << "a bin outside it";
    EXPECT_TRUE(filter_->HasFlag(EFFECT_PARAMS_CHANGED));
    // Pen 5 takes both buttons; a right click on pen 1 keeps its left mark.
    Click(dlg, D::kPen1 + 8);
    EXPECT_EQ(d.penState(4), 1);
    EXPECT_EQ(d.graph().RightToolMode(), 5);
    MouseClick(dlg, D::kPen1, ui::testing::kRight);
    EXPECT_EQ(d.penState(0), 2);
    EXPECT_EQ(d.penState(4), 1);
  });
}

// Every pen clicked with either mouse button: the graph's tool mode of that button,
// the in-graph value read-out that only the left button's pen sets, and
// the marks (left 1, checked; right 2, half checked; the left mark wins).
TEST_F(FftProcessorDialog, EveryPenGivesItsButtonItsToolModeAndReadoutAndMarksIt) {
  Edit([&](HWND dlg, CDSP9& d) {
    const struct {
      int mode;
      bool readout;
    } pens[CDSP9::kPens] = {{0, true}, {1, true}, {7, true}, {6, false}, {5, false}};
    auto expectMarks = [&](int left, int right) {
      for (int p = 0; p < CDSP9::kPens; ++p) {
        SCOPED_TRACE(::testing::Message() << "pen " << p + 1);
        const int state = p == left ? 1 : p == right ? 2 : 0;
        EXPECT_EQ(d.penState(p), state);
        EXPECT_EQ(IsDlgButtonChecked(dlg, D::kPen1 + 2 * p),
                  static_cast<UINT>(state == 1 ? BST_CHECKED : state == 2 ? BST_INDETERMINATE : BST_UNCHECKED));
      }
    };
    expectMarks(0, 4);
    // The pens, the tools, Reset, the scaling options and the separators
    // at their ids.
    for (int id : {4926, 4928, 4930, 4932, 4934, 4916, 4918, 4920, 4922, 4924, 352, 380, 4873, 4874})
      EXPECT_NE(GetDlgItem(dlg, id), nullptr) << id;
    for (int p = 0; p < CDSP9::kPens; ++p) {
      SCOPED_TRACE(::testing::Message() << "pen " << p + 1);
      // A right click: the right button's mode, the read-out left as the
      // left pen made it.
      MouseClick(dlg, D::kPen1, ui::testing::kLeft);
      MouseClick(dlg, D::kPen1 + 2 * p, ui::testing::kRight);
      EXPECT_EQ(d.graph().RightToolMode(), pens[p].mode);
      EXPECT_EQ(d.graph().LeftToolMode(), 0);
      EXPECT_TRUE(d.graph().ValueReadout());
      expectMarks(0, p);
      // A left click: the left button's mode and read-out; pen 5 takes the
      // right button too.
      MouseClick(dlg, D::kPen1 + 2 * p, ui::testing::kLeft);
      EXPECT_EQ(d.graph().LeftToolMode(), pens[p].mode);
      EXPECT_EQ(d.graph().ValueReadout(), pens[p].readout);
      EXPECT_EQ(d.graph().RightToolMode(), p == 4 ? 5 : pens[p].mode);
      expectMarks(p, p);
    }
    // A left click leaves the right button's pen alone, but pen 5's.
    const struct {
      int right, left, rightMode;
    } pairs[] = {{1, 4, 5}, {4, 0, 5}, {2, 1, 7}, {3, 4, 5}};
    for (const auto& q : pairs) {
      SCOPED_TRACE(::testing::Message() << "right pen " << q.right + 1 << ", left pen " << q.left + 1);
      MouseClick(dlg, D::kPen1 + 2 * q.right, ui::testing::kRight);
      MouseClick(dlg, D::kPen1 + 2 * q.left, ui::testing::kLeft);
      EXPECT_EQ(d.graph().RightToolMode(), q.rightMode);
      EXPECT_EQ(d.graph().LeftToolMode(), pens[q.left].mode);
    }
  });
}

// While the pen draws, the tip beside it tells the frequency and the level
// in their units (the note and its cents on a note axis), not the bare row
// value of the plot; on the linear axis the gain is told in dB too.
TEST_F(FftProcessorDialog, TheTipWhileDrawingTellsFrequencyAndLevelWithUnits) {
  struct Case {
    const char* what;
    float freqScale, showNotes, levelScale;
    const char* pattern;  // the tip at the top of the plot, a third across
    double db;            // the level it tells there
  } cases[] = {
      {"log Hz, dB", 2.0f, 1.0f, 1.0f, "^[0-9]+\\.[0-9]{2} Hz, -?[0-9]+\\.[0-9]{2} dB$", 0.0},
      {"linear Hz, linear gain", 1.0f, 1.0f, 2.0f, "^[0-9]+\\.[0-9]{2} Hz, -?[0-9]+\\.[0-9]{2} dB$", 0.0},
      {"notes, dB", 2.0f, 2.0f, 1.0f, "^[A-G]#?-?[0-9] [+-] [0-9]+ Cent, -?[0-9]+\\.[0-9]{2} dB$", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    filter_->SetParameterValueById(22, c.freqScale);
    filter_->SetParameterValueById(21, c.showNotes);
    filter_->SetParameterValueById(23, c.levelScale);
    Edit([&](HWND, CDSP9& d) {
      HV_Freehand& g = d.graph();
      HWND w = g.GetSafeHwnd();
      const RECT p = g.PlotRect();
      const POINT from{p.left + (p.right - p.left) / 3, p.top + 20}, to{from.x + 4, p.top};
      double lo = 0, hi = 0;
      g.GetVisibleRange(1, &lo, &hi);
      const double topDb = c.levelScale == 1.0f ? hi : 20.0 * std::log10(hi);
      ui::testing::MouseDown(w, from, ui::testing::kLeft);
      ui::testing::MouseMove(w, to, ui::testing::kLeft);
      ui::testing::Pump();
      const std::string tip = g.TipText();
      EXPECT_TRUE(std::regex_match(tip, std::regex(c.pattern))) << tip;
      const size_t comma = tip.rfind(", ");
      ASSERT_NE(comma, std::string::npos) << tip;
      EXPECT_NEAR(std::atof(tip.c_str() + comma + 2), topDb, 0.01) << tip;
      if (c.showNotes != 2.0f) {
        EXPECT_NEAR(std::atof(tip.c_str()), g.PixelToX(to.x), 0.01) << tip;
      }
      ui::testing::MouseUp(w, to, ui::testing::kLeft);
      ui::testing::Pump();
      EXPECT_EQ(g.TipText(), "");
    });
  }
}

TEST_F(FftProcessorDialog, ThePresetListShowsFilterPresetsThenSimulationsThenDehisserPresets) {
  Preset("Alpha.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\n");
  Preset("Clone.frf", "[FFT-Filter-Parameter]\r\nSpectralSim=1\r\nUserSaved=1\r\n");
  Preset("Foreign.frf", "[Other]\r\nVersion=8920\r\n");
  Preset("Old hiss.dhf", "[Spektral-Filter-Parameter]\r\n");
  Edit([&](HWND dlg, CDSP9& d) {
    std::vector<std::string> texts;
    for (const FftPresetEntry& e : d.presetEntries()) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "", "Clone", "Old hiss"}));
    EXPECT_EQ(SendDlgItemMessage(dlg, D::kPresetList, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendDlgItemMessage(dlg, D::kPresetList, CB_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, D::kErase)));
    // Erase asks, then both files go.
    Preset("Alpha.frfx", std::string(4096, '\0'));
    SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, 0, 0);
    bridge_.QueueRequesterAnswer(1);  // "Cancel"
    bridge_.ClearQuestions();
    Click(dlg, D::kErase);
    EXPECT_TRUE(std::filesystem::exists(EffectPresetList::Folder() + "Alpha.frf"));
    {
      const auto asked = bridge_.Questions();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].kind, pf::ScriptedUserBridge::Asked::kRequester);
      EXPECT_EQ(asked[0].text, "This Pre-set will be deleted. are you sure?");
      EXPECT_EQ(asked[0].captions, (std::vector<std::string>{"OK", "Cancel"}));
    }
    SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, 0, 0);
    bridge_.QueueRequesterAnswer(0);  // "OK"
    Click(dlg, D::kErase);
    EXPECT_FALSE(std::filesystem::exists(EffectPresetList::Folder() + "Alpha.frf"));
    EXPECT_FALSE(std::filesystem::exists(EffectPresetList::Folder() + "Alpha.frfx"));
    // The separator stays before the simulations even with no filter preset left.
    ASSERT_EQ(d.presetEntries().size(), 3u);
    EXPECT_EQ(d.presetEntries()[1].text, "Clone");
    // A preset saved through the file dialog is listed and selected.
    bridge_.QueueFileDialogAnswer({EffectPresetList::Folder() + "Saved"});
    filter_->SetParameterValueById(7, -4.0f);
    Click(dlg, D::kSave);
    ASSERT_TRUE(std::filesystem::exists(EffectPresetList::Folder() + "Saved.frf"));
    EXPECT_TRUE(std::filesystem::exists(EffectPresetList::Folder() + "Saved.frfx"));
    const auto at = SendDlgItemMessage(dlg, D::kPresetList, CB_GETCURSEL, 0, 0);
    ASSERT_GE(at, 0);
    EXPECT_EQ(d.presetEntries()[static_cast<size_t>(at)].text, "Saved");
    EXPECT_EQ(at, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, D::kErase))) << "the first entry can be erased too";
  });
}

// Erase removes the files the entry stands for: those of its base name,
// whatever name the list shows, and a dehisser preset's own pair, never a
// filter preset of the same name that the list left out.
TEST_F(FftProcessorDialog, ErasingRemovesTheFilesOfTheEntryNotOfItsText) {
  Preset("translation.ini", "[Church]\r\nname=Kirche\r\n");
  Preset("Church.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\n");
  Preset("Church.frfx", std::string(4096, '\0'));
  Preset("Hiss.dhf", "[Spektral-Filter-Parameter]\r\n");
  Preset("Hiss.dhfx", std::string(4096, '\0'));
  Preset("Hiss.frf", "[Other]\r\nVersion=8920\r\n");  // not listed: another section
  struct Case {
    const char* text;
    std::vector<std::string> removed, kept;
  } cases[] = {
      {"Kirche", {"Church.frf", "Church.frfx"}, {"Hiss.dhf", "Hiss.frf"}},
      {"Hiss", {"Hiss.dhf", "Hiss.dhfx"}, {"Hiss.frf"}},
  };
  Edit([&](HWND dlg, CDSP9& d) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      int at = -1;
      for (size_t i = 0; i < d.presetEntries().size(); ++i)
        if (d.presetEntries()[i].text == k.text) at = static_cast<int>(i);
      ASSERT_GE(at, 0) << "listed";
      SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      bridge_.QueueRequesterAnswer(0);  // "OK"
      Click(dlg, D::kErase);
      for (const std::string& f : k.removed)
        EXPECT_FALSE(std::filesystem::exists(EffectPresetList::Folder() + f)) << f;
      for (const std::string& f : k.kept) EXPECT_TRUE(std::filesystem::exists(EffectPresetList::Folder() + f)) << f;
      for (const FftPresetEntry& e : d.presetEntries()) EXPECT_NE(e.text, k.text) << "the entry went with its files";
    }
  });
}
}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The note labels the user chose come back with a logarithmic frequency
// axis also in a scale options window opened later: the preference is the
// engine's, not the window's.
TEST_F(FftProcessorDialog, TheNotePreferenceOutlivesTheScaleOptionsWindow) {
  filter_->SetParameterValueById(22, 1.0f);
  using S = CDSP9_ScaleOptions;
  Edit([&](HWND dlg, CDSP9& d) {
    Click(dlg, D::kScaleOptions);
    HWND o = d.scaleOptions()->GetSafeHwnd();
    Click(o, S::kFreqLog);
    EXPECT_FLOAT_EQ(P(21), 1.0f);  // nothing chosen yet: Hz
    EXPECT_EQ(d.graph().AxisMode(0), HV_Freehand::kAxisLog);
    Click(o, S::kNotes);
    Click(o, S::kFreqLinear);
    EXPECT_FLOAT_EQ(P(21), 1.0f);
    EXPECT_EQ(IsDlgButtonChecked(o, S::kHz), BST_CHECKED);
    // Another window: log brings the notes back.
    Click(dlg, D::kScaleOptions);
    o = d.scaleOptions()->GetSafeHwnd();
    Click(o, S::kFreqLog);
    EXPECT_FLOAT_EQ(P(21), 2.0f);
    EXPECT_EQ(d.engine()->Graph().filterView.Notes_vs_kHz, 2);
    EXPECT_EQ(IsDlgButtonChecked(o, S::kNotes), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(o, S::kHz), BST_UNCHECKED);
    EXPECT_EQ(d.graph().AxisMode(0), HV_Freehand::kAxisNotes);
    // Hz given up the notes: log stays with Hz from then on, also in the
    // window's own reading of the parameters.
    Click(o, S::kHz);
    Click(o, S::kFreqLinear);
    Click(o, S::kFreqLog);
    EXPECT_FLOAT_EQ(P(21), 1.0f);
    Click(dlg, D::kScaleOptions);
    EXPECT_EQ(IsDlgButtonChecked(d.scaleOptions()->GetSafeHwnd(), S::kHz), BST_CHECKED);
  });
}

// The filter mode list shows the dehisser's filter mode and sets it; each
// entry names what its mode does (in the program's language), never a
// placeholder.
TEST_F(FftProcessorDialog, TheFilterModeListFollowsAndSetsTheDehissersMode) {
  CVirtualDehisser* dehisser = compound_->Dehisser();
  ASSERT_NE(dehisser, nullptr);
  dehisser->SetParameterValueById(15, 2.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    HWND list = GetDlgItem(dlg, D::kFilterModeList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 2);  // mode 2 is the third entry
    // In list order: modes 15, 11, 2, 1, 3.
    const char* const names[] = {"Finest: 8 x overlap", "Fine: 4 x overlap", "Normal: 3 x overlap",
                                 "Fast: 2 x overlap", "Sharp: 4 x long frames"};
    for (int i = 0; i < 5; ++i) {
      char text[256] = {};
      SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(std::string(text).rfind(names[i], 0), 0u) << i << ": " << text;
    }
    const struct {
      int entry, mode;
    } choices[] = {{0, 15}, {1, 11}, {3, 1}, {4, 3}};
    for (const auto& c : choices) {
      SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(D::kFilterModeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(15), static_cast<float>(c.mode)) << c.entry;
    }
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(d.OnFilterModeChange(), -1);
    // A mode the list does not hold selects nothing; one it holds is
    // selected again at the next refresh.
    dehisser->SetParameterValueById(15, 7.0f);
    d.SelectFilterMode();
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), -1);
    dehisser->SetParameterValueById(15, 11.0f);
    d.SelectFilterMode();
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1);
  });
}

// While the filter plays, the display tick shows the two spectra as
// magnitudes of their (real, imaginary) pairs; a buffer already marked as
// converted is shown as it is.
TEST_F(FftProcessorDialog, TheSpectraAreShownAsMagnitudesOfTheirPairs) {
  Edit([&](HWND, CDSP9& d) {
    filter_->SetOn(true);
    filter_->SetFlags(EFFECT_LOCAL_PLAYING);
    const int n = d.graph().LastCount() * 2;
    ASSERT_GT(n, 8);
    auto* in = static_cast<float*>(filter_->GetBufferData(13, n + 2, nullptr));
    auto* out = static_cast<float*>(filter_->GetBufferData(30, n + 2, nullptr));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < n / 2; ++i) {
      in[2 * i] = 0.001f * static_cast<float>(i % 37) - 0.01f;
      in[2 * i + 1] = 0.5f / static_cast<float>(i + 1);
      out[i] = 0.25f * static_cast<float>(i);
    }
    std::fill(out + n / 2, out + n, 0.0f);
    out[n - 1] = 4294967296.0f;  // converted already
    d.OnDisplayTick();
    // Each column holds the strongest of the bins since the column before.
    const HV_Freehand& g = d.graph();
    ASSERT_EQ(g.LastCount(), n / 2);
    int columns = 0;
    float peakIn = 0, peakOut = 0;
    for (int i = 0; i < n / 2; ++i) {
      const float re = in[2 * i], im = in[2 * i + 1];
      peakIn = std::max(peakIn, std::sqrt(re * re + im * im));
      peakOut = std::max(peakOut, 0.25f * static_cast<float>(i));
      if (g.ColumnOfIndex(i, n / 2) < 0 || FirstIndexOfColumn(g, i, n / 2) != i) continue;
      ++columns;
      ASSERT_EQ(ShownRow(g, 1, i, n / 2), g.ValueToPixelY(peakIn, 1.0f)) << i;
      ASSERT_EQ(ShownRow(g, 2, i, n / 2), g.ValueToPixelY(peakOut, 1.0f)) << i;
      peakIn = peakOut = 0;
    }
    EXPECT_GT(columns, 50);
    filter_->ClearFlags(EFFECT_LOCAL_PLAYING);
  });
}

// While the window is open its timers keep the display live: every 50 ms
// the spectra are fetched again and a meter of an effect that does not
// play falls to silence; nothing changes before that.
TEST_F(FftProcessorDialog, TheSpectraAndTheMeterFollowEveryFiftyMilliseconds) {
  Edit([&](HWND dlg, CDSP9& d) {
    filter_->SetOn(true);
    filter_->SetFlags(EFFECT_LOCAL_PLAYING);
    const HV_Freehand& g = d.graph();
    const int n = g.LastCount() * 2;
    ASSERT_GT(n, 8);
    auto* out = static_cast<float*>(filter_->GetBufferData(30, n + 2, nullptr));
    ASSERT_NE(out, nullptr);
    ui::testing::Advance(60);  // whatever the opening left due
    std::fill(out, out + n, 0.0f);
    out[0] = 0.5f;
    ui::testing::Advance(20);
    const int before = ShownRow(g, 2, 0, n / 2);
    ui::testing::Advance(40);
    EXPECT_EQ(ShownRow(g, 2, 0, n / 2), g.ValueToPixelY(0.5f, 1.0f)) << "fetched within 50 ms";
    EXPECT_NE(before, g.ValueToPixelY(0.5f, 1.0f)) << "not before the timer";
    filter_->ClearFlags(EFFECT_LOCAL_PLAYING);
    auto* meter = dynamic_cast<CQV_PeakMeterCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, D::kMeter)));
    ASSERT_NE(meter, nullptr);
    for (int c = 0; c < 2; ++c) meter->SetLevel(1000.0f, FALSE, c, FALSE);
    const int lit = meter->GetChannelPosition(0);
    ASSERT_GT(lit, 0);
    ui::testing::Advance(50);
    for (int c = 0; c < 2; ++c) EXPECT_LT(meter->GetChannelPosition(c), lit) << c;
  });
}

TEST_F(FftProcessorDialog, CurvesAndBarsDrawTheFilterCurveOverItsOutline) {
  // Even bins pass (0 dB), odd bins are 20 dB down: zoomed in on the first
  // bins, a line falls between them while a bar holds each bin's level.
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  filter_->SetParameterValueById(49, -40.0f);
  filter_->SetParameterValueById(50, 20.0f);
  std::vector<float> curve(1024);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = i % 2 == 0 ? 1.0f : 0.1f;
  SetCurve(curve);
  Edit([&](HWND dlg, CDSP9& d) {
    HV_Freehand& g = d.graph();
    ASSERT_EQ(g.CurveCount(), D::kCurves);
    EXPECT_EQ(g.CurveStyle(0), HV_Freehand::kStyleOutline);
    EXPECT_EQ(g.CurveStyle(1), HV_Freehand::kStyleLine);
    double x0 = 0, x1 = 0;
    g.GetWholeRange(0, &x0, &x1);
    const int n = g.LastCount();
    ASSERT_EQ(n, 1024);
    // Four bins over the whole width.
    ASSERT_TRUE(g.SetVisibleRange(0, x0, x0 + 4 * (x1 - x0) / (n - 1)));
    RECT r{};
    GetClientRect(g.GetSafeHwnd(), &r);
    const int w = r.right;
    ASSERT_GT(w, 80);
    const int pass = g.ValueToPixelY(1.0, 1.0f), cut = g.ValueToPixelY(0.1, 1.0f);
    ASSERT_GT(cut - pass, 20);
    // Columns of a quarter and three quarters of the way from bin 0 to bin 1.
    const int quarter = (w - 1) / 16, threeQuarters = 3 * (w - 1) / 16;
    auto redRows = [&](const QImage& shot, int x) {
      std::vector<int> rows;
      for (int y = 0; y < shot.height(); ++y)
        if (ui::testing::PixelAt(shot, x, y) == RGB(255, 0, 0)) rows.push_back(y);
      return rows;
    };
    struct Case {
      int button;
      int style0, style1, drawmode;
      bool held;  // the level of bin 0 holds up to bin 1
    } cases[] = {{CDSP9_ScaleOptions::kBarsMode, 12, 8, 2, true},
                 {CDSP9_ScaleOptions::kCurvesMode, 4, 1, 1, false}};
    Click(dlg, D::kScaleOptions);
    ASSERT_NE(d.scaleOptions(), nullptr);
    HWND o = d.scaleOptions()->GetSafeHwnd();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      Click(o, c.button);
      EXPECT_EQ(g.CurveStyle(0), c.style0);
      EXPECT_EQ(g.CurveStyle(1), c.style1);
      EXPECT_FLOAT_EQ(P(20), static_cast<float>(c.drawmode));
      const QImage shot = ui::testing::Snapshot(g.GetSafeHwnd());
      for (int x : {quarter, threeQuarters}) {
        const std::vector<int> rows = redRows(shot, x);
        ASSERT_FALSE(rows.empty()) << x;
        if (c.held) {
          EXPECT_EQ(rows.front(), pass) << x;
          EXPECT_EQ(rows.back(), pass) << x;
        } else {
          // On the line between the two bins' rows.
          const double expected = pass + (cut - pass) * (x == quarter ? 0.25 : 0.75);
          EXPECT_NEAR((rows.front() + rows.back()) / 2.0, expected, 3.0) << x;
        }
      }
      // The dark red outline lies along both sides of the red line.
      const int mid = (w - 1) / 8;
      const std::vector<int> rows = redRows(shot, mid);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(ui::testing::PixelAt(shot, mid, rows.front() - 1), RGB(100, 0, 0));
      EXPECT_EQ(ui::testing::PixelAt(shot, mid, rows.back() + 1), RGB(100, 0, 0));
      ui::testing::SaveSnapshot(shot, c.held ? "fftproc-bars" : "fftproc-curves");
      rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", c.held ? "fftproc-bars" : "fftproc-curves");
    }
  });
}

TEST_F(FftProcessorDialog, EightFramePiecesLieInFrontOfTheGraphAlongItsEdges) {
  Edit([&](HWND dlg, CDSP9& d) {
    RECT g{};
    GetWindowRect(d.graph().GetSafeHwnd(), &g);
    // Which edges of each piece touch which place of the graph.
    struct Case {
      int border;
      int control;
      const LONG RECT::*edge;
      LONG at;
      const LONG RECT::*edge2;  // null: one edge only
      LONG at2;
    } cases[] = {
        {0, D::kBorderLeft, &RECT::right, g.left, nullptr, 0},
        {1, D::kBorderBottomLeft, &RECT::left, g.left - 3, &RECT::bottom, g.bottom + 2},
        {2, D::kBorderBottom, &RECT::top, g.bottom - 1, nullptr, 0},
        {3, D::kBorderRight, &RECT::left, g.right - 1, nullptr, 0},
        {4, D::kBorderTop, &RECT::bottom, g.top, nullptr, 0},
        {5, D::kBorderTopLeft, &RECT::left, g.left - 2, &RECT::top, g.top - 3},
        {6, D::kBorderBottomRight, &RECT::right, g.right + 2, &RECT::bottom, g.bottom + 2},
        {7, D::kBorderTopRight, &RECT::right, g.right + 2, &RECT::top, g.top - 3},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.border);
      rx::CQV_Static* b = d.graphBorder(c.border);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetSafeHwnd(), GetDlgItem(dlg, c.control));
      EXPECT_EQ(b->IdentName(), "IDC_FFT_FH_BORDER_" + std::to_string(c.border));
      RECT r{};
      GetWindowRect(b->GetSafeHwnd(), &r);
      EXPECT_EQ(r.*c.edge, c.at);
      if (c.edge2 != nullptr) {
        EXPECT_EQ(r.*c.edge2, c.at2);
      }
      EXPECT_GT(r.right - r.left, 0);
      EXPECT_GT(r.bottom - r.top, 0);
      // In front of the graph.
      bool before = false;
      for (HWND w = GetWindow(b->GetSafeHwnd(), GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (w == d.graph().GetSafeHwnd()) before = true;
      EXPECT_TRUE(before);
    }
    EXPECT_EQ(d.graph().FrontWindowCount(), D::kBorders);
    // The edges run the graph's length.
    RECT left{}, top{};
    GetWindowRect(d.graphBorder(0)->GetSafeHwnd(), &left);
    GetWindowRect(d.graphBorder(4)->GetSafeHwnd(), &top);
    EXPECT_EQ(left.bottom - left.top, g.bottom - g.top);
    EXPECT_EQ(top.right - top.left, g.right - g.left);
    // The frame's light ring shows two pixels left of the graph.
    RECT w{};
    GetWindowRect(dlg, &w);
    const QImage shot = ui::testing::Snapshot(dlg);
    EXPECT_EQ(ui::testing::PixelAt(shot, g.left - 2 - w.left, (g.top + g.bottom) / 2 - w.top), RGB(66, 103, 130));
    ui::testing::SaveSnapshot(shot, "fftproc-frame");
    rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", "fftproc-frame");
    Grab(dlg, "frame");
  });
}

TEST_F(FftProcessorDialog, TheGridFollowsEachAxisAndMarksZeroDecibels) {
  filter_->SetParameterValueById(23, 1.0f);
  filter_->SetParameterValueById(49, -40.0f);
  filter_->SetParameterValueById(50, 20.0f);
  filter_->SetParameterValueById(47, -40.0f);
  filter_->SetParameterValueById(48, 20.0f);
  SetCurve(std::vector<float>(1024, 0.1f));  // -20 dB, off the lines checked
  struct Case {
    float freqScale, showNotes;
    std::vector<double> firstLines;  // the first x lines, ascending
    double xStep;                    // 0: not a fixed step
  } cases[] = {
      // 10.8 Hz to 22050 Hz, 10 to 20 steps: 1250 Hz apart.
      {1.0f, 1.0f, {1250, 2500, 3750}, 1250},
      // The decades' steps from above the lowest bin.
      {2.0f, 1.0f, {20, 30, 40, 50, 60, 70, 80, 90, 100, 200}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freqScale);
    filter_->SetParameterValueById(22, c.freqScale);
    filter_->SetParameterValueById(21, c.showNotes);
    Edit([&](HWND, CDSP9& d) {
      HV_Freehand& g = d.graph();
      const std::vector<double> xs = g.GridValues(0);
      ASSERT_GE(xs.size(), c.firstLines.size());
      for (size_t i = 0; i < c.firstLines.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], c.firstLines[i]) << i;
      if (c.xStep > 0) {
        EXPECT_DOUBLE_EQ(xs.back(), 21250.0);
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i] - xs[i - 1], c.xStep) << i;
      } else {
        EXPECT_DOUBLE_EQ(xs.back(), 20000.0);
      }
      // -40 to 20 dB, 7 to 10 steps: every 5 dB, up from 0, then down.
      const std::vector<double> ys = g.GridValues(1);
      const std::vector<double> expected = {0, 5, 10, 15, 20, -5, -10, -15, -20, -25, -30, -35, -40};
      EXPECT_EQ(ys, expected);
      // The 0 dB line is the light one, the others the frame's blue.
      RECT r{};
      GetClientRect(g.GetSafeHwnd(), &r);
      const QImage shot = ui::testing::Snapshot(g.GetSafeHwnd());
      // Horizontal lines lie over the vertical ones: any column shows them.
      const int column = r.right / 2 + 1;
      auto row = [&](double db) {
        for (const FreehandGridLine& l : g.DrawnGrid(1))
          if (l.value == db) return l.pixel;
        return -1;
      };
      ASSERT_GE(row(0), 0);
      ASSERT_GE(row(-10), 0);
      EXPECT_NEAR(row(0), g.ValueToPixelY(1.0, 1.0f), 1);
      EXPECT_EQ(ui::testing::PixelAt(shot, column, row(0)), RGB(190, 195, 220));
      EXPECT_EQ(ui::testing::PixelAt(shot, column, row(-10)), RGB(66, 103, 130));
    });
  }
  // Note names: semitones two apart over a visible octave and a half.
  filter_->SetParameterValueById(22, 2.0f);
  filter_->SetParameterValueById(21, 2.0f);
  Edit([&](HWND, CDSP9& d) {
    HV_Freehand& g = d.graph();
    ASSERT_EQ(g.AxisMode(0), HV_Freehand::kAxisNotes);
    ASSERT_TRUE(g.SetVisibleRange(0, 300, 800));
    const std::vector<double> xs = g.GridValues(0);
    ASSERT_GT(xs.size(), 3u);
    for (size_t i = 0; i < xs.size(); ++i) {
      const double n = 12 * std::log2(xs[i] / 440.0);
      EXPECT_NEAR(n, std::round(n), 1e-9) << xs[i];
      if (i > 0) {
        EXPECT_NEAR(n - 12 * std::log2(xs[i - 1] / 440.0), 2.0, 1e-9) << xs[i];
      }
    }
    EXPECT_GE(xs.front(), 300.0);
    EXPECT_LE(xs.back(), 800.0);
  });
}

// The view a user zoomed to on both axes is kept at OK and shown again at
// the next opening: both ends of both axes.
TEST_F(FftProcessorDialog, OkKeepsBothEndsOfBothAxesForTheNextOpening) {
  double set[2][2] = {}, whole[2][2] = {};
  Edit([&](HWND dlg, CDSP9& d) {
    HV_Freehand& g = d.graph();
    for (int axis : {0, 1}) {
      g.GetWholeRange(axis, &whole[axis][0], &whole[axis][1]);
      const double span = whole[axis][1] - whole[axis][0];
      set[axis][0] = whole[axis][0] + 0.2 * span;
      set[axis][1] = whole[axis][0] + 0.6 * span;
      ASSERT_TRUE(g.SetVisibleRange(axis, set[axis][0], set[axis][1])) << axis;
      g.GetVisibleRange(axis, &set[axis][0], &set[axis][1]);  // as the graph holds it
    }
    Click(dlg, IDOK);
  });
  Edit([&](HWND, CDSP9& d) {
    for (int axis : {0, 1}) {
      double a = 0, b = 0;
      d.graph().GetVisibleRange(axis, &a, &b);
      const double tolerance = 1e-4 * (whole[axis][1] - whole[axis][0]);
      EXPECT_NEAR(a, set[axis][0], tolerance) << "axis " << axis << " low end";
      EXPECT_NEAR(b, set[axis][1], tolerance) << "axis " << axis << " high end";
    }
  });
}

// Each axis has a zoom slider beside the plot: dragging the frequency
// slider's left handle to the middle shows the upper half of the
// frequencies, and the filter curve is sent again for the new columns.
TEST_F(FftProcessorDialog, TheFrequencySliderZoomsTheGraph) {
  filter_->SetParameterValueById(22, 1.0f);  // linear frequencies
  Edit([&](HWND, CDSP9& d) {
    HV_Freehand& g = d.graph();
    HV_Slider* x = g.Slider(0);
    HV_Slider* y = g.Slider(1);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_TRUE(IsWindowVisible(x->GetSafeHwnd()));
    ASSERT_TRUE(IsWindowVisible(y->GetSafeHwnd()));
    RECT plot = g.PlotRect(), bar{};
    GetWindowRect(x->GetSafeHwnd(), &bar);
    ScreenToClient(g.GetSafeHwnd(), reinterpret_cast<POINT*>(&bar));
    EXPECT_GE(bar.top, plot.bottom - 1) << "the slider lies below the plot";
    double x0 = 0, x1 = 0;
    g.GetWholeRange(0, &x0, &x1);
    const int before = g.LastCount();
    ASSERT_GT(before, 0);
    const int h = x->HandleWidth();
    ui::testing::Drag(x->GetSafeHwnd(), POINT{h / 2, 8}, POINT{h / 2 + x->StepCount() / 2, 8});
    ui::testing::Pump();
    double lo = 0, hi = 0;
    g.GetVisibleRange(0, &lo, &hi);
    EXPECT_NEAR(lo, x0 + (x1 - x0) / 2, (x1 - x0) / 50);
    EXPECT_DOUBLE_EQ(hi, x1);
    // The curve came again for the zoomed columns: its row at the left
    // edge is the flat filter's.
    EXPECT_EQ(g.LastCount(), before);
    EXPECT_EQ(static_cast<int>(g.Points(0)[0].row), g.ValueToPixelY(1.0, 1.0f));
  });
}

// The wheel reaches the dialog through the control with the focus; over
// the graph it zooms the graph, elsewhere it leaves the graph alone.
TEST_F(FftProcessorDialog, TheWheelOverTheGraphZoomsItWhicheverControlHasTheFocus) {
  filter_->SetParameterValueById(22, 1.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    HV_Freehand& g = d.graph();
    SetFocus(GetDlgItem(dlg, D::kPresetList));
    RECT r{};
    GetWindowRect(g.GetSafeHwnd(), &r);
    const struct {
      POINT at;
      bool zooms;
    } cases[] = {{{r.left - 5, r.top + 5}, false}, {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, true}};
    for (const auto& c : cases) {
      double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
      g.GetVisibleRange(0, &a0, &b0);
      SendMessage(dlg, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(c.at.x, c.at.y));
      g.GetVisibleRange(0, &a1, &b1);
      EXPECT_EQ(b1 - a1 < b0 - a0, c.zooms) << c.at.x;
    }
  });
}

TEST_F(FftProcessorDialog, TheWheelZoomsAboutThePointerAndScrollsTheFrequencies) {
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  filter_->SetParameterValueById(49, -40.0f);
  filter_->SetParameterValueById(50, 20.0f);
  Edit([&](HWND, CDSP9& d) {
    HV_Freehand& g = d.graph();
    HWND w = g.GetSafeHwnd();
    RECT r{};
    GetClientRect(w, &r);
    POINT at{r.right / 4, r.bottom / 4};
    POINT screen = at;
    ClientToScreen(w, &screen);
    auto wheel = [&](WPARAM keys, int notches) {
      SendMessage(w, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<int16_t>(120 * notches))),
                  MAKELPARAM(screen.x, screen.y));
    };
    auto range = [&](int axis) {
      double a = 0, b = 0;
      g.GetVisibleRange(axis, &a, &b);
      return std::pair<double, double>(a, b);
    };
    double x0 = 0, x1 = 0;
    g.GetWholeRange(0, &x0, &x1);
    struct Case {
      WPARAM keys;
      int notches;
      int axis;
    } zooms[] = {{MK_CONTROL, 1, 0}, {MK_SHIFT, 1, 1}};
    for (const Case& c : zooms) {
      SCOPED_TRACE(c.axis);
      const auto [lo, hi] = range(c.axis);
      const double pivot = c.axis == 0 ? g.PixelToX(at.x) : g.PixelToY(at.y);
      wheel(c.keys, c.notches);
      const auto [a, b] = range(c.axis);
      // A tenth narrower, the pointer's value where it was.
      EXPECT_NEAR(b - a, 0.9 * (hi - lo), 1e-6 * (hi - lo));
      EXPECT_NEAR((pivot - a) / (b - a), (pivot - lo) / (hi - lo), 1e-9);
    }
    // Without keys the frequencies scroll by a tenth of what shows, never
    // beyond the lowest bin.
    const auto [lo, hi] = range(0);
    wheel(0, 1);
    EXPECT_DOUBLE_EQ(range(0).first, x0);
    EXPECT_NEAR(range(0).second - range(0).first, hi - lo, 1e-6 * (hi - lo));
    wheel(0, -1);
    EXPECT_NEAR(range(0).first, x0 + 0.1 * (hi - lo), 1e-6 * (hi - lo));
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Resting on a pen or a tool shows what it does in the dialog's skinned
// tooltip, within the tip's short delay; a button without such a text
// shows none, and leaving the button hides the tip.
TEST_F(FftProcessorDialog, PensAndToolsExplainThemselvesInTheSkinnedTooltip) {
  Edit([&](HWND dlg, CDSP9& d) {
    ASSERT_NE(d.tooltip(), nullptr);
    // The tool row is hidden in the template; shown, its buttons explain
    // themselves as well.
    ShowWindow(GetDlgItem(dlg, D::kTool1 + 6), SW_SHOW);
    const struct {
      int id;
      const char* text;  // the start of the tip, null for none
    } cases[] = {
        {D::kPen1, "Freehand pen, value shown in the graph (click"},
        {D::kPen1 + 2, "Straight line"},
        {D::kPen1 + 8, "Freehand pen on both mouse buttons"},
        {D::kTool1 + 6, "Copy the filter curve to the clipboard as text (Ctrl+C)"},
        {D::kScaleOptions, nullptr},
    };
    for (const auto& c : cases) {
      // From the dialog's empty corner onto the button.
      ui::testing::MouseMove(dlg, POINT{2, 2});
      ui::testing::Advance(200);
      d.tooltip()->Hide();
      HWND button = GetDlgItem(dlg, c.id);
      ASSERT_NE(button, nullptr) << c.id;
      ui::testing::MouseMove(button, POINT{4, 4});
      ui::testing::Advance(700);
      const bool shown = (d.tooltip()->Flags() & QVTT_SHOW_VISIBLE) != 0 && IsWindowVisible(d.tooltip()->GetSafeHwnd());
      if (c.text == nullptr) {
        EXPECT_FALSE(shown) << c.id;
        continue;
      }
      ASSERT_TRUE(shown) << c.id;
      const QVToolTipTool* tool = d.tooltip()->Tool(d.tooltip()->CurrentTool());
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->text.rfind(c.text, 0), 0u) << c.id << ": " << tool->text;
      // The tip covers the button: it stays while the pointer rests there.
      RECT r{};
      GetWindowRect(button, &r);
      POINT tl{r.left, r.top};
      ScreenToClient(dlg, &tl);
      EXPECT_EQ(tool->rect.left, tl.x) << c.id;
      EXPECT_EQ(tool->rect.top, tl.y) << c.id;
    }
    // Off the buttons the tip goes within its check interval.
    ui::testing::MouseMove(dlg, POINT{2, 2});
    ui::testing::Advance(300);
    EXPECT_EQ(d.tooltip()->Flags() & QVTT_SHOW_VISIBLE, 0u);
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The pens' tip is checked every tenth of a second, not at the tooltip's
// usual 600 ms: it comes with the dialog's hover (half a second), and once
// the pointer left the pen it goes at the first check after it came.
TEST_F(FftProcessorDialog, APensTipGoesATenthOfASecondAfterItCameOnceThePointerLeft) {
  Edit([&](HWND dlg, CDSP9& d) {
    ASSERT_NE(d.tooltip(), nullptr);
    auto visible = [&] { return (d.tooltip()->Flags() & QVTT_SHOW_VISIBLE) != 0; };
    ui::testing::MouseMove(dlg, POINT{2, 2});
    ui::testing::Advance(700);
    d.tooltip()->Hide();
    ui::testing::MouseMove(GetDlgItem(dlg, D::kPen1 + 4), POINT{4, 4});
    ui::testing::Advance(499);
    EXPECT_FALSE(visible());
    ui::testing::Advance(1);
    ASSERT_TRUE(visible()) << "the hover's half second";
    ui::testing::MouseMove(dlg, POINT{2, 2});
    ui::testing::Advance(99);
    EXPECT_TRUE(visible()) << "not checked yet";
    ui::testing::Advance(1);
    EXPECT_FALSE(visible()) << "the check a tenth of a second after it came";
  });
}

// Each pen and each tool lies against the right edge of the one before it;
// the first pen draws with the left button, the last with the right one,
// and the analysis runs when the dialog opens, however it was left.
TEST_F(FftProcessorDialog, PensAndToolsLieSideBySideWithTheOuterPensOnTheTwoButtons) {
  filter_->SetParameterValueById(53, 3.0f);
  Edit([&](HWND dlg, CDSP9& d) {
    for (int first : {D::kPen1, D::kTool1}) {
      for (int k = 1; k < 5; ++k) {
        RECT previous{}, self{};
        GetWindowRect(GetDlgItem(dlg, first + 2 * (k - 1)), &previous);
        GetWindowRect(GetDlgItem(dlg, first + 2 * k), &self);
        EXPECT_EQ(self.left, previous.right) << first + 2 * k;
        EXPECT_EQ(self.top, previous.top) << first + 2 * k;
      }
    }
    EXPECT_EQ(d.penState(0), 1);
    EXPECT_EQ(d.penState(4), 2);
    for (int p = 1; p < 4; ++p) EXPECT_EQ(d.penState(p), 0) << p;
    EXPECT_EQ(d.graph().LeftToolMode(), 0);
    EXPECT_EQ(d.graph().RightToolMode(), 5);
    EXPECT_FLOAT_EQ(P(53), 2.0f) << "only the hold bit is cleared";
  });
}

// The curve goes into the named text file, one line per bin and the
// closing comment; a write that fails leaves the file as it was, tells the
// user and leaves no work file behind.
TEST_F(FftProcessorDialog, TheCurveTextFileIsReplacedWholeOrNotAtAll) {
  const std::string folder = home_ + "/curves/";
  std::filesystem::create_directories(folder);
  Edit([&](HWND dlg, CDSP9&) {
    SetFocus(GetDlgItem(dlg, D::kPresetList));
    bridge_.QueueFileDialogAnswer({folder + "flat"});
    ui::testing::Key('E');
    std::ifstream in(folder + "flat.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    EXPECT_EQ(text.rfind("0\t1\n21.5332\t1\n", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1025);
    EXPECT_NE(text.find("\n# first row: frequency in Hz"), std::string::npos);
    // Another curve over the same file, with the disk full.
    SetCurve(std::vector<float>(1024, 0.5f));
    bridge_.ClearQuestions();
    bridge_.QueueFileDialogAnswer({folder + "flat.txt"});
    bridge_.QueueRequesterAnswer(0);  // "Overwrite"
    {
      pf::ScopedWriteFault full(0);
      ui::testing::Key('E');
    }
    std::ifstream again(folder + "flat.txt", std::ios::binary);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), text);
    bool told = false;
    for (const auto& q : bridge_.Questions())
      told = told || (q.kind == pf::ScriptedUserBridge::Asked::kMessageBox && q.text.find("flat.txt") != std::string::npos);
    EXPECT_TRUE(told);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no work file left";
  });
}

// A preset whose curve file cannot be removed keeps its entry, still
// selected, and the user is told; Erase stays enabled for another try.
TEST_F(FftProcessorDialog, AnEraseThatFailsKeepsTheEntryAndSaysSo) {
  Preset("Stuck.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\n");
  // A folder where the curve belongs: nothing removes it, not even root.
  std::filesystem::create_directories(EffectPresetList::Folder() + "Stuck.frfx/inner");
  Edit([&](HWND dlg, CDSP9& d) {
    ASSERT_FALSE(d.presetEntries().empty());
    ASSERT_EQ(d.presetEntries()[0].text, "Stuck");
    SendDlgItemMessage(dlg, D::kPresetList, CB_SETCURSEL, 0, 0);
    bridge_.ClearQuestions();
    bridge_.QueueRequesterAnswer(0);  // "OK"
    Click(dlg, D::kErase);
    EXPECT_EQ(SendDlgItemMessage(dlg, D::kPresetList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, D::kErase)));
    bool told = false;
    for (const auto& q : bridge_.Questions())
      told = told || (q.kind == pf::ScriptedUserBridge::Asked::kMessageBox && q.text.find("Stuck") != std::string::npos);
    EXPECT_TRUE(told);
  });
}

// The skin's layout file addresses the scale options' controls by their
// names: it moves and relabels them; without the file the template's
// places stay.
TEST_F(FftProcessorDialog, TheScaleOptionsTakeTheSkinsLayoutByControlName) {
  const std::string folder = GetBitmapsFolder() + "qvgui.4.0/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "looks.ini") << "[Dlg]\ncontrolClass = CQV_BeautyDialog\n[Txt]\ncontrolClass = CQV_Static\n";
  Edit([&](HWND dlg, CDSP9& d) {
    Click(dlg, D::kScaleOptions);
    ASSERT_NE(d.scaleOptions(), nullptr);
    HWND o = d.scaleOptions()->GetSafeHwnd();
    RECT before{};
    GetWindowRect(GetDlgItem(o, 4483), &before);
    EXPECT_FALSE(d.scaleOptions()->LoadLayout()) << "no layout file";
    std::ofstream(folder + "Dsp_FftScaleOptions.ini")
        << "[dialog]\ncontrolTemplateFile = looks.ini\ntemplate = Dlg\n"
           "[IDC_STATIC_FILTERVIEWDB2]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\n"
           "position = 7,9,90,21\ntext = Range:\n";
    Click(dlg, D::kScaleOptions);
    o = d.scaleOptions()->GetSafeHwnd();
    HWND label = GetDlgItem(o, 4483);
    RECT r{};
    GetWindowRect(label, &r);
    POINT at{r.left, r.top};
    ScreenToClient(o, &at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 9);
    EXPECT_EQ(GetDlgItemString(o, 4483), "Range:");
    EXPECT_NE(r.left - before.left, 0);
  });
}

// Each label and frame of the scale options answers to its own name: a
// layout that gives every one a place of its own moves each to its place.
TEST_F(FftProcessorDialog, EachLabelOfTheScaleOptionsAnswersToItsOwnName) {
  const struct {
    const char* name;
    int id;
  } rows[] = {
      {"IDC_STATIC_FILTERVIEWDB", 4479},     {"IDC_STATIC_FILTERVIEWFREQ", 4480},
      {"IDC_STATIC_FILTERVIEWSHOW", 768},    {"IDC_STATIC_FILTERVIEWMODE", 770},
      {"IDC_STATIC_SCALEOPTION_ZOOM_Y_TXT", 771}, {"IDC_S_FRAME_SCALEOPTION_Y_AXES", 4944},
      {"IDC_S_FRAME_SCALEOPTION_X_AXES", 4945},   {"IDC_S_FRAME_SCALEOPTION_Y_AXES2", 4947},
      {"IDC_STATIC_FILTERVIEWDB2", 4483},    {"IDC_STATIC_FILTERVIEWDB_MIN", 4481},
      {"IDC_STATIC_FILTERVIEWDB_MIN_DB", 4484}, {"IDC_STATIC_FILTERVIEWDB_MAX", 4482},
      {"IDC_STATIC_FILTERVIEWDB_MAX_DB", 4485},
  };
  const std::string folder = GetBitmapsFolder() + "qvgui.4.0/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "looks.ini") << "[Dlg]\ncontrolClass = CQV_BeautyDialog\n[Txt]\ncontrolClass = CQV_Static\n";
  {
    std::ofstream layout(folder + "Dsp_FftScaleOptions.ini");
    layout << "[dialog]\ncontrolTemplateFile = looks.ini\ntemplate = Dlg\n";
    for (size_t i = 0; i < std::size(rows); ++i)
      layout << "[" << rows[i].name << "]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\nposition = "
             << 3 + 17 * i << "," << 5 + 11 * i << "," << 30 + 17 * i << "," << 15 + 11 * i << "\n";
  }
  Edit([&](HWND dlg, CDSP9& d) {
    Click(dlg, D::kScaleOptions);
    ASSERT_NE(d.scaleOptions(), nullptr);
    HWND o = d.scaleOptions()->GetSafeHwnd();
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].name);
      HWND label = GetDlgItem(o, rows[i].id);
      ASSERT_NE(label, nullptr);
      RECT r{};
      GetWindowRect(label, &r);
      POINT at{r.left, r.top};
      ScreenToClient(o, &at);
      EXPECT_EQ(at.x, static_cast<LONG>(3 + 17 * i));
      EXPECT_EQ(at.y, static_cast<LONG>(5 + 11 * i));
    }
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The graph's scale strips: the grid lines' numbers along the bottom and
// the left edge, the captions "Hz" and "dB" in their corners, the numbers
// giving way to the captions; a magnified filter curve moves the "Hz"
// caption 30 pixels in, back in the corner at 1:1.
TEST_F(FftProcessorDialog, TheScaleStripsNumberTheGridAndNameTheAxes) {
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  filter_->SetParameterValueById(49, -40.0f);
  filter_->SetParameterValueById(50, 20.0f);
  filter_->SetParameterValueById(47, -40.0f);
  filter_->SetParameterValueById(48, 20.0f);
  SetCurve(std::vector<float>(1024, 1e-4f));  // -80 dB: below the plot, out of the strips' way
  Edit([&](HWND dlg, CDSP9& d) {
    HV_Freehand& g = d.graph();
    HWND gw = g.GetSafeHwnd();
    // The plot's last column and row (the sliders lie beyond them).
    const RECT plot = g.PlotRect();
    const RECT c{plot.left, plot.top, plot.right - 1, plot.bottom - 1};
    QImage shot = ui::testing::Snapshot(gw);
    // 1250 Hz apart on the linear axis, each as "%2.0f".
    const std::vector<std::string> xs = g.AxisNumbers(0);
    ASSERT_GE(xs.size(), 3u);
    EXPECT_EQ(xs.front(), "1250");
    for (const std::string& x : xs) EXPECT_EQ(std::fmod(std::atof(x.c_str()), 1250.0), 0.0) << x;
    // "2500" in the bottom strip just right of its line.
    const int px = [&] {
      for (int x = 0; x < c.right; ++x)
        if (g.PixelToX(x) >= 2500.0) return x;
      return -1;
    }();
    const QRect under = ui::testing::InkBox(shot, QRect(px, c.bottom - 16, 40, 16), HV_Freehand::kScaleTextColour);
    ASSERT_FALSE(under.isEmpty());
    EXPECT_GE(under.left(), px + 1);
    EXPECT_LE(under.left(), px + 5);
    // The levels upwards every 5 dB, those under the "dB" caption left out.
    const std::vector<std::string> ys = g.AxisNumbers(1);
    EXPECT_NE(std::find(ys.begin(), ys.end(), "0"), ys.end());
    EXPECT_NE(std::find(ys.begin(), ys.end(), "-10"), ys.end());
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GT(std::atof(ys[i].c_str()), std::atof(ys[i - 1].c_str()));
    const RECT db = g.AxisLabelRect(1);
    EXPECT_EQ(db.left, 2);
    EXPECT_EQ(db.top, 17);
    EXPECT_FALSE(ui::testing::InkBox(shot, QRect(db.left, db.top, db.right - db.left, db.bottom - db.top),
                                     HV_Freehand::kScaleTextColour)
                     .isEmpty());
    // "Hz" starts 30 pixels in from the corner; 1:1 puts it there, 10:1 back.
    const struct {
      int key, right;
    } moves[] = {{0, c.right - 32}, {'1', c.right - 2}, {'3', c.right - 32}, {'1', c.right - 2}};
    for (const auto& m : moves) {
      if (m.key != 0) {
        SetFocus(GetDlgItem(dlg, D::kPresetList));
        ui::testing::Key(m.key);
      }
      shot = ui::testing::Snapshot(gw);
      const RECT hz = g.AxisLabelRect(0);
      EXPECT_EQ(hz.right, m.right) << m.key;
      EXPECT_EQ(hz.bottom, c.bottom - 1) << m.key;
      const QRect ink = ui::testing::InkBox(shot, QRect(hz.left, hz.top, hz.right - hz.left, hz.bottom - hz.top),
                                            HV_Freehand::kScaleTextColour);
      EXPECT_FALSE(ink.isEmpty()) << m.key;
      // No number lies under the caption: the strip right of its left edge
      // holds the caption's ink only, none beyond it.
      const QRect beyond = ui::testing::InkBox(shot, QRect(hz.right, hz.top, c.right - hz.right, hz.bottom - hz.top),
                                               HV_Freehand::kScaleTextColour);
      EXPECT_TRUE(beyond.isEmpty() || m.right == c.right - 2) << m.key;
    }
    ui::testing::SaveSnapshot(shot, "fftproc-scales");
    rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", "fftproc-scales");
    Grab(dlg, "scales");
  });
}

// While the filter plays, each spectrum marks its strongest bin with a
// triangle of its colour pointing down at it; the filter curve has none.
TEST_F(FftProcessorDialog, TheSpectraMarkTheirStrongestBin) {
  filter_->SetParameterValueById(22, 1.0f);
  filter_->SetParameterValueById(23, 1.0f);
  filter_->SetParameterValueById(49, -60.0f);
  filter_->SetParameterValueById(50, 20.0f);
  filter_->SetParameterValueById(47, -60.0f);
  filter_->SetParameterValueById(48, 20.0f);
  Edit([&](HWND, CDSP9& d) {
    filter_->SetOn(true);
    filter_->SetFlags(EFFECT_LOCAL_PLAYING);
    HV_Freehand& g = d.graph();
    const int n = g.LastCount() * 2;
    auto* in = static_cast<float*>(filter_->GetBufferData(13, n + 2, nullptr));
    auto* out = static_cast<float*>(filter_->GetBufferData(30, n + 2, nullptr));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // The analysis peaks at bin 300 (-6 dB), the drawn spectrum at bin 700.
    for (int i = 0; i < n / 2; ++i) {
      in[2 * i] = i == 300 ? 0.5f : 0.01f;
      in[2 * i + 1] = 0.0f;
      out[i] = i == 700 ? 0.25f : 0.005f;
    }
    std::fill(out + n / 2, out + n, 0.0f);
    out[n - 1] = 4294967296.0f;
    d.OnDisplayTick();
    HWND gw = g.GetSafeHwnd();
    const QImage shot = ui::testing::Snapshot(gw);
    EXPECT_FALSE(g.MarkerPoint(0, nullptr)) << "the filter curve has no marker";
    const struct {
      int curve, bin;
      double value;
      COLORREF colour;
    } cases[] = {{1, 300, 0.5, RGB(0, 255, 255)}, {2, 700, 0.25, RGB(255, 180, 0)}};
    for (const auto& k : cases) {
      POINT at{};
      ASSERT_TRUE(g.MarkerPoint(k.curve, &at)) << k.curve;
      // The bin's place: its frequency over the visible range.
      double x0 = 0, x1 = 0;
      g.GetWholeRange(0, &x0, &x1);
      const double f = x0 + (x1 - x0) * k.bin / (n / 2 - 1);
      EXPECT_LE(std::fabs(g.PixelToX(at.x) - f), (x1 - x0) / 200) << k.curve;
      EXPECT_EQ(at.y, g.ValueToPixelY(k.value, 1.0f)) << k.curve;
      // The triangle's body in the curve's colour, above its tip.
      const QRect ink = ui::testing::InkBox(shot, QRect(at.x - 6, at.y - 8, 13, 7), k.colour);
      ASSERT_FALSE(ink.isEmpty()) << k.curve;
      EXPECT_GE(ink.width(), 5) << k.curve;
      EXPECT_LE(ink.bottom(), at.y) << k.curve;
    }
    filter_->ClearFlags(EFFECT_LOCAL_PLAYING);
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Only a format of one number conversion numbers an axis: anything that
// would read an argument that is not there, or a string, shows none.
TEST_F(FftProcessorDialog, OnlyANumberFormatNumbersAnAxis) {
  filter_->SetParameterValueById(22, 1.0f);
  Edit([&](HWND, CDSP9& d) {
    HV_Freehand& g = d.graph();
    const struct {
      const char* format;
      const char* first;  // the first number, null for none
    } cases[] = {
        {"%2.0f", "1250"}, {"%.1f Hz", "1250.0 Hz"}, {"%%%g", "%1250"}, {"%s", nullptr},
        {"%d", nullptr},   {"%f%f", nullptr},        {"%n", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
      g.SetAxisFormat(0, c.format);
      (void)ui::testing::Snapshot(g.GetSafeHwnd());
      const std::vector<std::string> xs = g.AxisNumbers(0);
      if (c.first == nullptr) {
        EXPECT_TRUE(xs.empty()) << c.format;
      } else {
        ASSERT_FALSE(xs.empty()) << c.format;
        EXPECT_EQ(xs.front(), c.first) << c.format;
      }
    }
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A finished-buffer message whatever its words (any window may post one)
// is answered and harms nothing: the buffers come from the playback's own
// mailbox.
TEST_F(FftProcessorDialog, AFinishedBufferMessageNeverTrustsItsWords) {
  Edit([&](HWND dlg, CDSP9&) {
    EXPECT_EQ(SendMessage(dlg, rx::kMsgBufferDone, static_cast<WPARAM>(0xDEADBEEF), static_cast<LPARAM>(0x10)), 1);
    EXPECT_TRUE(IsWindow(dlg));
  });
}

}  // namespace
}  // namespace rx
