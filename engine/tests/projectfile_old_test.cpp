/*
 * Builds project files of the old "WOLB" kinds byte by byte in memory and checks the document the
 * reader makes of them. A small builder appends words and zero-filled records in file order, and
 * the tests read the result through the chunk types of the current format. The "VIP2" image serves
 * several tests, which also cut it short or overwrite header words at fixed offsets, so its layout
 * can't change without them. A "PLAY" image covers the form in which objects carry their own file
 * names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/projectfile/old_formats.h"
#include "engine/tests/projectfile_test_util.h"

using namespace rx::projectfile;

namespace {

struct Bytes {
  std::string s;
  Bytes& W(int32_t v) {
    uint8_t b[4];
    PutU32(b, static_cast<uint32_t>(v));
    s.append(reinterpret_cast<char*>(b), 4);
    return *this;
  }
  // Appends a zeroed record of n bytes and then sets the given offsets. Texts are copied without a
  // terminator, as the zeros behind them end the string; nothing checks that an offset fits into
  // n.
  Bytes& Rec(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words,
             std::initializer_list<std::pair<size_t, const char*>> texts = {}) {
    std::string r(n, '\0');
    for (auto [off, v] : words) PutU32(reinterpret_cast<uint8_t*>(r.data()) + off, static_cast<uint32_t>(v));
    for (auto [off, t] : texts) std::memcpy(r.data() + off, t, std::strlen(t));
    s += r;
    return *this;
  }
};

// A "VIP2" file: 62-byte tracks, 12-byte points, 110-byte objects.
std::string Vip2(int tracks) {
  Bytes b;
  b.s = "WOLBVIP2";
  // The failure test patches this header by position: the 110 lies at byte 24 and the file count 1
  // at byte 40.
  b.W(0).W(0).W(62).W(12).W(110).W(0).W(tracks).W(88200).W(1).W(44100);
  b.Rec(260, {}, {{0, "/old/folder"}, {130, "take.HDP"}});
  for (int t = 0; t < tracks; ++t) {
    // The first two words agree with what follows: one object record after track 0 only, and one
    // point record after each track.
    b.Rec(62, {{0, t == 0 ? 1 : 0}, {4, 1}, {8, 30000}, {50, 0}}, {{16, t == 0 ? "First" : "Other"}});
    if (t == 0) {
      // Stored object (before widening): name, file 0, channel 0, then the
      // positions two bytes lower than in the widened record.
      b.Rec(110, {{34, 0}, {38, 500}, {42, 100}, {46, 600}, {72, 50}}, {{0, "obj"}});
    }
    b.Rec(12, {{0, 0}, {4, 16000}});
  }
  // Three counted lists follow, and an empty one still needs its zero count. The fixed block of
  // 9476 bytes ends the file.
  b.W(1).Rec(62, {{0, 10}, {4, 20}}, {{32, "Take 2"}});
  b.W(0);
  b.W(1).Rec(50, {{0, 777}}, {{20, "M1"}});
  b.Rec(9476, {{24, 0}, {32, 0}});
  return b.s;
}

TEST(OldProjectFormats, Vip2WithTwoTracks) {
  const ProjectReadResult r = ReadPlayListProjectBytes(Vip2(2));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.readOnly);
  ASSERT_EQ(r.doc.tracks.size(), 2u);
  EXPECT_EQ(r.doc.tracks[0].trci.Text(TrackInfoChunk::kName, 30), "First");
  ASSERT_EQ(r.doc.tracks[0].objects.size(), 1u);
  const ObjectChunk& o = r.doc.tracks[0].objects[0].objc;
  EXPECT_EQ(o.Text(ObjectChunk::kName, 30), "obj");
  EXPECT_EQ(o.I32(ObjectChunk::kSourceEnd), 500);
  EXPECT_EQ(o.I64(ObjectChunk::kStart), 100);
  EXPECT_EQ(o.I64(ObjectChunk::kEnd), 600);
  EXPECT_EQ(o.I64(ObjectChunk::kFadeIn), 50);
  ASSERT_EQ(r.doc.files.size(), 1u);
  EXPECT_EQ(r.doc.files[0].Text(FileEntryChunk::kName, 128), "take.HDP");
  ASSERT_EQ(r.doc.ranges.size(), 1u);
  EXPECT_TRUE(r.doc.ranges[0].IsTake());
  EXPECT_EQ(r.doc.markers[0][0].crsr.Name(), "M1");
  EXPECT_EQ(r.doc.info.I32(ProjectInfoChunk::kBeatsPerBar), 4);
  // The result saves as a RIFF project and reads back.
  EXPECT_TRUE(ReadProjectFileBytes(WriteProjectFileBytes(r.doc)).ok);
}

// The old envelopes become the chunks of the current form: a "cntr" per
// envelope and a "rubb" per point, the integer value also as a float.
TEST(OldProjectFormats, EnvelopesBecomeCurrentChunks) {
  const ProjectReadResult r = ReadPlayListProjectBytes(Vip2(2));
  ASSERT_TRUE(r.ok) << r.error;
  // The single point gives one "rubb" behind envelope 0, while envelope 1 has no points and its
  // "cntr" stands alone. The vectors are compared whole, so the order of the chunks counts too.
  const std::vector<std::string> want = {
      rx::projecttest::ChunkWithWords("cntr", 100, {{0, 0}, {4, 0xFFFFFFFFu}, {96, 0xFFFF0000u}}),
      rx::projecttest::ChunkWithWords("rubb", 24, {{8, 16000}, {20, 0x467A0000}}),  // 16000.0f
      rx::projecttest::ChunkWithWords("cntr", 100, {{0, 1}, {4, 0xFFFFFFFFu}, {96, 0xFFFF0000u}}),
  };
  EXPECT_EQ(r.doc.tracks[0].chunks, want);
}

// Two of the three tracks are kept, so saving this document over the file would lose the third;
// the flag and the message tell the caller.
TEST(OldProjectFormats, Vip2WithThreeTracksOpensReadOnly) {
  const ProjectReadResult r = ReadPlayListProjectBytes(Vip2(3));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.readOnly);
  EXPECT_EQ(r.doc.tracks.size(), 2u);
  EXPECT_FALSE(r.messages.empty());
}

TEST(OldProjectFormats, TruncatedOrLyingCountsFail) {
  const std::string good = Vip2(2);
  // The cuts fall inside the first header word, just before the file count, in the middle, and one
  // byte before the end.
  for (size_t cut : {size_t(9), size_t(40), good.size() / 2, good.size() - 1}) {
    EXPECT_FALSE(ReadPlayListProjectBytes(good.substr(0, cut)).ok) << cut;
  }
  std::string huge = good;
  PutU32(reinterpret_cast<uint8_t*>(huge.data()) + 8 + 4 + 28, 0x7FFFFFFF);  // file count
  EXPECT_FALSE(ReadPlayListProjectBytes(huge).ok);
  std::string tiny = good;
  PutU32(reinterpret_cast<uint8_t*>(tiny.data()) + 8 + 4 + 12, 4);  // object record size
  EXPECT_FALSE(ReadPlayListProjectBytes(tiny).ok);
  EXPECT_FALSE(ReadPlayListProjectBytes("WOLBJUNK").ok);
}

TEST(OldProjectFormats, PlayListObjectsNameTheirFiles) {
  Bytes b;
  b.s = "WOLBPLAY";
  b.W(1).W(44100).W(2);
  for (int k = 0; k < 2; ++k) {
    b.Rec(344, {{0, 0}, {4, 100}, {8, k * 200}, {12, k * 200 + 100}, {16, 0x80 << 8}, {40, -5}},
          {{54, "p"}, {84, "/f"}, {214, "a.HDP"}});
  }
  // This later rate wins over the 44100 in the header, as the last check shows.
  b.W(22050);
  b.W(0).W(0).W(0).Rec(9476, {});
  const ProjectReadResult r = ReadPlayListProjectBytes(b.s);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.doc.tracks.size(), 1u);
  EXPECT_EQ(r.doc.tracks[0].objects.size(), 2u);
  EXPECT_EQ(r.doc.files.size(), 1u);  // one entry for both objects
  EXPECT_EQ(r.doc.tracks[0].objects[1].objc.I64(ObjectChunk::kFadeIn), 0);  // negative fade
  EXPECT_EQ(r.doc.header.I32(ProjectFileHeader::kRate), 22050);
}

}  // namespace
