// The clip exchange, range edits and tracks of arrangements: ripple and
// overwrite pastes, whole-track deletion, object copies into the clip,
// track limits, and the undo frame every command runs in.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo.h"
#include "engine/services/project_engine.h"
#include "engine/services/settings_flags.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

// Frames per second. Vip and ClipOf create their arrangements at this same rate, so 10 * kSecond
// is the frame ten seconds in and the expected tables can be read in seconds.
constexpr int64_t kSecond = 44100;

// Nothing in these tests advances it, so the time the edit code reads is the same from the first
// command to the last and does not depend on how fast the machine runs.
int64_t gNow = 5000000;
int64_t FakeClock() { return gNow; }

// The objects of every track as "track:start-end@source".
std::vector<std::string> Dump(const ProjektInfo* p) { return projecttest::ObjectSpans(p); }

// Builds one expected line in the format of Dump, so that whole lists can be compared with ==.
// S(0, 2 * kSecond, 3 * kSecond, 0) gives "0:88200-132300@0". The casts are needed because int64_t
// need not be long long, which %lld expects.
std::string S(int track, int64_t start, int64_t end, int64_t source) {
  char line[160];
  std::snprintf(line, sizeof line, "%d:%lld-%lld@%lld", track, static_cast<long long>(start),
                static_cast<long long>(end), static_cast<long long>(source));
  return line;
}

// The tests work on three things: wave_, the 60 s source that objects made by Put play; the
// program-wide clip that ClipOf fills; and a song from Vip or Song that the commands edit. The
// paste commands get no clip argument, or a null one, and find the clip by themselves, so it has
// to be filled before they run. The outcome is read back as text through Dump.
class ArrClipTest : public projecttest::ProjectTest {
 protected:
  // The base comes up first because the wave and the active project are made on top of it. Merge
  // key, edit mode and ripple setting are program-wide, so they are put into a known state here; a
  // value left by an earlier test would change how a paste behaves or how undo steps are counted.
  void SetUp() override {
    ProjectTest::SetUp();
    SetArrangementEditClock(&FakeClock);
    ClearUndoMergeKey();
    SetProgramEditMode(0);
    GetArrangementEditSettings().ripple = 0;
    InstallArrangementRangeEdits();
    wave_ = Wave("src.rap", 60 * kSecond);
    SetActiveProject(wave_);
  }
  // A pool limit left behind by a test that ended early would starve the next one of objects, and
  // the fake clock and the range edit table would stay in force, so these are taken back before
  // the base goes down.
  void TearDown() override {
    LimitObjectPool(-1);
    SetArrangementEditClock(nullptr);
    GetArrangementRangeEdits() = ArrangementRangeEdits{};
    ProjectTest::TearDown();
  }
  // A fresh system base for one case of a table, with the source wave.
  void Fresh() {
    // Replaces the whole base inside a running test. Treat any project, track or object pointer
    // taken earlier as dead afterwards, wave_ included, which is why it is made again. Edit mode
    // and ripple setting are not set here; a case that changes them has to see to that itself.
    ProjectTest::TearDown();
    ProjectTest::SetUp();
    InstallArrangementRangeEdits();
    wave_ = Wave("src.rap", 60 * kSecond);
    SetActiveProject(wave_);
  }
  ProjektInfo* Vip(int tracks, int64_t length = 30 * kSecond) {
    ProjektInfo* p = Arrangement("song.VIP", 1, 44100, length);
    // A new project starts with at most two tracks; the rest are added.
    while (p->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(p, ListFirstAs<SampleInfo>(&p->pi_Samples)), nullptr);
    // Set again after the tracks are in place, so that the length is exactly what the caller asked
    // for. The expected lengths build on it: 30 s less a deleted 2 s range gives 28 s.
    p->pi_Length = length;
    return p;
  }
  // Takes the newest step, which is the first in the undo list, and cuts its name at the tab that
  // ends the readable part. Without a tab, find gives npos and the whole name comes back. The list
  // must hold at least one step.
  static std::string StepName(const ProjektInfo* p) {
    const std::string name = ListFirstAs<ProjektInfo>(&p->pi_UndoList)->pi_UndoName;
    return name.substr(0, name.find('\t'));
  }
  // An object over [start, end) of the track playing the wave from `source`.
  PlayListEntry* Put(ProjektInfo* p, int track, int64_t start, int64_t end, int64_t source = 0) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    EXPECT_NE(o, nullptr);
    o->ple_SI = GetProjektSample(wave_, 0);
    o->ple_PI = wave_;
    // Taken once for each object, so two objects playing the same sample hold two locks.
    LockSample(o->ple_SI);
    o->ple_SourceOffset = source;
    // The source span is as long as the object, so it plays at its normal speed. An object over [8
    // s, 14 s) from source 0 ends at source 6 s, and a cut at 10 s must leave a right piece that
    // starts at source 2 s.
    o->ple_SourceEnd = source + (end - start);
    o->ple_StartZeit = start;
    o->ple_EndZeit = end;
    o->ple_EffEndZeit = end;
    // Comes after the times are set, because the place in the track's list depends on the start.
    InsertObjectSorted(o, GetTrack(p, track));
    return o;
  }
  // Equal ends make a cursor instead of a span. Track numbers count from 0 and the last one is
  // included, so (0, 2) covers three tracks; -1 stands for no track.
  void Range(ProjektInfo* p, int64_t left, int64_t right, int first = -1, int last = -1) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
    p->pi_RangeInfo.ri_StartChannel = first;
    p->pi_RangeInfo.ri_EndChannel = last;
  }
  // A one-track clip holding one object of `length` frames.
  ProjektInfo* ClipOf(int64_t length) {
    ProjektInfo* donor = Arrangement("donor.VIP", 1, 44100, length);
    donor->pi_Length = length;
    // Source 40 s lies far from what the songs use, so a pasted object can be told from the song's
    // own objects by its "@" value alone.
    Put(donor, 0, 0, length, 40 * kSecond);
    Range(donor, 0, length, 0, 0);
    ProjektInfo* clip = nullptr;
    EXPECT_EQ(CopyVipRangeToClip(donor, 0, &clip, 0), 1);
    return clip;
  }
  // A fresh system base, a one-second clip and a two-track song:
  // [2 s, 3 s) and [8 s, 14 s) on the first track, [11 s, 13 s) and
  // [20 s, 21 s) on the second; the cursor at 10 s on the first.
  ProjektInfo* Song() {
    // Has to come first, since it would take away a clip or song made before it. A second call to
    // Song therefore also ends the life of the song returned by the first.
    Fresh();
    EXPECT_NE(ClipOf(kSecond), nullptr);
    ProjektInfo* p = Vip(2);
    Put(p, 0, 2 * kSecond, 3 * kSecond);
    Put(p, 0, 8 * kSecond, 14 * kSecond);
    Put(p, 1, 11 * kSecond, 13 * kSecond);
    Put(p, 1, 20 * kSecond, 21 * kSecond);
    Range(p, 10 * kSecond, 10 * kSecond, 0, 0);
    return p;
  }
  ProjektInfo* wave_ = nullptr;
};

// Three tracks: before 10 s, across 10 s and behind it.
TEST_F(ArrClipTest, PastesRippleEveryTrackOrOverwriteKeepingTheTailOfASpanningObject) {
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<std::string> expected;
  };
  const int64_t s = kSecond;
  // Both cases cut the object over [8 s, 14 s) at 10 s. With ripple its right piece keeps all its
  // sound and moves behind the clip: [11 s, 15 s) from source 2 s. Without ripple the clip covers
  // one second of it, so the rest stays where it was, [11 s, 14 s), and starts at source 3 s.
  const std::vector<Case> cases = {
      {"ripple insert: everything behind 10 s moves 1 s on all three tracks", kVipRipple,
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 11 * s, 40 * s), S(0, 11 * s, 15 * s, 2 * s),
        S(1, 11 * s, 13 * s, 0), S(2, 1 * s, 2 * s, 0), S(2, 21 * s, 22 * s, 0)}},
      {"overwrite: the spanning object keeps its tail, other tracks stay", 0,
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 11 * s, 40 * s), S(0, 11 * s, 14 * s, 3 * s),
        S(1, 10 * s, 12 * s, 0), S(2, 1 * s, 2 * s, 0), S(2, 20 * s, 21 * s, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_NE(ClipOf(s), nullptr);
    ProjektInfo* p = Vip(3);
    Put(p, 0, 2 * s, 3 * s);
    Put(p, 0, 8 * s, 14 * s);
    Put(p, 1, 10 * s, 12 * s);
    Put(p, 2, 1 * s, 2 * s);
    Put(p, 2, 20 * s, 21 * s);
    Range(p, 10 * s, 10 * s, 0, 0);
    // A volume point of the third track behind the paste point.
    RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(point, nullptr);
    // Lies on a track that gets nothing from the one-track clip, which shows whether automation
    // moves together with the objects of its track.
    point->position = 20 * s;
    RubberBand& volume = GetTrack(p, 2)->si_Envelopes[0];
    ListAddTail(&volume.points, &point->node, &volume.count, -1);
    // Read before the paste, because a ripple makes the song longer by the length of the clip.
    const int64_t length = p->pi_Length;
    ASSERT_EQ(PasteClipIntoVip(p, 0, c.flags), 1);
    EXPECT_EQ(Dump(p), c.expected);
    // Only the ripple case has flags other than 0, so c.flags serves as the test for ripple: the
    // point goes from 20 s to 21 s, or stays.
    EXPECT_EQ(ListFirstAs<RubberListEntry>(&volume.points)->position, c.flags ? 21 * s : 20 * s);
    // After the paste the range covers what was inserted, [10 s, 11 s), although it was a mere
    // cursor before.
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 10 * s);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 11 * s);
    EXPECT_EQ(p->pi_Length, c.flags ? length + s : length);
    EXPECT_EQ(StepName(p), "Insert");
  }
}

TEST_F(ArrClipTest, LockedObjectsAskBeforeARippleAndTheSettingComesBack) {
  const int64_t s = kSecond;
  struct Case {
    const char* name;
    int button;  // requester button index: do not move, ignore, keep, cancel
    int result;
    int64_t lockedStart;
    int64_t freeStart;
  };
  // The clip is 1 s long, so a moved object ends up 1 s later: 12 s becomes 13 s, 20 s becomes 21
  // s. The first and last case leave the same positions and differ in the result: the paste still
  // takes place as an overwrite and returns 1, while cancel returns 0.
  const std::vector<Case> cases = {
      {"do not move: an overwrite", 0, 1, 20 * s, 12 * s},
      {"ignore the lock: both move", 1, 1, 21 * s, 13 * s},
      {"keep locked objects in place", 2, 1, 20 * s, 13 * s},
      {"cancel: nothing changes", 3, 0, 20 * s, 12 * s},
  };
  // Locks hold moves, as the lock options have it unless the user says not.
  const uint32_t flags1 = GetSettingsFlags(1);
  // The old flag word is kept and written back after the loop, since the option is not tied to
  // this project.
  SetSettingsFlags(1, flags1 | kFlagsMoveLocks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_NE(ClipOf(s), nullptr);
    ProjektInfo* p = Vip(2);
    PlayListEntry* locked = Put(p, 1, 20 * s, 21 * s);
    locked->ple_Flags |= kObjFlagLocked;
    PlayListEntry* free = Put(p, 1, 12 * s, 13 * s);
    Range(p, 10 * s, 10 * s, 0, 0);
    // The answers may turn the ripple into something else for one paste. The odd starting value
    // 0x5 shows that the user's setting reads the same afterwards, on cancel too.
    GetArrangementEditSettings().ripple = 0x5;
    // Has to be queued before the paste, which asks its question while it runs and goes on with
    // the answer it finds.
    bridge_->bridge.QueueRequesterAnswer(c.button);
    EXPECT_EQ(PasteClipIntoVip(p, 0, kVipRipple), c.result);
    EXPECT_EQ(locked->ple_StartZeit, c.lockedStart);
    EXPECT_EQ(free->ple_StartZeit, c.freeStart);
    EXPECT_EQ(GetArrangementEditSettings().ripple, 0x5u);
  }
  SetSettingsFlags(1, flags1);
}

TEST_F(ArrClipTest, WholeTracksThatAreAllTracksAreRefusedAndAMonoPairStaysAPair) {
  ProjektInfo* p = Vip(3);
  Put(p, 1, 0, 1000);
  const auto before = Dump(p);
  struct Case {
    const char* name;
    std::function<int()> run;
  };
  // The span is empty because the commands below are called with 1 for whole tracks; here the
  // track numbers alone decide what would go.
  Range(p, 0, 0, 0, 2);
  const std::vector<Case> refused = {
      {"delete all three tracks", [&] { return DeleteVipRange(p, 1, kVipStepErase, 0); }},
      {"cut all three tracks", [&] { return CutVipRange(p, 1, kVipStepErase); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Earlier messages are dropped, so that the count of one below belongs to this refusal.
    bridge_->bridge.ClearQuestions();
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(p->pi_Mode, 3);
    EXPECT_EQ(Dump(p), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Complete tracks cannot be deleted or cut out!");
  }
  // A refused command must not leave a step, or undo would appear to do nothing.
  EXPECT_EQ(p->pi_UndoCount, 0);
  // Deleting one of the two tracks of a mono arrangement: the pairing makes
  // a second one again.
  ProjektInfo* mono = Arrangement("mono.VIP", 2);
  Put(mono, 1, 0, 500);
  Range(mono, 0, 0, 1, 1);
  ASSERT_EQ(DeleteVipRange(mono, 1, kVipStepErase, 0), 1);
  EXPECT_EQ(mono->pi_Mode, 2);
  EXPECT_TRUE(Dump(mono).empty());
  // The surviving track and the new one have to end up as a left and right pair, in this order,
  // whichever of them was deleted.
  EXPECT_TRUE(GetTrack(mono, 0)->si_Flags & kSiLeftTrack);
  EXPECT_TRUE(GetTrack(mono, 1)->si_Flags & kSiRightTrack);
}

// The clip keeps the layout of the selection. Tracks 1 to 3 become 0 to 2, so the middle track
// stays as an empty place, and times count from the earliest selected start: 3 s to 7 s becomes 0
// to 4 s, and the second object begins at 1 s. The unselected object on the middle track is left
// out.
TEST_F(ArrClipTest, SelectedObjectsOnTracksTwoAndFourMakeAThreeTrackClipWithAnEmptyMiddle) {
  const int64_t s = kSecond;
  for (int cut : {0, 1}) {
    SCOPED_TRACE(cut ? "cut" : "copy");
    Fresh();
    ProjektInfo* p = Vip(5);
    Put(p, 1, 3 * s, 5 * s)->ple_Flags |= kObjFlagSelected;
    Put(p, 3, 4 * s, 7 * s, s)->ple_Flags |= kObjFlagSelected;
    Put(p, 2, 4 * s, 5 * s);  // not selected
    ASSERT_EQ(CopyObjectsToClip(p, cut), 1);
    ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->pi_Mode, 3);
    EXPECT_EQ(clip->pi_Length, 4 * s);
    EXPECT_EQ(Dump(clip), (std::vector<std::string>{S(0, 0, 2 * s, 0), S(2, s, 4 * s, s)}));
    EXPECT_EQ(Dump(p).size(), cut ? 1u : 3u);
    // A cut changes the song and records a step; a plain copy leaves the undo list empty.
    EXPECT_EQ(p->pi_UndoCount > 0, cut == 1);
  }
  // Nothing selected: nothing to copy.
  ProjektInfo* q = Vip(2);
  Put(q, 0, 0, s);
  EXPECT_EQ(CopyObjectsToClip(q, 0), 0);
}

TEST_F(ArrClipTest, TrackCountAndBusLimitsRefuseAndSoloMutesNewTracks) {
  ProjektInfo* two = Vip(2);
  Range(two, 0, 0, 0, 0);
  EXPECT_EQ(AddTracks(two, 0x38, 1), nullptr);
  EXPECT_EQ(two->pi_Mode, 2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "\"restorix\" supports 2 Stereo Tracks only!");
  EXPECT_EQ(two->pi_UndoCount, 0);

  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = 1000;
  r.rate = 44100;
  r.channels = 1;
  // A one-track stereo project leaves room for exactly one more track. The request is used again
  // below for further projects that start from the same state.
  r.flags = kSiRam | kSiStereo;
  r.name = "stereo.VIP";
  r.folder = Folder();
  ProjektInfo* one = CreateProjekt(&r);
  ASSERT_NE(one, nullptr);
  GetTrack(one, 0)->si_MixFlags |= kTrackMixSolo;
  SampleInfo* added = AddTracks(one, kAddTracksAppend | kAddTracksUndo, 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(one->pi_Mode, 2);
  // The stored track number counts from 1, while GetTrack counts from 0.
  EXPECT_EQ(added->si_TrackNumber, 2);
  // One track is soloed, so a track added later must start out muted by the solo, or it would be
  // heard beside it. The soloed track itself stays audible.
  EXPECT_TRUE(added->si_MixFlags & kTrackMixSoloMuted);
  EXPECT_FALSE(GetTrack(one, 0)->si_MixFlags & kTrackMixSoloMuted);
  EXPECT_EQ(StepName(one), "Add tracks/Copy");
  bridge_->bridge.ClearQuestions();
  EXPECT_EQ(AddTracks(one, kAddTracksAppend, 1), nullptr);
  EXPECT_EQ(Messages().size(), 1u);
  // A submix bus is never allowed.
  ProjektInfo* single = CreateProjekt(&r);
  EXPECT_EQ(AddTracks(single, kAddTracksAppend | kAddTracksSubmix, 1), nullptr);
  EXPECT_EQ(single->pi_Mode, 1);
  // Copying the range's track puts a track holding copies of its objects in
  // front of it.
  ProjektInfo* source = CreateProjekt(&r);
  // The request asks for 1000 frames, which would end before the object at 44100 begins.
  source->pi_Length = 3 * kSecond;
  Put(source, 0, kSecond, 2 * kSecond, 5);
  Range(source, 0, 0, 0, 0);
  SampleInfo* copy = AddTracks(source, 0x19, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetTrack(source, 0), copy);
  EXPECT_EQ(Dump(source), (std::vector<std::string>{S(0, kSecond, 2 * kSecond, 5), S(1, kSecond, 2 * kSecond, 5)}));
  // The spans are equal, but the entries must be different ones; with a shared entry an edit on
  // one track would change the other.
  EXPECT_NE(ListFirstAs<PlayListEntry>(&GetTrack(source, 0)->si_Objects),
            ListFirstAs<PlayListEntry>(&GetTrack(source, 1)->si_Objects));
}

TEST_F(ArrClipTest, ClipObjectsPastedToALengthAreStretchedWithinHalfAndDouble) {
  const int64_t s = kSecond;
  struct Case {
    int64_t targetLength;
    int stretch;
    float speed;
  };
  // The expected value is the target length divided by the 1 s of the clip, held between 0.5 and
  // 2.0: 2 s gives 2.0, 8 s would give 8 and is held at 2.0, a quarter second would give 0.25 and
  // is held at 0.5. With stretch 0 the length is ignored.
  for (const Case c : {Case{2 * s, 1, 2.0f}, Case{8 * s, 1, 2.0f}, Case{s / 4, 1, 0.5f}, Case{2 * s, 0, 1.0f}}) {
    SCOPED_TRACE(std::to_string(c.targetLength) + (c.stretch ? " stretched" : " plain"));
    ProjektInfo* p = Song();
    RangeInfo target{};
    target.ri_Left = target.ri_Right = 20 * s;
    target.ri_StartChannel = target.ri_EndChannel = 1;
    RangeInfo source{};
    ASSERT_EQ(PasteClipObjectsAt(p, p, target, source, s, c.targetLength, 0, 0, c.stretch, "new"), 1);
    const PlayListEntry* pasted = nullptr;
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, 1)->si_Objects); o; o = ListNextAs(o)) {
      // The name passed to the paste marks the new object; its position alone would not tell it
      // from the one that lay there.
      if (std::string(o->ple_Name) == "new") pasted = o;
    }
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->ple_StartZeit, 20 * s);
    EXPECT_FLOAT_EQ(pasted->ple_Stretch, c.speed);
    EXPECT_TRUE(pasted->ple_Flags & kObjFlagSelected);
    // The object that lay in [20 s, 21 s) made room.
    EXPECT_EQ(GetTrack(p, 1)->si_ObjectCount, 2);
  }
}

TEST_F(ArrClipTest, InsertAtPositionMovesOnOnlyInSingleFileModeAndWarnsOfMissingTracks) {
  const int64_t s = kSecond;
  struct Case {
    const char* name;
    int32_t editMode;
    std::vector<std::string> expected;
  };
  // In mode 2 the spanning object keeps all its sound behind the clip, as in a ripple, but the
  // second track stays where it is, at 11 s and 20 s, where kVipRipple would have moved it too.
  const std::vector<Case> cases = {
      {"the span is overwritten", 0,
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 11 * s, 40 * s), S(0, 11 * s, 14 * s, 3 * s),
        S(1, 11 * s, 13 * s, 0), S(1, 20 * s, 21 * s, 0)}},
      {"edit mode bit 2: the first track moves on", 2,
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 11 * s, 40 * s), S(0, 11 * s, 15 * s, 2 * s),
        S(1, 11 * s, 13 * s, 0), S(1, 20 * s, 21 * s, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Song();
    SetProgramEditMode(c.editMode);
    ASSERT_EQ(InsertClipAtPosition(p, nullptr, 10 * s, 0), 1);
    EXPECT_EQ(Dump(p), c.expected);
    EXPECT_EQ(p->pi_RangeInfo.ri_StartChannel, -1);
    SetProgramEditMode(0);
  }
  // A three-track clip into a two-track song: one track is missing.
  ProjektInfo* p = Song();
  ProjektInfo* wide = Vip(3);
  Put(wide, 0, 0, s);
  Put(wide, 2, 0, s);
  Range(wide, 0, s, 0, 2);
  // Takes the place of the one-second clip that Song made. The null pointer says that the caller
  // does not need the clip handed back.
  ASSERT_EQ(CopyVipRangeToClip(wide, 0, nullptr, 0), 1);
  bridge_->bridge.ClearQuestions();
  // A clip track without a place is a warning and no failure: the result is still 1. The number in
  // the message is 3 clip tracks less 2 song tracks.
  ASSERT_EQ(InsertClipAtPosition(p, nullptr, 10 * s, 1), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "It was not possible to insert all tracks from the clips. Please create 1  empty track(s) before hand.");
}

// The wave projects' range commands on an arrangement move its objects on
// every track; the length and the range follow.
TEST_F(ArrClipTest, RangeCommandsOnAnArrangementMoveItsObjects) {
  const int64_t s = kSecond;
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
    std::vector<std::string> expected;
    int64_t length;
    const char* step;
  };
  // The range is [10 s, 12 s). Delete leaves the first track's long object as [8 s, 10 s) and a
  // piece from source 4 s that moves up to 10 s. Extract keeps just [10 s, 12 s) and moves it to
  // 0, so the second track's object, which began at 11 s, now begins at 1 s. Inserting the clip
  // twice opens 2 s.
  const std::vector<Case> cases = {
      {"delete closes the gap on every track", [](ProjektInfo* p) { return DeleteRange(p, 0, 3); },
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 12 * s, 4 * s), S(1, 10 * s, 11 * s, s),
        S(1, 18 * s, 19 * s, 0)},
       28 * s, "Delete Field"},
      {"silence opens a gap, splitting what spans it", [s](ProjektInfo* p) { return InsertSilence(p, 10 * s, s); },
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 11 * s, 15 * s, 2 * s), S(1, 12 * s, 14 * s, 0),
        S(1, 21 * s, 22 * s, 0)},
       31 * s, "Insert"},
      {"extract keeps the range at the start", [](ProjektInfo* p) { return ExtractRange(p); },
       {S(0, 0, 2 * s, 2 * s), S(1, s, 2 * s, 0)}, 2 * s, "Extract"},
      {"the clip twice at the range start", [](ProjektInfo* p) { return InsertClip(p, 2, 1, 1); },
       {S(0, 2 * s, 3 * s, 0), S(0, 8 * s, 10 * s, 0), S(0, 10 * s, 11 * s, 40 * s), S(0, 11 * s, 12 * s, 40 * s),
        S(0, 12 * s, 16 * s, 2 * s), S(1, 13 * s, 15 * s, 0), S(1, 22 * s, 23 * s, 0)},
       32 * s, "Insert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Song();
    p->pi_RangeInfo.ri_Right = 12 * s;
    ASSERT_EQ(c.run(p), 1);
    EXPECT_EQ(Dump(p), c.expected);
    EXPECT_EQ(p->pi_Length, c.length);
    EXPECT_EQ(StepName(p), c.step);
  }
  // Attaching to an empty arrangement places the source at 0.
  ProjektInfo* empty = Vip(1, 0);
  ProjektInfo* source = Arrangement("b.VIP", 1, 44100, 5 * s);
  source->pi_Length = 5 * s;
  Put(source, 0, s, 2 * s);
  ASSERT_EQ(AttachProject(empty, source), 1);
  EXPECT_EQ(Dump(empty), (std::vector<std::string>{S(0, s, 2 * s, 0)}));
  // The length comes from the source project, not from its last object, which ends at 2 s.
  EXPECT_EQ(empty->pi_Length, 5 * s);
}

// Every command: undo and redo give identical object lists; one object the
// pool cannot give half way leaves the arrangement as before with no step
// (cutting objects moves them and asks the pool for none).
TEST_F(ArrClipTest, EveryCommandUndoesRedoesAndFailsBackToTheStateBefore) {
  const int64_t s = kSecond;
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
    // False exempts a command from the runs with a limited pool, since it would succeed there.
    bool allocates = true;
  };
  const std::vector<Case> cases = {
      {"ripple paste", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, kVipRipple); }},
      {"overwrite paste", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, 0); }},
      {"paste as tracks", [](ProjektInfo* p) { return PasteClipIntoVip(p, 1, kVipRipple); }},
      {"insert at position", [](ProjektInfo* p) { return InsertClipAtPosition(p, nullptr, -1, 0); }},
      {"paste objects at a length", [s](ProjektInfo* p) {
         RangeInfo target{};
         target.ri_Left = target.ri_Right = 20 * s;
         target.ri_StartChannel = target.ri_EndChannel = 1;
         return PasteClipObjectsAt(p, p, target, RangeInfo{}, s, 2 * s, 0, 0, 1, "new");
       }},
      {"delete range with ripple", [s](ProjektInfo* p) {
         // Song leaves a cursor at 10 s; the command needs a span, so its right end is moved to 12
         // s.
         p->pi_RangeInfo.ri_Right = 12 * s;
         return DeleteVipRange(p, 0, kVipRipple | kVipStepErase, 0);
       }},
      {"cut range", [s](ProjektInfo* p) {
         p->pi_RangeInfo.ri_Right = 12 * s;
         return CutVipRange(p, 0, kVipRipple | kVipStepErase);
       }},
      {"cut objects", [](ProjektInfo* p) { return CopyObjectsToClip(p, 1); }, false},
      {"delete field", [s](ProjektInfo* p) {
         p->pi_RangeInfo.ri_Right = 12 * s;
         return DeleteRange(p, 0, 3);
       }},
      {"insert silence", [s](ProjektInfo* p) { return InsertSilence(p, 10 * s, s); }},
      {"extract", [s](ProjektInfo* p) {
         p->pi_RangeInfo.ri_Right = 12 * s;
         return ExtractRange(p);
       }},
      {"insert clip", [](ProjektInfo* p) { return InsertClip(p, 2, 1, 1); }},
      {"cut field to clip", [s](ProjektInfo* p) {
         p->pi_RangeInfo.ri_Right = 12 * s;
         return CutRangeToClip(p, 15);
       }},
  };
  for (const Case& c : cases) {
    // -1 runs without a limit. 0 refuses the first object the command asks for, 1 grants one and
    // refuses the second, so the failure also hits a command that has already started to change
    // things.
    for (int failAt : {-1, 0, 1}) {
      if (failAt >= 0 && !c.allocates) continue;
      SCOPED_TRACE(std::string(c.name) + " fail at " + std::to_string(failAt));
      ProjektInfo* p = Song();
      ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects)->ple_Flags |= kObjFlagSelected;
      ListFirstAs<PlayListEntry>(&GetTrack(p, 1)->si_Objects)->ple_Flags |= kObjFlagSelected;
      // Keeps the present state, selection included, before counting. The command then adds
      // exactly one step; on an empty undo list it would have to keep the state before it as well.
      ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
      const auto before = Dump(p);
      const int64_t length = p->pi_Length;
      const int steps = p->pi_UndoCount;
      int result = 0;
      if (failAt >= 0) {
        ExpectInternalFailure expect;
        LimitObjectPool(failAt);
        result = c.run(p);
        // Lifted as soon as the command returns, because the next Song has to create objects
        // again.
        LimitObjectPool(-1);
      } else {
        result = c.run(p);
      }
      if (failAt >= 0) {
        // The first or second object the command asks for is missing.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Dump(p), before);
        EXPECT_EQ(p->pi_Length, length);
        EXPECT_EQ(p->pi_UndoCount, steps);
        continue;
      }
      ASSERT_EQ(result, 1);
      const auto after = Dump(p);
      EXPECT_NE(after, before);
      EXPECT_EQ(p->pi_UndoCount, steps + 1);
      UndoProjektStep(p, 0);
      EXPECT_EQ(Dump(p), before);
      RedoProjektStep(p);
      EXPECT_EQ(Dump(p), after);
    }
  }
}

}  // namespace
}  // namespace rx
