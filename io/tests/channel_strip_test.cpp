// The channel strips of the mixer console beyond the fader: the texts and
// values their knobs map to, the AUX sends with their bus assignment, the
// mute and solo switches with the solo carried through submix buses and the
// window-wide buttons, and the link button chaining tracks into groups.
// Every control is driven as the window drives it (a value set with
// notification, a link propagated), on a generated arrangement.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>

#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/undo.h"
#include "effects/compute/distortion_curve.h"
#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "io/mixer/strip_dynamics.h"
#include "io/mixer/strip_eq.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_meters.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_phase.h"
#include "engine/playback/track_meters.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_values.h"
#include "io/mixer/track_switches.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/tests/sctrl_test_util.h"
#include "engine/services/mix_state.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

std::string Text(void (*format)(double, char*, size_t), double position) {
  char text[52] = {};
  format(position, text, sizeof text);
  return text;
}
std::string EqText(double position, int column) {
  char text[52] = {};
  FormatEqGainValue(position, column, text, sizeof text);
  return text;
}

TEST(StripValues, KnobPositionsShowTheirValues) {
  const struct {
    const char* what;
    std::string shown, expected;
  } cases[] = {
      {"pan centre", Text(FormatPanValue, 0.5), "0.0"},
      {"pan fully left", Text(FormatPanValue, 0.0), "-90"},
      {"pan fully right", Text(FormatPanValue, 1.0), "90"},
      {"pan a quarter left: the right side 6 dB down", Text(FormatPanValue, 0.25), "-6.0"},
      {"pan just inside the left end", Text(FormatPanValue, 0.004), "-90"},
      {"aux at 0", Text(FormatAuxValue, 0.0), "off"},
      {"aux at the top", Text(FormatAuxValue, 1.0), "6.0"},
      {"aux at half: unity", Text(FormatAuxValue, 0.5), "0.0"},
      {"aux below the floor", Text(FormatAuxValue, 0.004), "-40.0"},
      {"eq band 0 at the centre", EqText(0.5, 0), "Lo"},
      {"eq band 1 at the centre", EqText(0.5, 1), "ML"},
      {"eq band 2 at the centre", EqText(0.5, 2), "Hi"},
      {"eq band 3 at the centre", EqText(0.5, 3), "MH"},
      {"eq band off the centre", EqText(0.75, 0), "10.0"},
      {"eq column out of range", EqText(0.5, 4), "0.0"},
      {"dynamics at 0", Text(FormatDynamicsValue, 0.0), "off"},
      {"dynamics at the top", Text(FormatDynamicsValue, 1.0), "11.0"},
      {"distortion at the centre", Text(FormatDistortionValue, 0.5), "off"},
      {"delay at 0", Text(FormatDelayValue, 0.0), "off"},
      {"delay at the top", Text(FormatDelayValue, 0.9996), "100"},
      {"delay at a third", Text(FormatDelayValue, 0.333), "33.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
}

TEST(StripValues, PositionsMapToTrackValuesAndBack) {
  const struct {
    const char* what;
    double got, expected, tolerance;
  } cases[] = {
      {"pan left end word", double(PanPositionToWord(0.0)), -32768, 0},
      {"pan right end word", double(PanPositionToWord(1.0)), 32767, 0},
      {"pan centre word", double(PanPositionToWord(0.5)), 0, 0},
      {"pan word back", PanWordToPosition(-16384), 0.25, 1e-12},
      {"frequency at 0", EqFrequencyPositionToHz(0.0, 44100), 10, 1e-9},
      {"frequency at the top, below half the rate", EqFrequencyPositionToHz(1.0, 44100), 22049, 1e-9},
      {"frequency at the top at 96 kHz", EqFrequencyPositionToHz(1.0, 96000), std::pow(10.0, 4.4), 1e-6},
      {"frequency inverse of 1 kHz", EqFrequencyHzToPosition(1000), (3.0 - 1.0) * 0.294117647, 1e-12},
      {"frequency inverse below 1 Hz", EqFrequencyHzToPosition(0.5), 0, 0},
      {"frequency round trip", EqFrequencyPositionToHz(EqFrequencyHzToPosition(2500), 44100), 2500, 1e-3},
      {"Q at 0", EqQPositionToQ(0.0), 0.1, 1e-12},
      {"Q at the top", EqQPositionToQ(1.0), 10, 1e-9},
      {"Q inverse of 1", EqQToPosition(1.0), 0.5, 1e-12},
      {"Q inverse below 0.1", EqQToPosition(0.05), 0, 0},
      {"eq gain at the ends", EqGainPositionToDb(0.0), -20, 1e-12},
      {"gain knob top", GainPositionToDb(1.0), 12, 1e-12},
      {"aux level at the top", AuxPositionToLevel(1.0), 2, 0},
      {"distortion rounds toward zero", double(DistortionPositionToAmount(0.2537)), -49, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.expected, c.tolerance) << c.what;
}

class ChannelStripTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    GetMixerShellHooks() = MixerShellHooks{};
    SetExclusiveClickOption(false);
  }
  void TearDown() override {
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    GetMixerShellHooks() = MixerShellHooks{};
    ProjectTest::TearDown();
  }
  ProjectMixer* Mixer(ProjektInfo* p) {
    made_.push_back(p);
    return CreateProjectMixer(p);
  }
  SampleInfo* Track(ProjektInfo* p, int index) { return GetTrackByIndex(p, index); }
  SctrlControl* Control(ProjectMixer* m, int id, int track, int column = 0) {
    return SctrlFindControl(&m->window, id, track, column);
  }
  // A value set as a drag or a click of the window sets it.
  void Turn(ProjectMixer* m, int id, int track, int column, double value) {
    SctrlControl* c = Control(m, id, track, column);
    ASSERT_NE(c, nullptr) << id << " of track " << track << " column " << column;
    SctrlSetValue(c, value, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  }
  const AuxSend* Send(ProjektInfo* p, int track, int n) {
    const void* list = Track(p, track)->si_MixSettings.auxSends;
    return n < AuxSendCount(list) ? &AuxSendEntries(list)[n] : nullptr;
  }
  std::vector<ProjektInfo*> made_;
};

TEST_F(ChannelStripTest, StripsHaveTheirControlsLinkButtonsOnOddTracksLabelsOnEven) {
  ProjektInfo* arr = Arrangement("arr", 4);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    for (int id : {201, 202, 272, 301, 302, 305, 304, 277, 274, 275, 281, 276, 282, 270, 279, 303})
      EXPECT_NE(Control(m, id, t), nullptr) << id;
    EXPECT_EQ(Control(m, 300, t) != nullptr, t % 2 == 1) << "link button";
    for (int id : {640, 641, 642, 643}) EXPECT_EQ(Control(m, id, t) != nullptr, t % 2 == 0) << id;
  }
  EXPECT_STREQ(Control(m, 640, 0)->sc_text, "Mute");
  EXPECT_STREQ(Control(m, 300, 1)->sc_text, "Link");
  DestroyProjectMixer(arr);
  GetMixerLayout().options2 |= kLayoutTracksSingle;
  m = Mixer(arr);
  for (int t = 0; t < 4; ++t) EXPECT_NE(Control(m, 300, t), nullptr) << "one column per track: every track " << t;
}

TEST_F(ChannelStripTest, PanKnobSetsThePanWordAndTheNameEditRenames) {
  ProjektInfo* arr = Arrangement("arr", 2);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  Turn(m, 201, 0, 0, 0.25);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.pan, -16384);
  EXPECT_EQ(Track(arr, 1)->si_MixSettings.pan, 0);
  auto* pan = SctrlAsSlider(Control(m, 201, 0));
  SctrlFormatValueText(pan, 0);
  EXPECT_STREQ(pan->sc_value_text, "-6.0");
  SctrlControl* name = Control(m, 304, 1);
  std::snprintf(name->sc_text, kSctrlTextSize, "Strings");
  name->sc_on_change(name, arr, 1, 0, 1000.0f);
  EXPECT_STREQ(Track(arr, 1)->si_TrackName, "Strings");
  // Set elsewhere (an undo), the knob follows.
  Track(arr, 0)->si_MixSettings.pan = 32767;
  (void)RefreshMixerFaders(arr);
  EXPECT_NEAR(pan->sc_value, 65535.0 / 65536.0, 1e-9);
}

TEST_F(ChannelStripTest, AuxSendsTakeTheFreeBusesAfterTheirTrack) {
  GetMixerLayout().visible_auxes = 6;
  ProjektInfo* arr = Arrangement("arr", 4);
  Track(arr, 1)->si_TrackFlags |= kBusAux;
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  const int requests = AuxBusRequestCount();
  // Send 0 of track 0: the bus after it.
  Turn(m, 202, 0, 0, 0.5);
  ASSERT_NE(Send(arr, 0, 0), nullptr);
  EXPECT_EQ(AuxSendCount(Track(arr, 0)->si_MixSettings.auxSends), 4) << "the first change makes four entries";
  EXPECT_EQ(Send(arr, 0, 0)->target, 1);
  EXPECT_EQ(Send(arr, 0, 0)->level, 1.0f);
  EXPECT_EQ(Send(arr, 0, 0)->flags & kAuxSendOff, 0);
  EXPECT_EQ(Control(m, 272, 0, 0)->sc_variant, 1) << "the send button lights";
  // Send 1: no second bus; the knob springs back and a bus is asked for.
  Turn(m, 202, 0, 1, 0.7);
  EXPECT_EQ(Send(arr, 0, 1)->target, kAuxSendFree);
  EXPECT_EQ(SctrlAsSlider(Control(m, 202, 0, 1))->sc_value, 0.0);
  EXPECT_EQ(AuxBusRequestCount(), requests + 1);
  EXPECT_EQ(GetPendingAuxSendIndex(), 1);
  EXPECT_EQ(MixerCurrentTrack(arr), 0);
  // The bus the main window adds (here: track 3 made one) is found by the
  // next turn.
  Track(arr, 3)->si_TrackFlags |= kBusAux;
  Turn(m, 202, 0, 1, 0.7);
  EXPECT_EQ(Send(arr, 0, 1)->target, 3);
  // Track 2 lies after bus 1: only bus 3 is after it.
  Turn(m, 202, 2, 0, 0.3);
  EXPECT_EQ(Send(arr, 2, 0)->target, 3);
  Turn(m, 202, 2, 1, 0.3);
  EXPECT_EQ(Send(arr, 2, 1)->target, kAuxSendFree) << "a bus before the track is never fed";
  // Send 5 grows the list to eight.
  Track(arr, 3)->si_TrackFlags &= ~kBusAux;
  Turn(m, 202, 0, 5, 0.2);
  EXPECT_EQ(AuxSendCount(Track(arr, 0)->si_MixSettings.auxSends), 8);
  // The knob at 0 keeps the send on; the button switches it off, the knob
  // keeps its place.
  Turn(m, 202, 0, 0, 0.0);
  EXPECT_EQ(Send(arr, 0, 0)->flags & kAuxSendOff, 0);
  EXPECT_EQ(Send(arr, 0, 0)->level, 0.0f);
  Turn(m, 202, 0, 0, 0.4);
  Turn(m, 272, 0, 0, 0.0);
  EXPECT_EQ(Send(arr, 0, 0)->flags & kAuxSendOff, kAuxSendOff);
  EXPECT_NEAR(SctrlAsSlider(Control(m, 202, 0, 0))->sc_value, 0.4, 1e-6);
  Turn(m, 272, 0, 0, 1.0);
  EXPECT_EQ(Send(arr, 0, 0)->flags & kAuxSendOff, 0);
  bool faderBit = true;
  EXPECT_EQ(GetAuxSendTarget(arr, 0, 0, &faderBit), 1);
  EXPECT_FALSE(faderBit);
  EXPECT_EQ(GetAuxSendTarget(arr, 0, 9, nullptr), -1);
  EXPECT_EQ(GetAuxSendTarget(arr, 7, 0, nullptr), -1);
}

TEST_F(ChannelStripTest, APendingSendGetsABusAddedOnceAndThenTakesIt) {
  ProjektInfo* arr = Arrangement("arr", 1);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  Turn(m, 202, 0, 0, 0.5);
  ASSERT_NE(Send(arr, 0, 0), nullptr);
  EXPECT_EQ(Send(arr, 0, 0)->target, kAuxSendFree);
  ASSERT_NE(GetPendingAuxSend(arr), nullptr);
  EXPECT_EQ(CreatePendingAuxBus(arr), 1);
  ASSERT_EQ(arr->pi_Mode, 2);
  EXPECT_NE(Track(arr, 1)->si_TrackFlags & kBusAux, 0u) << "an AUX bus at the end";
  EXPECT_EQ(CreatePendingAuxBus(arr), 0) << "a second request: the arrangement has its one AUX bus already";
  EXPECT_EQ(arr->pi_Mode, 2);
  m = GetProjectMixer(arr);
  Turn(m, 202, 0, 0, 0.5);
  EXPECT_EQ(Send(arr, 0, 0)->target, 1);
  EXPECT_EQ(CreatePendingAuxBus(arr), 0) << "the send has its bus";
}

// Tracks 0 and 1 feed submix bus 2, which feeds bus 3.
class SoloThroughBusesTest : public ChannelStripTest {
 protected:
  ProjektInfo* Routed() {
    ProjektInfo* arr = Arrangement("arr", 5);
    for (int t : {0, 1}) {
      Track(arr, t)->si_TrackFlags |= kBusToSubmix;
      Track(arr, t)->si_OutputNumber = 2;
    }
    Track(arr, 2)->si_TrackFlags |= kBusSubmix | kBusToSubmix;
    Track(arr, 2)->si_OutputNumber = 3;
    Track(arr, 3)->si_TrackFlags |= kBusSubmix;
    return arr;
  }
  std::string Soloed(ProjektInfo* arr) {
    std::string s;
    for (int t = 0; t < arr->pi_Mode; ++t) s += (Track(arr, t)->si_MixFlags & kTrackSolo) ? 'S' : '-';
    return s;
  }
};

TEST_F(SoloThroughBusesTest, SoloGoesUpToTheBusesAndDownToUnmutedSources) {
  const struct {
    const char* what;
    std::vector<std::pair<int, bool>> steps;  // track, solo on
    int muted;                                // -1 none
    const char* soloed;
  } cases[] = {
      {"a feeder solos its buses", {{0, true}}, -1, "S-SS-"},
      {"both feeders, one released: the buses stay", {{0, true}, {1, true}, {0, false}}, -1, "-SSS-"},
      {"the last feeder released takes the buses down", {{0, true}, {1, true}, {0, false}, {1, false}}, -1, "-----"},
      {"a bus solos its unmuted sources", {{2, true}}, 1, "S-SS-"},
      {"a plain track alone", {{4, true}}, -1, "----S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Routed();
    ProjectMixer* m = Mixer(arr);
    ASSERT_NE(m, nullptr);
    if (c.muted >= 0) Track(arr, c.muted)->si_MixFlags |= kTrackMute;
    for (auto [track, on] : c.steps) Turn(m, 302, track, 0, on ? 1.0 : 0.0);
    EXPECT_EQ(Soloed(arr), c.soloed);
    for (int t = 0; t < arr->pi_Mode; ++t)
      EXPECT_EQ(Control(m, 302, t)->sc_variant != 0, c.soloed[t] == 'S') << "the lamp of track " << t;
  }
}

// The keys of a mouse event are that event's: a solo switched after an
// exclusive (Shift+Alt) click, by the program or a key, is added to the
// others, and a linked switch still takes its partners along.
TEST_F(ChannelStripTest, AnExclusiveClicksKeysEndWithTheClick) {
  ProjektInfo* arr = Arrangement("arr", 4);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  for (const uint32_t keys : {SCTRL_KEY_SHIFT | SCTRL_KEY_ALT, uint32_t{SCTRL_KEY_SHIFT}}) {
    SCOPED_TRACE(keys);
    for (int t = 0; t < 4; ++t) Track(arr, t)->si_MixFlags &= ~kTrackSolo;
    (void)SctrlHandleMouse(&m->window, -100, -100, SCTRL_EV_LDOWN, keys);
    (void)SctrlHandleMouse(&m->window, -100, -100, SCTRL_EV_LUP, keys);
    EXPECT_EQ(SctrlEventKeys(), 0u);
    Turn(m, 302, 1, 0, 1.0);
    Turn(m, 302, 3, 0, 1.0);
    std::string s;
    for (int t = 0; t < 4; ++t) s += (Track(arr, t)->si_MixFlags & kTrackSolo) ? 'S' : '-';
    EXPECT_EQ(s, "-S-S");
  }
}

TEST_F(ChannelStripTest, TheWindowWideButtonStoresTheSetAndBringsItBack) {
  ProjektInfo* arr = Arrangement("arr", 4);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  Turn(m, 302, 1, 0, 1.0);
  Turn(m, 302, 3, 0, 1.0);
  auto soloed = [&] {
    std::string s;
    for (int t = 0; t < 4; ++t) s += (Track(arr, t)->si_MixFlags & kTrackSolo) ? 'S' : '-';
    return s;
  };
  EXPECT_EQ(soloed(), "-S-S");
  EXPECT_EQ(SetTrackMixSwitch(arr, -1, false, kSwitchSolo, false, true), 1);
  EXPECT_EQ(soloed(), "----");
  EXPECT_EQ(SetTrackMixSwitch(arr, -1, false, kSwitchSolo, false, true), 1);
  EXPECT_EQ(soloed(), "-S-S") << "the same two again";
  // Mutes: an exclusive press clears them without keeping them.
  Turn(m, 301, 0, 0, 1.0);
  EXPECT_EQ(SetTrackMixSwitch(arr, -1, false, kSwitchMute, true, true), 1);
  EXPECT_EQ(Track(arr, 0)->si_MixFlags & kTrackMute, 0u);
  EXPECT_EQ(SetTrackMixSwitch(arr, -1, false, kSwitchMute, false, true), 1);
  EXPECT_EQ(Track(arr, 0)->si_MixFlags & kTrackMute, 0u) << "nothing was kept to bring back";
}

// The window-wide buttons keep the tracks they switched off, not their
// places: tracks removed or added while the set is off leave the kept
// tracks theirs, wherever they now stand, and a track made since (at a
// removed one's place, or at its address) is not one of them.
TEST_F(ChannelStripTest, TheWindowWideButtonsBringBackTheSameTracksAfterTracksCameAndWent) {
  struct Case {
    const char* what;
    int which, tail;  // the switch and its window-wide button
    const char* before;
    std::function<void(ProjektInfo*)> change;
    const char* after;
  } cases[] = {
      // A mono first track of an odd count gets a new partner at the end.
      {"solo: the first track removed", kSwitchSolo, 418, "-S-S",
       [](ProjektInfo* p) { ASSERT_TRUE(RemoveTracks(p, 0, 0)); }, "S-S-"},
      {"mute: a middle track removed", kSwitchMute, 419, "SS-S",
       [](ProjektInfo* p) { ASSERT_TRUE(RemoveTracks(p, 1, 1)); }, "S-S-"},
      {"solo: the soloed last track removed", kSwitchSolo, 418, "S--S",
       [](ProjektInfo* p) { ASSERT_TRUE(RemoveTracks(p, 3, 3)); }, "S---"},
      {"mute: the last two removed", kSwitchMute, 419, "-SS-",
       [](ProjektInfo* p) { ASSERT_TRUE(RemoveTracks(p, 2, 3)); }, "-S"},
      {"mute: the first of two removed", kSwitchMute, 419, "-S",
       [](ProjektInfo* p) { ASSERT_TRUE(RemoveTracks(p, 0, 0)); }, "S-"},
      // The partner made for the second removal may take the first removed
      // track's address.
      {"solo: the soloed track removed, then its new partner", kSwitchSolo, 418, "-S",
       [](ProjektInfo* p) {
         ASSERT_TRUE(RemoveTracks(p, 1, 1));
         ASSERT_TRUE(RemoveTracks(p, 1, 1));
         ASSERT_EQ(p->pi_Mode, 2);
       },
       "--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int tracks = static_cast<int>(std::strlen(c.before));
    ProjektInfo* arr = Arrangement("arr", tracks);
    ProjectMixer* m = Mixer(arr);
    ASSERT_NE(m, nullptr);
    const uint32_t bit = c.which == kSwitchSolo ? kTrackSolo : kTrackMute;
    auto pattern = [&] {
      std::string s;
      for (int t = 0; t < arr->pi_Mode; ++t) s += (Track(arr, t)->si_MixFlags & bit) ? 'S' : '-';
      return s;
    };
    for (int t = 0; t < tracks; ++t)
      if (c.before[t] == 'S') Turn(m, c.which == kSwitchSolo ? 302 : 301, t, 0, 1.0);
    ASSERT_EQ(pattern(), c.before);
    // The tail's button, pressed as the mouse presses it.
    auto press = [&] {
      SctrlControl* b = SctrlFindControl(&m->tail, c.tail, kSctrlNoTrack, 0);
      ASSERT_NE(b, nullptr);
      const int x = (b->sc_rect.left + b->sc_rect.right) / 2, y = (b->sc_rect.top + b->sc_rect.bottom) / 2;
      ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
      (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
    };
    press();
    ASSERT_EQ(pattern().find('S'), std::string::npos) << "all off";
    c.change(arr);
    // The window is made again for the new strips.
    DestroyProjectMixer(arr);
    m = Mixer(arr);
    ASSERT_NE(m, nullptr);
    press();
    EXPECT_EQ(pattern(), c.after);
  }
}

// The tail's AUX Reset reaches every track's sends, the last track's too,
// and each strip's knobs and lamps; Undo gives each track its own sends
// back, levels and switches alike.
TEST_F(ChannelStripTest, TheAuxResetClearsTheSendsOfEveryTrackAndUndoGivesEachItsOwn) {
  GetMixerLayout().visible_auxes = 2;
  ProjektInfo* arr = Arrangement("arr", 6);
  Track(arr, 3)->si_TrackFlags |= kBusAux;
  Track(arr, 5)->si_TrackFlags |= kBusAux;
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  struct Sent {
    int track, column;
    double level;
    bool off;
  };
  // Each track set up its own way; track 4 (after the first bus) feeds
  // the last one only, track 2 has none.
  const Sent sends[] = {
      {0, 0, 0.5, false}, {1, 0, 0.3, true}, {1, 1, 0.6, false}, {4, 0, 0.8, false},
  };
  for (const Sent& e : sends) {
    Turn(m, 202, e.track, e.column, e.level);
    if (e.off) Turn(m, 272, e.track, e.column, 0.0);
  }
  auto state = [&] {
    std::vector<std::tuple<int, int, int, float, bool>> v;
    for (int t = 0; t < 6; ++t) {
      for (int c = 0; c < 2; ++c) {
        const AuxSend* e = Send(arr, t, c);
        if (e != nullptr && e->target >= 0) v.emplace_back(t, c, e->target, e->level, (e->flags & kAuxSendOff) != 0);
      }
    }
    return v;
  };
  const auto before = state();
  ASSERT_EQ(before.size(), std::size(sends));
  EXPECT_EQ(std::get<2>(before.back()), 5) << "track 4 feeds the last bus";
  ASSERT_TRUE(HoldStateBefore(arr));
  const int steps = arr->pi_UndoCount;
  SctrlControl* reset = SctrlFindControl(&m->tail, 403, kSctrlNoTrack, 0);
  ASSERT_NE(reset, nullptr);
  SctrlSetValue(reset, 1.0, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  EXPECT_TRUE(state().empty());
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(Track(arr, t)->si_MixSettings.auxSends, nullptr);
    for (int c = 0; c < 2; ++c) {
      if (SctrlControl* knob = Control(m, 202, t, c)) {
        EXPECT_EQ(SctrlAsSlider(knob)->sc_value, 0.0) << c;
      }
      if (SctrlControl* lamp = Control(m, 272, t, c)) {
        EXPECT_EQ(lamp->sc_variant, 0) << c;
      }
    }
  }
  EXPECT_EQ(arr->pi_UndoCount, steps + 1);
  ASSERT_GE(UndoProjektStep(arr, 0), 0);
  EXPECT_EQ(state(), before);
  ASSERT_GE(RedoProjektStep(arr), 0);
  EXPECT_TRUE(state().empty());
}

TEST_F(ChannelStripTest, AnExclusiveMuteLeavesOnlyThatTrackMuted) {
  ProjektInfo* arr = Arrangement("arr", 3);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  Turn(m, 301, 0, 0, 1.0);
  Turn(m, 301, 2, 0, 1.0);
  EXPECT_TRUE(IsExclusiveStripClick(SCTRL_KEY_SHIFT | SCTRL_KEY_ALT));
  EXPECT_FALSE(IsExclusiveStripClick(SCTRL_KEY_SHIFT)) << "Shift alone only with option 63";
  ASSERT_EQ(SetTrackMixSwitch(arr, 1, true, kSwitchMute, true, true), 1);
  for (int t = 0; t < 3; ++t) EXPECT_EQ((Track(arr, t)->si_MixFlags & kTrackMute) != 0, t == 1) << t;
  EXPECT_EQ(Control(m, 301, 0)->sc_variant, 0) << "the lamps follow";
  SetExclusiveClickOption(true);
  EXPECT_TRUE(IsExclusiveStripClick(SCTRL_KEY_SHIFT));
}

TEST_F(ChannelStripTest, LinkButtonsChainTracksIntoOneGroupAndCutIt) {
  GetMixerLayout().options2 |= kLayoutTracksSingle;
  ProjektInfo* arr = Arrangement("arr", 5);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  auto base = [&](int t) {
    const int g = GetControlLinkGroup(arr, t, 200, 0, nullptr);
    return g < 0 ? -1 : g / 64;
  };
  Turn(m, 300, 1, 0, 1.0);
  Turn(m, 300, 2, 0, 1.0);
  EXPECT_EQ(base(1), 1);
  EXPECT_EQ(base(2), 1);
  EXPECT_EQ(base(3), 1) << "links 1-2 and 2-3 make one group with base 1";
  EXPECT_EQ(base(0), -1);
  EXPECT_EQ(base(4), -1);
  EXPECT_NE(Track(arr, 1)->si_MixSettings.flags & kMixStereoLink, 0u);
  Turn(m, 300, 1, 0, 0.0);
  EXPECT_EQ(base(1), -1);
  EXPECT_EQ(base(2), 2);
  EXPECT_EQ(base(3), 2) << "unlinking 1-2 leaves 2-3 under base 2";
  EXPECT_EQ(Track(arr, 1)->si_MixSettings.flags & kMixStereoLink, 0u);
  // The last track has no next one: nothing is linked.
  Turn(m, 300, 4, 0, 1.0);
  EXPECT_EQ(base(4), -1);
}

TEST_F(ChannelStripTest, ALinkedPartnersPanMovesTheOtherWay) {
  ProjektInfo* arr = Arrangement("arr", 2);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  Turn(m, 300, 1, 0, 1.0);  // the paired layout: the button of the second track
  EXPECT_NE(Track(arr, 0)->si_MixSettings.flags & kMixStereoLink, 0u) << "the bit lives in the pair's first track";
  bool inverted = false;
  ASSERT_GE(GetControlLinkGroup(arr, 0, 201, 0, &inverted), 0);
  Turn(m, 201, 1, 0, 0.75);
  EXPECT_EQ(Track(arr, 1)->si_MixSettings.pan, 16384);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.pan, -16384) << "the partner's pan moved the opposite way";
  Turn(m, 200, 1, 0, 0.5);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, Track(arr, 1)->si_MixSettings.volume) << "faders move together";
  // Made again from the bits (a reopened mixer), the pair is linked still.
  DestroyProjectMixer(arr);
  m = Mixer(arr);
  EXPECT_GE(GetControlLinkGroup(arr, 1, 201, 0, nullptr), 0);
  EXPECT_EQ(Control(m, 300, 1)->sc_variant, 1);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The console as the program ships it: the strips' knobs and buttons where
// the skin puts them answer the mouse. A knob follows the pointer's angle
// round its centre, from the lower left (0) over the top (half) to the
// lower right.
TEST_F(ChannelStripTest, TheShippedSkinsStripControlsAnswerTheMouse) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* arr = Arrangement("arr", 2);
  Track(arr, 1)->si_TrackFlags |= kBusAux;
  made_.push_back(arr);
  ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  // The window's own coordinates, whatever size the test screen gives the
  // frame.
  m->window.sw_zoom_mode = 0;
  auto centre = [&](int id, int track, int column = 0) {
    SctrlSlider* s = SctrlAsSlider(Control(m, id, track, column));
    SctrlControl* c = Control(m, id, track, column);
    EXPECT_NE(c, nullptr) << id;
    if (!c) return POINT{};
    if (s) return POINT{c->sc_rect.left + s->sc_geom[0], c->sc_rect.top + s->sc_geom[1]};
    return POINT{(c->sc_rect.left + c->sc_rect.right) / 2, (c->sc_rect.top + c->sc_rect.bottom) / 2};
  };
  auto drag = [&](POINT from, std::initializer_list<POINT> path) {
    ASSERT_TRUE(SctrlHandleMouse(&m->window, from.x, from.y, SCTRL_EV_LDOWN, 0));
    POINT last = from;
    for (POINT p : path) {
      (void)SctrlHandleMouse(&m->window, p.x, p.y, SCTRL_EV_MOVE, 0);
      last = p;
    }
    (void)SctrlHandleMouse(&m->window, last.x, last.y, SCTRL_EV_LUP, 0);
  };
  const POINT pan = centre(201, 0);
  drag(pan, {{pan.x - 10, pan.y}, {pan.x - 30, pan.y}, {pan.x - 50, pan.y}});
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.pan, PanPositionToWord(0.2)) << "pointing left: a fifth of the travel";
  const POINT aux = centre(202, 0);
  EXPECT_GT(aux.y, 500) << "the skin placed the AUX knob below the fader";
  drag(aux, {{aux.x - 15, aux.y + 15}, {aux.x - 20, aux.y}, {aux.x - 14, aux.y - 14}, {aux.x, aux.y - 20}});
  ASSERT_NE(Send(arr, 0, 0), nullptr) << "the drag reached the send";
  EXPECT_EQ(Send(arr, 0, 0)->target, 1);
  EXPECT_NEAR(Send(arr, 0, 0)->level, 1.0f, 1e-6) << "pointing up: half the travel, unity";
  EXPECT_EQ(Control(m, 272, 0)->sc_variant, 1);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.pan, PanPositionToWord(0.2)) << "the send's knob left the pan alone";
  // An exclusive click (Shift+Alt) on a record-arm button arms its track
  // alone; before, the strip handed the exclusive bit on and nothing used
  // it. The shipped skin shows no arm button: it takes the EQ button's place.
  Track(arr, 1)->si_MixFlags |= kTrackArmed;
  SctrlControl* arm = Control(m, 279, 0);
  ASSERT_NE(arm, nullptr);
  arm->sc_rect = Control(m, 274, 0)->sc_rect;
  Control(m, 274, 0)->sc_rect = RECT{-200, -200, -190, -190};
  const POINT armAt = centre(279, 0);
  ASSERT_TRUE(SctrlHandleMouse(&m->window, armAt.x, armAt.y, SCTRL_EV_LDOWN, SCTRL_KEY_SHIFT | SCTRL_KEY_ALT));
  (void)SctrlHandleMouse(&m->window, armAt.x, armAt.y, SCTRL_EV_LUP, SCTRL_KEY_SHIFT | SCTRL_KEY_ALT);
  EXPECT_NE(Track(arr, 0)->si_MixFlags & kTrackArmed, 0u) << "the clicked track is armed";
  EXPECT_EQ(Track(arr, 1)->si_MixFlags & kTrackArmed, 0u) << "the other one is not any more";
  EXPECT_EQ(Control(m, 279, 1)->sc_variant, 0) << "its lamp follows";
  const POINT mute = centre(301, 1);
  ASSERT_TRUE(SctrlHandleMouse(&m->window, mute.x, mute.y, SCTRL_EV_LDOWN, 0));
  (void)SctrlHandleMouse(&m->window, mute.x, mute.y, SCTRL_EV_LUP, 0);
  EXPECT_NE(Track(arr, 1)->si_MixFlags & kTrackMute, 0u);
  EXPECT_EQ(Control(m, 301, 1)->sc_variant, 1);
  CloseProjectMixerFrame();
}

// The monitoring button (285) of the shipped skin takes a click at its
// centre (no knob's reach covers it) and chooses which armed tracks are
// heard from their input: a plain click switches its own track, an
// exclusive one (Shift+Alt) leaves only its track monitoring; the lamps
// follow.
TEST_F(ChannelStripTest, TheShippedSkinsMonitorButtonsChooseTheMonitoredTracks) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* arr = Arrangement("arr", 3);
  made_.push_back(arr);
  ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  auto click = [&](int track, uint32_t keys) {
    SctrlControl* c = Control(m, 285, track);
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->sc_rect.left, 0) << "the skin places the button";
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, keys));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, keys);
  };
  struct Step {
    int track;
    uint32_t keys;
    int after[3];
  } steps[] = {
      {1, 0, {0, 1, 0}},
      {2, 0, {0, 1, 1}},
      {0, SCTRL_KEY_SHIFT | SCTRL_KEY_ALT, {1, 0, 0}},
      {0, 0, {0, 0, 0}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.track);
    click(st.track, st.keys);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Track(arr, i)->si_InputSwitch, st.after[i]) << "track " << i;
      EXPECT_EQ(Control(m, 285, i)->sc_variant, st.after[i]) << "lamp " << i;
    }
  }
  CloseProjectMixerFrame();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Each click of a Mon button is one undo step, and the track headers are
// redrawn with it (they show the same switch): Undo puts the switches and
// the lamps back as they were before that click, Redo brings the click
// back.
TEST_F(ChannelStripTest, EachMonitorClickIsAnUndoStepAndRedrawsTheHeaders) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* arr = Arrangement("arr", 3);
  made_.push_back(arr);
  static int redraws = 0;
  redraws = 0;
  GetMixerShellHooks().redrawProject = [](ProjektInfo*) { ++redraws; };
  ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  ASSERT_TRUE(HoldStateBefore(arr));
  auto click = [&](int track, uint32_t keys) {
    SctrlControl* c = Control(m, 285, track);
    ASSERT_NE(c, nullptr);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, keys));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, keys);
  };
  auto expect = [&](const int (&want)[3], const char* when) {
    (void)RefreshMixerFaders(arr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Track(arr, i)->si_InputSwitch, want[i]) << when << ", track " << i;
      SctrlControl* lamp = Control(m, 285, i);
      ASSERT_NE(lamp, nullptr);
      EXPECT_EQ(lamp->sc_variant, want[i]) << when << ", lamp " << i;
    }
  };
  const int steps = arr->pi_UndoCount;
  click(1, 0);
  EXPECT_EQ(redraws, 1) << "the headers are redrawn at once";
  click(2, 0);
  click(0, SCTRL_KEY_SHIFT | SCTRL_KEY_ALT);
  EXPECT_EQ(arr->pi_UndoCount - steps, 3) << "one step a click";
  EXPECT_EQ(redraws, 3);
  expect({1, 0, 0}, "after the exclusive click");
  (void)UndoProjektStep(arr, 0);
  expect({0, 1, 1}, "the first Undo");
  (void)UndoProjektStep(arr, 0);
  expect({0, 1, 0}, "the second Undo");
  (void)RedoProjektStep(arr);
  expect({0, 1, 1}, "Redo");
  CloseProjectMixerFrame();
}

// The effect buttons of a strip open their slot's dialog with a right click
// (none is inert) and switch the slot with a press.
TEST_F(ChannelStripTest, EffectButtonsOpenTheirDialogsAndSwitchTheirSlots) {
  static std::string opened;
  EffectSlotHooks saved = GetEffectSlotHooks();
  EffectSlotHooks& h = GetEffectSlotHooks();
  h.openTrackEq = [](ProjektInfo*, SampleInfo*) { opened = "eq"; return 1; };
  h.openDynamics = [](ProjektInfo*, SampleInfo*) { opened = "dynamics"; return 1; };
  h.openEcho = [](ProjektInfo*, SampleInfo*) { opened = "echo"; return 1; };
  h.openDistortion = [](ProjektInfo*, void*, int mode, int track) {
    opened = "distortion " + std::to_string(mode) + " " + std::to_string(track);
    return 1;
  };
  h.openTrackPlugins = [](ProjektInfo*, SampleInfo*) { opened = "plug-ins"; return 1; };
  ProjektInfo* arr = Arrangement("arr", 2);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  const struct {
    int id;
    const char* dialog;
  } cases[] = {{274, "eq"}, {275, "dynamics"}, {281, "distortion 3 1"}, {276, "echo"}, {303, "plug-ins"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    opened.clear();
    SctrlControl* b = Control(m, c.id, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->sc_on_context, nullptr);
    b->sc_on_context(b, arr, 1, 0, 0.0f);  // as the window's right click calls it
    EXPECT_EQ(opened, c.dialog);
  }
  // A press on the dynamics button switches the track's dynamics.
  SampleInfo* t = Track(arr, 0);
  Turn(m, 275, 0, 0, 1.0);
  EXPECT_EQ(SwitchTrackFx(arr, t, 4, kFxQueryOn, nullptr), 1);
  Turn(m, 275, 0, 0, 0.0);
  EXPECT_EQ(SwitchTrackFx(arr, t, 4, kFxQueryOn, nullptr), 0);
  // The EQ button lit is the EQ heard; dark, it is bypassed.
  Turn(m, 274, 0, 0, 0.0);
  EXPECT_NE(t->si_MixSettings.flags & 0x400000u, 0u);
  Turn(m, 274, 0, 0, 1.0);
  EXPECT_EQ(t->si_MixSettings.flags & 0x400000u, 0u);
  GetEffectSlotHooks() = saved;
}

// The effect-rack button's lamp (282) shows the track chain's reverb and
// echo as they are: lit for a track whose reverb is on when the console
// opens, following a rack opened on a track that had nothing inserted yet,
// and the switches and the chain's bypass made elsewhere at the console's
// refresh.
TEST_F(ChannelStripTest, TheRackButtonsLampShowsTheTracksReverbAndEchoAsTheyAre) {
  RegisterSimpleEffects();
  EffectSlotHooks saved = GetEffectSlotHooks();
  ProjektInfo* arr = Arrangement("arr", 2);
  auto chainEffect = [&](int track, int id, bool create) {
    return GetTrackChainEffect(arr, Track(arr, track), id, create, nullptr);
  };
  auto switchOn = [](CAudioEffect* e, bool on) {
    ASSERT_NE(e, nullptr);
    e->SetOn(on);
    if (on) e->SetBypass(false);
  };
  switchOn(chainEffect(1, 25, true), true);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Control(m, 282, 1)->sc_variant, 1) << "the reverb of track 2 is on";
  EXPECT_EQ(Control(m, 282, 0)->sc_variant, 0) << "track 1 has no chain";
  // The rack on track 1: the rack's module switches the reverb the track's
  // chain was just given on, as a user does in it.
  GetEffectSlotHooks().rackModuleOf = [](int family) { return family == 21 || family == 40 ? 3 : 0; };
  static ProjektInfo* project;
  project = arr;
  GetEffectSlotHooks().openRack = [](const int*, int, CAudioEffect**, bool) {
    CAudioEffect* reverb = GetTrackChainEffect(project, GetTrackByIndex(project, 0), 21, false, nullptr);
    if (reverb != nullptr) {
      reverb->SetOn(true);
      reverb->SetBypass(false);
    }
    return -1;  // shown modeless
  };
  SctrlControl* rack = Control(m, 282, 0);
  ASSERT_NE(rack->sc_on_change, nullptr);
  rack->sc_on_change(rack, arr, 0, 0, 1.0f);  // as the window's click calls it
  ASSERT_NE(chainEffect(0, 21, false), nullptr) << "the rack gave the track its reverb";
  EXPECT_EQ(Control(m, 282, 0)->sc_variant, 1);
  // Switched elsewhere: the refresh follows.
  const struct {
    const char* what;
    std::function<void()> change;
    int lit;
  } cases[] = {
      {"reverb off", [&] { switchOn(chainEffect(1, 21, false), false); }, 0},
      {"echo on", [&] { switchOn(chainEffect(1, 46, true), true); }, 1},
      {"echo bypassed", [&] { chainEffect(1, 40, false)->SetBypass(true); }, 0},
      {"reverb on again", [&] { switchOn(chainEffect(1, 21, false), true); }, 1},
      {"the chain bypassed", [&] { effects::GetTrackAudioFXChains(Track(arr, 1), nullptr)[0]->SetBypass(true); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    (void)RefreshMixerFaders(arr);
    EXPECT_EQ(Control(m, 282, 1)->sc_variant, c.lit);
  }
  GetEffectSlotHooks() = saved;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The shipped skin's EQ knobs beside the fader: a drag turns its band of
// the track alone (pointing right: 0.8 of the travel, +12 dB; the frequency
// knob 10^(0.8 x 3.4 + 1) = 5248 Hz), switches the EQ in and lights its button, and
// is one undo step, taken when the mouse lets go. Undo puts the bands back
// and the refresh brings the knobs to them.
TEST_F(ChannelStripTest, TheShippedSkinsEqKnobsTurnTheirBandAndADragIsOneUndoStep) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  const struct {
    int id, band;
    double gain, frequency;  // what the band holds after the drag
    const char* shown;
  } cases[] = {
      {203, 1, 12.0, 1000.0, "12.0"},
      {203, 3, 12.0, 5000.0, "12.0"},
      {208, 0, 0.0, 5248.07, "5.2k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "knob " << c.id << " band " << c.band);
    ProjektInfo* arr = Arrangement("arr", 2);
    made_.push_back(arr);
    ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    ASSERT_NE(m, nullptr);
    m->window.sw_zoom_mode = 0;
    Track(arr, 0)->si_MixSettings.flags |= 0x400000u;
    const ChannelEq before = Track(arr, 0)->si_MixSettings.eq;
    SctrlControl* knob = Control(m, c.id, 0, c.band);
    ASSERT_NE(knob, nullptr);
    SctrlSlider* s = SctrlAsSlider(knob);
    ASSERT_GT(knob->sc_rect.left, -50) << "the skin placed the knob";
    // From the knob's centre the pointer goes round to its right: pointing
    // right is 0.8 of the travel.
    const POINT at{knob->sc_rect.left + s->sc_geom[0], knob->sc_rect.top + s->sc_geom[1]};
    ASSERT_TRUE(HoldStateBefore(arr));
    const int steps = arr->pi_UndoCount;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, at.x, at.y, SCTRL_EV_LDOWN, 0));
    // Round over the top: a knob does not jump half its travel or more.
    const POINT path[] = {{0, -20}, {0, -30}, {20, -20}, {30, 0}, {50, 0}};
    for (POINT d : path) (void)SctrlHandleMouse(&m->window, at.x + d.x, at.y + d.y, SCTRL_EV_MOVE, 0);
    EXPECT_EQ(arr->pi_UndoCount, steps) << "no step while the knob is held";
    (void)SctrlHandleMouse(&m->window, at.x + 50, at.y, SCTRL_EV_LUP, 0);
    EXPECT_EQ(arr->pi_UndoCount - steps, 1) << "one step for the drag";
    EXPECT_NEAR(s->sc_value, 0.8, 1e-9);
    const TrackMixSettings& tms = Track(arr, 0)->si_MixSettings;
    for (int b = 0; b < 4; ++b) {
      EXPECT_NEAR(tms.eq.bands[b].gain, b == c.band ? c.gain : 0.0, 1e-4) << "band " << b;
      EXPECT_NEAR(tms.eq.bands[b].frequency, b == c.band ? c.frequency : before.bands[b].frequency, 0.01)
          << "band " << b;
    }
    EXPECT_EQ(std::memcmp(&Track(arr, 1)->si_MixSettings.eq.bands, &before.bands, sizeof before.bands), 0)
        << "the other track's EQ";
    const bool sounds = c.gain != 0.0;
    EXPECT_EQ((tms.flags & 0x400000u) == 0, sounds) << "the EQ is switched in by a gain";
    EXPECT_EQ(Control(m, 274, 0)->sc_variant, sounds ? 1 : 0) << "the EQ button";
    SctrlFormatValueText(s, 0);
    EXPECT_STREQ(s->sc_value_text, c.shown);
    (void)UndoProjektStep(arr, 0);
    const EqBand& undone = Track(arr, 0)->si_MixSettings.eq.bands[c.band];
    EXPECT_EQ(undone.gain, before.bands[c.band].gain) << "Undo puts the band back";
    EXPECT_EQ(undone.frequency, before.bands[c.band].frequency);
    (void)RefreshMixerFaders(arr);
    SctrlSlider* shown = SctrlAsSlider(Control(m, c.id, 0, c.band));
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->sc_value, c.id == 203 ? 0.5 : EqFrequencyHzToPosition(before.bands[c.band].frequency), 1e-6)
        << "the knob follows the Undo";
    CloseProjectMixerFrame();
  }
}

// The master's left fader and a track's first AUX knob on the shipped
// skin: a drag by the mouse and then a wheel notch over the control are
// two moves, each one undo step; the first Undo takes back the notch
// alone, the second the drag, Redo brings the drag back, and the control
// follows each.
TEST_F(ChannelStripTest, EachMoveOfAMasterFaderOrAnAuxKnobIsAnUndoStepOfItsOwn) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  const struct {
    const char* what;
    int id, track;
  } cases[] = {{"master fader", 210, kSctrlNoTrack}, {"AUX knob", 202, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("arr", 2);
    made_.push_back(arr);
    Track(arr, 1)->si_TrackFlags |= kBusAux;  // the bus the send feeds
    HWND frame = OpenProjectMixerFrame(arr, skin, nullptr);
    ASSERT_NE(frame, nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    ASSERT_NE(m, nullptr);
    m->window.sw_zoom_mode = 0;
    // The value the mix uses: the master's left gain, the send's level.
    const auto value = [&]() -> double {
      if (c.id == 210) return GetMasterMixState(arr, true)->volumeFactor[0];
      const AuxSend* e = Send(arr, 0, 0);
      return e != nullptr && e->target >= 0 ? e->level : 0.0;
    };
    SctrlSlider* s = SctrlAsSlider(Control(m, c.id, c.track));
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->sc_rect.left, -50) << "the skin placed the control";
    const double start = value();
    // A history that holds the state before (as after an earlier edit).
    ASSERT_TRUE(HoldStateBefore(arr));
    const int steps = arr->pi_UndoCount;
    if (c.id == 210) {
      const int travel = s->sc_height - s->sc_geom[2];
      const POINT at{s->sc_rect.left + 5, s->sc_rect.top + int(travel * (1 - s->sc_value)) + 5};
      ASSERT_TRUE(SctrlHandleMouse(&m->window, at.x, at.y, SCTRL_EV_LDOWN, 0));
      (void)SctrlHandleMouse(&m->window, at.x, at.y + travel / 4, SCTRL_EV_MOVE, 0);
      EXPECT_EQ(arr->pi_UndoCount, steps) << "no step while the fader is held";
      (void)SctrlHandleMouse(&m->window, at.x, at.y + travel / 4, SCTRL_EV_LUP, 0);
    } else {
      // Round from the knob's lowest place (off, lower left) over the top to
      // the upper right: a knob does not jump half its travel or more.
      const POINT at{s->sc_rect.left + s->sc_geom[0], s->sc_rect.top + s->sc_geom[1]};
      ASSERT_TRUE(SctrlHandleMouse(&m->window, at.x, at.y, SCTRL_EV_LDOWN, 0));
      const POINT path[] = {{-20, 20}, {-20, 20}, {-30, 0}, {-20, -20}, {0, -30}, {20, -20}};
      for (POINT d : path) (void)SctrlHandleMouse(&m->window, at.x + d.x, at.y + d.y, SCTRL_EV_MOVE, 0);
      EXPECT_EQ(arr->pi_UndoCount, steps) << "no step while the knob is held";
      (void)SctrlHandleMouse(&m->window, at.x + 20, at.y - 20, SCTRL_EV_LUP, 0);
    }
    const double dragged = value();
    ASSERT_NE(dragged, start) << "the drag moved nothing";
    EXPECT_EQ(arr->pi_UndoCount - steps, 1) << "one step for the drag";
    const double draggedPosition = s->sc_value;
    // The wheel over the control the drag left focused: one notch down.
    SendMessage(frame, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    ui::testing::Pump();
    ASSERT_NE(value(), dragged) << "the notch moved nothing";
    EXPECT_EQ(arr->pi_UndoCount - steps, 2) << "the notch is a step of its own";
    // A step taken back or again builds the strips anew: the control is
    // looked up afresh each time.
    const auto shown = [&]() {
      (void)RefreshMixerFaders(arr);
      SctrlSlider* now = SctrlAsSlider(Control(m, c.id, c.track));
      return now != nullptr ? now->sc_value : -1.0;
    };
    (void)UndoProjektStep(arr, 0);
    EXPECT_EQ(value(), dragged) << "the first Undo takes back the notch alone";
    EXPECT_NEAR(shown(), draggedPosition, 1e-6) << "the control follows the Undo";
    (void)UndoProjektStep(arr, 0);
    EXPECT_EQ(value(), start) << "the second Undo takes back the drag";
    EXPECT_NEAR(shown(), c.id == 210 ? MasterGainToFaderPosition(1.0f) : 0.0, 1e-6);
    (void)RedoProjektStep(arr);
    EXPECT_EQ(value(), dragged) << "Redo brings the drag back";
    EXPECT_NEAR(shown(), draggedPosition, 1e-6);
    CloseProjectMixerFrame();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The shipped skin's dynamics, distortion and delay knobs: each dragged
// round to point right (0.8 of the travel) sets its value (ratio 9, amount
// 60, mix level 26213), switches its effect on and lights its button; the
// drag is one undo step, and Undo brings value, switch and knob back.
TEST_F(ChannelStripTest, TheShippedSkinsDynamicsAndDelayKnobsSetTheirEffectAndUndoBack) {
  ui::testing::ResetEnvironment();
  // The program's distortion curves, which a distortion amount needs.
  const DynamicsEnvironment saved = CurrentDynamicsEnvironment();
  InstallDistortionCurveBuilder();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  const struct {
    int id, button, slot;
    double value;  // the track's value after the drag
    double (*read)(const TrackMixSettings&);
    const char* shown;
    double rest;  // the knob at a new track's value
  } cases[] = {
      {205, 275, 4, 9.0, [](const TrackMixSettings& m) { return double(m.dynamics.Ratio); }, "9.0", 0.0},
      {197, 281, 69, 60.0, [](const TrackMixSettings& m) { return double(m.dynamics.Distortion); }, "60.0", 0.5},
      // A new track's delay is off at its full level.
      {204, 276, 39, 26213.0, [](const TrackMixSettings& m) { return double(m.echo.wet); }, "80.0", 1.0},
      // The skin's second ratio and delay knobs set what the first ones do.
      {199, 275, 4, 9.0, [](const TrackMixSettings& m) { return double(m.dynamics.Ratio); }, "9.0", 0.0},
      {198, 276, 39, 26213.0, [](const TrackMixSettings& m) { return double(m.echo.wet); }, "80.0", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "knob " << c.id);
    ProjektInfo* arr = Arrangement("arr", 2);
    made_.push_back(arr);
    ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    ASSERT_NE(m, nullptr);
    m->window.sw_zoom_mode = 0;
    SampleInfo* t = Track(arr, 0);
    const double before = c.read(t->si_MixSettings);
    ASSERT_EQ(SwitchTrackFx(arr, t, c.slot, kFxQueryOn, nullptr), 0) << "off at first";
    SctrlControl* knob = Control(m, c.id, 0);
    ASSERT_NE(knob, nullptr);
    SctrlSlider* s = SctrlAsSlider(knob);
    ASSERT_GT(knob->sc_rect.left, -50) << "the skin placed the knob";
    EXPECT_NEAR(s->sc_value, c.rest, 1e-6);
    const POINT at{knob->sc_rect.left + s->sc_geom[0], knob->sc_rect.top + s->sc_geom[1]};
    ASSERT_TRUE(HoldStateBefore(arr));
    const int steps = arr->pi_UndoCount;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, at.x, at.y, SCTRL_EV_LDOWN, 0));
    // From the lower left round over the top to the right.
    const POINT path[] = {{-20, 15}, {-20, 14}, {-20, 0}, {-14, -14}, {0, -20}, {14, -14}, {20, 0}, {50, 0}};
    for (POINT d : path) (void)SctrlHandleMouse(&m->window, at.x + d.x, at.y + d.y, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, at.x + 50, at.y, SCTRL_EV_LUP, 0);
    EXPECT_NEAR(s->sc_value, 0.8, 1e-9);
    EXPECT_EQ(arr->pi_UndoCount - steps, 1) << "one step for the drag";
    EXPECT_NEAR(c.read(t->si_MixSettings), c.value, 1e-4);
    EXPECT_EQ(c.read(Track(arr, 1)->si_MixSettings), before) << "the other track";
    EXPECT_EQ(SwitchTrackFx(arr, t, c.slot, kFxQueryOn, nullptr), 1) << "switched on";
    EXPECT_EQ(Control(m, c.button, 0)->sc_variant, 1) << "its button lit";
    SctrlFormatValueText(s, 0);
    EXPECT_STREQ(s->sc_value_text, c.shown);
    (void)UndoProjektStep(arr, 0);
    t = Track(arr, 0);
    EXPECT_EQ(c.read(t->si_MixSettings), before) << "Undo puts the value back";
    EXPECT_EQ(SwitchTrackFx(arr, t, c.slot, kFxQueryOn, nullptr), 0) << "and the switch";
    (void)RefreshMixerFaders(arr);
    SctrlSlider* shown = SctrlAsSlider(Control(m, c.id, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->sc_value, c.rest, 1e-6) << "the knob follows the Undo";
    EXPECT_EQ(Control(m, c.button, 0)->sc_variant, 0) << "its button follows";
    CloseProjectMixerFrame();
  }
  SetDynamicsEnvironment(saved);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A dialog a strip opens with a right click (the EQ button, the delay's
// button and knob) is one undo step when it changes the track, none when
// it leaves the track as it was (a Cancel); Undo then gives back the
// track's values, not the step before the dialog.
TEST_F(ChannelStripTest, AStripsEffectDialogIsOneUndoStepWhenItChangesTheTrack) {
  static bool change;
  EffectSlotHooks saved = GetEffectSlotHooks();
  EffectSlotHooks& h = GetEffectSlotHooks();
  h.openTrackEq = [](ProjektInfo*, SampleInfo* t) {
    if (change) t->si_MixSettings.eq.bands[1].gain = 6.0f;
    return 1;
  };
  h.openEcho = [](ProjektInfo*, SampleInfo* t) {
    if (change) t->si_MixSettings.echo.feedback = 20000;
    return 1;
  };
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  const struct {
    int id;
    bool change;
    int steps;
  } cases[] = {{274, true, 1}, {274, false, 0}, {276, true, 1}, {204, true, 1}, {204, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "control " << c.id << (c.change ? " changing" : " unchanged"));
    ProjektInfo* arr = Arrangement("arr", 2);
    made_.push_back(arr);
    ASSERT_NE(OpenProjectMixerFrame(arr, skin, nullptr), nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    ASSERT_NE(m, nullptr);
    SampleInfo* t = Track(arr, 0);
    // The slot already on, so that a dialog left unchanged changes nothing.
    (void)SwitchTrackFx(arr, t, c.id == 274 ? 2 : 39, kFxOn, nullptr);
    ASSERT_TRUE(HoldStateBefore(arr));
    const float gain = t->si_MixSettings.eq.bands[1].gain;
    const int32_t feedback = t->si_MixSettings.echo.feedback;
    // An earlier step the Undo must not reach.
    t->si_MixSettings.pan = 1000;
    ASSERT_TRUE(RecordArrangementStep(arr, ArrStepText{kMixerUndoText, "Switch/Control"}));
    const int steps = arr->pi_UndoCount;
    change = c.change;
    SctrlControl* control = Control(m, c.id, 0);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->sc_on_context, nullptr);
    control->sc_on_context(control, arr, 0, 0, 0.0f);
    EXPECT_EQ(arr->pi_UndoCount - steps, c.steps);
    if (c.steps == 1) {
      (void)UndoProjektStep(arr, 0);
      t = Track(arr, 0);
      EXPECT_EQ(t->si_MixSettings.eq.bands[1].gain, gain) << "Undo takes the dialog's edit back";
      EXPECT_EQ(t->si_MixSettings.echo.feedback, feedback);
      EXPECT_EQ(t->si_MixSettings.pan, 1000) << "and only the dialog's";
    }
    CloseProjectMixerFrame();
  }
  GetEffectSlotHooks() = saved;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The strip switches of the shipped skin clicked by the mouse: the phase
// button turns the track's signal round and is one undo step a press; the
// clip button lights once the track's meter has clipped and a click puts
// it out with the meters' clip and hold. A surround track keeps its phase
// in its set-up, where its panner reads it.
class StripSwitchesTest : public ChannelStripTest {
 protected:
  void Open(int tracks) {
    ui::testing::ResetEnvironment();
    arr_ = Arrangement("arr", tracks);
    made_.push_back(arr_);
    ASSERT_NE(OpenProjectMixerFrame(arr_, std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/", nullptr), nullptr);
    m_ = GetProjectMixer(arr_);
    ASSERT_NE(m_, nullptr);
    m_->window.sw_zoom_mode = 0;
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    ChannelStripTest::TearDown();
  }
  POINT Centre(int id, int track, int column = 0) {
    SctrlControl* c = Control(m_, id, track, column);
    EXPECT_NE(c, nullptr) << id;
    if (!c) return POINT{};
    EXPECT_GT(c->sc_rect.left, -50) << "the skin placed control " << id;
    if (SctrlSlider* s = SctrlAsSlider(c)) return POINT{c->sc_rect.left + s->sc_geom[0], c->sc_rect.top + s->sc_geom[1]};
    return POINT{(c->sc_rect.left + c->sc_rect.right) / 2, (c->sc_rect.top + c->sc_rect.bottom) / 2};
  }
  // A point of the shipped console where no control lies: left of track
  // 1's AUX knob.
  POINT Nothing() {
    const SctrlControl* aux = Control(m_, 202, 0);
    EXPECT_NE(aux, nullptr);
    return aux ? POINT{aux->sc_rect.left - 3, aux->sc_rect.top + 2} : POINT{};
  }
  void Click(POINT at) {
    ASSERT_TRUE(SctrlHandleMouse(&m_->window, at.x, at.y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m_->window, at.x, at.y, SCTRL_EV_LUP, 0);
  }
  void Drag(POINT from, std::initializer_list<POINT> path) {
    ASSERT_TRUE(SctrlHandleMouse(&m_->window, from.x, from.y, SCTRL_EV_LDOWN, 0));
    POINT last = from;
    for (POINT p : path) {
      (void)SctrlHandleMouse(&m_->window, p.x, p.y, SCTRL_EV_MOVE, 0);
      last = p;
    }
    (void)SctrlHandleMouse(&m_->window, last.x, last.y, SCTRL_EV_LUP, 0);
  }
  ProjektInfo* arr_ = nullptr;
  ProjectMixer* m_ = nullptr;
};

TEST_F(StripSwitchesTest, ThePhaseButtonTurnsTheTrackRoundOneStepAPress) {
  const struct {
    const char* what;
    bool surround;
  } cases[] = {{"a plain track", false}, {"a surround track", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(2);
    SampleInfo* t = Track(arr_, 0);
    if (c.surround) t->si_MixFlags |= kTrackSurround;
    const auto inverted = [&] {
      SampleInfo* now = Track(arr_, 0);
      return c.surround ? (GetTrackSurroundSetup(now)->trackFlags & kSurroundPhaseInvert) != 0
                        : (now->si_MixSettings.stripWords[0] & kTrackPhaseBits) == kTrackPhaseBits;
    };
    ASSERT_FALSE(inverted());
    ASSERT_TRUE(HoldStateBefore(arr_));
    const int steps = arr_->pi_UndoCount;
    Click(Centre(266, 0));
    EXPECT_TRUE(inverted());
    EXPECT_EQ(TrackBlockPhaseInverted(Track(arr_, 0)), !c.surround) << "the slots invert only a plain track";
    EXPECT_EQ(Control(m_, 266, 0)->sc_variant, 1) << "lit";
    EXPECT_EQ(SwitchSurroundPhaseInvert(arr_, Track(arr_, 1), kPhaseQuery), 0) << "the other track";
    EXPECT_EQ(arr_->pi_UndoCount - steps, 1) << "one step for the press";
    Click(Centre(266, 0));
    EXPECT_FALSE(inverted()) << "a second press turns it back";
    EXPECT_EQ(arr_->pi_UndoCount - steps, 2);
    (void)UndoProjektStep(arr_, 0);
    EXPECT_TRUE(inverted()) << "Undo takes the second press back";
    (void)RefreshMixerFaders(arr_);
    EXPECT_EQ(Control(m_, 266, 0)->sc_variant, 1) << "the lamp follows the Undo";
    CloseProjectMixerFrame();
  }
}

TEST_F(StripSwitchesTest, TheClipButtonLightsAfterAClipAndAClickResetsTheMeters) {
  Open(2);
  for (int column = 0; column < 2; ++column) {
    SctrlControl* meter = Control(m_, 220, 1, column);
    ASSERT_NE(meter, nullptr) << "the strip's level meter " << column;
    EXPECT_GT(meter->sc_rect.left, -50) << "placed by the skin";
  }
  MixerMeterSet* set = GetMixerMeterSet(arr_, false);
  ASSERT_NE(set, nullptr);
  const struct {
    const char* what;
    int32_t level;
    bool lit;
  } cases[] = {{"below full scale", 32000, false}, {"full scale", 32767, true}, {"an over", 40000, true}};
  int now = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The playback's feed, as the play follower hands the track's peaks on.
    FeedTrackMeters(arr_, 1, c.level, 0, now);
    (void)TickMixerMeters(m_, true, now += 30);
    EXPECT_EQ(Control(m_, 307, 1)->sc_variant, c.lit ? 1 : 0);
    EXPECT_EQ(Control(m_, 307, 0)->sc_variant, 0) << "the other strip's";
    EXPECT_EQ(TrackMeterClipped(*set, 1), c.lit);
    Click(Centre(307, 1));
    EXPECT_EQ(Control(m_, 307, 1)->sc_variant, 0) << "a click puts it out, lit or not";
    EXPECT_FALSE(TrackMeterClipped(*set, 1));
    EXPECT_EQ(set->tracks[1].channel[0].record.peak, 0) << "and resets the meter";
    EXPECT_EQ(set->tracks[1].channel[0].record.holdThreshold, 0) << "with its hold";
    (void)TickMixerMeters(m_, true, now += 30);
    EXPECT_EQ(Control(m_, 307, 1)->sc_variant, 0) << "it stays out while nothing clips";
  }
  // The mix keeps each track's peaks of its last block in the track's
  // extension (its 16-bit mix posts no meter events): the timer feeds them
  // on, and the console asks the mix to measure every track.
  TrackMixExtension* e = GetTrackMixExtension(Track(arr_, 0), 0);
  ASSERT_NE(e, nullptr) << "made for the strips' meters";
  EXPECT_GT(e->meterHold, 0);
  EXPECT_NE(e->flags & 0x2u, 0u) << "the track's meter wanted";
  e->peakLeft[3] = 33000;  // a clip on the fourth output pair
  (void)TickMixerMeters(m_, true, now += 30);
  EXPECT_EQ(Control(m_, 307, 0)->sc_variant, 1) << "the mix's own peak lit it";
  e->peakLeft[3] = 0;
  Click(Centre(307, 0));
  (void)TickMixerMeters(m_, true, now += 30);
  EXPECT_EQ(Control(m_, 307, 0)->sc_variant, 0);
  // A clip left lit goes out with the meters when play stops.
  FeedTrackMeters(arr_, 1, 33000, 33000, now);
  (void)TickMixerMeters(m_, true, now += 30);
  ASSERT_EQ(Control(m_, 307, 1)->sc_variant, 1);
  (void)TickMixerMeters(m_, false, now += 30);
  (void)TickMixerMeters(m_, false, now += 30);
  EXPECT_EQ(Control(m_, 307, 1)->sc_variant, 0);
}

// A skin button is drawn at its picture's own size: a lamp of the shipped
// skin lit or put out repaints its own box and nothing beside it (a face
// larger than the box ran into the next strip or the control below).
// Track -1: the master's.
TEST_F(StripSwitchesTest, ALampOfTheShippedSkinPaintsOnlyItsOwnBox) {
  Open(2);
  const RECT& whole = m_->window.sc_rect;
  const int width = whole.right - whole.left, height = whole.bottom - whole.top;
  ASSERT_GT(width, 0);
  using sctrltest::Canvas;
  auto paint = [&](Canvas* canvas) {
    m_->window.sw_redraw_all = 1;
    SctrlPaintWindow(&m_->window, canvas->dc());
  };
  const struct {
    const char* what;
    int id, track;
  } lamps[] = {{"clip", 307, 1},           {"monitoring", 285, 0},         {"input", 279, 1},
               {"mute", 301, 0},           {"AUX send", 272, 1},           {"master compressor", 318, -1},
               {"master distortion", 334, -1}};
  for (const auto& l : lamps) {
    SCOPED_TRACE(l.what);
    SctrlControl* lamp = Control(m_, l.id, l.track);
    ASSERT_NE(lamp, nullptr);
    ASSERT_GT(lamp->sc_rect.left, -50) << "placed by the skin";
    const RECT box = lamp->sc_rect;
    const int before = lamp->sc_variant;
    Canvas out(width, height), lit(width, height);
    lamp->sc_variant = 0;
    paint(&out);
    lamp->sc_variant = 1;
    paint(&lit);
    lamp->sc_variant = before;
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (out.At(x, y) == lit.At(x, y)) continue;
        const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        ++(in ? inside : outside);
      }
    EXPECT_GT(inside, 0) << "the lamp shows its state";
    EXPECT_EQ(outside, 0) << "pixels changed outside the " << box.right - box.left << " x " << box.bottom - box.top
                          << " box";
  }
}

// A click on a strip's level meter resets the peak holds of every meter
// of the console, the master's too; with the skin's meter-type button its
// click does the same.
TEST_F(StripSwitchesTest, AClickOnAMeterResetsThePeakHoldsOfEveryMeter) {
  for (bool typeButton : {false, true}) {
    SCOPED_TRACE(typeButton ? "the meter-type button" : "the meter");
    if (typeButton) {
      CloseProjectMixerFrame();
      DestroyProjectMixer(arr_);
      GetMixerLayout().options2 |= kLayoutPeakMeterType;
      m_ = CreateProjectMixer(arr_);
      ASSERT_NE(m_, nullptr);
    } else {
      Open(2);
    }
    MixerMeterSet* set = GetMixerMeterSet(arr_, true);
    ASSERT_NE(set, nullptr);
    SyncMixerMeterTracks(*set, arr_);
    int now = 1000;
    for (int t = 0; t < 2; ++t) FeedMixerMeter(*set, t, 20000, 20000, now);
    FeedMixerMeter(*set, kMeterMasterFront, 20000, 20000, now);
    ASSERT_GT(GetTrackMeter(*set, 0, 0)->holdThreshold, 0);
    if (typeButton) {
      SctrlControl* b = Control(m_, 225, 1);
      ASSERT_NE(b, nullptr) << "the skin option gives the strip its meter-type button";
      SctrlSetValue(b, 1.0, SCTRL_SET_NOTIFY);  // as the window's click sets it
    } else {
      Click(Centre(220, 1, 1));
    }
    for (int t = 0; t < 2; ++t)
      for (int c = 0; c < 2; ++c) EXPECT_EQ(GetTrackMeter(*set, t, c)->holdThreshold, 0) << t << " " << c;
    EXPECT_EQ(GetMasterMeter(*set, 0)->holdThreshold, 0);
    EXPECT_EQ(GetTrackMeter(*set, 0, 0)->peak, 0);
  }
}

// Two strips linked by the link button: a drag of one's EQ gain knob turns
// the same band of both tracks, and the gesture is one undo step, which
// takes both back. Before, the partner's release (it comes first) ended
// the drag's memory and no step was taken at all.
TEST_F(StripSwitchesTest, ALinkedEqKnobTurnsBothTracksInOneUndoStep) {
  const struct {
    int id, dragged;  // the control dragged and its track
  } cases[] = {{203, 0}, {203, 1}, {205, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "control " << c.id << " of track " << c.dragged);
    Open(2);
    Click(Centre(300, 1));  // the pair's link button
    ASSERT_NE(Track(arr_, 0)->si_MixSettings.flags & kMixStereoLink, 0u);
    ASSERT_TRUE(HoldStateBefore(arr_));
    const int steps = arr_->pi_UndoCount;
    const POINT at = Centre(c.id, c.dragged, c.id == 203 ? 1 : 0);
    if (c.id == 203) {
      Drag(at, {{at.x, at.y - 20}, {at.x, at.y - 30}, {at.x + 20, at.y - 20}, {at.x + 30, at.y}, {at.x + 50, at.y}});
    } else {
      Drag(at, {{at.x - 20, at.y + 15}, {at.x - 20, at.y}, {at.x - 14, at.y - 14}, {at.x, at.y - 20},
                {at.x + 14, at.y - 14}, {at.x + 20, at.y}, {at.x + 50, at.y}});
    }
    for (int track = 0; track < 2; ++track) {
      const TrackMixSettings& tms = Track(arr_, track)->si_MixSettings;
      if (c.id == 203) EXPECT_NEAR(LatestTrackEq(Track(arr_, track)).bands[1].gain, 12.0, 1e-4) << "track " << track;
      else EXPECT_NEAR(tms.dynamics.Ratio, 9.0, 1e-4) << "track " << track;
    }
    EXPECT_EQ(arr_->pi_UndoCount - steps, 1) << "one step for the linked drag";
    (void)UndoProjektStep(arr_, 0);
    for (int track = 0; track < 2; ++track) {
      if (c.id == 203) EXPECT_EQ(Track(arr_, track)->si_MixSettings.eq.bands[1].gain, 0.0f) << "track " << track;
      else EXPECT_NEAR(Track(arr_, track)->si_MixSettings.dynamics.Ratio, 1.0, 1e-4) << "track " << track;
    }
    CloseProjectMixerFrame();
  }
}

// The EQ dialog opened from a linked strip: its OK carries a change of the
// three lowest bands to the linked track, as a turn of those knobs would,
// in the dialog's one undo step; the top band has no such link, and a
// dialog that changed nothing moves nothing. Before, the partner kept its
// bands until one of the knobs was turned by hand.
TEST_F(StripSwitchesTest, TheEqDialogsOkCarriesTheLowBandsToTheLinkedTrack) {
  static float gains[4];
  const struct {
    float set[4];     // the dialog's band gains for track 0, columns 0..3
    float partner[4];  // track 1's after it
  } cases[] = {{{6, -4, 0, 5}, {6, -4, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}};
  EffectSlotHooks saved = GetEffectSlotHooks();
  for (const auto& c : cases) {
    Open(2);
    Click(Centre(300, 1));  // the pair's link button
    ASSERT_NE(Track(arr_, 0)->si_MixSettings.flags & kMixStereoLink, 0u);
    std::copy(std::begin(c.set), std::end(c.set), gains);
    GetEffectSlotHooks().openTrackEq = [](ProjektInfo* p, SampleInfo* t) {
      ChannelEq eq = LatestTrackEq(t);
      for (int b = 0; b < 4; ++b) eq.bands[b].gain = gains[b];
      (void)PublishTrackEq(p, t, eq.bands);
      return 1;
    };
    ASSERT_TRUE(HoldStateBefore(arr_));
    const int steps = arr_->pi_UndoCount;
    (void)SctrlHandleMouse(&m_->window, Centre(274, 0).x, Centre(274, 0).y, SCTRL_EV_RDOWN, 0);
    for (int b = 0; b < 4; ++b) {
      EXPECT_NEAR(LatestTrackEq(Track(arr_, 0)).bands[b].gain, c.set[b], 1e-4) << "band " << b;
      EXPECT_NEAR(LatestTrackEq(Track(arr_, 1)).bands[b].gain, c.partner[b], 1e-4) << "the partner's band " << b;
    }
    const bool changed = c.set[0] != 0;
    EXPECT_EQ(arr_->pi_UndoCount - steps, changed ? 1 : 0);
    if (changed) {
      (void)UndoProjektStep(arr_, 0);
      EXPECT_EQ(Track(arr_, 1)->si_MixSettings.eq.bands[0].gain, 0.0f) << "one Undo takes both back";
    }
    CloseProjectMixerFrame();
  }
  GetEffectSlotHooks() = saved;
}

// The buttons with menus, where the shipped skin puts them: a press on the
// output, track-type and input buttons, and a right click on the output,
// mute, solo and record buttons, make the track current and ask the program
// above for that button's menu (the output's routing, for mute and solo
// too); the menu buttons spring back, and the right click leaves the mute
// and solo switches as they were. Before, the skin placed none of the
// press buttons and a right click on mute or solo did nothing.
TEST_F(StripSwitchesTest, TheMenuButtonsAskForTheirMenuOnTheirTrack) {
  struct Asked {
    int track, id, current;
  };
  static std::vector<Asked> asked;
  static ProjektInfo* project = nullptr;
  const struct {
    int id, column;
    bool right;
    int menu;  // the menu asked for, -1 none
  } cases[] = {{270, 0, false, 270}, {270, 0, true, 270}, {301, 0, true, 301}, {302, 0, true, 302},
               {304, 1, false, 304}, {304, 1, true, 304},  {280, 0, false, 280}, {279, 0, true, 279},
               {301, 0, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << "/" << c.column << (c.right ? " right" : " press"));
    Open(3);
    project = arr_;
    asked.clear();
    SetStripMenuHook([](ProjektInfo* p, int track, int id) {
      asked.push_back({track, id, p == project ? MixerCurrentTrack(p) : -2});
    });
    const POINT at = Centre(c.id, 1, c.column);
    (void)Centre(282, 1);  // the rack button and the meter-type button are placed too
    (void)Centre(225, 1);
    if (c.right) {
      (void)SctrlHandleMouse(&m_->window, at.x, at.y, SCTRL_EV_RDOWN, 0);
    } else {
      Click(at);
    }
    if (c.menu < 0) {
      EXPECT_TRUE(asked.empty()) << "a press on mute mutes and shows no menu";
      EXPECT_NE(Track(arr_, 1)->si_MixFlags & kTrackMute, 0u);
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].track, 1);
      EXPECT_EQ(asked[0].id, c.menu);
      EXPECT_EQ(asked[0].current, 1) << "the track was made current first";
      EXPECT_EQ(Track(arr_, 1)->si_MixFlags & (kTrackMute | kTrackSolo), 0u) << "no switch changed";
    }
    if (c.id == 270 || c.id == 280 || c.id == 304) {
      EXPECT_EQ(Control(m_, c.id, 1, c.column)->sc_variant, 0) << "a menu button springs back";
    }
    SetStripMenuHook(nullptr);
    CloseProjectMixerFrame();
  }
}

// The EQ button dragged onto another strip's EQ button or gain knob gives
// that track the source's bands and bypass; the source keeps its own
// switch (the press that began the drag does not count); one undo step.
// A drop onto its own strip or onto another kind of control does nothing.
TEST_F(StripSwitchesTest, TheEqButtonDroppedOnAnotherStripCopiesTheEq) {
  const struct {
    int ontoId, ontoTrack, ontoColumn;
    bool copies;
  } cases[] = {{274, 1, 0, true}, {203, 1, 2, true}, {203, 0, 2, false}, {301, 1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "onto " << c.ontoId << " of track " << c.ontoTrack);
    Open(2);
    SampleInfo* from = Track(arr_, 0);
    EqBand bands[4];
    for (int b = 0; b < 4; ++b) bands[b] = from->si_MixSettings.eq.bands[b];
    bands[1].gain = 6.0f;
    bands[3].frequency = 4000.0f;
    ASSERT_EQ(PublishTrackEq(arr_, from, bands), 1);
    (void)SwitchTrackFx(arr_, from, 2, kFxOn, nullptr);
    from->si_MixSettings.flags &= ~0x400000u;
    Track(arr_, 1)->si_MixSettings.flags |= 0x400000u;
    (void)RefreshMixerFaders(arr_);
    ASSERT_TRUE(HoldStateBefore(arr_));
    const int steps = arr_->pi_UndoCount;
    const POINT src = Centre(274, 0), dst = Centre(c.ontoId, c.ontoTrack, c.ontoColumn);
    Drag(src, {{src.x + 5, src.y}, {dst.x, dst.y}});
    EXPECT_EQ(from->si_MixSettings.flags & 0x400000u, 0u) << "the source's EQ stays in";
    EXPECT_EQ(Control(m_, 274, 0)->sc_variant, 1);
    const ChannelEq to = LatestTrackEq(Track(arr_, 1));
    EXPECT_EQ(to.bands[1].gain, c.copies ? 6.0f : 0.0f);
    EXPECT_EQ((Track(arr_, 1)->si_MixSettings.flags & 0x400000u) == 0, c.copies) << "the bypass copied";
    if (c.copies) {
      EXPECT_EQ(to.bands[3].frequency, 4000.0f);
      EXPECT_EQ(arr_->pi_UndoCount - steps, 1);
      EXPECT_EQ(Control(m_, 274, 1)->sc_variant, 1) << "the target's EQ button";
    }
    CloseProjectMixerFrame();
  }
}

// The EQ button by the mouse: each click the user sees switch is one undo
// step, which Undo takes back and Redo takes again; a drag away from it,
// whose drop puts the press back, leaves no step of the press (one step
// for a drop that copies, none for one that copies nothing), so that Undo
// and Redo never bring back a switch the user never saw.
TEST_F(StripSwitchesTest, EachSeenClickOfTheEqButtonIsOneStepADragNone) {
  enum Gesture { kClick, kTwoClicks, kDropOnEq, kDropOnMute, kDropOnOwnKnob };
  const struct {
    const char* what;
    Gesture gesture;
    int steps;          // steps the gesture takes
    bool sourceSwitched;  // track 1's EQ bypass changed
  } cases[] = {{"a click", kClick, 1, true},
               {"two clicks", kTwoClicks, 2, false},
               {"dropped on track 2's EQ button", kDropOnEq, 1, false},
               {"dropped on track 2's mute", kDropOnMute, 0, false},
               {"dropped on its own gain knob", kDropOnOwnKnob, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(3);
    SampleInfo* from = Track(arr_, 1);
    EqBand bands[4];
    for (int b = 0; b < 4; ++b) bands[b] = from->si_MixSettings.eq.bands[b];
    bands[2].gain = -5.0f;
    ASSERT_EQ(PublishTrackEq(arr_, from, bands), 1);
    from->si_MixSettings.flags &= ~0x400000u;
    Track(arr_, 2)->si_MixSettings.flags |= 0x400000u;
    (void)RefreshMixerFaders(arr_);
    ASSERT_EQ(Control(m_, 274, 1)->sc_variant, 1);
    ASSERT_TRUE(HoldStateBefore(arr_));
    // An earlier step that Undo must reach only after the gesture's own.
    Track(arr_, 0)->si_MixSettings.pan = 1000;
    ASSERT_TRUE(RecordArrangementStep(arr_, ArrStepText{kMixerUndoText, "Switch/Control"}));
    const int steps = arr_->pi_UndoCount;
    const auto bypass = [&](int track) { return (Track(arr_, track)->si_MixSettings.flags & 0x400000u) != 0; };
    const auto gain2 = [&](int track) { return LatestTrackEq(Track(arr_, track)).bands[2].gain; };
    const float targetGain = gain2(2);
    const POINT src = Centre(274, 1);
    switch (c.gesture) {
      case kClick: Click(src); break;
      case kTwoClicks:
        Click(src);
        Click(src);
        break;
      case kDropOnEq: {
        const POINT dst = Centre(274, 2);
        Drag(src, {{src.x, src.y + 30}, dst});
        break;
      }
      case kDropOnMute: {
        const POINT dst = Centre(301, 2);
        Drag(src, {{src.x, src.y + 30}, dst});
        break;
      }
      case kDropOnOwnKnob: {
        const POINT dst = Centre(203, 1, 2);
        Drag(src, {{src.x, src.y + 30}, dst});
        break;
      }
    }
    EXPECT_EQ(bypass(1), c.sourceSwitched) << "track 1's EQ switch";
    EXPECT_EQ(Control(m_, 274, 1)->sc_variant, c.sourceSwitched ? 0 : 1) << "its button shows it";
    EXPECT_EQ(arr_->pi_UndoCount - steps, c.steps);
    const bool copied = c.gesture == kDropOnEq;
    EXPECT_EQ(gain2(2), copied ? -5.0f : targetGain);
    for (int n = 0; n < c.steps; ++n) (void)UndoProjektStep(arr_, 0);
    EXPECT_FALSE(bypass(1)) << "Undo gives back track 1's EQ in";
    EXPECT_EQ(gain2(2), targetGain) << "and track 2's EQ";
    EXPECT_TRUE(bypass(2));
    EXPECT_EQ(Track(arr_, 0)->si_MixSettings.pan, 1000) << "the step before stays";
    EXPECT_EQ(Control(m_, 274, 1)->sc_variant, 1);
    for (int n = 0; n < c.steps; ++n) (void)RedoProjektStep(arr_);
    EXPECT_EQ(bypass(1), c.sourceSwitched) << "Redo brings back only what the user saw";
    EXPECT_EQ(gain2(2), copied ? -5.0f : targetGain);
    EXPECT_EQ(bypass(2), !copied);
    CloseProjectMixerFrame();
  }
}

}  // namespace
}  // namespace rx
namespace rx {
namespace {

// The strip's effect buttons and a send's button: each click that
// switches is one undo step, and Undo gives back the switch as it was
// (dynamics, distortion and delay on, plug-ins on, the send off).
TEST_F(ChannelStripTest, EachClickOfAnEffectOrSendButtonIsAnUndoStep) {
  const struct {
    const char* what;
    int id;
    double value;  // the click's value
  } cases[] = {{"dynamics on", 275, 1.0}, {"distortion on", 281, 1.0}, {"delay on", 276, 1.0},
               {"plug-ins on", 303, 1.0}, {"send off", 272, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("arr", 4);
    Track(arr, 3)->si_TrackFlags |= kBusAux;
    ASSERT_NE(FindAuxSend(&Track(arr, 1)->si_MixSettings, 3, true, nullptr), nullptr);
    AuxSendEntries(Track(arr, 1)->si_MixSettings.auxSends)[0].level = 1.0f;
    ProjectMixer* m = Mixer(arr);
    ASSERT_NE(m, nullptr);
    // What the mix hears of the switch.
    const auto state = [&] {
      const TrackMixSettings& s = Track(arr, 1)->si_MixSettings;
      switch (c.id) {
        case 272: return Send(arr, 1, 0) != nullptr && (Send(arr, 1, 0)->flags & kAuxSendOff) != 0;
        case 303: return (s.flags & 0x800u) != 0;  // plug-ins on
        default: {
          // The slots of dynamics, distortion and delay.
          const int slot = c.id == 275 ? 4 : c.id == 281 ? 69 : 39;
          return SwitchTrackFx(arr, Track(arr, 1), slot, kFxQueryOn, nullptr) > 0;
        }
      }
    };
    const bool before = state();
    ASSERT_TRUE(HoldStateBefore(arr));
    const int steps = arr->pi_UndoCount;
    Turn(m, c.id, 1, 0, c.value);
    EXPECT_NE(state(), before) << "the click switched nothing";
    EXPECT_EQ(arr->pi_UndoCount - steps, 1) << "one step for the click";
    (void)UndoProjektStep(arr, 0);
    EXPECT_EQ(state(), before) << "Undo gives back the switch";
    (void)RedoProjektStep(arr);
    EXPECT_NE(state(), before) << "Redo switches it again";
  }
}

}  // namespace
}  // namespace rx
namespace rx {
namespace {

// The hot control follows the pointer over the shipped console. A knob's
// value box lies below the knob and reaches over the fader beside it (the
// EQ knobs') or over the next strip's buttons (the dynamics knob's): a
// pointer moved there from the knob stands on the fader or button, which
// becomes hot, and a press there goes to it, not to the knob. Only where
// no control lies does the value box keep its knob hot; past it nothing is.
TEST_F(StripSwitchesTest, TheHotControlIsTheOneUnderThePointer) {
  Open(3);
  struct Ref {
    int id, track, column;
  };
  const auto find = [&](Ref r) { return Control(m_, r.id, r.track, r.column); };
  const auto boxOf = [&](Ref r) {
    const SctrlSlider* s = SctrlAsSlider(find(r));
    EXPECT_NE(s, nullptr);
    if (!s) return RECT{};
    const int l = s->sc_rect.left + s->sc_value_box[0], t = s->sc_rect.top + s->sc_value_box[1];
    return RECT{l, t, l + s->sc_value_box[2], t + s->sc_value_box[3]};
  };
  // A point of the knob's value box inside the other control, if any.
  const auto overlap = [&](Ref knob, Ref other) {
    const RECT b = boxOf(knob);
    const SctrlControl* o = find(other);
    for (int y = b.top; o && y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x)
        if (SctrlHitTest(o, x, y)) return POINT{x, y};
    return POINT{-1, -1};
  };
  const auto nothingAt = [&](POINT at) {
    bool any = false;
    SctrlWalk(&m_->window, -1, [&](SctrlControl* c) {
      if (SctrlIsGroup(c) || !(c->sc_state & SCTRL_STATE_VISIBLE)) return false;
      const SctrlSlider* s = SctrlAsSlider(c);
      const bool inBox = s && (s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX) &&
                         at.x >= c->sc_rect.left + s->sc_value_box[0] &&
                         at.x < c->sc_rect.left + s->sc_value_box[0] + s->sc_value_box[2] &&
                         at.y >= c->sc_rect.top + s->sc_value_box[1] &&
                         at.y < c->sc_rect.top + s->sc_value_box[1] + s->sc_value_box[3];
      any = any || SctrlHitTest(c, at.x, at.y) || inBox;
      return any;
    });
    return !any;
  };
  const Ref eqKnob{203, 0, 0}, fader{200, 0, 0}, dynKnob{205, 1, 0}, monitor{285, 0, 0}, aux{202, 0, 0},
      mute2{301, 2, 0}, none{-1, -1, -1};
  const RECT auxBox = boxOf(aux);
  const POINT inAuxBox{(auxBox.left + auxBox.right) / 2, auxBox.bottom - 1};
  const POINT emptyLeft = Nothing();
  ASSERT_TRUE(nothingAt(emptyLeft)) << "no control left of track 1's AUX knob";
  ASSERT_TRUE(SctrlHitTest(find(aux), inAuxBox.x, inAuxBox.y) == false);
  const struct {
    const char* what;
    POINT from, to;
    Ref hot;  // hot after the move
  } cases[] = {
      {"EQ knob onto the fader its value box covers", Centre(203, 0), overlap(eqKnob, fader), fader},
      {"dynamics knob onto the monitor button its value box covers", Centre(205, 1), overlap(dynKnob, monitor),
       monitor},
      {"AUX knob straight to a mute button further right", Centre(202, 0), Centre(301, 2), mute2},
      {"AUX knob to empty space", Centre(202, 0), emptyLeft, none},
      {"fader to a knob", Centre(200, 0), Centre(203, 0, 2), Ref{203, 0, 2}},
      {"AUX knob into its value box where nothing lies", Centre(202, 0), inAuxBox, aux},
      {"value box to outside", inAuxBox, emptyLeft, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.to.x, 0) << "the skin lays the value box over that control";
    (void)SctrlHandleMouse(&m_->window, c.from.x, c.from.y, SCTRL_EV_MOVE, 0);
    ASSERT_NE(m_->window.sw_hot, nullptr) << "the start of the move is on a control";
    (void)SctrlHandleMouse(&m_->window, c.to.x, c.to.y, SCTRL_EV_MOVE, 0);
    if (c.hot.id < 0) {
      EXPECT_EQ(m_->window.sw_hot, nullptr) << "hot: " << m_->window.sw_hot->sc_id;
    } else {
      EXPECT_EQ(m_->window.sw_hot, find(c.hot)) << "hot: " << (m_->window.sw_hot ? m_->window.sw_hot->sc_id : -1);
    }
  }
  // A press where the EQ knob's box covers the fader grabs the fader.
  const POINT onFader = overlap(eqKnob, fader);
  const double knobBefore = SctrlAsSlider(find(eqKnob))->sc_value;
  ASSERT_TRUE(SctrlHandleMouse(&m_->window, onFader.x, onFader.y, SCTRL_EV_LDOWN, 0));
  EXPECT_EQ(m_->window.sw_focus, find(fader)) << "focus: " << (m_->window.sw_focus ? m_->window.sw_focus->sc_id : -1);
  (void)SctrlHandleMouse(&m_->window, onFader.x, onFader.y, SCTRL_EV_LUP, 0);
  EXPECT_EQ(SctrlAsSlider(find(eqKnob))->sc_value, knobBefore) << "the knob's box stepped nothing";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A click on the console's empty space ends the selection with the focus:
// the next click on another strip's switch acts on that switch alone and
// leaves the one clicked before as it was. The selection stayed behind,
// the next click joined it, and switching the other strip's button off
// switched the first one off too.
TEST_F(StripSwitchesTest, AClickOnNothingEndsTheSelection) {
  const struct {
    const char* what;
    int id;
  } cases[] = {{"mute", 301}, {"phase", 266}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(3);
    const POINT first = Centre(c.id, 0), second = Centre(c.id, 1), nothing = Nothing();
    Click(second);
    Click(first);
    ASSERT_EQ(Control(m_, c.id, 0)->sc_variant, 1);
    ASSERT_EQ(Control(m_, c.id, 1)->sc_variant, 1);
    (void)SctrlHandleMouse(&m_->window, nothing.x, nothing.y, SCTRL_EV_LDOWN, 0);
    (void)SctrlHandleMouse(&m_->window, nothing.x, nothing.y, SCTRL_EV_LUP, 0);
    EXPECT_EQ(m_->window.sw_selected_count, 0);
    Click(second);
    EXPECT_EQ(Control(m_, c.id, 1)->sc_variant, 0) << "the second strip's switch off";
    EXPECT_EQ(Control(m_, c.id, 0)->sc_variant, 1) << "the first strip's switch as its click left it";
    if (c.id == 301) {
      EXPECT_NE(Track(arr_, 0)->si_MixFlags & kTrackMute, 0u) << "track 1 still muted";
      EXPECT_EQ(Track(arr_, 1)->si_MixFlags & kTrackMute, 0u);
    } else {
      EXPECT_EQ(SwitchSurroundPhaseInvert(arr_, Track(arr_, 0), kPhaseQuery), 1) << "track 1 still turned round";
    }
    CloseProjectMixerFrame();
  }
}

}  // namespace
}  // namespace rx
