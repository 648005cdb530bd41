#pragma once
// The menu bar of a top-level window: laid out, drawn and tracked by the
// menu code for the window layer, which keeps the bar's menu and reserves
// its row in the non-client area. No Qt here.
#include <functional>

#include "platform/ui/menu/menu_constants.h"

namespace rx::ui::menu {

// Draws the bar's items into `windowDc` (window coordinates) within `bar`.
void PaintMenuBar(HMENU menu, HDC windowDc, const RECT& bar, int hotIndex);
// The bar item at a point (window coordinates) and its rectangle; -1 when
// the point is on no item.
int MenuBarItemAt(HMENU menu, const RECT& bar, POINT windowPt, RECT* itemRect);
// The rectangle of a bar item; false when it has none.
bool MenuBarItemRect(HMENU menu, const RECT& bar, int index, RECT* itemRect);
// The rows the bar needs at `width`: items that do not fit wrap onto
// further rows, each of the standard menu height.
int MenuBarRows(HMENU menu, int width);
// The bar item whose text marks `ch` with "&" (case ignored); -1 for none.
int MenuBarMnemonic(HMENU menu, UINT ch);
// How a popup opened from the bar ended: a choice or a cancel by the mouse,
// Esc on its first level (the bar stays in keyboard use), or Left / Right
// asking for the neighbouring bar item's popup.
// The mouse moving onto another bar item (kOther) asks for that item's.
enum class BarExit { kClosed, kEscaped, kPrevious, kNext, kOther };
// Opens the item's popup below it (WM_INITMENUPOPUP, WM_COMMAND for the
// choice go to `hwnd`), or posts the command of a plain bar item.
BarExit TrackMenuBarItem(HWND hwnd, HMENU menu, int index, const RECT& itemScreen);
// The neighbouring item of the bar in `step` direction (+1 / -1), skipping
// separators and wrapping around; -1 when the bar has none.
int MenuBarNeighbour(HMENU menu, int index, int step);
// Set by TrackMenuBarItem around its popup: the popup's keys report there
// how it ended. `otherItemAt`, when given, answers whether a screen point
// outside the popup lies on another item of the bar: the mouse moving
// there ends the popup with kOther.
using BarItemTest = std::function<bool(POINT screen)>;
void SetBarPopupExit(BarExit* exit, BarItemTest otherItemAt = {});

}  // namespace rx::ui::menu
