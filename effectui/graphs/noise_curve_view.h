#pragma once
// The real-time denoiser's spectrum graph: the analysed spectrum of the
// material and the Out spectrum of the selected display set, with short
// legend lines under the plot. It draws straight into the device context
// the denoiser display gives (no off-screen image, background or axes:
// the display draws those around it) and always shows the whole frequency
// range.
//
// Threads: the user-interface thread only.
#include "effectui/graphs/filter_graph.h"

class CDSPEngine;
class CAECFFTInterface;

// The pens and brushes of a denoiser paint that are still null in tools,
// from the engine's graph layout: plot outline (plot background colour),
// second pen, grid, margin (the dialog background), the In, Out and filter
// curves of the three sets; the plot and margin brushes. The additional
// filter pen, the further pens and the font stay null (the stock GUI font
// is used).
void CreateDenoiserGraphTools(GraphTools* tools, CDSPEngine* engine);
// Deletes those thirteen pens and two brushes and sets them to null.
void FreeDenoiserGraphTools(GraphTools* tools);

// One curve of the denoiser view between columns x0 and x1: lines
// (Drawmode 1), bars from the bottom (2), or each point joined to the last
// drawing position (any other value). A null buffer draws nothing; values
// of 0 are drawn as 1.0. Only the first `values` entries of the buffer are
// read: a curve shorter than the view's bins ends where its values end.
void DrawDenoiserCurve(HDC dc, SpectrumGraph* graph, const float* buffer, int32_t values, int x0, int x1);

// The whole paint into dc with the engine's records: the mapping of the
// denoiser view for FFT size N, then per pass the analysed spectrum
// ("Analysebuffer") and, while the denoiser's "ampfaktor" is below 1, the
// Out spectrum, as the view shows them. The context's brush and pen are
// given back afterwards.
void PaintDenoiserGraph(CDSPEngine* engine, int x0, int x1, HDC dc, int32_t fftSize, int passes);

// Makes PaintDenoiserGraph the painter of the engines' denoiser displays
// (user-interface thread, at start).
void InstallDenoiserGraphPainter();

// The rack's denoiser display: its window and the FFT interface of the
// effect it shows. The rack's denoiser module registers them while it is
// shown and clears them (nulls) when it goes.
void SetRackDenoiserDisplay(HWND display, CAECFFTInterface* effect);
// Asks the display to repaint its whole client area (erasing it); false
// when no denoiser display is registered.
bool InvalidateRackDenoiserGraph();
// The display's drawing hook: paints the denoiser graph of the registered
// effect into target within rect. Nothing without a target or a display;
// the third argument is not read.
void DrawRackDenoiserGraph(HDC target, const RECT* rect, void* unused);
