#pragma once
// Corner points of a curve (integer position, float value), added in any
// order, turned into one value per integer position by straight lines. The
// dynamics dialogs draw their transfer curves from it, one value per column.
//
// Any thread, one at a time; the owner sets the clamp byte and its limits
// directly.
#include <cstdint>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

struct QVValuePoint {
  uint32_t position = 0;
  float value = 0;
};

class CQVValueBuffer {
 public:
  static constexpr std::size_t kInitialRoom = 500;

  CQVValueBuffer();
  virtual ~CQVValueBuffer() = default;

  // With clamping the position and value are limited first (NaN becomes the
  // lowest value); a position below the last one added marks the list as
  // unsorted.
  void AddPoint(uint32_t position, float value);
  // FALSE, points unchanged, with fewer than two. Otherwise the list becomes
  // the dense curve from the first point to one position before the last.
  [[nodiscard]] BOOL Interpolate();

  [[nodiscard]] const std::vector<QVValuePoint>& Points() const { return points_; }
  [[nodiscard]] std::size_t Count() const { return count_; }

  uint32_t lastPosition = 0;
  BYTE inOrder = 1;
  BYTE clamp = 0;
  float lowestValue = 0, highestValue = 0;
  uint32_t lowestPosition = 0, highestPosition = 0;

 private:
  std::vector<QVValuePoint> points_;
  std::size_t count_ = 0;
};

}  // namespace rx
