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
#include "effects/framework/fill_context.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/storage/systembase.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/base/realtime_watch.h"
#include "platform/dsp/eq_design.h"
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

  // The allocations of this thread, and with `everyThread` those of the
  // effects' typed allocators too, which count for every thread (no other
  // thread may allocate meanwhile then).
  BufferCost MixOneBuffer(bool everyThread = true) {
    BufferCost cost;
    DspAllocProbe probe;
    const uint64_t waits = rx::platform::ThreadLockWaits();
    {
      rx::testing::RealtimeScope rt;
      cost.result = MixMultitrackBuffer(&unit_, -1, 1);
      cost.allocations = rt.Allocations() + (everyThread ? probe.Allocations() : 0);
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
  RegisterAudioEffectConstructor(kResampleContainer, &MakeCountingEffectAs);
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

// The user-interface thread edits a playing arrangement as the mixer and
// the rack do, again and again: it turns controls of a track's insert
// member and of the master chain's member, switches the master chain off
// and on under PlayLock (the rack's bypass of everything), and redesigns a
// track's equaliser under PlayLock. Buffers of every size from one frame to
// the largest run meanwhile: none waits, allocates or frees, and none
// fails.
TEST_F(MixNeverWaits, EditsWhilePlayingNeverMakeABufferWaitAllocateOrFree) {
  ProjektInfo* a = Build();
  CAudioEffChain* masterChain = HalfGainChain();
  ASSERT_NE(masterChain, nullptr);
  // A program effect behind each gain (an echo, a compressor), whose edit
  // copies the editors open.
  FactoryBindingsGuard bindings;
  RegisterSimpleEffects();
  const AudioEffectId kinds[2] = {45, 81};
  CAudioEffChain* edited[2] = {insert_, masterChain};
  for (int c = 0; c < 2; ++c) {
    CAudioEffect* member = CreateAudioEffect(kinds[c], nullptr, 0);
    ASSERT_NE(member, nullptr);
    ASSERT_GE(edited[c]->AppendEffect(member), 0);
  }
  GetMasterMixState(a, 0, 0)->masterChain = masterChain;  // the master holds the reference
  SampleInfo* eqTrack = GetTrackByIndex(a, 1);
  eqTrack->si_MixSettings.flags &= ~0x400000u;  // the equaliser on
  // The disk cache makes its own state at the first buffer of the run.
  Unit(a, 256);
  ASSERT_EQ(MixMultitrackBuffer(&unit_, -1, 1), 1);
  for (const int frames : {1, 441, kPlayBufferFrames[0], 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    Unit(a, frames);
    ASSERT_EQ(MixOneBuffer().result, 1);
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0}, failures{0};
    std::thread ui([&] {
      CAudioEffect* members[2] = {insert_->MemberAt(1), masterChain->MemberAt(1)};
      for (int k = 0; !stop.load(); ++k) {
        switch (k % 4) {
          case 0:
          case 1: {
            CAudioEffect* m = members[k % 2];
            float lo = 0, hi = 1, def = 0;
            if (!m->GetParameterRange(0, &lo, &hi, &def)) {
              ++failures;
              return;
            }
            m->SetParameterValue(0, lo + (hi - lo) * static_cast<float>(k % 5) / 5.0f);
            break;
          }
          case 2: {
            PlayLock lock(1);
            ChannelEq& eq = eqTrack->si_MixSettings.eq;
            eq.bands[0].gain = static_cast<float>(k % 7);
            dsp::DesignEQBands(eq.bands, eq.sections, 4, 44100);
            break;
          }
          default: {
            PlayLock lock(1);
            if (k % 8 == 3) (void)masterChain->SetOn(false, 0, true);
            else (void)masterChain->RestoreOnState();
            break;
          }
        }
        ++edits;
      }
    });
    uint64_t waits = 0, allocations = 0, frees = 0;
    int failed = 0, buffers = 0;
    // Bounded by time, not by buffers: a one-frame buffer is mixed in a few
    // microseconds, and on a loaded machine the editing thread may get only
    // a few turns in any fixed number of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((edits.load() < 60 || buffers < 20) && failures.load() == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      const BufferCost c = MixOneBuffer(false);  // the other thread allocates as it edits
      if (c.result != 1) ++failed;
      waits += c.waits;
      allocations += c.allocations;
      frees += c.frees;
      ++buffers;
      if (unit_.endState.load() != 0) Unit(a, frames);  // at the end: from the start again
      // A real audio thread waits for its device between buffers; without a
      // pause the editor's lock may never be handed over.
      std::this_thread::yield();
    }
    stop = true;
    ui.join();
    EXPECT_GE(edits.load(), 60);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
  }
}

// The display reads the meter queue under its list lock (as the follow and
// the transport do) while buffers are mixed with every meter on: no buffer
// waits for it; the events of those buffers are left out, and the next
// buffer after the reading posts its events again.
TEST_F(MixNeverWaits, ABufferWhileTheDisplayReadsTheMeterQueueNeverWaits) {
  SetProgramProcessesInFloat(true);
  ProjektInfo* a = Build();
  for (int i = 0; i < 2; ++i) {
    TrackMixExtension* e = GetTrackMixExtension(GetTrackByIndex(a, i), 1);
    ASSERT_NE(e, nullptr);
    e->meterHold = 1;
    e->flags |= 0x2;
  }
  for (const int frames : {1, 441, kPlayBufferFrames[0], 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    Unit(a, frames);
    ClearPositionRecords();
    ASSERT_EQ(MixMultitrackBuffer(&unit_, 0, 1), 1);
    ASSERT_GT(SysBase->sb_OutputEventCount, 0);
    std::atomic<bool> held{false}, done{false};
    std::thread display([&] {
      ListAccess access(1, kListIndexPeakPools);
      held = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (!done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t queued = SysBase->sb_OutputEventCount;
    const uint64_t waits = rx::platform::ThreadLockWaits();
    for (int k = 0; k < 3; ++k) ASSERT_EQ(MixMultitrackBuffer(&unit_, 0, 1), 1);
    const uint64_t waited = rx::platform::ThreadLockWaits() - waits;
    const bool stillHeld = !done.load();
    const int32_t queuedMeanwhile = SysBase->sb_OutputEventCount;
    done = true;
    display.join();
    EXPECT_EQ(waited, 0u);
    if (stillHeld) {
      EXPECT_EQ(queuedMeanwhile, queued);
    }
    ASSERT_EQ(MixMultitrackBuffer(&unit_, 0, 1), 1);
    EXPECT_GT(SysBase->sb_OutputEventCount, queuedMeanwhile);
    ReleaseUnitMix(&unit_);
  }
  ClearPositionRecords();
  SetProgramProcessesInFloat(false);
}

}  // namespace
}  // namespace rx
