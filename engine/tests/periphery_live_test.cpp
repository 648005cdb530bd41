// EDL import and export, complete copies, renaming, splitting and joining
// on open projects.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "engine/edit/arr_range_edits.h"
#include "engine/edit/wave_chunks.h"
#include "engine/import/loader.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/services/automation_store.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/periphery/burner_project.h"
#include "engine/periphery/edl_project.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/project_copy.h"
#include "engine/periphery/regroup.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/dither.h"
#include "engine/project/objects.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/services/periph_mixdown.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx::periphery {
namespace {

using importtest::BuildWav;
using importtest::Put16;
using importtest::WavSpec;
using importtest::WriteBytes;

class LiveTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    root_ = platform::TempFolder() + "/live_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);  // a repeated run starts clean
    platform::CreateFolderTree(root_);
    // The arrangement save of the project-file layer, as far as these tests
    // need it: a readable project file at the arrangement's path.
    GetShellHooks().saveProjekt = [this](ProjektInfo* p) {
      if (p->pi_Kind != kProjektVirtual) return 1;
      ++saves_;
      if (failSave_) return 0;
      projectfile::ProjectFileDocument doc;
      return projectfile::SaveProjectFile(std::string(p->pi_Folder) + p->pi_Name, doc) ? 1 : 0;
    };
  }
  void TearDown() override {
    GetShellHooks() = ShellHooks{};
    platform::DeleteProfileKey(platform::kProgramIni, "Factors", "Flags3");
    platform::DeleteProfileKey(platform::kProgramIni, "Factors", "Flags6");
    ProjectTest::TearDown();
  }

  // A mono 16-bit wave file of `frames` frames, value i * step at frame i.
  std::string MakeWav(const std::string& relative, int frames, int step = 3) {
    WavSpec s;
    for (int i = 0; i < frames; ++i) Put16(s.data, static_cast<uint32_t>(static_cast<uint16_t>(i * step)));
    const std::string path = root_ + relative;
    platform::CreateFolderTree(path.substr(0, path.rfind('/')));
    WriteBytes(path, BuildWav(s));
    return path;
  }

  ProjektInfo* Open(std::string path) {
    return LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  }

  ProjektInfo* ArrangementIn(const std::string& folder, const char* name, int tracks, int rate = 44100) {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = 1000;
    r.rate = rate;
    r.channels = tracks;
    r.name = name;
    r.folder = folder;
    return CreateProjekt(&r);
  }

  PlayListEntry* Place(ProjektInfo* arr, ProjektInfo* wave, int track, int64_t at, int64_t from, int64_t to) {
    wave->pi_RangeInfo.ri_Left = from;
    wave->pi_RangeInfo.ri_Right = to;
    wave->pi_CurrentRangeEntry = nullptr;
    SetActiveProject(wave);
    PlayListEntry* o = InsertNewObject(arr, at, track, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    SetActiveProject(nullptr);
    return o;
  }

  static std::vector<PlayListEntry*> Objects(const ProjektInfo* arr, int track) {
    std::vector<PlayListEntry*> out;
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&GetTrack(arr, track)->si_Objects); e; e = ListNextAs(e)) {
      out.push_back(e);
    }
    return out;
  }

  std::string root_;
  int saves_ = 0;
  bool failSave_ = false;
};

// ---- EDL ----------------------------------------------------------------------------

TEST_F(LiveTest, EdlExportThenImportGivesTheSameArrangement) {
  ProjektInfo* a = Open(MakeWav("src/a.wav", 50000));
  ProjektInfo* b = Open(MakeWav("src/b.wav", 30000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Show.VIP", 2);
  ASSERT_NE(arr, nullptr);
  PlayListEntry* o1 = Place(arr, a, 0, 100, 0, 40000);
  PlayListEntry* o2 = Place(arr, b, 1, 5000, 1000, 21000);
  PlayListEntry* o3 = Place(arr, a, 1, 30000, 40000, 50000);
  ASSERT_TRUE(o1 && o2 && o3);
  o1->ple_Gain = 0;  // written as -100.00, read back as 0
  o2->ple_Gain = 32768;
  SetObjectName(o3, "Tail with blanks");
  std::snprintf(GetTrack(arr, 0)->si_TrackName, 128, "%s", "Music");
  // Track 0 is an aux bus and routed to a submix: neither is solo nor mute.
  GetTrack(arr, 0)->si_TrackFlags |= 0x4 | 0x1;
  GetTrack(arr, 1)->si_MixFlags |= 0x1;  // muted

  const std::string edl = root_ + "Show.EDL";
  ASSERT_EQ(WriteEdl(arr, edl), 1);
  ProjektInfo* back = ReadEdl(edl);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->pi_Mode, 2);
  EXPECT_STREQ(GetTrack(back, 0)->si_TrackName, "Music");
  const EdlReadResult written = ReadEdlFile(edl);
  ASSERT_EQ(written.doc.tracks.size(), 2u);
  EXPECT_FALSE(written.doc.tracks[0].solo);
  EXPECT_FALSE(written.doc.tracks[0].mute);
  EXPECT_TRUE(written.doc.tracks[1].mute);
  EXPECT_EQ(GetTrack(back, 0)->si_MixFlags & 0x5, 0u);
  EXPECT_EQ(GetTrack(back, 1)->si_MixFlags & 0x5, 0x1u);
  EXPECT_EQ(GetTrack(back, 1)->si_TrackFlags & 0x1, 0u);
  for (int t = 0; t < 2; ++t) {
    const auto want = Objects(arr, t), got = Objects(back, t);
    ASSERT_EQ(got.size(), want.size()) << "track " << t;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "track " << t << " object " << i);
      EXPECT_EQ(got[i]->ple_PI, want[i]->ple_PI);  // the open source project is found again
      EXPECT_EQ(got[i]->ple_StartZeit, want[i]->ple_StartZeit);
      EXPECT_EQ(got[i]->ple_EndZeit, want[i]->ple_EndZeit);
      EXPECT_EQ(got[i]->ple_SourceOffset, want[i]->ple_SourceOffset);
      EXPECT_EQ(got[i]->ple_SourceEnd, want[i]->ple_SourceEnd);
      EXPECT_NEAR(static_cast<double>(got[i]->ple_Gain), static_cast<double>(want[i]->ple_Gain), 1.0);
      EXPECT_STREQ(got[i]->ple_Name, want[i]->ple_Name);
    }
  }
  EXPECT_EQ(Objects(back, 0)[0]->ple_Gain, 0u);
}

// A fade curve the list names by its name is read from the curve folder
// into the object's curve lane, and the fade it shapes is rebuilt from it;
// "*default" leaves the fade as its shape makes it.
TEST_F(LiveTest, EdlImportReadsTheFadeCurvesItNames) {
  ProjektInfo* a = Open(MakeWav("src/curved.wav", 50000));
  ASSERT_NE(a, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Curved.VIP", 1);
  ASSERT_NE(arr, nullptr);
  PlayListEntry* o = Place(arr, a, 0, 0, 0, 40000);
  ASSERT_NE(o, nullptr);
  o->ple_FadeIn = o->ple_FadeInLen = 4000;
  o->ple_FadeOut = o->ple_FadeOutLen = 4000;
  // The shape that takes a curve's levels as they are.
  o->ple_FadeShape[0] = 100;
  const std::string edl = root_ + "Curved.EDL";
  ASSERT_EQ(WriteEdl(arr, edl), 1);
  std::string text;
  {
    std::ifstream in(edl, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The first curve field names a curve of the same width: the columns stay.
  const size_t at = text.find("\"*default\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 10, "\"xfcurve1\"");
  ASSERT_EQ(platform::WriteFileAtomically(edl, text), platform::FileResult::kOk);
  const std::string curve = GetPresetFolder("") + "xfcurve1.crv";
  std::filesystem::create_directories(std::filesystem::path(curve).parent_path());
  std::ofstream(curve, std::ios::binary) << "0.5 0.25\n";
  ProjektInfo* back = ReadEdl(edl);
  std::filesystem::remove(curve);
  ASSERT_NE(back, nullptr);
  const auto got = Objects(back, 0);
  ASSERT_EQ(got.size(), 1u);
  const RubberBand* in = FindAutomationLane(got[0], kFadeInCurveLane, false);
  ASSERT_NE(in, nullptr) << "the named curve was not read";
  EXPECT_STREQ(in->laneName, "xfcurve1");
  EXPECT_NE(in->laneFlags & kLaneFlagged, 0u);
  EXPECT_EQ(in->count, 3);
  // Half way through the fade-in the curve gives a quarter of the level
  // (values run from -32768, silence, to +32768).
  const RubberBand* envelope = FindAutomationLane(got[0], kFadeInEnvelopeLane, false);
  ASSERT_NE(envelope, nullptr);
  EXPECT_NE(envelope->laneFlags & kLaneFlagged, 0u);
  bool quarter = false;
  for (const auto* p = ListFirstAs<RubberListEntry>(&envelope->points); p; p = ListNextAs(p))
    quarter = quarter || (p->position == 2000 && p->value == -16384.0f);
  EXPECT_TRUE(quarter) << "no point of a quarter level half way through the fade-in";
  const RubberBand* out = FindAutomationLane(got[0], kFadeOutCurveLane, false);
  EXPECT_TRUE(out == nullptr || (out->laneFlags & kLaneFlagged) == 0) << "\"*default\" gives no curve";
}

// An arrangement read from an EDL starts its history with the state read:
// the first edit in it, a track switch that records its step after the
// change as the header's switches do, is undone back to that state.
TEST_F(LiveTest, TheFirstEditOfAnImportedEdlCanBeUndone) {
  ProjektInfo* a = Open(MakeWav("src/u.wav", 20000));
  ASSERT_NE(a, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Undo.VIP", 1);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(Place(arr, a, 0, 100, 0, 10000), nullptr);
  GetTrack(arr, 0)->si_MixSettings.volume = 20000;
  const std::string edl = root_ + "Undo.EDL";
  ASSERT_EQ(WriteEdl(arr, edl), 1);
  ProjektInfo* back = ReadEdl(edl);
  ASSERT_NE(back, nullptr);
  SampleInfo* t = GetTrack(back, 0);
  const int32_t read = t->si_MixSettings.volume;
  t->si_MixSettings.volume = read / 2;
  ASSERT_NE(CreateUndoProjekt(back, 584, 0, 1, 0), nullptr);
  ASSERT_GE(UndoProjektStep(back, 0), 0);
  EXPECT_EQ(GetTrack(back, 0)->si_MixSettings.volume, read) << "Undo went back to the EDL as read";
  ASSERT_EQ(Objects(back, 0).size(), 1u);
  EXPECT_EQ(Objects(back, 0)[0]->ple_StartZeit, 100);
  ASSERT_GE(RedoProjektStep(back), 0);
  EXPECT_EQ(GetTrack(back, 0)->si_MixSettings.volume, read / 2);
}

// The track's mix flag word mutes it in the view's mixdown.
TEST_F(LiveTest, ViewMixdownMutesByTheMixFlag) {
  struct Case {
    const char* name;
    uint32_t mixFlags, busFlags;
    bool heard;
  };
  const Case cases[] = {{"plain", 0, 0, true}, {"muted", 0x1, 0, false}};
  ProjektInfo* a = Open(MakeWav("src/m.wav", 2000, 5));
  ASSERT_NE(a, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Mute.VIP", 1);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(Place(arr, a, 0, 0, 0, 2000), nullptr);
  ProcessRunFlag.store(1);  // as the view's render sets it
  for (const Case& c : cases) {
    GetTrack(arr, 0)->si_MixFlags = c.mixFlags;
    GetTrack(arr, 0)->si_TrackFlags = c.busFlags;
    const std::string out = root_ + "mix.wav";
    ASSERT_TRUE(MixdownRangeToWaveFile(arr, 0, 2000, out, MixdownFormat{})) << c.name;
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 2 * 2000) << c.name;
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 44 + 2 * 1000, 2);  // frame 1000 holds 5000 at the source
    EXPECT_EQ(v != 0, c.heard) << c.name << " " << v;
  }
}

// A solo read from an EDL file is heard: the soloed track sounds alone in
// the mixdown, as it does with the other track muted.
TEST_F(LiveTest, AnImportedSoloSilencesTheOtherTracks) {
  const std::string a = MakeWav("solo/a.wav", 2000, 5);
  const std::string b = MakeWav("solo/b.wav", 2000, 7);
  ProcessRunFlag.store(1);  // as the view's render sets it
  auto mixed = [&](const char* switches1, const char* switches2) {
    const std::string path = root_ + "solo.EDL";
    const std::string text = "Velmora EDL File Format Version 1.5 \r\nSample Rate: 44100 \r\nSource Table Entries: 2\r\n"
                             "   1 \"" + a + "\"\r\n   2 \"" + b + "\"\r\n"
                             "Track 1: \"one\" " + switches1 + "\r\n"
                             "      1     1           0        2000           0        2000\r\n"
                             "Track 2: \"two\" " + switches2 + "\r\n"
                             "      2     2           0        2000           0        2000\r\n";
    EXPECT_EQ(platform::WriteFileAtomically(path, text), platform::FileResult::kOk);
    ProjektInfo* arr = ReadEdl(path);
    EXPECT_NE(arr, nullptr);
    if (arr == nullptr) return 0;
    const std::string out = root_ + "solo_mix.wav";
    EXPECT_TRUE(MixdownRangeToWaveFile(arr, 0, 2000, out, MixdownFormat{}));
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int16_t v = 0;
    if (bytes.size() >= 44u + 2 * 2000) std::memcpy(&v, bytes.data() + 44 + 2 * 1000, 2);
    CloseProjekt(arr, 0);
    return static_cast<int>(v);
  };
  const int both = mixed("Solo: 0 Mute: 0", "Solo: 0 Mute: 0");
  const int alone = mixed("Solo: 0 Mute: 0", "Solo: 0 Mute: 1");
  const int soloed = mixed("Solo: 1 Mute: 0", "Solo: 0 Mute: 0");
  EXPECT_NE(alone, 0);
  EXPECT_NE(both, alone);
  EXPECT_EQ(soloed, alone);
}

TEST_F(LiveTest, EdlImportReportsWhatItCannotRead) {
  struct Case {
    const char* text;
    const char* message;  // null: refused without a message
  };
  const std::string wav = MakeWav("one.wav", 100);
  const Case cases[] = {
      {"Velmora EDL File Format Version 0.9 \r\nSample Rate: 44100\r\nTrack 1: \"a\"\r\n", "Unknown EDL-Version"},
      {"Title: \"x\"\r\nVelmora EDL File Format Version 1.5\r\n", "Unknown EDL-Format"},
      {"Velmora EDL File Format Version 1.5 \r\nTitle: \"x\"\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bridge_->bridge.ClearQuestions();
    const std::string path = root_ + "bad.EDL";
    ASSERT_EQ(platform::WriteFileAtomically(path, c.text), platform::FileResult::kOk);
    EXPECT_EQ(ReadEdl(path), nullptr);
    EXPECT_EQ(ImportEdlCommand(path.c_str()), 0);
    const auto asked = Messages();
    if (c.message != nullptr) {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.front(), c.message);
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
  // A list whose source table names itself and another list opens neither.
  const std::string self = root_ + "self.EDL";
  const std::string text = "Velmora EDL File Format Version 1.5 \r\nSample Rate: 44100 \r\nSource Table Entries: 3\r\n"
                           "   1 \"" + self + "\"\r\n   2 \"" + root_ + "bad.EDL\"\r\n   3 \"" + wav +
                           "\"\r\nTrack 1: \"t\" Solo: 0 Mute: 0\r\n" +
                           "      1     1         0         100           0         100     0.00  0  0 0 0 \"*default\" 0 0 \"*default\" \"a\"\r\n"
                           "      3     1       200         300           0         100     0.00  0  0 0 0 \"*default\" 0 0 \"*default\" \"b\"\r\n"
                           "      3     1     50000       94100           0       88200     0.00  0  0 0 0 \"*default\" 0 0 \"*default\" \"c\"\r\n";
  ASSERT_EQ(platform::WriteFileAtomically(self, text), platform::FileResult::kOk);
  ProjektInfo* arr = ReadEdl(self);
  ASSERT_NE(arr, nullptr);
  const auto objects = Objects(arr, 0);
  ASSERT_EQ(objects.size(), 2u);  // only the wave file's objects
  EXPECT_EQ(objects[0]->ple_StartZeit, 200);
  // Play 44100 against Record 88200: stretched by 2.
  EXPECT_EQ(objects[1]->ple_StartZeit, 50000);
  EXPECT_EQ(objects[1]->ple_EndZeit, 94100);
  EXPECT_FLOAT_EQ(objects[1]->ple_Stretch, 2.0f);
}

// A 44.1 kHz source in a 48 kHz arrangement plays at 0.91875: the list
// names the source's own positions and reading it back restores the speed.
TEST_F(LiveTest, EdlKeepsTheSpeedOfASourceOfAnotherRate) {
  ProjektInfo* a = Open(MakeWav("src/rate.wav", 30000));
  ASSERT_NE(a, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Rate.VIP", 1, 48000);
  ASSERT_NE(arr, nullptr);
  PlayListEntry* o = Place(arr, a, 0, 2000, 1000, 21000);
  ASSERT_NE(o, nullptr);
  ASSERT_FLOAT_EQ(o->ple_Stretch, 0.91875f);
  const std::string edl = root_ + "Rate.EDL";
  ASSERT_EQ(WriteEdl(arr, edl), 1);
  const EdlReadResult written = ReadEdlFile(edl);
  ASSERT_EQ(written.doc.tracks.at(0).objects.size(), 1u);
  EXPECT_EQ(written.doc.tracks[0].objects[0].recordIn, 1000);
  EXPECT_EQ(written.doc.tracks[0].objects[0].recordOut, 21000);

  ProjektInfo* back = ReadEdl(edl);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(Objects(back, 0).size(), 1u);
  const PlayListEntry* r = Objects(back, 0)[0];
  EXPECT_FLOAT_EQ(r->ple_Stretch, 0.91875f);
  EXPECT_EQ(r->ple_StartZeit, o->ple_StartZeit);
  EXPECT_EQ(r->ple_EndZeit, o->ple_EndZeit);
  EXPECT_EQ(r->ple_SourceOffset, o->ple_SourceOffset);
  EXPECT_EQ(r->ple_SourceEnd, o->ple_SourceEnd);
}

// Record positions given backwards or before the source's start still place
// an object over the part they name; lines that cannot be read are left out
// and reported together.
TEST_F(LiveTest, EdlImportPlacesOddRangesAndReportsBadLines) {
  const std::string wav = MakeWav("odd.wav", 4000);
  const std::string path = root_ + "odd.EDL";
  const std::string text =
      "Velmora EDL File Format Version 1.5 \r\nSample Rate: 44100 \r\nSource Table Entries: 1\r\n"
      "   1 \"" + wav + "\"\r\nTrack 1: \"t\" Solo: 0 Mute: 0\r\n"
      "      1     1         100        1100        2000        1000\r\n"
      "      1     1        3000        3500        -500         500\r\n"
      "      1     1        5000\r\n"
      "      1     0        6000        7000           0        1000\r\n"
      "      1     1        8000        9000          50          50\r\n";
  ASSERT_EQ(platform::WriteFileAtomically(path, text), platform::FileResult::kOk);
  bridge_->bridge.ClearQuestions();
  ProjektInfo* arr = ReadEdl(path);
  ASSERT_NE(arr, nullptr);
  const auto objects = Objects(arr, 0);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->ple_StartZeit, 100);
  EXPECT_EQ(objects[0]->ple_SourceOffset, 1000);
  EXPECT_EQ(objects[0]->ple_SourceEnd, 2000);
  EXPECT_FLOAT_EQ(objects[0]->ple_Stretch, 1.0f);
  EXPECT_EQ(objects[1]->ple_StartZeit, 3000);
  EXPECT_EQ(objects[1]->ple_SourceOffset, 0);
  EXPECT_EQ(objects[1]->ple_SourceEnd, 500);
  const auto asked = Messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("These lines of the EDL file could not be read and were skipped:\n", 0), 0u);
  for (const char* line : {"      1     1        5000", "      1     0        6000", "1 1 8000 9000 50 50"}) {
    EXPECT_NE(asked[0].find(line), std::string::npos) << line;
  }
}

// A speed too slow to stretch to plays the source at its own speed: the
// object's source positions and end follow the speed it keeps, and never
// name audio past the source's end.
TEST_F(LiveTest, EdlImportOfAnUnplayableSpeedKeepsTheObjectInItsSource) {
  const std::string wav = MakeWav("slow.wav", 4000);
  const std::string path = root_ + "slow.EDL";
  const std::string text =
      "Velmora EDL File Format Version 1.5 \r\nSample Rate: 44100 \r\nSource Table Entries: 1\r\n"
      "   1 \"" + wav + "\"\r\nTrack 1: \"t\" Solo: 0 Mute: 0\r\n"
      "      1     1         100      100100           0        1000\r\n";
  ASSERT_EQ(platform::WriteFileAtomically(path, text), platform::FileResult::kOk);
  ProjektInfo* arr = ReadEdl(path);
  ASSERT_NE(arr, nullptr);
  const auto objects = Objects(arr, 0);
  ASSERT_EQ(objects.size(), 1u);
  const PlayListEntry* o = objects[0];
  EXPECT_FLOAT_EQ(o->ple_Stretch, 1.0f);
  EXPECT_EQ(o->ple_StartZeit, 100);
  EXPECT_EQ(o->ple_SourceOffset, 0);
  EXPECT_EQ(o->ple_SourceEnd, 1000);
  EXPECT_EQ(o->ple_EndZeit, 1100);
}

TEST_F(LiveTest, EdlExportRefusesObjectsItCannotExpress) {
  ProjektInfo* ram = Wave("Ram", 1000);
  ProjektInfo* arr = ArrangementIn(root_, "R.VIP", 1);
  ASSERT_NE(Place(arr, ram, 0, 0, 0, 500), nullptr);
  const std::string path = root_ + "R.EDL";
  EXPECT_EQ(WriteEdl(arr, path), 0);
  EXPECT_FALSE(platform::FileExists(path));
  const auto asked = Messages();
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.back().find("cannot be converted into an EDL"), std::string::npos);
}

TEST_F(LiveTest, EdlExportCommandAsksBeforeOverwriting) {
  ProjektInfo* a = Open(MakeWav("cmd.wav", 1000));
  ProjektInfo* arr = ArrangementIn(root_, "Cmd.VIP", 1);
  ASSERT_NE(Place(arr, a, 0, 0, 0, 1000), nullptr);
  const std::string path = root_ + "Out.EDL";
  bridge_->bridge.QueueFileDialogAnswer({root_ + "Out"});
  ASSERT_EQ(ExportEdlCommand(arr), 1);  // ".EDL" is supplied
  ASSERT_TRUE(platform::FileExists(path));
  // Existing file: Cancel shows the dialog again, which is cancelled.
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueFileDialogAnswer({path});
  bridge_->bridge.QueueRequesterAnswer(1);
  bridge_->bridge.QueueFileDialogAnswer({});
  EXPECT_EQ(ExportEdlCommand(arr), 0);
  const auto asked = bridge_->bridge.Questions();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].text, "The project\n" + path + "\nalready exists!\nOverwrite?");
  // That question is the one: the file dialog asks nothing of its own.
  EXPECT_EQ(asked[0].flags & platform::ScriptedUserBridge::kAskedReplace, 0u);
  // The import command reads what the export wrote.
  EXPECT_EQ(ImportEdlCommand(path.c_str()), 1);
  EXPECT_EQ(ExportEdlCommand(a), 0);  // wave projects are not exported
}

// ---- complete copies ----------------------------------------------------------------

class CompleteCopyTest : public LiveTest {
 protected:
  // An arrangement in root/Old/ playing from a wave beside it, one in
  // "FreezeData/" and one in another sub-folder; one undo step taken.
  void Build() {
    main_ = Open(MakeWav("Old/Main.wav", 4000));
    frozen_ = Open(MakeWav("Old/FreezeData/Track1.wav", 3000));
    other_ = Open(MakeWav("Old/Sub/Other.wav", 2000));
    ASSERT_TRUE(main_ && frozen_ && other_);
    arr_ = ArrangementIn(root_ + "Old/", "Song.VIP", 2);
    ASSERT_NE(arr_, nullptr);
    ASSERT_NE(Place(arr_, main_, 0, 0, 0, 4000), nullptr);
    ASSERT_NE(Place(arr_, frozen_, 1, 0, 0, 3000), nullptr);
    ASSERT_NE(Place(arr_, other_, 1, 3000, 0, 2000), nullptr);
    ASSERT_NE(CreateUndoProjekt(arr_, 508, kUndoForce, 0, 0), nullptr);
    ASSERT_GT(arr_->pi_UndoCount, 0);
  }
  // An arrangement in `folder` with a whole wave file on each of two tracks.
  ProjektInfo* TwoSources(const std::string& folder, const char* first, int firstFrames, const char* second,
                          int secondFrames) {
    first_ = Open(MakeWav(first, firstFrames));
    second_ = Open(MakeWav(second, secondFrames));
    if (first_ == nullptr || second_ == nullptr) return nullptr;
    ProjektInfo* arr = ArrangementIn(root_ + folder, "Two.VIP", 2);
    if (arr == nullptr || Place(arr, first_, 0, 0, 0, firstFrames) == nullptr ||
        Place(arr, second_, 1, 0, 0, secondFrames) == nullptr)
      return nullptr;
    return arr;
  }
  ProjektInfo *main_ = nullptr, *frozen_ = nullptr, *other_ = nullptr, *arr_ = nullptr;
  ProjektInfo *first_ = nullptr, *second_ = nullptr;
};

TEST_F(CompleteCopyTest, CopyKeepsFreezeDataAndEveryFileOpens) {
  Build();
  platform::WriteProfileInt(platform::kProgramIni, "Factors", "Flags6", kFlags6FlattenCopy);
  const std::string target = root_ + "New/";
  ASSERT_EQ(CopyCompleteVip(arr_, target), 1);
  EXPECT_EQ(std::string(arr_->pi_Folder), target);
  EXPECT_EQ(arr_->pi_UndoCount, 0);
  // "FreezeData/" keeps its sub-folder even when sub-folders are flattened.
  for (const char* f : {"Main.wav", "FreezeData/Track1.wav", "Other.wav"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(CheckChannelFile(target + f).Sound());
  }
  EXPECT_FALSE(platform::FileExists(target + "Sub/Other.wav"));
  EXPECT_TRUE(projectfile::LoadProjectFile(target + "Song.VIP").ok);
  // The arrangement plays from the copies, and the old projects are closed.
  for (int t = 0; t < 2; ++t) {
    for (PlayListEntry* o : Objects(arr_, t)) {
      ASSERT_TRUE(IsValidPhysicalPI(o->ple_PI));
      EXPECT_EQ(std::string(o->ple_PI->pi_Folder).rfind(target, 0), 0u) << o->ple_PI->pi_Folder;
    }
  }
  EXPECT_FALSE(IsValidPhysicalPI(main_));
  // The originals are untouched.
  EXPECT_TRUE(CheckChannelFile(root_ + "Old/Main.wav").Sound());
}

TEST_F(CompleteCopyTest, UndoHistoryStaysWhenTheCopyDoesNotHappen) {
  Build();
  const std::string target = root_ + "New/";
  platform::CreateFolderTree(target);
  MakeWav("New/Main.wav", 10);
  const int undo = arr_->pi_UndoCount;
  // The user cancels the overwrite question.
  bridge_->bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(CopyCompleteVip(arr_, target), 0);
  EXPECT_EQ(arr_->pi_UndoCount, undo);
  EXPECT_EQ(std::string(arr_->pi_Folder), root_ + "Old/");
  // The save fails: everything goes back to the old projects.
  failSave_ = true;
  bridge_->bridge.QueueRequesterAnswer(0);
  EXPECT_EQ(CopyCompleteVip(arr_, target), 0);
  EXPECT_EQ(arr_->pi_UndoCount, undo);
  EXPECT_EQ(std::string(arr_->pi_Folder), root_ + "Old/");
  EXPECT_TRUE(IsValidPhysicalPI(main_));
  EXPECT_EQ(Objects(arr_, 0)[0]->ple_PI, main_);
  // The snapshots still play from live projects: undo works.
  EXPECT_NE(GetUndoSnapshotAt(arr_, 0), nullptr);
}

TEST_F(CompleteCopyTest, SameFileNamesCountOnFromTheirDigits) {
  ProjektInfo* arr = TwoSources("C/", "A/Take07.wav", 100, "B/Take07.wav", 200);
  ASSERT_NE(arr, nullptr);
  const std::string target = root_ + "D/";
  ASSERT_EQ(CopyCompleteVip(arr, target), 1);
  EXPECT_TRUE(CheckChannelFile(target + "Take07.wav").Sound());
  EXPECT_TRUE(CheckChannelFile(target + "Take08.wav").Sound());
  EXPECT_EQ(Objects(arr, 1)[0]->ple_PI->pi_Length, 200);
}

// The arrangement also plays from a file that already lies in the target
// folder under the name a copy would take: the copy gets the next number and
// the file stays as it was, even when overwriting is not asked about.
TEST_F(CompleteCopyTest, ACopyNeverReplacesAFileTheArrangementPlaysFrom) {
  ProjektInfo* arr = TwoSources("Old/", "Old/Main.wav", 400, "New/Main.wav", 150);
  ASSERT_NE(arr, nullptr);
  platform::WriteProfileInt(platform::kProgramIni, "Factors", "Flags3", kFlags3NoOverwriteQuestion);
  const std::string target = root_ + "New/";
  ASSERT_EQ(CopyCompleteVip(arr, target), 1);
  EXPECT_EQ(CheckChannelFile(target + "Main.wav").trueDataSize, 150 * 2);
  EXPECT_EQ(CheckChannelFile(target + "Main01.wav").trueDataSize, 400 * 2);
  EXPECT_EQ(Objects(arr, 0)[0]->ple_PI->pi_Length, 400);
  EXPECT_EQ(Objects(arr, 1)[0]->ple_PI, second_);
  EXPECT_EQ(second_->pi_Length, 150);
}

// Two RAM projects of one name from two folders are saved into one target
// folder: the second gets the next number instead of replacing the first's
// file; a failed copy gives both their old folders and names back.
TEST_F(CompleteCopyTest, RamProjectsOfOneNameAreSavedUnderTwoNames) {
  ProjektInfo* rams[2] = {};
  for (int i = 0; i < 2; ++i) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 100 + i;
    r.flags = kSiRam;
    r.channels = 1;
    r.name = "Take.rap";
    r.folder = root_ + (i == 0 ? "A/" : "B/");
    rams[i] = CreateProjekt(&r);
    ASSERT_NE(rams[i], nullptr);
  }
  ProjektInfo* arr = ArrangementIn(root_ + "C/", "Ram.VIP", 2);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(Place(arr, rams[0], 0, 0, 0, 100), nullptr);
  ASSERT_NE(Place(arr, rams[1], 1, 0, 0, 101), nullptr);
  const std::string target = root_ + "D/";
  failSave_ = true;
  EXPECT_EQ(CopyCompleteVip(arr, target), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::string(rams[i]->pi_Folder), root_ + (i == 0 ? "A/" : "B/")) << i;
    EXPECT_STREQ(rams[i]->pi_Name, "Take.rap") << i;
  }
  failSave_ = false;
  ASSERT_EQ(CopyCompleteVip(arr, target), 1);
  std::set<std::string> paths;
  for (ProjektInfo* w : rams) {
    EXPECT_EQ(std::string(w->pi_Folder), target);
    paths.insert(std::string(w->pi_Folder) + w->pi_Name);
  }
  EXPECT_EQ(paths, (std::set<std::string>{target + "Take.rap", target + "Take01.rap"}));
}

// Ticking "don't ask again" on the question about the arrangement's own
// file is kept like the one on the question about the wave files.
TEST_F(CompleteCopyTest, DontAskAgainOnTheArrangementFileIsKept) {
  Build();
  const std::string target = root_ + "New/";
  platform::CreateFolderTree(target);
  ASSERT_EQ(platform::WriteFileAtomically(target + "Song.VIP", "old"), platform::FileResult::kOk);
  bridge_->bridge.QueueRequesterAnswer(0, true);
  ASSERT_EQ(CopyCompleteVip(arr_, target), 1);
  EXPECT_NE(platform::GetProfileInt(platform::kProgramIni, "Factors", "Flags3", 0) & kFlags3NoOverwriteQuestion, 0);
}

TEST_F(CompleteCopyTest, CommandCreatesTheChosenFolder) {
  Build();
  const std::string target = root_ + "Chosen/Deeper/";
  std::string offered;
  SetCopyFolderChooser([&](const std::string&, const std::string& start, std::string* out) {
    offered = start;
    *out = target;
    return true;
  });
  bridge_->bridge.QueueRequesterAnswer(0);  // "Creating Index"
  EXPECT_EQ(SaveCompleteVipCommand(arr_), 1);
  SetCopyFolderChooser(nullptr);
  EXPECT_TRUE(platform::FolderExists(target));
  EXPECT_EQ(std::string(arr_->pi_Folder), target);
  EXPECT_EQ(Messages().front().rfind("The index \n" + target, 0), 0u);
  // The next command starts where this one went.
  EXPECT_EQ(GetDefaultFolder(kFolderKindCompleteCopy, nullptr), target);
}

// ---- renaming, splitting, joining -----------------------------------------------------

TEST_F(LiveTest, RenamingAnArrangementRenamesItsFxFiles) {
  ProjektInfo* fx = Open(MakeWav("Show_FX_001.wav", 500));
  ProjektInfo* plain = Open(MakeWav("Voice.wav", 500));
  ASSERT_TRUE(fx && plain);
  ProjektInfo* arr = ArrangementIn(root_, "Show.VIP", 2);
  ASSERT_NE(Place(arr, fx, 0, 0, 0, 500), nullptr);
  ASSERT_NE(Place(arr, plain, 1, 0, 0, 500), nullptr);
  ASSERT_EQ(platform::WriteFileAtomically(root_ + "Show.VIP", "vip"), platform::FileResult::kOk);

  ASSERT_EQ(RenameProjekt(arr, root_ + "Night.VIP"), 1);
  EXPECT_STREQ(arr->pi_Name, "Night.VIP");
  EXPECT_TRUE(platform::FileExists(root_ + "Night.VIP"));
  EXPECT_FALSE(platform::FileExists(root_ + "Show_FX_001.wav"));
  EXPECT_TRUE(CheckChannelFile(root_ + "Night_FX_001.wav").Sound());
  EXPECT_EQ(std::string(fx->pi_Name).rfind("Night_FX_001", 0), 0u) << fx->pi_Name;
  EXPECT_TRUE(platform::FileExists(root_ + "Voice.wav"));  // not named after the arrangement
  // The renamed project still reads its data.
  SampleInfo* s = ListFirstAs<SampleInfo>(&fx->pi_Samples);
  int16_t v[4] = {};
  ASSERT_EQ(ReadPositionZeroFilled(s, v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30);
}

TEST_F(LiveTest, RenameCommandTakesTheProjectExtension) {
  ProjektInfo* w = Open(MakeWav("Take.wav", 100));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(RenameProjektCommand(w), 1);  // the dialog is cancelled
  EXPECT_TRUE(platform::FileExists(root_ + "Take.wav"));
  bridge_->bridge.QueueFileDialogAnswer({root_ + "Better.wav"});
  ASSERT_EQ(RenameProjektCommand(w), 1);
  EXPECT_STREQ(w->pi_Name, "Better.HDP");  // ".wav" projects take ".HDP"
  EXPECT_TRUE(CheckChannelFile(root_ + "Better.wav").Sound());
  EXPECT_FALSE(platform::FileExists(root_ + "Take.wav"));
  // A view only takes the name: its file is the wave project's.
  ProjektInfo* view = BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  bridge_->bridge.QueueFileDialogAnswer({root_ + "Shown.VIP"});
  ASSERT_EQ(RenameProjektCommand(view), 1);
  EXPECT_STREQ(view->pi_Name, "Shown.VIP");
  EXPECT_TRUE(platform::FileExists(root_ + "Better.wav"));
}

TEST_F(LiveTest, RenameConflictAsksAndCancelLeavesTheFiles) {
  ProjektInfo* w = Open(MakeWav("A.wav", 100));
  ASSERT_NE(w, nullptr);
  MakeWav("B.wav", 7);
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  EXPECT_EQ(RenameProjekt(w, root_ + "B.HDP"), 0);
  EXPECT_TRUE(platform::FileExists(root_ + "A.wav"));
  EXPECT_EQ(platform::FileSize(root_ + "B.wav"), 44 + 14);
  const auto asked = Messages();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().rfind("Error at renaming of a ZU-Veru Project.", 0), 0u);
}

// A rename that cannot be finished (here the arrangement's own file cannot
// reach its new folder, after its dependent wave's files could) puts every
// file back under its old name; the projects keep their names and data.
TEST_F(LiveTest, ARenameFailingPartWayLeavesEveryFileUnderItsOldName) {
  ProjektInfo* fx = Open(MakeWav("Show_FX_001.wav", 500));
  ASSERT_NE(fx, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Show.VIP", 1);
  ASSERT_NE(Place(arr, fx, 0, 0, 0, 500), nullptr);
  ASSERT_EQ(platform::WriteFileAtomically(root_ + "Show.VIP", "vip"), platform::FileResult::kOk);
  ASSERT_EQ(platform::WriteFileAtomically(root_ + "Show.mcp", "mcp"), platform::FileResult::kOk);
  const std::string fxName = fx->pi_Name;
  const auto listing = [this] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_)) names.insert(e.path().string());
    return names;
  };
  const std::set<std::string> before = listing();

  EXPECT_EQ(RenameProjekt(arr, root_ + "gone/Night.VIP"), 0);
  EXPECT_EQ(listing(), before);
  EXPECT_STREQ(arr->pi_Name, "Show.VIP");
  EXPECT_EQ(fx->pi_Name, fxName);
  SampleInfo* s = ListFirstAs<SampleInfo>(&fx->pi_Samples);
  int16_t v[2] = {};
  ASSERT_EQ(ReadPositionZeroFilled(s, v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30) << "the wave still reads its own file";

  // The same for a wave project's own family, and for one track's file.
  EXPECT_EQ(RenameProjektFiles(fx, root_ + "gone/Other.HDP"), 0);
  EXPECT_EQ(RenameTrackFileToPath(s, 0, root_ + "gone/Other.wav", false, 1), 0);
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(fx->pi_Name, fxName);
  ASSERT_EQ(ReadPositionZeroFilled(s, v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30);

  // The dependent files alone follow; the ".VIP" stays for RenameProjekt.
  ASSERT_EQ(RenameArrangementFiles(arr, root_ + "Night.VIP"), 1);
  EXPECT_TRUE(platform::FileExists(root_ + "Night.mcp"));
  EXPECT_TRUE(platform::FileExists(root_ + "Show.VIP"));
  EXPECT_EQ(std::string(fx->pi_Name).rfind("Night_FX_001", 0), 0u) << fx->pi_Name;
  ASSERT_EQ(ReadPositionZeroFilled(s, v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30);
}

TEST_F(LiveTest, TrackFilesAreCheckedRenamedAndMovedBetweenProjects) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 2000;
  r.flags = kSiDisk | kSiWaveFile;
  r.channels = 2;
  r.name = "Duo.HDP";
  r.folder = root_;
  ProjektInfo* wave = CreateProjekt(&r);
  ASSERT_NE(wave, nullptr);
  std::vector<int16_t> right(2000);
  for (int i = 0; i < 2000; ++i) right[static_cast<size_t>(i)] = static_cast<int16_t>(i * 5);
  ASSERT_EQ(WritePosition(GetTrack(wave, 1), right.data(), 4000, 0), 1);
  WriteAllPagesForProjekt(wave);
  SampleInfo* second = GetTrack(wave, 1);
  const std::string secondFile = second->si_Extension->sfi_Name;

  // A file in the way is named; overwriting deletes it.
  const std::string blocking = MakeSampleFileName(root_, "Trio", 1, wave->pi_FileFlags, 2, wave->pi_SampleExt, "");
  ASSERT_EQ(platform::WriteFileAtomically(blocking, "x"), platform::FileResult::kOk);
  std::string from, to;
  EXPECT_EQ(CheckProjektRenameTargets(wave, root_ + "Trio.HDP", false, &from, &to), 0);
  EXPECT_EQ(from, secondFile);
  EXPECT_EQ(to, blocking);
  EXPECT_EQ(CheckTrackRenameTarget(wave, second, 1, root_ + "Trio.HDP", false, nullptr, nullptr), 0);
  EXPECT_EQ(CheckTrackRenameTarget(wave, GetTrack(wave, 0), 0, root_ + "Trio.HDP", false, nullptr, nullptr), 1);
  EXPECT_EQ(CheckProjektRenameTargets(wave, root_ + "Trio.HDP", true, &from, &to), 1);
  EXPECT_FALSE(platform::FileExists(blocking));

  // One track's file by the track-file rule; the data follows.
  ASSERT_EQ(RenameTrackFile(wave, second, 1, "Solo.HDP", false), 1);
  const std::string renamed = second->si_Extension->sfi_Name;
  EXPECT_EQ(renamed, MakeSampleFileName(root_, "Solo", 1, wave->pi_FileFlags, 2, wave->pi_SampleExt, ""));
  EXPECT_FALSE(platform::FileExists(secondFile));
  int16_t v = 0;
  ASSERT_EQ(ReadPositionZeroFilled(second, &v, 2, 2 * 700), 1);
  EXPECT_EQ(v, 3500);

  // The last track moves into another project under its name; the objects
  // that play from it then name that project.
  ProjektInfo* other = Wave("Other", 2000);
  ASSERT_NE(other, nullptr);
  ProjektInfo* arr = ArrangementIn(root_, "Mix.VIP", 1);
  PlayListEntry* o = Place(arr, wave, 0, 0, 0, 1000);
  ASSERT_NE(o, nullptr);
  o->ple_SI = second;
  while (SampleInfo* own = ListFirstAs<SampleInfo>(&other->pi_Samples)) DeleteOneSample(other, own, 0, 0);
  ASSERT_EQ(MoveLastTrackTo(wave, other), 1);
  EXPECT_EQ(wave->pi_Mode, 1);
  ASSERT_EQ(other->pi_Mode, 1);
  EXPECT_EQ(GetTrack(other, 0), second);
  EXPECT_EQ(RepointObjectsToSplit(second, other), 1);
  EXPECT_EQ(o->ple_PI, other);
  EXPECT_EQ(RepointObjectsToSplit(second, other), 0) << "nothing left to repoint";
  ASSERT_EQ(ReadPositionZeroFilled(second, &v, 2, 2 * 700), 1);
  EXPECT_EQ(v, 3500);
  o->ple_SI = GetTrack(wave, 0);  // the object goes with the arrangement's own project again
  o->ple_PI = wave;

  // And back as the first track of the emptied project.
  ASSERT_EQ(MoveFirstTrackTo(other, wave, 1, 2), 1);
  EXPECT_EQ(other->pi_Mode, 0);
  EXPECT_EQ(wave->pi_Mode, 2);
  EXPECT_EQ(MoveFirstTrackTo(other, wave, 2, 3), 0) << "no track to move";
  EXPECT_EQ(MoveLastTrackTo(nullptr, wave), 0);
}

TEST_F(LiveTest, TheRangeTrackIsTheMarkedOneOrTheFirstTheActivePaneShows) {
  ProjektInfo* arr = ArrangementIn(root_, "Tracks.VIP", 2);
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->pi_Mode, 2);
  arr->pi_ActiveDisplay = 1;
  arr->pi_VisibleStartChannels[0] = 0;
  arr->pi_VisibleStartChannels[1] = 0;
  // A marked range names its first track.
  arr->pi_RangeInfo.ri_Left = 100;
  arr->pi_RangeInfo.ri_Right = 200;
  arr->pi_RangeInfo.ri_StartChannel = arr->pi_RangeInfo.ri_EndChannel = 1;
  EXPECT_EQ(GetRangeTrack(arr), 1);
  arr->pi_RangeInfo.ri_StartChannel = arr->pi_RangeInfo.ri_EndChannel = -1;
  EXPECT_EQ(GetRangeTrack(arr), 0) << "never negative";
  // A cursor takes the first track the active pane shows, whatever track
  // its channel words still name.
  arr->pi_RangeInfo.ri_Right = arr->pi_RangeInfo.ri_Left;
  arr->pi_RangeInfo.ri_StartChannel = arr->pi_RangeInfo.ri_EndChannel = 1;
  EXPECT_EQ(GetRangeTrack(arr), 0);
  arr->pi_VisibleStartChannels[1] = 1;
  EXPECT_EQ(GetRangeTrack(arr), 1) << "the active pane's first track";
  arr->pi_ActiveDisplay = 0;
  EXPECT_EQ(GetRangeTrack(arr), 0);
  // Stored values past the tracks or panes stay on them.
  arr->pi_VisibleStartChannels[2] = 40;
  arr->pi_ActiveDisplay = 7;
  EXPECT_EQ(GetRangeTrack(arr), 1);
  arr->pi_RangeInfo.ri_Right = 300;
  arr->pi_RangeInfo.ri_StartChannel = 9;
  EXPECT_EQ(GetRangeTrack(arr), 1);
  EXPECT_EQ(GetRangeTrack(nullptr), 0);
}

// The copy is a WAVE file of its own, opened as a project that carries the
// source's data, markers, ranges and texts; the source keeps its file.
TEST_F(LiveTest, AWaveProjectIsCopiedAsAWaveFileWithItsMarkersAndTexts) {
  ProjektInfo* src = Open(MakeWav("Source.wav", 3000));
  ASSERT_NE(src, nullptr);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Position = m->ml_End = 1200;
  SetMarkerName(m, "Verse");
  ListAddTail(&src->pi_Markers[0], &m->node, &src->pi_MarkerCount[0], kListIndexLists);
  MarkerListEntry* r = CreateMarkerListEntry();
  r->ml_Kind = kEntryRange;
  r->ml_Position = 100;
  r->ml_End = 900;
  SetMarkerName(r, "Intro");
  ListAddTail(&src->pi_Ranges, &r->node, &src->pi_RangeCount, kListIndexLists);
  SetInfoText(src, 0, "Title");

  ProjektInfo* copy = CopyWaveProjektAsWave(src, root_ + "copies/Copy.wav");
  EXPECT_EQ(copy, nullptr) << "the folder does not exist";
  EXPECT_FALSE(platform::FileExists(root_ + "copies/Copy.wav"));
  EXPECT_EQ(CopyWaveProjektAsWave(src, ListFirstAs<SampleInfo>(&src->pi_Samples)->si_Extension->sfi_Name), nullptr)
      << "never over its own file";
  EXPECT_EQ(CopyWaveProjektAsWave(nullptr, root_ + "Copy.wav"), nullptr);
  // A copy that fails on a full disk leaves the file it was to replace.
  {
    std::ofstream(root_ + "Copy.wav") << "the user's own file";
    platform::ScopedWriteFault fault(0);
    EXPECT_EQ(CopyWaveProjektAsWave(src, root_ + "Copy.wav"), nullptr);
  }
  {
    std::ifstream in(root_ + "Copy.wav");
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the user's own file") << "a failed copy never deletes what it was to replace";
  }

  copy = CopyWaveProjektAsWave(src, root_ + "Copy.wav");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, src);
  EXPECT_EQ(copy->pi_Length, 3000);
  int16_t v[2] = {};
  ASSERT_EQ(ReadPositionZeroFilled(ListFirstAs<SampleInfo>(&copy->pi_Samples), v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30);
  ASSERT_EQ(copy->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&copy->pi_Markers[0])->ml_Position, 1200);
  ASSERT_EQ(copy->pi_RangeCount, 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&copy->pi_Ranges)->ml_Position, 100);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&copy->pi_Ranges)->ml_End, 900);
  ASSERT_NE(copy->pi_InfoTexts[0], nullptr);
  EXPECT_STREQ(copy->pi_InfoTexts[0], "Title");
  // The source keeps its own file.
  ASSERT_EQ(ReadPositionZeroFilled(ListFirstAs<SampleInfo>(&src->pi_Samples), v, sizeof v, 2 * 10), 1);
  EXPECT_EQ(v[0], 30);
}

// Values of a RAM sample's blocks, 16 bits.
std::vector<int16_t> ReadRam(SampleInfo* s) {
  std::vector<int16_t> out;
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) {
    const auto* v = reinterpret_cast<const int16_t*>(b->be_Memory);
    out.insert(out.end(), v, v + b->be_Length / 2);
  }
  out.resize(static_cast<size_t>(s->si_Size));
  return out;
}

void FillRam(SampleInfo* s, int seed) {
  int64_t i = 0;
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) {
    auto* v = reinterpret_cast<int16_t*>(b->be_Memory);
    for (int64_t k = 0; k < b->be_Length / 2; ++k, ++i) v[k] = static_cast<int16_t>(seed + i * 7);
  }
}

TEST_F(LiveTest, SplitThenJoinGivesTheOriginalSamples) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 3000;
  r.flags = kSiRam;
  r.channels = 2;
  r.name = "Interview.rap";
  r.folder = root_;
  ProjektInfo* wave = CreateProjekt(&r);
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->pi_Mode, 2);
  FillRam(GetTrack(wave, 0), 1);
  FillRam(GetTrack(wave, 1), -500);
  const std::vector<int16_t> left = ReadRam(GetTrack(wave, 0)), right = ReadRam(GetTrack(wave, 1));

  ProjektInfo* second = SplitStereoProjekt(wave);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(wave->pi_Name, "Interview1.rap");
  EXPECT_STREQ(second->pi_Name, "Interview2.rap");
  ASSERT_EQ(wave->pi_Mode, 1);
  ASSERT_EQ(second->pi_Mode, 1);
  EXPECT_EQ(second->pi_Length, wave->pi_Length);
  EXPECT_EQ(ReadRam(GetTrack(second, 0)), right);

  ASSERT_EQ(JoinProjekts(second, wave, false), 1);
  EXPECT_FALSE(IsValidPhysicalPI(second));
  ASSERT_EQ(wave->pi_Mode, 2);
  EXPECT_EQ(ReadRam(GetTrack(wave, 0)), left);
  EXPECT_EQ(ReadRam(GetTrack(wave, 1)), right);
}

TEST_F(LiveTest, SplittingADiskProjectRenamesItsFiles) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 2000;
  r.flags = kSiDisk | kSiWaveFile;
  r.channels = 2;
  r.name = "Interview.HDP";
  r.folder = root_;
  ProjektInfo* wave = CreateProjekt(&r);
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->pi_Mode, 2);
  std::vector<int16_t> right(2000);
  for (int i = 0; i < 2000; ++i) right[static_cast<size_t>(i)] = static_cast<int16_t>(i * 5);
  ASSERT_EQ(WritePosition(GetTrack(wave, 1), right.data(), 4000, 0), 1);
  WriteAllPagesForProjekt(wave);
  const std::string oldSecond = GetTrack(wave, 1)->si_Extension->sfi_Name;

  ProjektInfo* second = SplitStereoProjekt(wave);
  ASSERT_NE(second, nullptr);
  const std::string moved = GetTrack(second, 0)->si_Extension->sfi_Name;
  EXPECT_EQ(moved.rfind(root_ + "Interview2.", 0), 0u) << moved;
  EXPECT_TRUE(platform::FileExists(moved));
  EXPECT_FALSE(platform::FileExists(oldSecond));
  EXPECT_EQ(std::string(GetTrack(wave, 0)->si_Extension->sfi_Name).rfind(root_ + "Interview1.", 0), 0u);
  int16_t v = 0;
  ASSERT_EQ(ReadPositionZeroFilled(GetTrack(second, 0), &v, 2, 2 * 700), 1);
  EXPECT_EQ(v, 3500);
  // Joined back: the target's name with the indices behind its tracks.
  ASSERT_EQ(JoinProjekts(second, wave, false), 1);
  ASSERT_EQ(wave->pi_Mode, 2);
  ASSERT_EQ(ReadPositionZeroFilled(GetTrack(wave, 1), &v, 2, 2 * 700), 1);
  EXPECT_EQ(v, 3500);
  EXPECT_FALSE(platform::FileExists(moved));
}

TEST_F(LiveTest, SplitAndJoinRefusals) {
  ProjektInfo* mono = Wave("Mono", 100);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(SplitStereoProjekt(mono), nullptr);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Wrong track number!");
  EXPECT_EQ(JoinProjekts(mono, mono, false), 0);
  EXPECT_EQ(Messages().back(), "A project may not be associated with itself!");
  ProjektInfo* other = Wave("Other", 100, 44100, 24);
  EXPECT_EQ(JoinProjekts(other, mono, false), 0);
  EXPECT_EQ(Messages().back(), "Only projects with the same Bit resolution may be associated!");
  // A project that an arrangement plays from keeps its tracks.
  ProjektInfo* arr = Arrangement("A.VIP", 1);
  ProjektInfo* used = Wave("Used", 100);
  ASSERT_NE(Place(arr, used, 0, 0, 0, 50), nullptr);
  EXPECT_EQ(JoinProjekts(used, mono, false), 0);
  EXPECT_NE(Messages().back().find("cannot be changed"), std::string::npos);
}


// ---- wave views -------------------------------------------------------------------------

int16_t ValueAt(ProjektInfo* wave, int64_t frame) {
  int16_t v = 0;
  EXPECT_EQ(ReadPositionZeroFilled(ListFirstAs<SampleInfo>(&wave->pi_Samples), &v, 2, frame * 2), 1);
  return v;
}

TEST_F(LiveTest, ViewShowsTheWaveAsOneObject) {
  ProjektInfo* wave = Open(MakeWav("Song.wav", 3000));
  ASSERT_NE(wave, nullptr);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Kind = kEntryMarker;
  m->ml_Position = 1200;
  SetMarkerName(m, "Verse");
  ListAddTail(&wave->pi_Markers[0], &m->node, &wave->pi_MarkerCount[0], 0);

  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->pi_Flags & kPiWaveView, 0u);
  EXPECT_NE(wave->pi_Flags & kPiWaveView, 0u);
  EXPECT_EQ(GetLinkedWaveProjekt(view), wave);
  EXPECT_EQ(FindVipForWaveProjekt(wave), view);
  EXPECT_EQ(std::string(view->pi_Name), "Song" + std::string(wave->pi_SampleExt));
  const auto objects = Objects(view, 0);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->ple_PI, wave);
  EXPECT_EQ(objects[0]->ple_StartZeit, 0);
  EXPECT_EQ(objects[0]->ple_EndZeit, 3000);
  EXPECT_EQ(view->pi_MarkerCount[0], 1);
  EXPECT_EQ(view->pi_ChangeCount, 0);
  EXPECT_GT(view->pi_UndoCount, 0);
  ViewWaveFormat f;
  ASSERT_TRUE(GetViewWaveFormat(view, &f));
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.bits, 16);
  std::string vip;
  ASSERT_TRUE(GetViewVipFileName(view, &vip));
  EXPECT_EQ(vip.substr(vip.size() - 4), ".VIP");
}

TEST_F(LiveTest, SavingAViewOntoItsFileRendersThroughATemporaryFile) {
  const std::string path = MakeWav("Song.wav", 3000, 4);
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  Objects(view, 0)[0]->ple_Gain = 32768;  // about half
  view->pi_ChangeCount = 1;
  // The file's tempo record set while the view is open.
  ASSERT_TRUE(SetLoopInfoTempo(wave->pi_LoopInfo, 120.0, false));
  ASSERT_EQ(SaveWaveView(view, nullptr, false), 1);
  EXPECT_FALSE(platform::FileExists(root_ + "Song~.wav"));
  ProjektInfo* fresh = GetLinkedWaveProjekt(view);
  ASSERT_NE(fresh, nullptr);
  // The render carries the sound; the tempo record stays the file's.
  EXPECT_DOUBLE_EQ(GetLoopInfoValue(fresh->pi_LoopInfo, 0), 120.0);
  EXPECT_EQ(GetProjektFileName(fresh), path);
  EXPECT_EQ(fresh->pi_Length, 3000);
  EXPECT_EQ(ValueAt(fresh, 1000), 2000);  // 4000 at half gain
  const auto objects = Objects(view, 0);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->ple_PI, fresh);
  EXPECT_EQ(view->pi_ChangeCount, 0);
  EXPECT_EQ(view->pi_UndoCount, 1);  // the history starts again at the saved state
  EXPECT_TRUE(CheckChannelFile(path).Sound());
}

// A view saved under a new name keeps the coding of the file it shows, as
// soxi reads it: 32-bit integers (held as float while open) are written as
// 32-bit integers again, at the values sox reads from the file; float stays
// float, in the plain and the extensible header alike.
TEST_F(LiveTest, ASavedViewKeepsTheFilesThirtyTwoBitCoding) {
  const auto run = [](const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; };
  const auto out = [](const std::string& cmd) {
    std::string text;
    FILE* in = ::popen((cmd + " 2>/dev/null").c_str(), "r");
    if (in == nullptr) return text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
    ::pclose(in);
    return text;
  };
  const auto values = [](const std::string& path) {
    std::vector<double> v;
    FILE* in = ::popen(("sox '" + path + "' -t f64 - 2>/dev/null").c_str(), "r");
    if (in == nullptr) return v;
    double x = 0;
    while (std::fread(&x, sizeof x, 1, in) == 1) v.push_back(x);
    ::pclose(in);
    return v;
  };
  const struct Case {
    const char* name;
    const char* sox;     // the coding sox writes
    const char* ffmpeg;  // or ffmpeg writes it anew in (extensible header)
    const char* coding;  // soxi -e of the saved file
  } cases[] = {
      {"integers, extensible header", "-e signed-integer -b 32", nullptr, "Signed Integer PCM"},
      {"integers, plain header", "-e signed-integer -b 32 -t wavpcm", nullptr, "Signed Integer PCM"},
      {"integers, ffmpeg's header", "-e signed-integer -b 32", "-c:a pcm_s32le", "Signed Integer PCM"},
      {"float", "-e floating-point -b 32", nullptr, "Floating Point PCM"},
      {"float, extensible header", "-e floating-point -b 32", "-c:a pcm_f32le", "Floating Point PCM"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root_ + "in" + std::to_string(++n) + ".wav";
    const std::string made = c.ffmpeg != nullptr ? path + ".sox.wav" : path;
    ASSERT_TRUE(run(std::string("sox -n -r 8000 -c 1 ") + c.sox + " '" + made + "' synth 0.5 sine 440 vol 0.7"));
    if (c.ffmpeg != nullptr && !run("ffmpeg -nostdin -v error -y -i '" + made + "' " + c.ffmpeg + " '" + path + "'")) {
      continue;  // no ffmpeg here
    }
    ProjektInfo* wave = Open(path);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    const std::string saved = root_ + "saved" + std::to_string(n) + ".wav";
    ASSERT_EQ(SaveWaveView(view, saved.c_str(), false), 1);
    EXPECT_EQ(out("soxi -e '" + saved + "'"), std::string(c.coding) + "\n");
    EXPECT_EQ(out("soxi -b '" + saved + "'"), "32\n");
    EXPECT_EQ(out("soxi -c '" + saved + "'"), "1\n");
    const std::vector<double> want = values(path), got = values(saved);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(got.empty());
    // A float carries 24 bits of the integers.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1.0 / (1 << 24)) << "value " << i;
    CloseAllProjekte(0);
  }
}

// A view's edits live in files of their own: the viewed file keeps every
// byte until the view is saved. Saved, the file holds what the view played
// (sox decodes it) and only the file and its own side files are left
// beside it; closed unsaved, the file is as it was. Neither way leaves a
// temporary or an edit's file behind.
TEST_F(LiveTest, AViewsEditsStayOutOfItsFileUntilSavedAndLeaveNoFilesBehind) {
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto leftOver = [this] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_)) {
      const std::string name = e.path().filename().string();
      if (name.find('~') != std::string::npos || name.find("_FX") != std::string::npos) out.push_back(name);
    }
    return out;
  };
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "closed unsaved");
    const std::string path = MakeWav(save ? "Saved.wav" : "Dropped.wav", 3000, 4);
    const std::string original = bytes(path);
    ProjektInfo* wave = Open(path);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    // Silence over [1000, 2000), then the first 500 frames deleted.
    view->pi_RangeInfo.ri_Left = 1000;
    view->pi_RangeInfo.ri_Right = 2000;
    ASSERT_EQ(SilenceArrangementRange(view, 0), 1);
    view->pi_RangeInfo.ri_Left = 0;
    view->pi_RangeInfo.ri_Right = 500;
    ASSERT_EQ(DeleteArrangementRange(view, 0, 0x2), 1);
    EXPECT_EQ(view->pi_Length, 2500);
    EXPECT_TRUE(bytes(path) == original) << "the file changed before Save";
    if (!save) {
      ASSERT_EQ(DeleteProjekt(view), 1);
      EXPECT_TRUE(bytes(path) == original);
      EXPECT_EQ(leftOver(), std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(SaveWaveView(view, nullptr, false), 1);
    EXPECT_EQ(view->pi_ChangeCount, 0);
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
    const std::string raw = path + ".raw";
    ASSERT_EQ(std::system(("sox " + path + " -t raw -e signed -b 16 " + raw + " 2>/dev/null").c_str()), 0);
    const std::string decoded = bytes(raw);
    std::filesystem::remove(raw);
    ASSERT_EQ(decoded.size(), 2u * 2500);
    for (int i = 0; i < 2500; ++i) {
      int16_t v;
      std::memcpy(&v, decoded.data() + 2 * i, 2);
      const int want = i >= 500 && i < 1500 ? 0 : (i + 500) * 4;
      ASSERT_EQ(v, want) << "frame " << i;
    }
  }
}

// A view keeps the format of its file when it is saved: 8-bit, 16-bit and
// 24-bit PCM (the last read through the PCM reader) and 32-bit float, mono
// and stereo, come back in their own widths, channels and rate, with the
// view's samples as sox reads them (frames [1000, 2000) cut out here), no
// step of dither on them. The program starts processing in 16 bits; a user
// may have chosen float: the file's width wins either way.
TEST_F(LiveTest, SavingAViewKeepsTheFilesFormat) {
  struct Case {
    const char* sox;  // sox's encoding options
    const char* bits;  // soxi -b
    const char* encoding;  // soxi -e, its first word
  };
  const Case cases[] = {
      {"-b 8", "8", "Unsigned"},
      {"-b 16", "16", "Signed"},
      {"-b 24", "24", "Signed"},
      {"-e floating-point -b 32", "32", "Floating"},
  };
  const auto soxi = [](const std::string& option, const std::string& file) {
    FILE* p = ::popen(("soxi " + option + " " + file + " 2>/dev/null").c_str(), "r");
    char text[64] = {};
    if (p != nullptr && std::fgets(text, sizeof text, p) == nullptr) text[0] = 0;
    if (p != nullptr) ::pclose(p);
    std::string out(text);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  const int engine = EngineSampleFormat();
  int n = 0;
  for (const int run : {kEngine16, kEngineFloat}) {
    SetEngineSampleFormat(run);
    for (const Case& c : cases) {
      for (const int channels : {1, 2}) {
        SCOPED_TRACE(std::string(run == kEngine16 ? "16-bit engine, " : "float engine, ") + c.sox + ", " +
                     std::to_string(channels) + " channel(s)");
        const std::string id = std::to_string(++n);
        const std::string path = root_ + "Res" + id + ".wav";
        const std::string cut = root_ + "Cut" + id + ".wav";
        ASSERT_EQ(std::system(("sox -n -r 48000 -c " + std::to_string(channels) + " " + c.sox + " " + path +
                               " synth 6000s sine 440 vol 0.7 2>/dev/null").c_str()),
                  0);
        // What the saved file must hold, cut by sox itself.
        const std::string head = root_ + "Head.wav", rest = root_ + "Rest.wav";
        ASSERT_EQ(std::system(("sox " + path + " " + head + " trim 0 1000s && sox " + path + " " + rest +
                               " trim 2000s && sox " + head + " " + rest + " " + cut + " 2>/dev/null").c_str()),
                  0);
        ProjektInfo* wave = Open(path);
        ASSERT_NE(wave, nullptr);
        ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
        ASSERT_NE(view, nullptr);
        view->pi_RangeInfo.ri_Left = 1000;
        view->pi_RangeInfo.ri_Right = 2000;
        ASSERT_EQ(DeleteArrangementRange(view, 0, 0x2), 1);
        ASSERT_EQ(SaveWaveView(view, nullptr, false), 1);
        EXPECT_EQ(soxi("-b", path), c.bits);
        EXPECT_EQ(soxi("-e", path).substr(0, std::strlen(c.encoding)), c.encoding);
        EXPECT_EQ(soxi("-c", path), std::to_string(channels));
        EXPECT_EQ(soxi("-r", path), "48000");
        EXPECT_EQ(soxi("-s", path), soxi("-s", cut));
        // The difference of the two files is silence, to the last bit.
        FILE* p = ::popen(("sox -m -v 1 " + path + " -v -1 " + cut + " -n stat 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string stat;
        for (char line[256]; std::fgets(line, sizeof line, p) != nullptr;) stat += line;
        ::pclose(p);
        EXPECT_NE(stat.find("Maximum amplitude:     0.000000"), std::string::npos) << stat;
        EXPECT_EQ(DeleteProjekt(view), 1);
      }
    }
  }
  SetEngineSampleFormat(engine);
}

// A save the disk cannot take (a full disk, here a file-size limit below
// the rendered file) changes nothing: the file keeps every byte, no
// temporary file is left, and the view keeps its edit, its change mark and
// its history, so that Undo still works and a later save succeeds. The
// message names the file and the reason.
TEST_F(LiveTest, ASaveTheDiskRefusesLeavesFileAndViewAsTheyWere) {
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string path = MakeWav("Full.wav", 60000, 4);
  const std::string original = bytes(path);
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  view->pi_RangeInfo.ri_Left = 10000;
  view->pi_RangeInfo.ri_Right = 20000;
  ASSERT_EQ(DeleteArrangementRange(view, 0, 0x2), 1);
  const int changes = view->pi_ChangeCount, steps = view->pi_UndoCount;
  ASSERT_NE(changes, 0);
  ASSERT_EQ(view->pi_Length, 50000);

  {
    // What a full disk does to a write, without filling one: writes past
    // the limit fail (with the signal ignored, as the program's are not
    // fatal either).
    const auto kept = ::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    small.rlim_cur = 40000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_EQ(SaveWaveView(view, nullptr, false), 0);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &was), 0);
    ::signal(SIGXFSZ, kept);
  }
  EXPECT_TRUE(bytes(path) == original) << "the failed save touched the file";
  for (const auto& e : std::filesystem::directory_iterator(root_)) {
    EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
  }
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find(path), std::string::npos) << Messages().back();
  EXPECT_NE(Messages().back().find(std::strerror(EFBIG)), std::string::npos) << Messages().back();
  // The view is as before the save.
  EXPECT_EQ(GetLinkedWaveProjekt(view), wave);
  EXPECT_EQ(view->pi_ChangeCount, changes);
  EXPECT_EQ(view->pi_UndoCount, steps);
  EXPECT_EQ(view->pi_Length, 50000);
  EXPECT_EQ(Objects(view, 0).size(), 2u);
  // With room again the save goes through and the file holds the edit.
  ASSERT_EQ(SaveWaveView(view, nullptr, false), 1);
  ProjektInfo* fresh = GetLinkedWaveProjekt(view);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->pi_Length, 50000);
  EXPECT_EQ(ValueAt(fresh, 10000), static_cast<int16_t>(20000 * 4));
}

// Save As: the view then stands on the new file, and the next Save writes
// there; the file the user saved away from keeps what it had.
TEST_F(LiveTest, AViewSavedUnderAnotherNameSavesThereFromThenOn) {
  const std::string path = MakeWav("First.wav", 3000, 4);
  const std::string other = root_ + "Second.wav";
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  Objects(view, 0)[0]->ple_Gain = 32768;  // about half
  view->pi_ChangeCount = 1;
  ASSERT_EQ(SaveWaveView(view, other.c_str(), false), 1);
  EXPECT_EQ(JoinPath(view->pi_Folder, view->pi_Name), other) << "the view is named by its new file";
  EXPECT_EQ(GetProjektFileName(GetLinkedWaveProjekt(view)), other);
  // Another edit and a plain Save.
  Objects(view, 0)[0]->ple_Gain = 16384;
  view->pi_ChangeCount = 1;
  ASSERT_EQ(SaveWaveView(view, nullptr, false), 1);
  ProjektInfo* fresh = GetLinkedWaveProjekt(view);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetProjektFileName(fresh), other);
  EXPECT_EQ(ValueAt(fresh, 1000), 500) << "the half of the half went into the new file";
  ProjektInfo* first = Open(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ValueAt(first, 1000), 4000) << "the old file keeps the samples it had";
}

TEST_F(LiveTest, ReadOnlyViewIsNotSavedOntoItsFile) {
  const std::string path = MakeWav("Locked.wav", 500);
  ProjektInfo* wave = Open(path);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(platform::SetReadOnly(path, true));
  EXPECT_TRUE(IsProjektReadOnly(view));
  EXPECT_EQ(SaveWaveView(view, nullptr, false), 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().rfind("This is a Read-Only project!", 0), 0u);
  EXPECT_EQ(GetLinkedWaveProjekt(view), wave);
  // A copy elsewhere is still made.
  EXPECT_EQ(SaveWaveView(view, (root_ + "Copy.wav").c_str(), true), 1);
  EXPECT_TRUE(CheckChannelFile(root_ + "Copy.wav").Sound());
  EXPECT_EQ(GetLinkedWaveProjekt(view), wave);
  platform::SetReadOnly(path, false);
}

TEST_F(LiveTest, ViewMarkersGoBackToTheWave) {
  ProjektInfo* wave = Open(MakeWav("Marks.wav", 1000));
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Kind = kEntryMarker;
  m->ml_Position = 400;
  SetMarkerName(m, "Chorus");
  ListAddTail(&view->pi_Markers[0], &m->node, &view->pi_MarkerCount[0], 0);
  WriteBackViewMetadata(view);
  ASSERT_EQ(wave->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&wave->pi_Markers[0])->ml_Position, 400);
  // The view's files go; the wave project, used by nothing else, closes.
  std::string vip;
  ASSERT_TRUE(GetViewVipFileName(view, &vip));
  ASSERT_EQ(StoreViewVip(view), 1);
  EXPECT_TRUE(platform::FileExists(vip));
  EXPECT_STREQ(view->pi_Name, "Marks.wav");  // the name is kept
  WriteBackViewOnDelete(view);
  EXPECT_TRUE(Objects(view, 0).empty());
  DeleteViewFiles(view);
  EXPECT_FALSE(platform::FileExists(vip));
  EXPECT_FALSE(IsValidPhysicalPI(wave));
}

TEST_F(LiveTest, ToggleToViewAndBackKeepsTheRange) {
  ProjektInfo* wave = Open(MakeWav("Toggle.wav", 2000));
  ASSERT_NE(wave, nullptr);
  wave->pi_RangeInfo.ri_Left = 100;
  wave->pi_RangeInfo.ri_Right = 900;
  ProjektInfo* view = nullptr;
  ASSERT_EQ(ToggleWaveAndVipView(wave, true, &view), 1);
  ASSERT_NE(view, wave);
  EXPECT_EQ(GetLinkedWaveProjekt(view), wave);
  EXPECT_EQ(view->pi_RangeInfo.ri_Left, 100);
  ProjektInfo* back = nullptr;
  ASSERT_EQ(ToggleWaveAndVipView(view, false, &back), 1);
  EXPECT_EQ(back, wave);
  EXPECT_FALSE(IsValidVip(view));
  EXPECT_EQ(wave->pi_Flags & kPiWaveView, 0u);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 900);
  // Two mono tracks are not switched.
  ProjektInfo* two = Wave("Two", 100, 44100, 16, kSiRam, 2);
  ProjektInfo* out = nullptr;
  EXPECT_EQ(ToggleWaveAndVipView(two, true, &out), 0);
}

TEST_F(LiveTest, PartialObjectRendersIntoANewRenderProject) {
  ProjektInfo* wave = Open(MakeWav("Part.wav", 4000, 2));
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  // Without options a range inside the object only splits it.
  RenderedRange r;
  ASSERT_EQ(RenderRangeToNewWave(view, 0, &r, 1000, 2000), 1);
  EXPECT_EQ(r.source, wave);
  EXPECT_EQ(r.start, 1000);
  EXPECT_EQ(r.end, 2000);
  EXPECT_EQ(Objects(view, 0).size(), 3u);
  // The middle object covers only part of its source: option 2 renders.
  ASSERT_EQ(RenderRangeToNewWave(view, kRenderPartialObject | kRenderMarkObject, &r, 1000, 2000), 1);
  ASSERT_NE(r.source, wave);
  EXPECT_NE(GetProjektFileName(r.source).find("Part_FX_0.wav"), std::string::npos);
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.end, 1000);
  EXPECT_EQ(ValueAt(r.source, 10), 2 * 1010);
  EXPECT_NE(r.object->ple_State & 0x800000, 0u);
  EXPECT_EQ(r.object->ple_StartZeit, 1000);
  // A range over two objects renders too, and never over the open render.
  ASSERT_EQ(RenderRangeToNewWave(view, 0, &r, 500, 1500), 1);
  EXPECT_NE(GetProjektFileName(r.source).find("Part_FX_1.wav"), std::string::npos);
  EXPECT_EQ(ValueAt(r.source, 0), 2 * 500);
  EXPECT_EQ(ValueAt(r.source, 600), 2 * 1100);  // from the first render
  EXPECT_EQ(Objects(view, 0).size(), 4u);       // [0,500) [500,1500) [1500,2000) [2000,4000)
}


// ---- the burning program ------------------------------------------------------------

class BurnTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    GetShellHooks().quickSaveHdProjekt = [](ProjektInfo* p) {
      std::string header = std::string(p->pi_Folder) + p->pi_Name;
      SetProjektFileExtension(header, p->pi_FileFlags);
      return platform::WriteFileAtomically(header, "header") == platform::FileResult::kOk ? 1 : 0;
    };
  }
  void TearDown() override {
    for (const CmSyncPeer& p : GetCmSyncPeers()) UnregisterCmSyncPeer(p.id);
    SetCdExporter(nullptr);
    platform::DeleteProfileSection(kProgramIni, kBurnerSection);
    platform::ClearProfileCache();
    LiveTest::TearDown();
  }
  // A stand-in burning program that writes its arguments, one per line.
  std::string Program() {
    const std::string script = root_ + "bin/burner.sh";
    platform::CreateFolderTree(root_ + "bin");
    EXPECT_EQ(platform::WriteFileAtomically(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                        root_ + "argv.part\"\nmv \"" + root_ + "argv.part\" \"" + root_ +
                                                        "argv.txt\"\n"),
              platform::FileResult::kOk);
    ::chmod(script.c_str(), 0755);
    EXPECT_TRUE(platform::WriteProfileString(kProgramIni, kBurnerSection, kBurnerPathKey, script));
    return script;
  }
  std::vector<std::string> Lines(const std::string& path, bool wait) {
    std::string bytes;
    for (int i = 0; i < (wait ? 500 : 1) && !platform::ReadWholeFile(path, bytes); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(BurnTest, BackupListsTheFilesInTheirOrder) {
  const std::string program = Program();
  ProjektInfo* a = Open(MakeWav("Take.wav", 300));
  ProjektInfo* b = Open(MakeWav("Voice.wav", 300));
  ASSERT_TRUE(a && b);
  ProjektInfo* arr = ArrangementIn(root_, "Show.VIP", 2);
  ASSERT_NE(Place(arr, a, 0, 0, 0, 300), nullptr);
  ASSERT_NE(Place(arr, b, 1, 0, 0, 300), nullptr);
  ASSERT_EQ(platform::WriteFileAtomically(root_ + "Show.ASC", "asc"), platform::FileResult::kOk);
  auto files = [&](ProjektInfo* w, const char* title) {
    SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
    std::vector<std::string> out = {s->si_Extension->sfi_Name};
    if (s->si_Peak != nullptr && s->si_Peak->si_Extension != nullptr) out.push_back(s->si_Peak->si_Extension->sfi_Name);
    std::string header = root_ + title;
    SetProjektFileExtension(header, w->pi_FileFlags);
    out.push_back(header);
    return out;
  };
  std::vector<std::string> expected = {root_ + "Show.VIP"};
  for (auto& f : files(a, "Take")) expected.push_back(f);
  for (auto& f : files(b, "Voice")) expected.push_back(f);
  expected.push_back(root_ + "Show.ASC");

  ASSERT_EQ(BurnWithCdProgram(arr, nullptr, 0, nullptr), BurnResult::kStarted);
  const std::vector<std::string> argv = Lines(root_ + "argv.txt", true);
  const std::string exchange = BurnerExchangeFile(program);
  EXPECT_EQ(argv, (std::vector<std::string>{"/burnvip", "/backup", "/loadfilesfrom=" + exchange, "/deletetextfile",
                                            "Backup"}));
  EXPECT_EQ(Lines(exchange, false), expected);
}

TEST_F(BurnTest, RunningProgramGetsTheFilesAsSyncMessages) {
  const std::string program = Program();
  ProjektInfo* arr = ArrangementIn(root_, "Album.VIP", 1);
  std::vector<std::string> exported;
  SetCdExporter([&](ProjektInfo*, const std::string& target, int, bool, std::vector<std::string>* written) {
    for (const char* n : {"01.mp3", "02.mp3"}) {
      const std::string f = target.substr(0, target.size() - 4) + n;
      if (platform::WriteFileAtomically(f, "mp3") != platform::FileResult::kOk) return false;
      written->push_back(f);
    }
    exported = *written;
    return true;
  });
  // One peer that is no burner, one that answers the question.
  std::vector<std::pair<int, std::string>> received;
  int silent = RegisterCmSyncPeer(0, true, [&](int code, const std::string&) { return code != 0; });
  ASSERT_NE(silent, 0);
  int burner = 0;
  burner = RegisterCmSyncPeer(0, true, [&](int code, const std::string& text) {
    received.emplace_back(code, text);
    if (code == kCmSyncAreYouBurner) CmSyncReceived(burner, kCmSyncBurnerReady, "");
    return true;
  });
  ASSERT_NE(burner, 0);
  ASSERT_EQ(BurnWithCdProgram(arr, "My CD", 0, "x.mp3"), BurnResult::kSentToRunning);
  ASSERT_EQ(exported.size(), 2u);
  const std::vector<std::pair<int, std::string>> want = {
      {kCmSyncAreYouBurner, ""}, {kCmSyncBurnFile, "\"" + exported[0] + "\""}, {kCmSyncBurnFile, "\"" + exported[1] + "\""}};
  EXPECT_EQ(received, want);
  // The exchange file is written all the same; nothing was started.
  EXPECT_EQ(Lines(BurnerExchangeFile(program), false), exported);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(platform::FileExists(root_ + "argv.txt"));

  // Without an answering peer the program is started with the list.
  UnregisterCmSyncPeer(burner);
  ASSERT_EQ(BurnWithCdProgram(arr, "", 0, "x.mp3"), BurnResult::kStarted);
  EXPECT_EQ(Lines(root_ + "argv.txt", true),
            (std::vector<std::string>{"/loadfilesfrom=" + BurnerExchangeFile(program), "/deletetextfile", "CD"}));
}

TEST_F(BurnTest, NothingIsOfferedWithoutAProgram) {
  ProjektInfo* arr = ArrangementIn(root_, "A.VIP", 1);
  EXPECT_EQ(BurnWithCdProgram(nullptr, nullptr, 0, nullptr), BurnResult::kNotAvailable);
  EXPECT_EQ(BurnWithCdProgram(arr, nullptr, 0, nullptr), BurnResult::kNotAvailable);
  // Without an exporter a data CD is not offered; a failed export starts
  // nothing.
  Program();
  EXPECT_EQ(BurnWithCdProgram(arr, "x", 0, "x.mp3"), BurnResult::kNotAvailable);
  SetCdExporter([](ProjektInfo*, const std::string&, int, bool, std::vector<std::string>*) { return false; });
  EXPECT_EQ(BurnWithCdProgram(arr, "x", 0, "x.mp3"), BurnResult::kCancelled);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(platform::FileExists(root_ + "argv.txt"));
}

TEST_F(BurnTest, TheCdExportGoesThroughTheInstalledExporter) {
  ProjektInfo* arr = ArrangementIn(root_, "Cd.VIP", 1);
  std::vector<std::string> written = {"stale"};
  const size_t told = Messages().size();
  EXPECT_FALSE(ExportProjektForCd(arr, root_ + "cd.mp3", 3, false, &written));
  ASSERT_EQ(Messages().size(), told + 1) << "no exporter is told";
  EXPECT_EQ(Messages().back(), "No exporter for data and MP3 CDs is available.");
  SetCdExporter([&](ProjektInfo* p, const std::string& target, int format, bool loaded, std::vector<std::string>* out) {
    EXPECT_EQ(p, arr);
    EXPECT_EQ(format, 3);
    EXPECT_TRUE(loaded);
    out->push_back(target);
    return true;
  });
  ASSERT_TRUE(ExportProjektForCd(arr, root_ + "cd.mp3", 3, true, &written));
  EXPECT_EQ(written, std::vector<std::string>{root_ + "cd.mp3"}) << "the list holds only this export";
  EXPECT_FALSE(ExportProjektForCd(nullptr, root_ + "cd.mp3", 3, true, &written));
}

// Without a configured path the program is found by its name on PATH.
TEST_F(BurnTest, AnUnconfiguredProgramIsFoundByItsName) {
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  platform::CreateFolderTree(root_ + "path");
  ::setenv("PATH", (root_ + "path").c_str(), 1);
  EXPECT_EQ(FindBurnerProgram(), "");
  const std::string program = root_ + "path/" + kBurnerProgramName;
  ASSERT_EQ(platform::WriteFileAtomically(program, "#!/bin/sh\n"), platform::FileResult::kOk);
  ::chmod(program.c_str(), 0755);
  EXPECT_EQ(FindBurnerProgram(), program);
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace rx::periphery
