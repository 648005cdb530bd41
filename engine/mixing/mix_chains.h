#pragma once
// The effect chains of an arrangement as play starts and stops: every
// chain gets the stream description of its place (the master's offline
// one, a track's real-time one) and is started globally and locally before
// the first block, so that no block starts an effect; when play stops they
// stop again.
//
// User-interface thread: these take the effects' own locks, and a stop
// with wait may sleep while a chain calculates.
#include <cstdint>

struct TAFXStreamInfo;
class CAudioEffect;

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// A chain (other effects are left alone) made ready for `info`: a chain
// that plays for another description (not a preview, or other block
// bytes) stops first; one still playing only learns whether its caller
// is the playback thread. Otherwise it takes info's format and starts
// globally with it, then locally.
void PrepareChainForStream(CAudioEffect* chain, const TAFXStreamInfo* info);
// Every master chain, offline, in stereo float.
void PrepareMasterChainStreams(ProjektInfo* project);
// Stops a chain locally and globally (formats cleared). With wait bit 0
// set it first waits, 10 ms at a time and at most 10 s, while the chain
// calculates. True when a member was still playing and was stopped.
bool StopChainPlay(CAudioEffect* chain, int wait);
// StopChainPlay for every FX-insert chain of the track; 1 when any stopped.
int StopTrackChainsPlay(ProjektInfo* project, SampleInfo* track, int wait);
// Starts a chain and its members locally unless they play globally.
void StartChainLocalPlay(CAudioEffect* chain, const TAFXStreamInfo* info);
// StartChainLocalPlay for every FX-insert chain of the track, with a real-time description.
void StartTrackChainsLocalPlay(ProjektInfo* project, SampleInfo* track, PlayListEntry* object);

// Before play (and after an arrangement is read): every track's run-time
// state starts afresh (silence count, echo buffers, dynamics detector, EQ
// and surround EQ history, surround panners), and the master section's EQ
// and distortion are made from its records at the project rate
// (PrepareMasterSection); unless flags has 0x2000 the
// master, track and object chains are prepared for play as well.
void ResetProjectMixForPlay(ProjektInfo* project, uint32_t flags);
inline constexpr uint32_t kMixResetStatesOnly = 0x2000;

}  // namespace rx
