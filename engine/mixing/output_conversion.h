#pragma once
// Sample conversions of the mix: the float mix to the device formats with
// dither from the shared noise table, the integer widenings and packings,
// the channel matrices, the float cleaner that removes NaN and denormal
// values, and the silence tests of float blocks.
//
// Any thread; no allocation, no lock. Counts are samples unless named frames.
#include <cstdint>

#include "engine/output/play_range.h"

namespace rx {

struct AudioOutUnit;

// Output subformats of a unit.
// (kOutput16, kOutput32 and kOutputFloat are the renderer's own.)
inline constexpr int kOutputPacked24 = kOutput24;

// Dithered float to integer (full scale 1.0, clipped): nothing for a count
// of 0 or less. Without dither (dither type 1, or noDither) plain rounding.
void FloatTo16Dithered(int16_t* dst, const float* src, int32_t samples);
void FloatTo8Dithered(uint8_t* dst, const float* src, int32_t samples);  // unsigned bytes
// 3 bytes a sample, low byte first; indices in samples.
void FloatTo24BitDithered(uint8_t* dst, const float* src, int32_t dstIndex, int32_t srcIndex, int32_t samples,
                          int noDither);
// 31 bits shifted left by 1.
void FloatTo32Dithered(int32_t* dst, const float* src, int32_t dstIndex, int32_t srcIndex, int32_t samples,
                       int noDither);

// Converts frames stereo frames of the finished mix to the unit's device
// format by subformat (16-bit, packed 24-bit, 32-bit, float; dithered as set).
// The mix is float in either engine format, so the float conversions apply.
// Nothing without a unit or for another subformat.
void ConvertUnitOutput(AudioOutUnit* unit, int outputSubformat, void* deviceBuffer, const void* mixBuffer,
                       int32_t frames);

// Widenings (dst may be src for the in-place, backwards ones) and packings.
void Int8To16(int16_t* dst, const uint8_t* src, int32_t samples, int shift, int isUnsigned);
void Int8ToFloat(float* dst, const uint8_t* src, int32_t samples, int isUnsigned);
void Int16ToFloat(float* dst, const int16_t* src, int32_t samples);
void Int16ToFloatUnrolled(float* dst, const int16_t* src, int32_t samples);
void DeinterleaveInt16ToFloat(float* left, float* right, const int16_t* src, int32_t frames);
void Int16To24(uint8_t* dst, const int16_t* src, int32_t dstIndex, int32_t srcIndex, int32_t samples);
void Int16To32(int32_t* dst, const int16_t* src, int32_t dstIndex, int32_t srcIndex, int32_t samples);
void Int16To8(uint8_t* dst, const int16_t* src, int32_t samples);
void Interleave24(uint8_t* dst, const int32_t* left, const int32_t* right, int32_t frames);
void Interleave32(int32_t* dst, const int32_t* left, const int32_t* right, int32_t frames);
void CopyInt16(int16_t* dst, const int16_t* src, int32_t samples);
void CopyFloat(float* dst, const float* src, int32_t samples);

// Channel matrices of a stereo source: modes 1 L, 2 R, 3 (L+R)/2, 6 L+R,
// 7 (L-R)/2 to mono; 0x10000 | mode to both channels of a stereo block.
// Other modes write nothing. dst may be src.
inline constexpr int kMatrixStereo = 0x10000;
void ChannelMatrix16(int16_t* dst, const int16_t* src, int32_t frames, int mode);
void ChannelMatrixFloat(float* dst, const float* src, int32_t frames, int mode);

// Every step-th of count floats: NaN, infinities and values below 2^-47
// become 0. Returns the zeros found plus the values cleaned.
int CleanFloatBlock(float* samples, int32_t count, int step);
// True when CleanFloatBlock would change one of the count floats. Reads
// only: where blocks are nearly always clean (a plug-in's output), the
// check and a clean of the rare bad block cost less than a clean of each.
[[nodiscard]] bool FloatBlockNeedsCleaning(const float* samples, int32_t count);
// The same over count blocks of `samples` floats each (null ones left
// out), in one pass with one answer: the channels of a plug-in's output.
[[nodiscard]] bool FloatBlocksNeedCleaning(const float* const* blocks, int count, int32_t samples);
// 1 when every one of count samples (every step-th) is below
// 2^-31 (silent) or 2^-15 (quiet).
[[nodiscard]] int IsFloatChannelSilent(const float* samples, int32_t count, int step);
[[nodiscard]] int IsFloatChannelQuiet(const float* samples, int32_t count, int step);

}  // namespace rx
