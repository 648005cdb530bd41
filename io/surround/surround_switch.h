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

}  // namespace rx
