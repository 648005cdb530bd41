#include "effects/restoration/repair_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/dsp/designer_edits.h"

namespace {

constexpr float kRate = 44100.0f;

// A loaded section of 2 s stereo noise-like material; the object starts at
// 100000 in the project, its section at 100000, its source at 50000.
SpectralSampleWindow Section(int64_t frames = 88200) {
  SpectralSampleWindow w;
  w.projectStart = 100000;
  w.objectStart = 100000;
  w.timelineOrigin = 0;
  w.sourceOffset = 50000;
  w.sourceStart = 1000000;  // a source position far beyond the loaded frames
  w.frames = frames;
  w.channels = 2;
  w.working.resize(static_cast<size_t>(frames) * 2);
  for (size_t i = 0; i < w.working.size(); ++i)
    w.working[i] = 8000.0f * static_cast<float>(std::sin(0.37 * i) + 0.5 * std::sin(0.011 * i * i / 7.0));
  w.untouched = w.working;
  return w;
}

RepairRegion Region(int32_t id, int64_t left, int64_t right) {
  RepairRegion r;
  r.id = id;
  r.left = left;
  r.right = right;
  r.topHz = 8000.0;
  r.bottomHz = 200.0;
  r.fftSize = 512;
  return r;
}

// Frames of [from, to) where working differs from untouched.
int64_t Changed(const SpectralSampleWindow& w, int64_t from, int64_t to) {
  int64_t n = 0;
  for (int64_t i = from; i < to; ++i)
    if (w.working[static_cast<size_t>(2 * i)] != w.untouched[static_cast<size_t>(2 * i)]) ++n;
  return n;
}

double OfflineBound(CSpectrInt* e, int32_t id) {
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  double v = -1.0;
  if (b != nullptr && b->Data() != nullptr && b->Size() >= 8) std::memcpy(&v, b->Data(), 8);
  if (b != nullptr) b->Release();
  return v;
}

TEST(RepairRegionRecords, FixedBytesAndModeMapping) {
  SpectrIntRegion r;
  r.start = 1000;
  r.end = 5000;
  r.sourceStart = 70000;
  r.sourceEnd = 80000;
  r.upperHz = 8000.0;
  r.lowerHz = 500.0;
  r.strength = 0.5f;
  r.calculated = 1;
  r.sourceShown = 1;
  r.mode = 4;
  r.id = 3;
  r.factor = 1.0f;
  uint8_t bytes[kSpectrIntRegionBytes];
  std::memset(bytes, 0xAB, sizeof bytes);
  WriteSpectrIntRegion(bytes, r);
  const uint8_t want[kSpectrIntRegionBytes] = {
      0xe8, 0x03, 0x00, 0x00, 0x88, 0x13, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x80, 0x38, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xbf, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x7f, 0x40,
      0x00, 0x00, 0x00, 0x3f, 0x01, 0x01, 0xab, 0xab, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x80, 0x3f, 0xab, 0xab, 0xab, 0xab};
  EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);
  const SpectrIntRegion back = ReadSpectrIntRegion(want);
  EXPECT_EQ(back.upperHz, 8000.0);
  EXPECT_EQ(back.lowerHz, 500.0);
  EXPECT_EQ(back.calculated, 1);
  // The engine's reader sees the same frequencies and skips the record.
  const SpectralEditRecord e = ParseSpectralEditRecord(want);
  EXPECT_EQ(e.highHz, 8000.0f);
  EXPECT_EQ(e.lowHz, 500.0f);
  EXPECT_NE(e.muted, 0);
  EXPECT_EQ(back.sourceShown, 1);
  // The shown source alone does not make the engine skip the record.
  uint8_t shownOnly[kSpectrIntRegionBytes];
  std::memcpy(shownOnly, want, sizeof want);
  shownOnly[36] = 0;
  EXPECT_EQ(ParseSpectralEditRecord(shownOnly).muted, 0);

  const int32_t layers[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 6}, {7, 3}, {6, -1}, {8, -1}, {-1, -1}};
  for (const auto& l : layers) {
    EXPECT_EQ(RepairModeFromLayer(l[0]), l[1]) << l[0];
    if (l[1] >= 0) {
      EXPECT_EQ(LayerFromRepairMode(l[1]), l[0]);
    }
  }
}

TEST(RepairRegionRecords, MirroredIdsActiveCountAndOfflineRange) {
  CSpectrInt e;
  const SpectralSampleWindow w = Section();
  std::vector<RepairRegion> regions;
  for (int32_t i = 0; i < 5; ++i) regions.push_back(Region(10 + i, 110000 + 10000 * i, 112000 + 10000 * i));
  EXPECT_EQ(MirrorRegionsToList(&e, w, regions, 3, true, false, 2, 20000.0, 500000), 5);
  SpectrIntContainer list = GetSpectrIntContainer(&e);
  ASSERT_GE(list.count, 5);
  EXPECT_EQ(e.View().activeCount, 5);
  for (int32_t i = 0; i < 5; ++i) {
    const SpectrIntRegion r = ReadSpectrIntRegion(list.records + 56 * i);
    EXPECT_EQ(r.id, 10 + i);
    EXPECT_EQ(r.mode, 4);
    EXPECT_EQ(r.start, 10000 + 10000 * i);
    EXPECT_EQ(r.sourceStart, 60000 + 10000 * i);
  }
  EXPECT_EQ(e.View().left, 1);
  EXPECT_EQ(e.View().right, 0);
  // 2000 below the earliest source start, 2000 above the latest end.
  EXPECT_EQ(OfflineBound(&e, 38), 60000.0 - 2000.0);
  EXPECT_EQ(OfflineBound(&e, 39), 102000.0 + 2000.0);

  // A second message keeps the records of known ids; a mono view copies left.
  EXPECT_EQ(MirrorRegionsToList(&e, w, regions, 0, false, true, 1, 20000.0, 103000), 5);
  EXPECT_EQ(e.View().right, e.View().left);
  EXPECT_EQ(OfflineBound(&e, 39), 103000.0);  // within the sample's length

  // Clearing frees every record, and the snapshot brings them back.
  const std::vector<uint8_t> before = SnapshotRegionList(&e);
  ClearAllRegionRecords(&e);
  list = GetSpectrIntContainer(&e);
  for (int32_t i = 0; i < list.count; ++i) EXPECT_EQ(ReadSpectrIntRegion(list.records + 56 * i).id, 0);
  EXPECT_EQ(OfflineRangeOf(list, 777).min, 777);
  EXPECT_EQ(OfflineRangeOf(list, 777).max, 0);
  ASSERT_TRUE(RestoreRegionList(&e, before));
  list = GetSpectrIntContainer(&e);
  EXPECT_EQ(ReadSpectrIntRegion(list.records + 56 * 4).id, 14);
}

// Records of regions the section does not show (an object longer than the
// dialog's stretch, cleaned elsewhere) keep their places: every region
// shown, old or new, still gets a record of its own, and the others stay.
TEST(RepairRegionRecords, NewRegionsBesideRecordsOutsideTheSection) {
  struct Case {
    const char* what;
    int outside;  // records of regions not shown, written first
    int shown;    // regions in the section, none with a record yet
  };
  const Case cases[] = {
      {"one record outside, one new region", 1, 1},
      {"one record outside, three new regions", 1, 3},
      {"four records outside, one new region", 4, 1},
  };
  const SpectralSampleWindow w = Section();
  for (const Case& c : cases) {
    CSpectrInt e;
    std::vector<RepairRegion> outside;
    for (int i = 0; i < c.outside; ++i) outside.push_back(Region(100 + i, 400000 + 10000 * i, 402000 + 10000 * i));
    (void)MirrorRegionsToList(&e, w, outside, 3, true, true, 2, 20000.0, 900000);
    std::vector<RepairRegion> shown;
    for (int i = 0; i < c.shown; ++i) shown.push_back(Region(1 + i, 110000 + 10000 * i, 112000 + 10000 * i));
    EXPECT_EQ(MirrorRegionsToList(&e, w, shown, 3, true, true, 2, 20000.0, 900000), c.outside + c.shown) << c.what;
    const SpectrIntContainer list = GetSpectrIntContainer(&e);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.count; ++i)
      if (const int32_t id = ReadSpectrIntRegion(list.records + 56 * i).id; id > 0) ids.push_back(id);
    std::vector<int32_t> want;
    for (const RepairRegion& r : outside) want.push_back(r.id);
    for (const RepairRegion& r : shown) want.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want) << c.what;
  }
}

TEST(RepairRegionRecords, DeleteMoveAndCalculatedRegions) {
  SpectralRepairProcessor p;
  CSpectrInt e;
  SpectralSampleWindow w = Section();
  std::vector<RepairRegion> regions = {Region(1, 120000, 124000), Region(2, 126000, 130000)};
  for (RepairRegion& r : regions) r.strength = 1.0f;
  for (const RepairRegion& r : regions) ASSERT_TRUE(ProcessRepairRegion(&w, &p, r, regions, 0, 4, kRate, 3));
  (void)MirrorRegionsToList(&e, w, regions, 3, true, true, 2, 20000.0, 500000);
  const int64_t aCore = ProjectToBufferIndex(w, 121000), bCore = ProjectToBufferIndex(w, 128000);
  ASSERT_GT(Changed(w, aCore, aCore + 1000), 900);
  ASSERT_GT(Changed(w, bCore, bCore + 1000), 900);

  // Deleting the first restores its span but not the neighbour's.
  DeleteRepairRegion(&w, &p, &e, &regions, 1);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(Changed(w, aCore, aCore + 1000), 0);
  EXPECT_GT(Changed(w, bCore, bCore + 1000), 900);
  const SpectrIntContainer list = GetSpectrIntContainer(&e);
  EXPECT_EQ(ReadSpectrIntRegion(list.records).id, 0);
  EXPECT_EQ(ReadSpectrIntRegion(list.records + 56).id, 2);

  // Moving restores the old place and repairs the new one.
  MoveRepairRegion(&w, &p, &regions, 2, 160000, 164000, 4, kRate, 3);
  EXPECT_EQ(Changed(w, bCore, bCore + 1000), 0);
  const int64_t moved = ProjectToBufferIndex(w, 161000);
  EXPECT_GT(Changed(w, moved, moved + 1000), 900);

  // A calculated region is not repaired again.
  RepairRegion done = Region(3, 140000, 144000);
  done.flags = kRegionCalculated;
  const std::vector<float> before = w.working;
  EXPECT_FALSE(ProcessRepairRegion(&w, &p, done, regions, 0, 4, kRate, 3));
  EXPECT_EQ(w.working, before);
}

// The region's switches: showing the source or bypassing keeps the
// untouched audio in the preview (a repair does nothing, a restore still
// works); only a bypassed region is left out by the effect.
TEST(RepairRegionRecords, ShownSourceAndBypassKeepTheUntouchedAudio) {
  const struct {
    const char* what;
    uint32_t flags;
    bool repaired;
    uint8_t skipped, shown;
  } cases[] = {
      {"plain", 0, true, 0, 0},
      {"source shown", kRegionShowSource, false, 0, 1},
      {"bypassed", kRegionBypass, false, kRecordBypassed, 0},
      {"both", kRegionShowSource | kRegionBypass, false, kRecordBypassed, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpectralRepairProcessor p;
    CSpectrInt e;
    SpectralSampleWindow w = Section();
    RepairRegion r = Region(1, 120000, 124000);
    r.strength = 1.0f;
    r.flags = c.flags;
    const int64_t core = ProjectToBufferIndex(w, 121000);
    EXPECT_EQ(ProcessRepairRegion(&w, &p, r, {r}, 0, 4, kRate, 3), c.repaired);
    EXPECT_EQ(Changed(w, core, core + 1000) > 900, c.repaired);
    // Switched on after a repair: the restore gives the span back.
    RepairRegion plain = r;
    plain.flags = 0;
    ASSERT_TRUE(ProcessRepairRegion(&w, &p, plain, {plain}, 0, 4, kRate, 3));
    EXPECT_TRUE(ProcessRepairRegion(&w, &p, r, {r}, 1, 4, kRate, 3));
    EXPECT_EQ(Changed(w, core, core + 1000), 0);
    (void)MirrorRegionsToList(&e, w, {r}, 3, true, true, 2, 20000.0, 500000);
    const SpectrIntContainer list = GetSpectrIntContainer(&e);
    const SpectrIntRegion rec = ReadSpectrIntRegion(list.records);
    EXPECT_EQ(rec.id, 1);
    EXPECT_EQ(rec.calculated, c.skipped);
    EXPECT_EQ(rec.sourceShown, c.shown) << "the switch is kept for the next opening";
  }
}

// Frequencies far beyond any int, as a damaged record may carry them, are
// cut to the int range: the region repairs over every frequency, as one
// from 0 Hz to the top would.
TEST(RepairRegionRecords, FrequenciesBeyondAnIntAreCutToItsRange) {
  const struct {
    const char* what;
    double top, bottom;
  } cases[] = {
      {"0 Hz to the top", 22050.0, 0.0},
      {"beyond an int either way", 1e30, -1e30},
  };
  for (const auto& c : cases) {
    SpectralRepairProcessor p;
    SpectralSampleWindow w = Section();
    RepairRegion r = Region(1, 120000, 124000);
    r.strength = 1.0f;
    r.topHz = c.top;
    r.bottomHz = c.bottom;
    ASSERT_TRUE(ProcessRepairRegion(&w, &p, r, {r}, 0, 4, kRate, 3)) << c.what;
    const int64_t core = ProjectToBufferIndex(w, 121000);
    EXPECT_GT(Changed(w, core, core + 1000), 900) << c.what;
  }
}

TEST(RepairRegionRecords, RegionNearTheSectionEndIsRepaired) {
  // The section's source lies far beyond its loaded frame count: the span is
  // bounded by the loaded frames, not by a source position.
  SpectralRepairProcessor p;
  SpectralSampleWindow w = Section(30000);
  RepairRegion r = Region(1, 100000 + 27000, 100000 + 29000);
  r.strength = 1.0f;
  const RepairSpan s = RegionRepairSpan(w, r, false);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.hi, 30000);
  ASSERT_TRUE(ProcessRepairRegion(&w, &p, r, {r}, 0, 4, kRate, 3));
  EXPECT_GT(Changed(w, 27500, 28000), 400);
  // Restore through every bound: start clamped, count 0 to the end.
  RestoreUntouched(&w, true, -50, 0);
  EXPECT_EQ(Changed(w, 0, 30000), 0);
}

}  // namespace

// A source position of the section back on the project timeline, rounded
// to the nearest project sample, for stretched objects too.
TEST(RepairRegionRecords, SourcePositionsMapBackToTheProject) {
  const struct Case {
    int64_t projectStart, sourceStart;
    float stretch;
    int64_t s, project;
  } cases[] = {
      {1000, 500, 1.0f, 700, 1200},  {1000, 500, 2.0f, 701, 1101}, {1000, 500, 2.0f, 700, 1100},
      {0, 0, 0.5f, 3, 6},            {5000, 2000, 1.0f, 1990, 4990},
  };
  for (const Case& c : cases) {
    SpectralSampleWindow w;
    w.projectStart = c.projectStart;
    w.sourceStart = c.sourceStart;
    w.stretch = c.stretch;
    EXPECT_EQ(ProjectToSourcePosition(w, c.s), c.project) << c.s << " at stretch " << c.stretch;
  }
  // A project position through the buffer and back lands where it was.
  SpectralSampleWindow w;
  w.projectStart = 44100;
  w.sourceStart = 1234;
  for (int64_t x : {44100LL, 44101LL, 50000LL, 132299LL})
    EXPECT_EQ(ProjectToSourcePosition(w, w.sourceStart + ProjectToBufferIndex(w, x)), x);
}
