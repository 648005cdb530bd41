// The mixer's head and tail panels, the strip area shown and hidden, the
// stereo and mono resets, the strip labels a refresh writes, the automation
// follow, and the descriptions of controls, whose language texts are used
// as formats only when their conversions fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/undo.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/services/settings_flags.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/control_descriptions.h"
#include "io/mixer/head_tail_sections.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_messages.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_refresh.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_eq.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/track_switches.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

// Fixture for the mixer tests. The layout and the automation follow are reached through free
// functions that take no project, so state from one test would carry into the next. SetUp
// therefore resets both, and TearDown takes out the callbacks a test may have installed.
class MixerTextsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    ResetAutomationFollow();
  }
  void TearDown() override {
    SetDescriptionStrings(nullptr);
    // The message hooks of these tests capture locals of the test body by reference. Those locals
    // are gone once the body returns, so the hooks must not outlive the test.
    SetMixerMessageHooks({});
    SetAutomationEnvelopes({});
    ProjectTest::TearDown();
  }
  // Walks the project's track list from its first entry; the index counts from 0. Past the end it
  // returns nullptr, and the tests use the result mostly without a check, so ask only for tracks
  // the arrangement was built with.
  static SampleInfo* Track(ProjektInfo* p, int index) {
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i)
      if (i == index) return t;
    return nullptr;
  }
  // Keeps the order of the panel items, so comparing the result with a list of ids checks the
  // order on the panel as well as the set.
  static std::vector<int> Ids(const std::vector<PanelItem>& items) {
    std::vector<int> ids;
    for (const PanelItem& i : items) ids.push_back(i.id);
    return ids;
  }
};

TEST_F(MixerTextsTest, HidingAndShowingTheStripAreaMovesBySkinColumns) {
  // The counts are the strips now visible, the number saved by the last hide, and the strips there
  // are. Deltas are whole columns of 60: hiding rounds the columns down and showing rounds them
  // up. Five strips at two per column give 5/2 = 2 columns, -120, when hidden, and 3 columns,
  // +180, when shown again.
  struct Case {
    const char* what;
    StripAreaCounts counts;
    bool hide;
    int perColumn;
    bool settled;
    int wantDelta, wantVisible;
  } cases[] = {
      {"hide 5, two per column", {5, 0, 12}, true, 2, true, -2 * 60, 0},
      {"show them again", {0, 5, 12}, false, 2, true, 3 * 60, 5},
      {"hide 5, one per column", {5, 0, 12}, true, 1, true, -5 * 60, 0},
      {"nothing to hide", {0, 5, 12}, true, 2, true, 0, 0},
      {"nothing to show", {4, 0, 12}, false, 2, true, 0, 4},
      {"no saved count: the shown strips, at most 8", {0, 0, 12}, false, 2, true, 4 * 60, 8},
      {"fewer shown than saved", {0, 6, 3}, false, 1, true, 3 * 60, 3},
      {"a saved count above 8 with enough strips stays", {0, 10, 12}, false, 2, true, 5 * 60, 10},
      {"an arrangement being built keeps its saved count", {0, 6, 3}, false, 1, false, 6 * 60, 6},
  };
  for (const Case& c : cases) {
    // ShowStripArea changes the counts it is given, so each case works on a copy and the table
    // stays as written.
    StripAreaCounts n = c.counts;
    EXPECT_EQ(ShowStripArea(n, c.hide, c.perColumn, 60, c.settled), c.wantDelta) << c.what;
    EXPECT_EQ(n.visible, c.wantVisible) << c.what;
  }
  StripAreaCounts n{5, 0, 12};
  const int hidden = ShowStripArea(n, true, 2, 60, true);
  EXPECT_EQ(n.saved, 5);
  // The hide gives -120 and the show +180, so 60 is left over. Code that adds these deltas to a
  // width can't expect a hide and a show to cancel for an odd count.
  EXPECT_EQ(hidden + ShowStripArea(n, false, 2, 60, true), 60) << "a hide and a show of an odd count differ by one";
}

TEST_F(MixerTextsTest, TheSectionTogglesSitInTheHeadOrTheTailByTheSkin) {
  const std::vector<int> toggles = Ids(SectionToggleItems());
  // Order matters here: the vectors are compared element by element, not as sets.
  EXPECT_EQ(toggles, (std::vector<int>{421, 438, 422, 439, 429, 434, 442, 443}));
  auto contains = [](const std::vector<int>& ids, int id) { return std::count(ids.begin(), ids.end(), id) > 0; };
  const auto head = Ids(MixerHeadItems(0)), tail = Ids(MixerTailItems(0));
  EXPECT_EQ(head, (std::vector<int>{650, 651, 653, 652, 654, 655, 656}));
  EXPECT_TRUE(contains(tail, 421));
  EXPECT_EQ(tail.front(), 400) << "Play/Stop first";
  // One option bit moves the toggles from the tail to the head. Both ends are checked, so toggles
  // that showed up in both panels, or in neither, would fail.
  const auto head2 = Ids(MixerHeadItems(kWindowTogglesInHead)), tail2 = Ids(MixerTailItems(kWindowTogglesInHead));
  EXPECT_TRUE(contains(head2, 421) && contains(head2, 443));
  EXPECT_FALSE(contains(tail2, 421) || contains(tail2, 443));
  EXPECT_FALSE(contains(Ids(MixerTailItems(kWindowNoPlayButton)), 400));
  const auto items = MixerTailItems(0);
  // The column is part of the key because several items share an id, as the input dB buttons under
  // 412 do. A missing item gives a marker text, so the failure message says that nothing was
  // found.
  auto text = [&](int id, int column = 0) {
    for (const PanelItem& i : items)
      if (i.id == id && i.column == column) return i.text;
    return std::string("?none");
  };
  EXPECT_EQ(text(405), "Reset Stereo");
  EXPECT_EQ(text(406), "Reset Mono");
  EXPECT_EQ(text(412, 3), "-18 dB");
  double values[4];
  // The chosen column is returned and the four button values are written out with a single 1 in
  // that column: column 2 gives 0, 0, 1, 0. The array passed in must have room for four values.
  EXPECT_EQ(SelectInputAttenuation(2, values), 2);
  EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{0, 0, 1, 0})) << "radio buttons";
}

TEST_F(MixerTextsTest, ResetStereoPansMonoTracksLeftRightAndLinksThemInPairs) {
  ProjektInfo* p = Arrangement("arr", 4);
  MasterMixState* master = GetMasterMixState(p, true);
  ASSERT_NE(master, nullptr);
  // The master fader, flags, volume and pan start at values the reset doesn't produce, so a field
  // it skipped would show up below. 777 is simply a pan that is neither centre nor an end.
  master->volumeFactor[0] = 0.5f;
  for (int i = 0; i < 4; ++i) {
    SampleInfo* t = Track(p, i);
    t->si_Channels = 1;
    t->si_MixFlags |= 0x1 | 0x4;  // muted and soloed
    t->si_MixSettings.volume = 1000;
    t->si_MixSettings.pan = 777;
  }
  Track(p, 3)->si_TrackFlags |= kBusAux;
  // Tracks 0 and 2 each get a send to track 3, which was made an AUX bus just above. The third
  // argument lets FindAuxSend create the entry when the track has none yet.
  for (int i : {0, 2}) {
    ASSERT_NE(FindAuxSend(&Track(p, i)->si_MixSettings, 3, true, nullptr), nullptr) << i;
    AuxSendEntries(Track(p, i)->si_MixSettings.auxSends)[0].level = 1.0f;
  }
  const auto plan = ResetMixerStereo(p);
  ASSERT_EQ(plan.size(), 4u);
  // The pan word ends at 32767 on the right, as the knob, the output set-up
  // and the kernels know it; 32768 read as "not quite right" there.
  const int32_t wantPan[4] = {-32768, 32767, -32768, 32767};
  for (int i = 0; i < 4; ++i) {
    SampleInfo* t = Track(p, i);
    EXPECT_EQ(t->si_MixSettings.pan, wantPan[i]) << i;
    // The mask takes in the two bits set above, 0x1 and 0x4, and also 0x10, so neither mute nor
    // solo is left and 0x10 is clear as well.
    EXPECT_EQ(t->si_MixFlags & 0x15u, 0u) << i;
    EXPECT_EQ(t->si_MixSettings.volume, 0x7fff) << i;
    EXPECT_TRUE(plan[i].linked) << i;
    // All four tracks count as linked, but only the second of each pair, 1 and 3, carries the lit
    // link button. Code that draws the button must use linkButton and not linked.
    EXPECT_EQ(plan[i].linkButton, i == 1 || i == 3) << i;
    EXPECT_EQ(t->si_MixSettings.auxSends, nullptr) << i << ": a reset mix feeds no AUX bus";
  }
  EXPECT_EQ(FreeRetiredAuxSendLists(), 0);
  EXPECT_EQ(master->volumeFactor[0], 1.0f);
  EXPECT_TRUE(master->flags & kMasterFadersLinked);

  // "Reset Mono" swaps the roles: stereo tracks spread, mono ones centred.
  const auto mono = PlanStereoReset({2, 1, 2, 2}, true);
  EXPECT_EQ(mono[0].pan, 0.0);
  EXPECT_EQ(mono[1].pan, 0.5);
  EXPECT_FALSE(mono[1].linkButton);
  EXPECT_EQ(mono[3].pan, 1.0);
  EXPECT_TRUE(mono[3].linkButton);
  master->volumeFactor[0] = 0.5f;
  // The second argument asks for the mono variant and the third stands for multi-card mode. In
  // that mode the 0.5 on the master survives, while the link between the master faders is still
  // taken away.
  ResetMixerStereo(p, true, true);
  EXPECT_EQ(master->volumeFactor[0], 0.5f) << "multi-card mode keeps the master faders";
  EXPECT_FALSE(master->flags & kMasterFadersLinked);
  // A wave project has no master mix, so the reset returns an empty plan; callers that index the
  // plan by track must allow for that.
  EXPECT_TRUE(ResetMixerStereo(Wave("w", 100)).empty()) << "no master, nothing";
}

TEST_F(MixerTextsTest, TheResetQuestionCanBeTurnedOffForGood) {
  int asked = 0;
  // Written through the hook's out parameter as the state of the "show again" choice: 1 keeps the
  // question, 0 asks for it to be dropped.
  int answerShowAgain = 1;
  bool answer = false;
  // The hook stands in for the message box. It counts the calls, and that count is how the test
  // tells a yes from the user from a yes given without asking.
  SetMixerMessageHooks({nullptr, [&](int id, const char*, int* showAgain) {
                          EXPECT_EQ(id, kResetQuestion);
                          ++asked;
                          if (showAgain) *showAgain = answerShowAgain;
                          return answer;
                        }});
  // The flag word is passed by pointer, so this test uses a local one and leaves the program's
  // settings alone.
  uint32_t flags2 = 0;
  EXPECT_FALSE(ConfirmMixerReset(29, &flags2)) << "Cancel";
  EXPECT_EQ(flags2, 0u) << "a cancel never turns the question off";
  answer = true;
  answerShowAgain = 0;
  EXPECT_TRUE(ConfirmMixerReset(29, &flags2));
  EXPECT_EQ(flags2, kResetQuestionOff);
  // With kResetQuestionOff set in the word, the call returns true without reaching the hook, which
  // is why the count stays at 2 after three calls.
  EXPECT_TRUE(ConfirmMixerReset(29, &flags2));
  EXPECT_EQ(asked, 2) << "not asked again";
}

TEST_F(MixerTextsTest, TheStripLabelsShowTheOutputAndTheInputAsTheRefreshWritesThem) {
  // A pair counts from 0 and its channels from 1, so pair 2 reads 2*2+1 = 5 and 6. The pair the
  // master uses reads "StMast" instead, and a bus shows its name or, without one, its number. The
  // last input is the number of button pictures: state 2 needs three of them, so with one picture
  // the same label falls back to state 0.
  struct Case {
    const char* what;
    OutputLabelInput in;
    const char* text;
    int state;
    bool busLook;
  } cases[] = {
      {"pair 3 is the master's", {0, 3, true, 3, "", false, 3}, "StMast", 0, false},
      {"pair 2 beside a master on 3", {0, 2, true, 3, "", false, 3}, "   5 +  6", 2, false},
      {"a pair without a third picture", {0, 2, true, 3, "", false, 1}, "   5 +  6", 0, false},
      {"no master", {0, 0, false, 0, "", false, 3}, "   1 +  2", 2, false},
      {"a named bus, cut to 7", {4, 0, true, 0, "Drums bus", false, 2}, "Drums b", 1, false},
      {"an unnamed hidden bus", {12, 0, true, 0, "", true, 2}, "  12", 1, true},
  };
  for (const Case& c : cases) {
    const StripLabel l = MakeTrackOutputLabel(c.in);
    EXPECT_EQ(l.text, c.text) << c.what;
    EXPECT_EQ(l.stateIndex, c.state) << c.what;
    EXPECT_EQ(l.busLook, c.busLook) << c.what;
  }
  // The mode decides how a pair is written: 8 joins both channels with "m", 4 with "+", 1 gives
  // the first channel alone and 2 the second. Pair 2 therefore reads 5 in mode 1 and 6 in mode 2.
  // Mode 3 is none of these and gives an empty text.
  struct InCase {
    int mode, pair;
    const char* text;
  } inputs[] = {{8, 0, "   1 m  2"}, {4, 1, "   3 +  4"}, {1, 2, "   5"}, {2, 2, "   6"}, {3, 0, ""}};
  for (const InCase& c : inputs) EXPECT_EQ(MakeTrackInputLabel(c.mode, c.pair), c.text) << c.mode;

  // Knob positions run from 0 to 1, and a gain of 0 dB sits in the middle at 0.5. Frequencies and
  // qualities below the knob's range, such as 0.5 and 0.05 here, end at 0.0 and don't go negative.
  EXPECT_NEAR(EqGainKnobPosition(-20), 0.0, 1e-12);
  EXPECT_NEAR(EqGainKnobPosition(0), 0.5, 1e-12);
  EXPECT_NEAR(EqFrequencyKnobPosition(1000), 2 * 0.294117647, 1e-9);
  EXPECT_EQ(EqFrequencyKnobPosition(0.5), 0.0);
  EXPECT_NEAR(EqQualityKnobPosition(1.0), 0.5, 1e-12);
  EXPECT_EQ(EqQualityKnobPosition(0.05), 0.0);
  // A difference of 0.0000009 is ignored and one of 0.000001 is not. The refresh can thus leave a
  // knob alone when only rounding has moved its value.
  EXPECT_FALSE(EqKnobNeedsUpdate(0.5, 0.5000009));
  EXPECT_TRUE(EqKnobNeedsUpdate(0.5, 0.500001));
}

TEST_F(MixerTextsTest, HeldControlsWriteTheirEnvelopeAndOthersFollowIt) {
  std::vector<std::string> writes;
  double envelopeValue = 0.25;
  // The first callback reads an envelope: it writes the value at a position and returns true when
  // there is one. The second writes a word over a span from one position to another; here it only
  // records the call as "envelope:from-to=word".
  SetAutomationEnvelopes({[&](SampleInfo*, int, int64_t, double* v) {
                            *v = envelopeValue;
                            return true;
                          },
                          [&](SampleInfo*, int env, int64_t from, int64_t to, int32_t word) {
                            writes.push_back(std::to_string(env) + ":" + std::to_string(from) + "-" +
                                             std::to_string(to) + "=" + std::to_string(word));
                          }});
  SampleInfo track{};
  // Each entry holds the track, the envelope number, whether the user holds the control, and its
  // knob position. Held controls write their position to the envelope and the others read from it,
  // so the four entries cover both directions for volume and pan.
  std::vector<AutomatedControl> controls = {
      {&track, 0, true, DbToFaderPosition(0.0)},  // the fader the user holds at 0 dB
      {&track, 1, true, 0.25},                    // the pan knob held a quarter left of the centre
      {&track, 0, false, 0.2495},                 // within 0.001: stays
      {&track, 1, false, 0.9},                    // follows
  };
  // The result counts the controls that were moved, not the writes. Control 2 is 0.0005 away from
  // the envelope's 0.25 and stays, control 3 goes from 0.9 to 0.25, so the count is 1.
  EXPECT_EQ(FollowMixerAutomation(controls, 1000), 1);
  EXPECT_EQ(controls[2].position, 0.2495);
  EXPECT_EQ(controls[3].position, 0.25);
  ASSERT_EQ(writes.size(), 2u);
  // The fixture has reset the follow, so there is no earlier position and the first span starts
  // and ends at 1000. The volume word is the linear gain times 65535, less 32768: 0 dB gives
  // 32767.
  EXPECT_EQ(writes[0], "0:1000-1000=" + std::to_string(65535 - 32768));
  // The pan envelope runs against the knob: left is positive. A knob at 0.25 gives (1 - 2*0.25) *
  // 32768 = 16384, and the last check of this test goes the other way, from -16384 to 0.75.
  EXPECT_EQ(writes[1], "1:1000-1000=16384");
  writes.clear();
  // 0.6 is far from both free controls, so this time both follow. The span now begins where the
  // last call ended, which leaves no gap in the envelope between two refreshes.
  envelopeValue = 0.6;
  EXPECT_EQ(FollowMixerAutomation(controls, 1500), 2);
  EXPECT_EQ(writes[0].substr(0, 12), "0:1000-1500=") << "from the previous position on";
  EXPECT_EQ(LastAutomationPosition(), 1500);
  // Worked out: 10^(-6/20) is about 0.5012, times 65535 gives 32845 after the cast, less 32768
  // leaves 77. The cast comes before the subtraction, and that order decides the rounding.
  EXPECT_EQ(AutomationVolumeWord(-6.0), static_cast<int32_t>(65535 * std::pow(10.0, -0.3)) - 32768);
  EXPECT_NEAR(PanKnobFromEnvelope(-16384), 0.75, 1e-12);
}

TEST_F(MixerTextsTest, ADescriptionNamesTheTrackTheValueAndWhereTheSignalGoes) {
  auto control = [](int kind, int id, int track, int column, double value) {
    DescribedControl c;
    c.kind = kind;
    c.id = id;
    c.track = track;
    c.column = column;
    c.displayValue = value;
    return c;
  };
  // Track and column are counted from 0 inside the program and from 1 in the text, so track 2
  // reads "Track 3".
  EXPECT_EQ(DescribeMixerControl(control(SCTRL_FADER, 200, 2, 0, -6.0)), "Track 3 Volume: -6.000 dB");
  const std::string noAux = DescribeMixerControl(control(SCTRL_KNOB, 202, 0, 1, 0.0));
  // Without a routing callback there is no bus to name, and the text says so before a line break.
  // Only the beginning is compared.
  EXPECT_EQ(noAux.substr(0, 16), "Track 1  No AUX\n") << noAux;
  DescribedControl aux = control(SCTRL_KNOB, 202, 0, 1, -3.0);
  // The callback gives the name of the bus behind a column and whether the send is taken before
  // the fader. Column 1 answers true, which becomes "(Pre)" after the name.
  aux.routing.auxTarget = [](int column, std::string* name, bool* pre) {
    *name = "Reverb";
    *pre = column == 1;
    return true;
  };
  const std::string sent = DescribeMixerControl(aux);
  EXPECT_NE(sent.find(": -3.000 dB -> Reverb (Pre)\n\n"), std::string::npos) << sent;
  const std::string eq = DescribeMixerControl(control(SCTRL_KNOB, 352, 0, 9, 1.5));
  // Only the end of the text is compared here and in the next two checks: the column is turned
  // into a band or slot name in brackets at the end, whatever words stand before it.
  EXPECT_EQ(eq.substr(eq.size() - 11), " (C MidLow)") << eq;
  const std::string trackEq = DescribeMixerControl(control(SCTRL_KNOB, 203, 0, 3, 0.0));
  EXPECT_EQ(trackEq.substr(trackEq.size() - 10), " (MidHigh)") << trackEq;
  const std::string slot = DescribeMixerControl(control(SCTRL_BUTTON, 329, 0xffff, 2, 0));
  EXPECT_EQ(slot.substr(slot.size() - 4), " (3)") << slot;
  EXPECT_EQ(DescribeMixerControl(control(SCTRL_BUTTON, 302, 4, 0, 0)), "Track 5 Solo switch of track 5");
  EXPECT_EQ(DescribeMixerControl(control(SCTRL_PEAKMETER, 220, 0, 0, 0)), "") << "meters are not described";
  // An id with no description gives the bare kind, without even the track in front, although the
  // control has track 0.
  EXPECT_EQ(DescribeMixerControl(control(SCTRL_BUTTON, 9999, 0, 0, 0)), "Button") << "no row: the kind";
  DescribedControl name = control(SCTRL_BUTTON, 304, 0, 0, 0);
  name.trackName = "Vocals";
  EXPECT_NE(DescribeMixerControl(name).find("Vocals"), std::string::npos);
}

// Before, a language text used as a format was checked only for "%s": a
// text with "%n" or a number's conversion where a text goes read or wrote
// through arguments it did not have. A width or precision of nine digits
// made printf pad or build hundreds of megabytes for one tooltip.
TEST_F(MixerTextsTest, LanguageTextsAreFormatsOnlyWhenTheirConversionsFit) {
  // A format that doesn't fit its values is never run; it is copied as it stands and the values
  // are added after it, each behind a space. So "%s and %s" with one text gives "%s and %s a".
  // Numbers with decimals are then written with three of them, 1.5 as 1.500. A width of 10 is
  // accepted and a width of 100 is refused.
  struct Case {
    const char* format;
    std::vector<FormatValue> values;
    const char* want;
  } cases[] = {
      {"Track %d", {3}, "Track 3"},
      {"%d%n", {3}, "%d%n 3"},
      {"Track %s", {3}, "Track %s 3"},
      {"%s and %s", {std::string("a")}, "%s and %s a"},
      {"100%% of %d", {7}, "100% of 7"},
      {"%5.1f dB", {-6.04}, " -6.0 dB"},
      {"%ld:%s", {7, std::string("Out")}, "7:Out"},
      {"%p", {7}, "%p 7"},
      {"%", {7}, "% 7"},
      {"%100d", {7}, "%100d 7"},
      {"%.999999999f", {1.5}, "%.999999999f 1.500"},
      {"%999999999s", {std::string("Out")}, "%999999999s Out"},
      {"%10.2f", {1.5}, "      1.50"},
  };
  for (const Case& c : cases) {
    std::string got;
    // The values are passed as braced lists, which can't be made from a vector at run time, so
    // each length is spelled out. A new case with three values needs its own branch; without one,
    // got stays empty.
    switch (c.values.size()) {
      case 1: got = FormatChecked(c.format, {c.values[0]}); break;
      case 2: got = FormatChecked(c.format, {c.values[0], c.values[1]}); break;
    }
    EXPECT_EQ(got, c.want) << c.format;
  }
  const std::string longText(5000, 'x');
  // The limit holds on both ways to a long text: a format that is itself too long, and a short one
  // with a long value. The result is cut to exactly kDescriptionLimit characters.
  EXPECT_EQ(FormatChecked(longText + "%s", {longText}).size(), kDescriptionLimit);
  EXPECT_EQ(FormatChecked("%s", {longText}).size(), kDescriptionLimit);

  // A language library whose track text is "%d%n".
  SetDescriptionStrings([](int id, const char* fallback) { return id == 747 ? std::string("%d%n") : std::string(fallback); });
  DescribedControl c;
  c.kind = SCTRL_FADER;
  c.id = 200;
  c.track = 2;
  c.displayValue = -6.0;
  // Only the track's text is spoiled, and only that part falls back to text plus number. The rest
  // of the description, built from its own fallbacks, comes out as usual.
  EXPECT_EQ(DescribeMixerControl(c), "%d%n 3 Volume: -6.000 dB");
}

TEST_F(MixerTextsTest, AControlOfTheMixerIsDescribedWithItsTrackAndDisplayValue) {
  ProjektInfo* p = Arrangement("arr", 3);
  std::snprintf(Track(p, 1)->si_TrackName, sizeof Track(p, 1)->si_TrackName, "Bass");
  SctrlSlider fader;
  SctrlInitControl(&fader, SCTRL_FADER, 0, 0, 20, 100);
  SctrlSetId(&fader, 200, 1, 0);
  // The fader stores a position, not a level. The callback below turns it back into dB, so the
  // expected -6.000 appears only if the description goes through sc_to_display and doesn't print
  // sc_value.
  fader.sc_value = DbToFaderPosition(-6.0);
  fader.sc_to_display = [](SctrlControl* c, ProjektInfo*, int, int, float) {
    return FaderPositionToDb(static_cast<SctrlSlider*>(c)->sc_value);
  };
  EXPECT_EQ(DescribeMixerControl(&fader, p), "Track 2 Volume: -6.000 dB");
  SctrlButton name;
  SctrlInitControl(&name, SCTRL_BUTTON, 0, 0, 20, 20);
  // This button has no callback and no name set on it; "Bass" can only come from the project's
  // track 1, found by the track number given to SctrlSetId.
  SctrlSetId(&name, 304, 1, 0);
  EXPECT_NE(DescribeMixerControl(&name, p).find("Bass"), std::string::npos);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The tail's "Play/Stop" springs back: its click, told once on release with
// the state it sprang back to, plays the console's arrangement on the
// output device, and a second click stops it, as the space bar does.
TEST_F(MixerTextsTest, TheTailsPlayStopButtonPlaysAndStopsTheArrangementByTheMouse) {
  ui::testing::ResetEnvironment();
  audio::NullDeviceOptions o;
  // The output is a null device paced by a manual clock that this test never moves on, so no sound
  // hardware is needed and the second click comes while the first one's playback is still running.
  o.pacing = audio::WavePacing::kManual;
  o.clock = std::make_shared<audio::ManualWaveClock>();
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {}});
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 2, 44100, 441000);
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  // The clicks below send the centre of a control's rectangle as the window position without any
  // scaling, so the zoom mode is set to 0 first.
  m->window.sw_zoom_mode = 0;
  // The playback thread has to run before the first click, which expects playing to be set by the
  // time the mouse call returns.
  ASSERT_EQ(StartPlaybackThread(), 1);
  SctrlControl* c = SctrlFindControl(&m->tail, 400, kSctrlNoTrack, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->sc_text, "Play/Stop");
  // A press and a release at the middle of the button. An ASSERT inside the lambda leaves only the
  // lambda, not the test, so the checks after a click still run.
  auto click = [&] {
    Playback().spaceStarted = false;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
    EXPECT_EQ(c->sc_variant, 0) << "it sprang back";
  };
  click();
  EXPECT_EQ(Playback().playing.load(), 1) << "the click plays";
  EXPECT_EQ(GetPlaybackProject(), p);
  click();
  EXPECT_EQ(Playback().playing.load(), 0) << "a second click stops";
  // Taken down in the reverse order: the thread stops before the frame closes, and the device list
  // is emptied last.
  StopPlaybackThread();
  CloseProjectMixerFrame();
  audio::SetWaveDevices({});
}


// Before, the tail panel stayed empty: "Reset Stereo", "Reset Mono", "Peak
// Reset", the window-wide mute and the AUX reset were functions no button
// of the console reached.
TEST_F(MixerTextsTest, TheTailsButtonsResetAndSwitchTheMixFromTheConsole) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 4);
  // All four tracks start mono, muted and off centre, so pans, mutes, lamps and links each have
  // something to change when the reset runs.
  for (int i = 0; i < 4; ++i) {
    Track(p, i)->si_Channels = 1;
    Track(p, i)->si_MixSettings.pan = 777;
    Track(p, i)->si_MixFlags |= kTrackMute;
  }
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  GetMasterMixState(p, true)->volumeFactor[0] = 0.5f;
  int asked = 0;
  bool answer = false;
  // The settings flags belong to the program and not to the project. They are kept here and put
  // back at the end, and the "never ask" bit is cleared so that the first click does ask.
  const uint32_t flags2Before = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, false);
  SetMixerMessageHooks({nullptr, [&](int id, const char*, int* showAgain) {
                          EXPECT_EQ(id, kResetQuestion);
                          ++asked;
                          if (showAgain) *showAgain = 1;
                          return answer;
                        }});
  // The control is looked up in the tail, but the mouse event goes to the whole window: the
  // control's rectangle is already in window coordinates, and the window passes the click on.
  auto click = [&](int id) {
    SctrlControl* c = SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0);
    ASSERT_NE(c, nullptr) << id;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0)) << id;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  auto click301 = [&](int track) {
    SctrlControl* c = SctrlFindControl(&m->window, 301, track, 0);
    ASSERT_NE(c, nullptr);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  // Each item the tail's table lists for the current layout must have a control with the same id
  // and column, or a button would be missing from the panel.
  for (const PanelItem& item : MixerTailItems(GetMixerLayout().options1))
    EXPECT_NE(SctrlFindControl(&m->tail, item.id, kSctrlNoTrack, item.column), nullptr) << item.id;
  EXPECT_EQ(SctrlFindControl(&m->tail, 419, kSctrlNoTrack, 0)->sc_variant, 1) << "the tracks are muted";
  EXPECT_EQ(SctrlFindControl(&m->tail, 418, kSctrlNoTrack, 0)->sc_variant, 0) << "none is soloed";

  click(405);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Track(p, 1)->si_MixSettings.pan, 777) << "answered no: nothing reset";

  answer = true;
  click(405);
  EXPECT_EQ(asked, 2);
  const int32_t wantPan[4] = {-32768, 32767, -32768, 32767};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Track(p, i)->si_MixSettings.pan, wantPan[i]) << i;
    EXPECT_EQ(Track(p, i)->si_MixFlags & kTrackMute, 0u) << i;
    EXPECT_EQ(SctrlFindControl(&m->window, 301, i, 0)->sc_variant, 0) << i << ": the mute lamp follows";
    // The knob's right end is checked with a tolerance because the pan word stops at 32767: (32767
    // + 32768) / 65536 is just below 1.0.
    EXPECT_NEAR(SctrlAsSlider(SctrlFindControl(&m->window, 201, i, 0))->sc_value, i % 2 ? 1.0 : 0.0, 1e-4) << i;
  }
  EXPECT_EQ(SctrlFindControl(&m->tail, 419, kSctrlNoTrack, 0)->sc_variant, 0) << "no track muted any more";
  // The link flag is kept on the first track of a pair, while the lit link button, 300, is on the
  // second. That is why the flags are read from tracks 0 and 2 and the buttons from 1 and 3.
  EXPECT_NE(Track(p, 0)->si_MixSettings.flags & kMixStereoLink, 0u) << "tracks 1 and 2 linked";
  EXPECT_NE(Track(p, 2)->si_MixSettings.flags & kMixStereoLink, 0u) << "tracks 3 and 4 linked";
  EXPECT_EQ(SctrlFindControl(&m->window, 300, 1, 0)->sc_variant, 1);
  EXPECT_EQ(SctrlFindControl(&m->window, 300, 3, 0)->sc_variant, 1);
  EXPECT_GT(GetControlLinkGroup(p, 1, 201, 0, nullptr), 0) << "the pair's pans move together";
  EXPECT_NEAR(SctrlAsSlider(SctrlFindControl(&m->master, 210, kSctrlNoTrack, 0))->sc_value,
              MasterGainToFaderPosition(1.0f), 1e-9)
      << "the master fader shows unity";

  // "Reset Mono" centres the mono tracks and takes their links away; the
  // program's "Flags2" keeps the user's "never ask again".
  SetMixerMessageHooks({nullptr, [&](int, const char*, int* showAgain) {
                          ++asked;
                          if (showAgain) *showAgain = 0;
                          return true;
                        }});
  click(406);
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(SettingsFlag(2, kResetQuestionOff));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(p, i)->si_MixSettings.pan, 0) << i;
  EXPECT_EQ(Track(p, 0)->si_MixSettings.flags & kMixStereoLink, 0u);
  EXPECT_EQ(SctrlFindControl(&m->window, 300, 1, 0)->sc_variant, 0);
  // The pan is moved off centre again, so the 0 expected below shows that the second "Reset Mono"
  // really ran although nobody was asked.
  Track(p, 2)->si_MixSettings.pan = 5;
  GetMasterMixState(p, false)->volumeFactor[0] = 0.5f;
  // 424 switches "MultiCard" on for the one reset that follows and is clicked once more
  // afterwards, since the mode would otherwise stay on for the rest of the test.
  click(424);
  click(406);
  EXPECT_EQ(asked, 3) << "not asked again";
  EXPECT_EQ(Track(p, 2)->si_MixSettings.pan, 0);
  EXPECT_EQ(GetMasterMixState(p, false)->volumeFactor[0], 0.5f) << "MultiCard on keeps the master faders";
  click(424);

  MixerMeterSet* meters = GetMixerMeterSet(p, false);
  // The meter set is asked for with false and must still be found, so by now it already exists for
  // an open console.
  ASSERT_NE(meters, nullptr);
  meters->master[0].record.peak = 20000;
  click(410);
  EXPECT_EQ(meters->master[0].record.peak, 0) << "Peak Reset";

  // The window-wide mute: off with the set kept, then the set back.
  Track(p, 1)->si_MixFlags |= kTrackMute;
  // With a track muted, the first click clears the mutes and remembers which tracks had them; the
  // second gives them back to those tracks alone. Track 1 comes back muted and track 0, which was
  // not in the set, stays open.
  click(419);
  EXPECT_EQ(Track(p, 1)->si_MixFlags & kTrackMute, 0u);
  EXPECT_EQ(SctrlFindControl(&m->tail, 419, kSctrlNoTrack, 0)->sc_variant, 0) << "no track muted";
  click(419);
  EXPECT_NE(Track(p, 1)->si_MixFlags & kTrackMute, 0u) << "the kept set came back";
  EXPECT_EQ(Track(p, 0)->si_MixFlags & kTrackMute, 0u);
  EXPECT_EQ(SctrlFindControl(&m->tail, 419, kSctrlNoTrack, 0)->sc_variant, 1) << "a track muted";
  EXPECT_EQ(SctrlFindControl(&m->window, 301, 1, 0)->sc_variant, 1) << "the strip's mute lamp follows";
  // The tail's lamp shows whether any track is muted, so it must also go out when the last mute is
  // taken away on a strip and not by the tail's own button.
  click301(1);
  EXPECT_EQ(Track(p, 1)->si_MixFlags & kTrackMute, 0u) << "the strip's mute";
  EXPECT_EQ(SctrlFindControl(&m->tail, 419, kSctrlNoTrack, 0)->sc_variant, 0) << "the strip's mute unlit the tail's";

  click(402);
  EXPECT_NE(GetMasterMixState(p, false)->flags & kMasterEffectsMuted, 0u) << "Mute FX";
  click(402);
  EXPECT_EQ(GetMasterMixState(p, false)->flags & kMasterEffectsMuted, 0u);

  Track(p, 3)->si_TrackFlags |= kBusAux;
  ASSERT_NE(FindAuxSend(&Track(p, 0)->si_MixSettings, 3, true, nullptr), nullptr);
  click(403);
  EXPECT_EQ(Track(p, 0)->si_MixSettings.auxSends, nullptr) << "Reset takes the sends away";
  SetSettingsFlags(2, flags2Before);
  CloseProjectMixerFrame();
  DestroyProjectMixer(p);
}

// Before, Undo after "Reset Stereo" or "Reset Mono" brought the pans and
// links back but not the AUX sends: the step's snapshot held no sends, so
// the tracks fed no bus any more after Undo.
TEST_F(MixerTextsTest, UndoAfterAConsoleResetBringsTheAuxSendsBack) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 4);
  Track(p, 3)->si_TrackFlags |= kBusAux;
  struct Send {
    int track;
    int32_t flags;
    float level;
  };
  // The three sends differ in flags and level: a plain one, one with the fader bit and one
  // switched off. An undo that brought back the levels but not the flags would fail on tracks 1
  // and 2.
  const Send sends[] = {{0, 0, 0.7f}, {1, kAuxSendFaderBit, 1.25f}, {2, kAuxSendOff, 0.4f}};
  for (const Send& sd : sends) {
    AuxSend* e = FindAuxSend(&Track(p, sd.track)->si_MixSettings, 3, true, nullptr);
    ASSERT_NE(e, nullptr);
    e->flags = sd.flags;
    e->level = sd.level;
    Track(p, sd.track)->si_MixSettings.pan = 777;
  }
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  (void)RefreshMixerFaders(p);
  const uint32_t flags2Before = GetSettingsFlags(2);
  // With the question switched off, each click on a reset button acts at once and the test needs
  // no message hook.
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  auto click = [&](int id) {
    SctrlControl* c = SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0);
    ASSERT_NE(c, nullptr) << id;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0)) << id;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  // Checks either that the three tracks have no send list at all, or that each has its send again
  // with target, flags, level and knob. A reset leaves a null list, not an empty one, so the
  // absent case must not look into it.
  auto expectSends = [&](bool present, const char* when) {
    SCOPED_TRACE(when);
    for (const Send& sd : sends) {
      const void* list = Track(p, sd.track)->si_MixSettings.auxSends;
      if (!present) {
        EXPECT_EQ(list, nullptr) << sd.track;
        continue;
      }
      ASSERT_GE(AuxSendCount(list), 1) << sd.track;
      const AuxSend& e = AuxSendEntries(list)[0];
      EXPECT_EQ(e.target, 3) << sd.track;
      EXPECT_EQ(e.flags, sd.flags) << sd.track;
      EXPECT_EQ(e.level, sd.level) << sd.track;
      SctrlSlider* knob = SctrlAsSlider(SctrlFindControl(&m->window, 202, sd.track, 0));
      ASSERT_NE(knob, nullptr) << sd.track;
      // The knob runs from 0 to 1 for levels from 0 to 2, so a send of 1.25 puts it at 0.625.
      EXPECT_NEAR(knob->sc_value, sd.level / 2, 1e-6) << sd.track << ": the knob shows the send";
    }
  };
  const struct {
    const char* what;
    int button;
    bool pans;  // the reset moves the pans too
  } resets[] = {{"Reset Stereo", 405, true}, {"Reset Mono", 406, true}, {"the AUX Reset", 403, false}};
  // Each round is reset, undo, redo, undo. The last undo is needed because the next reset must
  // again find sends to remove and pans at 777.
  for (const auto& r : resets) {
    SCOPED_TRACE(r.what);
    click(r.button);
    expectSends(false, "after the reset");
    (void)UndoProjektStep(p, 0);
    expectSends(true, "after Undo");
    EXPECT_EQ(Track(p, 1)->si_MixSettings.pan, 777) << "the pans come back with them";
    (void)RedoProjektStep(p);
    expectSends(false, "after Redo");
    // The AUX reset leaves the pans at 777, so only the two mixer resets are expected to move them
    // again on Redo.
    if (r.pans) {
      EXPECT_NE(Track(p, 1)->si_MixSettings.pan, 777);
    }
    (void)UndoProjektStep(p, 0);
    expectSends(true, "undone again for the next reset");
  }
  SetSettingsFlags(2, flags2Before);
  CloseProjectMixerFrame();
  DestroyProjectMixer(p);
}

// Before, "Reset FX", the EQ reset, "Group", "De-group." and the input dB
// column were buttons of the console that did nothing when clicked.
TEST_F(MixerTextsTest, TheTailsEffectResetsGroupingAndInputColumnAnswerTheMouse) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 2);
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  const uint32_t flags2Before = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  const uint32_t options2 = GetMixerLayout().options2;
  auto clickAt = [&](SctrlControl* c, uint32_t keys) {
    ASSERT_NE(c, nullptr);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, keys)) << c->sc_id;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, keys);
  };
  auto click = [&](int id, int column = 0) { clickAt(SctrlFindControl(&m->tail, id, kSctrlNoTrack, column), 0); };
  // kFxQueryOn only asks for the state, so the helper can be used between steps without switching
  // anything.
  auto on = [&](int track, int slot) { return SwitchTrackFx(p, Track(p, track), slot, kFxQueryOn, nullptr) == 1; };
  auto band1 = [&](int track) { return LatestTrackEq(Track(p, track)).bands[1].gain; };
  auto masterOn = [&] { return SwitchMasterFx(p, kSlotEqualizer, kFxQueryOn, -1) == 1; };
  // Track 1: a boosted mid-low band, dynamics and delay on; the master's
  // EQ boosted too.
  auto dress = [&] {
    ASSERT_TRUE(SetTrackEqGainFromKnob(p, Track(p, 0), 1, 0.65));
    (void)SwitchTrackFx(p, Track(p, 0), kSlotDynamics, kFxOn, nullptr);
    (void)SwitchTrackFx(p, Track(p, 0), kSlotDelayReverb, kFxOn, nullptr);
    ASSERT_TRUE(SetMasterEqGainFromKnob(p, 1, 0.65, options2));
    (void)RefreshStripControls(p);
    ASSERT_TRUE(on(0, kSlotEqualizer) && on(0, kSlotDynamics) && on(0, kSlotDelayReverb) && masterOn());
  };
  const struct {
    const char* what;
    int button;
    bool effectsOff;  // dynamics and delay go too
  } resets[] = {{"Reset FX", 404, true}, {"the EQ reset", 435, false}};
  for (const auto& r : resets) {
    SCOPED_TRACE(r.what);
    dress();
    // The gain is kept as it was read back, so the comparison after Undo is exact and doesn't
    // depend on how a knob position turns into dB.
    const float boosted = band1(0);
    ASSERT_NE(boosted, 0.0f);
    // A volume that is not the default, so a reset of the effects that also touched the faders
    // would be noticed.
    const int32_t volume = Track(p, 0)->si_MixSettings.volume = 0x4000;
    click(r.button);
    EXPECT_EQ(band1(0), 0.0f) << "the band at its default";
    EXPECT_FALSE(on(0, kSlotEqualizer)) << "the EQ bypassed";
    EXPECT_FALSE(masterOn()) << "the master's EQ bypassed";
    EXPECT_EQ(GetMasterMixState(p, false)->eq[1].w[0], 0) << "the master's band at 0 dB";
    // This is where the two buttons differ: "Reset FX" also switches off dynamics and delay, while
    // the EQ reset has to leave them on.
    EXPECT_EQ(on(0, kSlotDynamics), !r.effectsOff);
    EXPECT_EQ(on(0, kSlotDelayReverb), !r.effectsOff);
    EXPECT_EQ(Track(p, 0)->si_MixSettings.volume, volume) << "the faders stay";
    EXPECT_NEAR(SctrlAsSlider(SctrlFindControl(&m->window, 203, 0, 1))->sc_value, 0.5, 1e-9)
        << "the strip's EQ knob back at its centre";
    (void)UndoProjektStep(p, 0);
    EXPECT_EQ(band1(0), boosted) << "Undo brings the band back";
    EXPECT_TRUE(on(0, kSlotEqualizer) && on(0, kSlotDynamics) && on(0, kSlotDelayReverb));
    (void)ResetMixer(p, true);
  }
  // Each round ends with ResetMixer and true as its second argument. Unlike the two buttons, that
  // call resets the faders too, so the 0x4000 is gone.
  EXPECT_EQ(Track(p, 0)->si_MixSettings.volume, 0x7fff) << "ResetMixer with faders";

  // Two faders selected (Ctrl+click), grouped by the tail's button and
  // ungrouped by the other; the buttons' clicks keep the selection.
  SctrlControl* f0 = SctrlFindControl(m->strips[0].get(), 200, 0, 0);
  SctrlControl* f1 = SctrlFindControl(m->strips[1].get(), 200, 1, 0);
  // The Control key makes the second click add to the selection. Without it there would not be two
  // faders for the tail's button to group.
  clickAt(f0, SCTRL_KEY_CONTROL);
  clickAt(f1, SCTRL_KEY_CONTROL);
  click(430);
  EXPECT_NE(f0->sc_link, 0);
  EXPECT_EQ(f0->sc_link, f1->sc_link) << "Group links the selected faders";
  click(431);
  EXPECT_EQ(f0->sc_link, 0) << "De-group unlinks them";
  EXPECT_EQ(f1->sc_link, 0);

  // The input dB column: one lit, the one clicked.
  for (int column : {2, 3, 0, 0}) {
    click(412, column);
    EXPECT_EQ(m->inputAttenuation, column);
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(SctrlFindControl(&m->tail, 412, kSctrlNoTrack, c)->sc_variant, c == column ? 1 : 0) << column << c;
  }
  SetSettingsFlags(2, flags2Before);
  CloseProjectMixerFrame();
  DestroyProjectMixer(p);
}

// Before, "Load Set-up" and "Save Set-up" did nothing when clicked.
TEST_F(MixerTextsTest, TheTailsSetUpButtonsSaveAndLoadTheMixThroughTheFileDialog) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 2);
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  auto click = [&](int id) {
    SctrlControl* c = SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0);
    ASSERT_NE(c, nullptr) << id;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0)) << id;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  // The name is given to the save dialog without an extension, and the file is then looked for
  // with ".MIX", so the save has to add it. The load names the file in full.
  const std::string file = ::testing::TempDir() + "console_setup";
  // A file left by an earlier run would let the check below pass without a save, so it is removed
  // first.
  std::remove((file + ".MIX").c_str());
  Track(p, 1)->si_MixSettings.volume = 0x2000;
  // The answer must be queued before the click, because the dialog takes it while the click is
  // being handled.
  bridge_->bridge.QueueFileDialogAnswer({file});
  click(408);
  FILE* written = std::fopen((file + ".MIX").c_str(), "rb");
  ASSERT_NE(written, nullptr) << "Save Set-up wrote the file the user named";
  std::fclose(written);
  // The volume is moved away from the saved 0x2000 and the faders are refreshed, so both the value
  // and the knob have to change when the set-up is loaded.
  Track(p, 1)->si_MixSettings.volume = 0x7fff;
  (void)RefreshMixerFaders(p);
  SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(m->strips[1].get(), 200, 1, 0));
  ASSERT_NE(fader, nullptr);
  const double unity = fader->sc_value;
  bridge_->bridge.QueueFileDialogAnswer({file + ".MIX"});
  click(407);
  EXPECT_EQ(Track(p, 1)->si_MixSettings.volume, 0x2000) << "Load Set-up read it back";
  EXPECT_LT(fader->sc_value, unity) << "the fader follows the loaded volume";
  std::remove((file + ".MIX").c_str());
  CloseProjectMixerFrame();
  DestroyProjectMixer(p);
}

// Before, "Oszi", "Help", the set-up and the preset buttons did nothing
// when clicked;
// each now asks the shell for its window, "Help" at the console's topic.
TEST_F(MixerTextsTest, TheTailsWindowButtonsAskTheShellForTheirWindows) {
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  ProjektInfo* p = Arrangement("arr", 2);
  ASSERT_NE(OpenProjectMixerFrame(p, skin, nullptr), nullptr);
  ProjectMixer* m = GetProjectMixer(p);
  ASSERT_NE(m, nullptr);
  m->window.sw_zoom_mode = 0;
  // The shell hooks are shared by the whole program, so the test keeps a copy and writes it back
  // once the cases are done.
  const MixerShellHooks kept = GetMixerShellHooks();
  // These are static so that lambdas without captures can reach them. Static contents last beyond
  // one run of the test, hence the clear before the first use.
  static std::vector<std::string> asked;
  static ProjektInfo* setupOf = nullptr;
  asked.clear();
  GetMixerShellHooks().openHelp = [](int topic) { asked.push_back("help " + std::to_string(topic)); };
  GetMixerShellHooks().openMixerSetup = [](ProjektInfo* project) {
    setupOf = project;
    asked.push_back("setup");
  };
  GetMixerShellHooks().toggleVisualisation = [] { asked.push_back("analysers"); };
  GetMixerShellHooks().showMixerPresets = [](ProjektInfo* project) {
    setupOf = project;
    asked.push_back("presets");
  };
  // Button 411 comes twice because it asks the shell again on each click; the console doesn't
  // remember whether the window is already open.
  const struct {
    int button;
    const char* want;
  } cases[] = {{413, "help 131297"}, {433, "presets"}, {417, "setup"}, {411, "analysers"}, {411, "analysers"}};
  for (const auto& c : cases) {
    SctrlControl* b = SctrlFindControl(&m->tail, c.button, kSctrlNoTrack, 0);
    ASSERT_NE(b, nullptr) << c.button;
    const int x = (b->sc_rect.left + b->sc_rect.right) / 2, y = (b->sc_rect.top + b->sc_rect.bottom) / 2;
    asked.clear();
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
    // The whole list is compared, so a button that asked on both press and release would fail with
    // two entries.
    EXPECT_EQ(asked, std::vector<std::string>{c.want}) << c.button << ": one click, one request";
  }
  EXPECT_EQ(setupOf, p);
  GetMixerShellHooks() = kept;

  // "MultiCard" switches only while nothing plays.
  SctrlControl* multi = SctrlFindControl(&m->tail, 424, kSctrlNoTrack, 0);
  ASSERT_NE(multi, nullptr);
  auto clickMulti = [&] {
    const int x = (multi->sc_rect.left + multi->sc_rect.right) / 2, y = (multi->sc_rect.top + multi->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  };
  // The cases build on each other, starting from off: a click while playing leaves 0, one while
  // stopped gives 1, playing leaves that 1, and stopped brings it back to 0. Changing the order
  // changes the expected values.
  const struct {
    bool playing;
    int want;
  } multiCases[] = {{true, 0}, {false, 1}, {true, 1}, {false, 0}};
  for (const auto& c : multiCases) {
    // Only the playing flag is set, and no playback runs behind it, so the flag alone must be
    // enough to block the switch.
    Playback().playing.store(c.playing ? 1 : 0);
    clickMulti();
    EXPECT_EQ(multi->sc_variant, c.want) << (c.playing ? "playing" : "stopped");
  }
  Playback().playing.store(0);
  CloseProjectMixerFrame();
  DestroyProjectMixer(p);
}

}  // namespace
}  // namespace rx
