/*
 * Gives the older controls their common window work: answering paint messages, loading and
 * recolouring resource pictures, filling backgrounds and reporting mouse moves. A bitmap from
 * CaptureParentPixels can be put into SkinBackground, from which FillSkinBackground copies it back
 * under a transparent control.
 */
#include "guikit/legacy/legacy_paint.h"

#include <string>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/old_meter.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

bool HandleSkinPaint(HWND window, UINT msg, const std::function<void(HDC, const RECT&)>& paint, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (msg != WM_PAINT) return false;
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without the pair Windows would keep sending
  // WM_PAINT.
  HDC dc = ::BeginPaint(window, &ps);
  paint(dc, ps.rcPaint);
  ::EndPaint(window, &ps);
  *result = 0;
  return true;
}

bool LoadSkinResourcePicture(UINT id, CDIB* into, bool recolour) {
  const std::string name = "#" + std::to_string(id);
  if (!into->LoadResource(name.c_str())) return false;
  const QVShellValues& shell = QVGetShellValues();
  if (recolour && (shell.flags4 & kQVFlags4ReplaceLightGrey))
    into->ModifyColours(3, 0xC0C0C0, shell.dialogFaceColour);
  return true;
}

HBITMAP CaptureParentPixels(HWND window, int width, int height) {
  HWND parent = window ? ::GetParent(window) : nullptr;
  if (!parent) return nullptr;
  RECT r{};
  ::GetWindowRect(window, &r);
  // The parent's DC counts from its client origin, so the window's screen corner is converted
  // first.
  POINT at{r.left, r.top};
  ::ScreenToClient(parent, &at);
  HDC parentDC = ::GetDC(parent);
  HDC memory = CreateCompatibleDC(parentDC);
  HBITMAP bitmap = CreateCompatibleBitmap(parentDC, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, parentDC, at.x, at.y, SRCCOPY);
  // The bitmap must leave the DC before the DC goes, as the caller receives it and later deletes
  // it.
  SelectObject(memory, old);
  DeleteDC(memory);
  ::ReleaseDC(parent, parentDC);
  return bitmap;
}

void FillSkinBackground(HDC dc, const RECT& client, const SkinBackground& background) {
  auto fill = [&](COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    ::FillRect(dc, &client, brush);
    DeleteObject(brush);
  };
  // Without a captured bitmap a transparent background falls through to the other choices.
  if (background.transparent && background.captured) {
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, background.captured);
    BitBlt(dc, 0, 0, client.right, client.bottom, from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
  } else if (background.black) {
    fill(0);
  } else if (background.grey) {
    fill(0x808080);
  } else if (background.image && background.image->HasBitmap()) {
    CDC cdc;
    cdc.Attach(dc);
    background.image->Draw(&cdc, 0, 0);
    cdc.Detach();
  } else {
    fill(0xC0C0C0);
  }
}

void PostSkinMouseMove(HWND window, int id, LPARAM mouseLParam) {
  HWND parent = window ? ::GetParent(window) : nullptr;
  if (!parent) return;
  // x goes into the high word, unlike in mouse messages: x = 5, y = -2 gives 0x0005FFFE. The mask
  // stops a negative y from overwriting x.
  const DWORD x = DWORD(GET_X_LPARAM(mouseLParam)), y = DWORD(GET_Y_LPARAM(mouseLParam));
  ::PostMessage(parent, WM_SKINCTRL_MOUSEMOVE, WPARAM(id), LPARAM(x << 16 | (y & 0xFFFF)));
}

}  // namespace rx
