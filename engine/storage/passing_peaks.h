#pragma once
// The first overview level of a run of 16-bit or float values that a loop
// writes into a sample 64 bytes at a time (the exchange of an undo), made
// from the values while they are in registers: read back afterwards they
// came from memory again, which cost as much as the exchange itself. The
// units the run starts and ends inside take the untouched values around
// the run from the cursor's page (a page holds whole units). Each entry is
// the one the overview writer makes from the same values, bit for bit.
// Not on the audio thread: it writes the overview through a cursor.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/storage/cursor.h"

namespace rx {

namespace passing_peaks_detail {

// Four lanes of vector maxima and minima that each hold the largest and
// smallest value seen since they were seeded. Every step keeps the lane's
// value on a tie and never takes a NaN, as the overview writer's walk does,
// so that lanes seeded with the unit's first value give its entry in any
// order (see UnorderedPeaks in the cursor).
#if defined(__SSE2__)
template <class T>
struct Lanes;
template <>
struct Lanes<float> {
  using V = __m128;
  static V Load(const uint8_t* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
  static V Max(V v, V acc) { return _mm_max_ps(v, acc); }
  static V Min(V v, V acc) { return _mm_min_ps(v, acc); }
  static V Seed(float left, float right) { return _mm_setr_ps(left, right, left, right); }
  static void Store(V v, float* out) { _mm_storeu_ps(out, v); }
  static void Put(uint8_t* p, V v) { _mm_storeu_ps(reinterpret_cast<float*>(p), v); }
  // a where the mask's bytes are set, else b.
  static V Pick(const uint8_t* mask, V a, V b) {
    const V m = Load(mask);
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
  }
  static constexpr int kCount = 4;
  // Lanes of one channel (C 1) or alternate lanes (C 2) folded to the
  // first lane of each channel.
  template <int C>
  static void Fold(V h, V l, float (&hi)[2], float (&lo)[2]) {
    h = _mm_max_ps(h, _mm_movehl_ps(h, h));
    l = _mm_min_ps(l, _mm_movehl_ps(l, l));
    if (C == 1) {
      h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
      l = _mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    hi[0] = _mm_cvtss_f32(h);
    lo[0] = _mm_cvtss_f32(l);
    hi[1] = _mm_cvtss_f32(_mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
    lo[1] = _mm_cvtss_f32(_mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 1, 1, 1)));
  }
};
template <>
struct Lanes<int16_t> {
  using V = __m128i;
  static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static V Max(V v, V acc) { return _mm_max_epi16(v, acc); }
  static V Min(V v, V acc) { return _mm_min_epi16(v, acc); }
  static V Seed(int16_t left, int16_t right) {
    return _mm_setr_epi16(left, right, left, right, left, right, left, right);
  }
  static void Store(V v, int16_t* out) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }
  static void Put(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Pick(const uint8_t* mask, V a, V b) {
    const V m = Load(mask);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  static constexpr int kCount = 8;
  template <int C>
  static void Fold(V h, V l, int16_t (&hi)[2], int16_t (&lo)[2]) {
    h = _mm_max_epi16(h, _mm_srli_si128(h, 8));
    l = _mm_min_epi16(l, _mm_srli_si128(l, 8));
    h = _mm_max_epi16(h, _mm_srli_si128(h, 4));
    l = _mm_min_epi16(l, _mm_srli_si128(l, 4));
    if (C == 1) {
      h = _mm_max_epi16(h, _mm_srli_si128(h, 2));
      l = _mm_min_epi16(l, _mm_srli_si128(l, 2));
    }
    hi[0] = static_cast<int16_t>(_mm_extract_epi16(h, 0));
    lo[0] = static_cast<int16_t>(_mm_extract_epi16(l, 0));
    hi[1] = static_cast<int16_t>(_mm_extract_epi16(h, 1));
    lo[1] = static_cast<int16_t>(_mm_extract_epi16(l, 1));
  }
};
#endif

}  // namespace passing_peaks_detail

// T is int16_t or float, C the overview's channels (1, or 2 for pairs of
// interleaved values).
template <class T, int C>
class PassingPeaks {
 public:
  // A sample with an overview of C channels whose values are T, without one
  // channel kept on writes (its pages change when the cursor leaves them).
  // The caller also keeps it from a colour waveform fed page by page.
  static bool Suits(const SampleInfo* s);

  // `vp` maps value `start`, where the run begins; the values of its unit
  // before it are taken now.
  PassingPeaks(SampleInfo* s, VPointer* vp, int64_t start);
  PassingPeaks(const PassingPeaks&) = delete;
  PassingPeaks& operator=(const PassingPeaks&) = delete;

  // The whole 64-byte lines the run may still write into the current unit.
  int64_t PlainLines() const { return left_ / 64; }
  // Values that do not fill plain lines only: any length, any unit ends.
  void Add(const uint8_t* p, int64_t bytes);
  // One whole line at `line`, which may end the current unit: its 16-byte
  // vectors on either side of the unit's end go to the lanes, only the
  // one the end falls inside value by value.
  void AddLine(const uint8_t* line);

  // A run of plain lines: Begin readies the lanes for the line at `line`
  // (which starts a unit when none of its values came yet), the caller
  // takes each line's four 16-byte vectors into lane slots 0 to 3 (with
  // 128-bit or 256-bit registers alike: the slots lie in that order) and
  // End(lines) counts them and ends the unit when they filled it.
  void Begin(const uint8_t* line);
  void End(int64_t lines);
#if defined(__SSE2__)
  using L = passing_peaks_detail::Lanes<T>;
#endif
  uint8_t* HighLanes() { return high_; }
  uint8_t* LowLanes() { return low_; }

  // The run wrote the values before `position` and stopped or ended there:
  // the unit it ends inside takes the values behind it from the page, and
  // every entry made is written (a unit whose values outside the run the
  // page did not hold is made again from the sample). False when the
  // overview could not be written or such a unit not made.
  bool Finish(int64_t position);

 private:
#if defined(__SSE2__)
  template <class, int>
  friend class WideLanes;
#endif
  void Seed(const T* first);
  void Take(const T* v, int64_t n);
  void CompleteUnit();
  // The lanes' maxima and minima of each channel, folded, end the unit with
  // the values taken one by one. Inline: called in a loop that keeps its
  // lanes in registers, which a call would make it put away.
  __attribute__((always_inline)) void CompleteUnitWith(const T (&h)[2], const T (&l)[2]);
  __attribute__((always_inline)) void PutEntries(const T (&hi)[2], const T (&lo)[2]);
  __attribute__((noinline)) bool Flush();

  SampleInfo* s_;
  VPointer* vp_;
  int64_t unit_;       // values an entry (a pair of entries) stands for
  int64_t unitStart_;  // first value of the current unit
  int64_t left_;       // bytes the run still writes into the current unit
  int64_t taken_ = 0;  // values of the current unit taken so far
  bool seeded_ = false;
  bool lanesOn_ = false;
  T first_[2]{};
  T hi_[2]{}, lo_[2]{};
  // Four slots of 16 bytes each of maxima and minima, for the whole lines.
  alignas(32) uint8_t high_[64];
  alignas(32) uint8_t low_[64];
  void SeedLanes();
  bool ok_ = true;
  bool ran_ = false;  // the run wrote a value
  // The values before the run were not in the page: the first unit is made
  // again from the sample at the end.
  bool remakeFirst_ = false;
  int64_t firstUnit_ = 0;
  static constexpr int kBuffer = 256;
  float entries_[kBuffer];
  int count_ = 0;
  int64_t bufferStart_ = 0;  // entry index of entries_[0]
};

template <class T, int C>
bool PassingPeaks<T, C>::Suits(const SampleInfo* s) {
  return s->si_Peak != nullptr && s->si_Peak->si_Channels == (C == 2 ? 2 : 1) &&
         s->si_Width == static_cast<int32_t>(sizeof(T)) &&
         ((s->si_SkipChannels | s->si_Flags3) & 0x3000) == 0;
}

template <class T, int C>
PassingPeaks<T, C>::PassingPeaks(SampleInfo* s, VPointer* vp, int64_t start)
    : s_(s), vp_(vp), unit_(C == 2 ? 256 : 128), unitStart_(start / unit_ * unit_) {
  left_ = (unitStart_ + unit_ - start) * static_cast<int64_t>(sizeof(T));
  bufferStart_ = unitStart_ >> 7;
  firstUnit_ = unitStart_;
  const int64_t before = start - unitStart_;
  if (before > 0) {
    // A unit lies inside one page: the values before the run are in the
    // page the cursor maps.
    const BlockEntry* b = vp->vp_Block;
    if (vp->vp_Current != nullptr && b != nullptr && b->be_FirstSample <= unitStart_) {
      Take(reinterpret_cast<const T*>(vp->vp_Current) - before, before);
    } else {
      remakeFirst_ = true;
    }
  }
}

template <class T, int C>
void PassingPeaks<T, C>::Seed(const T* first) {
  first_[0] = hi_[0] = lo_[0] = first[0];
  first_[1] = hi_[1] = lo_[1] = first[C - 1];
  seeded_ = true;
}

template <class T, int C>
void PassingPeaks<T, C>::Take(const T* v, int64_t n) {
  if (n <= 0) return;
  if (!seeded_) Seed(v);
  for (int64_t i = 0; i < n; ++i) {
    // Interleaved pairs start on the left value of a frame.
    const int c = C == 2 ? static_cast<int>((taken_ + i) & 1) : 0;
    hi_[c] = v[i] > hi_[c] ? v[i] : hi_[c];
    lo_[c] = v[i] < lo_[c] ? v[i] : lo_[c];
  }
  taken_ += n;
}

template <class T, int C>
void PassingPeaks<T, C>::Add(const uint8_t* p, int64_t bytes) {
  const T* v = reinterpret_cast<const T*>(p);
  int64_t n = bytes / static_cast<int64_t>(sizeof(T));
  ran_ = ran_ || n > 0;
  while (n > 0) {
    const int64_t k = std::min<int64_t>(n, left_ / static_cast<int64_t>(sizeof(T)));
    Take(v, k);
    v += k;
    n -= k;
    left_ -= k * static_cast<int64_t>(sizeof(T));
    if (left_ == 0) CompleteUnit();
  }
}

template <class T, int C>
void PassingPeaks<T, C>::SeedLanes() {
#if defined(__SSE2__)
  const typename L::V seed = L::Seed(first_[0], first_[1]);
  for (int q = 0; q < 4; ++q) {
    L::Put(high_ + 16 * q, seed);
    L::Put(low_ + 16 * q, seed);
  }
#endif
  lanesOn_ = true;
}

template <class T, int C>
void PassingPeaks<T, C>::Begin(const uint8_t* line) {
  if (!seeded_) Seed(reinterpret_cast<const T*>(line));
  if (!lanesOn_) SeedLanes();
}

template <class T, int C>
void PassingPeaks<T, C>::End(int64_t lines) {
  ran_ = ran_ || lines > 0;
  taken_ += lines * 64 / static_cast<int64_t>(sizeof(T));
  left_ -= lines * 64;
  if (left_ == 0) CompleteUnit();
}

template <class T, int C>
void PassingPeaks<T, C>::AddLine(const uint8_t* line) {
#if defined(__SSE2__)
  ran_ = true;
  constexpr int64_t kPerVector = 16 / static_cast<int64_t>(sizeof(T));
  auto vector = [this](const uint8_t* p, int q) {
    if (!seeded_) Seed(reinterpret_cast<const T*>(p));
    if (!lanesOn_) SeedLanes();
    const typename L::V v = L::Load(p);
    L::Put(high_ + 16 * q, L::Max(v, L::Load(high_ + 16 * q)));
    L::Put(low_ + 16 * q, L::Min(v, L::Load(low_ + 16 * q)));
    taken_ += kPerVector;
    left_ -= 16;
    if (left_ == 0) CompleteUnit();
  };
  // 16 set bytes, then 16 clear ones: from 16 - r on, a mask of the
  // first r bytes.
  alignas(16) static constexpr uint8_t kMasks[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (left_ > 64) {
    // The other side's unit ends in this line: for this one it is plain.
    if (!seeded_) Seed(reinterpret_cast<const T*>(line));
    if (!lanesOn_) SeedLanes();
    for (int q = 0; q < 4; ++q) {
      const typename L::V v = L::Load(line + 16 * q);
      L::Put(high_ + 16 * q, L::Max(v, L::Load(high_ + 16 * q)));
      L::Put(low_ + 16 * q, L::Min(v, L::Load(low_ + 16 * q)));
    }
    taken_ += 4 * kPerVector;
    left_ -= 64;
    return;
  }
  for (int q = 0; q < 4; ++q) {
    const uint8_t* p = line + 16 * q;
    if (left_ >= 16) {
      vector(p, q);
      continue;
    }
    // The unit ends inside this vector, on a frame: its first r bytes
    // close the unit, the rest open the next; the lanes on the other side
    // of the end take the unit's own first value, which changes no entry.
    const int64_t r = left_;
    // The unit's values so far may all have come one by one (the values
    // before the run, or a page's last ones): the lanes must hold its first
    // value before they take this vector's, or the fold below skips them.
    if (!seeded_) Seed(reinterpret_cast<const T*>(p));
    if (!lanesOn_) SeedLanes();
    const uint8_t* mask = kMasks + 16 - r;
    const typename L::V v = L::Load(p);
    const typename L::V ending = L::Pick(mask, v, L::Seed(first_[0], first_[1]));
    L::Put(high_ + 16 * q, L::Max(ending, L::Load(high_ + 16 * q)));
    L::Put(low_ + 16 * q, L::Min(ending, L::Load(low_ + 16 * q)));
    taken_ += r / static_cast<int64_t>(sizeof(T));
    left_ = 0;
    CompleteUnit();
    Seed(reinterpret_cast<const T*>(p + r));
    SeedLanes();
    const typename L::V opening = L::Pick(mask, L::Seed(first_[0], first_[1]), v);
    L::Put(high_ + 16 * q, L::Max(opening, L::Load(high_ + 16 * q)));
    L::Put(low_ + 16 * q, L::Min(opening, L::Load(low_ + 16 * q)));
    taken_ += (16 - r) / static_cast<int64_t>(sizeof(T));
    left_ -= 16 - r;
  }
#else
  Add(line, 64);
#endif
}

template <class T, int C>
void PassingPeaks<T, C>::CompleteUnit() {
  if (!seeded_) return;
#if defined(__SSE2__)
  if (lanesOn_) {
    // Every lane was seeded with the unit's first value: lanes hold a NaN
    // only when that was one, and then all of them do, so the fold's order
    // changes nothing.
    T h[2], l[2];
    const typename L::V high = L::Max(L::Max(L::Load(high_), L::Load(high_ + 16)),
                                      L::Max(L::Load(high_ + 32), L::Load(high_ + 48)));
    const typename L::V low = L::Min(L::Min(L::Load(low_), L::Load(low_ + 16)),
                                     L::Min(L::Load(low_ + 32), L::Load(low_ + 48)));
    L::template Fold<C>(high, low, h, l);
    CompleteUnitWith(h, l);
    return;
  }
#endif
  const T hi[2] = {hi_[0], hi_[1]}, lo[2] = {lo_[0], lo_[1]};
  PutEntries(hi, lo);
}

template <class T, int C>
inline void PassingPeaks<T, C>::CompleteUnitWith(const T (&h)[2], const T (&l)[2]) {
  T hi[2] = {hi_[0], hi_[1]}, lo[2] = {lo_[0], lo_[1]};
  for (int c = 0; c < C; ++c) {
    hi[c] = std::max(hi[c], h[c]);
    lo[c] = std::min(lo[c], l[c]);
  }
  PutEntries(hi, lo);
}

template <class T, int C>
inline void PassingPeaks<T, C>::PutEntries(const T (&hi)[2], const T (&lo)[2]) {
  // The overview writer's bounds: a float mono track's by the largest
  // float, a 16-bit mono track's by its own range (32767 unset), a pair's
  // by the track's largest value.
  for (int c = 0; c < C; ++c) {
    float peak;
    if constexpr (std::is_same_v<T, float>) {
      const float limit = C == 2 ? static_cast<float>(s_->si_MaxValue) : 3.0e38f;
      peak = std::max(hi[c], std::min(-lo[c], limit));
    } else if constexpr (C == 1) {
      const int limit = s_->si_MaxValue > 0 ? s_->si_MaxValue : 32767;
      peak = static_cast<float>(std::max<int>(hi[c], std::min<int>(-lo[c], limit)));
    } else {
      const float limit = static_cast<float>(s_->si_MaxValue);
      peak = std::max(static_cast<float>(hi[c]), std::min(-static_cast<float>(lo[c]), limit));
    }
    if (count_ == kBuffer) ok_ = Flush() && ok_;
    entries_[count_++] = peak;
  }
  unitStart_ += unit_;
  left_ = unit_ * static_cast<int64_t>(sizeof(T));
  taken_ = 0;
  seeded_ = false;
  lanesOn_ = false;
}

template <class T, int C>
bool PassingPeaks<T, C>::Flush() {
  if (count_ == 0) return true;
  const bool written = WriteOverviewEntries(s_, vp_, bufferStart_, entries_, count_) != 0;
  bufferStart_ += count_;
  count_ = 0;
  return written;
}

template <class T, int C>
bool PassingPeaks<T, C>::Finish(int64_t position) {
  // Nothing exchanged: the overview stands (an unreadable page's silence
  // must not reach it).
  if (!ran_) return true;
  bool remake = false;
  if (seeded_) {
    // The rest of the unit is untouched: its values as the page holds them,
    // up to the sample's end, which may cut the unit short.
    const int64_t end = std::min(unitStart_ + unit_, s_->si_Size);
    const BlockEntry* b = vp_->vp_Block;
    if (vp_->vp_PageStart != nullptr && b != nullptr && b->be_FirstSample <= position && end <= b->be_EndSample) {
      Take(reinterpret_cast<const T*>(vp_->vp_PageStart) + (position - b->be_FirstSample), end - position);
      CompleteUnit();
    } else {
      remake = true;
    }
  }
  const int64_t last = unitStart_;
  bool ok = Flush() && ok_;
  if (remakeFirst_) ok = RemakeOverviewUnit(s_, firstUnit_) && ok;
  if (remake && !(remakeFirst_ && last == firstUnit_)) ok = RemakeOverviewUnit(s_, last) && ok;
  return ok;
}

#if defined(__SSE2__)
#define RX_WIDE __attribute__((target("avx2"), always_inline)) inline

namespace passing_peaks_detail {

// The 256-bit forms of Lanes, for loops built for processors with AVX2.
template <class T>
struct Wide;
template <>
struct Wide<float> {
  using V = __m256;
  RX_WIDE static V Load(const uint8_t* p) { return _mm256_loadu_ps(reinterpret_cast<const float*>(p)); }
  RX_WIDE static void Put(uint8_t* p, V v) { _mm256_storeu_ps(reinterpret_cast<float*>(p), v); }
  RX_WIDE static V Max(V v, V acc) { return _mm256_max_ps(v, acc); }
  RX_WIDE static V Min(V v, V acc) { return _mm256_min_ps(v, acc); }
  RX_WIDE static V Seed(float left, float right) {
    return _mm256_setr_ps(left, right, left, right, left, right, left, right);
  }
  // a where the mask's bytes are set, else b.
  RX_WIDE static V Pick(const uint8_t* mask, V a, V b) { return _mm256_blendv_ps(b, a, Load(mask)); }
  RX_WIDE static __m128 HighHalves(V v) { return _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)); }
  RX_WIDE static __m128 LowHalves(V v) { return _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)); }
};
template <>
struct Wide<int16_t> {
  using V = __m256i;
  RX_WIDE static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  RX_WIDE static void Put(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  RX_WIDE static V Max(V v, V acc) { return _mm256_max_epi16(v, acc); }
  RX_WIDE static V Min(V v, V acc) { return _mm256_min_epi16(v, acc); }
  RX_WIDE static V Seed(int16_t left, int16_t right) {
    const uint32_t pair = static_cast<uint16_t>(left) | static_cast<uint32_t>(static_cast<uint16_t>(right)) << 16;
    return _mm256_set1_epi32(static_cast<int32_t>(pair));
  }
  RX_WIDE static V Pick(const uint8_t* mask, V a, V b) { return _mm256_blendv_epi8(b, a, Load(mask)); }
  RX_WIDE static __m128i HighHalves(V v) {
    return _mm_max_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  }
  RX_WIDE static __m128i LowHalves(V v) {
    return _mm_min_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  }
};

// 32 set bytes, then 32 clear ones: from 32 - r on, a mask of the first r
// bytes of a 256-bit vector.
alignas(32) inline constexpr uint8_t kWideMasks[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace passing_peaks_detail

// One side's lanes of a run of whole 64-byte lines, held in 256-bit
// registers for the whole run: the units that end inside a line (a run off
// the units on either side ends one every few lines) are closed and the
// next opened in the registers, so the loop never leaves them for memory.
// Taken from the PassingPeaks at the start of the run, given back at its
// end. Only inside functions built for AVX2.
template <class T, int C>
class WideLanes {
  using W = passing_peaks_detail::Wide<T>;
  using V = typename W::V;

 public:
  // `first` is the run's first line of the values this side takes.
  RX_WIDE WideLanes(PassingPeaks<T, C>& p, const uint8_t* first) : p_(p), left_(p.left_) {
    if (!p.seeded_) p.Seed(reinterpret_cast<const T*>(first));
    seed_ = W::Seed(p.first_[0], p.first_[1]);
    if (p.lanesOn_) {
      h0_ = W::Load(p.high_), h1_ = W::Load(p.high_ + 32);
      l0_ = W::Load(p.low_), l1_ = W::Load(p.low_ + 32);
    } else {
      h0_ = h1_ = l0_ = l1_ = seed_;
    }
  }
  WideLanes(const WideLanes&) = delete;
  WideLanes& operator=(const WideLanes&) = delete;

  // The line's two halves, which this side now holds at `line`; `next` is
  // the next line of the values this side takes, null after the run's last.
  RX_WIDE void Take(V v0, V v1, const uint8_t* line, const uint8_t* next) {
    if (__builtin_expect(left_ > 64, 1)) {
      h0_ = W::Max(v0, h0_), h1_ = W::Max(v1, h1_);
      l0_ = W::Min(v0, l0_), l1_ = W::Min(v1, l1_);
      left_ -= 64;
      return;
    }
    EndInLine(v0, v1, line, next);
  }

  // The lanes go back to the PassingPeaks, which goes on from there.
  RX_WIDE void Leave(int64_t lines) {
    PassingPeaks<T, C>& p = p_;
    p.ran_ = p.ran_ || lines > 0;
    p.left_ = left_;
    p.taken_ = p.unit_ - left_ / static_cast<int64_t>(sizeof(T));
    p.lanesOn_ = p.seeded_;
    if (p.lanesOn_) {
      W::Put(p.high_, h0_), W::Put(p.high_ + 32, h1_);
      W::Put(p.low_, l0_), W::Put(p.low_ + 32, l1_);
    }
  }

 private:
  // The current unit ends in this line, after its first `left_` bytes (a
  // frame's end): those close it, the rest open the next. The lanes on the
  // other side of the end take the unit's own first value, which changes no
  // entry.
  RX_WIDE void EndInLine(V v0, V v1, const uint8_t* line, const uint8_t* next) {
    using passing_peaks_detail::kWideMasks;
    const int64_t r = left_;
    const uint8_t* m0 = kWideMasks + 32 - std::min<int64_t>(r, 32);
    const uint8_t* m1 = kWideMasks + 32 - std::max<int64_t>(r - 32, 0);
    const V c0 = W::Pick(m0, v0, seed_), c1 = W::Pick(m1, v1, seed_);
    const V high = W::Max(W::Max(c0, h0_), W::Max(c1, h1_));
    const V low = W::Min(W::Min(c0, l0_), W::Min(c1, l1_));
    T h[2], l[2];
    passing_peaks_detail::Lanes<T>::template Fold<C>(W::HighHalves(high), W::LowHalves(low), h, l);
    PassingPeaks<T, C>& p = p_;
    p.CompleteUnitWith(h, l);
    const int64_t unitBytes = p.unit_ * static_cast<int64_t>(sizeof(T));
    if (r < 64) {
      p.Seed(reinterpret_cast<const T*>(line + r));
      seed_ = W::Seed(p.first_[0], p.first_[1]);
      const V o0 = W::Pick(m0, seed_, v0), o1 = W::Pick(m1, seed_, v1);
      h0_ = W::Max(o0, seed_), h1_ = W::Max(o1, seed_);
      l0_ = W::Min(o0, seed_), l1_ = W::Min(o1, seed_);
      left_ = unitBytes - (64 - r);
      return;
    }
    left_ = unitBytes;
    // The next unit starts with the next line; after the run's last line
    // the PassingPeaks opens it.
    if (next == nullptr) return;
    p.Seed(reinterpret_cast<const T*>(next));
    seed_ = W::Seed(p.first_[0], p.first_[1]);
    h0_ = h1_ = l0_ = l1_ = seed_;
  }

  PassingPeaks<T, C>& p_;
  int64_t left_;  // bytes the run still writes into the current unit
  V seed_, h0_, h1_, l0_, l1_;
};

#undef RX_WIDE
#endif

}  // namespace rx
