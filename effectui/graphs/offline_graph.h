#pragma once
// The graph of the offline spectral dialogs (FFT filter, dehisser): one
// program-wide state, since only one of those dialogs is open at a time,
// mapping the working block's curves (offline_fft_buffers.h) onto the
// rectangle of the dialog's graph frame. The dehisser's paint, its axes,
// its threshold curve and the roll-off line that writes its filter curve
// live here too, as does the line the user draws with the mouse, which
// holds one value per plot column (a plot of any width fits).
//
// Threads: the user-interface thread. The dehisser's paint holds the
// run's lock while it reads the curves, so a locked run cannot change them
// under it.
#include <cstdint>
#include <vector>

#include "effectui/graphs/filter_graph.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {
struct ProjektInfo;
}

struct OfflineFilterGraphState {
  // The mapping, the rectangle (the layout's working rectangle, in the
  // dialog's client coordinates), the divisions and the colours.
  SpectrumGraph graph;
  enum Object : int {
    kBlackPen = 0,
    kBlackBrush,
    kSpectrum1,
    kSpectrum2,
    kSpectrum3,
    kResult1,
    kResult2,
    kResult3,
    kThreshold,
    kGrid,
    kBackgroundPen,
    kBackgroundBrush,
    kObjectCount
  };
  HGDIOBJ objects[kObjectCount] = {};
  // The pens, brushes and font of the FFT filter's graph.
  GraphTools filterTools;
  COLORREF background = RGB(192, 192, 192);
  // The drawn line: one y per plot column (column c is x = left + c, 0 =
  // nothing drawn) and one spare entry beyond the right edge.
  std::vector<float> line;
  // Paints made since the state was set up (tests and the dialogs).
  int paints = 0;
  // The stroke of the mouse: the dialog sets mouseDown while the button is
  // held; the drawing keeps the rest. changed tells the dialog that the
  // curves differ from its last preview; strokeFrom .. strokeTo are the
  // columns (window x) the last step touched.
  struct Stroke {
    bool mouseDown = false;
    bool strokeContinues = false;
    bool changed = false;
    int lastX = 0, lastY = 0;
    int strokeFrom = 0, strokeTo = 0;
  } stroke;
};
OfflineFilterGraphState& OfflineGraph();

// The rectangle of a dialog's control `id` in its client coordinates
// (all zero when the control is missing).
GraphRect OfflineControlRect(HWND dialog, int id);

// Mapping of the working block's settings onto the rectangle: frequency
// axis (linear or logarithmic, zoom and scroll), level axis (amplitude or
// dB over the last analysis's spectrum range). Nothing valid without a
// rectangle.
void ComputeOfflineGraphMapping();
// The filter-gain scale: the row of 0 dB (zeroGainY) and pixels per dB
// (gainPixelsPerDb); a gain g lies at zeroGainY - 20 gainPixelsPerDb log10 g.
void ComputeOfflineFilterScale();
// The row of a magnitude, limited to the plot.
float MagnitudeToGraphY(float magnitude);
// One curve of N/2 bins between columns left and right: a polyline
// (Drawmode 1) or bars from the bottom edge (2).
void DrawOfflineSpectrumCurve(HDC dc, const float* curve, int left, int right, int fftSize);
// Deletes the pens and brushes of both graphs (the next paint has none and
// draws nothing).
void FreeOfflineGraphObjects();
// Clears the drawn line and sizes it to the current rectangle.
void ClearOfflineDrawing();
// The magnitude at row y: the level mapping read backwards.
float GraphYToMagnitude(float y);

// ---- the FFT filter's graph and freehand drawing -----------------------------------
// The label margins around the FFT filter's plot, in pixels.
inline constexpr int kOfflineMarginLeft = 34, kOfflineMarginRight = 34;
inline constexpr int kOfflineMarginTop = 20, kOfflineMarginBottom = 10;
// Colours, divisions, drawing objects and level scale 1.0 of the FFT
// filter's graph; its plot is the rectangle of control 507, and its labels
// lie in the margins around it, which take the colour `margins` (the
// dialog's face). The run is set to offline processing.
void InitOfflineGraph(HWND dialog, COLORREF margins);
// Paints columns x0 .. x1 of the FFT filter's graph (the whole graph when
// they are its edges) into the window from the working block's curves of
// the current Mode, then takes the settings snapshot. fftSize and the
// float are not used (the graph shows the block's viewResolution); the
// graph is drawn once whatever `passes` says. False when nothing was
// painted (no window, no buffers, no drawing objects).
bool PaintOfflineGraph(int x0, int x1, HWND window, int fftSize, float unused, int passes);
// The same into a device context whose coordinates are the dialog's.
bool PaintOfflineGraphInto(HDC dc, int x0, int x1);
// Where the FFT filter's graph puts its axis lines and labels.
GraphAxisLook OfflineGraphAxisLook();
// A filter curve of the current mapping on the gain scale of
// ComputeOfflineFilterScale, rows limited to the plot, cut at the edges of
// columns x0 .. x1 with its row interpolated there.
void DrawOfflineFilterCurve(HDC dc, const float* curve, int x0, int x1);
// The stroke steps, window coordinates; a point on or outside the plot's
// edge draws nothing. Down starts a stroke (the line cleared); each move
// writes its column and fills the columns back to the last point; up
// ends the stroke and asks the window for a repaint.
void OfflineGraphMouseDown(HWND window, int x, int y);
void OfflineGraphMouseMove(HWND window, int x, int y);
void OfflineGraphMouseUp(HWND window, int x, int y);
// Writes the drawn line into the curves of the current Mode: Edit_Mode 2
// the filter curve (Out = filter x In), Edit_Mode 3 the Out curve (filter
// = Out / In; where In lies below the threshold Out stays In).
void ApplyOfflineDrawing();

// ---- the dehisser's graph --------------------------------------------------------
// The rectangle of control 507 (338 when it is missing), the colours, six
// frequency and six level divisions, level scale 1.1, the project's rate;
// the pens and brushes; the run set to offline processing.
void InitDehissGraph(HWND dialog, rx::ProjektInfo* project, int fftSize, COLORREF background);
// Repaints columns left .. right (the whole graph with its labels when they
// are its edges) into the dialog; `scale` is not used, the axes and curves
// are drawn `repeat` times. False when nothing was painted (no window, no
// buffers, no pens).
bool DrawDehissGraph(int left, int right, HWND dialog, int fftSize, float scale, int repeat);
// The same into a device context whose coordinates are the dialog's.
bool DrawDehissGraphInto(HDC dc, int left, int right, int fftSize, int repeat);
void DrawDehissFrequencyAxis(HDC dc);
void DrawDehissLevelAxis(HDC dc);
void DrawDehissThresholdCurve(HDC dc, const float* curve, int left, int right, int fftSize);

// The roll-off filter: a line flat at a quarter of the graph's height (plus
// 3 rows) up to the corner frequency, falling by slope dB per octave above
// it, written into the filter curve (gain 1) and raised by the level
// figure. `corner` is limited to 20 .. 2000 Hz, `slope` to -200 .. -1.
void ApplyRollOffFilter(int32_t corner, int32_t slope);
// The filter curve from a line of plot columns (OfflineGraph().line's
// layout): each column's bins take the gain of the line's row on the
// filter scale, with the display choice 2 only.
void BuildFilterCurveFromLine(const float* line);
// The roll-off line of ApplyRollOffFilter into OfflineGraph().line, on the
// mapping as it stands (tests read it).
void MakeRollOffLine(int32_t corner, int32_t slope, int32_t rate);
