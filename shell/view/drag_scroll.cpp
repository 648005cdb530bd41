/*
 * Moves a pane's visible section from the heartbeat, so that scrolling goes on while the mouse is
 * held still. Two independent machines share the tick: the arrow repeat, kept in a static record
 * here, and the drag auto-scroll, whose armed state lives in the shared mouse drag state. Both
 * remember a project between ticks and check that it is still open before using it. The record of
 * a track dragged by its header is only stored and looked up here.
 */
#include "shell/view/drag_scroll.h"
#include "shell/view/lane_buttons.h"

#include <algorithm>
#include <cmath>

#include "engine/playback/object_mouse.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/main_frame.h"
#include "engine/periphery/periph_cmsync.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/section.h"

namespace rx {
namespace {

// Lies above the two direction bits, so `direction & 3` still yields 1 or 2 once it is set.
constexpr int kRepeatedBit = 4;

struct ScrollRepeat {
  ProjektInfo* project = nullptr;
  int direction = 0;  // 1 left, 2 right; kRepeatedBit after the first repeat
  uint32_t lastStep = 0;
};

ScrollRepeat& Repeat() {
  static ScrollRepeat r;
  return r;
}

struct TrackDrag {
  const ProjektInfo* project = nullptr;
  int track = -1;
};

TrackDrag& Dragged() {
  static TrackDrag t;
  return t;
}

bool IsOpen(const ProjektInfo* p) { return p != nullptr && (IsValidVip(p) || IsValidPhysicalPI(p)); }

void Step(ProjektInfo* project, int direction) {
  if ((direction & 3) == 1) {
    ScrollStepLeft(project);
  } else {
    ScrollStepRight(project);
  }
}

}  // namespace

// nowMs counts as the time of the caller's own first step, so the long first wait runs from the
// press.
void StartScrollRepeat(ProjektInfo* project, int direction, uint32_t nowMs) {
  Repeat() = ScrollRepeat{project, direction & 3, nowMs};
}

void StopScrollRepeat() { Repeat() = ScrollRepeat{}; }

bool IsScrollRepeatRunning() { return Repeat().direction != 0; }

// Started at 1000 ms, the first repeat comes at the first tick from 1500 on and later ones at
// least 60 ms apart. The unsigned difference stays right when the millisecond counter wraps.
void ScrollRepeatTick(uint32_t nowMs) {
  ScrollRepeat& r = Repeat();
  if (r.direction == 0) return;
  if (!IsOpen(r.project)) {
    StopScrollRepeat();
    return;
  }
  const uint32_t wait = (r.direction & kRepeatedBit) != 0 ? kScrollRepeatNextMs : kScrollRepeatFirstMs;
  if (nowMs - r.lastStep < wait) return;
  r.lastStep = nowMs;
  r.direction |= kRepeatedBit;
  Step(r.project, r.direction);
}

int ArmAutoScroll(ProjektInfo* project, const ViewMapping* mapping, int mode, int keys) {
  MouseDragState& s = GetMouseDragState();
  if (mode == 0) {
    s.md_AutoScroll = 0;
    s.md_AutoScrollMapping = nullptr;
    s.md_AutoScrollProject = nullptr;
    return 1;
  }
  if (project == nullptr) return 0;
  if (mapping == nullptr) {
    // Without a mapping there is nothing to scroll, so ruler mode can only join a state that is
    // already armed.
    if (mode != 2 || (s.md_AutoScroll & 1) == 0) return 0;
    s.md_AutoScroll |= 2;
    s.md_HoverClock = 0;
    return 1;
  }
  // Bit 0 means armed and bit 1 ruler mode, hence 3 for mode 2.
  s.md_AutoScroll = static_cast<uint8_t>(mode == 2 ? 3 : 1);
  s.md_AutoScrollKeys = static_cast<uint8_t>(keys & 3);
  s.md_AutoScrollProject = project;
  s.md_AutoScrollMapping = mapping;
  return 1;
}

// The further the pointer lies outside the pane, the larger the step per tick. The section is
// changed in the pane's master mapping and then handed on by ApplyPaneSection, while distances are
// measured in the mapping the drag was armed with.
void DragAutoScroll(uint32_t nowMs) {
  MouseDragState& s = GetMouseDragState();
  ProjektInfo* project = s.md_AutoScrollProject;
  const ViewMapping* mapping = s.md_AutoScrollMapping;
  (void)nowMs;
  if ((s.md_AutoScroll & 1) == 0 || mapping == nullptr || !IsOpen(project)) return;
  if ((project->pi_Flags & 0x20000) != 0 || Playback().playing.load() != 0) return;
  HWND view = GetProjectViewWindow(project);
  if (view == nullptr) return;
  POINT pt{};
  ::GetCursorPos(&pt);
  ::ScreenToClient(view, &pt);
  const int pane = PaneIndexAt(project, mapping->vm_X0, mapping->vm_Y0);
  ViewMapping* master = GetMasterMapping(project, pane);
  if (master == nullptr) return;
  const ViewMapping* over = FindPaneMappingAt(project, pt.x, pt.y, nullptr, nullptr);
  // Over another pane the drag belongs to that pane, and this one stands still.
  if (over != nullptr && over != mapping) return;
  const double width = static_cast<double>(mapping->vm_Last - mapping->vm_First);
  // At least 1, because it divides the step below.
  const int paneWidth = std::max(mapping->vm_Width, 1);
  const int left = mapping->vm_X0, right = mapping->vm_X0 + mapping->vm_Width - 1;
  const int d = pt.x < left ? left - pt.x : pt.x > right ? pt.x - right : 0;
  if (d == 0) return;
  const bool toLeft = pt.x < left;
  const int64_t length = std::max<int64_t>(project->pi_Length, 0);
  RangeInfo r = project->pi_RangeInfo;
  const bool ranging = s.md_RangeArmed != 0;
  const bool ctrlNow = ::GetKeyState(VK_CONTROL) < 0;
  // Ctrl widens only if it was not already down at the press; a Ctrl held from the start scrolls
  // instead.
  if ((s.md_AutoScrollKeys & 2) == 0 && ctrlNow) {
    // 10 pixels outside a 1000 pixel pane showing 100000 samples give 1500 samples, added on both
    // sides.
    const int64_t z = static_cast<int64_t>(d * width * 1.5 / paneWidth);
    if (z <= 0) return;
    master->vm_First = std::max<int64_t>(master->vm_First - z, 0);
    master->vm_Last = std::min<int64_t>(master->vm_Last + z, std::max<int64_t>(length - 1, master->vm_First + 2));
    if (ranging) {
      (s.md_Extending != 0 && s.md_ExtendLeft != 0 ? r.ri_Left : r.ri_Right) = toLeft ? master->vm_First : master->vm_Last;
      ApplyRangeSelection(project, r, 1);
    }
  } else {
    int64_t step = static_cast<int64_t>(d * width * 2 / paneWidth);
    // Limited to what is left before the start or after the end, so the section keeps its width.
    // The case above gives 2000 samples, or 500 if the section starts at sample 500.
    if (toLeft) step = -std::min(step, master->vm_First);
    else step = std::min(step, std::max<int64_t>(length - master->vm_Last, 0));
    if (step == 0) return;
    master->vm_First += step;
    master->vm_Last += step;
    if (ranging) {
      if ((s.md_AutoScrollKeys & 3) != 0 && s.md_InsideRange != 0) {
        // The range moves as a whole, and the clamp stops it at either end of the project without
        // changing its length.
        const int64_t move = std::clamp(step, -r.ri_Left, length - r.ri_Right);
        r.ri_Left += move;
        r.ri_Right += move;
      } else {
        (s.md_Extending != 0 && s.md_ExtendLeft != 0 ? r.ri_Left : r.ri_Right) += step;
      }
      s.md_Anchor = toLeft ? master->vm_First : master->vm_Last;
      ApplyRangeSelection(project, r, 1);
    }
  }
  (void)SyncSendVisibleSection(project);
  ApplyPaneSection(project, pane, 0, 0);
  (void)RefreshProjectWindow(project, 1);
  // The dragged object gets a position just inside the edge, since the real pointer is outside the
  // pane.
  if (!ranging && GetObjectDragState().active != 0) {
    ObjectDragStep(project, toLeft ? left + 1 : right, mapping->vm_Y0 + 1, 0);
  }
}

void SetTrackDragSource(ProjektInfo* project, int track) { Dragged() = TrackDrag{project, track}; }
void ClearTrackDragSource() { Dragged() = TrackDrag{}; }
int GetTrackDragSource(const ProjektInfo* project) {
  return project != nullptr && Dragged().project == project ? Dragged().track : -1;
}

void InstallViewHeartbeat() {
  // One handler serves every window: added by the first call alone.
  [[maybe_unused]] static const int handle = AddHeartbeatHandler([](uint32_t now) {
    ScrollRepeatTick(now);
    DragAutoScroll(now);
    ReleaseHeldViewButtons(now);
  });
}

}  // namespace rx
