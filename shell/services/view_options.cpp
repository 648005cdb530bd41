#include "shell/services/view_options.h"

#include "engine/playback/track_meters.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

void DrawMeterSegment(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
  if (dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void InstallMeterSegmentPainter() { GetMeterPaintHooks().paintSegment = &DrawMeterSegment; }

namespace {
// Every program and test that has the windows has the engine's meters
// painted, as when the engine painted them itself.
const bool kMeterSegmentPainterInstalled = [] {
  InstallMeterSegmentPainter();
  return true;
}();
}  // namespace

}  // namespace rx
