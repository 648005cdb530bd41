#include "shell/services/track_cursor.h"

#include <map>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/play_project.h"
#include "engine/services/project_engine.h"
#include "engine/project/viewmap.h"
#include "platform/base/userbridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_cursors.h"
#include "shell/view/time_fields.h"

namespace rx {
namespace {

std::map<const ProjektInfo*, HWND>& Windows() {
  static auto* m = new std::map<const ProjektInfo*, HWND>;
  return *m;
}

void DrawIntoProjectWindow(ProjektInfo* project, SampleInfo* track, int pane, int64_t position) {
  HWND window = GetProjectViewWindow(project);
  if (window == nullptr) return;
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return;
  DrawTrackCursorLine(project, track, pane, position, dc);
  // The ruler's play glyph follows the line of the pane's first track.
  if (track == ListFirstAs<SampleInfo>(&project->pi_Samples)) MovePlayCursor(project, dc, pane, position);
  ::ReleaseDC(window, dc);
}

}  // namespace

void DrawTrackCursorLine(ProjektInfo* /*project*/, SampleInfo* track, int pane, int64_t position, HDC dc) {
  if (track == nullptr || dc == nullptr || pane < 0 || pane > 2) return;
  const ViewMapping& v = track->si_Views[pane];
  if (v.vm_Width <= 0 || v.vm_Height <= 0 || position < v.vm_First || position > v.vm_Last) return;
  const int x = PositionToPixel(&v, position);
  const int oldRop = ::SetROP2(dc, R2_NOT);
  ::MoveToEx(dc, x, v.vm_Y0, nullptr);
  ::LineTo(dc, x, v.vm_Y0 + v.vm_Height);
  ::SetROP2(dc, oldRop);
}

void SetProjectViewWindow(const ProjektInfo* project, HWND window) {
  if (window == nullptr) {
    Windows().erase(project);
  } else {
    Windows()[project] = window;
  }
}

HWND GetProjectViewWindow(const ProjektInfo* project) {
  const auto it = Windows().find(project);
  return it == Windows().end() ? nullptr : it->second;
}

void InstallPlayCursorDrawing() {
  GetPlayCursorHooks().drawCursorLine = &DrawIntoProjectWindow;
  // A pane whose window the follow-up moved is repainted, its play line
  // put back where it was drawn; the follow-up then moves the line.
  GetPlayCursorHooks().redrawChangedTrackPanes = [](ProjektInfo* project) {
    (void)RedrawChangedTrackPanes(project, false);
  };
  // While a project plays its start fields show the play position: they
  // are painted anew as it moves.
  GetEditNotifyHooks().setTimeDisplayField = [](int field, int64_t) {
    if (field != 0 || !IsPlaybackRunning()) return;
    if (ProjektInfo* playing = GetPlaybackProject(); playing != nullptr) DrawTimeFields(playing, -1, nullptr);
  };
  // After the stop they show the range start again, and the rulers lose
  // their play glyph (the line erased at the stop put it back where it was).
  GetEditNotifyHooks().timeDisplayPlayMode = [](ProjektInfo* project, int code) {
    if (code != kPlayStateStop || project == nullptr || !platform::GetUserBridge().IsUiThread() ||
        GetProjectViewWindow(project) == nullptr)
      return;
    DrawTimeFields(project, -1, nullptr);
    RefreshPlayCursors(project, nullptr, -1);
  };
  // Following the play position waits a while after the user moved a view.
  GetPlayCursorHooks().msSinceManualScroll = &MsSinceUserViewMove;
}

}  // namespace rx
