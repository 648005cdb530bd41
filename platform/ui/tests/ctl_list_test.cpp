// List and combo boxes drawn by the layer: owner-draw requests with the
// items' data, selection notifications, the drop-down list popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/tests/ctl_test_util.h"
#include "platform/ui/win/scrollbar.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

// The tests drive list and combo boxes with window messages and simulated mouse and keys, then
// read the result back from three places: the control's own answers, the parent's log_ of
// notifications and draw requests, and pixels of a snapshot. The log adds up over a test, so an
// expected count is a total that includes earlier steps, and tests clear log_.drawn when only the
// next paint matters. Mouse points are relative to the window passed in, which for a dropped list
// is the popup and not the combo box.
constexpr int kListId = 400;
constexpr int kComboId = 401;

class CtlList : public ControlTest {};

// Keeps overwriting the match while it scans, so the latest request for the item wins; null if the
// item was never drawn. It compares the item index only, not the control. The result points into
// the log and must be used before drawn is cleared or grows.
const Drawn* LastDrawOf(const ParentLog& log, UINT itemID) {
  const Drawn* found = nullptr;
  for (const Drawn& d : log.drawn)
    if (d.itemID == itemID) found = &d;
  return found;
}

TEST_F(CtlList, OwnerDrawnListMeasuresAndDrawsWithItemDataAndNotifiesSelection) {
  log_.measureHeightPerData = 1;  // an item's data is its height
  HWND list = MakeChild(parent_, "ListBox", "", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | WS_TABSTOP,
                        RECT{10, 10, 160, 150}, kListId);
  ASSERT_NE(list, nullptr);
  // An owner-drawn list without LBS_HASSTRINGS stores the LPARAM itself as the item's data, so
  // plain numbers go where a string pointer would.
  for (uintptr_t h : {20, 30, 25}) SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(h));
  // With variable heights the parent is asked once for each item as it is added, before anything
  // is painted.
  ASSERT_EQ(log_.measured.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log_.measured[i].CtlType, ODT_LISTBOX);
    EXPECT_EQ(log_.measured[i].CtlID, static_cast<UINT>(kListId));
    EXPECT_EQ(log_.measured[i].itemID, i);
  }
  EXPECT_EQ(log_.measured[1].itemData, 30u);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 1, 0), 30);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 25);

  // Emptied so that the three entries counted below come from this paint alone, one for each item.
  log_.drawn.clear();
  UpdateWindow(parent_);
  Pump();
  Pump();
  ASSERT_EQ(log_.drawn.size(), 3u);
  for (const Drawn& d : log_.drawn) {
    EXPECT_EQ(d.type, ODT_LISTBOX);
    EXPECT_EQ(d.item, list);
    EXPECT_EQ(d.state & ODS_SELECTED, 0u);
  }
  EXPECT_EQ(log_.drawn[0].data, 20u);
  EXPECT_EQ(log_.drawn[2].data, 25u);

  // A click on the second item (y 20..50) selects it and says so.
  log_.drawn.clear();
  Click(list, POINT{40, 35});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log_.Count(kListId, LBN_SELCHANGE), 1);
  // The lookup returns null when the item was not redrawn, so this has to stop the test before the
  // result is dereferenced.
  ASSERT_NE(LastDrawOf(log_, 1), nullptr);
  EXPECT_TRUE(LastDrawOf(log_, 1)->state & ODS_SELECTED);
  EXPECT_EQ(LastDrawOf(log_, 1)->data, 30u);

  // The keyboard moves it too; a click on the selected item changes nothing;
  // a program setting the selection is not told about it.
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(log_.Count(kListId, LBN_SELCHANGE), 2);
  // Heights of 20, 30 and 25 put the third item at y 50 to 75, so y 60 hits the item the Down key
  // just selected and the count stays at 2.
  Click(list, POINT{40, 60});
  EXPECT_EQ(log_.Count(kListId, LBN_SELCHANGE), 2);
  SendMessage(list, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(log_.Count(kListId, LBN_SELCHANGE), 2);
  DoubleClick(list, POINT{40, 5});
  EXPECT_EQ(log_.Count(kListId, LBN_DBLCLK), 1);
}

TEST_F(CtlList, FixedOwnerDrawMeasuresOnceAndAFrameworkListDrawsItself) {
  // Takes the measure and draw requests in the list object itself instead of in a parent, and
  // records the data of each drawn item in paint order.
  class SelfDrawn : public CListBox {
   public:
    std::vector<uintptr_t> drawnData;
    void MeasureItem(MEASUREITEMSTRUCT* m) override { m->itemHeight = 17; }
    void DrawItem(DRAWITEMSTRUCT* d) override { drawnData.push_back(d->itemData); }
  };
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  SelfDrawn list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, RECT{0, 0, 100, 100}, &host, kListId));
  // The height is known while the list is still empty: with fixed heights it belongs to the whole
  // list and is asked for at creation, not per item.
  EXPECT_EQ(list.GetItemHeight(0), 17);
  // The pointer is only a carrier for the number 7. The style has no LBS_HASSTRINGS, so it is kept
  // as item data and never read as text.
  list.AddString(reinterpret_cast<const char*>(uintptr_t{7}));
  list.AddString(reinterpret_cast<const char*>(uintptr_t{9}));
  // Paints before returning, so drawnData is complete when it is compared. The exact vector also
  // rules out an item drawn twice or out of order.
  list.UpdateWindow();
  EXPECT_EQ(list.drawnData, (std::vector<uintptr_t>{7, 9}));
  list.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(CtlList, StringListsSortFindAndKeepData) {
  HWND list = MakeChild(parent_, "ListBox", "", LBS_SORT | LBS_NOTIFY, RECT{10, 10, 160, 150}, kListId);
  // Sorting gives Apple, fig, pear, and the indices below refer to that order, not to the order of
  // adding.
  for (const char* s : {"pear", "Apple", "fig"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[32] = {};
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Apple");
  // A start index of -1 searches from the first item. The match is by prefix and ignores case, so
  // "PE" finds "pear" at 2, while the exact search below refuses "fi" although "fig" begins with
  // it.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 2);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 1, 99), TRUE);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 99);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 5, 0), LB_ERR);
  // The return value is the number of items left. "fig" moves from index 1 to 0, and its 99 must
  // move with it.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 99);
  // Text is drawn by the list itself, with the parent's colours.
  UpdateWindow(parent_);
  Pump();
  EXPECT_NE(std::find(log_.colourRequests.begin(), log_.colourRequests.end(), WM_CTLCOLORLISTBOX),
            log_.colourRequests.end());
}

TEST_F(CtlList, ComboDropsItsListAsAPopupAndReportsTheChoice) {
  HWND combo = MakeChild(parent_, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, RECT{10, 10, 160, 120}, kComboId);
  ASSERT_NE(combo, nullptr);
  for (const char* s : {"44100", "48000", "96000"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);

  Click(combo, POINT{20, 8});
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(log_.Count(kComboId, CBN_DROPDOWN), 1);
  // The list is a top-level popup below the combo box.
  HWND popup = nullptr;
  // Walks the top-level windows in z-order. Visibility is part of the test because a closed list
  // may still exist as a hidden window.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(h, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) popup = h;
  }
  ASSERT_NE(popup, nullptr);
  RECT cr, pr;
  GetWindowRect(combo, &cr);
  GetWindowRect(popup, &pr);
  // Both rectangles are in screen coordinates, so the edges can be compared directly: the list
  // starts exactly where the box ends.
  EXPECT_EQ(pr.top, cr.bottom);
  EXPECT_EQ(pr.left, cr.left);

  const int ih = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  MouseMove(popup, POINT{10, 2 * ih + ih / 2});  // the list follows the mouse
  EXPECT_EQ(SendMessage(popup, LB_GETCURSEL, 0, 0), 2);
  // The middle of the second row, deliberately not the row hovered before. The choice must be 1,
  // and the single CBN_SELCHANGE below shows that hovering over row 2 reported nothing.
  Click(popup, POINT{10, ih + ih / 2});
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(combo), "48000");
  EXPECT_EQ(log_.Count(kComboId, CBN_SELCHANGE), 1);
  EXPECT_EQ(log_.Count(kComboId, CBN_SELENDOK), 1);
  EXPECT_EQ(log_.Count(kComboId, CBN_CLOSEUP), 1);

  // Arrow keys on the closed box move the selection; Escape on an open one
  // closes it without a choice.
  SetFocus(combo);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(log_.Count(kComboId, CBN_SELCHANGE), 2);
  Key(VK_F4);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The handle from the first drop is used again, so the list window must survive being closed.
  // Hovering over row 0 moves the list away from item 2, which gives Escape something to restore.
  MouseMove(popup, POINT{10, ih / 2});
  Key(VK_ESCAPE);  // the selection the mouse passed over is given back
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(log_.Count(kComboId, CBN_SELENDCANCEL), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(CtlList, OwnerDrawnComboSpeaksForItsListToTheParent) {
  HWND combo = MakeChild(parent_, "ComboBox", "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                         RECT{10, 10, 160, 120}, kComboId);
  // No item has been added yet: a fixed item height is requested while the combo box is being
  // created.
  ASSERT_FALSE(log_.measured.empty());
  // The request carries the combo box's type and id, so the parent never has to know about the
  // inner list.
  EXPECT_EQ(log_.measured.front().CtlType, ODT_COMBOBOX);
  EXPECT_EQ(log_.measured.front().CtlID, static_cast<UINT>(kComboId));
  SendMessage(combo, CB_ADDSTRING, 0, 11);
  SendMessage(combo, CB_ADDSTRING, 0, 22);
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  log_.drawn.clear();
  UpdateWindow(parent_);
  Pump();
  ASSERT_FALSE(log_.drawn.empty());
  // The last request is taken as the closed field's. It is a reference into the log, so nothing
  // may be drawn or cleared until the checks are done.
  const Drawn& field = log_.drawn.back();
  EXPECT_EQ(field.type, ODT_COMBOBOX);
  EXPECT_EQ(field.item, combo);
  EXPECT_EQ(field.itemID, 1u);
  EXPECT_EQ(field.data, 22u);
  // This flag tells the parent that it is painting the field and not a row of the list; the item
  // is the selected one, index 1 with data 22.
  EXPECT_TRUE(field.state & ODS_COMBOBOXEDIT);
}

// Dialog templates give combos WS_VSCROLL for their dropped list; the
// field keeps its whole width for the text and the arrow.
TEST_F(CtlList, AComboMadeWithAScrollBarStyleShowsNoneOnItsField) {
  for (const DWORD type : {DWORD{CBS_DROPDOWN}, DWORD{CBS_DROPDOWNLIST}}) {
    SCOPED_TRACE(type);
    HWND combo = MakeChild(parent_, "ComboBox", "", type | WS_VSCROLL, RECT{10, 10, 160, 120}, kComboId);
    RECT client{}, frame{};
    GetClientRect(combo, &client);
    GetWindowRect(combo, &frame);
    // Without a border the client area is as wide as the window, 150 pixels here; a bar on the
    // field would make it narrower.
    EXPECT_EQ(client.right - client.left, frame.right - frame.left);
    // The style bit itself must be gone from the combo box, not just the bar left undrawn.
    EXPECT_EQ(GetWindowLongPtr(combo, GWL_STYLE) & WS_VSCROLL, 0);
    DestroyWindow(combo);
  }
}

TEST_F(CtlList, EditableComboReportsEditsOfItsField) {
  HWND combo = MakeChild(parent_, "ComboBox", "", CBS_DROPDOWN, RECT{10, 10, 160, 120}, kComboId);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(TextOf(combo), "alpha");
  SetFocus(combo);
  // Puts the caret behind "alpha", so that the key adds a letter at the end instead of depending
  // on where focus left the caret or selection.
  Key(VK_END);
  Key('X');
  EXPECT_EQ(TextOf(combo), "alphax");
  EXPECT_EQ(log_.Count(kComboId, CBN_EDITCHANGE), 1);  // the key; not CB_SETCURSEL's text
}

}  // namespace

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

// Returns the topmost visible dropped list, or null when none is open. It does not check which
// combo box owns the list, so a test should have one open at a time.
HWND DroppedList() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(h, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

class CtlListScroll : public ControlTest {};

// A list longer than its box shows a scroll bar whose arrows and thumb move
// the top item; the last page ends with the last item.
TEST_F(CtlListScroll, ListWithScrollBarScrollsByArrowAndThumb) {
  HWND list = MakeChild(parent_, "ListBox", "", WS_VSCROLL | WS_BORDER, RECT{10, 10, 160, 112}, 410);
  ASSERT_NE(list, nullptr);
  char text[32];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(text, sizeof text, "Track %02d", i + 1);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  RECT rc{};
  GetClientRect(list, &rc);
  // The 150 pixel window loses one border pixel on each side and the width of the bar.
  EXPECT_EQ(rc.right, 150 - 2 - GetSystemMetrics(SM_CXVSCROLL));
  const int ih = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // Whole rows only. With rows of 13 pixels, for example, a client height of 100 gives a page of
  // 7.
  const int page = rc.bottom / ih;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 29);
  EXPECT_EQ(si.nPage, static_cast<UINT>(page));

  // Lies outside the client area, in the bar; the points are still given in client coordinates.
  const int barX = rc.right + 8;
  Click(list, POINT{barX, rc.bottom - 4});  // the lower arrow
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
  Advance(1000);
  // Grabs the thumb just below the upper arrow, where it sits while the top index is 1, and pulls
  // it past the end of the bar. The position must stop at 30 - page: with a page of 7 that is 23,
  // showing items 23 to 29.
  Drag(list, POINT{barX, GetSystemMetrics(SM_CYVSCROLL) + 4}, POINT{barX, rc.bottom + 40}, 4);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 30 - page) << "the last page is full";
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 30 - page);
  // Item 29 cannot become the top row, as that would leave empty rows below it, so the request
  // ends at the same last page.
  SendMessage(list, LB_SETTOPINDEX, 29, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 30 - page);

  const QImage shot = Snapshot(parent_);
  SaveSnapshot(shot, "list-with-scroll-bar");
  // The last item is drawn in the list, the bar's arrows beside it.
  const QRect listArea(11, 11, rc.right, rc.bottom);
  const QRect ink = InkBox(shot, listArea, GetSysColor(COLOR_WINDOWTEXT));
  ASSERT_FALSE(ink.isEmpty());
  // The last full row starts at this y, so ink below it proves that the row has text.
  EXPECT_GT(ink.bottom(), 11 + (page - 1) * ih) << "down to the last row";
  EXPECT_FALSE(InkBox(shot, QRect(11 + rc.right, 11, 16, 16), GetSysColor(COLOR_BTNTEXT)).isEmpty());

  // Short again: the bar goes.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Only"));
  GetClientRect(list, &rc);
  // The client area gets the bar's width back and only the two border pixels are missing.
  EXPECT_EQ(rc.right, 150 - 2);
}

// A drop-down opened after CB_SETCURSEL shows the selection, and every item
// above it can still be scrolled to and chosen.
TEST_F(CtlListScroll, DroppedComboShowsTheSelectionAndReachesEveryItem) {
  HWND combo = MakeChild(parent_, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, RECT{10, 10, 160, 120}, 411);
  char text[32];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(text, sizeof text, "%d Hz", 1000 * (i + 1));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Selected while the list is closed, so opening it has to do the scrolling.
  SendMessage(combo, CB_SETCURSEL, 27, 0);
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  HWND popup = DroppedList();
  ASSERT_NE(popup, nullptr);
  RECT rc{};
  GetClientRect(popup, &rc);
  const int ih = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  const int page = rc.bottom / ih;
  const int top = static_cast<int>(SendMessage(popup, LB_GETTOPINDEX, 0, 0));
  EXPECT_LE(top, 27);
  EXPECT_GT(top + page, 27) << "the selection is in view";
  // Being in view is not enough: the top may not pass the last full page. With a page of 8 the top
  // is 22, and rows 22 to 29 include item 27.
  EXPECT_EQ(top, 30 - page) << "a full last page";
  const QImage shot = Snapshot(popup);
  SaveSnapshot(shot, "dropped-combo");
  EXPECT_FALSE(InkBox(shot, shot.rect(), GetSysColor(COLOR_HIGHLIGHT)).isEmpty()) << "the selection is drawn";
  EXPECT_FALSE(InkBox(shot, QRect(shot.width() - 17, 1, 16, 16), GetSysColor(COLOR_BTNTEXT)).isEmpty())
      << "with a scroll bar";

  // The thumb up to the top, then the first item chosen.
  const int barX = rc.right + 8;
  // On the last page the thumb rests against the lower arrow, so the drag starts three pixels
  // above that arrow. Ending above the window checks that the position stops at 0.
  Drag(popup, POINT{barX, rc.bottom - GetSystemMetrics(SM_CYVSCROLL) - 3}, POINT{barX, -40}, 4);
  EXPECT_EQ(SendMessage(popup, LB_GETTOPINDEX, 0, 0), 0);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << "scrolling keeps the list open";
  Click(popup, POINT{10, ih / 2});
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
}

}  // namespace

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

class CtlListTabs : public ControlTest {};

// Tab stops in quarters of the average character width: the second column
// starts at the stop.
TEST_F(CtlListTabs, TabStopsPlaceTheColumns) {
  HWND plain = MakeChild(parent_, "ListBox", "", 0, RECT{0, 0, 280, 40}, 420);
  int stop = 100;
  // Without LBS_USETABSTOPS the list refuses tab stops and answers FALSE.
  EXPECT_FALSE(SendMessage(plain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
  DestroyWindow(plain);
  HWND list = MakeChild(parent_, "ListBox", "", LBS_USETABSTOPS, RECT{10, 10, 290, 60}, 421);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A\tB"));
  EXPECT_TRUE(SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
  QImage shot = Snapshot(parent_);
  SaveSnapshot(shot, "list-tab-stops");
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  // "B" at 2 + 100 * 6 / 4 pixels into the item: the average width is 6.
  QRect second = InkBox(shot, QRect(10 + 40, 10, 240, 20), ink);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_GE(second.left(), 10 + 2 + 150);
  // Two pixels of slack, because a glyph's ink need not begin exactly at its origin.
  EXPECT_LE(second.left(), 10 + 2 + 152);
  // New stops replace the old one. The text has a single tab, so only the first counts: 40 * 6 / 4
  // = 60 pixels.
  int stops[] = {40, 120};
  SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  shot = Snapshot(parent_);
  second = InkBox(shot, QRect(10 + 40, 10, 240, 20), ink);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_GE(second.left(), 10 + 2 + 60);
  EXPECT_LE(second.left(), 10 + 2 + 62);

  // A stop narrower than a pixel in a small font still advances.
  HFONT small = CreateFont(8, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
  // A quarter of a small average width rounds down to nothing, for example 1 * 3 / 4 = 0, and a
  // tab that moved by 0 would never get past its stop.
  stop = 1;
  SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  shot = Snapshot(parent_);
  EXPECT_FALSE(InkBox(shot, QRect(10, 10, 280, 20), ink).isEmpty());
  // The list goes first: WM_SETFONT does not hand over the font, which stays the caller's to
  // delete once no window uses it.
  DestroyWindow(list);
  DeleteObject(small);
}

}  // namespace
