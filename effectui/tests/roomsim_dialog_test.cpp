// The room simulator's dialog driven as a user drives it: OK through the
// window's command folds the range as the engine does and Undo gives it
// back; the first opening is the unchanged room with the standard
// response; the surround boxes; the preview that is processed once while
// nothing changes; the response graph, its labels and when it redraws;
// ".rms" and ".rsp" files saved, listed, read within their bounds, and a
// room preset whose response has moved.
#include "effectui/dialogs/roomsim_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/convolution/room_sim_engine.h"
#include "effects/tests/wave_layouts.h"
#include "effectui/dialogs/roomsim_graph.h"
#include "effectui/dialogs/roomsim_presets.h"
#include "effectui/services/effect_dialog_commands.h"
#include "effectui/tests/dialog_round_trip.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_preview.h"
#include "engine/edit/wave_undo.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;
using I = CDSP5_GL;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RoomSimDialog : public wavetest::RangeRunTest {
 protected:
  RoomSimDialog() : RangeRunTest("roomsimdialog") {}
  void SetUp() override {
    ui::testing::ResetEnvironment();
    home_ = rx::ScratchFolder() + "/rx-roomsimdialog-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    platform::ClearProfileCache();
    RangeRunTest::SetUp();
    RegisterStandardControls();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    conv::InstallRoomSimProcessor();
    InstallRoomSimDialog();
    GetRoomSimSettings() = RoomSimSettings{};
    GetRoomSimDialogState() = RoomSimDialogState{};
    roomsim::GetPresetMemory() = roomsim::PresetMemory{};
    GetRoomSimLastRun() = RoomSimLastRun{};
    roomsim::FreeRoomSimGraph();
    roomsim::GetRoomSimGraph().draws = 0;
    folder_ = roomsim::PresetFolder();
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    RemoveRoomSimDialog();
    RangeRunTest::TearDown();
    RemoveWaveRangeUndo();
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    platform::ClearProfileCache();
  }
  ProjektInfo* Tone(const char* name, int64_t frames = 20000, const std::string& folder = {}) {
    return wavetest::MakeLayout(folder.empty() ? Folder() : folder, name, 2, frames, 16, wavetest::Units::kSixteenBit,
                                [](int c, int64_t i) {
                                  return (c ? -6000.0 : 8000.0) * std::sin(0.013 * (c + 1) * static_cast<double>(i));
                                });
  }
  ProjektInfo* Response(const char* name, int64_t frames = 3000, const std::string& folder = {}) {
    return wavetest::MakeLayout(folder.empty() ? Folder() : folder, name, 1, frames, 16, wavetest::Units::kSixteenBit,
                                [](int, int64_t i) {
                                  return 12000.0 * std::exp(-0.002 * static_cast<double>(i)) *
                                         std::cos(0.3 * static_cast<double>(i));
                                });
  }
  // A 16-bit mono wave file of decaying clicks, as a user keeps responses.
  std::string WaveFile(const std::string& path, uint32_t frames = 400) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(i % 50 == 0 ? 20000 - 40 * i : 0));
    return path;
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
  static std::string Chosen(HWND dlg, int id) {
    const int at = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0));
    const std::vector<std::string> e = Entries(dlg, id);
    return at >= 0 && at < static_cast<int>(e.size()) ? e[static_cast<size_t>(at)] : "";
  }
  static void Choose(HWND dlg, int id, const std::string& text) {
    const std::vector<std::string> e = Entries(dlg, id);
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i] == text) {
        SendDlgItemMessage(dlg, id, CB_SETCURSEL, i, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
      }
  }
  size_t Told(const char* text) const {
    size_t n = 0;
    for (const auto& m : bridge_.Questions())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }
  ProjektInfo* Arrangement(const char* name) {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = 1000;
    r.rate = 44100;
    r.channels = 1;
    r.flags = kSiRam | kSiStereo;
    r.name = name;
    r.folder = Folder();
    return CreateProjekt(&r);
  }

  std::string home_, folder_;
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// OK through the window's command folds the marked range exactly as the
// engine does with the values typed (in both qualities), leaves the rest
// alone, and one undo step gives the samples back.
TEST_F(RoomSimDialog, OkFoldsTheRangeAsTheEngineAndUndoGivesItBack) {
  struct Case {
    const char *gain, *dry, *length;
    int quality;
  } cases[] = {{"0", "50", "100", I::kNormalQuality}, {"-10", "0", "40", I::kHighQuality}, {"6", "100", "5", I::kNormalQuality}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gain << " dB, dry " << c.dry << ", length " << c.length);
    ++n;
    ProjektInfo* p = Tone(("tone" + std::to_string(n) + ".rap").c_str());
    ProjektInfo* twin = Tone(("twin" + std::to_string(n) + ".rap").c_str());
    ProjektInfo* r = Response(("rev_" + std::to_string(n) + ".rap").c_str());
    ASSERT_TRUE(p && twin && r);
    p->pi_RangeInfo.ri_Left = 3000;
    p->pi_RangeInfo.ri_Right = 15000;
    const std::vector<float> before = Both(p);
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, r->pi_Name);
      Type(dlg, I::kGainEdit, c.gain);
      Type(dlg, I::kDryEdit, c.dry);
      Type(dlg, I::kLengthEdit, c.length);
      Click(dlg, c.quality);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RunEffectDialogCommand(p, 33277), 1);
    guard_.reset();
    EXPECT_EQ(GetRoomSimSettings().gain, std::atoi(c.gain));
    EXPECT_EQ(GetRoomSimSettings().length, std::atoi(c.length));
    EXPECT_EQ(GetRoomSimSettings().quality, c.quality == I::kHighQuality ? 2 : 1);
    ASSERT_EQ(conv::ApplyRoomSimulation(twin, r, 3000, 15000), 1);
    const std::vector<float> out = Both(p), expected = Both(twin);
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
  }
}

// The first opening after program start is the room of preset 5 with the
// standard response of the preset folder first; then the remembered
// response, the "rev_" responses and the other waves; both preset lists
// start with "Not saved parameters", selected, delete disabled. Cancel and
// OK without a response process nothing.
TEST_F(RoomSimDialog, TheFirstOpeningIsPresetFiveWithTheStandardResponse) {
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* standard = Response(roomsim::kStandardResponse, 3000, folder_);
  ProjektInfo* other = Response("plate.rap");
  ProjektInfo* hall = Response("rev_hall.rap");
  ProjektInfo* remembered = Response("rev_1.rap");
  ASSERT_TRUE(p && standard && other && hall && remembered);
  std::ofstream(folder_ + "Church.rms") << "[Reverb]\nlenght=50\n";
  // A parameter preset kept from an earlier run is listed, not chosen.
  std::ofstream(folder_ + "Bright.rsp") << "[Reverb]\nlenght=70\n";
  struct Seen {
    std::vector<std::string> edits, responses, rooms, parameters;
    std::string room, parameter, response;
    bool preset5 = false, deleteRoom = true, deleteParameters = true, linear = false, normal = false;
  } seen;
  Drive([&](HWND dlg) {
    for (int id : {I::kGainEdit, I::kDryEdit, I::kDiffuseEdit, I::kHighEdit, I::kLowEdit, I::kLengthEdit, I::kReflectionsEdit})
      seen.edits.push_back(Text(dlg, id));
    seen.responses = Entries(dlg, I::kResponseList);
    seen.rooms = Entries(dlg, I::kRoomTypes);
    seen.parameters = Entries(dlg, I::kParameterPresets);
    seen.room = Chosen(dlg, I::kRoomTypes);
    seen.parameter = Chosen(dlg, I::kParameterPresets);
    seen.response = Chosen(dlg, I::kResponseList);
    seen.preset5 = IsDlgButtonChecked(dlg, I::kPresetButtons[3]) == BST_CHECKED;
    seen.deleteRoom = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteRoom));
    seen.deleteParameters = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteParameters));
    seen.linear = IsDlgButtonChecked(dlg, I::kLinear) == BST_CHECKED;
    seen.normal = IsDlgButtonChecked(dlg, I::kNormalQuality) == BST_CHECKED;
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "roomsim-first-opening");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "roomsim-first-opening");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunEffectDialogCommand(p, 33277), 0);
  guard_.reset();
  EXPECT_EQ(seen.edits, (std::vector<std::string>{"0", "50", "100", "100", "100", "100", "100"}));
  EXPECT_EQ(seen.responses, (std::vector<std::string>{standard->pi_Name, "rev_1.rap", "rev_hall.rap", "plate.rap"}));
  EXPECT_EQ(seen.response, standard->pi_Name);
  EXPECT_EQ(seen.rooms, (std::vector<std::string>{"Not saved parameters", "Church"}));
  EXPECT_EQ(seen.parameters, (std::vector<std::string>{"Not saved parameters", "Bright"}));
  EXPECT_EQ(seen.room, "Not saved parameters");
  EXPECT_EQ(seen.parameter, "Not saved parameters");
  EXPECT_TRUE(seen.preset5);
  EXPECT_FALSE(seen.deleteRoom);
  EXPECT_FALSE(seen.deleteParameters);
  EXPECT_TRUE(seen.linear);
  EXPECT_TRUE(seen.normal);
  EXPECT_EQ(CanUndoRangeStep(p), 0);
}

// Without the standard response and with no other wave open the response
// list says so rather than standing empty, and OK and Preview refuse with
// the message for a missing response and change nothing.
TEST_F(RoomSimDialog, WithoutAnyResponseTheListSaysNoneIsFound) {
  ProjektInfo* p = Tone("alone.rap");
  ASSERT_NE(p, nullptr);
  const std::vector<float> before = Both(p);
  std::vector<std::string> responses;
  std::string chosen;
  size_t toldAtPreview = 0;
  Drive([&](HWND dlg) {
    responses = Entries(dlg, I::kResponseList);
    chosen = Chosen(dlg, I::kResponseList);
    Click(dlg, I::kPreview);
    toldAtPreview = Told("No impulse response selected!");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunEffectDialogCommand(p, 33277), 0);
  guard_.reset();
  EXPECT_EQ(responses, (std::vector<std::string>{"No impulse response found"}));
  EXPECT_EQ(chosen, "No impulse response found");
  EXPECT_EQ(toldAtPreview, 1u);
  EXPECT_EQ(Told("No impulse response selected!"), 2u);
  for (const auto& m : bridge_.Questions()) {
    if (m.text.find("No impulse response selected!") != std::string::npos) {
      EXPECT_EQ(m.kind, rx::platform::ScriptedUserBridge::Asked::kMessageBox);
      EXPECT_EQ(m.flags, 0u) << "a box with its OK button alone";
    }
  }
  EXPECT_EQ(Both(p), before);
  EXPECT_EQ(CanUndoRangeStep(p), 0);
}

// Every preset button sets all seven values of its row in the edits;
// going back to the first row from the last shows its values again.
TEST_F(RoomSimDialog, EveryPresetButtonSetsAllSevenValuesOfItsRow) {
  ProjektInfo* p = Tone("rows.rap", 2000);
  ASSERT_NE(p, nullptr);
  const struct {
    int button;
    const char* values[7];  // gain, dry share, diffuse, high, low, length, first reflections
  } rows[] = {
      {316, {"-5", "50", "40", "100", "100", "40", "80"}},  {317, {"5", "50", "0", "75", "75", "5", "100"}},
      {318, {"15", "0", "40", "75", "75", "90", "70"}},     {325, {"0", "50", "100", "100", "100", "100", "100"}},
      {327, {"-8", "50", "90", "0", "0", "100", "50"}},     {328, {"-5", "50", "45", "100", "100", "100", "90"}},
      {316, {"-5", "50", "40", "100", "100", "40", "80"}},
  };
  const int edits[7] = {I::kGainEdit, I::kDryEdit,    I::kDiffuseEdit,    I::kHighEdit,
                        I::kLowEdit,  I::kLengthEdit, I::kReflectionsEdit};
  Drive([&](HWND dlg) {
    for (const auto& r : rows) {
      SCOPED_TRACE(r.button);
      Click(dlg, r.button);
      for (int k = 0; k < 7; ++k) EXPECT_EQ(Text(dlg, edits[k]), r.values[k]) << "value " << k;
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
}

// Cancel, at the first opening and after an OK, leaves the values and the
// preset lists as they were before the dialog: a room or parameter preset
// chosen and values typed are not there at the next opening.
TEST_F(RoomSimDialog, CancelLeavesTheValuesAndThePresetChoice) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* r = Response("rev_hall.rap");
  ASSERT_TRUE(p && r);
  std::ofstream(folder_ + "Cellar.rms") << "[Reverb]\r\nlenght=45\r\nfrefl=20\r\n";
  std::ofstream(folder_ + "Thin.rsp") << "[Reverb]\r\nlenght=30\r\nfrefl=60\r\n";
  struct Seen {
    std::string gain, length, reflections, room, parameters;
  };
  auto look = [](HWND dlg) {
    return Seen{Text(dlg, I::kGainEdit), Text(dlg, I::kLengthEdit), Text(dlg, I::kReflectionsEdit),
                Chosen(dlg, I::kRoomTypes), Chosen(dlg, I::kParameterPresets)};
  };
  auto change = [](HWND dlg) {
    Choose(dlg, I::kRoomTypes, "Cellar");
    Choose(dlg, I::kParameterPresets, "Thin");
    Type(dlg, I::kGainEdit, "-20");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  std::vector<Seen> seen;
  Drive(change);  // the first opening
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  Drive([&](HWND dlg) {
    seen.push_back(look(dlg));
    Type(dlg, I::kGainEdit, "3");
    Type(dlg, I::kLengthEdit, "80");
    Choose(dlg, I::kResponseList, r->pi_Name);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), r);
  guard_.reset();
  Drive(change);  // after an OK
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  Drive([&](HWND dlg) {
    seen.push_back(look(dlg));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].gain, "0");
  EXPECT_EQ(seen[0].length, "100");
  EXPECT_EQ(seen[0].reflections, "100");
  EXPECT_EQ(seen[0].room, "Not saved parameters");
  EXPECT_EQ(seen[0].parameters, "Not saved parameters");
  EXPECT_EQ(seen[1].gain, "3");
  EXPECT_EQ(seen[1].length, "80");
  EXPECT_EQ(seen[1].reflections, "100");
  EXPECT_EQ(seen[1].room, "Not saved parameters");
  EXPECT_EQ(seen[1].parameters, "Not saved parameters");
}

// A room preset stays chosen at the next opening when OK kept its values
// and the response it was loaded with; another response chosen after it is
// a change, and the next opening has "Not saved parameters".
TEST_F(RoomSimDialog, ARoomPresetStaysChosenOnlyWithTheResponseItWasLoadedWith) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* a = Response("rev_a.rap");
  ProjektInfo* b = Response("rev_b.rap");
  ASSERT_TRUE(p && a && b);
  std::ofstream(folder_ + "Cellar.rms") << "[Reverb]\r\nlenght=45\r\nfrefl=20\r\n";
  const struct {
    const char* what;
    bool responseFirst;
    const char* room;
  } cases[] = {
      {"the response chosen before the preset", true, "Cellar"},
      {"another response chosen after the preset", false, "Not saved parameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, c.responseFirst ? "rev_b.rap" : "rev_a.rap");
      Choose(dlg, I::kRoomTypes, "Cellar");
      if (!c.responseFirst) Choose(dlg, I::kResponseList, "rev_b.rap");
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), b);
    guard_.reset();
    std::string room, length;
    Drive([&](HWND dlg) {
      room = Chosen(dlg, I::kRoomTypes);
      length = Text(dlg, I::kLengthEdit);
      Choose(dlg, I::kRoomTypes, "Not saved parameters");
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), nullptr);
    guard_.reset();
    EXPECT_EQ(room, c.room);
    EXPECT_EQ(length, "45");
  }
}

// An OK with the values the first opening shows is no preset choice: the
// next opening still has "Not saved parameters" chosen in both lists, the
// presets kept in the folder listed but not loaded.
TEST_F(RoomSimDialog, AnOkWithTheFirstValuesLoadsNoPresetAtTheNextOpening) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* r = Response("rev_hall.rap");
  ASSERT_TRUE(p && r);
  std::ofstream(folder_ + "Cellar.rms") << "[Reverb]\r\nlenght=45\r\nfrefl=20\r\n";
  std::ofstream(folder_ + "Thin.rsp") << "[Reverb]\r\nlenght=30\r\nfrefl=60\r\n";
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), r);
  guard_.reset();
  std::string room, parameters, length, reflections;
  bool deleteRoom = true, deleteParameters = true;
  Drive([&](HWND dlg) {
    room = Chosen(dlg, I::kRoomTypes);
    parameters = Chosen(dlg, I::kParameterPresets);
    length = Text(dlg, I::kLengthEdit);
    reflections = Text(dlg, I::kReflectionsEdit);
    deleteRoom = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteRoom));
    deleteParameters = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteParameters));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  EXPECT_EQ(room, "Not saved parameters");
  EXPECT_EQ(parameters, "Not saved parameters");
  EXPECT_EQ(length, "100");
  EXPECT_EQ(reflections, "100");
  EXPECT_FALSE(deleteRoom);
  EXPECT_FALSE(deleteParameters);
}

// An OK with the first values (no preset loaded) counts as no change of
// the parameter preset: the next opening loads "Not saved parameters"
// again, so each of the seven values comes back as that OK left it, even
// when the settings were changed in between.
TEST_F(RoomSimDialog, AnOkWithTheFirstValuesBringsThemBackAtTheNextOpening) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* r = Response("rev_first.rap");
  ASSERT_TRUE(p && r);
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), r);
  guard_.reset();
  RoomSimSettings& s = GetRoomSimSettings();
  s.gain = -7;
  s.dryShare = 20;
  s.diffuseDamping = 30;
  s.highDamping = 40;
  s.lowDamping = 60;
  s.length = 70;
  s.firstReflections = 80;
  const struct {
    int edit;
    const char* shown;
  } rows[] = {{I::kGainEdit, "0"},   {I::kDryEdit, "50"},     {I::kDiffuseEdit, "100"},     {I::kHighEdit, "100"},
              {I::kLowEdit, "100"},  {I::kLengthEdit, "100"}, {I::kReflectionsEdit, "100"}};
  std::vector<std::string> shown;
  Drive([&](HWND dlg) {
    for (const auto& row : rows) shown.push_back(Text(dlg, row.edit));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(shown.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(shown[i], rows[i].shown) << rows[i].edit;
}

// A response is named surround by its file title's end in any case; the
// boxes are offered only when such a response meets an arrangement.
TEST_F(RoomSimDialog, SurroundBoxesOnlyForASurroundResponseOfAnArrangement) {
  const struct {
    const char* name;
    bool surround;
  } names[] = {{"hall_FRONTSURROUND.rap", true}, {"hall_frontsurround.wav", true}, {"/x/y/HallRearSurround.hdp", true},
               {"REARSURROUND", true},           {"hall_surround.rap", false},     {"FRONTSURROUND_hall.rap", false},
               {"", false}};
  for (const auto& c : names) EXPECT_EQ(IsSurroundImpulseResponse(c.name), c.surround) << c.name;

  ProjektInfo* wave = Tone("tone.rap", 2000);
  ProjektInfo* arrangement = Arrangement("mix.VIP");
  ProjektInfo* front = Response("hall_frontsurround.rap");
  ProjektInfo* plain = Response("plain.rap");
  ASSERT_TRUE(wave && arrangement && front && plain);
  const struct {
    ProjektInfo* project;
    ProjektInfo* response;
    bool enabled;
  } cases[] = {{arrangement, front, true}, {arrangement, plain, false}, {wave, front, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.project->pi_Name << " with " << c.response->pi_Name);
    bool surround = !c.enabled, frontBox = !c.enabled;
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, c.response->pi_Name);
      surround = IsWindowEnabled(GetDlgItem(dlg, I::kSurroundReverb));
      frontBox = IsWindowEnabled(GetDlgItem(dlg, I::kFrontReverb));
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(c.project), nullptr);
    guard_.reset();
    EXPECT_EQ(surround, c.enabled);
    EXPECT_EQ(frontBox, c.enabled);
  }
}

// OK hands the destructive run the surround choice: the surround
// simulation only when its box is on and the response is a surround one of
// an arrangement, the front pass with the front box.
TEST_F(RoomSimDialog, OkHandsTheSurroundChoiceToTheRun) {
  ProjektInfo* arrangement = Arrangement("mix.VIP");
  ProjektInfo* front = Response("hall_FRONTSURROUND.rap");
  ProjektInfo* plain = Response("plain.rap");
  ASSERT_TRUE(arrangement && front && plain);
  FxDialogStep step = SetFxDialogStep(kFxRoomSim, nullptr);
  ASSERT_TRUE(step);
  const struct {
    ProjektInfo* response;
    bool surroundBox, frontBox;
    bool surround, bothPasses;
  } cases[] = {{front, true, true, true, true},
               {front, true, false, true, false},
               {front, false, true, false, true},
               {plain, true, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.response->pi_Name << " surround " << c.surroundBox << " front " << c.frontBox);
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, c.response->pi_Name);
      CheckDlgButton(dlg, I::kSurroundReverb, c.surroundBox ? BST_CHECKED : BST_UNCHECKED);
      Click(dlg, I::kSurroundReverb);
      CheckDlgButton(dlg, I::kFrontReverb, c.frontBox ? BST_CHECKED : BST_UNCHECKED);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    const FxDialogAnswer a = step(arrangement, kFxRoomSim, 33277);
    guard_.reset();
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.settings, nullptr);
    EXPECT_EQ(static_cast<SurroundRoomSettings*>(a.settings)->impulse, c.response);
    EXPECT_EQ(a.surround, c.surround);
    EXPECT_EQ(a.bothPasses, c.bothPasses);
  }
  (void)SetFxDialogStep(kFxRoomSim, step);
}

// Preview processes the range's start into the preview copy as the engine
// does; pressed again without a change it plays that copy again (a press
// while it plays stops it) and processes nothing; a changed value
// processes anew; without a response it says so and does nothing.
TEST_F(RoomSimDialog, PreviewIsProcessedOnceWhileNothingChanges) {
  playtest::NullTransport transport;
  transport.SetUp();
  FxProcessor original = SetFxProcessor(kFxRoomSim, nullptr);
  int runs = 0;
  (void)SetFxProcessor(kFxRoomSim, [&](const FxRunArgs& a) {
    ++runs;
    return original(a);
  });
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* twin = Tone("twin.rap");
  ProjektInfo* r = Response("rev_room.rap");
  ASSERT_TRUE(p && twin && r);
  p->pi_RangeInfo.ri_Left = 4000;
  p->pi_RangeInfo.ri_Right = 12000;
  const std::vector<float> before = Both(p);
  struct Step {
    const char* gain;  // typed before the press; null: nothing typed
    int runs;
    bool playing;
  };
  const Step steps[] = {{nullptr, 1, true}, {nullptr, 1, false}, {nullptr, 1, true},
                        {"-6", 1, false},   {nullptr, 2, true},  {nullptr, 2, false}};
  std::vector<std::pair<int, bool>> seen;
  std::vector<float> previewed;
  size_t blankTold = 0;
  bool blankPlayed = true;
  std::vector<std::string> refused;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    for (const Step& s : steps) {
      if (s.gain) Type(dlg, I::kGainEdit, s.gain);
      Click(dlg, I::kPreview);
      seen.emplace_back(runs, Playback().playing.load() != 0);
      if (s.runs == 2 && s.playing) {
        if (ProjektInfo* preview = GetPreviewProjekt()) previewed = Both(preview);
      }
    }
    // A value that is no number: the values of the last run come back and
    // nothing is processed.
    Type(dlg, I::kLengthEdit, "70");
    Type(dlg, I::kDryEdit, "5x");
    Click(dlg, I::kPreview);
    refused = {Text(dlg, I::kLengthEdit), Text(dlg, I::kDryEdit), std::to_string(runs)};
    // The blank response entry.
    SendDlgItemMessage(dlg, I::kResponseList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Type(dlg, I::kGainEdit, "-7");
    Click(dlg, I::kPreview);
    blankPlayed = Playback().playing.load() != 0;
    blankTold = Told("No impulse response selected!");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].runs) << "press " << i;
    EXPECT_EQ(seen[i].second, steps[i].playing) << "press " << i;
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(refused, (std::vector<std::string>{"100", "50", "2"}));
  EXPECT_EQ(Told("Please enter a whole number between 0 and 100."), 1u);
  EXPECT_FALSE(blankPlayed);
  EXPECT_EQ(blankTold, 1u);
  EXPECT_EQ(Both(p), before);
  EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog";
  GetRoomSimSettings().gain = -6;
  ASSERT_EQ(conv::ApplyRoomSimulation(twin, r, 4000, 12000), 1);
  const std::vector<float> folded = Both(twin);
  std::vector<float> expected(folded.begin() + 4000, folded.begin() + 12000);
  expected.insert(expected.end(), folded.begin() + 20000 + 4000, folded.begin() + 20000 + 12000);
  EXPECT_EQ(previewed, expected);
  (void)SetFxProcessor(kFxRoomSim, original);
  transport.TearDown();
}

// Play response plays the response chosen, Play original the processed
// project; each press of another of the listening buttons starts afresh,
// a second press of the same one stops.
// From an arrangement, Play Original plays the selected object's file over
// the part of it under the arrangement's range.
TEST_F(RoomSimDialog, PlayOriginalInAnArrangementPlaysTheObjectsPartOfItsFile) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* wave = Tone("tone.rap");
  ProjektInfo* arrangement = Arrangement("mix.VIP");
  ASSERT_TRUE(wave && arrangement);
  // The object at 4000 .. 12000 plays the file from its frame 1000.
  PlayListEntry* o = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&arrangement->pi_Samples), wave, 4000, 12000, 1000);
  ASSERT_NE(o, nullptr);
  o->ple_Flags |= kObjectSelected;
  arrangement->pi_Length = std::max<int64_t>(arrangement->pi_Length, 12000);
  arrangement->pi_RangeInfo.ri_Left = 6000;
  arrangement->pi_RangeInfo.ri_Right = 9000;
  ProjektInfo* played = nullptr;
  RangeInfo range{};
  Drive([&](HWND dlg) {
    Click(dlg, I::kPlayOriginal);
    played = Playback().playing.load() != 0 ? Playback().playProject.load() : nullptr;
    range = wave->pi_RangeInfo;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)RunRoomSimDialog(arrangement);
  guard_.reset();
  EXPECT_EQ(played, wave);
  EXPECT_EQ(range.ri_Left, 3000);
  EXPECT_EQ(range.ri_Right, 6000);
  transport.TearDown();
}

TEST_F(RoomSimDialog, TheListeningButtonsPlayTheResponseAndTheOriginal) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* p = Tone("tone.rap");
  ProjektInfo* r = Response("rev_room.rap");
  ASSERT_TRUE(p && r);
  p->pi_RangeInfo.ri_Left = 100;
  p->pi_RangeInfo.ri_Right = 5000;
  const struct {
    int button;
    ProjektInfo* plays;  // null: nothing plays
  } presses[] = {{I::kPlayResponse, r}, {I::kPlayOriginal, p}, {I::kPlayOriginal, nullptr}, {I::kPlayResponse, r}};
  std::vector<ProjektInfo*> seen;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    for (const auto& press : presses) {
      Click(dlg, press.button);
      seen.push_back(Playback().playing.load() != 0 ? Playback().playProject.load() : nullptr);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(seen.size(), std::size(presses));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], presses[i].plays) << "press " << i;
  EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog";
  // The standard response the dialog loads is played and then closed with
  // the dialog: the play ends first.
  const std::string standard = folder_ + roomsim::kStandardResponse;
  {
    ProjektInfo* made = Response(roomsim::kStandardResponse, 3000, folder_);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(projectfile::SaveProjektFile(made, false), 1);
    CloseProjekt(made, 0);
    ASSERT_TRUE(std::filesystem::exists(standard));
    ASSERT_EQ(FindProjekt(nullptr, 1, 0, standard.c_str()), nullptr);
  }
  for (int closing : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closing == IDOK ? "OK" : "Cancel");
    bool played = false;
    std::vector<std::string> listed;
    Drive([&](HWND dlg) {
      listed = Entries(dlg, I::kResponseList);
      Choose(dlg, I::kResponseList, roomsim::kStandardResponse);
      Click(dlg, I::kPlayResponse);
      played = Playback().playing.load() != 0;
      if (closing == IDOK) Choose(dlg, I::kResponseList, r->pi_Name);
      SendMessage(dlg, WM_COMMAND, closing, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), closing == IDOK ? r : nullptr);
    guard_.reset();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], roomsim::kStandardResponse) << "the standard response stands first";
    EXPECT_TRUE(played);
    EXPECT_EQ(Playback().playing.load(), 0);
    EXPECT_EQ(FindProjekt(nullptr, 1, 0, standard.c_str()), nullptr) << "the loaded response stayed open";
  }
  transport.TearDown();
}

// Help asks the main window for the help and leaves the dialog open.
TEST_F(RoomSimDialog, HelpAsksTheMainWindowForTheHelp) {
  struct Main : CWnd {
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_COMMAND) commands.push_back(static_cast<int>(LOWORD(wParam)));
      return CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> commands;
  } main;
  CWinApp app("restorix-roomsim-help-test");
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  app.m_pMainWnd = &main;
  ProjektInfo* p = Tone("tone.rap", 2000);
  ASSERT_NE(p, nullptr);
  bool open = false;
  Drive([&](HWND dlg) {
    Click(dlg, I::kHelp);
    open = IsWindowVisible(dlg);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  app.m_pMainWnd = nullptr;
  EXPECT_TRUE(open);
  EXPECT_EQ(main.commands, std::vector<int>{57670});
  main.DestroyWindow();
}

// The level labels of the two scales on a plot 168 pixels high.
TEST(RoomSimGraph, LevelLabelsOfBothScales) {
  const RECT plot{36, 20, 420, 188};
  const std::vector<std::string> linear = {"0", "-1", "-4", "-7", "-13", "dB"};
  const std::vector<std::string> logarithmic = {"0", "-17", "-34", "-52", "-80", "dB"};
  for (int line = 0; line <= 5; ++line) {
    EXPECT_EQ(roomsim::LevelLabel(plot, 1, line), linear[static_cast<size_t>(line)]) << line;
    EXPECT_EQ(roomsim::LevelLabel(plot, 2, line), logarithmic[static_cast<size_t>(line)]) << line;
  }
  // Full scale is at the top on both scales, silence at the bottom.
  for (int display : {1, 2}) {
    EXPECT_EQ(roomsim::LevelY(plot, display, 1.0, false), plot.top + 1) << display;
    EXPECT_EQ(roomsim::LevelY(plot, display, 0.0, false), plot.bottom) << display;
    EXPECT_EQ(roomsim::LevelY(plot, display, 1.0, true), plot.top + (display == 1 ? 0 : 1)) << display;
  }
}

// Each point reads its share of the taps: from 2048 taps on 2048 points
// (exactly one tap each at 2048), the last ten reading none; below that a
// point per tap.
TEST(RoomSimGraph, PointsTakeTheirShareOfTheTaps) {
  const struct {
    int64_t taps;
    size_t points;
    int64_t firstSpan, read;  // taps of point 0, taps read in all
  } cases[] = {{0, 0, 0, 0},         {1, 1, 1, 1},          {2047, 2047, 1, 2047},
               {2048, 2048, 1, 2038}, {4096, 2048, 2, 4076}, {3000, 2048, 1, 2985}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taps);
    const std::vector<roomsim::PointSpan> spans = roomsim::PeakSpans(c.taps);
    ASSERT_EQ(spans.size(), c.points);
    int64_t read = 0, next = 0;
    for (const auto& s : spans) {
      if (s.end == s.first) continue;
      EXPECT_EQ(s.first, next);  // no tap read twice, none skipped
      read += s.end - s.first;
      next = s.end;
    }
    EXPECT_EQ(read, c.read);
    if (!spans.empty()) {
      EXPECT_EQ(spans[0].end - spans[0].first, c.firstSpan);
    }
    if (c.taps == 2048) {
      for (int p = 0; p < 2038; ++p) EXPECT_EQ(spans[static_cast<size_t>(p)].first, p);
    }
  }
}

// The "Create Copy" box and the hidden crossfade box open as the
// simulator's bit (0x4000) of the two option words says; OK writes the copy
// box back into its word and into the wave undo's word, and the crossfade
// box into its own, leaving every other bit; Cancel writes nothing.
TEST_F(RoomSimDialog, TheCopyAndCrossfadeBoxesShowAndKeepTheSimulatorsOptionBits) {
  ProjektInfo* p = Tone("options.rap", 2000);
  ProjektInfo* r = Response("rev_options.rap");
  ASSERT_TRUE(p && r);
  const FxOptionWords keptWords = GetFxOptionWords();
  const struct {
    const char* what;
    uint32_t undo, crossfade, waveUndo;  // the words before
    bool toggleCopy, ok;
    bool shownCopy, shownCrossfade;
    uint32_t undoAfter, crossfadeAfter, waveUndoAfter;
  } cases[] = {
      {"both clear, OK", 0x00000011u, 0x00000100u, 0xFFFFFFFFu, false, true, false, false, 0x00000011u, 0x00000100u,
       0xFFFFBFFFu},
      {"both set, OK", 0xFFFFFFFFu, 0x00004001u, 0x00000000u, false, true, true, true, 0xFFFFFFFFu, 0x00004001u,
       0x00004000u},
      {"copy ticked, OK", 0x00000002u, 0x00000000u, 0x00000002u, true, true, false, false, 0x00004002u, 0x00000000u,
       0x00004002u},
      {"copy cleared, OK", 0xFFFFFFFFu, 0x0000C000u, 0xFFFFFFFFu, true, true, true, true, 0xFFFFBFFFu, 0x0000C000u,
       0xFFFFBFFFu},
      {"copy cleared, Cancel", 0x00004000u, 0x00004000u, 0x00000000u, true, false, true, true, 0x00004000u,
       0x00004000u, 0x00000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GetFxOptionWords().undoFunctionFlags = c.undo;
    GetFxOptionWords().crossfade = c.crossfade;
    GetWaveUndoSettings().undoFunctionFlags = c.waveUndo;
    bool copy = false, crossfade = false, crossfadeShown = true;
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, r->pi_Name);
      copy = IsDlgButtonChecked(dlg, I::kCreateCopy) == BST_CHECKED;
      crossfade = IsDlgButtonChecked(dlg, I::kCrossfade) == BST_CHECKED;
      crossfadeShown = IsWindowVisible(GetDlgItem(dlg, I::kCrossfade)) != FALSE;
      if (c.toggleCopy) CheckDlgButton(dlg, I::kCreateCopy, copy ? BST_UNCHECKED : BST_CHECKED);
      SendMessage(dlg, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), c.ok ? r : nullptr);
    guard_.reset();
    EXPECT_EQ(copy, c.shownCopy);
    EXPECT_EQ(crossfade, c.shownCrossfade);
    EXPECT_FALSE(crossfadeShown);
    EXPECT_EQ(GetFxOptionWords().undoFunctionFlags, c.undoAfter);
    EXPECT_EQ(GetFxOptionWords().crossfade, c.crossfadeAfter);
    EXPECT_EQ(GetWaveUndoSettings().undoFunctionFlags, c.waveUndoAfter);
  }
  GetFxOptionWords() = keptWords;
}

// Every one of the time labels above the plot is drawn, from the left edge
// to the last division, for a response shorter than the graph's points
// (a label per division of its length) and for a longer one (the time of
// the loudest tap at each division); without a response there are none.
TEST_F(RoomSimDialog, EveryTimeLabelIsDrawnAboveThePlot) {
  const RECT plot{36, 20, 420, 188};
  const COLORREF margin = RGB(200, 200, 200);
  const struct {
    const char* what;
    int64_t frames;  // 0: no response
    bool labels;
  } cases[] = {{"short response", 1000, true}, {"long response", 20000, true}, {"no response", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* response = c.frames > 0 ? Response((std::string(c.what) + ".rap").c_str(), c.frames) : nullptr;
    if (c.frames > 0) {
      ASSERT_NE(response, nullptr);
    }
    roomsim::InitRoomSimGraph(plot, margin);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = ::CreateBitmap(430, 200, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    roomsim::DrawRoomSimGraph(dc, response, GetRoomSimSettings());
    // Each label starts at most ten pixels right of its division's line
    // (the first at the plot's left edge) in the band above the plot.
    const int width = plot.right - plot.left;
    for (int d = 0; d < 8; ++d) {
      SCOPED_TRACE(d);
      const int line = plot.left + d * width / 8;
      int ink = 0;
      for (int x = line - 8; x < line + 24; ++x)
        for (int y = plot.top - 16; y < plot.top - 2; ++y) {
          const COLORREF px = ::GetPixel(dc, x, y);
          if (GetRValue(px) < 100 && GetGValue(px) < 100 && GetBValue(px) < 100) ++ink;
        }
      EXPECT_EQ(ink > 0, c.labels) << ink;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    roomsim::FreeRoomSimGraph();
  }
}

// Each of the four preset buttons asks for its file with the dialog's title,
// its own file types and the name it offers; the save buttons ask before
// replacing a file.
TEST_F(RoomSimDialog, EachPresetFileButtonAsksWithItsOwnTypesAndName) {
  struct RequestBridge : platform::ScriptedUserBridge {
    std::vector<platform::FileDialogRequest> requests;
    bool FileDialog(platform::FileDialogRequest& request) override {
      requests.push_back(request);
      return false;
    }
  } requests;
  ProjektInfo* p = Tone("files.rap", 2000);
  ProjektInfo* r = Response("rev_files.rap");
  ASSERT_TRUE(p && r);
  const std::string rooms = "Pre-set for Space Simulator(*.rms)|*.rms|All Files (*.*)|*.*||";
  const std::string parameters = "Pre-set for Space simulator parameters(*.rsp)|*.rsp|All Files (*.*)|*.*||";
  const struct {
    int button;
    const std::string& filter;
    const char* name;
    bool save;
  } cases[] = {
      {I::kLoadRoom, rooms, "Setup.rms", false},
      {I::kSaveRoom, rooms, "*.rms", true},
      {I::kLoadParameters, parameters, "Setup.rsp", false},
      {I::kSaveParameters, parameters, "Setup.rsp", true},
  };
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    platform::UserBridge* kept = platform::SetUserBridge(&requests);
    for (const auto& c : cases) Click(dlg, c.button);
    platform::SetUserBridge(kept);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(requests.requests.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].button);
    const platform::FileDialogRequest& q = requests.requests[i];
    EXPECT_EQ(q.title, "Name for Effect Set-up file...");
    EXPECT_EQ(q.filter, cases[i].filter);
    EXPECT_EQ(q.initialName, cases[i].name);
    EXPECT_EQ(q.save, cases[i].save);
    if (cases[i].save) {
      EXPECT_TRUE(q.askReplace);
    }
  }
}

// The graph is drawn again when what it shows changes (a graph input, the
// level display, the response) and not for the gain or the dry share.
TEST_F(RoomSimDialog, TheGraphRedrawsOnlyForWhatItShows) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* a = Response("rev_a.rap");
  ProjektInfo* b = Response("rev_b.rap", 5000);
  ASSERT_TRUE(p && a && b);
  const struct {
    const char* what;
    std::function<void(HWND)> act;
    bool redraw;
  } cases[] = {
      {"gain", [](HWND d) { Type(d, I::kGainEdit, "-12"); }, false},
      {"dry share", [](HWND d) { Type(d, I::kDryEdit, "20"); }, false},
      {"gain fader", [](HWND d) {
         SendDlgItemMessage(d, I::kGainFader, TBM_SETPOS, TRUE, 10);
         SendMessage(d, WM_VSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(d, I::kGainFader)));
       }, false},
      {"quality", [](HWND d) { Click(d, I::kHighQuality); }, false},
      {"diffuse damping", [](HWND d) { Type(d, I::kDiffuseEdit, "40"); }, true},
      {"length", [](HWND d) { Type(d, I::kLengthEdit, "30"); }, true},
      {"first reflections", [](HWND d) { Type(d, I::kReflectionsEdit, "10"); }, true},
      {"dB logarithmic", [](HWND d) { Click(d, I::kLogarithmic); }, true},
      {"dB logarithmic again", [](HWND d) { Click(d, I::kLogarithmic); }, false},
      {"dB linear", [](HWND d) { Click(d, I::kLinear); }, true},
      {"high damping", [](HWND d) { Type(d, I::kHighEdit, "50"); }, false},
      {"another response", [b](HWND d) { Choose(d, I::kResponseList, b->pi_Name); }, true},
      {"a preset button", [](HWND d) { Click(d, I::kPresetButtons[0]); }, true},
  };
  std::vector<int> draws;
  int opened = -1;
  Drive([&](HWND dlg) {
    opened = roomsim::GetRoomSimGraph().draws;
    for (const auto& c : cases) {
      const int n = roomsim::GetRoomSimGraph().draws;
      c.act(dlg);
      draws.push_back(roomsim::GetRoomSimGraph().draws - n);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  EXPECT_EQ(opened, 1) << "the opening draws the graph once";
  ASSERT_EQ(draws.size(), std::size(cases));
  for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i], cases[i].redraw ? 1 : 0) << cases[i].what;
}

// Save writes every key, in order and spelt as the simulator has always
// spelt them, with the response's path for a room preset and without it
// for a parameter preset; the lists then offer the files.
TEST_F(RoomSimDialog, PresetsAreSavedWithEveryKeyAndListed) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* r = Response("rev_hall.rap");
  ASSERT_TRUE(p && r);
  bridge_.QueueFileDialogAnswer({folder_ + "Hall"});
  bridge_.QueueFileDialogAnswer({folder_ + "Dark.rsp"});
  std::vector<std::string> rooms, parameters;
  std::string room, parameter;
  bool deleteRoom = false;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    Type(dlg, I::kGainEdit, "-5");
    Type(dlg, I::kDryEdit, "40");
    Type(dlg, I::kLengthEdit, "60");
    Type(dlg, I::kLowEdit, "30");
    Click(dlg, I::kLogarithmic);
    Click(dlg, I::kHighQuality);
    Click(dlg, I::kSaveRoom);
    Click(dlg, I::kSaveParameters);
    rooms = Entries(dlg, I::kRoomTypes);
    parameters = Entries(dlg, I::kParameterPresets);
    room = Chosen(dlg, I::kRoomTypes);
    parameter = Chosen(dlg, I::kParameterPresets);
    deleteRoom = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteRoom));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  const std::string keys =
      "[Reverb]\r\ndb=-5\r\norig=40\r\ndiffusdamp=100\r\nhighfreqdamp=100\r\nlowfreqdamp=30\r\nlenght=60\r\n"
      "frefl=100\r\ndBlinvslog=2\r\nQuality=2\r\n";
  EXPECT_EQ(Bytes(folder_ + "Hall.rms"), keys + "ImpulseResponseFile=" + Folder() + "rev_hall.rap\r\n");
  EXPECT_EQ(Bytes(folder_ + "Dark.rsp"), keys);
  EXPECT_EQ(rooms, (std::vector<std::string>{"Not saved parameters", "Hall"}));
  EXPECT_EQ(parameters, (std::vector<std::string>{"Not saved parameters", "Dark"}));
  EXPECT_EQ(room, "Hall");
  EXPECT_EQ(parameter, "Dark");
  EXPECT_TRUE(deleteRoom);
}

// Every room preset of the folder is listed, in the order of the file
// names, whatever the case of its extension; parameter presets are not.
TEST_F(RoomSimDialog, EveryRoomPresetOfTheFolderIsListedInOrder) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ASSERT_TRUE(p);
  for (const char* name : {"Cellar.rms", "Attic.rms", "Barn.RMS", "Dome.rsp"})
    std::ofstream(folder_ + name) << "[Reverb]\r\nlenght=40\r\n";
  std::vector<std::string> rooms;
  Drive([&](HWND dlg) {
    rooms = Entries(dlg, I::kRoomTypes);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  EXPECT_EQ(rooms, (std::vector<std::string>{"Not saved parameters", "Attic", "Barn", "Cellar"}));
}

// Delete asks, removes the file and its entry and loads the entry before
// it; a preset saved outside the folder is listed as from another folder
// (no delete) and is read from its own path when chosen again.
TEST_F(RoomSimDialog, DeleteAndPresetsFromAnotherFolder) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* r = Response("rev_hall.rap");
  ASSERT_TRUE(p && r);
  std::ofstream(folder_ + "A.rsp") << "[Reverb]\r\nlenght=20\r\n";
  std::ofstream(folder_ + "B.rsp") << "[Reverb]\r\nlenght=30\r\n";
  const std::string far = home_ + "/far.rsp";
  bridge_.QueueRequesterAnswer(0);
  bridge_.QueueFileDialogAnswer({far});
  std::vector<std::string> afterDelete, afterSave;
  std::string chosenAfterDelete, lengthAfterDelete, lengthFar;
  bool deleteAfterSave = true;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kParameterPresets, "B");
    Click(dlg, I::kDeleteParameters);
    afterDelete = Entries(dlg, I::kParameterPresets);
    chosenAfterDelete = Chosen(dlg, I::kParameterPresets);
    lengthAfterDelete = Text(dlg, I::kLengthEdit);
    Type(dlg, I::kLengthEdit, "66");
    Click(dlg, I::kSaveParameters);
    afterSave = Entries(dlg, I::kParameterPresets);
    deleteAfterSave = IsWindowEnabled(GetDlgItem(dlg, I::kDeleteParameters));
    Type(dlg, I::kLengthEdit, "12");
    Choose(dlg, I::kParameterPresets, "A");
    Choose(dlg, I::kParameterPresets, "Pre-set from another Index - not from");
    lengthFar = Text(dlg, I::kLengthEdit);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  EXPECT_FALSE(std::filesystem::exists(folder_ + "B.rsp"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "A.rsp"));
  EXPECT_EQ(afterDelete, (std::vector<std::string>{"Not saved parameters", "A"}));
  EXPECT_EQ(chosenAfterDelete, "A");
  EXPECT_EQ(lengthAfterDelete, "20");
  EXPECT_EQ(afterSave,
            (std::vector<std::string>{"Not saved parameters", "A", "Pre-set from another Index - not from"}));
  EXPECT_FALSE(deleteAfterSave);
  EXPECT_EQ(platform::GetProfileInt(far, "Reverb", "lenght", 0), 66);
  EXPECT_EQ(lengthFar, "66");
}

// A preset read takes only the five room parameters, each held within its
// bounds (the file stays as it is), with 100 for a missing key.
TEST_F(RoomSimDialog, PresetValuesAreReadWithinTheirBounds) {
  const struct {
    const char* keys;
    int diffuse, high, low, length, reflections;
  } cases[] = {
      {"diffusdamp=20\nhighfreqdamp=30\nlowfreqdamp=40\nlenght=50\nfrefl=60\n", 20, 30, 40, 50, 60},
      {"", 100, 100, 100, 100, 100},
      {"lenght=-20\nfrefl=-1\ndiffusdamp=250\n", 100, 100, 100, 5, 0},
      {"lenght=4\nhighfreqdamp=-300\nlowfreqdamp=101\n", 100, 0, 100, 5, 100},
      {"length=30\n", 100, 100, 100, 100, 100},  // the key as spelt today is not the simulator's
      {"lenght=abc\nfrefl=70\n", 100, 100, 100, 5, 70},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string file = folder_ + "case" + std::to_string(++n) + ".rms";
    const std::string text = std::string("[Reverb]\ndb=12\norig=3\ndBlinvslog=2\nQuality=2\n") + c.keys;
    std::ofstream(file) << text;
    RoomSimSettings s;
    s.gain = -7;
    s.dryShare = 66;
    roomsim::ReadRoomPresetKeys(file, &s);
    EXPECT_EQ(s.diffuseDamping, c.diffuse);
    EXPECT_EQ(s.highDamping, c.high);
    EXPECT_EQ(s.lowDamping, c.low);
    EXPECT_EQ(s.length, c.length);
    EXPECT_EQ(s.firstReflections, c.reflections);
    EXPECT_EQ(s.gain, -7);
    EXPECT_EQ(s.dryShare, 66);
    EXPECT_EQ(s.levelDisplay, 1);
    EXPECT_EQ(s.quality, 1);
    EXPECT_EQ(Bytes(file), text);
  }
}

// Choosing a room preset loads its parameters and its response; after an
// OK with other values the next opening offers "Not saved parameters",
// which brings back the values and the response of that OK.
TEST_F(RoomSimDialog, ARoomPresetBringsItsResponseAndNotSavedBringsTheLastOk) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* a = Response("rev_a.rap");
  ProjektInfo* b = Response("rev_b.rap");
  // The standard response stands first in the list at every opening.
  ProjektInfo* standard = Response(roomsim::kStandardResponse, 3000, folder_);
  ASSERT_TRUE(p && a && b && standard);
  std::ofstream(folder_ + "Cellar.rms") << "[Reverb]\r\ndb=9\r\ndiffusdamp=35\r\nlenght=45\r\nImpulseResponseFile="
                                        << Folder() << "rev_b.rap\r\n";
  std::string response, length, gain;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kRoomTypes, "Cellar");
    response = Chosen(dlg, I::kResponseList);
    length = Text(dlg, I::kLengthEdit);
    gain = Text(dlg, I::kGainEdit);
    Type(dlg, I::kGainEdit, "-3");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), b);
  guard_.reset();
  EXPECT_EQ(response, "rev_b.rap");
  EXPECT_EQ(length, "45");
  EXPECT_EQ(gain, "0") << "a preset leaves the gain";
  // Another room, then the values of that OK back.
  std::string room, opening, afterCellar, back, backResponse;
  GetRoomSimSettings().length = 77;
  Drive([&](HWND dlg) {
    room = Chosen(dlg, I::kRoomTypes);
    opening = Chosen(dlg, I::kResponseList);
    Choose(dlg, I::kResponseList, "rev_a.rap");
    Choose(dlg, I::kRoomTypes, "Cellar");
    afterCellar = Chosen(dlg, I::kResponseList);
    Choose(dlg, I::kRoomTypes, "Not saved parameters");
    back = Text(dlg, I::kGainEdit) + "/" + Text(dlg, I::kLengthEdit);
    backResponse = Chosen(dlg, I::kResponseList);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  EXPECT_EQ(room, "Not saved parameters");
  EXPECT_EQ(opening, roomsim::kStandardResponse);
  EXPECT_EQ(afterCellar, "rev_b.rap");
  EXPECT_EQ(back, "-3/45");
  EXPECT_EQ(backResponse, "rev_b.rap");
}

// Before any OK "Not saved parameters" brings the values an OK has not yet
// changed: gain 0, dry share 50, the five room parameters 100, linear level
// display and normal quality, each one, whatever the settings held or the
// user typed.
TEST_F(RoomSimDialog, NotSavedBeforeAnyOkBringsTheFirstValues) {
  ProjektInfo* p = Tone("first.rap", 2000);
  ASSERT_NE(p, nullptr);
  RoomSimSettings& s = GetRoomSimSettings();
  s.gain = -7;
  s.dryShare = 20;
  s.diffuseDamping = 30;
  s.highDamping = 40;
  s.lowDamping = 60;
  s.length = 70;
  s.firstReflections = 80;
  s.levelDisplay = 2;
  s.quality = 2;
  struct Row {
    int edit;
    const char* shown;
    int32_t (*kept)(const RoomSimSettings&);
    int32_t value;
  };
  const Row rows[] = {
      {I::kGainEdit, "0", [](const RoomSimSettings& r) { return int32_t{r.gain}; }, 0},
      {I::kDryEdit, "50", [](const RoomSimSettings& r) { return r.dryShare; }, 50},
      {I::kDiffuseEdit, "100", [](const RoomSimSettings& r) { return r.diffuseDamping; }, 100},
      {I::kHighEdit, "100", [](const RoomSimSettings& r) { return r.highDamping; }, 100},
      {I::kLowEdit, "100", [](const RoomSimSettings& r) { return r.lowDamping; }, 100},
      {I::kLengthEdit, "100", [](const RoomSimSettings& r) { return r.length; }, 100},
      {I::kReflectionsEdit, "100", [](const RoomSimSettings& r) { return r.firstReflections; }, 100},
  };
  std::vector<std::string> shown;
  RoomSimSettings after;
  Drive([&](HWND dlg) {
    // Values typed in the dialog go too.
    const char* typed[] = {"-7", "20", "30", "40", "60", "70", "80"};
    for (size_t i = 0; i < std::size(rows); ++i) Type(dlg, rows[i].edit, typed[i]);
    Choose(dlg, I::kRoomTypes, "Not saved parameters");
    for (const Row& r : rows) shown.push_back(Text(dlg, r.edit));
    after = GetRoomSimSettings();
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunRoomSimDialog(p), nullptr);
  guard_.reset();
  ASSERT_EQ(shown.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].edit);
    EXPECT_EQ(shown[i], rows[i].shown);
    EXPECT_EQ(rows[i].kept(after), rows[i].value);
  }
  EXPECT_EQ(after.levelDisplay, 1);
  EXPECT_EQ(after.quality, 1);
}

// A room preset whose response has moved asks for it; the file chosen then
// becomes the response and the preset names it from then on. Declining
// keeps the response chosen before.
TEST_F(RoomSimDialog, AMovedResponseIsAskedForAndItsNewPathStored) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* a = Response("rev_a.rap");
  ASSERT_TRUE(p && a);
  const std::string moved = WaveFile(Folder() + "moved.wav");
  const struct {
    bool use;
    const char* response;
    std::string stored;
  } cases[] = {{false, "rev_a.rap", "/gone/away/cave.wav"}, {true, "moved.HDP", moved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.use);
    std::ofstream(folder_ + "Cave.rms") << "[Reverb]\r\nlenght=70\r\nImpulseResponseFile=/gone/away/cave.wav\r\n";
    bridge_.ClearQuestions();
    bridge_.QueueRequesterAnswer(c.use ? 0 : 1);
    if (c.use) bridge_.QueueFileDialogAnswer({moved});
    std::string response, length;
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, "rev_a.rap");
      Choose(dlg, I::kRoomTypes, "Cave");
      response = Chosen(dlg, I::kResponseList);
      length = Text(dlg, I::kLengthEdit);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), nullptr);
    guard_.reset();
    EXPECT_EQ(Told("The file with this impulse response does not exist"), 1u);
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(length, "70");
    EXPECT_EQ(roomsim::PresetResponsePath(folder_ + "Cave.rms"), c.stored);
    // A response the dialog loaded and the user did not take goes again.
    EXPECT_EQ(FindProjekt(nullptr, 1, 0, moved.c_str()), nullptr);
  }
}

// The project being processed is never its own response, whichever way it
// is named: the list leaves it out, and neither a room preset naming its
// file nor the file chosen for a moved response brings it in. The response
// chosen before stays, and OK folds with it.
TEST_F(RoomSimDialog, TheProcessedProjectIsNoResponseOfItsOwnByPresetOrFile) {
  ProjektInfo* p = Tone("tone.rap", 2000);
  ProjektInfo* a = Response("rev_a.rap");
  ASSERT_TRUE(p && a);
  const std::string own = Folder() + "tone.rap";
  const struct {
    const char* how;
    std::string named;  // the preset's response
    bool chosenInDialog;
  } cases[] = {{"named by the preset", own, false}, {"chosen for a moved response", "/gone/away/hall.wav", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::ofstream(folder_ + "Hall.rms") << "[Reverb]\r\nlenght=60\r\nImpulseResponseFile=" << c.named << "\r\n";
    bridge_.ClearQuestions();
    if (c.chosenInDialog) {
      bridge_.QueueRequesterAnswer(0);
      bridge_.QueueFileDialogAnswer({own});
    }
    std::string response;
    std::vector<std::string> listed;
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, "rev_a.rap");
      Choose(dlg, I::kRoomTypes, "Hall");
      response = Chosen(dlg, I::kResponseList);
      listed = Entries(dlg, I::kResponseList);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunRoomSimDialog(p), a);
    guard_.reset();
    EXPECT_EQ(response, "rev_a.rap");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string("tone.rap")), 0) << "the list offers the project";
    if (!c.chosenInDialog) {
      EXPECT_EQ(roomsim::PresetResponsePath(folder_ + "Hall.rms"), own);
    }
  }
}

// What the dialog shows at OK it shows again at the next opening: every
// fader moved, the range folded, the dialog opened again.
// Every typed field at its ends, one beyond each, as zero, as no number, as
// a fraction and as a long text: a whole number within the field's range is
// taken at once (the setting and its fader follow; the faders stand upside
// down, their top the field's maximum) and comes back at the next opening;
// anything else leaves the setting as it was and OK refuses it with the
// field's range.
TEST_F(RoomSimDialog, EveryTypedFieldAtItsEndsAndWhatTheNextOpeningShows) {
  ProjektInfo* p = Tone("bounds.rap");
  ProjektInfo* r = Response("rev_bounds.rap");
  ASSERT_TRUE(p && r);
  struct Field {
    int edit, fader, low, high;
    int32_t (*kept)(const RoomSimSettings&);
  };
  const Field dry{I::kDryEdit, I::kDryFader, 0, 100, [](const RoomSimSettings& s) { return s.dryShare; }};
  const Field gain{I::kGainEdit, I::kGainFader, -40, 20, [](const RoomSimSettings& s) { return int32_t{s.gain}; }};
  const Field reflections{I::kReflectionsEdit, I::kReflectionsFader, 0, 100,
                          [](const RoomSimSettings& s) { return s.firstReflections; }};
  const Field diffuse{I::kDiffuseEdit, I::kDiffuseFader, 0, 100,
                      [](const RoomSimSettings& s) { return s.diffuseDamping; }};
  const Field length{I::kLengthEdit, I::kLengthFader, 5, 100, [](const RoomSimSettings& s) { return s.length; }};
  const Field highs{I::kHighEdit, I::kHighFader, 0, 100, [](const RoomSimSettings& s) { return s.highDamping; }};
  const Field lows{I::kLowEdit, I::kLowFader, 0, 100, [](const RoomSimSettings& s) { return s.lowDamping; }};
  struct Case {
    const Field* field;
    const char* typed;
    int32_t kept;     // the setting after typing
    bool taken;       // OK accepts it
  } cases[] = {
      {&dry, "0", 0, true},          {&dry, "100", 100, true},        {&dry, "-1", 50, false},
      {&dry, "101", 50, false},      {&dry, "half", 50, false},       {&dry, "25.5", 50, false},
      {&gain, "-40", -40, true},     {&gain, "20", 20, true},         {&gain, "0", 0, true},
      {&gain, "-41", 0, false},      {&gain, "21", 0, false},         {&gain, "12345678901234", 0, false},
      {&reflections, "0", 0, true},  {&reflections, "101", 100, false}, {&reflections, "-1", 100, false},
      {&diffuse, "0", 0, true},      {&diffuse, "1", 1, true},        {&diffuse, "101", 100, false},
      {&length, "5", 5, true},       {&length, "100", 100, true},     {&length, "4", 100, false},
      {&length, "0", 100, false},    {&length, "101", 100, false},    {&length, " 60 ", 60, true},
      {&highs, "0", 0, true},        {&highs, "99", 99, true},        {&highs, "-1", 100, false},
      {&lows, "0", 0, true},         {&lows, "100", 100, true},       {&lows, "101", 100, false},
      {&lows, "50 percent", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field->edit << " typed \"" << c.typed << "\"");
    GetRoomSimSettings() = RoomSimSettings{};
    GetRoomSimDialogState() = RoomSimDialogState{};
    roomsim::GetPresetMemory() = roomsim::PresetMemory{};
    bridge_.ClearQuestions();
    int32_t kept = -999;
    int fader = -1, expectedFader = -2;
    bool stayed = false;
    Drive([&](HWND dlg) {
      Choose(dlg, I::kResponseList, r->pi_Name);
      Type(dlg, c.field->edit, c.typed);
      kept = c.field->kept(GetRoomSimSettings());
      HWND bar = GetDlgItem(dlg, c.field->fader);
      fader = static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0));
      expectedFader = static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0)) -
                      (c.field->fader == I::kGainFader ? kept + 40 : c.field->fader == I::kLengthFader ? kept - 5 : kept);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      stayed = IsWindow(dlg) && IsWindowVisible(dlg);
      if (stayed) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunEffectDialogCommand(p, 33277), c.taken ? 1 : 0);
    guard_.reset();
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(fader, expectedFader) << "the fader follows the setting";
    EXPECT_EQ(stayed, !c.taken);
    const std::string range =
        "between " + std::to_string(c.field->low) + " and " + std::to_string(c.field->high);
    EXPECT_EQ(Told(range.c_str()), c.taken ? 0u : 1u) << range;
    std::string reopened;
    Drive([&](HWND dlg) {
      reopened = Text(dlg, c.field->edit);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunEffectDialogCommand(p, 33277), 0);
    guard_.reset();
    EXPECT_EQ(reopened, c.taken ? std::to_string(c.kept) : std::to_string(c.field->kept(RoomSimSettings{})));
    if (c.taken) {
      ASSERT_EQ(UndoRangeStep(p), 1);
    }
  }
}

TEST_F(RoomSimDialog, EveryFaderMovedComesBackAtTheNextOpening) {
  ProjektInfo* p = Tone("round.rap");
  ProjektInfo* r = Response("rev_round.rap");
  ASSERT_TRUE(p && r);
  std::vector<std::string> atOk, reopened;
  int moved = 0;
  Drive([&](HWND dlg) {
    Choose(dlg, I::kResponseList, r->pi_Name);
    moved = dialogroundtrip::MoveEveryBar(dlg, 0.3);
    atOk = dialogroundtrip::Controls(dlg);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(RunEffectDialogCommand(p, 33277), 1);
  guard_.reset();
  EXPECT_GT(moved, 0);
  Drive([&](HWND dlg) {
    reopened = dialogroundtrip::Controls(dlg);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunEffectDialogCommand(p, 33277), 0);
  guard_.reset();
  EXPECT_EQ(reopened, atOk);
}

}  // namespace
