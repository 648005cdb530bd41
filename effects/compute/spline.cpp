/*
 * Solves for the second derivatives once in SetPoints and lets Evaluate combine them with the
 * point values. Evaluate also updates the remembered interval, so calls on one object must not run
 * concurrently.
 */
#include "effects/compute/spline.h"

bool CSpline::SetPoints(int n, const Point* p) {
  x_.clear();
  y_.clear();
  y2_.clear();
  // Old state is cleared before the checks, so a refused call leaves no curve behind.
  lo_ = hi_ = -1;
  if (!p || n < 2) return false;
  for (int i = 1; i < n; ++i)
    if (!(p[i].x > p[i - 1].x)) return false;
  x_.resize(n);
  y_.resize(n);
  for (int i = 0; i < n; ++i) {
    x_[i] = p[i].x;
    y_[i] = p[i].y;
  }
  y2_.assign(n, 0.0);
  std::vector<double> u(n, 0.0);
  // Forward elimination of the tridiagonal system; y2_ temporarily holds its factors. The end
  // values stay 0, the natural boundary.
  for (int j = 1; j < n - 1; ++j) {
    const double sig = (x_[j] - x_[j - 1]) / (x_[j + 1] - x_[j - 1]);
    const double q = sig * y2_[j - 1] + 2.0;
    y2_[j] = (sig - 1.0) / q;
    u[j] = (6.0 * ((y_[j + 1] - y_[j]) / (x_[j + 1] - x_[j]) - (y_[j] - y_[j - 1]) / (x_[j] - x_[j - 1])) /
                (x_[j + 1] - x_[j - 1]) -
            sig * u[j - 1]) /
           q;
  }
  for (int k = n - 2; k >= 1; --k) y2_[k] = y2_[k] * y2_[k + 1] + u[k];
  return true;
}

double CSpline::Evaluate(double x) {
  const int n = static_cast<int>(x_.size());
  if (n < 2) return 0.0;
  if (x <= x_[0]) return y_[0];
  if (x >= x_[n - 1]) return y_[n - 1];
  auto inside = [&](int lo) { return lo >= 0 && lo + 1 < n && x_[lo] <= x && x <= x_[lo + 1]; };
  if (!inside(lo_)) {
    if (inside(lo_ + 1)) {
      ++lo_;
    } else if (inside(lo_ - 1)) {
      --lo_;
    } else {
      int lo = 0, hi = n - 1;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (x_[mid] > x ? hi : lo) = mid;
      }
      lo_ = lo;
    }
  }
  hi_ = lo_ + 1;
  const double h = x_[hi_] - x_[lo_];
  const double a = (x_[hi_] - x) / h, b = (x - x_[lo_]) / h;
  // For points (0,0), (1,1), (2,0) the middle y2_ is -3, so x = 0.5 gives 0.5 + 0.1875 = 0.6875.
  return a * y_[lo_] + b * y_[hi_] + ((a * a * a - a) * y2_[lo_] + (b * b * b - b) * y2_[hi_]) * h * h / 6.0;
}
