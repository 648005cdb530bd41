#pragma once
// Byte access to a sample's data for the importers, converters and
// exporters, in memory form: 8-bit values signed even where the disk form
// stores them unsigned. Memory samples are copied from and into their
// blocks; disk samples go through the sample file (cached pages of the
// sample are written first so the file is current).
#include <cstdint>
#include <cstddef>

#include "engine/core/records.h"

namespace rx {

inline int64_t SampleDataBytes(const SampleInfo* s) {
  return s->si_Size * static_cast<int64_t>(s->si_Width);
}
bool IsMemorySample(const SampleInfo* s);
bool ReadSampleValues(SampleInfo* s, int64_t bytePos, void* buffer, int64_t bytes);
bool WriteSampleValues(SampleInfo* s, int64_t bytePos, const void* buffer, int64_t bytes);
// Writes the cached pages of every sample of the project to their files.
void FlushProjektPages(ProjektInfo* project);
// The n-th sample (track or channel) of a project, null when absent.
SampleInfo* GetProjektSample(ProjektInfo* project, int n);

// ---- buffer helpers ----------------------------------------------------------------
void SwapBytes16(void* data, size_t count);
void FlipSign8(void* data, size_t count);
// Packed 3-byte values (sign-extended) to float x 2^-23, then x `extra`.
void Packed24ToFloat(const uint8_t* in, float* out, size_t count, bool littleEndian,
                     float extra = 1.0f);
// 32-bit integers to float (x 2^-31) in place.
void Int32ToFloat(void* data, size_t count);
void ScaleBy16(float* data, size_t count);

// The scrambling of RAM project data with a key: an XOR with a mask made
// from the key. It hides the data from a casual look and nothing more.
uint32_t ScrambleMask(uint32_t key);
void ApplyScramble(void* data, size_t bytes, uint32_t key);

}  // namespace rx
