// What arrangement objects select: the source range an object plays in its
// wave project, an object's span, a marker's position; and the redraw of the
// tracks whose objects changed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/marker_list.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/object_selection.h"
#include "engine/project/objects.h"
#include "engine/recording/punch_markers.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/ranges.h"

namespace rx {
namespace {

class ObjectSelection : public projecttest::ProjectTest {
 protected:
  // An object at `start` playing source [in, out) (source time) at `speed`.
  PlayListEntry* Object(SampleInfo* track, int64_t start, int64_t in, int64_t out, float speed = 1.0f) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    EXPECT_NE(o, nullptr);
    o->ple_Stretch = speed;
    o->ple_StartZeit = start;
    o->ple_EndZeit = start + (out - in);
    o->ple_EffEndZeit = o->ple_EndZeit;
    o->ple_SourceOffset = in;
    o->ple_SourceEnd = out;
    o->ple_RangeLow = -1234;
    o->ple_RangeHigh = 4321;
    UpdateObjectDerivedPositions(o, 0x6, 0x20000);
    if (track != nullptr) InsertObjectSorted(o, track);
    else loose_.push_back(o);
    return o;
  }
  void TearDown() override {
    for (PlayListEntry* o : loose_) FreePlayListEntry(o, 0);
    ProjectTest::TearDown();
  }
  std::vector<PlayListEntry*> loose_;
};

// The range marks the source span the object plays, scaled to source
// samples; a looping object's span is folded into the first pass of its
// loop, and a window reaching a whole loop past its start ends at the loop
// end. The project becomes the active one and remembers the object.
TEST_F(ObjectSelection, SourceRangeOfAnObject) {
  ProjektInfo* wave = Wave("source", 100000);
  ASSERT_NE(wave, nullptr);
  struct Case {
    const char* what;
    int64_t in, out;
    float speed;
    int64_t loopStart, loopEnd;  // 0, 0: no loop
    int64_t left, right;
  } cases[] = {
      {"plain", 1000, 3000, 1.0f, 0, 0, 1000, 3000},
      {"speed 2", 1000, 3000, 2.0f, 0, 0, 2000, 6000},
      {"in folded into the loop, out a whole loop past", 2700, 2900, 1.0f, 2000, 2500, 2200, 2500},
      {"in and out inside the first pass", 2100, 2400, 1.0f, 2000, 2500, 2100, 2400},
      {"out past a whole loop ends at the loop end", 1000, 2600, 1.0f, 2000, 2500, 1000, 2500},
      {"an empty loop is no loop", 1000, 3000, 1.0f, 2000, 2000, 1000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry* o = Object(nullptr, 0, c.in, c.out, c.speed);
    if (c.loopStart != 0) {
      o->ple_Flags |= kObjectLoop;
      o->ple_LoopStart = c.loopStart;
      o->ple_LoopEnd = c.loopEnd;
    }
    wave->pi_RangeInfo.ri_StartChannel = wave->pi_RangeInfo.ri_EndChannel = -1;
    SysBase->sb_CurrentProjekt = nullptr;
    SetRangeFromObjectSource(wave, o);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Right, c.right);
    EXPECT_EQ(wave->pi_RangeInfo.ri_StartChannel, 0);
    EXPECT_EQ(wave->pi_RangeInfo.ri_EndChannel, wave->pi_Mode - 1);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Top, 4321);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Bottom, -1234);
    EXPECT_EQ(SysBase->sb_CurrentProjekt, wave);
    EXPECT_EQ(wave->pi_CurrentSourceObject, o);
  }
  // No project: nothing.
  SetRangeFromObjectSource(nullptr, loose_[0]);
}

// The span of an object ends at its effective end; a range without tracks
// gets all of them, one with tracks keeps them.
TEST_F(ObjectSelection, ObjectSpan) {
  ProjektInfo* a = Arrangement("arr", 3);
  ASSERT_NE(a, nullptr);
  PlayListEntry* o = Object(nullptr, 500, 0, 1000);
  o->ple_EffEndZeit = 1400;
  a->pi_RangeInfo.ri_StartChannel = a->pi_RangeInfo.ri_EndChannel = -1;
  SelectObjectSpan(a, o);
  EXPECT_EQ(a->pi_RangeInfo.ri_Left, 500);
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 1400);
  ASSERT_GE(a->pi_Mode, 2);
  EXPECT_EQ(a->pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(a->pi_RangeInfo.ri_EndChannel, a->pi_Mode - 1);
  a->pi_RangeInfo.ri_StartChannel = a->pi_RangeInfo.ri_EndChannel = 1;
  SelectObjectSpan(a, o);
  EXPECT_EQ(a->pi_RangeInfo.ri_StartChannel, 1);
  EXPECT_EQ(a->pi_RangeInfo.ri_EndChannel, 1);
}

// A marker jump puts the cursor on the marker without a track span and
// remembers the marker.
TEST_F(ObjectSelection, JumpToMarkerSetsTheCursor) {
  ProjektInfo* a = Arrangement("arr", 2, 44100, 100000);
  ASSERT_NE(a, nullptr);
  MarkerListEntry* m = NewCursorEntry(a, 4410, "M1", 0);
  ASSERT_NE(m, nullptr);
  a->pi_RangeInfo.ri_Left = 10;
  a->pi_RangeInfo.ri_Right = 900;
  a->pi_RangeInfo.ri_StartChannel = a->pi_RangeInfo.ri_EndChannel = 1;
  JumpToMarker(a, m);
  EXPECT_EQ(a->pi_RangeInfo.ri_Left, 4410);
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 4410);
  EXPECT_EQ(a->pi_RangeInfo.ri_StartChannel, -1);
  EXPECT_EQ(a->pi_RangeInfo.ri_EndChannel, -1);
  EXPECT_EQ(a->pi_CurrentMarker, m);
  EXPECT_EQ(SysBase->sb_CurrentProjekt, a);
}

// Range bounds stay inside the project; an end of -1, or one not after the
// start, is the cursor at the start.
TEST_F(ObjectSelection, RangeBoundsStayInsideTheProject) {
  ProjektInfo* a = Arrangement("arr", 2, 44100, 1000);
  ASSERT_NE(a, nullptr);
  const struct {
    int64_t start, end, left, right;
  } cases[] = {{100, 300, 100, 300}, {300, 100, 300, 300}, {400, -1, 400, 400}, {-5, 5000, 0, 1000}, {2000, -1, 1000, 1000}};
  for (const auto& c : cases) {
    SetRangeBounds(a, c.start, c.end);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, c.left) << c.start << ".." << c.end;
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, c.right) << c.start << ".." << c.end;
  }
}

// Tracks are sorted all, or only those the mouse edit spans, which are
// then redrawn; a changed object's track is redrawn with its effective end
// following its end, in arrangements only.
TEST_F(ObjectSelection, SortingAndRedrawingTracks) {
  ProjektInfo* a = Arrangement("arr", 2);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->pi_Mode, 2);
  std::vector<int> redrawn;
  GetObjectDisplayHooks().redrawTrack = [&](ProjektInfo*, int t) { redrawn.push_back(t); };
  std::vector<PlayListEntry*> late(2);
  for (int i = 0; i < 2; ++i) {
    SampleInfo* t = GetTrack(a, i);
    late[i] = Object(t, 100, 0, 50);
    Object(t, 300, 0, 50);
    late[i]->ple_StartZeit = 500;  // out of order now
    late[i]->ple_EndZeit = 550;
  }
  auto firstStart = [&](int i) { return ListFirstAs<PlayListEntry>(&GetTrack(a, i)->si_Objects)->ple_StartZeit; };
  ObjectDragState& drag = GetObjectDragState();
  drag.firstTrack = 1;
  drag.lastTrack = 1;
  SortAllTrackObjects(a, 1);
  EXPECT_EQ(firstStart(0), 500) << "outside the edit's tracks";
  EXPECT_EQ(firstStart(1), 300);
  EXPECT_EQ(redrawn, std::vector<int>{1});
  SortAllTrackObjects(a, 0);
  EXPECT_EQ(firstStart(0), 300);
  EXPECT_EQ(firstStart(1), 300);
  drag.firstTrack = drag.lastTrack = -1;

  redrawn.clear();
  late[1]->ple_EffEndZeit = 520;
  InvalidateObjectDisplay(a, late[1]);
  EXPECT_EQ(late[1]->ple_EffEndZeit, 550);
  RedrawTwoTracks(a, 0, 7);  // 7 is no track
  EXPECT_EQ(redrawn, (std::vector<int>{1, 0}));
  ProjektInfo* wave = Wave("w", 100);
  PlayListEntry* loose = Object(nullptr, 0, 0, 10);
  loose->ple_EffEndZeit = 3;
  InvalidateObjectDisplay(wave, loose);
  EXPECT_EQ(loose->ple_EffEndZeit, 3);
  GetObjectDisplayHooks() = ObjectDisplayHooks{};
}

}  // namespace
}  // namespace rx
