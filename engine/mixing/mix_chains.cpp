/*
 * Brings effect chains into and out of play. A chain is started globally before it is started
 * locally and stopped in the opposite order, after which its formats are cleared. The flag tests
 * make the calls repeatable: a chain that already plays is not started twice.
 * ResetProjectMixForPlay joins the parts before play: it resets the run-time state of the tracks
 * and the master section, then prepares master, track and object chains. The walks over chain
 * arrays hold PlayLock.
 */
#include "engine/mixing/mix_chains.h"

#include <chrono>
#include <thread>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/simple/mix_echo_buffers.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

bool IsChain(CAudioEffect* effect) { return effect != nullptr && effect->GetEffectClass() == AFX_CLASS_CHAIN; }

// The mix runs every chain in stereo float, in either engine format.
constexpr int kChainFormat = 7;

// Properties 4 and 5 are kept equal here; StopChainPlay writes 0 to both.
void SetFormats(CAudioEffect* effect, int32_t format) {
  effect->SetProperty(4, format);
  effect->SetProperty(5, format);
}

}  // namespace

void PrepareChainForStream(CAudioEffect* chain, const TAFXStreamInfo* info) {
  if (!IsChain(chain) || info == nullptr) return;
  // A chain playing with a blockLength of 4096 that is asked for 8192 stops here and is started
  // again below; with the same length and a nonzero option1 it plays on.
  if (chain->HasFlag(EFFECT_GLOBAL_PLAYING) &&
      (info->option1 == 0 || info->blockLength != chain->GetStreamInfo().blockLength)) {
    // Another stream than the one it plays for: it starts afresh.
    if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) chain->LocalPlayStop();
    chain->GlobalPlayStop();
  }
  if (chain->HasFlag(EFFECT_GLOBAL_PLAYING)) {
    // The chain's own description goes back with one field changed, so the rest of what it was
    // started with stays as it is.
    TAFXStreamInfo kept = chain->GetStreamInfo();
    kept.playbackThreadMark = info->playbackThreadMark;
    chain->SetStreamInfo(kept);
  } else {
    SetFormats(chain, info->format);
    // A negative result is a refused start; the chain then gets no local start either.
    if (chain->GlobalPlayStart(info) < 0) return;
  }
  // With format 0 the chain is left playing globally, without a local start.
  if (chain->HasFlag(EFFECT_LOCAL_PLAYING) || info->format == 0) return;
  SetFormats(chain, info->format);
  (void)chain->LocalPlayStart(0);
}

void PrepareMasterChainStreams(ProjektInfo* project) {
  if (project == nullptr) return;
  TAFXStreamInfo info;
  InitEffectStreamInfoOffline(&info, project);
  int32_t n = 0;
  CAudioEffect** master = effects::GetMasterAudioFXChains(project, &n);
  PlayLock lock(1);
  for (int32_t i = 0; master != nullptr && i < n; ++i) {
    CAudioEffect* chain = master[i];
    // A chain already playing globally keeps its stream. The others get the global start alone; no
    // local start happens here.
    if (chain == nullptr || chain->HasFlag(EFFECT_GLOBAL_PLAYING)) continue;
    SetFormats(chain, kChainFormat);
    (void)chain->GlobalPlayStart(&info);
  }
}

bool StopChainPlay(CAudioEffect* chain, int wait) {
  if (!IsChain(chain)) return false;
  bool stopped = false;
  if ((wait & 0x1) != 0) {
    for (int i = 0; i < 1000; ++i) {
      // The wait ends as soon as neither calculating state is seen. After the last try the stop
      // goes ahead whatever the state.
      const uint32_t state = chain->GetState();
      if (state != EFFECT_CALC && state != EFFECT_CALC_ASYNCH) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) {
    chain->LocalPlayStop();
    stopped = true;
  }
  if (chain->HasFlag(EFFECT_GLOBAL_PLAYING)) {
    chain->GlobalPlayStop();
    stopped = true;
  }
  // Cleared even when nothing was playing; the result is then still false.
  SetFormats(chain, 0);
  return stopped;
}

int StopTrackChainsPlay(ProjektInfo* /*project*/, SampleInfo* track, int wait) {
  if (track == nullptr) return 0;
  int any = 0;
  // Held over the whole walk, including any waiting inside StopChainPlay.
  PlayLock lock(1);
  const TrackMixSettings& m = track->si_MixSettings;
  for (int32_t i = 0; m.fxChains != nullptr && i < m.fxChainCount; ++i) {
    if (StopChainPlay(m.fxChains[i], wait)) any = 1;
  }
  return any;
}

void StartChainLocalPlay(CAudioEffect* chain, const TAFXStreamInfo* info) {
  if (!IsChain(chain) || info == nullptr) return;
  // A chain already playing globally skips this start and goes on to the local one.
  if (!chain->HasFlag(EFFECT_GLOBAL_PLAYING) && chain->GlobalPlayStart(info) < 0) return;
  if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) return;
  // A description without a format falls back to stereo float.
  SetFormats(chain, info->format != 0 ? info->format : kChainFormat);
  (void)chain->LocalPlayStart(0);
}

void StartTrackChainsLocalPlay(ProjektInfo* project, SampleInfo* track, PlayListEntry* /*object*/) {
  if (track == nullptr) return;
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, project);
  PlayLock lock(1);
  const TrackMixSettings& m = track->si_MixSettings;
  for (int32_t i = 0; m.fxChains != nullptr && i < m.fxChainCount; ++i) StartChainLocalPlay(m.fxChains[i], &info);
}

void ResetProjectMixForPlay(ProjektInfo* project, uint32_t flags) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    TrackMixSettings& m = t->si_MixSettings;
    t->si_PlayState &= ~kPlaySilent;
    if (m.extension != nullptr) m.extension->silenceCount = 0;
    // Fresh buffers: no echo of the last play is heard at the start.
    if ((m.echo.flags & kEchoOn) != 0) {
      (void)SetupEchoBuffers(project, &m.echo, &m.reverb, static_cast<float>(m.echo.feedback) / 32767.0f,
                           kEchoRingFloat);
    } else {
      // With the echo off, buffers left from an earlier play are released rather than set up
      // again.
      FreeEchoBuffers(&m.echo, &m.reverb);
    }
    ResetDynamicsState(&m.dynamics);
    ResetFilterStates(m.eq.sections, 4, 3);
    // The panners start afresh and the surround EQ is designed for the rate.
    if (const auto prepare = GetSurroundPannerHooks().prepareTrack) prepare(project, t);
  }
  // The master EQ is designed for the project's rate and starts without the
  // last play's history; its distortion curve follows the stored record.
  PrepareMasterSection(MasterMixStateOf(project, false), project->pi_Rate);
  // Up to here states are reset and the master section is made ready; the calls below prepare the
  // effect chains, which callers with this flag leave out.
  if ((flags & kMixResetStatesOnly) != 0) return;
  PrepareMasterChainStreams(project);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    PrepareTrackChainsForPlay(project, t);
    // The walk ends at the end of the list or after si_ObjectCount entries, whichever comes first.
    // Entries of another kind are counted but not prepared.
    int32_t seen = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr && seen < t->si_ObjectCount;
         o = ListNextAs(o), ++seen) {
      if (o->ple_Kind == kEntryObject) PrepareObjectChainsForPlay(project, o);
    }
  }
}

}  // namespace rx
