/*
 * Exercises an effect chain from end to end: members are appended, inserted, replaced and removed,
 * sample blocks are run through them, and settings are saved, loaded and copied. The fixture gives
 * a test its own chain and test source; a play test sets the fill source and formats first, then
 * calls GlobalPlayStart, LocalPlayStart and Process in that order. Members created with new are
 * handed to the chain, which drops its reference when they leave, so several tests count destroyed
 * effects to prove ownership. The last tests cover a compound chain, removal during playback and
 * the lookup of stretch algorithm codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/chains/object_play_state.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "effects/declick/declick_chain.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/effect_memory.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "test_effects.h"

namespace {

// The registration runs while the program's globals are initialized, before a test starts. Id 81
// is the one GainEffect reports, so the chain can create such a member by itself when a search
// asks for a missing id.
const bool kGainRegistered = [] {
  RegisterAudioEffectConstructor(81, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    return new GainEffect(1.0f, s);
  });
  return true;
}();

// A chain fed by a test source, ready to play offline in one format.
class ChainFixture : public ::testing::Test {
 protected:
  // Leaves the chain one step short of playing: the caller still has to call LocalPlayStart, so a
  // test can add members first or check that this last step fails. Property 4 and property 5 get
  // the same format, so input and output samples have the same size.
  void Start(int format, uint32_t kind = 0x10) {
    desc_ = source_.Desc();
    ASSERT_EQ(chain_->SetFillSource(&desc_, 0, &TestSource::Fill), 0);
    chain_->SetProperty(4, format);
    chain_->SetProperty(5, format);
    const TAFXStreamInfo s = TestStream(kind);
    ASSERT_GE(chain_->GlobalPlayStart(&s), 0);
  }
  // Drops the reference obtained when the chain was created. A test that takes a further reference
  // to chain_ must release that one itself.
  void TearDown() override { chain_->Release(); }

  CAudioEffChain* chain_ = CreateAudioEffectChain(nullptr);
  TestSource source_;
  TAFXSourceDesc desc_;
};

TEST_F(ChainFixture, EmptyChainPassesItsInputThrough) {
  std::vector<int16_t> in(512);
  // The values run from -9000 to 511 * 37 - 9000 = 9907, so they fit in 16 bits without wrapping.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(i * 37 - 9000);
  source_.Set(in);
  Start(6);
  ASSERT_EQ(chain_->LocalPlayStart(0), 0);
  EXPECT_FALSE(chain_->HasAudibleSetting(0));
  EXPECT_FALSE(chain_->IsBypassed(1));
  // The buffer starts out filled with ones, so a Process call that wrote nothing would not pass
  // the comparison.
  std::vector<int16_t> out(512, 1);
  ASSERT_EQ(chain_->Process(reinterpret_cast<uint8_t*>(out.data()), 1024, nullptr, nullptr), 0);
  EXPECT_EQ(out, in);
}

class GainChain : public ChainFixture, public ::testing::WithParamInterface<int> {};

// Float and 16-bit stereo: three members give the product of their gains.
TEST_P(GainChain, ProcessesAsTheProductOfTheGains) {
  const int format = GetParam();
  const bool isFloat = format == 7;
  constexpr int kValues = 2048;
  std::vector<float> sine(kValues);
  std::vector<int16_t> sine16(kValues);
  for (int i = 0; i < kValues; ++i) {
    sine[i] = static_cast<float>(std::sin(i * 0.031));
    // Multiples of 8 keep each gain step exact in integers: 8 becomes 4, then 1, then 2, which is
    // 8 / 4. The peak is 8 * 4000 = 32000, still within 16 bits, so the test can ask for equality
    // rather than a tolerance.
    sine16[i] = static_cast<int16_t>(8 * std::lround(std::sin(i * 0.031) * 4000));
  }
  if (isFloat)
    source_.Set(sine);
  else
    source_.Set(sine16);
  for (float g : {0.5f, 0.25f, 2.0f}) ASSERT_EQ(chain_->AppendEffect(new GainEffect(g)), 0);
  Start(format);
  ASSERT_EQ(chain_->LocalPlayStart(0), 0);
  // Half the data per call: 1024 values, which is 2048 bytes as 16-bit samples and 4096 as floats.
  // The second block shows that the chain goes on reading where the first one ended.
  const int32_t bytes = kValues * (isFloat ? 4 : 2) / 2;  // two blocks
  std::vector<uint8_t> out(bytes);
  for (int block = 0; block < 2; ++block) {
    ASSERT_EQ(chain_->Process(out.data(), bytes, nullptr, nullptr), 0);
    const int first = block * kValues / 2;
    for (int i = 0; i < kValues / 2; ++i) {
      if (isFloat)
        ASSERT_EQ(reinterpret_cast<float*>(out.data())[i], sine[first + i] * 0.25f) << i;
      else
        ASSERT_EQ(reinterpret_cast<int16_t*>(out.data())[i], sine16[first + i] / 4) << i;
    }
  }
  // The chain runs without taking memory per block.
  const uint64_t before = EffectAllocationCount();
  // The two blocks above have already run, so buffers made on first use are not counted; only
  // memory taken for a later block would raise the counter.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(chain_->Process(out.data(), bytes, nullptr, nullptr), 0);
  EXPECT_EQ(EffectAllocationCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, GainChain, ::testing::Values(6, 7),
                         [](const auto& i) { return i.param == 7 ? std::string("Float") : std::string("Short"); });

// In real time the chain takes the blocks into its FIFO and its members
// pull them from there.
TEST_F(ChainFixture, RealTimeBlocksPassThroughTheMembers) {
  // The gains multiply to 2. The largest input is 2 * 1000 + 2 * 511 = 3022, so the doubled value
  // stays far from the 16-bit limit.
  for (float g : {0.5f, 4.0f}) ASSERT_EQ(chain_->AppendEffect(new GainEffect(g)), 0);
  chain_->SetProperty(4, 6);
  chain_->SetProperty(5, 6);
  // Start is not used here because no fill source is wanted: the blocks handed to ProcessAsynch
  // are themselves the input.
  TAFXStreamInfo s = TestStream(0x80, 1024);
  s.latencyCompensation = 1;
  s.format = 6;
  ASSERT_GE(chain_->GlobalPlayStart(&s), 0);
  ASSERT_EQ(chain_->LocalPlayStart(0), 0);
  for (int block = 0; block < 3; ++block) {
    std::vector<int16_t> data(512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(block * 1000 + 2 * i);
    // ProcessAsynch writes its result over the block it was given, so the input has to be kept for
    // the comparison.
    const std::vector<int16_t> in = data;
    ASSERT_EQ(chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(data.data()), 1024, 1024, nullptr, nullptr, nullptr),
              1024);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], in[i] * 2) << block << " " << i;
  }
}

TEST_F(ChainFixture, AFailedMemberStartRollsTheOthersBack) {
  auto* good = new GainEffect();
  auto* bad = new GainEffect();
  bad->startResult = afx::kWrongState;
  ASSERT_EQ(chain_->AppendEffect(good), 0);
  ASSERT_EQ(chain_->AppendEffect(bad), 0);
  Start(6);
  // The good member comes first in the chain and the bad one refuses its start. The error must
  // reach the caller, and no one may be left marked as playing, neither the good member nor the
  // chain.
  EXPECT_EQ(chain_->LocalPlayStart(0), afx::kWrongState);
  EXPECT_FALSE(good->HasFlag(EFFECT_LOCAL_PLAYING));
  EXPECT_FALSE(bad->HasFlag(EFFECT_LOCAL_PLAYING));
  EXPECT_FALSE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
  // The stop of the chain dropped its source and formats; a new start
  // brings them again.
  bad->startResult = 0;
  ASSERT_EQ(chain_->SetFillSource(&desc_, 0, &TestSource::Fill), 0);
  chain_->SetProperty(4, 6);
  chain_->SetProperty(5, 6);
  EXPECT_EQ(chain_->LocalPlayStart(0), 0);
  EXPECT_TRUE(good->HasFlag(EFFECT_LOCAL_PLAYING));
}

TEST_F(ChainFixture, InsertionTakesOverTheReference) {
  Start(6);
  ASSERT_EQ(chain_->LocalPlayStart(0), 0);
  // The counter is static and also moves in other tests, so only differences from this starting
  // value mean something.
  const int destroyed = GainEffect::destroyed;
  auto* bad = new GainEffect();
  bad->startResult = afx::kWrongState;
  // The chain is already playing, so insertion also starts the new member. When that start fails,
  // the chain releases the member it was given, and the caller must not touch bad afterwards.
  EXPECT_EQ(chain_->InsertEffect(bad, nullptr, true, nullptr), afx::kWrongState);
  EXPECT_EQ(GainEffect::destroyed, destroyed + 1);  // released on failure
  EXPECT_EQ(chain_->GetMemberCount(), 0);
  EXPECT_EQ(chain_->InsertEffect(nullptr, nullptr, true, nullptr), afx::kNoMemory);

  auto* a = new GainEffect();
  auto* b = new GainEffect();
  ASSERT_EQ(chain_->InsertEffect(a, nullptr, true, nullptr), 0);
  ASSERT_EQ(chain_->InsertEffect(b, a, false, nullptr), 0);  // before a
  EXPECT_EQ(chain_->MemberAt(0), b);
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_TRUE(a->HasFlag(EFFECT_LOCAL_PLAYING));  // started on the way in

  // This effect lives on the stack and belongs to no chain. The refused calls must leave its
  // reference count alone, since a release to zero would destroy an object that was not made with
  // new.
  GainEffect outsider;
  EXPECT_EQ(chain_->RemoveEffect(&outsider, true), afx::kNoMember);
  EXPECT_EQ(chain_->RemoveEffect(nullptr, true), afx::kBadDefinition);
  auto* c = new GainEffect();
  // Unlike a failed insertion, a replacement whose old member is not found leaves the new effect
  // with the caller. That is why c is still valid for the second try below.
  EXPECT_EQ(chain_->ReplaceEffect(&outsider, c, true, true), nullptr);
  EXPECT_EQ(chain_->GetMemberCount(), 2);
  EXPECT_EQ(chain_->ReplaceEffect(a, c, true, true), c);
  EXPECT_EQ(chain_->MemberAt(1), c);
  EXPECT_EQ(GainEffect::destroyed, destroyed + 2);  // a went
  EXPECT_EQ(chain_->RemoveEffect(b, true), 0);
  EXPECT_EQ(GainEffect::destroyed, destroyed + 3);
}

TEST_F(ChainFixture, SearchWithAnIdListCreatesTheMissingMember) {
  const int32_t ids[] = {81};
  ASSERT_EQ(chain_->SetIdList(ids, 1), 0);
  // With flag 0x40 the search only looks at existing members. With 0 it may also create a member
  // whose id is in the list, as the next search does.
  EXPECT_EQ(chain_->FindEffect(81, 0x40), nullptr);
  EXPECT_EQ(chain_->GetMemberCount(), 0);
  CAudioEffect* made = chain_->FindEffect(81, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetEffectId(), 81);
  EXPECT_EQ(chain_->GetMemberCount(), 1);
  EXPECT_EQ(chain_->FindEffect(81, 0), made);  // found, not made again
  // The empty list is refused with an error, yet the stored list is gone afterwards, so id 81 is
  // no longer found in it.
  EXPECT_EQ(chain_->SetIdList(nullptr, 0), afx::kBadDefinition);
  EXPECT_EQ(chain_->FindIdInList(81), -1);
}

TEST_F(ChainFixture, EditCopiesInAChain) {
  auto* original = new GainEffect(0.5f);
  ASSERT_EQ(chain_->AppendEffect(original), 0);
  GainEffect outsider;
  EXPECT_EQ(outsider.BeginEditCopyInChain(chain_, false), nullptr);  // no member
  EXPECT_EQ(original->BeginEditCopyInChain(nullptr, false), nullptr);

  CAudioEffect* copy = original->BeginEditCopyInChain(chain_, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(chain_->MemberAt(0), copy);
  EXPECT_TRUE(copy->HasEditCopy());
  // Cancelling puts the original back in the position the copy held and returns it, with the chain
  // again holding the single reference.
  EXPECT_EQ(copy->CancelEditCopy(nullptr), original);
  EXPECT_EQ(chain_->MemberAt(0), original);
  EXPECT_EQ(original->GetRefCount(), 1);

  const int destroyed = GainEffect::destroyed;
  copy = original->BeginEditCopyInChain(chain_, true);
  ASSERT_NE(copy, nullptr);
  // Committing releases the original, so the pointer named original is dead from here on and only
  // copy may be used.
  EXPECT_EQ(copy->CommitEditCopy(), 0);  // the untouched effect goes
  EXPECT_EQ(GainEffect::destroyed, destroyed + 1);
  EXPECT_EQ(chain_->MemberAt(0), copy);
  EXPECT_EQ(copy->GetRefCount(), 1);
}

TEST_F(ChainFixture, CompactFormCarriesTheMembers) {
  auto* a = new CountingEffect();
  a->SetId(24);
  a->SetParameterValueById(0, 4.0f);
  ASSERT_EQ(chain_->AppendEffect(a), 0);
  ASSERT_EQ(chain_->AppendEffect(new GainEffect()), 0);
  int32_t length = 0;
  const int32_t* form = chain_->SaveParametersToBuffer(&length);
  ASSERT_NE(form, nullptr);
  // The first word holds the total length in words, the second the form's id, which is 1 here, and
  // the fourth the member count. The fifth enters the length check: the whole form is that value
  // plus 7 words.
  EXPECT_EQ(form[0], length);
  EXPECT_EQ(form[1], 1);
  EXPECT_EQ(form[3], 2);
  EXPECT_EQ(length, 2 + form[4] + 5);
  // The test's own copy of the words is what it alters below, one word or one cut at a time, while
  // the chain's form stays as it was.
  const std::vector<int32_t> words(form, form + length);

  CAudioEffChain* other = CreateAudioEffectChain(nullptr);
  ASSERT_EQ(other->AppendEffect(new GainEffect()), 0);
  EXPECT_GE(other->LoadParametersFromBuffer(words.data(), length), 0);
  ASSERT_EQ(other->GetMemberCount(), 3);  // appended after the existing one
  EXPECT_EQ(other->MemberAt(1)->GetEffectId(), 24);
  EXPECT_NEAR(other->MemberAt(1)->GetParameterValueById(0), 4.0f, 1e-4f);
  // Addressed through the chain: member id 24, first occurrence.
  EXPECT_NEAR(other->GetParameterValueById(0, nullptr, 24, 0), 4.0f, 1e-4f);
  other->SetParameterValueById(0, 6.0f, true, true, 24, 0);
  EXPECT_FLOAT_EQ(other->MemberAt(1)->GetParameterValueById(0), 6.0f);
  EXPECT_EQ(other->GetParameterCount(99, 0), 0);
  EXPECT_EQ(other->LoadParametersFromBuffer(nullptr, 0), afx::kBadArgument);
  std::vector<int32_t> wrongId = words;
  wrongId[1] = 5;
  EXPECT_EQ(other->LoadParametersFromBuffer(wrongId.data(), length), afx::kNoMemory);
  std::vector<int32_t> cut(words.begin(), words.end() - 3);
  // The length word is set to match the shortened buffer, so the load gets past the first member
  // and fails on the second, whose block is three words short. Members already loaded are not
  // taken back.
  cut[0] = static_cast<int32_t>(cut.size());
  CAudioEffChain* third = CreateAudioEffectChain(nullptr);
  EXPECT_EQ(third->LoadParametersFromBuffer(cut.data(), static_cast<int32_t>(cut.size())), afx::kNoMemory);
  EXPECT_EQ(third->GetMemberCount(), 1);  // the first block was whole
  third->Release();
  other->Release();
}

TEST_F(ChainFixture, DeepCopiesAndIdLists) {
  ASSERT_EQ(chain_->AppendEffect(new GainEffect(0.5f)), 0);
  auto* counting = new CountingEffect();
  counting->SetId(24);
  counting->SetParameterValueById(0, 3.0f);
  ASSERT_EQ(chain_->AppendEffect(counting), 0);
  // Flag 0x4 asks for a deep copy: the members are new objects with the same parameter values, so
  // trimming the copy below leaves chain_ as it was.
  CAudioEffect* copy = chain_->Duplicate(0x4);
  ASSERT_NE(copy, nullptr);
  auto* copied = dynamic_cast<CAudioEffChain*>(copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->GetMemberCount(), 2);
  EXPECT_NE(copied->MemberAt(1), counting);
  EXPECT_FLOAT_EQ(copied->MemberAt(1)->GetParameterValueById(0), 3.0f);
  // Only ids of the list stay.
  const int32_t keep[] = {81};
  EXPECT_EQ(copied->SetEffectIds(keep, 1), 1);
  ASSERT_EQ(copied->GetMemberCount(), 1);
  EXPECT_EQ(copied->MemberAt(0)->GetEffectId(), 81);
  EXPECT_EQ(copied->SetEffectIds(nullptr, 0), 0);  // no stored list
  copy->Release();
  // Without the flag no copy is made; the same chain comes back with one more reference, which the
  // release below balances before TearDown drops the last.
  EXPECT_EQ(chain_->Duplicate(0), chain_);  // a shared reference
  chain_->Release();
}

TEST_F(ChainFixture, RemoveAllKeepsTheTempoMember) {
  ASSERT_EQ(chain_->AppendEffect(new CTempoPitchEff(nullptr)), 0);
  ASSERT_EQ(chain_->AppendEffect(new GainEffect()), 0);
  ASSERT_EQ(chain_->AppendEffect(new GainEffect()), 0);
  EXPECT_EQ(chain_->RemoveAllEffects(true), 0);
  ASSERT_EQ(chain_->GetMemberCount(), 1);
  EXPECT_EQ(chain_->MemberAt(0)->GetEffectId(), 148);
}

TEST(CompoundChain, CountsOnceAndPassesFormatsToItsMembers) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  auto* compound = new CDeclickDecrackChain(nullptr);
  ASSERT_EQ(chain->AppendEffect(compound), 0);
  // With flag 0x80 the compound itself answers for the id. Without it the search goes inside and
  // returns the declicker it holds.
  EXPECT_EQ(chain->FindEffect(212, 0x80), compound);
  EXPECT_EQ(chain->FindEffect(212, 0), compound->Declicker());
  EXPECT_EQ(compound->FindNextEffect(222, 0x80), nullptr);
  compound->SetProperty(5, 7);
  EXPECT_EQ(compound->Declicker()->GetOutputFormat(), 7);
  EXPECT_EQ(compound->Decrackler()->GetOutputFormat(), 7);
  // On itself, but both members off: not on.
  EXPECT_FALSE(compound->IsOn(0));
  // One active member is enough: the compound counts as on when it is on itself and at least one
  // of its members is too.
  compound->Decrackler()->SetOn(true);
  EXPECT_TRUE(compound->IsOn(0));
  chain->Release();
}

// Members go while another thread plays the chain: a removed member must
// stay alive until the block that uses it is done.
TEST_F(ChainFixture, MembersRemovedWhilePlayingAreReleasedSafely) {
  source_.Set(std::vector<int16_t>(64, 100));
  ASSERT_EQ(chain_->AppendEffect(new GainEffect(0.5f)), 0);
  Start(6);
  ASSERT_EQ(chain_->LocalPlayStart(0), 0);
  std::atomic<bool> stop{false};
  // A failed ASSERT inside this lambda returns from the lambda only, so it ends the player thread
  // while the main loop carries on.
  std::thread player([&] {
    std::vector<int16_t> out(256);
    while (!stop.load()) {
      const int r = chain_->Process(reinterpret_cast<uint8_t*>(out.data()), 512, nullptr, nullptr);
      ASSERT_GE(r, 0);
    }
  });
  for (int i = 0; i < 300; ++i) {
    // The reference goes to the chain on append and is dropped on removal, possibly while the
    // player is inside a block that uses g. The yield gives that thread a chance to pick the
    // member up first.
    auto* g = new GainEffect(1.0f);
    ASSERT_EQ(chain_->AppendEffect(g), 0);
    std::this_thread::yield();
    ASSERT_EQ(chain_->RemoveEffect(g, true), 0);
    if (i % 50 == 0) {
      // By now g has been taken out again, so position 0 holds the only member. It is exchanged
      // six times in all, at i = 0, 50 and so on up to 250.
      CAudioEffect* first = chain_->MemberAt(0);
      ASSERT_NE(first, nullptr);
      ASSERT_NE(chain_->ReplaceEffect(first, new GainEffect(0.5f), true, true), nullptr);
    }
  }
  stop = true;
  player.join();
  EXPECT_EQ(chain_->GetMemberCount(), 1);
}

}  // namespace

namespace {

TEST(StretchTable, CodesBitsAndOptions) {
  // A word without mode bits gives code 8, and accordingly code 8 has no mode bit of its own
  // below.
  EXPECT_EQ(GetStretchModeAlgorithmOfWord(0), 8);
  EXPECT_EQ(GetStretchModeAlgorithmOfWord(0x20 | 0x80), 128);
  EXPECT_EQ(GetStretchModeAlgorithmOfWord(0x10 | 0x10000), 16);
  EXPECT_EQ(StretchAlgorithmModeBit(8), 0u);
  EXPECT_EQ(StretchAlgorithmModeBit(2048), 0x10000000u);
  int32_t group = -1, option = -1, variant = -1, code = 0;
  EXPECT_FALSE(GetStretchAlgorithmOption(2048, &group, &option, &variant));
  EXPECT_TRUE(GetStretchAlgorithmOption(512, &group, &option, &variant));
  EXPECT_EQ(option, 2);
  // The return value tells whether an option was found, and the code comes back through the
  // pointer. Option 9 of group 0 does not exist, so the last call returns 0.
  EXPECT_EQ(FindStretchAlgorithmByOption(1, 0, 1, &code), 1);
  EXPECT_EQ(code, 128);
  EXPECT_EQ(FindStretchAlgorithmByOption(0, 4, 0, &code), 1);
  EXPECT_EQ(code, 16);
  EXPECT_EQ(FindStretchAlgorithmByOption(0, 9, 0, &code), 0);
}

}  // namespace
