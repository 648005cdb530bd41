#include "effects/framework/block_release.h"

#include <array>
#include <atomic>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_memory.h"

namespace {

// Room for far more last references than the blocks of all chains can drop
// between two edits; a block takes the first free slot.
constexpr size_t kSlots = 256;
std::array<std::atomic<CAudioEffect*>, kSlots> g_slots{};
std::atomic<size_t> g_pending{0};

}  // namespace

void ReleaseFromBlock(CAudioEffect* effect) {
  if (!effect || effect->DropReferenceUnlessLast()) return;
  for (std::atomic<CAudioEffect*>& slot : g_slots) {
    CAudioEffect* empty = nullptr;
    if (slot.compare_exchange_strong(empty, effect, std::memory_order_acq_rel)) {
      g_pending.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  ReportEffectFailure("block release queue full: an effect freed in a block", __FILE__, __LINE__);
  effect->Release();
}

size_t DrainBlockReleases() {
  size_t released = 0;
  for (std::atomic<CAudioEffect*>& slot : g_slots) {
    if (slot.load(std::memory_order_acquire) == nullptr) continue;
    if (CAudioEffect* e = slot.exchange(nullptr, std::memory_order_acq_rel)) {
      g_pending.fetch_sub(1, std::memory_order_relaxed);
      e->Release();
      ++released;
    }
  }
  return released;
}

size_t PendingBlockReleases() { return g_pending.load(std::memory_order_relaxed); }
