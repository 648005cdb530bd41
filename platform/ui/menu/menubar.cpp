// The menu bar of a top-level window.
#include "platform/ui/menu/menubar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menu.h"

namespace rx::ui::menu {

namespace {

// A popup item's state carries its item count in the bits above the low
// byte, where MF_SEPARATOR and MF_HELP of other items lie: a popup of 8 to
// 15 items would read as a separator.
bool IsSeparator(UINT state) { return !(state & MF_POPUP) && (state & MF_SEPARATOR); }
// The same overlap applies here: a popup of 64 items reports 64 << 8 = 0x4000, which is MF_HELP.
bool IsHelp(UINT state) { return !(state & MF_POPUP) && (state & MF_HELP); }

}  // namespace

namespace {

// The bar shows no shortcut column, so the text ends at the tab. A failed lookup leaves the zeroed
// buffer and gives an empty string; longer text is cut to 255 bytes. The "&" stays in for DrawText
// and MenuBarMnemonic.
std::string ItemText(HMENU menu, int index) {
  char buf[256] = {};
  GetMenuString(menu, static_cast<UINT>(index), buf, sizeof buf, MF_BYPOSITION);
  std::string text = buf;
  if (auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text;
}

// The items side by side from the bar's left edge, each its text plus a
// margin; MF_HELP puts an item and those after it at the right edge. Items
// that do not fit go on further rows of the standard menu height, where the
// right-edge items simply follow the others.
std::vector<RECT> Layout(HMENU menu, const RECT& bar, int* rowCount = nullptr) {
  // Holds one rectangle per item, separators included, so an index into it is also the item's
  // position. It stays empty for an empty or invalid menu.
  std::vector<RECT> rects;
  if (rowCount) *rowCount = 1;
  const int n = GetMenuItemCount(menu);
  if (n <= 0) return rects;
  HDC dc = GetDC(nullptr);
  // Must be the font PaintMenuBar draws with, or the measured widths would not fit the text.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  std::vector<int> widths;
  int helpFrom = n;
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // The first MF_HELP item fixes the start of the right-hand group; helpFrom == n means there is
    // none.
    if (IsHelp(state) && helpFrom == n) helpFrom = i;
    RECT r{0, 0, 0, 0};
    const std::string text = ItemText(menu, i);
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    widths.push_back(IsSeparator(state) ? 8 : r.right - r.left + 16);
    total += widths.back();
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int rowHeight = GetSystemMetrics(SM_CYMENU);
  if (total > bar.right - bar.left) {
    int x = bar.left, y = bar.top, rows = 1;
    for (int i = 0; i < n; ++i) {
      const int w = widths[static_cast<size_t>(i)];
      // The test for x > bar.left keeps an item wider than the bar from leaving an empty row
      // before it. With a bar from 0 to 100 and widths 60, 50 and 120, each item gets its own row
      // and the last reaches to 120.
      if (x > bar.left && x + w > bar.right) {
        x = bar.left;
        y += rowHeight;
        ++rows;
      }
      rects.push_back(RECT{x, y, x + w, y + rowHeight});
      x += w;
    }
    if (rowCount) *rowCount = rows;
    return rects;
  }
  int x = bar.left;
  for (int i = 0; i < helpFrom; ++i) {
    rects.push_back(RECT{x, bar.top, x + widths[static_cast<size_t>(i)], bar.top + rowHeight});
    x += widths[static_cast<size_t>(i)];
  }
  int right = 0;
  for (int i = helpFrom; i < n; ++i) right += widths[static_cast<size_t>(i)];
  // Places the right-hand group so that it ends at the bar's edge. With a bar from 0 to 300,
  // widths 50, 60 and 40 and MF_HELP on the third, x moves from 110 to 260.
  x = std::max<int>(x, bar.right - right);
  for (int i = helpFrom; i < n; ++i) {
    rects.push_back(RECT{x, bar.top, x + widths[static_cast<size_t>(i)], bar.top + rowHeight});
    x += widths[static_cast<size_t>(i)];
  }
  return rects;
}

}  // namespace

void PaintMenuBar(HMENU menu, HDC dc, const RECT& bar, int hotIndex) {
  RECT all = bar;
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENUBAR));
  const std::vector<RECT> rects = Layout(menu, bar);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < rects.size(); ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (IsSeparator(state)) continue;
    RECT r = rects[i];
    if (r.left >= bar.right) break;
    const bool hot = static_cast<int>(i) == hotIndex;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Disabled wins over hot, so a grayed item keeps gray text on the highlight. Both bits lie in
    // the low byte, which a popup's item count does not touch.
    SetTextColor(dc, (state & (MF_GRAYED | MF_DISABLED)) ? GetSysColor(COLOR_GRAYTEXT)
                     : hot                                 ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                           : GetSysColor(COLOR_MENUTEXT));
    const std::string text = ItemText(menu, static_cast<int>(i));
    DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
}

int MenuBarItemAt(HMENU menu, const RECT& bar, POINT pt, RECT* itemRect) {
  const std::vector<RECT> rects = Layout(menu, bar);
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    // Right and bottom edges are exclusive, so a point on a shared edge belongs to one item.
    // `itemRect` is written only on a hit.
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom && r.left < bar.right) {
      if (IsSeparator(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION))) return -1;
      if (itemRect) *itemRect = r;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool MenuBarItemRect(HMENU menu, const RECT& bar, int index, RECT* itemRect) {
  const std::vector<RECT> rects = Layout(menu, bar);
  // Separators have rectangles too and succeed here, unlike in MenuBarItemAt.
  if (index < 0 || static_cast<size_t>(index) >= rects.size()) return false;
  if (itemRect) *itemRect = rects[static_cast<size_t>(index)];
  return true;
}

int MenuBarRows(HMENU menu, int width) {
  int rows = 1;
  // A negative width is treated as 0, where each item takes a row of its own. A menu without items
  // still answers one row.
  Layout(menu, RECT{0, 0, std::max(0, width), GetSystemMetrics(SM_CYMENU)}, &rows);
  return rows;
}

int MenuBarMnemonic(HMENU menu, UINT ch) {
  // Folds ASCII letters only; other values compare exactly.
  const auto lower = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    const std::string text = ItemText(menu, i);
    for (size_t k = 0; k + 1 < text.size(); ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        // "&&" is a literal ampersand, so both characters are passed over: in "A&&B&C" the
        // mnemonic is C.
        ++k;
        continue;
      }
      if (lower(static_cast<unsigned char>(text[k + 1])) == lower(ch)) return i;
      // Only the first mnemonic of an item counts, and among items sharing a letter the leftmost
      // wins.
      break;
    }
  }
  return -1;
}

BarExit TrackMenuBarItem(HWND hwnd, HMENU menu, int index, const RECT& itemScreen) {
  const UINT state = GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
  if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) return BarExit::kClosed;
  if (HMENU sub = GetSubMenu(menu, index)) {
    BarExit exit = BarExit::kClosed;
    // The popup reports through this pointer to a local while TrackPopupMenu runs its modal loop.
    // It has to be cleared before returning, or it would dangle. If nothing is reported, the
    // result stays kClosed.
    SetBarPopupExit(&exit);
    TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, itemScreen.left, itemScreen.bottom, 0, hwnd,
                   nullptr);
    SetBarPopupExit(nullptr);
    return exit;
  }
  const UINT id = GetMenuItemID(menu, index);
  // A high word of 0 marks a menu command, where an accelerator sends 1. The id travels in the low
  // word, so 16 bits of it arrive.
  if (id != static_cast<UINT>(-1)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return BarExit::kClosed;
}

int MenuBarNeighbour(HMENU menu, int index, int step) {
  const int n = GetMenuItemCount(menu);
  for (int k = 1; k <= n; ++k) {
    // Adding n keeps the result in range when stepping left, as % can be negative: index 0, step
    // -1 and n = 4 give -1, then 3. At k == n the search is back at `index`, so a lone item is its
    // own neighbour. For n <= 0 the loop never runs and nothing is divided by zero.
    const int i = ((index + step * k) % n + n) % n;
    if (!IsSeparator(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION))) return i;
  }
  return -1;
}

}  // namespace rx::ui::menu
