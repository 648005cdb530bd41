#pragma once
// One-call vector functions of the engines; each answers the status of the
// vector library (0 success). Any thread; no allocation except
// VectorMedianInPlace.
#include <cstdint>

int VectorSqrtInPlace(float* data, int32_t length);
int VectorLn(const float* source, float* destination, int32_t length);
int VectorAbsInPlace(float* data, int32_t length);
int VectorThresholdInPlace(float* data, int32_t length, float lowLevel, float lowValue, float highLevel,
                           float highValue);
int VectorClampInPlace(float* data, int32_t length, float low, float high);
int VectorScaleInPlace(float factor, float* data, int32_t length);
int VectorMulInPlace(const float* factors, float* data, int32_t length);
int VectorMagnitude(const float* complexSource, float* destination, int32_t length);
int VectorMedianInPlace(float* data, int32_t length, int32_t maskSize);
int CartToPolar(const float* complexSource, float* magnitudes, float* phases, int32_t length);
int PolarToCart(const float* magnitudes, const float* phases, float* complexDestination, int32_t length);
