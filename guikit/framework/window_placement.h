#pragma once
// Placing windows relative to other windows, and window shapes from
// key-coloured skin pictures.
//
// User-interface thread only.
#include "guikit/framework/dib.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Anchor codes of a side, and option bits.
enum : UINT {
  QVGUI_LEFT = 0x1,
  QVGUI_RIGHT = 0x2,
  QVGUI_TOP = 0x4,
  QVGUI_BOTTOM = 0x8,
  QVGUI_PERCENT_WIDTH = 0x10,
  QVGUI_PERCENT_HEIGHT = 0x20,
  QVGUI_REDRAW = 0x40,
  QVGUI_SIZEX = 0x80,
  QVGUI_SIZEY = 0x100,
  QVGUI_CENTERX = 0x200,
  QVGUI_CENTERY = 0x400,
};

// The dialogs' window shape: magenta, 20 in each channel.
inline constexpr COLORREF kQVRegionKey = 0xFF00FF;
inline constexpr COLORREF kQVRegionTolerance = 0x141414;

// A child window's screen rectangle in its parent's client coordinates;
// false (unchanged) for a top-level window.
bool QVGUIScreenToParent(HWND window, RECT* rect);

// Moves chosen edges of window (own edges) onto chosen edges of reference
// (QVGUI_LEFT/RIGHT/TOP/BOTTOM each), the offset added to left and top and
// subtracted from right and bottom; without resize the size is kept. Bit
// 0x40 of either edge word repaints that window.
void QVGUIAlignWindowTo(HWND window, HWND reference, UINT referenceEdges, UINT ownEdges, BOOL resize,
                        const POINT* offset, UINT extraFlags = 0);
// Anchors the sides to the reference's window (or client) rectangle by
// distances or percentages (codes and values: left, top, right, bottom).
void QVGUIAnchorToWindow(HWND window, HWND reference, const UINT codes[4], UINT options, const int values[4],
                         UINT extraFlags = 0, const POINT* centreOffset = nullptr);
void QVGUIAnchorToClient(HWND window, HWND reference, const UINT codes[4], UINT options, const int values[4],
                         UINT extraFlags = 0, const POINT* centreOffset = nullptr);

// Replaces *region with the pixels of the picture, drawn at the area's size,
// that are not the key colour within the per-channel tolerance, in area
// coordinates (origin 0, 0). With margins only the border strips are scanned
// and the inner area is always part of the region. False when the region or
// picture is missing.
bool QVGUICreateWindowRegion(HRGN* region, const RECT& area, const RECT& margins, const CQV_DIB* picture,
                             COLORREF key, COLORREF tolerance);

}  // namespace rx
