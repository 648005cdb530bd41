#pragma once
// Operations on interleaved stereo float blocks (a frame is a left/right
// pair) of the multiband engines. Any thread; no allocation.
#include <cstdint>

void ApplyGainDb(int32_t frames, float* data, float gainDb);
// out = band1 + band2 + band3 for the frames first .. end - 1, or with
// soloMode 1 the frame of band `solo` (1..3; another value writes nothing).
// Answers 1 when skip is 1 (nothing written), else 0.
int32_t SumOrSoloBands(float* out, const float* band1, const float* band2, const float* band3, int32_t first,
                       int32_t end, int32_t skip, int32_t solo, int32_t soloMode);
// out[i] = a[i] - b[i] for i from first below count (mono) or 2 x count.
void DifferenceSignal(int32_t first, int32_t count, const float* a, const float* b, float* out, bool mono);
// out = the input delayed by `delay` frames minus processed; ring holds the
// `end` values (2 x end for stereo) of one block. A delay beyond the ring
// wraps modulo its length.
void DelayedDifference(int32_t first, int32_t end, const float* input, const float* processed, float* out,
                       int32_t delay, float* ring, bool mono);
// block's frame -> (L + R, L + R); side block's frame -> (L - R, L - R).
void EncodeMidSide(float* block, float* sideBlock, int32_t frames);
// mid block's frame -> ((m + s) / 2, (m - s) / 2), m the mid block's left,
// s the side block's right value.
void DecodeMidSide(float* midBlock, const float* sideBlock, int32_t frames);

// Width %, balance %, gain dB, left dB, right dB, invert left, invert right,
// routing (1 left to both, 2 right to both, 3 swap).
struct StereoSettings {
  float width = 100.0f;
  float balance = 100.0f;
  float gainDb = 0.0f;
  float leftDb = 0.0f;
  float rightDb = 0.0f;
  float invertLeft = 0.0f;
  float invertRight = 0.0f;
  float routing = 0.0f;
};
void ProcessStereoBand(float* block, int32_t frames, const StereoSettings* settings, int32_t mode, bool keepLevel);
