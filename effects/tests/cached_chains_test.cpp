// Effect chains kept by key for the offline passes.
#include "effects/services/cached_chains.h"

#include "effects/chains/chain_core.h"

#include <gtest/gtest.h>

namespace rx::effects {
namespace {

class CachedChains : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseAllCachedEffectChains(); }
};

TEST_F(CachedChains, MadeOnceByKeyWithTheAskedMemberOn) {
  struct Case {
    const char* name;
    int key;
    int rate;
    int32_t id;
    AudioEffectId chainMember;  // what the chain itself holds
    int32_t expectRate;
  };
  const Case cases[] = {
      {"declicker alone", 200, 0, 212, 212, 44100},
      {"denoiser facade makes its compound", 34, 48000, 350, 353, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetCachedEffectChain(c.key, false, c.rate, 1, &c.id), nullptr);
    CAudioEffect* chain = GetCachedEffectChain(c.key, true, c.rate, 1, &c.id);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(GetCachedEffectChain(c.key, true, c.rate, 1, &c.id), chain);  // kept, not made again
    EXPECT_EQ(GetCachedEffectChain(c.key, false, 0, 0, nullptr), chain);
    EXPECT_EQ(chain->GetSampleRate(), c.expectRate);
    ASSERT_NE(chain->FindEffect(c.chainMember, 0x40), nullptr);
    CAudioEffect* member = chain->FindEffect(c.id, 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetEffectId(), c.id);
    if (c.chainMember != c.id) {
      EXPECT_TRUE(member->IsOn(1));
    }
  }
  ReleaseCachedEffectChain(200);
  ReleaseCachedEffectChain(200);  // nothing kept any more
  EXPECT_EQ(GetCachedEffectChain(200, false, 0, 0, nullptr), nullptr);
  EXPECT_NE(GetCachedEffectChain(34, false, 0, 0, nullptr), nullptr);
}

TEST_F(CachedChains, AFullTableMakesNothingMore) {
  // Thirteen entries are the rack's from the start; seven are free for
  // further keys. Key 0 is never a key.
  const int32_t id = 212;
  constexpr int kFree = kCachedChainSlots - 13;
  EXPECT_EQ(GetCachedEffectChain(0, true, 0, 1, &id), nullptr);
  for (int key = 1; key <= kFree; ++key) ASSERT_NE(GetCachedEffectChain(key, true, 0, 1, &id), nullptr);
  EXPECT_EQ(GetCachedEffectChain(kFree + 1, true, 0, 1, &id), nullptr);
  ReleaseCachedEffectChain(3);
  EXPECT_NE(GetCachedEffectChain(kFree + 1, true, 0, 1, &id), nullptr);
  EXPECT_EQ(GetCachedEffectChain(99, true, 0, 0, &id), nullptr);  // no ids
}

TEST_F(CachedChains, UnlistedKeysFindNothingAndASharedChainIsReleasedOnce) {
  // Keys not in the table find nothing without ids, with or without create;
  // the rack's keys are there before any chain is made.
  for (int key : {81, 200, 0}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(GetCachedEffectChainSlot(key, false, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetCachedEffectChainSlot(key, true, 0, 0, nullptr), nullptr);
  }
  // Two entries holding one chain (the table's single reference).
  const int32_t id = 212;
  CAudioEffect** a = GetCachedEffectChainSlot(1, true, 0, 1, &id);
  CAudioEffect** b = GetCachedEffectChainSlot(2, true, 0, 1, &id);
  ASSERT_TRUE(a && b && *a && *b);
  EXPECT_EQ(GetCachedEffectChainSlot(1, false, 0, 0, nullptr), a);  // one entry per key
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  chain->AddReference();  // the test's own
  (*a)->Release();
  (*b)->Release();
  *a = *b = chain;
  EXPECT_EQ(chain->GetRefCount(), 2);
  FreeEffectChainCache();
  EXPECT_EQ(chain->GetRefCount(), 1);
  EXPECT_EQ(GetCachedEffectChain(1, false, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetCachedEffectChain(2, false, 0, 0, nullptr), nullptr);
  chain->Release();
}

}  // namespace
}  // namespace rx::effects
