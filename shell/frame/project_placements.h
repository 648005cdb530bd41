#pragma once
// The placements of the project windows: the horizontal tiling of the
// Window menu first keeps where every project window was, and the restore
// item puts each project window that is still open back there.
// User-interface thread.
#include "platform/ui/win/winapi.h"

class CCmdUI;
class CMDIFrameWnd;

namespace rx {

// Keeps the placement of every project window (both project lists), then
// tiles the frame's project windows one above the other. The number kept.
int StoreProjectPlacementsAndTile(CMDIFrameWnd* frame);
// Gives every project window still open its kept placement; the number
// restored, 0 when nothing was kept.
int RestoreProjectPlacements();
[[nodiscard]] bool ProjectPlacementsStored();
void ForgetProjectPlacements();

// The tiling item (the Window menu's, which the frame takes before the
// class library does) and the restore item.
[[nodiscard]] bool IsPlacementCommand(unsigned id);
BOOL RunPlacementCommand(unsigned id, CMDIFrameWnd* frame);
BOOL UpdatePlacementCommand(unsigned id, CCmdUI* update);

}  // namespace rx
