#pragma once
// The block-wise overlap-add time stretch of the "DSP 4" processing: Hann
// grains of the input are laid out at a fixed output hop while the input
// advances by that hop over the stretch, and each grain is moved (within
// a seek range) to where it best continues the grain before it, so the
// waveforms meet in phase, the length changes by the ratio and the pitch
// stays. Offline, on the thread of the range processing; each grain tests
// the processing continue flag.
#include <cstdint>
#include <functional>

namespace rx {
struct SampleInfo;
}

struct Dspc4Plan {
  int64_t outLength = 0;     // trunc(length x ratio + 0.5)
  double stretch = 1.0;      // outLength / length
  int32_t blockLength = 0;   // C: the quality's block (halved below 30 kHz)
  int32_t windowLength = 0;  // u, odd; at most half of a short range
  int32_t half = 0;          // S = (u - 1) / 2
  int32_t grainLength = 0;   // u + 1: one Hann grain
  int32_t outputHop = 0;     // half a grain, so the Hann grains sum to 1
  double inputHop = 1.0;     // outputHop / stretch
  int32_t seek = 0;          // how far a grain may move either way to match
  int32_t compared = 0;      // samples matched, around the middle of the crossfade
};

// The sizes and hops for a stretch of `length` samples; quality 1..5
// (others are taken as the nearest).
Dspc4Plan PlanDspc4Stretch(int64_t length, double ratio, int32_t sampleRate, int32_t quality);

using Dspc4Reader = std::function<float(int64_t)>;
using Dspc4Writer = std::function<void(int64_t, float)>;

// Runs the stretch over `length` samples read by `read(i)` (i in
// [0, length), nothing outside it is asked for), handing output sample j
// to `write(j, value)` once each, in order, for j in [0, plan.outLength).
// With `other` (the other channel of a stereo pair; `readIsSecond` when
// `read` is its right channel) grains are matched on both channels, so
// the two runs of a pair move their grains alike. False when memory ran
// out (nothing written then).
bool RunDspc4Stretch(const Dspc4Plan& plan, int64_t length, const Dspc4Reader& read, const Dspc4Writer& write,
                     const Dspc4Reader& other = {}, bool readIsSecond = false);

// The track form: `length` samples of one channel from sourceStart to
// destStart (positions in frames; with step 2 the channel at channelOffset
// of interleaved stereo, matched on both channels). Returns 1, or 0 when a
// cursor or the buffers could not be made (nothing written then).
int DSPC4TimeStretch(rx::SampleInfo* source, rx::SampleInfo* destination, int progressA, int progressB,
                     int64_t length, int64_t sourceStart, int64_t destStart, double ratio, int32_t sampleRate,
                     int32_t direction, int32_t quality, int32_t step, int32_t channelOffset);
