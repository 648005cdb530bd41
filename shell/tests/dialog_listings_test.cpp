// Where each dialog's controls stand as it opens from the program's command:
// every control's id, class, place, size, style and text against the
// listing recorded for it. A control moved by a unit in its template, grown,
// shrunk or given another text shows here even where the dialog still works.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/edit/arr_objects.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/range_kernels.h"
#include "engine/edit/range_settings.h"
#include "engine/edit/wave_undo.h"
#include "engine/tests/edit_object_util.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/ui/win/environment.h"
#include "shell/app/sign_in_step.h"
#include "shell/editdialogs/cd_text_dialog.h"
#include "shell/editdialogs/fade_window.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/editdialogs/normalise_window.h"
#include "shell/editdialogs/remove_silence_dialog.h"
#include "shell/editdialogs/strip_silence_dialog.h"
#include "shell/objecteditor/draw_mode_dialog.h"
#include "shell/objecteditor/lock_options.h"
#include "shell/objecteditor/move_objects_dialog.h"
#include "shell/objecteditor/move_steps_dialog.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/objecteditor/object_gaps.h"
#include "shell/objecteditor/object_name_dialog.h"
#include "shell/objecteditor/pause_dialogs.h"
#include "shell/objecteditor/repeated_copy.h"
#include "shell/objecteditor/take_manager.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "shell/dialogs/project_info_pages.h"
#include "shell/editdialogs/range_editor_dialog.h"
#include "shell/editdialogs/range_manager_dialog.h"
#include "shell/editdialogs/silence_markers_dialog.h"
#include "shell/menus/command_keys_window.h"
#include "shell/objecteditor/colour_slots.h"
#include "shell/services/cache_dialog.h"
#include "shell/services/dither_dialog.h"
#include "shell/services/mixer_setup_dialog.h"
#include "shell/video/video_window.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/tests/scratch_home.h"
#include "shell/undo/undo_dialogs.h"

namespace rx {
namespace {

class PlainView : public CView {
  DECLARE_DYNCREATE(PlainView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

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
  ProgramSettings settings_;
  WaveUndoSettings undo_;
  FadeLevels levels_;
  FadeParameters curve_;
  FilterSettings filter_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
};

TEST_F(DialogListings, EachDialogOpensWithItsControlsWhereTheyBelong) {
  struct Case {
    const char* name;
    std::function<void(DialogListings&)> open;
  };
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
      {"mixer-setup", command(kCmdMixerSetupPage)},
      {"media-link", command(kCmdMediaLink)},
      {"dither", [](DialogListings&) { (void)OpenDitherDialog(); }},
      {"cache", [](DialogListings&) { (void)OpenCacheDialog(); }},
      {"colour-setup", [](DialogListings&) { ShowColorSetup(); }},
      {"destruct-effect-options", [](DialogListings&) { (void)EditDestructEffectOptions(); }},
      {"cd-text", [](DialogListings& t) { (void)RunCdTextEditor(t.vip_, 0, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int opened = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      // A dialog the first one leads to is closed unrecorded.
      if (opened++ == 0) rx::recordedcontrols::ExpectRecordedControls(h, "shell/tests", std::string(c.name) + "-opened");
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    c.open(*this);
    ui::win::SetModalLoopHook({});
    EXPECT_GE(opened, 1) << "the dialog did not open";
  }
}

}  // namespace
}  // namespace rx
