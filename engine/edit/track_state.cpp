/*
 * Turns the per-track switches of a project on, off or over. Four of them are bits of one flag
 * word and share one helper, which finds the track, settles the new state and writes it to both
 * halves of a linked pair. Solo adds a sweep over the other tracks and a final recompute of what
 * the solos silence; monitoring has a word of its own and does the same work in one pass.
 */
#include "engine/edit/track_state.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_clip.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"

namespace rx {

namespace {

SampleInfo* Track(ProjektInfo* p, int index) { return GetTrackByIndex(p, index); }

// Sets or clears `bit` of the word the member points to, on the track and
// on its linked partner; the new state.
int Switch(ProjektInfo* p, int index, uint32_t SampleInfo::*word, uint32_t bit, int mode) {
  SampleInfo* t = Track(p, index);
  if (t == nullptr) return -1;
  // A toggle is decided by the addressed track alone, so a partner that differed ends up equal to
  // it.
  const bool on = mode < 0 ? (t->*word & bit) == 0 : mode != 0;
  for (SampleInfo* s : {t, GetLinkedTrack(t)}) {
    if (s == nullptr) continue;
    if (on) s->*word |= bit;
    else s->*word &= ~bit;
  }
  ++p->pi_ChangeCount;
  return on ? 1 : 0;
}

}  // namespace

int SetTrackMute(ProjektInfo* project, int index, int mode) {
  return Switch(project, index, &SampleInfo::si_MixFlags, kTrackMute, mode);
}

int SetTrackSolo(ProjektInfo* project, int index, bool exclusive, int mode) {
  SampleInfo* t = Track(project, index);
  if (t == nullptr) return -1;
  const bool on = mode < 0 ? (t->si_MixFlags & kTrackSolo) == 0 : mode != 0;
  if (exclusive) {
    SampleInfo* partner = GetLinkedTrack(t);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s)) {
      // The sweep runs for an exclusive switch-off too: mode 0 then leaves no track soloed.
      if (s != t && s != partner) s->si_MixFlags &= ~kTrackSolo;
    }
  }
  const int state = Switch(project, index, &SampleInfo::si_MixFlags, kTrackSolo, on ? 1 : 0);
  // Must follow the flag changes, since it works from the finished solo bits.
  ApplySoloState(project);
  return state;
}

int SetTrackLock(ProjektInfo* project, int index, int mode) {
  return Switch(project, index, &SampleInfo::si_MixFlags, kTrackStateLocked, mode);
}

int SetTrackRecordArm(ProjektInfo* project, int index, int mode) {
  return Switch(project, index, &SampleInfo::si_MixFlags, kTrackArmed, mode);
}

int SetTrackMonitoring(ProjektInfo* project, int index, bool exclusive, int mode) {
  SampleInfo* t = Track(project, index);
  if (t == nullptr) return -1;
  const bool on = mode < 0 ? t->si_InputSwitch == 0 : mode != 0;
  SampleInfo* partner = GetLinkedTrack(t);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s)) {
    if (s == t || s == partner) s->si_InputSwitch = on ? 1 : 0;
    else if (exclusive) s->si_InputSwitch = 0;
  }
  ++project->pi_ChangeCount;
  return on ? 1 : 0;
}

}  // namespace rx
