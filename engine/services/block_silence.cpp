#include "engine/services/block_silence.h"

#include <cstring>

namespace rx {

int IsFloatBlockSilent(const float* values, int count, int skip) {
  if (!values || count <= 0) return 1;
  const int stride = skip < 0 ? 1 : skip + 1;
  for (int i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, values + static_cast<int64_t>(i) * stride, sizeof bits);
    // The exponent alone decides: 2^-31 has the biased exponent 96.
    if (((bits >> 23) & 0xFFu) >= 96u) return 0;
  }
  return 1;
}

}  // namespace rx
