#pragma once
// A natural cubic spline through points of increasing x, as the equaliser
// curve window draws it. The last interval is kept, so evaluating pixel by
// pixel costs no search.
#include <vector>

class CSpline {
 public:
  struct Point {
    double x, y;
  };
  // False (and no curve) unless there are at least two points with strictly
  // increasing x: equal x values would divide by zero.
  bool SetPoints(int count, const Point* points);
  // The value at x (clamped to the end values outside the points); 0 without
  // a curve.
  double Evaluate(double x);

 private:
  std::vector<double> x_, y_, y2_;
  int lo_ = -1, hi_ = -1;
};
