/*
 * Converts between integer positions and float values by straight lines between table points.
 * SetPoints stores the table and Prepare fits its ends to the position range, so SetPositionRange
 * has to be called first. Points are passed in from the highest position to the lowest, because
 * Prepare reverses them and the search in ValueAt needs rising positions. LoadScalePoints reads
 * such a table from the skin data.
 */
#include "guikit/legacy/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "guikit/framework/skin_data.h"

namespace rx {
namespace {

// Value at p on the segment (i, j); a segment of equal positions (a skin
// with a repeated point) answers its second value instead of dividing by 0.
long double Interpolate(const std::vector<int>& pos, const std::vector<float>& val, size_t i, size_t j, long double p) {
  const long double span = static_cast<long double>(pos[j]) - pos[i];
  if (span == 0) return val[j];
  // Also extends the line when p lies outside the segment. For positions 0 and 100 with values -50
  // and 0, p = 25 gives -37.5.
  return val[j] + (p - pos[j]) * (static_cast<long double>(val[j]) - val[i]) / span;
}

// Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Results beyond the int range
// are held at its ends, because converting them would be undefined.
int RoundToInt(long double v) {
  const long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
  if (r >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace

void CScale::SetPositionRange(int minimum, int maximum) {
  positionMin_ = minimum;
  positionMax_ = maximum;
}

void CScale::SetPoints(const int* positions, const float* values, int count, int mode) {
  positions_.clear();
  values_.clear();
  prepared_ = false;
  mode_ = mode;
  // Null arrays or a count of 0 leave an empty table that is still marked prepared; both lookups
  // then answer 0.
  if (positions && values && count > 0) {
    positions_.assign(positions, positions + count);
    values_.assign(values, values + count);
  }
  Prepare();
}

void CScale::Prepare() {
  // Each call turns the order round again, so this must run once per loaded table.
  std::reverse(positions_.begin(), positions_.end());
  std::reverse(values_.begin(), values_.end());
  const bool ranged = positionMin_ <= positionMax_;
  if (positions_.size() >= 2 && ranged) {
    // Lower end: extrapolate and add a point, or move the first onto it.
    if (positionMin_ < positions_[0]) {
      // With range 0 to 100 and points 10 = -40 and 90 = 0, the line rises 0.5 per position. The
      // table gains 0 = -45 here and 100 = 5 at the upper end.
      const float v = float(Interpolate(positions_, values_, 0, 1, positionMin_));
      positions_.insert(positions_.begin(), positionMin_);
      values_.insert(values_.begin(), v);
    } else if (positionMin_ > positions_[0] && positionMin_ < positions_[1]) {
      // The value is computed before the position is overwritten, because the interpolation needs
      // the old point.
      values_[0] = float(Interpolate(positions_, values_, 0, 1, positionMin_));
      positions_[0] = positionMin_;
    }
    // Taken only now, because a point added at the lower end shifts the indices.
    const size_t last = positions_.size() - 1;
    if (positionMax_ > positions_[last]) {
      const float v = float(Interpolate(positions_, values_, last - 1, last, positionMax_));
      positions_.push_back(positionMax_);
      values_.push_back(v);
    } else if (positionMax_ < positions_[last] && positionMax_ > positions_[last - 1]) {
      values_[last] = float(Interpolate(positions_, values_, last - 1, last, positionMax_));
      positions_[last] = positionMax_;
    }
  }
  if (!values_.empty()) {
    // The two ends are taken as the extremes, which holds only if the values rise or fall steadily
    // through the table.
    valueLow_ = values_.front();
    valueHigh_ = values_.back();
    if (valueLow_ > valueHigh_) std::swap(valueLow_, valueHigh_);
  }
  prepared_ = true;
}

float CScale::ValueAt(int position) const {
  const size_t n = positions_.size();
  if (n == 0) return 0.0f;
  if (n == 1) return values_[0];
  // A range with minimum above maximum switches the clamp off, and positions past the table then
  // extend its end segments.
  if (positionMin_ <= positionMax_) position = std::clamp(position, positionMin_, positionMax_);
  size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (position < positions_[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return float(Interpolate(positions_, values_, lo, hi, position));
}

int CScale::PositionAt(float value) const {
  const size_t n = positions_.size();
  if (n == 0) return 0;
  if (n == 1) return positions_[0];
  if (!(value >= valueLow_)) value = valueLow_;  // NaN goes to the low end
  if (value > valueHigh_) value = valueHigh_;
  // low is the index with the smaller end value, so falling tables search backwards. With
  // positions 0, 50, 100 and values 10, 4, 0, the value 5 ends between indices 1 and 0 and gives
  // 41.67, rounded to 42.
  size_t low = values_.front() <= values_.back() ? 0 : n - 1;
  size_t high = low == 0 ? n - 1 : 0;
  if (std::fabs(value - values_[low]) < 1e-6) return positions_[low];
  if (std::fabs(value - values_[high]) < 1e-6) return positions_[high];
  while ((low > high ? low - high : high - low) > 1) {
    const size_t mid = (low + high) / 2;
    if (value < values_[mid]) {
      high = mid;
    } else {
      low = mid;
    }
  }
  const long double dv = static_cast<long double>(values_[high]) - values_[low];
  // A flat segment has no single position for its value, so the low end is returned instead of
  // dividing by zero.
  if (dv == 0) return positions_[low];
  const long double p = positions_[low] + (value - static_cast<long double>(values_[low])) *
                                              (static_cast<long double>(positions_[high]) - positions_[low]) / dv;
  return RoundToInt(p);
}

BOOL LoadScalePoints(const char* section, const char* name, std::vector<int>* positions, std::vector<float>* values,
                     const char* baseName) {
  if (!positions || !values) return FALSE;
  positions->clear();
  values->clear();
  const std::string base = baseName ? std::string(baseName) : std::string(name ? name : "") + "Scale";
  for (long n = 0;; ++n) {
    const std::string key = base + "_" + std::to_string(n);
    int v[4];
    // Numbering starts at 0 and the first missing key ends the table, so entries after a gap are
    // not read. For the name "Gain" without a base name, the first key is "GainScale_0".
    if (!GetSkinValues(section, key.c_str(), v)) break;
    positions->push_back(v[0]);
    values->push_back(float(v[1]));
  }
  return positions->empty() ? FALSE : TRUE;
}

}  // namespace rx
