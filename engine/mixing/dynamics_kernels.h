#pragma once
// The built-in dynamics (compressor, expander, limiter, gate) and the
// distortion of a track, the master or an object, in place on a block of the
// mix. The record's running words (window peak, gain, countdown) carry the
// detector from one block to the next.
//
// Mixing thread: no allocation, no lock.
#include <cstdint>

#include "engine/mixing/kernel_records.h"

namespace rx {

// Both channels of an interleaved stereo block; clamps in the general counter.
void ProcessDynamics16Stereo(DynamicsSettings* dyn, int16_t* block, int32_t frames);
// One channel, frames samples step apart (2: one side of a stereo block, 1:
// a one-channel block); clamps in the left counter.
void ProcessDynamics16Mono(DynamicsSettings* dyn, int16_t* block, int32_t frames, int step = 2);
// 2 x frames consecutive floats; with one channel, frames consecutive floats
// (a one-channel track's block).
void ProcessDynamicsFloat(DynamicsSettings* dyn, float* block, int32_t frames, int channels = 2);

// One track of a several-track dynamics call. cleanInput: the block is
// first cleaned (CleanFloatBlock); cleanOutput: it is cleaned after (on the way out
// when there is no make-up gain).
struct DynamicsLaneTrack {
  DynamicsSettings* dyn = nullptr;
  float* block = nullptr;
  bool cleanInput = false;
  bool cleanOutput = false;
};
// ProcessDynamicsFloat on count tracks' blocks (2 x frames floats each),
// every track getting the bits of its own call with the cleaning asked
// for; the tracks share the vector lanes between the detector's window
// ends.
void ProcessDynamicsFloatLanes(DynamicsLaneTrack* tracks, int count, int32_t frames);

// Through the record's curve, when it has one and distortion is on: every
// sample of a two-channel block; of a one-channel block frames samples step
// apart (2: one side of a stereo block, 1: a one-channel block).
void ProcessDistortion16(DynamicsSettings* dyn, int16_t* block, int32_t frames, int channels, int step = 2);
void ProcessDistortionFloat(DynamicsSettings* dyn, float* block, int32_t frames, int channels, int step = 2);

// 1 when the distortion changes the sound (or its analyser wants the
// block); 0 for a null record.
[[nodiscard]] int DistortionActive(const DynamicsSettings* dyn);
// 1 when the dynamics changes the sound. forSwitch 0: by ratio, gate and
// output gain; 1: by threshold (types 3 and 5) or ratio. 0 for null.
[[nodiscard]] int DynamicsAudible(const DynamicsSettings* dyn, int forSwitch);

// Whether the dynamics and distortion dialogs' analysers are open; the
// dialogs set them (nothing is handed over while they are closed).
void SetDynamicsAnalyserOpen(bool open);
void SetDistortionAnalyserOpen(bool open);

}  // namespace rx
