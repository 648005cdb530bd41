#include "engine/mixing/solo_state.h"

#include <cstdint>

#include "engine/core/lists.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"

namespace rx {

namespace {

bool Silenced(const SampleInfo* t) { return (t->si_PlayState & kPlaySoloMuted) != 0; }
void Hear(SampleInfo* t) { t->si_PlayState &= ~kPlaySoloMuted; }

// The track `steps` places after `t` within the first `limit` tracks, or
// null. Routing and sends reach only later tracks, so every target lies
// ahead of its sender.
SampleInfo* Ahead(SampleInfo* t, int32_t index, int32_t target, int32_t limit) {
  if (target <= index || target >= limit) return nullptr;
  for (int32_t k = index; t != nullptr && k < target; ++k) t = ListNextAs(t);
  return t;
}

// The submix bus a track is routed into, when it lies ahead.
SampleInfo* SubmixTarget(SampleInfo* t, int32_t index, int32_t limit) {
  if ((t->si_TrackFlags & kBusToSubmix) == 0 || (t->si_PlayState & kPlayNotToSubmix) != 0) return nullptr;
  SampleInfo* bus = Ahead(t, index, t->si_OutputNumber, limit);
  return bus != nullptr && (bus->si_TrackFlags & kBusSubmix) != 0 ? bus : nullptr;
}

// Lets the buses a heard track feeds be heard: its submix target and the
// aux buses its sends reach (a send with flag 0x8 may name the track itself,
// which is heard already).
void HearTargets(SampleInfo* t, int32_t index, int32_t limit) {
  if (SampleInfo* bus = SubmixTarget(t, index, limit)) Hear(bus);
  const void* list = LoadAuxSendList(&t->si_MixSettings);
  if (list == nullptr || (static_cast<const AuxSendListHeader*>(list)->listFlags & kAuxListReset) != 0) return;
  const AuxSend* sends = AuxSendEntries(list);
  for (int32_t k = 0; k < AuxSendCount(list); ++k) {
    if ((sends[k].flags & kAuxSendOff) != 0) continue;
    SampleInfo* bus = Ahead(t, index, sends[k].target, limit);
    if (bus != nullptr && (bus->si_TrackFlags & kBusAux) != 0) Hear(bus);
  }
}

}  // namespace

void ApplySoloState(ProjektInfo* project) {
  if (project == nullptr) return;
  const int32_t limit = project->pi_Mode;
  bool anySolo = false;
  int32_t n = 0;
  SampleInfo* last = nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < limit;
       t = ListNextAs(t), ++n) {
    last = t;
    anySolo = anySolo || (!IsTrackOff(t) && (t->si_MixFlags & kTrackSolo) != 0);
  }
  // First every track but the soloed ones (with their partners) is silenced.
  n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < limit;
       t = ListNextAs(t), ++n) {
    const SampleInfo* partner = GetLinkedTrack(t);
    const bool solo = (t->si_MixFlags & kTrackSolo) != 0 ||
                      (partner != nullptr && !IsTrackOff(partner) && (partner->si_MixFlags & kTrackSolo) != 0);
    if (anySolo && !solo && !IsTrackOff(t)) t->si_PlayState |= kPlaySoloMuted;
    else Hear(t);
  }
  if (!anySolo) return;
  // Down: a heard submix bus brings the sources routed into it that are not
  // muted by their own flag, and their sources in turn. Walking from the
  // back meets every bus before its sources. Only soloed tracks (and what
  // they brought down here) are heard yet, so a bus that is heard only
  // because a soloed source feeds it (the walk up, below) does not bring
  // that source's siblings.
  n = limit - 1;
  for (SampleInfo* t = last; t != nullptr && n >= 0; t = ListPrevAs(t), --n) {
    if (!Silenced(t) || IsTrackOff(t) || (t->si_MixFlags & kTrackMute) != 0) continue;
    const SampleInfo* bus = SubmixTarget(t, n, limit);
    if (bus != nullptr && !Silenced(bus)) Hear(t);
  }
  // Up: whatever is heard (and the never-muted tracks) keeps the buses it
  // feeds heard; they come later in the list, so one walk forward reaches
  // every bus above them.
  n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < limit;
       t = ListNextAs(t), ++n) {
    if (IsTrackOff(t)) continue;
    if ((t->si_PlayState & kPlayNeverMuted) != 0) Hear(t);
    if (!Silenced(t)) HearTargets(t, n, limit);
  }
}

}  // namespace rx
