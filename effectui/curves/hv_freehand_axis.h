#pragma once
// One axis of the curve window: its visible part inside the range the view
// may move in, the zoom factor and scroll position kept in step with them,
// grid and label settings, the two scale strips beside the plot, the
// slider's state and the two mappings of a logarithmic axis (plot columns
// and slider fractions). The range rules live here so that the window only
// adds its notifications. User-interface thread only.
#include <string>

#include "effectui/curves/hv_freehand_mapping.h"
#include "platform/ui/wintypes.h"

struct FreehandStrip {
  int size = 0;
  RECT rect{};
  std::string text;  // at most 14 characters, kept for the owner
  int cursor = 0;
};

struct FreehandAxis {
  static constexpr int kFlagLog = 2, kFlagDb = 4, kFlagRuler = 0x20, kFlagColumnPeak = 0x40,
                       kFlagReadoutDb = 0x100, kSemitoneGrid = 0x82;
  static constexpr double kMaxZoomStep = 128, kMaxZoom = 10000;

  double lo = 0, hi = 100, min = 0, max = 100;
  double zoom = 1, position = 0;  // position in percent of the free travel
  double zoomLower = 0, zoomUpper = 10000;
  float step = 0;
  bool autoStep = false;
  int minDivisions = 0, maxDivisions = 0;
  bool gridLines = true;
  COLORREF scale = RGB(0, 255, 0), scale0 = RGB(255, 0, 0), grid = RGB(0, 255, 0), grid0 = RGB(255, 0, 0);
  int flags = 1;
  int labelVertical = 1, labelHorizontal = 2, labelMargin = 0;
  std::string format = "%2.1f";
  FreehandStrip strips[2];  // x: left, right; y: bottom, top
  int sliderId = 0;
  bool sliderVisible = false, sliderNeedsInit = false;
  double sliderFractions[4] = {0, 1, 0, 1};
  FreehandAxisMapping view, slider;

  [[nodiscard]] bool Logarithmic() const { return (flags & kFlagLog) != 0; }
  [[nodiscard]] double Width() const { return static_cast<double>(hi) - lo; }
  [[nodiscard]] double Total() const { return static_cast<double>(max) - min; }

  enum class Change { None, ZoomReset, Moved };
  // Stores lo and hi clamped into the total range and derives zoom and
  // position. A zero-width request changes nothing; a zoom outside
  // (0, 10000] resets the zoom to 1 and keeps the clamped range.
  Change SetVisibleRange(double newLo, double newHi);
  // Both ranges whole, zoom 1.
  void SetRanges(double low, double high);
  // Refits the logarithmic mappings for a plot `width` columns wide; a
  // linear axis, or a middle that is not strictly inside, keeps the last fit.
  void UpdateLogMapping(int width);
  // The value at plot column `pixel` (0 at the plot's left) of a plot
  // `width` wide: through the view mapping on a logarithmic axis.
  [[nodiscard]] double PixelToValue(double pixel, int width) const;
  [[nodiscard]] double ValueToPixel(double value, int width) const;
  // The visible range from zoom and position.
  void ApplyZoomAndPosition();
  // Doubles (halves) the zoom inside 1..128, keeping the middle when asked;
  // false when the zoom is already at its end (nothing changes).
  bool StepZoom(bool in, bool keepCentre);
  // The range of a zoom by 2 about `value` (out: 3 times as wide), and of a
  // scroll by a fraction of the width, both inside the total range.
  void ZoomAtTarget(double value, bool in, double* newLo, double* newHi) const;
  void ScrollTarget(double fraction, double* newLo, double* newHi) const;
  void ZoomAroundTarget(double factor, double pivot, double* newLo, double* newHi) const;
  // The slider fractions of the visible range.
  void VisibleFractions(double* from, double* to) const;
};
