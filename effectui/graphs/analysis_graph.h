#pragma once
// The engine's simpler spectrum graph for the dialogs that show an
// analysed spectrum or a filter response without editing: narrow margins,
// a level axis (or a gain axis for a response) on the left, the In and Out
// spectra of the selected set and a third curve. The kHz labels are drawn
// by the dialogs themselves (DrawKHzAxis). It paints off-screen like the
// FFT-filter graph, with a lock of its own so both may paint at once.
//
// Threads: the user-interface thread; a paint another thread asks for
// while one runs is dropped.
#include <mutex>

#include "effectui/graphs/filter_graph.h"

// What the effect the engine runs says about the graph: while one runs,
// the label kind (21), the frequency scale (22) and the third curve's draw
// mode (20) come from it, and the preset's Zoomx (19) and Scrollx (16) are
// written into it.
struct AnalysisEffectView {
  bool running = false;
  int labelKind = 1;  // 1 Hz, 2 notes
  int frequencyScale = 1;  // 1 linear, 2 logarithmic
  int drawMode = 1;
  CDSPParamBridge* bridge = nullptr;  // receives 19 and 16 when set
};
// The view of the engine's running effect (not running without one).
AnalysisEffectView EngineAnalysisView(CDSPEngine* engine);

// Margins: 25 left, 10 right, 20 top, 5 bottom.
GraphMargins AnalysisGraphMargins();
// Zoomx and Scrollx of a range preset: 1 (1, 1), 2 (69, 4), 3 (26, 1000);
// other presets leave them.
void ApplyAnalysisRangePreset(SpectrumViewSettings* view);

std::recursive_mutex& AnalysisGraphPainterLock();
// Paints columns x0 .. x1 of the graph into target (its current image
// outside them kept). False when dropped or there was nothing to paint.
bool PaintAnalysisGraph(HDC target, SpectrumGraph* graph, GraphTools* tools, const GraphCurves& curves, int x0,
                        int x1, const AnalysisEffectView& effect);
// The same into a window, from the engine's records; null buffers take
// the noise spectrum and outStatic.
bool PaintAnalysisGraph(CDSPEngine* engine, GraphTools* tools, int x0, int x1, HWND window, const float* in,
                        const float* out);

enum : int { kKHzNoLeftGrid = 1, kKHzLower = 2, kKHzUnitLast = 4 };
// Frequency grid and kHz labels (label kind Hz only) in the graph's
// working rectangle.
void DrawKHzAxis(HDC dc, SpectrumGraph* graph, int flags, int labelKind);
// What DrawKHzAxis draws at each division: the grid line's x, whether it
// is drawn, the frequency and its label with the label's place. Up to
// `capacity` ticks; 0 for note labels.
struct KHzTick {
  int x = 0;
  bool grid = false;
  double hz = 0.0;
  char text[16] = {};
  int textX = 0, textY = 0;
};
int KHzAxisTicks(const SpectrumGraph& graph, int flags, int labelKind, KHzTick* out, int capacity);
void DrawAnalysisLevelAxis(HDC dc, SpectrumGraph* graph);
void DrawAnalysisCurve(HDC dc, SpectrumGraph* graph, const float* buffer, int x0, int x1, int frequencyScale,
                       int drawMode);
