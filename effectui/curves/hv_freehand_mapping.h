#pragma once
// The curve window's value/pixel mapping of one axis: a scale through three
// points (the ends and a middle value) that is linear when the middle is the
// arithmetic middle and logarithmic when it is the geometric one. The
// window keeps one for its plot columns and one for its slider's 0-1
// fractions. Plain data; any thread.
#include <cstddef>
#include <vector>

struct FreehandAxisMapping {
  double a = 1, b = 1, logB = 1, v0 = 0, p0 = 0, p1 = 1, s = 1;

  void Reset() { *this = FreehandAxisMapping{}; }
  // Fits the scale so that `low` lands on pixel p0, `high` on p1 and `mid`
  // half-way; p1 not above p0 becomes p0 + 1, the span staying p1 - p0 as
  // passed. A middle equal to `low`'s
  // distance from `high` gives the identity, an arithmetic middle a linear
  // scale.
  void Fit(double low, double mid, double high, double firstPixel, double lastPixel);
  [[nodiscard]] double PixelToValue(double pixel) const;
  // Values at or below the scale's start give its first pixel.
  [[nodiscard]] double ValueToPixel(double value) const;
};

// The rows of the y grid lines drawn last with their values, for snapping a
// drawn point to the nearest line. User-interface thread only.

class FreehandGridList {
 public:
  explicit FreehandGridList(int capacity = 20) : capacity_(capacity) { Reserve(); }
  // Appends a line; the list grows to twice its size as it fills.
  void Push(int row, float value);
  // The value of the line whose row lies nearest to `row` (the first of
  // equals) and that line's row; 0 (row unchanged) when empty.
  [[nodiscard]] float Nearest(int row, int* lineRow = nullptr) const;
  void Clear() { count_ = 0; }
  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] int Capacity() const { return capacity_; }

 private:
  void Reserve() {
    values_.resize(static_cast<size_t>(capacity_));
    rows_.resize(static_cast<size_t>(capacity_));
  }
  std::vector<float> values_;
  std::vector<int> rows_;
  int count_ = 0, capacity_ = 20;
};
