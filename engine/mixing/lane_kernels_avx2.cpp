// The lane loops built for 256-bit vectors (the build gives this file the
// processor option; fused multiply-adds stay off, so the results are those
// of the default build). Everything it compiles beyond its two entries has
// internal linkage, so the linker never hands another file a function
// built for these processors.
#include "engine/mixing/lane_kernels_impl.h"

namespace rx::lanes {

void RunEqLanePassWide(EqLanePass* pass) { EqPass(pass); }
void RunDynamicsLaneSegmentWide(DynamicsLaneSegment* segment) { DynamicsSegment(segment); }

}  // namespace rx::lanes
