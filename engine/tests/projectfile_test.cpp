/*
 * Checks the project file reader and writer, the smaller header and info records, safe replacement
 * of a file on saving, and the lock file beside a project. Many tests start from the document that
 * Arrangement() builds, change a few fields, write it to bytes in memory and read those back.
 * Files of older programs are imitated by patching version words into the finished bytes. The save
 * tests fork a child that is limited or killed while it saves, and the parent then looks at the
 * file left on disk.
 */
#include <limits>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/projectfile/lock_file.h"
#include "engine/projectfile/project_file.h"
#include "platform/base/files.h"

using namespace rx::projectfile;

namespace {

// The names carry no process id or counter, so each test that uses this folder needs a file name
// of its own.
std::string Tmp(const char* name) { return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name; }

// A file that cannot be opened gives an empty string, which the lock test uses to see that a lock
// file is gone.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The result is the whole chunk with its id and size word, the form in which a document's chunk
// lists hold it; the data starts at byte 8.
std::string ChunkBytes(const char* id, const std::string& data) {
  RiffWriter w;
  w.Chunk(id, data.data(), data.size());
  return w.Take();
}

// Returned by value, so each test can change its copy freely. Tests rely on details set here: two
// tracks with one object each, a fade-in of 20, one range, and exactly two master mix chunks.
ProjectFileDocument Arrangement() {
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.header.SetI64(ProjectFileHeader::kLength, 0x80000000LL);
  d.header.SetI32(ProjectFileHeader::kTracks, 2);
  // The second value lies above 0x78000000, where the older 32-bit range word stops, so
  // RangeWordsAndHeaderDefaults can tell the cut word from the full one.
  d.header.SetRange(100, 0x79000000LL);
  d.header.SetText(ProjectFileHeader::kPath, 260, "/music/song.VIP");
  FileEntryChunk f;
  f.SetText(FileEntryChunk::kFolder, 130, "/music");
  f.SetText(FileEntryChunk::kName, 128, "take.HDP");
  d.files.push_back(f);
  for (int t = 0; t < 2; ++t) {
    StoredTrack tr;
    tr.trci.SetDefaults();
    tr.trci.SetText(TrackInfoChunk::kName, 30, t ? "Right" : "Left");
    tr.trci.SetI32(TrackInfoChunk::kMixWord, 1234);
    tr.trci.SetI32(TrackInfoChunk::kWriterVersion, ProjectFileVersion);
    tr.version = ProjectFileVersion;
    // The chunks of a track, its object and the master are filled with different byte values, so a
    // swapped or misplaced one changes the bytes compared.
    tr.chunks.push_back(ChunkBytes("tsur", std::string(636, '\1')));
    tr.chunks.push_back(ChunkBytes("teq1", std::string(16, '\2')));
    StoredObject o;
    o.objc.SetI64(ObjectChunk::kStart, 10);
    o.objc.SetI64(ObjectChunk::kEnd, 5000);
    o.objc.SetI64(ObjectChunk::kFadeIn, 20);
    o.objc.SetText(ObjectChunk::kName, 30, "clip");
    o.objc.SetF32(ObjectChunk::kTempo, 1.0f);
    o.objc.PrepareForWriting();
    o.version = ProjectFileVersion;
    o.chunks.push_back(ChunkBytes("ocmp", std::string(120, '\3')));
    tr.objects.push_back(o);
    d.tracks.push_back(tr);
  }
  RangeChunk r;
  r.SetI64(RangeChunk::kEnd, 999);
  r.SetText(RangeChunk::kName, 30, "Take 1");
  r.SetU32(RangeChunk::kFlags, 0x204);
  d.ranges.push_back(r);
  StoredMarker m;
  m.crsr.SetI64(CursorChunk::kPosition, 4410);
  // This has 51 characters, one more than the record keeps, so the name comes back without its
  // last letter.
  m.crsr.SetName("A marker name that is longer than thirty characters");
  d.markers[0].push_back(m);
  StoredView v;
  v.rec.SetI32(ViewMemoryChunk::kPane, 1);
  v.rec.SetI32(ViewMemoryChunk::kSlot, 3);
  d.views.push_back(v);
  d.hasInfo = true;
  d.info.SetI32(ProjectInfoChunk::kBeatsPerBar, 3);
  // The read rules are applied before writing, so that reading the record back does not change it
  // and the round trip can stay byte for byte the same.
  d.info.ApplyReadRules();
  d.info.PrepareForWriting();
  d.masterMix.push_back(ChunkBytes("surr", std::string(4372, '\4')));
  d.masterMix.push_back(ChunkBytes("sel1", std::string(16, '\5')));
  d.masterChain = [] {
    RiffWriter w;
    w.BeginList("AUFX");
    w.End();
    return w.Take();
  }();
  return d;
}

TEST(ProjectFile, ArrangementRoundTripIsByteStable) {
  const ProjectFileDocument d = Arrangement();
  const std::string bytes = WriteProjectFileBytes(d);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(ProbeProjectFileKind(bytes), ProjectFileKind::kVirtual);
  const ProjectReadResult r = ReadProjectFileBytes(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.readOnly);
  ASSERT_EQ(r.doc.tracks.size(), 2u);
  EXPECT_EQ(r.doc.tracks[1].trci.Text(TrackInfoChunk::kName, 30), "Right");
  ASSERT_EQ(r.doc.tracks[0].objects.size(), 1u);
  EXPECT_EQ(r.doc.tracks[0].objects[0].objc.Text(ObjectChunk::kName, 30), "clip");
  EXPECT_EQ(r.doc.markers[0][0].crsr.Name(), "A marker name that is longer than thirty character");  // 50 kept
  EXPECT_TRUE(r.doc.ranges[0].IsTake());
  EXPECT_EQ(r.doc.masterMix.size(), 2u);  // master surround and per-output chunks come back
  // Writing the read document must give the first bytes again, which also covers fields not
  // checked by name. It cannot show what the writer left out the first time, so the checks above
  // are needed as well.
  EXPECT_EQ(WriteProjectFileBytes(r.doc), bytes);
}

TEST(ProjectFile, ObjectPositionsAtTheExtremesLoadWithoutOverflow) {
  // A file is outside input: start and end words far apart must not overflow
  // when the object's length is taken, and the fades are then dropped.
  ProjectFileDocument d = Arrangement();
  ObjectChunk& o = d.tracks[0].objects[0].objc;
  o.SetI64(ObjectChunk::kStart, 1);
  // End minus start would be -2^63 - 1, one below the smallest int64_t, so a plain signed
  // subtraction would overflow here.
  o.SetI64(ObjectChunk::kEnd, std::numeric_limits<int64_t>::min());
  const ProjectReadResult r = ReadProjectFileBytes(WriteProjectFileBytes(d));
  ASSERT_TRUE(r.ok) << r.error;
  // Arrangement() set this fade to 20, so the 0 shows that it was dropped.
  EXPECT_EQ(r.doc.tracks[0].objects[0].objc.I64(ObjectChunk::kFadeIn), 0);
}

// Every "trci" and "objc" record of a written file stamped with another
// writer version, as an older program wrote them.
void SetRecordVersions(std::string& bytes, int32_t version) {
  // Each search key is the id followed by the record's size, 716 (0x2CC) or 424 (0x1A8) bytes, so
  // the same four letters elsewhere hardly match. The length 8 is passed because the literals
  // contain zero bytes. A record of another size would not be stamped.
  const struct {
    std::string head;
    size_t offset;
  } records[] = {{std::string("trci\xcc\x02\x00\x00", 8), TrackInfoChunk::kWriterVersion},
                 {std::string("objc\xa8\x01\x00\x00", 8), ObjectChunk::kWriterVersion}};
  for (const auto& rec : records) {
    for (size_t at = bytes.find(rec.head); at != std::string::npos; at = bytes.find(rec.head, at + 8)) {
      PutU32(reinterpret_cast<uint8_t*>(bytes.data() + at + 8 + rec.offset), static_cast<uint32_t>(version));
    }
  }
}

// Counts in 32-bit words from the start of the data: word 28 is byte 112, where the test below
// puts the dynamics flags, and word 10 is byte 40 of the echo chunk. The first chunk with the id
// is taken.
uint32_t ChunkWord(const std::vector<std::string>& chunks, const char* id, size_t word) {
  for (const std::string& c : chunks) {
    if (c.compare(0, 4, id) == 0) return GetU32(reinterpret_cast<const uint8_t*>(c.data() + 8 + 4 * word));
  }
  return 0xDEADBEEFu;  // no such chunk
}

TEST(ProjectFile, OldTrackAndObjectSwitchesMoveIntoTheirRecords) {
  // Only these three mix bits are compared. Reading an old track can change others, such as the EQ
  // bit 0x400000, which has its own test below.
  constexpr uint32_t kSwitches = 0x200000u | 0x8000000u | 0x800000u;
  struct Case {
    int32_t version;
    uint32_t dynamicsFlags, mixSwitches, echoFlags, objectFlags, objectFlags2;
    // Tells whether the all-zero "ocmp" chunk of the second track's object, whose switch is off,
    // is still there after reading.
    bool idleObjectRecordKept;
  };
  // Each case stores 0x8 as dynamics flags and 0x200 as echo flags. At 8000 the 0x8 is replaced by
  // 0x440, at 5000 the 0x440 is added and gives 0x448, and at 9001 the 0x8 stays. In both older
  // cases the echo word becomes 0x400 and the switches in the mix and object flags are cleared.
  const Case cases[] = {
      // Between 5600 and 8500 the switches come from the mix and object flags.
      {8000, 0x440, 0, 0x400, 0x440, 0, false},
      // Before 5600 they are only added; a set sixth word would add 0xC.
      {5000, 0x448, 0, 0x400, 0x448, 0, false},
      // Today's records are taken as they are.
      {9001, 0x8, 0x200000u | 0x800000u, 0x200, 0x8, 0x1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ProjectFileDocument d = Arrangement();
    for (int t = 0; t < 2; ++t) {
      StoredTrack& tr = d.tracks[t];
      tr.trci.SetU32(TrackInfoChunk::kMixFlags, 0x200000u | 0x800000u);  // dynamics on, second switch off, echo on
      std::string dyn(120, '\0'), echo(56, '\0');
      PutU32(reinterpret_cast<uint8_t*>(dyn.data()) + 112, 0x8);
      PutU32(reinterpret_cast<uint8_t*>(echo.data()) + 40, 0x200);
      tr.chunks = {ChunkBytes("tcmp", dyn), ChunkBytes("teco", echo)};
      StoredObject& o = tr.objects[0];
      o.objc.SetU32(ObjectChunk::kFlags2, t == 0 ? 0x1000u : 0u);  // track 1: an idle record
      o.chunks = {ChunkBytes("ocmp", t == 0 ? dyn : std::string(120, '\0'))};
    }
    std::string bytes = WriteProjectFileBytes(d);
    // The stamp goes on the finished bytes because a save writes today's version, which the second
    // save below depends on.
    SetRecordVersions(bytes, c.version);
    const ProjectReadResult r = ReadProjectFileBytes(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    const StoredTrack& t0 = r.doc.tracks[0];
    EXPECT_EQ(ChunkWord(t0.chunks, "tcmp", 28), c.dynamicsFlags);
    EXPECT_EQ(t0.trci.U32(TrackInfoChunk::kMixFlags) & kSwitches, c.mixSwitches);
    EXPECT_EQ(ChunkWord(t0.chunks, "teco", 10), c.echoFlags);
    EXPECT_EQ(ChunkWord(t0.objects[0].chunks, "ocmp", 28), c.objectFlags);
    EXPECT_EQ(t0.objects[0].objc.U32(ObjectChunk::kFlags2), c.objectFlags2);
    EXPECT_EQ(r.doc.tracks[1].objects[0].chunks.size(), c.idleObjectRecordKept ? 1u : 0u);
    // Saved again (as today's version) and read, the settings stay.
    const ProjectReadResult again = ReadProjectFileBytes(WriteProjectFileBytes(r.doc));
    ASSERT_TRUE(again.ok);
    // The second file carries today's version, so nothing may be moved again: the 0x440 made from
    // the mix flags must stay although those flags are now clear.
    EXPECT_EQ(again.doc.tracks[0].chunks, t0.chunks);
    EXPECT_EQ(again.doc.tracks[0].trci.U32(TrackInfoChunk::kMixFlags), t0.trci.U32(TrackInfoChunk::kMixFlags));
    EXPECT_EQ(again.doc.tracks[0].objects[0].chunks, t0.objects[0].chunks);
  }
}

// Tracks and objects before 5600 had no EQ switch: the EQ comes on when one
// of the stored bands can be heard. Bands as an old program wrote them.
TEST(ProjectFile, OldEqSwitchFollowsTheStoredBands) {
  using namespace std::string_literals;
  // "teq" bands: float gain, float frequency, float quality, type.
  const std::string flat1 = "teq1\x10\0\0\0" "\0\0\0\0" "\0\0\xc8\x42" "\0\0\x80\x3f" "\x01\0\0\0"s;
  // The numbers are little-endian floats: 0x447A0000 is 1000 and 0x3F800000 is 1. The s suffix
  // keeps the zero bytes, at which a plain C string would end.
  const std::string flat2 = "teq2\x10\0\0\0" "\0\0\0\0" "\0\0\x7a\x44" "\0\0\x80\x3f" "\0\0\0\0"s;
  const std::string boost3 = "teq3\x10\0\0\0" "\0\0\x40\x40" "\0\x40\x1c\x46" "\0\0\x80\x3f" "\x02\0\0\0"s;  // +3 dB
  const std::string cut4 = "teq4\x10\0\0\0" "\0\0\0\0" "\0\0\x7a\x44" "\0\0\x80\x3f" "\x04\0\0\0"s;   // type 4 at 0 dB
  // Only the sign bit is set. As a float this equals 0, but a test of the raw bits would take it
  // for a gain.
  const std::string minus0 = "teq2\x10\0\0\0" "\0\0\0\x80" "\0\0\x7a\x44" "\0\0\x80\x3f" "\0\0\0\0"s;  // -0 dB
  // The size word is 4, so frequency, quality and type are not stored; the gain alone must switch
  // the EQ on.
  const std::string shortBoost = "teq2\x04\0\0\0" "\0\0\xc0\xbf"s;  // gain -1.5 only
  // "oequ": band, gain, frequency, quality, fourteen shape words, type, two
  // words more.
  auto oequ = [](uint32_t band, const std::string& gain, uint8_t type) {
    // The size word 0x54 is 84: 4 bytes of band number, 12 of gain, frequency and quality, 56 of
    // shape words, 4 of type and 8 at the end.
    std::string c = "oequ\x54\0\0\0"s;
    c += std::string(1, static_cast<char>(band)) + "\0\0\0"s;
    c += gain + "\0\0\x7a\x44" "\0\0\x80\x3f"s + std::string(56, '\0');
    c += std::string(1, static_cast<char>(type)) + "\0\0\0"s + std::string(8, '\0');
    return c;
  };
  const std::string zeroDb = "\0\0\0\0"s, twoDb = "\0\0\0\x40"s;
  // The two switches have opposite senses: the track's bit in the mix flags means off, the
  // object's bit in its second flag word means on.
  constexpr uint32_t kEqOff = 0x400000u, kObjectEqOn = 0x400u;
  // At 0 dB the track types 0 and 1 and the object types 1 and 2 count as flat, while track type 4
  // and object type 5 can be heard. Versions 5599 and 5600 stand on the two sides of the limit.
  // The objects are written without the bit 0x400, so at 5600 even a 2 dB band leaves their EQ
  // off.
  const struct Case {
    const char* what;
    int32_t version;
    std::vector<std::string> teq, oequ;
    uint32_t storedMix;
    bool eqOff, objectEqOn;
  } cases[] = {
      {"flat bands", 5000, {flat1, flat2}, {oequ(0, zeroDb, 1), oequ(2, zeroDb, 2)}, 0, true, false},
      {"a boosted band", 5000, {flat1, boost3}, {oequ(1, twoDb, 0)}, 0, false, true},
      {"a type that runs at 0 dB", 5599, {flat1, cut4}, {oequ(3, zeroDb, 5)}, 0, false, true},
      {"minus zero is flat", 5000, {minus0}, {oequ(1, "\0\0\0\x80"s, 0)}, 0, true, false},
      {"a short band keeps its gain", 5000, {shortBoost}, {}, 0, false, false},
      {"a band number beyond 3 is ignored", 5000, {}, {oequ(4, twoDb, 0)}, 0, true, false},
      // From 5600 on the switch is stored and taken as it is.
      {"stored switch off", 5600, {boost3}, {oequ(1, twoDb, 0)}, kEqOff, true, false},
      {"stored switch on", 5600, {flat1}, {}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFileDocument d = Arrangement();
    StoredTrack& tr = d.tracks[0];
    tr.trci.SetU32(TrackInfoChunk::kMixFlags, c.storedMix);
    tr.chunks = c.teq;
    tr.objects[0].chunks = c.oequ;
    // Another bit of the same word, which must survive whether or not the reader sets 0x400 beside
    // it.
    tr.objects[0].objc.SetU32(ObjectChunk::kFlags2, 0x40u);
    std::string bytes = WriteProjectFileBytes(d);
    SetRecordVersions(bytes, c.version);
    const ProjectReadResult r = ReadProjectFileBytes(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    const StoredTrack& t0 = r.doc.tracks[0];
    ASSERT_EQ(t0.objects.size(), 1u);
    EXPECT_EQ((t0.trci.U32(TrackInfoChunk::kMixFlags) & kEqOff) != 0, c.eqOff);
    EXPECT_EQ(t0.objects[0].objc.U32(ObjectChunk::kFlags2) & ~kObjectEqOn, 0x40u);
    EXPECT_EQ((t0.objects[0].objc.U32(ObjectChunk::kFlags2) & kObjectEqOn) != 0, c.objectEqOn);
    // The bands themselves are kept byte for byte, and a save as today's
    // version keeps the switch.
    EXPECT_EQ(t0.chunks, c.teq);
    EXPECT_EQ(t0.objects[0].chunks, c.oequ);
    const ProjectReadResult again = ReadProjectFileBytes(WriteProjectFileBytes(r.doc));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.doc.tracks[0].trci.U32(TrackInfoChunk::kMixFlags), t0.trci.U32(TrackInfoChunk::kMixFlags));
    EXPECT_EQ(again.doc.tracks[0].objects[0].objc.U32(ObjectChunk::kFlags2), t0.objects[0].objc.U32(ObjectChunk::kFlags2));
  }
}

// The deletion dialog's look at a project file: the raw "PROI" bytes,
// wherever the chunk stands, the rest of the buffer zero.
TEST(ProjectFile, ProjectInfoChunkIsReadAloneFromTheFile) {
  const std::string dir = ::testing::TempDir();
  auto put = [&](const char* name, const std::string& bytes) {
    const std::string path = dir + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // A form with an odd chunk (and its pad byte) before a short "PROI".
  const std::string body = std::string("WOLB") + "abcd" + std::string("\x03\0\0\0", 4) + "xyz" + '\0' + "PROI" +
                           std::string("\x06\0\0\0", 4) + "\x11\x22\x33\x44\x55\x66";
  std::string file = "RIFF";
  // The body is 30 bytes long, so its size fits in one byte and the three zero bytes after it
  // complete the little-endian word.
  file += static_cast<char>(body.size());
  file += std::string(3, '\0');
  file += body;
  const std::string good = put("proi_only.VIP", file);
  // The call gets no length, so the buffer must hold kSize bytes. The 0xEE filling shows that the
  // function itself clears what the 6 stored bytes do not cover.
  std::vector<uint8_t> buffer(ProjectInfoChunk::kSize, 0xEE);
  ASSERT_TRUE(ReadProjectInfoChunkOnly(good, buffer.data()));
  const std::vector<uint8_t> head(buffer.begin(), buffer.begin() + 6);
  EXPECT_EQ(head, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  EXPECT_TRUE(std::all_of(buffer.begin() + 6, buffer.end(), [](uint8_t b) { return b == 0; }));

  std::string noInfo = file;
  // The new id is as long as the old one, so all sizes still hold and the form is sound but has no
  // "PROI".
  noInfo.replace(noInfo.find("PROI"), 4, "PROX");
  // Three ways to fail: no such chunk, the letters "PROI" without a form around them, and no file.
  // In each the buffer must still be cleared.
  for (const std::string& path : {put("no_proi.VIP", noInfo), put("not_riff.VIP", "WOLB PROI"), dir + "missing.VIP"}) {
    SCOPED_TRACE(path);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_FALSE(ReadProjectInfoChunkOnly(path, buffer.data()));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  }
  EXPECT_FALSE(ReadProjectInfoChunkOnly(good, nullptr));
}

TEST(ProjectFile, ProjectInfoRecordTakesDefaultsRulesAndTheOldFlagMask) {
  // The record ends right after its flags word. All other stored fields are zero, so the values
  // expected below come from the read rules.
  std::string data(ProjectInfoChunk::kFlags + 4, '\0');
  data.replace(ProjectInfoChunk::kFlags, 4, "\xFF\xFF\xFF\xFF");
  ProjectInfoChunk info;
  ReadProjectInfoRecord(data, false, &info);
  EXPECT_EQ(info.U32(ProjectInfoChunk::kFlags), 0xFFFFFFFFu);
  EXPECT_EQ(info.I32(ProjectInfoChunk::kBeatsPerBar), 4) << "a zero takes the read rule";
  EXPECT_EQ(info.I32(ProjectInfoChunk::kTicks), 384);
  // With true, bit 23 and bits 26 to 31 of the flags are cleared: 0xFFFFFFFF becomes 0x037FFFFF.
  ReadProjectInfoRecord(data, true, &info);
  EXPECT_EQ(info.U32(ProjectInfoChunk::kFlags), 0x037FFFFFu);
  // The same object is passed again while it still holds the masked flags, so an empty record must
  // reset it and not merely leave it alone.
  ReadProjectInfoRecord(std::string_view(), false, &info);
  EXPECT_EQ(info.U32(ProjectInfoChunk::kFlags), ProjectInfoChunk{}.U32(ProjectInfoChunk::kFlags)) << "nothing stored";
}

TEST(ProjectFile, RangeWordsAndHeaderDefaults) {
  const ProjectFileDocument d = Arrangement();
  const std::string bytes = WriteProjectFileBytes(d);
  // "RIFF" size "WOLB" "SVIP" size: the header record starts at byte 20.
  const auto* h = reinterpret_cast<const uint8_t*>(bytes.data()) + 20;
  EXPECT_EQ(GetU32(h + 64), 100u);
  EXPECT_EQ(GetU32(h + 68), 0x78000000u);
  // The word at 68 stops at 0x78000000, while the one at 408 keeps the full 0x79000000.
  EXPECT_EQ(GetU32(h + 408), 0x79000000u);
  EXPECT_EQ(GetU32(h + 20), 131337u);
  EXPECT_EQ(GetU32(h + 384), 9001u);

  // An older header (no 64-bit words) takes the 32-bit range words.
  ProjectFileHeader old;
  old.SetDefaults();
  old.SetI32(ProjectFileHeader::kRange32Start, 5);
  // A negative value checks the widening: it must arrive as -7 and not as 4294967289.
  old.SetI32(ProjectFileHeader::kRange32End, -7);
  EXPECT_EQ(old.RangeStart(), 5);
  EXPECT_EQ(old.RangeEnd(), -7);
}

TEST(ProjectFile, WaveHeaderSampleWidths) {
  WaveProjectHeader h;
  h.SetDefaults();
  h.SetSampleFormat(32);
  EXPECT_EQ(h.I32(WaveProjectHeader::kLegacyBits), 24);
  EXPECT_EQ(h.I32(WaveProjectHeader::kBits), 32);
  WaveProjectHeader old;
  old.SetDefaults();
  old.SetI32(WaveProjectHeader::kLegacyBits, 24);
  // The reverse of SetSampleFormat(32), which wrote 24 into the older field: a 24 found there is
  // read as 32.
  EXPECT_EQ(old.Bits(), 32);
  uint32_t flags = 0;
  old.SetI32(WaveProjectHeader::kBits, 24);
  // A 24 in the newer field is reported as 32 too, and the flags word, 0 before the call, then
  // tells the two apart.
  EXPECT_EQ(old.Bits(&flags), 32);
  EXPECT_EQ(flags, 0x24000000u);
}

TEST(ProjectFile, ZeroedInfoAndShortTrackRecord) {
  RiffWriter w;
  w.BeginForm("WOLB");
  ProjectFileHeader h;
  h.SetDefaults();
  h.SetI32(ProjectFileHeader::kFormat, kProjectFormatVersion);
  // Words further on, such as those at 384 and 408, are missing from these 336 bytes, so the
  // reader has to do without them.
  w.Chunk("SVIP", h.b.data(), 336);  // the shorter header of older writers
  w.BeginList("trks");
  w.BeginList("trck");
  // Only 200 of the 716 bytes of a full record are stored, all zero, so the reader must cope with
  // the missing rest.
  w.Chunk("trci", std::string(200, '\0').data(), 200);
  w.End();
  w.End();
  w.Chunk("zzzz", "abcd", 4);  // unknown: skipped
  w.Chunk("PROI", std::string(1504, '\0').data(), 1504);
  w.End();
  const ProjectReadResult r = ReadProjectFileBytes(w.Bytes());
  ASSERT_TRUE(r.ok) << r.error;
  const ProjectInfoChunk& i = r.doc.info;
  EXPECT_EQ(i.I32(ProjectInfoChunk::kBeatsPerBar), 4);
  EXPECT_EQ(i.I32(ProjectInfoChunk::kBeatUnit), 4);
  EXPECT_FLOAT_EQ(i.F32(ProjectInfoChunk::kTempo), 120.0f);
  EXPECT_EQ(i.I32(ProjectInfoChunk::kTicks), 384);
  EXPECT_FLOAT_EQ(i.F32(ProjectInfoChunk::kPitch), 440.0f);
  ASSERT_EQ(r.doc.tracks.size(), 1u);
  EXPECT_EQ(r.doc.tracks[0].trci.I32(TrackInfoChunk::kMixWord), 32767);
  EXPECT_EQ(r.doc.tracks[0].version, 0);
  EXPECT_TRUE(r.loadOptions & 0x10000);
  // Version 0 counts as older than 5600, and the track has no EQ bands, so its EQ is switched off
  // on reading.
  EXPECT_TRUE(r.doc.tracks[0].trci.U32(TrackInfoChunk::kMixFlags) & 0x400000);
}

TEST(ProjectFile, TooManyTracksOpensReadOnly) {
  ProjectFileDocument d = Arrangement();
  // The count is raised together with the list, so the read-only result does not come from a
  // header that disagrees with the tracks.
  d.header.SetI32(ProjectFileHeader::kTracks, 3);
  d.tracks.push_back(d.tracks[0]);
  const ProjectReadResult r = ReadProjectFileBytes(WriteProjectFileBytes(d));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.readOnly);
  EXPECT_EQ(r.doc.tracks.size(), 2u);
  EXPECT_FALSE(r.messages.empty());
}

TEST(ProjectFile, RefusedAndBrokenInput) {
  const std::string good = WriteProjectFileBytes(Arrangement());
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string v1 = good;
  // The header record starts at byte 20 of the file and its format word at byte 20 of the record.
  PutU32(reinterpret_cast<uint8_t*>(v1.data()) + 20 + 20, 1);
  std::string badView = good;
  const size_t stve = badView.find("stve");
  // Past the 8 bytes of id and size, this overwrites the first word of the view record with 7,
  // which the reader must refuse.
  PutU32(reinterpret_cast<uint8_t*>(badView.data()) + stve + 8, 7);
  const Case cases[] = {{"empty", ""}, {"truncated", good.substr(0, good.size() / 2)}, {"format 1", v1},
                        {"view pane", badView}, {"other form", "RIFF\4\0\0\0WAVE"}};
  for (const auto& c : cases) {
    const ProjectReadResult r = ReadProjectFileBytes(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
  }
}

TEST(ProjectFile, TrackFxFileHoldsOneTracksMixChunks) {
  ProjectFileDocument d = Arrangement();
  d.kind = ProjectFileKind::kTrackFx;
  // Added so that the test can see it being left out. The second track and the objects from
  // Arrangement() must be missing as well.
  d.tracks[0].chunks.push_back(ChunkBytes("cntr", std::string(100, '\0')));
  const ProjectReadResult r = ReadProjectFileBytes(WriteProjectFileBytes(d));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.doc.kind, ProjectFileKind::kTrackFx);
  ASSERT_EQ(r.doc.tracks.size(), 1u);
  EXPECT_TRUE(r.doc.tracks[0].objects.empty());
  for (const auto& c : r.doc.tracks[0].chunks) EXPECT_NE(c.substr(0, 4), "cntr");
}

TEST(ProjectFile, FailedSaveLeavesOldFileWhole) {
  const std::string path = Tmp("keep.VIP");
  ASSERT_TRUE(SaveProjectFile(path, Arrangement()));
  const std::string before = Slurp(path);
  ProjectFileDocument big = Arrangement();
  big.masterMix.push_back(ChunkBytes("mix0", std::string(1 << 20, '\0')));
  // The limit is set in a child because it holds for the whole process, and a lowered hard limit
  // cannot normally be raised again.
  pid_t pid = fork();
  if (pid == 0) {
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that SaveProjectFile can report.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is 64 KiB and the added chunk alone has 1 MiB, so the write must break off
    // partway.
    rlimit lim{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    // Leaves without running the exit handlers and buffered output copied from the parent. Status
    // 0 means the save failed, as wanted.
    _exit(SaveProjectFile(path, big) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed";
  EXPECT_EQ(Slurp(path), before);
}

TEST(ProjectFile, KilledSaveNeverLeavesAnUnloadableProject) {
  const std::string path = Tmp("killed.VIP");
  // A whole file must exist before the first round, since a child may be killed before it finishes
  // a single save.
  ASSERT_TRUE(SaveProjectFile(path, Arrangement()));
  srand(12345);
  for (int round = 0; round < 20; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      ProjectFileDocument d = Arrangement();
      for (int i = 0;; ++i) {
        // Drops the chunk of the previous turn and keeps the two from Arrangement(). The new chunk
        // has between 52 and 240052 bytes, so the file's length keeps changing and a half-written
        // file would not pass for a whole one.
        d.masterMix.resize(2);
        d.masterMix.push_back(ChunkBytes("mix0", std::string(52 + (i % 7) * 40000, '\0')));
        SaveProjectFile(path, d);
      }
    }
    // Waits between 1000 and 20999 microseconds, so the kill falls at different points of a save.
    usleep(1000 + rand() % 20000);
    kill(pid, SIGKILL);
    // Waiting until the child is gone ensures that nobody writes while the parent loads the file.
    waitpid(pid, nullptr, 0);
    const ProjectReadResult r = LoadProjectFile(path);
    ASSERT_TRUE(r.ok) << "round " << round << ": " << r.error;
  }
  // A kill between the temporary's creation and its rename leaves it behind,
  // as it would for a user; the folder is shared with the other tests.
  rx::platform::RemoveStaleTemporaries(path.substr(0, path.rfind('/')), 0);
}

TEST(ProjektLock, RecordAndSecondOpen) {
  const std::string path = Tmp("locked.VIP");
  ASSERT_TRUE(SaveProjectFile(path, Arrangement()));
  EXPECT_EQ(ProjektLockFileName(path), Tmp("locked.vi~"));
  ProjektLock first = WriteProjektLockFile(path, "restorix");
  ASSERT_TRUE(first.Held());
  const std::string rec = Slurp(first.lockFile);
  ASSERT_EQ(rec.size(), 200u);
  EXPECT_EQ(rec.substr(0, 4), "QVAI");
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(rec.data()) + 4), 200u);

  // The second attempt comes from the same process under the same name and is refused all the
  // same.
  ProjektLock second = WriteProjektLockFile(path, "restorix");
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(second.lockedByOther);
  // Giving up a lock that was never held must not remove the holder's file, which is compared
  // next.
  DeleteProjektLockFile(second);
  EXPECT_EQ(Slurp(first.lockFile), rec);  // the holder's lock file stays

  // The name is copied first, since the check after the release needs it whatever becomes of the
  // lock object.
  const std::string lockName = first.lockFile;
  DeleteProjektLockFile(first);
  EXPECT_TRUE(Slurp(lockName).empty());
}

TEST(ProjektLock, RecordFieldsAreCut) {
  // The record is 8 bytes of head, a 64-byte field and a 128-byte field, 200 in all. Each text is
  // cut to leave room for a closing zero: 100 letters to 63 and 300 to 127.
  const std::string rec = MakeProjektLockRecord(std::string(100, 'c'), std::string(300, 't'));
  ASSERT_EQ(rec.size(), 200u);
  EXPECT_EQ(rec[8 + 62], 'c');
  EXPECT_EQ(rec[8 + 63], '\0');
  EXPECT_EQ(rec[72 + 126], 't');
  EXPECT_EQ(rec[72 + 127], '\0');
}

}  // namespace

namespace {

TEST(ProjektLock, SavingKeepsTheLock) {
  const std::string path = Tmp("relock.VIP");
  ASSERT_TRUE(SaveProjectFile(path, Arrangement()));
  ProjektLock lock = WriteProjektLockFile(path, "restorix");
  ASSERT_TRUE(lock.Held());
  const std::string record = Slurp(lock.lockFile);
  ProjectFileDocument changed = Arrangement();
  // Arrangement() has one range, so an empty list after loading proves that the new content
  // reached the file.
  changed.ranges.clear();
  ASSERT_TRUE(SaveLockedProjectFile(path, changed, lock, "restorix"));
  ASSERT_TRUE(lock.Held());
  // The lock must come through the save unchanged, or another program could open the project while
  // it is still in use.
  EXPECT_EQ(Slurp(lock.lockFile), record);
  EXPECT_TRUE(LoadProjectFile(path).doc.ranges.empty());
  // A second holder is refused and told why; the file is unchanged.
  ProjektLock other = WriteProjektLockFile(path, "restorix");
  EXPECT_TRUE(other.lockedByOther);
  std::string error;
  EXPECT_FALSE(SaveLockedProjectFile(path, Arrangement(), other, "restorix", &error));
  EXPECT_FALSE(error.empty());
  DeleteProjektLockFile(lock);
}

}  // namespace
