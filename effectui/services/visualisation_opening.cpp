#include "effectui/services/visualisation_opening.h"

#include <vector>

#include "effectui/analysers/visu_dlg.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/visu_window.h"
#include "platform/ui/win/winapi.h"

namespace rx {

CWnd* FindVisualisationWindow(int kind, int visibleOnly) {
  for (VisuWindow* w : OpenPlaybackVisuWindows()) {
    if (kind != 0 && w->Kind() != kind) continue;
    if (visibleOnly != 0 && !::IsWindowVisible(w->GetSafeHwnd())) continue;
    return w->Dialog();
  }
  return nullptr;
}

int OpenVisualisationWindows(CWnd* mainFrame, int, int, int) {
  if (!OpenPlaybackVisuWindows().empty()) return static_cast<int>(OpenPlaybackVisuWindows().size());
  // The windows that were open when the slots were stored, in their order.
  for (int n = 1; n <= kPlaybackVisSlots; ++n)
    if (const VisuSettings* slot = VisuSlot(1, n); slot != nullptr && (slot->flags & 1) != 0)
      (void)VisuWindow::Open(mainFrame, *slot, PlaybackVisuGroup());
  if (OpenPlaybackVisuWindows().empty()) {
    // None stored: the kind of slot 1, a spectroscope when it was never
    // stored (or holds a kind without an analyser).
    const VisuSettings* first = VisuSlot(1, 1);
    VisuSettings settings;
    if (first == nullptr || !SetBuiltInVisuDefaults(settings, first->type) ||
        VisuWindow::Open(mainFrame, settings, PlaybackVisuGroup()) == nullptr) {
      (void)SetBuiltInVisuDefaults(settings, kVisuFft1);
      (void)VisuWindow::Open(mainFrame, settings, PlaybackVisuGroup());
    }
  }
  return static_cast<int>(OpenPlaybackVisuWindows().size());
}

void CloseVisualisationWindows() {
  // Each window takes itself out of the list, and its dialog with it.
  for (VisuWindow* w : OpenPlaybackVisuWindows()) delete w;
}

}  // namespace rx
