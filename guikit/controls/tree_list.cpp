/*
 * Flattens a tree of owned entries into a list of shown rows, and lets the parent window measure
 * and draw them. Inserting, expanding, moving an area or resizing runs Rebuild, which asks the
 * parent for heights, rewrites rows_ and clamps scroll_; painting, hit tests and arrow keys then
 * read that list. Row tops are stored unscrolled, so whoever uses one subtracts scroll_ first.
 * Window messages enter through WindowProc, pass to the handlers and reach the parent by Notify or
 * NotifyValue. Until SetNotifyMessage is called the parent hears nothing, and default heights and
 * plain drawing apply.
 */
#include "guikit/controls/tree_list.h"

#include <algorithm>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// The links to parent and children are plain pointers into objects held by entries_. Entries sit
// behind unique_ptr, so growing that vector never moves them and handles stay good.
struct TreeListEntry {
  std::string text;
  TreeListEntry* parent = nullptr;
  std::vector<TreeListEntry*> children;
  void* data = nullptr;
  // -1 is also what GetItemImage answers for a handle the control does not own.
  int image = -1;
  bool expanded = false;
};

namespace {

constexpr UINT_PTR kZoneTimer = 1;
// At the default height of 20 a tick scrolls 10 pixels, so resting in a zone moves at most about
// 166 pixels a second.
constexpr UINT kZoneStepMs = 60;
constexpr int kWheelStep = 3;  // entries of the default height per notch

// The header's code is far too large to index an array of nine, so it takes slot 0, which no other
// code can reach: area 0 itself gives -1. Codes 1 to 8 are their own slot, and 9 gives -1.
int AreaSlot(UINT area) {
  if (area == kTreeListAreaHeader) return 0;
  return area >= 1 && area <= 8 ? static_cast<int>(area) : -1;
}

void Shift(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

// Left and top edges count as inside, right and bottom do not, so two touching rectangles never
// both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CQVTreeListCtrl::CQVTreeListCtrl() = default;
CQVTreeListCtrl::~CQVTreeListCtrl() {
  // Done here, while this class's members still exist, because the WM_DESTROY handling uses them.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CQVTreeListCtrl::Create(CWnd* parent, const RECT& rect) {
  if (parent == nullptr || parent->GetSafeHwnd() == nullptr) return FALSE;
  if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, 0)) return FALSE;
  // RowArea and ZoneAt subtract the client area's corner, so it has to be recorded before
  // positions mean anything.
  SetAreaRect(kTreeListAreaClient, rect);
  return TRUE;
}

void CQVTreeListCtrl::SetAreaRect(UINT area, const RECT& rect) {
  const int slot = AreaSlot(area);
  if (slot < 0) return;
  // Stored before MoveWindow: a size change sends WM_SIZE, whose Rebuild must already see the new
  // rectangle.
  areas_[slot] = rect;
  areaSet_[slot] = true;
  if (area == kTreeListAreaClient && GetSafeHwnd() != nullptr)
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  Rebuild();
}

RECT CQVTreeListCtrl::AreaRect(UINT area) const {
  const int slot = AreaSlot(area);
  return slot >= 0 ? areas_[slot] : RECT{};
}

// Example: client {100, 50, 300, 250}, inner {110, 60, 290, 240} and a header ending at 80 give a
// top of max(60, 80) = 80, and after the shift {10, 30, 190, 190}.
RECT CQVTreeListCtrl::RowArea() const {
  // The areas are given in the parent's client coordinates; the rows are
  // laid out in the control's, which starts at the client area's corner.
  const RECT& client = areas_[kTreeListAreaClient];
  RECT r = areaSet_[kTreeListAreaInner] ? areas_[kTreeListAreaInner] : client;
  if (areaSet_[0]) r.top = std::max(r.top, areas_[0].bottom);
  Shift(&r, -client.left, -client.top);
  // A header that reaches below the inner area leaves an empty area instead of a negative height,
  // so nothing can be hit in it.
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Compares addresses without following the pointer, so an unknown handle can be tested before use.
// The search is linear over all entries, shown or not.
bool CQVTreeListCtrl::Owns(HTLITEM item) const {
  return item != nullptr && std::any_of(entries_.begin(), entries_.end(),
                                        [item](const std::unique_ptr<TreeListEntry>& e) { return e.get() == item; });
}

// Sent, not posted, so the record may live on the caller's stack and the parent may write into it.
// With no message set or no parent window the answer is 0, which callers read as "not handled":
// the default height, background and drawing then apply.
LRESULT CQVTreeListCtrl::Notify(UINT code, TreeListNotify* record) const {
  CWnd* parent = GetParent();
  if (notifyMessage_ == 0 || parent == nullptr || parent->GetSafeHwnd() == nullptr) return 0;
  return parent->SendMessage(notifyMessage_, code, reinterpret_cast<LPARAM>(record));
}

// The same route for the hover-zone code, whose lParam is a plain value and not a record.
LRESULT CQVTreeListCtrl::NotifyValue(UINT code, LPARAM value) const {
  CWnd* parent = GetParent();
  if (notifyMessage_ == 0 || parent == nullptr || parent->GetSafeHwnd() == nullptr) return 0;
  return parent->SendMessage(notifyMessage_, code, value);
}

// Empties and refills rows_, so pointers and iterators into it do not outlive a call. While the
// parent answers a measure request, rows_ holds just the entries before the one being measured.
void CQVTreeListCtrl::Rebuild() {
  rows_.clear();
  const RECT area = RowArea();
  int y = area.top;
  // Depth first through the expanded entries; the parent is asked for each
  // height, since items of one kind may differ.
  std::vector<HTLITEM> stack(top_.rbegin(), top_.rend());
  while (!stack.empty()) {
    HTLITEM e = stack.back();
    stack.pop_back();
    TreeListNotify n;
    n.item = e;
    n.height = defaultHeight_;
    (void)Notify(kTlnMeasureItem, &n);
    // A negative answer becomes 0; such a row stays in the list but no point can hit it.
    const int h = std::clamp(n.height, 0, 0x10000);
    rows_.push_back({e, y, h});
    y += h;
    // Pushed in reverse so that the first child is popped first. With A (expanded, children B and
    // C) and D, the stack goes from D, A to D, C, B and the rows come out as A, B, C, D.
    if (e->expanded) stack.insert(stack.end(), e->children.rbegin(), e->children.rend());
  }
  const int overflow = std::max(0, ContentHeight() - (area.bottom - area.top));
  // Closing an entry can leave the offset past the end. With a view of 100 and scroll_ at 200,
  // content shrinking from 300 to 180 pulls it back to 80.
  scroll_ = std::clamp(scroll_, 0, overflow);
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

int CQVTreeListCtrl::ContentHeight() const {
  int h = 0;
  for (const Row& r : rows_) h += r.height;
  return h;
}

// Null for an entry under a closed parent. The pointer is good until the next Rebuild.
const CQVTreeListCtrl::Row* CQVTreeListCtrl::RowOf(HTLITEM item) const {
  for (const Row& r : rows_)
    if (r.entry == item) return &r;
  return nullptr;
}

// A row scrolled out of sight still has a rectangle, which then lies above or below the row area.
// The last argument is ignored.
BOOL CQVTreeListCtrl::GetItemRect(HTLITEM item, RECT* rect, BOOL /*wholeRow*/) const {
  const Row* row = RowOf(item);
  if (row == nullptr || rect == nullptr) return FALSE;
  const RECT area = RowArea();
  *rect = RECT{area.left, row->top - scroll_, area.right, row->top - scroll_ + row->height};
  return TRUE;
}

// The number is kept for the parent to read; the plain drawing in Paint does not use it.
BOOL CQVTreeListCtrl::SetItemImage(HTLITEM item, int image) {
  if (!Owns(item)) return FALSE;
  item->image = image;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
  return TRUE;
}

int CQVTreeListCtrl::GetItemImage(HTLITEM item) const { return Owns(item) ? item->image : -1; }

// Answers null for the last sibling as well as for an unsupported code or a foreign handle.
// Top-level entries have no parent, so their siblings are in top_.
HTLITEM CQVTreeListCtrl::GetNextItem(HTLITEM item, UINT code) const {
  if (code != kTlNextSibling || !Owns(item)) return nullptr;
  const std::vector<HTLITEM>& siblings = item->parent != nullptr ? item->parent->children : top_;
  const auto it = std::find(siblings.begin(), siblings.end(), item);
  return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr;
}

HTLITEM CQVTreeListCtrl::GetRootItem() const { return top_.empty() ? nullptr : top_.front(); }
std::string CQVTreeListCtrl::GetItemText(HTLITEM item) const { return Owns(item) ? item->text : std::string(); }
void* CQVTreeListCtrl::GetItemData(HTLITEM item) const { return Owns(item) ? item->data : nullptr; }

BOOL CQVTreeListCtrl::SetItemData(HTLITEM item, void* data) {
  if (!Owns(item)) return FALSE;
  item->data = data;
  return TRUE;
}

bool CQVTreeListCtrl::IsExpanded(HTLITEM item) const { return Owns(item) && item->expanded; }

// Asking for the state the entry already has succeeds without a rebuild or a notification. An
// entry without children can be expanded too; children inserted later then show at once.
BOOL CQVTreeListCtrl::Expand(HTLITEM item, UINT code) {
  if (!Owns(item) || code < kTlCollapse || code > kTlToggle) return FALSE;
  const bool next = code == kTlToggle ? !item->expanded : code == kTlExpand;
  if (next == item->expanded) return TRUE;
  item->expanded = next;
  // A selected or hot entry that disappears under its closed parent is
  // dropped, so no one is told of an entry nobody sees.
  if (!next) {
    // The walk starts at the parent of the kept entry, so the closed entry itself stays selected
    // or hot.
    for (HTLITEM* kept : {&selected_, &hot_})
      for (HTLITEM up = *kept != nullptr ? (*kept)->parent : nullptr; up != nullptr; up = up->parent)
        if (up == item) *kept = nullptr;
  }
  // Runs before the notification, so a parent that asks for rectangles while handling it gets the
  // new layout.
  Rebuild();
  TreeListNotify n;
  n.item = item;
  (void)Notify(next ? kTlnExpanded : kTlnCollapsed, &n);
  return TRUE;
}

// The text is copied. Each insertion measures every shown row again, which adds up when a long
// list is filled.
HTLITEM CQVTreeListCtrl::InsertItem(const char* text, HTLITEM parent) {
  if (text == nullptr || (parent != nullptr && !Owns(parent))) return nullptr;
  auto entry = std::make_unique<TreeListEntry>();
  entry->text = text;
  entry->parent = parent;
  // Taken before the move, after which entry is empty.
  HTLITEM e = entry.get();
  entries_.push_back(std::move(entry));
  (parent != nullptr ? parent->children : top_).push_back(e);
  Rebuild();
  return e;
}

// Scrolls by the least that shows the row. With area.top 0, a view of 100 and scroll_ 0, a row at
// 180 of height 20 ends at 200, so scroll_ becomes 100. Row tops include area.top, hence its
// subtraction.
void CQVTreeListCtrl::EnsureVisible(HTLITEM item) {
  const Row* row = RowOf(item);
  if (row == nullptr) return;
  const RECT area = RowArea();
  const int view = area.bottom - area.top;
  if (row->top - scroll_ < area.top) scroll_ = row->top - area.top;
  else if (row->top + row->height - scroll_ > area.top + view) scroll_ = row->top + row->height - area.top - view;
  scroll_ = std::clamp(scroll_, 0, std::max(0, ContentHeight() - view));
}

// Null clears the selection. No notification goes out from here; OnKey sends its own after calling
// this.
BOOL CQVTreeListCtrl::SelectItem(HTLITEM item) {
  if (item != nullptr && !Owns(item)) return FALSE;
  selected_ = item;
  if (item != nullptr) EnsureVisible(item);
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
  return TRUE;
}

HTLITEM CQVTreeListCtrl::HitTest(int x, int y, UINT* flags) const {
  if (flags != nullptr) *flags = 0;
  const RECT area = RowArea();
  if (!Inside(area, POINT{x, y})) return nullptr;
  for (const Row& r : rows_) {
    if (y < r.top - scroll_ || y >= r.top - scroll_ + r.height) continue;
    // The expander strip is measured from the row area's left edge: with left 10, indent 16 and
    // icon width 9, x from 10 to 34 sets the flag.
    if (flags != nullptr && !r.entry->children.empty() && x < area.left + indent_ + iconWidth_) *flags = 1;
    return r.entry;
  }
  return nullptr;
}

// Negative sizes become 0, so an icon width can only widen the expander strip.
void CQVTreeListCtrl::SetIcons(const RECT& /*bar*/, int /*count*/, int width, int height) {
  iconWidth_ = std::max(0, width);
  iconHeight_ = std::max(0, height);
}

void CQVTreeListCtrl::SetNotifyMessage(UINT message, LPARAM /*extra*/) {
  notifyMessage_ = message;
  Rebuild();  // the heights are the parent's from now on
}

// Positive values move toward later rows. At either limit it returns early, so zone timer ticks
// there cause no repaint.
void CQVTreeListCtrl::ScrollBy(int pixels) {
  const RECT area = RowArea();
  const int limit = std::max(0, ContentHeight() - (area.bottom - area.top));
  const int next = std::clamp(scroll_ + pixels, 0, limit);
  if (next == scroll_) return;
  scroll_ = next;
  Invalidate(FALSE);
}

LPARAM CQVTreeListCtrl::ZoneAt(POINT p) const {
  // The scroll images' areas when the parent gave them; else bands at the
  // inner area's top and bottom edges, only while there is more to see.
  const RECT& client = areas_[kTreeListAreaClient];
  const auto Local = [&](UINT area) {
    RECT r = areas_[area];
    Shift(&r, -client.left, -client.top);
    return r;
  };
  if (areaSet_[kTreeListAreaUp] && Inside(Local(kTreeListAreaUp), p)) return kTlZoneUp;
  if (areaSet_[kTreeListAreaDown] && Inside(Local(kTreeListAreaDown), p)) return kTlZoneDown;
  // One image area given is enough to switch the edge bands off.
  if (areaSet_[kTreeListAreaUp] || areaSet_[kTreeListAreaDown]) return kTlZoneNone;
  const RECT area = RowArea();
  // A default height of 20 gives bands of 10 pixels; a height of 5 would give 2, so the minimum of
  // 4 applies.
  const int band = std::max(4, defaultHeight_ / 2);
  if (p.x < area.left || p.x >= area.right) return kTlZoneNone;
  if (scroll_ > 0 && p.y >= area.top && p.y < area.top + band) return kTlZoneUp;
  if (scroll_ < ContentHeight() - (area.bottom - area.top) && p.y < area.bottom && p.y >= area.bottom - band)
    return kTlZoneDown;
  return kTlZoneNone;
}

// The timer changes only when the zone does; it goes on scrolling while the mouse rests.
void CQVTreeListCtrl::OnMouseMove(POINT p) {
  const LPARAM zone = ZoneAt(p);
  if (zone != zone_) {
    zone_ = zone;
    if (zone_ != kTlZoneNone) SetTimer(kZoneTimer, kZoneStepMs);
    else KillTimer(kZoneTimer);
    (void)NotifyValue(kTlnHoverZone, zone_);
  }
  // Tested after the hover notification, so a layout the parent changed while handling it is
  // respected.
  HTLITEM hit = HitTest(p.x, p.y, nullptr);
  if (hit != hot_) {
    hot_ = hit;
    Invalidate(FALSE);
  }
  TreeListNotify n;
  n.item = hit;
  n.point = p;
  (void)Notify(kTlnMouseMove, &n);
}

void CQVTreeListCtrl::OnButtonDown(POINT p, bool doubleClick) {
  if (::GetFocus() != GetSafeHwnd()) SetFocus();
  UINT flags = 0;
  HTLITEM hit = HitTest(p.x, p.y, &flags);
  if (hit == nullptr) return;
  // A press on the expander toggles and leaves the selection alone. The second press of a double
  // click skips this branch, so two quick clicks toggle once.
  if (flags == 1 && !doubleClick) {
    (void)Expand(hit, kTlToggle);
    return;
  }
  selected_ = hit;
  Invalidate(FALSE);
  // With the style bit a single click only selects. Without it the first press has already sent
  // the click, and the double click sends nothing more.
  const bool opens = (style_ & kTlStyleDoubleClickOpens) != 0 ? doubleClick : !doubleClick;
  if (!opens) return;
  TreeListNotify n;
  n.item = hit;
  n.point = p;
  (void)Notify(doubleClick ? kTlnDoubleClick : kTlnClick, &n);
}

// True means the key is used up. System keys are reported to the parent and go no further here.
bool CQVTreeListCtrl::OnKey(UINT key, UINT flags) {
  TreeListNotify n;
  n.item = selected_;
  n.key = key;
  n.keyFlags = flags;
  if (Notify(kTlnKey, &n) != 0 || flags != kTlKeyPressed) return true;
  // Looked up after the notification, since the parent's handler may have rebuilt rows_.
  const auto at = std::find_if(rows_.begin(), rows_.end(), [this](const Row& r) { return r.entry == selected_; });
  switch (key) {
    case VK_UP:
    case VK_DOWN: {
      if (rows_.empty()) return true;
      // Without a shown selection both arrows pick the first row; otherwise they stop at the ends
      // without wrapping.
      size_t i = at == rows_.end() ? 0 : static_cast<size_t>(at - rows_.begin());
      if (at != rows_.end()) i = key == VK_UP ? (i > 0 ? i - 1 : 0) : std::min(i + 1, rows_.size() - 1);
      (void)SelectItem(rows_[i].entry);
      TreeListNotify moved;
      moved.item = selected_;
      (void)Notify(kTlnSelectionMoved, &moved);
      return true;
    }
    case VK_RIGHT:
    case VK_ADD:
      if (selected_ != nullptr && !selected_->children.empty()) (void)Expand(selected_, kTlExpand);
      return true;
    case VK_LEFT:
    case VK_SUBTRACT:
      // On an entry already closed Expand finds no change, and the key still counts as used.
      if (selected_ != nullptr) (void)Expand(selected_, kTlCollapse);
      return true;
    default:
      return false;
  }
}

void CQVTreeListCtrl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  TreeListNotify back;
  back.dc = dc;
  back.rect = client;
  if (Notify(kTlnEraseBackground, &back) == 0) {
    HBRUSH brush = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  }
  const RECT area = RowArea();
  for (const Row& r : rows_) {
    RECT rc{area.left, r.top - scroll_, area.right, r.top - scroll_ + r.height};
    // Rows wholly outside the row area are skipped, and the parent is not asked to draw them.
    if (rc.bottom <= area.top || rc.top >= area.bottom) continue;
    TreeListNotify n;
    n.item = r.entry;
    n.state = r.entry == hot_ ? kTlStateHot : 0;
    if (r.entry == selected_) n.state |= kTlStateSelected;
    n.dc = dc;
    n.rect = rc;
    // A parent that draws gets the full row rectangle, even when part of it is scrolled out; the
    // clip to the row area is set for the plain form alone and undone by RestoreDC before the next
    // row.
    if (Notify(kTlnDrawItem, &n) != 0) continue;
    // Nobody draws it: the plain form, indented by depth.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    if (r.entry == selected_) {
      HBRUSH brush = ::CreateSolidBrush(selectedBackground_);
      ::FillRect(dc, &rc, brush);
      ::DeleteObject(brush);
    }
    int depth = 0;
    for (HTLITEM up = r.entry->parent; up != nullptr; up = up->parent) ++depth;
    RECT text = rc;
    // With an indent of 16, an entry two levels down starts its text 16 * 2 + 2 = 34 pixels in.
    text.left += indent_ * depth + 2;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColour_);
    ::DrawText(dc, r.entry->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    ::RestoreDC(dc, saved);
  }
}

LRESULT CQVTreeListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_ERASEBKGND:
      // Says the background is done; Paint fills it, which avoids a flash between erasing and
      // drawing.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
      Paint(dc);
      ::EndPaint(GetSafeHwnd(), &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a surrounding dialog would keep arrows, Enter and Tab for its own navigation.
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(p, false);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(p, true);
      return 0;
    case WM_MOUSEWHEEL:
      // Turning the wheel toward the user gives -120, so one notch scrolls by 1 * 3 * 20 = 60
      // pixels at the default height. The division counts whole notches.
      if (style_ & kTlStyleWheelScrolls) ScrollBy(-GET_WHEEL_DELTA_WPARAM(wParam) / 120 * kWheelStep * defaultHeight_);
      return 0;
    case WM_TIMER:
      if (wParam == kZoneTimer) {
        if (zone_ == kTlZoneNone) KillTimer(kZoneTimer);
        else ScrollBy(zone_ == kTlZoneUp ? -defaultHeight_ / 2 : defaultHeight_ / 2);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (OnKey(static_cast<UINT>(wParam), kTlKeyPressed)) return 0;
      break;
    // The answer is dropped, so the base class still gets the key and the system's Alt handling
    // goes on.
    case WM_SYSKEYDOWN:
      (void)OnKey(static_cast<UINT>(wParam), kTlSystemKeyPressed);
      break;
    case WM_SYSKEYUP:
      (void)OnKey(static_cast<UINT>(wParam), kTlSystemKeyReleased);
      break;
    case WM_SIZE:
      Rebuild();
      break;
    case WM_DESTROY:
      KillTimer(kZoneTimer);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

// A failed Create frees the control. On success the caller owns it and hands it to
// DestroyQVTreeListCtrl, whose delete also destroys the window.
CQVTreeListCtrl* CreateQVTreeListCtrl(CWnd* parent, const RECT& rect, int /*reserved1*/, int /*reserved2*/) {
  auto control = std::make_unique<CQVTreeListCtrl>();
  if (!control->Create(parent, rect)) return nullptr;
  return control.release();
}

BOOL DestroyQVTreeListCtrl(CQVTreeListCtrl* control) {
  if (control == nullptr) return FALSE;
  delete control;
  return TRUE;
}

}  // namespace rx
