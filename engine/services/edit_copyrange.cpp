#include "engine/services/edit_copyrange.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

// Values the cursor can still reach in its mapped page.
int64_t LeftInPage(const VPointer* vp) {
  if (vp->vp_Current == nullptr) return 0;
  return (vp->vp_PageEnd - vp->vp_Current) / vp->vp_Width;
}

// Moves the cursor on by n values of its page; maps the next page when the
// page is used up and more is to come.
bool Advance(VPointer* vp, int64_t n, bool more) {
  vp->vp_Current += n * vp->vp_Width;
  if (vp->vp_Current < vp->vp_PageEnd) return true;
  if (!more) {
    vp->vp_Current = vp->vp_PageEnd - vp->vp_Width;
    return true;
  }
  return NextPage(vp) != 0 && vp->vp_Current != nullptr;
}

bool Running() { return ProcessRunFlag.load() != 0; }

// Cursor to cursor, equal widths: block moves of whatever both pages hold.
bool CopySameWidth(VPointer* src, VPointer* dst, int64_t count) {
  const int32_t w = src->vp_Width;
  while (count > 0) {
    const int64_t n = std::min({LeftInPage(src), LeftInPage(dst), count});
    if (n <= 0) return false;
    std::memmove(dst->vp_Current, src->vp_Current, static_cast<size_t>(n * w));
    count -= n;
    if (!Advance(src, n, count > 0) || !Advance(dst, n, count > 0)) return false;
    if (!Running()) return false;
  }
  return true;
}

// Cursor to cursor, different widths: value by value in the 16-bit scale.
bool CopyConverting(VPointer* src, VPointer* dst, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (src->vp_Current == nullptr || dst->vp_Current == nullptr) return false;
    WriteVPointerSample16(dst, ReadVPointerSample16(src));
    if ((i & 4095) == 4095 && !Running()) return false;
  }
  return true;
}

// Between a cursor and a flat buffer of native values.
bool Transfer(VPointer* vp, uint8_t* buffer, int64_t count, bool intoCursor) {
  const int32_t w = vp->vp_Width;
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
// overwritten before it was read.
bool CopyBackwardStaged(SampleInfo* sample, int64_t toStart, int64_t fromStart, int64_t count,
                        uint32_t writeMode) {
  const int64_t chunk = 65536;
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk * sample->si_Width));
  int64_t done = 0;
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
    if (!Running()) return false;
  }
  return true;
}

}  // namespace

int CopySampleRange(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                    int64_t count, int progressTextId, uint32_t options) {
  if (count <= 0) return 1;
  if (to == nullptr || from == nullptr || toStart < 0 || fromStart < 0) return 0;
  count = std::min({count, from->si_Size - fromStart, to->si_Size - toStart});
  if (count <= 0) return 1;

  // An operation around the copy may already own the run flag; otherwise
  // the copy starts its own run.
  const bool ownRun = AbortAllowed.load() == 0;
  if (ownRun) {
    ProcessRunFlag.store(1);
    if (options & kCopyCheckEscape) AbortAllowed.store(1);
  }
  const uint32_t writeMode = kCursorWrite | (to->si_Peak != nullptr ? kCursorOverview : 0);

  bool ok = false;
  if (to == from && toStart > fromStart && toStart < fromStart + count) {
    ok = CopyBackwardStaged(to, toStart, fromStart, count, writeMode);
  } else {
    VPointer* src = CreateVPointerAuto(from, fromStart, 0, __FILE__, __LINE__, 0);
    VPointer* dst = src != nullptr
                        ? CreateVPointerAuto(to, toStart, writeMode, __FILE__, __LINE__, 0)
                        : nullptr;
    if (src != nullptr && dst != nullptr) {
      StartProgress(toStart, toStart + count, progressTextId, 0, 0, 0);
      dst->vp_ProgressShown = 1;  // closed with the cursor
      ok = src->vp_Width == dst->vp_Width ? CopySameWidth(src, dst, count)
                                          : CopyConverting(src, dst, count);
    }
    FreeVPointer(dst, __FILE__, __LINE__);
    FreeVPointer(src, __FILE__, __LINE__);
  }
  if (ownRun) AbortAllowed.store(0);
  return ok && Running() ? 1 : 0;
}

int SwapSampleValues(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                     int progressTextId) {
  if (count <= 0) return 1;
  if (a == nullptr || b == nullptr || a == b || aStart < 0 || bStart < 0 ||
      a->si_Width != b->si_Width) {
    return 0;
  }
  count = std::min({count, a->si_Size - aStart, b->si_Size - bStart});
  if (count <= 0) return 1;
  auto mode = [](const SampleInfo* s) {
    return kCursorWrite | (s->si_Peak != nullptr ? kCursorOverview : 0);
  };
  VPointer* va = CreateVPointerAuto(a, aStart, mode(a), __FILE__, __LINE__, 0);
  VPointer* vb = va != nullptr ? CreateVPointerAuto(b, bStart, mode(b), __FILE__, __LINE__, 0)
                               : nullptr;
  bool ok = false;
  if (va != nullptr && vb != nullptr) {
    StartProgress(bStart, bStart + count, progressTextId, 0, 0, 0);
    vb->vp_ProgressShown = 1;
    const int32_t w = a->si_Width;
    std::vector<uint8_t> staged;
    ok = true;
    while (count > 0) {
      const int64_t n = std::min({LeftInPage(va), LeftInPage(vb), count});
      if (n <= 0) {
        ok = false;
        break;
      }
      const size_t bytes = static_cast<size_t>(n * w);
      if (staged.size() < bytes) staged.resize(bytes);
      std::memcpy(staged.data(), va->vp_Current, bytes);
      std::memcpy(va->vp_Current, vb->vp_Current, bytes);
      std::memcpy(vb->vp_Current, staged.data(), bytes);
      count -= n;
      if (!Advance(va, n, count > 0) || !Advance(vb, n, count > 0)) {
        ok = false;
        break;
      }
    }
  }
  FreeVPointer(vb, __FILE__, __LINE__);
  FreeVPointer(va, __FILE__, __LINE__);
  return ok ? 1 : 0;
}

}  // namespace rx
