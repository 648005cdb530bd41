#pragma once
// For tests of the destructive mode: while one lives, audio files open as
// wave projects in their own windows and are edited in place, as for a
// user who set the option ("Factors" "Flags3" bit 30); the word is given
// back as it was afterwards. Without it an opened file comes in a view.
#include <cstdint>

#include "engine/periphery/waveview.h"
#include "engine/services/settings_flags.h"

namespace rx {

class WaveProjectMode {
 public:
  WaveProjectMode() : kept_(GetSettingsFlags(3)) { SetSettingsFlagBits(3, periphery::kFlags3WaveProjectMode, true); }
  ~WaveProjectMode() { SetSettingsFlags(3, kept_); }
  WaveProjectMode(const WaveProjectMode&) = delete;
  WaveProjectMode& operator=(const WaveProjectMode&) = delete;

 private:
  uint32_t kept_;
};

}  // namespace rx
