#pragma once
// The phase switch of a track. A track the surround panner places keeps
// it in its set-up (the panner inverts its input before panning); any
// other track keeps it in bits 0x0C of the second flag word of its mix
// settings, both channels together, and the track's slots invert the
// block before the first slot runs.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct TrackMixSettings;

inline constexpr int32_t kTrackPhaseBits = 0xC;
inline constexpr int kPhaseQuery = -2, kPhaseToggle = -1, kPhaseClear = 0, kPhaseSet = 1;

// User-interface thread. op: kPhaseQuery reads, kPhaseToggle flips,
// kPhaseClear clears, any other value sets. The resulting state (1
// inverted); 0 without a track.
int SwitchSurroundPhaseInvert(ProjektInfo* project, SampleInfo* track, int op);

// Any thread (the playback reads it each block): whether the slots invert
// the block of a track not in surround.
[[nodiscard]] bool TrackBlockPhaseInverted(const SampleInfo* track);

}  // namespace rx
