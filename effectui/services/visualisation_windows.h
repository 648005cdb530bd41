#pragma once
// The floating analyser windows of the playback group at the program's
// start and exit and at the Analyzer window command: their settings are
// stored in the saved slots (slot n for window n, bit 0 of the flags set
// for a window that was open) and reopened from them. The program settings
// own the slots and hand them over through the slot access.
// User-interface thread.
#include "effectui/visual/core/visu_settings.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// Slot `number` (1 to kPlaybackVisSlots for group 1, 1 to kRecordVisSlots
// for group 2); null outside.
using VisuSlotAccess = VisuSettings* (*)(int group, int number);
void SetVisuSlotAccess(VisuSlotAccess access);
[[nodiscard]] VisuSettings* VisuSlot(int group, int number);

// Stores each window of the playback group (`playback`) or of the record
// group into its slot with bit 0 set and clears bit 0 of the slots without
// a window of its own (an embedded window is never reopened alone), so
// that the next start reopens what is open now. `onlyOpen`: nothing is
// stored while no window is open (the slots keep what an earlier close
// stored).
void StoreVisualisationWindowRects(BOOL playback, BOOL onlyOpen = TRUE);
void ReleaseVisualisationBuffers();
// Whether a playback slot holds a window that was open when stored.
[[nodiscard]] bool AnyVisualisationSlotOpen();

}  // namespace rx
