// A window rolling out of a line and back into it, driven by its own timer
// on the layer's clock: the moves per tick, the visible strip, the end
// message and the starts the record refuses.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "shell/settings/window_roll.h"

namespace rx {
namespace {

constexpr UINT kRolledOut = WM_USER + 77;
constexpr int kTimer = 2;

class RollingWindow : public CWnd {
 public:
  WindowRollAnimation roll;
  std::vector<int> results, tops;
  int ends = 0;
  std::vector<std::pair<WPARAM, LPARAM>> endParams;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == kTimer) {
      results.push_back(roll.Step(m_hWnd));
      RECT r;
      ::GetWindowRect(m_hWnd, &r);
      tops.push_back(r.top);
      return 0;
    }
    if (msg == kRolledOut) {
      ++ends;
      endParams.emplace_back(wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

class WindowRollTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(w_.CreateEx(0, nullptr, "rack", WS_POPUP | WS_VISIBLE, 100, 300, 200, 95, nullptr, nullptr));
  }
  // The layer, like the desktop, fires a timer of 1 ms every 10 ms.
  void Tick(int n) {
    for (int i = 0; i < n; ++i) ui::testing::Advance(10);
  }
  // The rows of the window its region leaves visible.
  std::pair<int, int> VisibleRows() {
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(w_.m_hWnd, rgn);
    RECT box;
    ::GetRgnBox(rgn, &box);
    ::DeleteObject(rgn);
    return {box.top, box.bottom};
  }
  RollingWindow w_;
};

TEST_F(WindowRollTest, RollingInMovesByTheStepAndTheLastTickByTheRest) {
  ASSERT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollIn, kTimer, 1, 10, 0), 1);
  RECT r;
  ::GetWindowRect(w_.m_hWnd, &r);
  EXPECT_EQ(r.top, 300 - 95);  // above the line, one row showing
  EXPECT_EQ(VisibleRows(), std::make_pair(94, 95));
  // A start while it rolls changes nothing.
  EXPECT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollOut, kTimer, 1, 50, 0), 1);
  EXPECT_EQ(w_.roll.mode, WindowRollAnimation::kRollIn);
  Tick(5);
  EXPECT_EQ(VisibleRows(), std::make_pair(300 - 255 + 1, 95));  // top at 255 after five ticks  // only what is below the line
  Tick(10);
  ASSERT_EQ(w_.results.size(), 11u);  // the timer stopped after the arrival
  std::vector<int> moves;
  int last = 300 - 95;
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(w_.results[i], 1);
    moves.push_back(w_.tops[i] - last);
    last = w_.tops[i];
  }
  EXPECT_EQ(moves, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 5}));
  EXPECT_EQ(w_.results[10], -1);
  EXPECT_EQ(w_.tops[10], 300);
}

TEST_F(WindowRollTest, AStepUnderOnePixelStillArrives) {
  for (int step : {0, -5}) {
    SCOPED_TRACE(step);
    w_.roll.Reset();
    w_.results.clear();
    w_.tops.clear();
    ASSERT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollOut, kTimer, 1, step, kRolledOut), 1);
    Tick(100);
    ASSERT_FALSE(w_.results.empty());
    EXPECT_EQ(w_.results.back(), -2);  // arrived, 94 rows one at a time
    EXPECT_EQ(w_.results.size(), 95u);
    ::SetWindowPos(w_.m_hWnd, nullptr, 100, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // back on its line
  }
}

TEST_F(WindowRollTest, RollingOutEndsOneRowBelowTheLineAndPostsItsMessageOnce) {
  ASSERT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollOut, kTimer, 1, 40, kRolledOut), 1);
  Tick(8);
  // 95 - 1 rows to go up: 40, 40, 14, then the arrival.
  ASSERT_EQ(w_.results, (std::vector<int>{2, 2, 2, -2}));
  EXPECT_EQ(w_.tops, (std::vector<int>{260, 220, 206, 206}));
  EXPECT_EQ(w_.ends, 1);
  EXPECT_EQ(w_.endParams, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));  // both parameters 0
  EXPECT_EQ(VisibleRows(), std::make_pair(0, 0));  // nothing left above the slot
  // Arrived, the mode stays until the owner resets the record.
  EXPECT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollIn, kTimer, 1, 10, 0), 1);
  w_.roll.Reset();
  EXPECT_EQ(w_.roll.Step(w_.m_hWnd), 0);
}

TEST_F(WindowRollTest, AnUnknownModeRefusesAndBlocksLaterStartsUntilReset) {
  EXPECT_EQ(w_.roll.Start(nullptr, WindowRollAnimation::kRollIn, kTimer, 1, 10, 0), 0);
  EXPECT_EQ(w_.roll.Start(w_.m_hWnd, 3, kTimer, 1, 10, 0), 0);
  EXPECT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollIn, kTimer, 1, 10, 0), 1);
  Tick(3);
  EXPECT_TRUE(w_.results.empty());  // nothing started: no timer
  w_.roll.Reset();
  EXPECT_EQ(w_.roll.Start(w_.m_hWnd, WindowRollAnimation::kRollIn, kTimer, 1, 10, 0), 1);
  Tick(1);
  EXPECT_EQ(w_.results, (std::vector<int>{1}));
}

}  // namespace
}  // namespace rx
