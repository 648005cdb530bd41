// The mixer's master section and level meters: normalising the master to
// the measured peaks, the output device label, the master EQ's bypass and
// lamp and its edits heard while the section plays, the 40- and 20-segment
// meter scales, feeding, holding and decaying levels on the meter timer
// with an injected clock, and the peak displays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/undo.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/recording/record_units.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/head_tail_sections.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_messages.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_scrolling.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

class MixerMasterTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    ResetPeakHold();
    SetMixerMessageHooks({[this](int id, const char*) { messages_.push_back(id); }, nullptr});
  }
  void TearDown() override {
    SetMixerMessageHooks({});
    SetMixerMeterClock(nullptr);
    SetMixerMeterFeedHook(nullptr);
    SetPlayingMasterSection(nullptr);
    for (ProjektInfo* p : made_) ReleaseMixerMeterSet(p);
    ResetPeakHold();
    ProjectTest::TearDown();
  }
  ProjektInfo* Arr(int tracks) {
    ProjektInfo* p = Arrangement("arr", tracks);
    made_.push_back(p);
    return p;
  }
  static SampleInfo* Track(ProjektInfo* p, int index) {
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i)
      if (i == index) return t;
    return nullptr;
  }
  std::vector<int> messages_;
  std::vector<ProjektInfo*> made_;
};

TEST_F(MixerMasterTest, NormalisingScalesEachGainToItsPeakOrBothToTheLouderWhenLinked) {
  struct Case {
    double left, right;
    bool linked;
    double wantLeft, wantRight;  // factors
  } cases[] = {
      {-6, -3, true, 0.99 * std::pow(10.0, 3 / 20.0), 0.99 * std::pow(10.0, 3 / 20.0)},
      {-6, -3, false, 0.99 * std::pow(10.0, 6 / 20.0), 0.99 * std::pow(10.0, 3 / 20.0)},
      {0, 0, true, 0.99, 0.99},
      {2, -12, false, 0.99 * std::pow(10.0, -2 / 20.0), 0.99 * std::pow(10.0, 12 / 20.0)},
  };
  for (const Case& c : cases) {
    float gains[2] = {0.5f, 1.0f};
    ASSERT_TRUE(NormalizeMasterGains(gains, c.left, c.right, c.linked));
    EXPECT_NEAR(gains[0], 0.5 * c.wantLeft, 1e-6) << c.left << " " << c.right << " " << c.linked;
    EXPECT_NEAR(gains[1], 1.0 * c.wantRight, 1e-6) << c.left << " " << c.right << " " << c.linked;
  }
  float gains[2] = {1.0f, 1.0f};
  EXPECT_FALSE(NormalizeMasterGains(gains, -100, -3, true)) << "one channel without a peak";
  EXPECT_EQ(gains[0], 1.0f);
}

TEST_F(MixerMasterTest, NormalisingThroughThePeakHoldOrMessage1051WithoutPlayback) {
  ProjektInfo* p = Arr(2);
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  s->flags |= kMasterFadersLinked;
  p->pi_Modified = 0;

  EXPECT_EQ(NormalizeMasterToPeak(p), 0);
  EXPECT_EQ(messages_, std::vector<int>{kNoPeakDataMessage});
  EXPECT_EQ(s->volumeFactor[0], 1.0f);
  EXPECT_EQ(p->pi_Modified, 0) << "nothing changed";

  // The master played peaks of half and a quarter of full scale.
  UpdatePeakHold(16384, 8192, nullptr, 0);
  const MasterPeakHold hold = GetPeakHold();
  ASSERT_NEAR(hold.levelLeft, -6.02, 0.01);
  ASSERT_EQ(NormalizeMasterToPeak(p), 1);
  const double want = 0.99 * std::pow(10.0, -hold.levelLeft / 20.0);
  EXPECT_NEAR(s->volumeFactor[0], want, 1e-5);
  EXPECT_NEAR(s->volumeFactor[1], want, 1e-5) << "linked: both by the louder peak";
  EXPECT_NE(p->pi_Modified, 0);
  EXPECT_EQ(GetPeakHold().levelLeft, -100.0f) << "the peaks are reset after";
  EXPECT_EQ(NormalizeMasterToPeak(p), 0) << "a second press needs new peaks";
}

// The shipped skin's "Norm" button (312) clicked by the mouse after the
// master played peaks of -6 and -12 dB: each gain is raised to put its
// peak at 0.99 of full scale, the faders follow, the peak hold is
// cleared, and the press is one undo step that puts gains and faders
// back. A press without new peaks shows message 1051 and changes nothing.
TEST_F(MixerMasterTest, TheShippedSkinsNormButtonRaisesTheGainsToThePeaksAsOneUndoStep) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arr(2);
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  s->volumeFactor[0] = 0.5f;
  ASSERT_TRUE(HoldStateBefore(p));
  (void)RefreshMasterFaders(p);
  auto fader = [&](int column) { return SctrlAsSlider(SctrlFindControl(&m->window, 210, kSctrlNoTrack, column)); };
  auto click = [&] {
    SctrlControl* c = SctrlFindControl(&m->window, kMasterNormButton, kSctrlNoTrack, 0);
    ASSERT_NE(c, nullptr) << "the master section has its Norm button";
    EXPECT_STREQ(c->sc_text, "Norm");
    ASSERT_GE(c->sc_rect.left, 0) << "the button is in the window";
    ASSERT_GT(c->sc_rect.bottom, c->sc_rect.top);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  UpdatePeakHold(16384, 23197, nullptr, 0);
  const MasterPeakHold hold = GetPeakHold();
  const int steps = p->pi_UndoCount;
  click();
  const float want[2] = {float(0.5 * 0.99 * std::pow(10.0, -hold.levelLeft / 20.0)),
                         float(0.99 * std::pow(10.0, -hold.levelRight / 20.0))};
  for (int column = 0; column < 2; ++column) {
    EXPECT_NEAR(s->volumeFactor[column], want[column], 1e-5) << column;
    ASSERT_NE(fader(column), nullptr);
    EXPECT_NEAR(fader(column)->sc_value, MasterGainToFaderPosition(want[column]), 1e-6) << "the fader follows";
  }
  EXPECT_EQ(p->pi_UndoCount - steps, 1) << "one step for the press";
  EXPECT_EQ(GetPeakHold().levelLeft, -100.0f);
  EXPECT_TRUE(messages_.empty());

  click();
  EXPECT_EQ(messages_, std::vector<int>{kNoPeakDataMessage}) << "no new peaks";
  EXPECT_NEAR(s->volumeFactor[0], want[0], 1e-5);
  EXPECT_EQ(p->pi_UndoCount - steps, 1) << "no step for a refused press";

  (void)UndoProjektStep(p, 0);
  s = GetMasterMixState(p, true);
  EXPECT_EQ(s->volumeFactor[0], 0.5f) << "Undo puts the gains back";
  EXPECT_EQ(s->volumeFactor[1], 1.0f);
  (void)RefreshMasterFaders(p);
  EXPECT_NEAR(fader(0)->sc_value, MasterGainToFaderPosition(0.5f), 1e-6);
  EXPECT_NEAR(fader(1)->sc_value, MasterGainToFaderPosition(1.0f), 1e-6);
  CloseProjectMixerFrame();
}

// The master section's "Link" button on the shipped skin: linked, a drag of
// either master fader moves the other by as much (its gain follows);
// unlinked the other stays. Each click of the button is one undo step, its
// lamp shows the master's link bit, and Undo brings the link back.
TEST_F(MixerMasterTest, TheShippedSkinsLinkButtonJoinsOrPartsTheMasterFadersAsOneUndoStep) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arr(2);
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  s->flags |= kMasterFadersLinked;
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  ASSERT_TRUE(HoldStateBefore(p));
  auto fader = [&](int column) { return SctrlAsSlider(SctrlFindControl(&m->window, 210, kSctrlNoTrack, column)); };
  SctrlControl* link = SctrlFindControl(&m->window, kMasterLinkButton, kSctrlNoTrack, 0);
  ASSERT_NE(link, nullptr) << "the master section has its Link button";
  EXPECT_STREQ(link->sc_text, "Link");
  ASSERT_GE(link->sc_rect.left, 0) << "the button is in the window";
  ASSERT_GT(link->sc_rect.bottom, link->sc_rect.top);
  SctrlControl* norm = SctrlFindControl(&m->window, kMasterNormButton, kSctrlNoTrack, 0);
  ASSERT_NE(norm, nullptr);
  EXPECT_TRUE(link->sc_rect.left >= norm->sc_rect.right || link->sc_rect.top >= norm->sc_rect.bottom)
      << "it does not lie over the Norm button";
  auto click = [&](SctrlControl* c) {
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  // A drag of a fader's thumb by dy pixels.
  auto drag = [&](int column, int dy) {
    SctrlSlider* f = fader(column);
    const int th = f->sc_geom[2];
    const int x = (f->sc_rect.left + f->sc_rect.right) / 2;
    const int y = int(f->sc_rect.top + (f->sc_height - th) * (1 - f->sc_value)) + th / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y + dy / 2, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, x, y + dy, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, x, y + dy, SCTRL_EV_LUP, 0);
  };
  struct Case {
    const char* what;
    bool linked;  // after the click that starts the case (none for the first)
    int column;   // the fader dragged
  };
  const Case cases[] = {
      {"linked from the start: the left drags the right along", true, 0},
      {"unlinked by a click: the right alone", false, 1},
      {"linked again: the right drags the left, both from where they stood", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int steps = p->pi_UndoCount;
    if (((s->flags & kMasterFadersLinked) != 0) != c.linked) {
      click(link);
      EXPECT_EQ(p->pi_UndoCount - steps, 1) << "one step for the click";
    }
    EXPECT_EQ((s->flags & kMasterFadersLinked) != 0, c.linked);
    EXPECT_EQ(link->sc_variant, c.linked ? 1 : 0) << "the lamp shows the link";
    const double before[2] = {fader(0)->sc_value, fader(1)->sc_value};
    const float gains[2] = {s->volumeFactor[0], s->volumeFactor[1]};
    drag(c.column, 40);
    const int other = 1 - c.column;
    const double moved = fader(c.column)->sc_value - before[c.column];
    ASSERT_LT(moved, -0.01) << "the dragged fader went down";
    EXPECT_LT(s->volumeFactor[c.column], gains[c.column]);
    if (c.linked) {
      EXPECT_NEAR(fader(other)->sc_value - before[other], moved, 1e-9) << "the other moved as far";
      EXPECT_NEAR(s->volumeFactor[other], std::pow(10.0, FaderPositionToDb(fader(other)->sc_value) / 20.0), 1e-5);
      EXPECT_LT(s->volumeFactor[other], gains[other]) << "and its side with it";
    } else {
      EXPECT_EQ(fader(other)->sc_value, before[other]) << "the other stayed";
      EXPECT_EQ(s->volumeFactor[other], gains[other]);
    }
  }
  // Undo: the last drag, then the click that linked them again.
  (void)UndoProjektStep(p, 0);
  (void)UndoProjektStep(p, 0);
  s = GetMasterMixState(p, true);
  (void)RefreshMasterFaders(p);
  EXPECT_FALSE(s->flags & kMasterFadersLinked) << "Undo takes the link back";
  EXPECT_EQ(link->sc_variant, 0);
  const double right = fader(1)->sc_value;
  drag(0, 30);
  EXPECT_EQ(fader(1)->sc_value, right) << "and the faders are apart again";
  CloseProjectMixerFrame();
}


TEST_F(MixerMasterTest, TheOutputLabelNumbersPairsAndShortensLongNames) {
  struct Case {
    int index;
    const char* name;
    const char* want;
  } cases[] = {
      {0, "ABCDEFGHIJKLMNOPQRS123456", "1:ABCDEFGHI...123456"},  // 25 characters
      {3, "Speakers", "7:Speakers"},
      {1, "ABCDEFGHIJKLMNOPQR", "3:ABCDEFGHIJKLMNOPQR"},  // 18 stay whole
      {-1, "x", "???"},
      {-2, "x", "-------"},
  };
  for (const Case& c : cases) {
    char text[160];
    FormatMasterOutputLabel(c.index, c.name, text, sizeof text);
    EXPECT_STREQ(text, c.want) << c.index;
  }
}

TEST_F(MixerMasterTest, AFlatMasterEqAtTheCentreIsBypassedAndItsLampGoesOut) {
  ProjektInfo* p = Arr(1);
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->flags & kMasterEqBypassed) << "a new master starts with its EQ off";
  struct Case {
    double position;
    uint32_t options;
    bool bypassed, lamp;
  } cases[] = {
      {0.75, 0, false, true},                        // +10 dB
      {0.5, 0, true, false},                         // back to the centre, all flat
      {0.25, kStripOptionEqLampStays, false, true},  // -10 dB
      {0.5, kStripOptionEqLampStays, true, true},    // flat: bypassed, the lamp stays by option
  };
  for (const Case& c : cases) {
    const bool lamp = SetMasterEqGainFromKnob(p, 1, c.position, c.options);
    EXPECT_EQ((s->flags & kMasterEqBypassed) != 0, c.bypassed) << c.position;
    EXPECT_EQ(lamp, c.lamp) << c.position;
  }
  // A band that still has a gain keeps the EQ in when another comes back.
  SetMasterEqGainFromKnob(p, 0, 0.9, 0);
  SetMasterEqGainFromKnob(p, 1, 0.6, 0);
  SetMasterEqGainFromKnob(p, 1, 0.5, 0);
  EXPECT_FALSE(s->flags & kMasterEqBypassed);
  EXPECT_NEAR(MasterEqKnobToGain(0.9), 16.0, 1e-9);
  EXPECT_NEAR(MasterEqKnobToFrequency(1.0, 44100), 22049.0, 1e-9) << "at most half the rate less 1";
  EXPECT_NEAR(MasterEqKnobToFrequency(0.5, 44100), std::pow(10.0, 2.7), 1e-6);
}

// Before, an edit of the master EQ reached the mix only at the next play:
// the running bands were made once when play was prepared.
TEST_F(MixerMasterTest, AMasterEqEditIsHeardAtTheNextBlockWhileTheSectionPlays) {
  ProjektInfo* p = Arr(1);
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  PrepareMasterSection(s, 44100);
  SetPlayingMasterSection(s);
  auto block = [] {
    std::vector<float> v(2 * 512);
    for (size_t i = 0; i < 512; ++i) v[2 * i] = v[2 * i + 1] = static_cast<float>(0.25 * std::sin(i * 0.05));
    return v;
  };
  const std::vector<float> dry = block();
  std::vector<float> v = dry;
  ProcessMasterFxSlot(kSlotEqualizer, reinterpret_cast<uint8_t*>(v.data()), static_cast<int32_t>(v.size() * 4), 2);
  EXPECT_EQ(v, dry) << "flat and bypassed";

  // +20 dB on the first band, moved to the block's tone (about 351 Hz).
  SetMasterEqFrequencyFromKnob(p, 0, (std::log10(351.0) - 1) / 3.4, 0);
  ASSERT_TRUE(SetMasterEqGainFromKnob(p, 0, 1.0, 0));
  v = dry;
  ProcessMasterFxSlot(kSlotEqualizer, reinterpret_cast<uint8_t*>(v.data()), static_cast<int32_t>(v.size() * 4), 2);
  double dryEnergy = 0, wetEnergy = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    dryEnergy += dry[i] * dry[i];
    wetEnergy += v[i] * v[i];
  }
  EXPECT_GT(wetEnergy, dryEnergy * 2) << "the boost plays in the block after the edit";

  // Back at the centre the EQ is bypassed again and the block passes.
  SetMasterEqGainFromKnob(p, 0, 0.5, 0);
  v = dry;
  ProcessMasterFxSlot(kSlotEqualizer, reinterpret_cast<uint8_t*>(v.data()), static_cast<int32_t>(v.size() * 4), 2);
  EXPECT_EQ(v, dry);
}

// The audio thread runs blocks while the user interface turns all four
// master EQ bands between two settings: every block runs one whole set,
// never bands of both.
TEST_F(MixerMasterTest, TheMasterEqIsTakenWholeByTheAudioThreadWhileItIsEdited) {
  ProjektInfo* p = Arr(1);
  MasterMixState* s = GetMasterMixState(p, true);
  ASSERT_NE(s, nullptr);
  PrepareMasterSection(s, 44100);
  SetPlayingMasterSection(s);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, sawLow{0}, sawHigh{0};
  std::thread audio([&] {
    std::vector<float> block(2 * 64, 0.1f);
    while (!stop.load()) {
      ProcessMasterFxSlot(kSlotEqualizer, reinterpret_cast<uint8_t*>(block.data()), 64 * 8, 2);
      const float g0 = s->runEq.bands[0].gain;
      bool same = true;
      for (int b = 1; b < 4; ++b) same = same && s->runEq.bands[b].gain == g0;
      if (!same) ++torn;
      if (g0 == -6.0f) ++sawLow;
      if (g0 == 6.0f) ++sawHigh;
    }
  });
  for (int round = 0; round < 400; ++round) {
    // One edit of all four bands at once (a reset, a cancelled EQ dialog).
    const float gain = (round % 2) ? 6.0f : -6.0f;
    for (MixEqBand& band : s->eq) std::memcpy(&band.w[0], &gain, sizeof gain);
    s->flags &= ~kMasterEqBypassed;
    if (PublishMasterEq(s, 44100) != 2) {
      ADD_FAILURE() << "not handed to the playing section";
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  audio.join();
  SetPlayingMasterSection(nullptr);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(sawLow.load() + sawHigh.load(), 0) << "the edits reached the playing section";
}

TEST_F(MixerMasterTest, TheMeterScalesHaveTheirOversAndFullScaleWhereTheLevelsNeedThem) {
  struct Case {
    double scale;
    int count, lowestOver, fullScaleEntry;
    int32_t lowestOverLevel;
  } cases[] = {
      {1.0, 40, 33, 32, 37448},
      {0.5, 20, 17, 16, 43689},
  };
  for (const Case& c : cases) {
    PeakMeter m{};
    InitMeterSegments(&m, 10, 8, 100, 200, 0, c.scale);
    EXPECT_EQ(m.segmentCount, c.count);
    EXPECT_EQ(MixerMeterThreshold(&m, c.count - 1), 65534) << "the clip segment";
    EXPECT_EQ(MixerMeterThreshold(&m, c.lowestOver), c.lowestOverLevel);
    EXPECT_EQ(MixerMeterThreshold(&m, c.fullScaleEntry), 32767);
    EXPECT_EQ(MixerMeterThreshold(&m, 0), 0);
    for (int k = 1; k < c.count; ++k)
      EXPECT_GT(MixerMeterThreshold(&m, k), MixerMeterThreshold(&m, k - 1)) << "rising, entry " << k;
    // The fader scale: the segment halfway to full scale stands at the
    // fader's level of that position.
    const int half = c.fullScaleEntry / 2;
    const double db = FaderPositionToDb(static_cast<double>(half) / c.fullScaleEntry * DbToFaderPosition(0));
    EXPECT_NEAR(MixerMeterThreshold(&m, half), 32768.0 * std::pow(10.0, db / 20.0), 1.0);
    // Stacked from the top, inset by one pixel.
    EXPECT_EQ(m.segments[c.count - 1].top, 100);
    EXPECT_EQ(m.segments[0].bottom, 100 + c.count * (200 / c.count));
    EXPECT_EQ(m.segments[0].left, 11);
    EXPECT_EQ(m.segments[0].right, 17);
    EXPECT_EQ(m.segments[c.count - 1].litColour, 0x0000FFu);
  }
  PeakMeter m{};
  InitMeterSegments(&m, 0, 4, 0, 40, 0x10, 1.0, 2);
  EXPECT_EQ(m.segments[39].litColour, 0x6400C8u) << "the float engine's clip colour";
  EXPECT_EQ(m.segments[0].right, 4) << "a narrow meter keeps its edges";
}

TEST_F(MixerMasterTest, FullScaleLightsItsSegmentAndClipsWhileOneBelowDoesNot) {
  struct Case {
    int32_t level;
    bool clip;
    int highestLit;
  } cases[] = {
      {32767, true, 32}, {32766, false, 31}, {37448, true, 33}, {37447, true, 32}, {70000, true, 39}, {0, false, 0},
  };
  for (const Case& c : cases) {
    PeakMeter m{};
    InitMeterSegments(&m, 0, 8, 0, 200, 0);
    UpdateMixerMeterRecord(&m, c.level, 1000);
    EXPECT_EQ((m.flags & kMeterClipSeen) != 0, c.clip) << c.level;
    const double value = MixerMeterValue(&m);
    EXPECT_GE(value, c.highestLit / 39.0 - 1e-12) << c.level;
    EXPECT_LT(value, (c.highestLit + 1) / 39.0 + 1e-12) << c.level;
    if (c.level > 0) {
      EXPECT_NEAR(MixerMeterHoldValue(&m), c.highestLit / 39.0, 1e-12) << c.level;
    }
  }
}

TEST_F(MixerMasterTest, APeakHoldsItsFirst100MsThenFallsWithA333MsConstant) {
  struct Case {
    const char* what;
    std::vector<int> decayTimes;  // after a peak of 20000 at 1000 ms
    double want;
  } cases[] = {
      {"within the hold", {1050}, 20000},
      {"one update later than the hold", {1200}, 20000 * std::exp(-100 / 333.0)},
      {"a first update in the hold, then one after", {1050, 1200}, 20000 * std::exp(-150 / 333.0)},
      {"a second later", {2000}, 20000 * std::exp(-900 / 333.0)},
  };
  for (const Case& c : cases) {
    PeakMeter m{};
    InitMeterSegments(&m, 0, 8, 0, 200, 0);
    UpdateMixerMeterRecord(&m, 20000, 1000);
    for (int t : c.decayTimes) UpdateMixerMeterRecord(&m, -1, t);
    EXPECT_NEAR(m.peak, c.want, 1.0) << c.what;
  }
  PeakMeter m{};
  InitMeterSegments(&m, 0, 8, 0, 200, 0);
  UpdateMixerMeterRecord(&m, 20000, 1000);
  UpdateMixerMeterRecord(&m, 15000, 1500);
  EXPECT_EQ(m.peak, 15000) << "never below the level fed";
}

TEST_F(MixerMasterTest, LevelsReachTheirMetersAndTheTimerDrawsOnlyWhatChanged) {
  ProjektInfo* p = Arr(3);
  Track(p, 0)->si_Channels = 2;
  Track(p, 1)->si_Channels = 1;
  Track(p, 2)->si_Channels = 1;
  Track(p, 2)->si_Flags |= 0x1000;  // played from the right channel
  MixerMeterSet* set = GetMixerMeterSet(p, true);
  ASSERT_NE(set, nullptr);
  SyncMixerMeterTracks(*set, p);
  ASSERT_EQ(set->tracks.size(), 3u);
  int now = 1000;
  SetMixerMeterClock([&] { return now; });
  InstallMixerMeterFeed();

  // Through the playback's feed, as the play-position timer hands it on.
  FeedTrackMeters(p, 0, 10000, 20000, now);
  FeedTrackMeters(p, 1, 10000, 20000, now);
  FeedTrackMeters(p, 2, 10000, 20000, now);
  FeedTrackMeters(p, -1, 30000, 5000, now);
  EXPECT_EQ(GetTrackMeter(*set, 0, 0)->peak, 10000);
  EXPECT_EQ(GetTrackMeter(*set, 0, 1)->peak, 20000) << "stereo: each channel its own";
  EXPECT_EQ(GetTrackMeter(*set, 1, 0)->peak, 10000);
  EXPECT_EQ(GetTrackMeter(*set, 1, 1)->peak, 10000) << "mono: the same level on both";
  EXPECT_EQ(GetTrackMeter(*set, 2, 1)->peak, 20000) << "a right-channel track shows the right level";
  EXPECT_EQ(GetMasterMeter(*set, 0)->peak, 30000);
  EXPECT_EQ(GetMasterMeter(*set, 1)->peak, 5000);

  EXPECT_EQ(UpdateMixerMeters(*set, 0, 0, 2, false, false, false, 0), 0) << "nothing plays";
  const int first = UpdateMixerMeters(*set, 1, 0, 2, false, false, false, 0);
  EXPECT_EQ(first, 8) << "six track meters and two master meters";
  EXPECT_GT(set->tracks[0].channel[1].value, set->tracks[0].channel[0].value);
  EXPECT_EQ(UpdateMixerMeters(*set, 1, 0, 2, false, false, false, 0), 0) << "the same time: nothing changed";
  now += 2000;
  EXPECT_EQ(UpdateMixerMeters(*set, 1, 0, 2, false, false, false, 0), 8) << "the levels fall";
  EXPECT_LT(set->tracks[0].channel[1].value, 0.2);
  EXPECT_GT(set->tracks[0].channel[1].hold, 0.5) << "the hold mark stays up";

  // A hidden strip is not fed; the surround master takes its own meters.
  set->tracks[1].shown = false;
  FeedMixerMeter(*set, 1, 30000, 30000, now);
  EXPECT_LT(GetTrackMeter(*set, 1, 0)->peak, 30000);
  set->surroundShown = true;
  FeedMixerMeter(*set, kMeterMasterCentre, 111, 222, now);
  FeedMixerMeter(*set, kMeterMasterRear, 333, 444, now);
  EXPECT_EQ(GetMasterMeter(*set, 2)->peak, 222);
  EXPECT_EQ(GetMasterMeter(*set, 3)->peak, 333);
  EXPECT_EQ(GetMasterMeter(*set, 4)->peak, 444);

  ResetMixerMeters(*set, true);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(GetMasterMeter(*set, k)->peak, 0);
  EXPECT_EQ(set->tracks[0].channel[1].hold, 0.0);
  EXPECT_FALSE(set->tracks[0].channel[0].clip);
}

// A track with no output (its 0x80000) is rendered and metered as any
// other: its strip's meters take its level and fall on the playback timer,
// and it does not look monitored. Only an armed track whose input is heard
// while the inputs are monitored is left to the record group; an armed
// track plays back as any other until then.
TEST_F(MixerMasterTest, ATrackWithoutOutputMetersAsItPlaysAndOnlyAHeardInputLooksMonitored) {
  const struct {
    const char* what;
    uint32_t mixFlags;
    bool monitoring;  // the inputs are monitored
    bool monitored;
    bool falls;       // on the playback timer
  } cases[] = {
      {"a playing track", 0, false, false, true},
      {"a track without output", kTrackNoOutput, false, false, true},
      {"without output while the inputs are monitored", kTrackNoOutput, true, false, true},
      {"an armed track, inputs not monitored", kTrackArmed, false, false, true},
      {"an armed track whose input is heard", kTrackArmed, true, true, false},
  };
  ProjektInfo* p = Arr(1);
  SampleInfo* t = Track(p, 0);
  t->si_Channels = 2;
  MixerMeterSet* set = GetMixerMeterSet(p, true);
  ASSERT_NE(set, nullptr);
  int now = 1000;
  SetMixerMeterClock([&] { return now; });
  InstallMixerMeterFeed();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t->si_MixFlags = c.mixFlags;
    RecordState().MonitorDevicesOpen = c.monitoring ? 1 : 0;
    RecordState().LevelMonitorOn = c.monitoring ? 1 : 0;
    SyncMixerMeterTracks(*set, p);
    ResetMixerMeters(*set, true);
    EXPECT_EQ(set->tracks[0].monitored, c.monitored);
    FeedTrackMeters(p, 0, 20000, 20000, now);
    EXPECT_EQ(GetTrackMeter(*set, 0, 0)->peak, 20000) << "its level reaches its meter";
    // Its control shows it in the pass of its group.
    (void)UpdateMixerMeters(*set, c.monitored ? 0 : 1, 0, 0, true, false, c.monitored, now += 30);
    EXPECT_EQ(set->tracks[0].channel[0].monitored, c.monitored) << "as its control shows it";
    (void)UpdateMixerMeters(*set, 1, 0, 0, true, false, false, now += 2000);
    EXPECT_EQ(GetTrackMeter(*set, 0, 0)->peak < 2000, c.falls) << GetTrackMeter(*set, 0, 0)->peak;
  }
  RecordState().MonitorDevicesOpen = 0;
  RecordState().LevelMonitorOn = 0;
}

TEST_F(MixerMasterTest, AScaledDownWindowPaintsOnlyTheSegmentsThatChange) {
  MixerMeterSet set;
  set.scaleX = set.scaleY = 0.75;
  set.tracks.resize(1);
  for (MixerMeterChannel& c : set.tracks[0].channel) InitMeterSegments(&c.record, 0, 8, 0, 200, 0, set.scaleY);
  std::vector<uint32_t> painted;
  set.painter = [&](int, int, int, int, uint32_t colour) { painted.push_back(colour); };
  FeedMixerMeter(set, 0, 32767, 0, 1000);
  UpdateMixerMeters(set, 1, 0, 0, true, false, false, 1000);
  EXPECT_EQ(painted.size(), 40u) << "the first pass paints every segment of both meters";
  painted.clear();
  UpdateMixerMeters(set, 1, 0, 0, true, false, false, 1010);
  EXPECT_TRUE(painted.empty()) << "nothing changed within the hold";
  FeedMixerMeter(set, 0, 0, 0, 1020);
  UpdateMixerMeters(set, 1, 0, 0, true, false, false, 4000);
  // The left meter fell from full scale: its segments 1..16 darken except
  // the hold segment, which stays lit.
  EXPECT_EQ(painted.size(), 15u);
  for (uint32_t c : painted) EXPECT_TRUE(c == 0x404040u || c == 0x808080u) << std::hex << c;
}

TEST_F(MixerMasterTest, ThePeakDisplaysShowTheHoldAndMinus100AfterAReset) {
  struct Case {
    double db;
    const char* want;
  } cases[] = {{-3.04, "-3.0"}, {0.0, "0.0"}, {-99.0, "-99.0"}, {-99.5, "-100"}, {-100.0, "-100"}, {1.25, "1.2"}};
  for (const Case& c : cases) {
    char text[16];
    FormatPeakDisplay(c.db, text, sizeof text);
    EXPECT_STREQ(text, c.want) << c.db;
  }
  UpdatePeakHold(32767, 3277, nullptr, 0);
  char left[16], right[16];
  MasterPeakDisplayTexts(left, right);
  EXPECT_STREQ(left, "0.0");
  EXPECT_STREQ(right, "-20.0");
  MixerMeterSet set;
  ResetAllPeaks(set);
  MasterPeakDisplayTexts(left, right);
  EXPECT_STREQ(left, "-100");
  EXPECT_STREQ(right, "-100");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The master section as the mixer window holds it: its faders set the
// master gains the mix applies, its meters follow the fed levels on the
// timer and are reset once play stops, and the peak displays show the
// master peak hold.
TEST_F(MixerMasterTest, TheMixersMasterFadersSetTheGainsAndItsMetersResetAfterPlay) {
  ProjektInfo* p = Arr(2);
  ProjectMixer* m = CreateProjectMixer(p);
  ASSERT_NE(m, nullptr);
  MasterMixState* s = GetMasterMixState(p, false);
  ASSERT_NE(s, nullptr);
  SctrlControl* left = SctrlFindControl(&m->window, 210, kSctrlNoTrack, 0);
  SctrlControl* right = SctrlFindControl(&m->window, 210, kSctrlNoTrack, 1);
  ASSERT_TRUE(left && right);
  EXPECT_NEAR(SctrlAsSlider(left)->sc_value, DbToFaderPosition(0), 1e-9) << "unity";
  EXPECT_GE(left->sc_rect.left, m->master.sc_rect.left) << "inside the master group";
  SctrlSetValue(left, DbToFaderPosition(-6.0), SCTRL_SET_NOTIFY);
  EXPECT_NEAR(s->volumeFactor[0], std::pow(10.0, -6.0 / 20), 1e-5);
  EXPECT_EQ(s->volumeFactor[1], 1.0f) << "the right fader is its own";

  MixerMeterSet* set = GetMixerMeterSet(p, false);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->tracks.size(), 2u);
  SctrlControl* meter = SctrlFindControl(&m->window, 221, kSctrlNoTrack, 0);
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(set->master[0].record.segments[39].top, meter->sc_rect.top) << "laid out over its control";
  int now = 5000;
  FeedTrackMeters(p, -1, 20000, 10000, now);
  UpdatePeakHold(16384, 3277, nullptr, 0);
  EXPECT_GT(TickMixerMeters(m, true, now + 30), 0);
  EXPECT_GT(set->master[0].value, 0.5);
  SctrlControl* display = SctrlFindControl(&m->window, 223, kSctrlNoTrack, 1);
  ASSERT_NE(display, nullptr);
  EXPECT_STREQ(display->sc_text, "-20.0");
  EXPECT_EQ(TickMixerMeters(m, false, now + 60), 1) << "play stopped: reset once";
  EXPECT_EQ(set->master[0].record.peak, 0);
  EXPECT_EQ(set->master[0].value, 0.0);
  EXPECT_EQ(TickMixerMeters(m, false, now + 90), 0);
  DestroyProjectMixer(p);
  EXPECT_EQ(GetMixerMeterSet(p, false), nullptr) << "the meters go with the mixer";
}

// The master's meters go where the master goes: its segments are painted
// over the meter controls after the strips are hidden, the console is
// narrowed to one column or widened again, not where the section was built.
TEST_F(MixerMasterTest, TheMasterMetersPaintWhereTheMasterStandsAfterItMoved) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  const struct {
    const char* what;
    void (*act)(ProjektInfo* p, ProjectMixer* m);
  } cases[] = {
      {"no strip shown", [](ProjektInfo* p, ProjectMixer*) { (void)ShowMixerStripArea(p, true); }},
      {"no strip shown, then shown again",
       [](ProjektInfo* p, ProjectMixer*) {
         (void)ShowMixerStripArea(p, true);
         (void)ShowMixerStripArea(p, false);
       }},
      {"narrowed to one column",
       [](ProjektInfo*, ProjectMixer* m) {
         (void)FitMixerToWidth(m, m->window.sc_width - m->area.sc_width + GetMixerLayout().track_width);
       }},
      {"the master hidden and shown",
       [](ProjektInfo* p, ProjectMixer*) {
         (void)ShowMasterSection(p, true);
         (void)ShowMasterSection(p, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetMixerPlacement();
    ProjektInfo* p = Arr(4);
    HWND frame = OpenProjectMixerFrame(p, skin, nullptr);
    ASSERT_NE(frame, nullptr);
    ProjectMixer* m = GetProjectMixer(p);
    ASSERT_NE(m, nullptr);
    (void)ui::testing::Snapshot(frame);
    const int masterBefore = m->master.sc_rect.left;
    c.act(p, m);
    ui::testing::Pump();
    (void)ui::testing::Snapshot(frame);
    MixerMeterSet* set = GetMixerMeterSet(p, false);
    ASSERT_NE(set, nullptr);
    for (int column = 0; column < 2; ++column) {
      SCOPED_TRACE(column);
      SctrlControl* meter = SctrlFindControl(&m->window, 221, kSctrlNoTrack, column);
      ASSERT_NE(meter, nullptr);
      const PeakMeter& record = set->master[column].record;
      EXPECT_EQ(record.left, meter->sc_rect.left) << "the master stood at " << masterBefore << ", now at "
                                                  << m->master.sc_rect.left;
      EXPECT_GE(record.segments[0].left, meter->sc_rect.left);
      EXPECT_LE(record.segments[0].right, meter->sc_rect.right);
      EXPECT_EQ(record.segments[kMixerMeterSegments - 1].top, meter->sc_rect.top);
    }
    CloseProjectMixerFrame();
    DestroyProjectMixer(p);
  }
}

TEST_F(MixerMasterTest, EachMasterFaderIsDraggedByTheMouseOnItsOwn) {
  ProjektInfo* p = Arr(2);
  ProjectMixer* m = CreateProjectMixer(p);
  ASSERT_NE(m, nullptr);
  MasterMixState* s = GetMasterMixState(p, false);
  for (int column : {0, 1}) {
    auto* fader = SctrlAsSlider(SctrlFindControl(&m->window, 210, kSctrlNoTrack, column));
    ASSERT_NE(fader, nullptr);
    const int travel = fader->sc_height - fader->sc_geom[2];
    const int thumbTop = fader->sc_rect.top + int(travel * (1 - fader->sc_value));
    const int x = fader->sc_rect.left + 5, y = thumbTop + 5;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0)) << column;
    SctrlHandleMouse(&m->window, x, y + travel / 4, SCTRL_EV_MOVE, 0);
    SctrlHandleMouse(&m->window, x, y + travel / 4, SCTRL_EV_LUP, 0);
    EXPECT_LT(s->volumeFactor[column], 0.9f) << column;
    EXPECT_NEAR(s->volumeFactor[column], std::pow(10.0, FaderPositionToDb(fader->sc_value) / 20), 1e-5) << column;
  }
  DestroyProjectMixer(p);
}

}  // namespace
}  // namespace rx
