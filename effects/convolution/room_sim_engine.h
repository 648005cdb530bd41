#pragma once
// The room simulator: a range folded with a room's impulse response that
// is first reshaped by the room parameters (how much of it is used, how
// strong its first reflections are, how fast its tail dies away, how much
// its low and high frequencies are damped), at the full rate (high
// quality) or at half the rate (normal: pairs of frames, interpolated
// back). A share of the dry signal is added. The range keeps its length
// and is processed to its last frame.
//
// User-interface thread.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"

struct RoomSimSettings {
  int16_t gain = 0;          // "db", -40..20
  int32_t dryShare = 50;     // "orig", 0..100
  int32_t diffuseDamping = 100;  // "diffusdamp": 100 leaves the tail, 0 ends it about 99 dB down
  int32_t highDamping = 100;     // "highfreqdamp", 100 = none
  int32_t lowDamping = 100;      // "lowfreqdamp", 100 = none
  int32_t length = 100;          // "lenght", percent of the response, 5..100
  int32_t firstReflections = 100;  // "frefl"
  int32_t levelDisplay = 1;        // "dBlinvslog"
  int32_t quality = 1;             // "Quality": 1 normal (half rate), 2 high
  // From the response of the last pass, for the graph.
  int64_t responseLength = 0;  // R, capped
  int64_t taps = 0;            // T = R x length / 100
};

RoomSimSettings& GetRoomSimSettings();

namespace rx::conv {

inline constexpr int64_t kRoomSimMaxResponse = 16777214;
inline constexpr int kRoomSimTooLongTextId = 314;

// The envelope over the response for tap `index` of `count` points, with R
// and T of the settings: the first reflections (the first tenth of the
// capped response) rise from (first reflections / 100)^6 to 1, the tail
// falls from 1 to (q / 100)^6, q = diffuse damping x 0.85 + 15.
float RoomSimEnvelope(const RoomSimSettings& s, int64_t count, int64_t index);
// The damping weights of the bins 0..n of a transform of 2n points; empty
// when both damping values are 100.
std::vector<float> RoomSimDampingWeights(const RoomSimSettings& s, int64_t n);

// One channel (as ConvolveSampleChannel). 1 done or stopped by the user, 0
// when a cursor failed or memory ran out (nothing written then).
int RoomSimConvolveChannel(SampleInfo* stream, SampleInfo* writeStream, SampleInfo* responseStream,
                           int64_t startFrame, int64_t frames, int64_t writeFrame, int64_t responseLength,
                           int responseStride, int streamStride, int responseOffset, int streamOffset);

// Every channel of [start, end) of `project` into `destination` at `write`
// (in place by default), paired with the response as the convolution
// pairs. 1 done or stopped; 0 when memory ran out (said, nothing changed),
// the layouts do not pair or a cursor failed.
int ApplyRoomSimulation(ProjektInfo* project, ProjektInfo* response, int64_t start, int64_t end,
                        ProjektInfo* destination = nullptr, int64_t write = -1);

// Kind 30 reads its response from the SurroundRoomSettings the dialog (or
// the surround simulation) hands over.
void InstallRoomSimProcessor();

}  // namespace rx::conv
