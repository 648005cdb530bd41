// A playing arrangement's buffers never wait for an edit: while another
// thread holds PlayLock (as every chain edit, equaliser and dynamics design
// does) each buffer is mixed at once with the held parts passed by, without
// a wait, an allocation or a free, at every buffer size; once the edit has
// let go the next buffer runs through the effects again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/base/realtime_watch.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

// What one buffer did on the playing thread.
struct BufferCost {
  uint64_t waits = 0, allocations = 0, frees = 0;
  int result = 0;
};

class MixNeverWaits : public projecttest::UnitMixTest {
 protected:
  void TearDown() override {
    ReleaseUnitMix(&unit_);  // stops the chains, locally and globally
    if (track_ != nullptr) {
      track_->si_MixSettings.fxChains = nullptr;
      track_->si_MixSettings.fxChainCount = 0;
    }
    if (object_ != nullptr) {
      object_->ple_Effects = nullptr;
      object_->ple_EffectCount = 0;
    }
    for (CAudioEffChain* c : {insert_, objectChain_}) {
      if (c != nullptr) c->Release(true);
    }
    UnitMixTest::TearDown();
  }

  static CAudioEffChain* HalfGainChain() {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    EXPECT_NE(chain, nullptr);
    if (chain != nullptr) {
      EXPECT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
    }
    return chain;
  }

  // Two tracks over a constant 0.25: the first halved by an insert chain,
  // the second's object halved by its own chain. Through the effects the
  // buffer holds 0.25 on both sides, past them 0.5.
  ProjektInfo* Build() {
    ProjektInfo* source = Wave("source", 40000, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(source, 40000, [](int64_t) { return 8192; });
    ProjektInfo* a = Arrangement("mix", 2, 44100, 40000);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    track_ = GetTrackByIndex(a, 0);
    projecttest::PlaceObject(track_, source, 0, 40000);
    insert_ = HalfGainChain();
    inserts_[0] = insert_;
    track_->si_MixSettings.fxChains = inserts_;
    track_->si_MixSettings.fxChainCount = 1;
    object_ = projecttest::PlaceObject(GetTrackByIndex(a, 1), source, 0, 40000);
    objectChain_ = HalfGainChain();
    objectChains_[0] = objectChain_;
    object_->ple_Effects = objectChains_;
    object_->ple_EffectCount = 1;
    return a;
  }

  BufferCost MixOneBuffer() {
    BufferCost cost;
    DspAllocProbe probe;
    const uint64_t waits = rx::platform::ThreadLockWaits();
    {
      rx::testing::RealtimeScope rt;
      cost.result = MixMultitrackBuffer(&unit_, -1, 1);
      cost.allocations = rt.Allocations() + probe.Allocations();
      cost.frees = rt.Frees();
    }
    cost.waits = rx::platform::ThreadLockWaits() - waits;
    return cost;
  }

  // Both sides of the buffer's first, middle and last frame at `level`.
  void ExpectLevel(int frames, float level) {
    for (const int k : {0, frames / 2, frames - 1}) {
      EXPECT_NEAR(unit_.mixBuffer[2 * k], level, 1e-6f) << "frame " << k;
      EXPECT_NEAR(unit_.mixBuffer[2 * k + 1], level, 1e-6f) << "frame " << k;
    }
  }

  SampleInfo* track_ = nullptr;
  PlayListEntry* object_ = nullptr;
  CAudioEffChain* insert_ = nullptr;
  CAudioEffChain* objectChain_ = nullptr;
  CAudioEffect* inserts_[1] = {};
  CAudioEffect* objectChains_[1] = {};
};

TEST_F(MixNeverWaits, ABufferWhileAnEditHoldsPlayLockPassesTheEffectsByWithoutWaiting) {
  ProjektInfo* a = Build();
  for (const int frames : {1, 441, kPlayBufferFrames[0], 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    Unit(a, frames);
    ASSERT_NE(unit_.mixBuffer, nullptr);
    // Free: through both chains.
    ASSERT_EQ(MixOneBuffer().result, 1);
    ExpectLevel(frames, 0.25f);

    std::atomic<bool> held{false}, done{false};
    std::thread edit([&] {
      PlayLock lock(1);
      held = true;
      // Let go after a while at the latest, so that a buffer that waits
      // shows as a wait rather than hang.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (!done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    BufferCost during[3];
    for (BufferCost& c : during) c = MixOneBuffer();
    const bool stillHeld = !done.load() && GetLockSnapshot(ProgramLock::kPlayLock).owner != -1;
    done = true;
    edit.join();
    for (const BufferCost& c : during) {
      EXPECT_EQ(c.result, 1);
      EXPECT_EQ(c.waits, 0u);
      EXPECT_EQ(c.allocations, 0u);
      EXPECT_EQ(c.frees, 0u);
    }
    // Past the held chains, at the tracks' own level (nothing else dropped).
    if (stillHeld) ExpectLevel(frames, 0.5f);

    // Let go: the effects are heard again.
    ASSERT_EQ(MixOneBuffer().result, 1);
    ExpectLevel(frames, 0.25f);
  }
}

// Varispeed: the unit's own resample container is made and given its
// factor where the speed is set (play start, a change from the transport's
// thread), never in a buffer; every buffer, the first one included, then
// runs without an allocation, a free or a wait, at every buffer size.
TEST_F(MixNeverWaits, AVarispeedBufferNeverMakesTheStageNorSetsItsFactor) {
  FactoryBindingsGuard bindings;
  RegisterAudioEffectConstructor(kResampleContainer, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    auto* e = new CountingEffect(0, 0x3, s);
    e->SetId(kResampleContainer);
    return e;
  });
  ProjektInfo* a = Build();
  // The disk cache makes its own state at the first buffer of the run (not
  // what this test looks at): one buffer at speed 1 before.
  Unit(a, 256);
  ASSERT_EQ(MixMultitrackBuffer(&unit_, -1, 1), 1);
  ReleaseUnitMix(&unit_);
  for (const int frames : {1, 441, kPlayBufferFrames[0], 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    SetPlaySpeed(2.0);
    Unit(a, frames);
    auto* container = static_cast<CAudioEffect*>(unit_.beatMarkerEffect);
    ASSERT_NE(container, nullptr) << "made as play was prepared";
    EXPECT_FLOAT_EQ(container->GetParameterValueById(0), 2.0f);
    BufferCost first = MixOneBuffer();
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.allocations, 0u);
    EXPECT_EQ(first.frees, 0u);
    EXPECT_EQ(first.waits, 0u);
    // A change from another thread reaches the stage there, before any
    // buffer; the buffers after it stay clean.
    std::thread transport([] { SetPlaySpeed(1.5); });
    transport.join();
    EXPECT_EQ(unit_.beatMarkerEffect, container);
    EXPECT_FLOAT_EQ(container->GetParameterValueById(0), 1.5f);
    for (int k = 0; k < 3; ++k) {
      const BufferCost c = MixOneBuffer();
      EXPECT_EQ(c.result, 1);
      EXPECT_EQ(c.allocations, 0u);
      EXPECT_EQ(c.frees, 0u);
      EXPECT_EQ(c.waits, 0u);
    }
    ReleaseUnitMix(&unit_);
    EXPECT_EQ(unit_.beatMarkerEffect, nullptr);
    SetPlaySpeed(1.0);
  }
}

}  // namespace
}  // namespace rx
