// "Button" (push, default push, check, three-state, radio, group box and
// owner-drawn buttons) and "Static".
#include <algorithm>
#include <string>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/gdi/icon_disabled.h"

namespace rx::ui::ctl {

namespace {

// What a button window has to remember beyond its style bits. The button type is not cached: it is
// read from GWL_STYLE at each use, so BM_SETSTYLE takes effect at once.
struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool tracking = false;  // the mouse went down on the button
  bool focus = false;
  bool spaceDown = false;
  bool rightTracking = false;  // the right button went down on a pen
  // Owned by whoever set it and never deleted here. A button has one slot, so a new icon displaces
  // a bitmap and the reverse; imageType says how to read the handle.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// The table is built on first use. ButtonProc drops a window's entry at WM_NCDESTROY, so a reused
// window handle does not inherit old state.
StateTable<ButtonState>& Buttons() {
  static StateTable<ButtonState> t;
  return t;
}

// The type is a number held in the masked bits, not a set of flags, so compare it with == and
// never test it with &.
DWORD TypeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

// Goes by type alone. Check boxes and radio buttons with BS_PUSHLIKE do not count, so painting
// tests that style separately.
bool IsPush(DWORD type) {
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
         type == BS_USERBUTTON || type == BS_OWNERDRAW;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE;
}
// A push-like three-state button stands in for a skinned button with a
// marked state (the pens): it reports right clicks as well.
bool TakesRightClicks(HWND hwnd) {
  const DWORD type = TypeOf(hwnd);
  return (type == BS_3STATE || type == BS_AUTO3STATE) && (GetWindowLongPtr(hwnd, GWL_STYLE) & BS_PUSHLIKE) != 0;
}

// The buffer has one place more than the text for the terminator, which the final resize cuts off:
// "Close" needs 6 characters and ends with size 5. An untitled window gives an empty string.
std::string TextOf(HWND hwnd) {
  const int n = GetWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Unchecks the other automatic radio buttons of the group (the siblings
// between the WS_GROUP marks around `hwnd`).
void UncheckGroupSiblings(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Walks back to the sibling that opens the group, or to the first sibling if none carries
  // WS_GROUP. For A(group) B C D(group) and a click on C, `first` becomes A.
  while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The next mark opens another group and ends this one. `first` is exempt because it normally
    // carries the mark itself; in the example A and B are cleared and the loop stops at D.
    if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
    if (h == hwnd) continue;
    char cls[32] = {};
    GetClassName(h, cls, sizeof cls);
    if (std::string(cls) != "Button") continue;
    // Going through BM_SETCHECK also takes WS_TABSTOP from the sibling and repaints it, and sends
    // the parent no BN_CLICKED for it.
    if (TypeOf(h) == BS_AUTORADIOBUTTON) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Common end of a mouse click, a Space press and BM_CLICK. Automatic types change their check mark
// before the parent hears of the click, so a BN_CLICKED handler that asks for the state gets the
// new one. For the other types the mark is left to the owner.
void Clicked(HWND hwnd) {
  const DWORD type = TypeOf(hwnd);
  ButtonState* s = Buttons().Get(hwnd);
  switch (type) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
      SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroupSiblings(hwnd);
      break;
    default:
      break;
  }
  // Comes last because the handler may destroy the button; the state pointer must not be used
  // after it.
  NotifyParent(hwnd, BN_CLICKED);
}

// Repaints only on a real change, so a drag inside the button or a repeating Space key does not
// invalidate it again and again.
void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A radio button gets a circle, with a dot only when checked. Other types get a sunken box whose
// tick also appears in the indeterminate state, on a grey face. The pen and brushes are stock or
// system objects, so they are selected out but not deleted.
void DrawCheckMark(HDC dc, const RECT& box, WPARAM check, bool radio) {
  HBRUSH white = GetSysColorBrush(COLOR_WINDOW);
  HBRUSH dark = GetSysColorBrush(COLOR_WINDOWTEXT);
  if (radio) {
    HGDIOBJ oldBrush = SelectObject(dc, white);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check == BST_CHECKED) {
      SelectObject(dc, dark);
      // With the 13-pixel box PaintButton passes, the inset of 4 on each side leaves a dot 5
      // pixels across.
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return;
  }
  RECT r = box;
  FillRect(dc, &r, check == BST_INDETERMINATE ? GetSysColorBrush(COLOR_BTNFACE) : white);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  if (check != BST_UNCHECKED) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const int x = box.left + 3;
    const int y = box.top + (box.bottom - box.top) / 2;
    // Two passes, one pixel apart, give the tick its thickness. For a box from 0,0 to 13,13 the
    // first runs (3,5), (5,7), (10,3).
    for (int i = 0; i < 2; ++i) {
      MoveToEx(dc, x, y - 1 + i, nullptr);
      LineTo(dc, x + 2, y + 1 + i);
      LineTo(dc, box.right - 3, box.top + 3 + i);
    }
    SelectObject(dc, oldPen);
  }
}

// Stays 0 by 0 when the handle cannot be queried, so the caller's layout still works with it.
SIZE ImageSize(HANDLE image, UINT type) {
  SIZE size{0, 0};
  if (type == IMAGE_ICON) {
    ICONINFO ii{};
    if (!GetIconInfo(static_cast<HICON>(image), &ii)) return size;
    BITMAP b{};
    if (GetObject(ii.hbmColor != nullptr ? ii.hbmColor : ii.hbmMask, sizeof b, &b) != 0) size = SIZE{b.bmWidth, b.bmHeight};
    // GetIconInfo creates new bitmaps for its caller, so both must be deleted here or each repaint
    // would leak them.
    DeleteObject(ii.hbmMask);
    if (ii.hbmColor != nullptr) DeleteObject(ii.hbmColor);
    return size;
  }
  BITMAP b{};
  if (GetObject(static_cast<HBITMAP>(image), sizeof b, &b) != 0) size = SIZE{b.bmWidth, b.bmHeight};
  return size;
}

// `size` matters only for bitmaps, since an icon is drawn at its own size. `enabled` matters only
// for icons: a bitmap looks the same on a disabled button.
void DrawImage(HDC dc, HANDLE image, UINT type, int x, int y, SIZE size, bool enabled) {
  if (type == IMAGE_ICON) {
    if (enabled) DrawIconEx(dc, x, y, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
    else rx::ui::gdi::DrawIconDisabled(dc, x, y, static_cast<HICON>(image), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, static_cast<HBITMAP>(image));
  BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before that is deleted, because it belongs to the caller
  // and can be selected into only one DC at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// A push button's picture (BM_SETIMAGE) and caption as one centred block,
// the picture first; BS_ICON and BS_BITMAP buttons show the picture alone.
void PaintImageAndText(HDC dc, const RECT& t, int shift, const ButtonState& s, const std::string& text, DWORD style,
                       bool enabled) {
  const SIZE image = ImageSize(s.image, s.imageType);
  const bool alone = (style & (BS_ICON | BS_BITMAP)) != 0 || text.empty();
  SIZE caption{0, 0};
  if (!alone) {
    RECT measure{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing, and with the font now in the DC, so the caller must
    // have selected the button's font already.
    DrawText(dc, text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    caption = SIZE{measure.right - measure.left, measure.bottom - measure.top};
  }
  const int gap = alone ? 0 : 4;
  const int block = image.cx + gap + caption.cx;
  // A 16-pixel picture with a 40-pixel caption makes a block of 60; in a client 100 wide the
  // picture starts at 20 and the caption at 40. If the block is too wide, the max keeps the
  // picture at the left edge and the caption loses its end.
  const int x = t.left + std::max(0, ((t.right - t.left) - block) / 2) + shift;
  const int y = t.top + ((t.bottom - t.top) - image.cy) / 2 + shift;
  DrawImage(dc, s.image, s.imageType, x, y, image, enabled);
  if (alone) return;
  RECT r{x + image.cx + gap, t.top + shift, t.right, t.bottom + shift};
  DrawText(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Owner-drawn buttons are handed to the parent first and return early. The rest share the font and
// colour setup, then split into group boxes, push-like buttons, and boxes or circles with a label.
void PaintButton(HWND hwnd, HDC dc) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  const DWORD type = style & BS_TYPEMASK;
  ButtonState* s = Buttons().Get(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                    (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    // The owner draws with the DC as the button hands it over: with the
    // button's own font in it, as for every other kind, so a caption the
    // owner draws matches its neighbours instead of the DC's leftover font.
    HGDIOBJ ownerFont = SelectObject(dc, FontOf(hwnd));
    // With no window to notify, nothing is drawn at all; the button has no fallback picture.
    if (HWND parent = NotifyTarget(hwnd))
      SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    SelectObject(dc, ownerFont);
    return;
  }
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  const UINT colorMsg = IsPush(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
  HBRUSH br = CtlColor(hwnd, dc, colorMsg);
  SetBkMode(dc, TRANSPARENT);
  // Has to follow CtlColor, which is given the DC and may change its text colour: a disabled
  // button ends up grey in any case.
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::string text = TextOf(hwnd);
  if (type == BS_GROUPBOX) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT frame = rc;
    // Lowers the top edge to the middle of the caption line: with a 16-pixel font the frame starts
    // at 8.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE sz;
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
      // The strip behind the caption is 4 pixels wider than the text, 2 on each side once `left`
      // has moved. A 40-pixel caption clears 8 to 52 and is drawn from 10. Filling it interrupts
      // the frame, so this must follow DrawEdge.
      RECT t{8, 0, 8 + sz.cx + 4, tm.tmHeight};
      if (br) FillRect(dc, &t, br);
      t.left += 2;
      DrawText(dc, text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE);
    }
  } else if (IsPush(type) || (style & BS_PUSHLIKE)) {
    // A half-checked push-like button is down on a light face, so that it
    // reads apart from both the checked and the unchecked one.
    const bool half = s->check == BST_INDETERMINATE && !s->pushed;
    FillRect(dc, &rc, half ? GetSysColorBrush(COLOR_3DHILIGHT) : br ? br : GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    const bool down = s->pushed || s->check == BST_CHECKED || half;
    // A default button has a dark outline; the raised or sunken edge moves one pixel inwards so as
    // not to cover it.
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
      edge.left += 1;
      edge.top += 1;
      edge.right -= 1;
      edge.bottom -= 1;
    }
    DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT t = rc;
    if (down) {
      t.left += 1;
      t.top += 1;
    }
    // Gets the unshifted `rc` with the shift as a separate argument; passing `t` would move the
    // content twice.
    if (s->image != nullptr) PaintImageAndText(dc, rc, down ? 1 : 0, *s, text, style, enabled);
    else DrawText(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focus) {
      RECT f{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
      DrawFocusRect(dc, &f);
    }
  } else {
    if (br) FillRect(dc, &rc, br);
    const int box = 13;
    const bool leftText = style & BS_LEFTTEXT;
    // Centres the 13-pixel box: in a client 20 high it starts at 3.
    const int top = (rc.bottom - rc.top - box) / 2;
    RECT b = leftText ? RECT{rc.right - box, top, rc.right, top + box}
                      : RECT{rc.left, top, rc.left + box, top + box};
    DrawCheckMark(dc, b, s->check, IsRadio(type));
    RECT t = leftText ? RECT{rc.left, rc.top, rc.right - box - 4, rc.bottom}
                      : RECT{rc.left + box + 4, rc.top, rc.right, rc.bottom};
    // DT_VCENTER works only together with DT_SINGLELINE, so a wrapping label starts at the top.
    const UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    DrawText(dc, text.c_str(), -1, &t, fmt);
    if (s->focus) {
      SIZE sz;
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
      RECT f{t.left - 1, (rc.bottom - sz.cy) / 2 - 1, t.left + sz.cx + 1,
             (rc.bottom + sz.cy) / 2 + 1};
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
}

// The dialog manager steers by these codes. They let it move the default outline between push
// buttons and treat radio buttons as a group for the arrow keys, while a group box is passed over
// like a label.
LRESULT ButtonDlgCode(HWND hwnd) {
  const DWORD type = TypeOf(hwnd);
  switch (type) {
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON:
    case BS_OWNERDRAW:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

bool InsideClient(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // While the mouse is captured the pointer may be left of or above the window. These macros keep
  // the sign, where LOWORD would turn -1 into 65535.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

}  // namespace

// A group box is drawn as a frame with its text, and the controls it holds
// lie under it (a dialog's first control is its topmost). Its window takes
// the shape of what it draws, so that what lies inside shows through it.
void ShapeGroupBox(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HDC dc = GetDC(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
  constexpr int kEdge = 2;  // the etched edge's width
  HRGN outline = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
  // A box too small to have an inside keeps its full rectangle as its shape.
  if (rc.right - rc.left > 2 * kEdge && rc.bottom - rc.top > tm.tmHeight + kEdge) {
    // For 200 by 100 with a 16-pixel font the hole is 2,16 to 198,98. That leaves the caption
    // strip on top and a 2-pixel border on the other sides.
    HRGN inside = CreateRectRgn(rc.left + kEdge, rc.top + tm.tmHeight, rc.right - kEdge, rc.bottom - kEdge);
    CombineRgn(outline, outline, inside, RGN_DIFF);
    DeleteObject(inside);
  }
  // The system owns the region once it is set, so it must not be deleted or used here afterwards.
  SetWindowRgn(hwnd, outline, TRUE);
}

// Cases that `return` finish the message; those that `break` go on to ControlDefProc, which also
// gets whatever is not listed.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT:
      if (TypeOf(hwnd) == BS_GROUPBOX) {
        // The default handling goes first, so that the new font or size is in place when the shape
        // is measured from it.
        const LRESULT r = ControlDefProc(hwnd, msg, wParam, lParam);
        ShapeGroupBox(hwnd);
        return r;
      }
      break;
    case WM_NCDESTROY:
      Buttons().Drop(hwnd);
      break;
    case WM_GETDLGCODE:
      return ButtonDlgCode(hwnd);
    case WM_NCHITTEST:
      // Lets the mouse through to the windows the frame surrounds.
      if (TypeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND:
      // Claims the erase as done, since PaintButton fills the background itself and a separate
      // erase would flicker.
      return 1;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd](HDC dc) { PaintButton(hwnd, dc); });
    case WM_SETFOCUS:
      Buttons().Get(hwnd)->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLongPtr(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      ButtonState* s = Buttons().Get(hwnd);
      s->focus = false;
      // Forgetting the Space press means that releasing the key after the focus has gone does not
      // click.
      s->spaceDown = false;
      SetPushed(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLongPtr(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
      ButtonState* s = Buttons().Get(hwnd);
      SetFocus(hwnd);
      SetCapture(hwnd);
      // WM_CAPTURECHANGED clears this flag, so it is set only after the calls that move focus and
      // capture.
      s->tracking = true;
      SetPushed(hwnd, s, true);
      // The second press is also tracked as an ordinary one, so its release sends a further
      // BN_CLICKED after the double-click notice.
      if (msg == WM_LBUTTONDBLCLK && (IsRadio(TypeOf(hwnd)) || TypeOf(hwnd) == BS_OWNERDRAW ||
                                      (GetWindowLongPtr(hwnd, GWL_STYLE) & BS_NOTIFY)))
        NotifyParent(hwnd, BN_DOUBLECLICKED);
      return 0;
    }
    case WM_MOUSEMOVE: {
      ButtonState* s = Buttons().Get(hwnd);
      // Dragging off the button lets it up and dragging back presses it again; the release decides
      // whether it counts.
      if (s->tracking) SetPushed(hwnd, s, InsideClient(hwnd, lParam));
      return 0;
    }
    case WM_LBUTTONUP: {
      ButtonState* s = Buttons().Get(hwnd);
      if (!s->tracking) return 0;
      // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise treat the press as
      // cancelled. The click comes after the release, so a handler that opens a dialog does not
      // run with the mouse still captured.
      s->tracking = false;
      const bool inside = InsideClient(hwnd, lParam);
      SetPushed(hwnd, s, false);
      ReleaseCapture();
      if (inside) Clicked(hwnd);
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (!TakesRightClicks(hwnd)) break;
      SetCapture(hwnd);
      Buttons().Get(hwnd)->rightTracking = true;
      return 0;
    case WM_RBUTTONUP: {
      ButtonState* s = Buttons().Get(hwnd);
      if (!s->rightTracking) break;
      s->rightTracking = false;
      ReleaseCapture();
      if (InsideClient(hwnd, lParam)) NotifyParent(hwnd, BN_RIGHTCLICKED);
      return 0;
    }
    case WM_CAPTURECHANGED: {
      // Losing the capture to another window abandons either press without a click.
      ButtonState* s = Buttons().Get(hwnd);
      s->rightTracking = false;
      if (s->tracking) {
        s->tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        ButtonState* s = Buttons().Get(hwnd);
        // The click waits for the key to come up. Auto-repeat sends this message again, which
        // changes nothing.
        s->spaceDown = true;
        SetPushed(hwnd, s, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        ButtonState* s = Buttons().Get(hwnd);
        // The key went down elsewhere, or the focus was lost in between, so this release is not a
        // click.
        if (!s->spaceDown) return 0;
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
        Clicked(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;
      break;
    case BM_CLICK:
      // Does the click directly, without showing the button pressed. A disabled button ignores it.
      if (IsWindowEnabled(hwnd) && TypeOf(hwnd) != BS_GROUPBOX) Clicked(hwnd);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(Buttons().Get(hwnd)->check);
    case BM_SETCHECK: {
      const DWORD type = TypeOf(hwnd);
      if (!IsCheck(type) && !IsRadio(type) &&
          !(GetWindowLongPtr(hwnd, GWL_STYLE) & BS_PUSHLIKE))
        return 0;
      ButtonState* s = Buttons().Get(hwnd);
      // Reduces any value to one the type can show: 3 becomes checked, and so does indeterminate
      // on a button that is not three-state.
      WPARAM v = wParam & 3;
      if (v == 3 || (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
        v = BST_CHECKED;
      if (s->check != v) {
        s->check = v;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      // A checked radio button is the one the Tab key reaches in its group.
      if (IsRadio(type)) {
        LONG_PTR st = GetWindowLongPtr(hwnd, GWL_STYLE);
        SetWindowLongPtr(hwnd, GWL_STYLE, v == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~LONG_PTR{WS_TABSTOP}));
      }
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState* s = Buttons().Get(hwnd);
      // The check value fills the low bits and the flags sit above it: checked, pushed and focused
      // gives 1 + 4 + 8 = 13.
      return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) |
                                  (s->focus ? BST_FOCUS : 0));
    }
    case BM_SETSTATE:
      // Changes the look only; the parent is not notified and the check mark stays.
      SetPushed(hwnd, Buttons().Get(hwnd), wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG_PTR st = GetWindowLongPtr(hwnd, GWL_STYLE);
      const LONG_PTR mask = 0xFFFF;
      // Replaces the low 16 bits, where the BS_ styles are, and keeps window styles such as
      // WS_TABSTOP and WS_GROUP. BS_NOTIFY is in the low half, so the sender must include it again
      // to keep it.
      SetWindowLongPtr(hwnd, GWL_STYLE, (st & ~mask) | (static_cast<LONG_PTR>(wParam) & mask));
      if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_SETIMAGE: {
      ButtonState* s = Buttons().Get(hwnd);
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      // The old handle is returned only if it is of the same kind. A caller replacing a bitmap by
      // an icon gets null and has to remember the bitmap itself in order to free it.
      HANDLE old = s->imageType == wParam ? s->image : nullptr;
      s->image = reinterpret_cast<HANDLE>(lParam);
      s->imageType = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: {
      const ButtonState* s = Buttons().Get(hwnd);
      return s->imageType == wParam ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

// ---- Static ------------------------------------------------------------------------------

namespace {

// Holds no image kind: PaintStatic takes the handle for a bitmap or an icon by the window's style,
// so the two must agree. The handle is not deleted here.
struct StaticState {
  HANDLE image = nullptr;
};

StateTable<StaticState>& Statics() {
  static StateTable<StaticState> t;
  return t;
}

void PaintStatic(HWND hwnd, HDC dc) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  const DWORD type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    HGDIOBJ ownerFont = SelectObject(dc, FontOf(hwnd));  // as for an owner-drawn button
    if (HWND parent = NotifyTarget(hwnd))
      SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    SelectObject(dc, ownerFont);
    return;
  }
  // These shapes use fixed system colours and return before the parent is asked for a brush.
  switch (type) {
    case SS_BLACKRECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYRECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
      return;
    case SS_WHITERECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      return;
    case SS_BLACKFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
      return;
    case SS_WHITEFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      return;
    case SS_ETCHEDHORZ:
      DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP);
      return;
    case SS_ETCHEDVERT:
      DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT);
      return;
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
      return;
    default:
      break;
  }
  HBRUSH br = CtlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  if (br) FillRect(dc, &rc, br);
  // Picture types never show their text; without an image, or for a metafile, only the background
  // appears.
  if (type == SS_BITMAP || type == SS_ICON || type == SS_ENHMETAFILE) {
    HANDLE img = Statics().Get(hwnd)->image;
    if (type == SS_BITMAP && img) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(img));
      BITMAP bm{};
      GetObject(static_cast<HGDIOBJ>(img), sizeof bm, &bm);
      int x = 0, y = 0;
      // A 32-pixel bitmap in a client 100 wide starts at 34. For one larger than the client the
      // offset is negative, which crops it evenly on both sides.
      if (style & SS_CENTERIMAGE) {
        x = (rc.right - bm.bmWidth) / 2;
        y = (rc.bottom - bm.bmHeight) / 2;
      }
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    } else if (type == SS_ICON && img) {
      DrawIcon(dc, 0, 0, static_cast<HICON>(img));
    }
    return;
  }
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::string text = TextOf(hwnd);
  UINT fmt = DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
  else fmt |= DT_WORDBREAK;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // Vertical centring needs a single line, so this takes back the word wrap chosen above.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // SS_WORDELLIPSIS is the other two styles' bits combined, so the whole field is compared; a
  // plain & test would take it for SS_ENDELLIPSIS.
  if ((style & SS_WORDELLIPSIS) == SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  else if ((style & SS_WORDELLIPSIS) == SS_PATHELLIPSIS) fmt |= DT_PATH_ELLIPSIS;
  else if ((style & SS_WORDELLIPSIS) == SS_WORDELLIPSIS) fmt |= DT_WORD_ELLIPSIS;
  DrawText(dc, text.c_str(), -1, &rc, fmt);
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  switch (msg) {
    case WM_NCDESTROY:
      Statics().Drop(hwnd);
      break;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse goes to what lies beneath, so a label does not block clicks.
      if (!(style & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd](HDC dc) { PaintStatic(hwnd, dc); });
    case WM_ENABLE:
      if (style & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      break;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      StaticState* s = Statics().Get(hwnd);
      HANDLE old = s->image;
      // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam. The previous handle is
      // returned for the caller to free.
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(Statics().Get(hwnd)->image);
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
