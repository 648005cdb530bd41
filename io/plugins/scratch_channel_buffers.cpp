/*
 * Hands out cache-line aligned float buffers from static pools, allocating only when a buffer is
 * missing or too short. The pointers stay owned by the pools, and a later request for a greater
 * length replaces the buffer behind them.
 */
#include "io/plugins/scratch_channel_buffers.h"

#include <cstring>
#include <memory>
#include <new>

namespace rx {

namespace {

// On cache lines: the plug-ins' vector loops and the host's checks then
// never load across two lines.
constexpr std::align_val_t kLine{64};

// Memory from the aligned form of new[] has to go back through the matching aligned delete[],
// which the default deleter would not call.
struct FreeAligned {
  void operator()(float* p) const { ::operator delete[](p, kLine); }
};

struct Buffer {
  std::unique_ptr<float[], FreeAligned> samples;
  int32_t length = 0;
};

// Emptied at start (static storage).
Buffer g_pools[12][kScratchChannels];
uint64_t g_allocations = 0;

}  // namespace

int GetScratchChannelBuffers(float** pointers, int32_t length, bool clear, int kind, int count, int threadSlot) {
  if (count < 1 || count > 255 || kind < 0 || kind > 2 || length < 0) return 0;
  if (threadSlot < 0 || threadSlot > 3) threadSlot = 0;
  // Outputs (kind 1) of thread slot 2 use pool 1 + 3 x 2 = 7.
  Buffer* pool = g_pools[kind + 3 * threadSlot];
  for (int i = 0; i < count; ++i) {
    Buffer& b = pool[i];
    if (b.length < length || !b.samples) {
      // The old block goes first and its samples are not kept. Length is 0 until the new block
      // exists, so a failed allocation is tried again next time.
      b.samples.reset();
      b.length = 0;
      const size_t bytes = sizeof(float) * static_cast<size_t>(length > 0 ? length : 1);
      b.samples.reset(static_cast<float*>(::operator new[](bytes, kLine, std::nothrow)));
      if (!b.samples) return 0;
      b.length = length;
      ++g_allocations;
    }
    pointers[i] = b.samples.get();
    if (clear) std::memset(b.samples.get(), 0, sizeof(float) * static_cast<size_t>(length));
  }
  return 1;
}

bool ReserveScratchChannelBuffers(int32_t length, int count) {
  float* pointers[kScratchChannels];
  return GetScratchChannelBuffers(pointers, length, false, kScratchInputs, count, 0) == 1 &&
         GetScratchChannelBuffers(pointers, length, false, kScratchOutputs, count, 0) == 1;
}

uint64_t ScratchChannelAllocations() { return g_allocations; }

}  // namespace rx
