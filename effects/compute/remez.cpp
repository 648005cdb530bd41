/*
 * Designs FIR filters in two independent ways. On the exchange path RemezFIRDesign lays out a
 * dense frequency grid in a Work object, then repeats CalcParms, CalcError and Search until IsDone
 * sees an even ripple. That order is fixed: CalcError measures the curve CalcParms has just
 * fitted, and Search moves the extremals by that error. The fitted curve is finally sampled at
 * multiples of 1 / numtaps and transformed back into taps. The windowed-sinc path needs no
 * iteration: it shapes, sums and rescales the taps in place.
 */
#include "effects/compute/remez.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535897932;
constexpr double kPi2 = 6.2831853071795865;
constexpr int kGridDensity = 16;
constexpr int kMaxIterations = 40;
constexpr size_t kMaxCandidates = 3200;

// grid, d, w and e run in parallel over the dense grid, while x, y, ad and ext hold r + 1 entries,
// one per extremal. ext stores indexes into the grid arrays, not frequencies.
struct Work {
  int r = 0, gridsize = 0;
  std::vector<double> grid, d, w, e, x, y, ad;
  std::vector<int> ext;
};

void CalcParms(Work& k) {
  const int r = k.r;
  for (int i = 0; i <= r; ++i) k.x[i] = std::cos(kPi2 * k.grid[k.ext[i]]);
  // The differences are multiplied in strides of ld, which mixes near and distant points so that
  // the running product stays in range on long filters. With r = 31, ld is 3 and the order is 0,
  // 3, 6, ... then 1, 4, 7, ...
  const int ld = (r - 1) / 15 + 1;
  for (int i = 0; i <= r; ++i) {
    double denom = 1.0;
    const double xi = k.x[i];
    for (int j = 0; j < ld; ++j) {
      for (int m = j; m <= r; m += ld) {
        if (m != i) denom *= 2.0 * (xi - k.x[m]);
      }
    }
    if (std::fabs(denom) < 1e-7) denom = 1e-7;
    k.ad[i] = 1.0 / denom;
  }
  double numer = 0, denom = 0, sign = 1;
  for (int i = 0; i <= r; ++i) {
    numer += k.ad[i] * k.d[k.ext[i]];
    denom += sign * k.ad[i] / k.w[k.ext[i]];
    sign = -sign;
  }
  // delta is the ripple that makes the weighted error equal in size and alternating in sign at the
  // r + 1 extremals; y becomes the desired value offset by it.
  const double delta = numer / denom;
  sign = 1;
  for (int i = 0; i <= r; ++i) {
    k.y[i] = k.d[k.ext[i]] - sign * delta / k.w[k.ext[i]];
    sign = -sign;
  }
}

double ComputeA(double freq, const Work& k) {
  double numer = 0, denom = 0;
  const double xc = std::cos(kPi2 * freq);
  for (int i = 0; i <= k.r; ++i) {
    double c = xc - k.x[i];
    // On a node the barycentric quotient would divide by almost zero, so the stored value is taken
    // as it is.
    if (std::fabs(c) < 1.0e-7) {
      numer = k.y[i];
      denom = 1;
      break;
    }
    c = k.ad[i] / c;
    denom += c;
    numer += c * k.y[i];
  }
  return numer / denom;
}

void CalcError(Work& k) {
  for (int i = 0; i < k.gridsize; ++i) k.e[i] = k.w[i] * (k.d[i] - ComputeA(k.grid[i], k));
}

void Search(Work& k) {
  const std::vector<double>& e = k.e;
  const int n = k.gridsize;
  std::vector<int> found;
  found.reserve(kMaxCandidates);
  auto add = [&](int i) {
    if (found.size() < kMaxCandidates) found.push_back(i);
  };
  if ((e[0] > 0.0 && e[0] > e[1]) || (e[0] < 0.0 && e[0] < e[1])) add(0);
  for (int i = 1; i < n - 1; ++i) {
    if ((e[i] >= e[i - 1] && e[i] > e[i + 1] && e[i] > 0.0) || (e[i] <= e[i - 1] && e[i] < e[i + 1] && e[i] < 0.0))
      add(i);
  }
  const int j = n - 1;
  if ((e[j] > 0.0 && e[j] > e[j - 1]) || (e[j] < 0.0 && e[j] < e[j - 1])) add(j);

  int extra = static_cast<int>(found.size()) - (k.r + 1);
  // Each round drops one candidate. The scan stops at the first two neighbours of equal sign and
  // removes the smallest error met up to there.
  while (extra > 0) {
    bool up = e[found[0]] > 0.0;
    int l = 0;
    bool alt = true;
    for (size_t m = 1; m < found.size(); ++m) {
      if (std::fabs(e[found[m]]) < std::fabs(e[found[l]])) l = static_cast<int>(m);
      if (up && e[found[m]] < 0.0) {
        up = false;
      } else if (!up && e[found[m]] > 0.0) {
        up = true;
      } else {
        alt = false;
        break;
      }
    }
    // With the signs alternating and one point too many, removing an inner one would bring two
    // equal signs together, so the weaker end goes instead.
    if (alt && extra == 1) {
      l = std::fabs(e[found.back()]) < std::fabs(e[found[0]]) ? static_cast<int>(found.size()) - 1 : 0;
    }
    found.erase(found.begin() + l);
    --extra;
  }
  for (int i = 0; i <= k.r && i < static_cast<int>(found.size()); ++i) k.ext[i] = found[static_cast<size_t>(i)];
}

bool IsDone(const Work& k) {
  double mn = std::fabs(k.e[k.ext[0]]), mx = mn;
  for (int i = 1; i <= k.r; ++i) {
    const double c = std::fabs(k.e[k.ext[i]]);
    if (c < mn) mn = c;
    if (c > mx) mx = c;
  }
  return mx == 0.0 || (mx - mn) / mx < 1e-7;
}

}  // namespace

int RemezFIRDesign(float* taps, int32_t numtaps, int32_t numband, const double* bands, const double* des,
                   const double* weight, int32_t type) {
  if (taps == nullptr || bands == nullptr || des == nullptr || weight == nullptr || numtaps < 2 || numband < 1)
    return kRemezBadArgument;
  // A weight of 0 divides the exchange by zero and a non-finite edge or
  // value poisons every tap: such a design has no answer.
  for (int32_t i = 0; i < numband; ++i) {
    // The negated comparison also rejects a NaN weight.
    if (!(weight[i] > 0.0) || !std::isfinite(weight[i]) || !std::isfinite(des[i]) ||
        !std::isfinite(bands[2 * i]) || !std::isfinite(bands[2 * i + 1]))
      return kRemezBadArgument;
  }
  const bool positive = type == kRemezBandPass;
  Work k;
  // r counts the cosine terms to fit: 31 taps give 16 with even symmetry and 15 with odd symmetry.
  k.r = numtaps / 2 + ((numtaps % 2 != 0 && positive) ? 1 : 0);
  int gridsize = 0;
  for (int i = 0; i < numband; ++i)
    gridsize += static_cast<int>(2 * k.r * kGridDensity * (bands[2 * i + 1] - bands[2 * i]) + 0.5);
  if (!positive) --gridsize;
  if (gridsize < k.r + 2) return kRemezBadArgument;
  k.gridsize = gridsize;
  try {
    k.grid.assign(static_cast<size_t>(gridsize) + 1, 0.0);
    k.d = k.w = k.e = k.grid;
    k.x.assign(static_cast<size_t>(k.r) + 1, 0.0);
    k.y = k.ad = k.x;
    k.ext.assign(static_cast<size_t>(k.r) + 1, 0);
  } catch (const std::bad_alloc&) {
    return kRemezNoMemory;
  }

  // The dense grid.
  const double delf = 0.5 / (kGridDensity * k.r);
  std::vector<double> edges(bands, bands + 2 * numband);
  // Odd symmetry forces the response to zero at frequency 0, where the later division by the sine
  // has no answer, so the grid starts one step in.
  if (!positive && edges[0] < delf) edges[0] = delf;
  int j = 0;
  for (int band = 0; band < numband && j < gridsize; ++band) {
    double lowf = edges[static_cast<size_t>(2 * band)];
    const double highf = edges[static_cast<size_t>(2 * band + 1)];
    const int pts = static_cast<int>((highf - lowf) / delf + 0.5);
    for (int i = 0; i < pts && j < gridsize; ++i) {
      k.d[j] = des[band];
      k.w[j] = weight[band];
      k.grid[j] = lowf;
      lowf += delf;
      ++j;
    }
    // lowf gathers rounding error step by step, so the last point is set to the exact band edge.
    if (j > 0) k.grid[j - 1] = highf;
  }
  k.gridsize = gridsize = j;
  if (gridsize < k.r + 2) return kRemezBadArgument;
  if (!positive && k.grid[gridsize - 1] > 0.5 - delf && numtaps % 2 != 0) k.grid[gridsize - 1] = 0.5 - delf;

  // The first guess is spread evenly: 204 points with r = 16 give 0, 12, 25, ... 203. The size
  // check above keeps these indexes distinct.
  for (int i = 0; i <= k.r; ++i) k.ext[i] = i * (gridsize - 1) / k.r;
  if (type == kRemezDifferentiator) {
    for (int i = 0; i < gridsize; ++i) {
      if (k.d[i] > 0.0001 && k.grid[i] > 0.0) k.w[i] /= k.grid[i];
    }
  }
  // The real response is c times the fitted cosine polynomial. Dividing the target and multiplying
  // the weight by c leaves the weighted error unchanged, since w * c * (d / c - A) = w * (d - c *
  // A).
  for (int i = 0; i < gridsize; ++i) {
    double c = 1.0;
    if (positive) {
      if (numtaps % 2 == 0) c = std::cos(kPi * k.grid[i]);
    } else {
      c = numtaps % 2 != 0 ? std::sin(kPi2 * k.grid[i]) : std::sin(kPi * k.grid[i]);
    }
    if (c == 1.0 || c == 0.0) continue;  // unchanged, or a zero the symmetry forces anyway
    k.d[i] /= c;
    k.w[i] *= c;
  }

  int status = kRemezNotConverged;
  for (int iter = 0; iter < kMaxIterations; ++iter) {
    CalcParms(k);
    CalcError(k);
    Search(k);
    if (IsDone(k)) {
      status = kRemezOk;
      break;
    }
  }
  // Search may have moved the extremals since the last fit, so x, ad and y must be rebuilt before
  // ComputeA samples the curve.
  CalcParms(k);

  std::vector<double> a(static_cast<size_t>(numtaps / 2) + 1);
  for (int i = 0; i <= numtaps / 2; ++i) {
    double c;
    if (positive) c = numtaps % 2 != 0 ? 1.0 : std::cos(kPi * i / numtaps);
    else c = numtaps % 2 != 0 ? std::sin(kPi2 * i / numtaps) : std::sin(kPi * i / numtaps);
    a[static_cast<size_t>(i)] = ComputeA(static_cast<double>(i) / numtaps, k) * c;
  }
  // Phases are measured from the middle of the filter, 15 for 31 taps or 1.5 for 4, which gives
  // the taps their symmetry.
  const double m = (numtaps - 1.0) / 2.0;
  for (int n = 0; n < numtaps; ++n) {
    const double x = kPi2 * (n - m) / numtaps;
    double val;
    if (positive) {
      val = a[0];
      const int top = numtaps % 2 != 0 ? static_cast<int>(m) : numtaps / 2 - 1;
      for (int q = 1; q <= top; ++q) val += 2.0 * a[static_cast<size_t>(q)] * std::cos(x * q);
    } else {
      val = numtaps % 2 != 0 ? 0.0 : a[static_cast<size_t>(numtaps / 2)] * std::sin(kPi * (n - m));
      const int top = numtaps % 2 != 0 ? static_cast<int>(m) : numtaps / 2 - 1;
      for (int q = 1; q <= top; ++q) val += 2.0 * a[static_cast<size_t>(q)] * std::sin(x * q);
    }
    taps[n] = static_cast<float>(val / numtaps);
  }
  return status;
}

int DesignRemezLowpass(float* taps, int32_t numtaps, float passEdge, float stopEdge, int32_t, int32_t maxTaps) {
  if (passEdge < 1e-7f) passEdge = 0.005f;
  if (stopEdge < 1e-7f) passEdge = 0.1f;
  if (passEdge > 1.0f || stopEdge > 1.0f) passEdge = 1.0f;
  // Written as a negation so that NaN edges are refused too.
  if (!(passEdge > 0.0f && passEdge < stopEdge && stopEdge <= 0.5f)) return kRemezBadArgument;
  if (numtaps < 2) numtaps = 2;
  if (numtaps > maxTaps) numtaps = maxTaps;
  // Tested again because a maxTaps of 1 or less undoes the minimum of 2.
  if (numtaps < 2) return kRemezBadArgument;
  const double bands[4] = {0.0, passEdge, stopEdge, 0.5};
  const double des[2] = {1.0, 0.0};
  // The exchange evens out error times weight, so the pass band gets half the ripple of the stop
  // band.
  const double weight[2] = {2.0, 1.0};
  return RemezFIRDesign(taps, numtaps, 2, bands, des, weight, kRemezBandPass);
}

void WindowedSincLowPass(float* taps, int32_t count, float cutoff) {
  if (taps == nullptr || count <= 0) return;
  const double twoPi = 2.0 * kPi;
  // The first pass leaves the bare window in taps for the second to multiply; a single tap would
  // otherwise divide by count - 1 = 0.
  for (int32_t i = 0; i < count; ++i)
    taps[i] = count > 1 ? static_cast<float>(0.5 - 0.46 * std::cos(twoPi * i / (count - 1))) : 1.0f;
  const int32_t a = count / 2;
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double x = kPi * cutoff * (i - a);
    const double sinc = std::fabs(x) < 1e-50 ? 1.0 : std::sin(x) / x;
    // The 1 / (2 cutoff) gain cancels in the normalisation below; a cutoff
    // of 0 (every sinc 1) must not turn it into an infinity.
    taps[i] = static_cast<float>(cutoff != 0.0f ? taps[i] * sinc / (2.0 * cutoff) : taps[i]);
    // Summing the values after rounding to float makes the scale fit what is really stored.
    sum += taps[i];
  }
  if (sum == 0.0) return;
  for (int32_t i = 0; i < count; ++i) taps[i] = static_cast<float>(taps[i] * 0.9999 / sum);
}

void DesignWindowedSincLowpass(float* taps, int32_t count, float passEdge, float stopEdge, int32_t) {
  WindowedSincLowPass(taps, count, (passEdge + stopEdge) * 0.5f);
}
