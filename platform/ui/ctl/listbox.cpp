// "ListBox" and "ComboBox", drawn by the layer. Owner-drawn lists ask their
// owner for item heights (WM_MEASUREITEM) and drawing (WM_DRAWITEM); the
// combo box keeps its items in a list box of class "ComboLBox" that drops
// down as a popup window of its own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/win/scrollbar.h"

namespace rx::ui::ctl {

namespace {

// Runs two kinds of window that work as a pair. A list keeps its items, selection, focus item and
// top index in a ListState; a combo box keeps field and drop-down state and asks its inner list
// about the items by LB_ messages. ListBoxProc follows ListBoxMessage with SyncScroll, so handlers
// may set the top index loosely. A choice flows back from the dropped list as WM_COMMAND to the
// combo box, which updates its field, closes the list and notifies its parent. Owner-draw requests
// go from the inner list straight to the combo box's parent.
struct Item {
  std::string text;
  uintptr_t data = 0;
  int height = 0;
  bool selected = false;  // multiple-selection lists
};

// cur serves single-selection lists; multiple-selection lists keep the choice in each Item
// instead, while caret is used by both. top is an item index, not a pixel offset. The synced
// values are what SyncScroll last saw, and -1 makes its first call go through.
struct ListState {
  std::vector<Item> items;
  int cur = -1;    // selection of a single-selection list
  int caret = -1;  // focus item
  int top = 0;
  int itemHeight = 16;
  bool focus = false;
  bool tracking = false;
  HWND combo = nullptr;  // the combo box this list belongs to
  bool scrollBar = false;  // made with WS_VSCROLL: the bar comes and goes with the need
  bool syncing = false;
  int syncedCount = -1, syncedTop = -1, syncedHeight = -1, syncedItem = -1;
  std::vector<int> tabs;  // LB_SETTABSTOPS, in quarters of the average character width
};

StateTable<ListState>& Lists() {
  static StateTable<ListState> t;
  return t;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool OwnerDraw(DWORD style) { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// A list drawn here always has strings. An owner-drawn one has them only with LBS_HASSTRINGS;
// otherwise its items are bare data values.
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(DWORD style) { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// The window the owner-draw and notification messages go to, with the id and
// type they carry: the combo box's parent for a drop-down list.
struct Owner {
  HWND hwnd = nullptr;
  HWND item = nullptr;
  UINT id = 0;
  UINT type = ODT_LISTBOX;
};
// An inner list names the combo box as the item and uses its id, so the receiver sees one control.
// This needs s->combo, which WM_CREATE therefore sets before it measures anything.
Owner OwnerOf(HWND hwnd, const ListState* s) {
  Owner o;
  if (s->combo) {
    o.hwnd = NotifyTarget(s->combo);
    o.item = s->combo;
    o.id = static_cast<UINT>(GetDlgCtrlID(s->combo));
    o.type = ODT_COMBOBOX;
  } else {
    o.hwnd = NotifyTarget(hwnd);
    o.item = hwnd;
    o.id = static_cast<UINT>(GetDlgCtrlID(hwnd));
  }
  return o;
}

// The present itemHeight goes in as the proposal, so an owner that does not answer leaves it as it
// is. The result is at least 1, because ItemFromPoint could never hit a row of height 0.
int MeasureItem(HWND hwnd, ListState* s, int index, uintptr_t data) {
  Owner o = OwnerOf(hwnd, s);
  MEASUREITEMSTRUCT mis;
  mis.CtlType = o.type;
  mis.CtlID = o.id;
  mis.itemID = static_cast<UINT>(index);
  mis.itemHeight = static_cast<UINT>(s->itemHeight);
  mis.itemData = data;
  RECT rc;
  GetClientRect(hwnd, &rc);
  mis.itemWidth = static_cast<UINT>(rc.right);
  if (o.hwnd) SendMessage(o.hwnd, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&mis));
  return static_cast<int>(std::max<UINT>(1, mis.itemHeight));
}

int HeightOf(const ListState* s, DWORD style, int i) {
  if ((style & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < static_cast<int>(s->items.size()))
    return s->items[static_cast<size_t>(i)].height;
  return s->itemHeight;
}

// Measured from the top item, which starts at y 0. With 16-pixel rows and top 3, item 5 gives 32
// to 48 and item 1, scrolled out above, gives -32 to -16. A bad index returns false and leaves
// *out untouched.
bool ItemRect(HWND hwnd, const ListState* s, int index, RECT* out) {
  const DWORD style = StyleOf(hwnd);
  if (index < 0 || index >= static_cast<int>(s->items.size())) return false;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0;
  if (index >= s->top) {
    for (int i = s->top; i < index; ++i) y += HeightOf(s, style, i);
  } else {
    for (int i = index; i < s->top; ++i) y -= HeightOf(s, style, i);
  }
  *out = RECT{0, y, rc.right, y + HeightOf(s, style, index)};
  return true;
}

// Adds up heights from the top item until y falls within a row. Points above the window or below
// the last item give -1. Only y is looked at; callers that care about x test it themselves.
int ItemFromPoint(HWND hwnd, const ListState* s, int y) {
  const DWORD style = StyleOf(hwnd);
  int at = 0;
  for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
    const int h = HeightOf(s, style, i);
    if (y >= at && y < at + h) return i;
    at += h;
  }
  return -1;
}

bool IsSelected(HWND hwnd, const ListState* s, int i) {
  if (MultiSel(StyleOf(hwnd))) return s->items[static_cast<size_t>(i)].selected;
  return i == s->cur;
}

// Scrolls as little as needed: up to put the item on top, or down until it fits whole. With 100
// pixels, rows of 16, top 0 and item 10, top rises to 5, where 6 rows take 96. An item taller than
// the window ends on top, which also ends the loop. Callers invalidate the window themselves.
void EnsureVisible(HWND hwnd, ListState* s, int index) {
  if (index < 0) return;
  if (index < s->top) {
    s->top = index;
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  const DWORD style = StyleOf(hwnd);
  for (;;) {
    int y = 0;
    for (int i = s->top; i <= index; ++i) y += HeightOf(s, style, i);
    if (y <= rc.bottom || s->top >= index) break;
    ++s->top;
  }
}

// Items that fit whole below the top one.
int VisibleCount(HWND hwnd, const ListState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const DWORD style = StyleOf(hwnd);
  int y = 0, count = 0;
  for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
    y += HeightOf(s, style, i);
    if (y > rc.bottom) break;
    ++count;
  }
  return std::max(1, count);
}

// The last top index: the one whose page ends with the last item.
int MaxTop(HWND hwnd, const ListState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const DWORD style = StyleOf(hwnd);
  const int n = static_cast<int>(s->items.size());
  // Walks back from the end while whole rows fit: 20 rows of 16 in 100 pixels give 14, since 6
  // fit. When not even the last item fits, top stays at n and the limit brings it to n - 1. An
  // empty list gives 0.
  int y = 0, top = n;
  while (top > 0 && y + HeightOf(s, style, top - 1) <= rc.bottom) y += HeightOf(s, style, --top);
  return std::min(top, std::max(0, n - 1));
}

// Keeps the top index on a full last page and the scroll bar on the list.
void SyncScroll(HWND hwnd, ListState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int n = static_cast<int>(s->items.size());
  // A message that changed none of these values stops here. syncing stops a nested run if
  // SetScrollInfo causes messages that come back through ListBoxProc before the new values are
  // stored.
  if (s->syncing || (n == s->syncedCount && s->top == s->syncedTop && rc.bottom == s->syncedHeight &&
                     s->itemHeight == s->syncedItem))
    return;
  s->syncing = true;
  s->top = std::clamp(s->top, 0, MaxTop(hwnd, s));
  if (s->scrollBar) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((StyleOf(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range ends at the last index, inclusive. With 20 rows and a page of 6 the furthest
    // position is 19 - 6 + 1 = 14, the same as MaxTop finds for equal heights.
    si.nMax = std::max(0, n - 1);
    const int page = std::max(1, static_cast<int>(rc.bottom) / std::max(1, s->itemHeight));
    si.nPage = static_cast<UINT>(n == 0 ? 1 : page);
    si.nPos = s->top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // Read again after the bar is set, so that the stored height is the one the next call will
    // compare with.
    GetClientRect(hwnd, &rc);
  }
  s->syncedCount = n;
  s->syncedTop = s->top;
  s->syncedHeight = rc.bottom;
  s->syncedItem = s->itemHeight;
  s->syncing = false;
}

// Text with tabs at the list's stops. Stops count quarters of the font's
// average character width (dialog units, for a list in a dialog); without
// stops, or past the last of several, a tab goes to the next multiple of
// 32 units; a single stop repeats.
void DrawTabbed(HDC dc, const ListState* s, const std::string& text, const RECT& t) {
  SIZE az{};
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &az);
  // Rounded average over the 52 letters: a width of 364 gives 364 / 26 = 14, then (14 + 1) / 2 = 7
  // pixels. A stop of 32 units is then 32 * 7 / 4 = 56 pixels.
  const int average = std::max(1, static_cast<int>((az.cx / 26 + 1) / 2));
  // Never less than a pixel: a stop of a unit or two in a small font
  // would otherwise divide by zero.
  auto px = [average](int units) { return std::max(1, units * average / 4); };
  auto next = [&](int at) {
    // Adding 1 to the whole multiples means a tab moves forward even from exactly on a stop: with
    // a stop of 56 pixels, both 56 and 60 go to 112.
    if (s->tabs.size() == 1 && s->tabs[0] > 0) return (at / px(s->tabs[0]) + 1) * px(s->tabs[0]);
    // Takes the first stop in list order that lies beyond the position, so the stops are expected
    // in rising order.
    for (int stop : s->tabs)
      if (px(stop) > at) return px(stop);
    const int every = px(32);
    return (at / every + 1) * every;
  };
  int x = 0;
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find('\t', from);
    const std::string part = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    RECT cell{t.left + x, t.top, t.right, t.bottom};
    DrawText(dc, part.c_str(), static_cast<int>(part.size()), &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (tab == std::string::npos) break;
    SIZE w{};
    GetTextExtentPoint32(dc, part.c_str(), static_cast<int>(part.size()), &w);
    x = next(x + w.cx);
    from = tab + 1;
  }
}

void Paint(HWND hwnd, ListState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s->combo ? s->combo : hwnd));
  HBRUSH br = CtlColor(s->combo ? s->combo : hwnd, dc, WM_CTLCOLORLISTBOX);
  // Read after CtlColor, because the window asked for the brush may also set the text colour in
  // the DC; the plain rows below use that colour.
  const COLORREF text = GetTextColor(dc);
  if (br) FillRect(dc, &rc, br);
  Owner o = OwnerOf(hwnd, s);
  const bool enabled = IsWindowEnabled(hwnd);
  for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
    RECT r;
    ItemRect(hwnd, s, i, &r);
    if (r.top >= rc.bottom) break;
    const bool sel = IsSelected(hwnd, s, i);
    const bool focus = s->focus && i == s->caret;
    const Item& it = s->items[static_cast<size_t>(i)];
    if (OwnerDraw(style)) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = o.type;
      dis.CtlID = o.id;
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                      (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = o.item;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      if (o.hwnd) SendMessage(o.hwnd, WM_DRAWITEM, o.id, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (sel) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      // Set again for each plain row, because a selected row before it leaves the highlight colour
      // in the DC.
      SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    if (style & LBS_USETABSTOPS) {
      DrawTabbed(dc, s, it.text, t);
    } else {
      DrawText(dc, it.text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (focus) DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
}

// The sign works as with strcasecmp: below 0 puts a before b. Without strings the owner decides
// through WM_COMPAREITEM, and with no owner the items count as equal.
int CompareItems(HWND hwnd, ListState* s, const Item& a, const Item& b) {
  const DWORD style = StyleOf(hwnd);
  if (HasStrings(style)) {
    return strcasecmp(a.text.c_str(), b.text.c_str());
  }
  Owner o = OwnerOf(hwnd, s);
  COMPAREITEMSTRUCT cis;
  cis.CtlType = o.type;
  cis.CtlID = o.id;
  cis.hwndItem = o.item;
  cis.itemID1 = static_cast<UINT>(-1);
  cis.itemData1 = a.data;
  cis.itemID2 = 0;
  cis.itemData2 = b.data;
  return o.hwnd ? static_cast<int>(
                      SendMessage(o.hwnd, WM_COMPAREITEM, o.id, reinterpret_cast<LPARAM>(&cis)))
                : 0;
}

// lParam is a string pointer or the item's data value, depending on the style. A sorted insertion
// looks for the first item that is greater, so equal ones keep the order they came in: "Beta" into
// Alpha, beta, Gamma goes to 2. Unsorted, -1 appends and any other position outside 0 to n is
// refused.
LRESULT Insert(HWND hwnd, ListState* s, int index, LPARAM lParam, bool sorted) {
  const DWORD style = StyleOf(hwnd);
  Item it;
  if (HasStrings(style)) {
    const char* t = reinterpret_cast<const char*>(lParam);
    it.text = t ? t : "";
  } else {
    it.data = static_cast<uintptr_t>(lParam);
  }
  const int n = static_cast<int>(s->items.size());
  if (sorted) {
    index = n;
    for (int i = 0; i < n; ++i) {
      if (CompareItems(hwnd, s, it, s->items[static_cast<size_t>(i)]) < 0) {
        index = i;
        break;
      }
    }
  } else if (index < 0 || index > n) {
    if (index != -1) return LB_ERR;
    index = n;
  }
  // Measured before the item joins the list, since ItemRect and the scrolling code read the stored
  // height from then on.
  if (style & LBS_OWNERDRAWVARIABLE) it.height = MeasureItem(hwnd, s, index, it.data);
  s->items.insert(s->items.begin() + index, std::move(it));
  // The selection and the focus item follow their items when something goes in at or above them.
  // With none, -1 is below any index used here and stays.
  if (s->cur >= index) ++s->cur;
  if (s->caret >= index) ++s->caret;
  if (!(style & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

// Hands the owner of an owner-drawn list the item's data one last time, so it can free what it
// keeps there. It must run before the item leaves the vector, as it reads the data from it.
void SendDeleteItem(HWND hwnd, ListState* s, int index) {
  const DWORD style = StyleOf(hwnd);
  if (!OwnerDraw(style) && !(style & LBS_HASSTRINGS)) return;
  if (!OwnerDraw(style)) return;
  Owner o = OwnerOf(hwnd, s);
  DELETEITEMSTRUCT dis;
  dis.CtlType = o.type;
  dis.CtlID = o.id;
  dis.itemID = static_cast<UINT>(index);
  dis.hwndItem = o.item;
  dis.itemData = s->items[static_cast<size_t>(index)].data;
  if (o.hwnd) SendMessage(o.hwnd, WM_DELETEITEM, o.id, reinterpret_cast<LPARAM>(&dis));
}

// A combo box needs its list's notices to work, so they go to it whatever the style; a plain list
// reports only with LBS_NOTIFY.
void NotifySel(HWND hwnd, ListState* s, UINT code) {
  if (s->combo) {
    SendMessage(s->combo, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<int>(code)),
                reinterpret_cast<LPARAM>(hwnd));
    return;
  }
  if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, code);
}

// Moves the selection (user action): reports LBN_SELCHANGE when it changed.
void SelectByUser(HWND hwnd, ListState* s, int index, bool toggle) {
  const int n = static_cast<int>(s->items.size());
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  const DWORD style = StyleOf(hwnd);
  bool changed = false;
  if (MultiSel(style)) {
    if (toggle || (style & LBS_MULTIPLESEL)) {
      s->items[static_cast<size_t>(index)].selected = !s->items[static_cast<size_t>(index)].selected;
      changed = true;
    } else {
      for (int i = 0; i < n; ++i) {
        const bool want = i == index;
        if (s->items[static_cast<size_t>(i)].selected != want) changed = true;
        s->items[static_cast<size_t>(i)].selected = want;
      }
    }
  } else if (s->cur != index) {
    s->cur = index;
    changed = true;
  }
  s->caret = index;
  EnsureVisible(hwnd, s, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Sent last, when state and view are already updated, so that the parent can read the new
  // selection from within its handler.
  if (changed) NotifySel(hwnd, s, LBN_SELCHANGE);
}

// Searches in a ring that starts after the given item and ends with that item itself. With 5 items
// and after 3 the order is 4, 0, 1, 2, 3; after -1 starts at 0. An empty list never enters the
// loop, so there is no remainder by zero. Case is ignored, and without exact the item need only
// begin with the text.
LRESULT FindString(const ListState* s, int after, const char* text, bool exact) {
  if (!text) return LB_ERR;
  const int n = static_cast<int>(s->items.size());
  const size_t len = std::strlen(text);
  for (int k = 1; k <= n; ++k) {
    const int i = (after + k + n) % n;
    const std::string& t = s->items[static_cast<size_t>(i)].text;
    const bool hit = exact ? strcasecmp(t.c_str(), text) == 0
                           : t.size() >= len && strncasecmp(t.c_str(), text, len) == 0;
    if (hit) return i;
  }
  return LB_ERR;
}

}  // namespace

namespace {

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) {
    // Row height follows the font only where the rows are drawn here; an owner-drawn list keeps
    // the height its owner gave or a message set.
    if (msg == WM_SETFONT && !OwnerDraw(StyleOf(hwnd))) {
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      Lists().Get(hwnd)->itemHeight = std::max<int>(1, tm.tmHeight);
    }
    return result;
  }
  if (msg == WM_NCDESTROY) {
    Lists().Drop(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ListState* s = Lists().Get(hwnd);
  const DWORD style = StyleOf(hwnd);
  const int n = static_cast<int>(s->items.size());
  // Compared as signed, a WPARAM of -1 is below 0 and fails. n is the count when the message came
  // in; a handler that shrinks the list has to look at items.size() again.
  auto valid = [n](WPARAM i) { return static_cast<intptr_t>(i) >= 0 && static_cast<intptr_t>(i) < n; };
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Only a list of the combo box's inner class gets the combo box's handle as its creation
      // parameter. For other lists the parameter belongs to whoever created them and must not be
      // taken for a window.
      if (cs && cs->lpCreateParams && std::strcmp(cs->lpszClass ? cs->lpszClass : "", kComboListClass) == 0)
        s->combo = static_cast<HWND>(cs->lpCreateParams);
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, FontOf(s->combo ? s->combo : hwnd));
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      s->itemHeight = std::max<int>(1, tm.tmHeight);
      // LBS_OWNERDRAWFIXED asks once, here; LBS_OWNERDRAWVARIABLE asks for each item as it is
      // inserted.
      if (style & LBS_OWNERDRAWFIXED) s->itemHeight = MeasureItem(hwnd, s, 0, 0);
      s->scrollBar = (style & WS_VSCROLL) != 0;
      return 0;
    }
    case WM_VSCROLL: {
      if (!ScrolledTop(hwnd, wParam, s->top, VisibleCount(hwnd, s), n, &s->top)) return 0;
      s->top = std::clamp(s->top, 0, MaxTop(hwnd, s));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) Paint(hwnd, s, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      s->focus = true;
      // A list that gets the focus with no focus item yet takes the selected item, or else the
      // first, so the keys have a place to start.
      if (s->caret < 0 && n > 0) s->caret = std::max(0, s->cur);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifySel(hwnd, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifySel(hwnd, s, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      // A dropped list must leave the focus where it is: a combo box without an edit closes its
      // list on WM_KILLFOCUS.
      if (!s->combo) SetFocus(hwnd);
      const int i = ItemFromPoint(hwnd, s, GET_Y_LPARAM(lParam));
      // While dropped, the list holds the mouse capture set by ShowDropDown, so presses outside it
      // arrive here too, in its client coordinates, and have to be sorted out.
      if (s->combo) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) {
          // The list's own scroll bar scrolls it.
          POINT screen{x, y};
          ClientToScreen(hwnd, &screen);
          const LPARAM at = MAKELPARAM(screen.x, screen.y);
          if (SendMessage(hwnd, WM_NCHITTEST, 0, at) == HTVSCROLL) {
            DefWindowProc(hwnd, WM_NCLBUTTONDOWN, HTVSCROLL, at);
            return 0;
          }
          // A press outside the dropped list closes it without a choice.
          SendMessage(s->combo, CB_SHOWDROPDOWN, FALSE, 0);
          return 0;
        }
        // The choice is made on release. tracking records that the press began inside the list, so
        // the release of the click that opened it does not choose an item.
        s->tracking = true;
        return 0;
      }
      // caret is not moved, so it stays the anchor: with caret 2, a Shift-click on 5 selects 2 to
      // 5, and one on 0 after that selects 0 to 2.
      if (i >= 0 && (style & LBS_EXTENDEDSEL) && (wParam & MK_SHIFT) && s->caret >= 0) {
        // Shift extends from the focus item to the clicked one.
        const int lo = std::min(s->caret, i), hi = std::max(s->caret, i);
        for (int k = 0; k < n; ++k) s->items[static_cast<size_t>(k)].selected = k >= lo && k <= hi;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifySel(hwnd, s, LBN_SELCHANGE);
        return 0;
      }
      if (i >= 0) SelectByUser(hwnd, s, i, (wParam & MK_CONTROL) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The dropped list of a combo box follows the mouse.
      if (s->combo && IsWindowVisible(hwnd)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const int i = (x >= 0 && x < rc.right && y >= 0 && y < rc.bottom) ? ItemFromPoint(hwnd, s, y) : -1;
        if (i >= 0 && i != s->cur) {
          // Hovering moves the highlight without a notice; ShowDropDown puts the earlier selection
          // back if the list closes without a choice.
          s->cur = s->caret = i;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->combo && s->tracking) {
        s->tracking = false;
        const int i = ItemFromPoint(hwnd, s, GET_Y_LPARAM(lParam));
        if (i >= 0) {
          s->cur = i;
          s->caret = i;
          SendMessage(s->combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(hwnd));
        }
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (!s->combo && ItemFromPoint(hwnd, s, GET_Y_LPARAM(lParam)) >= 0)
        NotifySel(hwnd, s, LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL: {
      const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // One notch moves 3 rows. The limit here only keeps the index valid; SyncScroll then pulls
      // it back to a full last page.
      s->top = std::clamp(s->top - steps * 3, 0, std::max(0, n - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_KEYDOWN: {
      if (n == 0) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      const int page = std::max(1, static_cast<int>(rc.bottom) / std::max(1, s->itemHeight));
      const int from = s->caret >= 0 ? s->caret : 0;
      int to = from;
      switch (wParam) {
        case VK_UP: to = from - 1; break;
        // With no focus item yet, from is 0, and Down must land on the first item rather than the
        // second.
        case VK_DOWN: to = s->caret < 0 ? 0 : from + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = from - page; break;
        case VK_NEXT: to = from + page; break;
        case VK_SPACE:
          if (MultiSel(style)) SelectByUser(hwnd, s, from, true);
          return 0;
        default: return 0;
      }
      SelectByUser(hwnd, s, to, false);
      return 0;
    }
    case WM_CHAR: {
      if (!HasStrings(style) || wParam < 0x20) return 0;
      const char c[2] = {static_cast<char>(wParam), 0};
      // Searching on from the focus item makes repeated presses of a letter step through the items
      // that begin with it.
      const LRESULT i = FindString(s, s->caret, c, false);
      if (i >= 0) SelectByUser(hwnd, s, static_cast<int>(i), false);
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(hwnd, s, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return Insert(hwnd, s, static_cast<int>(static_cast<intptr_t>(wParam)), lParam, false);
    case LB_DELETESTRING: {
      if (!valid(wParam)) return LB_ERR;
      const int i = static_cast<int>(wParam);
      SendDeleteItem(hwnd, s, i);
      s->items.erase(s->items.begin() + i);
      // Deleting the selected item leaves no selection. One further down the list has its index
      // lowered, so it stays on the same item.
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      if (s->caret >= static_cast<int>(s->items.size())) s->caret = static_cast<int>(s->items.size()) - 1;
      s->top = std::min(s->top, std::max(0, static_cast<int>(s->items.size()) - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT:
      // The owner hears about each item, last to first, while the vector is still whole; only then
      // is it emptied.
      for (int i = n - 1; i >= 0; --i) SendDeleteItem(hwnd, s, i);
      s->items.clear();
      s->cur = s->caret = -1;
      s->top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_SETCURSEL: {
      if (MultiSel(style)) return LB_ERR;
      const intptr_t i = static_cast<intptr_t>(wParam);
      // An index outside the list, such as -1, clears the selection and still returns LB_ERR, so
      // that result does not mean that nothing happened. Changes made by message send no
      // LBN_SELCHANGE.
      s->cur = valid(wParam) ? static_cast<int>(i) : -1;
      s->caret = s->cur;
      EnsureVisible(hwnd, s, s->cur);
      InvalidateRect(hwnd, nullptr, TRUE);
      return valid(wParam) ? i : LB_ERR;
    }
    case LB_GETCURSEL:
      if (MultiSel(style)) return s->caret;
      return s->cur;
    case LB_SETSEL: {
      if (!MultiSel(style)) return LB_ERR;
      const intptr_t i = static_cast<intptr_t>(lParam);
      if (i == -1) {
        for (Item& it : s->items) it.selected = wParam != 0;
      } else if (i >= 0 && i < n) {
        s->items[static_cast<size_t>(i)].selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL:
      if (!valid(wParam)) return LB_ERR;
      return IsSelected(hwnd, s, static_cast<int>(wParam)) ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (!MultiSel(style)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(style)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int k = 0;
      for (int i = 0; i < n && k < static_cast<int>(wParam); ++i)
        if (s->items[static_cast<size_t>(i)].selected) {
          if (out) out[k] = i;
          ++k;
        }
      return k;
    }
    case LB_GETTEXT: {
      if (!valid(wParam)) return LB_ERR;
      const Item& it = s->items[wParam];
      if (!HasStrings(style)) {
        if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // The terminator is copied too, so the buffer needs one byte more than LB_GETTEXTLEN
      // reports.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
      if (!valid(wParam)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(s->items[wParam].text.size())
                               : static_cast<LRESULT>(sizeof(uintptr_t));
    case LB_GETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      return static_cast<LRESULT>(s->items[wParam].data);
    case LB_SETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      s->items[wParam].data = static_cast<uintptr_t>(lParam);
      return TRUE;
    case LB_SETITEMHEIGHT: {
      const int h = std::clamp(static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))), 1, 255);
      if (style & LBS_OWNERDRAWVARIABLE) {
        if (!valid(wParam)) return LB_ERR;
        s->items[wParam].height = h;
      } else {
        s->itemHeight = h;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if (style & LBS_OWNERDRAWVARIABLE) return valid(wParam) ? s->items[wParam].height : LB_ERR;
      return s->itemHeight;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      if (!HasStrings(style)) {
        for (int k = 1; k <= n; ++k) {
          const int i = (static_cast<int>(static_cast<intptr_t>(wParam)) + k + n) % n;
          if (s->items[static_cast<size_t>(i)].data == static_cast<uintptr_t>(lParam)) return i;
        }
        return LB_ERR;
      }
      return FindString(s, static_cast<int>(static_cast<intptr_t>(wParam)),
                        reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
    }
    case LB_SELECTSTRING: {
      const LRESULT i = FindString(s, static_cast<int>(static_cast<intptr_t>(wParam)),
                                   reinterpret_cast<const char*>(lParam), false);
      if (i >= 0 && !MultiSel(style)) {
        s->cur = s->caret = static_cast<int>(i);
        EnsureVisible(hwnd, s, s->cur);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return i;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!valid(wParam) && !(n == 0 && wParam == 0)) return LB_ERR;
      // SyncScroll may lower this afterwards: 18 among 20 rows, with 6 to a page, ends as 14.
      s->top = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_SETCARETINDEX:
      if (!valid(wParam)) return LB_ERR;
      s->caret = static_cast<int>(wParam);
      EnsureVisible(hwnd, s, s->caret);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX:
      return s->caret;
    case LB_GETITEMRECT:
      return ItemRect(hwnd, s, static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<RECT*>(lParam))
                 ? 1
                 : LB_ERR;
    case LB_ITEMFROMPOINT: {
      const int i = ItemFromPoint(hwnd, s, GET_Y_LPARAM(lParam));
      // The high word 1 marks a point outside the items; the low word then gives the last index,
      // or 0 for an empty list.
      return i >= 0 ? i : MAKELONG(std::max(0, n - 1), 1);
    }
    case LB_SETTABSTOPS: {
      if (!(style & LBS_USETABSTOPS)) return FALSE;
      const auto* stops = reinterpret_cast<const int*>(lParam);
      s->tabs.clear();
      // A null pointer or a count of 0 leaves tabs empty, which DrawTabbed reads as the default
      // stops. At most 1024 stops are taken, whatever count is passed.
      if (stops) s->tabs.assign(stops, stops + std::min<WPARAM>(wParam, 1024));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LB_SETCOLUMNWIDTH:
      return TRUE;
    case LB_SETHORIZONTALEXTENT:
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// SyncScroll runs after the handler, once the state has settled, which is why the handlers do not
// set the scroll bar themselves. WM_NCCREATE and WM_NCDESTROY are left out, and Find is used with
// a test so that a list whose state is gone by now is passed over.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ListBoxMessage(hwnd, msg, wParam, lParam);
  if (msg != WM_NCCREATE && msg != WM_NCDESTROY)
    if (ListState* s = Lists().Find(hwnd)) SyncScroll(hwnd, s);
  return result;
}

// ---- Combo box ------------------------------------------------------------------------------

namespace {

constexpr int kComboEditId = 1001;

// dropped, not the list window's visibility, decides whether the list counts as open. droppedWidth
// is a lower bound for the list's width, while listHeight is the upper bound for its height unless
// a single row needs more.
struct ComboState {
  HWND list = nullptr;
  HWND edit = nullptr;
  bool dropped = false;
  bool focus = false;
  int droppedWidth = 0;
  int listHeight = 100;
  bool syncing = false;  // the field follows the list: no edit notices
  int selBeforeDrop = -1;  // restored when the dropped list is cancelled
};

StateTable<ComboState>& Combos() {
  static StateTable<ComboState> t;
  return t;
}

DWORD ComboType(HWND hwnd) { return StyleOf(hwnd) & 3; }

int CurSel(ComboState* s) {
  return s->list ? static_cast<int>(SendMessage(s->list, LB_GETCURSEL, 0, 0)) : -1;
}

std::string ItemText(ComboState* s, int i) {
  const LRESULT len = SendMessage(s->list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len < 0) return {};
  std::string t(static_cast<size_t>(len) + sizeof(uintptr_t) + 1, '\0');
  SendMessage(s->list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(std::strlen(t.c_str()));
  return t;
}

void SyncEdit(ComboState* s) {
  if (!s->edit) return;
  const int i = CurSel(s);
  const std::string t = i >= 0 ? ItemText(s, i) : std::string();
  // SetWindowText can make the edit report a change while the call runs; syncing lets the
  // WM_COMMAND handler tell this from typing and keep it from the parent.
  s->syncing = true;
  SetWindowText(s->edit, t.c_str());
  s->syncing = false;
}

void ShowDropDown(HWND hwnd, ComboState* s, bool show, bool chosen) {
  if (!s->list || show == s->dropped) return;
  if (show) {
    // Sent before anything is measured, so a parent that fills the list only now gets a drop-down
    // sized to the new items, and a selection it makes is the one kept for cancelling.
    NotifyParent(hwnd, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int width = std::max<int>(s->droppedWidth, wr.right - wr.left);
    const LRESULT count = SendMessage(s->list, LB_GETCOUNT, 0, 0);
    const LRESULT ih = SendMessage(s->list, LB_GETITEMHEIGHT, 0, 0);
    // All rows plus 2 pixels, held between one row and listHeight. With rows of 16 and listHeight
    // 100, 3 items give 50, 20 items give 100 and an empty list gives 18. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp requires.
    const int height =
        std::clamp(static_cast<int>(count * std::max<LRESULT>(1, ih)) + 2, static_cast<int>(ih) + 2,
                   std::max(s->listHeight, static_cast<int>(ih) + 2));
    s->selBeforeDrop = CurSel(s);
    SetWindowPos(s->list, HWND_TOPMOST, wr.left, wr.bottom, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Opened at its final size: the selection on top where the last page
    // allows, every item above it a scroll away.
    SendMessage(s->list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, s->selBeforeDrop)), 0);
    s->dropped = true;
    // The capture brings mouse presses outside the list to it as well, which is how a click
    // elsewhere closes it.
    SetCapture(s->list);
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // Cleared first: messages sent by the steps below may lead back here, and the test at the top
  // then stops a second closing.
  s->dropped = false;
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, SW_HIDE);
  // Hovering and the arrow keys change the list's selection while it is open, so a cancel has to
  // put the old one back, in the field as well.
  if (!chosen && CurSel(s) != s->selBeforeDrop) {
    SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(s->selBeforeDrop)), 0);
    SyncEdit(s);
  }
  NotifyParent(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyParent(hwnd, CBN_CLOSEUP);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// index is clamped, so Up on the first item and Down on the last find the selection unchanged and
// report nothing. CBN_SELCHANGE goes out after the field is updated, so the parent can read the
// new text.
void SelectByUser(HWND hwnd, ComboState* s, int index) {
  const LRESULT count = SendMessage(s->list, LB_GETCOUNT, 0, 0);
  if (count <= 0) return;
  index = std::clamp(index, 0, static_cast<int>(count) - 1);
  if (index == CurSel(s)) return;
  SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SyncEdit(s);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

void PaintCombo(HWND hwnd, ComboState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  HBRUSH br = CtlColor(hwnd, dc, s->edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
  const COLORREF textColour = GetTextColor(dc);
  if (br) FillRect(dc, &rc, br);
  RECT edge = rc;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  RECT btn{rc.right - 2 - arrow, 2, rc.right - 2, rc.bottom - 2};
  FillRect(dc, &btn, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &btn, s->dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int cx = (btn.left + btn.right) / 2, cy = (btn.top + btn.bottom) / 2;
  // Four lines one pixel high, 7, 5, 3 and 1 pixels wide, make the downward arrow.
  for (int i = 0; i < 4; ++i) {
    RECT line{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
  }
  if (!s->edit) {
    RECT field{3, 3, btn.left - 1, rc.bottom - 3};
    const int sel = CurSel(s);
    const DWORD style = StyleOf(hwnd);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      dis.itemID = static_cast<UINT>(sel);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ODS_COMBOBOXEDIT | (s->focus ? (ODS_SELECTED | ODS_FOCUS) : 0) |
                      (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = field;
      dis.itemData = sel >= 0 ? static_cast<uintptr_t>(SendMessage(s->list, LB_GETITEMDATA,
                                                                   static_cast<WPARAM>(sel), 0))
                              : 0;
      if (HWND parent = NotifyTarget(hwnd))
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    } else {
      if (s->focus && !s->dropped) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, IsWindowEnabled(hwnd) ? textColour : GetSysColor(COLOR_GRAYTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      const std::string t = sel >= 0 ? ItemText(s, sel) : std::string();
      RECT tr{field.left + 2, field.top, field.right, field.bottom};
      DrawText(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      if (s->focus) DrawFocusRect(dc, &field);
    }
  }
  SelectObject(dc, oldFont);
}

// CB_ messages that are LB_ messages of the inner list.
UINT ListMessage(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    default: return 0;
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (msg == WM_SETFONT) {
    HandleFont(hwnd, msg, wParam, lParam, &result);
    if (ComboState* s = Combos().Find(hwnd)) {
      if (s->list) SendMessage(s->list, WM_SETFONT, wParam, 0);
      if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
    }
    return 0;
  }
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) return result;
  if (msg == WM_NCDESTROY) {
    Combos().Drop(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  // A combo's scroll bar is its dropped list's: the field itself shows none.
  if (msg == WM_NCCREATE) {
    SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(StyleOf(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ComboState* s = Combos().Get(hwnd);
  const DWORD style = StyleOf(hwnd);
  // Parameters and results pass unchanged, as the paired messages share their layout. Once
  // WM_DESTROY has cleared the list handle, nothing is forwarded.
  if (UINT lm = ListMessage(msg); lm && s->list) {
    const LRESULT r = SendMessage(s->list, lm, wParam, lParam);
    if (msg == CB_DELETESTRING) {
      SyncEdit(s);
      InvalidateRect(hwnd, nullptr, FALSE);
    }
    return r;
  }
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
      if (style & CBS_SORT) listStyle |= LBS_SORT;
      if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
      if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
      if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
      // The height given at creation covers the field and the dropped list together. The list gets
      // what is left after 20 for the field, but at least 40: a height of 120 gives 100. The
      // window itself is cut down to the field further on.
      if (cs) s->listHeight = std::max(cs->cy - 20, 40);
      // The last argument is the combo box's own handle, which the list picks up in its WM_CREATE;
      // through it the list finds its owner, font and colours.
      s->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass,
                               "", listStyle, 0, 0, 10, 10, hwnd, nullptr, nullptr, hwnd);
      if (!s->list) return -1;
      if (ComboType(hwnd) != CBS_DROPDOWNLIST) {
        s->edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3, 10, 10,
                                 hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kComboEditId)),
                                 nullptr, nullptr);
      }
      // The selection field is one item high.
      if (cs) {
        const LRESULT ih = SendMessage(s->list, LB_GETITEMHEIGHT, 0, 0);
        // Rows of 16 give a field of 24; rows below 13 count as 13, for a field of 21.
        const int h = static_cast<int>(std::max<LRESULT>(ih, 13)) + 8;
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_SIZE:
      if (s->edit) {
        const int arrow = GetSystemMetrics(SM_CXVSCROLL);
        // Leaves 3 pixels free on each side and the arrow button's width on the right: a combo box
        // 100 wide with an arrow of 17 gives the edit 77. The minimum of 1 holds when there is
        // less room than that.
        MoveWindow(s->edit, 3, 3, std::max(1, LOWORD(static_cast<uintptr_t>(lParam)) - arrow - 6),
                   std::max(1, HIWORD(static_cast<uintptr_t>(lParam)) - 6), TRUE);
      }
      return 0;
    case WM_DESTROY:
      if (s->list) {
        DestroyWindow(s->list);
        // Cleared because messages can still arrive after this; CurSel and the forwarding above
        // check the handle.
        s->list = nullptr;
      }
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      // While the list is open, Enter and Escape belong to it; without this a dialog would take
      // them for its default button or Cancel.
      if (s->dropped && m && m->message == WM_KEYDOWN &&
          (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintCombo(hwnd, s, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      if (s->edit) {
        // The edit's own EN_SETFOCUS comes back through WM_COMMAND and is passed on as
        // CBN_SETFOCUS, so none is sent here.
        SetFocus(s->edit);
        return 0;
      }
      s->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      if (s->dropped) ShowDropDown(hwnd, s, false, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      if (!s->edit) SetFocus(hwnd);
      ShowDropDown(hwnd, s, !s->dropped, false);
      return 0;
    case WM_KEYDOWN: {
      const bool alt = GetKeyState(VK_MENU) < 0;
      if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
        // The last argument matters only when closing, and is true then: closing with these keys
        // accepts the selection, unlike Escape or a click outside the list.
        ShowDropDown(hwnd, s, !s->dropped, s->dropped);
        return 0;
      }
      if (s->dropped && wParam == VK_RETURN) {
        ShowDropDown(hwnd, s, false, true);
        return 0;
      }
      if (s->dropped && wParam == VK_ESCAPE) {
        ShowDropDown(hwnd, s, false, false);
        return 0;
      }
      const int cur = CurSel(s);
      const int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
      switch (wParam) {
        case VK_UP: SelectByUser(hwnd, s, cur < 0 ? 0 : cur - 1); break;
        case VK_DOWN: SelectByUser(hwnd, s, cur + 1); break;
        case VK_HOME: SelectByUser(hwnd, s, 0); break;
        case VK_END: SelectByUser(hwnd, s, count - 1); break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR:
      if (!s->edit && wParam >= 0x20) {
        const char c[2] = {static_cast<char>(wParam), 0};
        const LRESULT i = SendMessage(s->list, LB_FINDSTRING, static_cast<WPARAM>(CurSel(s)),
                                      reinterpret_cast<LPARAM>(c));
        if (i >= 0) SelectByUser(hwnd, s, static_cast<int>(i));
      }
      return 0;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      const UINT code = HIWORD(wParam);
      if (from && from == s->list && code == LBN_SELCHANGE && s->dropped) {
        // A choice in the dropped list.
        SyncEdit(s);
        ShowDropDown(hwnd, s, false, true);
        // Sent after the field is updated and the list closed as chosen, so the parent finds both
        // in their final state.
        NotifyParent(hwnd, CBN_SELCHANGE);
        return 0;
      }
      if (from && from == s->edit && !s->syncing) {
        if (code == EN_CHANGE) NotifyParent(hwnd, CBN_EDITCHANGE);
        else if (code == EN_UPDATE) NotifyParent(hwnd, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS) NotifyParent(hwnd, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS) NotifyParent(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      // The inner list speaks for the combo box itself.
      if (HWND parent = NotifyTarget(hwnd)) return SendMessage(parent, msg, wParam, lParam);
      return 0;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HWND parent = NotifyTarget(hwnd)) {
        // The parent sees the combo box's handle in place of the child's. An answer of 0 means it
        // gave no brush, and the default handling chooses one.
        if (LRESULT r = SendMessage(parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd))) return r;
      }
      break;
    case WM_SETTEXT:
      if (s->edit) return SendMessage(s->edit, WM_SETTEXT, wParam, lParam);
      {
        // A combo box without an edit can show only its own items, so setting the text means
        // selecting the item that equals it. With no such item the call fails and the selection
        // stays.
        const LRESULT i = SendMessage(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (i < 0) return CB_ERR;
        SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessage(s->edit, msg, wParam, lParam);
      const int i = CurSel(s);
      const std::string t = i >= 0 ? ItemText(s, i) : std::string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      const size_t n = std::min<size_t>(t.size(), wParam - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_RESETCONTENT:
      SendMessage(s->list, LB_RESETCONTENT, 0, 0);
      if (s->edit) {
        // The list clears its own selection, but that does not touch the edit, so it is emptied
        // here, again without passing an edit notice on.
        s->syncing = true;
        SetWindowText(s->edit, "");
        s->syncing = false;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    case CB_SETCURSEL: {
      const LRESULT r = SendMessage(s->list, LB_SETCURSEL, wParam, 0);
      SyncEdit(s);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_SELECTSTRING: {
      const LRESULT r = SendMessage(s->list, LB_SELECTSTRING, wParam, lParam);
      if (r >= 0) {
        SyncEdit(s);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return r;
    }
    case CB_SHOWDROPDOWN:
      // Closing by message counts as a cancel; the list sends this same message for a press
      // outside it.
      ShowDropDown(hwnd, s, wParam != 0, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return CB_ERR;
      GetWindowRect(hwnd, r);
      r->bottom += s->listHeight;
      return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH:
      s->droppedWidth = static_cast<int>(wParam);
      return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(hwnd, &r);
      return std::max<LRESULT>(s->droppedWidth, r.right - r.left);
    }
    case CB_SETITEMHEIGHT:
      // -1 names the selection field, not an item, so it must not reach the list.
      if (static_cast<intptr_t>(wParam) == -1) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
      }
      return SendMessage(s->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      return SendMessage(s->list, LB_GETITEMHEIGHT, static_cast<intptr_t>(wParam) < 0 ? 0 : wParam, 0);
    case CB_LIMITTEXT:
      if (s->edit) SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessage(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Both ends go through short so that 0xFFFF arrives as -1, which has a special meaning for
      // EM_SETSEL: a start of 0 with an end of -1 selects the whole text.
      SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)))),
                  static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam))));
      return TRUE;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
