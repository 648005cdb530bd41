#pragma once
// The offline per-sample loops that change the length of a track's
// material by x = new length / old length: linear interpolation (20-bit
// phase, Q15 fraction), a sinc low-pass with linear interpolation, and the
// splice stretch (dropping or repeating short stretches joined by linear
// crossfades, pitch unchanged). Positions are frames; interleaved stereo
// tracks handle both channels in one step.
//
// User-interface thread: cursors may read the disk. Each step tests
// ProcessRunFlag (the caller sets it to 1) and ends early when it is
// cleared; what was written stays. A cursor that cannot be created ends a
// loop before anything is written. p1 and p2 go to the progress display.
#include <cstdint>

namespace rx {
struct SampleInfo;
}

void ResampleLinear16(rx::SampleInfo* src, rx::SampleInfo* dst, int p1, int p2, double x);
void ResampleLinear16Range(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                           int p1, int p2, double x);
// One output frame fewer than the 16-bit loop: the destination's last
// frame keeps its value.
void ResampleLinear8(rx::SampleInfo* src, rx::SampleInfo* dst, int p1, int p2, double x);

// taps <= 0 counts as 1 (pure linear interpolation). Down: low-pass at the
// input rate, for x <= 1; up: low-pass at the output rate, for x > 1.
// Output frame k is the band-limited range at k / x frames into it (the
// filter's delay taken up), (right - left) x frames, truncated; only
// frames of [left, right) are read, the filter meeting the range's first
// and last frames where it reaches beyond them.
void ResampleSincDown(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                      int p1, int p2, double x, int taps);
void ResampleSincUp(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                    int p1, int p2, double x, int taps);

// The same with the output's length given (`frames` frames from destStart):
// for a range that must come back at an exact length.
void ResampleSincFrames(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                        int64_t frames, int p1, int p2, double x, int taps, bool up);

// x above 250 changes nothing. The fade is SpliceFadeLength frames.
void SpliceStretch16(rx::SampleInfo* src, rx::SampleInfo* dst, int p1, int p2, double x);
void SpliceStretch16Range(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                          int p1, int p2, double x);
void SpliceStretchRange(rx::SampleInfo* src, rx::SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                        int p1, int p2, double x);
// Without tail alignment: stops where a splice would pass either end.
void SpliceStretch8(rx::SampleInfo* src, rx::SampleInfo* dst, int p1, int p2, double x);
