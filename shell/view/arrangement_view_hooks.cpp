#include "shell/view/arrangement_view_hooks.h"

#include "shell/view/object_handles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/object_queries.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/view_snap.h"
#include "engine/services/cd_markers.h"
#include "guikit/legacy/color_dialog.h"
#include "shell/document/object_edit_commands.h"
#include "shell/services/project_view.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/track_switches.h"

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
  h.splitTitlesAtTrackMarkers = [](ProjektInfo* p) {
    if (SplitObjectsAtMarkers(p, true, nullptr) != 0) return;
    // Nothing to split at: the track-marker search looks at the titles of
    // the first track.
    std::vector<PlayListEntry*> titles;
    if (SampleInfo* first = GetTrackByIndex(p, 0))
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&first->si_Objects); o != nullptr; o = ListNextAs(o))
        if (o->ple_Kind == kEntryObject) titles.push_back(o);
    for (PlayListEntry* o : titles) (void)RunCdWizardTrackMarkerSteps(p, o);
  };
  h.centreOn = [](ProjektInfo* p, int64_t position) { (void)CenterSectionOnPosition(p, position); };
  h.showTrackEnvelope = [](ProjektInfo* p, int index) { (void)SetTrackEnvelopeVisible(p, index, 1, 0); };
  h.showSection = [](ProjektInfo* p, int64_t first, int64_t last) {
    ViewMapping* m = GetMasterMapping(p, 0);
    if (m == nullptr) return;
    m->vm_First = first;
    m->vm_Last = last;
    ApplyPaneSection(p, 0, 0, 0);
    (void)RedrawChangedTrackPanes(p, true);
  };
  h.chooseColour = [](ProjektInfo*, uint32_t initial, uint32_t* chosen) {
    CPZColorDialog dialog;
    dialog.SetCurrentColor(initial);
    if (dialog.DoModal() != IDOK) return false;
    *chosen = dialog.GetColor();
    return true;
  };
}

}  // namespace rx
