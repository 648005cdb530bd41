#include "shell/view/arrangement_view_hooks.h"

#include "shell/view/object_handles.h"

#include <algorithm>
#include <cstdint>

#include "engine/edit/arr_hooks.h"
#include "engine/edit/object_queries.h"
#include "engine/project/view_snap.h"
#include "guikit/legacy/color_dialog.h"
#include "shell/services/project_view.h"
#include "shell/view/section.h"

namespace rx {

void InstallArrangementViewHooks() {
  ArrangementEditHooks& h = GetArrangementEditHooks();
  h.redraw = [](ProjektInfo* p) { (void)RefreshProjectWindow(p, 0); };
  // The marks change the lanes only.
  h.drawSelection = [](ProjektInfo* p) {
    // The mouse finds the handles where the marks put them.
    ComputeAllObjectHandles(p);
    (void)RefreshProjectWindow(p, 2);
  };
  h.snapPosition = [](ProjektInfo* p, int64_t position, bool next) {
    const ViewMapping* m = GetMasterMapping(p, std::clamp(p->pi_ActiveDisplay, 0, 2));
    return SnapPosition(p, m, position, next ? 1 : 0);
  };
  // Snapping to object edges asks the editing operations for the nearest
  // edge of any track; the project's start counts as one. They answer with
  // the position itself when no edge is nearer than the start: then the
  // start is the edge (an edge at twice the position is as near).
  SetNearestObjectEdgeFinder([](const ProjektInfo* p, int64_t position, bool* found) {
    *found = true;
    const int64_t d = NearestObjectEdge(p, position, 0, 0, 0);
    return d == position ? -position : d;
  });
  h.centreOn = [](ProjektInfo* p, int64_t position) { (void)CenterSectionOnPosition(p, position); };
  h.chooseColour = [](ProjektInfo*, uint32_t initial, uint32_t* chosen) {
    CPZColorDialog dialog;
    dialog.SetCurrentColor(initial);
    if (dialog.DoModal() != IDOK) return false;
    *chosen = dialog.GetColor();
    return true;
  };
}

}  // namespace rx
