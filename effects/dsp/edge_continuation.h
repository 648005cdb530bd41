#pragma once
// The continuation of one channel past the end of the material: a spectral
// filter's windows reach beyond the last frame, and what they find there is
// filtered into the frames before it. Silence there is a step: a steady tone
// that a notch removes everywhere else stops at the end, and the notch turns
// the stop into a swell of the tone over the last second. So the steady
// tones of the material's last stretch (mains hum, a held note: sharp
// spectral peaks that keep their level and frequency over two frames) go on
// past the end at their own frequency, level and phase, and are filtered as
// they are everywhere else; the rest of the audio stops there as before.
//
// Threads: the caller's (an offline run); neither allocates nor waits.
#include <cstdint>

#include "platform/dsp/real_fft.h"

// The analysis frame (about 0.74 s at 44.1 kHz: bins of 1.35 Hz, so that
// the harmonics of mains hum stand apart) and the stretch before the end it
// is taken from twice, half a frame apart.
inline constexpr int32_t kEdgeToneOrder = 15;
inline constexpr int32_t kEdgeToneFrames = 1 << kEdgeToneOrder;
inline constexpr int32_t kEdgeSpanFrames = kEdgeToneFrames + kEdgeToneFrames / 2;
inline constexpr int32_t kEdgeMaxTones = 48;
// Floats of scratch one start needs.
inline constexpr int32_t kEdgeScratchFloats = 2 * (kEdgeToneFrames + 2);

struct EdgeTone {
  double re = 0.0, im = 0.0;          // the tone's value as a phasor, real part heard
  double stepRe = 1.0, stepIm = 0.0;  // its turn per frame
};

struct EdgeContinuation {
  int32_t tones = 0;
  EdgeTone tone[kEdgeMaxTones];
};

// Finds the steady tones of `span`: the kEdgeSpanFrames values of one
// channel up to and including the last frame. `fft` is a spec of
// kEdgeToneOrder; `scratch` holds kEdgeScratchFloats. No tones (silence
// after the end) when there are none or the transform fails.
void StartEdgeContinuation(EdgeContinuation* c, const float* span, const rx::dsp::RealFFTSpec* fft, float* scratch);

// The next frame's value after the end (0 without tones).
float NextEdgeValue(EdgeContinuation* c);
