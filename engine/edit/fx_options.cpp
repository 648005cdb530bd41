#include "engine/edit/fx_options.h"

namespace rx {

uint32_t& EffectUndoOptionBits() {
  static uint32_t bits = 0;
  return bits;
}

uint32_t& EffectCrossfadeOptionBits() {
  static uint32_t bits = 0;
  return bits;
}

int32_t& OfflineBlockLength() {
  static int32_t length = kDefaultOfflineBlockLength;
  return length;
}

}  // namespace rx
