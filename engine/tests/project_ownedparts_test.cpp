// Objects copied into undo snapshots and back keep their own envelopes,
// extension and effect chains: no copy frees what another still uses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/project_objectfx.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/project/objects.h"
#include "engine/project/undo.h"
#include "engine/services/object_mix.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

class OwnedPartsTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ClearUndoMergeKey();
    wave_ = Wave("parts.rap", 44100);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = 4410;
    SetActiveProject(wave_);
    vip_ = Arrangement("parts.VIP", 1);
    object_ = InsertNewObject(vip_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    ASSERT_NE(object_, nullptr);
  }

  // Gives the object one chain; the test keeps a reference of its own.
  void GiveChain() {
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    chain_->AddReference();
    object_->ple_Effects = static_cast<::CAudioEffect**>(
        MyGlobalAllocMemPtr(sizeof(::CAudioEffect*), mem::kEffectFramework));
    object_->ple_Effects[0] = chain_;
    object_->ple_EffectCount = 1;
  }

  // One lane with two points and an extension with a point in envelope 2.
  void GiveEnvelopes() {
    auto* lane = AllocRecord<RubberBand>(mem::kEffectRecord);
    ListInit(&lane->points, &lane->count);
    lane->number = 7;
    for (int64_t at : {0, 100}) {
      RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
      p->position = at;
      ListAddTail(&lane->points, &p->node, &lane->count, -1);
    }
    ListAddTail(&object_->ple_Envelopes, &lane->node, &object_->ple_EnvelopeCount, -1);
    ObjectExtension* ext = GetObjectExtension(object_, 1);
    ext->oe_Mark = 5;
    ext->oe_Envelopes = static_cast<RubberBand*>(
        MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(RubberBand)) * 4, mem::kWorkBuffer));
    for (int i = 0; i < 4; ++i) ListInit(&ext->oe_Envelopes[i].points, &ext->oe_Envelopes[i].count);
    RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
    p->position = 42;
    ListAddTail(&ext->oe_Envelopes[2].points, &p->node, &ext->oe_Envelopes[2].count, -1);
  }

  // Frees a loose copy with the sample lock it took.
  static void Drop(PlayListEntry* copy) {
    if (copy->ple_SI != nullptr && FindProjektOfSample(copy->ple_SI) != nullptr) {
      UnLockSample(copy->ple_SI);
    }
    FreePlayListEntry(copy, 0);
  }

  const PlayListEntry* FirstObject(const ProjektInfo* p) {
    return ResolveEntry(ListFirst(&ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Objects));
  }

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
  CAudioEffChain* chain_ = nullptr;
};

TEST_F(OwnedPartsTest, ACopyOwnsItsEnvelopesAndExtension) {
  GiveEnvelopes();
  PlayListEntry* copy = CopyObject(object_);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ple_EnvelopeCount, 1);
  const auto* lane = ListFirstAs<RubberBand>(&copy->ple_Envelopes);
  EXPECT_NE(lane, ListFirstAs<RubberBand>(&object_->ple_Envelopes));
  EXPECT_EQ(lane->number, 7);
  EXPECT_EQ(lane->count, 2);
  ASSERT_NE(copy->ple_Ext, nullptr);
  EXPECT_NE(copy->ple_Ext, object_->ple_Ext);
  EXPECT_EQ(copy->ple_Ext->oe_Mark, 5);
  ASSERT_NE(copy->ple_Ext->oe_Envelopes, nullptr);
  EXPECT_NE(copy->ple_Ext->oe_Envelopes, object_->ple_Ext->oe_Envelopes);
  EXPECT_EQ(ListFirstAs<RubberListEntry>(&copy->ple_Ext->oe_Envelopes[2].points)->position, 42);
  // Freeing the copy leaves the original whole (the sanitizers see misuse).
  Drop(copy);
  EXPECT_EQ(object_->ple_EnvelopeCount, 1);
  EXPECT_EQ(ListFirstAs<RubberListEntry>(&object_->ple_Ext->oe_Envelopes[2].points)->position, 42);
}

TEST_F(OwnedPartsTest, EffectChainsSurviveSnapshotsUndoAndClosing) {
  GiveChain();
  GiveEnvelopes();
  const int32_t before = chain_->GetRefCount();
  object_->ple_Changed = 1;
  ASSERT_NE(CreateUndoProjekt(vip_, 1, 0, 0, 0), nullptr);
  const PlayListEntry* snap = FirstObject(GetUndoSnapshotAt(vip_, 0));
  ASSERT_EQ(snap->ple_EffectCount, 1);
  ASSERT_NE(snap->ple_Effects[0], nullptr);
  // Either a chain of its own or one more reference to the same chain.
  if (snap->ple_Effects[0] == chain_) {
    EXPECT_EQ(chain_->GetRefCount(), before + 1);
  } else {
    EXPECT_EQ(chain_->GetRefCount(), before);
  }

  object_->ple_Gain = 0x4000;
  object_->ple_Changed = 1;
  ASSERT_NE(CreateUndoProjekt(vip_, 2, 0, 0, 0), nullptr);
  UndoProjektStep(vip_, 0);
  const PlayListEntry* live = FirstObject(vip_);
  ASSERT_EQ(live->ple_EffectCount, 1);
  EXPECT_NE(live->ple_Effects[0], nullptr);
  EXPECT_EQ(live->ple_EnvelopeCount, 1);
  ASSERT_NE(live->ple_Ext, nullptr);
  EXPECT_EQ(live->ple_Ext->oe_Mark, 5);
  RedoProjektStep(vip_);
  DeleteAllUndoSnapshots(vip_);
  SetActiveProject(nullptr);
  CloseProjekt(vip_, 1);
  // Only the test's own reference is left.
  EXPECT_EQ(chain_->GetRefCount(), 1);
  chain_->Release();
}

// A point added to an automation lane between two snapshots, with nothing
// else of the object changed, is part of the newer snapshot: undo takes it
// away and redo brings it back.
TEST_F(OwnedPartsTest, AnAutomationPointAddedBetweenSnapshotsSurvivesUndoAndRedo) {
  GiveEnvelopes();
  object_->ple_Changed = 1;
  ASSERT_NE(CreateUndoProjekt(vip_, 1, 0, 0, 0), nullptr);
  auto* lane = ListFirstAs<RubberBand>(&object_->ple_Envelopes);
  RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
  p->position = 300;
  p->value = 1234.0f;
  ListAddTail(&lane->points, &p->node, &lane->count, -1);
  ASSERT_NE(CreateUndoProjekt(vip_, 2, 0, 0, 0), nullptr);

  const auto lastPoint = [&]() -> std::pair<int32_t, int64_t> {
    const auto* l = ListFirstAs<RubberBand>(&FirstObject(vip_)->ple_Envelopes);
    if (l == nullptr) return {0, -1};
    return {l->count, ListLastAs<RubberListEntry>(&l->points)->position};
  };
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(lastPoint(), std::make_pair(int32_t{2}, int64_t{100}));
  RedoProjektStep(vip_);
  EXPECT_EQ(lastPoint(), std::make_pair(int32_t{3}, int64_t{300}));
}

// Each owned part takes part in the comparison that decides whether a
// snapshot may share an object.
TEST_F(OwnedPartsTest, ObjectsDifferInTheirLanesFadesAndChains) {
  GiveEnvelopes();
  const auto changes = std::vector<std::pair<const char*, std::function<void(PlayListEntry*)>>>{
      {"lane point value",
       [](PlayListEntry* o) {
         ListFirstAs<RubberListEntry>(&ListFirstAs<RubberBand>(&o->ple_Envelopes)->points)->value = 7.0f;
       }},
      {"lane name",
       [](PlayListEntry* o) { ListFirstAs<RubberBand>(&o->ple_Envelopes)->laneName[0] = 'X'; }},
      {"extension point",
       [](PlayListEntry* o) { ListFirstAs<RubberListEntry>(&o->ple_Ext->oe_Envelopes[2].points)->position = 43; }},
      {"fade record",
       [](PlayListEntry* o) {
         o->ple_Fade = MyGlobalAllocMemPtr(sizeof(ObjectFadeRecord), mem::kPoolMemory);
         std::memset(o->ple_Fade, 0, sizeof(ObjectFadeRecord));
       }},
      {"chain",
       [](PlayListEntry* o) {
         o->ple_Effects = static_cast<::CAudioEffect**>(
             MyGlobalAllocMemPtr(sizeof(::CAudioEffect*), mem::kEffectFramework));
         o->ple_Effects[0] = nullptr;
         o->ple_EffectCount = 1;
       }},
  };
  for (const auto& [what, change] : changes) {
    PlayListEntry* copy = CopyObject(object_);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ObjectsEqual(copy, object_)) << what;
    change(copy);
    EXPECT_FALSE(ObjectsEqual(copy, object_)) << what;
    EXPECT_FALSE(ObjectsEqual(object_, copy)) << what;
    Drop(copy);
  }
}

// Records are not cleared when they are made, so a field nobody set may
// hold any bits, a NaN among them; a copy still equals its original.
TEST_F(OwnedPartsTest, ACopyEqualsItsOriginalWhateverItsFloatsHold) {
  GiveEnvelopes();
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const double nanD = std::numeric_limits<double>::quiet_NaN();
  auto* lane = ListFirstAs<RubberBand>(&object_->ple_Envelopes);
  lane->valueMin = nanF;
  ListFirstAs<RubberListEntry>(&lane->points)->relative = nanD;
  object_->ple_Ext->oe_Envelopes[1].valueMax = nanF;
  object_->ple_Stretch = nanF;
  object_->ple_Crossfade = nanD;
  object_->ple_FadeOutOffset = nanD;
  PlayListEntry* copy = CopyObject(object_);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(ObjectsEqual(copy, object_));
  // Equal values of other bits are a change: the snapshot keeps its own.
  copy->ple_Width = -0.0f;
  object_->ple_Width = 0.0f;
  EXPECT_FALSE(ObjectsEqual(copy, object_));
  Drop(copy);
}

TEST_F(OwnedPartsTest, CopiesOfChainsLeakNothingOverManyRounds) {
  const MemType kinds[] = {mem::kEffectFramework, mem::kEffectRecord, mem::kWorkBuffer,
                           mem::kPoolMemory};
  GiveChain();
  GiveEnvelopes();
  auto round = [&] {
    PlayListEntry* copy = CopyObject(object_);
    PlayListEntry* again = CopyObject(copy);
    Drop(copy);
    Drop(again);
  };
  round();
  const int32_t users = object_->ple_SI->si_Users;
  std::vector<int64_t> start;
  for (MemType k : kinds) start.push_back(MemTypeTotal(k));
  for (int i = 0; i < 50; ++i) round();
  for (size_t k = 0; k < start.size(); ++k) EXPECT_EQ(MemTypeTotal(kinds[k]), start[k]) << kinds[k];
  EXPECT_EQ(object_->ple_SI->si_Users, users);
  EXPECT_EQ(chain_->GetRefCount(), 2);
  chain_->Release();
}

TEST(ObjectAudioFXCopy, NoChainsGiveNoArray) {
  PlayListEntry from{};
  PlayListEntry to{};
  EXPECT_EQ(CopyObjectAudioFX(&from, &to), 1);
  EXPECT_EQ(to.ple_Effects, nullptr);
  EXPECT_EQ(to.ple_EffectCount, 0);
}

}  // namespace
}  // namespace rx
