// The wizard state without its window: the tempo it shows, the bar offset,
// the status texts, the cursor steps, the tap series with an injected
// clock, the section of the display, and the beat list written into the
// project's grid markers.
#include "effects/beats/beat_wizard_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/wave_chunks.h"
#include "test_effects.h"

namespace {

using rx::BeatWizardState;

class WizardState : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int l = 0; l < 2; ++l) rx::ListInit(&project_.pi_Markers[l], &project_.pi_MarkerCount[l]);
    project_.pi_Length = 44100 * 60;
    project_.pi_Rate = 44100;
    state_.Reset();
    state_.project = &project_;
    state_.startMarker = 0;
    state_.endMarker = 44100 * 60;
  }
  void TearDown() override {
    for (int l = 0; l < 2; ++l) rx::FreePlayList(&project_.pi_Markers[l], &project_.pi_MarkerCount[l], 0);
  }
  ActiveRecordPools pools_;
  rx::ProjektInfo project_{};
  BeatWizardState state_;
};

TEST_F(WizardState, TempoFromTheListsOrTheFile) {
  ASSERT_TRUE(rx::SetLoopInfoTempo(project_.pi_LoopInfo, 95.0, false));
  struct Case {
    bool lists;
    float selected;  // the selected tempo; negative: none selected
    bool fileOption;
    float want;
  } cases[] = {
      {false, -1, true, 120},  // no lists
      {true, -1, true, 120},   // nothing selected
      {true, 131, true, 131},
      {true, 0, false, 0},     // a zero tempo stays without the option
      {true, 0, true, 95},     // ... and takes the file's with it
  };
  for (const Case& c : cases) {
    state_.beatList.reset();
    if (c.lists) {
      state_.beatList = std::make_unique<rx::BeatLists>(44100.0f);
      if (c.selected >= 0) {
        rx::SequenceNode* s = state_.beatList->AddSequence(c.selected, 0, 1.0f, {1000, 23050});
        rx::TempoNode& t = state_.beatList->Tempos().front();
        t.tempo = c.selected;  // 0 stands for "no tempo resulted"
        state_.beatList->SelectPair(&t, s);
      }
    }
    state_.SetOption(rx::kWizardFileTempo, c.fileOption);
    EXPECT_FLOAT_EQ(state_.GetWizardTempo(), c.want) << c.selected << " " << c.fileOption;
  }
}

TEST_F(WizardState, BarOffsetAndStatusTexts) {
  EXPECT_FALSE(state_.SetBarOffset(5, 4));
  EXPECT_EQ(state_.barOffset, 3);
  EXPECT_TRUE(state_.SetBarOffset(2, 4));
  EXPECT_EQ(state_.GetBarOffset(), 2);
  struct Case {
    const char* text;
    bool locked;
  } cases[] = {{"Unlocked, Tapped - ", false}, {"Locked 120.0, Tapped - ", true}, {"", false}, {"Unlocked, Tapped 99.0", false}};
  for (const Case& c : cases) {
    state_.SetWizardStatusText(c.text);
    EXPECT_EQ(state_.IsOptionSet(rx::kWizardStatusLocked), c.locked) << c.text;
    EXPECT_EQ(state_.statusText, c.text);
  }
  state_.SetLockedStatus(true, 120.0f);
  EXPECT_EQ(state_.statusText, "Locked: 120.00");
  EXPECT_TRUE(state_.IsOptionSet(rx::kWizardTapLocked));
  state_.SetLockedStatus(false, 97.5f);
  EXPECT_EQ(state_.statusText, "Unlocked: 97.50");
  EXPECT_FALSE(state_.IsOptionSet(rx::kWizardTapLocked));
}

TEST_F(WizardState, CursorStepsGrowWhileTheKeyIsHeld) {
  struct Case {
    int tick;
    int64_t step;
  } cases[] = {{1, 441}, {19, 441}, {20, 735}, {59, 1102}, {60, 2205}, {99, 4410}, {119, 8820}, {120, 22050}, {500, 22050}};
  for (const Case& c : cases) EXPECT_EQ(BeatWizardState::CursorStep(c.tick, 44100), c.step) << c.tick;
}

TEST_F(WizardState, TapSeriesEndsAfterFiveTapsAndFiveSeconds) {
  struct Case {
    std::vector<int64_t> times;  // ms; the first one starts the series
    bool ended;
    size_t marks;
  } cases[] = {
      {{0, 500, 1000, 1500, 2000, 2500}, false, 6},
      {{0, 500, 1500, 3000, 5501}, false, 5},        // the fifth tap 5001 ms after the counting one
      {{0, 500, 1500, 3000, 4500, 5501}, true, 0},   // a sixth one past 5000 ms ends it
  };
  for (const Case& c : cases) {
    state_.EndTapSeries();
    state_.rangeStart = 0;
    bool ended = false;
    for (size_t i = 0; i < c.times.size(); ++i) {
      const rx::TapOutcome o = state_.TapTempo(c.times[i], i > 0, c.times[i] * 441 / 10, 44100);
      if (i == 0) {
        EXPECT_TRUE(o.startPlayback);
      }
      ended = ended || o.seriesEnded;
    }
    EXPECT_EQ(ended, c.ended) << c.times.size();
    EXPECT_EQ(state_.tapPositions.size(), c.marks) << c.times.size();
  }
  // Taps 500 ms apart: 120 BPM against the lists' tempo.
  state_.EndTapSeries();
  state_.beatList = std::make_unique<rx::BeatLists>(44100.0f);
  rx::TapOutcome last;
  for (int i = 0; i < 6; ++i) last = state_.TapTempo(i * 500, i > 0, i * 22050, 44100);
  EXPECT_NEAR(last.tempo, 120.0f, 0.01f);
  EXPECT_FALSE(last.locked);
  EXPECT_EQ(state_.statusText, "Unlocked: 120.00");
}

TEST_F(WizardState, SectionFollowsThePositionAndTheScrollBar) {
  state_.windowLength = 441000;  // 10 s
  state_.sectionStart = 0;
  state_.sectionEnd = 441000;
  state_.ScrollWizardDisplay(1.0, false);  // the scroll bar at 150 of 150
  EXPECT_EQ(state_.sectionStart, state_.endMarker - state_.windowLength);
  EXPECT_EQ(state_.sectionEnd, state_.endMarker);
  state_.ScrollWizardDisplay(0.0, false);
  EXPECT_EQ(state_.sectionStart, 0);
  state_.SetWizardPosition(-5, false, 44100);  // clamped to "S"
  EXPECT_EQ(state_.position, 0);
  state_.SetWizardPosition(44100 * 30, false, 44100);  // centred
  EXPECT_EQ(state_.sectionStart, 44100 * 30 - 441000 / 2);
  state_.SetWizardPosition(44100 * 40, true, 44100);  // just far enough
  EXPECT_EQ(state_.sectionEnd, 44100 * 40);
  EXPECT_EQ(state_.playWindow, 44100);
}

TEST_F(WizardState, BeatListBecomesGridMarkers) {
  state_.beatList = std::make_unique<rx::BeatLists>(44100.0f);
  std::vector<int64_t> beats;
  for (int i = 0; i < 6; ++i) beats.push_back(1000 + 22050 * i);
  rx::SequenceNode* s = state_.beatList->AddSequence(120.0f, 0, 1.0f, beats);
  state_.beatList->SelectPair(&state_.beatList->Tempos().front(), s);
  state_.beatList->SetSequenceBarOffset(1);
  ASSERT_TRUE(AddBeatGridMarker(&project_, 500, 2));  // an old quarter goes
  EXPECT_EQ(state_.WriteBeatListToMarkers(&project_), 6);
  std::vector<std::string> names;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&project_.pi_Markers[1]); m; m = rx::ListNextAs(m))
    names.push_back(m->ml_Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Quar", "Bar", "Quar", "Quar", "Quar", "Bar"}));
  EXPECT_EQ(state_.WriteBeatListToMarkers(nullptr), 0);
}

}  // namespace
