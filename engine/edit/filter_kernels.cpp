/*
 * Runs band-pass, low-pass and high-pass filters in place over a project's marked range. A command
 * checks project and range, lets an optional dialog step adjust the shared settings, and then
 * filters either the wave itself under an undo step or, for a wave view, a rendered copy. Each
 * kernel designs fresh filter records and passes the samples through them with a per-value lambda.
 * Selected passes run one after the other on the same samples, so a later filter works on the
 * output of the earlier one.
 */
#include "engine/edit/filter_kernels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/failure.h"
#include "engine/edit/range_walk.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"

namespace rx {

namespace {

constexpr double kPi = 3.14159265358979;

// A frequency the filters can take: 1 Hz up to half the rate. What is no
// number at all counts as the lowest, as clamping would hand it on.
double Frequency(double fs, double f) {
  if (std::isnan(f)) return 1.0;
  // The inner maximum keeps the upper bound from dropping below the lower one at rates under 2 Hz,
  // where std::clamp would be undefined.
  return std::clamp(f, 1.0, std::max(1.0, fs / 2.0));
}

// The cut lies far above the subnormal range of a double, so a feedback tail dying away in silence
// ends at zero instead of crawling through subnormal values, which many processors handle slowly.
double Flush(double v) { return std::fabs(v) < 1e-200 ? 0.0 : v; }

bool Filterable(const SampleInfo* s) { return s != nullptr && (s->si_Width == 1 || s->si_Width == 2); }

template <class Op>
KernelResult Walk(SampleInfo* s, int64_t first, int64_t end, int trackIndex, int trackCount, Op op) {
  return edit_detail::WalkInPlace(s, first, end, 0, kFilterProgressTextId, trackIndex, trackCount, op, [] {});
}

}  // namespace

FilterSettings& GetFilterSettings() {
  static FilterSettings settings;
  return settings;
}

// Builds a two-pole resonator: b2 is the squared pole radius, so a narrower width brings it closer
// to 1 and the ringing lasts longer. At 44100 Hz a width of 100 Hz gives b2 of about 0.986. A null
// record or a rate that is not positive leaves everything untouched; otherwise the history is
// cleared too.
void DesignBandPass(BandPassRecord* r, double fs, double centre, double width) {
  if (r == nullptr || !(fs > 0)) return;
  centre = Frequency(fs, centre);
  width = Frequency(fs, width);
  r->centre = centre;
  r->width = width;
  r->b2 = std::exp(-2.0 * kPi * width / fs);
  r->b1 = -4.0 * r->b2 / (r->b2 + 1.0) * std::cos(2.0 * kPi * centre / fs);
  // Gain normalised for the power of white noise.
  const double p = ((1.0 + r->b2) * (1.0 + r->b2) - r->b1 * r->b1) * (1.0 - r->b2) / (1.0 + r->b2);
  // In exact arithmetic p is not negative; the maximum catches rounding when b2 is close to 1,
  // which would otherwise make the root NaN and spread through the feedback.
  r->c1 = std::sqrt(std::max(0.0, p));
  r->y1 = r->y2 = 0.0;
}

void DesignLowPass(LowPassRecord* r, double fs, double f) {
  if (r == nullptr || !(fs > 0)) return;
  f = Frequency(fs, f);
  r->frequency = f;
  r->omega = 2.0 * kPi * f / fs;
  r->a = std::exp(2.0 * kPi * f / (fs * fs));
  r->y = 0.0;
}

void DesignHighPass(HighPassRecord* r, double fs, double f) {
  if (r == nullptr || !(fs > 0)) return;
  f = Frequency(fs, f);
  r->frequency = f;
  r->omega = 2.0 * kPi * f / fs;
  r->a = std::exp(-2.0 * kPi * f / (fs * fs));
  r->y1 = r->x1 = 0.0;
}

KernelResult BandPassSample(SampleInfo* s, int64_t first, int64_t end, int trackIndex, int trackCount,
                            double fs, const FilterSettings& settings) {
  if (!Filterable(s)) return KernelResult::kDone;
  BandPassRecord r[2];
  for (BandPassRecord& one : r) DesignBandPass(&one, fs, settings.bandPassCenter, settings.bandPassWidth);
  return Walk(s, first, end, trackIndex, trackCount, [&](float x, int c) {
    BandPassRecord& q = r[c];
    const double v = Flush(q.c1 * x - q.b1 * q.y1 - q.b2 * q.y2);
    // The older value has to move down before y1 is overwritten, or both history slots would hold
    // the new output.
    q.y2 = q.y1;
    q.y1 = v;
    return edit_detail::ToTrackValue(s, v);
  });
}

KernelResult LowPassSample(SampleInfo* s, int64_t first, int64_t end, int trackIndex, int trackCount,
                           double fs, const FilterSettings& settings) {
  if (!Filterable(s)) return KernelResult::kDone;
  LowPassRecord r[2];
  for (LowPassRecord& one : r) DesignLowPass(&one, fs, settings.lowPassCenter);
  const double hi = s->si_MaxValue, lo = s->si_MinValue;
  return Walk(s, first, end, trackIndex, trackCount, [&](float x, int c) {
    LowPassRecord& q = r[c];
    double y = (q.omega * x + q.a * q.y) * 0.8;
    // The clamp comes before the value enters the history, so an overshoot cannot build up there.
    // With omega 1.57 and a near 1, a steady input of 20000 gives about 25100 and then 45200
    // unless hi cuts it.
    y = Flush(std::max(lo, std::min(hi, y)));
    q.y = y;
    return edit_detail::ToTrackValue(s, y);
  });
}

KernelResult HighPassSample(SampleInfo* s, int64_t first, int64_t end, int trackIndex, int trackCount,
                            double fs, const FilterSettings& settings) {
  if (!Filterable(s)) return KernelResult::kDone;
  HighPassRecord r[2];
  for (HighPassRecord& one : r) DesignHighPass(&one, fs, settings.highPassCenter);
  const double hi = s->si_MaxValue, lo = s->si_MinValue;
  return Walk(s, first, end, trackIndex, trackCount, [&](float x, int c) {
    HighPassRecord& q = r[c];
    // A constant input cancels against x1, leaving only the decaying y1: with a near 1, a steady
    // 1000 gives 800, then 640, then 512. x1 must therefore still hold the previous input here and
    // is replaced afterwards.
    double y = std::max(lo, Flush(std::min(hi, (q.y1 - q.x1 + x) * q.a * 0.8)));
    q.y1 = y;
    q.x1 = x;
    return edit_detail::ToTrackValue(s, y);
  });
}

namespace {

bool IsWaveView(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

// The filters over frames [left, right) of a wave project, each a pass of
// its own; takeUndo false for the rendered copy of a view.
EditOutcome FilterFrames(ProjektInfo* project, int64_t left, int64_t right, const FilterSettings& settings,
                         bool takeUndo) {
  RangeEditRun run(project, left, right);
  if (!run.Begin(right, kUndoFunctionFilter, takeUndo)) return run.Outcome();
  const double fs = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int count = edit_detail::TrackCount(project);
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s)) {
    const int64_t c = edit_detail::Channels(s);
    // Frames become interleaved value indexes: with two channels, frames 100 to 200 are values 200
    // to 400.
    const int64_t a = c * left, b = c * right;
    // GoOn() is asked again before each pass, so once a noted result ends the run, the remaining
    // filters and tracks are skipped.
    if (run.GoOn() && (settings.passSelect & kPassBand))
      run.Note(BandPassSample(s, a, b, index, count, fs, settings));
    if (run.GoOn() && (settings.passSelect & kPassLow))
      run.Note(LowPassSample(s, a, b, index, count, fs, settings));
    if (run.GoOn() && (settings.passSelect & kPassHigh))
      run.Note(HighPassSample(s, a, b, index, count, fs, settings));
    ++index;
  }
  return run.Finish();
}

// A wave view: its marked range rendered into a wave of its own and
// filtered there; the view takes its snapshot afterwards. The viewed file
// changes only when the view is saved.
EditOutcome FilterWaveView(ProjektInfo* view, const FilterSettings& settings) {
  periphery::RenderedRange r;
  constexpr uint32_t kOwnRender = periphery::kRenderWriteProtected | periphery::kRenderAlways;
  if (!periphery::RenderRangeToNewWave(view, kOwnRender, &r, -1, -1) || r.source == nullptr || r.end <= r.start)
    return EditOutcome::kNothing;
  const EditOutcome o = FilterFrames(r.source, r.start, r.end, settings, false);
  ++view->pi_ChangeCount;
  CreateUndoProjekt(view, kEffectActionTextId, 0, 0, 0);
  return o;
}

bool CanFilter(const ProjektInfo* p) {
  return p != nullptr && (p->pi_Kind == kProjektWave || IsWaveView(p)) && p->pi_Length > 0;
}

}  // namespace

EditOutcome FilterRange(ProjektInfo* project, const FilterSettings& settings) {
  if (!CanFilter(project)) return EditOutcome::kNothing;
  if (project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return EditOutcome::kNothing;
  }
  if (IsWaveView(project)) return FilterWaveView(project, settings);
  int64_t left = 0, right = 0;
  MarkedRangeOrAll(project, &left, &right);
  return FilterFrames(project, left, right, settings, true);
}

namespace {
FilterDialogStep& DialogStep() {
  static FilterDialogStep step;
  return step;
}
}  // namespace

// Hands back the previous step, so a caller can install its own for a while and then restore the
// old one.
FilterDialogStep SetFilterDialogStep(FilterDialogStep step) {
  FilterDialogStep old = std::move(DialogStep());
  DialogStep() = std::move(step);
  return old;
}

EditOutcome RunFilterCommand(ProjektInfo* project) {
  if (!CanFilter(project)) return EditOutcome::kNothing;
  // FilterRange makes the same test, but here it has to come before the dialog step, so that no
  // dialog is run for a project without a range.
  if (project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return EditOutcome::kNothing;
  }
  if (DialogStep() && !DialogStep()(project)) return EditOutcome::kNothing;
  // The settings are fetched after the dialog step, so changes it made to the shared instance take
  // effect in this run.
  return FilterRange(project, GetFilterSettings());
}

}  // namespace rx
