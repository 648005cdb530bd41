// View mappings, crossfades and overview values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/project/crossfade.h"
#include "engine/project/overview.h"
#include "engine/project/viewmap.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

// The pane spans rows 10 to 210 and shows the 16-bit value range over positions s to e. Fields not
// set here start at zero.
ViewMapping Pane(int x0, int w, int64_t s, int64_t e) {
  ViewMapping m{};
  m.vm_X0 = x0;
  m.vm_Y0 = 10;
  m.vm_Width = w;
  m.vm_Height = 200;
  m.vm_ValueTop = 32767.0f;
  m.vm_ValueBottom = -32768.0f;
  m.vm_First = s;
  m.vm_Last = e;
  return m;
}

TEST(ViewMapping, PixelsAndPositionsConvertBothWaysAndClampAtTheEdges) {
  // 44100 positions over 1000 pixels are 44.1 a pixel, so 10 pixels cover 441 positions.
  const ViewMapping m = Pane(0, 1000, 0, 44100);
  EXPECT_EQ(PixelsToLength(&m, 10), 441);
  EXPECT_EQ(LengthToPixels(&m, 441), 10);
  EXPECT_EQ(PositionToPixel(&m, 22050), 500);
  // Here both origins differ from zero: position 1000 is pixel 50, and 45100 is 50 + 1000 = 1050.
  // Anything outside is held to those ends, and the inset of 4 pulls the right end in to 1046.
  const ViewMapping o = Pane(50, 1000, 1000, 45100);
  EXPECT_EQ(PositionToPixel(&o, 1000), 50);
  EXPECT_EQ(PositionToPixel(&o, 45100), 1050);
  EXPECT_EQ(PositionToPixel(&o, 45101), 1050);
  EXPECT_EQ(PixelToPosition(&o, -20), 1000);
  EXPECT_EQ(PixelToPosition(&o, 5000), 45100);
  EXPECT_EQ(PositionToPixelInset(&o, 45101, 4), 1046);
}

TEST(ViewMapping, ValuesMapToTheNearerEdgeAndAFlatPaneDrawsAtItsBottom) {
  ViewMapping m = Pane(0, 100, 0, 100);
  EXPECT_EQ(ValueToPixelY(&m, 32767.0f), 10);
  EXPECT_EQ(ValueToPixelY(&m, -32768.0f), 210);
  EXPECT_EQ(ValueToPixelY(&m, 40000.0f), 10);
  EXPECT_EQ(ValueToPixelY(&m, -40000.0f), 210);
  EXPECT_FLOAT_EQ(PixelYToValue(&m, 10), 32767.0f);
  EXPECT_FLOAT_EQ(PixelYToValue(&m, 500), -32768.0f);
  EXPECT_EQ(ValueToPixelYHalf(&m, -32768.0f, 1), 210);
  // Equal top and bottom leave a value span of zero, which nothing can be divided by; the answer
  // is then the bottom row, 10 + 200 = 210.
  m.vm_ValueBottom = m.vm_ValueTop;
  EXPECT_EQ(ValueToPixelY(&m, 0.0f), 210);
}

// A RAM sample of a wave project filled with values.
SampleInfo* Filled(ProjektInfo* p, const std::vector<float>& values) {
  // Only the project's first sample is filled, from position 0 on, one value per write, so stereo
  // data is passed interleaved.
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  VPointer* w = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  for (float v : values) WriteVPointerSample(w, v);
  FreeVPointer(w, __FILE__, __LINE__);
  return s;
}

std::vector<float> Read(SampleInfo* s, int64_t at, int n) {
  std::vector<float> out;
  VPointer* r = CreateVPointerAuto(s, at, 0, __FILE__, __LINE__, 0);
  for (int i = 0; i < n; ++i) out.push_back(ReadVPointerSample(r));
  FreeVPointer(r, __FILE__, __LINE__);
  return out;
}

// One pane (x 40..440): the first track lies outside the pane's run of
// tracks and keeps a rectangle of no height on the pane's top row; the
// second is folded and still carries an old lane rectangle; the lanes
// 10..60 and 60..110 of the two shown tracks lie under both.
TEST(ViewMapping, ThePointFindsTheLaneAtItsEdgesAndNeverATrackWithoutOne) {
  ProjektInfo project{};
  ListInit(&project.pi_Samples, &project.pi_Mode);
  project.pi_Displays = 1;
  // Sized once and never grown: the list links nodes inside these elements and the checks compare
  // addresses of their mappings, so a reallocation would break both.
  std::vector<SampleInfo> tracks(4);
  const int32_t tops[] = {10, 10, 10, 60};
  const int32_t heights[] = {0, 50, 50, 50};
  for (size_t i = 0; i < tracks.size(); ++i) {
    ViewMapping& v = tracks[i].si_Views[0];
    v = Pane(40, 400, 0, 1000);
    v.vm_Y0 = tops[i];
    v.vm_Height = heights[i];
    ListAddTail(&project.pi_Samples, &tracks[i].node, &project.pi_Mode, kListIndexLists);
  }
  // Has to follow the loop, which overwrites the whole mapping. Tracks 1 and 2 have the same
  // rectangle, and this state alone tells them apart.
  tracks[1].si_Views[0].vm_LaneState = -2;
  struct Case {
    int32_t x, y;
    int track;
  };
  // All four edges count as inside: x 40 and 440 hit, 39 and 441 miss. Row 60 is shared by tracks
  // 2 and 3 and goes to the earlier one. Row 10 touches the rectangles of tracks 0, 1 and 2, of
  // which only 2 has a lane to find.
  const Case cases[] = {
      {39, 30, -1}, {40, 30, 2},  {440, 30, 2}, {441, 30, -1}, {100, 9, -1},
      {100, 10, 2}, {40, 10, 2},  {100, 60, 2}, {100, 61, 3},  {100, 110, 3}, {100, 111, -1},
  };
  for (const Case& c : cases) {
    int pane = -1, track = -1;
    const ViewMapping* m = FindPaneMappingAt(&project, c.x, c.y, &pane, &track);
    EXPECT_EQ(TrackIndexAt(&project, c.x, c.y), c.track) << c.x << "," << c.y;
    EXPECT_EQ(m != nullptr ? track : -1, c.track) << c.x << "," << c.y;
    if (m != nullptr) {
      EXPECT_EQ(m, &tracks[static_cast<size_t>(track)].si_Views[0]) << c.x << "," << c.y;
      EXPECT_EQ(pane, 0);
    }
  }
}

// Value i of n keeps the target's weight 1 - i/n and the source gets the rest. With n = 4 from
// position 2, a target of 1000 over a silent source becomes 1000, 750, 500, 250 at positions 2 to
// 5; position 6 is past the range and stays 1000.
TEST_F(ProjectTest, SixteenBitCrossfadeWeighsTheTargetOneThreeQuartersHalfQuarter) {
  ProjektInfo* a = Wave("a.rap", 8);
  ProjektInfo* b = Wave("b.rap", 8);
  SampleInfo* source = Filled(a, std::vector<float>(8, 0.0f));
  SampleInfo* target = Filled(b, std::vector<float>(8, 1000.0f));
  // The crossfade needs this flag set; with 0 it returns 0 instead of the count.
  ProcessRunFlag = 1;
  EXPECT_EQ(CrossfadeIntoSample(source, target, 2, 4), 4);
  EXPECT_EQ(Read(target, 0, 8), (std::vector<float>{1000, 1000, 1000, 750, 500, 250, 1000, 1000}));
  // A count of one keeps the target value; a cancelled run writes nothing.
  EXPECT_EQ(CrossfadeIntoSample(source, target, 0, 1), 1);
  EXPECT_EQ(Read(target, 0, 1)[0], 1000.0f);
  ProcessRunFlag = 0;
  EXPECT_EQ(CrossfadeIntoSample(source, target, 0, 4), 0);
  EXPECT_EQ(Read(target, 0, 1)[0], 1000.0f);
}

struct OverviewCase {
  const char* what;
  int bits;
  int channels;
  std::vector<float> block;  // repeated to fill `values`
  // Counts the values of both channels, so 256 in stereo are 128 frames.
  int values;
  std::vector<float> expected;  // from overview value `readAt` on; -1 is untouched
  // The rebuilt range in values (count -1: all of the sample).
  int64_t start = 0;
  int64_t count = -1;
  int64_t readAt = 0;
};

// GoogleTest finds this through the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const OverviewCase& c, std::ostream* os) { *os << c.what; }

class OverviewValues : public ProjectTest, public ::testing::WithParamInterface<OverviewCase> {};

TEST_P(OverviewValues, BlockPeaks) {
  const OverviewCase& c = GetParam();
  ProjektInfo* p = Wave("o.rap", c.values / c.channels, 44100, c.bits,
                        kSiRam | (c.channels == 2 ? kSiStereo : 0), c.channels);
  ASSERT_NE(p, nullptr);
  std::vector<float> data;
  while (static_cast<int>(data.size()) < c.values) {
    data.insert(data.end(), c.block.begin(), c.block.end());
  }
  data.resize(c.values);
  SampleInfo* s = Filled(p, data);
  ASSERT_NE(s->si_Peak, nullptr);
  // Clear what creation built, then rebuild.
  VPointer* z = CreateVPointerAuto(s->si_Peak, 0, kCursorWrite, __FILE__, __LINE__, 0);
  // Peaks are magnitudes, so -1 cannot come from a rebuild and marks each entry the call below
  // leaves alone.
  for (int64_t i = 0; i < s->si_Peak->si_Size; ++i) WriteVPointerSample(z, -1.0f);
  FreeVPointer(z, __FILE__, __LINE__);
  BuildPeakSample(s, c.start, c.count < 0 ? s->si_Size : c.count, 0, nullptr, 0);
  EXPECT_EQ(Read(s->si_Peak, c.readAt, static_cast<int>(c.expected.size())), c.expected) << c.what;
}

// An entry holds the largest magnitude of up to 128 frames of one channel. The rebuild from value
// 384 starts at block 384 / 128 = 3, so reading from entry 2 shows an untouched entry on either
// side of the 300. In the stereo range, values 385 to 641 are frames 192 to 320; they touch blocks
// 1 and 2, stored at entries 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, OverviewValues,
    ::testing::Values(
        OverviewCase{"8-bit -128", 8, 1, {-128.0f}, 128, {127.0f}},
        OverviewCase{"8-bit silence", 8, 1, {0.0f}, 128, {0.0f}},
        OverviewCase{"stereo pairs", 16, 2, {1000.0f, -2000.0f}, 256, {1000.0f, 2000.0f}},
        // A wave shorter than a block has its entry, as the cursors' writers give it.
        OverviewCase{"127 values give one", 16, 1, {500.0f}, 127, {500.0f}},
        OverviewCase{"one value gives one", 16, 1, {-700.0f}, 1, {700.0f}},
        OverviewCase{"63 stereo frames give a pair", 16, 2, {-90.0f, 80.0f}, 126, {90.0f, 80.0f}},
        OverviewCase{"129 values give two", 16, 1, {300.0f}, 129, {300.0f, 300.0f}},
        OverviewCase{"mono float tiny values", 32, 1, {1e-12f}, 128, {0.0f}},
        OverviewCase{"mono float", 32, 1, {-0.5f, 0.25f}, 128, {0.5f}},
        // A range shorter than a block still gives its one value.
        OverviewCase{"100 values from 384", 16, 1, {100.0f, -300.0f}, 640, {-1.0f, 300.0f, -1.0f}, 384, 100, 2},
        // A stereo range writes whole pairs, for every block it touches
        // (values 385 to 641: the blocks of frames 128 to 383).
        OverviewCase{"stereo from value 385", 16, 2, {1000.0f, -2000.0f}, 1024,
                     {-1.0f, -1.0f, 1000.0f, 2000.0f, 1000.0f, 2000.0f, -1.0f}, 385, 257, 0}));

// The tolerance covers a peak file behind its data: 420 seconds still pass, 480 do not. One newer
// than its data is fresh.
TEST(OverviewFiles, APeakFileSevenMinutesOlderIsFreshEightMinutesStale) {
  const timespec data{100000, 0};
  EXPECT_FALSE(IsOverviewTimeStale(timespec{100000 - 7 * 60, 0}, data));
  EXPECT_TRUE(IsOverviewTimeStale(timespec{100000 - 8 * 60, 0}, data));
  EXPECT_FALSE(IsOverviewTimeStale(timespec{100000 + 5, 0}, data));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

using projecttest::ProjectTest;

TEST_F(ProjectTest, PeakFileAgeAgainstTheDataFileDecidesFreshness) {
  const std::string dir = Folder();
  const std::string data = dir + "age.wav", peak = dir + "age.H0";
  for (const std::string& f : {data, peak}) {
    FILE* h = std::fopen(f.c_str(), "wb");
    ASSERT_NE(h, nullptr);
    std::fclose(h);
  }
  ProjektInfo* p = Wave("age.rap", 100);
  std::snprintf(p->pi_SampleExt, sizeof p->pi_SampleExt, ".wav");
  p->pi_FileFlags = kSiDisk;
  // Sets both files' times, since files just created would be nearly the same age: the data file
  // gets a fixed moment, the peak file the given seconds before it.
  auto age = [&](int seconds) {
    const timespec t[2] = {{1700000000 - seconds, 0}, {1700000000 - seconds, 0}};
    const timespec d[2] = {{1700000000, 0}, {1700000000, 0}};
    utimensat(AT_FDCWD, peak.c_str(), t, 0);
    utimensat(AT_FDCWD, data.c_str(), d, 0);
  };
  age(7 * 60);
  EXPECT_EQ(CheckGraphicFile(p, nullptr, dir + "age.HDP", 1), 1);
  age(8 * 60);
  EXPECT_EQ(CheckGraphicFile(p, nullptr, dir + "age.HDP", 1), 0);
  std::remove(data.c_str());
  std::remove(peak.c_str());
}

}  // namespace
}  // namespace rx
