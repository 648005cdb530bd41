/*
 * Connects the effect dialogs to the engine by handing it function pointers. The track and master
 * openers look up the live state of a slot, run the dialog on it and answer 1 when there was a
 * state to edit, 0 when there was none. InstallDynamicsDialogs and RemoveDynamicsDialogs are a
 * pair working on the same hook table, dialog maker and declip step.
 */
#include "effectui/dynamics/dynamics_openers.h"

#include "effectui/dynamics/declip_dialog.h"
#include "effectui/dynamics/distortion_window.h"
#include "effectui/dynamics/dynamics_window.h"
#include "effectui/dynamics/enhancer_window.h"
#include "effectui/services/engine_dialogs.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"

namespace {

// Walks the tracks until the first null index, at most 4096 of them; -1 when the track is not
// among them.
int TrackNumber(rx::ProjektInfo* project, rx::SampleInfo* track) {
  for (int i = 0; i < 4096; ++i) {
    rx::SampleInfo* t = rx::GetTrackByIndex(project, i);
    if (t == nullptr) break;
    if (t == track) return i;
  }
  return -1;
}

int OpenTrackDynamics(rx::ProjektInfo* project, rx::SampleInfo* track) {
  rx::TrackMixSettings* tms = rx::GetTrackMixSettings(nullptr, track, nullptr);
  if (tms == nullptr) return 0;
  (void)OpenDynamicsDialog(project, &tms->dynamics, nullptr, 3, TrackNumber(project, track), nullptr);
  return 1;
}

// Kind 3 hands the track's settings; the master (kind 4) keeps its stored
// record beside the live one, so the dialog edits the live one and the
// record follows it.
int OpenSlotDistortion(rx::ProjektInfo* project, void* dynamics, int kind, int track) {
  if (kind == 4) {
    rx::MasterMixState* master = rx::GetMasterMixState(project, false);
    if (master == nullptr) return 0;
    DynamicsState& live = master->runDistortion;
    // The live state is loaded from the stored record before the dialog opens, and the record is
    // rebuilt from it afterwards. This happens on Cancel too, when the live state holds the old
    // values again.
    rx::ApplyDynamicsRecord(master->dynamics, &live);
    const int ok = OpenDistortionDialog(project, &live, 4, -1, nullptr);
    master->dynamics = rx::DynamicsRecord(live);
    return ok >= 0 ? 1 : 0;
  }
  (void)OpenDistortionDialog(project, static_cast<DynamicsState*>(dynamics), kind, track, nullptr);
  return 1;
}

}  // namespace

void InstallDynamicsDialogs() {
  rx::EffectSlotHooks& hooks = rx::GetEffectSlotHooks();
  hooks.openDynamics = &OpenTrackDynamics;
  hooks.openDistortion = &OpenSlotDistortion;
  (void)RegisterEngineDialogMaker(kDialogEnhancer, &MakeEnhancerEngineDialog);
  (void)rx::SetFxDialogStep(rx::kFxDeclip, [](rx::ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    a.ok = ShowDeclipDialog(project, 1);
    return a;
  });
}

void RemoveDynamicsDialogs() {
  rx::EffectSlotHooks& hooks = rx::GetEffectSlotHooks();
  // Cleared only while it still points to the opener installed here, so a hook that was set to
  // another function since then survives.
  if (hooks.openDynamics == &OpenTrackDynamics) hooks.openDynamics = nullptr;
  if (hooks.openDistortion == &OpenSlotDistortion) hooks.openDistortion = nullptr;
  (void)RegisterEngineDialogMaker(kDialogEnhancer, nullptr);
  (void)rx::SetFxDialogStep(rx::kFxDeclip, nullptr);
}
