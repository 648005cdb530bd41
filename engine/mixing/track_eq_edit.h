#pragma once
// Edits of a track's 4-band EQ that are heard while the arrangement plays:
// the bands are designed aside and handed to the mix whole (HandOverEq),
// as the master EQ's are, so that a block never runs a set the user
// interface is still writing and the mix never waits for one.
//
// User-interface thread.
#include <cstdint>

#include "engine/mixing/kernel_records.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// The EQ the mix of the track runs from its next block on: a set handed
// over and not yet taken, else the track's record.
[[nodiscard]] ChannelEq LatestTrackEq(const SampleInfo* track);
// `bands` become the track's bands, designed at the project's rate (the
// output gain stays). 2 when handed to a mix that plays the arrangement
// (its next block takes them), 1 when written in place (nothing plays it),
// 0 without project or track.
int PublishTrackEq(ProjektInfo* project, SampleInfo* track, const EqBand bands[4]);
// After the last block of the arrangement: sets handed over and not taken
// are written into their tracks' records.
void SettleTrackEqs(ProjektInfo* project);

}  // namespace rx
