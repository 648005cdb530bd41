// Effect chains kept by key for the offline passes.
#include "effects/services/cached_chains.h"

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

}  // namespace
}  // namespace rx::effects
