#include "io/surround/surround_switch.h"

#include "engine/core/records.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/eq_kernels.h"
#include "platform/dsp/eq_design.h"

namespace rx {

int SetTrackSurround(ProjektInfo* project, SampleInfo* track, int op, int openPanner) {
  if (project == nullptr || track == nullptr) return 0;
  const bool was = (track->si_MixFlags & kTrackSurround) != 0;
  if (op == -2) return was ? 1 : 0;
  const bool on = op == -1 ? !was : op != 0;
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (on) {
    // The layout and the live block first: the mix reads them once the
    // flag is set.
    (void)GetSpeakerLayout(project);
    if (SurroundExtra* e = GetSurroundExtra(setup, 1)) {
      const int rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
      dsp::DesignEQBands(e->bands, e->sections, 4, rate);
      ResetFilterStates(e->sections, 4, 3);
      e->designRate = rate;
    }
    track->si_MixFlags |= kTrackSurround;
    if ((track->si_MixFlags & kTrackSurroundAutomation) != 0) track->si_MixFlags |= kTrackSurroundFollows;
    if (openPanner != 0) (void)OpenSurroundPanner(project, track);
  } else {
    track->si_MixFlags &= ~kTrackSurround;
    track->si_MixFlags &= ~kTrackSurroundFollows;
  }
  return on ? 1 : 0;
}

int SwitchSurroundMode(ProjektInfo* project, int op) {
  SampleInfo* second = GetTrackByIndex(project, 1);
  if (second == nullptr) return 0;
  return SetTrackSurround(project, second, op, 0);
}

}  // namespace rx
