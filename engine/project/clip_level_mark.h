#pragma once
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// The waveform display's clipping-level mark (the declipper's level, shown
// while its fader or knob moves): the level as a 16-bit sample value (0:
// no mark) and the audio object to mark (null: none). The project's window,
// or the mixer project's when none is given, is redrawn for it.
// User-interface thread.
struct ClipLevelMark {
  ProjektInfo* project = nullptr;
  PlayListEntry* object = nullptr;
  int32_t level = 0;
};
void SetClipLevelDisplay(ProjektInfo* project, PlayListEntry* object, int32_t level);
[[nodiscard]] const ClipLevelMark& GetClipLevelDisplay();
// The mark's level (16-bit scale) for a lane of `project` showing `object`
// (null: a wave project's own lane), 0 when the mark is off or is for
// another project (the mixer project's when it names none) or another
// object.
[[nodiscard]] int32_t ClipLevelMarkFor(const ProjektInfo* project, const PlayListEntry* object);

}  // namespace rx
