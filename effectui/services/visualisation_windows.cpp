#include "effectui/services/visualisation_windows.h"

#include <atomic>

#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"

namespace rx {

namespace {

std::atomic<VisuSlotAccess> g_access{nullptr};

}  // namespace

void SetVisuSlotAccess(VisuSlotAccess access) { g_access.store(access); }

VisuSettings* VisuSlot(int group, int number) {
  const VisuSlotAccess access = g_access.load();
  const int count = group == 1 ? kPlaybackVisSlots : group == 2 ? kRecordVisSlots : 0;
  return access != nullptr && number >= 1 && number <= count ? access(group, number) : nullptr;
}

void StoreVisualisationWindowRects(BOOL onlyOpen) {
  const std::vector<VisuWindow*>& open = OpenPlaybackVisuWindows();
  if (onlyOpen && open.empty()) return;
  for (int n = 1; n <= kPlaybackVisSlots; ++n) {
    VisuSettings* slot = VisuSlot(1, n);
    if (slot == nullptr) continue;
    if (n <= static_cast<int>(open.size())) {
      *slot = open[static_cast<size_t>(n - 1)]->SettingsForSlot();
      slot->flags |= 1;
    } else {
      slot->flags &= ~1;
    }
  }
}

void ReleaseVisualisationBuffers() { PlaybackVisuGroup().FreeRing(); }

bool AnyVisualisationSlotOpen() {
  for (int n = 1; n <= kPlaybackVisSlots; ++n)
    if (const VisuSettings* slot = VisuSlot(1, n); slot != nullptr && slot->type >= 0 && (slot->flags & 1) != 0)
      return true;
  return false;
}

}  // namespace rx
