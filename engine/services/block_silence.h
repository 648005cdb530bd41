#pragma once
// Silence test of float blocks, shared by the mix and the rate converters.
// Any thread; no allocation.
#include <cstdint>

namespace rx {

// 1 when every one of `count` values, taken every skip + 1 values, has a
// magnitude below 2^-31 (exponent field below 96: zeros and denormals are
// silent, infinities and NaNs are not), else 0.
[[nodiscard]] int IsFloatBlockSilent(const float* values, int count, int skip);

}  // namespace rx
