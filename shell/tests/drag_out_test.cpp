// A wave project's range dragged out onto an arrangement: which tracks can
// take it, and what the release inserts where, with its undo step; a CD
// layout takes the range as its next track after the CD start pause.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "shell/view/drag_out.h"
#include "shell/view/mouse_gesture.h"

namespace rx {
namespace {

// The tests share one drag state, reached through GetMouseDragState, so it is emptied before and
// after each of them. One test asks CanDropTracksAt about pairs of source and target and reads the
// mismatch flag it leaves in that state. The other fills in source, target, position and track as
// a drag would, then lets CompleteRangeDragOut consume them and checks the object placed on the
// target.
class DragOutTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetMouseDragState() = MouseDragState{};
  }
  void TearDown() override {
    GetMouseDragState() = MouseDragState{};
    ProjectTest::TearDown();
  }
};

TEST_F(DragOutTest, AStereoRangeGoesOnlyOntoStereoTracks) {
  ProjektInfo* mono = Wave("mono", 10000);
  ProjektInfo* stereo = Wave("stereo", 10000, 44100, 16, kSiRam | kSiStereo, 2);
  ProjektInfo* arr = Arrangement("target", 2, 44100, 20000);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(stereo, nullptr);
  ASSERT_NE(arr, nullptr);
  SampleInfo* second = ListNextAs(ListFirstAs<SampleInfo>(&arr->pi_Samples));
  ASSERT_NE(second, nullptr);
  // The first track mono, the second stereo.
  ListFirstAs<SampleInfo>(&arr->pi_Samples)->si_Flags &= ~kSiStereo;
  ListFirstAs<SampleInfo>(&arr->pi_Samples)->si_Channels = 1;
  second->si_Flags |= kSiStereo;
  // Tracks of an arrangement dragged as a whole: mono then stereo, onto
  // two mono tracks, where the second track of each decides.
  ProjektInfo* tracks = Arrangement("tracks", 2, 44100, 20000);
  ProjektInfo* monos = Arrangement("monos", 2, 44100, 20000);
  ASSERT_NE(tracks, nullptr);
  ASSERT_NE(monos, nullptr);
  for (ProjektInfo* p : {tracks, monos}) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      t->si_Flags &= ~kSiStereo;
      t->si_Channels = 1;
    }
  }
  // The channel count stays 1, so the stereo flag alone makes this track stereo.
  ListNextAs(ListFirstAs<SampleInfo>(&tracks->pi_Samples))->si_Flags |= kSiStereo;
  struct Case {
    const char* what;
    ProjektInfo* source;
    ProjektInfo* target;
    int track;
    // The mismatch tells the two refusals apart: stereo over mono gives 0 with 1, while a wave
    // project or no target gives 0 with 0.
    int result, mismatch;
  };
  // Source tracks pair with target tracks from the drop track down. Dropped on track 0 of "monos",
  // the stereo second track meets mono track 1 and is refused; dropped on track 1 it would land on
  // track 2, past the end, and is accepted.
  const Case cases[] = {
      {"mono over mono", mono, arr, 0, 1, 0},  {"stereo over mono", stereo, arr, 0, 0, 1},
      {"stereo over stereo", stereo, arr, 1, 1, 0}, {"mono over stereo", mono, arr, 1, 1, 0},
      {"past the last track", stereo, arr, 2, 1, 0}, {"onto a wave project", mono, stereo, 0, 0, 0},
      {"no target", mono, nullptr, 0, 0, 0},
      {"the second of two tracks stereo over a mono one", tracks, monos, 0, 0, 1},
      {"the second of two tracks stereo over a stereo one", tracks, arr, 0, 1, 0},
      {"the second of two tracks past the last one", tracks, monos, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 0 shows that a 1 afterwards comes from this call and not from the case before.
    GetMouseDragState().md_DropMismatch = 0;
    EXPECT_EQ(CanDropTracksAt(c.source, c.target, c.track), c.result);
    EXPECT_EQ(GetMouseDragState().md_DropMismatch, c.mismatch);
  }
  // A fitting track clears a mismatch seen before.
  GetMouseDragState().md_DropMismatch = 1;
  EXPECT_EQ(CanDropTracksAt(mono, arr, 0), 1);
  EXPECT_EQ(GetMouseDragState().md_DropMismatch, 0);
}

TEST_F(DragOutTest, TheReleaseInsertsTheRangeWhereTheDropPointsOrAfterTheLastCdTrack) {
  struct Case {
    const char* what;
    int64_t left, right;
    bool cd, occupied;  // a CD layout; an object on track 0 from 0 to 10000 already
    int result;
    // The -1 of the empty range is not compared, as that case leaves the loop body early.
    int64_t start;  // of the new object, on track 1
  };
  const int64_t pause = CdStartPauseTime();
  // In the CD layout the drop position 1000 is ignored. The object on track 0 ends at 10000, so
  // the new one starts at 10000 + pause although it goes on track 1; with no object yet it starts
  // at 0, without the pause.
  const Case cases[] = {
      {"as dropped", 100, 5100, false, true, 1, 1000},
      {"a range given backwards", 5100, 100, false, false, 1, 1000},
      {"an empty range", 300, 300, false, false, 0, -1},
      {"a CD layout: after the last object and the pause", 100, 5100, true, true, 1, 10000 + pause},
      {"an empty CD layout: at its start", 100, 5100, true, false, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* wave = Wave(("source" + std::to_string(n)).c_str(), 20000);
    // The counter moves on only here, so both projects of a case carry the same number and no two
    // cases share a name.
    ProjektInfo* arr = Arrangement(("drop" + std::to_string(n++)).c_str(), 2, 44100, 40000);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(arr, nullptr);
    if (c.cd) arr->pi_Flags |= kPiCdLayout;
    if (c.occupied) {
      // The inserted object takes its extent from the active wave's range, here 0 to 10000; the
      // range under test replaces it afterwards.
      SetActiveProject(wave);
      wave->pi_RangeInfo.ri_Left = 0;
      wave->pi_RangeInfo.ri_Right = 10000;
      ASSERT_NE(InsertNewObject(arr, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
    }
    wave->pi_RangeInfo.ri_Left = c.left;
    wave->pi_RangeInfo.ri_Right = c.right;
    arr->pi_CurrentTrack = 0;
    // Counted after the setup's own insertion, so that the comparison below sees just the drop's
    // step.
    const int steps = arr->pi_UndoCount;
    MouseDragState& s = GetMouseDragState();
    s.md_DragSource = wave;
    s.md_DropTarget = arr;
    s.md_DropPosition = 1000;
    s.md_DropTrack = 1;
    EXPECT_EQ(CompleteRangeDragOut(wave, 0), c.result);
    // Source and target are released after a refused drop too, as the empty range also passes
    // here.
    EXPECT_EQ(s.md_DropTarget, nullptr);
    EXPECT_EQ(s.md_DragSource, nullptr);
    // The backwards case has its ends swapped in the project itself: 5100 and 100 become 100 and
    // 5100.
    EXPECT_LE(wave->pi_RangeInfo.ri_Left, wave->pi_RangeInfo.ri_Right) << "the ends in order";
    const std::vector<PlayListEntry*> placed = edittest::TrackObjects(arr, 1);
    if (c.result == 0) {
      EXPECT_TRUE(placed.empty());
      EXPECT_EQ(arr->pi_UndoCount, steps);
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->ple_StartZeit, c.start);
    // 5100 - 100 = 5000, whichever way round the range was given.
    EXPECT_EQ(placed[0]->ple_EndZeit - placed[0]->ple_StartZeit, 5000);
    if (c.cd) {
      EXPECT_EQ(arr->pi_CurrentTrack, 1) << "the drop track becomes current";
    }
    EXPECT_EQ(arr->pi_UndoCount, steps + 1) << "one undo step";
  }
  // Nothing to drop on: nothing.
  ProjektInfo* wave = Wave("alone", 20000);
  wave->pi_RangeInfo.ri_Left = 100;
  wave->pi_RangeInfo.ri_Right = 5100;
  // The last release above left the drop target null, so this wave has a valid range but nowhere
  // to go.
  EXPECT_EQ(CompleteRangeDragOut(wave, 0), 0);
  EXPECT_EQ(CompleteRangeDragOut(nullptr, 0), 0);
}

}  // namespace
}  // namespace rx
