#pragma once
// The sections a pane of a project window showed before each zoom in, so
// that the view can step back out the way it came. Newest first, at most
// kZoomHistoryDepth a pane; a project's history goes with the project.
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr int kZoomHistoryDepth = 16;

void PushZoomHistory(const ProjektInfo* project, int pane, int64_t first, int64_t last);
// The newest section, taken off the history; 0 when there is none.
[[nodiscard]] int PopZoomHistory(const ProjektInfo* project, int pane, int64_t* first, int64_t* last);
[[nodiscard]] int ZoomHistoryDepth(const ProjektInfo* project, int pane);
void ForgetZoomHistory(const ProjektInfo* project);

}  // namespace rx
