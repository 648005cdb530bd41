/*
 * Drives CQV_ListBox through real windows: each test fills a QVListBoxInitData record, passes it
 * to InitFromData and compares the resulting list, its scroll bars, its colours or its text widths
 * with worked-out values. The option bits say which parts of the record apply, and the flag bits
 * say which bars are made and whether a selection change stays with the list. Rows are added after
 * InitFromData, so the tests that read a bar call UpdateScrollBars before they do so. The bars lie
 * outside the list's rectangle, and tests that made them destroy them through the list's pointers
 * before the list itself.
 */
#include "guikit/controls/list_box.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

#include <string>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

// Gives each test a bare popup as the parent of its lists. The popup has no caption or border, and
// list rectangles are given in its client coordinates.
class ListBoxTest : public t::WindowTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, and the standard controls are registered before a test
    // creates a list. A failed assertion here keeps the test body from running.
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  CWnd dialog_;
};

// Counts the selection changes that reach it.
class SelectionParent : public CWnd {
 public:
  int changes = 0;
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Other notifications are not counted. Each one still goes on to CWnd, so counting does not
    // alter the routing.
    if (code == LBN_SELCHANGE) ++changes;
    return CWnd::OnCmdMsg(id, code, wParam, lParam, result);
  }
};

// A selection the user moves (End, to the last row) brings the vertical bar
// to the new top row; with QVL_FLG_REFLECT_TO_PARENT the list keeps the
// notification to itself, without it the parent hears it too.
TEST_F(ListBoxTest, ASelectionChangeMovesTheBarAndReachesTheParentUnlessKept) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "passed on");
    // A new parent for each pass starts the count at 0, so the two settings cannot add up.
    SelectionParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    CQV_ListBox list;
    QVListBoxInitData init;
    init.options = QVL_OPT_CREATE | QVL_OPT_INIT | QVL_OPT_SETITEMHEIGHT | QVL_OPT_QVSCROLLBARS;
    // LBS_NOTIFY is needed here, since a list box without it sends no LBN_SELCHANGE and the parent
    // would count 0 in both passes.
    init.style = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    init.rect = RECT{10, 10, 110, 90};
    init.flags = QVL_FLG_QV_VSCROLLBAR | (keep ? UINT(QVL_FLG_REFLECT_TO_PARENT) : 0u);
    init.itemHeight = 16;
    ASSERT_TRUE(list.InitFromData(&parent, 450, &init));
    ASSERT_NE(list.VerticalBar(), nullptr);
    for (int i = 0; i < 20; ++i) list.AddString(("item " + std::to_string(i)).c_str());
    // Gives the bar its range for the 20 rows while the top row is still 0. Nothing below calls
    // this again, so a later change of position has to come from the selection change itself.
    list.UpdateScrollBars();
    // The key goes to the window that has the focus, so the list must take it before End is
    // pressed.
    list.SetFocus();
    t::Key(VK_END);
    ASSERT_EQ(list.GetCurSel(), 19);
    // Guards the comparison below: if the list had not scrolled, a bar still at 0 would match by
    // accident.
    ASSERT_GT(list.GetTopIndex(), 0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(list.VerticalBar()->GetScrollInfo(&si, SIF_ALL));
    EXPECT_EQ(si.nPos, list.GetTopIndex());
    EXPECT_EQ(parent.changes, keep ? 0 : 1);
    list.VerticalBar()->DestroyWindow();
    list.DestroyWindow();
    parent.DestroyWindow();
  }
}

// The range ends at the last row's index and the page is the number of whole rows that fit: 80
// pixels / 16 = 5. Ten rows thus give a maximum of 9 and a page of 5. An empty list gives a
// maximum of 0 and a page of 1. With 20 rows, top row 15 is the last possible one, as 20 - 5 = 15.
TEST_F(ListBoxTest, TheVerticalBarFollowsCountPageAndTopIndex) {
  struct Case {
    int items;
    int top;
    int wantMax;
    UINT wantPage;
  } cases[] = {{0, 0, 0, 1}, {10, 3, 9, 5}, {20, 15, 19, 5}};
  int id = 400;
  for (const Case& c : cases) {
    CQV_ListBox list;
    QVListBoxInitData init;
    init.options = QVL_OPT_CREATE | QVL_OPT_INIT | QVL_OPT_SETITEMHEIGHT | QVL_OPT_QVSCROLLBARS;
    init.style = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT;
    init.rect = RECT{10, 10, 110, 90};
    init.flags = QVL_FLG_QV_VSCROLLBAR;
    init.itemHeight = 16;
    ASSERT_TRUE(list.InitFromData(&dialog_, UINT(++id), &init));
    ASSERT_NE(list.VerticalBar(), nullptr);
    // The record's style does not ask for owner drawing; the list adds it by itself.
    EXPECT_TRUE(list.GetStyle() & LBS_OWNERDRAWFIXED);
    for (int i = 0; i < c.items; ++i) list.AddString(("item " + std::to_string(i)).c_str());
    list.SetTopIndex(c.top);
    list.UpdateScrollBars();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(list.VerticalBar()->GetScrollInfo(&si, SIF_ALL));
    EXPECT_EQ(si.nMax, c.wantMax) << c.items;
    EXPECT_EQ(si.nPage, c.wantPage) << c.items;
    EXPECT_EQ(si.nPos, list.GetTopIndex()) << c.items;
    list.VerticalBar()->DestroyWindow();
    list.DestroyWindow();
  }
}

// The bars stand beside the list: the vertical one at its right edge, as
// wide as its record says (15 without a width), the horizontal one 15 high
// under it; the horizontal bar spans the widest text with the list's width
// as its page and keeps its position.
TEST_F(ListBoxTest, BothBarsStandBesideTheListAndTheHorizontalOneSpansTheWidestText) {
  struct Case {
    int vWidth;  // of the vertical bar's record; 0: none given
    int wantWidth;
  } cases[] = {{0, 15}, {9, 9}};
  int id = 470;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vWidth);
    CQV_ListBox list;
    QVListBoxInitData init;
    init.options = QVL_OPT_CREATE | QVL_OPT_INIT | QVL_OPT_QVSCROLLBARS;
    // The height of 70 need not be a multiple of the row height. Without LBS_NOINTEGRALHEIGHT a
    // list box may shrink to whole rows, and the edges checked below would move.
    init.style = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT;
    init.rect = RECT{10, 20, 110, 90};
    init.flags = QVL_FLG_QV_VSCROLLBAR | QVL_FLG_QV_HSCROLLBAR;
    init.vScrollBar.rect = RECT{0, 0, c.vWidth, 0};
    ASSERT_TRUE(list.InitFromData(&dialog_, UINT(++id), &init));
    ASSERT_NE(list.VerticalBar(), nullptr);
    ASSERT_NE(list.HorizontalBar(), nullptr);
    // Converts a window's screen rectangle to the dialog's client coordinates, one corner at a
    // time, so it can be compared with the record's rectangle.
    auto place = [&](CWnd* w) {
      RECT r{};
      ::GetWindowRect(w->GetSafeHwnd(), &r);
      ::ScreenToClient(dialog_.GetSafeHwnd(), reinterpret_cast<POINT*>(&r.left));
      ::ScreenToClient(dialog_.GetSafeHwnd(), reinterpret_cast<POINT*>(&r.right));
      return r;
    };
    const RECT v = place(list.VerticalBar()), h = place(list.HorizontalBar());
    EXPECT_EQ(v.left, 110);
    EXPECT_EQ(v.right, 110 + c.wantWidth);
    EXPECT_EQ(v.top, 20);
    EXPECT_EQ(v.bottom, 90);
    EXPECT_EQ(h.left, 10);
    // The horizontal bar ends at the list's right edge and does not run on under the vertical bar.
    EXPECT_EQ(h.right, 110);
    EXPECT_EQ(h.top, 90);
    EXPECT_EQ(h.bottom, 105);
    EXPECT_NE(list.VerticalBar()->GetDlgCtrlID(), list.HorizontalBar()->GetDlgCtrlID());
    // The widest text stands in the middle, so neither the first nor the last row alone gives the
    // right range.
    for (const char* text : {"a", "a much longer entry than the list is wide, and more", "b"})
      list.AddString(text);
    // Plants a range, page and position that differ from the expected ones. The update must
    // replace 1000 and 10 but leave 7 alone.
    SCROLLINFO pos{};
    pos.cbSize = sizeof pos;
    pos.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
    pos.nMax = 1000;
    pos.nPage = 10;
    pos.nPos = 7;
    list.HorizontalBar()->SetScrollInfo(&pos, FALSE);
    list.UpdateScrollBars();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(list.HorizontalBar()->GetScrollInfo(&si, SIF_ALL));
    RECT client{};
    list.GetClientRect(&client);
    EXPECT_EQ(si.nMax, list.GetWidestText());
    EXPECT_GT(si.nMax, 100);
    // The page is compared with the client width as read, because a border would make it less than
    // the rectangle's 100.
    EXPECT_EQ(si.nPage, UINT(client.right));
    EXPECT_EQ(si.nPos, 7) << "the position stays";
    list.VerticalBar()->DestroyWindow();
    list.HorizontalBar()->DestroyWindow();
    list.DestroyWindow();
  }
}

// A null record returns success before any window exists, so the same object can still be
// initialised afterwards. The option bit alone makes no bar: without the matching flag the call
// succeeds and the pointer stays null.
TEST_F(ListBoxTest, NoRecordIsNoFailureAndABarNeedsItsFlag) {
  CQV_ListBox list;
  EXPECT_TRUE(list.InitFromData(nullptr, 1, nullptr));
  QVListBoxInitData init;
  init.options = QVL_OPT_CREATE | QVL_OPT_QVSCROLLBARS;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 110, 90};
  init.flags = 0;
  ASSERT_TRUE(list.InitFromData(&dialog_, 450, &init));
  EXPECT_EQ(list.VerticalBar(), nullptr);
  EXPECT_TRUE(list.CreateScrollBar(TRUE, &init.vScrollBar));  // no flag: nothing to do
  EXPECT_EQ(list.VerticalBar(), nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The record's colours paint the rows: the plain rows on the background in
// the text colour, the selected one on its own colours.
TEST_F(ListBoxTest, TheRecordsColoursPaintEachRow) {
  CQV_ListBox list;
  QVListBoxInitData init;
  init.options = QVL_OPT_CREATE | QVL_OPT_INIT | QVL_OPT_SETITEMHEIGHT | QVL_OPT_SETCOLOR | QVL_OPT_QVSCROLLBARS;
  init.style = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT;
  init.rect = RECT{10, 10, 110, 90};
  init.flags = QVL_FLG_QV_VSCROLLBAR;
  init.itemHeight = 16;
  init.background = RGB(10, 20, 30);
  init.selectedBackground = RGB(200, 30, 40);
  init.text = RGB(250, 250, 0);
  init.selectedText = RGB(0, 250, 250);
  ASSERT_TRUE(list.InitFromData(&dialog_, 460, &init));
  // The wide letters leave solid strokes, so some pixels carry the exact text colour that the
  // search below looks for.
  for (int i = 0; i < 3; ++i) list.AddString(("WWWW item " + std::to_string(i)).c_str());
  list.SetCurSel(1);
  list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  t::Pump();
  const QImage shot = t::Snapshot(list.GetSafeHwnd());
  ASSERT_FALSE(shot.isNull());
  const struct Row {
    int index;
    COLORREF back, text;
  } rows[] = {{0, RGB(10, 20, 30), RGB(250, 250, 0)}, {1, RGB(200, 30, 40), RGB(0, 250, 250)},
              {2, RGB(10, 20, 30), RGB(250, 250, 0)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    const QRect band(0, r.index * 16, 60, 16);
    // Row r.index starts at r.index * 16. One pixel below that edge lies above the letters, so the
    // background shows there.
    EXPECT_EQ(t::PixelAt(shot, 58, r.index * 16 + 1), r.back);
    EXPECT_FALSE(t::InkBox(shot, band, r.text).isEmpty()) << "the text in its colour";
  }
  // Three rows of 16 end at 48, so y = 75 is inside the list's 80 pixels but under its last row.
  EXPECT_EQ(t::PixelAt(shot, 30, 75), RGB(10, 20, 30)) << "below the last row, the list's background";
  // The list's own colour request, as its parent passes it on, takes the
  // plain colours.
  HDC dc = ::GetDC(list.GetSafeHwnd());
  ::SetTextColor(dc, RGB(1, 2, 3));
  ::SetBkColor(dc, RGB(1, 2, 3));
  // The context was given RGB(1, 2, 3) for both colours, which matches nothing in the record, so
  // the expected values can only come from this request.
  const LRESULT brush = dialog_.SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(::GetTextColor(dc), RGB(250, 250, 0));
  EXPECT_EQ(::GetBkColor(dc), RGB(10, 20, 30));
  ::ReleaseDC(list.GetSafeHwnd(), dc);
}

// A record without colours leaves the list black on white.
TEST_F(ListBoxTest, WithoutColoursTheListIsBlackOnWhite) {
  CQV_ListBox list;
  QVListBoxInitData init;
  // QVL_OPT_SETCOLOR is left out, which is what makes this a record without colours.
  init.options = QVL_OPT_CREATE | QVL_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT;
  init.rect = RECT{10, 10, 110, 90};
  ASSERT_TRUE(list.InitFromData(&dialog_, 461, &init));
  HDC dc = ::GetDC(list.GetSafeHwnd());
  ::SetTextColor(dc, RGB(1, 2, 3));
  ::SetBkColor(dc, RGB(1, 2, 3));
  const LRESULT brush = dialog_.SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(::GetBkColor(dc), RGB(255, 255, 255));
  ::ReleaseDC(list.GetSafeHwnd(), dc);
  list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  t::Pump();
  // The list has no rows, so the pixel shows its erased background.
  EXPECT_EQ(t::PixelAt(t::Snapshot(list.GetSafeHwnd()), 30, 40), RGB(255, 255, 255));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The widest text is the widest of all the rows wherever it stands, and
// drawing a row gives the device context back as it came.
TEST_F(ListBoxTest, TheWidestTextCountsEveryRowAndARowLeavesTheContextAsItCame) {
  EXPECT_EQ(CQV_ListBox().GetWidestText(), 0) << "no window, no text";
  CQV_ListBox list;
  QVListBoxInitData init;
  init.options = QVL_OPT_CREATE | QVL_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 210, 90};
  ASSERT_TRUE(list.InitFromData(&dialog_, 470, &init));
  // A shorter row follows the widest, so a width taken from the latest row would fail at the last
  // step.
  const char* texts[] = {"a", "bb", "the widest row of them all", "ccc"};
  // No font is set on the list or on this context, so both measure in the same one. A list with
  // its own font would need that font selected here first.
  HDC dc = ::GetDC(list.GetSafeHwnd());
  int widest = 0;
  for (const char* t : texts) {
    list.AddString(t);
    SIZE s{};
    ::GetTextExtentPoint32(dc, t, int(std::strlen(t)), &s);
    // The type is spelled out because s.cx is a LONG and std::max cannot deduce one type from it
    // and an int.
    widest = std::max<int>(widest, s.cx);
    EXPECT_EQ(list.GetWidestText(), widest) << "after " << t;
  }
  ::SetTextColor(dc, RGB(1, 2, 3));
  ::SetBkMode(dc, OPAQUE);
  // DrawItem is called directly with a hand-made request for row 1, so the context can be
  // inspected straight after each drawing.
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = 1;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hDC = dc;
  dis.rcItem = RECT{0, 0, 100, 16};
  // Plain and selected rows use different colours, so both are drawn. The second pass also starts
  // from the context the first one left.
  for (const UINT state : {0u, UINT(ODS_SELECTED)}) {
    dis.itemState = state;
    list.DrawItem(&dis);
    EXPECT_EQ(::GetTextColor(dc), RGB(1, 2, 3)) << state;
    EXPECT_EQ(::GetBkMode(dc), OPAQUE) << state;
  }
  ::ReleaseDC(list.GetSafeHwnd(), dc);
}

}  // namespace
}  // namespace rx
