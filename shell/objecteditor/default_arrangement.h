#pragma once
// The arrangement restorix starts with. User-interface thread.

namespace rx {

struct ProjektInfo;

// The default length and visible span of the start's arrangement.
inline constexpr int kDefaultArrangementSeconds = 600;
inline constexpr int kDefaultArrangementVisibleSeconds = 240;

// Creates the default, empty arrangement (600 s long) unless an arrangement
// is already open. The new arrangement, or null when one was open or it
// could not be made.
ProjektInfo* NewVirtualProject();

// A new arrangement of track template `presetIndex` (at most two tracks,
// ten seconds at 44.1 kHz, 120 bpm), next to what is open, under a name
// no file of the arrangements' folder has yet. Null when it could not be
// made.
ProjektInfo* CreateVirtualProject(int presetIndex);

}  // namespace rx
