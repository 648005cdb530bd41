// Where each dialog's controls stand as it opens from the program's command:
// every control's id, class, place, size, style and text against the
// listing recorded for it. A control moved by a unit in its template, grown,
// shrunk or given another text shows here even where the dialog still works.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/edit/arr_objects.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/range_kernels.h"
#include "engine/edit/range_settings.h"
#include "engine/edit/wave_undo.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/edit_object_util.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/audio/wave_device.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "shell/app/crash_dialog.h"
#include "shell/app/sign_in_step.h"
#include "shell/editdialogs/cd_text_dialog.h"
#include "shell/editdialogs/fade_window.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/editdialogs/normalise_window.h"
#include "shell/editdialogs/remove_dc_dialog.h"
#include "shell/editdialogs/remove_silence_dialog.h"
#include "shell/editdialogs/strip_silence_dialog.h"
#include "shell/editdialogs/toc_dialog.h"
#include "shell/editdialogs/track_list_window.h"
#include "shell/objecteditor/crossfade_editor.h"
#include "shell/objecteditor/draw_mode_dialog.h"
#include "shell/objecteditor/lock_options.h"
#include "shell/objecteditor/move_objects_dialog.h"
#include "shell/objecteditor/move_steps_dialog.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/objecteditor/object_gaps.h"
#include "shell/objecteditor/object_manager.h"
#include "shell/objecteditor/object_name_dialog.h"
#include "shell/objecteditor/pause_dialogs.h"
#include "shell/objecteditor/repeated_copy.h"
#include "shell/objecteditor/take_manager.h"
#include "shell/objecteditor/track_properties.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "shell/dialogs/message_bar.h"
#include "shell/dialogs/project_info_pages.h"
#include "shell/dialogs/start_dialog.h"
#include "shell/editdialogs/range_editor_dialog.h"
#include "shell/editdialogs/range_manager_dialog.h"
#include "shell/editdialogs/silence_markers_dialog.h"
#include "shell/menus/accel_list_dialog.h"
#include "shell/menus/command_keys_window.h"
#include "shell/objecteditor/colour_slots.h"
#include "shell/services/abort_window.h"
#include "shell/services/aux_devices_dialog.h"
#include "shell/services/cache_dialog.h"
#include "shell/services/dither_dialog.h"
#include "shell/services/document_commands.h"
#include "shell/services/import_dialogs.h"
#include "shell/services/mixer_setup_dialog.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/please_wait.h"
#include "shell/services/record_options.h"
#include "shell/services/record_status_dialogs.h"
#include "shell/services/recorder_window.h"
#include "shell/video/video_window.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/scratch_home.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/markers.h"
#include "shell/view/similar_audio_dialog.h"

namespace rx {
namespace {

class PlainView : public CView {
  DECLARE_DYNCREATE(PlainView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

// The room a recording finds on its disk and in memory.
int64_t FixedDiskFree(const std::string&) { return int64_t{20} << 30; }
int64_t FixedMemoryFree() { return int64_t{2} << 30; }

// Noon of a fixed day, the same date in every time zone.
std::time_t ListingDay() { return 1767268800; }

// An arrangement of two tracks with one selected object of a second on the
// first, as the object dialogs want it.
class DialogListings : public ArrangementCommandTest {
 protected:
  DialogListings() : ArrangementCommandTest(RUNTIME_CLASS(PlainView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    // Presets and stored choices come from a home of the test's own, not
    // from whatever the machine's user keeps.
    home_.emplace("dialog-listings");
    settings_ = Settings();
    undo_ = GetWaveUndoSettings();
    levels_ = GetFadeLevels();
    curve_ = GetFadeParameters();
    filter_ = GetFilterSettings();
    // The range dialogs show what the last one stored: they open here as
    // on a fresh start.
    GetFadeLevels() = FadeLevels{};
    GetFadeParameters() = FadeParameters{};
    GetFilterSettings() = FilterSettings{};
    RepeatedCopyCount() = 10;
    RememberedObjectGapMs() = 0.0;
    wave_ = Ramp("listingsrc", 3 * 44100);
    vip_ = Windowed(Arrangement("listings", 2, 44100, 20 * 44100));
    object_ = edittest::PlaceObject(vip_, wave_, 0, 44100, 0, 44100, true);
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    Settings() = settings_;
    GetWaveUndoSettings() = undo_;
    GetFadeLevels() = levels_;
    GetFadeParameters() = curve_;
    GetFilterSettings() = filter_;
    home_.reset();
    ArrangementCommandTest::TearDown();
  }

  std::optional<ScratchHome> home_;

 public:  // for the table's openers
  void Command(uint32_t id) { Send(id); }
  using ArrangementCommandTest::frame_;
  void Activate(ProjektInfo* p) { frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window)); }
  // An arrangement of its own with a window, for a dialog that wants
  // objects the shared one does not have; made the active one.
  ProjektInfo* OwnArrangement(const char* name, int tracks) {
    return Windowed(Arrangement(name, tracks, 44100, 20 * 44100));
  }
  // Runs `open` over three silent outputs and two silent inputs, so that
  // a device list reads the same on every machine.
  void WithDevices(const std::function<void()>& open) {
    audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()},
                           {audio::MakeNullInput(), audio::MakeNullInput()}});
    open();
    audio::SetWaveDevices({});
  }
  // The track dialog over those devices, its record folder one of a fixed
  // name (the arrangement's own lies in the test's temporary folder).
  void TrackInfo() {
    periphery::SetDefaultFolder(periphery::kFolderKindRecord, vip_, "/home/listener/Takes");
    WithDevices([&] { Command(kCmdTrackInfo); });
    periphery::ForgetProjektFolders(vip_);
  }
  // A marker set by the named (-2) or the numbered and named (-3) marker
  // command of a fresh start.
  void Marker(int n) {
    const MarkerDialogState kept = GetMarkerDialogState();
    GetMarkerDialogState() = MarkerDialogState{};
    (void)SetMarker(wave_, n, 0);
    GetMarkerDialogState() = kept;
  }
  // Runs `open` while the arrangement lies in a folder of a fixed name,
  // made and last edited at fixed times, which read the same in any time
  // zone (its own folder and times are the test's temporary folder and
  // the moment it runs).
  void WithFixedStatus(const std::function<void()>& open) {
    const std::string folder = vip_->pi_Folder;
    const int64_t created = vip_->pi_Created, modified = vip_->pi_Modified;
    std::snprintf(vip_->pi_Folder, sizeof vip_->pi_Folder, "%s", "/home/listener/Projects/");
    vip_->pi_Created = ListingDay();
    vip_->pi_Modified = ListingDay() + 3600;
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> keptZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    open();
    if (keptZone) setenv("TZ", keptZone->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    std::snprintf(vip_->pi_Folder, sizeof vip_->pi_Folder, "%s", folder.c_str());
    vip_->pi_Created = created;
    vip_->pi_Modified = modified;
  }
  // The record window over the silent devices, into a record folder of a
  // fixed name with a fixed room on its disk; the record units it opened
  // are closed and forget the arrangement.
  // The recording's state as a fresh start has it, whatever tests that
  // ran before left: no unit bound to a project, the first-start limit.
  static void FreshRecordState() {
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
      u->arrangement = nullptr;
      u->targets[0] = u->targets[1] = RecordTarget{};
      u->recordStart = 0;
    }
    GetRecordWindowGlobals() = RecordWindowGlobals{};
    RecordLengthLimitMs() = 3600000;
  }
  void RecordWindow() {
    const RecordTransportSettings kept = GetRecordTransportSettings();
    GetRecordTransportSettings().recordFolder = "/home/listener/Takes/";
    GetRecordSpaceProbe() = {&FixedDiskFree, &FixedMemoryFree};
    WithDevices([&] {
      (void)OpenRecordWindow(vip_);
      CloseAllRecordUnits();
      StopRecordWorkerThread();
    });
    FreshRecordState();
    GetRecordSpaceProbe() = RecordSpaceProbe{};
    GetRecordTransportSettings() = kept;
  }
  // A wave of its own with CD tracks at 0 and 10 seconds.
  ProjektInfo* CdTracks() {
    if (cdTracks_ == nullptr) {
      cdTracks_ = Ramp("listingcd", 20 * 44100);
      (void)AddCdMarker(cdTracks_, 0, 0, "");
      (void)AddCdMarker(cdTracks_, 10 * 44100, 0, "");
      SortMarkersAndNumberCdTracks(cdTracks_);
    }
    return cdTracks_;
  }
  ProjektInfo* Stereo() {
    if (stereo_ == nullptr) stereo_ = Ramp("listingstereo", 44100, false, true);
    return stereo_;
  }
  ProgramSettings settings_;
  WaveUndoSettings undo_;
  FadeLevels levels_;
  FadeParameters curve_;
  FilterSettings filter_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
  ProjektInfo* stereo_ = nullptr;
  ProjektInfo* cdTracks_ = nullptr;
};

// The track list's "Wide window" box and the settings bit it keeps.
constexpr int kTrackListWide = 3993;
constexpr uint32_t kFlagsWideTrackList = 0x20000000;

constexpr unsigned kCmdAddTracks = 33633, kCmdDeleteProject = 33782, kCmdTipOfTheDay = 33232;

// Timer steps while the worker measures, until the offsets replace the
// progress bar.
void WaitForDcOffsets(HWND h) {
  for (int i = 0; i < 400 && ::IsWindowVisible(::GetDlgItem(h, 3878)); ++i) {
    ::SendMessage(h, WM_TIMER, 1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 3878))) << "the offsets were not measured";
}

TEST_F(DialogListings, EachDialogOpensWithItsControlsWhereTheyBelong) {
  struct Case {
    const char* name;
    std::function<void(DialogListings&)> open;
    // What the user does, or waits for, before the dialog is recorded: a
    // page, a layout or a choice that shows, hides or moves controls
    // (none: as it opens).
    std::function<void(HWND)> then = {};
    // The opening recorded, for a click that ends the dialog to open it
    // again in another layout (0 the first).
    int pass = 0;
    // The button that ends it unchanged.
    int close = IDCANCEL;
  };
  // A mouse click into the button, which ticks a radio button as it tells
  // the dialog.
  auto clicking = [](int id) { return [id](HWND h) { ui::testing::Click(::GetDlgItem(h, id), POINT{4, 4}); }; };
  auto command = [](uint32_t id) { return [id](DialogListings& t) { t.Command(id); }; };
  const Case cases[] = {
      {"repeated-copy", command(kCmdCopyRepeatedly)},
      {"auto-pause", command(kCmdSetAutoPause)},
      {"start-pause", command(kCmdSetStartPause)},
      {"edge-offset", command(kCmdTrackMarkerEdgeOffset)},
      {"object-gap", command(kCmdArrangeWithGaps)},
      {"display-options", command(kCmdDisplayOptions)},
      {"object-name", command(kCmdRenameObjects)},
      {"move-steps", command(kCmdEditMoveSteps)},
      {"move-objects", command(kCmdMoveObjectsTo)},
      {"object-pan", command(kCmdObjectPanSettings)},
      {"take-manager", command(kCmdTakeManager)},
      {"lock-options", [](DialogListings&) { (void)EditLockOptions(); }},
      {"undo-options", [](DialogListings&) { (void)ShowUndoOptions(); }},
      {"normalise", [](DialogListings& t) { (void)RunNormaliseSettingsDialog(t.vip_, t.object_, 30000.0); }},
      {"strip-silence", [](DialogListings& t) { (void)RunStripSilenceCommand(t.vip_); }},
      {"fade", [](DialogListings&) { (void)RunFadeDialog(); }},
      {"filter", [](DialogListings&) { (void)RunFilterDialog(nullptr); }},
      {"remove-silence", [](DialogListings& t) { (void)RunRemoveSilenceCommand(t.wave_); }},
      // The log-on step of a start that may not register the file types;
      // Cancel stores the choices, in the test's home.
      {"sign-in",
       [](DialogListings&) {
         LogOnHooks hooks;
         hooks.mayRegister = [] { return false; };
         hooks.program = "/opt/restorix/restorix";
         (void)RunLogOnStep({}, hooks);
       }},
      {"range-editor", [](DialogListings& t) { EditRangeNumerically(t.wave_); }},
      {"range-manager", [](DialogListings& t) { RunRangeManager(t.wave_); }},
      {"markers-at-silence", [](DialogListings& t) { (void)MarkersAtSilenceDialog(t.wave_, false); }},
      {"shortcut-editor", command(kCmdShortcutEditor)},
      {"project-info", command(kCmdProjectInfo)},
      {"project-status", [](DialogListings& t) { t.WithFixedStatus([&] { t.Command(kCmdProjectStatus); }); }},
      {"project-options", command(kCmdProjectOptions)},
      {"mixer-setup", command(kCmdMixerSetupPage)},
      {"media-link", command(kCmdMediaLink)},
      {"dither", [](DialogListings&) { (void)OpenDitherDialog(); }},
      {"cache", [](DialogListings&) { (void)OpenCacheDialog(); }},
      {"colour-setup", [](DialogListings&) { ShowColorSetup(); }},
      {"destruct-effect-options", [](DialogListings&) { (void)EditDestructEffectOptions(); }},
      {"cd-text", [](DialogListings& t) { (void)RunCdTextEditor(t.vip_, 0, nullptr); }},
      // Two objects of one track overlapping by half, the later one selected.
      {"crossfade-editor",
       [](DialogListings& t) {
         ProjektInfo* arr = t.OwnArrangement("crossfades", 1);
         ASSERT_NE(edittest::PlaceObject(arr, t.wave_, 0, 0, 0, 40000, false), nullptr);
         ASSERT_NE(edittest::PlaceObject(arr, t.wave_, 0, 20000, 0, 40000, true), nullptr);
         UpdateTrackObjectFades(arr, ListFirstAs<SampleInfo>(&arr->pi_Samples));
         t.Command(kCmdCrossFadeEditor);
       }},
      {"object-manager", command(kCmdObjectManager)},
      {"track-info", [](DialogListings& t) { t.TrackInfo(); }},
      // "Short" opens the same track again in the short layout.
      {"track-info-short", [](DialogListings& t) { t.TrackInfo(); }, clicking(3961), 1},
      {"track-info-off",
       [](DialogListings& t) {
         SampleInfo* track = GetTrackByIndex(t.vip_, 0);
         track->si_MixFlags |= kTrackOff;
         t.TrackInfo();
         track->si_MixFlags &= ~kTrackOff;
       }},
      {"aux-devices", [](DialogListings& t) { t.WithDevices([] { (void)ShowAuxDevices(); }); }},
      {"shortcut-list", [](DialogListings&) { (void)OpenAccelListDialog(); }},
      // Escape decides nothing there: "Exit program" ends it, and only the
      // program's own crash handling ends the program.
      {"crash-guard", [](DialogListings&) { (void)ShowCrashGuardDialog("Access violation in the test's handler"); },
       {}, 0, IDOK},
      // A recording onto the first track, on a disk and in a memory with
      // room for a fixed time.
      {"record-status",
       [](DialogListings& t) {
         SampleInfo* track = GetTrackByIndex(t.vip_, 0);
         track->si_MixFlags |= kTrackRecordArmed;
         GetRecordSpaceProbe() = {&FixedDiskFree, &FixedMemoryFree};
         (void)RunRecordStatusDialog(t.vip_);
         GetRecordSpaceProbe() = RecordSpaceProbe{};
         track->si_MixFlags &= ~kTrackRecordArmed;
       }},
      {"record-capabilities", [](DialogListings& t) { t.WithDevices([] { (void)ShowWaveInCaps(0); }); }},
      {"playback-capabilities", [](DialogListings& t) { t.WithDevices([] { (void)ShowWaveOutCaps(0); }); }},
      {"pre-load", [](DialogListings&) { (void)ShowPreloadWaitDialog(); }},
      // "Other..." of the range store asks for the range's name.
      {"range-name",
       [](DialogListings& t) {
         t.wave_->pi_RangeInfo.ri_Left = 100;
         t.wave_->pi_RangeInfo.ri_Right = 1000;
         (void)StoreRange(t.wave_, 11);
         t.wave_->pi_RangeInfo.ri_Left = t.wave_->pi_RangeInfo.ri_Right = 0;
       }},
      {"marker-name", [](DialogListings& t) { t.Marker(-2); }},
      {"marker-number-name", [](DialogListings& t) { t.Marker(-3); }},
      {"marker-list-input",
       [](DialogListings& t) {
         const std::string kept = MarkerListPrefix();
         MarkerListPrefix().clear();
         (void)RunMarkerListInput(t.wave_, 0, nullptr);
         MarkerListPrefix() = kept;
       }},
      // Once measured: one offset for a mono track, two for a stereo one.
      {"remove-dc-mono", [](DialogListings& t) { (void)RunRemoveDCDialog(t.wave_, 0, 44100); }, WaitForDcOffsets},
      {"remove-dc-stereo", [](DialogListings& t) { (void)RunRemoveDCDialog(t.Stereo(), 0, 44100); },
       WaitForDcOffsets},
      {"toc",
       [](DialogListings& t) {
         SetTocClock(&ListingDay);
         ShowTocDialog(t.vip_, nullptr);
         SetTocClock(nullptr);
       }},
      // The older display, by the program setting, of a layout file there is none of.
      {"toc-old",
       [](DialogListings& t) {
         (void)WriteIniInt("Setup", "OldTOCDisplay", 1);
         ShowTocDialog(t.vip_, nullptr);
         (void)WriteIniString("Setup", "OldTOCDisplay", nullptr);
       }},
      // The editor's other pages, each after the click on its button.
      {"shortcut-editor-toggle-keys", command(kCmdShortcutEditor), clicking(CEditAccelerators::kTogglePage)},
      {"shortcut-editor-mouse", command(kCmdShortcutEditor), clicking(CEditAccelerators::kMousePage)},
      {"shortcut-editor-options", command(kCmdShortcutEditor), clicking(CEditAccelerators::kOptionsPage)},
      {"add-tracks", command(kCmdAddTracks)},
      // No recent arrangements: both lists empty.
      {"delete-project", command(kCmdDeleteProject)},
      // The pattern a range of the wave, at the sensitivity of a first start.
      {"similar-audio",
       [](DialogListings& t) {
         SetSimilarityThreshold(kSimilarityDefault);
         t.wave_->pi_RangeInfo.ri_Left = 0;
         t.wave_->pi_RangeInfo.ri_Right = 4410;
         (void)RunDocumentCommand(t.wave_, kCmdSimilarAudioSearch);
         t.wave_->pi_RangeInfo.ri_Left = t.wave_->pi_RangeInfo.ri_Right = 0;
       }},
      // A tips file of one tip beside the program.
      {"tip-of-the-day",
       [](DialogListings& t) {
         ProgramFolderFiles install;
         install.Write("tips.txt", "First tip of the listing\n");
         t.Command(kCmdTipOfTheDay);
       }},
      // The format dialogs of import, export and conversion.
      {"import-format",
       [](DialogListings&) {
         RawImportState state;
         (void)RunImportFormatDialog(state);
       }},
      {"export-format-8-bit", [](DialogListings&) { (void)RunExportFormatDialog(8); }},
      {"export-format-16-bit", [](DialogListings&) { (void)RunExportFormatDialog(16); }},
      {"convert-bits", [](DialogListings&) { (void)RunConvertBitsDialog(16); }},
      {"repair-wave-format",
       [](DialogListings&) {
         WaveFormatChoice choice;
         (void)RunWaveFormatDialog("take.wav", choice);
       }},
      // The open mono waves offered: the arrangement's source and the CD
      // wave of the track list's case.
      {"link-projects",
       [](DialogListings& t) {
         (void)t.CdTracks();
         ProjektInfo* left = nullptr;
         ProjektInfo* right = nullptr;
         (void)RunLinkProjectsDialog(left, right, {});
       }},
      {"extended-record-options", [](DialogListings&) { (void)OpenExtendedRecordOptions(); }},
      // The record window over the silent devices, into a record folder of
      // a fixed name with a fixed room on its disk.
      {"record", [](DialogListings& t) { t.RecordWindow(); }},
      // "Automatic..." of the record window: the input and level automation.
      {"record-automation", [](DialogListings& t) { t.RecordWindow(); }, clicking(1094), 1},
      // After a recording into a new take of the arrangement; "Keep" ends
      // it, Cancel would go on to ask about deleting the take.
      {"keep-recording", [](DialogListings& t) { (void)AskKeepRecording(t.vip_, true); }, {}, 0, IDOK},
      // A first start with a tutorial video installed.
      {"start",
       [](DialogListings&) {
         ProgramFolderFiles install;
         std::filesystem::create_directories(install.folder() + "bitmaps");
         install.Write("bitmaps/restorix_Tutorial2.avi", "video");
         (void)ShowStartDialog(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRecordState();
    Activate(vip_);
    int opened = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      const int pass = opened++;
      if (pass == 0 && c.then) c.then(h);
      // A dialog the recorded one leads to is closed unrecorded.
      const bool open = ::IsWindow(h) && ui::win::IsInModalLoop(h);
      if (open && pass == c.pass)
        rx::recordedcontrols::ExpectRecordedControls(h, "shell/tests", std::string(c.name) + "-opened");
      if (open) ::SendMessage(h, WM_COMMAND, pass == c.pass ? c.close : IDCANCEL, 0);
    });
    c.open(*this);
    ui::win::SetModalLoopHook({});
    EXPECT_GT(opened, c.pass) << "the dialog did not open";
  }
}

// The windows that stay open beside the project: each recorded as it opens
// from the program's call, and after the click that gives it another layout.
TEST_F(DialogListings, EachWindowOpensWithItsControlsWhereTheyBelong) {
  struct Case {
    const char* name;
    std::function<HWND(DialogListings&)> open;
    std::function<void(HWND)> then;  // none: as it opens
    std::function<void()> close;
  };
  auto play = [](DialogListings&) {
    TogglePlayDialog();
    return GetPlayDialog() != nullptr ? GetPlayDialog()->GetSafeHwnd() : nullptr;
  };
  auto playClose = [] {
    if (IsPlayDialogOpen()) TogglePlayDialog();
  };
  // Two CD tracks of a wave, in a narrow window.
  auto trackList = [](DialogListings& t) -> HWND {
    SetSettingsFlags(1, GetSettingsFlags(1) & ~kFlagsWideTrackList);
    ProjektInfo* p = t.CdTracks();
    CCursorMan* w = ToggleMarkerManager(p, nullptr, nullptr, 0, nullptr);
    return w != nullptr ? w->GetSafeHwnd() : nullptr;
  };
  auto trackListClose = [] {
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
  };
  // The windows a long operation shows while it runs.
  std::unique_ptr<CPleaseWait> wait;
  std::unique_ptr<CAbortWindow> abort;
  MessageBar* bar = nullptr;
  auto messageBar = [&](BOOL withProgress) {
    return [&, withProgress](DialogListings& t) {
      bar = MsgBarCreate(t.frame_->GetSafeHwnd(), withProgress);
      MsgBarSetText(bar, "Reading the wave");
      if (withProgress) MsgBarSetInfo(bar, "1 of 2 files");
      return MsgBarGetWindow(bar);
    };
  };
  auto barClose = [&] {
    MsgBarDestroy(bar);
    bar = nullptr;
  };
  const Case cases[] = {
      {"play-parameters", play, {}, playClose},
      {"track-list", trackList, {}, trackListClose},
      {"track-list-wide", trackList, [](HWND h) { ui::testing::Click(::GetDlgItem(h, kTrackListWide), POINT{4, 4}); },
       trackListClose},
      {"please-wait",
       [&](DialogListings&) {
         wait = std::make_unique<CPleaseWait>("Please wait while the project is read");
         return wait->GetSafeHwnd();
       },
       {}, [&] { wait.reset(); }},
      {"abort",
       [&](DialogListings& t) {
         abort = std::make_unique<CAbortWindow>("Normalising the objects", true, t.frame_);
         abort->SetProgress(0.25);
         return abort->GetSafeHwnd();
       },
       {}, [&] { abort.reset(); }},
      {"message-bar-progress", messageBar(TRUE), {}, barClose},
      // A text bar blinks its line: recorded in the blink that shows it.
      {"message-bar-text", messageBar(FALSE),
       [](HWND h) {
         ui::win::AdvanceManualClock(701);
         ::InvalidateRect(h, nullptr, TRUE);
         ::UpdateWindow(h);
       },
       barClose},
  };
  const TransportSettings transport = GetTransportSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Activate(vip_);
    GetTransportSettings() = TransportSettings{};
    WithDevices([&] {
      const HWND h = c.open(*this);
      ASSERT_TRUE(::IsWindow(h)) << "the window did not open";
      ui::testing::Pump();
      if (c.then) c.then(h);
      rx::recordedcontrols::ExpectRecordedControls(h, "shell/tests", std::string(c.name) + "-opened");
      c.close();
      ui::testing::Pump();
    });
  }
  GetTransportSettings() = transport;
}

}  // namespace
}  // namespace rx
