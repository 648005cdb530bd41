#pragma once
// The project window's own buttons beside the panes: the six tool-mode
// buttons (window entries 9 to 14) at the right end of pane 0's ruler
// strip, and the window's command
// buttons (entries 16 to 18: stereo display, surround, volume curve) with
// the external-editor button (header row 11) at the bottom right of the
// last pane, left of its zoom buttons. A button whose element the view
// skin leaves out stays hidden. Their presses post the commands the menus
// carry, so the commands' own rules decide.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// The skin elements of these buttons.
inline constexpr int kSkinToolModeButtons[6] = {91, 92, 93, 94, 95, 99};
inline constexpr int kSkinStereoButton = 96, kSkinSurroundButton = 97, kSkinVolumeCurveButton = 100;
inline constexpr int kSkinExternalEditorButton = 101;

// The commands the tool-mode buttons post, by button (the first one's tip
// names 33011, its press takes objects and volume points alike).
inline constexpr UINT kToolModeCommands[6] = {33013, 33302, 33578, 33758, 33740, 33137};
// Window entries 15 to 18.
inline constexpr UINT kWindowButtonCommands[4] = {32796, 32947, 33796, 33823};
inline constexpr UINT kCmdExternalEditor = 33195;
inline constexpr int kHeaderRowExternalEditor = 11;

// Header-row entries of an arrangement window with track headers: the
// marker bar's menu (the locator popup), the grid's menu and the switch
// that locks the project's markers, under the header column; and the
// window's two scroll arrows beside the last pane's command buttons.
inline constexpr int kHeaderRowLocator = 2, kHeaderRowGrid = 3, kHeaderRowMarkerLock = 6;
inline constexpr int kHeaderRowScrollLeft = 12, kHeaderRowScrollRight = 13;
inline constexpr int kSkinScrollLeft = 108, kSkinScrollRight = 109;

// The layout pass's placing of the buttons above. `panes` are the panes'
// whole rectangles (lanes and bottom margin), `count` of them; the per-pane
// zoom buttons and the time fields are placed already; a button that would
// reach over a time field stays hidden.
void PlaceWindowButtons(ProjektInfo* project, const RECT* panes, int count);

// A left press on the snapshot buttons, the mute and solo indicators (all
// off, or back as they were; Shift forgets the kept mutes), the marker
// bar's and the grid's menus or the marker lock (arrangements); a
// tool-mode button (its mode's command, not while a modal state runs), a
// command button (its command; the stereo display's even then) or the
// external-editor button (shown pressed for 100 ms, not while a modal
// state runs). 1 when a button was hit.
int ClickWindowButtons(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// A left press on a pane's menu buttons (its position or value zoom menu,
// the pane made active) or on the scroll arrows (one step at once, then
// repeated while the button is held). 1 when a button was hit.
int ClickPaneButtons(ProjektInfo* project, int32_t x, int32_t y);
// A right press: an arrangement's grid and marker-bar buttons open their
// menus; a pane's zoom-in, zoom-out and position menu buttons its position
// menu, its vertical zoom, track-count and value menu buttons its value
// menu. Whether a button was hit.
bool OpenButtonMenuAt(ProjektInfo* project, int32_t x, int32_t y);
// Command 32947: the window changes between view option sets 0 and 1 (the
// stereo display), the choice goes into bit 0x2000000 of "NewVipFlags" for
// new windows, the window buttons follow and the window is repainted.
void SwitchStereoDisplay(ProjektInfo* project);
inline constexpr uint32_t kNewVipStereoDisplay = 0x2000000;
// A tool-mode, command or external-editor button lies under the point.
[[nodiscard]] bool IsOnWindowCommandButton(ProjektInfo* project, int32_t x, int32_t y);

}  // namespace rx
