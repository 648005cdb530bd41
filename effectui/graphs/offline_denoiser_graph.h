#pragma once
// The offline denoiser dialog's graph: the spectrum of its noise sample and
// the noise curve the subtraction will use, over the whole frequency range
// with the denoiser's level mapping, the offline dialogs' frame and axes,
// and legend lines under the plot. No gain axis and no freehand drawing.
// One program-wide graph state; it paints straight into the dialog window.
//
// Threads: the user-interface thread only.
#include "effectui/graphs/filter_graph.h"
#include "effectui/fftfilter/graph_scale_level.h"

// The program-wide graph: the mapping, the layout and its drawing objects.
struct OfflineDenoiserGraphState {
  SpectrumGraph graph;
  GraphTools tools;
  bool toolsMade = false;
  // The drawn level by window x (0: nothing drawn). The dialog offers no
  // freehand drawing, so only the clearing writes it.
  float drawing[1000] = {};
};
OfflineDenoiserGraphState& OfflineDenoiserGraph();
// The denoiser view's own zoom level and All/Max toggle.
OfflineZoomState& OfflineDenoiserZoom();
// That level into the view's Zoomx (ApplyOfflineZoomLevel on the view's
// own settings).
void ZoomLevelToZoomx();

// The rectangle of the dialog's control 507 (all zero without one), the
// colours and counts, the drawing objects; puts the offline run back into
// offline processing (test off, engine state 2).
void InitOfflineDenoiserGraph(HWND dialog, int32_t sampleRate);
// Deletes the drawing objects (a second call deletes nothing).
void FreeOfflineDenoiserGraphObjects();

// The mapping of the denoiser view on the view settings: always the whole
// frequency range; a Zoomx of 0 is written back as 2.
void ComputeOfflineDenoiserMapping();
// The zoom buttons' step: the mapping again (the frequency range stays the
// whole range, so nothing drawn changes).
void ApplyOfflineDenoiserDrawing();
// Zeroes the drawing buffer.
void ClearOfflineDenoiserDrawing();
// The view's Scrollx after a zoom change: this view always shows the whole
// range, so it is 1000 once the anchor lies above the first bin (above 0
// on a linear axis, above 1 on a logarithmic one), else 0, and 0 while
// Zoomx is 0.
void KeepOfflineDenoiserAnchor();

// Which curve of set 1 was drawn first and the legend row of each (0 when
// not drawn), for a look at what a paint did.
struct OfflineDenoiserPaint {
  bool painted = false;
  int analysisLegendY = 0, outputLegendY = 0;
  bool outputFirst = false;
};
// Paints columns x0 .. x1 (the plot's edges: a full redraw with the frame)
// into dc. Takes the view snapshot afterwards.
OfflineDenoiserPaint PaintOfflineDenoiserGraphInto(HDC dc, int x0, int x1);
// The same into the window's client area (fftSize and the float are not
// used: the view's settings hold N).
OfflineDenoiserPaint PaintOfflineDenoiserGraph(int x0, int x1, HWND window, int32_t fftSize, float unused,
                                               int passes);
