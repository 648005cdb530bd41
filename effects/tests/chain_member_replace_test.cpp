// A member of a playing real-time chain taking another's place, as the
// rack does when the echo's kind changes or an A/B snapshot of another kind
// comes back: the settings thread makes and starts the new member, the
// blocks that run meanwhile neither allocate, free, wait nor fail, and the
// chain plays the new member where the old one stood.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/mixing/mix_chains.h"
#include "engine/services/mix_state.h"
#include "platform/testing/realtime_scope.h"
#include "test_effects.h"

namespace {

class ChainMemberReplace : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(ChainMemberReplace, InPlayNoBlockAllocatesWaitsOrFailsAndTheNewMemberPlaysInItsPlace) {
  for (int32_t frames : {int32_t{1}, int32_t{441}, GetPlayBufferSize(), int32_t{16384}}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    TAFXStreamInfo info;
    rx::InitEffectStreamInfoRealtime(&info, nullptr);
    info.sampleRate = 44100;
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    // Equaliser, echo, reverb, compressor: the reverb's delay memory is
    // what a block restarting it would allocate.
    for (AudioEffectId id : {101, 46, 22, 81}) {
      CAudioEffect* e = CreateAudioEffect(id, &info, 0);
      ASSERT_NE(e, nullptr) << id;
      e->SetOn(true);
      ASSERT_EQ(chain->AppendEffect(e), 0) << id;
    }
    chain->SetOn(true);
    rx::PrepareChainForStream(chain, &info);
    ASSERT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
    CAudioEffect* echo = chain->MemberAt(1);
    CAudioEffect* reverb = chain->MemberAt(2);
    CAudioEffect* const firstReverb = reverb;
    firstReverb->AddReference();  // looked at once it is gone from the chain

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0}, allocations{0}, waits{0}, failures{0}, notNumbers{0};
    std::thread player([&] {
      std::vector<float> io(2 * static_cast<size_t>(frames));
      uint64_t n = 0;
      while (!stop.load()) {
        for (int32_t i = 0; i < frames; ++i)
          io[2 * i] = io[2 * i + 1] = 0.4f * static_cast<float>(std::sin(0.03 * static_cast<double>(n + i)));
        n += static_cast<uint64_t>(frames);
        rx::testing::RealtimeScope rt;
        if (chain->ProcessAsynch(reinterpret_cast<uint8_t*>(io.data()), frames * 8, -1, nullptr, nullptr, nullptr) < 0)
          failures.fetch_add(1);
        allocations.fetch_add(rt.Allocations());
        waits.fetch_add(rt.LockWaits());
        for (float v : io)
          if (!std::isfinite(v)) {
            notNumbers.fetch_add(1);
            break;
          }
        blocks.fetch_add(1);
      }
    });
    auto someBlocks = [&] {
      const uint64_t from = blocks.load();
      while (blocks.load() < from + 3) std::this_thread::yield();
    };
    someBlocks();
    for (int round = 0; round < 4; ++round) {
      // A new reverb and an echo of another kind, switched on and set
      // before they take their places, as the rack's modules make them.
      CAudioEffect* nextReverb = CreateAudioEffect(22, &info, 0);
      CAudioEffect* nextEcho = CreateAudioEffect(round % 2 ? 46 : 45, &info, 0);
      ASSERT_NE(nextReverb, nullptr);
      ASSERT_NE(nextEcho, nullptr);
      nextReverb->SetOn(true);
      nextEcho->SetOn(true);
      ASSERT_EQ(chain->ReplaceEffect(reverb, nextReverb, true, true), nextReverb) << round;
      reverb = nextReverb;
      ASSERT_EQ(chain->ReplaceEffect(echo, nextEcho, true, true), nextEcho) << round;
      echo = nextEcho;
      someBlocks();
    }
    stop = true;
    player.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(waits.load(), 0u);
    EXPECT_EQ(failures.load(), 0u);
    EXPECT_EQ(notNumbers.load(), 0u);
    // The new members stand where the old ones stood, and play.
    EXPECT_EQ(chain->GetMemberCount(), 4);
    EXPECT_EQ(chain->MemberAt(1), echo);
    EXPECT_EQ(chain->MemberAt(2), reverb);
    for (CAudioEffect* e : {echo, reverb}) {
      EXPECT_TRUE(e->HasFlag(EFFECT_LOCAL_PLAYING)) << e->GetEffectId();
      EXPECT_TRUE(e->HasFlag(EFFECT_ENGINE_RUNNING)) << e->GetEffectId();
    }
    // The first reverb was stopped off the audio thread once no block used it.
    EXPECT_FALSE(firstReverb->HasFlag(EFFECT_LOCAL_PLAYING));
    firstReverb->Release();
    // The others played on throughout: never stopped for the replacements.
    EXPECT_TRUE(chain->MemberAt(0)->HasFlag(EFFECT_ENGINE_RUNNING));
    EXPECT_TRUE(chain->MemberAt(3)->HasFlag(EFFECT_ENGINE_RUNNING));
    rx::StopChainPlay(chain, 0);
    chain->Release();
  }
}

// Not in play, and for a member the chain lacks: the place is taken at once
// under the lock, and a stranger is refused without touching the chain.
TEST_F(ChainMemberReplace, OutOfPlayTheMemberIsReplacedAtOnceAndAStrangerIsRefused) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  for (AudioEffectId id : {101, 46, 22}) ASSERT_EQ(chain->AppendEffect(CreateAudioEffect(id)), 0) << id;
  CAudioEffect* echo = chain->MemberAt(1);
  CAudioEffect* other = CreateAudioEffect(45);
  ASSERT_EQ(chain->ReplaceEffect(echo, other, true, true), other);
  EXPECT_EQ(chain->MemberAt(1), other);
  CAudioEffect* stranger = CreateAudioEffect(46);
  CAudioEffect* unused = CreateAudioEffect(47);
  EXPECT_EQ(chain->ReplaceEffect(stranger, unused, true, true), nullptr);
  EXPECT_EQ(chain->GetMemberCount(), 3);
  EXPECT_EQ(chain->MemberAt(1), other);
  unused->Release();
  stranger->Release();
  chain->Release();
}

}  // namespace
