#pragma once
// Program-wide options of the destructive effect dialogs: one bit per
// dialog in the undo word (make a copy for undo) and the crossfade word,
// and the block length of offline effect runs and previews.
//
// User-interface thread.
#include <cstdint>

namespace rx {

// Bits of the two option words.
inline constexpr uint32_t kFxOptionDeclipper = 0x100;
inline constexpr uint32_t kFxOptionDenoiser = 0x2000;
inline constexpr uint32_t kFxOptionDehisser = 0x40000;
inline constexpr uint32_t kFxOptionStereoEnhancer = 0x80000;

uint32_t& EffectUndoOptionBits();
uint32_t& EffectCrossfadeOptionBits();

// The options dialog of destructive processing (command 4144 of the effect
// dialogs): the program installs it; it edits the program-wide option word
// of destructive processing and stores it back only after OK. Show...
// answers false when none is installed or the user cancelled.
using DestructEffectOptionsRunner = bool (*)();
void SetDestructEffectOptionsRunner(DestructEffectOptionsRunner runner);
[[nodiscard]] bool HasDestructEffectOptions();
bool ShowDestructEffectOptions();

// Samples per block of offline runs and previews.
inline constexpr int32_t kDefaultOfflineBlockLength = 8192;
int32_t& OfflineBlockLength();

// Raises the block length to at least `least` while it lives and gives the
// old value back when it ends.
class OfflineBlockLengthAtLeast {
 public:
  explicit OfflineBlockLengthAtLeast(int32_t least) : kept_(OfflineBlockLength()) {
    if (kept_ < least) OfflineBlockLength() = least;
  }
  ~OfflineBlockLengthAtLeast() { OfflineBlockLength() = kept_; }
  OfflineBlockLengthAtLeast(const OfflineBlockLengthAtLeast&) = delete;
  OfflineBlockLengthAtLeast& operator=(const OfflineBlockLengthAtLeast&) = delete;

 private:
  int32_t kept_;
};

}  // namespace rx
