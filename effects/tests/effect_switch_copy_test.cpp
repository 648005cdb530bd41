// Switching an effect on while it plays, the latency check after a live
// parameter change, and what copies of an effect carry of its edit state.
#include <gtest/gtest.h>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "test_effects.h"

namespace {

// Counts engine creation and answers a latency the test chooses, noting
// whether it was asked without a query.
class EngineProbe : public CountingEffect {
 public:
  // Sets the id that the Registration fixture binds to MakeProbe, so that the factory can make
  // further probes of the same kind.
  explicit EngineProbe(uint32_t switchWord = 0, const TAFXStreamInfo* s = nullptr) : CountingEffect(switchWord, 0x3, s) {
    SetId(kId);
  }
  static constexpr AudioEffectId kId = 47;
  int AllocateEngine() override {
    ++allocations;
    return 0;
  }
  int FreeEngine() override { return 0; }
  // Records a call with a null query. The flag is never cleared here, so a test that cares about
  // one step has to reset it just before.
  int GetLatency(void* query) override {
    if (!query) askedWithoutQuery = true;
    return latency;
  }
  int allocations = 0;
  int32_t latency = 0;
  bool askedWithoutQuery = false;
};

// Serves both registered ids. SetId replaces the id the probe's constructor has chosen, without
// which an effect made for 46 would call itself 47.
CAudioEffect* MakeProbe(AudioEffectId id, const TAFXStreamInfo* s) {
  auto* e = new EngineProbe(0, s);
  e->SetId(id == 40 ? 46 : id);
  return e;
}

// Id 46 is made with preset 0 applied, so it starts as "reset".
constexpr AudioEffectId kResetOnCreation = 46;

// The guard is a member, so it is constructed before SetUp registers the probes and destroyed
// after the test body has finished.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioEffectConstructor(EngineProbe::kId, MakeProbe);
    RegisterAudioEffectConstructor(kResetOnCreation, MakeProbe);
  }
  FactoryBindingsGuard bindings_;
};

TEST(EffectSwitches, SwitchedOnWhilePlayingCreatesAndStartsItsEngine) {
  EngineProbe e(0x2);  // off when play starts: no engine is made
  ASSERT_EQ(StartTestPlay(e), 0);
  ASSERT_FALSE(e.HasFlag(EFFECT_ENGINE_CREATED));
  // Play is already running, so SetOn itself has to do what the starts left out: allocate the
  // engine once, start it and mark the restart.
  e.SetOn(true);
  EXPECT_EQ(e.allocations, 1);
  EXPECT_TRUE(e.HasFlag(EFFECT_ENGINE_CREATED));
  EXPECT_TRUE(e.HasFlag(EFFECT_ENGINE_RUNNING));
  EXPECT_EQ(e.engineStarts, 1);
  EXPECT_TRUE(e.HasFlag(EFFECT_RESTART_PENDING) && e.HasFlag(EFFECT_RESTARTED));
  // Off again: the engine stops the whole way, no restart stays pending.
  e.SetOn(false);
  EXPECT_EQ(e.engineStops, 1);
  EXPECT_FALSE(e.HasFlag(EFFECT_ENGINE_RUNNING));
  EXPECT_FALSE(e.HasFlag(EFFECT_RESTART_PENDING));
  e.GlobalPlayStop();
}

TEST(EffectSwitches, SwitchedOnDuringGlobalPlayIsPrepared) {
  // Global play alone is started here. Switching on then has to prepare the effect without any
  // LocalPlayStart.
  EngineProbe e(0x2);
  const TAFXStreamInfo s = TestStream();
  ASSERT_EQ(e.GlobalPlayStart(&s), 0);
  ASSERT_FALSE(e.HasFlag(EFFECT_PREPARED));
  e.SetOn(true);
  EXPECT_TRUE(e.HasFlag(EFFECT_PREPARED));
  e.GlobalPlayStop();
}

TEST(EffectSwitches, LiveUpdateRestartsOnlyWhenTheLatencyChanged) {
  EngineProbe e;
  e.latency = 256;  // frames; 1024 bytes in stereo 16 bit
  e.SetProperty(4, 6);
  e.SetProperty(5, 6);
  TAFXStreamInfo s = TestStream(0x40, 4096);
  ASSERT_EQ(e.GlobalPlayStart(&s), 0);
  ASSERT_EQ(e.LocalPlayStart(0), 0);
  ASSERT_EQ(e.GetLatencyFrames(false, true), 256);
  e.SetSwitchFlags(e.GetSwitchFlags() | 0x200, false);
  // The starts and the latency query above may have set the flag, so it is cleared to observe
  // ApplyParameterChanges alone.
  e.askedWithoutQuery = false;

  // The latency is still 256 frames, which is 1024 bytes. Comparing the one number with the other
  // would look like a change and restart the engine for nothing.
  e.ApplyParameterChanges(0x1);
  EXPECT_FALSE(e.HasFlag(EFFECT_RESTART_PENDING)) << "the same latency in other units is no change";
  EXPECT_FALSE(e.askedWithoutQuery);

  // 512 frames against the 256 in use is a real change, so the same call now has to leave a
  // restart pending.
  e.latency = 512;
  e.ApplyParameterChanges(0x1);
  EXPECT_TRUE(e.HasFlag(EFFECT_RESTART_PENDING));
  e.GlobalPlayStop();
}

TEST_F(Registration, CopiesCarryTheEditState) {
  struct Case {
    const char* name;
    bool edit;
  };
  for (const Case& c : {Case{"edited", true}, Case{"untouched", false}}) {
    CAudioEffect* original = CreateAudioEffect(EngineProbe::kId);
    ASSERT_NE(original, nullptr);
    // Setting a parameter has two effects that the copies must reproduce: the effect stops being
    // default, and it counts as changed.
    if (c.edit) original->SetParameterValueById(0, 7.0f);
    ASSERT_EQ(original->HasFlag(EFFECT_DEFAULT), !c.edit);
    // Passing false only looks at the changed mark. Passing true would clear it, and there would
    // be nothing left for the copy to carry.
    ASSERT_EQ(original->TestParamsChanged(false), c.edit);

    CAudioEffect* copy = original->Duplicate(0x4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->HasFlag(EFFECT_DEFAULT), !c.edit) << c.name;
    EXPECT_EQ(copy->TestParamsChanged(false), c.edit) << c.name;
    EXPECT_FLOAT_EQ(copy->GetParameterValueById(0), original->GetParameterValueById(0));

    // A new probe starts out default and unchanged, so in the edited case both states seen below
    // can only have come through AssignFrom.
    CAudioEffect* target = CreateAudioEffect(EngineProbe::kId);
    ASSERT_EQ(target->AssignFrom(original, 0), 0);
    EXPECT_EQ(target->HasFlag(EFFECT_DEFAULT), !c.edit) << c.name;
    EXPECT_EQ(target->TestParamsChanged(false), c.edit) << c.name;
    target->Release();
    copy->Release();
    original->Release();
  }
}

TEST_F(Registration, AnEditedCopySurvivesIdleRemoval) {
  CAudioEffect* original = CreateAudioEffect(kResetOnCreation);
  ASSERT_TRUE(original->TestWasReset(false));
  // The effect is now off and was made as reset, which leaves the edit on the next line as the one
  // thing that keeps its copy in the chain.
  original->SetOn(false);
  original->SetParameterValueById(0, 7.0f);
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  // No pointer to the duplicate is kept here. The chain holds it, and the test releases just the
  // chain and the original.
  chain->AppendEffect(original->Duplicate(0x4));
  chain->RemoveIdleEffects(0);
  EXPECT_EQ(chain->GetMemberCount(), 1) << "the copy was edited; it is not idle";
  chain->Release();
  original->Release();
}

TEST_F(Registration, DuplicateStopsARunningEngineThroughStopEngine) {
  auto* e = new EngineProbe();
  e->SetProperty(4, 6);
  e->SetProperty(5, 6);
  const TAFXStreamInfo s = TestStream();
  ASSERT_EQ(e->GlobalPlayStart(&s), 0);
  ASSERT_EQ(e->LocalPlayStart(0), 0);
  // The pending restart is planted by hand, to show that Duplicate stops the engine by the path
  // that clears this flag too. The original is the one that gets stopped, exactly once.
  e->SetFlags(EFFECT_RESTART_PENDING);
  CAudioEffect* copy = e->Duplicate(0x4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(e->engineStops, 1);
  EXPECT_FALSE(e->HasFlag(EFFECT_ENGINE_RUNNING));
  EXPECT_FALSE(e->HasFlag(EFFECT_RESTART_PENDING)) << "a stopped engine has no restart pending";
  copy->Release();
  e->Release();
}

}  // namespace
