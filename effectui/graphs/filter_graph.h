#pragma once
// The FFT-filter graph of an engine's dialogs: a plot with label margins,
// frequency, level and gain axes and up to three curves of the selected
// display set, painted off-screen and copied into the target in one step,
// so that redrawing a few columns while a curve is drawn with the mouse
// does not flicker.
//
// Threads: the user-interface thread; a paint another thread asks for
// while one runs is dropped, not delayed.
#include <mutex>

#include "effects/dsp/graph_mapping.h"
#include "platform/ui/gdi/gdi.h"

class CDSPEngine;

// The drawing objects of a graph, made by the dialog; any may be null (the
// target's current object stays selected).
struct GraphTools {
  enum : int {
    kOutline = 0,
    kSecondPen,
    kGrid,
    kMarginPen,
    kOut1,
    kFilter1,
    kExtraFilter,
    kIn1,
    kFilter2 = 12,
    kFilter3,
    kOut2,
    kOut3,
    kIn2,
    kIn3,
    kPlotBrush,
    kMarginBrush,
    kFont,
    kCount
  };
  HGDIOBJ handles[kCount] = {};
};
// Solid pens of width 1 in the layout's colours, the brushes and a 12 px
// font, as the FFT-filter dialog makes them.
void MakeGraphTools(const GraphLayout& layout, GraphTools* tools);
// Deletes every handle and sets it to null.
void FreeGraphObjects(GraphTools* tools);

// The engine's graph from a dialog's controls: the plot where control 509
// lies (338 without it), kept also as the home rectangle, the meter's two
// bars by control 835, the colour table (flags & 8: the dark one) and the
// tick counts; `tools` are made anew in those colours. Controls the dialog
// lacks leave what they would set as it was.
inline constexpr int kGraphDarkColours = 8;
void InitGraphLayout(CDSPEngine* engine, HWND dialog, int flags, GraphTools* tools);

// The curves a paint draws (buffers of N/2 + 1 floats, or null): In, Out,
// Filter of the set `Mode` selects, and the additional filter curve.
struct GraphCurves {
  const float* in = nullptr;
  const float* out = nullptr;
  const float* filter = nullptr;
  const float* extraFilter = nullptr;
};
// The set-1 curves of an engine: "Analysebuffer" (13) and the filter (10)
// through its bridge, Out from the records.
GraphCurves EngineGraphCurves(CDSPEngine* engine);

// Margins around the plot: 37, 32, 20, 20, or 0 without labels.
struct GraphMargins {
  int left = 0, right = 0, top = 0, bottom = 0;
};
GraphMargins FilterGraphMargins(const GraphLayout& layout);

// Paints columns x0 .. x1 (window coordinates, limited to the working
// rectangle; the whole graph when they are its edges) into `target`, whose
// current image outside those columns is kept. False when the paint was
// dropped (another one running) or there was nothing to paint on.
// The painter's process-wide lock (recursive; a paint that cannot take it at
// once is dropped).
std::recursive_mutex& FilterGraphPainterLock();
bool PaintFilterGraph(HDC target, SpectrumGraph* graph, GraphTools* tools, const GraphCurves& curves, int x0, int x1);
// The same into a window's client area (GetDC), from the engine's records;
// false, painting nothing, before the engine made its curve arrays.
bool PaintFilterGraph(CDSPEngine* engine, GraphTools* tools, int x0, int x1, HWND window);

// Where the axes put their lines and labels. The default is the engine
// dialogs' graph; the offline spectral dialogs' graph has an older look
// (OfflineGraphAxisLook).
struct GraphAxisLook {
  // Note labels start this far right of their line (the last one less far).
  int noteLabelOffset = 13, lastNoteLabelOffset = 7;
  // The last Hz label's start against the half-margin place of its tick.
  int lastHzLabelOffset = -10;
  // Hz grid lines end on the bottom row (else one below it); tick columns
  // truncated (else rounded away from zero).
  bool hzGridToBottom = false;
  bool truncatedHzTicks = false;
  // The left offset of a level label of exactly 0 dB (-1: the general rule).
  int zeroLevelLabelOffset = -1;
  // The last level label's top above its row; the first one's top is its
  // row truncated (else rounded).
  int lastLevelLabelRise = 13;
  bool truncatedFirstLevelLabel = false;
  // Gain rows a whole number of pixels apart from the 0 dB row, labelled
  // wherever they fall inside the plot, on the gain scale the caller
  // computed (else rows of a fractional step over the engine's gain axis).
  bool wholePixelGainRows = false;
};

// Pieces of the paint, drawing into an off-screen context whose working
// rectangle is in its coordinates.
void DrawFrequencyAxis(HDC dc, SpectrumGraph* graph, int x0, int x1, const GraphAxisLook& look = {});
// With kLevelAxisOnly in flags the gain axis on the right is left out.
inline constexpr int kLevelAxisOnly = 1;
void DrawLevelAxes(HDC dc, SpectrumGraph* graph, int x0, int x1, int flags, const GraphAxisLook& look = {});
void DrawSpectrumCurve(HDC dc, SpectrumGraph* graph, const float* buffer, int x0, int x1);
void DrawFilterCurve(HDC dc, SpectrumGraph* graph, const float* buffer, int x0, int x1);

// Which of In, Out and Filter a view shows (bits 1, 2, 4).
int ShownGraphCurves(const SpectrumViewSettings& view);
// The pen of the In, Out or Filter curve (curve 0, 1, 2) of a view mode's
// curve set (set 0..2, mode - 1).
int GraphCurvePen(int curve, int set);
// The In and Out spectra a view shows (bits 1 and 2 of shown), each in its
// set's pen; a null buffer is passed over.
void DrawInOutCurves(HDC dc, SpectrumGraph* graph, const GraphTools& tools, int shown, int set, const float* in,
                     const float* out, int x0, int x1);
