#pragma once
// Effect-framework memory: every block goes through the engine's typed
// allocator, by default with memory type 27 (parameter buffers and other
// effect-framework memory).
#include <cstdint>

constexpr int kEffectMemType = 27;
constexpr int kFillContextMemType = 25;

// A block of `size` bytes, or null (also for a size of 0 or less, which
// allocates nothing).
void* AllocEffectMemory(int64_t size, int memType = kEffectMemType);
// Frees a block from AllocEffectMemory with the size and type it was made with.
void FreeEffectMemory(void* block, int64_t size, int memType = kEffectMemType);
// The most bytes `packed` bytes of zlib data can inflate to (deflate packs
// at most about 1032 to 1): a size read from a file never sizes a larger
// block than the packed bytes beside it can fill.
int64_t InflatedSizeBound(int64_t packed);
// Number of blocks the effect framework has taken so far (for checks that a
// processing path allocates nothing).
uint64_t EffectAllocationCount();
// Internal failure report of the effect framework (crash log, never shown).
void ReportEffectFailure(const char* text, const char* file, int line);
// The program-wide count of threads waiting for an effect's lock (read by
// the dead-lock avoidance of the program-wide locks).
void EffectLockWaitBegins();
void EffectLockWaitEnds();
