#include "effectui/services/visualisation_opening.h"

#include <vector>

#include "effectui/analysers/visu_dlg.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

int SlotCount(const VisuWindowList& group) {
  return group.GroupId() == kVisuGroupPlayback ? kPlaybackVisSlots : kRecordVisSlots;
}

int ActiveRate() {
  const ProjektInfo* p = GetActiveProject();
  return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100;
}

// The group's slots through the slot access, reopened by the group.
int OpenGroup(VisuWindowList& group, CWnd* parent, const void* owner) {
  VisuWindow::InstallFactory(group, parent);
  const int count = SlotCount(group);
  std::vector<VisuSettings> slots(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n)
    if (const VisuSettings* slot = VisuSlot(group.GroupId(), n)) slots[static_cast<size_t>(n - 1)] = *slot;
  // Slot 1 never stored: the default window is a spectroscope of the
  // built-in settings (or of what its kind stored), not of the reader's
  // defaults of sections never written.
  if (slots[0].type < 0) slots[0].type = kVisuFft1;
  // A ring the writers' blocks fit, so that the first blocks are kept.
  if (group.RingCapacity() == 0) (void)group.SetRingFormat(kVisuMinRingFrames, 2);
  return group.OpenWindows(slots.data(), count, true, 2, owner, ActiveRate(), ProgramIniPath());
}

}  // namespace

CWnd* FindVisualisationDialog(int kind, int visibleOnly) {
  for (VisuWindow* w : OpenPlaybackVisuWindows()) {
    if (kind != 0 && w->Kind() != kind) continue;
    if (visibleOnly != 0 && !::IsWindowVisible(w->GetSafeHwnd())) continue;
    return w->Dialog();
  }
  return nullptr;
}

bool FindVisualisationWindow(bool save, int which) {
  if (which != 1 && which != 2 && which != -1) return false;
  VisuGroupWindow* w = MostRecentOfGroups(PlaybackVisuGroup(), RecordVisuGroup(), which);
  if (w == nullptr) return false;
  if (save) {
    if (VisuSettings* slot = VisuSlot(w->Group().GroupId(), w->Number())) {
      w->TakePlacement();
      const VisuSettings& s = w->Settings();
      slot->left = s.left;
      slot->top = s.top;
      slot->right = s.right;
      slot->bottom = s.bottom;
      slot->rangeXStart = s.rangeXStart;
      slot->rangeXEnd = s.rangeXEnd;
      slot->rangeYStart = s.rangeYStart;
      slot->rangeYEnd = s.rangeYEnd;
    }
  }
  return true;
}

int OpenVisualisationWindows(CWnd* mainFrame, int, int, int) {
  if (!OpenPlaybackVisuWindows().empty()) return static_cast<int>(OpenPlaybackVisuWindows().size());
  (void)OpenGroup(PlaybackVisuGroup(), mainFrame, nullptr);
  if (OpenPlaybackVisuWindows().empty()) {
    // Slot 1 holds a kind without an analyser: a spectroscope.
    VisuSettings settings;
    (void)SetVisualisationDefaults(settings, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly);
    (void)VisuWindow::Open(mainFrame, settings, PlaybackVisuGroup());
  }
  return static_cast<int>(OpenPlaybackVisuWindows().size());
}

void CloseVisualisationWindows() {
  // Each window's dialog takes it out of the group as it goes.
  (void)PlaybackVisuGroup().CloseAllWindows();
  PlaybackVisuGroup().PurgeDeferred();
}

int OpenRecordVisualisation(CWnd* owner) {
  VisuWindowList& record = RecordVisuGroup();
  if (record.WindowCount() > 0) return record.RegisteredCount();
  return OpenGroup(record, owner, owner);
}

bool RecordVisualisationOpen() { return RecordVisuGroup().WindowCount() > 0; }

void CloseRecordVisualisation() {
  VisuWindowList& record = RecordVisuGroup();
  if (record.WindowCount() == 0) return;
  // Owned by the record window while it is open, stored as its own.
  record.SetOwnerOfWindows(nullptr);
  StoreVisualisationWindowRects(FALSE, TRUE);
  (void)record.CloseAllWindows();
  record.PurgeDeferred();
}

}  // namespace rx
