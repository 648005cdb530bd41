#pragma once
// The loops of float_loops.h, included by their two builds only (the
// default one and the one for 256-bit vectors). Internal linkage, so that
// each build keeps its own machine code.
#include <cstdint>
#include <cstring>

namespace rx::floatloops {
namespace {

inline void ScaleLoop(float* d, const float* s, int64_t n, float gain) {
  for (int64_t i = 0; i < n; ++i) d[i] = s[i] * gain;
}
inline void ScaleAddLoop(float* d, const float* s, int64_t n, float gain) {
  for (int64_t i = 0; i < n; ++i) d[i] += s[i] * gain;
}
inline void PanLoop(float* d, const float* s, int count, float left, float right) {
  for (int i = 0; i + 1 < count; i += 2) {
    d[i] = s[i] * left;
    d[i + 1] = s[i + 1] * right;
  }
}
inline void PanAddLoop(float* d, const float* s, int count, float left, float right) {
  for (int i = 0; i + 1 < count; i += 2) {
    d[i] += s[i] * left;
    d[i + 1] += s[i + 1] * right;
  }
}
inline void ScaleChannelLoop(float* d, int count, int first, float f) {
  for (int i = first; i < count; i += 2) d[i] *= f;
}
inline void GainFramesLoop(float* d, const float* __restrict g, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    d[2 * i] *= g[i];
    d[2 * i + 1] *= g[i];
  }
}
inline void Widen16Loop(float* d, const uint8_t* s, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    int16_t x;
    std::memcpy(&x, s + 2 * i, 2);
    d[i] = static_cast<float>(x) / 32768.0f;
  }
}

}  // namespace
}  // namespace rx::floatloops
