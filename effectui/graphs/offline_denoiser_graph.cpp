/*
 * Paints a spectrum and its expected output for one display set straight into a device context,
 * with frame, axes and legend lines. One static state holds the layout, the mapping and the
 * drawing tools. Initialisation measures the control and makes the tools. A paint then copies the
 * view settings into the graph, computes the mapping, draws, and takes a settings snapshot.
 * Without tools or allocated spectral buffers a paint returns at once and leaves the context
 * untouched.
 */
#include "effectui/graphs/offline_denoiser_graph.h"

#include <algorithm>
#include <iterator>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/graphs/noise_curve_view.h"
#include "effectui/graphs/graph_steps.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using namespace graph_steps;

namespace {

constexpr int kGraphControl = 507;

// The graph reads its own copy of the settings, so a changed setting shows only after this has run
// again. Fields that are not copied here, such as graphKind, keep the value the graph already
// holds.
void CopyView(SpectrumViewSettings* v) {
  const OfflineSpectralSettings& s = OfflineViewSettings();
  v->Resolution = s.Resolution;
  v->Drawmode = s.Drawmode;
  v->Freq_lin_vs_log = s.Freq_lin_vs_log;
  v->dB_lin_vs_log = s.dB_lin_vs_log;
  v->Scrollx = s.Scrollx;
  v->Zoomx = s.Zoomx;
  v->Notes_vs_kHz = s.Notes_vs_kHz;
  v->Threshold = s.Threshold;
  v->Edit_Mode = s.Edit_Mode;
  v->Max_Range = s.Max_Range;
  v->Min_Range = s.Min_Range;
  v->Gitter = s.Gitter;
  v->Number_Figures = s.Number_Figures;
  v->Mode = s.Mode;
}

}  // namespace

OfflineDenoiserGraphState& OfflineDenoiserGraph() {
  static OfflineDenoiserGraphState g;
  return g;
}

OfflineZoomState& OfflineDenoiserZoom() {
  static OfflineZoomState z;
  return z;
}

void ZoomLevelToZoomx() { ApplyOfflineZoomLevel(OfflineDenoiserZoom(), OfflineViewSettings()); }

void InitOfflineDenoiserGraph(HWND dialog, int32_t sampleRate) {
  OfflineDenoiserGraphState& st = OfflineDenoiserGraph();
  SpectrumGraph& g = st.graph;
  GraphRect r{0, 0, 0, 0};
  if (HWND item = dialog != nullptr ? GetDlgItem(dialog, kGraphControl) : nullptr) {
    RECT w;
    GetWindowRect(item, &w);
    // GetWindowRect answers in screen coordinates, while the paint works in the dialog's client
    // area, so both corners are converted. Without the control r stays all zero, and the paint
    // then stops at its empty-plot test.
    POINT a{w.left, w.top}, b{w.right, w.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    r = {static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), static_cast<int16_t>(b.x), static_cast<int16_t>(b.y)};
  }
  g.layout.workingRect = g.layout.homeRect = r;
  uint32_t* c = g.layout.colours;
  c[kGraphBackground] = RGB(0, 0, 0);
  c[kGraphGrid] = RGB(0, 128, 0);
  c[kGraphFilter1] = RGB(255, 0, 0);
  c[kGraphIn1] = RGB(255, 255, 0);
  c[kGraphOut1] = RGB(0, 255, 255);
  for (int s : {kGraphFilter2, kGraphFilter3}) c[s] = RGB(255, 0, 0);
  for (int s : {kGraphIn2, kGraphIn3}) c[s] = RGB(255, 255, 0);
  for (int s : {kGraphOut2, kGraphOut3}) c[s] = RGB(0, 255, 255);
  g.layout.hzTicks = 5;
  g.layout.noteTicks = 12;
  g.layout.levelDivisions = 4;
  g.mapping.sampleRate = sampleRate > 0 ? sampleRate : 44100;
  MakeGraphTools(g.layout, &st.tools);
  // The margins take the dialog's colour.
  const COLORREF dialogColour = static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
  // MakeGraphTools has just filled both slots. Its objects are deleted before the handles are
  // overwritten, as nothing else would still refer to them.
  DeleteObject(st.tools.handles[GraphTools::kMarginPen]);
  DeleteObject(st.tools.handles[GraphTools::kMarginBrush]);
  st.tools.handles[GraphTools::kMarginPen] = reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, dialogColour));
  st.tools.handles[GraphTools::kMarginBrush] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(dialogColour));
  st.toolsMade = true;
  SpectralTestState& t = OfflineTestState();
  t.testFlag = 0;
  OfflineRunState().framesRead = 0;
  t.inputChoice = 0;
  t.testChannel = 0;
  t.singleChannel = 0;
  OfflineRunState().engineState = 2;
}

void FreeOfflineDenoiserGraphObjects() {
  OfflineDenoiserGraphState& st = OfflineDenoiserGraph();
  FreeGraphObjects(&st.tools);
  st.toolsMade = false;
}

void ComputeOfflineDenoiserMapping() {
  SpectrumGraph& g = OfflineDenoiserGraph().graph;
  CopyView(&g.denoiserView);
  const OfflineDenoiserViewState& v = OfflineDenoiserView();
  // The level range has to be in place before ComputeDenoiserMapping runs, and the filter view is
  // copied only afterwards, so that it also receives the Zoomx that call may have changed.
  g.denoiserMin = v.spektrMin;
  g.denoiserMax = v.spektrMax;
  g.ComputeDenoiserMapping();
  // The axes read the filter view and its level range: the same values.
  OfflineViewSettings().Zoomx = g.denoiserView.Zoomx;
  g.filterView = g.denoiserView;
  g.spektrMin = v.spektrMin;
  g.spektrMax = v.spektrMax;
  g.info.fftSize = g.denoiserView.Resolution;
}

void ApplyOfflineDenoiserDrawing() {
  SpectrumGraph& g = OfflineDenoiserGraph().graph;
  g.mapping.zoomLevel = static_cast<int32_t>(OfflineDenoiserZoom().level);
  ComputeOfflineDenoiserMapping();
}

void ClearOfflineDenoiserDrawing() {
  float* d = OfflineDenoiserGraph().drawing;
  std::fill(d, d + std::size(OfflineDenoiserGraph().drawing), 0.0f);
}

void KeepOfflineDenoiserAnchor() {
  OfflineSpectralSettings& s = OfflineViewSettings();
  const float anchor = OfflineDenoiserGraph().graph.mapping.anchorBin;
  // With a logarithmic axis an anchor of 1.0 is not above the limit and gives 0, while an anchor
  // of 5 gives 1000. On a linear axis 1.0 already gives 1000.
  const float above = s.Freq_lin_vs_log == 2 ? 1.0f : 0.0f;
  s.Scrollx = s.Zoomx != 0 && anchor > above ? 1000.0f : 0.0f;
}

OfflineDenoiserPaint PaintOfflineDenoiserGraphInto(HDC dc, int x0, int x1) {
  OfflineDenoiserPaint out;
  OfflineDenoiserGraphState& st = OfflineDenoiserGraph();
  SpectrumGraph& g = st.graph;
  const OfflineSpectralBuffers& b = OfflineBuffers();
  if (dc == nullptr || !st.toolsMade || !b.allocated) return out;
  HGDIOBJ* h = st.tools.handles;
  const GraphRect& r = g.layout.workingRect;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  if (R <= L || B <= T) return out;
  Select(dc, h[GraphTools::kMarginBrush]);
  Select(dc, h[GraphTools::kMarginPen]);
  // Only the exact plot edges count as a full paint. With a plot from 60 to 560, a request for 0
  // to 600 takes the other branch, is clamped to 60 to 560 and refreshes the plot but not the
  // margins.
  if (x0 == L && x1 == R) {
    Rectangle(dc, L - 35, T - 20, R, T);
    // The left strip reaches down to B + 70, past both legend rows at B + 48 and B + 62.
    Rectangle(dc, L - 35, T - 20, L, B + 70);
    Rectangle(dc, R - 1, T - 30, R + 14, B + 5);
    Select(dc, h[GraphTools::kPlotBrush]);
    Rectangle(dc, L, T, R, B);
  } else {
    x0 = std::clamp(x0, L, R);
    x1 = std::clamp(x1, L, R);
    Select(dc, h[GraphTools::kPlotBrush]);
    Select(dc, h[GraphTools::kOutline]);
    Rectangle(dc, x0, T, x1, B);
  }
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  Select(dc, h[GraphTools::kGrid]);
  ComputeOfflineDenoiserMapping();
  DrawFrequencyAxis(dc, &g, L, R);
  DrawLevelAxes(dc, &g, L, R, kLevelAxisOnly);
  const SpectrumViewSettings& v = g.denoiserView;
  const int shown = ShownGraphCurves(v);
  // Out-of-range modes fall on the nearest set: 0 becomes set index 0 and 7 becomes index 2. The
  // same index picks the buffers and the pens.
  const int set = std::clamp<int>(v.Mode, 1, 3) - 1;
  const float* in = set == 0 ? b.inStatic : set == 1 ? b.inStart : b.inEnd;
  const float* curveOut = set == 0 ? b.outStatic : set == 1 ? b.outStart : b.outEnd;
  // The smaller size limits the read. A Resolution of 8192 with buffers allocated for 4096 draws
  // 2048 values and not 4096.
  const int32_t values = std::min(v.Resolution, b.allocatedSize) / 2;
  auto legend = [&](int y) { Line(dc, L - 18, y, L + 50, y); };
  auto drawIn = [&](int y) {
    if ((shown & 1) == 0) return;
    Select(dc, h[GraphCurvePen(0, set)]);
    DrawDenoiserCurve(dc, &g, in, values, x0, x1);
    if (set == 0) {
      legend(y);
      out.analysisLegendY = y;
    }
  };
  auto drawOut = [&](int y) {
    if ((shown & 2) == 0) return;
    Select(dc, h[GraphCurvePen(1, set)]);
    DrawDenoiserCurve(dc, &g, curveOut, values, x0, x1);
    if (set == 0) {
      legend(y);
      out.outputLegendY = y;
    }
  };
  // The curve drawn last lies on top: the one that is the larger.
  if (OfflineDenoise().noiseScale < 1.0f) {
    // The curve drawn first takes the upper legend row. At a noiseScale of 0.5 the output comes
    // second, on top, with its legend at B + 62; at exactly 1.0 the other branch runs.
    drawIn(B + 48);
    drawOut(B + 62);
  } else {
    out.outputFirst = (shown & 2) != 0;
    drawOut(B + 48);
    drawIn(B + 62);
  }
  out.painted = true;
  TakeOfflineViewSnapshot();
  // KeepOfflineDenoiserAnchor reads this bin after a zoom change. At zoom level 0 the earlier
  // anchor is kept.
  if (g.mapping.zoomLevel != 0) g.mapping.anchorBin = g.mapping.firstBin;
  return out;
}

OfflineDenoiserPaint PaintOfflineDenoiserGraph(int x0, int x1, HWND window, int32_t, float, int passes) {
  OfflineDenoiserPaint out;
  if (window == nullptr) return out;
  HDC dc = GetDC(window);
  if (dc == nullptr) return out;
  // A pass count below 1 still paints once, and the result returned is that of the last pass.
  for (int pass = 0; pass < std::max(passes, 1); ++pass) out = PaintOfflineDenoiserGraphInto(dc, x0, x1);
  ReleaseDC(window, dc);
  return out;
}
