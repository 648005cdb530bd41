#include "engine/mixing/lane_kernels.h"

#include "engine/mixing/lane_kernels_impl.h"

namespace rx::lanes {

namespace {
// The wide build is taken once the processor is known to run it.
bool WideVectors() {
  static const bool wide = __builtin_cpu_supports("avx2") != 0;
  return wide;
}
}  // namespace

void RunEqLanePass(EqLanePass* pass) {
  if (WideVectors()) RunEqLanePassWide(pass);
  else EqPass(pass);
}

void RunDynamicsLaneSegment(DynamicsLaneSegment* segment) {
  if (WideVectors()) RunDynamicsLaneSegmentWide(segment);
  else DynamicsSegment(segment);
}

}  // namespace rx::lanes
