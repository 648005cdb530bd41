// The FFT filter's curve sets of an engine: the served effect's analysis
// and filter curve as the static set, the engine's own arrays for the rest,
// worked on by the code the offline dialogs use as well.
#include <algorithm>
#include <new>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/dsp/offline_curve_ops.h"

namespace {

// The static set compares with this, the start and end sets with 1.
constexpr double kStaticLimitThreshold = 0.999999;

float* EffectCurve(CDSPParamBridge* bridge, int32_t id, int32_t bins) {
  if (bridge == nullptr) return nullptr;
  int32_t count = 0;
  float* data = bridge->GetFilterBuffer(id, 0, &count);
  return data != nullptr && count >= bins ? data : nullptr;
}

}  // namespace

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

}  // namespace

void CDSPEngine::SetFilterViewDefaults() {
  if (spectrumRange == nullptr) return;
  spectrumRange[0] = 2500.0f;
  spectrumRange[1] = 9200000.0f;
  SpectrumGraph& g = Graph();
  if (defaultsPending) {
    SpectrumViewSettings& v = g.filterView;
    const float volume = v.Vol;  // the output volume is the effect's, not a view default
    v = SpectrumViewSettings{};
    v.Resolution = 2048;
    v.Analyse_Precision = 0;
    v.Drawmode = 1;
    v.Freq_lin_vs_log = 2;
    v.dB_lin_vs_log = 2;
    v.Scrollx = 1.0f;
    v.Scrolly = 600.0f;
    v.Zoomy_Filter = 600.0f;
    v.Zoomx = 0;
    v.Zoomy = 600;
    v.Notes_vs_kHz = 1;
    v.Threshold = -120;
    v.Edit_Mode = 2;
    v.Max_Range = 32;
    v.Min_Range = -150;
    v.Channels = 3;
    v.Gitter = 2;
    v.Number_Figures = 3;
    v.Filter_Precision = 3;
    v.Analyse_Accuracy = 1;
    v.Anal_Frames = 1;
    v.Mode = 1;
    v.Morph_Mode = 2;
    v.Vol = volume;
    SpectrumInfo& info = g.info;
    info.analysisFftSize = info.fftSize = v.Resolution;
    const int16_t switches[4] = {1, 0, 1, 1};
    std::copy(switches, switches + 4, info.stageSwitches);
    info.resolutionIndex = 3;
    info.appliedVolumeGain = 1.0f;
    g.mapping.zoomLevel = g.mapping.savedZoomLevel = 0;
    defaultsPending = false;
    Reconfigure();
    ScaleNoiseProfile(true);
  }
  GraphLayout& l = g.layout;
  const uint32_t red = Rgb(255, 0, 0), yellow = Rgb(255, 255, 0), cyan = Rgb(0, 255, 255);
  l.colours[kGraphBackground] = Rgb(47, 104, 144);
  l.colours[kGraphGrid] = Rgb(94, 136, 165);
  for (int set = 0; set < 3; ++set) {
    l.colours[kGraphFilter1 + 3 * set] = red;
    l.colours[kGraphIn1 + 3 * set] = yellow;
    l.colours[kGraphOut1 + 3 * set] = cyan;
  }
  l.hzTicks = 6;
  l.noteTicks = 12;
  l.levelDivisions = 6;
  l.gainDivisions = 5;
  l.noLabels = l.noTopMargin = l.noBottomMargin = l.noLeftMargin = l.noRightMargin = l.labelsInside = 0;
  g.info.levelScale = 1.1f;
}

FilterCurveStore* CDSPEngine::FilterCurveArrays() {
  const int32_t n = Graph().filterView.Resolution;
  if (n < 2) return nullptr;
  if (filterCurves_ != nullptr && filterCurves_->size >= n) return filterCurves_;
  FilterCurveStore* made = MakeFilterCurveArrays(n);
  if (made == nullptr) return filterCurves_;  // the old arrays stay usable for their size
  ReleaseFilterCurveArrays(filterCurves_);
  filterCurves_ = made;
  // The graph paints the same curves.
  SpectrumInfo& info = Graph().info;
  info.outStatic = made->outStatic;
  info.inStart = made->inStart;
  info.filterStart = made->filterStart;
  info.outStart = made->outStart;
  info.inEnd = made->inEnd;
  info.filterEnd = made->filterEnd;
  info.outEnd = made->outEnd;
  info.bufferBytes = n * static_cast<int32_t>(sizeof(float)) / 2;
  info.buffersReady = 1;
  return made;
}

float* CDSPEngine::OwnFilterCurve() {
  FilterCurveStore* s = FilterCurveArrays();
  return s != nullptr ? s->ownFilter : nullptr;
}

namespace {

// The engine's sets around a given static analysis and filter.
FilterCurveSets EngineSets(CDSPEngine& engine, float* filter, const float* analysis) {
  FilterCurveSets c;
  FilterCurveStore* s = engine.FilterCurveArrays();
  if (s == nullptr) return c;
  const SpectrumViewSettings& view = engine.Graph().filterView;
  const int32_t bins = std::min(view.Resolution, s->size) / 2;
  c.sets[0] = {const_cast<float*>(analysis), filter, s->outStatic};
  c.sets[1] = {s->inStart, s->filterStart, s->outStart};
  c.sets[2] = {s->inEnd, s->filterEnd, s->outEnd};
  c.resolution = view.Resolution;
  c.viewBins = c.runBins = bins;
  c.mode = view.Mode;
  c.editMode = view.Edit_Mode;
  c.volumeDb = view.Vol;
  return c;
}

}  // namespace

void CDSPEngine::LimitFilterGain(const float* analysis, float* filter, bool allSets) {
  if (analysis == nullptr || filter == nullptr) return;
  const FilterCurveSets c = EngineSets(*this, filter, analysis);
  if (!c.Complete()) return;
  // The bound is always the larger of the analysis and the end analysis,
  // whichever set is limited.
  const float* end = allSets ? c.sets[2].in : nullptr;
  if (c.mode == 0 || c.mode == 1) {
    (void)LimitSetGain(c, 0, analysis, end, kStaticLimitThreshold);
  } else if (allSets && (c.mode == 2 || c.mode == 3)) {
    (void)LimitSetGain(c, c.mode - 1, analysis, end, 1.0);
  }
}

void CDSPEngine::CopyAnalysisToFilter(float* filter, const float* analysis, bool allSets) {
  if (analysis == nullptr || filter == nullptr) return;
  const FilterCurveSets c = EngineSets(*this, filter, analysis);
  if (!c.Complete()) return;
  CopyAnalysisIntoFilter(c, allSets);
  LimitFilterGain(analysis, filter, false);
}

void CDSPEngine::ComputeSpectrumRatio(float* target, float* source, float* ratio, bool allSets) {
  if (target == nullptr || source == nullptr || ratio == nullptr) return;
  const int32_t n = Graph().filterView.Resolution;
  FilterCurveStore* store = FilterCurveArrays();
  if (store == nullptr || n < 2) return;
  const int32_t bins = std::min(n, store->size) / 2;
  std::vector<float> scratch;
  try {
    scratch.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return;
  }
  SmoothCurveInPlace(target, scratch.data(), n);
  SmoothCurveInPlace(source, scratch.data(), n);
  // Divided as it stands: a source bin without level gives no usable gain,
  // which the spectral simulation's check then refuses (it is no filter
  // to play).
  for (int32_t i = 0; i < bins; ++i) ratio[i] = target[i] / source[i];
  float* own = store->ownFilter;
  std::copy(ratio, ratio + bins, own);
  SmoothCurveInPlace(own, scratch.data(), n);
  // The low end is the reference: the mean of bins 1 .. c - 1 becomes 1.
  // Below 512 points there are no such bins, and a silent low end has no
  // level to refer to; the ratio is then kept as it is.
  const int32_t low = n / 256;
  double sum = 0.0;
  for (int32_t i = 1; i < low && i < bins; ++i) sum += ratio[i];
  if (low > 1 && sum > 0.0) {
    const float k = static_cast<float>((low - 1) / sum);
    for (int32_t i = 0; i < bins; ++i) ratio[i] *= k;
  }
  // The outputs against the engine's own curve as the static filter.
  FilterCurveSets c = EngineSets(*this, own, EffectCurve(Bridge(), 13, bins));
  if (!c.Complete()) return;
  RecombineCurves(c, allSets);
}
