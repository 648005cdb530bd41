// The description of a console control reaches the user: the pointer
// resting on a strip's or the master's control shows its tooltip with the
// track, the value and, for an AUX send, the bus it feeds; a press ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/lists.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "io/tests/sctrl_test_util.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

// Fixture for a mixer opened on one arrangement. arr_ stays null until the test creates its
// project, and the mixer layout and UI environment are reset before the body runs.
class MixerTooltipTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    ui::testing::ResetEnvironment();
  }
  // The frame goes first, then the mixer of arr_, while the project behind them still exists; the
  // project is released last by the base class. The null check covers a body that stopped before
  // arr_ was set.
  void TearDown() override {
    CloseProjectMixerFrame();
    if (arr_) DestroyProjectMixer(arr_);
    ExitSctrl();
    ui::testing::DestroyAllWindows();
    ProjectTest::TearDown();
  }
  static SampleInfo* Track(ProjektInfo* p, int index) { return GetTrackByIndex(p, index); }
  // Integer midpoint of the control's rectangle, used directly as the pointer position in the
  // frame: edges 10 and 29 give 19.
  static POINT Centre(const SctrlControl* c) {
    return POINT{(c->sc_rect.left + c->sc_rect.right) / 2, (c->sc_rect.top + c->sc_rect.bottom) / 2};
  }
  ProjektInfo* arr_ = nullptr;
};

TEST_F(MixerTooltipTest, RestingOnEachKindOfControlShowsItsDescription) {
  arr_ = Arrangement("arr", 4);
  ASSERT_NE(arr_, nullptr);
  std::snprintf(Track(arr_, 3)->si_TrackName, sizeof Track(arr_, 3)->si_TrackName, "Reverb");
  Track(arr_, 3)->si_TrackFlags |= kBusAux;
  // Only track index 0 gets a send, and it feeds index 3, the track just named and flagged as an
  // AUX bus. Index 1 stays without one, which the "No AUX" case relies on.
  AuxSend* send = FindAuxSend(&Track(arr_, 0)->si_MixSettings, 3, true, nullptr);
  ASSERT_NE(send, nullptr);
  // A linear level of 1.0 is 0 dB, hence "0.000 dB" in the expected text.
  send->level = 1.0f;
  send->flags |= kAuxSendFaderBit;
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  HWND frame = OpenProjectMixerFrame(arr_, skin, nullptr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr_);
  m->window.sw_zoom_mode = 0;
  ui::testing::Pump();
  const SctrlWindowEntry* e = FindSctrlWindowEntry(frame);
  ASSERT_NE(e, nullptr);
  // Tracks are indexed from 0 here but shown from 1, so track 1 reads "Track 2". The master's
  // level is left open between its prefix and " dB".
  const struct {
    const char* what;
    int id, track, column;
    const char* begins;  // the description's start
    const char* holds;   // and a part further on
  } cases[] = {
      {"volume fader at unity", 200, 1, 0, "Track 2 Volume: 0.000 dB", ""},
      {"pan knob at the centre", 201, 2, 0, "Track 3 Pan: 0.000 ", ""},
      {"EQ gain knob at the centre", 203, 0, 0, "Track 1 Equalizer: 0.000 dB", " (Low)"},
      {"mute switch", 301, 2, 0, "Track 3 Mute track 3", ""},
      {"solo switch", 302, 0, 0, "Track 1 Solo switch of track 1", ""},
      {"AUX knob with its bus", 202, 0, 0, "Track 1 : 0.000 dB -> Reverb (Pre)\n\n", ""},
      {"AUX knob without a bus", 202, 1, 0, "Track 2  No AUX", ""},
      {"master fader", 210, kSctrlNoTrack, 0, "Master Volume: ", " dB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SctrlControl* control = SctrlFindControl(&m->window, c.id, c.track, c.column);
    ASSERT_NE(control, nullptr);
    ui::testing::MouseMove(frame, Centre(control));
    // From the second case on, this also proves that moving to another control removed the
    // previous tip.
    EXPECT_EQ(sctrltest::ShownTip(e), "") << "not before the pointer rested";
    ui::testing::Advance(700);
    ui::testing::Pump();
    const std::string tip = sctrltest::ShownTip(e);
    EXPECT_EQ(tip.substr(0, std::string(c.begins).size()), c.begins) << tip;
    EXPECT_NE(tip.find(c.holds), std::string::npos) << tip;
  }
  // A press on a button ends its tip.
  SctrlControl* solo = SctrlFindControl(&m->window, 302, 0, 0);
  // The loop left the pointer on the master fader, so this starts a new rest. The tip must be
  // showing before the click, or the empty text afterwards would prove nothing.
  ui::testing::MouseMove(frame, Centre(solo));
  ui::testing::Advance(700);
  ASSERT_NE(sctrltest::ShownTip(e), "");
  ui::testing::Click(frame, Centre(solo));
  EXPECT_EQ(sctrltest::ShownTip(e), "") << "a press ends the tip";
}

}  // namespace
}  // namespace rx
