// The record window offscreen: its rules on opening and on choices, and
// recording from it on a file input device whose clock never moves (the
// state of the transport, not the data, is looked at here).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/objects.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_meters.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"
#include "shell/services/recorder_window.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"

namespace rx {
namespace {

class RecordWindowTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_ = std::filesystem::temp_directory_path() / ("rx-recwin-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_ / "rec");
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    platform::ClearProfileCache();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    RecordLengthLimitMs() = 3600000;
    // The main frame's part: recorded slots come back to the units.
    current_ = this;
    ui::SetMainWindowPoster([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
      if (message == kMsgRecordedBuffer) posted_.emplace_back(wParam, lParam);
      return true;
    });
    SetRecordMessagePump([] {
      if (current_ == nullptr) return;
      auto posted = std::move(current_->posted_);
      current_->posted_.clear();
      for (const auto& [device, header] : posted) HandleRecordedBuffer(device, header);
    });
    GetRecordQuerySettings() = RecordQuerySettings{};
    GetRecordTransportSettings() = RecordTransportSettings{};
    GetRecordTransportSettings().recordFolder = (home_ / "rec").string() + "/";
    RuntimeFlags = 0;
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    ui::testing::DestroyAllWindows();
    CloseAllRecordUnits();
    StopRecordWorkerThread();
    SetRecordedBufferHandler(nullptr);
    SetRecordMessagePump(nullptr);
    ui::SetMainWindowPoster({});
    current_ = nullptr;
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
      u->arrangement = nullptr;
      u->targets[0] = u->targets[1] = RecordTarget{};
    }
    RecordState().Recording = 0;
    RecordState().RecordPaused = 0;
    RecordState().LevelMonitorOn = 0;
    audio::SetWaveDevices({});
    ui::SetDialogAnswerer({});
    RuntimeFlags = 0;
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    ProjectTest::TearDown();
    platform::ClearProfileCache();
    unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }

  void Ini(const std::string& text) {
    std::ofstream(home_ / "restorix.ini") << text;
    platform::ClearProfileCache();
    // The flag words are read once, as the start does.
    ReadSettingsFlags(ProgramIniPath(), kIniFileVersion);
  }

  // A file input device on a clock that never moves: units open, start and
  // stop, but no buffer comes.
  void FileInput() {
    importtest::WavSpec spec;
    spec.channels = 2;
    spec.data.assign(4096 * 4, 0);
    const std::string wav = (home_ / "input.wav").string();
    const std::vector<uint8_t> bytes = importtest::BuildWav(spec);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeFileInput(wav, o)}});
  }

  // Opens the window on `project`, runs `act` inside its modal loop and
  // closes it with Cancel.
  void Run(ProjektInfo* project, const std::function<void(Rec&, HWND)>& act) {
    bool ran = false;
    ui::win::SetModalLoopHook([&](HWND h) {
      Rec* w = GetRecordWindow();
      if (ran || w == nullptr || w->GetSafeHwnd() != h) return;
      ran = true;
      act(*w, h);
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR r = OpenRecordWindow(project);
    ui::win::SetModalLoopHook({});
    if (!ran) ADD_FAILURE() << "result " << r << " window " << GetRecordWindow();
    EXPECT_TRUE(ran);
  }

  static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
  static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static void Click(HWND h, int id) { ::SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id))); }
  static void Choose(HWND h, int id, int item) {
    ::SendMessage(GetDlgItem(h, id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  // The timed length on (check 546) with its time typed into 547, the
  // field left as a user leaves it.
  static void SetTimedLength(HWND h, const char* time) {
    CheckDlgButton(h, 546, BST_CHECKED);
    Click(h, 546);
    SetDlgItemText(h, 547, time);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(547, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, 547)));
  }
  // Record pressed, and the input's buffers brought until the timed length
  // ends the recording.
  void RecordTimedTake(Rec& w, HWND h) {
    Click(h, 3);
    ASSERT_EQ(RecordState().Recording.load(), 1) << (shown_.empty() ? "" : shown_.front());
    ASSERT_NE(w.Take(), nullptr);
    for (int i = 0; i < 16 && RecordState().Recording.load(); ++i) {
      clock_->Advance(4096);
      ASSERT_TRUE(WaitRecordWorkerIdle(2000));
      DispatchRecordMessages();
      w.UpdateRecordStatus();  // as the window's timer does
    }
    EXPECT_EQ(RecordState().Recording.load(), 0) << "the timed length ends the recording";
    EXPECT_EQ(w.Take(), nullptr);
  }
  bool Shown(const std::string& part) const {
    for (const std::string& s : shown_) {
      if (s.find(part) != std::string::npos) return true;
    }
    return false;
  }

  static inline RecordWindowTest* current_ = nullptr;
  std::vector<std::pair<uintptr_t, intptr_t>> posted_;
  std::filesystem::path home_;
  std::vector<std::string> shown_;
  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
};

// What the window makes of the project and the settings it opens with.
TEST_F(RecordWindowTest, OpeningFollowsTheProjectAndClampsTheSettings) {
  struct Case {
    const char* what;
    const char* ini;
    int projectRate;  // 0: no project; a mono wave project otherwise
    int rate;
    bool mono;
    bool channelsEnabled;
    bool bitsEnabled;
  };
  const Case cases[] = {
      {"a mono wave project gives mono, its rate, no choices", "[Record]\nRecordSampleRate=44100\n", 22050, 22050,
       true, false, false},
      {"96000 becomes 48000", "[Record]\nRecordSampleRate=96000\nMono=2\n", 0, 48000, false, true, true},
      {"MP3 at 11025 becomes 44100, in 16 bits only", "[Record]\nRecordSampleRate=11025\nMono=2\n[Factors]\nDefaultRecordFormatType=1\n",
       0, 44100, false, true, false},
      {"a wave rate below 8000 becomes 8000", "[Record]\nRecordSampleRate=4000\nMono=2\n", 0, 8000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(c.ini);
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    ProjektInfo* p = c.projectRate ? Wave("Mono", 1000, c.projectRate, 16, kSiRam, 1) : nullptr;
    Run(p, [&](Rec& w, HWND h) {
      EXPECT_EQ(w.SampleRate, c.rate);
      EXPECT_EQ(GetDlgItemString(h, 407), std::to_string(c.rate));
      EXPECT_EQ(Checked(h, 108), c.mono);
      EXPECT_EQ(Checked(h, 118), !c.mono);
      for (int id : {108, 118}) EXPECT_EQ(Enabled(h, id), c.channelsEnabled) << id;
      for (int id : {325, 327, 328}) EXPECT_EQ(Enabled(h, id), c.bitsEnabled) << id;
      if (!c.channelsEnabled) {
        EXPECT_EQ(::SendMessage(GetDlgItem(h, 4075), CB_GETCOUNT, 0, 0), 0) << "no rate list for a wave project";
        EXPECT_TRUE(Checked(h, 325)) << "the project's 16 bits";
      }
    });
  }
  EXPECT_TRUE(shown_.empty());
}

// The analyser button opens and closes the record group's analysers and
// keeps the choice for the next opening, whichever way it went.
TEST_F(RecordWindowTest, TheAnalyserButtonKeepsWhetherTheAnalysersAreHidden) {
  Ini("[Setup]\nHideRecordVisualizer=1\n");
  std::vector<int> kept;
  std::vector<bool> pressed;
  Run(nullptr, [&](Rec&, HWND h) {
    for (int press = 0; press < 2; ++press) {
      Click(h, 235);
      kept.push_back(ReadProgramIniInt("Setup", "HideRecordVisualizer", -1));
      pressed.push_back(Checked(h, 235));
    }
  });
  EXPECT_EQ(kept, (std::vector<int>{0, 1}));
  EXPECT_EQ(pressed, (std::vector<bool>{true, false})) << "the button shows whether they are open";
}

TEST_F(RecordWindowTest, MemoryRecordingOfWaveTakesSixteenBits) {
  Ini("[Record]\nHD=1\nRecordSampleRate=44100\n[Factors]\nFlags4=64\n");
  Run(nullptr, [&](Rec& w, HWND h) {
    EXPECT_EQ(w.MemoryMode, 1);
    EXPECT_TRUE(Checked(h, 117));
    EXPECT_TRUE(Checked(h, 325));
    EXPECT_FALSE(Checked(h, 327));
    EXPECT_FALSE(Checked(h, 328));
    EXPECT_FALSE(Enabled(h, 327)) << "no 24 bits in memory";
    EXPECT_FALSE(Enabled(h, 659)) << "no format options in memory";
    EXPECT_TRUE(Enabled(h, 325));
  });
  EXPECT_EQ(GetSettingsFlags(4) & 0x40, 0u);
  EXPECT_EQ(GetSettingsFlags(1) & 0x1000000, 0u);
}

TEST_F(RecordWindowTest, CompressedFormatWithTwoArmedTracksIsRefused) {
  Ini("[Record]\nRecordSampleRate=44100\n");
  ProjektInfo* a = Arrangement("Session", 2);
  for (int i = 0; i < 2; ++i) GetTrack(a, i)->si_MixFlags |= kTrackRecordArmed;
  Run(a, [&](Rec& w, HWND h) {
    EXPECT_NE(w.RecordTrack, nullptr);
    EXPECT_FALSE(Shown("only one track")) << "wave is fine";
    Choose(h, 483, 2);  // Ogg Vorbis
    EXPECT_EQ(RecordState().RecordFormat, kRecordFormatOgg);
    EXPECT_TRUE(Shown("Recording of compressed Audio is available for only one track."));
    EXPECT_FALSE(Enabled(h, 327));
    EXPECT_TRUE(Checked(h, 325));
  });
  shown_.clear();
  GetTrack(a, 1)->si_MixFlags &= ~kTrackRecordArmed;
  Run(a, [&](Rec&, HWND h) { Choose(h, 483, 1); });
  EXPECT_TRUE(shown_.empty()) << "one armed track may record MP3";
}

// Record with a timed start begins paused; markers while recording; the
// 2 GB limit of a record file ends the recording without the disk-full box.
TEST_F(RecordWindowTest, RecordingFromTheWindow) {
  Ini("[Record]\nRecordSampleRate=44100\n");
  FileInput();
  ProjektInfo* p = Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(p, nullptr);
  RuntimeFlags = kRuntimeTimedStart;
  Run(p, [&](Rec& w, HWND h) {
    Click(h, 3);
    ASSERT_EQ(RecordState().Recording.load(), 1) << (shown_.empty() ? "" : shown_.front());
    EXPECT_EQ(RecordState().RecordPaused.load(), 1);
    EXPECT_TRUE(Checked(h, 5)) << "\"Record &pause\" is checked";
    EXPECT_TRUE(Checked(h, 3));
    ASSERT_NE(w.Take(), nullptr);

    struct Case {
      const char* typed;
      int counter;
      const char* name;
      int counterAfter;
    };
    const Case cases[] = {{"Verse 7", 1, "Verse 8", 8}, {"", 3, "3 R", 4}, {"Chorus", 5, "Chorus 5", 6}};
    for (const Case& c : cases) {
      GetRecordWindowGlobals().markerCounter = c.counter;
      SetDlgItemText(h, 248, c.typed);
      Click(h, 144);
      EXPECT_EQ(w.MarkerBeingNamed(), c.name);
      EXPECT_EQ(GetRecordWindowGlobals().markerCounter, c.counterAfter);
      char next[32];
      std::snprintf(next, sizeof next, "Marker %d", c.counterAfter);
      EXPECT_EQ(GetDlgItemString(h, 248), next);
    }
    std::vector<std::string> names;
    ProjektInfo* target = RecordUnits()[0].targets[0].project;
    ASSERT_NE(target, nullptr);
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&target->pi_Markers[0]); m; m = ListNextAs(m)) {
      names.emplace_back(m->ml_Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Verse 8", "3 R", "Chorus 5"}));

    // 100 bytes short of the limit: no frame fits any more.
    w.ExistingBytes = kRecordFileLimit - 100;
    w.UpdateRecordStatus();
    EXPECT_EQ(RecordState().Recording.load(), 0);
    EXPECT_FALSE(Checked(h, 3));
  });
  EXPECT_FALSE(Shown("harddisc is full"));
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 0);
}

// The next-take button counts on from the take the name holds, with and
// without a project, each click once more; the edit shows the new name.
TEST_F(RecordWindowTest, TheNextTakeButtonCountsTheTakeOn) {
  const TakeNameState kept = GetTakeNameState();
  struct Case {
    const char* what;
    bool project;
    int number;
    const char* name;
    const char* afterOne;
    const char* afterTwo;
    int numberAfterTwo;
  };
  const Case cases[] = {
      {"a project's third take", true, 3, "Take03", "Take04", "Take05", 5},
      {"a number inside the name", true, 9, "Vocal09 mix", "Vocal10 mix", "Vocal11 mix", 11},
      {"without a project: the program's take", false, 7, "Song07", "Song08", "Song09", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.project ? Wave("Takes", 1000, 44100, 16, kSiRam | kSiStereo, 2) : nullptr;
    if (p != nullptr) p->pi_TakeNumber = c.number;
    GetTakeNameState() = TakeNameState{};
    GetTakeNameState().takeNumber = c.number;
    GetTakeNameState().buffer = c.name;
    Run(p, [&](Rec&, HWND h) {
      EXPECT_EQ(GetDlgItemString(h, 155), c.name);
      Click(h, 145);
      EXPECT_EQ(GetDlgItemString(h, 155), c.afterOne);
      Click(h, 145);
      EXPECT_EQ(GetDlgItemString(h, 155), c.afterTwo);
    });
    EXPECT_EQ(GetTakeNameState().buffer, c.afterTwo);
    EXPECT_EQ(p != nullptr ? p->pi_TakeNumber : GetTakeNameState().takeNumber, c.numberAfterTwo);
    if (p != nullptr) {
      EXPECT_STREQ(p->pi_TakeName, c.afterTwo);
    }
  }
  GetTakeNameState() = kept;
}

TEST_F(RecordWindowTest, TheRecordButtonWhileRecordingStopsOnlyWhenAsked) {
  FileInput();
  ProjektInfo* p = Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
  for (const bool stops : {false, true}) {
    SCOPED_TRACE(stops);
    Ini(stops ? "[Factors]\nFlags5=-2147483648\n" : "[Factors]\nFlags5=0\n");
    Run(p, [&](Rec&, HWND h) {
      // The record button shows down exactly while the window records.
      Click(h, 3);
      ASSERT_EQ(RecordState().Recording.load(), 1);
      EXPECT_TRUE(Checked(h, 3));
      Click(h, 3);
      EXPECT_EQ(RecordState().Recording.load(), stops ? 0 : 1);
      EXPECT_EQ(Checked(h, 3), !stops);
      Click(h, 4);
      EXPECT_EQ(RecordState().Recording.load(), 0);
      EXPECT_FALSE(Checked(h, 3));
      EXPECT_FALSE(Checked(h, 5));
    });
  }
}

// The verdict box follows the louder meter with its hysteresis and is left
// alone while nothing records or monitors; the meters paint only the
// segments whose state changed.
TEST_F(RecordWindowTest, LevelVerdictAndMeterSegments) {
  Ini("[Record]\nRecordSampleRate=44100\n");
  Run(nullptr, [&](Rec& w, HWND) {
    RecordState().LevelMonitorOn = 0;
    RecordMeter(0)->peak = 20000;
    w.LevelState = kVerdictNone;
    w.DrawLevelVerdict(nullptr);
    EXPECT_EQ(w.LevelState, kVerdictNone) << "neither recording nor monitoring";

    RecordState().LevelMonitorOn = 1;
    struct Case {
      int32_t left, right;
      int verdict;
    };
    const Case cases[] = {{29000, 0, kVerdictOptimal}, {1, 29001, kVerdictTooHigh}, {800, 0, kVerdictTooLow},
                          {29000, 0, kVerdictOptimal}, {800, 600, kVerdictOptimal}, {600, 0, kVerdictOptimal}};
    for (const Case& c : cases) {
      RecordMeter(0)->peak = c.left;
      RecordMeter(1)->peak = c.right;
      w.DrawLevelVerdict(nullptr);
      EXPECT_EQ(w.LevelState, c.verdict) << c.left << "/" << c.right;
    }

    w.ResetRecordMeters(true, 1024);
    EXPECT_EQ(RecordMeter(0)->segments[19].state, kSegmentDrawnUnlit);
    RecordUnit unit;
    unit.peakLeft = 32767;
    unit.peakRight = 32760;
    w.UpdateRecordMeters(&unit);
    EXPECT_EQ(RecordMeter(0)->segments[19].state, kSegmentDrawnLit) << "red at 32767";
    EXPECT_EQ(RecordMeter(1)->segments[19].state, kSegmentDrawnUnlit);
    EXPECT_EQ(RecordMeter(1)->segments[18].state, kSegmentDrawnLit) << "orange at 32760";
    RecordState().LevelMonitorOn = 0;
  });
}

// The input reaches the wave project through the window: the elapsed time
// and the project grow with the recorded frames, the device list shows the
// input, and a typed record length below a second is stored as one second.
TEST_F(RecordWindowTest, RecordedFramesReachTheProject) {
  Ini("[Record]\nRecordSampleRate=44100\n[Factors]\nRecordTransferBuffer=16384\n");
  FileInput();
  ProjektInfo* p = Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
  int64_t recorded = 0;
  int elapsed = 0;
  Run(p, [&](Rec& w, HWND h) {
    EXPECT_EQ(::SendMessage(GetDlgItem(h, 159), CB_GETCOUNT, 0, 0), 1) << "the one file input";
    SetDlgItemText(h, 547, "00:00:00.500");
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(547, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, 547)));
    EXPECT_EQ(GetDlgItemString(h, 547), "00:00:01.000");
    Click(h, 3);
    ASSERT_EQ(RecordState().Recording.load(), 1);
    for (int i = 0; i < 8; ++i) {
      clock_->Advance(4096);
      ASSERT_TRUE(WaitRecordWorkerIdle(2000));
      DispatchRecordMessages();
    }
    ASSERT_NE(w.Take(), nullptr);
    recorded = w.Take()->recordPosition;
    w.UpdateRecordStatus();
    elapsed = w.ElapsedMs;
    Click(h, 4);
    EXPECT_EQ(RecordState().Recording.load(), 0);
  });
  EXPECT_EQ(RecordLengthLimitMs(), 1000);
  EXPECT_GE(recorded, 4 * 4096);
  EXPECT_EQ(elapsed, recorded * 1000 / 44100);
  EXPECT_GE(p->pi_Length, recorded) << "the take stays in the project";
  EXPECT_EQ(GetRecordWindowGlobals().takesThisSession, 1);
}

// A recording started while the level monitor runs takes the input from
// it: the monitor stops for the take and is marked to open again after.
TEST_F(RecordWindowTest, ARecordingStopsTheLevelMonitorAndMarksItToReopen) {
  Ini("[Record]\nRecordSampleRate=44100\n[Factors]\nFlags3=0\n[Special]\nRecordDevice=0\n");
  FileInput();
  RuntimeFlags = 0;
  GetRecordWindowGlobals() = RecordWindowGlobals{};
  ProjektInfo* p = Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
  bool monitored = false, monitoredWhileRecording = true, reopen = false;
  Run(p, [&](Rec&, HWND h) {
    Click(h, 324);
    monitored = RecordState().LevelMonitorOn.load() != 0;
    GetRecordWindowGlobals().reopenLevelMonitor = false;
    Click(h, 3);
    ASSERT_EQ(RecordState().Recording.load(), 1);
    monitoredWhileRecording = RecordState().LevelMonitorOn.load() != 0;
    reopen = GetRecordWindowGlobals().reopenLevelMonitor;
    Click(h, 4);
  });
  RecordState().LevelMonitorOn = 0;
  EXPECT_TRUE(monitored);
  EXPECT_FALSE(monitoredWhileRecording);
  EXPECT_TRUE(reopen);
}

// An arrangement: the window starts on the first armed track, steps only
// between armed tracks, and a device chosen for the track that another
// armed track uses with an overlapping input makes the two swap devices.
TEST_F(RecordWindowTest, ArmedTracksStepAndSwapDevices) {
  Ini("[Record]\nRecordSampleRate=44100\n");
  FileInput();
  ProjektInfo* a = Arrangement("Session", 2);
  ASSERT_NE(a, nullptr);
  while (a->pi_Mode < 4) ASSERT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
  const int modes[4] = {kInputStereo, 0, kInputLeft, kInputRight};
  const int devices[4] = {0, 0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    SampleInfo* t = GetTrack(a, i);
    ASSERT_NE(t, nullptr) << i;
    if (modes[i]) t->si_MixFlags |= kTrackRecordArmed;
    t->si_InputMode = modes[i] ? modes[i] : kInputStereo;
    t->si_InputDevice = devices[i];
  }
  a->pi_CurrentTrack = 1;  // not armed: the first armed track is taken
  Run(a, [&](Rec& w, HWND h) {
    EXPECT_EQ(w.RecordTrack, GetTrack(a, 0));
    EXPECT_FALSE(Enabled(h, 657));
    EXPECT_TRUE(Enabled(h, 630));
    Click(h, 630);
    EXPECT_EQ(w.RecordTrack, GetTrack(a, 2)) << "track 2 is skipped";
    EXPECT_EQ(GetDlgItemString(h, 1006), "Track 3");
    EXPECT_EQ(w.ChannelMode, 3) << "the track records its left input";
    EXPECT_TRUE(Enabled(h, 657));
    Choose(h, 159, 0);
  });
  EXPECT_EQ(GetTrack(a, 2)->si_InputDevice, 0);
  EXPECT_EQ(GetTrack(a, 0)->si_InputDevice, 1) << "stereo overlaps left: the two swap";
  EXPECT_EQ(GetTrack(a, 3)->si_InputDevice, 0) << "right does not overlap left";
}

// An arrangement without armed tracks: the take goes into a wave file of
// its own and lies on the first track as an object from the recording's
// start; a timed length of one second is the take's length, whatever the
// last buffers brought past it. The arrangement is drawn again once the
// object lies there, so the take is seen at once.
TEST_F(RecordWindowTest, AnArrangementsTakeBecomesAnObjectOfTheTimedLength) {
  Ini("[Record]\nRecordSampleRate=44100\n[Factors]\nRecordTransferBuffer=16384\n");
  FileInput();
  ProjektInfo* a = Arrangement("Session", 2);
  ASSERT_NE(a, nullptr);
  const auto redraw = GetArrangementEditHooks().redraw;
  int redrawnWithTake = 0;
  GetArrangementEditHooks().redraw = [&](ProjektInfo* p) {
    if (p == a && ListFirstAs<PlayListEntry>(&GetTrack(a, 0)->si_Objects) != nullptr) ++redrawnWithTake;
    if (redraw) redraw(p);
  };
  Run(a, [&](Rec& w, HWND h) {
    SetTimedLength(h, "00:00:01.000");
    RecordTimedTake(w, h);
  });
  GetArrangementEditHooks().redraw = redraw;
  EXPECT_GT(redrawnWithTake, 0) << "the arrangement is drawn with its new object";
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 0)->si_Objects);
  ASSERT_NE(o, nullptr) << "the take lies on the first track";
  EXPECT_EQ(o->ple_StartZeit, 0);
  EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 44100);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects), nullptr);
  bool fileInFolder = false;
  for (const auto& e : std::filesystem::directory_iterator(home_ / "rec")) {
    if (e.path().extension() == ".wav") fileInFolder = std::filesystem::file_size(e.path()) >= 44100 * 4;
  }
  EXPECT_TRUE(fileInFolder) << "the take's wave file is in the record folder";
}

// A second timed take of the same window follows the first: it ends by
// itself at its length too and lies behind the first one on the track.
TEST_F(RecordWindowTest, ASecondTimedTakeEndsAndLiesBehindTheFirst) {
  Ini("[Record]\nRecordSampleRate=44100\n[Factors]\nRecordTransferBuffer=16384\n");
  FileInput();
  ProjektInfo* a = Arrangement("Session", 2);
  ASSERT_NE(a, nullptr);
  Run(a, [&](Rec& w, HWND h) {
    SetTimedLength(h, "00:00:01.000");
    for (int take = 0; take < 2; ++take) {
      SCOPED_TRACE(take);
      RecordTimedTake(w, h);
    }
  });
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  std::vector<std::pair<int64_t, int64_t>> objects;
  std::vector<std::string> names;
  for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 0)->si_Objects); o; o = ListNextAs(o)) {
    objects.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
    names.emplace_back(o->ple_Name != nullptr ? o->ple_Name : "");
  }
  EXPECT_EQ(objects, (std::vector<std::pair<int64_t, int64_t>>{{0, 44100}, {44100, 88200}}));
  // Each take has a name of its own, counted on from the window's first.
  EXPECT_EQ(names, (std::vector<std::string>{"Take01", "Take02"}));
}

// The Monitor button: on a wave project it opens and closes the level
// monitor and its check shows whether monitoring runs (also when the input
// fails to open); on an arrangement it switches automatic input monitoring
// and the "Flags3" bit that keeps it for the next start.
// Opened while a recording waits for its sync, the window shows the record
// button pressed and keeps the settings of the take out of reach; opened
// idle the button is up.
TEST_F(RecordWindowTest, OpenedWhileARecordingWaitsForItsSyncTheRecordButtonIsDown) {
  Ini("[Record]\nRecordSampleRate=44100\n");
  for (const bool waiting : {true, false}) {
    SCOPED_TRACE(waiting ? "waiting for the sync" : "idle");
    GetRecordQuerySettings().waitingForSync = waiting;
    bool down = !waiting, formatsOpen = waiting;
    Run(nullptr, [&](Rec&, HWND h) {
      down = Checked(h, 3);
      formatsOpen = Enabled(h, 483);
      GetRecordQuerySettings().waitingForSync = false;
    });
    EXPECT_EQ(down, waiting);
    EXPECT_EQ(formatsOpen, !waiting);
  }
}

// The window opens with the level monitoring its settings ask for: an
// arrangement's automatic monitoring, else the stored switch; the monitor
// button shows whether it runs.
TEST_F(RecordWindowTest, TheLevelMonitoringStartsAsTheSettingsSayAndItsButtonShowsIt) {
  struct Case {
    const char* what;
    bool arrangement;
    uint32_t runtime;  // RuntimeFlags at the opening
    const char* flags3;
    bool on;
  };
  const Case cases[] = {
      {"wave project, the switch on", false, 0, "2", true},
      {"wave project, the switch off", false, 0, "0", false},
      {"arrangement, automatic monitoring", true, kRuntimeAutoMonitor, "0", true},
      {"arrangement, neither", true, 0, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(std::string("[Record]\nRecordSampleRate=44100\n[Factors]\nFlags3=") + c.flags3 +
        "\n[Special]\nRecordDevice=0\n");
    FileInput();
    RuntimeFlags = c.runtime;
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    ProjektInfo* p = c.arrangement ? Arrangement("Session", 2) : Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
    ASSERT_NE(p, nullptr);
    Run(p, [&](Rec&, HWND h) {
      EXPECT_EQ(RecordState().LevelMonitorOn.load() != 0, c.on);
      EXPECT_EQ(Checked(h, 324), c.on);
    });
    RecordState().LevelMonitorOn = 0;
    RuntimeFlags = 0;
  }
}

TEST_F(RecordWindowTest, TheMonitorButtonSwitchesLevelMonitoring) {
  struct Step {
    bool on;       // LevelMonitorOn after the click
    bool reopen;   // ReopenLevelMonitor after the click
    bool autoOn;   // RuntimeFlags 0x4 and "Flags3" 0x2 after the click
  };
  struct Case {
    const char* what;
    bool arrangement;
    const char* device;  // "RecordDevice" of [Special]
    Step first, second;
  };
  const Case cases[] = {
      {"wave project, input opens", false, "0", {true, true, false}, {false, false, false}},
      {"wave project, no such input", false, "3", {false, false, false}, {false, false, false}},
      {"arrangement", true, "0", {true, false, true}, {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(std::string("[Record]\nRecordSampleRate=44100\n[Factors]\nFlags3=0\n[Special]\nRecordDevice=") + c.device +
        "\n");
    FileInput();
    RuntimeFlags = 0;
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    ProjektInfo* p = c.arrangement ? Arrangement("Session", 2) : Wave("Take", 0, 44100, 16, kSiRam | kSiStereo, 2);
    ASSERT_NE(p, nullptr);
    Run(p, [&](Rec&, HWND h) {
      ASSERT_EQ(RecordState().LevelMonitorOn.load(), 0) << "nothing monitors at the start";
      ASSERT_FALSE(Checked(h, 324));
      int click = 0;
      for (const Step& s : {c.first, c.second}) {
        SCOPED_TRACE(++click);
        Click(h, 324);
        EXPECT_EQ(RecordState().LevelMonitorOn.load() != 0, s.on);
        EXPECT_EQ(Checked(h, 324), s.on);
        EXPECT_EQ(GetRecordWindowGlobals().reopenLevelMonitor, s.reopen);
        EXPECT_EQ((RuntimeFlags.load() & kRuntimeAutoMonitor) != 0, s.autoOn);
        EXPECT_EQ(SettingsFlag(3, 0x2), s.autoOn);
      }
    });
    RecordState().LevelMonitorOn = 0;
  }
}

}  // namespace
}  // namespace rx
