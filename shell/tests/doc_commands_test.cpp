// The commands of a project window, sent through the main frame as a menu,
// shortcut or toolbar button sends them: every id of the document's table
// is answered, a command whose item is disabled changes nothing, areas this
// version lacks refuse with a message, and the wave undo takes, undoes and
// redoes each edit byte for byte, also from the toolbar's step lists.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "effectui/services/visualisation_opening.h"
#include "effectui/denoise/region_cleaning_dialog.h"
#include "effectui/dialogs/comb_bank_dialog.h"
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/dialogs/roomsim_dialog.h"
#include "effects/services/cached_chains.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/convolution/convolution_range.h"
#include "effects/reverb/comb_filter_bank.h"
#include "effectui/resample/stretch_dialog.h"
#include "effects/framework/effdlg_registry.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_container.h"
#include "effects/enhancers/fft_designer_effect.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/relink.h"
#include "engine/edit/crossfade_ops.h"
#include "engine/edit/arr_clip.h"
#include "engine/project/undo.h"
#include "io/mixer/project_mixer.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_job.h"
#include "engine/edit/normalise.h"
#include "engine/edit/compaction.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/range_kernels.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "effects/framework/rack_page.h"
#include "effectui/rack/audio_fx_page.h"
#include "engine/core/lists.h"
#include "engine/storage/progress.h"
#include "guikit/skin/skin_pictures.h"
#include "shell/frame/skin_choice_command.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_play.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_commands.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_input.h"
#include "engine/edit/arr_tracks.h"
#include "engine/recording/record_names.h"
#include "engine/diskcache/write_behind.h"
#include "engine/playback/playback_queue.h"
#include "engine/tests/import_test_util.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/tests/null_transport_util.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_copyrange.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/services/unbuilt_commands.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/cursor.h"
#include "engine/import/sampledata.h"
#include "engine/storage/systembase.h"
#include "engine/edit/wave_edits.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/base/files.h"
#include "platform/base/strings.h"
#include "platform/base/writefault.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/folderdialog.h"
#include "shell/tests/wave_project_mode.h"
#include "shell/app/language_library.h"
#include "shell/dialogs/browse_for_folder.h"
#include "engine/storage/storage_diskspace.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "shell/frame/uni_toolbar.h"
#include "engine/project/project_io.h"
#include "platform/ui/menu/menu.h"
#include "shell/document/navigation_commands.h"
#include "shell/settings/program_settings.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "engine/edit/arr_hooks.h"
#include "shell/view/arrangement_view_hooks.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/view/output_popup_choice.h"
#include "shell/frame/analyser_commands.h"
#include "shell/dialogs/tutorial_material.h"
#include "engine/mixing/mixer_setup.h"
#include "engine/services/edit_presetmenu.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "shell/document/beat_grid.h"
#include "shell/document/doc_template.h"
#include "shell/document/edit_state_commands.h"
#include "shell/document/join_request.h"
#include "engine/core/runtime.h"
#include "engine/import/convert.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/services/project_engine.h"
#include "engine/periphery/waveview.h"
#include "shell/editdialogs/track_list_window.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/frame_palette.h"
#include "platform/ui/win/recentfiles.h"
#include "engine/project/view_snap.h"
#include "engine/project/tempprojects.h"
#include "shell/document/popup_commands.h"
#include "shell/document/vel4_doc.h"
#include "shell/view/session_commands.h"
#include "engine/edit/channel_ops.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "engine/project/project_shell.h"
#include "shell/tests/window_redraws.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/ini_access.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/markers.h"
#include "shell/view/object_handles.h"
#include "shell/view/open_file.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effectui/fftfilter/absorption_reduction.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "effectui/fftfilter/fft_dialogs_start.h"
#include "effectui/denoise/noise_removal_window.h"
#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "engine/import/exporter.h"
#include "engine/tests/esc_bridge.h"
#include "engine/services/mix_state.h"
#include "platform/ui/win/shell.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/recorder_window.h"
// The window registry, to tell the windows a command left open.
#include "platform/ui/win/window_internal.h"

namespace rx {
namespace {

// The effect section's commands that act (section switch, the page's file,
// rack and reset commands): they refuse nothing, and without a page or
// chain they change nothing.
bool IsBuiltRackCommand(uint32_t id) {
  for (uint32_t built : {33938u, 33939u, 33940u, 33773u, 33774u, 33946u, 33947u, 39689u, 39690u, 33949u})
    if (id == built) return true;
  return false;
}
// The crossfade popup's "None", "None (reset crossfade)" and "Apply to all
// other": they act on the selected object, and without one change nothing.
// "Surround Editor" opens the panner and "Create surround transitions" asks
// first, both through the panner's hooks.
bool IsBuiltSurroundCommand(uint32_t id) {
  return id == 42027 || id == 42040 || id == 42044 || id == 33796 || id == 42332 || id == 33536 || id == 42039;
}
// The object menu's crossfade commands: shape, asymmetric and on/off of
// the selected object's crossfade; without a selected object they change
// nothing.
// Process > Effects > "DirectX plug-Ins...": the chain editor of
// destructive processing, which Cancel leaves without a word.
bool IsBuiltPluginCommand(uint32_t id) { return id == kProcessWithPluginsCommand; }
bool IsBuiltObjectEditorCommand(uint32_t id) {
  return id == 39778 || id == 39779 || id == 39780 || id == 33597 || id == 33642 || id == 32921 || id == 32981 ||
         id == 33394 || id == 33395 || id == 33397 || id == 32911 || id == 33352 || id == 33023 || id == 33953 ||
         id == 33159 || id == 33174 || id == 33635 || id == 32973 || id == 34455 || id == 39747;
}
// The crossfade editor, the object manager, the take manager, the original
// position's time input, the object name, the track dialog, the repeated
// copy, the even arrangement and the CD pause settings open their dialogs.
bool IsBuiltObjectEditorDialog(uint32_t id) {
  return id == 32921 || id == 32981 || id == 33394 || id == 33397 || id == 32911 || id == 33352 || id == 33023 ||
         id == 33953 || id == 33159 || id == 33174 || id == 33635;
}
// Convolution, the acoustics simulator, the comb filter bank, the lane list,
// the parametric equaliser and the tempo wizard open their dialogs (or
// refuse what they cannot work on with a message of their own).
bool IsBuiltEffectDialogCommand(uint32_t id) {
  return id == 33276 || id == 33277 || id == 1562 || id == 33054 || id == 32998 || id == 39871;
}
// The wave and SMPTE generators open their dialog: Break there makes
// nothing and says nothing.
bool IsBuiltGeneratorCommand(uint32_t id) { return id == 33279 || id == 33636; }

class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietView, CView)

// What a command may change of a project: compared before and after.
struct ProjectState {
  int64_t length = 0, left = 0, right = 0;
  int32_t changes = 0, undoCount = 0, waveUndoCount = 0, markers = 0, ranges = 0;
  uint32_t flags = 0;
  std::vector<int16_t> samples;
  bool operator==(const ProjectState&) const = default;
};

// Records the check mark an update handler gives a menu item.
struct RuleCheck : CCmdUI {
  int check = 0;
  void Enable(BOOL) override {}
  void SetCheck(int on) override { check = on; }
  void SetRadio(BOOL) override {}
  void SetText(const char*) override {}
};

class DocCommandsTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // A key an earlier test left held changes what commands do (Shift asks
    // for a zoom level's length in a dialog no test answers).
    ui::win::ResetKeyState();
    AddMainMenuResources();
    app_ = new CWinApp("restorix-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(QuietView));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
    InstallArrangementRangeEdits();
    flags1_ = GetSettingsFlags(1);
    SetSettingsFlags(1, flags1_ | kFlagsEnablingRules);
    SetPopupCommandKind(kPopupNone);
  }
  void TearDown() override {
    SetSettingsFlags(1, flags1_);
    SetPopupCommandKind(kPopupNone);
    SetPlayingFlag(0);
    SetPlaybackProject(nullptr);
    tmpl_->CloseAllDocuments(TRUE);
    // The command walk makes the destructive chains with whatever effects
    // this binary registered by then; a later test registering more would
    // otherwise be handed those cut-down chains from the cache.
    effects::FreeEffectChainCache();
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    EditTest::TearDown();
  }

  // The project in a window of its own, that window in front.
  ProjektInfo* Windowed(ProjektInfo* p) {
    OpenProjectWindow(p);
    EXPECT_NE(p->pi_Window, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    return p;
  }
  void Send(uint32_t id) {
    frame_->SendMessage(WM_COMMAND, id, 0);
    ui::testing::Pump();
  }
  bool Enabled(uint32_t id) { return ui::win::IsCommandEnabled(frame_, id) != FALSE; }
  // The command as the frame routes it, with the answer its handler gave
  // (-1: no handler took it).
  LRESULT Answer(uint32_t id) {
    LRESULT answer = -1;
    (void)static_cast<CCmdTarget*>(frame_)->OnCmdMsg(id, 0, 0, 0, &answer);
    ui::testing::Pump();
    return answer;
  }
  // Deletes the objects one by one, each selected alone and deleted in a
  // step of its own; false when the delete was not offered.
  bool DeleteEachInAStepOfItsOwn(ProjektInfo* vip, const std::vector<PlayListEntry*>& objects) {
    for (PlayListEntry* o : objects) {
      for (PlayListEntry* other : edittest::TrackObjects(vip)) other->ple_Flags &= ~kObjectSelected;
      o->ple_Flags |= kObjectSelected;
      if (!Enabled(32819)) return false;
      Send(32819);
    }
    return true;
  }
  // Whether the menu item of `id` shows checked.
  bool Checked(uint32_t id) {
    RuleCheck probe;
    probe.m_nID = id;
    static_cast<CCmdTarget*>(frame_)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, ui::win::msgmap::kCmdUIRequest,
                                               reinterpret_cast<LPARAM>(&probe), nullptr);
    return probe.check != 0;
  }
  static void Range(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }
  static ProjectState State(ProjektInfo* p) {
    ProjectState s;
    s.length = p->pi_Length;
    s.left = p->pi_RangeInfo.ri_Left;
    s.right = p->pi_RangeInfo.ri_Right;
    s.changes = p->pi_ChangeCount;
    s.undoCount = p->pi_UndoCount;
    s.waveUndoCount = p->pi_WaveUndoCount;
    s.markers = p->pi_MarkerCount[0];
    s.ranges = p->pi_RangeCount;
    s.flags = p->pi_Flags;
    if (p->pi_Kind == kProjektWave) s.samples = Values(p);
    return s;
  }

  // A ramp written to the disk with a clip to paste and one step before
  // the edit to come, whose range is set.
  ProjektInfo* RampBeforeAnEdit(const char* name, bool stereo) {
    ProjektInfo* p = Windowed(Ramp(name, 3000, true, stereo));
    Range(p, 1500, 1600);
    Send(57634);  // a clip for the paste
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));  // the clip's window came to the front
    Range(p, 10, 20);
    Send(32870);  // the step before the edit
    Range(p, 1000, 1400);
    return p;
  }
  // The values of such a ramp before the step before the edit, after it
  // (the edit's start) and after the edit, made once on a disk that takes
  // everything.
  struct EditModel {
    std::vector<int16_t> original, start, edited;
  };
  EditModel ModelOfAnEdit(uint32_t edit, bool stereo) {
    EditModel m;
    ProjektInfo* model = RampBeforeAnEdit("editmodel", stereo);
    m.start = Values(model);
    Send(32968);
    m.original = Values(model);
    Send(32969);
    Range(model, 1000, 1400);
    Send(edit);
    m.edited = Values(model);
    CloseProjekt(model, 0);
    ui::testing::Pump();
    return m;
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  uint32_t flags1_ = 0;
};

// Every id of the table: one the rule disables changes nothing when it
// arrives anyway (by shortcut or button); an area this version lacks
// refuses with its message; an empty handler does nothing. Walked on a
// wave project, a write-protected one and an arrangement.
TEST_F(DocCommandsTest, EveryCommandOfTheTableIsAnsweredAndADisabledOneChangesNothing) {
  ProjektInfo* wave = Windowed(Ramp("walk", 2000));
  Range(wave, 100, 300);
  ProjektInfo* locked = Windowed(Ramp("locked", 500, true));
  locked->pi_Flags |= kPiReadOnlyData;
  ProjektInfo* vip = Windowed(Arrangement("walkvip", 2));
  int count = 0;
  const DocCommandRow* rows = DocCommandRows(&count);
  ASSERT_GT(count, 700);
  int disabledSeen = 0, refusedSeen = 0, pending = 0;
  for (ProjektInfo* p : {wave, locked, vip}) {
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    for (int i = 0; i < count; ++i) {
      const DocCommandRow& row = rows[i];
      // Every id inside a row's range reaches the document too, not only its ends.
      for (uint32_t id = row.first + 1; id < row.last; ++id) {
        EXPECT_TRUE(ui::win::HasCommandHandler(frame_, id)) << p->pi_Name << " id " << id;
        EXPECT_FALSE(IsDocCommandPending(id)) << id;
      }
      for (uint32_t id : {row.first, row.last}) {
        SCOPED_TRACE(testing::Message() << p->pi_Name << " id " << id);
        // The document answers the id (a probe runs no handler).
        EXPECT_TRUE(ui::win::HasCommandHandler(frame_, id));
        if (IsDocCommandPending(id)) ++pending;
        const bool enabled = Enabled(id);
        if (enabled && row.area == DocArea::kNone && row.rule != DocRule::kNoAction) continue;
        const ProjectState before = State(p);
        const size_t messages = Messages().size();
        if (enabled && (IsBuiltEffectDialogCommand(id) || IsBuiltObjectEditorDialog(id) || IsBuiltPluginCommand(id))) {
          // The dialog a user leaves with Cancel changes nothing.
          // The tempo wizard's Esc does not end it: its Cancel button does.
          ui::testing::ModalGuard cancel(
              [](HWND dlg) {
                if (HWND button = GetDlgItem(dlg, 3185))
                  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(3185, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                else
                  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
              },
              5000);
          Send(id);
          EXPECT_EQ(cancel.watchdogFired(), 0);
        } else if (enabled && IsBuiltGeneratorCommand(id)) {
          ui::testing::ModalGuard guard([](HWND h) { SendMessage(h, WM_COMMAND, IDCANCEL, 0); }, 5000);
          Send(id);
          EXPECT_EQ(guard.loopsStarted(), 1);
        } else {
          Send(id);
        }
        EXPECT_EQ(State(p), before);
        if (!enabled) {
          ++disabledSeen;
          EXPECT_EQ(Messages().size(), messages) << "a disabled command says nothing";
        } else if (IsBuiltGeneratorCommand(id)) {
          EXPECT_EQ(Messages().size(), messages) << "Break in a generator says nothing";
        } else if (id == kExportCompressedWaveCommand) {
          // The export asks for its file, and the test's answer is Cancel.
          ASSERT_EQ(Messages().size(), messages + 1);
          EXPECT_EQ(Messages().back(), "Export project...");
        } else if (IsBuiltPluginCommand(id)) {
          EXPECT_EQ(Messages().size(), messages) << "Cancel in the chain editor says nothing";
        } else if (row.area != DocArea::kNone && !IsBuiltRackCommand(id) && !IsBuiltSurroundCommand(id) &&
                   !IsBuiltEffectDialogCommand(id) && !IsBuiltObjectEditorCommand(id)) {
          ++refusedSeen;
          ASSERT_EQ(Messages().size(), messages + 1);
          EXPECT_NE(Messages().back().find("is not part of this version yet. Nothing was changed."),
                    std::string::npos);
        }
      }
    }
  }
  EXPECT_GT(disabledSeen, 100);
  EXPECT_GT(refusedSeen, 50);
  // Every id of the table acts, refuses in its area or is a recorded
  // no-action entry: none is left taken and ignored.
  EXPECT_EQ(pending, 0);
  // The object step commands are rows too, two ids each.
  int steps = 0;
  const ObjectStepCommand* step = ObjectStepCommands(&steps);
  ASSERT_EQ(steps, 28);
  EXPECT_NE(FindDocCommand(step[0].variant0), nullptr);
  EXPECT_NE(FindDocCommand(step[0].variant1), nullptr);
  RecordProperty("PendingCommands", pending / 3);
  // The walk sent the language commands too: the program's own texts come
  // back for the tests after it.
  EXPECT_TRUE(SwitchLanguageLibrary(false));
}

// Process > Effects: Convolution... and Comb filter bank... reach their
// dialogs from the window's command; OK processes the marked range as the
// engines do and Undo gives the samples back.
TEST_F(DocCommandsTest, ConvolutionAndCombBankProcessTheRangeFromTheirDialogs) {
  conv::InstallConvolutionProcessor();
  InstallConvolutionDialog();
  GetConvolutionSettings() = ConvolutionSettings{};
  GetCombBankSettings() = CombBankSettings{};
  ProjektInfo* response = Windowed(Ramp("response", 40));
  // A twin of the same ramp for each engine's own run.
  ProjektInfo* twin = nullptr;
  ProjektInfo* wave = Windowed(Ramp("folded", 3000, true));
  struct Case {
    uint32_t id;
    std::function<void(HWND)> ok;
    std::function<int()> engine;
  } cases[] = {
      {33276,
       [&](HWND dlg) {
         const int n = static_cast<int>(SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_GETCOUNT, 0, 0));
         for (int i = 0; i < n; ++i) {
           char text[300] = {};
           SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
           if (std::string(text) == response->pi_Name) SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_SETCURSEL, i, 0);
         }
         SetDlgItemText(dlg, CDSP3::kGainEdit, "-40");
         SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP3::kGainEdit, EN_CHANGE), 0);
         SendMessage(dlg, WM_COMMAND, IDOK, 0);
       },
       [&] { return conv::ApplyConvolution(twin, response, 1000, 1400); }},
      {1562, [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); },
       [&] {
         Range(twin, 1000, 1400);
         return comb::ApplyCombFilterBank(twin);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    twin = Ramp(("twin" + std::to_string(++n)).c_str(), 3000, true);
    frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
    Range(wave, 1000, 1400);
    const std::vector<int16_t> before = Values(wave);
    ASSERT_EQ(Values(twin), before);
    ASSERT_TRUE(Enabled(c.id));
    {
      ui::testing::ModalGuard ok(c.ok, 5000);
      Send(c.id);
      EXPECT_EQ(ok.loopsStarted(), 1);
    }
    ASSERT_EQ(c.engine(), 1);
    const std::vector<int16_t> after = Values(wave);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Values(twin));
    Send(32968);
    EXPECT_EQ(Values(wave), before);
  }
  RemoveConvolutionDialog();
}

// Process > Effects > Acoustics simulator... reaches its dialog from the
// window's command; OK folds the marked range as the engine does and Undo
// gives the samples back.
TEST_F(DocCommandsTest, TheAcousticsSimulatorProcessesTheRangeFromItsDialog) {
  conv::InstallRoomSimProcessor();
  InstallRoomSimDialog();
  GetRoomSimSettings() = RoomSimSettings{};
  ProjektInfo* response = Windowed(Ramp("response", 40));
  ProjektInfo* twin = Ramp("twin", 3000, true);
  ProjektInfo* wave = Windowed(Ramp("folded", 3000, true));
  frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
  Range(wave, 1000, 1400);
  const std::vector<int16_t> before = Values(wave);
  ASSERT_EQ(Values(twin), before);
  ASSERT_TRUE(Enabled(33277));
  {
    ui::testing::ModalGuard ok(
        [&](HWND dlg) {
          const int n = static_cast<int>(SendDlgItemMessage(dlg, CDSP5_GL::kResponseList, CB_GETCOUNT, 0, 0));
          for (int i = 0; i < n; ++i) {
            char text[300] = {};
            SendDlgItemMessage(dlg, CDSP5_GL::kResponseList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            if (std::string(text) == response->pi_Name)
              SendDlgItemMessage(dlg, CDSP5_GL::kResponseList, CB_SETCURSEL, i, 0);
          }
          SetDlgItemText(dlg, CDSP5_GL::kGainEdit, "-30");
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP5_GL::kGainEdit, EN_CHANGE), 0);
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        5000);
    Send(33277);
    EXPECT_EQ(ok.loopsStarted(), 1);
  }
  ASSERT_EQ(conv::ApplyRoomSimulation(twin, response, 1000, 1400), 1);
  const std::vector<int16_t> after = Values(wave);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, Values(twin));
  Send(32968);
  EXPECT_EQ(Values(wave), before);
  RemoveRoomSimDialog();
}

// Items this program never offers stay disabled whatever the rules say;
// while the rules are off everything else with a handler is enabled.
// Window > Track effects > Track EQ / Track delay: a dialog that changed the
// track is one undo step, so Ctrl+Z takes back that edit and not the step
// before it (whose snapshot took the dialog's edit along).
TEST_F(DocCommandsTest, ATrackEffectEditorFromTheMenuIsOneUndoStepWhenItChangesTheTrack) {
  static bool change;
  const EffectSlotHooks saved = GetEffectSlotHooks();
  EffectSlotHooks& h = GetEffectSlotHooks();
  h.openTrackEq = [](ProjektInfo*, SampleInfo* t) {
    if (change) t->si_MixSettings.eq.bands[1].gain = 6.0f;
    return 1;
  };
  h.openEcho = [](ProjektInfo*, SampleInfo* t) {
    if (change) t->si_MixSettings.echo.feedback = 20000;
    return 1;
  };
  constexpr uint32_t kTrackEq = 33932, kTrackDelay = 33936;
  const struct {
    uint32_t id;
    int slot;
    bool change;
    int steps;
  } cases[] = {{kTrackEq, 2, true, 1}, {kTrackEq, 2, false, 0}, {kTrackDelay, 39, true, 1}, {kTrackDelay, 39, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "command " << c.id << (c.change ? " changing" : " unchanged"));
    ProjektInfo* a = Windowed(Arrangement("trackfx", 2, 44100, 10000));
    SampleInfo* t = GetTrackByIndex(a, GetCurrentTrack(a));
    ASSERT_NE(t, nullptr);
    (void)SwitchTrackFx(a, t, c.slot, kFxOn, nullptr);
    const float gain = t->si_MixSettings.eq.bands[1].gain;
    const int32_t feedback = t->si_MixSettings.echo.feedback;
    ASSERT_TRUE(HoldStateBefore(a));
    t->si_MixSettings.pan = 1000;
    ASSERT_TRUE(RecordArrangementStep(a, ArrStepText{kMixerUndoText, "Switch/Control"}));
    const int32_t steps = a->pi_UndoCount;
    change = c.change;
    Send(c.id);
    EXPECT_EQ(a->pi_UndoCount - steps, c.steps);
    if (c.steps == 1) {
      (void)UndoProjektStep(a, 0);
      t = GetTrackByIndex(a, GetCurrentTrack(a));
      EXPECT_EQ(t->si_MixSettings.eq.bands[1].gain, gain) << "Undo takes the dialog's edit back";
      EXPECT_EQ(t->si_MixSettings.echo.feedback, feedback);
      EXPECT_EQ(t->si_MixSettings.pan, 1000) << "and only the dialog's";
    }
    tmpl_->CloseAllDocuments(TRUE);
  }
  GetEffectSlotHooks() = saved;
}

TEST_F(DocCommandsTest, ForeignMonitoringItemsAreAlwaysDisabled) {
  Windowed(Ramp("mon", 100));
  SetSettingsFlags(1, flags1_ & ~kFlagsEnablingRules);
  for (uint32_t id : {39697u, 39699u, 39700u, 39719u, 42324u}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(33746 /* no rule here */) || FindDocCommand(33746) == nullptr);
  EXPECT_TRUE(Enabled(32871));  // a processing command, enabled while the rules are off
}

// The crossfade commands of the object menu act on the first selected
// object and its predecessor, each one undo step: the shape on both sides,
// the asymmetric and active marks checked as the flags are, crossfade off
// cutting the predecessor where its fade-out began, and Undo putting the
// crossfade back.
TEST_F(DocCommandsTest, CrossfadeCommandsOfTheObjectMenu) {
  ProjektInfo* source = Ramp("xfsrc", 60000);
  ProjektInfo* a = Windowed(Arrangement("xfarr", 1, 44100, 60000));
  PlayListEntry* e = edittest::PlaceObject(a, source, 0, 0, 0, 20000, false);
  PlayListEntry* l = edittest::PlaceObject(a, source, 0, 12000, 30000, 50000, true);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(l, nullptr);
  l->ple_Flags |= kObjectAutoCrossfade;
  l->ple_FadeIn = 8000;
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  UpdateTrackObjectFades(a, track);
  ASSERT_EQ(e->ple_EffEndZeit, 20000);
  ASSERT_TRUE(Enabled(33642));
  EXPECT_TRUE(Checked(33642));
  EXPECT_FALSE(Checked(33597));

  Send(39779);
  EXPECT_EQ(l->ple_FadeShape[0], 100);
  EXPECT_EQ(e->ple_FadeShape[1], 100);
  // The first edit's history holds the state before it too; each further
  // command adds one step.
  const int32_t steps = a->pi_UndoCount;
  Send(39780);
  EXPECT_EQ(l->ple_FadeShape[0], -100);
  EXPECT_EQ(e->ple_FadeShape[1], -100);
  EXPECT_EQ(a->pi_UndoCount, steps + 1);

  Send(33597);
  EXPECT_TRUE(Checked(33597));
  Send(33597);
  EXPECT_FALSE(Checked(33597));

  Send(33642);
  EXPECT_FALSE(Checked(33642));
  // The list may have been rebuilt from the undo snapshot: look again.
  e = ListFirstAs<PlayListEntry>(&track->si_Objects);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ple_EndZeit, 12000);
  EXPECT_EQ(e->ple_FadeOut, 0);
  Send(32968);  // undo
  l = FindSelectedObject(a);
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l->ple_Flags & kObjectAutoCrossfade, 0u);
  EXPECT_TRUE(Checked(33642));
  // Without a selected object the commands are off and change nothing.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      o->ple_Flags &= ~kObjectSelected;
  EXPECT_FALSE(Enabled(33642));
  const int32_t before = a->pi_UndoCount;
  Send(39778);
  EXPECT_EQ(a->pi_UndoCount, before);
}

// The plug-in slot items, disc burning and the crossfade and object editor
// items are offered only where they could act: an object's slots with an
// object selected in an arrangement, a track's slots in an arrangement,
// burning unless crossfades are being edited, the crossfade item only then,
// the object editor's, track plug-in editor's and surround items not for a
// wave project. Where they are disabled
// a click by shortcut says nothing.
TEST_F(DocCommandsTest, PluginSlotsAndBurningAreOfferedOnlyWhereTheyCouldAct) {
  ProjektInfo* source = Ramp("slotsrc", 5000);
  ProjektInfo* wave = Windowed(Ramp("slotwave", 2000));
  ProjektInfo* bare = Windowed(Arrangement("slotbare", 2, 44100, 10000));
  ProjektInfo* chosen = Windowed(Arrangement("slotchosen", 2, 44100, 10000));
  PlayListEntry* o = edittest::PlaceObject(chosen, source, 1, 1000, 0, 3000, false);
  ASSERT_NE(o, nullptr);
  o->ple_Flags |= kObjectSelected;
  ProjektInfo* fading = Windowed(Arrangement("slotfading", 1, 44100, 10000));
  fading->pi_Flags |= 0x20000;  // crossfade editing
  struct Case {
    ProjektInfo* project;
    bool objectSlots, trackSlots, burn;
  };
  for (const Case& c : {Case{wave, false, false, true}, Case{bare, false, true, true},
                        Case{chosen, true, true, true}, Case{fading, false, true, false}}) {
    SCOPED_TRACE(c.project->pi_Name);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.project->pi_Window));
    for (uint32_t id : {36761u, 36768u, 36775u}) EXPECT_EQ(Enabled(id), c.objectSlots) << id;
    for (uint32_t id : {36781u, 36790u, 36799u}) EXPECT_EQ(Enabled(id), c.trackSlots) << id;
    // The ids beside the fifteen object and nineteen track slots are not the document's.
    for (uint32_t id : {36760u, 36776u, 36780u, 36800u}) EXPECT_EQ(FindDocCommand(id), nullptr) << id;
    EXPECT_EQ(Enabled(33183), c.burn);
    EXPECT_EQ(Enabled(39747), !c.burn) << "the crossfade item follows the mark";
    EXPECT_EQ(Enabled(32921), c.project != wave);
    for (uint32_t id : {33437u, 33536u, 33796u}) EXPECT_EQ(Enabled(id), c.project != wave) << id;
    for (uint32_t id : {36761u, 36781u, 33183u, 39747u, 32921u, 33437u, 33536u, 33796u}) {
      if (Enabled(id)) continue;
      const ProjectState before = State(c.project);
      const size_t messages = Messages().size();
      Send(id);
      EXPECT_EQ(Messages().size(), messages) << id;
      EXPECT_EQ(State(c.project), before) << id;
    }
  }
}

// The exports are not offered while nothing could be written: an empty wave
// project. An arrangement and a wave project with content offer them.
TEST_F(DocCommandsTest, ExportsAreOfferedOnlyForSomethingToWrite) {
  ProjektInfo* empty = Windowed(Ramp("exportempty", 0));
  ProjektInfo* full = Windowed(Ramp("exportfull", 2000));
  ProjektInfo* vip = Windowed(Arrangement("exportvip", 1, 44100, 10000));
  for (ProjektInfo* p : {empty, full, vip}) {
    SCOPED_TRACE(p->pi_Name);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    for (uint32_t id : {33003u, 33269u, 33518u, 33554u, 33555u, 33558u, 33726u, 39688u, 42240u}) {
      EXPECT_EQ(Enabled(id), p != empty) << id;
    }
  }
}

// Normalize is offered for a wave and for an arrangement with objects, not
// for an empty arrangement; in an arrangement without a selection it takes
// the first object of the first track that has one.
TEST_F(DocCommandsTest, NormalizeIsOfferedWhereThereIsSomethingToNormalize) {
  ProjektInfo* wave = Windowed(Ramp("normwave", 2000));
  ProjektInfo* empty = Windowed(Arrangement("normempty", 2, 44100, 10000));
  ProjektInfo* vip = Windowed(Arrangement("normvip", 2, 44100, 10000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 1, 1000, 0, 2000, false);
  ASSERT_NE(o, nullptr);
  const struct {
    ProjektInfo* p;
    bool offered;
  } cases[] = {{wave, true}, {empty, false}, {vip, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p->pi_Name);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.p->pi_Window));
    EXPECT_EQ(Enabled(32873), c.offered);
  }
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  ASSERT_EQ(o->ple_Flags & kObjectSelected, 0u);
  Send(32873);
  EXPECT_NE(o->ple_Flags & kObjectSelected, 0u) << "the first object is taken";
}

// An effect, an erase and an insertion of silence, each undone and redone
// three times through the Undo and Redo commands: the bytes and the length
// come back exactly every time.
TEST_F(DocCommandsTest, WaveUndoAndRedoRestoreEveryEditByteForByte) {
  struct Case {
    const char* name;
    uint32_t edit;
  };
  for (const Case& c : {Case{"invert", 32870u}, Case{"erase", 32804u}, Case{"silence", 32807u},
                        Case{"louder", 32869u}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 4000));
    Range(p, 1000, 1500);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const std::vector<int16_t> original = Values(p);
    ASSERT_TRUE(Enabled(c.edit));
    Send(c.edit);
    const std::vector<int16_t> edited = Values(p);
    ASSERT_NE(edited, original);
    ASSERT_EQ(p->pi_WaveUndoCount, 1);
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(Enabled(32968));
      Send(32968);
      EXPECT_EQ(Values(p), original) << "round " << round;
      EXPECT_EQ(p->pi_Length, static_cast<int64_t>(original.size()));
      EXPECT_FALSE(Enabled(32968));
      ASSERT_TRUE(Enabled(32969));
      Send(32969);
      EXPECT_EQ(Values(p), edited) << "round " << round;
      EXPECT_FALSE(Enabled(32969));
    }
    GetWaveEditSettings().insertSilenceSamples = 0;
  }
}

// No room for the undo file in the temporary folder: the user is asked
// whether to go on without undo, give up the edit or choose another folder.
// A chosen folder with room takes the undo file (and stays the temporary
// folder); a chosen folder without room brings the question again; a
// cancelled choice gives up the edit as Cancel does.
TEST_F(DocCommandsTest, NoRoomForTheUndoFileLetsTheUserChooseAnotherFolder) {
  const std::string full = Folder() + "fulltemp/", fullToo = Folder() + "fullothertemp/",
                    roomy = Folder() + "roomytemp/";
  for (const std::string& f : {full, fullToo, roomy}) std::filesystem::create_directories(f);
  const std::string savedSetting = Settings().TempFilePath;
  // The values an inversion of the range gives, on a disk with room.
  ProjektInfo* model = Windowed(Ramp("roommodel", 4000, true));
  const std::vector<int16_t> original = Values(model);
  Range(model, 1000, 1500);
  Send(32870);
  const std::vector<int16_t> inverted = Values(model);
  ASSERT_NE(inverted, original);
  CloseProjekt(model, 0);
  ui::testing::Pump();

  constexpr int kGoOn = 0, kGiveUp = 1, kOtherFolder = 2;
  struct Case {
    const char* name;
    std::vector<int> answers;          // to the question, in order
    std::vector<std::string> folders;  // chosen folders, "" = chooser cancelled
    bool edited, undoable;
    std::string tempBase;  // the temporary base folder afterwards
  };
  const Case cases[] = {
      {"continue", {kGoOn}, {}, true, false, full},
      {"cancel", {kGiveUp}, {}, false, false, full},
      {"folder with room", {kOtherFolder}, {roomy}, true, true, roomy},
      {"folder choice cancelled", {kOtherFolder}, {""}, false, false, full},
      {"full folder, then one with room", {kOtherFolder, kOtherFolder}, {fullToo, roomy}, true, true, roomy},
      {"full folder, then continue", {kOtherFolder, kGoOn}, {fullToo}, true, false, fullToo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTempFilesSetting(full);
    Settings().TempFilePath = full;
    std::vector<std::string> folders = c.folders;
    std::vector<std::string> titles, starts;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind != ui::DialogQuestion::Kind::kFolder) return std::nullopt;
      titles.push_back(q.text);
      starts.push_back(q.initialFolder);
      if (folders.empty()) return 0;
      const std::string chosen = folders.front();
      folders.erase(folders.begin());
      if (chosen.empty()) return 0;
      q.paths = {chosen};
      return 1;
    });
    ProjektInfo* p = Windowed(Ramp("roomy", 4000, true));
    Range(p, 1000, 1500);
    for (int a : c.answers) bridge_->bridge.QueueRequesterAnswer(a);
    const size_t asked = Messages().size();
    {
      platform::ScopedFullFolder noRoom(full);
      platform::ArmFullFolder(fullToo);
      Send(32870);
    }
    ui::SetDialogAnswerer({});
    std::vector<std::string> questions = Messages();
    questions.erase(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(asked));
    ASSERT_EQ(questions.size(), c.answers.size());
    for (const std::string& q : questions)
      EXPECT_EQ(q, "Not enough free disk space to build the Undo file for your Wave Project.\n"
                   "Should I build the Undo file on an other hard disk partition ?");
    EXPECT_TRUE(folders.empty()) << "every chosen folder was asked for";
    for (size_t i = 0; i < titles.size(); ++i) {
      EXPECT_EQ(titles[i], "Path for temporary files...");
      EXPECT_EQ(starts[i] + "/", i == 0 ? full : c.folders[i - 1]) << "it starts at the temporary folder in force";
    }
    EXPECT_EQ(Values(p), c.edited ? inverted : original);
    EXPECT_EQ(p->pi_WaveUndoCount, c.undoable ? 1 : 0);
    EXPECT_EQ(GetTempFilesSetting(), c.tempBase);
    EXPECT_EQ(Settings().TempFilePath, c.tempBase);
    if (c.undoable) {
      // The undo file lies in the chosen folder, and Undo brings the values back.
      int files = 0;
      for (const auto& e : std::filesystem::recursive_directory_iterator(roomy))
        files += e.is_regular_file() && e.path().extension() == ".wav" &&
                 e.path().filename().string().rfind("roomy_", 0) == 0;
      EXPECT_GE(files, 1);
      ASSERT_TRUE(Enabled(32968));
      Send(32968);
      EXPECT_EQ(Values(p), original);
      Send(32969);
      EXPECT_EQ(Values(p), inverted);
    } else {
      EXPECT_FALSE(Enabled(32968));
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  SetTempFilesSetting("");
  Settings().TempFilePath = savedSetting;
}


// The folder chooser the no-room question opens: a real window, whose
// status line tells the free space of the folder it starts in. It is read
// once its modal loop runs, so neither the clock nor the machine's load
// decides whether the cancel reaches it.
TEST_F(DocCommandsTest, TheTemporaryFolderChooserShowsTheFreeSpaceWhereItStarts) {
  std::string folder = Folder();
  ui::SetDialogAnswerer({});
  HWND chooser = nullptr;
  std::string status, title;
  ui::testing::ModalGuard guard([&](HWND dlg) {
    chooser = dlg;
    char text[256] = {};
    GetWindowText(GetDlgItem(dlg, kFolderStatusId), text, sizeof text);
    status = text;
    GetWindowText(GetDlgItem(dlg, kFolderTitleId), text, sizeof text);
    title = text;
    SendMessage(dlg, BFFM_RX_PRESS, IDCANCEL, 0);
  });
  EXPECT_FALSE(BrowseForFolder(1101, &folder, nullptr, nullptr));
  EXPECT_EQ(guard.watchdogFired(), 0);
  EXPECT_EQ(folder, Folder()) << "a cancelled choice leaves the folder";
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(title, "Path for temporary files...");
  // Other programs write meanwhile: the unit of the free space is compared.
  const std::string now = FormatByteSize(platform::GetDiskFreeBytes(Folder()));
  const std::string unit = now.substr(now.rfind(' '));
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), ' ');
  EXPECT_NE(status.find(unit + " free    "), std::string::npos) << status;
}

// The status line is the free space of the very folder the chooser starts
// in (a folder that is full shows none), followed by the caller's text.
TEST_F(DocCommandsTest, TheFolderChoosersStatusIsTheStartFoldersFreeSpaceAndTheCallersText) {
  std::string folder = Folder();
  ui::SetDialogAnswerer({});
  std::string status;
  ui::testing::ModalGuard guard([&](HWND dlg) {
    char text[256] = {};
    GetWindowText(GetDlgItem(dlg, kFolderStatusId), text, sizeof text);
    status = text;
    SendMessage(dlg, BFFM_RX_PRESS, IDCANCEL, 0);
  });
  {
    platform::ScopedFullFolder full(Folder());
    EXPECT_FALSE(BrowseForFolder(1101, &folder, "needs 12 MB", nullptr));
  }
  EXPECT_EQ(guard.watchdogFired(), 0);
  EXPECT_EQ(status, " " + FormatByteSize(0) + " free    needs 12 MB");
}

// The bytes of a track's first overview level.
std::vector<uint8_t> OverviewBytes(SampleInfo* s) {
  SampleInfo* peak = s->si_Peak;
  if (peak == nullptr) return {};
  WriteAllPagesForSI(nullptr, peak, 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(peak->si_Size * peak->si_Width));
  EXPECT_TRUE(ReadSampleValues(peak, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
  return bytes;
}

// What the overview holds when it is computed again from the track's values.
std::vector<uint8_t> RebuiltOverviewBytes(SampleInfo* s) {
  std::vector<uint8_t> values(static_cast<size_t>(s->si_Size * s->si_Width));
  EXPECT_TRUE(ReadSampleValues(s, 0, values.data(), static_cast<int64_t>(values.size())));
  UpdatePeaksFromBuffer(s, 0, s->si_Size, values.data());
  return OverviewBytes(s);
}

// An undo and a redo exchange the range with its copy and the overview
// follows the values: whether the range starts on an overview entry (its
// entries travel with the values) or not (they are computed again), and
// whether it ends inside one. Compared with the overview computed afresh.
TEST_F(DocCommandsTest, TheOverviewFollowsTheValuesThroughUndoAndRedo) {
  struct Case {
    const char* name;
    bool disk, stereo;
    int64_t left, right;
  };
  for (const Case& c : {Case{"mono-aligned", false, false, 1024, 3000}, Case{"mono-inside", false, false, 1000, 3000},
                        Case{"stereo-aligned", false, true, 1024, 2944}, Case{"stereo-inside", false, true, 1100, 2900},
                        Case{"disk-aligned", true, true, 1280, 3001}, Case{"disk-whole", true, false, 0, 4000}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 4000, c.disk, c.stereo));
    SampleInfo* s = GetProjektSample(p, 0);
    ASSERT_NE(s->si_Peak, nullptr);
    const std::vector<uint8_t> original = RebuiltOverviewBytes(s);
    Range(p, c.left, c.right);
    Send(32869);  // louder
    const std::vector<uint8_t> louder = OverviewBytes(s);
    ASSERT_NE(louder, original);
    for (int round = 0; round < 2; ++round) {
      Send(32968);
      EXPECT_EQ(OverviewBytes(s), original) << "undo, round " << round;
      EXPECT_EQ(RebuiltOverviewBytes(s), original);
      Send(32969);
      EXPECT_EQ(OverviewBytes(s), louder) << "redo, round " << round;
      EXPECT_EQ(RebuiltOverviewBytes(s), louder);
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// Every track's values as the store holds them (its cached pages written
// first), a track at a time: read past the cursors an edit writes with.
std::vector<std::vector<uint8_t>> StoredTrackBytes(ProjektInfo* p) {
  std::vector<std::vector<uint8_t>> all;
  for (int t = 0; t < 8; ++t) {
    SampleInfo* s = GetProjektSample(p, t);
    if (s == nullptr) break;
    WriteAllPagesForSI(nullptr, s, 0);
    std::vector<uint8_t> v(static_cast<size_t>(s->si_Size * (s->si_Bits / 8)));
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    all.push_back(std::move(v));
  }
  return all;
}

// The first byte where two overview copies differ, -1 when they are equal
// (a longer one differs where the shorter ends).
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (ia == a.end() && ib == b.end()) return -1;
  return ia - a.begin();
}

// Both stored overview levels against the ones computed afresh from the
// values (which then replace them).
void ExpectOverviewsOfTheValues(SampleInfo* s, const char* when) {
  const std::vector<uint8_t> first = OverviewBytes(s), upper = OverviewBytes(s->si_Peak);
  EXPECT_EQ(FirstDifference(first, RebuiltOverviewBytes(s)), -1) << when << ", first level";
  EXPECT_EQ(FirstDifference(upper, RebuiltOverviewBytes(s->si_Peak)), -1) << when << ", upper level";
}

// Both overview levels (the upper one is made from the first) follow an
// undo and a redo, or the wave would show the audio of before, a long one
// zoomed far out too: after every step each level equals the one computed
// afresh from the values, and an undo gives back the levels the project
// had, to their last unit that the wave's end cuts short. Edits that keep
// the length and edits that change it, ranges from frame 0, from frame 1
// and off the overview's units, mono and stereo.
TEST_F(DocCommandsTest, TheUpperOverviewLevelFollowsUndoAndRedo) {
  struct Case {
    const char* edit;
    uint32_t id;
    bool stereo;
    int64_t left, right;
  };
  std::vector<Case> cases{{"louder", 32869, false, 70000, 250000}, {"louder", 32869, true, 1, 16385},
                          {"louder", 32869, true, 16384, 32768}};
  const std::pair<const char*, uint32_t> lengthEdits[] = {
      {"erase", 32804}, {"silence", 32807}, {"halve", 32952}, {"double", 32951}};
  const std::pair<int64_t, int64_t> ranges[] = {{0, 150000}, {1, 150001}, {70001, 250003}};
  for (const auto& [edit, id] : lengthEdits) {
    for (const bool stereo : {false, true}) {
      for (const auto& [left, right] : ranges) cases.push_back(Case{edit, id, stereo, left, right});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << (c.stereo ? " stereo " : " mono ") << c.left << "-" << c.right);
    ProjektInfo* p = Windowed(Ramp("upper", 400037, false, c.stereo));
    SampleInfo* s = GetProjektSample(p, 0);
    ASSERT_NE(s->si_Peak, nullptr);
    ASSERT_NE(s->si_Peak->si_Peak, nullptr);
    const std::vector<uint8_t> originalFirst = RebuiltOverviewBytes(s);
    const std::vector<uint8_t> original = RebuiltOverviewBytes(s->si_Peak);
    Range(p, c.left, c.right);
    GetWaveEditSettings().insertSilenceSamples = 70000;
    Send(c.id);
    GetWaveEditSettings().insertSilenceSamples = 0;
    ASSERT_EQ(p->pi_WaveUndoCount, 1);
    ExpectOverviewsOfTheValues(s, "edit");
    const std::vector<uint8_t> edited = OverviewBytes(s->si_Peak);
    ASSERT_NE(edited, original);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      Send(32968);
      EXPECT_EQ(FirstDifference(OverviewBytes(s), originalFirst), -1) << "undo, first level";
      EXPECT_EQ(FirstDifference(OverviewBytes(s->si_Peak), original), -1) << "undo, upper level";
      ExpectOverviewsOfTheValues(s, "undo");
      Send(32969);
      EXPECT_EQ(FirstDifference(OverviewBytes(s->si_Peak), edited), -1) << "redo";
      ExpectOverviewsOfTheValues(s, "redo");
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// What a wave holds: every track's values and both overview levels.
struct WaveBytes {
  int64_t length = 0;
  std::vector<std::vector<uint8_t>> values, first, upper;
  bool operator==(const WaveBytes&) const = default;
};
WaveBytes BytesOf(ProjektInfo* p) {
  WaveBytes b;
  b.length = p->pi_Length;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    WriteAllPagesForSI(nullptr, s, 0);
    std::vector<uint8_t> v(static_cast<size_t>(s->si_Size * s->si_Width));
    EXPECT_TRUE(v.empty() || ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    b.values.push_back(std::move(v));
    b.first.push_back(OverviewBytes(s));
    b.upper.push_back(s->si_Peak != nullptr ? OverviewBytes(s->si_Peak) : std::vector<uint8_t>{});
  }
  return b;
}
// Where two states differ, for the failure message.
std::string Difference(const WaveBytes& a, const WaveBytes& b) {
  if (a.length != b.length) return "length " + std::to_string(a.length) + " against " + std::to_string(b.length);
  if (a.values != b.values) return "values";
  if (a.first != b.first) return "first overview level";
  if (a.upper != b.upper) return "upper overview level";
  return "";
}

// Every command that edits a wave, sent through the window as a user
// would (its dialog answered with OK), on a wave whose range starts and
// ends off the overview's units: what it changed it took as one step; the
// undo gives back the values and both overview levels of before, byte for
// byte, and the redo those of after; each state's overview is the one the
// values give. Mono and stereo. (The bit resolution, 32914, is left out:
// a stereo conversion in place writes its overview under the range of
// before; BitResolutionAndTheDestructiveViewFromTheMenu covers its values.)
TEST_F(DocCommandsTest, EveryWaveEditComesBackWithBothOverviewLevelsThroughUndoAndRedo) {
  InstallOfflineSpectralDialogs();
  GetWaveEditSettings().insertSilenceSamples = 20011;
  const uint32_t edits[] = {32804, 33798, 57635, 33799, 32806, 32807, 57637, 33797, 32922, 32929, 33893, 32967,
                            32867, 32868, 32869, 32870, 32871, 32872, 32920, 32936, 32951, 32952, 33006,
                            33197, 33257, 33260, 33264, 33265, 33309, 33992, 39732, 226,   33322, 32914};
  ui::testing::ModalGuard guard([](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }, 5000);
  // The bit resolution changes in place: 12 bits keep the width of 16.
  SetConvertBitsDialog([](int) { return 12; });
  int edited = 0;
  for (const bool stereo : {false, true}) {
    for (const uint32_t id : edits) {
      SCOPED_TRACE(testing::Message() << id << (stereo ? " stereo" : " mono"));
      ProjektInfo* p = Windowed(Ramp("every", 60001, false, stereo));
      ASSERT_NE(p, nullptr);
      // A clip for the commands that take one: a copy changes nothing.
      Range(p, 30001, 33003);
      Send(57634);
      // The copy's clip window came to the front.
      frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
      // The ramp was written past the overview: both levels made from it.
      (void)RebuiltOverviewBytes(GetProjektSample(p, 0));
      (void)RebuiltOverviewBytes(GetProjektSample(p, 0)->si_Peak);
      Range(p, 1001, 40003);
      const WaveBytes before = BytesOf(p);
      const int32_t steps = p->pi_WaveUndoCount;
      if (Enabled(id)) Send(id);
      const WaveBytes after = BytesOf(p);
      if (after == before && p->pi_WaveUndoCount == steps) {
        CloseProjekt(p, 0);
        ui::testing::Pump();
        continue;  // nothing to do on this wave (a mono wave has no channels to swap)
      }
      ++edited;
      ASSERT_EQ(p->pi_WaveUndoCount, steps + 1) << "an edit that changed the wave took no step";
      ExpectOverviewsOfTheValues(GetProjektSample(p, 0), "after the edit");
      const WaveBytes edit = BytesOf(p);
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(Enabled(32968));
        Send(32968);
        EXPECT_EQ(Difference(BytesOf(p), before), "") << "undo";
        ASSERT_TRUE(Enabled(32969));
        Send(32969);
        EXPECT_EQ(Difference(BytesOf(p), edit), "") << "redo";
      }
      CloseProjekt(p, 0);
      ui::testing::Pump();
    }
  }
  SetConvertBitsDialog(nullptr);
  EXPECT_EQ(guard.watchdogFired(), 0);
  EXPECT_GT(edited, 42);
  GetWaveEditSettings().insertSilenceSamples = 0;
}

// A bit resolution changed in place comes back with Undo and goes again
// with Redo, with the track's value range: a 16-bit wave must not stay
// marked as 12 bits, nor its overview be bounded by the 12-bit range.
TEST_F(DocCommandsTest, UndoOfABitConversionInPlaceBringsBackTheResolution) {
  SetConvertBitsDialog([](int) { return 12; });
  for (const bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    ProjektInfo* p = Windowed(Ramp("bits", 3000, false, stereo));
    SampleInfo* s = GetProjektSample(p, 0);
    const std::vector<int16_t> before = Values(p);
    ASSERT_EQ(s->si_Bits, 16);
    Send(32914);
    const std::vector<int16_t> converted = Values(p);
    ASSERT_NE(converted, before);
    EXPECT_EQ(s->si_Bits, 12);
    EXPECT_EQ(s->si_MaxValue, 2047);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      Send(32968);
      EXPECT_EQ(Values(p), before);
      EXPECT_EQ(s->si_Bits, 16);
      EXPECT_EQ(s->si_MinValue, -32768);
      EXPECT_EQ(s->si_MaxValue, 32767);
      Send(32969);
      EXPECT_EQ(Values(p), converted);
      EXPECT_EQ(s->si_Bits, 12);
      EXPECT_EQ(s->si_MinValue, -2048);
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  SetConvertBitsDialog(nullptr);
}

// Phase inversion of one channel on takes of one and two channels: where
// the channel is there its values turn and one step undoes it; the right
// channel of a mono take is not there, so nothing changes and no step is
// taken that Undo would spend on nothing.
TEST_F(DocCommandsTest, InvertingAChannelTheTakeLacksTakesNoStep) {
  struct Case {
    uint32_t id;
    bool stereo;
    bool changes;
  };
  for (const Case& c : {Case{33265u, false, false}, Case{33265u, true, true}, Case{33264u, false, true},
                        Case{33264u, true, true}, Case{32870u, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.id << (c.stereo ? " stereo" : " mono"));
    ProjektInfo* p = Windowed(Ramp("onechannel", 4000, false, c.stereo));
    Range(p, 100, 900);
    const std::vector<int16_t> before = Values(p);
    const int32_t steps = p->pi_WaveUndoCount;
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    if (!c.changes) {
      EXPECT_EQ(Values(p), before);
      EXPECT_EQ(p->pi_WaveUndoCount, steps) << "a step that undoes nothing";
    } else {
      EXPECT_NE(Values(p), before);
      ASSERT_EQ(p->pi_WaveUndoCount, steps + 1);
      Send(32968);
      EXPECT_EQ(Values(p), before);
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// The overview worker rebuilds a long wave's overview in the background
// while the user undoes and redoes an edit of the whole wave: once both
// are done each level is the one the values give, and the values are the
// step's, whichever of the two reached a block first.
TEST_F(DocCommandsTest, TheOverviewWorkerBuildingDuringAnUndoLeavesTheOverviewOfTheValues) {
  ProjektInfo* p = Windowed(Ramp("worker", 600007, true, true));
  SampleInfo* s = GetProjektSample(p, 0);
  const std::vector<int16_t> original = Values(p);
  Range(p, 3, 1500001);
  Send(32869);  // louder
  const std::vector<int16_t> louder = Values(p);
  ASSERT_NE(louder, original);
  EnableOverviewWorker(true);
  struct WorkerOff {
    ~WorkerOff() {
      EnableOverviewWorker(false);
      EXPECT_TRUE(WaitOverviewWorkerEnd(20000));
    }
  } workerOff;
  for (int round = 0; round < 3; ++round) {
    for (const uint32_t step : {32968u, 32969u}) {
      SCOPED_TRACE(testing::Message() << (step == 32968u ? "undo" : "redo") << ", round " << round);
      ScheduleOverviewUpdate(p, s);
      // Let the worker begin, then take the step while it reads.
      for (int i = 0; i < 200 && !(p->pi_StateFlags & kPiStateOverviewBusy); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      Send(step);
      // The worker runs at the lowest priority: on a loaded machine it may take a while.
      for (int i = 0; i < 3000 && ((s->si_Flags3 & kSiOverviewPending) || (p->pi_StateFlags & kPiStateOverviewBusy));
           ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_FALSE(s->si_Flags3 & kSiOverviewPending) << "the worker never finished";
      EXPECT_EQ(Values(p), step == 32968u ? original : louder);
      ExpectOverviewsOfTheValues(s, "after the worker");
    }
  }
}

// The overview worker rebuilds a long wave's overview in the background
// while the user edits it: in place, shorter, longer. Once the worker is
// done each level is the one the values give, and the edit's undo still
// brings back the values of before.
// Long moves inside a stereo file go to the disk layer's block copy, whose
// steps begin wherever the moved run begins; the overview of the moved
// values must still stand for whole units, through the edit and its undo.
TEST_F(DocCommandsTest, ALongMoveOnDiskKeepsTheOverviewOfTheValues) {
  struct Case {
    const char* name;
    bool stereo;
    uint32_t edit;
    int64_t left, right;
  };
  GetWaveEditSettings().insertSilenceSamples = 70001;
  const int64_t blockCopies = BlockCopyCount();
  for (const Case& c : {Case{"insert", true, 32807u, 3, 500001}, Case{"erase", true, 32804u, 3, 400004},
                        Case{"erase-mono", false, 32804u, 77, 700077}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 1000003, true, c.stereo));
    SampleInfo* s = GetProjektSample(p, 0);
    Range(p, c.left, c.right);
    Send(c.edit);
    ExpectOverviewsOfTheValues(s, "after the edit");
    Send(32968);
    ExpectOverviewsOfTheValues(s, "after the undo");
    Send(32969);
    ExpectOverviewsOfTheValues(s, "after the redo");
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  GetWaveEditSettings().insertSilenceSamples = 0;
  EXPECT_GE(BlockCopyCount() - blockCopies, 3) << "the moves went the block way";
}

TEST_F(DocCommandsTest, TheOverviewWorkerBuildingDuringAnEditLeavesTheOverviewOfTheValues) {
  struct Case {
    const char* name;
    uint32_t edit;
  };
  GetWaveEditSettings().insertSilenceSamples = 70001;
  EnableOverviewWorker(true);
  struct WorkerOff {
    ~WorkerOff() {
      EnableOverviewWorker(false);
      EXPECT_TRUE(WaitOverviewWorkerEnd(20000));
      GetWaveEditSettings().insertSilenceSamples = 0;
    }
  } workerOff;
  for (const Case& c : {Case{"louder", 32869u}, Case{"invert", 32870u}, Case{"erase", 32804u},
                        Case{"silence", 32807u}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 600007, true, true));
    SampleInfo* s = GetProjektSample(p, 0);
    const std::vector<int16_t> original = Values(p);
    Range(p, 3, 500001);
    ScheduleOverviewUpdate(p, s);
    // Let the worker begin, then edit while it reads.
    for (int i = 0; i < 200 && !(p->pi_StateFlags & kPiStateOverviewBusy); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Send(c.edit);
    EXPECT_NE(Values(p), original);
    for (int i = 0; i < 3000 && ((s->si_Flags3 & kSiOverviewPending) || (p->pi_StateFlags & kPiStateOverviewBusy));
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(s->si_Flags3 & kSiOverviewPending) << "the worker never finished";
    ExpectOverviewsOfTheValues(s, "after the worker");
    Send(32968);
    EXPECT_EQ(Values(p), original);
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// A disk that refuses every write during an undo and a redo the page
// cache takes: the user hears of each refusing file once for the run of
// refusals, not once for every page the cache had to write, and nothing is
// lost (the disk takes the pages when it has room again).
TEST_F(DocCommandsTest, ADiskThatRefusesWritesDuringAStepIsToldOncePerFile) {
  const int32_t limit = GetPageLimit();
  SetPageLimit(3);  // a long project's pages leave the cache during the step
  ProjektInfo* p = Windowed(Ramp("refused", 1000000, true));
  const std::vector<int16_t> original = Values(p);
  Range(p, 1, 999999);
  Send(32869);  // louder
  const std::vector<int16_t> louder = Values(p);
  ASSERT_NE(louder, original);
  for (const uint32_t step : {32968u, 32969u}) {
    SCOPED_TRACE(step == 32968u ? "undo" : "redo");
    const size_t before = Messages().size();
    {
      platform::ScopedWriteFault full(0);
      Send(step);
      EXPECT_GE(platform::WriteFaultsHit(), 2) << "the step wrote pages while the disk refused";
    }
    std::map<std::string, int> told;
    const std::vector<std::string> messages = Messages();
    for (size_t i = before; i < messages.size(); ++i) {
      const std::string& m = messages[i];
      if (m.find("Writing error in file") != std::string::npos) ++told[m.substr(0, m.find('('))];
    }
    // A file the disk has taken nothing of since it was told is not told again.
    if (step == 32968u) {
      EXPECT_GE(told.size(), 1u) << "the refusal was told";
    }
    for (const auto& [file, times] : told) EXPECT_EQ(times, 1) << file;
    // The disk takes writes again: the step stood in the cache.
    EXPECT_EQ(Values(p), step == 32968u ? original : louder);
  }
  EXPECT_EQ(WriteAllPagesForProjekt(p), 1);
  EXPECT_EQ(Values(p), louder);
  CloseProjekt(p, 0);
  ui::testing::Pump();
  SetPageLimit(limit);
}

// Phase inversion of a stereo range: left only, right only, both.
TEST_F(DocCommandsTest, PhaseInversionTakesTheChannelsOfItsCommand) {
  struct Case {
    uint32_t id;
    bool left, right;
  };
  for (const Case& c : {Case{33264, true, false}, Case{33265, false, true}, Case{32870, true, true}}) {
    SCOPED_TRACE(c.id);
    ProjektInfo* p = Windowed(Ramp("phase", 100, false, true));
    Range(p, 10, 20);
    const std::vector<int16_t> before = Values(p);
    Send(c.id);
    const std::vector<int16_t> after = Values(p);
    for (size_t frame = 0; frame < 100; ++frame) {
      const bool inside = frame >= 10 && frame < 20;
      for (int ch = 0; ch < 2; ++ch) {
        const size_t i = frame * 2 + static_cast<size_t>(ch);
        const bool flips = inside && (ch == 0 ? c.left : c.right);
        const int want = flips ? -before[i] : before[i];
        ASSERT_NEAR(after[i], want, 1) << "frame " << frame << " channel " << ch;
      }
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// Five edits, two undos: the Undo button's list starts at the next undoable
// step and its third item undoes three more; the Redo list then offers the
// five in order, newest last. Before any list the popup ids do nothing.
TEST_F(DocCommandsTest, TheStepListsUndoAndRedoAsManyStepsAsTheChosenItem) {
  ProjektInfo* p = Windowed(Ramp("steps", 1000));
  Range(p, 0, 100);
  const ProjectState untouched = State(p);
  Send(kPopupCommandFirst + 2);
  EXPECT_EQ(State(p), untouched) << "no popup yet";
  std::vector<std::vector<int16_t>> states{Values(p)};
  for (int i = 0; i < 5; ++i) {
    Range(p, i * 100, i * 100 + 100);
    Send(32870);
    states.push_back(Values(p));
  }
  Send(32968);
  Send(32968);
  EXPECT_EQ(Values(p), states[3]);
  EXPECT_EQ(UndoStepMenuItems(p, 0).size(), 3u);
  EXPECT_EQ(UndoStepMenuItems(p, 1).size(), 2u);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(BuildUndoStepMenu(p, 0, &menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuItemID(2), kPopupCommandFirst + 2);
  Send(kPopupCommandFirst + 2);
  EXPECT_EQ(Values(p), states[0]);
  EXPECT_FALSE(Enabled(32968));
  CMenu redo;
  ASSERT_TRUE(redo.CreatePopupMenu());
  ASSERT_TRUE(BuildUndoStepMenu(p, 1, &redo));
  ASSERT_EQ(redo.GetMenuItemCount(), 5u);
  Send(kPopupCommandFirst + 3);  // four redos
  EXPECT_EQ(Values(p), states[4]);
}

// The step lists of a wave project that arrangements play: the chosen
// steps change what their objects play, so every open arrangement using
// the wave is laid out again; one that plays other material is left be.
TEST_F(DocCommandsTest, TheStepListsOfAWaveRefreshTheArrangementsThatPlayIt) {
  ProjektInfo* wave = Windowed(Ramp("stepsused", 1000));
  ProjektInfo* other = Ramp("stepsother", 1000);
  ProjektInfo* user = Windowed(Arrangement("stepsuser", 1, 44100, 5000));
  ProjektInfo* stranger = Windowed(Arrangement("stepsstranger", 1, 44100, 5000));
  ASSERT_NE(edittest::PlaceObject(user, wave, 0, 0, 0, 1000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(stranger, other, 0, 0, 0, 1000, false), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
  SetActiveProject(wave);
  for (int i = 0; i < 3; ++i) {
    Range(wave, i * 100, i * 100 + 100);
    Send(32870);
  }
  ASSERT_EQ(wave->pi_WaveUndoCount, 3);
  std::map<const ProjektInfo*, int> laidOut;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    if ((flags & 1) == 0) ++laidOut[p];
  };
  struct Case {
    const char* name;
    int redo;
    uint32_t item;
  };
  for (const Case& c : {Case{"undo list, third item", 0, 2}, Case{"redo list, second item", 1, 1}}) {
    SCOPED_TRACE(c.name);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(BuildUndoStepMenu(wave, c.redo, &menu));
    laidOut.clear();
    const std::vector<int16_t> before = Values(wave);
    Send(kPopupCommandFirst + c.item);
    EXPECT_NE(Values(wave), before);
    EXPECT_GE(laidOut[user], 1) << "the arrangement playing the wave still shows the old material";
    EXPECT_EQ(laidOut[stranger], 0);
  }
  GetShellHooks().refreshWindow = nullptr;
}

// Every edit of a wave, and Undo and Redo, paint its window and the
// arrangements that play it before the command returns, so that the screen
// never shows the state before the last edit. A wave no arrangement plays
// is cut shorter and longer again.
TEST_F(DocCommandsTest, EditsUndoAndRedoPaintTheWaveAndItsArrangementsAtOnce) {
  const ArrangementEditHooks saved = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  ProjektInfo* played = Windowed(Ramp("paintedwave", 1000));
  ProjektInfo* user = Windowed(Arrangement("paintedarrangement", 1, 44100, 5000));
  ASSERT_NE(edittest::PlaceObject(user, played, 0, 0, 0, 1000, false), nullptr);
  ProjektInfo* alone = Windowed(Ramp("paintedalone", 1000));
  std::map<const ProjektInfo*, int> painted;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    if ((flags & 1) == 0) ++painted[p];
  };
  struct Case {
    const char* name;
    ProjektInfo* wave;
    uint32_t id;
  };
  const Case cases[] = {
      {"Normalise", played, 32873}, {"Phase invert", played, 32870}, {"Undo", played, 32968},
      {"Redo", played, 32969},      {"Delete", alone, 32804},        {"Undo the deletion", alone, 32968},
      {"Redo the deletion", alone, 32969},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.wave->pi_Window));
    SetActiveProject(c.wave);
    Range(c.wave, 100, 400);
    const std::vector<int16_t> before = Values(c.wave);
    painted.clear();
    Send(c.id);
    EXPECT_NE(Values(c.wave), before) << "the command changed nothing";
    EXPECT_GE(painted[c.wave], 1) << "the wave's window still shows the state before";
    if (c.wave == played) {
      EXPECT_GE(painted[user], 1) << "the arrangement playing the wave still shows the state before";
    }
  }
  GetShellHooks().refreshWindow = nullptr;
  GetArrangementEditHooks() = saved;
}

// A pane that showed the whole wave shows the whole of it after a deletion
// and again after its Undo and Redo; a pane that showed a part keeps it.
TEST_F(DocCommandsTest, UndoAndRedoOfADeletionKeepAWholeViewWhole) {
  ProjektInfo* wave = Windowed(Ramp("wholeview", 1000));
  SetActiveProject(wave);
  struct Case {
    const char* name;
    int64_t first, last;  // the pane's section before the deletion
    int64_t deleted[2], undone[2];
  };
  const Case cases[] = {
      {"the whole wave", 0, 1000, {0, 700}, {0, 1000}},
      {"a part before the range", 0, 90, {0, 90}, {0, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewMapping& m = GetProjektSample(wave, 0)->si_Views[0];
    m.vm_First = c.first;
    m.vm_Last = c.last;
    Range(wave, 100, 400);
    Send(32804);
    ASSERT_EQ(wave->pi_Length, 700);
    EXPECT_EQ(std::make_pair(m.vm_First, m.vm_Last), std::make_pair(c.deleted[0], c.deleted[1]));
    Send(32968);
    ASSERT_EQ(wave->pi_Length, 1000);
    EXPECT_EQ(std::make_pair(m.vm_First, m.vm_Last), std::make_pair(c.undone[0], c.undone[1]));
    Send(32969);
    ASSERT_EQ(wave->pi_Length, 700);
    EXPECT_EQ(std::make_pair(m.vm_First, m.vm_Last), std::make_pair(c.deleted[0], c.deleted[1]));
    Send(32968);
  }
}

// A step list acts on the project it was built for, whichever window is
// active when its item arrives; once that project is closed its items do
// nothing, never undoing another project's steps, also not those of a
// project opened later in the closed one's record.
TEST_F(DocCommandsTest, AStepListUndoesTheProjectItWasBuiltFor) {
  enum Owner { kOpen, kClosed, kRecordTakenOver };
  struct Case {
    const char* name;
    Owner owner;
  };
  int n = 0;
  for (const Case& c : {Case{"owner open", kOpen}, Case{"owner closed", kClosed},
                        Case{"owner closed, a new project in its record", kRecordTakenOver}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* owner = Windowed(Ramp(("listowner" + std::to_string(n)).c_str(), 1000));
    ProjektInfo* active = Windowed(Ramp(("listactive" + std::to_string(n++)).c_str(), 1000));
    std::vector<std::vector<int16_t>> ownerStates;
    for (ProjektInfo* p : {owner, active}) {
      frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
      SetActiveProject(p);
      if (p == owner) ownerStates.push_back(Values(p));
      for (int i = 0; i < 3; ++i) {
        Range(p, i * 100, i * 100 + 100);
        Send(32870);
        if (p == owner) ownerStates.push_back(Values(p));
      }
    }
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(BuildUndoStepMenu(owner, 0, &menu));
    if (c.owner == kClosed) {
      CloseProjekt(owner, 0);
      ui::testing::Pump();
    }
    // The project in front when the item arrives.
    ProjektInfo* front = active;
    if (c.owner == kRecordTakenOver) {
      // What the heap may do at any time: the record at the list's address
      // now holds another project, with steps of its own. Every project
      // made gets a serial of its own.
      owner->pi_Serial = NextProjektSerial();
      front = owner;
    }
    frame_->MDIActivate(static_cast<CFrameWnd*>(front->pi_Window));
    SetActiveProject(front);
    const std::vector<int16_t> frontBefore = Values(front);
    const int frontSteps = RangeUndoPosition(front);
    Send(kPopupCommandFirst + 1);  // two undos
    EXPECT_EQ(Values(front), frontBefore) << "the steps of the project in front were taken";
    EXPECT_EQ(RangeUndoPosition(front), frontSteps);
    if (c.owner == kOpen) {
      EXPECT_EQ(Values(owner), ownerStates[1]);
    }
    CloseProjekt(active, 0);
    if (c.owner != kClosed) CloseProjekt(owner, 0);
    ui::testing::Pump();
  }
}

// The Undo drop-down after undos and redos: its first item is the step the
// next Undo applies (not the one just undone), and choosing item k from
// the popup on the screen undoes k + 1 steps from there. The five edits
// alternate their kinds so each item's name tells which step it is.
TEST_F(DocCommandsTest, TheUndoDropDownStartsAtTheNextUndoableStep) {
  GetWaveEditSettings().insertSilenceSamples = 300;
  const uint32_t edits[] = {32804, 32870, 32807, 32804, 32870};  // erase, effect, insert, erase, effect
  struct Case {
    int undos, redos;
    const char* first;  // the name of the list's first step
    size_t items;
    int chosen;  // the item chosen
  };
  const Case cases[] = {
      {0, 0, "Effect", 5, 0}, {1, 0, "Erase", 4, 1}, {2, 0, "Insert", 3, 2},
      {2, 1, "Erase", 4, 0},  {3, 2, "Erase", 4, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.undos << " undos, " << c.redos << " redos");
    ProjektInfo* p = Windowed(Ramp(("dropdown" + std::to_string(n++)).c_str(), 4000));
    std::vector<std::vector<int16_t>> states{Values(p)};
    for (uint32_t edit : edits) {
      Range(p, 500, 800);
      Send(edit);
      states.push_back(Values(p));
    }
    for (int i = 0; i < c.undos; ++i) Send(32968);
    for (int i = 0; i < c.redos; ++i) Send(32969);
    const int at = 5 - c.undos + c.redos;  // the state the project is in
    ASSERT_EQ(Values(p), states[at]);
    const std::vector<std::string> items = UndoStepMenuItems(p, 0);
    ASSERT_EQ(items.size(), c.items);
    EXPECT_EQ(items.front().substr(0, items.front().find('\t')), c.first);
    ui::testing::ModalGuard guard([&](HWND) {
      for (int k = 0; k <= c.chosen; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    ShowUndoStepMenu(p, 0, 300, 300);
    ui::testing::Pump();
    EXPECT_EQ(Values(p), states[at - c.chosen - 1]);
  }
  GetWaveEditSettings().insertSilenceSamples = 0;
}

// The Undo and Redo buttons of the main toolbar, clicked as a user clicks
// them: the body undoes or redoes one step, the arrow lists the steps and
// the chosen item undoes or redoes as many.
TEST_F(DocCommandsTest, TheToolbarsUndoAndRedoButtonsAndTheirArrowsReachTheSteps) {
  ProjektInfo* p = Windowed(Ramp("barsteps", 1000));
  SetActiveProject(p);  // as its view does when it is activated
  std::vector<std::vector<int16_t>> states{Values(p)};
  for (int i = 0; i < 5; ++i) {
    Range(p, i * 100, i * 100 + 100);
    Send(32870);
    states.push_back(Values(p));
  }
  CUniToolBar& bar = frame_->ToolBar(0);
  ui::testing::Pump();
  struct Case {
    const char* name;
    uint32_t button;
    bool arrow;
    int item;  // the list's item chosen (arrow only)
    size_t want;
  };
  for (const Case& c : {Case{"undo", 32968, false, 0, 4}, Case{"redo", 32969, false, 0, 5},
                        Case{"undo list, third item", 32968, true, 2, 2},
                        Case{"redo list, first item", 32969, true, 0, 3}}) {
    SCOPED_TRACE(c.name);
    const int index = bar.CommandToIndex(c.button);
    ASSERT_GE(index, 0);
    RECT r{};
    bar.GetItemRect(index, &r);
    const POINT at{c.arrow ? r.right - 3 : r.left + 4, (r.top + r.bottom) / 2};
    bool listed = false;
    ui::testing::ModalGuard guard([&](HWND) {
      listed = GetTrackingMenuWindow() != nullptr;
      for (int k = 0; k <= c.item; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    ui::testing::Click(bar.m_hWnd, at);
    ui::testing::Pump();
    EXPECT_EQ(listed, c.arrow);
    EXPECT_EQ(Values(p), states[c.want]);
  }
}

// The menu bar's Edit > Undo and Redo, chosen as a user chooses them: each
// undoes or redoes one step of the active project.
TEST_F(DocCommandsTest, TheEditMenusUndoAndRedoReachTheActiveProject) {
  ProjektInfo* p = Windowed(Ramp("menusteps", 1000));
  SetActiveProject(p);
  const std::vector<int16_t> before = Values(p);
  Range(p, 0, 100);
  Send(32870);
  const std::vector<int16_t> after = Values(p);
  ASSERT_NE(after, before);
  CSkinCaptionBar& caption = frame_->CaptionBar();
  ASSERT_EQ(caption.Mnemonics().at(1), 'E');
  struct Case {
    const char* name;
    int item;  // Undo is the popup's first entry, Redo its second
    const std::vector<int16_t>& want;
  };
  for (const Case& c : {Case{"undo", 0, before}, Case{"redo", 1, after}}) {
    SCOPED_TRACE(c.name);
    ui::testing::ModalGuard guard([&](HWND) {
      for (int k = 0; k <= c.item; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    caption.OpenMenuBarPopup(1);
    ui::testing::Pump();
    EXPECT_EQ(Values(p), c.want);
  }
}

// Five edits, three undos, a new edit: the list holds the new step and the
// two oldest; with ten levels the eleventh edit drops the oldest.
TEST_F(DocCommandsTest, ANewEditDropsTheUndoneStepsAndTheLevelsBoundTheList) {
  ProjektInfo* p = Windowed(Ramp("levels", 2000));
  for (int i = 0; i < 5; ++i) {
    Range(p, i * 10, i * 10 + 10);
    Send(32870);
  }
  for (int i = 0; i < 3; ++i) Send(32968);
  Range(p, 500, 510);
  Send(32869);
  EXPECT_EQ(p->pi_WaveUndoCount, 3);
  EXPECT_EQ(UndoStepMenuItems(p, 0).size(), 3u);
  EXPECT_TRUE(UndoStepMenuItems(p, 1).empty());
  GetWaveUndoSettings().physicalUndoLevels = 10;
  for (int i = 0; i < 10; ++i) {
    Range(p, 600 + i * 10, 610 + i * 10);
    Send(32870);
  }
  EXPECT_EQ(p->pi_WaveUndoCount, 10);
}

// The wave project an open arrangement links to keeps its undo to the
// arrangement's snapshots: its edits, through the menu or asked for by an
// operation, take no range step; a declick alone still takes one. Once
// the link is gone every edit takes its step again.
TEST_F(DocCommandsTest, AnEditOfTheWaveAnOpenArrangementLinksTakesNoStepButADeclick) {
  ProjektInfo* vip = Arrangement("linkvip", 1);
  GetWaveEditSettings().insertSilenceSamples = 300;
  struct Case {
    const char* name;
    uint32_t edit;  // a menu command, or 0: the operation asks for a step of `kind`
    int kind;
  };
  const Case cases[] = {
      {"invert", 32870, 0},      {"erase", 32804, 0},  {"insert silence", 32807, 0},
      {"louder", 32869, 0},      {"effect step", 0, kUndoStepEffect},
      {"declick step", 0, 5},    {"draw wave step", 0, 6},
  };
  int n = 0;
  for (const bool linked : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (linked ? ", linked" : ", not linked"));
      ProjektInfo* wave = Windowed(Ramp(("linked" + std::to_string(n++)).c_str(), 4000));
      vip->pi_LinkedWaveProjekt = linked ? wave : nullptr;
      const int want = !linked || c.kind == 5 ? 1 : 0;
      if (c.edit != 0) {
        Range(wave, 1000, 1500);
        const std::vector<int16_t> values = Values(wave);
        ASSERT_TRUE(Enabled(c.edit));
        Send(c.edit);
        EXPECT_NE(Values(wave), values) << "the edit itself goes on";
      } else {
        ProjektInfo* u = CreateUndoProjektForRange(wave, 100, 200, 100, 200, c.kind, 0, 0);
        EXPECT_EQ(u != nullptr, want == 1);
        EXPECT_EQ(ProcessRunFlag.load(), 1) << "a step not taken does not stop the edit";
      }
      EXPECT_EQ(wave->pi_WaveUndoCount, want);
      EXPECT_EQ(Enabled(32968), want == 1) << "Undo offers the step or nothing";
      vip->pi_LinkedWaveProjekt = nullptr;
    }
  }
  GetWaveEditSettings().insertSilenceSamples = 0;
}

// A new object of the wave project the user worked in before: its marked
// range (all of it when nothing is marked) on the track under the
// arrangement's range, at its start; offered only while such a wave is open.
TEST_F(DocCommandsTest, ANewObjectComesFromTheWaveProjectActiveBefore) {
  ProjektInfo* vip = Windowed(Arrangement("from-wave", 2, 44100, 100000));
  EXPECT_FALSE(Enabled(32809)) << "no wave project was active before";
  ProjektInfo* wave = Windowed(Ramp("object-src", 5000));
  Range(wave, 1000, 3000);
  // The project view makes its project the active one when it takes the
  // focus; this window's stand-in view does not, so the test does.
  SetActiveProject(wave);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  ui::testing::Pump();
  SetActiveProject(vip);
  ASSERT_TRUE(Enabled(32809));
  vip->pi_RangeInfo.ri_Left = 20000;
  vip->pi_RangeInfo.ri_Right = 30000;
  vip->pi_RangeInfo.ri_StartChannel = vip->pi_RangeInfo.ri_EndChannel = 1;
  Send(32809);
  const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 1)->si_Objects);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ple_PI, wave);
  EXPECT_EQ(o->ple_StartZeit, 20000);
  EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 2000);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 0)->si_Objects), nullptr);
  EXPECT_EQ(GetActiveProject(), vip) << "the arrangement stays the active project";
  // In one undo step under the name a dropped object's step has.
  ASSERT_EQ(vip->pi_UndoCount, 1);
  EXPECT_EQ(std::string(GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_UndoName)
                .rfind("Creating new object by Drag & Drop\t", 0),
            0u)
      << GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_UndoName;
}

// A track the user adds to an arrangement through the window's commands
// shows the fade and volume handles of its selected objects, as the
// arrangement's first tracks do.
TEST_F(DocCommandsTest, TracksAddedByCommandShowFadeAndVolumeHandles) {
  ProjektInfo* source = Ramp("handles-src", 40000);
  const struct {
    const char* what;
    UINT command;
  } commands[] = {{"tracks under the range, copied", 33320}, {"empty tracks under the range", 33283}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Windowed(Arrangement(c.what, 1, 44100, 40000));
    std::vector<SampleInfo*> before;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) before.push_back(t);
    Range(vip, 1000, 2000);
    Send(c.command);
    SampleInfo* made = nullptr;
    int index = 0, madeIndex = -1;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t), ++index) {
      if (std::find(before.begin(), before.end(), t) == before.end()) {
        made = t;
        madeIndex = index;
      }
    }
    ASSERT_NE(made, nullptr) << "no track added";
    EXPECT_EQ(made->si_Flags2 & (kTrackFadeHandles | kTrackVolumeHandle), kTrackFadeHandles | kTrackVolumeHandle);
    PlayListEntry* o = edittest::PlaceObject(vip, source, madeIndex, 4000, 0, 30000, false);
    ASSERT_NE(o, nullptr);
    o->ple_FadeIn = o->ple_FadeInLen = 4000;
    o->ple_FadeOut = o->ple_FadeOutLen = 4000;
    o->ple_Flags |= kObjectSelected;
    const ViewMapping m{0, 0, 400, 60, 32767.0f, -32768.0f, 0, 40000};
    const ObjectHandles h = ComputeObjectHandles(vip, made, o, &m, 0);
    EXPECT_TRUE(h.Has(kHandleFadeIn));
    EXPECT_TRUE(h.Has(kHandleFadeOut));
    EXPECT_TRUE(h.Has(kHandleVolume));
  }
}

// The commands that add a track, each its own way: the empty track goes
// under the range with the output of the range's first track, the copied
// one there with copies of its objects on the first output, the stereo
// track to the end. Undo takes each away.
TEST_F(DocCommandsTest, EachAddTrackCommandPlacesFillsAndRoutesItsTrack) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* source = Ramp("addtracks-src", 40000);
  const struct Case {
    const char* what;
    UINT command;
    int index;    // where the new track stands
    size_t objects;
    int32_t output;
  } cases[] = {
      {"empty tracks under the range", 33283, 0, 0, 2},
      {"tracks under the range, copied", 33320, 0, 1, 0},
      {"a stereo track at the end", 33321, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Windowed(Arrangement(c.what, 1, 44100, 40000));
    GetTrackByIndex(vip, 0)->si_OutputNumber = 2;
    ASSERT_NE(edittest::PlaceObject(vip, source, 0, 1000, 0, 3000, false), nullptr);
    Range(vip, 1500, 2500);
    vip->pi_RangeInfo.ri_StartChannel = vip->pi_RangeInfo.ri_EndChannel = 0;
    std::vector<SampleInfo*> before;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) before.push_back(t);
    const int32_t undoCount = vip->pi_UndoCount;
    Send(c.command);
    int index = 0, madeIndex = -1;
    SampleInfo* made = nullptr;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t), ++index) {
      if (std::find(before.begin(), before.end(), t) == before.end()) {
        made = t;
        madeIndex = index;
      }
    }
    ASSERT_NE(made, nullptr) << "no track added";
    EXPECT_EQ(madeIndex, c.index);
    EXPECT_EQ(edittest::TrackObjects(vip, madeIndex).size(), c.objects);
    EXPECT_EQ(made->si_OutputNumber, c.output);
    EXPECT_GT(vip->pi_UndoCount, undoCount);
    Send(32968);
    EXPECT_EQ(vip->pi_Mode, 1) << "undo";
  }
}

// The CD track list: each track start with its position and name and the
// length up to the next start (the last one to the arrangement's end);
// without track starts only the count line. Nothing changes.
TEST_F(DocCommandsTest, TheCdTrackListShowsEveryTrackWithItsLength) {
  ProjektInfo* wave = Ramp("tracks-src", 100000);
  ProjektInfo* vip = Windowed(Arrangement("tracks", 1));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 90000, false), nullptr);
  Send(33765);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Das VIP hat 0 TrackMarker\n\n");
  ASSERT_NE(AddCdMarker(vip, 0, 0, "Intro"), nullptr);
  ASSERT_NE(AddCdMarker(vip, 30000, 1, "index"), nullptr);
  ASSERT_NE(AddCdMarker(vip, 40000, 0, "Song"), nullptr);
  const ProjectState before = State(vip);
  Send(33765);
  EXPECT_EQ(Messages().back(),
            "Das VIP hat 2 TrackMarker\n\nT: 1\t0\tIntro\tLen:40000\nT: 2\t40000\tSong\tLen:50000\n");
  EXPECT_EQ(bridge_->bridge.Questions().back().flags, 0x40u) << "an information box";
  EXPECT_EQ(State(vip), before);
  // The list is one text of fewer than 10000 characters: 67 tracks whose
  // lines end at character 9999 are all listed; one character more and the
  // last line is left out.
  struct Case {
    size_t lastName;
    bool lastListed;
  };
  for (const Case& c : {Case{115, true}, Case{116, false}}) {
    SCOPED_TRACE(c.lastName);
    ProjektInfo* many = Windowed(Arrangement(("tracks-" + std::to_string(c.lastName)).c_str(), 1));
    ASSERT_NE(edittest::PlaceObject(many, wave, 0, 101000, 0, 67000, false), nullptr);
    // A header of 28 characters, 66 lines of 149 ("T:nn", six digits, a
    // name of the longest 127, "Len:1000") and a last one of 22 and its name.
    for (int n = 1; n <= 67; ++n) {
      const std::string name(n < 67 ? 127 : c.lastName, static_cast<char>('a' + n % 26));
      ASSERT_NE(AddCdMarker(many, 100000 + n * 1000, 0, name.c_str()), nullptr);
    }
    Send(33765);
    const std::string text = Messages().back();
    EXPECT_EQ(text.rfind("Das VIP hat 67 TrackMarker\n\n", 0), 0u);
    EXPECT_EQ(text.find("T:67\t167000\t") != std::string::npos, c.lastListed);
    EXPECT_NE(text.find("T:66\t166000\t"), std::string::npos);
    EXPECT_EQ(text.size(), c.lastListed ? 9999u : 28u + 66u * 149u);
  }
}

// The arrangement's length is told in CD samples and seconds, counted at
// 44100 per second also for a 48000 Hz project; the command changes nothing.
TEST_F(DocCommandsTest, TheArrangementLengthCountsCdSeconds) {
  ProjektInfo* wave = Ramp("src", 48000 * 3);
  ProjektInfo* vip = Windowed(Arrangement("len48", 1, 48000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 48000 * 3, false), nullptr);
  const ProjectState before = State(vip);
  Send(33764);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("von 144000 Samples, das entspricht 3 Sekunden, entspricht 0 Minuten"),
            std::string::npos)
      << Messages().back();
  EXPECT_EQ(bridge_->bridge.Questions().back().flags, 0x40u) << "an information box";
  EXPECT_EQ(State(vip), before);
  // Whole seconds and minutes of CD samples (2646000 a minute), at and one
  // short of three minutes.
  struct Case {
    int64_t end;
    const char* told;
  };
  const Case cases[] = {
      {7938000, "von 7938000 Samples, das entspricht 180 Sekunden, entspricht 3 Minuten"},
      {7937999, "von 7937999 Samples, das entspricht 179 Sekunden, entspricht 2 Minuten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ProjektInfo* longer = Windowed(Arrangement(("len48-" + std::to_string(c.end)).c_str(), 1, 48000));
    ASSERT_NE(edittest::PlaceObject(longer, wave, 0, c.end - 1000, 0, 1000, false), nullptr);
    Send(33764);
    EXPECT_EQ(Messages().back(), std::string("Das Arrangement hat eine L\xC3\xA4nge ") + c.told);
  }
}

// Halving the samples of a wave project an arrangement plays is refused
// with 21257; the project stays as it was.
TEST_F(DocCommandsTest, HalvingAWaveAnArrangementUsesIsRefused) {
  ProjektInfo* wave = Windowed(Ramp("used", 1000));
  ProjektInfo* vip = Arrangement("user", 1);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 500, false), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
  const ProjectState before = State(wave);
  Send(32952);
  EXPECT_EQ(State(wave), before);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("may not be shortened"), std::string::npos) << Messages().back();
}

// "Remove CD markers and find start markers" takes every CD marker away
// first; the start-marker search belongs to the CD wizard, which refuses.
// The export-monitoring pause command exports nothing.
TEST_F(DocCommandsTest, CdMarkersGoFirstAndThePauseCommandExportsNothing) {
  ProjektInfo* vip = Windowed(Arrangement("cd", 1, 44100, 100000));
  ASSERT_NE(AddCdMarker(vip, 100, 0, "T1"), nullptr);
  ASSERT_NE(AddCdMarker(vip, 5000, 1, "I"), nullptr);
  ASSERT_NE(AddCdMarker(vip, 9000, 2, "P"), nullptr);
  ASSERT_EQ(vip->pi_MarkerCount[0], 3);
  const ProjectState before = State(vip);
  Send(33809);
  EXPECT_EQ(State(vip), before);
  Send(33537);
  EXPECT_EQ(vip->pi_MarkerCount[0], 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("wizard"), std::string::npos) << Messages().back();
}

// The undo options: the dialog shows the run-time settings; OK writes the
// depths and the three switches, a depth outside 1..100 keeps the dialog
// open, Break changes nothing.
TEST_F(DocCommandsTest, TheUndoOptionsDialogWritesItsSwitchesAndDepths) {
  GetWaveUndoSettings().undoFlags = 0x23;
  GetWaveUndoSettings().physicalUndoLevels = 10;
  GetProgramDefaults().undoLevels = 20;
  bool shownRight = false, refusedStayed = false;
  int step = 0;
  ui::win::SetModalLoopHook([&](HWND h) {
    if (step++ > 0) {  // the range message of a refused depth
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
      return;
    }
    shownRight = ::IsDlgButtonChecked(h, 175) == BST_CHECKED && ::IsDlgButtonChecked(h, 176) == BST_CHECKED &&
                 ::IsDlgButtonChecked(h, 179) == BST_UNCHECKED &&
                 ::GetDlgItemString(h, 177) == "20" && ::GetDlgItemString(h, 178) == "10";
    ::SetDlgItemText(h, 178, "0");
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
    refusedStayed = ::IsWindow(h) != FALSE;
    ::SetDlgItemText(h, 178, "25");
    ::SetDlgItemText(h, 177, "7");
    ::CheckDlgButton(h, 175, BST_UNCHECKED);
    ::CheckDlgButton(h, 179, BST_CHECKED);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(ShowUndoOptions(), IDOK);
  ui::win::SetModalLoopHook({});
  EXPECT_TRUE(shownRight);
  EXPECT_TRUE(refusedStayed);
  EXPECT_EQ(GetWaveUndoSettings().physicalUndoLevels, 25);
  EXPECT_EQ(GetProgramDefaults().undoLevels, 7);
  EXPECT_EQ(GetWaveUndoSettings().undoFlags, (0x23u & ~0x1u) | 0x10u);
  EXPECT_FALSE(GetProjectSettings().undoVirtual);

  ui::win::SetModalLoopHook([](HWND h) {
    ::SetDlgItemText(h, 178, "50");
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(ShowUndoOptions(), IDCANCEL);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(GetWaveUndoSettings().physicalUndoLevels, 25);
}

// Each switch of the undo options shows its own bit alone: 0x1 the
// arrangements' undo (175), 0x2 the wave projects' (176), 0x10 RAM
// projects' undo on the disk (179).
TEST_F(DocCommandsTest, EachUndoSwitchShowsItsOwnBit) {
  const uint32_t kept = GetWaveUndoSettings().undoFlags;
  for (const uint32_t bit : {0x0u, 0x1u, 0x2u, 0x10u}) {
    SCOPED_TRACE(bit);
    GetWaveUndoSettings().undoFlags = bit;
    std::vector<int> shown;
    ui::win::SetModalLoopHook([&](HWND h) {
      for (int id : {175, 176, 179}) {
        if (::IsDlgButtonChecked(h, id) == BST_CHECKED) shown.push_back(id);
      }
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowUndoOptions(), IDCANCEL);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(shown, bit == 0x1 ? std::vector<int>{175} : bit == 0x2 ? std::vector<int>{176}
                     : bit == 0x10 ? std::vector<int>{179} : std::vector<int>{});
  }
  GetWaveUndoSettings().undoFlags = kept;
}

// Both undo depths at their bounds and one beyond: 1 and 100 are taken,
// 0 and 101 (and text that is no number) keep the dialog open with the
// range message; the other depth keeps its value.
TEST_F(DocCommandsTest, BothUndoDepthsAreTakenFromOneToOneHundred) {
  const struct Case {
    int field;
    const char* typed;
    bool taken;
  } cases[] = {{177, "1", true},    {177, "100", true},  {177, "0", false}, {177, "101", false},
               {177, "many", false}, {178, "1", true},   {178, "100", true}, {178, "0", false},
               {178, "101", false}, {178, "-5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.typed);
    GetWaveUndoSettings().physicalUndoLevels = 10;
    GetProgramDefaults().undoLevels = 20;
    bool refused = false;
    int step = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      if (step++ > 0) {  // the range message
        refused = true;
        ::SendMessage(h, WM_COMMAND, IDOK, 0);
        return;
      }
      ::SetDlgItemText(h, c.field, c.typed);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
      if (::IsWindow(h) && ui::win::IsInModalLoop(h)) ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowUndoOptions(), c.taken ? IDOK : IDCANCEL);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(refused, !c.taken);
    const int want = c.taken ? std::atoi(c.typed) : 0;
    EXPECT_EQ(GetProgramDefaults().undoLevels, c.field == 177 && c.taken ? want : 20);
    EXPECT_EQ(GetWaveUndoSettings().physicalUndoLevels, c.field == 178 && c.taken ? want : 10);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

int ObjectCount(ProjektInfo* vip) { return static_cast<int>(edittest::TrackObjects(vip).size()); }

// The arrangement's history: choosing an older line makes the arrangement
// that step's state at once; Cancel gives back the state the dialog found;
// OK keeps the chosen one. With RX_GRAB_SCREEN set the screen is grabbed
// while the dialog is open (run under Xvfb to look at it).
TEST_F(DocCommandsTest, TheUndoHistoryShowsTheStepsAndCancelGoesBack) {
  ProjektInfo* wave = Ramp("histsrc", 44100);
  ProjektInfo* vip = Windowed(Arrangement("history", 1, 44100, 44100));
  std::vector<PlayListEntry*> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(edittest::PlaceObject(vip, wave, 0, i * 10000, 0, 5000, false));
  ASSERT_EQ(ObjectCount(vip), 3);
  for (PlayListEntry* o : objects) {
    for (PlayListEntry* other : edittest::TrackObjects(vip)) other->ple_Flags &= ~kObjectSelected;
    o->ple_Flags |= kObjectSelected;
    ASSERT_TRUE(Enabled(32819));
    Send(32819);
  }
  ASSERT_EQ(ObjectCount(vip), 0);
  ASSERT_GE(vip->pi_UndoCount, 3);
  ASSERT_TRUE(Enabled(33383));
  const int lines = vip->pi_UndoCount;
  int listed = -1, selectedAtOpen = -1, objectsAtOldest = -1;
  ui::win::SetModalLoopHook([&](HWND h) {
    HWND list = ::GetDlgItem(h, kUndoHistoryList);
    listed = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    selectedAtOpen = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(lines - 1), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kUndoHistoryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    objectsAtOldest = ObjectCount(vip);
    if (const char* grab = std::getenv("RX_GRAB_SCREEN")) {
      ui::testing::Pump();
      ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "undo-history");
      (void)std::system((std::string("import -window root ") + grab).c_str());
    }
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  Send(33383);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(listed, lines);
  EXPECT_EQ(selectedAtOpen, 0);
  EXPECT_EQ(objectsAtOldest, 3);
  EXPECT_EQ(ObjectCount(vip), 0) << "Cancel goes back";
  EXPECT_EQ(vip->pi_UndoPosition, 0);

  ui::win::SetModalLoopHook([&](HWND h) {
    HWND list = ::GetDlgItem(h, kUndoHistoryList);
    ::SendMessage(list, LB_SETCURSEL, 1, 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kUndoHistoryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  Send(33383);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(vip->pi_UndoPosition, 1);
  EXPECT_EQ(ObjectCount(vip), 1) << "OK keeps the chosen step";
  // The Redo list of the arrangement now offers that one step.
  EXPECT_EQ(UndoStepMenuItems(vip, 1).size(), 1u);
}

// The Undo and Redo buttons' lists of an arrangement: the undo list names
// every step that can still be undone, newest first, down to the oldest;
// its item k goes back k + 1 steps. The redo list then names the undone
// steps, the nearest first, and its last item comes forward to the newest.
TEST_F(DocCommandsTest, TheArrangementsStepListsNameEveryStepAndGoWhereTheItemSays) {
  ProjektInfo* wave = Ramp("listsrc", 44100);
  ProjektInfo* vip = Windowed(Arrangement("steplists", 1, 44100, 44100));
  std::vector<PlayListEntry*> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(edittest::PlaceObject(vip, wave, 0, i * 10000, 0, 5000, false));
  ASSERT_TRUE(DeleteEachInAStepOfItsOwn(vip, objects));
  ASSERT_EQ(ObjectCount(vip), 0);
  ASSERT_EQ(vip->pi_UndoPosition, 0);
  const int n = vip->pi_UndoCount;
  ASSERT_GE(n, 4);
  // Each snapshot named after its place, to see which one an item shows.
  for (int i = 0; i < n; ++i) {
    ProjektInfo* step = GetUndoSnapshotAt(vip, i);
    ASSERT_NE(step, nullptr);
    std::snprintf(step->pi_UndoName, sizeof step->pi_UndoName, "step %d", i);
  }
  std::vector<std::string> undo;
  for (int i = 0; i <= n - 2; ++i) undo.push_back("step " + std::to_string(i));
  EXPECT_EQ(UndoStepMenuItems(vip, 0), undo);
  EXPECT_TRUE(UndoStepMenuItems(vip, 1).empty()) << "nothing undone yet";
  CMenu undoMenu;
  ASSERT_TRUE(undoMenu.CreatePopupMenu());
  ASSERT_TRUE(BuildUndoStepMenu(vip, 0, &undoMenu));
  ASSERT_EQ(undoMenu.GetMenuItemCount(), static_cast<UINT>(n - 1));
  for (UINT k = 0; k < undoMenu.GetMenuItemCount(); ++k)
    EXPECT_EQ(undoMenu.GetMenuItemID(static_cast<int>(k)), kPopupCommandFirst + 1 + k) << k;
  // The second item: two steps back.
  Send(kPopupCommandFirst + 2);
  EXPECT_EQ(vip->pi_UndoPosition, 2);
  EXPECT_EQ(ObjectCount(vip), 2);
  EXPECT_EQ(UndoStepMenuItems(vip, 1), (std::vector<std::string>{"step 1", "step 0"}));
  std::vector<std::string> rest;
  for (int i = 2; i <= n - 2; ++i) rest.push_back("step " + std::to_string(i));
  EXPECT_EQ(UndoStepMenuItems(vip, 0), rest);
  CMenu redoMenu;
  ASSERT_TRUE(redoMenu.CreatePopupMenu());
  ASSERT_TRUE(BuildUndoStepMenu(vip, 1, &redoMenu));
  ASSERT_EQ(redoMenu.GetMenuItemCount(), 2u);
  EXPECT_EQ(redoMenu.GetMenuItemID(0), kPopupCommandFirst + 1);
  EXPECT_EQ(redoMenu.GetMenuItemID(1), kPopupCommandFirst + 0);
  Send(kPopupCommandFirst + 0);
  EXPECT_EQ(vip->pi_UndoPosition, 0);
  EXPECT_EQ(ObjectCount(vip), 0) << "forward to the newest state";
}

// Each line of the history shows the step's name and, in a column of its
// own, its time, also for a name longer than the old single tab stop (the
// time was pushed out of the list): the row's ink spans both, a gap lies
// between them and the time ends inside the list. Short names keep the
// column where it was.
TEST_F(DocCommandsTest, TheUndoHistoryShowsEveryStepsNameAndTimeInTwoColumns) {
  ProjektInfo* wave = Ramp("histlong", 44100);
  ProjektInfo* vip = Windowed(Arrangement("historylong", 1, 44100, 44100));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 0, 0, 5000, false);
  o->ple_Flags |= kObjectSelected;
  ASSERT_TRUE(Enabled(32819));
  Send(32819);
  ASSERT_GE(vip->pi_UndoCount, 2);
  ProjektInfo* step = GetUndoSnapshotAt(vip, 0);
  ASSERT_NE(step, nullptr);
  const std::string name = "Object to original recording position", time = "14:47:12";
  std::snprintf(step->pi_UndoName, sizeof step->pi_UndoName, "%s\t%s", name.c_str(), time.c_str());
  struct Seen {
    int nameWidth = 0, timeWidth = 0, clientWidth = 0, inkLeft = -1, inkRight = -1, widestGap = 0, stop = 0, shortStop = 0;
    int timeLeft = -1, headingLeft = 0;
  } seen;
  ui::win::SetModalLoopHook([&](HWND h) {
    HWND list = ::GetDlgItem(h, kUndoHistoryList);
    ::SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);  // no highlight over the row looked at
    ui::testing::Pump();
    RECT client{}, row{};
    ::GetClientRect(list, &client);
    ::SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    seen.clientWidth = client.right;
    HDC dc = ::GetDC(list);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0)));
    SIZE n{}, t{};
    ::GetTextExtentPoint32(dc, name.c_str(), int(name.size()), &n);
    ::GetTextExtentPoint32(dc, time.c_str(), int(time.size()), &t);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    seen.nameWidth = n.cx, seen.timeWidth = t.cx;
    seen.stop = UndoHistoryTimeStop(list, {std::string(step->pi_UndoName)});
    seen.shortStop = UndoHistoryTimeStop(list, {"Cut\t10:00:00"});
    const QImage shot = ui::testing::Snapshot(list);
    ui::testing::SaveSnapshot(shot, "undo-history-long-name");
    // Inside the list's frame: the snapshot holds its border.
    const QRgb paper = shot.pixel(client.right - 2, row.top + 2);
    int gap = 0;
    for (int x = 2; x < shot.width() - 2; ++x) {
      bool ink = false;
      for (int y = row.top + 2; y < row.bottom && y < shot.height() - 2; ++y) ink = ink || shot.pixel(x, y) != paper;
      if (ink) {
        if (seen.inkLeft < 0) seen.inkLeft = x;
        if (gap > 0 && gap == seen.widestGap) seen.timeLeft = x;
        seen.inkRight = x;
        gap = 0;
      } else if (seen.inkLeft >= 0) {
        seen.widestGap = std::max(seen.widestGap, ++gap);
      }
    }
    // The "Time" heading's left edge, in the list's snapshot.
    RECT list_at{}, heading_at{};
    ::GetWindowRect(list, &list_at);
    ::GetWindowRect(::GetDlgItem(h, kUndoHistoryTimeHeading), &heading_at);
    seen.headingLeft = heading_at.left - list_at.left;
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  Send(33383);
  ui::win::SetModalLoopHook({});
  ASSERT_GT(seen.nameWidth, 0);
  EXPECT_GE(seen.inkRight - seen.inkLeft + 1, seen.nameWidth + seen.timeWidth) << "name and time both show";
  EXPECT_LT(seen.inkRight, seen.clientWidth - 1) << "the time ends inside the list";
  EXPECT_GE(seen.widestGap, 4) << "a gap parts the columns";
  EXPECT_GT(seen.stop, kUndoHistoryMinTimeStop);
  EXPECT_EQ(seen.shortStop, kUndoHistoryMinTimeStop);
  // The heading stands over the times: its edge lies at the item's text
  // inset before the column, within the list's border of where the time's
  // ink begins.
  EXPECT_GE(seen.timeLeft, seen.headingLeft) << "heading at " << seen.headingLeft;
  EXPECT_LE(seen.timeLeft, seen.headingLeft + 2) << "heading at " << seen.headingLeft;
}

// The history's time column counts in the list's own font: a short name
// leaves it at 100 dialog units of that font, a long one pushes it two
// average characters past the name's end; either way the list draws the
// time where the "Time" heading is put, also in fonts whose average
// character is a pixel or two wide.
TEST_F(DocCommandsTest, TheUndoHistoryTimeColumnCountsInTheListsFont) {
  HWND parent =
      ::CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 60, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND list = ::CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, 0, 0, 1200, 60, parent,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  const struct Font {
    int height;
    int column;  // 100 dialog units in pixels: 25 average characters
  } fonts[] = {{2, 25}, {3, 25}, {4, 50}, {5, 50}, {9, 100}, {14, 175}, {30, 350}};
  const std::string names[] = {"Cut", "Object to original recording position"};
  for (const Font& f : fonts) {
    for (const std::string& name : names) {
      SCOPED_TRACE(testing::Message() << "font " << f.height << ", " << name);
      HFONT font = ::CreateFont(f.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
      ::SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      ::SendMessage(list, LB_RESETCONTENT, 0, 0);
      const std::string row = name + "\t10:00:00";
      int stop = UndoHistoryTimeStop(list, {row});
      ::SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
      ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      const int column = UndoHistoryStopPixels(list, stop);
      HDC dc = ::GetDC(list);
      HGDIOBJ old = ::SelectObject(dc, font);
      SIZE n{};
      ::GetTextExtentPoint32(dc, name.c_str(), int(name.size()), &n);
      ::SelectObject(dc, old);
      ::ReleaseDC(list, dc);
      RECT item{};
      ::SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
      ui::testing::Pump();
      const QImage shot = ui::testing::Snapshot(list);
      const QRgb paper = shot.pixel(shot.width() - 1, item.top);
      // The item's text starts 2 pixels in; the name's ink ends inside
      // its extent, the time's begins after it.
      int nameRight = -1, timeLeft = -1, timeRight = -1;
      for (int x = 0; x < shot.width(); ++x) {
        bool ink = false;
        for (int y = item.top; y < item.bottom && y < shot.height(); ++y) ink = ink || shot.pixel(x, y) != paper;
        if (!ink) continue;
        if (x < 2 + n.cx) {
          nameRight = x;
        } else {
          if (timeLeft < 0) timeLeft = x;
          timeRight = x;
        }
      }
      const int average = f.column / 25;
      if (name.size() < 4) {
        EXPECT_EQ(stop, kUndoHistoryMinTimeStop);
        EXPECT_EQ(column, f.column);
      } else {
        EXPECT_GT(column, f.column);
        EXPECT_GE(column, n.cx + 2 * average) << "two characters part the columns";
        EXPECT_LE(column, n.cx + 2 * average + average / 4 + 1) << "no more than that, to a tab unit";
      }
      if (f.height >= 4) {
        EXPECT_GE(nameRight, 2) << "the name shows";  // smaller letters may leave no ink
      }
      EXPECT_GE(timeLeft, 2 + column) << "the time starts at the heading";
      EXPECT_LE(timeLeft, 2 + column + std::max(1, average / 2)) << "the time starts at the heading";
      EXPECT_LT(timeRight, shot.width() - 1) << "the time ends inside the list";
      ::SendMessage(list, WM_SETFONT, 0, FALSE);
      ::DeleteObject(font);
    }
  }
  ::DestroyWindow(parent);
}

// The history acts on the arrangement it was opened for: when a project
// opened meanwhile holds that arrangement's record (it was closed while the
// dialog was open), choosing a line or Cancel changes nothing of it.
TEST_F(DocCommandsTest, TheUndoHistoryLeavesAProjectInItsArrangementsRecordAlone) {
  ProjektInfo* wave = Ramp("histgone", 44100);
  ProjektInfo* vip = Windowed(Arrangement("historygone", 1, 44100, 44100));
  std::vector<PlayListEntry*> objects;
  for (int i = 0; i < 2; ++i) objects.push_back(edittest::PlaceObject(vip, wave, 0, i * 10000, 0, 5000, false));
  for (PlayListEntry* o : objects) {
    for (PlayListEntry* other : edittest::TrackObjects(vip)) other->ple_Flags &= ~kObjectSelected;
    o->ple_Flags |= kObjectSelected;
    Send(32819);
  }
  ASSERT_EQ(ObjectCount(vip), 0);
  ASSERT_GE(vip->pi_UndoCount, 3);
  const int lines = vip->pi_UndoCount;
  const struct {
    const char* what;
    int end;
  } cases[] = {{"a line, then OK", IDOK}, {"a line, then Cancel", IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::win::SetModalLoopHook([&](HWND h) {
      // What the heap may do while the dialog is open: the record now
      // holds another project. Every project made gets a serial of its own.
      vip->pi_Serial = NextProjektSerial();
      HWND list = ::GetDlgItem(h, kUndoHistoryList);
      ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(lines - 1), 0);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kUndoHistoryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      ::SendMessage(h, WM_COMMAND, static_cast<WPARAM>(c.end), 0);
    });
    Send(33383);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(ObjectCount(vip), 0) << "another project's steps were applied";
    EXPECT_EQ(vip->pi_UndoPosition, 0);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A step whose undo file was deleted behind the history's back (a clean-up
// of the temporary folder) is not "applied": the user is told, the project
// keeps its samples, and that step and the older ones leave the list while
// the newer ones stay usable.
TEST_F(DocCommandsTest, AStepWhoseCopyIsGoneIsReportedAndTheProjectKept) {
  ProjektInfo* p = Windowed(Ramp("gone", 1000, true));
  std::vector<std::vector<int16_t>> states{Values(p)};
  for (int i = 0; i < 3; ++i) {
    Range(p, i * 100, i * 100 + 100);
    Send(32870);
    states.push_back(Values(p));
  }
  ASSERT_EQ(p->pi_WaveUndoCount, 3);
  // The middle step's copy goes.
  PlayListEntry* middle = ListNextAs(ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList));
  SampleInfo* copyTrack = GetProjektSample(middle->ple_PI, 0);
  ASSERT_NE(copyTrack->si_Extension, nullptr);
  const std::string file = copyTrack->si_Extension->sfi_Name;
  ASSERT_TRUE(std::filesystem::remove(file)) << file;
  Send(32968);  // the newest step still has its copy
  EXPECT_EQ(Values(p), states[2]);
  const size_t messages = Messages().size();
  Send(32968);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(Messages().back(), kUndoCopyGoneText);
  EXPECT_EQ(Values(p), states[2]) << "nothing was read from the closed copy";
  EXPECT_EQ(p->pi_WaveUndoCount, 1);
  EXPECT_FALSE(Enabled(32968));
  ASSERT_TRUE(Enabled(32969));
  Send(32969);
  EXPECT_EQ(Values(p), states[3]);
}

// Two projects open at once keep histories of their own: Undo and Redo
// from the frame reach the project in front and leave the other's samples
// and steps alone.
TEST_F(DocCommandsTest, TwoOpenProjectsAreUndoneEachInItsOwnWindow) {
  ProjektInfo* a = Windowed(Ramp("first", 1000, true));
  ProjektInfo* b = Windowed(Ramp("second", 1000, true));
  const std::vector<int16_t> a0 = Values(a), b0 = Values(b);
  auto edit = [&](ProjektInfo* p, int64_t left) {
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    Range(p, left, left + 100);
    Send(32870);
  };
  edit(a, 100);
  edit(b, 300);
  edit(a, 500);
  const std::vector<int16_t> a2 = Values(a), b1 = Values(b);
  ASSERT_NE(a2, a0);
  ASSERT_NE(b1, b0);
  ASSERT_EQ(a->pi_WaveUndoCount, 2);
  ASSERT_EQ(b->pi_WaveUndoCount, 1);
  // b is not in front: two undos reach a alone.
  frame_->MDIActivate(static_cast<CFrameWnd*>(a->pi_Window));
  Send(32968);
  Send(32968);
  EXPECT_EQ(Values(a), a0);
  EXPECT_EQ(Values(b), b1);
  EXPECT_FALSE(Enabled(32968));
  frame_->MDIActivate(static_cast<CFrameWnd*>(b->pi_Window));
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_EQ(Values(b), b0);
  EXPECT_EQ(Values(a), a0);
  frame_->MDIActivate(static_cast<CFrameWnd*>(a->pi_Window));
  Send(32969);
  Send(32969);
  EXPECT_EQ(Values(a), a2);
  EXPECT_EQ(Values(b), b0);
}

// The disk cannot take the longer file an undo or redo needs (the process
// may not write past the file's present size): the user is told, and the
// project keeps its samples, length, range and markers; once there is room
// the same step applies in full.
TEST_F(DocCommandsTest, AStepThatCannotGrowTheFileChangesNothingAndAppliesLater) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool viaRedo;  // the grow is the redo of an insertion, else the undo of an erase
  };
  for (const Case& c : {Case{"erase", 32804u, false}, Case{"silence", 32807u, true}, Case{"halve", 32952u, false},
                        Case{"double", 32951u, true}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 4000, true));
    Range(p, 1000, 1500);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const std::vector<int16_t> original = Values(p);
    Send(c.edit);
    GetWaveEditSettings().insertSilenceSamples = 0;
    const std::vector<int16_t> edited = Values(p);
    ASSERT_NE(edited, original);
    if (c.viaRedo) {
      Send(32968);
      ASSERT_EQ(Values(p), original);
    }
    const uint32_t apply = c.viaRedo ? 32969u : 32968u;
    const std::vector<int16_t>& grown = c.viaRedo ? edited : original;
    Range(p, 10, 20);
    const ProjectState before = State(p);
    const auto rate = p->pi_Rate;
    const std::string file = GetProjektSample(p, 0)->si_Extension->sfi_Name;
    {
      struct rlimit old{};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit full = old;
      full.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file));
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
      const size_t messages = Messages().size();
      Send(apply);
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldSignal);
      ASSERT_GT(Messages().size(), messages);
      EXPECT_EQ(Messages().back(), kUndoApplyFailedText);
    }
    EXPECT_EQ(State(p), before) << "a step that did not apply leaves everything as it was";
    EXPECT_EQ(p->pi_Rate, rate);
    ASSERT_TRUE(Enabled(apply));
    Send(apply);
    EXPECT_EQ(Values(p), grown);
    EXPECT_EQ(p->pi_Length, static_cast<int64_t>(grown.size()));
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// The disk fails part of the way through an undo or redo that changes the
// project's length: at every write the step makes in turn (each step of the
// tail's move, the exchange's copies, the undo copy's own file, the pages
// it writes out) the disk fills up and stays full. Either the step goes
// through in the page cache, or whatever had changed is taken back: the
// project keeps its exact samples, length, range and markers and the user
// is told it is unchanged. Once the disk takes writes again the same step
// applies in full, and the other direction after it.
TEST_F(DocCommandsTest, AStepThatFailsPartWayPutsTheProjectBackAtEveryFaultPoint) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool stereo;
  };
  // Runs of a few values already go the disk layer's way, as a long
  // project's do, so that the moves and copies write the files directly.
  SetBlockCopyThreshold(2);
  for (const Case& c : {Case{"erase", 32804u, false}, Case{"silence", 32807u, true}, Case{"halve", 32952u, false},
                        Case{"double", 32951u, true}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 3000, true, c.stereo));
    Range(p, 1000, 1400);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const std::vector<int16_t> original = Values(p);
    Send(c.edit);
    GetWaveEditSettings().insertSilenceSamples = 0;
    const std::vector<int16_t> edited = Values(p);
    ASSERT_NE(edited.size(), original.size());
    for (const uint32_t apply : {32968u, 32969u}) {
      SCOPED_TRACE(apply == 32968u ? "undo" : "redo");
      const uint32_t back = apply == 32968u ? 32969u : 32968u;
      const std::vector<int16_t>& target = apply == 32968u ? original : edited;
      Range(p, 10, 20);
      const ProjectState before = State(p);
      int failures = 0, hit = 1;
      for (int passing = 0; passing < 200 && hit > 0; ++passing) {
        SCOPED_TRACE(testing::Message() << "writes passing " << passing);
        ASSERT_TRUE(Enabled(apply));
        const size_t messages = Messages().size();
        {
          platform::ScopedWriteFault full(passing);
          Send(apply);
          hit = platform::WriteFaultsHit();
        }
        if (Messages().size() > messages && Messages().back() == kUndoApplyFailedText) {
          ++failures;
          ASSERT_EQ(State(p), before) << "a step that failed part of the way leaves everything as it was";
          continue;
        }
        // Through in the cache (the disk's refusal told, if it came).
        ASSERT_EQ(Values(p), target);
        EXPECT_EQ(p->pi_Length, static_cast<int64_t>(target.size() / (c.stereo ? 2 : 1)));
        if (hit == 0) break;
        Send(back);
        Range(p, 10, 20);
        ASSERT_EQ(State(p), before) << "the way back after a step the cache took";
      }
      EXPECT_EQ(hit, 0) << "the step ran out of writes to fail";
      EXPECT_GE(failures, 2) << "the step writes at several points";
    }
    // After both directions went through their faults the history still
    // takes the project back and forth.
    Send(32968);
    EXPECT_EQ(Values(p), original);
    Send(32969);
    EXPECT_EQ(Values(p), edited);
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  SetBlockCopyThreshold(kBlockCopyThreshold);
}

// The disk fills up at every write an edit makes in turn and stays full.
// Either the edit goes through (in the page cache) as one step, or the user
// is told and the wave keeps its values and length; in both cases the
// history still works: the undo takes back the edit, or the step before it.
TEST_F(DocCommandsTest, AnEditTheDiskRefusesPartWayLosesNothingAndTheHistoryStillWorks) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool stereo;
  };
  SetBlockCopyThreshold(2);
  for (const Case& c : {Case{"erase", 32804u, false}, Case{"silence", 32807u, true}, Case{"halve", 32952u, false},
                        Case{"double", 32951u, true}, Case{"louder", 32869u, false}, Case{"cut", 57635u, true},
                        Case{"paste", 57637u, false}, Case{"loop", 32967u, false}}) {
    SCOPED_TRACE(c.name);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const EditModel model = ModelOfAnEdit(c.edit, c.stereo);
    const std::vector<int16_t>&start = model.start, &original = model.original, &edited = model.edited;
    ASSERT_NE(edited, start);
    auto prepare = [&](const char* name) { return RampBeforeAnEdit(name, c.stereo); };
    int refused = 0, hit = 1;
    for (int passing = 0; passing < 300 && hit > 0; ++passing) {
      SCOPED_TRACE(testing::Message() << "writes passing " << passing);
      const std::string name = "refused" + std::to_string(passing);
      ProjektInfo* p = prepare(name.c_str());
      const int32_t steps = p->pi_WaveUndoCount;
      const size_t messages = Messages().size();
      {
        platform::ScopedWriteFault full(passing);
        Send(c.edit);
        hit = platform::WriteFaultsHit();
      }
      const std::vector<int16_t> now = Values(p);
      if (now == edited) {
        EXPECT_EQ(p->pi_WaveUndoCount, steps + 1) << "the edit went through as one step";
        Send(32968);
        EXPECT_EQ(Values(p), start) << "its undo";
      } else {
        EXPECT_EQ(now, start) << "an edit that failed part of the way lost or changed values";
        if (now != start) {
          CloseProjekt(p, 0);
          ui::testing::Pump();
          break;
        }
        EXPECT_GT(Messages().size(), messages) << "the refusal was not told";
        EXPECT_EQ(p->pi_WaveUndoCount, steps);
        ++refused;
        Send(32968);
        EXPECT_EQ(Values(p), original) << "the step before the refused edit";
      }
      CloseProjekt(p, 0);
      ui::testing::Pump();
    }
    EXPECT_EQ(hit, 0) << "the edit ran out of writes to fail";
    RecordProperty(std::string("Refused_") + c.name, refused);
  }
  GetWaveEditSettings().insertSilenceSamples = 0;
  SetBlockCopyThreshold(kBlockCopyThreshold);
}

// Writes out and lets go every cached page no cursor holds, so that the
// next step reads its values from the files.
void DropCachedPages() {
  std::vector<SampleInfo*> owners;
  for (PageEntry* pg = ListFirstAs<PageEntry>(&SysBase->sb_Pages); pg; pg = ListNextAs(pg)) {
    if (pg->pe_Owner != nullptr && std::find(owners.begin(), owners.end(), pg->pe_Owner) == owners.end())
      owners.push_back(pg->pe_Owner);
  }
  for (SampleInfo* s : owners) {
    WriteAllPagesForSI(nullptr, s, 0);
    FreeAllPagesForSI(s);
  }
}

// A read of the project's or the undo copy's file fails (and so does the
// page loader's second try) while an undo
// or redo that changes the project's length loads its pages, at every read
// the step makes in turn. The silence of the page that could not be read
// must never reach the project: either the step fails, the user is told
// and the project (its files too) keeps its exact samples, length, range
// and markers, or the step went through with the right values. Plain runs
// through the cache and the disk layer's block copy both.
TEST_F(DocCommandsTest, AReadThatFailsDuringAStepNeverCopiesSilenceIntoTheProject) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool stereo;
    int64_t blockThreshold;
  };
  for (const Case& c : {Case{"erase", 32804u, false, kBlockCopyThreshold}, Case{"silence", 32807u, true, 2},
                        Case{"halve", 32952u, false, 2}, Case{"double", 32951u, true, kBlockCopyThreshold}}) {
    SCOPED_TRACE(c.name);
    SetBlockCopyThreshold(c.blockThreshold);
    ProjektInfo* p = Windowed(Ramp(c.name, 3000, true, c.stereo));
    Range(p, 1000, 1400);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const std::vector<int16_t> original = Values(p);
    Send(c.edit);
    GetWaveEditSettings().insertSilenceSamples = 0;
    const std::vector<int16_t> edited = Values(p);
    ASSERT_NE(edited.size(), original.size());
    for (const uint32_t apply : {32968u, 32969u}) {
      SCOPED_TRACE(apply == 32968u ? "undo" : "redo");
      const uint32_t back = apply == 32968u ? 32969u : 32968u;
      const std::vector<int16_t>& target = apply == 32968u ? original : edited;
      Range(p, 10, 20);
      const ProjectState before = State(p);
      int failures = 0, hit = 1;
      for (int passing = 0; passing < 200 && hit > 0; ++passing) {
        SCOPED_TRACE(testing::Message() << "reads passing " << passing);
        ASSERT_TRUE(Enabled(apply));
        DropCachedPages();
        const size_t messages = Messages().size();
        {
          platform::ScopedPassingReadFault fault(passing, 2);
          Send(apply);
          hit = platform::ReadFaultsHit();
        }
        DropCachedPages();
        if (Messages().size() > messages && Messages().back() == kUndoApplyFailedText) {
          ++failures;
          ASSERT_EQ(State(p), before) << "a step that could not read its values leaves everything as it was";
          continue;
        }
        ASSERT_EQ(Values(p), target) << "a step that reports success has every value it copied";
        if (hit == 0) break;
        Send(back);
        Range(p, 10, 20);
        DropCachedPages();
        ASSERT_EQ(State(p), before) << "the way back after the step";
      }
      EXPECT_EQ(hit, 0) << "the step ran out of reads to fail";
      EXPECT_GE(failures, 1) << "a failed page read fails the step";
    }
    Send(32968);
    EXPECT_EQ(Values(p), original);
    Send(32969);
    EXPECT_EQ(Values(p), edited);
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  SetBlockCopyThreshold(kBlockCopyThreshold);
}

// The disk fills up at every write an edit makes in turn, and the page
// cache refuses the put-back too: every copy through it does half its run
// and fails, as without memory for a page. The edit goes through, or is
// put back, or the user is told to use Undo: then there is a step to
// undo, an Undo while the cache still refuses says so and changes what it
// can, and once both take writes again Undo brings back every value (in
// the cache and in the files) and the length, with the step before still
// one Undo away.
TEST_F(DocCommandsTest, AnEditWhosePutBackIsRefusedTooComesBackThroughUndo) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool stereo;
    bool movesTail;  // a refused put-back leaves values of both versions
  };
  SetBlockCopyThreshold(2);
  for (const Case& c : {Case{"erase", 32804u, false, true}, Case{"cut", 57635u, true, true},
                        Case{"silence", 32807u, true, true}, Case{"paste", 57637u, false, true},
                        Case{"extract", 32806u, true, false}}) {
    SCOPED_TRACE(c.name);
    GetWaveEditSettings().insertSilenceSamples = 300;
    const EditModel model = ModelOfAnEdit(c.edit, c.stereo);
    const std::vector<int16_t>&start = model.start, &original = model.original, &edited = model.edited;
    ASSERT_NE(edited, start);
    auto prepare = [&](const char* name) { return RampBeforeAnEdit(name, c.stereo); };
    int pending = 0, mixed = 0, hit = 1;
    for (int passing = 0; passing < 300 && hit > 0; ++passing) {
      SCOPED_TRACE(testing::Message() << "writes passing " << passing);
      const std::string name = "putback" + std::to_string(passing);
      ProjektInfo* p = prepare(name.c_str());
      const int64_t length = p->pi_Length;
      const int32_t steps = p->pi_WaveUndoCount;
      const size_t messages = Messages().size();
      {
        platform::ScopedWriteFault full(passing);
        ScopedCacheCopyRefusal refused(0);
        Send(c.edit);
        hit = platform::WriteFaultsHit();
      }
      const std::vector<int16_t> now = Values(p);
      const bool told = Messages().size() > messages && Messages().back() == kRestoreFailedText;
      if (!told) {
        if (now == edited) {
          EXPECT_EQ(p->pi_WaveUndoCount, steps + 1);
        } else {
          EXPECT_EQ(now, start) << "values changed without the user being told";
          EXPECT_EQ(p->pi_WaveUndoCount, steps) << "an edit put back took a step";
        }
        Send(32968);
        EXPECT_EQ(Values(p), now == edited ? start : original) << "the undo after";
      } else {
        // The put-back may not know whether a value it could not write
        // was changed: the values may be whole by chance, the step is there
        // all the same.
        ++pending;
        if (now != start) ++mixed;
        ASSERT_EQ(p->pi_WaveUndoCount, steps + 1) << "the step the message sends the user to";
        ASSERT_TRUE(Enabled(32968));
        {
          ScopedCacheCopyRefusal stillRefused(0);
          Send(32968);
        }
        EXPECT_EQ(Messages().back(), kPutBackPendingText);
        EXPECT_EQ(p->pi_WaveUndoCount, steps + 1) << "a put-back that is not through keeps its step";
        ASSERT_TRUE(Enabled(32968));
        Send(32968);
        DropCachedPages();
        EXPECT_EQ(Values(p), start) << "the put-back through Undo";
        EXPECT_EQ(p->pi_Length, length);
        EXPECT_EQ(p->pi_WaveUndoCount, steps) << "the edit that never happened leaves the history";
        EXPECT_FALSE(Enabled(32969)) << "nothing to redo";
        Send(32968);
        EXPECT_EQ(Values(p), original) << "the step before";
      }
      CloseProjekt(p, 0);
      ui::testing::Pump();
    }
    EXPECT_EQ(hit, 0) << "the edit ran out of writes to fail";
    EXPECT_GT(pending, 0) << "no put-back was refused";
    if (c.movesTail) {
      EXPECT_GT(mixed, 0) << "no put-back was refused with values moved";
    }
    RecordProperty(std::string("Pending_") + c.name, pending);
  }
  GetWaveEditSettings().insertSilenceSamples = 0;
  SetBlockCopyThreshold(kBlockCopyThreshold);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

int TrackCount(ProjektInfo* p) {
  int n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) ++n;
  return n;
}

// "Add several tracks" asks for the number: 1 to 99 go on to the track
// limit (this program's arrangements hold two tracks, so 3 more are refused
// with its message); 0, 100, text that is no number and Cancel add none and
// say nothing.
TEST_F(DocCommandsTest, SeveralTracksTakeOneToNinetyNine) {
  struct Case {
    const char* typed;
    bool ok;
    int added;
    bool limitMessage;
  };
  for (const Case& c : {Case{"1", true, 1, false}, Case{"3", true, 0, true}, Case{"99", true, 0, true},
                        Case{"0", true, 0, false}, Case{"100", true, 0, false}, Case{"two", true, 0, false},
                        Case{"1", false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.ok ? " OK" : " Cancel"));
    ProjektInfo* vip = Windowed(Arrangement("tracks", 1));
    const int before = TrackCount(vip);
    const size_t messages = Messages().size();
    std::string proposal;
    ui::win::SetModalLoopHook([&](HWND h) {
      proposal = ::GetDlgItemString(h, 1002);
      ::SetDlgItemText(h, 1002, c.typed);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    Send(33633);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(proposal, "2");
    EXPECT_EQ(TrackCount(vip) - before, c.added);
    EXPECT_EQ(Messages().size() - messages, c.limitMessage ? 1u : 0u);
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The commands on a popup's subject wait for a snapshot, marker or punch
// popup; after a numbered-marker popup they store, find and delete that
// marker. Items of popup kinds this document does not serve are disabled.
// The track visualisation shows checked while the windows follow the
// current track of an arrangement; with no window to show it, the press
// opens the analyser windows and leaves the source they follow alone.
// "Master as the source" goes back to the master.
TEST_F(DocCommandsTest, TheTrackVisualisationIsCheckedForItsTrackAndOpensTheWindowsWithoutThem) {
  ProjektInfo* wave = Windowed(Ramp("visuwave", 2000));
  ProjektInfo* vip = Windowed(Arrangement("visuvip", 3, 44100, 100000));
  const int track = GetCurrentTrack(vip);
  struct Case {
    ProjektInfo* project;
    int32_t source;
    bool checked;
  };
  const Case cases[] = {{vip, -1, false}, {vip, track, true}, {vip, track + 1, false}, {wave, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.project->pi_Name << " source " << c.source);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.project->pi_Window));
    SetVisualisationSource(c.source);
    EXPECT_TRUE(Enabled(39713));
    EXPECT_EQ(Checked(39713), c.checked);
    const ProjectState before = State(c.project);
    const size_t messages = Messages().size();
    Send(39713);
    EXPECT_EQ(GetVisualisationSource(c.project), c.source);
    EXPECT_EQ(State(c.project), before);
    EXPECT_EQ(Messages().size(), messages);
    EXPECT_NE(FindVisualisationDialog(0, 0), nullptr);
    CloseVisualisationWindows();
  }
  // With the windows open: a press on the track they follow gives them the
  // master again; on another track they would first reset the surround
  // analysis, which this program cannot do, so the press is refused with a
  // message and they keep their source.
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  for (const auto& [source, after, told] :
       {std::tuple{track, -1, false}, std::tuple{track + 1, track + 1, true}, std::tuple{-1, -1, true}}) {
    SCOPED_TRACE(testing::Message() << "open windows, source " << source);
    SetVisualisationSource(-1);
    Send(39713);
    ASSERT_NE(FindVisualisationDialog(0, 1), nullptr);
    SetVisualisationSource(source);
    const size_t messages = Messages().size();
    Send(39713);
    EXPECT_EQ(GetVisualisationSource(vip), after);
    EXPECT_EQ(Messages().size(), messages + (told ? 1 : 0));
    CloseVisualisationWindows();
  }
  // "Master as the source" makes the analysers follow the master again and
  // shows checked while they do.
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  for (const int32_t source : {track, track + 1, -1}) {
    SCOPED_TRACE(testing::Message() << "source " << source);
    SetVisualisationSource(source);
    ASSERT_TRUE(Enabled(33868));
    EXPECT_EQ(Checked(33868), source == -1);
    Send(33868);
    EXPECT_EQ(GetVisualisationSource(vip), -1);
    EXPECT_TRUE(Checked(33868));
  }
  SetVisualisationSource(-1);
}

TEST_F(DocCommandsTest, PopupSubjectCommandsNeedTheirPopup) {
  ProjektInfo* vip = Windowed(Arrangement("subject", 1, 44100, 100000));
  Range(vip, 5000, 5000);
  SetPopupCommandKind(kPopupUndoList);
  for (uint32_t id : {39710u, 39711u, 39712u}) {
    EXPECT_FALSE(Enabled(id)) << id;
    Send(id);
  }
  EXPECT_EQ(vip->pi_MarkerCount[0], 0);
  SetPopupCommandKind(kPopupNumberedMarker, 2);  // marker "3"
  ASSERT_TRUE(Enabled(39711));
  Send(39711);
  ASSERT_EQ(vip->pi_MarkerCount[0], 1);
  Range(vip, 0, 0);
  Send(39710);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 5000);
  EXPECT_FALSE(Enabled(39733)) << "a track-snapshot option";
  Send(39712);
  EXPECT_EQ(vip->pi_MarkerCount[0], 0);
  // The marker deleted from its popup comes back with Undo.
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  ASSERT_EQ(vip->pi_MarkerCount[0], 1);
  EXPECT_EQ(FindNumberedMarker(vip, 3, 0)->ml_Position, 5000);
  Send(32969);
  EXPECT_EQ(vip->pi_MarkerCount[0], 0);
  SetPopupCommandKind(kPopupTrackSnapshot, 0);
  EXPECT_TRUE(Enabled(39733));
  Send(39735);
  EXPECT_EQ(SnapshotOptionWord(kPopupTrackSnapshot) & 0x20u, 0x20u);
  Send(39735);
  EXPECT_EQ(SnapshotOptionWord(kPopupTrackSnapshot) & 0x20u, 0u);
  // The track popup's items only repaint the window, without a new layout.
  {
    int repaints = 0, layouts = 0;
    GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
      if (p == vip) ++((flags & 1) != 0 ? repaints : layouts);
    };
    SetPopupCommandKind(kPopupTrackRepaint, 0);
    const ProjectState before = State(vip);
    EXPECT_TRUE(Enabled(kPopupCommandFirst + 4));
    Send(kPopupCommandFirst + 4);
    GetShellHooks().refreshWindow = nullptr;
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(State(vip), before);
  }
  SetPopupCommandKind(77);
  EXPECT_FALSE(Enabled(kPopupCommandFirst));
  SetPopupCommandKind(44);
  EXPECT_TRUE(Enabled(kPopupCommandFirst)) << "a kind taken quietly";
  SetPopupCommandKind(12);
  const size_t messages = Messages().size();
  Send(kPopupCommandFirst + 1);
  EXPECT_EQ(Messages().size(), messages) << "a load menu's file item loads nothing without a page, quietly";
}

// The snapshot options of the two snapshot popups (kinds 19 and 20): each
// item toggles its own bit of that kind's option word and shows it checked
// while set; three of them belong to kind 19 only, and no other popup
// offers any. The other kind's word is never touched.
TEST_F(DocCommandsTest, EachSnapshotOptionTogglesItsBitOfItsKindsWord) {
  ProjektInfo* vip = Windowed(Arrangement("snapopts", 1, 44100, 100000));
  ASSERT_NE(vip, nullptr);
  const struct {
    uint32_t id, bit;
    bool onlyFirstKind;
  } options[] = {{39733, 0x1, true},     {39735, 0x20, true},    {39736, 0x40, true},
                 {39737, 0x2000, false}, {39738, 0x1000, false}, {39739, 0x8000, false},
                 {39740, 0x4000, false}, {42328, 0x10000, false}};
  const uint32_t kept19 = SnapshotOptionWord(19), kept20 = SnapshotOptionWord(20);
  for (const int kind : {19, 20, 24}) {
    for (const auto& o : options) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " item " << o.id);
      SetPopupCommandKind(kind, 0);
      const bool offered = kind == 19 || (kind == 20 && !o.onlyFirstKind);
      EXPECT_EQ(Enabled(o.id), offered);
      if (!offered) continue;
      const int other = kind == 19 ? 20 : 19;
      SnapshotOptionWord(kind) = 0;
      SnapshotOptionWord(other) = 0;
      EXPECT_FALSE(Checked(o.id));
      Send(o.id);
      EXPECT_EQ(SnapshotOptionWord(kind), o.bit);
      EXPECT_TRUE(Checked(o.id));
      SnapshotOptionWord(kind) = ~0u;
      Send(o.id);
      EXPECT_EQ(SnapshotOptionWord(kind), ~o.bit) << "only its own bit goes";
      EXPECT_FALSE(Checked(o.id));
      EXPECT_EQ(SnapshotOptionWord(other), 0u);
    }
  }
  SnapshotOptionWord(19) = kept19;
  SnapshotOptionWord(20) = kept20;
  SetPopupCommandKind(kPopupNone);
}

// The popup lists of preset files and choices, each item through the
// document: an item of the list acts, one past it does nothing and says
// nothing; the choices whose area is missing tell the user and change
// nothing. The preset folder holds one mixer set-up and one palette.
TEST_F(DocCommandsTest, PopupListsOfPresetsAndChoicesTakeTheirEntry) {
  const std::string folder = GetPresetFolder("");
  std::filesystem::remove_all(folder);
  MixerSetupData setup;
  setup.keepTracks = 0;
  setup.tracks = 3;
  ASSERT_TRUE(WriteMixerSetupFile("Studio", setup, kSetupInPresetFolder | kSetupAddExtension));
  std::filesystem::create_directories(folder);
  { std::ofstream(folder + "warm.pal") << "palette"; }
  VisuSettings analyser;
  analyser.type = 4;
  int applied = 0;
  SetAnalyserAccess({[&] { return &analyser; }, [&](int) { ++applied; }, [](int) {}});
  SetCdRootsSource([] { return std::vector<std::string>{}; });
  ProjektInfo* vip = Windowed(Arrangement("choices", 1, 44100, 100000));
  // A skin folder without skins: the skin lists are empty.
  const std::filesystem::path skins = std::filesystem::temp_directory_path() / ("rx-no-skins-" + std::to_string(::getpid()));
  std::filesystem::create_directories(skins);
  SetBitmapsFolder(skins.string() + "/");
  enum Outcome { kNothing, kActed, kRefused };
  struct Case {
    const char* name;
    int kind;
    uint32_t id;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a surround preset", kPopupSurroundPresets, 34600, kRefused},
      {"a project skin of an empty skin folder", kPopupProjectSkins, 34601, kNothing},
      {"a mixer skin of an empty skin folder", kPopupMixerSkins, 34600, kNothing},
      {"no second mixer set-up", kPopupMixerSetups, 34601, kNothing},
      {"no second palette", kPopupAnalyserPresets, 35501, kNothing},
      {"no analyser set-up", kPopupAnalyserPresets, 34600, kNothing},
      {"a video past the menu", kPopupTutorialVideos, 34620, kNothing},
      {"a video not on any disc", kPopupTutorialVideos, 34600, kNothing},
      {"the palette", kPopupAnalyserPresets, 35500, kActed},
      {"the mixer set-up", kPopupMixerSetups, 34600, kActed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPopupCommandKind(c.kind);
    const ProjectState before = State(vip);
    const size_t messages = Messages().size();
    const int appliedBefore = applied;
    const std::string paletteBefore = analyser.palette;
    EXPECT_TRUE(Enabled(c.id));
    Send(c.id);
    if (c.outcome == kRefused) {
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_NE(Messages().back().find("is not part of this version yet. Nothing was changed."), std::string::npos);
    } else {
      EXPECT_EQ(Messages().size(), messages);
    }
    if (c.outcome != kActed) {
      EXPECT_EQ(State(vip), before);
      EXPECT_EQ(applied, appliedBefore);
      EXPECT_EQ(analyser.palette, paletteBefore);
    }
  }
  EXPECT_EQ(analyser.palette, "warm");
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(vip->pi_Mode, 3) << "the set-up adds the tracks it asks for";
  EXPECT_EQ(GetMixerSetupName(vip), "Studio");
  // The palette in use shows checked; no skin of a missing list does.
  SetPopupCommandKind(kPopupAnalyserPresets);
  EXPECT_TRUE(Checked(35500));
  EXPECT_FALSE(Checked(35501));
  SetPopupCommandKind(kPopupProjectSkins);
  EXPECT_FALSE(Checked(34600));
  // A set-up for a wave project is refused with the reason.
  ProjektInfo* wave = Windowed(Ramp("choicewave", 1000));
  SetPopupCommandKind(kPopupMixerSetups);
  const ProjectState waveBefore = State(wave);
  const size_t messages = Messages().size();
  Send(34600);
  EXPECT_EQ(State(wave), waveBefore);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_NE(Messages().back().find("only to an arrangement"), std::string::npos);
  SetCdRootsSource(nullptr);
  SetAnalyserAccess({});
  SetBitmapsFolder("");
  std::filesystem::remove_all(skins);
  std::filesystem::remove_all(folder);
}

// The skin lists' entries choose the skin of their kind: entry 0 is
// "Default" where the skin folder holds the kind's description itself, a
// sub-folder's skin otherwise; the entry in use shows checked, and an entry
// past the list changes nothing.
TEST_F(DocCommandsTest, TheSkinListsChooseTheSkinOfTheirKind) {
  const std::filesystem::path skins = std::filesystem::temp_directory_path() / ("rx-skins-" + std::to_string(::getpid()));
  for (const char* sub : {"Dusk", "Night"}) std::filesystem::create_directories(skins / sub);
  { std::ofstream(skins / "mixer.ini") << "[dialog]\n"; }
  { std::ofstream(skins / "Night" / "mixer.ini") << "[dialog]\n"; }
  { std::ofstream(skins / "Dusk" / "vip.ini") << "[dialog]\n"; }
  { std::ofstream(skins / "Night" / "vip.ini") << "[dialog]\n"; }
  SetBitmapsFolder(skins.string() + "/");
  StartArrangementSkin();
  Settings().VIPSkin.clear();
  Settings().MixerSkin.clear();
  ASSERT_NE(Windowed(Arrangement("skins", 1, 44100, 100000)), nullptr);
  struct Case {
    const char* what;
    int kind;
    uint32_t id;
    const char* vip;
    const char* mixer;
    uint32_t checked;
  } cases[] = {
      {"the first arrangement skin", kPopupProjectSkins, 34600, "Dusk", "", 34600},
      {"the second arrangement skin", kPopupProjectSkins, 34601, "Night", "", 34601},
      {"no third arrangement skin", kPopupProjectSkins, 34602, "Night", "", 34601},
      {"a mixer skin", kPopupMixerSkins, 34601, "Night", "Night", 34601},
      {"the default mixer skin", kPopupMixerSkins, 34600, "Night", "", 34600},
  };
  const size_t messages = Messages().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPopupCommandKind(c.kind);
    EXPECT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(Settings().VIPSkin, c.vip);
    EXPECT_EQ(Settings().MixerSkin, c.mixer);
    for (uint32_t id = 34600; id <= 34602; ++id) EXPECT_EQ(Checked(id), id == c.checked) << id;
  }
  EXPECT_EQ(Messages().size(), messages) << "a choice asks nothing";
  EndArrangementSkin();
  Settings().VIPSkin.clear();
  SetBitmapsFolder("");
  std::filesystem::remove_all(skins);
}

// A mixer set-up chosen from its popup adds the tracks it asks for and
// routes them: the arrangement counts a change, and one undo takes the
// whole set-up back (redo brings it again).
TEST_F(DocCommandsTest, AMixerSetupFromThePopupIsOneUndoableChange) {
  const std::string folder = GetPresetFolder("");
  std::filesystem::remove_all(folder);
  MixerSetupData setup;
  setup.keepTracks = 0;
  setup.tracks = 4;
  ASSERT_TRUE(WriteMixerSetupFile("Band", setup, kSetupInPresetFolder | kSetupAddExtension));
  ProjektInfo* vip = Windowed(Arrangement("setupundo", 2, 44100, 100000));
  ASSERT_EQ(vip->pi_Mode, 2);
  const int32_t changes = vip->pi_ChangeCount;
  SetPopupCommandKind(kPopupMixerSetups);
  Send(34600);
  ASSERT_EQ(vip->pi_Mode, 4);
  EXPECT_GT(vip->pi_ChangeCount, changes) << "the arrangement asks to be saved";
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_EQ(vip->pi_Mode, 2) << "undo";
  ASSERT_TRUE(Enabled(32969));
  Send(32969);
  EXPECT_EQ(vip->pi_Mode, 4) << "redo";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Lengths within one sample of the beat grid land on it; others, and
// projects without a tempo, keep theirs.
TEST(BeatGrid, LengthsNearAGridPointLandOnIt) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  p.pi_Tempo = 120.0;
  p.pi_TimeSigDen = 4;
  struct Case {
    double tempo, length, want;
  };
  for (const Case& c : {Case{120.0, 5512, 5512.5}, Case{120.0, 5513.4, 5512.5}, Case{120.0, 5510, 5510},
                        Case{120.0, 22049.6, 22050}, Case{1.0, 5512, 5512}, Case{0.0, 5512, 5512}}) {
    p.pi_Tempo = c.tempo;
    EXPECT_DOUBLE_EQ(SnapToBeatGrid(&p, nullptr, c.length), c.want) << c.tempo << " " << c.length;
  }
  EXPECT_DOUBLE_EQ(SnapToBeatGrid(nullptr, nullptr, 5512), 5512) << "no project: no tempo";
}

// The take manager's replace switch: 1 while the key is missing, the first
// toggle writes 0, the next 1 again.
TEST_F(DocCommandsTest, TheTakeReplaceSwitchStartsOnAndTogglesInTheIni) {
  const std::string home = Folder() + "home";
  std::filesystem::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  Windowed(Arrangement("takes", 1));
  EXPECT_EQ(ReadIniInt("Manager0", "Take_MultiTrackReplace", 7), 7) << "missing at first";
  Send(42072);
  EXPECT_EQ(ReadIniInt("Manager0", "Take_MultiTrackReplace", 7), 0);
  Send(42072);
  EXPECT_EQ(ReadIniInt("Manager0", "Take_MultiTrackReplace", 7), 1);
  unsetenv("RESTORIX_HOME");
}

}  // namespace
// The offline FFT filter (226) and dehisser (33322) from the menu: the
// dialog opens modally on the marked range of the window in front, OK
// processes that range and nothing else, and Undo and Redo give back
// either state byte for byte.
TEST_F(DocCommandsTest, TheSpectralEffectsOpenFromTheMenuAndApplyWithUndo) {
  InstallOfflineSpectralDialogs();
  struct Case {
    const char* name;
    uint32_t command;
  };
  for (const Case& c : {Case{"fft filter", 226u}, Case{"dehisser", 33322u}}) {
    SCOPED_TRACE(c.name);
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    FftFilterSavedBlock() = OfflineSavedBlock{};
    DehisserSavedBlock() = OfflineSavedBlock{};
    ForgetOfflineFftFilterOpenings();
    DehisserOpenedBefore() = false;
    ProjektInfo* p = Windowed(Ramp(c.name, 60000));
    Range(p, 10000, 50000);
    const std::vector<int16_t> original = Values(p);
    bool opened = false;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          opened = true;
          if (c.command == 226u) {
            // A curve drawn flat at half the level.
            OfflineSpectralBuffers& b = OfflineBuffers();
            ASSERT_TRUE(b.allocated);
            std::fill(b.filterStatic, b.filterStatic + b.allocatedSize / 2, 0.5f);
          }
          // Under Xvfb: a grab of the screen with the dialog over the frame.
          if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
            for (int i = 0; i < 20; ++i) ui::testing::Pump();
            SendMessage(dlg, WM_PAINT, 0, 0);
            const std::string command =
                std::string("import -window root '") + grab + "-" + std::to_string(c.command) + ".png'";
            EXPECT_EQ(std::system(command.c_str()), 0);
          }
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        5000);
    ASSERT_TRUE(Enabled(c.command));
    Send(c.command);
    ASSERT_TRUE(opened);
    const std::vector<int16_t> processed = Values(p);
    ASSERT_NE(processed, original);
    for (size_t i : {0u, 9999u, 50000u, 59999u}) EXPECT_EQ(processed[i], original[i]) << "outside the range " << i;
    if (c.command == 226u) {
      double in = 0.0, out = 0.0;
      for (size_t i = 15000; i < 45000; ++i) {
        in += static_cast<double>(original[i]) * original[i];
        out += static_cast<double>(processed[i]) * processed[i];
      }
      EXPECT_NEAR(10.0 * std::log10(out / in), -6.02, 0.3);
    }
    ASSERT_EQ(p->pi_WaveUndoCount, 1);
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    EXPECT_EQ(Values(p), original);
    ASSERT_TRUE(Enabled(32969));
    Send(32969);
    EXPECT_EQ(Values(p), processed);
  }
  FreeOfflineSpectralBuffers();
  (void)SetFxDialogStep(kFxFftFilter, nullptr);
  (void)SetFxDialogStep(kFxDehisser, nullptr);
}

// The offline denoiser from the menu (33309): the dialog opens on the marked
// range of the window in front and offers the open noise sample; OK
// denoises that range and nothing else, with Undo and Redo.
TEST_F(DocCommandsTest, TheDenoiserOpensFromTheMenuWithTheNoiseSampleAndAppliesWithUndo) {
  InstallOfflineDenoiserDialog();
  OfflineDenoiserView() = OfflineDenoiserViewState{};
  ProjektInfo* noise = Ramp("NoiseSample", 20000, false, false, 5);
  ASSERT_NE(noise, nullptr);
  ProjektInfo* p = Windowed(Ramp("speech", 60000, false, false, 3));
  Range(p, 10000, 50000);
  const std::vector<int16_t> original = Values(p);
  std::string offered;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        char text[300] = {};
        GetWindowText(GetDlgItem(dlg, CDSP1_GL::kNoiseSample), text, sizeof text);
        offered = text;
        if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
          for (int i = 0; i < 20; ++i) ui::testing::Pump();
          SendMessage(dlg, WM_PAINT, 0, 0);
          const std::string command = std::string("import -window root '") + grab + "-33309.png'";
          EXPECT_EQ(std::system(command.c_str()), 0);
        }
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      5000);
  ASSERT_TRUE(Enabled(33309));
  Send(33309);
  EXPECT_EQ(offered, "NoiseSample");
  EXPECT_EQ(OfflineDenoiseNoiseSample(), noise);
  const std::vector<int16_t> processed = Values(p);
  ASSERT_NE(processed, original);
  for (size_t i : {0u, 9999u, 50000u, 59999u}) EXPECT_EQ(processed[i], original[i]) << "outside the range " << i;
  ASSERT_EQ(p->pi_WaveUndoCount, 1);
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_EQ(Values(p), original);
  ASSERT_TRUE(Enabled(32969));
  Send(32969);
  EXPECT_EQ(Values(p), processed);
  FreeOfflineSpectralBuffers();
  FreeNoiseSpectra();
  OfflineDenoiseNoiseSample() = nullptr;
  (void)SetFxDialogStep(kFxDenoiser, nullptr);
}

// The dehisser opened from the menu names its destructive context in the
// caption and offers the destructive options; its Save Filter button writes
// a filter preset with its curve file, which the filter list then offers
// and loads back over a changed curve.
TEST_F(DocCommandsTest, TheDehisserFromTheMenuSavesAFilterPresetAndShowsItsOptions) {
  namespace fs = std::filesystem;
  InstallOfflineSpectralDialogs();
  FreeOfflineSpectralBuffers();
  OfflineSettings() = OfflineSpectralSettings{};
  OfflineBuffers() = OfflineSpectralBuffers{};
  DehisserSavedBlock() = OfflineSavedBlock{};
  DehisserOpenedBefore() = false;
  static int optionRuns = 0;
  optionRuns = 0;
  SetDestructEffectOptionsRunner([] { return ++optionRuns > 0; });
  ProjektInfo* p = Windowed(Ramp("hiss", 60000));
  Range(p, 10000, 50000);
  const std::string preset = OfflinePresetFolder() + "Mine";
  fs::remove(preset + ".dhf");
  fs::remove(preset + ".dhfx");
  struct Seen {
    std::string caption;
    bool optionsShown = false, saveShown = false;
    bool written = false;
    uintmax_t curveBytes = 0;
    LRESULT entriesBefore = 0, entries = 0;
    float saved = 0, changed = 0, reloaded = 0;
    float absorption = 0;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        char caption[256] = {};
        GetWindowText(dlg, caption, sizeof caption);
        seen.caption = caption;
        seen.optionsShown = IsWindowVisible(GetDlgItem(dlg, CDSP9_GL::kDestructOptions)) != 0;
        SendMessage(GetDlgItem(dlg, CDSP9_GL::kDestructOptions), BM_CLICK, 0, 0);
        HWND save = GetDlgItem(dlg, CDSP9_GL::kSaveFilterButton);
        seen.saveShown = IsWindowVisible(save) != 0;
        float* curve = OfflineBuffers().filterStatic;
        std::fill(curve, curve + 1024, 0.25f);
        OfflineSettings().absorption = 42.0f;
        seen.saved = curve[100];
        HWND list = GetDlgItem(dlg, CDSP9_GL::kFilterList);
        seen.entriesBefore = SendMessage(list, CB_GETCOUNT, 0, 0);
        bridge_->bridge.QueueFileDialogAnswer({preset});  // typed without an extension
        SendMessage(save, BM_CLICK, 0, 0);
        seen.written = fs::exists(preset + ".dhf") && fs::exists(preset + ".dhfx");
        if (seen.written) seen.curveBytes = fs::file_size(preset + ".dhfx");
        // The list reads the folder when it opens, as the user opens it.
        SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
        SendMessage(list, CB_SHOWDROPDOWN, FALSE, 0);
        seen.entries = SendMessage(list, CB_GETCOUNT, 0, 0);
        std::fill(curve, curve + 1024, 1.0f);
        OfflineSettings().absorption = 10.0f;
        seen.changed = curve[100];
        const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>("Mine"));
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP9_GL::kFilterList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        seen.reloaded = OfflineBuffers().filterStatic[100];
        seen.absorption = OfflineSettings().absorption;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      5000);
  ASSERT_TRUE(Enabled(33322));
  Send(33322);
  EXPECT_NE(seen.caption.find(" - destructive"), std::string::npos) << seen.caption;
  EXPECT_TRUE(seen.optionsShown);
  EXPECT_EQ(optionRuns, 1);
  EXPECT_TRUE(seen.saveShown);
  EXPECT_TRUE(seen.written);
  EXPECT_EQ(seen.curveBytes, 4096u);
  EXPECT_EQ(seen.entries, seen.entriesBefore + 1);
  EXPECT_EQ(seen.changed, 1.0f);
  EXPECT_EQ(seen.reloaded, seen.saved);
  EXPECT_EQ(seen.absorption, 42.0f);
  fs::remove(preset + ".dhf");
  fs::remove(preset + ".dhfx");
  SetDestructEffectOptionsRunner(nullptr);
  FreeOfflineSpectralBuffers();
  (void)SetFxDialogStep(kFxDehisser, nullptr);
}

// "Options..." (4144) of each offline effect dialog opened from the menu
// runs the program's destructive-effect options over the dialog; what is
// chosen there with OK is in the settings, and the destructive engine's
// crossfade and the preview length follow, while the effect dialog stays
// open and is cancelled after.
TEST_F(DocCommandsTest, OptionsOfEveryOfflineEffectDialogOpenTheDestructiveOptions) {
  InstallOfflineSpectralDialogs();
  InstallOfflineDenoiserDialog();
  InstallDestructEffectOptions();
  const ProgramSettings keptSettings = Settings();
  const FxOptionWords keptWords = GetFxOptionWords();
  const PreviewSettings keptPreview = GetPreviewSettings();
  struct Case {
    const char* name;
    uint32_t command;
  };
  int crossfade = 40;
  for (const Case& c : {Case{"fft filter", 226u}, Case{"dehisser", 33322u}, Case{"denoiser", 33309u}}) {
    SCOPED_TRACE(c.name);
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    ProjektInfo* p = Windowed(Ramp(c.name, 60000));
    Range(p, 10000, 50000);
    const std::vector<int16_t> original = Values(p);
    crossfade += 10;
    bool shown = false, enabled = false, optionsOpened = false, effectStillOpen = false;
    HWND effect = nullptr;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          if (GetDlgItem(dlg, CDestructEffectOptions::kResultMode) != nullptr) {
            optionsOpened = true;
            SetDlgItemText(dlg, CDestructEffectOptions::kCrossfadeEdit, std::to_string(crossfade).c_str());
            SetDlgItemText(dlg, CDestructEffectOptions::kPreviewEdit, "3");
            if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
              for (int i = 0; i < 20; ++i) ui::testing::Pump();
              const std::string command = std::string("import -window root '") + grab + "-4144-" +
                                          std::to_string(c.command) + ".png'";
              EXPECT_EQ(std::system(command.c_str()), 0);
            }
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
            return;
          }
          effect = dlg;
          HWND options = GetDlgItem(dlg, 4144);
          shown = options != nullptr && IsWindowVisible(options) != 0;
          enabled = options != nullptr && IsWindowEnabled(options) != 0;
          if (options != nullptr) SendMessage(options, BM_CLICK, 0, 0);
          effectStillOpen = IsWindow(effect) && ui::win::IsInModalLoop(effect);
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    ASSERT_TRUE(Enabled(c.command));
    Send(c.command);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(optionsOpened);
    EXPECT_TRUE(effectStillOpen);
    EXPECT_EQ(Settings().EffectCrossfadeLen, crossfade);
    EXPECT_EQ(GetFxOptionWords().crossfadeMs, static_cast<double>(crossfade));
    EXPECT_EQ(GetPreviewSettings().seconds, 3.0f);
    EXPECT_EQ(Values(p), original) << "the effect was cancelled";
  }
  Settings() = keptSettings;
  GetFxOptionWords() = keptWords;
  GetPreviewSettings() = keptPreview;
  SetDestructEffectOptionsRunner(nullptr);
  FreeOfflineSpectralBuffers();
  (void)SetFxDialogStep(kFxFftFilter, nullptr);
  (void)SetFxDialogStep(kFxDehisser, nullptr);
  (void)SetFxDialogStep(kFxDenoiser, nullptr);
}

// "Resampling / Timestretching" from the menu (32918) opens the dialog of
// the resampling chain's tempo/pitch/resample container on the active
// wave; Cancel leaves the wave as it was.
TEST_F(DocCommandsTest, ResamplingFromTheMenuOpensTheContainersDialog) {
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  InstallStretchDialog();
  ProjektInfo* p = Windowed(Ramp("stretchme", 20000));
  Range(p, 1000, 9000);
  const ProjectState before = State(p);
  std::string caption;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        char text[256] = {};
        GetWindowText(dlg, text, sizeof text);
        caption = text;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      5000);
  ASSERT_TRUE(Enabled(32918));
  Send(32918);
  EXPECT_EQ(caption, "Resampling / Time Stretching / Pitch Shifting");
  EXPECT_EQ(State(p).samples, before.samples);
  EXPECT_EQ(State(p).length, before.length);
  EXPECT_EQ(State(p).undoCount, before.undoCount);
  (void)RegisterEffectDialog(150, nullptr);
  SetFxChainDialog(nullptr);
}

// Spectral cleaning from the menu (42024) on the arrangement: the dialog
// shows the object under the cursor, a region drawn with the drawing tool
// is repaired in the preview, Ctrl+Z takes it back, and Calculate leaves
// the redrawn region in the object's repair effect.
TEST_F(DocCommandsTest, SpectralCleaningOpensFromTheMenuAndKeepsADrawnRegion) {
  InstallSpectralCleaningDialog();
  ProjektInfo* wave = Ramp("cleansrc", 88200);
  ProjektInfo* vip = Windowed(Arrangement("cleaning", 1, 44100, 200000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 10000, 0, 88200, true);
  ASSERT_NE(o, nullptr);
  Range(vip, 40000, 40000);
  struct Seen {
    bool opened = false, changed = false, undone = false;
    int64_t objectStart = -1;
  } seen;
  auto draw = [](CDSP16* d) {
    SD_Freehand& v = d->view();
    v.ShowTime(35000, 45000);
    ui::testing::Drag(v.GetSafeHwnd(), {v.TimeToX(39000), v.FreqToY(v.FreqMax() - 10)},
                      {v.TimeToX(41000), v.FreqToY(2000.0)});
  };
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        auto* d = dynamic_cast<CDSP16*>(CWnd::FromHandle(dlg));
        if (d == nullptr || d->object() == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        seen.opened = true;
        seen.objectStart = d->section().objectStart;
        draw(d);
        seen.changed = d->section().working != d->section().untouched;
        if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
          for (int i = 0; i < 20; ++i) ui::testing::Pump();
          const std::string command = std::string("import -window root '") + grab + "-42024.png'";
          EXPECT_EQ(std::system(command.c_str()), 0);
        }
        ::SetFocus(d->view().GetSafeHwnd());
        ui::testing::Key('Z', ui::testing::kCtrl);
        seen.undone = d->section().working == d->section().untouched && d->view().Regions().empty();
        draw(d);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  ASSERT_TRUE(Enabled(42024));
  Send(42024);
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.objectStart, 10000);
  EXPECT_TRUE(seen.changed);
  EXPECT_TRUE(seen.undone);
  auto* effect = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, false, nullptr));
  ASSERT_NE(effect, nullptr);
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  int inUse = 0;
  SpectrIntRegion kept;
  for (int32_t i = 0; i < list.count; ++i) {
    const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
    if (r.id > 0) ++inUse, kept = r;
  }
  EXPECT_EQ(inUse, 1);
  // On the object's own timeline: the cursor's 40000 is 30000 into it.
  EXPECT_NEAR(kept.start, 29000, 100);
  EXPECT_NEAR(kept.end, 31000, 100);
  SetSpectralDesignerHook(nullptr);
  CloseProjekt(vip, 0);
  ui::testing::Pump();
}

}  // namespace rx

namespace rx {
namespace {

// The transport commands on a null output device.
class DocTransportTest : public DocCommandsTest {
 protected:
  void SetUp() override {
    DocCommandsTest::SetUp();
    transport_.SetUp();
    flags1Saved_ = GetSettingsFlags(1);
  }
  void TearDown() override {
    SetSettingsFlags(1, flags1Saved_);
    GetRecordQuerySettings() = RecordQuerySettings{};
    GetPunchSettings().punchRecording = false;
    transport_.TearDown();
    DocCommandsTest::TearDown();
  }
  static bool Playing() { return Playback().playing.load() != 0; }
  playtest::NullTransport transport_;
  uint32_t flags1Saved_ = 0;
};

// What an edit changes of a project, that its undo must bring back: the
// samples byte for byte, the lengths, the markers, the tracks and objects.
struct ProjectContent {
  int64_t length = 0;
  std::vector<std::string> tracks;   // "size/bits/channels"
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<std::string> markers;  // "list:position-end/type"
  std::vector<std::string> objects;
  bool operator==(const ProjectContent&) const = default;
};

// Readable in a failure: what differs shows at once.
void PrintTo(const ProjectContent& c, std::ostream* os) {
  size_t sum = 0;
  for (const auto& b : c.bytes)
    for (uint8_t v : b) sum = sum * 31 + v;
  *os << "length " << c.length << ", tracks";
  for (const std::string& t : c.tracks) *os << " " << t;
  *os << ", bytes hash " << sum << ", markers";
  for (const std::string& m : c.markers) *os << " " << m;
  *os << ", objects";
  for (const std::string& o : c.objects) *os << " " << o;
}

ProjectContent ContentOf(ProjektInfo* p) {
  ProjectContent c;
  c.length = p->pi_Length;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    c.tracks.push_back(std::to_string(s->si_Size) + "/" + std::to_string(s->si_Bits) + "/" +
                       std::to_string(s->si_Channels));
    if (p->pi_Kind != kProjektWave) continue;
    WriteAllPagesForSI(nullptr, s, 0);
    std::vector<uint8_t> b(static_cast<size_t>(s->si_Size * std::max(1, s->si_Bits / 8)));
    EXPECT_TRUE(ReadSampleValues(s, 0, b.data(), static_cast<int64_t>(b.size())));
    c.bytes.push_back(std::move(b));
  }
  for (int list = 0; list < 2; ++list)
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m))
      c.markers.push_back(std::to_string(list) + ":" + std::to_string(m->ml_Position) + "-" +
                          std::to_string(m->ml_End) + "/" + std::to_string(m->ml_TypeBits));
  if (p->pi_Kind == kProjektVirtual) c.objects = projecttest::ObjectSpans(p);
  return c;
}

// Answers every message box and requester as a user who backs out would:
// Cancel where there is one, else No, else the only button; the questions
// still reach the fixture's bridge, which records them.
class CancellingBridge : public platform::UserBridge {
 public:
  explicit CancellingBridge(platform::ScriptedUserBridge& inner) : inner_(inner) {
    previous_ = platform::SetUserBridge(this);
  }
  ~CancellingBridge() override { platform::SetUserBridge(previous_); }
  bool IsUiThread() const override { return inner_.IsUiThread(); }
  bool HasMainWindow() const override { return inner_.HasMainWindow(); }
  bool PostToMainWindow(uint32_t m, uintptr_t w, intptr_t l) override { return inner_.PostToMainWindow(m, w, l); }
  int MessageBox(const std::string& text, const std::string& title, uint32_t flags) override {
    inner_.MessageBox(text, title, flags);
    switch (flags & 0xF) {
      case MB_OKCANCEL: case MB_YESNOCANCEL: case MB_RETRYCANCEL: return IDCANCEL;
      case MB_YESNO: return IDNO;
      case MB_ABORTRETRYIGNORE: return IDABORT;
      default: return IDOK;
    }
  }
  int Requester(platform::RequesterRequest& request) override {
    inner_.Requester(request);
    request.showAgainChecked = false;
    return request.buttons - 1;
  }
  bool FileDialog(platform::FileDialogRequest& request) override { return inner_.FileDialog(request); }
  bool IsKeyDown(int vk) const override { return inner_.IsKeyDown(vk); }
  void DispatchPendingCommands(int dropped) override { inner_.DispatchPendingCommands(dropped); }

 private:
  platform::ScriptedUserBridge& inner_;
  platform::UserBridge* previous_ = nullptr;
};

// Whether `p` is still one of the open projects.
bool IsProjektOpen(const ProjektInfo* p) {
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(list); q; q = ListNextAs(q))
      if (q == p) return true;
  return false;
}

// Commands that close the project they act on.
bool ClosesTheProject(uint32_t id) {
  for (uint32_t closing : {33206u})
    if (id == closing) return true;
  return false;
}

// The switches the commands toggle are program-wide: the tests after this
// one find them as they were.
struct SettingsKept {
  uint32_t flags[kSettingsFlagWords];
  ProgramSettings program = Settings();
  ProjectSettings project = GetProjectSettings();
  TransportSettings transport = GetTransportSettings();
  DitherSettings dither = GetDitherSettings();
  int engineFormat = EngineSampleFormat();
  int selectionStyle = GetObjectSelectionStyle();
  uint32_t language = platform::GetThreadLocale();  // the language commands switch the texts
  SettingsKept() {
    for (int n = 0; n < kSettingsFlagWords; ++n) flags[n] = GetSettingsFlags(n);
    // Folders, pages and mail open in no outside program.
    ui::win::SetDesktopLauncher([](const std::vector<std::string>&) { return 42u; });
  }
  ~SettingsKept() {
    ui::win::SetDesktopLauncher({});
    for (int n = 0; n < kSettingsFlagWords; ++n) SetSettingsFlags(n, flags[n]);
    Settings() = program;
    GetProjectSettings() = project;
    GetTransportSettings() = transport;
    SetEngineSampleFormat(engineFormat);
    SetObjectSelectionStyle(selectionStyle);
    (void)platform::SetThreadLocale(language);
    // The dither dialog's OK filled the noise table, which every later
    // dithered write adds: it goes back to the silent table found here.
    SetDitherSettings({dither.bits, kDitherNone});
    SetupDitherNoise();
    SetDitherSettings(dither);
  }
};

// Every command of the table that acts, on a wave project with a range, an
// arrangement of two tracks with objects, a range and a selected object
// (with its history, and once more starting each command without undo
// steps), and a write-protected wave project, whose samples no command may
// change. Each runs first with every dialog and question cancelled, which
// must leave the project as it was and take no undo step; a command that
// asked is run again with OK at the dialogs' defaults. Whatever a command
// changed of the project's content comes back through Undo, and Redo gives
// the change back; only the markers of a wave project, which its undo does
// not keep, are left out.
TEST_F(DocTransportTest, EveryActingCommandIsCancelledWithoutATraceAndUndoneByUndo) {
  SettingsKept kept;
  // Two tracks with an object each, the first object selected. Each plays
  // a wave of its own: a command may have closed, converted or cut the one
  // before.
  int made = 0;
  auto arrangement = [&] {
    ProjektInfo* p = Windowed(Arrangement("walkarr", 2, 44100, 100000));
    ProjektInfo* wave = Ramp(("walksrc" + std::to_string(++made)).c_str(), 44100, true);
    EXPECT_NE(edittest::PlaceObject(p, wave, 0, 1000, 0, 20000, true), nullptr);
    EXPECT_NE(edittest::PlaceObject(p, wave, 1, 30000, 5000, 25000, false), nullptr);
    return p;
  };
  struct Fixture {
    const char* name;
    std::function<ProjektInfo*()> make;
    int64_t left, right;        // the range every command starts from
    bool freshHistory = false;  // each command starts without undo steps
  };
  const Fixture fixtures[] = {
      {"wave", [&] { return Windowed(Ramp("walkwave", 3000, true, true)); }, 1000, 1400},
      {"arrangement", arrangement, 5000, 15000},
      {"arrangement with a fresh history", arrangement, 5000, 15000, true},
      {"locked",
       [&] {
         ProjektInfo* p = Windowed(Ramp("walklocked", 1000, true));
         p->pi_Flags |= kPiReadOnlyData;
         return p;
       },
       100, 300},
      // A wave of a single frame: ranges and steps have nothing to halve.
      {"single frame wave", [&] { return Windowed(Ramp("walkframe", 1, true, true)); }, 0, 1},
      // Nothing to divide by: no tempo and no length.
      {"without tempo or length",
       [&] {
         ProjektInfo* p = Windowed(Arrangement("walkempty", 1, 44100, 0));
         p->pi_Tempo = 0;
         return p;
       },
       0, 0},
  };
  int count = 0;
  const DocCommandRow* rows = DocCommandRows(&count);
  int acted = 0, undone = 0;
  for (const Fixture& f : fixtures) {
    ProjektInfo* p = f.make();
    SetActiveProject(p);
    for (int i = 0; i < count; ++i) {
      const DocCommandRow& row = rows[i];
      if (row.area != DocArea::kNone || row.rule == DocRule::kNoAction) continue;
      std::vector<uint32_t> ids{row.first};
      if (row.last != row.first) ids.push_back(row.last);
      for (uint32_t id : ids) {
        SCOPED_TRACE(testing::Message() << f.name << " id " << id << " \"" << row.prompt << "\"");
        frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
        SetActiveProject(p);
        // The navigation commands move the range and the object commands
        // change the selection: each command starts from the fixture's.
        Range(p, f.left, f.right);
        if (p->pi_Kind == kProjektVirtual) {
          const std::vector<PlayListEntry*> objects = edittest::TrackObjects(p);
          for (size_t k = 0; k < objects.size(); ++k)
            objects[k]->ple_Flags = k == 0 ? objects[k]->ple_Flags | kObjectSelected
                                           : objects[k]->ple_Flags & ~kObjectSelected;
        }
        if (!Enabled(id)) continue;
        if (f.freshHistory) DeleteAllUndoSnapshots(p);
        const ProjectContent before = ContentOf(p);
        // The steps Undo can take: a lone snapshot of an arrangement is the
        // state it stands at, no step.
        auto undoable = [&p] { return std::max(0, p->pi_UndoCount - 1 - p->pi_UndoPosition); };
        const int32_t undoCount = undoable(), waveUndoCount = p->pi_WaveUndoCount;
        const size_t asked = bridge_->bridge.Questions().size();
        bool opened = false;
        // One run of the command, every dialog ended with `answer`.
        auto run = [&](int answer) {
          frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
          SetActiveProject(p);
          const std::vector<HWND> windows = ui::win::TopLevels();
          ui::testing::ModalGuard guard([&](HWND h) {
            opened = true;
            if (GetTrackingMenuWindow() != nullptr) ui::testing::Key(VK_ESCAPE);
            else if (::IsWindow(h)) ::SendMessage(h, WM_COMMAND, answer, 0);
            if (::IsWindow(h) && ui::win::IsInModalLoop(h)) ::EndDialog(h, IDCANCEL);
          });
          Send(id);
          EXPECT_EQ(guard.watchdogFired(), 0);
          // A dialog left behind would keep the frame disabled; the windows
          // a command opens on purpose close as the user closes them.
          EXPECT_TRUE(::IsWindowEnabled(frame_->m_hWnd)) << "a window of the command was left modal";
          for (HWND h : std::vector<HWND>(ui::win::TopLevels())) {
            if (std::find(windows.begin(), windows.end(), h) != windows.end() || !::IsWindow(h)) continue;
            ::SendMessage(h, WM_CLOSE, 0, 0);
            ui::testing::Pump();
            EXPECT_FALSE(::IsWindow(h)) << "a window the command opened does not close";
            if (::IsWindow(h)) ::DestroyWindow(h);
          }
          if (Playing()) Send(33965);
          SetPlayingFlag(0);
          if (IsProjektOpen(p)) return true;
          EXPECT_TRUE(ClosesTheProject(id)) << "the fixture's project was closed";
          p = f.make();
          return false;
        };
        {
          CancellingBridge cancel(bridge_->bridge);
          if (!run(IDCANCEL)) continue;
        }
        if (opened || bridge_->bridge.Questions().size() > asked) {
          EXPECT_EQ(ContentOf(p), before) << "a cancelled command changed the project";
          EXPECT_EQ(undoable(), undoCount) << "a cancelled command took a step";
          EXPECT_EQ(p->pi_WaveUndoCount, waveUndoCount) << "a cancelled command took a step";
          if (!run(IDOK)) continue;
        }
        const ProjectContent after = ContentOf(p);
        if (p->pi_Flags & kPiReadOnlyData) {
          EXPECT_EQ(after.bytes, before.bytes) << "the samples of a write-protected project changed";
          EXPECT_EQ(after.length, before.length) << "a write-protected project changed its length";
        }
        if (after == before) continue;
        ++acted;
        // The wave undo keeps samples and lengths; the markers of a wave
        // project take no step.
        if (p->pi_Kind == kProjektWave && after.length == before.length && after.tracks == before.tracks &&
            after.bytes == before.bytes)
          continue;
        frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
        SetActiveProject(p);
        Send(32968);
        EXPECT_EQ(ContentOf(p), before) << "Undo did not bring the project back";
        Send(32969);
        EXPECT_EQ(ContentOf(p), after) << "Redo did not give the change back";
        Send(32968);
        ++undone;
      }
    }
  }
  // The program's exit stops the record worker a record command started.
  StopRecordWorkerThread();
  EXPECT_GT(acted, 20);
  RecordProperty("UndoneCommands", undone);
}

// Every acting command of the table while its project plays, every dialog
// and question cancelled: none hangs or leaves a window modal, a play that
// goes on plays a project still open, and whatever the command changed
// comes back through Undo once the play is stopped.
TEST_F(DocTransportTest, EveryActingCommandWhilePlayingLeavesAPlayableProjectAndUndoes) {
  SettingsKept kept;
  int made = 0;
  auto arrangement = [&] {
    ProjektInfo* p = Windowed(Arrangement("playarr", 2, 44100, 100000));
    ProjektInfo* wave = Ramp(("playsrc" + std::to_string(++made)).c_str(), 44100, true);
    EXPECT_NE(edittest::PlaceObject(p, wave, 0, 1000, 0, 20000, true), nullptr);
    EXPECT_NE(edittest::PlaceObject(p, wave, 1, 30000, 5000, 25000, false), nullptr);
    return p;
  };
  struct Fixture {
    const char* name;
    std::function<ProjektInfo*()> make;
    int64_t left, right;
  };
  const Fixture fixtures[] = {
      {"wave", [&] { return Windowed(Ramp("playwave", 3000, true, true)); }, 1000, 1400},
      {"arrangement", arrangement, 5000, 15000},
  };
  int count = 0;
  const DocCommandRow* rows = DocCommandRows(&count);
  int sent = 0, disabled = 0;
  for (const Fixture& f : fixtures) {
    ProjektInfo* p = f.make();
    for (int i = 0; i < count; ++i) {
      const DocCommandRow& row = rows[i];
      if (row.area != DocArea::kNone || row.rule == DocRule::kNoAction) continue;
      std::vector<uint32_t> ids{row.first};
      if (row.last != row.first) ids.push_back(row.last);
      for (uint32_t id : ids) {
        SCOPED_TRACE(testing::Message() << f.name << " id " << id << " \"" << row.prompt << "\"");
        frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
        SetActiveProject(p);
        Range(p, f.left, f.right);
        if (p->pi_Kind == kProjektVirtual) {
          const std::vector<PlayListEntry*> objects = edittest::TrackObjects(p);
          for (size_t k = 0; k < objects.size(); ++k)
            objects[k]->ple_Flags = k == 0 ? objects[k]->ple_Flags | kObjectSelected
                                           : objects[k]->ple_Flags & ~kObjectSelected;
        }
        p->pi_PlayMode = 0;
        ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
        ASSERT_EQ(StartPreLoadedPlay(p, 0), 1);
        ASSERT_TRUE(Playing());
        if (!Enabled(id)) {
          StopPlayback(0x3);
          ++disabled;
          continue;
        }
        ++sent;
        const ProjectContent before = ContentOf(p);
        const int32_t undoPosition = p->pi_UndoPosition, undoCount = p->pi_UndoCount;
        const int32_t waveUndoCount = p->pi_WaveUndoCount;
        const std::vector<HWND> windows = ui::win::TopLevels();
        {
          CancellingBridge cancel(bridge_->bridge);
          ui::testing::ModalGuard guard([&](HWND h) {
            if (GetTrackingMenuWindow() != nullptr) ui::testing::Key(VK_ESCAPE);
            else if (::IsWindow(h)) ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
            if (::IsWindow(h) && ui::win::IsInModalLoop(h)) ::EndDialog(h, IDCANCEL);
          });
          Send(id);
          EXPECT_EQ(guard.watchdogFired(), 0);
        }
        EXPECT_TRUE(::IsWindowEnabled(frame_->m_hWnd)) << "a window of the command was left modal";
        for (HWND h : std::vector<HWND>(ui::win::TopLevels())) {
          if (std::find(windows.begin(), windows.end(), h) != windows.end() || !::IsWindow(h)) continue;
          ::SendMessage(h, WM_CLOSE, 0, 0);
          ui::testing::Pump();
          if (::IsWindow(h)) ::DestroyWindow(h);
        }
        if (Playing()) {
          ProjektInfo* playing = GetPlaybackProject();
          EXPECT_TRUE(playing == nullptr || IsProjektOpen(playing)) << "a closed project plays on";
        }
        StopPlayback(0x3);
        SetPlayingFlag(0);
        ui::testing::Pump();
        if (!IsProjektOpen(p)) {
          EXPECT_TRUE(ClosesTheProject(id)) << "the fixture's project was closed";
          p = f.make();
          continue;
        }
        const ProjectContent after = ContentOf(p);
        const bool stepped = p->pi_UndoCount != undoCount || p->pi_UndoPosition != undoPosition ||
                             p->pi_WaveUndoCount != waveUndoCount;
        if (after == before || !stepped) continue;
        if (p->pi_Kind == kProjektWave && after.length == before.length && after.tracks == before.tracks &&
            after.bytes == before.bytes)
          continue;
        frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
        SetActiveProject(p);
        Send(32968);
        EXPECT_EQ(ContentOf(p), before) << "Undo did not bring the project back";
        Send(32969);
        EXPECT_EQ(ContentOf(p), after) << "Redo did not give the change back";
        Send(32968);
      }
    }
  }
  StopRecordWorkerThread();
  EXPECT_GT(sent, 100) << disabled << " disabled";
}

// Each preview plays its own mode around the range; a preview while
// playing only stops, leaving the mode and the samples alone.
TEST_F(DocTransportTest, APreviewPlaysItsModeAndWhilePlayingOnlyStops) {
  struct Case {
    uint32_t id, mode;
  };
  for (const Case& c : {Case{33212, 0x800}, Case{33213, 0x200}, Case{33214, 0x80}, Case{33215, 0x100},
                        Case{33216, 0x400}, Case{39800, 0x2000000}}) {
    SCOPED_TRACE(c.id);
    ProjektInfo* p = Windowed(Ramp("preview", 20000));
    Range(p, 5000, 9000);
    ASSERT_TRUE(Enabled(c.id));
    const std::vector<int16_t> samples = Values(p);
    const uint32_t userMode = p->pi_PlayMode;
    Send(c.id);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(p->pi_PlayMode, c.mode);
    Send(c.id == 33212 ? 33213 : 33212);
    EXPECT_FALSE(Playing()) << "a second preview stops";
    EXPECT_EQ(p->pi_PlayMode, userMode) << "and starts nothing: the user's mode is back";
    EXPECT_EQ(Values(p), samples);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 5000);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 9000);
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// The object play (Ctrl+Space): a range inside the selected objects plays
// as it is; a range that only starts inside them grows to two seconds at
// least; from the cursor, a cursor outside them goes to their start. The
// objects left out carry the play mark.
TEST_F(DocTransportTest, TheObjectPlayTakesTheSpanOfTheSelectedObjects) {
  struct Case {
    const char* name;
    uint32_t modeBefore;
    int64_t left, right, wantLeft, wantRight;
    uint32_t wantMode;
  };
  for (const Case& c : {Case{"inside", 0, 1000, 20000, 1000, 20000, 0},
                        Case{"starts inside", 0, 10000, 60000, 10000, 10000 + 2 * 44100, 0},
                        Case{"cursor outside", 8, 70000, 70000, 0, 0, 8},
                        Case{"cursor inside", 8, 3000, 3000, 3000, 3000, 8}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Ramp("objsrc", 44100);
    ProjektInfo* vip = Windowed(Arrangement("objplay", 2, 44100, 200000));
    PlayListEntry* played = edittest::PlaceObject(vip, wave, 0, 0, 0, 44100, true);
    PlayListEntry* other = edittest::PlaceObject(vip, wave, 1, 100000, 0, 44100, false);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(other, nullptr);
    vip->pi_PlayMode = c.modeBefore;
    Range(vip, c.left, c.right);
    ASSERT_TRUE(Enabled(33924));
    Send(33924);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, c.wantRight);
    EXPECT_EQ(vip->pi_PlayMode, c.wantMode);
    EXPECT_EQ(played->ple_State & kObjectPlayMarks, 0u);
    EXPECT_EQ(other->ple_State & kObjectPlayMarks, 0x4000u);
    Send(33924);
    EXPECT_FALSE(Playing()) << "while playing it stops";
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
  // The object the rack's page shows is played instead, when it is one of
  // this project's.
  ProjektInfo* wave = Ramp("racksrc", 44100);
  ProjektInfo* vip = Windowed(Arrangement("rackplay", 2, 44100, 200000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 44100, true), nullptr);
  PlayListEntry* shown = edittest::PlaceObject(vip, wave, 1, 100000, 0, 44100, false);
  ProjektInfo* elsewhere = Arrangement("rackother", 1, 44100, 200000);
  PlayListEntry* foreign = edittest::PlaceObject(elsewhere, wave, 0, 150000, 0, 44100, false);
  ASSERT_TRUE(shown && foreign);
  for (const auto& [object, cursor] : {std::pair{shown, int64_t{100000}}, std::pair{foreign, int64_t{0}}}) {
    SetAudioFXPageObject(object);
    vip->pi_PlayMode = 8;
    Range(vip, 70000, 70000);
    Send(33924);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, cursor);
    Send(33924);
  }
  ClearAudioFXObjectPage();
  // Without a selected object it plays nothing.
  ProjektInfo* empty = Windowed(Arrangement("noobj", 1));
  SetSettingsFlags(1, GetSettingsFlags(1) & ~kFlagsEnablingRules);
  Send(33924);
  EXPECT_FALSE(Playing());
  (void)empty;
}

// The object play borrows the play mode only while it plays: the user's
// whole mode word is back when it stops, by itself or by the stop command;
// a play that cannot start leaves the word as it was.
TEST_F(DocTransportTest, TheObjectPlayGivesTheUsersPlayModeBack) {
  struct Case {
    const char* name;
    uint32_t userMode, playing, stop;
  };
  for (const Case& c : {Case{"loop with another bit, stopped by itself", 0x20, 0, 33924},
                        Case{"once with another bit, stopped by itself", 0x28, 8, 33924},
                        Case{"once, stopped by the stop command", 0x8, 8, 33965}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Ramp("modesrc", 44100);
    ProjektInfo* vip = Windowed(Arrangement("modeplay", 1, 44100, 200000));
    ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 44100, true), nullptr);
    vip->pi_PlayMode = c.userMode;
    Range(vip, 1000, 1000);
    Send(33924);
    ASSERT_TRUE(Playing());
    EXPECT_EQ(vip->pi_PlayMode, c.playing);
    Send(c.stop);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(vip->pi_PlayMode, c.userMode);
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
  ProjektInfo* empty = Windowed(Arrangement("nomode", 1));
  empty->pi_PlayMode = 0x28;
  SetSettingsFlags(1, GetSettingsFlags(1) & ~kFlagsEnablingRules);
  Send(33924);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(empty->pi_PlayMode, 0x28u);
}

// Punch-in, live input and playback while recording exclude each other;
// the recording's own copy follows every switch. Wave projects have none
// of them, and neither does an arrangement while it plays.
TEST_F(DocTransportTest, RecordingModesExcludeEachOther) {
  struct Case {
    uint32_t before, id, after;
  };
  Windowed(Arrangement("modes", 1));
  for (const Case& c : {Case{0, 33324, 0x4}, Case{0x4, 33324, 0}, Case{0x4, 33398, 0x8}, Case{0x8, 33398, 0},
                        Case{0x8, 33324, 0x4}, Case{0x4 | 0x200, 39718, 0}, Case{0x8, 39695, 0x200},
                        Case{0x200, 39695, 0}, Case{0x4, 39695, 0x200}}) {
    SCOPED_TRACE(testing::Message() << c.id << " from " << c.before);
    SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules | c.before);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(GetSettingsFlags(1) & 0x20Cu, c.after);
    EXPECT_EQ(GetRecordQuerySettings().punchRecording, (c.after & 0x4) != 0);
    EXPECT_EQ(GetRecordQuerySettings().liveInput, (c.after & 0x8) != 0);
    EXPECT_EQ(GetRecordQuerySettings().playWhileRecording, (c.after & 0x200) != 0);
    EXPECT_EQ(GetPunchSettings().punchRecording, (c.after & 0x4) != 0);
  }
  SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules);
  SetPlayingFlag(1);
  for (uint32_t id : {33324u, 33398u, 39718u, 39695u}) {
    EXPECT_FALSE(Enabled(id)) << id;
    Send(id);
    EXPECT_EQ(GetSettingsFlags(1) & 0x20Cu, 0u) << id;
  }
  SetPlayingFlag(0);
  Windowed(Ramp("modewave", 100));
  for (uint32_t id : {33324u, 33398u, 39718u, 39695u, 33217u, 33396u}) {
    EXPECT_FALSE(Enabled(id)) << id;
    Send(id);
  }
  EXPECT_EQ(GetSettingsFlags(1) & 0x20Cu, 0u);
}

// "Record" is checked while a recording starts, and in punch mode only
// when the input is monitored as well.
TEST_F(DocTransportTest, TheRecordItemIsCheckedWhileARecordingStarts) {
  Windowed(Arrangement("recordcheck", 1));
  const uint32_t runtime = RuntimeFlags.load();
  const struct Case {
    bool starting, punch, checked;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.starting ? "starting" : "idle") << (c.punch ? ", punch in" : ""));
    SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules | (c.punch ? 0x4u : 0u));
    RuntimeFlags.store(c.starting ? runtime | kRuntimeRecordStarting : runtime & ~kRuntimeRecordStarting);
    EXPECT_TRUE(Enabled(33217));
    EXPECT_EQ(Checked(33217), c.checked);
  }
  RuntimeFlags.store(runtime);
  SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules);
}

// "Record" at once takes back the transport's request to record, whichever
// way it starts: the next recording's end asks again whether to keep it.
// Started from the playback it leaves the live-input mode; punch-in keeps
// its mode.
TEST_F(DocTransportTest, RecordAtOnceTakesBackTheTransportsRecordRequest) {
  constexpr uint32_t kTransportRecord = 0x800000;
  Windowed(Arrangement("recordnow", 1, 44100, 100000));
  const uint32_t runtime = RuntimeFlags.load();
  const struct Case {
    const char* what;
    uint32_t modes, after;  // the punch-in (0x4) and live-input (0x8) bits of the settings word
  } cases[] = {{"play", 0x0, 0x0}, {"play with live input", 0x8, 0x0}, {"punch in", 0x4, 0x4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules | c.modes);
    RuntimeFlags.store(runtime | kTransportRecord);
    ASSERT_TRUE(Enabled(33217));
    Send(33217);
    EXPECT_EQ(RuntimeFlags.load() & kTransportRecord, 0u);
    EXPECT_EQ(GetSettingsFlags(1) & 0xCu, c.after);
    StopPlayback(0x3);
  }
  RuntimeFlags.store(runtime);
  SetSettingsFlags(1, (flags1Saved_ & ~0x20Cu) | kFlagsEnablingRules);
}

// The record pause command pauses and resumes in turn, and its item shows
// the pause checked.
TEST_F(DocTransportTest, TheRecordPauseCommandPausesAndResumesInTurn) {
  Windowed(Arrangement("recordpause", 1, 44100, 100000));
  ASSERT_EQ(RecordState().RecordPaused.load(), 0);
  for (const bool paused : {true, false, true, false}) {
    SCOPED_TRACE(paused ? "pause" : "resume");
    ASSERT_TRUE(Enabled(33989));
    Send(33989);
    EXPECT_EQ(RecordState().RecordPaused.load() != 0, paused);
    EXPECT_EQ(Checked(33989), paused);
  }
}

// The input monitoring switch turns the user's monitoring and the
// automatic monitoring on together and off together.
TEST_F(DocTransportTest, TheInputMonitoringSwitchTurnsTheUsersAndTheAutomaticMonitoringTogether) {
  constexpr uint32_t kUserMonitoring = 0x2;  // of the third settings word
  constexpr uint32_t kAutoMonitoring = 0x4;  // of the runtime word
  Windowed(Arrangement("monitorswitch", 1, 44100, 100000));
  const uint32_t runtime = RuntimeFlags.load();
  const uint32_t flags3 = GetSettingsFlags(3);
  SetSettingsFlags(3, flags3 & ~kUserMonitoring);
  RuntimeFlags.store(runtime & ~kAutoMonitoring);
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    ASSERT_TRUE(Enabled(33289));
    Send(33289);
    EXPECT_EQ((GetSettingsFlags(3) & kUserMonitoring) != 0, on);
    EXPECT_EQ((RuntimeFlags.load() & kAutoMonitoring) != 0, on);
  }
  RuntimeFlags.store(runtime);
  SetSettingsFlags(3, flags3);
}

// The punch markers: in at the range start, out at its end, each item
// checked while its marker exists; delete takes both; undo brings them back.
TEST_F(DocTransportTest, PunchMarkersAreSetCheckedAndDeleted) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Windowed(Arrangement("punch", 1, 44100, 100000));
  Range(vip, 2000, 8000);
  EXPECT_TRUE(Enabled(33326));
  EXPECT_FALSE(Checked(33326));
  Send(33326);
  EXPECT_TRUE(Checked(33326));
  EXPECT_FALSE(Checked(33327)) << "the end item waits for its own marker";
  Send(33327);
  const MarkerListEntry* in = FindMarkerByType(vip, kMarkerPunchIn);
  const MarkerListEntry* out = FindMarkerByType(vip, kMarkerPunchOut);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->ml_Position, 2000);
  EXPECT_EQ(out->ml_Position, 8000);
  EXPECT_TRUE(Checked(33326));
  EXPECT_TRUE(Checked(33327));
  // The popup of one punch marker deletes that one alone, and Undo brings
  // it back.
  for (const auto& [argument, gone, kept] : {std::tuple{1, kMarkerPunchOut, kMarkerPunchIn},
                                              std::tuple{0, kMarkerPunchIn, kMarkerPunchOut}}) {
    SCOPED_TRACE(argument);
    SetPopupCommandKind(kPopupPunchMarker, argument);
    ASSERT_TRUE(Enabled(39712));
    EXPECT_EQ(Answer(39712), 1) << "done";
    EXPECT_EQ(FindMarkerByType(vip, gone), nullptr);
    EXPECT_NE(FindMarkerByType(vip, kept), nullptr);
    EXPECT_EQ(Checked(33326), kept == kMarkerPunchIn);
    EXPECT_EQ(Checked(33327), kept == kMarkerPunchOut);
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    ASSERT_NE(FindMarkerByType(vip, gone), nullptr) << "undo of the popup's delete";
    EXPECT_EQ(FindMarkerByType(vip, gone)->ml_Position, gone == kMarkerPunchIn ? 2000 : 8000);
  }
  // A second delete of the same marker finds none: nothing done.
  SetPopupCommandKind(kPopupPunchMarker, 1);
  EXPECT_EQ(Answer(39712), 1);
  SetPopupCommandKind(kPopupPunchMarker, 1);
  EXPECT_EQ(Answer(39712), 0) << "no punch-out marker left";
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  ASSERT_NE(FindMarkerByType(vip, kMarkerPunchOut), nullptr);
  SetPopupCommandKind(kPopupNone);
  const int markers = vip->pi_MarkerCount[0];
  Send(33328);
  EXPECT_EQ(FindMarkerByType(vip, kMarkerPunchIn), nullptr);
  EXPECT_EQ(FindMarkerByType(vip, kMarkerPunchOut), nullptr);
  EXPECT_EQ(vip->pi_MarkerCount[0], markers - 2);
  EXPECT_FALSE(Checked(33326));
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_NE(FindMarkerByType(vip, kMarkerPunchIn), nullptr) << "undo of the delete";
  EXPECT_NE(FindMarkerByType(vip, kMarkerPunchOut), nullptr);
}

// The monitoring choice and the stop after every object are settings bits.
TEST_F(DocTransportTest, MonitoringChoiceAndStopAfterObjectToggleTheirBits) {
  Windowed(Arrangement("mon", 1));
  const uint32_t flags2 = GetSettingsFlags(2);
  SetSettingsFlags(2, flags2 & ~0x4u);
  EXPECT_TRUE(Checked(39717));
  EXPECT_FALSE(Checked(39698));
  Send(39698);
  EXPECT_EQ(GetSettingsFlags(2) & 0x4u, 0x4u);
  EXPECT_TRUE(Checked(39698));
  Send(39717);
  EXPECT_EQ(GetSettingsFlags(2) & 0x4u, 0u);
  SetSettingsFlags(2, flags2);
  SetSettingsFlags(1, GetSettingsFlags(1) & ~0x80000000u);
  Send(33506);
  EXPECT_EQ(GetSettingsFlags(1) & 0x80000000u, 0x80000000u);
  Send(33506);
  EXPECT_EQ(GetSettingsFlags(1) & 0x80000000u, 0u);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The current track's switches: each command sets its bit on the current
// track (and on a linked partner), shows it checked, and clears it again.
TEST_F(DocTransportTest, TheCurrentTracksSwitchesToggleTheirBits) {
  ProjektInfo* vip = Windowed(Arrangement("switches", 2));
  SampleInfo* first = GetTrackByIndex(vip, 0);
  SampleInfo* second = GetTrackByIndex(vip, 1);
  const bool linked = GetLinkedTrack(first) == second;
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // the state an opened project starts its history with
  struct Case {
    uint32_t id;
    uint32_t SampleInfo::*word;
    uint32_t bit;
  };
  for (const Case& c : {Case{33819, &SampleInfo::si_MixFlags, 0x1}, Case{33820, &SampleInfo::si_MixFlags, 0x4},
                        Case{33818, &SampleInfo::si_MixFlags, 0x40}, Case{33821, &SampleInfo::si_MixFlags, 0x100}}) {
    SCOPED_TRACE(c.id);
    vip->pi_CurrentTrack = 0;
    ASSERT_TRUE(Enabled(c.id));
    EXPECT_FALSE(Checked(c.id));
    Send(c.id);
    EXPECT_EQ(first->*c.word & c.bit, c.bit);
    EXPECT_EQ((second->*c.word & c.bit) != 0, linked);
    EXPECT_TRUE(Checked(c.id));
    if (c.id != 33821) {
      // Mute, solo and lock are undone and redone as the header's switches
      // are (an undo leaves the arming alone).
      Send(32968);
      EXPECT_EQ(first->*c.word & c.bit, 0u) << "undone";
      Send(32969);
      EXPECT_EQ(first->*c.word & c.bit, c.bit) << "redone";
    }
    Send(c.id);
    EXPECT_EQ(first->*c.word & c.bit, 0u);
    EXPECT_EQ(second->*c.word & c.bit, 0u);
  }
  // Stepping between tracks stops at the ends.
  vip->pi_CurrentTrack = 0;
  EXPECT_FALSE(Enabled(33829));
  Send(33828);
  EXPECT_EQ(vip->pi_CurrentTrack, 1);
  EXPECT_FALSE(Enabled(33828));
  Send(33828);
  EXPECT_EQ(vip->pi_CurrentTrack, 1);
  Send(33829);
  EXPECT_EQ(vip->pi_CurrentTrack, 0);
  // The record channel modes.
  for (const auto& [id, mode] : {std::pair{33369u, 8}, std::pair{33370u, 4}, std::pair{33371u, 1}, std::pair{33372u, 2}}) {
    Send(id);
    EXPECT_EQ(first->si_InputMode, mode) << id;
    EXPECT_TRUE(Checked(id)) << id;
  }
  // On a wave project none of them acts.
  Windowed(Ramp("switchwave", 100));
  for (uint32_t id : {33819u, 33820u, 33818u, 33821u, 33828u}) EXPECT_FALSE(Enabled(id)) << id;
}

// "Lock all" reaches every track but the current one (and its linked
// partner, which locks with it): they all lock, or all open again when
// the first of them was locked; the current track keeps its own state.
// One undo step takes the whole pattern back; one track alone has no
// others, so nothing changes and no step is taken.
TEST_F(DocTransportTest, LockAllSwitchesEveryOtherTrackInOneStep) {
  ProjektInfo* vip = Windowed(Arrangement("lockall", 4));
  ASSERT_EQ(vip->pi_Mode, 4);
  SampleInfo* t[4];
  for (int i = 0; i < 4; ++i) ASSERT_NE(t[i] = GetTrackByIndex(vip, i), nullptr);
  const auto locks = [&] {
    std::string out;
    for (const SampleInfo* s : t) out += (s->si_MixFlags & kTrackStateLocked) != 0 ? 'L' : '-';
    return out;
  };
  struct Case {
    const char* what;
    int current;
    bool pair;  // tracks 0 and 1 a linked pair
    const char* before;
    const char* after;
  } const cases[] = {
      {"none locked", 1, false, "----", "L-LL"},
      {"the first other locked: all open again", 1, false, "LL-L", "-L--"},
      {"the first other open, the rest mixed", 0, false, "--L-", "-LLL"},
      {"the current track last", 3, false, "-L--", "LLL-"},
      {"the partner stays with the current track", 0, true, "---L", "--LL"},
      {"the current track the pair's second half", 1, true, "--LL", "----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) {
      t[i]->si_Flags &= ~(kSiLeftTrack | kSiRightTrack);
      if (c.before[i] == 'L') t[i]->si_MixFlags |= kTrackStateLocked;
      else t[i]->si_MixFlags &= ~kTrackStateLocked;
    }
    if (c.pair) {
      t[0]->si_Flags |= kSiLeftTrack;
      t[1]->si_Flags |= kSiRightTrack;
      ASSERT_EQ(GetLinkedTrack(t[c.current]), t[1 - c.current]);
    }
    vip->pi_CurrentTrack = c.current;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int32_t steps = vip->pi_UndoCount;
    ASSERT_TRUE(Enabled(39731));
    Send(39731);
    EXPECT_EQ(locks(), c.after);
    EXPECT_EQ(vip->pi_UndoCount, steps + 1);
    Send(32968);
    EXPECT_EQ(locks(), c.before) << "undone";
    Send(32969);
    EXPECT_EQ(locks(), c.after) << "redone";
  }
  for (SampleInfo* s : t) s->si_Flags &= ~(kSiLeftTrack | kSiRightTrack);

  ProjektInfo* one = Windowed(Arrangement("lockone", 1));
  SampleInfo* only = GetTrackByIndex(one, 0);
  ASSERT_NE(only, nullptr);
  one->pi_CurrentTrack = 0;
  (void)CreateUndoProjekt(one, 503, 0, 0, 0);
  const int32_t steps = one->pi_UndoCount;
  Send(39731);
  EXPECT_EQ(only->si_MixFlags & kTrackStateLocked, 0u) << "no other track";
  EXPECT_EQ(one->pi_UndoCount, steps);
}

// A new AUX bus is a track with the AUX bit, taken back by undo; this
// program allows one AUX bus and no submix bus, so the second and the
// submix are refused with a message and add nothing.
TEST_F(DocTransportTest, NewBusesKeepToTheBusLimits) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Windowed(Arrangement("buses", 1));
  const int tracks = vip->pi_Mode;
  Send(33833);
  ASSERT_EQ(vip->pi_Mode, tracks + 1);
  EXPECT_EQ(CountTracksWithState(vip, kBusAux), 1);
  const size_t messages = Messages().size();
  Send(33833);
  EXPECT_EQ(vip->pi_Mode, tracks + 1);
  EXPECT_EQ(Messages().size(), messages + 1);
  Send(33832);
  EXPECT_EQ(vip->pi_Mode, tracks + 1);
  EXPECT_EQ(Messages().size(), messages + 2);
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_EQ(vip->pi_Mode, tracks);
  EXPECT_EQ(CountTracksWithState(vip, kBusAux), 0);
  // The current track made a submix bus: refused as well.
  vip->pi_CurrentTrack = 0;
  Send(33830);
  EXPECT_EQ(GetTrackByIndex(vip, 0)->si_TrackFlags & kBusSubmix, 0u);
}

// The channel choice of the selected objects goes on and back to both
// channels, for all of them at once, through the mix's channel-off bits;
// unselected objects keep theirs. Neither the choice nor "Bypass the
// object effects" touches the bits the mix reads as swap and phase
// inversion (0x40000, 0x80000, 0x100000): the bypass once swapped the
// channels, "Left channel only" inverted the left.
TEST_F(DocTransportTest, TheChannelChoiceAndTheBypassOfTheSelectedObjectsToggle) {
  ProjektInfo* wave = Ramp("chsrc", 1000);
  ProjektInfo* vip = Windowed(Arrangement("channels", 1, 44100, 10000));
  PlayListEntry* a = edittest::PlaceObject(vip, wave, 0, 0, 0, 1000, true);
  PlayListEntry* b = edittest::PlaceObject(vip, wave, 0, 2000, 0, 1000, true);
  PlayListEntry* c = edittest::PlaceObject(vip, wave, 0, 4000, 0, 1000, false);
  ASSERT_TRUE(a && b && c);
  constexpr uint32_t kRightOff = 0x80, kLeftOff = 0x200000, kMixBits = 0x40000 | 0x80000 | 0x100000;
  auto off = [](const PlayListEntry* o) { return o->ple_Flags & (kLeftOff | kRightOff); };
  // The objects, wherever the undo steps left them.
  auto objects = [vip] {
    std::vector<PlayListEntry*> all;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) all.push_back(o);
    }
    return all;
  };
  struct Step {
    uint32_t id, want;  // the selected objects' channel-off bits afterwards
    uint32_t checked;   // the command shown checked
  };
  for (const Step& s : {Step{34457, kRightOff, 34457}, Step{34457, 0, 34456}, Step{34458, kLeftOff, 34458},
                        Step{34457, kRightOff, 34457}, Step{34456, 0, 34456}, Step{34456, 0, 34456}}) {
    Send(s.id);
    const std::vector<PlayListEntry*> all = objects();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(off(all[0]), s.want) << s.id;
    EXPECT_EQ(off(all[1]), s.want) << s.id;
    EXPECT_EQ(off(all[2]), 0u) << s.id;
    for (const PlayListEntry* o : all) EXPECT_EQ(o->ple_Flags & kMixBits, 0u) << s.id;
    for (uint32_t id : {34456u, 34457u, 34458u}) EXPECT_EQ(Checked(id), id == s.checked) << s.id << " " << id;
  }
  // Each choice is an undo step: Ctrl+Z gives back the one before.
  Send(34458);
  EXPECT_EQ(off(objects()[0]), kLeftOff);
  ASSERT_TRUE(Enabled(32968));
  Send(32968);
  EXPECT_EQ(off(objects()[0]), 0u);
  Send(32968);
  EXPECT_EQ(off(objects()[0]), kRightOff);

  // The bypass: the switch word's effects-off bit, nothing in the flag word.
  auto bypassed = [&] {
    int n = 0;
    for (const PlayListEntry* o : objects()) {
      EXPECT_EQ(o->ple_Flags & kMixBits, 0u);
      if ((o->ple_Flags1 & 0x100u) != 0) ++n;
    }
    return n;
  };
  Send(39920);
  EXPECT_EQ(bypassed(), 2);
  EXPECT_TRUE(Checked(39920));
  EXPECT_EQ(std::string(GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_UndoName).rfind("Switch/Control\t", 0), 0u);
  Send(39920);
  EXPECT_EQ(bypassed(), 0);
  EXPECT_FALSE(Checked(39920));
  Send(39920);
  EXPECT_EQ(bypassed(), 2);
  // Each switch of the effects is one undo step: Ctrl+Z goes back one
  // switch at a time.
  for (int want : {0, 2, 0}) {
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    EXPECT_EQ(bypassed(), want);
  }
  EXPECT_FALSE(Checked(39920));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Each mixer command has the arrangement's window redrawn in the way its
// change needs, before anything else redraws it: laid out and painted at
// once (0), or marked for the next paint (1), with the track headers too
// (5).
TEST_F(DocTransportTest, EachMixerCommandRedrawsTheWindowAsItsChangeNeeds) {
  ProjektInfo* wave = Ramp("redraw-src", 1000);
  ProjektInfo* vip = Windowed(Arrangement("redraw", 2, 44100, 10000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 1000, true), nullptr);
  const struct {
    const char* what;
    uint32_t id;
    int mode;
  } cases[] = {
      {"an aux bus", 33831, 1},
      {"the right channel only", 34457, 0},
      {"the object's effects off", 39920, 0},
      {"the track's effects reset", 33887, 0},
      {"the next track", 33828, 0},
      {"the previous track", 33829, 0},
      {"the left input", 33371, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRedraws redraws(vip);
    Send(c.id);
    EXPECT_FALSE(redraws.modes.empty());
    if (!redraws.modes.empty()) {
      EXPECT_EQ(redraws.modes[0], c.mode);
    }
  }
}

// The time-unit commands: each sets its unit, the SMPTE ones any of 12 to
// 16 shows checked, and an arrangement passes its unit on to the wave
// projects it uses that showed its old unit (not to one with another).
TEST_F(DocCommandsTest, TimeUnitsReachTheWaveProjectsThatShowedTheOldUnit) {
  ProjektInfo* used = Ramp("unitsrc", 1000);
  ProjektInfo* other = Ramp("unitother", 1000);
  ProjektInfo* vip = Windowed(Arrangement("units", 1, 44100, 5000));
  ASSERT_NE(edittest::PlaceObject(vip, used, 0, 0, 0, 1000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, other, 0, 2000, 0, 1000, false), nullptr);
  vip->pi_TimeUnit = used->pi_TimeUnit = 1;
  other->pi_TimeUnit = 7;
  struct Case {
    uint32_t id;
    int unit;
    std::vector<uint32_t> checked;
  };
  for (const Case& c : {Case{32885, 2, {32885}}, Case{32887, 13, {32886, 32887, 32888}}, Case{33673, 17, {33673}},
                        Case{33505, 9, {33505}}, Case{32884, 1, {32884}}}) {
    SCOPED_TRACE(c.id);
    Send(c.id);
    EXPECT_EQ(vip->pi_TimeUnit, c.unit);
    EXPECT_EQ(used->pi_TimeUnit, c.unit);
    EXPECT_EQ(other->pi_TimeUnit, 7);
    for (uint32_t id : {32884u, 32885u, 32886u, 32887u, 32888u, 32889u, 33152u, 33505u, 33673u}) {
      const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
      RuleCheck probe;
      probe.m_nID = id;
      static_cast<CCmdTarget*>(frame_)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, ui::win::msgmap::kCmdUIRequest,
                                                 reinterpret_cast<LPARAM>(&probe), nullptr);
      EXPECT_EQ(probe.check != 0, want) << id;
    }
  }
}

// Every time-unit command with the unit it sets (the SMPTE ones ask for
// code 3, which counts in 25 frames), and for each unit the commands that
// show it checked: the SMPTE ones for all of 12 to 16, each other for its
// own unit only.
TEST_F(DocCommandsTest, EveryTimeUnitCommandSetsItsUnitAndIsCheckedForItAlone) {
  ProjektInfo* p = Windowed(Ramp("everyunit", 1000));
  const struct Command {
    uint32_t id;
    int unit, checkedFrom, checkedTo;
  } commands[] = {
      {32884, 1, 1, 1},     {32885, 2, 2, 2},     {32886, 13, 12, 16}, {32887, 13, 12, 16},
      {32888, 13, 12, 16},  {32889, 6, 6, 6},     {33152, 7, 7, 7},    {33505, 9, 9, 9},
      {33586, 10, 10, 10},  {33587, 11, 11, 11},  {33673, 17, 17, 17},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.id);
    p->pi_TimeUnit = c.unit == 1 ? 2 : 1;
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(p->pi_TimeUnit, c.unit);
  }
  for (int unit = 0; unit <= 19; ++unit) {
    p->pi_TimeUnit = unit;
    for (const Command& c : commands) {
      EXPECT_EQ(Checked(c.id), c.checkedFrom <= unit && unit <= c.checkedTo) << "unit " << unit << ", item " << c.id;
    }
  }
}

// The list commands of the current track's routing, on an arrangement with
// a submix bus, three output devices and two inputs: a bus of the bus list
// sets the bus flag, an output device clears it; an index past its list and
// a device no unit has open while playing are disabled and change nothing;
// each choice is undone and redone as one step, and consecutive choices
// merge into one.
TEST_F(DocTransportTest, TheRoutingListsChooseDevicesAndBusesWithinTheirLists) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeNullOutput(o), audio::MakeNullOutput(o), audio::MakeNullOutput(o)},
                         {audio::MakeNullInput(o), audio::MakeNullInput(o)}});
  SysBase->sb_WaveOutDevices = 3;
  // This version makes no submix bus itself; a project file may bring one.
  ProjektInfo* vip = Windowed(Arrangement("routing", 2, 44100, 100000));
  ASSERT_EQ(vip->pi_Mode, 2);
  GetTrackByIndex(vip, 1)->si_TrackFlags |= kBusSubmix;
  vip->pi_CurrentTrack = 0;
  struct Routing {
    int32_t output, input;
    uint32_t toBus;
    bool operator==(const Routing&) const = default;
  };
  auto routing = [vip] {
    const SampleInfo* t = GetTrackByIndex(vip, 0);
    return Routing{t->si_OutputNumber, t->si_InputDevice, t->si_TrackFlags & kBusToSubmix};
  };
  struct Case {
    const char* name;
    uint32_t id;
    bool playing, enabled;
    Routing want;  // when enabled
    // The window's redraws: the track headers marked for the next paint
    // (5) as the routing changes, the step's paint at once (0).
    std::vector<int> redraws;
  };
  const Case cases[] = {
      {"the first bus", 36400, false, true, {1, 0, kBusToSubmix}, {5, 0}},
      {"no second bus", 36401, false, false, {}, {}},
      {"the third device leaves the bus", 34002, false, true, {2, 0, 0}, {5, 5, 0}},
      {"no fourth device", 34003, false, false, {}, {}},
      {"the second input", 34131, false, true, {2, 1, 0}, {5, 0}},
      {"no third input", 34132, false, false, {}, {}},
      {"a closed device while playing", 34001, true, false, {}, {}},
      {"the open device while playing", 34000, true, true, {0, 1, 0}, {5, 0}},
      {"back to the first input", 34130, false, true, {0, 0, 0}, {5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearUndoMergeKey();
    if (c.id == 34000 || c.id == 34001) {
      // Play from device 0 with the track on device 2.
      GetTrackByIndex(vip, 0)->si_OutputNumber = 2;
      GetTrackByIndex(vip, 0)->si_TrackFlags &= ~kBusToSubmix;
    }
    const Routing before = routing();
    const int undoBefore = vip->pi_UndoCount;
    if (c.playing) {
      ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
      ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
      ASSERT_TRUE(Playing());
    }
    EXPECT_EQ(Enabled(c.id), c.enabled);
    {
      WindowRedraws redraws(vip);
      Send(c.id);
      EXPECT_EQ(redraws.modes, c.redraws);
    }
    if (c.playing) StopPlayback(0x3);
    if (!c.enabled) {
      EXPECT_EQ(routing(), before);
      EXPECT_EQ(vip->pi_UndoCount, undoBefore);
      continue;
    }
    EXPECT_EQ(routing(), c.want);
    EXPECT_TRUE(Checked(c.id));
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    EXPECT_EQ(routing(), before) << "undo";
    Send(32969);
    EXPECT_EQ(routing(), c.want) << "redo";
  }
  // Two choices in a row are one step: one undo goes back before both.
  ClearUndoMergeKey();
  const Routing start = routing();
  Send(36400);
  Send(34001);
  EXPECT_EQ(routing(), (Routing{1, start.input, 0}));
  Send(32968);
  EXPECT_EQ(routing(), start);
}

// The output popup built for the analyser chooses the source it follows
// (a track of the arrangement, none past them), and one built for a master
// output chooses that master's device, the program's play device (single-
// device play opens it): the tracks' routing stays, a closed device is
// disabled while playing, and a master the project lacks is silently
// nothing.
TEST_F(DocTransportTest, TheOutputPopupChoosesTheAnalysersSourceOrAMastersDevice) {
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeNullOutput(o), audio::MakeNullOutput(o), audio::MakeNullOutput(o)},
                         {audio::MakeNullInput(o)}});
  SysBase->sb_WaveOutDevices = 3;
  ProjektInfo* vip = Windowed(Arrangement("outputpopup", 2, 44100, 100000));
  ASSERT_EQ(vip->pi_Mode, 2);
  vip->pi_CurrentTrack = 0;
  GetTrackByIndex(vip, 0)->si_OutputNumber = 2;
  struct Case {
    const char* name;
    int visualisation, master;
    uint32_t id;
    bool playing, enabled;
    int32_t source;      // the analyser's source afterwards
    int32_t device;      // the program's play device afterwards
  };
  const Case cases[] = {
      {"the second track as the source", 0, -1, 34001, false, true, 1, 0},
      {"no third track", 0, -1, 34002, false, false, 1, 0},
      {"the first track, any mode", 3, -1, 34000, false, true, 0, 0},
      {"the stereo master's device", -1, 0, 34001, false, true, 0, 1},
      {"no fourth device for the master", -1, 0, 34003, false, false, 0, 1},
      {"a master the project lacks", -1, 1, 34000, false, true, 0, 1},
      {"a closed device for the master while playing", -1, 0, 34002, true, false, 0, 1},
  };
  const TransportSettings keptTransport = GetTransportSettings();
  const int keptPlayDevice = GetProgramDefaults().playDevice;
  GetTransportSettings().outputDevice = 0;
  SetVisualisationSource(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOutputPopupChoice(c.visualisation, c.master);
    const int32_t output = GetTrackByIndex(vip, 0)->si_OutputNumber;
    const int undoBefore = vip->pi_UndoCount;
    const size_t messages = Messages().size();
    if (c.playing) {
      ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
      ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
      ASSERT_TRUE(Playing());
    }
    EXPECT_EQ(Enabled(c.id), c.enabled);
    Send(c.id);
    if (c.playing) StopPlayback(0x3);
    EXPECT_EQ(GetVisualisationSource(vip), c.source);
    EXPECT_EQ(GetTrackByIndex(vip, 0)->si_OutputNumber, output) << "the track keeps its device";
    EXPECT_EQ(vip->pi_UndoCount, undoBefore);
    EXPECT_EQ(GetTransportSettings().outputDevice, c.device);
    EXPECT_EQ(Messages().size(), messages) << "nothing to tell";
    if (c.enabled && c.visualisation >= 0) {
      EXPECT_TRUE(Checked(c.id));
      EXPECT_FALSE(Checked(c.id == 34000 ? 34001 : 34000));
    }
  }
  // The master's item shows the program's device, not the first track's
  // (device 2), in either device mode of the arrangement.
  SetOutputPopupChoice(-1, 0);
  const int program = GetTransportSettings().outputDevice;
  ASSERT_EQ(program, 1);
  EXPECT_TRUE(Checked(34001));
  EXPECT_FALSE(Checked(34002));
  const int32_t mode = vip->pi_ModeWord;
  vip->pi_ModeWord = kProjectModeDefaultDevice;
  EXPECT_TRUE(Checked(34001));
  EXPECT_FALSE(Checked(34002));
  vip->pi_ModeWord = mode;
  // Once the popup is gone the list is the current track's devices again.
  ResetOutputPopupChoice();
  Send(34001);
  EXPECT_EQ(GetTrackByIndex(vip, 0)->si_OutputNumber, 1);
  SetVisualisationSource(-1);
  GetTransportSettings() = keptTransport;
  GetProgramDefaults().playDevice = keptPlayDevice;
}

// The marker list jumps to the index-th marker: the cursor goes there and
// the item shows checked; one past the markers is disabled.
TEST_F(DocTransportTest, TheMarkerListJumpsToItsMarker) {
  ProjektInfo* wave = Windowed(Ramp("markerlist", 20000));
  ASSERT_NE(SetMarker(wave, 1, 1000), nullptr);
  ASSERT_NE(SetMarker(wave, 2, 15000), nullptr);
  ASSERT_EQ(wave->pi_MarkerCount[0], 2);
  Range(wave, 0, 0);
  struct Case {
    uint32_t id;
    bool enabled;
    int64_t cursor;
  };
  // The project's view learns that its cursor came from the marker list.
  CVel4View view;
  view.SetProjekt(wave);
  for (const Case& c : {Case{34301, true, 15000}, Case{34300, true, 1000}, Case{34302, false, 1000}}) {
    SCOPED_TRACE(c.id);
    view.SetMarkerJumped(false);
    EXPECT_EQ(Enabled(c.id), c.enabled);
    WindowRedraws redraws(wave);
    Send(c.id);
    // The new cursor marked for the next paint, then the window laid out
    // and painted at once.
    EXPECT_EQ(redraws.modes, c.enabled ? (std::vector<int>{1, 0}) : (std::vector<int>{}));
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, c.cursor);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Right, c.cursor);
    EXPECT_EQ(view.MarkerJumped(), c.enabled);
    if (c.enabled) {
      EXPECT_TRUE(Checked(c.id));
    }
  }
  view.SetProjekt(nullptr);
}

// The list's hundred items reach the hundredth marker, the last one
// 34399 too; a hundred and first marker has no item.
TEST_F(DocTransportTest, TheMarkerListReachesItsHundredthMarker) {
  ProjektInfo* wave = Windowed(Ramp("hundredmarkers", 200000));
  for (int i = 0; i < 101; ++i) ASSERT_NE(SetMarker(wave, i + 1, 1000 + 100 * i), nullptr);
  ASSERT_EQ(wave->pi_MarkerCount[0], 101);
  for (const auto& [id, cursor] : {std::pair<uint32_t, int64_t>{34399, 1000 + 100 * 99},
                                   std::pair<uint32_t, int64_t>{34398, 1000 + 100 * 98},
                                   std::pair<uint32_t, int64_t>{34300, 1000}}) {
    SCOPED_TRACE(id);
    Range(wave, 50, 50);
    EXPECT_TRUE(Enabled(id));
    Send(id);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, cursor);
  }
}

// A view that moves to another project gives up its entry of the project
// it left, but never the entry of a view that took that project since: the
// project's view is the one that shows it.
TEST_F(DocCommandsTest, AViewMovedToAnotherProjectLeavesTheOldOneToItsOwnView) {
  ProjektInfo* left = Ramp("viewleft", 2000);
  ProjektInfo* moved = Ramp("viewmoved", 2000);
  ASSERT_TRUE(left != nullptr && moved != nullptr);
  for (const bool takenOver : {false, true}) {
    SCOPED_TRACE(takenOver ? "another view took the project" : "the view alone");
    CVel4View first, second;
    first.SetProjekt(left);
    if (takenOver) second.SetProjekt(left);
    first.SetProjekt(moved);
    EXPECT_EQ(GetProjectView(moved), &first);
    EXPECT_EQ(GetProjectView(left), takenOver ? &second : nullptr);
    first.SetProjekt(nullptr);
    second.SetProjekt(nullptr);
    EXPECT_EQ(GetProjectView(left), nullptr);
    EXPECT_EQ(GetProjectView(moved), nullptr);
  }
}

// A jump the cursor cannot make (the marker lies past the project's end,
// as after the end was cut away) changes nothing: the marker the project
// had stays its current one and the view does not take the cursor for a
// marker's.
TEST_F(DocTransportTest, AMarkerJumpThatCannotMoveTheCursorChangesNothing) {
  ProjektInfo* wave = Windowed(Ramp("markerpast", 20000));
  MarkerListEntry* near = SetMarker(wave, 1, 1000);
  MarkerListEntry* far = SetMarker(wave, 2, 15000);
  ASSERT_TRUE(near != nullptr && far != nullptr);
  CVel4View view;
  view.SetProjekt(wave);
  const struct {
    const char* what;
    bool jumpedBefore;
  } cases[] = {{"after a jump", true}, {"after a move of the user's", false}};
  const int64_t length = wave->pi_Length;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Send(34300);
    ASSERT_EQ(wave->pi_CurrentMarker, near);
    view.SetMarkerJumped(c.jumpedBefore);
    wave->pi_Length = 12000;
    Send(34301);
    wave->pi_Length = length;
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 1000);
    EXPECT_EQ(wave->pi_CurrentMarker, near);
    EXPECT_EQ(view.MarkerJumped(), c.jumpedBefore);
  }
  Send(34301);
  EXPECT_EQ(wave->pi_CurrentMarker, far) << "the marker in reach is jumped to";
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 15000);
  view.SetProjekt(nullptr);
}

// The navigation commands through the frame on a 700-second arrangement:
// the fixed zoom levels give their widths; the user's levels zoom to what
// the settings hold and, with Shift held, store the length typed (never
// below 10 samples, Cancel keeps the old); the section follows the range's
// ends; a range of beats never passes the end; page steps move the range
// by a pixel's worth and, while playing with a cursor, start at the play
// position; the pane steps stay within the panes shown.
TEST_F(DocTransportTest, NavigationZoomsAndMovesTheSectionAndTheRange) {
  const int64_t length = 700LL * 44100;
  ProjektInfo* vip = Windowed(Arrangement("navigate", 1, 44100, length));
  vip->pi_Tempo = 120.0;
  auto width = [vip] {
    const ViewMapping* m = GetActiveMapping(vip);
    return m != nullptr ? m->vm_Last - m->vm_First : -1;
  };
  struct Zoom {
    uint32_t id;
    int64_t width;
  };
  for (const Zoom& z : {Zoom{33145, 44100}, Zoom{33146, 441000}, Zoom{33147, 2646000}, Zoom{33948, 10584000},
                        Zoom{33148, 26460000}}) {
    Send(z.id);
    EXPECT_EQ(width(), z.width) << z.id;
  }
  // The play direction: the mode bit and the speed's sign agree, and the
  // item shows checked while backwards (no play has a unit yet, so the
  // speed turns at once).
  for (const bool backward : {true, false}) {
    Send(33022);
    EXPECT_EQ((vip->pi_PlayMode & 0x10) != 0, backward);
    EXPECT_EQ(GetPlaySpeed() < 0, backward);
    EXPECT_EQ(Checked(33022), backward);
  }
  // The user's levels.
  const float saved[4] = {Settings().ZoomSetup1, Settings().ZoomSetup2, Settings().ZoomSetup3, Settings().ZoomSetup4};
  Settings().ZoomSetup2 = 3.0;
  Send(33652);
  EXPECT_EQ(width(), 3 * 44100);
  // Each of the four commands zooms to its own level, the last one too.
  Settings().ZoomSetup1 = 1.0f;
  Settings().ZoomSetup2 = 2.0f;
  Settings().ZoomSetup3 = 3.0f;
  Settings().ZoomSetup4 = 5.0f;
  for (const Zoom& z : {Zoom{33654, 5 * 44100}, Zoom{33651, 44100}, Zoom{33653, 3 * 44100}, Zoom{33652, 2 * 44100},
                        Zoom{33654, 5 * 44100}}) {
    Send(z.id);
    EXPECT_EQ(width(), z.width) << z.id;
  }
  Settings().ZoomSetup2 = 3.0;
  struct Store {
    const char* typed;
    bool ok;
    int64_t stored;  // samples
  };
  for (const Store& c : {Store{"5", true, 10}, Store{"88200", true, 88200}, Store{"1000", false, 88200}}) {
    SCOPED_TRACE(c.typed);
    std::string proposal;
    ui::win::SetModalLoopHook([&](HWND h) {
      proposal = ::GetDlgItemString(h, 1002);
      ::SetDlgItemText(h, 1002, c.typed);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    ui::testing::KeyDown(VK_SHIFT);
    Send(33652);
    ui::testing::KeyUp(VK_SHIFT);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(proposal, std::to_string(width())) << "the section's width is proposed";
    EXPECT_NEAR(UserZoomSeconds(2), static_cast<double>(c.stored) / 44100.0, 1e-7);
    Send(33652);
    EXPECT_EQ(width(), c.stored);
  }
  // The stored level: the slot number kept to 1..4, at least 10 samples,
  // and nothing stored for a project without a rate.
  struct Level {
    int slot;
    int64_t samples;
    int rate;
    int kept;        // the slot that holds it
    double seconds;  // what that slot reads then
  };
  for (const Level& c : {Level{1, 22050, 44100, 1, 0.5}, Level{0, 44100, 44100, 1, 1.0}, Level{4, 96000, 48000, 4, 2.0},
                         Level{5, 4410, 44100, 4, 0.1}, Level{3, 9, 1000, 3, 0.010}, Level{3, 10, 1000, 3, 0.010},
                         Level{3, 11, 1000, 3, 0.011}, Level{2, 88200, 0, 2, 4.0}, Level{2, 88200, -1, 2, 4.0}}) {
    SCOPED_TRACE(testing::Message() << c.slot << " " << c.samples << " " << c.rate);
    Settings().ZoomSetup1 = Settings().ZoomSetup2 = Settings().ZoomSetup3 = Settings().ZoomSetup4 = 4.0f;
    StoreUserZoomLength(c.slot, c.samples, c.rate);
    for (int n = 1; n <= 4; ++n) EXPECT_NEAR(UserZoomSeconds(n), n == c.kept ? c.seconds : 4.0, 1e-6) << n;
  }
  Settings().ZoomSetup1 = saved[0];
  Settings().ZoomSetup2 = saved[1];
  Settings().ZoomSetup3 = saved[2];
  Settings().ZoomSetup4 = saved[3];
  // The section to the range's ends.
  Send(33145);
  Range(vip, 300 * 44100, 650 * 44100);
  for (const auto& [id, at] : {std::pair{33872u, int64_t{300 * 44100}}, std::pair{33873u, int64_t{650 * 44100}},
                               std::pair{39746u, int64_t{300 * 44100}}}) {
    Send(id);
    const ViewMapping* m = GetActiveMapping(vip);
    EXPECT_TRUE(m->vm_First <= at && at <= m->vm_Last) << id;
  }
  // Ranges of beats at 120 BPM: 22050 samples a beat.
  struct Beats {
    uint32_t id;
    int64_t left, wantRight;
  };
  for (const Beats& b : {Beats{33072, 1000, 1000 + 22050}, Beats{33076, 1000, 1000 + 16 * 22050},
                         Beats{33074, length - 1000, length}}) {
    Range(vip, b.left, b.left);
    Send(b.id);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, b.left) << b.id;
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, b.wantRight) << b.id;
  }
  // A range of beats over no tracks takes all of them; one over some
  // tracks keeps those.
  {
    ProjektInfo* three = Windowed(Arrangement("beats3", 3, 44100, length));
    struct Tracks {
      int32_t start, end, wantStart, wantEnd;
    };
    for (const Tracks& t : {Tracks{-1, -1, 0, 2}, Tracks{1, 1, 1, 1}}) {
      SCOPED_TRACE(t.start);
      Range(three, 1000, 1000);
      three->pi_RangeInfo.ri_StartChannel = t.start;
      three->pi_RangeInfo.ri_EndChannel = t.end;
      Send(33072);
      EXPECT_EQ(three->pi_RangeInfo.ri_Right, 1000 + 22050);
      EXPECT_EQ(three->pi_RangeInfo.ri_StartChannel, t.wantStart);
      EXPECT_EQ(three->pi_RangeInfo.ri_EndChannel, t.wantEnd);
    }
    frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
    ui::testing::Pump();
  }
  // Page steps, on a pane 1000 pixels wide (as the layout of a shown
  // window makes it).
  ViewMapping* m = GetActiveMapping(vip);
  m->vm_Width = 1000;
  const int64_t step = std::max<int64_t>((m->vm_Last - m->vm_First) / m->vm_Width, 1);
  Range(vip, 10000, 20000);
  Send(33068);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 10000 + step);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 20000 + step);
  Send(33067);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 10000);
  Range(vip, 50000, 50000);
  ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
  // Where the device has played to, as the playback thread records it.
  GetPlayUnitOfProject(vip)->playPosition.store(60000);
  const int64_t play = GetPlayPosition(vip, 0);
  ASSERT_EQ(play, 60000);
  Range(vip, 0, 0);
  Send(33068);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, play + step) << "from the play position, not the old cursor";
  StopPlayback(0x3);
  // The panes.
  EXPECT_EQ(vip->pi_Displays, 1);
  Send(33752);
  EXPECT_EQ(vip->pi_ActiveDisplay, 0);
  vip->pi_Displays = 2;  // the window shows two sections
  // Each step that reaches a pane lays the window out and paints it at once.
  const struct {
    uint32_t id;
    int pane;
    std::vector<int> redraws;
  } steps[] = {{33752, 1, {0}}, {33752, 1, {0}}, {33753, 0, {0}}, {33753, 0, {}}};
  for (const auto& st : steps) {
    WindowRedraws redraws(vip);
    Send(st.id);
    EXPECT_EQ(vip->pi_ActiveDisplay, st.pane) << st.id;
    EXPECT_EQ(redraws.modes, st.redraws) << st.id;
  }
}

// The range over the selected objects takes their span and tracks; without
// a selected object the item is disabled.

// The section to the last stop: a stopped project's cursor goes to where
// its play was last heard and the pane shows it; a position the device
// never reached leaves the cursor where it stands.
TEST_F(DocTransportTest, TheSectionToTheLastStopMovesTheCursorThere) {
  ProjektInfo* vip = Windowed(Arrangement("laststop", 1, 44100, 700LL * 44100));
  ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
  StopPlayback(0x3);
  AudioOutUnit* unit = GetPlayUnitOfProject(vip);
  ASSERT_NE(unit, nullptr);
  struct Case {
    int64_t heard;
    int64_t cursor;  // where the cursor stands afterwards
  } cases[] = {{600LL * 44100, 600LL * 44100}, {-400, 5000}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    Range(vip, 5000, 5000);
    unit->audiblePosition = c.heard;
    Send(33655);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, c.cursor);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, c.cursor);
    const ViewMapping* m = GetActiveMapping(vip);
    const int64_t shown = std::max<int64_t>(c.heard, 0);
    EXPECT_LE(m->vm_First, shown);
    EXPECT_GE(m->vm_Last, shown);
  }
}

// "Store Marker" of the numbered-marker popup: while the arrangement plays
// the marker goes where the play is, otherwise at the cursor.
TEST_F(DocTransportTest, AMarkerStoredFromItsPopupWhilePlayingGoesToThePlayPosition) {
  ProjektInfo* vip = Windowed(Arrangement("storeplay", 1, 44100, 700LL * 44100));
  Range(vip, 5000, 5000);
  ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
  GetPlayUnitOfProject(vip)->playPosition.store(60000);
  const int64_t play = GetPlayPosition(vip, 0);
  ASSERT_NE(play, 5000);
  SetPopupCommandKind(kPopupNumberedMarker, 2);  // marker "3"
  Send(39711);
  StopPlayback(0x3);
  const MarkerListEntry* m = FindNumberedMarker(vip, 3, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ml_Position, play);
}
TEST_F(DocTransportTest, TheRangeCoversTheSelectedObjects) {
  ProjektInfo* wave = Ramp("spansrc", 44100);
  ProjektInfo* vip = Windowed(Arrangement("span", 2, 44100, 400000));
  PlayListEntry* a = edittest::PlaceObject(vip, wave, 0, 1000, 0, 5000, false);
  PlayListEntry* b = edittest::PlaceObject(vip, wave, 1, 30000, 0, 5000, false);
  ASSERT_TRUE(a && b);
  Range(vip, 0, 0);
  EXPECT_FALSE(Enabled(33795));
  Send(33795);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 0);
  a->ple_Flags |= 0x1;
  b->ple_Flags |= 0x1;
  ASSERT_TRUE(Enabled(33795));
  Send(33795);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, a->ple_StartZeit);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, b->ple_EndZeit);
  EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, 1);
}

// The arrangement's edit decision list and its save as a template, through
// the frame: the list of a disk-file source is written where the dialog
// says, a memory source is refused with its reason and writes nothing; the
// template goes into the templates folder of the data folder (made when
// missing), and a cancelled template save leaves the project's folder.
TEST_F(DocCommandsTest, TheEdlAndTheTemplateAreSavedWhereTheyBelong) {
  const std::string home = Folder() + "home";
  const char* before = std::getenv("RESTORIX_HOME");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("RESTORIX_HOME", home.c_str(), 1);
  struct Case {
    const char* name;
    bool diskSource;
    bool written;
  };
  for (const Case& c : {Case{"disk source", true, true}, Case{"memory source", false, false}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Ramp(c.diskSource ? "edldisk" : "edlram", 1000, c.diskSource);
    ProjektInfo* vip = Windowed(Arrangement(c.diskSource ? "edlvip" : "edlvipram", 1));
    ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 1000, false), nullptr);
    const std::string path = Folder() + (c.diskSource ? "list.EDL" : "ramlist.EDL");
    // A list that cannot be made is refused before any dialog.
    if (c.written) bridge_->bridge.QueueFileDialogAnswer({path});
    const size_t messages = Messages().size();
    ASSERT_TRUE(Enabled(33503));
    Send(33503);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
    if (!c.written) {
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_NE(Messages().back().find("cannot be converted into an EDL"), std::string::npos);
    }
    bridge_->bridge.ClearQuestions();
  }
  ProjektInfo* vip = Windowed(Arrangement("template", 1));
  const std::string own = vip->pi_Folder;
  const std::string templates = home + "/data/BaseProjects/";
  bridge_->bridge.QueueFileDialogAnswer({});  // Cancel
  Send(33638);
  EXPECT_TRUE(std::filesystem::is_directory(templates));
  EXPECT_EQ(std::string(vip->pi_Folder), own) << "a cancelled save keeps the project where it was";
  // A template is no recent file.
  std::vector<std::string> recent;
  auto& hooks = projectfile::GetProjectFileHooks();
  const auto keptRecent = hooks.addToRecentFiles;
  hooks.addToRecentFiles = [&](const std::string& file) { recent.push_back(file); };
  bridge_->bridge.QueueFileDialogAnswer({templates + "Band.VIP"});
  Send(33638);
  hooks.addToRecentFiles = keptRecent;
  EXPECT_TRUE(std::filesystem::exists(templates + "Band.VIP"));
  EXPECT_EQ(std::string(vip->pi_Folder), templates);
  EXPECT_EQ(std::string(vip->pi_Name), "Band.VIP") << "the project is the template now, not a copy's source";
  EXPECT_TRUE(recent.empty()) << recent.front();
  ProjektInfo* wave = Windowed(Ramp("notemplate", 100));
  EXPECT_FALSE(Enabled(33638)) << wave->pi_Name;
  if (before != nullptr) ::setenv("RESTORIX_HOME", saved.c_str(), 1);
  else ::unsetenv("RESTORIX_HOME");
}

// The samples of a 16-bit PCM WAV file's data chunk (empty when it has none).
std::vector<int16_t> WavSamples(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || bytes.size() < 12) return {};
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      std::vector<int16_t> out(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(out.data(), bytes.data() + at + 8, out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The bounce commands through the frame: an arrangement's bounce and a
// wave project's save in another format write the WAV file the dialog
// names, of the marked range or of the whole material; "other formats" on
// an arrangement works on the selected object's wave and is disabled
// without one; a cancelled dialog writes nothing.
TEST_F(DocCommandsTest, TheBouncesWriteTheWaveFileTheDialogNames) {
  ProjektInfo* wave = Windowed(Ramp("bouncesrc", 4000));
  const std::vector<int16_t> values = Values(wave);
  int made = 0;
  struct Case {
    const char* name;
    uint32_t id;
    bool arrangement;
    int64_t left, right;
    bool answer;
    size_t frames;  // 0: nothing written
    int64_t firstValue;
  };
  for (const Case& c : {Case{"format, whole wave", 32984, false, 0, 0, true, 4000, 0},
                        Case{"format, range of the wave", 32984, false, 1000, 1500, true, 500, 1000},
                        Case{"format, cancelled", 32984, false, 0, 0, false, 0, 0},
                        Case{"format, the selected object's wave", 32984, true, 0, 0, true, 4000, 0},
                        Case{"bounce of the arrangement's range", 32960, true, 100, 600, true, 500, -1}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = wave;
    if (c.arrangement) {
      p = Windowed(Arrangement("bouncevip", 1, 44100, 10000));
      ASSERT_NE(edittest::PlaceObject(p, wave, 0, 0, 0, 4000, c.id == 32984), nullptr);
    }
    // The project the last bounce made is in front now.
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    Range(p, c.left, c.right);
    const std::string path = Folder() + "bounce_" + std::to_string(++made) + ".wav";
    std::filesystem::remove(path);
    bridge_->bridge.QueueFileDialogAnswer(c.answer ? std::vector<std::string>{path} : std::vector<std::string>{});
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    bridge_->bridge.ClearQuestions();
    if (c.frames == 0) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::vector<int16_t> got = WavSamples(path);
    ASSERT_EQ(got.size(), 2 * c.frames) << path;
    if (c.firstValue >= 0) {
      // Straight from the wave's samples: each value on both channels.
      for (size_t i = 0; i < c.frames; ++i) {
        ASSERT_EQ(got[2 * i], values[static_cast<size_t>(c.firstValue) + i]) << i;
        ASSERT_EQ(got[2 * i + 1], values[static_cast<size_t>(c.firstValue) + i]) << i;
      }
    }
  }
  ProjektInfo* empty = Windowed(Arrangement("nobounce", 1, 44100, 10000));
  ASSERT_NE(edittest::PlaceObject(empty, wave, 0, 0, 0, 4000, false), nullptr);
  EXPECT_FALSE(Enabled(32984)) << "no selected object";
  EXPECT_TRUE(Enabled(32960));
}

// The curve point commands through the frame: the selected point of the
// volume or pan curve goes (the other curve keeps its), one undo brings it
// back; with nothing selected nothing changes and no step is taken, and
// the command answers that it did nothing; Delete takes a selected point
// before the selected object.
TEST_F(DocCommandsTest, TheSelectedCurvePointsAreDeletedBeforeObjects) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* wave = Ramp("pointsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("points", 1, 44100, 20000));
  SampleInfo* t = GetTrackByIndex(vip, 0);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true), nullptr);
  for (int n : {kEnvVolume, kEnvPan}) {
    for (int64_t at : {1000, 5000, 9000}) ASSERT_NE(AddTrackEnvelopePoint(t, at, 20000, 0, n, true), nullptr);
  }
  auto counts = [vip] {
    SampleInfo* track = GetTrackByIndex(vip, 0);
    return std::pair{track->si_Envelopes[kEnvVolume].count, track->si_Envelopes[kEnvPan].count};
  };
  auto select = [vip](int n, int index) {
    RubberBand& e = GetTrackByIndex(vip, 0)->si_Envelopes[n];
    RubberListEntry* p = ListFirstAs<RubberListEntry>(&e.points);
    for (int i = 0; p != nullptr && i < index; ++i) p = ListNextAs(p);
    e.marked = p;
  };
  struct Case {
    const char* name;
    uint32_t id;
    int selectCurve;  // -1 none
    std::pair<int32_t, int32_t> want;
    LRESULT answer;  // 1 done, 0 nothing to do
  };
  for (const Case& c : {Case{"volume point", 32993, kEnvVolume, {2, 3}, 1}, Case{"pan point", 33273, kEnvPan, {3, 2}, 1},
                        Case{"nothing selected", 32993, -1, {3, 3}, 0}, Case{"every curve", 33565, kEnvVolume, {2, 3}, 1},
                        Case{"nothing selected on any curve", 33565, -1, {3, 3}, 0},
                        Case{"Delete takes the point", 32804, kEnvPan, {3, 2}, 1}}) {
    SCOPED_TRACE(c.name);
    if (c.selectCurve >= 0) select(c.selectCurve, 1);
    const int stepsBefore = vip->pi_UndoCount;
    ASSERT_TRUE(Enabled(c.id));
    EXPECT_EQ(Answer(c.id), c.answer);
    EXPECT_EQ(counts(), c.want);
    EXPECT_EQ(CountSelectedObjects(vip, 0, 0), 1) << "the object stays";
    if (c.selectCurve < 0) {
      EXPECT_EQ(vip->pi_UndoCount, stepsBefore) << "no step";
      continue;
    }
    const ProjektInfo* newest = GetUndoSnapshotAt(vip, 0);
    ASSERT_NE(newest, nullptr);
    const std::string name = newest->pi_UndoName;
    EXPECT_EQ(name.substr(0, name.find('\t')), "Erase automation curves");
    Send(32968);
    EXPECT_EQ(counts(), (std::pair<int32_t, int32_t>{3, 3})) << "undo";
    for (int n : {kEnvVolume, kEnvPan}) GetTrackByIndex(vip, 0)->si_Envelopes[n].marked = nullptr;
  }
  // Without a selected point Delete goes on to the object.
  Send(32804);
  EXPECT_EQ(CountSelectedObjects(vip, 0, 0), 0);
  EXPECT_EQ(counts(), (std::pair<int32_t, int32_t>{3, 3}));
  // Whatever kind its source file is (here one of the 0x8 kind).
  ProjektInfo* other = Ramp("pointsrc8", 4000);
  other->pi_FileFlags |= 0x8;
  ASSERT_NE(edittest::PlaceObject(vip, other, 0, 10000, 0, 4000, true), nullptr);
  Range(vip, 15000, 15000);
  ASSERT_EQ(CountSelectedObjects(vip, 0, 0), 1);
  Send(32804);
  EXPECT_EQ(ObjectCount(vip), 0) << "the selected object went";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Files from sox at rates and layouts other than the usual: the FFT filter
// and the dehisser from the menu touch only the marked range and Undo
// gives every byte back.
TEST_F(DocCommandsTest, TheSpectralEffectsWorkOnFilesOfOtherRatesAndFormats) {
  WaveProjectMode destructive;  // the file itself is edited, in its own window
  InstallOfflineSpectralDialogs();
  struct File {
    const char* name;
    const char* sox;
    bool refused;
  };
  const std::string dir = Folder();
  for (const File& f : {File{"m8k8", "-r 8000 -c 1 -b 8", true}, File{"s11f", "-r 11025 -c 2 -e floating-point -b 32", false},
                        File{"t96", "-r 96000 -c 1 -b 24", false}, File{"s48", "-r 48000 -c 2 -b 24", false},
                        File{"m7", "-r 7350 -c 1 -b 16", false}, File{"s22", "-r 22050 -c 2 -b 16", false}}) {
    for (uint32_t command : {226u, 33322u}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(command));
      FreeOfflineSpectralBuffers();
      OfflineSettings() = OfflineSpectralSettings{};
      OfflineBuffers() = OfflineSpectralBuffers{};
      FftFilterSavedBlock() = OfflineSavedBlock{};
      DehisserSavedBlock() = OfflineSavedBlock{};
      ForgetOfflineFftFilterOpenings();
      DehisserOpenedBefore() = false;
      const std::string path = dir + f.name + std::to_string(command) + ".wav";
      const std::string cmd = std::string("sox -n ") + f.sox + " " + path + " synth 1.5 pinknoise vol 0.5 2>/dev/null";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
      ASSERT_NE(p, nullptr);
      if (p->pi_Window == nullptr) Windowed(p);
      else frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
      const int64_t len = p->pi_Length;
      Range(p, len / 4, len / 2);
      auto raw = [&]() { return StoredTrackBytes(p); };
      const auto original = raw();
      bool opened = false;
      ui::testing::ModalGuard guard(
          [&](HWND dlg) {
            opened = true;
            if (command == 226u) {
              OfflineSpectralBuffers& b = OfflineBuffers();
              if (b.allocated) std::fill(b.filterStatic, b.filterStatic + b.allocatedSize / 2, 0.5f);
            }
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
          },
          5000);
      ASSERT_TRUE(Enabled(command));
      const size_t before = Messages().size();
      Send(command);
      if (f.refused) {
        EXPECT_FALSE(opened);
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_NE(Messages().back().find("16-Bit"), std::string::npos);
        EXPECT_TRUE(raw() == original);
        continue;
      }
      ASSERT_TRUE(opened);
      const auto processed = raw();
      ASSERT_EQ(processed.size(), original.size());
      for (size_t t = 0; t < original.size(); ++t) {
        const size_t n = original[t].size();
        const size_t bps = n / (len * GetProjektSample(p, t)->si_Channels);
        const size_t frame = bps * GetProjektSample(p, t)->si_Channels;
        EXPECT_NE(processed[t], original[t]) << "track " << t;
        EXPECT_TRUE(std::equal(original[t].begin(), original[t].begin() + frame * (len / 4),
                               processed[t].begin())) << "head changed " << t;
        EXPECT_TRUE(std::equal(original[t].begin() + frame * (len / 2), original[t].end(),
                               processed[t].begin() + frame * (len / 2))) << "tail changed " << t;
      }
      EXPECT_EQ(p->pi_WaveUndoCount, 1);
      Send(32968);
      EXPECT_TRUE(raw() == original) << "undo";
      Send(32969);
      EXPECT_TRUE(raw() == processed) << "redo";
    }
  }
  FreeOfflineSpectralBuffers();
  (void)SetFxDialogStep(kFxFftFilter, nullptr);
  (void)SetFxDialogStep(kFxDehisser, nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

MarkerListEntry* PickMarker(ProjektInfo* p, MarkerListEntry* m) {
  p->pi_CurrentMarker = m;
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = m->ml_Position;
  return m;
}

// Delete takes, in order, the selected curve points, then the CD marker
// the user picked (while the cursor stands on it with nothing marked),
// then the selected objects, then the range; 33155 deletes the picked
// marker alone. In an arrangement the marker's deletion is one undo step.
TEST_F(DocCommandsTest, DeleteTakesThePickedCdMarkerBeforeObjectsAndRange) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* wave = Ramp("cdsrc", 20000);
  ProjektInfo* vip = Windowed(Arrangement("cddel", 1, 44100, 40000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 20000, true), nullptr);
  MarkerListEntry* track = AddCdMarker(vip, 0, 0, "T1");
  MarkerListEntry* index = AddCdMarker(vip, 5000, 1, "I1");
  MarkerListEntry* plain = SetMarker(vip, 1, 8000);
  ASSERT_TRUE(track != nullptr && index != nullptr && plain != nullptr);
  ASSERT_EQ(vip->pi_MarkerCount[0], 3);

  // Picked, then the cursor moved or a range marked: the marker is no
  // longer what Delete acts on, and 33155 is disabled.
  PickMarker(vip, index);
  EXPECT_TRUE(Enabled(33155));
  Range(vip, 5000, 5100);
  EXPECT_FALSE(Enabled(33155));
  Range(vip, 5001, 5001);
  EXPECT_FALSE(Enabled(33155));
  // A plain marker is never taken by Delete: it goes on to the object.
  PickMarker(vip, plain);
  EXPECT_FALSE(Enabled(33155));

  struct Case {
    const char* name;
    uint32_t id;
    MarkerListEntry* picked;
  };
  for (const Case& c : {Case{"Delete", 32804, index}, Case{"remove the marker", 33155, track}}) {
    SCOPED_TRACE(c.name);
    PickMarker(vip, c.picked);
    const int64_t at = c.picked->ml_Position;
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(vip->pi_MarkerCount[0], 2);
    EXPECT_EQ(CountSelectedObjects(vip, 0, 0), 1) << "the object stays";
    EXPECT_EQ(edittest::TrackObjects(vip).size(), 1u);
    EXPECT_EQ(vip->pi_CurrentMarker, nullptr);
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    ASSERT_EQ(vip->pi_MarkerCount[0], 3) << "undo brings the marker back";
    MarkerListEntry* back = nullptr;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (m->ml_Position == at && (m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex)) != 0) back = m;
    }
    ASSERT_NE(back, nullptr);
    // The undo gave back new entries: the next case picks from them.
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (m->ml_Position == 0) track = m;
      if (m->ml_Position == 5000) index = m;
      if (m->ml_Position == 8000) plain = m;
    }
  }
  // With the plain marker picked, Delete deletes the selected object.
  PickMarker(vip, plain);
  Send(32804);
  EXPECT_EQ(vip->pi_MarkerCount[0], 3);
  EXPECT_TRUE(edittest::TrackObjects(vip).empty());

  // A wave project: the picked CD marker goes and not a sample changes;
  // with a range marked, Delete deletes the range and keeps the marker.
  ProjektInfo* w = Windowed(Ramp("cdwave", 4000));
  MarkerListEntry* m = AddCdMarker(w, 1000, 0, "W1");
  ASSERT_NE(m, nullptr);
  const std::vector<int16_t> samples = Values(w);
  PickMarker(w, m);
  Send(32804);
  EXPECT_EQ(w->pi_MarkerCount[0], 0);
  EXPECT_EQ(Values(w), samples);
  EXPECT_EQ(w->pi_Length, 4000);
  m = AddCdMarker(w, 1000, 0, "W1");
  PickMarker(w, m);
  Range(w, 2000, 2500);
  Send(32804);
  EXPECT_EQ(w->pi_MarkerCount[0], 1);
  EXPECT_EQ(w->pi_Length, 3500);
}

// The colour keys give the selected objects entry n of the display
// palette (the 20 system colours), as background or, with the target
// switch 33131, as foreground colour; one undo step each; objects that are
// not selected keep theirs, and without a selection nothing changes.
TEST_F(DocCommandsTest, TheColourKeysPaintTheSelectedObjectsFromThePalette) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  SetObjectColourKeysSetForeground(false);
  ProjektInfo* wave = Ramp("colsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("colours", 2, 44100, 20000));
  PlayListEntry* on = edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true);
  PlayListEntry* off = edittest::PlaceObject(vip, wave, 1, 0, 0, 4000, false);
  ASSERT_TRUE(on != nullptr && off != nullptr);
  const uint32_t offBack = off->ple_Colour, offFore = off->ple_Colour1;
  struct Case {
    uint32_t id;
    bool foreground;
    uint32_t colour;
  };
  for (const Case& c : {Case{33110, false, 0x000000}, Case{33111, false, 0x000080}, Case{33118, false, 0xC0DCC0},
                        Case{33119, false, 0xF0CAA6}, Case{33123, false, 0x0000FF}, Case{33129, false, 0xFFFFFF},
                        Case{33126, true, 0xFF0000}, Case{33120, true, 0xF0FBFF}}) {
    SCOPED_TRACE(c.id);
    if (ObjectColourKeysSetForeground() != c.foreground) Send(33131);
    EXPECT_EQ(Checked(33131), c.foreground);
    PlayListEntry* o = edittest::TrackObjects(vip, 0).front();
    PlayListEntry* other = edittest::TrackObjects(vip, 1).front();
    const uint32_t before = c.foreground ? o->ple_Colour1 : o->ple_Colour;
    const uint32_t untouched = c.foreground ? o->ple_Colour : o->ple_Colour1;
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    o = edittest::TrackObjects(vip, 0).front();
    EXPECT_EQ(c.foreground ? o->ple_Colour1 : o->ple_Colour, c.colour);
    EXPECT_EQ(c.foreground ? o->ple_Colour : o->ple_Colour1, untouched);
    EXPECT_EQ(other->ple_Colour, offBack);
    EXPECT_EQ(other->ple_Colour1, offFore);
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    o = edittest::TrackObjects(vip, 0).front();
    EXPECT_EQ(c.foreground ? o->ple_Colour1 : o->ple_Colour, before) << "undo";
    Send(32969);
  }
  // Nothing selected: no colour, no step. A wave project: nothing.
  Send(33926);
  EXPECT_EQ(CountSelectedObjects(vip, 0, 0), 0);
  const ProjectState none = State(vip);
  Send(33112);
  EXPECT_EQ(State(vip), none);
  ProjektInfo* w = Windowed(Ramp("colwave", 100));
  const ProjectState waveBefore = State(w);
  Send(33115);
  EXPECT_EQ(State(w), waveBefore);
  SetObjectColourKeysSetForeground(false);
}

// The display palette: the 20 system colours, the four ramps, the five
// gradients in sixteenths and black after them, behind the header word.
TEST(FramePalette, HoldsTheSystemColoursRampsAndGradients) {
  const uint8_t* t = FramePaletteBytes();
  EXPECT_EQ(t[0], 0x00);
  EXPECT_EQ(t[1], 0x03);
  EXPECT_EQ(t[2], 0x00);
  EXPECT_EQ(t[3], 0x01);
  struct Entry {
    int n;
    uint32_t colour;  // red + green x 256 + blue x 65536
  };
  for (const Entry& e : {Entry{0, 0x000000}, Entry{9, 0xF0CAA6}, Entry{11, 0xA4A0A0}, Entry{19, 0xFFFFFF},
                         Entry{20, 0x0000FF}, Entry{35, 0x78780F}, Entry{36, 0xFF0000}, Entry{51, 0x0F7878},
                         Entry{52, 0x800080}, Entry{67, 0x267826}, Entry{68, 0x808000}, Entry{83, 0x262678},
                         Entry{84, 0x808080}, Entry{99, 0xBCBCBC}, Entry{115, 0x080808}, Entry{116, 0x422931},
                         Entry{131, 0xBA929A}, Entry{147, 0xDE9963}, Entry{148, 0x182994}, Entry{163, 0x4583EE},
                         Entry{164, 0x000000}, Entry{255, 0x000000}, Entry{256 + 13, 0x0000FF}}) {
    SCOPED_TRACE(e.n);
    EXPECT_EQ(FramePaletteColour(e.n), e.colour);
  }
  for (int n = 0; n < kFramePaletteEntries; ++n) EXPECT_EQ(t[4 + 4 * n + 3], 0) << n;
}

// An entry of the recent-file list opens its file in a window of its own
// (the view that shows it),
// also from an arrangement's window (which stays as it was), and goes to
// the top of the list; an entry whose file is gone leaves the list; a
// place past the list's end does nothing.
TEST_F(DocCommandsTest, TheRecentFilesOpenTheirEntryAndAVanishedOneLeaves) {
  const std::string dir = Folder();
  const std::string wav = dir + "recent_tone.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + wav + " synth 0.3 sine 440 2>/dev/null").c_str()), 0);
  const std::string gone = dir + "recent_gone.wav";
  app_->m_pRecentFileList = new CRecentFileList(57616, "Recent File List", "File%d", 10);
  CRecentFileList* list = app_->m_pRecentFileList;
  list->Add(wav.c_str());
  list->Add(gone.c_str());  // the top: entry 0, the tone entry 1
  ProjektInfo* vip = Windowed(Arrangement("recentvip", 1, 44100, 1000));
  const ProjectState vipBefore = State(vip);
  auto entries = [list] {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetSize(); ++i) {
      if (!(*list)[i].IsEmpty()) out.emplace_back((*list)[i].GetString());
    }
    return out;
  };
  // Windows that show an opened file: a wave project's own or a view's.
  auto openWaves = [] {
    int n = 0;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) n += p->pi_Window != nullptr;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p))
      n += p->pi_Window != nullptr && (p->pi_Flags & kPiWaveView) != 0;
    return n;
  };
  const int waves = openWaves();
  Send(57616 + 5);  // no entry there
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(openWaves(), waves);
  Send(57616);  // the vanished file
  ASSERT_EQ(entries(), std::vector<std::string>{wav});
  EXPECT_EQ(openWaves(), waves);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  Send(57616);
  EXPECT_EQ(openWaves(), waves + 1);
  EXPECT_EQ(State(vip), vipBefore) << "the arrangement gets no object";
  ASSERT_FALSE(entries().empty());
  const std::string top = entries().front();
  EXPECT_NE(top.find("recent_tone"), std::string::npos) << top;
}

// Snap on, off and its kinds, the automatic crossfade and the CD layout
// mark: each shows its check mark; the crossfade and CD commands are for
// arrangements only; deselecting all needs a selection.
TEST_F(DocCommandsTest, SnapCrossfadeAndCdLayoutSwitchesShowTheirChecks) {
  ProjektInfo* wave = Ramp("snapsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("snap", 1, 44100, 20000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true), nullptr);
  auto checked = [this](uint32_t id) { return Checked(id) ? 1 : 0; };
  vip->pi_SnapFlags = 0;
  vip->pi_SnapMode = 0;
  struct Case {
    uint32_t id;
    bool on;
    int kind;
  };
  for (const Case& c : {Case{33047, true, 0}, Case{32944, false, 0}, Case{33048, true, 0}, Case{33048, false, 0},
                        Case{33978, true, kSnapObjectEdges}, Case{32944, false, kSnapObjectEdges},
                        Case{33980, true, 3}, Case{33981, true, kSnapFrames}}) {
    SCOPED_TRACE(c.id);
    Send(c.id);
    EXPECT_EQ((vip->pi_SnapFlags & kSnapOn) != 0, c.on);
    EXPECT_EQ(vip->pi_SnapMode, c.kind);
    EXPECT_EQ(checked(32944), c.on ? 0 : 1);
    EXPECT_EQ(checked(33047), c.on ? 1 : 0);
    EXPECT_EQ(checked(32945), c.on ? 1 : 0);
    EXPECT_EQ(checked(33978), c.kind == kSnapObjectEdges ? 1 : 0);
    EXPECT_EQ(checked(33980), c.kind == 3 ? 1 : 0);
    EXPECT_EQ(checked(33981), c.kind == kSnapFrames ? 1 : 0);
  }
  const bool crossfade = GetProjectSettings().autoCrossfade;
  for (const auto& [id, want] : {std::pair{33049u, true}, {33050u, false}, {33050u, true}, {33051u, false}}) {
    SCOPED_TRACE(id);
    Send(id);
    EXPECT_EQ(GetProjectSettings().autoCrossfade, want);
    EXPECT_EQ(checked(33049), want ? 1 : 0);
    EXPECT_EQ(checked(33051), want ? 0 : 1);
  }
  GetProjectSettings().autoCrossfade = crossfade;
  const int changes = vip->pi_ChangeCount;
  Send(33583);
  EXPECT_NE(vip->pi_Flags & kPiCdLayout, 0u);
  EXPECT_EQ(checked(33583), 1);
  EXPECT_EQ(vip->pi_ChangeCount, changes + 1);
  Send(33583);
  EXPECT_EQ(vip->pi_Flags & kPiCdLayout, 0u);
  ASSERT_TRUE(Enabled(33926));
  Send(33926);
  EXPECT_EQ(CountSelectedObjects(vip, 0, 0), 0);
  EXPECT_FALSE(Enabled(33926));
  Windowed(Ramp("snapwave", 100));
  for (uint32_t id : {33049u, 33050u, 33051u, 33583u, 33926u}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(33048));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The CD markers at the cursor: on a CD frame, a first track start later
// than 4 s gets one at 0 before it, a second marker of a kind on the same
// frame is refused; Remove all takes every CD marker and leaves the plain
// ones. In an arrangement each is one undo step, in a wave project none.
TEST_F(DocCommandsTest, CdMarkersAtTheCursorLandOnFramesAndComeBackWithUndo) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Windowed(Arrangement("cdset", 1, 44100, 44100 * 30));
  ASSERT_NE(SetMarker(vip, 1, 1234), nullptr);
  auto kinds = [vip] {
    std::vector<std::pair<int64_t, uint32_t>> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.emplace_back(m->ml_Position, m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause));
    }
    return out;
  };
  using Marks = std::vector<std::pair<int64_t, uint32_t>>;
  const int64_t tenSeconds = 441000;  // a frame is 588 samples
  struct Case {
    const char* name;
    uint32_t id;
    int64_t cursor;
    Marks want;
  };
  const Case cases[] = {
      {"track after 4 s", 33150, tenSeconds + 100,
       {{0, kMarkerCdTrackStart}, {1234, 0}, {tenSeconds, kMarkerCdTrackStart}}},
      {"the same frame again", 33150, tenSeconds + 500,
       {{0, kMarkerCdTrackStart}, {1234, 0}, {tenSeconds, kMarkerCdTrackStart}}},
      {"sub-index", 33151, tenSeconds + 5000,
       {{0, kMarkerCdTrackStart}, {1234, 0}, {tenSeconds, kMarkerCdTrackStart}, {tenSeconds + 4704, kMarkerCdSubIndex}}},
      {"pause", 33160, 588 * 3 + 1,
       {{0, kMarkerCdTrackStart}, {1234, 0}, {1764, kMarkerCdPause}, {tenSeconds, kMarkerCdTrackStart},
        {tenSeconds + 4704, kMarkerCdSubIndex}}},
      {"remove all", 33157, 0, {{1234, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Marks before = kinds();
    Range(vip, c.cursor, c.cursor);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(kinds(), c.want);
    if (c.want == before) continue;  // refused: nothing to undo
    Send(32968);
    EXPECT_EQ(kinds(), before) << "undo";
    Send(32969);
    EXPECT_EQ(kinds(), c.want) << "redo";
  }
  EXPECT_FALSE(Enabled(33157)) << "no CD marker left";
  ProjektInfo* w = Windowed(Ramp("cdsetwave", 44100));
  Range(w, 2000, 2000);
  const int steps = w->pi_WaveUndoCount;
  Send(33151);
  ASSERT_EQ(w->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&w->pi_Markers[0])->ml_Position, 1764);
  EXPECT_EQ(w->pi_WaveUndoCount, steps);
}

// Silence (33296) and "copy and delete" (33297) on a wave project: the
// channel chosen for processing alone is silenced, the other kept; the
// copy goes to the clip first. Undo gives every byte back. In an
// arrangement 33296 deletes like Delete.
TEST_F(DocCommandsTest, SilenceKeepsTheChannelNotChosenAndCopyAndDeleteFillsTheClip) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  struct Case {
    const char* name;
    uint32_t id;
    uint32_t channelFlags;
    bool leftSilent, rightSilent;
  };
  for (const Case& c : {Case{"both", 33296, 0, true, true}, Case{"right only", 33296, 0x1000, false, true},
                        Case{"left only", 33296, 0x800, true, false}, Case{"copy and delete", 33297, 0, true, true}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 2000, false, true));
    p->pi_Flags2 |= c.channelFlags;
    Range(p, 500, 700);
    const std::vector<int16_t> original = Values(p);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    const std::vector<int16_t> v = Values(p);
    ASSERT_EQ(v.size(), original.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const int64_t frame = static_cast<int64_t>(i / 2);
      const bool inside = frame >= 500 && frame < 700;
      const bool silent = inside && (i % 2 == 0 ? c.leftSilent : c.rightSilent);
      ASSERT_EQ(v[i], silent ? 0 : original[i]) << "value " << i;
    }
    if (c.id == 33297) {
      ProjektInfo* clip = GetClipProjekt(1);
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->pi_Length, 200);
    }
    // The clip may have come up in a window of its own: Undo goes to the
    // project's window.
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    Send(32968);
    EXPECT_EQ(Values(p), original) << "undo";
  }
  ProjektInfo* wave = Ramp("silsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("silvip", 1, 44100, 20000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true), nullptr);
  Range(vip, 0, 0);
  Send(33296);
  EXPECT_TRUE(edittest::TrackObjects(vip).empty()) << "with nothing marked the selected object goes";
  Send(32968);
  EXPECT_EQ(edittest::TrackObjects(vip).size(), 1u);
}

// One channel alone for processing: left and right exclude each other;
// a mono wave project cannot choose; switching the choice off in an
// arrangement clears it in the open wave projects too.
TEST_F(DocCommandsTest, TheChannelChoiceForProcessingExcludesTheOtherChannel) {
  ProjektInfo* mono = Windowed(Ramp("chmono", 100));
  EXPECT_FALSE(Enabled(33834));
  EXPECT_FALSE(Enabled(33835));
  ProjektInfo* stereo = Windowed(Ramp("chstereo", 100, false, true));
  struct Case {
    uint32_t id;
    uint32_t flags;
  };
  for (const Case& c : {Case{33834, 0x800}, Case{33835, 0x1000}, Case{33834, 0x800}, Case{33834, 0}}) {
    SCOPED_TRACE(c.id);
    Send(c.id);
    EXPECT_EQ(stereo->pi_Flags2 & 0x1800, c.flags);
    EXPECT_EQ(Checked(33834), c.flags == 0x800);
    EXPECT_EQ(Checked(33835), c.flags == 0x1000);
  }
  stereo->pi_Flags2 |= 0x1000;
  ProjektInfo* vip = Windowed(Arrangement("chvip", 1));
  Send(33834);
  EXPECT_EQ(vip->pi_Flags2 & 0x1800, 0x800u);
  EXPECT_EQ(stereo->pi_Flags2 & 0x1800, 0x1000u) << "switching on touches no wave project";
  Send(33834);
  EXPECT_EQ(vip->pi_Flags2 & 0x1800, 0u);
  EXPECT_EQ(stereo->pi_Flags2 & 0x1800, 0u);
  EXPECT_EQ(mono->pi_Flags2 & 0x1800, 0u);
}

// The channel chosen by the commands is the one an edit keeps to: a fade
// of the marked range changes only that channel's samples.
TEST_F(DocCommandsTest, AnEditAfterTheChannelChoiceChangesOnlyThatChannel) {
  struct Case {
    uint32_t id;
    int changed;  // 0 the left channel, 1 the right
  };
  for (const Case& c : {Case{33834, 0}, Case{33835, 1}}) {
    SCOPED_TRACE(c.id);
    ProjektInfo* p = Windowed(Ramp("chfade", 2000, true, true));
    const std::vector<int16_t> before = Values(p);
    Send(c.id);
    Range(p, 100, 1900);
    GetFadeParameters() = {0, kFadeGainUnity, 30};  // a fade-in from silence
    Send(32872);
    const std::vector<int16_t> after = Values(p);
    ASSERT_EQ(after.size(), before.size());
    int changed[2] = {0, 0};
    for (size_t i = 0; i < after.size(); ++i) changed[i % 2] += after[i] != before[i];
    EXPECT_GT(changed[c.changed], 1000);
    EXPECT_EQ(changed[1 - c.changed], 0) << "the other channel keeps its samples";
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// The index ranges F1 .. F10 become the marked range; one the project has
// not does nothing. The hidden-in-mixer switch of the current track and
// "show all in the mixer".
TEST_F(DocCommandsTest, IndexRangesAndTheMixerSwitchesOfTheTracks) {
  ProjektInfo* p = Windowed(Ramp("index", 10000));
  for (const auto& [name, from, to] : {std::tuple{"F1", 100, 400}, {"F3", 2000, 2600}, {"F10", 5000, 9000}}) {
    MarkerListEntry* m = SetMarker(p, -1, from);
    ASSERT_NE(m, nullptr);
    SetMarkerName(m, name);
    m->ml_End = to;
  }
  struct Case {
    uint32_t id;
    int64_t cursor, left, right;
  };
  for (const Case& c : {Case{33161, 50, 50, 350}, Case{33163, 50, 50, 650}, Case{33170, 7000, 7000, 10000},
                        Case{33162, 20, 20, 20}}) {
    SCOPED_TRACE(c.id);
    Range(p, c.cursor, c.cursor);
    Send(c.id);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right);
  }
  ProjektInfo* vip = Windowed(Arrangement("mixvis", 2));
  vip->pi_CurrentTrack = 1;
  auto hidden = [vip] {
    std::vector<bool> out;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      out.push_back((t->si_TrackFlags & 0x100000) != 0);
    }
    return out;
  };
  Send(34407);
  ASSERT_EQ(hidden(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(Checked(34407));
  vip->pi_CurrentTrack = 0;
  EXPECT_FALSE(Checked(34407));
  Send(34407);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, true}));
  Send(42326);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(Checked(34407));
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  EXPECT_FALSE(Enabled(34407));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

struct ObjectSpan {
  int64_t start, end;
  std::string name;
  bool operator==(const ObjectSpan&) const = default;
};
std::vector<ObjectSpan> Spans(ProjektInfo* vip, int track = -1) {
  std::vector<ObjectSpan> out;
  for (PlayListEntry* o : edittest::TrackObjects(vip, track)) {
    out.push_back({o->ple_StartZeit, o->ple_EndZeit, o->ple_Name != nullptr ? o->ple_Name : ""});
  }
  return out;
}

// Looping the selected object: over the marked range (which must lie in
// the object, 21382, and in its source, 21383) or the whole object; turning
// it off cuts the object back to its loop's end. Each is one undo step.
TEST_F(DocCommandsTest, TheObjectLoopTakesTheRangeInsideTheObjectAndItsSource) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* wave = Ramp("loopsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("loop", 1, 44100, 20000));
  // At 1000, playing the source from 500; its end runs 2000 past the source.
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 500, 5500, true);
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* name;
    int64_t left, right;
    const char* message;  // null: the loop is made
    int64_t loopStart, loopEnd;
  };
  for (const Case& c : {Case{"outside the object", 500, 1500, "object limits", 0, 0},
                        Case{"one before the object", 999, 1200, "object limits", 0, 0},
                        Case{"from the object's start", 1000, 1200, nullptr, 500, 700},
                        Case{"one past the object's end", 5000, 6001, "object limits", 0, 0},
                        Case{"up to the object's end, past the source", 5000, 6000, "physical size", 0, 0},
                        Case{"past the source", 4000, 4800, "physical size", 0, 0},
                        Case{"one past the source", 4000, 4501, "physical size", 0, 0},
                        Case{"up to the source's end", 4000, 4500, nullptr, 3500, 4000},
                        Case{"inside", 1200, 1800, nullptr, 700, 1300},
                        Case{"the whole object", 3000, 3000, nullptr, 500, 5500}}) {
    SCOPED_TRACE(c.name);
    o = edittest::TrackObjects(vip).front();
    Range(vip, c.left, c.right);
    const ProjectState before = State(vip);
    const size_t messages = Messages().size();
    ASSERT_TRUE(Enabled(32994));
    EXPECT_FALSE(Checked(32994));
    Send(32994);
    o = edittest::TrackObjects(vip).front();
    if (c.message != nullptr) {
      EXPECT_EQ(State(vip), before);
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_NE(Messages().back().find(c.message), std::string::npos) << Messages().back();
      continue;
    }
    ASSERT_NE(o->ple_Flags & kObjectLoop, 0u);
    EXPECT_EQ(o->ple_LoopStart, c.loopStart);
    EXPECT_EQ(o->ple_LoopEnd, c.loopEnd);
    EXPECT_TRUE(Checked(32994));
    Send(32968);
    EXPECT_EQ(edittest::TrackObjects(vip).front()->ple_Flags & kObjectLoop, 0u) << "undo";
  }
  // The loop over 700..1300 of the source ends: the object is cut back to
  // the first end of its looped part.
  Range(vip, 1200, 1800);
  Send(32994);
  Send(32994);
  o = edittest::TrackObjects(vip).front();
  EXPECT_EQ(o->ple_Flags & kObjectLoop, 0u);
  EXPECT_EQ(o->ple_StartZeit, 1000);
  EXPECT_EQ(o->ple_EndZeit, 1800);
  EXPECT_EQ(o->ple_SourceEnd, 1300);
  Send(32968);
  EXPECT_EQ(edittest::TrackObjects(vip).front()->ple_EndZeit, 6000) << "undo";
  Windowed(Ramp("loopwave", 100));
  EXPECT_FALSE(Enabled(32994));
}

// Ending a loop over 700..1300 of the source, the object at 1000..6000:
// the object ends where its looped part first ends, from a source offset
// folded back into the loop (an offset at the loop's end starts it again);
// a fade that no longer fits the shorter object is dropped, one that just
// fits is kept; an end that would leave nothing keeps the object's end.
TEST_F(DocCommandsTest, EndingALoopCutsTheObjectAndDropsOnlyTheFadesThatNoLongerFit) {
  ProjektInfo* wave = Ramp("endloopsrc", 4000);
  const struct Case {
    const char* name;
    int64_t offset;
    float stretch;
    int32_t fadeIn, fadeOut;
    int64_t end;
    int32_t keptIn, keptOut;
  } cases[] = {
      {"from the loop's start", 700, 1.0f, 0, 0, 1600, 0, 0},
      {"from before the loop", 500, 1.0f, 0, 0, 1800, 0, 0},
      {"one before the loop's end", 1299, 1.0f, 0, 0, 1001, 0, 0},
      {"at the loop's end", 1300, 1.0f, 0, 0, 1600, 0, 0},
      {"a loop's length past its end", 1900, 1.0f, 0, 0, 1600, 0, 0},
      {"at double speed", 500, 2.0f, 0, 0, 1400, 0, 0},
      {"without a speed", 500, 0.0f, 0, 0, 1800, 0, 0},
      {"a half sample before the end", 1299, 2.0f, 0, 0, 6000, 0, 0},
      {"a fade in as long as the object", 500, 1.0f, 800, 0, 1800, 800, 0},
      {"a fade in one longer", 500, 1.0f, 801, 0, 1800, 0, 0},
      {"both fades just fitting", 500, 1.0f, 300, 500, 1800, 300, 500},
      {"a fade out one too long", 500, 1.0f, 300, 501, 1800, 300, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Windowed(Arrangement(("endloop" + std::to_string(++n)).c_str(), 1, 44100, 20000));
    PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 500, 5500, true);
    ASSERT_NE(o, nullptr);
    Range(vip, 1200, 1800);
    Send(32994);
    o = edittest::TrackObjects(vip).front();
    ASSERT_NE(o->ple_Flags & kObjectLoop, 0u);
    ASSERT_EQ(o->ple_LoopStart, 700);
    ASSERT_EQ(o->ple_LoopEnd, 1300);
    o->ple_SourceOffset = c.offset;
    o->ple_Stretch = c.stretch;
    o->ple_FadeIn = c.fadeIn;
    o->ple_FadeOut = c.fadeOut;
    Send(32994);
    o = edittest::TrackObjects(vip).front();
    EXPECT_EQ(o->ple_Flags & kObjectLoop, 0u);
    EXPECT_EQ(o->ple_StartZeit, 1000);
    EXPECT_EQ(o->ple_EndZeit, c.end);
    EXPECT_EQ(o->ple_FadeIn, c.keptIn);
    EXPECT_EQ(o->ple_FadeOut, c.keptOut);
  }
}

// Stepping the selection along the current track: from the object under
// or after (before) the cursor, then to its neighbours; nothing past the
// ends or on a track without objects.
TEST_F(DocCommandsTest, NextAndPreviousObjectStepAlongTheCurrentTrack) {
  ProjektInfo* wave = Ramp("stepsrc", 2000);
  ProjektInfo* vip = Windowed(Arrangement("step", 2, 44100, 20000));
  for (int64_t at : {0, 5000, 10000}) ASSERT_NE(edittest::PlaceObject(vip, wave, 0, at, 0, 2000, false), nullptr);
  vip->pi_CurrentTrack = 0;
  Range(vip, 3000, 3000);
  auto selected = [vip] {
    std::vector<int64_t> out;
    for (PlayListEntry* o : edittest::TrackObjects(vip)) {
      if (o->ple_Flags & kObjectSelected) out.push_back(o->ple_StartZeit);
    }
    return out;
  };
  struct Case {
    uint32_t id;
    std::vector<int64_t> want;
  };
  for (const Case& c : {Case{33954, {5000}}, Case{33954, {10000}}, Case{33954, {10000}}, Case{33955, {5000}},
                        Case{33955, {0}}, Case{33955, {0}}}) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(selected(), c.want);
  }
  for (PlayListEntry* o : edittest::TrackObjects(vip)) o->ple_Flags &= ~kObjectSelected;
  Range(vip, 6000, 6000);
  Send(33955);
  EXPECT_EQ(selected(), (std::vector<int64_t>{5000})) << "the object under the cursor";
  vip->pi_CurrentTrack = 1;
  Send(33954);
  EXPECT_EQ(selected(), (std::vector<int64_t>{5000})) << "a track without objects";
}

// "Field over all", "Cursor to start" and "Cursor to end" are checked
// where the range is just that, not one sample off at either side; the
// section items where the window shows that many sections.
TEST_F(DocCommandsTest, ThePositionAndSectionItemsAreCheckedForTheirStateOnly) {
  ProjektInfo* p = Windowed(Ramp("checks", 1000));
  const struct Case {
    int64_t left, right;
    bool all, start, end;
  } ranges[] = {
      {0, 1000, true, false, false},   {0, 0, false, true, false},     {1000, 1000, false, false, true},
      {0, 999, false, false, false},   {1, 1000, false, false, false}, {0, 1, false, false, false},
      {1, 1, false, false, false},     {999, 1000, false, false, false}, {999, 999, false, false, false},
      {0, 1001, false, false, false},
  };
  for (const Case& c : ranges) {
    SCOPED_TRACE(std::to_string(c.left) + ".." + std::to_string(c.right));
    Range(p, c.left, c.right);
    EXPECT_EQ(Checked(32781), c.all);
    EXPECT_EQ(Checked(32782), c.start);
    EXPECT_EQ(Checked(32783), c.end);
  }
  const int32_t shown = p->pi_Displays;
  for (int32_t sections = 1; sections <= 3; ++sections) {
    p->pi_Displays = sections;
    for (uint32_t id : {32787u, 32788u, 32789u}) {
      EXPECT_EQ(Checked(id), id == 32786u + static_cast<uint32_t>(sections)) << sections << " sections, item " << id;
    }
  }
  p->pi_Displays = shown;
}

// After a save the window's title is the file the user's work copy went
// into, else the project's name; a source path cleared to an empty text
// (what was behind its first byte left as it was) is no file.
TEST_F(DocCommandsTest, ASavedProjectIsTitledByItsSourceFileOrItsName) {
  const struct Case {
    const char* what;
    std::string source;  // the bytes of the source path
    std::string title;   // empty: the project's name
  } cases[] = {
      {"no source file", std::string(4, '\0'), ""},
      {"a source path cleared", std::string("\0old/path.wav", 13), ""},
      {"a source file", "/music/takes/user take.wav", "user take.wav"},
      {"a source file of one letter", "a", "a"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Windowed(Ramp(("titled" + std::to_string(++n)).c_str(), 1000, true));
    std::memset(p->pi_SourceFile, 0, sizeof p->pi_SourceFile);
    std::memcpy(p->pi_SourceFile, c.source.data(), c.source.size());
    ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
    CDocument* doc = static_cast<CFrameWnd*>(p->pi_Window)->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::string(doc->GetTitle().GetString()), c.title.empty() ? std::string(p->pi_Name) : c.title);
  }
}

// With no object selected the step starts at the cursor: the object under
// it (its end is no longer under it), else the first after it or the last
// before it, over three objects so that the far ones are looked at too.
TEST_F(DocCommandsTest, AStepWithoutASelectionStartsAtTheCursor) {
  ProjektInfo* wave = Ramp("cursorsrc", 2000);
  ProjektInfo* vip = Windowed(Arrangement("cursorstep", 1, 44100, 20000));
  for (int64_t at : {1000, 5000, 10000}) ASSERT_NE(edittest::PlaceObject(vip, wave, 0, at, 0, 2000, false), nullptr);
  vip->pi_CurrentTrack = 0;
  const struct Case {
    uint32_t id;
    int64_t cursor;
    std::vector<int64_t> want;
  } cases[] = {
      {33955, 500, {}},       {33955, 3000, {1000}},  {33955, 3000 - 1, {1000}}, {33955, 8000, {5000}},
      {33955, 12000, {10000}}, {33955, 5000, {5000}},  {33955, 7000, {5000}},     {33954, 500, {1000}},
      {33954, 3000, {5000}},  {33954, 7000, {10000}}, {33954, 8000, {10000}},    {33954, 12000, {}},
      {33954, 10000, {10000}}, {33954, 6999, {5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.cursor));
    for (PlayListEntry* o : edittest::TrackObjects(vip)) o->ple_Flags &= ~kObjectSelected;
    Range(vip, c.cursor, c.cursor);
    Send(c.id);
    std::vector<int64_t> selected;
    for (PlayListEntry* o : edittest::TrackObjects(vip)) {
      if (o->ple_Flags & kObjectSelected) selected.push_back(o->ple_StartZeit);
    }
    EXPECT_EQ(selected, c.want);
  }
}

// Splitting at the project's markers: the plain markers (33640, while the
// automatic crossfade is on) or the CD track starts (33755); a part of
// 10000 samples or less after a marker is not split off, one of 10001 is; the parts take
// the marker's name, "Track n" for a track start without one. Splitting at
// the markers of the objects' sources (33682). One undo step each.
TEST_F(DocCommandsTest, ObjectsSplitAtMarkersKeepShortTailsWhole) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  const bool crossfade = GetProjectSettings().autoCrossfade;
  ProjektInfo* wave = Ramp("splitsrc", 40000);
  // The same object on both tracks: each is split.
  ProjektInfo* vip = Windowed(Arrangement("split", 2, 44100, 60000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 40000, true), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 0, 0, 40000, true), nullptr);
  MarkerListEntry* a = SetMarker(vip, 1, 5000);
  ASSERT_NE(a, nullptr);
  SetMarkerName(a, "A");
  ASSERT_NE(SetMarker(vip, 2, 30000), nullptr);  // 10000 left after it
  ASSERT_NE(AddCdMarker(vip, 12000, 0, ""), nullptr);
  SortMarkersAndNumberCdTracks(vip);
  const std::vector<ObjectSpan> whole = Spans(vip);
  GetProjectSettings().autoCrossfade = false;
  EXPECT_FALSE(Enabled(33640)) << "waits for the automatic crossfade";
  struct Case {
    uint32_t id;
    bool crossfade;
    int64_t cut;  // the marker the object is split at
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{33755, false, 12000, {"o", "Track 1"}}, Case{33755, true, 12000, {"o", "Track 1"}},
                        Case{33640, true, 5000, {"o", "A"}}}) {
    SCOPED_TRACE(testing::Message() << c.id << (c.crossfade ? " crossfaded" : ""));
    GetProjectSettings().autoCrossfade = c.crossfade;
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    for (int track = 0; track < 2; ++track) {
      SCOPED_TRACE(track);
      const std::vector<ObjectSpan> parts = Spans(vip, track);
      ASSERT_EQ(parts.size(), 2u);
      EXPECT_EQ(parts[0].start, 0);
      EXPECT_EQ(parts[1].end, 40000);
      if (c.crossfade) {
        // The cut is crossfaded: the parts overlap around the marker.
        EXPECT_GE(parts[0].end, c.cut);
        EXPECT_LE(parts[1].start, c.cut);
        EXPECT_GT(parts[1].start, c.cut - 5000);
      } else {
        EXPECT_EQ(parts[0].end, c.cut);
        EXPECT_EQ(parts[1].start, c.cut);
      }
      EXPECT_EQ(parts[0].name, c.names[0]);
      EXPECT_EQ(parts[1].name, c.names[1]);
    }
    Send(32968);
    EXPECT_EQ(Spans(vip), whole) << "undo";
  }
  // One sample more after the marker, 10001, is split off.
  {
    ProjektInfo* longer = Windowed(Arrangement("split10001", 1, 44100, 60000));
    ASSERT_NE(edittest::PlaceObject(longer, wave, 0, 0, 0, 40000, true), nullptr);
    GetProjectSettings().autoCrossfade = false;
    ASSERT_NE(AddCdMarker(longer, 29999, 0, ""), nullptr);
    SortMarkersAndNumberCdTracks(longer);
    Send(33755);
    const std::vector<ObjectSpan> parts = Spans(longer, 0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].end, 29999);
    EXPECT_EQ(parts[1].start, 29999);
    EXPECT_EQ(parts[1].end, 40000);
  }
  GetProjectSettings().autoCrossfade = crossfade;
  // The source's markers at 1000 ("S1") and 3000 split an object that plays
  // the source from 0 at 20000; a marker outside the played part does not.
  // A second selected object, playing the source from 2000 on another
  // track, is split at 3000 and 7000 too; an unselected one stays whole.
  ProjektInfo* src = Ramp("srcmarks", 8000);
  MarkerListEntry* s1 = SetMarker(src, 1, 1000);
  ASSERT_NE(s1, nullptr);
  SetMarkerName(s1, "S1");
  ASSERT_NE(SetMarker(src, 2, 3000), nullptr);
  ASSERT_NE(SetMarker(src, 3, 7000), nullptr);
  ProjektInfo* vip2 = Windowed(Arrangement("srcsplit", 2, 44100, 60000));
  ASSERT_NE(edittest::PlaceObject(vip2, src, 0, 20000, 0, 4000, true), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip2, src, 1, 40000, 2000, 8000, true), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip2, src, 1, 50000, 0, 4000, false), nullptr);
  Send(33682);
  const auto starts = [vip2](int track) {
    std::vector<int64_t> out;
    for (const ObjectSpan& s : Spans(vip2, track)) out.push_back(s.start);
    return out;
  };
  EXPECT_EQ(starts(0), (std::vector<int64_t>{20000, 21000, 23000}));
  EXPECT_EQ(starts(1), (std::vector<int64_t>{40000, 41000, 45000, 50000}));
  EXPECT_EQ(Spans(vip2, 0)[1].name, "S1");
  Send(32968);
  EXPECT_EQ(Spans(vip2, 0).size(), 1u);
  EXPECT_EQ(Spans(vip2, 1).size(), 2u) << "one undo step takes back both objects' parts";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Markers at both range ends (only with a range) and a numbered marker at
// the cursor; the wave windows go to icons (an arrangement's stays) or are
// hidden.
TEST_F(DocCommandsTest, RangeEndMarkersNumberedMarkersAndTheWaveWindows) {
  ProjektInfo* w = Windowed(Ramp("edges", 4000));
  auto names = [w] {
    std::vector<std::pair<int64_t, std::string>> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&w->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.emplace_back(m->ml_Position, m->ml_Name != nullptr ? m->ml_Name : "");
    }
    return out;
  };
  using Names = std::vector<std::pair<int64_t, std::string>>;
  Range(w, 300, 300);
  EXPECT_FALSE(Enabled(33063));
  Range(w, 100, 500);
  ASSERT_TRUE(Enabled(33063));
  Send(33063);
  EXPECT_EQ(names(), (Names{{100, "S"}, {500, "E"}}));
  Range(w, 700, 700);
  Send(33435);
  Range(w, 900, 900);
  Send(33435);
  const Names after = names();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2].first, 700);
  EXPECT_EQ(after[3].first, 900);
  EXPECT_FALSE(after[2].second.empty());
  EXPECT_NE(after[2].second, after[3].second) << "each takes the next free number";

  ProjektInfo* w2 = Windowed(Ramp("icons2", 100));
  ProjektInfo* vip = Windowed(Arrangement("iconsvip", 1));
  auto frameOf = [](ProjektInfo* p) { return static_cast<CWnd*>(p->pi_Window)->m_hWnd; };
  Send(33040);
  ui::testing::Pump();
  EXPECT_TRUE(::IsIconic(frameOf(w)));
  EXPECT_TRUE(::IsIconic(frameOf(w2)));
  EXPECT_FALSE(::IsIconic(frameOf(vip)));
  Send(33237);
  ui::testing::Pump();
  EXPECT_FALSE(::IsWindowVisible(frameOf(w)));
  EXPECT_FALSE(::IsWindowVisible(frameOf(w2)));
  EXPECT_TRUE(::IsWindowVisible(frameOf(vip)));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Commands another part of the program serves reach it from a project
// window, where the document answers first: the colour waveform toggles,
// applause removal is enabled by an object on the first track, the CD
// track list opens and closes; the area commands without their part
// refuse with the message.
TEST_F(DocCommandsTest, ServedCommandsReachTheirServiceFromTheProjectWindow) {
  ProjektInfo* w = Windowed(Ramp("served", 44100 * 20));
  const bool colour = IsColourWaveformOn();
  Send(39829);
  EXPECT_NE(IsColourWaveformOn(), colour);
  EXPECT_EQ(Checked(39829), IsColourWaveformOn());
  Send(39829);
  EXPECT_EQ(IsColourWaveformOn(), colour);

  ASSERT_EQ(MarkerManagerWindow(), nullptr);
  Send(33382);
  ASSERT_NE(MarkerManagerWindow(), nullptr);
  Send(33382);
  EXPECT_EQ(MarkerManagerWindow(), nullptr);

  ProjektInfo* vip = Windowed(Arrangement("servedvip", 1, 44100, 20000));
  EXPECT_FALSE(Enabled(42343));
  ASSERT_NE(edittest::PlaceObject(vip, w, 0, 0, 0, 4000, true), nullptr);
  EXPECT_TRUE(Enabled(42343));

  for (uint32_t id : {36790u, 39825u}) {
    SCOPED_TRACE(id);
    const ProjectState before = State(vip);
    const size_t messages = Messages().size();
    Send(id);
    EXPECT_EQ(State(vip), before);
    ASSERT_EQ(Messages().size(), messages + 1);
    EXPECT_NE(Messages().back().find("is not part of this version yet"), std::string::npos) << Messages().back();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The bit resolution from the menu converts in place with an undo step
// that gives every byte back; cancelled, nothing changes; a write-protected
// project cannot. The destructive view toggles with its check mark.
TEST_F(DocCommandsTest, BitResolutionAndTheDestructiveViewFromTheMenu) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* p = Windowed(Ramp("bits12", 300));
  const std::vector<int16_t> original = Values(p);
  SetConvertBitsDialog([](int) { return -1; });
  const ProjectState before = State(p);
  Send(32914);
  EXPECT_EQ(State(p), before) << "cancelled";
  SetConvertBitsDialog([](int source) { return source == 16 ? 12 : -1; });
  ASSERT_TRUE(Enabled(32914));
  Send(32914);
  EXPECT_EQ(GetProjektSample(p, 0)->si_Bits, 12);
  const std::vector<int16_t> converted = Values(p);
  EXPECT_NE(converted, original);
  Send(32968);
  EXPECT_EQ(Values(p), original) << "undo";
  ProjektInfo* locked = Windowed(Ramp("bitslocked", 100));
  locked->pi_Flags |= kPiReadOnlyData;
  const ProjectState lockedBefore = State(locked);
  Send(32914);
  EXPECT_EQ(State(locked), lockedBefore) << "write protected";
  EXPECT_EQ(GetProjektSample(locked, 0)->si_Bits, 16);
  SetConvertBitsDialog(nullptr);

  ProjektInfo* w = Windowed(Ramp("destructive", 1000));
  ASSERT_TRUE(Enabled(33890));
  EXPECT_TRUE(Checked(33890));
  Send(33890);
  ProjektInfo* view = periphery::FindVipForWaveProjekt(w);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->pi_Flags & kPiWaveView, 0u);
  ASSERT_NE(view->pi_Window, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  EXPECT_TRUE(Enabled(33890));
  EXPECT_FALSE(Checked(33890));
  ProjektInfo* vip = Windowed(Arrangement("destructivevip", 1));
  EXPECT_FALSE(Enabled(33890)) << vip->pi_Name;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// "5.1 Surround Master" clears the routing bits of the current track's
// output word, "LFE only" leaves bit 0x1 alone of them; both take the track
// off its bus, keep the word's other bits, check their item and are one
// undo step. A wave project has no track: nothing changes.
TEST_F(DocCommandsTest, TheSurroundChoicesSetTheRoutingBitsAndLeaveTheBus) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Windowed(Arrangement("surround", 2, 44100, 10000));
  vip->pi_CurrentTrack = 0;
  SampleInfo* t = GetTrackByIndex(vip, 0);
  struct Case {
    const char* name;
    uint32_t id;
    int32_t output;
    bool onBus;
    int32_t want;
  };
  const Case cases[] = {
      {"master from a bus", 33876, 0x7, true, 0x0},
      {"master keeps the upper bits", 33876, 0x35, false, 0x30},
      {"lfe from a bus", 33877, 0x6, true, 0x1},
      {"lfe keeps the upper bits", 33877, 0x1E, false, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearUndoMergeKey();
    t->si_OutputNumber = c.output;
    t->si_TrackFlags = c.onBus ? (t->si_TrackFlags | kBusToSubmix) : (t->si_TrackFlags & ~kBusToSubmix);
    EXPECT_FALSE(Checked(c.id));
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(t->si_OutputNumber, c.want);
    EXPECT_EQ(t->si_TrackFlags & kBusToSubmix, 0u);
    EXPECT_TRUE(Checked(c.id));
    Send(32968);
    EXPECT_EQ(t->si_OutputNumber, c.output) << "undo";
    EXPECT_EQ((t->si_TrackFlags & kBusToSubmix) != 0, c.onBus) << "undo";
    Send(32969);
    EXPECT_EQ(t->si_OutputNumber, c.want) << "redo";
  }
  ProjektInfo* w = Windowed(Ramp("surroundwave", 100));
  const ProjectState before = State(w);
  Send(33876);
  Send(33877);
  EXPECT_EQ(State(w), before);
}

// The selection style commands choose their style in menu order (0, 2, 1,
// 3, 4) and only the chosen one shows checked; the mix option switches toggle
// their bit of the word the mix reads, the first showing its bit clear.
TEST_F(DocCommandsTest, TheGripModeAndTheMixOptionSwitchesShowTheirChecks) {
  Windowed(Arrangement("grip", 1));
  const uint32_t grips[] = {33346, 33347, 33348, 33349, 33350};
  const int modes[] = {0, 2, 1, 3, 4};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(grips[i]);
    Send(grips[i]);
    EXPECT_EQ(GetObjectSelectionStyle(), modes[i]);
    for (uint32_t other : grips) EXPECT_EQ(Checked(other), other == grips[i]) << other;
  }
  Send(33348);  // the style at start
  const uint32_t saved = MixEnv().mixerOptions.load();
  MixEnv().mixerOptions = 0;
  struct Case {
    uint32_t id, bit;
  };
  for (const Case& c : {Case{39888, 0x1}, Case{39889, 0x2}, Case{39890, 0x4}}) {
    SCOPED_TRACE(c.id);
    const bool first = c.id == 39888;
    EXPECT_EQ(Checked(c.id), first);
    Send(c.id);
    EXPECT_EQ(MixEnv().mixerOptions.load(), c.bit);
    EXPECT_EQ(Checked(c.id), !first);
    Send(c.id);
    EXPECT_EQ(MixEnv().mixerOptions.load(), 0u);
  }
  MixEnv().mixerOptions = saved;
}

// Each track effect editor opens its effect for the current track,
// switching it on, and then shows checked; a wave project has no track
// effects.
TEST_F(DocCommandsTest, TheTrackEffectEditorsSwitchOnTheirEffect) {
  ProjektInfo* vip = Windowed(Arrangement("trackfx", 1));
  vip->pi_CurrentTrack = 0;
  SampleInfo* t = GetTrackByIndex(vip, 0);
  // The track chain of this version makes no multiband dynamics (37) and
  // knows no effect of slot 76: those editors open nothing yet.
  struct Case {
    uint32_t id;
    int slot;
    bool made;
  };
  const Case cases[] = {{33934, 4, true},
                        {39635, 35, true},  {39636, 32, true},  {39637, 37, false},
                        {39639, 36, true},  {39638, 76, false}, {33935, 69, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Enabled(c.id));
    EXPECT_FALSE(Checked(c.id));
    Send(c.id);
    EXPECT_EQ(SwitchTrackFx(vip, t, c.slot, -2, nullptr) > 0, c.made);
    EXPECT_EQ(Checked(c.id), c.made);
  }
  Windowed(Ramp("trackfxwave", 100));
  for (const Case& c : cases) EXPECT_FALSE(Enabled(c.id)) << c.id;
}

// The effect pages of the selected object belong to the object editor:
// without a selected object they are disabled; with one each opens the
// editor of its slot on the object (the distortion its dialog on the
// object's own record, a chain slot its effect in the object's chain,
// the plug-in chain the object's chain editor, which changes nothing when
// cancelled), and the slots without an editor here (the slots of no effect
// kind, the chain effects no object chain takes) open nothing. None
// refuses.
TEST_F(DocCommandsTest, TheObjectEffectPagesNeedASelectedObjectAndOpenItsSlots) {
  ProjektInfo* w = Ramp("objfx", 4000);
  ProjektInfo* vip = Windowed(Arrangement("objfxvip", 1, 44100, 10000));
  PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  struct Case {
    uint32_t id;
    bool dialog;    // an editor opened
    int chainKind;  // the chain effect the slot stands for, 0 none
    bool unchanged;
    bool ownRecord = false;  // the editor works on the object's own record
  };
  const Case cases[] = {{34446, true, 0, true},   {34450, false, 0, true},  {34454, false, 0, true},
                        {39919, false, 0, true},  {34443, false, 0, false}, {42333, false, 0, false},
                        {34444, true, 0, false, true}, {42334, false, 350, false}};
  for (const Case& c : cases) EXPECT_FALSE(Enabled(c.id)) << c.id;
  o->ple_Flags |= kObjectSelected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Enabled(c.id));
    const ProjectState before = State(vip);
    const size_t messages = Messages().size();
    bool opened = false;
    {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            opened = true;
            SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          },
          5000);
      Send(c.id);
    }
    // The object's chain editor opens beside the window, not in a loop of
    // its own.
    if (const HWND h = PluginChainEditorOf(reinterpret_cast<PluginSlotTable**>(&o->ple_PluginSlots))) {
      opened = true;
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      EXPECT_FALSE(IsWindow(h)) << "Cancel left the chain editor open";
    }
    for (size_t m = messages; m < Messages().size(); ++m) {
      EXPECT_EQ(Messages()[m].find("is not part of this version yet"), std::string::npos) << Messages()[m];
    }
    if (c.dialog) {
      EXPECT_TRUE(opened);
      if (c.ownRecord) {
        EXPECT_NE(o->objectDynamics, nullptr) << "the editor works on the object's own record";
      }
      if (c.unchanged) {
        EXPECT_EQ(o->ple_PluginSlots, nullptr) << "a cancelled chain editor leaves no table";
      }
    } else if (c.chainKind != 0) {
      EXPECT_NE(GetOrCreateObjectEffect(o, c.chainKind, false, nullptr), nullptr);
    } else {
      EXPECT_FALSE(opened);
      if (c.unchanged) {
        EXPECT_EQ(State(vip), before);
      }
    }
  }
}

// Every effect command of the object menu opens the slot its id stands
// for: the distortion's dialog on the object's own record, the plug-in
// chain's editor, or the chain effect of the slot made in the object's
// chain (the dynamics, EQ and echo items stand for the chain slots 77, 78
// and 80, which no object chain of this version takes, as it takes no
// multiband dynamics). Opened again on the effect it made, an editor that
// changes nothing leaves the object's chain that same effect, alive. A
// command answers 1 where its slot has an effect kind, made or not, and 0
// where it has none (the plug-in chain opens beside the window).
TEST_F(DocCommandsTest, EachObjectEffectCommandOpensTheSlotOfItsId) {
  ProjektInfo* w = Ramp("objfxslot", 4000);
  struct Case {
    uint32_t id;
    int kind;            // the chain effect made, 0 none
    const char* editor;  // the caption of the editor that opened, "chain" for the chain editor, "" none
    int answer;          // 1: the slot has an editor of an effect kind, opened or not
    bool ownDialog = false;  // the effect's own dialog, which takes what it shows
  };
  const Case cases[] = {
      {34443, 0, "", 1},           {34444, 0, "Distortion - Object Editor", 1}, {34445, 0, "", 1},
      {34446, 0, "chain", 0},      {34447, 201, "", 1, true},                   {34448, 362, "", 1},
      {34449, 0, "", 1},           {34450, 0, "", 0},                           {34451, 235, "", 1},
      {34452, 0, "", 0},           {34453, 0, "", 0},                           {34454, 0, "", 0},
      {39919, 0, "", 0},           {42333, 0, "", 1},                           {42334, 350, "", 1, true},
  };
  // The chain effects of every slot an object's effect command can stand for.
  constexpr int kSlotKinds[] = {236, 362, 350, 201, 235, 234, 84, 101, 24};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ProjektInfo* vip = Windowed(Arrangement(("objfxslot" + std::to_string(c.id)).c_str(), 1, 44100, 10000));
    PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 4000, false);
    ASSERT_NE(o, nullptr);
    o->ple_Flags |= kObjectSelected;
    std::string editor;
    LRESULT answer = -1;
    auto open = [&] {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            char caption[256] = {};
            GetWindowText(h, caption, sizeof caption);
            editor += caption;
            SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          },
          5000);
      answer = Answer(c.id);
    };
    ASSERT_TRUE(Enabled(c.id));
    open();
    EXPECT_EQ(answer, c.answer);
    if (const HWND h = PluginChainEditorOf(reinterpret_cast<PluginSlotTable**>(&o->ple_PluginSlots))) {
      editor += "chain";
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(editor, c.editor);
    for (int kind : kSlotKinds) {
      EXPECT_EQ(GetOrCreateObjectEffect(o, kind, false, nullptr) != nullptr, kind == c.kind) << "chain effect " << kind;
    }
    EXPECT_EQ(o->objectDynamics != nullptr, std::string(c.editor) == "Distortion - Object Editor")
        << "only the distortion works on the object's own record";
    if (c.kind == 0 || c.ownDialog) continue;
    CAudioEffect* made = GetOrCreateObjectEffect(o, c.kind, false, nullptr);
    ASSERT_NE(made, nullptr);
    open();
    CAudioEffect* after = GetOrCreateObjectEffect(o, c.kind, false, nullptr);
    EXPECT_EQ(after, made) << "an editor that changed nothing leaves the effect it found";
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetEffectFamilyKind(after->GetEffectId()), GetEffectFamilyKind(c.kind));
  }
  // A source not bounced into a sample of its own (sample mode 0x8) takes
  // no effects: even with the enabling rules off, when every item is
  // offered, no command opens or makes anything.
  SetSettingsFlags(1, GetSettingsFlags(1) & ~kFlagsEnablingRules);
  ProjektInfo* vip = Windowed(Arrangement("objfxslotunbounced", 1, 44100, 10000));
  PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  o->ple_Flags |= kObjectSelected;
  const uint32_t sourceFlags = o->ple_SI->si_Flags;
  o->ple_SI->si_Flags |= 0x8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bool opened = false;
    LRESULT answer = -1;
    {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            opened = true;
            SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          },
          5000);
      answer = Answer(c.id);
    }
    if (const HWND h = PluginChainEditorOf(reinterpret_cast<PluginSlotTable**>(&o->ple_PluginSlots))) {
      opened = true;
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(opened);
    for (int kind : kSlotKinds) EXPECT_EQ(GetOrCreateObjectEffect(o, kind, false, nullptr), nullptr) << kind;
    EXPECT_EQ(o->objectDynamics, nullptr);
  }
  o->ple_SI->si_Flags = sourceFlags;
}

// The object editor (Ctrl+O) is the object page of the effect section. It
// opens on the selected object, or takes the one under the cursor on the
// current track, else those the cursor meets on any track; a selected
// object on another track than the current one is found too. With
// nothing to take it opens nothing, and the same opening from the mouse
// says "No objects selected!". An arrangement shown as one wave, one whose
// crossfade is being edited and a wave project get nothing. The item is
// checked while the page shows an object.
TEST_F(DocCommandsTest, TheObjectEditorOpensThePageOfTheObjectTheUserMeans) {
  ProjektInfo* w = Ramp("objed", 4000);
  ProjektInfo* vip = Windowed(Arrangement("objedvip", 2, 44100, 20000));
  PlayListEntry* first = edittest::PlaceObject(vip, w, 0, 0, 0, 4000, false);
  PlayListEntry* second = edittest::PlaceObject(vip, w, 1, 8000, 0, 4000, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->ple_FadeShape[0] = 37;
  first->ple_FadeShape[1] = -55;
  second->ple_FadeShape[0] = -64;
  second->ple_FadeShape[1] = 12;
  struct Case {
    const char* name;
    PlayListEntry* selected;  // null: none
    int currentTrack;
    int64_t cursor;
    uint32_t flags;          // project flags for the case
    PlayListEntry* shown;    // the page's object afterwards, null: none opened
  };
  const Case cases[] = {
      {"nothing selected, the cursor on no object", nullptr, 0, 6000, 0, nullptr},
      {"nothing selected, the cursor on the current track's object", nullptr, 1, 9000, 0, second},
      {"the cursor on the other track's object: the objects at the cursor", nullptr, 0, 9000, 0, second},
      {"selected on the current track", second, 1, 0, 0, second},
      {"selected on another track than the current one", first, 1, 15000, 0, first},
      {"shown as one wave", first, 0, 0, kPiWaveView, nullptr},
      {"a crossfade being edited", first, 0, 0, 0x20000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseAudioFXPage(1);
    ui::testing::Pump();
    for (PlayListEntry* o : {first, second}) o->ple_Flags &= ~kObjectSelected;
    if (c.selected != nullptr) c.selected->ple_Flags |= kObjectSelected;
    vip->pi_CurrentTrack = c.currentTrack;
    Range(vip, c.cursor, c.cursor);
    const uint32_t flags = vip->pi_Flags;
    vip->pi_Flags |= c.flags;
    const size_t messages = Messages().size();
    const int answer = RunObjectEditorCommand(vip, kCmdObjectEditor);
    ui::testing::Pump();
    vip->pi_Flags = flags;
    EXPECT_EQ(Messages().size(), messages) << "the command says nothing";
    EXPECT_EQ(answer, c.shown != nullptr ? 1 : 0);
    EXPECT_EQ(GetAudioFXPage(1) != nullptr ? GetAudioFXPageObject(0) : nullptr, c.shown);
    EXPECT_EQ(IsObjectEditorOpen(), c.shown != nullptr);
    if (c.shown != nullptr) {
      EXPECT_TRUE(Checked(kCmdObjectEditor)) << "the item is checked while it is open";
    }
    if (c.shown != nullptr && c.selected == nullptr) {
      EXPECT_NE(c.shown->ple_Flags & kObjectSelected, 0u) << "the object under the cursor became the selection";
    }
    if (c.shown != nullptr) {
      // The crossfade commands start from the shapes of the object found.
      EXPECT_EQ(CurrentFadeIn().LinLog, c.shown->ple_FadeShape[0]);
      EXPECT_EQ(CurrentFadeOut().LinLog, c.shown->ple_FadeShape[1]);
    }
  }
  // With objects selected on several tracks, the current track's is the one.
  for (PlayListEntry* o : {first, second}) o->ple_Flags |= kObjectSelected;
  for (const int track : {1, 0}) {
    SCOPED_TRACE(track);
    CloseAudioFXPage(1);
    ui::testing::Pump();
    vip->pi_CurrentTrack = track;
    EXPECT_EQ(RunObjectEditorCommand(vip, kCmdObjectEditor), 1);
    ui::testing::Pump();
    EXPECT_EQ(GetAudioFXPageObject(0), track == 1 ? second : first);
  }
  // The page follows the menu: Ctrl+O's item opens it on the selection.
  CloseAudioFXPage(1);
  ui::testing::Pump();
  EXPECT_FALSE(Checked(kCmdObjectEditor));
  for (PlayListEntry* o : {first, second}) o->ple_Flags &= ~kObjectSelected;
  first->ple_Flags |= kObjectSelected;
  ASSERT_TRUE(Enabled(kCmdObjectEditor));
  Send(kCmdObjectEditor);
  EXPECT_EQ(GetAudioFXPageObject(0), first);
  EXPECT_TRUE(Checked(kCmdObjectEditor));
  // From the mouse without a selected object: the user is told.
  CloseAudioFXPage(1);
  ui::testing::Pump();
  first->ple_Flags &= ~kObjectSelected;
  const size_t messages = Messages().size();
  (void)OpenObjectEditor(vip, -1, nullptr);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(Messages().back(), "No objects selected!");
  EXPECT_EQ(GetAudioFXPage(1), nullptr);
  // A given object opens whatever is selected.
  EXPECT_EQ(OpenObjectEditor(vip, 0, second), 1);
  EXPECT_EQ(GetAudioFXPageObject(0), second);
  CloseAudioFXPage(1);
  ui::testing::Pump();
  // A wave project has no objects to edit: the item is off.
  Windowed(Ramp("objedwave", 1000));
  EXPECT_FALSE(Enabled(kCmdObjectEditor));
  EXPECT_EQ(RunObjectEditorCommand(w, kCmdObjectEditor), 0);
}

// The selected object's own rack: an object whose effects are bypassed is
// refused with a message and no snapshot; otherwise a snapshot is taken
// first, so whatever the rack does can be undone. A source whose material
// takes no effects and a missing selection change nothing and say nothing.
TEST_F(DocCommandsTest, TheObjectRackRefusesABypassedObjectAndLeavesNoEmptyStep) {
  ProjektInfo* w = Ramp("objrack", 4000);
  ProjektInfo* vip = Windowed(Arrangement("objrackvip", 1, 44100, 20000));
  PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  // The state before any edit stands already, as after a first edit.
  ASSERT_TRUE(HoldStateBefore(vip));
  struct Case {
    const char* name;
    bool selected;
    uint32_t objectFlags, switchFlags, sourceFlags;
    bool refused;  // the user is told
  };
  const Case cases[] = {
      {"no object selected", false, 0, 0, 0, false},
      {"effects bypassed", true, 0, kObjectEffectsOff, 0, true},
      // Bit 18 of the flag word swaps the channels; it bypasses nothing.
      {"channels swapped", true, kObjectSwapChannels, 0, 0, false},
      {"a source that takes no effects", true, 0, 0, 0x8000, false},
      {"a plain object", true, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o->ple_Flags = c.selected ? (o->ple_Flags | kObjectSelected) : (o->ple_Flags & ~kObjectSelected);
    o->ple_Flags = (o->ple_Flags & ~kObjectSwapChannels) | c.objectFlags;
    o->ple_Flags1 = (o->ple_Flags1 & ~kObjectEffectsOff) | c.switchFlags;
    const uint32_t sourceFlags = o->ple_SI->si_Flags;
    o->ple_SI->si_Flags |= c.sourceFlags;
    EXPECT_EQ(Enabled(kCmdObjectEffectRack), c.selected && c.sourceFlags == 0);
    const int undo = vip->pi_UndoCount;
    const size_t messages = Messages().size();
    bool opened = false;
    {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            opened = true;
            SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          },
          5000);
      (void)RunObjectEditorCommand(vip, kCmdObjectEffectRack);
    }
    o->ple_SI->si_Flags = sourceFlags;
    EXPECT_EQ(Messages().size(), messages + (c.refused ? 1u : 0u));
    for (size_t m = messages; m < Messages().size(); ++m) {
      EXPECT_EQ(Messages()[m].find("is not part of this version yet"), std::string::npos) << Messages()[m];
    }
    // No rack effect of its own is built into this version: nothing opens,
    // and no undo step is left that would undo nothing.
    EXPECT_EQ(vip->pi_UndoCount, undo);
    EXPECT_FALSE(opened) << "no rack effect of its own is built into this version";
  }
  // A wave project has no objects.
  EXPECT_EQ(RunObjectEditorCommand(w, kCmdObjectEffectRack), 0);
}

// The crossfade editor's option: offered only while a crossfade is edited,
// then it turns its bit of the setting over and the item shows it.
TEST_F(DocCommandsTest, TheCrossfadeEditorOptionTurnsItsBitOverWhileACrossfadeIsEdited) {
  ProjektInfo* vip = Windowed(Arrangement("xfopt", 1, 44100, 20000));
  const int32_t saved = Settings().CrossFadePrefFlags;
  Settings().CrossFadePrefFlags = 13;
  EXPECT_FALSE(Enabled(kCmdCrossfadeEditorOption));
  EXPECT_EQ(RunObjectEditorCommand(vip, kCmdCrossfadeEditorOption), 0);
  EXPECT_EQ(Settings().CrossFadePrefFlags, 13) << "nothing changes while no crossfade is edited";
  vip->pi_Flags |= 0x20000;
  ASSERT_TRUE(Enabled(kCmdCrossfadeEditorOption));
  EXPECT_FALSE(Checked(kCmdCrossfadeEditorOption));
  Send(kCmdCrossfadeEditorOption);
  EXPECT_EQ(Settings().CrossFadePrefFlags, 13 | 0x400) << "the other bits stay";
  EXPECT_TRUE(Checked(kCmdCrossfadeEditorOption));
  Send(kCmdCrossfadeEditorOption);
  EXPECT_EQ(Settings().CrossFadePrefFlags, 13);
  EXPECT_FALSE(Checked(kCmdCrossfadeEditorOption));
  vip->pi_Flags &= ~0x20000u;
  Settings().CrossFadePrefFlags = saved;
}

// The object menu's crossfade commands and the crossfade editor's option
// answer 1 when they acted and 0 when they had nothing to act on: no
// selected object, no crossfade being edited.
TEST_F(DocCommandsTest, TheCrossfadeCommandsAnswerWhetherTheyActed) {
  ProjektInfo* source = Ramp("xfanswersrc", 60000);
  ProjektInfo* a = Windowed(Arrangement("xfanswer", 1, 44100, 60000));
  PlayListEntry* e = edittest::PlaceObject(a, source, 0, 0, 0, 20000, false);
  PlayListEntry* l = edittest::PlaceObject(a, source, 0, 12000, 30000, 50000, false);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(l, nullptr);
  l->ple_Flags |= kObjectAutoCrossfade;
  l->ple_FadeIn = 8000;
  UpdateTrackObjectFades(a, ListFirstAs<SampleInfo>(&a->pi_Samples));
  const int32_t saved = Settings().CrossFadePrefFlags;
  struct Case {
    uint32_t id;
    bool selected;  // the later object
    bool editing;   // the project's crossfade-editing mark
    LRESULT answer;
  };
  const Case cases[] = {
      {39778, true, false, 1},  {39779, true, false, 1},  {39780, true, false, 1},  {33597, true, false, 1},
      {33597, true, false, 1},  {33642, true, false, 1},  {33642, true, false, 1},  {39778, false, false, 0},
      {39779, false, false, 0}, {33597, false, false, 0}, {33642, false, false, 0}, {39747, false, false, 0},
      {39747, true, false, 0},  {39747, false, true, 1},  {39747, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.selected ? " selected" : "") << (c.editing ? " editing" : ""));
    for (PlayListEntry* o : edittest::TrackObjects(a)) o->ple_Flags &= ~kObjectSelected;
    if (c.selected) {
      // An undone or rebuilt list holds other records: the later object is the last.
      edittest::TrackObjects(a).back()->ple_Flags |= kObjectSelected;
    }
    if (c.editing) a->pi_Flags |= 0x20000;
    const int32_t undo = a->pi_UndoCount;
    EXPECT_EQ(Answer(c.id), c.answer);
    a->pi_Flags &= ~0x20000u;
    if (c.id != 39747) {
      EXPECT_EQ(a->pi_UndoCount > undo, c.answer == 1) << "a step exactly when it acted";
    }
  }
  Settings().CrossFadePrefFlags = saved;
}

// The normalise key works at its own level: a wave project's range peaks
// there (the dialog's level is kept), and undo gives every byte back; a
// write-protected project is not offered the command.
TEST_F(DocCommandsTest, TheNormaliseKeyUsesItsOwnLevelAndUndoes) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* p = Windowed(Ramp("normkey", 3000));
  Range(p, 0, 3000);
  const std::vector<int16_t> original = Values(p);
  NormaliseSettings& set = GetNormaliseSettings();
  const NormaliseSettings saved = set;
  set.targetPercent = 100.0;
  set.hotKeyPercent = 50.0;
  ASSERT_TRUE(Enabled(33266));
  Send(33266);
  int peak = 0;
  for (int16_t v : Values(p)) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak, 32767 / 2, 40);
  EXPECT_EQ(GetNormaliseSettings().targetPercent, 100.0) << "the dialog's level comes back";
  Send(32968);
  EXPECT_EQ(Values(p), original) << "undo";
  ProjektInfo* locked = Windowed(Ramp("normlocked", 100));
  locked->pi_Flags |= kPiReadOnlyData;
  EXPECT_FALSE(Enabled(33266));
  set = saved;
}

// Joining two mono projects makes a stereo project of both, left and right.
TEST_F(DocCommandsTest, JoiningTwoMonoProjectsMakesTheirStereoProject) {
  ProjektInfo* left = Windowed(Ramp("joinleft", 500, false, false, 1));
  ProjektInfo* right = Ramp("joinright", 500, false, false, 9);
  SetLinkProjectsDialog([left, right](ProjektInfo*& l, ProjektInfo*& r) {
    EXPECT_EQ(l, left) << "the active mono project comes preselected";
    l = left;
    r = right;
    return true;
  });
  const int before = SysBase->sb_ProjektCount;
  ASSERT_TRUE(Enabled(39720));
  Send(39720);
  SetLinkProjectsDialog(nullptr);
  ASSERT_EQ(SysBase->sb_ProjektCount, before + 1);
  ProjektInfo* stereo = ListLastAs<ProjektInfo>(&SysBase->sb_Projekts);
  ASSERT_NE(stereo, nullptr);
  const SampleInfo* s = GetProjektSample(stereo, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->si_Channels, 2);
  std::vector<int16_t> v(1000);
  ASSERT_TRUE(ReadSampleValues(const_cast<SampleInfo*>(s), 0, v.data(), 2000));
  const std::vector<int16_t> l = Values(left), r = Values(right);
  for (int i : {0, 1, 250, 499}) {
    EXPECT_EQ(v[2 * i], l[i]) << i;
    EXPECT_EQ(v[2 * i + 1], r[i]) << i;
  }
}

// The converter of edit decision lists gets the list written beside the
// arrangement and "-f<format>" as arguments of their own, never through a
// shell: a path with quotes and a "$(...)" reaches it as it is. Without a
// converter nothing is written.
TEST_F(DocCommandsTest, TheEdlConverterGetsItsArgumentsWithoutAShell) {
  const std::string folder = Folder() + "conv $(touch pwned) 'q'/";
  std::filesystem::create_directories(folder);
  const std::string out = Folder() + "converter.args";
  const std::string script = folder + "convert.sh";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done > '%s.tmp'\nmv '%s.tmp' '%s'\n",
                 out.c_str(), out.c_str(), out.c_str());
    std::fclose(f);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  ProjektInfo* wave = Ramp("convsrc", 1000, true);
  ProjektInfo* vip = Windowed(Arrangement("convvip", 1));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 1000, false), nullptr);
  ASSERT_TRUE(WriteIniString("Setup", "EDLconvertPath", nullptr));
  ASSERT_TRUE(Enabled(42300));
  Send(42300);
  EXPECT_FALSE(std::filesystem::exists(out)) << "no converter, nothing started";
  ASSERT_TRUE(WriteIniString("Setup", "EDLconvertPath", script.c_str()));
  Send(42300);
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(out));
  std::vector<std::string> args;
  {
    FILE* f = std::fopen(out.c_str(), "r");
    char line[2048];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
      std::string a = line;
      if (!a.empty() && a.back() == '\n') a.pop_back();
      args.push_back(a);
    }
    if (f != nullptr) std::fclose(f);
  }
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "-f2");
  EXPECT_TRUE(std::filesystem::exists(args[1])) << args[1];
  EXPECT_EQ(std::filesystem::path(args[1]).stem(), "convvip") << "the list is the arrangement's own";
  EXPECT_EQ(std::filesystem::path(args[1]).extension(), ".EDL") << "a list the converter knows by its name";
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder + "pwned"));
  (void)WriteIniString("Setup", "EDLconvertPath", nullptr);
  Windowed(Ramp("convwave", 100));
  EXPECT_FALSE(Enabled(42299));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Marking the objects under the cursor sets a marker in each source where
// the cursor plays from it: named after the arrangement's marker there,
// else numbered. One object alone there is marked unselected; two there,
// none selected, leave the command disabled.
TEST_F(DocCommandsTest, MarkingTheObjectsUnderTheCursorMarksTheirSources) {
  ProjektInfo* w = Ramp("marksrc", 8000);
  ProjektInfo* w2 = Ramp("marksrc2", 8000);
  ProjektInfo* vip = Windowed(Arrangement("markvip", 2, 44100, 20000));
  ASSERT_NE(edittest::PlaceObject(vip, w, 0, 1000, 200, 4200, false), nullptr);
  struct Case {
    const char* name;
    int64_t cursor;
    const char* arrangementMarker;  // at the cursor, or null
    bool enabled;
    const char* want;
  };
  const Case cases[] = {
      {"before the object", 500, nullptr, false, nullptr},
      {"numbered", 1500, nullptr, true, "1"},
      {"named after the arrangement's marker", 2500, "Verse", true, "Verse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Range(vip, c.cursor, c.cursor);
    if (c.arrangementMarker != nullptr) {
      ASSERT_NE(NewCursorEntry(vip, c.cursor, c.arrangementMarker, 0), nullptr);
    }
    const int before = w->pi_MarkerCount[0];
    EXPECT_EQ(Enabled(33705), c.enabled);
    Send(33705);
    if (!c.enabled) {
      EXPECT_EQ(w->pi_MarkerCount[0], before);
      continue;
    }
    ASSERT_EQ(w->pi_MarkerCount[0], before + 1);
    bool found = false;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&w->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (m->ml_Position == c.cursor - 1000 + 200) {
        found = true;
        EXPECT_STREQ(m->ml_Name, c.want);
      }
    }
    EXPECT_TRUE(found) << "at the source position";
  }
  PlayListEntry* second = edittest::PlaceObject(vip, w2, 1, 1000, 0, 4000, false);
  ASSERT_NE(second, nullptr);
  Range(vip, 3000, 3000);
  EXPECT_FALSE(Enabled(33705)) << "two objects there, none selected";
  second->ple_Flags |= kObjectSelected;
  const int before = w->pi_MarkerCount[0];
  ASSERT_TRUE(Enabled(33705));
  Send(33705);
  EXPECT_EQ(w->pi_MarkerCount[0], before) << "only the selected one";
  EXPECT_EQ(w2->pi_MarkerCount[0], 1);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The CD text editor opens on an arrangement with CD track markers; without
// any, marking the tracks first belongs to the CD area, which refuses and
// changes nothing.
TEST_F(DocCommandsTest, TheCdTextEditorNeedsTrackMarkersFirst) {
  ProjektInfo* vip = Windowed(Arrangement("cdtextvip", 1, 44100, 200000));
  const ProjectState before = State(vip);
  const size_t messages = Messages().size();
  bool opened = false;
  {
    ui::testing::ModalGuard guard([&](HWND dlg) {
      opened = true;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }, 2000);
    ASSERT_TRUE(Enabled(39772));
    Send(39772);
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(State(vip), before);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_NE(Messages().back().find("is not part of this version yet"), std::string::npos);

  ASSERT_NE(AddCdMarker(vip, 0, 0, "One"), nullptr);
  const ProjectState marked = State(vip);
  {
    ui::testing::ModalGuard guard([&](HWND dlg) {
      opened = true;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }, 5000);
    Send(39772);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(State(vip), marked) << "cancelled";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Loudness adaption asks first: Cancel changes nothing; Continue with the
// box ticked adapts the object gains (one undo step) and asks no more.
TEST_F(DocCommandsTest, LoudnessAdaptionAsksUntilTheBoxIsTicked) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  const uint32_t flags5 = GetSettingsFlags(5);
  SetSettingsFlags(5, flags5 & ~0x800u);
  ProjektInfo* quiet = Ramp("loudquiet", 44100, false, false, 1);
  ProjektInfo* vip = Windowed(Arrangement("loudvip", 1, 44100, 200000));
  EXPECT_FALSE(Enabled(39691)) << "no objects";
  PlayListEntry* o = edittest::PlaceObject(vip, quiet, 0, 0, 0, 44100, false);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(Enabled(39691));
  const uint32_t gain = o->ple_Gain;
  size_t asked = Messages().size();
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  Send(39691);
  EXPECT_EQ(Messages().size(), asked + 1) << "asked";
  EXPECT_EQ(o->ple_Gain, gain);
  EXPECT_EQ(GetSettingsFlags(5) & 0x800u, 0u);
  bridge_->bridge.QueueRequesterAnswer(0, true);  // Continue, don't ask again
  Send(39691);
  EXPECT_NE(o->ple_Gain, gain);
  EXPECT_NE(GetSettingsFlags(5) & 0x800u, 0u);
  const uint32_t adapted = o->ple_Gain;
  Send(32968);
  o = ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 0)->si_Objects);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ple_Gain, gain) << "undo";
  asked = Messages().size();
  Send(39691);
  o = ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 0)->si_Objects);
  EXPECT_EQ(o->ple_Gain, adapted) << "adapted again";
  EXPECT_EQ(Messages().size(), asked) << "without a question";
  SetSettingsFlags(5, flags5);
  bridge_->bridge.ClearQuestions();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

bool IsOpenWave(const ProjektInfo* p) {
  for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q != nullptr; q = ListNextAs(q)) {
    if (q == p) return true;
  }
  return false;
}

// Append and join take their second project from the window the user
// activates next: the first project's command only asks for it. The
// appended copy goes with one undo step; joined, two mono projects are one
// with two tracks, and the two-track commands split and merge them again.
TEST_F(DocCommandsTest, AppendAndJoinTakeTheSecondProjectFromTheNextActivatedWindow) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* source = Windowed(Ramp("append-src", 300, false, false, 5));
  ProjektInfo* target = Windowed(Ramp("append-dst", 200, false, false, 9));
  const std::vector<int16_t> sourceValues = Values(source), targetValues = Values(target);
  frame_->MDIActivate(static_cast<CFrameWnd*>(source->pi_Window));
  Send(33058);
  ASSERT_EQ(PendingJoinRequest(), JoinRequestKind::kAppend);
  EXPECT_EQ(StatusPaneText(0), "Activate the 2nd project window now!");
  frame_->MDIActivate(static_cast<CFrameWnd*>(target->pi_Window));
  ui::testing::Pump();
  EXPECT_EQ(PendingJoinRequest(), JoinRequestKind::kNone);
  std::vector<int16_t> appended = targetValues;
  appended.insert(appended.end(), sourceValues.begin(), sourceValues.end());
  EXPECT_EQ(Values(target), appended);
  EXPECT_EQ(Values(source), sourceValues) << "the source stays as it was";
  Send(32968);
  EXPECT_EQ(Values(target), targetValues) << "undo";

  // A request whose first project closed meanwhile does nothing, even
  // when a new project's record takes the closed one's place.
  ProjektInfo* gone = Windowed(Ramp("append-gone", 50));
  Send(33058);
  ASSERT_EQ(PendingJoinRequest(), JoinRequestKind::kAppend);
  static_cast<CFrameWnd*>(gone->pi_Window)->SendMessage(WM_CLOSE);
  ui::testing::Pump();
  ASSERT_FALSE(IsOpenWave(gone));
  ProjektInfo* after = Windowed(Ramp("append-after", 80));
  frame_->MDIActivate(static_cast<CFrameWnd*>(after->pi_Window));
  ui::testing::Pump();
  frame_->MDIActivate(static_cast<CFrameWnd*>(target->pi_Window));
  ui::testing::Pump();
  EXPECT_EQ(PendingJoinRequest(), JoinRequestKind::kNone);
  EXPECT_EQ(Values(target), targetValues);
  EXPECT_EQ(after->pi_Length, 80);

  // An arrangement's window is a second project as well: the wave goes
  // into it as one grey object, though the arrangement took the activation.
  ProjektInfo* vip = Windowed(Arrangement("append-vip", 1, 44100, 1000));
  ASSERT_TRUE(edittest::TrackObjects(vip).empty());
  frame_->MDIActivate(static_cast<CFrameWnd*>(source->pi_Window));
  Range(source, 0, 300);  // the object plays what is marked
  Send(33058);
  ASSERT_EQ(PendingJoinRequest(), JoinRequestKind::kAppend);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  ui::testing::Pump();
  EXPECT_EQ(PendingJoinRequest(), JoinRequestKind::kNone);
  const std::vector<PlayListEntry*> appendedObjects = edittest::TrackObjects(vip);
  ASSERT_EQ(appendedObjects.size(), 1u);
  EXPECT_EQ(appendedObjects[0]->ple_PI, source);
  EXPECT_EQ(appendedObjects[0]->ple_StartZeit, 0) << "an arrangement without objects takes it at its start";
  EXPECT_EQ(appendedObjects[0]->ple_EndZeit, 300);
  EXPECT_EQ(appendedObjects[0]->ple_Colour, 0xC0C0C0u);
  EXPECT_EQ(Values(source), sourceValues);

  ProjektInfo* left = Windowed(Ramp("join-l", 120, false, false, 3));
  ProjektInfo* right = Windowed(Ramp("join-r", 120, false, false, 11));
  const std::vector<int16_t> leftValues = Values(left), rightValues = Values(right);
  frame_->MDIActivate(static_cast<CFrameWnd*>(left->pi_Window));
  ASSERT_TRUE(Enabled(32913));
  EXPECT_FALSE(Enabled(32915)) << "one track cannot become one track";
  Send(32913);
  {
    // The window that took the track is laid out again and painted.
    WindowRedraws redraws(right);
    frame_->MDIActivate(static_cast<CFrameWnd*>(right->pi_Window));
    ui::testing::Pump();
    EXPECT_EQ(redraws.modes, std::vector<int>{0});
  }
  ASSERT_EQ(right->pi_Mode, 2) << "Connect: the first project's track joins the second";
  EXPECT_FALSE(IsOpenWave(left));
  EXPECT_EQ(Values(right, 0), rightValues);
  EXPECT_EQ(Values(right, 1), leftValues);
  frame_->MDIActivate(static_cast<CFrameWnd*>(right->pi_Window));
  EXPECT_FALSE(Enabled(32913));
  EXPECT_FALSE(Enabled(32916));
  ASSERT_TRUE(Enabled(32915));
  {
    // A track fewer or more: the window is laid out again and painted.
    WindowRedraws redraws(right);
    Send(32915);
    EXPECT_EQ(redraws.modes, (std::vector<int>{0, 0}));
  }
  ASSERT_EQ(right->pi_Mode, 1) << "the two tracks mixed into one";
  ASSERT_TRUE(Enabled(32916));
  {
    WindowRedraws redraws(right);
    Send(32916);
    EXPECT_EQ(redraws.modes, (std::vector<int>{0, 0}));
  }
  ASSERT_EQ(right->pi_Mode, 2);
  EXPECT_EQ(Values(right, 1), Values(right, 0)) << "the second track a copy of the first";
}

// The channel commands are offered for a wave with content, each in the
// track layout it changes: split and one track for two tracks, join and
// two tracks for one; an empty wave gets none of them, one frame is
// content.
TEST_F(DocCommandsTest, TheChannelCommandsAreOfferedForAWaveWithContentInTheLayoutTheyChange) {
  struct Case {
    int64_t frames;
    bool twoTracks;  // made by the two-tracks command, else one mono track
    bool split, join, toOne, toTwo;  // 32912, 32913, 32915, 32916
  };
  const Case cases[] = {
      {1, false, false, true, false, true}, {120, false, false, true, false, true},
      {1, true, true, false, true, false},  {120, true, true, false, true, false},
      {0, false, false, false, false, false},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << (c.twoTracks ? " in two tracks" : " in one"));
    ProjektInfo* p = Windowed(Ramp(("channels" + std::to_string(++made)).c_str(), c.frames));
    ASSERT_NE(p, nullptr);
    p->pi_Length = c.frames;
    if (c.twoTracks) {
      ASSERT_TRUE(Enabled(32916));
      Send(32916);
      ASSERT_EQ(p->pi_Mode, 2);
    }
    EXPECT_EQ(Enabled(32912), c.split);
    EXPECT_EQ(Enabled(32913), c.join);
    EXPECT_EQ(Enabled(32915), c.toOne);
    EXPECT_EQ(Enabled(32916), c.toTwo);
  }
}

// The two fixed bit resolutions: each offered only for the other one, the
// converted project a new one beside the source, cancelled nothing.
TEST_F(DocCommandsTest, TheFixedBitResolutionsAreOfferedForTheOtherOneOnly) {
  ProjektInfo* p = Windowed(Ramp("fixed-bits", 400));
  EXPECT_FALSE(Enabled(33262)) << "already 16 bits";
  ASSERT_TRUE(Enabled(33263));
  const int before = SysBase->sb_ProjektCount;
  bridge_->bridge.QueueFileDialogAnswer({});
  Send(33263);
  EXPECT_EQ(SysBase->sb_ProjektCount, before) << "cancelled";
  bridge_->bridge.QueueFileDialogAnswer({Folder() + "/fixed-bits_flt.wav"});
  Send(33263);
  ASSERT_EQ(SysBase->sb_ProjektCount, before + 1);
  ProjektInfo* made = nullptr;
  for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q != nullptr; q = ListNextAs(q)) {
    if (q != p) made = q;
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GetProjektSample(made, 0)->si_Width, 4);
  EXPECT_EQ(made->pi_Length, 400);
  EXPECT_EQ(GetProjektSample(p, 0)->si_Bits, 16) << "the source keeps its resolution";
  Windowed(made);
  EXPECT_TRUE(Enabled(33262));
  EXPECT_FALSE(Enabled(33263));
}

// The marked range of a hard-disk project (nothing marked: the whole
// project) becomes a project of its own in the wave file the user names; an existing file is replaced only
// after the question, a cancelled dialog makes nothing.
TEST_F(DocCommandsTest, TheMarkedRangeBecomesAProjectInTheNamedFile) {
  ProjektInfo* p = Windowed(Ramp("copy-range", 1000, true, false, 4));
  const std::vector<int16_t> all = Values(p);
  auto newest = [&]() {
    ProjektInfo* made = nullptr;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q != nullptr; q = ListNextAs(q)) {
      if (q != p) made = q;
    }
    return made;
  };
  const int before = SysBase->sb_ProjektCount;
  bridge_->bridge.QueueFileDialogAnswer({});
  Range(p, 100, 300);
  Send(33077);
  EXPECT_EQ(SysBase->sb_ProjektCount, before) << "cancelled";

  const std::string part = Folder() + "/part.wav";
  bridge_->bridge.QueueFileDialogAnswer({part});
  Send(33077);
  ASSERT_EQ(SysBase->sb_ProjektCount, before + 1);
  ProjektInfo* made = newest();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Values(made), std::vector<int16_t>(all.begin() + 100, all.begin() + 300));
  EXPECT_TRUE(std::filesystem::exists(part)) << "a hard-disk project's samples are the named wave file";
  EXPECT_EQ(Values(p), all) << "the source is only read";

  // The same name again: Cancel at the question keeps what is there.
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  Range(p, 0, 0);
  bridge_->bridge.QueueFileDialogAnswer({part});
  bridge_->bridge.QueueRequesterAnswer(1);
  Send(33077);
  EXPECT_EQ(SysBase->sb_ProjektCount, before + 1);
  EXPECT_NE(Messages().back().find("already exists"), std::string::npos) << Messages().back();

  bridge_->bridge.QueueFileDialogAnswer({Folder() + "/whole.wav"});
  Send(33077);
  ASSERT_EQ(SysBase->sb_ProjektCount, before + 2);
  EXPECT_EQ(Values(newest()), all) << "nothing marked: the whole project";
}

// A save onto a file that is there asks once: a command that asks about it
// itself (in its own words, with its own answers) has a file dialog that
// takes any name, and one that does not ask keeps the dialog's question.
// The existing file is named in the dialog; a command's own question is
// answered Cancel, which keeps the file's bytes.
TEST_F(DocCommandsTest, ASaveOntoAnExistingFileAsksOnce) {
  using Asked = platform::ScriptedUserBridge::Asked;
  struct Case {
    const char* what;
    const char* dialog;  // the title its file dialog begins with
    const char* file;
    bool stereo;
    std::function<void(ProjektInfo*)> run;
    bool dialogAsks;  // the file dialog's own replace question
  };
  const std::vector<Case> cases = {
      {"Copy to a new project", "Save project as", "copy.wav", false, [&](ProjektInfo*) { Send(33077); }, false},
      {"Export as wave", "Export project", "export.wav", false, [&](ProjektInfo*) { Send(33003); }, false},
      {"Save project as", "Save project as", "saved.wav", false, [&](ProjektInfo*) { Send(57604); }, false},
      {"Mono to stereo", "", "stereo.wav", false,
       [](ProjektInfo* p) { (void)ConvertMonoToStereoProjekt(p, 0, p->pi_Length, 1, nullptr, nullptr); }, false},
      {"Split stereo with names", "", "left.wav", true,
       [](ProjektInfo* p) { (void)SplitStereoProjekt(p, 0, p->pi_Length, 0, 1, 0, nullptr, nullptr); }, false},
      {"Export dump", "Export project", "dump.DMP", false, [&](ProjektInfo*) { Send(33004); }, true},
      {"Export for the sampler", "Export project", "zone.wav", false, [&](ProjektInfo*) { Send(33902); }, true},
      {"Save session", "Save session", "layout.vel", false, [](ProjektInfo*) { (void)SaveSessionCommand(); }, true},
  };
  SetExportFormatDialog([](int) { return 0; });  // the dump's format: the first
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Windowed(Ramp((std::string("asks-once-") + c.file).c_str(), 800, true, c.stereo));
    ASSERT_NE(p, nullptr);
    p->pi_ChangeCount = 0;  // nothing to save first
    const std::string taken = Folder() + c.file;
    ASSERT_EQ(platform::WriteFileAtomically(taken, "keep"), platform::FileResult::kOk);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({taken});
    // Split asks for a second name: a free one.
    if (c.stereo) bridge_->bridge.QueueFileDialogAnswer({Folder() + "free-" + c.file});
    if (!c.dialogAsks) bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
    c.run(p);

    int dialogs = 0, dialogQuestions = 0, ownQuestions = 0;
    for (const Asked& q : bridge_->bridge.Questions()) {
      if (q.kind == Asked::kFileDialog) {
        // A session is saved with its projects, a new one through Save As.
        if (q.text.rfind(c.dialog, 0) != 0) continue;
        ++dialogs;
        EXPECT_NE(q.flags & platform::ScriptedUserBridge::kAskedSave, 0u) << q.text << ": not a save dialog";
        if ((q.flags & platform::ScriptedUserBridge::kAskedReplace) != 0) ++dialogQuestions;
      } else if (q.text.find("exist") != std::string::npos) {
        EXPECT_GT(dialogs, 0) << "asked before a name was given: " << q.text;
        ++ownQuestions;
      }
    }
    ASSERT_GT(dialogs, 0) << "no file dialog";
    EXPECT_EQ(dialogQuestions, c.dialogAsks ? 1 : 0);
    EXPECT_EQ(ownQuestions, c.dialogAsks ? 0 : 1);
    if (!c.dialogAsks) {
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(taken, bytes));
      EXPECT_EQ(bytes, "keep") << "Cancel to the question wrote the file";
    }
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q != nullptr;) {
      ProjektInfo* next = ListNextAs(q);
      CloseProjekt(q, 1);
      q = next;
    }
  }
  SetExportFormatDialog({});
}

}  // namespace
}  // namespace rx

#include "engine/projectfile/arrangement_audio_files.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "engine/projectfile/riff_bytes.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/dialogs/arrangement_removal.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

// A small arrangement file: its stored size and one "file" chunk per
// entry (folder, name, full path as the program stores them).
struct StoredEntry {
  std::string folder, name, full;
};
void WriteArrangementFile(const std::string& path, const std::vector<StoredEntry>& entries, int64_t storedSize) {
  projectfile::RiffWriter w;
  w.BeginForm("WOLB");
  projectfile::ProjectInfoChunk info;
  info.SetI64(projectfile::ProjectInfoChunk::kDataBytes, storedSize);
  w.Chunk("PROI", info.b.data(), info.b.size());
  w.BeginList("phys");
  for (const StoredEntry& e : entries) {
    projectfile::FileEntryChunk f;
    std::memcpy(&f.b[projectfile::FileEntryChunk::kFolder], e.folder.data(), std::min<size_t>(e.folder.size(), 129));
    std::memcpy(&f.b[projectfile::FileEntryChunk::kName], e.name.data(), std::min<size_t>(e.name.size(), 127));
    std::memcpy(&f.b[projectfile::FileEntryChunk::kFullPath], e.full.data(), std::min<size_t>(e.full.size(), 259));
    w.Chunk("file", f.b.data(), f.b.size());
  }
  ASSERT_TRUE(w.End());
  ASSERT_TRUE(w.End());
  ASSERT_EQ(platform::WriteFileAtomically(path, w.Bytes()), platform::FileResult::kOk);
}

// A mono 16-bit wave of `frames` silent frames.
void WriteWave(const std::string& path, uint32_t frames) {
  std::string b = "RIFF____WAVEfmt ";
  const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
  const auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
  u32(16); u16(1); u16(1); u32(44100); u32(88200); u16(2); u16(16);
  b += "data";
  u32(frames * 2);
  b.append(frames * 2, '\0');
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(riff >> (8 * i));
  ASSERT_EQ(platform::WriteFileAtomically(path, b), platform::FileResult::kOk);
}

class ProjectDeletionTest : public DocCommandsTest {
 protected:
  void SetUp() override {
    DocCommandsTest::SetUp();
    root_ = fs::path(platform::TempFolder()) / ("rx-delete-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "proj");
    fs::create_directories(root_ / "other");
    app_->m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FIRST, "Recent File List", "File%d", 8);
  }
  void TearDown() override {
    fs::remove_all(root_);
    DocCommandsTest::TearDown();
  }
  std::string P(const std::string& rel) const { return (root_ / rel).string(); }
  // Opens the dialog by its command; `act` runs inside it.
  void RunDialog(const std::function<void(CDeleteProjectDialog&)>& act, bool confirm) {
    ui::win::SetModalLoopHook([&](HWND h) {
      if (::GetDlgItem(h, kDeleteProjectList) != nullptr) {
        auto* dialog = dynamic_cast<CDeleteProjectDialog*>(CWnd::FromHandlePermanent(h));
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        ::SendMessage(h, WM_COMMAND, IDOK, 0);
      } else {
        HWND list = ::GetDlgItem(h, kDeleteFileList);
        warned_.clear();
        const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          char line[600] = {};
          ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
          warned_.push_back(line);
        }
        if (const char* grab = std::getenv("RX_GRAB_SCREEN")) {
          ui::testing::Pump();
          (void)std::system((std::string("import -window root ") + grab + "-warning.png").c_str());
        }
        ::SendMessage(h, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
      }
    });
    ASSERT_TRUE(Enabled(33782));
    Send(33782);
    ui::win::SetModalLoopHook({});
  }
  static void Press(CDeleteProjectDialog& d, int id) {
    ::SendMessage(d.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  static int RowOf(const CDeleteProjectDialog& d, const std::string& path) {
    for (size_t i = 0; i < d.Files().size(); ++i) {
      if (d.Files()[i].path == path) return static_cast<int>(i);
    }
    return -1;
  }

  fs::path root_;
  std::vector<std::string> warned_;
};

// An arrangement using two waves beside it (one also used by a second
// arrangement) and one in another folder; entries whose stored paths climb
// out with "..", point through a link or lie nowhere are not offered.
// Delete takes the arrangement, its backup and the ticked waves with their
// companions; the shared wave is named and starts unticked; Cancel in the
// warning deletes nothing.
TEST_F(ProjectDeletionTest, DeletesTheArrangementAndTheTickedWavesOnlyAndNamesSharedOnes) {
  ProjektInfo* own = Windowed(Arrangement("current", 1, 44100, 44100));
  for (const char* w : {"proj/one.wav", "proj/two.wav", "other/three.wav", "outside.wav", "target.wav"}) {
    WriteWave(P(w), 1000);
  }
  ASSERT_EQ(platform::WriteFileAtomically(P("proj/one.wav0"), "peaks"), platform::FileResult::kOk);  // no overview name: stays
  fs::create_symlink(P("target.wav"), P("proj/link.wav"));
  const std::string arrangement = P("proj/song.vip"), backup = P("proj/song_bak.vip");
  WriteArrangementFile(arrangement,
                       {{P("proj"), "one.HDP", ""},
                        {"C:\\old", "two.wav", ""},
                        {"", "three.wav", P("other/three.wav")},
                        {"", "outside.wav", P("proj") + "/../outside.wav"},
                        {"", "link.wav", P("proj/link.wav")},
                        {"", "gone.wav", P("proj/gone.wav")}},
                       5 << 20);
  ASSERT_EQ(platform::WriteFileAtomically(backup, "backup"), platform::FileResult::kOk);
  WriteArrangementFile(P("other/second.vip"), {{"", "two.wav", P("proj/two.wav")}}, 0);
  app_->m_pRecentFileList->Add(P("other/second.vip").c_str());
  // The own arrangement's file: where its first save goes.
  const std::string ownFile = std::string(own->pi_Folder) + "current.VIP";
  app_->m_pRecentFileList->Add(ownFile.c_str());
  app_->m_pRecentFileList->Add(arrangement.c_str());

  // Cancel after ticking the shared wave too: the warning names its user.
  struct Case {
    bool confirm, tickShared;
    std::vector<std::string> warned, gone, kept;
  };
  const std::string shared = P("proj/two.wav") + "   (still used by second.vip)";
  const Case cases[] = {
      {false, true, {arrangement, shared, P("proj/one.wav"), P("other/three.wav")}, {},
       {"proj/song.vip", "proj/song_bak.vip", "proj/one.wav", "proj/two.wav", "other/three.wav"}},
      {true, false, {arrangement, P("proj/one.wav"), P("other/three.wav")},
       {"proj/song.vip", "proj/song_bak.vip", "proj/one.wav", "other/three.wav"},
       {"proj/two.wav", "outside.wav", "target.wav", "proj/link.wav", "other/second.vip", "proj/one.wav0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirm ? "Delete files" : "Cancel");
    RunDialog(
        [&](CDeleteProjectDialog& d) {
          ASSERT_EQ(d.Projects().size(), 2u) << "the own arrangement is not offered";
          EXPECT_EQ(d.Projects()[0].path, arrangement);
          ASSERT_EQ(d.Files().size(), 3u);
          // Every file is a row of the list the user ticks in, named by its path
          // and, when shared, its other user.
          const HWND list = ::GetDlgItem(d.GetSafeHwnd(), kDeleteFileList);
          ASSERT_EQ(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
          for (int row = 0; row < 3; ++row) {
            char text[600] = {};
            LVITEM item{};
            item.iSubItem = 1;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            (void)::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            const auto& f = d.Files()[static_cast<size_t>(row)];
            EXPECT_EQ(std::string(text), f.path + (f.usedBy.empty() ? "" : "   (also used by " + f.usedBy + ")"));
          }
          EXPECT_EQ(d.Files()[0].path, P("proj/two.wav"));
          EXPECT_EQ(d.Files()[1].path, P("proj/one.wav")) << ".HDP names its wave";
          EXPECT_EQ(d.Files()[2].path, P("other/three.wav"));
          EXPECT_FALSE(d.Files()[0].ticked) << "second.vip uses it";
          EXPECT_EQ(d.Files()[0].usedBy, "second.vip");
          EXPECT_TRUE(d.Files()[1].ticked);
          EXPECT_FALSE(d.Files()[2].ticked) << "not beside the arrangement";
          d.Tick(RowOf(d, P("other/three.wav")), true);
          EXPECT_EQ(d.TickedCount(), 2);
          const std::string status = GetDlgItemString(d.GetSafeHwnd(), kDeleteStatus);
          // Three waves of 2044 bytes, two of them ticked.
          EXPECT_EQ(status, "Total memory requirement: " + FormatByteSize(3 * 2044) + " to erase: " +
                                FormatByteSize(2 * 2044));
          if (const char* grab = std::getenv("RX_GRAB_SCREEN")) {
            ui::testing::Pump();
            (void)std::system((std::string("import -window root ") + grab + "-delete.png").c_str());
          }
          if (c.tickShared) d.Tick(RowOf(d, P("proj/two.wav")), true);
          Press(d, kDeleteButton);
          EXPECT_EQ(d.Projects().size(), c.confirm ? 1u : 2u);
        },
        c.confirm);
    EXPECT_EQ(warned_, c.warned);
    for (const std::string& f : c.gone) EXPECT_FALSE(fs::exists(fs::symlink_status(P(f)))) << f;
    for (const std::string& f : c.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(P(f)))) << f;
  }
  // The deleted arrangement left the recent files, the others stayed.
  ASSERT_EQ(app_->m_pRecentFileList->GetSize(), 8);
  std::vector<std::string> recent;
  for (int i = 0; i < 8; ++i) {
    if (!(*app_->m_pRecentFileList)[i].IsEmpty()) recent.emplace_back((*app_->m_pRecentFileList)[i]);
  }
  EXPECT_EQ(recent, (std::vector<std::string>{ownFile, P("other/second.vip")}));
}

// A project chosen in the projects box is the one whose files are listed;
// the box's other notices choose nothing.
TEST_F(ProjectDeletionTest, TheProjectChosenInTheBoxListsItsFiles) {
  (void)Windowed(Arrangement("current", 1, 44100, 44100));
  WriteWave(P("proj/one.wav"), 500);
  WriteWave(P("other/two.wav"), 500);
  WriteArrangementFile(P("proj/first.vip"), {{"", "one.wav", P("proj/one.wav")}}, 0);
  WriteArrangementFile(P("other/second.vip"), {{"", "two.wav", P("other/two.wav")}}, 0);
  app_->m_pRecentFileList->Add(P("other/second.vip").c_str());
  app_->m_pRecentFileList->Add(P("proj/first.vip").c_str());
  const struct {
    int code;
    const char* listed;
  } cases[] = {{CBN_SELCHANGE, "other/two.wav"}, {CBN_DROPDOWN, "proj/one.wav"}, {CBN_SETFOCUS, "proj/one.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<std::string> files;
    RunDialog(
        [&](CDeleteProjectDialog& d) {
          const HWND box = ::GetDlgItem(d.GetSafeHwnd(), kDeleteProjectCombo);
          ::SendMessage(box, CB_SETCURSEL, 1, 0);
          ::SendMessage(d.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kDeleteProjectCombo, c.code),
                        reinterpret_cast<LPARAM>(box));
          for (const auto& f : d.Files()) files.push_back(f.path);
        },
        false);
    EXPECT_EQ(files, std::vector<std::string>{P(c.listed)});
  }
}

// A click into the projects list keeps the row chosen there, the first
// one too; a click that leaves no row chosen takes the second row, or the
// only one. The files listed follow the row.
TEST_F(ProjectDeletionTest, AClickIntoTheProjectsListKeepsItsRowOrTakesTheSecond) {
  (void)Windowed(Arrangement("current", 1, 44100, 44100));
  WriteWave(P("proj/one.wav"), 500);
  WriteWave(P("other/two.wav"), 500);
  WriteArrangementFile(P("proj/first.vip"), {{"", "one.wav", P("proj/one.wav")}}, 0);
  WriteArrangementFile(P("other/second.vip"), {{"", "two.wav", P("other/two.wav")}}, 0);
  const struct {
    const char* what;
    bool both;     // both arrangements offered, else only the first
    int chosen;    // the row chosen before the click, -1 none
    int selected;  // the row afterwards
    const char* listed;
  } cases[] = {
      {"the first row chosen", true, 0, 0, "proj/one.wav"},
      {"the second row chosen", true, 1, 1, "other/two.wav"},
      {"none chosen of two", true, -1, 1, "other/two.wav"},
      {"none chosen of one", false, -1, 0, "proj/one.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = app_->m_pRecentFileList->GetSize() - 1; i >= 0; --i) app_->m_pRecentFileList->Remove(i);
    if (c.both) app_->m_pRecentFileList->Add(P("other/second.vip").c_str());
    app_->m_pRecentFileList->Add(P("proj/first.vip").c_str());
    int selected = -2, boxed = -2;
    std::vector<std::string> files;
    RunDialog(
        [&](CDeleteProjectDialog& d) {
          const HWND list = ::GetDlgItem(d.GetSafeHwnd(), kDeleteProjectList);
          LVITEM state{};
          state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
          ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
          if (c.chosen >= 0) {
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(c.chosen), reinterpret_cast<LPARAM>(&state));
          }
          NMITEMACTIVATE click{};
          click.hdr.hwndFrom = list;
          click.hdr.idFrom = kDeleteProjectList;
          click.hdr.code = NM_CLICK;
          click.iItem = c.chosen;
          ::SendMessage(d.GetSafeHwnd(), WM_NOTIFY, kDeleteProjectList, reinterpret_cast<LPARAM>(&click));
          selected = static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
          boxed = static_cast<int>(::SendDlgItemMessage(d.GetSafeHwnd(), kDeleteProjectCombo, CB_GETCURSEL, 0, 0));
          for (const auto& f : d.Files()) files.push_back(f.path);
        },
        false);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(boxed, c.selected);
    EXPECT_EQ(files, std::vector<std::string>{P(c.listed)});
  }
}

// The arrangement the command was given is never offered, by the name its
// first save takes as well as by the file it was saved under since.
TEST_F(ProjectDeletionTest, TheArrangementTheCommandWasGivenIsNotOffered) {
  ProjektInfo* own = Windowed(Arrangement("current", 1, 44100, 44100));
  const std::string other = P("other/second.vip");
  WriteArrangementFile(other, {}, 0);
  const struct Case {
    const char* name;
    std::string file;
    bool savedAs;
  } cases[] = {{"not saved yet", std::string(own->pi_Folder) + "current.VIP", false},
               {"saved under another name", P("proj/mine.vip"), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.savedAs) projectfile::MoveVipProjektFile(own, c.file);
    for (int i = app_->m_pRecentFileList->GetSize() - 1; i >= 0; --i) app_->m_pRecentFileList->Remove(i);
    app_->m_pRecentFileList->Add(c.file.c_str());
    app_->m_pRecentFileList->Add(other.c_str());
    std::vector<std::string> offered;
    RunDialog(
        [&](CDeleteProjectDialog& d) {
          for (const auto& candidate : d.Projects()) offered.push_back(candidate.path);
        },
        false);
    EXPECT_EQ(offered, std::vector<std::string>{other});
  }
}

// A wave that vanished behind the dialog's back is passed over without a
// message and the rest still goes; an arrangement added by the search
// leaves the recent files as they were; an unreadable arrangement offers
// nothing and cannot be deleted.
// Removing unused samples keeps what an open arrangement plays, but a saved
// arrangement that is not open may play the rest: while one of the recent
// files names the wave's file, that wave is refused with a message and keeps
// every frame; an arrangement naming other files, or the open one itself,
// lets the compaction run.
TEST_F(ProjectDeletionTest, UnusedSamplesStayWhileASavedArrangementThatIsNotOpenPlaysThem) {
  InstallSavedArrangementCheck();
  struct Case {
    const char* name;
    bool namesTheWave, isTheOpenOne;
    bool refused;
    bool second = false;  // the saved arrangement names another file first
  };
  int n = 0;
  for (const Case& c : {Case{"saved user", true, false, true}, Case{"other files", false, false, false},
                        Case{"the open one", true, true, false},
                        Case{"saved user of the wave as its second file", true, false, true, true}}) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(n++);
    ProjektInfo* wave = Windowed(Ramp(("shared" + id).c_str(), 10000, true));
    ProjektInfo* vip = Arrangement(("open" + id).c_str(), 1);
    ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 2000, false), nullptr);
    const std::string waveFile = GetProjektSample(wave, 0)->si_Extension->sfi_Name;
    ASSERT_TRUE(std::filesystem::exists(waveFile)) << waveFile;
    WriteWave(P("proj/else" + id + ".wav"), 100);
    // The open one's file is where its first save goes.
    const std::string saved =
        c.isTheOpenOne ? std::string(vip->pi_Folder) + "open" + id + ".VIP" : P("other/saved" + id + ".vip");
    if (c.second) {
      WriteArrangementFile(saved, {{"", "y.wav", P("proj/else" + id + ".wav")}, {"", "x.wav", waveFile}}, 0);
    } else {
      WriteArrangementFile(saved, {{"", "x.wav", c.namesTheWave ? waveFile : P("proj/else" + id + ".wav")}}, 0);
    }
    app_->m_pRecentFileList->Add(saved.c_str());
    frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
    const size_t messages = Messages().size();
    Send(kCmdRemoveUnusedSamples);
    if (c.refused) {
      EXPECT_EQ(wave->pi_Length, 10000) << "nothing of the wave goes";
      ASSERT_GT(Messages().size(), messages);
      EXPECT_NE(Messages().back().find("saved" + id + ".vip"), std::string::npos) << Messages().back();
      EXPECT_NE(Messages().back().find("Its unused samples were not removed"), std::string::npos);
    } else {
      EXPECT_LT(wave->pi_Length, 10000) << "the unused frames go";
    }
    app_->m_pRecentFileList->Remove(0);
    CloseProjekt(vip, 0);
    CloseProjekt(wave, 0);
    ui::testing::Pump();
  }
  GetCompactionHooks().savedUser = nullptr;
}

TEST_F(ProjectDeletionTest, FilesThatCannotBeDeletedArePassedOverAndSearchedProjectsTouchNoRecentEntry) {
  (void)Windowed(Arrangement("current", 1, 44100, 44100));
  WriteWave(P("proj/a.wav"), 500);
  WriteWave(P("proj/b.wav"), 500);
  WriteArrangementFile(P("proj/found.vip"), {{P("proj"), "a.wav", ""}, {P("proj"), "b.wav", ""}}, 0);
  ASSERT_EQ(platform::WriteFileAtomically(P("proj/broken.vip"), "RIFF\x10\0\0\0WOLBPROI"), platform::FileResult::kOk);
  app_->m_pRecentFileList->Add(P("proj/broken.vip").c_str());
  RunDialog(
      [&](CDeleteProjectDialog& d) {
        EXPECT_TRUE(d.Files().empty());
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), kDeleteButton)));
        d.AddSearchedProject(P("proj/found.vip"));
        ASSERT_EQ(d.Projects().size(), 2u);
        EXPECT_EQ(d.Projects()[0].recentIndex, -1);
        ASSERT_EQ(d.TickedCount(), 2);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), kDeleteButton)));
        fs::remove(P("proj/a.wav"));
        Press(d, kDeleteButton);
      },
      true);
  EXPECT_FALSE(fs::exists(P("proj/found.vip")));
  EXPECT_FALSE(fs::exists(P("proj/b.wav")));
  EXPECT_TRUE(fs::exists(P("proj/broken.vip")));
  EXPECT_EQ(std::string((*app_->m_pRecentFileList)[0]), P("proj/broken.vip"));
}

// Stored paths are used as they stand only when absolute and free of "."
// and ".." parts.
TEST(ArrangementAudioFiles, OnlyPlainAbsoluteStoredPathsAreTrusted) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b.wav", "/a/b.wav"},   {"\\a\\b.wav", "/a/b.wav"}, {"/a/../b.wav", ""}, {"/a/./b.wav", ""},
      {"a/b.wav", ""},            {"C:\\a\\b.wav", ""},       {"/a//b.wav", ""},  {"/a/", ""},
      {"", ""},                   {"/a/b..wav", "/a/b..wav"},
  };
  for (const auto& [stored, trusted] : cases) EXPECT_EQ(projectfile::TrustedStoredPath(stored), trusted) << stored;
}

}  // namespace
}  // namespace rx

#include "engine/edit/wave_chunks.h"
#include "platform/ui/win/shell.h"
#include "shell/dialogs/project_info_pages.h"
#include "shell/tests/template_layout.h"

namespace rx {
namespace {

class ProjectPropertiesTest : public ProjectDeletionTest {
 protected:
  void SetUp() override {
    ProjectDeletionTest::SetUp();
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv.empty() ? std::string() : argv.back());
      return 0u;
    });
  }
  void TearDown() override {
    ui::win::SetDesktopLauncher({});
    ProjectDeletionTest::TearDown();
  }
  // The project's folder is the test's own.
  ProjektInfo* InFolder(ProjektInfo* p, const std::string& folder) {
    std::snprintf(p->pi_Folder, sizeof p->pi_Folder, "%s", folder.c_str());
    return p;
  }
  // Runs `command`; `act` sees each page that opens (and its dialog) and
  // ends it. Returns the templates of the pages, in order.
  std::vector<UINT> RunPages(uint32_t command,
                             const std::function<void(CVirtualProjectInformation&, HWND)>& act) {
    std::vector<UINT> pages;
    ui::win::SetModalLoopHook([&](HWND h) {
      auto* dialog = dynamic_cast<CVirtualProjectInformation*>(CWnd::FromHandlePermanent(h));
      if (dialog == nullptr) {
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      pages.push_back(dialog->TemplateId());
      if (const char* grab = std::getenv("RX_GRAB_SCREEN")) {
        ui::testing::Pump();
        (void)std::system(
            (std::string("import -window root ") + grab + "-" + std::to_string(dialog->TemplateId()) + ".png").c_str());
      }
      act(*dialog, h);
    });
    EXPECT_TRUE(Enabled(command));
    Send(command);
    for (int i = 0; i < 5; ++i) ui::testing::Pump();  // a posted page command opens the next page
    ui::win::SetModalLoopHook({});
    return pages;
  }
  static void Click(HWND h, int id) { ::SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  std::vector<std::string> launched_;
};

// Each command opens its page; a page button keeps the page's values and
// opens the other page, Cancel there ends the walk.
TEST_F(ProjectPropertiesTest, EachCommandOpensItsPageAndThePageButtonsWalkOn) {
  ProjektInfo* p = InFolder(Windowed(Ramp("pages", 1000)), P("proj"));
  const std::pair<uint32_t, UINT> cases[] = {{33019, kProjectInfoPage}, {33928, kProjectStatusPage},
                                             {33927, kProjectOptionsPage}, {33000, kProjectOptionsPage}};
  for (const auto& [command, page] : cases) {
    SCOPED_TRACE(command);
    const auto pages = RunPages(command, [](CVirtualProjectInformation&, HWND h) {
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(pages, std::vector<UINT>{page});
  }
  // Options: tick Mono, go to Info (the flag is kept), cancel there.
  int step = 0;
  const auto pages = RunPages(33927, [&](CVirtualProjectInformation& d, HWND h) {
    if (step++ == 0) {
      ::SendDlgItemMessage(h, 280, BM_SETCHECK, BST_CHECKED, 0);
      EXPECT_EQ(d.pageMode, 1);
      Click(h, 3821);
    } else {
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_EQ(pages, (std::vector<UINT>{kProjectOptionsPage, kProjectInfoPage}));
  EXPECT_NE(p->pi_Flags & 0x40u, 0u) << "the Options page's values were kept before the Info page opened";
}

// Each page button of an arrangement's page ends the page as OK (the
// change counted once) and posts its page's command to the main window.
TEST_F(ProjectPropertiesTest, EachPageButtonPostsItsPagesCommand) {
  ProjektInfo* p = InFolder(Windowed(Arrangement("posting", 1, 44100, 44100)), P("proj"));
  const struct {
    uint32_t from;
    int button;
    WPARAM posted;
  } cases[] = {{33019, 3817, 33927}, {33019, 3836, 33928}, {33019, 3819, 33870},
               {33019, 3820, 32972}, {33927, 3821, 33019}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    const int32_t changes = p->pi_ChangeCount;
    int step = 0;
    (void)RunPages(c.from, [&](CVirtualProjectInformation&, HWND h) {
      if (step++ == 0) {
        Click(h, c.button);
      } else {
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
    // As a menu sends it: no control named.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    for (const MSG& m : spy.messages()) {
      if (m.message == WM_COMMAND && m.wParam != c.from) commands.emplace_back(m.wParam, m.lParam);
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), (std::pair<WPARAM, LPARAM>{c.posted, 0}));
    EXPECT_EQ(p->pi_ChangeCount, changes + 1);
  }
}

// The button of the page shown is the one pressed, every other is up.
TEST_F(ProjectPropertiesTest, OnlyTheButtonOfThePageShownIsPressed) {
  (void)InFolder(Windowed(Ramp("pressed", 1000)), P("proj"));
  const struct {
    uint32_t command;
    int pressed;
  } cases[] = {{33927, 3817}, {33019, 3821}, {33928, 3836}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<int> pressed;
    (void)RunPages(c.command, [&](CVirtualProjectInformation&, HWND h) {
      for (int id : {3817, 3836, 3819, 3820, 3821}) {
        if (::SendDlgItemMessage(h, id, BM_GETCHECK, 0, 0) == BST_CHECKED) pressed.push_back(id);
      }
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(pressed, std::vector<int>{c.pressed});
  }
}

// Every page holds the five page buttons down its left edge, from the
// top Options, Mixer, Media, Info and Status; a wave project has no mixer
// page, so its button is hidden and the three below it move up a place.
TEST_F(ProjectPropertiesTest, EveryPageHoldsThePageButtonsInTheirOrder) {
  ProjektInfo* p = InFolder(Windowed(Ramp("buttons", 1000)), P("proj"));
  ASSERT_NE(p, nullptr);
  const struct {
    int id;
    const char* text;
    int place;  // from the top
  } buttons[] = {{3817, "Options", 0}, {3819, "Mixer", 1}, {3820, "Media", 2}, {3821, "Info", 3}, {3836, "Status", 4}};
  std::vector<int> shownTops(5, -1);
  bool mixerShown = true;
  (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
    for (size_t i = 0; i < std::size(buttons); ++i) {
      HWND b = ::GetDlgItem(h, buttons[i].id);
      if (b == nullptr) continue;
      RECT r{};
      ::GetWindowRect(b, &r);
      POINT top{r.left, r.top};
      ::ScreenToClient(h, &top);
      shownTops[i] = top.y;
    }
    mixerShown = ::IsWindowVisible(::GetDlgItem(h, 3819)) != FALSE;
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  for (const UINT page : {kProjectInfoPage, kProjectStatusPage, kProjectOptionsPage}) {
    const ui::dlg::DialogTemplate* t = ui::dlg::FindDialogTemplate(page);
    ASSERT_NE(t, nullptr) << page;
    for (const auto& b : buttons) {
      SCOPED_TRACE(testing::Message() << "page " << page << " button " << b.text);
      const ui::dlg::DialogItem* item = template_checks::TemplateControl(*t, b.id);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text, b.text);
      EXPECT_EQ(item->x, 4);
      EXPECT_EQ(item->y, 6 + b.place * 18);
    }
  }
  EXPECT_FALSE(mixerShown) << "a wave project has no mixer page";
  // Options stays, Media, Info and Status move up one place each.
  EXPECT_GE(shownTops[0], 0);
  EXPECT_LT(shownTops[0], shownTops[2]);
  EXPECT_EQ(shownTops[2], shownTops[1]) << "Media where the mixer's button was";
  EXPECT_LT(shownTops[2], shownTops[3]);
  EXPECT_LT(shownTops[3], shownTops[4]);
}

// The Info page: OK replaces the INFO texts and writes the text comment
// with its zero byte; an empty comment makes no file, an existing one is
// emptied to one zero byte; Cancel keeps everything.
TEST_F(ProjectPropertiesTest, TheInfoPageStoresTheTextsAndTheCommentFile) {
  ProjektInfo* p = InFolder(Windowed(Ramp("song", 1000)), P("proj"));
  SetInfoText(p, 0, "Old name");
  const std::string asc = P("proj/song.ASC");
  struct Case {
    const char* name;
    const char* comment;
    bool ok;
    const char* wantName;
    bool wantFile;
    std::string wantBytes;
  };
  const Case cases[] = {
      {"Kept", "", false, "Old name", false, ""},
      {"No comment, no file", "", true, "New name", false, ""},
      {"Comment", "Side A, 1972", true, "New name", true, std::string("Side A, 1972") + '\0'},
      {"Cancelled", "other", false, "New name", true, std::string("Side A, 1972") + '\0'},
      {"Emptied", "", true, "", true, std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
      ::SetDlgItemText(h, 308, std::string(c.name) == "Emptied" ? "" : "New name");
      ::SetDlgItemText(h, 306, "Artist");
      ::SetDlgItemText(h, kCommentEdit, c.comment);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    EXPECT_STREQ(p->pi_InfoTexts[0] ? p->pi_InfoTexts[0] : "", c.wantName);
    EXPECT_EQ(fs::exists(asc), c.wantFile);
    std::string bytes;
    if (c.wantFile) {
      ASSERT_TRUE(platform::ReadWholeFile(asc, bytes));
      EXPECT_EQ(bytes, c.wantBytes);
    }
  }
  EXPECT_STREQ(p->pi_InfoTexts[8], "Artist");
  // The comment comes back into the page.
  ASSERT_EQ(platform::WriteFileAtomically(asc, std::string("Back") + '\0'), platform::FileResult::kOk);
  std::string shown;
  (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
    shown = GetDlgItemString(h, kCommentEdit);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(shown, "Back");
}

// The Info page shows each of the nine INFO texts in its own field under
// its caption; OK with one text changed keeps the eight others, Cancel
// keeps all nine.
TEST_F(ProjectPropertiesTest, TheInfoPageShowsEveryTextAndOkKeepsTheOthers) {
  ProjektInfo* p = InFolder(Windowed(Ramp("alltexts", 1000)), P("proj"));
  for (int i = 0; i < 9; ++i) SetInfoText(p, i, ("Text " + std::to_string(i)).c_str());
  const auto texts = [p] {
    std::vector<std::string> out;
    for (int i = 0; i < 9; ++i) out.emplace_back(p->pi_InfoTexts[i] != nullptr ? p->pi_InfoTexts[i] : "(none)");
    return out;
  };
  const std::vector<std::string> before = texts();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::vector<std::string> shown, captions;
    (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
      for (int i = 0; i < 9; ++i) {
        shown.push_back(GetDlgItemString(h, kInfoTextControls[i]));
        captions.push_back(GetDlgItemString(h, 4800 + i));
      }
      ::SetDlgItemText(h, kInfoTextControls[7], "Changed");
      ::SendMessage(h, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(shown, before);
    EXPECT_EQ(captions, (std::vector<std::string>{"Name", "Comment", "Subject", "Keywords", "Software", "Engineer",
                                                  "Technician", "Copyright", "Artist"}));
    std::vector<std::string> want = before;
    if (ok) want[7] = "Changed";
    EXPECT_EQ(texts(), want);
  }
}

// "Set Global" keeps each field under the key of its INFO text.
TEST_F(ProjectPropertiesTest, SetGlobalKeepsEachFieldUnderItsOwnKey) {
  (void)InFolder(Windowed(Ramp("globalkeys", 1000)), P("proj"));
  const struct Field {
    int control;
    const char* key;
  } fields[] = {{308, "INAM"}, {304, "ICMT"}, {305, "ISBJ"}, {311, "IKEY"}, {312, "ISFT"},
                {307, "IENG"}, {310, "ITCH"}, {313, "ICOP"}, {306, "IART"}};
  (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
    for (const Field& f : fields) ::SetDlgItemText(h, f.control, ("Field " + std::to_string(f.control)).c_str());
    Click(h, 499);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  for (const Field& f : fields) {
    EXPECT_EQ(ReadIniString("Infos", f.key, "none"), "Field " + std::to_string(f.control)) << f.key;
    (void)WriteIniString("Infos", f.key, nullptr);
  }
}

// Each switch of the pages against its project flag: a set flag shows its
// box ticked (the grouping box stands for a clear flag), a clear one the
// other way; the box turned round on OK turns round that flag and no other.
TEST_F(ProjectPropertiesTest, EachSwitchShowsItsProjectFlagAndOkTurnsOnlyItRound) {
  ProjektInfo* p = InFolder(Windowed(Arrangement("switches", 2)), P("proj"));
  const struct Switch {
    uint32_t command;
    int box;
    uint32_t flag;
    bool ticksClear;
  } switches[] = {
      {33927, 280, 0x40, false},  {33927, 284, 0x80, false},     {33927, 285, 0x2000000, true},
      {33927, 331, 0x8000, false}, {33927, 261, 0x8, false},     {33019, 262, 0x4, false},
  };
  const uint32_t all = 0x40 | 0x80 | 0x2000000 | 0x8000 | 0x8 | 0x4;
  for (const Switch& w : switches) {
    for (const bool set : {false, true}) {
      SCOPED_TRACE(testing::Message() << "box " << w.box << (set ? " with its flag set" : " with its flag clear"));
      // The other flags the other way, so that a box that stores another's
      // flag shows.
      p->pi_Flags = (p->pi_Flags & ~all) | (set ? w.flag : all & ~w.flag);
      const uint32_t before = p->pi_Flags;
      bool ticked = false;
      (void)RunPages(w.command, [&](CVirtualProjectInformation&, HWND h) {
        ticked = ::IsDlgButtonChecked(h, w.box) == BST_CHECKED;
        ::CheckDlgButton(h, w.box, ticked ? BST_UNCHECKED : BST_CHECKED);
        ::SendMessage(h, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(ticked, set != w.ticksClear);
      EXPECT_EQ(p->pi_Flags, before ^ w.flag);
    }
  }
}

// The time signature and the PPQ typed on the Options page: the bar holds
// 1 to 64 beats and 1 to 16 parts, so a number beyond is held to the bound
// as the field is left (and at OK while it has the focus); the PPQ takes 1
// to 32767 and keeps its value for anything else; text that is no number
// keeps the value.
TEST_F(ProjectPropertiesTest, TheSignatureAndThePpqAtTheirBoundsAndBeyond) {
  ProjektInfo* p = InFolder(Windowed(Arrangement("signature", 2)), P("proj"));
  const struct Case {
    int field;
    const char* typed;
    const char* shownAfterLeaving;  // null: the field is not left before OK
    int stored;
  } cases[] = {
      {102, "64", "64", 64},   {102, "65", "64", 64},  {102, "100", "64", 64}, {102, "1", "1", 1},
      {102, "0", "1", 1},      {102, "-3", "1", 1},    {102, "beat", "beat", 3}, {102, "80", nullptr, 64},
      {161, "16", "16", 16},   {161, "17", "16", 16},  {161, "32", "16", 16},  {161, "1", "1", 1},
      {161, "0", "1", 1},      {161, "x", "x", 8},     {161, "20", nullptr, 16},
      {162, "32767", nullptr, 32767}, {162, "32768", nullptr, 96}, {162, "1", nullptr, 1},
      {162, "0", nullptr, 96},        {162, "q", nullptr, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.typed);
    p->pi_TimeSigNum = 3;
    p->pi_TimeSigDen = 8;
    p->pi_TicksPerQuarter = 96;
    std::string shown;
    (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
      ::SetDlgItemText(h, c.field, c.typed);
      if (c.shownAfterLeaving != nullptr) {
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.field, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(h, c.field)));
        shown = GetDlgItemString(h, c.field);
      }
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    if (c.shownAfterLeaving != nullptr) {
      EXPECT_EQ(shown, c.shownAfterLeaving);
    }
    const int32_t stored = c.field == 102 ? p->pi_TimeSigNum : c.field == 161 ? p->pi_TimeSigDen : p->pi_TicksPerQuarter;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(p->pi_TimeSigNum, c.field == 102 ? c.stored : 3);
    EXPECT_EQ(p->pi_TimeSigDen, c.field == 161 ? c.stored : 8);
    EXPECT_EQ(p->pi_TicksPerQuarter, c.field == 162 ? c.stored : 96);
  }
}

// The Status page shows each of the project's figures in its own field.
TEST_F(ProjectPropertiesTest, TheStatusPageShowsEachFigure) {
  ProjektInfo* p = InFolder(Windowed(Ramp("figures", 1000)), P("proj"));
  p->pi_RangeCount = 3;
  p->pi_MarkerCount[0] = 5;
  p->pi_Created = 1'600'000'000;
  p->pi_Modified = 1'700'000'000;
  std::vector<std::string> shown;
  (void)RunPages(33928, [&](CVirtualProjectInformation&, HWND h) {
    for (int id = 252; id <= 258; ++id) shown.push_back(GetDlgItemString(h, id));
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0], p->pi_Name);
  EXPECT_EQ(shown[1], p->pi_Folder);
  EXPECT_EQ(shown[2], "3");
  EXPECT_EQ(shown[3], "5");
  EXPECT_FALSE(shown[4].empty());
  EXPECT_FALSE(shown[5].empty());
  EXPECT_NE(shown[4], shown[5]) << "the creation and the last edit each of its own";
  EXPECT_EQ(shown[6], "0") << "a wave project has no objects";
}

// "Set Global" keeps every INFO text of the page in the program ini under
// its chunk id, "Get Global" fills every text from there (a key the ini
// lacks leaves its text as it is); Cancel afterwards keeps the project's.
TEST_F(ProjectPropertiesTest, TheGlobalButtonsCarryEveryInfoTextThroughTheIni) {
  ProjektInfo* p = InFolder(Windowed(Ramp("globals", 1000)), P("proj"));
  SetInfoText(p, 0, "Own name");
  constexpr int kMissing = 4;
  std::vector<std::string> stored(9), fetched(9);
  (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
    for (int i = 0; i < 9; ++i) ::SetDlgItemText(h, kInfoTextControls[i], ("Set " + std::to_string(i)).c_str());
    Click(h, 499);
    for (int i = 0; i < 9; ++i) {
      stored[i] = ReadIniString("Infos", kInfoTextIds[i], "none");
      const std::string global = "Global " + std::to_string(i);
      (void)WriteIniString("Infos", kInfoTextIds[i], i == kMissing ? nullptr : global.c_str());
      ::SetDlgItemText(h, kInfoTextControls[i], "Local");
    }
    Click(h, 498);
    for (int i = 0; i < 9; ++i) fetched[i] = GetDlgItemString(h, kInfoTextControls[i]);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(kInfoTextIds[i]);
    EXPECT_EQ(stored[i], "Set " + std::to_string(i));
    EXPECT_EQ(fetched[i], i == kMissing ? std::string("Local") : "Global " + std::to_string(i));
    (void)WriteIniString("Infos", kInfoTextIds[i], nullptr);
  }
  EXPECT_STREQ(p->pi_InfoTexts[0], "Own name");
}

// The Options page shows every switch of the project and its bar, and OK
// stores each of them back, in both directions.
TEST_F(ProjectPropertiesTest, TheOptionsPageShowsAndStoresEverySwitchAndTheBar) {
  ProjektInfo* p = InFolder(Windowed(Ramp("switches", 1000)), P("proj"));
  // Each box with its project flag; "group after multi-record" is shown
  // ticked where its flag is clear.
  const struct Box {
    int id;
    uint32_t flag;
    bool inverted;
  } boxes[] = {{280, 0x40, false}, {284, 0x80, false}, {285, 0x2000000, true}, {331, 0x8000, false},
               {261, 0x8, false}};
  const struct Case {
    const char* what;
    bool on;  // the boxes as the page opens; OK stores them turned round
    int bar[3], newBar[3];
  } cases[] = {
      {"all ticked", true, {3, 8, 480}, {7, 16, 960}},
      {"none ticked", false, {7, 16, 960}, {64, 16, 32767}},  // the largest bar there is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Box& b : boxes) p->pi_Flags = c.on != b.inverted ? (p->pi_Flags | b.flag) : (p->pi_Flags & ~b.flag);
    p->pi_TimeSigNum = c.bar[0];
    p->pi_TimeSigDen = c.bar[1];
    p->pi_TicksPerQuarter = c.bar[2];
    std::vector<bool> ticked;
    std::vector<std::string> bar;
    (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
      for (const Box& b : boxes) {
        ticked.push_back(::SendDlgItemMessage(h, b.id, BM_GETCHECK, 0, 0) == BST_CHECKED);
        ::SendDlgItemMessage(h, b.id, BM_SETCHECK, c.on ? BST_UNCHECKED : BST_CHECKED, 0);
      }
      const int fields[3] = {102, 161, 162};
      for (int i = 0; i < 3; ++i) {
        bar.push_back(GetDlgItemString(h, fields[i]));
        ::SetDlgItemText(h, fields[i], std::to_string(c.newBar[i]).c_str());
      }
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(ticked.size(), std::size(boxes));
    for (size_t i = 0; i < std::size(boxes); ++i) {
      EXPECT_EQ(ticked[i], c.on) << "box " << boxes[i].id << " as the page opened";
      EXPECT_EQ((p->pi_Flags & boxes[i].flag) != 0, c.on == boxes[i].inverted) << "box " << boxes[i].id << " stored";
    }
    EXPECT_EQ(bar, (std::vector<std::string>{std::to_string(c.bar[0]), std::to_string(c.bar[1]),
                                             std::to_string(c.bar[2])}));
    EXPECT_EQ(p->pi_TimeSigNum, c.newBar[0]);
    EXPECT_EQ(p->pi_TimeSigDen, c.newBar[1]);
    EXPECT_EQ(p->pi_TicksPerQuarter, c.newBar[2]);
  }
}

// Each number of the bar is taken within its range only: a text without a
// number leaves the project's value; a number outside 1..64 (beats) or
// 1..16 (note value) is held to the nearer bound, one outside 1..32767
// (ticks) leaves the value.
TEST_F(ProjectPropertiesTest, TheBarNumbersAreTakenWithinTheirRangesOnly) {
  ProjektInfo* p = InFolder(Windowed(Ramp("barnumbers", 1000)), P("proj"));
  const struct Field {
    int id;
    int ProjektInfo::*value;
    int most;
    bool held;  // beyond the range: the bound, else the value stays
  } fields[] = {{102, &ProjektInfo::pi_TimeSigNum, 64, true},
                {161, &ProjektInfo::pi_TimeSigDen, 16, true},
                {162, &ProjektInfo::pi_TicksPerQuarter, 32767, false}};
  for (const Field& f : fields) {
    const int low = f.held ? 1 : 0, high = f.held ? f.most : 0;
    const struct Case {
      std::string text;
      int want;  // 0: the value stays
    } cases[] = {
        {"1", 1},       {std::to_string(f.most), f.most}, {std::to_string(f.most - 1), f.most - 1},
        {"0", low},     {std::to_string(f.most + 1), high}, {"-1", low},
        {"", 0},        {"abc", 0},                        {"2x", 2},
        {" 3", 3},      {std::string(40, '9'), high},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(f.id) + " = \"" + c.text + "\"");
      p->pi_TimeSigNum = 5;
      p->pi_TimeSigDen = 5;
      p->pi_TicksPerQuarter = 5;
      (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
        ::SetDlgItemText(h, f.id, c.text.c_str());
        ::SendMessage(h, WM_COMMAND, IDOK, 0);
      });
      for (const Field& g : fields) EXPECT_EQ(p->*g.value, &g == &f && c.want != 0 ? c.want : 5) << g.id;
    }
  }
}

// Combo 176 of the Options page: its 13 entries give the grid partitions;
// the first three span four, two and one bars of the signature (integer
// part of -4, -2 and -1 times numerator / (denominator x 0.25)). OK keeps
// the absolute value and the sign as snap flag bit 2; bit 0 stays.
TEST_F(ProjectPropertiesTest, EachPartitionEntryStoresItsValueForTheSignature) {
  ProjektInfo* p = InFolder(Windowed(Ramp("partitions", 1000)), P("proj"));
  const struct Signature {
    int numerator, denominator;
    int bars[3];  // the values of entries 0 to 2
  } signatures[] = {{4, 4, {-16, -8, -4}}, {3, 4, {-12, -6, -3}}, {6, 8, {-12, -6, -3}}, {7, 16, {-7, -3, -1}}};
  const int fixed[10] = {-2, 1, 2, 3, 4, 5, 6, 7, 8, 16};  // entries 3 to 12
  for (const Signature& s : signatures) {
    for (int entry = 0; entry < 13; ++entry) {
      const int value = entry < 3 ? s.bars[entry] : fixed[entry - 3];
      SCOPED_TRACE(testing::Message() << s.numerator << "/" << s.denominator << " entry " << entry);
      p->pi_TimeSigNum = s.numerator;
      p->pi_TimeSigDen = s.denominator;
      p->pi_GridFactor = 5;
      p->pi_SnapFlags = value < 0 ? 0x1u : 0x5u;  // the opposite sign, snapping on
      LRESULT count = 0;
      (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
        count = ::SendDlgItemMessage(h, 176, CB_GETCOUNT, 0, 0);
        ::SendDlgItemMessage(h, 176, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, 176)));
        ::SendMessage(h, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(count, 13);
      EXPECT_EQ(p->pi_GridFactor, std::max(1, std::abs(value)));
      EXPECT_EQ(p->pi_SnapFlags, value < 0 ? 0x5u : 0x1u);
    }
  }
}

// Typing into the combo: up to four characters of digits, after one '-' at
// most, become the partitions; anything else leaves the value. OK stores
// -2 as 2 with bit 2, 0 and 1 as 1; Cancel stores nothing.
TEST_F(ProjectPropertiesTest, TypedPartitionsAreTakenByTheirRulesAndStoredAtOk) {
  ProjektInfo* p = InFolder(Windowed(Ramp("typed", 1000)), P("proj"));
  const struct Case {
    const char* typed;
    int32_t factor;  // stored at OK
    bool negative;   // snap flag bit 2
  } cases[] = {
      {"12345", 5, false}, {"-3", 3, true},   {"-", 5, false},   {"1234", 1234, false}, {"-12", 12, true},
      {"", 5, false},      {"a1", 5, false},  {"1a", 5, false},  {"-123", 123, true},   {"-1234", 5, false},
      {"--1", 5, false},   {"-2", 2, true},   {"0", 1, false},   {"1", 1, false},       {"-1", 1, true},
      {"16", 16, false},   {" 7", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\"");
    p->pi_TimeSigNum = 4;
    p->pi_TimeSigDen = 4;
    p->pi_GridFactor = 5;
    p->pi_SnapFlags = 0x1;
    (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
      ::SetDlgItemText(h, 176, c.typed);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, 176)));
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(p->pi_GridFactor, c.factor);
    EXPECT_EQ(p->pi_SnapFlags, c.negative ? 0x5u : 0x1u);
  }
  // Cancel after a choice and a typed value keeps the stored ones.
  p->pi_GridFactor = 3;
  p->pi_SnapFlags = 0x4;
  (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
    ::SendDlgItemMessage(h, 176, CB_SETCURSEL, 12, 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, 176)));
    ::SetDlgItemText(h, 176, "77");
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, 176)));
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(p->pi_GridFactor, 3);
  EXPECT_EQ(p->pi_SnapFlags, 0x4u);
}

// As the page opens the stored partitions (their sign from bit 2) select
// their entry: the bar entries of the signature first, then 2 to 8 and 16,
// -2, and 1 or -1 (which becomes 1); any other value selects the one-beat
// entry and shows the number itself, and OK keeps it.
TEST_F(ProjectPropertiesTest, TheStoredPartitionsSelectTheirEntryAsThePageOpens) {
  ProjektInfo* p = InFolder(Windowed(Ramp("start", 1000)), P("proj"));
  const struct Case {
    int numerator, denominator;
    int32_t factor;
    bool negative;
    int entry;
    const char* shown;  // the combo's text
    int32_t storedFactor;
    bool storedNegative;
  } cases[] = {
      {4, 4, 16, true, 0, "4 bars", 16, true},    {4, 4, 8, true, 1, "2 bars", 8, true},
      {4, 4, 4, true, 2, "1 bar", 4, true},       {4, 4, 2, true, 3, "2 beats", 2, true},
      {4, 4, 1, false, 4, "1 beat", 1, false},    {4, 4, 1, true, 4, "1 beat", 1, false},
      {4, 4, 0, false, 4, "1 beat", 1, false},    {4, 4, 0, true, 4, "1 beat", 1, false},
      {4, 4, 2, false, 5, "1/2 beat", 2, false},  {4, 4, 5, false, 8, "1/5 beat", 5, false},
      {4, 4, 8, false, 11, "1/8 beat", 8, false}, {4, 4, 16, false, 12, "1/16 beat", 16, false},
      {4, 4, 12, false, 4, "12", 12, false},      {4, 4, 12, true, 4, "-12", 12, true},
      {4, 4, 9, false, 4, "9", 9, false},         {4, 4, 9999, true, 4, "-9999", 9999, true},
      {3, 4, 12, true, 0, "4 bars", 12, true},    {6, 8, 6, true, 1, "2 bars", 6, true},
      {7, 16, 1, true, 2, "1 bar", 1, true},      {7, 16, 7, true, 0, "4 bars", 7, true},
      {3, 4, 16, true, 4, "-16", 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " " << (c.negative ? "-" : "")
                                    << c.factor);
    p->pi_TimeSigNum = c.numerator;
    p->pi_TimeSigDen = c.denominator;
    p->pi_GridFactor = c.factor;
    p->pi_SnapFlags = c.negative ? 0x4u : 0u;
    LRESULT entry = -1;
    std::string shown;
    (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
      entry = ::SendDlgItemMessage(h, 176, CB_GETCURSEL, 0, 0);
      shown = GetDlgItemString(h, 176);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(p->pi_GridFactor, c.storedFactor);
    EXPECT_EQ(p->pi_SnapFlags, c.storedNegative ? 0x4u : 0u);
  }
}

// Leaving a signature field applies the partition choice again: a bar
// entry then spans bars of the new signature (held to its bounds); a
// division, or a value typed, stays as it is.
TEST_F(ProjectPropertiesTest, LeavingASignatureFieldAppliesThePartitionChoiceAgain) {
  ProjektInfo* p = InFolder(Windowed(Ramp("reapply", 1000)), P("proj"));
  const struct Case {
    int entry;          // chosen, -1: "typed" typed instead
    const char* typed;
    int field;
    const char* value;  // typed into the field, then the focus leaves
    int32_t factor;
    bool negative;
  } cases[] = {
      {0, nullptr, 102, "3", 12, true},    {1, nullptr, 161, "8", 4, true},  {2, nullptr, 161, "16", 1, true},
      {0, nullptr, 102, "100", 256, true}, {2, nullptr, 161, "0", 16, true}, {5, nullptr, 102, "7", 2, false},
      {3, nullptr, 161, "2", 2, true},     {-1, "12", 102, "3", 12, false},  {-1, "-5", 161, "8", 5, true},
  };
  // OK can come while the typed field still has the focus (Return in it):
  // the signature it holds applies the choice then as well.
  for (const bool leaves : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << ", " << c.field << " = " << c.value
                                    << (leaves ? ", left" : ", OK in the field"));
    p->pi_TimeSigNum = 4;
    p->pi_TimeSigDen = 4;
    p->pi_GridFactor = 1;
    p->pi_SnapFlags = 0;
    (void)RunPages(33927, [&](CVirtualProjectInformation&, HWND h) {
      HWND combo = ::GetDlgItem(h, 176);
      if (c.entry >= 0) {
        ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      } else {
        ::SetWindowText(combo, c.typed);
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(176, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
      }
      ::SetDlgItemText(h, c.field, c.value);
      if (leaves) {
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.field, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(::GetDlgItem(h, c.field)));
      }
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(p->pi_GridFactor, c.factor);
    EXPECT_EQ(p->pi_SnapFlags, c.negative ? 0x4u : 0u);
  }
}

// The Info page's read-only box shows the project's flag, locks the
// comment while ticked and is stored at OK.
TEST_F(ProjectPropertiesTest, TheReadOnlyBoxOfTheInfoPageLocksTheComment) {
  ProjektInfo* p = InFolder(Windowed(Ramp("readonly", 1000)), P("proj"));
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "read only" : "writable");
    p->pi_Flags = on ? (p->pi_Flags | 0x4u) : (p->pi_Flags & ~0x4u);
    bool ticked = !on, locked = !on, lockedAfter = on;
    (void)RunPages(33019, [&](CVirtualProjectInformation&, HWND h) {
      ticked = ::SendDlgItemMessage(h, 262, BM_GETCHECK, 0, 0) == BST_CHECKED;
      locked = (::GetWindowLong(::GetDlgItem(h, kCommentEdit), GWL_STYLE) & ES_READONLY) != 0;
      ::SendDlgItemMessage(h, 262, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(262, BN_CLICKED), 0);
      lockedAfter = (::GetWindowLong(::GetDlgItem(h, kCommentEdit), GWL_STYLE) & ES_READONLY) != 0;
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ticked, on);
    EXPECT_EQ(locked, on);
    EXPECT_EQ(lockedAfter, !on);
    EXPECT_EQ((p->pi_Flags & 0x4u) != 0, !on) << "stored at OK";
  }
}

// The Status page gives each used wave's file size and their total in MB;
// its button writes the file list and opens it.
TEST_F(ProjectPropertiesTest, TheStatusPageTotalsTheWaveFilesAndItsButtonWritesTheList) {
  ProjektInfo* inside = InFolder(Ramp("sized", 44100), P("proj"));
  ProjektInfo* outside = InFolder(Ramp("bigger", 44100), P("other"));
  ProjektInfo* vip = InFolder(Windowed(Arrangement("sizes", 1, 44100, 88200)), P("proj"));
  (void)edittest::PlaceObject(vip, inside, 0, 0, 0, 1000, false);
  (void)edittest::PlaceObject(vip, outside, 0, 20000, 0, 1000, false);
  const struct {
    ProjektInfo* wave;
    size_t bytes;
  } files[] = {{inside, 1048576}, {outside, 3 * 1048576 + 104858}};
  for (const auto& f : files) {
    const std::string path = projectfile::ProjektFilePath(f.wave);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(f.bytes, '\0');
  }
  std::vector<std::string> lines;
  std::string total;
  (void)RunPages(33928, [&](CVirtualProjectInformation& d, HWND h) {
    lines = d.WaveLines();
    total = GetDlgItemString(h, kUsedWaveTotal);
    Click(h, kWriteFileList);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(lines.size(), 4u);
  const auto endsWith = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(lines[0], " \t(1.0 MB)")) << lines[0];
  EXPECT_TRUE(endsWith(lines[3], " \t(3.1 MB)")) << lines[3];
  EXPECT_EQ(total, "4.1 MB");
  ASSERT_EQ(launched_.size(), 1u) << "the button writes the list and opens it";
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(launched_[0], text));
  EXPECT_EQ(text.rfind("restorix - File List\r\n", 0), 0u) << text;
}

// The Status page of an arrangement lists the waves it uses, those in its
// folder by relative name and the others under the outside header; the
// report names every wave and, for an arrangement, the objects. A wave
// project's page has no mixer button.
TEST_F(ProjectPropertiesTest, TheStatusPageListsTheUsedWavesAndWritesTheReport) {
  ProjektInfo* inside = InFolder(Ramp("inside", 44100), P("proj"));
  ProjektInfo* outside = InFolder(Ramp("away", 44100), P("other"));
  ProjektInfo* vip = InFolder(Windowed(Arrangement("arr", 1, 44100, 88200)), P("proj"));
  (void)edittest::PlaceObject(vip, inside, 0, 0, 0, 1000, false);
  (void)edittest::PlaceObject(vip, outside, 0, 20000, 0, 1000, false);
  std::vector<std::string> lines;
  std::string report;
  (void)RunPages(33928, [&](CVirtualProjectInformation& d, HWND h) {
    lines = d.WaveLines();
    EXPECT_EQ(GetDlgItemString(h, 258), "2");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, 3819)));
    report = d.WriteProjektFileList();
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  const std::string inName = projectfile::ProjektFilePath(inside), outName = projectfile::ProjektFilePath(outside);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind(inName.substr(std::string(P("proj/")).size()), 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "[outside project folder]");
  EXPECT_EQ(lines[3].rfind(outName, 0), 0u) << lines[3];
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(launched_, std::vector<std::string>{report}) << "the report is opened";
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(report, text));
  // The title, underlined with dashes as long as it.
  const std::string title = "restorix - File List";
  EXPECT_EQ(text.rfind(title + "\r\n" + std::string(title.size(), '-') + "\r\nProject: \"", 0), 0u) << text;
  EXPECT_NE(text.find("Project: \"" + P("proj/arr.VIP") + "\"\r\n\r\n"), std::string::npos)
      << "the arrangement's own file: " << text;
  EXPECT_NE(text.find("Objects: 2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  1.  \"" + inName + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("  2.  \"" + outName + "\""), std::string::npos) << text;

  ProjektInfo* wave = InFolder(Windowed(Ramp("wave", 1000)), P("proj"));
  std::string waveReport;
  (void)RunPages(33928, [&](CVirtualProjectInformation& d, HWND h) {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 3819))) << "no mixer page for a wave project";
    const std::string r = waveReport = d.WriteProjektFileList();
    ASSERT_TRUE(platform::ReadWholeFile(r, text));
    EXPECT_EQ(text.find("Objects:"), std::string::npos);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  (void)wave;

  // A report that cannot be written is named, and nothing is opened.
  ASSERT_FALSE(waveReport.empty());
  std::filesystem::remove(waveReport);
  std::filesystem::create_directory(waveReport);
  const size_t before = Messages().size();
  launched_.clear();
  std::string failed = "unset";
  (void)RunPages(33928, [&](CVirtualProjectInformation& d, HWND h) {
    failed = d.WriteProjektFileList();
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(failed, "");
  EXPECT_TRUE(launched_.empty());
  const std::vector<std::string> shown = Messages();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back(), "The file\n" + waveReport + "\ncould not be written.");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The empty handlers with a rule of their own: enabled only where the rule
// says, and whether enabled or not they change nothing and say nothing.
TEST_F(DocCommandsTest, CommandsWithoutActionKeepTheirRulesAndChangeNothing) {
  ProjektInfo* wave = Windowed(Ramp("noact", 2000));
  Range(wave, 100, 300);
  ProjektInfo* vip = Windowed(Arrangement("noactvip", 2));
  Range(vip, 10, 20);
  struct Case {
    uint32_t id;
    bool onWave, onVip, onCrossfadeVip;
  };
  const Case cases[] = {
      {33540, false, true, true},  {33906, false, true, true},  {33911, false, true, true},
      {33657, false, false, true}, {33697, false, false, true}, {33006, true, false, false},
      {39732, true, false, false}, {33149, false, true, true},  {33293, false, true, true},
      {42059, false, true, true},
  };
  for (const bool crossfade : {false, true}) {
    if (crossfade) vip->pi_Flags |= 0x20000;
    for (const Case& c : cases) {
      for (ProjektInfo* p : {wave, vip}) {
        SCOPED_TRACE(testing::Message() << c.id << " on " << p->pi_Name << (crossfade ? " editing a crossfade" : ""));
        frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
        EXPECT_FALSE(IsDocCommandPending(c.id));
        const bool expected = p == wave ? c.onWave : crossfade ? c.onCrossfadeVip : c.onVip;
        EXPECT_EQ(Enabled(c.id), expected);
        const ProjectState before = State(p);
        const size_t messages = Messages().size();
        Send(c.id);
        EXPECT_EQ(State(p), before);
        EXPECT_EQ(Messages().size(), messages);
      }
    }
  }
  vip->pi_Flags &= ~0x20000u;
}

// The frame's own handler runs behind the document's empty one: the play
// dialog toggles from a project window, and the dither item, whose action
// is the frame's, opens the dither dialog from there.
TEST_F(DocCommandsTest, TheFramesOwnCommandsRunFromAProjectWindow) {
  Windowed(Ramp("framecmd", 500));
  ASSERT_FALSE(IsPlayDialogOpen());
  Send(32954);
  EXPECT_TRUE(IsPlayDialogOpen());
  Send(32954);
  EXPECT_FALSE(IsPlayDialogOpen());
  ui::testing::ModalGuard cancel([](HWND h) { ::EndDialog(h, IDCANCEL); });
  ASSERT_TRUE(Enabled(33261));
  Send(33261);
  EXPECT_EQ(cancel.loopsStarted(), 1);
}

// "F1" of the range list becomes the marked range again (nothing without
// one); the cursor goes to where the active pane's section starts.
TEST_F(DocCommandsTest, TheNamedRangeAndTheSectionStartTakeTheCursor) {
  ProjektInfo* p = Windowed(Ramp("named", 5000));
  Range(p, 50, 50);
  const ProjectState none = State(p);
  Send(32831);
  EXPECT_EQ(State(p), none) << "no range named F1";
  Range(p, 1000, 1800);
  MarkerListEntry* f1 = StoreRange(p, 1);
  ASSERT_NE(f1, nullptr);
  Range(p, 3000, 3100);
  p->pi_CurrentRangeEntry = nullptr;
  Send(32831);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 1800);
  EXPECT_EQ(p->pi_CurrentRangeEntry, f1);

  ViewMapping* m = GetActiveMapping(p);
  ASSERT_NE(m, nullptr);
  m->vm_First = 2500;
  m->vm_Last = 4500;
  m->vm_Width = 200;
  Send(34491);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2500);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 2500);
  m->vm_Width = 0;
  Range(p, 10, 10);
  Send(34491);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 10) << "a pane without width moves nothing";
}

// All mutes (and all solos) go with their pattern kept and come back;
// 33901 mutes, or with the second input switch on turns mute and switch
// off; the closed mark of a bus is offered on bus tracks only.
TEST_F(DocCommandsTest, TrackSwitchesOfAllTracksAndOfTheCurrentBus) {
  ProjektInfo* vip = Windowed(Arrangement("alltracks", 2));
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  ASSERT_EQ(vip->pi_Mode, 2);
  SampleInfo* t[2] = {GetTrackByIndex(vip, 0), GetTrackByIndex(vip, 1)};
  for (SampleInfo* s : t) ASSERT_NE(s, nullptr);
  t[1]->si_MixFlags |= kTrackMute;
  Send(39701);
  for (SampleInfo* s : t) EXPECT_EQ(s->si_MixFlags & kTrackMute, 0u) << "all mutes off";
  Send(39701);
  EXPECT_NE(t[1]->si_MixFlags & kTrackMute, 0u) << "the pattern is back";
  EXPECT_EQ(t[0]->si_MixFlags & kTrackMute, 0u);
  t[1]->si_MixFlags &= ~kTrackMute;
  t[1]->si_MixFlags |= kTrackSolo;
  Send(39702);
  for (SampleInfo* s : t) EXPECT_EQ(s->si_MixFlags & kTrackSolo, 0u) << "all solos off";
  Send(39702);
  EXPECT_NE(t[1]->si_MixFlags & kTrackSolo, 0u);
  t[1]->si_MixFlags &= ~kTrackSolo;
  SyncTrackMixFlags(vip);

  vip->pi_CurrentTrack = 1;
  Send(33901);
  EXPECT_NE(t[1]->si_MixFlags & kTrackMute, 0u) << "muted";
  EXPECT_FALSE(Checked(33901)) << "no second input switch";
  Send(33901);
  EXPECT_NE(t[1]->si_MixFlags & kTrackMute, 0u) << "stays muted";
  t[1]->si_TrackFlags |= 0x80000000u;
  EXPECT_TRUE(Checked(33901));
  Send(33901);
  EXPECT_EQ(t[1]->si_MixFlags & kTrackMute, 0u);
  EXPECT_EQ(t[1]->si_TrackFlags & 0x80000000u, 0u);

  EXPECT_FALSE(Enabled(39757)) << "not a bus";
  Send(39757);
  EXPECT_EQ(t[1]->si_TrackFlags & kBusClosed, 0u);
  t[1]->si_TrackFlags |= kBusAux;
  ASSERT_TRUE(Enabled(39757));
  Send(39757);
  EXPECT_NE(t[1]->si_TrackFlags & kBusClosed, 0u);
  EXPECT_TRUE(Checked(39757));
  Send(39757);
  EXPECT_EQ(t[1]->si_TrackFlags & kBusClosed, 0u);
}

// The raw dump holds the samples as little-endian values and nothing else;
// a float project is refused with its message and writes nothing; the
// item is not offered for an arrangement.
TEST_F(DocCommandsTest, TheRawDumpHoldsTheSamplesAlone) {
  SetExportFormatDialog([](int) { return 0; });
  Windowed(Ramp("dump", 300));
  const std::string path = Folder() + "/dump-out.DMP";
  bridge_->bridge.QueueFileDialogAnswer({path});
  ASSERT_TRUE(Enabled(33004));
  Send(33004);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  ASSERT_EQ(bytes.size(), 600u);
  for (int i : {0, 1, 150, 299}) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(i * 7 + 1));
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * i]), v & 0xFF) << i;
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * i + 1]), v >> 8) << i;
  }
  ProjektInfo* f = Windowed(Wave("dumpfloat", 100, 44100, 32));
  (void)f;
  const std::string floatPath = Folder() + "/float.DMP";
  bridge_->bridge.QueueFileDialogAnswer({floatPath});
  const size_t messages = Messages().size();
  Send(33004);
  EXPECT_EQ(Messages().size(), messages + 1);
  EXPECT_FALSE(std::filesystem::exists(floatPath));
  Windowed(Arrangement("dumpvip", 1));
  EXPECT_FALSE(Enabled(33004));
  SetExportFormatDialog({});
}

// The audio folders open in the file manager, handed over as one argument;
// a folder that is not there says so and starts nothing.
TEST_F(DocCommandsTest, TheAudioFoldersOpenInTheFileManager) {
  std::vector<std::vector<std::string>> started;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return 42u;
  });
  Windowed(Ramp("folders", 100));
  ProgramSettings& s = Settings();
  const std::string hd = s.HDDirectory, ram = s.RamDirectory;
  const std::string folder = Folder() + "hd $(touch x)";
  std::filesystem::create_directories(folder);
  s.HDDirectory = folder;
  s.RamDirectory = Folder() + "not-there";
  Send(33375);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", folder + "/"}));
  const size_t messages = Messages().size();
  Send(33376);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(Messages().back(), "The folder:\n" + s.RamDirectory + "/\ncould not be opened.");
  EXPECT_EQ(bridge_->bridge.Questions().back().flags, 0x30u) << "a warning box";
  // No folder set: nothing opens, nothing is said, and nothing was done.
  s.HDDirectory.clear();
  EXPECT_EQ(Answer(33375), 0);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(Messages().size(), messages + 1);
  s.HDDirectory = hd;
  s.RamDirectory = ram;
  ui::win::SetDesktopLauncher({});
}

// Esc's question during a long run: Cancel stops the run, Continue keeps
// it; without a run that may stop nothing is asked. 33272 shows checked
// while its switch is off.
TEST_F(DocCommandsTest, TheAbortQuestionStopsOnlyARunThatMayStop) {
  Windowed(Ramp("abort", 100));
  size_t messages = Messages().size();
  ProcessRunFlag.store(1);
  Send(33196);
  EXPECT_EQ(Messages().size(), messages) << "nothing runs";
  {
    AbortAllowedScope running;
    bridge_->bridge.QueueRequesterAnswer(0);  // Continue
    Send(33196);
    EXPECT_EQ(Messages().size(), messages + 1);
    EXPECT_EQ(ProcessRunFlag.load(), 1);
    bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
    Send(33196);
    EXPECT_EQ(ProcessRunFlag.load(), 0);
    EXPECT_NE(Messages().back().find("Abort the process ?"), std::string::npos);
  }
  ProcessRunFlag.store(1);
  const bool offChecked = Checked(33272);
  Send(33272);
  EXPECT_NE(Checked(33272), offChecked);
  Send(33272);
  EXPECT_EQ(Checked(33272), offChecked);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Destructive editing of the selected object opens its source wave
// project's window with the object's part marked (nothing selected: not
// offered); the mixer set-up opens on an arrangement only.
TEST_F(DocCommandsTest, TheSelectedObjectsSourceOpensForEditingInPlace) {
  ProjektInfo* wave = Ramp("dest-src", 50000);
  ProjektInfo* vip = Windowed(Arrangement("dest-vip", 1, 44100, 100000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 5000, 15000, false);
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(Enabled(33366)) << "nothing selected";
  EXPECT_FALSE(Enabled(33964));
  Send(33366);
  EXPECT_EQ(wave->pi_Window, nullptr);
  o->ple_Flags |= 0x1;
  ASSERT_TRUE(Enabled(33366));
  EXPECT_TRUE(Enabled(33964));
  Send(33366);
  ASSERT_NE(wave->pi_Window, nullptr);
  EXPECT_TRUE(::IsWindowVisible(static_cast<CWnd*>(wave->pi_Window)->GetSafeHwnd()));
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 5000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 15000);
  wave->pi_Flags |= 0x20;
  EXPECT_FALSE(Enabled(33964)) << "a write-protected source";
  wave->pi_Flags &= ~0x20u;

  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  ui::testing::ModalGuard cancel([](HWND h) { ::EndDialog(h, IDCANCEL); });
  ASSERT_TRUE(Enabled(33870));
  Send(33870);
  EXPECT_EQ(cancel.loopsStarted(), 1);
  frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
  EXPECT_FALSE(Enabled(33870));
}

// An object whose source file went missing asks whether to look for it;
// the file the user then finds becomes the object's source and the window
// is laid out and painted at once. Skipping, or no file chosen, leaves the
// object without a source.
TEST_F(DocCommandsTest, AnObjectsMissingSourceIsLookedForAndTakenFromTheFileFound) {
  ProjektInfo* wave = Ramp("relink-src", 5000, true);
  ProjektInfo* vip = Windowed(Arrangement("relink-vip", 1, 44100, 100000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  const std::string file = GetObjectFileName(o);
  ASSERT_FALSE(file.empty());
  ASSERT_GT(DetachObjectsFromWave(wave), 0);
  ASSERT_EQ(o->ple_PI, nullptr);
  o->ple_Flags |= 0x1;
  struct Case {
    const char* what;
    int answer;          // the question's button: 0 look for it, 1 skip
    bool chooses;        // a file is chosen in the dialog
    bool relinked;
  };
  for (const Case& c : {Case{"skipped", 1, false, false}, Case{"no file chosen", 0, false, false},
                        Case{"the file found", 0, true, true}}) {
    SCOPED_TRACE(c.what);
    const size_t asked = Messages().size();
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    if (c.answer == 0) bridge_->bridge.QueueFileDialogAnswer(c.chooses ? std::vector<std::string>{file} : std::vector<std::string>{});
    WindowRedraws redraws(vip);
    Send(33366);
    ASSERT_GT(Messages().size(), asked);
    EXPECT_NE(Messages()[asked].find("cannot be openend"), std::string::npos) << Messages()[asked];
    EXPECT_EQ(o->ple_PI != nullptr, c.relinked);
    if (c.relinked) {
      EXPECT_EQ(o->ple_SI, ListFirstAs<SampleInfo>(&o->ple_PI->pi_Samples));
      EXPECT_EQ(GetObjectFileName(o), file);
    }
    EXPECT_EQ(redraws.modes, c.relinked ? (std::vector<int>{0, 0}) : std::vector<int>{});
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The noise print: a wave project's range, or what an arrangement's
// selected object plays of its source under the range, becomes the print
// byte for byte; a range outside the object, or no range, is refused; Esc
// during the copy leaves no print behind.
TEST_F(DocCommandsTest, TheNoisePrintTakesTheRangeOrWhatTheObjectPlaysThere) {
  ProjektInfo* wave = Windowed(Ramp("np-src", 400000));
  const std::vector<int16_t> all = Values(wave);
  Range(wave, 1000, 1000);
  EXPECT_FALSE(Enabled(33234)) << "no range";
  Range(wave, 1000, 3000);
  ASSERT_TRUE(Enabled(33234));
  Send(33234);
  ProjektInfo* print = GetNoisePrintProjekt(0);
  ASSERT_NE(print, nullptr);
  ASSERT_EQ(print->pi_Length, 2000);
  EXPECT_EQ(Values(print), std::vector<int16_t>(all.begin() + 1000, all.begin() + 3000));

  ProjektInfo* vip = Windowed(Arrangement("np-vip", 1, 44100, 100000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 10000, 5000, 25000, false);
  ASSERT_NE(o, nullptr);
  Range(vip, 12000, 13000);
  EXPECT_FALSE(Enabled(33234)) << "no object selected";
  o->ple_Flags |= 0x1;
  ASSERT_TRUE(Enabled(33234));
  Send(33234);
  print = GetNoisePrintProjekt(0);
  ASSERT_NE(print, nullptr);
  ASSERT_EQ(print->pi_Length, 1000);
  EXPECT_EQ(Values(print), std::vector<int16_t>(all.begin() + 7000, all.begin() + 8000)) << "the source under the range";
  Range(vip, 9000, 13000);
  const size_t messages = Messages().size();
  Send(33234);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(GetNoisePrintProjekt(0), print) << "the old print stays";

  frame_->MDIActivate(static_cast<CFrameWnd*>(wave->pi_Window));
  Range(wave, 0, 400000);
  progresstest::WithEscapeOnce([&] {
    Send(33234);
    return 0;
  });
  EXPECT_EQ(GetNoisePrintProjekt(0), nullptr) << "a stopped print leaves nothing";
}

// Every file under a folder, with its size.
std::map<std::string, uintmax_t> FilesUnder(const std::string& folder) {
  std::map<std::string, uintmax_t> files;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (e.is_regular_file(ec)) files[e.path().string()] = e.file_size(ec);
  }
  return files;
}

int ProjectCount() {
  int n = 0;
  for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); q != nullptr; q = ListNextAs(q)) ++n;
  return n;
}

// A print stopped with Esc during its copy, from a wave project's range
// and from an arrangement's selected object: no print project, no file
// under the print folder, no undo step in the source or the arrangement,
// and the source's samples untouched.
TEST_F(DocCommandsTest, AStoppedNoisePrintLeavesNoProjectFileOrUndoStep) {
  // The print's scratch file of an earlier print in this run is the
  // program's to replace: the folder starts empty.
  std::filesystem::remove_all(NoisePrintSampleFolder());
  ProjektInfo* wave = Windowed(Ramp("np-stop", 400000, true));
  const std::vector<int16_t> all = Values(wave);
  ProjektInfo* vip = Windowed(Arrangement("np-stopvip", 1, 44100, 800000));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 10000, 0, 400000, true);
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* name;
    ProjektInfo* from;
  };
  for (const Case& c : {Case{"wave range", wave}, Case{"object under the arrangement's range", vip}}) {
    SCOPED_TRACE(c.name);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.from->pi_Window));
    Range(c.from, c.from == wave ? 0 : 10000, c.from == wave ? 400000 : 410000);
    ASSERT_TRUE(Enabled(33234));
    const std::map<std::string, uintmax_t> files = FilesUnder(NoisePrintSampleFolder());
    const int projects = ProjectCount();
    const ProjectState waveBefore = State(wave), vipBefore = State(vip);
    progresstest::WithEscapeOnce([&] {
      Send(33234);
      return 0;
    });
    EXPECT_EQ(GetNoisePrintProjekt(0), nullptr);
    EXPECT_EQ(ProjectCount(), projects) << "no project left behind";
    EXPECT_EQ(FilesUnder(NoisePrintSampleFolder()), files) << "no file left behind";
    EXPECT_EQ(State(wave), waveBefore) << "the source and its undo list";
    EXPECT_EQ(State(vip), vipBefore) << "the arrangement and its undo list";
    EXPECT_EQ(Values(wave), all);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Splitting a stereo wave project with nothing marked makes two mono
// projects of the whole length, left and right values apart; a mono
// project is not offered the split.
TEST_F(DocCommandsTest, SplittingAnEmptyStereoRangeSplitsTheWholeProject) {
  ProjektInfo* mono = Windowed(Ramp("split-mono", 100));
  EXPECT_FALSE(Enabled(33538));
  ProjektInfo* p = Windowed(Ramp("split", 600, false, true));
  const std::vector<int16_t> both = Values(p);
  Range(p, 200, 200);
  ASSERT_TRUE(Enabled(33538));
  Send(33538);
  ProjektInfo* left = nullptr;
  ProjektInfo* right = nullptr;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    const std::string name = w->pi_Name;
    if (name.rfind("split_Left", 0) == 0) left = w;
    if (name.rfind("split_Right", 0) == 0) right = w;
  }
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(left->pi_Length, 600);
  ASSERT_EQ(right->pi_Length, 600);
  const std::vector<int16_t> l = Values(left), r = Values(right);
  for (int i : {0, 1, 299, 599}) {
    EXPECT_EQ(l[i], both[2 * i]) << i;
    EXPECT_EQ(r[i], both[2 * i + 1]) << i;
  }
  EXPECT_EQ(Values(p), both) << "the stereo project stays";
  (void)mono;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A track's effect settings: copied, pasted onto the current track, reset
// to the defaults; paste is offered only once something was copied.
TEST_F(DocCommandsTest, TrackEffectSettingsAreCopiedPastedAndReset) {
  FreeMixClipboards();
  ProjektInfo* vip = Windowed(Arrangement("fxcopy", 2));
  SampleInfo* from = GetTrackByIndex(vip, 0);
  SampleInfo* to = GetTrackByIndex(vip, 1);
  ASSERT_NE(to, nullptr);
  from->si_MixSettings.eq.outputGain = 4.5f;
  EXPECT_FALSE(Enabled(33883)) << "nothing copied";
  vip->pi_CurrentTrack = 0;
  Send(33882);
  ASSERT_TRUE(Enabled(33883));
  vip->pi_CurrentTrack = 1;
  const int32_t changes = vip->pi_ChangeCount;
  Send(33883);
  EXPECT_FLOAT_EQ(to->si_MixSettings.eq.outputGain, 4.5f);
  EXPECT_GT(vip->pi_ChangeCount, changes);
  Send(33887);
  EXPECT_FLOAT_EQ(to->si_MixSettings.eq.outputGain, 0.0f);
  EXPECT_FLOAT_EQ(from->si_MixSettings.eq.outputGain, 4.5f) << "the other track keeps its own";
  FreeMixClipboards();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The sampler export writes the wave project as a wave file under the
// chosen name, its data the project's values; Cancel writes nothing.
TEST_F(DocCommandsTest, TheSamplerExportWritesTheProjectAsAWaveFile) {
  Windowed(Ramp("sampler", 400));
  // The dialog offers wave files first.
  struct FilterSpy : platform::ScriptedUserBridge {
    std::string filter;
    bool FileDialog(platform::FileDialogRequest& request) override {
      filter = request.filter;
      return ScriptedUserBridge::FileDialog(request);
    }
  } spy;
  platform::UserBridge* kept = platform::SetUserBridge(&spy);
  spy.QueueFileDialogAnswer({});
  Send(33902);
  platform::SetUserBridge(kept);
  EXPECT_EQ(spy.filter, "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||");
  const std::string path = Folder() + "zone.wav";
  EXPECT_FALSE(std::filesystem::exists(path));
  bridge_->bridge.QueueFileDialogAnswer({path});
  Send(33902);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  ASSERT_GE(bytes.size(), 44u + 800u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  const size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  for (int i : {0, 1, 399}) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(i * 7 + 1));
    EXPECT_EQ(static_cast<uint8_t>(bytes[data + 8 + 2 * i]), v & 0xFF) << i;
    EXPECT_EQ(static_cast<uint8_t>(bytes[data + 9 + 2 * i]), v >> 8) << i;
  }

  // An arrangement is mixed down into the file; the mixdown's own side
  // files do not stay.
  ProjektInfo* src = Ramp("sampler-src", 44100);
  ProjektInfo* vip = Windowed(Arrangement("sampler-vip", 1, 44100, 44100));
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 0, 0, 44100, false), nullptr);
  const std::string mixed = Folder() + "mixed.wav";
  bridge_->bridge.QueueFileDialogAnswer({mixed});
  Send(33902);
  EXPECT_TRUE(std::filesystem::exists(mixed));
  // A sampler zone: one channel, the mean of both, of 16 bits at the
  // arrangement's rate, every frame of it.
  std::string mix;
  ASSERT_TRUE(platform::ReadWholeFile(mixed, mix));
  const size_t fmt = mix.find("fmt ");
  const size_t mixData = mix.find("data");
  ASSERT_NE(fmt, std::string::npos);
  ASSERT_NE(mixData, std::string::npos);
  const auto u16 = [&](size_t at) { return static_cast<uint8_t>(mix[at]) | static_cast<uint8_t>(mix[at + 1]) << 8; };
  const auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; };
  EXPECT_EQ(u16(fmt + 8), 1) << "PCM";
  EXPECT_EQ(u16(fmt + 10), 1) << "channels";
  EXPECT_EQ(u32(fmt + 12), 44100u) << "rate";
  EXPECT_EQ(u16(fmt + 22), 16) << "bits";
  EXPECT_EQ(u32(mixData + 4), 44100u * 2) << "data bytes";
  EXPECT_FALSE(std::filesystem::exists(Folder() + "mixed.H0"));
  EXPECT_FALSE(std::filesystem::exists(Folder() + "mixed.rap"));
}


// The same failing disk on the shapes a user meets beyond a short project:
// projects of several cache pages whose moves go the disk layer's way, an
// edit of the last frame or at the file's end, one frame doubled, ranges
// off the overview's units, a memory project whose undo copies live on the
// disk, and disks that take half a write or fail once and recover. Every
// pass either applies in full or leaves the project as it was, and the
// history still runs both ways after all of them.
TEST_F(DocCommandsTest, LongProjectsAndEndRangesSurviveAFailingDiskThroughUndoAndRedo) {
  struct Case {
    const char* name;
    uint32_t edit;
    bool disk, stereo;
    int64_t frames, left, right, silence;
    bool shortWrite, once;
  };
  const Case cases[] = {
      {"erase the last frame", 32804u, true, true, 500000, 499999, 500000, 0, false, false},
      {"erase across pages, half writes", 32804u, true, false, 1000000, 1001, 300001, 0, true, false},
      {"erase across pages, one failed write", 32804u, true, true, 500000, 1001, 300001, 0, false, true},
      {"silence at the end", 32807u, true, false, 1000000, 1000000, 1000000, 1, false, false},
      {"long silence", 32807u, true, true, 500000, 3, 3, 200001, false, false},
      {"halve to the end", 32952u, true, true, 500000, 1, 500000, 0, false, false},
      {"double the last frame", 32951u, true, false, 1000000, 999999, 1000000, 0, false, false},
      {"louder off the units", 32869u, true, true, 500000, 3, 300001, 0, false, false},
      {"memory project, copy on disk", 32952u, false, true, 300000, 5, 200005, 0, false, false},
  };
  GetWaveUndoSettings().undoFlags |= 0x10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, c.frames, c.disk, c.stereo));
    Range(p, c.left, c.right);
    GetWaveEditSettings().insertSilenceSamples = c.silence;
    const std::vector<int16_t> original = Values(p);
    Send(c.edit);
    GetWaveEditSettings().insertSilenceSamples = 0;
    const std::vector<int16_t> edited = Values(p);
    ASSERT_NE(edited, original);
    int failures = 0;
    for (const uint32_t apply : {32968u, 32969u}) {
      SCOPED_TRACE(apply == 32968u ? "undo" : "redo");
      const uint32_t back = apply == 32968u ? 32969u : 32968u;
      const std::vector<int16_t>& target = apply == 32968u ? original : edited;
      Range(p, 10, 20);
      const ProjectState before = State(p);
      int hit = 1;
      // Every write point of the first ones, then a sparser walk to the end.
      for (int passing = 0; passing < 100000 && hit > 0; passing += passing < 24 ? 1 : passing / 4) {
        SCOPED_TRACE(testing::Message() << "writes passing " << passing);
        ASSERT_TRUE(Enabled(apply));
        const size_t messages = Messages().size();
        if (c.once) {
          platform::ArmWriteFaultOnce(passing);
        } else {
          platform::ArmWriteFault(passing, c.shortWrite);
        }
        Send(apply);
        hit = platform::WriteFaultsHit();
        platform::ClearWriteFault();
        if (Messages().size() > messages && Messages().back() == kUndoApplyFailedText) {
          ++failures;
          ASSERT_EQ(State(p), before);
          continue;
        }
        ASSERT_EQ(Values(p), target);
        if (hit == 0) break;
        Send(back);
        Range(p, 10, 20);
        ASSERT_EQ(State(p), before);
      }
    }
    // An exchange alone goes through the cache; a change of length needs the disk.
    if (edited.size() != original.size()) {
      EXPECT_GE(failures, 1) << "the disk refused the step somewhere";
    }
    Send(32968);
    EXPECT_EQ(Values(p), original);
    Send(32969);
    EXPECT_EQ(Values(p), edited);
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

// An exchange of two tracks' runs keeps both overviews equal to the ones
// computed from their values: starts on and off the overview's units in
// either track, runs of one value up to beyond a track's end, memory and
// disk, mono and stereo.
TEST_F(DocCommandsTest, AnExchangeOfAnyRunKeepsBothOverviews) {
  for (const bool disk : {false, true}) {
    for (const bool stereo : {false, true}) {
      ProjektInfo* p = Ramp("swap-a", 150000, disk, stereo, 3);
      ProjektInfo* q = Ramp("swap-b", 140000, disk, stereo, 11);
      SampleInfo* a = GetProjektSample(p, 0);
      SampleInfo* b = GetProjektSample(q, 0);
      ASSERT_NE(a->si_Peak, nullptr);
      RebuiltOverviewBytes(a);
      RebuiltOverviewBytes(b);
      for (const int64_t aStart : {0, 1, 256, 1024}) {
        for (const int64_t bStart : {0, 128, 3}) {
          for (const int64_t n : {1, 127, 128, 129, 256, 257, 3000, 300000}) {
            SCOPED_TRACE(testing::Message() << (disk ? "disk " : "memory ") << (stereo ? "stereo" : "mono")
                                            << " at " << aStart << " and " << bStart << ", " << n);
            int64_t done = 0;
            ASSERT_EQ(SwapSampleValuesCounted(a, aStart, b, bStart, n, 0, &done), 1);
            EXPECT_EQ(done, std::min({n, a->si_Size - aStart, b->si_Size - bStart}));
            const std::vector<uint8_t> oa = OverviewBytes(a), ob = OverviewBytes(b);
            ASSERT_EQ(oa, RebuiltOverviewBytes(a));
            ASSERT_EQ(ob, RebuiltOverviewBytes(b));
          }
        }
      }
      DeleteProjekt(p);
      DeleteProjekt(q);
    }
  }
}

// A file opened from the disk, a noise print cut from its head by the
// denoiser of the rack, then the offline denoiser from the menu on a later
// range with that print as its sample: Cancel leaves every byte and the undo
// list alone, OK changes only the range, and Undo from the frame gives every
// byte of the file's samples back.
TEST_F(DocCommandsTest, APrintCutFromTheOpenedFileDenoisesARangeAndUndoGivesEveryByteBack) {
  WaveProjectMode destructive;  // the file itself is edited, in its own window
  InstallOfflineDenoiserDialog();
  OfflineDenoiserView() = OfflineDenoiserViewState{};
  const std::string path = Folder() + "hissy.wav";
  // Hiss over a tone.
  const std::string cmd =
      "sox -n -r 44100 -c 2 -b 16 " + path + " synth 3 whitenoise vol 0.05 synth 3 sine mix 440 vol 0.5 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  if (p->pi_Window == nullptr) Windowed(p);
  else frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  auto raw = [&]() { return StoredTrackBytes(p); };
  const auto original = raw();
  ASSERT_FALSE(original.empty());

  // The rack's denoiser cuts its print out of the marked head.
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{&GetActiveProject, nullptr});
  SetActiveProject(p);
  Range(p, 0, 22050);
  auto compound = std::make_unique<CCompoundDenoisDehiss>(203);
  ASSERT_GE(compound->EnsureEngineInterface(), 0);
  ASSERT_EQ(compound->Denoiser()->BeforeOpenDialog(), 0);
  ASSERT_EQ(compound->Denoiser()->TakeNoisePrint(nullptr, nullptr, -1), 1);
  ProjektInfo* print = compound->Companion()->NoisePrintProject();
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(raw() == original) << "taking the print";
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));

  Range(p, 44100, 110250);
  const int32_t undoBefore = p->pi_WaveUndoCount;
  struct Case {
    const char* name;
    int button;
  };
  for (const Case& c : {Case{"cancel", IDCANCEL}, Case{"ok", IDOK}}) {
    SCOPED_TRACE(c.name);
    bool chose = false;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          HWND list = GetDlgItem(dlg, CDSP1_GL::kNoiseSample);
          const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(print->pi_Name));
          chose = at >= 0;
          SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP1_GL::kNoiseSample, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        },
        5000);
    ASSERT_TRUE(Enabled(33309));
    Send(33309);
    EXPECT_TRUE(chose);
    if (c.button == IDCANCEL) {
      EXPECT_TRUE(raw() == original);
      EXPECT_EQ(p->pi_WaveUndoCount, undoBefore);
      continue;
    }
    EXPECT_EQ(OfflineDenoiseNoiseSample(), print);
    const auto processed = raw();
    ASSERT_EQ(processed.size(), original.size());
    for (size_t t = 0; t < original.size(); ++t) {
      const size_t frame = 2u * GetProjektSample(p, t)->si_Channels;
      ASSERT_EQ(original[t].size(), frame * static_cast<size_t>(p->pi_Length));
      EXPECT_NE(processed[t], original[t]) << "track " << t;
      EXPECT_TRUE(std::equal(original[t].begin(), original[t].begin() + frame * 44100, processed[t].begin()));
      EXPECT_TRUE(std::equal(original[t].begin() + frame * 110251, original[t].end(),
                             processed[t].begin() + frame * 110251));
    }
    ASSERT_EQ(p->pi_WaveUndoCount, undoBefore + 1);
    ASSERT_TRUE(Enabled(32968));
    Send(32968);
    EXPECT_TRUE(raw() == original) << "undo";
    Send(32969);
    EXPECT_TRUE(raw() == processed) << "redo";
  }
  compound.reset();
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{});
  FreeOfflineSpectralBuffers();
  FreeNoiseSpectra();
  OfflineDenoiseNoiseSample() = nullptr;
  (void)SetFxDialogStep(kFxDenoiser, nullptr);
}


// Spectral cleaning from the menu, a region drawn and then given up: taken
// back with Ctrl+Z before OK, or the dialog cancelled. Either way the
// object's repair effect holds no region the play would render.
TEST_F(DocCommandsTest, SpectralCleaningKeepsNoRegionTakenBackOrCancelled) {
  InstallSpectralCleaningDialog();
  struct Case {
    const char* name;
    bool undo;
    int button;
  };
  for (const Case& c : {Case{"undone, then OK", true, IDOK}, Case{"cancelled", false, IDCANCEL}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Ramp("cleansrc", 88200);
    ProjektInfo* vip = Windowed(Arrangement("cleaning", 1, 44100, 200000));
    PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 10000, 0, 88200, true);
    ASSERT_NE(o, nullptr);
    Range(vip, 40000, 40000);
    bool drawn = false, opened = false;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          auto* d = dynamic_cast<CDSP16*>(CWnd::FromHandle(dlg));
          if (d == nullptr || d->object() == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          opened = true;
          SD_Freehand& v = d->view();
          v.ShowTime(35000, 45000);
          ui::testing::Drag(v.GetSafeHwnd(), {v.TimeToX(39000), v.FreqToY(v.FreqMax() - 10)},
                            {v.TimeToX(41000), v.FreqToY(2000.0)});
          drawn = !v.Regions().empty();
          if (c.undo) {
            ::SetFocus(v.GetSafeHwnd());
            ui::testing::Key('Z', ui::testing::kCtrl);
          }
          SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        },
        8000);
    ASSERT_TRUE(Enabled(42024));
    Send(42024);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(drawn);
    int inUse = 0;
    if (auto* effect = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, false, nullptr))) {
      const SpectrIntContainer list = GetSpectrIntContainer(effect);
      for (int32_t i = 0; i < list.count; ++i)
        if (ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes).id > 0) ++inUse;
    }
    EXPECT_EQ(inUse, 0);
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
  SetSpectralDesignerHook(nullptr);
}

// Files written by sox and ffmpeg in the formats users bring (16-bit and
// 24-bit stereo, float stereo, 8-bit mono), opened from the disk and edited
// from the menu: each edit's Undo gives back every byte the file held
// before it (as sox decodes the file), its Redo the edit.
TEST_F(DocCommandsTest, EditsOfOutsideFilesAreUndoneToTheBytesTheFileHeld) {
  WaveProjectMode destructive;  // the file itself is edited, in its own window
  struct File {
    const char* name;
    const char* make;    // the command that writes %s
    // sox's output options for the samples as the project holds them
    // (24 bits as float, 8 bits signed).
    const char* decode;
  };
  const File files[] = {
      {"s16.wav", "sox -n -r 44100 -c 2 -b 16 %s synth 1 sine 440 sine 660 vol 0.5 2>/dev/null", ""},
      {"s24.wav", "sox -n -r 44100 -c 2 -b 24 %s synth 1 sine 440 sine 660 vol 0.5 2>/dev/null", "-e floating-point -b 32"},
      {"f32.wav", "sox -n -r 44100 -c 2 -e floating-point -b 32 %s synth 1 sine 440 sine 660 vol 0.5 2>/dev/null", ""},
      {"u8.wav", "sox -n -r 44100 -c 1 -b 8 %s synth 1 sine 440 vol 0.5 2>/dev/null", "-e signed-integer -b 8"},
      {"ff.wav", "ffmpeg -nostdin -loglevel quiet -f lavfi -i sine=frequency=330:duration=1 -ac 2 -c:a pcm_s16le %s", ""},
  };
  struct Step {
    const char* name;
    uint32_t id;
    int64_t left, right;
  };
  const Step steps[] = {
      {"phase of the left channel", 33264, 1000, 20000},
      {"mute", 33296, 3000, 4000},
      {"cut", 57635, 5000, 9000},
      {"paste", 57637, 2000, 2000},
      {"delete", 32804, 10000, 12000},
      {"insert silence", 32807, 100, 600},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = Folder() + f.name;
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, f.make, path.c_str());
    ASSERT_EQ(std::system(cmd), 0) << cmd;
    ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr);
    if (p->pi_Window == nullptr) Windowed(p);
    else frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    auto raw = [&]() {
      std::vector<uint8_t> all;
      for (const std::vector<uint8_t>& track : StoredTrackBytes(p)) all.insert(all.end(), track.begin(), track.end());
      return all;
    };
    const std::vector<uint8_t> original = raw();
    ASSERT_FALSE(original.empty());
    {
      // sox decodes the same file.
      const std::string out = path + ".raw";
      ASSERT_EQ(std::system(("sox " + path + " -t raw " + f.decode + " " + out + " 2>/dev/null").c_str()), 0);
      std::ifstream in(out, std::ios::binary);
      const std::vector<uint8_t> decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto at = std::mismatch(decoded.begin(), decoded.end(), original.begin(), original.end());
      EXPECT_TRUE(decoded == original) << "sox " << decoded.size() << " bytes, read " << original.size()
                                       << ", first difference at byte " << (at.first - decoded.begin());
    }
    std::vector<uint8_t> state = original;
    int taken = 0;
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      Range(p, s.left, s.right);
      if (!Enabled(s.id)) continue;
      const int32_t count = p->pi_WaveUndoCount;
      Send(s.id);
      const std::vector<uint8_t> edited = raw();
      if (p->pi_WaveUndoCount == count) {
        EXPECT_TRUE(edited == state) << "an edit without an undo step changed the samples";
        continue;
      }
      ++taken;
      ASSERT_TRUE(Enabled(32968));
      Send(32968);
      EXPECT_TRUE(raw() == state) << "undo";
      ASSERT_TRUE(Enabled(32969));
      Send(32969);
      EXPECT_TRUE(raw() == edited) << "redo";
      state = edited;
    }
    EXPECT_GE(taken, 4) << "most edits took their step";
    for (int i = 0; i < taken; ++i) Send(32968);
    EXPECT_TRUE(raw() == original) << "every edit undone";
    DeleteProjekt(p);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The clip commands of an arrangement from the menu: Copy and Cut with
// only a cursor take the selected objects, with a range the range of every
// track it spans, selected objects or not; the object commands take the
// selected objects whatever the range. Copying changes nothing, a cut
// takes out what the copy would have taken and Undo puts it back.
TEST_F(DocCommandsTest, ArrangementClipCommandsTakeTheObjectsOrTheRange) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* wave = Ramp("clipsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("clips", 2, 44100, 20000));
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 6000, 0, 4000, false), nullptr);
  const std::vector<ObjectSpan> whole0 = Spans(vip, 0), whole1 = Spans(vip, 1);
  struct Case {
    const char* name;
    uint32_t id;
    int64_t left, right;
    std::vector<int64_t> clipSpans;  // start, end of each clip object in track order
    std::vector<ObjectSpan> left0, left1;  // what stays of tracks 0 and 1
  };
  const std::vector<Case> cases = {
      {"copy, cursor only", 57634, 2000, 2000, {0, 4000}, whole0, whole1},
      {"copy, a range", 57634, 2000, 8000, {0, 2000, 4000, 6000}, whole0, whole1},
      {"cut, cursor only", 57635, 2000, 2000, {0, 4000}, {}, whole1},
      {"copy the objects over a range", 32810, 2000, 8000, {0, 4000}, whole0, whole1},
      {"cut the objects over a range", 32811, 2000, 8000, {0, 4000}, {}, whole1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Range(vip, c.left, c.right);
    vip->pi_RangeInfo.ri_StartChannel = 0;
    vip->pi_RangeInfo.ri_EndChannel = 1;
    for (PlayListEntry* o : edittest::TrackObjects(vip)) o->ple_Flags &= ~kObjectSelected;
    edittest::TrackObjects(vip, 0).front()->ple_Flags |= kObjectSelected;
    const ProjectState before = State(vip);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
    ASSERT_NE(clip, nullptr);
    std::vector<int64_t> spans;
    for (PlayListEntry* o : edittest::TrackObjects(clip)) {
      spans.push_back(o->ple_StartZeit);
      spans.push_back(o->ple_EndZeit);
    }
    EXPECT_EQ(spans, c.clipSpans);
    EXPECT_EQ(Spans(vip, 0), c.left0);
    EXPECT_EQ(Spans(vip, 1), c.left1);
    if (c.id == 57634 || c.id == 32810) {
      EXPECT_EQ(State(vip), before) << "a copy changes nothing";
      continue;
    }
    frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
    Send(32968);
    EXPECT_EQ(Spans(vip, 0), whole0) << "undo";
    EXPECT_EQ(Spans(vip, 1), whole1) << "undo";
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// With the enabling rules off every item stays enabled, so a command for
// the other kind of project arrives: it tells the user which kind it
// needs, in words, and changes nothing.
TEST_F(DocCommandsTest, ACommandForTheOtherKindOfProjectSaysWhichKindItNeeds) {
  ProjektInfo* wave = Windowed(Ramp("kindwave", 2000));
  ProjektInfo* vip = Windowed(Arrangement("kindvip", 1, 44100, 20000));
  struct Case {
    const char* name;
    ProjektInfo* project;
    uint32_t id;
    const char* text;
    bool always = false;  // enabled with the rules on too
  };
  const char* kVirtualOnly = "This operation is only possible with virtual projects!";
  const char* kWaveOnly = "This operation is only possible with Wave projects!";
  for (const Case& c : {Case{"group", wave, 32812, kVirtualOnly}, Case{"delete objects", wave, 32819, kVirtualOnly},
                        Case{"loop", wave, 32994, kVirtualOnly}, Case{"split at the cursor", wave, 32942, kVirtualOnly},
                        Case{"object editor", wave, 32973, kVirtualOnly}, Case{"erase the snapshots", wave, 33046, kVirtualOnly},
                        Case{"select in the range", wave, 32940, kVirtualOnly}, Case{"invert the selection", wave, 32941, kVirtualOnly},
                        Case{"split and cut", wave, 33973, kVirtualOnly}, Case{"join", wave, 33941, kVirtualOnly},
                        Case{"mute objects", wave, 33676, kVirtualOnly}, Case{"object markers", wave, 39741, kVirtualOnly},
                        Case{"insert the clip's objects", wave, 32814, kVirtualOnly}, Case{"the history", wave, 33383, kVirtualOnly},
                        Case{"new object", wave, 32809, kVirtualOnly}, Case{"copy objects", wave, 32810, kVirtualOnly},
                        Case{"cut objects", wave, 32811, kVirtualOnly}, Case{"ungroup", wave, 32813, kVirtualOnly},
                        Case{"lock", wave, 32815, kVirtualOnly}, Case{"unlock", wave, 32817, kVirtualOnly},
                        Case{"sync mark", wave, 32818, kVirtualOnly}, Case{"keep the selected", wave, 32864, kVirtualOnly},
                        Case{"background colour", wave, 32910, kVirtualOnly}, Case{"name", wave, 32911, kVirtualOnly},
                        Case{"foreground colour", wave, 32933, kVirtualOnly}, Case{"duplicate", wave, 32939, kVirtualOnly},
                        Case{"object list", wave, 32981, kVirtualOnly}, Case{"volume points", wave, 32993, kVirtualOnly},
                        Case{"to the range", wave, 33235, kVirtualOnly}, Case{"pan points", wave, 33273, kVirtualOnly},
                        Case{"33565", wave, 33565, kVirtualOnly}, Case{"split at markers", wave, 33640, kVirtualOnly},
                        Case{"split at source markers", wave, 33682, kVirtualOnly, true},
                        Case{"mark at the cursor", wave, 33705, kVirtualOnly},
                        Case{"split at track markers", wave, 33755, kVirtualOnly, true}, Case{"33926", wave, 33926, kVirtualOnly},
                        Case{"33951", wave, 33951, kVirtualOnly}, Case{"next object", wave, 33954, kVirtualOnly},
                        Case{"previous object", wave, 33955, kVirtualOnly}, Case{"39742", wave, 39742, kVirtualOnly},
                        Case{"duplicate in place", wave, 39834, kVirtualOnly, true}, Case{"42054", wave, 42054, kVirtualOnly},
                        Case{"16 bits", vip, 33262, kWaveOnly}, Case{"float", vip, 33263, kWaveOnly}}) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.id);
    frame_->MDIActivate(static_cast<CFrameWnd*>(c.project->pi_Window));
    Range(c.project, 100, 900);
    SetSettingsFlags(1, flags1_ | kFlagsEnablingRules);
    EXPECT_EQ(Enabled(c.id), c.always) << "with the rules on the item is disabled unless always offered";
    SetSettingsFlags(1, flags1_ & ~kFlagsEnablingRules);
    ASSERT_TRUE(Enabled(c.id));
    const ProjectState before = State(c.project);
    const size_t messages = Messages().size();
    Send(c.id);
    EXPECT_EQ(State(c.project), before);
    ASSERT_EQ(Messages().size(), messages + 1);
    EXPECT_EQ(Messages().back(), c.text);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Next and previous track pass over folded tracks: with only a folded one
// on that side the current track stays. The record channels of the
// current track are a change Undo takes back, and choosing the channels
// the track has already takes no step.
TEST_F(DocCommandsTest, TrackStepsPassFoldedTracksAndRecordChannelsComeBackWithUndo) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Windowed(Arrangement("steps", 2, 44100, 20000));
  auto fold = [vip](int track, int state) {
    for (ViewMapping& v : GetTrackByIndex(vip, track)->si_Views) v.vm_LaneState = state;
  };
  struct Step {
    uint32_t id;
    int folded;  // -1 none
    int from, to;
  };
  for (const Step& s : {Step{33828, -1, 0, 1}, Step{33829, -1, 1, 0}, Step{33828, 1, 0, 0}, Step{33829, 0, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << s.id << " from " << s.from << " folded " << s.folded);
    for (int n : {0, 1}) fold(n, n == s.folded ? -2 : 0);
    vip->pi_CurrentTrack = s.from;
    ASSERT_TRUE(Enabled(s.id));
    Send(s.id);
    EXPECT_EQ(GetCurrentTrack(vip), s.to);
  }
  for (int n : {0, 1}) fold(n, 0);

  vip->pi_CurrentTrack = 0;
  SampleInfo* t = GetTrackByIndex(vip, 0);
  const int initial = t->si_InputMode;
  struct Mode {
    uint32_t id;
    int mode;
  };
  for (const Mode& m : {Mode{33369, 8}, Mode{33371, 1}, Mode{33372, 2}}) {
    SCOPED_TRACE(m.id);
    ASSERT_TRUE(Enabled(m.id));
    Send(m.id);
    EXPECT_EQ(t->si_InputMode, m.mode);
    EXPECT_TRUE(Checked(m.id));
    Send(32968);
    t = GetTrackByIndex(vip, 0);
    EXPECT_EQ(t->si_InputMode, initial) << "undo";
  }
  Send(33370);
  ASSERT_EQ(GetTrackByIndex(vip, 0)->si_InputMode, 4);
  const int steps = vip->pi_UndoCount;
  Send(33370);
  EXPECT_EQ(vip->pi_UndoCount, steps) << "the channels the track has";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The next-take command counts the take on, and the take name the next
// recording gets carries the new number; an open record window shows that
// name at once.
TEST_F(DocTransportTest, NextTakeCountsOnAndTheRecordWindowShowsTheNewName) {
  const TakeNameState kept = GetTakeNameState();
  struct Case {
    const char* name;
    int number;
    const char* buffer;
    int wantNumber;
    const char* wantName;
    const char* takeMarker = nullptr;  // a take the project already holds
  };
  for (const Case& c : {Case{"not yet counted", 0, "", 1, "Take01"}, Case{"the third take", 3, "Take03", 4, "Take04"},
                        Case{"a number inside the name", 9, "Vocal09 mix", 10, "Vocal10 mix"},
                        // Not counted yet in this session, but take 5 is there:
                        // the next is 6, never a second take 1.
                        Case{"not yet counted after take 5", 0, "", 6, "Take06", "Take05"}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Windowed(Arrangement("takes", 1));
    if (c.takeMarker != nullptr) {
      MarkerListEntry* m = SetMarker(vip, -1, 100);
      ASSERT_NE(m, nullptr);
      SetMarkerName(m, c.takeMarker);
    }
    vip->pi_TakeNumber = c.number;
    GetTakeNameState() = TakeNameState{};
    GetTakeNameState().buffer = c.buffer;
    ASSERT_TRUE(Enabled(42191));
    Send(42191);
    EXPECT_EQ(vip->pi_TakeNumber, c.wantNumber);
    EXPECT_STREQ(vip->pi_TakeName, c.wantName);
    EXPECT_EQ(GetTakeNameState().buffer, c.wantName);
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
  ProjektInfo* vip = Windowed(Arrangement("takewindow", 1));
  vip->pi_TakeNumber = 4;
  GetTakeNameState() = TakeNameState{};
  GetTakeNameState().buffer = "Take04";
  std::string before, after;
  bool ran = false;
  ui::win::SetModalLoopHook([&](HWND h) {
    Rec* w = GetRecordWindow();
    if (ran || w == nullptr || w->GetSafeHwnd() != h) return;
    ran = true;
    before = ::GetDlgItemString(h, 155);
    frame_->SendMessage(WM_COMMAND, 42191, 0);
    after = ::GetDlgItemString(h, 155);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  Send(32903);
  ui::win::SetModalLoopHook({});
  ASSERT_TRUE(ran) << "the record window did not open";
  EXPECT_EQ(before, "Take04");
  EXPECT_EQ(after, "Take05");
  EXPECT_EQ(vip->pi_TakeNumber, 5);
  GetTakeNameState() = kept;
}

// A preview borrows the play mode only while it plays: the user's comes
// back when it is stopped, also by a second preview. The range the user
// marks meanwhile stays.
TEST_F(DocTransportTest, APreviewGivesTheUsersPlayModeBackWhenItStops) {
  ProjektInfo* p = Windowed(Ramp("previewmode", 20000));
  struct Case {
    const char* name;
    uint32_t userMode, id, stop;
  };
  for (const Case& c : {Case{"stopped by the stop command", 0x8, 33214, 33965},
                        Case{"stopped by a second preview", 0x0, 33216, 33212},
                        Case{"stopped by the same preview", 0x8, 39800, 39800}}) {
    SCOPED_TRACE(c.name);
    p->pi_PlayMode = c.userMode;
    Range(p, 5000, 9000);
    Send(c.id);
    ASSERT_TRUE(Playing());
    EXPECT_NE(p->pi_PlayMode, c.userMode);
    Range(p, 6000, 7000);  // marked while the preview plays
    Send(c.stop);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(p->pi_PlayMode, c.userMode);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 6000);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 7000);
  }
}

// The track steps move the section of the active pane a track at a time
// until the new current track is in it; a track in sight moves nothing.
TEST_F(DocTransportTest, TrackStepsScrollTheSectionToTheNewTrack) {
  // This version holds two tracks: one of them in sight.
  ProjektInfo* vip = Windowed(Arrangement("trackstep", 2));
  ASSERT_EQ(vip->pi_Mode, 2);
  auto show = [vip](int current, int first, int end) {
    vip->pi_ActiveDisplay = 0;
    vip->pi_CurrentTrack = current;
    vip->pi_VisibleStartChannels[0] = first;
    vip->pi_VisibleEndChannels[0] = end;
  };
  struct Step {
    const char* name;
    uint32_t id;
    int current, first, end;  // before
    int wantCurrent, wantFirst, wantEnd;
    bool playing;
  };
  const Step steps[] = {
      {"next, below the section", 33828, 0, 0, 1, 1, 1, 2, false},
      {"next, in sight", 33828, 0, 0, 2, 1, 0, 2, false},
      {"previous, above the section", 33829, 1, 1, 2, 0, 0, 1, false},
      {"previous, in sight", 33829, 1, 0, 2, 0, 0, 2, false},
      {"next while playing", 33828, 0, 0, 1, 1, 1, 2, true},
      {"previous while playing", 33829, 1, 1, 2, 0, 0, 1, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    show(s.current, s.first, s.end);
    if (s.playing) {
      ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
      ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
    }
    ASSERT_TRUE(Enabled(s.id));
    Send(s.id);
    EXPECT_EQ(Playing(), s.playing);
    EXPECT_EQ(vip->pi_CurrentTrack, s.wantCurrent);
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], s.wantFirst);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], s.wantEnd);
    StopPlayback(0x3);
  }
}

namespace {
// The main frame's part of recording: the slots a closing input hands on
// come back, from the messages posted since the call.
platform::ScriptedUserBridge* g_recordPosts = nullptr;
size_t g_recordHandled = 0;
void PumpRecordedBuffersFrom(platform::ScriptedUserBridge* bridge) {
  g_recordPosts = bridge;
  g_recordHandled = bridge->Questions().size();
  SetRecordMessagePump([] {
    const auto asked = g_recordPosts->Questions();
    if (g_recordHandled > asked.size()) g_recordHandled = 0;
    for (; g_recordHandled < asked.size(); ++g_recordHandled) {
      const auto& q = asked[g_recordHandled];
      if (q.message == kMsgRecordedBuffer) HandleRecordedBuffer(q.wParam, q.lParam);
    }
  });
}
}  // namespace

// A new input channel or device of an armed track while its input is open
// for monitoring: the input is opened again as the track now asks (the
// unit's channels and targets, or the other device), with or without the
// automatic monitoring; Undo brings the old choice and its input back.
TEST_F(DocTransportTest, AnArmedTracksNewInputIsOpenedAgain) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeNullInput(o), audio::MakeNullInput(o)}});
  bridge_->bridge.SetHasMainWindow(true);
  PumpRecordedBuffersFrom(&bridge_->bridge);
  struct Unit {
    bool open0, open1;
    int channels, targets;
    bool operator==(const Unit&) const = default;
  };
  auto unit = [] {
    const RecordUnit* u = RecordUnits();
    const RecordUnit& open = u[0].device != nullptr ? u[0] : u[1];
    return Unit{u[0].device != nullptr, u[1].device != nullptr, open.channels, open.targetCount};
  };
  struct Case {
    const char* name;
    uint32_t id;
    Unit want;
  };
  const Case cases[] = {
      {"mono mix", 33369, {true, false, 1, 1}},
      {"the left channel", 33371, {true, false, 2, 2}},
      {"the second device", 34131, {false, true, 2, 1}},
  };
  for (const bool automatic : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (automatic ? ", automatic monitoring" : ""));
      ProjektInfo* vip = Windowed(Arrangement("reopen", 1));
      SampleInfo* t = GetTrackByIndex(vip, 0);
      t->si_MixFlags |= kTrackRecordArmed;
      t->si_InputDevice = 0;
      t->si_InputMode = kInputStereo;
      vip->pi_CurrentTrack = 0;
      (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
      ClearUndoMergeKey();
      SetRuntimeFlag(kRuntimeAutoMonitor, automatic);
      ASSERT_EQ(OpenInputMonitoring(vip, 44100), 1);
      const Unit opened = unit();
      ASSERT_EQ(opened, (Unit{true, false, 2, 1}));
      ASSERT_TRUE(Enabled(c.id));
      Send(c.id);
      EXPECT_EQ(unit(), c.want);
      Send(32968);
      EXPECT_EQ(t->si_InputMode, kInputStereo) << "undo";
      EXPECT_EQ(t->si_InputDevice, 0) << "undo";
      CloseInputMonitoring(vip);
      CloseAllRecordUnits();
      SetRuntimeFlag(kRuntimeAutoMonitor, false);
      CloseProjekt(vip, 0);
      ui::testing::Pump();
    }
  }
  StopRecordWorkerThread();
  SetRecordMessagePump(nullptr);
}

// A null input that counts how often it is opened.
class CountedInput final : public audio::WaveInDevice {
 public:
  explicit CountedInput(std::shared_ptr<audio::WaveInDevice> inner) : inner_(std::move(inner)) {}
  audio::WaveCaps Caps() const override { return inner_->Caps(); }
  int CheckFormat(const audio::WaveFormat& format) override { return inner_->CheckFormat(format); }
  int Open(const audio::WaveFormat& format, audio::WaveInPort* port,
           std::unique_ptr<audio::WaveEndpoint>* endpoint) override {
    ++opens;
    if (refuse) return audio::kWaveError;  // as a device another program holds
    return inner_->Open(format, port, endpoint);
  }
  std::atomic<int> opens{0};
  std::atomic<bool> refuse{false};

 private:
  std::shared_ptr<audio::WaveInDevice> inner_;
};

// Another input device or other input channels for an armed track open the
// monitored inputs once, whether the monitoring is automatic or not, and
// whether they were open.
TEST_F(DocTransportTest, ANewInputOpensTheMonitoredInputsOnce) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  auto first = std::make_shared<CountedInput>(audio::MakeNullInput(o));
  auto second = std::make_shared<CountedInput>(audio::MakeNullInput(o));
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {first, second}});
  bridge_->bridge.SetHasMainWindow(true);
  PumpRecordedBuffersFrom(&bridge_->bridge);
  struct Command {
    const char* name;
    uint32_t id;
    int device;  // the track's input device after it
  };
  struct Case {
    const char* name;
    bool automatic, openBefore;
    int opens;  // of the track's device
  };
  const Command commands[] = {{"the second device", 34131, 1}, {"the left channel", 33371, 0}};
  const Case cases[] = {
      {"monitoring open", false, true, 1},
      {"monitoring open, automatic", true, true, 1},
      {"monitoring closed, automatic", true, false, 1},
      {"monitoring closed", false, false, 0},
  };
  for (const Command& command : commands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << command.name << ", " << c.name);
      ProjektInfo* vip = Windowed(Arrangement("inputonce", 1));
      SampleInfo* t = GetTrackByIndex(vip, 0);
      t->si_MixFlags |= kTrackRecordArmed;
      t->si_InputDevice = 0;
      t->si_InputMode = kInputStereo;
      vip->pi_CurrentTrack = 0;
      SetRuntimeFlag(kRuntimeAutoMonitor, c.automatic);
      if (c.openBefore) {
        ASSERT_EQ(OpenInputMonitoring(vip, 44100), 1);
      }
      first->opens = 0;
      second->opens = 0;
      Send(command.id);
      EXPECT_EQ(t->si_InputDevice, command.device);
      CountedInput* used = command.device == 0 ? first.get() : second.get();
      CountedInput* other = command.device == 0 ? second.get() : first.get();
      EXPECT_EQ(used->opens.load(), c.opens);
      EXPECT_EQ(other->opens.load(), 0) << "a device no track asks for is opened";
      EXPECT_EQ(RecordUnits()[command.device].device != nullptr, c.opens != 0);
      EXPECT_EQ(IsInputMonitoringActive(), c.opens != 0) << "the inputs are open but not monitored";
      CloseInputMonitoring(vip);
      CloseAllRecordUnits();
      SetRuntimeFlag(kRuntimeAutoMonitor, false);
      CloseProjekt(vip, 0);
      ui::testing::Pump();
    }
  }
  StopRecordWorkerThread();
  SetRecordMessagePump(nullptr);
}

// An armed track's new input that its device refuses: the monitoring is
// off and says it failed, no unit stays open on either device, and the
// next input the track is given is monitored again.
TEST_F(DocTransportTest, AnInputTheDeviceRefusesLeavesTheMonitoringOffUntilTheNextInput) {
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  auto first = std::make_shared<CountedInput>(audio::MakeNullInput(o));
  auto second = std::make_shared<CountedInput>(audio::MakeNullInput(o));
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {first, second}});
  bridge_->bridge.SetHasMainWindow(true);
  PumpRecordedBuffersFrom(&bridge_->bridge);
  second->refuse = true;
  const struct {
    const char* name;
    bool openBefore;
  } cases[] = {{"monitoring open", true}, {"monitoring closed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Windowed(Arrangement("inputrefused", 1));
    SampleInfo* t = GetTrackByIndex(vip, 0);
    t->si_MixFlags |= kTrackRecordArmed;
    t->si_InputDevice = 0;
    t->si_InputMode = kInputStereo;
    vip->pi_CurrentTrack = 0;
    SetRuntimeFlag(kRuntimeAutoMonitor, true);
    if (c.openBefore) {
      ASSERT_EQ(OpenInputMonitoring(vip, 44100), 1);
    }
    Send(34131);
    ASSERT_EQ(t->si_InputDevice, 1);
    EXPECT_GE(second->opens.load(), 1);
    EXPECT_FALSE(IsInputMonitoringActive());
    EXPECT_NE(RuntimeFlags.load() & kRuntimeMonitorFailed, 0u) << "the failure is not shown";
    EXPECT_EQ(RecordUnits()[0].device, nullptr);
    EXPECT_EQ(RecordUnits()[1].device, nullptr);
    first->opens = 0;
    Send(34130);
    EXPECT_EQ(t->si_InputDevice, 0);
    EXPECT_EQ(first->opens.load(), 1);
    EXPECT_TRUE(IsInputMonitoringActive()) << "the working input stays unmonitored";
    CloseInputMonitoring(vip);
    CloseAllRecordUnits();
    SetRuntimeFlag(kRuntimeAutoMonitor, false);
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
  StopRecordWorkerThread();
  SetRecordMessagePump(nullptr);
}

// The marker of a numbered-marker popup: the cursor goes to it and the
// section follows when the marker lies outside.
TEST_F(DocTransportTest, TheMarkerPopupsGetMarkerBringsTheMarkerIntoSight) {
  const int64_t length = 700LL * 44100;
  ProjektInfo* vip = Windowed(Arrangement("getmarker", 1, 44100, length));
  Send(33145);  // one second across
  const ViewMapping* m = GetActiveMapping(vip);
  ASSERT_NE(m, nullptr);
  Range(vip, 600LL * 44100, 600LL * 44100);
  SetPopupCommandKind(kPopupNumberedMarker, 2);  // marker "3"
  Send(39711);
  ASSERT_NE(FindNumberedMarker(vip, 3, 0), nullptr);
  Range(vip, 0, 0);
  SectionToStart(vip);
  ASSERT_LT(m->vm_Last, 600LL * 44100);
  SetPopupCommandKind(kPopupNumberedMarker, 2);
  Send(39710);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 600LL * 44100);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 600LL * 44100);
  EXPECT_LE(m->vm_First, 600LL * 44100);
  EXPECT_GE(m->vm_Last, 600LL * 44100);
  SetPopupCommandKind(kPopupNumberedMarker, 5);  // no marker "6"
  const RangeInfo kept = vip->pi_RangeInfo;
  Send(39710);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, kept.ri_Left);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The record channel and the take changed from the menus while the armed
// track's input is open: the recording started from the menu afterwards
// takes the new channel alone and names its take by the new number.
TEST_F(DocTransportTest, ARecordingAfterTheChannelAndTakeChangeTakesBoth) {
  const TakeNameState kept = GetTakeNameState();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rx-docrec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  GetRecordTransportSettings().recordFolder = folder.string() + "/";
  // Left and right differ everywhere, so a wrong channel shows.
  constexpr int64_t kFrames = 20 * 4096;
  importtest::WavSpec spec;
  spec.channels = 2;
  spec.data.resize(static_cast<size_t>(kFrames * 4));
  auto value = [](int64_t f, int c) { return static_cast<int16_t>(c == 0 ? (f % 20000) - 10000 : 12000 - (f % 7000)); };
  for (int64_t f = 0; f < kFrames; ++f) {
    for (int c = 0; c < 2; ++c) {
      const int16_t x = value(f, c);
      std::memcpy(&spec.data[static_cast<size_t>(f * 4 + c * 2)], &x, 2);
    }
  }
  const std::string wav = (folder / "input.wav").string();
  const std::vector<uint8_t> bytes = importtest::BuildWav(spec);
  std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeFileInput(wav, o)}});
  bridge_->bridge.SetHasMainWindow(true);
  PumpRecordedBuffersFrom(&bridge_->bridge);

  ProjektInfo* vip = Windowed(Arrangement("chanrec", 1, 44100, 441000));
  SampleInfo* t = GetTrackByIndex(vip, 0);
  t->si_MixFlags |= kTrackRecordArmed;
  t->si_InputDevice = 0;
  t->si_InputMode = kInputStereo;
  std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "Chan");
  vip->pi_CurrentTrack = 0;
  vip->pi_PlayMode = 0;
  ASSERT_EQ(OpenInputMonitoring(vip, 44100), 1);
  Send(33371);  // the left channel
  ASSERT_EQ(t->si_InputMode, kInputLeft);
  vip->pi_TakeNumber = 4;
  GetTakeNameState() = TakeNameState{};
  GetTakeNameState().buffer = "Take04";
  Send(42191);
  ASSERT_STREQ(vip->pi_TakeName, "Take05");

  ASSERT_TRUE(Enabled(33217));
  Send(33217);
  ASSERT_TRUE(IsRecordingRunning());
  for (int i = 0; i < 12; ++i) {
    clock->Advance(4096);
    ASSERT_TRUE(WaitRecordWorkerIdle(2000));
    WaitPlaybackIdle(2000);
    ui::testing::Pump();
  }
  Send(33217);
  ASSERT_FALSE(IsRecordingRunning());
  ui::testing::Pump();

  ASSERT_EQ(t->si_ObjectCount, 1);
  const PlayListEntry* take = ListFirstAs<PlayListEntry>(&t->si_Objects);
  EXPECT_STREQ(take->ple_Name, "Take05");
  ASSERT_NE(take->ple_PI, nullptr);
  SampleInfo* recorded = ListFirstAs<SampleInfo>(&take->ple_PI->pi_Samples);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->si_Channels, 1) << "the left channel alone";
  ASSERT_GE(recorded->si_Size, 4096);
  WriteAllPagesForSI(nullptr, recorded, 0);
  std::vector<int16_t> got(4096);
  ASSERT_TRUE(ReadSampleValues(recorded, 0, got.data(), 4096 * 2));
  std::vector<int16_t> left(4096);
  for (int64_t f = 0; f < 4096; ++f) left[static_cast<size_t>(f)] = value(f, 0);
  EXPECT_EQ(got, left);

  FlushRecordWriteBehind();
  StopRecordWorkerThread();
  SetRecordMessagePump(nullptr);
  CloseInputMonitoring(vip);
  CloseAllRecordUnits();
  GetTakeNameState() = kept;
  GetRecordTransportSettings() = RecordTransportSettings{};
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// "Surround mode" needs a second track and "Track surround" a current one:
// without it the command does nothing and says so; with it the switch
// marks the arrangement modified.
TEST_F(DocCommandsTest, TheSurroundSwitchesNeedTheirTrackAndMarkTheChange) {
  const struct Case {
    uint32_t id;
    int tracks;
    int done;
  } cases[] = {{33796, 1, 0}, {33796, 2, 1}, {42332, 1, 1}, {33796, 3, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " with " + std::to_string(c.tracks) + " tracks");
    ProjektInfo* vip = Windowed(Arrangement(("surroundneed" + std::to_string(++n)).c_str(), c.tracks, 44100, 20000));
    vip->pi_Modified = 0;
    const DocCommandRow* row = FindDocCommand(c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(RunDocCommand(vip, *row, c.id), c.done);
    EXPECT_EQ(vip->pi_Modified, c.done);
    SampleInfo* track = c.id == 33796 ? GetTrackByIndex(vip, 1) : GetTrackByIndex(vip, GetCurrentTrack(vip));
    // Only the arrangement without a second track has none to route: every
    // command that was done routed its track.
    if (c.done) {
      ASSERT_NE(track, nullptr);
      EXPECT_NE(track->si_MixFlags & kTrackSurround, 0u);
    } else {
      EXPECT_EQ(track, nullptr);
    }
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      if (t != track) {
        EXPECT_EQ(t->si_MixFlags & kTrackSurround, 0u) << "no other track";
      }
    }
  }
}

// "Track surround" routes the current track through the surround panner
// and back, its live block made before the mix can see the routing, the
// item checked while it is on; "Surround mode" does so for the second
// track. A wave project has neither.
TEST_F(DocCommandsTest, TrackSurroundAndSurroundModeSwitchTheRouting) {
  ProjektInfo* vip = Windowed(Arrangement("surroundvip", 2, 44100, 20000));
  SampleInfo* current = GetTrackByIndex(vip, GetCurrentTrack(vip));
  ASSERT_NE(current, nullptr);
  SampleInfo* second = GetTrackByIndex(vip, 1);
  const struct Step {
    uint32_t id;
    SampleInfo* track;
    bool on;
  } steps[] = {{42332, current, true}, {42332, current, false}, {33796, second, true}, {33796, second, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.id) + (step.on ? " on" : " off"));
    EXPECT_TRUE(Enabled(step.id));
    Send(step.id);
    EXPECT_EQ((step.track->si_MixFlags & kTrackSurround) != 0, step.on);
    EXPECT_EQ(Checked(step.id), step.on);
    if (step.on) {
      const SurroundExtra* e = SurroundExtraOf(GetTrackSurroundSetup(step.track));
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->designRate, 44100);
    }
  }
  Windowed(Wave("surroundwave", 1000));
  EXPECT_FALSE(Enabled(42332));
  EXPECT_FALSE(Enabled(33796));
}

// The set-up and object files from the menu: the mixer set-up (with and
// without its snapshots) and the current track's effects are written where
// the dialog says with their own extension and read back onto another
// arrangement; the selected objects only while some are selected.
TEST_F(DocCommandsTest, SetUpAndObjectFilesAreWrittenAndReadFromTheirCommands) {
  ProjektInfo* wave = Ramp("setupsrc", 4000);
  ProjektInfo* vip = Windowed(Arrangement("setups", 2));
  GetTrackByIndex(vip, 0)->si_MixSettings.volume = 1111;
  GetTrackByIndex(vip, 1)->si_MixSettings.volume = 2222;
  vip->pi_CurrentTrack = 1;
  struct Save {
    uint32_t id;
    const char* file;
    projectfile::ProjectFileKind kind;
  };
  for (const Save& c : {Save{39792, "desk.MIX", projectfile::ProjectFileKind::kMixer},
                        Save{39793, "shots.MIX", projectfile::ProjectFileKind::kMixer},
                        Save{39798, "strip.TRK", projectfile::ProjectFileKind::kTrackFx}}) {
    SCOPED_TRACE(c.id);
    const std::string path = Folder() + c.file;
    bridge_->bridge.QueueFileDialogAnswer({path.substr(0, path.size() - 4)});  // typed without the extension
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), c.kind);
    bridge_->bridge.ClearQuestions();
  }
  struct Load {
    uint32_t id;
    const char* file;
    int32_t first, second;  // the other arrangement's volumes after it
  };
  for (const Load& c : {Load{39795, "desk.MIX", 1111, 2222}, Load{39799, "strip.TRK", 1, 2222}}) {
    SCOPED_TRACE(c.id);
    ProjektInfo* other = Windowed(Arrangement(c.id == 39795 ? "setupmix" : "setuptrk", 2));
    GetTrackByIndex(other, 0)->si_MixSettings.volume = 1;
    GetTrackByIndex(other, 1)->si_MixSettings.volume = 2;
    other->pi_CurrentTrack = 0;
    bridge_->bridge.QueueFileDialogAnswer({Folder() + c.file});
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(GetTrackByIndex(other, 0)->si_MixSettings.volume, c.id == 39799 ? 2222 : c.first);
    EXPECT_EQ(GetTrackByIndex(other, 1)->si_MixSettings.volume, c.id == 39799 ? 2 : c.second);
    bridge_->bridge.ClearQuestions();
  }
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(Enabled(33373)) << "no object selected";
  o->ple_Flags |= kObjectSelected;
  EXPECT_TRUE(Enabled(33373));
  bridge_->bridge.QueueFileDialogAnswer({Folder() + "clips"});
  Send(33373);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(Folder() + "clips.OBJ", bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kObject);
  bridge_->bridge.ClearQuestions();
  ProjektInfo* target = Windowed(Arrangement("setupobj", 2));
  bridge_->bridge.QueueFileDialogAnswer({Folder() + "clips.OBJ"});
  ASSERT_TRUE(Enabled(33374));
  Send(33374);
  int placed = 0;
  for (int t = 0; t < 2; ++t) placed += GetTrackByIndex(target, t)->si_ObjectCount;
  EXPECT_EQ(placed, 1);
}

}  // namespace
}  // namespace rx
