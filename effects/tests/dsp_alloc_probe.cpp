#include "dsp_alloc_probe.h"

// The counting allocator itself is the test main's (realtime_scope.cpp).
#include "platform/testing/realtime_scope.h"

uint64_t DspTestNewCount() { return rx::testing::OperatorNewCalls(); }
