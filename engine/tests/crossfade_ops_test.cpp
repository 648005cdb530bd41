// Crossfade operations on two objects of one track: the fade selection and
// its refusals, the current sides applied to the selected fades, symmetric
// and asymmetric crossfades and the three crossfade commands. Positions
// are worked out by hand from the rules beside each case.
#include "engine/edit/crossfade_ops.h"

#include <gtest/gtest.h>

#include "engine/edit/arr_objects.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/fade_gain.h"
#include "engine/mixing/object_render.h"
#include "engine/services/automation_store.h"
#include "engine/storage/envelope_range.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class CrossfadeOps : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    src_ = Wave("xf-src", 100000);
    arr_ = Arrangement("xf-arr", 1, 44100, 100000);
    ASSERT_NE(src_, nullptr);
    ASSERT_NE(arr_, nullptr);
    track_ = ListFirstAs<SampleInfo>(&arr_->pi_Samples);
    // E over [0, 20000), L over [12000, 32000) with a crossfade of 8000.
    e_ = projecttest::PlaceObject(track_, src_, 0, 20000);
    l_ = projecttest::PlaceObject(track_, src_, 12000, 32000, 30000);
    l_->ple_Flags |= kObjectAutoCrossfade;
    l_->ple_FadeIn = 8000;
    e_->ple_FadeOut = 2000;
    UpdateTrackObjectFades(arr_, track_);
    CurrentFadeIn() = FadeShapeSettings{0, 0, 0x7FFFFFFF, 0};
    CurrentFadeOut() = FadeShapeSettings{0, 0x7FFFFFFF, 0, 0};
  }
  ProjektInfo* src_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  SampleInfo* track_ = nullptr;
  PlayListEntry* e_ = nullptr;
  PlayListEntry* l_ = nullptr;
};

TEST_F(CrossfadeOps, AnObjectNeverHasBothFadesSelected) {
  int counter = 0;
  EXPECT_TRUE(SetFadeSelection(arr_, track_, e_, FadeSelect::kFadeOut, nullptr, &counter));
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(SetFadeSelection(arr_, track_, e_, FadeSelect::kFadeIn, nullptr, &counter));
  EXPECT_EQ(e_->ple_Flags2 & (kFadeInSelected | kFadeOutSelected), kFadeOutSelected);
  EXPECT_EQ(counter, 1);
  // A reference with another fade-in leaves the object as it is.
  EXPECT_TRUE(SetFadeSelection(arr_, track_, l_, FadeSelect::kFadeIn, e_, &counter));
  EXPECT_EQ(l_->ple_Flags2 & kFadeInSelected, 0u);
  EXPECT_TRUE(SetFadeSelection(arr_, track_, l_, FadeSelect::kFadeIn, nullptr, &counter));
  EXPECT_EQ(counter, 2);
  // Ending the selection gives back the selection from before it.
  e_->ple_Flags2 |= kSelectedBeforeFades;
  EndFadeSelection(arr_);
  EXPECT_NE(e_->ple_Flags & kObjectSelected, 0u);
  EXPECT_EQ(l_->ple_Flags & kObjectSelected, 0u);
  EXPECT_EQ((e_->ple_Flags2 | l_->ple_Flags2) & (kFadeInSelected | kFadeOutSelected | kSelectedBeforeFades), 0u);
}

TEST_F(CrossfadeOps, GroupsSelectTogetherAndStopAtTheFirstRefusal) {
  SampleInfo* second = CreateTrackLike(arr_, track_);
  ASSERT_NE(second, nullptr);
  PlayListEntry* twin = projecttest::PlaceObject(second, src_, 12000, 32000, 30000);
  twin->ple_FadeIn = 8000;
  UpdateTrackObjectFades(arr_, second);
  l_->ple_Group = twin->ple_Group = 3;
  int counter = 0;
  EXPECT_TRUE(SelectFadeWithGroup(arr_, track_, l_, FadeSelect::kFadeIn, &counter));
  EXPECT_NE(twin->ple_Flags2 & kFadeInSelected, 0u);
  EXPECT_EQ(counter, 2);
  SetFadeSelection(arr_, second, twin, FadeSelect::kClear, nullptr, &counter);
  SetFadeSelection(arr_, track_, l_, FadeSelect::kClear, nullptr, &counter);
  twin->ple_Flags2 |= kFadeOutSelected;
  EXPECT_FALSE(SelectFadeWithGroup(arr_, track_, l_, FadeSelect::kFadeIn, &counter));
  EXPECT_NE(l_->ple_Flags2 & kFadeInSelected, 0u) << "what was selected before the refusal stays";
}

// The sides reach the selected fades; the fade-in with its predecessor's
// fade-out selected becomes a symmetric crossfade: E's fade-out takes L's
// fade-in of 8000.
TEST_F(CrossfadeOps, CurrentSidesOntoTheSelectedFades) {
  l_->ple_Flags &= ~kObjectAutoCrossfade;
  e_->ple_Flags2 |= kFadeOutSelected;
  l_->ple_Flags2 |= kFadeInSelected;
  CurrentFadeIn() = FadeShapeSettings{-40, 0, 0x7FFFFFFF, kFadeSideCosine};
  CurrentFadeOut() = FadeShapeSettings{70, 0x7FFFFFFF, 0, 0};
  EXPECT_EQ(ApplyCrossFadeShapes(arr_, 8000, 0.5, -1), 1);
  EXPECT_EQ(l_->ple_FadeShape[0], -40);
  EXPECT_NE(l_->ple_Flags & kObjCosineFadeIn, 0u);
  EXPECT_EQ(e_->ple_FadeShape[1], 70);
  EXPECT_EQ(e_->ple_Flags & kObjCosineFadeOut, 0u);
  EXPECT_DOUBLE_EQ(l_->ple_FadeInOffset, 0.5);
  EXPECT_DOUBLE_EQ(e_->ple_FadeOutOffset, 0.0);
  EXPECT_NE(l_->ple_Flags & kObjectAutoCrossfade, 0u);
  EXPECT_EQ(e_->ple_FadeOut, 8000);
  // A wave project is no arrangement: nothing.
  EXPECT_EQ(ApplyCrossFadeShapes(src_, 8000, -1, -1), 0);
}

TEST_F(CrossfadeOps, CrossfadeCommandsOnTheFirstSelectedObject) {
  // Nothing selected: no command acts.
  EXPECT_FALSE(SetCrossFadeShape(arr_, 100));
  EXPECT_FALSE(ToggleAsymmetricCrossFade(arr_));
  EXPECT_FALSE(ToggleCrossFadeActive(arr_));
  l_->ple_Flags |= kObjectSelected;
  // The shape of both sides, a drawn curve taken off.
  RubberBand* curve = FindAutomationLane(l_, kFadeInCurveLane, true);
  ASSERT_NE(AddLanePoint(curve, 16384, 1000.0f), nullptr);
  curve->laneFlags |= kLaneFlagged;
  (void)UpdateObjectFadeEnvelope(l_, kFadeInEnvelopeLane);
  ASSERT_TRUE(SetCrossFadeShape(arr_, 100));
  EXPECT_EQ(l_->ple_FadeShape[0], 100);
  EXPECT_EQ(e_->ple_FadeShape[1], 100);
  EXPECT_FALSE((curve->laneFlags & kLaneFlagged) != 0);
  EXPECT_NEAR(GetObjectFadeInGain(l_, 4000), 0.75, 1e-12) << "the formula again, not the curve";
  // Asymmetric on: E keeps the end the symmetric crossfade gave it.
  ASSERT_TRUE(ToggleAsymmetricCrossFade(arr_));
  EXPECT_NE(l_->ple_Flags & kObjCrossfadeAsymmetric, 0u);
  EXPECT_EQ(e_->ple_EndZeit, 20000);
  EXPECT_EQ(e_->ple_FadeOut, 8000);
  ASSERT_TRUE(ToggleAsymmetricCrossFade(arr_));
  EXPECT_EQ(l_->ple_Flags & kObjCrossfadeAsymmetric, 0u);
  // Crossfade off where E's fade-out starts at L's start: E is cut there
  // without a fade-out.
  ASSERT_EQ(e_->ple_EffEndZeit - e_->ple_FadeOutLen, 12000);
  ASSERT_TRUE(ToggleCrossFadeActive(arr_));
  EXPECT_EQ(l_->ple_Flags & kObjectAutoCrossfade, 0u);
  EXPECT_EQ(e_->ple_EndZeit, 12000);
  EXPECT_EQ(e_->ple_FadeOut, 0);
  EXPECT_EQ(e_->ple_SourceEnd, 12000);
  // And on again.
  ASSERT_TRUE(ToggleCrossFadeActive(arr_));
  EXPECT_NE(l_->ple_Flags & kObjectAutoCrossfade, 0u);
}

// Which crossfade the editor gets: a range over exactly one crossfade
// picks its pair; a range holding two different fade-ins is no guide, and
// the selection decides; a selected later object finds its predecessor.
TEST_F(CrossfadeOps, TheRangeOrTheSelectionPicksTheCrossfade) {
  // A third object far behind: its fade-in of 1000 at 60000.
  PlayListEntry* far = projecttest::PlaceObject(track_, src_, 60000, 80000, 0);
  far->ple_FadeIn = 1000;
  UpdateTrackObjectFades(arr_, track_);
  struct Case {
    const char* name;
    int64_t left, right;  // the range, empty for none
    PlayListEntry* selected;
    PlayListEntry* wantIn;
    PlayListEntry* wantOut;
    int selectedFades;
  } cases[] = {
      // [18500, 19000] meets L's fade-in [12000, 20000] and E's fade-out
      // [18000, 20000] (as set): the pair.
      {"range over the crossfade", 18500, 19000, nullptr, l_, e_, 2},
      // [13000, 15000] meets L's fade-in only; its predecessor completes it.
      {"range over the fade-in", 13000, 15000, nullptr, l_, e_, 2},
      // [15000, 61000] meets L's and far's fade-ins, which differ: ignored.
      {"range over two fade-ins, far selected", 15000, 61000, far, far, nullptr, 1},
      {"no range, L selected", 0, 0, l_, l_, e_, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (PlayListEntry* o : {e_, l_, far}) o->ple_Flags &= ~kObjectSelected;
    if (c.selected != nullptr) c.selected->ple_Flags |= kObjectSelected;
    const FadeWindow range{c.left, c.right, 0, 0};
    PlayListEntry* in = nullptr;
    PlayListEntry* out = nullptr;
    EXPECT_EQ(SelectCrossFadeFades(arr_, &range, nullptr, nullptr, &in, &out, 0), c.selectedFades);
    EXPECT_EQ(in, c.wantIn);
    EXPECT_EQ(out, c.wantOut);
    if (c.wantIn != nullptr) {
      EXPECT_NE(c.wantIn->ple_Flags2 & kFadeInSelected, 0u);
    }
    if (c.wantOut != nullptr) {
      EXPECT_NE(c.wantOut->ple_Flags2 & kFadeOutSelected, 0u);
    }
    EndFadeSelection(arr_);
    for (PlayListEntry* o : {e_, l_, far}) {
      EXPECT_EQ((o->ple_Flags & kObjectSelected) != 0, o == c.selected) << "the selection from before is back";
    }
  }
}

}  // namespace
}  // namespace rx
