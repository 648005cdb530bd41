// The popup menu window with its tracking loop, and the accelerator
// tables; the menus it shows are the model's (menumodel/menu_model.cpp).
#include "platform/ui/menu/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/menumodel/menu_items.h"
#include "platform/ui/win/environment.h"

namespace rx::ui::menu {

namespace {

// ---- Tracking -------------------------------------------------------------------------------

constexpr const char* kPopupClass = kPopupMenuClass;

// One open popup: the root menu is level 0 and each open sub-menu adds one. `hot` is an item
// index, or -1 when nothing is highlighted, and `rects` runs parallel to the menu's items once
// Layout has filled it.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int hot = -1;
  std::vector<RECT> rects;  // client coordinates
};

// State of one tracking run. It lives on the stack of TrackPopupMenu and is reached through
// g_track by the window procedure and the helpers.
struct Tracker {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  UINT chosen = 0;
  bool done = false;
  bool notify = true;
  BarExit* barExit = nullptr;  // opened from the menu bar
  BarItemTest barItemAt;       // another item of that bar under the mouse
};

// Non-null only while TrackPopupMenu runs, which also makes it the guard against a second menu.
// Sent messages can run foreign code, so helpers test it again.
Tracker* g_track = nullptr;
// Parked by SetBarPopupExit until the next TrackPopupMenu takes them over.
BarExit* g_nextBarExit = nullptr;
BarItemTest g_nextBarItemAt;
void Finish(UINT chosen);

// Left and Right that have nothing to do inside a popup of the bar move to
// the neighbouring bar item; Esc on its first level returns to the bar.
bool LeaveForBar(BarExit how) {
  if (!g_track || !g_track->barExit) return false;
  *g_track->barExit = how;
  Finish(0);
  return true;
}

// `maxHeight` (0: none) is the most a column may take: a menu taller than
// the screen goes on in further columns, as the system's menus do, so that
// every item stays on the screen.
void Layout(Level& lv, HWND owner, SIZE* total, int maxHeight = 0) {
  // Measures all items first, then splits them into columns, then places the rectangles. An
  // unknown menu leaves `rects` empty and `total` unchanged.
  Menu* m = Get(lv.menu);
  lv.rects.clear();
  if (!m) return;
  HDC dc = GetDC(nullptr);
  // The same font that PaintLevel selects; with another one the measured widths would not fit the
  // drawn text.
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const int textHeight = std::max<int>(tm.tmHeight + 6, 18);
  struct Measured {
    int w, h;
  };
  std::vector<Measured> sizes;
  for (const Item& it : m->items) {
    Measured s{0, 0};
    if (it.flags & MF_SEPARATOR) {
      s = {10, 8};
    } else if (it.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = it.id;
      mis.itemData = it.data;
      // The normal row height is filled in beforehand, so an owner that sets only the width still
      // gets a usable item.
      mis.itemHeight = static_cast<UINT>(textHeight);
      if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      s = {static_cast<int>(mis.itemWidth) + 24, static_cast<int>(mis.itemHeight)};
    } else {
      std::string label = it.text, accel;
      if (auto tab = label.find('\t'); tab != std::string::npos) {
        accel = label.substr(tab + 1);
        label.resize(tab);
      }
      RECT r{0, 0, 0, 0};
      DrawText(dc, label.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
      // PaintLevel insets the text by 22 on the left and 16 on the right, which leaves 10 spare. A
      // 40-wide label with a 30-wide accelerator gives 40 + 48 + 30 + 24 = 142.
      int w = r.right + 48;
      if (!accel.empty()) {
        SIZE a;
        GetTextExtentPoint32(dc, accel.c_str(), static_cast<int>(accel.size()), &a);
        w += a.cx + 24;
      }
      s = {w, textHeight};
    }
    sizes.push_back(s);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  // Columns: MF_MENUBREAK / MF_MENUBARBREAK start a new one.
  std::vector<std::vector<size_t>> columns(1);
  int columnHeight = 4;  // the frame above and below
  for (size_t i = 0; i < m->items.size(); ++i) {
    // With maxHeight 100 and rows of 19, five rows reach 4 + 95 = 99 and the sixth would reach
    // 118, so it opens a new column. An empty column accepts any item, so one taller than the
    // limit is still placed.
    const bool full = maxHeight > 0 && !columns.back().empty() && columnHeight + sizes[i].h > maxHeight;
    if ((i > 0 && (m->items[i].flags & (MF_MENUBREAK | MF_MENUBARBREAK))) || full) {
      columns.emplace_back();
      columnHeight = 4;
    }
    columns.back().push_back(i);
    columnHeight += sizes[i].h;
  }
  lv.rects.assign(m->items.size(), RECT{});
  int x = 2, maxH = 0;
  for (const auto& col : columns) {
    int w = 0, y = 2;
    // Every item takes the width of the widest in its column, so the highlight spans the full
    // column.
    for (size_t i : col) w = std::max(w, sizes[i].w);
    for (size_t i : col) {
      lv.rects[i] = RECT{x, y, x + w, y + sizes[i].h};
      y += sizes[i].h;
    }
    maxH = std::max(maxH, y);
    x += w;
  }
  // Two columns of 100 and 80 leave x at 182, and the right frame makes the width 184. The height
  // follows the tallest column.
  total->cx = x + 2;
  total->cy = maxH + 2;
}

void SendSelect(int levelIndex) {
  if (!g_track || !g_track->notify || !g_track->owner) return;
  Level& lv = g_track->levels[static_cast<size_t>(levelIndex)];
  Menu* m = Get(lv.menu);
  if (!m || lv.hot < 0) return;
  const Item& it = m->items[static_cast<size_t>(lv.hot)];
  // WM_MENUSELECT identifies a popup item by its position and a command by its id.
  const UINT item = (it.flags & MF_POPUP) ? static_cast<UINT>(lv.hot) : it.id;
  const UINT flags = (it.flags & (kStateBits | kTypeBits)) | MF_HILITE;
  SendMessage(g_track->owner, WM_MENUSELECT, MAKEWPARAM(item, flags),
              reinterpret_cast<LPARAM>(lv.menu));
}

void CloseLevelsAbove(size_t keep) {
  while (g_track && g_track->levels.size() > keep) {
    HWND w = g_track->levels.back().wnd;
    // The level leaves the list before its window is destroyed, so messages sent during the
    // destruction no longer find it there. The loop tests g_track again each time, as such
    // messages can run other code.
    g_track->levels.pop_back();
    if (w) DestroyWindow(w);
  }
}

bool OpenLevel(HMENU menu, int index, POINT at, const RECT* exclude);

void SetHot(size_t levelIndex, int hot, bool openSub) {
  if (!g_track || levelIndex >= g_track->levels.size()) return;
  // Deeper levels close even if the highlight stays where it is, so a level has at most one
  // sub-menu open above it.
  CloseLevelsAbove(levelIndex + 1);
  Level& lv = g_track->levels[levelIndex];
  if (lv.hot != hot) {
    lv.hot = hot;
    InvalidateRect(lv.wnd, nullptr, TRUE);
    SendSelect(static_cast<int>(levelIndex));
  }
  Menu* m = Get(lv.menu);
  if (!openSub || !m || hot < 0) return;
  const Item& it = m->items[static_cast<size_t>(hot)];
  if (!(it.flags & MF_POPUP) || !Enabled(it)) return;
  // Copied out and turned into screen coordinates before OpenLevel, which appends to `levels` and
  // may move the Level objects in memory.
  RECT r = lv.rects[static_cast<size_t>(hot)];
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ClientToScreen(lv.wnd, &tl);
  ClientToScreen(lv.wnd, &br);
  RECT screen{tl.x, tl.y, br.x, br.y};
  // The sub-menu starts at the item's right edge, level with its top. The item's rectangle goes
  // along so that it can flip to the left side.
  OpenLevel(it.sub, hot, POINT{br.x, tl.y}, &screen);
}

void Finish(UINT chosen) {
  // The first call decides: later ones cannot replace the chosen id. The windows stay open here;
  // TrackPopupMenu closes them once the modal loop has returned.
  if (!g_track || g_track->done) return;
  g_track->done = true;
  g_track->chosen = chosen;
  // No level exists yet while the owner handles the first WM_INITMENUPOPUP. Then only `done` is
  // set, and OpenLevel checks it after that message.
  if (!g_track->levels.empty()) rx::ui::win::EndModalLoop(g_track->levels.front().wnd, 0);
}

void Choose(size_t levelIndex, int index) {
  Level& lv = g_track->levels[levelIndex];
  Menu* m = Get(lv.menu);
  if (!m || index < 0) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  if (!Selectable(it) || !Enabled(it)) return;  // a disabled item cannot be chosen
  if (it.flags & MF_POPUP) {
    SetHot(levelIndex, index, true);
    // SetHot may have failed to open the sub-menu, so the level count is checked. If it did open,
    // its first selectable item is highlighted, without opening a further sub-menu from there.
    if (g_track->levels.size() > levelIndex + 1) {
      Level& sub = g_track->levels[levelIndex + 1];
      Menu* sm = Get(sub.menu);
      for (size_t i = 0; sm && i < sm->items.size(); ++i)
        if (Selectable(sm->items[i])) {
          SetHot(levelIndex + 1, static_cast<int>(i), false);
          break;
        }
    }
    return;
  }
  Finish(it.id);
}

// The level and item under a screen point; false outside every level.
bool HitTest(POINT screen, size_t* level, int* item) {
  // Runs from the deepest level to the root, because a sub-menu can overlap its parent and lies on
  // top. A point on the frame returns true with item -1, so a press there does not cancel the
  // menu.
  for (size_t l = g_track->levels.size(); l-- > 0;) {
    Level& lv = g_track->levels[l];
    RECT wr;
    GetWindowRect(lv.wnd, &wr);
    if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top || screen.y >= wr.bottom)
      continue;
    *level = l;
    *item = -1;
    POINT c = screen;
    ScreenToClient(lv.wnd, &c);
    for (size_t i = 0; i < lv.rects.size(); ++i) {
      const RECT& r = lv.rects[i];
      if (c.x >= r.left && c.x < r.right && c.y >= r.top && c.y < r.bottom) *item = static_cast<int>(i);
    }
    return true;
  }
  return false;
}

void Step(size_t levelIndex, int dir) {
  Level& lv = g_track->levels[levelIndex];
  Menu* m = Get(lv.menu);
  if (!m || m->items.empty()) return;
  const int n = static_cast<int>(m->items.size());
  int i = lv.hot;
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the index from going negative: with 5 items, up from 0 gives (0 - 1 + 5) % 5
    // = 4. With no highlight, down starts at the first item and up at the last.
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (Selectable(m->items[static_cast<size_t>(i)])) {
      SetHot(levelIndex, i, false);
      return;
    }
  }
}

int MnemonicIndex(Menu* m, UINT ch) {
  const auto lower = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  for (size_t i = 0; i < m->items.size(); ++i) {
    const std::string& t = m->items[i].text;
    // Stopping one short of the end keeps t[k + 1] valid when the label ends in '&'.
    for (size_t k = 0; k + 1 < t.size(); ++k) {
      if (t[k] != '&') continue;
      // A doubled '&' is a literal ampersand, so both are skipped: in "Cut && E&xit" the mnemonic
      // is x. Only the first real mnemonic of a label counts, and the first matching item wins.
      if (t[k + 1] == '&') {
        ++k;
        continue;
      }
      if (lower(static_cast<unsigned char>(t[k + 1])) == lower(ch)) return static_cast<int>(i);
      break;
    }
  }
  return -1;
}

void PaintLevel(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
  RECT frame = rc;
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  if (!g_track) return;
  const Level* lv = nullptr;
  for (const Level& l : g_track->levels)
    if (l.wnd == hwnd) lv = &l;
  Menu* m = lv ? Get(lv->menu) : nullptr;
  if (!m) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // Bounded by both lists, because the menu may have gained items since Layout measured it.
  for (size_t i = 0; i < m->items.size() && i < lv->rects.size(); ++i) {
    const Item& it = m->items[i];
    RECT r = lv->rects[i];
    const bool hot = static_cast<int>(i) == lv->hot;
    if (it.flags & MF_SEPARATOR) {
      RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_MENU;
      dis.itemID = it.id;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                      ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
      // For ODT_MENU items this field carries the menu handle instead of a window.
      dis.hwndItem = reinterpret_cast<HWND>(lv->menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      if (g_track->owner) SendMessage(g_track->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, !Enabled(it) ? GetSysColor(COLOR_GRAYTEXT)
                                  : GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (it.flags & MF_CHECKED) {
      const int cx = r.left + 10, cy = (r.top + r.bottom) / 2;
      RECT mark{cx - 3, cy - 3, cx + 3, cy + 3};
      FillRect(dc, &mark, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    std::string label = it.text, accel;
    if (auto tab = label.find('\t'); tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT t{r.left + 22, r.top, r.right - 16, r.bottom};
    DrawText(dc, label.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty()) DrawText(dc, accel.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (it.flags & MF_POPUP) {
      const int ax = r.right - 10, ay = (r.top + r.bottom) / 2;
      // Draws the sub-menu arrow from four one-pixel columns with heights 7, 5, 3 and 1, pointing
      // right.
      for (int k = 0; k < 4; ++k) {
        RECT a{ax + k, ay - 3 + k, ax + k + 1, ay + 4 - k};
        FillRect(dc, &a, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      }
    }
  }
  SelectObject(dc, oldFont);
}

size_t LevelOf(HWND hwnd) {
  for (size_t l = 0; g_track && l < g_track->levels.size(); ++l)
    if (g_track->levels[l].wnd == hwnd) return l;
  return static_cast<size_t>(-1);
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Clicking a popup must not activate it, so the owner's window keeps its active look.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // PaintLevel fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintLevel(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (!g_track || g_track->done) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The root holds the capture, so positions arrive relative to it even when the mouse is over
      // a sub-menu. Screen coordinates let HitTest search all levels.
      ClientToScreen(hwnd, &p);
      size_t level = 0;
      int item = -1;
      const bool inside = HitTest(p, &level, &item);
      if (msg == WM_MOUSEMOVE) {
        if (inside && item >= 0) SetHot(level, item, true);
        if (!inside && g_track->barItemAt && g_track->barItemAt(p)) LeaveForBar(BarExit::kOther);
        return 0;
      }
      if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        if (!inside) Finish(0);  // a press outside every level cancels
        return 0;
      }
      // Button release: the right button chooses only with TPM_RIGHTBUTTON.
      if (msg == WM_RBUTTONUP && !(g_track->flags & TPM_RIGHTBUTTON)) return 0;
      if (inside && item >= 0) Choose(level, item);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (!g_track || g_track->done || g_track->levels.empty()) return 0;
      // Keys act on the deepest open level, wherever the mouse is.
      const size_t deepest = g_track->levels.size() - 1;
      Level& lv = g_track->levels[deepest];
      switch (wParam) {
        case VK_UP:
          Step(deepest, -1);
          break;
        case VK_DOWN:
          Step(deepest, +1);
          break;
        case VK_RIGHT: {
          Menu* m = Get(lv.menu);
          if (m && lv.hot >= 0 && (m->items[static_cast<size_t>(lv.hot)].flags & MF_POPUP))
            Choose(deepest, lv.hot);
          else
            LeaveForBar(BarExit::kNext);
          break;
        }
        case VK_LEFT:
          // Keeps `deepest` levels: with three open, deepest is 2 and only the last one closes. On
          // the root level the key goes to the menu bar instead.
          if (deepest > 0) CloseLevelsAbove(deepest);
          else LeaveForBar(BarExit::kPrevious);
          break;
        case VK_ESCAPE:
          if (deepest > 0) CloseLevelsAbove(deepest);
          else if (!LeaveForBar(BarExit::kEscaped)) Finish(0);
          break;
        case VK_RETURN:
          if (lv.hot >= 0) Choose(deepest, lv.hot);
          break;
        case VK_MENU:
        case VK_F10:
          Finish(0);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      if (!g_track || g_track->done || g_track->levels.empty()) return 0;
      // Control characters and the space are ignored. Without this, the WM_CHAR that follows Enter
      // or Esc would be looked up as a mnemonic and beep.
      if (wParam < 0x21) return 0;
      const size_t deepest = g_track->levels.size() - 1;
      Menu* m = Get(g_track->levels[deepest].menu);
      const int i = m ? MnemonicIndex(m, static_cast<UINT>(wParam)) : -1;
      if (i >= 0) {
        SetHot(deepest, i, false);
        Choose(deepest, i);
      } else {
        MessageBeep(0);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the mouse to another window ends the menu (not while the
      // levels hand it among themselves).
      if (g_track && !g_track->done && LevelOf(hwnd) == 0 &&
          LevelOf(reinterpret_cast<HWND>(lParam)) == static_cast<size_t>(-1))
        Finish(0);
      return 0;
    case WM_CANCELMODE:
      Finish(0);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterPopupClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.style = CS_SAVEBITS | CS_DROPSHADOW;
  wc.lpfnWndProc = PopupProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPopupClass;
  RegisterClass(&wc);
}

// Opens a level at `at` (screen), clear of `exclude` when it has to flip.
bool OpenLevel(HMENU menu, int index, POINT at, const RECT* exclude) {
  if (!Get(menu)) return false;
  if (g_track->notify && g_track->owner)
    SendMessage(g_track->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(index, FALSE));
  // The owner's handler may have ended the menu or destroyed this one, so everything is checked
  // again. Layout comes after it, so the items are measured as the handler left them.
  if (!g_track || g_track->done || !Get(menu)) return false;
  Level lv;
  lv.menu = menu;
  SIZE size{};
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Layout(lv, g_track->owner, &size, static_cast<int>(work.bottom - work.top));
  int x = at.x, y = at.y;
  // The alignment flags apply to the root only: a 200-wide menu centred on x = 500 starts at 400.
  // Sub-menus keep the position SetHot gave them.
  if (g_track->levels.empty()) {
    if (g_track->flags & TPM_CENTERALIGN) x -= size.cx / 2;
    else if (g_track->flags & TPM_RIGHTALIGN) x -= size.cx;
    if (g_track->flags & TPM_VCENTERALIGN) y -= size.cy / 2;
    else if (g_track->flags & TPM_BOTTOMALIGN) y -= size.cy;
  }
  // With the work area ending at 1920, a 200-wide sub-menu at 1800 does not fit; if its parent
  // item starts at 1650, it moves to 1450. The root has no item to clear and is pushed back to the
  // edge.
  if (x + size.cx > work.right) x = exclude ? exclude->left - size.cx : work.right - size.cx;
  if (y + size.cy > work.bottom) y = work.bottom - size.cy;
  // Clamped last, so a menu larger than the work area still shows its top left corner.
  x = std::max<int>(x, work.left);
  y = std::max<int>(y, work.top);
  lv.wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "",
                          WS_POPUP, x, y, size.cx, size.cy, nullptr, nullptr, nullptr, nullptr);
  if (!lv.wnd) return false;
  // Registered before the window is shown, because PaintLevel finds the menu by looking for its
  // window in `levels`.
  g_track->levels.push_back(lv);
  ShowWindow(lv.wnd, SW_SHOWNOACTIVATE);
  return true;
}

}  // namespace

// Call this right before TrackPopupMenu, which uses the values for one run. A null `exit` clears
// the item test too.
void SetBarPopupExit(BarExit* exit, BarItemTest otherItemAt) {
  g_nextBarExit = exit;
  g_nextBarItemAt = exit != nullptr ? std::move(otherItemAt) : BarItemTest{};
}

}  // namespace rx::ui::menu

using namespace rx::ui::menu;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!Get(menu) || (owner && !IsWindow(owner))) return FALSE;
  if (g_track) return FALSE;  // one menu at a time
  RegisterPopupClass();
  Tracker tracker;
  tracker.owner = owner;
  tracker.flags = flags;
  tracker.notify = !(flags & TPM_NONOTIFY);
  // Taken and cleared in one step, so a later context menu does not act as if it had been opened
  // from the bar.
  tracker.barExit = std::exchange(rx::ui::menu::g_nextBarExit, nullptr);
  tracker.barItemAt = std::exchange(rx::ui::menu::g_nextBarItemAt, {});
  g_track = &tracker;
  if (tracker.notify && owner) SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
  const HWND prevFocus = GetFocus();
  UINT chosen = 0;
  if (OpenLevel(menu, 0, POINT{x, y}, nullptr)) {
    HWND root = tracker.levels.front().wnd;
    // The root level takes the keys and the mouse while the menu is up.
    SetFocus(root);
    SetCapture(root);
    // Moving the focus or the capture sends messages that may already have ended the menu. The
    // loop must not start then, as its end has already been requested.
    if (!tracker.done) rx::ui::win::RunModalLoop(root);
    chosen = tracker.chosen;
    if (GetCapture() == root) ReleaseCapture();
  }
  // Set even if no level opened, so the capture and focus messages sent while the windows close
  // cannot start another action. g_track stays valid until CloseLevelsAbove has used it.
  tracker.done = true;
  CloseLevelsAbove(0);
  g_track = nullptr;
  if (prevFocus && IsWindow(prevFocus)) SetFocus(prevFocus);
  if (tracker.notify && owner && IsWindow(owner)) {
    // Tells the owner that the menu has closed, so it can for instance clear its help text. The
    // owner is tested again because the loop may have destroyed it.
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, kMenuClosedFlags), 0);
    SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  // The caller gets the id itself and no WM_COMMAND follows. Otherwise the command is posted, so
  // it runs only after this function has returned.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner && tracker.notify && IsWindow(owner))
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL EndMenu() {
  if (!g_track) return FALSE;
  // Only requests the end: the windows go away when control returns to TrackPopupMenu.
  Finish(0);
  return TRUE;
}

HWND GetTrackingMenuWindow() {
  if (!g_track || g_track->levels.empty()) return nullptr;
  return g_track->levels.back().wnd;
}

// ---- Accelerators ------------------------------------------------------------------------------

namespace {
std::map<uintptr_t, std::vector<ACCEL>>& Tables() {
  static std::map<uintptr_t, std::vector<ACCEL>> t;
  return t;
}
uintptr_t g_nextAccel = 0x2000;
}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  // The counter only grows, giving 0x2004, 0x2008 and so on, so a destroyed table's handle is not
  // given to a later table. The entries are copied and the caller may free its array.
  g_nextAccel += 4;
  Tables()[g_nextAccel] = std::vector<ACCEL>(entries, entries + count);
  return reinterpret_cast<HACCEL>(g_nextAccel);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return Tables().erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count) {
  auto it = Tables().find(reinterpret_cast<uintptr_t>(table));
  if (it == Tables().end()) return 0;
  // Without a buffer the result is the number of entries, so callers can size one. Otherwise it is
  // the number copied: 3 for a count of 3 and a table of 5, and 0 for a negative count.
  if (!out) return static_cast<int>(it->second.size());
  const int n = std::min(count, static_cast<int>(it->second.size()));
  std::copy_n(it->second.begin(), std::max(0, n), out);
  return std::max(0, n);
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!hwnd || !msg || !IsWindow(hwnd)) return 0;
  auto t = Tables().find(reinterpret_cast<uintptr_t>(table));
  if (t == Tables().end()) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !charMsg) return 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // The SYS messages count as Alt even if the key state no longer shows it pressed.
  const bool alt = GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN ||
                   msg->message == WM_SYSCHAR;
  for (const ACCEL& a : t->second) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyDown || a.key != msg->wParam) continue;
      // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
          ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      if (!charMsg || a.key != msg->wParam) continue;
      // Shift and Ctrl are not compared, because the character code already reflects them.
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    // A disabled window (a frame under a modal dialog or in modal state)
    // runs no command: the key is used up all the same.
    if (IsWindowEnabled(hwnd)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    // The first matching entry ends the search. A nonzero result tells the message loop that the
    // key is used up and must not be dispatched as well.
    return 1;
  }
  return 0;
}
