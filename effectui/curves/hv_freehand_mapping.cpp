/*
 * Fits value = a * (b^t - 1) + v0 through three points, with a straight line where b is 1, and
 * searches stored grid rows for the nearest one.
 */
#include "effectui/curves/hv_freehand_mapping.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kTiny = 0.000001;
}

void FreehandAxisMapping::Fit(double low, double mid, double high, double firstPixel, double lastPixel) {
  // The span is the one asked for, even when the last pixel is moved past
  // the first.
  s = lastPixel - firstPixel;
  if (!(lastPixel > firstPixel)) lastPixel = firstPixel + 1;
  p0 = firstPixel;
  p1 = lastPixel;
  const double d = high - low, d2 = mid - low;
  if (std::fabs(d - d2) < kTiny) {
    a = 1, b = 1, v0 = 0;
    logB = 0;
    return;
  }
  if (std::fabs(d2 - d / 2) < kTiny) {
    a = d, b = 1, v0 = low;
    logB = 0;
    return;
  }
  // w is the middle's share of the range, and this b puts the middle at t = 0.5. For 10, 100,
  // 1000: w = 90/990 = 1/11, b = 10 * 10 = 100, a = 990/99 = 10, so t = 0.5 gives 10 * (10 - 1) +
  // 10 = 100.
  const double w = d2 / d;
  b = ((1 - w) / w) * ((1 - w) / w);
  logB = std::log10(b);
  a = d / (b - 1);
  v0 = low;
}

double FreehandAxisMapping::PixelToValue(double pixel) const {
  const double t = pixel / s - p0;
  if (std::fabs(b - 1) >= kTiny) return a * (std::pow(b, t) - 1) + v0;
  return a * t + v0;
}

double FreehandAxisMapping::ValueToPixel(double value) const {
  const double u = (value - v0) / a;
  double t = 0;
  if (u > 0) t = std::fabs(logB) >= kTiny && std::fabs(b - 1) >= kTiny ? std::log10(u + 1) / logB : u;
  return p0 + s * t;
}

void FreehandGridList::Push(int row, float value) {
  // Grows while one slot is still free: with capacity 20, the 20th line doubles it to 40.
  if (count_ + 1 >= capacity_) {
    capacity_ = capacity_ > 0 ? capacity_ * 2 : 1;
    Reserve();
  }
  if (count_ + 1 < capacity_) {
    values_[static_cast<size_t>(count_)] = value;
    rows_[static_cast<size_t>(count_)] = row;
    ++count_;
  }
}

float FreehandGridList::Nearest(int row, int* lineRow) const {
  if (count_ == 0) return 0;
  int best = 0;
  for (int i = 1; i < count_; ++i)
    if (std::abs(rows_[static_cast<size_t>(i)] - row) < std::abs(rows_[static_cast<size_t>(best)] - row)) best = i;
  if (lineRow) *lineRow = rows_[static_cast<size_t>(best)];
  return values_[static_cast<size_t>(best)];
}
