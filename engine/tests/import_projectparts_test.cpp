// What a wave project file holds beyond its samples (project info, ranges,
// markers, view memories) reaching the loaded project; projects of files in
// read-only places found in the mirror folder; the old binary wave projects.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/filecheck.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/import/viewmemory.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/projectpaths.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"

namespace rx {
namespace {

using namespace importtest;
using projectfile::CursorChunk;
using projectfile::ProjectFileDocument;
using projectfile::ProjectFileKind;
using projectfile::ProjectInfoChunk;
using projectfile::RangeChunk;
using projectfile::StoredMarker;
using projectfile::StoredView;
using projectfile::ViewMemoryChunk;
using projectfile::ViewSpanChunk;
using projectfile::WaveProjectHeader;

// Gives each test a folder of its own below the temp path and builders for the files a load reads:
// a small WAV, its cue chunks, a hard-disk project document and stored markers. The tests write
// such files, load them through LoadHDProjekt and compare the ProjektInfo with what went in. Some
// write the loaded project back out and compare bytes or records too.
class ProjectPartsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The folder is made under the name without a slash; the slash comes afterwards, so that tests
    // can append file names directly.
    dir_ = TempPath("parts");
    ::mkdir(dir_.c_str(), 0755);
    dir_ += "/";
  }

  // A mono 16-bit WAV; `after` holds chunks behind the data.
  static std::vector<uint8_t> Wav(int frames, std::vector<uint8_t> after = {}) {
    WavSpec s;
    // Frame i holds i * 3, so a value tells which frame it came from: frame 50 reads 150, which
    // the old hard-disk project test relies on.
    for (int i = 0; i < frames; ++i) Put16(s.data, static_cast<uint32_t>(i * 3));
    s.after = std::move(after);
    return BuildWav(s);
  }

  // A "cue " chunk and its label list with one marker.
  static std::vector<uint8_t> CueChunks(uint32_t position, const char* name) {
    std::vector<uint8_t> cue, v;
    Put32(cue, 1);
    // The cue point's id. The "labl" chunk below starts with the same 1, and that is what ties the
    // name to the position.
    Put32(cue, 1);
    Put32(cue, position);
    PutId(cue, "data");
    Put32(cue, 0);
    Put32(cue, 0);
    Put32(cue, position);
    PutChunk(v, "cue ", cue);
    std::vector<uint8_t> list, labl;
    PutId(list, "adtl");
    Put32(labl, 1);
    // The + 1 takes the terminating zero along, which a "labl" text needs: "Intro" adds six bytes.
    labl.insert(labl.end(), name, name + std::strlen(name) + 1);
    PutChunk(list, "labl", labl);
    PutChunk(v, "LIST", list);
    return v;
  }

  // Describes a mono 16-bit 44100 Hz wave on disk. The document holds no samples, only the name of
  // the sample file: a bare name where the wave lies beside the project, the full path where the
  // project is saved in another folder.
  static ProjectFileDocument HdDoc(int64_t frames, const std::string& sampleName) {
    ProjectFileDocument doc;
    doc.kind = ProjectFileKind::kHardDisk;
    doc.waveHeader.SetDefaults();
    doc.waveHeader.SetI64(WaveProjectHeader::kLength, frames);
    doc.waveHeader.SetI32(WaveProjectHeader::kChannels, 1);
    doc.waveHeader.SetI32(WaveProjectHeader::kRate, 44100);
    doc.waveHeader.SetU32(WaveProjectHeader::kFileFlags, kSiDisk | kSiWaveFile | kSiMono);
    doc.waveHeader.SetSampleFormat(16);
    doc.waveHeader.SetText(WaveProjectHeader::kSampleFile, 260, sampleName);
    return doc;
  }

  static StoredMarker Marker(int64_t position, const char* name) {
    StoredMarker m;
    m.crsr.SetI64(CursorChunk::kPosition, position);
    m.crsr.SetName(name);
    return m;
  }

  // Names in list order, so comparing the result checks order and count as well as text. A marker
  // without a name gives "", since a std::string must not be built from a null pointer.
  static std::vector<std::string> MarkerNames(const ProjektInfo* p) {
    std::vector<std::string> names;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      names.push_back(m->ml_Name != nullptr ? m->ml_Name : "");
    }
    return names;
  }

  // The path is taken by value because LoadHDProjekt can change the string it is given. Tests that
  // check the changed path call LoadHDProjekt themselves. The tests pass kind 2 for .HDP files, 1
  // for .rap files and 32 for a wave whose project has to be looked up.
  ProjektInfo* Load(std::string path, int kind) {
    return LoadHDProjekt(path, nullptr, kind, true, nullptr, nullptr, "", false, 0, 0);
  }

  std::string dir_;
};

// ---- parts of wave project files ---------------------------------------------------

TEST_F(ProjectPartsTest, HardDiskProjectTakesInfoRangesMarkersAndViews) {
  WriteBytes(dir_ + "song.wav", Wav(600, CueChunks(50, "Intro")));
  ProjectFileDocument doc = HdDoc(600, "song.wav");
  doc.hasInfo = true;
  doc.info.SetI32(ProjectInfoChunk::kBeatsPerBar, 3);
  doc.info.SetI32(ProjectInfoChunk::kBeatUnit, 8);
  doc.info.ApplyReadRules();
  RangeChunk r;
  r.SetI64(RangeChunk::kStart, 10);
  r.SetI64(RangeChunk::kEnd, 90);
  r.SetText(RangeChunk::kName, 30, "Chorus");
  doc.ranges.push_back(r);
  // The sample file's marker was saved into the project file as well.
  doc.markers[0] = {Marker(50, "Intro"), Marker(300, "Verse")};
  // A full record carries two sections: the view's start and end at 16 and 20, the zoom's at 36
  // and 40. Each has a word set to 1 behind it, at 24 and 44.
  StoredView view;
  view.rec.SetI32(ViewMemoryChunk::kPane, 0);
  view.rec.SetI32(ViewMemoryChunk::kSlot, 1);
  view.rec.SetI32(16, 100);
  view.rec.SetI32(20, 200);
  view.rec.SetI32(24, 1);
  view.rec.SetI32(36, 120);
  view.rec.SetI32(40, 180);
  view.rec.SetI32(44, 1);
  // No expectation names this word; the comparison of the whole record after StoreProjektViews is
  // what covers it.
  view.rec.SetI32(64, 7);
  StoredView zoom;
  // A zoom-only record has its zoom section at 16, 20 and 24, where a full record has the view
  // section.
  zoom.zoomOnly = true;
  zoom.rec.SetI32(ViewMemoryChunk::kPane, 2);
  zoom.rec.SetI32(ViewMemoryChunk::kSlot, 3);
  zoom.rec.SetI32(16, -5);  // sign-extended
  zoom.rec.SetI32(20, 400);
  zoom.rec.SetI32(24, 1);
  doc.views = {view, zoom};
  ASSERT_TRUE(projectfile::SaveProjectFile(dir_ + "song.HDP", doc));

  ProjektInfo* p = Load(dir_ + "song.HDP", 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_TimeSigNum, 3);
  EXPECT_EQ(p->pi_TimeSigDen, 8);
  ASSERT_EQ(p->pi_RangeCount, 1);
  const MarkerListEntry* range = ListFirstAs<MarkerListEntry>(&p->pi_Ranges);
  EXPECT_EQ(range->ml_Position, 10);
  EXPECT_EQ(range->ml_End, 90);
  EXPECT_STREQ(range->ml_Name, "Chorus");
  // "Intro" at 50 is in the WAV's cue list and in the project file, "Verse" only in the project
  // file. Adding both sources without matching them would give three names.
  EXPECT_EQ(MarkerNames(p), (std::vector<std::string>{"Intro", "Verse"}))
      << "a marker in both files comes once";
  EXPECT_EQ(p->pi_HasFile, 1);
  // Taking markers, ranges and views from the files must not count as an edit, or a project just
  // loaded would look changed.
  EXPECT_EQ(p->pi_ChangeCount, 0);

  ProjektViewMemories mem;
  ASSERT_TRUE(GetProjektViewMemories(p, &mem));
  // Bit n stands for slot n of pane 0, so slot 1 gives 0x2. The zoom stored in pane 2, slot 3 does
  // not raise bit 3 of zoomButtons.
  EXPECT_EQ(mem.viewButtons, 0x2u);
  EXPECT_EQ(mem.zoomButtons, 0x2u);
  EXPECT_EQ(mem.slots[0][1].view.start, 100);
  EXPECT_EQ(mem.slots[0][1].view.end, 200);
  EXPECT_EQ(mem.slots[0][1].zoom.start, 120);
  EXPECT_EQ(mem.slots[2][3].zoom.start, -5);
  EXPECT_EQ(mem.slots[2][3].zoom.end, 400);
  // A save writes every pane and slot; the records read back as they came.
  const std::vector<StoredView> out = StoreProjektViews(p);
  // Three panes of four slots with two records each, the full one first and the zoom-only one
  // second. Pane 0, slot 1 is therefore at index 2, and the zoom of pane 2, slot 3 at 23, the
  // last.
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(out[2 * (0 * 4 + 1)], view);
  EXPECT_EQ(out[2 * (2 * 4 + 3) + 1], zoom);
}

// Sections beyond 32 bits: the "stve" and "stvz" records keep their low 32
// bits, the "stvw" record beside them the whole 64 and the panes shown. A
// load takes the 64-bit section where its low bits agree with the record's
// (else the record was saved later by a program without "stvw"); a save
// writes both, byte for byte as below.
TEST_F(ProjectPartsTest, ViewSectionsBeyond32BitsComeBackWholeAndThe32BitRecordsStay) {
  WriteBytes(dir_ + "long.wav", Wav(600));
  const int64_t start = 5000000000LL, end = 6000000000LL, zoomStart = -7, zoomEnd = 7000000000LL;
  // The fixed bytes of "stvw" for pane 0, slot 1: three panes for the view
  // part, two for the zoom part.
  const uint8_t wide[48] = {0, 0, 0, 0,  1, 0, 0, 0,
                            0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0,           // 5000000000
                            0x00, 0xBC, 0xA0, 0x65, 0x01, 0, 0, 0,           // 6000000000
                            0xF9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // -7
                            0x00, 0x86, 0x3B, 0xA1, 0x01, 0, 0, 0,           // 7000000000
                            3, 0, 0, 0,  2, 0, 0, 0};
  StoredView view;
  view.rec.SetI32(ViewMemoryChunk::kPane, 0);
  view.rec.SetI32(ViewMemoryChunk::kSlot, 1);
  // The casts keep the low 32 bits: 5000000000 becomes 705032704 and 6000000000 becomes
  // 1705032704. The zoom end 7000000000 has its top low bit set and turns negative, -1589934592,
  // which is what a load without the 64-bit record gives back.
  view.rec.SetI32(16, static_cast<int32_t>(start));
  view.rec.SetI32(20, static_cast<int32_t>(end));
  view.rec.SetI32(24, 1);
  view.rec.SetI32(36, static_cast<int32_t>(zoomStart));
  view.rec.SetI32(40, static_cast<int32_t>(zoomEnd));
  view.rec.SetI32(44, 1);
  // One file to load and the sections expected from it. The zoom start has no field here, because
  // -7 fits in 32 bits and comes back the same in each case.
  struct Case {
    const char* what;
    bool withWide;
    int32_t lowBitsChange;  // added to the record's start (a later save without "stvw")
    int64_t wantStart, wantEnd, wantZoomEnd;
    int32_t wantPanes;
  };
  // In the last case only the start disagrees with the 64-bit record, so only the start falls back
  // to the 32-bit value, 705033704. The end, the zoom and the pane count still come from the
  // 64-bit record, as the agreement is judged value by value.
  const Case cases[] = {
      {"with the 64-bit record", true, 0, start, end, zoomEnd, 3},
      {"an older file without it", false, 0, static_cast<int32_t>(start), static_cast<int32_t>(end),
       static_cast<int32_t>(zoomEnd), 0},
      {"a record saved later than it", true, 1000, static_cast<int32_t>(start) + 1000, end, zoomEnd, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFileDocument doc = HdDoc(600, "long.wav");
    StoredView v = view;
    v.rec.SetI32(16, static_cast<int32_t>(start) + c.lowBitsChange);
    doc.views = {v};
    if (c.withWide) {
      projectfile::ViewSpanChunk w;
      // The record is filled from literal bytes and not through setters, so the test pins the
      // layout in the file and not just that reader and writer agree with each other.
      std::memcpy(w.b.data(), wide, sizeof wide);
      doc.viewSpans = {w};
    }
    ASSERT_TRUE(projectfile::SaveProjectFile(dir_ + "long.HDP", doc));
    ProjektInfo* p = Load(dir_ + "long.HDP", 2);
    ASSERT_NE(p, nullptr);
    ProjektViewMemories mem;
    ASSERT_TRUE(GetProjektViewMemories(p, &mem));
    EXPECT_EQ(mem.slots[0][1].view.start, c.wantStart);
    EXPECT_EQ(mem.slots[0][1].view.end, c.wantEnd);
    EXPECT_EQ(mem.slots[0][1].zoom.start, zoomStart);
    EXPECT_EQ(mem.slots[0][1].zoom.end, c.wantZoomEnd);
    EXPECT_EQ(mem.slots[0][1].view.panes, c.wantPanes);
    EXPECT_EQ(mem.viewButtons, 0x2u);
    // The next case saves over the same long.HDP, so the project is closed first.
    CloseProjekt(p, 0);
  }

  // A save of the whole sections: the 32-bit record as before, then the
  // 64-bit one with the fixed bytes above.
  ProjectFileDocument doc = HdDoc(600, "long.wav");
  doc.views = {view};
  projectfile::ViewSpanChunk w;
  std::memcpy(w.b.data(), wide, sizeof wide);
  doc.viewSpans = {w};
  ASSERT_TRUE(projectfile::SaveProjectFile(dir_ + "long.HDP", doc));
  ProjektInfo* p = Load(dir_ + "long.HDP", 2);
  ASSERT_NE(p, nullptr);
  ProjectFileDocument out = HdDoc(600, "long.wav");
  // Both lists come from the loaded project and not from doc, so the bytes compared below have
  // been through a load and a store.
  out.views = StoreProjektViews(p);
  out.viewSpans = StoreProjektViewSpans(p);
  const std::string bytes = projectfile::WriteProjectFileBytes(out);
  const size_t stve = bytes.find("stve");
  ASSERT_NE(stve, std::string::npos);
  // Pane 0, slot 1 is the third record (pane 0 slot 0 "stve" and "stvz" first).
  const size_t record = bytes.find("stve", bytes.find("stvz", stve) + 4);
  ASSERT_NE(record, std::string::npos);
  const uint8_t narrow[8] = {0x00, 0xF2, 0x05, 0x2A, 0x00, 0xBC, 0xA0, 0x65};
  // The 8 skips the chunk's id and size, the 16 leads to the start within the record. Eight bytes
  // cover start and end, the low halves of the 64-bit values.
  EXPECT_EQ(bytes.substr(record + 8 + 16, 8), std::string(reinterpret_cast<const char*>(narrow), 8));
  // The 64-bit records follow all "stve" / "stvz" ones, pane 0 slot 1 second.
  const size_t firstWide = bytes.find("stvw");
  ASSERT_NE(firstWide, std::string::npos);
  // rfind gives the last "stvz", so one comparison shows that no 32-bit zoom record comes after
  // the first wide one.
  EXPECT_GT(firstWide, bytes.rfind("stvz"));
  const size_t second = bytes.find("stvw", firstWide + 4);
  ASSERT_NE(second, std::string::npos);
  // The id and the payload size, 48, as a little-endian word.
  const uint8_t header[8] = {'s', 't', 'v', 'w', 48, 0, 0, 0};
  EXPECT_EQ(bytes.substr(second, 8), std::string(reinterpret_cast<const char*>(header), 8));
  EXPECT_EQ(bytes.substr(second + 8, 48), std::string(reinterpret_cast<const char*>(wide), 48));
  CloseProjekt(p, 0);
}

// The key is stored in the "imrk" chunk and the creation time in the project info, with different
// values. The load has to take each from its own place: were the key replaced by 12345, the
// samples would be unscrambled wrongly and the last comparison would fail.
TEST_F(ProjectPartsTest, RamProjectKeepsItsKeyWhenItsInfoNamesAnotherCreationTime) {
  const uint32_t key = 0x1234567;
  std::vector<int16_t> values(64);
  // The subtraction runs in size_t and wraps for small i; the cast to 16 bits brings the negative
  // value back. The values go from -9000 at i = 0 to 9900 at i = 63.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i * 300 - 9000);
  std::vector<uint8_t> data(values.size() * 2);
  std::memcpy(data.data(), values.data(), data.size());
  // Scrambles the copy in place, so `values` keeps the plain samples for the comparison at the
  // end.
  ApplyScramble(data.data(), data.size(), key);
  std::vector<uint8_t> imrk;
  // The key is the fourth word of the chunk; the three before it are zero.
  for (uint32_t w : {0u, 0u, 0u, key}) Put32(imrk, w);
  ProjectFileDocument doc;
  doc.kind = ProjectFileKind::kRam;
  doc.waveHeader.SetDefaults();
  doc.waveHeader.SetI64(WaveProjectHeader::kLength, static_cast<int64_t>(values.size()));
  doc.waveHeader.SetI32(WaveProjectHeader::kChannels, 1);
  doc.waveHeader.SetU32(WaveProjectHeader::kFileFlags, kSiRam);
  doc.waveHeader.SetSampleFormat(16);
  std::vector<uint8_t> c1, c2;
  PutChunk(c1, "imrk", imrk);
  PutChunk(c2, "data", data);
  doc.lead = {std::string(c1.begin(), c1.end()), std::string(c2.begin(), c2.end())};
  doc.hasInfo = true;
  doc.info.SetI32(ProjectInfoChunk::kCreated, 12345);
  doc.info.ApplyReadRules();
  doc.markers[0] = {Marker(5, "Hit")};
  ASSERT_TRUE(projectfile::SaveProjectFile(dir_ + "ir.rap", doc));

  ProjektInfo* p = Load(dir_ + "ir.rap", 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Created, 12345);
  EXPECT_EQ(GetProjektScrambleKey(p), key);
  EXPECT_EQ(MarkerNames(p), std::vector<std::string>{"Hit"});
  // The result is false when a project has no stored views; a null target is enough to ask that.
  EXPECT_FALSE(GetProjektViewMemories(p, nullptr)) << "no views stored, none made up";
  std::vector<int16_t> back(values.size());
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 0, back.data(),
                               static_cast<int64_t>(back.size() * 2)));
  EXPECT_EQ(back, values);
}

// A RAM wave project's view memories go into its file as the hard-disk
// project's do, and a load gives them back: pane 0's first slot and pane
// 2's last, each part in its words.
TEST_F(ProjectPartsTest, RamProjectKeepsItsViewMemories) {
  ProjektInfo* p = Wave("memories", 600);
  ASSERT_NE(p, nullptr);
  ProjektViewMemories mem;
  // The initialisers are the two words, start, end and the used mark, then the fields this test
  // leaves at zero. Each part has numbers of its own, so parts swapped between slots or between
  // view and zoom would show.
  mem.slots[0][0].view = ViewMemoryPart{{7000, -7000}, 10, 500, 1, {0, 0}, 0};
  mem.slots[0][0].zoom = ViewMemoryPart{{300, -300}, 20, 400, 1, {0, 0}, 0};
  // This part is not marked as used, yet its words and its section still have to come back.
  mem.slots[2][3].view = ViewMemoryPart{{90, -90}, 30, 300, 0, {0, 0}, 0};
  SetProjektViewMemories(p, mem);
  ProjectFileDocument doc;
  std::string error;
  ASSERT_TRUE(projectfile::BuildRamProjectDocument(p, &doc, &error)) << error;
  ASSERT_FALSE(doc.views.empty()) << "the memories are written";
  ASSERT_TRUE(projectfile::SaveProjectFile(dir_ + "memories.rap", doc));
  // Closed before the load, so what is read below comes from the file.
  CloseProjekt(p, 0);

  ProjektInfo* back = Load(dir_ + "memories.rap", 1);
  ASSERT_NE(back, nullptr);
  ProjektViewMemories read;
  ASSERT_TRUE(GetProjektViewMemories(back, &read));
  for (const auto& [pane, slot] : {std::pair{0, 0}, std::pair{2, 3}}) {
    SCOPED_TRACE(pane * 10 + slot);
    const ViewMemorySlot& want = mem.slots[pane][slot];
    const ViewMemorySlot& got = read.slots[pane][slot];
    // The fields are compared as one list, so a mismatch prints them together.
    EXPECT_EQ(std::vector<int64_t>({got.view.words[0], got.view.words[1], got.view.start, got.view.end, got.view.used}),
              std::vector<int64_t>({want.view.words[0], want.view.words[1], want.view.start, want.view.end,
                                    want.view.used}));
    EXPECT_EQ(std::vector<int64_t>({got.zoom.words[0], got.zoom.words[1], got.zoom.start, got.zoom.end, got.zoom.used}),
              std::vector<int64_t>({want.zoom.words[0], want.zoom.words[1], want.zoom.start, want.zoom.end,
                                    want.zoom.used}));
  }
  // Only pane 0, slot 0 counts here; the view in pane 2, slot 3 leaves bit 3 clear.
  EXPECT_EQ(read.viewButtons, 1u);
  EXPECT_EQ(read.zoomButtons, 1u);
}

// ---- the mirror folder --------------------------------------------------------------

TEST_F(ProjectPartsTest, WaveInAReadOnlyPlaceFindsItsProjectInTheMirrorFolder) {
  const std::string folder = dir_ + "ro/";
  ::mkdir(folder.c_str(), 0755);
  const std::string wav = folder + "take.wav";
  WriteBytes(wav, Wav(300));
  std::string mirrored = folder + "take.HDP";
  // Turns the path into its place in the mirror folder, in the string itself.
  MakeMirrorPath(mirrored);
  // The full path of the wave is needed, because the project does not lie beside it.
  ProjectFileDocument doc = HdDoc(300, wav);
  doc.markers[0] = {Marker(20, "Kept")};
  ASSERT_TRUE(projectfile::SaveProjectFile(mirrored, doc));

  std::string path = wav;
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(p, nullptr);
  // The caller's path now names the project file that was opened, not the wave that was asked for.
  EXPECT_EQ(path, mirrored);
  EXPECT_EQ(MarkerNames(p), std::vector<std::string>{"Kept"});
  EXPECT_EQ(p->pi_Length, 300);
  CloseProjekt(p, 0);
  EXPECT_TRUE(platform::FileExists(wav));
}

// Forty bytes of 'x' sit where the project would be. The load has to fall back to the wave, leave
// the caller's path as it was and not touch the bad file.
TEST_F(ProjectPartsTest, MirrorFileThatIsNoProjectLeavesTheWaveUsedInPlace) {
  const std::string folder = dir_ + "ro2/";
  ::mkdir(folder.c_str(), 0755);
  const std::string wav = folder + "loop.wav";
  WriteBytes(wav, Wav(200));
  std::string mirrored = folder + "loop.HDP";
  MakeMirrorPath(mirrored);
  WriteBytes(mirrored, std::vector<uint8_t>(40, 'x'));

  std::string path = wav;
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(path, wav);
  EXPECT_EQ(p->pi_Length, 200);
  EXPECT_EQ(ReadBytes(mirrored), std::vector<uint8_t>(40, 'x'));
}

// ---- old binary wave projects ---------------------------------------------------------

// "WOLB", the tag, the format record, optional samples, then one range,
// two markers and the settings block (beats per bar 3).
std::vector<uint8_t> OldWaveProject(const char* tag, int32_t frames, uint32_t flags,
                                    const std::vector<uint8_t>& samples, bool cutTables = false) {
  std::vector<uint8_t> v;
  PutId(v, "WOLB");
  PutId(v, tag);
  // Seven words follow the two ids, so the samples start at byte 36, an offset the cut-short test
  // uses.
  for (uint32_t w : {static_cast<uint32_t>(std::strcmp(tag, "VELH") == 0 ? kFtOldHdProject
                                                                         : kFtOldRamProject),
                     16u, 2u, 1u, static_cast<uint32_t>(frames), 22050u, flags}) {
    Put32(v, w);
  }
  v.insert(v.end(), samples.begin(), samples.end());
  Put32(v, 1);
  // A range record is 62 bytes: start at 0, end at 4, name at 32. The rest stays zero.
  std::vector<uint8_t> range(62, 0);
  range[0] = 4;
  range[4] = 40;
  std::memcpy(&range[32], "Take 1", 6);
  v.insert(v.end(), range.begin(), range.end());
  Put32(v, 0);
  Put32(v, 2);
  for (auto [pos, name] : {std::pair{3u, "One"}, std::pair{9u, "Two"}}) {
    // A marker record is 50 bytes with the name at 20. Only the lowest byte of the position is
    // written, so positions here must stay below 256.
    std::vector<uint8_t> m(50, 0);
    m[0] = static_cast<uint8_t>(pos);
    std::memcpy(&m[20], name, std::strlen(name));
    v.insert(v.end(), m.begin(), m.end());
  }
  std::vector<uint8_t> settings(9476, 0);
  settings[0] = 1;
  settings[24] = 3;
  settings[28] = 4;
  v.insert(v.end(), settings.begin(), settings.end());
  // The cut falls inside the 9476-byte settings block, so the range and both markers are still
  // complete in the file.
  if (cutTables) v.resize(v.size() - 100);
  return v;
}

// An answer to the question about the old format and the state it has to leave: whether a project
// loads, which name the old file has and whether the project may be written.
struct OldOpenCase {
  const char* name;
  int button;         // 0 Open, 1 Cancel, 2 Open with write protection
  bool loads;
  bool renamed;       // the old file now ends in "O"
  bool writable;
};

TEST_F(ProjectPartsTest, OldHardDiskProjectAsksAndSetsTheOldFileAsideOnlyOnOpen) {
  const OldOpenCase cases[] = {
      {"open", 0, true, true, true},
      {"cancel", 1, false, false, false},
      {"protect", 2, true, false, false},
  };
  for (const OldOpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_ + "old_" + c.name;
    const std::vector<uint8_t> old = OldWaveProject("VELH", 100, 0x60, {});
    WriteBytes(base + ".HDP", old);
    // The old file names no sample file; the wave is found by the base name the two share.
    WriteBytes(base + ".wav", Wav(100));
    bridge_->bridge.ClearQuestions();
    // The question comes up during the load, so the answer must be queued before it. Clearing the
    // earlier questions lets the count below stand for this case alone.
    bridge_->bridge.QueueRequesterAnswer(c.button);
    std::string path = base + ".HDP";
    ProjektInfo* p = LoadHDProjekt(path, nullptr, 2, true, nullptr, nullptr, "", false, 0, 0);
    ASSERT_EQ(p != nullptr, c.loads);
    const auto asked = bridge_->bridge.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find("is with an older version of"), std::string::npos);
    EXPECT_EQ(platform::FileExists(base + ".HDO"), c.renamed);
    EXPECT_EQ(platform::FileExists(base + ".HDP"), !c.renamed);
    // Under either name the old file must hold its bytes unchanged.
    EXPECT_EQ(ReadBytes(c.renamed ? base + ".HDO" : base + ".HDP"), old);
    EXPECT_TRUE(platform::FileExists(base + ".wav"));
    // After Cancel there is no project to look at; the checks on the files above have already run.
    if (p == nullptr) continue;
    EXPECT_EQ(path, base + ".wav");
    EXPECT_EQ(p->pi_Length, 100);
    EXPECT_EQ(p->pi_Rate, 22050);
    EXPECT_EQ(p->pi_TimeSigNum, 3);
    ASSERT_EQ(p->pi_RangeCount, 1);
    EXPECT_EQ(ListFirstAs<MarkerListEntry>(&p->pi_Ranges)->ml_End, 40);
    EXPECT_TRUE(ListFirstAs<MarkerListEntry>(&p->pi_Ranges)->ml_Flags & 0x200) << "a take";
    EXPECT_EQ(MarkerNames(p), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ((p->pi_Flags & kPiNoWrite) == 0, c.writable);
    int16_t v[2];
    // Offsets and lengths are in bytes: 2 * 50 is frame 50 of 16-bit mono, and 4 bytes are two
    // frames.
    ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 2 * 50, v, 4));
    EXPECT_EQ(v[0], 150);
    CloseProjekt(p, 0);
  }
}

// The answer is Open, but the .HDO name is taken. The project still loads, with write protection
// as if that had been chosen, both files keep their place and a message is given.
TEST_F(ProjectPartsTest, OldProjectFileIsNeverRenamedOverAnotherFile) {
  const std::string base = dir_ + "busy";
  WriteBytes(base + ".HDP", OldWaveProject("VELH", 10, 0x60, {}));
  WriteBytes(base + ".wav", Wav(10));
  WriteBytes(base + ".HDO", {'k', 'e', 'e', 'p'});
  bridge_->bridge.QueueRequesterAnswer(0);
  ProjektInfo* p = Load(base + ".HDP", 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ReadBytes(base + ".HDO"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(platform::FileExists(base + ".HDP"));
  EXPECT_EQ(p->pi_Flags & kPiNoWrite, kPiNoWrite);
  EXPECT_FALSE(Messages().empty());
}

TEST_F(ProjectPartsTest, OldRamProjectReadsItsSamplesAndTables) {
  std::vector<uint8_t> samples;
  for (int i = 0; i < 80; ++i) Put16(samples, static_cast<uint32_t>(i * 11 - 400));
  WriteBytes(dir_ + "mem.rap", OldWaveProject("VELR", 80, 0x40, samples));
  ProjektInfo* p = Load(dir_ + "mem.rap", 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(bridge_->bridge.Questions().empty()) << "RAM projects are not asked about";
  EXPECT_EQ(p->pi_Length, 80);
  EXPECT_EQ(MarkerNames(p), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(p->pi_TimeSigNum, 3);
  std::vector<int16_t> back(80);
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 0, back.data(), 160));
  EXPECT_EQ(back[0], -400);
  EXPECT_EQ(back[79], 79 * 11 - 400);

  // The information-only load counts the tables and makes nothing.
  std::string path = dir_ + "mem.rap";
  // An information-only load returns null even when it succeeds, so success shows in the filled
  // record, and the unchanged project count shows that nothing was made.
  ProjektInfoRecord info;
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(LoadHDProjekt(path, nullptr, 1, true, &info, nullptr, "", false, 0, 0), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  EXPECT_EQ(info.length, 80);
  EXPECT_EQ(info.rangeCount, 1);
  EXPECT_EQ(info.markerCount, 2);
}

TEST_F(ProjectPartsTest, OldRamProjectCutShortLoadsNothing) {
  std::vector<uint8_t> samples(2 * 80, 1);
  std::vector<uint8_t> bytes = OldWaveProject("VELR", 80, 0x40, samples);
  // Keeps the 36-byte head and 100 of the 160 sample bytes. Unlike a cut in the tables, missing
  // samples make the load fail.
  bytes.resize(36 + 100);  // the samples end early
  WriteBytes(dir_ + "cut.rap", bytes);
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(Load(dir_ + "cut.rap", 1), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  EXPECT_FALSE(Messages().empty());
}

// 0x7FFFFFFF frames of 16 bits would take nearly 4 GB, while the file holds 160 sample bytes. The
// length in the head has to be checked against the file before memory is taken for it.
TEST_F(ProjectPartsTest, OldProjectLongerThanItsDataTakesNoMemoryForIt) {
  std::vector<uint8_t> samples(2 * 80, 1);
  WriteBytes(dir_ + "huge.rap", OldWaveProject("VELR", 0x7FFFFFFF, 0x40, samples));
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(Load(dir_ + "huge.rap", 1), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  // An ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("is incomplete"), std::string::npos);

  // A hard-disk project is sized by its sample file.
  WriteBytes(dir_ + "hugehd.HDP", OldWaveProject("VELH", 0x7FFFFFFF, 0x60, {}));
  WriteBytes(dir_ + "hugehd.wav", Wav(100));
  bridge_->bridge.QueueRequesterAnswer(2);
  ProjektInfo* p = Load(dir_ + "hugehd.HDP", 2);
  ASSERT_NE(p, nullptr);
  // The bounds tie the length to the 100-frame wave and not to the number in the old file, without
  // fixing it exactly.
  EXPECT_GE(p->pi_Length, 100);
  EXPECT_LE(p->pi_Length, 150);
  CloseProjekt(p, 0);
}

TEST_F(ProjectPartsTest, OldRamProjectWithCutTablesKeepsItsSamplesAndSaysSo) {
  std::vector<uint8_t> samples;
  for (int i = 0; i < 20; ++i) Put16(samples, static_cast<uint32_t>(i));
  WriteBytes(dir_ + "tables.rap", OldWaveProject("VELR", 20, 0x40, samples, true));
  ProjektInfo* p = Load(dir_ + "tables.rap", 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 20);
  // Tables that end early are dropped as a whole: the two markers are complete in the file, yet
  // none is taken. The samples come before the tables and stay usable.
  EXPECT_EQ(p->pi_MarkerCount[0], 0);
  EXPECT_FALSE(Messages().empty());
}

}  // namespace
}  // namespace rx
