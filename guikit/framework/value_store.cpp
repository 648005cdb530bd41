/*
 * Collects corner points and replaces them with a dense list that has one linearly interpolated
 * value per position. AddPoint notes whether positions ever step back, so that Interpolate sorts
 * only when it must.
 */
#include "guikit/framework/value_store.h"

#include <algorithm>
#include <cmath>

namespace rx {

CQVValueBuffer::CQVValueBuffer() { points_.reserve(kInitialRoom); }

void CQVValueBuffer::AddPoint(uint32_t position, float value) {
  if (clamp) {
    // std::clamp needs its low limit not above its high one, so a reversed pair is treated as the
    // low limit alone.
    position = std::clamp(position, lowestPosition, std::max(lowestPosition, highestPosition));
    if (std::isnan(value))
      value = lowestValue;
    else
      value = std::clamp(value, lowestValue, std::max(lowestValue, highestValue));
  }
  if (count_ > 0 && position < lastPosition) inOrder = 0;
  points_.push_back(QVValuePoint{position, value});
  lastPosition = position;
  count_ = points_.size();
}

BOOL CQVValueBuffer::Interpolate() {
  if (points_.size() < 2) return FALSE;
  if (!inOrder)
    std::sort(points_.begin(), points_.end(),
              [](const QVValuePoint& a, const QVValuePoint& b) { return a.position < b.position; });
  std::vector<QVValuePoint> dense;
  dense.reserve(std::max<std::size_t>(kInitialRoom, points_.back().position - points_.front().position + 1));
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const QVValuePoint a = points_[i], b = points_[i + 1];
    dense.push_back(a);
    // Neighbouring or equal positions have nothing between them. Otherwise (10, 0) and (14, 2)
    // give slope 0.5 and the values 0, 0.5, 1, 1.5 at 10 to 13; 14 comes from the next segment, if
    // there is one.
    if (b.position <= a.position + 1) continue;
    const uint32_t span = b.position - a.position;
    const float slope = (b.value - a.value) / float(span);
    // Each value grows from the one stored before it, as the float it is.
    float v = a.value;
    for (uint32_t k = 1; k < span; ++k) {
      v = v + slope;
      dense.push_back(QVValuePoint{a.position + k, v});
    }
  }
  points_ = std::move(dense);
  count_ = points_.size();
  inOrder = 1;
  return TRUE;
}

}  // namespace rx
