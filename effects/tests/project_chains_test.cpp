// The chains of a project: their default members and settings, repair,
// live replacement, edit copies and duplicated chain lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/tests/project_test_util.h"

namespace {

using namespace rx::effects;

// Any effect of the default lists: five parameters and three presets, so
// defaults and presets can be seen.
class StubEffect : public CAudioEffect {
 public:
  // The id is set by hand because one class stands for every registered id. MemberIds and
  // FindEffect tell the stubs apart by it alone.
  explicit StubEffect(AudioEffectId id, const TAFXStreamInfo* s) : CAudioEffect(0, 0x3, s) {
    SetEffectIdField(id);
    for (int p = 0; p < 5; ++p) AddParameter(p, "p", 0.0f, 10.0f, 5.0f, 0);
    // Each preset gives all five parameters one value of its own, and none equals the default of
    // 5.0. A search by values can therefore tell an untouched member from one with a preset, and
    // one preset from another.
    const float a[] = {1, 1, 1, 1, 1}, b[] = {2, 2, 2, 2, 2}, c[] = {3, 3, 3, 3, 3};
    AddPresetValues("a", a, 5);
    AddPresetValues("b", b, 5);
    AddPresetValues("c", c, 5);
  }
};

CAudioEffect* MakeStub(AudioEffectId id, const TAFXStreamInfo* s) { return new StubEffect(id, s); }

// Gives the ids in chain order. A null pointer or an effect that is no chain yields the same empty
// list as an empty chain, so an empty result alone does not prove that a chain exists.
std::vector<int32_t> MemberIds(CAudioEffect* chain) {
  std::vector<int32_t> ids;
  auto* c = dynamic_cast<CAudioEffChain*>(chain);
  if (!c) return ids;
  for (int i = 0; i < c->GetMemberCount(); ++i) ids.push_back(c->MemberAt(i)->GetEffectId());
  return ids;
}

// Registers the stub under every id of the three default lists, so that building a default chain
// needs none of the real effects.
class ProjectChains : public rx::projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    for (int32_t id : kMasterChainIds) ids_.insert(id);
    for (int32_t id : kObjectChainIds) ids_.insert(id);
    for (int32_t id : kTrackChainIds) ids_.insert(id);
    for (int32_t id : ids_) RegisterAudioEffectConstructor(id, MakeStub);
  }
  // A set, since the lists overlap: 46 is in both the object and the track chain but is registered
  // once.
  std::set<int32_t> ids_;
  // As a member the guard is constructed before SetUp registers the stubs and destroyed only after
  // TearDown.
  FactoryBindingsGuard bindings_;
};

TEST_F(ProjectChains, DefaultMembersAndSettings) {
  rx::ProjektInfo* vip = Arrangement("song.VIP", 1);
  ASSERT_NE(vip, nullptr);
  // Master: 15 ids in order; made once, then kept with its settings.
  ASSERT_NE(GetMasterFxChain(vip, true), nullptr);
  ASSERT_TRUE(EnsureMasterAudioFXChain(vip));
  // GetMasterFxChain gives the address of the holder, not the chain, hence the extra dereference.
  // The holder can be there while the chain in it is still null.
  CAudioEffect* master = *GetMasterFxChain(vip, false);
  EXPECT_EQ(MemberIds(master), std::vector<int32_t>(std::begin(kMasterChainIds), std::end(kMasterChainIds)));
  ASSERT_TRUE(EnsureMasterAudioFXChain(vip));
  EXPECT_EQ(*GetMasterFxChain(vip, false), master);
  int32_t n = 0;
  // The list form hands out the address of the same holder, so the master counts as an array with
  // one chain.
  EXPECT_EQ(GetMasterAudioFXChains(vip, &n), GetMasterFxChain(vip, false));
  EXPECT_EQ(n, 1);

  // Object: 14 ids, the first echo member bypassed, advanced dynamics at preset 1.
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&vip->pi_Samples);
  ASSERT_NE(track, nullptr);
  rx::PlayListEntry object{};
  // A null id list with count -1 asks for the default members. The same call with count 0, further
  // down, builds a chain without members.
  ASSERT_TRUE(InitObjectAudioFX(vip, &object, nullptr, -1));
  CAudioEffect* oc = object.ple_Effects[0];
  EXPECT_EQ(MemberIds(oc).size(), 14u);
  EXPECT_TRUE(oc->FindEffect(46, 0)->IsBypassed());
  // Starts at a value that is not the expected preset, so the check fails if the search finds
  // nothing and leaves it alone.
  int index = -1;
  oc->FindEffect(237, 0)->FindMatchingPreset(&index);
  EXPECT_EQ(index, 1);
  // A second build replaces the chain only once it exists.
  ASSERT_TRUE(InitObjectAudioFX(vip, &object, nullptr, 0));
  // The count is still 1, so the second build took the place of the first instead of being added
  // to it. The pointer oc belongs to the earlier list and must not be used from here on.
  EXPECT_EQ(object.ple_EffectCount, 1);
  EXPECT_EQ(MemberIds(object.ple_Effects[0]).size(), 0u);
  // The object lives on the stack and belongs to no project, so the test has to free its chain
  // list itself.
  FreeChainList(object.ple_Effects, object.ple_EffectCount);

  // Track: {25, 46}, reverb p4 1.0 and p2 0.1, echo bypassed.
  ASSERT_TRUE(InitTrackAudioFX(vip, track, nullptr, -1));
  CAudioEffect* tc = track->si_MixSettings.fxChains[0];
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma in
  // the braces.
  EXPECT_EQ(MemberIds(tc), (std::vector<int32_t>{25, 46}));
  EXPECT_FLOAT_EQ(tc->FindEffect(25, 0)->GetParameterValueById(4), 1.0f);
  EXPECT_FLOAT_EQ(tc->FindEffect(25, 0)->GetParameterValueById(2), 0.1f);
  EXPECT_TRUE(tc->FindEffect(46, 0)->IsBypassed());
  EXPECT_TRUE(TrackHasAudioFX(track));
  EXPECT_EQ(FindTrackWithEffect(tc->FindEffect(46, 0), vip), track);
  DeleteTrackAudioFX(track);
  EXPECT_FALSE(TrackHasAudioFX(track));
}

TEST_F(ProjectChains, VisitsReachEveryMemberOfTheMasterTrackAndObjectChains) {
  rx::ProjektInfo* vip = Arrangement("visit.VIP", 1);
  ASSERT_NE(vip, nullptr);
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&vip->pi_Samples);
  // Never cleared between visits. Each visit appends, so every expected size below is the sum of
  // the lists visited so far.
  std::vector<CAudioEffect*> modules;
  // Nothing yet: no master, no track chain, an object without chains.
  rx::PlayListEntry object{};
  VisitArrangementEffects(vip, modules);
  VisitTrackEffects(track, modules);
  VisitObjectEffects(&object, modules);
  EXPECT_TRUE(modules.empty());
  ASSERT_NE(GetMasterFxChain(vip, true), nullptr);
  ASSERT_TRUE(EnsureMasterAudioFXChain(vip));
  ASSERT_TRUE(InitTrackAudioFX(vip, track, nullptr, -1));
  ASSERT_TRUE(InitObjectAudioFX(vip, &object, nullptr, -1));
  VisitArrangementEffects(vip, modules);
  // The track already has its chain at this point, yet the arrangement visit adds the master's
  // members only. A caller who wants the track and object members has to visit those as well.
  EXPECT_EQ(modules.size(), std::size(kMasterChainIds));
  VisitTrackEffects(track, modules);
  EXPECT_EQ(modules.size(), std::size(kMasterChainIds) + std::size(kTrackChainIds));
  // Members are appended in chain order, so the last one from the track chain {25, 46} is 46.
  EXPECT_EQ(modules.back(), track->si_MixSettings.fxChains[0]->FindEffect(46, 0));
  VisitObjectEffects(&object, modules);
  EXPECT_EQ(modules.size(), std::size(kMasterChainIds) + std::size(kTrackChainIds) + std::size(kObjectChainIds));
  FreeChainList(object.ple_Effects, object.ple_EffectCount);
  DeleteTrackAudioFX(track);
}

TEST_F(ProjectChains, RepairAppendsExactlyTheMissingMasterEffects) {
  // The default list without 400 and 149, in its usual order: 13 of the 15 ids.
  std::vector<int32_t> lacking;
  for (int32_t id : kMasterChainIds)
    if (id != 400 && id != 149) lacking.push_back(id);
  CAudioEffect* holder = CreateAudioEffectChain(lacking.data(), static_cast<int>(lacking.size()), nullptr);
  ASSERT_NE(holder, nullptr);
  // The return value is the number of effects added: 2 here, and 0 on the second run, which finds
  // nothing missing.
  EXPECT_EQ(RepairMasterAudioFXChain(&holder), 2);
  std::vector<int32_t> expected = lacking;
  // The added effects are expected behind all members already present, 400 before 149, while the
  // others keep their order.
  expected.push_back(400);
  expected.push_back(149);
  EXPECT_EQ(MemberIds(holder), expected);
  EXPECT_EQ(RepairMasterAudioFXChain(&holder), 0);
  // Takes the address of the holder so that it can clear the pointer along with releasing the
  // chain.
  ReleaseChainHolder(&holder);
  EXPECT_EQ(holder, nullptr);
}

TEST_F(ProjectChains, ObjectFormatsFollowTheEngineAndTheConverter) {
  rx::ProjektInfo* vip = Arrangement("song.VIP", 1);
  ASSERT_NE(vip, nullptr);
  rx::SampleInfo source{};
  source.si_Bits = 16;
  source.si_Flags = rx::kSiRam;
  rx::PlayListEntry object{};
  object.ple_SI = &source;
  struct Case {
    bool floatEngine;
    bool converterOn;  // a chain holding the converter, else an empty one
    int bits;
    uint32_t flags;
    int in, out;
  } cases[] = {
      {false, true, 16, 0, 6, 6},
      {true, false, 16, 0, 7, 7},
      {true, true, 16, 0, 6, 7},  // the converter widens the 16-bit source itself
      {true, true, 32, 0, 7, 7},
      {true, true, 16, 0x20, 7, 7},  // flag 0x20: not read as a 16-bit source
  };
  // The float setting holds for the whole program, so it is saved here and put back after the loop
  // for the tests that follow.
  const bool wasFloat = ProgramProcessesInFloat();
  for (const Case& c : cases) {
    SetProgramProcessesInFloat(c.floatEngine);
    source.si_Bits = c.bits;
    object.ple_Flags = c.flags;
    const int32_t ids[1] = {15};
    // The object is used again for every case, and each build replaces the chain of the case
    // before. That is why a single FreeChainList at the end is enough.
    ASSERT_TRUE(InitObjectAudioFX(vip, &object, ids, c.converterOn ? 1 : 0));
    EXPECT_EQ(IsObjectFlag20(&object), c.flags != 0 ? 1 : 0);
    EXPECT_EQ(ApplyConverterPreset(&object), c.converterOn ? 1 : 0);
    int in = 0, out = 0;
    EXPECT_EQ(GetObjectSampleFormats(&object, &in, &out), 0);
    // The streamed values name the failing row: the third case prints as "1116 0", which is float
    // engine 1, converter 1, 16 bits and flags 0.
    EXPECT_EQ(in, c.in) << c.floatEngine << c.converterOn << c.bits << " " << c.flags;
    EXPECT_EQ(out, c.out);
  }
  object.ple_Flags = 0;
  EXPECT_EQ(IsObjectFlag20(nullptr), 0);
  EXPECT_EQ(ApplyConverterPreset(nullptr), 0);
  SetProgramProcessesInFloat(wasFloat);
  EXPECT_EQ(GetObjectSampleFormats(nullptr, nullptr, nullptr), -2);
  // Index 7 is past the only entry, and the answer is the first chain rather than null. The result
  // therefore cannot be used to test whether an index exists.
  EXPECT_EQ(GetObjectChainAt(&object, 7), object.ple_Effects[0]);
  FreeChainList(object.ple_Effects, object.ple_EffectCount);
}

TEST_F(ProjectChains, SwitchingSearchingAndRestorationSets) {
  rx::ProjektInfo* vip = Arrangement("song.VIP", 1);
  ASSERT_NE(vip, nullptr);
  ASSERT_NE(GetMasterFxChain(vip, true), nullptr);
  ASSERT_TRUE(EnsureMasterAudioFXChain(vip));
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&vip->pi_Samples);
  ASSERT_TRUE(InitTrackAudioFX(vip, track, nullptr, -1));
  CAudioEffect* master = *GetMasterFxChain(vip, false);
  CAudioEffect* tc = track->si_MixSettings.fxChains[0];
  // Everything off, then back as it was.
  CAudioEffect* volume = master->FindEffect(304, 0);
  // Checked before switching off, because only an effect that was on can show that the restore
  // brings it back.
  ASSERT_TRUE(volume->IsOn());
  SwitchAllProjectEffectsOff(vip);
  EXPECT_FALSE(master->IsOn(1));
  EXPECT_FALSE(tc->IsOn(1));
  RestoreAllProjectEffects(vip);
  EXPECT_TRUE(volume->IsOn());
  EXPECT_TRUE(tc->FindEffect(25, 0)->IsOn());
  // Searching: a member is found in its chain and not in another.
  CAudioEffect* echo = tc->FindEffect(46, 0);
  EXPECT_TRUE(IsEffectInChain(tc, echo, 8));
  EXPECT_FALSE(IsEffectInMasterChain(vip, echo));
  EXPECT_TRUE(IsEffectInMasterChain(vip, master->FindEffect(149, 0)));
  // The restoration set: mode 1 makes the chain of it, mode 6 takes it out.
  ApplyRestorationIdList(master, 1);
  // The four ids replace all the default members, so member pointers fetched earlier, such as
  // volume, must not be used after this.
  EXPECT_EQ(MemberIds(master), (std::vector<int32_t>{193, 210, 203, 353}));
  // Only the sign of the result is checked. The chain ends up empty because it held nothing but
  // the restoration set.
  ASSERT_GE(ApplyRestorationIdList(master, 6), 0);
  EXPECT_EQ(MemberIds(master), std::vector<int32_t>{});
  EXPECT_EQ(ApplyRestorationIdList(master, 3), 0);
  // Releasing a track's chains keeps those that still hold members.
  EXPECT_EQ(ReleaseTrackAudioFX(&track->si_MixSettings, 46), 1);
  EXPECT_EQ(MemberIds(track->si_MixSettings.fxChains[0]), std::vector<int32_t>{25});
  DeleteTrackAudioFX(track);
  DeleteMasterAudioFXChain(vip);
  // Deleting the master chain clears the pointer in the holder but leaves the holder readable, as
  // this dereference needs.
  EXPECT_EQ(*GetMasterFxChain(vip, false), nullptr);
}

// An id is a default only in combination with a kind: 351 belongs to kind 0 but not to kind 3, and
// 46 to kind 3 but not to kind 7.
TEST(DefaultIds, KindsAndFacades) {
  struct Case {
    AudioEffectId id;
    int kind;
    bool expected;
  } cases[] = {{351, 0, true}, {351, 3, false}, {362, 6, true}, {46, 3, true}, {46, 7, false}, {25, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsDefaultEffectId(c.id, c.kind), c.expected) << c.id << "/" << c.kind;
  EXPECT_EQ(GetDefaultEffectIdCount(0), 11);
  EXPECT_EQ(GetDefaultEffectId(1, 2), 221);
  // A lookup without a result answers 0 instead of failing, so callers must not take 0 for an
  // effect id.
  EXPECT_EQ(GetDefaultEffectId(7, 1), 0);
  EXPECT_EQ(GetDefaultEffectIdCount(5), 0);
}

// A chain that logs its play starts and stops into a shared list.
class LoggingChain : public CAudioEffChain {
 public:
  // The log is borrowed, not owned, and has to outlive the chain. The test declares it ahead of
  // both chains and releases them within the same loop pass.
  LoggingChain(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  // Every override logs first and then calls the base class. The log thus shows the order in which
  // calls begin, and the base still keeps the play state that the test reads afterwards.
  int GlobalPlayStart(const TAFXStreamInfo* s) override {
    log_->push_back(name_ + " global start");
    return CAudioEffChain::GlobalPlayStart(s);
  }
  int LocalPlayStart(uint32_t f) override {
    log_->push_back(name_ + " local start");
    return CAudioEffChain::LocalPlayStart(f);
  }
  int LocalPlayStop() override {
    log_->push_back(name_ + " local stop");
    return CAudioEffChain::LocalPlayStop();
  }
  int GlobalPlayStop() override {
    log_->push_back(name_ + " global stop");
    return CAudioEffChain::GlobalPlayStop();
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(ChainReplacement, TheNewChainStartsBeforeTheOldStops) {
  for (bool asynchronous : {false, true}) {
    std::vector<std::string> log;
    auto* old = new LoggingChain(&log, "old");
    ASSERT_EQ(StartTestPlay(*old, 7, 0x40), 0);
    // The flag is set on the old chain alone, so it is the chain being replaced that decides
    // whether the new one gets its local start.
    if (asynchronous) old->SetFlags(EFFECT_HAS_ASYNCH_FILL_FUNC);
    // Drops the entries from starting the old chain, so that the log holds only the calls made by
    // the replacement.
    log.clear();
    auto* fresh = new LoggingChain(&log, "new");
    CAudioEffect* holder = old;
    old->AddReference();  // kept for the checks below
    ASSERT_TRUE(ReplaceChainKeepingPlayState(&holder, fresh, true));
    EXPECT_EQ(holder, fresh);
    EXPECT_EQ(fresh->GetInputFormat(), 7);
    EXPECT_EQ(fresh->GetOutputFormat(), 7);
    // The new chain was never given a stream description by the test. Its formats and flags can
    // only come from the old chain during the replacement.
    EXPECT_EQ(fresh->GetStreamInfo().flags, old->GetStreamInfo().flags);
    const std::vector<std::string> expected =
        asynchronous ? std::vector<std::string>{"new global start", "old local stop", "old global stop"}
                     : std::vector<std::string>{"new global start", "new local start", "old local stop",
                                                "old global stop"};
    EXPECT_EQ(log, expected) << (asynchronous ? "asynchronous fill" : "plain");
    EXPECT_FALSE(old->HasFlag(EFFECT_GLOBAL_PLAYING | EFFECT_LOCAL_PLAYING));
    EXPECT_EQ(fresh->HasFlag(EFFECT_LOCAL_PLAYING), !asynchronous);
    old->Release();
    fresh->Release(true);
  }
  CAudioEffect* empty = nullptr;
  // Lives on the stack, so the two refused calls must leave it with the test and not take it over.
  CountingEffect other;
  EXPECT_FALSE(ReplaceChainKeepingPlayState(&empty, &other, false));
  EXPECT_FALSE(ReplaceChainKeepingPlayState(nullptr, &other, false));
}

// Copies of chains make their members through the factory.
class ChainCopies : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioEffectConstructor(kMember, MakeStub); }
  FactoryBindingsGuard bindings_;
  static constexpr AudioEffectId kMember = 24;
  // The caller gets the only reference. Appending the effect to a chain hands it over, which is
  // why the tests never release an appended member themselves.
  static CAudioEffect* Member() { return new StubEffect(kMember, nullptr); }
};

TEST_F(ChainCopies, EndModesKeepOrRevert) {
  struct Case {
    bool accept;
    int mode;
    bool change;
    bool copyKept;
  } cases[] = {
      {false, 1, false, false},  // untouched: the backup comes back
      {false, 1, true, true},    // one change: the copy stays
      {false, 0, true, false},   // mode 0 always reverts
      {true, 0, false, true},    // accept all keeps it
  };
  for (const Case& c : cases) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    chain->AppendEffect(Member());
    CAudioEffect* chains[1] = {chain};
    chain->TestParamsChanged(false, 1);
    // Swaps the entry in the array: chains[0] becomes the copy to be edited, and the original
    // stays behind as its backup.
    ASSERT_TRUE(BeginChainEditCopies(chains, 1, true));
    CAudioEffect* copy = chains[0];
    ASSERT_NE(copy, chain);
    EXPECT_TRUE(copy->HasEditCopy());
    // The stub's default is 5.0, so 3.0 is a real change, which is what mode 1 looks for when it
    // decides between copy and backup.
    if (c.change) copy->SetParameterValueById(0, 3.0f, true, true, 24);
    chain->AddReference();  // to see what became of the backup
    EndChainEditCopies(chains, 1, c.accept, c.mode, true);
    EXPECT_EQ(chains[0] == copy, c.copyKept) << c.mode << c.change;
    EXPECT_EQ(chains[0] == chain, !c.copyKept);
    EXPECT_FALSE(chains[0]->HasEditCopy());
    // With the copy kept, the backup has lost its own reference and only the one taken above is
    // left, giving 1. After a revert the array holds the chain again, giving 2.
    EXPECT_EQ(chain->GetRefCount(), c.copyKept ? 1 : 2);
    chain->Release();
    // After a revert this is the same object as chain, and the two releases bring its count from 2
    // to 0. Otherwise it frees the copy.
    chains[0]->Release();
  }
}

TEST_F(ChainCopies, AFailedRevertLeavesTheCopyInPlace) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  CAudioEffect* member = Member();
  chain->AppendEffect(member);
  CAudioEffect* copy = BeginMemberEditCopy(member, chain);
  ASSERT_NE(copy, nullptr);
  // The copy left the chain: the backup cannot be put back.
  ASSERT_EQ(chain->RemoveEffect(copy, false), 0);
  // A failed cancel returns null and changes nothing: the copy still has its backup, so the edit
  // can be accepted afterwards.
  EXPECT_EQ(copy->CancelEditCopy(nullptr), nullptr);
  EXPECT_TRUE(copy->HasEditCopy());
  EXPECT_TRUE(AcceptChainEditCopy(copy));
  // The first accept ended the edit, so there is no edit copy left to accept and the second call
  // reports false.
  EXPECT_FALSE(AcceptChainEditCopy(copy));
  copy->Release();
  chain->Release();
}

TEST_F(ChainCopies, DuplicatesKeepGapsAndFailCleanly) {
  CAudioEffChain* a = CreateAudioEffectChain(nullptr);
  a->AppendEffect(Member());
  // The same chain stands in entries 0 and 2 around an empty one, which shows that entries keep
  // their positions.
  CAudioEffect* chains[3] = {a, nullptr, a};
  CAudioEffect** copy = DuplicateChainList(chains, 3, 0x14);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy[0], a);
  EXPECT_EQ(copy[1], nullptr);
  EXPECT_EQ(MemberIds(copy[2]), std::vector<int32_t>{24});
  // The count includes the empty entry, so freeing has to step over null.
  FreeChainList(copy, 3);
  // A count of 0 gives null even for a valid list, so null does not always mean a failure, and
  // there is nothing to free.
  EXPECT_EQ(DuplicateChainList(chains, 0, 0), nullptr);
  // One release is enough although the chain was listed twice, because the array in this test
  // holds plain pointers without references of their own.
  a->Release();
}

}  // namespace
