// The tempo/pitch/resample container and its accessor.
#include "effects/tempo/tempo_container.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "effects/framework/effdlg_registry.h"
#include "effects/framework/effect_factory.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "test_effects.h"

// Four factory ids lead to one class: each effect made here reports id 148 and the same name, and
// the ids differ only in the algorithm they start with, so 143 begins at 1 and 144 at 2, while 142
// and 148 both begin at 0.
TEST(TempoContainer, FactoryVariantsAreTempoPitchEffects) {
  const struct {
    AudioEffectId id;
    float algorithm;
  } cases[] = {{142, 0.0f}, {143, 1.0f}, {144, 2.0f}, {148, 0.0f}};
  for (const auto& c : cases) {
    CAudioEffect* e = CreateAudioEffect(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->GetEffectId(), 148);
    EXPECT_STREQ(e->GetEffectName(), "Tempo-Pitch effect");
    EXPECT_FLOAT_EQ(e->GetParameterValueById(kTempoPitchModeParameter), c.algorithm) << c.id;
    // CreateAudioEffect hands over a reference, so each round gives its effect back.
    e->Release();
  }
}

// Goes from tempo/pitch to the resampler and back by the selection parameter. The member being
// left passes its tempo and its on state to the one taking over, so exactly one of them is on
// after each switch.
TEST(TempoContainer, SelectionHandsTheTempoOver) {
  // The bindings go back, so that later tests see the factory as they expect.
  FactoryBindingsGuard bindings;
  // Both registrations come before id 150 is made, because the container gets its members through
  // the factory while it is constructed.
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  CAudioEffect* made = CreateAudioEffect(150);
  ASSERT_NE(made, nullptr);
  auto* c = dynamic_cast<CTempoPitchResampleEffContainer*>(made);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetEffectName(), "Tempo-Pitch/Resample effect");
  TempoPitchResampleAccess access;
  access.SetContainer(c);
  CAudioEffect* tempo = access.GetMemberEffect(0);
  CAudioEffect* resample = access.GetMemberEffect(1);
  ASSERT_NE(tempo, nullptr);
  ASSERT_NE(resample, nullptr);
  EXPECT_EQ(access.GetActiveEffect(), tempo);
  EXPECT_FALSE(resample->IsOn());

  // Parameter 0 is the tempo factor. A resampler ties pitch to speed, so factor 2 has to show up
  // there as 12 * log2(2) = 12 semitones.
  tempo->SetParameterValueById(0, 2.0f);
  tempo->SetOn(true);
  // Without a third argument the call notifies, and the handover is done by the time it returns.
  c->SetParameterValueById(kEffectSelectionParameter, 1.0f);
  EXPECT_EQ(access.GetActiveEffect(), resample);
  EXPECT_FLOAT_EQ(resample->GetParameterValueById(kResampleFactorId), 2.0f);
  EXPECT_FLOAT_EQ(resample->GetParameterValueById(kResamplePitchId), 12.0f);
  EXPECT_TRUE(resample->IsOn());
  EXPECT_FALSE(tempo->IsOn());

  c->SetParameterValueById(kEffectSelectionParameter, 0.0f);
  EXPECT_EQ(access.GetActiveEffect(), tempo);
  EXPECT_FLOAT_EQ(tempo->GetParameterValueById(0), 2.0f);
  EXPECT_TRUE(tempo->IsOn());
  EXPECT_FALSE(resample->IsOn());

  // Neither near 0 nor near 1: no active member.
  c->SetParameterValueById(kEffectSelectionParameter, 0.5f, false);
  // The value was stored without notification, yet the accessor already answers by it: the active
  // member is read from the parameter, not from which member is on.
  EXPECT_EQ(access.GetActiveEffect(), nullptr);
  EXPECT_EQ(access.GetMemberEffect(-1), nullptr);

  // A factor of 0 is no usable speed; it ends up as the neutral 1.0.
  access.SetTempoFactor(0, 0.0f, 0);
  EXPECT_FLOAT_EQ(tempo->GetParameterValueById(0), 1.0f);
  access.SetTempoFactor(0, 4.0f, 1);
  EXPECT_FLOAT_EQ(access.GetTempoFactor(0), 4.0f);
  EXPECT_FLOAT_EQ(access.GetTempoFactor(7), 1.0f);  // a missing member reads as neutral
  made->Release();
}

// RemoveIdleEffects must judge the container by its tempo/pitch member. A tempo of 2 counts for
// nothing while that member is off, and being on counts for nothing at tempo 1; only both together
// keep it.
TEST(TempoContainer, AContainerWithNothingToDoEmptiesAndLeavesTheChain) {
  FactoryBindingsGuard bindings;
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  struct Case {
    float tempo;
    bool on;
    int members;  // left in the container
    int chain;    // left in the object chain
  };
  // Off, or on at tempo 1: nothing works. On at tempo 2: both stay.
  for (const Case& c : {Case{1.0f, false, 0, 0}, Case{2.0f, false, 0, 0}, Case{1.0f, true, 0, 0},
                        Case{2.0f, true, 2, 2}}) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    auto* container = dynamic_cast<CTempoPitchResampleEffContainer*>(CreateAudioEffect(150));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(chain->AppendEffect(container), 0);
    // A second effect beside the container, so the chain count of the working case is 2, and 0 in
    // the others means that this one went too.
    ASSERT_EQ(chain->InsertEffectById(15, container, true, nullptr), 0);
    CAudioEffect* tp = container->FindEffect(148, 0x40);
    tp->SetParameterValueById(0, c.tempo);
    tp->SetOn(c.on);
    // The chain may drop the container below; this extra reference keeps it alive so that its
    // member count can still be read, and the Release after the checks pairs with it.
    container->AddReference();
    EXPECT_EQ(chain->RemoveIdleEffects(0), c.chain) << c.tempo << c.on;
    EXPECT_EQ(container->GetMemberCount(), c.members) << c.tempo << c.on;
    container->Release();
    chain->Release();
  }
}

// The same handover through the accessor's own calls instead of the selection parameter, with a
// factor that is not a whole octave: 12 * log2(1.5) is about 7.02 semitones.
TEST(TempoContainer, TheAccessorsSwitchHandsTheTempoOverToo) {
  FactoryBindingsGuard bindings;
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  CAudioEffect* made = CreateAudioEffect(150);
  ASSERT_NE(made, nullptr);
  TempoPitchResampleAccess access;
  access.SetContainer(made);
  CAudioEffect* tempo = access.GetMemberEffect(0);
  tempo->SetParameterValueById(0, 1.5f);
  tempo->SetOn(true);
  access.SelectResample();
  CAudioEffect* resample = access.GetMemberEffect(1);
  EXPECT_EQ(access.GetActiveEffect(), resample);
  EXPECT_FLOAT_EQ(resample->GetParameterValueById(kResampleFactorId), 1.5f);
  EXPECT_NEAR(resample->GetParameterValueById(kResamplePitchId), 12.0 * std::log2(1.5), 1e-4);
  EXPECT_FALSE(tempo->IsOn());
  EXPECT_TRUE(access.SelectTempoPitch());
  EXPECT_FLOAT_EQ(tempo->GetParameterValueById(0), 1.5f);
  made->Release();
}

namespace {

// The container's factory bindings, and one new container with its two
// members.
class ContainerMembers : public ::testing::Test {
 protected:
  // Only registers the constructors. The container is left to Make, so that a test can change a
  // binding first or make several containers.
  void SetUp() override {
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
  }
  // made_ stays null in a test that never calls Make.
  void TearDown() override {
    if (made_) made_->Release();
  }
  // An earlier made_ is overwritten, not released, so a test that calls this again releases the
  // old container first. A failed ASSERT in here leaves only this helper, not the test that called
  // it.
  void Make() {
    made_ = CreateAudioEffect(150);
    ASSERT_NE(made_, nullptr);
    access_.SetContainer(made_);
    tempo_ = access_.GetMemberEffect(0);
    resample_ = access_.GetMemberEffect(1);
    ASSERT_NE(tempo_, nullptr);
    ASSERT_NE(resample_, nullptr);
  }

  // A member, so it exists before SetUp registers anything and is destroyed after TearDown has
  // released the container.
  FactoryBindingsGuard bindings_;
  CAudioEffect* made_ = nullptr;
  TempoPitchResampleAccess access_;
  // Both member pointers come from the accessor and are not released here; use them only while
  // made_ lives.
  CAudioEffect* tempo_ = nullptr;
  CAudioEffect* resample_ = nullptr;
};

}  // namespace

TEST_F(ContainerMembers, ANewContainerIsOnAndFallsBackToTheResampler) {
  struct Case {
    bool tempoPitchMakeable;
    float selection;  // parameter 5 of a new container
  };
  // The order matters: the constructor that returns null stays registered for the rest of the
  // test, so the case with a working tempo/pitch member has to run first.
  for (const Case c : {Case{true, 0.0f}, Case{false, 1.0f}}) {
    if (!c.tempoPitchMakeable)
      RegisterAudioEffectConstructor(148, [](AudioEffectId, const TAFXStreamInfo*) -> CAudioEffect* { return nullptr; });
    CAudioEffect* made = CreateAudioEffect(150);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsOn()) << c.tempoPitchMakeable;
    EXPECT_TRUE(made->HasCapability(0x100)) << c.tempoPitchMakeable;  // no bypass
    EXPECT_FLOAT_EQ(made->GetParameterValueById(kEffectSelectionParameter), c.selection) << c.tempoPitchMakeable;
    TempoPitchResampleAccess access;
    access.SetContainer(made);
    CAudioEffect* active = access.GetActiveEffect();
    ASSERT_NE(active, nullptr) << c.tempoPitchMakeable;
    EXPECT_EQ(active->GetEffectId(), c.tempoPitchMakeable ? 148 : 149);
    made->Release();
  }
}

// Resync differs from a switch: it turns the selected member on and the other off but copies no
// tempo. The two members get different factors, so a handover by mistake would show.
TEST_F(ContainerMembers, ResyncSwitchesTheSelectedMemberBackOnWithItsOwnSettings) {
  for (const bool toTempoPitch : {true, false}) {
    SCOPED_TRACE(toTempoPitch);
    // Releases the container of the round before; TearDown sees only the last one.
    if (made_) made_->Release();
    Make();
    // The selection says one member while the other plays.
    tempo_->SetOn(true);
    made_->SetParameterValueById(kEffectSelectionParameter, 1.0f);  // the tempo/pitch member steps aside
    if (toTempoPitch) {
      // Stored without notification, so the selection names tempo/pitch while the resampler is
      // still the member that is on.
      made_->SetParameterValueById(kEffectSelectionParameter, 0.0f, false);
      tempo_->SetParameterValueById(0, 1.5f);
      tempo_->SetParameterValueById(1, 2.0f);
      // A handover would carry this 3.0 into the tempo/pitch member, where 1.5 is expected to
      // remain.
      resample_->SetParameterValueById(kResampleFactorId, 3.0f);
      resample_->SetOn(true);
      access_.ResyncTempoPitchSelection();
      access_.ResyncResampleSelection();  // not selected: nothing
      EXPECT_TRUE(tempo_->IsOn());
      EXPECT_FALSE(resample_->IsOn());
      EXPECT_FLOAT_EQ(tempo_->GetParameterValueById(0), 1.5f);
      EXPECT_FLOAT_EQ(tempo_->GetParameterValueById(1), 2.0f);
    } else {
      // First a full switch back to tempo/pitch, then the silent selection of the resampler: the
      // mirror image of the mismatch in the other branch.
      made_->SetParameterValueById(kEffectSelectionParameter, 0.0f);
      made_->SetParameterValueById(kEffectSelectionParameter, 1.0f, false);
      tempo_->SetParameterValueById(0, 2.0f);
      tempo_->SetOn(true);
      // Unlike the tempo member's 2.0, so the check below can tell whose value was kept.
      resample_->SetParameterValueById(kResampleFactorId, 0.5f);
      access_.ResyncResampleSelection();
      access_.ResyncTempoPitchSelection();  // not selected: nothing
      EXPECT_FALSE(tempo_->IsOn());
      EXPECT_TRUE(resample_->IsOn());
      EXPECT_FLOAT_EQ(resample_->GetParameterValueById(kResampleFactorId), 0.5f);
    }
  }
}

// While the container plays, the switch of members waits for the effect
// lock that every block holds, so no block runs half through it.
TEST_F(ContainerMembers, ASwitchWhilePlayingWaitsForTheEffectLock) {
  Make();
  tempo_->SetParameterValueById(0, 2.0f);
  tempo_->SetOn(true);
  TestSource source;
  source.bytes.assign(1 << 16, 0);
  const TAFXSourceDesc desc = source.Desc();
  ASSERT_EQ(made_->SetFillSource(&desc, 0, &TestSource::Fill), 0);
  ASSERT_EQ(StartTestPlay(*made_, 7, 0x10), 0);
  // The wait is tied to local play, so the test is pointless unless the container really is
  // playing.
  ASSERT_TRUE(made_->HasFlag(EFFECT_LOCAL_PLAYING));
  made_->Lock(1);  // a block in progress
  // The switch needs a thread of its own, since this one holds the lock and looks at the members
  // meanwhile.
  std::thread user([this] { made_->SetParameterValueById(kEffectSelectionParameter, 1.0f); });
  // Gives the other thread time to reach the lock. If it starts late, the members are still
  // unswitched and the two checks hold anyway.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(tempo_->IsOn());
  EXPECT_FALSE(resample_->IsOn());
  made_->Unlock(1);
  // Joined before the members are read again, so the switch has finished.
  user.join();
  EXPECT_FALSE(tempo_->IsOn());
  EXPECT_TRUE(resample_->IsOn());
  EXPECT_FLOAT_EQ(resample_->GetParameterValueById(kResampleFactorId), 2.0f);
  made_->LocalPlayStop();
  made_->GlobalPlayStop();
}

namespace {
// The opener receives only the effect and a context, so the test passes its answer in and learns
// the caller through these globals.
CAudioEffect* g_openedFor = nullptr;
int g_openAnswer = 0;
int TestTempoPitchDialog(CAudioEffect* effect, EffectDialogContext*) {
  g_openedFor = effect;
  return g_openAnswer;
}
}  // namespace

// The container's dialog opens through its link; where no dialog is
// registered (or it cannot open) the container answers 3.
TEST_F(ContainerMembers, TheDialogOpensThroughTheContainersLink) {
  Make();
  auto* container = dynamic_cast<CTempoPitchResampleEffContainer*>(made_);
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->DialogLink(), nullptr);
  EXPECT_EQ(container->DialogLink()->container, container);
  // Registering returns the opener that was there before; it is put back at the end, and null in
  // its place gives the state without a dialog.
  const EffectDialogOpener before = RegisterEffectDialog(150, nullptr);
  EXPECT_EQ(container->OpenDialog(nullptr), 3);
  RegisterEffectDialog(150, TestTempoPitchDialog);
  struct Case {
    int answer, result;
  };
  // Ended with OK: 2; cancelled or not opened: 3.
  for (const Case c : {Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{-1, 3}, Case{-2, 3}}) {
    // Cleared for each case, so a pointer left by the last one cannot satisfy the check that the
    // dialog was called.
    g_openedFor = nullptr;
    g_openAnswer = c.answer;
    EXPECT_EQ(container->OpenDialog(nullptr), c.result) << c.answer;
    EXPECT_EQ(g_openedFor, container);
  }
  RegisterEffectDialog(150, before);
  // The tempo/pitch member has no dialog of its own.
  EXPECT_EQ(tempo_->OpenDialog(nullptr), 4);
}

// The selection applies only when the pending change asks for it (option
// bit 1); a value set without notification waits until then.
TEST_F(ContainerMembers, ASelectionWaitsForItsPendingChange) {
  Make();
  auto* container = dynamic_cast<CTempoPitchResampleEffContainer*>(made_);
  ASSERT_NE(container, nullptr);
  tempo_->SetParameterValueById(0, 2.0f);
  tempo_->SetOn(true);
  made_->SetParameterValueById(kEffectSelectionParameter, 1.0f, false);
  // Both calls answer 0, so the result does not tell whether a selection was applied; only the
  // members' state does.
  EXPECT_EQ(container->ApplyPendingChanges(0, 0), 0);
  EXPECT_TRUE(tempo_->IsOn());
  EXPECT_FALSE(resample_->IsOn());
  EXPECT_EQ(container->ApplyPendingChanges(0, 1), 0);
  EXPECT_FALSE(tempo_->IsOn());
  EXPECT_TRUE(resample_->IsOn());
  EXPECT_FLOAT_EQ(resample_->GetParameterValueById(kResamplePitchId), 12.0f);
}

// Two user threads switch the members and move the tempo while the
// playback thread runs blocks: every block runs whole on one member.
TEST_F(ContainerMembers, TwoThreadsSwitchingWhileOnePlaysLeaveOneMemberWorking) {
  Make();
  tempo_->SetParameterValueById(0, 1.3f);
  tempo_->SetParameterValueById(1, 2.0f);
  tempo_->SetOn(true);
  TestSource source;
  source.bytes.assign(1 << 16, 0);
  // i counts single floats, 16384 of them, and i / 2 is the whole frame number, so both channels
  // of a frame get the same sine value.
  for (size_t i = 0; i < source.bytes.size() / 4; ++i) {
    const float v = 0.5f * std::sin(0.06f * static_cast<float>(i / 2));
    std::memcpy(&source.bytes[4 * i], &v, 4);
  }
  const TAFXSourceDesc desc = source.Desc();
  ASSERT_EQ(made_->SetFillSource(&desc, 0, &TestSource::Fill), 0);
  ASSERT_EQ(StartTestPlay(*made_, 7, 0x10), 0);
  std::atomic<bool> stop{false};
  std::thread player([&] {
    std::vector<float> block(2 * 1024);
    // The count bounds the thread's run; the flag ends it sooner once both switchers are done.
    for (int k = 0; k < 200 && !stop; ++k) {
      ASSERT_EQ(made_->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 8, nullptr, nullptr), 0);
      for (float v : block) ASSERT_TRUE(std::isfinite(v));
    }
  });
  // The seeds make the two threads ask for opposite members at the same step: at k = 11 one
  // selects 1 and the other 0. Which write comes last is open.
  auto switcher = [&](int seed) {
    for (int k = 0; k < 12; ++k) {
      made_->SetParameterValueById(kEffectSelectionParameter, static_cast<float>((k + seed) & 1));
      // k runs from 0 to 11, so the factor moves from 0.50 to 0.61 and never passes through the
      // neutral 1.
      access_.SetTempoFactor(-1, 0.5f + 0.01f * static_cast<float>(k % 100), 0);
    }
  };
  std::thread a(switcher, 0), b(switcher, 1);
  a.join();
  b.join();
  // Set only after both switchers have joined, so blocks can run against the switching up to its
  // end.
  stop = true;
  player.join();
  // Either member may have won, so the test asks only that exactly one is on.
  EXPECT_NE(tempo_->IsOn(), resample_->IsOn());
  // The player has joined by now, so no block is running when play stops.
  made_->LocalPlayStop();
  made_->GlobalPlayStop();
}
