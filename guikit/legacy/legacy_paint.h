#pragma once
// What the older controls' window procedures share: painting through
// BeginPaint with the background left alone (they draw it themselves),
// resource pictures recoloured as the settings ask, and the mouse-move
// report to the parent.
//
// User-interface thread only.
#include <functional>

#include "platform/ui/wintypes.h"
#include "guikit/dib/dib.h"

namespace rx {

// Handles WM_PAINT (paint gets the DC and the paint rectangle) and
// WM_ERASEBKGND (nothing is erased). False for other messages.
bool HandleSkinPaint(HWND window, UINT msg, const std::function<void(HDC, const RECT&)>& paint, LRESULT* result);
// A "BITMAP" resource by number; with recolour the skins' light grey
// 0xC0C0C0 becomes the dialog face when bit 0x40000000 of "Flags4" is set.
bool LoadSkinResourcePicture(UINT id, CDIB* into, bool recolour);
// The parent's pixels under the window, width x height, in a new bitmap the
// caller deletes; null without a parent.
HBITMAP CaptureParentPixels(HWND window, int width, int height);
// The background of the older texts and displays into dc over the client
// rectangle, first match: the captured parent pixels (when transparent),
// black, grey 0x808080, the image at the origin, light grey.
struct SkinBackground {
  bool transparent = false;
  HBITMAP captured = nullptr;
  bool black = false;
  bool grey = false;
  CDIB* image = nullptr;  // null for none
};
void FillSkinBackground(HDC dc, const RECT& client, const SkinBackground& background);
// Posts WM_SKINCTRL_MOUSEMOVE (id; x in the high word, y in the low word).
void PostSkinMouseMove(HWND window, int id, LPARAM mouseLParam);

}  // namespace rx
