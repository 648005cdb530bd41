#pragma once
// The value steps the convolution and the room simulation share over a
// track's stream: one channel of `stride` interleaved ones, float material in
// 16-bit units. Not on the audio thread (the cursors may read the disk).
#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx::conv {

// Float material meets the response in 16-bit units.
inline float ScaleOf(const SampleInfo* s) { return s->si_Width == 4 ? 32768.0f : 1.0f; }

inline float Read(VPointer* vp, int stride) {
  const float v = ReadVPointerSample(vp);
  for (int k = 1; k < stride; ++k) SkipVPointerSample(vp);
  return v;
}

inline void Write(VPointer* vp, int stride, float v) {
  WriteVPointerSampleDithered(vp, v);
  for (int k = 1; k < stride; ++k) SkipVPointerSample(vp);
}

// The user stopped the run.
inline bool Stopped() { return ProcessRunFlag.load() == 0; }

}  // namespace rx::conv
