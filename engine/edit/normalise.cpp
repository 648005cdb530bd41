/*
 * Measures peaks and turns them into gains that reach a target percentage of full scale. For an
 * arrangement only the object gains change, under an undo step; for a wave project the sample
 * values themselves are rewritten, in place or into a destination. RunNormaliseDialog measures,
 * lets the installed dialog step decide, then either adjusts the objects itself or returns 1 so
 * that its caller carries on with the wave processing, for which NormaliseFxProcessor is the
 * entry. Wave peaks are on the samples' native scale, object peaks are fractions of full scale,
 * and the two must not be mixed. A peak of 0 stands for silence or nothing measurable, and no gain
 * is derived from it.
 */
#include "engine/edit/normalise.h"

#include <algorithm>
#include <cmath>

#include "engine/core/failure.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_walk.h"
#include "engine/playback/object_positions.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_peaklevel.h"
#include "engine/services/strings.h"
#include "engine/storage/samples.h"

namespace rx {

namespace {

using edit_detail::Channels;
using edit_detail::KernelCursor;
using edit_detail::Running;
using edit_detail::TrackCount;

constexpr uint32_t kUnusableSource = 0x8008;  // si_Flags
constexpr double kFloatNativeScale = 8388608.0;  // 2^23

// The gain that takes a native peak to the target percentage of full scale.
double GainFor(const SampleInfo* s, double peak) {
  // The result divides by the peak, so callers must rule out a peak of 0 first.
  const double target = GetNormaliseSettings().targetPercent * 0.01;
  const double full = s->si_MaxValue <= 32768 ? static_cast<double>(s->si_MaxValue) : 1.0;
  // Four-byte samples are measured with full scale at 2^23, so a peak of 4194304 becomes 0.5 and,
  // at a target of 100 percent with `full` at 1.0, gives a gain of 2. With a si_MaxValue of 32768
  // and a narrower width, a peak of 16384 also gives 2.
  const double level = s->si_Width == 4 ? peak / kFloatNativeScale : peak;
  return target * full / level;
}

// Which value of a stereo frame the gain skips: -1 none, 0 the left, 1 the
// right.
int KeptChannel(const SampleInfo* s, int32_t mode) {
  // The answer is the channel to leave alone, so it is the opposite of the chosen one: choosing
  // the right returns 0, the left. Mono has nothing to skip.
  if (Channels(s) != 2) return -1;
  if ((mode & 3) == kChannelModeRight) return 0;
  if ((mode & 3) == kChannelModeLeft) return 1;
  return -1;
}

// Visits the objects track by track. The next link is read after the visit, so `visit` must not
// unlink or free the object it is given.
template <class Visit>
void ForEachObject(ProjektInfo* project, Visit visit) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) visit(o);
  }
}

// The marked range may be stored with its ends in either order.
void SortedRange(const ProjektInfo* p, int64_t* left, int64_t* right) {
  *left = std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  *right = std::max(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
}

}  // namespace

bool IsUsableObjectSource(const PlayListEntry* o) {
  return o != nullptr && o->ple_SI != nullptr && o->ple_PI != nullptr && !(o->ple_SI->si_Flags & kUnusableSource);
}

// One instance shared by all callers; a change through the reference affects the gains worked out
// afterwards.
NormaliseSettings& GetNormaliseSettings() {
  static NormaliseSettings settings;
  return settings;
}

// ---- measuring ----------------------------------------------------------------------

double MeasureProjektPeak(ProjektInfo* wave, int64_t start, int64_t end, int32_t channelMode) {
  if (wave == nullptr) return 0.0;
  end = std::min(end, wave->pi_Length);
  // An invalid overview also yields 0, which callers cannot tell from silence.
  if (start >= end || (wave->pi_Flags & kPiOverviewInvalid)) return 0.0;
  double peak = 0.0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples); s; s = ListNextAs(s)) {
    // The loudest track decides, so that one gain can serve all tracks and keep their balance.
    peak = std::max(peak, MeasurePeakLevel(wave, s, start, end, channelMode, 0));
  }
  return peak;
}

// The result is a fraction of full scale, with 1.0 as full; `withGain` adds the object's present
// gain. Loop repetitions are folded back onto the loop first, then the positions are stretched,
// and only then is the source measured.
double MeasureObjectPeak(ProjektInfo*, const PlayListEntry* o, int withGain, int32_t channelMode) {
  if (!IsUsableObjectSource(o)) return 0.0;
  int64_t start = o->ple_SourceOffset;
  int64_t end = o->ple_SourceEnd;
  const int64_t loopLength = o->ple_LoopEnd - o->ple_LoopStart;
  // With a loop from 100 to 200, the range 350 to 380 lies in repetition 2 and becomes 150 to 180.
  // The range 250 to 380 spans repetitions 1 and 2 and becomes the whole loop, 100 to 200. A start
  // of 50 gives -1, which never equals `last` here, so the part before the loop is kept: 50 to
  // 200.
  if ((o->ple_Flags & kObjectLoop) && loopLength > 0 && end > o->ple_LoopEnd) {
    // Positions past the loop end are repetitions of the loop: a range
    // inside one repetition is that part of the loop, a longer one the
    // whole loop (and whatever precedes it).
    const int64_t first = start >= o->ple_LoopStart ? (start - o->ple_LoopStart) / loopLength : -1;
    // The end is exclusive, hence the -1: with that loop, 200 to 300 is exactly repetition 1 and
    // must not count as touching repetition 2.
    const int64_t last = (end - 1 - o->ple_LoopStart) / loopLength;
    if (first == last) {
      start -= first * loopLength;
      end -= first * loopLength;
    } else {
      start = std::min(start, o->ple_LoopStart);
      end = o->ple_LoopEnd;
    }
  }
  // A stretch of 0 or less counts as 1. A stretch of 2 turns 150 to 180 into 300 to 360.
  const double stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
  start = static_cast<int64_t>(static_cast<double>(start) * stretch);
  end = static_cast<int64_t>(static_cast<double>(end) * stretch);
  // At least 1, so a source without a maximum value cannot cause a division by zero.
  const double full = std::max<int32_t>(o->ple_SI->si_MaxValue, 1);
  double peak = MeasurePeakLevel(o->ple_PI, o->ple_SI, start, end, channelMode, 0) / full;
  if (withGain) peak *= o->ple_Gain / static_cast<double>(kObjectGainUnity);
  return peak;
}

double MeasureSelectedObjectsPeak(ProjektInfo* arrangement, int withGain, int32_t channelMode) {
  if (arrangement == nullptr) return 0.0;
  double peak = 0.0;
  ForEachObject(arrangement, [&](PlayListEntry* o) {
    if ((o->ple_Flags & kObjectSelected) && IsUsableObjectSource(o)) {
      peak = std::max(peak, MeasureObjectPeak(arrangement, o, withGain, channelMode));
    }
  });
  return peak;
}

// ---- object gains -----------------------------------------------------------------

int NormalizeObjectVolumes(ProjektInfo* arrangement, PlayListEntry* object, int32_t channelMode, double target,
                           int perObject, int allObjects) {
  // With a common factor the chosen objects keep their relative levels: peaks of 0.25 and 0.5 with
  // a target of 1.0 both get factor 2 and end at 0.5 and 1.0. With `perObject` they get 4 and 2
  // and both end at 1.0. The return value is 0 in every case, so it says nothing about success.
  if (arrangement == nullptr) return 0;
  ArrangementEditStep step;
  // Without an undo step no gain is touched.
  if (!step.Begin(arrangement)) return 0;
  double common = 1.0;
  if (!perObject) {
    // Measured with the present gain, because the factor multiplies that gain; a peak without it
    // would count the gain twice.
    const double peak = object != nullptr ? MeasureObjectPeak(arrangement, object, 1, channelMode)
                                          : MeasureSelectedObjectsPeak(arrangement, 1, channelMode);
    if (peak > 0.0) common = target / peak;
  }
  ForEachObject(arrangement, [&](PlayListEntry* o) {
    const bool chosen = object != nullptr ? o == object : (o->ple_Flags & kObjectSelected) != 0;
    // `allObjects` widens what is changed, not what the common factor is measured from: that stays
    // the given object or the selection.
    if (!chosen && !allObjects) return;
    double factor = common;
    if (perObject) {
      const double peak = MeasureObjectPeak(arrangement, o, 1, channelMode);
      // A silent object keeps its gain, as there is no peak to divide by.
      if (peak <= 0.0) return;
      factor = target / peak;
    }
    // A quiet object can hit the gain limit and then stays below the target. The cast drops the
    // fraction, so the stored gain is never rounded up.
    const double gain = std::min(factor * o->ple_Gain, static_cast<double>(kObjectGainLimit));
    o->ple_Gain = static_cast<uint32_t>(std::max(gain, 0.0));
    NotifyObjectChanged(arrangement, o, kObjectChangedGain);
  });
  ++arrangement->pi_ChangeCount;
  step.Commit({kObjectNormalisationTextId, "Object Normalisation"});
  return 0;
}

// ---- wave ranges -------------------------------------------------------------------

KernelResult ApplyGainToSample(SampleInfo* s, int64_t start, int64_t end, double peak, int trackIndex,
                               int trackCount, int32_t channelMode) {
  // `start` and `end` count single values, not frames; for stereo the callers multiply by 2. The
  // peak test also protects the division in GainFor.
  if (s == nullptr || s->si_Size == 0 || start >= end || peak <= 0.0) return KernelResult::kDone;
  const float g = static_cast<float>(GainFor(s, peak));
  KernelCursor cursor(s, start, end, edit_detail::KernelWriteMode(s), kNormaliseProgressTextId, trackIndex,
                      trackCount);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return KernelResult::kFailed;
  const int kept = KeptChannel(s, channelMode);
  int64_t i = start;
  // Relies on `start` being a left value, which holds when it comes from a whole frame.
  if (kept == 0) {
    SkipVPointerSample(vp);
    ++i;
  }
  // With one channel kept, each turn handles one frame. For values 0 to 3 and the left kept, 0 is
  // skipped, 1 written, 2 skipped and 3 written.
  const int step = kept < 0 ? 1 : 2;
  for (; i < end; i += step) {
    if (cursor.Lost()) return KernelResult::kFailed;
    // Stopping leaves the values already written at their new level; nothing here puts them back.
    if (!Running()) return KernelResult::kStopped;
    // Peek leaves the pointer where it is, so the write goes back to the same value and then moves
    // on.
    WriteVPointerSampleDithered(vp, g * PeekVPointerSample(vp));
    // The test keeps the pointer from stepping past the range after the last frame.
    if (step == 2 && i + 1 < end) SkipVPointerSample(vp);
  }
  return KernelResult::kDone;
}

KernelResult ApplyGainToSampleClamped(SampleInfo* s, int64_t start, int64_t end, double peak, int trackIndex,
                                      int trackCount, int32_t channelMode) {
  // ApplyGainToSample does not check the range against the sample itself. Here the end is cut to
  // its size, so a range wholly behind the sample ends as done with no change.
  if (s == nullptr) return KernelResult::kDone;
  return ApplyGainToSample(s, start, std::min(end, s->si_Size), peak, trackIndex, trackCount, channelMode);
}

KernelResult CopySampleWithGain(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end,
                                int64_t write, double peak, int trackIndex, int trackCount, int32_t channelMode) {
  if (source == nullptr || destination == nullptr || start >= end) return KernelResult::kDone;
  end = std::min(end, source->si_Size);
  // Also limits the copy to the room behind `write`. With start 1000, end 5000, write 500 and a
  // destination of 3000 values, the end becomes 3500 and the 2500 values fill 500 to 3000.
  end = std::min(end, start + destination->si_Size - write);
  if (start >= end) return KernelResult::kDone;
  // Without a peak this is a plain copy, since the destination still needs the data; the in-place
  // version has nothing to do then.
  const float g = peak > 0.0 ? static_cast<float>(GainFor(source, peak)) : 1.0f;
  KernelCursor in(source, start, end, 0, 0, 0, 0);
  KernelCursor out(destination, write, write + (end - start), edit_detail::KernelWriteMode(destination),
                   kNormaliseProgressTextId, trackIndex, trackCount);
  if (in.get() == nullptr || out.get() == nullptr) return KernelResult::kFailed;
  const int kept = KeptChannel(source, channelMode);
  for (int64_t i = start; i < end; ++i) {
    if (in.Lost() || out.Lost()) return KernelResult::kFailed;
    if (!Running()) return KernelResult::kStopped;
    const float v = ReadVPointerSample(in.get());
    // The kept channel is still written, only without gain. Its parity counts from `start`, which
    // must therefore lie on a frame boundary.
    const bool unchanged = kept >= 0 && ((i - start) & 1) == kept;
    WriteVPointerSampleDithered(out.get(), unchanged ? v : g * v);
  }
  return KernelResult::kDone;
}

KernelResult CopySampleWithGainAndPeaks(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end,
                                        int64_t write, double peak, int trackIndex, int trackCount,
                                        int32_t channelMode) {
  const KernelResult r =
      CopySampleWithGain(source, destination, start, end, write, peak, trackIndex, trackCount, channelMode);
  // Rebuilt after a stop or failure too, as part of the destination may already have been
  // overwritten.
  BuildUpperPeakLevel(destination, 0, 0, 0);
  return r;
}

// Takes its range from the project's marked range, in frames. Returns 1 when done, 0 without a
// range and -1 on failure.
int NormaliseRangeInPlace(ProjektInfo* wave, double peak, int32_t channelMode) {
  if (wave == nullptr) return 0;
  int64_t left = 0, right = 0;
  SortedRange(wave, &left, &right);
  if (left == right) {
    ShowNeedsRangeMessage();
    return 0;
  }
  // Silence counts as done: there is nothing to raise.
  if (peak <= 0.0) return 1;
  const int count = TrackCount(wave);
  int index = 0;
  bool failed = false;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples); s && Running() && !failed; s = ListNextAs(s)) {
    const int ch = Channels(s);
    // Only a failure is recorded here. A stop ends the loop through Running() and is still
    // reported as 1.
    failed = ApplyGainToSampleClamped(s, left * ch, right * ch, peak, index++, count, channelMode) ==
             KernelResult::kFailed;
  }
  ++wave->pi_ChangeCount;
  // The run flag is set for the rebuild, so that a stopped run still gets peaks matching its
  // changed samples, and is then restored so that the caller can see the stop.
  const int32_t run = ProcessRunFlag.exchange(1);
  BuildUpperPeakLevels(wave, 0, 0, 0);
  ProcessRunFlag.store(run);
  RedrawVipsUsingProjekt(wave, 0);
  return failed ? -1 : 1;
}

int NormaliseRangeCopy(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end, int64_t write,
                       double peak, int32_t channelMode) {
  if (source == nullptr || destination == nullptr) return 0;
  if (start == end) {
    ShowNeedsRangeMessage();
    return 0;
  }
  if (start > end) std::swap(start, end);
  ProcessRunFlag.store(1);
  const int count = TrackCount(source);
  int index = 0;
  bool failed = false;
  SampleInfo* d = ListFirstAs<SampleInfo>(&destination->pi_Samples);
  // Tracks are paired by their order in the two lists; the shorter list ends the run.
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples); s && d && Running() && !failed;
       s = ListNextAs(s), d = ListNextAs(d)) {
    const int ch = Channels(s);
    // Each side turns frames into values with its own channel count.
    failed = CopySampleWithGainAndPeaks(s, d, start * ch, end * ch, write * Channels(d), peak, index++, count,
                                        channelMode) == KernelResult::kFailed;
  }
  ++destination->pi_ChangeCount;
  return failed ? -1 : 1;
}

int NormaliseFxProcessor(const FxRunArgs& a) {
  ProjektInfo* s = a.source;
  ProjektInfo* d = a.destination != nullptr ? a.destination : s;
  if (s == nullptr) return 0;
  const int32_t mode = a.mode & 0xFF;
  // The dialog object must point to a double, the peak on the samples' native scale.
  double peak = a.dialogObject != nullptr ? *static_cast<const double*>(a.dialogObject) : 0.0;
  // With a peak from the dialog, every part of a run gets the same gain. Measuring anew gives each
  // part its own, and is also the way without a dialog.
  if (a.dialogObject == nullptr || GetNormaliseSettings().eachPartSeparately) {
    peak = MeasureProjektPeak(s, a.start, a.end, mode);
  }
  int result = 0;
  if (d != s || a.write != a.start) {
    result = NormaliseRangeCopy(s, d, a.start, a.end, a.write, peak, mode);
  } else {
    // The run's range, whatever the user has marked; the mark stays.
    const RangeInfo marked = s->pi_RangeInfo;
    // NormaliseRangeInPlace has no range parameters and reads the marked range, so it is replaced
    // for the call.
    s->pi_RangeInfo.ri_Left = a.start;
    s->pi_RangeInfo.ri_Right = a.end;
    result = NormaliseRangeInPlace(s, peak, mode);
    s->pi_RangeInfo = marked;
  }
  // No range and failure, 0 and -1, both become 0 for the caller.
  return result > 0 ? 1 : 0;
}

namespace {
NormaliseDialogStep& DialogStep() {
  static NormaliseDialogStep step;
  return step;
}
}  // namespace

// Hands back the previous step so that a caller can install its own for a while and restore the
// old one.
NormaliseDialogStep SetNormaliseDialogStep(NormaliseDialogStep step) {
  NormaliseDialogStep old = std::move(DialogStep());
  DialogStep() = std::move(step);
  return old;
}

namespace {
// The peak, relative to full scale and with each object's gain, of what a
// wave view plays in [left, right): the parts of its objects inside the
// range, read from their sources. A view selects no objects, so the
// selection cannot stand for it.
double MeasureViewRangePeak(ProjektInfo* view, int64_t left, int64_t right, int32_t channelMode) {
  double peak = 0.0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (!IsUsableObjectSource(o)) continue;
      // Cuts the object to the range and carries the cut over to its source. An object at 1000 to
      // 3000 with source offset 500, in a range of 2000 to 4000, is heard from 2000 to 3000 and so
      // measured at 1500 to 2500.
      const int64_t from = std::max(left, o->ple_StartZeit);
      const int64_t to = std::min(right, o->ple_EndZeit);
      if (from >= to) continue;
      const int64_t start = o->ple_SourceOffset + (from - o->ple_StartZeit);
      const int64_t end = std::min(o->ple_SourceEnd, o->ple_SourceOffset + (to - o->ple_StartZeit));
      if (start >= end) continue;
      const double full = std::max<int32_t>(o->ple_SI->si_MaxValue, 1);
      peak = std::max(peak, MeasurePeakLevel(o->ple_PI, o->ple_SI, start, end, channelMode, 0) / full *
                                (o->ple_Gain / static_cast<double>(kObjectGainUnity)));
    }
  return peak;
}
}  // namespace

// Returns 1 when the caller has to process the samples of a wave or view range. 0 means that
// nothing is left to do: the object gains were handled here, the material was silent or the dialog
// step declined.
int RunNormaliseDialog(ProjektInfo* project, PlayListEntry* object, int32_t channelMode) {
  if (project == nullptr) return 0;
  double peak = 0.0;
  const bool wave = project->pi_Kind == kProjektWave;
  // A view without a given object normalises its marked range (or all of
  // it) as a wave project does: the run renders that range and goes on.
  const bool viewRange = !wave && (project->pi_Flags & kPiWaveView) && object == nullptr;
  if (viewRange) {
    int64_t left = 0, right = 0;
    MarkedRangeOrAll(project, &left, &right);
    // The dialog step receives object peaks in gain units, so full scale appears as
    // kObjectGainUnity; a wave project's peak stays on the native scale.
    peak = MeasureViewRangePeak(project, left, right, channelMode) * kObjectGainUnity;
  } else if (wave) {
    // An empty range stands for the whole project, as the caller processes it.
    int64_t left = 0, right = 0;
    MarkedRangeOrAll(project, &left, &right);
    peak = MeasureProjektPeak(project, left, right, channelMode);
  } else if ((project->pi_Flags & kPiWaveView) && object != nullptr) {
    peak = MeasureObjectPeak(project, object, 1, channelMode) * kObjectGainUnity;
  } else {
    peak = MeasureSelectedObjectsPeak(project, 1, channelMode) * kObjectGainUnity;
  }
  if (peak <= 0.0) {
    ShowMessageText(ResString(kOnlyZerosTextId, kOnlyZerosText).c_str(), 0x10);
    return 0;
  }
  // Without an installed step the run goes on unasked, with the settings as they are.
  if (DialogStep() && !DialogStep()(project, object, peak)) return 0;
  if (wave || viewRange) return 1;
  // Used only after the dialog step, so choices it wrote to the settings apply.
  // NormalizeObjectVolumes measures again itself and does not use the peak shown.
  const NormaliseSettings& set = GetNormaliseSettings();
  NormalizeObjectVolumes(project, object, channelMode, set.targetPercent / 100.0, set.eachPartSeparately ? 1 : 0,
                         set.allObjects ? 1 : 0);
  return 0;
}

// Brings four-byte samples from the 2^23 scale down to 1.0 as full scale: 4194304 becomes 0.5.
// Nothing records that this was done, so a second call would scale the values down again.
bool RescaleFloatProjekt(ProjektInfo* wave) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return false;
  SampleInfo* first = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  // The first track's format is taken for the whole project.
  if (first == nullptr || first->si_Width != 4 || (first->si_Bits != 24 && first->si_Bits != 32)) return false;
  ProcessRunFlag.store(1);
  bool ok = true;
  for (SampleInfo* s = first; s && ok; s = ListNextAs(s)) {
    if (s->si_Size == 0) continue;
    KernelCursor cursor(s, 0, s->si_Size, edit_detail::KernelWriteMode(s), kSearchMaximumTextId, 0, 0);
    VPointer* vp = cursor.get();
    if (vp == nullptr) return false;
    for (int64_t i = 0; i < s->si_Size; ++i) {
      if (cursor.Lost()) {
        ok = false;
        break;
      }
      WriteVPointerSample(vp, PeekVPointerSample(vp) * static_cast<float>(1.0 / kFloatNativeScale));
    }
  }
  // The stored peaks still describe the old scale and have to be rebuilt before the redraw.
  BuildUpperPeakLevels(wave, 0, 0, 0);
  ++wave->pi_ChangeCount;
  RedrawVipsUsingProjekt(wave, 0);
  return ok;
}

}  // namespace rx
