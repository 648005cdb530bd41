// The cleaner's test of float_loops.h built for 512-bit vectors (the build
// gives this file the processor option). Only the test: it runs after
// every plug-in of a slot, where the other loops run once per block.
#include "engine/mixing/float_loops.h"

#include "engine/mixing/float_loops_impl.h"

namespace rx::floatloops {

bool NeedsCleaningWidest(const float* const* blocks, int count, int64_t n) {
  return NeedsCleaningLoop(blocks, count, n);
}

}  // namespace rx::floatloops
