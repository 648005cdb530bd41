/*
 * Checks how a rich edit control makes, places and updates its skinned scroll bars when it is
 * built from an init record. Each test fills a record, passes it to InitFromData with the
 * fixture's dialog as parent, then compares the resulting windows with the client area the native
 * bars leave. Slot 0 of the record and of the size array belongs to the horizontal direction and
 * slot 1 to the vertical one for bar records, while sizes run width then height. Option bits, the
 * flag and a bar record have to come together before a skinned bar appears.
 */
#include "guikit/controls/rich_edit.h"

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

class RichEditTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // A popup without border or caption has its client origin at its window origin, so the rects
    // given to the edits can be compared directly with dialog coordinates. A failed assertion here
    // keeps the test body from running.
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  // Outlives the edits, which are locals of the test bodies and so are destroyed before this
  // member.
  CWnd dialog_;
};

TEST_F(RichEditTest, SkinnedVerticalBarTakesTheStripAndFollowsTheText) {
  CQV_RichEditCtrlEx edit;
  QVScrollBarInitData bar;
  QVRichEditInitData init;
  init.options = QVRE_OPT_CREATE | QVRE_OPT_INIT | QVRE_OPT_BACKGROUNDCOLOR | QVRE_OPT_QVSCROLLBARV |
                 QVRE_OPT_CREATEQVSCROLLBARS;
  init.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE;
  init.rect = RECT{10, 10, 160, 110};
  init.flags = QVRE_FLAG_USEQVSCROLLBARS;
  init.background = RGB(10, 20, 30);
  init.bars[1].init = &bar;
  init.bars[1].style = WS_CHILD | WS_VISIBLE;
  ASSERT_TRUE(edit.InitFromData(&dialog_, 500, &init));
  EXPECT_EQ(edit.Bar(FALSE), nullptr) << "no horizontal bar was asked for";
  CQV_ScrollBar* v = edit.Bar(TRUE);
  ASSERT_NE(v, nullptr);
  RECT client{}, barRect{};
  ::GetClientRect(edit.GetSafeHwnd(), &client);
  ::GetWindowRect(v->GetSafeHwnd(), &barRect);
  POINT corner{barRect.left, barRect.top};
  ::ScreenToClient(dialog_.GetSafeHwnd(), &corner);
  // The native bar's strip lies outside the client area, so the client's right edge, shifted by
  // the edit's left of 10, is where the skinned bar must begin.
  EXPECT_EQ(corner.x, 10 + client.right);
  EXPECT_EQ(corner.y, 10);
  EXPECT_TRUE(edit.GetEventMask() & ENM_UPDATE);
  std::string text;
  // Sixty lines overflow an edit 100 pixels high, which gives the native bar a real range to copy.
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
  edit.SetWindowText(text.c_str());
  // Typing makes the rich edit report EN_UPDATE; the reflected notification
  // moves the skinned bar.
  edit.SetFocus();
  edit.SetSel(-1, -1);
  t::Key(VK_RETURN);
  t::Pump();
  SCROLLINFO native{}, skinned{};
  native.cbSize = skinned.cbSize = sizeof(SCROLLINFO);
  native.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(edit.GetSafeHwnd(), SB_VERT, &native));
  ASSERT_TRUE(v->GetScrollInfo(&skinned, SIF_ALL));
  // Without this check, two empty ranges would compare equal below and prove nothing.
  EXPECT_GT(native.nMax, 0);
  EXPECT_EQ(skinned.nMax, native.nMax);
  EXPECT_EQ(skinned.nPage, native.nPage);
  v->DestroyWindow();
}

// The sizes of the skinned bars resize the window when either is given:
// each side by its own size, the other left as it is. (Three ints, so that
// nothing past the two is mistaken for a size.)
TEST_F(RichEditTest, EitherBarSizeResizesTheWindowForItsSide) {
  struct Case {
    const char* name;
    int sizes[3];
    bool width, height;
  } cases[] = {
      {"none", {0, 0, 0}, false, false},
      {"across", {12, 0, 0}, true, false},
      {"down", {0, 9, 0}, false, true},
      {"both", {12, 9, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQV_RichEditCtrlEx edit;
    QVRichEditInitData init;
    init.options = QVRE_OPT_CREATE;
    init.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE;
    init.rect = RECT{10, 10, 160, 110};
    ASSERT_TRUE(edit.InitFromData(&dialog_, 501, &init));
    RECT window{}, client{};
    ::GetWindowRect(edit.GetSafeHwnd(), &window);
    ::GetClientRect(edit.GetSafeHwnd(), &client);
    // Taken before SetSkinFlags, because the same RECT is refilled afterwards.
    const int w = window.right - window.left, h = window.bottom - window.top;
    edit.SetSkinFlags(0, c.sizes);
    ::GetWindowRect(edit.GetSafeHwnd(), &window);
    // The native strip, w - client.right, is added and the skinned size taken off. With w = 150, a
    // client width of 134 and a size of 12, the result is 150 + 16 - 12 = 154.
    EXPECT_EQ(window.right - window.left, c.width ? 2 * w - client.right - c.sizes[0] : w);
    EXPECT_EQ(window.bottom - window.top, c.height ? 2 * h - client.bottom - c.sizes[1] : h);
    edit.DestroyWindow();
  }
}

TEST_F(RichEditTest, ABarWithoutItsRecordOrFlagIsNotMade) {
  CQV_RichEditCtrlEx edit;
  QVRichEditInitData init;
  init.options = QVRE_OPT_CREATE | QVRE_OPT_INIT | QVRE_OPT_QVSCROLLBARH | QVRE_OPT_QVSCROLLBARV;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 160, 110};
  init.flags = QVRE_FLAG_USEQVSCROLLBARS;
  // Missing bars are no failure: the edit itself is still created and the call succeeds.
  EXPECT_TRUE(edit.InitFromData(&dialog_, 501, &init));
  EXPECT_EQ(edit.Bar(FALSE), nullptr);
  EXPECT_EQ(edit.Bar(TRUE), nullptr);
  EXPECT_FALSE(edit.InitFromData(nullptr, 1, &init));
}

// Each bar is made from its own record, the horizontal one from the first:
// with only that record given, the horizontal bar stands below the text
// and no vertical one is made.
TEST_F(RichEditTest, EachBarIsMadeFromItsOwnRecord) {
  CQV_RichEditCtrlEx edit;
  QVScrollBarInitData bar;
  QVRichEditInitData init;
  // Both directions are requested, so the empty second record alone accounts for the absent
  // vertical bar.
  init.options = QVRE_OPT_CREATE | QVRE_OPT_INIT | QVRE_OPT_QVSCROLLBARH | QVRE_OPT_QVSCROLLBARV |
                 QVRE_OPT_CREATEQVSCROLLBARS;
  init.style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | ES_MULTILINE;
  init.rect = RECT{10, 10, 160, 110};
  init.flags = QVRE_FLAG_USEQVSCROLLBARS;
  init.bars[0].init = &bar;
  init.bars[0].style = WS_CHILD | WS_VISIBLE;
  ASSERT_TRUE(edit.InitFromData(&dialog_, 502, &init));
  EXPECT_EQ(edit.Bar(TRUE), nullptr);
  CQV_ScrollBar* h = edit.Bar(FALSE);
  ASSERT_NE(h, nullptr);
  RECT client{}, barRect{};
  ::GetClientRect(edit.GetSafeHwnd(), &client);
  ::GetWindowRect(h->GetSafeHwnd(), &barRect);
  POINT corner{barRect.left, barRect.top};
  ::ScreenToClient(dialog_.GetSafeHwnd(), &corner);
  EXPECT_EQ(corner.x, 10);
  EXPECT_EQ(corner.y, 10 + client.bottom);
  h->DestroyWindow();
}

}  // namespace
}  // namespace rx
