// "SysListView32" and "SysTreeView32": the items, their texts, data and
// states live in Qt tree items under a root item of no tree widget (a
// widget, with its model, header and scroll bars, would cost more to make
// than all the rows of a dialog's view); the layer draws the rows itself and
// answers the item messages, so that the views look and behave the same on
// every machine and in tests. Rows have a pinned height.
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/win/scrollbar.h"

namespace rx::ui::ctl {

namespace {

// Height of a row in pixels, in both views. Painting, hit testing, item rectangles and page sizes
// use this one value, which is why no view stores a position per row.
constexpr int kRow = 16;
constexpr int kHeader = 18;
// One level of tree indent. The expand button has the last kIndent pixels before an item's label,
// both when drawn and when clicked.
constexpr int kIndent = 16;
// Values kept on column 0 of an item beside its text. Qt leaves the roles from Qt::UserRole
// upwards to the application, so they cannot clash with the text.
constexpr int kParamRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kHandleRole = Qt::UserRole + 2;
// The child count a caller claimed with TVIF_CHILDREN. It lets an item show a button and be
// expanded before any child has been inserted.
constexpr int kChildrenRole = Qt::UserRole + 3;

// Read from the window at each use and cached nowhere, so a style changed later takes effect at
// the next message or paint.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// Copies `t` into a caller's buffer of `size` bytes without splitting a
// UTF-8 sequence; returns the bytes copied.
int CopyOut(const QString& text, char* buf, int size) {
  // With no room even for the terminator the buffer is left untouched.
  if (!buf || size <= 0) return 0;
  const std::string t = text.toStdString();
  // One byte is kept back for the terminator. If the cut falls on a continuation byte (10xxxxxx),
  // the loop backs up to the start of that character and drops it whole. Example: "aé" is 3 bytes;
  // with size 3, n starts at 2, t[2] is a continuation byte, n becomes 1 and t[1] is a lead byte,
  // so "a" is copied.
  size_t n = std::min<size_t>(t.size(), static_cast<size_t>(size) - 1);
  while (n > 0 && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

// LPSTR_TEXTCALLBACK is a marker value and not an address, so it has to be recognised before
// anything reads through the pointer. FromCaller turns it, like null, into an empty string.
bool IsCallbackText(const char* p) { return reinterpret_cast<LPARAM>(p) == LPSTR_TEXTCALLBACK; }
QString FromCaller(const char* p) { return p && !IsCallbackText(p) ? QString::fromUtf8(p) : QString(); }

// An item on which no state was ever set reads as 0, because an empty QVariant converts to 0.
UINT StateOf(const QTreeWidgetItem* it) { return it->data(0, kStateRole).toUInt(); }
LPARAM ParamOf(const QTreeWidgetItem* it) { return static_cast<LPARAM>(it->data(0, kParamRole).toLongLong()); }

// Deleting the root deletes its items.
using ItemRoot = std::unique_ptr<QTreeWidgetItem>;
ItemRoot MakeItemRoot() { return std::make_unique<QTreeWidgetItem>(); }

// ---- List view ------------------------------------------------------------------------------

struct Column {
  int fmt = LVCFMT_LEFT;
  int width = 0;
  QString text;
};

// What one list view keeps besides its items. Selection and focus are not here: they are bits in
// each item's state, so questions about them are answered by scanning the items.
struct ListState {
  ItemRoot root = MakeItemRoot();
  std::vector<Column> columns;
  DWORD exStyle = 0;
  // Index of the first row drawn. Whatever removes items has to bring it back into range.
  int top = 0;
  bool focus = false;
};

// One table for all list views, built at the first call, so it does not depend on the order in
// which static objects are constructed.
StateTable<ListState>& Lists() {
  static StateTable<ListState> t;
  return t;
}

int Count(const ListState* s) { return s->root->childCount(); }
// The range check that the rest of the list code leans on: a negative or outdated index gives
// null. Code that has notified the parent calls it again, as the parent may have removed items
// meanwhile.
QTreeWidgetItem* ItemAt(const ListState* s, int i) {
  return i >= 0 && i < Count(s) ? s->root->child(i) : nullptr;
}

bool Report(HWND hwnd) { return (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT; }
// Zero when no header is shown, so callers can add or subtract it without asking for the mode
// first.
int HeaderHeight(HWND hwnd) {
  return Report(hwnd) && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? kHeader : 0;
}
int PerPage(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Whole rows only: a client height of 100 with an 18 pixel header gives 82 / 16 = 5. The minimum
  // of 1 keeps the page keys moving in a window lower than one row.
  return std::max(1, (rc.bottom - HeaderHeight(hwnd)) / kRow);
}
// Column at client x, or -1; a view without columns has one of full width.
int ColumnAtX(HWND hwnd, const ListState* s, int x) {
  if (s->columns.empty() || !Report(hwnd)) return 0;
  int left = 0;
  // Each column covers its left edge but not its right one, so a border belongs to the column
  // after it and a column of width 0 is never hit. With widths 50, 0 and 30, x = 50 gives column 2
  // and x = 80 gives -1.
  for (size_t c = 0; c < s->columns.size(); ++c) {
    if (x >= left && x < left + s->columns[c].width) return static_cast<int>(c);
    left += s->columns[c].width;
  }
  return -1;
}

void FillListView(NMLISTVIEW* nm, const ListState* s, int i) {
  nm->iItem = i;
  if (const QTreeWidgetItem* it = ItemAt(s, i)) nm->lParam = ParamOf(it);
}

// Changes the state bits in `mask` of item `i`, asking the parent first; the
// parent hears LVN_ITEMCHANGED after the change.
void ApplyState(HWND hwnd, ListState* s, int i, UINT state, UINT mask) {
  QTreeWidgetItem* it = ItemAt(s, i);
  if (!it) return;
  const UINT old = StateOf(it);
  // Bits outside `mask` keep their old value. With old = 3, mask = 2 and state = 0 the result is
  // (3 & 1) | 0 = 1.
  const UINT now = (old & ~mask) | (state & mask);
  // An item already in the wanted state causes no notices and no repaint, so callers may run over
  // all items without checking them first.
  if (now == old) return;
  NMLISTVIEW nm;
  FillListView(&nm, s, i);
  nm.uOldState = old;
  nm.uNewState = now;
  nm.uChanged = LVIF_STATE;
  // A nonzero answer is a veto: the item keeps its state and LVN_ITEMCHANGED is not sent.
  if (NotifyParentEx(hwnd, &nm.hdr, LVN_ITEMCHANGING)) return;
  it = ItemAt(s, i);  // the parent may have changed the items
  if (!it) return;
  it->setData(0, kStateRole, now);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParentEx(hwnd, &nm.hdr, LVN_ITEMCHANGED);
}

// A new focus or (single-selection) selection takes the bit from every other item.
void SetItemStates(HWND hwnd, ListState* s, int i, UINT state, UINT mask) {
  // A negative index stands for every item. ClickItem uses this to clear the whole selection. The
  // count is read again on each pass because ApplyState runs parent code that may remove items.
  if (i < 0) {
    for (int k = 0; k < Count(s); ++k) ApplyState(hwnd, s, k, state, mask);
    return;
  }
  // Checked before the other items are touched; otherwise a bad index would take focus or
  // selection from them and give it to nobody.
  if (!ItemAt(s, i)) return;
  // Collects the bits that may sit on one item only, and only when they are being set. Focus is
  // always such a bit, selection just under LVS_SINGLESEL. Clearing a bit leaves the other items
  // alone.
  UINT exclusive = 0;
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) exclusive |= LVIS_FOCUSED;
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
    exclusive |= LVIS_SELECTED;
  // The others lose the bit before item `i` gains it, so the parent hears of the old item first
  // and is not told of two focused items.
  if (exclusive)
    for (int k = 0; k < Count(s); ++k)
      if (k != i) ApplyState(hwnd, s, k, 0, exclusive);
  ApplyState(hwnd, s, i, state, mask);
}

void EnsureVisible(HWND hwnd, ListState* s, int i) {
  // Scrolls by the least amount that shows the row. With 5 rows a page and top = 0, item 7 gives
  // top = 7 - 5 + 1 = 3, so rows 3 to 7 show and item 7 is the last of them.
  const int page = PerPage(hwnd);
  if (i < s->top) s->top = i;
  else if (i >= s->top + page) s->top = i - page + 1;
  // ClickItem comes here after notices to the parent, which may have shortened the list. The clamp
  // keeps `top` on an existing item, or at 0 for an empty list.
  s->top = std::clamp(s->top, 0, std::max(0, Count(s) - 1));
  InvalidateRect(hwnd, nullptr, TRUE);
}

int HitTest(HWND hwnd, const ListState* s, LVHITTESTINFO* info) {
  // The answer starts as a miss, so each early return leaves the caller's structure filled in
  // consistently.
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  const int y = info->pt.y - HeaderHeight(hwnd);
  // Has to come before the division: integer division rounds towards zero, so y = -5 would give -5
  // / 16 = 0 and a point in the header would hit the top row.
  if (y < 0) return -1;
  // With an 18 pixel header, top = 3 and a point at y = 50, this is 3 + 32 / 16 = row 5.
  const int i = s->top + y / kRow;
  const int col = ColumnAtX(hwnd, s, info->pt.x);
  if (i >= Count(s) || col < 0) return -1;
  info->iItem = i;
  info->iSubItem = col;
  info->flags = LVHT_ONITEMLABEL;
  return i;
}

RECT RowRect(HWND hwnd, const ListState* s, int i) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Rows above `top` get a negative y, so the rectangle of a row scrolled out of view is still
  // right relative to the window.
  const int y = HeaderHeight(hwnd) + (i - s->top) * kRow;
  return RECT{0, y, rc.right, y + kRow};
}

QString ItemText(const ListState* s, int i, int sub) {
  const QTreeWidgetItem* it = ItemAt(s, i);
  return it && sub >= 0 ? it->text(sub) : QString();
}

// Moves every item's sub-item texts from column `from` on by `by` places.
void ShiftTexts(ListState* s, int from, int by) {
  // Has to run before the column list itself changes, since it counts the columns as they were.
  // The texts move one place, to the right when `by` is positive and otherwise to the left; the
  // callers pass 1 and -1.
  const int n = static_cast<int>(s->columns.size());
  for (int i = 0; i < Count(s); ++i) {
    QTreeWidgetItem* it = s->root->child(i);
    std::vector<QString> texts;
    // An item can have fewer texts than the view has columns, or more if a caller set a sub-item
    // beyond them. Taking the larger count loses neither.
    for (int c = 0; c < std::max(n, it->columnCount()); ++c) texts.push_back(it->text(c));
    // With texts a, b, c and `from` = 1, an insertion gives a, "", b, c and a removal gives a, c.
    if (by > 0) texts.insert(texts.begin() + std::min<int>(from, static_cast<int>(texts.size())), QString());
    else if (from < static_cast<int>(texts.size())) texts.erase(texts.begin() + from);
    // After a removal the item still has its old column count, so the last column is overwritten
    // with an empty string; else its text would show twice. setText changes the text only, so the
    // parameter and state on column 0 stay with the item.
    for (int c = 0; c < std::max<int>(static_cast<int>(texts.size()), it->columnCount()); ++c)
      it->setText(c, c < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(c)] : QString());
  }
}

void PaintList(HWND hwnd, ListState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The parent may supply the background brush; without one the system window colour is used.
  HBRUSH bg = CtlColor(hwnd, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &rc, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  SetBkMode(dc, TRANSPARENT);
  const bool report = Report(hwnd);
  std::vector<std::pair<int, int>> spans;  // column left and width
  // In report mode there is one span per column, in the same order. In every other case a single
  // span covers the full width, so spans[0] exists for the highlight below.
  if (report && !s->columns.empty()) {
    int left = 0;
    for (const Column& c : s->columns) {
      spans.emplace_back(left, c.width);
      left += c.width;
    }
  } else {
    spans.emplace_back(0, rc.right);
  }
  // A nonzero height implies report mode, where spans and columns match one to one. That is what
  // allows both to be indexed with `c` here.
  const int header = HeaderHeight(hwnd);
  if (header) {
    for (size_t c = 0; c < s->columns.size(); ++c) {
      RECT h{spans[c].first, 0, spans[c].first + spans[c].second, header};
      FillRect(dc, &h, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &h, EDGE_RAISED, BF_RECT);
      RECT t{h.left + 4, h.top, h.right - 4, h.bottom};
      const std::string text = s->columns[c].text.toStdString();
      DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  // Without focus the selection shows only under LVS_SHOWSELALWAYS, and then in the button colour
  // with normal text instead of the highlight colours.
  const bool showSel = s->focus || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
  for (int i = s->top; i < Count(s); ++i) {
    RECT row = RowRect(hwnd, s, i);
    // Stops at the first row wholly below the window. A row cut off by the lower edge is still
    // drawn, though PerPage does not count it.
    if (row.top >= rc.bottom) break;
    const UINT st = StateOf(s->root->child(i));
    const bool sel = (st & LVIS_SELECTED) && showSel;
    if (sel) {
      RECT hi = row;
      // Unless full-row selection is on, the highlight ends with the first column; the text
      // colours below follow the same rule.
      if (!(s->exStyle & LVS_EX_FULLROWSELECT)) hi.right = spans[0].first + spans[0].second;
      FillRect(dc, &hi, GetSysColorBrush(s->focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    }
    for (size_t c = 0; c < spans.size(); ++c) {
      SetTextColor(dc, GetSysColor(sel && (c == 0 || (s->exStyle & LVS_EX_FULLROWSELECT)) && s->focus
                                       ? COLOR_HIGHLIGHTTEXT
                                       : COLOR_WINDOWTEXT));
      RECT t{spans[c].first + 4, row.top, spans[c].first + spans[c].second - 4, row.bottom};
      UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      // The bound check matters for a view without columns, which has one span but no Column to
      // take a format from.
      if (c < s->columns.size() && s->columns[c].fmt == LVCFMT_RIGHT) fmt |= DT_RIGHT;
      if (c < s->columns.size() && s->columns[c].fmt == LVCFMT_CENTER) fmt |= DT_CENTER;
      const std::string text = ItemText(s, i, static_cast<int>(c)).toStdString();
      DrawText(dc, text.c_str(), -1, &t, fmt);
    }
    if (s->focus && (st & LVIS_FOCUSED)) DrawFocusRect(dc, &row);
  }
  // The context belongs to the caller, so its own font is put back before returning.
  SelectObject(dc, oldFont);
}

void DeleteListItem(HWND hwnd, ListState* s, int i, bool notify) {
  // The notice goes out while the item still exists, so the parent can read its text and parameter
  // and release what the parameter refers to.
  if (notify) {
    NMLISTVIEW nm;
    FillListView(&nm, s, i);
    NotifyParentEx(hwnd, &nm.hdr, LVN_DELETEITEM);
  }
  // takeChild hands the item over to the caller, so it has to be deleted here.
  delete s->root->takeChild(i);
  // Pulls `top` back when the rows it pointed at are gone: with top = 4, going from 5 items to 4
  // makes it 3.
  if (s->top > 0 && s->top >= Count(s)) s->top = std::max(0, Count(s) - 1);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ClickItem(HWND hwnd, ListState* s, int i, bool ctrl) {
  // A click beside the items clears the selection but leaves the focus bit where it is.
  if (i < 0) {
    SetItemStates(hwnd, s, -1, 0, LVIS_SELECTED);
    return;
  }
  // With Ctrl the item's selection is toggled and the others keep theirs. Both bits are in the
  // mask, so passing LVIS_FOCUSED alone is what deselects the item.
  if (ctrl && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
    const UINT st = StateOf(ItemAt(s, i));
    SetItemStates(hwnd, s, i, (st & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                  LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    // The other items are deselected here because SetItemStates does so only under LVS_SINGLESEL.
    // It does move the focus by itself, which is why that bit is not in this mask.
    for (int k = 0; k < Count(s); ++k)
      if (k != i) ApplyState(hwnd, s, k, 0, LVIS_SELECTED);
    SetItemStates(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  EnsureVisible(hwnd, s, i);
}

// Tells the parent of a click at the point packed in `lParam`. A point on no item is reported too,
// with iItem at -1.
void NotifyActivate(HWND hwnd, ListState* s, UINT code, LPARAM lParam) {
  LVHITTESTINFO hit;
  hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  HitTest(hwnd, s, &hit);
  NMITEMACTIVATE nm;
  nm.iItem = hit.iItem;
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = hit.pt;
  if (hit.iItem >= 0) nm.lParam = ParamOf(ItemAt(s, hit.iItem));
  NotifyParentEx(hwnd, &nm.hdr, code);
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  ListState* s = EnterStatefulProc(Lists(), hwnd, msg, wParam, lParam, &result);
  // Without a state there is nothing to work on, and `result` already holds the answer to return.
  if (!s) return result;
  // Goes through the signed type so that a -1 sent as WPARAM arrives as -1, which several messages
  // use for "before the first" or "all items".
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (msg) {
    case LVM_GETITEMCOUNT:
      return Count(s);
    case LVM_INSERTITEM: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      // Sub-items are not inserted; their texts are set on an existing item.
      if (!item || item->iSubItem != 0) return -1;
      // An index past the end appends: 100 in a list of 3 becomes 3. The index really used is the
      // one returned.
      const int at = std::clamp(item->iItem, 0, Count(s));
      auto* it = new QTreeWidgetItem;
      if (item->mask & LVIF_TEXT) it->setText(0, FromCaller(item->pszText));
      it->setData(0, kParamRole, static_cast<qlonglong>(item->mask & LVIF_PARAM ? item->lParam : 0));
      // A new item starts without any state. Requested bits are applied after the insertion
      // through SetItemStates, so the rule of one focused item and the change notices hold for new
      // items as well.
      it->setData(0, kStateRole, 0u);
      s->root->insertChild(at, it);
      InvalidateRect(hwnd, nullptr, TRUE);
      NMLISTVIEW nm;
      FillListView(&nm, s, at);
      NotifyParentEx(hwnd, &nm.hdr, LVN_INSERTITEM);
      if ((item->mask & LVIF_STATE) && item->stateMask) SetItemStates(hwnd, s, at, item->state, item->stateMask);
      return at;
    }
    case LVM_SETITEM:
    case LVM_GETITEM: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      if (!item || item->iSubItem < 0) return FALSE;
      QTreeWidgetItem* it = ItemAt(s, item->iItem);
      if (!it) return FALSE;
      if (msg == LVM_GETITEM) {
        if (item->mask & LVIF_TEXT) CopyOut(it->text(item->iSubItem), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_PARAM) item->lParam = ParamOf(it);
        // The caller gets the bits it asked for in stateMask and no others.
        if (item->mask & LVIF_STATE) item->state = StateOf(it) & item->stateMask;
        return TRUE;
      }
      if (item->mask & LVIF_TEXT) it->setText(item->iSubItem, FromCaller(item->pszText));
      // The parameter belongs to the whole item, so it is ignored when a sub-item is being set.
      if ((item->mask & LVIF_PARAM) && item->iSubItem == 0) it->setData(0, kParamRole, static_cast<qlonglong>(item->lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      // Comes last because it notifies the parent, who may delete the item; `it` must not be used
      // after this call.
      if (item->mask & LVIF_STATE) SetItemStates(hwnd, s, item->iItem, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_SETITEMTEXT: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      QTreeWidgetItem* it = ItemAt(s, index);
      if (!item || !it || item->iSubItem < 0) return FALSE;
      it->setText(item->iSubItem, FromCaller(item->pszText));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      if (!item) return 0;
      // Returns the bytes copied. For a missing item or sub-item the text is empty, so the buffer
      // is still terminated and the answer is 0.
      return CopyOut(ItemText(s, index, item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_DELETEITEM:
      if (!ItemAt(s, index)) return FALSE;
      DeleteListItem(hwnd, s, index, true);
      return TRUE;
    case LVM_DELETEALLITEMS: {
      // The items go from the last to the first, and the count is read again each time, because
      // the notices run parent code in between.
      NMLISTVIEW nm;
      // A parent answering TRUE does not want a notice per item.
      const bool each = !NotifyParentEx(hwnd, &nm.hdr, LVN_DELETEALLITEMS);
      while (Count(s) > 0) DeleteListItem(hwnd, s, Count(s) - 1, each);
      s->top = 0;
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      // Only the selected and focused conditions are looked at. The LVNI bits are compared
      // directly with the stored LVIS bits, which works because the two pairs have equal values.
      // With neither given, `want` is 0 and the very next item matches.
      const UINT want = static_cast<UINT>(LOWORD(lParam)) & (LVNI_SELECTED | LVNI_FOCUSED);
      for (int i = std::max(-1, index) + 1; i < Count(s); ++i)
        if ((StateOf(ItemAt(s, i)) & want) == want) return i;
      return -1;
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      // A negative index passes on purpose: SetItemStates then applies the change to all items.
      if (!item || (index >= 0 && !ItemAt(s, index))) return FALSE;
      SetItemStates(hwnd, s, index, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      const QTreeWidgetItem* it = ItemAt(s, index);
      return it ? static_cast<LRESULT>(StateOf(it) & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETSELECTEDCOUNT: {
      int n = 0;
      for (int i = 0; i < Count(s); ++i) n += (StateOf(ItemAt(s, i)) & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_INSERTCOLUMN: {
      const auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
      if (!col) return -1;
      const int at = std::clamp(index, 0, static_cast<int>(s->columns.size()));
      // Without LVCF_WIDTH a column keeps width 0: it exists and holds texts, but takes no space
      // and cannot be hit until it is given a width.
      Column c;
      if (col->mask & LVCF_FMT) c.fmt = col->fmt;
      if (col->mask & LVCF_WIDTH) c.width = std::max(0, col->cx);
      if (col->mask & LVCF_TEXT) c.text = FromCaller(col->pszText);
      // Column 0 holds the item texts themselves; a column put before it
      // moves them along.
      if (!s->columns.empty() && at < static_cast<int>(s->columns.size())) ShiftTexts(s, at, 1);
      // Follows ShiftTexts, which needs the column count from before the insertion.
      s->columns.insert(s->columns.begin() + at, c);
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      // Same order as when inserting: first the texts, while the column still counts, then the
      // column.
      ShiftTexts(s, index, -1);
      s->columns.erase(s->columns.begin() + index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
      auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
      if (!col || index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      Column& c = s->columns[static_cast<size_t>(index)];
      if (msg == LVM_GETCOLUMN) {
        if (col->mask & LVCF_FMT) col->fmt = c.fmt;
        if (col->mask & LVCF_WIDTH) col->cx = c.width;
        if (col->mask & LVCF_TEXT) CopyOut(c.text, col->pszText, col->cchTextMax);
        // Columns are stored in sub-item order, so the index is the sub-item number too.
        if (col->mask & LVCF_SUBITEM) col->iSubItem = index;
      } else {
        if (col->mask & LVCF_FMT) c.fmt = col->fmt;
        if (col->mask & LVCF_WIDTH) c.width = std::max(0, col->cx);
        if (col->mask & LVCF_TEXT) c.text = FromCaller(col->pszText);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(s->columns.size())) return 0;
      return s->columns[static_cast<size_t>(index)].width;
    case LVM_SETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      // The width is the low word read as a signed 16-bit number, so 0xFFFF is -1 and becomes 0,
      // not 65535.
      s->columns[static_cast<size_t>(index)].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_ENSUREVISIBLE:
      if (!ItemAt(s, index)) return FALSE;
      EnsureVisible(hwnd, s, index);
      return TRUE;
    case LVM_GETTOPINDEX:
      return s->top;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(hwnd);
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTest(hwnd, s, info) : -1;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !ItemAt(s, index)) return FALSE;
      // The caller passes the wanted part in `left`, so it has to be read before the rectangle is
      // overwritten.
      const LONG code = r->left;
      *r = RowRect(hwnd, s, index);
      if (code == static_cast<LONG>(LVIR_LABEL) && !s->columns.empty() && Report(hwnd)) r->right = s->columns[0].width;
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of 0 means all bits, so the new style replaces the old one entirely. Otherwise old
      // = 0x21 with mask 0x20 and a new value of 0 gives 0x01. The previous style is returned.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s->exStyle;
    case WM_GETDLGCODE:
      // Asks the dialog to leave the arrow keys to the view; otherwise they would move the focus
      // between controls and not reach WM_KEYDOWN.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR hdr;
      NotifyParentEx(hwnd, &hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Taken before any hit test, as the focus change notifies the parent and may alter the
      // items.
      SetFocus(hwnd);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      // A press in the header selects nothing. The left button reports the column, the right one
      // is just swallowed.
      if (y < HeaderHeight(hwnd)) {
        const int col = ColumnAtX(hwnd, s, x);
        if (col >= 0 && msg == WM_LBUTTONDOWN) {
          NMLISTVIEW nm;
          nm.iSubItem = col;
          NotifyParentEx(hwnd, &nm.hdr, LVN_COLUMNCLICK);
        }
        return 0;
      }
      LVHITTESTINFO hit;
      hit.pt = POINT{x, y};
      HitTest(hwnd, s, &hit);
      // The selection changes before the click is reported, so a parent that reads the selection
      // in its NM_CLICK or NM_RCLICK handler finds the new one. Both buttons select.
      ClickItem(hwnd, s, hit.iItem, (wParam & MK_CONTROL) != 0);
      NotifyActivate(hwnd, s, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_RCLICK, lParam);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (GET_Y_LPARAM(lParam) >= HeaderHeight(hwnd)) NotifyActivate(hwnd, s, NM_DBLCLK, lParam);
      return 0;
    case WM_KEYDOWN: {
      // The focused item is the starting point for the keys; -1 if there is none, in which case
      // Down leads to item 0.
      int cur = static_cast<int>(SendMessage(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      int to = cur;
      if (wParam == VK_DOWN) to = cur + 1;
      else if (wParam == VK_UP) to = cur < 0 ? 0 : cur - 1;
      else if (wParam == VK_HOME) to = 0;
      else if (wParam == VK_END) to = Count(s) - 1;
      else if (wParam == VK_NEXT) to = cur + PerPage(hwnd);
      else if (wParam == VK_PRIOR) to = cur - PerPage(hwnd);
      else if (wParam == VK_RETURN) {
        NMHDR hdr;
        NotifyParentEx(hwnd, &hdr, NM_RETURN);
        return 0;
      }
      // A key that is not handled above leaves `to` equal to `cur` and ends here.
      if (Count(s) == 0 || to == cur) return 0;
      // Steps beyond either end stop at the first or last item: from item 1, a page of 5 up gives
      // -4 and so item 0. Ctrl is passed as false, so the selection follows the focus.
      ClickItem(hwnd, s, std::clamp(to, 0, Count(s) - 1), false);
      return 0;
    }
    case WM_ERASEBKGND:
      // PaintList fills the whole client area itself, so a separate erase would only cause
      // flicker.
      return 1;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd, s](HDC dc) { PaintList(hwnd, s, dc); });
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

// ---- Tree view ------------------------------------------------------------------------------

namespace {

// State of one tree view. `root` owns the items; `items` and `caret` merely point at them, so
// removing an item has to clear both, as Forget does.
struct TreeState {
  ItemRoot root = MakeItemRoot();
  // Handles are numbers looked up here, so that a stale or foreign handle
  // finds nothing instead of a freed item.
  std::unordered_map<uintptr_t, QTreeWidgetItem*> items;
  // Starts at 1 because 0 is the null handle. Numbers are not handed out again, so the handle of a
  // deleted item does not come to mean a newer one.
  uintptr_t next = 1;
  QTreeWidgetItem* caret = nullptr;
  // Index of the first row drawn, counted over the open rows in display order and not over the
  // children of any one item.
  int top = 0;
  bool focus = false;
  // The style's WS_VSCROLL at the first look (the bar hides itself by
  // taking the style away), and what the bar was last given.
  int scrollBar = -1;
  // The starting value -1 matches no real count or height, so the first synchronisation goes
  // through.
  int syncedRows = -1, syncedTop = -1, syncedHeight = -1;
  // Set while the scroll bar is being updated. Showing or hiding the bar can resize the window,
  // and the size message would otherwise lead back into SyncTreeScroll.
  bool syncing = false;
};

StateTable<TreeState>& Trees() {
  static StateTable<TreeState> t;
  return t;
}

// Null gives the null handle. So would the root item, which has no handle stored.
HTREEITEM HandleOf(const QTreeWidgetItem* it) {
  return it ? reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(it->data(0, kHandleRole).toULongLong())) : nullptr;
}
QTreeWidgetItem* Resolve(const TreeState* s, HTREEITEM h) {
  auto found = s->items.find(reinterpret_cast<uintptr_t>(h));
  return found == s->items.end() ? nullptr : found->second;
}
bool Expanded(const QTreeWidgetItem* it) { return StateOf(it) & TVIS_EXPANDED; }
// A claimed count of 0 or less does not make an item look expandable, but real children do
// whatever was claimed.
bool HasChildren(const QTreeWidgetItem* it) { return it->childCount() > 0 || it->data(0, kChildrenRole).toInt() > 0; }
// Null for a top-level item (whose parent is the root).
QTreeWidgetItem* ParentOf(const TreeState* s, const QTreeWidgetItem* it) {
  QTreeWidgetItem* p = it->parent();
  return p == s->root.get() ? nullptr : p;
}
QTreeWidgetItem* Container(TreeState* s, QTreeWidgetItem* it) { return it->parent() ? it->parent() : s->root.get(); }

// Lists the open items depth first, each parent directly before its children, which is the order
// of the rows on screen. The expanded bit is checked on the children and not on `parent`, so the
// root needs no such bit.
void Visible(QTreeWidgetItem* parent, std::vector<QTreeWidgetItem*>* out) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* c = parent->child(i);
    out->push_back(c);
    if (Expanded(c)) Visible(c, out);
  }
}
// Built anew at each call, so there is nothing to invalidate when items come, go, open or close.
// The cost grows with the number of open rows.
std::vector<QTreeWidgetItem*> VisibleItems(TreeState* s) {
  std::vector<QTreeWidgetItem*> v;
  Visible(s->root.get(), &v);
  return v;
}
// Every item lies below the root, which is not a level of the view.
int Depth(const QTreeWidgetItem* it) {
  int d = 0;
  for (const QTreeWidgetItem* p = it->parent(); p; p = p->parent()) ++d;
  // A top-level item has the root as its one ancestor, so it counts 1 and has depth 0.
  return d - 1;
}
int IndentOf(HWND hwnd, const QTreeWidgetItem* it) {
  const bool atRoot = StyleOf(hwnd) & TVS_LINESATROOT;
  // Left edge of the label. At depth 1 with TVS_LINESATROOT this is (1 + 1) * 16 = 32. Without
  // that style top-level labels start at 0 and have no room for a button.
  return (Depth(it) + (atRoot ? 1 : 0)) * kIndent;
}

// A null item gives a null handle with zero state and parameter, which is how Select tells the
// parent that nothing was or will be selected. The text is not included.
void FillTvItem(TVITEM* tv, const QTreeWidgetItem* it) {
  tv->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  tv->hItem = HandleOf(it);
  tv->state = it ? StateOf(it) : 0;
  tv->lParam = it ? ParamOf(it) : 0;
}

// -1 if the item is hidden below a closed ancestor.
int VisibleIndex(TreeState* s, const QTreeWidgetItem* it) {
  const auto v = VisibleItems(s);
  auto found = std::find(v.begin(), v.end(), it);
  return found == v.end() ? -1 : static_cast<int>(found - v.begin());
}

// Changes the stored bits and nothing else. Notices, the caret pointer and repainting are left to
// the caller.
void SetState(QTreeWidgetItem* it, UINT bits, bool on) {
  const UINT st = StateOf(it);
  it->setData(0, kStateRole, on ? (st | bits) : (st & ~bits));
}

// Expands or collapses with the parent's consent (TVN_ITEMEXPANDING answered
// TRUE keeps the item as it is).
BOOL Expand(HWND hwnd, TreeState* s, QTreeWidgetItem* it, UINT code) {
  // Keeps the action and drops any flag combined with it in the higher bits.
  code &= 0x3;
  const bool want = code == TVE_TOGGLE ? !Expanded(it) : code == TVE_EXPAND;
  // An item already as wanted counts as success and causes no notice. An action of 0 fails.
  if (code == 0 || want == Expanded(it)) return code != 0;
  if (!HasChildren(it)) return FALSE;
  NMTREEVIEW nm;
  nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  FillTvItem(&nm.itemNew, it);
  // The handler of TVN_ITEMEXPANDING is parent code and may delete the item. The handle is
  // therefore noted before the notice and looked up again afterwards, instead of using the old
  // pointer.
  const uintptr_t id = reinterpret_cast<uintptr_t>(HandleOf(it));
  if (NotifyParentEx(hwnd, &nm.hdr, TVN_ITEMEXPANDING)) return FALSE;
  it = Resolve(s, reinterpret_cast<HTREEITEM>(id));
  if (!it) return FALSE;
  SetState(it, TVIS_EXPANDED, want);
  // The search starts at the caret's parent, so a caret on the collapsed item itself stays where
  // it is.
  if (!want && s->caret) {
    // A collapsed branch hides its selected descendant: the selection moves up.
    for (QTreeWidgetItem* p = s->caret->parent(); p; p = p->parent())
      if (p == it) {
        SetState(s->caret, TVIS_SELECTED, false);
        s->caret = it;
        SetState(it, TVIS_SELECTED, true);
        break;
      }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Filled again because the item's state has changed since the first notice.
  FillTvItem(&nm.itemNew, it);
  NotifyParentEx(hwnd, &nm.hdr, TVN_ITEMEXPANDED);
  return TRUE;
}

int TreePerPage(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, rc.bottom / kRow);
}

void EnsureTreeVisible(HWND hwnd, TreeState* s, QTreeWidgetItem* it) {
  // Opens the closed ancestors from the nearest upwards. The parent can refuse any of these steps;
  // then the item still has no row and the scrolling below is skipped.
  for (QTreeWidgetItem* p = ParentOf(s, it); p; p = ParentOf(s, p))
    if (!Expanded(p)) Expand(hwnd, s, p, TVE_EXPAND);
  const int i = VisibleIndex(s, it);
  if (i < 0) return;
  const int page = TreePerPage(hwnd);
  if (i < s->top) s->top = i;
  else if (i >= s->top + page) s->top = i - page + 1;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Keeps the first visible row on a full last page and the scroll bar on
// the open rows; the bar shows only while they overflow the window.
void SyncTreeScroll(HWND hwnd, TreeState* s) {
  if (s->syncing) return;
  if (s->scrollBar < 0) s->scrollBar = (StyleOf(hwnd) & WS_VSCROLL) != 0 ? 1 : 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Everything derives from the open rows and the client height. `top` is clamped even for a view
  // that has no scroll bar: with 10 rows, a page of 4 and top = 8 it becomes 6, which fills the
  // last page.
  const int rows = static_cast<int>(VisibleItems(s).size());
  const int page = TreePerPage(hwnd);
  s->top = std::clamp(s->top, 0, std::max(0, rows - page));
  // The usual way out, since this runs after many messages that change nothing here.
  if (rows == s->syncedRows && s->top == s->syncedTop && rc.bottom == s->syncedHeight) return;
  s->syncing = true;
  if (s->scrollBar == 1) {
    SCROLLINFO si;
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive, so 10 rows run from 0 to 9.
    si.nMax = std::max(0, rows - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = s->top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // Showing or hiding the bar changes the page: once more on the new one.
    GetClientRect(hwnd, &rc);
    const int newPage = TreePerPage(hwnd);
    if (newPage != page) {
      s->top = std::clamp(s->top, 0, std::max(0, rows - newPage));
      si.nPage = static_cast<UINT>(newPage);
      si.nPos = s->top;
      SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
      GetClientRect(hwnd, &rc);
    }
  }
  // Records the position and height as they stand after any resize by the bar, so that the next
  // call compares with the final values.
  s->syncedRows = rows;
  s->syncedTop = s->top;
  s->syncedHeight = rc.bottom;
  s->syncing = false;
}

BOOL Select(HWND hwnd, TreeState* s, QTreeWidgetItem* it, UINT action) {
  // Selecting the current item again succeeds without notices. A null `it` is valid and clears the
  // selection.
  if (it == s->caret) return TRUE;
  NMTREEVIEW nm;
  nm.action = action;
  FillTvItem(&nm.itemOld, s->caret);
  FillTvItem(&nm.itemNew, it);
  if (NotifyParentEx(hwnd, &nm.hdr, TVN_SELCHANGING)) return FALSE;
  // `caret` is read again after the notice: the parent may have deleted that item, and Forget has
  // then set it to null.
  if (s->caret) SetState(s->caret, TVIS_SELECTED, false);
  s->caret = it;
  if (it) {
    SetState(it, TVIS_SELECTED, true);
    EnsureTreeVisible(hwnd, s, it);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // The new item is described again, as it now carries the selected bit; itemOld keeps the state
  // from before the change.
  FillTvItem(&nm.itemNew, it);
  NotifyParentEx(hwnd, &nm.hdr, TVN_SELCHANGED);
  return TRUE;
}

// Deletes an item with its whole branch, children first and from the last one. The parent thus
// gets a TVN_DELETEITEM for each descendant before that of the item itself, and hears of the
// handle while it can still be looked up.
void Forget(HWND hwnd, TreeState* s, QTreeWidgetItem* it) {
  while (it->childCount() > 0) {
    QTreeWidgetItem* c = it->child(it->childCount() - 1);
    Forget(hwnd, s, c);
  }
  NMTREEVIEW nm;
  FillTvItem(&nm.itemOld, it);
  NotifyParentEx(hwnd, &nm.hdr, TVN_DELETEITEM);
  // Has to precede the delete: the handle is read from the item, and the table must not keep a
  // pointer to freed memory.
  s->items.erase(reinterpret_cast<uintptr_t>(HandleOf(it)));
  if (s->caret == it) s->caret = nullptr;
  delete it;  // detaches itself from its parent
}

QTreeWidgetItem* HitTree(HWND hwnd, TreeState* s, TVHITTESTINFO* info) {
  info->flags = TVHT_NOWHERE;
  info->hItem = nullptr;
  // Tested before dividing, since a small negative y would round to row 0.
  if (info->pt.y < 0) return nullptr;
  const auto v = VisibleItems(s);
  const size_t i = static_cast<size_t>(s->top + info->pt.y / kRow);
  if (i >= v.size()) return nullptr;
  QTreeWidgetItem* it = v[i];
  const int indent = IndentOf(hwnd, it);
  info->hItem = HandleOf(it);
  // With a label at 32, x from 0 to 15 is plain indent, 16 to 31 is the button if the item has
  // children, and 32 onwards is the label. The space right of the text counts as label too.
  if (info->pt.x < indent - kIndent) info->flags = TVHT_ONITEMINDENT;
  else if (info->pt.x < indent) info->flags = HasChildren(it) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else info->flags = TVHT_ONITEMLABEL;
  return it;
}

void PaintTree(HWND hwnd, TreeState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH bg = CtlColor(hwnd, dc, WM_CTLCOLOREDIT);
  FillRect(dc, &rc, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  SetBkMode(dc, TRANSPARENT);
  const auto v = VisibleItems(s);
  const bool buttons = StyleOf(hwnd) & TVS_HASBUTTONS;
  const bool showSel = s->focus || (StyleOf(hwnd) & TVS_SHOWSELALWAYS);
  // The parent may ask to colour each label (the stage of the whole paint
  // first, then one notification per row drawn).
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  // The answer to the first notice decides whether the parent is asked about each row, so a parent
  // that does not care is not called per row.
  const bool perItem = (NotifyParentEx(hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW) & CDRF_NOTIFYITEMDRAW) != 0;
  for (size_t i = static_cast<size_t>(std::max(0, s->top)); i < v.size(); ++i) {
    const int y = (static_cast<int>(i) - s->top) * kRow;
    if (y >= rc.bottom) break;
    QTreeWidgetItem* it = v[i];
    const int x = IndentOf(hwnd, it);
    // The box sits in the indent step before the label: for x = 32 it runs from 20 to 29. The
    // horizontal stroke is drawn in both states, and the vertical one that turns minus into plus
    // only while the item is closed.
    if (buttons && HasChildren(it) && x >= kIndent) {
      RECT b{x - kIndent + 4, y + 4, x - kIndent + 13, y + 13};
      FrameRect(dc, &b, GetSysColorBrush(COLOR_GRAYTEXT));
      MoveToEx(dc, b.left + 2, y + 8, nullptr);
      LineTo(dc, b.right - 2, y + 8);
      if (!Expanded(it)) {
        MoveToEx(dc, b.left + 4, b.top + 2, nullptr);
        LineTo(dc, b.left + 4, b.bottom - 2);
      }
    }
    const std::string text = it->text(0).toStdString();
    // Measured with the font selected above, because the highlight is only as wide as the text
    // plus a margin of 4 pixels.
    SIZE sz{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    RECT label{x, y, x + sz.cx + 4, y + kRow};
    const bool sel = it == s->caret && showSel;
    if (sel) FillRect(dc, &label, GetSysColorBrush(s->focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    COLORREF ink = GetSysColor(sel && s->focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    if (perItem) {
      // Reset for each row, as the parent may have written into the structure for the row before.
      cd = {};
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = {0, y, rc.right, y + kRow};
      cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(HandleOf(it));
      cd.nmcd.uItemState = (it == s->caret ? CDIS_SELECTED : 0) | (it == s->caret && s->focus ? CDIS_FOCUS : 0);
      cd.nmcd.lItemlParam = ParamOf(it);
      cd.clrText = ink;
      cd.clrTextBk = GetSysColor(sel && s->focus ? COLOR_HIGHLIGHT : COLOR_WINDOW);
      cd.iLevel = Depth(it);
      // The button and highlight are already drawn at this point; a parent that answers
      // CDRF_SKIPDEFAULT suppresses the text.
      if (NotifyParentEx(hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW) & CDRF_SKIPDEFAULT) continue;
      ink = cd.clrText;
    }
    SetTextColor(dc, ink);
    RECT t{label.left + 2, y, label.right, y + kRow};
    DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

LRESULT InsertTreeItem(HWND hwnd, TreeState* s, const TVINSERTSTRUCT* ins) {
  if (!ins) return 0;
  QTreeWidgetItem* parent = nullptr;
  // TVI_ROOT is a marker and not a number from `items`, so it is tested before Resolve. An unknown
  // parent handle inserts nothing and returns 0.
  if (!ins->hParent || ins->hParent == TVI_ROOT) parent = s->root.get();
  else parent = Resolve(s, ins->hParent);
  if (!parent) return 0;
  const TVITEM& tv = ins->item;
  auto* it = new QTreeWidgetItem;
  const QString text = tv.mask & TVIF_TEXT ? FromCaller(tv.pszText) : QString();
  it->setText(0, text);
  it->setData(0, kParamRole, static_cast<qlonglong>(tv.mask & TVIF_PARAM ? tv.lParam : 0));
  // Of the given state only the expanded bit is taken. A selected bit stored here would have no
  // caret behind it.
  it->setData(0, kStateRole, tv.mask & TVIF_STATE ? (tv.state & tv.stateMask & TVIS_EXPANDED) : 0u);
  it->setData(0, kChildrenRole, tv.mask & TVIF_CHILDREN ? tv.cChildren : 0);
  const uintptr_t id = s->next++;
  it->setData(0, kHandleRole, static_cast<qulonglong>(id));
  // Appending is the default. It also applies when hInsertAfter names an unknown item or one below
  // a different parent.
  int at = parent->childCount();
  if (ins->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (ins->hInsertAfter == TVI_SORT) {
    // Finds the place by going past all siblings that sort before or equal to the text, so equal
    // texts keep their order of insertion. This assumes the siblings are sorted already. With "a"
    // and "c" present, "B" lands at 1.
    at = 0;
    while (at < parent->childCount() && QString::compare(parent->child(at)->text(0), text, Qt::CaseInsensitive) <= 0) ++at;
  } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
    QTreeWidgetItem* after = Resolve(s, ins->hInsertAfter);
    const int i = after ? parent->indexOfChild(after) : -1;
    if (i >= 0) at = i + 1;
  }
  parent->insertChild(at, it);
  // Every item in the tree needs its entry here, since handles are resolved through this table and
  // TVM_GETCOUNT returns its size.
  s->items[id] = it;
  InvalidateRect(hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(HandleOf(it));
}

QTreeWidgetItem* NextItem(TreeState* s, UINT code, QTreeWidgetItem* it) {
  QTreeWidgetItem* root = s->root.get();
  switch (code) {
    case TVGN_ROOT:
      return root->childCount() ? root->child(0) : nullptr;
    case TVGN_CARET:
      return s->caret;
    case TVGN_CHILD: {
      // No item means the root, so asking for its child gives the first top-level item.
      QTreeWidgetItem* p = it ? it : root;
      return p->childCount() ? p->child(0) : nullptr;
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      if (!it) return nullptr;
      // Siblings are the children of the containing item, which for a top-level item is the root.
      // Open or closed branches between them play no part.
      QTreeWidgetItem* c = Container(s, it);
      const int i = c->indexOfChild(it) + (code == TVGN_NEXT ? 1 : -1);
      return i >= 0 && i < c->childCount() ? c->child(i) : nullptr;
    }
    case TVGN_PARENT:
      return it ? ParentOf(s, it) : nullptr;
    case TVGN_FIRSTVISIBLE: {
      const auto v = VisibleItems(s);
      return s->top >= 0 && s->top < static_cast<int>(v.size()) ? v[static_cast<size_t>(s->top)] : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      if (!it) return nullptr;
      const auto v = VisibleItems(s);
      auto found = std::find(v.begin(), v.end(), it);
      // An item below a closed branch has no row, and so no visible neighbours.
      if (found == v.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return found + 1 == v.end() ? nullptr : *(found + 1);
      return found == v.begin() ? nullptr : *(found - 1);
    }
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

LRESULT TreeViewMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  TreeState* s = EnterStatefulProc(Trees(), hwnd, msg, wParam, lParam, &result);
  if (!s) return result;
  switch (msg) {
    case WM_VSCROLL: {
      const int rows = static_cast<int>(VisibleItems(s).size());
      // A false answer means there is nothing to scroll, so the bar and the window stay untouched.
      if (!ScrolledTop(hwnd, wParam, s->top, TreePerPage(hwnd), rows, &s->top)) return 0;
      SyncTreeScroll(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Three rows per wheel notch, upwards for a positive delta. The division comes first, so a
      // delta of 120 moves 3 rows and one of 60 moves none. SyncTreeScroll then brings `top` back
      // into range.
      s->top -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      SyncTreeScroll(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case TVM_INSERTITEM:
      return InsertTreeItem(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
    case TVM_DELETEITEM: {
      const auto h = reinterpret_cast<HTREEITEM>(lParam);
      QTreeWidgetItem* root = s->root.get();
      QTreeWidgetItem* it = !h || h == TVI_ROOT ? root : Resolve(s, h);
      if (!it) return FALSE;
      // Remembered so that the loss of the selected item can be reported once after the deletion,
      // however many items went with it.
      const bool hadCaret = s->caret != nullptr;
      if (it == root) {
        while (root->childCount() > 0) Forget(hwnd, s, root->child(root->childCount() - 1));
        s->top = 0;
      } else {
        Forget(hwnd, s, it);
      }
      s->top = std::clamp(s->top, 0, std::max(0, static_cast<int>(VisibleItems(s).size()) - 1));
      if (hadCaret && !s->caret) {
        NMTREEVIEW nm;
        NotifyParentEx(hwnd, &nm.hdr, TVN_SELCHANGED);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_EXPAND: {
      QTreeWidgetItem* it = Resolve(s, reinterpret_cast<HTREEITEM>(lParam));
      return it ? Expand(hwnd, s, it, static_cast<UINT>(wParam)) : FALSE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case TVM_GETNEXTITEM: {
      const auto h = reinterpret_cast<HTREEITEM>(lParam);
      QTreeWidgetItem* it = h && h != TVI_ROOT ? Resolve(s, h) : nullptr;
      // An unknown handle has to stop here, because NextItem would take the null as a request
      // about the root.
      if (h && h != TVI_ROOT && !it) return 0;
      return reinterpret_cast<LRESULT>(HandleOf(NextItem(s, static_cast<UINT>(wParam), it)));
    }
    case TVM_SELECTITEM: {
      // A null handle asks for no selection, while a handle that finds nothing is an error.
      QTreeWidgetItem* it = lParam ? Resolve(s, reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
      if (lParam && !it) return FALSE;
      if (wParam == TVGN_FIRSTVISIBLE) {
        if (!it) return FALSE;
        // Opens the ancestors first, as a hidden item has no row index to scroll to. The `top` set
        // afterwards is still limited to the last full page by the SyncTreeScroll that follows
        // this message.
        EnsureTreeVisible(hwnd, s, it);
        s->top = std::max(0, VisibleIndex(s, it));
        return TRUE;
      }
      if (wParam != TVGN_CARET) return FALSE;
      return Select(hwnd, s, it, TVC_UNKNOWN);
    }
    case TVM_GETITEM:
    case TVM_SETITEM: {
      auto* tv = reinterpret_cast<TVITEM*>(lParam);
      QTreeWidgetItem* it = tv ? Resolve(s, tv->hItem) : nullptr;
      if (!it) return FALSE;
      if (msg == TVM_GETITEM) {
        if (tv->mask & TVIF_TEXT) CopyOut(it->text(0), tv->pszText, tv->cchTextMax);
        if (tv->mask & TVIF_PARAM) tv->lParam = ParamOf(it);
        if (tv->mask & TVIF_STATE) tv->state = StateOf(it) & tv->stateMask;
        if (tv->mask & TVIF_CHILDREN) tv->cChildren = HasChildren(it) ? 1 : 0;
        return TRUE;
      }
      if (tv->mask & TVIF_TEXT) it->setText(0, FromCaller(tv->pszText));
      if (tv->mask & TVIF_PARAM) it->setData(0, kParamRole, static_cast<qlonglong>(tv->lParam));
      if (tv->mask & TVIF_CHILDREN) it->setData(0, kChildrenRole, tv->cChildren);
      if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_EXPANDED))
        SetState(it, TVIS_EXPANDED, tv->state & TVIS_EXPANDED);
      InvalidateRect(hwnd, nullptr, TRUE);
      // Goes through Select and not SetState, so that the caret moves and the parent is asked. It
      // comes last because that runs parent code.
      if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_SELECTED) && (tv->state & TVIS_SELECTED))
        Select(hwnd, s, it, TVC_UNKNOWN);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      QTreeWidgetItem* it = Resolve(s, reinterpret_cast<HTREEITEM>(lParam));
      if (!it) return FALSE;
      EnsureTreeVisible(hwnd, s, it);
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      return reinterpret_cast<LRESULT>(HandleOf(HitTree(hwnd, s, info)));
    }
    case TVM_GETITEMRECT: {
      // The caller passes the item's handle in the first bytes of the rectangle.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      HTREEITEM h = nullptr;
      // A handle can be wider than a single field of the rectangle, so its bytes are copied out.
      // This has to happen before the result is written over them.
      std::memcpy(&h, r, sizeof h);
      QTreeWidgetItem* it = Resolve(s, h);
      const int i = it ? VisibleIndex(s, it) : -1;
      if (i < 0) return FALSE;
      RECT rc;
      GetClientRect(hwnd, &rc);
      const int y = (i - s->top) * kRow;
      *r = RECT{0, y, rc.right, y + kRow};
      // A nonzero wParam asks for the text part only. The width is computed as in PaintTree, so
      // the result matches the drawn highlight.
      if (wParam) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
        const std::string text = it->text(0).toStdString();
        SIZE sz{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        r->left = IndentOf(hwnd, it);
        r->right = r->left + sz.cx + 4;
      }
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR hdr;
      NotifyParentEx(hwnd, &hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      TVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      QTreeWidgetItem* it = HitTree(hwnd, s, &hit);
      // Kept for the double click below: the handler of the notice may delete the item, so it is
      // looked up again by handle before being toggled.
      const uintptr_t id = reinterpret_cast<uintptr_t>(hit.hItem);
      // A press on the button opens or closes the item and ends there, without selecting it or
      // sending NM_CLICK.
      if (it && msg == WM_LBUTTONDOWN && hit.flags == TVHT_ONITEMBUTTON) {
        Expand(hwnd, s, it, TVE_TOGGLE);
        return 0;
      }
      // A double click does not select, since the press that began it already did.
      if (it && msg != WM_LBUTTONDBLCLK) Select(hwnd, s, it, TVC_BYMOUSE);
      NMHDR hdr;
      // A NM_DBLCLK left unhandled (0) opens or closes the item.
      const UINT code = msg == WM_LBUTTONDOWN ? NM_CLICK : msg == WM_RBUTTONDOWN ? NM_RCLICK : NM_DBLCLK;
      const LRESULT handled = NotifyParentEx(hwnd, &hdr, code);
      if (msg == WM_LBUTTONDBLCLK && !handled) {
        it = Resolve(s, reinterpret_cast<HTREEITEM>(id));
        if (it) Expand(hwnd, s, it, TVE_TOGGLE);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      QTreeWidgetItem* cur = s->caret;
      const auto v = VisibleItems(s);
      if (v.empty()) return 0;
      QTreeWidgetItem* to = nullptr;
      if (!cur) {
        to = v.front();
      } else if (wParam == VK_DOWN) {
        to = NextItem(s, TVGN_NEXTVISIBLE, cur);
      } else if (wParam == VK_UP) {
        to = NextItem(s, TVGN_PREVIOUSVISIBLE, cur);
      } else if (wParam == VK_HOME) {
        to = v.front();
      } else if (wParam == VK_END) {
        to = v.back();
      } else if (wParam == VK_RIGHT || wParam == VK_ADD) {
        // Right first opens a closed item and, once it is open, moves to its first child. The plus
        // key only opens. Left and minus mirror this below, with Left going on to the parent.
        if (HasChildren(cur) && !Expanded(cur)) Expand(hwnd, s, cur, TVE_EXPAND);
        else if (wParam == VK_RIGHT) to = NextItem(s, TVGN_CHILD, cur);
      } else if (wParam == VK_LEFT || wParam == VK_SUBTRACT) {
        if (Expanded(cur)) Expand(hwnd, s, cur, TVE_COLLAPSE);
        else if (wParam == VK_LEFT) to = ParentOf(s, cur);
      } else if (wParam == VK_RETURN) {
        NMHDR hdr;
        NotifyParentEx(hwnd, &hdr, NM_RETURN);
      }
      // `to` stays null at the first or last row and for keys that do not move, which leaves the
      // selection alone.
      if (to) Select(hwnd, s, to, TVC_BYKEYBOARD);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd, s](HDC dc) { PaintTree(hwnd, s, dc); });
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

// The messages that can open, close, add, remove or scroll rows, or resize
// the window; the others leave the bar as it is.
bool MayMoveRows(UINT msg) {
  // WM_VSCROLL and WM_MOUSEWHEEL are not listed because their handlers call SyncTreeScroll
  // themselves.
  switch (msg) {
    case TVM_INSERTITEM: case TVM_DELETEITEM: case TVM_EXPAND: case TVM_SELECTITEM: case TVM_SETITEM:
    case TVM_ENSUREVISIBLE: case WM_KEYDOWN: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The handler has many return points, so the scroll bar is brought up to date here, once, after
  // the message is done.
  const LRESULT result = TreeViewMessage(hwnd, msg, wParam, lParam);
  // The state is looked up again and may be absent: parent code run by the message could have
  // destroyed the window.
  if (MayMoveRows(msg))
    if (TreeState* s = Trees().Find(hwnd)) SyncTreeScroll(hwnd, s);
  return result;
}

}  // namespace rx::ui::ctl
