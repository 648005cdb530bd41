/*
 * Moves a cursor over a sample's values one mapped block at a time and keeps the sample's overview
 * of peaks in step with what is written. Creation links the cursor to its sample, finds the block
 * of the index and maps its page; NextPage and PrevPage then change blocks when the inline
 * accessors cross a page end. When these two leave a page, the kept channel is put back first,
 * then the page's peaks are written, then the page is freed. The overview is itself a sample,
 * written through a second cursor that the first can hold open from page to page. Peaks are
 * computed by vector or scalar code that must agree, because which of them runs depends on the
 * processor and the length of the run.
 */
#include "engine/storage/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/storage_peak.h"
#include "platform/base/cpu.h"
#include "engine/storage/storage_hooks.h"

namespace rx {

namespace {

bool Mapped(const VPointer* vp) { return vp->vp_Current != nullptr; }

// The page of vp_Block must be mapped already and index must lie in that block. With width 2, a
// block starting at 1000 and index 1003, the cursor lands 6 bytes into be_Memory.
void MapCurrent(VPointer* vp, int64_t index) {
  BlockEntry* b = vp->vp_Block;
  vp->vp_PageStart = b->be_Memory;
  vp->vp_PageEnd = b->be_Memory + b->be_Length;
  vp->vp_Current = b->be_Memory + vp->vp_Width * (index - b->be_FirstSample);
}

// Forgets the pointers without releasing anything: FreePage has to come first. A cursor left like
// this reads 0 and ignores writes, which is how a failed move ends.
void Unmap(VPointer* vp) {
  vp->vp_Current = nullptr;
  vp->vp_PageStart = nullptr;
  vp->vp_PageEnd = nullptr;
}

// Both bits are needed: a cursor that writes without keeping the overview takes no part in the
// colour work.
bool ColourModes(const VPointer* vp) {
  return (vp->vp_Mode & (kCursorWrite | kCursorOverview)) == (kCursorWrite | kCursorOverview);
}

// Also the way out for a cursor that CreateVPointer could not finish, hence the tests for a page,
// a block and a sample before each step.
void FreeVPointerInternal(VPointer* vp) {
  if (Mapped(vp)) {
    // The kept channel goes back before the peaks are taken, so that the overview describes the
    // values that stay. Keep is 0 here because no further page follows: the peaks go through a
    // cursor opened and freed within the call.
    RestoreOtherChannelOfPage(vp);
    BuildSubSampleForPage(vp, 0);
  }
  // The recursion ends quickly: OverviewCursor opens this cursor with kCursorWrite alone, so
  // BuildSubSampleForPage returns at once for it.
  if (vp->vp_Overview != nullptr) {
    FreeVPointerInternal(vp->vp_Overview);
    vp->vp_Overview = nullptr;
  }
  if (ColourModes(vp) && ColourWaveformShown()) FinishSampleColours(vp->vp_Sample);
  if (Mapped(vp) && vp->vp_Block != nullptr) FreePage(vp);
  if (vp->vp_Sample != nullptr) {
    ListRemove(&vp->node, &vp->vp_Sample->si_PointerCount, kListIndexCursors);
  }
  if (vp->vp_ProgressShown) EndProgress();
  if (vp->vp_RestoreBuffer != nullptr) MyGlobalFreeMemPtr(vp->vp_RestoreBuffer, vp->vp_RestoreBufferSize, mem::kWorkBuffer);
  FreeRecord(vp, mem::kCursor);
}

// The largest and smallest of a 16-bit stereo channel's first values
// folded into mx and mn, eight values a load; the index where the scalar
// walk goes on. Integers give the same result in any order.
#if defined(__SSE2__)
int64_t PeakLanes(const int16_t* data, int64_t stride, int64_t n, float& mx, float& mn) {
  // Returning 1 sends the caller on from the second value, as the first has already seeded mx and
  // mn.
  if (stride != 2) return 1;
  // Eight values a load, the run's in the even lanes (the odd ones are the
  // other channel's, dropped at the end); shorts convert to floats exactly.
  int64_t i = 0;
  // The casts lose nothing: the caller seeds both from a 16-bit value.
  __m128i vmx = _mm_set1_epi16(static_cast<int16_t>(mx)), vmn = _mm_set1_epi16(static_cast<int16_t>(mn));
  // The bound is strict because a load for the right channel starts one value in, and its eighth
  // lane already belongs to the next frame. With n = 8 the loads at 0 would be followed by one at
  // 4 that reaches past the run, so the loop stops and the scalar walk takes 4 to 7.
  for (; i + 4 < n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
    vmx = _mm_max_epi16(v, vmx);
    vmn = _mm_min_epi16(v, vmn);
  }
  alignas(16) int16_t hi[8], lo[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(hi), vmx);
  _mm_store_si128(reinterpret_cast<__m128i*>(lo), vmn);
  for (int k = 0; k < 8; k += 2) {
    mx = std::max(mx, static_cast<float>(hi[k]));
    mn = std::min(mn, static_cast<float>(lo[k]));
  }
  return i;
}

// The entries of one whole unit of float values (128 mono values, or 128
// interleaved stereo frames) the order-free way (see UnorderedPeaks), in
// registers to the end.
// The last steps are RunPeak's: std::min(-mn, limit), then std::max(mx,
// that), as MINPS and MAXPS take their operands.
template <int kChannels>
__attribute__((target("avx"))) void WholeUnitPeaksWide(const float* data, float limitNegated, float* out) {
  // Both the maxima and the minima start from the first value of their own channel, as the scalar
  // walk does, so a NaN there stays in the result in both.
  const __m256 seedMax = kChannels == 2 ? _mm256_setr_ps(data[0], data[1], data[0], data[1], data[0], data[1], data[0], data[1])
                                        : _mm256_set1_ps(data[0]);
  __m256 h0 = seedMax, h1 = seedMax, h2 = seedMax, h3 = seedMax;
  __m256 l0 = seedMax, l1 = seedMax, l2 = seedMax, l3 = seedMax;
  // Takes 4 rounds for mono and 8 for stereo, with no loop for a remainder: the caller must supply
  // exactly 128 frames.
  for (int i = 0; i < 128 * kChannels; i += 32) {
    const __m256 a = _mm256_loadu_ps(data + i), b = _mm256_loadu_ps(data + i + 8);
    const __m256 c = _mm256_loadu_ps(data + i + 16), d = _mm256_loadu_ps(data + i + 24);
    // The running value is the second operand on purpose. MAXPS and MINPS return the second
    // operand when either is NaN, so a NaN in the data leaves the lane as it was; swapped, it
    // would replace the peak.
    h0 = _mm256_max_ps(a, h0);
    h1 = _mm256_max_ps(b, h1);
    h2 = _mm256_max_ps(c, h2);
    h3 = _mm256_max_ps(d, h3);
    l0 = _mm256_min_ps(a, l0);
    l1 = _mm256_min_ps(b, l1);
    l2 = _mm256_min_ps(c, l2);
    l3 = _mm256_min_ps(d, l3);
  }
  const __m256 h = _mm256_max_ps(_mm256_max_ps(h0, h1), _mm256_max_ps(h2, h3));
  const __m256 l = _mm256_min_ps(_mm256_min_ps(l0, l1), _mm256_min_ps(l2, l3));
  __m128 mx = _mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
  __m128 mn = _mm_min_ps(_mm256_castps256_ps128(l), _mm256_extractf128_ps(l, 1));
  // [L R L R]: the two halves of each channel.
  mx = _mm_max_ps(mx, _mm_movehl_ps(mx, mx));
  mn = _mm_min_ps(mn, _mm_movehl_ps(mn, mn));
  // In mono the two low lanes still hold halves of the same channel and need one more fold. In
  // stereo they are left and right and must stay apart.
  if (kChannels == 1) {
    mx = _mm_max_ps(mx, _mm_shuffle_ps(mx, mx, _MM_SHUFFLE(1, 1, 1, 1)));
    mn = _mm_min_ps(mn, _mm_shuffle_ps(mn, mn, _MM_SHUFFLE(1, 1, 1, 1)));
  }
  // Flipping the sign bit equals unary minus for zeros too, which subtracting from 0 would not.
  const __m128 negated = _mm_xor_ps(mn, _mm_set1_ps(-0.0f));
  const __m128 peak = _mm_max_ps(_mm_min_ps(_mm_set1_ps(limitNegated), negated), mx);
  out[0] = _mm_cvtss_f32(peak);
  if (kChannels == 2) out[1] = _mm_cvtss_f32(_mm_shuffle_ps(peak, peak, _MM_SHUFFLE(1, 1, 1, 1)));
}

// The largest and smallest values of `channels` (1 or 2) interleaved
// channels over whole groups of frames, with independent lanes so that no
// step waits on the one before; the frames it took. The order of the
// values changes no entry: a largest or smallest value other than zero has
// the same bits in any order, a NaN after the first value is never taken,
// and a zero decides an entry only when every value is zero, when each lane
// still holds the first value, as the walk does.
int64_t UnorderedPeaks(const float* data, int channels, int64_t frames, float (&mx)[2], float (&mn)[2]) {
  const int64_t values = frames * channels;
  const __m128 seedMax = channels == 2 ? _mm_setr_ps(mx[0], mx[1], mx[0], mx[1]) : _mm_set1_ps(mx[0]);
  const __m128 seedMin = channels == 2 ? _mm_setr_ps(mn[0], mn[1], mn[0], mn[1]) : _mm_set1_ps(mn[0]);
  __m128 h0 = seedMax, h1 = seedMax, h2 = seedMax, h3 = seedMax;
  __m128 l0 = seedMin, l1 = seedMin, l2 = seedMin, l3 = seedMin;
  int64_t i = 0;
  // A round takes 16 mono frames or 8 stereo ones. A run with fewer than 16 values takes none,
  // leaves mx and mn at their seeds and returns 0; the caller walks the rest.
  for (; i + 16 <= values; i += 16) {
    const __m128 a = _mm_loadu_ps(data + i), b = _mm_loadu_ps(data + i + 4);
    const __m128 c = _mm_loadu_ps(data + i + 8), d = _mm_loadu_ps(data + i + 12);
    h0 = _mm_max_ps(a, h0);
    h1 = _mm_max_ps(b, h1);
    h2 = _mm_max_ps(c, h2);
    h3 = _mm_max_ps(d, h3);
    l0 = _mm_min_ps(a, l0);
    l1 = _mm_min_ps(b, l1);
    l2 = _mm_min_ps(c, l2);
    l3 = _mm_min_ps(d, l3);
  }
  alignas(16) float hi[4], lo[4];
  _mm_store_ps(hi, _mm_max_ps(_mm_max_ps(h0, h1), _mm_max_ps(h2, h3)));
  _mm_store_ps(lo, _mm_min_ps(_mm_min_ps(l0, l1), _mm_min_ps(l2, l3)));
  for (int k = 0; k < 4; ++k) {
    // Loads start at even offsets, so in stereo the even lanes are left and the odd ones right.
    const int c = channels == 2 ? (k & 1) : 0;
    mx[c] = std::max(mx[c], hi[k]);
    mn[c] = std::min(mn[c], lo[k]);
  }
  return i / channels;
}

#else
int64_t UnorderedPeaks(const float*, int, int64_t, float (&)[2], float (&)[2]) { return 0; }
int64_t PeakLanes(const int16_t*, int64_t, int64_t, float&, float&) { return 1; }
#endif
// Bytes have no vector path; this overload lets RunPeak call the same name for them.
int64_t PeakLanes(const int8_t*, int64_t, int64_t, float&, float&) { return 1; }

// Peak magnitude of a run of values; `limitNegated` caps the negated minimum.
template <class T>
float RunPeak(const T* data, int64_t stride, int64_t n, float limitNegated) {
  // Needs n of at least 1, since the first value is read unasked. For the shorts -32768 and 100
  // with a limit of 32767, mx is 100, mn is -32768, and the negated 32768 is capped, giving 32767.
  // The cap does not touch the positive side.
  float mx = static_cast<float>(data[0]);
  float mn = mx;
  for (int64_t i = std::max<int64_t>(1, PeakLanes(data, stride, n, mx, mn)); i < n; ++i) {
    const float v = static_cast<float>(data[i * stride]);
    mx = std::max(mx, v);
    mn = std::min(mn, v);
  }
  return std::max(mx, std::min(-mn, limitNegated));
}

// The peaks of a float run of one channel or two interleaved ones, as
// RunPeak gives them channel by channel.
void FloatPeaks(const float* data, int channels, int64_t frames, float limitNegated, float (&peak)[2]) {
#if defined(__SSE2__)
  // Asked once, on the first call; later calls reuse the answer.
  static const bool wide = platform::GetCpuInfo().avx;
  // A shorter last unit takes the general path below, since the wide code has no handling for a
  // remainder.
  if (wide && frames == 128) {
    if (channels == 2) WholeUnitPeaksWide<2>(data, limitNegated, peak);
    else WholeUnitPeaksWide<1>(data, limitNegated, peak);
    return;
  }
#endif
  // In mono data[channels - 1] is data[0] again, so the second pair is filled but not used.
  float mx[2] = {data[0], data[channels - 1]}, mn[2] = {data[0], data[channels - 1]};
  for (int64_t i = std::max<int64_t>(1, UnorderedPeaks(data, channels, frames, mx, mn)); i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const float v = data[i * channels + c];
      mx[c] = std::max(mx[c], v);
      mn[c] = std::min(mn[c], v);
    }
  }
  for (int c = 0; c < channels; ++c) peak[c] = std::max(mx[c], std::min(-mn[c], limitNegated));
}

// The peaks of both channels of `frames` interleaved frames, as RunPeak
// gives them channel by channel.
template <class T>
void PairPeaks(const T* data, int64_t frames, float limitNegated, float& left, float& right) {
  if constexpr (std::is_same_v<T, float>) {
    float peak[2];
    FloatPeaks(data, 2, frames, limitNegated, peak);
    left = peak[0];
    right = peak[1];
  } else {
    // Stride 2 stays in one channel; the right one begins a value later.
    left = RunPeak(data, 2, frames, limitNegated);
    right = RunPeak(data + 1, 2, frames, limitNegated);
  }
}

// Opens (or reuses) the overview cursor for a write at `position`.
VPointer* OverviewCursor(SampleInfo* peak, VPointer* holder, int64_t position, int keep) {
  // Pages walked in order produce entries in order, so a held cursor usually stands at the right
  // entry already and needs no move. If a move fails, the holder still owns the cursor and frees
  // it later.
  if (keep && holder != nullptr && holder->vp_Overview != nullptr) {
    VPointer* ov = holder->vp_Overview;
    if (VPointerIndex(ov) != position && !MovePointer(ov, position)) return nullptr;
    return ov;
  }
  // Quiet is 1, so a position that CreateVPointer refuses gives null without an address message. A
  // cursor not stored in the holder belongs to the caller, which has to free it.
  VPointer* ov = CreateVPointerAuto(peak, position, kCursorWrite, __FILE__, __LINE__, 1);
  if (ov != nullptr && keep && holder != nullptr) holder->vp_Overview = ov;
  return ov;
}

// Here position counts overview entries, while count counts values of the sample. One entry covers
// 128 mono values; a stereo pair covers 128 frames, or 256 values. Returns 0 when there is no
// overview, no data or no cursor for it.
template <class T>
int WriteOverview(SampleInfo* sample, VPointer* holder, int64_t position, int64_t count,
                  const T* data, int keep, float limit8or16) {
  SampleInfo* peak = sample != nullptr ? sample->si_Peak : nullptr;
  if (peak == nullptr || peak->si_Size == 0 || data == nullptr || count <= 0) return 0;
  const bool stereo = peak->si_Channels == 2;
  // Pairs begin at even entries. Value 896 of a stereo sample gives 896 >> 7 = 7, but its unit is
  // values 768 to 1023, whose pair is entries 6 and 7; left on 7, the left peak would land in the
  // right channel's place.
  if (stereo) position &= ~int64_t{1};
  VPointer* ov = OverviewCursor(peak, holder, position, keep);
  if (ov == nullptr) return 0;
  if (stereo) {
    count &= ~int64_t{1};
    const float lim = static_cast<float>(sample->si_MaxValue);
    for (int64_t i = 0; i < count; i += 256) {
      // The last unit may be short: 600 values make units of 128, 128 and 44 frames.
      const int64_t frames = std::min<int64_t>(128, (count - i) / 2);
      if (frames <= 0) break;
      float left, right;
      PairPeaks(data + i, frames, lim, left, right);
      WriteVPointerSample(ov, left);
      WriteVPointerSample(ov, right);
    }
  } else {
    for (int64_t i = 0; i < count; i += 128) {
      const int64_t n = std::min<int64_t>(128, count - i);
      float v;
      if constexpr (sizeof(T) == 2) {
        // Bounded by the track's own range, as the overview builder bounds
        // it: a 12-bit track's lowest value shows at its highest.
        int hi = 0, lo = 0;
        (void)PeakOfShorts(reinterpret_cast<const int16_t*>(data + i), static_cast<std::size_t>(n), &hi, &lo);
        // With si_MaxValue at 2047, a lowest value of -2048 gives min(2048, 2047) = 2047. A sample
        // without a positive maximum falls back to the full 16-bit range.
        const int limit = sample->si_MaxValue > 0 ? sample->si_MaxValue : 32767;
        v = static_cast<float>(std::max(hi, std::min(-lo, limit)));
      } else if constexpr (std::is_same_v<T, float>) {
        float peak[2];
        FloatPeaks(data + i, 1, n, limit8or16, peak);
        v = peak[0];
      } else {
        v = RunPeak(data + i, 1, n, limit8or16);
      }
      WriteVPointerSample(ov, v);
    }
  }
  // Frees the cursor unless the holder has taken it over; with keep set but no holder it would
  // otherwise have no owner.
  if (!(keep && holder != nullptr && holder->vp_Overview == ov)) FreeVPointerInternal(ov);
  return 1;
}

// The cursor's buffer for the file's copy of a page, kept from page to page
// (a walk with one channel kept changes pages thousands of times); it grows
// only for a longer page. Null when there is no memory.
uint8_t* RestoreBuffer(VPointer* vp, int64_t length) {
  if (vp->vp_RestoreBufferSize >= length) return vp->vp_RestoreBuffer;
  // The new buffer is obtained before the old one is released, so running out of memory leaves the
  // cursor with a valid buffer and matching size. The old contents are not carried over.
  auto* grown = static_cast<uint8_t*>(MyGlobalAllocMemPtr(length, mem::kWorkBuffer));
  if (grown == nullptr) return nullptr;
  if (vp->vp_RestoreBuffer != nullptr) MyGlobalFreeMemPtr(vp->vp_RestoreBuffer, vp->vp_RestoreBufferSize, mem::kWorkBuffer);
  vp->vp_RestoreBuffer = grown;
  vp->vp_RestoreBufferSize = length;
  return grown;
}

}  // namespace

// Concerns one-channel samples whose project has pi_Mode 2. An interleaved stereo sample gives
// false even there, and so does a sample that belongs to no project.
bool CursorIsLrChannel(const VPointer* cursor) {
  if (cursor == nullptr || cursor->vp_Sample == nullptr) return false;
  if (cursor->vp_Sample->si_Channels != 1) return false;
  const ProjektInfo* p = FindProjektOfSample(cursor->vp_Sample);
  return p != nullptr && p->pi_Mode == 2;
}

// The inverse of MapCurrent: 6 bytes into a page of width 2 whose block starts at 1000 is index
// 1003.
int64_t VPointerIndex(const VPointer* vp) {
  if (vp == nullptr || !Mapped(vp) || vp->vp_Block == nullptr) return -1;
  return vp->vp_Block->be_FirstSample + (vp->vp_Current - vp->vp_PageStart) / vp->vp_Width;
}

// The width is taken on trust here; the typed creators compare it with the sample's first, and
// CreateVPointerAuto uses the sample's own.
VPointer* CreateVPointer(SampleInfo* sample, int64_t index, uint32_t mode, int32_t width,
                         const char* file, int line, int quiet) {
  if (sample == nullptr) return nullptr;
  const int64_t size = sample->si_Size;
  // One or two places past the end are moved to the last value: with 100 values, 100 and 101
  // become 99, while 102 is refused. An empty sample refuses every index.
  if (index >= size && (index == size || index == size + 1) && size > 0) index = size - 1;
  if (index < 0 || index >= size) {
    // Quiet silences this address message alone; a lack of memory is still reported.
    if (quiet != 1) {
      char text[96];
      std::snprintf(text, sizeof text, "AdressError in CreateVPointer %lld",
                    static_cast<long long>(index));
      InternalFailure(text, file, line, 0);
    }
    return nullptr;
  }
  auto* vp = AllocRecord<VPointer>(mem::kCursor);
  if (vp == nullptr) {
    InternalFailure("No memory for VPointer !", file, line, 0);
    return nullptr;
  }
  vp->vp_Sample = sample;
  // Linked before anything below can fail, so the failure exits go through FreeVPointerInternal,
  // which takes the cursor off the list again.
  ListAddTail(&sample->si_Pointers, &vp->node, &sample->si_PointerCount, kListIndexCursors);
  BlockEntry* block = FindBlockForSample(sample, index);
  if (block == nullptr) {
    RX_INTERNAL_FAILURE("No FindBlockEntry for adress in CreateVPointer");
    FreeVPointerInternal(vp);
    return nullptr;
  }
  // The mark of an earlier failed read is cleared before the page is asked for, so it does not
  // carry over to this attempt.
  block->be_Flags &= ~kBlockReadError;
  vp->vp_Block = block;
  vp->vp_Mode = mode;
  vp->vp_Width = width;
  // AllocPage gets nothing but the cursor, so block, mode and width have to be set before it. The
  // position is set after it, from the block's memory.
  if (!AllocPage(vp)) {
    FreeVPointerInternal(vp);
    return nullptr;
  }
  MapCurrent(vp, index);
  vp->vp_Quiet = quiet;
  ResetEscapeState();
  if (ColourModes(vp) && ColourWaveformShown()) PrepareSampleColours(sample);
  return vp;
}

namespace {
// A cursor steps by its width, so one that differs from the sample's would cut values apart. The
// mismatch is reported whatever quiet says.
VPointer* CreateTyped(SampleInfo* sample, int64_t index, uint32_t mode, int32_t width,
                      const char* file, int line, int quiet, const char* failure) {
  if (sample == nullptr) return nullptr;
  if (sample->si_Width != width) {
    RX_INTERNAL_FAILURE(failure);
    return nullptr;
  }
  return CreateVPointer(sample, index, mode, width, file, line, quiet);
}
}  // namespace

VPointer* CreateBytePointer(SampleInfo* s, int64_t i, uint32_t m, const char* f, int l, int q) {
  return CreateTyped(s, i, m, 1, f, l, q, "Cannot allocate BytePointer for other sample");
}
VPointer* CreateShortPointer(SampleInfo* s, int64_t i, uint32_t m, const char* f, int l, int q) {
  return CreateTyped(s, i, m, 2, f, l, q, "Cannot allocate ShortPointer for other sample");
}
VPointer* CreateFloatPointer(SampleInfo* s, int64_t i, uint32_t m, const char* f, int l, int q) {
  return CreateTyped(s, i, m, 4, f, l, q, "Cannot allocate FloatPointer for other sample");
}
VPointer* CreateVPointerAuto(SampleInfo* s, int64_t i, uint32_t m, const char* f, int l, int q) {
  if (s == nullptr) return nullptr;
  return CreateVPointer(s, i, m, s->si_Width, f, l, q);
}

void FreeVPointer(VPointer* cursor, const char* /*file*/, int /*line*/) {
  if (cursor == nullptr) return;
  FreeVPointerInternal(cursor);
}

// An index out of range leaves the cursor where it was; there is no shift to the last value as at
// creation. A failure after that check leaves it without a page.
int MovePointer(VPointer* vp, int64_t index) {
  if (vp == nullptr || vp->vp_Sample == nullptr || index < 0 || index >= vp->vp_Sample->si_Size) {
    RX_INTERNAL_FAILURE("AdressError in MovePointer");
    return 0;
  }
  if (Mapped(vp) && vp->vp_Block != nullptr) FreePage(vp);
  // Done before the lookup, so that no later return leaves the cursor pointing into a page it has
  // given up.
  Unmap(vp);
  BlockEntry* block = FindBlockForSample(vp->vp_Sample, index);
  if (block == nullptr) {
    RX_INTERNAL_FAILURE("No BlockEntry for adress in MovePointer");
    return 0;
  }
  vp->vp_Block = block;
  vp->vp_AtEnd = 0;
  vp->vp_AtStart = 0;
  if (!AllocPage(vp)) return 0;
  MapCurrent(vp, index);
  return 1;
}

namespace {
// Called once per page change rather than per value, which keeps the sample loops cheap. It stays
// silent while a question is open or playback runs.
void MaybeAskAbort(VPointer* vp) {
  if (AbortQuestionOpen.load() == 0 && ProgressPlaybackRunning.load() == 0 &&
      AbortAllowed.load() != 0) {
    CheckUserAbort(vp);
  }
}

// Must follow the change of vp_Block, since it reports that block's first index. A reporter takes
// precedence over the cursor's own progress display.
void ReportNewBlock(VPointer* vp) {
  if (vp->vp_Reporter != nullptr) {
    vp->vp_Reporter->Update(vp->vp_Block->be_FirstSample);
  } else if (vp->vp_ProgressShown) {
    ProgressStepForCursor(vp, vp->vp_Block->be_FirstSample);
  }
}
}  // namespace

int NextPage(VPointer* vp) {
  if (vp == nullptr || vp->vp_Block == nullptr) {
    RX_INTERNAL_FAILURE("No BP in NextPage");
    return 0;
  }
  // Comes before the page access is taken, so the abort check does not run under this guard.
  MaybeAskAbort(vp);
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  BlockEntry* next = ListNextAs(vp->vp_Block);
  if (next == nullptr) {
    // At the end of the sample the cursor steps back onto the last value, so reads stay inside the
    // page. vp_AtEnd then makes the next forward write be dropped instead of overwriting that
    // value. A loop that stops exactly on the last value also passes here and counts one overrun.
    if (Mapped(vp)) vp->vp_Current = vp->vp_PageEnd - vp->vp_Width;
    ++vp->vp_Overruns;
    vp->vp_AtEnd = 1;
    return 0;
  }
  if (Mapped(vp)) {
    // The order matters: peaks taken before the restore would show values about to be replaced,
    // and both steps need the page still mapped. Keep is 1 so that the overview cursor stays open
    // for the next page.
    RestoreOtherChannelOfPage(vp);
    BuildSubSampleForPage(vp, 1);
    FreePage(vp);
  }
  Unmap(vp);
  vp->vp_Block = next;
  if (!AllocPage(vp)) return 0;
  MapCurrent(vp, next->be_FirstSample);
  vp->vp_AtEnd = 0;
  ReportNewBlock(vp);
  return 1;
}

int PrevPage(VPointer* vp) {
  if (vp == nullptr || vp->vp_Block == nullptr) {
    RX_INTERNAL_FAILURE("No BP in PrevPage");
    return 0;
  }
  MaybeAskAbort(vp);
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  BlockEntry* prev = ListPrevAs(vp->vp_Block);
  if (prev == nullptr) {
    // The mirror of the end case: the cursor returns to the first value, and vp_AtStart makes
    // backward writes be dropped.
    if (Mapped(vp)) vp->vp_Current = vp->vp_PageStart;
    ++vp->vp_Overruns;
    vp->vp_AtStart = 1;
    return 0;
  }
  if (Mapped(vp)) {
    RestoreOtherChannelOfPage(vp);
    BuildSubSampleForPage(vp, 1);
    FreePage(vp);
  }
  Unmap(vp);
  vp->vp_Block = prev;
  if (!AllocPage(vp)) return 0;
  // be_EndSample is exclusive, so walking backwards enters a block on the value before it.
  MapCurrent(vp, prev->be_EndSample - 1);
  vp->vp_AtStart = 0;
  ReportNewBlock(vp);
  return 1;
}

// Gives the position of count single skips without touching each value. With 10 values left on the
// page and count 25, the first 10 are used up and the cursor lands 15 values into the next page,
// if that is long enough.
void SkipVPointerSamples(VPointer* vp, int64_t count) {
  if (vp == nullptr || !Mapped(vp) || count <= 0) return;
  vp->vp_AtStart = 0;
  while (Mapped(vp)) {
    const int64_t left = (vp->vp_PageEnd - vp->vp_Current) / vp->vp_Width;
    if (count < left) {
      vp->vp_Current += count * vp->vp_Width;
      return;
    }
    count -= left;
    vp->vp_Current = vp->vp_PageEnd;
    if (!NextPage(vp)) return;
    // Tested after NextPage, so a count that uses up the page exactly ends on the next page's
    // first value and not on the page end, where there is nothing to read.
    if (count == 0) return;
  }
}

// For a stereo disk sample with one channel kept, copies that channel from the file over whatever
// the cursor wrote to it. The other channel keeps the new values.
void RestoreOtherChannelOfPage(VPointer* vp) {
  if (vp == nullptr || vp->vp_Block == nullptr || !Mapped(vp)) return;
  SampleInfo* s = vp->vp_Sample;
  const uint32_t keep = (s->si_SkipChannels | s->si_Flags3) & 0x3000;
  if (keep == 0 || s->si_Channels != 2 || !(s->si_Flags & kSiDisk)) return;
  BlockEntry* b = vp->vp_Block;
  // A page no writing cursor has mapped since it was last read or written
  // holds what the file holds: there is nothing to restore.
  if (b->be_Page == nullptr || !(b->be_Page->pe_Flags & kPageDirty)) return;
  const int64_t len = b->be_Length;
  uint8_t* tmp = RestoreBuffer(vp, len);
  if (tmp == nullptr) return;
  std::memset(tmp, 0, static_cast<size_t>(len));
  const uint32_t oldFlags3 = s->si_Flags3;
  s->si_Flags3 |= 0x8;  // no file-error messages meanwhile
  ReadPositionZeroFilled(s, tmp, len, b->be_FirstByte);
  // Puts back just the 0x8 bit, as it was before, so other flags changed during the read survive.
  s->si_Flags3 = (s->si_Flags3 & ~0x8u) | (oldFlags3 & 0x8u);
  const int32_t w = s->si_Width;
  if (w == 1 && s->si_Bits <= 8) {
    // The file holds 8-bit values unsigned and the page holds them signed: 128 becomes 0, 0
    // becomes -128 and 255 becomes 127.
    for (int64_t i = 0; i < len; ++i) tmp[i] = static_cast<uint8_t>(tmp[i] - 128);
  }
  const int64_t channel = (keep & 0x1000) ? 1 : 0;
  // Steps over whole frames. For the second channel at width 2 the offsets are 2, 6, 10 and so on,
  // and the bound stops before a value cut off by the page end.
  for (int64_t off = channel * w; off + w <= len; off += 2 * w) {
    std::memcpy(b->be_Memory + off, tmp + off, static_cast<size_t>(w));
  }
}

int BuildSubSampleForPage(VPointer* vp, int keep) {
  if (vp == nullptr || !(vp->vp_Mode & kCursorOverview)) return 0;
  BlockEntry* b = vp->vp_Block;
  if (b == nullptr) {
    RX_INTERNAL_FAILURE("No BP in BuildSubSampleForPage");
    return 0;
  }
  // The shift below drops any remainder, so peaks of a block that began inside a unit would go to
  // the wrong entries.
  if (b->be_FirstByte % SamplePageSize != 0) {
    RX_INTERNAL_FAILURE("PE->pe_PhysStart not aligned in BuildSubSampleForPage");
    return 0;
  }
  // Its silence is not the file's audio: the overview keeps the entries it
  // has of the file.
  if (CursorPageUnreadable(vp)) return 0;
  SampleInfo* s = vp->vp_Sample;
  // One entry per 128 values: a block starting at value 65536 begins at entry 512.
  const int64_t pos = b->be_FirstSample >> 7;
  const int64_t n = b->be_EndSample - b->be_FirstSample;
  int r = 0;
  switch (vp->vp_Width) {
    case 1:
      r = WriteOverviewFromByte(s, vp, pos, n, reinterpret_cast<const int8_t*>(b->be_Memory), keep);
      break;
    case 2:
      r = WriteOverviewFromShort(s, vp, pos, n, reinterpret_cast<const int16_t*>(b->be_Memory),
                                 keep);
      break;
    default:
      r = WriteOverviewFromFloat(s, vp, pos, n, reinterpret_cast<const float*>(b->be_Memory), keep);
      break;
  }
  // With the colours hidden they are not fed, and the sample's existing ones are freed rather than
  // left behind the new values.
  if (ColourWaveformShown()) {
    // The page counts values; the feed counts frames.
    const int64_t ch = s->si_Channels == 2 ? 2 : 1;
    FeedSampleColours(s, b->be_Memory, b->be_FirstSample / ch, n / ch);
  } else {
    FreeSampleColours(s);
  }
  return r;
}

// In mono the cap turns a lowest value of -128 into 127, the highest a signed byte entry can hold.
int WriteOverviewFromByte(SampleInfo* s, VPointer* holder, int64_t pos, int64_t count,
                          const int8_t* data, int keep) {
  return WriteOverview(s, holder, pos, count, data, keep, 127.0f);
}

int WriteOverviewFromShort(SampleInfo* s, VPointer* holder, int64_t pos, int64_t count,
                           const int16_t* data, int keep) {
  return WriteOverview(s, holder, pos, count, data, keep, 32767.0f);
}

// In mono the cap lies just under the largest float, so it leaves ordinary audio alone; a negative
// infinity gives 3.0e38.
int WriteOverviewFromFloat(SampleInfo* s, VPointer* holder, int64_t pos, int64_t count,
                           const float* data, int keep) {
  return WriteOverview(s, holder, pos, count, data, keep, 3.0e38f);
}

// Without a holder the cursor is freed at the end of the call. Entries past the end of the
// overview are dropped by the write itself, and the result is still 1.
int WriteOverviewEntries(SampleInfo* sample, VPointer* holder, int64_t position, const float* entries,
                         int64_t count) {
  SampleInfo* peak = sample != nullptr ? sample->si_Peak : nullptr;
  if (peak == nullptr || peak->si_Size == 0 || entries == nullptr || count <= 0) return 0;
  VPointer* ov = OverviewCursor(peak, holder, position, 1);
  if (ov == nullptr) return 0;
  for (int64_t i = 0; i < count; ++i) WriteVPointerSample(ov, entries[i]);
  if (!(holder != nullptr && holder->vp_Overview == ov)) FreeVPointerInternal(ov);
  return 1;
}

// The buffer has to start at a unit boundary, because its first value is taken as the start of an
// entry. With firstIndex 200 the position is entry 1, which stands for the values from 128 on. No
// holder is passed, so each call opens and frees its own overview cursor.
void UpdatePeaksFromBuffer(SampleInfo* sample, int64_t firstIndex, int64_t count,
                           const void* data) {
  if (sample == nullptr || data == nullptr || count <= 0) return;
  const int64_t pos = firstIndex >> 7;
  switch (sample->si_Width) {
    case 1:
      WriteOverviewFromByte(sample, nullptr, pos, count, static_cast<const int8_t*>(data), 0);
      break;
    case 2:
      WriteOverviewFromShort(sample, nullptr, pos, count, static_cast<const int16_t*>(data), 0);
      break;
    default:
      WriteOverviewFromFloat(sample, nullptr, pos, count, static_cast<const float*>(data), 0);
      break;
  }
  if (ColourWaveformShown()) {
    const int64_t ch = sample->si_Channels == 2 ? 2 : 1;
    FeedSampleColours(sample, data, firstIndex / ch, count / ch);
  } else {
    FreeSampleColours(sample);
  }
}

// With no overview or an index outside the sample there is nothing to remake, and that counts as
// success.
bool RemakeOverviewUnit(SampleInfo* sample, int64_t index) {
  if (sample == nullptr || sample->si_Peak == nullptr || index < 0 || index >= sample->si_Size) return true;
  const int64_t unit = sample->si_Peak->si_Channels == 2 ? 256 : 128;
  // Rounds down to the unit: index 700 of a stereo sample starts at 512, and with 600 values in
  // all, index 590 gives start 512 and n = 88.
  const int64_t start = index / unit * unit;
  const int64_t n = std::min(unit, sample->si_Size - start);
  // Room for the largest unit, 256 values, at the widest width of 4 bytes; the width test below
  // keeps the copy within it.
  alignas(8) uint8_t values[256 * 4];
  // Mode 0 makes this a reading cursor, so leaving a page here writes no overview.
  VPointer* vp = CreateVPointerAuto(sample, start, 0, __FILE__, __LINE__, 0);
  bool ok = vp != nullptr && vp->vp_Width <= 4;
  for (int64_t done = 0; ok && done < n;) {
    const int32_t w = vp->vp_Width;
    const int64_t k = std::min<int64_t>((vp->vp_PageEnd - vp->vp_Current) / w, n - done);
    std::memcpy(values + done * w, vp->vp_Current, static_cast<size_t>(k * w));
    done += k;
    // Moves on only while values are missing, so a unit that ends with the sample does not count
    // as an overrun.
    if (done < n) ok = NextPage(vp) != 0 && vp->vp_Current != nullptr;
  }
  // The silence of a block that could not be read is not the wave's peak.
  ok = ok && !CursorReadSilence(vp);
  // Freed after the silence test, which reads the cursor, and before the peaks are written. A null
  // cursor is accepted here.
  FreeVPointer(vp, __FILE__, __LINE__);
  if (ok) UpdatePeaksFromBuffer(sample, start, n, values);
  return ok;
}

}  // namespace rx
