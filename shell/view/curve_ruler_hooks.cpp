#include "shell/view/curve_ruler_hooks.h"

#include <cstdlib>
#include <utility>

#include "engine/core/lists.h"
#include "engine/project/project_io.h"
#include "engine/project/viewmap.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/ruler_scale.h"

namespace rx {

namespace {

// The mapping of the gesture under way: the drag state keeps a pointer to
// it from the press to the release.
ViewMapping& GestureMapping() {
  static ViewMapping mapping{};  // user-interface thread only
  return mapping;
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
    return RulerPress(project, x, y, keys, &m);
  };
  hooks.track = [](ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan&) {
    MouseDragState& s = GetMouseDragState();
    if (s.md_MarkerMapping != nullptr) {
      DragMarker(project, x, y, 1, -1);
      return;
    }
    if (s.md_RulerMapping != nullptr) (void)RulerDrag(project, x, y, keys, &GestureMapping());
  };
  hooks.release = [](ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan&) {
    MouseDragState& s = GetMouseDragState();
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
    return -1;
  };
  SetFreehandRulerHooks(std::move(hooks));
}

}  // namespace rx
