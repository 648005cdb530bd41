#include "effectui/services/visualisation_opening.h"

#include <vector>

#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/visu_window.h"
#include "platform/ui/win/winapi.h"

namespace rx {

CWnd* FindVisualisationWindow(int kind, int visibleOnly) {
  for (VisuWindow* w : OpenPlaybackVisuWindows()) {
    if (kind != 0 && w->Kind() != kind) continue;
    if (visibleOnly != 0 && !::IsWindowVisible(w->GetSafeHwnd())) continue;
    return w;
  }
  return nullptr;
}

int OpenVisualisationWindows(CWnd* mainFrame, int, int, int) {
  if (OpenPlaybackVisuWindows().empty()) {
    VisuSettings settings;
    (void)SetBuiltInVisuDefaults(settings, kVisuFft1);
    (void)VisuWindow::Open(mainFrame, settings, PlaybackVisuGroup());
  }
  return static_cast<int>(OpenPlaybackVisuWindows().size());
}

void CloseVisualisationWindows() {
  // Each closing window takes itself out of the list: close a copy.
  const std::vector<VisuWindow*> open = OpenPlaybackVisuWindows();
  for (VisuWindow* w : open)
    if (w->GetSafeHwnd() != nullptr) w->DestroyWindow();
}

}  // namespace rx
