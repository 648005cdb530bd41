#pragma once
// The mixer's solo state as the mix reads it: which tracks another track's
// solo silences (play-state bit 0x400). The mix asks IsTrackMuted, which
// weighs that bit against the track's own mute, the never-muted (solo-safe)
// bit and the mute-priority option; this file only decides the bit.
//
// Mixing thread (every block's pre-pass) or the user-interface thread while
// no block runs. Reads and writes plain track words; no allocation.
#include "engine/core/records.h"

namespace rx {

// Sets play-state bit 0x400 on every track that another track's solo
// silences, and clears it everywhere else. With no soloed track (flag 0x4)
// every track is clear. A soloed track is heard with:
//   - its linked partner (the halves of a pair switch together),
//   - the submix buses it is routed into and the aux buses it sends to, and
//     the buses above those (else the soloed track would fall silent there),
//   - when it is a submix bus, the sources routed into it that are not muted
//     by their own mute flag, down through buses feeding it.
// A never-muted track (play-state 0x8000000) is heard whatever is soloed,
// and so are the buses it feeds. Tracks switched off (flag 0x400) take no
// part. Only the first pi_Mode tracks are looked at.
void ApplySoloState(ProjektInfo* project);

}  // namespace rx
