#pragma once
// Routing a track through the surround panner, and the project's surround
// mode (the surround routing of its second track). User-interface thread:
// the live block the mix reads is made before the routing flag is set, so
// the mix never finds a surround track without one.
namespace rx {

struct ProjektInfo;
struct SampleInfo;

// Track flag: the track follows its surround automation in the mix's view
// of the panner (set with the routing while position automation is on).
inline constexpr unsigned kTrackSurroundFollows = 0x40000000u;

// op -2 asks, -1 toggles, 0 clears, any other value sets the track's
// surround routing. Switching on makes the live block, designs its rear
// filter for the project's rate and, with openPanner, opens the panner.
// The resulting state, 0 or 1; 0 for a null project or track.
int SetTrackSurround(ProjektInfo* project, SampleInfo* track, int op, int openPanner);
// The project's surround mode: op -2 asks for the surround routing of the
// second track; other values switch it as SetTrackSurround does. 0
// without a second track.
int SwitchSurroundMode(ProjektInfo* project, int op);

// The project's surround reverb: the reverb and the echo of the second
// track's effect chain (the track that carries the rear of the surround
// mode), both switched together. op -2 asks, 16 switches off, 32 leaves
// the state as it is, -1 toggles, any other value switches on (the chain
// and its reverb are made when missing). The state after the call, 0 or
// 1; 0 without a second track.
int SetSecondTrackSurround(ProjektInfo* project, int op);
// Switches the surround reverb on and opens the editor of the second
// track's reverb. 1 when an editor opened.
int OpenSurroundReverbEditor(ProjektInfo* project);

}  // namespace rx
