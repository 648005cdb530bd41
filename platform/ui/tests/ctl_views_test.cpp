// List and tree views: items, columns, data and states through the messages
// and the framework wrappers, and the notifications the parent hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

constexpr int kViewId = 500;

// Tests make one of the two views as a child of parent_, so its notifications end up in log_. The
// wrappers are members, which keeps the returned pointers valid for the whole test.
class CtlViews : public ControlTest {
 protected:
  // Report view at (10,10) 200x150: header 0..18, rows of 16 pixels below.
  CListCtrl* MakeList(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS) {
    // parent_ was made with the plain API, so FromHandle supplies the wrapper that Create expects.
    auto* parent = CWnd::FromHandle(parent_);
    list_.Create(WS_CHILD | WS_VISIBLE | style, RECT{10, 10, 210, 160}, parent, kViewId);
    return &list_;
  }
  CTreeCtrl* MakeTree() {
    auto* parent = CWnd::FromHandle(parent_);
    // TVS_LINESATROOT together with TVS_HASBUTTONS gives top-level items a button as well, which
    // the hit test at x = 8 relies on.
    tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{10, 10, 210, 160}, parent,
                 kViewId);
    return &tree_;
  }
  CListCtrl list_;
  CTreeCtrl tree_;
};

TEST_F(CtlViews, ListItemsColumnsAndDataRoundTrip) {
  CListCtrl* l = MakeList();
  ASSERT_NE(l->GetSafeHwnd(), nullptr);
  EXPECT_EQ(l->InsertColumn(0, "Name", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(l->InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
  EXPECT_EQ(l->GetColumnWidth(1), 60);
  EXPECT_TRUE(l->SetColumnWidth(1, 70));
  EXPECT_EQ(l->GetColumnWidth(1), 70);

  EXPECT_EQ(l->InsertItem(0, "b.wav"), 0);
  EXPECT_EQ(l->InsertItem(0, "a.wav"), 0);          // before the first
  EXPECT_EQ(l->InsertItem(99, "c.wav"), 2);         // past the end appends
  EXPECT_EQ(l->GetItemCount(), 3);
  EXPECT_EQ(log_.Notes(LVN_INSERTITEM), 3);
  // The rows now read a.wav, b.wav, c.wav, so index 1 gives the size and the data to b.wav, which
  // was inserted first.
  EXPECT_TRUE(l->SetItemText(1, 1, "12 MB"));
  EXPECT_TRUE(l->SetItemData(1, 0xBEEF));
  EXPECT_EQ(std::string(l->GetItemText(0, 0)), "a.wav");
  EXPECT_EQ(std::string(l->GetItemText(1, 0)), "b.wav");
  EXPECT_EQ(std::string(l->GetItemText(1, 1)), "12 MB");
  EXPECT_EQ(l->GetItemData(1), 0xBEEFu);
  EXPECT_EQ(std::string(l->GetItemText(7, 0)), "");  // no such item

  // A column put before the first one moves the item texts along.
  EXPECT_EQ(l->InsertColumn(0, "#", LVCFMT_LEFT, 20), 0);
  EXPECT_EQ(std::string(l->GetItemText(1, 1)), "b.wav");
  EXPECT_EQ(std::string(l->GetItemText(1, 2)), "12 MB");
  // Removing the new column shifts the texts back by one: the name returns from column 1 to 0.
  EXPECT_TRUE(l->DeleteColumn(0));
  EXPECT_EQ(std::string(l->GetItemText(1, 0)), "b.wav");

  // A short buffer gets a terminated prefix.
  char small[4] = {'x', 'x', 'x', 'x'};
  LVITEM it;
  // The buffer starts full of x, so a missing terminator would show. cchTextMax counts the
  // terminator: 4 leaves room for three characters of "c.wav", and the message returns the 3 it
  // copied.
  it.iSubItem = 0;
  it.pszText = small;
  it.cchTextMax = 4;
  EXPECT_EQ(SendMessage(l->GetSafeHwnd(), LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&it)), 3);
  EXPECT_STREQ(small, "c.w");

  // Deleting tells the parent each item's data.
  EXPECT_TRUE(l->DeleteItem(1));
  // Last returns null when nothing matches, so this has to stop the test before the next line
  // dereferences it.
  ASSERT_NE(log_.Last(LVN_DELETEITEM), nullptr);
  EXPECT_EQ(log_.Last(LVN_DELETEITEM)->param, 0xBEEF);
  // With b.wav gone, c.wav moves up from row 2 to row 1.
  EXPECT_EQ(std::string(l->GetItemText(1, 0)), "c.wav");
  EXPECT_FALSE(l->DeleteItem(5));
  EXPECT_TRUE(l->DeleteAllItems());
  EXPECT_EQ(l->GetItemCount(), 0);
}

TEST_F(CtlViews, ListSelectionStatesAndNotifications) {
  CListCtrl* l = MakeList(LVS_REPORT | LVS_SINGLESEL);
  l->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  for (int i = 0; i < 4; ++i) l->InsertItem(i, ("item " + std::to_string(i)).c_str());
  l->SetItemData(2, 77);
  // Drops what the setup calls caused, so that the exact count below covers one call only.
  log_.notes.clear();

  // The second argument holds the new values and the third the bits that may change. Both bits
  // change in one call, so the parent hears one LVN_ITEMCHANGED and not two.
  EXPECT_TRUE(l->SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_EQ(log_.Notes(LVN_ITEMCHANGED), 1);
  // Points into log_.notes, so it is read before any further change to the list can add an entry.
  const Notified* n = log_.Last(LVN_ITEMCHANGED);
  EXPECT_EQ(n->item, 2);
  EXPECT_EQ(n->param, 77);
  EXPECT_EQ(n->oldState, 0u);
  EXPECT_EQ(n->newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(l->GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(l->GetSelectedCount(), 1u);

  // Single selection: choosing another item takes the selection from the first.
  l->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(l->GetItemState(2, LVIS_SELECTED), 0u);
  EXPECT_EQ(l->GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(l->GetSelectedCount(), 1u);

  // A parent that refuses the change keeps the state.
  log_.vetoCode = LVN_ITEMCHANGING;
  l->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(l->GetItemState(3, LVIS_SELECTED), 0u);
  // Left in place, the veto would also block the selection by click and by key below.
  log_.vetoCode = 0;

  // Row 1 lies at y 18 + 16 .. 18 + 32 of the view.
  log_.notes.clear();
  // (40 - 18) / 16 is 1 in whole numbers, hence row 1.
  Click(l->GetSafeHwnd(), POINT{30, 40});
  EXPECT_EQ(l->GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(l->GetNextItem(-1, LVNI_FOCUSED), 1);
  ASSERT_NE(log_.Last(NM_CLICK), nullptr);
  EXPECT_EQ(log_.Last(NM_CLICK)->item, 1);
  // Moving the selection changes the row that loses it as well as the row that gains it, so the
  // test asks for at least one notification and not an exact number.
  EXPECT_GE(log_.Notes(LVN_ITEMCHANGED), 1);

  DoubleClick(l->GetSafeHwnd(), POINT{30, 40});
  ASSERT_NE(log_.Last(NM_DBLCLK), nullptr);
  EXPECT_EQ(log_.Last(NM_DBLCLK)->item, 1);

  // The header reports the clicked column.
  Click(l->GetSafeHwnd(), POINT{30, 5});
  // y = 5 lies inside the header's 18 pixels and x = 30 inside the 100 pixels of column 0. The
  // click must leave the selected row alone.
  ASSERT_NE(log_.Last(LVN_COLUMNCLICK), nullptr);
  EXPECT_EQ(log_.Last(LVN_COLUMNCLICK)->sub, 0);
  EXPECT_EQ(l->GetNextItem(-1, LVNI_SELECTED), 1);

  // Arrow keys move focus and selection.
  SetFocus(l->GetSafeHwnd());
  Key(VK_DOWN);
  EXPECT_EQ(l->GetNextItem(-1, LVNI_SELECTED), 2);

  UINT flags = 0;
  // The y value is 68, and (68 - 18) / 16 gives row 3, the last one. At y = 140 the same sum gives
  // 7, below the four rows, so that point hits nothing.
  EXPECT_EQ(l->HitTest(CPoint(30, 18 + 3 * 16 + 2), &flags), 3);
  // LVHT_ONITEM is a mask covering icon, label and state icon; comparing the masked value shows
  // that the label alone was hit.
  EXPECT_EQ(flags & LVHT_ONITEM, LVHT_ONITEMLABEL);
  EXPECT_EQ(l->HitTest(CPoint(30, 140), &flags), -1);
  EXPECT_EQ(flags, LVHT_NOWHERE);
}

TEST_F(CtlViews, ListEnsureVisibleScrollsTheTopIndex) {
  CListCtrl* l = MakeList();
  l->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  for (int i = 0; i < 30; ++i) l->InsertItem(i, "x");
  const int page = l->GetCountPerPage();
  // 132 pixels below the header hold 8 whole rows of 16; the part of a row left over does not
  // count.
  EXPECT_EQ(page, (150 - 18) / 16);
  EXPECT_TRUE(l->EnsureVisible(20, FALSE));
  // Scrolling down goes only as far as needed, so row 20 becomes the last of the page: 20 - 8 + 1
  // = 13. Scrolling up to row 3 makes it the first.
  EXPECT_EQ(l->GetTopIndex(), 20 - page + 1);
  EXPECT_TRUE(l->EnsureVisible(3, FALSE));
  EXPECT_EQ(l->GetTopIndex(), 3);
  // The point lies in the first row under the header, so the result is the top index and not 0.
  EXPECT_EQ(l->HitTest(CPoint(10, 18 + 2)), 3);
}

TEST_F(CtlViews, TreeInsertNavigateAndItemData) {
  CTreeCtrl* t = MakeTree();
  ASSERT_NE(t->GetSafeHwnd(), nullptr);
  HTREEITEM music = t->InsertItem("Music");
  HTREEITEM b = t->InsertItem("b", music);
  HTREEITEM a = t->InsertItem("a", music, TVI_FIRST);
  HTREEITEM c = t->InsertItem("c", music, b);  // after b
  HTREEITEM sorted = t->InsertItem("ab", music, TVI_SORT);
  HTREEITEM video = t->InsertItem("Video");
  ASSERT_TRUE(music && a && b && c && sorted && video);
  // The children of Music should now read a, ab, b, c: TVI_FIRST put a ahead of b, c was placed
  // straight after b, and TVI_SORT found the place of ab by its text. The checks below walk that
  // order.
  EXPECT_EQ(t->GetCount(), 6u);
  EXPECT_EQ(t->GetRootItem(), music);
  EXPECT_EQ(t->GetNextSiblingItem(music), video);
  EXPECT_EQ(t->GetNextSiblingItem(video), nullptr);
  EXPECT_EQ(t->GetChildItem(music), a);
  EXPECT_EQ(t->GetNextSiblingItem(a), sorted);
  EXPECT_EQ(t->GetNextSiblingItem(sorted), b);
  EXPECT_EQ(t->GetNextSiblingItem(b), c);
  EXPECT_EQ(t->GetPrevSiblingItem(b), sorted);
  EXPECT_EQ(t->GetParentItem(c), music);
  EXPECT_EQ(t->GetParentItem(music), nullptr);
  EXPECT_TRUE(t->ItemHasChildren(music));
  EXPECT_FALSE(t->ItemHasChildren(video));

  EXPECT_TRUE(t->SetItemData(b, 1234));
  EXPECT_EQ(t->GetItemData(b), 1234u);
  EXPECT_TRUE(t->SetItemText(b, "bee"));
  EXPECT_EQ(std::string(t->GetItemText(b)), "bee");

  // A handle that is gone (or never was) finds nothing.
  EXPECT_TRUE(t->DeleteItem(music));
  // Music and its four children are each reported, which makes 5, and only Video is left.
  EXPECT_EQ(log_.Notes(TVN_DELETEITEM), 5);
  EXPECT_EQ(t->GetCount(), 1u);
  // The variables a and b keep their old values after their items are gone. Each call has to
  // recognise such a handle and answer with an empty text, false or null, and an insert under one
  // must add nothing.
  EXPECT_EQ(std::string(t->GetItemText(b)), "");
  EXPECT_FALSE(t->SelectItem(b));
  EXPECT_EQ(t->GetNextSiblingItem(b), nullptr);
  EXPECT_EQ(t->InsertItem("orphan", a), nullptr);
  EXPECT_EQ(t->GetRootItem(), video);
}

TEST_F(CtlViews, TreeExpandSelectAndNotifications) {
  CTreeCtrl* t = MakeTree();
  HTREEITEM root = t->InsertItem("Root");
  HTREEITEM one = t->InsertItem("One", root);
  HTREEITEM two = t->InsertItem("Two", root);
  t->SetItemData(two, 2);
  HTREEITEM other = t->InsertItem("Other");
  log_.notes.clear();

  // A parent refusing TVN_ITEMEXPANDING keeps the branch closed.
  log_.vetoCode = TVN_ITEMEXPANDING;
  EXPECT_FALSE(t->Expand(root, TVE_EXPAND));
  EXPECT_EQ(t->GetItemState(root, TVIS_EXPANDED), 0u);
  log_.vetoCode = 0;
  EXPECT_TRUE(t->Expand(root, TVE_EXPAND));
  EXPECT_EQ(t->GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
  // One from the refused attempt and one from the accepted one, since the parent records a
  // notification before it answers.
  EXPECT_EQ(log_.Notes(TVN_ITEMEXPANDING), 2);
  EXPECT_EQ(log_.Last(TVN_ITEMEXPANDING)->tvNew, root);
  EXPECT_EQ(log_.Last(TVN_ITEMEXPANDING)->action, TVE_EXPAND);
  // The walk follows the open rows, not the siblings: One comes after Root, and after Two, the
  // last child, it returns to the top level at Other.
  EXPECT_EQ(t->GetNextVisibleItem(root), one);
  EXPECT_EQ(t->GetNextVisibleItem(two), other);

  EXPECT_TRUE(t->SelectItem(two));
  EXPECT_EQ(t->GetSelectedItem(), two);
  ASSERT_NE(log_.Last(TVN_SELCHANGED), nullptr);
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->tvNew, two);
  // The value given to Two by SetItemData travels in itemNew.lParam.
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->param, 2);
  // Marks a selection made by a call; the click and the key below report their own causes.
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->action, TVC_UNKNOWN);

  // Rows: Root 0..16, One 16..32, Two 32..48, Other 48..64; labels start at 32.
  Click(t->GetSafeHwnd(), POINT{40, 20});
  // y = 20 falls in the row of One, 16 to 32, and x = 40 lies to the right of the label's start at
  // 32.
  EXPECT_EQ(t->GetSelectedItem(), one);
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->tvOld, two);
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->action, TVC_BYMOUSE);
  EXPECT_GE(log_.Notes(NM_CLICK), 1);

  // No SetFocus comes before this; the click above has given the tree the focus.
  Key(VK_DOWN);
  EXPECT_EQ(t->GetSelectedItem(), two);
  EXPECT_EQ(log_.Last(TVN_SELCHANGED)->action, TVC_BYKEYBOARD);
  Key(VK_LEFT);  // to the parent
  EXPECT_EQ(t->GetSelectedItem(), root);
  Key(VK_LEFT);  // closes it
  EXPECT_EQ(t->GetItemState(root, TVIS_EXPANDED), 0u);
  EXPECT_EQ(t->GetNextVisibleItem(root), other);

  // The button beside an item opens it.
  UINT flags = 0;
  EXPECT_EQ(t->HitTest(CPoint(8, 5), &flags), root);
  EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
  Click(t->GetSafeHwnd(), POINT{8, 5});
  EXPECT_EQ(t->GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);

  // Selecting a hidden item opens its parents.
  t->Expand(root, TVE_COLLAPSE);
  EXPECT_TRUE(t->SelectItem(two));
  EXPECT_EQ(t->GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
  RECT r{};
  // TRUE asks for the rectangle of the label instead of the whole row. Two is the third row, so
  // its top is 2 * 16 = 32.
  EXPECT_TRUE(t->GetItemRect(two, &r, TRUE));
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.left, 32);
}

// A tree with a scroll bar shows it only while its open rows overflow the
// window, and the bar's arrows, its track and the wheel move the first
// visible row, never past the last full page.
TEST_F(CtlViews, TreeScrollBarFollowsTheOpenRowsAndScrolls) {
  auto* parent = CWnd::FromHandle(parent_);
  // Created directly because MakeTree leaves out WS_VSCROLL.
  tree_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{10, 10, 210, 160}, parent,
               kViewId);
  CTreeCtrl* t = &tree_;
  const HWND h = t->GetSafeHwnd();
  HTREEITEM branch = t->InsertItem("Branch");
  // Mirrors the order of the open rows: the branch at 0 and its children at 1 to 20, 21 rows in
  // all. firstRow uses it to turn a handle into a row number; a handle not in the list would give
  // 21, which no check expects.
  std::vector<HTREEITEM> rows{branch};
  for (int i = 0; i < 20; ++i) rows.push_back(t->InsertItem(("Row " + std::to_string(i)).c_str(), branch));
  // The tree takes WS_VSCROLL out of its own style while the bar is hidden, so the style tells
  // whether the bar is there.
  const auto barShown = [&] { return (GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL) != 0; };
  const auto firstRow = [&] {
    const auto first = reinterpret_cast<HTREEITEM>(SendMessage(h, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    return static_cast<int>(std::find(rows.begin(), rows.end(), first) - rows.begin());
  };
  EXPECT_FALSE(barShown()) << "one closed branch fits";

  ASSERT_TRUE(t->Expand(branch, TVE_EXPAND));
  ASSERT_TRUE(barShown());
  RECT client{};
  GetClientRect(h, &client);
  const int page = client.bottom / 16;
  // The rows have to overflow the window, or the steps below would have nothing to scroll.
  ASSERT_LT(page, 21);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  // The range is inclusive, so its top is the index of the last row. The furthest position is then
  // 20 - page + 1, the 21 - page used below.
  EXPECT_EQ(si.nMax, 20);
  EXPECT_EQ(static_cast<int>(si.nPage), page);

  // The steps run in order, each from where the last one stopped. For a client height of 150 the
  // page is 9, and the first rows are 1, 9, 12, 12, 9, 0, 0, 3. A page step moves one row less
  // than the page holds, so one row stays in view, and a wheel notch moves three rows.
  const struct {
    const char* what;
    UINT msg;
    WPARAM wParam;
    int first;
  } steps[] = {
      {"arrow down", WM_VSCROLL, SB_LINEDOWN, 1},
      {"page down", WM_VSCROLL, SB_PAGEDOWN, 1 + (page - 1)},
      {"to the end: the last full page", WM_VSCROLL, SB_BOTTOM, 21 - page},
      {"arrow down at the end", WM_VSCROLL, SB_LINEDOWN, 21 - page},
      {"wheel up a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 21 - page - 3},
      {"to the top", WM_VSCROLL, SB_TOP, 0},
      {"wheel up at the top", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0},
      {"wheel down a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    SendMessage(h, step.msg, step.wParam, 0);
    EXPECT_EQ(firstRow(), step.first);
    // Only the position is wanted here; cbSize is still set from the first query.
    si.fMask = SIF_POS;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nPos, step.first) << "the bar shows where the rows stand";
  }
  // The keys move the rows and the bar together.
  t->SelectItem(rows[0]);
  SetFocus(h);
  Key(VK_END);
  // End goes to row 20 and scrolls until it is the last on the page, which for a page of 9 puts
  // row 12 first.
  EXPECT_EQ(firstRow(), 21 - page);
  si.fMask = SIF_POS;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 21 - page);

  ASSERT_TRUE(t->Expand(branch, TVE_COLLAPSE));
  EXPECT_FALSE(barShown()) << "closed again, it fits";
  // The tree was scrolled to its end before the branch closed. One row is left, so the scroll
  // position has to return to 0 or that row would be out of view.
  EXPECT_EQ(firstRow(), 0);
}

}  // namespace
