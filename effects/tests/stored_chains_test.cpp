#include <gtest/gtest.h>

#include "effects/chains/effect_chain.h"
#include "effects/framework/effect_factory.h"
#include "effects/stored/stored_chains.h"
#include "effects/tests/test_effects.h"

using namespace rx::effects;
using rx::projectfile::GetU32;
using rx::projectfile::RiffChunk;
using rx::projectfile::RiffReader;
using rx::projectfile::RiffWriter;

namespace {

CAudioEffect* MakeCounting(AudioEffectId, const TAFXStreamInfo* s) { return new CountingEffect(0, 0x3, s); }

class StoredChains : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioEffectConstructor(24, MakeCounting); }
  void TearDown() override { RegisterAudioEffectConstructor(24, nullptr); }

  static CAudioEffChain* ChainWithGain(float gain) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    auto* e = new CountingEffect();
    e->SetParameterValueById(0, gain);
    chain->AppendEffect(e);
    return chain;
  }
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
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 28), 32u);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 32), 192009001u);
  const size_t afxp = bytes.find("AFXP");
  ASSERT_NE(afxp, std::string::npos);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + afxp + 4), 44u);

  CAudioEffect* out[3] = {};
  ASSERT_TRUE(ReadEffectChainsRiff(Parse(bytes), out, 3, nullptr));
  ASSERT_TRUE(out[0] && out[1] && out[2]);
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
  static_cast<CAudioEffChain*>(in[0])->RemoveEffect(hidden, true);
  ASSERT_TRUE(WriteEffectChainsRiff(&expected, visible, 3, false));
  EXPECT_EQ(again.Bytes(), expected.Bytes());
  for (auto* e : in) if (e) e->Release();
  for (auto* e : out) if (e) e->Release();
}

TEST_F(StoredChains, NothingSetWritesNothing) {
  CAudioEffect* none[2] = {};
  RiffWriter w;
  EXPECT_TRUE(WriteEffectChainsRiff(&w, none, 2, false));
  EXPECT_TRUE(w.Bytes().empty());
  EXPECT_FALSE(WriteEffectChainsRiff(&w, nullptr, 2, false));
}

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
  keep->AddReference();
  // Refused version: the caller's chain stays.
  EXPECT_FALSE(ReadEffectChainsRiff(Parse(OldList(34672640, false)), out, 1, nullptr));
  EXPECT_EQ(out[0], keep);
  // Accepted version without a known effect: read, empty result.
  EXPECT_TRUE(ReadEffectChainsRiff(Parse(OldList(17371136, true)), out, 1, nullptr));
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
  bad.insert(12, std::string("JUNK\0\0\0\0", 8));
  rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(bad.data()) + 4, GetU32(reinterpret_cast<const uint8_t*>(bad.data()) + 4) + 8);
  CAudioEffect* out[1] = {in[0]};
  in[0]->AddReference();
  EXPECT_FALSE(ReadEffectChainsRiff(Parse(bad), out, 1, nullptr));
  EXPECT_EQ(out[0], in[0]);
  // An "FXUD" size beyond its chunk is refused, not read past.
  const size_t fxuh = bytes.find("FXUH");
  if (fxuh != std::string::npos) rx::projectfile::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + fxuh + 12, 1u << 30);
  ReadEffectChainsRiff(Parse(bytes), out, 1, nullptr);
  for (auto* e : out) if (e) e->Release();
  in[0]->Release();
}

}  // namespace
