// Offline rendering through an object's effect chains into a wave
// project: the mono mix-down by engine format, the whole flag on an empty
// destination, and the length by the stretch ratio cut at the destination.
#include <gtest/gtest.h>

#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/services/offline_object_render.h"
#include "effects/tests/test_effects.h"
#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;

class OfflineRender : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ProcessRunFlag.store(1);
    wasFloat_ = ProgramProcessesInFloat();
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    ASSERT_GE(chain_->AppendEffect(new GainEffect(1.0f)), 0);
  }
  void TearDown() override {
    SetProgramProcessesInFloat(wasFloat_);
    chain_->Release();
    ProjectTest::TearDown();
  }
  ProjektInfo* Filled(const char* name, int64_t frames, bool stereo, double left, double right) {
    ProjektInfo* p = Wave(name, frames, 44100, 16, kSiRam | (stereo ? kSiStereo : kSiMono), stereo ? 2 : 1);
    EXPECT_NE(p, nullptr);
    std::vector<double> v(static_cast<size_t>(frames * (stereo ? 2 : 1)));
    for (size_t i = 0; i < v.size(); ++i) v[i] = stereo && (i % 2) ? right : left;
    WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  bool wasFloat_ = false;
  CAudioEffChain* chain_ = nullptr;
};

// Whether the engine works in float or in 16 bit, a mono destination
// hears both channels.
TEST_F(OfflineRender, AMonoDestinationGetsTheMeanOfBothChannels) {
  for (bool inFloat : {true, false}) {
    SCOPED_TRACE(inFloat);
    SetProgramProcessesInFloat(inFloat);
    ProjektInfo* src = Filled("s", 2000, true, 1000, 3000);
    ProjektInfo* dst = Filled("d", 2000, false, 0, 0);
    ASSERT_EQ(effects::RenderRangeThroughChain(dst, src, chain_, 0, 2000, 0, 1.0), 1);
    const std::vector<double> v = ReadValues(GetProjektSample(dst, 0));
    for (size_t i = 0; i < v.size(); ++i) ASSERT_NEAR(v[i], 2000, 1.0) << i;
    DeleteProjekt(src);
    DeleteProjekt(dst);
  }
}

TEST_F(OfflineRender, TheLengthFollowsTheRatioAndStopsAtTheDestinationsEnd) {
  struct Case {
    double ratio;
    int64_t destination;
    int64_t written;  // frames the render wrote (the source sounds for 1000)
  };
  for (const Case c : {Case{1.0, 3000, 1000}, Case{2.0, 3000, 2000}, Case{2.0, 1500, 1500}, Case{1.0, 600, 600}}) {
    SCOPED_TRACE(testing::Message() << c.ratio << " " << c.destination);
    ProjektInfo* src = Filled("s", 1000, false, 500, 500);
    ProjektInfo* dst = Filled("d", c.destination, false, 7, 7);
    ASSERT_EQ(effects::RenderRangeThroughChain(dst, src, chain_, 0, 1000, 0, c.ratio), 1);
    const std::vector<double> v = ReadValues(GetProjektSample(dst, 0));
    for (int64_t i = 0; i < c.destination; ++i) {
      const double expect = i < std::min<int64_t>(1000, c.written) ? 500 : i < c.written ? 0 : 7;
      ASSERT_NEAR(v[i], expect, 1.0) << i;
    }
    DeleteProjekt(src);
    DeleteProjekt(dst);
  }
}

namespace {

// Passes its first blocks and then fails, as a chain that breaks down half
// way through a render.
class BreakingEffect : public GainEffect {
 public:
  explicit BreakingEffect(int goodBlocks) : goodBlocks_(goodBlocks) {}
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* sets) override {
    if (goodBlocks_-- <= 0) return afx::kWrongState;
    return GainEffect::ProcessBlock(buffer, bytes, sets);
  }

 private:
  int goodBlocks_;
};

}  // namespace

TEST_F(OfflineRender, AChainThatFailsBeforeTheEndIsReportedAsAFailure) {
  struct Case {
    int startResult;  // of the chain's play start
    int goodBlocks;   // blocks it delivers before failing
  };
  for (const Case c : {Case{afx::kNoMemory, 1000}, Case{0, 0}, Case{0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.startResult << " " << c.goodBlocks);
    auto* effect = new BreakingEffect(c.goodBlocks);
    effect->startResult = c.startResult;
    ProjektInfo* src = Filled("s", 40000, true, 500, 500);
    ProjektInfo* dst = Filled("d", 40000, true, 7, 7);
    EXPECT_EQ(effects::RenderRangeThroughChain(dst, src, effect, 0, 40000, 0, 1.0), 0);
    effect->Release();
    DeleteProjekt(src);
    DeleteProjekt(dst);
  }
}

// Every chain of the object works on the render, the later ones on what the
// first delivers, whichever format the engine works in.
TEST_F(OfflineRender, EveryChainOfTheObjectIsRendered) {
  for (bool inFloat : {true, false}) {
    SCOPED_TRACE(inFloat);
    SetProgramProcessesInFloat(inFloat);
    ProjektInfo* src = Filled("s", 3000, true, 1000, 3000);
    ProjektInfo* dst = Filled("d", 3000, true, 7, 7);
    CAudioEffChain* second = CreateAudioEffectChain(nullptr);
    ASSERT_GE(second->AppendEffect(new GainEffect(0.5f)), 0);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = src;
    o->ple_SI = GetProjektSample(src, 0);
    o->ple_SourceEnd = 3000;
    o->ple_EndZeit = 3000;
    o->ple_Stretch = 1.0f;
    o->ple_SourceOutSamples = 3000;
    CAudioEffect* chains[2] = {chain_, second};
    o->ple_Effects = chains;
    o->ple_EffectCount = 2;
    // The object's plug-in graph passes the blocks and ends with the render.
    int graph = 0;
    o->ple_FilterGraph = &graph;
    EXPECT_TRUE(effects::RenderObjectEffectsToProject(dst, o, 0, 0, 1.0));
    EXPECT_EQ(o->ple_FilterGraph, nullptr);
    const std::vector<double> v = ReadValues(GetProjektSample(dst, 0));
    for (size_t i = 0; i < v.size(); ++i) ASSERT_NEAR(v[i], i % 2 ? 1500 : 500, 1.0) << i << " of " << v.size();
    o->ple_Effects = nullptr;
    o->ple_EffectCount = 0;
    FreePlayListEntry(o, 0);
    second->Release();
    DeleteProjekt(src);
    DeleteProjekt(dst);
  }
}

// A render the user stops is no failure: what was written stays, and the
// chains are stopped as after a whole render.
TEST_F(OfflineRender, AStoppedRenderKeepsItsDestinationAndStopsItsChains) {
  ProjektInfo* src = Filled("s", 3000, false, 500, 500);
  ProjektInfo* dst = Filled("d", 3000, false, 7, 7);
  ProcessRunFlag.store(0);
  EXPECT_EQ(effects::RenderRangeThroughChain(dst, src, chain_, 0, 3000, 0, 1.0), 1);
  ProcessRunFlag.store(1);
  const std::vector<double> v = ReadValues(GetProjektSample(dst, 0));
  for (size_t i = 0; i < v.size(); ++i) ASSERT_NEAR(v[i], 7, 1.0) << i;
  EXPECT_FALSE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
  EXPECT_FALSE(chain_->HasFlag(EFFECT_GLOBAL_PLAYING));
  DeleteProjekt(src);
  DeleteProjekt(dst);
}

TEST_F(OfflineRender, TheWholeFlagOnAnEmptyDestinationRendersNothing) {
  ProjektInfo* src = Filled("s", 1000, false, 500, 500);
  ProjektInfo* dst = Wave("empty", 0);
  ASSERT_NE(dst, nullptr);
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = src;
  o->ple_SI = GetProjektSample(src, 0);
  o->ple_SourceEnd = 1000;
  CAudioEffect* chains[1] = {chain_};
  o->ple_Effects = chains;
  o->ple_EffectCount = 1;
  const int changes = dst->pi_ChangeCount;
  effects::RenderObjectEffectsToProject(dst, o, 1, 0, 1.0);
  EXPECT_EQ(dst->pi_ChangeCount, changes);
  EXPECT_EQ(dst->pi_Length, 0);
  o->ple_Effects = nullptr;
  o->ple_EffectCount = 0;
  FreePlayListEntry(o, 0);
}

}  // namespace
}  // namespace rx
