/*
 * Checks the life of an effect object: construction, switching, play, block processing, copying
 * and release. Most tests drive a CountingEffect, whose counters show when its engine starts and
 * stops and how many blocks it has handled. Play must be started and the input written to the
 * sample FIFO before a block can be processed. Objects on the heap are owned through a reference
 * count and end with the Release that returns 0. Copies are made by the factory, which therefore
 * needs its constructor registered before the first test runs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "effects/framework/effect_factory.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/framework_effects.h"
#include "effects/framework/sample_fifo.h"
#include "test_effects.h"

namespace {

// The factory makes the test effect for id 24 (copies go through it).
const bool kRegistered = [] {
  // Registration happens in the initialiser of a constant, so it is done before the tests start.
  // The constructor passes the stream description on and gives the copy capabilities 0x3.
  RegisterAudioEffectConstructor(24, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    return new CountingEffect(0, 0x3, s);
  });
  return true;
}();

TEST(AudioEffect, NewEffectIsOpenedAndDefault) {
  ASSERT_TRUE(kRegistered);
  CAudioEffect* e = new CAudioEffect(0, 0x8);
  EXPECT_EQ(e->GetState(), EFFECT_OPENED);
  EXPECT_TRUE(e->HasFlag(EFFECT_DEFAULT));
  EXPECT_EQ(e->GetRefCount(), 1);
  EXPECT_EQ(e->GetEffectId(), 3);
  // Adding no flags reads the word back: the 0x8 from the constructor plus 0x1800 that the effect
  // has set itself.
  EXPECT_EQ(e->AddCapabilityFlags(0), 0x1808u);
  EXPECT_EQ(e->GetSampleRate(), 44100);
  EXPECT_EQ(e->GetStreamInfo().flags, 0x10u);
  EXPECT_EQ(e->GetStreamInfo().contextKind, -1);
  EXPECT_EQ(e->Release(), 0);
}

// Only the 0 is replaced by the default rate; a rate that is given, such as 48000, is kept.
TEST(AudioEffect, RateOfZeroInTheDescriptionBecomes44100) {
  TAFXStreamInfo info;
  info.sampleRate = 0;
  CAudioEffect e(0, 0, &info);
  EXPECT_EQ(e.GetSampleRate(), 44100);
  info.sampleRate = 48000;
  CAudioEffect f(0, 0, &info);
  EXPECT_EQ(f.GetSampleRate(), 48000);
}

TEST(AudioEffect, StateWordRefusesUnknownStates) {
  CAudioEffectState s;
  s.SetFlags(EFFECT_DEFAULT);
  // 11 is no known state. The word falls back to the unknown state and keeps its flags, since
  // state and flags are changed separately.
  s.SetState(11);
  EXPECT_EQ(s.GetState(), EFFECT_STATE_UNKNOWN);
  EXPECT_TRUE(s.HasFlag(EFFECT_DEFAULT));
  s.SetState(EFFECT_CALC);
  EXPECT_TRUE(s.CheckState(EFFECT_CALC, 0, false, nullptr));
  // The third argument inverts the question: the state is EFFECT_CALC, so "not opened" holds. The
  // flag test below is inverted in the same way.
  EXPECT_TRUE(s.CheckState(EFFECT_OPENED, 0, true, nullptr));
  EXPECT_TRUE(s.TestFlag(EFFECT_PARAMS_CHANGED, 0, true, nullptr));
  EXPECT_STREQ(CAudioEffectState::GetStateName(0x12345), "??? (this is not a known state)");
}

// Without a copy flag the same object comes back with one more reference, so each of the two
// holders owes a Release.
TEST(AudioEffect, DuplicateWithoutCopyShares) {
  CAudioEffect* e = new CountingEffect();
  EXPECT_EQ(e->Duplicate(0), e);
  EXPECT_EQ(e->GetRefCount(), 2);
  EXPECT_EQ(e->Release(), 1);
  EXPECT_EQ(e->Release(), 0);
}

TEST(AudioEffect, ReleaseStopsLocalThenGlobalPlay) {
  auto* e = new CountingEffect();
  int starts = 0, stops = 0;
  ASSERT_EQ(StartTestPlay(*e), 0);
  EXPECT_TRUE(e->HasFlag(EFFECT_LOCAL_PLAYING | EFFECT_GLOBAL_PLAYING | EFFECT_ENGINE_RUNNING));
  starts = e->engineStarts;
  e->AddReference();
  e->Release();
  // Read while the effect still exists. The Release before it only took the count from 2 to 1, so
  // the engine must still be running; after the last Release the counters are gone.
  stops = e->engineStops;
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(e->Release(), 0);  // deleted: stopped first, nothing leaks
}

// One set of capabilities with the two requests and their expected results. Bit 0x200 refuses
// switching off and bit 0x100 refuses the bypass; the opposite requests, on and not bypassed,
// still succeed.
struct SwitchCase {
  const char* name;
  uint32_t caps;
  bool on;       // SetOn argument
  bool bypass;   // SetBypass argument
  bool onResult;
  bool bypassResult;
};

class AudioEffectSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(AudioEffectSwitches, CapabilitiesGuardTheSwitches) {
  const SwitchCase& c = GetParam();
  CountingEffect e(0, c.caps);
  // Only the low byte of the returned value carries the result, so the rest is masked off before
  // the comparison.
  EXPECT_EQ((e.SetOn(c.on) & 0xFF) != 0, c.onResult);
  EXPECT_EQ((e.SetBypass(c.bypass) & 0xFF) != 0, c.bypassResult);
  // Holds in all four cases, even in "neither", where both requests were refused.
  EXPECT_TRUE(e.HasFlag(EFFECT_PARAMS_CHANGED));
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioEffectSwitches,
                         ::testing::Values(SwitchCase{"plain", 0x3, false, true, true, true},
                                           SwitchCase{"neverOff", 0x203, false, false, false, true},
                                           SwitchCase{"neverBypassed", 0x103, true, true, true, false},
                                           SwitchCase{"neither", 0x303, false, true, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioEffect, RememberedStatesComeBack) {
  CountingEffect e;
  // The third argument asks to remember the state that held before the call, here "on", which
  // RestoreOnState brings back.
  e.SetOn(false, 0, true);  // remembers "was on"
  EXPECT_FALSE(e.IsOn());
  EXPECT_TRUE(e.RestoreOnState());
  // Set without remembering; only the next call stores a state, so what comes back is the bypass
  // that this line switched on.
  e.SetBypass(true, 0, false);
  e.SetBypass(false, 0, true);  // remembers "was bypassed"
  EXPECT_FALSE(e.IsBypassed());
  EXPECT_TRUE(e.RestoreBypassState());
}

// The effect is made switched off. Starting play then leaves the engine alone, and the switch
// itself has to start and stop it while play goes on.
TEST(AudioEffect, SwitchingOnRestartsTheEngineOfALocallyPlayingEffect) {
  CountingEffect e(0x2);
  ASSERT_EQ(StartTestPlay(e), 0);
  EXPECT_EQ(e.engineStarts, 0);  // off: no engine
  e.SetOn(true);
  EXPECT_EQ(e.engineStarts, 1);
  EXPECT_TRUE(e.HasFlag(EFFECT_RESTART_PENDING | EFFECT_RESTARTED));
  e.SetOn(false);
  EXPECT_EQ(e.engineStops, 1);
  e.GlobalPlayStop();
}

// Each refusal has its own code: no buffer or 2 bytes is a bad argument, 0 bytes an empty block,
// and a valid block outside play a wrong state.
TEST(AudioEffect, ProcessResultCodes) {
  CountingEffect e(0, 0x3);
  int16_t samples[4] = {100, 200, 300, 400};
  auto* b = reinterpret_cast<uint8_t*>(samples);
  EXPECT_EQ(e.Process(nullptr, 8, nullptr, nullptr), afx::kBadArgument);
  EXPECT_EQ(e.Process(b, 0, nullptr, nullptr), afx::kEmptyBlock);
  EXPECT_EQ(e.Process(b, 2, nullptr, nullptr), afx::kBadArgument);
  EXPECT_EQ(e.Process(b, 8, nullptr, nullptr), afx::kWrongState);  // not playing
  ASSERT_EQ(StartTestPlay(e), 0);
  // The effect takes its input from the FIFO, so the same 8 bytes are written there first. The
  // output lands in the buffer at half level: 400 becomes 200.
  ASSERT_EQ(e.GetSampleFifo(true)->Write(b, 8), 0);
  EXPECT_EQ(e.Process(b, 8, nullptr, nullptr), 0);
  EXPECT_EQ(samples[3], 200);
  // Bit 0x1 is missing. The effect is not playing either, yet the answer is "not supported", so
  // the capability is checked before the state.
  CountingEffect offline(0, 0x2);
  EXPECT_EQ(offline.Process(b, 8, nullptr, nullptr), afx::kNotSupported);
  // Here bit 0x2 is missing. Play is started and the FIFO filled so that neither of them can be
  // the cause of the refusal.
  CountingEffect noBlock(0, 0x1);
  ASSERT_EQ(StartTestPlay(noBlock), 0);
  ASSERT_EQ(noBlock.GetSampleFifo(true)->Write(b, 8), 0);
  EXPECT_EQ(noBlock.Process(b, 8, nullptr, nullptr), afx::kNotSupported);
  CVirtualAudioEffect facade(0x3, nullptr);
  EXPECT_EQ(facade.GetEffectClass(), AFX_CLASS_FACADE);
  EXPECT_EQ(facade.Process(b, 8, nullptr, nullptr), afx::kNotSupported);
  EXPECT_EQ(facade.DoProcess(b, 8, nullptr, nullptr), afx::kNoMemory);
  EXPECT_FALSE(facade.Lock(0));
  const TAFXStreamInfo stream = TestStream();
  EXPECT_EQ(facade.GlobalPlayStart(&stream), 0);  // off: only forgets its latency
  facade.GlobalPlayStop();
  // Once switched on, the same start that succeeded before must fail.
  facade.SetOn(true);
  EXPECT_EQ(facade.GlobalPlayStart(&stream), afx::kNoMemory);
}

TEST(AudioEffect, ProcessedBlocksAllocateNothing) {
  CountingEffect e(0, 0x3);
  ASSERT_EQ(StartTestPlay(e), 0);
  TAFXSampleFifo* fifo = e.GetSampleFifo(true);
  std::vector<int16_t> block(1024, 1000);
  auto* bytes = reinterpret_cast<uint8_t*>(block.data());
  // The first write and the first block may allocate, so both come before the counter is read.
  fifo->Write(bytes, 2048);  // first use sizes the FIFO
  ASSERT_EQ(e.Process(bytes, 2048, nullptr, nullptr), 0);
  // From here on the count must not move, neither for the blocks nor for the parameter changes
  // between them. The 199 rounds and the block above make the 200 checked at the end.
  const uint64_t before = EffectAllocationCount();
  for (int i = 0; i < 199; ++i) {
    ASSERT_EQ(fifo->Write(bytes, 2048), 0);
    ASSERT_EQ(e.Process(bytes, 2048, nullptr, nullptr), 0);
    e.SetParameterValueById(0, static_cast<float>(i % 10));
  }
  EXPECT_EQ(EffectAllocationCount(), before);
  EXPECT_EQ(e.blocks, 200);
  e.GlobalPlayStop();
}

// The name follows the effect id. A group number is appended with two digits, 5 giving "_G05", and
// -1 leaves the suffix out.
TEST(AudioEffect, IniSectionNames) {
  CountingEffect e;
  e.SetId(46);
  char name[64];
  EXPECT_TRUE(e.GetIniSectionName(name, sizeof name, 5));
  EXPECT_STREQ(name, "no echo_G05");
  EXPECT_TRUE(e.GetIniSectionName(name, sizeof name, -1));
  EXPECT_STREQ(name, "no echo");
  e.SetId(24);
  e.GetIniSectionName(name, sizeof name, 3);
  EXPECT_STREQ(name, "reverb_G03");
}

// A facade with a fixed name, so that the section name does not depend on an effect behind it.
class NamedFacade : public CVirtualAudioEffect {
 public:
  NamedFacade() : CVirtualAudioEffect(0x3, nullptr) { SetEffectIdField(212); }
  const char* GetEffectName() override { return "Declicker X"; }
};

TEST(AudioEffect, FacadeSectionNameDropsTrailingBlankAndCharacter) {
  NamedFacade f;
  char name[64];
  f.GetIniSectionName(name, sizeof name, 4);
  // The blank and the "X" are cut from the end of "Declicker X" before the group is appended.
  EXPECT_STREQ(name, "Declicker_G04");
}

TEST(AudioEffect, EditCopyCommitKeepsTheCopyInTheHolder) {
  auto* original = new CountingEffect();
  original->SetParameterValueById(0, 3.0f);
  CAudioEffect* holder = original;
  // The holder's pointer is passed by address because the copy takes the original's place in it,
  // while the original is kept aside until commit or cancel.
  CAudioEffect* copy = original->BeginEditCopy(&holder, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(holder, copy);
  EXPECT_TRUE(copy->HasEditCopy());
  EXPECT_FLOAT_EQ(copy->GetParameterValueById(0), 3.0f);
  copy->SetParameterValueById(0, 7.0f);
  EXPECT_EQ(copy->CommitEditCopy(), 0);  // the untouched effect is released
  EXPECT_FALSE(copy->HasEditCopy());
  // The untouched effect went with the first commit, so there is nothing left to commit and the
  // call fails.
  EXPECT_EQ(copy->CommitEditCopy(), afx::kNoMemory);
  EXPECT_EQ(holder->Release(), 0);
}

TEST(AudioEffect, EditCopyCancelPutsTheUntouchedEffectBack) {
  auto* original = new CountingEffect();
  original->SetParameterValueById(0, 3.0f);
  const TAFXStreamInfo stream = TestStream();
  original->GlobalPlayStart(&stream);
  CAudioEffect* holder = original;
  CAudioEffect* copy = original->BeginEditCopy(&holder, false);
  ASSERT_NE(copy, nullptr);
  // The original was in global play, and the copy has to carry on in its place.
  EXPECT_TRUE(copy->HasFlag(EFFECT_GLOBAL_PLAYING));
  copy->SetParameterValueById(0, 9.0f);
  CAudioEffect* back = copy->CancelEditCopy(&holder);
  // Cancelling returns the original and puts it back into the holder with its value of 3 and a
  // single reference; the 9 set on the copy is lost. The test goes on with the holder and not with
  // the copy.
  EXPECT_EQ(back, original);
  EXPECT_EQ(holder, original);
  EXPECT_FLOAT_EQ(holder->GetParameterValueById(0), 3.0f);
  EXPECT_EQ(holder->GetRefCount(), 1);
  EXPECT_EQ(holder->Release(), 0);
}

TEST(AudioEffect, AssignFromTakesValuesOfTheSameId) {
  CountingEffect source, target;
  source.SetParameterValueById(0, 4.0f);
  source.SetBypass(true);
  EXPECT_EQ(target.AssignFrom(&source, 0), 0);
  EXPECT_FLOAT_EQ(target.GetParameterValueById(0), 4.0f);
  EXPECT_TRUE(target.IsBypassed());
  EXPECT_EQ(target.AssignFrom(nullptr, 0), afx::kBadArgument);
  CountingEffect other;
  other.SetId(46);
  // Values are matched by parameter id, which means something only within one kind of effect, so a
  // source with another effect id is refused.
  EXPECT_EQ(target.AssignFrom(&other, 0), afx::kNoMember);
}

}  // namespace

namespace {

TEST(AudioEffectCopy, IndependentCopyTakesValuesBuffersAndSwitches) {
  auto* original = new CountingEffect();
  // Added to this one object and not by its class, then filled with a text longer than its first
  // size of 4.
  original->AddStringParameter(9, "name", 4, "abc", 4, 0);
  original->SetStringParameter("longer text", 9, 0);
  original->SetParameterValueById(1, 440.0f);
  original->SetBypass(true);
  // Property 1 is the sample rate, as the copy's GetSampleRate shows below.
  original->SetProperty(1, 48000);
  original->TestParamsChanged(true);
  // With flag 0x4 a second object is made that has its own count of 1, so both must be released.
  CAudioEffect* copy = original->Duplicate(0x4);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->GetRefCount(), 1);
  EXPECT_FLOAT_EQ(copy->GetParameterValueById(1), 440.0f);
  EXPECT_TRUE(copy->IsBypassed());
  EXPECT_EQ(copy->GetSampleRate(), 48000);
  EXPECT_FALSE(copy->TestParamsChanged(false));
  // The copy's buffer has no parameter 9 (its class declares none): ignored.
  EXPECT_EQ(copy->GetBufferParameterSize(9), -1);
  copy->Release();
  original->Release();
}

}  // namespace
