#pragma once
// The play cursor of the arrangement view: one XOR line per pane of a
// track, so that drawing it twice gives the picture back. The view tells
// which window shows a project; the follow-up of the transport draws
// through the hooks installed here.
//
// User-interface thread only.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// Erases or draws the cursor line of one pane of one track at a position
// (nothing outside the pane's visible section).
void DrawTrackCursorLine(ProjektInfo* project, SampleInfo* track, int pane, int64_t position, HDC dc);
// The window that shows a project (null: none).
void SetProjectViewWindow(const ProjektInfo* project, HWND window);
[[nodiscard]] HWND GetProjectViewWindow(const ProjektInfo* project);
// Installs the cursor drawing into the follow-up of the transport.
void InstallPlayCursorDrawing();

}  // namespace rx
