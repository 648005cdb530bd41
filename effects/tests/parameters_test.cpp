/*
 * Checks how an audio effect declares, stores, saves and hands on its parameters, using small
 * effect subclasses. Values are set by id, written by SaveParametersToBuffer as an array of words
 * and loaded into a second effect, so a round trip compares two separate objects. The array holds
 * five head words, an id and fraction pair for each index below the parameter count, then optional
 * extra data and exact values. Buffer parameters are looked up under a use count that the caller
 * gives back with Release. The last test follows change flags from ApplyParameterChanges to
 * CommitParameterChanges, with and without local play.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsp_alloc_probe.h"
#include "test_effects.h"

namespace {

// Starts with no parameters, so a test sees just what it declares itself.
class DeclaringEffect : public CAudioEffect {
 public:
  DeclaringEffect() : CAudioEffect(0, 0x3) { SetEffectIdField(24); }
};

// One AddParameter call and its answer: 0 when the parameter is taken, a negative code when it is
// refused.
struct DeclareCase {
  int32_t id;
  float minimum, maximum, def;
  int expected;
};

class ParameterDeclaration : public ::testing::TestWithParam<DeclareCase> {};

TEST_P(ParameterDeclaration, RangeAndIdChecks) {
  const DeclareCase& c = GetParam();
  DeclaringEffect e;
  EXPECT_EQ(e.AddParameter(c.id, "p", c.minimum, c.maximum, c.def, 0), c.expected);
  // A refused declaration must leave no entry behind, so the count stays 0.
  EXPECT_EQ(e.GetParameterCount(), c.expected == 0 ? 1 : 0);
}

// A default outside the range or a minimum above the maximum gives -16, and ids 16385 and 16648
// give -17 while 16649 is free again. A range of one point (1, 1, 1) is accepted here, though
// SetRange refuses it.
INSTANTIATE_TEST_SUITE_P(Cases, ParameterDeclaration,
                         ::testing::Values(DeclareCase{1, 0, 1, 2, -16}, DeclareCase{1, 0, 1, -1, -16},
                                           DeclareCase{1, 2, 1, 1.5f, -16}, DeclareCase{16385, 0, 1, 0, -17},
                                           DeclareCase{16648, 0, 1, 0, -17}, DeclareCase{16649, 0, 1, 0, 0},
                                           DeclareCase{1, 1, 1, 1, 0}, DeclareCase{1, 0, 1, 0.5f, 0}));

TEST(Parameters, CommonParametersAndDerivedBytes) {
  DeclaringEffect e;
  // An id that is not one of the common parameters is refused with -16 and adds nothing, so 16644
  // below ends up at index 1.
  EXPECT_EQ(e.AddCommonParameter(16400, 0), -16);
  ASSERT_EQ(e.AddCommonParameter(16385, 0), 0);
  ASSERT_EQ(e.AddCommonParameter(16644, 0), 0);
  EXPECT_STREQ(e.GetParameterNameById(16385), "dry/wet");
  float lo, hi, def;
  ASSERT_TRUE(e.GetParameterRangeById(16644, &lo, &hi, &def));
  EXPECT_EQ(lo, -1.0f);
  EXPECT_EQ(hi, 10.0f);
  EXPECT_TRUE(e.ParameterAt(1)->GetFlags() & 0x1);  // meters are not stored
  EXPECT_FALSE(e.PostProcessingOn());
  // Full wet (1.0) needs no post-processing; 0.5 does, and going back to 1.0 switches it off
  // again.
  e.SetParameterValueById(16385, 0.5f);
  EXPECT_TRUE(e.PostProcessingOn());
  e.SetParameterValueById(16385, 1.0f);
  EXPECT_FALSE(e.PostProcessingOn());
  e.SetParameterValueById(16644, 0.8f);
  EXPECT_TRUE(e.PostProcessingOn());
  // Reading this parameter changes it: the first read gives 0.8 and the next 0.2. An extra read
  // before these two would break both checks.
  EXPECT_FLOAT_EQ(e.GetParameterValueById(16644), 0.8f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(16644), 0.2f);  // the meter falls back
}

TEST(Parameters, SetRangeNeedsARealRange) {
  CAudioParameter p("x", 1, 24, 0, 1, 0, 0);
  EXPECT_FALSE(p.SetRange(1, 1, 1));
  EXPECT_TRUE(p.SetRange(-1, 1, 0));
}

TEST(Parameters, ValueChangesAndHooks) {
  CountingEffect e;
  e.TestParamsChanged(true);
  e.SetParameterValue(0, 1.0f);  // equal to the current value
  // Setting the value already held does not run the before-change hook.
  EXPECT_EQ(e.beforeChanges, 0);
  EXPECT_TRUE(e.HasFlag(EFFECT_PARAMS_CHANGED));
  EXPECT_FALSE(e.HasFlag(EFFECT_DEFAULT));
  // With both flags true, 20 is held to the maximum of 10; with both false, further down, 20 is
  // stored as it is.
  e.SetParameterValueById(0, 20.0f, true, true);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(0), 10.0f);
  EXPECT_EQ(e.lastChanged, 0);
  e.SetParameterValueById(0, 20.0f, false, false);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(0), 20.0f);
  // Unknown ids and indexes answer with neutral values (0, an empty name, -1) instead of failing.
  EXPECT_FLOAT_EQ(e.GetParameterValueById(99), 0.0f);
  EXPECT_STREQ(e.GetParameterName(99), "");
  EXPECT_EQ(e.ParameterIdAt(99), -1);
  e.Reset();
  EXPECT_FLOAT_EQ(e.GetParameterValueById(0), 1.0f);
  EXPECT_TRUE(e.HasFlag(EFFECT_WAS_RESETED));
  EXPECT_FALSE(e.HasFlag(EFFECT_PARAMS_CHANGED));
}

TEST(Parameters, CompactFormRoundTripsTheRangeEnds) {
  CountingEffect a, b;
  a.SetParameterValueById(0, 10.0f);       // maximum
  a.SetParameterValueById(1, 20.0f);       // minimum
  a.SetParameterValueById(2, 3.3f, true, false);
  a.SetBypass(true);
  int32_t len = 0;
  const int32_t* words = a.SaveParametersToBuffer(&len);
  ASSERT_NE(words, nullptr);
  // Three pairs of two words and the five head words make 11. With no extra data and no exact
  // values, nothing follows the pairs, not even a length word.
  EXPECT_EQ(len, 2 * 3 + 5);
  EXPECT_EQ(words[0], len);
  EXPECT_EQ(words[1], 24);
  // Fractions count in units of 1 / 2^31, so the maximum is 2^31 itself. That sets the sign bit of
  // an int32_t, hence the unsigned comparison; the minimum is 0.
  EXPECT_EQ(static_cast<uint32_t>(words[6]), 0x80000000u);  // 2^31
  EXPECT_EQ(words[8], 0);
  ASSERT_EQ(b.LoadParametersFromBuffer(words, len), 0);
  EXPECT_FLOAT_EQ(b.GetParameterValueById(0), 10.0f);
  EXPECT_FLOAT_EQ(b.GetParameterValueById(1), 20.0f);
  EXPECT_NEAR(b.GetParameterValueById(2), 3.3f, 1e-5);
  EXPECT_TRUE(b.IsBypassed());
}

// Declared out of id order, as the dynamics and multiband effects are: pair
// i of a stored form belongs to the parameter whose id is i.
class ShuffledEffect : public CAudioEffect {
 public:
  // Three parameters give pairs for ids 0 to 2, which leaves id 7 without one.
  ShuffledEffect() : CAudioEffect(0, 0x3) {
    SetEffectIdField(24);
    AddParameter(2, "two", 0.0f, 100.0f, 0.0f, 0);
    AddParameter(0, "zero", -60.0f, 0.0f, 0.0f, 0);
    AddParameter(7, "seven", 0.0f, 1.0f, 0.0f, 0);
  }
};

TEST(Parameters, CompactFormPairsGoToTheParameterWithTheirId) {
  // Pair 0: a quarter of -60..0; pair 1: no such id; pair 2: half of 0..100.
  const int32_t words[] = {11, 24, 0, 3, 6, 0, 1 << 29, 1, 1 << 30, 2, 1 << 30};
  ShuffledEffect e;
  ASSERT_EQ(e.LoadParametersFromBuffer(words, 11), 0);
  // 2^29 / 2^31 is 0.25 and -60 + 0.25 x 60 = -45; 2^30 / 2^31 is 0.5, half of 100. Pairs taken in
  // declaration order would have put the first fraction into id 2 as 25.
  EXPECT_FLOAT_EQ(e.GetParameterValueById(0), -45.0f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(2), 50.0f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(7), 0.0f);  // beyond the stored ids: untouched
}

// A parameter whose id lies past the count has no pair, and one whose
// range is wide against its value is not given back to the bit by its
// fraction: both follow the (here empty) extra data as id and exact value.
class SparseEffect : public CAudioEffect {
 public:
  // One unit of the fraction is 99999 / 2^31 here, about 4.7e-5, while floats near 8.1 lie about
  // 1e-6 apart. Id 9 lies past the count of 2.
  SparseEffect() : CAudioEffect(0, 0x3) {
    SetEffectIdField(24);
    AddParameter(0, "wide", 1.0f, 100000.0f, 8.0f, 0);
    AddParameter(9, "far", 0.0f, 1.0f, 0.0f, 0);
  }
};

TEST(Parameters, CompactFormCarriesWhatThePairsCannotGiveBack) {
  SparseEffect a;
  a.SetParameterValueById(0, 8.1f);
  a.SetParameterValueById(9, 0.25f);
  int32_t len = 0;
  const int32_t* words = a.SaveParametersToBuffer(&len);
  ASSERT_NE(words, nullptr);
  // Copies the float's bit pattern into a word, so the tail is compared to the bit.
  auto bits = [](float f) {
    int32_t w;
    std::memcpy(&w, &f, 4);
    return w;
  };
  // Five head words, two pairs (4) and a tail of 7: a zero extra data length, a fixed word, the
  // number of exact values and two id and value pairs.
  ASSERT_EQ(len, 16);
  const std::vector<int32_t> head(words, words + 5);
  EXPECT_EQ(head, (std::vector<int32_t>{16, 24, 0, 2, 4}));
  EXPECT_EQ(words[5], 0);
  EXPECT_EQ(words[7], 1);
  EXPECT_EQ(words[8], 0);  // no parameter has id 1
  const std::vector<int32_t> tail(words + 9, words + 16);
  EXPECT_EQ(tail, (std::vector<int32_t>{0, 0x4C565845, 2, 0, bits(8.1f), 9, bits(0.25f)}));
  SparseEffect b;
  ASSERT_EQ(b.LoadParametersFromBuffer(words, len), 0);
  // Compared exactly, not with a tolerance: the fraction alone could not pass this.
  EXPECT_EQ(b.GetParameterValueById(0), 8.1f);
  EXPECT_EQ(b.GetParameterValueById(9), 0.25f);
  // Another effect's form, or one cut before its exact values, sets none of them.
  std::vector<int32_t> other(words, words + len);
  other[1] = 25;
  SparseEffect c;
  ASSERT_EQ(c.LoadParametersFromBuffer(other.data(), len), 0);
  EXPECT_EQ(c.GetParameterValueById(9), 0.0f);
  // The first word still says 16 but only 15 words are given, so the value of id 9 is missing. The
  // load answers 0 all the same and leaves the default.
  ASSERT_EQ(c.LoadParametersFromBuffer(words, len - 1), 0);
  EXPECT_EQ(c.GetParameterValueById(9), 0.0f);
}

class ExtraEffect : public CountingEffect {
 public:
  const void* GetExtraData(int32_t* length) override {
    *length = 5;
    return "hello";
  }
  // Keeps exactly the bytes it is handed. The 5 bytes fill two words, so a load that passed the
  // padded 8 would not compare equal to "hello".
  int SetExtraData(const void* data, int32_t length, int) override {
    received.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    return 0;
  }
  std::string received;
};

TEST(Parameters, CompactFormExtraDataIsBoundedByWhatWasRead) {
  ExtraEffect a, b;
  int32_t len = 0;
  const int32_t* words = a.SaveParametersToBuffer(&len);
  // Six is the five head words and the extra data's length word; 5 bytes round up to 2 words.
  EXPECT_EQ(len, 2 * 3 + 6 + 2);
  ASSERT_EQ(b.LoadParametersFromBuffer(words, len), 0);
  EXPECT_EQ(b.received, "hello");
  // A damaged length word must not make the load read past the array.
  std::vector<int32_t> bad(words, words + len);
  // Index 11, behind the head and the three pairs, is the extra data's length in bytes.
  bad[5 + 6] = 1 << 30;
  ExtraEffect c;
  EXPECT_EQ(c.LoadParametersFromBuffer(bad.data(), len), 0);
  EXPECT_EQ(c.received, "");
  bad[0] = 1 << 20;  // a total that claims more than there is
  EXPECT_EQ(c.LoadParametersFromBuffer(bad.data(), len), 0);
  EXPECT_EQ(c.received, "");
  EXPECT_EQ(c.LoadParametersFromBuffer(nullptr), -3);
  // Four words are less than the head alone, which gives -2; a null array gives -3.
  const int32_t tiny[] = {4, 24, 0, 0};
  EXPECT_EQ(c.LoadParametersFromBuffer(tiny, 4), -2);
}

TEST(Parameters, BufferParameters) {
  DeclaringEffect e;
  const float def[3] = {1, 2, 3};
  EXPECT_EQ(e.AddBufferParameter(7, "curve", 4, def, 3, 0), 0);
  // A second declaration under a used id answers 9 and leaves the first buffer at its 4 floats, 16
  // bytes.
  EXPECT_EQ(e.AddBufferParameter(7, "again", 2, nullptr, 0, 0), 9);
  EXPECT_EQ(e.GetBufferParameterSize(7), 16);
  EXPECT_EQ(e.GetBufferParameterSize(8), -1);
  float out[4] = {};
  EXPECT_EQ(e.ReadBufferParameter(out, 7, 16), 16);
  EXPECT_EQ(out[2], 3.0f);
  // Three defaults for four floats: the rest is zero.
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_TRUE(e.BufferHasSignal(7));
  CAudioParameterBuffer* b = e.GetParameterBuffer(7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetKind(), 2);
  EXPECT_EQ(b->GetUseCount(), 1);
  b->Release();
  // One release more than was taken leaves the count at 0, not below.
  b->Release();
  EXPECT_EQ(b->GetUseCount(), 0);

  EXPECT_EQ(e.AddStringParameter(8, "name", 8, "abc", 4, 0x8), 0);
  CAudioParameterBuffer* s = e.GetParameterBuffer(8);
  EXPECT_EQ(s->Write("0123456789", 10, 0, 1, true, false), 10);  // replaced by 10 bytes
  EXPECT_EQ(s->Size(), 10);
  s->Release();
  // 13 characters and the terminating zero make 14 bytes; growing by 6 then gives 20.
  EXPECT_EQ(e.SetStringParameter("a longer name", 8, 0), 14);
  char text[32] = {};
  e.ReadBufferParameter(text, 8, 32);
  EXPECT_STREQ(text, "a longer name");
  EXPECT_EQ(e.GrowBufferParameter(8, 6), 20);
}

TEST(Parameters, BufferLookUpsAllocateNothingAndKeepTheWalk) {
  // The playback thread reads prints and curves through these look-ups.
  DeclaringEffect e;
  const float def[3] = {1, 2, 3};
  ASSERT_EQ(e.AddBufferParameter(7, "curve", 4, def, 3, 0), 0);
  ASSERT_EQ(e.AddBufferParameter(9, "other", 4, def, 3, 0), 0);
  CAudioParameterBuffer* walking = e.BeginBufferIteration();
  ASSERT_NE(walking, nullptr);
  float out[4] = {};
  int32_t count = 0;
  // Created after the declarations and the start of the walk, so that it counts the look-ups
  // alone.
  DspAllocProbe probe;
  for (int i = 0; i < 100; ++i) {
    CAudioParameterBuffer* b = e.GetParameterBuffer(9);
    ASSERT_NE(b, nullptr);
    // Each successful look-up takes a use. Without this release the count checked after the loop
    // would be 101 instead of 1.
    b->Release();
    EXPECT_EQ(e.GetParameterBuffer(5), nullptr);
    EXPECT_EQ(e.GetBufferParameterSize(7), 16);
    EXPECT_EQ(e.ReadBufferParameter(out, 7, 16), 16);
    EXPECT_TRUE(e.BufferHasSignal(7));
    EXPECT_NE(e.GetBufferData(7, 4, &count), nullptr);
  }
  EXPECT_EQ(probe.Allocations(), 0u);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(e.GetParameterBuffer(9)->GetUseCount(), 1);
  // The walk started before the look-ups goes on where it stood.
  EXPECT_EQ(e.NextBuffer()->GetId(), 9);
  e.EndBufferIteration();
}

}  // namespace

namespace {

// Stands in for the engine side: its answers can be set, and the flags and bits it receives are
// gathered with OR, so later checks see the sum of earlier calls.
class EngineEffect : public CountingEffect {
 public:
  int CreateEngineInterface() override { return engineAvailable ? 0 : -1; }
  int UpdateEngine(uint32_t, uint32_t flags, uint32_t*) override {
    updatedFlags |= flags;
    return updateResult;
  }
  int CommitParameterChanges(uint32_t bits, uint32_t flags) override {
    committedBits |= bits;
    committedFlags |= flags;
    return 0;
  }
  bool engineAvailable = true;
  int updateResult = afx::kNotImplemented;
  uint32_t updatedFlags = 0, committedBits = 0, committedFlags = 0;
};

TEST(EngineChanges, ApplyQueueAndFlush) {
  EngineEffect e;
  EXPECT_EQ(e.ApplyParameterChanges(0), afx::kBadDefinition);
  e.engineAvailable = false;
  EXPECT_EQ(e.ApplyParameterChanges(0x4), afx::kWrongState);
  e.engineAvailable = true;
  // Not playing: the queued flags are flushed at once.
  EXPECT_EQ(e.ApplyParameterChanges(0x4), 0);
  // The update is called here too, but its kNotImplemented does not come back: when not playing
  // the call answers 0.
  EXPECT_EQ(e.updatedFlags, 0x4u);
  EXPECT_EQ(e.committedFlags, 0x4u);
  // Playing locally: the update's answer comes back and the flags wait.
  ASSERT_EQ(StartTestPlay(e), 0);
  EXPECT_EQ(e.ApplyParameterChanges(0x10), afx::kNotImplemented);
  uint32_t bits = 0, flags = 0;
  e.GetPendingChanges(&bits, &flags);
  EXPECT_EQ(flags, 0x10u);
  EXPECT_EQ(e.FlushParameterChanges(), 0);
  // 0x4 from the first flush and 0x10 from this one.
  EXPECT_EQ(e.committedFlags, 0x14u);
  EXPECT_EQ(e.FlushParameterChanges(), 0);  // nothing pending
  // Bits reach only an effect whose engine exists (it goes with local play).
  EXPECT_EQ(e.ApplyParameterChangeBits(0x1), afx::kNotImplemented);
  e.LocalPlayStop();
  EXPECT_EQ(e.FlushParameterChanges(), 0);
  EXPECT_EQ(e.ApplyParameterChangeBits(0), afx::kBadDefinition);
  EXPECT_EQ(e.ApplyParameterChangeBits(0x1), 0);
  e.GetPendingChanges(&bits, &flags);
  // Without an engine the call answers 0 but queues nothing, so a 0 does not mean that the bits
  // are waiting.
  EXPECT_EQ(bits, 0u);
  e.GlobalPlayStop();
}

}  // namespace
