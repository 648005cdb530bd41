// The tempo/pitch/resample container and its accessor.
#include "effects/tempo/tempo_container.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/framework/effect_factory.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "test_effects.h"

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
    e->Release();
  }
}

TEST(TempoContainer, SelectionHandsTheTempoOver) {
  // The bindings go back, so that later tests see the factory as they expect.
  FactoryBindingsGuard bindings;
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

  tempo->SetParameterValueById(0, 2.0f);
  tempo->SetOn(true);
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
  EXPECT_EQ(access.GetActiveEffect(), nullptr);
  EXPECT_EQ(access.GetMemberEffect(-1), nullptr);

  access.SetTempoFactor(0, 0.0f, 0);
  EXPECT_FLOAT_EQ(tempo->GetParameterValueById(0), 1.0f);
  access.SetTempoFactor(0, 4.0f, 1);
  EXPECT_FLOAT_EQ(access.GetTempoFactor(0), 4.0f);
  EXPECT_FLOAT_EQ(access.GetTempoFactor(7), 1.0f);  // a missing member reads as neutral
  made->Release();
}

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
    ASSERT_EQ(chain->InsertEffectById(15, container, true, nullptr), 0);
    CAudioEffect* tp = container->FindEffect(148, 0x40);
    tp->SetParameterValueById(0, c.tempo);
    tp->SetOn(c.on);
    container->AddReference();
    EXPECT_EQ(chain->RemoveIdleEffects(0), c.chain) << c.tempo << c.on;
    EXPECT_EQ(container->GetMemberCount(), c.members) << c.tempo << c.on;
    container->Release();
    chain->Release();
  }
}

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
