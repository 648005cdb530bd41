// The tempo/pitch settings of audio objects: what the chain's time-stretch
// effects answer, what the setters write into them and into the object's
// own fields, and the choices made from the source material.
#include "effects/tempo/object_tempo.h"
#include "engine/projectfile/project_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "effects/chains/chain_core.h"
#include "effects/chains/object_play_state.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/resample/resample_effect.h"
#include "effects/services/offline_object_render.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/wave_chunks.h"
#include "engine/mixing/object_render.h"
#include "engine/project/objects.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/project_test_util.h"
#include "test_effects.h"

namespace {

using rx::PlayListEntry;

// Parameter of the container (effect 150) that chooses which member works: the tests read 0.0 as
// the tempo/pitch effect (148) and 1.0 as the resampler (149). Exactly 0.5 makes neither of them
// active.
constexpr int32_t kSelection = 5;

// An audio object whose chain 0 holds a tempo/pitch/resample container.
class ObjectTempo : public ::testing::Test {
 protected:
  // The effects must be registered before the first CreateAudioEffect call, and the chain needs
  // its container before the object points at it. An ASSERT that fails on the way leaves slot_
  // null, which TearDown allows for.
  void SetUp() override {
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    // The RAM flag makes the object count as audio. With si_Flags at 0 the getters give neutral
    // answers whatever the chain holds, so the tests would measure nothing.
    sample_.si_Flags = rx::kSiRam;
    object_.ple_SI = &sample_;
    object_.ple_Stretch = 1.0f;
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    CAudioEffect* container = CreateAudioEffect(150);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(chain_->AppendEffect(container), 0);
    // The object gets the address of slot_, not chain_, so a setter can swap an edit copy into the
    // slot. After such a swap chain_ may no longer be the object's chain; checks made after a
    // setter go through slot_.
    slot_ = chain_;
    object_.ple_Effects = &slot_;
    object_.ple_EffectCount = 1;
  }
  // The setters leave their edit copy in the slot.
  void TearDown() override {
    // Releases whatever the slot holds at the end, original or edit copy. A test that detaches the
    // object from its chain must leave slot_ alone, or the chain is never released.
    if (slot_) slot_->Release();
  }
  // The members of the chain now in the slot.
  CAudioEffect* Container() {
    // Searched anew on each call, because a setter may have put a copy of the chain, with members
    // of its own, into the slot. The cast gives null for an empty slot and the loop condition then
    // ends the search at once.
    auto* chain = dynamic_cast<CAudioEffChain*>(slot_);
    for (int i = 0; chain && i < chain->GetMemberCount(); ++i)
      if (chain->MemberAt(i)->GetEffectId() == 150) return chain->MemberAt(i);
    return nullptr;
  }
  // Null when the chain has no container, so tests that dereference the result directly rely on
  // the one SetUp appended.
  CAudioEffect* TempoPitch() { return Container() ? Container()->FindEffect(148, 0x40) : nullptr; }
  CAudioEffect* Resampler() { return Container() ? Container()->FindEffect(149, 0x40) : nullptr; }
  // Asks for the chain's own code only. Without this option the mode bits in ple_Flags2 would
  // answer when the chain has no code, and a 0 from the chain could not be seen.
  int32_t Algorithm() { return GetObjectStretchAlgorithm(&object_, kTempoOptNoFlagDefault); }

  // As a member it is constructed before SetUp registers the effects and destroyed after TearDown
  // has released the chain.
  FactoryBindingsGuard bindings_;
  rx::SampleInfo sample_{};
  PlayListEntry object_{};
  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* slot_ = nullptr;
};

// The algorithm the object's settings and stretch mode call for.
TEST_F(ObjectTempo, TooSmallTempoFactorsAreReset) {
  // The limit depends on the mode: 0.2 goes back to 1.0 under 0x10 but stands under 0x20, where
  // only the smaller 0.05 is reset. Each row starts from a stored factor written straight into the
  // field.
  struct Case {
    uint32_t mode;
    float stored, expected;
  };
  for (const Case& c : {Case{0x10, 0.2f, 1.0f}, Case{0x20, 0.2f, 0.2f}, Case{0x10, 0.05f, 1.0f}, Case{0x20, 0.05f, 1.0f}}) {
    object_.ple_Flags2 = c.mode;
    object_.ple_Stretch = c.stored;
    UpdateObjectStretchAlgorithm(&object_, nullptr);
    EXPECT_FLOAT_EQ(object_.ple_Stretch, c.expected) << c.mode << " " << c.stored;
    // The getter answers from the chain here, so the corrected factor has to arrive there as well
    // as in the stored field.
    EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), c.expected);
  }
}

// One object goes through all steps, each building on the last. A pitch of 0.5 gives 512; mode
// 0x20 at tempo 1.0 goes back to 0 although the pitch is still set; tempo 1.5 then gives 1, and
// adding 0x80 gives 128. Reordering the steps changes the expected codes.
TEST_F(ObjectTempo, AlgorithmFollowsTheSettingsAndTheMode) {
  SetObjectStretchAlgorithm(&object_, 32, 0);  // a stale code from an earlier run
  object_.ple_Flags2 = 0x200000;
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 0);  // nothing to do while not playing
  SetObjectPitchFactor(&object_, 0.5f, kTempoOptCreate);
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 512);
  object_.ple_Flags2 = 0x20;  // resample, tempo 1.0, no automation: only the reset
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 0);
  object_.ple_Stretch = 1.5f;
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 1);
  object_.ple_Flags2 = 0x20 | 0x80;
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 128);
  // Taken back into the mode bits.
  object_.ple_Flags2 = 0x10;
  // The whole word is compared, so the old mode bit must go when the new one comes: code 16 turns
  // 0x10 into 0x10000, and code 256 below turns that into 0x20.
  SetObjectStretchAlgorithm(&object_, 16, 0);
  EXPECT_TRUE(StoreObjectStretchAlgorithmFlags(&object_));
  EXPECT_EQ(object_.ple_Flags2, 0x10000u);
  SetObjectStretchAlgorithm(&object_, 256, 0);
  EXPECT_TRUE(StoreObjectStretchAlgorithmFlags(&object_));
  EXPECT_EQ(object_.ple_Flags2, 0x20u);
}

// An update that finds no edit copy opens one and ends it itself, while one that finds an open
// copy writes into it and leaves it open. Both halves run on the same slot, so the first must end
// without a copy for the second to mean anything.
TEST_F(ObjectTempo, AlgorithmUpdatesKeepTheirOwnEditCopyOnly) {
  object_.ple_Flags2 = 0x10;
  object_.ple_Stretch = 1.5f;
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  EXPECT_EQ(Algorithm(), 4);
  EXPECT_FALSE(slot_->HasEditCopy());  // kept, the backup let go
  // A copy an editor holds stays the editor's to end.
  CAudioEffect* editing = rx::effects::BeginChainEditCopy(&slot_);
  ASSERT_NE(editing, nullptr);
  object_.ple_Stretch = 2.0f;
  UpdateObjectStretchAlgorithm(&object_, nullptr);
  // The same pointer as before shows that the update neither replaced the editor's copy nor
  // accepted it. The tempo read below proves that the change still went into it.
  EXPECT_EQ(slot_, editing);
  EXPECT_TRUE(slot_->HasEditCopy());
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 2.0f);
  // Ends the copy the test opened itself, so that TearDown finds a plain chain in the slot.
  EXPECT_TRUE(rx::effects::AcceptChainEditCopy(slot_));
}

TEST_F(ObjectTempo, AnArrangementReportsWhetherAnyObjectPlaysStretched) {
  // One track: the stretched object and a plain one without effects.
  rx::ProjektInfo project{};
  // Track, entries and project live on the stack and are linked by hand, so the lists must be
  // initialised first and nothing here is freed through the engine.
  rx::SampleInfo track{};
  rx::ListInit(&project.pi_Samples, nullptr);
  rx::ListInit(&track.si_Objects, &track.si_ObjectCount);
  rx::ListAddTail(&project.pi_Samples, &track.node, nullptr, -1);
  rx::PlayListEntry plain{};
  plain.ple_Kind = object_.ple_Kind = rx::kEntryObject;
  plain.ple_Stretch = 3.0f;  // a speed, not a tempo effect: not counted
  // The plain object goes in first, so the search has to pass an object without effects to reach
  // the stretched one. Its speed of 3.0 would show up as the high value if it were counted.
  rx::ListAddTail(&track.si_Objects, rx::AsNode(&plain), &track.si_ObjectCount, -1);
  rx::ListAddTail(&track.si_Objects, rx::AsNode(&object_), &track.si_ObjectCount, -1);
  struct Case {
    float tempo;
    int state;
  };
  // State 2 means a tempo that really differs from 1.0, state 1 an effect that is as good as
  // neutral: 1.0009 still counts as neutral. The range is reported unrounded all the same, so low
  // and high are compared exactly with 1.0009.
  for (const Case& c : {Case{1.5f, 2}, Case{0.75f, 2}, Case{1.0009f, 1}, Case{1.0f, 1}}) {
    SetObjectTempoFactor(&object_, c.tempo, kTempoOptCreate | kTempoOptForce);
    float low = 0.0f, high = 0.0f;
    EXPECT_EQ(GetObjectStretchState(&project, &low, &high), c.state) << c.tempo;
    EXPECT_EQ(low, c.tempo);
    EXPECT_EQ(high, c.tempo);
  }
  // A count of 0 is enough to make the object one without effects, although ple_Effects still
  // points at the slot. The range then has to be written as 1.0 to 1.0, not left at the zeros it
  // starts from.
  object_.ple_EffectCount = 0;
  float low = 0.0f, high = 0.0f;
  EXPECT_EQ(GetObjectStretchState(&project, &low, &high), 0);
  EXPECT_EQ(low, 1.0f);
  EXPECT_EQ(high, 1.0f);
  // A null project gives 0, and the two range pointers may be null too.
  EXPECT_EQ(GetObjectStretchState(nullptr, nullptr, nullptr), 0);
}

TEST(ObjectTempoCodes, CodesParametersAndSwitchBits) {
  struct Code {
    int32_t code;
    bool resampler;
    float value;
  };
  // Each row is one code with the member it belongs to and the algorithm value that member takes.
  // The values are not in the order of the codes: 8 is value 1 while 4 is value 2.
  for (const Code& c : {Code{1, true, 0}, Code{256, true, 1}, Code{2, false, 0}, Code{8, false, 1}, Code{4, false, 2},
                        Code{32, false, 3}, Code{16, false, 4}, Code{512, false, 5}, Code{128, false, 7},
                        Code{2048, false, 8}}) {
    // Both outputs start with values the row does not expect, the opposite member and -1, so a
    // call that returns true without writing them fails here.
    bool resampler = !c.resampler;
    float value = -1.0f;
    ASSERT_TRUE(StretchCodeToParameter(c.code, &resampler, &value)) << c.code;
    EXPECT_EQ(resampler, c.resampler) << c.code;
    EXPECT_FLOAT_EQ(value, c.value) << c.code;
  }
  // An unknown code is refused, and the outputs may be null when only the answer matters.
  EXPECT_FALSE(StretchCodeToParameter(64, nullptr, nullptr));
  // Reading back: 0 is no code at all, 6 none that can be named.
  const int32_t back[9] = {0, 8, 4, 32, 16, 512, -1, 128, 2048};
  // The index is the parameter value. The way back is not a full inverse: code 2 goes to value 0,
  // but value 0 reads back as 0, so code 2 does not survive a round trip.
  for (int v = 0; v <= 8; ++v) EXPECT_EQ(StretchParameterToCode(static_cast<float>(v), false), back[v]) << v;
  EXPECT_EQ(StretchParameterToCode(1.0f, true), 256);
  EXPECT_EQ(StretchParameterToCode(0.0f, true), 1);
  // For the resampler only the value 1 gives 256; another value, such as 2 here, falls back to
  // code 1.
  EXPECT_EQ(StretchParameterToCode(2.0f, true), 1);

  const struct {
    uint32_t bit;
    int32_t parameter;
  } flags[] = {{1, 6}, {2, 9}, {4, 17}, {8, 18}, {16, 22}, {3, -1}, {32, -1}, {0, -1}};
  // A switch must be a single known bit to name a parameter. The combination 3, the unknown bit 32
  // and 0 all give -1, which the setters' tests below rely on when two bits come at once.
  for (const auto& f : flags) EXPECT_EQ(TempoFlagParameter(f.bit), f.parameter) << f.bit;
}

TEST_F(ObjectTempo, FactorsNearNeutralAreWrittenExactlyNeutral) {
  // Starts from clearly audible factors, so that the effect is on and the near-neutral call below
  // has something to change and to switch off.
  ASSERT_TRUE(SetObjectTempoPitch(&object_, 2.0f, 3.0f, kTempoOptCreate));
  ASSERT_NE(TempoPitch(), nullptr);
  EXPECT_TRUE(TempoPitch()->IsOn());
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 2.0f);
  EXPECT_FLOAT_EQ(GetObjectPitchFactor(&object_, 0), 3.0f);
  EXPECT_TRUE(slot_->HasFlag(kChainTempoChanged));

  EXPECT_TRUE(SetObjectTempoPitch(&object_, 1.0000005f, -0.0000005f, kTempoOptCreate));
  // Compared with EXPECT_EQ because EXPECT_FLOAT_EQ allows four float steps, and 1.0000005 is just
  // four steps above 1.0. The looser check would pass even if the factor were stored unchanged.
  EXPECT_EQ(TempoPitch()->GetParameterValueById(0), 1.0f);
  EXPECT_EQ(TempoPitch()->GetParameterValueById(1), 0.0f);
  // Nothing audible is left: the effect goes off.
  EXPECT_FALSE(TempoPitch()->IsOn());
}

TEST_F(ObjectTempo, TheCurrentTempoStillStoresADifferentStoredFactor) {
  ASSERT_TRUE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate));
  object_.ple_Stretch = 3.0f;  // stale
  // Cleared so that the flag afterwards tells only what the second call did. That call returns
  // true because the stored field moves from 3.0 to 1.5, yet the chain already plays 1.5 and must
  // not be marked as changed.
  slot_->ClearFlags(kChainTempoChanged);
  EXPECT_TRUE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate));
  EXPECT_FLOAT_EQ(object_.ple_Stretch, 1.5f);
  EXPECT_FALSE(slot_->HasFlag(kChainTempoChanged));
  // Equal everywhere: nothing to do; with the force bit the chain is asked.
  EXPECT_FALSE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate));
  EXPECT_FALSE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate | kTempoOptForce));
  // A pitch-only call with the current pitch changes nothing either.
  EXPECT_FALSE(SetObjectPitchFactor(&object_, 0.0f, kTempoOptCreate));
}

TEST_F(ObjectTempo, AggregateFollowsTheSearchOptions) {
  // The chain now has two places that change the tempo: the 148 inside the container and this 156
  // behind it. Giving them different factors, 2.0 and 1.5, lets each search option be told apart
  // by its result.
  CAudioEffect* inverse = CreateAudioEffect(156);
  ASSERT_NE(inverse, nullptr);
  ASSERT_EQ(chain_->AppendEffect(inverse), 0);
  inverse->SetParameterValueById(0, 1.5f);
  inverse->SetOn(true);
  CAudioEffect* tp = chain_->FindEffect(148, 0x40);
  ASSERT_NE(tp, nullptr);
  tp->SetParameterValueById(0, 2.0f);
  tp->SetParameterValueById(1, 3.0f);
  tp->SetOn(true);

  struct Case {
    uint32_t options;
    float tempo, pitch;
    int32_t last;
  };
  // Read back instead of written as a number, since the test sets only this effect's tempo and its
  // pitch is whatever the effect answers.
  const float inversePitch = inverse->GetParameterValueById(1);
  // Tempos multiply and pitches add: with both effects found the result is 2.0 * 1.5 = 3.0 and 3.0
  // plus the 156's pitch. The container option limits the search to the 148 even when the inverse
  // option is given too, while inverse alone takes just the 156. The last effect reported is the
  // last one that counted.
  for (const Case& c : {Case{0, 3.0f, 3.0f + inversePitch, 156},
                        Case{kTempoOptGroup | kTempoOptInverse, 3.0f, 3.0f + inversePitch, 156},
                        Case{kTempoOptContainer, 2.0f, 3.0f, 148},
                        Case{kTempoOptContainer | kTempoOptInverse, 2.0f, 3.0f, 148},
                        Case{kTempoOptInverse, 1.5f, inversePitch, 156}}) {
    float tempo = 0.0f, pitch = 0.0f;
    CAudioEffect* last = nullptr;
    EXPECT_TRUE(GetChainTempoPitchFactors(chain_, &tempo, &pitch, c.options, &last)) << c.options;
    EXPECT_FLOAT_EQ(tempo, c.tempo) << c.options;
    EXPECT_FLOAT_EQ(pitch, c.pitch) << c.options;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetEffectId(), c.last) << c.options;
  }
  // A switched-off effect counts only with the any-state option.
  inverse->SetOn(false);
  // With the 156 off the product shrinks to the container's 2.0; the any-state option counts it
  // again and gives 3.0.
  float tempo = 0.0f;
  EXPECT_TRUE(GetChainTempoPitchFactors(chain_, &tempo, nullptr, 0, nullptr));
  EXPECT_FLOAT_EQ(tempo, 2.0f);
  EXPECT_TRUE(GetChainTempoPitchFactors(chain_, &tempo, nullptr, kTempoOptAnyState, nullptr));
  EXPECT_FLOAT_EQ(tempo, 3.0f);
  // A bypassed working member still gives its factors but is not active.
  inverse->SetOn(true);
  inverse->SetBypass(true);
  tp->SetBypass(true);
  EXPECT_FALSE(GetChainTempoPitchFactors(chain_, &tempo, nullptr, 0, nullptr));
  // The 2.0 is the container member's factor alone. Had the bypassed 156 counted as well, the
  // answer would be 3.0.
  EXPECT_FLOAT_EQ(tempo, 2.0f);
  // Only the selected member of the container works.
  tp->SetBypass(false);
  // At 0.5 the tempo comes from the resampler's parameter 0, although the return value says that
  // nothing is active. A caller must look at both.
  Container()->SetParameterValueById(kSelection, 0.5f, false);
  EXPECT_FALSE(GetChainTempoPitchFactors(chain_, &tempo, nullptr, kTempoOptContainer, nullptr));
  EXPECT_FLOAT_EQ(tempo, Resampler()->GetParameterValueById(0));
}

TEST_F(ObjectTempo, SelectionOptionsMoveTheTempoBetweenTheMembers) {
  // The option moves the whole tempo to one member. The other has to go off in the same call, or
  // the object would be stretched by both.
  ASSERT_TRUE(SetObjectTempoFactor(&object_, 2.0f, kTempoOptCreate | kTempoOptSelectResampler));
  EXPECT_FLOAT_EQ(Container()->GetParameterValueById(kSelection), 1.0f);
  EXPECT_FLOAT_EQ(Resampler()->GetParameterValueById(0), 2.0f);
  EXPECT_TRUE(Resampler()->IsOn());
  EXPECT_FALSE(TempoPitch()->IsOn());
  EXPECT_EQ(GetObjectStretchAlgorithm(&object_, 0), 1);
  EXPECT_EQ(object_.ple_Flags2 & kStretchModeBits, kStretchResample);  // stored from the chain

  // The way back: the selection returns to 0, the new factor goes to the tempo/pitch effect, and
  // the resampler goes off although it still worked at 2.0 a moment ago.
  ASSERT_TRUE(SetObjectTempoFactor(&object_, 1.25f, kTempoOptCreate | kTempoOptSelectTempoPitch2));
  EXPECT_FLOAT_EQ(Container()->GetParameterValueById(kSelection), 0.0f);
  EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(0), 1.25f);
  EXPECT_TRUE(TempoPitch()->IsOn());
  EXPECT_FALSE(Resampler()->IsOn());
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 1.25f);
}

TEST_F(ObjectTempo, AlgorithmCodesSelectAndReadBack) {
  struct Case {
    int32_t code;
    float selection, parameter;
    int32_t back;
  };
  // The rows alternate between the members, so the selection has to flip with the code and not
  // just keep its last position. Codes 2 and 0 both end at value 0 and therefore both read back as
  // 0.
  for (const Case& c : {Case{256, 1, 1, 256}, Case{8, 0, 1, 8}, Case{1, 1, 0, 1}, Case{2048, 0, 8, 2048},
                        Case{2, 0, 0, 0}, Case{128, 0, 7, 128}, Case{0, 0, 0, 0}}) {
    SetObjectStretchAlgorithm(&object_, c.code, 0);
    EXPECT_FLOAT_EQ(Container()->GetParameterValueById(kSelection), c.selection) << c.code;
    CAudioEffect* member = c.selection > 0.5f ? Resampler() : TempoPitch();
    // The same parameter id holds the algorithm in both members, so one check serves for whichever
    // the code selected.
    EXPECT_FLOAT_EQ(member->GetParameterValueById(kTempoPitchModeParameter), c.parameter) << c.code;
    EXPECT_EQ(GetObjectStretchAlgorithm(&object_, kTempoOptNoFlagDefault), c.back) << c.code;
  }
  // Without a chain code the object's mode bits answer, unless told not to.
  object_.ple_Flags2 = 0x20000;
  // The last row left the chain without a code, so the mode bits decide: 0x20000 reads as code 32.
  // With the option set the same object answers 0.
  EXPECT_EQ(GetObjectStretchAlgorithm(&object_, 0), 32);
  EXPECT_EQ(GetObjectStretchAlgorithm(&object_, kTempoOptNoFlagDefault), 0);
  // Algorithm 6 has no code.
  TempoPitch()->SetParameterValueById(kTempoPitchModeParameter, 6.0f);
  // Value 6 is a setting the member accepts but no code names, and the chain reports it as 0, not
  // as the -1 of StretchParameterToCode.
  EXPECT_EQ(GetChainStretchAlgorithm(slot_), 0);
  EXPECT_EQ(GetChainStretchAlgorithm(nullptr), 0);
}

TEST_F(ObjectTempo, SettingsGoToTheTempoPitchMemberAndTheStoredFields) {
  // Options of 0 are enough because the container already exists; nothing has to be created for
  // these settings.
  EXPECT_TRUE(SetObjectFormantFactor(&object_, 3.0f, 0));
  EXPECT_TRUE(SetObjectAutomationSmoothing(&object_, 1.5f, 0));
  EXPECT_TRUE(SetObjectHarmonizerVoices(&object_, 2, 0));
  EXPECT_TRUE(SetObjectHarmonizerOffset(&object_, 0.25f, 0));
  CAudioEffect* tp = TempoPitch();
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(kFormantParameter), 3.0f);
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(19), 1.5f);
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(kHarmonizerVoicesParameter), 2.0f);
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(1012), 0.25f);
  // Each setter writes the value twice, into the member and into the object's own field. The field
  // is what the getters fall back on once the object has no chain.
  EXPECT_FLOAT_EQ(object_.ple_Formant, 3.0f);
  EXPECT_FLOAT_EQ(object_.ple_AutomationSmoothing, 1.5f);
  EXPECT_EQ(object_.ple_HarmonizerVoices, 2);
  EXPECT_FLOAT_EQ(object_.ple_HarmonizerOffset, 0.25f);
  // Unchanged values change nothing.
  EXPECT_FALSE(SetObjectFormantFactor(&object_, 3.0f, 0));

  struct Flag {
    uint32_t bit;
    int32_t parameter;
  };
  for (const Flag& f : {Flag{1, 6}, Flag{2, 9}, Flag{4, 17}, Flag{8, 18}, Flag{16, 22}}) {
    // Cleared on each round, so the flag read below belongs to this switch and not to the one
    // before.
    slot_->ClearFlags(kChainTempoChanged);
    EXPECT_TRUE(SetObjectTempoPitchFlag(&object_, f.bit, true, 0)) << f.bit;
    EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(f.parameter), 1.0f) << f.bit;
    EXPECT_NE(object_.ple_TempoPitchFlags & f.bit, 0u) << f.bit;
    // Only the automation switch makes the mix restart the chain.
    EXPECT_EQ(slot_->HasFlag(kChainTempoChanged), f.bit == 4) << f.bit;
    // Switched off again so that the next round starts with this bit gone, both in the member and
    // in the stored word.
    EXPECT_TRUE(SetObjectTempoPitchFlag(&object_, f.bit, false, 0)) << f.bit;
    EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(f.parameter), 0.0f) << f.bit;
    EXPECT_EQ(object_.ple_TempoPitchFlags & f.bit, 0u) << f.bit;
  }
  // Two bits at once name no parameter: the chain stays, nothing changes.
  EXPECT_FALSE(SetObjectTempoPitchFlag(&object_, 1 | 2, true, 0));
  // Every argument at "no change".
  EXPECT_FALSE(SetObjectTempoPitchParams(&object_, -1, -100.0f, -100.0f, 0, -1, -1.0f, true, kTempoOptCreate));
}

TEST_F(ObjectTempo, AutomationIsRefusedForSamplesThatCannotFollowIt) {
  // Either sample flag alone is enough for a refusal. The assignment replaces the flags of the
  // previous round, so the two are tried separately.
  for (uint32_t flag : {0x8u, 0x8000u}) {
    sample_.si_Flags = rx::kSiRam | flag;
    // The refused bit was the only one asked for, so the call has nothing left to do and returns
    // false. When another bit comes along, as below, that one is set and the call returns true.
    EXPECT_FALSE(SetObjectTempoPitchFlag(&object_, kTempoFlagAutomation, true, kTempoOptCreate)) << flag;
    EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(kAutomationParameter), 0.0f);
    EXPECT_EQ(object_.ple_TempoPitchFlags, 0u);
    // The other bit goes through alone.
    EXPECT_TRUE(SetObjectTempoPitchFlag(&object_, kTempoFlagAutomation | kTempoFlagHqGrains, true, 0)) << flag;
    EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(kAutomationParameter), 0.0f);
    EXPECT_FLOAT_EQ(TempoPitch()->GetParameterValueById(kHqGrainParameter), 1.0f);
    EXPECT_EQ(object_.ple_TempoPitchFlags, kTempoFlagHqGrains);
    // Switching off is not refused (nothing to change here).
    EXPECT_FALSE(SetObjectTempoPitchFlag(&object_, kTempoFlagAutomation, false, 0));
    // Takes the word back to 0, which the first checks of the next round expect.
    EXPECT_TRUE(SetObjectTempoPitchFlag(&object_, kTempoFlagHqGrains, false, 0));
  }
}

TEST_F(ObjectTempo, GettersFallBackToTheStoredFields) {
  // The fields are written directly, past the setters, so that they disagree with the neutral
  // chain. Each answer then shows which of the two it came from.
  object_.ple_Stretch = 1.75f;
  object_.ple_Formant = -2.0f;
  object_.ple_AutomationSmoothing = 0.5f;
  object_.ple_TempoPitchFlags = kTempoFlagFormantCorrection;
  object_.ple_HarmonizerVoices = 3;
  // With a chain its answers count, even 0; voices fall back while the
  // chain's tempo/pitch member is not found (it is off).
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 1.0f);
  EXPECT_FLOAT_EQ(GetObjectFormantFactor(&object_, 0), 0.0f);
  EXPECT_FLOAT_EQ(GetObjectAutomationSmoothing(&object_, 0), 0.0f);
  EXPECT_EQ(GetObjectHarmonizerVoices(&object_, 0), 3);
  // The switches behave like the voices here: the stored word answers while the member is off.
  // Automation is false because its bit is not in that word.
  EXPECT_TRUE(GetObjectTempoPitchFlag(&object_, kTempoFlagFormantCorrection, 0));
  EXPECT_FALSE(GetObjectTempoPitchFlag(&object_, kTempoFlagAutomation, 0));

  // Without a chain: the stored fields.
  object_.ple_Effects = nullptr;
  // Only the object lets go of the chain; slot_ still owns it.
  object_.ple_EffectCount = 0;
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 1.75f);
  // The pitch answers 0 without a chain, whereas the tempo above has its stored factor to return.
  EXPECT_FLOAT_EQ(GetObjectPitchFactor(&object_, 0), 0.0f);
  EXPECT_FLOAT_EQ(GetObjectFormantFactor(&object_, 0), -2.0f);
  EXPECT_FLOAT_EQ(GetObjectAutomationSmoothing(&object_, 0), 0.5f);
  EXPECT_EQ(GetObjectHarmonizerVoices(&object_, 0), 3);
  EXPECT_TRUE(GetObjectTempoPitchFlag(&object_, kTempoFlagFormantCorrection, 0));

  // Not audio: neutral values; the tempo only for the container searches.
  sample_.si_Flags = 0;
  // On an object that is not audio, the stored 1.75 is ignored for a plain question and returned
  // for the group and container options.
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, 0), 1.0f);
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, kTempoOptGroup), 1.75f);
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(&object_, kTempoOptContainer), 1.75f);
  EXPECT_FLOAT_EQ(GetObjectFormantFactor(&object_, 0), 0.0f);
  EXPECT_EQ(GetObjectHarmonizerVoices(&object_, 0), 0);
  EXPECT_FALSE(GetObjectTempoPitchFlag(&object_, kTempoFlagFormantCorrection, 0));
  EXPECT_EQ(GetObjectStretchAlgorithm(&object_, 0), 0);
  // A null object gives the neutral tempo even with an option that would otherwise read the stored
  // factor; the setters below refuse it.
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(nullptr, kTempoOptGroup), 1.0f);
  EXPECT_FALSE(SetObjectTempoPitch(nullptr, 2.0f, 0.0f, kTempoOptCreate));
  EXPECT_FALSE(SetObjectTempoPitchParams(nullptr, 4, 1.0f, -100.0f, 0, -1, -1.0f, false, kTempoOptCreate));
  slot_ = chain_;  // still ours to release
}

TEST_F(ObjectTempo, SetterWithoutAnEffectKeepsTheStoredFields) {
  // No chain and no arrangement to make one in: only the fields change.
  object_.ple_Effects = nullptr;
  object_.ple_EffectCount = 0;
  // True means that something changed, even if only the stored field. The same call again finds
  // the field equal and returns false.
  EXPECT_TRUE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate));
  EXPECT_FLOAT_EQ(object_.ple_Stretch, 1.5f);
  EXPECT_FALSE(SetObjectTempoFactor(&object_, 1.5f, kTempoOptCreate));
  EXPECT_TRUE(SetObjectFormantFactor(&object_, 2.0f, kTempoOptCreate));
  EXPECT_FLOAT_EQ(object_.ple_Formant, 2.0f);
  EXPECT_TRUE(SetObjectTempoPitchFlag(&object_, kTempoFlagHqGrains, true, kTempoOptCreate));
  EXPECT_EQ(object_.ple_TempoPitchFlags, kTempoFlagHqGrains);
  // The create option makes no chain for an object that belongs to no arrangement; the pointer
  // must stay null and not refer to a half-made chain.
  EXPECT_EQ(object_.ple_Effects, nullptr);
}

// The second argument gives the direction: 0 writes the stored fields into the chain, 1 reads the
// chain back into the fields, and another value such as 2 is refused.
TEST_F(ObjectTempo, StateRoundTripsBetweenFieldsAndChain) {
  object_.ple_Stretch = 1.25f;
  object_.ple_Flags2 = 0x10;  // code 4
  object_.ple_Formant = 3.0f;
  object_.ple_AutomationSmoothing = 1.5f;
  object_.ple_TempoPitchFlags = kTempoFlagFormantCorrection | kTempoFlagHqGrains;
  object_.ple_HarmonizerVoices = 2;
  object_.ple_HarmonizerOffset = 0.25f;
  ASSERT_TRUE(ApplyObjectTempoPitchState(&object_, 0, kTempoOptCreate));
  CAudioEffect* tp = TempoPitch();
  ASSERT_NE(tp, nullptr);
  EXPECT_TRUE(tp->IsOn());
  // Parameter ids with the values the fields should give. Mode bit 0x10 is code 4, which is
  // algorithm value 2 in parameter 3; the two switches set are ids 9 and 22, and the other three
  // have to be 0.
  const struct {
    int32_t id;
    float value;
  } expected[] = {{0, 1.25f}, {3, 2.0f}, {8, 3.0f}, {19, 1.5f}, {6, 0.0f}, {9, 1.0f}, {17, 0.0f}, {18, 0.0f},
                  {22, 1.0f}, {1010, 2.0f}, {1012, 0.25f}};
  for (const auto& e : expected) EXPECT_FLOAT_EQ(tp->GetParameterValueById(e.id), e.value) << e.id;

  // Chain to fields.
  tp->SetParameterValueById(8, -4.0f);
  tp->SetParameterValueById(kTempoPitchModeParameter, 4.0f);  // code 16
  tp->SetParameterValueById(6, 1.0f);
  tp->SetParameterValueById(0, 0.8f);
  // Leaves the old mode bit in place, so the transfer has to replace 0x10 by 0x10000 and not
  // merely add to it.
  object_.ple_Flags2 = 0x10;
  ASSERT_TRUE(ApplyObjectTempoPitchState(&object_, 1, 0));
  EXPECT_FLOAT_EQ(object_.ple_Formant, -4.0f);
  EXPECT_FLOAT_EQ(object_.ple_Stretch, 0.8f);
  // The first switch comes from the parameter 6 set above; the other two are still in the chain
  // from the first transfer.
  EXPECT_EQ(object_.ple_TempoPitchFlags, kTempoFlagAutoPatched | kTempoFlagFormantCorrection | kTempoFlagHqGrains);
  EXPECT_EQ(object_.ple_Flags2 & kStretchModeBits, 0x10000u);
  EXPECT_EQ(object_.ple_HarmonizerVoices, 2);

  EXPECT_FALSE(ApplyObjectTempoPitchState(&object_, 2, 0));
  EXPECT_FALSE(ApplyObjectTempoPitchState(nullptr, 0, 0));
}

TEST_F(ObjectTempo, ConverterStaysRightBehindTheContainer) {
  CAudioEffect* tail = new GainEffect(0.5f);
  ASSERT_EQ(chain_->AppendEffect(tail), 0);
  // The gain effect at the end makes the place matter: a converter that was simply appended would
  // land at index 2, behind the gain, and not at index 1.
  EXPECT_TRUE(EnsureTempoConverter(chain_));
  ASSERT_EQ(chain_->GetMemberCount(), 3);
  EXPECT_EQ(chain_->MemberAt(0)->GetEffectId(), 150);
  EXPECT_EQ(chain_->MemberAt(1)->GetEffectId(), 15);
  EXPECT_TRUE(EnsureTempoConverter(chain_));  // already there
  EXPECT_EQ(chain_->GetMemberCount(), 3);
  // Without the container the converter goes.
  chain_->RemoveEffect(chain_->MemberAt(0), true);
  // The same function also removes: with no container left the converter has no purpose, and only
  // the gain effect stays. A null chain counts as nothing to do and gives true.
  EXPECT_TRUE(EnsureTempoConverter(chain_));
  ASSERT_EQ(chain_->GetMemberCount(), 1);
  EXPECT_EQ(chain_->MemberAt(0), tail);
  EXPECT_TRUE(EnsureTempoConverter(nullptr));
}

// Material of a source project and what the new tempo/pitch effect takes.
TEST(ObjectTempoMaterial, AlgorithmOfANewEffectFollowsTheSource) {
  FactoryBindingsGuard bindings;
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  // Source kind, number of beat markers, stored beat count and object flags go in; the last three
  // are the parameters expected afterwards. Kind 1 takes algorithm 1 when bare, 2 with three
  // markers or a count of 3, and only the markers set the patched switch. The flag 0x2000000
  // brings algorithm 3 and long transitions.
  struct Case {
    int kind;
    int beats;
    int32_t count;
    uint32_t flags2;
    float algorithm, patched, longTransition;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 1, 0, 0}, {1, 3, 0, 0, 2, 1, 0}, {1, 0, 3, 0, 2, 0, 0}, {5, 0, 0, 0, 1, 0, 0},
      {6, 0, 2, 0, 1, 0, 0}, {2, 3, 0, 0, 1, 1, 0}, {3, 0, 0, 0, 1, 0, 0}, {3, 4, 0, 0, 3, 1, 0},
      {7, 0, 5, 0x2000000, 3, 0, 1}, {5, 3, 0, 0x2000000, 3, 1, 1}, {0, 2, 2, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    rx::ProjektInfo source{};
    // Beat markers are the marker list's entries named "Beat"; a grid-list
    // entry there does not count.
    rx::ListInit(&source.pi_Markers[0], &source.pi_MarkerCount[0]);
    rx::ListInit(&source.pi_Markers[1], &source.pi_MarkerCount[1]);
    source.pi_Length = 10000;
    char beatName[] = "beat";
    // Room for four markers, the most a row asks for; a row with more needs a larger array. The
    // entries are linked into the source's lists, so they have to live as long as it does within
    // the round.
    rx::MarkerListEntry beats[4]{}, grid{};
    for (int i = 0; i < c.beats; ++i) {
      beats[i].ml_Position = 1000 * i;
      beats[i].ml_Name = beatName;
      rx::ListAddTail(&source.pi_Markers[0], &beats[i].node, &source.pi_MarkerCount[0], rx::kListIndexLists);
    }
    // Carries the same name but sits in the second list. Rows without beat markers expect the
    // patched switch at 0, which would fail if this entry were counted.
    grid.ml_Position = 500;
    grid.ml_Name = beatName;
    rx::ListAddTail(&source.pi_Markers[1], &grid.node, &source.pi_MarkerCount[1], rx::kListIndexLists);
    source.pi_LoopInfo[rx::kLoopInfoMaterialKindOffset] = static_cast<uint8_t>(c.kind);
    source.pi_BeatCount = c.count;
    rx::PlayListEntry object{};
    object.ple_PI = &source;
    object.ple_Flags2 = c.flags2;
    CAudioEffect* chain = CreateAudioEffectChain(nullptr);
    static_cast<CAudioEffChain*>(chain)->AppendEffect(CreateAudioEffect(150));
    // Looked up before the choice is made and read after it, so the checks hold only while the
    // algorithm is written into this very member and not into a copy of the chain.
    CAudioEffect* tp = chain->FindEffect(148, 0x40);
    ASSERT_NE(tp, nullptr);
    EXPECT_TRUE(SetChainStretchAlgorithm(&chain, &object, chain)) << c.kind << " " << c.beats;
    EXPECT_FLOAT_EQ(tp->GetParameterValueById(kTempoPitchModeParameter), c.algorithm) << c.kind << " " << c.beats;
    EXPECT_FLOAT_EQ(tp->GetParameterValueById(kAutoPatchedParameter), c.patched) << c.kind << " " << c.beats;
    EXPECT_FLOAT_EQ(tp->GetParameterValueById(kLongTransitionParameter), c.longTransition) << c.kind;
    // Chosen once: a set algorithm stays.
    EXPECT_FALSE(SetChainStretchAlgorithm(&chain, &object, chain));
    chain->Release();
  }
  // Without a source: algorithm 1 and no markers.
  CAudioEffect* chain = CreateAudioEffectChain(nullptr);
  static_cast<CAudioEffChain*>(chain)->AppendEffect(CreateAudioEffect(150));
  rx::PlayListEntry bare{};
  // The object has no ple_PI, so there is neither a kind nor a marker list to look at and the
  // plain algorithm is taken.
  EXPECT_TRUE(SetChainStretchAlgorithm(&chain, &bare, chain));
  EXPECT_FLOAT_EQ(chain->FindEffect(148, 0x40)->GetParameterValueById(kTempoPitchModeParameter), 1.0f);
  chain->Release();
  // No tempo/pitch effect: nothing to choose.
  CAudioEffect* empty = CreateAudioEffectChain(nullptr);
  EXPECT_FALSE(SetChainStretchAlgorithm(&empty, &bare, empty));
  empty->Release();
}

TEST(ObjectTempoMaterial, SourceKindMarksTheModeBitOnce) {
  // The index is the source kind. Kinds 0 and 2 have no mode bit, and kind 8 lies behind the
  // table, which is why the check tests the range before it reads an entry.
  const uint32_t bits[8] = {0, 0x10, 0, 0x200000, 0x10000, 0x20000, 0x1000000, 0x10000000};
  for (int kind = 0; kind <= 8; ++kind) {
    rx::ProjektInfo source{};
    source.pi_LoopInfo[rx::kLoopInfoMaterialKindOffset] = static_cast<uint8_t>(kind);
    rx::PlayListEntry object{};
    object.ple_PI = &source;
    // A bit outside the stretch modes: it must survive the marking and must not be taken for a
    // mode already chosen.
    object.ple_Flags2 = 0x40;
    MarkObjectSourceKind(&object);
    EXPECT_EQ(object.ple_Flags2, 0x40u | (kind < 8 ? bits[kind] : 0u)) << kind;
    // A mode bit already set stays the only one.
    object.ple_Flags2 = 0x20;
    MarkObjectSourceKind(&object);
    EXPECT_EQ(object.ple_Flags2, 0x20u) << kind;
  }
  MarkObjectSourceKind(nullptr);
}

// Objects of an arrangement: chains and containers are made as needed, and
// the object's length follows its tempo.
class ArrangedObjectTempo : public rx::projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    wave_ = Wave("source.rap", 4000);
    ASSERT_NE(wave_, nullptr);
    // The new object takes its material from the active project and its range, so both must be set
    // before InsertNewObject is called below.
    rx::SetActiveProject(wave_);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = 4000;
    vip_ = Arrangement("song.VIP", 1);
    ASSERT_NE(vip_, nullptr);
    object_ = rx::InsertNewObject(vip_, 0, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    ASSERT_NE(object_, nullptr);
    // Starts the object without a stretch mode, so that the algorithm comes from what the test
    // sets and not from bits given at insertion.
    object_->ple_Flags2 &= ~kStretchModeBits;
  }
  // Renders a stretched 440 Hz object into a new wave project and checks
  // its length and pitch.
  void RenderStretchedTone();
  // Asks the object for its chains each time, since setters may create or replace them. The count
  // is 0 for an object that has none yet, and the result is then null.
  CAudioEffect* Container() {
    int32_t count = 0;
    CAudioEffect** chains = rx::effects::GetObjectAudioFXChains(object_, &count);
    auto* chain = count > 0 ? dynamic_cast<CAudioEffChain*>(chains[0]) : nullptr;
    for (int i = 0; chain && i < chain->GetMemberCount(); ++i)
      if (chain->MemberAt(i)->GetEffectId() == 150) return chain->MemberAt(i);
    return nullptr;
  }

  FactoryBindingsGuard bindings_;
  rx::ProjektInfo* wave_ = nullptr;
  rx::ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
};

TEST_F(ArrangedObjectTempo, ResampleCodeMakesTheContainer) {
  // Makes sure that the container found below was made by the setter and did not come with the
  // object.
  ASSERT_EQ(Container(), nullptr);
  EXPECT_TRUE(SetObjectStretchAlgorithm(object_, 256, kTempoOptCreate));
  CAudioEffect* container = Container();
  ASSERT_NE(container, nullptr);
  EXPECT_FLOAT_EQ(container->GetParameterValueById(kSelection), 1.0f);
  EXPECT_FLOAT_EQ(container->FindEffect(149, 0x40)->GetParameterValueById(kResampleAlgorithmId), 1.0f);
  EXPECT_EQ(GetObjectStretchAlgorithm(object_, 0), 256);
}

TEST_F(ArrangedObjectTempo, TheActiveMemberLeadsToItsObject) {
  ASSERT_TRUE(SetObjectTempoFactor(object_, 2.0f, kTempoOptCreate));
  CAudioEffect* container = Container();
  ASSERT_NE(container, nullptr);
  TempoPitchResampleAccess access;
  access.SetContainer(container);
  // The way from an effect back to its object: the access knows only the container and has to find
  // the object in the arrangement that plays it. Without a container, as in the last check, there
  // is nothing to look for.
  EXPECT_EQ(access.FindObjectOfActiveEffect(vip_), object_);
  // Neither member is active halfway between the two.
  container->SetParameterValueById(kSelection, 0.5f, false);
  EXPECT_EQ(access.FindObjectOfActiveEffect(vip_), nullptr);
  EXPECT_EQ(TempoPitchResampleAccess().FindObjectOfActiveEffect(vip_), nullptr);
}

// An object stretched by its tempo/pitch effect renders into a wave project
// at the stretched length, at its own pitch, and nothing beyond.
TEST_F(ArrangedObjectTempo, AStretchedObjectRendersAtItsLengthAndPitch) {
  // The setting is global to the program and is put back at the end. An ASSERT inside
  // RenderStretchedTone returns from that function only, so the restoring call still runs after a
  // failure.
  const bool wasFloat = ProgramProcessesInFloat();
  for (const bool inFloat : {true, false}) {
    SCOPED_TRACE(inFloat);
    SetProgramProcessesInFloat(inFloat);
    RenderStretchedTone();
  }
  SetProgramProcessesInFloat(wasFloat);
}

void ArrangedObjectTempo::RenderStretchedTone() {
  constexpr int64_t kFrames = 44100;
  rx::ProjektInfo* tone = Wave("tone.rap", kFrames, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
  ASSERT_NE(tone, nullptr);
  std::vector<double> values(2 * kFrames);
  for (int64_t i = 0; i < kFrames; ++i)
    values[2 * i] = values[2 * i + 1] = std::round(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
  rx::edittest::WriteValues(rx::GetProjektSample(tone, 0), values);
  rx::SetActiveProject(tone);
  tone->pi_RangeInfo.ri_Left = 0;
  tone->pi_RangeInfo.ri_Right = kFrames;
  // Position 100000 is well clear of the fixture's object, which is made from 4000 frames at
  // position 0.
  PlayListEntry* o = rx::InsertNewObject(vip_, 100000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->ple_PI, tone);
  o->ple_Flags2 &= ~kStretchModeBits;  // not the resampler, which would follow the tempo with the pitch
  ASSERT_TRUE(SetObjectTempoFactor(o, 0.8f, kTempoOptCreate));  // 1.25 times as long
  ASSERT_EQ(GetObjectStretchAlgorithm(o, kTempoOptNoFlagDefault), 8);  // the tempo/pitch member
  // 44100 / 0.8 = 55125 frames. The target gets 4000 more, so that the end can be checked for
  // silence.
  const int64_t stretched = static_cast<int64_t>(kFrames * 1.25);
  rx::ProjektInfo* out = Wave("out.rap", stretched + 4000, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
  ASSERT_NE(out, nullptr);
  rx::ProcessRunFlag.store(1);
  ASSERT_TRUE(rx::effects::RenderObjectEffectsToProject(out, o, 0, 0, 1.25));
  const std::vector<double> v = rx::edittest::ReadValues(rx::GetProjektSample(out, 0));
  // Rising zero crossings of the left channel over the middle half.
  double first = -1, last = -1;
  int crossings = 0;
  // Frames 13781 to 41342, away from both ends, so that the start and end of the stretch do not
  // disturb the measured pitch.
  for (int64_t i = stretched / 4; i < 3 * stretched / 4; ++i) {
    const double a = v[2 * i], b = v[2 * i + 2];
    if (a < 0 && b >= 0) {
      // Places the crossing between two frames by a straight line: for a = -100 and b = 300 it
      // lies at i + 0.25. Whole frames would be too coarse for a limit of a few cents.
      const double t = i + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // About 275 periods of 440 Hz fit into the stretch. The check also keeps the next line from
  // dividing by a distance of zero.
  ASSERT_GT(crossings, 100);
  // N crossings enclose N - 1 periods, which gives the frequency, and the logarithm turns it into
  // cents from 440 Hz. Had the pitch followed the tempo of 0.8, the tone would be at 352 Hz, some
  // 386 cents too low.
  EXPECT_NEAR(1200.0 * std::log2((crossings - 1) * 44100.0 / (last - first) / 440.0), 0.0, 5.0);
  double tail = 0;
  // The last tenth of a second before the stretched end must still reach half the tone's peak of
  // 8000. A render that stopped at the source's length would leave zeros here.
  for (int64_t i = stretched - 4410; i < stretched; ++i) tail = std::max(tail, std::fabs(v[2 * i]));
  EXPECT_GT(tail, 4000.0);  // the tone lasts to the stretched end
  for (int64_t i = stretched; i < stretched + 4000; ++i) ASSERT_EQ(v[2 * i], 0.0) << i;
}

// The object's long-transition hint gives a smoothed code long grains even
// while the effect's own flag is off.
TEST_F(ArrangedObjectTempo, TheObjectsLongTransitionHintReachesTheEngine) {
  constexpr int64_t kFrames = 22050;
  rx::ProjektInfo* tone = Wave("hint.rap", kFrames, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
  ASSERT_NE(tone, nullptr);
  std::vector<double> values(2 * kFrames);
  for (int64_t i = 0; i < kFrames; ++i)
    values[2 * i] = values[2 * i + 1] = std::round(8000.0 * std::sin(2.0 * M_PI * (220.0 + i / 50.0) * i / 44100.0));
  rx::edittest::WriteValues(rx::GetProjektSample(tone, 0), values);
  rx::SetActiveProject(tone);
  tone->pi_RangeInfo.ri_Left = 0;
  tone->pi_RangeInfo.ri_Right = kFrames;
  // Renders a fresh object on each call, so the two results differ only by the hint. The lambda
  // returns a vector and ASSERT macros need a void function, hence the EXPECTs followed by
  // explicit returns.
  auto render = [&](bool hint) {
    PlayListEntry* o = rx::InsertNewObject(vip_, 100000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return std::vector<double>{};
    // Clears the hint as well as the modes, because an object that came with it would make both
    // renders the same.
    o->ple_Flags2 &= ~(kStretchModeBits | kObjectLongTransitionHint);
    EXPECT_TRUE(SetObjectTempoFactor(o, 0.8f, kTempoOptCreate));
    EXPECT_TRUE(SetObjectStretchAlgorithm(o, 32, kTempoOptCreate));
    EXPECT_EQ(GetObjectStretchAlgorithm(o, kTempoOptNoFlagDefault), 32);
    int32_t count = 0;
    CAudioEffect** chains = rx::effects::GetObjectAudioFXChains(o, &count);
    CAudioEffect* member = count > 0 ? chains[0]->FindEffect(148, 0x40) : nullptr;
    EXPECT_NE(member, nullptr);
    // The member's own switch must be off, or long grains would be used in both renders and the
    // hint could not be seen.
    if (member != nullptr) member->SetParameterValueById(kLongTransitionParameter, 0.0f, true, true);
    // Set only after the setters have run: choosing an algorithm for a new effect can copy the
    // hint into the member's switch, and then the object's bit would not be what is tested.
    if (hint) o->ple_Flags2 |= kObjectLongTransitionHint;
    rx::ProjektInfo* out = Wave(hint ? "hint-on.rap" : "hint-off.rap", kFrames * 2, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return std::vector<double>{};
    rx::ProcessRunFlag.store(1);
    EXPECT_TRUE(rx::effects::RenderObjectEffectsToProject(out, o, 0, 0, 1.25));
    return rx::edittest::ReadValues(rx::GetProjektSample(out, 0));
  };
  const std::vector<double> plain = render(false);
  const std::vector<double> hinted = render(true);
  ASSERT_EQ(plain.size(), hinted.size());
  ASSERT_FALSE(plain.empty());
  // Only a difference is asked for. The sizes are equal anyway, as both targets have the same
  // length, and the check for an empty result rules out two renders that failed alike.
  EXPECT_NE(plain, hinted);
}

TEST_F(ArrangedObjectTempo, LengthFollowsTheTempo) {
  const int64_t length = object_->ple_EndZeit - object_->ple_StartZeit;
  ASSERT_GT(length, 0);
  EXPECT_TRUE(SetObjectTempoFactor(object_, 2.0f, kTempoOptCreate));
  ASSERT_NE(Container(), nullptr);
  EXPECT_EQ(object_->ple_EndZeit - object_->ple_StartZeit, length / 2);
  // An arrangement that follows its first track takes the object's end.
  vip_->pi_Flags |= rx::kPiWaveView;
  // Taken right before the call, so that the check below sees one step only: changing tempo,
  // object end and arrangement length together counts as a single change.
  const int32_t changes = vip_->pi_ChangeCount;
  EXPECT_TRUE(SetObjectTempoFactor(object_, 1.0f, kTempoOptCreate));
  EXPECT_EQ(object_->ple_EndZeit - object_->ple_StartZeit, length);
  EXPECT_EQ(vip_->pi_Length, object_->ple_EndZeit);
  EXPECT_EQ(vip_->pi_ChangeCount, changes + 1);
  // Kept with the length option.
  EXPECT_TRUE(SetObjectTempoFactor(object_, 4.0f, kTempoOptCreate | kTempoOptKeepLength));
  EXPECT_EQ(object_->ple_EndZeit - object_->ple_StartZeit, length);
  // Keeping the length does not mean refusing the tempo: the factor is 4.0 although the object
  // still ends where it did.
  EXPECT_FLOAT_EQ(GetObjectTempoFactor(object_, 0), 4.0f);
}

}  // namespace

namespace {

TEST_F(ArrangedObjectTempo, PlayStartGivesANewEffectTheSourcesAlgorithm) {
  ASSERT_TRUE(SetObjectTempoFactor(object_, 1.5f, kTempoOptCreate));
  CAudioEffect* tp = Container()->FindEffect(148, 0x40);
  ASSERT_NE(tp, nullptr);
  // Value 0 stands for an algorithm not chosen yet, and only then does the start of playing choose
  // one. The wave project has no beat markers, so the plain algorithm 1 comes out and the patched
  // switch stays at 0.
  tp->SetParameterValueById(kTempoPitchModeParameter, 0.0f);
  rx::PrepareObjectChainsForPlay(vip_, object_);
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(kTempoPitchModeParameter), 1.0f);
  EXPECT_FLOAT_EQ(tp->GetParameterValueById(kAutoPatchedParameter), 0.0f);
  // Pairs with the prepare call above, so that the object is not left in its playing state when
  // the fixture is taken down.
  rx::StopObjectChainsPlay(object_);
}

}  // namespace

namespace {

// Factors that are no speed at all never reach the stored factor nor the
// object's length, with or without a time-stretch effect to clamp them.
// What the project file writes of an object's settings comes back as the
// same settings on the object it loads.
TEST_F(ArrangedObjectTempo, TheProjectFileCarriesPitchAlgorithmAndFormant) {
  // The hooks are global. The local object below puts empty ones back when the test ends, also
  // when an ASSERT leaves it early.
  InstallObjectTempoRecordHooks();
  struct Reset {
    ~Reset() { rx::projectfile::GetObjectTempoRecordHooks() = rx::projectfile::ObjectTempoRecordHooks{}; }
  } reset;
  const auto& hooks = rx::projectfile::GetObjectTempoRecordHooks();
  ASSERT_TRUE(hooks.read && hooks.apply);
  ASSERT_TRUE(SetObjectPitchFactor(object_, 3.0f, kTempoOptCreate));
  SetObjectStretchAlgorithm(object_, 8, kTempoOptCreate);
  SetObjectFormantFactor(object_, 2.0f, kTempoOptCreate);
  SetObjectTempoPitchFlag(object_, kTempoFlagFormantCorrection, true, kTempoOptCreate);
  float tempo = 0, pitch = 0, formant = 0;
  int32_t code = 0;
  // The change bits of the word follow the switches; the other bits stay.
  uint32_t flags2 = kObjectTempoChangeOn | 0x8;
  hooks.read(object_, &tempo, &pitch, &code, &formant, &flags2);
  EXPECT_FLOAT_EQ(tempo, 1.0f);
  EXPECT_FLOAT_EQ(pitch, 3.0f);
  EXPECT_EQ(code, 8);
  EXPECT_FLOAT_EQ(formant, 2.0f);
  // The two change bits mirror two switches: the tempo bit stands for auto-patched, the pitch bit
  // for formant correction. Only the latter is on, so the tempo bit passed in is removed, the
  // pitch bit is added, and the unrelated 0x8 stays.
  EXPECT_EQ(flags2, kObjectPitchChangeOn | 0x8);

  // The change bits of a loaded record become the object's two switches.
  struct Switches {
    uint32_t flags2;
    bool autoPatched, formantCorrection;
  };
  int64_t at = 5000;
  for (const Switches& c : {Switches{kObjectPitchChangeOn, false, true}, Switches{kObjectTempoChangeOn, true, false},
                            Switches{0, false, false}}) {
    PlayListEntry* loaded = rx::InsertNewObject(vip_, at += 5000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    ASSERT_NE(loaded, nullptr);
    // Feeds back exactly what the read hook returned, so tempo, pitch, code and formant make a
    // full round trip. Only the flag word varies from row to row.
    hooks.apply(loaded, tempo, pitch, code, formant, c.flags2);
    EXPECT_FLOAT_EQ(GetObjectPitchFactor(loaded, 0), 3.0f);
    EXPECT_EQ(GetObjectStretchAlgorithm(loaded, 0), 8);
    EXPECT_FLOAT_EQ(GetObjectFormantFactor(loaded, 0), 2.0f);
    EXPECT_EQ(GetObjectTempoPitchFlag(loaded, kTempoFlagAutoPatched, 0), c.autoPatched) << c.flags2;
    EXPECT_EQ(GetObjectTempoPitchFlag(loaded, kTempoFlagFormantCorrection, 0), c.formantCorrection) << c.flags2;
  }

  // A record without a change leaves a plain object plain.
  // A record without a change leaves a plain object plain, its switches
  // kept with the object; so does a stored speed no member plays.
  for (const float loadedTempo : {1.0f, 1e30f, 1e-30f}) {
    PlayListEntry* plain = rx::InsertNewObject(vip_, at += 5000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    ASSERT_NE(plain, nullptr);
    plain->ple_Stretch = loadedTempo;  // as the reader left it
    hooks.apply(plain, loadedTempo, 0.0f, 0, 0.0f, kObjectPitchChangeOn);
    int32_t count = 0;
    rx::effects::GetObjectAudioFXChains(plain, &count);
    // No chain may be made for a record that changes nothing. The factors 1e30 and 1e-30 count as
    // such too: they are replaced by 1.0 and not passed on to an effect.
    EXPECT_EQ(count, 0) << loadedTempo;
    EXPECT_FLOAT_EQ(GetObjectPitchFactor(plain, 0), 0.0f);
    EXPECT_FLOAT_EQ(plain->ple_Stretch, 1.0f) << loadedTempo;
    EXPECT_TRUE(GetObjectTempoPitchFlag(plain, kTempoFlagFormantCorrection, 0));
  }
}

// Through a real project file: the change bits written are the switches
// as they stand, not the bits the object was created with.
TEST_F(ArrangedObjectTempo, TheFirstTwoSwitchesSurviveASaveAndALoad) {
  InstallObjectTempoRecordHooks();
  struct Reset {
    ~Reset() { rx::projectfile::GetObjectTempoRecordHooks() = rx::projectfile::ObjectTempoRecordHooks{}; }
  } reset;
  ASSERT_TRUE(SetObjectPitchFactor(object_, 3.0f, kTempoOptCreate));
  // The stored bits are set to the opposite of the switches that follow. A writer that copied the
  // word as it stands would load with formant correction on and auto-patched off.
  object_->ple_Flags2 = (object_->ple_Flags2 | kObjectPitchChangeOn) & ~kObjectTempoChangeOn;
  SetObjectTempoPitchFlag(object_, kTempoFlagAutoPatched, true, kTempoOptCreate);
  SetObjectTempoPitchFlag(object_, kTempoFlagFormantCorrection, false, kTempoOptCreate);
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rx-objtempo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "switches.VIP").string();
  ASSERT_EQ(rx::projectfile::WriteProjektFile(vip_, path, false, 0, nullptr), 1);
  uint32_t options = 0;
  rx::ProjektInfo* loaded = rx::projectfile::ReadProjektFile(path, false, nullptr, 0, -1, &options);
  ASSERT_NE(loaded, nullptr);
  PlayListEntry* o = rx::ListFirstAs<PlayListEntry>(&rx::GetTrack(loaded, 0)->si_Objects);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(GetObjectPitchFactor(o, 0), 3.0f);
  EXPECT_TRUE(GetObjectTempoPitchFlag(o, kTempoFlagAutoPatched, 0));
  EXPECT_FALSE(GetObjectTempoPitchFlag(o, kTempoFlagFormantCorrection, 0));
  rx::projectfile::ReleaseProjektFileState(loaded);
  std::filesystem::remove_all(dir);
}

TEST_F(ArrangedObjectTempo, FactorsThatAreNoSpeedAreNotStored) {
  const int64_t length = object_->ple_EndZeit - object_->ple_StartZeit;
  ASSERT_GT(length, 0);
  // 1e30 and 1e-30 are finite but no member plays them (0.00001..10).
  const float bad[] = {0.0f, -2.0f, std::nanf(""), INFINITY, -INFINITY, 1e30f, 10.5f, 1e-30f};
  // With options of 0 no effect is made and the stored field has to be guarded on its own; with
  // the create option a member may hold the factor. Both ways must leave the field at 1.0.
  for (uint32_t options : {0u, static_cast<uint32_t>(kTempoOptCreate)}) {
    for (float tempo : bad) {
      // The same object takes all the bad factors in turn, so a trace left by one of them would
      // also show up in the checks of the next.
      SetObjectTempoFactor(object_, tempo, options);
      EXPECT_FLOAT_EQ(object_->ple_Stretch, 1.0f) << tempo << " " << options;
      const float read = GetObjectTempoFactor(object_, 0);
      // Only finite and above zero, not exactly 1.0, because an effect may answer with a value
      // clamped to its own range.
      EXPECT_TRUE(std::isfinite(read) && read > 0.0f) << tempo << " " << options;
      EXPECT_EQ(object_->ple_EndZeit - object_->ple_StartZeit, length) << tempo << " " << options;
    }
  }
}

}  // namespace

namespace {

// A paste that turns a followed speed into pitch sets it outside any
// editor: the copy it plays from is the object's own, with no backup left
// for a later editor's cancel to bring back.
TEST_F(ArrangedObjectTempo, PastedPitchIsKeptWithoutAnEditCopy) {
  object_->ple_Flags2 |= 0x20;  // pitch follows the speed
  object_->ple_Stretch = 1.2f;
  rx::ProjektInfo* target = Arrangement("paste.VIP", 1);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(rx::PasteTrackObjects(target, rx::GetTrack(vip_, 0), rx::GetTrack(target, 0), 0, 0, 1000000, 0,
                                  nullptr, 1.5, 0, 0),
            1);
  // The paste makes an object of its own in the target track, so the result is read from there and
  // not from object_.
  PlayListEntry* pasted = rx::ListFirstAs<PlayListEntry>(&rx::GetTrack(target, 0)->si_Objects);
  ASSERT_NE(pasted, nullptr);
  int32_t count = 0;
  CAudioEffect** chains = rx::effects::GetObjectAudioFXChains(pasted, &count);
  ASSERT_GT(count, 0);
  ASSERT_NE(chains[0], nullptr);
  EXPECT_FALSE(chains[0]->HasEditCopy());
  // A speed of 1.2 is 12 * log2(1.2), about 3.16 semitones. It comes from the source object's
  // stored factor, not from the 1.5 passed to the paste.
  EXPECT_NEAR(GetObjectPitchFactor(pasted, 0), 12.0 * std::log2(1.2), 1e-4);
}

}  // namespace

namespace {
// Values of a damaged record (not a number, far out of range, unknown
// codes) leave the object with finite settings that a save writes again.
TEST_F(ArrangedObjectTempo, DamagedRecordValuesGiveFiniteSettings) {
  InstallObjectTempoRecordHooks();
  struct Reset {
    ~Reset() { rx::projectfile::GetObjectTempoRecordHooks() = rx::projectfile::ObjectTempoRecordHooks{}; }
  } reset;
  const auto& hooks = rx::projectfile::GetObjectTempoRecordHooks();
  // The smallest and largest playable tempo stand beside ordinary ones and a NaN, so that the
  // limits themselves are tried together with damaged pitches, codes and formants.
  const float tempos[] = {1.0f, 2.0f, 0.00001f, 10.0f, std::nanf("")};
  const float pitches[] = {1e30f, -1e30f, std::nanf(""), 48.0f, -0.0f, 3.5f};
  const int32_t codes[] = {-5, 0, 1, 3, 6, 7, 256, 0x7fffffff, static_cast<int32_t>(0x80000000), 65535};
  const float formants[] = {std::nanf(""), 1e30f, -1e30f, INFINITY, 0.0f};
  int64_t at = 5000;
  // Each combination is tried, 5 * 6 * 10 * 5 = 1500 objects, because a bad value may do harm only
  // beside a certain other one, such as an odd code with a valid tempo.
  for (float t : tempos)
    for (float p : pitches)
      for (int32_t c : codes)
        for (float f : formants) {
          // A new object for each combination, 5000 further on, so nothing set by an earlier
          // record can hide or cause a failure.
          PlayListEntry* o = rx::InsertNewObject(vip_, at += 5000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
          ASSERT_NE(o, nullptr);
          // The stored factor is set before the hook runs, as loading does, so the hook has to
          // correct this field as well as judge its arguments.
          o->ple_Stretch = t;
          hooks.apply(o, t, p, c, f, 0xffffffffu);
          const float gp = GetObjectPitchFactor(o, 0);
          const float gt = GetObjectTempoFactor(o, 0);
          const float gf = GetObjectFormantFactor(o, 0);
          EXPECT_TRUE(std::isfinite(gp)) << t << " " << p << " " << c << " " << f << " -> " << gp;
          EXPECT_TRUE(std::isfinite(gt) && gt > 0.0f) << t << " " << p << " " << c << " " << f << " -> " << gt;
          EXPECT_TRUE(std::isfinite(gf)) << t << " " << p << " " << c << " " << f << " -> " << gf;
          float rt = 0, rp = 0, rf = 0;
          int32_t rc = 0;
          uint32_t fl = 0;
          // Reads through the hook that saving uses, since a value that is finite for the getters
          // could still be written badly. NaN or infinity in pitch or formant would otherwise go
          // back into the next file.
          hooks.read(o, &rt, &rp, &rc, &rf, &fl);
          EXPECT_TRUE(std::isfinite(rp) && std::isfinite(rf)) << t << " " << p << " " << c << " " << f << " -> " << rp << " " << rf;
        }
}
}  // namespace
