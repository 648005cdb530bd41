// The master mix chunks: what is written reads back into the same state
// (surround, per-output records and snapshots included), chunks a set-up
// does not hold leave the state alone, and the records of older files are
// taken with their rules.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {
namespace {

// Gives a complete chunk with its 8-byte id and size header; the echo test, which needs the
// payload alone, cuts that off again.
std::string ChunkOf(const char* id, const std::vector<int32_t>& words) {
  RiffWriter w;
  std::string data(words.size() * 4, '\0');
  for (size_t i = 0; i < words.size(); ++i) PutU32(reinterpret_cast<uint8_t*>(&data[i * 4]), uint32_t(words[i]));
  w.Chunk(id, data.data(), data.size());
  return w.Take();
}

std::string Joined(const std::vector<std::string>& chunks) {
  std::string s;
  for (const auto& c : chunks) s += c;
  return s;
}

// Spreads distinct values so that a swapped band or index shows: eq band 2 word 3 is 2 * 10 + 3 +
// 1 = 24. Two calls on fresh states give equal contents, which the partial-load test relies on.
void Fill(MasterMixState& s) {
  for (int b = 0; b < 4; ++b) {
    for (int w = 0; w < 4; ++w) s.eq[b].w[w] = b * 10 + w + 1;
    for (int w = 0; w < 15; ++w) s.param[b].w[w] = 100 + b * 15 + w;
  }
  for (int i = 0; i < 26; ++i) s.dynamics.params[i] = i + 1;
  // The loop left 8 here. The reader may rewrite this mode (6 comes back as 4), while 3 has to
  // survive the round trip unchanged.
  s.dynamics.params[7] = 3;
  s.dynamics.wordA = 42;
  s.dynamics.flags = 0x44C;
  s.surround.assign(kMasterSurroundSize, '\0');
  s.surround[0] = 9;
  s.surround[kMasterSurroundSize - 1] = 8;
  for (int ch = 0; ch < 6; ++ch) {
    s.channels[ch].eq[3].w[1] = ch + 1;
    s.channels[ch].param[0].w[2] = 50 + ch;
    s.channels[ch].dynamics.params[0] = 7 * ch;
    s.channels[ch].echo = DefaultMixEcho();
    s.channels[ch].echo.w[1] = ch;
  }
  s.controlTable.assign(kMixControlEntries, {});
  s.controlTable[299][31] = 0x5A;
  s.hasBusRecords = true;
  s.busRecords[4][71] = 0x33;
  s.snapshots[7].inUse = true;
  s.snapshots[7].flags = 1;
  s.snapshots[7].name = "Chorus";
  s.snapshots[7].word = -3;
  // The length is given because the data starts with a zero byte; built from the literal alone,
  // the string would be empty.
  s.snapshots[7].data = std::string("\0\1\2", 3);
  for (const char* id : {"idrx", "id2x", "nmdx", "vstx"}) {
    RiffWriter w;
    w.Chunk(id, "chain", 5);
    s.pluginChunks.push_back(w.Take());
  }
}

// Decodes into a fresh state, so what matches came out of the chunks. Encoding that state again
// also catches losses in fields that are not compared one by one.
TEST(MasterMixChunks, WrittenStateReadsBackAndWritesTheSameBytes) {
  MasterMixState a;
  Fill(a);
  const std::vector<std::string> first = EncodeMasterMixChunks(a, true);
  MasterMixState b;
  DecodeMasterMixChunks(first, &b, 0);
  EXPECT_EQ(std::memcmp(b.eq, a.eq, sizeof a.eq), 0);
  EXPECT_EQ(std::memcmp(b.param, a.param, sizeof a.param), 0);
  EXPECT_EQ(std::memcmp(&b.dynamics, &a.dynamics, sizeof a.dynamics), 0);
  EXPECT_EQ(b.surround, a.surround);
  EXPECT_EQ(std::memcmp(b.channels, a.channels, sizeof a.channels), 0);
  EXPECT_EQ(b.controlTable[299][31], 0x5A);
  // 299 is 0x12B, so its low byte is 0x2B, which is 43. Fill leaves this byte zero, so the two
  // tables differ here by design of the format.
  EXPECT_EQ(b.controlTable[299][0], 43) << "the entry number is stored in word 0 (299)";
  EXPECT_EQ(b.busRecords[4][71], 0x33);
  EXPECT_EQ(b.snapshots[7], a.snapshots[7]);
  EXPECT_EQ(b.pluginChunks, a.pluginChunks);
  EXPECT_EQ(Joined(EncodeMasterMixChunks(b, true)), Joined(first));
  // Without snapshots no "mix0" is written.
  EXPECT_EQ(Joined(EncodeMasterMixChunks(b, false)).find("mix0"), std::string::npos);
}

TEST(MasterMixChunks, ChunksNotInTheFileLeaveTheStateAsItWas) {
  MasterMixState s;
  Fill(s);
  MasterMixState before;
  Fill(before);
  DecodeMasterMixChunks({ChunkOf("teq1", {5, 6, 7, 8})}, &s, 0);
  EXPECT_EQ(s.eq[0].w[0], 5);
  EXPECT_EQ(s.eq[0].w[3], 8);
  EXPECT_EQ(std::memcmp(&s.eq[1], &before.eq[1], sizeof(MixEqBand) * 3), 0);
  EXPECT_EQ(std::memcmp(&s.dynamics, &before.dynamics, sizeof s.dynamics), 0);
  EXPECT_EQ(s.surround, before.surround);
  EXPECT_EQ(s.pluginChunks, before.pluginChunks);
  // A short EQ chunk clears the band's fourth word and keeps the rest.
  DecodeMasterMixChunks({ChunkOf("teq2", {1})}, &s, 0);
  EXPECT_EQ(s.eq[1].w[0], 1);
  EXPECT_EQ(s.eq[1].w[1], before.eq[1].w[1]);
  EXPECT_EQ(s.eq[1].w[3], 0);
}

TEST(MasterMixChunks, ControlAndBusRecordsAreBounded) {
  MasterMixState s;
  // 300 is one past the last entry and -1 lies before the first. A refused record leaves no trace:
  // no table is allocated and no flag is set.
  DecodeMasterMixChunks({ChunkOf("nsml", {300, 1}), ChunkOf("nsml", {-1, 1}), ChunkOf("mix1", {9, 1})}, &s, 0);
  EXPECT_TRUE(s.controlTable.empty());
  EXPECT_FALSE(s.hasBusRecords);
  DecodeMasterMixChunks({ChunkOf("nsml", {12, 77})}, &s, 0);
  // The first valid record creates the table at full size. Chunk word 0 is the entry number, so
  // the 77 from word 1 lands at byte 4.
  ASSERT_EQ(s.controlTable.size(), size_t(kMixControlEntries));
  EXPECT_EQ(s.controlTable[12][4], 77);
  EXPECT_TRUE(s.rebuildStrips);

  // A record number, then the 18 words (72 bytes) of a bus record. Chunk word i holds 100 + i and
  // belongs to record word i - 1, so record word 3 is 104.
  std::vector<int32_t> bus(19, 0);
  bus[0] = 0;
  for (int i = 1; i < 19; ++i) bus[i] = 100 + i;
  MasterMixState refresh;
  DecodeMasterMixChunks({ChunkOf("mix1", bus)}, &refresh, kLoadMixRefreshOnly);
  int32_t words[18];
  std::memcpy(words, refresh.busRecords[0].data(), sizeof words);
  EXPECT_EQ(words[3], 104) << "a refresh takes only word 3 of record 0";
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[4], 0);
  // "mipl" is the older form of record 0: cleared, word 4 from its word 11.
  std::vector<int32_t> mipl(12, 1);
  mipl[11] = 555;
  MasterMixState old;
  DecodeMasterMixChunks({ChunkOf("mipl", mipl)}, &old, 0);
  std::memcpy(words, old.busRecords[0].data(), sizeof words);
  EXPECT_EQ(words[4], 555);
  EXPECT_EQ(words[0], 0);
  // Unlike "mix1", this older form is passed over altogether in a refresh.
  MasterMixState skipped;
  DecodeMasterMixChunks({ChunkOf("mipl", mipl)}, &skipped, kLoadMixRefreshOnly);
  EXPECT_FALSE(skipped.hasBusRecords);
}

// The 13 words fill the chunk's 52 bytes, so none of the 1000 bytes announced in word 12 are
// there. The snapshot must not be kept with its data cut short.
TEST(MasterMixChunks, SnapshotThatRunsBeyondItsChunkIsDropped) {
  std::vector<int32_t> head(13, 0);
  head[0] = 1;
  head[1] = 52;
  head[2] = 1;
  head[12] = 1000;  // more data than follows
  MasterMixState s;
  DecodeMasterMixChunks({ChunkOf("mix0", head)}, &s, 0);
  EXPECT_FALSE(s.snapshots[1].inUse);
}

// The same 30 words go in as three kinds: "comp" and "com3" take wordA from word 27, "limi" from
// word 29.
TEST(MasterMixChunks, DynamicsRecordsTakeWordAByTheirKind) {
  std::vector<int32_t> w(30, 0);
  w[7] = 6;
  w[27] = 27;
  w[28] = 0xFFFF;
  w[29] = 29;
  MasterMixState s;
  DecodeMasterMixChunks({ChunkOf("comp", w), ChunkOf("limi", w), ChunkOf("com3", w)}, &s, 0);
  EXPECT_EQ(s.dynamics.wordA, 27);
  EXPECT_EQ(s.limiter.wordA, 29);
  EXPECT_EQ(s.multiband[2].wordA, 27);
  EXPECT_EQ(s.dynamics.params[7], 4) << "mode 6 reads as 4";
  EXPECT_EQ(s.dynamics.flags, 0x44Cu);
}

TEST(MasterMixChunks, EchoLevelsFollowTheModeWhenNotStored) {
  struct Case {
    int32_t mode, value;
    int32_t level1, level2, flags, modeAfter, valueAfter;
  };
  // With value 1000, mode 4 gives the levels 1000 and 32767 - 1000 = 31767. Mode 0 also takes
  // level 1 from the stored 1000 although the value itself ends as 32767, so the level has to be
  // derived before the value is replaced.
  const Case cases[] = {
      {4, 1000, 1000, 31767, 8, 4, 1000}, {3, 1000, 32767, 0, 0, 0, 1000}, {0, 1000, 1000, 32767, 0, 0, 32767},
      {1, 0, 0, 32767, 0, 1, 9830},       {2, 5, 32767, 32767, 0, 2, 5},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> w(14, 0);
    w[2] = c.value;
    w[3] = c.mode;
    w[8] = -1;
    w[10] = 3;
    MixEcho e{};
    ReadEcho(std::string_view(ChunkOf("teco", w)).substr(8), &e);
    EXPECT_EQ(e.w[8], c.level1) << "mode " << c.mode;
    EXPECT_EQ(e.w[9], c.level2) << "mode " << c.mode;
    EXPECT_EQ(e.w[3], c.modeAfter) << "mode " << c.mode;
    EXPECT_EQ(e.w[2], c.valueAfter) << "mode " << c.mode;
    if (c.mode != 0 && !(c.mode == 1 && c.value == 0)) {
      EXPECT_EQ(e.w[10], c.flags) << "mode " << c.mode;
    }
  }
}

// Bit 27 of the master flags is the old switch. At 8500 it is still converted: the bit is cleared,
// bits 2 and 3 of the dynamics flags are set, and the unrelated bit 0 stays.
TEST(MasterMixChunks, OldDynamicsSwitchMovesIntoTheDynamicsFlags) {
  MasterMixState s;
  s.flags = 0x8000001;
  ConvertMasterDynamicsSwitch(&s, 8500);
  EXPECT_EQ(s.dynamics.flags, 0xCu);
  EXPECT_EQ(s.flags, 1u);
  // A clear switch counts too: it turns bit 3 of the dynamics flags off.
  MasterMixState off;
  off.dynamics.flags = 0x8;
  ConvertMasterDynamicsSwitch(&off, 7000);
  EXPECT_EQ(off.dynamics.flags, 0u);
  MasterMixState current;
  current.flags = 0x8000000;
  // 8501 is just past the limit, so the same bit is left where it is.
  ConvertMasterDynamicsSwitch(&current, 8501);
  EXPECT_EQ(current.flags, 0x8000000u);
  EXPECT_EQ(current.dynamics.flags, 0u);
}

TEST(MasterMixChunks, OldMasterRecordsGiveTheLegacySettings) {
  std::vector<int32_t> dhss = {11, 0, 22, 0, 0, 33, 2, 0, 1, 0};
  float f2 = 0.25f;
  std::memcpy(&dhss[7], &f2, 4);
  std::vector<int32_t> ster(21, 0);
  // Fields 1 to 13 lie in words 0 to 12 and fields 14 to 17 in words 14 to 17; word 13 is skipped.
  for (int field = 1; field <= 17; ++field) ster[field <= 13 ? field - 1 : field] = field;
  float f4 = 4.5f;
  std::memcpy(&ster[3], &f4, 4);
  std::vector<int32_t> curve(1024);
  float half = 0.5f;
  for (auto& v : curve) std::memcpy(&v, &half, 4);
  MasterMixState s;
  s.flags = 1u << 18;
  DecodeMasterMixChunks({ChunkOf("dhss", dhss), ChunkOf("ster", ster), ChunkOf("fffi", curve)}, &s, 0);
  EXPECT_TRUE(s.hasOldRecords);
  const OldMasterSettings o = OldMasterSettingsFrom(s);
  EXPECT_EQ(o.dehiss1, 11);
  EXPECT_EQ(o.dehiss2, 22);
  EXPECT_EQ(o.filter1, 33);
  EXPECT_EQ(o.filterMode, 2);
  EXPECT_FLOAT_EQ(o.filter2, 0.25f);
  EXPECT_EQ(o.dehissMode, 1);
  EXPECT_FLOAT_EQ(o.enhancer[0], 1.0f);
  EXPECT_FLOAT_EQ(o.enhancer[3], 4.5f) << "enhancer field 4 is a float";
  EXPECT_FLOAT_EQ(o.enhancer[13], 14.0f) << "enhancer 14 lies after the spare word";
  EXPECT_FLOAT_EQ(o.filterCurve[1023], 0.5f);
  EXPECT_EQ(o.flags, 1u << 18);
}

}  // namespace
}  // namespace rx::projectfile
