#include "engine/edit/fx_options.h"

#include "engine/edit/fx_kinds.h"

namespace rx {

// The dialogs' boxes and the processing read one word each: a box that
// stored its bit anywhere else would be shown and then ignored.
uint32_t& EffectUndoOptionBits() { return GetFxOptionWords().undoFunctionFlags; }

uint32_t& EffectCrossfadeOptionBits() { return GetFxOptionWords().crossfade; }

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
