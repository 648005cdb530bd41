#pragma once
// The pitch analysis of the monophone voice: the input is brought down to
// the analysis rate frame by frame, each analysis segment's fundamental is
// found in its spectrum and resynthesised alone, and the upward zero
// crossings of that near-sinusoid set one pitch mark per period, each with
// how voiced the stretch before it is. On the engine's thread, inside its
// input analysis; nothing is allocated.
#include <cstdint>

#include "effects/tempo/tempo_analysis.h"

namespace rx::tempo {

// Runs the pitch analysis over interleaved stereo frames (or mono samples
// with `mono`), float (full scale 1.0) or 16-bit, that begin at stream
// position blockStart, and appends the marks found.
void AnalysePitchMarks(SpectralAnalysisBlock* block, const float* input, const int16_t* input16, int32_t count,
                       bool mono, int64_t blockStart);

// One segment's fundamental. `spectrum` and `previous` are the transforms
// (p + 2 values, CCS) of the segment and of the one a hop earlier (null
// when there is none); `power` receives the p / 2 + 1 squared magnitudes;
// `band` receives the spectrum reduced to a narrow band around the
// fundamental. Answers the band's bin, 0 when no fundamental was found:
// the fundamental's, or where it is missing that of its lowest harmonic
// present (tracker->harmonic tells which). The tracker keeps the estimate
// for the next segment.
double EstimateSpectralPeriod(const float* spectrum, const float* previous, int32_t shortLength, int32_t hop,
                              float* power, float* band, PitchTracker* tracker, uint32_t options);

// The octave check of a fundamental candidate: a peak near half its bin
// (within `range` bins), above `floor` and less than limitDb below it, is
// the real fundamental, whose second harmonic was the candidate.
int32_t RefineHarmonicPeak(int32_t range, const float* power, int32_t bins, int32_t index, double limitDb,
                           double floor);

// The frequency history of the fine analysis: while no frequency above
// 1 Hz was stored, each new one fills the whole history.
void RecordAnalysisFrequency(PitchTracker* tracker, double frequency);

}  // namespace rx::tempo
