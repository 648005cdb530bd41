/*
 * Measures the mean of sample values over a span and removes it by adding its negative. Stereo
 * tracks interleave their channels, so frame positions are doubled and a step of 2 visits one
 * channel. Measuring for display runs on a worker thread that publishes its results in shared
 * fields, while removal runs in the caller as one range edit with undo. Both use the same mean
 * routine, but they stop on different flags.
 */
#include "engine/edit/dc_offset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "engine/edit/range_walk.h"
#include "engine/playback/object_positions.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

bool Stopped(const std::atomic<bool>* stop) {
  // A caller's own flag replaces ProcessRunFlag, so the worker is stopped only through its own
  // stop_; without one, a ProcessRunFlag of 0 means stop.
  return stop != nullptr ? stop->load() : ProcessRunFlag.load() == 0;
}

using edit_detail::Channels;

}  // namespace

DcOffsetSettings& GetDcOffsetSettings() {
  static DcOffsetSettings settings;
  return settings;
}

bool SetDcThreshold(DcOffsetSettings* settings, double db) {
  // Written as a negated comparison so that NaN is refused along with 0 and positive levels; the
  // old threshold then stays.
  if (settings == nullptr || !(db < 0.0)) return false;
  settings->thresholdDb = static_cast<float>(db);
  return true;
}

// Converts a level below full scale to a 16-bit sample value: -60 dB gives 0.001 x 32767, about
// 32.8.
double DcThresholdValue(double db) { return std::pow(10.0, db * 0.05) * 32767.0; }

std::string FormatDcOffset(double offset) {
  // Offsets up to half a 16-bit step count as none, which also keeps zero away from the logarithm;
  // NaN lands here too. The sign is dropped, so 328 and -328 both show "-40.0 dB".
  if (!(std::fabs(offset) > 0.5)) return "---";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", 20.0 * std::log10(std::fabs(offset) / 32767.0));
  return text;
}

// Here from and to count single values, not frames. Bad arguments, an empty span or a failed
// cursor give 0.0, which a caller can't tell from a true mean of zero.
double MeasureMean(SampleInfo* track, int64_t from, int64_t to, int step, ProgressReporter* progress,
                   const std::atomic<bool>* stop, std::atomic<int64_t>* counter) {
  if (track == nullptr || step < 1) return 0.0;
  to = std::min(to, track->si_Size);
  if (to - from <= 0 || from < 0) return 0.0;
  VPointer* vp = CreateVPointerAuto(track, from, 0, __FILE__, __LINE__, 1);
  if (vp == nullptr) return 0.0;
  double sum = 0.0;
  int64_t n = 0;
  for (int64_t i = from; i < to; i += step) {
    if (Stopped(stop) || vp->vp_Current == nullptr) break;
    sum += ReadVPointerSample16(vp);
    // The read has moved the cursor by one value, so the other channel's value is skipped to stay
    // in step with i. After the last value of the span there is nothing to skip.
    if (step == 2 && i + 1 < to) SkipVPointerSample(vp);
    if (counter != nullptr) counter->fetch_add(1);
    // Reports once per 4096 values to keep the cost out of the loop.
    if (progress != nullptr && (++n & 4095) == 0) progress->Update(i);
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  // Divided by the values of the span: for the second channel of a stereo
  // span that is one value fewer than the span over two, rounded up.
  const int64_t values = (to - from + step - 1) / step;
  return sum / static_cast<double>(values);
}

KernelResult AddOffsetToSamples(SampleInfo* track, int64_t first, int64_t count, double offset, int step,
                                ProgressReporter* progress) {
  if (track == nullptr || step < 1) return KernelResult::kFailed;
  // As with the mean, first and count are in single values. A span cut to nothing by the track's
  // end counts as done, not as a failure.
  count = std::min(count, track->si_Size - first);
  if (count <= 0 || first < 0) return KernelResult::kDone;
  VPointer* vp = CreateVPointerAuto(track, first, edit_detail::KernelWriteMode(track), __FILE__, __LINE__, 1);
  if (vp == nullptr) return KernelResult::kFailed;
  KernelResult result = KernelResult::kDone;
  int64_t n = 0;
  for (int64_t i = 0; i < count; i += step) {
    if (ProcessRunFlag.load() == 0) {
      result = KernelResult::kStopped;
      break;
    }
    if (vp->vp_Current == nullptr) {
      result = KernelResult::kFailed;
      break;
    }
    // Peek leaves the cursor in place, so the write lands on the value just read and then moves
    // on.
    WriteVPointerSample16(vp, static_cast<float>(PeekVPointerSample16(vp) + offset));
    if (step == 2 && i + 1 < count) SkipVPointerSample(vp);
    if (progress != nullptr && (++n & 4095) == 0) progress->Update(first + i);
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  return result;
}

// ---- the measuring worker ------------------------------------------------------------

ProjektInfo* DcMeasurementTarget(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind == kProjektWave) return project;
  if ((project->pi_Flags & kPiWaveView) != 0) {
    // A wave view measures the source of its first track's first object.
    const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    for (PlayListEntry* o = first ? ListFirstAs<PlayListEntry>(&first->si_Objects) : nullptr; o; o = ListNextAs(o)) {
      // Entries of other kinds are passed over; a view without any object gives null.
      if (o->ple_Kind == kEntryObject) return o->ple_PI;
    }
    return nullptr;
  }
  // Without a selected object the arrangement itself is the target: the
  // measurement, which reads wave projects only, then ends at once.
  const PlayListEntry* selected = FindSelectedTrackObject(project, nullptr, 0);
  return selected != nullptr ? selected->ple_PI : project;
}

// For a wave view, first and end are rewritten from arrangement to source positions and must not
// be null; for other projects they stay as they are.
ProjektInfo* DcMeasurementSpan(ProjektInfo* project, int64_t* first, int64_t* end) {
  if (project == nullptr || project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) == 0)
    return DcMeasurementTarget(project);
  const SampleInfo* track = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // The object under the range's start, else the first one (as the target).
  const PlayListEntry* object = nullptr;
  for (PlayListEntry* o = track ? ListFirstAs<PlayListEntry>(&track->si_Objects) : nullptr; o; o = ListNextAs(o)) {
    if (o->ple_Kind != kEntryObject) continue;
    if (object == nullptr) object = o;
    if (o->ple_StartZeit <= *first && *first < o->ple_EndZeit) {
      object = o;
      break;
    }
  }
  if (object == nullptr) return nullptr;
  // The range is clipped to the object and then shifted into its source. For an object from 1000
  // to 5000 with source offset 200, the range 1500 to 6000 becomes 700 to 4200. Without overlap
  // both become 0, and Start treats that empty span as finished.
  const int64_t a = std::max(*first, object->ple_StartZeit), b = std::min(*end, object->ple_EndZeit);
  if (b <= a) {
    *first = *end = 0;
  } else {
    *first = a - object->ple_StartZeit + object->ple_SourceOffset;
    *end = b - object->ple_StartZeit + object->ple_SourceOffset;
  }
  return object->ple_PI;
}

void DcMeasurement::Start(ProjektInfo* project, int64_t first, int64_t end) {
  // The earlier worker must be joined before the fields are reset, since it may still write to
  // them, and because assigning to a running std::thread ends the program.
  Stop();
  stop_ = false;
  finished_ = false;
  left_ = 0.0;
  right_ = 0.0;
  counter_ = 0;
  expected_ = 0;
  if (project == nullptr || project->pi_Kind != kProjektWave || first >= end) {
    finished_ = true;
    return;
  }
  // The number of values the worker is to count: 100 frames of a stereo track make 200, one pass
  // of 100 for each channel.
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s))
    expected_ += (end - first) * Channels(s);
  // The worker keeps the raw project pointer, so the project has to stay alive until the run has
  // finished or Stop has returned.
  worker_ = std::thread([this, project, first, end] { Run(project, first, end); });
}

void DcMeasurement::Stop() {
  stop_ = true;
  // Waits for the worker to leave its loop. Calling it again, or before any Start, does nothing
  // more than set the flag.
  if (worker_.joinable()) worker_.join();
}

void DcMeasurement::Run(ProjektInfo* project, int64_t first, int64_t end) {
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && !stop_.load();
       s = ListNextAs(s), ++index) {
    // The first mono track supplies the left result and a later one the right, so two mono tracks
    // read like a stereo pair.
    if (Channels(s) == 1) {
      const double m = MeasureMean(s, first, end, 1, nullptr, &stop_, &counter_);
      (index == 0 ? left_ : right_).store(m);
    } else {
      // Frames 100 to 200 become values 200 to 400 for the left channel and 201 to 400 for the
      // right.
      left_.store(MeasureMean(s, 2 * first, 2 * end, 2, nullptr, &stop_, &counter_));
      right_.store(MeasureMean(s, 2 * first + 1, 2 * end, 2, nullptr, &stop_, &counter_));
    }
  }
  // Set last, when the results are already stored; a stopped run sets it as well.
  finished_ = true;
}

// ---- removal ---------------------------------------------------------------------------

EditOutcome RemoveDCOffset(ProjektInfo* project, int64_t first, int64_t end, const DcOffsetSettings& settings) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return EditOutcome::kNothing;
  if (first == end) {
    ShowNeedsRangeMessage();
    return EditOutcome::kNothing;
  }
  // A range given backwards is accepted; only an empty one brings up the message.
  if (first > end) std::swap(first, end);
  first = std::max<int64_t>(first, 0);
  end = std::min(end, project->pi_Length);
  // A span that lies outside the project changes nothing: no undo step and
  // no change are recorded for it.
  if (first >= end) return EditOutcome::kNothing;
  const double t = DcThresholdValue(settings.thresholdDb);
  RangeEditRun run(project, first, end);
  // Has to succeed before any sample is written.
  if (!run.Begin(end, kUndoFunctionDcOffset)) return run.Outcome();
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s)) {
    ProgressReporter progress;
    const int64_t frames = end - first;
    progress.Start(0, (Channels(s) == 2 ? 4 : 2) * frames, kDcRemoveProgressTextId, 2);
    if (Channels(s) == 1) {
      const double m = MeasureMean(s, first, end, 1, &progress);
      // With a threshold of -60 dB (about 32.8), a mean of 40 is removed by adding -40, while a
      // mean of 30 leaves the track alone.
      if (std::fabs(m) > t) run.Note(AddOffsetToSamples(s, first, frames, -m, 1, &progress));
    } else {
      double l = MeasureMean(s, 2 * first, 2 * end, 2, &progress);
      double r = MeasureMean(s, 2 * first + 1, 2 * end, 2, &progress);
      // With means of 120 and 50 both channels are lowered by 50 and the left keeps 70. The
      // threshold is then tested against that shared value, so a small mean in one channel can
      // leave both unchanged.
      if (!settings.stereoSeparate) {
        // Both channels take the offset of the smaller magnitude.
        const double joint = std::fabs(r) >= std::fabs(l) ? l : r;
        l = r = joint;
      }
      if (std::fabs(l) > t) run.Note(AddOffsetToSamples(s, 2 * first, 2 * frames, -l, 2, &progress));
      // Checked again because the left pass may have been stopped or failed. The count is one less
      // since the span starts one value later: 5 frames give 9, covering values 1, 3, 5, 7 and 9.
      if (run.GoOn() && std::fabs(r) > t)
        run.Note(AddOffsetToSamples(s, 2 * first + 1, 2 * frames - 1, -r, 2, &progress));
    }
    progress.EndAndWait();
  }
  return run.Finish();
}

}  // namespace rx
