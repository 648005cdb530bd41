#pragma once
// Scrolling that runs on the main window's 30 ms heartbeat rather than on
// mouse messages: the repeat of a pane's scroll arrow while the button is
// held on it, and the scrolling (with Ctrl pressed during the drag: the
// widening) of a pane while a drag lies left or right of it; and the state
// of a track dragged by its header.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr uint32_t kScrollRepeatFirstMs = 500;
inline constexpr uint32_t kScrollRepeatNextMs = 60;

// direction 1 left, 2 right; the caller has made the first step.
void StartScrollRepeat(ProjektInfo* project, int direction, uint32_t nowMs);
void StopScrollRepeat();
[[nodiscard]] bool IsScrollRepeatRunning();
void ScrollRepeatTick(uint32_t nowMs);

// mode 0 disarms, 1 arms, 2 arms in ruler mode (without a mapping: adds
// ruler mode to an armed state). keys: bit 0 Shift, bit 1 Ctrl at the press.
int ArmAutoScroll(ProjektInfo* project, const ViewMapping* mapping, int mode, int keys);
// One heartbeat step of the drag auto-scroll; the pointer is read from
// the window layer.
void DragAutoScroll(uint32_t nowMs);

void SetTrackDragSource(ProjektInfo* project, int track);
void ClearTrackDragSource();
// The track of `project` being dragged by its header, -1 none.
[[nodiscard]] int GetTrackDragSource(const ProjektInfo* project);

// Adds the two steps above to the heartbeat (once).
void InstallViewHeartbeat();

}  // namespace rx
