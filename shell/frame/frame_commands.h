#pragma once
// The main frame's own commands that belong to no single project: files
// dropped on the main window, the global mouse modes of the project views
// and the toolbar commands. The frame offers every command that its route
// left unhandled to RunFrameCommand / UpdateFrameCommand.
// User-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

struct ProjektInfo;
class CUniToolBar;

// The mode a temporary mode returns to: every mode except cut, zoom,
// curve, the two curve-drawing modes, delete and the scrubbing and
// stretching modes.
[[nodiscard]] bool IsRememberedMouseMode(int mode);
// The mode a temporary mode returns to (tests read it).
[[nodiscard]] int RememberedMouseMode();
void ResetFrameModeState();

// Repaints the project window after the universal mode was entered or left
// when fewer than kUniversalRepaintLimit objects of its visible tracks lie
// in the visible time.
inline constexpr int kUniversalRepaintLimit = 40;
void RedrawForUniversalMode(ProjektInfo* project);
// The objects of an arrangement's visible tracks (the active pane's span)
// that overlap each track's visible time; 0 for anything else.
[[nodiscard]] int CountObjectsInSight(const ProjektInfo* project);
// The tools window's mode buttons and the view's mouse cursor follow the mode.
void RefreshMouseModeDisplays(ProjektInfo* project);

// One dropped file by its kind: notes, rich text, ".dbe" and object files
// are skipped; QuickTime movies and Windows Media files go to their imports
// (which refuse them by name in this version); a play list opens every file
// it names; what the file check knows opens (added to the recent files with
// addToRecentFiles); anything else is refused with a message. A dropped
// file is never loaded as code.
void OpenDroppedFile(const std::string& path, bool addToRecentFiles);
// Files dropped on the main window at the screen point: the first ".vip"
// among them opens alone; else dropped on an arrangement's view they go into
// it, on a project's own frame nothing opens, elsewhere each opens by kind.
void DropFilesOnMainFrame(const std::vector<std::string>& files, POINT screen);

// The frame's bars by index: 0 main, 1 position, 2 range, 3 mouse mode.
using FrameBarLookup = std::function<CUniToolBar*(int index)>;
// Carries out one of the frame's commands; FALSE for an id it does not own.
BOOL RunFrameCommand(unsigned id, const FrameBarLookup& bars);
// Enables and checks the item; FALSE for an id it does not own.
BOOL UpdateFrameCommand(unsigned id, CCmdUI* update);
[[nodiscard]] bool IsFrameCommand(unsigned id);
// Set when the new toolbar style was switched off during this run.
bool& ToolbarStyleSwitchPending();

}  // namespace rx
