#include "engine/edit/clip_paste.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/edit_put_back.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/relink.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_copyrange.h"
#include "engine/services/strings.h"
#include "engine/storage/envelope_range.h"
#include "engine/services/view_edits.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/project/ranges.h"
#include "engine/edit/wave_edit_access.h"

namespace rx {

namespace {

constexpr int kTextCutting = 21303;

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

bool Stopped() { return ProcessRunFlag.load() == 0; }

int Refuse(int id, const char* text) {
  waveedit::Message(id, text);
  return 0;
}

// The wave clip, after the refusals every paste shares; null when refused.
ProjektInfo* UsableClip(ProjektInfo* p, const char* selfText) {
  ProjektInfo* clip = GetClipProjekt(kProjektWave);
  if (clip == nullptr) {
    ShowNoClipMessage();
    return nullptr;
  }
  if (clip == p) {
    waveedit::Message(0, selfText);
    return nullptr;
  }
  if (clip->pi_Length <= 0) {
    ShowClipEmptyMessage();
    return nullptr;
  }
  return clip;
}

// Runs `kernel` over n frames of every track pair: the project's values
// from `at` and the clip's from `clipAt`, page by page of the project. The
// clip may be the project itself when the two spans do not overlap. False
// when stopped or a page could not be had.
template <typename Kernel>
bool ForEachPair(ProjektInfo* p, ProjektInfo* clip, int64_t at, int64_t clipAt, int64_t n, Kernel kernel) {
  const auto tp = Tracks(p), tc = Tracks(clip);
  for (size_t i = 0; i < std::min(tp.size(), tc.size()); ++i) {
    const int c = waveedit::Channels(tp[i]);
    const int64_t count = n * c;
    VPointer* dst = CreateVPointerAuto(tp[i], at * c, kCursorWrite | (tp[i]->si_Peak ? kCursorOverview : 0),
                                       __FILE__, __LINE__, 0);
    VPointer* src = dst ? CreateVPointerAuto(tc[i], clipAt * c, 0, __FILE__, __LINE__, 0) : nullptr;
    bool ok = dst != nullptr && src != nullptr;
    if (ok) {
      StartProgress(at * c, at * c + count, kTextCutting, static_cast<int32_t>(i), 0, 0);
      dst->vp_ProgressShown = 1;
    }
    const float lo = static_cast<float>(tp[i]->si_MinValue), hi = static_cast<float>(tp[i]->si_MaxValue);
    const bool isFloat = tp[i]->si_Width == 4;
    for (int64_t k = 0; ok && k < count; ++k) {
      if (dst->vp_Current == nullptr || src->vp_Current == nullptr) {
        ok = false;
        break;
      }
      float v = kernel(PeekVPointerSample(dst), ReadVPointerSample(src), k / c, n);
      if (!isFloat) v = std::clamp(std::trunc(v), lo, hi);
      WriteVPointerSample(dst, v);
      if ((k & 4095) == 4095 && Stopped()) ok = false;
    }
    FreeVPointer(src, __FILE__, __LINE__);
    FreeVPointer(dst, __FILE__, __LINE__);
    if (!ok) return false;
  }
  return !Stopped();
}

// The end of a paste that changed values in place: a failure (not Escape)
// or pages that cannot be written put the project back; Escape keeps what
// was done, one undo away.
int EndInPlace(ProjektInfo* p, RangeEditStep& step, bool ok) {
  const bool stopped = !ok && Stopped();
  if (!ok && !stopped) {
    const int restored = step.RollBack();
    waveedit::Message(0, restored ? kWriteFailedText : kRestoreFailedText);
    return 0;
  }
  if (!waveedit::WritePages(p)) {
    const int restored = step.RollBack();
    waveedit::Message(0, restored ? kWriteFailedText : kRestoreFailedText);
    return 0;
  }
  waveedit::Finish(p);
  step.Keep();
  return ok ? 1 : 0;
}

}  // namespace

int CheckMonoStereoMatch(const ProjektInfo* a, const ProjektInfo* b) {
  if (a == nullptr || b == nullptr) return 0;
  const auto ta = Tracks(a), tb = Tracks(b);
  for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i) {
    if ((ta[i]->si_Flags & kSiStereo) != (tb[i]->si_Flags & kSiStereo)) {
      return Refuse(21402, kMonoStereoConflictText);
    }
  }
  return 1;
}

int Require16Bit(const ProjektInfo* project) {
  const SampleInfo* first = project ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (first != nullptr && first->si_Bits > 8) return 1;
  return Refuse(21417, kOnly16BitText);
}

int OverwriteWithClip(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  ProjektInfo* clip = UsableClip(p, kClipOverClipText);
  if (clip == nullptr || !CheckMonoStereoMatch(p, clip)) return 0;
  const int64_t left = p->pi_RangeInfo.ri_Left;
  const int64_t n = std::min(clip->pi_Length, p->pi_Length - left);
  if (n <= 0) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  waveedit::CommandRun run;
  RangeEditStep step;
  if (!step.Take(p, left, left + n, left, left + n, kUndoStepEffect, kUndoFnOverwrite)) return 0;
  const auto tp = Tracks(p), tc = Tracks(clip);
  bool ok = true;
  for (size_t i = 0; ok && i < std::min(tp.size(), tc.size()); ++i) {
    const int c = waveedit::Channels(tp[i]);
    // Equal widths copy page by page; others convert value by value.
    ok = CopySampleRange(tp[i], tc[i], left * c, 0, n * c, kTextCutting, kCopyCheckEscape) != 0;
  }
  return EndInPlace(p, step, ok);
}

int MixWithClip(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  ProjektInfo* clip = UsableClip(p, kClipMixClipText);
  if (clip == nullptr) return 0;
  const SampleInfo* a = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const SampleInfo* b = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  if (a == nullptr || b == nullptr) return 0;
  if (a->si_Bits != b->si_Bits || a->si_Width != b->si_Width) return Refuse(0, kBitsDifferText);
  if (!CheckMonoStereoMatch(p, clip)) return 0;
  const int64_t left = p->pi_RangeInfo.ri_Left;
  const int64_t n = std::min(clip->pi_Length, p->pi_Length - left);
  if (n <= 0) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  waveedit::CommandRun run;
  RangeEditStep step;
  if (!step.Take(p, left, left + n, left, left + n, kUndoStepEffect, kUndoFnMix)) return 0;
  const bool ok = ForEachPair(p, clip, left, 0, n, [](float x, float y, int64_t, int64_t) { return x + y; });
  // An aborted mix keeps the clip: the user may want to paste it again.
  return EndInPlace(p, step, ok);
}

int CrossfadeWithClip(ProjektInfo* p, int64_t left, int64_t right) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  ProjektInfo* clip = UsableClip(p, kCrossfadeClipText);
  if (clip == nullptr) return 0;
  const int64_t at = p->pi_RangeInfo.ri_Left;
  const int64_t n = clip->pi_Length;
  if (n > at) return Refuse(0, kClipTooBigText);
  const SampleInfo* a = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const SampleInfo* b = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  if (a == nullptr || b == nullptr) return 0;
  if (a->si_Bits != b->si_Bits || a->si_Width != b->si_Width) return Refuse(0, kBitsDifferText);
  if (!CheckMonoStereoMatch(p, clip)) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  waveedit::CommandRun run;
  // The step is taken with the range the caller names, which is put back.
  const RangeInfo kept = p->pi_RangeInfo;
  p->pi_RangeInfo.ri_Left = left;
  p->pi_RangeInfo.ri_Right = right;
  RangeEditStep step;
  const bool taken = step.Take(p, at - n, at, at - n, at, kUndoStepEffect, kUndoFnCrossfade);
  p->pi_RangeInfo = kept;
  if (!taken) return 0;
  // The material before the range fades out while the clip fades in.
  const bool ok = ForEachPair(p, clip, at - n, 0, n, [](float x, float y, int64_t frame, int64_t frames) {
    const float t = static_cast<float>(frame) / static_cast<float>(frames);
    return x * (1.0f - t) + y * t;
  });
  return EndInPlace(p, step, ok);
}

int CreateSoftLoop(ProjektInfo* p, int64_t left, int64_t right, int64_t n) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  if (n <= 0 || left - n < 0 || right - left < n || right > p->pi_Length) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  waveedit::CommandRun run;
  RangeEditStep step;
  if (!step.Take(p, right - n, right, right - n, right, kUndoStepEffect, kUndoFnCrossfade)) return 0;
  // The loop's last frame is the frame before its start, so the jump back
  // to the start goes on as the recording did.
  const bool ok = ForEachPair(p, p, right - n, left - n, n, [](float x, float y, int64_t frame, int64_t frames) {
    const float t = static_cast<float>(frame + 1) / static_cast<float>(frames);
    return x * (1.0f - t) + y * t;
  });
  return EndInPlace(p, step, ok);
}

namespace {

// Makes room for `len` frames at `at` in every track of a wave project
// and fills them from the source's tracks (`copies` times its length).
// 1 done; -1 the new length was refused (the user was told, nothing
// changed); 0 stopped or failed, with the project put back to `oldLength`;
// -2 failed and the moved tail could not all be put back (`putBack` then
// goes on with it).
int PlaceCopies(ProjektInfo* p, ProjektInfo* source, int64_t at, int copies, int64_t oldLength, PutBack& putBack) {
  const int64_t len = source->pi_Length * copies;
  if (!SetProjektLength(p, oldLength + len)) return -1;
  const auto tp = Tracks(p), ts = Tracks(source);
  std::vector<int64_t> moved(tp.size(), 0);
  bool ok = true;
  for (size_t i = 0; ok && i < tp.size(); ++i) {
    const int c = waveedit::Channels(tp[i]);
    MarkBlocksNotOnDisk(tp[i], oldLength * c, (oldLength + len) * c - 1);
    ok = CopySampleRangeCounted(tp[i], tp[i], (at + len) * c, at * c, (oldLength - at) * c, kTextCutting,
                                kCopyCheckEscape, &moved[i]) != 0;
  }
  for (size_t i = 0; ok && i < std::min(tp.size(), ts.size()); ++i) {
    const int c = waveedit::Channels(tp[i]);
    for (int k = 0; ok && k < copies; ++k) {
      ok = CopySampleRange(tp[i], ts[i], (at + k * source->pi_Length) * c, 0, source->pi_Length * c,
                           kTextCutting, kCopyCheckEscape) != 0;
    }
  }
  // Tracks the source has no counterpart for still hold what was there
  // before the move; they get silence, as an inserted span must.
  for (size_t i = ts.size(); ok && i < tp.size(); ++i) {
    const int c = waveedit::Channels(tp[i]);
    ok = ZeroSamples(tp[i], at * c, len * c, 0, 1, 0) != 0;
  }
  if (ok && waveedit::WritePages(p)) return 1;
  // Back: the moved tail returns, the tracks shrink to the old length.
  // The way back goes through the page cache: the disk that refused the
  // paste refuses a put-back written to it as well.
  if (ok) {
    for (size_t i = 0; i < tp.size(); ++i) moved[i] = (oldLength - at) * waveedit::Channels(tp[i]);
  }
  putBack = InsertionPutBack(p, at, len, oldLength, moved);
  waveedit::TakeBack back;
  return putBack() ? 0 : -2;
}

int PasteInto(ProjektInfo* p, ProjektInfo* source, int64_t at, int copies, int undoFn) {
  const int64_t T = p->pi_Length;
  const int64_t len = source->pi_Length * copies;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  OverviewHold hold(p);  // the tracks grow
  waveedit::CommandRun run;
  PutBack putBack;
  const int placed = PlaceCopies(p, source, at, copies, T, putBack);
  if (placed != 1) {
    // A refused length was already explained; only a failed write is
    // reported here.
    if (placed == 0 && !Stopped()) waveedit::Message(0, kWriteFailedText);
    if (placed == -2) return EndFailedEdit(p, nullptr, kUndoStepInsert, putBack, at, nullptr);
    return 0;
  }
  RangeEditStep step;
  if (!step.Take(p, at, at + len, at, at + len, kUndoStepInsert, undoFn)) {
    // The pasted material leaves again (nothing on the disk needs growing);
    // taking the step told the user why, or was cancelled.
    std::vector<int64_t> moved;
    for (SampleInfo* s : Tracks(p)) moved.push_back((T - at) * waveedit::Channels(s));
    return EndFailedEdit(p, nullptr, kUndoStepInsert, InsertionPutBack(p, at, len, T, moved), at, nullptr);
  }
  ShiftSourceOffsetsAfterWaveEdit(p, at, at + len, 0);
  AdjustViewsForEdit(p, T, at, at + len, kViewEditInserted, 0.0, 1, 1);
  // The source's markers come along at the paste point.
  MarkerListEntry* before = ListLastAs<MarkerListEntry>(&p->pi_Markers[0]);
  CopyMarkersInRange(&source->pi_Markers[0], &p->pi_Markers[0], &p->pi_MarkerCount[0], 0, source->pi_Length);
  for (MarkerListEntry* m = before ? ListNextAs(before) : ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m;
       m = ListNextAs(m)) {
    m->ml_Position += at;
    m->ml_End += at;
  }
  // An inserted clip brings the curves it was cut with; an attached project
  // keeps its curves to itself.
  if (undoFn == kUndoFnInsertClip) {
    const auto tp = Tracks(p), ts = Tracks(source);
    for (size_t i = 0; i < std::min(tp.size(), ts.size()); ++i)
      for (int n = 0; n < copies; ++n)
        (void)CopyTrackEnvelopeSpan(ts[i], tp[i], 0, source->pi_Length, at + n * source->pi_Length);
  }
  waveedit::FinishWritten(p);
  step.Keep();
  return 1;
}

}  // namespace

int InsertClip(ProjektInfo* p, int count, int redraw, uint32_t objectFlags) {
  if (p == nullptr) return 0;
  ProjektInfo* clip = GetClipProjekt(p->pi_Kind);
  if (clip == nullptr) {
    ShowNoClipMessage();
    return 0;
  }
  if (clip == p) return Refuse(0, kInsertIntoClipText);
  if (clip->pi_Length <= 0) {
    ShowClipEmptyMessage();
    return 0;
  }
  count = std::max(count, 1);
  const int64_t newLength = p->pi_Length + count * clip->pi_Length;
  if (newLength > kMaxVirtualLength) return Refuse(183, kTooLongText);
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.insertClip ? a.insertClip(p, count, redraw, objectFlags) : 0;
  }
  const int64_t at = std::clamp<int64_t>(p->pi_RangeInfo.ri_Left, 0, p->pi_Length);
  if (IsWaveRangeUsedByVip(p, at, at)) return Refuse(0, kUsedByVipText);
  if (!CheckMonoStereoMatch(p, clip)) return 0;
  if (!PasteInto(p, clip, at, count, kUndoFnInsertClip)) return 0;
  p->pi_RangeInfo.ri_Left = at;
  p->pi_RangeInfo.ri_Right = at + count * clip->pi_Length;
  return 1;
}

int AttachProject(ProjektInfo* target, ProjektInfo* source) {
  if (target == nullptr || source == nullptr || target == source) return 0;
  char question[1024];
  std::snprintf(question, sizeof question, kAttachQuestion, source->pi_Name, target->pi_Name);
  if (TwoReqTexts(ResString(21413, question).c_str(), "Attach", "Cancel", nullptr, 0) != 1) return 0;
  if (source->pi_Length <= 0) {
    ShowClipEmptyMessage();
    return 0;
  }
  if (target->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.attachProject ? a.attachProject(target, source) : 0;
  }
  if (source->pi_Kind != kProjektWave || !CheckMonoStereoMatch(target, source)) return 0;
  const int64_t at = target->pi_Length;
  if (!PasteInto(target, source, at, 1, kUndoFnAttach)) return 0;
  // The source's material now lies in the target: objects that played it
  // may play it from there (the user is asked).
  (void)MoveObjectsBetweenWaves(source, target, at, 1, 1, nullptr);
  target->pi_RangeInfo.ri_Left = at;
  target->pi_RangeInfo.ri_Right = at + source->pi_Length;
  return 1;
}

}  // namespace rx
