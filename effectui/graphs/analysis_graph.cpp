/*
 * Paints the analysis graph, either level spectra or a gain curve, into an off-screen bitmap and
 * copies the result to the target in one step. The engine overload collects the curves and the
 * effect's settings, then hands them to the painter that does the drawing. While painting, the
 * graph's working rectangle and frequency scale are changed temporarily, because the axis and
 * curve helpers read them from the shared graph; they are put back before returning. The frequency
 * axis is drawn by a separate call that relies on the mapping the graph currently holds.
 */
#include "effectui/graphs/analysis_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effectui/graphs/graph_steps.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"

using namespace graph_steps;

namespace {

constexpr GraphMargins kMargins{25, 10, 20, 5};

// Converts a pixel distance from the plot's left edge to Hz. Bin 1024 of a 4096-point transform at
// 48000 Hz gives 12000 Hz. With no pixels per bin, every linear offset yields the frequency of the
// start bin.
double TickFrequency(const SpectrumGraph& g, float offset) {
  const GraphMapping& m = g.mapping;
  const int32_t N = std::max(g.info.fftSize, 1);
  const float bin = m.logarithmic ? SpectrumGraph::BinAtOffset(m, g.layout.workingRect, offset)
                                  : (m.pxPerBin != 0.0f ? offset / m.pxPerBin : 0.0f) + m.start;
  return static_cast<double>(m.sampleRate) * bin / N;
}

}  // namespace

// Without an engine or bridge the view keeps its defaults. Parameters 20 to 22 are read only while
// pages are open, so otherwise the view's own scale and draw mode apply.
AnalysisEffectView EngineAnalysisView(CDSPEngine* engine) {
  AnalysisEffectView v;
  CDSPParamBridge* b = engine != nullptr ? engine->Bridge() : nullptr;
  if (b == nullptr) return v;
  v.bridge = b;
  v.running = b->OpenPages() != 0;
  if (v.running) {
    v.drawMode = static_cast<int>(b->GetActiveParameter(20));
    v.labelKind = static_cast<int>(b->GetActiveParameter(21));
    v.frequencyScale = static_cast<int>(b->GetActiveParameter(22));
  }
  return v;
}

GraphMargins AnalysisGraphMargins() { return kMargins; }

// Presets 1 to 3 overwrite zoom and scroll on every paint, so a manual zoom lasts only under
// another preset value.
void ApplyAnalysisRangePreset(SpectrumViewSettings* v) {
  if (v == nullptr) return;
  switch (v->rangePreset) {
    case 1: v->Zoomx = 1, v->Scrollx = 1.0f; break;
    case 2: v->Zoomx = 69, v->Scrollx = 4.0f; break;
    case 3: v->Zoomx = 26, v->Scrollx = 1000.0f; break;
    default: break;
  }
}

// Shared by all graphs. Being recursive, it turns away other threads but lets a nested paint on
// the same thread through.
std::recursive_mutex& AnalysisGraphPainterLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Fills one entry more than there are divisions, as both edges get a tick: 10 divisions give 11
// entries. A smaller capacity cuts off the right end, including the unit label.
int KHzAxisTicks(const SpectrumGraph& g, int flags, int labelKind, KHzTick* out, int capacity) {
  if (labelKind != 1 || out == nullptr) return 0;
  const GraphRect& r = g.layout.workingRect;
  const SpectrumViewSettings& v = g.filterView;
  const int L = r.left, T = r.top, R = r.right;
  const int ticks = std::max(1, g.layout.hzTicks);
  const float tickPx = static_cast<float>(R - L) / ticks;
  const bool unitLast = (flags & kKHzUnitLast) != 0;
  const int shift = unitLast ? -1 : 0;
  const int dy = unitLast ? -12 : (flags & kKHzLower) ? -10 : -16;
  int n = 0;
  for (int i = 0; i <= ticks && n < capacity; ++i) {
    KHzTick& k = out[n++];
    k.hz = TickFrequency(g, i * tickPx);
    k.x = RoundAway(L + i * tickPx);
    // Rounding must not put the last grid line beyond the plot's right edge.
    if (i == ticks) k.x = std::min(k.x, R);
    k.grid = v.Gitter == 2;
    if ((flags & kKHzNoLeftGrid) && i == 0) k.grid = false;
    if (unitLast && (i == 0 || i == ticks)) k.grid = false;
    FormatKHzLabel(k.hz, k.text, sizeof k.text);
    // Inner labels start from half of L, not from L, so their distance to the tick depends on
    // where the plot lies. With L = 20 and 60 px per tick, label 1 starts at 75 while its line is
    // at 80.
    float at = i == 0 ? L - 5.0f : i == ticks ? (L / 2) + i * tickPx : (L / 2) + i * tickPx + 5.0f;
    at += shift;
    // Only the text becomes the unit; the entry's hz still holds the edge frequency.
    if (unitLast && i == ticks) {
      std::snprintf(k.text, sizeof k.text, "kHz");
      at -= 10.0f;
    }
    k.textX = Trunc(at);
    k.textY = T + dy;
  }
  return n;
}

void DrawKHzAxis(HDC dc, SpectrumGraph* g, int flags, int labelKind) {
  if (g == nullptr) return;
  KHzTick ticks[64];
  const int n = KHzAxisTicks(*g, flags, labelKind, ticks, 64);
  const GraphRect& r = g->layout.workingRect;
  const int kind = g->filterView.graphKind;
  for (int i = 0; i < n; ++i) {
    const KHzTick& k = ticks[i];
    if (k.grid && kind == 0) Line(dc, k.x, r.top, k.x, r.bottom);
    if (k.grid && kind == 1) Line(dc, k.x, r.top + 3, k.x, r.bottom);
    Text(dc, k.textX, k.textY, k.text);
  }
}

// Draws dB lines for kind 0 and gain lines around zero for kind 1. The zero replacements below are
// stored in the graph itself, so they outlast this call.
void DrawAnalysisLevelAxis(HDC dc, SpectrumGraph* g) {
  if (g == nullptr) return;
  GraphLayout& l = g->layout;
  GraphMapping& m = g->mapping;
  const GraphRect& r = l.workingRect;
  const SpectrumViewSettings& v = g->filterView;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  if (l.levelDivisions == 0) l.levelDivisions = 1;
  if (m.levelScalePx == 0.0f) m.levelScalePx = 1.0f;
  char text[64];
  if (v.graphKind == 0) {
    const int n = std::max(1, l.levelDivisions);
    for (int i = 0; i <= n; ++i) {
      const float y = T + i * static_cast<float>(B - T) / n;
      if (v.Gitter == 2) {
        const int yi = i == n ? std::min(RoundUp(y), B) : RoundUp(y);
        Line(dc, L, yi, R, yi);
      }
      if (l.noLabels) continue;
      const float value = AnalysisLevelDb(*g, y);
      FormatAnalysisLevelLabel(value, text, sizeof text);
      // Shifts the label left by its expected width: d is 19 for 0, 20 for +10, 23 for -50 and 29
      // for -120.
      int d = value == 0.0f ? 22 : 23;
      if (value >= 0.0f) d -= 3;
      if (value < -100.0f) d += 6;
      const float top = i == 0 ? y - 2 : i == n ? y - 8 : y - 3;
      Text(dc, L - d - 1, Trunc(top), text);
    }
    return;
  }
  if (v.graphKind != 1) return;
  g->ComputeGainAxis(nullptr);
  const int gd = l.gainDivisions;
  // A whole-pixel step keeps the lines evenly spaced. Without gain divisions it is 0 and only the
  // zero line is drawn.
  const int step = gd > 0 ? RoundUp(static_cast<float>(B - T) / gd) : 0;
  // The 30 extra steps on each side let lines reach the plot's edges when zero lies off centre;
  // only the inner steps get labels.
  for (int j = -(gd + 30); j <= gd + 30; ++j) {
    const float y = m.zeroGainY + static_cast<float>(j * step);
    if (j == 0) {
      Line(dc, L, Trunc(m.zeroGainY), R, Trunc(m.zeroGainY));
      if (gd > 0) Text(dc, L - 22, Trunc(m.zeroGainY - 8), "0.0");
      continue;
    }
    if (step == 0 || !(y > T && y < B + 5)) continue;
    // Pixels above the zero line count as positive: zero at 200, y at 150 and 5 px per dB give
    // +10, printed without a decimal.
    const float value = m.gainPixelsPerDb != 0.0f ? (m.zeroGainY - y) / m.gainPixelsPerDb : 0.0f;
    if (v.Edit_Mode == 2) Line(dc, L, Trunc(y), R, Trunc(y));
    if (j >= -gd && j <= gd) {
      if (value > -10.0f && value < 10.0f)
        std::snprintf(text, sizeof text, "%.1f", value);
      else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
      Text(dc, L - 22, Trunc(y - 8), text);
    }
  }
}

// Joins neighbouring bins with one segment per step, where offset carries the end of one segment
// over as the start of the next. The buffer must hold N/2 + 1 values: for N = 4096 the highest
// index read is 2048.
void DrawAnalysisCurve(HDC dc, SpectrumGraph* g, const float* buffer, int x0, int x1, int frequencyScale,
                       int drawMode) {
  if (g == nullptr || buffer == nullptr || !g->mapping.valid) return;
  const GraphMapping& m = g->mapping;
  const GraphRect& r = g->layout.workingRect;
  const int L = r.left, R = r.right;
  const float W = static_cast<float>(R - L);
  const int32_t N = g->info.fftSize;
  const float span = m.lastBin - m.firstBin;
  if (span + 3.0f < 0.0f) return;
  const int last = std::max(0, N / 2 - 1);
  int i = Trunc(m.firstBin);
  float offset = 0.0f;
  // Runs up to three bins past the visible span so that the curve can reach the right edge.
  for (int j = 0; j <= span + 3.0f; ++j, ++i) {
    const int a = std::clamp(std::max(i - 1, 0), 0, last);
    const float y1 = g->LevelToY(buffer[a], true);
    // The start point may lie up to 25 px left of the strip, so a segment entering it keeps its
    // true slope.
    if (x0 - 25 < L + offset && L + offset < x1 + 5) MoveToEx(dc, Trunc(L + offset), Trunc(y1), nullptr);
    const float y2 = g->LevelToY(buffer[std::min(a + 1, last + 1)], true);
    if (frequencyScale == 2) {
      offset = std::max(0.0f, Pos(m, static_cast<float>(i), W, N));
      if (drawMode == 1) offset = i > Trunc(m.lastBin + 1.0f) ? W : std::min(offset, W);
    } else {
      // Spreads the bins evenly: a span of 100 bins over 600 px puts them 6 px apart. Draw mode 1
      // pins the last bins to the right edge.
      offset = span != 0.0f ? j * W / span : 0.0f;
      if (drawMode == 1 && i >= Trunc(m.lastBin)) offset = W;
    }
    if (x0 <= L + offset && L + offset <= x1) LineTo(dc, Trunc(L + offset), Trunc(y2));
  }
}

// Repaints the whole graph or just the strip from x0 to x1. Returns false without drawing when
// another thread is painting, the plot is empty or the bitmap cannot be made.
bool PaintAnalysisGraph(HDC target, SpectrumGraph* g, GraphTools* tools, const GraphCurves& curves, int x0, int x1,
                        const AnalysisEffectView& effect) {
  if (target == nullptr || g == nullptr || tools == nullptr) return false;
  std::unique_lock<std::recursive_mutex> lock(AnalysisGraphPainterLock(), std::try_to_lock);
  if (!lock.owns_lock()) return false;
  SpectrumViewSettings& v = g->filterView;
  ApplyAnalysisRangePreset(&v);
  // Sent after the range preset is applied, so the effect receives the zoom and scroll that are
  // really shown. This happens even if the plot then proves empty.
  if (effect.bridge != nullptr) {
    effect.bridge->SetActiveParameter(19, static_cast<float>(v.Zoomx));
    effect.bridge->SetActiveParameter(16, v.Scrollx);
  }
  const GraphRect home = g->layout.workingRect;
  const int L = home.left, T = home.top, R = home.right, B = home.bottom;
  if (R <= L || B <= T) return false;
  x0 = std::clamp(x0, L, R);
  x1 = std::clamp(x1, L, R);
  const bool partial = x0 != L || x1 != R;
  const GraphMargins mg = kMargins;
  const int width = (R - L) + mg.left + mg.right + 1;
  const int height = (B - T) + mg.top + mg.bottom + 11;  // the side bands reach 10 above the top margin
  const int top0 = T - mg.top - 10;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  if (mem == nullptr || bitmap == nullptr) {
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
    return false;
  }
  const int saved = SaveDC(mem);
  SelectObject(mem, bitmap);
  const int dx = mg.left - L, dy = mg.top + 10 - T;
  GraphRect& w = g->layout.workingRect;
  // Moves the plot into bitmap coordinates for the helpers. No return may come between here and
  // the line that restores home, or the graph would stay displaced.
  w = {static_cast<int16_t>(L + dx), static_cast<int16_t>(T + dy), static_cast<int16_t>(R + dx),
       static_cast<int16_t>(B + dy)};
  const int bx0 = x0 + dx, bx1 = x1 + dx;
  const int l = w.left, t = w.top, r = w.right, b = w.bottom;
  // A strip repaint does not redraw the margins, so the existing pixels are fetched first and
  // copied back unchanged around the plot.
  if (partial) BitBlt(mem, bx0, 0, bx1 - bx0 + 1, height, target, x0, top0, SRCCOPY);
  HGDIOBJ* h = tools->handles;
  Select(mem, h[GraphTools::kMarginBrush]);
  Select(mem, h[GraphTools::kMarginPen]);
  if (!partial) {
    Rectangle(mem, l - mg.left, t - mg.top, r + mg.right, t);
    Rectangle(mem, l - mg.left, b + 1, r + mg.right, b + mg.bottom + 1);
    Rectangle(mem, r, t - mg.top - 10, r + mg.right + 1, b + mg.bottom + 1);
    Rectangle(mem, l - mg.left, v.graphKind != 0 ? t - mg.top - 5 : t - mg.top - 10, l, b + mg.bottom);
    Select(mem, h[GraphTools::kPlotBrush]);
    Select(mem, h[GraphTools::kOutline]);
    // Rectangle leaves out its right and bottom edges, hence the + 1 to cover r and b.
    if (v.graphKind == 0) Rectangle(mem, l, t, r + 1, b + 1);
    if (v.graphKind == 1) Rectangle(mem, l, t, r + 1, b + 6);
  } else {
    Select(mem, h[GraphTools::kPlotBrush]);
    Select(mem, h[GraphTools::kOutline]);
    Rectangle(mem, bx0, t, bx1 + 1, b + 1);
  }
  Select(mem, h[GraphTools::kFont] != nullptr ? h[GraphTools::kFont] : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(mem, TRANSPARENT);
  Select(mem, h[GraphTools::kGrid]);
  // While an effect runs its own frequency scale maps the curves.
  const int16_t ownScale = v.Freq_lin_vs_log;
  if (effect.running && (effect.frequencyScale == 1 || effect.frequencyScale == 2))
    v.Freq_lin_vs_log = static_cast<int16_t>(effect.frequencyScale);
  // Must follow both the moved rectangle and the substituted scale, since the axis and curves take
  // their positions from this mapping.
  g->ComputeGraphMapping(nullptr);
  if (partial) IntersectClipRect(mem, bx0, 0, bx1 + 1, height);
  SetTextColor(mem, v.graphKind == 0 ? PALETTERGB(0, 0, 255) : PALETTERGB(255, 0, 0));
  DrawAnalysisLevelAxis(mem, g);
  const int set = std::clamp<int>(v.Mode, 1, 3) - 1;
  if (v.graphKind == 0) {
    const int shown = ShownGraphCurves(v);
    DrawInOutCurves(mem, g, *tools, shown, set, curves.in, curves.out, bx0, bx1);
    if (shown & 4) {
      // The third curve is a spectrum of the start set (the end set in
      // mode 3) drawn on the level axis.
      Select(mem, h[GraphCurvePen(2, v.Mode == 3 ? 2 : 1)]);
      const float* third = v.Mode == 3 ? g->info.filterEnd : g->info.filterStart;
      DrawAnalysisCurve(mem, g, third, bx0, bx1, effect.running ? effect.frequencyScale : v.Freq_lin_vs_log,
                        effect.running ? effect.drawMode : v.Drawmode);
    }
  } else if (v.graphKind == 1) {
    Select(mem, h[GraphTools::kFilter1]);
    DrawFilterCurve(mem, g, curves.filter, bx0, bx1);
  }
  w = home;
  if (partial)
    BitBlt(target, x0, top0, x1 - x0 + 1, height, mem, bx0, 0, SRCCOPY);
  else
    BitBlt(target, L - mg.left, top0, width, height, mem, 0, 0, SRCCOPY);
  // Deselects the bitmap and the borrowed pens and brushes; GDI cannot delete a bitmap that is
  // still selected into a context.
  RestoreDC(mem, saved);
  DeleteDC(mem);
  DeleteObject(bitmap);
  GraphMapping& m = g->mapping;
  // Taken before the mapping is recomputed, so the anchor is the left-edge bin of the picture just
  // painted.
  if (m.zoomLevel != 0) m.anchorBin = m.logarithmic ? SpectrumGraph::BinAtOffset(m, w, 0.0f) : m.start;
  // Brings the mapping back to window coordinates. The view's scale is restored only afterwards,
  // so the mapping keeps the scale the curves were drawn with.
  g->ComputeGraphMapping(nullptr);
  v.Freq_lin_vs_log = ownScale;
  return true;
}

// Spectra passed in take precedence; null ones fall back to the bridge's analysis buffer and the
// graph's static output.
bool PaintAnalysisGraph(CDSPEngine* engine, GraphTools* tools, int x0, int x1, HWND window, const float* in,
                        const float* out) {
  if (engine == nullptr || window == nullptr) return false;
  SpectrumGraph& g = engine->Graph();
  GraphCurves c;
  CDSPParamBridge* b = engine->Bridge();
  // Bytes to floats: 8192 bytes hold 2048 values. With a count of 0 the bridge is not asked for
  // buffers.
  const int32_t count = g.info.bufferBytes / 4;
  int32_t got = 0;
  c.in = in != nullptr ? in : b != nullptr && count > 0 ? b->GetNoiseSpectrum("Analysebuffer", count, &got) : nullptr;
  c.out = out != nullptr ? out : g.info.outStatic;
  c.filter = b != nullptr && count > 0 ? b->GetFilterBuffer(10, count, &got) : nullptr;
  HDC dc = GetDC(window);
  if (dc == nullptr) return false;
  const bool done = PaintAnalysisGraph(dc, &g, tools, c, x0, x1, EngineAnalysisView(engine));
  ReleaseDC(window, dc);
  return done;
}
