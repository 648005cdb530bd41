#pragma once
// The onset tracker as the tempo/pitch engine's beat input analysis: the
// engine hands it every stretch of stereo input its ring takes in, and the
// onsets found go into the engine's position ring (ascending, 0 ending
// them), where the beat-marker stretches cut, each with the strength of its
// rise, and the beat the onsets keep (read from the intervals between
// them), to which the multi-process stretch
// filters them. Installed at program start.
//
// Runs on whatever thread runs the engine (the playback thread too), in
// the state the engine hands it: nothing is allocated and nothing waits.
// Input that does not continue the last block starts the state afresh.
#include <cstdint>

#include "effects/tempo/tempo_analysis.h"

namespace rx {

// Installs TrackEngineInput as the engine's beat input analysis.
void InstallBeatInputAnalysis();

// `frames` interleaved stereo frames (floats in -1..1, or 16-bit values)
// starting at stream position blockStart; the onsets found are appended to
// the rings, the oldest leaving when they are full, and the beat found so
// far is set.
void TrackEngineInput(const float* input, const int16_t* input16, int32_t frames, int64_t blockStart,
                      tempo::BeatInputRings* rings);

}  // namespace rx
