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
