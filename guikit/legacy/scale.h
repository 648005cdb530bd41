#pragma once
// A piecewise-linear map between pixel positions along a control and the
// values the control shows (decibels, percentages ...), from points of the
// skin description. The scaled fader and meter of the rack modules carry
// one: a thumb position becomes a value, a level becomes a bar length.
//
// User-interface thread only.
#include <climits>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class CScale {
 public:
  virtual ~CScale() = default;

  // Takes effect at the next SetPoints. Without one there is no range.
  void SetPositionRange(int minimum, int maximum);
  // The points as the skin writes them (highest position first); the table
  // is reversed, stretched to the position range and prepared.
  void SetPoints(const int* positions, const float* values, int count, int mode);
  // The value at a pixel position, the position clamped into the range. A
  // table of one point answers its value; an empty table 0.
  [[nodiscard]] float ValueAt(int position) const;
  // The pixel position of a value, rounded half away from zero. A table of
  // one point answers its position; an empty table 0.
  [[nodiscard]] int PositionAt(float value) const;
  [[nodiscard]] bool IsPrepared() const { return prepared_; }
  [[nodiscard]] int PointCount() const { return int(positions_.size()); }

 private:
  void Prepare();

  bool prepared_ = false;
  int mode_ = 0;
  std::vector<int> positions_;
  int positionMin_ = INT_MAX;  // above the maximum: no range
  int positionMax_ = INT_MIN;
  std::vector<float> values_;
  float valueLow_ = 3.402823466e38f;
  float valueHigh_ = -3.402823466e38f;
};

// The points of a scale: keys base + "_0", "_1" ... of the section, base
// being baseName or name + "Scale", each a position and a value, up to the
// first missing key. FALSE when there is none.
[[nodiscard]] BOOL LoadScalePoints(const char* section, const char* name, std::vector<int>* positions,
                                   std::vector<float>* values, const char* baseName);

}  // namespace rx
