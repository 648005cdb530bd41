/*
 * Passes effect memory, failure reports and lock-wait counts on to the engine, adding a size check
 * and an allocation counter.
 */
#include "effects/framework/effect_memory.h"

#include <atomic>
#include <limits>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"

namespace {
// Relaxed order is enough, as the counter guards no other data.
std::atomic<uint64_t> g_allocations{0};
}

void* AllocEffectMemory(int64_t size, int memType) {
  if (size <= 0 || size > std::numeric_limits<int32_t>::max()) return nullptr;
  // Counted before the allocator runs, so a failed request counts too, while a rejected size does
  // not.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return rx::MyGlobalAllocMemPtr(size, memType, 0);
}

void FreeEffectMemory(void* block, int64_t size, int memType) {
  if (block) rx::MyGlobalFreeMemPtr(block, size, memType);
}

int64_t InflatedSizeBound(int64_t packed) {
  if (packed <= 0) return 0;
  // 100 packed bytes give a bound of 103264.
  return packed * 1032 + 64;
}

uint64_t EffectAllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void ReportEffectFailure(const char* text, const char* file, int line) { rx::InternalFailure(text, file, line, 0); }

void EffectLockWaitBegins() { rx::EffectLockWaitBegin(); }

void EffectLockWaitEnds() { rx::EffectLockWaitEnd(); }
