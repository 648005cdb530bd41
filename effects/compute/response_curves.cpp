/*
 * Finds cutoffs, centres and crossings by scanning magnitude curves, without keeping state between
 * calls. The cutoff and centre searches first find a reference maximum and then compare ratios to
 * it, so the scale of the curve does not matter, while the peak marking uses an absolute
 * threshold. Results between bins come from straight-line interpolation.
 */
#include "effects/compute/response_curves.h"

#include <algorithm>

// A floor above the curve's peak becomes the reference: {0.5, 1, 0.5} gives 1 with floor 0, but
// count with floor 2.
int32_t FindLowerCutoffIndex(const float* curve, int32_t count, float floor) {
  if (curve == nullptr || count <= 0) return 0;
  float m = floor;
  for (int32_t i = 0; i < count; ++i) m = std::max(m, curve[i]);
  if (m == 0.0f) return count;
  for (int32_t i = 0; i < count; ++i) {
    if (curve[i] / m >= 0.707f) return i;
  }
  return count;
}

float FindUpperCutoffPosition(const float* curve, int32_t count, float floor) {
  if (curve == nullptr || count <= 0) return 0.0f;
  float m = floor;
  for (int32_t i = 0; i < count; ++i) m = std::max(m, curve[i]);
  if (m == 0.0f) return 0.0f;
  if (count < 2) return 0.0f;
  int32_t k = 0;
  // Starting at count - 2 leaves a right neighbour to interpolate with. For {1, 1, 0.5}, k is 1
  // and the result 1 + (0.707 - 1) / (0.5 - 1) = 1.586.
  for (int32_t i = count - 2; i >= 1; --i) {
    if (curve[i] / m >= 0.707f) {
      k = i;
      break;
    }
  }
  const float a = curve[k] / m, b = curve[k + 1] / m;
  if (a == b) return static_cast<float>(k);
  return static_cast<float>(k) + (0.707f - a) / (b - a);
}

float FindPassbandCenter(const float* curve, int32_t count) {
  if (curve == nullptr || count <= 0) return 0.0f;
  float m = 0.0f;
  int32_t at = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (curve[i] > m) {
      m = curve[i];
      at = i;
    }
  }
  if (at < 0) return static_cast<float>(count);
  int32_t i = at;
  for (int32_t k = 0; k < at; ++k) {
    if (curve[k] / m >= 0.9f) {
      i = k;
      break;
    }
  }
  // j is one past the band: {0.2, 0.95, 1, 0.95, 0.2} gives i = 1, j = 4 and a centre of 2.5.
  int32_t j = count;
  for (int32_t k = i; k < count; ++k) {
    if (!(curve[k] / m > 0.9f)) {
      j = k;
      break;
    }
  }
  return static_cast<float>(i + j) * 0.5f;
}

float FindResponseCrossing(const float* f, const float* s, int32_t count) {
  if (f == nullptr || s == nullptr || count <= 0) return 0.0f;
  int32_t m = 0;
  for (int32_t k = 1; k < count; ++k) {
    if (f[k] > f[m]) m = k;
  }
  int32_t i = count;
  for (int32_t k = m; k < count; ++k) {
    if (f[k] < s[k]) {
      i = k;
      break;
    }
  }
  // At index 0 there is no earlier bin to draw a line from.
  if (i >= count || i < 1) return static_cast<float>(i);
  const float df = f[i] - f[i - 1], ds = s[i] - s[i - 1];
  if (df == ds) return static_cast<float>(i);
  const float x = static_cast<float>(i);
  return (s[i] - x * ds - (f[i] - x * df)) / (df - ds);
}

// out must not be the same array as curve, since filled spans would disturb the later neighbour
// tests. Peak and valley spans can overlap, and the later fill wins.
void MarkResponsePeaks(const float* curve, float* out, int32_t count) {
  if (curve == nullptr || out == nullptr || count < 2) return;
  float hi = 0.0f, lo = 1e11f;
  for (int32_t i = 0; i < count; ++i) {
    hi = std::max(hi, curve[i]);
    lo = std::min(lo, curve[i]);
  }
  int32_t lastPeak = -1, lastValley = -1;
  for (int32_t i = 1; i < count; ++i) {
    out[i] = curve[i];
    if (i + 1 >= count) break;  // the last value has no right neighbour
    const float v = curve[i];
    if (v > 400000.0f && v > curve[i - 1] && v > curve[i + 1]) {
      if (lastPeak > 0 && curve[lastPeak] != 0.0f) {
        for (int32_t k = lastPeak; k <= i; ++k) out[k] = hi;
      }
      lastPeak = i;
    } else if (v <= 400000.0f && v < curve[i - 1] && v < curve[i + 1]) {
      if (lastValley > 0 && curve[lastValley] != 0.0f) {
        for (int32_t k = lastValley; k <= i; ++k) out[k] = lo;
      }
      lastValley = i;
    }
  }
}
