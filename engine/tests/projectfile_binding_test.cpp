// Live projects and their files: a saved arrangement loads back into equal
// records, a second save of the loaded project writes the same bytes, and
// the load does what the user expects around the reader (lock, read-only,
// undo, bus limits, set-ups merged into open projects).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "effects/enhancers/fft_designer_effect.h"
#include "effects/restoration/repair_regions.h"
#include "effects/services/project_chains.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/track_state.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/transport.h"
#include "engine/core/pools.h"
#include "engine/project/objects.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/record_state.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/projectfile_test_util.h"
#include "engine/project/project_io.h"
#include "platform/audio/wave_device.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx::projectfile {
namespace {

// In the test process's own folder (made and removed by the fixture), since
// test binaries run side by side and fixed names would collide.
std::string TmpPath(const std::string& name) { return projecttest::ProjectTest::Folder() + name; }

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool AnyMessageContains(const std::vector<std::string>& messages, const std::string& part) {
  for (const auto& m : messages) {
    if (m.find(part) != std::string::npos) return true;
  }
  return false;
}

// A disk that fills up at the save's first write: refused at once, or after
// a write that came up short.
struct FullDisk {
  int passing;
  bool shortWrite;
};
constexpr FullDisk kFullDisks[] = {{0, false}, {0, true}};

class BindingTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetProjectFileHooks() = ProjectFileHooks{};
    GetMissingFileList().Clear();
  }
  void TearDown() override {
    for (ProjektInfo* p : opened_) ReleaseProjektFileState(p);
    GetMissingFileList().Clear();
    ProjectTest::TearDown();
  }

  ProjektInfo* Track(ProjektInfo* p) {
    opened_.push_back(p);
    return p;
  }
  // A project the test opened, closed at once, so that the next case of a
  // table starts from the same open projects.
  void Close(ProjektInfo* p) {
    ReleaseProjektFileState(p);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), p), opened_.end());
    CloseProjekt(p, 0);
  }

  // An arrangement of two tracks with an object from an open wave project,
  // a named range, markers in both lists and a master mix of its own.
  ProjektInfo* MakeArrangement() {
    ProjektInfo* wave = Wave("take", 20000);
    wave_ = wave;
    ProjektInfo* a = Track(Arrangement("song", 2, 44100, 50000));
    SetActiveProject(wave);
    PlayListEntry* o = InsertNewObject(a, 1000, 1, 0, 0, 0, "clip", 0, nullptr, kFadeNoRatios, 0);
    EXPECT_NE(o, nullptr);
    if (o != nullptr) {
      o->ple_SourceOffset = 0;
      o->ple_SourceEnd = 20000;
      o->ple_EndZeit = o->ple_EffEndZeit = 21000;
    }
    SetActiveProject(nullptr);
    SampleInfo* t0 = GetTrack(a, 0);
    std::strcpy(t0->si_TrackName, "Vocals");
    t0->si_MixSettings.volume = 20000;
    for (int k = 0; k < 3; ++k) {
      RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
      pt->position = 1000 * (k + 1);
      pt->value = 0.25f + static_cast<float>(k);
      pt->pointFlags = k == 2 ? 0x20 : 0;
      ListAddTail(&t0->si_Envelopes[1].points, &pt->node, &t0->si_Envelopes[1].count, kListIndexLists);
    }
    t0->si_CreatedWords[0] = 11;
    t0->si_CreatedWords[1] = 12;
    auto* range = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryRange));
    range->ml_Position = 100;
    range->ml_End = 0x79000000LL;
    SetMarkerName(range, "Take 1");
    range->ml_Flags = 0x200;
    ListAddTail(&a->pi_Ranges, &range->node, &a->pi_RangeCount, kListIndexLists);
    for (int list = 0; list < 2; ++list) {
      auto* m = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker));
      m->ml_Position = 500 + list;
      SetMarkerName(m, list ? "Beat" : "Chorus with a rather long name beyond thirty");
      ListAddTail(&a->pi_Markers[list], &m->node, &a->pi_MarkerCount[list], kListIndexLists);
    }
    a->pi_RangeInfo.ri_Left = 10;
    a->pi_RangeInfo.ri_Right = 0x7A000000LL;
    a->pi_Tempo = 98.0;
    MasterMixState* ms = GetMasterMixState(a, true);
    ms->eq[2].w[0] = 77;
    ms->dynamics.params[3] = 5;
    ms->dynamics.wordA = 9;
    ms->dynamics.flags = 0x40;
    ms->surround.assign(kMasterSurroundSize, '\x05');
    ms->channels[4].param[1].w[14] = 3;
    ms->snapshots[2].inUse = true;
    ms->snapshots[2].flags = 1;
    ms->snapshots[2].name = "Verse";
    ms->snapshots[2].data = "snapshot bytes";
    return a;
  }

  std::vector<ProjektInfo*> opened_;
  ProjektInfo* wave_ = nullptr;  // the source of MakeArrangement's object
};

// A save the disk refuses (the file goes in one write: refused, or short):
// the user is told, the file keeps what the last save wrote,
// and no work file is left beside it.
TEST_F(BindingTest, ASaveTheDiskRefusesTellsTheUserAndKeepsTheOldFile) {
  ProjektInfo* a = MakeArrangement();
  const std::string path = TmpPath("full.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, true, 0, nullptr), 1);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(path, before));
  const auto filesInFolder = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(projecttest::ProjectTest::Folder())) n += e.is_regular_file();
    return n;
  };
  const int files = filesInFolder();
  a->pi_Length += 1000;  // the save would change the file
  for (const FullDisk& c : kFullDisks) {
    SCOPED_TRACE(::testing::Message() << c.passing << " writes pass" << (c.shortWrite ? ", then a short one" : ""));
    bridge_->bridge.ClearQuestions();
    {
      platform::ScopedWriteFault full(c.passing, c.shortWrite);
      EXPECT_EQ(WriteProjektFile(a, path, true, 0, nullptr), 0);
      EXPECT_GE(platform::WriteFaultsHit(), 1);
    }
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Error occurred while writing data!");
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(path, after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(filesInFolder(), files);
  }
  // With the disk back the save goes through and changes the file.
  ASSERT_EQ(WriteProjektFile(a, path, true, 0, nullptr), 1);
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(path, saved));
  EXPECT_FALSE(saved == before);
}

TEST_F(BindingTest, ArrangementRoundTripsAndSecondSaveWritesSameBytes) {
  ProjektInfo* a = MakeArrangement();
  const std::string first = TmpPath("song.VIP");
  ASSERT_EQ(WriteProjektFile(a, first, false, 0, nullptr), 1);

  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(first, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pi_Kind, kProjektVirtual);
  EXPECT_EQ(b->pi_HasFile, 1);
  EXPECT_EQ(b->pi_Mode, 2);
  EXPECT_EQ(b->pi_RangeInfo.ri_Right, 0x7A000000LL);
  EXPECT_DOUBLE_EQ(b->pi_Tempo, 98.0);
  EXPECT_STREQ(GetTrack(b, 0)->si_TrackName, "Vocals");
  EXPECT_EQ(GetTrack(b, 0)->si_MixSettings.volume, 20000);
  const RubberBand& env = GetTrack(b, 0)->si_Envelopes[1];
  ASSERT_EQ(env.count, 3) << "envelope points come back into the track";
  const RubberListEntry* last = ListLastAs<RubberListEntry>(&env.points);
  EXPECT_EQ(last->position, 3000);
  EXPECT_FLOAT_EQ(last->value, 2.25f);
  EXPECT_EQ(last->pointFlags, 0x20u);
  ASSERT_EQ(GetTrack(b, 1)->si_ObjectCount, 1);
  auto* o = ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects);
  ASSERT_NE(o->ple_PI, nullptr);
  EXPECT_STREQ(o->ple_PI->pi_Name, "take");
  EXPECT_EQ(o->ple_StartZeit, 1000);
  EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 20000);
  EXPECT_STREQ(o->ple_Name, "clip");
  ASSERT_EQ(b->pi_RangeCount, 1);
  auto* r = ListFirstAs<MarkerListEntry>(&b->pi_Ranges);
  EXPECT_EQ(r->ml_End, 0x79000000LL);
  EXPECT_TRUE(r->ml_Flags & 0x200) << "a range named Take is a take";
  auto* m = ListFirstAs<MarkerListEntry>(&b->pi_Markers[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->ml_Name, "Chorus with a rather long name beyond thirty");
  EXPECT_EQ(b->pi_MarkerCount[1], 1);

  MasterMixState* ms = GetMasterMixState(b, false);
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->eq[2].w[0], 77);
  EXPECT_EQ(ms->dynamics.wordA, 9);
  EXPECT_EQ(ms->surround, std::string(kMasterSurroundSize, '\x05')) << "master surround is read back";
  EXPECT_EQ(ms->channels[4].param[1].w[14], 3) << "per-output chunks are read back";
  EXPECT_TRUE(ms->snapshots[2].inUse) << "mixer snapshots are read back";
  EXPECT_EQ(ms->snapshots[2].data, "snapshot bytes");

  const std::string second = TmpPath("song2.VIP");
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_EQ(WriteProjektFile(b, second, false, 0, &first), 1);
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  const ProjectReadResult saved = LoadProjectFile(second);
  ASSERT_TRUE(saved.ok);
  const int64_t savedAt = saved.doc.info.I32(ProjectInfoChunk::kSaved);
  EXPECT_GE(savedAt, before) << "the file records when it was saved";
  EXPECT_LE(savedAt, after);
  // Apart from that time, the loaded project saves to the bytes it was read from.
  const std::string bytesA = projecttest::WithoutSaveTime(Slurp(first));
  const std::string bytesB = projecttest::WithoutSaveTime(Slurp(second));
  EXPECT_EQ(bytesA.size(), bytesB.size());
  size_t firstDiff = 0;
  while (firstDiff < std::min(bytesA.size(), bytesB.size()) && bytesA[firstDiff] == bytesB[firstDiff]) ++firstDiff;
  EXPECT_TRUE(bytesA == bytesB) << "the loaded project saves to the bytes it was read from; first difference at "
                                << firstDiff;
}

// The section each pane showed is the user's place in the work: a save
// writes the first track's value window and visible section at 88 + 32 *
// pane of the info record, and an open gives them to every track. A pane
// stored without a section (zeros, as older files hold) or with its value
// window upside down keeps what the track had, so the window fits it.
TEST_F(BindingTest, ThePanesVisibleSectionIsStoredAndComesBackOnEveryTrack) {
  ProjektInfo* a = MakeArrangement();
  ViewMapping& v0 = GetTrack(a, 0)->si_Views[0];
  v0.vm_First = 44100;
  v0.vm_Last = 0x7C000000LL;  // beyond 32 bits' comfortable range, to see the 64-bit words
  v0.vm_ValueTop = 16000.0f;
  v0.vm_ValueBottom = -12000.0f;
  ViewMapping& v1 = GetTrack(a, 0)->si_Views[1];
  v1.vm_First = 0;
  v1.vm_Last = 0;
  v1.vm_ValueTop = -5.0f;  // upside down: not taken on reading
  v1.vm_ValueBottom = 5.0f;
  const std::string path = TmpPath("view.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);

  const std::string bytes = Slurp(path);
  const size_t info = bytes.find("PROI");
  ASSERT_NE(info, std::string::npos);
  struct Expected { int pane; int32_t upper, lower; int64_t first, last; };
  for (const Expected& e : {Expected{0, 16000, -12000, 44100, 0x7C000000LL}, Expected{1, -5, 5, 0, 0}}) {
    const char* rec = bytes.data() + info + 8 + 88 + 32 * e.pane;
    int32_t upper = 0, lower = 0, zeros[2] = {1, 1};
    int64_t first = -1, last = -1;
    std::memcpy(&upper, rec, 4);
    std::memcpy(&lower, rec + 4, 4);
    std::memcpy(&first, rec + 8, 8);
    std::memcpy(&last, rec + 16, 8);
    std::memcpy(zeros, rec + 24, 8);
    EXPECT_EQ(upper, e.upper) << "pane " << e.pane;
    EXPECT_EQ(lower, e.lower) << "pane " << e.pane;
    EXPECT_EQ(first, e.first) << "pane " << e.pane;
    EXPECT_EQ(last, e.last) << "pane " << e.pane;
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(zeros[1], 0);
  }

  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  for (int t = 0; t < 2; ++t) {
    const ViewMapping& r0 = GetTrack(b, t)->si_Views[0];
    EXPECT_EQ(r0.vm_First, 44100) << "track " << t;
    EXPECT_EQ(r0.vm_Last, 0x7C000000LL) << "track " << t;
    EXPECT_FLOAT_EQ(r0.vm_ValueTop, 16000.0f);
    EXPECT_FLOAT_EQ(r0.vm_ValueBottom, -12000.0f);
    const ViewMapping& r1 = GetTrack(b, t)->si_Views[1];
    EXPECT_EQ(r1.vm_Last, 0) << "a pane without a section is left to be fitted to the project";
    EXPECT_LT(r1.vm_ValueBottom, r1.vm_ValueTop + 1.0f) << "an upside-down value window is not taken";
    EXPECT_NE(r1.vm_ValueTop, -5.0f);
  }
}

// The snap grid is kept in the "PROI" record: its length as a double at
// 1096 of the body and its whole part at 40, its origin at 44 and the snap
// mode at 52 (32 bits), the partitions and the snap flags that carry their
// sign as two shorts at 48 and 50, all little-endian; an open gives them
// back. A file with zeros there (as files written before they were kept)
// opens without a grid, a division or snap; one with only the 32-bit
// length takes that.
TEST_F(BindingTest, TheSnapGridIsKeptInTheInfoRecord) {
  const struct Case {
    int32_t factor;
    uint32_t flags;
    int32_t mode;
    int64_t origin;
    double length;
    uint8_t bytes[16];  // at 40 of the record's body
  } cases[] = {
      {16, 0x1, 3, 0, 22050.0, {0x22, 0x56, 0, 0, 0, 0, 0, 0, 0x10, 0x00, 0x01, 0x00, 3, 0, 0, 0}},
      {2, 0x5, 2, 1000, 44100.5, {0x44, 0xAC, 0, 0, 0xE8, 0x03, 0, 0, 0x02, 0x00, 0x05, 0x00, 2, 0, 0, 0}},
      {1234, 0x4, 8, -7, 0.0, {0, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 0xD2, 0x04, 0x04, 0x00, 8, 0, 0, 0}},
      {9999, 0x7, 1, 70000, 1.0e6, {0x40, 0x42, 0x0F, 0, 0x70, 0x11, 0x01, 0, 0x0F, 0x27, 0x07, 0x00, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    ProjektInfo* a = MakeArrangement();
    a->pi_GridFactor = c.factor;
    a->pi_SnapFlags = c.flags;
    a->pi_SnapMode = c.mode;
    a->pi_GridOrigin = c.origin;
    a->pi_GridLength = c.length;
    const std::string path = TmpPath("grid.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    std::string bytes = Slurp(path);
    const size_t info = bytes.find("PROI");
    ASSERT_NE(info, std::string::npos);
    const size_t body = info + 8;
    EXPECT_EQ(bytes.substr(body + 40, 16), std::string(reinterpret_cast<const char*>(c.bytes), 16));
    double length = -1;
    std::memcpy(&length, bytes.data() + body + 1096, 8);
    EXPECT_EQ(length, c.length);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pi_GridFactor, c.factor);
    EXPECT_EQ(b->pi_SnapFlags, c.flags);
    EXPECT_EQ(b->pi_SnapMode, c.mode);
    EXPECT_EQ(b->pi_GridOrigin, c.origin);
    EXPECT_EQ(b->pi_GridLength, c.length);
    Close(b);

    const std::string older = TmpPath("older.VIP");
    const auto patched = [&](size_t at, size_t count) {
      std::string copy = bytes;
      copy.replace(body + at, count, std::string(count, '\0'));
      std::ofstream(older, std::ios::binary) << copy;
      return Track(ReadProjektFile(older, false, nullptr, 0, -1, &opt));
    };
    std::string zeros = bytes;
    zeros.replace(body + 40, 16, std::string(16, '\0'));
    zeros.replace(body + 1096, 8, std::string(8, '\0'));
    {
      std::ofstream(older, std::ios::binary) << zeros;
    }
    ProjektInfo* o = Track(ReadProjektFile(older, false, nullptr, 0, -1, &opt));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pi_GridFactor, 0);
    EXPECT_EQ(o->pi_SnapFlags, 0u);
    EXPECT_EQ(o->pi_SnapMode, 0);
    EXPECT_EQ(o->pi_GridOrigin, 0);
    EXPECT_EQ(o->pi_GridLength, 0.0);
    Close(o);
    ProjektInfo* only32 = patched(1096, 8);
    ASSERT_NE(only32, nullptr);
    EXPECT_EQ(only32->pi_GridLength, static_cast<double>(static_cast<int32_t>(c.length)));
    Close(only32);
    Close(a);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// Odd words in a file's info record: an unset (zero) rhythm reads as a new
// project's, and a grid length no save writes (huge, endless, NaN,
// negative) is held to what a save keeps, so snapping stays in range.
TEST_F(BindingTest, OddRhythmAndGridWordsOfAFileReadAsUsableValues) {
  ProjektInfo* a = MakeArrangement();
  a->pi_TimeSigNum = 3;
  a->pi_TimeSigDen = 8;
  a->pi_Tempo = 90.0;
  a->pi_TicksPerQuarter = 960;
  a->pi_GridLength = 1000.0;
  const std::string path = TmpPath("odd.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  const std::string bytes = Slurp(path);
  const size_t body = bytes.find("PROI") + 8;
  ASSERT_NE(body, std::string::npos + 8);
  const auto word = [](auto v) {
    std::string s(sizeof v, '\0');
    std::memcpy(s.data(), &v, sizeof v);
    return s;
  };
  const struct Case {
    const char* what;
    size_t at;
    std::string value;
    int32_t num, den, ticks;
    double tempo, grid;
  } cases[] = {
      {"zero numerator", 24, word(int32_t{0}), 4, 8, 960, 90.0, 1000.0},
      {"zero denominator", 28, word(int32_t{0}), 3, 4, 960, 90.0, 1000.0},
      {"zero tempo", 32, word(0.0f), 3, 8, 960, 120.0, 1000.0},
      {"zero ticks", 36, word(int32_t{0}), 3, 8, 384, 90.0, 1000.0},
      {"huge grid", 1096, word(1.0e300), 3, 8, 960, 90.0, 2147483647.0},
      {"endless grid", 1096, word(std::numeric_limits<double>::infinity()), 3, 8, 960, 90.0, 1000.0},
      {"NaN grid", 1096, word(std::numeric_limits<double>::quiet_NaN()), 3, 8, 960, 90.0, 1000.0},
      {"negative grid", 1096, word(-5.0), 3, 8, 960, 90.0, 1000.0},
  };
  uint32_t opt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string copy = bytes;
    copy.replace(body + c.at, c.value.size(), c.value);
    const std::string odd = TmpPath("odd-patched.VIP");
    std::ofstream(odd, std::ios::binary) << copy;
    ProjektInfo* b = Track(ReadProjektFile(odd, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pi_TimeSigNum, c.num);
    EXPECT_EQ(b->pi_TimeSigDen, c.den);
    EXPECT_EQ(b->pi_TicksPerQuarter, c.ticks);
    EXPECT_DOUBLE_EQ(b->pi_Tempo, c.tempo);
    EXPECT_EQ(b->pi_GridLength, c.grid);
    Close(b);
  }
  Close(a);
  if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
}

// A track's switches (mute, solo, record arm, the curves shown) are the
// user's work: a save writes them into the track record's flag word and an
// open gives them back; a merged mixer set-up brings only mute, solo and
// the surround switch.
TEST_F(BindingTest, TrackSwitchesComeBackWithTheProjectAndASetUpBringsOnlyMuteSoloAndSurround) {
  ProjektInfo* a = MakeArrangement();
  SampleInfo* t0 = GetTrack(a, 0);
  SampleInfo* t1 = GetTrack(a, 1);
  t0->si_MixFlags = 0x1 | 0x100 | 0x4000 | 0x200;  // 0x200 lives for the session only
  t1->si_MixFlags = 0x4 | 0x10000 | 0x40000;
  const std::string path = TmpPath("switches.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);

  const ProjectReadResult stored = LoadProjectFile(path);
  ASSERT_TRUE(stored.ok);
  ASSERT_EQ(stored.doc.tracks.size(), 2u);
  // Offset 40 of each "trci" holds the word as the file gives it.
  const std::string bytes = Slurp(path);
  const size_t at = bytes.find("trci");
  ASSERT_NE(at, std::string::npos);
  const auto word = [&](size_t chunk) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[chunk + 8 + 40 + static_cast<size_t>(k)]);
    return v;
  };
  EXPECT_EQ(word(at), 0x4101u);
  const size_t second = bytes.find("trci", at + 4);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(word(second), 0x50004u);

  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, nullptr));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetTrack(b, 0)->si_MixFlags, 0x4101u);
  EXPECT_EQ(GetTrack(b, 1)->si_MixFlags, 0x50004u);

  // A mixer set-up merged into another arrangement: the switches it brings
  // are mute, solo and surround; arm and the shown curves stay the track's.
  const std::string mix = TmpPath("switches.MIX");
  ASSERT_TRUE(WriteMixerSetupFile(a, mix, true, nullptr));
  ProjektInfo* other = Track(Arrangement("other", 2));
  // Tracks matched in order whether the set-up is taken as this project's
  // own (by identity) or as another's (by order).
  for (int i = 0; i < 2; ++i) {
    std::memcpy(GetTrack(other, i)->si_CreatedWords, GetTrack(a, i)->si_CreatedWords, sizeof t0->si_CreatedWords);
  }
  GetTrack(other, 0)->si_MixFlags = 0x4 | 0x800000;
  GetTrack(other, 1)->si_MixFlags = 0x100;
  ASSERT_TRUE(ReadMixerSetupFile(other, mix, nullptr));
  EXPECT_EQ(GetTrack(other, 0)->si_MixFlags, 0x1u | 0x800000u);
  EXPECT_EQ(GetTrack(other, 1)->si_MixFlags, 0x4u | 0x10000u | 0x100u);
}

// The lock switch belongs to those switches: a track locked by it is
// written with bit 0x40 in its record's flag word (an open track
// without), opens locked, and with the lock option its objects stay put.
TEST_F(BindingTest, ATrackLockedByItsSwitchIsSavedLockedAndHoldsItsObjects) {
  ProjektInfo* a = MakeArrangement();
  ASSERT_EQ(SetTrackLock(a, 1, 1), 1);
  ASSERT_EQ(SetTrackLock(a, 0, 0), 0);
  const std::string path = TmpPath("locked.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  const std::string bytes = Slurp(path);
  const size_t first = bytes.find("trci");
  ASSERT_NE(first, std::string::npos);
  const size_t second = bytes.find("trci", first + 4);
  ASSERT_NE(second, std::string::npos);
  const auto word = [&](size_t chunk) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[chunk + 8 + 40 + static_cast<size_t>(k)]);
    return v;
  };
  EXPECT_EQ(word(first) & 0x40u, 0u);
  EXPECT_EQ(word(second) & 0x40u, 0x40u);

  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, nullptr));
  ASSERT_NE(b, nullptr);
  const uint32_t kept = GetTransportSettings().flags;
  GetTransportSettings().flags = kept | kFlagsMoveLocks;
  EXPECT_EQ(IsTrackMoveLocked(GetTrack(b, 0)), 0);
  EXPECT_EQ(IsTrackMoveLocked(GetTrack(b, 1)), 1);
  GetTransportSettings().flags = kept;
  // Opened by the switch again, the objects move.
  ASSERT_EQ(SetTrackLock(b, 1, -1), 0);
  GetTransportSettings().flags = kept | kFlagsMoveLocks;
  EXPECT_EQ(IsTrackMoveLocked(GetTrack(b, 1)), 0);
  GetTransportSettings().flags = kept;
}

TEST_F(BindingTest, ObjectTempoSettingsAreWrittenAndGivenBackOnLoad) {
  // The settings layer reads them at the save and applies them once the
  // object lies on its track; the record holds them at fixed offsets.
  struct Applied {
    int calls = 0;
    float tempo = 0, pitch = 0, formant = 0;
    int32_t code = 0;
    uint32_t flags2 = 0;
  } applied;
  auto& hooks = GetObjectTempoRecordHooks();
  hooks.read = [](PlayListEntry* o, float* tempo, float* pitch, int32_t* code, float* formant, uint32_t*) {
    *tempo = o->ple_Stretch;
    *pitch = 3.5f;
    *code = 8;
    *formant = -2.25f;
  };
  hooks.apply = [&applied](PlayListEntry*, float tempo, float pitch, int32_t code, float formant, uint32_t flags2) {
    applied = {applied.calls + 1, tempo, pitch, formant, code, flags2};
  };
  struct Reset {
    ~Reset() { GetObjectTempoRecordHooks() = ObjectTempoRecordHooks{}; }
  } reset;
  ProjektInfo* a = MakeArrangement();
  ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects)->ple_Flags2 |= 0x100000;
  const std::string path = TmpPath("tempo.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  const std::string bytes = Slurp(path);
  const size_t at = bytes.find("objc");
  ASSERT_NE(at, std::string::npos);
  const size_t rec = at + 8;
  ASSERT_LE(rec + 368, bytes.size());
  auto f32 = [&](size_t off) {
    float v;
    std::memcpy(&v, bytes.data() + rec + off, 4);
    return v;
  };
  auto i32 = [&](size_t off) {
    int32_t v;
    std::memcpy(&v, bytes.data() + rec + off, 4);
    return v;
  };
  EXPECT_EQ(f32(348), 3.5f);
  EXPECT_EQ(i32(352), 8);
  EXPECT_EQ(i32(356), 0xFFFF);
  EXPECT_EQ(f32(364), -2.25f);

  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(applied.calls, 1);
  EXPECT_EQ(applied.tempo, 1.0f);
  EXPECT_EQ(applied.pitch, 3.5f);
  EXPECT_EQ(applied.code, 8);
  EXPECT_EQ(applied.formant, -2.25f);
  EXPECT_TRUE(applied.flags2 & 0x100000);
}

// An object's stereo placement is kept by the save: the mode bits in the
// flag word, the two-channel volume mode in bit 0x2 of the switch word at
// 164, the pan at 168 and the width at 172 of its record; the loaded
// object places its sound as before. A file that holds zeros there (an
// older save) loads centred, and values no dialog writes are held to
// their range.
TEST_F(BindingTest, AnObjectsPanModePanAndWidthComeBackWithTheProject) {
  struct Case {
    const char* name;
    uint32_t flags, flags1;
    int32_t pan;
    float width;
  };
  const Case cases[] = {
      {"balance, right side down, mono", 0, 0, -16384, -1.0f},
      {"-4.5 dB pan, swapped, wide", 0x08000000 | 0x40000, 0, 20000, 0.5f},
      {"two-channel panorama", 0x10000000, 0, -32768, 1.0f},
      {"two-channel volume", 0, 0x2, 32768, -0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* a = MakeArrangement();
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
    ASSERT_NE(o, nullptr);
    o->ple_Flags |= c.flags;
    o->ple_Flags1 |= c.flags1;
    o->ple_Pan = c.pan;
    o->ple_Width = c.width;
    const std::string path = TmpPath("pan.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    std::string bytes = Slurp(path);
    const size_t at = bytes.find("objc");
    ASSERT_NE(at, std::string::npos);
    const size_t rec = at + 8;
    ASSERT_LE(rec + 424, bytes.size());
    uint32_t flags = 0, word = 0;
    int32_t pan = 0;
    float width = 0;
    std::memcpy(&flags, bytes.data() + rec + 48, 4);
    std::memcpy(&word, bytes.data() + rec + 164, 4);
    std::memcpy(&pan, bytes.data() + rec + 168, 4);
    std::memcpy(&width, bytes.data() + rec + 172, 4);
    EXPECT_EQ(flags & 0x18040000u, c.flags);
    EXPECT_EQ(word & 0x2u, c.flags1);
    EXPECT_EQ(pan, c.pan);
    EXPECT_EQ(width, c.width);

    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    const PlayListEntry* back = ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ple_Flags & 0x18040000u, c.flags);
    EXPECT_EQ(back->ple_Flags1 & 0x2u, c.flags1);
    EXPECT_EQ(back->ple_Pan, c.pan);
    EXPECT_EQ(back->ple_Width, c.width);
    Close(b);

    // The same file as an older save wrote it, then with values out of range.
    struct Patch {
      const char* name;
      int32_t pan;
      uint32_t width;
      int32_t wantPan;
      float wantWidth;
    };
    const Patch patches[] = {{"zeros", 0, 0, 0, 0.0f},
                             {"beyond the range", 99999, 0x7FC00000u /* NaN */, 32768, 0.0f},
                             {"below the range", -70000, 0xC0000000u /* -2.0 */, -32768, -1.0f}};
    for (const Patch& p : patches) {
      SCOPED_TRACE(p.name);
      std::string patched = bytes;
      std::memset(patched.data() + rec + 164, 0, 4);
      std::memcpy(patched.data() + rec + 168, &p.pan, 4);
      std::memcpy(patched.data() + rec + 172, &p.width, 4);
      const std::string older = TmpPath("older.VIP");
      {
        std::ofstream f(older, std::ios::binary);
        f.write(patched.data(), static_cast<std::streamsize>(patched.size()));
      }
      ProjektInfo* d = Track(ReadProjektFile(older, false, nullptr, 0, -1, &opt));
      ASSERT_NE(d, nullptr);
      const PlayListEntry* loaded = ListFirstAs<PlayListEntry>(&GetTrack(d, 1)->si_Objects);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->ple_Flags1 & 0x2u, 0u);
      EXPECT_EQ(loaded->ple_Pan, p.wantPan);
      EXPECT_EQ(loaded->ple_Width, p.wantWidth);
      Close(d);
    }
    Close(a);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// A track's pan is kept by the save, as the static value of its pan
// envelope at 76 of its record; an older save holds 0 there (centred), and
// a value no control sets is held to the mixer's range.
TEST_F(BindingTest, ATracksPanComesBackWithTheProject) {
  const struct Case {
    const char* name;
    int32_t pan, stored, loaded;  // stored: patched into the file when not equal to pan
  } cases[] = {
      {"left", -16384, -16384, -16384}, {"hard right", 32768, 32768, 32768}, {"centre", 0, 0, 0},
      {"an older save", 20000, 0, 0},   {"beyond the range", 0, 99999, 32768}, {"below it", 0, -70000, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* a = MakeArrangement();
    GetTrack(a, 0)->si_MixSettings.pan = c.pan;
    const std::string path = TmpPath("pan.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    std::string bytes = Slurp(path);
    const size_t trci = bytes.find("trci");
    ASSERT_NE(trci, std::string::npos);
    int32_t word = 0;
    std::memcpy(&word, bytes.data() + trci + 8 + 76, 4);
    EXPECT_EQ(word, c.pan);
    if (c.stored != c.pan) {
      std::memcpy(bytes.data() + trci + 8 + 76, &c.stored, 4);
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetTrack(b, 0)->si_MixSettings.pan, c.loaded);
    Close(b);
    Close(a);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// Each track's kind (stereo, mono, left, right) is kept by the save and
// the reader makes the track so: a stereo object stays on a stereo track
// (the drag checks the kinds). An older save holds 0 there and its tracks
// are made as a new arrangement's are.
TEST_F(BindingTest, ATracksKindComesBackWithTheProject) {
  const struct Case {
    const char* name;
    uint32_t kinds[2];
  } cases[] = {
      {"mono and stereo", {kSiMonoTrack, kSiStereo}},
      {"left and right", {kSiLeftTrack, kSiRightTrack}},
      {"stereo and mono", {kSiStereo, kSiMonoTrack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* a = MakeArrangement();
    for (int i = 0; i < 2; ++i) {
      SampleInfo* t = GetTrack(a, i);
      t->si_Flags = (t->si_Flags & ~kTrackKindFlags) | c.kinds[i];
    }
    const std::string path = TmpPath("kinds.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(GetTrack(b, i)->si_Flags & kTrackKindFlags, c.kinds[i]);
      EXPECT_EQ(GetTrack(b, i)->si_Channels, c.kinds[i] == kSiStereo ? 2 : 1);
    }
    Close(b);
    // As an older save wrote it: the tracks as a new arrangement makes them.
    std::string bytes = Slurp(path);
    for (size_t at = bytes.find("trci"); at != std::string::npos; at = bytes.find("trci", at + 4)) {
      std::memset(bytes.data() + at + 8 + 92, 0, 4);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ProjektInfo* fresh = Track(Arrangement("fresh", 2));
    ProjektInfo* older = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(older, nullptr);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(GetTrack(older, i)->si_Flags & kTrackKindFlags, GetTrack(fresh, i)->si_Flags & kTrackKindFlags);
    }
    Close(older);
    Close(fresh);
    Close(a);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// The master faders' gains are kept by the save as floats in the project
// record (504 left, 508 right) and come back with the arrangement, and with
// a mixer set-up loaded into another. Words that hold no gain play at unity.
TEST_F(BindingTest, TheMasterGainsComeBackWithTheArrangementAndItsSetUp) {
  const auto bitsOf = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  ProjektInfo* a = MakeArrangement();
  MasterMixState* ms = GetMasterMixState(a, true);
  ASSERT_NE(ms, nullptr);
  ms->volumeFactor[0] = 1.41253757f;  // +3 dB
  ms->volumeFactor[1] = 0.5f;
  const std::string path = TmpPath("gains.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  {
    const ProjectReadResult stored = LoadProjectFile(path);
    ASSERT_TRUE(stored.ok);
    EXPECT_EQ(stored.doc.info.U32(504), bitsOf(1.41253757f));
    EXPECT_EQ(stored.doc.info.U32(508), bitsOf(0.5f));
  }
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(GetMasterMixState(b, false), nullptr);
  EXPECT_EQ(GetMasterMixState(b, false)->volumeFactor[0], 1.41253757f);
  EXPECT_EQ(GetMasterMixState(b, false)->volumeFactor[1], 0.5f);
  Close(b);

  // A set-up of the arrangement brings its master gains into another.
  const std::string mix = TmpPath("gains.MIX");
  ASSERT_TRUE(projectfile::WriteMixerSetupFile(a, mix, false, nullptr));
  ProjektInfo* other = Track(Arrangement("other", 2));
  ASSERT_TRUE(ReadMixerSetupFile(other, mix, nullptr));
  ASSERT_NE(GetMasterMixState(other, false), nullptr);
  EXPECT_EQ(GetMasterMixState(other, false)->volumeFactor[0], 1.41253757f);
  EXPECT_EQ(GetMasterMixState(other, false)->volumeFactor[1], 0.5f);
  Close(other);

  // Both master faders at "off" come back off, not at unity as a file that
  // kept no gains does.
  ms->volumeFactor[0] = ms->volumeFactor[1] = 0.0f;
  const std::string off = TmpPath("gains-off.VIP");
  ASSERT_EQ(WriteProjektFile(a, off, false, 0, nullptr), 1);
  ProjektInfo* silent = Track(ReadProjektFile(off, false, nullptr, 0, -1, &opt));
  ASSERT_NE(silent, nullptr);
  ASSERT_NE(GetMasterMixState(silent, false), nullptr);
  EXPECT_EQ(GetMasterMixState(silent, false)->volumeFactor[0], 0.0f);
  EXPECT_EQ(GetMasterMixState(silent, false)->volumeFactor[1], 0.0f);
  Close(silent);

  // Hand-written words: what holds a gain is taken, the rest plays at unity.
  const struct Case {
    const char* name;
    uint32_t words[2];
    float gains[2];
  } cases[] = {
      {"both words empty, as earlier saves left them", {0, 0}, {1.0f, 1.0f}},
      {"one master fader off", {0, bitsOf(0.25f)}, {0.0f, 0.25f}},
      {"not a number and infinite", {0x7FC00000u, 0x7F800000u}, {1.0f, 1.0f}},
      {"negative and above +60 dB", {bitsOf(-0.5f), bitsOf(2000.0f)}, {1.0f, 1.0f}},
      {"normalised far up", {bitsOf(100.0f), bitsOf(2.0f)}, {100.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectReadResult file = LoadProjectFile(path);
    ASSERT_TRUE(file.ok);
    file.doc.info.SetU32(504, c.words[0]);
    file.doc.info.SetU32(508, c.words[1]);
    const std::string edited = TmpPath("gains-edited.VIP");
    ASSERT_TRUE(SaveProjectFile(edited, file.doc));
    ProjektInfo* e = Track(ReadProjektFile(edited, false, nullptr, 0, -1, &opt));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(GetMasterMixState(e, false), nullptr);
    EXPECT_EQ(GetMasterMixState(e, false)->volumeFactor[0], c.gains[0]);
    EXPECT_EQ(GetMasterMixState(e, false)->volumeFactor[1], c.gains[1]);
    Close(e);
  }
  Close(a);
  if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
}

// What the track dialog sets for recording is kept by the save: the
// record channel in the track's word at 648, its record name in the text
// at 358 and the arrangement's own record folder in the info's text at
// 780. An older save holds none of them and leaves what a new arrangement
// has; a record name with a folder part keeps only its file name, and a
// stored folder that cannot be used here (climbing out, not absolute) is
// not taken.
TEST_F(BindingTest, TheRecordChannelNameAndFolderComeBackWithTheProject) {
  const std::string takes = TmpPath("takes");
  std::filesystem::create_directories(takes);
  const struct Case {
    const char* name;
    int32_t mode;
    const char* recordName;
    bool ownFolder;
    // Patched into the written file when set.
    const char* storedName;
    const char* storedFolder;
    bool olderSave;
    int32_t loadedMode;
    const char* loadedName;
    bool loadedOwnFolder;
  } cases[] = {
      {"mono, a name and a folder", kInputMonoMix, "Vocal_take.HDP", true, nullptr, nullptr, false, kInputMonoMix,
       "Vocal_take.HDP", true},
      {"left, no name, the arrangement's folder", kInputLeft, "", false, nullptr, nullptr, false, kInputLeft, "", false},
      {"right on RAM", kInputRight, "Room.rap", true, nullptr, nullptr, false, kInputRight, "Room.rap", true},
      {"an older save", kInputMonoMix, "Old.HDP", false, nullptr, nullptr, true, -1, "", false},
      {"a name with folders", kInputStereo, "x.HDP", false, "../../up/evil.HDP", nullptr, false, kInputStereo,
       "evil.HDP", false},
      {"a name with a control character", kInputStereo, "x.HDP", false, "a\tb.HDP", nullptr, false, kInputStereo,
       "a_b.HDP", false},
      {"a folder that climbs out", kInputStereo, "", false, nullptr, "/tmp/../etc/", false, kInputStereo, "", false},
      {"a folder of another system", kInputStereo, "", false, nullptr, "D:\\Takes\\", false, kInputStereo, "",
       false},
      {"a relative folder", kInputStereo, "", false, nullptr, "takes/", false, kInputStereo, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* a = MakeArrangement();
    const int32_t fresh = GetTrack(a, 0)->si_InputMode;
    GetTrack(a, 0)->si_InputMode = c.mode;
    std::snprintf(GetTrack(a, 0)->si_RecordFileName, sizeof GetTrack(a, 0)->si_RecordFileName, "%s", c.recordName);
    if (c.ownFolder) periphery::SetDefaultFolder(periphery::kFolderKindRecord, a, takes);
    const std::string path = TmpPath("record.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    std::string bytes = Slurp(path);
    const size_t trci = bytes.find("trci"), info = bytes.find("PROI");
    ASSERT_NE(trci, std::string::npos);
    ASSERT_NE(info, std::string::npos);
    char* track = bytes.data() + trci + 8;
    char* folder = bytes.data() + info + 8 + 780;
    int32_t word = 0;
    std::memcpy(&word, track + 648, 4);
    EXPECT_EQ(word, c.mode);
    EXPECT_EQ(std::string(track + 358, strnlen(track + 358, 260)), c.recordName);
    EXPECT_EQ(std::string(folder, strnlen(folder, 259)), c.ownFolder ? takes + "/" : "");
    if (c.olderSave) {
      std::memset(track + 648, 0, 4);
      std::memset(track + 358, 0, 260);
    }
    if (c.storedName != nullptr) {
      std::memset(track + 358, 0, 260);
      std::memcpy(track + 358, c.storedName, std::strlen(c.storedName));
    }
    if (c.storedFolder != nullptr) std::memcpy(folder, c.storedFolder, std::strlen(c.storedFolder) + 1);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Close(a);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetTrack(b, 0)->si_InputMode, c.loadedMode < 0 ? fresh : c.loadedMode);
    EXPECT_STREQ(GetTrack(b, 0)->si_RecordFileName, c.loadedName);
    EXPECT_EQ(periphery::HasOwnRecordFolder(b), c.loadedOwnFolder);
    EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, b),
              c.loadedOwnFolder ? takes + "/" : periphery::GetProjektFolder(b));
    Close(b);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// The record and output devices of a track are kept by the save (words
// 84 and 88 of its record) and held to the devices there are when it is
// opened; a track that played into a submix bus (bit 0 of the word at 320)
// plays on the first device, as no submix bus survives a load.
TEST_F(BindingTest, ATracksDevicesComeBackHeldToTheDevicesThereAre) {
  const auto devices = [](int outputs, int inputs) {
    audio::WaveDeviceList list;
    for (int i = 0; i < outputs; ++i) list.outputs.push_back(audio::MakeNullOutput());
    for (int i = 0; i < inputs; ++i) list.inputs.push_back(audio::MakeNullInput());
    audio::SetWaveDevices(std::move(list));
  };
  const struct Case {
    const char* name;
    int32_t input, output;
    bool toSubmix;
    int outputsAtLoad, inputsAtLoad;
    int32_t loadedInput, loadedOutput;
  } cases[] = {
      {"the second input, the third output", 1, 2, false, 3, 2, 1, 2},
      {"fewer devices at the load", 1, 2, false, 2, 1, 0, 1},
      {"into a submix bus", 0, 1, true, 3, 2, 0, 0},
      {"one device of each at the load", 1, 2, false, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices(3, 2);
    ProjektInfo* a = MakeArrangement();
    SampleInfo* t = GetTrack(a, 0);
    t->si_InputDevice = c.input;
    t->si_OutputNumber = c.output;
    if (c.toSubmix) t->si_TrackFlags |= kBusToSubmix;
    const std::string path = TmpPath("devices.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    const std::string bytes = Slurp(path);
    const size_t trci = bytes.find("trci");
    ASSERT_NE(trci, std::string::npos);
    int32_t in = -1, out = -1;
    uint32_t bus = 0;
    std::memcpy(&in, bytes.data() + trci + 8 + 84, 4);
    std::memcpy(&out, bytes.data() + trci + 8 + 88, 4);
    std::memcpy(&bus, bytes.data() + trci + 8 + 320, 4);
    EXPECT_EQ(in, c.input);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ((bus & 1u) != 0, c.toSubmix);
    Close(a);
    devices(c.outputsAtLoad, c.inputsAtLoad);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetTrack(b, 0)->si_InputDevice, c.loadedInput);
    EXPECT_EQ(GetTrack(b, 0)->si_OutputNumber, c.loadedOutput);
    EXPECT_EQ(GetTrack(b, 0)->si_TrackFlags & kBusToSubmix, 0u);
    Close(b);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
  audio::SetWaveDevices({});
}

// A record folder inside the arrangement's folder moves with it: the
// arrangement and its takes copied elsewhere record into the copy's
// folder, not into the one it was saved from.
TEST_F(BindingTest, ARecordFolderInsideTheArrangementsFolderMovesWithIt) {
  const std::string from = TmpPath("from"), to = TmpPath("to");
  std::filesystem::create_directories(from + "/takes");
  std::filesystem::create_directories(to + "/takes");
  ProjektInfo* a = MakeArrangement();
  periphery::SetDefaultFolder(periphery::kFolderKindRecord, a, from + "/takes");
  ASSERT_EQ(WriteProjektFile(a, from + "/song.VIP", false, 0, nullptr), 1);
  Close(a);
  std::filesystem::copy_file(from + "/song.VIP", to + "/song.VIP");
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(to + "/song.VIP", false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindRecord, b), to + "/takes/");
  Close(b);
  if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
}

// Where a take was recorded (its original time, record track and creation
// time), the object's switches (EQ on, effects off, remix, separate gains)
// and its group are kept by the save, on the object and on the take range: the
// take manager and "move to original time" work on a reopened project as
// before. A record of an older save holds zeros there and reads as no
// take; the EQ switch of an older file stands in the second flag word and
// can be switched off for good.
TEST_F(BindingTest, AnObjectsTakeSwitchesAndGroupComeBackWithTheProject) {
  struct Case {
    const char* name;
    int64_t originalTime, created;
    int32_t recordTrack;
    uint32_t switches;
  };
  const Case cases[] = {
      {"a take of track 3 at a minute", 2646000, 1798761600, 2, 0x400},
      {"a take of the first track at 0, effects off", 0, 1, 0, 0x100},
      {"no take, remix piece with separate gains", -1, 0, -1, 0x2000000 | 0x2},
      {"past 32 bits, every switch", 0x123456789LL, 0xFFFFFFFFLL, 63, 0x2000502},
  };
  const auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  const auto u32 = [](const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  const auto i64 = [](const std::string& b, size_t at) {
    int64_t v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* a = MakeArrangement();
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
    auto* take = ListFirstAs<MarkerListEntry>(&a->pi_Ranges);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(take, nullptr);
    o->ple_OriginalTime = take->ml_OriginalTime = c.originalTime;
    o->ple_TakeCreated = take->ml_Created = c.created;
    o->ple_RecordTrack = take->ml_RecordTrack = c.recordTrack;
    o->ple_Flags1 = c.switches | 0x20000;  // 0x20000: a state of a running edit, not kept
    o->ple_Group = static_cast<uint16_t>(c.recordTrack + 2);  // a group number of its own per case
    const std::string path = TmpPath("take.VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    const std::string bytes = Slurp(path);
    const size_t objc = bytes.find("objc") + 8, rnge = bytes.find("rnge") + 8;
    ASSERT_NE(objc, std::string::npos + 8);
    ASSERT_NE(rnge, std::string::npos + 8);
    // Time and track are stored plus one: zero is none.
    const int64_t timeWord = c.originalTime < 0 ? 0 : c.originalTime + 1;
    const uint32_t trackWord = static_cast<uint32_t>(c.recordTrack + 1);
    EXPECT_EQ(i64(bytes, objc + 88), timeWord);
    EXPECT_EQ(u32(bytes, objc + 96), static_cast<uint32_t>(c.created));
    EXPECT_EQ(u32(bytes, objc + 160), trackWord);
    EXPECT_EQ(u32(bytes, objc + 164), c.switches & ~0x400u) << "the EQ switch stands at 200 alone";
    EXPECT_EQ(u32(bytes, objc + 60), static_cast<uint32_t>(c.recordTrack + 2));
    EXPECT_EQ(u32(bytes, objc + 200) & 0x400u, c.switches & 0x400u);
    EXPECT_EQ(i64(bytes, rnge + 72), timeWord);
    EXPECT_EQ(u32(bytes, rnge + 80), static_cast<uint32_t>(c.created));
    EXPECT_EQ(u32(bytes, rnge + 84), trackWord);

    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    PlayListEntry* back = ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects);
    const auto* backTake = ListFirstAs<MarkerListEntry>(&b->pi_Ranges);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(backTake, nullptr);
    EXPECT_EQ(back->ple_OriginalTime, c.originalTime);
    EXPECT_EQ(back->ple_TakeCreated, c.created);
    EXPECT_EQ(back->ple_RecordTrack, c.recordTrack);
    EXPECT_EQ(back->ple_Flags1, c.switches);
    EXPECT_EQ(back->ple_Group, c.recordTrack + 2);
    EXPECT_EQ(back->ple_Flags2 & 0x400u, 0u);
    EXPECT_EQ(backTake->ml_OriginalTime, c.originalTime);
    EXPECT_EQ(backTake->ml_Created, c.created);
    EXPECT_EQ(backTake->ml_RecordTrack, c.recordTrack);
    EXPECT_NE(backTake->ml_Flags & 0x200u, 0u);
    // Switched off after the load, the EQ stays off through the next save.
    back->ple_Flags1 &= ~0x400u;
    const std::string again = TmpPath("again.VIP");
    ASSERT_EQ(WriteProjektFile(b, again, false, 0, nullptr), 1);
    Close(b);
    ProjektInfo* e = Track(ReadProjektFile(again, false, nullptr, 0, -1, &opt));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(e, 1)->si_Objects)->ple_Flags1, c.switches & ~0x400u);
    Close(e);

    // As an older save wrote it: zeros in every take word and the switch
    // word; the EQ switch only in the second flag word.
    std::string older = bytes;
    std::memset(older.data() + objc + 60, 0, 4);
    std::memset(older.data() + objc + 88, 0, 12);
    std::memset(older.data() + objc + 160, 0, 8);
    std::memset(older.data() + rnge + 72, 0, 16);
    const uint32_t flags2 = u32(older, objc + 200) | 0x400u;
    std::memcpy(older.data() + objc + 200, &flags2, 4);
    write(TmpPath("older.VIP"), older);
    ProjektInfo* d = Track(ReadProjektFile(TmpPath("older.VIP"), false, nullptr, 0, -1, &opt));
    ASSERT_NE(d, nullptr);
    const PlayListEntry* loaded = ListFirstAs<PlayListEntry>(&GetTrack(d, 1)->si_Objects);
    const auto* loadedTake = ListFirstAs<MarkerListEntry>(&d->pi_Ranges);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loadedTake, nullptr);
    EXPECT_EQ(loaded->ple_OriginalTime, -1);
    EXPECT_EQ(loaded->ple_TakeCreated, 0);
    EXPECT_EQ(loaded->ple_RecordTrack, -1);
    EXPECT_EQ(loaded->ple_Group, 0) << "no group";
    EXPECT_EQ(loaded->ple_Flags1, 0x400u);
    EXPECT_EQ(loadedTake->ml_OriginalTime, -1);
    EXPECT_EQ(loadedTake->ml_RecordTrack, -1);
    Close(d);
    Close(a);
    if (IsValidPhysicalPI(wave_)) CloseProjekt(wave_, 0);
  }
}

// The spectral repair an object holds (its regions, and the effect switched
// on) goes where the object goes: saved with the arrangement it comes back
// on load, and a second save of the loaded project writes the same bytes;
// carried by an object file and loaded into another arrangement through the
// menu's command, the effect is there at once, switched on with its
// regions, not only after that arrangement is saved and opened again.
TEST_F(BindingTest, AnObjectsSpectralRepairGoesWhereTheObjectGoes) {
  struct Case {
    const char* what;
    int32_t id;  // the region's, so that one case cannot pass on another's
    // Takes the arrangement's object where the case carries it; the object
    // it becomes there.
    std::function<PlayListEntry*(ProjektInfo*, PlayListEntry*, const std::string&)> carry;
    std::function<void(const std::string&)> after;  // checks of its own, when given
  };
  ProjektInfo* loaded = nullptr;
  const Case cases[] = {
      {"the arrangement saved and loaded", 7,
       [&](ProjektInfo* a, PlayListEntry*, const std::string& stem) -> PlayListEntry* {
         const std::string path = TmpPath(stem + ".VIP");
         EXPECT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
         uint32_t opt = 0;
         loaded = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
         return loaded != nullptr ? ListFirstAs<PlayListEntry>(&GetTrack(loaded, 1)->si_Objects) : nullptr;
       },
       [&](const std::string& stem) {
         const std::string path = TmpPath(stem + ".VIP"), again = TmpPath(stem + "2.VIP");
         ASSERT_EQ(WriteProjektFile(loaded, again, false, 0, &path), 1);
         EXPECT_EQ(projecttest::WithoutSaveTime(Slurp(again)), projecttest::WithoutSaveTime(Slurp(path)));
       }},
      {"an object file loaded from the menu", 9,
       [&](ProjektInfo* a, PlayListEntry* o, const std::string& stem) -> PlayListEntry* {
         o->ple_Flags |= 0x1u;
         const std::string obj = TmpPath(stem + ".OBJ");
         EXPECT_TRUE(WriteObjectFile(a, obj));
         ProjektInfo* target = Track(Arrangement("target", 2));
         target->pi_RangeInfo.ri_Left = 5000;
         target->pi_RangeInfo.ri_StartChannel = 1;
         bridge_->bridge.QueueFileDialogAnswer({obj});
         EXPECT_TRUE(LoadObjectFileCommand(target));
         return ListFirstAs<PlayListEntry>(&GetTrack(target, 1)->si_Objects);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = MakeArrangement();
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
    ASSERT_NE(o, nullptr);
    auto* e = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, true, nullptr));
    ASSERT_NE(e, nullptr);
    ResizeSpectrIntContainer(e, 2);
    SpectrIntRegion region;
    region.start = 4000;
    region.end = 4600;
    region.sourceStart = 3000;
    region.sourceEnd = 3600;
    region.upperHz = 12000.0;
    region.lowerHz = 800.0;
    region.strength = 0.75f;
    region.mode = 1;
    region.id = c.id;
    WriteSpectrIntRegion(GetSpectrIntContainer(e).records + kSpectrIntRegionBytes, region);
    e->SetOn(true);
    const std::vector<uint8_t> saved = SnapshotRegionList(e);
    const std::string stem = "repair" + std::to_string(c.id);

    PlayListEntry* placed = c.carry(a, o, stem);
    ASSERT_NE(placed, nullptr);
    auto* back = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(placed, 243, false, nullptr));
    ASSERT_NE(back, nullptr) << "the object's repair effect was not loaded";
    EXPECT_TRUE(back->IsOn());
    EXPECT_EQ(SnapshotRegionList(back), saved);
    const SpectrIntRegion r = ReadSpectrIntRegion(GetSpectrIntContainer(back).records + kSpectrIntRegionBytes);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.sourceStart, 3000);
    EXPECT_EQ(r.end, 4600);
    EXPECT_DOUBLE_EQ(r.upperHz, 12000.0);
    if (c.after) c.after(stem);
  }
}

// An object's chain list that this program cannot read whole (here one
// with a chunk it does not know, as a later version may write) is played
// with the default chains meanwhile, and goes back to the file as it came:
// saved untouched it is neither dropped nor replaced by those defaults.
TEST_F(BindingTest, AnObjectsChainListThatDoesNotReadIsWrittenBackAsItCame) {
  ProjektInfo* a = MakeArrangement();
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
  ASSERT_NE(o, nullptr);
  auto* e = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, true, nullptr));
  ASSERT_NE(e, nullptr);
  e->SetOn(true);
  const std::string path = TmpPath("unread.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  ProjectReadResult file = LoadProjectFile(path);
  ASSERT_TRUE(file.ok);
  ASSERT_EQ(file.doc.tracks.at(1).objects.size(), 1u);
  std::vector<std::string>& chunks = file.doc.tracks[1].objects[0].chunks;
  auto list = std::find_if(chunks.begin(), chunks.end(), [](const std::string& c) {
    return c.size() > 12 && c.compare(0, 4, "LIST") == 0 && c.compare(8, 4, "AUFX") == 0;
  });
  ASSERT_NE(list, chunks.end()) << "the object's chains were not written";
  list->insert(12, std::string("JUNK\0\0\0\0", 8));
  PutU32(reinterpret_cast<uint8_t*>(list->data()) + 4, static_cast<uint32_t>(list->size() - 8));
  const std::string unread = *list;
  ASSERT_TRUE(SaveProjectFile(path, file.doc));

  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects), nullptr);
  const std::string again = TmpPath("unread2.VIP");
  ASSERT_EQ(WriteProjektFile(b, again, false, 0, &path), 1);
  const ProjectReadResult back = LoadProjectFile(again);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.doc.tracks.at(1).objects.size(), 1u);
  const std::vector<std::string>& kept = back.doc.tracks[1].objects[0].chunks;
  EXPECT_NE(std::find(kept.begin(), kept.end(), unread), kept.end()) << "the file's chain list was replaced";
}

// The first parameter of an effect of the track's chain (the one slot 32 of
// the track strip opens): the setting a user turns in its dialog.
struct TrackChainKnob {
  CAudioEffect* effect = nullptr;
  float minimum = 0, maximum = 0;
};
TrackChainKnob KnobOf(ProjektInfo* p, SampleInfo* t, bool create) {
  TrackChainKnob k;
  k.effect = GetTrackChainEffect(p, t, 362, create, nullptr);
  float def = 0;
  if (k.effect != nullptr && k.effect->GetParameterCount() > 0) k.effect->GetParameterRange(0, &k.minimum, &k.maximum, &def);
  return k;
}

TEST_F(BindingTest, ATracksEffectSettingsComeBackAfterSaveAndLoad) {
  struct Case {
    const char* what;
    std::function<void(ProjektInfo*, SampleInfo*)> edit;
    std::function<void(ProjektInfo*, SampleInfo*)> check;
  };
  float want = 0;  // the setting as the edited effect holds it
  const std::vector<Case> cases = {
      {"the track chain's effect setting",
       [&want](ProjektInfo* p, SampleInfo* t) {
         TrackChainKnob k = KnobOf(p, t, true);
         ASSERT_NE(k.effect, nullptr);
         ASSERT_GT(k.effect->GetParameterCount(), 0);
         const float before = k.effect->GetParameterValue(0);
         k.effect->SetParameterValue(0, before == k.maximum ? k.minimum : k.maximum);
         want = k.effect->GetParameterValue(0);
         ASSERT_NE(want, before);
       },
       [&want](ProjektInfo* p, SampleInfo* t) {
         TrackChainKnob k = KnobOf(p, t, false);
         ASSERT_NE(k.effect, nullptr) << "the track's effect chain was not loaded";
         EXPECT_FLOAT_EQ(k.effect->GetParameterValue(0), want);
       }},
      {"the track chain's effect switched off",
       [](ProjektInfo* p, SampleInfo* t) {
         TrackChainKnob k = KnobOf(p, t, true);
         ASSERT_NE(k.effect, nullptr);
         k.effect->SetOn(true);
         k.effect->SetOn(false);
       },
       [](ProjektInfo* p, SampleInfo* t) {
         TrackChainKnob k = KnobOf(p, t, false);
         ASSERT_NE(k.effect, nullptr) << "the track's effect chain was not loaded";
         EXPECT_FALSE(k.effect->IsOn());
       }},
      {"EQ band and dynamics",
       [](ProjektInfo*, SampleInfo* t) {
         t->si_MixSettings.eq.bands[1].gain = 5.5f;
         t->si_MixSettings.dynamics.Ratio = 6.0f;
       },
       [](ProjektInfo*, SampleInfo* t) {
         EXPECT_EQ(t->si_MixSettings.eq.bands[1].gain, 5.5f);
         EXPECT_EQ(t->si_MixSettings.dynamics.Ratio, 6.0f);
       }},
      {"echo",
       [](ProjektInfo*, SampleInfo* t) {
         t->si_MixSettings.echo.delayMs = 375.0f;
         t->si_MixSettings.echo.feedback = 12000;
       },
       [](ProjektInfo*, SampleInfo* t) {
         EXPECT_EQ(t->si_MixSettings.echo.delayMs, 375.0f);
         EXPECT_EQ(t->si_MixSettings.echo.feedback, 12000);
       }},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].what);
    ProjektInfo* a = MakeArrangement();
    cases[n].edit(a, GetTrack(a, 1));
    const std::string path = TmpPath("trackfx" + std::to_string(n) + ".VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    cases[n].check(b, GetTrack(b, 1));
    EXPECT_FALSE(effects::TrackHasAudioFX(GetTrack(b, 0))) << "the other track gets no chain";
    // Saved again untouched, the file is the same.
    const std::string again = TmpPath("trackfx" + std::to_string(n) + "b.VIP");
    ASSERT_EQ(WriteProjektFile(b, again, false, 0, &path), 1);
    EXPECT_EQ(projecttest::WithoutSaveTime(Slurp(again)), projecttest::WithoutSaveTime(Slurp(path)));
  }
}

// What is done to a loaded track's effect chain is what its next save
// writes: an edit of the loaded chain reaches the file and comes back; a
// track deleted after the load takes its chain with it, and the track that
// moves up into its place is saved with its own (here none), not the chain
// the deleted track's file held.
TEST_F(BindingTest, ALoadedTracksChainIsSavedAsTheUserLeftIt) {
  struct Case {
    const char* what;
    // What the user does to the loaded project.
    std::function<void(ProjektInfo*, const TrackChainKnob&)> change;
    std::function<void(ProjektInfo*)> check;  // on the project read back
  };
  float edited = 0;
  const Case cases[] = {
      {"the loaded chain edited",
       [&edited](ProjektInfo* b, const TrackChainKnob& k) {
         TrackChainKnob loaded = KnobOf(b, GetTrack(b, 0), false);
         ASSERT_NE(loaded.effect, nullptr) << "the track's effect chain was not loaded";
         const float first = loaded.effect->GetParameterValue(0);
         loaded.effect->SetParameterValue(0, k.minimum);
         edited = loaded.effect->GetParameterValue(0);
         ASSERT_NE(edited, first);
       },
       [&edited](ProjektInfo* c) {
         TrackChainKnob back = KnobOf(c, GetTrack(c, 0), false);
         ASSERT_NE(back.effect, nullptr);
         EXPECT_FLOAT_EQ(back.effect->GetParameterValue(0), edited) << "the edit of the loaded chain was lost";
       }},
      {"the track with the chain deleted",
       [](ProjektInfo* b, const TrackChainKnob&) {
         ASSERT_FALSE(effects::TrackHasAudioFX(GetTrack(b, 1)));
         b->pi_RangeInfo.ri_StartChannel = 0;
         b->pi_RangeInfo.ri_EndChannel = 0;
         ASSERT_EQ(DeleteVipRange(b, 1, kVipRipple | kVipStepErase, 0), 1);
         ASSERT_STREQ(GetTrack(b, 0)->si_TrackName, "Guitar");
         ASSERT_FALSE(effects::TrackHasAudioFX(GetTrack(b, 0)));
       },
       [](ProjektInfo* c) {
         ASSERT_STREQ(GetTrack(c, 0)->si_TrackName, "Guitar");
         EXPECT_FALSE(effects::TrackHasAudioFX(GetTrack(c, 0))) << "the deleted track's chain came back on the track after it";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = MakeArrangement();
    TrackChainKnob k = KnobOf(a, GetTrack(a, 0), true);
    ASSERT_NE(k.effect, nullptr);
    ASSERT_GT(k.effect->GetParameterCount(), 0);
    k.effect->SetParameterValue(0, k.maximum);
    const float first = k.effect->GetParameterValue(0);
    std::strcpy(GetTrack(a, 1)->si_TrackName, "Guitar");
    const std::string path = TmpPath("loadedchain" + std::to_string(n) + ".VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);

    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    TrackChainKnob loaded = KnobOf(b, GetTrack(b, 0), false);
    ASSERT_NE(loaded.effect, nullptr) << "the track's effect chain was not loaded";
    ASSERT_TRUE(effects::TrackHasAudioFX(GetTrack(b, 0)));
    EXPECT_FLOAT_EQ(loaded.effect->GetParameterValue(0), first);
    c.change(b, k);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string second = TmpPath("loadedchain" + std::to_string(n++) + "b.VIP");
    ASSERT_EQ(WriteProjektFile(b, second, false, 0, &path), 1);
    EXPECT_NE(projecttest::WithoutSaveTime(Slurp(second)), projecttest::WithoutSaveTime(Slurp(path)))
        << "the change changed nothing in the file";

    ProjektInfo* back = Track(ReadProjektFile(second, false, nullptr, 0, -1, &opt));
    ASSERT_NE(back, nullptr);
    c.check(back);
  }
}

TEST_F(BindingTest, LoadRecordsOneUndoStepUnlessAskedNot) {
  ProjektInfo* a = MakeArrangement();
  const std::string path = TmpPath("undo.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pi_UndoCount, 1);
  EXPECT_EQ(b->pi_StateFlags & 0x4000000u, 0u) << "the loading mark is cleared";
  opt = kLoadNoUndo;
  ProjektInfo* c = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pi_UndoCount, 0);
}

// An arrangement opened again without its source keeps the reference: its
// object has no sample, the missing-files list holds the file, and the next
// save writes the file entry and the object's number of it, also when an
// object file with a source of its own comes in first (its file takes the
// first entry, the missing one the next).
TEST_F(BindingTest, MissingSourceKeepsItsReferenceThroughASave) {
  struct Case {
    const char* what;
    bool objectFile;
    std::vector<std::string> files;  // the entries the second save writes
    int32_t fileNumber;              // the number the missing source's object names
  } const cases[] = {
      {"saved again", false, {"take"}, 0},
      {"an object file loaded first", true, {"other", "take"}, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = MakeArrangement();
    const std::string path = TmpPath("missing" + std::to_string(n) + ".VIP");
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    // The wave project is gone when the arrangement is opened again.
    ProjektInfo* wave = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects)->ple_PI;
    ReleaseProjektFileState(a);
    opened_.clear();
    CloseProjekt(a, 0);
    if (IsValidPhysicalPI(wave)) CloseProjekt(wave, 0);
    uint32_t opt = 0;
    ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
    ASSERT_NE(b, nullptr);
    auto* o = ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_SI, nullptr);
    ASSERT_EQ(GetMissingFileList().Entries().size(), 1u);

    if (c.objectFile) {
      // An object file from another arrangement, with a source of its own.
      ProjektInfo* other = Wave("other", 5000);
      ProjektInfo* source = Track(Arrangement("source", 2, 44100, 50000));
      SetActiveProject(other);
      PlayListEntry* clip = InsertNewObject(source, 0, 0, 0, 0, 0, "clip", 0, nullptr, kFadeNoRatios, 0);
      SetActiveProject(nullptr);
      ASSERT_NE(clip, nullptr);
      clip->ple_Flags |= 0x1u;
      const std::string obj = TmpPath("other.OBJ");
      ASSERT_TRUE(WriteObjectFile(source, obj));
      opt = kLoadSecondState;
      ASSERT_NE(ReadProjektFile(obj, false, b, 0, -1, &opt), nullptr);
    }

    const std::string again = TmpPath("missing" + std::to_string(n++) + "b.VIP");
    ASSERT_EQ(WriteProjektFile(b, again, false, 0, nullptr), 1);
    const ProjectReadResult res = LoadProjectFile(again);
    ASSERT_TRUE(res.ok);
    ASSERT_EQ(res.doc.files.size(), c.files.size()) << "the missing file stays in the file list";
    for (size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(res.doc.files[i].Text(FileEntryChunk::kName, 128), c.files[i]);
    EXPECT_EQ(res.doc.tracks[1].objects.at(0).objc.I32(ObjectChunk::kFileNumber), c.fileNumber);
  }
}

TEST_F(BindingTest, UserFindsAMovedFileOrSkipsIt) {
  ProjektInfo* a = MakeArrangement();
  const std::string path = TmpPath("moved.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  ReleaseProjektFileState(a);
  opened_.clear();
  CloseProjekt(a, 0);  // its unused wave project closes with it
  // The user points at the file's new place; the program opens it there.
  const std::string moved = TmpPath("elsewhere.HDP");
  ASSERT_EQ(platform::WriteFileAtomically(moved, "x"), platform::FileResult::kOk);
  std::string opened;
  ProjektInfo* wave = nullptr;
  GetProjectFileHooks().openWave = [&](const std::string& p, int) {
    opened = p;
    wave = Wave("found", 20000);
    return wave;
  };
  bridge_->bridge.QueueRequesterAnswer(0);  // Search
  bridge_->bridge.QueueFileDialogAnswer({moved});
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(opened, moved);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(b, 1)->si_Objects)->ple_PI, wave);
  EXPECT_TRUE(AnyMessageContains(Messages(), "cannot be openend"));

  // "Skip all": the file is listed missing and no further question comes.
  GetMissingFileList().Clear();
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueRequesterAnswer(1);
  opt = 0;
  ProjektInfo* c = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(c, 1)->si_Objects)->ple_SI, nullptr);
  EXPECT_TRUE(opt & kLoadSkipAll);
  EXPECT_EQ(GetMissingFileList().Entries().size(), 1u);
}

TEST_F(BindingTest, ObjectBeyondItsSourceIsAskedAboutAndFitted) {
  ProjektInfo* a = MakeArrangement();
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
  o->ple_SourceEnd = 30000;  // the source holds 20000
  o->ple_EndZeit = o->ple_EffEndZeit = o->ple_StartZeit + 30000;
  const std::string path = TmpPath("beyond.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);

  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel: left out
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetTrack(b, 1)->si_ObjectCount, 0);
  EXPECT_TRUE(AnyMessageContains(Messages(), "Object entry is longer than the Wave project!"));

  bridge_->bridge.QueueRequesterAnswer(0);  // Continue: fitted to the source
  opt = 0;
  ProjektInfo* c = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  ASSERT_EQ(GetTrack(c, 1)->si_ObjectCount, 1);
  PlayListEntry* fitted = ListFirstAs<PlayListEntry>(&GetTrack(c, 1)->si_Objects);
  EXPECT_EQ(fitted->ple_SourceEnd, 20000);
  EXPECT_EQ(fitted->ple_EndZeit - fitted->ple_StartZeit, 20000);

  // A looping object loads as stored, without a question.
  o->ple_Flags |= 0x40;
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  bridge_->bridge.ClearQuestions();
  opt = 0;
  ProjektInfo* d = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(d, 1)->si_Objects)->ple_SourceEnd, 30000);
  EXPECT_FALSE(AnyMessageContains(Messages(), "longer than"));
}

TEST_F(BindingTest, MoreTracksThanKeptLoadsReadOnlyAndRefusesToSaveOver) {
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.header.SetI32(ProjectFileHeader::kTracks, 3);
  d.tracks.resize(3);
  for (auto& t : d.tracks) t.trci.SetDefaults();
  const std::string path = TmpPath("three.VIP");
  ASSERT_TRUE(SaveProjectFile(path, d));
  const std::string before = Slurp(path);
  uint32_t opt = 0;
  ProjektInfo* p = Track(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Mode, 2);
  EXPECT_EQ(p->pi_Flags & kPiNoWrite, kPiNoWrite);
  EXPECT_TRUE(AnyMessageContains(Messages(), "read-only"));
  EXPECT_TRUE(AnyMessageContains(Messages(), "\"restorix\" supports 2 Stereo Tracks only!"));
  EXPECT_FALSE(AnyMessageContains(Messages(), "%v"));
  EXPECT_EQ(SaveVipProjekt(p, false, 0), nullptr);
  EXPECT_EQ(Slurp(path), before);
}

TEST_F(BindingTest, SecondOpenOfALockedProjectIsReadOnlyAndTold) {
  ProjektInfo* a = MakeArrangement();
  const std::string path = TmpPath("locked.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  uint32_t opt = 0;
  std::vector<std::string> recent;
  GetProjectFileHooks().addToRecentFiles = [&](const std::string& p) { recent.push_back(p); };
  ProjektInfo* first = Track(LoadPlayListProjekt(path, true, true, &opt));
  EXPECT_EQ(recent, std::vector<std::string>{path});
  EXPECT_EQ(GetActiveProject(), first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(GetProjektLock(first), nullptr);
  EXPECT_TRUE(GetProjektLock(first)->Held());
  const std::string lockName = ProjektLockFileName(path);
  const std::string record = Slurp(lockName);
  ASSERT_EQ(record.size(), 200u);
  EXPECT_EQ(record.substr(0, 4), "QVAI");
  EXPECT_EQ(first->pi_Flags & kPiNoWrite, 0u);

  opt = 0;
  ProjektInfo* second = Track(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->pi_Flags & kPiNoWrite, kPiNoWrite);
  EXPECT_TRUE(AnyMessageContains(Messages(), "in use by another program"));
  EXPECT_EQ(SaveVipProjekt(second, false, 0), nullptr);
  ReleaseProjektFileState(second);
  EXPECT_EQ(Slurp(lockName), record) << "the first holder's lock file stays";

  // A save of the holder releases and retakes its lock.
  wave_->pi_HasFile = 1;
  ASSERT_EQ(SaveVipProjekt(first, false, 0), first);
  EXPECT_TRUE(GetProjektLock(first)->Held());
  EXPECT_EQ(Slurp(lockName), record);
  ReleaseProjektFileState(first);
  EXPECT_FALSE(platform::FileExists(lockName));
}

TEST_F(BindingTest, OlderEnvelopePointsTakeTheirIntegerValue) {
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.header.SetI32(ProjectFileHeader::kTracks, 2);
  d.tracks.resize(2);
  for (auto& t : d.tracks) t.trci.SetDefaults();
  d.tracks[0].trci.SetI32(TrackInfoChunk::kWriterVersion, 7000);
  auto chunk = [](const char* id, std::vector<int32_t> words) {
    RiffWriter w;
    std::string data(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) PutU32(reinterpret_cast<uint8_t*>(&data[i * 4]), uint32_t(words[i]));
    w.Chunk(id, data.data(), data.size());
    return w.Take();
  };
  d.tracks[0].chunks.push_back(chunk("cntr", {2, -1, 0x5, 0}));
  d.tracks[0].chunks.push_back(chunk("rubb", {64, 0, 500, 0, 2, 0x7F800000}));
  d.tracks[0].chunks.push_back(chunk("cntr", {9, -1, 0, 0}));  // no such envelope: its points are dropped
  d.tracks[0].chunks.push_back(chunk("rubb", {1, 0, 1, 0, 9, 0}));
  const std::string path = TmpPath("oldenv.VIP");
  ASSERT_TRUE(SaveProjectFile(path, d));
  // The writer stamps its own version; the file is to say it came from 7000.
  std::string bytes = Slurp(path);
  const size_t trci = bytes.find("trci");
  ASSERT_NE(trci, std::string::npos);
  PutU32(reinterpret_cast<uint8_t*>(&bytes[trci + 8 + TrackInfoChunk::kWriterVersion]), 7000);
  ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
  uint32_t opt = 0;
  ProjektInfo* p = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(p, nullptr);
  const RubberBand& env = GetTrack(p, 0)->si_Envelopes[2];
  ASSERT_EQ(env.count, 1);
  EXPECT_FLOAT_EQ(ListFirstAs<RubberListEntry>(&env.points)->value, 500.0f);
  EXPECT_EQ(env.laneFlags & 0x5u, 0x5u);
  int total = 0;
  for (int n = 0; n < 4; ++n) total += GetTrack(p, 0)->si_Envelopes[n].count;
  EXPECT_EQ(total, 1);
}

// A track's envelopes reach the file as the form gives them: per envelope a
// 100-byte "cntr" (its number, -1, its flags, 0xFFFF0000 in word 24), then
// a 24-byte "rubb" per point (64-bit position, value rounded, point word,
// envelope number, the float value).
TEST_F(BindingTest, EnvelopesAreWrittenAsTheirFixedChunks) {
  ProjektInfo* a = MakeArrangement();
  const uint32_t flags[4] = {0x300, 0x00010005, 0, 0x80000000u};
  for (int n = 0; n < 4; ++n) GetTrack(a, 0)->si_Envelopes[n].laneFlags = flags[n];
  RubberBand& env = GetTrack(a, 0)->si_Envelopes[1];
  RubberListEntry* far = CreateRubberListEntry(__FILE__, __LINE__);
  far->position = (int64_t{1} << 32) + 3;
  far->value = -2.6f;
  far->pointFlags = 0x40;
  ListAddTail(&env.points, &far->node, &env.count, kListIndexLists);
  const std::string path = TmpPath("rx-envelopes-" + std::to_string(getpid()) + ".VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  const ProjectReadResult r = LoadProjectFile(path);
  std::remove(path.c_str());
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> got;
  for (const std::string& c : r.doc.tracks[0].chunks)
    if (c.compare(0, 4, "cntr") == 0 || c.compare(0, 4, "rubb") == 0) got.push_back(c);
  auto head = [](uint32_t number, uint32_t flags) {
    return projecttest::ChunkWithWords("cntr", 100, {{0, number}, {4, 0xFFFFFFFFu}, {8, flags}, {96, 0xFFFF0000u}});
  };
  auto point = [](uint32_t low, uint32_t high, uint32_t rounded, uint32_t flags, uint32_t bits) {
    return projecttest::ChunkWithWords("rubb", 24,
                                       {{0, low}, {4, high}, {8, rounded}, {12, flags}, {16, 1}, {20, bits}});
  };
  const std::vector<std::string> want = {
      head(0, 0x300),
      head(1, 0x00010005),
      point(1000, 0, 0, 0, 0x3E800000),            // 0.25
      point(2000, 0, 1, 0, 0x3FA00000),            // 1.25
      point(3000, 0, 2, 0x20, 0x40100000),         // 2.25
      point(3, 1, 0xFFFFFFFDu, 0x40, 0xC0266666),  // -2.6 at 2^32 + 3
      head(2, 0),
      head(3, 0x80000000u),
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "chunk " << i;
}

TEST_F(BindingTest, OnlyOneAuxBusAndNoSubmixBusSurviveALoad) {
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.header.SetI32(ProjectFileHeader::kTracks, 2);
  d.tracks.resize(2);
  for (auto& t : d.tracks) {
    t.trci.SetDefaults();
    t.trci.SetU32(TrackInfoChunk::kBusFlags, 0x4);
  }
  d.tracks[0].trci.SetU32(TrackInfoChunk::kBusFlags, 0x6);
  const std::string path = TmpPath("buses.VIP");
  ASSERT_TRUE(SaveProjectFile(path, d));
  uint32_t opt = 0;
  ProjektInfo* p = Track(ReadProjektFile(path, true, nullptr, 0, -1, &opt));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetTrack(p, 0)->si_TrackFlags & 0x6u, 0x4u);
  EXPECT_EQ(GetTrack(p, 1)->si_TrackFlags & 0x6u, 0u);
  EXPECT_TRUE(AnyMessageContains(Messages(), "maximal number of 0 Submix Busses"));
  EXPECT_TRUE(AnyMessageContains(Messages(), "maximal number of 1 AUX Busses"));
}

TEST_F(BindingTest, TrackEffectFileChangesOnlyItsOwnTrack) {
  ProjektInfo* a = MakeArrangement();
  GetTrack(a, 0)->si_MixSettings.volume = 1111;
  GetTrack(a, 1)->si_MixSettings.volume = 2222;
  const std::string trk = TmpPath("one.TRK");
  ASSERT_TRUE(WriteMixerSetupFile(a, trk, false, GetTrack(a, 0)));
  EXPECT_EQ(ProbeProjectFileKind(Slurp(trk)), ProjectFileKind::kTrackFx);

  ProjektInfo* other = Track(Arrangement("other", 2));
  ASSERT_NE(GetTrack(other, 1), nullptr);
  for (int i = 0; i < 2; ++i) GetTrack(other, i)->si_MixSettings.volume = 5;
  std::strcpy(GetTrack(other, 1)->si_TrackName, "Keep");
  ASSERT_TRUE(ReadMixerSetupFile(other, trk, GetTrack(other, 1)));
  EXPECT_EQ(GetTrack(other, 0)->si_MixSettings.volume, 5);
  EXPECT_EQ(GetTrack(other, 1)->si_MixSettings.volume, 1111);
  EXPECT_STREQ(GetTrack(other, 1)->si_TrackName, "Keep");
  // A mixer set-up is refused as a track effect file and the other way round.
  EXPECT_FALSE(ReadMixerSetupFile(other, trk, nullptr));
}

TEST_F(BindingTest, TrackEffectFileBringsTheTracksEffectChainAndItIsSavedWithTheTarget) {
  ProjektInfo* a = MakeArrangement();
  TrackChainKnob k = KnobOf(a, GetTrack(a, 0), true);
  ASSERT_NE(k.effect, nullptr);
  k.effect->SetParameterValue(0, k.maximum);
  const float want = k.effect->GetParameterValue(0);
  const std::string trk = TmpPath("chain.TRK");
  ASSERT_TRUE(WriteMixerSetupFile(a, trk, false, GetTrack(a, 0)));

  ProjektInfo* other = Track(Arrangement("other", 2));
  TrackChainKnob own = KnobOf(other, GetTrack(other, 1), true);
  ASSERT_NE(own.effect, nullptr);
  own.effect->SetParameterValue(0, own.minimum);
  ASSERT_NE(own.effect->GetParameterValue(0), want);
  ASSERT_TRUE(ReadMixerSetupFile(other, trk, GetTrack(other, 1)));
  TrackChainKnob got = KnobOf(other, GetTrack(other, 1), false);
  ASSERT_NE(got.effect, nullptr);
  EXPECT_FLOAT_EQ(got.effect->GetParameterValue(0), want) << "the file's chain did not reach the track";

  const std::string path = TmpPath("other.VIP");
  ASSERT_EQ(WriteProjektFile(other, path, false, 0, nullptr), 1);
  uint32_t opt = 0;
  ProjektInfo* b = Track(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  ASSERT_NE(b, nullptr);
  TrackChainKnob back = KnobOf(b, GetTrack(b, 1), false);
  ASSERT_NE(back.effect, nullptr);
  EXPECT_FLOAT_EQ(back.effect->GetParameterValue(0), want);
  EXPECT_FALSE(effects::TrackHasAudioFX(GetTrack(b, 0)));
}

TEST_F(BindingTest, MixerSetupFromTheSameProjectMatchesReorderedTracks) {
  ProjektInfo* a = MakeArrangement();
  SampleInfo* t0 = GetTrack(a, 0);
  SampleInfo* t1 = GetTrack(a, 1);
  t0->si_CreatedWords[0] = 1;
  t1->si_CreatedWords[0] = 2;
  t0->si_CreatedWords[1] = t1->si_CreatedWords[1] = 7;
  t0->si_MixSettings.volume = 100;
  t1->si_MixSettings.volume = 200;
  const int64_t length = a->pi_Length;
  const std::string mix = TmpPath("set.MIX");
  ASSERT_TRUE(WriteMixerSetupFile(a, mix, true, nullptr));
  // The tracks change places and settings; the set-up brings each its own back.
  t0->si_CreatedWords[0] = 2;
  t1->si_CreatedWords[0] = 1;
  t0->si_MixSettings.volume = 0;
  t1->si_MixSettings.volume = 0;
  a->pi_Length = length + 5;
  ASSERT_TRUE(ReadMixerSetupFile(a, mix, nullptr));
  EXPECT_EQ(t0->si_MixSettings.volume, 200);
  EXPECT_EQ(t1->si_MixSettings.volume, 100);
  EXPECT_EQ(a->pi_Length, length + 5) << "a set-up keeps the project's length";
}

TEST_F(BindingTest, WaveProjectTakesRangesMarkersAndInfoButKeepsItsRate) {
  ProjektInfo* w = Wave("take", 1000, 48000);
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kHardDisk;
  d.hasInfo = true;
  d.info.SetI32(ProjectInfoChunk::kRate, 22050);
  d.info.SetI32(ProjectInfoChunk::kBeatsPerBar, 3);
  d.info.ApplyReadRules();
  RangeChunk r;
  r.SetI64(RangeChunk::kEnd, 50);
  r.SetText(RangeChunk::kName, 30, "Take 2");  // flags without 0x4: a take by its name
  d.ranges.push_back(r);
  StoredMarker m;
  m.crsr.SetI64(CursorChunk::kPosition, 7);
  m.crsr.SetName("Intro");
  d.markers[0].push_back(m);
  ApplyWaveProjectDocument(w, d, true);
  EXPECT_EQ(w->pi_Rate, 48000);
  EXPECT_EQ(w->pi_TimeSigNum, 3);
  ASSERT_EQ(w->pi_RangeCount, 1);
  EXPECT_TRUE(ListFirstAs<MarkerListEntry>(&w->pi_Ranges)->ml_Flags & 0x200);
  ASSERT_EQ(w->pi_MarkerCount[0], 1);
  EXPECT_STREQ(ListFirstAs<MarkerListEntry>(&w->pi_Markers[0])->ml_Name, "Intro");
  EXPECT_EQ(w->pi_Flags & kPiNoWrite, kPiNoWrite);
  EXPECT_EQ(w->pi_HasFile, 1);
}

// A small "VIP2" file: one object on the first track from a file that is
// not there, a take range and a marker.
std::string OldVip2() {
  std::string s = "WOLBVIP2";
  auto w = [&](int32_t v) {
    uint8_t b[4];
    PutU32(b, static_cast<uint32_t>(v));
    s.append(reinterpret_cast<char*>(b), 4);
  };
  auto rec = [&](size_t n, std::initializer_list<std::pair<size_t, int32_t>> words,
                 std::initializer_list<std::pair<size_t, const char*>> texts) {
    std::string r(n, '\0');
    for (auto [off, v] : words) PutU32(reinterpret_cast<uint8_t*>(r.data()) + off, static_cast<uint32_t>(v));
    for (auto [off, t] : texts) std::memcpy(r.data() + off, t, std::strlen(t));
    s += r;
  };
  for (int32_t v : {0, 0, 62, 12, 110, 0, 2, 88200, 1, 44100}) w(v);
  rec(260, {}, {{0, "/nowhere/old"}, {130, "gone.HDP"}});
  for (int t = 0; t < 2; ++t) {
    rec(62, {{0, t == 0 ? 1 : 0}, {4, 1}, {8, 30000}}, {{16, t == 0 ? "First" : "Other"}});
    if (t == 0) rec(110, {{34, 0}, {38, 500}, {42, 100}, {46, 600}}, {{0, "obj"}});
    rec(12, {{4, 16000}}, {});
  }
  w(1);
  rec(62, {{0, 10}, {4, 20}}, {{32, "Take 2"}});
  w(0);
  w(1);
  rec(50, {{0, 777}}, {{20, "M1"}});
  rec(9476, {}, {});
  return s;
}

TEST_F(BindingTest, OldBinaryProjectOpensAsALiveArrangement) {
  const std::string path = TmpPath("old.vip");
  ASSERT_EQ(platform::WriteFileAtomically(path, OldVip2()), platform::FileResult::kOk);
  uint32_t opt = 0;
  ProjektInfo* p = Track(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Mode, 2);
  EXPECT_STREQ(GetTrack(p, 0)->si_TrackName, "First");
  EXPECT_EQ(p->pi_RangeCount, 1);
  EXPECT_EQ(p->pi_MarkerCount[0], 1);
  EXPECT_EQ(p->pi_HasFile, 1);
  // An old file is never written in its own form: a save writes the RIFF form.
  ASSERT_EQ(SaveVipProjekt(p, false, 0), p);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(ProbeProjectFileKind(bytes), ProjectFileKind::kVirtual);
}

TEST_F(BindingTest, ArrangementWithoutAnySourceIsSavedOnlyWhenTheUserSaysSo) {
  ProjektInfo* a = MakeArrangement();
  const std::string path = TmpPath("nosource.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  CloseProjekt(a, 0);
  opened_.clear();
  CloseProjekt(wave_, 0);
  uint32_t opt = kLoadQuiet;
  ProjektInfo* p = Track(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(GetTrack(p, 1)->si_ObjectCount, 1);
  // The referenced file is forgotten: nothing tells where the audio is.
  GetMissingFileList().Clear();
  std::remove(path.c_str());
  bridge_->bridge.ClearQuestions();

  EXPECT_EQ(SaveVipProjekt(p, false, 0), nullptr);
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_TRUE(Messages().empty()) << "no permission to ask: nothing is asked";

  bridge_->bridge.QueueRequesterAnswer(1);  // "Cancel"
  EXPECT_EQ(SaveVipProjekt(p, true, 0), nullptr);
  EXPECT_FALSE(platform::FileExists(path));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "No physical project is loaded in VIP !\nAll file references are empty !\n\nWould you continue saving?");

  bridge_->bridge.QueueRequesterAnswer(0);  // "Continue"
  EXPECT_EQ(SaveVipProjekt(p, true, 0), p);
  EXPECT_TRUE(platform::FileExists(path));
}

TEST_F(BindingTest, ChangedRamSourceIsWrittenBeforeTheArrangement) {
  ProjektInfo* a = MakeArrangement();
  const std::string folder = TmpPath("");
  std::strcpy(a->pi_Folder, folder.c_str());
  std::strcpy(wave_->pi_Folder, folder.c_str());
  const std::string source = folder + "take";
  std::remove(source.c_str());
  wave_->pi_ChangeCount = 2;
  ASSERT_EQ(SaveVipProjekt(a, false, 0), a);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(source, bytes));
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  EXPECT_EQ(wave_->pi_HasFile, 1);
  EXPECT_EQ(wave_->pi_ChangeCount, 0);
  std::remove(source.c_str());
  std::remove((folder + "song.VIP").c_str());
}

TEST_F(BindingTest, SourceWithoutAFileStopsTheSaveUnlessTheShellSavesIt) {
  ProjektInfo* a = MakeArrangement();
  const std::string folder = TmpPath("");
  std::strcpy(a->pi_Folder, folder.c_str());
  const std::string path = folder + "song.VIP";
  std::remove(path.c_str());
  ASSERT_EQ(wave_->pi_HasFile, 0);
  EXPECT_EQ(SaveVipProjekt(a, false, 0), nullptr);
  EXPECT_FALSE(platform::FileExists(path));

  auto saved = GetShellHooks().saveProjekt;
  int shellSaves = 0;
  GetShellHooks().saveProjekt = [&](ProjektInfo* w) {
    ++shellSaves;
    w->pi_HasFile = 1;
    return 1;
  };
  EXPECT_EQ(SaveVipProjekt(a, true, 0), a);
  GetShellHooks().saveProjekt = saved;
  EXPECT_EQ(shellSaves, 1);
  EXPECT_TRUE(platform::FileExists(path));
  std::remove(path.c_str());
}

TEST_F(BindingTest, StaleTemporariesOfInterruptedSavesGoWhenAProjectSavesOrOpens) {
  const std::string folder = TmpPath("stale_saves");
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/song.VIP";
  const std::string stale = path + ".rxtmp-Q1w2E3";
  auto leaveStale = [&] {
    ASSERT_EQ(platform::WriteFileAtomically(stale, "half a project"), platform::FileResult::kOk);
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(stale.c_str(), times), 0);
  };
  ProjektInfo* a = MakeArrangement();
  leaveStale();
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  EXPECT_FALSE(platform::FileExists(stale));
  leaveStale();
  uint32_t opt = kLoadQuiet;
  ASSERT_NE(Track(LoadPlayListProjekt(path, false, false, &opt)), nullptr);
  EXPECT_FALSE(platform::FileExists(stale));
}

TEST_F(BindingTest, FileLoadedIntoAProjectIsCopiedIntoItsFolderOnce) {
  const std::string base = TmpPath("copyof");
  const std::string folder = base + "/project/", outside = base + "/outside/";
  ::mkdir(base.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  ::mkdir(outside.c_str(), 0755);
  for (const char* f : {"take.wav", "take_00.wav", "take_01.wav"}) std::remove((folder + f).c_str());
  ProjektInfo* a = Track(Arrangement("copies", 2));
  std::strcpy(a->pi_Folder, folder.c_str());
  auto write = [](const std::string& path, const std::string& bytes) {
    ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
  };
  write(outside + "take.wav", "first take");

  // Copied in under its own name; asked again, the copy is found.
  std::string path = outside + "take.wav";
  ASSERT_TRUE(FindCopyOfFile(a, &path));
  EXPECT_EQ(path, folder + "take.wav");
  EXPECT_EQ(Slurp(path), "first take");
  path = outside + "take.wav";
  ASSERT_TRUE(FindCopyOfFile(a, &path));
  EXPECT_EQ(path, folder + "take.wav");
  EXPECT_FALSE(platform::FileExists(folder + "take_00.wav"));

  // Another file of that name gets the next free number.
  write(outside + "take.wav", "second, longer take");
  path = outside + "take.wav";
  ASSERT_TRUE(FindCopyOfFile(a, &path));
  EXPECT_EQ(path, folder + "take_00.wav");
  write(outside + "take.wav", "a third take of yet another length");
  path = outside + "take.wav";
  ASSERT_TRUE(FindCopyOfFile(a, &path));
  EXPECT_EQ(path, folder + "take_01.wav");
  EXPECT_EQ(Slurp(folder + "take.wav"), "first take");

  // A file in the folder stays where it is.
  std::string inside = folder + "take_00.wav";
  ASSERT_TRUE(FindCopyOfFile(a, &inside));
  EXPECT_EQ(inside, folder + "take_00.wav");
  // An empty file is not copied.
  write(outside + "empty.wav", "");
  path = outside + "empty.wav";
  EXPECT_FALSE(FindCopyOfFile(a, &path));
  EXPECT_FALSE(platform::FileExists(folder + "empty.wav"));
}

TEST_F(BindingTest, ObjectFileCarriesSelectedObjectsBothWays) {
  ProjektInfo* a = MakeArrangement();
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
  o->ple_Flags &= ~0x1u;
  const std::string obj = TmpPath("clips.OBJ");
  std::remove(obj.c_str());
  EXPECT_FALSE(WriteObjectFile(a, obj)) << "nothing selected, nothing written";
  o->ple_Flags |= 0x1u;
  // The command asks for the name and gives it the extension.
  bridge_->bridge.QueueFileDialogAnswer({TmpPath("clips")});
  ASSERT_TRUE(SaveObjectFileCommand(a));
  ProjectReadResult file = LoadProjectFile(obj);
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.doc.kind, ProjectFileKind::kObject);
  ASSERT_EQ(file.doc.files.size(), 1u);
  EXPECT_EQ(file.doc.files[0].Text(FileEntryChunk::kName, 128), "take");
  ASSERT_EQ(file.doc.looseObjects.size(), 1u);
  // What the object keeps besides its record (here its dynamics).
  std::string dynamics(120, '\0');
  PutU32(reinterpret_cast<uint8_t*>(dynamics.data()) + 20, 7);
  RiffWriter w;
  w.Chunk("ocmp", dynamics.data(), dynamics.size());
  file.doc.looseObjects[0].chunks.push_back(w.Take());
  ASSERT_TRUE(SaveProjectFile(obj, file.doc));

  ProjektInfo* target = Track(Arrangement("target", 2));
  target->pi_RangeInfo.ri_Left = 5000;
  target->pi_RangeInfo.ri_StartChannel = 1;
  bridge_->bridge.QueueFileDialogAnswer({obj});
  ASSERT_TRUE(LoadObjectFileCommand(target));
  ASSERT_EQ(GetTrack(target, 1)->si_ObjectCount, 1);
  auto* placed = ListFirstAs<PlayListEntry>(&GetTrack(target, 1)->si_Objects);
  EXPECT_EQ(placed->ple_StartZeit, 5000);
  EXPECT_EQ(placed->ple_EndZeit - placed->ple_StartZeit, 20000);
  EXPECT_EQ(placed->ple_PI, wave_);
  EXPECT_EQ(placed->ple_Flags & 0x1u, 0u);

  // The arrangement's next save writes the object with what it kept.
  const std::string saved = TmpPath("target.VIP");
  ASSERT_EQ(WriteProjektFile(target, saved, false, 0, nullptr), 1);
  const ProjectReadResult back = LoadProjectFile(saved);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.doc.tracks[1].objects.size(), 1u);
  ASSERT_EQ(back.doc.tracks[1].objects[0].chunks.size(), 1u);
  EXPECT_EQ(back.doc.tracks[1].objects[0].chunks[0].substr(0, 4), "ocmp");

  // An object file reaching beyond its source asks, as an arrangement does.
  file.doc.looseObjects[0].objc.SetI32(ObjectChunk::kSourceEnd, 30000);
  file.doc.looseObjects[0].objc.SetI64(ObjectChunk::kEnd, file.doc.looseObjects[0].objc.I64(ObjectChunk::kStart) + 30000);
  ASSERT_TRUE(SaveProjectFile(obj, file.doc));
  bridge_->bridge.QueueFileDialogAnswer({obj});
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel: left out
  ASSERT_TRUE(LoadObjectFileCommand(target));
  EXPECT_EQ(GetTrack(target, 1)->si_ObjectCount, 1);
  EXPECT_TRUE(AnyMessageContains(Messages(), "Object entry is longer than the Wave project!"));
  // A cancelled dialog does nothing.
  EXPECT_FALSE(LoadObjectFileCommand(target));
}

// The groups of an object file become groups of their own in the
// arrangement it is loaded into: members of one stored group stay together,
// two stored groups stay apart, and none joins a group the arrangement
// already has.
TEST_F(BindingTest, AnObjectFilesGroupsBecomeGroupsOfTheirOwn) {
  ProjektInfo* a = MakeArrangement();
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, 1)->si_Objects);
  o->ple_Flags |= 0x1u;
  const std::string obj = TmpPath("groups.OBJ");
  ASSERT_TRUE(WriteObjectFile(a, obj));
  ProjectReadResult file = LoadProjectFile(obj);
  ASSERT_TRUE(file.ok);
  ASSERT_EQ(file.doc.looseObjects.size(), 1u);
  const StoredObject one = file.doc.looseObjects[0];
  file.doc.looseObjects.assign(3, one);
  const uint32_t stored[] = {1, 1, 2};
  for (size_t i = 0; i < 3; ++i) file.doc.looseObjects[i].objc.SetU32(ObjectChunk::kGroup, stored[i]);
  ASSERT_TRUE(SaveProjectFile(obj, file.doc));

  ProjektInfo* target = Track(Arrangement("target", 2));
  SetActiveProject(wave_);
  PlayListEntry* own = InsertNewObject(target, 100000, 0, 0, 0, 0, "own", 0, nullptr, kFadeNoRatios, 0);
  SetActiveProject(nullptr);
  ASSERT_NE(own, nullptr);
  own->ple_Group = 1;
  target->pi_RangeInfo.ri_StartChannel = 1;
  bridge_->bridge.QueueFileDialogAnswer({obj});
  ASSERT_TRUE(LoadObjectFileCommand(target));
  std::vector<uint16_t> groups;
  for (int t = 0; t < 2; ++t) {
    for (const PlayListEntry* p = ListFirstAs<PlayListEntry>(&GetTrack(target, t)->si_Objects); p; p = ListNextAs(p)) {
      if (p != own) groups.push_back(p->ple_Group);
    }
  }
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], groups[1]) << "one stored group stays one";
  EXPECT_NE(groups[0], groups[2]) << "two stored groups stay two";
  for (uint16_t g : groups) {
    EXPECT_NE(g, 0);
    EXPECT_NE(g, 1) << "no loaded object joins the arrangement's own group";
  }
  EXPECT_EQ(own->ple_Group, 1);
}

TEST_F(BindingTest, MixerCommandsAskForTheFileAndGiveItsExtension) {
  ProjektInfo* a = MakeArrangement();
  for (int i = 0; i < 2; ++i) GetTrack(a, i)->si_MixSettings.volume = 3333;
  const std::string mix = TmpPath("desk.MIX");
  std::remove(mix.c_str());
  bridge_->bridge.QueueFileDialogAnswer({TmpPath("desk")});
  ASSERT_TRUE(SaveMixerSetupFile(a, false, nullptr));
  EXPECT_EQ(ProbeProjectFileKind(Slurp(mix)), ProjectFileKind::kMixer);

  ProjektInfo* other = Track(Arrangement("other", 2, 44100, 777));
  bridge_->bridge.QueueFileDialogAnswer({mix});
  EXPECT_TRUE(LoadMixerSetupFile(other, nullptr));
  EXPECT_EQ(GetTrack(other, 1)->si_MixSettings.volume, 3333);
  EXPECT_EQ(other->pi_Length, 777) << "a set-up leaves the length";
  // Cancelled, nothing is written or read.
  EXPECT_FALSE(SaveMixerSetupFile(a, false, nullptr));
  GetTrack(other, 1)->si_MixSettings.volume = 1;
  EXPECT_TRUE(LoadMixerSetupFile(other, nullptr));
  EXPECT_EQ(GetTrack(other, 1)->si_MixSettings.volume, 1);
}

// A set-up saved onto a disk that fills up (at once or after a short write)
// fails with the write error shown, and the file saved before stays whole.
TEST_F(BindingTest, MixerSetupSavedOntoAFullDiskSaysSoAndKeepsTheOldFile) {
  ProjektInfo* a = MakeArrangement();
  const std::string mix = TmpPath("full.MIX");
  bridge_->bridge.QueueFileDialogAnswer({mix});
  ASSERT_TRUE(SaveMixerSetupFile(a, false, nullptr));
  const std::string before = Slurp(mix);
  ASSERT_FALSE(before.empty());
  GetTrack(a, 0)->si_MixSettings.volume = 1234;  // the save would change the file
  const auto WriteErrorsShown = [this] {
    const std::vector<std::string> m = Messages();
    return size_t(std::count(m.begin(), m.end(), "Error occurred while writing data!"));
  };
  for (const FullDisk& c : kFullDisks) {
    SCOPED_TRACE(::testing::Message() << c.passing << " writes pass" << (c.shortWrite ? ", then a short one" : ""));
    const size_t shown = WriteErrorsShown();
    bridge_->bridge.QueueFileDialogAnswer({mix});
    {
      platform::ScopedWriteFault full(c.passing, c.shortWrite);
      EXPECT_FALSE(SaveMixerSetupFile(a, false, nullptr));
      EXPECT_GE(platform::WriteFaultsHit(), 1);
    }
    EXPECT_EQ(WriteErrorsShown(), shown + 1);
    EXPECT_TRUE(Slurp(mix) == before);
  }
  // Cancelled, nothing is said.
  const size_t shown = WriteErrorsShown();
  EXPECT_FALSE(SaveMixerSetupFile(a, false, nullptr));
  EXPECT_EQ(WriteErrorsShown(), shown);
}

TEST(MatchMergedTracks, IdentityOrOrder) {
  struct Case {
    std::vector<TrackIdentity> stored, open;
    bool same;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {{{{1, 0}}, {{2, 0}}}, {{{2, 0}}, {{1, 0}}}, true, {1, 0}},
      {{{{1, 0}}, {{2, 0}}}, {{{2, 0}}, {{1, 0}}}, false, {0, 1}},
      // An identity no track has takes the next free track in order.
      {{{{9, 9}}, {{1, 0}}}, {{{1, 0}}, {{3, 0}}}, true, {1, 0}},
      // More stored tracks than open ones: the rest go nowhere.
      {{{{1, 0}}, {{2, 0}}, {{3, 0}}}, {{{1, 0}}}, true, {0, -1, -1}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(MatchMergedTracks(cases[i].stored, cases[i].open, cases[i].same), cases[i].expected) << "case " << i;
  }
}

}  // namespace
}  // namespace rx::projectfile

namespace rx::projectfile {
namespace {

// A save after Save As goes to the file the arrangement now is: a new
// arrangement saved as "a.VIP" and saved again was written to "a.VIP.VIP",
// and one loaded from a file and saved as another went on saving into the
// file it came from, each time leaving the user's file as it was.
TEST_F(BindingTest, ASaveAfterSaveAsWritesTheFileSavedAs) {
  struct Case {
    const char* name;
    bool loaded;
  };
  for (const Case c : {Case{"new arrangement", false}, Case{"loaded arrangement", true}}) {
    SCOPED_TRACE(c.name);
    const std::string first = TmpPath("first.VIP"), saved = TmpPath("saved-as.VIP");
    std::remove(first.c_str());
    std::remove(saved.c_str());
    std::remove((saved + ".VIP").c_str());
    ProjektInfo* p = MakeArrangement();
    // The source counts as a file of its own, as an imported one is.
    wave_->pi_HasFile = 1;
    wave_->pi_ChangeCount = 0;
    if (c.loaded) {
      ASSERT_EQ(WriteProjektFile(p, first, false, 0, nullptr), 1);
      CloseProjekt(p, 0);
      opened_.clear();
      uint32_t opt = kLoadQuiet;
      p = Track(LoadPlayListProjekt(first, false, false, &opt));
      ASSERT_NE(p, nullptr);
    }
    // Save As, as the document does it: the file written, then the name.
    ASSERT_EQ(WriteProjektFile(p, saved, false, 0, nullptr), 1);
    std::snprintf(p->pi_Folder, sizeof p->pi_Folder, "%s", (std::filesystem::path(saved).parent_path().string() + "/").c_str());
    std::snprintf(p->pi_Name, sizeof p->pi_Name, "%s", "saved-as.VIP");
    MoveVipProjektFile(p, saved);
    std::string firstBefore;
    if (c.loaded) {
      ASSERT_TRUE(platform::ReadWholeFile(first, firstBefore));
    }
    std::snprintf(GetTrack(p, 0)->si_TrackName, sizeof GetTrack(p, 0)->si_TrackName, "%s", "after save as");
    ASSERT_EQ(SaveVipProjekt(p, false, 0), p) << (Messages().empty() ? std::string() : Messages().back());
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(saved, bytes));
    EXPECT_NE(bytes.find("after save as"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(saved + ".VIP"));
    if (c.loaded) {
      std::string firstAfter;
      ASSERT_TRUE(platform::ReadWholeFile(first, firstAfter));
      EXPECT_EQ(firstAfter, firstBefore) << "the file it came from was written";
    }
    CloseProjekt(p, 0);
    opened_.clear();
  }
}

}  // namespace
}  // namespace rx::projectfile
