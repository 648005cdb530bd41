// The cursor of a project view. Placed at the play position of an
// arrangement: while it plays, the cursor goes there over every track, the
// window and the range are drawn again and the arrangement's undo snapshot
// keeps the view and the range it now shows; without playback only the
// range history's newest entry takes the range. Moved by the range
// commands: the view follows a cursor that leaves it, a twelfth of its
// width inside, but for the jump to the start.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

class PlayCursorTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    keptRefresh_ = GetShellHooks().refreshWindow;
    keptRepaint_ = GetShellHooks().repaintRange;
    keptUndo_ = GetProjectSettings().undoVirtual;
    GetProjectSettings().undoVirtual = true;
    GetShellHooks().refreshWindow = [this](ProjektInfo* p, int flags) { refreshed_.emplace_back(p, flags); };
    GetShellHooks().repaintRange = [this](ProjektInfo* p) { repainted_.push_back(p); };
  }
  void TearDown() override {
    Playback().playing.store(0);
    Playback().playProject.store(nullptr);
    GetShellHooks().refreshWindow = keptRefresh_;
    GetShellHooks().repaintRange = keptRepaint_;
    GetProjectSettings().undoVirtual = keptUndo_;
    ProjectTest::TearDown();
  }
  static std::vector<int64_t> FirstVisible(ProjektInfo* p) {
    std::vector<int64_t> out;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) out.push_back(t->si_Views[0].vm_First);
    return out;
  }

  std::vector<std::pair<ProjektInfo*, int>> refreshed_;
  std::vector<ProjektInfo*> repainted_;
  std::function<void(ProjektInfo*, int)> keptRefresh_;
  std::function<void(ProjektInfo*)> keptRepaint_;
  bool keptUndo_ = true;
};

TEST_F(PlayCursorTest, WhilePlayingTheCursorAndTheViewReachTheWindowAndTheUndoSnapshot) {
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "not playing");
    ProjektInfo* vip = Arrangement(playing ? "playcursor" : "stillcursor", 2, 44100, 100000);
    ASSERT_NE(vip, nullptr);
    ASSERT_NE(CreateUndoProjekt(vip, 0, kUndoForce, 0, 0), nullptr);
    ProjektInfo* snapshot = GetUndoSnapshotAt(vip, vip->pi_UndoPosition);
    ASSERT_NE(snapshot, nullptr);
    // The view moved since the snapshot was taken.
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) t->si_Views[0].vm_First = 7000;
    const std::vector<int64_t> snapshotViews = FirstVisible(snapshot);
    ASSERT_NE(snapshotViews, FirstVisible(vip));
    vip->pi_RangeInfo = RangeInfo{100, 300, 0, 0, -1, -1};
    vip->pi_RangeHistory[0] = RangeInfo{5, 9, 0, 0, 0, 0};
    refreshed_.clear();
    repainted_.clear();
    // The output plays at 40000 (a position past the end would be the end).
    AudioOutUnit& unit = OutputUnits()[0];
    const int64_t keptPosition = unit.playPosition.load();
    const int keptMode = Playback().outputUnitMode.load();
    Playback().outputUnitMode.store(0);
    unit.playPosition.store(40000);
    Playback().playProject.store(playing ? vip : nullptr);
    Playback().playing.store(playing ? 1 : 0);
    PlaceCursorAtPlayPosition(vip);
    Playback().playing.store(0);
    Playback().playProject.store(nullptr);
    unit.playPosition.store(keptPosition);
    Playback().outputUnitMode.store(keptMode);
    const RangeInfo& r = vip->pi_RangeInfo;
    if (playing) {
      EXPECT_EQ(r.ri_Left, 40000);
      EXPECT_EQ(r.ri_Right, 40000);
      EXPECT_EQ(r.ri_StartChannel, 0) << "a cursor over every track";
      EXPECT_EQ(r.ri_EndChannel, 1);
      EXPECT_EQ(repainted_, std::vector<ProjektInfo*>{vip});
      EXPECT_EQ(refreshed_, (std::vector<std::pair<ProjektInfo*, int>>{{vip, 1}}));
      EXPECT_EQ(FirstVisible(snapshot), FirstVisible(vip)) << "the snapshot keeps the view";
      EXPECT_EQ(snapshot->pi_RangeInfo.ri_Left, 40000);
      EXPECT_EQ(snapshot->pi_RangeInfo.ri_Right, 40000);
    } else {
      EXPECT_EQ(r.ri_Left, 100);
      EXPECT_EQ(r.ri_Right, 300);
      EXPECT_TRUE(repainted_.empty());
      EXPECT_TRUE(refreshed_.empty());
      EXPECT_EQ(FirstVisible(snapshot), snapshotViews);
    }
    EXPECT_EQ(vip->pi_RangeHistory[0].ri_Left, r.ri_Left) << "the history's newest entry takes the range";
    EXPECT_EQ(vip->pi_RangeHistory[0].ri_Right, r.ri_Right);
  }
}

// The section is [50000, 62000) of 100000 frames: a margin is 1000. A
// cursor past a margin gets one: after the section's end it stands a
// margin inside the new section's start, before its start a margin inside
// the new end.
TEST_F(PlayCursorTest, TheViewFollowsAMovedCursorWithAMarginButForTheJumpToTheStart) {
  const struct {
    const char* what;
    bool right;
    int kind;
    int64_t delta;
    int64_t cursor, first;
  } cases[] = {
      {"cursor to a place before the section", false, 9, 30000, 30000, 19000},
      {"range shifted left out of the section", false, 0, -20000, 30000, 19000},
      {"cursor stepped right past the section", true, 8, 20000, 70000, 69000},
      {"cursor right at the end's margin: the view stays", true, 8, 11000, 61000, 50000},
      {"cursor one past the end's margin", true, 8, 11001, 61001, 60001},
      {"cursor right at the start's margin: the view stays", false, 9, 51000, 51000, 50000},
      {"cursor inside the margin", false, 9, 50500, 50500, 39500},
      {"cursor well inside: the view stays", false, 9, 55000, 55000, 50000},
      {"to the start: no margin", false, 6, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* w = Wave("margins", 100000);
    ASSERT_NE(w, nullptr);
    SampleInfo* t = ListFirstAs<SampleInfo>(&w->pi_Samples);
    ASSERT_NE(t, nullptr);
    w->pi_ActiveDisplay = 0;
    t->si_Views[0].vm_First = 50000;
    t->si_Views[0].vm_Last = 62000;
    w->pi_RangeInfo = RangeInfo{50000, 50000, 0, 0, 0, 0};
    if (c.right) {
      MoveRangeRight(w, c.kind, c.delta, 0);
    } else {
      MoveRangeLeft(w, c.kind, c.delta, 0);
    }
    EXPECT_EQ(w->pi_RangeInfo.ri_Left, c.cursor);
    EXPECT_EQ(t->si_Views[0].vm_First, c.first);
    EXPECT_EQ(t->si_Views[0].vm_Last - t->si_Views[0].vm_First, 12000) << "the width stays";
  }
}

}  // namespace
}  // namespace rx
