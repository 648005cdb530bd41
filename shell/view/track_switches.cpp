/*
 * Changes the switch bits of an arrangement's tracks and keeps the window's indicators and pane
 * ranges in line with them. Most setters find the track by index, change its flag words, raise the
 * project's change count and ask for a repaint, and those that take an undo step do it after the
 * change. Record arming has two layers: ToggleRecordArm decides which tracks are to be armed and
 * SetRecordArm applies it to one track. The indicator and bus-hiding states live only in the
 * checked bits of the window's buttons, so they need a window record.
 */
#include "shell/view/track_switches.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "io/mixer/switch_groups.h"
#include "shell/services/project_view.h"
#include "shell/services/view_options.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/track_devices.h"
#include "shell/view/track_header_values.h"
#include "shell/view/lane_buttons.h"

namespace rx {
namespace {

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
// Reads the project without a null test, so callers check IsArrangement first.
bool IsWaveViewOf(const ProjektInfo* p) { return (p->pi_Flags & kPiWaveViewFlag) != 0; }
bool IsBus(const SampleInfo* t) { return (t->si_TrackFlags & (kBusSubmix | kBusAux)) != 0; }

// The common gate for the setters here: a null project, one that is not an arrangement and an
// index outside 0 to pi_Mode - 1 all give null. pi_Mode holds the track count.
SampleInfo* TrackAt(const ProjektInfo* p, int index) {
  return IsArrangement(p) && index >= 0 && index < p->pi_Mode ? GetTrackByIndex(p, index) : nullptr;
}

void SetBits(SampleInfo* t, uint32_t bits, bool on) {
  if (on) t->si_MixFlags |= bits;
  else t->si_MixFlags &= ~bits;
}

void Changed(ProjektInfo* p) { ++p->pi_ChangeCount; }

void SwitchUndo(ProjektInfo* p) { (void)CreateUndoProjekt(p, kUndoTextSwitchControl, 0, 1, 0); }

void SetChecked(ViewButton* b, bool on) {
  if (on) b->flags |= kViewButtonChecked;
  else b->flags &= ~kViewButtonChecked;
}

}  // namespace

int SetTrackEnvelopeVisible(ProjektInfo* project, int index, int state, int undo) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr) return -1;
  // The new state is worked out once from the named track and then given to both halves of a pair.
  // If this track is on and its partner off, a toggle turns both off instead of swapping them.
  const bool on = state < 0 ? (t->si_MixFlags & kTrackVolumeEnvelopeShown) == 0 : state != 0;
  for (SampleInfo* s : {t, GetLinkedTrack(t)}) {
    if (s != nullptr) SetBits(s, kTrackVolumeEnvelopeShown, on);
  }
  Changed(project);
  // Drawn over the lanes where the window draws envelopes inverted; a
  // repaint otherwise (and always when they go, so nothing is left behind).
  if (on && (ProjectViewOptions(project) & kViewEnvelopesInverted) != 0) RedrawTrackEnvelopes(project, index);
  else (void)RefreshProjectWindow(project, 1);
  if (undo != 0) SwitchUndo(project);
  return on ? 1 : 0;
}

int TogglePanEnvelope(ProjektInfo* project, int index) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr) return -1;
  const bool on = (t->si_MixFlags & kTrackPanEnvelopeShown) == 0;
  for (SampleInfo* s : {t, GetLinkedTrack(t)}) {
    if (s == nullptr) continue;
    // Switching on sets the pan bit alone; the surround envelope is only ever cleared here.
    if (on) s->si_MixFlags |= kTrackPanEnvelopeShown;
    else s->si_MixFlags &= ~(kTrackPanEnvelopeShown | kTrackSurroundEnvelopeShown);
  }
  Changed(project);
  (void)RefreshProjectWindow(project, 1);
  SwitchUndo(project);
  return on ? 1 : 0;
}

// The result is not a success flag: a disarm that worked returns false as well. Calls that change
// nothing return before the change count and the repaint.
bool SetRecordArm(ProjektInfo* project, int index, int state, int conflictMode, int) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || IsRecordingRunning()) return false;
  bool armedNow = false;
  if ((t->si_MixFlags & kTrackArmed) != 0) {
    if (state == 1) return false;
    t->si_MixFlags &= ~(kTrackArmed | kTrackSecondRecordState);
    if (IsPlaybackRunning()) t->si_MixFlags |= kTrackArmReleasedWhilePlaying;
  } else if (state != 0) {
    // The bit is set before the conflict check because that check may take it away again; the
    // result is therefore read back from the flags afterwards.
    t->si_MixFlags |= kTrackArmed;
    // Tracks that cannot record beside it, and the channel limit.
    if (conflictMode != 0) {
      (void)ResolveRecordDeviceConflicts(project, t->si_InputDevice, index, t->si_InputMode, true);
    }
    armedNow = (t->si_MixFlags & kTrackArmed) != 0;
  } else {
    return false;
  }
  Changed(project);
  (void)RefreshProjectWindow(project, 5);
  return armedNow;
}

void ToggleRecordArm(ProjektInfo* project, int index, int exclusive, int state) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr) return;
  const bool recording = IsRecordingRunning();
  // Read before the loop, so that the states of the other tracks and of the track itself follow
  // from the same starting point.
  const bool wasArmed = (t->si_MixFlags & kTrackArmed) != 0;
  bool inverted = false;
  const int group = GetSwitchGroup(project, t, kSwitchGroupRecord, false, &inverted);
  const bool all = !recording && exclusive != 0;
  if (all || group != 0) {
    // With state -1 on an unarmed track and exclusive above 0, the others are to be armed; if it
    // was armed, they are to be disarmed. With exclusive below 0 they are disarmed in both cases.
    const int others = state < 0 ? (wasArmed || exclusive < 0 ? 0 : 1) : state;
    for (int i = project->pi_Mode - 1; i >= 0; --i) {
      SampleInfo* s = GetTrackByIndex(project, i);
      if (i == index || s == nullptr || (s->si_MixFlags & kTrackOff) != 0) continue;
      int wanted = others != 0 ? 1 : 0;
      if (!all) {
        bool memberInverted = false;
        if (GetSwitchGroup(project, s, kSwitchGroupRecord, false, &memberInverted) != group) continue;
        // Only a difference between the two counts. If the group is to be armed, a plain track's
        // inverted member gets 1 - 1 = 0, while two inverted members move together.
        if (memberInverted != inverted) wanted = 1 - wanted;
      }
      const bool armed = (s->si_MixFlags & kTrackArmed) != 0;
      // The others change without a conflict check. The track itself comes last and with one, so
      // conflicts are settled around the track the user picked.
      if (armed != (wanted != 0)) (void)SetRecordArm(project, i, wanted, 0, 0);
    }
  }
  int own = state;
  // With exclusive below 0 the wanted state is 1 even if the track was armed; SetRecordArm then
  // leaves it alone, and it stays armed by itself.
  if (state < 0) own = exclusive < 0 ? 1 : (wasArmed ? 0 : 1);
  (void)SetRecordArm(project, index, own, 1, 1);
  if (!recording) SwitchUndo(project);
}

int SetTrackInputSwitch(ProjektInfo* project, int index, int exclusive, int) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr) return -1;
  const int group = GetSwitchGroup(project, t, kSwitchGroupInput, false, nullptr);
  int turnedOff = 0;
  for (int i = 0; i < project->pi_Mode; ++i) {
    SampleInfo* s = GetTrackByIndex(project, i);
    if (s == nullptr) continue;
    // Group 0 means no group. Without that test, all ungrouped tracks would match each other and
    // go off together.
    const bool reached = i == index || exclusive != 0 ||
                         (group != 0 && GetSwitchGroup(project, s, kSwitchGroupInput, false, nullptr) == group);
    if (!reached || s->si_InputSwitch == 0) continue;
    s->si_InputSwitch = 0;
    ++turnedOff;
  }
  // The change count rises only if a switch went off, but the headers are repainted either way.
  if (turnedOff > 0) Changed(project);
  (void)RefreshProjectWindow(project, 5);
  return turnedOff;
}

int SetTrackInputSwitch2(ProjektInfo* project, int index, int state) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr) return -1;
  const bool was = (t->si_TrackFlags & kTrackSecondInputSwitch) != 0;
  const bool on = state < 0 ? !was : state != 0;
  // Comes before the test for no change, so a bus asked to switch on reports -1. Switching off is
  // still allowed for a bus.
  if (on && IsBus(t)) return -1;
  if (on == was) return on ? 1 : 0;
  if (on) t->si_TrackFlags |= kTrackSecondInputSwitch;
  else t->si_TrackFlags &= ~kTrackSecondInputSwitch;
  Changed(project);
  (void)RefreshProjectWindow(project, 5);
  SwitchUndo(project);
  return on ? 1 : 0;
}

void UpdateMuteSoloIndicators(ProjektInfo* project) {
  ViewButtonGroups* g = IsArrangement(project) ? GetViewButtons(project) : nullptr;
  if (g == nullptr) return;
  bool muted = false, solo = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    muted = muted || (t->si_MixFlags & kTrackMute) != 0;
    solo = solo || (t->si_MixFlags & kTrackSolo) != 0;
  }
  SetChecked(&g->muteIndicator, muted);
  SetChecked(&g->soloIndicator, solo);
}

void SyncTrackSwitchStates(ProjektInfo* project, int) {
  if (!IsArrangement(project)) return;
  // The solo result and the indicator bits are brought up to date first, so the repaint that
  // follows shows them.
  ApplySoloState(project);
  UpdateMuteSoloIndicators(project);
  (void)RefreshProjectWindow(project, 5);
}

// Reads the stored bit and does not look at the tracks, so the answer is as recent as the last
// UpdateMuteSoloIndicators.
bool IsMuteIndicatorOn(ProjektInfo* project) {
  ViewButtonGroups* g = project != nullptr ? GetViewButtons(project) : nullptr;
  return g != nullptr && (g->muteIndicator.flags & kViewButtonChecked) != 0;
}

bool IsSoloIndicatorOn(ProjektInfo* project) {
  ViewButtonGroups* g = project != nullptr ? GetViewButtons(project) : nullptr;
  return g != nullptr && (g->soloIndicator.flags & kViewButtonChecked) != 0;
}

int LastNonBusTrack(const ProjektInfo* project) {
  if (!IsArrangement(project) || IsWaveViewOf(project)) return 0;
  // Searching from the end skips only trailing buses: for track, bus, track, bus, bus the result
  // is 2.
  for (int i = project->pi_Mode - 1; i >= 0; --i) {
    const SampleInfo* t = GetTrackByIndex(project, i);
    if (t != nullptr && !IsBus(t)) return i;
  }
  // Also reached when every track is a bus, so 0 does not prove that track 0 is a normal one.
  return 0;
}

bool HasBusTracks(const ProjektInfo* project) {
  if (!IsArrangement(project)) return false;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (IsBus(t)) return true;
  }
  return false;
}

bool IsBusHidingOn(ProjektInfo* project) {
  if (!IsArrangement(project) || IsWaveViewOf(project)) return false;
  ViewButtonGroups* g = GetViewButtons(project);
  return g != nullptr && (g->busHiding.flags & kViewButtonChecked) != 0;
}

void SetBusHiding(ProjektInfo* project, bool on) {
  if (!IsArrangement(project) || IsWaveViewOf(project)) return;
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  SetChecked(&g->busHiding, on);
  if (on) {
    // The visible end channel is exclusive: a pane ends after the last
    // track that is not a bus.
    const int end = LastNonBusTrack(project) + 1;
    // A display count outside 1 to 3 is brought into that range before it limits the loop.
    for (int p = 0; p < std::clamp(project->pi_Displays, 1, 3); ++p) {
      // With six tracks of which the last two are buses, the end is 4. A pane showing 2 to 6
      // becomes 2 to 4, one showing 4 to 6 becomes 0 to 4, and one ending at 3 is left alone.
      // Switching off does not bring the old ranges back.
      if (project->pi_VisibleEndChannels[p] <= end) continue;
      project->pi_VisibleEndChannels[p] = end;
      if (project->pi_VisibleStartChannels[p] >= end) project->pi_VisibleStartChannels[p] = 0;
    }
  }
  (void)RefreshProjectWindow(project, 0);
}

}  // namespace rx
