#pragma once
// Small window services of the toolkit: the re-layout of a dialog whose
// font is not the design font, the dialog font put into a template before
// the dialog is made, rectangles in parent coordinates, clipping out the
// controls on a frame, free control ids and null-safe window calls.
//
// User-interface thread only.
#include "platform/ui/dlg/resources.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Scales a dialog laid out in dialog units to the pixels it has with the
// design font (base units 6 x 13): its client size and every direct
// child's rectangle by the ratio of the design's mapping to its own; a
// real-size image static (class "Static", style 0x800) keeps its size and
// is only moved. Nothing changes when the font is the design font. False
// only for a missing window.
bool QVGUIRescaleDialog(HWND dialog);

// The dialog font override (when it applies, see QVGUIDialogFontApplies)
// put into a copy of the program's dialog template `*templateId`: on true
// `*out` holds the template with the override face and size, `*initData`
// the template's initial list strings (null without them) and
// `*templateId` is 0, so that the dialog is made from the copy. False,
// leaving everything as it was, for no id, no such template or when the
// override does not apply.
bool QVGUIOverrideDialogFont(UINT* templateId, ui::dlg::DialogTemplate* out, const ui::dlg::DialogInitData** initData);

// The window rectangle in the client coordinates of the window's parent;
// false for a top-level or missing window (rect then holds the screen
// rectangle, or is untouched).
bool QVGUIGetWindowRectInParent(HWND window, RECT* rect);

// Removes from the context's clip region every visible sibling that lies
// wholly inside the window's rectangle, in the window's coordinates. False
// for a missing context or window.
bool QVGUIExcludeSiblingRects(HDC dc, HWND window);

// The first control id from 101 that no child of the dialog uses, 0xE000
// when every id below is taken; 0 for no window.
[[nodiscard]] int QVGUIFindFreeCtrlID(HWND dialog);

// Null-safe window calls: false for a missing window, else true
// (QVGUIIsWindowEnabled: whether it is enabled). A skinned combo box is
// shown or hidden through its ShowControl (in the button look, its drop
// button).
bool QVGUIEnableWindow(HWND window, BOOL enable);
[[nodiscard]] bool QVGUIIsWindowEnabled(HWND window);
bool QVGUIShowWindow(HWND window, int showCommand);
bool QVGUISetWindowText(HWND window, const char* text);

}  // namespace rx
