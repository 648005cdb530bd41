#pragma once
// What the playing thread gave up instead of waiting for a lock an edit
// held: each is a block (or a part of one) played as silence. The counts
// only grow; the status line and tests read them. Any thread; never
// allocates, never waits.
#include <atomic>
#include <cstdint>

namespace rx {

struct SilencedBlockCounts {
  // Whole buffers the refill played as silence while an edit held
  // PlayBufferLock.
  std::atomic<uint64_t> refills{0};
  // Object reads the disk cache served as silence while its reader held
  // the pages.
  std::atomic<uint64_t> cacheReads{0};

  [[nodiscard]] uint64_t Total() const { return refills.load() + cacheReads.load(); }
};

[[nodiscard]] SilencedBlockCounts& SilencedBlocks();

}  // namespace rx
