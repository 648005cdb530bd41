/*
 * Turns view settings (zoom, scroll, axis kinds) and a level range into the numbers of a
 * GraphMapping, converts bins, levels and gains to pixels with them, and formats axis labels. A
 * mapping has to be computed first, because BinToX, BinAtOffset, LevelToY and LevelDbAtY only read
 * the fields it left. ComputeDenoiserMapping and a ComputeGraphMapping without a record fill the
 * same `mapping`, so the latest call decides what the converters see. ApplyZoomLevel and
 * KeepGraphAnchor change Zoomx and Scrollx, which take full effect at the next
 * ComputeGraphMapping.
 */
#include "effects/dsp/graph_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/dsp_param_bridge.h"

namespace {

// Rounds halves away from zero.
float RoundAway(float v) { return v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

bool Finite(float v) { return std::isfinite(v); }

// The logarithmic axis of bins firstBin..lastBin over a plot of width W,
// the bins' logarithms scaled so that bin N/2 lands at W. A range of one bin
// or less has no logarithmic width: the mapping stays invalid.
void MapLogarithmicBins(GraphMapping& m, const GraphRect& r, float halfN, float W) {
  // The negated form also leaves on NaN. halfN must exceed 1 because its logarithm is a divisor
  // below.
  if (!(halfN > 1.0f && m.lastBin > m.firstBin && W > 0.0f)) return;
  const float logHalf = std::log(halfN);
  auto pos = [&](float b) { return std::log(b) * W / logHalf; };
  m.posFirst = pos(m.firstBin);
  m.posLast = pos(m.lastBin);
  m.posOne = 0.0f;
  m.plotWidth = W;
  // The enlargement against the whole axis: with halfN 1024, bins 32..1024 have posFirst W/2 and
  // posLast W, a stretch of 2.
  m.logStretch = (m.plotWidth - m.posOne) / (m.posLast - m.posFirst);
  m.valid = Finite(m.logStretch);
  // valid must be set before these calls: BinAtOffset answers firstBin for an invalid mapping, and
  // the difference would be 0. For bins 32..1024 it is 1 - 32 = -31.
  if (m.valid) m.oneWidthBack = SpectrumGraph::BinAtOffset(m, r, -W) - SpectrumGraph::BinAtOffset(m, r, 0.0f);
}

}  // namespace

void SpectrumGraph::ReadRange() {
  if (bridge_ == nullptr) return;
  spektrMin = bridge_->GetSpectrumRange("SpektrMin");
  spektrMax = bridge_->GetSpectrumRange("SpektrMax");
}

void SpectrumGraph::ComputeGraphMapping(GraphMapping* record) {
  GraphMapping& m = record != nullptr ? *record : mapping;
  const GraphRect& r = record != nullptr ? layout.homeRect : layout.workingRect;
  SpectrumViewSettings& v = filterView;
  ReadRange();
  const float T = r.top, B = r.bottom;
  const float W = static_cast<float>(r.right - r.left);
  m.valid = false;
  m.logarithmic = v.Freq_lin_vs_log == 2;
  if (v.Freq_lin_vs_log == 2) {
    // Both repairs are written back, so later readers see them too. A Zoomx of 1 has logarithm 0
    // and therefore means no zoom.
    if (v.Zoomx == 0) v.Zoomx = 1;
    if (info.fftSize == 0) info.fftSize = 1;
  }
  const int32_t N = info.fftSize;
  const float half = static_cast<float>(N / 2);
  if (v.Freq_lin_vs_log == 1) {
    // Zoomx 1000 hides 95 percent of the bins: with N = 2048 the span shrinks from 1024 to 51.2.
    // Scrollx 0 .. 1000 then becomes 0 .. 100 percent of the remaining 972.8 bins.
    m.zoomPercent = static_cast<float>(v.Zoomx) * 0.095f;
    m.scrollValue = v.Scrollx * 0.1f;
    m.visibleBinSpan = (100.0f - m.zoomPercent) * (static_cast<float>(N) * 0.005f);
    m.pxPerBin = m.visibleBinSpan > 0.0f ? W / m.visibleBinSpan : 0.0f;
    m.maxStartLinear = half - m.visibleBinSpan;
    m.start = m.maxStartLinear * m.scrollValue * 0.01f;
    m.firstBin = m.start;
    m.lastBin = m.start + m.visibleBinSpan;
    m.oneWidthBack = -m.visibleBinSpan;
    m.valid = m.visibleBinSpan > 0.0f && W > 0.0f;
  } else if (v.Freq_lin_vs_log == 2) {
    const float zoomx = static_cast<float>(std::max<int16_t>(v.Zoomx, 1));
    // Here the zoom removes octaves instead of bins. With N = 2048 there are 10 octaves; Zoomx
    // 1000 leaves 5 percent, half an octave, so the last visible bin is about 1.414 times the
    // first.
    m.zoomPercent = 95.0f * std::log(zoomx) / std::log(1000.0f);
    const float halfN = static_cast<float>(N) * 0.5f;
    m.octaves = halfN > 1.0f ? std::log2(halfN) : 0.0f;
    m.visibleOctaves = (100.0f - m.zoomPercent) * m.octaves * 0.01f;
    m.ratio = std::pow(2.0f, m.visibleOctaves);
    m.maxStartLog = halfN / m.ratio;
    // Testing N / 2 avoids dividing by a zero `half`.
    m.scrollValue = v.Zoomx <= 1 || N / 2 == 0
                        ? 0.0f
                        : (v.Scrollx + 1.0f) * static_cast<float>(N) * 0.0005f * m.maxStartLog / half;
    m.start = m.firstBin = m.scrollValue + 1.0f;
    // The limit matters at full scroll: N = 2048, Zoomx 1000 and Scrollx 1000 start at about bin
    // 725.8, and 1.414 times that would pass bin 1024.
    m.lastBin = std::min(m.start * m.ratio, half);
    m.visibleBinSpan = m.lastBin - m.firstBin;
    MapLogarithmicBins(m, r, halfN, W);
  }
  // The level axis. A range that is empty or not positive where a logarithm
  // is taken maps every level to the bottom rather than to infinity.
  const float top = spektrMax * info.levelScale;
  if (v.dB_lin_vs_log == 1) {
    m.levelZoom = static_cast<float>(v.Zoomy) + 1.0f;
    // With Zoomy 499 the divisor levelZoom is 500, so a level of levelBase + top lies exactly at
    // the upper edge; a smaller Zoomy enlarges the curve.
    m.levelScalePx = top != 0.0f ? (B - T) * 500.0f / top : 0.0f;
    m.levelBase = spektrMin;
    m.levelOffset = 0.0f;
  } else if (v.dB_lin_vs_log == 2) {
    m.levelZoom = static_cast<float>(v.Zoomy) + 300.0f;
    const float a = spektrMin > 0.0f ? std::log10(spektrMin) : 0.0f;
    // Everything is measured relative to a, the floor's logarithm. For spektrMin 1e-6 and top 1, a
    // is -6 and span -1, so q below is minus the plot height and the signs cancel in LevelToY.
    const float span = top > 0.0f && a != 0.0f ? std::log10(top) / a - 1.0f : 0.0f;
    if (span != 0.0f && m.levelZoom != 0.0f) {
      const float q = (B - T) / span;
      m.levelBase = q;
      m.levelScalePx = 790.0f * q / (20.0f * a);
      // Chosen so that LevelToY reduces to B - 790 q / levelZoom * (log10(v) / a - 1). The floor
      // stays at the bottom for any zoom, and Zoomy 490 (levelZoom 790) puts top exactly at the
      // upper edge.
      m.levelOffset = 790.0f * q / m.levelZoom - q;
    } else {
      m.levelBase = m.levelScalePx = m.levelOffset = 0.0f;
    }
  }
}

void SpectrumGraph::ComputeDenoiserMapping() {
  GraphMapping& m = mapping;
  const GraphRect& r = layout.workingRect;
  SpectrumViewSettings& v = denoiserView;
  if (v.Zoomx == 0) v.Zoomx = 2;
  if (bridge_ != nullptr) {
    denoiserMin = bridge_->GetDenoiserParameter("SpektrMin");
    denoiserMax = bridge_->GetDenoiserParameter("SpektrMax");
  }
  const float T = r.top, B = r.bottom;
  const float W = static_cast<float>(r.right - r.left);
  const int32_t N = std::max(v.Resolution, 0);
  m.valid = false;
  m.logarithmic = v.Freq_lin_vs_log == 2;
  if (v.Freq_lin_vs_log == 1) {
    m.zoomPercent = 0.0f;
    m.scrollValue = 0.1f;
    m.visibleBinSpan = static_cast<float>(N) / 2.0f;
    m.pxPerBin = m.visibleBinSpan > 0.0f ? W / m.visibleBinSpan : 0.0f;
    // Zero for an even N, so the scroll value above has no effect and the view starts at bin 0.
    m.maxStartLinear = static_cast<float>(N / 2) - m.visibleBinSpan;
    m.start = m.firstBin = m.maxStartLinear * m.scrollValue * 0.01f;
    m.lastBin = m.start + m.visibleBinSpan;
    m.oneWidthBack = -m.visibleBinSpan;
    m.valid = m.visibleBinSpan > 0.0f && W > 0.0f;
  } else if (v.Freq_lin_vs_log == 2) {
    m.start = m.firstBin = 1.0f;
    m.lastBin = static_cast<float>(N / 2);
    m.visibleBinSpan = m.lastBin - m.firstBin;
    const float halfN = static_cast<float>(N) * 0.5f;
    MapLogarithmicBins(m, r, halfN, W);
  }
  const float low = denoiserMin + 2.0f;
  if (v.dB_lin_vs_log == 2) {
    m.levelZoom = 800.0f;
    const float a = std::log10(low);
    const float top = 20.0f * (denoiserMax + 1.0f);
    // A range without width (or a floor whose logarithm is 0) maps every
    // level to the bottom rather than to infinity.
    const float span = a != 0.0f && top > 0.0f ? std::log10(top) / a - 1.0f : 0.0f;
    // The finite test catches the NaN that log10 gives for a negative `low`.
    if (span != 0.0f && Finite(span)) {
      const float q = (B - T) / span;
      m.levelBase = q;
      m.levelScalePx = 790.0f * q / (20.0f * a);
      // The same scheme as in ComputeGraphMapping with a fixed levelZoom of 800: `low` lies at the
      // bottom and `top` at 790/800 of the height, 395 of 400 pixels.
      m.levelOffset = m.levelScalePx * 20.0f * a / 800.0f - q;
    } else {
      m.levelBase = m.levelScalePx = m.levelOffset = 0.0f;
    }
  } else if (v.dB_lin_vs_log == 1) {
    m.levelZoom = 501.0f;
    m.levelScalePx = denoiserMax != 0.0f ? (B - T) * 500.0f / (20.0f * denoiserMax) : 0.0f;
    m.levelBase = low;
    m.levelOffset = 0.0f;
  }
}

float SpectrumGraph::DenoiserLevelToY(float v) const {
  const GraphMapping& m = mapping;
  const float T = layout.workingRect.top, B = layout.workingRect.bottom;
  float y = v;
  if (denoiserView.dB_lin_vs_log == 2) {
    const float value = v > 0.0f ? v : 1.0f;
    y = B - (m.levelScalePx * 20.0f * std::log10(value) / m.levelZoom - m.levelBase - m.levelOffset);
  } else if (denoiserView.dB_lin_vs_log == 1) {
    y = B - (v - m.levelBase) * m.levelScalePx / m.levelZoom;
  }
  if (!(y >= T)) y = T;  // NaN included
  return std::min(y, B);
}

float SpectrumGraph::BinToX(const GraphMapping& m, const GraphRect& r, float bin) {
  const float L = r.left;
  const float W = static_cast<float>(r.right - r.left);
  if (!m.valid) return L;
  // A valid mapping has a positive span, so this cannot divide by 0.
  if (!m.logarithmic) return L + (bin - m.firstBin) * W / m.visibleBinSpan;
  // L + k pos(b) - (k posFirst - posOne) = L + W ln(b / first) / ln(last / first).
  const float b = std::max(bin, 1e-6f);
  // Equal ratios take equal widths: for bins 1..1024 over 1000 pixels, bin 32 lies at L + 500.
  // BinAtOffset is the inverse but takes the offset without L, so 500 gives 32 again.
  return L + W * std::log(b / m.firstBin) / std::log(m.lastBin / m.firstBin);
}

float SpectrumGraph::BinAtOffset(const GraphMapping& m, const GraphRect& r, float x) {
  const float W = static_cast<float>(r.right - r.left);
  if (!m.valid || W <= 0.0f) return m.firstBin;
  if (!m.logarithmic) return m.firstBin + x * m.visibleBinSpan / W;
  return m.firstBin * std::pow(m.lastBin / m.firstBin, x / W);
}

void SpectrumGraph::KeepGraphAnchor() {
  SpectrumViewSettings& v = filterView;
  GraphMapping& m = mapping;
  const int32_t N = info.fftSize;
  const float half = static_cast<float>(N / 2);
  if (v.Freq_lin_vs_log == 1) {
    const float zoomPercent = static_cast<float>(v.Zoomx) * 0.095f;
    const float span = (100.0f - zoomPercent) * (static_cast<float>(N) * 0.005f);
    const float maxStart = half - span;
    // Solves the start formula of ComputeGraphMapping for Scrollx; the two must change together.
    // With maxStart 972.8 an anchor of 486.4 gives 500.
    if (maxStart > 0.0f) v.Scrollx = m.anchorBin * 100.0f / maxStart * 10.0f;
  } else if (v.Freq_lin_vs_log == 2) {
    const float zoomx = static_cast<float>(std::max<int16_t>(v.Zoomx, 1));
    const float zoomPercent = 95.0f * std::log(zoomx) / std::log(1000.0f);
    const float halfN = static_cast<float>(N) * 0.5f;
    const float octaves = halfN > 1.0f ? std::log2(halfN) : 0.0f;
    const float ratio = std::pow(2.0f, (100.0f - zoomPercent) * octaves * 0.01f);
    const float maxStart = half / ratio;
    m.firstBin = m.anchorBin;
    const float scroll = m.anchorBin - 1.0f;
    // The same inversion for the logarithmic axis, whose start is the scroll value plus 1. For N =
    // 2048 and Zoomx 1000, an anchor near bin 363 gives about 499.
    if (maxStart > 0.0f && N > 0) v.Scrollx = (halfN * scroll / maxStart) / (static_cast<float>(N) * 0.0005f) - 1.0f;
  }
  // The clamp below means that an anchor outside the scrollable range is only approached.
  if (v.Zoomx == 0 || !Finite(v.Scrollx)) v.Scrollx = 0.0f;
  v.Scrollx = std::clamp(v.Scrollx, 0.0f, 1000.0f);
}

void SpectrumGraph::ApplyZoomLevel() {
  SpectrumViewSettings& v = filterView;
  GraphMapping& m = mapping;
  m.zoomLevel = std::clamp(m.zoomLevel, 0, 1000);
  int64_t z = 0;
  if (v.Freq_lin_vs_log == 1) {
    z = static_cast<int64_t>(m.zoomLevel) * 100;
  } else {
    // 2^level; levels past 30 are far beyond the limit anyway.
    z = m.zoomLevel >= 30 ? 1000 : (int64_t{1} << m.zoomLevel);
    // Level 0 is stored as 0, which ComputeGraphMapping turns back into 1 on this axis. Level 9
    // gives 512, level 10 gives 1024 and is limited to 1000.
    if (z == 1) z = 0;
  }
  v.Zoomx = static_cast<int16_t>(std::clamp<int64_t>(z, 0, 1000));
}

float SpectrumGraph::LevelToY(float level, bool clamp) const {
  const GraphMapping& m = mapping;
  const GraphRect& r = layout.workingRect;
  const float T = r.top, B = r.bottom;
  float y = T;
  if (filterView.dB_lin_vs_log == 1) {
    y = m.levelZoom != 0.0f ? B - (level - m.levelBase) * m.levelScalePx / m.levelZoom : B;
  } else if (filterView.dB_lin_vs_log == 2) {
    // Zero, and levels below it, are drawn as the level 1.0.
    const float v = level > 0.0f ? level : 1.0f;
    y = m.levelZoom != 0.0f ? B - (m.levelScalePx * 20.0f * std::log10(v) / m.levelZoom - m.levelBase - m.levelOffset)
                            : B;
  }
  if (!Finite(y)) y = B;
  if (clamp) y = std::clamp(y, T, B);
  return y;
}

float SpectrumGraph::LevelDbAtY(float y) const {
  const GraphMapping& m = mapping;
  const float B = layout.workingRect.bottom;
  // A zero scale marks an axis without a range; dividing by it below would give no usable level.
  if (m.levelScalePx == 0.0f) return -120.0f;
  if (filterView.dB_lin_vs_log == 1) {
    const float v = (B - y) * m.levelZoom / m.levelScalePx + m.levelBase;
    return v > 0.0f ? 20.0f * std::log10(v) - 120.0f : -240.0f;
  }
  // LevelToY solved for 20 log10(v), then shifted by -120: a level of 1000 reads -60.
  return (B + m.levelOffset + m.levelBase - y) * m.levelZoom / m.levelScalePx - 120.0f;
}

void SpectrumGraph::ComputeGainAxis(GraphMapping* record) {
  GraphMapping& m = record != nullptr ? *record : mapping;
  const GraphRect& r = record != nullptr ? layout.homeRect : layout.workingRect;
  const GraphRect& w = layout.workingRect;
  const SpectrumViewSettings& v = filterView;
  const float a = r.top, c = r.bottom;
  // An empty gain range or no divisions have no axis: 0 dB at the top,
  // no scale.
  if (v.Max_Range == v.Min_Range || layout.gainDivisions <= 0 || v.Max_Range == 0) {
    m.zeroGainY = a;
    m.gainPixelsPerDb = 0.0f;
    return;
  }
  // The scale comes from the working rectangle even when a record uses the home rectangle's edges.
  const float p = static_cast<float>(w.bottom - w.top) / static_cast<float>(v.Max_Range - v.Min_Range);
  const float step = (c - a) / static_cast<float>(layout.gainDivisions);
  float zero = RoundAway(a + static_cast<float>(v.Max_Range) * p);
  // Looks for a grid line within 3 pixels of the top edge and shifts zero so that it meets the
  // edge. Range -8 .. 8, 4 divisions, top 0 and height 241: zero is 121, the line two steps up
  // rounds to 1, and zero becomes 120.
  for (int32_t n = layout.gainDivisions + 30; n >= 1; --n) {
    const float g = RoundAway(zero - static_cast<float>(n) * step);
    if (std::fabs(a - g) <= 3.0f) {
      zero += a - g;
      break;
    }
  }
  m.zeroGainY = zero;
  // Uses the shifted zero, so it must follow the loop. With Zoomy_Filter 0 Max_Range lies at the
  // top edge; at 1000 the scale doubles and half of Max_Range does.
  m.gainPixelsPerDb = (zero - a) / static_cast<float>(v.Max_Range) * (1.0f + v.Zoomy_Filter * 0.001f);
}


void NoteName(int32_t semitone, char* out) {
  static const char kLetters[] = "CCDDEFFGGAAB";
  out[0] = '\0';
  if (semitone >= -69 && semitone <= 72) {
    // Counts from C0: semitone 0 becomes 69, which is letter 9 (A) of octave 5.
    const int32_t n = semitone + 69;
    const int32_t k = n % 12;
    const bool black = k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
    std::snprintf(out, 8, "%c%d%s", kLetters[k], n / 12, black ? "#" : "");
  } else if (semitone >= -87 && semitone <= -70) {
    std::strcpy(out, "  ");
  }
}

void FormatHzLabel(double hz, char* out, int32_t size) {
  if (hz == 0.0)
    std::snprintf(out, size, "0");
  else if (hz < 1000.0)
    std::snprintf(out, size, "%#.1f", hz);
  else
    std::snprintf(out, size, "%d", static_cast<int>(std::min(hz, 2.0e9)));
}

void FormatLevelLabel(float db, char* out, int32_t size) {
  if (db > -100.0f)
    std::snprintf(out, size, "%.1f", db);
  else
    std::snprintf(out, size, "%d", static_cast<int>(std::max(db, -2.0e9f)));
}

void FormatGainLabel(float db, char* out, int32_t size) {
  if (db > -10.0f && db < 10.0f)
    std::snprintf(out, size, "%.1f", db);
  else
    std::snprintf(out, size, "%d", static_cast<int>(std::clamp(db, -2.0e9f, 2.0e9f)));
}

void FormatKHzLabel(double hz, char* out, int32_t size) {
  if (hz == 0.0)
    std::snprintf(out, size, "0");
  else if (hz < 1000.0)
    std::snprintf(out, size, "%#.2f", hz / 1000.0);
  else
    std::snprintf(out, size, "%#.1f", hz / 1000.0);
}

float AnalysisLevelDb(const SpectrumGraph& graph, float y) {
  float value = graph.LevelDbAtY(y);
  // Adding 120 recovers the plain 20 log10 value, so the lowest result on a dB axis is -118.9999.
  if (graph.filterView.dB_lin_vs_log == 2) value = std::max(value + 120.0f, 1.0001f) - 120.0f;
  return std::max(value, -120.0f);
}

void FormatAnalysisLevelLabel(float db, char* out, int32_t size) {
  if (db > -10.0f)
    std::snprintf(out, size, "%#.1f", db);
  else
    std::snprintf(out, size, "%d", static_cast<int>(db));
}
