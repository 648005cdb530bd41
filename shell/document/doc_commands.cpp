#include "shell/document/doc_commands.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effectui/rack/rack_commands.h"
#include "effectui/services/effect_dialog_commands.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/core/lists.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/compaction.h"
#include "engine/edit/crossfade_ops.h"
#include "engine/edit/channel_ops.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/loudness.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/normalise.h"
#include "engine/edit/object_markers.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/zero_cross.h"
#include "engine/services/strings.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_transport.h"
#include "engine/services/cd_markers.h"
#include "engine/edit/object_queries.h"
#include "engine/mixing/surround_commands.h"
#include "engine/mixing/surround_hooks.h"
#include "io/mixer/master_plugin_controls.h"
#include "io/mixer/mixer_frame.h"
#include "io/surround/surround_switch.h"
#include "engine/project/projects.h"
#include "engine/edit/edit_notify.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/import/convert.h"
#include "effectui/rack/audio_fx_page.h"
#include "engine/periphery/regroup.h"
#include "engine/project/tempprojects.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/progress.h"
#include "platform/base/folders.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown_commands.h"
#include "engine/import/exporter.h"
#include "platform/ui/win/shell.h"
#include "shell/settings/program_settings.h"
#include "shell/services/mixer_setup_dialog.h"
#include "shell/video/media_link_dialog.h"
#include "engine/storage/systembase.h"
#include "engine/project/undo.h"
#include "engine/services/project_engine.h"
#include "io/export/project_export.h"
#include "io/cd/cd_commands.h"
#include "io/services/surround_transitions.h"
#include "engine/project/project_io.h"
#include "io/formats/format_commands.h"
#include "effects/enhancers/fft_designer_effect.h"
#include "io/online/online_commands.h"
#include "io/plugins/plugin_commands.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/app/use_counts.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "shell/dialogs/arrangement_removal.h"
#include "shell/dialogs/project_info_pages.h"
#include "engine/core/time_units.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/cd_marker_commands.h"
#include "shell/document/device_commands.h"
#include "shell/document/service_commands.h"
#include "shell/document/object_edit_commands.h"
#include "shell/document/edit_state_commands.h"
#include "shell/document/navigation_commands.h"
#include "shell/document/noise_print_command.h"
#include "shell/dialogs/bounce_dialog.h"
#include "shell/dialogs/number_dialog.h"
#include "shell/document/file_commands.h"
#include "shell/document/forwarded_commands.h"
#include "shell/document/loop_cut_commands.h"
#include "shell/document/join_request.h"
#include "shell/editdialogs/cd_text_dialog.h"
#include "shell/editdialogs/remove_silence_dialog.h"
#include "shell/editdialogs/silence_markers_dialog.h"
#include "shell/editdialogs/strip_silence_dialog.h"
#include "io/cd/cd_layout.h"
#include "shell/editdialogs/toc_dialog.h"
#include "shell/document/mixer_commands.h"
#include "shell/document/popup_commands.h"
#include "shell/document/track_fold_commands.h"
#include "shell/document/transport_commands.h"
#include "shell/document/vel4_doc.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/ini_access.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/markers.h"
#include "shell/document/resample_commands.h"
#include "shell/view/caption_status.h"
#include "shell/view/envelope_edit.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/wizards/wizard_commands.h"

namespace rx {

namespace {

bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }
bool IsPlainVirtual(const ProjektInfo* p) { return IsVirtual(p) && !IsWaveEdit(p); }

// Input monitoring of an arrangement pauses while a long run takes the
// machine (and comes back when the project is still open afterwards).
class MonitoringPause {
 public:
  explicit MonitoringPause(ProjektInfo* p)
      : project_(IsVirtual(p) && (RuntimeFlags.load() & kRuntimeAutoMonitor) != 0 ? p : nullptr) {
    if (project_ != nullptr) (void)CloseInputMonitoring(project_);
  }
  ~MonitoringPause() {
    if (project_ != nullptr && IsValidVip(project_)) (void)OpenInputMonitoring(project_, project_->pi_Rate);
  }
  MonitoringPause(const MonitoringPause&) = delete;
  MonitoringPause& operator=(const MonitoringPause&) = delete;

 private:
  ProjektInfo* project_;
};

// The wave project "save in other formats" works on: a wave project
// itself, or the source of an arrangement's selected object.
constexpr uint32_t kSampleNotBounced = 0x8;
ProjektInfo* FormatSource(ProjektInfo* p) {
  if (!IsPlainVirtual(p)) return p;
  const PlayListEntry* o = FindSelectedObject(p);
  if (o == nullptr || o->ple_SI == nullptr || (o->ple_SI->si_Flags & kSampleNotBounced) != 0) return nullptr;
  return o->ple_PI;
}

// The loudness adaption's question, its Cancel button and the "Flags5"
// bit of its don't-ask-again box.
constexpr int kLoudnessQuestionId = 2132, kCancelButtonId = 21368;
constexpr uint32_t kFlags5NoLoudnessQuestion = 0x800;

// The project flag of an arrangement whose crossfade is being edited.
constexpr uint32_t kPiCrossfadeEditing = 0x20000;
// "UndoFlags" bit 0: undo of arrangements on.
bool ArrangementUndoOn() { return (GetWaveUndoSettings().undoFlags & 0x1) != 0; }

int ExportShownProject(ProjektInfo* p, int kind) {
  const int done = ExportProjectToFile(p, kind);
  ProcessRunFlag.store(1);
  return done;
}

// A program-wide switch that the user toggles and nothing else reads.
bool g_unreadSwitch = false;

// The items that show the monitoring of the other program's recording
// modes; this program never offers them.
bool IsForeignMonitoringItem(uint32_t id) {
  return id == 39697 || id == 39699 || id == 39700 || id == 39719 || id == 42324;
}

bool CanSplitStereo(ProjektInfo* p);

// Asks one of the document's enabling rules what it says for the project.
class RuleProbe : public CCmdUI {
 public:
  bool enabled = true;
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(const char*) override {}
};
template <typename Rule, typename... Options>
bool Ask(Rule rule, const ProjektInfo* p, Options... options) {
  RuleProbe probe;
  rule(p, &probe, options...);
  return probe.enabled;
}

// The rules of the rows marked special that this document decides; the
// others stay as the framework leaves them (enabled).
// The first object of the first track that has one; null for none.
PlayListEntry* FirstObject(ProjektInfo* p) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects)) return o;
  }
  return nullptr;
}

bool SpecialRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  if (IsForeignMonitoringItem(id)) return false;
  if (id >= kPopupCommandFirst && id <= kPopupCommandLast) {
    bool decided = false;
    const bool on = IsPopupCommandChecked(id, &decided);
    if (decided) check(on);
    return IsPopupCommandEnabled();
  }
  if (IsTransportCommand(id)) return TransportCommandRule(p, id, ui);
  if (IsMixerCommand(id)) return MixerCommandRule(p, id, ui, Ask(EnableIfVirtualProjekt, p, 1));
  if (IsFileCommand(id)) return FileCommandRule(p, id, ui, Ask(EnableIfVirtualProjekt, p, 1));
  if (IsDeviceListCommand(id)) return DeviceListCommandRule(p, id, ui);
  if (IsNavigationCommand(id)) return NavigationCommandRule(p, id, ui);
  if (IsTrackFoldCommand(id)) return TrackFoldCommandRule(p, id, ui, Ask(EnableIfVirtualProjekt, p, 1));
  if (IsEditStateCommand(id)) return EditStateCommandRule(p, id, ui, Ask(EnableIfVirtualProjekt, p, 1));
  if (IsCdMarkerCommand(id)) return CdMarkerCommandRule(p, id, ui);
  if (IsObjectEditCommand(id)) return ObjectEditCommandRule(p, id, ui);
  if (IsServiceCommand(id)) return ServiceCommandRule(p, id, ui);
  if (IsForwardedCommand(id)) return ForwardedCommandRule(p, id, ui);
  if ((id >= 39710 && id <= 39712) || (id >= 39733 && id <= 39740) || id == 42328) {
    if (id >= 39733 && ui != nullptr) {
      const uint32_t bits[] = {0x1, 0, 0x20, 0x40, 0x2000, 0x1000, 0x8000, 0x4000};
      const uint32_t bit = id == 42328 ? 0x10000 : bits[id - 39733];
      ui->SetCheck((SnapshotOptionWord(PopupCommandKind()) & bit) != 0 ? 1 : 0);
    }
    return IsPopupSubjectCommandEnabled(id);
  }
  // The effect section's file and reset commands need a bound chain.
  if (id == 33773 || id == 33774 || id == 33946 || id == 33947 || id == 33949) return AudioFXPageHasChain();
  // The effect pages of the selected object (the object editor opens them).
  if ((id >= 34443 && id <= 34454) || id == 39919 || id == 42333 || id == 42334) {
    const PlayListEntry* o = IsPlainVirtual(p) ? FindSelectedObject(p) : nullptr;
    return o != nullptr && o->ple_SI != nullptr && (o->ple_SI->si_Flags & kSampleNotBounced) == 0;
  }
  const bool plainVirtual = IsPlainVirtual(p);
  const bool objectSelected = plainVirtual && CountSelectedObjects(p, 0, 0) > 0;
  // The plug-in slots of the selected object and of the current track only
  // mean something in an arrangement that has one; no slot holds a plug-in
  // this version could have inserted, so none is checked.
  if (id >= 36761 && id <= 36775) {
    int32_t track = -1;
    check(false);
    return plainVirtual && FindSelectedTrackObject(p, &track, 0) != nullptr;
  }
  if (id >= 36781 && id <= 36799) {
    check(false);
    return plainVirtual && GetTrackByIndex(p, GetCurrentTrack(p)) != nullptr;
  }
  switch (id) {
    case 42027: {
      int32_t track = -1;
      check(!HasActiveSurroundTransition(plainVirtual ? FindSelectedTrackObject(p, &track, 0) : nullptr));
      return true;
    }
    // The selection commands, and those that work on the objects the
    // arrangement has or has selected.
    case 32940: case 32941: case 33951: return plainVirtual;
    case 32942: case 33973: {
      if (!plainVirtual || (p->pi_Flags & kPiCrossfadeEditing) != 0) return false;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
        if (ListFirstAs<PlayListEntry>(&t->si_Objects) != nullptr) return true;
      }
      return false;
    }
    case 33941: return plainVirtual && JoinSplitObjects(p, 1) == 1;
    case 33676: {
      const bool open = objectSelected && (p->pi_Flags & kPiCrossfadeEditing) == 0;
      check(open && MuteSelectedObjects(p, 2) == 1);
      return open;
    }
    case 33597: case 33642: {  // the first selected object's crossfade: asymmetric, on
      const PlayListEntry* o = objectSelected ? FindSelectedObject(p) : nullptr;
      check(o != nullptr && (o->ple_Flags & (id == 33597 ? kObjCrossfadeAsymmetric : kObjectAutoCrossfade)) != 0);
      return o != nullptr;
    }
    case 39741: case 39742: return objectSelected;
    case 32814: return IsVirtual(p) && GetClipProjekt(kProjektVirtual) != nullptr;
    case 33383: return Ask(EnableIfVirtualProjekt, p, 0);
    case 32973: {  // the object editor: a project with an object
      check(IsObjectEditorOpen());
      for (SampleInfo* t = p != nullptr ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr; t; t = ListNextAs(t)) {
        if (ListFirstAs<PlayListEntry>(&t->si_Objects) != nullptr) return true;
      }
      return false;
    }
    case 33596:  // the crossfade-editing mode shows; the command does nothing
      check(p != nullptr && (p->pi_Flags & kPiCrossfadeEditing) != 0);
      return IsVirtual(p);
    case 34455: {  // the object's effect rack
      if (IsWaveEdit(p)) return true;
      const PlayListEntry* o = IsPlainVirtual(p) ? FindSelectedObject(p) : nullptr;
      return o != nullptr && o->ple_SI != nullptr && (o->ple_SI->si_Flags & (kSampleNotBounced | 0x8000)) == 0;
    }
    case 32809:  // an object from the wave project active before
      return Ask(EnableIfVirtualProjekt, p, 1) && GetPreviousActiveWaveProject() != nullptr;
    case 32873:  // normalise: a wave, a wave's view or an arrangement with objects, not while recording
      if (IsRecordingRunning() || p == nullptr) return false;
      if (!IsPlainVirtual(p)) return true;
      return FirstObject(p) != nullptr;
    case 39691: {  // loudness adaption: an arrangement with objects
      if (!IsPlainVirtual(p)) return false;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
        if (ListFirstAs<PlayListEntry>(&t->si_Objects) != nullptr) return true;
      }
      return false;
    }
    case 33266:  // normalise the objects (or a wave project) to the hot-key level
      if (IsPlainVirtual(p)) return p->pi_Length > 0 && CountSelectedObjects(p, 1, 1) > 0;
      return IsWave(p) && p->pi_Length > 0 && (p->pi_Flags & kPiReadOnlyData) == 0;
    case 32968:  // undo
      if (IsWave(p)) return CanUndoRangeStep(p) != 0;
      if (IsVirtual(p)) {
        return ArrangementUndoOn() && p->pi_UndoPosition + 1 < p->pi_UndoCount &&
               (p->pi_Flags & kPiCrossfadeEditing) == 0;
      }
      return false;
    case 32969:  // redo
      if (IsWave(p)) return CanRedoRangeStep(p) != 0;
      if (IsVirtual(p)) return ArrangementUndoOn() && p->pi_UndoPosition > 0;
      return true;
    case 32960: return !IsRecordingRunning() && IsPlainVirtual(p);
    case 33155: return GetSelectedCdMarker(p) != nullptr;
    case 33183: return p != nullptr && (p->pi_Flags & kPiCrossfadeEditing) == 0;  // no burning while crossfades are edited
    // The exports: nothing while recording; a wave project needs content.
    case 33003: case 33269: case 33518: case 33554: case 33555: case 33558: case 33726: case 39688: case 42240:
      return p != nullptr && !IsRecordingRunning() && (IsVirtual(p) || Ask(EnableIfWaveProjektHasContent, p, 0));
    // A track's plug-in editor, the surround editor and surround mode belong
    // to an arrangement's tracks.
    case 33796:  // checked while the second track plays through the panner
      check(SwitchSurroundMode(p, -2) != 0);
      return Ask(EnableIfVirtualProjekt, p, 1);
    case 42332: {  // "Track surround": the current track's routing
      SampleInfo* track = IsVirtual(p) ? GetTrackByIndex(p, GetCurrentTrack(p)) : nullptr;
      check(track != nullptr && SetTrackSurround(p, track, -2, 0) != 0);
      return track != nullptr;
    }
    case 33437: case 33536: return Ask(EnableIfVirtualProjekt, p, 1);
    case 32921:  // the object editor's view of an arrangement
      if (IsWave(p)) check(false);
      return !IsWave(p);
    case 39747:  // the crossfade editor's option, while a crossfade is edited
      check(IsCrossfadeEditorOptionOn());
      return p != nullptr && (p->pi_Flags & kPiCrossfadeEditing) != 0;
    case 33004: return !IsRecordingRunning() && Ask(EnableIfWaveProjektHasContent, p, 0);
    case 33234: return CanTakeNoisePrint(p);
    case 33538: return CanSplitStereo(p);
    case 33272:
      check(!g_unreadSwitch);
      return true;
    case 32912:
      return IsWave(p) && p->pi_Length > 0 && p->pi_Mode == 2 && Ask(EnableIfNotWriteProtected, p);
    case 32913:  // join two mono projects, and a mono project to two tracks
    case 32916: {
      const SampleInfo* first = IsWave(p) ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr;
      return first != nullptr && p->pi_Length > 0 && p->pi_Mode == 1 && (first->si_Flags & kSiStereo) == 0 &&
             Ask(EnableIfNotWriteProtected, p);
    }
    case 32915:
      return IsWave(p) && p->pi_Length > 0 && p->pi_Mode == 2 && Ask(EnableIfNotWriteProtected, p);
    case 33262:  // to 16 bits: a float project
    case 33263: {  // to float: a 16-bit project
      const SampleInfo* first = IsWave(p) ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr;
      if (first == nullptr || p->pi_Length <= 0) return false;
      return id == 33262 ? first->si_Width == 4 : first->si_Bits == 16;
    }
    case 32934: return p != nullptr && Ask(EnableIfNotWriteProtected, p);
    case 33890:
      check(IsWave(p));
      return IsWave(p) || IsWaveEdit(p);
    case 33063: return p != nullptr && p->pi_RangeInfo.ri_Left != p->pi_RangeInfo.ri_Right;
    case 33296: return IsPlainVirtual(p) || Ask(EnableIfWaveProjektEditable, p, 1);
    case 33297: return IsVirtual(p) ? Ask(EnableIfVirtualRangeMarked, p) : Ask(EnableIfWaveProjektEditable, p, 0);
    case 32984:
      if (IsRecordingRunning()) return false;
      if (IsPlainVirtual(p)) return FormatSource(p) != nullptr;
      return Ask(EnableIfWaveProjektHasContent, p, 1);
    case 32787: case 32788: case 32789:
      check(p != nullptr && p->pi_Displays == static_cast<int32_t>(id - 32786));
      return true;
    case 32781:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == 0 && p->pi_RangeInfo.ri_Right == p->pi_Length);
      return true;
    case 32782:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == 0 && p->pi_RangeInfo.ri_Right == 0);
      return true;
    case 32783:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == p->pi_Length && p->pi_RangeInfo.ri_Right == p->pi_Length);
      return true;
    default:
      break;
  }
  return true;
}

bool RuleAllows(ProjektInfo* p, const DocCommandRow& row, uint32_t id, CCmdUI* ui) {
  if (IsForeignMonitoringItem(id)) return false;
  switch (row.rule) {
    case DocRule::kAlways: case DocRule::kNoAction: return true;
    case DocRule::kSpecial: return SpecialRule(p, id, ui);
    case DocRule::kDisabled: return false;
    case DocRule::kProcessable: return Ask(EnableIfProcessable, p);
    case DocRule::kObjectProcessable: return Ask(EnableIfObjectProcessable, p);
    case DocRule::kObjectsSelected: return Ask(EnableIfObjectsSelected, p);
    case DocRule::kVirtualRangeMarked: return p != nullptr && Ask(EnableIfVirtualRangeMarked, p);
    case DocRule::kVirtual: return Ask(EnableIfVirtualProjekt, p, 0);
    case DocRule::kVirtualNotWaveEdit: case DocRule::kPlainVirtual: return Ask(EnableIfVirtualProjekt, p, 1);
    case DocRule::kWaveEditable: return Ask(EnableIfWaveProjektEditable, p, 0);
    case DocRule::kWaveEditableOrWaveEdit: return Ask(EnableIfWaveProjektEditable, p, 1);
    case DocRule::kNotWave: return p != nullptr && !IsWave(p) && !IsWaveEdit(p);
    case DocRule::kNotWriteProtected: return p != nullptr && Ask(EnableIfNotWriteProtected, p);
    case DocRule::kCrossfadeEditing: return p != nullptr && (p->pi_Flags & kPiCrossfadeEditing) != 0;
  }
  return true;
}

// The command of an area this version does not have: its own entry refuses.
int RunInArea(ProjektInfo* p, DocArea area, uint32_t id) {
  const int i = static_cast<int>(id);
  switch (area) {
    case DocArea::kEffectDialogs: return RunEffectDialogCommand(p, i);
    case DocArea::kEffectRack: return RunRackCommand(p, i);
    case DocArea::kPlugins: return RunPluginCommand(p, i);
    case DocArea::kSurround:
      if (id == 42027 || id == 42040) return ChooseSurroundTransition(p, id == 42027 ? -1 : -2);
      if (id == 42044) return ChooseCopyTransitionToAll(p);
      // Shift on "Surround mode" exports the first two tracks as a
      // transition, for those who set the option up to make transitions.
      if (id == 33796 && ShellOptionValue(kOptionSaveSurroundTransitions) != 0 && ::GetKeyState(VK_SHIFT) < 0)
        return WriteSurroundTransition(p);
      if (id == 33796 || id == 42332) {
        SampleInfo* track = id == 33796 ? GetTrackByIndex(p, 1) : GetTrackByIndex(p, GetCurrentTrack(p));
        if (track == nullptr || !IsVirtual(p)) return 0;
        (void)SetTrackSurround(p, track, -1, 0);
        if (p->pi_Modified == 0) p->pi_Modified = 1;
        UpdateMixerAll(p);
        RedrawArrangement(p);
        return 1;
      }
      return RunSurroundCommand(p, i);
    case DocArea::kObjectEditor: return RunObjectEditorCommand(p, i);
    case DocArea::kFormats: return RunFormatCommand(p, i);
    case DocArea::kCd: return RunCdCommand(p, i);
    case DocArea::kWizards: return RunWizardCommand(p, i);
    case DocArea::kOnline: return RunOnlineCommand(p, i);
    case DocArea::kNone: break;
  }
  return 0;
}

void Refresh(ProjektInfo* p, int changedLayout) {
  if (changedLayout) (void)RefreshProjectWindow(p, 0);
  else RedrawArrangement(p);
}

// "Das Arrangement hat eine Länge von ..." counts CD seconds (44100 per
// second) whatever the project's rate: the figures are for a CD.
void ShowArrangementLength(ProjektInfo* p) {
  const int64_t length = GetVipEndPosition(p, 0);
  char text[256];
  std::snprintf(text, sizeof text,
                "Das Arrangement hat eine L\xC3\xA4nge von %lld Samples, das entspricht %lld Sekunden, "
                "entspricht %lld Minuten",
                static_cast<long long>(length), static_cast<long long>(length / 44100),
                static_cast<long long>(length / 2646000));
  ShowMessageText(text, 0x40);
}

// An object of the wave project the user worked in before, on the track
// under the arrangement's range at its start: the wave's marked range, or
// all of it when nothing is marked. One undo step.
int NewObjectFromPreviousWave(ProjektInfo* p) {
  if (!IsPlainVirtual(p)) return 0;
  ProjektInfo* source = GetPreviousActiveWaveProject();
  if (source == nullptr || source->pi_Window == nullptr) return 0;
  RangeInfo& r = source->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) {
    r.ri_Left = 0;
    r.ri_Right = source->pi_Length;
  }
  // Objects are made of the active wave project.
  ProjektInfo* active = GetActiveProject();
  SetActiveProject(source);
  PlayListEntry* o = InsertNewObject(p, p->pi_RangeInfo.ri_Left, GetRangeTrack(p), 0, 0, 0, source->pi_Name, 1, nullptr,
                                     kFadeDefaults, 1);
  SetActiveProject(active);
  if (o == nullptr) return 0;
  (void)CreateUndoProjekt(p, 542, 0, 0, 0);
  NotifyObjectChanged(p, nullptr, 1);
  (void)RefreshProjectWindow(p, 1);
  return 1;
}

// The CD track starts of the project with where each lies and how long its
// track runs (the last one up to the arrangement's end).
void ShowCdTrackList(ProjektInfo* p) {
  std::vector<const MarkerListEntry*> tracks;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) tracks.push_back(m);
  }
  char line[1024];
  std::snprintf(line, sizeof line, "Das VIP hat %ld TrackMarker\n\n", static_cast<long>(tracks.size()));
  std::string text = line;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const MarkerListEntry* m = tracks[i];
    const int64_t end = i + 1 < tracks.size() ? tracks[i + 1]->ml_Position : GetVipEndPosition(p, 0);
    char label[32];
    std::snprintf(label, sizeof label, "T:%2ld", static_cast<long>(i + 1));
    std::snprintf(line, sizeof line, "%s\t%s\t%s\tLen:%s\n", label, FormatPositionInProjektUnit(p, m->ml_Position).c_str(),
                  m->ml_Name != nullptr ? m->ml_Name : "", FormatPositionInProjektUnit(p, end - m->ml_Position).c_str());
    // The list is one message of at most 10000 characters.
    if (text.size() + std::strlen(line) >= 10000) break;
    text += line;
  }
  ShowMessageText(text.c_str(), 0x40);
}

// Wave-project edits refuse write-protected projects first, with their
// messages; an edit that may also run on a wave view passes that view.
bool WaveWritable(ProjektInfo* p, int allowWaveView) { return CheckWaveProjektWritable(p, allowWaveView) != 0; }
bool Writable(ProjektInfo* p, int refuseVirtual) { return CheckProjektWritable(p, 1, refuseVirtual) != 0; }
int Done(EditOutcome o) { return o == EditOutcome::kDone || o == EditOutcome::kStopped ? 1 : 0; }

// Offline effects written into the samples; kinds without a dialog of
// their own in this version run with their stored settings.
int ApplyEffect(ProjektInfo* p, int kind) { return ApplyEffectDestructive(p, kind, 0, 0, 0, nullptr); }

// The silence command keeps the channel the project's state restricts
// editing to.
int SilenceChannelMode(const ProjektInfo* p) {
  return (p->pi_Flags2 & kPi2OnlyRight) ? 1 : (p->pi_Flags2 & kPi2OnlyLeft) ? 2 : 0;
}

// Toggles a bit of a settings word (and shows it checked while set).
void ToggleSettingsBit(int word, uint32_t bit) { SetSettingsFlags(word, GetSettingsFlags(word) ^ bit); }

// The selected points of envelopes first..last of an arrangement go, in one
// undo step. 0 when none was selected (nothing changed, no step).
constexpr ArrStepText kDeletePointsStep{565, "Erase automation curves"};
int DeleteEnvelopePoints(ProjektInfo* p, int first, int last) {
  bool selected = false;
  for (int c = first; c <= last; ++c) selected = selected || HasSelectedEnvelopePoint(p, c);
  if (!selected) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  for (int c = first; c <= last; ++c) (void)DeleteSelectedEnvelopePoints(p, c);
  ++p->pi_ChangeCount;
  (void)step.Commit(kDeletePointsStep);
  RedrawArrangement(p);
  return 1;
}

// The CD marker the user picked goes, one undo step in an arrangement (a
// wave project keeps no undo step for markers).
constexpr ArrStepText kEraseMarkerStep{573, "Erase Marker"};
constexpr ArrStepText kDefineMarkerStep{kDefineMarkerUndoText, "Define Marker"};
int DeleteCdMarkerStep(ProjektInfo* p) {
  if (GetSelectedCdMarker(p) == nullptr) return 0;
  if (!IsVirtual(p)) {
    (void)DeleteSelectedCdMarker(p);
    RedrawArrangement(p);
    return 1;
  }
  ArrangementEditStep step;
  if (!step.BeginWithMarkers(p)) return 0;
  (void)DeleteSelectedCdMarker(p);
  (void)step.Commit(kEraseMarkerStep);
  RedrawArrangement(p);
  return 1;
}

// Delete in its forms (Delete 0x22, the mixer's 0x12, silence in an
// arrangement 2): in an arrangement selected curve points go before
// anything else, then the CD marker the user picked, then the selected
// objects (with nothing marked), then the range.
int DeleteCommand(ProjektInfo* p, uint32_t options) {
  if (IsVirtual(p) && DeleteEnvelopePoints(p, 0, 3) != 0) return 1;
  if (GetSelectedCdMarker(p) != nullptr) return DeleteCdMarkerStep(p);
  if (CountSelectedObjects(p, 0, 0) > 0 && p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right) {
    return RunObjectCommand(p, 32819);
  }
  return DeleteRange(p, 21303, options);
}

// The windows of the wave projects go to icons (33040): a wave project an
// arrangement's wave view shows takes that window down instead; or they
// are hidden (33237), the wave views of arrangements with them. The clip
// goes with them either way.
void ShowFrame(ProjektInfo* p, int show) {
  auto* frame = p != nullptr ? static_cast<CWnd*>(p->pi_Window) : nullptr;
  if (frame != nullptr && ::IsWindow(frame->m_hWnd)) frame->ShowWindow(show);
}

int ShowWaveWindows(int show) {
  if (SysBase == nullptr) return 0;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    if (show == SW_MINIMIZE && (w->pi_StateFlags & kPiStateTemporary) != 0) continue;
    ProjektInfo* view = show == SW_MINIMIZE ? periphery::FindVipForWaveProjekt(w) : nullptr;
    ShowFrame(view != nullptr ? view : w, show);
  }
  if (show == SW_HIDE) {
    for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
      if (IsWaveEdit(v)) ShowFrame(v, show);
    }
  }
  ShowFrame(GetClipProjekt(kProjektVirtual), show);
  return 1;
}

// The overviews of the project are built again from its samples; an
// arrangement rebuilds those of the wave projects it uses. Escape stops
// between projects.
int RebuildPeaks(ProjektInfo* p) {
  StopPlayback(17);
  if (IsVirtual(p)) {
    MonitoringPause pause(p);
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w && ProcessRunFlag.load() != 0;
         w = ListNextAs(w)) {
      if (!IsProjektUsedByVip(p, w)) continue;
      BuildUpperPeakLevels(w, 0, w->pi_Length, 1);
      RedrawArrangement(w);
    }
  } else if (WaveWritable(p, 0)) {
    BuildUpperPeakLevels(p, 0, p->pi_Length, 1);
  } else {
    return 0;
  }
  RedrawArrangement(p);
  return 1;
}

using Handler = int (*)(ProjektInfo*, uint32_t id);

// Esc pressed during a long run: the question whether to stop it; Cancel
// stops the run.
int AskWhetherToAbort() {
  if (AbortAllowed.load() == 0) return 0;
  const int go = TwoReqTexts(ResString(675, "Abort the process ?").c_str(), ResString(21247, "Continue").c_str(),
                             ResString(21248, "Cancel").c_str(), nullptr, 0);
  if (go != 1) ProcessRunFlag.store(0);
  return 1;
}

// The wave project's samples as a raw dump in a file the user names; Esc
// may stop the writing.
int ExportDumpCommand(ProjektInfo* p) {
  if (!IsWave(p)) {
    (void)ShowMessageId(kTextOnlyWaveProjects, 0);
    return 0;
  }
  MonitoringPause pause(p);
  AbortAllowedScope abortable;
  ProcessRunFlag.store(1);
  const int done = ExportProjektDump(p, nullptr);
  ProcessRunFlag.store(1);
  return done;
}

// A folder of the settings opened in the desktop's file manager; nothing
// else is done to this or any other program's windows.
int OpenFolderWindow(std::string folder) {
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (folder.empty()) return 0;
  if (folder.back() != '/') folder += '/';
  if (reinterpret_cast<uintptr_t>(::ShellExecute(nullptr, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
    ShowMessageText(("The folder:\n" + folder + "\ncould not be opened.").c_str(), 0x30);
    return 0;
  }
  return 1;
}

// The project that holds the stereo samples a split works on: a wave
// project, the source of the first selected object, or a wave view's wave.
ProjektInfo* StereoSplitSource(ProjektInfo* p) {
  if (IsWave(p)) return p;
  if (IsWaveEdit(p)) return p->pi_LinkedWaveProjekt;
  const PlayListEntry* o = IsPlainVirtual(p) ? FindSelectedObject(p) : nullptr;
  return o != nullptr ? o->ple_PI : nullptr;
}

bool CanSplitStereo(ProjektInfo* p) {
  if (p == nullptr || IsRecordingRunning() || p->pi_Length <= 0) return false;
  if (IsPlainVirtual(p)) {
    const PlayListEntry* o = FindSelectedObject(p);
    return o != nullptr && o->ple_SI != nullptr && o->ple_SI->si_Channels == 2;
  }
  ProjektInfo* wave = StereoSplitSource(p);
  const SampleInfo* first = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (first == nullptr || first->si_Channels != 2) return false;
  return !IsWave(p) || Ask(EnableIfNotWriteProtected, p);
}

// The two channels of the range (nothing marked: of the whole project)
// become two mono projects; an arrangement splits its selected object.
int SplitStereoCommand(ProjektInfo* p) {
  if (!CanSplitStereo(p)) return 0;
  MonitoringPause pause(p);
  ProjektInfo* target = IsWaveEdit(p) ? p->pi_LinkedWaveProjekt : p;
  const RangeInfo& r = p->pi_RangeInfo;
  int64_t start = std::min(r.ri_Left, r.ri_Right), end = std::max(r.ri_Left, r.ri_Right);
  if (start == end) {
    start = 0;
    end = target->pi_Length;
  }
  AbortAllowedScope abortable;
  ProcessRunFlag.store(1);
  const int ram = (target->pi_FileFlags & kSiRam) != 0 ? 1 : 0;
  const int done = SplitStereoProjekt(target, start, end, 0, 0, ram, nullptr, nullptr);
  if (done != 0 && p->pi_VisibleEndChannels[0] == 1 && ProcessRunFlag.load() != 0) ZoomOutVertical(p);
  ProcessRunFlag.store(1);
  return done;
}

// The project as a wave file for the sampler's user zones: an arrangement
// is mixed down into it (its marked range, or all of it when nothing is
// marked), a wave project written as a copy.
int ExportForSampler(ProjektInfo* p) {
  if (p == nullptr) return 0;
  MonitoringPause pause(p);
  std::string folder = JoinPath(platform::DataFolder(), "Sampler Instruments/UserZones/");
  (void)CreateFolderPath(folder);
  std::string name = p->pi_Name;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  name += ".wav";
  std::string path;
  if (ShowFileDialog(21276, folder, name, "", 21265, kFileDialogSave | kFileDialogAskReplace, nullptr, &path) == 0 ||
      path.empty())
    return 0;
  if (IsVirtual(p)) {
    const bool whole = p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right;
    ProjektInfo* bounced = BounceQuietly(p, path.c_str(), whole ? 1 : 0, 0, 0, nullptr, 0, 0, 3, 64);
    if (bounced == nullptr) return 0;
    CloseBounceKeepingFile(bounced, path);
    return 1;
  }
  AbortAllowedScope abortable;
  ProcessRunFlag.store(1);
  const int done = ExportAsWave(p, 0, path.c_str(), nullptr);
  ProcessRunFlag.store(1);
  return done;
}

struct OwnCommand {
  uint32_t first, last;
  Handler run;
};

// The document's own handlers, sorted by id. The view answers its zoom,
// scroll and jump commands before the document sees them.
constexpr OwnCommand kOwn[] = {
    {32779, 32783, [](ProjektInfo* p, uint32_t id) {
       switch (id) {
         case 32779: MoveRangeLeft(p, 5, 0, 0); break;
         case 32780: MoveRangeRight(p, 5, 0, 0); break;
         case 32781: MoveRangeRight(p, 7, 0, 0); break;
         case 32782: MoveRangeLeft(p, 6, 0, 0); break;
         default: MoveRangeRight(p, 6, 0, 0); break;
       }
       return 1;
     }},
    // The offline FFT filter and dehisser: their dialogs open on the marked
    // range, and OK processes it with undo.
    {226, 226, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxFftFilter); }},
    // Delete pressed in the mixer console is the console's: the arrangement
    // behind it keeps its range and objects.
    {32804, 32804, [](ProjektInfo* p, uint32_t id) {
       if (MixerHasKeyboard()) return MixerDeleteSelection(GetShownMixerProject(), id);
       return DeleteCommand(p, 0x22);
     }},
    {32806, 32806, [](ProjektInfo* p, uint32_t) { return IsPlainVirtual(p) || Writable(p, 1) ? ExtractRange(p) : 0; }},
    {32807, 32807, [](ProjektInfo* p, uint32_t) { return InsertSilence(p, -1, -1); }},
    {32809, 32809, [](ProjektInfo* p, uint32_t) { return NewObjectFromPreviousWave(p); }},
    {32810, 32810, [](ProjektInfo* p, uint32_t id) { return RunArrangementClipCommand(p, static_cast<int>(id)); }},
    {32811, 32811, [](ProjektInfo* p, uint32_t id) {
       const int done = RunArrangementClipCommand(p, static_cast<int>(id));
       // The rack's object page may still show an object that went into the clip.
       if (done) ShowProjectAudioFXPage(p);
       return done;
     }},
    {32812, 32813, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32814, 32814, [](ProjektInfo* p, uint32_t id) { return RunArrangementClipCommand(p, static_cast<int>(id)); }},
    {32815, 32815, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32817, 32819, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32864, 32864, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32867, 32867, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? SilenceRange(p, SilenceChannelMode(p)) : 0; }},
    {32868, 32868, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(ScaleRangeAmplitude(p, -1)) : 0; }},
    {32869, 32869, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(ScaleRangeAmplitude(p, 1)) : 0; }},
    {32870, 32870, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(InvertPhaseRange(p, 3)) : 0; }},
    {32871, 32871, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxReverse); }},
    {32872, 32872, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(FadeRange(p)) : 0; }},
    {32873, 32873, [](ProjektInfo* p, uint32_t) {
       RecordUsageEvent("Object Normalization.fct");
       // An arrangement without a selection normalises its first object.
       if (IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) == 0) {
         if (PlayListEntry* first = FirstObject(p)) SelectObject(p, first, 1, 1);
       }
       return ApplyEffect(p, kFxNormalise);
     }},
    {32877, 32880, [](ProjektInfo* p, uint32_t id) {
       static constexpr int kKinds[] = {kZeroStartNext, kZeroEndNext, kZeroStartPrevious, kZeroEndPrevious};
       return SnapRangeToZeroCrossing(p, kKinds[id - 32877], 1) ? 1 : 0;
     }},
    {32908, 32908, [](ProjektInfo* p, uint32_t) { return periphery::RenameProjektCommand(p); }},
    {32910, 32910, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    // A two-track wave project becomes two mono projects.
    {32912, 32912, [](ProjektInfo* p, uint32_t) {
       return IsWave(p) && Writable(p, 0) && WaveWritable(p, 0) && periphery::SplitStereoProjekt(p) != nullptr ? 1 : 0;
     }},
    {32913, 32913, [](ProjektInfo* p, uint32_t) {
       if (!WaveWritable(p, 0)) return 0;
       ArmJoinRequest(p, JoinRequestKind::kJoinToStereo);
       return 1;
     }},
    {32914, 32914, [](ProjektInfo* p, uint32_t) {
       if (!WaveWritable(p, 1)) return 0;
       MonitoringPause pause(p);
       if (IsWaveEdit(p)) return ShowBounceDialog(p, 1) != nullptr ? 1 : 0;
       return ConvertBitsCommand(p) != nullptr ? 1 : 0;
     }},
    {32915, 32916, [](ProjektInfo* p, uint32_t id) {
       if (!WaveWritable(p, 0)) return 0;
       const int done = id == 32915 ? periphery::MergeToMonoCommand(p) : periphery::MonoToStereoCommand(p);
       Refresh(p, 1);
       return done;
     }},
    {32918, 32918, [](ProjektInfo* p, uint32_t) {
       CountUsage(UsageCounter::kTimeStretchPitch);
       return ApplyEffectDestructive(p, kFxChain, 0, kFxResampleChainId, 0, nullptr);
     }},
    // The echo: its dialog opens on the marked range, OK echoes it with undo.
    {32919, 32919, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxEcho); }},
    {32920, 32920, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 0) ? 1 : 0; }},
    {32922, 32922, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 0) ? MixWithClip(p) : 0; }},
    {32929, 32929, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return WaveWritable(p, 0) ? OverwriteWithClip(p) : 0;
     }},
    {32933, 32933, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32934, 32934, [](ProjektInfo* p, uint32_t) { return RebuildPeaks(p); }},
    {32936, 32936, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(RunFilterCommand(p)) : 0; }},
    {32939, 32942, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {32951, 32951, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 0) ? Done(DoubleSampleCount(p)) : 0; }},
    {32952, 32952, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 0) ? Done(HalveSampleCount(p)) : 0; }},
    {32960, 32960, [](ProjektInfo* p, uint32_t) {
       if (!IsPlainVirtual(p)) return 0;
       MonitoringPause pause(p);
       return ShowBounceDialog(p, 0) != nullptr ? 1 : 0;
     }},
    {32968, 32968, [](ProjektInfo* p, uint32_t) {
       Refresh(p, UndoProjektStep(p, 0));
       return 1;
     }},
    {32969, 32969, [](ProjektInfo* p, uint32_t) {
       Refresh(p, RedoProjektStep(p));
       return 1;
     }},
    {32972, 32972, [](ProjektInfo* p, uint32_t) { return RunMediaLinkDialog(p) == IDOK ? 1 : 0; }},
    {32984, 32984, [](ProjektInfo* p, uint32_t) {
       ProjektInfo* source = FormatSource(p);
       if (source == nullptr) return 0;
       MonitoringPause pause(p);
       return ShowBounceDialog(source, 1) != nullptr ? 1 : 0;
     }},
    {32993, 32993, [](ProjektInfo* p, uint32_t) { return DeleteEnvelopePoints(p, kEnvVolume, kEnvVolume); }},
    {33014, 33014, [](ProjektInfo* p, uint32_t) {
       MySpace(p);
       return 1;
     }},
    {33017, 33017, [](ProjektInfo*, uint32_t) { return RemoveUnusedSamples(); }},
    {33024, 33025, [](ProjektInfo* p, uint32_t id) {
       if (id == 33024) {
         MoveRangeLeft(p, 3, 0, 0);
       } else {
         MoveRangeRight(p, 3, 0, 0);
       }
       return 1;
     }},
    {33026, 33035, [](ProjektInfo* p, uint32_t id) {
       if (!IsVirtual(p)) return SetMarker(p, static_cast<int>(id - 33025), p->pi_RangeInfo.ri_Left) != nullptr ? 1 : 0;
       return RunMarkerStep(p, kDefineMarkerStep, [p, id] {
         return SetMarker(p, static_cast<int>(id - 33025), false, false, p->pi_RangeInfo.ri_Left, false) != nullptr ? 1 : 0;
       });
     }},
    {33040, 33040, [](ProjektInfo*, uint32_t) { return ShowWaveWindows(SW_MINIMIZE); }},
    {33046, 33046, [](ProjektInfo* p, uint32_t) {
       if (!IsVirtual(p)) return 0;
       DeleteAllUndoSnapshots(p);
       return 1;
     }},
    // The other project is chosen by activating its window.
    {33058, 33058, [](ProjektInfo* p, uint32_t) {
       if (CheckProjektWritable(p, 1, 0) == 0) return 0;
       ArmJoinRequest(p, JoinRequestKind::kAppend);
       return 1;
     }},
    {33063, 33063, [](ProjektInfo* p, uint32_t) {
       return RunMarkerStep(p, kDefineMarkerStep, [p] { return SetRangeBorderMarkers(p) ? 1 : 0; });
     }},
    {33070, 33070, [](ProjektInfo* p, uint32_t) { return MarkersAtSilenceDialog(p, false); }},
    {33078, 33078, [](ProjektInfo* p, uint32_t) { return SnapRangeInsideZeroCrossings(p) ? 1 : 0; }},
    {33154, 33154, [](ProjektInfo* p, uint32_t) {
       // The stray markers that go are an edit of their own, to be undone.
       if (NormalizeCdMarkers(p) > 0) {
         if (IsVirtual(p)) (void)CreateUndoProjekt(p, kEraseMarkerStep.id, 0, 0, 0);
         Refresh(p, 0);
       }
       ShowTocDialog(p, nullptr);
       return 1;
     }},
    {33155, 33155, [](ProjektInfo* p, uint32_t) { return DeleteCdMarkerStep(p); }},
    {33161, 33170, [](ProjektInfo* p, uint32_t id) {
       // The index ranges "F1" .. "F10".
       return SelectIndexMarkerRange(p, static_cast<long>(id - 33160)) ? 1 : 0;
     }},
    {33195, 33195, [](ProjektInfo* p, uint32_t) {
       return EditWithMelodrom(p, Settings().ExternalProgramName1, false);
     }},
    {33197, 33197, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxDcOffset); }},
    {33004, 33004, [](ProjektInfo* p, uint32_t) { return ExportDumpCommand(p); }},
    {33870, 33870, [](ProjektInfo* p, uint32_t) { return RunMixerSetupDialog(p) == IDOK ? 1 : 0; }},
    {33234, 33234, [](ProjektInfo* p, uint32_t) { return TakeNoisePrintOfRange(p); }},
    {33538, 33538, [](ProjektInfo* p, uint32_t) { return SplitStereoCommand(p); }},
    {33902, 33902, [](ProjektInfo* p, uint32_t) { return ExportForSampler(p); }},
    {33196, 33196, [](ProjektInfo*, uint32_t) { return AskWhetherToAbort(); }},
    {33272, 33272, [](ProjektInfo*, uint32_t) {
       g_unreadSwitch = !g_unreadSwitch;
       return 1;
     }},
    {33375, 33375, [](ProjektInfo*, uint32_t) { return OpenFolderWindow(Settings().HDDirectory); }},
    {33376, 33376, [](ProjektInfo*, uint32_t) { return OpenFolderWindow(Settings().RamDirectory); }},
    {33205, 33205, [](ProjektInfo*, uint32_t) {
       CloseAllAudioOutUnits();
       return 1;
     }},
    {33206, 33206, [](ProjektInfo* p, uint32_t) { return CloseProjekt(p, 1); }},
    {33209, 33209, [](ProjektInfo* p, uint32_t) { return p->pi_Kind == kProjektWave ? RunRemoveSilenceCommand(p) : 0; }},
    {33235, 33235, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {33237, 33237, [](ProjektInfo*, uint32_t) { return ShowWaveWindows(SW_HIDE); }},
    {33238, 33238, [](ProjektInfo* p, uint32_t) { return WaveWritable(p, 1) ? Done(DifferentiateRange(p)) : 0; }},
    {33262, 33263, [](ProjektInfo* p, uint32_t id) {
       if (!IsWave(p)) {
         (void)ShowMessageId(kTextOnlyWaveProjects, 0);
         return 0;
       }
       MonitoringPause pause(p);
       return ConvertTo16Or32Bit(p, id == 33262 ? 0 : 1, nullptr, nullptr, 1) != nullptr ? 1 : 0;
     }},
    {33264, 33265, [](ProjektInfo* p, uint32_t id) {
       return WaveWritable(p, 1) ? Done(InvertPhaseRange(p, id == 33264 ? 1 : 2)) : 0;
     }},
    {33257, 33257, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxSwapChannels); }},
    {33260, 33260, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxDeclip); }},
    {33273, 33273, [](ProjektInfo* p, uint32_t) { return DeleteEnvelopePoints(p, kEnvPan, kEnvPan); }},
    {33280, 33280, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, 14); }},
    {33283, 33283, [](ProjektInfo* p, uint32_t) { return AddTracks(p, 56, 1) != nullptr ? 1 : 0; }},
    {33284, 33288, [](ProjektInfo* p, uint32_t id) { return RunArrangementClipCommand(p, static_cast<int>(id)); }},
    {33295, 33295, [](ProjektInfo* p, uint32_t id) { return RunArrangementClipCommand(p, static_cast<int>(id)); }},
    {33296, 33296, [](ProjektInfo* p, uint32_t) {
       if (IsPlainVirtual(p)) return DeleteCommand(p, 2);
       return WaveWritable(p, 1) ? SilenceRange(p, SilenceChannelMode(p)) : 0;
     }},
    {33297, 33297, [](ProjektInfo* p, uint32_t) {
       // Copies the range to the clip and leaves silence in its place.
       if (IsVirtual(p)) return CutVipRange(p, 0, 2);
       return WaveWritable(p, 0) && CopyRangeToWaveClip(p) ? SilenceRange(p, 0) : 0;
     }},
    {33298, 33301, [](ProjektInfo* p, uint32_t id) { return RunArrangementClipCommand(p, static_cast<int>(id)); }},
    {33309, 33309, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxDenoiser); }},
    {33320, 33320, [](ProjektInfo* p, uint32_t) { return AddTracks(p, 25, 1) != nullptr ? 1 : 0; }},
    {33321, 33321, [](ProjektInfo* p, uint32_t) { return AddTracks(p, 26, 1) != nullptr ? 1 : 0; }},
    {33322, 33322, [](ProjektInfo* p, uint32_t) { return ApplyEffect(p, kFxDehisser); }},
    {33383, 33383, [](ProjektInfo* p, uint32_t) { return IsVirtual(p) ? ShowUndoHistory(p) == IDOK : 0; }},
    // A numbered marker at the play position while playing, else at the
    // cursor.
    {33435, 33435, [](ProjektInfo* p, uint32_t) {
       return HoldStateBefore(p) && SetMarker(p, -1, true, false, -1, true) != nullptr ? 1 : 0;
     }},
    {33537, 33537, [](ProjektInfo* p, uint32_t) {
       // The start markers of every object come after the old CD markers
       // are gone; that search belongs to the CD wizard.
       (void)RemoveAllCdMarkers(p);
       return RunWizardCommand(p, 33776);
     }},
    // Curve 19 is none of a track's four curves: the selected points of
    // every curve go, as Delete takes them.
    {33565, 33565, [](ProjektInfo* p, uint32_t) { return IsVirtual(p) ? DeleteEnvelopePoints(p, 0, 3) : 0; }},
    {33633, 33633, [](ProjektInfo* p, uint32_t) {
       double n = 2;
       if (!AskNumberFloat(&n, ResString(753, "Number of tracks:"), ResString(752, "Add tracks"))) return 0;
       // 1 to 99 tracks; anything else adds none.
       if (!(n >= 1 && n <= 99)) return 0;
       return AddTracks(p, 26, static_cast<int>(n)) != nullptr ? 1 : 0;
     }},
    {33637, 33637, [](ProjektInfo*, uint32_t) {
       ToggleSettingsBit(2, 0x20000000u);
       return 1;
     }},
    {33671, 33671, [](ProjektInfo* p, uint32_t) {
       MySpace(p);
       return 1;
     }},
    {33676, 33676, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {33680, 33680, [](ProjektInfo* p, uint32_t) {
       (void)ActivateProjektWindow(p, 2);
       return 1;
     }},
    {33704, 33704, [](ProjektInfo*, uint32_t) {
       ToggleSettingsBit(3, 0x1000);
       return 1;
     }},
    {33706, 33706, [](ProjektInfo*, uint32_t) {
       ToggleSettingsBit(3, 0x4000);
       return 1;
     }},
    {33764, 33764, [](ProjektInfo* p, uint32_t) {
       ShowArrangementLength(p);
       return 1;
     }},
    {33765, 33765, [](ProjektInfo* p, uint32_t) {
       ShowCdTrackList(p);
       return 1;
     }},
    {33797, 33797, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return Writable(p, 0) ? InsertClip(p, 1, 1, 0) : 0;
     }},
    {33798, 33798, [](ProjektInfo* p, uint32_t) { return DeleteCommand(p, 0x12); }},
    {33799, 33799, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return Writable(p, 0) ? CutRangeToClip(p, 15) : 0;
     }},
    // The properties pages: Info, Status, Options (the attached text is the
    // Options page's command as well).
    {33000, 33000, [](ProjektInfo* p, uint32_t id) {
       ShowProjektInformation(p, static_cast<int>(id), 0);
       return 1;
     }},
    {33019, 33019, [](ProjektInfo* p, uint32_t id) {
       ShowProjektInformation(p, static_cast<int>(id), 0);
       return 1;
     }},
    {33927, 33928, [](ProjektInfo* p, uint32_t id) {
       ShowProjektInformation(p, static_cast<int>(id), 0);
       return 1;
     }},
    {33782, 33782, [](ProjektInfo* p, uint32_t) {
       RunDeleteProjectDialog(p);
       return 1;
     }},
    {33809, 33809, [](ProjektInfo*, uint32_t) { return 1; }},  // the monitoring pause only
    {33890, 33890, [](ProjektInfo* p, uint32_t) {
       // The wave project to its destructive view and back.
       return periphery::ToggleWaveAndVipView(p, IsWave(p), nullptr);
     }},
    {33893, 33893, [](ProjektInfo* p, uint32_t) {
       return WaveWritable(p, 0) ? CrossfadeWithClip(p, p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right) : 0;
     }},
    {33941, 33941, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {33951, 33951, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {33973, 33973, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {39693, 39693, [](ProjektInfo* p, uint32_t) {
       (void)RemoveAllCdMarkers(p);
       return RunWizardCommand(p, 33776);
     }},
    // The destructive-effect options: one program-wide dialog, whichever
    // project is active.
    {39729, 39729, [](ProjektInfo*, uint32_t) { return EditDestructEffectOptions() ? 1 : 0; }},
    {39741, 39742, [](ProjektInfo* p, uint32_t id) { return CopyMarkersWithObjects(p, id == 39741 ? 1 : 0); }},
    {39743, 39743, [](ProjektInfo* p, uint32_t) {
       if (CountSelectedObjects(p, 0, 0) == 0) {
         ShowMessageText(ResString(21250, "No objects selected!").c_str(), 0x30);
         return 0;
       }
       return RunStripSilenceCommand(p) > 0 ? 1 : 0;
     }},
    {39834, 39834, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    // Spectral cleaning of the arrangement object under the cursor: its
    // regions go into the object's repair effect.
    {42024, 42024, [](ProjektInfo* p, uint32_t) { return IsVirtual(p) && RunSpectralDesigner(p) == IDOK ? 1 : 0; }},
    {42054, 42054, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    {42072, 42072, [](ProjektInfo*, uint32_t) {
       // The take manager reads it: 1 (replace) until the user turns it off.
       const int replace = ReadIniInt("Manager0", "Take_MultiTrackReplace", 1);
       return WriteIniInt("Manager0", "Take_MultiTrackReplace", replace ? 0 : 1) ? 1 : 0;
     }},
    {42239, 42239, [](ProjektInfo* p, uint32_t) { return SaveProjektAs(p, 1, nullptr, nullptr, 1, 0); }},
    {42327, 42327, [](ProjektInfo* p, uint32_t id) { return RunObjectCommand(p, static_cast<int>(id)); }},
    // The exports of the project on screen into a file of the kind; long
    // operations may run again afterwards, also after a cancel.
    {33003, 33003, [](ProjektInfo* p, uint32_t) { return ExportShownProject(p, kAudioKindWave); }},
    {33555, 33555, [](ProjektInfo* p, uint32_t) { return ExportShownProject(p, kAudioKindMp3); }},
    {39688, 39688, [](ProjektInfo* p, uint32_t) { return ExportShownProject(p, kAudioKindOggVorbis); }},
    {57603, 57603, [](ProjektInfo* p, uint32_t) { return SaveProjektCommand(p); }},
    {57604, 57604, [](ProjektInfo* p, uint32_t) { return SaveProjektAs(p, 1, nullptr, nullptr, 0, 0); }},
    {57634, 57634, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return CopyRangeToWaveClip(p);
     }},
    {33266, 33266, [](ProjektInfo* p, uint32_t) {
       NormaliseSettings& set = GetNormaliseSettings();
       if (IsPlainVirtual(p)) {
         (void)NormalizeObjectVolumes(p, nullptr, 0, set.hotKeyPercent * 0.01, set.hotKeyObjectsSeparately ? 1 : 0, 0);
         return 1;
       }
       if (!IsWave(p)) return 0;
       // The key normalises to its own level; the dialog's level comes back.
       const double dialogLevel = set.targetPercent;
       set.targetPercent = set.hotKeyPercent;
       const int done = ApplyEffectDestructive(p, kFxNormalise, 1, 0, 0, nullptr);
       GetNormaliseSettings().targetPercent = dialogLevel;
       return done;
     }},
    {39691, 39691, [](ProjektInfo* p, uint32_t) {
       if (!IsPlainVirtual(p)) return 0;
       // Asked until the box is ticked; Cancel changes nothing.
       if (!SettingsFlag(5, kFlags5NoLoudnessQuestion)) {
         int showAgain = 1;
         const int go = TwoReqId(kLoudnessQuestionId, kContinueButtonId, kCancelButtonId, &showAgain, 0);
         if (showAgain == 0) SetSettingsFlags(5, GetSettingsFlags(5) | kFlags5NoLoudnessQuestion);
         if (go != 1) return 0;
       }
       return AdaptLoudness(p);
     }},
    // The CD text of the tracks; without track markers the tracks would
    // first be marked at the object edges, which the CD area does.
    {39772, 39772, [](ProjektInfo* p, uint32_t id) {
       if (CountCdTrackMarkers(p) == 0) return RunCdCommand(p, static_cast<int>(id));
       return RunCdTextEditor(p, 0, nullptr) ? 1 : 0;
     }},
    // The main frame's own mode: the document has nothing to do.
    {42302, 42302, [](ProjektInfo*, uint32_t) { return 1; }},
    {57635, 57635, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return Writable(p, 0) ? CutRangeToClip(p, 15) : 0;
     }},
    {57637, 57637, [](ProjektInfo* p, uint32_t id) {
       if (IsVirtual(p)) return RunArrangementClipCommand(p, static_cast<int>(id));
       return Writable(p, 0) ? InsertClip(p, 1, 1, 0) : 0;
     }},
};

const OwnCommand* FindOwn(uint32_t id) {
  for (const OwnCommand& c : kOwn) {
    if (id >= c.first && id <= c.last) return &c;
  }
  return nullptr;
}

// The object commands and the arrangement history: on another kind of
// project they tell the user so instead of doing nothing.
bool NeedsArrangement(uint32_t id) {
  static constexpr uint32_t kIds[] = {
      32809, 32810, 32811, 32812, 32813, 32814, 32815, 32817, 32818, 32819, 32864, 32910, 32911, 32933,
      32939, 32940, 32941, 32942, 32973, 32981, 32993, 32994, 33046, 33235, 33273, 33383, 33565, 33640,
      33676, 33682, 33705, 33755, 33926, 33941, 33951, 33954, 33955, 33973, 39741, 39742, 39834, 42054};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// The commands the project view answers before its document.
bool IsViewCommand(uint32_t id) {
  return (id >= kCmdSectionToStart && id <= kCmdSectionToEnd) ||
         (id >= kCmdScrollStepLeft && id <= kCmdScrollStepRight) ||
         (id >= kCmdValuesToTop && id <= kCmdValuesToBottom) ||
         (id >= kCmdZoomInWaveShape && id <= kCmdZoomOutWaveShape) || id == kCmdZoomValuesDefault ||
         (id >= kCmdNudgeRangeStartLeft && id <= kCmdNudgeRangeEndRight) || id == static_cast<uint32_t>(kCmdSplitRange) ||
         (id >= kCmdObjectEdgeLeft && id <= kCmdMarkerRight) ||
         (id >= kCmdExtendObjectEdgeLeft && id <= kCmdExtendMarkerRight);
}

}  // namespace

bool UpdateDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id, CCmdUI* ui) {
  // While "Flags" bit 0x80 is clear every command with a handler stays enabled.
  if (!SettingsFlag(1, kFlagsEnablingRules) && !IsForeignMonitoringItem(id)) return true;
  return RuleAllows(project, row, id, ui);
}

int RunDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id) {
  if (project == nullptr || !UpdateDocCommand(project, row, id, nullptr)) return 0;
  if (IsDocCommandWithoutAction(id) || IsDocCommandLeftToFrame(id, false)) return 1;
  if (NeedsArrangement(id) && !RequireVirtualProject(project)) return 0;
  if (row.area != DocArea::kNone) return RunInArea(project, row.area, id);
  if (id >= kPopupCommandFirst && id <= kPopupCommandLast) return RunPopupCommand(project, id);
  if ((id >= 39710 && id <= 39712) || (id >= 39733 && id <= 39740) || id == 42328) {
    return RunPopupSubjectCommand(project, id);
  }
  if (IsTransportCommand(id)) return RunTransportCommand(project, id);
  if (IsMixerCommand(id)) return RunMixerCommand(project, id);
  if (IsFileCommand(id)) return RunFileCommand(project, id);
  if (IsDeviceListCommand(id)) return RunDeviceListCommand(project, id);
  if (IsNavigationCommand(id)) return RunNavigationCommand(project, id);
  if (IsTrackFoldCommand(id)) return RunTrackFoldCommand(project, id);
  if (IsResampleCommand(id)) return RunResampleCommand(project, id);
  if (IsEditStateCommand(id)) return RunEditStateCommand(project, id);
  if (IsCdMarkerCommand(id)) return RunCdMarkerCommand(project, id);
  if (IsObjectEditCommand(id)) return RunObjectEditCommand(project, id);
  if (IsServiceCommand(id)) return RunServiceCommand(project, id);
  if (IsForwardedCommand(id)) return RunForwardedCommand(project, id);
  if (IsLoopCutCommand(id)) return RunLoopCutCommand(project, id);
  if (const OwnCommand* own = FindOwn(id)) {
    // An edit of a wave view may move everything after it (an insertion, a
    // deletion): the whole window is drawn again, lane and ruler alike.
    const bool view = IsWaveEdit(project);
    const auto changes = project->pi_ChangeCount;
    const int done = own->run(project, id);
    if (view && done && IsValidVip(project) && project->pi_ChangeCount != changes) Refresh(project, 1);
    return done;
  }
  return 0;
}

namespace {

// The empty handlers that keep an enabling rule of their own (their rows
// carry it); the rest of the empty handlers are the kNoAction rows.
constexpr uint32_t kWithoutActionRanges[][2] = {
    {33006, 33006}, {33149, 33149}, {33293, 33293}, {33540, 33540}, {33542, 33542}, {33596, 33596},
    {33657, 33662}, {33667, 33669}, {33678, 33679}, {33688, 33690}, {33695, 33695}, {33697, 33697},
    {33749, 33749}, {33906, 33911}, {33992, 33992}, {39732, 39732}, {42059, 42059},
};
// Rows whose action lies with the main frame.
constexpr uint32_t kCmdDitherDialog = 33261, kCmdMixerWindow = 33271, kCmdFirstRecentFile = 57616;

}  // namespace

bool IsDocCommandWithoutAction(uint32_t id) {
  const DocCommandRow* row = FindDocCommand(id);
  if (row == nullptr) return false;
  if (row->rule == DocRule::kNoAction) return true;
  for (const auto& r : kWithoutActionRanges) {
    if (id >= r[0] && id <= r[1]) return true;
  }
  return false;
}

bool IsDocCommandLeftToFrame(uint32_t id, bool update) {
  if (id == kCmdDitherDialog) return true;
  // The first recent-file item is where the application's list puts its
  // entries into the menu being opened.
  if (update) return id == kCmdFirstRecentFile || id == kCmdMixerWindow;
  return id == kCmdMixerWindow || IsDocCommandWithoutAction(id);
}

bool IsDocCommandPending(uint32_t id) {
  const DocCommandRow* row = FindDocCommand(id);
  if (row == nullptr || row->rule == DocRule::kNoAction || row->area != DocArea::kNone) return false;
  if (IsDocCommandWithoutAction(id) || IsDocCommandLeftToFrame(id, false)) return false;
  // Items that are never enabled, and those the document only checks, have
  // nothing to run.
  if (row->rule == DocRule::kDisabled || IsForeignMonitoringItem(id) || IsCheckOnlyCommand(id)) return false;
  if (id >= kPopupCommandFirst && id <= kPopupCommandLast) return false;
  if ((id >= 39710 && id <= 39712) || (id >= 39733 && id <= 39740) || id == 42328) return false;
  return FindOwn(id) == nullptr && !IsViewCommand(id) && !IsTransportCommand(id) &&
         !IsMixerCommand(id) && !IsFileCommand(id) && !IsDeviceListCommand(id) &&
         !IsNavigationCommand(id) && !IsTrackFoldCommand(id) && !IsResampleCommand(id) &&
         !IsEditStateCommand(id) && !IsCdMarkerCommand(id) && !IsObjectEditCommand(id) &&
         !IsServiceCommand(id) && !IsForwardedCommand(id) && !IsLoopCutCommand(id);
}

bool IsDocViewCommand(uint32_t id) { return IsViewCommand(id); }

}  // namespace rx
