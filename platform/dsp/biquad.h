#pragma once
// Cascades of biquad IIR sections. Taps come six per section in the order
// b0, b1, b2, a0, a1, a2; a section computes
// y = (b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2) / a0. The delay line holds two
// floats per section.

namespace rx::dsp {

struct BiquadState;

// Not on the audio thread: allocates. delayLine null starts at zeros.
// kStsDivByZeroErr when a section's a0 is 0.
[[nodiscard]] int BiquadStateCreate(BiquadState** state, const float* taps, int sections,
                                    const float* delayLine);
int BiquadStateFree(BiquadState* state);

// The owning thread, without allocation.
int BiquadSetTaps(BiquadState* state, const float* taps);
int BiquadSetDelayLine(BiquadState* state, const float* delayLine);  // null: zeros
int BiquadFilter(BiquadState* state, const float* source, float* destination, int length);
int BiquadFilterInPlace(BiquadState* state, float* data, int length);

}  // namespace rx::dsp
