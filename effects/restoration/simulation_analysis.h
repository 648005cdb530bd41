#pragma once
// The spectral simulation's analysis stretch ("SOUND CLONE"): how many
// frames of the current material are analysed, where they lie in the
// object's source, and whether a derived filter is one to play.
//
// User-interface thread only (GetAnalysisLength may ask the user).
// Positions and lengths are 64-bit sample frames throughout: a range or an
// object beyond 2^31 frames is measured as it is, never cut to 32 bits.
#include <cstdint>

class CAudioEffect;
class CDSPEngine;
namespace rx {
struct PlayListEntry;
struct ProjektInfo;
}

// The shortest and longest analysis the user is not asked about, seconds.
inline constexpr int32_t kAnalysisMinSeconds = 2;
inline constexpr int32_t kAnalysisMaxSeconds = 200;

// Frames to analyse: the project's marked range, or 20 seconds without
// one. A range below 2 or above 200 whole seconds asks whether to adapt it:
// Yes clamps it to those limits, No keeps it. 0 without a project.
[[nodiscard]] int64_t GetAnalysisLength(const rx::ProjektInfo* project);

// Where the analysis starting at project frame `start` reads an object's
// source: (start - objectStart) x tempo factor, plus the object's offset
// in its source. -1 when the position is not a frame of a 64-bit source
// (a start before the object, a factor that is not a positive finite
// number, or a result past 64 bits).
[[nodiscard]] int64_t AnalysisSourcePosition(int64_t start, int64_t objectStart, double tempoFactor,
                                             int64_t sourceOffset);
// `length` cut so that the stretch from `position` ends at `sourceEnd` at
// the latest; 0 when nothing of it lies before the end.
[[nodiscard]] int64_t CutToSource(int64_t position, int64_t length, int64_t sourceEnd);

// The last step of building the simulation filter: true when each of the
// first min(n + 2, count) gains lies within 1e-6 .. 10000; otherwise the
// whole filter (count values) becomes the flat 1.0 and the answer is false.
// False for a missing filter.
bool AcceptSimulationFilter(float* filter, int32_t count, int32_t n);

// A temporary wave project ("SoundCloneSampleTemp") holding `count` frames
// of the object's source from source frame `first`, cut at the end of the
// part the object uses. Null when the frames lie outside that part, or when
// the project cannot be made or filled (the user broke off).
rx::ProjektInfo* CopyObjectRangeToNoiseProject(rx::ProjektInfo* project, rx::PlayListEntry* object, int64_t first,
                                       int64_t count);
// The long-term spectrum of a wave project: the mean magnitude per bin of
// von Hann windowed frames of n samples (half overlapping, the channels
// averaged, in the 16-bit scale) into the first n / 2 values of
// destination, the rest of its n values 0. False (destination unchanged)
// for n not a power of two from 256 to 131072, a project shorter than one
// frame, a read failure or a break-off by the user.
bool AnalyseProjectSpectrum(rx::ProjektInfo* project, float* destination, int32_t n);

