/*
 * Converts linearly between parameter values and dialog positions, reading the range from the
 * effect on each call.
 */
#include "effects/simple/graph_points.h"

float GraphPositionOf(CAudioEffect* effect, int32_t id) {
  float lo = 0, hi = 0, def = 0;
  // An empty range would divide by zero below. With a range of -18 to 18, value 0 gives position
  // 120.
  if (!effect->GetParameterRangeById(id, &lo, &hi, &def) || hi <= lo) return 0.0f;
  return static_cast<float>(static_cast<int32_t>((effect->GetParameterValueById(id) - lo) * 240.0f / (hi - lo)));
}

const int32_t* SetGraphPosition(CAudioEffect* effect, int32_t id, float position, int32_t changed[2]) {
  float lo = 0, hi = 0, def = 0;
  changed[0] = -1;
  changed[1] = -1;
  if (!effect->GetParameterRangeById(id, &lo, &hi, &def)) return changed;
  effect->SetParameterValueById(id, lo + (hi - lo) * position / 240.0f, true, true);
  changed[0] = id;
  return changed;
}
