#pragma once
// Counts heap allocations made through operator new (with the address
// sanitizer: every allocation, through its hooks) and the engine's typed
// allocator, by every thread, so that tests prove a per-block call
// allocates nothing. (RealtimeScope counts every allocation of the calling
// thread.)
#include <cstdint>

#include "engine/core/memory.h"

// (dsp_alloc_probe.cpp, once in each test binary that uses the probe.)
uint64_t DspTestNewCount();

// Under the address sanitizer the count sees every malloc, the blocks of
// the typed allocators (AllocEffectMemory, the record pools) among them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kProbeSeesEveryMalloc = true;
#else
inline constexpr bool kProbeSeesEveryMalloc = false;
#endif

class DspAllocProbe {
 public:
  DspAllocProbe() : news_(DspTestNewCount()), analysis_(rx::MemTypeTotal(rx::mem::kAnalysis)),
                    restore_(rx::MemTypeTotal(rx::mem::kRestoreWork)) {}
  // Allocations (of any kind) since the probe was made.
  uint64_t Allocations() const {
    return (DspTestNewCount() - news_) + (rx::MemTypeTotal(rx::mem::kAnalysis) != analysis_ ? 1 : 0) +
           (rx::MemTypeTotal(rx::mem::kRestoreWork) != restore_ ? 1 : 0);
  }

 private:
  uint64_t news_;
  int64_t analysis_;
  int64_t restore_;
};
