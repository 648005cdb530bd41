/*
 * Keeps an axis's visible range, zoom and scroll position in step and converts between plot
 * columns and values. The conversion runs both ways: SetVisibleRange derives zoom and position
 * from a range, while StepZoom changes zoom and position and needs ApplyZoomAndPosition after it
 * to move the range. The target methods only calculate a new range, which the caller then sets. On
 * a logarithmic axis UpdateLogMapping must follow a change of range or width before columns are
 * converted.
 */
#include "effectui/curves/hv_freehand_axis.h"

#include <algorithm>
#include <cmath>

FreehandAxis::Change FreehandAxis::SetVisibleRange(double newLo, double newHi) {
  if (newHi - newLo == 0) return Change::None;
  double l = newLo, h = newHi;
  l = std::max<double>(l, min);
  l = std::min(l, h);
  h = std::max(h, l);
  h = std::min<double>(h, max);
  lo = l;
  hi = h;
  const double z = Width() != 0 ? Total() / Width() : 0;
  if (!(z > 0) || z > kMaxZoom) {
    zoom = 1;
    return Change::ZoomReset;
  }
  zoom = z;
  // The travel is how far the lower end can move. Showing 20 to 45 of 0 to 100 gives zoom 4, a
  // travel of 75 and position 20 / 75, about 26.7 percent.
  const double travel = Total() - Total() / zoom;
  position = travel != 0 ? (lo - min) / travel * 100 : 0.0;
  return Change::Moved;
}

void FreehandAxis::SetRanges(double low, double high) {
  min = lo = low;
  max = hi = high;
  zoom = 1;
  position = 0;
}

void FreehandAxis::UpdateLogMapping(int width) {
  if (!Logarithmic()) return;
  // The geometric mean, the middle of a logarithmic scale: 1000 for 100 and 10000. Ends below 1
  // count as 1, which keeps the logarithm from failing at 0.
  auto mean = [](double a, double b) {
    return std::pow(10.0, (std::log10(std::max(a, 1.0)) + std::log10(std::max(b, 1.0))) / 2);
  };
  const double m = mean(lo, hi);
  if (lo < m && m < hi && width > 0) view.Fit(std::max<double>(lo, 1), m, std::max<double>(hi, 1), 0, width);
  const double t = mean(min, max);
  if (min < t && t < max) slider.Fit(std::max<double>(min, 1), t, std::max<double>(max, 1), 0, 1);
}

double FreehandAxis::PixelToValue(double pixel, int width) const {
  // The width passed in is not used here: the mapping answers for the width of its last fit.
  if (Logarithmic()) return view.PixelToValue(pixel);
  return width > 0 ? lo + pixel / width * Width() : lo;
}

double FreehandAxis::ValueToPixel(double value, int width) const {
  if (Logarithmic()) return view.ValueToPixel(value);
  return Width() != 0 ? (value - lo) * width / Width() : 0;
}

void FreehandAxis::ApplyZoomAndPosition() {
  const double r = Total();
  const double width = zoom > 0 ? r / zoom : r;
  // Zoom 4 at position 50 on 0 to 100 gives 37.5 to 62.5.
  double l = min + (r - width) * position / 100;
  double h = l + width;
  lo = std::clamp(l, min, max);
  hi = std::clamp(h, min, max);
}

bool FreehandAxis::StepZoom(bool in, bool keepCentre) {
  if (in ? !(zoom < kMaxZoomStep) : !(zoom > 1)) return false;
  const float old = zoom;
  zoom = in ? zoom * 2 : zoom / 2;
  const double r = Total();
  const double width = zoom > 0 ? r / zoom : 1;
  if (keepCentre) {
    const double w = r / old;
    // The old middle less half the new width, as a percentage of the new travel. From zoom 1 to 2
    // this gives 25 / 50, position 50.
    double p = ((r - w) * position / 100 + w / 2 - width / 2) / (r - width) * 100;
    // Back at zoom 1 the travel is 0 and 0 / 0 can arise; clamp would let the NaN through.
    if (std::isnan(p)) p = 0;
    position = std::clamp(p, 0.0, 100.0);
  }
  return true;
}

// For 0 to 100 about 20, zooming in gives 10 to 60. Zooming out triples, so it does not undo a
// step in.
void FreehandAxis::ZoomAtTarget(double value, bool in, double* newLo, double* newHi) const {
  value = std::clamp<double>(value, min, max);
  double l, h;
  if (in) {
    l = lo + (value - lo) / 2;
    h = hi + (value - hi) / 2;
  } else {
    l = lo - 2 * (value - lo);
    h = hi - 2 * (value - hi);
  }
  *newLo = std::clamp<double>(l, min, max);
  *newHi = std::clamp<double>(h, min, max);
}

void FreehandAxis::ScrollTarget(double fraction, double* newLo, double* newHi) const {
  const double w = Width();
  double l = lo + w * fraction, h = hi + w * fraction;
  // Past an end the range slides back with its width kept.
  if (l < min) l = min, h = min + w;
  if (l > max) h = max, l = max - w;
  if (h < min) h = min + w, l = min;
  if (h > max) h = max, l = max - w;
  *newLo = l;
  *newHi = h;
}

// A factor of -0.5 halves the range about the pivot, 0 leaves it and -1 closes it onto the pivot.
void FreehandAxis::ZoomAroundTarget(double factor, double pivot, double* newLo, double* newHi) const {
  *newLo = std::clamp<double>(lo + (lo - pivot) * factor, min, max);
  *newHi = std::clamp<double>(hi + factor * (hi - pivot), min, max);
}

void FreehandAxis::VisibleFractions(double* from, double* to) const {
  const double r = Total();
  *from = r != 0 ? (lo - min) / r : 0;
  *to = r != 0 ? (hi - min) / r : 1;
}
