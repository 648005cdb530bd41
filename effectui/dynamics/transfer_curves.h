#pragma once
// The input/output level graphs of the dynamics and distortion dialogs
// (input dB along x, output dB along y, 0 dB top right), and the level band
// a dialog shows in the wave view. User-interface thread.
#include <cstdint>
#include <vector>

#include "platform/ui/win/winapi.h"

struct DynamicsSettings;
namespace rx {
struct ProjektInfo;
}

// One point of a curve: a pixel column and its (unrounded) y.
struct CurvePoint {
  int x;
  double y;
};

// The graph's place in dialog coordinates (the placeholder 508, its top 3
// pixels higher), and the meter places the mix draws into.
struct TransferGraphPlace {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
// The dynamics dialog's graph: the placement of control 508, the input and
// output meters from 2417 and the gain-reduction meter from 1037 (stored in
// `settings` when given); the placeholders are removed, the dialog draws there.
TransferGraphPlace LocateDynamicsGraph(HWND dialog, DynamicsSettings* settings);
// The distortion dialog's graph: the same place of 508 and the input and
// output meters from 2417; it has no reduction meter.
TransferGraphPlace LocateDistortionGraph(HWND dialog, DynamicsSettings* settings);

// The plot square of the dynamics graph: the larger side of the place.
RECT DynamicsGraphSquare(const TransferGraphPlace& place);
// The corner points of the dynamics curve of `settings` in `square`.
std::vector<CurvePoint> DynamicsCurvePoints(const DynamicsSettings& settings, const RECT& square);
// The distortion curve of a 32768-entry table in a 200-pixel square at
// (left, top); without a table the unity line's end.
std::vector<CurvePoint> DistortionCurvePoints(const int16_t* table, int left, int top);
// Sorts by x and adds one point for each pixel column between two points.
void FinishCurvePoints(std::vector<CurvePoint>* points);

void DrawDynamicsCurve(HWND dialog, const TransferGraphPlace& place, const DynamicsSettings& settings);
void DrawDistortionCurve(HWND dialog, const TransferGraphPlace& place, const int16_t* table);

// A level (whole dB) as the band ±level of the marked range of a wave
// project; anything else is left alone.
void ShowLevelInRange(rx::ProjektInfo* project, int levelDb);
// The same without the project checks, for a real level (the declipper).
void ShowDeclipLevelBand(rx::ProjektInfo* project, double levelDb);
