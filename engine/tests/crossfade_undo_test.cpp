// The crossfade editor's undo frame: OK leaves one step for the whole
// edit, even on an arrangement without objects; Cancel gives back every
// object exactly as it was; the steps taken before the editor opened stay.
#include "engine/edit/crossfade_undo.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/project/undo.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using Shape = std::tuple<int64_t, int64_t, int32_t, int32_t, int16_t, int16_t, uint32_t>;

std::vector<Shape> Objects(ProjektInfo* p) {
  std::vector<Shape> out;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      out.emplace_back(o->ple_StartZeit, o->ple_EndZeit, o->ple_FadeIn, o->ple_FadeOut, o->ple_FadeShape[0],
                       o->ple_FadeShape[1], o->ple_Flags & (kObjFlagAutoCrossfade | 0x80000000u));
  return out;
}

class CrossFadeUndo : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    src_ = Wave("xfu-src", 100000);
    arr_ = Arrangement("xfu-arr", 1, 44100, 100000);
    ASSERT_NE(src_, nullptr);
    ASSERT_NE(arr_, nullptr);
    track_ = ListFirstAs<SampleInfo>(&arr_->pi_Samples);
  }
  void Pair() {
    PlayListEntry* e = projecttest::PlaceObject(track_, src_, 0, 20000);
    PlayListEntry* l = projecttest::PlaceObject(track_, src_, 12000, 32000, 30000);
    l->ple_Flags |= kObjFlagAutoCrossfade;
    l->ple_FadeIn = 8000;
    e->ple_FadeOut = 2000;
    UpdateTrackObjectFades(arr_, track_);
  }
  ProjektInfo* src_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  SampleInfo* track_ = nullptr;
};

TEST_F(CrossFadeUndo, OkLeavesOneStepEvenWithoutObjects) {
  ASSERT_TRUE(RecordArrangementStep(arr_, {0, "Before"}));
  const int32_t steps = arr_->pi_UndoCount;
  CrossFadeEditUndo undo;
  ASSERT_TRUE(undo.Begin(arr_));
  EXPECT_TRUE(undo.Keep());
  EXPECT_EQ(arr_->pi_UndoCount, steps + 1);
  // A wave project has no crossfade editor frame.
  CrossFadeEditUndo wave;
  EXPECT_FALSE(wave.Begin(src_));
}

TEST_F(CrossFadeUndo, CancelGivesBackEveryObjectAndKeepsTheStepsBefore) {
  Pair();
  ASSERT_TRUE(RecordArrangementStep(arr_, {0, "Pair"}));
  ListFirstAs<PlayListEntry>(&track_->si_Objects)->ple_FadeShape[1] = 40;
  ASSERT_TRUE(RecordArrangementStep(arr_, {0, "Shape"}));
  const std::vector<Shape> before = Objects(arr_);
  const int32_t steps = arr_->pi_UndoCount;
  CrossFadeEditUndo undo;
  ASSERT_TRUE(undo.Begin(arr_));
  // The editor's live changes: lengths, shapes, flags, an end moved.
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track_->si_Objects); o; o = ListNextAs(o)) {
    o->ple_FadeIn += 500;
    o->ple_FadeOut += 700;
    o->ple_FadeShape[0] = 100;
    o->ple_FadeShape[1] = -100;
    o->ple_Flags ^= 0x80000000u;
    o->ple_EndZeit += 300;
  }
  EXPECT_EQ(undo.Cancel(), 1);
  EXPECT_EQ(Objects(arr_), before);
  EXPECT_EQ(arr_->pi_UndoCount, steps) << "no step for a cancelled edit";
  // The step before the editor is still there: Undo takes its shape back.
  UndoProjektStep(arr_, 1);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&track_->si_Objects)->ple_FadeShape[1], 0);
}

// On an arrangement without history the frame's snapshot of the state
// before goes with a cancelled edit: nothing is left to undo or redo.
TEST_F(CrossFadeUndo, CancelOnAnArrangementWithoutHistoryLeavesNone) {
  Pair();
  ASSERT_EQ(arr_->pi_UndoCount, 0);
  const std::vector<Shape> before = Objects(arr_);
  CrossFadeEditUndo undo;
  ASSERT_TRUE(undo.Begin(arr_));
  ListFirstAs<PlayListEntry>(&track_->si_Objects)->ple_FadeOut += 900;
  EXPECT_EQ(undo.Cancel(), 1);
  EXPECT_EQ(Objects(arr_), before);
  EXPECT_EQ(arr_->pi_UndoCount, 0);
  EXPECT_EQ(arr_->pi_UndoPosition, 0);
}

}  // namespace
}  // namespace rx
