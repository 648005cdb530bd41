#include "engine/mixing/track_eq_edit.h"

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/eq_handover.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "platform/dsp/eq_design.h"

namespace rx {

namespace {

// A block of the project's tracks runs only while its master section plays.
bool Mixed(ProjektInfo* project) {
  const MasterMixState* playing = GetPlayingMasterSection();
  return playing != nullptr && playing == MasterMixStateOf(project, false);
}

}  // namespace

ChannelEq LatestTrackEq(const SampleInfo* track) {
  if (track == nullptr) return ChannelEq{};
  const ChannelEq* waiting = WaitingEq(&track->si_MixSettings.eq);
  return waiting != nullptr ? *waiting : track->si_MixSettings.eq;
}

int PublishTrackEq(ProjektInfo* project, SampleInfo* track, const EqBand bands[4]) {
  if (project == nullptr || track == nullptr || bands == nullptr) return 0;
  ChannelEq designed = LatestTrackEq(track);
  for (int b = 0; b < 4; ++b) designed.bands[b] = bands[b];
  dsp::DesignEQBands(designed.bands, designed.sections, 4, project->pi_Rate > 0 ? project->pi_Rate : 44100);
  ChannelEq* running = &track->si_MixSettings.eq;
  if (Mixed(project)) {
    if (HandOverEq(running, designed)) return 2;
    // Too many records wait at once: the mix passes the EQ by while the
    // lock is held, as for the EQ dialog's edits.
    PlayLock lock;
    ReplaceEqKeepingHistory(running, designed);
    return 1;
  }
  DiscardHandedOverEq(running);
  ReplaceEqKeepingHistory(running, designed);
  return 1;
}

void SettleTrackEqs(ProjektInfo* project) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t))
    (void)TakeHandedOverEq(&t->si_MixSettings.eq);
}

}  // namespace rx
