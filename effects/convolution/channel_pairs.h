#pragma once
// How the convolution and the room simulator pair the channels of a
// project with those of an impulse response: by the layouts of the two
// (one mono track, two mono tracks, one interleaved stereo track).
#include <vector>

#include "engine/core/records.h"

namespace rx::conv {

struct ChannelPass {
  SampleInfo* stream;       // read
  SampleInfo* writeStream;  // the destination's track of the same index
  int streamStride, streamOffset;
  SampleInfo* response;
  int responseStride, responseOffset;
};

// The passes in order; empty when the layouts do not pair (or the
// destination's layout differs from the project's).
std::vector<ChannelPass> PairChannels(ProjektInfo* project, ProjektInfo* response, ProjektInfo* destination);

// The frames of a track.
int64_t TrackFrames(const SampleInfo* s);

}  // namespace rx::conv
