/*
 * Paints the denoiser's noise spectra as curves into a device context and links a rack display
 * window with the effect that draws for it. A paint makes its own pens and brushes, has the
 * engine's graph compute its mapping, draws the In and Out curves of the selected set through that
 * mapping and frees the tools again. View settings, mapping and colours live in the engine's
 * graph, and a paint writes some of them back. The rack functions share one process-wide window
 * and effect pair, which has to be set before they do anything.
 */
#include "effectui/graphs/noise_curve_view.h"

#include <algorithm>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/fft_interface.h"
#include "effectui/graphs/graph_steps.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using namespace graph_steps;

namespace {

// The curve pens the denoiser graph uses (sets 1 to 3).
constexpr int kCurvePens[] = {GraphTools::kFilter1, GraphTools::kOut1, GraphTools::kIn1,
                              GraphTools::kFilter2, GraphTools::kOut2, GraphTools::kIn2,
                              GraphTools::kFilter3, GraphTools::kOut3, GraphTools::kIn3};
// Runs parallel to kCurvePens: entry i is the colour of pen slot i there, so both lists must
// change together.
constexpr int kCurveColours[] = {kGraphFilter1, kGraphOut1, kGraphIn1, kGraphFilter2, kGraphOut2,
                                 kGraphIn2,     kGraphFilter3, kGraphOut3, kGraphIn3};
// Read only when freeing; a pen slot added to CreateDenoiserGraphTools outside kCurvePens has to
// be listed here too.
constexpr int kOwnPens[] = {GraphTools::kOutline, GraphTools::kSecondPen, GraphTools::kGrid, GraphTools::kMarginPen};

void Legend(HDC dc, const GraphRect& r, int y) { Line(dc, r.left - 18, r.bottom + y, r.left + 50, r.bottom + y); }

}  // namespace

// Fills only slots that are still null, so a second call makes no duplicates, but new layout
// colours show only after the tools were freed. The extra filter pen and the font are left
// untouched.
void CreateDenoiserGraphTools(GraphTools* t, CDSPEngine* engine) {
  if (t == nullptr || engine == nullptr) return;
  const GraphLayout& l = engine->Graph().layout;
  const COLORREF dialog = static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
  auto pen = [&](int slot, COLORREF colour) {
    if (t->handles[slot] == nullptr) t->handles[slot] = reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, colour));
  };
  auto brush = [&](int slot, COLORREF colour) {
    if (t->handles[slot] == nullptr) t->handles[slot] = reinterpret_cast<HGDIOBJ>(CreateSolidBrush(colour));
  };
  pen(GraphTools::kOutline, l.colours[kGraphBackground]);
  pen(GraphTools::kSecondPen, l.colours[1]);
  pen(GraphTools::kGrid, l.colours[kGraphGrid]);
  pen(GraphTools::kMarginPen, dialog);
  for (size_t i = 0; i < std::size(kCurvePens); ++i) pen(kCurvePens[i], l.colours[kCurveColours[i]]);
  brush(GraphTools::kPlotBrush, l.colours[kGraphBackground]);
  brush(GraphTools::kMarginBrush, dialog);
}

// Frees just the slots CreateDenoiserGraphTools fills. The tools must no longer be selected into a
// device context, as GDI does not delete a selected pen or brush.
void FreeDenoiserGraphTools(GraphTools* t) {
  if (t == nullptr) return;
  auto free = [&](int slot) {
    DeleteObject(t->handles[slot]);  // null is ignored
    t->handles[slot] = nullptr;
  };
  for (int slot : kOwnPens) free(slot);
  for (int slot : kCurvePens) free(slot);
  free(GraphTools::kPlotBrush);
  free(GraphTools::kMarginBrush);
}

// Draws with the pen currently selected. Mode 1 joins neighbouring bins by lines, mode 2 draws a
// vertical bar per bin from the plot's bottom.
void DrawDenoiserCurve(HDC dc, SpectrumGraph* g, const float* buffer, int32_t values, int x0, int x1) {
  if (dc == nullptr || g == nullptr || buffer == nullptr || values < 2) return;
  GraphMapping& m = g->mapping;
  if (!m.valid) return;  // no plot or no frequency range to map onto
  // Bin 0 has no place on a logarithmic axis. The change is made in the graph's own mapping, so it
  // outlasts this call.
  if (m.firstBin == 0.0f) m.firstBin = 1.0f;
  const GraphRect& r = g->layout.workingRect;
  const float L = r.left, B = r.bottom;
  const float W = static_cast<float>(r.right - r.left);
  const int32_t N = g->denoiserView.Resolution;
  const int mode = g->denoiserView.Drawmode;
  const float span = m.lastBin - m.firstBin;
  // Each step reads the value at the bin and the one before it.
  const int end = std::min(Trunc(m.lastBin), values - 1);
  int i = Trunc(m.firstBin);
  if (i >= end || span <= 0.0f) return;
  // A value of exactly 0 is placed at the height of 1.
  auto yOf = [&](float v) { return g->DenoiserLevelToY(v == 0.0f ? 1.0f : v); };
  float offset = 0.0f;
  for (int j = 0; i < end && j <= span; ++i, ++j) {
    const int a = std::max(i - 1, 0);
    const float y1 = yOf(buffer[a]), y2 = yOf(buffer[a + 1]);
    // Lines start where the previous point was drawn.
    if (mode == 1 && x0 - 25 < L + offset && L + offset <= x1 + 5) MoveToEx(dc, Trunc(L + offset), Trunc(y1), nullptr);
    if (m.logarithmic) {
      // Bins before the left edge are pinned to it; in mode 1 those past the right edge are pinned
      // as well.
      offset = std::max(0.0f, Pos(m, static_cast<float>(i), W, N));
      if (mode == 1) offset = std::min(offset, W);
    } else {
      // With firstBin 1, lastBin 101 and W 500, bin 3 has j = 2 and lies 10 pixels from the left
      // edge.
      offset = static_cast<float>(j) * W / span;
    }
    const float x = L + offset;
    if (x0 <= x && x <= x1) {
      if (mode == 2) MoveToEx(dc, Trunc(x), Trunc(B), nullptr);
      LineTo(dc, Trunc(x), Trunc(y2));
    }
  }
}

void PaintDenoiserGraph(CDSPEngine* engine, int x0, int x1, HDC dc, int32_t fftSize, int passes) {
  if (engine == nullptr || dc == nullptr) return;
  SpectrumGraph& g = engine->Graph();
  // The size is stored in the view and stays in force for later paints that pass 0.
  if (fftSize > 0) g.denoiserView.Resolution = fftSize;
  GraphTools tools;
  CreateDenoiserGraphTools(&tools, engine);
  HGDIOBJ* h = tools.handles;
  HGDIOBJ oldBrush = SelectObject(dc, h[GraphTools::kMarginBrush]);
  HGDIOBJ oldPen = SelectObject(dc, h[GraphTools::kMarginPen]);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  Select(dc, h[GraphTools::kGrid]);
  // Must precede the curves, which draw nothing while the mapping is invalid.
  g.ComputeDenoiserMapping();
  const GraphRect& r = g.layout.workingRect;
  const SpectrumViewSettings& v = g.denoiserView;
  const int shown = ShownGraphCurves(v);
  // Modes outside 1 to 3 fall back to the nearest set, keeping the pen lookup in range.
  const int set = std::clamp<int>(v.Mode, 1, 3) - 1;
  CDSPParamBridge* bridge = engine->Bridge();
  for (int pass = 0; pass < passes; ++pass) {
    int32_t got = 0;
    // A resolution of 4096 asks for 2048 values; got, not count, then limits how far the curve
    // reads.
    const int32_t count = std::max(v.Resolution / 2, 1);
    const float* analysed = bridge != nullptr ? bridge->GetNoiseSpectrum("Analysebuffer", count, &got) : nullptr;
    const float factor = bridge != nullptr ? bridge->GetDenoiserParameter("ampfaktor") : 0.0f;
    const SpectrumInfo& info = g.info;
    // Set 0 takes its In curve from the bridge, the other sets from the engine's records. Without
    // a bridge it is null and DrawDenoiserCurve skips it.
    const float* in = set == 0 ? analysed : set == 1 ? info.inStart : info.inEnd;
    const float* out = set == 0 ? info.outStatic : set == 1 ? info.outStart : info.outEnd;
    // The spectra hold one value per bin, 0 .. N/2, of their own FFT size.
    const int32_t spectrumValues = info.fftSize > 0 ? info.fftSize / 2 + 1 : 0;
    // With the factor at 1 or above only the analysed spectrum is shown,
    // its legend then in the Out curve's row.
    const bool withOut = factor < 1.0f;
    if ((shown & 1) != 0) {
      Select(dc, h[GraphCurvePen(0, set)]);
      DrawDenoiserCurve(dc, &g, in, set == 0 ? got : spectrumValues, x0, x1);
      if (set == 0) Legend(dc, r, withOut ? 48 : 62);
    }
    if (withOut && (shown & 2) != 0) {
      Select(dc, h[GraphCurvePen(1, set)]);
      DrawDenoiserCurve(dc, &g, out, spectrumValues, x0, x1);
      if (set == 0) Legend(dc, r, 62);
    }
  }
  // Comes after the curves, since drawing them may have raised firstBin from 0 to 1.
  if (g.mapping.zoomLevel != 0) g.mapping.anchorBin = g.mapping.firstBin;
  // The old objects go back first so that the tools are free to be deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  FreeDenoiserGraphTools(&tools);
}

namespace {

// Adapts the hook's untyped device context to an HDC.
void PaintThroughHook(CDSPEngine* engine, int32_t x0, int32_t x1, void* deviceContext, int32_t fftSize, int32_t passes) {
  PaintDenoiserGraph(engine, x0, x1, static_cast<HDC>(deviceContext), fftSize, passes);
}

}  // namespace

void InstallDenoiserGraphPainter() { SetDenoiserGraphPainter(&PaintThroughHook); }

namespace {
// Both members are borrowed; nothing here destroys the window or the effect.
struct RackDisplay {
  HWND window = nullptr;
  CAECFFTInterface* effect = nullptr;
};
RackDisplay& Display() {
  static RackDisplay d;
  return d;
}
}  // namespace

// Replaces the pair as a whole. Passing nulls detaches the display, which is needed before the
// effect is destroyed, because only the window is tested for still existing.
void SetRackDenoiserDisplay(HWND display, CAECFFTInterface* effect) { Display() = RackDisplay{display, effect}; }

// Only marks the whole client area for repainting; false means there is no live window to repaint.
bool InvalidateRackDenoiserGraph() {
  const RackDisplay& d = Display();
  if (d.window == nullptr || !IsWindow(d.window)) return false;
  InvalidateRect(d.window, nullptr, TRUE);
  return true;
}

void DrawRackDenoiserGraph(HDC target, const RECT* rect, void*) {
  const RackDisplay& d = Display();
  if (target == nullptr || rect == nullptr || d.window == nullptr || d.effect == nullptr) return;
  // Copies the rectangle field by field into the 32-bit type the effect takes.
  const GraphRect32 r{static_cast<int32_t>(rect->left), static_cast<int32_t>(rect->top),
                      static_cast<int32_t>(rect->right), static_cast<int32_t>(rect->bottom)};
  d.effect->DrawNoiseGraph(target, &r);
}
