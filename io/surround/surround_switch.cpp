#include "io/surround/surround_switch.h"

#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "effects/services/project_chains.h"
#include "engine/services/eq_kernels.h"
#include "io/mixer/tools_window.h"
#include "platform/dsp/eq_design.h"

namespace rx {

namespace {

constexpr int kReverbFamily = 21;
constexpr int kEchoFamily = 40;
// The kinds a track's chain is made with: the medium reverb and the echo
// that adds no echo of its own.
constexpr int kTrackReverb = 25;
constexpr int kTrackEcho = 46;

bool On(CAudioEffect* e) { return e != nullptr && e->IsOn() && !e->IsBypassed(); }

void Switch(CAudioEffect* e, bool on) {
  if (e == nullptr) return;
  e->SetOn(on);
  if (on) e->SetBypass(false);
}

}  // namespace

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
  const int on = SetTrackSurround(project, second, op, 0);
  if (op == -2) return on;
  if (on != 0) {
    if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("Surround Mode activated.fct");
  }
  // The tools window shows the program's state.
  UpdateToolsWindowState();
  return on;
}

}  // namespace rx

namespace rx {

int SetSecondTrackSurround(ProjektInfo* project, int op) {
  SampleInfo* second = project != nullptr ? GetTrackByIndex(project, 1) : nullptr;
  if (second == nullptr || GetTrackByIndex(project, 0) == nullptr) return 0;
  CAudioEffect* reverb = GetTrackChainEffect(project, second, kReverbFamily, false, nullptr);
  const bool was = On(reverb);
  if (op == 32) return was ? 1 : 0;
  if (op <= -2) return was ? 1 : 0;
  const bool on = op == -1 ? !was : op != 16 && op != 0;
  if (on == was) return was ? 1 : 0;
  // Making the chain and its members is no work for the mix: it happens
  // here, and the switch the mix reads comes last.
  if (on && reverb == nullptr) {
    int32_t count = 0;
    CAudioEffect** chains = effects::GetTrackAudioFXChains(second, &count);
    if ((chains == nullptr || count == 0 || chains[0] == nullptr) && !effects::InitTrackAudioFX(project, second, nullptr, -1))
      return 0;
    reverb = GetTrackChainEffect(project, second, kTrackReverb, true, nullptr);
  }
  CAudioEffect* echo = GetTrackChainEffect(project, second, on ? kTrackEcho : kEchoFamily, on, nullptr);
  if (on && reverb == nullptr) return 0;
  Switch(echo, on);
  Switch(reverb, on);
  return on ? 1 : 0;
}

int OpenSurroundReverbEditor(ProjektInfo* project) {
  if (SetSecondTrackSurround(project, 1) == 0) return 0;
  CAudioEffect** chains = nullptr;
  if (GetTrackChainEffect(project, GetTrackByIndex(project, 1), kReverbFamily, false, &chains) == nullptr) return 0;
  const int opened = OpenEffectInRack(chains, kReverbFamily, false);
  // The editor works on a copy of the chain that takes the original's
  // place when it ends; the reverb stays switched on in whichever stands.
  (void)SetSecondTrackSurround(project, 1);
  return opened;
}

}  // namespace rx
