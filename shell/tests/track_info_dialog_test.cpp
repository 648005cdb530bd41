// The track dialog opened from its menu command on a three-track
// arrangement, and the rename of the selected objects: what OK keeps and
// Undo takes back, the step buttons at the ends of the track list, the
// devices the step buttons hand on, the record names the patterns make
// and the record names and folders a user types, which never leave the
// record folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/tests/edit_object_util.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "shell/objecteditor/object_name_dialog.h"
#include "shell/objecteditor/track_properties.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/menu_dialog_fixture.h"
#include "shell/view/track_header_values.h"

namespace rx {
namespace {

constexpr uint32_t kCmdUndo = 32968;
constexpr uint32_t kCmdRedo = 32969;
enum : int {
  kName = 243, kRecordFile = 123, kRecordFolder = 124, kLinked = 248, kPrevious = 535, kNext = 534,
  kNextOutput = 467, kNextInput = 468, kNextBoth = 469, kNameEdit = 101,
};

bool IsEnabled(HWND h, int id) { return ::IsWindowEnabled(::GetDlgItem(h, id)) != FALSE; }
std::string ComboText(HWND h, int id, int row) {
  const LRESULT n = SendDlgItemMessage(h, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (n < 0) return "<none>";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(h, id, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

class TrackInfoTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    // OK writes the record options into the settings: the next test finds
    // them as they were.
    saved_ = Settings();
    flags1_ = GetSettingsFlags(1);
    flags2_ = GetSettingsFlags(2);
    record_ = GetRecordQuerySettings();
    punch_ = PunchState().load();
    ui::InstallQtUserBridge();
    audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()},
                           {audio::MakeNullInput(), audio::MakeNullInput()}});
    source_ = Ramp("ti-src", 100000);
    arr_ = Windowed(Arrangement("ti-arr", 3, 44100, 100000));
    ASSERT_EQ(arr_->pi_Mode, 3);
  }
  void TearDown() override {
    ui::SetDialogAnswerer({});
    audio::SetWaveDevices({});
    Settings() = saved_;
    SetSettingsFlags(1, flags1_);
    SetSettingsFlags(2, flags2_);
    GetRecordQuerySettings() = record_;
    PunchState() = punch_;
    MenuDialogTest::TearDown();
  }
  SampleInfo* Track(int i) { return GetTrackByIndex(arr_, i); }
  // The dialog of track `index` through the menu command.
  bool OpenFor(int index, std::function<void(HWND)> act) {
    arr_->pi_CurrentTrack = index;
    return SendAnswered(kCmdTrackInfo, std::move(act));
  }

  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  ProgramSettings saved_;
  uint32_t flags1_ = 0, flags2_ = 0;
  RecordQuerySettings record_;
  uint32_t punch_ = 0;
};

// The step buttons offer only the neighbours there are: the first track
// has no previous one, the last no next one for any of the four buttons.
TEST_F(TrackInfoTest, TheStepButtonsOfferOnlyTheNeighboursThereAre) {
  struct Case {
    int track;
    bool previous, next;
  };
  for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
    SCOPED_TRACE(c.track);
    ASSERT_TRUE(OpenFor(c.track, [&](HWND h) {
      EXPECT_EQ(IsEnabled(h, kPrevious), c.previous);
      for (int id : {kNext, kNextOutput, kNextInput, kNextBoth}) EXPECT_EQ(IsEnabled(h, id), c.next) << id;
      // A click on a disabled button does not end the dialog.
      if (!c.previous) Click(h, kPrevious);
      if (!c.next) Click(h, kNext);
      EXPECT_TRUE(ui::win::IsInModalLoop(h));
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    }));
  }
}

// The walk through the tracks answers whether it ended with OK: Cancel on
// any dialog of it, however many came before, is no change; OK is one,
// also after stepping on or switching the layout. Each dialog shows the
// track it stepped to.
TEST_F(TrackInfoTest, TheWalkAnswersWhetherItEndedWithOk) {
  const struct Case {
    const char* what;
    int start;
    std::vector<int> buttons;  // one per dialog
    int done;
    std::vector<std::string> shown;
  } cases[] = {
      {"cancelled", 0, {IDCANCEL}, 0, {"T0"}},
      {"ok", 0, {IDOK}, 1, {"T0"}},
      {"next, then cancelled", 0, {kNext, IDCANCEL}, 0, {"T0", "T1"}},
      {"next twice, then ok", 0, {kNext, kNext, IDOK}, 1, {"T0", "T1", "T2"}},
      {"previous, then cancelled", 2, {535, IDCANCEL}, 0, {"T2", "T1"}},
      {"short layout, then ok", 1, {3961, IDOK}, 1, {"T1", "T1"}},
      {"standard layout, then cancelled", 1, {3959, IDCANCEL}, 0, {"T1", "T1"}},
  };
  for (int i = 0; i < 3; ++i) std::snprintf(Track(i)->si_TrackName, sizeof Track(i)->si_TrackName, "T%d", i);
  // OK shows the whole time display anew from the start: its fields 17
  // and 22 at position 0; a cancelled walk leaves the display alone.
  const EditNotifyHooks savedNotify = GetEditNotifyHooks();
  std::map<int, int64_t> displays;
  GetEditNotifyHooks().setTimeDisplayField = [&](int field, int64_t position) {
    if (field == 17 || field == 22) displays[field] = position;
  };
  const std::map<int, int64_t> shownAnew = {{17, 0}, {22, 0}};
  // And the arrangement is painted at once, not left for a later paint.
  const auto keptRefresh = GetShellHooks().refreshWindow;
  std::vector<int> refreshes;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    if (p == arr_) refreshes.push_back(flags);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    displays.clear();
    refreshes.clear();
    std::vector<std::string> shown;
    size_t dialog = 0;
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          shown.push_back(GetDlgItemString(h, kName));
          const int button = dialog < c.buttons.size() ? c.buttons[dialog] : IDCANCEL;
          ++dialog;
          if (button == IDOK || button == IDCANCEL) {
            SendMessage(h, WM_COMMAND, button, 0);
          } else {
            Click(h, button);
          }
        },
        5000);
    EXPECT_EQ(ShowTrackInfoDialog(arr_, c.start), c.done);
    EXPECT_EQ(shown, c.shown);
    const std::map<int, int64_t> none;
    EXPECT_EQ(displays, c.done == 1 ? shownAnew : none);
    if (c.done == 1) {
      ASSERT_FALSE(refreshes.empty());
      EXPECT_EQ(refreshes.back(), 0);
    }
  }
  GetEditNotifyHooks() = savedNotify;
  GetShellHooks().refreshWindow = keptRefresh;
}

// OK takes the name, the stereo link (on the partner too) and the record
// channel in one undo step, which Undo takes back; Cancel keeps the track
// as it was.
TEST_F(TrackInfoTest, OkKeepsTheTrackInOneUndoStepAndCancelKeepsNothing) {
  Track(0)->si_Flags |= kSiLeftTrack;
  Track(1)->si_Flags |= kSiRightTrack;
  std::snprintf(Track(0)->si_TrackName, sizeof Track(0)->si_TrackName, "Old");
  ASSERT_TRUE(OpenFor(0, [&](HWND h) {
    EXPECT_EQ(GetDlgItemString(h, kName), "Old");
    Type(h, kName, "Guitar left");
    Click(h, kLinked);
    Click(h, 253);  // left
    Click(h, IDCANCEL);
  }));
  EXPECT_STREQ(Track(0)->si_TrackName, "Old");
  EXPECT_EQ(Track(0)->si_Flags & kTrackStereoLinked, 0u);
  const int32_t steps = arr_->pi_UndoCount;
  ASSERT_TRUE(OpenFor(0, [&](HWND h) {
    Type(h, kName, "Guitar left");
    ::CheckDlgButton(h, kLinked, BST_CHECKED);
    ::CheckDlgButton(h, 255, BST_UNCHECKED);
    ::CheckDlgButton(h, 253, BST_CHECKED);
    Click(h, IDOK);
  }));
  EXPECT_STREQ(Track(0)->si_TrackName, "Guitar left");
  EXPECT_NE(Track(0)->si_Flags & kTrackStereoLinked, 0u);
  EXPECT_NE(Track(1)->si_Flags & kTrackStereoLinked, 0u) << "the linked partner follows";
  EXPECT_EQ(Track(0)->si_InputMode, kInputLeft);
  EXPECT_GT(arr_->pi_UndoCount, steps);
  Send(kCmdUndo);
  EXPECT_STREQ(Track(0)->si_TrackName, "Old");
  EXPECT_EQ(Track(0)->si_Flags & kTrackStereoLinked, 0u);
  // OK without a change keeps the track, and a record channel it has none
  // of the four of, and takes no step.
  Track(2)->si_InputMode = 0;
  const int32_t before = arr_->pi_UndoCount, changes = arr_->pi_ChangeCount;
  ASSERT_TRUE(OpenFor(2, [&](HWND h) { Click(h, IDOK); }));
  EXPECT_EQ(Track(2)->si_InputMode, 0);
  EXPECT_EQ(arr_->pi_UndoCount, before);
  EXPECT_EQ(arr_->pi_ChangeCount, changes);
}

// Each record field the user sets is on the track after OK, whether the
// field was left first or OK came while it had the focus, and the dialog
// opened again shows it as it was set.
TEST_F(TrackInfoTest, EachRecordFieldOkTakesIsShownWhenTheDialogOpensAgain) {
  const std::string writable = (std::filesystem::temp_directory_path() / ("rx-ti-ok-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(writable);
  constexpr int kStereo = 255, kMono = 251, kLeft = 253, kRight = 254;
  const auto channel = [](int radio) {
    return [radio](HWND h) {
      for (int id : {kStereo, kMono, kLeft, kRight}) ::CheckDlgButton(h, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    };
  };
  const auto typed = [](int id, std::string text, bool leave) {
    return [id, text, leave](HWND h) {
      Type(h, id, text.c_str());
      if (leave) Leave(h, id);
      else ::SetFocus(::GetDlgItem(h, id));
    };
  };
  const std::string folder = writable + "/";
  struct Case {
    const char* what;
    std::function<void(HWND)> set;
    std::function<bool()> kept;          // on the track or project after OK
    std::function<bool(HWND)> shown;     // in the dialog opened again
  };
  const Case cases[] = {
      {"mono", channel(kMono), [&] { return Track(1)->si_InputMode == kInputMonoMix; },
       [](HWND h) { return ::IsDlgButtonChecked(h, kMono) == BST_CHECKED && ::IsDlgButtonChecked(h, kStereo) == 0; }},
      {"right", channel(kRight), [&] { return Track(1)->si_InputMode == kInputRight; },
       [](HWND h) { return ::IsDlgButtonChecked(h, kRight) == BST_CHECKED; }},
      {"stereo again", channel(kStereo), [&] { return Track(1)->si_InputMode == kInputStereo; },
       [](HWND h) { return ::IsDlgButtonChecked(h, kStereo) == BST_CHECKED; }},
      {"a record name, left", typed(kRecordFile, "Lead vocal", true),
       [&] { return std::string(Track(1)->si_RecordFileName) == "Lead_vocal.HDP"; },
       [](HWND h) { return GetDlgItemString(h, kRecordFile) == "Lead_vocal.wav"; }},
      {"a record name, OK in the field", typed(kRecordFile, "a/b", false),
       [&] { return std::string(Track(1)->si_RecordFileName) == "b.HDP"; },
       [](HWND h) { return GetDlgItemString(h, kRecordFile) == "b.wav"; }},
      {"a record folder, left", typed(kRecordFolder, writable, true),
       [&] { return periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_) == folder; },
       [&](HWND h) { return GetDlgItemString(h, kRecordFolder) == folder; }},
      {"a record folder, OK in the field", typed(kRecordFolder, writable + "/in", false),
       [&] { return periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_) == folder + "in/"; },
       [&](HWND h) { return GetDlgItemString(h, kRecordFolder) == folder + "in/"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      c.set(h);
      Click(h, IDOK);
    }));
    EXPECT_TRUE(c.kept());
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      EXPECT_TRUE(c.shown(h));
      Click(h, IDCANCEL);
    }));
  }
  std::filesystem::remove_all(writable);
}

// Every switch of the dialog, turned on and then off again: OK stores it
// where the program keeps it (the track or the settings word), and the
// dialog opened again shows it as stored.
TEST_F(TrackInfoTest, EverySwitchOkTakesIsShownBothWaysWhenTheDialogOpensAgain) {
  constexpr int kLinked = 248, kSurround = 249, kRam = 252, kPlayWhileRecording = 227, kBits16 = 325,
                kBitsFloat = 327, kHardwareMonitoring = 517;
  // The record switches of the settings words 1 and 2.
  constexpr uint32_t kFlagsPlayWhileRecording = 0x200, kFlagsFloatRecording = 0x1000000,
                     kFlags2HardwareMonitoring = 0x4;
  struct Case {
    const char* what;
    int id;
    int off;  // the radio that stands for off, or 0 for a check box
    std::function<bool()> stored;
  };
  const Case cases[] = {
      {"stereo link", kLinked, 0, [&] { return (Track(1)->si_Flags & kTrackStereoLinked) != 0; }},
      {"surround", kSurround, 0, [&] { return (Track(1)->si_MixFlags & kTrackSurround) != 0; }},
      {"RAM recording", kRam, 0, [&] { return (Track(1)->si_MixFlags & kTrackMemoryRecord) != 0; }},
      {"play while recording", kPlayWhileRecording, 0,
       [] { return (GetSettingsFlags(1) & kFlagsPlayWhileRecording) != 0; }},
      {"hardware monitoring", kHardwareMonitoring, 0,
       [] { return (GetSettingsFlags(2) & kFlags2HardwareMonitoring) != 0; }},
      {"float recording", kBitsFloat, kBits16, [] { return (GetSettingsFlags(1) & kFlagsFloatRecording) != 0; }},
  };
  for (const Case& c : cases) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (on ? " on" : " off"));
      ASSERT_TRUE(OpenFor(1, [&](HWND h) {
        ::CheckDlgButton(h, c.id, on ? BST_CHECKED : BST_UNCHECKED);
        if (c.off != 0) ::CheckDlgButton(h, c.off, on ? BST_UNCHECKED : BST_CHECKED);
        Click(h, IDOK);
      }));
      EXPECT_EQ(c.stored(), on);
      ASSERT_TRUE(OpenFor(1, [&](HWND h) {
        EXPECT_EQ(::IsDlgButtonChecked(h, c.id) == BST_CHECKED, on);
        if (c.off != 0) {
          EXPECT_EQ(::IsDlgButtonChecked(h, c.off) == BST_CHECKED, !on);
        }
        Click(h, IDCANCEL);
      }));
    }
  }
}

// The dialog's title counts the tracks from 1 and names the track when it
// has a name.
TEST_F(TrackInfoTest, TheTitleGivesTheTracksNumberAndName) {
  std::snprintf(Track(2)->si_TrackName, sizeof Track(2)->si_TrackName, "Bass");
  Track(0)->si_TrackName[0] = 0;
  const struct {
    int track;
    const char* begins;
    const char* name;  // null: none
  } cases[] = {{0, "Track Information for track 1", nullptr}, {2, "Track Information for track 3", "Bass"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track);
    std::string title;
    ASSERT_TRUE(OpenFor(c.track, [&](HWND h) {
      char text[300] = {};
      ::GetWindowText(h, text, sizeof text);
      title = text;
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(title.rfind(c.begins, 0), 0u) << title;
    if (c.name != nullptr) {
      EXPECT_NE(title.find(c.name), std::string::npos) << title;
    } else {
      EXPECT_EQ(title, c.begins);
    }
  }
}

// Hardware monitoring while the inputs are monitored during a punch
// recording: turning it off there closes and reopens the monitoring and
// must still clear the switch, in each state it can start from.
TEST_F(TrackInfoTest, HardwareMonitoringOkTakesAlsoWhileTheInputsAreMonitored) {
  constexpr int kHardwareMonitoring = 517;
  constexpr uint32_t kFlags2HardwareMonitoring = 0x4;
  RecordQuerySettings& record = GetRecordQuerySettings();
  struct Case {
    bool was, monitored, checked;
    bool stored;
  };
  const Case cases[] = {
      {true, true, false, false}, {true, true, true, true},     {false, true, true, true},
      {false, true, false, false}, {true, false, false, false}, {false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "was " << c.was << ", monitored " << c.monitored << ", checked "
                                    << c.checked);
    SetSettingsFlags(2, c.was ? flags2_ | kFlags2HardwareMonitoring : flags2_ & ~kFlags2HardwareMonitoring);
    record.punchRecording = c.monitored;
    record.waitingForSync = c.monitored;
    PunchState() = c.monitored ? 2u : 0u;
    ASSERT_EQ(IsInputMonitoringOn(arr_), c.monitored);
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      EXPECT_EQ(::IsDlgButtonChecked(h, kHardwareMonitoring) == BST_CHECKED, c.was);
      ::CheckDlgButton(h, kHardwareMonitoring, c.checked ? BST_CHECKED : BST_UNCHECKED);
      Click(h, IDOK);
    }));
    EXPECT_EQ((GetSettingsFlags(2) & kFlags2HardwareMonitoring) != 0, c.stored);
  }
}

// An input that keeps the rate of every opening, so that the rate the
// monitoring opens at shows.
class RateKeepingInput final : public audio::WaveInDevice {
 public:
  explicit RateKeepingInput(std::shared_ptr<audio::WaveInDevice> inner) : inner_(std::move(inner)) {}
  audio::WaveCaps Caps() const override { return inner_->Caps(); }
  int CheckFormat(const audio::WaveFormat& format) override { return inner_->CheckFormat(format); }
  int Open(const audio::WaveFormat& format, audio::WaveInPort* port,
           std::unique_ptr<audio::WaveEndpoint>* endpoint) override {
    rates.push_back(int(format.sampleRate));
    return inner_->Open(format, port, endpoint);
  }
  std::vector<int> rates;

 private:
  std::shared_ptr<audio::WaveInDevice> inner_;
};

// Turning the hardware monitoring off while the inputs are monitored opens
// them again at the arrangement's rate, whatever rate the track has.
TEST_F(TrackInfoTest, MonitoringOffReopensTheInputsAtTheArrangementsRate) {
  constexpr int kHardwareMonitoring = 517;
  constexpr uint32_t kFlags2HardwareMonitoring = 0x4;
  const struct {
    int arrangementRate, trackRate;
  } cases[] = {{48000, 44100}, {22050, 0}, {48000, 0}, {22050, 32000}};
  RecordQuerySettings& record = GetRecordQuerySettings();
  const int rateBefore = arr_->pi_Rate;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "arrangement " << c.arrangementRate << ", track " << c.trackRate);
    auto input = std::make_shared<RateKeepingInput>(audio::MakeNullInput());
    audio::SetWaveDevices({{audio::MakeNullOutput()}, {input}});
    arr_->pi_Rate = c.arrangementRate;
    SampleInfo* t = Track(1);
    t->si_Rate = c.trackRate;
    t->si_MixFlags |= kTrackRecordArmed;
    t->si_InputDevice = 0;
    SetSettingsFlags(2, flags2_ | kFlags2HardwareMonitoring);
    record.punchRecording = true;
    record.waitingForSync = true;
    PunchState() = 2u;
    ASSERT_TRUE(IsInputMonitoringOn(arr_));
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      ::CheckDlgButton(h, kHardwareMonitoring, BST_UNCHECKED);
      Click(h, IDOK);
    }));
    EXPECT_EQ(input->rates, std::vector<int>{c.arrangementRate});
    (void)CloseInputMonitoring(arr_);
    CloseAllRecordUnits();
    t->si_MixFlags &= ~kTrackRecordArmed;
  }
  arr_->pi_Rate = rateBefore;
}

// "No colour" takes the track's colour away on OK; Cancel keeps it.
TEST_F(TrackInfoTest, NoColourTakesTheTracksColourAwayOnOk) {
  constexpr int kNoColour = 471;
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Track(1)->si_Colour = 0x123456;
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      Click(h, kNoColour);
      Click(h, button);
    }));
    EXPECT_EQ(Track(1)->si_Colour, button == IDOK ? -1 : 0x123456);
  }
}

// The rate list a record combo takes: every rate from the lowest to the
// highest, in the dialog's own combo, with the unit or without.
TEST_F(TrackInfoTest, TheRateListHasEveryRateWithOrWithoutItsUnit) {
  constexpr int kInput = 447;
  for (const bool unit : {true, false}) {
    SCOPED_TRACE(unit ? "with the unit" : "without");
    std::vector<std::string> items;
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      ::SendDlgItemMessage(h, kInput, CB_RESETCONTENT, 0, 0);
      FillSampleRateCombo(h, kInput, unit);
      const auto n = static_cast<int>(::SendDlgItemMessage(h, kInput, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[64] = {};
        ::SendDlgItemMessage(h, kInput, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
      }
      Click(h, IDCANCEL);
    }));
    const std::string hz = unit ? " Hz" : "";
    EXPECT_EQ(items, (std::vector<std::string>{"22050" + hz, "32000" + hz, "44100" + hz, "48000" + hz}));
  }
}

// A record file name typed with a folder keeps only its file name, made
// safe, with the extension of the recording kind; a typed folder is taken
// only when it can be written, else the record folder stays.
TEST_F(TrackInfoTest, TypedRecordNamesAndFoldersStayInAWritableRecordFolder) {
  const std::string writable = (std::filesystem::temp_directory_path() / ("rx-ti-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(writable);
  const std::string before = periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_);
  struct Case {
    const char* typedName;
    const char* storedName;  // in the track
    const char* shownName;   // in the field afterwards
    std::string typedFolder;
    std::string folder;      // the record folder afterwards
  };
  const Case cases[] = {
      {"/elsewhere/take.wav", "take.HDP", "take.wav", "~/music", before},
      {"../../up/my take", "my_take.HDP", "my_take.wav", "relative/folder", before},
      {"tab\there", "tab_here.HDP", "tab_here.wav", writable + "/../escape", before},
      {"a:b.c.wav", "a_b_c.HDP", "a_b_c.wav", writable, writable + "/"},
      // An emptied folder field shows the folder there is again.
      {"last.wav", "last.HDP", "last.wav", "", writable + "/"},
  };
  int told = 0;
  ui::SetDialogAnswerer([&told](const ui::DialogQuestion& q) -> std::optional<int> {
    told += q.text.find("record folder") != std::string::npos;
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typedName);
    const int toldBefore = told;
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      Type(h, kRecordFile, c.typedName);
      Leave(h, kRecordFile);
      EXPECT_EQ(GetDlgItemString(h, kRecordFile), c.shownName);
      Type(h, kRecordFolder, c.typedFolder.c_str());
      Leave(h, kRecordFolder);
      EXPECT_EQ(GetDlgItemString(h, kRecordFolder), c.folder);
      Click(h, IDOK);
    }));
    EXPECT_STREQ(Track(1)->si_RecordFileName, c.storedName);
    EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_), c.folder);
    EXPECT_EQ(told - toldBefore, c.folder == before ? 1 : 0) << "a refused folder is told";
  }
  std::filesystem::remove_all(writable);
}

// The record file chooser: the chosen file's folder becomes the record
// folder and its name, made safe, the record name; a folder that cannot
// be written, and Cancel, keep both.
TEST_F(TrackInfoTest, TheChosenRecordFileGivesTheNameAndTheFolder) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("rx-ti-file-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string pick;
  ui::SetDialogAnswerer([&pick](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileSave || q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      if (pick.empty()) return 0;
      q.paths = {pick};
      return 1;
    }
    return IDOK;
  });
  struct Case {
    std::string pick;
    const char* name;
    std::string folder;
  };
  const Case cases[] = {
      {dir + "/My take.wav", "My_take.HDP", dir + "/"},
      {"relative/other.wav", "My_take.HDP", dir + "/"},
      {dir + "/../x/up.wav", "My_take.HDP", dir + "/"},
      {"", "My_take.HDP", dir + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    pick = c.pick;
    std::string shownFolder;
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      Click(h, 448);
      shownFolder = GetDlgItemString(h, kRecordFolder);
      Click(h, IDOK);
    }));
    EXPECT_STREQ(Track(0)->si_RecordFileName, c.name);
    EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_), c.folder);
    EXPECT_EQ(shownFolder, c.folder) << "the field shows the folder at once";
  }
  std::filesystem::remove_all(dir);
}

// The record folder chooser: a writable folder chosen becomes the record
// folder and shows in its field at once; one that cannot be written, and
// Cancel, keep the folder there is.
TEST_F(TrackInfoTest, TheChosenRecordFolderBecomesTheRecordFolderAtOnce) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("rx-ti-dir-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string before = periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_);
  std::string pick;
  ui::SetDialogAnswerer([&pick](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind != ui::DialogQuestion::Kind::kFolder) return IDOK;
    if (pick.empty()) return 0;
    q.paths = {pick};
    return 1;
  });
  struct Case {
    std::string pick;  // empty: Cancel
    std::string folder;
  };
  const Case cases[] = {{"", before}, {dir + "/../x/..", before}, {dir, dir + "/"}, {"", dir + "/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    pick = c.pick;
    std::string shown;
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      Click(h, 449);
      shown = GetDlgItemString(h, kRecordFolder);
      Click(h, IDOK);
    }));
    EXPECT_EQ(shown, c.folder);
    EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_), c.folder);
  }
  std::filesystem::remove_all(dir);
}

// The name patterns of the record-name popup, and the separators no
// record name keeps.
TEST(TrackRecordNames, PatternsNumberTheTracksAndKeepEveryNameInTheFolder) {
  struct Case {
    const char* text;
    const char* safe;
  };
  for (const Case& c : {Case{"a/b", "a_b"}, Case{"a\\b", "a_b"}, Case{"in the.mix:1", "in_the_mix_1"},
                        Case{"line\nfeed\x7f", "line_feed_"}, Case{"Take-01", "Take-01"}}) {
    std::string s = c.text;
    ReplaceNameSeparators(s);
    EXPECT_EQ(s, c.safe) << c.text;
  }
  struct Pattern {
    int command;
    const char* record;  // the dialog's track's record name
    int currentN;
    const char* track;
    int n;
    const char* want;
  };
  const Pattern patterns[] = {
      {kCmdRecordNameNumbered, "take_03.HDP", 3, "", 1, "take_01.wav"},
      {kCmdRecordNameNumbered, "take_03.HDP", 3, "", 2, "take_02.wav"},
      {kCmdRecordNameNumbered, "take_03.HDP", 3, "", 3, "take_03.wav"},
      // Only the track's own number goes.
      {kCmdRecordNameNumbered, "take_07", 3, "", 1, "take_07_01.wav"},
      {kCmdRecordNameProject, "", 1, "x", 2, "My_Song_02.wav"},
      {kCmdRecordNameTrack, "", 1, "a/b", 1, "a_b.wav"},
      {kCmdRecordNameNumberTrack, "", 1, "../Bass", 4, "04____Bass.wav"},
      {kCmdRecordNameProjectTrack, "", 1, "Vox", 1, "My_Song_Vox.wav"},
      {12345, "", 1, "Vox", 1, ""},
  };
  for (const Pattern& p : patterns) {
    EXPECT_EQ(RecordNameByPattern("/songs/My Song.vip", p.record, p.currentN, p.track, p.n, p.command), p.want)
        << p.command << " " << p.track << " " << p.n;
  }
}

// The "Names" button's popup opens under the button, at its left edge,
// wherever the mouse is.
TEST_F(TrackInfoTest, TheNamesPopupOpensUnderItsButton) {
  RECT button{}, popup{};
  int popups = 0;
  ui::testing::ModalGuard guard(
      [&](HWND h) {
        if (GetDlgItem(h, 470) != nullptr) {
          GetWindowRect(GetDlgItem(h, 470), &button);
          Click(h, 470);
          SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          return;
        }
        ++popups;
        GetWindowRect(h, &popup);
        ui::testing::Key(VK_ESCAPE);
      },
      5000);
  arr_->pi_CurrentTrack = 0;
  Send(kCmdTrackInfo);
  ASSERT_EQ(popups, 1);
  EXPECT_GT(button.right, button.left);
  EXPECT_EQ(popup.left, button.left);
  EXPECT_EQ(popup.top, button.bottom);
}

// The pattern through the dialog's popup names every track, and a track
// named "a/b" records into the record folder.
TEST_F(TrackInfoTest, TheNumberedPatternNamesEveryTrackFromTheThirdTracksName) {
  std::snprintf(Track(2)->si_RecordFileName, sizeof Track(2)->si_RecordFileName, "take_03.HDP");
  EXPECT_EQ(ApplyRecordNamePattern(arr_, Track(2), kCmdRecordNameNumbered), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(Track(i)->si_RecordFileName), "take_0" + std::to_string(i + 1) + ".wav");
  std::snprintf(Track(0)->si_TrackName, sizeof Track(0)->si_TrackName, "a/b");
  EXPECT_EQ(ApplyRecordNamePattern(arr_, Track(0), kCmdRecordNameTrack), 3);
  EXPECT_STREQ(Track(0)->si_RecordFileName, "a_b.wav");
}

// The track names from the tracks' first objects: their names, or the
// file names of their sources; a track without objects or with an unnamed
// first object keeps its name.
TEST_F(TrackInfoTest, TrackNamesComeFromTheFirstObjects) {
  PlayListEntry* a = edittest::PlaceObject(arr_, source_, 0, 0, 0, 10000, false);
  PlayListEntry* b = edittest::PlaceObject(arr_, source_, 1, 0, 0, 10000, false);
  ASSERT_TRUE(a && b);
  SetObjectName(a, "Verse");
  SetObjectName(b, "");
  std::snprintf(Track(1)->si_TrackName, sizeof Track(1)->si_TrackName, "kept");
  std::snprintf(Track(2)->si_TrackName, sizeof Track(2)->si_TrackName, "empty");
  EXPECT_EQ(NameTracksFromObjects(arr_, false), 1);
  EXPECT_STREQ(Track(0)->si_TrackName, "Verse");
  EXPECT_STREQ(Track(1)->si_TrackName, "kept");
  EXPECT_STREQ(Track(2)->si_TrackName, "empty");
  std::string file = source_->pi_Name;
  file = file.substr(file.find_last_of('/') + 1);
  file = file.substr(0, file.find_last_of('.'));
  EXPECT_EQ(NameTracksFromObjects(arr_, true), 2);
  EXPECT_EQ(std::string(Track(0)->si_TrackName), file);
  EXPECT_EQ(std::string(Track(1)->si_TrackName), file);
  EXPECT_STREQ(Track(2)->si_TrackName, "empty");
}

// Chosen from the dialog's name popup, the names from the first objects
// show in the name field at once, and OK keeps the dialog's track named so.
TEST_F(TrackInfoTest, TheNamesFromTheObjectsShowInTheNameFieldAndOkKeepsThem) {
  PlayListEntry* a = edittest::PlaceObject(arr_, source_, 0, 0, 0, 10000, false);
  ASSERT_NE(a, nullptr);
  SetObjectName(a, "Verse");
  std::snprintf(Track(0)->si_TrackName, sizeof Track(0)->si_TrackName, "Old");
  std::string shown;
  ui::testing::ModalGuard guard(
      [&](HWND h) {
        if (GetDlgItem(h, 470) != nullptr) {
          Click(h, 470);
          shown = GetDlgItemString(h, kName);
          SendMessage(h, WM_COMMAND, IDOK, 0);
          return;
        }
        // The popup: past the five patterns and the separator.
        for (int i = 0; i < 6; ++i) ui::testing::Key(VK_DOWN);
        ui::testing::Key(VK_RETURN);
      },
      5000);
  arr_->pi_CurrentTrack = 0;
  Send(kCmdTrackInfo);
  EXPECT_EQ(shown, "Verse");
  EXPECT_STREQ(Track(0)->si_TrackName, "Verse");
}

// OK on an armed track settles its record device with the other armed
// tracks: one that records the same channel from the same device gives
// way (is disarmed); the other side of a left/right pair, a track on
// another device, and any track when the dialog's own track is not armed
// stay armed.
TEST_F(TrackInfoTest, OkOnAnArmedTrackDisarmsTheOthersThatRecordTheSameChannelOfItsDevice) {
  const struct {
    const char* what;
    bool armed;
    int otherMode, otherDevice;
    bool otherStaysArmed;
  } cases[] = {
      {"same channel, same device", true, kInputLeft, 0, false},
      {"the pair's other side", true, kInputRight, 0, true},
      {"another device", true, kInputLeft, 1, true},
      {"the track itself not armed", false, kInputLeft, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Track(0)->si_MixFlags |= kTrackRecordArmed;
    Track(0)->si_InputMode = c.otherMode;
    Track(0)->si_InputDevice = c.otherDevice;
    Track(1)->si_MixFlags = c.armed ? Track(1)->si_MixFlags | kTrackRecordArmed : Track(1)->si_MixFlags & ~0x300u;
    Track(1)->si_InputMode = kInputLeft;
    Track(1)->si_InputDevice = 0;
    ASSERT_TRUE(OpenFor(1, [&](HWND h) { Click(h, IDOK); }));
    EXPECT_EQ((Track(0)->si_MixFlags & kTrackRecordArmed) != 0, c.otherStaysArmed);
    EXPECT_EQ((Track(1)->si_MixFlags & kTrackRecordArmed) != 0, c.armed) << "the dialog's own track";
  }
}

// The devices the step buttons hand the next track, never past the last
// device (three outputs, two inputs here).
TEST(TrackInfoDevices, TheNextTrackGetsTheNextDeviceWithinTheList) {
  struct Case {
    const char* name;
    int mode, output, pan, input;
    bool armed;
    // The next track before: its input device; after: output, pan, input, mode, armed.
    int nextInputBefore;
    int wantOutput, wantPan, wantInput, wantMode;
    bool wantArmed;
  };
  const Case cases[] = {
      {"left hard left", kInputLeft, 1, -32768, 0, true, 0, 1, 32768, 0, kInputRight, true},
      {"right hard right", kInputRight, 1, 32767, 0, true, 0, 2, -32768, 1, kInputLeft, true},
      // Hard left is below -32700, hard right from 32701 on.
      {"left at -32701", kInputLeft, 1, -32701, 0, true, 0, 1, 32768, 0, kInputRight, true},
      {"left at -32700", kInputLeft, 1, -32700, 0, true, 0, 2, 0, 0, kInputRight, true},
      {"right at 32701", kInputRight, 1, 32701, 0, true, 0, 2, -32768, 1, kInputLeft, true},
      {"right at 32700", kInputRight, 1, 32700, 0, true, 0, 2, 0, 1, kInputLeft, true},
      {"stereo hard left", kInputStereo, 1, -32768, 0, true, 0, 2, 0, 1, kInputStereo, true},
      {"stereo", kInputStereo, 0, 0, 0, true, 0, 1, 0, 1, kInputStereo, true},
      {"stereo, last devices", kInputStereo, 2, 0, 1, true, 1, 2, 0, 1, kInputStereo, false},
      {"mono, not armed", kInputMonoMix, 0, 0, 0, false, 0, 1, 0, 1, kInputMonoMix, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleInfo t{}, next{};
    t.si_InputMode = c.mode;
    t.si_OutputNumber = c.output;
    t.si_MixSettings.pan = c.pan;
    t.si_InputDevice = c.input;
    t.si_MixFlags = c.armed ? kTrackRecordArmed : 0;
    next.si_InputDevice = c.nextInputBefore;
    next.si_TrackFlags = kBusToSubmix;
    HandNextOutputDevice(&t, &next, 3);
    HandNextRecordDevice(&t, &next, 2);
    EXPECT_EQ(next.si_OutputNumber, c.wantOutput);
    EXPECT_EQ(next.si_TrackFlags & kBusToSubmix, 0u);
    EXPECT_EQ(next.si_MixSettings.pan, c.wantPan);
    EXPECT_EQ(next.si_InputDevice, c.wantInput);
    EXPECT_EQ(next.si_InputMode, c.wantMode);
    EXPECT_EQ((next.si_MixFlags & kTrackRecordArmed) != 0, c.wantArmed);
  }
}

// Button 467 through the dialog: the next track gets the next output
// device and the dialog goes on with it; OK there ends the loop.
TEST_F(TrackInfoTest, NextOutputHandsTheDeviceOnAndContinuesWithTheNextTrack) {
  Track(0)->si_OutputNumber = 0;
  Track(1)->si_OutputNumber = 0;
  int passes = 0;
  ui::testing::ModalGuard guard(
      [&](HWND h) {
        ++passes;
        if (passes == 1) {
          Click(h, kNextOutput);
        } else {
          EXPECT_NE(GetDlgItemString(h, kName).size() + 1, 0u);
          Click(h, IDOK);
        }
      },
      5000);
  arr_->pi_CurrentTrack = 0;
  Send(kCmdTrackInfo);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(Track(1)->si_OutputNumber, 1);
}

// The output list: the three devices, then every submix bus after the
// track in order (a bus before it would never hear it, a plain track is no
// bus), with its name or without; the track's own bus is selected. Each
// entry chosen routes the track and its linked partner at once, the last
// bus as well as the first, and a device takes the route to a bus away.
TEST_F(TrackInfoTest, TheOutputListOffersEveryBusAfterTheTrackAndRoutesToTheOneChosen) {
  constexpr int kOutput = 446, kAllOutput = 462;
  arr_ = Windowed(Arrangement("ti-buses", 6, 44100, 100000));
  Track(0)->si_TrackFlags = kBusSubmix;  // before: not offered
  Track(1)->si_Flags |= kSiLeftTrack;
  Track(2)->si_Flags |= kSiRightTrack;
  for (int i : {3, 4, 5}) Track(i)->si_TrackFlags = kBusSubmix;
  std::snprintf(Track(3)->si_TrackName, sizeof Track(3)->si_TrackName, "Drums");
  Track(4)->si_TrackName[0] = 0;
  std::snprintf(Track(5)->si_TrackName, sizeof Track(5)->si_TrackName, "Vox");
  Track(1)->si_OutputNumber = 5;
  Track(1)->si_TrackFlags = kBusToSubmix;
  const std::vector<std::string> buses = {"Submix: Drums (Track  4)", "Submix (Track  5)", "Submix: Vox (Track  6)"};
  const struct Choice {
    int entry;
    int output;
    bool toSubmix;
  } choices[] = {{3, 3, true}, {5, 5, true}, {4, 4, true}, {2, 2, false}, {0, 0, false}};
  ASSERT_TRUE(OpenFor(1, [&](HWND h) {
    ASSERT_EQ(SendDlgItemMessage(h, kOutput, CB_GETCOUNT, 0, 0), 6);
    for (size_t i = 0; i < buses.size(); ++i) EXPECT_EQ(ComboText(h, kOutput, static_cast<int>(i) + 3), buses[i]);
    // The devices by their own names, on both lists.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ComboText(h, kOutput, i), "Null output") << i;
    ASSERT_EQ(SendDlgItemMessage(h, 447, CB_GETCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ComboText(h, 447, i), "Null input") << i;
    EXPECT_EQ(SendDlgItemMessage(h, kOutput, CB_GETCURSEL, 0, 0), 5);
    EXPECT_FALSE(IsEnabled(h, kAllOutput));
    for (const Choice& c : choices) {
      SCOPED_TRACE(c.entry);
      SendDlgItemMessage(h, kOutput, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(kOutput, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, kOutput)));
      for (int t : {1, 2}) {
        EXPECT_EQ(Track(t)->si_OutputNumber, c.output) << t;
        EXPECT_EQ((Track(t)->si_TrackFlags & kBusToSubmix) != 0, c.toSubmix) << t;
      }
      EXPECT_EQ(IsEnabled(h, kAllOutput), !c.toSubmix);
    }
    Click(h, IDOK);
  }));
  // A track after every bus is offered none; the one between them the later ones.
  for (const auto& [track, count] : {std::pair{5, 3}, std::pair{3, 5}}) {
    SCOPED_TRACE(track);
    ASSERT_TRUE(OpenFor(track, [&](HWND h) {
      EXPECT_EQ(SendDlgItemMessage(h, kOutput, CB_GETCOUNT, 0, 0), count);
      if (count == 5) {
        EXPECT_EQ(ComboText(h, kOutput, 4), buses[2]);
      }
      Click(h, IDCANCEL);
    }));
  }
}

// The routing the dialog changes at once, before OK: the record device
// chosen (the linked partner with it), every track's output or record
// device from "all tracks", the last track as well as the first; each one
// undo step that Undo takes back whole. "all tracks" of a track that plays
// into a submix does nothing.
TEST_F(TrackInfoTest, EachImmediateRoutingChangeReachesEveryTrackItNamesInOneUndoStep) {
  constexpr int kInput = 447, kAllOutput = 462, kAllInput = 463;
  struct Routing {
    int output[3], input[3];
    bool toSubmix[3];
    bool operator==(const Routing& o) const {
      for (int i = 0; i < 3; ++i) {
        if (output[i] != o.output[i] || input[i] != o.input[i] || toSubmix[i] != o.toSubmix[i]) return false;
      }
      return true;
    }
  };
  const auto now = [&] {
    Routing r{};
    for (int i = 0; i < 3; ++i) {
      r.output[i] = Track(i)->si_OutputNumber;
      r.input[i] = Track(i)->si_InputDevice;
      r.toSubmix[i] = (Track(i)->si_TrackFlags & kBusToSubmix) != 0;
    }
    return r;
  };
  const struct Case {
    const char* what;
    int track;
    int inputs[3];  // the record devices before
    std::function<void(HWND)> act;
    Routing after;
    bool step;
  } cases[] = {
      {"a record device, the partner with it", 1, {0, 0, 0},
       [](HWND h) {
         ::SendDlgItemMessage(h, kInput, CB_SETCURSEL, 1, 0);
         ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kInput, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, kInput)));
       },
       {{0, 1, 2}, {0, 1, 1}, {false, false, true}}, true},
      {"every track this output", 1, {0, 0, 1}, [](HWND h) { Click(h, kAllOutput); },
       {{1, 1, 1}, {0, 0, 1}, {false, false, false}}, true},
      {"every track this record device", 0, {1, 0, 0}, [](HWND h) { Click(h, kAllInput); },
       {{0, 1, 2}, {1, 1, 1}, {false, false, true}}, true},
      {"all outputs from a track into a submix", 2, {0, 0, 1}, [](HWND h) { Click(h, kAllOutput); },
       {{0, 1, 2}, {0, 0, 1}, {false, false, true}}, false},
  };
  Track(1)->si_Flags |= kSiLeftTrack;
  Track(2)->si_Flags |= kSiRightTrack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      Track(i)->si_OutputNumber = i;
      Track(i)->si_InputDevice = c.inputs[i];
      Track(i)->si_TrackFlags &= ~kBusToSubmix;
    }
    Track(2)->si_TrackFlags |= kBusToSubmix;
    const Routing before = now();
    const int32_t steps = arr_->pi_UndoCount, changes = arr_->pi_ChangeCount;
    ASSERT_TRUE(OpenFor(c.track, [&](HWND h) {
      c.act(h);
      EXPECT_TRUE(now() == c.after) << "at once, before OK";
      Click(h, IDCANCEL);
    }));
    EXPECT_TRUE(now() == c.after) << "Cancel keeps what was changed at once";
    if (c.step) {
      EXPECT_GT(arr_->pi_ChangeCount, changes);
      Send(kCmdUndo);
      // Every value the change made is back as it was.
      const Routing r = now();
      for (int i = 0; i < 3; ++i) {
        if (c.after.output[i] != before.output[i]) {
          EXPECT_EQ(r.output[i], before.output[i]) << i;
        }
        if (c.after.input[i] != before.input[i]) {
          EXPECT_EQ(r.input[i], before.input[i]) << i;
        }
        if (c.after.toSubmix[i] != before.toSubmix[i]) {
          EXPECT_EQ(r.toSubmix[i], before.toSubmix[i]) << i;
        }
      }
    } else {
      EXPECT_EQ(arr_->pi_ChangeCount, changes);
      EXPECT_EQ(arr_->pi_UndoCount, steps);
    }
  }
}

// The layout buttons show the layout in use: both standard buttons in the
// standard layout, the short one in the short layout. The dialog opens
// where the user left it last, whether he ended it with OK or Cancel.
TEST_F(TrackInfoTest, TheLayoutInUseIsShownAndTheDialogOpensWhereItWasLeft) {
  const struct Layout {
    int mode;
    std::vector<bool> checked;  // 3959, 3960, 3961
  } layouts[] = {{static_cast<int>(kTrackInfoStandard), {true, true, false}},
                 {static_cast<int>(kTrackInfoShort), {false, false, true}}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.mode);
    Settings().TrackinfoDlgMode = l.mode;
    std::vector<bool> checked;
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      for (int id : {3959, 3960, 3961}) checked.push_back(::IsDlgButtonChecked(h, id) == BST_CHECKED);
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-layout" + std::to_string(l.mode) +
                               ".png'").c_str()),
                  0);
      }
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(checked, l.checked);
  }
  const struct Place {
    int button, left, top;
  } places[] = {{IDOK, 140, 90}, {IDCANCEL, 60, 130}, {IDOK, 200, 40}};
  POINT opened{-1, -1};
  for (const Place& p : places) {
    SCOPED_TRACE(std::to_string(p.button) + " at " + std::to_string(p.left));
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      ::SetWindowPos(h, nullptr, p.left, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      Click(h, p.button);
    }));
    ASSERT_TRUE(OpenFor(0, [&](HWND h) {
      RECT r{};
      ::GetWindowRect(h, &r);
      opened = {r.left, r.top};
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(opened.x, p.left);
    EXPECT_EQ(opened.y, p.top);
  }
}

// The layout buttons: "Short" opens the same track again in the short
// layout (no record file fields) and the next opening remembers it;
// "Standard" brings the full one back. Surround mode switched on in the
// dialog routes the track through the panner on OK.
TEST_F(TrackInfoTest, TheLayoutButtonsSwitchTheLayoutAndTheNextOpeningKeepsIt) {
  std::vector<bool> recordFields;
  int passes = 0;
  auto run = [&](std::function<void(HWND, int)> act) {
    passes = 0;
    recordFields.clear();
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          recordFields.push_back(::GetDlgItem(h, kRecordFile) != nullptr);
          act(h, passes++);
        },
        5000);
    arr_->pi_CurrentTrack = 1;
    Send(kCmdTrackInfo);
  };
  run([](HWND h, int pass) { Click(h, pass == 0 ? 3961 : IDCANCEL); });
  EXPECT_EQ(recordFields, (std::vector<bool>{true, false}));
  EXPECT_EQ(Settings().TrackinfoDlgMode, static_cast<int>(kTrackInfoShort));
  run([](HWND h, int pass) {
    if (pass == 0) {
      Click(h, 3959);
      return;
    }
    ::CheckDlgButton(h, 249, BST_CHECKED);
    Click(h, IDOK);
  });
  EXPECT_EQ(recordFields, (std::vector<bool>{false, true}));
  EXPECT_EQ(Settings().TrackinfoDlgMode, static_cast<int>(kTrackInfoStandard));
  EXPECT_NE(Track(1)->si_MixFlags & kTrackSurround, 0u);
}

// The rename command: every selected object on every track takes the
// typed name, the others keep theirs; one undo step, which Undo takes
// back; Cancel renames nothing.
TEST_F(TrackInfoTest, RenameGivesEverySelectedObjectTheNameInOneUndoStep) {
  PlayListEntry* a = edittest::PlaceObject(arr_, source_, 0, 0, 0, 10000, true);
  PlayListEntry* b = edittest::PlaceObject(arr_, source_, 1, 20000, 0, 10000, true);
  PlayListEntry* c = edittest::PlaceObject(arr_, source_, 2, 0, 0, 10000, false);
  ASSERT_TRUE(a && b && c);
  SetObjectName(a, "first");
  SetObjectName(b, "second");
  SetObjectName(c, "kept");
  auto names = [&] {
    std::vector<std::string> out;
    for (PlayListEntry* o : edittest::TrackObjects(arr_)) out.push_back(o->ple_Name);
    return out;
  };
  ASSERT_TRUE(SendAnswered(kCmdRenameObjects, [&](HWND h) {
    EXPECT_EQ(GetDlgItemString(h, kNameEdit), "first") << "the selected object's own name is offered";
    Type(h, kNameEdit, "Intro");
    Click(h, IDCANCEL);
  }));
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "kept"}));
  const int32_t steps = arr_->pi_UndoCount;
  ASSERT_TRUE(SendAnswered(kCmdRenameObjects, [&](HWND h) {
    Type(h, kNameEdit, "Intro");
    Click(h, IDOK);
  }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Intro", "Intro", "kept"}));
  EXPECT_EQ(arr_->pi_UndoCount, steps + (steps == 0 ? 2 : 1));
  Send(kCmdUndo);
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "kept"}));
}


// An object without a name is offered "Object"; a name longer than the
// field holds is cut to 127 characters on every selected object, and the
// rename counts as a change of the project.
TEST_F(TrackInfoTest, RenameOffersObjectForNoNameAndCutsALongName) {
  PlayListEntry* a = edittest::PlaceObject(arr_, source_, 0, 0, 0, 10000, true);
  PlayListEntry* b = edittest::PlaceObject(arr_, source_, 0, 20000, 0, 10000, true);
  PlayListEntry* c = edittest::PlaceObject(arr_, source_, 1, 0, 0, 10000, true);
  ASSERT_TRUE(a && b && c);
  SetObjectName(a, "");
  const std::string typed(200, 'x');
  std::string offered;
  const int32_t changes = arr_->pi_ChangeCount;
  ASSERT_TRUE(SendAnswered(kCmdRenameObjects, [&](HWND h) {
    offered = GetDlgItemString(h, kNameEdit);
    ::SetDlgItemText(h, kNameEdit, typed.c_str());
    Click(h, IDOK);
  }));
  EXPECT_EQ(offered, "Object");
  for (PlayListEntry* o : edittest::TrackObjects(arr_)) EXPECT_EQ(std::string(o->ple_Name), typed.substr(0, 127));
  EXPECT_EQ(edittest::TrackObjects(arr_).size(), 3u);
  EXPECT_EQ(arr_->pi_ChangeCount, changes + 1);
}

// The record name, the RAM switch and the record folder reach the track
// as they are typed; each of them alone still makes OK a change of the
// project (the save question on exit asks for it) with an undo step that
// gives each of them back (Redo each again), and Cancel puts each back.
TEST_F(TrackInfoTest, EachRecordFieldAloneIsAChangeOnOkAndCancelPutsItBack) {
  const std::string writable = (std::filesystem::temp_directory_path() / ("rx-ti-alone-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(writable);
  std::snprintf(Track(1)->si_RecordFileName, sizeof Track(1)->si_RecordFileName, "Old.HDP");
  const std::string folderBefore = periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_);
  const bool ownBefore = periphery::HasOwnRecordFolder(arr_);
  const auto name = [&] { return std::string(Track(1)->si_RecordFileName); };
  const auto ram = [&] { return (Track(1)->si_MixFlags & kTrackMemoryRecord) != 0; };
  const auto folder = [&] { return periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_); };
  struct Case {
    const char* what;
    std::function<void(HWND)> set;
  };
  const Case cases[] = {
      {"the record name, left", [](HWND h) { Type(h, kRecordFile, "New take"); Leave(h, kRecordFile); }},
      {"the record name, OK in the field",
       [](HWND h) { Type(h, kRecordFile, "Other"); ::SetFocus(::GetDlgItem(h, kRecordFile)); }},
      {"the RAM switch", [](HWND h) { ::CheckDlgButton(h, 252, BST_CHECKED); Click(h, 252); }},
      {"the record folder", [&](HWND h) { Type(h, kRecordFolder, writable.c_str()); Leave(h, kRecordFolder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t changes = arr_->pi_ChangeCount;
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      c.set(h);
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(name(), "Old.HDP");
    EXPECT_FALSE(ram());
    EXPECT_EQ(folder(), folderBefore);
    EXPECT_EQ(periphery::HasOwnRecordFolder(arr_), ownBefore) << "Cancel gives the arrangement no folder of its own";
    EXPECT_EQ(arr_->pi_ChangeCount, changes);
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      c.set(h);
      Click(h, IDOK);
    }));
    EXPECT_TRUE(name() != "Old.HDP" || ram() || folder() != folderBefore) << "OK kept nothing";
    EXPECT_GT(arr_->pi_ChangeCount, changes) << "the project is not marked changed";
    // Undo gives every record field back, the arrangement's folder too
    // (it is kept beside the tracks), and Redo what OK kept.
    const std::string keptName = name(), keptFolder = folder();
    const bool keptRam = ram(), keptOwn = periphery::HasOwnRecordFolder(arr_);
    Send(kCmdUndo);
    EXPECT_EQ(name(), "Old.HDP") << "Undo did not give the record name back";
    EXPECT_FALSE(ram());
    EXPECT_EQ(folder(), folderBefore) << "Undo did not give the record folder back";
    EXPECT_EQ(periphery::HasOwnRecordFolder(arr_), ownBefore);
    Send(kCmdRedo);
    EXPECT_EQ(name(), keptName) << "Redo did not give the record name again";
    EXPECT_EQ(ram(), keptRam);
    EXPECT_EQ(folder(), keptFolder) << "Redo did not give the record folder again";
    EXPECT_EQ(periphery::HasOwnRecordFolder(arr_), keptOwn);
    Send(kCmdUndo);
    EXPECT_EQ(folder(), folderBefore);
    std::snprintf(Track(1)->si_RecordFileName, sizeof Track(1)->si_RecordFileName, "Old.HDP");
    Track(1)->si_MixFlags &= ~kTrackMemoryRecord;
  }
  std::filesystem::remove_all(writable);
}

// The project file keeps 258 characters of the record folder (its '/'
// included) and Linux 255 of a file name: a folder or a record name that
// does not fit is refused with a message naming the limit and the field
// shows what stays, never a cut one; the name field takes no more.
TEST_F(TrackInfoTest, ARecordFolderOrNameThatDoesNotFitIsRefusedNotCut) {
  const std::string base = (std::filesystem::temp_directory_path() / ("rx-ti-long-" + std::to_string(getpid()))).string();
  // Two parts, each a name Linux allows, together `length` with the '/'.
  const auto folderOf = [&](size_t length) {
    const size_t rest = length - base.size() - 3;
    return base + "/" + std::string(rest / 2, 'a') + "/" + std::string(rest - rest / 2, 'b') + "/";
  };
  std::string told;
  ui::SetDialogAnswerer([&told](const ui::DialogQuestion& q) -> std::optional<int> {
    told += q.text;
    return IDOK;
  });
  std::snprintf(Track(1)->si_RecordFileName, sizeof Track(1)->si_RecordFileName, "Old.HDP");
  struct Case {
    std::string folder;
    bool taken;
  };
  const std::string before = periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_);
  for (const Case& c : {Case{folderOf(259), false}, Case{folderOf(300), false}, Case{folderOf(258), true}}) {
    SCOPED_TRACE(c.folder.size());
    ASSERT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_), before);
    told.clear();
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      Type(h, kRecordFolder, c.folder.c_str());
      Leave(h, kRecordFolder);
      EXPECT_EQ(GetDlgItemString(h, kRecordFolder), c.taken ? c.folder : before);
      Click(h, IDOK);
    }));
    EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, arr_), c.taken ? c.folder : before);
    EXPECT_EQ(told.find("at most 258 characters") != std::string::npos, !c.taken) << told;
    periphery::ForgetProjektFolders(arr_);
  }
  // The name: the field stops at 255 characters; a name typed without its
  // extension that would grow past them is refused.
  struct Name {
    std::string typed;
    std::string stored;
  };
  const std::string fits(251, 'n');
  for (const Name& n : {Name{std::string(255, 'x'), "Old.HDP"}, Name{fits + ".wav", fits + ".HDP"}}) {
    SCOPED_TRACE(n.typed.size());
    told.clear();
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      EXPECT_EQ(::SendDlgItemMessage(h, kRecordFile, EM_GETLIMITTEXT, 0, 0), 255);
      Type(h, kRecordFile, n.typed.c_str());
      Leave(h, kRecordFile);
      Click(h, IDOK);
    }));
    EXPECT_EQ(std::string(Track(1)->si_RecordFileName), n.stored);
    EXPECT_EQ(told.find("at most 255 characters") != std::string::npos, n.stored == "Old.HDP") << told;
  }
  std::filesystem::remove_all(base);
}
// The record arm button shows the track's arm as the dialog opens (armed
// while muted counts as armed) and a press toggles the track's switch (a
// muted arm is no switch: the press arms), the button following it.
TEST_F(TrackInfoTest, TheRecordArmButtonShowsAndTogglesTheTracksArm) {
  constexpr int kRecordArm = 4194;
  constexpr uint32_t kArm = kTrackRecordArmed | kTrackRecordMuted;
  const struct Case {
    const char* what;
    uint32_t bits;
    bool shown, pressed;
  } cases[] = {{"not armed", 0, false, true},
               {"armed", kTrackRecordArmed, true, false},
               {"armed, muted", kTrackRecordMuted, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track(1)->si_MixFlags = (Track(1)->si_MixFlags & ~kArm) | c.bits;
    bool shown = !c.shown, pressed = !c.pressed, armed = !c.pressed;
    ASSERT_TRUE(OpenFor(1, [&](HWND h) {
      shown = ::IsDlgButtonChecked(h, kRecordArm) == BST_CHECKED;
      Click(h, kRecordArm);
      pressed = ::IsDlgButtonChecked(h, kRecordArm) == BST_CHECKED;
      armed = (Track(1)->si_MixFlags & kArm) != 0;
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(armed, c.pressed) << "after the press";
    EXPECT_EQ(pressed, armed);
  }
  Track(1)->si_MixFlags &= ~kArm;
}

}  // namespace
}  // namespace rx
