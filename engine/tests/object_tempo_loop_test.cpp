// An object whose chain stretches it, played pass after pass of a loop
// through the mix: the mix stops the chain at the object's end and starts
// it again inside the next pass's first block, and the tempo engine is
// kept across that wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_memory.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

constexpr int64_t kPassFrames = 16384;
constexpr int32_t kBlock = 1024;

class ObjectTempoLoop : public projecttest::UnitMixTest {
 protected:
  void TearDown() override {
    if (object_ != nullptr) {
      ReleaseUnitMix(&unit_);  // stops the chain, locally and globally
      object_->ple_Effects = nullptr;
      object_->ple_EffectCount = 0;
    }
    if (chain_ != nullptr) chain_->Release(true);
    SetProgramProcessesInFloat(false);
    UnitMixTest::TearDown();
  }

  // A one-object arrangement over a tone with a second tone every other
  // 3000 frames; the object's chain holds `member`.
  ProjektInfo* LoopedObject(CAudioEffect* member, int64_t beatsEvery = 0) {
    ProjektInfo* source = Wave("source", kPassFrames, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(source, kPassFrames, [](int64_t i) {
      const double t = static_cast<double>(i) / 44100.0;
      const double upper = (i / 3000) % 2 ? 4000.0 * std::sin(2.0 * M_PI * 1250.0 * t) : 0.0;
      return std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * t) + upper);
    });
    if (beatsEvery > 0) AddBeats(source, beatsEvery);
    ProjektInfo* a = Arrangement("loop", 1, 44100, 2 * kPassFrames);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    object_ = projecttest::PlaceObject(GetTrackByIndex(a, 0), source, 0, kPassFrames);
    chain_ = CreateAudioEffectChain(nullptr);
    EXPECT_EQ(chain_->AppendEffect(member), 0);
    chain_->SetOn(true);
    holder_[0] = chain_;
    object_->ple_Effects = holder_;
    object_->ple_EffectCount = 1;
    return a;
  }

  // What the playing thread does with memory at the wrap: the allocations
  // of a pass's first block (which starts the chain again) and the blocks
  // given back in its last one (which stops it at the object's end).
  struct Wrap {
    uint64_t news = 0;          // heap, through operator new (every malloc under the sanitizer)
    uint64_t effectMemory = 0;  // the effects' typed allocator
    uint64_t firstAllocations = 0;
    uint64_t lastFrees = 0;
    // Over every block of the pass, the wrap's two among them.
    uint64_t allocations = 0;
    uint64_t frees = 0;
  };

  // One pass of the loop: the object's frames, block by block from its
  // start.
  std::vector<float> Pass(ProjektInfo* a, Wrap* wrap = nullptr) {
    std::vector<float> out(2 * static_cast<size_t>(kPassFrames));
    std::vector<float> mix(2 * kBlock), track(2 * kBlock), temp(2 * kBlock);
    for (int64_t at = 0; at < kPassFrames; at += kBlock) {
      MixJob job;
      job.project = a;
      job.position = at;
      const uint64_t memoryBefore = EffectAllocationCount();
      DspAllocProbe probe;
      rx::testing::RealtimeScope rt;
      EXPECT_EQ(MixProjectBlock(&unit_, &job, mix.data(), track.data(), temp.data(), at, kBlock, 0, 0), 1);
      const uint64_t allocations = rt.Allocations(), frees = rt.Frees();
      if (wrap != nullptr && at == 0) {
        wrap->news = probe.Allocations();
        wrap->effectMemory = EffectAllocationCount() - memoryBefore;
        wrap->firstAllocations = allocations;
      }
      if (wrap != nullptr && at + kBlock >= kPassFrames) wrap->lastFrees = frees;
      if (wrap != nullptr) {
        wrap->allocations += allocations;
        wrap->frees += frees;
      }
      std::copy(mix.begin(), mix.end(), out.begin() + 2 * at);
    }
    return out;
  }

  // Play stops: the chain's global stop, and the chain released.
  void EndLoop() {
    ReleaseUnitMix(&unit_);
    object_->ple_Effects = nullptr;
    object_->ple_EffectCount = 0;
    object_ = nullptr;
    chain_->Release(true);
    chain_ = nullptr;
  }

  // The wrap neither takes nor gives back memory on the playing thread,
  // nor does any other block of the pass.
  static void ExpectQuietWrap(const Wrap& w) {
    EXPECT_EQ(w.effectMemory, 0u);
    EXPECT_EQ(w.firstAllocations, 0u);
    EXPECT_EQ(w.lastFrees, 0u);
    EXPECT_EQ(w.news, 0u);
    EXPECT_EQ(w.allocations, 0u);
    EXPECT_EQ(w.frees, 0u);
  }

  // "Beat" markers in the source every `every` frames, which travel with
  // the object's audio into a tempo member that cuts its segments at them.
  static void AddBeats(ProjektInfo* source, int64_t every) {
    for (int64_t at = every; at < kPassFrames; at += every) {
      MarkerListEntry* m = CreateMarkerListEntry();
      ASSERT_NE(m, nullptr);
      m->ml_Position = m->ml_End = at;
      SetMarkerName(m, "Beat");
      ListAddTail(&source->pi_Markers[0], &m->node, &source->pi_MarkerCount[0], kListIndexLists);
    }
  }

  PlayListEntry* object_ = nullptr;
  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* holder_[1] = {};
};

TEST_F(ObjectTempoLoop, EveryPassSoundsAsTheFirstAndTheWrapMakesNoEngine) {
  SetProgramProcessesInFloat(true);
  // The wrap of the same loop through a chain of a plain gain: what the
  // effect framework itself does for any chain that starts again.
  {
    SCOPED_TRACE("plain gain");
    ProjektInfo* a = LoopedObject(new GainEffect(0.5f));
    Unit(a, kBlock);
    (void)Pass(a);
    ASSERT_FALSE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));  // stopped at the object's end
    Wrap plain;
    (void)Pass(a, &plain);
    ExpectQuietWrap(plain);
    EndLoop();
  }
  // The tempo member alone, with the pitch lane its automation follows,
  // and with two harmonizer voices, each following a lane of its own: the
  // lanes the chain's source keeps for the member go at every pass's end
  // and come again at the next start.
  struct Case {
    const char* name;
    float automation;
    float voices;
    float mode = 2.0f;       // code 4; 0 the code that cuts at beat markers
    int64_t beatsEvery = 0;  // frames between the source's "Beat" markers
  };
  for (const Case& c : {Case{"tempo", 0, 0}, Case{"pitch lane", 1, 0}, Case{"two voices", 0, 2},
                        Case{"beats", 0, 0, 0.0f, 2500}, Case{"beats and lane", 1, 0, 0.0f, 1000}}) {
    SCOPED_TRACE(c.name);
    auto* tempo = new CTempoPitchEff();
    tempo->SetParameterValueById(kTempoPitchModeParameter, c.mode);
    tempo->SetParameterValueById(kTempoFactorParameter, 0.8f);
    tempo->SetParameterValueById(kPitchFactorParameter, 2.0f);
    tempo->SetParameterValueById(kAutomationParameter, c.automation);
    tempo->SetParameterValueById(kHarmonizerVoicesParameter, c.voices);
    tempo->SetOn(true);
    ProjektInfo* a = LoopedObject(tempo, c.beatsEvery);
    Unit(a, kBlock);  // play start: the chain starts globally and makes its engine
    const std::vector<float> first = Pass(a);
    for (int pass = 2; pass <= 3; ++pass) {
      SCOPED_TRACE(pass);
      ASSERT_FALSE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
      ASSERT_NE(tempo->SpareEngine(), nullptr);  // kept for the next pass
      Wrap wrap;
      const std::vector<float> again = Pass(a, &wrap);
      EXPECT_TRUE(again == first);
      // As quiet as the plain chain's: the member's input FIFO keeps its
      // storage from the last pass (the local stop empties it, the global
      // stop frees it), its engine is kept, and the lanes wait in the
      // chain's room.
      ExpectQuietWrap(wrap);
    }
    // The chain stretched: not the dry tone, and not silence.
    double energy = 0.0;
    for (size_t i = first.size() / 2; i < first.size(); ++i) energy += static_cast<double>(first[i]) * first[i];
    EXPECT_GT(energy, 100.0);
    EndLoop();
  }
}

}  // namespace
}  // namespace rx
