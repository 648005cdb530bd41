// The convolution dialog driven as a user drives it, through the project
// window's command: OK folds the range as the engine does and one undo
// step gives it back, Cancel changes nothing, the edits refuse what lies
// beyond their bounds, the preset buttons mark their rows, the response
// list offers the other open wave projects, and ".cvl" files are saved and
// loaded.
#include "effectui/dialogs/convolution_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/convolution/convolution_range.h"
#include "effects/convolution/convolution_settings.h"
#include "effects/tests/wave_layouts.h"
#include "effectui/services/effect_dialog_commands.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/null_transport_util.h"
#include "engine/edit/wave_undo.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;
using I = CDSP3;

class ConvolutionDialog : public wavetest::RangeRunTest {
 protected:
  ConvolutionDialog() : RangeRunTest("convdialog") {}
  void SetUp() override {
    ui::testing::ResetEnvironment();
    home_ = rx::ScratchFolder() + "/rx-convdialog-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    platform::ClearProfileCache();
    RangeRunTest::SetUp();
    RegisterStandardControls();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    conv::InstallConvolutionProcessor();
    InstallConvolutionDialog();
    GetConvolutionSettings() = ConvolutionSettings{};
    options_ = GetFxOptionWords();
  }
  void TearDown() override {
    // The create-copy box writes its bit into the program's option word.
    GetFxOptionWords() = options_;
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    RemoveConvolutionDialog();
    RangeRunTest::TearDown();
    RemoveWaveRangeUndo();
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    platform::ClearProfileCache();
  }
  FxOptionWords options_{};

  // A 16-bit stereo tone and a short decaying response.
  ProjektInfo* Tone(const char* name, int64_t frames = 20000) {
    return wavetest::MakeLayout(Folder(), name, 2, frames, 16, wavetest::Units::kSixteenBit, [](int c, int64_t i) {
      return (c ? -6000.0 : 8000.0) * std::sin(0.013 * (c + 1) * static_cast<double>(i));
    });
  }
  ProjektInfo* Response(const char* name) {
    return wavetest::MakeLayout(Folder(), name, 1, 300, 16, wavetest::Units::kSixteenBit, [](int, int64_t i) {
      return 12000.0 * std::exp(-0.02 * static_cast<double>(i)) * std::cos(0.3 * static_cast<double>(i));
    });
  }
  static std::vector<float> Both(ProjektInfo* p) {
    std::vector<float> v = wavetest::LayoutChannel(p, 0), r = wavetest::LayoutChannel(p, 1);
    v.insert(v.end(), r.begin(), r.end());
    return v;
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 5000); }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static std::vector<std::string> Entries(HWND dlg, int id) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[300] = {};
      SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
  static void Choose(HWND dlg, const std::string& name) {
    const std::vector<std::string> e = Entries(dlg, I::kResponseList);
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i] == name) SendDlgItemMessage(dlg, I::kResponseList, CB_SETCURSEL, i, 0);
  }
  size_t Told(const char* text) const {
    size_t n = 0;
    for (const auto& m : bridge_.Questions())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string home_;
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// OK through the menu's command folds the marked range exactly as the
// engine does with the gain and dry share typed, leaves the rest alone and
// takes one undo step that gives the samples back.
TEST_F(ConvolutionDialog, OkFoldsTheRangeAsTheEngineAndUndoGivesItBack) {
  struct Case {
    const char *gain, *dry;
    int gainDb, dryShare;
  } cases[] = {{"0", "0", 0, 0}, {"-20", "50", -20, 50}, {"-40", "100", -40, 100}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gain << " dB, dry " << c.dry);
    const std::string name = "tone" + std::to_string(++n) + ".rap";
    ProjektInfo* p = Tone(name.c_str());
    ProjektInfo* twin = Tone(("twin" + std::to_string(n) + ".rap").c_str());
    ProjektInfo* r = Response(("resp" + std::to_string(n) + ".rap").c_str());
    ASSERT_TRUE(p && twin && r);
    p->pi_RangeInfo.ri_Left = 3000;
    p->pi_RangeInfo.ri_Right = 15000;
    const std::vector<float> before = Both(p);
    Drive([&](HWND dlg) {
      Choose(dlg, r->pi_Name);
      Type(dlg, I::kGainEdit, c.gain);
      Type(dlg, I::kDryEdit, c.dry);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RunEffectDialogCommand(p, 33276), 1);
    guard_.reset();
    EXPECT_EQ(GetConvolutionSettings().gain, c.gainDb);
    EXPECT_EQ(GetConvolutionSettings().dryShare, c.dryShare);
    EXPECT_STREQ(GetConvolutionSettings().impulseName, r->pi_Name);
    ASSERT_EQ(conv::ApplyConvolution(twin, r, 3000, 15000), 1);
    const std::vector<float> out = Both(p), expected = Both(twin);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_EQ(out, expected);
    EXPECT_NE(out, before);
    for (int64_t i : {int64_t{0}, int64_t{2999}, int64_t{15000}, int64_t{19999}}) {
      EXPECT_EQ(out[i], before[i]) << i;
      EXPECT_EQ(out[20000 + i], before[20000 + i]) << i;
    }
    ASSERT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Both(p), before);
    CloseProjekt(p, 0);
    CloseProjekt(twin, 0);
    CloseProjekt(r, 0);
  }
}

// Cancel after changing every value leaves the samples, the settings and
// the undo history as they were; OK on the blank response says so and
// processes nothing.
TEST_F(ConvolutionDialog, CancelAndTheBlankResponseChangeNothing) {
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* r = Response("resp.rap");
  ASSERT_TRUE(p && r);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 9000;
  const std::vector<float> before = Both(p);
  for (int closing : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closing == IDOK ? "OK on the blank entry" : "Cancel");
    Drive([&](HWND dlg) {
      Choose(dlg, closing == IDOK ? " " : r->pi_Name);
      Type(dlg, I::kGainEdit, "-33");
      Type(dlg, I::kDryEdit, "77");
      Click(dlg, I::kPresetButtons[2]);
      SendMessage(dlg, WM_COMMAND, closing, 0);
    });
    const size_t told = Told("No impulse response chosen!");
    EXPECT_EQ(RunEffectDialogCommand(p, 33276), 0);
    guard_.reset();
    EXPECT_EQ(Both(p), before);
    EXPECT_EQ(CanUndoRangeStep(p), 0);
    EXPECT_EQ(Told("No impulse response chosen!") - told, closing == IDOK ? 1u : 0u);
    if (closing == IDCANCEL) {
      EXPECT_EQ(GetConvolutionSettings().gain, -10);
      EXPECT_EQ(GetConvolutionSettings().dryShare, 0);
      EXPECT_EQ(GetConvolutionSettings().room[0], 100);
    }
  }
}

// Each edit at and beyond its bounds: a value within them is taken by OK,
// one outside (or no whole number) is refused with the bounds named and
// the dialog stays open; the fader stands where the value kept puts it.
TEST_F(ConvolutionDialog, TheEditsTakeTheirBoundsAndRefuseBeyond) {
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* r = Response("resp.rap");
  ASSERT_TRUE(p && r);
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = 100;
  struct Case {
    int id;
    const char* typed;
    bool taken;
    const char* bounds;
  } cases[] = {
      {I::kGainEdit, "-40", true, ""},      {I::kGainEdit, "20", true, ""},
      {I::kGainEdit, "-41", false, "-40 and 20"}, {I::kGainEdit, "21", false, "-40 and 20"},
      {I::kGainEdit, "1.5", false, "-40 and 20"}, {I::kGainEdit, "", false, "-40 and 20"},
      {I::kDryEdit, "0", true, ""},         {I::kDryEdit, "100", true, ""},
      {I::kDryEdit, "-1", false, "0 and 100"}, {I::kDryEdit, "101", false, "0 and 100"},
      {I::kDryEdit, "5x", false, "0 and 100"},
      {I::kRoom2Edit, "20", true, ""},      {I::kRoom2Edit, "19", false, "20 and 100"},
      {I::kRoom2Edit, "101", false, "20 and 100"}, {I::kRoom0Edit, "0", true, ""},
      {I::kRoom0Edit, "-1", false, "0 and 100"},   {I::kRoom4Edit, "101", false, "0 and 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " \"" << c.typed << "\"");
    bool stayed = false, focused = false;
    DWORD selection = 0;
    int gainFader = -1, dryFader = -1;
    Drive([&](HWND dlg) {
      Choose(dlg, r->pi_Name);
      Type(dlg, c.id, c.typed);
      gainFader = static_cast<int>(SendDlgItemMessage(dlg, I::kGainFader, TBM_GETPOS, 0, 0));
      dryFader = static_cast<int>(SendDlgItemMessage(dlg, I::kDryFader, TBM_GETPOS, 0, 0));
      SetFocus(GetDlgItem(dlg, IDOK));
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      stayed = IsWindow(dlg) && IsWindowVisible(dlg);
      if (stayed) {
        // The refused field takes the focus with its whole text selected.
        focused = GetFocus() == GetDlgItem(dlg, c.id);
        selection = static_cast<DWORD>(SendDlgItemMessage(dlg, c.id, EM_GETSEL, 0, 0));
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      }
    });
    const size_t told = Told("Please enter a whole number between");
    ProjektInfo* answer = RunConvolutionDialog(p);
    guard_.reset();
    EXPECT_EQ(stayed, !c.taken);
    EXPECT_EQ(answer, c.taken ? r : nullptr);
    EXPECT_EQ(Told("Please enter a whole number between") - told, c.taken ? 0u : 1u);
    if (!c.taken) {
      EXPECT_EQ(Told(c.bounds), 1u) << c.bounds;
      EXPECT_TRUE(focused);
      EXPECT_EQ(LOWORD(selection), 0);
      EXPECT_EQ(HIWORD(selection), std::strlen(c.typed));
    }
    const ConvolutionSettings& s = GetConvolutionSettings();
    if (c.taken) {
      const int v = std::atoi(c.typed);
      const int held = c.id == I::kGainEdit  ? s.gain
                       : c.id == I::kDryEdit ? s.dryShare
                       : c.id == I::kRoom2Edit ? s.room[2]
                                               : s.room[0];
      EXPECT_EQ(held, v);
    }
    // Vertical faders stand upside down: the top is their maximum.
    EXPECT_EQ(60 - gainFader, (c.taken && c.id == I::kGainEdit ? std::atoi(c.typed) : s.gain) + 40);
    EXPECT_EQ(100 - dryFader, c.taken && c.id == I::kDryEdit ? std::atoi(c.typed) : s.dryShare);
    bridge_.ClearQuestions();
  }
}

// A preset button sets its seven values and is marked; the check marks the
// row the values typed match and never the sixth row; a fader moved sets
// the edit it belongs to.
TEST_F(ConvolutionDialog, PresetButtonsAndFadersSetTheValues) {
  ProjektInfo* p = Tone("tone.rap");
  ASSERT_NE(p, nullptr);
  struct Seen {
    std::string gain, dry, room2;
    int checked = -1;  // index of the one checked button, -1 none, -2 several
  };
  std::vector<Seen> seen;
  auto look = [&](HWND dlg) {
    Seen s{Text(dlg, I::kGainEdit), Text(dlg, I::kDryEdit), Text(dlg, I::kRoom2Edit)};
    for (int i = 0; i < 6; ++i)
      if (IsDlgButtonChecked(dlg, I::kPresetButtons[i]) == BST_CHECKED) s.checked = s.checked == -1 ? i : -2;
    seen.push_back(s);
  };
  Drive([&](HWND dlg) {
    look(dlg);  // the start values match no row
    Click(dlg, I::kPresetButtons[0]);
    look(dlg);
    Click(dlg, I::kPresetButtons[4]);  // the sixth row: its values, no mark
    look(dlg);
    // Typing the third row's values marks its button.
    Click(dlg, I::kPresetButtons[3]);
    Type(dlg, I::kGainEdit, "-5");
    Type(dlg, I::kDryEdit, "55");
    Type(dlg, I::kRoom0Edit, "10");
    Type(dlg, I::kRoom1Edit, "95");
    Type(dlg, I::kRoom2Edit, "20");
    Type(dlg, I::kRoom3Edit, "0");
    Type(dlg, I::kRoom4Edit, "30");
    look(dlg);
    // A fader at its top and bottom.
    SendDlgItemMessage(dlg, I::kGainFader, TBM_SETPOS, TRUE, 0);
    SendMessage(dlg, WM_VSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dlg, I::kGainFader)));
    SendDlgItemMessage(dlg, I::kDryFader, TBM_SETPOS, TRUE, 100);
    SendMessage(dlg, WM_VSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dlg, I::kDryFader)));
    look(dlg);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), 5u);
  const Seen expected[] = {{"-10", "0", "100", -1}, {"-5", "60", "80", 0}, {"-8", "70", "100", -1},
                           {"-5", "55", "20", 1}, {"20", "0", "20", -1}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].gain, expected[i].gain);
    EXPECT_EQ(seen[i].dry, expected[i].dry);
    EXPECT_EQ(seen[i].room2, expected[i].room2);
    EXPECT_EQ(seen[i].checked, expected[i].checked);
  }
}

// Every preset button sets all seven values of its row in the edits, and
// each one but the sixth row's is the only button marked; going back to
// the first row from the last shows its values again.
TEST_F(ConvolutionDialog, EveryPresetButtonSetsAllSevenValuesOfItsRow) {
  ProjektInfo* p = Tone("rows.rap");
  ASSERT_NE(p, nullptr);
  const struct {
    int button;
    const char* values[7];  // gain, dry share, the five room values
    bool marked;
  } rows[] = {
      {316, {"-5", "60", "40", "80", "80", "10", "10"}, true},
      {317, {"-5", "55", "10", "95", "20", "0", "30"}, true},
      {318, {"0", "0", "95", "80", "90", "50", "0"}, true},
      {325, {"-5", "50", "100", "100", "100", "0", "0"}, true},
      {327, {"-8", "70", "90", "50", "100", "0", "0"}, false},
      {328, {"-5", "65", "95", "30", "100", "10", "10"}, true},
      {316, {"-5", "60", "40", "80", "80", "10", "10"}, true},
  };
  const int edits[7] = {I::kGainEdit, I::kDryEdit, I::kRoom0Edit, I::kRoom1Edit,
                        I::kRoom2Edit, I::kRoom3Edit, I::kRoom4Edit};
  Drive([&](HWND dlg) {
    for (const auto& r : rows) {
      SCOPED_TRACE(r.button);
      Click(dlg, r.button);
      for (int k = 0; k < 7; ++k) EXPECT_EQ(Text(dlg, edits[k]), r.values[k]) << "value " << k;
      for (int b : I::kPresetButtons)
        EXPECT_EQ(IsDlgButtonChecked(dlg, b) == BST_CHECKED, r.marked && b == r.button) << "button " << b;
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), nullptr);
  guard_.reset();
}

// The response list: the blank entry first while the remembered response
// is not open, then every other open wave project but the one processed
// and the previews; the remembered one first once it is open.
TEST_F(ConvolutionDialog, TheResponseListOffersTheOtherOpenWaves) {
  ProjektInfo* p = Tone("tone.rap", 1000);
  ProjektInfo* a = Response("hall.rap");
  ProjektInfo* b = Response("Preview of something.rap");
  ProjektInfo* c = Response("plate.rap");
  ASSERT_TRUE(p && a && b && c);
  std::vector<std::string> first, second;
  Drive([&](HWND dlg) {
    first = Entries(dlg, I::kResponseList);
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "convolution-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "convolution-opened");
    Choose(dlg, c->pi_Name);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), c);
  guard_.reset();
  Drive([&](HWND dlg) {
    second = Entries(dlg, I::kResponseList);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), nullptr);
  guard_.reset();
  EXPECT_EQ(first, (std::vector<std::string>{" ", a->pi_Name, c->pi_Name}));
  EXPECT_EQ(second, (std::vector<std::string>{c->pi_Name, a->pi_Name}));
}

// Save writes the two keys of a ".cvl" file into the preset folder (the
// extension added), the list then offers it; a file chosen in the list is
// read, Load reads another, the first entry gives the start values back.
TEST_F(ConvolutionDialog, PresetFilesAreSavedListedAndLoaded) {
  ProjektInfo* p = Tone("tone.rap", 1000);
  ASSERT_NE(p, nullptr);
  const std::string folder = EffectPresetList::Folder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "other.cvl") << "[Convolution]\ndb=-7\norig=30\n";
  const std::string elsewhere = home_ + "/far.cvl";
  std::ofstream(elsewhere) << "[Convolution]\ndb=12\n";
  bridge_.QueueFileDialogAnswer({folder + "Mine"});
  bridge_.QueueFileDialogAnswer({elsewhere});
  std::vector<std::string> entries;
  struct Shown {
    std::string gain, dry;
  };
  std::vector<Shown> shown;
  Drive([&](HWND dlg) {
    Type(dlg, I::kGainEdit, "-20");
    Type(dlg, I::kDryEdit, "45");
    Click(dlg, I::kSave);
    entries = Entries(dlg, I::kPresetList);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == "other") {
        SendDlgItemMessage(dlg, I::kPresetList, CB_SETCURSEL, i, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kPresetList, CBN_SELCHANGE), 0);
      }
    shown.push_back({Text(dlg, I::kGainEdit), Text(dlg, I::kDryEdit)});
    Click(dlg, I::kLoad);
    shown.push_back({Text(dlg, I::kGainEdit), Text(dlg, I::kDryEdit)});
    SendDlgItemMessage(dlg, I::kPresetList, CB_SETCURSEL, 0, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kPresetList, CBN_SELCHANGE), 0);
    shown.push_back({Text(dlg, I::kGainEdit), Text(dlg, I::kDryEdit)});
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), nullptr);
  guard_.reset();
  std::ifstream in(folder + "Mine.cvl", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "[Convolution]\r\ndb=-20\r\norig=45\r\n");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0], "Not saved parameters (Offline Editing)");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Mine"), entries.end());
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].gain, "-7");
  EXPECT_EQ(shown[0].dry, "30");
  // A missing key reads as its default; a gain beyond 20 is held there.
  EXPECT_EQ(shown[1].gain, "12");
  EXPECT_EQ(shown[1].dry, "50");
  EXPECT_EQ(shown[2].gain, "-10");
  EXPECT_EQ(shown[2].dry, "0");
}

// The create-copy box comes from the convolution's bit of the undo option
// word and goes back into it after OK.
TEST_F(ConvolutionDialog, CreateCopyKeepsItsOptionBit) {
  ProjektInfo* p = Tone("tone.rap", 1000);
  ProjektInfo* r = Response("resp.rap");
  ASSERT_TRUE(p && r);
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    const bool before = (GetFxOptionWords().undoFunctionFlags & 0x8000u) != 0;
    bool shown = !before;
    Drive([&](HWND dlg) {
      shown = IsDlgButtonChecked(dlg, I::kCreateCopy) == BST_CHECKED;
      CheckDlgButton(dlg, I::kCreateCopy, on ? BST_CHECKED : BST_UNCHECKED);
      Choose(dlg, r->pi_Name);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunConvolutionDialog(p), r);
    guard_.reset();
    EXPECT_EQ(shown, before);
    EXPECT_EQ((GetFxOptionWords().undoFunctionFlags & 0x8000u) != 0, on);
    EXPECT_EQ((GetWaveUndoSettings().undoFunctionFlags & 0x8000u) != 0, on);
  }
}

// Preview plays the range folded with the chosen response (the preview
// project holds exactly what the engine makes of it) and changes nothing
// in the project; on the blank response it says so and plays nothing; the
// preview stops when the dialog closes.
TEST_F(ConvolutionDialog, PreviewPlaysTheFoldedRange) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* twin = Tone("twin.rap");
  ProjektInfo* r = Response("resp.rap");
  ASSERT_TRUE(p && twin && r);
  p->pi_RangeInfo.ri_Left = 4000;
  p->pi_RangeInfo.ri_Right = 12000;
  const std::vector<float> before = Both(p);
  bool blankPlayed = true, played = false;
  size_t blankTold = 0;
  std::vector<float> previewed;
  Drive([&](HWND dlg) {
    Choose(dlg, " ");
    Click(dlg, I::kPreview);
    blankPlayed = Playback().playing.load() != 0;
    blankTold = Told("No impulse response chosen!");
    Choose(dlg, r->pi_Name);
    Type(dlg, I::kGainEdit, "-6");
    Type(dlg, I::kDryEdit, "30");
    Click(dlg, I::kPreview);
    played = Playback().playing.load() != 0;
    if (ProjektInfo* preview = GetPreviewProjekt()) previewed = Both(preview);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunConvolutionDialog(p), nullptr);
  guard_.reset();
  EXPECT_FALSE(blankPlayed);
  EXPECT_EQ(blankTold, 1u);
  EXPECT_TRUE(played);
  EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog";
  EXPECT_EQ(Both(p), before);
  GetConvolutionSettings().gain = -6;
  GetConvolutionSettings().dryShare = 30;
  ASSERT_EQ(conv::ApplyConvolution(twin, r, 4000, 12000), 1);
  const std::vector<float> folded = Both(twin);
  std::vector<float> expected(folded.begin() + 4000, folded.begin() + 12000);
  expected.insert(expected.end(), folded.begin() + 20000 + 4000, folded.begin() + 20000 + 12000);
  EXPECT_EQ(previewed, expected);
  transport.TearDown();
}

}  // namespace
