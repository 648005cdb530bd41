#pragma once
// Element-wise vector functions on 32-bit floats. Complex data are
// (real, imaginary) pairs; lengths count elements (pairs for complex data).
// Any thread; no allocation except the median filter's (see there).
// Status: kStsNullPtrErr for a missing array, kStsSizeErr for a length below 1.

namespace rx::dsp {

int VSqrtInPlace(float* data, int length);  // negative values give NaN
int VLn(const float* source, float* destination, int length);
int VAbsInPlace(float* data, int length);
// Below lowLevel -> lowValue, above highLevel -> highValue.
int VThresholdInPlace(float* data, int length, float lowLevel, float lowValue, float highLevel, float highValue);
int VMulCInPlace(float factor, float* data, int length);
int VMulInPlace(const float* factors, float* data, int length);
int VMagnitude(const float* complexSource, float* destination, int length);
// Running median over an odd window; the ends repeat the first and last
// value. Allocates a copy of the input: not on the audio thread.
int VMedianInPlace(float* data, int length, int maskSize);
int VCartToPolar(const float* complexSource, float* magnitudes, float* phases, int length);
int VPolarToCart(const float* magnitudes, const float* phases, float* complexDestination, int length);

}  // namespace rx::dsp
