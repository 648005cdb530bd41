// The toolbar control: a row of image buttons that send WM_COMMAND to the
// parent, with check and drop-down buttons, image strips, wrapping onto more
// rows and the customise notifications.
#include "platform/ui/ctl/toolbar.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/gdi/geometry.h"

namespace rx::ui::ctl {

namespace {

// Keeps one state record per toolbar window and answers the toolbar messages from it. Layout works
// out the button rectangles afresh at each call, and painting, hit testing and TB_GETITEMRECT
// share it, so what is drawn and what can be clicked agree. Mouse messages turn a point into a
// button index, and that index drives the pressed look, the notifications and the tooltip. Such
// indices hold only until the button list changes, so deleting or customising resets them.
// Notifications run the parent's code synchronously, which may change or even destroy the toolbar
// before they return.
constexpr int kSeparatorWidth = 8;
constexpr int kDropArrowWidth = 12;
// Catalogues longer than this are taken as a parent that never says FALSE.
constexpr int kMaxCatalogue = 1024;

// One bitmap added by TB_ADDBITMAP, holding its images side by side. The strips cover consecutive
// index ranges: after strips of 10 and 5 images, the second has first 10 and count 5, so image 12
// is its third picture. Only the handle is kept and nothing here deletes the bitmap, so it has to
// outlive its use by the toolbar.
struct Strip {
  HBITMAP bitmap = nullptr;
  int first = 0;  // index of its first image
  int count = 0;
};

struct ToolbarState {
  std::vector<TBBUTTON> buttons;
  std::vector<Strip> strips;
  // Total over all strips, and so the first index of the next strip.
  int images = 0;
  SIZE button{24, 22};
  SIZE bitmap{16, 15};
  DWORD exStyle = 0;
  int pressed = -1;  // index held by the mouse
  // -1 stands for no button, here as in `pressed`.
  int hot = -1;      // index under the pointer
  std::string tip;   // the owner's answer for the button under the pointer
  HWND tipWindow = nullptr;  // the tooltip that shows it (TBSTYLE_TOOLTIPS)
  UINT_PTR tipTool = 0;      // its one tool: the button under the pointer
};

StateTable<ToolbarState>& Toolbars() {
  static StateTable<ToolbarState> t;
  return t;
}

// Empty until SetToolbarCustomizer fills it; Customize tests for that and runs the built-in dialog
// instead.
ToolbarCustomizer& Customizer() {
  static ToolbarCustomizer c;
  return c;
}

// A drop-down button with a drawn arrow: the arrow opens its menu, the
// rest of the button is a plain button. Without the arrow the whole
// button opens the menu.
bool HasDropArrow(const ToolbarState* s, const TBBUTTON& b) {
  return (b.fsStyle & TBSTYLE_DROPDOWN) != 0 && (s->exStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
}

// For a separator iBitmap is a width in pixels and not an image index; zero or less takes the
// default. A normal button of 24 pixels grows to 36 when it has a drawn arrow.
int ButtonWidth(const ToolbarState* s, const TBBUTTON& b) {
  if (b.fsStyle & TBSTYLE_SEP) return b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth;
  int w = s->button.cx;
  if (HasDropArrow(s, b)) w += kDropArrowWidth;
  return w;
}

// Button rectangles in client coordinates; hidden buttons get empty ones.
// A wrapping toolbar starts a new row where the next button would cross
// the right edge, and after every button marked TBSTATE_WRAP.
std::vector<RECT> Layout(HWND hwnd, const ToolbarState* s, int* rows = nullptr) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool wrap = (GetWindowLong(hwnd, GWL_STYLE) & TBSTYLE_WRAPABLE) != 0;
  std::vector<RECT> out(s->buttons.size());
  int x = 0, y = 0, n = 1;
  for (size_t i = 0; i < s->buttons.size(); ++i) {
    const TBBUTTON& b = s->buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) {
      // A hidden button takes no room, and because the loop goes on at once, its TBSTATE_WRAP has
      // no effect either.
      out[i] = RECT{x, y, x, y};
      continue;
    }
    const int w = ButtonWidth(s, b);
    // In a client area 60 wide, buttons of 24 sit at 0 and 24; the third would end at 72 and so
    // moves to the next row. The test x > 0 keeps a button wider than the window from leaving an
    // empty row before it. A separator doesn't open a row but may run past the edge.
    if (wrap && x > 0 && x + w > rc.right && !(b.fsStyle & TBSTYLE_SEP)) {
      x = 0;
      y += s->button.cy;
      ++n;
    }
    out[i] = RECT{x, y, x + w, y + s->button.cy};
    x += w;
    // This break applies without TBSTYLE_WRAPABLE too. On the last button it is ignored, or
    // TB_GETROWS would count an empty row.
    if ((b.fsState & TBSTATE_WRAP) && i + 1 < s->buttons.size()) {
      x = 0;
      y += s->button.cy;
      ++n;
    }
  }
  if (rows) *rows = n;
  return out;
}

// Index of the button at a client point, or -1. Separators are skipped, and hidden buttons can't
// match because PtInRect finds no point in an empty rectangle. Disabled buttons are found, so
// callers that care must test TBSTATE_ENABLED.
int HitTest(HWND hwnd, const ToolbarState* s, POINT pt) {
  const auto rects = Layout(hwnd, s);
  for (size_t i = 0; i < rects.size(); ++i)
    if (!(s->buttons[i].fsStyle & TBSTYLE_SEP) && PtInRect(&rects[i], pt)) return static_cast<int>(i);
  return -1;
}

// Turns a command id into an index, -1 if there is none. Separators are passed over whatever their
// idCommand holds, and the first of several buttons with the same id wins.
int IndexOf(const ToolbarState* s, WPARAM id) {
  for (size_t i = 0; i < s->buttons.size(); ++i)
    if (!(s->buttons[i].fsStyle & TBSTYLE_SEP) && s->buttons[i].idCommand == static_cast<int>(id))
      return static_cast<int>(i);
  return -1;
}

// Sets or clears `bit` of the button with command id `id`; FALSE without one.
LRESULT SetStateBit(HWND hwnd, ToolbarState* s, WPARAM id, BYTE bit, bool on) {
  const int i = IndexOf(s, id);
  if (i < 0) return FALSE;
  BYTE& st = s->buttons[i].fsState;
  const BYTE old = st;
  st = on ? static_cast<BYTE>(st | bit) : static_cast<BYTE>(st & ~bit);
  // Setting a bit to the value it already has costs no repaint, yet the message still reports
  // success.
  if (old != st) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Finds the strip whose range holds the image and copies that cell. With strips of 10 and 5 images
// 16 pixels wide, image 12 is read from x = 32 of the second bitmap. An index in no strip draws
// nothing.
void DrawImage(HDC dc, const ToolbarState* s, int image, int x, int y) {
  for (const Strip& st : s->strips) {
    if (image < st.first || image >= st.first + st.count) continue;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, st.bitmap);
    BitBlt(dc, x, y, s->bitmap.cx, s->bitmap.cy, mem, (image - st.first) * s->bitmap.cx, 0, SRCCOPY);
    // The strip's bitmap must leave the memory DC before the DC goes, as a bitmap can be selected
    // into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
}

// A disabled button's picture as the system draws one: its drawn (not
// light) pixels etched into the face, in the shadow colour with the
// highlight one pixel below and right; the light parts and the background
// become the face.
void DrawDisabledImage(HDC dc, const ToolbarState* s, int image, int x, int y) {
  const int w = s->bitmap.cx, h = s->bitmap.cy;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // One pixel larger each way than the picture, since the highlight is drawn shifted by one.
  RECT area{x, y, x + w + 1, y + h + 1};
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  for (const Strip& st : s->strips) {
    if (image < st.first || image >= st.first + st.count) continue;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, st.bitmap);
    const int left = (image - st.first) * w;
    // The pixels are all read into a mask first, because the picture is then drawn from it twice.
    std::vector<bool> ink(static_cast<size_t>(w) * h, false);
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < w; ++px) {
        const COLORREF c = GetPixel(mem, left + px, py);
        // Weighted brightness from 0 to 255, the weights adding up to 100. Pure red gives 76 and
        // counts as drawn; yellow gives 226 and counts as light.
        const int light = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        ink[static_cast<size_t>(py * w + px)] = c != face && light < 192;
      }
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    // Highlight first, shadow second: where the shifted highlight of one pixel meets the shadow of
    // its neighbour, the shadow has to stay on top.
    for (const auto& [dx, colour] : {std::pair{1, GetSysColor(COLOR_BTNHIGHLIGHT)}, std::pair{0, GetSysColor(COLOR_BTNSHADOW)}}) {
      for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
          if (ink[static_cast<size_t>(py * w + px)]) SetPixel(dc, x + px + dx, y + py + dx, colour);
        }
      }
    }
    return;
  }
}

// Draws from the state bits alone, so changing a bit and invalidating the window is enough to
// update a button. Pressed and checked buttons look sunken, others raised; on a flat toolbar only
// the hot button gets the raised edge.
void Paint(HWND hwnd, HDC dc, const ToolbarState* s) {
  const auto rects = Layout(hwnd, s);
  const bool flat = (GetWindowLong(hwnd, GWL_STYLE) & TBSTYLE_FLAT) != 0;
  for (size_t i = 0; i < s->buttons.size(); ++i) {
    const TBBUTTON& b = s->buttons[i];
    RECT r = rects[i];
    if ((b.fsState & TBSTATE_HIDDEN) || r.right <= r.left) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      RECT line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      continue;
    }
    const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    if (b.fsState & TBSTATE_CHECKED) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    if (down)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (!flat || static_cast<int>(i) == s->hot)
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    // A sunken button's picture and arrow move one pixel right and down, which makes it look
    // pushed in.
    const int off = down ? 1 : 0;
    // Centred in the plain button width and not in r, so a drop-down arrow doesn't shift the
    // picture. A 16-pixel image in a 24-pixel button starts 4 pixels in.
    const int x = r.left + (s->button.cx - s->bitmap.cx) / 2 + off;
    const int y = r.top + (s->button.cy - s->bitmap.cy) / 2 + off;
    if (b.fsState & TBSTATE_ENABLED) {
      DrawImage(dc, s, b.iBitmap, x, y);
    } else {
      DrawDisabledImage(dc, s, b.iBitmap, x, y);
    }
    if (HasDropArrow(s, b)) {
      // The arrow part: a small downward triangle right of the picture.
      const int ax = r.right - kDropArrowWidth / 2 - 3 + off, ay = (r.top + r.bottom) / 2 - 1 + off;
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
      HGDIOBJ old = SelectObject(dc, pen);
      // LineTo leaves out its end point, so the three rows are 5, 3 and 1 pixels long.
      for (int row = 0; row < 3; ++row) {
        MoveToEx(dc, ax + row, ay + row, nullptr);
        LineTo(dc, ax + 5 - row, ay + row);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
}

// Carries the command id in iItem, unlike the customise notifications, where iItem is an index. An
// index out of range leaves the button fields unfilled.
NMTOOLBAR NotifyFor(const ToolbarState* s, int index) {
  NMTOOLBAR nm;
  if (index >= 0 && index < static_cast<int>(s->buttons.size())) {
    nm.iItem = s->buttons[index].idCommand;
    nm.tbButton = s->buttons[index];
  }
  return nm;
}

// TB_CUSTOMIZE: the adjust notifications around the customiser. The
// parent's catalogue is read until it answers FALSE.
void Customize(HWND hwnd, ToolbarState* s) {
  NMHDR begin;
  NotifyParentEx(hwnd, &begin, TBN_BEGINADJUST);
  std::vector<TBBUTTON> catalogue;
  std::vector<std::string> texts;
  for (int i = 0; i < kMaxCatalogue; ++i) {
    char text[128] = {};
    NMTOOLBAR nm;
    nm.iItem = i;
    nm.pszText = text;
    nm.cchText = static_cast<int>(sizeof text);
    if (!NotifyParentEx(hwnd, &nm.hdr, TBN_GETBUTTONINFO)) break;
    catalogue.push_back(nm.tbButton);
    // Ends the text even if the parent filled the whole buffer. One text is stored for each
    // catalogue entry, so both lists share their indices.
    text[sizeof text - 1] = 0;
    texts.emplace_back(text);
  }
  // The customiser edits a copy; the toolbar keeps its own list unless a change is reported.
  std::vector<TBBUTTON> buttons = s->buttons;
  const bool changed = Customizer() ? Customizer()(hwnd, catalogue, &buttons)
                                    : RunCustomizeDialog(hwnd, catalogue, texts, &buttons);
  if (changed) {
    // The state table may not hold the toolbar any more if the customiser
    // destroyed it.
    if (ToolbarState* live = Toolbars().Find(hwnd)) {
      live->buttons = std::move(buttons);
      // Both indices pointed into the list just replaced.
      live->pressed = live->hot = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR change;
      NotifyParentEx(hwnd, &change, TBN_TOOLBARCHANGE);
    }
  }
  // The customiser or the parent may have destroyed the toolbar, and then no closing notification
  // is sent.
  if (!IsWindow(hwnd)) return;
  NMHDR end;
  NotifyParentEx(hwnd, &end, TBN_ENDADJUST);
}

// Asks the owner for the text with a synchronous TTN_GETDISPINFO, idFrom being the command id.
// With no button under the pointer the former text stays in `tip`; ShowTip is what withdraws the
// tool.
void RequestTip(HWND hwnd, ToolbarState* s, int index) {
  if (index < 0 || !(GetWindowLong(hwnd, GWL_STYLE) & TBSTYLE_TOOLTIPS)) return;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = hwnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(s->buttons[index].idCommand);
  info.hdr.code = TTN_GETDISPINFO;
  HWND parent = NotifyTarget(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  // The owner may point lpszText at its own string or write into szText; the pointer wins if it is
  // set.
  const char* text = info.lpszText ? info.lpszText : info.szText;
  s->tip = text ? text : "";
}

// The tip window: one tool, the button under the pointer, with the text its
// owner gave; the tooltip watches the toolbar for the pointer from then on.
void ShowTip(HWND hwnd, ToolbarState* s, int index, LPARAM at) {
  if (!(GetWindowLong(hwnd, GWL_STYLE) & TBSTYLE_TOOLTIPS)) return;
  // Created at first need, and again if the window has gone. A new tooltip has no tools, hence the
  // reset of tipTool.
  if (!IsWindow(s->tipWindow)) {
    s->tipWindow = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, "",
                                  WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    s->tipTool = 0;
    if (!s->tipWindow) return;
  }
  TOOLINFO ti;
  ti.hwnd = hwnd;
  // The old tool goes first, even when the pointer has left all buttons, so no tip lingers for a
  // button no longer under it.
  if (s->tipTool) {
    ti.uId = s->tipTool;
    SendMessage(s->tipWindow, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    s->tipTool = 0;
  }
  if (index < 0 || s->tip.empty()) return;
  ti.uFlags = TTF_SUBCLASS;
  // Shifted by one because 0 in tipTool means no tool: button 0 becomes tool 1.
  ti.uId = static_cast<UINT_PTR>(index) + 1;
  ti.rect = Layout(hwnd, s)[static_cast<size_t>(index)];
  ti.lpszText = s->tip.data();
  if (!SendMessage(s->tipWindow, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) return;
  // Recorded only after the tooltip accepted the tool, so a refused one is not deleted later.
  s->tipTool = ti.uId;
  // The move that found the button starts the tip's delay.
  MSG move{hwnd, WM_MOUSEMOVE, 0, at, 0, {}};
  SendMessage(s->tipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

}  // namespace

// Replaces the customiser for every toolbar; an empty function brings back the built-in dialog.
void SetToolbarCustomizer(ToolbarCustomizer customizer) { Customizer() = std::move(customizer); }

std::string ToolbarTipText(HWND toolbar) {
  const ToolbarState* s = Toolbars().Find(toolbar);
  return s ? s->tip : std::string();
}

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  ToolbarState* s = EnterStatefulProc(Toolbars(), hwnd, msg, wParam, lParam, &result);
  // Without a state the message ends here, with the result already set.
  if (!s) return result;
  switch (msg) {
    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
      const auto* in = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!in) return FALSE;
      if (msg == TB_ADDBUTTONS) {
        s->buttons.insert(s->buttons.end(), in, in + std::min<WPARAM>(wParam, kMaxCatalogue));
      } else {
        // A negative position appends and one past the end is cut back: on five buttons, -1 and 99
        // both insert at 5.
        const size_t at = std::min<size_t>(static_cast<int>(wParam) < 0 ? s->buttons.size() : wParam,
                                           s->buttons.size());
        s->buttons.insert(s->buttons.begin() + static_cast<std::ptrdiff_t>(at), *in);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting moves the later buttons down, so stored indices could name the wrong button.
      s->pressed = s->hot = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TB_GETBUTTON:
      if (wParam >= s->buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lParam) = s->buttons[wParam];
      return TRUE;
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(s->buttons.size());
    case TB_COMMANDTOINDEX:
      return IndexOf(s, wParam);
    case TB_ENABLEBUTTON:
      return SetStateBit(hwnd, s, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
      return SetStateBit(hwnd, s, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
      return SetStateBit(hwnd, s, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
      return SetStateBit(hwnd, s, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
      const int i = IndexOf(s, wParam);
      if (i < 0) return 0;
      return (s->buttons[i].fsState & (msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED)) ? TRUE
                                                                                                        : FALSE;
    }
    case TB_SETSTATE: {
      const int i = IndexOf(s, wParam);
      if (i < 0) return FALSE;
      // Replaces the whole state byte, so bits the sender leaves out are cleared.
      s->buttons[i].fsState = static_cast<BYTE>(LOWORD(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETSTATE: {
      const int i = IndexOf(s, wParam);
      // -1 tells an unknown id from a button whose state bits are all clear.
      return i < 0 ? -1 : s->buttons[i].fsState;
    }
    case TB_ADDBITMAP: {
      const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
      // Only bitmap handles are taken; a request naming a module instance is refused with -1.
      if (!add || add->hInst || !add->nID || wParam == 0) return -1;
      Strip st{reinterpret_cast<HBITMAP>(add->nID), s->images, static_cast<int>(wParam)};
      s->strips.push_back(st);
      s->images += st.count;
      InvalidateRect(hwnd, nullptr, TRUE);
      // The sender adds this to its own image numbers: a second strip after one of 15 images gets
      // 15.
      return st.first;
    }
    case TB_GETBITMAP: {
      const int i = IndexOf(s, wParam);
      return i < 0 ? 0 : s->buttons[i].iBitmap;
    }
    case TB_GETITEMRECT: {
      if (wParam >= s->buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = Layout(hwnd, s)[wParam];
      return TRUE;
    }
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
      const int cx = LOWORD(lParam), cy = HIWORD(lParam);
      if (cx <= 0 || cy <= 0) return FALSE;
      (msg == TB_SETBUTTONSIZE ? s->button : s->bitmap) = SIZE{cx, cy};
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETBUTTONSIZE:
      return MAKELONG(s->button.cx, s->button.cy);
    case TB_GETROWS: {
      int rows = 1;
      Layout(hwnd, s, &rows);
      return rows;
    }
    case TB_AUTOSIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TB_SETSTYLE:
      // Sets the complete window style, so the sender must include the bits it wants to keep.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TB_GETSTYLE:
      return GetWindowLong(hwnd, GWL_STYLE);
    case TB_SETEXTENDEDSTYLE: {
      const DWORD old = s->exStyle;
      s->exStyle = static_cast<DWORD>(lParam);
      return old;
    }
    case TB_GETEXTENDEDSTYLE:
      return s->exStyle;
    case TB_CUSTOMIZE:
      Customize(hwnd, s);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int i = HitTest(hwnd, s, pt);
      if (i < 0 || !(s->buttons[i].fsState & TBSTATE_ENABLED)) return 0;
      const RECT button = Layout(hwnd, s)[i];
      // With a drawn arrow only the last 12 pixels count: on a 36-pixel button at x = 0, the arrow
      // begins at 24. Otherwise the whole button does.
      const bool onArrow = !HasDropArrow(s, s->buttons[i]) || pt.x >= button.right - kDropArrowWidth;
      if ((s->buttons[i].fsStyle & TBSTYLE_DROPDOWN) && onArrow) {
        // The drop-down part opens its menu at once and sends no command.
        NMTOOLBAR nm = NotifyFor(s, i);
        nm.rcButton = button;
        NotifyParentEx(hwnd, &nm.hdr, TBN_DROPDOWN);
        return 0;
      }
      s->pressed = i;
      s->buttons[i].fsState |= TBSTATE_PRESSED;
      // The capture brings the button release here even if the pointer has left the toolbar by
      // then.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->pressed < 0) return 0;
      const int i = s->pressed;
      s->pressed = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      TBBUTTON& b = s->buttons[i];
      b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
      InvalidateRect(hwnd, nullptr, TRUE);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Releasing anywhere but on the pressed button cancels the click: no check changes and no
      // command goes out.
      if (HitTest(hwnd, s, pt) != i) return 0;
      if (b.fsStyle & TBSTYLE_CHECK) {
        // A checked group button stays checked when clicked again, as a group can't be emptied by
        // clicking, but its command is still sent.
        if ((b.fsStyle & TBSTYLE_GROUP) && !(b.fsState & TBSTATE_CHECKED)) {
          // A check group is one choice: the neighbours of the same group let go.
          for (size_t k = 0; k < s->buttons.size(); ++k)
            if ((s->buttons[k].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
              s->buttons[k].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
          b.fsState |= TBSTATE_CHECKED;
        } else if (!(b.fsStyle & TBSTYLE_GROUP)) {
          b.fsState ^= TBSTATE_CHECKED;
        }
      }
      const int id = b.idCommand;
      // The parent may change or destroy the toolbar while handling the command, so the state
      // isn't touched after this.
      if (HWND parent = NotifyTarget(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int i = HitTest(hwnd, s, pt);
      // Moves within one button end here, so the owner is asked for a text only when the button
      // changes.
      if (i != s->hot) {
        s->hot = i;
        InvalidateRect(hwnd, nullptr, TRUE);
        RequestTip(hwnd, s, i);
        // The owner's code ran during the request and may have destroyed the toolbar, so the state
        // is looked up again.
        if (!(s = Toolbars().Find(hwnd))) return 0;
        ShowTip(hwnd, s, i, lParam);
      }
      return 0;
    }
    case TB_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(IsWindow(s->tipWindow) ? s->tipWindow : nullptr);
    case WM_DESTROY:
      if (IsWindow(s->tipWindow)) DestroyWindow(s->tipWindow);
      s->tipWindow = nullptr;
      break;
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) { Paint(hwnd, dc, s); });
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
