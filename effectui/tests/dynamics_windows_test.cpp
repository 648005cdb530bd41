// The dynamics, distortion and declipper dialogs driven as a user drives
// them: on a live slot every change reaches the slot at once and Cancel
// puts back what it should; the modes, the edits' limits, the faders'
// scales, the preset files; the declipper from the destructive processing
// and from the batch page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/dsp/declip_offline.h"
#include "effectui/dynamics/declip_dialog.h"
#include "effectui/dynamics/distortion_window.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/dynamics/dynamics_window.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "effectui/dynamics/transfer_curves.h"
#include "effectui/tests/dialog_round_trip.h"
#include "engine/periphery/waveview.h"
#include "engine/core/locks.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/playback/track_meters.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"
#include "guikit/controls/dialog_colours.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "effects/compute/distortion_curve.h"
#include "engine/edit/wave_undo.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;
namespace pf = rx::platform;

const char kOffline[] = "Not saved parameters (Offline Editing)";
const char kMixer[] = "Parameters of the Mixer or of the object-Editor";

class DynamicsDialogs : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    home_ = rx::ScratchFolder() + "/rx-dynamics-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    std::filesystem::create_directories(EffectPresetList::Folder());
    pf::ClearProfileCache();
    RegisterStandardControls();
    InstallDistortionCurveBuilder();
    ResetDynamicsDialogRun();
    ResetDistortionDialogRun();
    SetOfflineDeclipSettings(OfflineDeclipSettings{});
    ResetDeclipPresetMemory();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    InstallDynamicsDialogs();
    ProcessRunFlag.store(1);
    slot_ = DynamicsState{};
    slot_.Threshold = -10.0f;
    slot_.Ratio = 3.0f;
    slot_.Attack = 5.0f;
    slot_.Release = 50.0f;
    slot_.Gate = -100.0f;
    slot_.Type = 1;
    slot_.Gain = 1.5f;
    slot_.Distortion = 30;
    slot_.DistDB = -10;
    SetupDynamicsState(&slot_, 2, 44100, 0);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ReleaseDistortionCurve(slot_.distortionTable);
    RemoveDynamicsDialogs();
    // The declipper's Cancel leaves its preview playing, as it does for a
    // user; the next test starts with no preview under way.
    (void)StopForEffectPreview();
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    pf::ClearProfileCache();
  }
  ProjektInfo* Tone() {
    ProjektInfo* w = Wave("tone", 20000);
    EXPECT_NE(w, nullptr);
    std::vector<int16_t> v(20000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(32767 * std::sin(0.01 * i));
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 40000));
    w->pi_RangeInfo.ri_Left = 1000;
    w->pi_RangeInfo.ri_Right = 19000;
    return w;
  }
  void Preset(const std::string& name, const std::string& text) {
    std::ofstream(EffectPresetList::Folder() + name, std::ios::binary) << text;
    pf::ClearProfileCache();
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 5000); }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static bool Visible(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != 0; }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
  static int Selected(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0)); }
  static std::string Entry(HWND dlg, int id, int index) {
    HWND combo = GetDlgItem(dlg, id);
    const auto n = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
  // Picks the list entry of that text as the user does.
  static void Choose(HWND dlg, int id, const std::string& text) {
    const auto at = SendDlgItemMessage(dlg, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(at, 0) << text;
    SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  // A fader at a position of its own scale (the top of a vertical one is its
  // maximum), as a drag ends.
  static void Move(HWND dlg, int id, int position) {
    HWND bar = GetDlgItem(dlg, id);
    const bool vertical = (GetWindowLongPtr(bar, GWL_STYLE) & TBS_VERT) != 0;
    const int max = static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0));
    SendMessage(bar, TBM_SETPOS, TRUE, vertical ? max - position : position);
    SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                reinterpret_cast<LPARAM>(bar));
  }
  static void Grab(HWND dlg, const char* name) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", std::string("dynamics-windows-") + name);
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", std::string("dynamics-windows-") + name);
    const char* stem = std::getenv("RX_DIALOG_GRAB");
    if (!stem) return;
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    SendMessage(dlg, WM_PAINT, 0, 0);
    const std::string command = std::string("import -window root '") + stem + "-" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string home_;
  DynamicsState slot_{};
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// What each mode entry loads, which controls it leaves to the user, and the
// offline entry of the preset list.
TEST_F(DynamicsDialogs, ModesAndTheOfflineEntryLoadTheirValues) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  struct Case {
    const char* choose;  // a mode, or the preset list's offline entry
    bool presetList;
    int modeEntry;
    const char *threshold, *ratio, *attack, *release, *gate;
    bool thresholdOn, ratioOn;
    // The ratio fader: tenths above 1 (0..90), the limiter's fifths (0..95).
    int ratioFader;
  } cases[] = {
      {"Gate", false, 3, "0.0", "1.00", "50.0", "50.0", "-40", false, false, 0},
      {"Limiter", false, 5, "-0.2", "10.00", "2.0", "6.0", "-100", true, false, 45},
      {"Expander", false, 2, "-10.0", "4.00", "20.0", "100.0", "-100", true, true, 30},
      {"Limiter 100", false, 4, "-12.0", "10.00", "20.0", "100.0", "-100", true, false, 90},
      {"Compressor", false, 1, "-20.0", "2.00", "20.0", "100.0", "-100", true, true, 10},
      {"Compr. Max", false, 0, "-6.0", "2.00", "20.0", "100.0", "-100", true, true, 10},
      {"Gate", false, 3, "0.0", "1.00", "50.0", "50.0", "-40", false, false, 0},
      {kOffline, true, 0, "-6.0", "2.00", "20.0", "100.0", "-100", true, true, 10},
  };
  struct Seen {
    int modeEntry;
    std::string threshold, ratio, attack, release, gate, gain;
    bool thresholdOn, ratioOn;
    int ratioFader;
  };
  std::vector<Seen> seen;
  std::string first, second;
  int firstSelected = -1;
  Drive([&](HWND dlg) {
    first = Entry(dlg, I::kPresetList, 0);
    second = Entry(dlg, I::kPresetList, 1);
    firstSelected = Selected(dlg, I::kPresetList);
    Grab(dlg, "dynamics");
    for (const Case& c : cases) {
      Choose(dlg, c.presetList ? int(I::kPresetList) : int(I::kModeList), c.choose);
      seen.push_back({Selected(dlg, I::kModeList), Text(dlg, I::kThresholdEdit), Text(dlg, I::kRatioEdit),
                      Text(dlg, I::kAttackEdit), Text(dlg, I::kReleaseEdit), Text(dlg, I::kGateEdit),
                      Text(dlg, I::kGainEdit), Enabled(dlg, I::kThresholdEdit) && Enabled(dlg, I::kThresholdFader),
                      Enabled(dlg, I::kRatioEdit) && Enabled(dlg, I::kRatioFader),
                      dialog_fields::FaderPosition(dlg, I::kRatioFader)});
    }
    Click(dlg, IDOK);
  });
  EXPECT_EQ(OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr), 1);
  EXPECT_EQ(first, kMixer);
  EXPECT_EQ(second, kOffline);
  EXPECT_EQ(firstSelected, 0);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(seen[i].modeEntry, c.modeEntry) << c.choose;
    EXPECT_EQ(seen[i].threshold, c.threshold) << c.choose;
    EXPECT_EQ(seen[i].ratio, c.ratio) << c.choose;
    EXPECT_EQ(seen[i].attack, c.attack) << c.choose;
    EXPECT_EQ(seen[i].release, c.release) << c.choose;
    EXPECT_EQ(seen[i].gate, c.gate) << c.choose;
    EXPECT_EQ(seen[i].thresholdOn, c.thresholdOn) << c.choose;
    EXPECT_EQ(seen[i].ratioOn, c.ratioOn) << c.choose;
    EXPECT_EQ(seen[i].ratioFader, c.ratioFader) << c.choose;
  }
  // A mode keeps the gain; the offline entry gives its own.
  EXPECT_EQ(seen.front().gain, "1.5");
  EXPECT_EQ(seen.back().gain, "0.0");
  // OK left the last values in the slot.
  EXPECT_EQ(slot_.Type, 1);
  EXPECT_FLOAT_EQ(slot_.Threshold, -6.0f);
  EXPECT_FLOAT_EQ(slot_.Ratio, 2.0f);
}

// Typed values are held to their ranges, and the faders follow their
// scales; each change is in the slot at once.
TEST_F(DynamicsDialogs, EditsAreHeldToTheirRangesAndFadersToTheirScales) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  struct Step {
    int id;
    const char* typed;  // null: move the fader to `position`
    int position;
    int readId;
    const char* shown;
  } steps[] = {
      {I::kGainEdit, "-25", 0, I::kGainEdit, "-20.0"},
      {I::kGainEdit, "25", 0, I::kGainEdit, "20.0"},
      {I::kThresholdEdit, "-75", 0, I::kThresholdEdit, "-60.0"},
      {I::kAttackEdit, "0", 0, I::kAttackEdit, "0.1"},
      {I::kReleaseEdit, "20000", 0, I::kReleaseEdit, "10000.0"},
      {I::kGateEdit, "-150", 0, I::kGateEdit, "-100"},
      {I::kRatioEdit, "0.5", 0, I::kRatioEdit, "1.00"},
      {I::kRatioEdit, "-4", 0, I::kRatioEdit, "4.00"},
      {I::kThresholdFader, nullptr, 400, I::kThresholdEdit, "-20.0"},
      {I::kRatioFader, nullptr, 90, I::kRatioEdit, "10.00"},
      {I::kAttackFader, nullptr, 200, I::kAttackEdit, "10.0"},
      {I::kGainFader, nullptr, 0, I::kGainEdit, "-20.0"},
      {I::kGateFader, nullptr, 60, I::kGateEdit, "-40"},
      // Every edit at both ends of its range (left as typed) and one beyond.
      {I::kGainEdit, "20", 0, I::kGainEdit, "20"},
      {I::kGainEdit, "-20", 0, I::kGainEdit, "-20"},
      {I::kThresholdEdit, "0", 0, I::kThresholdEdit, "0"},
      {I::kThresholdEdit, "1", 0, I::kThresholdEdit, "0.0"},
      {I::kThresholdEdit, "-60", 0, I::kThresholdEdit, "-60"},
      {I::kAttackEdit, "0.1", 0, I::kAttackEdit, "0.1"},
      {I::kAttackEdit, "10000", 0, I::kAttackEdit, "10000"},
      {I::kAttackEdit, "10001", 0, I::kAttackEdit, "10000.0"},
      {I::kReleaseEdit, "0.05", 0, I::kReleaseEdit, "0.1"},
      {I::kReleaseEdit, "10000", 0, I::kReleaseEdit, "10000"},
      {I::kGateEdit, "0", 0, I::kGateEdit, "0"},
      {I::kGateEdit, "1", 0, I::kGateEdit, "0"},
      {I::kGateEdit, "-100", 0, I::kGateEdit, "-100"},
      {I::kRatioEdit, "10", 0, I::kRatioEdit, "10"},
      {I::kRatioEdit, "11", 0, I::kRatioEdit, "10.00"},
      {I::kRatioEdit, "1", 0, I::kRatioEdit, "1"},
      // Every fader at both ends of its scale.
      {I::kThresholdFader, nullptr, 0, I::kThresholdEdit, "-60.0"},
      {I::kThresholdFader, nullptr, 600, I::kThresholdEdit, "0.0"},
      {I::kRatioFader, nullptr, 0, I::kRatioEdit, "1.00"},
      {I::kAttackFader, nullptr, 0, I::kAttackEdit, "0.1"},
      {I::kAttackFader, nullptr, 500, I::kAttackEdit, "10000.0"},
      {I::kReleaseFader, nullptr, 0, I::kReleaseEdit, "0.1"},
      {I::kReleaseFader, nullptr, 500, I::kReleaseEdit, "10000.0"},
      {I::kReleaseFader, nullptr, 300, I::kReleaseEdit, "100.0"},
      {I::kGainFader, nullptr, 400, I::kGainEdit, "20.0"},
      {I::kGainFader, nullptr, 200, I::kGainEdit, "0.0"},
      {I::kGateFader, nullptr, 0, I::kGateEdit, "-100"},
      {I::kGateFader, nullptr, 100, I::kGateEdit, "0"},
      // What the checks further down read.
      {I::kThresholdFader, nullptr, 400, I::kThresholdEdit, "-20.0"},
      {I::kGainFader, nullptr, 0, I::kGainEdit, "-20.0"},
  };
  std::vector<std::string> shown;
  float liveThreshold = 0, liveGain = 0;
  std::string typing;
  RangeInfo band{};
  Drive([&](HWND dlg) {
    for (const Step& s : steps) {
      if (s.typed)
        Type(dlg, s.id, s.typed);
      else
        Move(dlg, s.id, s.position);
      shown.push_back(Text(dlg, s.readId));
      if (s.id == I::kThresholdFader) {
        band = w->pi_RangeInfo;
        liveThreshold = slot_.Threshold;
      }
    }
    liveGain = slot_.Gain;
    // A repaint while the user types in a field leaves that field alone.
    SetFocus(GetDlgItem(dlg, I::kReleaseEdit));
    SetDlgItemText(dlg, I::kReleaseEdit, "33");
    SendMessage(dlg, WM_PAINT, 0, 0);
    typing = Text(dlg, I::kReleaseEdit);
    Click(dlg, IDOK);
  });
  ASSERT_EQ(OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr), 1);
  ASSERT_EQ(shown.size(), std::size(steps));
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], steps[i].shown) << i;
  // -20 dB is a tenth of full scale in the wave view.
  EXPECT_EQ(band.ri_Top, 3276);
  EXPECT_EQ(band.ri_Bottom, -3276);
  EXPECT_FLOAT_EQ(liveThreshold, -20.0f);
  EXPECT_FLOAT_EQ(liveGain, -20.0f);
  EXPECT_EQ(typing, "33");
}

// Each edit counts the characters of its limit (19 for attack and release,
// 10 for the others): a text of exactly the limit is read whole, one
// character more is cut before it is read. The padding zeros make the cut
// digit change the value.
TEST_F(DynamicsDialogs, EachEditReadsUpToItsLengthLimit) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  const struct Case {
    int id;
    const char* typed;
    float DynamicsState::*field;
    float value;
  } cases[] = {
      {I::kThresholdEdit, "-000000025", &DynamicsState::Threshold, -25.0f},
      {I::kThresholdEdit, "-0000000025", &DynamicsState::Threshold, -2.0f},
      {I::kGainEdit, "0000000015", &DynamicsState::Gain, 15.0f},
      {I::kGainEdit, "00000000015", &DynamicsState::Gain, 1.0f},
      {I::kRatioEdit, "0000000005", &DynamicsState::Ratio, 5.0f},
      {I::kRatioEdit, "00000000055", &DynamicsState::Ratio, 5.0f},
      {I::kGateEdit, "-000000050", &DynamicsState::Gate, -50.0f},
      {I::kGateEdit, "-0000000050", &DynamicsState::Gate, -5.0f},
      {I::kAttackEdit, "0000000000000000050", &DynamicsState::Attack, 50.0f},
      {I::kAttackEdit, "00000000000000000500", &DynamicsState::Attack, 50.0f},
      {I::kReleaseEdit, "0000000000000000700", &DynamicsState::Release, 700.0f},
      {I::kReleaseEdit, "00000000000000000070", &DynamicsState::Release, 7.0f},
  };
  std::vector<float> live;
  Drive([&](HWND dlg) {
    for (const Case& c : cases) {
      Type(dlg, c.id, c.typed);
      live.push_back(slot_.*c.field);
    }
    Click(dlg, IDCANCEL);
  });
  (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
  ASSERT_EQ(live.size(), std::size(cases));
  for (size_t i = 0; i < live.size(); ++i) EXPECT_FLOAT_EQ(live[i], cases[i].value) << cases[i].typed;
}

// A value typed into an edit moves its own fader to the value's place on
// the fader's scale, at both ends and inside, the last fader too.
TEST_F(DynamicsDialogs, ATypedValueMovesItsOwnFader) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  const struct {
    int edit;
    const char* typed;
    int fader, position;
  } steps[] = {
      {I::kGainEdit, "0", I::kGainFader, 200},           {I::kGainEdit, "20", I::kGainFader, 400},
      {I::kThresholdEdit, "-20", I::kThresholdFader, 400}, {I::kThresholdEdit, "-60", I::kThresholdFader, 0},
      {I::kAttackEdit, "10", I::kAttackFader, 200},       {I::kReleaseEdit, "100", I::kReleaseFader, 300},
      {I::kRatioEdit, "10", I::kRatioFader, 90},          {I::kRatioEdit, "1", I::kRatioFader, 0},
      {I::kGateEdit, "-40", I::kGateFader, 60},           {I::kGateEdit, "0", I::kGateFader, 100},
      {I::kGateEdit, "-100", I::kGateFader, 0},
  };
  std::vector<int> at;
  Drive([&](HWND dlg) {
    for (const auto& s : steps) {
      Type(dlg, s.edit, s.typed);
      at.push_back(dialog_fields::FaderPosition(dlg, s.fader));
    }
    Click(dlg, IDCANCEL);
  });
  (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
  ASSERT_EQ(at.size(), std::size(steps));
  for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], steps[i].position) << steps[i].edit << " " << steps[i].typed;
}

// Cancel gives the slot its dynamics back but keeps the distortion it has
// now (another editor may have changed it meanwhile).
TEST_F(DynamicsDialogs, CancelRestoresTheDynamicsButNotTheDistortion) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  const DynamicsState before = slot_;
  float liveThreshold = 0;
  Drive([&](HWND dlg) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "dynamics-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "dynamics-opened");
    Choose(dlg, I::kModeList, "Gate");
    Type(dlg, I::kGainEdit, "6");
    Move(dlg, I::kAttackFader, 300);
    liveThreshold = slot_.Threshold;
    void* table = BuildDistortionCurve(60, -3, nullptr);
    ReleaseDistortionCurve(slot_.distortionTable);
    slot_.Distortion = 60;
    slot_.DistDB = -3;
    slot_.distortionTable = table;
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr), 0);
  EXPECT_FLOAT_EQ(liveThreshold, 0.0f);  // "Gate" was heard at once
  EXPECT_FLOAT_EQ(slot_.Threshold, before.Threshold);
  EXPECT_FLOAT_EQ(slot_.Ratio, before.Ratio);
  EXPECT_FLOAT_EQ(slot_.Attack, before.Attack);
  EXPECT_FLOAT_EQ(slot_.Release, before.Release);
  EXPECT_FLOAT_EQ(slot_.Gate, before.Gate);
  EXPECT_EQ(slot_.Type, before.Type);
  EXPECT_FLOAT_EQ(slot_.Gain, before.Gain);
  EXPECT_EQ(slot_.Distortion, 60);
  EXPECT_EQ(slot_.DistDB, -3);
  ASSERT_NE(slot_.distortionTable, nullptr);
  void* fresh = BuildDistortionCurve(60, -3, nullptr);
  EXPECT_EQ(static_cast<const int16_t*>(slot_.distortionTable)[1000], static_cast<const int16_t*>(fresh)[1000]);
  ReleaseDistortionCurve(fresh);
  EXPECT_EQ(slot_.ownerFlags & 0x41, 0x40);
}

// Every fader's scale, from 0 to the top the dialog gives it: the dynamics
// window's six and the distortion window's two.
TEST_F(DynamicsDialogs, EveryFaderRunsFromZeroToItsOwnTop) {
  ProjektInfo* w = Tone();
  const auto range = [](HWND dlg, int id) {
    return std::make_pair(int(SendDlgItemMessage(dlg, id, TBM_GETRANGEMIN, 0, 0)),
                          int(SendDlgItemMessage(dlg, id, TBM_GETRANGEMAX, 0, 0)));
  };
  const struct {
    int id, top;
  } dynamics[] = {{CCOMPR::kRatioFader, 90},   {CCOMPR::kThresholdFader, 600}, {CCOMPR::kAttackFader, 500},
                  {CCOMPR::kReleaseFader, 500}, {CCOMPR::kGainFader, 400},      {CCOMPR::kGateFader, 100}};
  std::vector<std::pair<int, int>> seen;
  Drive([&](HWND dlg) {
    for (const auto& f : dynamics) seen.push_back(range(dlg, f.id));
    Click(dlg, IDCANCEL);
  });
  (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), std::size(dynamics));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::make_pair(0, dynamics[i].top)) << dynamics[i].id;

  const struct {
    int id, top;
  } distortion[] = {{CDistortion::kAmountFader, 200}, {CDistortion::kThresholdFader, 100}};
  seen.clear();
  Drive([&](HWND dlg) {
    for (const auto& f : distortion) seen.push_back(range(dlg, f.id));
    Click(dlg, IDCANCEL);
  });
  (void)OpenDistortionDialog(w, &slot_, 3, 0, nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), std::size(distortion));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::make_pair(0, distortion[i].top)) << distortion[i].id;
}

// While a dynamics or distortion window is open (from its first paint) the
// mix hands the slot that feeds it to its meters even when the slot would
// leave the sound alone; once OK or Cancel closes it, no longer.
TEST_F(DynamicsDialogs, TheOpenWindowsFeedTheirMetersOnlyUntilTheyClose) {
  ProjektInfo* w = Tone();
  DynamicsState neutral{};
  neutral.Ratio = 1.0f;
  neutral.Gate = -100.0f;
  neutral.Gain = 0.0f;
  neutral.Distortion = 0;
  const struct {
    const char* what;
    bool distortion;
    int button;
  } cases[] = {
      {"dynamics, OK", false, IDOK},
      {"dynamics, Cancel", false, IDCANCEL},
      {"distortion, OK", true, IDOK},
      {"distortion, Cancel", true, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DynamicsState fed = neutral;
    fed.ownerFlags = c.distortion ? 0x2u : 0x1u;
    const auto feeds = [&] { return c.distortion ? DistortionActive(&fed) : DynamicsAudible(&fed, 0); };
    ASSERT_EQ(feeds(), 0);
    int open = -1;
    Drive([&](HWND dlg) {
      RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      open = feeds();
      Click(dlg, c.button);
    });
    if (c.distortion) {
      (void)OpenDistortionDialog(w, &slot_, 3, 0, nullptr);
    } else {
      (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
    }
    guard_.reset();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(feeds(), 0);
  }
}

// Without dynamics to edit neither window opens, and nothing is reported as
// done, with or without a project, for every kind.
TEST_F(DynamicsDialogs, NoDynamicsOpenNeitherWindowAndReportNothingDone) {
  ProjektInfo* w = Tone();
  bool opened = false;
  Drive([&](HWND dlg) {
    opened = true;
    Click(dlg, IDOK);
  });
  for (ProjektInfo* project : {w, static_cast<ProjektInfo*>(nullptr)})
    for (int kind : {2, 3, 4, 5}) {
      SCOPED_TRACE(::testing::Message() << (project ? "project " : "none ") << kind);
      EXPECT_EQ(OpenDynamicsDialog(project, nullptr, nullptr, kind, 0, nullptr), 0);
      EXPECT_EQ(OpenDynamicsDialog(project, nullptr, &slot_, kind, 0, nullptr), 0);
      EXPECT_EQ(OpenDistortionDialog(project, nullptr, kind, 0, nullptr), 0);
    }
  EXPECT_FALSE(opened);
}

// ".dyn" presets picked from the list: the mode they name, the ratio held
// to that mode's range, defaults for missing keys.
TEST_F(DynamicsDialogs, DynamicsPresetsGiveTheirModeAndValues) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  Preset("Limit.dyn", "[Dynamics]\nType=3\nRatio=15\n");
  Preset("Squeeze.dyn", "[Dynamics]\nType=7\nRatio=15\nThreshold=-30.5\nGate=-60\n");
  Preset("Closed.dyn", "[Dynamics]\nType=6\n");
  Preset("Empty.dyn", "[Dynamics]\n");
  Preset("Foreign.dyn", "[Other]\nType=2\n");
  struct Case {
    const char* name;
    int modeEntry, mode;
    const char *threshold, *ratio, *attack, *gate;
  } cases[] = {
      {"Limit", 5, 3, "-6.0", "15.00", "20.0", "-100"},
      {"Squeeze", 1, 7, "-30.5", "10.00", "20.0", "-60"},
      // "Type" 6 reads as the gate.
      {"Closed", 3, 4, "-6.0", "1.00", "20.0", "-100"},
      {"Empty", 0, 1, "-6.0", "1.00", "20.0", "-100"},
  };
  std::vector<std::vector<std::string>> seen;
  bool foreignListed = true;
  Drive([&](HWND dlg) {
    foreignListed = SendDlgItemMessage(dlg, I::kPresetList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>("Foreign")) >= 0;
    for (const Case& c : cases) {
      Choose(dlg, I::kPresetList, c.name);
      seen.push_back({std::to_string(Selected(dlg, I::kModeList)), Text(dlg, I::kThresholdEdit),
                      Text(dlg, I::kRatioEdit), Text(dlg, I::kAttackEdit), Text(dlg, I::kGateEdit),
                      Enabled(dlg, I::kDelete) ? "delete" : "no delete",
                      std::to_string(DynamicsDialogSettings().mode)});
    }
    Click(dlg, IDCANCEL);
  });
  (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
  EXPECT_FALSE(foreignListed);  // no "[Dynamics" near its start
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(seen[i], (std::vector<std::string>{std::to_string(c.modeEntry), c.threshold, c.ratio, c.attack, c.gate,
                                                 "delete", std::to_string(c.mode)}))
        << c.name;
  }
}

// The distortion's faders and edits on their scales, Reset, the ".dis"
// presets held to the ranges, and the slot's table: a new one for every
// change, so a table the mix or another holder reads is never rewritten.
// A number typed into a distortion field is taken when the field is left,
// not while it is typed.
TEST_F(DynamicsDialogs, ATypedDistortionValueIsTakenWhenTheFieldIsLeft) {
  using I = CDistortion;
  ProjektInfo* w = Tone();
  std::vector<int32_t> live;
  Drive([&](HWND dlg) {
    const int32_t before = slot_.Distortion;
    SetDlgItemText(dlg, I::kAmountEdit, "55");  // as typed: the field tells of its change
    live.push_back(slot_.Distortion - before);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kAmountEdit, EN_KILLFOCUS),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg, I::kAmountEdit)));
    live.push_back(slot_.Distortion);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(OpenDistortionDialog(w, &slot_, 3, 0, nullptr), 1);
  EXPECT_EQ(live, (std::vector<int32_t>{0, 55}));
}

TEST_F(DynamicsDialogs, DistortionFollowsItsFadersAndNeverRewritesAHeldTable) {
  using I = CDistortion;
  ProjektInfo* w = Tone();
  Preset("Wild.dis", "[Dynamics]\nType=1\nDistortion=300\nDistDB=40\n");
  Preset("Bare.dis", "");
  void* held = slot_.distortionTable;
  AddDistortionCurveRef(held);  // the mix's copy of the slot, as the master keeps one
  const int16_t heldValue = static_cast<const int16_t*>(held)[20000];
  struct Step {
    int id;
    const char* typed;  // null: the fader to `position`; "" a click; else typed
    int position;
    const char* amount;
    const char* threshold;
  } steps[] = {
      {I::kAmountFader, nullptr, 0, "-100", "-10"},
      {I::kAmountFader, nullptr, 200, "100", "-10"},
      {I::kThresholdFader, nullptr, 0, "100", "-100"},
      {I::kThresholdFader, nullptr, 100, "100", "0"},
      {I::kAmountEdit, "150", 0, "100", "0"},
      {I::kAmountEdit, "-120", 0, "-100", "0"},
      {I::kThresholdEdit, "5", 0, "-100", "0"},
      {I::kThresholdEdit, "-30", 0, "-100", "-30"},
      {I::kReset, "", 0, "0", "0"},
      {I::kPresetList, "Wild", 0, "100", "0"},
      {I::kPresetList, "Bare", 0, "0", "-20"},
      {I::kPresetList, kOffline, 0, "0", "-20"},
      {I::kPresetList, kMixer, 0, "30", "-10"},
  };
  std::vector<std::pair<std::string, std::string>> seen;
  std::vector<int32_t> live;
  Drive([&](HWND dlg) {
    Grab(dlg, "distortion");
    for (const Step& s : steps) {
      if (s.id == I::kPresetList)
        Choose(dlg, s.id, s.typed);
      else if (!s.typed)
        Move(dlg, s.id, s.position);
      else if (!*s.typed)
        Click(dlg, s.id);
      else
        Type(dlg, s.id, s.typed);
      SendMessage(dlg, WM_PAINT, 0, 0);
      seen.emplace_back(Text(dlg, I::kAmountEdit), Text(dlg, I::kThresholdEdit));
      live.push_back(slot_.Distortion);
    }
    Move(dlg, I::kAmountFader, 150);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(OpenDistortionDialog(w, &slot_, 3, 0, nullptr), 1);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].amount) << i;
    EXPECT_EQ(seen[i].second, steps[i].threshold) << i;
    EXPECT_EQ(std::to_string(live[i]), steps[i].amount) << i;
  }
  EXPECT_EQ(slot_.Distortion, 50);
  EXPECT_EQ(slot_.DistDB, -10);
  EXPECT_EQ(slot_.ownerFlags & 0x6, 0x4);
  // The other holder's table is as it was and only its reference is left.
  EXPECT_NE(slot_.distortionTable, held);
  EXPECT_EQ(static_cast<const int16_t*>(held)[20000], heldValue);
  EXPECT_EQ(DistortionCurveReferences(held), 1);
  ReleaseDistortionCurve(held);
}

TEST_F(DynamicsDialogs, DistortionCancelPutsTheSlotBack) {
  using I = CDistortion;
  ProjektInfo* w = Tone();
  const int16_t before = static_cast<const int16_t*>(slot_.distortionTable)[20000];
  int32_t heard = 0;
  Drive([&](HWND dlg) {
    Move(dlg, I::kAmountFader, 190);
    heard = slot_.Distortion;
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(OpenDistortionDialog(w, &slot_, 3, 0, nullptr), 0);
  EXPECT_EQ(heard, 90);
  EXPECT_EQ(slot_.Distortion, 30);
  EXPECT_EQ(slot_.DistDB, -10);
  EXPECT_EQ(static_cast<const int16_t*>(slot_.distortionTable)[20000], before);
}

// The bypass switch of both dialogs: handed to the master, the track or the
// object the dialog was opened for, and kept by the dialog (false) where it
// was opened for none of them.
TEST_F(DynamicsDialogs, TheBypassGoesWhereTheDialogWasOpened) {
  ProjektInfo* a = Arrangement("mix", 2);
  PlayListEntry* object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), Wave("src", 44100), 0,
                                                   40000);
  ASSERT_NE(object, nullptr);
  struct Case {
    bool withProject;
    int kind;
    bool handed;
    bool withObject = false;
  };
  for (const Case& c : {Case{true, 4, true}, Case{true, 6, true}, Case{true, 3, true}, Case{false, 4, false},
                        Case{false, 6, false}, Case{false, 3, false}, Case{false, 2, false}, Case{true, 2, false},
                        Case{true, 1, false}, Case{true, 5, false}, Case{true, 0, false},
                        Case{true, 2, true, true}, Case{false, 2, false, true}})
    for (int slot : {4, 69})
      for (bool off : {true, false}) {
        SCOPED_TRACE(testing::Message() << "project " << c.withProject << " kind " << c.kind << " slot " << slot
                                        << " off " << off << " object " << c.withObject);
        EXPECT_EQ(SwitchDialogEffectSlot(c.withProject ? a : nullptr, c.kind, 1, c.withObject ? object : nullptr, slot,
                                         off),
                  c.handed);
      }
}

// The view that shows a wave file as an arrangement renders into the file:
// the declipper offers no copy there, on the wave itself it does.
TEST_F(DynamicsDialogs, TheDeclipperOffersNoCopyOnAWaveView) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & 0x4000000u, 0u);
  for (const bool onView : {false, true}) {
    SCOPED_TRACE(onView ? "the view" : "the wave");
    bool copy = onView, options = false;
    Drive([&](HWND dlg) {
      copy = Visible(dlg, I::kCreateCopy);
      options = Visible(dlg, I::kDestructOptions);
      Click(dlg, IDCANCEL);
    });
    EXPECT_FALSE(ShowDeclipDialog(onView ? view : w, 1));
    guard_.reset();
    EXPECT_EQ(copy, !onView);
    EXPECT_TRUE(options);
  }
}

// The declipper through the destructive processing and from the batch
// page: what each shows, the level edit's band and limits, the preview that
// replays until a value changes, Cancel keeping nothing typed.
TEST_F(DynamicsDialogs, DeclipperShowsPerContextAndReplaysItsPreviewUntilAChange) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  struct Seen {
    bool preview, copy, options;
    std::string caption;
  };
  std::vector<Seen> contexts;
  auto look = [&](HWND dlg) {
    char caption[256] = {};
    GetWindowText(dlg, caption, sizeof caption);
    contexts.push_back(
        {Visible(dlg, I::kPreview), Visible(dlg, I::kCreateCopy), Visible(dlg, I::kDestructOptions), caption});
  };
  Drive([&](HWND dlg) {
    look(dlg);
    Click(dlg, IDCANCEL);
  });
  EXPECT_FALSE(ShowDeclipDialog(nullptr, 6));
  guard_.reset();

  std::string level150, level12, samples, smooth;
  RangeInfo band150{};
  std::vector<std::pair<int, int>> previews;
  auto counts = [&](HWND dlg) {
    auto* d = static_cast<CDeclip*>(CWnd::FromHandle(dlg));
    previews.emplace_back(d->previewRuns(), d->previewReplays());
  };
  Drive([&](HWND dlg) {
    look(dlg);
    Grab(dlg, "declip");
    Type(dlg, I::kLevel, "-150");
    band150 = w->pi_RangeInfo;
    level150 = Text(dlg, I::kLevel);
    Type(dlg, I::kLevel, "-12");
    level12 = Text(dlg, I::kLevel);
    SetDlgItemText(dlg, I::kSamples, "0");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kSamples, EN_CHANGE), 0);
    SetDlgItemText(dlg, I::kSmooth, "18");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kSmooth, EN_CHANGE), 0);
    Type(dlg, I::kSmooth, "18");
    samples = Text(dlg, I::kSamples);
    smooth = Text(dlg, I::kSmooth);
    Click(dlg, I::kPreview);
    counts(dlg);
    SendMessage(dlg, WM_PAINT, 0, 0);
    Click(dlg, I::kPreview);
    counts(dlg);
    Type(dlg, I::kLevel, "-12");  // the same value again
    Click(dlg, I::kPreview);
    counts(dlg);
    Type(dlg, I::kLevel, "-3");
    Click(dlg, I::kPreview);
    counts(dlg);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_FALSE(contexts[0].preview);
  EXPECT_FALSE(contexts[0].copy);
  EXPECT_FALSE(contexts[0].options);
  EXPECT_TRUE(contexts[1].preview);
  EXPECT_TRUE(contexts[1].copy);
  EXPECT_TRUE(contexts[1].options);
  // The batch page too names the destructive context.
  EXPECT_EQ(contexts[0].caption, "Declipping - destructive");
  EXPECT_EQ(contexts[1].caption, "Declipping - destructive");
  // The band is shown for the level typed, then the level falls back.
  EXPECT_EQ(band150.ri_Top, 0);
  EXPECT_EQ(level150, "-0.1");
  EXPECT_EQ(level12, "-12.0");
  EXPECT_EQ(samples, "1");
  EXPECT_EQ(smooth, "10");
  EXPECT_EQ(previews, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {2, 2}}));
  // Cancel: nothing typed is kept.
  const OfflineDeclipSettings after = GetOfflineDeclipSettings();
  EXPECT_FLOAT_EQ(after.clipLevelDb, -0.1f);
  EXPECT_EQ(after.confirmSamples, 3);
  EXPECT_EQ(after.endWindow, 1);
}

// The clipping level typed is taken from -100 to 100 dB; beyond, it falls
// back to -0.1 dB.
TEST_F(DynamicsDialogs, TheDeclippersTypedLevelIsTakenFromMinus100To100) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  const struct {
    const char* typed;
    const char* shown;
    float level;
  } cases[] = {{"-100", "-100.0", -100.0f}, {"-100.1", "-0.1", -0.1f}, {"100", "100.0", 100.0f},
               {"100.1", "-0.1", -0.1f},    {"-55.5", "-55.5", -55.5f}};
  std::vector<std::string> shown;
  std::vector<float> levels;
  Drive([&](HWND dlg) {
    for (const auto& c : cases) {
      Type(dlg, I::kLevel, c.typed);
      shown.push_back(Text(dlg, I::kLevel));
      levels.push_back(GetOfflineDeclipSettings().clipLevelDb);
    }
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(shown[i], cases[i].shown) << cases[i].typed;
    EXPECT_FLOAT_EQ(levels[i], cases[i].level) << cases[i].typed;
  }
}

// "Get level from height" takes the level of the marked height, the larger
// of its top and bottom against the wave's full scale; a range of no length
// is refused with the range message, a height of nothing changes nothing.
TEST_F(DynamicsDialogs, TheDeclippersLevelComesFromTheMarkedHeight) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  const struct {
    int64_t left, right;
    int32_t top, bottom;
    const char* shown;
    size_t messages;
  } cases[] = {{1000, 19000, 16384, -100, "-6.0", 0},  {1000, 19000, 100, -32767, "0.0", 0},
               {1000, 19000, 3277, 0, "-20.0", 0},     {1000, 19000, 0, 0, "-33.3", 0},
               {5000, 5000, 16384, 0, "-33.3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << ".." << c.right << " " << c.top << "/" << c.bottom);
    OfflineDeclipSettings start = GetOfflineDeclipSettings();
    start.clipLevelDb = -33.3f;
    SetOfflineDeclipSettings(start);
    std::string shown;
    bridge_->bridge.ClearQuestions();
    Drive([&](HWND dlg) {
      w->pi_RangeInfo.ri_Left = c.left;
      w->pi_RangeInfo.ri_Right = c.right;
      w->pi_RangeInfo.ri_Top = c.top;
      w->pi_RangeInfo.ri_Bottom = c.bottom;
      Click(dlg, I::kLevelFromHeight);
      shown = Text(dlg, I::kLevel);
      Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(shown, c.shown);
    size_t messages = 0;
    for (const auto& q : bridge_->bridge.Questions())
      messages += q.kind == pf::ScriptedUserBridge::Asked::kMessageBox;
    EXPECT_EQ(messages, c.messages);
  }
}

// OK stores the values and the create-copy choice, and the declipper then
// runs over the marked range only.
TEST_F(DynamicsDialogs, DeclipperOkRunsOverTheRangeWithTheTypedLevel) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  std::vector<int16_t> before(20000), after(20000);
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, before.data(), 40000));
  EffectUndoOptionBits() &= ~kFxOptionDeclipper;
  EffectCrossfadeOptionBits() |= kFxOptionDeclipper;  // the dialog offers no crossfade: it stays as it is
  Drive([&](HWND dlg) {
    Type(dlg, I::kLevel, "-1");
    CheckDlgButton(dlg, I::kCreateCopy, BST_CHECKED);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 1);
  EXPECT_FLOAT_EQ(GetOfflineDeclipSettings().clipLevelDb, -1.0f);
  EXPECT_NE(EffectUndoOptionBits() & kFxOptionDeclipper, 0u);
  EXPECT_NE(EffectCrossfadeOptionBits() & kFxOptionDeclipper, 0u);
  EffectCrossfadeOptionBits() &= ~kFxOptionDeclipper;
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, after.data(), 40000));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1000, after.begin()));
  EXPECT_FALSE(std::equal(before.begin() + 1000, before.begin() + 19000, after.begin() + 1000));
}

// "Level from height" takes the level from the larger of the marked
// range's two amplitude bounds; without a marked range it says so and
// keeps the level.
TEST_F(DynamicsDialogs, TheDeclipperTakesItsLevelFromTheRangesHeight) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  struct Case {
    int32_t left, right, top, bottom;
    const char* level;
    bool message;
  } cases[] = {
      {1000, 19000, 16384, -8192, "-6.0", false},
      {1000, 19000, 3276, -32767, "0.0", false},  // the lower bound is the larger
      {1000, 19000, 328, -3, "-40.0", false},
      {500, 500, 32767, -32767, "-40.0", true},  // no range: the last level stays
  };
  std::vector<std::string> levels;
  std::vector<size_t> messages;
  Drive([&](HWND dlg) {
    for (const Case& c : cases) {
      w->pi_RangeInfo.ri_Left = c.left;
      w->pi_RangeInfo.ri_Right = c.right;
      w->pi_RangeInfo.ri_Top = c.top;
      w->pi_RangeInfo.ri_Bottom = c.bottom;
      const size_t before = Messages().size();
      Click(dlg, I::kLevelFromHeight);
      messages.push_back(Messages().size() - before);
      levels.push_back(Text(dlg, I::kLevel));
    }
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
  ASSERT_EQ(levels.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(levels[i], cases[i].level) << i;
    EXPECT_EQ(messages[i], cases[i].message ? 1u : 0u) << i;
  }
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
}

// The declipper's controls take the program's dialog colours: the two
// captions white on grey, edits the edit colour, the rest the dialog face.
TEST_F(DynamicsDialogs, TheDeclipperColoursItsCaptionsEditsAndFace) {
  using I = CDeclip;
  ProjektInfo* w = Tone();
  const rx::DialogColours& c = rx::GetDialogColours();
  struct Case {
    int id;
    UINT msg;
    HBRUSH brush;
    COLORREF back;
  } cases[] = {
      {I::kCaption, WM_CTLCOLORSTATIC, c.captionBrush, 0x7C7C7C},
      {I::kModeCaption, WM_CTLCOLORSTATIC, c.captionBrush, 0x7C7C7C},
      {I::kLevel, WM_CTLCOLOREDIT, c.editBrush, c.editBackground},
      {I::kAdjust, WM_CTLCOLORBTN, c.backgroundBrush, 0xC0C0C0},
      {I::kGroup, WM_CTLCOLORSTATIC, c.backgroundBrush, 0xC0C0C0},
  };
  Drive([&](HWND dlg) {
    HDC dc = GetDC(dlg);
    for (const Case& k : cases) {
      HWND control = GetDlgItem(dlg, k.id);
      ASSERT_NE(control, nullptr) << k.id;
      SetTextColor(dc, 0x123456);
      const auto brush = reinterpret_cast<HBRUSH>(
          SendMessage(dlg, k.msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
      EXPECT_EQ(brush, k.brush) << k.id;
      EXPECT_EQ(GetBkColor(dc), k.back) << k.id;
      const bool caption = k.id == I::kCaption || k.id == I::kModeCaption;
      EXPECT_EQ(GetTextColor(dc), caption ? COLORREF{0xFFFFFF} : COLORREF{0x123456}) << k.id;
    }
    ReleaseDC(dlg, dc);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
  EXPECT_NE(c.backgroundBrush, nullptr);
}

// The face between the declipper's controls and inside its group box is
// the program's dialog colour as it shows on screen, not the system grey.
TEST_F(DynamicsDialogs, TheDeclipperShowsItsFaceInTheDialogColour) {
  ProjektInfo* w = Tone();
  const COLORREF face = rx::GetDialogColours().background;
  ASSERT_NE(face, GetSysColor(COLOR_3DFACE));
  int looked = 0, wrong = 0, insideGroup = 0;
  Drive([&](HWND dlg) {
    const QImage shot = ui::testing::Snapshot(dlg);
    RECT window{}, client{};
    GetWindowRect(dlg, &window);
    GetClientRect(dlg, &client);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    // Screen rectangles: the controls that paint themselves, and the
    // group box with the inside it leaves to the dialog (inside its etched
    // edge and below its caption).
    std::vector<RECT> controls, groupEdges, groupInsides;
    for (HWND c = GetWindow(dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c)) continue;
      RECT r{};
      GetWindowRect(c, &r);
      char cls[16] = {};
      GetClassName(c, cls, sizeof cls);
      const bool group = std::string(cls) == "Button" && (GetWindowLongPtr(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
      (group ? groupEdges : controls).push_back(r);
      if (group) groupInsides.push_back(RECT{r.left + 4, r.top + 16, r.right - 4, r.bottom - 4});
    }
    const auto in = [](const std::vector<RECT>& rs, POINT p) {
      return std::any_of(rs.begin(), rs.end(), [&](const RECT& r) { return PtInRect(&r, p) != FALSE; });
    };
    for (int y = 2; y < client.bottom - 2; y += 3) {
      for (int x = 2; x < client.right - 2; x += 3) {
        const POINT at{origin.x + x, origin.y + y};
        if (in(controls, at) || (in(groupEdges, at) && !in(groupInsides, at))) continue;
        ++looked;
        insideGroup += in(groupInsides, at) ? 1 : 0;
        if (ui::testing::PixelAt(shot, at.x - window.left, at.y - window.top) != face) ++wrong;
      }
    }
    ui::testing::SaveSnapshot(shot, "declipper-face");
    // On an X server (RX_DIALOG_GRAB names the picture's stem) the screen
    // itself, as a user sees the dialog.
    if (const char* stem = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      const std::string command = std::string("import -window root '") + stem + "-declipper.png'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxDeclip, 0, 0, 0, nullptr), 0);
  EXPECT_GT(looked, 100);
  EXPECT_GT(insideGroup, 100);
  EXPECT_EQ(wrong, 0);
}

// The mixer's slot editors open these dialogs on the track's own settings,
// and what OK leaves is what the track's mix runs.
// The dynamics slot of each track, the last too, names its own track in
// the dialog's caption.
TEST_F(DynamicsDialogs, EachTracksDynamicsNamesItsTrack) {
  ProjektInfo* a = Arrangement("mix", 3);
  ASSERT_NE(a, nullptr);
  std::vector<std::string> captions;
  for (int index = 0; index < 3; ++index) {
    SampleInfo* track = GetTrackByIndex(a, index);
    ASSERT_NE(track, nullptr);
    Drive([&](HWND dlg) {
      char text[256] = {};
      GetWindowText(dlg, text, sizeof text);
      captions.push_back(text);
      Click(dlg, IDCANCEL);
    });
    (void)OpenTrackFxDialog(a, track, 4, 0, nullptr);
    guard_.reset();
  }
  ASSERT_EQ(captions.size(), 3u);
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(captions[index], "Compressor / Expander / Noise Gate / Limiter - Mixer Track " + std::to_string(index + 1));
}

TEST_F(DynamicsDialogs, TheTrackSlotsOpenTheirDialogsOnTheTracksSettings) {
  ProjektInfo* a = Arrangement("mix", 2);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 1);
  ASSERT_NE(track, nullptr);
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  ASSERT_NE(tms, nullptr);
  struct Case {
    int slot;
    const char* caption;  // its start
    int edit;
    const char* typed;
  } cases[] = {
      {4, "Compressor / Expander / Noise Gate / Limiter - ", CCOMPR::kGainEdit, "7"},
      {69, "Distortion - ", CDistortion::kAmountEdit, "-40"},
  };
  for (const Case& c : cases) {
    std::string caption;
    Drive([&](HWND dlg) {
      char text[256] = {};
      GetWindowText(dlg, text, sizeof text);
      caption = text;
      Type(dlg, c.edit, c.typed);
      Click(dlg, IDOK);
    });
    (void)OpenTrackFxDialog(a, track, c.slot, 0, nullptr);
    guard_.reset();
    EXPECT_EQ(caption.rfind(c.caption, 0), 0u) << caption;
  }
  EXPECT_FLOAT_EQ(tms->dynamics.Gain, 7.0f);
  EXPECT_EQ(tms->dynamics.Distortion, -40);
  EXPECT_NE(tms->dynamics.distortionTable, nullptr);
}

// Each dialog's Save writes its keys in their order with their number
// forms, and a damaged file read back (no numbers, endless or huge values,
// a cut last line) leaves only values inside the ranges the edits offer,
// in the dialog and in the slot the mix reads.
TEST_F(DynamicsDialogs, EachDialogSavesItsKeysAndHoldsADamagedPresetToItsRanges) {
  pf::ScriptedUserBridge bridge;
  pf::UserBridge* previous = pf::SetUserBridge(&bridge);
  ProjektInfo* w = Tone();
  Preset("Wrecked.dyn",
         "[Dynamics]\nType=99\nThreshold=nan\nRatio=inf\nAttack=-1e30\nRelease=1e40\nGain=500\nGate=-99999\n");
  Preset("Cut.dyn", "[Dynamics]\nType=2\nThreshold=-4");
  Preset("Wrecked.dis", "[Dynamics]\nType=3\nDistortion=-5000\nDistDB=77\n");
  Preset("Cut.dis", "[Dynamics]\nDistortion=4");
  Preset("Wrecked.dcl", "[Declipping]\nSamples=-7\ndB=nan\nSmooth=1000\nFlags=3\n");
  Preset("Huge.dcl", "[Declipping]\nSamples=99999\ndB=1e300\nSmooth=0\n");
  Preset("Cut.dcl", "[Declipping]\nSamples=5\ndB=-3");
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  struct Load {
    const char* preset;
    std::vector<std::string> texts;  // the edits of `edits`, in order
  };
  struct Case {
    const char* ext;
    std::vector<int> edits;
    const char* saved;
    std::vector<Load> loads;
  } cases[] = {
      {"dyn",
       {CCOMPR::kThresholdEdit, CCOMPR::kRatioEdit, CCOMPR::kAttackEdit, CCOMPR::kReleaseEdit, CCOMPR::kGainEdit,
        CCOMPR::kGateEdit},
       // The distortion keys hold the dialog's record: it takes no distortion from the slot.
       "[Dynamics]\nType=1\nThreshold=-10.000000\nRatio=3.000000\nAttack=5.000000\nRelease=50.000000\n"
       "Gate=-100\nDistortion=0\nDistDB=-20\nGain=1.500000\n",
       {{"Wrecked", {"0.0", "10.00", "0.1", "10000.0", "20.0", "-100"}},
        {"Cut", {"-4.0", "1.00", "20.0", "100.0", "0.0", "-100"}}}},
      {"dis",
       {CDistortion::kAmountEdit, CDistortion::kThresholdEdit},
       "[Dynamics]\nDistortion=30\nDistDB=-10\n",
       {{"Wrecked", {"-100", "0"}}, {"Cut", {"4", "-20"}}}},
      {"dcl",
       {CDeclip::kSamples, CDeclip::kLevel, CDeclip::kSmooth},
       "[Declipping]\nSamples=3\ndB=-0.100000\nSmooth=1\nFlags=1\n",
       {{"Wrecked", {"1", "-0.1", "10"}}, {"Huge", {"30", "-0.1", "1"}}, {"Cut", {"5", "-3.0", "1"}}}},
  };
  for (const Case& c : cases) {
    const std::string ext = c.ext;
    const std::string saved = EffectPresetList::Folder() + "Mine." + ext;
    std::vector<std::vector<std::string>> seen;
    Drive([&](HWND dlg) {
      bridge.QueueFileDialogAnswer({saved});
      Click(dlg, ext == "dcl" ? int(CDeclip::kSave) : ext == "dis" ? int(CDistortion::kSave) : int(CCOMPR::kSave));
      const int list = ext == "dcl" ? int(CDeclip::kPresetList)
                                    : ext == "dis" ? int(CDistortion::kPresetList) : int(CCOMPR::kPresetList);
      for (const Load& l : c.loads) {
        Choose(dlg, list, l.preset);
        SendMessage(dlg, WM_PAINT, 0, 0);
        std::vector<std::string> texts;
        for (int id : c.edits) texts.push_back(Text(dlg, id));
        seen.push_back(texts);
      }
      Click(dlg, IDCANCEL);
    });
    if (ext == "dyn")
      (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
    else if (ext == "dis")
      (void)OpenDistortionDialog(w, &slot_, 3, 0, nullptr);
    else
      (void)ShowDeclipDialog(w, 1);
    guard_.reset();
    EXPECT_EQ(read(saved), c.saved) << ext;
    ASSERT_EQ(seen.size(), c.loads.size()) << ext;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], c.loads[i].texts) << ext << " " << c.loads[i].preset;
  }
  // Cancel put the slot back, and nothing of the damaged files got into it.
  for (float v : {slot_.Threshold, slot_.Ratio, slot_.Attack, slot_.Release, slot_.Gain}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FLOAT_EQ(slot_.Threshold, -10.0f);
  EXPECT_EQ(slot_.Distortion, 30);
  // Cancel gives the declipper the values it opened with, whatever was read.
  const OfflineDeclipSettings d = GetOfflineDeclipSettings();
  EXPECT_EQ(d.confirmSamples, 3);
  EXPECT_FLOAT_EQ(d.clipLevelDb, -0.1f);
  EXPECT_EQ(d.endWindow, 1);
  pf::SetUserBridge(previous);
}

// While the track plays (its slots run block after block on another
// thread, as the mix runs them), what the user sets in the dynamics and the
// distortion dialogs is what the next blocks carry, and flipping the
// distortion back and forth never leaves the mix on a table that is gone.
TEST_F(DynamicsDialogs, ATracksDynamicsAndDistortionChangeItsMixWhileItPlays) {
  ProjektInfo* a = Arrangement("live", 2);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 1);
  ASSERT_NE(track, nullptr);
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  ASSERT_NE(tms, nullptr);
  const uint8_t order[] = {kFxSlotDynamics, kFxSlotDistortion, 0};
  std::memcpy(tms->slotOrder, order, sizeof order);
  tms->dynamics.ownerFlags |= 0x400 | 0x8;  // both slots switched on, as the mixer's switches do
  PrepareArrangementMix(a, 256);
  SetPlayingMasterSection(GetMasterMixState(a, 0, 0));
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  std::atomic<int> last{0};
  std::thread mix([&] {
    std::vector<int16_t> block(2 * 256);
    while (!stop.load()) {
      std::fill(block.begin(), block.end(), int16_t{4000});
      {
        PlayLock lock(1);
        ProcessTrackFx16(a, track, 1, 2, block.data(), 256, nullptr);
      }
      last.store(block[400]);
      blocks.fetch_add(1);
    }
  });
  // What the mix gives once two whole blocks ran after the change.
  const auto played = [&] {
    const int64_t from = blocks.load();
    for (int i = 0; i < 4000 && blocks.load() < from + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return last.load();
  };
  int quiet = 0, loud = 0, unity = 0;
  Drive([&](HWND dlg) {
    Type(dlg, CCOMPR::kGainEdit, "-20");
    quiet = played();
    Type(dlg, CCOMPR::kGainEdit, "20");
    loud = played();
    Type(dlg, CCOMPR::kGainEdit, "0");
    unity = played();
    Click(dlg, IDOK);
  });
  (void)OpenTrackFxDialog(a, track, kFxSlotDynamics, 0, nullptr);
  guard_.reset();
  EXPECT_LT(quiet, unity);
  EXPECT_LT(unity, loud);
  std::vector<int> raised, lowered;
  int plain = 0;
  Drive([&](HWND dlg) {
    Type(dlg, CDistortion::kThresholdEdit, "0");
    for (int round = 0; round < 20; ++round) {
      Type(dlg, CDistortion::kAmountEdit, "100");
      raised.push_back(played());
      Type(dlg, CDistortion::kAmountEdit, "-100");
      lowered.push_back(played());
    }
    Type(dlg, CDistortion::kAmountEdit, "0");
    plain = played();
    Click(dlg, IDOK);
  });
  (void)OpenTrackFxDialog(a, track, kFxSlotDistortion, 0, nullptr);
  guard_.reset();
  stop = true;
  mix.join();
  SetPlayingMasterSection(nullptr);
  ASSERT_EQ(raised.size(), 20u);
  for (size_t i = 0; i < raised.size(); ++i) {
    EXPECT_GT(raised[i], plain) << i;
    EXPECT_LT(lowered[i], plain) << i;
    EXPECT_EQ(raised[i], raised[0]) << i;
    EXPECT_EQ(lowered[i], lowered[0]) << i;
  }
  EXPECT_EQ(plain, unity) << "amount 0 passes the block";
}

// The curve corners of each mode in a 160-pixel square, and the finished
// polyline's one point per column.
TEST(TransferCurves, CornersPerModeAndOnePointPerColumn) {
  const RECT sq{0, 0, 160, 160};
  struct Case {
    int mode;
    float threshold, ratio;
    int gate;
    std::vector<std::pair<int, double>> corners;
  } cases[] = {
      // The gate off: the unity line only.
      {4, 0.0f, 1.0f, -100, {{0, 160}, {160, 0}}},
      // Along the bottom to the gate at -40 dB, then up to the unity line.
      {4, 0.0f, 1.0f, -40, {{0, 160}, {80, 160}, {80, 80}, {160, 0}}},
      // The limiter: unity up to the threshold, flat after it.
      {3, -20.0f, 10.0f, -100, {{0, 160}, {120, 40}, {160, 40}}},
      {1, -20.0f, 10.0f, -100, {{0, 120}, {80, 40}, {160, 0}}},
      // q = 40 pixels: ratio 2 is r = 12, ratio 4 r = 24, -20 dB t = 40,
      // -60 dB t = 120, the gate at -40 g = 80, at -79 g = 2 (the highest
      // level without a gate is -80).
      {1, -20.0f, 2.0f, -80, {{0, 148}, {108, 40}, {160, 0}}},
      {1, -20.0f, 2.0f, -79, {{0, 160}, {2, 160}, {2, 146}, {108, 40}, {160, 0}}},
      {1, -20.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 68}, {108, 40}, {160, 0}}},
      // The threshold's corner only when it lies above the gate's: -34 dB
      // is t = 68, on the gate's corner.
      {1, -34.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 68}, {160, 0}}},
      {1, -33.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 68}, {82, 66}, {160, 0}}},
      {7, -20.0f, 2.0f, -100, {{0, 160}, {120, 40}, {160, 0.76 * std::log10(2.0) * 40}}},
      {7, -20.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 80}, {120, 40}, {160, 0.76 * std::log10(2.0) * 40}}},
      {7, -60.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 120}, {160, 0.76 * std::log10(2.0) * 120}}},
      {2, -20.0f, 4.0f, -100, {{24, 160}, {120, 64}, {160, 0}}},
      {2, -20.0f, 4.0f, -40, {{0, 160}, {80, 160}, {80, 104}, {120, 64}, {160, 0}}},
      // A gate no higher than the expander's own start is not drawn: ratio
      // 10 is r = 40, the gate at -60 g = 40.
      {2, -20.0f, 10.0f, -60, {{40, 160}, {120, 80}, {160, 0}}},
      {2, -20.0f, 10.0f, -59, {{0, 160}, {42, 160}, {42, 158}, {120, 80}, {160, 0}}},
      {2, -60.0f, 4.0f, -40, {{0, 160}, {80, 160}, {80, 104}, {160, 0}}},
      // The threshold's corner on the gate's (-40 dB is t = 80), and one
      // step above it (-39 dB is t = 78).
      {2, -40.0f, 4.0f, -40, {{0, 160}, {80, 160}, {80, 104}, {160, 0}}},
      {2, -39.0f, 4.0f, -40, {{0, 160}, {80, 160}, {80, 104}, {82, 102}, {160, 0}}},
      {3, -20.0f, 10.0f, -40, {{0, 160}, {80, 160}, {80, 80}, {120, 40}, {160, 40}}},
      {3, -60.0f, 10.0f, -40, {{0, 160}, {80, 160}, {80, 120}, {160, 120}}},
      {3, -40.0f, 10.0f, -40, {{0, 160}, {80, 160}, {80, 80}, {160, 80}}},
      {7, -40.0f, 2.0f, -40, {{0, 160}, {80, 160}, {80, 80}, {160, 0.76 * std::log10(2.0) * 80}}},
      {5, -20.0f, 100.0f, -100, {{0, 120}, {120, 0}, {160, 0}}},
      {5, -20.0f, 100.0f, -40, {{0, 160}, {80, 160}, {80, 40}, {120, 0}, {160, 0}}},
      {4, 0.0f, 1.0f, -79, {{0, 160}, {2, 160}, {2, 158}, {160, 0}}},
      {4, 0.0f, 1.0f, -80, {{0, 160}, {160, 0}}},
      // The distortion's own mode has no dynamics curve.
      {6, -20.0f, 2.0f, -40, {}},
  };
  for (const Case& c : cases) {
    ::DynamicsSettings s;
    s.mode = static_cast<int16_t>(c.mode);
    s.threshold = c.threshold;
    s.ratio = c.ratio;
    s.gate = static_cast<int16_t>(c.gate);
    const std::vector<CurvePoint> p = DynamicsCurvePoints(s, sq);
    std::vector<std::pair<int, double>> got;
    for (const CurvePoint& q : p) got.emplace_back(q.x, q.y);
    EXPECT_EQ(got, c.corners) << c.mode << " " << c.gate;
  }
  std::vector<CurvePoint> line = {{10, 0.0}, {0, 10.0}, {4, 6.0}};
  FinishCurvePoints(&line);
  ASSERT_EQ(line.size(), 11u);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(line[static_cast<size_t>(x)].x, x);
  EXPECT_DOUBLE_EQ(line[2].y, 8.0);
  EXPECT_DOUBLE_EQ(line[7].y, 3.0);
  // A graph placeholder 140 x 120 is drawn as a 140-pixel square.
  TransferGraphPlace place{10, 20, 150, 140};
  const RECT square = DynamicsGraphSquare(place);
  EXPECT_EQ(square.right - square.left, 140);
  EXPECT_EQ(square.bottom - square.top, 140);
}

// The distortion curve over its 200-pixel square: the start at the
// bottom left, then one column per 0.4 dB of input from -80 dB, the output
// level read from the table and held at -80 dB; without a table the unity
// line's end.
TEST(TransferCurves, TheDistortionCurveReadsTheTableColumnByColumn) {
  const int left = 30, top = 40;
  const std::vector<CurvePoint> none = DistortionCurvePoints(nullptr, left, top);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].x, 30);
  EXPECT_DOUBLE_EQ(none[0].y, 240.0);
  EXPECT_EQ(none[1].x, 230);
  EXPECT_DOUBLE_EQ(none[1].y, 40.0);

  std::vector<int16_t> unity(32768), silent(32768, 0);
  for (size_t i = 0; i < unity.size(); ++i) unity[i] = static_cast<int16_t>(i);
  const std::vector<CurvePoint> line = DistortionCurvePoints(unity.data(), left, top);
  ASSERT_EQ(line.size(), 201u);
  EXPECT_EQ(line[0].x, 30);
  EXPECT_DOUBLE_EQ(line[0].y, 240.0);
  for (int k = 0; k < 200; ++k) {
    const CurvePoint& p = line[static_cast<size_t>(k) + 1];
    EXPECT_EQ(p.x, left + k) << k;
    // The table's entry at the truncated index: a little under the input.
    const double index = std::floor(std::pow(10.0, -0.4 * (200 - k) / 20.0) * 32768.0);
    const double level = std::max(-80.0, 20.0 * std::log10(index / 32768.0));
    EXPECT_NEAR(p.y, top - 2.5 * level, 1e-9) << k;
  }
  // -80 dB reads entry 3, below -80 dB: held there; the last column reads
  // -0.4 dB, one column short of the top.
  EXPECT_DOUBLE_EQ(line[1].y, 240.0);
  EXPECT_NEAR(line[200].y, 41.0, 0.01);
  for (const CurvePoint& p : DistortionCurvePoints(silent.data(), left, top)) EXPECT_DOUBLE_EQ(p.y, 240.0) << p.x;
}

// The graph's place is its placeholder's, three pixels higher; the mix
// draws the input and output meters beside the level meter's placeholder
// and the gain reduction at its own; the placeholders go, the dialog draws
// there. The distortion dialog has no reduction meter.
TEST_F(DynamicsDialogs, TheGraphAndTheMetersTakeThePlaceholdersPlaces) {
  for (const bool dynamics : {true, false}) {
    SCOPED_TRACE(dynamics ? "dynamics" : "distortion");
    HWND dialog = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 100, 50, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    const auto child = [&](int id, int x, int y, int cx, int cy) {
      ASSERT_NE(CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr),
                nullptr);
    };
    child(CCOMPR::kGraph, 12, 30, 180, 160);
    child(CCOMPR::kLevelMeter, 300, 20, 40, 210);
    child(CCOMPR::kReductionMeter, 400, 60, 12, 150);
    ::DynamicsSettings s;
    s.reduction = DynamicsMeter{7, 8, -1.0f, 3, 4};
    const TransferGraphPlace place = dynamics ? LocateDynamicsGraph(dialog, &s) : LocateDistortionGraph(dialog, &s);
    EXPECT_EQ(place.left, 12);
    EXPECT_EQ(place.top, 27);
    EXPECT_EQ(place.right, 192);
    EXPECT_EQ(place.bottom, 190);
    const struct {
      const char* meter;
      const DynamicsMeter& seen;
      DynamicsMeter expected;
    } meters[] = {
        {"input", s.input, {299, 230, -100.0f, 10, 200}},
        {"output", s.output, {335, 230, -100.0f, 10, 200}},
        {"reduction", s.reduction, dynamics ? DynamicsMeter{395, 210, -100.0f, 10, 150} : DynamicsMeter{7, 8, -1.0f, 3, 4}},
    };
    for (const auto& m : meters) {
      EXPECT_EQ(m.seen.x, m.expected.x) << m.meter;
      EXPECT_EQ(m.seen.y, m.expected.y) << m.meter;
      EXPECT_FLOAT_EQ(m.seen.level, m.expected.level) << m.meter;
      EXPECT_EQ(m.seen.width, m.expected.width) << m.meter;
      EXPECT_EQ(m.seen.height, m.expected.height) << m.meter;
    }
    for (int id : {int(CCOMPR::kGraph), int(CCOMPR::kLevelMeter), int(CCOMPR::kReductionMeter)})
      EXPECT_EQ(GetDlgItem(dialog, id), nullptr) << id;
    DestroyWindow(dialog);
  }
}

// What the distortion dialog shows at OK it shows again at the next
// opening: every fader moved, OK, the dialog opened again.
TEST_F(DynamicsDialogs, EveryDistortionFaderMovedComesBackAtTheNextOpening) {
  ProjektInfo* w = Tone();
  const struct {
    const char* what;
    std::function<void()> open;
  } dialogs[] = {
      {"distortion", [&] { (void)OpenDistortionDialog(w, &slot_, 3, 0, nullptr); }},
  };
  for (const auto& c : dialogs) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> atOk, reopened;
    int moved = 0;
    Drive([&](HWND dlg) {
      moved = dialogroundtrip::MoveEveryBar(dlg, 0.3);
      atOk = dialogroundtrip::Controls(dlg);
      Click(dlg, IDOK);
    });
    c.open();
    guard_.reset();
    EXPECT_GT(moved, 0);
    Drive([&](HWND dlg) {
      reopened = dialogroundtrip::Controls(dlg);
      Click(dlg, IDCANCEL);
    });
    c.open();
    guard_.reset();
    EXPECT_EQ(reopened, atOk);
  }
}

// What a field shows after the user typed or dragged, and what it shows
// when the dialog opens again on the values OK kept: the same text in the
// field's own format, and a typed time a press on its fader leaves alone.
TEST_F(DynamicsDialogs, AValueTypedOrDraggedReopensAsItWasShown) {
  using I = CCOMPR;
  ProjektInfo* w = Tone();
  // The end of a press on a fader that did not move it, as the fader tells it.
  const auto pressed = [](HWND dlg, int id) {
    SendMessage(dlg, WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  };
  const struct Case {
    const char* what;
    std::function<void(HWND)> act;
    int field;
    const char* atOk;
    const char* reopened;
  } cases[] = {
      {"gain dragged to 8 dB", [&](HWND d) { Move(d, I::kGainFader, 280); }, I::kGainEdit, "8.0", "8.0"},
      {"gain typed 8", [&](HWND d) { Type(d, I::kGainEdit, "8"); }, I::kGainEdit, "8", "8.0"},
      {"gain typed -0.3, its fader pressed",
       [&](HWND d) {
         Type(d, I::kGainEdit, "-0.3");
         pressed(d, I::kGainFader);
       },
       I::kGainEdit, "-0.3", "-0.3"},
      {"attack typed 150, its fader pressed",
       [&](HWND d) {
         Type(d, I::kAttackEdit, "150");
         pressed(d, I::kAttackFader);
       },
       I::kAttackEdit, "150.0", "150.0"},
      {"attack typed 150", [&](HWND d) { Type(d, I::kAttackEdit, "150"); }, I::kAttackEdit, "150", "150.0"},
      {"release typed 150, its fader pressed",
       [&](HWND d) {
         Type(d, I::kReleaseEdit, "150");
         pressed(d, I::kReleaseFader);
       },
       I::kReleaseEdit, "150.0", "150.0"},
      {"threshold typed -12.3, its fader pressed",
       [&](HWND d) {
         Type(d, I::kThresholdEdit, "-12.3");
         pressed(d, I::kThresholdFader);
       },
       I::kThresholdEdit, "-12.3", "-12.3"},
      {"attack dragged one step above 150", [&](HWND d) { Move(d, I::kAttackFader, 318); }, I::kAttackEdit, "151.4",
       "151.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string atOk, reopened;
    Drive([&](HWND dlg) {
      c.act(dlg);
      atOk = Text(dlg, c.field);
      Click(dlg, IDOK);
    });
    ASSERT_EQ(OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr), 1);
    guard_.reset();
    Drive([&](HWND dlg) {
      reopened = Text(dlg, c.field);
      Click(dlg, IDCANCEL);
    });
    (void)OpenDynamicsDialog(w, &slot_, nullptr, 3, 0, nullptr);
    guard_.reset();
    EXPECT_EQ(atOk, c.atOk);
    EXPECT_EQ(reopened, c.reopened);
  }
}

}  // namespace
