#include "shell/services/view_options.h"

#include "engine/playback/track_meters.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/track_cursor.h"

namespace rx {

void DrawMeterSegment(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
  if (dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void InstallMeterSegmentPainter() {
  MeterPaintHooks& hooks = GetMeterPaintHooks();
  hooks.paintSegment = &DrawMeterSegment;
  // A meter that moves while the arrangement plays is drawn at once in its
  // project's window, outside the window's paint: without a context lent
  // here the header meters only showed a level when the window was painted.
  hooks.acquireDc = [](ProjektInfo* project) -> HDC {
    HWND view = GetProjectViewWindow(project);
    return view != nullptr ? ::GetDC(view) : nullptr;
  };
  hooks.releaseDc = [](ProjektInfo* project, HDC dc) {
    if (HWND view = GetProjectViewWindow(project)) ::ReleaseDC(view, dc);
  };
}

namespace {
// Every program and test that has the windows has the engine's meters
// painted, as when the engine painted them itself.
const bool kMeterSegmentPainterInstalled = [] {
  InstallMeterSegmentPainter();
  return true;
}();
}  // namespace

}  // namespace rx
