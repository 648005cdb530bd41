// The engine tests count allocations the way the effect tests do.
#include "effects/tests/dsp_alloc_probe.cpp"  // NOLINT(bugprone-suspicious-include)
