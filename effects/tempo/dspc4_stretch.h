#pragma once
// The block-wise overlap-add time stretch of the "DSP 4" processing: grains
// cut with a windowed-sinc analysis window are folded to one block and laid
// out again with a windowed-sinc synthesis window at a different hop, so
// the length changes by a ratio and the pitch stays. Offline, on the thread
// of the range processing; each grain tests the processing continue flag.
#include <cstdint>
#include <functional>

namespace rx {
struct SampleInfo;
}

struct Dspc4Plan {
  int64_t outLength = 0;  // trunc(length x ratio + 0.5)
  double stretch = 1.0;   // outLength / length
  int32_t blockLength = 0;  // C
  int32_t spread = 0;       // w
  int32_t windowLength = 0;  // u, odd
  int32_t half = 0;          // S = (u - 1) / 2
  int32_t inputHop = 1;      // E
  int32_t outputHop = 0;     // F
  int32_t foldLength = 0;    // G = C + 1
  int32_t usedOutputHop = 0;  // K
};

// The sizes and hops for a stretch of `length` samples; quality 1..5.
Dspc4Plan PlanDspc4Stretch(int64_t length, double ratio, int32_t sampleRate, int32_t quality);

// Runs the stretch over `length` samples read by `read(i)` (i from 0),
// handing output sample j to `write(j, value)`; at most plan.outLength
// samples are written. False when memory ran out.
bool RunDspc4Stretch(const Dspc4Plan& plan, int64_t length, const std::function<float(int64_t)>& read,
                     const std::function<void(int64_t, float)>& write);

// The track form: `length` samples of one channel from sourceStart to
// destStart (positions in frames; with step 2 the channel at channelOffset
// of interleaved stereo). Returns 1, or 0 when a cursor or the buffers
// could not be made (nothing written then).
int DSPC4TimeStretch(rx::SampleInfo* source, rx::SampleInfo* destination, int progressA, int progressB,
                     int64_t length, int64_t sourceStart, int64_t destStart, double ratio, int32_t sampleRate,
                     int32_t direction, int32_t quality, int32_t step, int32_t channelOffset);
