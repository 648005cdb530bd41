#pragma once
// Splitting stereo blocks into channels, joining channels into stereo
// blocks and running peaks, for the mixdown, the multichannel writer, the
// plug-in host and the effect processing. Plain loops over caller-owned
// arrays; any thread. n counts frames unless said otherwise.
#include <cstdint>

namespace rx {

// `samples` interleaved samples: samples / 2 frames (an odd last one is left).
void SplitStereo16(const int16_t* block, int16_t* left, int16_t* right, int samples);
void SplitStereo32(const uint32_t* block, uint32_t* left, uint32_t* right, int n);
void SplitStereo8(const uint8_t* block, uint8_t* left, uint8_t* right, int n);
void JoinStereo32(const uint32_t* left, const uint32_t* right, uint32_t* block, int n);
// Each sample x 2^-15.
void SplitStereo16ToFloat(const int16_t* block, float* left, float* right, int n);
// Each sample x 32768, rounded to the nearest integer, limited to +-32767.
void JoinFloatToStereo16(const float* left, const float* right, int16_t* block, int n);

// Running peaks on the 16-bit scale: the running value raised by the
// block's largest magnitude.
[[nodiscard]] int PeakOf16(const int16_t* block, int samples, int peak);
[[nodiscard]] int PeakOfFloat(const float* block, int samples, int peak);
void StereoPeaksOf16(const int16_t* block, int samples, int* left, int* right);
void StereoPeaksOfFloat(const float* block, int samples, int* left, int* right);

}  // namespace rx
