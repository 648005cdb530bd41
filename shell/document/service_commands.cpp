/*
 * Recognises, enables and runs a fixed set of document commands whose work is done by services
 * elsewhere in the program. IsServiceCommand claims an id, ServiceCommandRule gives the menu
 * item's check mark and enabled state, and RunServiceCommand makes the call and turns its answer
 * into 1 or 0. The three share the id constants and the two tables, and keep no state of their
 * own. Restoration ids and the table-driven effect editors are tested first; a switch handles the
 * single ids.
 */
#include "shell/document/service_commands.h"

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/projectfile/project_binding.h"
#include "io/mixer/strip_fx_dialog.h"
#include "platform/base/strings.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "shell/document/vel4_doc.h"
#include "shell/editdialogs/track_list_window.h"
#include "shell/services/document_commands.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

constexpr uint32_t kCmdTrackList = 33382, kCmdSaveObjects = 33373, kCmdLoadObjects = 33374;
constexpr uint32_t kCmdSaveMixer = 39792, kCmdSaveMixerSnapshots = 39793, kCmdLoadMixer = 39795;
constexpr uint32_t kCmdSaveTrackFx = 39798, kCmdLoadTrackFx = 39799;
constexpr uint32_t kCmdEnglish = 33239, kCmdGerman = 33240;
constexpr uint32_t kCmdTrackRack = 33881, kCmdTrackEq = 33932, kCmdTrackDynamics = 33934, kCmdTrackDelay = 33936;
// The other track effect editors and the effect each opens.
struct TrackFxEditor {
  uint32_t id;
  int slot;
};
// One row makes an editor command work throughout, since recognition, rule and run look it up
// through SlotOf. A slot must not be negative, because -1 marks an id that has no row.
constexpr TrackFxEditor kTrackFxEditors[] = {
    {kCmdTrackEq, 2}, {kCmdTrackDynamics, 4}, {kCmdTrackDelay, 39}, {39635, 35}, {39636, 32},
    {39637, 37},      {39639, 36},            {39638, 76},          {33935, 69},
};
// The restoration side's commands (shell/services/document_commands.h).
constexpr uint32_t kRestorationCommands[] = {39829, 42343, 33634};
// A rack of type 3 holds the track's sound effects.
constexpr int kSoundFxRack = 3;
constexpr uint32_t kEditorSwitchOnAndApply = 3;

// The kind alone does not decide: a project of the virtual kind that carries the wave-view flag is
// turned down. Null answers false, so callers need no test of their own.
bool IsPlainVirtual(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}
bool IsRestorationCommand(uint32_t id) {
  for (uint32_t c : kRestorationCommands) {
    if (c == id) return true;
  }
  return false;
}
// Null for a null project, otherwise whatever the lookup by index gives, so callers test the
// result before using it.
SampleInfo* CurrentTrack(ProjektInfo* p) { return p != nullptr ? GetTrackByIndex(p, GetCurrentTrack(p)) : nullptr; }
// The slot of a track effect editor's effect, -1 for other ids.
int SlotOf(uint32_t id) {
  for (const TrackFxEditor& e : kTrackFxEditors) {
    if (e.id == id) return e.slot;
  }
  return -1;
}

}  // namespace

bool IsServiceCommand(uint32_t id) {
  return IsRestorationCommand(id) || id == kCmdTrackList || id == kCmdSaveObjects || id == kCmdLoadObjects ||
         id == kCmdSaveMixer || id == kCmdSaveMixerSnapshots || id == kCmdLoadMixer || id == kCmdSaveTrackFx ||
         id == kCmdLoadTrackFx || id == kCmdTrackRack || id == kCmdEnglish || id == kCmdGerman || SlotOf(id) >= 0;
}

bool ServiceCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  if (IsRestorationCommand(id)) {
    DocumentCommandState state;
    // When no state can be had, the item is disabled and its check mark is left as it was.
    if (!GetDocumentCommandState(p, static_cast<int>(id), &state)) return false;
    check(state.checked);
    return state.enabled;
  }
  if (SlotOf(id) >= 0) {
    // One pointer stands for both conditions: null means disabled and unchecked, and SwitchTrackFx
    // is not asked without a track.
    SampleInfo* t = IsPlainVirtual(p) ? CurrentTrack(p) : nullptr;
    check(t != nullptr && SwitchTrackFx(p, t, SlotOf(id), -2, nullptr) > 0);
    return t != nullptr;
  }
  switch (id) {
    case kCmdSaveObjects: return IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) > 0;
    case kCmdTrackRack: return IsPlainVirtual(p) && CurrentTrack(p) != nullptr;
    // These items stay enabled even with no project; RunServiceCommand then answers 0.
    default: return true;
  }
}

int RunServiceCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr) return 0;
  if (IsRestorationCommand(id)) return RunDocumentCommand(p, static_cast<int>(id)) ? 1 : 0;
  if (SlotOf(id) >= 0) {
    SampleInfo* t = CurrentTrack(p);
    // One undo step when the dialog changed the track, as from the mixer:
    // without it Ctrl+Z took back the step before and the edit with it.
    return t != nullptr ? OpenStripFxDialog(p, t, SlotOf(id), kEditorSwitchOnAndApply) : 0;
  }
  switch (id) {
    // The texts shown from now on follow the language.
    case kCmdEnglish:
      // A locale that cannot be set is reported in a message, and the command still answers 1.
      if (!platform::SetThreadLocale(platform::kLocaleEnglish)) (void)ShowMessageText("Keine englsche Sprache", 0);
      return 1;
    case kCmdGerman:
      if (!platform::SetThreadLocale(platform::kLocaleGerman)) (void)ShowMessageText("Keine deutsche Sprache", 0);
      return 1;
    case kCmdTrackList: (void)ToggleMarkerManager(p, nullptr, nullptr, 1, AfxGetMainWnd()); return 1;
    case kCmdSaveObjects: return projectfile::SaveObjectFileCommand(p) ? 1 : 0;
    case kCmdLoadObjects: return projectfile::LoadObjectFileCommand(p) ? 1 : 0;
    case kCmdSaveMixer: return projectfile::SaveMixerSetupFile(p, false, nullptr) ? 1 : 0;
    case kCmdSaveMixerSnapshots: return projectfile::SaveMixerSetupFile(p, true, nullptr) ? 1 : 0;
    case kCmdLoadMixer: return projectfile::LoadMixerSetupFile(p, nullptr) ? 1 : 0;
    case kCmdSaveTrackFx: {
      SampleInfo* t = CurrentTrack(p);
      // The track narrows the call to one strip. It must be tested first: with null this would be
      // exactly the call kCmdSaveMixer makes, and the whole mixer would be saved.
      return t != nullptr && projectfile::SaveMixerSetupFile(p, false, t) ? 1 : 0;
    }
    case kCmdLoadTrackFx: {
      SampleInfo* t = CurrentTrack(p);
      // The same guard as for saving: with a null track this would be the call of kCmdLoadMixer.
      return t != nullptr && projectfile::LoadMixerSetupFile(p, t) ? 1 : 0;
    }
    case kCmdTrackRack: {
      SampleInfo* t = CurrentTrack(p);
      return t != nullptr ? OpenEffectRack(p, t, nullptr, true, kSoundFxRack, nullptr) : 0;
    }
    default: return 0;
  }
}

}  // namespace rx
