#include "effects/dsp/offline_curve_ops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "effectui/compute/magnitude_curves.h"

namespace {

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

struct Set {
  float* in;
  float* filter;
  float* out;
};

Set CurrentSet() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  switch (OfflineSettings().Mode) {
    case 2:
      return {b.inStart, b.filterStart, b.outStart};
    case 3:
      return {b.inEnd, b.filterEnd, b.outEnd};
    default:
      return {b.inStatic, b.filterStatic, b.outStatic};
  }
}

Set AllSets(int i) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (i == 1) return {b.inStart, b.filterStart, b.outStart};
  if (i == 2) return {b.inEnd, b.filterEnd, b.outEnd};
  return {b.inStatic, b.filterStatic, b.outStatic};
}

bool Ready() {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  return b.allocated && b.inStatic != nullptr;
}

// Bins the operations may touch: half of `size`, never past the arrays.
int32_t Bins(int32_t size) { return std::clamp(size / 2, 0, OfflineBuffers().allocatedSize / 2); }
int32_t ViewBins() {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  return Bins(b.viewResolution > 0 ? b.viewResolution : OfflineSettings().Resolution);
}
int32_t RunBins() { return Bins(OfflineSettings().Resolution); }

// A gain from an output and its analysis; an analysis of 0 (a set never
// analysed) keeps the gain rather than making it infinite.
float Ratio(float out, float in, float keep) { return in != 0.0f ? out / in : keep; }

float Mean(const float* v, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += v[i];
  return n > 0 ? static_cast<float>(s / n) : 0.0f;
}

void ScaleToMean(float* v, int32_t n, float mean) {
  const float m = Mean(v, n);
  if (m == 0.0f) return;
  const float k = mean / m;
  for (int32_t i = 0; i < n; ++i) v[i] *= k;
}

// The band smoothing in place (it may not read and write one array).
void SmoothInPlace(float* v, float* scratch, int32_t size) {
  std::copy(v, v + size, scratch);
  SmoothSpectrumGrowing(scratch, v, nullptr, size, 8);
}

}  // namespace

int32_t SpectralSettingsChanged() {
  const Snapshot& p = Snap();
  const OfflineSpectralSettings& s = OfflineSettings();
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
  if (s.Mode != 0) p.Anal_Frames = s.Anal_Frames;
  p.Mode = s.Mode;
  p.Morph_Mode = s.Morph_Mode;
  p.Vol = s.Vol;
  p.absorption = s.absorption;
  p.inverse = s.inverse;
  p.taken = true;
}

void SetSnapshotResolution(int32_t n) { Snap().Resolution = n; }

void OfflineResetFilterSet() {
  if (!Ready()) return;
  const Set c = CurrentSet();
  for (int32_t i = 0, n = ViewBins(); i < n; ++i) {
    c.out[i] = c.in[i];
    c.filter[i] = 1.0f;
  }
}

namespace {
void Recombine(int first, int last) {
  if (!Ready()) return;
  const int16_t edit = OfflineSettings().Edit_Mode;
  const int32_t n = RunBins();
  const float* staticFilter = OfflineBuffers().filterStatic;
  for (int set = first; set <= last; ++set) {
    const Set c = AllSets(set);
    const float* test = first == last ? c.filter : staticFilter;
    for (int32_t i = 0; i < n; ++i) {
      if (edit == 2) {
        c.out[i] = c.filter[i] * c.in[i];
      } else if (edit == 3) {
        if (test[i] == 1.0f) c.out[i] = c.in[i];
        else c.filter[i] = Ratio(c.out[i], c.in[i], c.filter[i]);
      }
    }
  }
}
}  // namespace

void OfflineRecombineCurves() {
  // The test of exactly 1.0 reads the static filter before any set changes it.
  if (!Ready() || OfflineSettings().Edit_Mode != 3) return Recombine(0, 2);
  const int32_t n = RunBins();
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (int32_t i = 0; i < n; ++i) {
    const bool flat = b.filterStatic[i] == 1.0f;
    for (int set = 0; set < 3; ++set) {
      const Set c = AllSets(set);
      if (flat) c.out[i] = c.in[i];
      else c.filter[i] = Ratio(c.out[i], c.in[i], c.filter[i]);
    }
  }
}

void OfflineRecombineStaticCurve() { Recombine(0, 0); }

void OfflineInvertFilter() {
  if (!Ready()) return;
  const Set c = CurrentSet();
  for (int32_t i = 0, n = ViewBins(); i < n; ++i) {
    if (c.filter[i] != 0.0f) c.filter[i] = 1.0f / c.filter[i];
    c.out[i] = c.in[i] * c.filter[i];
  }
  OfflineLimitFilterGain();
}

void OfflineLimitFilterGain() {
  if (!Ready()) return;
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const Set c = CurrentSet();
  const int32_t n = ViewBins();
  const float v = std::pow(10.0f, OfflineSettings().Vol * 0.05f);
  double a = 0.0, s = 0.0, e = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    a += c.out[i] / v;
    s += b.inStatic[i];
    e += b.inEnd[i];
  }
  const double top = std::max(s, e);
  if (a <= 0.0 || top / a >= 1.0) return;
  const float k = static_cast<float>(top / a);
  for (int32_t i = 0; i < n; ++i) {
    c.out[i] *= k;
    c.filter[i] = Ratio(c.out[i], c.in[i], c.filter[i]);
  }
}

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
  ScaleToMean(copy.data(), n, 10000.0f);
  ScaleToMean(goal.data(), n, 10000.0f);
  SmoothInPlace(copy.data(), scratch.data(), size);
  SmoothInPlace(goal.data(), scratch.data(), size);
  std::vector<float>& r = goal;
  for (int32_t i = 0; i < n; ++i) r[i] = Ratio(goal[i], copy[i], 1.0f);
  std::fill(r.begin() + n, r.end(), 0.0f);
  SmoothInPlace(r.data(), scratch.data(), size);
  ScaleToMean(r.data(), n, 1.0f);
  std::copy(r.begin(), r.begin() + n, result);
  return true;
}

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
  const float g = std::pow(10.0f, OfflineSettings().Vol * 0.05f);
  const float undo = b.appliedLevel != 0.0f ? 1.0f / b.appliedLevel : 1.0f;
  const int32_t n = ViewBins();
  for (int set = 0; set < 3; ++set) {
    const Set c = AllSets(set);
    for (int32_t i = 0; i < n; ++i) {
      c.filter[i] = c.filter[i] * undo * g;
      c.out[i] = c.in[i] * c.filter[i];
    }
  }
  b.appliedLevel = g;
}

void FilterFromAnalysis() {
  if (!Ready()) return;
  const Set c = CurrentSet();
  for (int32_t i = 0, n = ViewBins(); i < n; ++i) c.filter[i] = c.in[i];
  for (int set = 0; set < 3; ++set) {
    const Set s = AllSets(set);
    for (int32_t i = 0, n = RunBins(); i < n; ++i) s.out[i] = s.in[i] * s.filter[i];
  }
  OfflineLimitFilterGain();
}
