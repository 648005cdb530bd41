#include "shell/objecteditor/object_editor_commands.h"

#include "effectui/rack/audio_fx_page.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/object_placement.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "engine/edit/crossfade_ops.h"
#include "engine/playback/object_positions.h"
#include "engine/services/unbuilt_commands.h"
#include "effects/framework/audio_effect.h"
#include "shell/objecteditor/crossfade_editor.h"
#include "shell/objecteditor/object_manager.h"
#include "shell/objecteditor/take_manager.h"
#include "shell/objecteditor/object_name_dialog.h"
#include "shell/objecteditor/track_properties.h"
#include "shell/view/vel4_view.h"
#include "shell/objecteditor/object_gaps.h"
#include "shell/objecteditor/pause_dialogs.h"
#include "shell/objecteditor/repeated_copy.h"
#include "shell/objecteditor/object_fx_slots.h"
#include "shell/objecteditor/object_pan.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// A crossfade command of the object menu on the first selected object,
// as one undo step named by the command's text.
int RunCrossfadeCommand(ProjektInfo* project, int commandId, ArrStepText text, bool (*change)(ProjektInfo*)) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || FindSelectedObject(project) == nullptr) return 0;
  ArrangementEditStep undo;
  if (!undo.Begin(project)) return 0;
  if (!change(project)) {
    undo.Discard();
    return 0;
  }
  ++project->pi_ChangeCount;
  (void)commandId;
  return undo.Commit(text) ? 1 : 0;
}

// The pan settings of the first selected object; one undo step when OK
// left its placement changed.
int RunObjectPanCommand(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  PlayListEntry* object = FindSelectedObject(project);
  if (object == nullptr) return 0;
  ArrangementEditStep undo;
  if (!undo.Begin(project)) return 0;
  const ObjectPanSnapshot before = TakeObjectPanSnapshot(object);
  (void)OpenObjectFxSlot(project, object, kObjectSlotPan, kObjectSlotSwitchOn);
  if (SameObjectPan(before, TakeObjectPanSnapshot(object))) {
    undo.Discard();
    return 0;
  }
  object->ple_Changed = 1;
  ++project->pi_ChangeCount;
  const bool kept = undo.Commit({kCmdObjectPanSettings, "Object pan settings"});
  // The label's pan tag follows the placement.
  (void)RefreshProjectWindow(project, 0);
  return kept ? 1 : 0;
}

// The document's object effect commands and the slot each opens.
struct ObjectFxCommand {
  int command, slot;
};
constexpr ObjectFxCommand kObjectFxCommands[] = {
    {34443, 4},  {34444, 69}, {34445, 2},  {34446, 70}, {34447, 35}, {34448, 32}, {34449, 37}, {34450, 76},
    {34451, 36}, {34452, 84}, {34453, 83}, {34454, 30}, {39919, 25}, {42333, 39}, {42334, 34},
};
// A source that is not bounced into a sample of its own has no effects.
constexpr uint32_t kSourceNotBounced = 0x8;

// The project flag of a crossfade being edited: the object editor stays
// shut meanwhile.
constexpr uint32_t kPiCrossfadeEditing = 0x20000;
// A source whose material the effect chain cannot take.
constexpr uint32_t kSourceNoObjectRack = kSourceNotBounced | 0x8000;
constexpr int kTextNoObjectsSelected = 21250;
constexpr int kTextNotForThisObject = 1221;
// The chain effect of the object's own rack, and the editors' context of
// an object.
constexpr int kObjectRackEffect = 157;
constexpr int kObjectContext = 2;

bool IsPlainArrangement(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}

// Ctrl+O: without a selected object the one under the cursor on the
// current track is taken, else the objects of the range.
int RunObjectEditorOnSelection(ProjektInfo* project) {
  if (!IsPlainArrangement(project) || (project->pi_Flags & kPiCrossfadeEditing) != 0) return 0;
  const int track = GetCurrentTrack(project);
  if (FindSelectedObject(project) == nullptr) {
    if (PlayListEntry* under = FindObjectOnTrackAt(project, track, GetCursorPosition(project))) {
      under->ple_Flags |= kObjectSelected;
      SyncObjectSelectionMarks(project);
      NotifyObjectChanged(project, under, 21);
    } else {
      SelectObjectsInRange(project, 0);
    }
  }
  if (FindSelectedObject(project) == nullptr) return 0;
  return OpenObjectEditor(project, track, nullptr);
}

// The object's own rack effect in its dialog, after a snapshot the user
// can go back to.
int RunObjectEffectRack(ProjektInfo* project) {
  if (!IsPlainArrangement(project)) return 0;
  PlayListEntry* object = FindSelectedObject(project);
  if (object == nullptr || object->ple_SI == nullptr || (object->ple_SI->si_Flags & kSourceNoObjectRack) != 0) return 0;
  // The user switched the object's effects off ("Bypass the object
  // effects"): its rack would edit what is not heard.
  if ((object->ple_Flags1 & kObjectEffectsOff) != 0) {
    (void)ShowMessageText(ResString(kTextNotForThisObject, "This function is not possible for this object.").c_str(),
                          0);
    return 0;
  }
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  EffectDialogContext context;
  context.kind = kObjectContext;
  context.project = project;
  CAudioEffect** chains = nullptr;
  CAudioEffect* effect = GetOrCreateObjectEffect(object, kObjectRackEffect, true, &chains);
  // An effect this program cannot make leaves no step the user would have
  // to undo for nothing.
  if (effect == nullptr) {
    step.Discard();
    return 0;
  }
  const int opened = OpenEffectDialog(effect, chains, true, &context) != 0 ? 1 : 0;
  (void)step.Commit({kCmdObjectEffectRack, "Object effect rack"});
  return opened;
}

int ToggleCrossfadeEditorOption() {
  Settings().CrossFadePrefFlags ^= static_cast<int32_t>(kCrossfadeEditorOption);
  return 1;
}

int ObjectFxCommandSlot(int commandId) {
  for (const ObjectFxCommand& c : kObjectFxCommands) {
    if (c.command == commandId) return c.slot;
  }
  return -1;
}

// The slot's editor for the selected object. The menus' equaliser,
// dynamics and echo stand for the chain effects of the object's slots 78,
// 77 and 80.
int RunObjectFxPage(ProjektInfo* project, int slot) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  PlayListEntry* object = FindSelectedObject(project);
  if (object == nullptr || object->ple_SI == nullptr || (object->ple_SI->si_Flags & kSourceNotBounced) != 0) return 0;
  if (slot == 2) slot = 78;
  if (slot == 4) slot = 77;
  if (slot == 39) slot = 80;
  return OpenObjectFxSlot(project, object, slot, kObjectSlotSwitchOn);
}

}  // namespace

int RunObjectEditorCommand(ProjektInfo* project, int commandId) {
  switch (commandId) {
    case static_cast<int>(kCmdCrossFadeEditor):
      return RunCrossFadeEditor(project);
    case static_cast<int>(kCmdObjectManager):
      return RunObjectManager(project);
    case static_cast<int>(kCmdTakeManager):
      return ShowTakeManager(project);
    case static_cast<int>(kCmdToOriginalPosition):
      return MoveSelectedObjectsToOriginalTime(project);
    case static_cast<int>(kCmdSetOriginalPosition):
      return SetObjectsOriginalTime(project);
    case 39778:
      return RunCrossfadeCommand(project, commandId, {39778, "Linear crossfade"},
                                 [](ProjektInfo* p) { return SetCrossFadeShape(p, 0); });
    case 39779:
      return RunCrossfadeCommand(project, commandId, {39779, "Exp. (fade out slowly first, and then fast)"},
                                 [](ProjektInfo* p) { return SetCrossFadeShape(p, 100); });
    case 39780:
      return RunCrossfadeCommand(project, commandId, {39780, "Log. (fade out fast first, and then slowly)"},
                                 [](ProjektInfo* p) { return SetCrossFadeShape(p, -100); });
    case 33597:
      return RunCrossfadeCommand(project, commandId, {33597, "Asymmetric crossfade"}, &ToggleAsymmetricCrossFade);
    case 33642:
      return RunCrossfadeCommand(project, commandId, {33642, "Crossfade active"}, &ToggleCrossFadeActive);
    case kCmdRenameObjects:
      return RenameSelectedObjects(project);
    case kCmdTrackInfo:
      return project != nullptr ? ShowTrackInfoDialog(project, GetCurrentTrack(project)) : 0;
    case kCmdCopyRepeatedly:
      return CopySelectedObjectsRepeatedly(project);
    case kCmdArrangeWithGaps:
      return SetGapsBetweenObjects(project);
    case kCmdSetAutoPause:
      return SetAutoPauseLength(project);
    case kCmdSetStartPause:
      return SetStartPauseTime(project);
    case kCmdTrackMarkerEdgeOffset:
      return SetTrackMarkerEdgeOffset(project);
    case kCmdObjectPanSettings:
      return RunObjectPanCommand(project);
    case kCmdObjectEditor:
      return RunObjectEditorOnSelection(project);
    case kCmdObjectEffectRack:
      return RunObjectEffectRack(project);
    case kCmdCrossfadeEditorOption:
      return project != nullptr && (project->pi_Flags & kPiCrossfadeEditing) != 0 ? ToggleCrossfadeEditorOption() : 0;
    default:
      if (const int slot = ObjectFxCommandSlot(commandId); slot >= 0) return RunObjectFxPage(project, slot);
      return RefuseUnbuiltCommand("The object editor", commandId);
  }
}

PlayListEntry* FindSelectedObjectOfTrack(ProjektInfo* project, int trackIndex) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return nullptr;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    if (trackIndex != -1 && index != trackIndex) continue;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelected) == 0) continue;
      // The fade shapes the crossfade commands start from are this object's.
      CurrentFadeIn().LinLog = o->ple_FadeShape[0];
      CurrentFadeOut().LinLog = o->ple_FadeShape[1];
      return o;
    }
  }
  return nullptr;
}

int OpenObjectEditor(ProjektInfo* project, int track, PlayListEntry* object) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  if (object == nullptr) object = FindSelectedObjectOfTrack(project, track);
  if (object == nullptr && track != -1) object = FindSelectedObjectOfTrack(project, -1);
  if (object == nullptr) return ShowMessageId(kTextNoObjectsSelected, 0);
  ShowAudioFXPage(project, object, 1, 1, -1);
  return 1;
}

bool IsObjectEditorOpen() {
  const CAudioFXPage* page = GetAudioFXPage(1);
  return page != nullptr && GetAudioFXPageObject(0) != nullptr;
}

bool IsCrossfadeEditorOptionOn() {
  return (static_cast<uint32_t>(Settings().CrossFadePrefFlags) & kCrossfadeEditorOption) != 0;
}

double StretchToResampleFactor(double stretch) { return stretch > 0.0 ? 1.0 / stretch : 1.0; }

}  // namespace rx
