#include "engine/mixing/silenced_blocks.h"

namespace rx {

SilencedBlockCounts& SilencedBlocks() {
  // Constant-initialised: no first use on the playing thread makes it.
  static constinit SilencedBlockCounts counts;
  return counts;
}

}  // namespace rx
