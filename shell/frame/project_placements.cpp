/*
 * Remembers where the project windows stood before they are tiled and puts them back on request.
 * Storing and restoring walk the same two project lists and meet in one process-wide record, keyed
 * by project serial. The command functions at the end map the menu ids to these two steps and
 * enable the restore item once something was stored.
 */
#include "shell/frame/project_placements.h"

#include <cstdint>
#include <map>

#include "engine/core/lists.h"
#include "engine/storage/systembase.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/mdi.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"

namespace rx {

namespace {

constexpr unsigned kCmdTileAndStore = ID_WINDOW_TILE_HORZ;  // 57651
constexpr unsigned kCmdRestorePlacements = 33021;

struct Placements {
  // Keyed by the project's serial: a project opened later at the address of
  // a closed one never takes the closed one's place.
  std::map<uint64_t, WINDOWPLACEMENT> bySerial;
  // Separate from the map, which may be empty after a store that found no window; restoring is
  // then still enabled and returns 0.
  bool stored = false;
};
Placements& Kept() {
  static Placements p;
  return p;
}

// The project window's own frame (the MDI child around its view).
HWND ProjectFrameWindow(ProjektInfo* p) {
  const HWND view = GetProjectViewWindow(p);
  return view != nullptr ? ::GetParent(view) : nullptr;
}

// The next project is read from p after f returns, so f must not remove or free p. Without SysBase
// nothing is visited.
template <typename F>
void ForEachProject(F&& f) {
  if (SysBase == nullptr) return;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) f(p);
}

}  // namespace

int StoreProjectPlacementsAndTile(CMDIFrameWnd* frame) {
  Placements& kept = Kept();
  // Each store replaces the previous one as a whole, so projects closed since then drop out.
  kept.bySerial.clear();
  ForEachProject([&](ProjektInfo* p) {
    const HWND h = ProjectFrameWindow(p);
    WINDOWPLACEMENT wp{};
    if (h != nullptr && ::GetWindowPlacement(h, &wp)) kept.bySerial[p->pi_Serial] = wp;
  });
  kept.stored = true;
  if (frame != nullptr) frame->MDITile(MDITILE_HORIZONTAL);
  return static_cast<int>(kept.bySerial.size());
}

int RestoreProjectPlacements() {
  const Placements& kept = Kept();
  if (!kept.stored) return 0;
  int restored = 0;
  ForEachProject([&](ProjektInfo* p) {
    const auto it = kept.bySerial.find(p->pi_Serial);
    const HWND h = ProjectFrameWindow(p);
    // Projects opened after the store have no entry and stay where they are. The entries are kept,
    // so restoring can be repeated.
    if (it != kept.bySerial.end() && h != nullptr && ::SetWindowPlacement(h, &it->second)) ++restored;
  });
  return restored;
}

bool ProjectPlacementsStored() { return Kept().stored; }
void ForgetProjectPlacements() { Kept() = Placements{}; }

bool IsPlacementCommand(unsigned id) { return id == kCmdTileAndStore || id == kCmdRestorePlacements; }

BOOL RunPlacementCommand(unsigned id, CMDIFrameWnd* frame) {
  if (id == kCmdTileAndStore) {
    (void)StoreProjectPlacementsAndTile(frame);
    return TRUE;
  }
  if (id == kCmdRestorePlacements) {
    (void)RestoreProjectPlacements();
    return TRUE;
  }
  return FALSE;
}

BOOL UpdatePlacementCommand(unsigned id, CCmdUI* update) {
  // FALSE for the tiling item too, whose state is not decided here.
  if (update == nullptr || id != kCmdRestorePlacements) return FALSE;
  update->Enable(ProjectPlacementsStored() ? TRUE : FALSE);
  return TRUE;
}

}  // namespace rx
