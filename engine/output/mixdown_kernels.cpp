/*
 * Moves samples between interleaved stereo blocks and separate channel arrays, converts between
 * 16-bit and float on the way, and scans for peaks. The plain integer splitters share one template
 * and the four peak functions another, so a change there reaches all of them. No state is kept: a
 * running peak comes in from the caller and goes back on the 16-bit scale.
 */
#include "engine/output/mixdown_kernels.h"

#include <algorithm>
#include <cmath>

namespace rx {

namespace {
template <typename T>
void Split(const T* block, T* left, T* right, int n) {
  for (int i = 0; i < n; ++i) {
    left[i] = block[2 * i];
    right[i] = block[2 * i + 1];
  }
}

int16_t ToSample16(float v) {
  const float scaled = v * 32768.0f;
  // The negated test also catches NaN, which would otherwise reach lround. 1.0 scales to 32768 and
  // becomes 32767.
  if (!(scaled < 32767.0f)) return scaled != scaled ? 0 : 32767;  // NaN gives silence
  if (scaled <= -32767.0f) return -32767;
  return static_cast<int16_t>(std::lround(scaled));
}

// max(p, largest, -smallest), the scan starting with p as both; every
// `stride`-th sample.
template <typename A, typename S>
A Peak(const S* block, int samples, int stride, A start) {
  A high = start;
  A low = start;
  for (int i = 0; i < samples; i += stride) {
    high = std::max<A>(high, block[i]);
    low = std::min<A>(low, block[i]);
  }
  // The 16-bit callers use int for A, so negating -32768 gives 32768 without overflow.
  return std::max({start, high, static_cast<A>(-low)});
}
}  // namespace

void SplitStereo16(const int16_t* block, int16_t* left, int16_t* right, int samples) {
  Split(block, left, right, samples / 2);
}
void SplitStereo32(const uint32_t* block, uint32_t* left, uint32_t* right, int n) { Split(block, left, right, n); }
void SplitStereo8(const uint8_t* block, uint8_t* left, uint8_t* right, int n) { Split(block, left, right, n); }

void JoinStereo32(const uint32_t* left, const uint32_t* right, uint32_t* block, int n) {
  for (int i = 0; i < n; ++i) {
    block[2 * i] = left[i];
    block[2 * i + 1] = right[i];
  }
}

void SplitStereo16ToFloat(const int16_t* block, float* left, float* right, int n) {
  constexpr float kScale = 1.0f / 32768.0f;
  for (int i = 0; i < n; ++i) {
    left[i] = block[2 * i] * kScale;
    right[i] = block[2 * i + 1] * kScale;
  }
}

void JoinFloatToStereo16(const float* left, const float* right, int16_t* block, int n) {
  for (int i = 0; i < n; ++i) {
    block[2 * i] = ToSample16(left[i]);
    block[2 * i + 1] = ToSample16(right[i]);
  }
}

int PeakOf16(const int16_t* block, int samples, int peak) { return Peak<int>(block, samples, 1, peak); }

int PeakOfFloat(const float* block, int samples, int peak) {
  // Scaling by a power of two is exact, so an unbeaten peak up to 2^24 returns unchanged. A sample
  // of -0.5 gives 16384, and 2.0 gives 65536, as nothing is limited here.
  return static_cast<int>(Peak<float>(block, samples, 1, peak / 32768.0f) * 32768.0f);
}

void StereoPeaksOf16(const int16_t* block, int samples, int* left, int* right) {
  // For 5 samples whole is 4; with 5 the right scan, starting one sample in, would read block[5],
  // past the end.
  const int whole = samples - (samples & 1);
  *left = Peak<int>(block, whole, 2, *left);
  *right = Peak<int>(block + 1, whole, 2, *right);
}

void StereoPeaksOfFloat(const float* block, int samples, int* left, int* right) {
  *left = static_cast<int>(Peak<float>(block, samples - (samples & 1), 2, *left / 32768.0f) * 32768.0f);
  *right = static_cast<int>(Peak<float>(block + 1, samples - (samples & 1), 2, *right / 32768.0f) * 32768.0f);
}

}  // namespace rx
