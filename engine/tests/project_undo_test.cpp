// Project lifecycle, objects and undo snapshots of arrangements.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/pools.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo.h"
#include "engine/project/undo_sharing.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

// Arrangements are edited, snapshotted with CreateUndoProjekt and stepped through with
// UndoProjektStep and RedoProjektStep, and the live object lists, tracks and markers are compared
// before and after. UndoTest supplies a wave with a selected range and a two-track arrangement;
// the tests on plain ProjectTest cover opening, finding and closing projects, peak files and
// pointer checks. Snapshot merging depends on the clock, which UndoTest replaces by this variable.
// Hooks, flags and unit tables are global, so a test that installs one takes it back before it
// ends.
int64_t gNow = 1000000;
// Time moves only when a test adds to gNow. It is not set back between tests, so they rely on gaps
// and not on absolute values.
int64_t FakeClock() { return gNow; }

// The objects of every track in a comparable form.
std::vector<std::string> ObjectDump(const ProjektInfo* p) {
  std::vector<std::string> out;
  int track = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++track) {
    // This walks the track's own list and not the one ObjectListHolder names, so it suits live
    // arrangements; a snapshot track that shares its whole list would come out empty.
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      const PlayListEntry* o = ResolveEntry(e);
      char line[256];
      std::snprintf(line, sizeof line, "%d:%d %lld-%lld src %lld-%lld g%u s%.5f '%s' f%d/%d", track,
                    o->ple_Id, static_cast<long long>(o->ple_StartZeit),
                    static_cast<long long>(o->ple_EndZeit),
                    static_cast<long long>(o->ple_SourceOffset),
                    static_cast<long long>(o->ple_SourceEnd), o->ple_Gain, o->ple_Stretch,
                    o->ple_Name, o->ple_FadeIn, o->ple_FadeOut);
      out.push_back(line);
    }
  }
  return out;
}

// Objects are cut from the active wave's selected range, so the fixture selects frames 0 to 4410,
// which is 100 ms at 44100.
class UndoTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    SetUndoClock(&FakeClock);
    ClearUndoMergeKey();
    wave_ = Wave("src.rap", 44100);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = 4410;
    SetActiveProject(wave_);
    vip_ = Arrangement("song.VIP", 2);
  }
  void TearDown() override {
    // The default clock returns before the base class closes the projects.
    SetUndoClock(nullptr);
    ProjectTest::TearDown();
  }
  // The object's length follows the range of wave_ at the moment of the call; a test that wants
  // another length changes pi_RangeInfo first.
  PlayListEntry* Insert(int64_t at, int track = 0) {
    return InsertNewObject(vip_, at, track, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
  }
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

TEST_F(UndoTest, EditsOfOneKindMergeWithinTwentySecondsOnly) {
  struct Case { int64_t gap; int snapshots; };
  // The limit is exclusive: a gap of 19900 ms still merges into one snapshot, while exactly 20000
  // ms gives two.
  for (const Case c : {Case{19900, 1}, Case{20000, 2}}) {
    DeleteAllUndoSnapshots(vip_);
    ClearUndoMergeKey();
    ASSERT_NE(CreateUndoProjekt(vip_, 592, kUndoTimeRule, 7, 3), nullptr);
    gNow += c.gap;
    ASSERT_NE(CreateUndoProjekt(vip_, 592, kUndoTimeRule, 7, 3), nullptr);
    EXPECT_EQ(vip_->pi_UndoCount, c.snapshots) << c.gap;
    // Puts the next case well beyond the limit, whatever the last gap was.
    gNow += 100000;
  }
  // A key of 0 or a text id of 0 under the time rule never merges.
  DeleteAllUndoSnapshots(vip_);
  CreateUndoProjekt(vip_, 0, kUndoTimeRule, 7, 3);
  CreateUndoProjekt(vip_, 0, kUndoTimeRule, 7, 3);
  CreateUndoProjekt(vip_, 5, 0, 0, 0);
  CreateUndoProjekt(vip_, 5, 0, 0, 0);
  // Two snapshots with text id 0 and two with key 0 all stay separate.
  EXPECT_EQ(vip_->pi_UndoCount, 4);
  // The same positive key without the time rule merges however far apart.
  CreateUndoProjekt(vip_, 5, 0, 1, 0);
  gNow += 10000000;
  CreateUndoProjekt(vip_, 5, 0, 1, 0);
  // The gap of 10000000 ms is 500 times the limit, yet the last two calls add one snapshot and not
  // two: 4 becomes 5.
  EXPECT_EQ(vip_->pi_UndoCount, 5);
}

TEST_F(UndoTest, DepthDropsTheOldestOrTheSecondOldestWhenTheOldestIsKept) {
  GetProjectSettings().undoDepth = 10;
  for (int i = 0; i < 10; ++i) CreateUndoProjekt(vip_, 100 + i, 0, 0, 0);
  ProjektInfo* oldest = ListLastAs<ProjektInfo>(&vip_->pi_UndoList);
  // New snapshots go in at the head of the list, so the oldest is the tail and its predecessor is
  // the next newer one.
  ProjektInfo* second = ListPrevAs(oldest);
  const std::string secondName = second->pi_UndoName;
  CreateUndoProjekt(vip_, 200, 0, 0, 0);
  EXPECT_EQ(vip_->pi_UndoCount, 10);
  // The eleventh snapshot pushes out the tail, which leaves the former second oldest as the new
  // tail.
  EXPECT_EQ(std::string(ListLastAs<ProjektInfo>(&vip_->pi_UndoList)->pi_UndoName), secondName);
  // With this mark on the tail, the next overflow has to take another snapshot, so both the count
  // of 10 and the name of the tail stay.
  ListLastAs<ProjektInfo>(&vip_->pi_UndoList)->pi_UndoKeep = 1;
  const std::string kept = ListLastAs<ProjektInfo>(&vip_->pi_UndoList)->pi_UndoName;
  CreateUndoProjekt(vip_, 201, 0, 0, 0);
  EXPECT_EQ(vip_->pi_UndoCount, 10);
  EXPECT_EQ(std::string(ListLastAs<ProjektInfo>(&vip_->pi_UndoList)->pi_UndoName), kept);
}

TEST_F(UndoTest, UndoThenRedoReturnsIdenticalObjectListsAndSharesUnchangedObjects) {
  Insert(0);
  CreateUndoProjekt(vip_, 1, 0, 0, 0);
  const auto first = ObjectDump(vip_);
  Insert(10000, 1);
  PlayListEntry* moved = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Objects);
  moved->ple_Gain = 0x8000;
  moved->ple_Changed = 1;
  CreateUndoProjekt(vip_, 2, 0, 0, 0);
  const auto second = ObjectDump(vip_);
  // The unchanged object of the second track is new; nothing is shared yet.
  ASSERT_EQ(vip_->pi_UndoCount, 2);
  CreateUndoProjekt(vip_, 3, 0, 0, 0);
  // The third snapshot shares both objects of the second: the very same
  // objects, no copies.
  const SampleInfo* t0 = ListFirstAs<SampleInfo>(&GetUndoSnapshotAt(vip_, 0)->pi_Samples);
  const SampleInfo* s0 = ListFirstAs<SampleInfo>(&GetUndoSnapshotAt(vip_, 1)->pi_Samples);
  // A track that shares its whole list has no entries of its own. ObjectListHolder leads to the
  // track that does, so the entries can be compared either way.
  const ListNode* e0 = ListFirst(&ObjectListHolder(t0)->si_Objects);
  const ListNode* f0 = ListFirst(&ObjectListHolder(s0)->si_Objects);
  ASSERT_NE(e0, nullptr);
  ASSERT_NE(f0, nullptr);
  // The addresses are compared, not the contents: an equal copy would fail here.
  EXPECT_EQ(ResolveEntry(e0), ResolveEntry(f0));
  // If the track shares its list whole, this loop has nothing to visit. Otherwise its entries must
  // be references to objects and not copies.
  for (const ListNode* n = ListFirst(&t0->si_Objects); n; n = ListNext(n)) {
    EXPECT_EQ(reinterpret_cast<const PlayListEntry*>(n)->ple_Kind, kEntryUndoObject);
  }

  // Two undos go from position 0 to 2, the state with one object. The redo after them goes back to
  // 1, which holds the second state.
  EXPECT_EQ(UndoProjektStep(vip_, 0), 0);
  EXPECT_EQ(UndoProjektStep(vip_, 0), 0);
  EXPECT_EQ(ObjectDump(vip_), first);
  EXPECT_EQ(RedoProjektStep(vip_), 0);
  EXPECT_EQ(ObjectDump(vip_), second);
  RedoProjektStep(vip_);
  // A refused step also returns 0, so only the message tells it from a step that was made.
  EXPECT_EQ(RedoProjektStep(vip_), 0);
  EXPECT_EQ(Messages().back(), "Redo is not possible anymore!");
  // Dropping the older snapshots must not free what the newest still shares.
  DeleteOldUndoSnapshots(vip_, 0, 0);
  EXPECT_EQ(vip_->pi_UndoCount, 1);
  // The one snapshot left is the newest at position 0, so there is nothing older to go to and the
  // arrangement keeps its objects.
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(Messages().back(), "Undo is not possible anymore!");
  EXPECT_EQ(ObjectDump(vip_), second);
}

TEST_F(UndoTest, UndoBringsBackEveryCdTextFieldOfAMarker) {
  // At 0: an arrangement without objects keeps markers up to its length 0.
  MarkerListEntry* m = AddCdMarker(vip_, 0, 0, "Song");
  ASSERT_NE(m, nullptr);
  MarkerCdExtension* cd = MarkerCdText(m);
  ASSERT_NE(cd, nullptr);
  std::strcpy(cd->artist, "Artist");
  std::strcpy(cd->songwriter, "Writer");
  std::strcpy(cd->composer, "Composer");
  std::strcpy(cd->arranger, "Arranger");
  std::strcpy(cd->message, "Message");
  std::strcpy(cd->upcEan, "1234567890123");
  cd->genreCode = 7;
  cd->trackNumber = 3;
  CreateUndoProjekt(vip_, 1, 0, 0, 0);
  // Wipes all fields, so the second state differs from the first in every one of them and holds
  // only a composer.
  std::memset(cd, 0, sizeof *cd);
  std::strcpy(cd->composer, "Changed");
  CreateUndoProjekt(vip_, 2, 0, 0, 0);

  UndoProjektStep(vip_, 0);
  // The marker is looked up anew after each step, because a step may replace the list's entries
  // and leave m and cd pointing at nothing live.
  const MarkerListEntry* back = ListFirstAs<MarkerListEntry>(&vip_->pi_Markers[0]);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->ml_CdExt, nullptr);
  EXPECT_STREQ(back->ml_CdExt->artist, "Artist");
  EXPECT_STREQ(back->ml_CdExt->songwriter, "Writer");
  EXPECT_STREQ(back->ml_CdExt->composer, "Composer");
  EXPECT_STREQ(back->ml_CdExt->arranger, "Arranger");
  EXPECT_STREQ(back->ml_CdExt->message, "Message");
  EXPECT_STREQ(back->ml_CdExt->upcEan, "1234567890123");
  EXPECT_EQ(back->ml_CdExt->genreCode, 7);
  EXPECT_EQ(back->ml_CdExt->trackNumber, 3);
  RedoProjektStep(vip_);
  back = ListFirstAs<MarkerListEntry>(&vip_->pi_Markers[0]);
  ASSERT_NE(back->ml_CdExt, nullptr);
  EXPECT_STREQ(back->ml_CdExt->composer, "Changed");
  // An empty artist shows that redo brings back the whole extension, blanks included, and does not
  // just lay filled fields over the old ones.
  EXPECT_STREQ(back->ml_CdExt->artist, "");
}

TEST_F(UndoTest, UndoAcrossARemovedTrackAppendsItWithItsObjects) {
  Insert(0, 1);
  CreateUndoProjekt(vip_, 1, 0, 0, 0);
  SampleInfo* second = ListLastAs<SampleInfo>(&vip_->pi_Samples);
  // The track's objects are released first; the snapshot taken before keeps its own record of
  // them, from which the undo rebuilds the track.
  FreeTrackObjects(second);
  DeleteOneSample(vip_, second, 1, 0);
  ASSERT_EQ(vip_->pi_Mode, 1);
  CreateUndoProjekt(vip_, 2, 0, 0, 0);
  // The step returns 1 here, where steps that leave the number of tracks alone return 0 in the
  // tests above.
  EXPECT_EQ(UndoProjektStep(vip_, 0), 1);
  EXPECT_EQ(vip_->pi_Mode, 2);
  // The one object inserted on track 1 is back, not just an empty track.
  EXPECT_EQ(ListLastAs<SampleInfo>(&vip_->pi_Samples)->si_ObjectCount, 1);
  EXPECT_EQ(RedoProjektStep(vip_), 1);
  EXPECT_EQ(vip_->pi_Mode, 1);
}

TEST_F(UndoTest, SettingOffRefusesUnlessForcedAndAfterTwoUndosAnEditDropsTheRedoStates) {
  for (int i = 0; i < 3; ++i) CreateUndoProjekt(vip_, 10 + i, 0, 0, 0);
  UndoProjektStep(vip_, 0);
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(vip_->pi_UndoPosition, 2);
  CreateUndoProjekt(vip_, 20, 0, 0, 0);
  // At position 2 the two newer snapshots are the redo states. The edit drops both and adds its
  // own: 3 - 2 + 1 = 2, and the position returns to 0.
  EXPECT_EQ(vip_->pi_UndoCount, 2);
  EXPECT_EQ(vip_->pi_UndoPosition, 0);
  GetProjectSettings().undoVirtual = false;
  EXPECT_EQ(CreateUndoProjekt(vip_, 21, 0, 0, 0), nullptr);
  // With 0 as second argument the step obeys the setting and is refused with a message; the 1
  // passed further down overrides it.
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(vip_->pi_UndoPosition, 0);
  EXPECT_EQ(Messages().back(), "Undo/Redo is not available for virtual projects (see Undo Options)");
  UndoProjektStep(vip_, 1);
  EXPECT_EQ(vip_->pi_UndoPosition, 1);
}

TEST_F(UndoTest, LinkedWaveStepIsUndoneAndRedoneWithTheArrangement) {
  uint32_t stepId = 77;
  int undos = 0, redos = 0;
  ShellHooks& h = GetShellHooks();
  // The id is compared with the plain 77 and not with stepId, since the undone mark changes stepId
  // while the link keeps the number.
  h.findWaveStep = [&](ProjektInfo* w, uint32_t id) { return (w == wave_ && id == 77) ? &stepId : nullptr; };
  h.waveCanUndo = [](ProjektInfo*) { return 1; };
  h.waveCanRedo = [](ProjektInfo*) { return 1; };
  // The wave history marks its step as the real one does.
  h.nextWaveStepId = [&](ProjektInfo* w, int towardsNewer) -> uint32_t {
    // The top bit of stepId means undone. Towards newer states the step is offered only while that
    // bit is set, towards older ones only while it is clear.
    return (w == wave_ && ((stepId & 0x80000000u) != 0) == !!towardsNewer) ? 77 : 0;
  };
  h.waveUndoStep = [&](ProjektInfo*) {
    stepId |= 0x80000000u;
    return ++undos;
  };
  h.waveRedoStep = [&](ProjektInfo*) {
    stepId &= 0x7FFFFFFFu;
    return ++redos;
  };
  CreateUndoProjekt(vip_, 1, 0, 0, 0);
  CreateUndoProjekt(vip_, 2, 0, 0, 0);
  // The link sits on the older snapshot, so the step from position 0 to 1 crosses it, and so does
  // the redo back.
  SetSnapshotWaveStepLink(GetUndoSnapshotAt(vip_, 1), 77);
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(undos, 1);
  // 77 is 0x4D, and with the undone bit it becomes 0x8000004D. The redo clears the bit again,
  // which gives 77.
  EXPECT_EQ(stepId, 0x8000004Du);
  RedoProjektStep(vip_);
  EXPECT_EQ(redos, 1);
  EXPECT_EQ(stepId, 77u);
  // The hooks hold references to locals of this test, so the table must be emptied before they go
  // out of scope.
  h = ShellHooks{};
}

TEST_F(UndoTest, HeldPluginsAreReleasedOnceUnlessTakenBack) {
  std::vector<void*> released;
  SetPluginInstanceReleaser([&](void* p) { released.push_back(p); });
  int a = 0, b = 0;
  EXPECT_EQ(HoldReleasedPlugin(&a), 0);  // holding is off outside an apply
  ShellHooks& h = GetShellHooks();
  // A host that lets go of two instances while the apply runs and shares one again.
  h.findWaveStep = [&](ProjektInfo*, uint32_t) -> uint32_t* {
    // This hook is called in the middle of an undo step, which is the time when holding is on.
    // Returning null then reports that no such wave step exists.
    HoldReleasedPlugin(&a);
    HoldReleasedPlugin(&b);
    TakeBackHeldPlugin(&a);
    return nullptr;
  };
  CreateUndoProjekt(vip_, 1, 0, 0, 0);
  CreateUndoProjekt(vip_, 2, 0, 0, 0);
  // The link gives the undo step a wave step to look up, and so a reason to call the hook above.
  SetSnapshotWaveStepLink(GetUndoSnapshotAt(vip_, 1), 5);
  UndoProjektStep(vip_, 0);
  // The first instance was taken back during the step, so only the second is released when it
  // ends, and once.
  EXPECT_EQ(released, std::vector<void*>{&b});
  h = ShellHooks{};
  // The releaser refers to the local vector, so it may not outlive the test.
  SetPluginInstanceReleaser(nullptr);
}

TEST_F(UndoTest, ObjectsAdoptStretchFadesGroupsAndGrowTheArrangement) {
  GetProjectSettings().autoCrossfade = true;
  // Ten milliseconds at 44100 are 441 frames, the fade lengths expected below.
  CrossfadePresets()[0].time = CrossfadePresets()[0].outTime = 10;
  ProjektInfo* vip48 = Arrangement("48.VIP", 2, 48000);
  PlayListEntry* o = InsertNewObject(vip48, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
  ASSERT_NE(o, nullptr);
  // The stretch is the source rate over the arrangement's rate: 44100 / 48000 = 0.91875. The 4410
  // source frames thus last 4800 frames.
  EXPECT_FLOAT_EQ(o->ple_Stretch, 0.91875f);
  EXPECT_EQ(o->ple_EndZeit, static_cast<int64_t>(4410 / 0.91875f));
  EXPECT_EQ(o->ple_Group, 0);
  // An object that ends beyond the arrangement's 1000 frames makes it grow to the object's end
  // plus a quarter: 4800 * 5 / 4 = 6000.
  EXPECT_EQ(vip48->pi_Length, o->ple_EndZeit * 5 / 4);
  PlayListEntry* f = Insert(0);
  EXPECT_EQ(f->ple_FadeIn, 441);
  EXPECT_EQ(f->ple_FadeOut, 441);
  EXPECT_FLOAT_EQ(f->ple_Stretch, 1.0f);
  // An object shorter than both fades gets half its length for each.
  wave_->pi_RangeInfo.ri_Right = 600;
  PlayListEntry* s = Insert(20000);
  // Two fades of 441 frames need 882, but the object has only 600, so each gets 300.
  EXPECT_EQ(s->ple_FadeIn, 300);
  // Inserting at the start of an existing object puts the new one first.
  PlayListEntry* before = Insert(0);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Objects), before);
  // Refusals.
  EXPECT_EQ(InsertNewObject(wave_, 0, 0, 0, 0, 0, "", 0, nullptr, 0, 1), nullptr);
  EXPECT_EQ(Messages().back(), "This function is only available in virtual projects !");
  EXPECT_EQ(InsertNewObject(vip_, 0, 5, 0, 0, 0, "", 0, nullptr, 0, 1), nullptr);
  // A track before the first one (an EDL line may name track 0) is refused.
  const int32_t objects = ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_ObjectCount;
  EXPECT_EQ(InsertNewObject(vip_, 0, -1, 0, 0, 0, "", 0, nullptr, 0, 1), nullptr);
  // The refused call must not have fallen back to the first track, so its object count is compared
  // as well.
  EXPECT_EQ(ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_ObjectCount, objects);
}

TEST_F(UndoTest, TrimDropsObjectsBeyondAShortenedSourceAndSplitsTheOneAcrossIt) {
  Insert(0);
  wave_->pi_RangeInfo.ri_Left = 40000;
  wave_->pi_RangeInfo.ri_Right = 44100;
  Insert(5000);
  // Only the length is changed here. The first object plays source frames 0 to 4410 and reaches
  // past 2000; the second plays 40000 to 44100 and lies wholly beyond it.
  wave_->pi_Length = 2000;
  TrimObjectsInAllArrangements(wave_);
  SampleInfo* t = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
  ASSERT_EQ(t->si_ObjectCount, 1);
  // The first object starts at 0 and keeps the 2000 frames its source still has; the part behind
  // them is gone.
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&t->si_Objects)->ple_EndZeit, 2000);
}

TEST_F(ProjectTest, ValidityTestsFollowTheOpenLists) {
  ProjektInfo* w = Wave("v.rap", 100);
  ProjektInfo* a = Arrangement("v.VIP", 2);
  EXPECT_TRUE(IsValidPhysicalPI(w));
  EXPECT_FALSE(IsValidVip(w));
  EXPECT_TRUE(IsValidVip(a));
  EXPECT_TRUE(IsTrackOfProjekt(a, ListFirstAs<SampleInfo>(&a->pi_Samples)));
  EXPECT_TRUE(IsWaveTrackSample(ListFirstAs<SampleInfo>(&w->pi_Samples)));
  EXPECT_FALSE(IsWaveTrackSample(ListFirstAs<SampleInfo>(&a->pi_Samples)));
  EXPECT_TRUE(IsViewMappingOfProjekt(a, &ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Views[0]));
  EXPECT_FALSE(IsViewMappingOfProjekt(a, &ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Views[1]));
  EXPECT_EQ(a->pi_Length, 1000);
  // The size of an arrangement's track is not its length in frames: here it is 10 against 1000.
  EXPECT_EQ(ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Size, 10);
  // After the close only the address may be used. The validity test takes it as a plain pointer
  // and looks for it among the open projects.
  const void* gone = w;
  EXPECT_EQ(CloseProjekt(w, 0), 1);
  EXPECT_FALSE(IsValidPhysicalPI(gone));
  // A second close of the same address must find that it is no longer open and return 0.
  EXPECT_EQ(CloseProjekt(w, 0), 0);
}

TEST_F(ProjectTest, AFileAlreadyOpenIsReturnedAndClosingDeletesOnlyTemporaryFilesOfItsOwn) {
  const std::string dir = Folder();
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 1000;
  r.flags = kSiDisk | kSiWaveFile;
  r.name = "Keep.wav";
  r.folder = dir;
  ProjektInfo* p = CreateProjekt(&r);
  ASSERT_NE(p, nullptr);
  // The project takes the extension .HDP, while its sample file on disk stays Keep.wav.
  EXPECT_STREQ(p->pi_Name, "Keep.HDP");
  EXPECT_EQ(CreateProjekt(&r), p);
  const std::string sample = dir + "Keep.wav";
  struct stat st{};
  ASSERT_EQ(::stat(sample.c_str(), &st), 0);
  CloseProjekt(p, 1);
  EXPECT_EQ(::stat(sample.c_str(), &st), 0) << "a user project's sample file stays";
  // A file of the user's is never deleted by the file deletion.
  const std::string user = dir + "User.wav";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the deletion is tried.
  std::ofstream(user) << "RIFF";
  // The call returns 1 although the file is kept, so its result does not prove a deletion.
  EXPECT_EQ(DeleteWaveFiles(user, 0), 1);
  EXPECT_EQ(::stat(user.c_str(), &st), 0);
  // The hard-disk clipboard's files go with it.
  ProjektInfo* src = Wave("s.rap", 100);
  // Selects the clipboard kept on disk; the Clip.wav looked for below is its sample file.
  GetProjectSettings().clipStorage = 1;
  ProjektInfo* clip = CreateClipProjekt(src, 500, 0);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(IsClipProjekt(clip));
  const std::string clipFile = std::string(clip->pi_Folder) + "Clip.wav";
  ASSERT_EQ(::stat(clipFile.c_str(), &st), 0) << clipFile;
  EXPECT_EQ(CloseProjektAndFiles(clip), 1);
  EXPECT_NE(::stat(clipFile.c_str(), &st), 0);
  std::remove(user.c_str());
  std::remove(sample.c_str());
}

TEST_F(ProjectTest, FindAndUniqueNamesAmongOpenProjects) {
  ProjektInfo* a = Wave("Clip.HDP", 10);
  Wave("Clip1.HDP", 10);
  Wave("Song.mp3", 10);
  std::string name = "Clip.HDP";
  // Clip.HDP and Clip1.HDP are both open, so the first free number is 2.
  EXPECT_EQ(MakeUniqueOpenName("", name, 1), 1);
  EXPECT_EQ(name, "Clip2.HDP");
  // Neither letter case nor extension counts in this search: clip.wav finds Clip.HDP. With 2 as
  // second argument, the same wave is not found even under its exact name.
  EXPECT_EQ(FindProjekt("clip.wav", 1, 0, nullptr), a);
  EXPECT_NE(FindProjekt("Song.HMP", 1, 0, nullptr), nullptr);
  EXPECT_EQ(FindProjekt("Clip.HDP", 2, 0, nullptr), nullptr);
}

TEST_F(UndoTest, HundredProjectsCreatedEditedUndoneAndClosedLeakNothing) {
  const MemType kinds[] = {mem::kProjekt, mem::kSampleInfo, mem::kSampleData, mem::kPoolMemory};
  // Pools keep their chunks; one round first lets them grow to size.
  auto round = [&] {
    ProjektInfo* w = Wave("loop.rap", 4410);
    w->pi_RangeInfo.ri_Right = 1000;
    SetActiveProject(w);
    ProjektInfo* a = Arrangement("loop.VIP", 2);
    InsertNewObject(a, 0, 0, 0, 0, 0, "x", 0, nullptr, 0, 0);
    CreateUndoProjekt(a, 1, 0, 0, 0);
    // A name this long does not fit the object's own buffer and gets a block of its own, so the
    // release of such blocks is measured too.
    InsertNewObject(a, 500, 1, 0, 0, 0, "a name longer than twenty-nine characters", 0, nullptr, 0, 0);
    CreateUndoProjekt(a, 2, 0, 0, 0);
    CreateUndoProjekt(a, 3, 0, 0, 0);
    UndoProjektStep(a, 0);
    RedoProjektStep(a);
    // The last undo leaves the arrangement at position 1, so it is closed while a redo state is
    // still waiting.
    UndoProjektStep(a, 0);
    // The wave of this round closes with the arrangement, so it must not stay the active project.
    SetActiveProject(wave_);
    CloseProjekt(a, 1);
    EXPECT_FALSE(IsValidPhysicalPI(w)) << "the arrangement's wave project closes with it";
  };
  round();
  std::vector<int64_t> start;
  for (MemType k : kinds) start.push_back(MemTypeTotal(k));
  for (int i = 0; i < 100; ++i) round();
  // The totals must match exactly. A single block lost per round would show up a hundredfold.
  for (size_t k = 0; k < start.size(); ++k) EXPECT_EQ(MemTypeTotal(kinds[k]), start[k]) << kinds[k];
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

using projecttest::ProjectTest;

TEST_F(ProjectTest, UndoAcrossTwoAddedTracksRemovesTheFirstTwoAndRefillsTheRest) {
  ProjektInfo* a = Arrangement("t.VIP", 1);
  SetUndoClock(nullptr);
  CreateUndoProjekt(a, 1, 0, 0, 0);
  SampleInfo* original = ListFirstAs<SampleInfo>(&a->pi_Samples);
  CreateTrackLike(a, original);
  CreateTrackLike(a, original);
  ASSERT_EQ(a->pi_Mode, 3);
  CreateUndoProjekt(a, 2, 0, 0, 0);
  // Two of the three tracks have to go. The first two are removed, the original among them, and
  // the last is refilled from the snapshot.
  EXPECT_EQ(UndoProjektStep(a, 0), 1);
  EXPECT_EQ(a->pi_Mode, 1);
  // A track pointer taken before an undo may therefore be stale afterwards, even when the number
  // of tracks is the same as when it was taken.
  EXPECT_NE(ListFirstAs<SampleInfo>(&a->pi_Samples), original);
  EXPECT_EQ(a->pi_VisibleEndChannels[0], 1);
}

TEST_F(ProjectTest, CloseAllDuringPlaybackClosesArrangementsAndLeavesWaveProjectsOpen) {
  ProjektInfo* w = Wave("w.rap", 100);
  w->pi_StateFlags |= kPiStateKeepOpen;  // not closed with the arrangement
  ProjektInfo* a = Arrangement("a.VIP", 1);
  SetPlayingFlag(1);
  // While playback runs, the call stops the transport and closes the arrangement but returns 0, as
  // the wave stays open. The second call finds playback stopped and returns 1.
  EXPECT_EQ(CloseAllProjekte(0), 0);
  EXPECT_FALSE(IsValidVip(a));
  EXPECT_TRUE(IsValidPhysicalPI(w));
  EXPECT_FALSE(IsPlaybackRunning()) << "the transport was stopped";
  EXPECT_EQ(CloseAllProjekte(0), 1);
}

TEST_F(ProjectTest, DeletingAnArrangementClosesUnusedWaveProjectsButNotWhileRecording) {
  ProjektInfo* w = Wave("w.rap", 100);
  SetRecordingRunning(true);
  // Closing an arrangement also closes waves that nothing uses, but a running recording holds that
  // back.
  CloseProjekt(Arrangement("a.VIP", 1), 0);
  EXPECT_TRUE(IsValidPhysicalPI(w));
  SetRecordingRunning(false);
  ProjektInfo* used = Wave("u.rap", 100);
  // The lock counts as a user of the sample, as an object playing it would.
  LockSample(ListFirstAs<SampleInfo>(&used->pi_Samples));
  // The result is 1 although the wave stays open, so a caller must test the project itself to know
  // whether it went.
  EXPECT_EQ(CloseProjekt(used, 0), 1) << "a used wave project is not closed";
  CloseProjekt(Arrangement("b.VIP", 1), 0);
  EXPECT_FALSE(IsValidPhysicalPI(w));
  EXPECT_TRUE(IsValidPhysicalPI(used));
  // Gives the user back before TearDown closes the projects.
  UnLockSample(ListFirstAs<SampleInfo>(&used->pi_Samples));
}

TEST_F(ProjectTest, UnitPointersAreCheckedAgainstTheirTables) {
  struct Unit { char bytes[40]; };
  static Unit records[kUnitTableEntries + 1];
  RegisterRecordUnitTable(records, sizeof(Unit));
  EXPECT_TRUE(IsOutputUnitPointer(&OutputUnits()[127]));
  // One entry past the last is refused, so the upper end of the table is exclusive.
  EXPECT_FALSE(IsOutputUnitPointer(&OutputUnits()[127] + 1));
  EXPECT_TRUE(IsRecordUnitPointer(&records[127]));
  // This address lies within the table, but at byte 127 * 40 + 1 = 5081, which is not the start of
  // a 40-byte unit.
  EXPECT_FALSE(IsRecordUnitPointer(&records[127].bytes[1]));
  RegisterRecordUnitTable(nullptr, 0);
}

TEST_F(ProjectTest, ACompleteOverviewBuildClearsThePendingMarks) {
  // A project being made holds the background worker back.
  coretest::ScopedRuntimeFlag making(kRuntimeNoReaderData);
  ProjektInfo* w = Wave("p", 1000, 44100, 16, kSiDisk | kSiWaveFile);
  ScheduleOverviewUpdate(w, ListFirstAs<SampleInfo>(&w->pi_Samples));
  EXPECT_TRUE(w->pi_StateFlags & kPiStateOverviewScheduled);
  // The peak file does not exist, so the check returns 0 and the overview has to be built from the
  // samples.
  EXPECT_EQ(CheckGraphicFile(w, nullptr, "/nonexistent/p.HDP", 1), 0);
  // The range covers all 1000 frames of the wave, which makes the build complete and lets it clear
  // both pending marks.
  BuildAllPeaks(w, 0, 1000);
  EXPECT_FALSE(w->pi_Flags & kPiOverviewInvalid);
  EXPECT_FALSE(w->pi_StateFlags & kPiStateOverviewScheduled);
  EXPECT_FALSE(ListFirstAs<SampleInfo>(&w->pi_Samples)->si_Flags3 & kSiOverviewPending);
  EXPECT_TRUE(ListFirstAs<SampleInfo>(&w->pi_Samples)->si_Flags & kSiWaveFile);
}

TEST_F(ProjectTest, WaveMarkersAreCopiedIntoTheViewShiftedByTheObject) {
  ProjektInfo* w = Wave("m.rap", 44100);
  w->pi_RangeInfo.ri_Right = 20000;
  SetActiveProject(w);
  ProjektInfo* a = Arrangement("m.VIP", 1);
  PlayListEntry* o = InsertNewObject(a, 1000, 0, 0, 0, 0, "", 0, nullptr, 0, 0);
  ASSERT_NE(o, nullptr);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Kind = kEntryMarker;
  m->ml_Position = 5000;
  ListAddTail(&w->pi_Markers[0], &m->node, &w->pi_MarkerCount[0], 0);
  CopyWaveMarkersToView(w, a, 2000, 10000);
  ASSERT_EQ(a->pi_MarkerCount[0], 1);
  // The object starts at 1000 and plays the wave from frame 0, so the marker at 5000 lands at 1000
  // + 5000 = 6000, inside the copied span of 2000 to 10000.
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&a->pi_Markers[0])->ml_Position, 6000);
}

TEST_F(ProjectTest, AnExistingFileReopensWithItsUsablePeakFile) {
  const std::string dir = Folder();
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 1000;
  r.flags = kSiDisk | kSiWaveFile;
  r.name = "Again.wav";
  r.folder = dir;
  ProjektInfo* p = CreateProjekt(&r);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Peak, nullptr);
  // While the project is open, the same request would just return it; only after the close does
  // the second call go to the file.
  CloseProjekt(p, 0);
  r.flags = kSiWaveFile | 0x6;
  ProjektInfo* again = CreateProjekt(&r);
  ASSERT_NE(again, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&again->pi_Samples);
  EXPECT_EQ(s->si_Size, 1000);
  ASSERT_NE(s->si_Peak, nullptr);
  // The overview counts as valid straight after opening, without a call to BuildAllPeaks.
  EXPECT_FALSE(again->pi_Flags & kPiOverviewInvalid);
  CloseProjekt(again, 0);
  std::remove((dir + "Again.wav").c_str());
  std::remove((dir + "Again.H0").c_str());
}

}  // namespace
}  // namespace rx
