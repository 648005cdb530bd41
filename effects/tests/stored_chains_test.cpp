/*
 * Writes effects and effect chains to RIFF bytes, reads them back and compares values, references
 * and often the bytes themselves. The reader makes effects from their stored id through the
 * factory, so the small effects defined here are registered under an id first, and a test that
 * registers one in its body clears it with null at the end. Old, damaged or refused input is built
 * by hand or patched into good bytes; the checks then look at what the caller's array holds
 * afterwards. Effects are reference counted, which explains the extra references taken before a
 * read and the releases at the end of the tests.
 */
#include <gtest/gtest.h>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/stored/stored_chains.h"
#include "effects/tests/test_effects.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

using namespace rx::effects;
using rx::projectfile::GetU32;
using rx::projectfile::RiffChunk;
using rx::projectfile::RiffReader;
using rx::projectfile::RiffWriter;

namespace {

// The factory calls this for id 24, the id that stored counting effects carry; without it their
// records could not be turned back into members.
CAudioEffect* MakeCounting(AudioEffectId, const TAFXStreamInfo* s) { return new CountingEffect(0, 0x3, s); }

class StoredChains : public ::testing::Test {
 protected:
  // The guard below is a member, so it exists before this registration is made and is destroyed
  // after the test body has ended.
  void SetUp() override { RegisterAudioEffectConstructor(24, MakeCounting); }
  FactoryBindingsGuard bindings_;

  // The chain takes over the effect's first reference, so the effect is not released here. The
  // caller owns the chain and has to release it.
  static CAudioEffChain* ChainWithGain(float gain) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    auto* e = new CountingEffect();
    e->SetParameterValueById(0, gain);
    chain->AppendEffect(e);
    return chain;
  }
  // Takes the first chunk of the bytes. The callers keep the string alive until the read is over:
  // a temporary passed in lives to the end of the full expression, which includes the read. A
  // failed parse is reported and an empty chunk goes on to the reader.
  static RiffChunk Parse(const std::string& bytes) {
    RiffReader r(bytes);
    RiffChunk c;
    EXPECT_TRUE(r.Next(&c));
    return c;
  }
};

TEST_F(StoredChains, ChainEmptyChainRoundTrip) {
  CAudioEffect* in[3] = {ChainWithGain(2.5f), nullptr, ChainWithGain(7.0f)};
  // A member flagged 0x2000 is never stored.
  auto* hidden = new CountingEffect();
  hidden->AddCapabilityFlags(0x2000);
  static_cast<CAudioEffChain*>(in[0])->AppendEffect(hidden);
  RiffWriter w;
  ASSERT_TRUE(WriteEffectChainsRiff(&w, in, 3, false));
  const std::string bytes = w.Bytes();

  // Layout: LIST AUFX, LIST AFXE, FXHD 32 bytes with the current version.
  ASSERT_EQ(bytes.substr(0, 4), "LIST");
  EXPECT_EQ(bytes.substr(8, 4), "AUFX");
  EXPECT_EQ(bytes.substr(20, 4), "AFXE");
  EXPECT_EQ(bytes.substr(24, 4), "FXHD");
  // A list header takes 12 bytes: tag, size and list type. Two of them put "FXHD" at 24, its size
  // at 28 and its first word, the version, at 32.
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 28), 32u);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 32), 192009001u);
  const size_t afxp = bytes.find("AFXP");
  ASSERT_NE(afxp, std::string::npos);
  // 44 bytes are the id (4), the name field (20) and five more words (20).
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + afxp + 4), 44u);

  CAudioEffect* out[3] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 3, nullptr));
  ASSERT_TRUE(out[0] && out[1] && out[2]);
  // The null slot comes back as an object with effect id 3, not as null, and the chain after it
  // keeps its place in the array.
  EXPECT_EQ(out[1]->GetEffectId(), 3);
  auto* c0 = dynamic_cast<CAudioEffChain*>(out[0]);
  ASSERT_TRUE(c0);
  EXPECT_EQ(c0->GetMemberCount(), 1);  // the 0x2000 member was left out
  EXPECT_FLOAT_EQ(c0->MemberAt(0)->GetParameterValueById(0), 2.5f);
  auto* c2 = dynamic_cast<CAudioEffChain*>(out[2]);
  ASSERT_TRUE(c2);
  EXPECT_FLOAT_EQ(c2->MemberAt(0)->GetParameterValueById(0), 7.0f);

  // Writing what was read gives the same bytes.
  RiffWriter again;
  ASSERT_TRUE(WriteEffectChainsRiff(&again, out, 3, false));
  RiffWriter expected;
  CAudioEffect* visible[3] = {in[0], nullptr, in[2]};
  // Once the hidden member is really gone, the chain must give the same bytes as when it was
  // skipped in writing. The expected list also has null in slot 1 where the other has the object
  // read for it, so equal bytes mean that both are stored alike.
  static_cast<CAudioEffChain*>(in[0])->RemoveEffect(hidden, true);
  ASSERT_TRUE(WriteEffectChainsRiff(&expected, visible, 3, false));
  EXPECT_EQ(again.Bytes(), expected.Bytes());
  for (auto* e : in) if (e) e->Release();
  for (auto* e : out) if (e) e->Release();
}

// An array of nulls counts as written and leaves the writer empty, while a missing array is a
// failure.
TEST_F(StoredChains, NothingSetWritesNothing) {
  CAudioEffect* none[2] = {};
  RiffWriter w;
  EXPECT_TRUE(WriteEffectChainsRiff(&w, none, 2, false));
  EXPECT_TRUE(w.Bytes().empty());
  EXPECT_FALSE(WriteEffectChainsRiff(&w, nullptr, 2, false));
}

// Builds a list in the older form, where "FXHD" stands directly under "AUFX" with no "AFXE" list
// around it. The header holds the version and the word 2, the rest zero; the optional "FXST" chunk
// is two words, the second being the effect id.
std::string OldList(uint32_t version, bool withEffect) {
  RiffWriter w;
  w.BeginList("AUFX");
  uint8_t h[32] = {};
  rx::projectfile::PutU32(h, version);
  rx::projectfile::PutU32(h + 4, 2);
  w.Chunk("FXHD", h, 32);
  if (withEffect) {
    uint8_t st[8];
    rx::projectfile::PutU32(st, 2);
    rx::projectfile::PutU32(st + 4, 999999);  // an id the factory does not know
    w.Chunk("FXST", st, 8);
  }
  w.End();
  return w.Take();
}

TEST_F(StoredChains, OldListVersions) {
  CAudioEffect* out[1] = {ChainWithGain(1.0f)};
  CAudioEffect* keep = out[0];
  // The second reference keeps the chain alive for the comparison and the last release, whatever
  // the reads do with the one in the array.
  keep->AddReference();
  // Refused version: the caller's chain stays.
  EXPECT_FALSE(ReadEffectChainsRiff(Parse(OldList(34672640, false)), out, 1, nullptr));
  EXPECT_EQ(out[0], keep);
  // Accepted version without a known effect: read, empty result.
  EXPECT_TRUE(ReadEffectChainsRiff(Parse(OldList(17371136, true)), out, 1, nullptr));
  // An accepted read replaces what the slot held even when it found no effect, unlike the refused
  // one above.
  EXPECT_EQ(out[0], nullptr);
  keep->Release();
}

TEST_F(StoredChains, BadInputKeepsCallersChains) {
  CAudioEffect* in[1] = {ChainWithGain(3.0f)};
  RiffWriter w;
  ASSERT_TRUE(WriteEffectChainsRiff(&w, in, 1, false));
  std::string bytes = w.Take();
  // An unknown plain chunk inside "AUFX" fails the read.
  std::string bad = bytes;
  // Byte 12 is the first place inside the list, right after tag, size and type. The length 8 is
  // given because the zero bytes of the size would otherwise end the string. The list's own size
  // at byte 4 then has to grow by the same 8, or its last bytes would fall outside it.
  bad.insert(12, std::string("JUNK\0\0\0\0", 8));
  rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(bad.data()) + 4, GetU32(reinterpret_cast<const uint8_t*>(bad.data()) + 4) + 8);
  CAudioEffect* out[1] = {in[0]};
  // The chain now sits in both arrays and is released once through each, so it needs a second
  // reference.
  in[0]->AddReference();
  EXPECT_FALSE(ReadEffectChainsRiff(Parse(bad), out, 1, nullptr));
  EXPECT_EQ(out[0], in[0]);
  for (auto* e : out) if (e) e->Release();
  in[0]->Release();
}

// An effect with one stored parameter and one byte buffer, for byte-exact
// checks of the record.
class FixedEffect : public CAudioEffect {
 public:
  // Parameter 5 runs from -2 to 6 with 1 as its default, the order in which the record stores
  // them. The text has room for 4 bytes, and the 3 given are "ab" with its closing zero.
  explicit FixedEffect(const TAFXStreamInfo* s = nullptr) : CAudioEffect(0, 0x3, s) {
    SetEffectIdField(kId);
    AddParameter(5, "gain", -2.0f, 6.0f, 1.0f, 0);
    AddStringParameter(9, "name", 4, "ab", 3, 0);
  }
  static constexpr AudioEffectId kId = 43;
};

CAudioEffect* MakeFixed(AudioEffectId, const TAFXStreamInfo* s) { return new FixedEffect(s); }

// Turns pairs of hex digits into bytes, so "4c495354" becomes "LIST". Blanks are skipped between
// pairs only, so each group must have an even number of digits; an odd one would break a pair
// apart.
std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return out;
}

// The record as the format lays it out, field by field.
const std::string kFixedRecord = Hex(
    "4c495354 98000000 41465845"                    // LIST 152 "AFXE"
    "46584844 20000000"                             // "FXHD" 32
    "29d3710b 00000000 01000000 2b000010"           // version, 0, 1 parameter, id 43 | 0x10000000
    "01000000 03180400 00000080 00000080"           // switch 0x801 less 0x800, capability, two reserved
    "4c495354 64000000 41465844"                    // LIST 100 "AFXD"
    "41465850 2c000000"                             // "AFXP" 44
    "05000000 6761696e 00000000 00000000 00000000 00000000"  // id 5, "gain" in 20 bytes
    "000000c0 0000c040 0000803f 00002040 03000000"  // -2, 6, 1, 2.5, automation index 3
    "4c495354 24000000 4658554c"                    // LIST 36 "FXUL"
    "46585548 0c000000 09000000 04000000 08000000"  // "FXUH" 12: id 9, 4 bytes, kind 8
    "46585544 04000000 61620000");                  // "FXUD" 4: "ab"

TEST_F(StoredChains, RecordFieldsSitAtTheirOffsets) {
  FixedEffect e;
  e.SetParameterValueById(5, 2.5f);
  e.SetAutomationIndexById(5, 3);
  e.SetSwitchFlags(0x801, false);
  e.AddCapabilityFlags(0x40000);
  RiffWriter w;
  ASSERT_TRUE(e.WriteRiff(&w, false));
  // The sizes nest: 100 for "AFXD" is its type (4), the parameter chunk (8 + 44) and the user data
  // list (8 + 36). 152 for "AFXE" is its type (4), the header chunk (8 + 32) and that list (8 +
  // 100).
  EXPECT_EQ(w.Bytes(), kFixedRecord);
}

TEST_F(StoredChains, FixedRecordReadsIntoItsFields) {
  RegisterAudioEffectConstructor(FixedEffect::kId, MakeFixed);
  std::string bytes = kFixedRecord;
  // Without the engine bit, so that the reader makes the effect.
  auto* header = reinterpret_cast<uint8_t*>(bytes.data()) + 20;
  // The header's words start at byte 20, after the 12 bytes of the list and the 8 of the chunk.
  // The id is word 3, at 12, and the capability flags are word 5, at 20; both are patched, the
  // flags losing 0x40000.
  rx::projectfile::PutU32(header + 12, FixedEffect::kId);
  rx::projectfile::PutU32(header + 20, 0x1803);
  // The last four bytes of the record are the text. The word is stored low byte first, so
  // 0x00647A78 becomes 78 7A 64 00, which is "xzd" with its closing zero.
  rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + bytes.size() - 4, 0x00647A78);  // "xzd"
  CAudioEffect* read = ReadEffectRiff(Parse(bytes), nullptr, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetEffectId(), FixedEffect::kId);
  EXPECT_EQ(read->GetDataVersion(), kStoredEffectVersion);
  EXPECT_FLOAT_EQ(read->GetParameterValueById(5), 2.5f);
  EXPECT_EQ(read->GetAutomationIndexById(5), 3);
  EXPECT_EQ(read->GetSwitchFlags(), 0x1u);
  // Adding no flags changes nothing and answers the current ones, so the call serves as a getter.
  EXPECT_EQ(read->AddCapabilityFlags(0), 0x1803u);
  char name[4] = {};
  EXPECT_EQ(read->ReadBufferParameter(name, 9, 4), 4);
  EXPECT_STREQ(name, "xzd");
  read->Release();
  RegisterAudioEffectConstructor(FixedEffect::kId, nullptr);
}

TEST_F(StoredChains, DataSizeBeyondItsChunkDropsOnlyThatMember) {
  RegisterAudioEffectConstructor(FixedEffect::kId, MakeFixed);
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  chain->AppendEffect(new FixedEffect());
  auto* second = new CountingEffect();
  second->SetParameterValueById(0, 4.0f);
  chain->AppendEffect(second);
  CAudioEffect* in[1] = {chain};
  RiffWriter w;
  ASSERT_TRUE(WriteEffectChainsRiff(&w, in, 1, false));
  std::string bytes = w.Take();
  const size_t fxuh = bytes.find("FXUH");
  ASSERT_NE(fxuh, std::string::npos);
  // The "FXUH" words follow its tag and size, so the id is at 8 and the data size at 12. The
  // search finds the first member's header; its size now claims 2^30 bytes while the "FXUD" chunk
  // behind it still has 4.
  rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + fxuh + 12, 1u << 30);
  CAudioEffect* out[1] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
  auto* read = dynamic_cast<CAudioEffChain*>(out[0]);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetMemberCount(), 1) << "the damaged member is left out, the chain stays";
  EXPECT_EQ(read->MemberAt(0)->GetEffectId(), 24);
  EXPECT_FLOAT_EQ(read->MemberAt(0)->GetParameterValueById(0), 4.0f);
  out[0]->Release();
  chain->Release();
  RegisterAudioEffectConstructor(FixedEffect::kId, nullptr);
}

// An effect with a buffer, extra data and counters on its stored-form slots.
class SlottedEffect : public CountingEffect {
 public:
  SlottedEffect() {
    SetId(kId);
    const float curve[4] = {0, 0, 0, 0};
    AddBufferParameter(40, "curve", 4, curve, 4, 0);
  }
  static constexpr AudioEffectId kId = 26;
  // The length is set in both cases: with no extra data the answer is null and the length 0.
  const void* GetExtraData(int32_t* length) override {
    *length = static_cast<int32_t>(extra.size());
    return extra.empty() ? nullptr : extra.data();
  }
  int SetExtraData(const void* data, int32_t length, int) override {
    extra.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    return 0;
  }
  // Counts the call and leaves the work to the base class, so the test can tell that reading goes
  // through the virtual method and still get real values.
  bool ReadParameterChunk(std::string_view data) override {
    ++parametersRead;
    return CAudioEffect::ReadParameterChunk(data);
  }
  bool WriteUserData(RiffWriter* w, const void* data, int32_t length, int32_t id, int32_t kind) override {
    ++userDataWritten;
    return CAudioEffect::WriteUserData(w, data, length, id, kind);
  }
  // Notes the version at the moment of the call. The test expects the stored version here, so it
  // has to be set before this method runs; -1 would mean that it was not called.
  int BeforeReadRiff() override {
    versionBeforeRead = GetDataVersion();
    return 0;
  }
  std::string extra;
  int parametersRead = 0;
  int userDataWritten = 0;
  int32_t versionBeforeRead = -1;
};

CAudioEffect* MakeSlotted(AudioEffectId, const TAFXStreamInfo*) { return new SlottedEffect(); }

TEST_F(StoredChains, EffectWrittenAndReadThroughItsSlots) {
  RegisterAudioEffectConstructor(SlottedEffect::kId, MakeSlotted);
  SlottedEffect in;
  in.SetParameterValueById(0, 6.5f);
  in.SetParameterValueById(1, 440.0f);
  const float curve[4] = {0.25f, -1.0f, 3.0f, 8.0f};
  CAudioParameterBuffer* b = in.GetParameterBuffer(40);
  ASSERT_NE(b, nullptr);
  b->Write(curve, sizeof curve, 0, 1, false, false);
  // Getting the buffer gave a reference to the caller, which is returned once the curve is
  // written.
  b->Release();
  in.extra = "settings";
  in.SetBypass(true);

  RiffWriter w;
  ASSERT_TRUE(in.WriteRiff(&w, false));
  EXPECT_EQ(in.userDataWritten, 2);  // the buffer and the extra data
  const std::string bytes = w.Bytes();
  ASSERT_EQ(bytes.substr(8, 4), "AFXE");
  EXPECT_EQ(bytes.find("meter"), std::string::npos);  // not a stored parameter

  CAudioEffect* read = ReadEffectRiff(Parse(bytes), nullptr, nullptr);
  ASSERT_NE(read, nullptr);
  auto* out = dynamic_cast<SlottedEffect*>(read);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->versionBeforeRead, kStoredEffectVersion);
  EXPECT_EQ(out->parametersRead, 2);
  EXPECT_FLOAT_EQ(out->GetParameterValueById(0), 6.5f);
  EXPECT_FLOAT_EQ(out->GetParameterValueById(1), 440.0f);
  float back[4] = {};
  EXPECT_EQ(out->ReadBufferParameter(back, 40, sizeof back), static_cast<int32_t>(sizeof back));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(back[i], curve[i]);
  EXPECT_EQ(out->extra, "settings");
  EXPECT_TRUE(out->IsBypassed());
  EXPECT_EQ(out->AddCapabilityFlags(0), in.AddCapabilityFlags(0));

  // Written again, the record is the same bytes.
  RiffWriter again;
  ASSERT_TRUE(out->WriteRiff(&again, false));
  EXPECT_EQ(again.Bytes(), bytes);
  read->Release();

  // An internal effect is never stored and counts as written.
  in.AddCapabilityFlags(0x2000);
  RiffWriter none;
  EXPECT_TRUE(in.WriteRiff(&none, false));
  EXPECT_TRUE(none.Bytes().empty());
  RegisterAudioEffectConstructor(SlottedEffect::kId, nullptr);
}

}  // namespace

namespace {

// An effect whose extra data comes in several blocks (the indexed form).
class BlocksEffect : public CountingEffect {
 public:
  BlocksEffect() { SetId(kId); }
  static constexpr AudioEffectId kId = 27;
  // An index outside the list and an empty block give the same answer, null with length 0. The
  // writer takes that as the end of the blocks, so it needs no count.
  const void* GetExtraData(int32_t* length, int index) override {
    const bool have = index >= 0 && index < static_cast<int>(blocks.size()) && !blocks[index].empty();
    *length = have ? static_cast<int32_t>(blocks[index].size()) : 0;
    return have ? blocks[index].data() : nullptr;
  }
  int SetExtraData(const void* data, int32_t length, int index) override {
    // Indexes 0 to 16 are taken. The check comes before the resize, so a larger index cannot make
    // the list grow.
    if (!data || index < 0 || index > 16) return afx::kBadArgument;
    // Blocks may arrive in any order: index 2 on an empty list makes three entries, the first two
    // empty until they are set.
    if (static_cast<int>(blocks.size()) <= index) blocks.resize(static_cast<size_t>(index) + 1);
    blocks[index].assign(static_cast<const char*>(data), static_cast<size_t>(length));
    return 0;
  }
  std::vector<std::string> blocks;
};

CAudioEffect* MakeBlocks(AudioEffectId, const TAFXStreamInfo*) { return new BlocksEffect(); }

// The "FXUH" words (id, size, kind) of every "FXUL" list in a record, in order.
std::vector<std::array<uint32_t, 3>> UserDataHeaders(const std::string& bytes) {
  std::vector<std::array<uint32_t, 3>> out;
  // A plain byte search, not a parse: it finds the tag wherever it stands, so the test data must
  // not contain it. The words begin 8 bytes on, after tag and size.
  for (size_t at = bytes.find("FXUH"); at != std::string::npos; at = bytes.find("FXUH", at + 4)) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at + 8;
    out.push_back({GetU32(p), GetU32(p + 4), GetU32(p + 8)});
  }
  return out;
}

}  // namespace

TEST_F(StoredChains, EveryExtraDataBlockRoundTrips) {
  RegisterAudioEffectConstructor(BlocksEffect::kId, MakeBlocks);
  BlocksEffect in;
  in.blocks = {"first block", "second"};
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  // The effect lives on the stack, and the chain will release the reference it takes over. The
  // extra one keeps that release from being the last, which would destroy an object that was not
  // made with new.
  in.AddReference();
  chain->AppendEffect(&in);
  CAudioEffect* chains[1] = {chain};
  RiffWriter w;
  ASSERT_TRUE(WriteEffectChainsRiff(&w, chains, 1, false));
  const std::string bytes = w.Bytes();
  // Both blocks, in block order, with their index as id and kind 0.
  const auto headers = UserDataHeaders(bytes);
  ASSERT_EQ(headers.size(), 2u);
  // "first block" has 11 characters and "second" has 6; the closing zero is not stored.
  EXPECT_EQ(headers[0], (std::array<uint32_t, 3>{0, 11, 0}));
  EXPECT_EQ(headers[1], (std::array<uint32_t, 3>{1, 6, 0}));

  CAudioEffect* out[1] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
  auto* c = dynamic_cast<CAudioEffChain*>(out[0]);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->GetMemberCount(), 1);
  auto* back = dynamic_cast<BlocksEffect*>(c->MemberAt(0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blocks, in.blocks);

  // Saved again, the same bytes.
  RiffWriter again;
  ASSERT_TRUE(WriteEffectChainsRiff(&again, out, 1, false));
  EXPECT_EQ(again.Bytes(), bytes);

  // An empty block ends the blocks: what follows it is not stored.
  in.blocks = {"one", "", "three"};
  RiffWriter gap;
  ASSERT_TRUE(WriteEffectChainsRiff(&gap, chains, 1, false));
  EXPECT_EQ(UserDataHeaders(gap.Bytes()).size(), 1u);

  // The compact parameter buffer keeps block 0 only, as before.
  in.blocks = {"zero", "one"};
  int32_t words = 0;
  const int32_t* saved = in.SaveParametersToBuffer(&words);
  ASSERT_NE(saved, nullptr);
  BlocksEffect loaded;
  // The saved words go into a fresh effect, so a second block could only come from the buffer.
  EXPECT_EQ(loaded.LoadParametersFromBuffer(saved, words), 0);
  ASSERT_EQ(loaded.blocks.size(), 1u);
  EXPECT_EQ(loaded.blocks[0], "zero");

  out[0]->Release();
  chain->Release();
  RegisterAudioEffectConstructor(BlocksEffect::kId, nullptr);
}

// The answer for index 1 would again be "only", so a writer that asked until it got null would not
// come to an end.
TEST_F(StoredChains, OneBlockEffectStoresOnlyBlockZero) {
  // An effect that answers the one-argument form gives the same block for
  // any call; it must still be stored once.
  RegisterAudioEffectConstructor(SlottedEffect::kId, MakeSlotted);
  SlottedEffect in;
  in.extra = "only";
  RiffWriter w;
  ASSERT_TRUE(in.WriteRiff(&w, false));
  const auto headers = UserDataHeaders(w.Bytes());
  ASSERT_EQ(headers.size(), 2u);  // the buffer, then extra block 0
  EXPECT_EQ(headers[1], (std::array<uint32_t, 3>{0, 4, 0}));
  RegisterAudioEffectConstructor(SlottedEffect::kId, nullptr);
}

namespace {

// The list's outer record must be the plain wrapper chain. A file that
// stores a compound there (the declick/decrackle chain, the compound
// denoisers) would hand out copies of facades whose compound is released
// with the wrapper: refused, the caller's chain kept.
TEST_F(StoredChains, AnOuterRecordThatIsNotAWrapperChainIsRefused) {
  // Fills just the words the case needs: version, count at 8, id at 12 and capability flags at 20.
  // The others stay zero.
  const auto header = [](uint32_t id, uint32_t count) {
    uint8_t h[32] = {};
    rx::projectfile::PutU32(h, 192009001u);
    rx::projectfile::PutU32(h + 8, count);
    rx::projectfile::PutU32(h + 12, id);
    rx::projectfile::PutU32(h + 20, 0x3);
    return std::string(reinterpret_cast<const char*>(h), 32);
  };
  // The size is that of the body alone. A body of odd length is followed by one zero byte that the
  // size leaves out, as RIFF aligns chunks to even offsets.
  const auto chunk = [](const char* id, const std::string& body) {
    std::string s(id, 4);
    std::string size(4, '\0');
    rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(size.data()), uint32_t(body.size()));
    s += size + body;
    if (body.size() & 1) s += '\0';
    return s;
  };
  // Members are passed as finished records, so a call inside a call nests one effect in another,
  // as the cases below do.
  const auto record = [&](uint32_t id, uint32_t count, const std::string& members) {
    return chunk("LIST", "AFXE" + chunk("FXHD", header(id, count)) + chunk("LIST", "AFXD" + members));
  };
  const struct {
    const char* name;
    uint32_t outer, member;
  } cases[] = {
      {"declick/decrackle chain", 210, 212},
      {"dehisser compound", 203, 201},
      {"denoiser compound", 353, 350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = chunk("LIST", "AUFX" + record(c.outer, 1, record(c.member, 1, "")));
    CAudioEffect* out[1] = {ChainWithGain(1.0f)};
    CAudioEffect* keep = out[0];
    // One reference belongs to the array and one to this pointer. The comparison therefore works
    // on a living chain even if a read wrongly released the slot, and the null check covers a slot
    // that was cleared.
    keep->AddReference();
    EXPECT_FALSE(ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr));
    EXPECT_EQ(out[0], keep);
    if (out[0] != nullptr) out[0]->Release();
    keep->Release();
  }
}

}  // namespace
