#pragma once
// One band's magnitude curve in the band graph of the multiband stereo
// enhancer: reduced to one point per pixel column, filled down to the
// bottom in the kind's colour and outlined. User-interface thread, inside
// the caller's paint.
#include <cstdint>

#include "effects/dsp/graph_mapping.h"
#include "platform/ui/gdi/gdi.h"

// What the band graph sets up before it draws.
struct BandGraph {
  SpectrumGraph* graph = nullptr;  // the rectangle (working rectangle) and LevelToY
  int32_t xScale = 1;              // 1 linear, 2 logarithmic
  bool capAtWidth = false;
  float zoom = 1.0f, offset = 0.0f, shift = 0.0f;  // of the logarithmic mapping
  int32_t lowestBin = 0, highestBin = 0;           // displayed range of the 1024-point curves
  HPEN outline[2] = {};
};

// 800 columns: x offset from the left edge and y pixel; x 0 is empty.
struct BandCurvePoints {
  static constexpr int kColumns = 800;
  double x[kColumns] = {};
  double y[kColumns] = {};
};

// The fill colour of a kind (1 .. 8), black for others.
COLORREF BandCurveFill(int kind);
// Draws `curve` (1024 floats) between the left and right limits (window x).
// Without alpha blending only `points` is filled. A null `points` draws
// the outline from a buffer of its own but no fill.
void DrawBandCurve(HDC dc, const BandGraph& graph, const float* curve, int leftLimit, int rightLimit,
                   int32_t fftLength, BandCurvePoints* points, int kind);
// Level grid and labels at the left edge of the band graph; flag 1 leaves
// out the top row's line, flag 4 draws lines only inside and adds "dB".
void DrawLevelAxis(HDC dc, const BandGraph& graph, int levelSteps, int gridMode, int flags);

// ---- The multiband stereo enhancer's band graph ----

// Frequency of an x offset from the graph's left edge and back (FFT length
// 2048, the whole range): linear from 0 Hz to rate / 2 across the width,
// logarithmic from rate / 2048 to rate / 2.
double CrossoverXToFrequency(double x, bool linear, int width, int sampleRate);
int CrossoverFrequencyToX(double frequency, bool linear, int width, int sampleRate);

// The graph in the pixel coordinates of the field it is painted into: the
// plot from (30, 10) to (field width, field height - 18), the label strip
// below it; its pens and brush (null until set up).
struct EnhancerBandGraph {
  SpectrumGraph records;
  BandGraph bands;
  int sampleRate = 44100;
  HPEN gridPen = nullptr, framePen = nullptr, dotPen = nullptr;
  HBRUSH background = nullptr;
  BandCurvePoints points[3];  // bass, mid, high as last drawn
  [[nodiscard]] const GraphRect& Plot() const { return records.layout.workingRect; }
  [[nodiscard]] int Width() const { return Plot().right - Plot().left; }
  [[nodiscard]] bool Linear() const { return bands.xScale == 1; }
};
// Lays the graph out for a field of that size with the axis scales (1
// linear, 2 logarithmic) and makes its pens; earlier ones are freed.
void SetupEnhancerGraph(EnhancerBandGraph* graph, int fieldWidth, int fieldHeight, int scaleX, int scaleY);
void FreeEnhancerGraph(EnhancerBandGraph* graph);

// What one paint shows: the three curves (1024 values each, 920000 the
// top of the level range) and the solo state (band 1 bass, 2 mid, 3 high).
struct EnhancerBandView {
  const float* bass = nullptr;
  const float* mid = nullptr;
  const float* high = nullptr;
  bool solo = false;
  int soloBand = 0;
};
// Background, grid and labels, the three bands (blended, the soloed one
// stronger, when the toolkit blends) and their outlines.
void DrawEnhancerBands(HDC dc, EnhancerBandGraph* graph, const EnhancerBandView& view);
// One paint of the graph: the sample rate and the level range (10000 ..
// 920000) set, then the bands drawn.
void PaintEnhancerGraph(HDC dc, EnhancerBandGraph* graph, const EnhancerBandView& view, int sampleRate);
