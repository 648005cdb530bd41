// Undo snapshots that share the object lists of unchanged tracks: what an
// edit after a shared snapshot does to it, handing a shared list on when
// the snapshot holding it goes, and the check that every change marks its
// object.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/undo_sharing.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Every test of this binary that takes snapshots also checks each shortcut
// against the objects' fields: a change that does not mark its object fails
// the test that makes it.
class SharingChecks : public ::testing::Environment {
 public:
  void SetUp() override { SetUndoSharingChecks(true); }
  void TearDown() override { SetUndoSharingChecks(false); }
};
[[maybe_unused]] const auto* const kSharingChecks = ::testing::AddGlobalTestEnvironment(new SharingChecks);

int64_t FixedClock() { return 7000000; }

std::vector<std::string> Dump(const std::vector<const PlayListEntry*>& objects) {
  std::vector<std::string> out;
  for (const PlayListEntry* o : objects) {
    char line[160];
    std::snprintf(line, sizeof line, "%d %lld-%lld src %lld gain %u flags %x", o->ple_Id,
                  static_cast<long long>(o->ple_StartZeit), static_cast<long long>(o->ple_EndZeit),
                  static_cast<long long>(o->ple_SourceOffset), o->ple_Gain, o->ple_Flags);
    out.push_back(line);
  }
  return out;
}

// The objects a track of a project or snapshot stands for, resolved.
std::vector<const PlayListEntry*> Objects(const ProjektInfo* p, int track) {
  const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  for (int i = 0; t != nullptr && i < track; ++i) t = ListNextAs(t);
  std::vector<const PlayListEntry*> out;
  if (t == nullptr) return out;
  for (const ListNode* n = ListFirst(&ObjectListHolder(t)->si_Objects); n; n = ListNext(n)) {
    out.push_back(ResolveEntry(n));
  }
  return out;
}

const SampleInfo* TrackOf(const ProjektInfo* p, int track) {
  const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  for (int i = 0; t != nullptr && i < track; ++i) t = ListNextAs(t);
  return t;
}

class UndoSharing : public projecttest::ProjectTest {
 public:
  void SetUp() override {
    ProjectTest::SetUp();
    SetUndoClock(&FixedClock);
    ClearUndoMergeKey();
    wave_ = Wave("shared.rap", 100000);
    vip_ = Arrangement("shared.VIP", 2, 44100, 100000);
    for (int i = 0; i < 4; ++i) Place(i % 2, i * 1000, 500);
  }
  void TearDown() override {
    SetUndoClock(nullptr);
    ProjectTest::TearDown();
  }

  // A plain object: no lanes, fades or chains.
  PlayListEntry* Place(int track, int64_t at, int64_t length) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = wave_;
    o->ple_SI = ListFirstAs<SampleInfo>(&wave_->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_StartZeit = at;
    o->ple_EndZeit = o->ple_EffEndZeit = at + length;
    o->ple_SourceEnd = length;
    o->ple_Changed = 1;
    InsertObjectSorted(o, const_cast<SampleInfo*>(TrackOf(vip_, track)));
    return o;
  }
  PlayListEntry* Live(int track, int index) {
    return const_cast<PlayListEntry*>(Objects(vip_, track)[static_cast<size_t>(index)]);
  }
  ProjektInfo* Snap() { return CreateUndoProjekt(vip_, 1, kUndoForce, 0, 0); }

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

TEST_F(UndoSharing, AnUnchangedTrackIsSharedWholeAndAnEditAfterItLeavesTheSnapshotAsItWas) {
  struct Case {
    const char* what;
    std::function<void(UndoSharing*)> edit;
  };
  const Case cases[] = {
      {"move", [](UndoSharing* t) { t->Live(0, 0)->ple_StartZeit += 10, t->Live(0, 0)->ple_Changed = 1; }},
      {"gain", [](UndoSharing* t) { t->Live(0, 1)->ple_Gain = 0x4000, t->Live(0, 1)->ple_Changed = 1; }},
      {"delete", [](UndoSharing* t) { DeleteVipObject(t->vip_, const_cast<SampleInfo*>(TrackOf(t->vip_, 0)), t->Live(0, 0)); }},
      // A new object in the freed one's memory, at the same place, unmarked.
      {"replace", [](UndoSharing* t) {
         DeleteVipObject(t->vip_, const_cast<SampleInfo*>(TrackOf(t->vip_, 0)), t->Live(0, 0));
         t->Place(0, 0, 500)->ple_Changed = 0;
       }},
      {"insert", [](UndoSharing* t) { t->Place(0, 5000, 100); }},
  };
  for (const Case& c : cases) {
    DeleteAllUndoSnapshots(vip_);
    ASSERT_NE(Snap(), nullptr) << c.what;
    ProjektInfo* shared = Snap();
    ASSERT_NE(shared, nullptr) << c.what;
    // Both tracks share the older snapshot's lists: no entry of their own.
    for (int track = 0; track < 2; ++track) {
      EXPECT_NE(TrackOf(shared, track)->si_SharedObjects, nullptr) << c.what;
      EXPECT_EQ(TrackOf(shared, track)->si_ObjectCount, 0) << c.what;
    }
    const auto before0 = Dump(Objects(shared, 0));
    const auto before1 = Dump(Objects(shared, 1));
    ASSERT_EQ(Dump(Objects(vip_, 0)), before0) << c.what;

    c.edit(this);
    const auto after0 = Dump(Objects(vip_, 0));
    ASSERT_NE(after0, before0) << c.what;
    ProjektInfo* newer = Snap();
    ASSERT_NE(newer, nullptr) << c.what;
    EXPECT_EQ(TrackOf(newer, 0)->si_SharedObjects, nullptr) << c.what;  // the edited track is its own
    EXPECT_NE(TrackOf(newer, 1)->si_SharedObjects, nullptr) << c.what;  // the other is still shared
    EXPECT_EQ(Dump(Objects(shared, 0)), before0) << c.what;
    EXPECT_EQ(Dump(Objects(newer, 0)), after0) << c.what;

    ASSERT_EQ(UndoProjektStep(vip_, 1), 0) << c.what;
    EXPECT_EQ(Dump(Objects(vip_, 0)), before0) << c.what;
    EXPECT_EQ(Dump(Objects(vip_, 1)), before1) << c.what;
    ASSERT_EQ(RedoProjektStep(vip_), 0) << c.what;
    EXPECT_EQ(Dump(Objects(vip_, 0)), after0) << c.what;
  }
}

TEST_F(UndoSharing, TheSnapshotHoldingASharedListHandsItOnWhenItGoes) {
  struct Case {
    const char* what;
    std::function<void(UndoSharing*)> drop;
    int left;
  };
  const Case cases[] = {
      {"oldest by depth", [](UndoSharing* t) { DeleteUndoProjekt(ListLastAs<ProjektInfo>(&t->vip_->pi_UndoList), t->vip_, 0); }, 2},
      {"all but newest", [](UndoSharing* t) { DeleteOldUndoSnapshots(t->vip_, 0, 0); }, 1},
      {"middle", [](UndoSharing* t) { DeleteUndoProjekt(GetUndoSnapshotAt(t->vip_, 1), t->vip_, 0); }, 2},
      {"newest", [](UndoSharing* t) { DeleteUndoProjekt(GetUndoSnapshotAt(t->vip_, 0), t->vip_, 0); }, 2},
  };
  for (const Case& c : cases) {
    DeleteAllUndoSnapshots(vip_);
    const auto objects = Dump(Objects(vip_, 0));
    const int users = ListFirstAs<SampleInfo>(&wave_->pi_Samples)->si_Users;
    for (int i = 0; i < 3; ++i) ASSERT_NE(Snap(), nullptr) << c.what;
    c.drop(this);
    ASSERT_EQ(vip_->pi_UndoCount, c.left) << c.what;
    for (ProjektInfo* s = ListFirstAs<ProjektInfo>(&vip_->pi_UndoList); s; s = ListNextAs(s)) {
      EXPECT_EQ(Dump(Objects(s, 0)), objects) << c.what;
      // A shared list is always named by its holder, never by a sharer.
      const SampleInfo* holder = ObjectListHolder(TrackOf(s, 0));
      EXPECT_EQ(holder->si_SharedObjects, nullptr) << c.what;
      EXPECT_EQ(holder->si_ObjectCount, 2) << c.what;
    }
    // Undo to the oldest left gives the objects back.
    while (vip_->pi_UndoPosition + 1 < vip_->pi_UndoCount) UndoProjektStep(vip_, 1);
    EXPECT_EQ(Dump(Objects(vip_, 0)), objects) << c.what;
    // The copies went with their snapshots: only one user of the source
    // per list is left (the live objects' and one snapshot list's).
    DeleteAllUndoSnapshots(vip_);
    EXPECT_EQ(ListFirstAs<SampleInfo>(&wave_->pi_Samples)->si_Users, users) << c.what;
  }
}

TEST_F(UndoSharing, AChangeThatDoesNotMarkItsObjectIsStillSeen) {
  // Selections, scratch bits and gains are set in place by many edits
  // without the changed mark: what the object holds decides.
  struct Case {
    const char* what;
    std::function<void(PlayListEntry*)> edit;
  };
  const Case cases[] = {
      {"selection", [](PlayListEntry* o) { o->ple_Flags ^= 0x1; }},
      {"gain", [](PlayListEntry* o) { o->ple_Gain = 0x1234; }},
      {"hotspot", [](PlayListEntry* o) { o->ple_Hotspot = 17; }},
      {"group", [](PlayListEntry* o) { o->ple_SavedGroup = 3; }},
      {"name", [](PlayListEntry* o) { SetObjectName(o, "renamed"); }},
      {"long name", [](PlayListEntry* o) { SetObjectName(o, "a name too long for the object's own buffer"); }},
      {"stretch", [](PlayListEntry* o) { o->ple_Stretch = 1.5f; }},
      {"loop", [](PlayListEntry* o) { o->ple_LoopEnd += 10; }},
      {"loop in samples", [](PlayListEntry* o) { o->ple_LoopStartSamples = 9; }},
      {"formant", [](PlayListEntry* o) { o->ple_Formant = 0.5f; }},
      {"tempo switches", [](PlayListEntry* o) { o->ple_TempoPitchFlags ^= 0x10; }},
      {"harmonizer offset", [](PlayListEntry* o) { o->ple_HarmonizerOffset = 12.0f; }},
      {"original time", [](PlayListEntry* o) { o->ple_OriginalTime = 88200; }},
      {"take of a record track", [](PlayListEntry* o) { o->ple_RecordTrack = 2; }},
      {"extension", [](PlayListEntry* o) { GetObjectExtension(o, 1)->oe_SavedGroup = 4; }},
      // The object's EQ and dynamics are made and edited in place by the
      // object's mixer.
      {"object EQ", [](PlayListEntry* o) { GetOrCreateObjectEq(o)->bands[1].gain = 5.0f; }},
      {"object dynamics", [](PlayListEntry* o) { GetOrCreateObjectDynamics(o, 1, nullptr, nullptr)->Threshold = -3.0f; }},
  };
  for (const Case& c : cases) {
    DeleteAllUndoSnapshots(vip_);
    ASSERT_NE(Snap(), nullptr) << c.what;
    const auto before = Dump(Objects(vip_, 1));
    c.edit(Live(1, 0));
    ASSERT_EQ(Live(1, 0)->ple_Changed, 0) << c.what;
    ProjektInfo* s = Snap();
    ASSERT_NE(s, nullptr) << c.what;
    EXPECT_EQ(TrackOf(s, 1)->si_SharedObjects, nullptr) << c.what;
    EXPECT_NE(TrackOf(s, 0)->si_SharedObjects, nullptr) << c.what;
    EXPECT_TRUE(ObjectsEqual(Objects(s, 1)[0], Live(1, 0))) << c.what;
    UndoProjektStep(vip_, 1);
    EXPECT_EQ(Dump(Objects(vip_, 1)), before) << c.what;
    EXPECT_FALSE(ObjectsEqual(Objects(s, 1)[0], Live(1, 0))) << c.what;
  }
  // A long name lives in a block of its own: its text changed in place is
  // seen too.
  DeleteAllUndoSnapshots(vip_);
  SetObjectName(Live(1, 0), "a name too long for the object's own buffer");
  ASSERT_NE(Live(1, 0)->ple_Name, Live(1, 0)->ple_NameBuf);
  ASSERT_NE(Snap(), nullptr);
  Live(1, 0)->ple_Name[0] = 'A';
  ProjektInfo* s = Snap();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TrackOf(s, 1)->si_SharedObjects, nullptr);
  EXPECT_STREQ(Objects(s, 1)[0]->ple_Name, "A name too long for the object's own buffer");
}

TEST_F(UndoSharing, AnObjectThatPlayedStillShares) {
  // Playing gives every object an extension; it is read, not refused.
  for (int track = 0; track < 2; ++track) {
    for (PlayListEntry* o : {Live(track, 0), Live(track, 1)}) ASSERT_NE(GetObjectExtension(o, 1), nullptr);
  }
  ASSERT_NE(Snap(), nullptr);
  ProjektInfo* s = Snap();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(TrackOf(s, 0)->si_SharedObjects, nullptr);
  EXPECT_NE(TrackOf(s, 1)->si_SharedObjects, nullptr);
}

TEST_F(UndoSharing, AnObjectWithLanesIsAlwaysCompared) {
  ASSERT_NE(Snap(), nullptr);
  PlayListEntry* o = Live(0, 0);
  auto* lane = AllocRecord<RubberBand>(mem::kEffectRecord);
  ASSERT_NE(lane, nullptr);
  ListInit(&lane->points, &lane->count);
  lane->number = 7;
  ListAddTail(&o->ple_Envelopes, &lane->node, &o->ple_EnvelopeCount, -1);
  o->ple_Changed = 1;
  ASSERT_NE(Snap(), nullptr);
  // A point added in place, as the lane editors do, without a mark.
  RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
  p->position = 300;
  ListAddTail(&lane->points, &p->node, &lane->count, -1);
  ProjektInfo* s = Snap();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TrackOf(s, 0)->si_SharedObjects, nullptr);
  EXPECT_NE(TrackOf(s, 1)->si_SharedObjects, nullptr);
  UndoProjektStep(vip_, 1);
  const auto* l = ListFirstAs<RubberBand>(&Live(0, 0)->ple_Envelopes);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->count, 0);
}

}  // namespace
}  // namespace rx
