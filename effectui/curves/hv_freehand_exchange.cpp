/*
 * Resamples a value array into one point per plot column and turns the points back into array
 * values. ExchangeFreehandCurve checks its input, settles the index range and spacing once, and
 * passes them in a Columns to Load or ReadBack, so both directions map indices alike. A reset
 * writes the base level into the array and then takes the load path. A pending offset outlives
 * calls until a load or reset folds it into the curve's base and zeroes it.
 */
#include "effectui/curves/hv_freehand_exchange.h"

#include <algorithm>
#include <cmath>

// A factor within a millionth of 1 or of 0 counts as none; leaving out 0 is what lets ReadBack
// divide by it.
bool FreehandCurve::FactorInUse() const { return std::fabs(factor - 1.0f) >= 0.000001f && std::fabs(factor) >= 0.000001f; }

bool FreehandIndexRange(const FreehandAxis& x, int count, int* first, int* last) {
  *first = *last = 0;
  if (count <= 0) return false;
  const double total = x.Total();
  if (!(total > 0)) return true;
  double m, l;
  if (x.Logarithmic()) {
    // Logarithmic indices are measured from zero, not from min, and the range widens outward:
    // count 101, max 100, lo 25.5 and hi 50.5 give 25 to 51.
    m = std::floor((count - 1) * static_cast<double>(x.lo) / x.max);
    l = std::ceil((count - 1) * static_cast<double>(x.hi) / x.max);
  } else {
    m = std::trunc((count - 1) * (static_cast<double>(x.lo) - x.min) / total);
    l = std::trunc((count - 1) * (static_cast<double>(x.hi) - x.min) / total);
  }
  // The last index is count - 1: one more would read past the array.
  *first = static_cast<int>(std::clamp(m, 0.0, static_cast<double>(count - 1)));
  *last = static_cast<int>(std::clamp(l, 0.0, static_cast<double>(count - 1)));
  if (*last < *first) std::swap(*first, *last);
  return true;
}

namespace {

struct Columns {
  const FreehandAxis& x;
  int first, count, n;
  double perIndex;
  // The plot column of index i, or -1 outside the plot.
  [[nodiscard]] int Of(int i) const {
    int c;
    if (x.Logarithmic()) {
      const double p = x.view.ValueToPixel(static_cast<double>(i) * x.max / count);
      c = static_cast<int>(std::clamp(std::trunc(p), 0.0, static_cast<double>(n - 1)));
    } else {
      // The callers' spacing puts first on column 0 and last on n - 1. Indices 0 to 4 on 9 columns
      // are 2 columns apart, so index 3 goes to column 6.
      const double p = (i - first) * perIndex + 0.5;
      c = static_cast<int>(std::trunc(p));
    }
    return c >= 0 && c < n ? c : -1;
  }
};

void Load(FreehandCurve& curve, const Columns& cols, const FreehandAxis& y, const RECT& plot, float* values,
          int first, int last) {
  // The offset goes into the whole array, not just the visible part, to keep it in step with base.
  // Markers are skipped, since adding to one would alter it.
  if (curve.pendingOffset != 0) {
    for (int i = 0; i < cols.count; ++i)
      if (!IsMissingMarker(values[i])) values[i] += curve.pendingOffset;
    curve.base += curve.pendingOffset;
    curve.pendingOffset = 0;
  }
  const double g = (plot.bottom - plot.top) / (static_cast<double>(y.hi) - y.lo);
  const bool peak = (y.flags & FreehandAxis::kFlagColumnPeak) != 0;
  const bool db = (y.flags & FreehandAxis::kFlagDb) != 0;
  const bool steps = (curve.style & FreehandCurve::kStyleSteps) != 0;
  const bool factor = curve.FactorInUse() && y.flags != 0;
  auto& pts = curve.points;
  float running = 0;
  int w = -1;
  for (int i = first; i <= last; ++i) {
    if (peak) running = std::max(running, values[i]);
    const int c = cols.Of(i);
    // The first index to reach a column sets it. In peak mode the later ones sharing it still
    // raise running, which carries into the next column: if indices 0 to 2 share column 5, index 3
    // in column 6 shows the largest of values 1 to 3, or 0.
    if (c < 0 || c <= w) continue;
    float v = peak ? running : values[i];
    running = 0;
    if (db) v = v > 0 ? 20.0f * std::log10(v) : y.min;
    if (factor) v *= curve.factor;
    if (IsMissingMarker(v)) {
      pts[static_cast<size_t>(c)].row = v;
      if (i > first)
        for (int k = w + 1; k < c; ++k) pts[static_cast<size_t>(k)].row = v;
      w = c;
      continue;
    }
    FreehandPoint& p = pts[static_cast<size_t>(c)];
    p.row = static_cast<float>(plot.bottom - (v - y.lo) * g);
    p.flags |= kPointValued;
    if (i > first && c > w + 1 && w >= 0) {
      const float from = pts[static_cast<size_t>(w)].row;
      for (int k = w + 1; k < c; ++k) {
        FreehandPoint& q = pts[static_cast<size_t>(k)];
        // From row 10 in column 2 to row 30 in column 6, columns 3 to 5 get 15, 20 and 25, or 10
        // each with steps. They lose kPointValued because no index set them.
        q.row = steps ? from : from + (p.row - from) * static_cast<float>(k - w) / static_cast<float>(c - w);
        q.flags &= static_cast<uint8_t>(~kPointValued);
      }
    }
    w = c;
  }
}

void ReadBack(const FreehandCurve& curve, const Columns& cols, const FreehandAxis& y, const RECT& plot,
              float* values, int first, int last) {
  const double g = (plot.bottom - plot.top) / (static_cast<double>(y.hi) - y.lo);
  const bool db = (y.flags & FreehandAxis::kFlagDb) != 0;
  const bool factor = curve.FactorInUse();
  int w = -1, r = 0;
  for (int i = first; i <= last; ++i) {
    const int c = cols.Of(i);
    if (c < 0) continue;
    // Indices that share a column take its value, and are bridged to the
    // next column's once it is read.
    if (i > first && c == w) ++r;
    const bool bridge = c != w && r > 0;
    const FreehandPoint& p = curve.points[static_cast<size_t>(c)];
    if ((p.flags & kPointNoValue) != 0) {
      values[i] = (p.flags & kPointProtected) != 0 ? kMissingProtected : kMissingErased;
      if (bridge)
        for (int k = 1; k <= r; ++k) values[i - k] = values[i];
    } else {
      const double v = (plot.bottom - p.row) / g + y.lo;
      if (db)
        values[i] = static_cast<float>(factor ? std::pow(10.0, v / (20.0 * curve.factor)) : std::pow(10.0, 0.05 * v));
      else
        values[i] = static_cast<float>(factor ? v / curve.factor : v);
      // If indices 4 to 6 share a column that reads 2 and index 7 reads 5, r is 2 and indices 5
      // and 6 become 3 and 4. Indices sharing the last column have nothing to bridge to and keep
      // its value.
      if (bridge) {
        const float before = values[i - r - 1];
        for (int k = 1; k <= r; ++k)
          values[i - r - 1 + k] =
              IsMissingMarker(before) ? values[i] : before + (values[i] - before) * static_cast<float>(k) / (r + 1);
      }
    }
    if (bridge) r = 0;
    w = c;
  }
}

}  // namespace

int FreehandColumnOfIndex(const FreehandAxis& x, int count, int columns, int index) {
  int first = 0, last = 0;
  if (columns <= 0 || !(x.Total() > 0) || !FreehandIndexRange(x, count, &first, &last)) return -1;
  if (index < first || index > last) return -1;
  const double perIndex = last > first ? static_cast<double>(columns - 1) / (last - first) : 0.0;
  return Columns{x, first, count, columns, perIndex}.Of(index);
}

int ExchangeFreehandCurve(FreehandCurve& curve, const FreehandAxis& x, const FreehandAxis& y, const RECT& plot,
                          int type, float* values, int count) {
  const bool load = (type & 0x22) != 0;
  if (!load && type != kExchangeRead && type != kExchangeReset) return 0;
  if (values == nullptr || count <= 0 || curve.points.empty()) return 0;
  if (!(x.max > x.min) || !(y.hi > y.lo)) return 0;
  const int n = static_cast<int>(curve.points.size());
  if (type == kExchangeReset) {
    // Folding the offset in here leaves it zero for Load, which would otherwise add it again to
    // the filled values.
    curve.base += curve.pendingOffset;
    curve.pendingOffset = 0;
    std::fill_n(values, count, curve.base == 0 ? 0.0f : curve.base);
    // Here base is a level in dB while the array holds amplitudes: -20 is stored as 0.1, which
    // Load turns back into -20.
    if ((y.flags & FreehandAxis::kFlagDb) != 0)
      for (int i = 0; i < count; ++i) values[i] = static_cast<float>(std::pow(10.0, 0.05 * values[i]));
  }
  if (load && curve.follower) curve.follower->Process(values, count);
  int first = 0, last = 0;
  FreehandIndexRange(x, count, &first, &last);
  // One index alone fills one column.
  const double perIndex = last > first ? static_cast<double>(n - 1) / (last - first) : 0.0;
  const Columns cols{x, first, count, n, perIndex};
  if (type == kExchangeRead)
    ReadBack(curve, cols, y, plot, values, first, last);
  else
    Load(curve, cols, y, plot, values, first, last);
  return 1;
}
