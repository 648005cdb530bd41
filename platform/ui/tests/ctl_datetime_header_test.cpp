// The date-time picker (value, range, format, field stepping by keys and by
// its up-down child, the drop-down arrow) and the header control (columns,
// clicks), driven as a user drives them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ctl/afxcommon.h"
#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

class CtlDateTime : public ControlTest {
 protected:
  static SYSTEMTIME Day(int y, int m, int d, int h = 0, int min = 0) {
    SYSTEMTIME st;
    st.wYear = WORD(y), st.wMonth = WORD(m), st.wDay = WORD(d), st.wHour = WORD(h), st.wMinute = WORD(min);
    return st;
  }
  static std::string Shown(HWND picker) {
    // The displayed text is the Qt editor's; read it back through the value
    // and the format the test sets, not through the painting.
    SYSTEMTIME st;
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    return buf;
  }
};

TEST_F(CtlDateTime, ValueAndRangeRefuseWhatCannotBeShown) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 160, 22}, CWnd::FromHandle(parent_), 300));
  const SYSTEMTIME lo = Day(2020, 1, 1), hi = Day(2030, 12, 31);
  ASSERT_TRUE(dt.SetRange(&lo, &hi));
  SYSTEMTIME inside = Day(2026, 12, 19, 11, 30);
  ASSERT_TRUE(dt.SetTime(&inside));
  struct Case {
    SYSTEMTIME value;
    const char* why;
  } refused[] = {
      {Day(2019, 12, 31), "before the minimum"},
      {Day(2031, 1, 1), "after the maximum"},
      {Day(2026, 2, 30), "no such day"},
      {Day(2026, 13, 1), "no such month"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(dt.SetTime(&c.value)) << c.why;
    EXPECT_EQ(Shown(dt.m_hWnd), "2026-12-19 11:30") << c.why << ": the old value stays";
  }
  EXPECT_FALSE(dt.SetTime(nullptr)) << "no value is possible only with DTS_SHOWNONE";
  const SYSTEMTIME backwards[2] = {Day(2030, 1, 1), Day(2020, 1, 1)};
  EXPECT_FALSE(dt.SetRange(&backwards[0], &backwards[1]));
  SYSTEMTIME got{};
  EXPECT_EQ(dt.GetTime(&got), GDT_VALID);
  EXPECT_EQ(got.wDayOfWeek, 6) << "19 December 2026 is a Saturday";
  EXPECT_TRUE(log_.notes.empty()) << "setting in code reports nothing";
}

TEST_F(CtlDateTime, KeysStepTheCurrentFieldAndReportTheChange) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 160, 22}, CWnd::FromHandle(parent_), 301));
  ASSERT_TRUE(dt.SetFormat("yyyy'-'MM'-'dd"));
  SYSTEMTIME st = Day(2026, 5, 31);
  ASSERT_TRUE(dt.SetTime(&st));
  const SYSTEMTIME hi = Day(2027, 6, 30);
  ASSERT_TRUE(dt.SetRange(nullptr, &hi));
  SetFocus(dt.m_hWnd);
  Key(VK_UP);  // the year
  EXPECT_EQ(Shown(dt.m_hWnd), "2027-05-31 00:00");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 1);
  Key(VK_UP);  // 2028 lies beyond the maximum: the step is refused, nothing reported
  EXPECT_EQ(Shown(dt.m_hWnd), "2027-05-31 00:00");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 1);
  Key(VK_RIGHT);
  Key(VK_UP);  // the month: June has no 31st
  EXPECT_EQ(Shown(dt.m_hWnd), "2027-06-30 00:00");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 2);
  Key(VK_RIGHT);
  Key(VK_RIGHT);  // past the last field: stays on the day
  Key(VK_DOWN);
  EXPECT_EQ(Shown(dt.m_hWnd), "2027-06-29 00:00");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 3);
}

// A picker that shows only the time still holds any day: a stored date
// and time set into it, before or after a format change, comes back whole
// (whatever day the test runs on).
TEST_F(CtlDateTime, ATimeOnlyPickerTakesAnyDay) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, RECT{0, 0, 160, 22}, CWnd::FromHandle(parent_), 304));
  for (const SYSTEMTIME day : {Day(2001, 2, 3, 4, 5), Day(2099, 12, 31, 23, 0), Day(1990, 1, 1, 0, 0)}) {
    SCOPED_TRACE(day.wYear);
    SYSTEMTIME st = day;
    ASSERT_TRUE(dt.SetTime(&st));
    SYSTEMTIME got{};
    ASSERT_EQ(dt.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(got.wYear, day.wYear);
    EXPECT_EQ(got.wMonth, day.wMonth);
    EXPECT_EQ(got.wDay, day.wDay);
    EXPECT_EQ(got.wHour, day.wHour);
    ASSERT_TRUE(dt.SetFormat("HH':'mm"));
    st = Day(2050, 6, 7, 8, 9);
    EXPECT_TRUE(dt.SetTime(&st)) << "a format change keeps the range";
    ASSERT_TRUE(dt.SetFormat(nullptr));
  }
}

TEST_F(CtlDateTime, ArrowOrUpDownByStyle) {
  CDateTimeCtrl arrow, updown;
  ASSERT_TRUE(arrow.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 160, 22}, CWnd::FromHandle(parent_), 302));
  ASSERT_TRUE(updown.Create(WS_CHILD | WS_VISIBLE | DTS_UPDOWN | DTS_TIMEFORMAT, RECT{0, 30, 160, 52},
                            CWnd::FromHandle(parent_), 303));
  EXPECT_EQ(GetWindow(arrow.m_hWnd, GW_CHILD), nullptr);
  HWND spin = GetWindow(updown.m_hWnd, GW_CHILD);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(GetClassNameString(spin), kUpDownClass);
  RECT r{};
  GetWindowRect(spin, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));

  // The arrow opens and closes; the text part does neither.
  Click(arrow.m_hWnd, POINT{20, 10});
  EXPECT_EQ(log_.Notes(DTN_DROPDOWN), 0);
  Click(arrow.m_hWnd, POINT{155, 10});
  EXPECT_EQ(log_.Notes(DTN_DROPDOWN), 1);
  Advance(1000);
  Click(arrow.m_hWnd, POINT{155, 10});
  EXPECT_EQ(log_.Notes(DTN_CLOSEUP), 1);

  // The up-down steps the hours and keeps its own position.
  SYSTEMTIME st = Day(2026, 12, 19, 10, 0);
  ASSERT_TRUE(updown.SetTime(&st));
  Click(spin, POINT{4, 3});
  EXPECT_EQ(Shown(updown.m_hWnd), "2026-12-19 11:00");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 1);
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 0);
}

TEST_F(CtlDateTime, CalendarChoosesADayWithinTheRangeAndKeepsTheTime) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 160, 22}, CWnd::FromHandle(parent_), 306));
  SYSTEMTIME st = Day(2026, 12, 19, 10, 30);
  ASSERT_TRUE(dt.SetTime(&st));
  const SYSTEMTIME hi = Day(2026, 12, 31, 23, 59);
  ASSERT_TRUE(dt.SetRange(nullptr, &hi));
  Click(dt.m_hWnd, POINT{155, 10});
  ASSERT_EQ(log_.Notes(DTN_DROPDOWN), 1);
  HWND calendar = GetCapture();
  ASSERT_NE(calendar, nullptr);
  ASSERT_TRUE(IsWindowVisible(calendar));
  RECT pr{}, cr{};
  GetWindowRect(dt.m_hWnd, &pr);
  GetWindowRect(calendar, &cr);
  EXPECT_EQ(cr.top, pr.bottom) << "opens below the picker";
  EXPECT_EQ(cr.left, pr.left);

  // Weeks from Monday: December 2026 shows from Monday 30 November, so the
  // 24th is in row 3, column 3 (cells 22 x 16 below a 20 pixel title).
  Click(calendar, POINT{3 * 22 + 5, 20 + 3 * 16 + 5});
  EXPECT_EQ(Shown(dt.m_hWnd), "2026-12-24 10:30");
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 1);
  EXPECT_EQ(log_.Notes(DTN_CLOSEUP), 1);
  EXPECT_FALSE(IsWindowVisible(calendar));

  Advance(1000);
  Click(dt.m_hWnd, POINT{155, 10});
  ASSERT_EQ(GetCapture(), calendar);
  Click(calendar, POINT{150, 10});          // the next month: January 2027, from Monday 28 December
  Click(calendar, POINT{4 * 22 + 5, 25});   // 1 January lies beyond the maximum
  EXPECT_TRUE(IsWindowVisible(calendar)) << "a day outside the range is not taken";
  EXPECT_EQ(log_.Notes(DTN_DATETIMECHANGE), 1);
  Click(calendar, POINT{-5, 60});  // outside: closes without a choice
  EXPECT_FALSE(IsWindowVisible(calendar));
  EXPECT_EQ(log_.Notes(DTN_CLOSEUP), 2);
  EXPECT_EQ(Shown(dt.m_hWnd), "2026-12-24 10:30");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CtlDateTime, HeaderColumnsAndClicks) {
  CHeaderCtrl h;
  ASSERT_TRUE(h.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, RECT{0, 0, 300, 20}, CWnd::FromHandle(parent_), 304));
  HDITEM item;
  item.mask = HDI_TEXT | HDI_WIDTH;
  item.pszText = const_cast<char*>("Name");
  item.cxy = 120;
  EXPECT_EQ(h.InsertItem(0, &item), 0);
  item.pszText = const_cast<char*>("Length");
  item.cxy = 80;
  EXPECT_EQ(h.InsertItem(9, &item), 1) << "a position past the end appends";
  EXPECT_EQ(h.InsertItem(0, nullptr), -1);
  RECT r{};
  ASSERT_TRUE(h.GetItemRect(1, &r));
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.right, 200);
  EXPECT_FALSE(h.GetItemRect(2, &r));
  char buf[4];
  HDITEM read;
  read.mask = HDI_TEXT;
  read.pszText = buf;
  read.cchTextMax = sizeof buf;
  ASSERT_TRUE(h.GetItem(1, &read));
  EXPECT_STREQ(buf, "Len") << "cut to the caller's buffer";

  Click(h.m_hWnd, POINT{150, 10});
  ASSERT_EQ(log_.Notes(HDN_ITEMCLICK), 1);
  MouseDown(h.m_hWnd, POINT{150, 10});
  MouseUp(h.m_hWnd, POINT{50, 10});  // released over another column
  EXPECT_EQ(log_.Notes(HDN_ITEMCLICK), 1);
  EXPECT_TRUE(h.DeleteItem(0));
  EXPECT_EQ(h.GetItemCount(), 1);
  EXPECT_FALSE(h.DeleteItem(1));
}

TEST_F(CtlDateTime, StatusBarCtrlPanes) {
  CStatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 180, 300, 200}, CWnd::FromHandle(parent_), 305));
  const int rights[] = {100, -1};
  EXPECT_FALSE(bar.SetParts(0, rights));
  ASSERT_TRUE(bar.SetParts(2, rights));
  EXPECT_TRUE(bar.SetText("48 kHz", 1, 0));
  EXPECT_EQ(std::string(bar.GetText(1)), "48 kHz");
  EXPECT_EQ(bar.GetTextLength(1), 6);
  int got[2] = {};
  EXPECT_EQ(bar.GetParts(2, got), 2);
  EXPECT_EQ(got[0], 100);
}

}  // namespace
