#pragma once
// The matrix-surround encoder: folded speaker gains turned into a stereo
// pair that a matrix decoder opens up again: the front-left and
// front-right groups on their sides, the centre at 0.7 on both, the rear
// channel (the mono sum, band-limited by the set-up's four-band filter) in
// phase on the left and in opposite phase on the right.
//
//   LL = g0 + 0.7 g8   RL = g1 + 0.7 g9   LR = g2 + 0.7 g8   RR = g3 + 0.7 g9
//   S  = 0.7 (g4 + g5) / 2
//   normal:  L' = LL L + RL R + S Sig    R' = LR L + RR R - S Sig
//   front:   L' = LL L + RL R            R' = LR L + RR R
//   rear:    L' = S2 L                   R' = S2 R
//
// In the rear pass S2 = S / 0.7 for one gain set, S for a ramp (whose rear
// group the gain computation has already doubled).
//
// All of this runs on the playback thread: no allocation, no lock.
#include <cstdint>

#include "io/surround/surround_gains.h"

namespace rx {

enum class SurroundPass { kNormal, kFront, kRear };

// The gain flags of a pass: tracks 0x08 / 0x48 / 0x88, objects with the
// pan-law boost (and in the normal pass the rear 3 dB) 0x38 / 0x58 / 0x98.
[[nodiscard]] int SurroundPassFlags(SurroundPass pass, bool object);
// The pass a bounce state word asks for: 0x04 front, 0x08 rear.
[[nodiscard]] SurroundPass SurroundPassOf(uint32_t bounceWord);

struct EncoderCoefficients {
  double ll, rl, lr, rr, s;
};
[[nodiscard]] EncoderCoefficients SurroundEncoderCoefficients(const float* folded);

// The rear channel of `frames` frames: L + R (16-bit: saturated) through
// the four bands of `filter` in series (none for null), in both channels
// of `sig`. The bands run once over the sum and keep their state in their
// first channel. A silent sum (float: every |L + R| <= 1e-30; 16-bit: every L
// == -R) skips the filter, so its state stays.
void MakeSurroundChannel(SurroundExtra* filter, const float* frames, float* sig, int32_t count);
void MakeSurroundChannel16(SurroundExtra* filter, const int16_t* frames, int16_t* sig, int32_t count);

// One gain set over `count` frames in place; sig may be null outside the
// normal pass.
void ApplySurroundGains(float* frames, const float* sig, int32_t count, const SurroundGains& folded, SurroundPass pass);
void ApplySurroundGains16(int16_t* frames, const int16_t* sig, int32_t count, const SurroundGains& folded,
                          SurroundPass pass);
// Gains moving linearly from `start` to `end` (the ten folded entries,
// scaled by 16384) over `count` frames.
void ApplySurroundGainRamp(float* frames, const float* sig, int32_t count, const double* start, const double* end,
                           SurroundPass pass);
void ApplySurroundGainRamp16(int16_t* frames, const int16_t* sig, int32_t count, const double* start,
                             const double* end, SurroundPass pass);

}  // namespace rx
