/*
 * Checks object position arithmetic and the track searches built on it against hand-computed
 * numbers. One group starts from the same template object, changes a few fields, runs an edit or
 * query and compares timeline and source positions. The other links stack objects into track
 * lists, asks the lookups for neighbours and selected objects, and empties the lists again.
 * Objects must have their start set before they are inserted, because insertion orders them by it.
 */
#include <gtest/gtest.h>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/playback/object_positions.h"

namespace rx {
namespace {

// An object of 1000 frames at 5000 showing source [2000, 3000) at speed 1,
// with 100-frame fades anchored halfway.
PlayListEntry MakeObject() {
  PlayListEntry o{};
  o.ple_Stretch = 1.0f;
  o.ple_StartZeit = 5000;
  o.ple_EndZeit = 6000;
  o.ple_EffEndZeit = 5900;
  o.ple_SourceOffset = 2000;
  o.ple_SourceEnd = 3000;
  o.ple_SourceInSamples = 2000;
  o.ple_SourceOutSamples = 3000;
  o.ple_FadeIn = 100;
  o.ple_FadeOut = 200;
  o.ple_FadeInLen = 50;
  o.ple_FadeOutLen = 60;
  o.ple_FadeInOffset = 0.5;
  o.ple_FadeOutOffset = 0.5;
  // Runs last, once the times, source bounds and stretch it can draw on are in place. Tests that
  // change a field afterwards work with derived values from speed 1 until an edit recomputes them.
  UpdateObjectDerivedPositions(&o, 0x30, 0);
  return o;
}

TEST(ObjectPositions, EveryPositionInThreeSpaces) {
  PlayListEntry o = MakeObject();
  o.ple_Stretch = 2.0f;  // source samples are twice the source time
  struct Case {
    int which, space;
    int64_t expected;
  };
  // The stretch was changed without deriving again, so start and end in source samples still come
  // from the stored 2000 and 3000, while lengths scale by 2. The fade-in end is 2000 + 100 x 2 =
  // 2200 and the fade-out start 3000 - 200 x 2 = 2600. The effective end lies 900 after the start,
  // so it is 2900 in source time and 5800 in samples. The effective fade-out start uses the other
  // length: 5900 - 60 = 5840.
  const Case cases[] = {
      {kObjStart, 0, 5000},
      {kObjStart, kSpaceSourceTime, 2000},
      {kObjStart, kSpaceSourceSamples, 2000},
      {kObjEnd, kSpaceProject, 6000},
      {kObjEnd | kObjectEffective, 0, 5900},
      {kObjEnd | kObjectEffective, kSpaceSourceTime, 2900},
      {kObjEnd | kObjectEffective, kSpaceSourceSamples, 5800},
      {kObjFadeInLength, kSpaceSourceSamples, 200},
      {kObjFadeOutLength | kObjectEffective, 0, 60},
      {kObjFadeInAnchor, 0, 5050},
      {kObjFadeInAnchor, kSpaceSourceTime, 2050},
      {kObjFadeOutAnchor, 0, 5900},
      {kObjFadeInEnd, 0, 5100},
      {kObjFadeInEnd, kSpaceSourceSamples, 2200},
      {kObjFadeOutStart, 0, 5800},
      {kObjFadeOutStart | kObjectEffective, 0, 5840},
      {kObjFadeOutStart, kSpaceSourceSamples, 2600},
      {3, 0, 0},                      // not a position
      {kObjStart, 0x30000, 0},        // not a space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetObjectPosition(&o, c.which, c.space), c.expected) << c.which << " in " << std::hex << c.space;
  }
  // A missing object answers -1, unlike an unknown position or space, which answers 0.
  EXPECT_EQ(GetObjectPosition(nullptr, kObjStart, 0), -1);
}

TEST(ObjectPositions, LoopEndInLoopSamples) {
  PlayListEntry o = MakeObject();
  o.ple_Flags = kObjectLoop;
  o.ple_LoopStart = 2100;
  o.ple_LoopEnd = 2400;
  EXPECT_EQ(ScaleLoopToSourceSamples(&o), 2400);
  // In loop samples the end is the loop's end; in source samples it remains the object's own out
  // point, even though the object loops.
  EXPECT_EQ(GetObjectPosition(&o, kObjEnd, kSpaceLoopSamples), 2400);
  EXPECT_EQ(GetObjectPosition(&o, kObjEnd, kSpaceSourceSamples), 3000);
}

TEST(ObjectPositions, EdgeEditsKeepTheSpanEqualToTheSource) {
  struct Case {
    const char* name;
    void (*edit)(PlayListEntry*, int64_t);
    int64_t delta;
    int64_t start, end, in, out;
  };
  // The third row asks for -2005 with only 2000 frames of source before the in point. The move
  // stops at source 0, so the start goes back 2000 to 3000, not 2005. The cuts each shorten the
  // object by 100: the head cut takes them from the source start and pulls the end in, the tail
  // cut takes them from the source end and moves the start.
  const Case cases[] = {
      {"shift", ShiftObject, 300, 5300, 6300, 2000, 3000},
      {"left edge", ShiftObjectSourceOffset, 100, 5100, 6000, 2100, 3000},
      {"left edge below the source", ShiftObjectSourceOffset, -2005, 3000, 6000, 0, 3000},
      {"slide", SlideObjectContent, 50, 5000, 6000, 2050, 3050},
      {"head cut", TrimObjectHeadKeepStart, 100, 5000, 5900, 2100, 3000},
      {"tail cut", TrimObjectTailKeepEnd, 100, 5100, 6000, 2000, 2900},
  };
  for (const Case& c : cases) {
    PlayListEntry o = MakeObject();
    c.edit(&o, c.delta);
    EXPECT_EQ(o.ple_StartZeit, c.start) << c.name;
    EXPECT_EQ(o.ple_EndZeit, c.end) << c.name;
    EXPECT_EQ(o.ple_SourceOffset, c.in) << c.name;
    EXPECT_EQ(o.ple_SourceEnd, c.out) << c.name;
    // At speed 1 samples equal source time, so this shows that the edit also refreshed the sample
    // position.
    EXPECT_EQ(o.ple_SourceInSamples, c.in) << c.name;
    EXPECT_EQ(o.ple_EndZeit - o.ple_StartZeit, o.ple_SourceEnd - o.ple_SourceOffset) << c.name;
  }
  PlayListEntry o = MakeObject();
  ApplyObjectSpeedFactor(&o, 250, 0);  // the right edge
  EXPECT_EQ(o.ple_EndZeit, 6250);
  EXPECT_EQ(o.ple_SourceOutSamples, 3250);
}

TEST(ObjectPositions, SpeedChangeKeepsSourceSamplesThatMapBack) {
  PlayListEntry o = MakeObject();
  o.ple_SourceInSamples = 1001;
  o.ple_SourceOutSamples = 3000;
  // The factors are shared state outside the object, so they go back to 1.0 right after the edit;
  // otherwise a later speed edit would use them.
  SetSpeedDragFactors(2.0, 1.0);
  ApplyObjectSpeedFactor(&o, 0, 1);
  SetSpeedDragFactors(1.0, 1.0);
  EXPECT_FLOAT_EQ(o.ple_Stretch, 2.0f);
  // 501 maps back to 1002 and 500 to 1000: neither is 1001, 501 stays.
  EXPECT_EQ(o.ple_SourceOffset, 501);
  EXPECT_EQ(o.ple_SourceEnd, 1500);
  // The start stays, and the length follows the rounded source span: 1500 - 501 = 999.
  EXPECT_EQ(o.ple_EndZeit, 5000 + 999);
}

TEST(ObjectPositions, FadeInChangeByRatio) {
  PlayListEntry o = MakeObject();
  o.ple_FadeIn = 400;
  o.ple_FadeInOffset = 0.75;
  int64_t shift = 0;
  // The anchor splits the 400 frames into 300 before and 100 after. The first part grows to 340,
  // and the second follows in proportion: 100 x 340 / 300 = 113, together 453.
  EXPECT_EQ(ComputeFadeInChange(&o, 40, 0, &shift), 400 + 40 + 13);
  EXPECT_EQ(shift, 40);  // the whole delta moves the start
  o.ple_FadeInOffset = 0.25;
  // Computing left the object's fade at 400, so this starts from 100 before and 300 after the
  // anchor. Now the part after takes the 40, and the part before grows from 100 to 113.
  EXPECT_EQ(ComputeFadeInChange(&o, 40, 0, &shift), 300 + 40 + 113);
  EXPECT_EQ(shift, 13);  // the part before the anchor is rescaled
  SetObjectFadeInLength(&o, 40, 0, 0);
  // Start and source in point move together, so the same audio stays at the same time. The anchor
  // stays too: 5000 + 100 before, 4987 + 113 after.
  EXPECT_EQ(o.ple_StartZeit, 5000 - 13);
  EXPECT_EQ(o.ple_SourceOffset, 2000 - 13);
}

TEST(ObjectPositions, TrackListsStaySortedAndLookupsFindTheLaterObject) {
  SampleInfo track{};
  ListInit(&track.si_Objects, &track.si_ObjectCount);
  PlayListEntry a = MakeObject(), b = MakeObject(), c = MakeObject();
  a.ple_StartZeit = 100;
  a.ple_EndZeit = 500;
  b.ple_StartZeit = 300;
  b.ple_EndZeit = 800;
  c.ple_StartZeit = 100;  // equal start: behind a
  c.ple_EndZeit = 200;
  InsertObjectSorted(&b, &track);
  InsertObjectSorted(&a, &track);
  InsertObjectSorted(&c, &track);
  ASSERT_EQ(track.si_ObjectCount, 3);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&track.si_Objects), &a);
  EXPECT_EQ(ListNextAs(&a), &c);
  EXPECT_EQ(ListNextAs(&c), &b);
  EXPECT_EQ(FindObjectAtPosition(0, &track, 290), &b);  // 10 before its start, and later in the list
  // The end is exclusive: b stops at 800 and no longer covers it.
  EXPECT_EQ(FindObjectAtPosition(0, &track, 800), nullptr);
  EXPECT_EQ(FindObjectAtPosition(0, &track, 400), &b);
  a.ple_Flags = kObjectSelected;
  // Both a and c start exactly at 100, which counts as a hit. Only a is selected: mode 2 passes
  // over it, mode 1 returns it.
  EXPECT_EQ(FindFirstObjectStartingFrom(&track, 100, 2), &c);
  EXPECT_EQ(FindFirstObjectStartingFrom(&track, 100, 1), &a);
  // The list links objects on the stack, which are destroyed before the track, so they are
  // unlinked first.
  while (ListRemHead(&track.si_Objects, &track.si_ObjectCount) != nullptr) {
  }
}

// Three tracks: 0 holds a [100, 500) selected, b [300, 800), c [600, 900)
// selected; 1 holds d [50, 400), e [200, 1000) selected; 2 holds f [50, 300)
// selected and g [700, 1000) selected.
TEST(ObjectPositions, SelectedObjectsAndTheNextOneAcrossTracks) {
  ProjektInfo project{};
  // The project's track list keeps its count in pi_Mode, so adding the three tracks brings it to
  // 3.
  ListInit(&project.pi_Samples, &project.pi_Mode);
  SampleInfo tracks[3]{};
  PlayListEntry objects[7]{};
  const struct {
    int track;
    int64_t start, end;
    bool selected;
  } layout[] = {{0, 100, 500, true},  {0, 300, 800, false}, {0, 600, 900, true}, {1, 50, 400, false},
                {1, 200, 1000, true}, {2, 50, 300, true},   {2, 700, 1000, true}};
  for (SampleInfo& t : tracks) {
    ListInit(&t.si_Objects, &t.si_ObjectCount);
    ListAddTail(&project.pi_Samples, &t.node, &project.pi_Mode, -1);
  }
  for (int i = 0; i < 7; ++i) {
    objects[i].ple_StartZeit = layout[i].start;
    objects[i].ple_EndZeit = objects[i].ple_EffEndZeit = layout[i].end;
    objects[i].ple_Flags = layout[i].selected ? kObjectSelected : 0;
    InsertObjectSorted(&objects[i], &tracks[layout[i].track]);
  }
  PlayListEntry *a = &objects[0], *b = &objects[1], *c = &objects[2], *d = &objects[3], *e = &objects[4],
                *f = &objects[5], *g = &objects[6];
  EXPECT_EQ(FindFirstSelectedObjectOnTrack(0, &tracks[0]), a);
  EXPECT_EQ(FindLastSelectedObjectOnTrack(0, &tracks[0]), c);
  EXPECT_EQ(FindFirstSelectedObjectOnTrack(0, &tracks[1]), e);
  // This goes by track order, not time: f starts earlier, at 50, but lies on track 2.
  EXPECT_EQ(FindSelectedObject(&project), a);
  EXPECT_EQ(FindEarliestSelectedObject(&project), f);
  EXPECT_EQ(FindLatestEndingSelectedObject(&project), e);  // g ends as late, on a later track
  EXPECT_EQ(FindLastSelectedObject(&project, 0), c);
  EXPECT_EQ(FindLastSelectedObject(&project, 1), g);
  // Changing the start in place is fine here because f still precedes g, which starts at 700.
  f->ple_StartZeit = 100;  // as early as a, on a later track
  EXPECT_EQ(FindEarliestSelectedObject(&project), a);

  // The arrangement's own question, with its options.
  EXPECT_EQ(FindSelectedTrackObject(&project, nullptr, 0), nullptr) << "only an arrangement has one";
  project.pi_Kind = kProjektVirtual;
  // Options combine as bits: 1 prefers the current track, 2 the earliest start. With both, the
  // start decides and the current track only breaks a tie. The rows rely on f having been moved to
  // 100 above.
  const struct {
    int options;
    int32_t current;
    const PlayListEntry* answer;
    int32_t track;
  } asks[] = {
      {0, 2, a, 0},        // the first match, wherever the current track is
      {1, 2, f, 2},        // the current track's own first match
      {1, 1, e, 1},
      {2, 0, a, 0},        // a and f start at 100: the earlier match keeps it
      {3, 2, f, 2},        // ... unless f lies on the current track
      {3, 1, a, 0},        // the current track's e starts later
      {4, 0, nullptr, -1}, // no object carries the alternative mark
  };
  for (const auto& q : asks) {
    SCOPED_TRACE(q.options * 10 + q.current);
    project.pi_CurrentTrack = q.current;
    // Neither a track number nor the -1 for no match, so a result that was not written shows up.
    int32_t track = 99;
    EXPECT_EQ(FindSelectedTrackObject(&project, &track, q.options), q.answer);
    EXPECT_EQ(track, q.track);
  }
  project.pi_Kind = 0;

  PlayListEntry stranger{};
  // A null object starts the walk at the first one, and the walk crosses to the next track when
  // one runs out. The found flag tells two null answers apart: after g the list has simply ended,
  // while the stranger is in no track.
  const struct {
    const PlayListEntry* after;
    int selectedOnly;
    const PlayListEntry* next;
    int found;
  } walks[] = {{nullptr, 0, a, 1}, {a, 0, b, 1}, {a, 1, c, 1}, {c, 0, d, 1},          {c, 1, e, 1},
               {d, 0, e, 1},       {e, 0, f, 1}, {g, 0, nullptr, 1}, {&stranger, 0, nullptr, 0}};
  for (const auto& w : walks) {
    int found = -1;
    EXPECT_EQ(FindNextObject(&project, w.after, w.selectedOnly, &found), w.next);
    EXPECT_EQ(found, w.found);
  }
  for (PlayListEntry& o : objects) o.ple_Flags = 0;
  EXPECT_EQ(FindSelectedObject(&project), nullptr);
  EXPECT_EQ(FindLastSelectedObject(&project, 1), nullptr);
  EXPECT_EQ(FindEarliestSelectedObject(nullptr), nullptr);
  // The found pointer is optional.
  EXPECT_EQ(FindNextObject(&project, nullptr, 1, nullptr), nullptr);
  for (SampleInfo& t : tracks) {
    while (ListRemHead(&t.si_Objects, &t.si_ObjectCount) != nullptr) {
    }
  }
}

}  // namespace
}  // namespace rx
