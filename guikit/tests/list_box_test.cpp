#include "guikit/controls/list_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

class ListBoxTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  CWnd dialog_;
};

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
