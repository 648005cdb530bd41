// Hard-disk wave project files written from a live project: markers,
// ranges and project info come back at the next open, the chunks this
// program does not make stay, a read-only project is left alone and split
// sample files get their part lengths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/cd_text.h"
#include "engine/import/hdpload.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/cd_markers.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"

namespace rx {
namespace {

using namespace projectfile;

class HdProjectFile : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = importtest::TempPath("hdfile");
    ::mkdir(dir_.c_str(), 0755);
    dir_ += "/";
  }

  ProjektInfo* HdWave(const char* name, int64_t frames) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = 48000;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile | kSiMono;
    r.channels = 1;
    r.name = name;
    r.folder = dir_;
    return CreateProjekt(&r);
  }

  static void AddMarkers(ProjektInfo* p) {
    auto* range = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryRange));
    range->ml_Position = 10;
    range->ml_End = 90;
    SetMarkerName(range, "Verse");
    ListAddTail(&p->pi_Ranges, &range->node, &p->pi_RangeCount, kListIndexLists);
    auto* m = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker));
    m->ml_Position = 42;
    m->ml_End = 42;
    SetMarkerName(m, "Click here");
    ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], kListIndexLists);
    p->pi_DiscNumber = 3;
  }

  static std::vector<std::string> ChunkIds(const std::string& file) {
    std::vector<std::string> ids;
    RiffChunk form;
    if (!ParseForm(file, "WOLB", &form)) return ids;
    RiffReader r(form.data);
    RiffChunk c;
    while (r.Next(&c)) ids.push_back(std::string(c.IsList() ? c.listType : c.id));
    return ids;
  }
  static std::string Chunk(const std::string& file, const char* id) {
    RiffChunk form;
    if (!ParseForm(file, "WOLB", &form)) return {};
    RiffReader r(form.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is(id)) return std::string(c.data);
    }
    return {};
  }
  static std::string Slurp(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return s;
  }

  std::string dir_;
};

TEST_F(HdProjectFile, SavedMarkersRangesAndInfoComeBackAtTheNextOpen) {
  ProjektInfo* p = HdWave("song.HDP", 100);
  ASSERT_NE(p, nullptr);
  AddMarkers(p);
  const std::string path = ProjektFilePath(p);
  EXPECT_EQ(path, dir_ + "song.HDP");
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_EQ(p->pi_HasFile, 1);
  const std::string bytes = Slurp(path);
  const std::vector<std::string> order = {"SHDP", "rngs", "crss", "crsd", "stvl", "PROI"};
  EXPECT_EQ(ChunkIds(bytes), order);
  CloseProjekt(p, 0);

  ProjektInfo* q = LoadWaveProjectFile(path, true);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->pi_Length, 100);
  EXPECT_EQ(q->pi_Rate, 48000);
  ASSERT_EQ(q->pi_RangeCount, 1);
  auto* r = ListFirstAs<MarkerListEntry>(&q->pi_Ranges);
  EXPECT_EQ(r->ml_Position, 10);
  EXPECT_EQ(r->ml_End, 90);
  EXPECT_STREQ(r->ml_Name, "Verse");
  ASSERT_GE(q->pi_MarkerCount[0], 1);
  auto* m = ListFirstAs<MarkerListEntry>(&q->pi_Markers[0]);
  EXPECT_EQ(m->ml_Position, 42);
  EXPECT_STREQ(m->ml_Name, "Click here");
  EXPECT_EQ(q->pi_DiscNumber, 3);
}

// The grid list's bar and quarter markers keep their whole kind word (bar
// number, weight, a chord's root and code) in the marker word at 204 of
// their record and get it back at the next open; the marker list's own
// markers write none. A file from before (0 there) opens with the kind
// left to the name.
TEST_F(HdProjectFile, GridMarkersKeepTheirKindWord) {
  ProjektInfo* p = HdWave("grid.HDP", 1000);
  ASSERT_NE(p, nullptr);
  AddMarkers(p);
  // A marker of the marker list pairs with its cue point by ml_CueId: that
  // is no kind word and stays out of the file.
  ListFirstAs<MarkerListEntry>(&p->pi_Markers[0])->ml_CueId = 77;
  const struct {
    int64_t position;
    const char* name;
    uint32_t kind;
  } grid[] = {
      {100, "Quar,Bar", 0x3u | (5u << 12) | (9u << 24)},  // bar 5, weight 9
      {200, "Quar", 0x2u | (5u << 12)},
      {300, "Pitch", 0x18u | (((0x23u << 8) | 0x07u) << 12)},  // chord code 0x23 on root 7
  };
  for (const auto& g : grid) {
    auto* m = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker));
    m->ml_Position = m->ml_End = g.position;
    m->ml_TypeBits = 0x8000;
    m->ml_CueId = g.kind;
    SetMarkerName(m, g.name);
    ListAddTail(&p->pi_Markers[1], &m->node, &p->pi_MarkerCount[1], kListIndexLists);
  }
  const std::string path = ProjektFilePath(p);
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  CloseProjekt(p, 0);
  std::string bytes = Slurp(path);
  // The "crsr" bodies of a marker list, in order, and where each lies in
  // the file.
  const auto records = [](const std::string& file, const char* list) {
    std::vector<std::pair<size_t, std::string_view>> out;
    RiffChunk form;
    if (!ParseForm(file, "WOLB", &form)) return out;
    RiffReader r(form.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (!c.IsList(list)) continue;
      RiffReader inner(c.data);
      RiffChunk m;
      while (inner.Next(&m))
        if (m.Is("crsr")) out.emplace_back(static_cast<size_t>(m.data.data() - file.data()), m.data);
    }
    return out;
  };
  const auto grids = records(bytes, "crsd"), plain = records(bytes, "crss");
  ASSERT_EQ(grids.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(grids[i].second.size(), 232u);
    EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(grids[i].second.data()) + 204), grid[i].kind) << i;
  }
  ASSERT_GE(plain.size(), 1u);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(plain[0].second.data()) + 204), 0u);

  ProjektInfo* q = LoadWaveProjectFile(path, true);
  ASSERT_NE(q, nullptr);
  std::vector<uint32_t> kinds;
  for (auto* m = ListFirstAs<MarkerListEntry>(&q->pi_Markers[1]); m; m = ListNextAs(m)) kinds.push_back(m->ml_CueId);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{grid[0].kind, grid[1].kind, grid[2].kind}));
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&q->pi_Markers[0])->ml_CueId, 0u);
  CloseProjekt(q, 0);

  // As a file written before: no marker word.
  for (const auto& [at, body] : grids) std::memset(&bytes[at + 204], 0, 4);
  ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
  ProjektInfo* old = LoadWaveProjectFile(path, true);
  ASSERT_NE(old, nullptr);
  std::vector<std::string> names;
  for (auto* m = ListFirstAs<MarkerListEntry>(&old->pi_Markers[1]); m; m = ListNextAs(m)) {
    EXPECT_EQ(m->ml_CueId, 0u);
    names.push_back(m->ml_Name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Quar,Bar", "Quar", "Pitch"}));
}

// The CD-Text typed for the disc and a track start is in the file at the
// places of its layout (a 1800-byte disc record after "PROI", a 1544-byte
// record after the track's marker) and comes back at the next open; a
// plain marker carries none.
TEST_F(HdProjectFile, CdTextOfTheDiscAndOfTrackStartsIsStoredInItsLayout) {
  ProjektInfo* p = HdWave("disc.HDP", 100);
  ASSERT_NE(p, nullptr);
  AddMarkers(p);
  auto* track = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker));
  track->ml_Position = 60;
  track->ml_End = 60;
  track->ml_TypeBits = kMarkerCdTrackStart;
  SetMarkerName(track, "Intro");
  ListAddTail(&p->pi_Markers[0], &track->node, &p->pi_MarkerCount[0], kListIndexLists);
  SetMarkerCdArtist(track, "Ann Example");
  SetMarkerCdGenre(track, "Jazz", 8);
  ASSERT_TRUE(SetProjectCdTitle(p, "Demo Disc"));
  MarkerCdExtension* disc = GetDiscCdText(p, true);
  ASSERT_NE(disc, nullptr);
  std::snprintf(disc->artist, sizeof disc->artist, "The Testers");
  std::snprintf(disc->discId, sizeof disc->discId, "ID-7");
  std::snprintf(disc->message, sizeof disc->message, "Hello");
  disc->genreCode = 0x0203;
  disc->genreNumber = 255;
  const std::string path = ProjektFilePath(p);
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  CloseProjekt(p, 0);

  const std::string bytes = Slurp(path);
  const std::string pcdt = Chunk(bytes, "pcdt");
  ASSERT_EQ(pcdt.size(), 1800u);
  auto text = [](const std::string& r, size_t at) { return std::string(r.c_str() + at); };
  EXPECT_EQ(text(pcdt, 4), "Demo Disc");
  EXPECT_EQ(text(pcdt, 132), "The Testers");
  EXPECT_EQ(text(pcdt, 644), "Hello");
  EXPECT_EQ(static_cast<uint8_t>(pcdt[1284]), 0x03);
  EXPECT_EQ(static_cast<uint8_t>(pcdt[1285]), 0x02);
  EXPECT_EQ(static_cast<uint8_t>(pcdt[1286]), 255);
  EXPECT_EQ(text(pcdt, 1544), "ID-7");
  // The one "ccdt" of the file follows the track start's cursor chunk.
  const size_t at = bytes.find("ccdt");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find("ccdt", at + 4), std::string::npos);
  const std::string ccdt = bytes.substr(at + 8, 1544);
  EXPECT_EQ(text(ccdt, 132), "Ann Example");
  EXPECT_EQ(text(ccdt, 1415), "Jazz");
  EXPECT_EQ(static_cast<uint8_t>(ccdt[1286]), 8);
  EXPECT_NE(bytes.rfind("Intro", at), std::string::npos);

  ProjektInfo* q = LoadWaveProjectFile(path, true);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(GetProjectCdTitle(q), "Demo Disc");
  ASSERT_NE(q->pi_DiscCdText, nullptr);
  EXPECT_STREQ(q->pi_DiscCdText->artist, "The Testers");
  EXPECT_STREQ(q->pi_DiscCdText->discId, "ID-7");
  EXPECT_EQ(q->pi_DiscCdText->genreCode, 0x0203);
  EXPECT_EQ(q->pi_DiscCdText->genreNumber, 255);
  const std::vector<MarkerListEntry*> starts = CdTrackStarts(q);
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_NE(starts[0]->ml_CdExt, nullptr);
  EXPECT_STREQ(starts[0]->ml_CdExt->artist, "Ann Example");
  EXPECT_STREQ(starts[0]->ml_CdExt->genre, "Jazz");
  EXPECT_EQ(starts[0]->ml_CdExt->genreNumber, 8);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&q->pi_Markers[0])->ml_CdExt, nullptr);
}

TEST_F(HdProjectFile, ChunksThisProgramDoesNotMakeStayInTheFile) {
  ProjektInfo* p = HdWave("keep.HDP", 50);
  ASSERT_NE(p, nullptr);
  const std::string path = ProjektFilePath(p);
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  // Another writer's surround and colour chunks in the file.
  ProjectReadResult res = LoadProjectFile(path);
  ASSERT_TRUE(res.ok);
  RiffWriter w;
  w.Chunk("mp3t", "SURR", 4);
  res.doc.lead.push_back(w.Take());
  RiffWriter c;
  c.Chunk("cson", "colour", 6);
  res.doc.tail.push_back(c.Take());
  ASSERT_TRUE(SaveProjectFile(path, res.doc));

  AddMarkers(p);
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  const std::string bytes = Slurp(path);
  EXPECT_EQ(Chunk(bytes, "mp3t"), "SURR");
  EXPECT_EQ(Chunk(bytes, "cson"), "colour");
  const ProjectReadResult again = ReadProjectFileBytes(bytes);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.doc.ranges.size(), 1u);
}

TEST_F(HdProjectFile, ReadOnlyProjectIsLeftAloneUnlessForced) {
  ProjektInfo* p = HdWave("ro.HDP", 50);
  ASSERT_NE(p, nullptr);
  const std::string path = ProjektFilePath(p);
  ASSERT_TRUE(platform::WriteFileAtomically(path, "old bytes") == platform::FileResult::kOk);
  p->pi_Flags |= kPiReadOnlyData;
  EXPECT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_EQ(Slurp(path), "old bytes");
  // Marked as to be written (the write-even-when-read-only state), it is.
  p->pi_StateFlags |= 0x8000000u;
  EXPECT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_NE(Slurp(path), "old bytes");
  p->pi_Flags &= ~kPiReadOnlyData;
}

TEST_F(HdProjectFile, ProjectFileMadeReadOnlyOnDiskIsNotReplaced) {
  ProjektInfo* p = HdWave("locked.HDP", 50);
  ASSERT_NE(p, nullptr);
  AddMarkers(p);
  const std::string path = ProjektFilePath(p);
  ASSERT_TRUE(platform::WriteFileAtomically(path, "old bytes") == platform::FileResult::kOk);
  ASSERT_TRUE(platform::SetReadOnly(path, true));
  EXPECT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 0);
  EXPECT_EQ(Slurp(path), "old bytes");
  EXPECT_TRUE(platform::IsReadOnly(path));
  ASSERT_TRUE(platform::SetReadOnly(path, false));
  EXPECT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_NE(Slurp(path), "old bytes");
}

TEST_F(HdProjectFile, SplitSampleFileWritesItsPartLengths) {
  ProjektInfo* p = HdWave("split.HDP", 64);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  ASSERT_NE(s->si_Extension, nullptr);
  s->si_Extension->sfi_Parts = 1;  // a second file (empty for so short a sample)
  const std::string path = ProjektFilePath(p);
  std::string error;
  ASSERT_TRUE(WriteHDProjektChunks(p, path, false, &error)) << error;
  s->si_Extension->sfi_Parts = 0;
  const std::string lwav = Chunk(Slurp(path), "lwav");
  ASSERT_EQ(lwav.size(), 72u);
  const auto* d = reinterpret_cast<const uint8_t*>(lwav.data());
  EXPECT_EQ(GetU32(d), 0u);        // track 0
  EXPECT_EQ(GetU32(d + 4), 2u);    // two files
  EXPECT_EQ(GetU32(d + 8), 128u);  // 64 16-bit frames in the first
  EXPECT_EQ(GetU32(d + 12), 0u);
}

TEST_F(HdProjectFile, PartLengthsThatDisagreeWithTheSampleAreLogged) {
  ProjektInfo* p = HdWave("lw.HDP", 100);
  ASSERT_NE(p, nullptr);
  const std::string path = ProjektFilePath(p);
  ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);
  CloseProjekt(p, 0);
  ProjectReadResult res = LoadProjectFile(path);
  ASSERT_TRUE(res.ok);
  uint8_t rec[72] = {};
  PutU32(rec + 4, 1);     // one file
  PutU32(rec + 8, 1000);  // of 1000 bytes: 500 values, where the sample holds 100
  RiffWriter w;
  w.Chunk("lwav", rec, sizeof rec);
  res.doc.tail.push_back(w.Take());
  ASSERT_TRUE(SaveProjectFile(path, res.doc));
  coretest::ClearCrashLog();
  ASSERT_NE(LoadWaveProjectFile(path, true), nullptr);
  EXPECT_NE(coretest::ReadCrashLog().find("File " + path + "  LargeWaveCount loaded: 1  LargeWaveSamples: 500  si_Size: 100"),
            std::string::npos)
      << coretest::ReadCrashLog();
}

}  // namespace
}  // namespace rx
