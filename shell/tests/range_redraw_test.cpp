// A new range in a project window: the lanes turn the old inverted range
// into the new one by inverting only what differs, so the window shows
// what a full paint of the new range shows, and the same change drawn
// again gives the old picture back. A cursor moved elsewhere repaints no
// more than the lanes' cursor lines and the ruler glyphs.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/position_marks.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

class RangeRedraw : public ProjectFrameTest {
 protected:
  RangeRedraw() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ui::InstallQtUserBridge();
    frame_->MoveWindow(0, 0, 1200, 900);
  }
  CVel4View* Show(ProjektInfo* p) {
    Windowed(p);
    CVel4View* view = GetProjectView(p);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    ::MoveWindow(::GetParent(view->m_hWnd), 0, 0, 900, 500, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    view->RunLayout();
    return view;
  }
  // The lanes of a pane as they stand now, nothing repainted (not the
  // range's time fields below them, which tell the range in figures).
  static QImage Lanes(CVel4View* view, int paneIndex = 0) {
    const ProjektInfo* p = view->Projekt();
    const QImage whole = ut::Snapshot(view->m_hWnd);
    RECT window{};
    ::GetWindowRect(view->m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    const RECT& pane = view->Layout().panes[paneIndex];
    int bottom = pane.top;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (IsTrackInPane(p, t, paneIndex)) {
        bottom = std::max(bottom, t->si_Views[paneIndex].vm_Y0 + t->si_Views[paneIndex].vm_Height);
      }
    }
    bottom = std::min<int>(bottom, pane.bottom);
    return whole.copy(origin.x - window.left + pane.left, origin.y - window.top + pane.top, pane.right - pane.left,
                      bottom - pane.top);
  }
  // The lanes after a full paint of `range`.
  static QImage Painted(CVel4View* view, ProjektInfo* p, const RangeInfo& range) {
    p->pi_RangeInfo = range;
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    return Lanes(view);
  }
  // What ApplyRangeSelection draws into each lane, on its own.
  static void DrawChange(CVel4View* view, ProjektInfo* p, const RangeInfo& before, const RangeInfo& after) {
    HDC dc = ::GetDC(view->m_hWnd);
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      if (IsTrackInPane(p, t, 0)) RedrawRangeChangeInLane(p, index, &t->si_Views[0], before, after, dc);
    }
    ::ReleaseDC(view->m_hWnd, dc);
  }
  static bool Pending(CVel4View* view) {
    RECT r{};
    return ::GetUpdateRect(view->m_hWnd, &r, FALSE) != FALSE;
  }
};

RangeInfo R(int64_t left, int64_t right, int32_t first, int32_t last) {
  RangeInfo r{};
  r.ri_Left = left;
  r.ri_Right = right;
  r.ri_StartChannel = first;
  r.ri_EndChannel = last;
  return r;
}

// Three tracks of an arrangement, ranges on some of them: every change
// ends in the picture a paint of the new range gives, and drawn a second
// time in the old one.
TEST_F(RangeRedraw, TheDifferenceTurnsOneRangeIntoTheOtherAndBack) {
  ProjektInfo* vip = Arrangement("redraw", 3, 44100, 40000);
  ASSERT_EQ(vip->pi_Mode, 3);
  CVel4View* view = Show(vip);
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    RangeInfo before, after;
  };
  const Case cases[] = {
      {"the end moves right", R(4000, 12000, 0, 2), R(4000, 20000, 0, 2)},
      {"the start moves right", R(4000, 12000, 0, 2), R(9000, 12000, 0, 2)},
      {"both ends move past each other's place", R(2000, 6000, 0, 1), R(10000, 30000, 0, 1)},
      {"fewer tracks", R(4000, 12000, 0, 2), R(6000, 12000, 1, 1)},
      {"a cursor becomes a range", R(8000, 8000, 0, 2), R(8000, 16000, 0, 2)},
      {"a range becomes a cursor", R(8000, 16000, 0, 2), R(3000, 3000, 0, 2)},
      {"a cursor moves", R(8000, 8000, 0, 2), R(25000, 25000, 0, 2)},
      {"nothing changes", R(8000, 16000, 0, 2), R(8000, 16000, 0, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage after = Painted(view, vip, c.after);
    const QImage before = Painted(view, vip, c.before);
    ASSERT_GT(after.height(), 40);
    ASSERT_EQ(Pending(view), false);
    DrawChange(view, vip, c.before, c.after);
    const QImage drawn = Lanes(view);
    EXPECT_TRUE(drawn == after);
    if (drawn != after) {
      ut::SaveSnapshot(drawn, std::string("range-redraw-drawn-") + std::to_string(&c - cases));
      ut::SaveSnapshot(after, std::string("range-redraw-after-") + std::to_string(&c - cases));
    }
    DrawChange(view, vip, c.before, c.after);
    EXPECT_TRUE(Lanes(view) == before);
  }
}

// Through the program's own path: ApplyRangeSelection from a painted
// window shows the new range in the lanes at once; a cursor moved to a
// cursor leaves nothing to paint later, a real change the whole window.
TEST_F(RangeRedraw, ApplyingARangeShowsItWithoutARepaintOfTheWindowForACursor) {
  ProjektInfo* wave = Wave("redraw-wave", 40000, 44100);
  ASSERT_NE(wave, nullptr);
  CVel4View* view = Show(wave);
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    RangeInfo before, after;
    bool repaint;  // the whole window left to paint
  };
  const Case cases[] = {
      {"cursor to cursor", R(5000, 5000, 0, 0), R(30000, 30000, 0, 0), false},
      {"cursor to range", R(5000, 5000, 0, 0), R(5000, 30000, 0, 0), true},
      {"range grows", R(5000, 20000, 0, 0), R(5000, 30000, 0, 0), true},
      {"range shrinks from the left", R(5000, 20000, 0, 0), R(15000, 20000, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage after = Painted(view, wave, c.after);
    (void)Painted(view, wave, c.before);
    ASSERT_GT(after.height(), 40);
    ApplyRangeSelection(wave, c.after, 1);
    EXPECT_EQ(Pending(view), c.repaint);
    EXPECT_TRUE(Lanes(view) == after);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, c.after.ri_Left);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Right, c.after.ri_Right);
  }
}

// A wave split in three panes: a cursor moved to a cursor leaves nothing
// to paint, so every pane, the last as well as the first, shows the new
// cursor at once.
TEST_F(RangeRedraw, EveryPaneShowsTheMovedCursorAtOnce) {
  ProjektInfo* wave = Wave("redraw-panes", 40000, 44100);
  ASSERT_NE(wave, nullptr);
  CVel4View* view = Show(wave);
  ASSERT_NE(view, nullptr);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32789, 0);  // three panes
  ASSERT_EQ(wave->pi_Displays, 3);
  ut::Pump();
  view->RunLayout();
  ASSERT_EQ(view->Layout().count, 3);
  const RangeInfo before = R(5000, 5000, 0, 0), after = R(30000, 30000, 0, 0);
  std::vector<QImage> painted;
  (void)Painted(view, wave, after);
  for (int pane = 0; pane < 3; ++pane) painted.push_back(Lanes(view, pane));
  const QImage old = Painted(view, wave, before);
  ApplyRangeSelection(wave, after, 1);
  EXPECT_FALSE(Pending(view));
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    ASSERT_GT(painted[static_cast<size_t>(pane)].height(), 20);
    EXPECT_TRUE(Lanes(view, pane) == painted[static_cast<size_t>(pane)]);
  }
  EXPECT_FALSE(Lanes(view, 0) == old) << "the cursor moved";
}

}  // namespace
}  // namespace rx
