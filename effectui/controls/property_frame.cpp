/*
 * Takes over a static item of a dialog and replaces its painting with six one-pixel lines, leaving
 * every other message to CStatic.
 */
#include "effectui/controls/property_frame.h"

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

CMBProperty::~CMBProperty() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

int CMBProperty::Attach(UINT controlId, CWnd* dialog, int value) {
  if (dialog == nullptr || !SubclassDlgItem(controlId, dialog)) return 0;
  dialog_ = dialog;
  value_ = value;
  return 1;
}

// LineTo leaves out its end pixel. For a client area of 100 by 50 the outer bottom line covers x 0
// to 97 at y 48, and the outer right line, y 6 to 48 at x 98, fills the corner.
void CMBProperty::PaintFrame(HDC dc, const RECT& c) {
  const int l = c.left, t = c.top, r = c.right, b = c.bottom;
  struct Line {
    int x0, y0, x1, y1;
    COLORREF colour;
  } const lines[] = {
      {l, b - 2, r - 2, b - 2, RGB(1, 1, 1)},         {l + 1, b - 3, r - 3, b - 3, RGB(100, 100, 100)},
      {r - 2, t + 6, r - 2, b - 1, RGB(1, 1, 1)},     {r - 3, t + 6, r - 3, b - 2, RGB(100, 100, 100)},
      {l, t + 5, l, b - 2, RGB(255, 255, 255)},       {l + 1, t + 5, r - 2, t + 5, RGB(255, 255, 255)},
  };
  for (const Line& line : lines) {
    HPEN pen = CreatePen(PS_SOLID, 1, line.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, line.x0, line.y0, nullptr);
    LineTo(dc, line.x1, line.y1);
    // The old pen goes back first, because a pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

LRESULT CMBProperty::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    PaintFrame(dc, client);
    ::EndPaint(GetSafeHwnd(), &ps);
    return 0;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}
