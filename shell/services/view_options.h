#pragma once
// The option words of the project windows' view option sets
// (engine/project/view_options.h) and the paint of one meter segment.
// User-interface thread.
#include <cstdint>

#include "engine/project/view_options.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Fills [left, right) x [top, bottom) with a solid brush of the colour;
// nothing without a device context.
void DrawMeterSegment(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour);
// Makes DrawMeterSegment the paint of the engine's peak meters
// (GetMeterPaintHooks). Once at start; again does no harm.
void InstallMeterSegmentPainter();

}  // namespace rx
