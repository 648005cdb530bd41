/*
 * Turns moves of the mixer's AUX knobs and buttons into changes of a track's send list, undo steps
 * and refreshed strip controls. Both handlers go through SendWithTarget, which grows the list and
 * looks for a free AUX bus. When none is free, the control springs back, the track is selected and
 * the column kept in g_pendingSend for CreatePendingAuxBus, which appends a bus track. A knob's
 * undo step spans several calls: g_auxGesture holds the earlier sends until the release compares
 * them. UpdateStripAuxSends carries the list back to the controls.
 */
#include "io/mixer/aux_sends.h"

#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/arr_tracks.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

constexpr double kKnobOff = 0.000001;
// Column of the last send that found no free bus. Its track is not stored here: SendWithTarget
// selects it in the mixer, and GetPendingAuxSend asks for the current track.
int g_pendingSend = 0;
// Set while CreatePendingAuxBus runs, so that a nested call is refused while the strips are down.
bool g_creating = false;

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

void SetControlValue(SctrlControl* c, double v) {
  // A slider takes the value as it is; another control is a switch, on from 0.5.
  if (SctrlSlider* s = SctrlAsSlider(c)) s->sc_value = v;
  else if (c) c->sc_variant = v >= 0.5 ? 1 : 0;
  SctrlInvalidate(c);
}

void ForgetAuxGesture();

// The knob snaps back to 0; the mouse lets it go, and no release ends the
// move: it takes no step (the send waits for its bus).
void SpringBack(SctrlControl* control) {
  if (!control) return;
  // With the gesture cleared, a later release matches no project and returns before it records a
  // step.
  ForgetAuxGesture();
  SetControlValue(control, 0.0);
  if (SctrlWindow* w = control->sc_window; w && w->sw_capture == control) w->sw_capture = nullptr;
  SctrlRepeatRequest() = 0;
}

// Steps 1, 2 and 4 of both handlers: the entry `column`, with a target,
// made when the position asks for one. Null when the handler ends.
AuxSend* SendWithTarget(SctrlControl* control, ProjektInfo* project, int track, int column, double x,
                        double threshold, bool* listWasReset) {
  SampleInfo* t = IsArrangement(project) ? GetTrackByIndex(project, track) : nullptr;
  if (t == nullptr || column < 0) return nullptr;
  TrackMixSettings* tms = &t->si_MixSettings;
  if (AuxSendCount(tms->auxSends) < column + 1) {
    // A control still below its threshold makes no entry, so touching a knob at zero leaves a
    // short list as it was.
    if (x < threshold) return nullptr;
    // The count is read again after the resize, because the entry is indexed by column below.
    if (!ResizeAuxSendList(tms, column + 1) || AuxSendCount(tms->auxSends) < column + 1) {
      SpringBack(control);
      return nullptr;
    }
  }
  if (listWasReset) {
    auto* header = static_cast<AuxSendListHeader*>(tms->auxSends);
    *listWasReset = (header->listFlags & kAuxListReset) != 0;
    // Read and cleared together: the first knob move after a reset sees the flag, later ones do
    // not.
    header->listFlags &= ~kAuxListReset;
  }
  AuxSend* e = &AuxSendEntries(tms->auxSends)[column];
  if (e->target < 0) {
    if (!AssignFreeAuxBus(project, track, tms, column)) {
      SpringBack(control);
      MixerSelectCurrentTrack(project, track);
      // GetPendingAuxSend finds the send by current track and this column, so both are set before
      // the bus is requested.
      g_pendingSend = column;
      (void)RequestAuxBus();
      return nullptr;
    }
    e = &AuxSendEntries(tms->auxSends)[column];
    // Needed for the knob, whose handler can return without a refresh; the button's handler passes
    // null and refreshes the strip itself.
    if (listWasReset) UpdateStripAuxSends(project, track);
  }
  return e;
}

// Each move of an AUX knob is one undo step: a drag from its press to its
// release, a wheel notch or a key (a change without a press, released at
// once). The history must hold the sends before it, also a fresh one.
struct AuxGesture {
  // Null while no gesture runs. The handlers only compare it and work on the project passed to
  // them.
  ProjektInfo* project = nullptr;
  int track = -1, column = -1;
  // A copy by value, since the track's own list is changed during the move.
  std::vector<AuxSend> before;
};
AuxGesture g_auxGesture;

std::vector<AuxSend> SendsOf(ProjektInfo* project, int track) {
  const SampleInfo* t = IsArrangement(project) ? GetTrackByIndex(project, track) : nullptr;
  if (t == nullptr) return {};
  const void* list = t->si_MixSettings.auxSends;
  const AuxSend* e = AuxSendEntries(list);
  return e != nullptr ? std::vector<AuxSend>(e, e + std::max(AuxSendCount(list), 0)) : std::vector<AuxSend>{};
}

// Levels are compared exactly and in list order, so a drag that ends where it began records no
// step.
bool SameSends(const std::vector<AuxSend>& a, const std::vector<AuxSend>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].target != b[i].target || a[i].flags != b[i].flags || a[i].level != b[i].level) return false;
  return true;
}

void ForgetAuxGesture() { g_auxGesture = AuxGesture{}; }

void BeginAuxGesture(ProjektInfo* project, int track, int column) {
  if (!IsArrangement(project) || GetTrackByIndex(project, track) == nullptr) return;
  g_auxGesture = AuxGesture{project, track, column, SendsOf(project, track)};
  (void)HoldStateBefore(project);
}

}  // namespace

void OnAuxSendKnobPressed(SctrlControl*, ProjektInfo* project, int track, int column, float) {
  // The press moved the knob first: the gesture began there.
  if (g_auxGesture.project == project && g_auxGesture.track == track && g_auxGesture.column == column) return;
  BeginAuxGesture(project, track, column);
}

void OnAuxSendKnobReleased(SctrlControl*, ProjektInfo* project, int track, int column, float) {
  // A linked partner is released too and was never pressed: the step
  // waits for the knob the user moved.
  if (g_auxGesture.project != project || g_auxGesture.track != track || g_auxGesture.column != column) return;
  const std::vector<AuxSend> before = std::move(g_auxGesture.before);
  g_auxGesture = AuxGesture{};
  if (!SameSends(before, SendsOf(project, track)))
    (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// Gives the k-th send without a target, counted up to n, the k-th free AUX bus after the track, so
// earlier open sends keep their turn. With targets 5, -1, -1 and n = 2, k is 2; of the buses 4, 5
// and 6, bus 5 is skipped as used, 4 is left for column 1 and 6 is taken.
int AssignFreeAuxBus(ProjektInfo* project, int trackIndex, TrackMixSettings* tms, int32_t n) {
  if (!IsArrangement(project) || tms == nullptr || n < 0 || n >= AuxSendCount(tms->auxSends)) return 0;
  const AuxSend* e = AuxSendEntries(tms->auxSends);
  int32_t k = 0;
  for (int32_t i = 0; i <= n; ++i) k += e[i].target < 0 ? 1 : 0;
  int32_t seen = 0;
  for (int32_t j = trackIndex + 1; j < project->pi_Mode; ++j) {
    const SampleInfo* bus = GetTrackByIndex(project, j);
    if (bus == nullptr || (bus->si_TrackFlags & kBusAux) == 0) continue;
    if (FindAuxSend(tms, j, false, nullptr) != nullptr) continue;
    if (++seen == k) {
      AuxSendEntries(tms->auxSends)[n].target = j;
      return 1;
    }
  }
  return 0;
}

// The answer -1 stands for a missing track or entry; an entry still without a bus gives its stored
// negative target.
int32_t GetAuxSendTarget(const ProjektInfo* project, int trackIndex, int32_t n, bool* faderBit) {
  if (faderBit) *faderBit = false;
  const SampleInfo* t = IsArrangement(project) ? GetTrackByIndex(project, trackIndex) : nullptr;
  if (t == nullptr || n < 0 || n >= AuxSendCount(t->si_MixSettings.auxSends)) return -1;
  const AuxSend& e = AuxSendEntries(t->si_MixSettings.auxSends)[n];
  if (faderBit) *faderBit = (e.flags & kAuxSendFaderBit) != 0;
  return e.target;
}

void OnAuxSendKnob(SctrlControl* control, ProjektInfo* project, int track, int column, float value) {
  // A linked partner moved by the held knob finds the gesture taken.
  if (g_auxGesture.project != project) BeginAuxGesture(project, track, column);
  const double x = SctrlIsSlider(control) ? SctrlAsSlider(control)->sc_value : double(value);
  bool wasReset = false;
  AuxSend* e = SendWithTarget(control, project, track, column, x, kKnobOff, &wasReset);
  if (e == nullptr) return;
  const double oldPosition = e->level / 2.0;
  // The level is twice the position: a knob at 0.5 gives 1.0.
  e->level = float(x * 2.0);
  // A send that was off, at zero or just reset is switched on and its strip refreshed. A move from
  // 0.5 to 0.75 of a running send changes the level alone and returns early; a move down to zero
  // passes both branches and refreshes.
  if ((e->flags & kAuxSendOff) != 0 || oldPosition < kKnobOff || wasReset) {
    e->flags &= ~kAuxSendOff;
  } else if (x >= kKnobOff) {
    (void)MarkMixModified(project);
    return;
  }
  UpdateStripAuxSends(project, track);
  (void)MarkMixModified(project);
}

void OnAuxSendButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value) {
  const double x = control ? (SctrlIsSlider(control) ? SctrlAsSlider(control)->sc_value : control->sc_variant)
                           : double(value);
  // Each click that switches a send is one undo step, as a knob's drag is.
  const std::vector<AuxSend> before = SendsOf(project, track);
  if (IsArrangement(project)) (void)HoldStateBefore(project);
  AuxSend* e = SendWithTarget(control, project, track, column, x, 0.5, nullptr);
  if (e == nullptr) return;
  // Switching off keeps target and level, so switching on again brings the same send back.
  if (x < 0.5) e->flags |= kAuxSendOff;
  else e->flags &= ~kAuxSendOff;
  UpdateStripAuxSends(project, track);
  (void)MarkMixModified(project);
  if (!SameSends(before, SendsOf(project, track)))
    (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
}

int GetPendingAuxSendIndex() { return g_pendingSend; }

AuxSend* GetPendingAuxSend(ProjektInfo* project) {
  SampleInfo* t = IsArrangement(project) ? GetTrackByIndex(project, MixerCurrentTrack(project)) : nullptr;
  if (t == nullptr || g_pendingSend >= AuxSendCount(t->si_MixSettings.auxSends)) return nullptr;
  return &AuxSendEntries(t->si_MixSettings.auxSends)[g_pendingSend];
}

int CreatePendingAuxBus(ProjektInfo* project) {
  if (!IsArrangement(project) || g_creating) return 0;
  const AuxSend* pending = GetPendingAuxSend(project);
  if (pending == nullptr || pending->target >= 0) return 0;
  g_creating = true;
  // The strips are made again for the longer track list.
  TakeDownMixerStrips(project);
  // The result is kept for later because the strips are built again even when no track was added.
  const bool added = AddTracks(project, kAddTracksAux | kAddTracksAppend | kAddTracksRepaint, 1) != nullptr;
  (void)BuildMixerStrips(project);
  if (added && GetMixerShellHooks().redrawProject) GetMixerShellHooks().redrawProject(project);
  g_creating = false;
  return added ? 1 : 0;
}

namespace {

// The pending send when it has a bus and the console is not being built.
AuxSend* AssignedPendingSend(const ProjektInfo* project) {
  auto* p = const_cast<ProjektInfo*>(project);
  if (const ProjectMixer* m = GetProjectMixer(p); m && (m->window.sw_options & 0x40) != 0) return nullptr;
  AuxSend* e = GetPendingAuxSend(p);
  return e != nullptr && e->target >= 0 ? e : nullptr;
}

}  // namespace

int IsAuxSendPreFader(const ProjektInfo* project) {
  const AuxSend* e = AssignedPendingSend(project);
  if (e == nullptr) return -1;
  return (e->flags & kAuxSendFaderBit) != 0 ? 1 : 0;
}

int ToggleAuxSendPreFader(ProjektInfo* project) {
  AuxSend* e = AssignedPendingSend(project);
  if (e == nullptr) return -1;
  e->flags ^= kAuxSendFaderBit;
  UpdateStripAuxSends(project, MixerCurrentTrack(project));
  return (e->flags & kAuxSendFaderBit) != 0 ? 1 : 0;
}

// Answers 1 only when a list was there to free.
int ResetTrackAuxSends(ProjektInfo* project) {
  const int track = IsArrangement(project) ? MixerCurrentTrack(project) : -1;
  SampleInfo* t = track >= 0 ? GetTrackByIndex(project, track) : nullptr;
  if (t == nullptr || t->si_MixSettings.auxSends == nullptr) return 0;
  FreeAuxSendList(&t->si_MixSettings);
  UpdateStripAuxSends(project, track);
  return 1;
}

// The inverse of the knob handler's doubling: level 1.5 stands at 0.75. A column beyond the list
// shows zero.
double AuxSendKnobPosition(const void* list, int column) {
  return column >= 0 && column < AuxSendCount(list) ? AuxSendEntries(list)[column].level / 2.0 : 0.0;
}

bool AuxSendButtonLit(const void* list, int column) {
  if (column < 0 || column >= AuxSendCount(list)) return false;
  const AuxSend& e = AuxSendEntries(list)[column];
  return e.target >= 0 && (e.flags & kAuxSendOff) == 0;
}

int ResetAllAuxSends(ProjektInfo* project) {
  if (!IsArrangement(project)) return 0;
  int freed = 0, index = 0;
  // The index advances on skipped tracks too, as it must stay the track's number for the strip
  // refresh.
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (t->si_MixSettings.auxSends == nullptr) continue;
    FreeAuxSendList(&t->si_MixSettings);
    UpdateStripAuxSends(project, index);
    ++freed;
  }
  SelectOutputUnitMode(project);
  return freed;
}

void UpdateStripAuxSends(ProjektInfo* project, int trackIndex) {
  const SampleInfo* t = IsArrangement(project) ? GetTrackByIndex(project, trackIndex) : nullptr;
  ProjectMixer* m = GetProjectMixer(project);
  // Without a console, or with fewer strips than tracks, there is nothing to refresh.
  if (t == nullptr || m == nullptr || size_t(trackIndex) >= m->strips.size()) return;
  SctrlGroup* strip = m->strips[size_t(trackIndex)].get();
  const void* list = t->si_MixSettings.auxSends;
  // Ends at the first column with neither knob nor button, so a strip's columns must follow one
  // another without a gap.
  for (int column = 0;; ++column) {
    SctrlControl* knob = SctrlFindControl(strip, 202, trackIndex, column);
    SctrlControl* button = SctrlFindControl(strip, 272, trackIndex, column);
    if (!knob && !button) break;
    // The knob held by the mouse keeps its own value; the refresh would otherwise move it during
    // the drag.
    if (knob && m->window.sw_capture != knob) SetControlValue(knob, AuxSendKnobPosition(list, column));
    if (button) SetControlValue(button, AuxSendButtonLit(list, column) ? 1.0 : 0.0);
  }
}

}  // namespace rx
