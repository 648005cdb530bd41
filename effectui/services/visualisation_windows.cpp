/*
 * Moves analyser settings between the window groups and the saved slots, which are reached through
 * one registered access function. VisuSlot checks group and number before it calls that function.
 */
#include "effectui/services/visualisation_windows.h"

#include <atomic>
#include <vector>

#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"

namespace rx {

namespace {

// Null until SetVisuSlotAccess is called; VisuSlot then returns null for every number, which is
// why the loops here test each slot.
std::atomic<VisuSlotAccess> g_access{nullptr};

}  // namespace

void SetVisuSlotAccess(VisuSlotAccess access) { g_access.store(access); }

VisuSettings* VisuSlot(int group, int number) {
  const VisuSlotAccess access = g_access.load();
  const int count = group == 1 ? kPlaybackVisSlots : group == 2 ? kRecordVisSlots : 0;
  return access != nullptr && number >= 1 && number <= count ? access(group, number) : nullptr;
}

void StoreVisualisationWindowRects(BOOL playback, BOOL onlyOpen) {
  VisuWindowList& group = playback ? PlaybackVisuGroup() : RecordVisuGroup();
  if (onlyOpen && group.WindowCount() == 0) return;
  const int count = playback ? kPlaybackVisSlots : kRecordVisSlots;
  const int id = playback ? 1 : 2;
  // The accessor hands out one slot at a time but StoreWindows takes an array, so the slots are
  // copied in, updated together and copied back. A null slot is skipped both ways.
  std::vector<VisuSettings> slots(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n)
    if (const VisuSettings* slot = VisuSlot(id, n)) slots[static_cast<size_t>(n - 1)] = *slot;
  group.StoreWindows(slots.data(), count);
  for (int n = 1; n <= count; ++n)
    if (VisuSettings* slot = VisuSlot(id, n)) *slot = slots[static_cast<size_t>(n - 1)];
}

void ReleaseVisualisationBuffers() { PlaybackVisuGroup().FreeRing(); }

bool AnyVisualisationSlotOpen() {
  for (int n = 1; n <= kPlaybackVisSlots; ++n)
    if (const VisuSettings* slot = VisuSlot(1, n); slot != nullptr && slot->type >= 0 && (slot->flags & 1) != 0)
      return true;
  return false;
}

}  // namespace rx
