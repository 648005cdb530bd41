/*
 * Paints a spectrum graph with frequency, level and gain axes, In and Out spectra and filter
 * curves, off-screen and then in one copy to the target. InitGraphLayout sets rectangles, colours
 * and divisions and makes the drawing tools from them. The window version of PaintFilterGraph
 * collects the curves through EngineGraphCurves and calls the version that takes a device context.
 * That one moves the shared working rectangle into bitmap coordinates, recomputes the mapping the
 * drawing functions read, and puts both back at the end. A try-lock on FilterGraphPainterLock
 * guards this, so a paint that another thread requests meanwhile is dropped.
 */
#include "effectui/graphs/filter_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effectui/graphs/graph_steps.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"

using namespace graph_steps;

namespace {

// Liang-Barsky: false when nothing of the segment lies in the rectangle.
bool ClipSegmentToRect(float& x1, float& y1, float& x2, float& y2, float l, float t, float r, float b) {
  // u0 and u1 bound the visible part of the segment as fractions of its length. From x = -10 to 10
  // against a left edge of 0, u is 10 / 20 = 0.5, so the drawn part starts halfway, at x = 0.
  float u0 = 0.0f, u1 = 1.0f;
  const float dx = x2 - x1, dy = y2 - y1;
  // Both ends inside (most segments of a curve): the parameters stay 0 and
  // 1 and only the end is recomputed, as the general case below does.
  if (x1 >= l && x1 <= r && y1 >= t && y1 <= b && x2 >= l && x2 <= r && y2 >= t && y2 <= b) {
    x2 = x1 + dx;
    y2 = y1 + dy;
    return true;
  }
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x1 - l, r - x1, y1 - t, b - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is either wholly outside it or not limited by it, and
    // dividing by p would fail.
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) return false;
      continue;
    }
    const float u = q[i] / p[i];
    if (p[i] < 0.0f) {
      if (u > u1) return false;
      u0 = std::max(u0, u);
    } else {
      if (u < u0) return false;
      u1 = std::min(u1, u);
    }
  }
  // Kept aside because the new end point below still needs the original start.
  const float ax = x1 + u0 * dx, ay = y1 + u0 * dy;
  x2 = x1 + u1 * dx;
  y2 = y1 + u1 * dy;
  x1 = ax;
  y1 = ay;
  return true;
}





// Joins touching segments into one polyline: one drawing call for a
// curve's run instead of one per bin. Segments that start and end on the
// same pixel draw nothing and are left out.
class CurveRun {
 public:
  explicit CurveRun(HDC dc) : dc_(dc) { points_.reserve(1024); }
  // The last run is drawn when the object goes out of scope, so the curve's pen must stay selected
  // until then. The curve functions return before their caller selects the next pen.
  ~CurveRun() { Flush(); }
  void Add(int xa, int ya, int xb, int yb) {
    if (xa == xb && ya == yb) return;
    // A segment that does not start where the last one ended, for example after clipping, begins a
    // new polyline.
    if (points_.empty() || points_.back().x != xa || points_.back().y != ya) {
      Flush();
      points_.push_back(POINT{xa, ya});
    }
    points_.push_back(POINT{xb, yb});
  }
  void Flush() {
    if (points_.size() >= 2) ::Polyline(dc_, points_.data(), static_cast<int>(points_.size()));
    points_.clear();
  }

 private:
  HDC dc_;
  std::vector<POINT> points_;
};

}  // namespace

// Being recursive, the lock lets a nested paint on the same thread through; only other threads
// fail to get it.
std::recursive_mutex& FilterGraphPainterLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;  // lives to the program's end
  return *lock;
}

// Replaces whatever the tools held, so the handles must be null or valid on entry. The colours are
// read once here: a later change in the layout shows only after the tools are made again.
void MakeGraphTools(const GraphLayout& l, GraphTools* t) {
  if (t == nullptr) return;
  FreeGraphObjects(t);
  auto pen = [&](int slot, int colour) { t->handles[slot] = reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, l.colours[colour])); };
  pen(GraphTools::kOutline, kGraphGrid);
  pen(GraphTools::kGrid, kGraphGrid);
  pen(GraphTools::kMarginPen, kGraphBackground);
  pen(GraphTools::kOut1, kGraphOut1);
  pen(GraphTools::kFilter1, kGraphFilter1);
  pen(GraphTools::kExtraFilter, kGraphFilter3);
  pen(GraphTools::kIn1, kGraphIn1);
  pen(GraphTools::kFilter2, kGraphFilter2);
  pen(GraphTools::kFilter3, kGraphFilter3);
  pen(GraphTools::kOut2, kGraphOut2);
  pen(GraphTools::kOut3, kGraphOut3);
  pen(GraphTools::kIn2, kGraphIn2);
  pen(GraphTools::kIn3, kGraphIn3);
  t->handles[GraphTools::kPlotBrush] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(l.colours[kGraphBackground]));
  t->handles[GraphTools::kMarginBrush] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(l.colours[kGraphBackground]));
  t->handles[GraphTools::kFont] =
      reinterpret_cast<HGDIOBJ>(CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, "Arial"));
}

namespace {

// A control's place in its dialog's client coordinates; false without it.
bool ControlPlace(HWND dialog, int id, RECT* r) {
  HWND h = ::GetDlgItem(dialog, id);
  if (h == nullptr) return false;
  ::GetWindowRect(h, r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(r), 2);
  return true;
}

}  // namespace

void InitGraphLayout(CDSPEngine* engine, HWND dialog, int flags, GraphTools* tools) {
  if (engine == nullptr) return;
  SpectrumGraph& g = engine->Graph();
  GraphLayout& l = g.layout;
  RECT r{};
  // Control 338 is looked up only when 509 is missing. Without either, the rectangles keep their
  // earlier values.
  if (dialog != nullptr && (ControlPlace(dialog, 509, &r) || ControlPlace(dialog, 338, &r))) {
    engine->SetGraphRect(r.left, r.top, r.right, r.bottom);
    l.homeRect = l.workingRect;
  }
  if (dialog != nullptr && ControlPlace(dialog, 835, &r)) {
    // Two bars 36 pixels apart that stand on the control's bottom edge: for a control at x = 100
    // they are at 99 and 135.
    const int lefts[2] = {r.left - 1, r.left + 35};
    for (int i = 0; i < 2; ++i) {
      l.meterBars[i] = GraphMeterBar{};
      l.meterBars[i].x = static_cast<int16_t>(lefts[i]);
      l.meterBars[i].y = static_cast<int16_t>(r.bottom);
    }
  }
  const bool dark = (flags & kGraphDarkColours) != 0;
  uint32_t* c = l.colours;
  c[kGraphBackground] = dark ? RGB(21, 29, 50) : RGB(0, 0, 0);
  c[kGraphGrid] = dark ? RGB(65, 94, 138) : RGB(0, 128, 0);
  c[kGraphFilter1] = RGB(255, 0, 0);
  c[kGraphIn1] = RGB(255, 255, 0);
  // PALETTERGB sets a flag in the top byte, so these values do not compare equal to the plain RGB
  // of the same colour.
  for (int i : {kGraphOut1, kGraphOut2, kGraphOut3}) c[i] = PALETTERGB(0, 255, 255);
  for (int i : {kGraphFilter2, kGraphFilter3}) c[i] = PALETTERGB(0, 0, 255);
  for (int i : {kGraphIn2, kGraphIn3}) c[i] = dark ? RGB(255, 198, 0) : PALETTERGB(255, 255, 0);
  l.hzTicks = 6;
  l.noteTicks = 12;
  l.levelDivisions = 6;
  l.gainDivisions = 8;
  g.info.unused = 100.0f;
  g.info.levelScale = 1.1f;
  // Comes last because the pens and brushes take the colours set above.
  if (tools != nullptr) MakeGraphTools(l, tools);
}

void FreeGraphObjects(GraphTools* t) {
  if (t == nullptr) return;
  for (HGDIOBJ& h : t->handles) {
    if (h != nullptr) DeleteObject(h);
    h = nullptr;
  }
}

// Mode 2 takes the curves of the start set, mode 3 those of the end set, and other modes In and
// filter from the bridge and Out from the static buffer. A curve that cannot be had stays null,
// and the drawing functions skip it.
GraphCurves EngineGraphCurves(CDSPEngine* engine) {
  GraphCurves c;
  if (engine == nullptr) return c;
  SpectrumGraph& g = engine->Graph();
  const SpectrumInfo& i = g.info;
  // Size in floats of 4 bytes each.
  const int32_t count = i.bufferBytes / 4;
  switch (g.filterView.Mode) {
    case 2:
      c = {i.inStart, i.outStart, i.filterStart, nullptr};
      break;
    case 3:
      c = {i.inEnd, i.outEnd, i.filterEnd, nullptr};
      break;
    default: {
      CDSPParamBridge* b = engine->Bridge();
      int32_t got = 0;
      c.in = b != nullptr && count > 0 ? b->GetFilterBuffer(13, count, &got) : nullptr;
      c.filter = b != nullptr && count > 0 ? b->GetFilterBuffer(10, count, &got) : nullptr;
      c.out = i.outStatic;
    }
  }
  return c;
}

GraphMargins FilterGraphMargins(const GraphLayout& l) {
  GraphMargins m;
  // With no labels, or labels inside the plot, no room is reserved and the structure's defaults
  // are returned.
  if (l.noLabels || l.labelsInside) return m;
  m.left = l.noLeftMargin ? 0 : 37;
  m.right = l.noRightMargin ? 0 : 32;
  m.top = l.noTopMargin ? 0 : 20;
  m.bottom = l.noBottomMargin ? 0 : 20;
  return m;
}

// Maps curve (0 In, 1 Out, 2 filter) and set (0 to 2) to a slot in the tools: curve 1 with set 2
// gives kOut3. Values outside the table are clamped to its edge.
int GraphCurvePen(int curve, int set) {
  static constexpr int kPens[3][3] = {{GraphTools::kIn1, GraphTools::kIn2, GraphTools::kIn3},
                                      {GraphTools::kOut1, GraphTools::kOut2, GraphTools::kOut3},
                                      {GraphTools::kFilter1, GraphTools::kFilter2, GraphTools::kFilter3}};
  return kPens[std::clamp(curve, 0, 2)][std::clamp(set, 0, 2)];
}

void DrawInOutCurves(HDC dc, SpectrumGraph* graph, const GraphTools& tools, int shown, int set, const float* in,
                     const float* out, int x0, int x1) {
  if ((shown & 1) != 0) {
    Select(dc, tools.handles[GraphCurvePen(0, set)]);
    DrawSpectrumCurve(dc, graph, in, x0, x1);
  }
  // Drawn second, so Out lies over In where they meet.
  if ((shown & 2) != 0) {
    Select(dc, tools.handles[GraphCurvePen(1, set)]);
    DrawSpectrumCurve(dc, graph, out, x0, x1);
  }
}

// Returns a bit mask of 1 for In, 2 for Out and 4 for the filter. Edit_Mode 2 starts with the
// filter and adds Out, then In; Edit_Mode 3 starts with Out and adds In, then the filter. So
// Edit_Mode 2 with two figures gives 6. Number_Figures outside 1 to 3 is clamped.
int ShownGraphCurves(const SpectrumViewSettings& v) {
  constexpr int kIn = 1, kOut = 2, kFilter = 4;
  const int figures = std::clamp<int>(v.Number_Figures, 1, 3);
  switch (v.Edit_Mode) {
    case 1: return kIn;
    case 2: return figures == 1 ? kFilter : figures == 2 ? kOut | kFilter : kIn | kOut | kFilter;
    case 3: return figures == 1 ? kOut : figures == 2 ? kIn | kOut : kIn | kOut | kFilter;
    default: return 0;
  }
}

// Needs a mapping computed for the current working rectangle. Grid lines are limited to x0 .. x1,
// but labels are not: on a partial paint the caller's clip region cuts them.
void DrawFrequencyAxis(HDC dc, SpectrumGraph* g, int x0, int x1, const GraphAxisLook& look) {
  const GraphRect& r = g->layout.workingRect;
  const SpectrumViewSettings& v = g->filterView;
  GraphMapping& m = g->mapping;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  const float W = static_cast<float>(R - L);
  x0 = std::clamp(x0, L, R);
  x1 = std::clamp(x1, L, R);
  const int32_t N = std::max(g->info.fftSize, 1);
  const bool grid = v.Gitter == 2;
  const bool labels = !g->layout.noLabels;
  char text[200];
  // Frequency at a pixel offset from the left edge: pixel to bin, then bin times sample rate over
  // FFT size. Bin 100 at 44100 Hz with size 2048 is about 2153 Hz.
  auto freqAt = [&](float offset) {
    const float bin = m.logarithmic ? SpectrumGraph::BinAtOffset(m, r, offset) : offset / m.pxPerBin + m.start;
    return static_cast<double>(m.sampleRate) * bin / N;
  };
  if (v.Notes_vs_kHz == 2 && m.logarithmic) {
    const int ticks = std::max(1, g->layout.noteTicks);
    const double fL = freqAt(0.0f), fR = freqAt(W);
    // The logarithms below need positive, rising frequencies; the negated tests also reject NaN.
    if (!(fL > 0.0) || !(fR > fL)) return;
    const int s0 = static_cast<int>(12.0 * std::log2(fL / 880.0));
    const double span = 12.0 * std::log2(fR / fL);
    // Semitones between marks, counted from 880 Hz. A view from 55 to 3520 Hz starts at s0 = -48
    // and spans 72 semitones, so 12 ticks give a step of 6 and the first mark is -42, about 78 Hz.
    const int step = std::max(1, static_cast<int>(span / ticks));
    // The loop may run far past the right edge; marks outside the plot are skipped one by one.
    const int count = std::max(150, static_cast<int>(span));
    m.tickCount = static_cast<int16_t>(std::min(count, 32767));
    for (int i = 0; i <= count; ++i) {
      const int s = s0 + (i + 1) * step;
      const float bin = static_cast<float>(880.0 * std::pow(2.0, s / 12.0) * N / m.sampleRate);
      const float x = L + Pos(m, bin, W, N);
      if (x <= L || x > R) continue;
      const int xi = Trunc(x);
      if (grid && xi >= x0 && xi <= x1) Line(dc, xi, T, xi, B);
      if (labels) {
        NoteName(s, text);
        Text(dc, L / 2 + (xi - L) + (i == count ? look.lastNoteLabelOffset : look.noteLabelOffset), T - 16, text);
      }
    }
    return;
  }
  const int ticks = std::max(1, v.Notes_vs_kHz == 2 ? g->layout.noteTicks : g->layout.hzTicks);
  m.tickCount = static_cast<int16_t>(ticks);
  const float tickPx = W / static_cast<float>(ticks);
  for (int i = 0; i <= ticks; ++i) {
    const double f = freqAt(i * tickPx);
    if (v.Notes_vs_kHz == 2) {
      // Notes on a linear axis: the nearest semitone's place.
      if (!(f > 0.0)) continue;
      // Rounds to a semitone, so the mark moves off the even tick: 1000 Hz is 2.21 semitones above
      // 880 Hz, becomes 2, and the line is drawn at about 988 Hz.
      const int s = static_cast<int>(12.0 * std::log2(f / 880.0) + 0.5);
      const float bin = static_cast<float>(880.0 * std::pow(2.0, s / 12.0) * N / m.sampleRate);
      const float x = L + (bin - m.start) * W / m.visibleBinSpan;
      if (x < L || x > R) continue;
      const int xi = Trunc(x);
      if (grid && xi >= x0 && xi <= x1) Line(dc, xi, T, xi, B);
      if (labels) {
        NoteName(s, text);
        Text(dc, L / 2 + (xi - L), T - 16, text);
      }
      continue;
    }
    const int x = look.truncatedHzTicks ? Trunc(L + i * tickPx) : RoundAway(L + i * tickPx);
    if (grid && x >= x0 && x <= x1) Line(dc, x, T, x, look.hzGridToBottom ? B : B + 1);
    if (!labels) continue;
    FormatHzLabel(f, text, sizeof text);
    // The first label starts at the plot's left edge, while the last has an offset of its own,
    // which the caller can set through look.
    const int at = i == 0       ? L
                   : i == ticks ? Trunc(L / 2 + i * tickPx + look.lastHzLabelOffset)
                                : Trunc(L / 2 + i * tickPx + 10);
    Text(dc, at, T - 16, text);
  }
}

void DrawLevelAxes(HDC dc, SpectrumGraph* g, int x0, int x1, int flags, const GraphAxisLook& look) {
  const GraphRect& r = g->layout.workingRect;
  const SpectrumViewSettings& v = g->filterView;
  const GraphLayout& l = g->layout;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  x0 = std::clamp(x0, L, R);
  x1 = std::clamp(x1, L, R);
  const bool grid = v.Gitter == 2;
  char text[200];
  SetTextColor(dc, RGB(0, 0, 255));
  const int n = std::max(1, l.levelDivisions);
  const float dy = static_cast<float>(B - T) / n;
  for (int i = 0; i <= n; ++i) {
    const float y = T + i * dy;
    // Level rows are drawn only in edit modes 1 and 3 and gain rows only in mode 2, so the two
    // grids never overlap.
    if (grid && (v.Edit_Mode == 1 || v.Edit_Mode == 3)) Line(dc, x0, Trunc(y), x1, Trunc(y));
    if (l.noLabels) continue;
    const float value = g->LevelDbAtY(y);
    FormatLevelLabel(value, text, sizeof text);
    // Distance of the label from the plot, by expected text width: -12 gives 29, -5 gives 23 and 5
    // gives 20 pixels.
    const int d = value == 0.0f && look.zeroLevelLabelOffset >= 0
                      ? look.zeroLevelLabelOffset - 3
                      : (std::fabs(value) >= 10.0f ? 29 : 23) - (value >= 0.0f ? 3 : 0);
    // The first label hangs from its row and the last is lifted, while those between are roughly
    // centred on theirs.
    const int top = i == 0   ? (look.truncatedFirstLevelLabel ? Trunc(y) : RoundAway(y))
                    : i == n ? Trunc(y - look.lastLevelLabelRise)
                             : Trunc(y - 5);
    Text(dc, L - d, top, text);
  }
  if ((flags & kLevelAxisOnly) != 0) return;
  // Brings zeroGainY and gainPixelsPerDb up to date. With whole-pixel rows the values already in
  // the mapping are used, so the caller must have computed them.
  if (!look.wholePixelGainRows) g->ComputeGainAxis(nullptr);
  const GraphMapping& m = g->mapping;
  if (m.gainPixelsPerDb == 0.0f) return;  // no gain range: no axis
  SetTextColor(dc, l.colours[kGraphFilter1]);
  const int gd = std::max(1, l.gainDivisions);
  if (look.wholePixelGainRows) {
    // Upwards: a negative step.
    const int step = static_cast<int>(std::floor(static_cast<float>(T - B) / gd + 0.5f));
    // A very low plot rounds to a step of 0, which would put all rows on the zero line.
    if (step == 0) return;
    const int zero = Trunc(m.zeroGainY + 0.01f);
    // Reaches 30 rows further than the divisions on both sides, so rows still fill the plot when
    // the zero line is scrolled out of it.
    for (int j = -(gd + 30); j <= gd + 30; ++j) {
      const int y = zero + j * step;
      if (y < T || y > B) continue;
      if (grid && v.Edit_Mode == 2) Line(dc, x0, y, x1, y);
      if (l.noLabels) continue;
      if (j == 0) {
        Text(dc, R + 8, y - 5, "0.0");
      } else {
        FormatGainLabel((zero - y) / m.gainPixelsPerDb, text, sizeof text);
        Text(dc, R + 7, y - 5, text);
      }
    }
    return;
  }
  const float dy2 = static_cast<float>(B - T) / gd;
  for (int j = -(gd + 30); j <= gd + 30; ++j) {
    const int y = RoundAway(m.zeroGainY - j * dy2);
    if (y < T || y > B) continue;
    // Labels stop at the nominal number of divisions from zero, but grid lines continue through
    // the extra rows.
    if (!l.noLabels && j >= -gd && j <= gd) {
      if (j != 0) {
        FormatGainLabel(j * dy2 / m.gainPixelsPerDb, text, sizeof text);
        const int top = y == T ? y : y == B ? y - 12 + 1 : y - 6;
        Text(dc, R + 7, top, text);
      } else {
        Text(dc, R + 8, Trunc(m.zeroGainY - 5), "0.0");
      }
    }
    if (grid && v.Edit_Mode == 2) Line(dc, x0, y, j == 0 ? x1 : x1 + 1, y);
  }
}

// Draws one segment per bin as a joined line in Drawmode 1, and otherwise one vertical bar per bin
// from its level down to the bottom. The pen is whatever the caller selected.
void DrawSpectrumCurve(HDC dc, SpectrumGraph* g, const float* buffer, int x0, int x1) {
  if (buffer == nullptr || !g->mapping.valid) return;
  const GraphMapping& m = g->mapping;
  const GraphRect& r = g->layout.workingRect;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  const float W = static_cast<float>(R - L);
  const int32_t N = g->info.fftSize;
  const int last = std::max(0, Trunc(N * 0.5f - 1.0f));
  const int firstRounded = RoundUp(m.firstBin);
  int i = firstRounded;
  const int iEnd = RoundUp(m.lastBin) + 1;
  int count = RoundUp(m.lastBin - m.firstBin) + 1;
  // Starts one bin earlier where there is one, so the segment into the first visible bin begins at
  // that bin's own place and not at the offset 0 that prev starts with.
  if (i > 1) {
    ++count;
    --i;
  }
  if (i > iEnd) return;
  const float span = m.lastBin - m.firstBin;
  const bool lines = g->filterView.Drawmode == 1;
  float prev = 0.0f;
  // Each bin ends one segment and starts the next: its level is mapped once.
  int mappedIndex = -1;
  float mappedY = 0.0f;
  auto levelY = [&](int index) {
    if (index != mappedIndex) {
      mappedIndex = index;
      mappedY = g->LevelToY(buffer[index], false);
    }
    return mappedY;
  };
  CurveRun poly(dc);
  for (int j = 0; j <= count && i <= iEnd; ++j, ++i) {
    const int a = std::clamp(i - 1, 0, last);
    const float o = static_cast<float>(
        RoundUp(m.logarithmic ? Pos(m, static_cast<float>(i), W, N) : (i - firstRounded) * W / span));
    if (lines) {
      float xa = static_cast<float>(Trunc(L + prev));
      float xb = static_cast<float>(Trunc(L + o));
      // Stored before the tests below, so a skipped segment still hands its end on as the next
      // one's start.
      prev = o;
      if (xb < L) continue;
      if (xa > R) break;
      // Bins run left to right: outside the redrawn columns nothing of
      // them is drawn, so their levels are not needed.
      if (xb < x0) continue;
      if (xa > x1) break;
      float ya = levelY(a);
      float yb = levelY(a + 1);
      // A segment that lies wholly on the plot's left or right border column is not drawn.
      if ((xa == x0 && xb == x0 && x0 == L) || (xa == x1 && xb == x1 && x1 == R)) continue;
      if (!ClipSegmentToRect(xa, ya, xb, yb, L, T, R, B)) continue;
      if (xa >= x0 && xb <= x1) poly.Add(Trunc(xa), Trunc(ya), Trunc(xb), Trunc(yb));
    } else {
      const int x = Trunc(L + o);
      const int y = Trunc(g->LevelToY(buffer[a + 1], true));
      if (x < L) continue;
      if (x > R) break;
      if (x >= x0 && x <= x1) Line(dc, x, y, x, B);
    }
  }
}

// Plots a linear gain in decibels around zeroGainY, so the gain axis is recomputed first. Unlike
// the spectra it has no bar form.
void DrawFilterCurve(HDC dc, SpectrumGraph* g, const float* buffer, int x0, int x1) {
  if (buffer == nullptr || !g->mapping.valid) return;
  g->ComputeGainAxis(nullptr);
  const GraphMapping& m = g->mapping;
  const GraphRect& r = g->layout.workingRect;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  const float W = static_cast<float>(R - L);
  const int32_t N = g->info.fftSize;
  const int last = std::max(0, Trunc(N * 0.5f - 1.0f));
  const float span = m.lastBin - m.firstBin;
  // A gain of 0 or below has no decibels: it is drawn at the floor of the
  // axis instead of at an infinite row.
  auto yOf = [&](float v) { return m.zeroGainY - m.gainPixelsPerDb * 20.0f * std::log10(std::max(v, 1e-6f)); };
  // As for the spectra: a bin shared by two segments is mapped once.
  int mappedIndex = -1;
  float mappedY = 0.0f;
  auto gainY = [&](int index) {
    if (index != mappedIndex) {
      mappedIndex = index;
      mappedY = yOf(buffer[index]);
    }
    return mappedY;
  };
  int i = Trunc(m.firstBin);
  float prevX = static_cast<float>(L);
  CurveRun poly(dc);
  for (int j = 0; j <= span + 3; ++j, ++i) {
    const int a = std::clamp(i - 1, 0, last);
    float o = m.logarithmic ? Pos(m, static_cast<float>(i), W, N) : j * W / span;
    // Past the last visible bin the point is pushed out to at least the right edge, so the line
    // does not end short of it.
    if (m.logarithmic && g->filterView.Drawmode == 1 && i > Trunc(m.lastBin + 1)) o = std::max(o, W);
    const float x = L + o;
    const float xa0 = prevX;
    prevX = x;
    if (x < L) continue;
    if (xa0 > R) break;
    if (x < x0) continue;  // left of the redrawn columns
    if (xa0 > x1) break;
    const float y1 = gainY(a);
    // Below bin 1, and at the last bin, there is no second value to go to: the segment is drawn
    // level.
    const float y2 = i < 1 ? y1 : gainY(a == last ? last : a + 1);
    float xa = xa0, ya = y1, xb = x, yb = y2;
    if ((xa == x0 && xb == x0 && x0 == L) || (xa == x1 && xb == x1 && x1 == R)) continue;
    // Clipped to the redrawn columns, so a segment that crosses x0 or x1 still shows the part
    // between them.
    if (!ClipSegmentToRect(xa, ya, xb, yb, x0, T, x1, B)) continue;
    if (xa >= x0 && xb <= x1) poly.Add(Trunc(xa), Trunc(ya), Trunc(xb), Trunc(yb));
  }
}

// Paints the whole graph with its margins, or only columns x0 .. x1 of it when they are narrower
// than the plot. The limits are clamped to the plot.
bool PaintFilterGraph(HDC target, SpectrumGraph* g, GraphTools* tools, const GraphCurves& curves, int x0, int x1) {
  if (target == nullptr || g == nullptr || tools == nullptr) return false;
  std::unique_lock<std::recursive_mutex> lock(FilterGraphPainterLock(), std::try_to_lock);
  if (!lock.owns_lock()) return false;
  const GraphRect home = g->layout.workingRect;
  const int L = home.left, T = home.top, R = home.right, B = home.bottom;
  if (R <= L || B <= T) return false;
  x0 = std::clamp(x0, L, R);
  x1 = std::clamp(x1, L, R);
  const bool partial = x0 != L || x1 != R;
  const GraphMargins mg = FilterGraphMargins(g->layout);
  // The extra pixel is there because the right and bottom edges belong to the plot. A plot of 600
  // by 200 with margins 37, 32, 20 and 20 needs a bitmap of 670 by 241.
  const int width = (R - L) + mg.left + mg.right + 1;
  const int height = (B - T) + mg.top + mg.bottom + 1;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  if (mem == nullptr || bitmap == nullptr) {
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
    return false;
  }
  // Restoring this state at the end deselects the bitmap, pens and brushes, which GDI requires
  // before the bitmap can be deleted.
  const int saved = SaveDC(mem);
  SelectObject(mem, bitmap);
  // Into bitmap coordinates.
  const int dx = mg.left - L, dy = mg.top - T;
  GraphRect& w = g->layout.workingRect;
  // Changes the graph's own rectangle, which the drawing functions read. From here on any way out
  // must first put home back.
  w = {static_cast<int16_t>(mg.left), static_cast<int16_t>(mg.top), static_cast<int16_t>(R + dx),
       static_cast<int16_t>(B + dy)};
  const int bx0 = x0 + dx, bx1 = x1 + dx;
  const int l = w.left, t = w.top, r = w.right, b = w.bottom;
  // Only the redrawn columns go back, so only they need the current image.
  if (partial) BitBlt(mem, bx0, 0, bx1 - bx0 + 1, height, target, x0, T - mg.top, SRCCOPY);
  HGDIOBJ* h = tools->handles;
  Select(mem, h[GraphTools::kMarginBrush]);
  Select(mem, h[GraphTools::kMarginPen]);
  if (!partial) {
    Rectangle(mem, l - mg.left, t - mg.top, r + mg.right, t);
    Rectangle(mem, l - mg.left, b + 1, r + mg.right, b + mg.bottom + 1);
    Rectangle(mem, l - mg.left, t - mg.top, l, b + mg.bottom);
    Rectangle(mem, r, t - mg.top, r + mg.right + 1, b + mg.bottom);
    Select(mem, h[GraphTools::kPlotBrush]);
    Select(mem, h[GraphTools::kOutline]);
    Rectangle(mem, l, t, r + 1, b + 1);
  } else {
    Select(mem, h[GraphTools::kPlotBrush]);
    Select(mem, h[GraphTools::kOutline]);
    Rectangle(mem, bx0, t, bx1 + 1, b + 1);
  }
  // Tools without a font of their own fall back to the system's dialog font.
  Select(mem, h[GraphTools::kFont] != nullptr ? h[GraphTools::kFont] : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(mem, TRANSPARENT);
  // The frequency labels take the target's text colour, as the dialog set it.
  SetTextColor(mem, GetTextColor(target));
  Select(mem, h[GraphTools::kGrid]);
  // The mapping has to match the shifted rectangle before axes or curves are drawn.
  g->ComputeGraphMapping(nullptr);
  // Labels and grid stay within the redrawn columns on a partial paint.
  if (partial) IntersectClipRect(mem, bx0, 0, bx1 + 1, height);
  DrawFrequencyAxis(mem, g, bx0, bx1);
  DrawLevelAxes(mem, g, bx0, bx1, 0);
  const int shown = ShownGraphCurves(g->filterView);
  // Mode 1, 2 or 3 selects pen set 0, 1 or 2; values outside are clamped.
  const int set = std::clamp<int>(g->filterView.Mode, 1, 3) - 1;
  DrawInOutCurves(mem, g, *tools, shown, set, curves.in, curves.out, bx0, bx1);
  if (shown & 4) {
    Select(mem, h[GraphCurvePen(2, set)]);
    DrawFilterCurve(mem, g, curves.filter, bx0, bx1);
    // The extra curve appears only in mode 1, and only when the filter curve is shown as well.
    if (curves.extraFilter != nullptr && g->filterView.Mode == 1) {
      Select(mem, h[GraphTools::kExtraFilter]);
      DrawFilterCurve(mem, g, curves.extraFilter, bx0, bx1);
    }
  }
  w = home;
  if (partial)
    BitBlt(target, x0, T - mg.top, x1 - x0 + 1, height, mem, bx0, 0, SRCCOPY);
  else
    BitBlt(target, L - mg.left, T - mg.top, width, height, mem, 0, 0, SRCCOPY);
  RestoreDC(mem, saved);
  DeleteDC(mem);
  DeleteObject(bitmap);
  GraphMapping& m = g->mapping;
  // While zoomed, the bin at the left edge is remembered as the anchor. This has to be read from
  // the mapping before the recomputation below.
  if (m.zoomLevel != 0) m.anchorBin = m.logarithmic ? SpectrumGraph::BinAtOffset(m, w, 0.0f) : m.start;
  g->ComputeGraphMapping(nullptr);  // the mapping in window coordinates again
  return true;
}

bool PaintFilterGraph(CDSPEngine* engine, GraphTools* tools, int x0, int x1, HWND window) {
  // Before the engine made its curve arrays there is nothing to show.
  if (engine == nullptr || window == nullptr || engine->Graph().info.buffersReady == 0) return false;
  HDC dc = GetDC(window);
  if (dc == nullptr) return false;
  const bool done = PaintFilterGraph(dc, &engine->Graph(), tools, EngineGraphCurves(engine), x0, x1);
  // Released whether or not the paint was dropped.
  ReleaseDC(window, dc);
  return done;
}
