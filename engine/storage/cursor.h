#pragma once
// Sample cursors. A VPointer stands on one value of a SampleInfo, holds the
// current block mapped through the page cache, and moves to the next or
// previous block when it crosses the end of the mapped data. Reads convert
// to a common scale, writes clip (16-bit writes may add dither noise).
//
// The per-value operations are inline and touch only the cursor except at
// page ends, so sample loops run at memory speed.
#include <cstdint>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

class ProgressReporter;

inline constexpr uint32_t kCursorWrite = 0x2;     // the pages it maps become dirty
inline constexpr uint32_t kCursorOverview = 0x4;  // write the overview of every block left

struct VPointer {
  ListNode node;                 // in the sample's si_Pointers (ListAccess index 2)
  SampleInfo* vp_Sample;
  BlockEntry* vp_Block;
  int32_t vp_Width;              // 1, 2 or 4
  uint8_t* vp_Current;           // null while no page is mapped
  uint8_t* vp_PageStart;
  uint8_t* vp_PageEnd;
  uint32_t vp_Mode;
  int64_t vp_ProgressStart;
  int64_t vp_ProgressEnd;
  int32_t vp_ProgressShown;
  ProgressReporter* vp_Reporter; // told the first index of every new block
  int32_t vp_Overruns;           // moves tried past either end
  int32_t vp_Quiet;              // address errors at creation not reported
  VPointer* vp_Overview;         // overview cursor kept open while writing
  const float* vp_Dither;        // this page's window into the dither noise
  int32_t vp_AtEnd;              // stands on the last value after moving past it
  int32_t vp_AtStart;            // stands on the first value after moving before it
  int64_t vp_DroppedWrites;      // writes past either end, dropped
  uint8_t* vp_RestoreBuffer;     // the file's copy of a page with one channel kept, reused per page
  int64_t vp_RestoreBufferSize;
  int32_t vp_UnreadablePages;    // pages it came to that could not be read
};

VPointer* CreateVPointer(SampleInfo* sample, int64_t index, uint32_t mode, int32_t width,
                         const char* file, int line, int quiet);
VPointer* CreateBytePointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file,
                            int line, int quiet);
VPointer* CreateShortPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file,
                             int line, int quiet);
VPointer* CreateFloatPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file,
                             int line, int quiet);
VPointer* CreateVPointerAuto(SampleInfo* sample, int64_t index, uint32_t mode, const char* file,
                             int line, int quiet);
void FreeVPointer(VPointer* cursor, const char* file, int line);
int MovePointer(VPointer* cursor, int64_t index);
int NextPage(VPointer* cursor);
int PrevPage(VPointer* cursor);

// The sample index the cursor stands on (-1 without a mapped page).
int64_t VPointerIndex(const VPointer* cursor);

void RestoreOtherChannelOfPage(VPointer* cursor);
int BuildSubSampleForPage(VPointer* cursor, int keep);
int WriteOverviewFromByte(SampleInfo* sample, VPointer* holder, int64_t position, int64_t count,
                          const int8_t* data, int keep);
int WriteOverviewFromShort(SampleInfo* sample, VPointer* holder, int64_t position, int64_t count,
                           const int16_t* data, int keep);
int WriteOverviewFromFloat(SampleInfo* sample, VPointer* holder, int64_t position, int64_t count,
                           const float* data, int keep);
void UpdatePeaksFromBuffer(SampleInfo* sample, int64_t firstIndex, int64_t count,
                           const void* data);
// Not on the audio thread. Writes `count` first-level overview entries made
// elsewhere from entry `position` on (a stereo overview's pairs from an even
// entry), through the overview cursor `holder` keeps open. 0 without an
// overview or its cursor.
int WriteOverviewEntries(SampleInfo* sample, VPointer* holder, int64_t position, const float* entries,
                         int64_t count);
// Not on the audio thread: may read the disk. The overview entries of the
// unit (128 values, 256 of a stereo sample) that holds value `index`, made
// again from the values, for a run that ends inside the unit or an end that
// cuts it short. False when the values could not be read (the entries stay).
bool RemakeOverviewUnit(SampleInfo* sample, int64_t index);

// ---- value conversions ------------------------------------------------------------

namespace cursor_detail {

inline float LoadNative(const uint8_t* p, int32_t width) {
  switch (width) {
    case 1: return static_cast<float>(static_cast<int8_t>(*p));
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return static_cast<float>(v);
    }
    default: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline float Load16(const uint8_t* p, int32_t width) {
  switch (width) {
    case 1: return static_cast<float>(static_cast<int8_t>(*p)) * 256.0f;
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return static_cast<float>(v);
    }
    default: {
      float v;
      std::memcpy(&v, p, 4);
      return v * 32768.0f;
    }
  }
}

// Clip to [lo, hi], then truncate towards zero; NaN stores 0.
inline int32_t ClipTruncate(float x, float lo, float hi) {
  if (!(x == x)) return 0;
  if (x > hi) x = hi;
  if (x < lo) x = lo;
  return static_cast<int32_t>(x);
}

inline void StoreNative(uint8_t* p, int32_t width, float x) {
  switch (width) {
    case 1: *p = static_cast<uint8_t>(static_cast<int8_t>(ClipTruncate(x, -128.0f, 127.0f))); break;
    case 2: {
      const int16_t v = static_cast<int16_t>(ClipTruncate(x, -32768.0f, 32767.0f));
      std::memcpy(p, &v, 2);
      break;
    }
    default: std::memcpy(p, &x, 4); break;
  }
}

inline void Store16(uint8_t* p, int32_t width, float x) {
  switch (width) {
    case 1: StoreNative(p, 1, x * (1.0f / 256.0f)); break;
    case 2: StoreNative(p, 2, x); break;
    default: {
      const float v = x * (1.0f / 32768.0f);
      std::memcpy(p, &v, 4);
      break;
    }
  }
}

inline void StoreDithered(const VPointer* vp, uint8_t* p, float x) {
  if (vp->vp_Width != 2) {
    StoreNative(p, vp->vp_Width, x);
    return;
  }
  float noise = 0.0f;
  if (vp->vp_Dither != nullptr) {
    const int64_t k = ((p - vp->vp_PageStart) >> 1) & 32767;
    noise = vp->vp_Dither[k] * (1.0f / 256.0f);
  }
  float y = x + noise;
  if (!(y == y)) y = 0.0f;
  if (y > 32767.0f) y = 32767.0f;
  if (y < -32768.0f) y = -32768.0f;
  // Round to nearest, ties to even, as the FPU does: adding and removing
  // 1.5 * 2^23 leaves no fraction bits for values of this size.
  const float r = (y + 12582912.0f) - 12582912.0f;
  const int16_t s = static_cast<int16_t>(static_cast<int32_t>(r));
  std::memcpy(p, &s, 2);
}

// The value under the cursor; 16-bit values, the common case, take the
// straight path and the other widths one predictable branch more.
template <bool kScale16>
inline float LoadAt(const uint8_t* p, int32_t width) {
  if (width == 2) [[likely]] {
    int16_t v;
    std::memcpy(&v, p, 2);
    return static_cast<float>(v);
  }
  return kScale16 ? Load16(p, width) : LoadNative(p, width);
}

// A read that moves on. The position is loaded once and the page end is
// compared with the new position in hand, so that a loop of reads carries
// nothing through the cursor but the stored position; crossing the page end
// is the rare case.
template <bool kScale16>
inline float ReadForward(VPointer* vp) {
  uint8_t* const p = vp->vp_Current;
  const int32_t w = vp->vp_Width;
  const float v = LoadAt<kScale16>(p, w);
  uint8_t* const next = p + w;
  vp->vp_AtStart = 0;
  vp->vp_Current = next;
  if (next >= vp->vp_PageEnd) [[unlikely]] NextPage(vp);
  return v;
}

inline void Forward(VPointer* vp) {
  vp->vp_AtStart = 0;
  vp->vp_Current += vp->vp_Width;
  if (vp->vp_Current >= vp->vp_PageEnd) NextPage(vp);
}

inline void Backward(VPointer* vp) {
  vp->vp_AtEnd = 0;
  vp->vp_Current -= vp->vp_Width;
  if (vp->vp_Current < vp->vp_PageStart) PrevPage(vp);
}

// A write that would land past either end is dropped and counted.
inline bool WriteDropped(VPointer* vp, bool forward) {
  if (forward ? vp->vp_AtEnd : vp->vp_AtStart) {
    ++vp->vp_DroppedWrites;
    ++vp->vp_Overruns;
    return true;
  }
  return false;
}

}  // namespace cursor_detail

// ---- value access (a null cursor reads 0 and writes nothing) --------------------

inline float PeekVPointerSample(const VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  return cursor_detail::LoadNative(vp->vp_Current, vp->vp_Width);
}

inline float PeekVPointerSample16(const VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  return cursor_detail::Load16(vp->vp_Current, vp->vp_Width);
}

inline float ReadVPointerSample(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  return cursor_detail::ReadForward<false>(vp);
}

inline float ReadVPointerSample16(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  return cursor_detail::ReadForward<true>(vp);
}

inline float ReadVPointerSampleBack(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  const float v = cursor_detail::LoadNative(vp->vp_Current, vp->vp_Width);
  cursor_detail::Backward(vp);
  return v;
}

inline float ReadVPointerSample16Back(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return 0.0f;
  const float v = cursor_detail::Load16(vp->vp_Current, vp->vp_Width);
  cursor_detail::Backward(vp);
  return v;
}

inline void WriteVPointerSample(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr || cursor_detail::WriteDropped(vp, true)) return;
  cursor_detail::StoreNative(vp->vp_Current, vp->vp_Width, x);
  cursor_detail::Forward(vp);
}

inline void WriteVPointerSample16(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr || cursor_detail::WriteDropped(vp, true)) return;
  cursor_detail::Store16(vp->vp_Current, vp->vp_Width, x);
  cursor_detail::Forward(vp);
}

inline void WriteVPointerSampleDithered(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr || cursor_detail::WriteDropped(vp, true)) return;
  cursor_detail::StoreDithered(vp, vp->vp_Current, x);
  cursor_detail::Forward(vp);
}

inline void WriteVPointerSampleBack(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr || cursor_detail::WriteDropped(vp, false)) return;
  cursor_detail::StoreNative(vp->vp_Current, vp->vp_Width, x);
  cursor_detail::Backward(vp);
}

inline void WriteVPointerSampleDitheredBack(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr || cursor_detail::WriteDropped(vp, false)) return;
  cursor_detail::StoreDithered(vp, vp->vp_Current, x);
  cursor_detail::Backward(vp);
}

inline void PokeVPointerSampleDithered(VPointer* vp, float x) {
  if (vp == nullptr || vp->vp_Current == nullptr) return;
  cursor_detail::StoreDithered(vp, vp->vp_Current, x);
}

inline void SkipVPointerSample(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return;
  cursor_detail::Forward(vp);
}

inline void SkipVPointerSampleBack(VPointer* vp) {
  if (vp == nullptr || vp->vp_Current == nullptr) return;
  cursor_detail::Backward(vp);
}

void SkipVPointerSamples(VPointer* vp, int64_t count);

// A block that could not be read holds silence in the cache and is never
// written back (see pagecache.h). A writing cursor is refused such a block:
// what it wrote there would be dropped with the page, so it stops before
// it (its creation fails, or it is left without a page and writes go
// nowhere), and the writer must tell.
// True when the cursor has no page (never made, or it stopped): what it was
// to write from there on was not written.
[[nodiscard]] inline bool CursorStopped(const VPointer* vp) { return vp == nullptr || vp->vp_Current == nullptr; }
// True when the cursor came to a block that could not be read: what it read
// there is silence, not the file's values, and must not be kept or copied.
[[nodiscard]] inline bool CursorReadSilence(const VPointer* vp) { return vp != nullptr && vp->vp_UnreadablePages > 0; }

}  // namespace rx
