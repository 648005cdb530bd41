// The simple effects inside a playing chain while their settings change:
// a block never waits for a redesign, runs one whole design (the last one
// finished, even while a later one holds the design lock), and never
// allocates.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <random>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/simple/compressor_effects.h"
#include "effects/simple/equalizers.h"
#include "effects/simple/filter_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/simple/reverb_kinds.h"
#include "effects/simple/stereo_enhancer.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/playing_chain.h"
#include "effects/tests/test_effects.h"

namespace {

struct Case {
  AudioEffectId id;
  // Audible settings before play.
  std::vector<std::pair<int32_t, float>> setup;
  // A change that redesigns while playing.
  std::pair<int32_t, float> redesign;
  // The lock a redesign holds (null: the effect has none).
  std::mutex* (*designLock)(CAudioEffect*);
};

template <class T>
std::mutex* LockOf(CAudioEffect* e) {
  T* t = dynamic_cast<T*>(e);
  return t ? &t->DesignLock() : nullptr;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {81, {{0, 3.0f}}, {1, -20.0f}, &LockOf<CCompressor>},                      // compressor: threshold
      {101, {{3, 6.0f}}, {3, -6.0f}, &LockOf<CGraphicEQ>},                       // graphic equaliser: a band
      {124, {}, {0, 1.5f}, &LockOf<CParametricEQ>},                              // filter: the centre
      {22, {{5, 0.0f}, {2, 0.5f}}, {0, 20.0f}, &LockOf<CReverb>},                // reverb: first reflection
      {171, {{0, 150.0f}}, {0, 50.0f}, &LockOf<CEnhancer>},                      // stereo enhancer: width
      {102, {{10, 6.0f}}, {10, -6.0f}, nullptr},                                 // parametric equaliser: a gain
  };
  return cases;
}

CAudioEffect* MakeCase(const Case& c) {
  CAudioEffect* e = CreateAudioEffect(c.id);
  if (!e) return nullptr;
  for (const auto& [id, value] : c.setup) e->SetParameterValueById(id, value);
  return e;
}

std::vector<float> Noise(int32_t frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.3f, 0.3f);
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (float& x : v) x = d(rng);
  return v;
}

class DesignHandoverEffects : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(DesignHandoverEffects, HeldDesignLockNeverStallsABlock) {
  const int32_t frames = GetPlayBufferSize();
  for (const Case& c : Cases()) {
    if (!c.designLock) continue;
    SCOPED_TRACE(c.id);
    // `held` has its redesign staged while the lock is held; `reference`
    // runs the same blocks without anything held.
    CAudioEffect* heldEffect = MakeCase(c);
    CAudioEffect* referenceEffect = MakeCase(c);
    ASSERT_TRUE(heldEffect && referenceEffect);
    std::mutex* lock = c.designLock(heldEffect);
    ASSERT_NE(lock, nullptr);
    PlayingChain held(heldEffect), reference(referenceEffect);
    ASSERT_TRUE(held.Prepared() && reference.Prepared());
    for (unsigned block = 0; block < 3; ++block) {
      std::vector<float> a = Noise(frames, block), b = a;
      ASSERT_GE(held.Block(a.data(), frames), 0);
      ASSERT_GE(reference.Block(b.data(), frames), 0);
      ASSERT_EQ(a, b);
    }
    ASSERT_TRUE(heldEffect->IsActive());

    // A redesign is finished, then the lock is held as a later redesign
    // still being made would hold it: the block returns at once and runs
    // the finished design, whole (never the one before it: a finished
    // edit is not kept back by the next).
    heldEffect->SetParameterValueById(c.redesign.first, c.redesign.second);
    referenceEffect->SetParameterValueById(c.redesign.first, c.redesign.second);
    std::vector<float> a = Noise(frames, 7), b = a, unchanged = a;
    {
      std::unique_lock<std::mutex> holding(*lock);
      auto done = std::async(std::launch::async, [&] { return held.Block(a.data(), frames); });
      // Generous: a block that waits for the lock never returns while it is held.
      const bool returned = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
      holding.unlock();
      EXPECT_TRUE(returned) << "the block waited for the design lock";
      EXPECT_GE(done.get(), 0);
    }
    ASSERT_GE(reference.Block(b.data(), frames), 0);
    EXPECT_EQ(a, b) << "not the finished design while a later redesign held the lock";

    // With the lock free the blocks go on with the same design.
    std::vector<float> a2 = Noise(frames, 8), b2 = a2;
    ASSERT_GE(held.Block(a2.data(), frames), 0);
    ASSERT_GE(reference.Block(b2.data(), frames), 0);
    EXPECT_EQ(a2, b2) << "not the new design after the lock was freed";
    EXPECT_NE(a, unchanged);
  }
}

TEST_F(DesignHandoverEffects, RedesignedChainBlocksAllocateNothing) {
  for (const Case& c : Cases()) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 999}) {
      SCOPED_TRACE(testing::Message() << c.id << " frames " << frames);
      CAudioEffect* e = MakeCase(c);
      ASSERT_TRUE(e);
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      const int32_t total = 12000;
      std::vector<float> io = Noise(total, 3);
      int32_t blocks = 0;
      for (int32_t at = 0; at < total; at += frames, ++blocks) {
        // The settings change between blocks on this (the settings) thread;
        // the block takes the new design.
        if (blocks % 4 == 3) {
          float lo = 0, hi = 0, def = 0;
          ASSERT_TRUE(e->GetParameterRangeById(c.redesign.first, &lo, &hi, &def));
          e->SetParameterValueById(c.redesign.first, (blocks / 4) % 2 == 0 ? c.redesign.second : def);
        }
        DspAllocProbe probe;
        ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0);
        // (Under the sanitizer the probe also sees the chain's FIFO storage.)
        if (!kProbeSeesEveryMalloc) {
          ASSERT_EQ(probe.Allocations(), 0u) << at;
        }
      }
    }
  }
}

}  // namespace
