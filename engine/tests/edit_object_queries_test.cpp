// Where objects end and begin, free tracks, snap and navigation edges, the
// markers around a position, markers bound to objects and copied with them.
#include "engine/edit/object_queries.h"

#include <string>

#include "engine/edit/object_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/services/project_engine.h"
#include "engine/tests/edit_arrangement_test_util.h"

namespace rx {
namespace {

class ObjectQueries : public arrtest::ArrangementTest {
 protected:
  void SetUp() override {
    ArrangementTest::SetUp();
    wave_ = Ramp("q", 50000);
    arr_ = Arrangement("qa", 3, 44100, 50000);
    ASSERT_NE(wave_, nullptr);
    ASSERT_NE(arr_, nullptr);
    while (arr_->pi_Mode < 3) ASSERT_NE(CreateTrackLike(arr_, GetTrack(arr_, 0)), nullptr);
    arr_->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
  }
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
};

TEST_F(ObjectQueries, EndsStartsAndFreeTracks) {
  Place(arr_, 0, wave_, 1000, 0, 9000);     // [1000, 10000) on the first track
  Place(arr_, 1, wave_, 500, 0, 3000);      // [500, 3500) on the second
  Place(arr_, 2, wave_, 20000, 0, 100);     // [20000, 20100) on the third
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t firstTrackMix;
    int64_t end;
  } cases[] = {
      {"all tracks", 0, 0, 20100},
      {"first track only", kEndStopAfterFirst, 0, 10000},
      {"muted first skipped, stop after the next", kEndStopAfterFirst | kEndSkipSilentTracks, kTrackMuted, 3500},
      {"solo-muted first skipped", kEndStopAfterFirst | kEndSkipSilentTracks, kTrackSoloMuted, 3500},
      {"muted but not skipped", kEndStopAfterFirst, kTrackMuted, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetTrack(arr_, 0)->si_MixFlags = c.firstTrackMix;
    EXPECT_EQ(GetVipEndPosition(arr_, c.flags), c.end);
  }
  GetTrack(arr_, 0)->si_MixFlags = 0;
  arr_->pi_CurrentTrack = 1;
  EXPECT_EQ(GetVipEndPosition(arr_, kEndCurrentTrackOnly), 3500);
  EXPECT_EQ(GetVipStartPosition(arr_), 500);

  // Only the first track is busy over [2000, 4000) once the second's object
  // is gone from there: the new take goes onto the second track.
  SampleInfo* out = nullptr;
  EXPECT_EQ(FindFreeTrack(arr_, 4000, 6000, &out), 1);
  EXPECT_EQ(out, GetTrack(arr_, 1));
  EXPECT_EQ(out->si_TrackNumber, 2);
  // All busy: a new track is needed behind the last.
  EXPECT_EQ(FindFreeTrack(arr_, 20000, 20050, &out), 3);
  EXPECT_EQ(out, nullptr);
  // All free: the first.
  EXPECT_EQ(FindFreeTrack(arr_, 30000, 31000, &out), 0);
  EXPECT_EQ(out, GetTrack(arr_, 0));
  // The range's track wins when it is free.
  arr_->pi_RangeInfo.ri_StartChannel = arr_->pi_RangeInfo.ri_EndChannel = 2;
  EXPECT_EQ(FindFreeTrack(arr_, 4000, 6000, &out), 2);
  // A frozen track is never free.
  GetTrack(arr_, 2)->si_MixFlags |= kTrackFrozen;
  EXPECT_EQ(IsTrackFreeAt(arr_, 2, 4000, 100, &out), 0);
  EXPECT_EQ(IsTrackFreeAt(arr_, 9, 4000, 100, &out), 0);  // index clamped to the last track
  EXPECT_EQ(out, GetTrack(arr_, 2));
  EXPECT_EQ(IsTrackFreeAt(arr_, 1, 4000, 100, &out), 1);

  ProjektInfo* empty = Arrangement("qe", 2, 44100, 777);
  EXPECT_EQ(GetVipEndPosition(empty, 0), 0);
  EXPECT_EQ(GetVipStartPosition(empty), 777);
}

TEST_F(ObjectQueries, NextObjectMarksItsSpanAndEdgesSnap) {
  PlayListEntry* a = Place(arr_, 1, wave_, 1000, 0, 1000);  // [1000, 2000)
  Place(arr_, 0, wave_, 5000, 0, 1000);                     // [5000, 6000)
  Place(arr_, 1, wave_, 7000, 0, 500);                      // [7000, 7500)
  // The first track that has an object behind the position decides.
  EXPECT_EQ(NextObjectStart(arr_, 0), 5000);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Left, 5000);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Right, 6000);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_EndChannel, 2);
  EXPECT_EQ(NextObjectStart(arr_, 5000), 7000);
  EXPECT_EQ(NextObjectStart(arr_, 7000), 7000);  // none: the position

  struct Case {
    int64_t position;
    uint32_t skip;
    int64_t nearest, next, previous;
  } cases[] = {
      {1100, 0, -100, 900, 100},       // nearer the start of a
      {1900, 0, 100, 100, 900},        // nearer its end
      {300, 0, 300, 700, 0},           // 0 is nearer than any edge: the position
      {4000, 0, 1000, 1000, 2000},     // between the objects
      {1100, 0x1, 1100, 900, 100},     // a skipped (selected) object does not snap; 0 is nearer than 5000
  };
  a->ple_Flags = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    a->ple_Flags = c.skip;
    EXPECT_EQ(NearestObjectEdge(arr_, c.position, 0x1, 0, 1), c.nearest);
    EXPECT_EQ(NextObjectEdge(arr_, c.position), c.next);
    EXPECT_EQ(PreviousObjectEdge(arr_, c.position), c.previous);
  }
  a->ple_Flags = 0x1;
  int64_t earliest = 99999, latest = 0;
  EXPECT_EQ(SelectionBounds(GetTrack(arr_, 1), &earliest, &latest), 1);
  EXPECT_EQ(earliest, 1000);
  EXPECT_EQ(latest, 2000);
  EXPECT_EQ(EarliestSelectedStart(arr_), 1000);
  a->ple_Flags = 0;
  EXPECT_EQ(EarliestSelectedStart(arr_), arr_->pi_Length);
}

TEST_F(ObjectQueries, MarkersAroundAPositionAndBoundToObjects) {
  PlayListEntry* o = Place(arr_, 0, wave_, 1000, 0, 1000);
  const int before = arr_->pi_ChangeCount;
  const std::string sixty(60, 'x');
  MarkerListEntry* m = AddNamedMarker(arr_, sixty.c_str(), 1500, o, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::string(m->ml_Name), sixty.substr(0, 49));
  EXPECT_EQ(arr_->pi_ChangeCount, before + 1);
  EXPECT_EQ(AddNamedMarker(arr_, "x", 2500, o, 1), nullptr);  // outside the object
  arr_->pi_RangeInfo.ri_Left = 1200;
  ASSERT_NE(AddNamedMarker(arr_, "C", kAtPlayPosition, o, 0), nullptr);  // not playing: the range start
  ASSERT_NE(AddNamedMarker(arr_, "C", 1700, nullptr, 0), nullptr);
  ASSERT_NE(AddNamedMarker(arr_, "C", 4000, nullptr, 0), nullptr);
  m = AddNamedMarker(arr_, "cd", 3000, nullptr, 0);
  ASSERT_NE(m, nullptr);
  m->ml_TypeBits = 0x200;
  EXPECT_EQ(CountMarkersNamed(arr_, "C", 0), 3);
  EXPECT_EQ(CountMarkersNamed(arr_, "C", 2), 2);
  EXPECT_FALSE(DeleteNamedMarkerAt(arr_, "cd", 3000, nullptr, 0));  // a CD marker stays
  EXPECT_FALSE(DeleteNamedMarkerAt(arr_, "C", 4000, o, 0));         // outside the object
  EXPECT_EQ(DeleteNamedMarkers(arr_, "C", o, 0), 2);                // 1200 and 1700
  EXPECT_EQ(CountMarkersNamed(arr_, "C", 0), 1);

  EXPECT_EQ(LastMarkerBefore(arr_, 3000, 0), 1500);
  EXPECT_EQ(LastMarkerBefore(arr_, 5000, 1), 3000);
  EXPECT_EQ(FirstMarkerAfter(arr_, 1500, 0), 3000);
  EXPECT_EQ(FirstMarkerAfter(arr_, 3000, 1), -1);
  EXPECT_EQ(LastMarkerBefore(arr_, 1500, 0), -1);
}

TEST_F(ObjectQueries, MarkersTravelBetweenAnObjectAndItsSource) {
  // The object plays source [200, 1200) at double speed from 1000, so
  // 500 arrangement samples show it.
  PlayListEntry* o = Place(arr_, 0, wave_, 1000, 100, 500);
  o->ple_Stretch = 2.0f;
  o->ple_SourceEnd = 600;
  o->ple_Flags = 0x1;
  ASSERT_NE(AddNamedMarker(wave_, "s1", 150), nullptr);   // inside the source span
  ASSERT_NE(AddNamedMarker(wave_, "s2", 700), nullptr);   // outside
  const int before = arr_->pi_UndoCount;
  EXPECT_EQ(CopyMarkersWithObjects(arr_, 0), 1);
  ASSERT_EQ(arr_->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&arr_->pi_Markers[0])->ml_Position, 1025);  // 1000 + 50 / 2
  EXPECT_GT(arr_->pi_UndoCount, before);
  // And back: the arrangement's marker at 1025 lands at 100 + 25 x 2.
  DeleteNamedMarkers(wave_, "s1", nullptr, 0);
  EXPECT_EQ(CopyMarkersWithObjects(arr_, 1), 1);
  EXPECT_EQ(CountMarkersNamed(wave_, "s1", 0), 1);
  EXPECT_NE(FindNextNamedMarker(wave_, 149, true, {"s1"}), nullptr);
  EXPECT_EQ(FindNextNamedMarker(wave_, 149, true, {"s1"})->ml_Position, 150);
  o->ple_Flags = 0;
  EXPECT_EQ(CopyMarkersWithObjects(arr_, 0), 0);  // nothing selected
}

}  // namespace
}  // namespace rx
