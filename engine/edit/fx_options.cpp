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

namespace {
DestructEffectOptionsRunner& Runner() {
  static DestructEffectOptionsRunner runner = nullptr;
  return runner;
}
}  // namespace

void SetDestructEffectOptionsRunner(DestructEffectOptionsRunner runner) { Runner() = runner; }
bool HasDestructEffectOptions() { return Runner() != nullptr; }
bool ShowDestructEffectOptions() { return Runner() != nullptr && Runner()(); }

}  // namespace rx
