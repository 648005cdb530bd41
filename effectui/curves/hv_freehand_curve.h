#pragma once
// One of the curve window's five curves: its points (one per plot column),
// pens, style, value factor and base level, legend and optional peak
// follower. User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand_peak.h"
#include "effectui/curves/hv_freehand_points.h"
#include "platform/ui/wintypes.h"

struct FreehandCurve {
  static constexpr int kStyleLine = 1, kStyleDots = 2, kStyleOutline = 4, kStyleSteps = 8;
  std::vector<FreehandPoint> points;
  COLORREF colour = RGB(255, 0, 0), outlineColour = 0, selectionColour = 0, selectionOutlineColour = 0;
  int penWidth = 1, outlineWidth = 0;
  int style = kStyleLine;
  float base = 0, pendingOffset = 0, factor = 1.0f;
  std::string shortLegend, longLegend;
  bool shown = true;
  int markerColumn = 0;
  bool marked = false;
  std::unique_ptr<FreehandPeakFollower> follower;

  [[nodiscard]] bool Visible() const { return (style & 0x0F) != 0 && shown; }
  // The factor is used when it differs from both 1 and 0.
  [[nodiscard]] bool FactorInUse() const;
};
