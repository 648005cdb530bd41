/*
 * Draws the spectrum graphs of the dehisser and the FFT filter and turns a line of plot rows back
 * into per-bin filter values. Both graphs share one static state, so the initialiser of the graph
 * in use must run before its painter. Painting copies the spectral settings into the graph's view
 * and computes the mapping from bins and levels to pixels. Editing runs the other way: mouse steps
 * or the roll-off calculation fill one row per plot column, and the mapping leads from column to
 * bin and from row to gain. Painters return false until their tools and the spectral buffers
 * exist.
 */
#include "effectui/graphs/offline_graph.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/graphs/analysis_graph.h"
#include "effectui/graphs/graph_steps.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"

using namespace graph_steps;

namespace {

// The colours of the dehisser's graph.
constexpr COLORREF kSpectrumColour = RGB(255, 255, 0);
constexpr COLORREF kSpectrumOtherColour = PALETTERGB(255, 255, 0);
constexpr COLORREF kResultColour = PALETTERGB(0, 255, 255);
constexpr COLORREF kThresholdColour = PALETTERGB(0, 0, 255);
constexpr COLORREF kGridColour = RGB(0, 128, 0);

// The curves of a slot: analysed spectrum, expected result, threshold.
struct SlotCurves {
  const float* spectrum;
  const float* result;
  const float* threshold;
};
// The pointers are borrowed from the buffers and nothing is copied, so they hold only as long as
// the allocation does. Any slot other than 2 or 3 counts as slot 1.
SlotCurves CurvesOfSlot(const OfflineSpectralBuffers& b, int slot) {
  switch (slot) {
    case 2: return {b.inStart, b.outStart, b.filterStart};
    case 3: return {b.inEnd, b.outEnd, b.filterEnd};
    default: return {b.inStatic, b.outStatic, b.filterStart};
  }
}

// An inverted rectangle counts as width 0. The line buffer takes its size from this, and a
// negative width would turn into a huge size_t.
int PlotWidth(const GraphRect& r) { return std::max(0, r.right - r.left); }

}  // namespace

OfflineFilterGraphState& OfflineGraph() {
  static OfflineFilterGraphState state;
  return state;
}

// Gives the control's place in the dialog's client coordinates, the ones the painters use. A
// missing dialog or control gives an all-zero rectangle, which the painters reject as an empty
// plot.
GraphRect OfflineControlRect(HWND dialog, int id) {
  HWND item = dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
  if (item == nullptr) return {};
  RECT r{};
  GetWindowRect(item, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return {static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), static_cast<int16_t>(b.x), static_cast<int16_t>(b.y)};
}

// Must run again after any change to the settings or to the working rectangle, because the graph
// maps with its own copies. The callers here that change either one temporarily compute the
// mapping a second time after restoring it.
void ComputeOfflineGraphMapping() {
  SpectrumGraph& g = OfflineGraph().graph;
  const OfflineSpectralSettings& s = OfflineSettings();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  SpectrumViewSettings& v = g.filterView;
  // The size recorded with the buffers wins over the setting, and the setting serves only while
  // none is recorded.
  v.Resolution = b.viewResolution > 0 ? b.viewResolution : s.Resolution;
  v.Drawmode = s.Drawmode;
  v.Freq_lin_vs_log = s.Freq_lin_vs_log;
  v.dB_lin_vs_log = s.dB_lin_vs_log;
  v.Scrollx = s.Scrollx;
  v.Zoomy_Filter = s.Zoomy_Filter;
  v.Zoomx = s.Zoomx;
  v.Zoomy = s.Zoomy;
  v.Notes_vs_kHz = s.Notes_vs_kHz;
  v.Edit_Mode = s.Edit_Mode;
  v.Max_Range = s.Max_Range;
  v.Min_Range = s.Min_Range;
  v.Gitter = s.Gitter;
  v.Number_Figures = s.Number_Figures;
  v.Mode = s.Mode;
  v.graphKind = 0;
  g.info.fftSize = std::max(v.Resolution, 2);
  // The level axis spans the levels the last analysis found (from a floor
  // of exactly 1.0 a logarithmic scale would have no width).
  g.spektrMin = std::clamp(b.spectrumMin, 1e-3f, 0.5f);
  // Built on the floor already clamped, so the range never collapses. A spectrumMin of 1.0 becomes
  // 0.5, and a spectrumMax of 0.3 is then raised to 1.0.
  g.spektrMax = std::max(g.spektrMin * 2.0f, b.spectrumMax);
  g.ComputeGraphMapping(nullptr);
}

void ComputeOfflineFilterScale() {
  SpectrumGraph& g = OfflineGraph().graph;
  const OfflineSpectralSettings& s = OfflineSettings();
  const GraphRect& r = g.layout.workingRect;
  const float T = r.top, B = r.bottom;
  const float max = s.Max_Range, min = s.Min_Range;
  GraphMapping& m = g.mapping;
  if (max == min || max == 0.0f) {
    // No gain range: every gain on the top row, no scale.
    m.zeroGainY = T;
    // Code that divides by this scale tests for 0 first.
    m.gainPixelsPerDb = 0.0f;
    return;
  }
  m.zeroGainY = std::floor(T - (B - T) * max / (min - max) + 0.5f);
  // Zoomy_Filter stretches the scale around the zero row: a value of 100 makes each dB 1.1 times
  // as high.
  m.gainPixelsPerDb = (m.zeroGainY - T) / max * (1.0f + 0.001f * s.Zoomy_Filter);
}

float MagnitudeToGraphY(float magnitude) { return OfflineGraph().graph.LevelToY(magnitude, true); }

// Needs a valid mapping from ComputeOfflineGraphMapping. The size argument is ignored; the number
// of bins comes from the graph's own fftSize.
void DrawOfflineSpectrumCurve(HDC dc, const float* curve, int left, int right, int /*fftSize*/) {
  SpectrumGraph& g = OfflineGraph().graph;
  if (dc == nullptr || curve == nullptr || !g.mapping.valid) return;
  const SpectrumViewSettings& v = g.filterView;
  if (v.Drawmode != 2) {
    DrawAnalysisCurve(dc, &g, curve, left, right, v.Freq_lin_vs_log, 1);
    return;
  }
  // Bars: one from the bottom edge up to each displayed bin's level.
  const GraphMapping& m = g.mapping;
  const GraphRect& r = g.layout.workingRect;
  const int last = std::max(0, g.info.fftSize / 2 - 1);
  // Runs up to three bins past the last visible one but never beyond fftSize / 2 - 1, the last
  // entry read. The column test below drops bars that fall outside the plot or the redrawn
  // stretch.
  for (int i = std::max(0, Trunc(m.firstBin)); i <= std::min(last, Trunc(m.lastBin) + 3); ++i) {
    const int x = Trunc(g.BinToX(static_cast<float>(i)));
    if (x < std::max<int>(left, r.left) || x > std::min<int>(right, r.right)) continue;
    Line(dc, x, r.bottom, x, Trunc(g.LevelToY(curve[i], true)));
  }
}

void FreeOfflineGraphObjects() {
  OfflineFilterGraphState& st = OfflineGraph();
  // Handles are set to null after deletion, so a second call deletes nothing and the painter sees
  // that its tools are gone.
  for (HGDIOBJ& h : st.objects) {
    if (h != nullptr) DeleteObject(h);
    h = nullptr;
  }
  FreeGraphObjects(&st.filterTools);
}

void ClearOfflineDrawing() {
  OfflineFilterGraphState& st = OfflineGraph();
  // Holds columns 0 to W and one entry more, since the conversion loops read the column after the
  // current one. A plot from 60 to 560 gives 502 entries. A row of 0 means that nothing is drawn
  // in that column.
  st.line.assign(static_cast<size_t>(PlotWidth(st.graph.layout.workingRect)) + 2, 0.0f);
}

// ---- the dehisser's graph --------------------------------------------------------

void InitDehissGraph(HWND dialog, rx::ProjektInfo* project, int fftSize, COLORREF background) {
  OfflineFilterGraphState& st = OfflineGraph();
  // Old objects go first, so that opening the dialog again does not leave the previous pens and
  // brushes behind.
  FreeOfflineGraphObjects();
  GraphRect r = OfflineControlRect(dialog, 507);
  // Control 338 is tried only when the dialog has no control 507, not when 507 exists but is
  // empty.
  if (r.right <= r.left && dialog != nullptr && GetDlgItem(dialog, 507) == nullptr) r = OfflineControlRect(dialog, 338);
  SpectrumGraph& g = st.graph;
  g.layout.workingRect = g.layout.homeRect = r;
  g.layout.hzTicks = 6;
  g.layout.levelDivisions = 6;
  g.layout.noLabels = 0;
  g.info.levelScale = 1.1f;
  g.info.fftSize = std::max(fftSize, 2);
  g.mapping.sampleRate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  g.mapping.zoomLevel = 0;
  st.background = background;
  st.paints = 0;
  OfflineTestState().testFlag = 0;
  OfflineRunState().engineState = 2;
  OfflineRunState().blockCounter = 0;
  auto pen = [](COLORREF c) { return reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, c)); };
  st.objects[OfflineFilterGraphState::kBlackPen] = pen(RGB(0, 0, 0));
  st.objects[OfflineFilterGraphState::kBlackBrush] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(RGB(0, 0, 0)));
  // The three pens of a kind are addressed by slot, as kSpectrum1 + slot - 1 and kResult1 + slot -
  // 1, so their indices must stay consecutive.
  st.objects[OfflineFilterGraphState::kSpectrum1] = pen(kSpectrumColour);
  st.objects[OfflineFilterGraphState::kSpectrum2] = pen(kSpectrumOtherColour);
  st.objects[OfflineFilterGraphState::kSpectrum3] = pen(kSpectrumOtherColour);
  st.objects[OfflineFilterGraphState::kResult1] = pen(kResultColour);
  st.objects[OfflineFilterGraphState::kResult2] = pen(kResultColour);
  st.objects[OfflineFilterGraphState::kResult3] = pen(kResultColour);
  st.objects[OfflineFilterGraphState::kThreshold] = pen(kThresholdColour);
  st.objects[OfflineFilterGraphState::kGrid] = pen(kGridColour);
  st.objects[OfflineFilterGraphState::kBackgroundPen] = pen(background);
  st.objects[OfflineFilterGraphState::kBackgroundBrush] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(background));
  // Comes after the working rectangle is set, because the plot width decides the size of the line
  // buffer.
  ClearOfflineDrawing();
}

void DrawDehissFrequencyAxis(HDC dc) {
  SpectrumGraph& g = OfflineGraph().graph;
  DrawKHzAxis(dc, &g, 0, g.filterView.Notes_vs_kHz);
}

void DrawDehissLevelAxis(HDC dc) {
  SpectrumGraph& g = OfflineGraph().graph;
  g.filterView.graphKind = 0;
  DrawAnalysisLevelAxis(dc, &g);
}

// The threshold stays a joined line even with Drawmode 2, where the spectrum and the result turn
// into bars.
void DrawDehissThresholdCurve(HDC dc, const float* curve, int left, int right, int /*fftSize*/) {
  SpectrumGraph& g = OfflineGraph().graph;
  if (dc == nullptr || curve == nullptr) return;
  DrawAnalysisCurve(dc, &g, curve, left, right, g.filterView.Freq_lin_vs_log, 1);
}

bool DrawDehissGraphInto(HDC dc, int left, int right, int fftSize, int repeat) {
  OfflineFilterGraphState& st = OfflineGraph();
  if (dc == nullptr || st.objects[OfflineFilterGraphState::kBlackBrush] == nullptr) return false;
  // Taken before the allocation test and in scope until the function returns, so the test and the
  // later reads of the curves fall under the same lock.
  rx::DSPLock lock(__FILE__, __LINE__);
  OfflineSpectralSettings& s = OfflineSettings();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated) return false;
  SpectrumGraph& g = st.graph;
  const GraphRect r = g.layout.workingRect;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  // These presets overwrite the shared settings themselves, not a copy for this paint. They have
  // to come before ComputeOfflineGraphMapping, which copies Zoomx and Scrollx into the view.
  switch (s.range) {
    case 1: s.Zoomx = 1, s.Scrollx = 1.0f; break;
    case 2: s.Zoomx = 69, s.Scrollx = 4.0f; break;
    case 3: s.Zoomx = 26, s.Scrollx = 1000.0f; break;
    default: break;
  }
  HGDIOBJ* o = st.objects;
  // Matched by the RestoreDC below, which undoes the clip region, the text settings and the
  // selected tools. The early returns all lie above this line.
  const int saved = SaveDC(dc);
  Select(dc, o[OfflineFilterGraphState::kBackgroundBrush]);
  Select(dc, o[OfflineFilterGraphState::kBackgroundPen]);
  const bool full = left <= r.left && right >= r.right;
  // A stretch entirely outside the plot shrinks to an edge column: with a plot from 60 to 560, a
  // request for 600 to 700 repaints column 560 only.
  left = std::clamp<int>(left, r.left, r.right);
  right = std::clamp<int>(right, r.left, r.right);
  if (full) {
    // The label strips above and left of the plot, then the plot.
    Rectangle(dc, 25, r.top - 19, r.right + 1, r.top + 21);
    Rectangle(dc, 8, r.top - 19, r.left + 1, r.bottom + 6);
    SetROP2(dc, R2_COPYPEN);
    Select(dc, o[OfflineFilterGraphState::kBlackBrush]);
    Select(dc, o[OfflineFilterGraphState::kBlackPen]);
    // Rectangle leaves out its right and bottom edges, hence the added 1 that includes column
    // r.right and row r.bottom.
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  } else {
    Select(dc, o[OfflineFilterGraphState::kBlackBrush]);
    Select(dc, o[OfflineFilterGraphState::kBlackPen]);
    Rectangle(dc, left, r.top, right + 1, r.bottom + 1);
    // Labels and the plot outside the stretch stay as they are.
    IntersectClipRect(dc, left, r.top, right + 1, r.bottom + 1);
  }
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // Texts and dashed lines over the plot, for every pass below.
  SetBkMode(dc, TRANSPARENT);
  Select(dc, o[OfflineFilterGraphState::kGrid]);
  ComputeOfflineGraphMapping();
  // Has to follow the mapping call, which sets this field from the view. An argument of 0 or less
  // keeps the view's size.
  g.info.fftSize = std::max(fftSize > 0 ? fftSize : g.info.fftSize, 2);
  const int n = s.Number_Figures, d = s.Edit_Mode;
  // Number_Figures n and Edit_Mode d choose the curves. For n = 1, d = 1, 2, 3 shows the spectrum,
  // the threshold or the result. For n = 2 it shows the spectrum alone, result with threshold, or
  // spectrum with result. For n = 3, d = 1 shows the spectrum alone, and 2 or 3 shows all three.
  // Other values show no curve.
  const bool spectrum = (n == 3 && d >= 1 && d <= 3) || (n == 2 && (d == 1 || d == 3)) || (n == 1 && d == 1);
  const bool result = ((n == 3 || n == 2) && (d == 2 || d == 3)) || (n == 1 && d == 3);
  const bool threshold = (n == 3 && (d == 2 || d == 3)) || ((n == 2 || n == 1) && d == 2);
  const int slot = std::clamp<int>(s.Mode, 1, 3);
  const SlotCurves c = CurvesOfSlot(b, slot);
  // The background is not cleared between passes, so more passes draw over the same picture. A
  // repeat of 0 leaves a plot without axes and curves and still returns true.
  for (int k = 0; k < repeat; ++k) {
    // Selected again on each pass, because the curves of the pass before leave their own pens in
    // the context.
    Select(dc, o[OfflineFilterGraphState::kGrid]);
    DrawDehissFrequencyAxis(dc);
    SetTextColor(dc, kThresholdColour);
    DrawDehissLevelAxis(dc);
    if (spectrum) {
      Select(dc, o[OfflineFilterGraphState::kSpectrum1 + slot - 1]);
      DrawOfflineSpectrumCurve(dc, c.spectrum, left, right, fftSize);
    }
    if (result) {
      Select(dc, o[OfflineFilterGraphState::kResult1 + slot - 1]);
      DrawOfflineSpectrumCurve(dc, c.result, left, right, fftSize);
    }
    if (threshold) {
      Select(dc, o[OfflineFilterGraphState::kThreshold]);
      DrawDehissThresholdCurve(dc, c.threshold, left, right, fftSize);
    }
  }
  // Also takes the graph's pens and brushes out of the context, which must happen before
  // FreeOfflineGraphObjects can delete them.
  RestoreDC(dc, saved);
  TakeSpectralSettingsSnapshot();
  GraphMapping& m = g.mapping;
  // Remembers the bin at the plot's left edge as the anchor while a zoom is active.
  if (m.zoomLevel != 0) m.anchorBin = g.BinAtOffset(0.0f);
  ++st.paints;
  return true;
}

bool DrawDehissGraph(int left, int right, HWND dialog, int fftSize, float /*scale*/, int repeat) {
  // The allocation test only saves fetching a context; DrawDehissGraphInto repeats it under the
  // lock.
  if (dialog == nullptr || !OfflineBuffers().allocated) return false;
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return false;
  const bool done = DrawDehissGraphInto(dc, left, right, fftSize, repeat);
  ReleaseDC(dialog, dc);
  return done;
}

// ---- the roll-off filter ---------------------------------------------------------

void MakeRollOffLine(int32_t corner, int32_t slope, int32_t rate) {
  // Fills the line buffer with a flat row up to the corner and a straight fall after it. The
  // mapping must already be logarithmic, since only there does a constant drop per octave make a
  // straight line; ApplyRollOffFilter arranges this. With an empty plot or no sample rate the line
  // stays cleared.
  OfflineFilterGraphState& st = OfflineGraph();
  const SpectrumGraph& g = st.graph;
  const GraphRect& r = g.layout.workingRect;
  ClearOfflineDrawing();
  const int W = PlotWidth(r);
  if (W <= 0 || rate <= 0) return;
  const float H = static_cast<float>(r.bottom - r.top);
  const float y0 = r.top + 3.0f + H * 0.25f;
  // One octave apart: the corner and twice the corner.
  const float x1 = g.BinToX(4096.0f * corner / rate);
  const float x2 = g.BinToX(8192.0f * corner / rate);
  // The drop in rows per column, negative for a falling slope. With H = 200 and a slope of -12 it
  // is -30 rows spread over the octave's width, and subtracting it below moves the line down, as
  // rows grow downwards. Equal x positions would divide by zero, so they give a flat line.
  const float drop = x2 != x1 ? H * slope * 0.0125f / (x2 - x1) : 0.0f;
  // Fills columns 0 to W; the extra entry behind them stays 0, which the conversion takes as no
  // further point.
  for (int c = 0; c <= W; ++c) st.line[c] = y0;
  // The column holding the corner starts at x1 itself: left of the corner
  // the line would rise above its flat level, by a whole octave's drop on
  // a narrow graph, and lift the bins below the corner.
  for (int x = std::max<int>(Trunc(x1), r.left); x <= r.right; ++x)
    st.line[x - r.left] = y0 - std::max(0.0f, x - x1) * drop;
}

// Samples the line in each drawn column and writes the gain of its row into the bins under that
// column. It computes both mappings itself, so the settings must still describe the axis the line
// was made for. Nothing is written unless Edit_Mode is 2. The line needs as many entries as the
// state's own buffer.
void BuildFilterCurveFromLine(const float* line) {
  OfflineFilterGraphState& st = OfflineGraph();
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& s = OfflineSettings();
  if (line == nullptr || !b.allocated || b.filterStatic == nullptr) return;
  ComputeOfflineGraphMapping();
  ComputeOfflineFilterScale();
  const SpectrumGraph& g = st.graph;
  const GraphMapping& m = g.mapping;
  if (!m.valid || m.gainPixelsPerDb == 0.0f || s.Edit_Mode != 2) return;
  // The whole curve of the current size, not a fixed 1024 bins.
  const int32_t half = std::min(g.info.fftSize, b.allocatedSize) / 2;
  const int columns = static_cast<int>(st.line.size()) - 1;
  for (int c = 0; c < columns; ++c) {
    if (line[c] == 0.0f) continue;
    const float next = line[c + 1];
    // When the next column is empty, the row moves down by one pixel across this column.
    const float dy = next != 0.0f ? next - line[c] : 1.0f;
    const float w = g.BinAtOffset(static_cast<float>(c + 1)) - g.BinAtOffset(static_cast<float>(c));
    // Steps a fifth of a bin at a time so that no bin is skipped. A column covering 4 bins is
    // sampled every 0.05 columns, about 20 times. Where a column covers no bins the step is 0.4.
    const float step = (w > 0.0f ? 1.0f / w : 2.0f) * 0.2f;
    for (float t = static_cast<float>(c); t < c + 1.0f; t += step) {
      const int d = Trunc(g.BinAtOffset(t));
      if (d < 0 || d > half) break;
      if (d == half) continue;
      const float y = line[c] + (t - c) * dy;
      // The row turned into a gain. With the zero row at 70 and 2.5 pixels per dB, row 120 gives
      // the exponent (70 - 120) / 50 = -1, a gain of 0.1. If several samples hit one bin, the last
      // one stays.
      b.filterStatic[d] = std::pow(10.0f, (m.zeroGainY - y) / (m.gainPixelsPerDb * 20.0f));
    }
  }
}

// Works by changing the shared axis settings for a moment, drawing the roll-off as a line and
// converting that line into the static filter curve. The line buffer is used for this, so an
// earlier freehand line in it is lost.
void ApplyRollOffFilter(int32_t corner, int32_t slope) {
  OfflineSpectralSettings& s = OfflineSettings();
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated || b.filterStatic == nullptr) return;
  corner = std::clamp(corner, 20, 2000);
  // The slope must fall: 0 and positive values become -1, and values below -200 become -200.
  slope = slope >= 0 ? -1 : std::max(slope, -200);
  const int16_t zoom = s.Zoomx, axis = s.Freq_lin_vs_log;
  const float scroll = s.Scrollx;
  // The whole range on the logarithmic axis, where an octave has one width,
  // whatever the display shows.
  s.Zoomx = 1;
  s.Scrollx = 1.0f;
  s.Freq_lin_vs_log = 2;
  ComputeOfflineGraphMapping();
  MakeRollOffLine(corner, slope, OfflineGraph().graph.mapping.sampleRate);
  BuildFilterCurveFromLine(OfflineGraph().line.data());
  // Restored only now, because BuildFilterCurveFromLine computes the mapping from these settings
  // again. The mapping call that follows brings back the one for the display.
  s.Zoomx = zoom;
  s.Scrollx = scroll;
  s.Freq_lin_vs_log = axis;
  ComputeOfflineGraphMapping();
  // The level figure is in dB: -20 gives a factor of 0.1 and 0 leaves the curve unchanged.
  const float gain = std::pow(10.0f, 0.05f * s.levelFigure);
  const int32_t half = std::min(s.Resolution, b.allocatedSize) / 2;
  for (int32_t k = 0; k < half; ++k) b.filterStatic[k] *= gain;
}

// ---- the FFT filter's graph and freehand drawing -----------------------------------

float GraphYToMagnitude(float y) {
  // Turns a window row into a magnitude with the current level mapping, so that mapping must be up
  // to date. Rows nearer the bottom give smaller values. Before a level scale exists the answer is
  // 0, which avoids a division by zero.
  const SpectrumGraph& g = OfflineGraph().graph;
  const GraphMapping& m = g.mapping;
  const float B = g.layout.workingRect.bottom;
  if (m.levelScalePx == 0.0f) return 0.0f;
  if (g.filterView.dB_lin_vs_log == 1) return (B - y) * m.levelZoom / m.levelScalePx + m.levelBase;
  // With no base or offset, a zoom of 1 and a scale of 2, a row 40 pixels above the bottom gives
  // 10 to the power 40 / 40, which is 10.
  return std::pow(10.0f, (B - y + m.levelBase + m.levelOffset) * m.levelZoom / (20.0f * m.levelScalePx));
}

void InitOfflineGraph(HWND dialog, COLORREF margins) {
  OfflineFilterGraphState& st = OfflineGraph();
  SpectrumGraph& g = st.graph;
  GraphLayout& l = g.layout;
  l.colours[kGraphBackground] = RGB(0, 0, 0);
  l.colours[kGraphGrid] = RGB(0, 128, 0);
  l.colours[kGraphFilter1] = RGB(255, 0, 0);
  l.colours[kGraphIn1] = RGB(255, 255, 0);
  l.colours[kGraphOut1] = PALETTERGB(0, 255, 255);
  l.colours[kGraphFilter2] = l.colours[kGraphFilter3] = PALETTERGB(255, 0, 0);
  l.colours[kGraphIn2] = l.colours[kGraphIn3] = PALETTERGB(255, 255, 0);
  l.colours[kGraphOut2] = l.colours[kGraphOut3] = PALETTERGB(0, 255, 255);
  l.hzTicks = 6;
  l.noteTicks = 12;
  l.levelDivisions = 6;
  l.gainDivisions = 8;
  l.noLabels = 0;
  // The plot is the frame itself; the labels go into the margins around it.
  l.workingRect = OfflineControlRect(dialog, 507);
  l.homeRect = l.workingRect;
  // Set explicitly because the dehisser's initialiser leaves 1.1 in the same shared graph.
  g.info.levelScale = 1.0f;
  FreeGraphObjects(&st.filterTools);
  // Reads the colours from the layout, so they must be filled in first. The two margin tools it
  // makes are then swapped for ones in the caller's colour.
  MakeGraphTools(l, &st.filterTools);
  HGDIOBJ* t = st.filterTools.handles;
  for (int slot : {static_cast<int>(GraphTools::kMarginPen), static_cast<int>(GraphTools::kMarginBrush)}) {
    if (t[slot] != nullptr) DeleteObject(t[slot]);
    t[slot] = slot == GraphTools::kMarginPen ? reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, margins))
                                             : reinterpret_cast<HGDIOBJ>(CreateSolidBrush(margins));
  }
  st.stroke = OfflineFilterGraphState::Stroke{};
  OfflineTestState().testFlag = 0;
  OfflineRunState().framesRead = 0;
  OfflineRunState().engineState = 2;
  ClearOfflineDrawing();
}

GraphAxisLook OfflineGraphAxisLook() {
  GraphAxisLook look;
  look.noteLabelOffset = 20;
  look.lastNoteLabelOffset = 9;
  look.lastHzLabelOffset = 0;
  look.hzGridToBottom = true;
  look.truncatedHzTicks = true;
  look.zeroLevelLabelOffset = 22;
  look.lastLevelLabelRise = 15;
  look.truncatedFirstLevelLabel = true;
  look.wholePixelGainRows = true;
  return look;
}

// Draws the gain curve as joined segments, limited to columns x0 to x1. It needs both the graph
// mapping and the filter scale. With a scale of 0 pixels per dB the curve is a flat line on the
// zero row.
void DrawOfflineFilterCurve(HDC dc, const float* curve, int x0, int x1) {
  SpectrumGraph& g = OfflineGraph().graph;
  if (dc == nullptr || curve == nullptr || !g.mapping.valid) return;
  const GraphMapping& m = g.mapping;
  const GraphRect& r = g.layout.workingRect;
  const float L = r.left, T = r.top, B = r.bottom, W = static_cast<float>(r.right - r.left);
  const int32_t N = std::max(g.info.fftSize, 2);
  const int last = N / 2;
  const float span = m.lastBin - m.firstBin;
  // Written as a negation so that a span that is not a number also ends here.
  if (!(span > 0.0f)) return;
  auto yOf = [&](float gain) {
    // The lower limit of 1e-6, which is -120 dB, keeps the logarithm away from zero. With the zero
    // row at 70 and 2.5 pixels per dB, a gain of 0.1 lands on row 120.
    const float y = m.zeroGainY - m.gainPixelsPerDb * 20.0f * std::log10(std::max(gain, 1e-6f));
    return std::clamp(y, T, B);
  };
  int i = Trunc(m.firstBin);
  float px = 0.0f, py = 0.0f;
  // Goes up to three positions past the visible span, so that the last segment reaches the right
  // edge.
  for (int j = 0; j <= span + 3; ++j, ++i) {
    const int a = std::clamp(i - 1, 0, last);
    const float x = L + (m.logarithmic ? Pos(m, static_cast<float>(i), W, N) : j * W / span);
    const float y = yOf(curve[a]);
    // The first point has no predecessor to join. Requiring x > px drops segments without width
    // and keeps the division below from being by zero.
    if (j > 0 && px >= x0 - 25 && px <= x1 + 5 && x > px) {
      // The segment cut at the redrawn columns' edges, its row interpolated.
      float xa = px, ya = py, xb = x, yb = y;
      if (xa < x0) {
        // A segment from (90, 100) to (110, 120) cut at x0 = 100 starts on row 100 + 20 * 10 / 20
        // = 110, so a partial redraw meets the curve already on screen.
        ya += (yb - ya) * (x0 - xa) / (xb - xa);
        xa = static_cast<float>(x0);
      }
      if (xb > x1) {
        yb = ya + (yb - ya) * (x1 - xa) / (xb - xa);
        xb = static_cast<float>(x1);
      }
      // A segment that ends left of x0 now has its start beyond its end and is dropped here.
      if (xb >= xa) Line(dc, Trunc(xa), Trunc(ya), Trunc(xb), Trunc(yb));
    }
    px = x;
    py = y;
    if (px > x1 + 5) break;
  }
}

bool PaintOfflineGraph(int x0, int x1, HWND window, int /*fftSize*/, float /*unused*/, int /*passes*/) {
  if (window == nullptr) return false;
  HDC dc = GetDC(window);
  if (dc == nullptr) return false;
  const bool done = PaintOfflineGraphInto(dc, x0, x1);
  ReleaseDC(window, dc);
  return done;
}

// Builds the picture in a memory bitmap and copies it over in one step, so the half-drawn state is
// never visible. While it draws, the shared working rectangle is in bitmap coordinates; it is put
// back before the copy, and the mapping is computed again for the window.
bool PaintOfflineGraphInto(HDC dc, int x0, int x1) {
  OfflineFilterGraphState& st = OfflineGraph();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  if (dc == nullptr || !b.allocated || st.filterTools.handles[GraphTools::kPlotBrush] == nullptr) return false;
  SpectrumGraph& g = st.graph;
  // A copy and not a reference, since the working rectangle itself is about to be changed.
  const GraphRect home = g.layout.workingRect;
  const int L = home.left, T = home.top, R = home.right, B = home.bottom;
  if (R <= L || B <= T) return false;
  x0 = std::clamp(x0, L, R);
  x1 = std::clamp(x1, L, R);
  const bool partial = x0 != L || x1 != R;
  const OfflineSpectralSettings& s = OfflineSettings();
  const float* in = s.Mode == 2 ? b.inStart : s.Mode == 3 ? b.inEnd : b.inStatic;
  const float* out = s.Mode == 2 ? b.outStart : s.Mode == 3 ? b.outEnd : b.outStatic;
  const float* filter = s.Mode == 2 ? b.filterStart : s.Mode == 3 ? b.filterEnd : b.filterStatic;
  const int width = (R - L) + kOfflineMarginLeft + kOfflineMarginRight;
  const int height = (B - T) + kOfflineMarginTop + kOfflineMarginBottom;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = mem != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (bitmap == nullptr) {
    // Nothing shared has been changed yet, so a failure only has to give back the memory context.
    if (mem != nullptr) DeleteDC(mem);
    return false;
  }
  const int saved = SaveDC(mem);
  SelectObject(mem, bitmap);
  // The paint works in bitmap coordinates: the plot moved by the margins.
  const int dx = kOfflineMarginLeft - L, dy = kOfflineMarginTop - T;
  // The axis and curve functions take their position from this rectangle. It has to move before
  // the mapping is computed.
  g.layout.workingRect = {static_cast<int16_t>(L + dx), static_cast<int16_t>(T + dy), static_cast<int16_t>(R + dx),
                          static_cast<int16_t>(B + dy)};
  const int l = L + dx, t = T + dy, r = R + dx, bt = B + dy, bx0 = x0 + dx, bx1 = x1 + dx;
  HGDIOBJ* h = st.filterTools.handles;
  // A partial paint keeps the image around its columns.
  if (partial) BitBlt(mem, 0, 0, width, height, dc, L - kOfflineMarginLeft, T - kOfflineMarginTop, SRCCOPY);
  if (!partial) {
    Select(mem, h[GraphTools::kMarginBrush]);
    Select(mem, h[GraphTools::kMarginPen]);
    Rectangle(mem, l - 34, t - 20, r + 34, t);
    Rectangle(mem, l - 34, bt + 1, r + 34, bt + 11);
    Rectangle(mem, l - 34, t - 20, l, bt + 10);
    Rectangle(mem, r - 1, t - 20, r + 35, bt + 10);
    Select(mem, h[GraphTools::kPlotBrush]);
    Select(mem, h[GraphTools::kOutline]);
    Rectangle(mem, l, t, r, bt + 1);
  } else {
    // Only the plot's inside: an outline here would leave lines at the
    // strip's edges until the next full paint.
    const RECT strip{bx0, t + 1, bx1 + 1, bt};
    // FillRect draws no border and leaves out the right and bottom edges, so the strip covers
    // columns bx0 to bx1.
    FillRect(mem, &strip, reinterpret_cast<HBRUSH>(h[GraphTools::kPlotBrush]));
  }
  Select(mem, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(mem, TRANSPARENT);
  // A new memory context starts with black text, so the colour set in the target is carried over.
  SetTextColor(mem, GetTextColor(dc));
  Select(mem, h[GraphTools::kGrid]);
  ComputeOfflineGraphMapping();
  ComputeOfflineFilterScale();
  // Follows the copy of the old image, so axes and curves change only the requested columns and
  // the rest keeps its pixels.
  if (partial) IntersectClipRect(mem, bx0, 0, bx1 + 1, height);
  const GraphAxisLook look = OfflineGraphAxisLook();
  DrawFrequencyAxis(mem, &g, bx0, bx1, look);
  DrawLevelAxes(mem, &g, bx0, bx1, 0, look);
  const int shown = ShownGraphCurves(g.filterView);
  const int set = std::clamp<int>(s.Mode, 1, 3) - 1;
  if (shown & 1) {
    Select(mem, h[GraphCurvePen(0, set)]);
    DrawOfflineSpectrumCurve(mem, in, bx0, bx1, 0);
  }
  if (shown & 2) {
    Select(mem, h[GraphCurvePen(1, set)]);
    DrawOfflineSpectrumCurve(mem, out, bx0, bx1, 0);
  }
  // Drawn last, so the filter curve lies on top of both spectra.
  if (shown & 4) {
    Select(mem, h[GraphCurvePen(2, set)]);
    DrawOfflineFilterCurve(mem, filter, bx0, bx1);
  }
  g.layout.workingRect = home;
  if (partial)
    BitBlt(dc, x0, T - kOfflineMarginTop, x1 - x0 + 1, height, mem, bx0, 0, SRCCOPY);
  else
    BitBlt(dc, L - kOfflineMarginLeft, T - kOfflineMarginTop, width, height, mem, 0, 0, SRCCOPY);
  // Puts the context's first bitmap back, as a bitmap cannot be deleted while it is selected.
  RestoreDC(mem, saved);
  DeleteDC(mem);
  DeleteObject(bitmap);
  // The mapping in window coordinates again, then the anchor of a zoom.
  ComputeOfflineGraphMapping();
  ComputeOfflineFilterScale();
  TakeSpectralSettingsSnapshot();
  GraphMapping& m = g.mapping;
  // The plain rectangle of the window is used here, not the shifted one. On a linear axis the
  // start of the mapping already is the bin at the left edge.
  if (m.zoomLevel != 0) m.anchorBin = m.logarithmic ? SpectrumGraph::BinAtOffset(m, home, 0.0f) : m.start;
  ++st.paints;
  return true;
}

namespace {

// Points on the border do not count, so a column accepted here always has a neighbour on each side
// within the plot.
bool StrictlyInside(const GraphRect& r, int x, int y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }

// The window holds the mouse while the dialog tracks a drag; the steps
// ignore points another window's capture sends.
bool OtherCapture(HWND window) {
  HWND c = GetCapture();
  return c != nullptr && c != window;
}

}  // namespace

// Each press empties the line, even one outside the plot, but only a press inside marks the stroke
// as changed. The mouseDown flag is not set here, and OfflineGraphMouseMove ignores movement until
// it is true.
void OfflineGraphMouseDown(HWND window, int x, int y) {
  OfflineFilterGraphState& st = OfflineGraph();
  if (OtherCapture(window)) return;
  if (StrictlyInside(st.graph.layout.workingRect, x, y)) st.stroke.changed = true;
  ClearOfflineDrawing();
  st.stroke.strokeTo = x;
  st.stroke.strokeFrom = st.stroke.lastX;
}

void OfflineGraphMouseMove(HWND window, int x, int y) {
  OfflineFilterGraphState& st = OfflineGraph();
  OfflineFilterGraphState::Stroke& k = st.stroke;
  const GraphRect& r = st.graph.layout.workingRect;
  if (!k.mouseDown || OtherCapture(window) || !StrictlyInside(r, x, y)) return;
  // The plot may have changed width since the line was sized. The buffer is then made anew, which
  // keeps the column index below within bounds at the cost of the line drawn so far.
  if (st.line.size() != static_cast<size_t>(PlotWidth(r)) + 2) ClearOfflineDrawing();
  auto at = [&](int px) -> float& { return st.line[static_cast<size_t>(px - r.left)]; };
  at(x) = static_cast<float>(y);
  k.changed = true;
  // A move within the same column only replaces that column's row; there is no gap to fill, and
  // the slope would divide by zero.
  if (x != k.lastX) {
    const float slope = static_cast<float>(k.lastY - y) / static_cast<float>(k.lastX - x);
    if (k.strokeContinues) {
      k.strokeFrom = k.lastX;
      k.strokeTo = x;
      // The columns between the last point and this one, on the line
      // joining them (the last point's own column keeps its value).
      const int dir = k.lastX > x ? 1 : -1;
      int px = x + dir;
      // Walks from the new point back to the last one. From (100, 50) to (104, 70) the slope is 5,
      // so columns 103, 102 and 101 get rows 65, 60 and 55.
      for (; px != k.lastX && px > r.left && px < r.right; px += dir) at(px) = y + slope * (px - x);
      if (px > r.left + 1 && px < r.right && at(px) == 0.0f) at(px) = at(px - 1);
    }
    // While this is false a move stores only its own column, so the first point of a stroke is not
    // joined to an older position.
    k.strokeContinues = true;
  }
  k.lastX = x;
  k.lastY = y;
}

// Ends the stroke but keeps the line buffer and the changed flag, so ApplyOfflineDrawing can still
// use them. The capture is released only if this window holds it.
void OfflineGraphMouseUp(HWND window, int /*x*/, int /*y*/) {
  OfflineFilterGraphState::Stroke& k = OfflineGraph().stroke;
  if (window != nullptr && GetCapture() == window) ReleaseCapture();
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
  k.lastX = k.strokeFrom = k.strokeTo = 0;
}

// Converts the drawn line into the curves of the set chosen by Mode. Edit_Mode 3 takes it as the
// wanted output and derives the filter; Edit_Mode 2 takes it as the filter and derives the output.
// Other modes change nothing. The input spectrum is only read and the line is kept, so applying
// the same line twice gives the same curves.
void ApplyOfflineDrawing() {
  OfflineFilterGraphState& st = OfflineGraph();
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& s = OfflineSettings();
  if (!b.allocated) return;
  float* in = s.Mode == 2 ? b.inStart : s.Mode == 3 ? b.inEnd : b.inStatic;
  float* out = s.Mode == 2 ? b.outStart : s.Mode == 3 ? b.outEnd : b.outStatic;
  float* filter = s.Mode == 2 ? b.filterStart : s.Mode == 3 ? b.filterEnd : b.filterStatic;
  if (in == nullptr || out == nullptr || filter == nullptr) return;
  SpectrumGraph& g = st.graph;
  ComputeOfflineGraphMapping();
  // The gain axis the painter draws, so a stroke lands where it is seen.
  g.ComputeGainAxis(nullptr);
  const GraphMapping& m = g.mapping;
  if (!m.valid) return;
  // A Threshold of -60 gives 10 to the power 3, so input bins below 1000 keep their level in
  // Edit_Mode 3.
  const float threshold = std::pow(10.0f, (s.Threshold + 120) * 0.05f);
  const int32_t half = std::min(g.info.fftSize, b.allocatedSize) / 2;
  const int columns = static_cast<int>(st.line.size()) - 1;
  for (int c = 0; c < columns; ++c) {
    const float here = st.line[c];
    if (here == 0.0f) continue;
    const float next = st.line[c + 1];
    const float w = next != 0.0f ? next - here : 1.0f;
    const float d = g.BinAtOffset(static_cast<float>(c + 1)) - g.BinAtOffset(static_cast<float>(c));
    const float step = d > 0.0f ? 0.2f / d : 0.4f;
    for (float p = static_cast<float>(c); p < c + 1.0f; p += step) {
      const int bin = Trunc(g.BinAtOffset(p));
      // Leaves only this column; the loop goes on with the next one.
      if (bin < 0 || bin >= half) break;
      const float y = (p - c) * w + here;
      if (s.Edit_Mode == 3) {
        out[bin] = in[bin] < threshold ? in[bin] : GraphYToMagnitude(y);
        // An input of 2000 drawn down to 500 gives a filter value of 0.25. A bin below the
        // threshold has output equal to input and gets 1, and so does an input of 0, which could
        // not be divided by.
        filter[bin] = in[bin] != 0.0f ? out[bin] / in[bin] : 1.0f;
      } else if (s.Edit_Mode == 2 && m.gainPixelsPerDb != 0.0f) {
        // The exponent limits keep the gain between 0.000001 and 100, however far the row lies
        // from the zero line. The output below uses the gain just stored.
        filter[bin] = std::pow(10.0f, std::clamp((m.zeroGainY - y) / (20.0f * m.gainPixelsPerDb), -6.0f, 2.0f));
        out[bin] = filter[bin] * in[bin];
      }
    }
  }
}
