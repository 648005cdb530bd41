/*
 * Thin forwarders to rx::dsp that keep no state and hand the library's status back unchanged.
 * Pointers and lengths go through as given, so the library's own requirements on them apply to
 * callers here.
 */
#include "effects/dsp/vector_ops.h"

#include "platform/dsp/vector_math.h"

namespace d = rx::dsp;

int VectorSqrtInPlace(float* data, int32_t length) { return d::VSqrtInPlace(data, length); }
int VectorLn(const float* source, float* destination, int32_t length) { return d::VLn(source, destination, length); }
int VectorAbsInPlace(float* data, int32_t length) { return d::VAbsInPlace(data, length); }
int VectorThresholdInPlace(float* data, int32_t length, float lowLevel, float lowValue, float highLevel,
                           float highValue) {
  return d::VThresholdInPlace(data, length, lowLevel, lowValue, highLevel, highValue);
}
// Built on the threshold call by passing each bound twice, as the level to compare with and as the
// value to put in its place. With bounds -1 and 1, a 2.5 becomes 1 and a 0.3 stays.
int VectorClampInPlace(float* data, int32_t length, float low, float high) {
  return d::VThresholdInPlace(data, length, low, low, high, high);
}
int VectorScaleInPlace(float factor, float* data, int32_t length) { return d::VMulCInPlace(factor, data, length); }
int VectorMulInPlace(const float* factors, float* data, int32_t length) { return d::VMulInPlace(factors, data, length); }
int VectorMagnitude(const float* complexSource, float* destination, int32_t length) {
  return d::VMagnitude(complexSource, destination, length);
}
int VectorMedianInPlace(float* data, int32_t length, int32_t maskSize) { return d::VMedianInPlace(data, length, maskSize); }
// Keeps magnitudes and phases in separate arrays, the form PolarToCart takes to rebuild the
// complex data.
int CartToPolar(const float* complexSource, float* magnitudes, float* phases, int32_t length) {
  return d::VCartToPolar(complexSource, magnitudes, phases, length);
}
int PolarToCart(const float* magnitudes, const float* phases, float* complexDestination, int32_t length) {
  return d::VPolarToCart(magnitudes, phases, complexDestination, length);
}
