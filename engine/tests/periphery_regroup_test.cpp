// Merging and doubling channels, "Convert to Stereo", marker chunks written
// back into WAVE files and silence inserted into wave views.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/regroup.h"
#include "engine/periphery/waveview.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/services/project_engine.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "engine/project/project_shell.h"

namespace rx::periphery {
namespace {

using importtest::BuildWav;
using importtest::Put16;
using importtest::PutChunk;
using importtest::ReadBytes;
using importtest::WavSpec;
using importtest::WriteBytes;

// Fixture for the tests below. A test builds its waves in RAM or in its own folder, fills tracks
// with ramps whose value at any index can be worked out by hand, calls the code under test and
// reads the samples, lists or file bytes back. The base class supplies the project environment, so
// its SetUp has to run first and its TearDown last.
class RegroupTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The folder carries the name of the running test, so tests with different names don't see one
    // another's files. What an earlier run left there is removed first; with the error code, a
    // folder that doesn't exist yet raises no exception.
    root_ = platform::TempFolder() + "/regroup_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    platform::CreateFolderTree(root_);
  }
  void TearDown() override {
    // The hooks are reached through a global reference, so a hook set during one test would still
    // be in place for the next unless it is reset here.
    GetShellHooks() = ShellHooks{};
    ProjectTest::TearDown();
  }

  // Frame i of a mono 16-bit file holds i * step.
  WavSpec Spec(int frames, int step) {
    WavSpec s;
    // Going through uint16_t keeps just the low 16 bits, so a negative value isn't sign-extended
    // into the upper half: -1 is passed as 0xFFFF. Large products wrap in the same way.
    for (int i = 0; i < frames; ++i) Put16(s.data, static_cast<uint32_t>(static_cast<uint16_t>(i * step)));
    return s;
  }
  std::string MakeWav(const std::string& name, const WavSpec& s) {
    WriteBytes(root_ + name, BuildWav(s));
    return root_ + name;
  }
  ProjektInfo* Open(std::string path) {
    return LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  }
  ProjektInfo* RamWave(const char* name, int64_t frames, int tracks) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.flags = kSiRam;
    r.channels = tracks;
    r.name = name;
    r.folder = root_;
    return CreateProjekt(&r);
  }
  // Value i becomes base + i * step: base 300 and step -4 give 300, 296, 292 and so on. The write
  // is sized in bytes, hence the factor 2. A failed ASSERT leaves just this helper, so the calling
  // test carries on with the failure recorded.
  static void Fill(SampleInfo* s, int base, int step) {
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(base + static_cast<int>(i) * step);
    ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size() * 2)));
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. If the read fails,
  // the test is marked as failed and the vector is still returned at full size.
  static std::vector<int16_t> Values(SampleInfo* s) {
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size() * 2)));
    return v;
  }
  // Start and end are the same, so the marker is a point and not a span. It goes to the tail of
  // the list, which makes the order of the calls the order in the list.
  static void AddMarker(ProjektInfo* p, int64_t at, const char* name) {
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Kind = kEntryMarker;
    m->ml_Position = at;
    m->ml_End = at;
    SetMarkerName(m, name);
    ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], 0);
  }
  // Collects track 0 in list order. The vector holds the project's own entries and not copies, and
  // it doesn't follow later changes to the list; call again to see inserted objects.
  static std::vector<PlayListEntry*> Objects(const ProjektInfo* arr) {
    std::vector<PlayListEntry*> out;
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&GetTrack(arr, 0)->si_Objects); e; e = ListNextAs(e)) {
      out.push_back(e);
    }
    return out;
  }

  std::string root_;
};

// ---- merging and doubling channels --------------------------------------------------

TEST_F(RegroupTest, MergeToMonoMixesAndMonoToStereoDoubles) {
  ProjektInfo* p = RamWave("Duo.rap", 1000, 2);
  ASSERT_NE(p, nullptr);
  Fill(GetTrack(p, 0), 100, 2);
  Fill(GetTrack(p, 1), 300, -4);
  ASSERT_EQ(MergeToMonoCommand(p), 1);
  ASSERT_EQ(p->pi_Mode, 1);
  const std::vector<int16_t> mono = Values(GetTrack(p, 0));
  for (size_t i : {size_t{0}, size_t{1}, size_t{999}}) {
    // The expected value is the mean of both ramps: (100 + 300) / 2 = 200 at 0, (102 + 296) / 2 =
    // 199 at 1, (2098 - 3696) / 2 = -799 at 999. The sum is 400 - 2i and so even, which keeps
    // rounding out of the check.
    EXPECT_EQ(mono[i], static_cast<int16_t>((100 + 2 * static_cast<int>(i) + 300 - 4 * static_cast<int>(i)) / 2)) << i;
  }
  EXPECT_EQ(p->pi_VisibleEndChannels[0], 1);

  ASSERT_EQ(MonoToStereoCommand(p), 1);
  ASSERT_EQ(p->pi_Mode, 2);
  // Doubling copies the merged signal to both tracks; the former second channel doesn't come back.
  EXPECT_EQ(Values(GetTrack(p, 1)), mono);
  EXPECT_EQ(Values(GetTrack(p, 0)), mono);
  EXPECT_EQ(p->pi_VisibleEndChannels[0], 2);
}

TEST_F(RegroupTest, MergeAndDoubleOnDiskFollowTheTrackFileNames) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 500;
  r.flags = kSiDisk | kSiWaveFile;
  r.channels = 2;
  r.name = "Talk.HDP";
  r.folder = root_;
  ProjektInfo* p = CreateProjekt(&r);
  ASSERT_NE(p, nullptr);
  Fill(GetTrack(p, 0), 1000, 1);
  Fill(GetTrack(p, 1), 3000, 1);
  WriteAllPagesForProjekt(p);
  // The name is copied now because the merge takes the second track away, and its extension can't
  // be asked for the name afterwards.
  const std::string second = GetTrack(p, 1)->si_Extension->sfi_Name;
  ASSERT_EQ(MergeToMono(p), 1);
  EXPECT_FALSE(platform::FileExists(second));
  const std::string first = GetTrack(p, 0)->si_Extension->sfi_Name;
  EXPECT_TRUE(platform::FileExists(first));
  // Sample 10 is (1010 + 3010) / 2 = 2010.
  EXPECT_EQ(Values(GetTrack(p, 0))[10], 2010);

  ASSERT_EQ(MonoToStereo(p), 1);
  ASSERT_EQ(p->pi_Mode, 2);
  const std::string made = GetTrack(p, 1)->si_Extension->sfi_Name;
  // Two tracks sharing one file name would overwrite each other's samples, so the new track needs
  // a file of its own.
  EXPECT_NE(made, GetTrack(p, 0)->si_Extension->sfi_Name);
  EXPECT_TRUE(platform::FileExists(made));
  EXPECT_EQ(Values(GetTrack(p, 1))[10], 2010);
}

TEST_F(RegroupTest, RegroupingRefusals) {
  // Wrong track counts change nothing.
  ProjektInfo* mono = RamWave("One.rap", 100, 1);
  ProjektInfo* duo = RamWave("Two.rap", 100, 2);
  EXPECT_EQ(MergeToMonoCommand(mono), 0);
  EXPECT_EQ(MonoToStereoCommand(duo), 0);
  EXPECT_EQ(mono->pi_Mode, 1);
  EXPECT_EQ(duo->pi_Mode, 2);
  // A project an arrangement plays from keeps its tracks.
  ProjektInfo* arr = Arrangement("A.VIP", 1);
  duo->pi_RangeInfo.ri_Left = 0;
  duo->pi_RangeInfo.ri_Right = 50;
  // The inserted object plays from the active project, so duo is made active just for the
  // insertion, with its range 0 to 50 set beforehand.
  SetActiveProject(duo);
  ASSERT_NE(InsertNewObject(arr, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  SetActiveProject(nullptr);
  EXPECT_EQ(MergeToMonoCommand(duo), 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("cannot be changed"), std::string::npos);
  EXPECT_EQ(duo->pi_Mode, 2);
  // Arrangements and interleaved stereo tracks are not regrouped.
  EXPECT_EQ(MergeToMono(arr), 0);
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 100;
  // With this flag a single track holds both channels interleaved. pi_Mode is therefore 1 although
  // the sound is stereo, and a check of the track count alone would let the doubling through.
  r.flags = kSiRam | kSiStereo;
  r.name = "Pair.rap";
  r.folder = root_;
  ProjektInfo* pair = CreateProjekt(&r);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(MonoToStereo(pair), 0);
  EXPECT_EQ(pair->pi_Mode, 1);
}

// The arrangement's own objects are gone, but its undo history still plays
// from both tracks: the track count stays, and undo brings the objects back
// on the project's own tracks (a freed track would show under ASan).
TEST_F(RegroupTest, AnUndoSnapshotThatPlaysFromTheProjectKeepsItsTracks) {
  ProjektInfo* duo = RamWave("Held.rap", 100, 2);
  ProjektInfo* arr = Arrangement("H.VIP", 2);
  ASSERT_NE(duo, nullptr);
  ASSERT_NE(arr, nullptr);
  duo->pi_RangeInfo.ri_Left = 0;
  duo->pi_RangeInfo.ri_Right = 50;
  SetActiveProject(duo);
  ASSERT_NE(InsertNewObject(arr, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  SetActiveProject(nullptr);
  // This snapshot is taken while the objects exist, so it refers to both tracks of duo.
  ASSERT_NE(CreateUndoProjekt(arr, 1, 0, 0, 0), nullptr);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) FreeTrackObjects(t);
  // With the objects freed, the search through arrangements no longer finds a user of duo. A
  // refusal further down can thus come just from the undo history.
  ASSERT_EQ(FindVipUsingWave(duo), nullptr);
  ASSERT_NE(CreateUndoProjekt(arr, 2, 0, 0, 0), nullptr);

  // Emptied so that the count of one below covers the refusal alone.
  bridge_->bridge.ClearQuestions();
  EXPECT_EQ(MergeToMonoCommand(duo), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages().back(),
            "The number of tracks of this project cannot be changed\nwhile a virtual project uses it!");
  EXPECT_EQ(SplitStereoProjekt(duo), nullptr);
  ASSERT_EQ(duo->pi_Mode, 2);

  UndoProjektStep(arr, 0);
  for (int i = 0; i < 2; ++i) {
    // Track i of the arrangement must play from track i of duo itself, so the pointers are
    // compared and not the contents.
    const PlayListEntry* o = ResolveEntry(ListFirst(&GetTrack(arr, i)->si_Objects));
    ASSERT_NE(o, nullptr) << i;
    EXPECT_EQ(o->ple_PI, duo);
    EXPECT_EQ(o->ple_SI, GetTrack(duo, i)) << i;
  }
  // Once no snapshot and no object plays from it, the project may change.
  DeleteAllUndoSnapshots(arr);
  // Both holds have to go: the snapshots were dropped just above, and the objects that undo
  // brought back are freed here.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) FreeTrackObjects(t);
  EXPECT_EQ(MergeToMonoCommand(duo), 1);
  EXPECT_EQ(duo->pi_Mode, 1);
}

// ---- convert to stereo ----------------------------------------------------------------

TEST_F(RegroupTest, JoinSpanFollowsTheMarkedRanges) {
  // The longer range sets the length, each side starts at its own range or at 0, and the result is
  // cut to what both can supply. In the last row 900 to 800 is read as 800 to 900, 100 frames
  // long, but from 950 the dropped wave has just 50 frames left.
  struct Case {
    int64_t tLen, tLeft, tRight, dLen, dLeft, dRight;
    JoinSpan want;
  } cases[] = {
      {1000, 0, 0, 1000, 0, 0, {0, 0, 1000}},          // no ranges, same length
      {1000, 0, 0, 600, 0, 0, {0, 0, 600}},            // no ranges: cut to what both hold
      {1000, 100, 400, 1000, 0, 0, {100, 0, 300}},     // one range
      {1000, 100, 400, 1000, 500, 550, {100, 500, 300}},  // the longer range
      {1000, 900, 800, 1000, 950, 1000, {800, 950, 50}},  // reversed range, cut at the end
  };
  ProjektInfo* t = RamWave("T.rap", 10, 1);
  ProjektInfo* d = RamWave("D.rap", 10, 1);
  for (const Case& c : cases) {
    // The lengths are set directly and no longer match the 10 frames the projects were made with.
    // That suffices because the span is worked out from lengths and ranges; samples must not be
    // read here.
    t->pi_Length = c.tLen;
    t->pi_RangeInfo.ri_Left = c.tLeft;
    t->pi_RangeInfo.ri_Right = c.tRight;
    d->pi_Length = c.dLen;
    d->pi_RangeInfo.ri_Left = c.dLeft;
    d->pi_RangeInfo.ri_Right = c.dRight;
    const JoinSpan s = ComputeJoinSpan(t, d);
    EXPECT_EQ(s.targetStart, c.want.targetStart) << c.tLeft;
    EXPECT_EQ(s.droppedStart, c.want.droppedStart) << c.tLeft;
    EXPECT_EQ(s.length, c.want.length) << c.tLeft;
  }
}

TEST_F(RegroupTest, ConvertToStereoMakesANewStereoProject) {
  ProjektInfo* t = RamWave("Left.rap", 400, 1);
  ProjektInfo* d = RamWave("Right.rap", 400, 1);
  Fill(GetTrack(t, 0), 10, 1);
  Fill(GetTrack(d, 0), -10, -1);
  bridge_->bridge.QueueRequesterAnswer(2);  // "Convert to Stereo"
  ASSERT_EQ(JoinProjekts(d, t, true), 1);
  // Both sources stay as they were.
  EXPECT_TRUE(IsValidPhysicalPI(d));
  EXPECT_EQ(t->pi_Mode, 1);
  ProjektInfo* stereo = nullptr;
  // The new project isn't returned, so it is looked up in the global list as the one that is
  // neither source. This relies on no other projects having been made in the test.
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (p != t && p != d) stereo = p;
  }
  ASSERT_NE(stereo, nullptr);
  SampleInfo* s = GetTrack(stereo, 0);
  ASSERT_NE(s->si_Flags & kSiStereo, 0u);
  std::vector<int16_t> v(4);
  // Byte 2 * 2 * 5 = 20 is frame 5: two channels of two bytes each. The target supplies the left
  // value, 10 + 5 = 15, and the dropped project the right one, -10 - 5 = -15.
  ASSERT_TRUE(ReadSampleValues(s, 2 * 2 * 5, v.data(), 8));
  EXPECT_EQ(v, (std::vector<int16_t>{15, -15, 16, -16}));
  // A stereo project is not converted; nothing new is made.
  bridge_->bridge.QueueRequesterAnswer(2);
  EXPECT_EQ(JoinProjekts(d, stereo, true), 0);
}

// ---- marker chunks in WAVE files ------------------------------------------------------

TEST_F(RegroupTest, MarkerChunksReplaceTheOldOnesAndKeepOtherChunks) {
  WavSpec spec = Spec(301, 3);  // odd data size: the pad byte stays
  // This chunk lies ahead of the audio data, so cutting it out would shift the data. The checks
  // below expect a JUNK chunk in the file and the data at its old offset.
  PutChunk(spec.before, "cue ", std::vector<uint8_t>(4 + 24, 0));
  PutChunk(spec.after, "smpl", std::vector<uint8_t>(36, 7));
  std::vector<uint8_t> oldCue(4 + 24, 0);
  // The count of cue points is a little-endian number at the start of the chunk, so this byte
  // makes it 1.
  oldCue[0] = 1;
  PutChunk(spec.after, "cue ", oldCue);
  spec.after.resize(spec.after.size() + 5, 0xEE);  // a broken tail outside any chunk
  const std::string path = MakeWav("Marks.wav", spec);
  const std::vector<uint8_t> before = ReadBytes(path);

  ProjektInfo* holder = RamWave("Holder.rap", 10, 1);
  AddMarker(holder, 120, "Chorus");
  AddMarker(holder, 250, "End");
  // The file no longer holds the data the caller has open: untouched.
  EXPECT_EQ(WriteWaveMarkerChunksToFile(holder, path, 100), WaveMarkerWrite::kDataMismatch);
  EXPECT_EQ(ReadBytes(path), before);
  // The size passed is that of the data in the file, 301 frames * 2 bytes = 602, so the write goes
  // ahead.
  ASSERT_EQ(WriteWaveMarkerChunksToFile(holder, path, 301 * 2), WaveMarkerWrite::kWritten);

  const std::vector<uint8_t> after = ReadBytes(path);
  const std::string text(after.begin(), after.end());
  EXPECT_EQ(text.find("cue "), text.rfind("cue "));  // one set of cue points
  EXPECT_NE(text.find("JUNK"), std::string::npos);
  EXPECT_NE(text.find("smpl"), std::string::npos);
  EXPECT_EQ(after[after.size() - 1] == 0xEE, false);
  // The RIFF size is little-endian in bytes 4 to 7 and leaves out the first 8 bytes of the file.
  // The top byte is cast before the shift because a value of 128 or more would not fit a signed
  // int.
  const uint32_t riff = after[4] | after[5] << 8 | after[6] << 16 | static_cast<uint32_t>(after[7]) << 24;
  EXPECT_EQ(riff, after.size() - 8);
  // The audio data is the same bytes at the same place.
  const size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  // Compares the 8-byte chunk header together with the 602 bytes of audio, at the same offset in
  // both buffers.
  EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(data), before.begin() + static_cast<long>(data + 8 + 602),
                         after.begin() + static_cast<long>(data)));

  ProjektInfo* reader = RamWave("Reader.rap", 10, 1);
  ASSERT_EQ(ReadWaveMarkerChunks(reader, path), 2);
  const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&reader->pi_Markers[0]);
  EXPECT_EQ(m->ml_Position, 120);
  EXPECT_STREQ(m->ml_Name, "Chorus");
  ProjektInfo* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->pi_Length, 301);

  WriteBytes(root_ + "Not.wav", std::vector<uint8_t>(40, 'x'));
  EXPECT_EQ(WriteWaveMarkerChunksToFile(holder, root_ + "Not.wav", -1), WaveMarkerWrite::kNotWave);
}

TEST_F(RegroupTest, ViewMarkersAreWrittenIntoTheWaveFile) {
  const std::string path = MakeWav("Song.wav", Spec(2000, 2));
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  AddMarker(view, 700, "Bridge");
  WriteBackViewMetadata(view);
  // The markers are read from the file into a fresh project, so the result can't come from lists
  // already held in memory.
  ProjektInfo* reader = RamWave("Reader.rap", 10, 1);
  ASSERT_EQ(ReadWaveMarkerChunks(reader, path), 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&reader->pi_Markers[0])->ml_Position, 700);
  // Removing the marker removes it from the file too.
  FreePlayList(&view->pi_Markers[0], &view->pi_MarkerCount[0], 0);
  // An empty list must lead to a write as well. If it were skipped, the marker at 700 would stay
  // in the file and the next read would return 1.
  WriteBackViewMetadata(view);
  ProjektInfo* again = RamWave("Again.rap", 10, 1);
  EXPECT_EQ(ReadWaveMarkerChunks(again, path), 0);
  EXPECT_TRUE(CheckChannelFile(path).Sound());
}

// ---- silence in views ---------------------------------------------------------------------

TEST_F(RegroupTest, SilenceIsInsertedAndTheRestMovesBack) {
  const std::string path = MakeWav("Song.wav", Spec(3000, 2));
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);

  PlayListEntry* silence = InsertSilenceInView(view, 1000, 500, false, 0);
  ASSERT_NE(silence, nullptr);
  auto objects = Objects(view);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->ple_PI, wave);
  EXPECT_EQ(objects[0]->ple_EndZeit, 1000);
  EXPECT_EQ(objects[1], silence);
  EXPECT_EQ(objects[1]->ple_StartZeit, 1000);
  EXPECT_EQ(objects[1]->ple_EndZeit, 1500);
  EXPECT_EQ(objects[2]->ple_PI, wave);
  EXPECT_EQ(objects[2]->ple_StartZeit, 1500);
  EXPECT_EQ(objects[2]->ple_EndZeit, 3500);
  // The rest starts 500 frames later in the view but still plays on from frame 1000 of the wave,
  // so no audio is lost: 1000 + 500 + 2000 = 3500.
  EXPECT_EQ(objects[2]->ple_SourceOffset, 1000);
  EXPECT_EQ(view->pi_Length, 3500);
  ProjektInfo* render = silence->ple_PI;
  EXPECT_EQ(GetProjektFileName(render), RenderFileName(wave, 0));
  EXPECT_EQ(render->pi_Length, 500);

  // A second insert, keeping the objects, appends to the same render project.
  PlayListEntry* more = InsertSilenceInView(view, 200, 100, true, 0);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->ple_PI, render);
  EXPECT_EQ(render->pi_Length, 600);
  // The render project already held 500 frames, so the new silence starts at 500 and ends at 600.
  EXPECT_EQ(more->ple_SourceOffset, 500);
  // The vector was filled before the second insert but points at the live entries. With the
  // objects kept, the first one isn't split at 200 and the view doesn't grow.
  EXPECT_EQ(objects[0]->ple_StartZeit, 0);
  EXPECT_EQ(objects[0]->ple_EndZeit, 1000);
  EXPECT_EQ(view->pi_Length, 3500);
  // Starts at 1 so that a read which left it untouched would fail the check. Frame 550 lies in the
  // appended part, 500 to 600.
  int16_t v = 1;
  ASSERT_TRUE(ReadSampleValues(GetTrack(render, 0), 2 * 550, &v, 2));
  EXPECT_EQ(v, 0);

  // Other generators are not offered here; nothing changes.
  EXPECT_EQ(InsertSilenceInView(view, 0, 100, false, 3), nullptr);
  // Three objects from the first insert and one from the second; the refused call added none.
  EXPECT_EQ(Objects(view).size(), 4u);
}

}  // namespace
}  // namespace rx::periphery
