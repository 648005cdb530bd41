// The view's horizontal section commands as the menu and the keys send
// them to the project window in front.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

class ViewSectionCommandsTest : public ProjectFrameTest {
 protected:
  ViewSectionCommandsTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
};

// The view's section commands on a wave project, as the keys send them:
// each keeps the section's width, moves it by the width or half of it,
// and stops at the project's two ends.
TEST_F(ViewSectionCommandsTest, TheSectionCommandsMoveTheSectionAndStopAtTheEnds) {
  constexpr int64_t kLength = 1000000, w = 100000;
  ProjektInfo* vip = Windowed(Wave("sectionmoves", kLength));
  ASSERT_EQ(vip->pi_Length, kLength);
  const struct {
    const char* what;
    UINT command;
    int64_t first;  // the section before
    int64_t wantFirst;
  } cases[] = {
      {"to the start", kCmdSectionToStart, 300000, 0},
      {"to the end", kCmdSectionToEnd, 300000, kLength - w},
      {"a page left", kCmdSectionPageLeft, 300000, 200000},
      {"a page left from half a page", kCmdSectionPageLeft, w / 2, 0},
      {"a page left from the start", kCmdSectionPageLeft, 0, 0},
      {"half a page left", kCmdSectionHalfLeft, 300000, 250000},
      {"half a page left from less than half", kCmdSectionHalfLeft, 30000, 0},
      {"a page right", kCmdSectionPageRight, 300000, 400000},
      {"a page right to the end exactly", kCmdSectionPageRight, kLength - 2 * w, kLength - w},
      {"a page right past the end", kCmdSectionPageRight, kLength - w - 30000, kLength - w},
      {"half a page right", kCmdSectionHalfRight, 300000, 350000},
      {"half a page right past the end", kCmdSectionHalfRight, kLength - w - 30000, kLength - w},
      {"a step left", kCmdScrollStepLeft, 300000, 300000 - w / 12},
      {"a step left from less than a step", kCmdScrollStepLeft, 5000, 0},
      {"a step right", kCmdScrollStepRight, 300000, 300000 + w / 12},
      {"a step right past the end", kCmdScrollStepRight, kLength - w - 100, kLength - w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSection(vip, c.first, c.first + w);
    const ViewMapping* m = GetActiveMapping(vip);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->vm_First, c.first);
    ASSERT_EQ(m->vm_Last, c.first + w);
    Send(c.command);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantFirst + w);
  }
}

// The section to the play position: while this project plays, centred on
// where the play is; otherwise on where its play last stopped, and a stop
// before the start shows the start.
TEST_F(ViewSectionCommandsTest, TheSectionGoesToThePlayOrWhereItStopped) {
  constexpr int64_t kLength = 1000000, w = 100000;
  constexpr uint32_t kSectionToPlay = 33655;
  ProjektInfo* vip = Windowed(Wave("sectiontoplay", kLength));
  AudioOutUnit& unit = OutputUnits()[0];
  const int mode = Playback().outputUnitMode.load();
  Playback().outputUnitMode.store(0);
  ASSERT_EQ(GetPlayUnitOfProject(vip), &unit);
  const struct {
    const char* what;
    bool playing;
    int64_t playPosition, stoppedAt;
    int64_t wantFirst;
  } cases[] = {
      {"playing", true, 600000, 200000, 600000 - w / 2},
      {"playing near the start", true, 10000, 200000, 0},
      {"stopped", false, 600000, 200000, 200000 - w / 2},
      {"stopped before the start", false, 600000, -5000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSection(vip, 300000, 300000 + w);
    unit.playPosition.store(c.playPosition);
    unit.audiblePosition = c.stoppedAt;
    if (c.playing) SetPlaybackProject(vip);
    Playback().playing.store(c.playing ? 1 : 0);
    Send(kSectionToPlay);
    Playback().playing.store(0);
    SetPlaybackProject(nullptr);
    const ViewMapping* m = GetActiveMapping(vip);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantFirst + w);
  }
  unit.playPosition.store(-1);
  unit.audiblePosition = 0;
  Playback().outputUnitMode.store(mode);
}

}  // namespace
}  // namespace rx
