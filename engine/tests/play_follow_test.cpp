// The user side of a running play: the play options' arithmetic, the
// follow-up of the play position (events, auto-stop, meters) and the
// scrolling of the play cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/mixing/meter_events.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave.h"

namespace rx {
namespace {

// ---- play options -------------------------------------------------------------------------

TEST(PlayOptions, TheScrollBarHasNoStandstillAndShowsAFactor) {
  struct Case {
    int position;
    double factor;
  } cases[] = {{500, -0.002}, {501, 0.006}, {0, -2.0}, {1000, 2.0}, {750, 1.002}, {250, -1.002}};
  for (const Case& c : cases) EXPECT_NEAR(SpeedFactorFromScroll(c.position), c.factor, 1e-12) << c.position;
  EXPECT_EQ(ScrollFromSpeedFactor(1.0), 750);
  EXPECT_EQ(ScrollFromSpeedFactor(0.0), 500);
  EXPECT_EQ(ScrollFromSpeedFactor(-5.0), 0);  // limited to -2 first
}

TEST(PlayOptions, SemitonesCountFromUnityNotFromTheLastFactor) {
  EXPECT_NEAR(SemitoneFactor(7), std::pow(1.0594631, 7), 1e-12);
  EXPECT_NEAR(SemitoneFactor(-3), std::pow(0.9438743076563968, 3), 1e-12);
  EXPECT_EQ(SemitoneFactor(0), 1.0);
  EXPECT_EQ(SemitonesOfFactor(SemitoneFactor(7) + 1e-9), 7);
  EXPECT_EQ(SemitonesOfFactor(0.5), -12);
  EXPECT_EQ(SemitonesOfFactor(0.0), 0);
  // Whatever is typed asks for its nearest count in the 16-bit range; a
  // number beyond the range of long does not fall back to unity.
  struct Typed {
    double typed;
    int semitones;
  } typed[] = {{6.6, 7}, {-2.5, -3}, {1e10, 32767}, {1e300, 32767}, {-1e300, -32768}};
  for (const Typed& t : typed) EXPECT_EQ(TypedSemitones(t.typed), t.semitones) << t.typed;
  EXPECT_EQ(LimitSpeedFactor(SemitoneFactor(TypedSemitones(1e300))), 2.0);
  EXPECT_EQ(SemitoneFactor(std::numeric_limits<int>::max()), SemitoneFactor(32767));
}

TEST(PlayOptions, TypedRatesAndTheShownRate) {
  struct Case {
    int typed, project, used;
  } cases[] = {{50000, 44100, 48000}, {5000, 44100, 44100}, {8000, 22050, 8000}, {32000, 44100, 32000}};
  for (const Case& c : cases) EXPECT_EQ(TypedPlayRate(c.typed, c.project), c.used) << c.typed;
  // rate x factor, rounded (not rate x (factor + 0.5)).
  EXPECT_EQ(ShownRate(44100, 1.0), 44100);
  EXPECT_EQ(ShownRate(44100, 0.5), 22050);
  EXPECT_EQ(ShownRate(44100, 1.00001), 44100);
  EXPECT_EQ(ShownRate(48000, -0.002), -96);
  EXPECT_EQ(FactorOfTempo(150.0, 100.0), 1.5);
  EXPECT_EQ(FactorOfTempo(2.0, 0.0), 2.0);  // a tempo of 0 counts as 1
}

TEST(PlayOptions, BufferAndScrubChoices) {
  EXPECT_EQ(PlayBufferItem(16000), 2);
  EXPECT_EQ(PlayBufferItem(12345), 1);  // "200 ms"
  EXPECT_EQ(PlayBufferOfItem(4), 64000);
  EXPECT_EQ(PlayBufferOfItem(9), 8000);
  EXPECT_EQ(ScrubModeOfItem(0), kScrubShuttle);
  EXPECT_EQ(ScrubModeOfItem(2), kScrubTwoSpeed);
  EXPECT_EQ(ScrubModeOfItem(3), 7);
  EXPECT_EQ(ScrubModeItem(7), 2);
  EXPECT_EQ(ScrubModeItem(6), 2);
}

// ---- follow-up ----------------------------------------------------------------------------

uint32_t g_now = 100000;
uint32_t FixedNow() { return g_now; }

struct Drawn {
  const SampleInfo* track;
  int pane;
  int64_t position;
};
std::vector<Drawn>* g_lines = nullptr;
void RecordLine(ProjektInfo*, SampleInfo* track, int pane, int64_t position) {
  if (g_lines) g_lines->push_back({track, pane, position});
}

class PlayFollowTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    audio::SetTimeSource(&FixedNow);
    g_lines = &lines_;
    GetPlayCursorHooks() = PlayCursorHooks{};
    GetPlayCursorHooks().drawCursorLine = &RecordLine;
    GetTransportSettings() = TransportSettings{};
    GetShownPlayPosition() = ShownPlayPosition{};
    project_ = Arrangement("follow", 2, 8000, 80000);
    ASSERT_NE(project_, nullptr);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = ListNextAs(t)) {
      t->si_Views[0] = ViewMapping{0, 0, 180, 40, 0, 0, 0, 18000};
    }
    unit_ = &OutputUnits()[0];
    unit_->project = project_;
    unit_->lead = 1;
    unit_->playPosition = 0;
    unit_->cursorDrawn = 0;
    unit_->audiblePosition = 0;
    SetPlaybackProject(project_);
    PlaybackGlobals& g = Playback();
    g.outputUnitMode = 0;
    g.autoStopPosition = -1;
    g.clockRate = 8000;
    g.clockTime = g_now;
    g.clockMs = 1000.0;  // the clock stands at 8000 frames
    g.playing = 1;
  }
  void TearDown() override {
    PlaybackGlobals& g = Playback();
    g.playing = 0;
    g.autoStopPosition = -1;
    SetPlaybackProject(nullptr);
    unit_->project = nullptr;
    unit_->lead = 0;
    unit_->playPosition = -1;
    ForgetDrawnCursors(nullptr);
    GetPlayCursorHooks() = PlayCursorHooks{};
    GetTransportSettings() = TransportSettings{};
    g_lines = nullptr;
    audio::SetTimeSource(nullptr);
    ProjectTest::TearDown();
  }
  void PushEvent(int64_t clock, int64_t position) {
    Playback().outputClock = clock;
    PushPlayPositionEvent(position);
  }
  int Queued() const { return SysBase->sb_OutputEventCount; }
  SampleInfo* FirstTrack() const { return ListFirstAs<SampleInfo>(&project_->pi_Samples); }

  ProjektInfo* project_ = nullptr;
  AudioOutUnit* unit_ = nullptr;
  std::vector<Drawn> lines_;
};

TEST_F(PlayFollowTest, OfTheDueEventsTheNewestShowsAndFutureOnesWait) {
  PushEvent(7000, 700);
  PushEvent(7900, 790);  // newest of the due ones
  PushEvent(7500, 750);
  PushEvent(8000, 800);  // not below the clock: waits
  PushEvent(9000, 900);
  FollowPlayPosition(unit_);
  EXPECT_EQ(GetShownPlayPosition().position, 790);
  EXPECT_EQ(GetShownPlayPosition().ms, 98);  // 790 frames at 8000 Hz
  EXPECT_EQ(unit_->playPosition.load(), 790);
  EXPECT_EQ(Queued(), 2);
  // Nothing due now: the shown position stays.
  FollowPlayPosition(unit_);
  EXPECT_EQ(GetShownPlayPosition().position, 790);
  EXPECT_EQ(Queued(), 2);
  g_now += 250;  // the clock moves to 10000 frames
  FollowPlayPosition(unit_);
  EXPECT_EQ(GetShownPlayPosition().position, 900);
  EXPECT_EQ(Queued(), 0);
}

TEST_F(PlayFollowTest, MeterEventsAreDueByTheirTimeAndShownOnce) {
  ASSERT_EQ(ReserveMeterEvents(), 1);
  PostMeterEvent(unit_, 7000, 100, 200, 0, 0, 0, 0);
  PostMeterEvent(unit_, kMeterNoTime, 100, 200, 1, 0, 0, 0);  // due at once
  PostMeterEvent(unit_, 12000, 100, 200, 0, 0, 0, 0);
  PushEvent(7000, 700);
  FollowPlayPosition(unit_);
  EXPECT_EQ(Queued(), 1);  // the future meter event
  EXPECT_EQ(GetShownPlayPosition().position, 700);
}

TEST_F(PlayFollowTest, AStopClearsTheAutoStopSoALaterPlayRunsOn) {
  Playback().autoStopPosition = 500;
  StopPlayback(0x10);
  EXPECT_EQ(Playback().autoStopPosition.load(), -1);
  Playback().playing = 1;
  PushEvent(7000, 700);
  FollowPlayPosition(unit_);  // the clock (8000) is far past 500
  EXPECT_EQ(Playback().playing.load(), 1);
  EXPECT_EQ(GetShownPlayPosition().position, 700);
}

TEST_F(PlayFollowTest, SoftFollowingStopsAtTheProjectEnd) {
  GetTransportSettings().flags = 0x1;  // following on, "Soft"
  ASSERT_EQ(IsAutoScrollDue(project_), 1);
  struct Case {
    int64_t position, first, last;
  } cases[] = {
      {40000, 31000, 49000},  // centred
      {79000, 62000, 80000},  // the window ends at the project end
      {3000, 0, 18000},       // and starts at 0
  };
  for (const Case& c : cases) {
    unit_->playPosition = c.position;
    DrawPlayCursor(unit_, 2);
    const ViewMapping& v = FirstTrack()->si_Views[0];
    EXPECT_EQ(v.vm_First, c.first) << c.position;
    EXPECT_EQ(v.vm_Last, c.last) << c.position;
    EXPECT_EQ(unit_->cursorDrawn, c.position);
  }
  // Near the end the cursor moves on to the right edge instead.
  EXPECT_EQ(CursorDrawnPanes(FirstTrack()), 1u);
}

TEST_F(PlayFollowTest, PageFollowingJumpsAt17_18OfTheWidth) {
  GetTransportSettings().flags = 0x1 | 0x2;
  // w = 18000, margin 1000: the window stays up to 17000.
  unit_->playPosition = 17000;
  DrawPlayCursor(unit_, 2);
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_First, 0);
  unit_->playPosition = 17001;
  DrawPlayCursor(unit_, 2);
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_First, 16001);
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_Last, 34001);
  // Backward play near the start drops back to 0..w.
  project_->pi_PlayMode |= 0x10;
  unit_->playPosition = 16500;
  DrawPlayCursor(unit_, 2);
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_First, 0);
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_Last, 18000);
}

TEST_F(PlayFollowTest, WithoutFollowingTheCursorIsErasedAndRedrawn) {
  // Following off: only the lines move, each old one erased once.
  unit_->playPosition = 1000;
  DrawPlayCursor(unit_, 2);
  ASSERT_EQ(lines_.size(), 2u);  // one pane on each of the two tracks
  lines_.clear();
  unit_->playPosition = 2000;
  DrawPlayCursor(unit_, 2);
  ASSERT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_[0].position, 1000);  // erased
  EXPECT_EQ(lines_[1].position, 2000);  // drawn
  EXPECT_EQ(FirstTrack()->si_Views[0].vm_First, 0);
  // A unit without an audible position only erases.
  lines_.clear();
  unit_->audiblePosition = -1;
  DrawPlayCursor(unit_, 1);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(CursorDrawnPanes(FirstTrack()), 0u);
}

// The window as the user sees it: each XOR line toggles a column of its
// pane; a repaint of a pane whose window moved clears it and puts the drawn
// line back at the cursor position drawn, as the project window does.
struct Screen {
  std::map<std::pair<const SampleInfo*, int>, std::set<int64_t>> lines;
  std::map<const SampleInfo*, std::pair<int64_t, int64_t>> painted;  // window of pane 0
  const AudioOutUnit* unit = nullptr;
};
Screen* g_screen = nullptr;
void ToggleLine(ProjektInfo*, SampleInfo* track, int pane, int64_t position) {
  std::set<int64_t>& column = g_screen->lines[{track, pane}];
  if (!column.erase(position)) column.insert(position);
}
void RepaintMovedPanes(ProjektInfo* project) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const ViewMapping& v = t->si_Views[0];
    auto& painted = g_screen->painted[t];
    if (painted == std::make_pair(v.vm_First, v.vm_Last)) continue;
    painted = {v.vm_First, v.vm_Last};
    g_screen->lines[{t, 0}].clear();
    if (CursorDrawnPanes(t) & 1u) ToggleLine(project, t, 0, g_screen->unit->cursorDrawn);
  }
}

// A play that runs on, with the view following or not: after every step
// each lane shows one line, at the play position, whether the window moved
// at that step or stood still.
TEST_F(PlayFollowTest, EveryStepLeavesOneLineAtThePlayPositionInEachLane) {
  struct Case {
    const char* what;
    uint32_t flags;
  } cases[] = {
      {"not following", 0x0},
      {"following, Soft", 0x1},
      {"following, Page", 0x1 | 0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.unit = unit_;
    g_screen = &screen;
    GetPlayCursorHooks().drawCursorLine = &ToggleLine;
    GetPlayCursorHooks().redrawChangedTrackPanes = &RepaintMovedPanes;
    GetTransportSettings().flags = c.flags;
    ForgetDrawnCursors(nullptr);
    unit_->cursorDrawn = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = ListNextAs(t)) {
      t->si_Views[0].vm_First = 0;
      t->si_Views[0].vm_Last = 18000;
      screen.painted[t] = {0, 18000};
    }
    // From the start (the window stands) on past the window's middle and
    // its 17/18 (the window moves).
    for (int64_t position = 0; position <= 60000; position += 700) {
      unit_->playPosition = position;
      DrawPlayCursor(unit_, 2);
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = ListNextAs(t)) {
        const std::set<int64_t> want{position};
        ASSERT_EQ(screen.lines[std::make_pair(t, 0)], want) << "at " << position;
      }
    }
    // The stop takes the line away and leaves nothing.
    unit_->state = kUnitStarted;
    StopUnit(unit_);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = ListNextAs(t)) {
      EXPECT_TRUE(screen.lines[std::make_pair(t, 0)].empty());
      EXPECT_EQ(CursorDrawnPanes(t), 0u);
    }
    Playback().playing = 1;
    Playback().abortRequest = 0;
    unit_->state = kUnitClosed;
    g_screen = nullptr;
  }
}

}  // namespace
}  // namespace rx
