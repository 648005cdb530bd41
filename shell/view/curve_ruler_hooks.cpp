#include "shell/view/curve_ruler_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/lists.h"
#include "engine/project/project_io.h"
#include "engine/project/viewmap.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/popup_builders.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/ruler_scale.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

// The mapping of the gesture under way: the drag state keeps a pointer to
// it from the press to the release.
ViewMapping& GestureMapping() {
  static ViewMapping mapping{};  // user-interface thread only
  return mapping;
}

// The range edge the gesture under way holds (0: none).
int& GrabbedRangeEdge() {
  static int edge = 0;  // user-interface thread only
  return edge;
}

// The grabbed edge follows x; crossing the other edge, the range turns
// round and the other side is held from then on.
void DragRangeEdge(ProjektInfo* project, const ViewMapping& m, int x) {
  RangeInfo& r = project->pi_RangeInfo;
  const int64_t at = std::clamp<int64_t>(PixelToPosition(&m, x), 0, std::max<int64_t>(project->pi_Length, 0));
  int& edge = GrabbedRangeEdge();
  if (edge == kRangeEdgeLeft) r.ri_Left = at;
  else r.ri_Right = at;
  if (r.ri_Left > r.ri_Right) {
    std::swap(r.ri_Left, r.ri_Right);
    edge = edge == kRangeEdgeLeft ? kRangeEdgeRight : kRangeEdgeLeft;
  }
}

}  // namespace

ViewMapping CurveRulerMapping(const FreehandRulerSpan& span, int baseline) {
  ViewMapping m{};
  m.vm_X0 = span.left;
  m.vm_Y0 = baseline;
  m.vm_Width = span.width;
  m.vm_Height = 0;
  m.vm_ValueTop = 1.0f;
  m.vm_ValueBottom = -1.0f;
  m.vm_First = span.first;
  m.vm_Last = span.last;
  return m;
}

MarkerListEntry* CurveRulerMarkerAt(ProjektInfo* project, const FreehandRulerSpan& span, int x) {
  if (project == nullptr || span.width <= 0 || span.last <= span.first) return nullptr;
  const ViewMapping m = CurveRulerMapping(span, 0);
  MarkerListEntry* best = nullptr;
  int nearest = kMarkerReach + 1;
  for (MarkerListEntry* k = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); k; k = ListNextAs(k)) {
    if (!IsMarkerVisible(&m, k->ml_Position)) continue;
    const int d = std::abs(PositionToPixel(&m, k->ml_Position) - x);
    if (d < nearest) {
      nearest = d;
      best = k;
    }
  }
  return best;
}

int CurveRulerRangeEdgeAt(const ProjektInfo* project, const FreehandRulerSpan& span, int x) {
  if (project == nullptr || span.width <= 0 || span.last <= span.first) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) return 0;
  const ViewMapping m = CurveRulerMapping(span, 0);
  int best = 0, nearest = kMarkerReach + 1;
  for (const int edge : {kRangeEdgeLeft, kRangeEdgeRight}) {
    const int64_t at = edge == kRangeEdgeLeft ? std::min(r.ri_Left, r.ri_Right) : std::max(r.ri_Left, r.ri_Right);
    if (at < span.first || at > span.last) continue;
    const int d = std::abs(PositionToPixel(&m, at) - x);
    if (d < nearest) {
      nearest = d;
      best = edge;
    }
  }
  return best;
}

void InstallCurveRulerHooks() {
  FreehandRulerHooks hooks;
  hooks.mixerProject = [] { return GetMixerProjekt(); };
  hooks.draw = [](ProjektInfo* project, HDC dc, const RECT& strip, const FreehandRulerSpan& span) {
    DrawRulerAndMarkers(project, dc, CurveRulerMapping(span, strip.bottom), strip, kRulerOwnDc);
  };
  hooks.press = [](ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan& span) {
    MouseDragState& s = GetMouseDragState();
    ViewMapping& m = GestureMapping();
    m = CurveRulerMapping(span, 0);
    s.md_MarkerMapping = nullptr;
    s.md_RulerMapping = nullptr;
    s.md_MarkerGrabbed = nullptr;
    if (MarkerListEntry* marker = CurveRulerMarkerAt(project, span, x)) {
      // The marker moves with the pointer from the press on: the strip is
      // narrow, and a press there means the marker.
      project->pi_CurrentMarker = marker;
      s.md_MarkerGrabbed = marker;
      s.md_MarkerMoved = 0;
      s.md_MarkerMapping = s.md_RulerMapping = &m;
      return 1;
    }
    // An edge of the marked range is grabbed rather than the cursor set,
    // which would give the range up.
    if (const int edge = CurveRulerRangeEdgeAt(project, span, x); edge != 0) {
      if (project->pi_RangeInfo.ri_Left > project->pi_RangeInfo.ri_Right)
        std::swap(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
      GrabbedRangeEdge() = edge;
      return 1;
    }
    return RulerPress(project, x, y, keys, &m);
  };
  hooks.track = [](ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan&) {
    MouseDragState& s = GetMouseDragState();
    if (GrabbedRangeEdge() != 0) {
      DragRangeEdge(project, GestureMapping(), x);
      // As on the arrangement: the range as it stands, at the pointer.
      ShowRangeEdgeTooltip(project);
      return;
    }
    if (s.md_MarkerMapping != nullptr) {
      DragMarker(project, x, y, 1, -1);
      return;
    }
    if (s.md_RulerMapping != nullptr) (void)RulerDrag(project, x, y, keys, &GestureMapping());
  };
  hooks.release = [](ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan&) {
    MouseDragState& s = GetMouseDragState();
    if (GrabbedRangeEdge() != 0) {
      DragRangeEdge(project, GestureMapping(), x);
      GrabbedRangeEdge() = 0;
      EndDragTooltip(project);
      return;
    }
    if (s.md_MarkerMapping != nullptr) MarkerRelease(project, x, y, keys);
    RulerZoomRelease(project, keys, &GestureMapping());
    // The drag's tip (the marker's or the cursor's place) goes with the
    // release, as on the arrangement's ruler.
    EndDragTooltip(project);
    s.md_MarkerMapping = nullptr;
    s.md_RulerMapping = nullptr;
  };
  hooks.hitTest = [](ProjektInfo* project, int x, int y, const FreehandRulerSpan& span) {
    // The strip's rows are the ruler's, above row 0.
    if (y >= 0) return -1;
    if (CurveRulerMarkerAt(project, span, x) != nullptr) return kRulerMarkerEdge;
    if (CurveRulerRangeEdgeAt(project, span, x) != 0) return kRulerRangeEdge;
    return -1;
  };
  // In the strip a range edge can always be taken: the range is what a
  // double click there makes a slice of.
  hooks.rangeEdgesMovable = [](ProjektInfo*) { return true; };
  hooks.stripMenu = [](ProjektInfo* project, POINT at, POINT screen, const FreehandRulerSpan& span) {
    // The project's window owns the menus, so that their commands act on
    // the project as from its own ruler: over a marker the marker menu
    // (the marker made current for its items), elsewhere the grid menu.
    CVel4View* owner = GetProjectView(project);
    if (owner == nullptr) return false;
    if (MarkerListEntry* marker = CurveRulerMarkerAt(project, span, at.x)) {
      project->pi_CurrentMarker = marker;
      HMENU menu = MakeLocatorPopup(project);
      if (menu == nullptr) return false;
      const BOOL shown = ::GetMenuItemCount(menu) > 0 ? TRUE : FALSE;
      if (shown) (void)::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner->GetSafeHwnd(), nullptr);
      ::DestroyMenu(menu);
      return shown != FALSE;
    }
    return ShowPopupMenu(kGridMenu, screen.x, screen.y, TPM_RIGHTBUTTON, owner) != FALSE;
  };
  SetFreehandRulerHooks(std::move(hooks));
}

}  // namespace rx
