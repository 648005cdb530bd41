#pragma once
// The in-place walk the range kernels share: one cursor over a run of
// interleaved values, frame by frame, channels kept as asked.
#include <algorithm>
#include <cstdint>

#include "engine/edit/range_kernels.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx::edit_detail {

inline bool Running() { return ProcessRunFlag.load() != 0; }

// Values of a frame of a track: 2 for an interleaved stereo track, else 1.
inline int Channels(const SampleInfo* s) { return s->si_Channels == 2 ? 2 : 1; }

inline int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) ++n;
  return n;
}

// One cursor over [first, end) of a track, closed with its progress display.
class KernelCursor {
 public:
  KernelCursor(SampleInfo* s, int64_t first, int64_t end, uint32_t mode, int textId, int trackIndex,
               int trackCount) {
    if (s == nullptr || first < 0 || first >= end || first >= s->si_Size) return;
    vp_ = CreateVPointerAuto(s, first, mode, __FILE__, __LINE__, 1);
    if (vp_ != nullptr && textId != 0) {
      StartProgress(first, end, textId, trackIndex, trackCount, 0);
      vp_->vp_ProgressShown = 1;
    }
  }
  ~KernelCursor() { FreeVPointer(vp_, __FILE__, __LINE__); }
  KernelCursor(const KernelCursor&) = delete;
  KernelCursor& operator=(const KernelCursor&) = delete;

  VPointer* get() const { return vp_; }
  bool Lost() const { return vp_ == nullptr || vp_->vp_Current == nullptr; }

 private:
  VPointer* vp_ = nullptr;
};

// The values of [first, end) that lie inside the track.
inline int64_t Clamp(const SampleInfo* s, int64_t first, int64_t end) {
  return std::max<int64_t>(0, std::min(end, s->si_Size) - first);
}

// Walks [first, end) frame by frame in place: op(value, channel) gives the
// new value of each channel not kept by `skip`; step() runs after every
// frame. A stereo track's odd last value stays.
template <class Op, class Step>
KernelResult WalkInPlace(SampleInfo* s, int64_t first, int64_t end, uint32_t skip, int textId,
                         int trackIndex, int trackCount, Op op, Step step, int channels = 0) {
  const int64_t len = Clamp(s, first, end);
  if (len == 0) return KernelResult::kDone;
  KernelCursor cursor(s, first, first + len, KernelWriteMode(s), textId, trackIndex,
                      trackCount);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return KernelResult::kFailed;
  if (channels == 0) channels = s->si_Channels == 2 ? 2 : 1;
  const bool keep[2] = {channels == 2 && (skip & kSkipFirstChannel) != 0,
                        channels == 2 && (skip & kSkipSecondChannel) != 0};
  const int64_t frames = len / channels;
  for (int64_t f = 0; f < frames; ++f) {
    if (!Running()) return KernelResult::kStopped;
    for (int c = 0; c < channels; ++c) {
      if (cursor.Lost()) return KernelResult::kFailed;
      if (keep[c]) {
        SkipVPointerSample(vp);
      } else {
        WriteVPointerSample(vp, op(PeekVPointerSample(vp), c));
      }
    }
    step();
  }
  return Running() ? KernelResult::kDone : KernelResult::kStopped;
}


}  // namespace rx::edit_detail
