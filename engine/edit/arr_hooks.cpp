/*
 * Keeps one shared set of hooks, created on first use; the two callers do nothing for a null
 * project or an empty hook.
 */
#include "engine/edit/arr_hooks.h"

namespace rx {

ArrangementEditHooks& GetArrangementEditHooks() {
  static ArrangementEditHooks hooks;
  return hooks;
}

void RedrawArrangement(ProjektInfo* project) {
  if (project != nullptr && GetArrangementEditHooks().redraw) GetArrangementEditHooks().redraw(project);
}

void SyncObjectSelectionMarks(ProjektInfo* project) {
  if (project != nullptr && GetArrangementEditHooks().drawSelection) {
    GetArrangementEditHooks().drawSelection(project);
  }
}

}  // namespace rx
