/*
 * Draws a push button and a frame in the program's own colours over controls that a dialog
 * template already holds. Attach subclasses the dialog item and stores the look, so it must
 * succeed before any of the drawing matters. The button is then painted through DrawItem, which
 * layers face, bevel, caption and focus mark in that order, while the frame answers WM_PAINT
 * itself.
 */
#include "guikit/controls/color_controls.h"

#include "guikit/controls/gdi_helpers.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// One solid line from a up to (not including) b.
void Line(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) { QVDrawLine(dc, colour, x0, y0, x1, y1); }
void Fill(HDC dc, const RECT& r, COLORREF colour) { QVFillSolid(dc, r, colour); }

RECT Moved(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

}  // namespace

COLORREF ButtonFaceColour() { return ::GetSysColor(COLOR_BTNFACE); }

// The bevel is as thick as the system's 3D edge; where that metric is 2, DrawBevel draws two
// rings.
BOOL AttachDialogButton(CColorButton& button, UINT ctrlId, CWnd* dialog) {
  return button.Attach(ctrlId, dialog, ButtonFaceColour(), 0, 0xA0A0A0, ::GetSystemMetrics(SM_CXEDGE));
}

BOOL CColorButton::Attach(UINT ctrlId, CWnd* dialog, COLORREF face, COLORREF text, COLORREF spare, int bevel,
                          bool load, bool check) {
  if (dialog == nullptr || !SubclassDlgItem(ctrlId, dialog)) return FALSE;
  // The low four bits hold the button type and must be cleared first: BS_AUTO3STATE (6) merely
  // combined with BS_OWNERDRAW (0xB) would give 0xF, another type.
  ModifyStyle(0x0F, BS_OWNERDRAW);
  faceColour = face;
  // Attach overwrites the colours, so a different face for the checked state has to be set after
  // it.
  checkedFaceColour = face;
  textColour = text;
  spareColour = spare;
  bevelWidth = bevel;
  loadBitmaps = load;
  checked = check;
  commandId = ctrlId;
  return TRUE;
}

LRESULT CColorButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The zero high word is BN_CLICKED, so the parent sees an ordinary click. It is sent on the
    // second press, without waiting for the release.
    case WM_LBUTTONDBLCLK:
      // A double click counts as one more click.
      if (HWND parent = ::GetParent(m_hWnd)) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(commandId & 0xFFFF, 0), reinterpret_cast<LPARAM>(m_hWnd));
      }
      return 0;
    // The check state lives in the member `checked`; these messages neither report nor change it.
    case BM_GETCHECK:
    case BM_SETCHECK:
      return 0;
    default:
      return CBitmapButton::WindowProc(msg, wParam, lParam);
  }
}

// Draws abs(width) rings from the outside in; a negative width or a checked button swaps the
// colours for a sunken look, and 0 draws nothing. A single ring uses the button's own two colours.
// Thicker bevels compute greys that darken inwards: for width 2 the light ones are 255 and 223,
// the dark ones 127 and 85.
void CColorButton::DrawBevel(HDC dc, RECT r, int width) const {
  const int n = std::abs(width);
  for (int i = 0; i < n; ++i) {
    COLORREF light = lightColour, dark = shadowColour;
    if (n != 1) {
      const int l = (0xC0 + 63 / (i + 1)) & 0xFF;
      const int d = 255 / (i + 2);
      light = PALETTERGB(l, l, l);
      dark = PALETTERGB(d, d, d);
    }
    COLORREF topLeft = light, bottomRight = dark;
    if (width < 0 || checked) {
      topLeft = dark;
      bottomRight = (n >= 2 && i == n - 1) ? 0x010101 : light;
    }
    Line(dc, topLeft, r.left, r.top, r.right, r.top);
    Line(dc, topLeft, r.left, r.top, r.left, r.bottom);
    // Starting one pixel in leaves the shared top right and bottom left corners in the top-left
    // colour.
    Line(dc, bottomRight, r.left + 1, r.bottom - 1, r.right, r.bottom - 1);
    Line(dc, bottomRight, r.right - 1, r.top + 1, r.right - 1, r.bottom);
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
  }
}

void CColorButton::DrawCaption(HDC dc, RECT r, COLORREF colour) const {
  char text[512] = {};
  GetWindowText(text, sizeof text);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  // DT_VCENTER works only with DT_SINGLELINE, so wrapped text is measured and centred by hand. The
  // rectangle is moved, not shrunk, which keeps the measured wrap width: text of 60 by 26 in an 80
  // by 40 button moves by 10 and 7.
  if (::GetWindowLong(m_hWnd, GWL_STYLE) & BS_MULTILINE) {
    RECT measured = r;
    ::DrawText(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    RECT at = Moved(r, ((r.right - r.left) - (measured.right - measured.left)) / 2,
                    ((r.bottom - r.top) - (measured.bottom - measured.top)) / 2);
    ::DrawText(dc, text, -1, &at, DT_WORDBREAK);
  } else {
    ::DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  ::SetTextColor(dc, oldColour);
}

void CColorButton::DrawItem(DRAWITEMSTRUCT* dis) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  HDC dc = dis->hDC;
  const RECT r = dis->rcItem;
  const RECT focus{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
  const COLORREF face = checked ? checkedFaceColour : faceColour;
  Fill(dc, r, face);
  DrawBevel(dc, r, bevelWidth);
  if (!(dis->itemState & ODS_DISABLED)) DrawCaption(dc, r, textColour);
  if (dis->itemState & ODS_FOCUS) {
    ::DrawFocusRect(dc, &focus);
    if (dis->itemState & ODS_SELECTED) {
      // The normal look has been drawn by now, so the face is filled again; otherwise the caption
      // shifted by one pixel would show on top of the unshifted one.
      Fill(dc, r, face);
      DrawBevel(dc, r, -1);
      DrawCaption(dc, Moved(r, 1, 1), textColour);
      ::DrawFocusRect(dc, &focus);
    }
  } else if (dis->itemState & ODS_DISABLED) {
    // The white copy must come first: the grey text then covers it except for a rim at the lower
    // right, which gives the engraved look.
    DrawCaption(dc, Moved(r, 1, 1), 0xFFFFFF);
    DrawCaption(dc, r, 0x808080);
  }
}

CColoredFrame::~CColoredFrame() {
  // The dialog may have destroyed its items already, so the handle is checked before the window is
  // destroyed.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CColoredFrame::Attach(UINT ctrlId, CWnd* dialog, UINT style) {
  if (dialog == nullptr || !SubclassDlgItem(ctrlId, dialog)) return FALSE;
  owner = dialog;
  frameStyle = style;
  return TRUE;
}

// One style is drawn per call: separator wins over etched, etched over raised, and with none of
// these bits nothing is drawn.
void CColoredFrame::DrawFrame(HDC dc, const RECT& c, UINT style) {
  const int l = c.left, t = c.top, r = c.right, b = c.bottom;
  if (style & kFrameSeparator) {
    // The longer side sets the direction: 100 by 2 gives a horizontal line, 2 by 100 a vertical
    // one, and a square counts as vertical.
    if (r - l > b - t) {
      Line(dc, 0xFFFFFF, l, t, r + 1, t);
      Line(dc, 0x010101, l - 1, t - 1, r, t - 1);
    } else {
      Line(dc, 0xFFFFFF, l, t, l, b);
      Line(dc, 0x010101, l - 1, t - 1, l - 1, b);
    }
  } else if (style & kFrameEtched) {
    // Three nested outlines, each one pixel further out than the last.
    Line(dc, 0xC0C0C0, l, t + 6, r - 2, t + 6);
    Line(dc, 0xC0C0C0, l, t + 6, l, b - 2);
    Line(dc, 0xC0C0C0, l, b - 2, r - 2, b - 2);
    Line(dc, 0xC0C0C0, r - 2, t + 6, r - 2, b - 1);
    Line(dc, 0xFFFFFF, l - 1, t + 5, r - 1, t + 5);
    Line(dc, 0xFFFFFF, l - 1, t + 5, l - 1, b - 1);
    Line(dc, 0x808080, l - 1, b - 1, r - 1, b - 1);
    Line(dc, 0x808080, r - 1, t + 5, r - 1, b);
    Line(dc, 0xC0C0C0, l - 2, t + 4, r, t + 4);
    Line(dc, 0xC0C0C0, l - 2, t + 4, l - 2, b);
    Line(dc, 0x000000, l - 2, b, r, b);
    Line(dc, 0x000000, r, t + 4, r, b + 1);
  } else if (style & kFrameRaised) {
    Line(dc, 0xFFFFFF, l + 1, t + 7, r - 1, t + 7);
    Line(dc, 0xFFFFFF, l + 1, t + 7, l + 1, b - 2);
    Line(dc, 0xFFFFFF, l, b - 1, r, b - 1);
    Line(dc, 0xFFFFFF, r - 1, t + 7, r - 1, b - 1);
    // The dark outline comes after the white one and wins where they cross, as at the upper right
    // corner.
    Line(dc, 0x010101, l, t + 6, r - 2, t + 6);
    Line(dc, 0x010101, l, t + 6, l, b - 2);
    Line(dc, 0x010101, l, b - 2, r - 1, b - 2);
    Line(dc, 0x010101, r - 2, t + 6, r - 2, b - 2);
  }
}

LRESULT CColoredFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return CStatic::WindowProc(msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Only the lines are drawn; the static's own painting is skipped, so its text does not appear.
  DrawFrame(dc, client, frameStyle);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

}  // namespace rx
