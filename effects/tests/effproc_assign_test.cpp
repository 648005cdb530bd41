/*
 * Checks how one effect chain takes over the members of another, by replacing matching members or
 * by AssignFrom with different flags. Each test fills two chains through Add, runs one operation
 * and compares the ordered list of ids and gains that Members returns. Pointer comparisons then
 * tell kept objects from deep copies, which the chains can make because the fixture registers a
 * constructor for each id used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "test_effects.h"

namespace {

// Used both by the factory and by Add, so originals and copies are the same type. The id is set
// afterwards, as the CountingEffect constructor is not given it.
CAudioEffect* MakeCounting(AudioEffectId id, const TAFXStreamInfo* s) {
  auto* e = new CountingEffect(0, 0x3, s);
  e->SetId(id);
  return e;
}

// Chains of counting effects whose ids the factory can make again, so that
// deep copies work; gain (parameter 0) tells the copies apart.
class ChainAssign : public ::testing::Test {
 protected:
  static constexpr AudioEffectId kIds[] = {30, 41, 45, 81, 121};
  void SetUp() override {
    for (AudioEffectId id : kIds) RegisterAudioEffectConstructor(id, &MakeCounting);
  }
  FactoryBindingsGuard bindings_;
  // Setting the gain marks the effect as changed, and TestParamsChanged(true) takes that mark away
  // again for an unchanged member. The returned pointer is borrowed: the chain holds the effect
  // and may let go of it during an assignment.
  static CAudioEffect* Add(CAudioEffChain& chain, AudioEffectId id, float gain, bool changed = true) {
    CAudioEffect* e = MakeCounting(id, nullptr);
    e->SetParameterValueById(0, gain);
    if (!changed) e->TestParamsChanged(true);
    EXPECT_EQ(chain.AppendEffect(e), 0);
    return e;
  }
  static std::vector<std::pair<AudioEffectId, float>> Members(CAudioEffChain& chain) {
    std::vector<std::pair<AudioEffectId, float>> out;
    for (int i = 0; i < chain.GetMemberCount(); ++i)
      out.emplace_back(chain.MemberAt(i)->GetEffectId(), chain.MemberAt(i)->GetParameterValueById(0));
    return out;
  }
  using M = std::vector<std::pair<AudioEffectId, float>>;
};

TEST_F(ChainAssign, ReplaceMatchingFromTakesCopiesOfTheSameFamilies) {
  CAudioEffChain mine, theirs;
  CAudioEffect* myEcho = Add(mine, 41, 1.0f);
  Add(mine, 81, 1.0f);
  Add(mine, 30, 1.0f);
  CAudioEffect* theirEcho = Add(theirs, 45, 2.0f);
  CAudioEffect* theirGain = Add(theirs, 81, 3.0f);
  // The extra reference keeps the old echo alive after the chain drops it, so that its count can
  // still be read: 2 before the call, 1 after it.
  myEcho->AddReference();
  EXPECT_EQ(mine.ReplaceMatchingFrom(&theirs), 0);
  // Ids 41 and 45 belong to one family, so the 45 takes the place of the 41. Id 30 has no
  // counterpart in the source and stays where it was.
  EXPECT_EQ(Members(mine), (M{{45, 2.0f}, {81, 3.0f}, {30, 1.0f}}));
  EXPECT_NE(mine.MemberAt(0), theirEcho);  // deep copies, not shared
  EXPECT_NE(mine.MemberAt(1), theirGain);
  EXPECT_EQ(myEcho->GetRefCount(), 1);  // the chain let go of the old one
  myEcho->Release();

  CountingEffect plain;
  EXPECT_EQ(mine.ReplaceMatchingFrom(&plain), afx::kNotSupported);
  EXPECT_EQ(mine.ReplaceMatchingFrom(nullptr), afx::kNotSupported);
}

// Flag 0x2 takes over all members of the source. Members that the source lacks are kept by default
// and stand first in the result; adding 0x4 drops them.
TEST_F(ChainAssign, AssignAllMergesTheLeavesTheSourceLacks) {
  struct Case {
    const char* what;
    uint32_t flags;
    M expected;
  } cases[] = {
      {"all, merged", 0x2, {{30, 1.0f}, {81, 5.0f}, {45, 6.0f}}},
      {"all, no merge", 0x6, {{81, 5.0f}, {45, 6.0f}}},
  };
  for (const Case& c : cases) {
    CAudioEffChain mine, theirs;
    CAudioEffect* reverb = Add(mine, 30, 1.0f);
    Add(mine, 81, 1.0f);
    Add(theirs, 81, 5.0f);
    Add(theirs, 45, 6.0f);
    EXPECT_EQ(mine.AssignFrom(&theirs, c.flags), 0) << c.what;
    EXPECT_EQ(Members(mine), c.expected) << c.what;
    if (!(c.flags & 0x4)) {
      EXPECT_EQ(mine.MemberAt(0), reverb) << "the kept leaf is the same object";
    }
    // No member may be shared between the two chains, since a later edit in one would then show up
    // in the other.
    for (int i = 0; i < mine.GetMemberCount(); ++i)
      for (int j = 0; j < theirs.GetMemberCount(); ++j) EXPECT_NE(mine.MemberAt(i), theirs.MemberAt(j)) << c.what;
  }
}

TEST_F(ChainAssign, AssignChangedOnlyKeepsUnchangedMembersAndCanDropNewOnes) {
  CAudioEffChain mine, theirs;
  CAudioEffect* myGain = Add(mine, 81, 1.0f);
  CAudioEffect* myEcho = Add(mine, 41, 1.0f);
  Add(theirs, 81, 9.0f, /*changed=*/false);  // unchanged: ours stays in use
  Add(theirs, 45, 4.0f, /*changed=*/true);   // changed, same family: the copy comes in
  Add(theirs, 121, 7.0f, /*changed=*/false);  // unchanged and missing here: dropped
  EXPECT_TRUE(theirs.MemberAt(1)->TestParamsChanged(false, 1));
  EXPECT_FALSE(theirs.MemberAt(0)->TestParamsChanged(false, 1));
  // With 0x1 just the changed 45 is copied, in place of the 41 of its family. The 81 keeps its own
  // object and gain 1, and the unchanged 121 does not come in.
  EXPECT_EQ(mine.AssignFrom(&theirs, 0x1), 0);
  EXPECT_EQ(Members(mine), (M{{81, 1.0f}, {45, 4.0f}}));
  EXPECT_EQ(mine.MemberAt(0), myGain);
  EXPECT_NE(mine.MemberAt(1), myEcho);

  // 0x8 drops whatever this chain lacks, changed or not.
  CAudioEffChain other;
  Add(other, 81, 2.0f);
  Add(other, 45, 3.0f);  // of the echo family like 41: present here
  Add(other, 121, 8.0f);  // missing here
  // All three source members count as changed here, so it is 0x8 and not a missing change mark
  // that keeps 121 out.
  EXPECT_EQ(mine.AssignFrom(&other, 0x2 | 0x8), 0);
  EXPECT_EQ(Members(mine), (M{{81, 2.0f}, {45, 3.0f}}));
}

TEST_F(ChainAssign, AssignEdgeCases) {
  CAudioEffChain mine;
  Add(mine, 81, 1.0f);
  EXPECT_EQ(mine.AssignFrom(nullptr, 0x2), afx::kBadArgument);
  // Assigning a chain to itself succeeds and changes nothing. A plain effect as source also gives
  // 0, unlike in ReplaceMatchingFrom, which answers kNotSupported for it.
  EXPECT_EQ(mine.AssignFrom(&mine, 0x2), 0);
  CountingEffect plain;
  EXPECT_EQ(mine.AssignFrom(&plain, 0x2), 0);
  EXPECT_EQ(Members(mine), (M{{81, 1.0f}}));
}

}  // namespace
