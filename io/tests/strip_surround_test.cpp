// The surround pan display of a channel strip: where it draws the panner's
// main source, that it takes the pan knob's place on surround tracks only,
// and that a right click on it (or on the pan knob) opens the panner of the
// strip's own track, driven through the shipped skin with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_surround.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "io/surround/panner_geometry.h"
#include "io/surround/surround_switch.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

// Checks the two place conversions as plain arithmetic first, then the controls of a real
// three-track console. The fixture installs a hook in place of the panner window, and that hook
// only notes the index of the track it was asked for. Console() must run before a test looks up
// controls, since it makes the arrangement, routes tracks 1 and 2 through the panner and refreshes
// the strips. From there a test changes a track's set-up or flags directly, calls the refresh or
// update function, and reads the result from the control's fields.
TEST(SurroundDisplayPoint, FieldEdgesAndCentreMapToTheDisplay) {
  // The display's y runs against the source's: source y 0 is the front and shows at 1.0, 666 is
  // the back and shows at 0.0. So x 500, y 533 gives 500 / 1000 = 0.5 and 1 - 533 / 666, about
  // 0.2. An envelope value e gives 0.5 - e / 65536 across and 0.5 + e / 65536 in depth, which puts
  // 32768 at 0.0 and 1.0.
  const struct {
    const char* what;
    SurroundDisplayPoint got;
    double x, y;
  } cases[] = {
      {"left front corner", SurroundDisplayFromSource(0, 0), 0.0, 1.0},
      {"right front corner", SurroundDisplayFromSource(1000, 0), 1.0, 1.0},
      {"left back corner", SurroundDisplayFromSource(0, 666), 0.0, 0.0},
      {"right back corner", SurroundDisplayFromSource(1000, 666), 1.0, 0.0},
      {"centre", SurroundDisplayFromSource(500, 333), 0.5, 0.5},
      {"a new track's source: centre, four fifths back", SurroundDisplayFromSource(500, 533), 0.5, 1.0 - 533.0 / 666},
      {"automation at rest: centre", SurroundDisplayFromEnvelopes(0, 0), 0.5, 0.5},
      {"automation fully left, to the front", SurroundDisplayFromEnvelopes(32768, 32768), 0.0, 1.0},
      {"automation fully right, to the back", SurroundDisplayFromEnvelopes(-32768, -32768), 1.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got.x, c.x, 1e-12) << c.what;
    EXPECT_NEAR(c.got.y, c.y, 1e-12) << c.what;
  }
}

// A movement the panner records shows on the display where the source
// stood when it was recorded.
TEST(SurroundDisplayPoint, RecordedEnvelopesShowWhereTheSourceStood) {
  const struct {
    int x, y;
  } places[] = {{0, 0}, {1000, 666}, {500, 533}, {250, 100}, {980, 12}};
  for (const auto& at : places) {
    const PathValues v = SourceEnvelopeValues(at.x, at.y);
    // Envelope values are rounded to whole numbers here, which shifts the shown place by at most
    // half of 1 / 65536; the tolerance below allows one whole step.
    const SurroundDisplayPoint recorded = SurroundDisplayFromEnvelopes(int32_t(std::lround(v.x)), int32_t(std::lround(v.y)));
    const SurroundDisplayPoint source = SurroundDisplayFromSource(at.x, at.y);
    EXPECT_NEAR(recorded.x, source.x, 1.0 / 65536) << at.x << "," << at.y;
    EXPECT_NEAR(recorded.y, source.y, 1.0 / 65536) << at.x << "," << at.y;
  }
}

// The record of panner openings, by track index. It is a static reached through a function because
// the hook lambda captures nothing; it outlives a test, so SetUp and the click cases clear it.
std::vector<int>& Opened() {
  static std::vector<int> opened;
  return opened;
}

class StripSurroundTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    ResetMixerLayout();
    Opened().clear();
    SurroundPannerHooks hooks;
    hooks.openPannerWindow = [](ProjektInfo* p, SampleInfo* t) {
      int index = 0;
      // Turns the track pointer back into its index. The walk also ends at the end of the list, so
      // a track that is not in the arrangement would be noted as 3, an index no case expects.
      for (SampleInfo* s = GetTrackByIndex(p, 0); s && s != t; s = GetTrackByIndex(p, ++index)) {
      }
      Opened().push_back(index);
      return 1;
    };
    SetSurroundPannerHooks(hooks);
  }
  // Closes the frame while its arrangement still exists, and only then destroys the arrangement.
  // The empty hooks keep later tests from calling this fixture's lambda.
  void TearDown() override {
    CloseProjectMixerFrame();
    if (arr_) DestroyProjectMixer(arr_);
    SetSurroundPannerHooks(SurroundPannerHooks{});
    ProjectTest::TearDown();
  }
  // An arrangement of three tracks, the last two routed through the panner,
  // in the console of the shipped skin.
  ProjectMixer* Console() {
    arr_ = Arrangement("arr", 3);
    for (int t : {1, 2}) EXPECT_EQ(SetTrackSurround(arr_, GetTrackByIndex(arr_, t), 1, 0), 1);
    const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. The null return below lets the caller stop instead.
    EXPECT_NE(OpenProjectMixerFrame(arr_, skin, nullptr), nullptr);
    ProjectMixer* m = GetProjectMixer(arr_);
    if (!m) return nullptr;
    m->window.sw_zoom_mode = 0;
    (void)RefreshStripControls(arr_);
    return m;
  }
  SctrlControl* Control(ProjectMixer* m, int id, int track) { return SctrlFindControl(&m->window, id, track, 0); }
  // A control that was not found counts as not visible, so a test that expects a hidden control
  // has to check first that it exists.
  static bool Visible(const SctrlControl* c) { return c && (c->sc_state & SCTRL_STATE_VISIBLE); }
  // Set by Console() and destroyed in TearDown; null in a test that never opened a console.
  ProjektInfo* arr_ = nullptr;
};

TEST_F(StripSurroundTest, SurroundTracksShowTheDisplayWhereOthersShowThePanKnob) {
  ProjectMixer* m = Console();
  ASSERT_NE(m, nullptr);
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const bool surround = t != 0;
    // Without this check a missing display on track 0 would pass as a hidden one.
    ASSERT_NE(Control(m, 206, t), nullptr);
    EXPECT_EQ(Visible(Control(m, 206, t)), surround) << "surround display";
    EXPECT_EQ(Visible(Control(m, 201, t)), !surround) << "pan knob";
  }
  const SctrlControl* d = Control(m, 206, 1);
  EXPECT_GT(d->sc_rect.right - d->sc_rect.left, 20) << "the skin placed and sized the display";
  // Back to stereo: the knob returns at the next refresh.
  ASSERT_EQ(SetTrackSurround(arr_, GetTrackByIndex(arr_, 2), 0, 0), 0) << "the switch answers the new state";
  (void)RefreshStripControls(arr_);
  EXPECT_FALSE(Visible(Control(m, 206, 2)));
  EXPECT_TRUE(Visible(Control(m, 201, 2)));
}

TEST_F(StripSurroundTest, ARightClickOpensThePannerOfTheStripsOwnTrack) {
  ProjectMixer* m = Console();
  ASSERT_NE(m, nullptr);
  // Tracks count from 0 here while the texts count from 1: track 3's display is index 2, and its
  // right click must note 2.
  const struct {
    const char* what;
    int id, track, button;
    std::vector<int> opened;
  } cases[] = {
      {"a press on the display does nothing", 206, 2, SCTRL_EV_LDOWN, {}},
      {"a right click on track 3's display", 206, 2, SCTRL_EV_RDOWN, {2}},
      {"a right click on track 2's display", 206, 1, SCTRL_EV_RDOWN, {1}},
      {"a right click on track 1's pan knob", 201, 0, SCTRL_EV_RDOWN, {0}},
  };
  for (const auto& c : cases) {
    Opened().clear();
    const SctrlControl* at = Control(m, c.id, c.track);
    ASSERT_NE(at, nullptr) << c.what;
    const int x = (at->sc_rect.left + at->sc_rect.right) / 2, y = (at->sc_rect.top + at->sc_rect.bottom) / 2;
    (void)SctrlHandleMouse(&m->window, x, y, c.button, 0);
    // Releases the left button again, so the next case does not start in the middle of a press.
    if (c.button == SCTRL_EV_LDOWN) (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
    // Comparing the whole list also catches a click that opens the panner twice.
    EXPECT_EQ(Opened(), c.opened) << c.what;
  }
}

TEST_F(StripSurroundTest, TheDisplayFollowsTheMainSourceAndShowsTheModeLetter) {
  ProjectMixer* m = Console();
  ASSERT_NE(m, nullptr);
  auto* d = static_cast<SctrlPanDisplay*>(Control(m, 206, 1));
  // Points at the track's own record, so what the loop writes is what the next update reads.
  SurroundSetup* setup = GetTrackSurroundSetup(GetTrackByIndex(arr_, 1));
  ASSERT_NE(setup, nullptr);
  // The order of the rows matters, as the redraw result depends on what the row before left on the
  // display. A move from x 0 to 5 is 0.005 of the width, so nothing is redrawn and the stored
  // point stays at 0.0, not 0.005.
  const struct {
    const char* what;
    int mode, x, y;
    const char* letter;
    double shownX, shownY;
    int redrawn;
  } cases[] = {
      {"left front corner, panning law", 1, 0, 0, "P", 0.0, 1.0, 1},
      {"a move under a hundredth is not redrawn", 1, 5, 0, "P", 0.0, 1.0, 0},
      {"right back corner, angle mode", 2, 1000, 666, "A", 1.0, 0.0, 1},
      {"matrix mode has no point", 3, 500, 333, "X", kSurroundDisplayNoPoint, kSurroundDisplayNoPoint, 1},
      {"still matrix: nothing to redraw", 3, 0, 0, "X", kSurroundDisplayNoPoint, kSurroundDisplayNoPoint, 0},
      {"sound field mode, centre", 0, 500, 333, "", 0.5, 0.5, 1},
  };
  for (const auto& c : cases) {
    setup->pannerMode = c.mode;
    setup->sourceX[0] = c.x;
    setup->sourceY[0] = c.y;
    EXPECT_EQ(UpdateSurroundPanDisplays(arr_, 0), c.redrawn) << c.what;
    EXPECT_STREQ(d->sc_text, c.letter) << c.what;
    EXPECT_NEAR(d->sc_source_x[0], c.shownX, 1e-9) << c.what;
    EXPECT_NEAR(d->sc_source_y[0], c.shownY, 1e-9) << c.what;
  }
}

TEST_F(StripSurroundTest, TheDisplayFollowsTheAutomationUnlessThePannerRecords) {
  ProjectMixer* m = Console();
  ASSERT_NE(m, nullptr);
  // The reader stands in for real envelopes and gives both axes the same value. At 32767 the place
  // is 0.5 - 32767 / 65536, just short of the left edge, and as close to the front.
  SetSurroundEnvelopeReader([](ProjektInfo*, SampleInfo*, int64_t position, int32_t* e1, int32_t* e3) {
    // Fully left and to the front from sample 1000 on, centred before.
    *e1 = *e3 = position >= 1000 ? 32767 : 0;
    return true;
  });
  SampleInfo* track = GetTrackByIndex(arr_, 1);
  auto* d = static_cast<SctrlPanDisplay*>(Control(m, 206, 1));
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  setup->pannerMode = 1;
  // Right back, the corner opposite the automation's left front, so the expected point tells which
  // of the two was shown.
  setup->sourceX[0] = 1000;
  setup->sourceY[0] = 666;
  const struct {
    const char* what;
    bool automated, open, recording;
    int64_t position;
    double x, y;
  } cases[] = {
      {"no automation: the source", false, false, false, 2000, 1.0, 0.0},
      {"automation before its move: the centre", true, false, false, 0, 0.5, 0.5},
      {"automation after its move: left front", true, false, false, 2000, 0.5 - 32767 / 65536.0, 0.5 + 32767 / 65536.0},
      {"an open panner that does not record: still the automation", true, true, false, 0, 0.5, 0.5},
      {"an open panner recording: the source the user moves", true, true, true, 2000, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    // Set or cleared in each row, so no row inherits the flag from the one before.
    if (c.automated) track->si_MixFlags |= kTrackSurroundAutomation;
    else track->si_MixFlags &= ~kTrackSurroundAutomation;
    setup->panelOpen = c.open ? 1 : 0;
    setup->editFlags = c.recording ? kSurroundRecording : 0;
    (void)UpdateSurroundPanDisplays(arr_, c.position);
    EXPECT_NEAR(d->sc_source_x[0], c.x, 1e-9) << c.what;
    EXPECT_NEAR(d->sc_source_y[0], c.y, 1e-9) << c.what;
  }
  setup->panelOpen = 0;
  // The reader is set without naming an arrangement, so it has to be taken out before other tests
  // run.
  SetSurroundEnvelopeReader(nullptr);
}

}  // namespace
}  // namespace rx
