#pragma once
// Small loops over interleaved sample buffers shared by playback, mixing,
// mixdown and recording: 16.16 linear-interpolation resampling, 16.16 gain
// ramps, balance (pan) mixing into a stereo destination, and channel
// operations. None allocates or locks; any thread, the audio thread
// included. Counts are interleaved 16-bit (or 32-bit, float) samples unless
// a comment says frames.
#include <cstdint>

namespace rx {

// ---- clip counters ---------------------------------------------------------------
// The program-wide counts of saturated samples per channel, read by the
// meters. Kernels that saturate add to them.
[[nodiscard]] uint32_t ClipCountLeft();
[[nodiscard]] uint32_t ClipCountRight();
void ResetClipCounts();
void AddClipCounts(uint32_t left, uint32_t right);

// ---- resampling ------------------------------------------------------------------
// One resampler's state, kept between blocks so that they join without a
// seam. The caller sets the two pointers before each call; the call leaves
// them past what it used.
struct ResampleState {
  const void* source = nullptr;
  void* destination = nullptr;
  uint32_t fraction = 0;  // 16.16, 0..0xFFFF between calls
  int32_t previousLeft = 0;
  int32_t previousRight = 0;
};
struct ResampleStateFloat {
  const float* source = nullptr;
  float* destination = nullptr;
  uint32_t fraction = 0;
  float previousLeft = 0.0f;
  float previousRight = 0.0f;
};

// The 16.16 step of a speed (truncated toward zero).
[[nodiscard]] uint32_t SpeedStep(double speed);

// `count` = 2 x the output frames; the result is the source frames consumed.
// The source must hold that many frames plus one.
int ResampleStereo16(ResampleState* s, int count, uint32_t step);
int ResampleMono16(ResampleState* s, int count, uint32_t step);
int ResampleStereo24(ResampleState* s, int count, uint32_t step);
int ResampleMono24(ResampleState* s, int count, uint32_t step);
int ResampleStereo32(ResampleState* s, int count, uint32_t step);
int ResampleMono32(ResampleState* s, int count, uint32_t step);
int ResampleStereoFloat(ResampleStateFloat* s, int count, uint32_t step);
int ResampleMonoFloat(ResampleStateFloat* s, int count, uint32_t step);

// ---- gain ------------------------------------------------------------------------
// The 16.16 gain of a 0x4000-scale gain with multiplier m (m x g / 16384).
[[nodiscard]] uint32_t ScaledGain(uint32_t gain4000, uint32_t multiplier);

// Ramps from gain `from` toward `to` (16.16) over n samples; the gain after
// the last sample. 16-bit saturates (a rising or flat ramp counts every
// saturated sample in both counters, a falling one counts none); 24- and
// 32-bit keep their low bits.
uint32_t RampGain16(int16_t* buffer, int n, uint32_t from, uint32_t to);
uint32_t RampGain24(uint8_t* buffer, int n, uint32_t from, uint32_t to);
uint32_t RampGain32(int32_t* buffer, int n, uint32_t from, uint32_t to);
uint32_t RampGain16Scaled(int16_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier);
uint32_t RampGain24Scaled(uint8_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier);
uint32_t RampGain32Scaled(int32_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier);
// Constant 16.16 gain with saturation, counted by channel (odd positions right).
void ScaleGain16(int16_t* buffer, int n, uint32_t gain);

// ---- balance mixing --------------------------------------------------------------
// Pan: 0 centre, -0x8000 full left, 0x7FFF full right; the attenuated
// channel is scaled in Q15. Every source sample is shifted right by `shift`
// first. With `replace` the destination is overwritten, else added to with
// saturation (counted per channel).
void MixStereo16(const int16_t* source, int16_t* destination, int count, int pan, int shift, bool replace);
// One channel ramped by a Q15 factor running from `startQ15` to `endQ15`
// over the frames; the other copied or added unscaled.
void MixStereo16Ramp(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                     bool replace);
void MixStereo16RampLeft(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                         bool replace);
// A mono source (count / 2 samples) into a stereo destination of count
// samples. Full right (0x7FFF) leaves the left channel alone and full left
// (-0x8000) the right one, even in replace mode.
void MixMono16(const int16_t* source, int16_t* destination, int count, int pan, int shift, bool replace);
void MixMono16RampLeft(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                       bool replace);
void MixMono16RampRight(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                        bool replace);
// Float: with source == destination only the scaled channel changes.
void MixStereoFloat(const float* source, float* destination, int count, int pan, bool replace);
void MixMonoFloat(const float* source, float* destination, int count, int pan);

// ---- channel operations ----------------------------------------------------------
void InvertPhase16(int16_t* buffer, int count);
void InvertPhase16Left(int16_t* buffer, int frames);
void SumToMono16(int16_t* buffer, int count);
void Interleave16(const int16_t* left, const int16_t* right, int16_t* stereo, int count);
void Deinterleave16(const int16_t* stereo, int16_t* left, int16_t* right, int count);

}  // namespace rx
