// A new marked range reaches the windows through the shell's hooks: without
// them the range is still set, the time displays follow its cursor and the
// window's repaint hook is told; with them each hook is called once with the
// ranges the caller gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/edit/edit_notify.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class RangeSelectionHooks : public projecttest::ProjectTest {
 protected:
  // The hooks are shared by the whole process, so they are copied before anything is changed.
  // Emptying these six gives each test a shell without windows, and a test then installs just the
  // hooks it wants to watch. The time display hook records each call as "field@position"; it
  // captures the fixture and must not outlive it.
  void SetUp() override {
    ProjectTest::SetUp();
    kept_ = GetShellHooks();
    ShellHooks& h = GetShellHooks();
    h.redrawRangeChange = nullptr;
    h.refreshPlayCursors = nullptr;
    h.updateRangeStatus = nullptr;
    h.repaintRange = nullptr;
    h.refreshProjectWindow = nullptr;
    h.refreshWindow = nullptr;
    keptNotify_ = GetEditNotifyHooks();
    GetEditNotifyHooks().setTimeDisplayField = [this](int field, int64_t at) {
      fields_.push_back(std::to_string(field) + "@" + std::to_string(at));
    };
  }
  // By now the locals of the test body are gone, while the hooks it installed still refer to them.
  // The kept hooks are therefore put back first, so nothing the base fixture does on its way out
  // can call into those locals.
  void TearDown() override {
    GetShellHooks() = kept_;
    GetEditNotifyHooks() = keptNotify_;
    ProjectTest::TearDown();
  }
  // Starts from the current range of the project and changes only the two bounds, so the other
  // fields cannot count as a difference when the new range is compared with the old.
  static RangeInfo Range(const ProjektInfo* p, int64_t left, int64_t right) {
    RangeInfo r = p->pi_RangeInfo;
    r.ri_Left = left;
    r.ri_Right = right;
    return r;
  }
  ShellHooks kept_;
  EditNotifyHooks keptNotify_;
  std::vector<std::string> fields_;
};

TEST_F(RangeSelectionHooks, WithoutTheWindowsTheRangeIsSetAndTheTimeDisplaysFollow) {
  ProjektInfo* p = Wave("plain", 1000);
  ASSERT_NE(p, nullptr);
  std::vector<int> repaints;
  // A call for another project is recorded as -1, so the comparison below checks both the project
  // and the flags.
  GetShellHooks().refreshWindow = [&](ProjektInfo* q, int flags) { repaints.push_back(q == p ? flags : -1); };
  ApplyRangeSelection(p, Range(p, 100, 300), 1);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 300);
  EXPECT_EQ(repaints, std::vector<int>{1}) << "the changed range asks for a paint";
  EXPECT_FALSE(fields_.empty()) << "the time displays are told";
  // A cursor that only moves needs no paint; without notify nothing is told.
  fields_.clear();
  repaints.clear();
  // The first call turns 100-300 into a cursor at 50, which still has a marked area to wipe; the
  // second only moves the cursor to 60. Of the two, just the first may add a repaint.
  ApplyRangeSelection(p, Range(p, 50, 50), 0);
  ApplyRangeSelection(p, Range(p, 60, 60), 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 60);
  EXPECT_TRUE(fields_.empty());
  EXPECT_EQ(repaints, std::vector<int>{1}) << "the range that became a cursor paints, the moved cursor not";
  // The bounds keep inside the project and go through the same path.
  SetRangeBounds(p, -5, 5000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 1000);
}

TEST_F(RangeSelectionHooks, TheInstalledWindowHooksAreCalledOnceWithTheRanges) {
  ProjektInfo* p = Wave("shown", 1000);
  ASSERT_NE(p, nullptr);
  // Gives the project a known old range, and does so before the recording hooks are installed, so
  // this call leaves no trace in the list.
  ApplyRangeSelection(p, Range(p, 10, 10), 0);
  std::vector<std::string> calls;
  ShellHooks& h = GetShellHooks();
  // The hooks add " ?" when the project or its state is not as expected, so a wrong order shows up
  // in the compared text. The redraw hook must still find the old left bound in the project, while
  // the status hook below must already find 200.
  h.redrawRangeChange = [&](ProjektInfo* q, const RangeInfo& before, const RangeInfo& after) {
    // Called before the project holds the new range.
    calls.push_back("redraw " + std::to_string(before.ri_Left) + "-" + std::to_string(before.ri_Right) + " > " +
                    std::to_string(after.ri_Left) + "-" + std::to_string(after.ri_Right) +
                    (q == p && q->pi_RangeInfo.ri_Left == before.ri_Left ? "" : " ?"));
  };
  h.repaintRange = [&](ProjektInfo* q) { calls.push_back(q == p ? "repaint" : "repaint ?"); };
  h.refreshPlayCursors = [&](ProjektInfo* q) { calls.push_back(q == p ? "cursors" : "cursors ?"); };
  h.updateRangeStatus = [&](ProjektInfo* q, int notify) {
    calls.push_back("status " + std::to_string(notify) + (q == p && q->pi_RangeInfo.ri_Left == 200 ? "" : " ?"));
  };
  ApplyRangeSelection(p, Range(p, 200, 400), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"redraw 10-10 > 200-400", "repaint", "status 1"}));
  EXPECT_TRUE(fields_.empty()) << "the installed status update tells the displays itself";
  calls.clear();
  // The earlier status hook expects a left bound of 200 and would mark the cursor positions that
  // follow as wrong, so a plain one takes its place.
  h.updateRangeStatus = [&](ProjektInfo*, int notify) { calls.push_back("status " + std::to_string(notify)); };
  ApplyRangeSelection(p, Range(p, 30, 30), 0);
  ApplyRangeSelection(p, Range(p, 40, 40), 0);
  // Each of the two calls makes three entries. Entries 0 to 2 belong to the change from 200-400 to
  // a cursor, 3 to 5 to the cursor that moves. The count is asserted first because the lines below
  // index into the list.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[3], "redraw 30-30 > 40-40");
  EXPECT_EQ(calls[4], "cursors") << "a cursor that only moved redraws its glyphs";
  EXPECT_EQ(calls[5], "status 0");
}

TEST_F(RangeSelectionHooks, AFinishedMarkerCopyRedrawsTheTargetsRulersThroughTheHook) {
  ProjektInfo* source = Wave("from", 1000);
  ProjektInfo* target = Wave("to", 1000);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  MarkerRequest r;
  // Start and end are equal, so the marker is a single point at 100, well inside the copied
  // stretch from 0 to 1000.
  r.start = r.end = 100;
  r.name = "1";
  r.mode = kMarkerRequestNew;
  ASSERT_NE(NewCursorEntry(source, r, 0), nullptr);
  // Nothing installed: the copy is made, nothing is redrawn.
  SetMarkerRulerRedraw(nullptr);
  CopyMarkers(source, target, 0, 1000, 0, kCopyMarkersFinish, 0);
  EXPECT_EQ(target->pi_MarkerCount[0], 1);
  std::vector<ProjektInfo*> redrawn;
  SetMarkerRulerRedraw([&](ProjektInfo* p) { redrawn.push_back(p); });
  CopyMarkers(source, target, 0, 1000, 500, 0, 0);
  EXPECT_TRUE(redrawn.empty()) << "a copy that is not finished redraws nothing";
  CopyMarkers(source, target, 0, 1000, 200, kCopyMarkersFinish, 0);
  EXPECT_EQ(redrawn, std::vector<ProjektInfo*>{target});
  // The installed function refers to the local list, so it is taken out before that list goes out
  // of scope.
  SetMarkerRulerRedraw(nullptr);
}

}  // namespace
}  // namespace rx
