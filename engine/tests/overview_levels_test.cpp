// Both overview levels of a wave, however they come about (a new track
// made like another, a rebuild over the whole wave or from a point inside
// it, an overview file found beside the project), hold one entry per
// channel for every block of 128 frames begun, each the peak of what the
// block holds: the end of a wave shorter than a block, or cut off inside
// one, is seen like the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/import/sampledata.h"
#include "engine/periphery/regroup.h"
#include "engine/project/overview.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

const int64_t kLengths[] = {0, 1, 127, 128, 129, 16385};

std::vector<int16_t> LevelValues(SampleInfo* s) {
  std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
  if (!v.empty()) {
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
  }
  return v;
}

// The level above `values` by the rule of the overview: per channel and
// block of 128 frames begun, max(largest, min(-smallest, 32767)), both
// extremes starting at 0.
std::vector<int16_t> PeaksOf(const std::vector<int16_t>& values, int ch) {
  const int64_t frames = static_cast<int64_t>(values.size()) / ch;
  std::vector<int16_t> out(static_cast<size_t>((frames + 127) / 128 * ch));
  for (size_t e = 0; e < out.size(); ++e) {
    const int64_t block = static_cast<int64_t>(e) / ch, c = static_cast<int64_t>(e) % ch;
    int hi = 0, lo = 0;
    for (int64_t f = block * 128; f < std::min(frames, block * 128 + 128); ++f) {
      hi = std::max<int>(hi, values[static_cast<size_t>(f * ch + c)]);
      lo = std::min<int>(lo, values[static_cast<size_t>(f * ch + c)]);
    }
    out[e] = static_cast<int16_t>(std::max(hi, std::min(-lo, 32767)));
  }
  return out;
}

// Values whose loudest stands last in every block, so a block measured
// short or against the wrong block shows.
void FillTrack(SampleInfo* s, int seed) {
  const int ch = s->si_Channels == 2 ? 2 : 1;
  std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
  for (size_t i = 0; i < v.size(); ++i) {
    const int64_t f = static_cast<int64_t>(i) / ch;
    v[i] = static_cast<int16_t>(f % 128 == 127 || f == static_cast<int64_t>(v.size()) / ch - 1
                                    ? 20000 + seed + static_cast<int>(i % 7) * 100
                                    : (static_cast<int>(i) * 37 + seed) % 2001 - 1000);
  }
  if (!v.empty()) {
    ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
  }
}

void Scramble(SampleInfo* level) {
  std::vector<int16_t> junk(static_cast<size_t>(level->si_Size), 12345);
  if (!junk.empty()) {
    ASSERT_TRUE(WriteSampleValues(level, 0, junk.data(), static_cast<int64_t>(junk.size()) * 2));
  }
}

void ExpectFreshLevels(SampleInfo* s, const char* what) {
  const int ch = s->si_Channels == 2 ? 2 : 1;
  ASSERT_NE(s->si_Peak, nullptr) << what;
  ASSERT_NE(s->si_Peak->si_Peak, nullptr) << what;
  const std::vector<int16_t> first = PeaksOf(LevelValues(s), ch);
  EXPECT_EQ(LevelValues(s->si_Peak), first) << what << ", first level";
  EXPECT_EQ(LevelValues(s->si_Peak->si_Peak), PeaksOf(first, ch)) << what << ", upper level";
}

class OverviewLevelsTest : public projecttest::ProjectTest {
 protected:
  ProjektInfo* Track(int64_t frames, int ch, bool disk) {
    char name[48];
    std::snprintf(name, sizeof name, "lv%d_%d_%lld.HDP", n_++, ch, static_cast<long long>(frames));
    const uint32_t storage = disk ? (kSiDisk | kSiWaveFile) : kSiRam;
    return Wave(name, frames, 44100, 16, storage | (ch == 2 ? kSiStereo : kSiMono));
  }
  int n_ = 0;
};

// A track made like another has the levels of a new project's track: the
// model's sizes, to the entries of a last block begun. Through "mono to
// stereo", which makes its second track so, the new track shows its values.
TEST_F(OverviewLevelsTest, ATrackMadeLikeAnotherHasAnEntryForEveryBlockBegun) {
  for (const bool disk : {false, true}) {
    for (const int ch : {1, 2}) {
      for (const int64_t frames : kLengths) {
        SCOPED_TRACE(testing::Message() << (disk ? "disk " : "memory ") << ch << " channels, " << frames << " frames");
        ProjektInfo* p = Track(frames, ch, disk);
        ASSERT_NE(p, nullptr);
        SampleInfo* model = GetProjektSample(p, 0);
        ASSERT_NE(model->si_Peak, nullptr);
        EXPECT_EQ(model->si_Peak->si_Size, (frames + 127) / 128 * ch);
        SampleInfo* like = nullptr;
        if (ch == 1 && frames > 0) {
          FillTrack(model, 3);
          ASSERT_EQ(periphery::MonoToStereo(p), 1);
          ASSERT_EQ(p->pi_Mode, 2);
          like = GetProjektSample(p, 1);
        } else {
          like = CreateSampleLike(p, model, 1);
        }
        ASSERT_NE(like, nullptr);
        ASSERT_NE(like->si_Peak, nullptr);
        ASSERT_NE(like->si_Peak->si_Peak, nullptr);
        EXPECT_EQ(like->si_Size, model->si_Size);
        EXPECT_EQ(like->si_Peak->si_Size, model->si_Peak->si_Size) << "first level";
        EXPECT_EQ(like->si_Peak->si_Peak->si_Size, model->si_Peak->si_Peak->si_Size) << "upper level";
        if (like != GetProjektSample(p, 1)) {
          DeleteOneSample(nullptr, like, 0, 0);
          continue;
        }
        ExpectFreshLevels(GetProjektSample(p, 1), "the doubled track");
      }
    }
  }
}

// Every way the levels are built again gives the levels of the values:
// for a wave shorter than a block, one whose end lies inside a block, and
// from a point inside the first level's blocks (as an edit from frame
// 1000 on asks).
TEST_F(OverviewLevelsTest, EveryRebuildGivesThePeaksOfEveryBlockBegun) {
  enum Path { kAllPeaks, kWholeSample, kUpperFromInside, kAllPeaksFromInside };
  const char* names[] = {"BuildAllPeaks", "BuildPeakSample and the upper level", "the upper level from frame 1000",
                         "BuildAllPeaks from frame 1000"};
  for (const int ch : {1, 2}) {
    for (const int64_t frames : kLengths) {
      for (const Path path : {kAllPeaks, kWholeSample, kUpperFromInside, kAllPeaksFromInside}) {
        if (frames == 0) continue;
        SCOPED_TRACE(testing::Message() << names[path] << ", " << ch << " channels, " << frames << " frames");
        ProjektInfo* p = Track(frames, ch, false);
        ASSERT_NE(p, nullptr);
        SampleInfo* s = GetProjektSample(p, 0);
        FillTrack(s, 11);
        Scramble(s->si_Peak->si_Peak);
        if (path != kUpperFromInside) Scramble(s->si_Peak);
        const int64_t from = std::min<int64_t>(1000, frames - 1);
        switch (path) {
          case kAllPeaks: BuildAllPeaks(p, 0, p->pi_Length); break;
          case kWholeSample:
            BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
            BuildUpperPeakLevel(s, 0, 0, 0);
            break;
          case kUpperFromInside:
            BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
            Scramble(s->si_Peak->si_Peak);
            BuildUpperPeakLevel(s, from * ch, 0, 0);
            break;
          case kAllPeaksFromInside: {
            // What lies before the rebuilt span is right already.
            BuildAllPeaks(p, 0, p->pi_Length);
            Scramble(s->si_Peak);
            Scramble(s->si_Peak->si_Peak);
            const std::vector<int16_t> fresh = PeaksOf(LevelValues(s), ch);
            const int64_t keep = from / 128 * ch;
            ASSERT_TRUE(WriteSampleValues(s->si_Peak, 0, fresh.data(), keep * 2) || keep == 0);
            const std::vector<int16_t> upper = PeaksOf(fresh, ch);
            const int64_t keepUpper = from / 16384 * ch;
            ASSERT_TRUE(keepUpper == 0 || WriteSampleValues(s->si_Peak->si_Peak, 0, upper.data(), keepUpper * 2));
            BuildAllPeaks(p, from, p->pi_Length - from);
            break;
          }
        }
        ExpectFreshLevels(s, names[path]);
      }
    }
  }
}

// A rebuild over a span that ends inside a block measures that block
// whole, so the loud value at its end is seen.
TEST_F(OverviewLevelsTest, ARebuildEndingInsideABlockMeasuresItWhole) {
  for (const int ch : {1, 2}) {
    SCOPED_TRACE(testing::Message() << ch << " channels");
    ProjektInfo* p = Track(16385, ch, false);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    FillTrack(s, 5);
    Scramble(s->si_Peak);
    BuildAllPeaks(p, 0, 1000);  // block 7 holds frames 896 to 1023
    std::vector<int16_t> got = LevelValues(s->si_Peak), want = PeaksOf(LevelValues(s), ch);
    got.resize(static_cast<size_t>(8 * ch));
    want.resize(got.size());
    EXPECT_EQ(got, want);
    EXPECT_EQ(LevelValues(s->si_Peak)[static_cast<size_t>(8 * ch)], 12345) << "a block the span does not touch";
  }
}

// An overview file beside the project is used only when it holds the
// entries of every block begun; a shorter one, the last part-filled
// block's entries missing, would show that end of the wave as silence.
TEST_F(OverviewLevelsTest, AnOverviewFileMustHoldTheLastPartFilledBlock) {
  struct Case {
    int ch;
    int64_t frames, fileBytes;
    int usable;
  };
  const Case cases[] = {
      {1, 0, 0, 1},     {1, 1, 0, 0},     {1, 1, 2, 1},     {1, 127, 2, 1},     {1, 128, 2, 1},
      {1, 129, 2, 0},   {1, 129, 4, 1},   {2, 129, 4, 0},   {2, 129, 8, 1},     {2, 1, 2, 0},
      {2, 1, 4, 1},     {1, 16385, 256, 0}, {1, 16385, 258, 1}, {2, 16385, 516, 1}, {2, 16385, 514, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ch << " channels, " << c.frames << " frames, a file of " << c.fileBytes);
    ProjektInfo* p = Track(c.frames, c.ch, false);
    ASSERT_NE(p, nullptr);
    const std::string file = Folder() + "overview" + std::to_string(n++) + ".H0";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> bytes(static_cast<size_t>(c.fileBytes), 1);
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
    EXPECT_EQ(IsOverviewFileUsable(GetProjektSample(p, 0), file), c.usable);
  }
}

}  // namespace
}  // namespace rx
