/*
 * Runs plain scalar loops over caller-owned float arrays, after a shared argument check that
 * returns before anything is written. The functions keep no state between calls, so they can be
 * called in any order.
 */
#include "platform/dsp/vector_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

namespace {
// A null pointer is reported ahead of a bad length. Callers test the result with a bare if, which
// relies on kStsOk being zero.
inline int Check(const void* a, int length) {
  if (a == nullptr) return kStsNullPtrErr;
  return length < 1 ? kStsSizeErr : kStsOk;
}
inline int Check(const void* a, const void* b, int length) { return b == nullptr ? kStsNullPtrErr : Check(a, length); }
}  // namespace

int VSqrtInPlace(float* data, int length) {
  if (int r = Check(data, length)) return r;
  for (int i = 0; i < length; ++i) data[i] = std::sqrt(data[i]);
  return kStsOk;
}

// Zero gives minus infinity and a negative value NaN; the status stays kStsOk.
int VLn(const float* source, float* destination, int length) {
  if (int r = Check(source, destination, length)) return r;
  for (int i = 0; i < length; ++i) destination[i] = std::log(source[i]);
  return kStsOk;
}

int VAbsInPlace(float* data, int length) {
  if (int r = Check(data, length)) return r;
  for (int i = 0; i < length; ++i) data[i] = std::fabs(data[i]);
  return kStsOk;
}

int VThresholdInPlace(float* data, int length, float lowLevel, float lowValue, float highLevel, float highValue) {
  if (int r = Check(data, length)) return r;
  for (int i = 0; i < length; ++i) {
    // A replaced value isn't tested again: with levels 0 and 1 and lowValue 5, -2 becomes 5 and
    // stays 5. NaN fails both comparisons and is kept.
    if (data[i] < lowLevel) data[i] = lowValue;
    else if (data[i] > highLevel) data[i] = highValue;
  }
  return kStsOk;
}

int VMulCInPlace(float factor, float* data, int length) {
  if (int r = Check(data, length)) return r;
  for (int i = 0; i < length; ++i) data[i] *= factor;
  return kStsOk;
}

int VMulInPlace(const float* factors, float* data, int length) {
  if (int r = Check(factors, data, length)) return r;
  for (int i = 0; i < length; ++i) data[i] *= factors[i];
  return kStsOk;
}

int VMagnitude(const float* c, float* destination, int length) {
  if (int r = Check(c, destination, length)) return r;
  // hypot avoids overflow in the squares of large parts.
  for (int i = 0; i < length; ++i) destination[i] = std::hypot(c[2 * i], c[2 * i + 1]);
  return kStsOk;
}

int VMedianInPlace(float* data, int length, int maskSize) {
  if (int r = Check(data, length)) return r;
  if (maskSize < 1 || maskSize % 2 == 0) return kStsMaskSizeErr;
  if (maskSize == 1) return kStsOk;
  const int half = maskSize / 2;
  float stackWindow[255];
  std::vector<float> heapWindow;
  float* window = stackWindow;
  if (maskSize > 255) {
    heapWindow.resize(static_cast<size_t>(maskSize));
    window = heapWindow.data();
  }
  // The result overwrites values that later windows still need.
  std::vector<float> source(data, data + length);
  for (int i = 0; i < length; ++i) {
    // Refilled for every i because nth_element reorders the window. With mask 3, the input 5, 1, 9
    // gives windows (5,5,1), (5,1,9) and (1,9,9), so the output is 5, 5, 9.
    for (int k = -half; k <= half; ++k) window[k + half] = source[static_cast<size_t>(std::clamp(i + k, 0, length - 1))];
    std::nth_element(window, window + half, window + maskSize);
    data[i] = window[half];
  }
  return kStsOk;
}

// magnitudes must not share memory with c: writing magnitudes[0] would replace the real part atan2
// reads next. Phases are radians from -pi to pi.
int VCartToPolar(const float* c, float* magnitudes, float* phases, int length) {
  if (int r = Check(c, magnitudes, length)) return r;
  if (phases == nullptr) return kStsNullPtrErr;
  for (int i = 0; i < length; ++i) {
    magnitudes[i] = std::hypot(c[2 * i], c[2 * i + 1]);
    phases[i] = std::atan2(c[2 * i + 1], c[2 * i]);
  }
  return kStsOk;
}

// c needs memory of its own, since writing c[1] would overwrite the second input element before it
// is read.
int VPolarToCart(const float* magnitudes, const float* phases, float* c, int length) {
  if (int r = Check(magnitudes, phases, length)) return r;
  if (c == nullptr) return kStsNullPtrErr;
  for (int i = 0; i < length; ++i) {
    c[2 * i] = magnitudes[i] * std::cos(phases[i]);
    c[2 * i + 1] = magnitudes[i] * std::sin(phases[i]);
  }
  return kStsOk;
}

}  // namespace rx::dsp
