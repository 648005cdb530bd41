#pragma once
// The switches of an arrangement track that its header and the mixer show:
// mute, solo, lock, record arm and input monitoring. The halves of a linked pair switch
// together; a solo change recomputes which tracks the solos silence.
// User-interface thread; the mix reads the words at its next block.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// `mode` 1 on, 0 off, -1 toggle. Each answers the track's new state (1 on,
// 0 off) or -1 for an index that names no track of an arrangement.
int SetTrackMute(ProjektInfo* project, int index, int mode);
// `exclusive`: every other track loses its solo.
int SetTrackSolo(ProjektInfo* project, int index, bool exclusive, int mode);
int SetTrackLock(ProjektInfo* project, int index, int mode);
int SetTrackRecordArm(ProjektInfo* project, int index, int mode);
// The input monitoring switch: an armed track with it on plays its live
// input through the mix while the inputs run. `exclusive`: every other
// track loses its monitoring.
int SetTrackMonitoring(ProjektInfo* project, int index, bool exclusive, int mode);

}  // namespace rx
