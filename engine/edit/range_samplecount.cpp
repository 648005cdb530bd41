/*
 * Resamples the tracks of a wave project to twice or half their frame count, or reverses a range
 * of frames, streaming the values in place through two cursors on the same track. Each kernel
 * walks in the direction that keeps its writes from reaching values still to be read. The
 * project-level functions run a kernel track by track. Doubling and halving collect each result in
 * a RangeEditRun and change length, rate and views only in the callbacks given to its Finish.
 * ReverseRange has no such run: after a stop or failure the pairs already swapped stay swapped.
 */
#include "engine/edit/range_samplecount.h"

#include <algorithm>

#include "engine/core/failure.h"
#include "engine/edit/compaction.h"
#include "engine/project/overview.h"
#include "engine/edit/range_walk.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"

namespace rx {

namespace {

using edit_detail::ToTrackValue;

using edit_detail::Channels;
using edit_detail::Running;
using edit_detail::TrackCount;
// True for a cursor that was never created or whose page could not be reached. The kernels ask
// before each frame, ahead of the reads and writes.
bool Lost(const VPointer* vp) { return vp == nullptr || vp->vp_Current == nullptr; }

// Owns one cursor for the length of a scope, so every early return of a kernel frees it. Copying
// is deleted because two owners would free the same cursor twice. Creation can fail, so vp has to
// be tested before use.
struct Cursor {
  VPointer* vp = nullptr;
  Cursor(SampleInfo* s, int64_t index, uint32_t mode) {
    vp = CreateVPointerAuto(s, index, mode, __FILE__, __LINE__, 1);
  }
  ~Cursor() { FreeVPointer(vp, __FILE__, __LINE__); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
};

// The mean of two values of the track: integer widths truncate toward zero.
float Mean(const SampleInfo* s, float a, float b) {
  if (s->si_Width == 4) return (a + b) * 0.5f;
  // The sum is formed in 32 bits, so two 16-bit values cannot overflow, and the integer division
  // drops the half toward zero: 3 and 4 give 3, -3 and -4 give -3.
  return ToTrackValue(s, static_cast<double>((static_cast<int32_t>(a) + static_cast<int32_t>(b)) / 2));
}

// Start may be above end: doubling walks from the last value down to 0 and passes its bounds in
// that order.
void ShowProgress(VPointer* vp, int64_t start, int64_t end, int textId, int index, int count) {
  StartProgress(start, end, textId, index, count, 0);
  vp->vp_ProgressShown = 1;
}

// kDone for a wave project no arrangement plays from; kRefused with the
// command's message for one that is used, kNothing for anything else.
EditOutcome MayChangeSampleCount(ProjektInfo* project, int textId, const char* text) {
  // A null, non-wave or empty project ends here without a message; only a project in use is told
  // to the user.
  if (project == nullptr || project->pi_Kind != kProjektWave || project->pi_Length <= 0)
    return EditOutcome::kNothing;
  if (IsSampleInUse(project)) {
    ShowMessageText(LoadResString(textId, text), 0);
    return EditOutcome::kRefused;
  }
  return EditOutcome::kDone;
}

}  // namespace

// Runs from the end to the start because the result overlaps its own input. For frame n it writes
// frames 2n + 1 and 2n after reading down to frame n - 1, so no unread value is overwritten. Mono
// 10, 20 becomes 10, 10, 15, 20.
KernelResult DoubleTrackSamples(SampleInfo* s, int64_t frames, int trackIndex, int trackCount) {
  if (s == nullptr) return KernelResult::kFailed;
  const int c = Channels(s);
  if (frames <= 0) return KernelResult::kDone;
  // The track must have been grown beforehand; one that is too short is refused before any value
  // changes.
  if (s->si_Size < 2 * c * frames) return KernelResult::kFailed;
  Cursor in(s, c * frames - 1, 0);
  Cursor out(s, 2 * c * frames - 1, edit_detail::KernelWriteMode(s));
  if (in.vp == nullptr || out.vp == nullptr) return KernelResult::kFailed;
  ShowProgress(out.vp, 2 * c * frames, 0, kDoublingProgressTextId, trackIndex, trackCount);
  float cur[2] = {0.0f, 0.0f};
  float prev[2] = {0.0f, 0.0f};
  // Loads the last frame. Walking backwards meets the channels in reverse, so the loops over a
  // backward cursor count ch down to keep left and right in place.
  for (int ch = c - 1; ch >= 0; --ch) cur[ch] = ReadVPointerSampleBack(in.vp);
  for (int64_t n = frames - 1; n >= 0; --n) {
    if (!Running()) return KernelResult::kStopped;
    if (Lost(in.vp) || Lost(out.vp)) return KernelResult::kFailed;
    if (n > 0) {
      for (int ch = c - 1; ch >= 0; --ch) prev[ch] = ReadVPointerSampleBack(in.vp);
    } else {
      for (int ch = 0; ch < c; ++ch) prev[ch] = cur[ch];
    }
    // The old value goes to the later frame 2n + 1 and the mean with its predecessor to 2n; the
    // backward cursor needs them in this order.
    for (int ch = c - 1; ch >= 0; --ch) WriteVPointerSampleBack(out.vp, cur[ch]);
    for (int ch = c - 1; ch >= 0; --ch) WriteVPointerSampleBack(out.vp, Mean(s, cur[ch], prev[ch]));
    for (int ch = 0; ch < c; ++ch) cur[ch] = prev[ch];
  }
  return KernelResult::kDone;
}

// Runs forward: pair k is read from frames 2k and 2k + 1 and written to frame k, so the output
// never passes the input. 10, 20, 31, 40 becomes 15, 35 in an integer track. An odd last frame is
// dropped, and the track keeps its size until the caller shrinks it.
KernelResult HalveTrackSamples(SampleInfo* s, int64_t frames, int trackIndex, int trackCount) {
  if (s == nullptr) return KernelResult::kFailed;
  const int c = Channels(s);
  const int64_t pairs = frames / 2;
  if (pairs <= 0) return KernelResult::kDone;
  Cursor in(s, 0, 0);
  Cursor out(s, 0, edit_detail::KernelWriteMode(s));
  if (in.vp == nullptr || out.vp == nullptr) return KernelResult::kFailed;
  ShowProgress(out.vp, 0, c * pairs, kHalvingProgressTextId, trackIndex, trackCount);
  float a[2] = {0.0f, 0.0f};
  for (int64_t k = 0; k < pairs; ++k) {
    if (!Running()) return KernelResult::kStopped;
    if (Lost(in.vp) || Lost(out.vp)) return KernelResult::kFailed;
    for (int ch = 0; ch < c; ++ch) a[ch] = ReadVPointerSample(in.vp);
    for (int ch = 0; ch < c; ++ch) WriteVPointerSample(out.vp, Mean(s, a[ch], ReadVPointerSample(in.vp)));
  }
  return KernelResult::kDone;
}

KernelResult ReverseTrackSamples(SampleInfo* s, int64_t firstFrame, int64_t frames, int trackIndex,
                                 int trackCount) {
  if (s == nullptr) return KernelResult::kFailed;
  const int c = Channels(s);
  // Cuts the range at the track's end. A negative start, or fewer than two frames left, counts as
  // done with nothing changed.
  frames = std::min(frames, s->si_Size / c - firstFrame);
  if (firstFrame < 0 || frames < 2) return KernelResult::kDone;
  const uint32_t mode = edit_detail::KernelWriteMode(s);
  Cursor front(s, firstFrame * c, mode);
  // The back cursor walks backwards from the last value: a cursor on the
  // sample's last value cannot step past it and back again.
  Cursor back(s, (firstFrame + frames) * c - 1, mode);
  if (front.vp == nullptr || back.vp == nullptr) return KernelResult::kFailed;
  ShowProgress(front.vp, firstFrame * c, (firstFrame + frames / 2) * c, kReversingProgressTextId,
               trackIndex, trackCount);
  float f[2] = {0.0f, 0.0f}, b[2] = {0.0f, 0.0f};
  // Swaps frame k from the front with frame k from the back. With 5 frames there are two swaps and
  // the middle frame stays where it is.
  for (int64_t k = 0; k < frames / 2; ++k) {
    if (!Running()) return KernelResult::kStopped;
    if (Lost(front.vp) || Lost(back.vp)) return KernelResult::kFailed;
    for (int ch = 0; ch < c; ++ch) f[ch] = ReadVPointerSample(front.vp);
    // Reading moved the front cursor past the frame; it steps back so that the write below lands
    // on the same frame.
    for (int ch = 0; ch < c; ++ch) SkipVPointerSampleBack(front.vp);
    for (int ch = c - 1; ch >= 0; --ch) {
      // The old value is peeked before the write replaces it, and the write then moves the cursor
      // down. Channels are swapped like with like, so left stays left.
      b[ch] = PeekVPointerSample(back.vp);
      WriteVPointerSampleBack(back.vp, f[ch]);
    }
    for (int ch = 0; ch < c; ++ch) WriteVPointerSample(front.vp, b[ch]);
  }
  return KernelResult::kDone;
}

EditOutcome DoubleSampleCount(ProjektInfo* project) {
  const EditOutcome may = MayChangeSampleCount(project, kNoLengthenInUseTextId, kNoLengthenInUseText);
  if (may != EditOutcome::kDone) return may;
  const int64_t n = project->pi_Length;
  RangeEditRun run(project, 0, n, true);
  if (!run.Begin(2 * n, kUndoFunctionDouble)) return run.Outcome();
  // All tracks grow before the first is resampled, since DoubleTrackSamples refuses a short one. A
  // failed growth is noted in the run, which the next loop asks through GoOn.
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    if (!SetSampleSize(s, 2 * Channels(s) * n, 0, 0)) {
      run.Note(KernelResult::kFailed);
      break;
    }
  }
  const int count = TrackCount(project);
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s)) {
    run.Note(DoubleTrackSamples(s, n, index++, count));
  }
  // Both callbacks use n, the length from before the edit, so they don't depend on when pi_Length
  // changes. A project of 1000 frames at 44100 becomes 2000 at 88200 and lasts as long as before.
  return run.Finish([&] {
    project->pi_Length = 2 * n;
    project->pi_Rate *= 2;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s))
      s->si_Rate = project->pi_Rate;
  }, [&] {
    project->pi_RangeInfo.ri_Left *= 2;
    project->pi_RangeInfo.ri_Right *= 2;
    AdjustViewsForEdit(project, n, 0, 0, kViewEditDoubled, 2.0, 1, 1);
  });
}

EditOutcome HalveSampleCount(ProjektInfo* project, bool withArrangement) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual)
    return HalveArrangementSampleCount(project) ? EditOutcome::kDone : EditOutcome::kNothing;
  // withArrangement skips only the in-use test; the project must still be a wave with a length
  // above 0.
  const EditOutcome may = withArrangement && project != nullptr && project->pi_Kind == kProjektWave && project->pi_Length > 0
                              ? EditOutcome::kDone
                              : MayChangeSampleCount(project, kNoShortenInUseTextId, kNoShortenInUseText);
  if (may != EditOutcome::kDone) return may;
  const int64_t n = project->pi_Length;
  RangeEditRun run(project, 0, n, true);
  if (!run.Begin(n / 2, kUndoFunctionHalve)) return run.Outcome();
  const int count = TrackCount(project);
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s)) {
    run.Note(HalveTrackSamples(s, n, index++, count));
  }
  return run.Finish([&] {
    project->pi_Length = n / 2;
    project->pi_Rate /= 2;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s))
      s->si_Rate = project->pi_Rate;
  }, [&] {
    // The tracks shrink only once the halved values are written: a track
    // cut short before could not grow back under a full disk.
    bool ok = true;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      // Exactly the halved length: values left past it would make a redo
      // differ from the edit.
      if (!SetSampleSize(s, Channels(s) * (n / 2), 0, 0)) ok = false;
    }
    // One message covers both a track that could not be cut and a failed page write; the views are
    // adjusted in either case.
    if (!WriteProjektPages(project) || !ok) ShowMessageText(kHeaderNotWrittenText, 0x10);
    AdjustViewsForEdit(project, n, 0, 0, kViewEditHalved, 0.5, 1, 1);
    project->pi_RangeInfo.ri_Left /= 2;
    project->pi_RangeInfo.ri_Right /= 2;
  });
}

KernelResult ReverseRange(ProjektInfo* project, int64_t firstFrame, int64_t frames) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return KernelResult::kDone;
  AbortAllowed.store(1);
  // The kernels stop at once while this flag is cleared, so it is set before the first track.
  ProcessRunFlag.store(1);
  const int count = TrackCount(project);
  int index = 0;
  KernelResult result = KernelResult::kDone;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && Running(); s = ListNextAs(s)) {
    const KernelResult r = ReverseTrackSamples(s, firstFrame, frames, index++, count);
    if (r != KernelResult::kDone) result = r;
    // Rebuilt after a stop or failure too, because part of the track may already have been
    // swapped.
    BuildUpperPeakLevel(s, 0, 0, 0);
    if (r == KernelResult::kFailed) break;
  }
  return result;
}

}  // namespace rx
