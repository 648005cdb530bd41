#pragma once
// The vector types of the mix's float kernels and the history rules of the
// EQ sections on them, for 4 and 8 lanes. Internal linkage: each file that
// includes it keeps its own machine code, whatever its processor options.
// The vector types never cross a function boundary that is not inlined in
// the same file, so the ABI note on 32-byte vectors does not concern us.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>
#include <cstring>

#include "engine/mixing/lane_kernels.h"

namespace rx::lanes {
namespace {

using F = float __attribute__((vector_size(32)));
using I = int32_t __attribute__((vector_size(32)));
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using Half = float __attribute__((vector_size(8)));

template <class V>
inline V SplatTo(float v) {
  V r;
  for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k) r[k] = v;
  return r;
}
template <class To, class From>
inline To BitCast(From v) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &v, sizeof to);
  return to;
}
inline I Bits(F v) { return BitCast<I>(v); }
inline I4 Bits(F4 v) { return BitCast<I4>(v); }
inline F FromBits(I b) { return BitCast<F>(b); }
inline F4 FromBits(I4 b) { return BitCast<F4>(b); }
template <class V>
inline V Abs(V v) {
  return FromBits(Bits(v) & 0x7FFFFFFF);
}
// History values below 2^-31 are flushed to 0 before they are used.
template <class V>
inline V Flush(V v) {
  return Abs(v) < SplatTo<V>(kFlushBelow) ? SplatTo<V>(0.0f) : v;
}
// Output history values are stored only above 1e-30.
template <class V>
inline V Keep(V v) {
  return Abs(v) > SplatTo<V>(kKeepAbove) ? v : SplatTo<V>(0.0f);
}
// Flush(Keep(v)) in one test: NaN and everything below 2^-31 become +0.
template <class V>
inline V KeptAndFlushed(V v) {
  return Abs(v) >= SplatTo<V>(kFlushBelow) ? v : SplatTo<V>(0.0f);
}
inline Half LoadHalf(const float* at) {
  Half h;
  std::memcpy(&h, at, sizeof h);
  return h;
}
inline void StoreHalf(float* at, Half h) { std::memcpy(at, &h, sizeof h); }

}  // namespace
}  // namespace rx::lanes
