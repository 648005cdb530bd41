/*
 * Paints a push button straight into a device context from one-pixel filled bars: the frame, the
 * face, the raised or pressed edges and then the text, each layer over the one before.
 */
#include "io/sctrl/button_face.h"

#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// FillRect leaves out the right and bottom edge, so the area is exactly width by height. Sizes of
// zero or less draw nothing, which lets the caller subtract margins unchecked: h - 4 is -1 for a
// button 3 high.
void Fill(HDC dc, int left, int top, int width, int height, COLORREF colour) {
  if (width <= 0 || height <= 0) return;
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, left + width, top + height};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

void Draw3DButtonFace(HDC dc, const RECT& rc, bool pressed, COLORREF face, const char* text) {
  if (!dc) return;
  const int l = rc.left, t = rc.top, w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The frame, each side a pixel short at both ends.
  Fill(dc, l + 1, t, w - 2, 1, frame);
  Fill(dc, l + 1, t + h - 1, w - 2, 1, frame);
  Fill(dc, l, t + 1, 1, h - 2, frame);
  Fill(dc, l + w - 1, t + 1, 1, h - 2, frame);
  Fill(dc, l + 1, t + 1, w - 2, h - 2, face == 0xFFFFFFFFu ? GetSysColor(COLOR_BTNFACE) : face);
  if (pressed) {
    Fill(dc, l + 1, t + 1, 1, h - 2, shadow);
    Fill(dc, l + 1, t + 1, w - 2, 1, shadow);
  } else {
    // The light bars stop short of the outer shadow: for w = 20 the top one covers columns 1 to
    // 17, with shadow in 18 and frame in 19.
    Fill(dc, l + 1, t + 1, 1, h - 3, light);
    Fill(dc, l + 1, t + 1, w - 3, 1, light);
    Fill(dc, l + w - 2, t + 1, 1, h - 2, shadow);
    Fill(dc, l + 1, t + h - 2, w - 2, 1, shadow);
    Fill(dc, l + w - 3, t + 2, 1, h - 4, shadow);
    Fill(dc, l + 2, t + h - 3, w - 4, 1, shadow);
  }
  if (text) {
    RECT r = rc;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

}  // namespace rx
