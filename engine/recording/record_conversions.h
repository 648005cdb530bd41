#pragma once
// Conversions of recorded blocks (16-bit, packed 24-bit, 32-bit integer,
// little-endian, interleaved) to the engine's float or 16-bit samples, and
// the block peaks of the record meters. Pure loops over caller-owned
// buffers; any thread. Counts are bytes unless said.
#include <cstdint>

namespace rx {

// Float full scale 1.0: 24-bit values x 2^-23, 32-bit x 2^-31.
void Convert24BitToFloat(float* destination, const uint8_t* source, int bytes);
void Convert32BitToFloat(float* destination, const uint8_t* source, int bytes);
// The top 16 bits of each sample, truncated.
void Convert24BitTo16Bit(int16_t* destination, const uint8_t* source, int bytes);
void Convert32BitTo16Bit(int16_t* destination, const uint8_t* source, int bytes);
void Deinterleave24BitToFloat(float* left, float* right, const uint8_t* source, int bytes);
void Deinterleave32BitToFloat(float* left, float* right, const uint8_t* source, int bytes);

// Peaks of interleaved stereo as 16-bit magnitudes (0..32767; -32768
// counts as 32767). ScanPeaks16 takes samples, the others half the byte
// count, as their callers hold it.
void ScanPeaks16(const int16_t* data, int samples, int* left, int* right);
void ScanPeaks24(const uint8_t* data, int count, int* left, int* right);
void ScanPeaks32(const uint8_t* data, int count, int* left, int* right);

// The record units' bit modes.
inline constexpr int kRecordBits16 = 0;
inline constexpr int kRecordBits24 = 4;
inline constexpr int kRecordBits32 = 5;
// By bit mode; other modes and empty blocks leave the outputs as they were.
void ScanBlockPeaks(int bitMode, const uint8_t* data, int bytes, int* left, int* right);

}  // namespace rx
