/*
 * Keeps the analysis, filter and output curves of three sets consistent, so that an edit to one of
 * them is carried into the others. The set operations take a FilterCurveSets view and change
 * nothing when a needed array is missing; the Offline functions build that view from the shared
 * working block and call them. Inverting the filter and copying the analysis can raise the output,
 * so both end in the gain limit. Beside this stand a snapshot of the settings for the repaint test
 * and the arrays a DSP engine owns.
 */
#include "effects/dsp/offline_curve_ops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "effects/compute/magnitude_curves.h"

namespace {

// The settings as last recorded. Scroll positions are held as whole numbers while the current ones
// are floats, so a position of 1.5 is held as 1 and compares as changed.
struct Snapshot {
  int32_t Resolution = 0;
  int16_t Analyse_Precision = 0, Drawmode = 0, Freq_lin_vs_log = 0, dB_lin_vs_log = 0;
  int16_t Scrollx = 0, Scrolly = 0;
  int16_t Zoomx = 0, Zoomy = 0;
  float Zoomy_Filter = 0.0f;
  int16_t Notes_vs_kHz = 0, Threshold = 0, Edit_Mode = 0, Max_Range = 0, Min_Range = 0, Channels = 0, Gitter = 0,
          Number_Figures = 0;
  int32_t Filter_Precision = 0;
  int16_t Analyse_Accuracy = 0, Anal_Frames = 0, Mode = 0, Morph_Mode = 0;
  float Vol = 0.0f;
  float absorption = 0.0f;
  int32_t inverse = 0;
  bool taken = false;
};

Snapshot& Snap() {
  static Snapshot s;
  return s;
}

bool Ready() {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  return b.allocated && b.inStatic != nullptr;
}

// Bins the operations may touch: half of `size`, never past the arrays.
int32_t Bins(int32_t size) { return std::clamp(size / 2, 0, OfflineBuffers().allocatedSize / 2); }
int32_t ViewBins() {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  // The view's size goes before the run's when it is set; 4096 gives 2048 bins if the arrays hold
  // that many.
  return Bins(b.viewResolution > 0 ? b.viewResolution : OfflineSettings().Resolution);
}
int32_t RunBins() { return Bins(OfflineSettings().Resolution); }

// A gain from an output and its analysis; an analysis of 0 (a set never
// analysed) keeps the gain rather than making it infinite.
float Ratio(float out, float in, float keep) { return in != 0.0f ? out / in : keep; }

float Mean(const float* v, int32_t n) {
  // Adds in double so that thousands of bins lose little to rounding.
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += v[i];
  return n > 0 ? static_cast<float>(s / n) : 0.0f;
}

double Sum(const float* v, int32_t n) {
  double s = 0.0;
  if (v != nullptr)
    for (int32_t i = 0; i < n; ++i) s += v[i];
  return s;
}

void ScaleToMean(float* v, int32_t n, float mean) {
  const float m = Mean(v, n);
  // No factor brings a mean of 0 to the target, so such a curve stays as it is.
  if (m == 0.0f) return;
  const float k = mean / m;
  for (int32_t i = 0; i < n; ++i) v[i] *= k;
}

}  // namespace

int32_t SpectralSettingsChanged() {
  const Snapshot& p = Snap();
  const OfflineSpectralSettings& s = OfflineSettings();
  // Without a snapshot there is nothing to compare with, so the answer is a change.
  if (!p.taken) return 1;
  const bool same = p.Resolution == s.Resolution && p.Analyse_Precision == s.Analyse_Precision &&
                    p.Drawmode == s.Drawmode && p.Freq_lin_vs_log == s.Freq_lin_vs_log &&
                    p.dB_lin_vs_log == s.dB_lin_vs_log && static_cast<float>(p.Scrollx) == s.Scrollx &&
                    static_cast<float>(p.Scrolly) == s.Scrolly && p.Zoomx == s.Zoomx && p.Zoomy == s.Zoomy &&
                    p.Zoomy_Filter == s.Zoomy_Filter && p.Notes_vs_kHz == s.Notes_vs_kHz &&
                    p.Threshold == s.Threshold && p.Edit_Mode == s.Edit_Mode && p.Max_Range == s.Max_Range &&
                    p.Min_Range == s.Min_Range && p.Channels == s.Channels && p.Gitter == s.Gitter &&
                    p.Number_Figures == s.Number_Figures && p.Filter_Precision == s.Filter_Precision &&
                    p.Analyse_Accuracy == s.Analyse_Accuracy && p.Anal_Frames == s.Anal_Frames &&
                    p.Mode == s.Mode && p.Morph_Mode == s.Morph_Mode && p.Vol == s.Vol &&
                    p.absorption == s.absorption && p.inverse == s.inverse;
  return same ? 0 : 1;
}

void TakeSpectralSettingsSnapshot() {
  Snapshot& p = Snap();
  const OfflineSpectralSettings& s = OfflineSettings();
  p.Resolution = s.Resolution;
  p.Analyse_Precision = s.Analyse_Precision;
  p.Drawmode = s.Drawmode;
  p.Freq_lin_vs_log = s.Freq_lin_vs_log;
  p.dB_lin_vs_log = s.dB_lin_vs_log;
  p.Scrollx = static_cast<int16_t>(s.Scrollx);
  p.Scrolly = static_cast<int16_t>(s.Scrolly);
  p.Zoomx = s.Zoomx;
  p.Zoomy = s.Zoomy;
  p.Zoomy_Filter = s.Zoomy_Filter;
  p.Notes_vs_kHz = s.Notes_vs_kHz;
  p.Threshold = s.Threshold;
  p.Edit_Mode = s.Edit_Mode;
  p.Max_Range = s.Max_Range;
  p.Min_Range = s.Min_Range;
  p.Channels = s.Channels;
  p.Gitter = s.Gitter;
  p.Number_Figures = s.Number_Figures;
  p.Filter_Precision = s.Filter_Precision;
  p.Analyse_Accuracy = s.Analyse_Accuracy;
  // With mode 0 the frame count of the last snapshot that had a mode stays.
  if (s.Mode != 0) p.Anal_Frames = s.Anal_Frames;
  p.Mode = s.Mode;
  p.Morph_Mode = s.Morph_Mode;
  p.Vol = s.Vol;
  p.absorption = s.absorption;
  p.inverse = s.inverse;
  p.taken = true;
}

// Leaves `taken` alone: before a first snapshot the test still answers 1, whatever is set here.
void SetSnapshotResolution(int32_t n) { Snap().Resolution = n; }

// ---- operations on any curve sets ----

bool FilterCurveSets::Complete() const {
  for (const Set& set : sets)
    if (set.in == nullptr || set.filter == nullptr || set.out == nullptr) return false;
  return true;
}

// Decibels of amplitude: 6 dB gives 10^0.3, about 1.995, and 0 dB gives 1.
float FilterCurveSets::VolumeGain() const { return std::pow(10.0f, volumeDb * 0.05f); }

void SmoothCurveInPlace(float* curve, float* scratch, int32_t n) {
  // The band smoothing may not read and write one array.
  std::copy(curve, curve + n, scratch);
  SmoothSpectrumGrowing(scratch, curve, nullptr, n, 8);
}

void ResetFilterSet(const FilterCurveSets& c) {
  const FilterCurveSets::Set& s = c.Current();
  if (s.in == nullptr || s.filter == nullptr || s.out == nullptr) return;
  // Bins from viewBins on keep their old values.
  for (int32_t i = 0; i < c.viewBins; ++i) {
    s.out[i] = s.in[i];
    s.filter[i] = 1.0f;
  }
}

// Edit modes other than 2 and 3 change nothing. The static set alone needs just its own three
// arrays, all sets need the nine.
void RecombineCurves(const FilterCurveSets& c, bool allSets) {
  if (allSets ? !c.Complete() : (c.sets[0].in == nullptr || c.sets[0].filter == nullptr || c.sets[0].out == nullptr))
    return;
  const int last = allSets ? 2 : 0;
  const float* staticFilter = c.sets[0].filter;
  if (c.editMode == 2) {
    for (int set = 0; set <= last; ++set) {
      const FilterCurveSets::Set& s = c.sets[set];
      for (int32_t i = 0; i < c.runBins; ++i) s.out[i] = s.filter[i] * s.in[i];
    }
  } else if (c.editMode == 3) {
    // The test of exactly 1.0 reads the static filter before any set
    // changes it.
    for (int32_t i = 0; i < c.runBins; ++i) {
      const bool flat = staticFilter[i] == 1.0f;
      for (int set = 0; set <= last; ++set) {
        const FilterCurveSets::Set& s = c.sets[set];
        // A flat static bin drops an edited output. Otherwise an output of 6 over an analysis of 3
        // gives a gain of 2, and an analysis of 0 keeps the old gain.
        if (flat) s.out[i] = s.in[i];
        else s.filter[i] = Ratio(s.out[i], s.in[i], s.filter[i]);
      }
    }
  }
}

// Sums are compared, not peaks: an output sum of 400 at volume gain 1 against a top of 300 gives k
// = 0.75, which scales the bins alike and keeps the curve's shape.
bool LimitSetGain(const FilterCurveSets& c, int set, const float* boundA, const float* boundB, double threshold) {
  if (set < 0 || set > 2) return false;
  const FilterCurveSets::Set& s = c.sets[set];
  if (s.in == nullptr || s.filter == nullptr || s.out == nullptr) return false;
  const int32_t n = c.viewBins;
  const float v = c.VolumeGain();
  double a = 0.0;
  // The volume gain is divided out first, so that a raised output volume alone is not limited away
  // again.
  for (int32_t i = 0; i < n; ++i) a += s.out[i] / v;
  const double top = std::max(Sum(boundA, n), Sum(boundB, n));
  // An output without level has no ratio to limit by.
  if (a <= 0.0 || top / a >= threshold) return false;
  const float k = static_cast<float>(top / a);
  for (int32_t i = 0; i < n; ++i) {
    s.out[i] *= k;
    s.filter[i] = Ratio(s.out[i], s.in[i], s.filter[i]);
  }
  return true;
}

// The filter becomes the analysis itself, so in the bins copied the output is its square: an
// analysis of 3 gives a filter of 3 and an output of 9. The other sets keep their filters.
void CopyAnalysisIntoFilter(const FilterCurveSets& c, bool allSets) {
  if (allSets ? !c.Complete() : (c.sets[0].in == nullptr || c.sets[0].filter == nullptr || c.sets[0].out == nullptr))
    return;
  const FilterCurveSets::Set& current = c.Current();
  // Without allSets a current start or end set is left alone, yet the static output is still
  // recombined below.
  if (allSets || &current == &c.sets[0])
    for (int32_t i = 0; i < c.viewBins; ++i) current.filter[i] = current.in[i];
  for (int set = 0; set <= (allSets ? 2 : 0); ++set) {
    const FilterCurveSets::Set& s = c.sets[set];
    for (int32_t i = 0; i < c.runBins; ++i) s.out[i] = s.in[i] * s.filter[i];
  }
}

// ---- the offline working block ----

FilterCurveSets OfflineFilterCurves() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& st = OfflineSettings();
  FilterCurveSets c;
  if (!Ready()) return c;  // no arrays: every operation does nothing
  c.sets[0] = {b.inStatic, b.filterStatic, b.outStatic};
  c.sets[1] = {b.inStart, b.filterStart, b.outStart};
  c.sets[2] = {b.inEnd, b.filterEnd, b.outEnd};
  c.resolution = st.Resolution;
  c.viewBins = ViewBins();
  c.runBins = RunBins();
  c.mode = st.Mode;
  c.editMode = st.Edit_Mode;
  c.volumeDb = st.Vol;
  return c;
}

void OfflineResetFilterSet() { ResetFilterSet(OfflineFilterCurves()); }

void OfflineRecombineCurves() { RecombineCurves(OfflineFilterCurves(), true); }

void OfflineRecombineStaticCurve() { RecombineCurves(OfflineFilterCurves(), false); }

void OfflineInvertFilter() {
  if (!Ready()) return;
  const FilterCurveSets c = OfflineFilterCurves();
  const FilterCurveSets::Set& s = c.Current();
  for (int32_t i = 0; i < c.viewBins; ++i) {
    // A gain of 0 has no reciprocal and stays 0; 0.5 becomes 2.
    if (s.filter[i] != 0.0f) s.filter[i] = 1.0f / s.filter[i];
    s.out[i] = s.in[i] * s.filter[i];
  }
  // Reciprocals of small gains can lift the output far above the analysis, hence the limit at the
  // end.
  OfflineLimitFilterGain();
}

void OfflineLimitFilterGain() {
  if (!Ready()) return;
  const FilterCurveSets c = OfflineFilterCurves();
  // The bound is that of the static and end analyses whichever set is
  // limited, and an output exactly at it is left alone.
  (void)LimitSetGain(c, c.mode == 2 ? 1 : c.mode == 3 ? 2 : 0, c.sets[0].in, c.sets[2].in, 1.0);
}

// Works on copies and writes result in the last step only. So result may be the same array as
// target, as OfflineMatchAllSets passes it, and it stays unchanged on failure.
bool OfflineSpectrumRatio(const float* target, const float* analysis, float* result) {
  const int32_t size = OfflineSettings().Resolution;
  const int32_t n = RunBins();
  if (target == nullptr || analysis == nullptr || result == nullptr || n < 4) return false;
  std::vector<float> copy, goal, scratch;
  try {
    copy.assign(static_cast<size_t>(size), 0.0f);
    goal.assign(static_cast<size_t>(size), 0.0f);
    scratch.assign(static_cast<size_t>(size), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::copy(analysis, analysis + n, copy.begin());
  std::copy(target, target + n, goal.begin());
  // Both curves are brought to one mean before they are divided, so the ratio compares their
  // shapes and not their levels.
  ScaleToMean(copy.data(), n, 10000.0f);
  ScaleToMean(goal.data(), n, 10000.0f);
  // The smoothing takes the full N, not the n bins in use; assign has set the values past n to 0.
  SmoothCurveInPlace(copy.data(), scratch.data(), size);
  SmoothCurveInPlace(goal.data(), scratch.data(), size);
  std::vector<float>& r = goal;
  // r is goal under another name. This works because a bin is read before it is overwritten and no
  // bin reads another.
  for (int32_t i = 0; i < n; ++i) r[i] = Ratio(goal[i], copy[i], 1.0f);
  // The second smoothing copies all N values, so those past the n ratios are cleared first.
  std::fill(r.begin() + n, r.end(), 0.0f);
  SmoothCurveInPlace(r.data(), scratch.data(), size);
  ScaleToMean(r.data(), n, 1.0f);
  std::copy(r.begin(), r.begin() + n, result);
  return true;
}

// A filter is both target and result here, so it is replaced by its own ratio to the analysis and
// a second call divides once more. A set that fails keeps its filter while the others go on.
void OfflineMatchAllSets() {
  if (!Ready()) return;
  OfflineSpectralBuffers& b = OfflineBuffers();
  (void)OfflineSpectrumRatio(b.filterStatic, b.inStatic, b.filterStatic);
  (void)OfflineSpectrumRatio(b.filterStart, b.inStart, b.filterStart);
  (void)OfflineSpectrumRatio(b.filterEnd, b.inEnd, b.filterEnd);
}

void OfflineApplyFilterVolume() {
  if (!Ready()) return;
  OfflineSpectralBuffers& b = OfflineBuffers();
  const FilterCurveSets c = OfflineFilterCurves();
  const float g = c.VolumeGain();
  // Takes out the gain applied last time before the new one goes in: from 2 to 4 the filters are
  // multiplied by 0.5 and by 4, a net 2. A stored level of 0 counts as none.
  const float undo = b.appliedLevel != 0.0f ? 1.0f / b.appliedLevel : 1.0f;
  for (const FilterCurveSets::Set& s : c.sets) {
    for (int32_t i = 0; i < c.viewBins; ++i) {
      s.filter[i] = s.filter[i] * undo * g;
      s.out[i] = s.in[i] * s.filter[i];
    }
  }
  // The next call divides by this; without it repeated calls would multiply their gains together.
  b.appliedLevel = g;
}

void FilterFromAnalysis() {
  if (!Ready()) return;
  // All three outputs are recombined, but only the current set's filter is replaced and then
  // limited.
  CopyAnalysisIntoFilter(OfflineFilterCurves(), true);
  OfflineLimitFilterGain();
}

// ---- a DSP engine's arrays ----

FilterCurveStore* MakeFilterCurveArrays(int32_t size) {
  if (size <= 0) return nullptr;
  auto* store = new (std::nothrow) FilterCurveStore;
  if (store == nullptr) return nullptr;
  store->size = size;
  float** arrays[] = {&store->outStatic, &store->inStart, &store->filterStart, &store->outStart,
                      &store->inEnd,     &store->filterEnd, &store->outEnd,     &store->ownFilter};
  for (float** a : arrays) {
    *a = new (std::nothrow) float[static_cast<size_t>(size)]();
    if (*a == nullptr) {
      // A half-made store can be released: its pointers start null, and delete[] on null does
      // nothing.
      ReleaseFilterCurveArrays(store);
      return nullptr;
    }
  }
  // A filter of 0 would mute the signal, so the filters start at 1; the other arrays keep the
  // zeros of their allocation.
  for (float* flat : {store->filterStart, store->filterEnd, store->ownFilter}) std::fill(flat, flat + size, 1.0f);
  return store;
}

void ReleaseFilterCurveArrays(FilterCurveStore* store) {
  if (store == nullptr) return;
  for (float* a : {store->outStatic, store->inStart, store->filterStart, store->outStart, store->inEnd,
                   store->filterEnd, store->outEnd, store->ownFilter})
    delete[] a;
  delete store;
}
