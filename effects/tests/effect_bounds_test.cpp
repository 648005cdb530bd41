// Edges of the effect base, the chain and the stored form: extra data that
// just fits or just does not, member indexes, the formats of a converting
// chain, and stored buffers that claim more than they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/stored/stored_chains.h"
#include "effects/tests/test_effects.h"

using rx::projectfile::RiffChunk;
using rx::projectfile::RiffReader;

namespace {

// Keeps the extra data it is given.
class ExtraEffect : public CountingEffect {
 public:
  // Copies by length rather than up to a zero byte, and counts the calls, so a test can tell
  // refused data from data that was never different.
  int SetExtraData(const void* data, int32_t length, int) override {
    extra.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    ++extraSets;
    return 0;
  }
  std::string extra;
  int extraSets = 0;
};

// The length word counts bytes, but the room is measured in whole words, rounded up. With 6 words
// before the data, 5 or 8 bytes need 2 more and fit into 8 words, while 9 bytes need 3 and do not.
TEST(EffectBounds, ExtraDataMustLieInsideTheWordsSupplied) {
  struct Case {
    const char* name;
    int32_t extraBytes;  // the length word
    int32_t supplied;    // words the caller has, -1 the array's own count
    bool taken;
  };
  // Five header words, no parameter pairs, the length word, two data words.
  const Case cases[] = {
      {"exactly the words supplied", 8, 8, true},
      {"one word past them", 8, 7, false},
      {"a partial last word", 5, 8, true},
      {"one byte past the words", 9, 8, false},
      {"bounded by the array's own count", 8, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first word, 8, is the array's own count, which bounds the data when supplied is -1. The
    // last two words spell "abcdefgh" in little-endian memory.
    const std::vector<int32_t> words = {8, 99, 0, 0, 0, c.extraBytes, 0x64636261, 0x68676665};
    ExtraEffect e;
    // Refused extra data is skipped without failing the load: the result is 0 in all cases.
    EXPECT_EQ(e.LoadParametersFromBuffer(words.data(), c.supplied), 0);
    EXPECT_EQ(e.extraSets, c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_EQ(e.extra, std::string("abcdefgh").substr(0, static_cast<size_t>(c.extraBytes)));
    }
  }
}

// The range 0 to 10 maps to 0 to 2^31. A gain of 3 gives 644245094.4 and rounds down, and 12 is
// held at the top of the range. Full scale is 0x80000000, so the stored word has to be read as
// unsigned.
TEST(EffectBounds, CompactFormRoundsValuesBetweenSteps) {
  struct Case {
    float gain;  // range 0..10
    uint32_t stored;
  };
  // 1/10 of 2^31 is 214748364.8: rounded up, not cut.
  for (const Case c : {Case{0.0f, 0u}, Case{1.0f, 214748365u}, Case{3.0f, 644245094u}, Case{10.0f, 0x80000000u},
                       Case{12.0f, 0x80000000u}}) {
    SCOPED_TRACE(c.gain);
    CountingEffect e;
    e.SetParameterValueById(0, c.gain, true, false);
    int32_t length = 0;
    const int32_t* words = e.SaveParametersToBuffer(&length);
    ASSERT_NE(words, nullptr);
    // Five header words plus one pair: the parameter's id at index 5 and its scaled value at index
    // 6.
    ASSERT_GE(length, 7);
    EXPECT_EQ(words[5], 0);
    EXPECT_EQ(static_cast<uint32_t>(words[6]), c.stored);
    CountingEffect back;
    ASSERT_EQ(back.LoadParametersFromBuffer(words, length), 0);
    EXPECT_NEAR(back.GetParameterValueById(0), std::min(c.gain, 10.0f), 1e-6f);
  }
}

// Valid indexes run from 0 to the count less one, and anything outside gives null. The effects are
// not deleted here, since they belong to the chain once appended.
TEST(EffectBounds, MemberIndexesEndAtTheCount) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  auto* first = new CountingEffect();
  auto* last = new CountingEffect();
  chain->AppendEffect(first);
  chain->AppendEffect(last);
  EXPECT_EQ(chain->MemberAt(0), first);
  EXPECT_EQ(chain->MemberAt(1), last);
  EXPECT_EQ(chain->MemberAt(2), nullptr);
  EXPECT_EQ(chain->MemberAt(-1), nullptr);
  chain->Release();
}

// The first member must take the chain's input format, each later one the format its predecessor
// puts out, and the last must deliver the chain's output format. Which member converts is left
// open, so the test follows the links instead of fixed formats in between.
TEST(EffectBounds, ConvertingChainEndsInItsOwnFormat) {
  struct Case {
    int in, out;
    std::vector<uint32_t> caps;  // of the members, in order
  };
  const Case cases[] = {
      {4, 6, {0x3}},
      {4, 7, {0x3, 0x3 | 0x10}},
      {6, 4, {0x3 | 0x8, 0x3, 0x3 | 0x10}},
      {5, 5, {0x3, 0x3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out));
    const TAFXStreamInfo stream = TestStream(0x40);
    CAudioEffChain* chain = CreateAudioEffectChain(&stream);
    std::vector<CAudioEffect*> members;
    for (uint32_t caps : c.caps) {
      members.push_back(new CountingEffect(0, caps));
      chain->AppendEffect(members.back());
    }
    // The members are appended before this call because it spreads the formats over those present.
    ASSERT_EQ(chain->SetSampleFormats(true, c.in, c.out), 0);
    int expectedIn = c.in;
    for (size_t i = 0; i < members.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(members[i]->GetInputFormat(), expectedIn);
      expectedIn = members[i]->GetOutputFormat();
    }
    EXPECT_EQ(members.back()->GetOutputFormat(), c.out);
    chain->Release();
  }
}

// Writes the low byte first on any host, so 12 becomes 0c 00 00 00.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// LIST "FXUL" { "FXUH" (id, size, kind) "FXUD" data }
std::string UserDataList(uint32_t claimed, const std::string& data) {
  // The claimed size goes into the header chunk, while the data chunk carries its true size, so
  // the two can be made to disagree.
  std::string body = "FXUL";
  body += "FXUH" + Le32(12) + Le32(7) + Le32(claimed) + Le32(0);
  body += "FXUD" + Le32(static_cast<uint32_t>(data.size())) + data;
  // RIFF chunks start on even offsets. The pad byte counts towards the enclosing LIST but not
  // towards its own chunk: "abc" is stored with size 3 and takes 4 bytes.
  if (data.size() & 1) body += '\0';
  return "LIST" + Le32(static_cast<uint32_t>(body.size())) + body;
}

// The claim is held against the data chunk's own size, so a pad byte cannot serve as data, and a
// claim of 0 is refused even when data is there.
TEST(EffectBounds, StoredUserDataClaimingMoreThanItHoldsIsRefused) {
  struct Case {
    const char* name;
    uint32_t claimed;
    std::string data;
    bool taken;
  };
  const Case cases[] = {
      {"all of it", 4, "abcd", true},
      {"one byte more", 5, "abcd", false},
      {"odd data", 3, "abc", true},
      {"odd data and its pad byte", 4, "abc", false},
      {"nothing", 0, "abcd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = UserDataList(c.claimed, c.data);
    RiffReader r(bytes);
    RiffChunk list;
    ASSERT_TRUE(r.Next(&list));
    ExtraEffect e;
    EXPECT_EQ(rx::effects::ReadStoredUserData(&e, list), c.taken);
    // A refusal has to come before the effect is called, not only show in the result.
    EXPECT_EQ(e.extraSets, c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_EQ(e.extra, c.data.substr(0, c.claimed));
    }
  }
}

}  // namespace
