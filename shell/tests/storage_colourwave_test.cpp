// The colour-coded waveform data our analyser makes for a wave project.
#include "shell/services/storage_colourwave.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/restoration/applause_detector.h"
#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/storage/cursor.h"
#include "engine/import/hdpload.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"
#include "shell/view/lane_drawing.h"

namespace rx {
namespace {

class ColourWave : public projecttest::ProjectTest {};

std::vector<float> Tone(double hz, int n, float amplitude) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
  return v;
}

TEST_F(ColourWave, BandsGiveTheColourAndLoudnessTheBrightness) {
  struct Case {
    const char* name;
    double hz;
    float amplitude;
    int strongest;  // 0 red, 1 green, 2 blue; -1 black
  };
  const Case cases[] = {
      {"bass", 80, 16000, 0}, {"voice", 1000, 16000, 1}, {"hiss", 9000, 16000, 2}, {"silence", 0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> v = Tone(c.hz, 2205, c.amplitude);
    const uint32_t colour = ColourOfStretch(v.data(), 2205, 44100);
    const int part[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    if (c.strongest < 0) {
      EXPECT_EQ(colour, 0u);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      if (k != c.strongest) {
        EXPECT_GT(part[c.strongest], part[k]) << k;
      }
    }
  }
  const std::vector<float> loud = Tone(1000, 2205, 16000), soft = Tone(1000, 2205, 160);
  EXPECT_GT((ColourOfStretch(loud.data(), 2205, 44100) >> 8) & 0xFF,
            (ColourOfStretch(soft.data(), 2205, 44100) >> 8) & 0xFF);
}

TEST_F(ColourWave, ProjectDataFollowsTheSampleLength) {
  ProjektInfo* p = Wave("c", 10000, 44100, 16, kSiRam, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const std::vector<float> bass = Tone(80, 10000, 12000);
  VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  for (float x : bass) WriteVPointerSample(vp, x);
  FreeVPointer(vp, __FILE__, __LINE__);

  EXPECT_EQ(GetSampleColourData(s), nullptr);
  // 0 while the data had to be made, then the number of samples that have it.
  EXPECT_EQ(EnsureColourData(p), 0);
  const SampleColourData* d = GetSampleColourData(s);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->framesPerColour, 2205);
  ASSERT_EQ(d->colours.size(), 5u);  // the last colour for the 1180 left over
  EXPECT_EQ(d->colours[1], ColourOfStretch(bass.data() + 2205, 2205, 44100));
  // Kept while it fits; made anew once dropped.
  EXPECT_EQ(EnsureColourData(p), 1);
  EXPECT_EQ(GetSampleColourData(s), d);
  FreeColourData(s);
  EXPECT_EQ(GetSampleColourData(s), nullptr);
  EXPECT_EQ(EnsureColourData(p), 0);
  ASSERT_NE(GetSampleColourData(s), nullptr);
  EXPECT_EQ(GetSampleColourData(s)->colours.size(), 5u);
  EXPECT_EQ(EnsureColourData(p), 1);
  EXPECT_EQ(EnsureColourData(nullptr), 0);
  // An arrangement has no colour data of its own.
  ProjektInfo* arr = Arrangement("a", 1, 44100, 1000);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(EnsureColourData(arr), 0);
  EXPECT_FALSE(ComputeColourData(arr, nullptr));
}

// The feed of written blocks: a colour for every full interval at its
// index, the entries not yet fed in the foreground colour, a feed past the
// array growing it by 256, a partly fed last interval stored at the finish;
// two channels are summed and floats scaled by 65536.
TEST_F(ColourWave, TheFeedStoresAColourPerIntervalWhereverTheBlockLies) {
  const uint32_t fg = static_cast<uint32_t>(GetViewColours().sampleForeground);
  const std::vector<float> tone = Tone(80, 30000, 12000);
  std::vector<int16_t> mono(tone.begin(), tone.end());
  ProjektInfo* p = Wave("feed", 10000, 44100, 16, kSiRam, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  PrepareColourData(s);
  const SampleColourData* d = GetSampleColourData(s);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->colours, std::vector<uint32_t>(5, fg)) << "10000 / 2205 + 1 entries, none computed";
  FeedColourBlock(s, mono.data(), 0, 4410);
  const auto colourOf = [&](int64_t from, int n) {
    std::vector<float> v(mono.begin() + from, mono.begin() + from + n);
    return ColourOfStretch(v.data(), n, 44100);
  };
  EXPECT_EQ(d->colours[0], colourOf(0, 2205));
  EXPECT_EQ(d->colours[1], colourOf(2205, 2205));
  EXPECT_EQ(d->colours[2], fg);
  EXPECT_TRUE(IsColourDataIncomplete(s));
  // A block at 8820 (interval 4) while the feed stood at 4410.
  FeedColourBlock(s, mono.data() + 8820, 8820, 2205);
  EXPECT_EQ(d->colours[4], colourOf(8820, 2205));
  EXPECT_EQ(d->colours[2], fg);
  // Past the array's end: it grows to the index + 256.
  FeedColourBlock(s, mono.data(), 22050, 2205);
  EXPECT_EQ(d->colours.size(), 10u + 256u);
  EXPECT_EQ(d->colours[10], colourOf(0, 2205));
  // A part of an interval stays in the analyser until the finish.
  FeedColourBlock(s, mono.data(), 4410, 1000);
  EXPECT_EQ(d->colours[2], fg);
  FinishColourData(s);
  EXPECT_EQ(d->colours[2], colourOf(0, 1000));

  ProjektInfo* st = Wave("feed2", 4410, 44100, 16, kSiRam | kSiStereo, 2);
  ProjektInfo* fl = Wave("feed3", 4410, 44100, 32, kSiRam, 1);
  ASSERT_TRUE(st && fl);
  SampleInfo* ss = ListFirstAs<SampleInfo>(&st->pi_Samples);
  SampleInfo* sf = ListFirstAs<SampleInfo>(&fl->pi_Samples);
  ASSERT_EQ(sf->si_Width, 4);
  std::vector<int16_t> pairs(2 * 2205);
  std::vector<float> floats(2205), summed(2205), scaled(2205);
  for (int i = 0; i < 2205; ++i) {
    pairs[2 * i] = mono[i];
    pairs[2 * i + 1] = static_cast<int16_t>(mono[i] / 2);
    summed[i] = static_cast<float>(mono[i] + mono[i] / 2);
    floats[i] = mono[i] / 32768.0f;
    scaled[i] = static_cast<float>(std::lrint(floats[i] * 65536.0f));
  }
  FeedColourBlock(ss, pairs.data(), 0, 2205);
  FeedColourBlock(sf, floats.data(), 0, 2205);
  EXPECT_EQ(GetSampleColourData(ss)->colours[0], ColourOfStretch(summed.data(), 2205, 44100));
  EXPECT_EQ(GetSampleColourData(sf)->colours[0], ColourOfStretch(scaled.data(), 2205, 44100));
  for (SampleInfo* x : {s, ss, sf}) FreeColourData(x);
}

// With the colour waveform on, writing a sample through a cursor feeds its
// pages: the data is there when the cursor closes, the same as one pass
// makes, for one and two channels and every width.
TEST_F(ColourWave, WritingWithTheColourWaveformOnFeedsTheData) {
  ASSERT_FALSE(IsColourWaveformOn());
  ToggleColourWaveformDisplay(nullptr);
  struct Case {
    const char* name;
    int channels, bits;
  };
  for (const Case c : {Case{"w1", 1, 16}, Case{"w2", 2, 16}, Case{"w8", 1, 8}, Case{"w8s", 2, 8}, Case{"wf", 1, 32}}) {
    SCOPED_TRACE(c.name);
    const int channels = c.channels;
    ProjektInfo* p = Wave(c.name, 30000, 44100, c.bits, channels == 1 ? kSiRam : kSiRam | kSiStereo, channels);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    ASSERT_EQ(s->si_Width, c.bits / 8);
    FreeColourData(s);
    const std::vector<float> v = Tone(1000, 30000, 9000);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite | kCursorOverview, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr);
    for (float x : v) {
      for (int k = 0; k < channels; ++k) WriteVPointerSample16(vp, x);
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    ASSERT_NE(GetSampleColourData(s), nullptr) << "nothing fed while writing";
    const std::vector<uint32_t> fed = GetSampleColourData(s)->colours;
    FreeColourData(s);
    ASSERT_TRUE(ComputeColourData(nullptr, s));
    EXPECT_EQ(fed, GetSampleColourData(s)->colours);
    FreeColourData(s);
  }
  ToggleColourWaveformDisplay(nullptr);
}

// The one pass: the change count rises, the header is saved (which writes
// the chunks), and data left incomplete is made again at the next look.
TEST_F(ColourWave, TheOnePassMarksTheProjectChangedAndIncompleteDataIsMadeAgain) {
  ProjektInfo* p = Wave("pass", 10000, 44100, 16, kSiRam, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  int saves = 0;
  auto& hooks = GetShellHooks();
  const auto oldSave = hooks.quickSaveHdProjekt;
  hooks.quickSaveHdProjekt = [&saves, p](ProjektInfo* q) { return q == p ? ++saves, 1 : 0; };
  const int32_t changes = p->pi_ChangeCount;
  ASSERT_TRUE(ComputeColourData(p, nullptr));
  EXPECT_EQ(p->pi_ChangeCount, changes + 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(EnsureColourData(p), 1);
  // A feed that was cut off after its first interval: the last entries
  // keep the foreground colour, so the next look makes the data anew. (A
  // new preparation of the same size keeps the entries made before.)
  const uint32_t made = GetSampleColourData(s)->colours[1];
  PrepareColourData(s);
  FinishColourData(s);
  EXPECT_EQ(GetSampleColourData(s)->colours[1], made);
  FreeColourData(s);
  PrepareColourData(s);
  const std::vector<int16_t> silence(2205, 0);
  FeedColourBlock(s, silence.data(), 0, 2205);
  FinishColourData(s);
  EXPECT_TRUE(IsColourDataIncomplete(s));
  EXPECT_EQ(EnsureColourData(p), 0);
  EXPECT_FALSE(IsColourDataIncomplete(s));
  EXPECT_EQ(saves, 2);
  hooks.quickSaveHdProjekt = oldSave;
  FreeColourData(s);
}

// Data is made anew only where both of its last two entries still hold
// the foreground colour (a feed cut off before them); one of them fed is
// data made to its end, whichever of the two it is.
TEST_F(ColourWave, OnlyDataWhoseLastTwoEntriesWereNeverFedIsMadeAgain) {
  ProjektInfo* p = Wave("lasttwo", 10000, 44100, 16, kSiRam, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  auto& hooks = GetShellHooks();
  const auto oldSave = hooks.quickSaveHdProjekt;
  int saves = 0;
  hooks.quickSaveHdProjekt = [&saves](ProjektInfo*) { return ++saves, 1; };
  // 10000 frames in intervals of 2205: five entries, the last one short.
  const struct Case {
    const char* what;
    std::vector<int> fed;  // the intervals fed
    bool kept;
  } cases[] = {
      {"only the last", {4}, true},
      {"all but the last", {0, 1, 2, 3}, true},
      {"only the one before the last", {3}, true},
      {"neither of the last two", {0, 1, 2}, false},
  };
  const std::vector<int16_t> silence(2205, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeColourData(s);
    PrepareColourData(s);
    for (int i : c.fed) {
      const int64_t at = int64_t{i} * 2205;
      FeedColourBlock(s, silence.data(), at, std::min<int64_t>(2205, 10000 - at));
    }
    FinishColourData(s);
    EXPECT_EQ(IsColourDataIncomplete(s), !c.kept);
    saves = 0;
    EXPECT_EQ(EnsureColourData(p), c.kept ? 1 : 0);
    EXPECT_EQ(saves, c.kept ? 0 : 1);
  }
  hooks.quickSaveHdProjekt = oldSave;
  FreeColourData(s);
}

TEST_F(ColourWave, FirstTrackObjectsCarryTheirColours) {
  ProjektInfo* wave = Wave("c", 10000, 44100, 16, kSiRam, 1);
  ProjektInfo* arr = Arrangement("a", 2, 44100, 50000);
  ASSERT_TRUE(wave && arr);
  VPointer* vp = CreateVPointerAuto(ListFirstAs<SampleInfo>(&wave->pi_Samples), 0, kCursorWrite, __FILE__, __LINE__, 0);
  for (int i = 0; i < 10000; ++i) WriteVPointerSample(vp, static_cast<float>(i % 100));
  FreeVPointer(vp, __FILE__, __LINE__);
  wave->pi_RangeInfo.ri_Left = 2000;
  wave->pi_RangeInfo.ri_Right = 9000;
  wave->pi_CurrentRangeEntry = nullptr;
  SetActiveProject(wave);
  ASSERT_NE(InsertNewObject(arr, 500, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  ASSERT_NE(InsertNewObject(arr, 500, 1, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);  // not the first track
  SetActiveProject(nullptr);
  const std::vector<ApplauseObject> objects = ApplauseObjectsOfFirstTrack(arr);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].position, 500);
  EXPECT_EQ(objects[0].sampleStart, 2000);
  EXPECT_EQ(objects[0].sampleEnd, 9000);
  EXPECT_EQ(objects[0].framesPerColour, 2205);
  EXPECT_EQ(objects[0].colours.size(), 5u);
  float v = -1.0f;
  ASSERT_TRUE(objects[0].read && objects[0].read(2037, 1, &v));
  EXPECT_EQ(v, 37.0f);
  EXPECT_TRUE(ApplauseObjectsOfFirstTrack(nullptr).empty());
}


// The colour chunks go through the program's own save and load of wave
// projects: what a user's save writes, with the bytes the format fixes.
class ColourChunkFile : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    saved_ = projectfile::GetProjectFileHooks();
    InstallColourChunkHooks();
  }
  void TearDown() override {
    projectfile::GetProjectFileHooks() = saved_;
    EditTest::TearDown();
  }
  // Index 0, 50 ms, three colours.
  static std::string Body() {
    return std::string("\0\0\0\0\x32\0\0\0\x03\0\0\0", 12) + std::string("\x33\x22\x11\0\x66\x55\x44\0\x99\x88\x77\0", 12);
  }
  static void Give(ProjektInfo* p) {
    const std::string b = Body();
    ASSERT_TRUE(ReadColourChunk(p, reinterpret_cast<const uint8_t*>(b.data()), b.size()));
  }
  static std::string FileOf(ProjektInfo* p) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(projectfile::ProjektFilePath(p), bytes));
    return bytes;
  }
  static int Count(const std::string& bytes, const std::string& what) {
    int n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  }
  projectfile::ProjectFileHooks saved_;
};

TEST_F(ColourChunkFile, AHardDiskSaveWritesTheColoursAndTheLoadTakesThemBack) {
  ProjektInfo* p = Ramp("colours.wav", 5000, true);
  ASSERT_NE(p, nullptr);
  Give(p);
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  const std::string chunk = std::string("cson\x18\0\0\0", 8) + Body();
  std::string bytes = FileOf(p);
  ASSERT_EQ(Count(bytes, chunk), 1);
  // Behind the project info, as the form orders its chunks.
  EXPECT_GT(bytes.find(chunk), bytes.find("PROI"));

  // Data that was dropped is not written, although the file it replaces had it.
  FreeColourData(ListFirstAs<SampleInfo>(&p->pi_Samples));
  p->pi_ChangeCount = 1;
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  EXPECT_EQ(Count(FileOf(p), "cson"), 0);

  // Saved again with the colours, closed and opened: the colours are back.
  Give(p);
  p->pi_ChangeCount = 1;
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  const std::string path = projectfile::ProjektFilePath(p);
  ASSERT_EQ(CloseProjekt(p, 0), 1);
  ProjektInfo* again = LoadWaveProjectFile(path, false);
  ASSERT_NE(again, nullptr);
  const SampleColourData* d = GetSampleColourData(ListFirstAs<SampleInfo>(&again->pi_Samples));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->colours, (std::vector<uint32_t>{0x112233, 0x445566, 0x778899}));
  EXPECT_EQ(d->framesPerColour, 2205);
}

// The chunk names the interval the colours were made with at every rate,
// also where the interval is no whole number of frames.
TEST_F(ColourChunkFile, TheChunkNamesTheIntervalAtEveryRate) {
  for (const int32_t rate : {44100, 22050, 11025, 8000, 96000}) {
    SCOPED_TRACE(rate);
    ProjektInfo* p = Ramp("rates", 5000);
    ASSERT_NE(p, nullptr);
    p->pi_Rate = rate;
    ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Rate = rate;
    Give(p);
    const std::vector<uint8_t> chunk = BuildColourChunk(p, 0);
    EXPECT_EQ(std::string(chunk.begin(), chunk.end()), Body());
    EXPECT_TRUE(ReadColourChunk(p, chunk.data(), chunk.size())) << "its own save is read back";
    ASSERT_EQ(CloseProjekt(p, 0), 1);
  }
}

// A sample without a rate of its own goes by the project's rate, both where
// the chunk is read (the frames per colour) and where it is written (the
// interval it names, not the interval of the moment).
TEST_F(ColourChunkFile, ASampleWithoutARateGoesByTheProjectsRate) {
  const int32_t interval = ColourIntervalMs();
  for (const auto& [rate, frames] : {std::pair{22050, 1102}, std::pair{96000, 4800}}) {
    SCOPED_TRACE(rate);
    ProjektInfo* p = Ramp("norate", 5000);
    ASSERT_NE(p, nullptr);
    p->pi_Rate = rate;
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    s->si_Rate = 0;
    Give(p);
    const SampleColourData* d = GetSampleColourData(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->framesPerColour, frames);
    SetColourIntervalMs(80);
    const std::vector<uint8_t> chunk = BuildColourChunk(p, 0);
    SetColourIntervalMs(interval);
    EXPECT_EQ(std::string(chunk.begin(), chunk.end()), Body()) << "the 50 ms the colours were made with";
    ASSERT_EQ(CloseProjekt(p, 0), 1);
  }
}

TEST_F(ColourChunkFile, ARamSaveWritesTheColoursToo) {
  ProjektInfo* p = Ramp("ram", 5000);
  ASSERT_NE(p, nullptr);
  Give(p);
  projectfile::ProjectFileDocument doc;
  std::string error;
  ASSERT_TRUE(projectfile::BuildRamProjectDocument(p, &doc, &error)) << error;
  const std::string bytes = projectfile::WriteProjectFileBytes(doc);
  EXPECT_EQ(Count(bytes, std::string("cson\x18\0\0\0", 8) + Body()), 1);
  EXPECT_EQ(Count(bytes, "cson"), 1);
}

// A chunk is read when its size is its twelve header bytes and four per
// colour it counts, no colour at all included; anything shorter or longer
// is refused.
TEST_F(ColourChunkFile, OnlyAChunkOfTheSizeItCountsIsRead) {
  ProjektInfo* p = Ramp("sizes", 5000);
  ASSERT_NE(p, nullptr);
  const std::string header0("\0\0\0\0\x32\0\0\0\0\0\0\0", 12), header1("\0\0\0\0\x32\0\0\0\x01\0\0\0", 12);
  const std::string colour("\x33\x22\x11\0", 4);
  const struct {
    const char* what;
    std::string body;
    bool read;
  } cases[] = {
      {"no colour", header0, true},
      {"a byte short of the header", header0.substr(0, 11), false},
      {"one colour", header1 + colour, true},
      {"one colour, a byte short", header1 + colour.substr(0, 3), false},
      {"one colour counted, none there", header1, false},
      {"no colour counted, one there", header0 + colour, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadColourChunk(p, reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size()), c.read);
  }
}

// The colour interval is held to 10 ms .. 10 s.
TEST(ColourInterval, IsHeldToItsBounds) {
  const int32_t kept = ColourIntervalMs();
  for (const auto& [set, held] : {std::pair{9, 10}, {10, 10}, {11, 11}, {9999, 9999}, {10000, 10000}, {10001, 10000}}) {
    SetColourIntervalMs(set);
    EXPECT_EQ(ColourIntervalMs(), held) << set;
  }
  SetColourIntervalMs(kept);
}

}  // namespace
}  // namespace rx
