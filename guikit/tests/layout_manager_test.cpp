// The layout manager's rules on a live window: every control of the first
// set placed against the client area or its reference control, and each
// of them, reference controls too, repainted afterwards; the rules of other
// sets are kept but not applied.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guikit/framework/layout_engine.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class LayoutManagerTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr));
    for (int i = 0; i < 4; ++i) {
      children_.push_back(std::make_unique<CWnd>());
      ASSERT_TRUE(children_.back()->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10 + 5 * i, 10 + 5 * i, 40, 20,
                                             parent_.m_hWnd, nullptr));
    }
  }
  void TearDown() override {
    for (auto& c : children_) c->DestroyWindow();
    parent_.DestroyWindow();
    WindowTest::TearDown();
  }
  RECT Place(int i) const {
    RECT r;
    ::GetWindowRect(children_[size_t(i)]->m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent_.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  CWnd parent_;
  std::vector<std::unique_ptr<CWnd>> children_;
};

TEST_F(LayoutManagerTest, EveryRuleOfTheFirstSetPlacesAndRepaintsItsControls) {
  CQVLayoutManager m;
  ASSERT_TRUE(m.AttachWindow(&parent_));
  CWnd* a = children_[0].get();
  CWnd* b = children_[1].get();
  CWnd* c = children_[2].get();
  CWnd* d = children_[3].get();
  // a, b and c keep their size with the right and bottom edges held off the
  // client's by their margins; d is the second set's and stays where it is.
  ASSERT_TRUE(m.AddRule(0, nullptr, a, 0, 0, QVGUI_RIGHT, QVGUI_BOTTOM, 0, 0, 0, 10, 10));
  ASSERT_TRUE(m.AddRule(0, nullptr, b, 0, 0, QVGUI_RIGHT, QVGUI_BOTTOM, 0, 0, 0, 60, 40));
  ASSERT_TRUE(m.AddRule(0, nullptr, c, 0, 0, QVGUI_RIGHT, QVGUI_BOTTOM, 0, 0, 0, 110, 70));
  ASSERT_TRUE(m.AddRule(1, nullptr, d, 0, 0, QVGUI_RIGHT, QVGUI_BOTTOM, 0, 0, 0, 5, 5));
  ASSERT_EQ(m.Rules(0).size(), 3u);
  parent_.SetWindowPos(nullptr, 0, 0, 420, 330, SWP_NOMOVE | SWP_NOZORDER);
  for (auto& w : children_) {
    ::UpdateWindow(w->m_hWnd);
    ::ValidateRect(w->m_hWnd, nullptr);
  }
  const RECT before = Place(3);
  ASSERT_TRUE(m.ApplyLayout());
  RECT client;
  parent_.GetClientRect(&client);
  const struct Expected {
    int child, margin[2];
  } expected[] = {{0, {10, 10}}, {1, {60, 40}}, {2, {110, 70}}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.child);
    const RECT r = Place(e.child);
    EXPECT_EQ(r.right, client.right - e.margin[0]);
    EXPECT_EQ(r.bottom, client.bottom - e.margin[1]);
    EXPECT_EQ(r.right - r.left, 40) << "the size is kept";
    EXPECT_EQ(r.bottom - r.top, 20);
    RECT update;
    EXPECT_TRUE(::GetUpdateRect(children_[size_t(e.child)]->m_hWnd, &update, FALSE)) << "repainted";
  }
  const RECT after = Place(3);
  EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
            std::vector<LONG>({before.left, before.top, before.right, before.bottom}));
  RECT update;
  EXPECT_FALSE(::GetUpdateRect(d->m_hWnd, &update, FALSE)) << "not in the applied set";
}

// A rule against another control: the control follows its reference, and
// both are repainted; a rule whose reference has no window places nothing.
TEST_F(LayoutManagerTest, ARuleAgainstAControlMovesItAndRepaintsBoth) {
  CQVLayoutManager m;
  ASSERT_TRUE(m.AttachWindow(&parent_));
  CWnd* reference = children_[0].get();
  CWnd* follower = children_[1].get();
  CWnd orphan;
  ASSERT_TRUE(m.AddRule(0, reference, follower, QVGUI_LEFT, QVGUI_TOP, 0, 0, 0, 7, 9, 0, 0));
  ASSERT_TRUE(m.AddRule(0, &orphan, children_[2].get(), QVGUI_LEFT, QVGUI_TOP, 0, 0, 0, 7, 9, 0, 0));
  reference->MoveWindow(100, 80, 40, 20, TRUE);
  const RECT still = Place(2);
  for (auto& w : children_) {
    ::UpdateWindow(w->m_hWnd);
    ::ValidateRect(w->m_hWnd, nullptr);
  }
  ASSERT_TRUE(m.ApplyLayout());
  const RECT r = Place(1);
  // Every side's value is taken off the reference's edge.
  EXPECT_EQ(r.left, 100 - 7);
  EXPECT_EQ(r.top, 80 - 9);
  EXPECT_EQ(r.right - r.left, 40);
  RECT update;
  EXPECT_TRUE(::GetUpdateRect(follower->m_hWnd, &update, FALSE));
  EXPECT_TRUE(::GetUpdateRect(reference->m_hWnd, &update, FALSE)) << "the reference is repainted too";
  const RECT kept = Place(2);
  EXPECT_EQ(std::vector<LONG>({kept.left, kept.top}), std::vector<LONG>({still.left, still.top}));
}

}  // namespace
}  // namespace rx
