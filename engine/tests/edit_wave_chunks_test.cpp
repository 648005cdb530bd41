// The metadata chunks of WAVE files: the bytes written, field by field, the
// project read back from them, files of other writers, and damaged chunks.
#include "engine/edit/wave_chunks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/wave_chunk_writer.h"
#include "engine/import/exporter.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// A little-endian byte writer for the expected files, independent of the
// code under test.
struct B {
  Bytes b;
  B& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  B& u16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  B& id(const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
    return *this;
  }
  B& text(const char* s, size_t n) {
    b.insert(b.end(), s, s + n);
    return *this;
  }
  B& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  B& raw(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
};

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Chunk(const char* id, const Bytes& body) {
  B c;
  c.id(id).u32(static_cast<uint32_t>(body.size())).raw(body);
  if (body.size() & 1) c.zeros(1);
  return c.b;
}

// A 16-bit mono WAVE file of `frames` silent frames with `before` and
// `after` chunks around the data.
Bytes WaveFile(uint32_t frames, const Bytes& before, const Bytes& after) {
  B fmt;
  fmt.u16(1).u16(1).u32(44100).u32(88200).u16(2).u16(16);
  B body;
  body.id("WAVE").raw(Chunk("fmt ", fmt.b)).raw(before).raw(Chunk("data", Bytes(frames * 2, 0))).raw(after);
  B file;
  file.id("RIFF").u32(static_cast<uint32_t>(body.b.size())).raw(body.b);
  return file.b;
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const std::string path = rx::ScratchFolder() + "/rx_wavechunks_" + std::to_string(::getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

Bytes TempoRecord(int32_t integer, int32_t fraction, int32_t num, int32_t den) {
  B r;
  r.zeros(16).u32(static_cast<uint32_t>(integer)).u32(static_cast<uint32_t>(fraction));
  r.u32(static_cast<uint32_t>(num)).u32(static_cast<uint32_t>(den)).zeros(176 - 32);
  return r.b;
}

std::vector<MarkerListEntry*> Entries(ListHeader* list) {
  std::vector<MarkerListEntry*> out;
  for (auto* m = ListFirstAs<MarkerListEntry>(list); m; m = ListNextAs(m)) out.push_back(m);
  return out;
}

class WaveChunks : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    for (const std::string& p : files_) std::remove(p.c_str());
    ProjectTest::TearDown();
  }
  std::string File(const std::string& name, const Bytes& bytes) {
    files_.push_back(WriteFile(name, bytes));
    return files_.back();
  }
  MarkerListEntry* Marker(ProjektInfo* p, int64_t at, const char* name) {
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Position = m->ml_End = at;
    SetMarkerName(m, name);
    ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], kListIndexLists);
    return m;
  }
  MarkerListEntry* Range(ProjektInfo* p, int64_t from, int64_t to, const char* name) {
    MarkerListEntry* r = CreateMarkerListEntry();
    r->ml_Kind = kEntryRange;
    r->ml_Position = from;
    r->ml_End = to;
    SetMarkerName(r, name);
    ListAddTail(&p->pi_Ranges, &r->node, &p->pi_RangeCount, kListIndexLists);
    return r;
  }
  // The chunks read from a 10000-frame file carrying `after` behind its data.
  ProjektInfo* ReadBack(const Bytes& after, const Bytes& before = {}) {
    ProjektInfo* p = Wave("back", 10000);
    const std::string path = File("back.wav", WaveFile(10000, before, after));
    ReadWaveMarkerChunks(p, path);
    return p;
  }
  std::vector<std::string> files_;
};

TEST_F(WaveChunks, WrittenFieldByField) {
  ProjektInfo* p = Wave("w", 10000);
  ASSERT_NE(p, nullptr);
  MarkerListEntry* intro = Marker(p, 44100, "Intro");
  MarkerListEntry* take = Range(p, 0, 10, "Take 1");
  MarkerListEntry* verse = Range(p, 1000, 3000, "Verse");
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 2000;
  SetInfoText(p, 0, "Song");
  ASSERT_TRUE(SetLoopInfoTempo(p->pi_LoopInfo, 123.5, false));
  p->pi_TimeSigNum = 3;
  p->pi_TimeSigDen = 4;
  p->pi_Chrp[0] = 1;
  p->pi_Chrp[1] = 2;
  p->pi_Chrp[2] = 0xDEADBEEF;

  B smpl;
  smpl.zeros(28).u32(1).u32(0);                           // header: loop count 1
  smpl.u32(0).u32(0).u32(1000).u32(1999).u32(0).u32(0);  // the marked range, end inclusive
  B cue;
  cue.u32(2);
  cue.u32(0).u32(44100).id("data").u32(0).u32(0).u32(44100);
  // The take is left out but keeps its index: the range is number 1 + 1.
  cue.u32(2).u32(1000).id("data").u32(0).u32(0).u32(1000);
  B label;
  label.u32(0).text("Intro", 6);
  B region;
  region.u32(2).u32(2000).id("rgn ").u16(0).u16(0).u16(0).u16(0);
  B adtl;
  adtl.id("adtl").raw(Chunk("labl", label.b)).raw(Chunk("ltxt", region.b));
  B info;
  info.id("INFO").raw(Chunk("INAM", Bytes{'S', 'o', 'n', 'g', 0}));
  B chrp;
  chrp.u32(1).u32(2).u32(0xDEADBEEF);
  B want;
  want.raw(Chunk("smpl", smpl.b)).raw(Chunk("cue ", cue.b)).raw(Chunk("LIST", adtl.b));
  // The tempo keeps its fraction (123 + 50000000e-8).
  want.raw(Chunk("LIST", info.b)).raw(Chunk("tuno", TempoRecord(123, 50000000, 3, 4))).raw(Chunk("chrp", chrp.b));

  EXPECT_EQ(BuildWaveMarkerChunks(p, 0), want.b);
  EXPECT_EQ(intro->ml_CueId, 0u);
  EXPECT_EQ(verse->ml_CueId, 2u);
  EXPECT_EQ(take->ml_CueId, 0u);
  // The INFO odd-length text got its pad byte, outside the chunk's size.
  EXPECT_EQ(Chunk("INAM", Bytes{'S', 'o', 'n', 'g', 0}).size(), 14u);

  // Without markers (the project file's set) only INFO, "tuno", "chrp".
  B bare;
  bare.raw(Chunk("LIST", info.b)).raw(Chunk("tuno", TempoRecord(123, 50000000, 3, 4))).raw(Chunk("chrp", chrp.b));
  EXPECT_EQ(BuildWaveMetadataChunks(p, false, 0), bare.b);
  // Past the cue limit the cue and label chunks are left out.
  B late;
  late.raw(Chunk("smpl", smpl.b)).raw(bare.b);
  EXPECT_EQ(BuildWaveMetadataChunks(p, true, kCueChunkFileLimit - 32 - 60), late.b);
  EXPECT_EQ(BuildWaveMetadataChunks(p, true, kCueChunkFileLimit - 32 - 61).size(), want.b.size());
}

TEST_F(WaveChunks, EmptyProjectGetsEmptyCueAndLabelListsButNoLoop) {
  ProjektInfo* p = Wave("e", 10000);
  ASSERT_NE(p, nullptr);
  B want;
  want.raw(Chunk("cue ", B().u32(0).b)).raw(Chunk("LIST", B().id("adtl").b)).raw(Chunk("LIST", B().id("INFO").b));
  want.raw(Chunk("tuno", TempoRecord(0, 0, 4, 4))).raw(Chunk("chrp", Bytes(12, 0)));
  EXPECT_EQ(BuildWaveMarkerChunks(p, 0), want.b);
}

TEST_F(WaveChunks, SampleLoopsFollowTheMarkedRange) {
  ProjektInfo* p = Wave("l", 10000);
  ASSERT_NE(p, nullptr);
  // A file's block of two loops with sampler data: the first loop follows
  // the marked range, the second stays, the sampler data count goes.
  B smpl;
  smpl.u32(7).zeros(24).u32(2).u32(8);
  smpl.u32(1).u32(0).u32(10).u32(20).u32(0).u32(0);
  smpl.u32(2).u32(1).u32(30).u32(40).u32(0).u32(3);
  smpl.zeros(8);  // sampler data
  ProjektInfo* r = ReadBack(Chunk("smpl", smpl.b));
  EXPECT_EQ(r->pi_RangeInfo.ri_Left, 10);
  EXPECT_EQ(r->pi_RangeInfo.ri_Right, 21);
  ASSERT_EQ(r->pi_SampleLoopBytes, 36 + 48);
  r->pi_RangeInfo.ri_Left = 1000;
  r->pi_RangeInfo.ri_Right = 2000;
  B out;
  out.u32(7).zeros(24).u32(2).u32(0);
  out.u32(1).u32(0).u32(1000).u32(1999).u32(0).u32(0);
  out.u32(2).u32(1).u32(30).u32(40).u32(0).u32(3);
  const Bytes written = BuildWaveMarkerChunks(r, 0);
  ASSERT_GE(written.size(), 8 + out.b.size());
  EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(8 + out.b.size())), Chunk("smpl", out.b));

  // One loop that was the marked range: with the range gone, so is the loop.
  ProjektInfo* one = ReadBack(Chunk("smpl", B().zeros(28).u32(1).u32(0).u32(0).u32(0).u32(5).u32(9).zeros(8).b));
  ASSERT_NE(one->pi_SampleLoops, nullptr);
  one->pi_RangeInfo.ri_Left = one->pi_RangeInfo.ri_Right = 0;
  const Bytes none = BuildWaveMarkerChunks(one, 0);
  EXPECT_EQ(std::string(none.begin(), none.begin() + 4), "cue ");
}

TEST_F(WaveChunks, ProjectComesBackFromItsOwnExport) {
  ProjektInfo* p = Wave("src", 10000);
  ASSERT_NE(p, nullptr);
  Marker(p, 44100, "Intro");
  Marker(p, 500, "");
  Range(p, 1000, 3000, "Verse");
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 2000;
  SetInfoText(p, 8, "Band");
  SetLoopInfoTempo(p->pi_LoopInfo, 123.5, false);
  p->pi_Chrp[2] = 77;
  const std::string path = File("export.wav", {});
  ProcessRunFlag.store(1);
  ASSERT_EQ(SaveProjektToFile(path, p), 1);

  ProjektInfo* r = Wave("dst", 10000);
  Range(r, 0, 5, "Old");  // one range before: the read one is "F3"
  ASSERT_EQ(ReadWaveMarkerChunks(r, path), 3);
  const std::vector<MarkerListEntry*> marks = Entries(&r->pi_Markers[0]);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->ml_Position, 500);
  EXPECT_STREQ(marks[0]->ml_Name, "");
  EXPECT_EQ(marks[1]->ml_Position, 44100);
  EXPECT_STREQ(marks[1]->ml_Name, "Intro");
  EXPECT_EQ(marks[1]->ml_State, kMarkerStateFromCue);
  const std::vector<MarkerListEntry*> ranges = Entries(&r->pi_Ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_STREQ(ranges[1]->ml_Name, "F3");
  EXPECT_EQ(ranges[1]->ml_Position, 1000);
  EXPECT_EQ(ranges[1]->ml_End, 3000);
  EXPECT_EQ(ranges[1]->ml_State, kMarkerStateFromCue);
  EXPECT_EQ(FindRangeByCueId(r, ranges[1]->ml_CueId), ranges[1]);
  EXPECT_EQ(FindMarkerByCueId(r, marks[1]->ml_CueId), marks[1]);
  EXPECT_EQ(r->pi_RangeInfo.ri_Left, 1000);
  EXPECT_EQ(r->pi_RangeInfo.ri_Right, 2000);
  EXPECT_STREQ(r->pi_InfoTexts[8], "Band");
  EXPECT_EQ(r->pi_InfoTexts[0], nullptr);
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(r->pi_LoopInfo, 0), 123.5);
  EXPECT_DOUBLE_EQ(r->pi_Tempo, 123.5);
  EXPECT_EQ(r->pi_Chrp[2], 77u);

  // Read twice: the labelled markers are the same ones and are not doubled,
  // the range with the same bounds is refused.
  ASSERT_EQ(ReadWaveMarkerChunks(r, path), 3);
  EXPECT_EQ(Entries(&r->pi_Markers[0]).size(), 2u);
  EXPECT_EQ(Entries(&r->pi_Ranges).size(), 2u);
}

TEST_F(WaveChunks, CuePositionsTakeTheBlockOffsetOnlyForSmallPositionFields) {
  struct Case {
    uint32_t position, blockStart, offset;
    int64_t want;
  } cases[] = {
      {0, 0, 5000, 5000},       // derived from the offset
      {100, 0, 5000, 100},      // a position field of 100 counts as it stands
      {5, 2000, 10, 1010},      // block start / block align + offset
      {0, 0, 10000, 0},         // derived at the end: not inside the project
      {99, 0, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    B cue;
    cue.u32(1).u32(4).u32(c.position).id("data").u32(0).u32(c.blockStart).u32(c.offset);
    ProjektInfo* r = ReadBack(Chunk("cue ", cue.b));
    const std::vector<MarkerListEntry*> marks = Entries(&r->pi_Markers[0]);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->ml_Position, c.want);
    EXPECT_STREQ(marks[0]->ml_Name, "4");
    EXPECT_EQ(marks[0]->ml_CueId, 4u);
    CloseProjekt(r, 0);
  }
}

// A file of ffmpeg's WAVE writer: its INFO list stands in front of the data.
TEST_F(WaveChunks, InfoTextsOfAnotherWriterAreRead) {
  const uint8_t list[] = {'I', 'N', 'F', 'O', 'I', 'A', 'R', 'T', 5,   0,   0,   0,   'B', 'a', 'n', 'd', 0,
                          0,   'I', 'C', 'M', 'T', 3,   0,   0,   0,   'H', 'i', 0,   0,   'I', 'N', 'A', 'M',
                          5,   0,   0,   0,   'S', 'o', 'n', 'g', 0,   0,   'I', 'S', 'F', 'T', 14,  0,   0,
                          0,   'L', 'a', 'v', 'f', '5', '9', '.', '2', '7', '.', '1', '0', '0', 0};
  ProjektInfo* r = ReadBack({}, Chunk("LIST", Bytes(list, list + sizeof list)));
  EXPECT_STREQ(r->pi_InfoTexts[0], "Song");
  EXPECT_STREQ(r->pi_InfoTexts[1], "Hi");
  EXPECT_STREQ(r->pi_InfoTexts[4], "Lavf59.27.100");
  EXPECT_STREQ(r->pi_InfoTexts[8], "Band");
  EXPECT_EQ(Entries(&r->pi_Markers[0]).size(), 0u);
  EXPECT_DOUBLE_EQ(r->pi_Tempo, 120.0);  // no "tuno": the project's own

  // Texts are read up to 399 bytes; an empty sub-chunk leaves the slot.
  const std::string longText(1000, 'x');
  B info;
  info.id("INFO").raw(Chunk("ICOP", Bytes(longText.begin(), longText.end()))).raw(Chunk("IENG", {}));
  ProjektInfo* cut = ReadBack(Chunk("LIST", info.b));
  EXPECT_EQ(std::string(cut->pi_InfoTexts[7]), std::string(399, 'x'));
  EXPECT_EQ(cut->pi_InfoTexts[5], nullptr);
}

TEST_F(WaveChunks, TempoValues) {
  for (const auto& [tempo, valid] : std::vector<std::pair<double, bool>>{
           {2.0, true}, {240.0, true}, {1.99, false}, {240.01, false}, {0.0, false}}) {
    EXPECT_EQ(IsValidTempo(tempo), valid) << tempo;
  }
  uint8_t record[kLoopInfoBytes] = {};
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(nullptr, 0), 0.0);
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(record, 3), 0.0);
  ASSERT_TRUE(SetLoopInfoTempo(record, 98.25, true));
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(record, 0), 98.25);
  // Value 1 holds a valid tempo: with keep-valid nothing is stored.
  const uint8_t one[8] = {100, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(record + 128, one, 8);
  EXPECT_FALSE(SetLoopInfoTempo(record, 50.0, true));
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(record, 0), 98.25);
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(record, 1), 100.0);

  ProjektInfo* p = Wave("t", 100);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(SetLoopInfoTempo(p->pi_LoopInfo, 100.0, false));
  EXPECT_FALSE(ScaleProjektTempo(p, 1.5));
  EXPECT_DOUBLE_EQ(p->pi_Tempo, 180.0);
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(p->pi_LoopInfo, 0), 150.0);
  ScaleProjektTempo(p, 1e-7);  // no factor: nothing changes
  EXPECT_DOUBLE_EQ(p->pi_Tempo, 180.0);
}

TEST_F(WaveChunks, InfoTextsAreCopiedSlotBySlot) {
  ProjektInfo* a = Wave("a", 10);
  ProjektInfo* b = Wave("b", 10);
  SetInfoText(a, 1, "comment");
  SetInfoText(b, 0, "kept");
  SetInfoText(b, 1, "replaced");
  CopyProjektInfoTexts(a, b);
  EXPECT_STREQ(b->pi_InfoTexts[0], "kept");
  EXPECT_STREQ(b->pi_InfoTexts[1], "comment");
  CopyProjektInfoTexts(nullptr, b);
  FreeProjektInfoTexts(b);
  EXPECT_EQ(b->pi_InfoTexts[1], nullptr);
}

// Counts and sizes a file gives are bounded by the bytes its chunk holds;
// damage ends the reading, and what came before it stays.
TEST_F(WaveChunks, DamagedChunksAreReadOnlyAsFarAsTheyReach) {
  const Bytes point = B().u32(1).u32(300).id("data").u32(0).u32(0).u32(300).b;
  struct Case {
    const char* what;
    Bytes after;
    size_t markers;
    size_t loopBytes;
  };
  const Case cases[] = {
      {"cue count beyond the chunk", Chunk("cue ", B().u32(1000).raw(point).b), 1, 0},
      {"cue count 0xFFFFFFFF", Chunk("cue ", B().u32(0xFFFFFFFF).raw(point).zeros(23).b), 1, 0},
      {"loop count beyond the chunk",
       Chunk("smpl", B().zeros(28).u32(50).u32(0).u32(0).u32(0).u32(5).u32(9).zeros(8).b), 0, 36 + 24},
      {"smpl header cut short", Chunk("smpl", Bytes(35, 1)), 0, 0},
      {"label running past its list",
       Chunk("cue ", B().u32(1).raw(point).b) +
           Chunk("LIST", B().id("adtl").id("labl").u32(400).u32(1).text("Name", 4).b),
       1, 0},
      {"region text of 19 bytes", Chunk("cue ", B().u32(1).raw(point).b) +
                                      Chunk("LIST", B().id("adtl").id("ltxt").u32(19).zeros(19).b),
       1, 0},
      {"cue chunk cut by the end of the file", B().id("cue ").u32(1000).u32(2).raw(point).zeros(5).b, 1, 0},
      {"odd-sized chunk in front", Chunk("junk", Bytes(3, 0)) + Chunk("cue ", B().u32(1).raw(point).b), 1, 0},
      {"chunk size 0xFFFFFFFF", B().id("JUNK").u32(0xFFFFFFFF).b + Chunk("cue ", B().u32(1).raw(point).b), 0, 0},
      {"tuno of 3 bytes", Chunk("tuno", Bytes(3, 0xFF)), 0, 0},
      {"header only", B().id("cue ").b, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* r = ReadBack(c.after);
    EXPECT_EQ(Entries(&r->pi_Markers[0]).size(), c.markers);
    EXPECT_EQ(static_cast<size_t>(r->pi_SampleLoopBytes), c.loopBytes);
    CloseProjekt(r, 0);
  }
  // A loop ending before it starts leaves the marked range as it was.
  ProjektInfo* inverted =
      ReadBack(Chunk("smpl", B().zeros(28).u32(1).u32(0).u32(0).u32(0).u32(500).u32(100).zeros(8).b));
  EXPECT_EQ(inverted->pi_RangeInfo.ri_Left, inverted->pi_RangeInfo.ri_Right);
  CloseProjekt(inverted, 0);
  // Duplicate cue ids, labels and region texts of ids no cue point has, and
  // a region text for an id named twice: each point stays one marker or
  // range, nothing is named that the file did not point at.
  const Bytes twice = B().u32(3).raw(point).raw(point).raw(B().u32(2).u32(400).id("data").u32(0).u32(0).u32(400).b).b;
  const Bytes region = Chunk("ltxt", B().u32(1).u32(50).id("rgn ").zeros(8).b);
  ProjektInfo* dup = ReadBack(Chunk("cue ", twice) +
                              Chunk("LIST", B().id("adtl")
                                                .raw(Chunk("labl", B().u32(9).text("Lost", 5).b))
                                                .raw(Chunk("labl", B().u32(1).text("One", 4).b))
                                                .raw(Chunk("ltxt", B().u32(9).u32(50).id("rgn ").zeros(8).b))
                                                .raw(region)
                                                .raw(region)
                                                .raw(Chunk("labl", B().u32(1).text("Two", 4).b))
                                                .b));
  EXPECT_EQ(Entries(&dup->pi_Markers[0]).size() + Entries(&dup->pi_Ranges).size(), 3u);
  for (MarkerListEntry* m : Entries(&dup->pi_Markers[0])) EXPECT_STRNE(m->ml_Name, "Lost");
  CloseProjekt(dup, 0);
  // A label running past its list names nothing beyond the list.
  ProjektInfo* r = ReadBack(Chunk("cue ", B().u32(1).raw(point).b) +
                            Chunk("LIST", B().id("adtl").id("labl").u32(400).u32(1).text("Name", 4).b));
  EXPECT_STREQ(Entries(&r->pi_Markers[0])[0]->ml_Name, "Name");
}

// Rewriting the chunks of a file: the project's set replaces the file's,
// wherever those stood; loops the project never read stay.
TEST_F(WaveChunks, FileRewriteReplacesTheSetOnce) {
  B info;
  info.id("INFO").raw(Chunk("INAM", Bytes{'O', 'l', 'd', 0}));
  const Bytes smpl = Chunk("smpl", B().zeros(28).u32(0).u32(0).b);
  const Bytes after = Chunk("tuno", TempoRecord(90, 0, 4, 4)) + smpl;
  const std::string path = File("rewrite.wav", WaveFile(100, Chunk("LIST", info.b), after));
  ProjektInfo* p = Wave("p", 100);
  SetInfoText(p, 0, "New");
  Marker(p, 50, "Mid");
  ASSERT_EQ(WriteWaveMarkerChunksToFile(p, path, 200), WaveMarkerWrite::kWritten);

  const Bytes want = WaveFile(100, B().id("JUNK").u32(static_cast<uint32_t>(info.b.size())).raw(info.b).b,
                              BuildWaveMarkerChunks(p, 0) + smpl);
  Bytes got;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  // The old INFO list is blanked where it stood; the kept loop chunk goes
  // behind the new set (whose bytes the first test checks).
  EXPECT_EQ(got, want);
  ProjektInfo* r = Wave("r", 100);
  ASSERT_EQ(ReadWaveMarkerChunks(r, path), 1);
  EXPECT_STREQ(r->pi_InfoTexts[0], "New");
  EXPECT_DOUBLE_EQ(r->pi_Tempo, 120.0);  // the file's 90 went with its "tuno"
  EXPECT_STREQ(ListFirstAs<MarkerListEntry>(&r->pi_Markers[0])->ml_Name, "Mid");
}

TEST_F(WaveChunks, NoWaveFormNoChunks) {
  ProjektInfo* p = Wave("n", 100);
  for (const Bytes& bytes : {Bytes{}, Bytes(11, 'R'), B().id("RIFF").u32(4).id("AVI ").b,
                             B().id("RIFX").u32(4).id("WAVE").b}) {
    const std::string path = File("no.wav", bytes);
    EXPECT_EQ(ReadWaveMarkerChunks(p, path), 0);
  }
  EXPECT_EQ(ReadWaveMarkerChunks(p, "/nonexistent/x.wav"), 0);
  EXPECT_EQ(ReadWaveMarkerChunks(nullptr, "/nonexistent/x.wav"), 0);
  EXPECT_EQ(p->pi_MarkerCount[0], 0);
  EXPECT_TRUE(BuildWaveMarkerChunks(nullptr, 0).empty());
}

Bytes ReadAll(const std::string& path) {
  Bytes got;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return got;
}

// The chunks written straight into an open file: each chunk's size fixed
// from where its body ended, odd bodies padded outside their size.
TEST_F(WaveChunks, WrittenIntoTheOpenFileChunkByChunk) {
  ProjektInfo* p = Wave("f", 10000);
  ASSERT_NE(p, nullptr);
  Marker(p, 300, "Go");
  SetInfoText(p, 0, "Odd");      // 4 bytes with its zero
  SetInfoText(p, 1, "Even");     // 5 bytes: padded
  SetInfoText(p, 2, "");         // empty: no chunk
  p->pi_Chrp[1] = 9;

  B info;
  info.id("LIST").u32(4 + 12 + 14).id("INFO");
  info.id("INAM").u32(4).text("Odd", 4);
  info.id("ICMT").u32(5).text("Even", 5).zeros(1);
  B tail;
  tail.raw(Chunk("tuno", TempoRecord(0, 0, 4, 4))).raw(Chunk("chrp", B().u32(0).u32(9).u32(0).b));
  B marks;
  marks.raw(Chunk("cue ", B().u32(1).u32(0).u32(300).id("data").u32(0).u32(0).u32(300).b));
  marks.raw(Chunk("LIST", B().id("adtl").raw(Chunk("labl", B().u32(0).text("Go", 3).b)).b));

  const std::string path = File("open.bin", {});
  MmioHandle h = MyOpen(path, kMmioCreate | kMmioReadWrite, false);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(MyWrite(h, "XYZ", 3, path, false), 3);  // the chunks may start anywhere
  EXPECT_EQ(WriteWaveMarkerChunks(p, h, nullptr, true), 1);
  const int64_t afterMarkers = MySeek(h, 0, 2);
  EXPECT_EQ(WriteWaveMarkerChunks(p, h, nullptr, false), 1);
  const int64_t end = MySeek(h, 0, 2);
  MyClose(h);
  const Bytes want = B().text("XYZ", 3).raw(marks.b).raw(info.b).raw(tail.b).raw(info.b).raw(tail.b).b;
  EXPECT_EQ(ReadAll(path), want);
  EXPECT_EQ(afterMarkers, static_cast<int64_t>(3 + marks.b.size() + info.b.size() + tail.b.size()));
  EXPECT_EQ(end, static_cast<int64_t>(want.size()));
}

TEST_F(WaveChunks, ChunkSizesAreFixedOnAscendAndFailuresReported) {
  const std::string path = File("ascend.bin", {});
  MmioHandle h = MyOpen(path, kMmioCreate | kMmioReadWrite, false);
  ASSERT_NE(h, nullptr);
  RiffChunkRecord list{};
  list.ckid = 0x5453494C;  // "LIST"
  list.fccType = 0x4F464E49;  // "INFO"
  ASSERT_EQ(CreateRiffChunk(h, &list, true), 1);
  EXPECT_EQ(list.flags & kChunkSizeOpen, kChunkSizeOpen);
  EXPECT_EQ(WriteInfoTextChunk("abcdefg", "IART", h), 1);
  EXPECT_EQ(WriteInfoTextChunk("", "INAM", h), 0);
  EXPECT_EQ(WriteInfoTextChunk(nullptr, "INAM", h), 0);
  ASSERT_EQ(AscendChunkFixSize(h, &list, 0), 1);
  EXPECT_EQ(list.flags & kChunkSizeOpen, 0u);
  EXPECT_EQ(list.cksize, 4u + 16u);
  // A second ascend of the fixed chunk only moves behind it.
  MySeek(h, 0, 1);
  ASSERT_EQ(AscendChunkFixSize(h, &list, 0), 1);
  EXPECT_EQ(MySeek(h, 0, 2), 28);
  MyClose(h);
  EXPECT_EQ(ReadAll(path), B().id("LIST").u32(20).id("INFO").id("IART").u32(8).text("abcdefg", 8).b);

  // A file open for reading only: nothing is written and the failure shows.
  MmioHandle ro = MyOpen(path, kMmioRead, false);
  ASSERT_NE(ro, nullptr);
  ProjektInfo* p = Wave("ro", 100);
  SetInfoText(p, 4, "x");
  MySeek(ro, 0, 3);
  EXPECT_EQ(WriteInfoTextChunk("x", "ISFT", ro), 0);
  EXPECT_EQ(WriteWaveMarkerChunks(p, ro, nullptr, true), 0);
  EXPECT_EQ(WriteWaveMarkerChunks(p, nullptr, nullptr, true), 0);
  EXPECT_EQ(WriteWaveMarkerChunks(nullptr, ro, nullptr, true), 0);
  RiffChunkRecord c{};
  EXPECT_EQ(CreateRiffChunk(ro, &c, false), 0);
  MyClose(ro);
  EXPECT_EQ(ReadAll(path).size(), 28u);
}

TEST_F(WaveChunks, InfoTextSlotsOwnTheirTexts) {
  ProjektInfo* p = Wave("t", 100);
  SetInfoText(p, 3, "keys");
  SetInfoText(p, 3, nullptr);  // changes nothing
  EXPECT_STREQ(p->pi_InfoTexts[3], "keys");
  char* made = NewInfoText(p, 3, "");  // a new object even when empty
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(p->pi_InfoTexts[3], made);
  EXPECT_STREQ(made, "");
  SetInfoText(p, 3, "");  // empties the slot
  EXPECT_EQ(p->pi_InfoTexts[3], nullptr);
  EXPECT_EQ(NewInfoText(p, 9, "x"), nullptr);
  EXPECT_EQ(NewInfoText(nullptr, 0, "x"), nullptr);
  DeleteInfoText(nullptr);
  char* own = NewInfoText(p, 5, "engineer");
  p->pi_InfoTexts[5] = nullptr;
  DeleteInfoText(own);
}

// Another program's reading of an exported file: its markers as chapters
// with their names, its INFO texts as tags.
TEST_F(WaveChunks, ExportedMarkersAndTextsAreReadByAnotherProgram) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe here";
  ProjektInfo* p = Wave("x", 10000);
  ASSERT_NE(p, nullptr);
  Marker(p, 2205, "Cut");
  Marker(p, 4410, "Intro");
  SetInfoText(p, 0, "Song");
  SetInfoText(p, 1, "a comment");
  SetInfoText(p, 8, "Band");
  const std::string path = File("ffprobe.wav", {});
  ProcessRunFlag.store(1);
  ASSERT_EQ(SaveProjektToFile(path, p), 1);
  FILE* f = ::popen(("ffprobe -v error -show_chapters -show_format -of flat " + path + " 2>&1").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string seen;
  for (char line[512]; std::fgets(line, sizeof line, f) != nullptr;) {
    const std::string l = line;
    if (l.find(".start=") != std::string::npos || l.find("tags.") != std::string::npos) seen += l;
  }
  EXPECT_EQ(::pclose(f), 0);
  EXPECT_EQ(seen,
            "chapters.chapter.0.start=2205\n"
            "chapters.chapter.0.tags.title=\"Cut\"\n"
            "chapters.chapter.1.start=4410\n"
            "chapters.chapter.1.tags.title=\"Intro\"\n"
            "format.tags.title=\"Song\"\n"
            "format.tags.comment=\"a comment\"\n"
            "format.tags.artist=\"Band\"\n");
}

// sox reads the exported file's audio past the chunks written behind the
// data (an odd-length INFO text with its pad byte, the cue and label lists):
// the same values the project holds, the right length, and no warning.
TEST_F(WaveChunks, SoxReadsTheAudioOfAnExportWithMarkersAndTexts) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    ProjektInfo* p = Wave(channels == 1 ? "mono.HDP" : "stereo.HDP", 3001, 22050, 16, kSiDisk | kSiWaveFile, channels);
    ASSERT_NE(p, nullptr);
    std::vector<int16_t> values;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      std::vector<int16_t> v(static_cast<size_t>(t->si_Size));
      for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 37 + values.size()) % 20000 - 10000);
      ASSERT_EQ(WritePosition(t, v.data(), static_cast<int64_t>(v.size() * 2), 0), 1);
      values.insert(values.end(), v.begin(), v.end());
    }
    WriteAllPagesForProjekt(p);
    Marker(p, 100, "Verse");
    Range(p, 500, 900, "Chorus");
    SetInfoText(p, 0, "Odd");  // 4 bytes with its zero
    SetInfoText(p, 1, "An odd comment");  // 15 bytes: a pad byte follows
    const std::string path = File(std::string("sox") + std::to_string(channels) + ".wav", {});
    ProcessRunFlag.store(1);
    ASSERT_EQ(SaveProjektToFile(path, p), 1);

    const std::string raw = path + ".raw", err = path + ".err";
    ASSERT_EQ(std::system(("sox -V2 '" + path + "' -t s16 -e signed -L '" + raw + "' 2>'" + err + "'").c_str()), 0);
    FILE* e = std::fopen(err.c_str(), "rb");
    ASSERT_NE(e, nullptr);
    std::string warnings;
    for (int ch; (ch = std::fgetc(e)) != EOF;) warnings += static_cast<char>(ch);
    std::fclose(e);
    EXPECT_EQ(warnings, "");
    FILE* f = std::fopen(raw.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> decoded;
    for (int16_t v; std::fread(&v, 2, 1, f) == 1;) decoded.push_back(v);
    std::fclose(f);
    std::remove(raw.c_str());
    std::remove(err.c_str());
    ASSERT_EQ(decoded.size(), static_cast<size_t>(3001 * channels));
    if (channels == 2 && p->pi_Mode == 2) {
      // Two tracks: the file interleaves them.
      std::vector<int16_t> interleaved;
      for (size_t i = 0; i < 3001; ++i) {
        interleaved.push_back(values[i]);
        interleaved.push_back(values[3001 + i]);
      }
      values = interleaved;
    }
    EXPECT_EQ(decoded, values);
    // sox's own count of the frames.
    FILE* q = ::popen(("sox --i -s '" + path + "'").c_str(), "r");
    ASSERT_NE(q, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, q), nullptr);
    EXPECT_EQ(::pclose(q), 0);
    EXPECT_EQ(std::string(line), "3001\n");
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Names and INFO texts are 8-bit text in the file: Windows-1252, each with
// its zero and, at an odd length, the pad byte; read back they are the
// program's UTF-8 again. UTF-8 from another writer is taken as it is.
TEST_F(WaveChunks, TextsAreWindows1252InTheFile) {
  ProjektInfo* p = Wave("t1252", 10000);
  ASSERT_NE(p, nullptr);
  Marker(p, 10, "M\xC3\xBCller");               // "Müller"
  SetInfoText(p, 0, "Caf\xC3\xA9");             // "Café": 5 bytes, a pad byte
  SetInfoText(p, 8, "\xC3\x84rzte \xE2\x82\xAC");  // "Ärzte €": 8 bytes
  B info;
  info.id("INFO")
      .raw(Chunk("INAM", Bytes{'C', 'a', 'f', 0xE9, 0}))
      .raw(Chunk("IART", Bytes{0xC4, 'r', 'z', 't', 'e', ' ', 0x80, 0}));
  ASSERT_EQ(Chunk("INAM", Bytes{'C', 'a', 'f', 0xE9, 0}).size(), 14u) << "8 + 5 + the pad byte";
  const Bytes bare = BuildWaveMetadataChunks(p, false, 0);
  const Bytes list = Chunk("LIST", info.b);
  ASSERT_GE(bare.size(), list.size());
  EXPECT_EQ(Bytes(bare.begin(), bare.begin() + static_cast<long>(list.size())), list);

  const Bytes all = BuildWaveMarkerChunks(p, 0);
  const Bytes label = Chunk("labl", B().u32(0).raw(Bytes{'M', 0xFC, 'l', 'l', 'e', 'r', 0}).b);
  EXPECT_NE(std::search(all.begin(), all.end(), label.begin(), label.end()), all.end()) << "the label in Windows-1252";

  ProjektInfo* back = ReadBack(all);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->pi_MarkerCount[0], 1);
  EXPECT_STREQ(ListFirstAs<MarkerListEntry>(&back->pi_Markers[0])->ml_Name, "M\xC3\xBCller");
  ASSERT_NE(back->pi_InfoTexts[0], nullptr);
  EXPECT_STREQ(back->pi_InfoTexts[0], "Caf\xC3\xA9");
  ASSERT_NE(back->pi_InfoTexts[8], nullptr);
  EXPECT_STREQ(back->pi_InfoTexts[8], "\xC3\x84rzte \xE2\x82\xAC");

  // Another writer's UTF-8 INFO text.
  B utf8;
  utf8.id("INFO").raw(Chunk("ICMT", Bytes{'s', 0xC3, 0xBC, 0x00}));
  ProjektInfo* other = ReadBack(Chunk("LIST", utf8.b));
  ASSERT_NE(other->pi_InfoTexts[1], nullptr);
  EXPECT_STREQ(other->pi_InfoTexts[1], "s\xC3\xBC");
}

// The cue list at its extremes: no marker at all, and 65535 of them, as
// another program reads them from the exported file.
TEST_F(WaveChunks, ExportsOfNoneAndOfManyMarkersAreRead) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe here";
  for (int count : {0, 65535}) {
    SCOPED_TRACE(count);
    ProjektInfo* p = Wave(count == 0 ? "none" : "many", 70000);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < count; ++i) Marker(p, i, ("m" + std::to_string(i)).c_str());
    const std::string path = File("cues" + std::to_string(count) + ".wav", {});
    ProcessRunFlag.store(1);
    ASSERT_EQ(SaveProjektToFile(path, p), 1);
    FILE* f = ::popen(("ffprobe -v error -show_chapters -of flat '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(f, nullptr);
    int starts = 0;
    std::string last;
    for (char line[512]; std::fgets(line, sizeof line, f) != nullptr;) {
      const std::string l = line;
      if (l.find(".start=") != std::string::npos) ++starts;
      if (l.find(".tags.title=") != std::string::npos) last = l;
    }
    EXPECT_EQ(::pclose(f), 0);
    EXPECT_EQ(starts, count);
    if (count > 0) {
      EXPECT_EQ(last, "chapters.chapter." + std::to_string(count - 1) + ".tags.title=\"m" + std::to_string(count - 1) +
                          "\"\n");
    }
    ProjektInfo* back = Wave(count == 0 ? "none2" : "many2", 70000);
    ReadWaveMarkerChunks(back, path);
    EXPECT_EQ(back->pi_MarkerCount[0], count);
  }
}

}  // namespace
}  // namespace rx
