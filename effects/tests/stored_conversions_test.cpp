// What a read of stored chains does beyond copying values: buffers that grew
// after the effect was made, effects replaced by newer ones, oversized
// spectral buffers, and the value conversions for records of older versions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/framework_effects.h"
#include "effects/resample/resample_effect.h"
#include "effects/stored/stored_chains.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/tempo_container.h"
#include "engine/core/runtime.h"

using namespace rx::effects;
using rx::projectfile::GetU32;
using rx::projectfile::PutU32;
using rx::projectfile::RiffChunk;
using rx::projectfile::RiffReader;
using rx::projectfile::RiffWriter;

namespace {

// A plain effect of any id with the parameters a test names, each ranging
// from -100 to 100.
class IdEffect : public CAudioEffect {
 public:
  // Every parameter starts at 0 in the middle of its range, so a value other than 0 after a read
  // must have come from the record or from a conversion.
  IdEffect(AudioEffectId id, std::initializer_list<int32_t> params, const TAFXStreamInfo* s = nullptr)
      : CAudioEffect(0, 0x3, s) {
    SetEffectIdField(id);
    for (int32_t p : params) AddParameter(p, "p", -100.0f, 100.0f, 0.0f, 0);
  }
  // A float buffer that starts without data, as noise prints do.
  void AddEmptyBuffer(int32_t id) { AddBufferParameter(id, "spectrum", 0, nullptr, 0, 0); }
};

// A compound chain that answers its own id and holds one denoiser.
class TestCompound : public CCompoundEffChain {
 public:
  // The member takes the id three below the chain's own: a chain made as 353 holds a denoiser 350,
  // which the spectral buffer test looks up by that number. Its buffer 12 has no data until a test
  // writes some.
  TestCompound(AudioEffectId id, const TAFXStreamInfo* s) : CCompoundEffChain(id, 0, 0x3, s), id_(id) {
    auto* denoiser = new IdEffect(id - 3, {0}, s);
    denoiser->AddEmptyBuffer(12);
    AppendEffect(denoiser);
  }
  AudioEffectId GetEffectId(int = 0) override { return id_; }

 private:
  AudioEffectId id_;
};

CAudioEffect* MakeWithEmptyBuffer(AudioEffectId id, const TAFXStreamInfo* s) {
  auto* e = new IdEffect(id, {0, 1}, s);
  e->AddEmptyBuffer(11);
  return e;
}
CAudioEffect* MakePlain(AudioEffectId id, const TAFXStreamInfo* s) { return new IdEffect(id, {0, 1}, s); }
CAudioEffect* MakeEnhancer(AudioEffectId id, const TAFXStreamInfo* s) { return new IdEffect(id, {0, 1, 2, 3, 4, 5}, s); }
// Ids 13 to 39 are the six parameters that receive the values of a replaced enhancer; 7 is there
// so that a test can see what the replacement leaves in it.
CAudioEffect* MakeMultiband(AudioEffectId id, const TAFXStreamInfo* s) {
  return new IdEffect(id, {7, 13, 27, 30, 33, 36, 39}, s);
}
CAudioEffect* MakeCompound(AudioEffectId id, const TAFXStreamInfo* s) { return new TestCompound(id, s); }
CAudioEffect* MakeBrilliance(AudioEffectId id, const TAFXStreamInfo* s) {
  auto* e = new IdEffect(id, {}, s);
  // The present scale of parameter 7.
  e->AddParameter(7, "mode", 0.0f, 30.0f, 18.0f, 0);
  return e;
}

// Registers constructors for the scope of a test.
class Registered {
 public:
  Registered(std::initializer_list<std::pair<AudioEffectId, AudioEffectConstructor>> list) : list_(list) {
    for (auto& [id, make] : list_) {
      // The earlier binding has to be looked up before the new one is registered, since
      // registering replaces what the lookup would find.
      previous_.emplace_back(id, FindAudioEffectConstructor(id));
      RegisterAudioEffectConstructor(id, make);
    }
  }
  // Puts back what other tests bound, so the order of tests does not matter.
  ~Registered() {
    // Restoring runs backwards so that an id listed twice ends with the binding it had before the
    // first of the two.
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) RegisterAudioEffectConstructor(it->first, it->second);
  }

 private:
  std::vector<std::pair<AudioEffectId, AudioEffectConstructor>> list_;
  std::vector<std::pair<AudioEffectId, AudioEffectConstructor>> previous_;
};

RiffChunk Parse(const std::string& bytes) {
  RiffReader r(bytes);
  RiffChunk c;
  // The ASSERT macros return without a value, so a helper that returns something can only use
  // EXPECT. After a failure here the caller still gets a chunk, left as it was constructed.
  EXPECT_TRUE(r.Next(&c));
  return c;
}

// The position of a chain in the vector is also its slot in the array that a later read fills. The
// chains stay with the caller, who releases them after the call.
std::string Write(std::vector<CAudioEffect*> chains) {
  RiffWriter w;
  EXPECT_TRUE(WriteEffectChainsRiff(&w, chains.data(), static_cast<int>(chains.size()), false));
  return w.Take();
}

// Sets the version of every stored record of an effect id.
void SetRecordVersion(std::string* bytes, AudioEffectId id, uint32_t version) {
  // The search runs over the raw bytes and ignores nesting, so records of members deep inside
  // inner chains are patched as well. Stepping on by 4 moves past the tag just found.
  for (size_t at = bytes->find("FXHD"); at != std::string::npos; at = bytes->find("FXHD", at + 4)) {
    // The record's words begin 8 bytes after the tag, behind the tag itself and the chunk size.
    // The version is the first word and the effect id the fourth, at byte 12.
    auto* words = reinterpret_cast<uint8_t*>(bytes->data()) + at + 8;
    // Bit 0x10000000 can be set in the stored id word and is masked off, so a record matches with
    // or without it. The version is overwritten in place, which leaves all chunk sizes valid.
    if ((GetU32(words + 12) & ~0x10000000u) == static_cast<uint32_t>(id)) PutU32(words, version);
  }
}

CAudioEffChain* NewChain() { return CreateAudioEffectChain(nullptr); }

// The result is a copy, so it stays usable after the effect is gone. A missing buffer and one
// without data both give an empty vector.
std::vector<float> BufferFloats(CAudioEffect* e, int32_t id) {
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  if (!b) return {};
  std::vector<float> out(static_cast<size_t>(b->Size()) / 4);
  if (!out.empty()) std::memcpy(out.data(), b->Data(), out.size() * 4);
  // GetParameterBuffer hands out a reference that the caller has to give back, unlike the buffers
  // met while iterating, which are not released.
  b->Release();
  return out;
}

// A failed ASSERT leaves only this helper; the test that called it runs on with the buffer
// unfilled.
void SetBufferFloats(CAudioEffect* e, int32_t id, const std::vector<float>& values) {
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  ASSERT_NE(b, nullptr);
  const auto bytes = static_cast<int32_t>(values.size() * 4);
  // The buffers made by AddEmptyBuffer have size zero, so this write has to grow them. Getting the
  // full byte count back shows that it did.
  ASSERT_EQ(b->Write(values.data(), bytes, 0, 1, true, false), bytes);
  b->Release();
}

// The values run 1.0, 1.5, 2.0, 2.5 and so on. Floats hold these halves exactly, so results can be
// compared with ==, and since none is zero, a zeroed stretch would show.
std::vector<float> Ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i) * 0.5f + 1.0f;
  return v;
}

// If the log does not exist, the result is an empty string, so a search in it fails and the
// expectation reports it.
std::string ReadCrashLog() {
  std::ifstream in(rx::CrashLogPath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The settings of two effects agree: id, every stored value, every stored
// buffer and, for chains, every member in order.
void ExpectSameSettings(CAudioEffect* a, CAudioEffect* b, const std::string& where) {
  // The first argument sets the standard: its parameters, buffers and members are walked and
  // looked for in the second. The path in the messages grows by one id per level, so a failure
  // names the nested member it belongs to.
  ASSERT_NE(b, nullptr) << where;
  ASSERT_EQ(a->GetEffectId(), b->GetEffectId()) << where;
  const std::string here = where + "/" + std::to_string(a->GetEffectId());
  ASSERT_EQ(a->GetParameterCount(), b->GetParameterCount()) << here;
  for (int i = 0; i < a->GetParameterCount(); ++i) {
    const CAudioParameter* p = a->ParameterAt(i);
    // Values that are not stored are skipped, because a read cannot bring them back. Parameters
    // are paired by position, which is why the counts have to agree first.
    if (p && p->IsStored()) {
      EXPECT_EQ(p->GetValue(), b->ParameterAt(i)->GetValue()) << here << " parameter " << i;
    }
  }
  // The iteration keeps its place inside the effect and has to be closed with EndBufferIteration.
  // The other effect's buffers are fetched by id, so their order may differ.
  for (CAudioParameterBuffer* buffer = a->BeginBufferIteration(); buffer; buffer = a->NextBuffer()) {
    if (!buffer->IsStored()) continue;
    CAudioParameterBuffer* other = b->GetParameterBuffer(buffer->GetId());
    ASSERT_NE(other, nullptr) << here;
    ASSERT_EQ(other->Size(), buffer->Size()) << here << " buffer " << buffer->GetId();
    if (buffer->Size() > 0) {
      EXPECT_EQ(std::memcmp(other->Data(), buffer->Data(), static_cast<size_t>(buffer->Size())), 0) << here;
    }
    other->Release();
  }
  a->EndBufferIteration();
  auto* ca = dynamic_cast<CAudioEffChain*>(a);
  auto* cb = dynamic_cast<CAudioEffChain*>(b);
  // Either both effects are chains or neither is; without this check a chain read back as a plain
  // effect would pass, its members never compared.
  ASSERT_EQ(ca == nullptr, cb == nullptr) << here;
  if (!ca) return;
  ASSERT_EQ(ca->GetMemberCount(), cb->GetMemberCount()) << here;
  for (int i = 0; i < ca->GetMemberCount(); ++i) ExpectSameSettings(ca->MemberAt(i), cb->MemberAt(i), here);
}

// Gives every stored value a setting of its own and every buffer grown data.
void Edit(CAudioEffect* e, int seed) {
  for (int i = 0; i < e->GetParameterCount(); ++i) {
    float lo = 0, hi = 0;
    // Stored chains load the tempo/pitch and resample automation switch off.
    const AudioEffectId eid = e->GetEffectId();
    if ((eid == 148 || eid == 149) && e->ParameterIdAt(i) == 17) continue;
    // The setting lies between 25% and 74% of the range, so it never touches a limit. With seed
    // 150 and i = 3 the share is 0.25 + 0.03 = 0.28, which is -44 in a range of -100 to 100.
    // Parameters with no range or an empty one keep their value.
    if (e->GetParameterRange(i, &lo, &hi, nullptr) && hi > lo)
      e->SetParameterValue(i, lo + (hi - lo) * (0.25f + 0.01f * static_cast<float>((seed + i) % 50)), false, true);
  }
  // The buffers are collected first and written only after the iteration is closed, so none of
  // them grows while the effect is still being walked.
  std::vector<CAudioParameterBuffer*> buffers;
  for (CAudioParameterBuffer* b = e->BeginBufferIteration(); b; b = e->NextBuffer()) buffers.push_back(b);
  e->EndBufferIteration();
  for (CAudioParameterBuffer* b : buffers) {
    // The extra 64 bytes make every buffer larger than the effect created it, and give data even
    // to one that was empty.
    std::vector<uint8_t> data(static_cast<size_t>(b->Size()) + 64);
    // The bytes count upwards from seed * 31, modulo 256. Seed 81 gives 2511, so the buffer starts
    // with 207, 208, 209.
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(seed * 31 + k);
    b->Write(data.data(), static_cast<int32_t>(data.size()), 0, 1, true, false);
  }
  if (auto* chain = dynamic_cast<CAudioEffChain*>(e)) {
    // Each member gets a seed of its own, so two members of the same kind differ and swapped ones
    // would be noticed. From seed 150 the first two members get 157 and 164.
    for (int i = 0; i < chain->GetMemberCount(); ++i) Edit(chain->MemberAt(i), seed + 7 * (i + 1));
  }
}

TEST(StoredBuffers, AGrownBufferAndAnEmptyOneKeepTheirChain) {
  Registered reg{{81, MakeWithEmptyBuffer}, {53, MakePlain}};
  CAudioEffChain* chain = NewChain();
  CAudioEffect* grown = CreateAudioEffect(81);
  const std::vector<float> print = Ramp(1000);
  SetBufferFloats(grown, 11, print);
  // The chain takes over the caller's reference, so an appended effect is not released separately;
  // releasing the chain is enough.
  chain->AppendEffect(grown);
  chain->AppendEffect(CreateAudioEffect(81));  // its buffer never grew
  CAudioEffect* last = CreateAudioEffect(53);
  // This value sits behind the empty buffer in the stored bytes. It comes back as 42 only if the
  // reader finds the right place to go on after a buffer without data.
  last->SetParameterValueById(1, 42.0f);
  chain->AppendEffect(last);

  CAudioEffect* out[1] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(Write({chain})), out, 1, nullptr));
  auto* read = dynamic_cast<CAudioEffChain*>(out[0]);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetMemberCount(), 3) << "no member is lost behind the empty buffer";
  EXPECT_EQ(BufferFloats(read->MemberAt(0), 11), print);
  EXPECT_TRUE(BufferFloats(read->MemberAt(1), 11).empty());
  EXPECT_FLOAT_EQ(read->MemberAt(2)->GetParameterValueById(1), 42.0f);
  out[0]->Release();
  chain->Release();
}

TEST(StoredBuffers, EveryEffectTheFactoryMakesRoundTripsWithGrownBuffers) {
  // The concrete effects register themselves; these stand for the kinds a
  // program run has: buffers made empty, plain values, a compound chain.
  Registered reg{{81, MakeWithEmptyBuffer}, {53, MakePlain}, {353, MakeCompound}, {235, MakeMultiband}};
  TAFXStreamInfo info;
  info.flags = 16;
  CAudioEffChain* chain = NewChain();
  int members = 0;
  std::vector<CAudioEffect*> compounds;
  // Ids for which the factory makes nothing are passed over. The id doubles as the seed, so
  // neighbouring effects get different settings.
  for (AudioEffectId id = 0; id < 1024; ++id) {
    CAudioEffect* e = CreateAudioEffect(id, &info, kFactoryAllowFacades);
    if (!e) continue;
    if (e->HasCapability(0x2000)) {  // internal effects are never stored
      e->Release();
      continue;
    }
    Edit(e, id);
    // A loose facade appended behind a compound goes into that compound;
    // the compounds come last so that every facade stays a member of its own.
    if (e->GetEffectClass() == AFX_CLASS_COMPOUND) {
      compounds.push_back(e);
      continue;
    }
    ASSERT_GE(chain->AppendEffect(e), 0) << id;
    ++members;
  }
  for (CAudioEffect* e : compounds) {
    ASSERT_GE(chain->AppendEffect(e), 0) << e->GetEffectId();
    ++members;
  }
  // Without a lower limit the comparison would also succeed for a chain that stayed empty because
  // the factory made nothing.
  ASSERT_GT(members, 8);
  CAudioEffect* out[1] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(Write({chain})), out, 1, &info));
  ExpectSameSettings(chain, out[0], "");
  out[0]->Release();
  chain->Release();
}

// An object's tempo/pitch container makes its tempo and resample members
// when it is made; stored and read back, it holds each of them once, with
// the values they were stored with, and the active one stays the first.
TEST(StoredBuffers, TheTempoContainerReadsBackWithEachMemberOnce) {
  // The two register calls below replace global bindings, so the earlier ones are saved first. The
  // destructor puts them back even when an ASSERT leaves the test early.
  struct KeptConstructors {
    std::vector<std::pair<AudioEffectId, AudioEffectConstructor>> kept;
    ~KeptConstructors() {
      for (auto it = kept.rbegin(); it != kept.rend(); ++it) RegisterAudioEffectConstructor(it->first, it->second);
    }
  } keep;
  for (AudioEffectId id : {147, 149, 150, 156}) keep.kept.emplace_back(id, FindAudioEffectConstructor(id));
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  TAFXStreamInfo info;
  info.flags = 16;
  CAudioEffect* container = CreateAudioEffect(kTempoContainerId, &info, 0);
  ASSERT_NE(container, nullptr);
  auto* members = dynamic_cast<CAudioEffChain*>(container);
  ASSERT_NE(members, nullptr);
  // The container already holds both members before anything is read into it. A reader that
  // appended the stored members instead of filling these would end up with four, which the same
  // count after the read rules out.
  ASSERT_EQ(members->GetMemberCount(), 2) << "the tempo and the resample member";
  Edit(container, 150);
  CAudioEffChain* chain = NewChain();
  ASSERT_GE(chain->AppendEffect(container), 0);
  CAudioEffect* out[1] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(Write({chain})), out, 1, &info));
  auto* read = dynamic_cast<CAudioEffChain*>(out[0]);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetMemberCount(), 1);
  auto* readContainer = dynamic_cast<CAudioEffChain*>(read->MemberAt(0));
  ASSERT_NE(readContainer, nullptr);
  ASSERT_EQ(readContainer->GetMemberCount(), 2);
  EXPECT_EQ(readContainer->MemberAt(0)->GetEffectId(), static_cast<AudioEffectId>(kTempoPitchId));
  EXPECT_EQ(readContainer->MemberAt(1)->GetEffectId(), static_cast<AudioEffectId>(kResamplerId));
  ExpectSameSettings(chain, out[0], "");
  out[0]->Release();
  chain->Release();
}

TEST(StoredBuffers, ResizeKeepsTheLeadingContent) {
  IdEffect e(81, {});
  e.AddEmptyBuffer(11);
  SetBufferFloats(&e, 11, Ramp(10));
  CAudioParameterBuffer* b = e.GetParameterBuffer(11);
  // Sixteen bytes are four floats, so of the ten written only 1.0, 1.5, 2.0 and 2.5 may remain.
  ASSERT_TRUE(b->Resize(4 * 4));
  b->Release();
  EXPECT_EQ(BufferFloats(&e, 11), (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));
}

TEST(StoredConversions, OversizedSpectralBufferShrinksOnReadAndIsLoggedOnWrite) {
  Registered reg{{353, MakeCompound}};
  // A log left by an earlier run could already contain the expected lines, so it is deleted before
  // anything is written.
  std::remove(rx::CrashLogPath().c_str());
  CAudioEffChain* track = NewChain();
  CAudioEffect* compound = CreateAudioEffect(353);
  CAudioEffect* denoiser = compound->FindEffect(350, 64);
  ASSERT_NE(denoiser, nullptr);
  // The count has to lie above kSpectralBufferLimit, or there would be nothing to shrink. It also
  // appears literally in the expected log line, so both must change together.
  const std::vector<float> print = Ramp(40000);
  SetBufferFloats(denoiser, 12, print);
  track->AppendEffect(compound);
  // A track chain, the second of two: every chain read shrinks.
  CAudioEffChain* master = NewChain();
  const std::string bytes = Write({master, track});

  // The log is fetched before the chains are read back, so the entry cannot come from the read.
  const std::string log = ReadCrashLog();
  EXPECT_NE(log.find("Audio effect \"Denoiser\" [350]"), std::string::npos) << log;
  EXPECT_NE(log.find("--> To big fft size related buffer detected (\"spectrum\" [12] with 40000 elements)"),
            std::string::npos)
      << log;

  CAudioEffect* out[2] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 2, nullptr));
  auto* read = dynamic_cast<CAudioEffChain*>(out[1]);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetMemberCount(), 1);
  const std::vector<float> back = BufferFloats(read->MemberAt(0)->FindEffect(350, 64), 12);
  // Shrinking cuts off the end: the first kSpectralBufferLimit values have to come back unchanged.
  EXPECT_EQ(back, std::vector<float>(print.begin(), print.begin() + kSpectralBufferLimit));
  for (auto* e : out) e->Release();
  master->Release();
  track->Release();
}

TEST(StoredConversions, OldStereoEnhancerIsReplacedInEveryChain) {
  Registered reg{{171, MakeEnhancer}, {235, MakeMultiband}, {53, MakePlain}};
  CAudioEffChain* master = NewChain();
  CAudioEffChain* track = NewChain();
  CAudioEffect* inner = NewChain();
  CAudioEffect* enhancer = CreateAudioEffect(171);
  // The six values 10 to 15 all differ, so a value that lands on the wrong target parameter is
  // caught.
  for (int i = 0; i < 6; ++i) enhancer->SetParameterValueById(i, 10.0f + i);
  static_cast<CAudioEffChain*>(inner)->AppendEffect(enhancer);
  track->AppendEffect(CreateAudioEffect(53));
  track->AppendEffect(inner);  // nested one level deeper
  std::string bytes = Write({master, track});
  // Only the enhancer's record is made old. The chains around it and the plain effect beside it
  // keep the version they were written with.
  SetRecordVersion(&bytes, 171, 192008000);

  CAudioEffect* out[2] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 2, nullptr));
  auto* readTrack = dynamic_cast<CAudioEffChain*>(out[1]);
  ASSERT_NE(readTrack, nullptr);
  ASSERT_EQ(readTrack->GetMemberCount(), 2);
  auto* readInner = dynamic_cast<CAudioEffChain*>(readTrack->MemberAt(1));
  ASSERT_NE(readInner, nullptr);
  ASSERT_EQ(readInner->GetMemberCount(), 1);
  CAudioEffect* multiband = readInner->MemberAt(0);
  EXPECT_EQ(multiband->GetEffectId(), 235);
  // Parameter i of the enhancer arrives at targets[i]: parameter 0 with 10 goes to 13, parameter 1
  // with 11 to 27, parameter 5 with 15 to 39.
  const int32_t targets[6] = {13, 27, 30, 33, 36, 39};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(multiband->GetParameterValueById(targets[i]), 10.0f + i);
  EXPECT_FLOAT_EQ(multiband->GetParameterValueById(7), 0.0f);

  // Stored by the present program, the enhancer stays what it is.
  CAudioEffect* again[2] = {};
  // The same chains are written once more, this time without touching the version. That the
  // enhancer survives shows that the replacement depends on the record's version and not on the id
  // alone.
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(Write({master, track})), again, 2, nullptr));
  EXPECT_EQ(dynamic_cast<CAudioEffChain*>(static_cast<CAudioEffChain*>(again[1])->MemberAt(1))->MemberAt(0)->GetEffectId(),
            171);
  for (auto* e : out) e->Release();
  for (auto* e : again) e->Release();
  master->Release();
  track->Release();
}

// Effect 234 has no class of its own in the factory; it lives inside a
// compound chain, where the reader fills in the member that is there.
class SlotCompound : public CCompoundEffChain {
 public:
  SlotCompound(AudioEffectId id, const TAFXStreamInfo* s) : CCompoundEffChain(id, 0, 0x3, s), id_(id) {
    // The parameters form two pairs: 22 is the mode that decides about value 23, and 30 the mode
    // that decides about value 31.
    AppendEffect(new IdEffect(234, {22, 23, 30, 31}, s));
  }
  AudioEffectId GetEffectId(int = 0) override { return id_; }

 private:
  AudioEffectId id_;
};

CAudioEffect* MakeSlotCompound(AudioEffectId id, const TAFXStreamInfo* s) { return new SlotCompound(id, s); }

TEST(StoredConversions, SlotValuesOfOldVersionsOnlyInModeSeven) {
  Registered reg{{363, MakeSlotCompound}};
  struct Case {
    uint32_t version;
    float expect23, expect31;
  };
  // Mode 22 is set to 7 and mode 30 to 3, with 5 in both values. Old records keep 23 but lose 31,
  // which becomes 0. The versions mark the border: 0x0B17FFFF is the last that is converted,
  // 0x0B180000 the first that is left alone.
  for (const Case& c : {Case{0x0B170000, 5.0f, 0.0f}, Case{0x0B17FFFF, 5.0f, 0.0f}, Case{0x0B180000, 5.0f, 5.0f}}) {
    // Every round needs a new compound, because the chain takes it over and releases it at the end
    // of the round.
    CAudioEffect* compound = CreateAudioEffect(363);
    ASSERT_NE(compound, nullptr);
    CAudioEffect* e = compound->FindEffect(234, 64);
    ASSERT_NE(e, nullptr);
    e->SetParameterValueById(22, 7.0f);
    e->SetParameterValueById(23, 5.0f);
    e->SetParameterValueById(30, 3.0f);
    e->SetParameterValueById(31, 5.0f);
    CAudioEffChain* chain = NewChain();
    chain->AppendEffect(compound);
    std::string bytes = Write({chain});
    SetRecordVersion(&bytes, 234, c.version);
    CAudioEffect* out[1] = {};
    ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
    CAudioEffect* read = static_cast<CAudioEffChain*>(out[0])->MemberAt(0)->FindEffect(234, 64);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->GetParameterValueById(23), c.expect23) << std::hex << c.version;
    EXPECT_FLOAT_EQ(read->GetParameterValueById(31), c.expect31) << std::hex << c.version;
    out[0]->Release();
    chain->Release();
  }
}

TEST(StoredConversions, BrillianceModeOfTheOldScale) {
  Registered reg{{239, MakeBrilliance}};
  struct Case {
    float lo, hi, def, stored;
    uint32_t version;
    float expect;
  };
  // On the old scale of 0 to 10 a stored 8 becomes 19 and a 3 becomes 18. The third case has the
  // old version but already the range to 30, the fourth the old range but a newer version; both
  // keep their 8. So a conversion needs the old version and the old range together.
  for (const Case& c : {Case{0, 10, 5, 8, 192008000, 19}, Case{0, 10, 5, 3, 192008000, 18},
                        Case{0, 30, 18, 8, 192008000, 8}, Case{0, 10, 5, 8, 192009001, 8}}) {
    // The effect is built by hand because the registered constructor only makes the present range
    // of 0 to 30. The read still uses that constructor, so the old range can reach it only through
    // the stored record.
    IdEffect old(239, {});
    old.AddParameter(7, "mode", c.lo, c.hi, c.def, 0);
    old.SetParameterValueById(7, c.stored);
    CAudioEffChain* chain = NewChain();
    // The effect lives on the stack, while the chain will release it like any other member. The
    // additional reference keeps that release from being the last one.
    old.AddReference();
    chain->AppendEffect(&old);
    std::string bytes = Write({chain});
    SetRecordVersion(&bytes, 239, c.version);
    CAudioEffect* out[1] = {};
    ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
    CAudioEffect* read = static_cast<CAudioEffChain*>(out[0])->MemberAt(0);
    EXPECT_FLOAT_EQ(read->GetParameterValueById(7), c.expect) << c.hi << " " << c.stored << " " << c.version;
    // Starting from -1 makes a range query that fills in nothing fail the check below.
    float lo = -1, hi = -1;
    read->GetParameterRangeById(7, &lo, &hi, nullptr);
    EXPECT_EQ(hi, 30.0f) << "the present scale stays";
    out[0]->Release();
    chain->Release();
  }
}

// A facade over the dehisser of a compound chain the test owns.
class FilterFacade : public CVirtualAudioEffect {
 public:
  // A constructor called by the factory receives only the id and the stream info, so the chain to
  // work on comes from the static member. That member has to be set before any facade is made,
  // including the one the reader creates.
  FilterFacade(AudioEffectId id, const TAFXStreamInfo* s) : CVirtualAudioEffect(0x3, s) {
    SetEffectIdField(id);
    SetCompoundChain(compound);
    AddParameter(1, "band", 0.0f, 10.0f, 5.0f, 0);  // what the facade shows of its member
  }
  static inline CAudioEffect* compound = nullptr;
};

CAudioEffect* MakeFacade(AudioEffectId id, const TAFXStreamInfo* s) { return new FilterFacade(id, s); }

TEST(StoredConversions, FilterOfVersion0B182000SetsItsDehisserMode) {
  Registered reg{{362, MakeFacade}};
  CCompoundEffChain compound(363);
  // The compound owns the dehisser after the append. The raw pointer stays valid through both
  // rounds because the compound lives until the end of the test.
  auto* dehisser = new IdEffect(361, {15});
  compound.AppendEffect(dehisser);
  FilterFacade::compound = &compound;
  for (uint32_t version : {0x0B182000u, 0x0B181000u}) {
    // The first round leaves the mode at 2, so it goes back to 1 each time; otherwise the second
    // round could not show that version 0x0B181000 changes nothing.
    dehisser->SetParameterValueById(15, 1.0f);
    CAudioEffChain* chain = NewChain();
    chain->AppendEffect(CreateAudioEffect(362, nullptr, kFactoryAllowFacades));
    std::string bytes = Write({chain});
    SetRecordVersion(&bytes, 362, version);
    CAudioEffect* out[1] = {};
    ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
    auto* read = static_cast<CAudioEffChain*>(out[0]);
    ASSERT_EQ(read->GetMemberCount(), 1) << "a stored facade comes back";
    EXPECT_EQ(read->MemberAt(0)->GetEffectId(), 362);
    // The facade that was read works on the same compound as the one that was stored, so the
    // conversion shows directly on the test's own dehisser.
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(15), version == 0x0B182000u ? 2.0f : 1.0f) << std::hex << version;
    out[0]->Release();
    chain->Release();
  }
  // The compound ends with this test, so the static pointer must not outlive it.
  FilterFacade::compound = nullptr;
}

}  // namespace
