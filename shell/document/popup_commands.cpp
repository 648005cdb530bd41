#include "shell/document/popup_commands.h"

#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/rack_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "shell/document/cd_marker_commands.h"
#include "io/plugins/plugin_commands.h"
#include "io/services/surround_transitions.h"
#include "engine/project/undo.h"
#include "shell/app/use_counts.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "shell/services/project_view.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/program_settings.h"
#include "shell/view/markers.h"
#include "shell/view/vel4_view.h"
#include "engine/mixing/mixer_setup.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/core/failure.h"
#include "io/services/mixer_menu_choices.h"
#include "shell/dialogs/tutorial_material.h"
#include "shell/frame/analyser_commands.h"

namespace rx {

namespace {
int g_kind = kPopupNone;

// The effect section's load/save menus name their file lists as the popup
// list, and the rack asks which list the shared ids stand for, from the
// first command on: the document hands those ids to the rack whether or
// not a section window was made.
const bool g_rackAsksForTheList = [] {
  AudioFXPageAreaHooks& hooks = GetAudioFXPageAreaHooks();
  hooks.popupCommandKind = &PopupCommandKind;
  hooks.setPopupCommandKind = &SetPopupCommandKind;
  return true;
}();
constexpr ArrStepText kEraseMarkerStep{573, "Erase Marker"};
int g_argument = 0;
// The project the undo or redo list was built for, or null, with its
// serial: a project opened later may get the freed record's address, and
// must not take the closed one's list for its own.
ProjektInfo* g_project = nullptr;
uint64_t g_projectSerial = 0;

// Kinds whose items this document takes and does nothing with.
bool IsQuietKind(int kind) {
  return kind == 26 || kind == 34 || kind == 35 || (kind >= 42 && kind <= 46) || kind == 51 || kind == 53 ||
         kind == 54;
}
// Kinds whose items the areas not built yet refuse.
bool IsAreaKind(int kind) {
  return kind == 12 || kind == 13 || kind == 17 || kind == 27 || kind == 28 || kind == kPopupSurroundTransitions;
}

// Kinds whose lists are files and choices of other areas.
bool IsChoiceKind(int kind) {
  return kind == kPopupMixerSetups || kind == kPopupSurroundPresets || kind == kPopupAnalyserPresets ||
         kind == kPopupProjectSkins || kind == kPopupMixerSkins || kind == kPopupTutorialVideos;
}

constexpr ArrStepText kMixerSetupStep{0, "Load mixer set-up"};

// Entry j of the mixer set-up list. An item past the list (a menu built
// before a file went) loads nothing; a set-up that cannot be read or
// applied is reported. A set-up adds tracks and re-routes them: it is one
// undo step and a change of the arrangement.
int LoadMixerSetupByIndex(ProjektInfo* p, int j, int mode) {
  const int count = BuildPresetMenu(nullptr, "*.mis", nullptr, 0, -1, 0, "", nullptr);
  if (j < 0 || j >= count) return 0;
  ArrangementEditStep step;
  // Anything but an arrangement is refused below, with the reason.
  const bool arrangement = p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
  if (arrangement && !step.Begin(p)) return 0;
  std::string error;
  if (ApplyMixerPresetFromMenu(static_cast<int>(kPopupCommandFirst) + j, mode, p, &error) != 0) {
    ++p->pi_ChangeCount;
    (void)step.Commit(kMixerSetupStep);
    return 1;
  }
  const std::string reason = error.empty() ? std::string("it cannot be read") : error;
  const std::string text = "The mixer set-up was not loaded: " + reason + ".";
  (void)ShowMessageText(text.c_str(), 0);
  return 0;
}

int RunChoice(ProjektInfo* p, uint32_t id, int j) {
  switch (g_kind) {
    case kPopupMixerSetups: return LoadMixerSetupByIndex(p, j, 0);
    case kPopupSurroundPresets: return LoadSurroundPresetByIndex(p, j);
    case kPopupAnalyserPresets:
      // One list holds both: the set-ups up to item 35499, the palettes after.
      if (id < kPopupFirstPaletteItem) return LoadVisualisationPresetEntry(j) ? 1 : 0;
      return SetVisualisationPaletteEntry(static_cast<int>(id - kPopupFirstPaletteItem)) ? 1 : 0;
    case kPopupProjectSkins: return SelectSkinByIndex(nullptr, j, kSkinOfProjects, 1, nullptr);
    case kPopupMixerSkins: return SelectSkinByIndex(nullptr, j, kSkinOfMixer, 1, nullptr);
    case kPopupTutorialVideos:
      if (j >= kTutorialVideoItems) return 0;
      return PlayTutorialVideoEntry(j) == VideoStart::kStarted ? 1 : 0;
    default: return 0;
  }
}

}  // namespace

int PopupCommandKind() { return g_kind; }
int PopupCommandArgument() { return g_argument; }
void SetPopupCommandKind(int kind, int argument) {
  g_kind = kind;
  g_argument = argument;
  g_project = nullptr;
  g_projectSerial = 0;
}

void SetPopupCommandProject(ProjektInfo* project) {
  g_project = project;
  g_projectSerial = project != nullptr ? project->pi_Serial : 0;
}

bool IsPopupCommandEnabled() {
  return g_kind == kPopupNone || g_kind == kPopupUndoList || g_kind == kPopupRedoList ||
         g_kind == kPopupTrackRepaint || IsQuietKind(g_kind) || IsAreaKind(g_kind) ||
         IsChoiceKind(g_kind);
}

bool IsPopupCommandChecked(uint32_t id, bool* decided) {
  *decided = false;
  if (id < kPopupCommandFirst || id > kPopupCommandLast) return false;
  const int j = static_cast<int>(id - kPopupCommandFirst);
  switch (g_kind) {
    case kPopupAnalyserPresets:
      if (id < kPopupFirstPaletteItem) return false;
      *decided = true;
      return IsVisualisationPaletteEntryActive(static_cast<int>(id - kPopupFirstPaletteItem));
    case kPopupProjectSkins:
    case kPopupMixerSkins:
      *decided = true;
      return SelectSkinByIndex(nullptr, j, g_kind == kPopupProjectSkins ? kSkinOfProjects : kSkinOfMixer, 0,
                               nullptr) == j;
    default: return false;
  }
}

uint32_t& SnapshotOptionWord(int kind) {
  // The words the snapshots restore by: kind 19's options include the
  // track states (mute, record, lock), so it is the track-state word.
  // (Signed and unsigned forms of one integer may alias.)
  int32_t& word = kind == kPopupTrackSnapshot ? Settings().StatusStoreFlags : Settings().ZoomStatusStoreFlags;
  return reinterpret_cast<uint32_t&>(word);
}

bool IsPopupSubjectCommandEnabled(uint32_t id) {
  switch (id) {
    case 39710: case 39711: case 39712: return g_kind >= kPopupTrackSnapshot && g_kind <= kPopupPunchMarker;
    case 39733: case 39735: case 39736: return g_kind == kPopupTrackSnapshot;
    case 39737: case 39738: case 39739: case 39740: case 42328:
      return g_kind == kPopupTrackSnapshot || g_kind == kPopupViewSnapshot;
    default: return true;
  }
}

int RunPopupSubjectCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr || !IsPopupSubjectCommandEnabled(id)) return 0;
  uint32_t bit = 0;
  switch (id) {
    case 39733: bit = 0x1; break;
    case 39735: bit = 0x20; break;
    case 39736: bit = 0x40; break;
    case 39737: bit = 0x2000; break;
    case 39738: bit = 0x1000; break;
    case 39739: bit = 0x8000; break;
    case 39740: bit = 0x4000; break;
    case 42328: bit = 0x10000; break;
    default: break;
  }
  if (bit != 0) {
    SnapshotOptionWord(g_kind) ^= bit;
    return 1;
  }
  if (g_kind == kPopupPunchMarker) {
    // The punch-out marker's popup (argument 1) deletes that marker, the
    // punch-in marker's the other; Undo brings it back.
    if (id != 39712) return 0;
    return HoldStateBefore(p) && RemovePunchMarkers(p, g_argument == 1 ? 2 : 1) != 0 ? 1 : 0;
  }
  if (g_kind != kPopupNumberedMarker) return 0;  // the snapshots are the view's
  const int n = g_argument + 1;
  switch (id) {
    // As the numbered-marker keys: the cursor goes there and the section follows.
    case 39710: return GoToMarker(p, n, 0) != nullptr ? 1 : 0;
    // While the project plays the marker goes where the play is.
    case 39711: return SetMarker(p, n, true, false, -1, true) != nullptr ? 1 : 0;
    case 39712:
      // One step, so that Undo brings the marker back.
      return RunMarkerStep(p, kEraseMarkerStep, [p, n] {
        MarkerListEntry* m = FindNumberedMarker(p, n, 0);
        if (m == nullptr) return 0;
        DeleteMarker(p, m, 0);
        if (p->pi_Kind == kProjektVirtual) ++p->pi_ChangeCount;
        NotifyMarkersChanged(p, nullptr, 2);
        return 1;
      });
    default: return 0;
  }
}

int RunPopupCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr || id < kPopupCommandFirst || id > kPopupCommandLast) return 0;
  const int j = static_cast<int>(id - kPopupCommandFirst);
  if (IsQuietKind(g_kind)) return 1;
  if (IsChoiceKind(g_kind)) return RunChoice(p, id, j);
  if (g_kind == kPopupTrackRepaint) {
    // The track's choice is painted by the next paint, without a new layout.
    if (GetTrackByIndex(p, GetCurrentTrack(p)) != nullptr) (void)RefreshProjectWindow(p, 1);
    return 1;
  }
  if (g_kind == 12 || g_kind == 13) return RunRackCommand(p, static_cast<int>(id));
  if (g_kind == 17 || g_kind == 27 || g_kind == 28) return RunPluginCommand(p, static_cast<int>(id));
  if (g_kind == kPopupSurroundTransitions) {
    const int changed = ChooseSurroundTransition(p, j);
    RecordUsageEvent("Choose Surround Transition.fct");
    return changed;
  }
  if (g_kind != kPopupUndoList && g_kind != kPopupRedoList) return 0;
  const bool redo = g_kind == kPopupRedoList;
  if (g_project != nullptr) {
    // The steps listed were this project's; once it is closed they are
    // nobody's, and another project's steps are never taken for them.
    p = FindOpenProjekt(g_project, g_projectSerial);
    if (p == nullptr) return 0;
  }
  if (p->pi_Kind == kProjektVirtual) {
    // An undo item of snapshot i stands at command 34601 + i, a redo item
    // of snapshot i at 34600 + i: the position becomes j either way.
    if (j < 0 || j >= p->pi_UndoCount) return 0;
    p->pi_UndoPosition = j;
    if (ApplyUndoSnapshot(p, redo ? 1 : 0)) (void)RefreshProjectWindow(p, 0);
    else RedrawArrangement(p);
    return 1;
  }
  if (p->pi_Kind != kProjektWave || j >= p->pi_WaveUndoCount) return 0;
  for (int i = 0; i <= j; ++i) {
    const int ok = redo ? RedoRangeStep(p) : UndoRangeStep(p);
    if (!ok) break;
  }
  RedrawArrangement(p);
  // The objects that play the wave now play the other version: the
  // arrangements showing them are laid out again.
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v != nullptr; v = ListNextAs(v)) {
    if (IsProjektUsedByVip(v, p)) (void)RefreshProjectWindow(v, 0);
  }
  return 1;
}

}  // namespace rx
