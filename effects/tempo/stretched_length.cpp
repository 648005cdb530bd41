/*
 * Divides the frame count by the size of the tempo factor, then rounds or truncates the result as
 * the code's table row says.
 */
#include "effects/tempo/stretched_length.h"

#include <cmath>

#include "effects/tempo/tempo_setup.h"

namespace rx::tempo {

int64_t StretchedLength(int32_t code, int64_t frames, double tempo, int32_t beatCount) {
  code = EffectiveStretchCode(code, beatCount);
  // Negated so that NaN, like a factor near 0, becomes 1.
  if (!(std::fabs(tempo) > 1e-6)) tempo = 1.0;
  const double length = static_cast<double>(frames) / std::fabs(tempo);
  const StretchCodeInfo* row = FindStretchCode(code);
  if (row && row->rounding == OutputRounding::kNearest) return static_cast<int64_t>(length + 0.5);
  return static_cast<int64_t>(length);
}

}  // namespace rx::tempo
