#include "engine/services/edit_copyrange.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/diskcache/unbuffered_file.h"
#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/passing_peaks.h"
#include "platform/base/cpu.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/progress.h"
#include "engine/storage/storage_hooks.h"

namespace rx {

namespace {

std::atomic<int64_t> g_blockThreshold{kBlockCopyThreshold};
std::atomic<int64_t> g_blockCopies{0};
// The test fault of copies through the cache: -1 unarmed, else the copies
// still to pass.
std::atomic<int> g_cacheRefusalPassing{-1};
std::atomic<int> g_cacheRefusalsHit{0};
std::atomic<bool> g_wideAllowed{true};

int Channels(const SampleInfo* s) { return s->si_Channels > 0 ? s->si_Channels : 1; }

// Writes the sample's changed pages; false when the disk refused one (the
// page keeps its changes). A refusal is the copy's to handle, not a fault
// of the program, so the cache does not report it.
bool FlushQuietly(SampleInfo* s) {
  const uint32_t flags3 = s->si_Flags3;
  s->si_Flags3 |= 0x8;
  const bool ok = WriteAllPagesForSI(nullptr, s, 0) != 0;
  // Only the quiet bit goes back: a refusal met here is part of the run of
  // refusals the user hears of once.
  s->si_Flags3 = (s->si_Flags3 & ~0x8u) | (flags3 & 0x8u);
  return ok;
}

// The disk layer's block copy for long runs: -1 when it does not apply (the
// page walk copies), 0 when it failed half way, 1 done. A move inside one
// file goes in steps no longer than its distance, so that a failed step
// never overwrites values not yet copied; `done` counts the values of the
// finished steps (from the start of the run, or from its end for a move
// towards the end).
int TryBlockCopy(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                 int64_t count, int progressTextId, bool checkEscape, int64_t* done) {
  if (count < g_blockThreshold.load()) return -1;
  if ((to->si_Flags | from->si_Flags) & kSiReader) return -1;
  if (to->si_SkipChannels & 0x3000) return -1;
  if (to->si_Extension == nullptr || from->si_Extension == nullptr ||
      to->si_Extension->sfi_Handle == nullptr || from->si_Extension->sfi_Handle == nullptr) {
    return -1;
  }
  const int c = Channels(from);
  if (c != Channels(to) || to->si_Width != from->si_Width) return -1;
  if (toStart % c != 0 || fromStart % c != 0 || count % c != 0) return -1;
  const bool backward = to == from && toStart > fromStart;
  int64_t step = count;
  if (to == from) {
    const int64_t distance = toStart > fromStart ? toStart - fromStart : fromStart - toStart;
    if (distance < count) step = distance;
    if (step < g_blockThreshold.load()) return -1;
  }
  // The block copy reads and writes the files around the cache: pages
  // holding changes the disk does not take now would later write their
  // older values over the copy. Then the page walk copies, in the cache.
  if (!FlushQuietly(from) || (to != from && !FlushQuietly(to))) return -1;
  while (*done < count) {
    const int64_t n = std::min(step, count - *done);
    const int64_t offset = backward ? count - *done - n : *done;
    const int ok = backward ? CopySampleDataBackward(from, to, (fromStart + offset) / c,
                                                     (toStart + offset) / c, n / c,
                                                     progressTextId, checkEscape)
                            : CopySampleDataForward(from, to, (fromStart + offset) / c,
                                                    (toStart + offset) / c, n / c,
                                                    progressTextId, checkEscape);
    if (!ok) return 0;
    *done += n;
  }
  ++g_blockCopies;
  if (to->si_Peak != nullptr) BuildUpperPeakLevel(to, 0, 0, 0);
  return 1;
}

// Values the cursor can still reach in its mapped page.
int64_t LeftInPage(const VPointer* vp) {
  if (vp->vp_Current == nullptr) return 0;
  return (vp->vp_PageEnd - vp->vp_Current) / vp->vp_Width;
}

// A copy may go on only over pages that hold the file's values: the
// silence of a page that could not be read must neither be copied nor
// take what is copied into it (it never reaches the file).
bool Readable(const VPointer* vp) { return !CursorPageUnreadable(vp); }

// Moves the cursor on by n values of its page; maps the next page when the
// page is used up and more is to come. False when that page could not be
// mapped or read.
bool Advance(VPointer* vp, int64_t n, bool more) {
  vp->vp_Current += n * vp->vp_Width;
  if (vp->vp_Current < vp->vp_PageEnd) return true;
  if (!more) {
    vp->vp_Current = vp->vp_PageEnd - vp->vp_Width;
    return true;
  }
  return NextPage(vp) != 0 && vp->vp_Current != nullptr && Readable(vp);
}

bool Running() { return ProcessRunFlag.load() != 0; }

// Cursor to cursor, equal widths: block moves of whatever both pages hold.
bool CopySameWidth(VPointer* src, VPointer* dst, int64_t count, int64_t* done) {
  const int32_t w = src->vp_Width;
  if (!Readable(src) || !Readable(dst)) return false;
  while (count > 0) {
    const int64_t n = std::min({LeftInPage(src), LeftInPage(dst), count});
    if (n <= 0) return false;
    std::memmove(dst->vp_Current, src->vp_Current, static_cast<size_t>(n * w));
    count -= n;
    *done += n;
    if (!Advance(src, n, count > 0) || !Advance(dst, n, count > 0)) return false;
    if (!Running()) return false;
  }
  return true;
}

// Cursor to cursor, different widths: value by value in the 16-bit scale.
bool CopyConverting(VPointer* src, VPointer* dst, int64_t count, int64_t* done) {
  // The cursors step their pages themselves: each new page is checked once.
  const BlockEntry* srcBlock = nullptr;
  const BlockEntry* dstBlock = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    if (src->vp_Current == nullptr || dst->vp_Current == nullptr) return false;
    if (src->vp_Block != srcBlock || dst->vp_Block != dstBlock) {
      if (!Readable(src) || !Readable(dst)) return false;
      srcBlock = src->vp_Block;
      dstBlock = dst->vp_Block;
    }
    WriteVPointerSample16(dst, ReadVPointerSample16(src));
    *done = i + 1;
    if ((i & 4095) == 4095 && !Running()) return false;
  }
  return true;
}

// Between a cursor and a flat buffer of native values.
bool Transfer(VPointer* vp, uint8_t* buffer, int64_t count, bool intoCursor) {
  const int32_t w = vp->vp_Width;
  if (!Readable(vp)) return false;
  while (count > 0) {
    const int64_t n = std::min(LeftInPage(vp), count);
    if (n <= 0) return false;
    if (intoCursor) {
      std::memcpy(vp->vp_Current, buffer, static_cast<size_t>(n * w));
    } else {
      std::memcpy(buffer, vp->vp_Current, static_cast<size_t>(n * w));
    }
    buffer += n * w;
    count -= n;
    if (!Advance(vp, n, count > 0)) return false;
  }
  return true;
}

// A move towards the end of the same sample over an overlapping run: the
// values are staged chunk by chunk from the end, so that nothing is
// overwritten before it was read. A chunk is no longer than the distance,
// so a chunk written only in part never touched values not yet copied.
bool MoveStaged(SampleInfo* sample, int64_t toStart, int64_t fromStart, int64_t count,
                uint32_t writeMode, int64_t chunk, std::vector<uint8_t>& buffer, int64_t& done) {
  while (done < count) {
    const int64_t n = std::min(chunk, count - done);
    const int64_t offset = count - done - n;
    VPointer* src = CreateVPointerAuto(sample, fromStart + offset, 0, __FILE__, __LINE__, 1);
    bool ok = src != nullptr && Transfer(src, buffer.data(), n, false);
    FreeVPointer(src, __FILE__, __LINE__);
    if (!ok) return false;
    VPointer* dst = CreateVPointerAuto(sample, toStart + offset, writeMode, __FILE__, __LINE__, 1);
    ok = dst != nullptr && Transfer(dst, buffer.data(), n, true);
    FreeVPointer(dst, __FILE__, __LINE__);
    if (!ok) return false;
    done += n;
    SetProgress(toStart + done, true);
    // A chunk may stay inside one page, where the cursors never look at
    // the key: the chunk is the page step here.
    CheckUserAbort(nullptr);
    if (!Running()) return false;
  }
  return true;
}

// Like every copy it shows its progress, and its cursors let the user stop
// it with Esc when the run allows that.
bool CopyBackwardStaged(SampleInfo* sample, int64_t toStart, int64_t fromStart, int64_t count,
                        uint32_t writeMode, int progressTextId, int64_t* counted) {
  const int64_t chunk = std::min<int64_t>(65536, toStart - fromStart);
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk * sample->si_Width));
  int64_t& done = *counted;
  StartProgress(toStart, toStart + count, progressTextId, 0, 0, 0);
  const bool ok = MoveStaged(sample, toStart, fromStart, count, writeMode, chunk, buffer, done);
  EndProgress();
  return ok;
}

}  // namespace

int CopySampleRange(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                    int64_t count, int progressTextId, uint32_t options) {
  int64_t done = 0;
  return CopySampleRangeCounted(to, from, toStart, fromStart, count, progressTextId, options, &done);
}

int CopySampleRangeCounted(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                           int64_t count, int progressTextId, uint32_t options, int64_t* done) {
  int64_t ignored = 0;
  if (done == nullptr) done = &ignored;
  *done = 0;
  if (count <= 0) return 1;
  if (to == nullptr || from == nullptr || toStart < 0 || fromStart < 0) return 0;
  count = std::min({count, from->si_Size - fromStart, to->si_Size - toStart});
  if (count <= 0) return 1;
  if ((options & kCopyThroughCache) && g_cacheRefusalPassing.load() >= 0) {
    if (g_cacheRefusalPassing.load() > 0) {
      g_cacheRefusalPassing.fetch_sub(1);
    } else {
      g_cacheRefusalsHit.fetch_add(1);
      // Half of the run as it would be counted: a move towards the end
      // goes from the run's end.
      const int64_t half = count / 2;
      const int64_t skip = (to == from && toStart > fromStart) ? count - half : 0;
      const int armed = g_cacheRefusalPassing.exchange(-1);
      (void)CopySampleRangeCounted(to, from, toStart + skip, fromStart + skip, half, progressTextId, options, done);
      g_cacheRefusalPassing.store(armed);
      return 0;
    }
  }

  // An operation around the copy may already own the run flag; otherwise
  // the copy starts its own run.
  const bool ownRun = AbortAllowed.load() == 0;
  if (ownRun) {
    ProcessRunFlag.store(1);
    if (options & kCopyCheckEscape) AbortAllowed.store(1);
  }
  const uint32_t writeMode = kCursorWrite | (to->si_Peak != nullptr ? kCursorOverview : 0);

  bool ok = false;
  const int block = (options & kCopyThroughCache)
                        ? -1
                        : TryBlockCopy(to, from, toStart, fromStart, count, progressTextId,
                                       (options & kCopyCheckEscape) != 0, done);
  if (block >= 0) {
    ok = block == 1;
  } else if (to == from && toStart > fromStart) {
    // From the end also when the runs do not overlap, so that `done`
    // counts the same way as the block copy's.
    ok = CopyBackwardStaged(to, toStart, fromStart, count, writeMode, progressTextId, done);
  } else {
    VPointer* src = CreateVPointerAuto(from, fromStart, 0, __FILE__, __LINE__, 0);
    VPointer* dst = src != nullptr
                        ? CreateVPointerAuto(to, toStart, writeMode, __FILE__, __LINE__, 0)
                        : nullptr;
    if (src != nullptr && dst != nullptr) {
      StartProgress(toStart, toStart + count, progressTextId, 0, 0, 0);
      dst->vp_ProgressShown = 1;  // closed with the cursor
      ok = src->vp_Width == dst->vp_Width ? CopySameWidth(src, dst, count, done)
                                          : CopyConverting(src, dst, count, done);
    }
    FreeVPointer(dst, __FILE__, __LINE__);
    FreeVPointer(src, __FILE__, __LINE__);
  }
  if (ownRun) AbortAllowed.store(0);
  return ok && Running() ? 1 : 0;
}

void SetBlockCopyThreshold(int64_t values) { g_blockThreshold.store(values); }
int64_t BlockCopyCount() { return g_blockCopies.load(); }

void ArmCacheCopyRefusal(int passing) {
  g_cacheRefusalsHit.store(0);
  g_cacheRefusalPassing.store(std::max(0, passing));
}
void ClearCacheCopyRefusal() { g_cacheRefusalPassing.store(-1); }
void AllowWideExchange(bool allowed) { g_wideAllowed.store(allowed); }
int CacheCopyRefusalsHit() { return g_cacheRefusalsHit.load(); }

namespace {

// One pass over both runs, a cache line of each at a time in registers:
// each side is read and written once from memory, with nothing staged.
void SwapBlocks(uint8_t* __restrict pa, uint8_t* __restrict pb, size_t bytes) {
  size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    uint8_t ta[64], tb[64];
    std::memcpy(ta, pa + i, 64);
    std::memcpy(tb, pb + i, 64);
    std::memcpy(pa + i, tb, 64);
    std::memcpy(pb + i, ta, 64);
  }
  for (; i < bytes; ++i) std::swap(pa[i], pb[i]);
}

// Values one entry (a mono sample) or one left/right pair (a stereo one)
// of the first overview level stands for.
int64_t OverviewUnit(const SampleInfo* s) { return s->si_Peak->si_Channels == 2 ? 256 : 128; }

// The first overview level of one side of an exchange, made unit by unit
// right behind the exchange while the values are still in the processor's
// cache (made when a page is left they were read back from memory, which
// cost as much as the exchange). A unit lies inside one page (a page holds
// whole units), so every unit behind the exchange is in the page the
// cursor maps. Not for a sample that feeds the colour waveform page by
// page or keeps one channel on writes (its pages change when they are
// left): those take the cursor's page overviews.
class OverviewFollower {
 public:
  OverviewFollower(SampleInfo* s, VPointer* vp, int64_t start)
      : s_(s), vp_(vp), unit_(OverviewUnit(s)), next_(start / unit_ * unit_) {}
  static bool Suits(const SampleInfo* s) {
    return s->si_Peak != nullptr && !ColourWaveformShown() && ((s->si_SkipChannels | s->si_Flags3) & 0x3000) == 0 &&
           s->si_Width <= 4;
  }
  // The values before `position` are exchanged: the whole units among them.
  void Behind(int64_t position) { Make(position / unit_ * unit_); }
  // The run ended before `position`: the unit it ends inside too.
  void Finish(int64_t position) { Make(std::min((position + unit_ - 1) / unit_ * unit_, s_->si_Size)); }

 private:
  void Make(int64_t end) {
    if (end <= next_ || vp_->vp_Current == nullptr) return;
    const BlockEntry* b = vp_->vp_Block;
    const int64_t from = std::max(next_, b->be_FirstSample);
    end = std::min(end, b->be_EndSample);
    if (end <= from) return;
    const uint8_t* data = vp_->vp_PageStart + (from - b->be_FirstSample) * vp_->vp_Width;
    switch (vp_->vp_Width) {
      case 1: WriteOverviewFromByte(s_, vp_, from >> 7, end - from, reinterpret_cast<const int8_t*>(data), 1); break;
      case 2: WriteOverviewFromShort(s_, vp_, from >> 7, end - from, reinterpret_cast<const int16_t*>(data), 1); break;
      default: WriteOverviewFromFloat(s_, vp_, from >> 7, end - from, reinterpret_cast<const float*>(data), 1); break;
    }
    next_ = end;
  }
  SampleInfo* s_;
  VPointer* vp_;
  int64_t unit_;
  int64_t next_;
};

// Both sides' first overview levels made inside the exchange itself, from
// the values in registers between load and store: made behind it (the
// follower) they cost a fifth more than the exchange, made in it the
// min/max run in the shadow of the memory traffic.
class PeakExchange {
 public:
  virtual ~PeakExchange() = default;
  // Exchanges `bytes` (whole values) at pa and pb, the sides' next values.
  virtual void Swap(uint8_t* pa, uint8_t* pb, size_t bytes) = 0;
  // The run ended (or stopped) before aEnd and bEnd.
  virtual bool Finish(int64_t aEnd, int64_t bEnd) = 0;
};

#if defined(__SSE2__)
// The exchange of `lines` whole lines with both sides' lanes in 256-bit
// registers from the first line to the last, across the units either side
// ends on the way: half the vector steps of 128-bit lanes, and no stop at a
// unit's end that the exchange's memory traffic would not hide. Side a
// takes b's values and b a's.
template <class T, int C>
__attribute__((target("avx2"))) void SwapLinesWide(uint8_t* pa, uint8_t* pb, int64_t lines, PassingPeaks<T, C>& a,
                                                   PassingPeaks<T, C>& b) {
  using W = passing_peaks_detail::Wide<T>;
  WideLanes<T, C> wa(a, pb), wb(b, pa);
  for (int64_t k = 0; k < lines; ++k, pa += 64, pb += 64) {
    // The pages of a sample lie anywhere in memory, and the processor's own
    // prefetch starts over at each: asked 16 lines ahead, the loads of both
    // sides wait less (past the run's end the hint reads nothing that
    // matters, and a prefetch never faults).
    _mm_prefetch(reinterpret_cast<const char*>(pa + 1024), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(pb + 1024), _MM_HINT_T0);
    const auto a0 = W::Load(pa), a1 = W::Load(pa + 32), b0 = W::Load(pb), b1 = W::Load(pb + 32);
    W::Put(pa, b0);
    W::Put(pa + 32, b1);
    W::Put(pb, a0);
    W::Put(pb + 32, a1);
    const bool more = k + 1 < lines;
    wa.Take(b0, b1, pa, more ? pb + 64 : nullptr);
    wb.Take(a0, a1, pb, more ? pa + 64 : nullptr);
  }
  wa.Leave(lines);
  wb.Leave(lines);
}

// Plain lines with 128-bit registers, a lane slot each, where the processor
// has no AVX2: the units' ends go through PassingPeaks::AddLine.
template <class T>
void SwapLinesNarrow(uint8_t* pa, uint8_t* pb, int64_t lines, uint8_t* ha, uint8_t* la, uint8_t* hb,
                     uint8_t* lb) {
  using L = passing_peaks_detail::Lanes<T>;
  for (int64_t k = 0; k < lines; ++k, pa += 64, pb += 64) {
    for (int q = 0; q < 4; ++q) {
      const auto a = L::Load(pa + 16 * q), b = L::Load(pb + 16 * q);
      L::Put(pa + 16 * q, b);
      L::Put(pb + 16 * q, a);
      L::Put(ha + 16 * q, L::Max(b, L::Load(ha + 16 * q)));
      L::Put(la + 16 * q, L::Min(b, L::Load(la + 16 * q)));
      L::Put(hb + 16 * q, L::Max(a, L::Load(hb + 16 * q)));
      L::Put(lb + 16 * q, L::Min(a, L::Load(lb + 16 * q)));
    }
  }
}
#endif

template <class T, int C>
class PeakExchangeOf final : public PeakExchange {
 public:
  PeakExchangeOf(SampleInfo* a, VPointer* va, int64_t aStart, SampleInfo* b, VPointer* vb, int64_t bStart)
      : a_(a, va, aStart), b_(b, vb, bStart) {}
  void Swap(uint8_t* pa, uint8_t* pb, size_t bytes) override {
    size_t i = 0;
#if defined(__SSE2__)
    static const bool avx2 = platform::GetCpuInfo().avx2;
    if (avx2 && g_wideAllowed.load(std::memory_order_relaxed) && bytes >= 64) {
      i = bytes / 64 * 64;
      SwapLinesWide<T, C>(pa, pb, static_cast<int64_t>(bytes / 64), a_, b_);
    }
    while (i + 64 <= bytes) {
      const int64_t lines =
          std::min({a_.PlainLines(), b_.PlainLines(), static_cast<int64_t>((bytes - i) / 64)});
      if (lines > 0) {
        // Side a takes b's values and b a's.
        a_.Begin(pb + i);
        b_.Begin(pa + i);
        SwapLinesNarrow<T>(pa + i, pb + i, lines, a_.HighLanes(), a_.LowLanes(), b_.HighLanes(), b_.LowLanes());
        i += static_cast<size_t>(lines) * 64;
        a_.End(lines);
        b_.End(lines);
        continue;
      }
      // A line that a unit of either side ends inside: the vector that the
      // unit's end falls inside goes value by value.
      SwapBlocks(pa + i, pb + i, 64);
      a_.AddLine(pa + i);
      b_.AddLine(pb + i);
      i += 64;
    }
#endif
    if (i < bytes) {
      SwapBlocks(pa + i, pb + i, bytes - i);
      a_.Add(pa + i, static_cast<int64_t>(bytes - i));
      b_.Add(pb + i, static_cast<int64_t>(bytes - i));
    }
  }
  bool Finish(int64_t aEnd, int64_t bEnd) override {
    const bool okA = a_.Finish(aEnd);
    return b_.Finish(bEnd) && okA;
  }

 private:
  PassingPeaks<T, C> a_, b_;
};

template <class T, int C>
bool BothSuit(const SampleInfo* a, const SampleInfo* b) {
  return PassingPeaks<T, C>::Suits(a) && PassingPeaks<T, C>::Suits(b);
}

// The kind of PeakExchange both samples suit: 1 or 2 channels of 16-bit (2,
// 3) or float (4, 5) values; 0 for none. Pairs only from a frame's first
// value on both sides, as the lanes take alternate values as the channels.
int PeakExchangeKind(const SampleInfo* a, int64_t aStart, const SampleInfo* b, int64_t bStart) {
  if (ColourWaveformShown()) return 0;
  if (BothSuit<int16_t, 1>(a, b)) return 2;
  if (BothSuit<float, 1>(a, b)) return 4;
  if (((aStart | bStart) & 1) != 0) return 0;
  if (BothSuit<int16_t, 2>(a, b)) return 3;
  if (BothSuit<float, 2>(a, b)) return 5;
  return 0;
}

std::unique_ptr<PeakExchange> MakePeakExchange(int kind, SampleInfo* a, VPointer* va, int64_t aStart,
                                               SampleInfo* b, VPointer* vb, int64_t bStart) {
  switch (kind) {
    case 2: return std::make_unique<PeakExchangeOf<int16_t, 1>>(a, va, aStart, b, vb, bStart);
    case 3: return std::make_unique<PeakExchangeOf<int16_t, 2>>(a, va, aStart, b, vb, bStart);
    case 4: return std::make_unique<PeakExchangeOf<float, 1>>(a, va, aStart, b, vb, bStart);
    case 5: return std::make_unique<PeakExchangeOf<float, 2>>(a, va, aStart, b, vb, bStart);
    default: return nullptr;
  }
}

// Exchanges the values page by page; `done` counts the values exchanged.
// With `overviews` both first overview levels follow the values.
bool ExchangeValues(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                    int progressTextId, bool overviews, int64_t* done) {
  const int fusedKind = overviews ? PeakExchangeKind(a, aStart, b, bStart) : 0;
  const bool followA = overviews && (fusedKind != 0 || OverviewFollower::Suits(a));
  const bool followB = overviews && (fusedKind != 0 || OverviewFollower::Suits(b));
  auto mode = [overviews](const SampleInfo* s, bool follow) {
    return kCursorWrite | (overviews && !follow && s->si_Peak != nullptr ? kCursorOverview : 0);
  };
  VPointer* va = CreateVPointerAuto(a, aStart, mode(a, followA), __FILE__, __LINE__, 0);
  VPointer* vb = va != nullptr ? CreateVPointerAuto(b, bStart, mode(b, followB), __FILE__, __LINE__, 0)
                               : nullptr;
  bool ok = false;
  if (va != nullptr && vb != nullptr) {
    StartProgress(bStart, bStart + count, progressTextId, 0, 0, 0);
    vb->vp_ProgressShown = 1;
    const int32_t w = a->si_Width;
    std::optional<OverviewFollower> fa, fb;
    std::unique_ptr<PeakExchange> fused;
    if (fusedKind != 0) {
      fused = MakePeakExchange(fusedKind, a, va, aStart, b, vb, bStart);
    } else {
      if (followA) fa.emplace(a, va, aStart);
      if (followB) fb.emplace(b, vb, bStart);
    }
    // Short steps keep what the overview reads in the processor's cache.
    const int64_t step = fa || fb ? 16384 / w : count;
    int64_t at = 0;
    ok = Readable(va) && Readable(vb);
    while (ok && count > 0) {
      const int64_t n = std::min({LeftInPage(va), LeftInPage(vb), count, step});
      if (n <= 0) {
        ok = false;
        break;
      }
      if (fused) fused->Swap(va->vp_Current, vb->vp_Current, static_cast<size_t>(n * w));
      else SwapBlocks(va->vp_Current, vb->vp_Current, static_cast<size_t>(n * w));
      *done += n;
      count -= n;
      at += n;
      if (fa) fa->Behind(aStart + at);
      if (fb) fb->Behind(bStart + at);
      if (!Advance(va, n, count > 0) || !Advance(vb, n, count > 0)) {
        ok = false;
        break;
      }
    }
    // Also after a stop: the units the exchange reached follow its values.
    if (fa) fa->Finish(aStart + at);
    if (fb) fb->Finish(bStart + at);
    if (fused) ok = fused->Finish(aStart + at, bStart + at) && ok;
  }
  FreeVPointer(vb, __FILE__, __LINE__);
  FreeVPointer(va, __FILE__, __LINE__);
  return ok;
}

// An exchange of runs that start on an overview unit in both samples can
// exchange the overview entries of its whole units with the values: they
// are the peaks of the same values. Not while the colour waveform is fed
// page by page, nor for a sample that keeps one channel on writes.
bool CanCarryOverviews(const SampleInfo* a, int64_t aStart, const SampleInfo* b, int64_t bStart,
                       int64_t count) {
  if (a->si_Peak == nullptr || b->si_Peak == nullptr || ColourWaveformShown()) return false;
  if (((a->si_SkipChannels | a->si_Flags3 | b->si_SkipChannels | b->si_Flags3) & 0x3000) != 0) return false;
  const SampleInfo* pa = a->si_Peak;
  const SampleInfo* pb = b->si_Peak;
  if (pa->si_Channels != pb->si_Channels || pa->si_Width != pb->si_Width) return false;
  const int64_t unit = OverviewUnit(a);
  if (aStart % unit != 0 || bStart % unit != 0) return false;
  const int64_t entries = count / unit * (unit / 128);
  return pa->si_Size >= aStart / 128 + entries && pb->si_Size >= bStart / 128 + entries;
}

}  // namespace

int SwapSampleValues(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                     int progressTextId) {
  int64_t done = 0;
  return SwapSampleValuesCounted(a, aStart, b, bStart, count, progressTextId, &done);
}

int SwapSampleValuesCounted(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                            int progressTextId, int64_t* done) {
  int64_t ignored = 0;
  if (done == nullptr) done = &ignored;
  *done = 0;
  if (count <= 0) return 1;
  if (a == nullptr || b == nullptr || a == b || aStart < 0 || bStart < 0 ||
      a->si_Width != b->si_Width) {
    return 0;
  }
  count = std::min({count, a->si_Size - aStart, b->si_Size - bStart});
  if (count <= 0) return 1;
  // Computing the overview of every exchanged page costs more than the
  // exchange itself; carried entries are exact.
  const bool carry = CanCarryOverviews(a, aStart, b, bStart, count);
  bool ok = ExchangeValues(a, aStart, b, bStart, count, progressTextId, !carry, done);
  if (carry) {
    const int64_t unit = OverviewUnit(a);
    const int64_t whole = *done / unit;
    int64_t entries = 0;
    if (whole > 0) {
      ok = ExchangeValues(a->si_Peak, aStart / 128, b->si_Peak, bStart / 128, whole * (unit / 128),
                          progressTextId, false, &entries) &&
           ok;
    }
    if (*done % unit != 0) {
      ok = RemakeOverviewUnit(a, aStart + whole * unit) && ok;
      ok = RemakeOverviewUnit(b, bStart + whole * unit) && ok;
    }
    FreeSampleColours(a);
    FreeSampleColours(b);
  }
  return ok ? 1 : 0;
}

}  // namespace rx
