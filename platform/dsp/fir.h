#pragma once
// Single-rate FIR filters: y[i] = sum over k of taps[k] * x[i - k]. A state
// owns its taps and its delay line; the delay line is exchanged as tapCount
// floats, newest input first (the last float is never read), so a longer
// filter loaded with a shorter one's line starts its older part at zero.

namespace rx::dsp {

struct FIRState;

// --- Not on the audio thread: they allocate. ---

// Copies the taps; delayLine (tapCount floats, newest first) or null for
// zeros. kStsSizeErr for a tap count below 1, kStsNullPtrErr without taps.
[[nodiscard]] int FIRStateCreate(FIRState** state, const float* taps, int tapCount, const float* delayLine);
int FIRStateFree(FIRState* state);  // kStsNullPtrErr for null

// --- The thread that owns the state (the audio thread): no allocation. ---

int FIRFilter(FIRState* state, const float* source, float* destination, int length);
int FIRGetDelayLine(const FIRState* state, float* delayLine);  // tapCount floats
int FIRSetDelayLine(FIRState* state, const float* delayLine);  // null: zeros
int FIRTapCount(const FIRState* state);                        // 0 for null
// States made and not yet freed, program-wide (for leak checks in tests).
long FIRStateLiveCount();

// One block of a direct-form FIR on the caller's delay line of 2 * tapCount
// floats and its running index (0..tapCount-1), which advances.
int FIRDirect(const float* source, float* destination, int length, const float* taps, int tapCount,
              float* delayLine, int* delayIndex);

}  // namespace rx::dsp
