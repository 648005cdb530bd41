#pragma once
// The main frame's commands that set one program-wide value: the program
// switches, the playback resolution and the output width, the dither item,
// the object move mode, the grid line style, the video picture height, the
// CD meter's medium and unit and the time display rows. Commands whose
// window this version does not have yet (the video window) refuse with the
// program's usual message. User-interface thread.
#include <string>

#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

// 1: playback in 16 bit ("Flags" 0x40), 2: in 32-bit float.
[[nodiscard]] int PlaybackResolution();

// The object move mode the arrangement drags with (1, 2, 4 ... 64).
[[nodiscard]] int ObjectMoveMode();
// 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none.
[[nodiscard]] int GridLineStyle();

// The time display and row its pop-up menu configures; the display picks
// them before the menu opens (display 0..3, row 0..4). Out-of-range values
// are held to the nearest.
void SetConfiguredTimeDisplay(int display, int row);
// The configured row's unit becomes `unit`; its display is redrawn.
void SetTimeDisplayUnit(int unit);
// The configured display switches to its line `line` (0..4), which the
// unit items then set; FALSE, with nothing changed, when the display has
// fewer lines.
bool SetTimeDisplayLine(int line);
[[nodiscard]] int ConfiguredTimeDisplayRow();

// The dither item's text: `current` cut at its tab and before a trailing
// " (" group, then " (type text)" and the shortcut part again.
[[nodiscard]] std::string DitherMenuText(const std::string& current);
// Gives a menu item of the update object that text.
void SetDitherMenuText(CCmdUI* update);
// Runs the dither dialog modally; its result.
int RunDitherDialog();

[[nodiscard]] bool IsSwitchCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunSwitchCommand(unsigned id);
BOOL UpdateSwitchCommand(unsigned id, CCmdUI* update);

}  // namespace rx
