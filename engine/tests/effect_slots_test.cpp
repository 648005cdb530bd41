// Effect slots: names and maps, the switch operations of track, master
// and object slots, the FX-inserts slot of old slot lists, and an effect
// dialog left with OK.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "effects/framework/effdlg_registry.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/object_placement.h"
#include "engine/playback/track_meters.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

TEST(EffectSlotNames, NamesMapsAndCodes) {
  EXPECT_STREQ(GetTrackFxSlotName(2, false), "Equalizer");
  EXPECT_STREQ(GetTrackFxSlotName(39, true), "Dly");
  EXPECT_STREQ(GetTrackFxSlotName(73, true), "AUX");
  EXPECT_STREQ(GetTrackFxSlotName(74, true), "AUX Send (Pre)");
  EXPECT_STREQ(GetTrackFxSlotName(32, false), "???");
  EXPECT_STREQ(GetTrackFxSlotName(99, true), "???");
  EXPECT_STREQ(GetEffectShortName(351), "DeH");
  EXPECT_STREQ(GetEffectShortName(7), "");
  // Pairs of slot and effect id. Slots 2 and 39 give 0 because they have no chain effect behind
  // them: their state lies in the track's mix settings, in the flags and echo.flags that the tests
  // below look at.
  const int slots[][2] = {{4, 236}, {32, 362}, {35, 201}, {80, 24}, {2, 0}, {39, 0}};
  for (const auto& s : slots) EXPECT_EQ(SlotToEffectId(s[0]), s[1]) << s[0];
  EXPECT_EQ(WrapperEffectToSlot(305), 70);
  // The order code is the character that stands for an effect in a stored chain order. 305 gets
  // its wrapper slot 70, the same code the master chain test hands to ReorderMasterChain; 362
  // answers a blank.
  EXPECT_EQ(EffectOrderCode(305), 70);
  EXPECT_EQ(EffectOrderCode(362), ' ');
  EXPECT_EQ(EffectOrderCode(236), 4);
  EXPECT_EQ(GetEffectFamilyKind(33), 21);
  EXPECT_EQ(GetEffectFamilyKind(101), 101);
  EXPECT_EQ(GetEffectContainerId(351), 353);
  EXPECT_EQ(GetEffectContainerId(215), 210);
  EXPECT_EQ(IsProtectedSpectralEffect(200), 1);
  EXPECT_EQ(IsProtectedSpectralEffect(201), 0);
  EXPECT_EQ(IsProtectedSpectralEffect(362), 0);
}

struct Mirrored {
  int track, control, state;
};
// The mixer hook is a plain function pointer and can't carry the fixture with it, so the recorder
// reaches the running test's vector through this global. It is borrowed, and null between tests.
std::vector<Mirrored>* g_mirrored = nullptr;
void RecordControl(ProjektInfo*, int track, int control, int state) {
  if (g_mirrored) g_mirrored->push_back({track, control, state});
}

class EffectSlotsTest : public projecttest::ProjectTest {
 protected:
  // The hooks are global, so they are emptied before this test's recorder goes in. A failed ASSERT
  // here makes gtest skip the test body, so the tests use project_ and tms_ without checking them
  // again.
  void SetUp() override {
    ProjectTest::SetUp();
    GetEffectSlotHooks() = EffectSlotHooks{};
    GetEffectSlotHooks().setMixerControl = &RecordControl;
    g_mirrored = &mirrored_;
    project_ = Arrangement("slots", 2);
    ASSERT_NE(project_, nullptr);
    track_ = ListFirstAs<SampleInfo>(&project_->pi_Samples);
    tms_ = GetTrackMixSettings(nullptr, track_, nullptr);
    ASSERT_NE(tms_, nullptr);
  }
  // The hooks go before the base class tears down, so nothing done there can still call into
  // mirrored_, which dies with the fixture.
  void TearDown() override {
    GetEffectSlotHooks() = EffectSlotHooks{};
    g_mirrored = nullptr;
    ProjectTest::TearDown();
  }
  // Copies the float's bits into the band unconverted, whatever type the field is declared with. 0
  // dB leaves the EQ flat, which the switch operations take as not configured.
  void SetBandGain(float db) { std::memcpy(&tms_->eq.bands[1], &db, sizeof db); }

  ProjektInfo* project_ = nullptr;
  SampleInfo* track_ = nullptr;
  TrackMixSettings* tms_ = nullptr;
  std::vector<Mirrored> mirrored_;
};

TEST_F(EffectSlotsTest, TrackEqFollowsTheOperations) {
  struct Case {
    const char* name;
    bool active;  // a band with gain
    int startOn;
    int op;
    int result;
  } cases[] = {
      {"op 4 on a flat EQ switches it off", false, 1, kFxOnWhenConfigured, 0},
      {"op 4 on an active EQ switches it on", true, 0, kFxOnWhenConfigured, 1},
      {"op 2 on a flat EQ switches it off", false, 1, kFxOffUnlessConfigured, 0},
      {"op 2 on an active EQ keeps it on", true, 1, kFxOffUnlessConfigured, 1},
      {"op 2 on an active EQ keeps it off", true, 0, kFxOffUnlessConfigured, 0},
      {"op 3 on a flat EQ keeps it off", false, 0, kFxOnIfConfigured, 0},
      {"toggle", false, 0, kFxToggle, 1},
      {"query configured", true, 0, kFxQueryConfigured, 1},
      {"query on", true, 1, kFxQueryOn, 1},
      {"an unknown op only asks", false, 1, 77, 1},
  };
  // Each row sets both the gain and the on state itself, so no row depends on what the one before
  // it left behind.
  for (const Case& c : cases) {
    SetBandGain(c.active ? 3.0f : 0.0f);
    // The EQ's bit is inverted: 0x400000 set means off, so cleared flags mean an EQ that is on.
    // The dynamics and echo bits further down work the other way round.
    if (c.startOn) tms_->flags &= ~0x400000u; else tms_->flags |= 0x400000u;
    EXPECT_EQ(SwitchTrackFx(project_, track_, 2, c.op, nullptr), c.result) << c.name;
    // Only the switching operations are held against the flag, and the test relies on the numeric
    // order of their constants. A query may answer something else than on: "query configured"
    // gives 1 for an EQ with gain whose off bit is still set.
    if (c.op >= kFxToggle && c.op <= kFxOnWhenConfigured) {
      EXPECT_EQ((tms_->flags & 0x400000u) == 0, c.result == 1) << c.name;
    }
  }
  // Only real changes reach the mixer's EQ control of the strip.
  mirrored_.clear();
  // Starts from a known off state, so the kFxOff that follows changes nothing and the kFxOn after
  // it is the one real change.
  tms_->flags |= 0x400000u;
  SwitchTrackFx(project_, track_, 2, kFxOff, nullptr);
  EXPECT_TRUE(mirrored_.empty());
  SwitchTrackFx(project_, track_, 2, kFxOn, nullptr);
  // An ASSERT, because the lines below index the vector and must not run when it is empty.
  ASSERT_EQ(mirrored_.size(), 1u);
  EXPECT_EQ(mirrored_[0].control, 274);
  EXPECT_EQ(mirrored_[0].track, 0);
  EXPECT_EQ(mirrored_[0].state, 1);
}

TEST_F(EffectSlotsTest, ClearingTheDistortionLeavesNoSettings) {
  tms_->dynamics.Distortion = 40;
  // 0x8 is the distortion's on bit and 0x4 the mark that it has settings. The reset has to drop
  // both, together with the amount.
  tms_->dynamics.ownerFlags |= 0x8 | 0x4;
  EXPECT_EQ(SwitchTrackFx(project_, track_, 69, kFxQuerySettings, nullptr), 1);
  EXPECT_EQ(SwitchTrackFx(project_, track_, 69, kFxClearSettings, nullptr), 0);
  EXPECT_EQ(tms_->dynamics.Distortion, 0);
  EXPECT_EQ(tms_->dynamics.distortionTable, nullptr);
  EXPECT_EQ(tms_->dynamics.ownerFlags & 0xC, 0);
  EXPECT_EQ(SwitchTrackFx(project_, track_, 69, kFxQuerySettings, nullptr), 0);
  // The dynamics and the echo keep their own on bits.
  EXPECT_EQ(SwitchTrackFx(project_, track_, 4, kFxOn, nullptr), 1);
  // The dynamics share this flag word with the distortion, 0x400 against 0x8 and 0x4, so switching
  // one must leave the other's bits alone. The echo uses the same value 0x400, but in a word of
  // its own.
  EXPECT_NE(tms_->dynamics.ownerFlags & 0x400, 0);
  EXPECT_EQ(SwitchTrackFx(project_, track_, 39, kFxToggle, nullptr), 1);
  EXPECT_NE(tms_->echo.flags & 0x400u, 0u);
}

TEST_F(EffectSlotsTest, SlotsASwitchDoesNotKnow) {
  // -1 says that the switch doesn't know the slot, which callers must keep apart from 0 for a
  // known slot that is off.
  const int trackSlots[] = {71, 72, 75, 200, 99, 11};
  for (int slot : trackSlots) EXPECT_EQ(SwitchTrackFx(project_, track_, slot, kFxOn, nullptr), -1) << slot;
  EXPECT_EQ(SwitchTrackFx(project_, track_, 73, kFxOff, nullptr), 1);  // the aux sends stay on
  EXPECT_EQ(SwitchMasterFx(project_, 39, kFxOn, -1), -1);
  EXPECT_EQ(SwitchMasterFx(project_, 75, kFxOn, -1), -1);
  // Slot 32 without the FFT filter in the master chain: off, not configured.
  EXPECT_EQ(SwitchMasterFx(project_, 32, kFxQueryOn, -1), 0);
  // The master knows slot 32, so it answers 0 and not -1 while the filter is missing, and even
  // kFxOn doesn't create it.
  EXPECT_EQ(SwitchMasterFx(project_, 32, kFxQueryConfigured, -1), 0);
  EXPECT_EQ(SwitchMasterFx(project_, 32, kFxOn, -1), 0);
  // A track chain slot without its effect.
  EXPECT_EQ(SwitchTrackFx(project_, track_, 35, kFxQueryOn, nullptr), 0);
  EXPECT_EQ(SwitchTrackFx(project_, nullptr, 2, kFxOn, nullptr), -1);
}

TEST_F(EffectSlotsTest, ObjectSlotsReportTheirFlagWord) {
  PlayListEntry object{};
  object.ple_Flags1 = 0;
  // The result packs two values: the state in the low 32 bits and the changed flag word in the
  // high 32. Here ple_Flags1 goes from 0 to 0x400, so the call gives 0x40000000001.
  const int64_t on = SwitchObjectFx(project_, &object, 2, kFxOn);
  EXPECT_EQ(on & 0xFFFFFFFF, 1);
  EXPECT_EQ(on >> 32, 0x400);
  EXPECT_EQ(SwitchObjectFx(project_, &object, 2, kFxOn), 1);  // no change: no flag word
  EXPECT_EQ(SwitchObjectFx(project_, &object, 70, kFxQueryOn), 1);
  // The mask is needed because this call changes the flags and so fills the high half too. With
  // nothing configured, operation 2 switches the slot off, which sets a bit in ple_Flags1 instead
  // of clearing one.
  EXPECT_EQ(SwitchObjectFx(project_, &object, 38, kFxOffUnlessConfigured) & 0xFFFFFFFF, 0);
  EXPECT_NE(object.ple_Flags1 & kObjectEffectsOff, 0u);
  EXPECT_EQ(SwitchObjectFx(project_, &object, 39, kFxOn), -1);
}

// An object's dynamics (4) and distortion (69) switch its own record: on
// makes it, a query or an off without one finds nothing; the distortion's
// reset drops its amount and its settings mark.
TEST_F(EffectSlotsTest, AnObjectsDynamicsAndDistortionSwitchItsOwnRecord) {
  const struct Case {
    int slot, op;
    int64_t state;
    bool made;
    uint32_t onBit;  // of the record's flags
  } cases[] = {
      {4, kFxQueryOn, 0, false, 0},       {69, kFxQuerySettings, 0, false, 0}, {69, kFxOff, 0, false, 0},
      {69, kFxOn, 1, true, 0x8},          {4, kFxOn, 1, true, 0x400},          {69, kFxToggle, 1, true, 0x8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << " op " << c.op);
    // A fresh zeroed object for each row, so that a record found afterwards was made by this very
    // call.
    PlayListEntry object{};
    const int64_t r = SwitchObjectFx(project_, &object, c.slot, c.op);
    EXPECT_EQ(r & 0xFFFFFFFF, c.state);
    // An ASSERT, as the checks below dereference the record. It also covers the opposite case: a
    // query or an off must not leave a record behind.
    ASSERT_EQ(object.objectDynamics != nullptr, c.made);
    if (c.made) {
      EXPECT_NE(static_cast<uint32_t>(object.objectDynamics->ownerFlags) & c.onBit, 0u);
      EXPECT_EQ(r >> 32, static_cast<uint32_t>(object.objectDynamics->ownerFlags)) << "the changed flag word";
      EXPECT_EQ(SwitchObjectFx(project_, &object, c.slot, kFxQueryOn), 1);
      EXPECT_EQ(SwitchObjectFx(project_, &object, c.slot, kFxOn), 1) << "no change: no flag word";
    }
    // The record hangs on an object that lives on the stack, so it has to be freed by hand; the
    // call is also made for the rows where none was created.
    FreeObjectDynamics(&object);
  }
  // A distortion with settings is reset and switched off.
  PlayListEntry object{};
  // The object keeps the record and dyn only borrows it. The reads through dyn after the reset
  // count on kFxClearSettings emptying the record in place, and dyn is dead once
  // FreeObjectDynamics has run.
  DynamicsSettings* dyn = GetOrCreateObjectDistortion(&object, 1, nullptr, project_);
  ASSERT_NE(dyn, nullptr);
  dyn->Distortion = 40;
  dyn->ownerFlags |= 0xC;
  EXPECT_EQ(SwitchObjectFx(project_, &object, 69, kFxQuerySettings), 1);
  EXPECT_EQ(SwitchObjectFx(project_, &object, 69, kFxClearSettings) & 0xFFFFFFFF, 0);
  EXPECT_EQ(dyn->Distortion, 0);
  EXPECT_EQ(dyn->ownerFlags & 0xC, 0);
  EXPECT_EQ(SwitchObjectFx(project_, &object, 69, kFxQuerySettings), 0);
  FreeObjectDynamics(&object);
}

// A reset reports the flag word whenever it changes it: also when only the
// settings mark goes (the effect was off), never when nothing changed.
TEST_F(EffectSlotsTest, AnObjectEffectsResetReportsTheFlagWordItChanged) {
  // In the record's flags the distortion has 0x8 for on and 0x4 for settings, the dynamics 0x400
  // and 0x40. A reset takes only its own pair: 0x48 with the dynamics reset leaves 0x8, the
  // distortion still on.
  const struct Case {
    const char* what;
    int slot;
    uint32_t flags;  // of the record before the reset
    uint32_t after;  // the record's flags after it
  } cases[] = {
      {"distortion on with settings", 69, 0xC, 0x0},
      {"distortion off with settings", 69, 0x4, 0x0},
      {"distortion off without settings", 69, 0x0, 0x0},
      {"dynamics on with settings", 4, 0x440, 0x0},
      {"dynamics off with settings", 4, 0x40, 0x0},
      {"dynamics off with settings, distortion on", 4, 0x48, 0x8},
      {"distortion off with settings, dynamics on", 69, 0x404, 0x400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry object{};
    DynamicsSettings* dyn = GetOrCreateObjectDistortion(&object, 1, nullptr, project_);
    ASSERT_NE(dyn, nullptr);
    dyn->ownerFlags = static_cast<int32_t>(c.flags);
    const int64_t r = SwitchObjectFx(project_, &object, c.slot, kFxClearSettings);
    EXPECT_EQ(r & 0xFFFFFFFF, 0);
    const bool changed = static_cast<uint32_t>(dyn->ownerFlags) != c.flags;
    EXPECT_EQ(static_cast<uint32_t>(dyn->ownerFlags), c.after);
    // A high half of 0 is ambiguous: 0xC reset to 0 reports the new word 0, which looks the same
    // as no change. Only a word that keeps other bits, such as 0x404 becoming 0x400, shows up in
    // the result.
    EXPECT_EQ(r >> 32, changed ? static_cast<int64_t>(c.after) : 0) << "the changed flag word";
    EXPECT_EQ(SwitchObjectFx(project_, &object, c.slot, kFxQuerySettings), 0);
    FreeObjectDynamics(&object);
  }
}

TEST_F(EffectSlotsTest, OldSlotListsGetTheFxInsertsSlot) {
  struct Case {
    const char* name;
    std::vector<uint8_t> before, after;
  } cases[] = {
      {"after Pan", {72, 70, 4, 75, 38, 0}, {72, 70, 4, 75, 200, 38, 0}},
      {"at the end without Pan", {72, 2, 0}, {72, 2, 200, 0}},
      {"already there", {72, 200, 75, 0}, {72, 200, 75, 0}},
  };
  for (const Case& c : cases) {
    // Wiped first, so that a shorter list isn't followed by leftovers of the row before.
    std::memset(tms_->slotOrder, 0, sizeof tms_->slotOrder);
    std::memcpy(tms_->slotOrder, c.before.data(), c.before.size());
    EnsureFxInsertsSlot(track_);
    // The compared length includes the closing 0, so an inserted 200 must also have moved the
    // terminator one place on.
    EXPECT_EQ(std::vector<uint8_t>(tms_->slotOrder, tms_->slotOrder + c.after.size()), c.after) << c.name;
  }
  // Twenty entries and no 200: unchanged.
  uint8_t full[20];
  // Entry 5 is Pan (75), so there is a place to insert behind, and the other values run from 2 to
  // 21 without a 0 or a 200. The list is left alone only because it is full.
  for (int i = 0; i < 20; ++i) full[i] = static_cast<uint8_t>(i == 5 ? 75 : 2 + i);
  std::memcpy(tms_->slotOrder, full, 20);
  EnsureFxInsertsSlot(track_);
  EXPECT_EQ(std::memcmp(tms_->slotOrder, full, 20), 0);
}

class PlainEffect : public CAudioEffect {
 public:
  // The id 24 ties this effect to the dialog that the next test registers under the same number.
  PlainEffect() : CAudioEffect(0, 0x3, nullptr) { SetEffectIdField(24); }
};
int g_dialogAnswer = 2;
int g_dialogCalls = 0;
int AnsweringDialog(CAudioEffect*, EffectDialogContext*) {
  ++g_dialogCalls;
  return g_dialogAnswer;
}

TEST_F(EffectSlotsTest, ASwitchedOffEffectLeftWithOkStaysOn) {
  // The dialog registry is not part of the hooks that the fixture resets, so the test takes its
  // entry out again at the end.
  RegisterEffectDialog(24, &AnsweringDialog);
  std::vector<std::string> events;
  // A lambda that captures nothing can still use a static local, which keeps it convertible to the
  // hook's function pointer.
  static std::vector<std::string>* s_events = nullptr;
  s_events = &events;
  GetEffectSlotHooks().recordUsageEvent = [](const char* name) { s_events->push_back(name); };
  struct Case {
    bool on, bypassed;
    int answer;
    int result;
    uint8_t option3, option4;
  } cases[] = {
      {false, false, 2, 1, 1, 0},
      {true, true, 2, 1, 0, 1},
      {false, false, 3, 0, 1, 0},
  };
  for (const Case& c : cases) {
    PlainEffect effect;
    effect.SetOn(c.on);
    effect.SetBypass(c.bypassed);
    g_dialogAnswer = c.answer;
    EffectDialogContext context;
    EXPECT_EQ(OpenEffectDialog(&effect, nullptr, false, &context), c.result);
    // Holds for all three rows, also for the one whose dialog answered 3 and whose result is 0:
    // the effect comes on and out of bypass whatever the answer. The state before is kept in the
    // context, option 3 for "was off" and option 4 for "was bypassed".
    EXPECT_TRUE(effect.IsOn());
    EXPECT_FALSE(effect.IsBypassed());
    EXPECT_EQ(context.options[3], c.option3);
    EXPECT_EQ(context.options[4], c.option4);
  }
  EXPECT_EQ(g_dialogCalls, 3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NE(events[0].find(" Opened.afx"), std::string::npos);
  RegisterEffectDialog(24, nullptr);
  s_events = nullptr;
}

TEST_F(EffectSlotsTest, OpenersAnswerNoneOpenWithoutTheirEditors) {
  EXPECT_EQ(OpenTrackFxDialog(project_, track_, 38, 0, nullptr), 0);
  EXPECT_EQ(OpenTrackFxDialog(project_, track_, 200, 0, nullptr), 0);
  EXPECT_EQ(OpenTrackFxDialog(project_, track_, 2, 1, nullptr), 1);  // switched on even without the editor
  // The off bit is clear, so the EQ is on.
  EXPECT_EQ(tms_->flags & 0x400000u, 0u);
  EXPECT_EQ(OpenMasterFxSlotFromWrapper(2, nullptr), -2);
  EXPECT_EQ(OpenEffectRack(project_, track_, nullptr, true, 3, nullptr), 0);
  EXPECT_EQ(OpenTrackFxDialog(nullptr, track_, 2, 0, nullptr), 0);
  // The fixture's address merely serves as a context that isn't null.
  EXPECT_TRUE(IsTrackFxContext(this, 3));
  EXPECT_FALSE(IsTrackFxContext(nullptr, 3));
}

class StubMember : public CAudioEffect {
 public:
  StubMember(AudioEffectId id, const TAFXStreamInfo* s) : CAudioEffect(0, 0x3, s) { SetEffectIdField(id); }
};
CAudioEffect* MakeStubMember(AudioEffectId id, const TAFXStreamInfo* s) { return new StubMember(id, s); }

std::vector<int32_t> MasterOrder(ProjektInfo* project) {
  std::vector<int32_t> ids;
  // The returned pointer is dereferenced at once, so the project's master chain must have been
  // asked for with create before. An effect that isn't a chain gives an empty list.
  auto* chain = dynamic_cast<CAudioEffChain*>(*effects::GetMasterFxChain(project, false));
  for (int i = 0; chain != nullptr && i < chain->GetMemberCount(); ++i) ids.push_back(chain->MemberAt(i)->GetEffectId());
  return ids;
}

TEST_F(EffectSlotsTest, TheMasterChainTakesItsStoredOrderAndItsSwitches) {
  FactoryBindingsGuard bindings;
  // Stubs for all ids let the chain be built without the real effects; the order is read from
  // their ids alone.
  for (int32_t id : effects::kMasterChainIds) RegisterAudioEffectConstructor(id, &MakeStubMember);
  ASSERT_NE(effects::GetMasterFxChain(project_, true), nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(project_));
  // 101 'N' first, then 102 '[', then the wrapper of slot 70 (305); an
  // unknown code is passed over; the rest keeps its order.
  ReorderMasterChain(project_, std::string("N?[") + static_cast<char>(70));
  // The first three come from the order string, and the '?' leaves no gap. The other twelve follow
  // in the order they had before.
  EXPECT_EQ(MasterOrder(project_), (std::vector<int32_t>{101, 102, 305, 193, 210, 203, 353, 363, 235, 239, 238,
                                                         400, 237, 304, 149}));
  // The wrapper effects come on and out of bypass.
  CAudioEffect* wrapper = (*effects::GetMasterFxChain(project_, false))->FindEffect(304, 0);
  ASSERT_NE(wrapper, nullptr);
  // Both states are set wrong first, so that the call has to correct each of them.
  wrapper->SetOn(false);
  wrapper->SetBypass(true);
  EnableMasterWrapperEffects(project_);
  EXPECT_TRUE(wrapper->IsOn());
  EXPECT_FALSE(wrapper->IsBypassed());
  // A chain slot of the master: 36 is the stereo enhancer (235), present.
  EXPECT_EQ(SwitchMasterFx(project_, 36, kFxQueryConfigured, -1), 1);
  EXPECT_EQ(SwitchMasterFx(project_, 36, kFxOff, -1), 0);
  EXPECT_FALSE((*effects::GetMasterFxChain(project_, false))->FindEffect(235, 0)->IsOn());
  EXPECT_EQ(SwitchMasterFx(project_, 36, kFxQuerySettings, -1), 0);  // answers as -2
  // Follows on from the kFxOff above: the enhancer is off at this point, so the toggle gives 1.
  EXPECT_EQ(SwitchMasterFx(project_, 36, kFxToggle, -1), 1);
}

std::vector<int32_t> ChainOrder(CAudioEffect* chainEffect) {
  std::vector<int32_t> ids;
  auto* chain = dynamic_cast<CAudioEffChain*>(chainEffect);
  for (int i = 0; chain != nullptr && i < chain->GetMemberCount(); ++i) ids.push_back(chain->MemberAt(i)->GetEffectId());
  return ids;
}

TEST_F(EffectSlotsTest, ObjectEffectsGoWhereTheObjectOrderPutsThem) {
  FactoryBindingsGuard bindings;
  for (int32_t id : effects::kObjectChainIds) RegisterAudioEffectConstructor(id, &MakeStubMember);
  RegisterAudioEffectConstructor(238, &MakeStubMember);
  PlayListEntry object{};
  object.ple_PI = project_;
  EXPECT_EQ(GetOrCreateObjectEffect(&object, 101, false, nullptr), nullptr);  // nothing made without create
  CAudioEffect** chains = nullptr;
  // Also hands out the object's chain slots through chains; the checks below read the first one.
  ASSERT_NE(GetOrCreateObjectEffect(&object, 101, true, &chains), nullptr);
  ASSERT_NE(chains, nullptr);
  struct Step {
    int id;
    std::vector<int32_t> order;
  } steps[] = {
      // Nothing before it in the object order: before the first that follows.
      {235, {235, 101}},
      // After the nearest present one before it; a reverb brings its
      // no-echo companion.
      {24, {235, 101, 24, 46}},
      {237, {235, 101, 237, 24, 46}},
      {238, {235, 101, 237, 24, 46, 238}},  // not in the order: at the end
  };
  // The steps build on each other in one chain, so their order matters. For 237 the nearest
  // present predecessor is 101, which puts it between 101 and 24.
  for (const Step& s : steps) {
    ASSERT_NE(GetOrCreateObjectEffect(&object, s.id, true, nullptr), nullptr) << s.id;
    EXPECT_EQ(ChainOrder(chains[0]), s.order) << s.id;
  }
  EXPECT_EQ(GetObjectChainEffectByIndex(&object, 0), 235);
  EXPECT_EQ(GetObjectChainEffectByIndex(&object, 2), 237);
  // The chain holds six members by now with 238 at the end, yet index 5 answers 0, so the index
  // can't be taken as a plain position in ChainOrder's list.
  EXPECT_EQ(GetObjectChainEffectByIndex(&object, 5), 0);
  // Without a rack a chain effect has nowhere to open.
  EXPECT_EQ(OpenEffectInRack(chains, 237, true), 0);
  EXPECT_EQ(OpenEffectInRack(chains, 999, true), 0);
  // Taking effects out again; an id that is not there is told.
  EXPECT_EQ(RemoveChainEffectById(chains[0], 237), 0);
  EXPECT_EQ(RemoveChainEffectById(chains[0], 237), afx::kNoMember);
  EXPECT_EQ(ChainOrder(chains[0]), (std::vector<int32_t>{235, 101, 24, 46, 238}));
  // 46 still has to be removed by itself after 24: the companion arrives with its reverb but
  // doesn't leave with it.
  for (int id : {235, 101, 24, 46, 238}) EXPECT_EQ(RemoveChainEffectById(chains[0], id), 0);
  RemoveEmptyObjectChain(&object);
  // Starts at -1, so the 0 expected below must have been written by the call.
  int32_t left = -1;
  effects::GetObjectAudioFXChains(&object, &left);
  EXPECT_EQ(left, 0);
  DeleteObjectAudioFX(&object);
}

std::vector<int>* g_rackModules = nullptr;
int g_screenHeight = 768;
// Copies the list, replacing that of the opening before, and answers 2, which OpenEffectRack turns
// into 0.
int RecordRack(const int* modules, int count, CAudioEffect**, bool) {
  if (g_rackModules) g_rackModules->assign(modules, modules + count);
  return 2;
}
// Keyed by family and not by effect id: 24 arrives here as 21 and 46 as 40, which gives the
// modules 3 and 4.
int ModuleOf(int family) {
  switch (family) {
    case 235: return 5;
    case 362: return 7;
    case 239: return 9;
    case 101: return 2;
    case 237: return 14;
    case 21: return 3;
    case 40: return 4;
    default: return 0;
  }
}

TEST_F(EffectSlotsTest, TheVodovRackLeavesOutTheStereoEnhancerOnASmallScreen) {
  FactoryBindingsGuard bindings;
  // The FFT filter (362) lives in its compound denoiser (363), as in a
  // real chain; the others are stand-ins.
  const int ids[] = {235, 363, 239, 101, 237, 24, 46};
  auto* chain = new CAudioEffChain();
  for (int id : ids) {
    // 363 keeps its real constructor, because only the real compound effect contains the 362
    // looked up below.
    if (id != 363) RegisterAudioEffectConstructor(id, &MakeStubMember);
    CAudioEffect* member = id == 363 ? CreateAudioEffect(363, nullptr, 0) : new StubMember(id, nullptr);
    ASSERT_NE(member, nullptr);
    ASSERT_GE(chain->AppendEffect(member), 0);
  }
  ASSERT_NE(chain->FindEffect(362, 0x40), nullptr);
  CAudioEffect* holder = chain;
  std::vector<int> modules;
  g_rackModules = &modules;
  GetEffectSlotHooks().openRack = &RecordRack;
  GetEffectSlotHooks().rackModuleOf = &ModuleOf;
  // Reads a global, so the loop can change the height without installing the hook again.
  GetEffectSlotHooks().screenHeight = [] { return g_screenHeight; };
  struct Case {
    int height;
    std::vector<int> modules;
  } cases[] = {{768, {7, 9, 2, 3, 4, 14}}, {1024, {5, 7, 9, 2, 3, 14}}};
  for (const Case& c : cases) {
    g_screenHeight = c.height;
    // The rack answered 2: the edit copies end without their edits.
    EXPECT_EQ(OpenEffectRack(project_, nullptr, nullptr, true, 2, &holder), 0);
    // Both heights give six of the seven modules: 768 drops 5 and keeps 4, 1024 keeps 5 and drops
    // 4. Module 14 comes last in both, although its effect 237 stands before 24 and 46 in the
    // chain.
    EXPECT_EQ(modules, c.modules) << c.height;
  }
  g_rackModules = nullptr;
  // Checked and released through holder and not chain, since OpenEffectRack was given holder's
  // address and could have changed what it points to.
  ASSERT_NE(holder, nullptr);
  holder->Release();
}

}  // namespace
}  // namespace rx
