#include "platform/declick/ar_repair.h"

#include <cmath>

namespace dscr {

namespace {
constexpr int p = kArOrder;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void MakeFitWindow(double* window, int count) {
  const double step = 2.0 * kPi / (count - 1);
  for (int n = 0; n < count; ++n) window[n] = 0.5 - 0.5 * std::cos(step * n);
}

bool FitArModel(const double* x, int count, const double* window, double* scratch, double* a) {
  if (count <= 2 * p) return false;
  for (int n = 0; n < count; ++n) scratch[n] = window[n] * x[n];
  double r[p + 1] = {};
  for (int k = 0; k <= p; ++k) {
    // Four partial sums: independent chains the compiler can vectorise.
    double s4[4] = {};
    int n = k;
    for (; n + 4 <= count; n += 4)
      for (int j = 0; j < 4; ++j) s4[j] += scratch[n + j] * scratch[n + j - k];
    double sum = (s4[0] + s4[1]) + (s4[2] + s4[3]);
    for (; n < count; ++n) sum += scratch[n] * scratch[n - k];
    r[k] = sum;
  }
  if (!std::isfinite(r[0]) || r[0] <= 1e-20 * count) return false;
  // A small white-noise floor keeps the recursion well conditioned on pure
  // tones, whose exact model sits on the unit circle.
  r[0] *= 1.0 + 1e-9;
  double err = r[0];
  double prev[p + 1] = {};
  for (int k = 0; k <= p; ++k) a[k] = 0.0;
  for (int i = 1; i <= p; ++i) {
    double acc = r[i];
    for (int j = 1; j < i; ++j) acc -= a[j] * r[i - j];
    const double refl = acc / err;
    if (!(std::fabs(refl) < 1.0)) return false;
    for (int j = 1; j < i; ++j) prev[j] = a[j];
    a[i] = refl;
    for (int j = 1; j < i; ++j) a[j] = prev[j] - refl * prev[i - j];
    err *= 1.0 - refl * refl;
    if (err <= 0.0) return false;
  }
  return true;
}

// Both residuals run filter tap by filter tap over the whole span, so that
// the inner loop is a plain multiply-add the compiler vectorises.
void ForwardResidual(const double* x, int from, int to, const double* a, double* e) {
  from = from < p ? p : from;
  for (int n = from; n < to; ++n) e[n] = x[n];
  for (int k = 1; k <= p; ++k) {
    const double ak = a[k];
    const double* xs = x - k;
    for (int n = from; n < to; ++n) e[n] -= ak * xs[n];
  }
}

void BackwardResidual(const double* x, int count, int from, int to, const double* a, double* e) {
  to = to > count - p ? count - p : to;
  for (int n = from; n < to; ++n) e[n] = x[n];
  for (int k = 1; k <= p; ++k) {
    const double ak = a[k];
    const double* xs = x + k;
    for (int n = from; n < to; ++n) e[n] -= ak * xs[n];
  }
}

bool InterpolateRun(double* x, int count, int start, int length, const double* a,
                    InterpolationScratch* s) {
  if (length <= 0 || length > kMaxRunLength || start < p || start + length + p > count) return false;
  // c: the prediction-error filter; the normal equations of the unknowns
  // form a banded Toeplitz matrix of the filter's autocorrelation.
  double c[p + 1];
  c[0] = 1.0;
  for (int k = 1; k <= p; ++k) c[k] = -a[k];
  double rc[p + 1];
  for (int d = 0; d <= p; ++d) {
    double sum = 0.0;
    for (int k = 0; k + d <= p; ++k) sum += c[k] * c[k + d];
    rc[d] = sum;
  }
  // Residual of the known samples alone (unknowns as zero) over the
  // equations n = start .. start+length+p-1.
  const int equations = length + p;
  double* r0 = s->work;
  for (int i = 0; i < equations; ++i) {
    const int n = start + i;
    double sum = 0.0;
    for (int k = 0; k <= p; ++k) {
      const int j = n - k;
      if (j >= start && j < start + length) continue;
      sum += c[k] * x[j];
    }
    r0[i] = sum;
  }
  double* b = s->solution;
  for (int i = 0; i < length; ++i) {
    double sum = 0.0;
    for (int k = 0; k <= p; ++k) sum += c[k] * r0[i + k];
    b[i] = -sum;
  }
  // Banded Cholesky: factor[i][d] holds L(i, i - d).
  auto& L = s->factor;
  for (int i = 0; i < length; ++i) {
    const int j0 = i - p > 0 ? i - p : 0;
    for (int j = j0; j <= i; ++j) {
      double sum = rc[i - j];
      const int k0 = j0 > j - p ? j0 : j - p;
      for (int k = k0; k < j; ++k) sum -= L[i][i - k] * L[j][j - k];
      if (j == i) {
        if (!(sum > 0.0)) return false;
        L[i][0] = std::sqrt(sum);
      } else {
        L[i][i - j] = sum / L[j][0];
      }
    }
  }
  for (int i = 0; i < length; ++i) {
    double sum = b[i];
    const int j0 = i - p > 0 ? i - p : 0;
    for (int j = j0; j < i; ++j) sum -= L[i][i - j] * b[j];
    b[i] = sum / L[i][0];
  }
  for (int i = length - 1; i >= 0; --i) {
    double sum = b[i];
    const int j1 = i + p < length - 1 ? i + p : length - 1;
    for (int j = i + 1; j <= j1; ++j) sum -= L[j][j - i] * b[j];
    b[i] = sum / L[i][0];
  }
  for (int i = 0; i < length; ++i)
    if (!std::isfinite(b[i])) return false;
  for (int i = 0; i < length; ++i) x[start + i] = b[i];
  return true;
}

bool ExtrapolateRunBackward(double* x, int count, int start, int length, const double* a) {
  if (length <= 0 || length > kMaxRunLength || start < 0 || start + length + p > count) return false;
  double values[kMaxRunLength];
  for (int i = start + length - 1; i >= start; --i) {
    double sum = 0.0;
    for (int k = 1; k <= p; ++k) {
      const int j = i + k;
      sum += a[k] * (j < start + length ? values[j - start] : x[j]);
    }
    if (!std::isfinite(sum)) return false;
    values[i - start] = sum;
  }
  for (int i = 0; i < length; ++i) x[start + i] = values[i];
  return true;
}

}  // namespace dscr
