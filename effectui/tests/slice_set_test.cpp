// The spectral designer's slices in values: their rules (no overlap in time,
// the margin inside the loaded audio, the kind's longest slice), the
// gestures that keep them, the kinds, the ids of loaded records, the hit
// codes of the mouse box, and the undo history over the effect's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "effects/enhancers/fft_designer_effect.h"
#include "effects/restoration/repair_regions.h"
#include "effectui/curves/slice_set.h"
#include "effectui/curves/slice_undo.h"

namespace {

// A set over 0..1 000 000 with one slice per given (start, end) pair,
// 1000..5000 Hz, none selected.
struct Fixture {
  SliceSet set;
  std::vector<int> codes;
  explicit Fixture(std::vector<std::pair<double, double>> spans, int kind = 0) {
    set.Source().start = 0.0;
    set.Source().end = 1000000.0;
    set.SetNotify([this](int code, bool) { codes.push_back(code); });
    for (auto [a, b] : spans) {
      Slice* s = set.NewSlice(kind, 0);
      s->corners[0] = {a, 5000.0f, 0};
      s->corners[1] = {b, 1000.0f, 0};
      s->cornerCount = 2;
      SliceSet::UpdateSliceBox(s);
      s->flags = 0;
    }
  }
  // The slice with an id (the fixture's are 1, 2, ... in the order given).
  Slice* Id(int id) {
    for (SliceKind& k : set.MutableKinds())
      for (Slice& s : k.slices)
        if (s.id == id) return &s;
    return nullptr;
  }
};

TEST(SliceSet, MovesAndResizesStopWhereARuleWouldBreak) {
  // Slice 1 spans 100000..110000, slice 2 120000..130000.
  struct Case {
    const char* what;
    bool resize;  // grab the right edge of slice 1 instead of moving it
    double dt;
    double start, end;  // slice 1 afterwards
  } cases[] = {
      {"a free move", false, 5000, 105000, 115000},
      {"into the neighbour: stays", false, 15000, 100000, 110000},
      {"just short of the neighbour", false, 9000, 109000, 119000},
      {"into the 4000 margin: stays", false, -97000, 100000, 110000},
      {"to the margin's edge", false, -96000, 4000, 14000},
      {"edge widened", true, 5000, 100000, 115000},
      {"edge into the neighbour: stays", true, 15000, 100000, 110000},
  };
  for (const Case& c : cases) {
    Fixture f({{100000, 110000}, {120000, 130000}});
    Slice* one = f.Id(1);
    ASSERT_NE(one, nullptr);
    if (c.resize) {
      // A mouse box across the right edge's middle: handle 3.
      ASSERT_TRUE(f.set.GrabHandle({109990, 3010.0f, 110010, 2990.0f})) << c.what;
      EXPECT_EQ(one->flags & SliceSet::kSelected, SliceSet::kSelected) << c.what;
      f.set.DragCornersBy(c.dt, 0.0f);
    } else {
      ASSERT_TRUE(f.set.SelectAt(105000, 3000.0f)) << c.what;
      f.set.DragBy(c.dt, 0.0f);
    }
    EXPECT_DOUBLE_EQ(one->box.start, c.start) << c.what;
    EXPECT_DOUBLE_EQ(one->box.end, c.end) << c.what;
    EXPECT_EQ(one->box.top, 5000.0f) << c.what;
    EXPECT_EQ(one->box.bottom, 1000.0f) << c.what;
    EXPECT_EQ(one->flags & SliceSet::kChanged, c.start != 100000 || c.end != 110000 ? SliceSet::kChanged : 0)
        << c.what;
    EXPECT_DOUBLE_EQ(f.Id(2)->box.start, 120000) << c.what;
  }
}

TEST(SliceSet, AMoveMayReachEachEdgeOfTheLoadedAudioButNotPassIt) {
  // The loaded audio spans 0..1 000 000 and 100..10 000 Hz; slice 1 is
  // 100000..110000 and 1000..5000 Hz. A slice may touch each limit.
  struct Case {
    const char* what;
    double dt;
    float df;
    bool moved;
  } cases[] = {
      {"bottom onto the low limit", 0, -900.0f, true},
      {"bottom one below it", 0, -901.0f, false},
      {"top onto the high limit", 0, 5000.0f, true},
      {"top one above it", 0, 5001.0f, false},
      {"start onto the margin", -96000, 0.0f, true},
      {"start one into it", -96001, 0.0f, false},
      {"end onto the margin before the end", 886000, 0.0f, true},
      {"end one into it", 886001, 0.0f, false},
  };
  for (const Case& c : cases) {
    Fixture f({{100000, 110000}});
    f.set.Source().lowHz = 100.0f;
    f.set.Source().highHz = 10000.0f;
    Slice* one = f.Id(1);
    ASSERT_TRUE(f.set.SelectAt(105000, 3000.0f)) << c.what;
    f.set.DragBy(c.dt, c.df);
    EXPECT_DOUBLE_EQ(one->box.start, c.moved ? 100000 + c.dt : 100000) << c.what;
    EXPECT_DOUBLE_EQ(one->box.end, c.moved ? 110000 + c.dt : 110000) << c.what;
    EXPECT_EQ(one->box.bottom, c.moved ? 1000.0f + c.df : 1000.0f) << c.what;
    EXPECT_EQ(one->box.top, c.moved ? 5000.0f + c.df : 5000.0f) << c.what;
    // A new slice may begin on a limit too, never beyond one.
    Fixture g(std::vector<std::pair<double, double>>{});
    g.set.Source().lowHz = 100.0f;
    g.set.Source().highHz = 10000.0f;
    const float freq = c.df < 0 ? 1000.0f + c.df : c.df > 0 ? 5000.0f + c.df : 3000.0f;
    const double time = c.dt < 0 ? 100000 + c.dt : c.dt > 0 ? 110000 + c.dt : 500000;
    EXPECT_EQ(g.set.BeginNewSlice(time, freq), c.moved) << c.what;
  }
}

TEST(SliceSet, AResizeBeyondTheKindsLongestSliceLeavesThatCorner) {
  Fixture f({{100000, 200000}});
  Slice* s = f.Id(1);
  // The bottom-right corner (handle 4).
  ASSERT_TRUE(f.set.GrabHandle({199990, 1010.0f, 200010, 990.0f}));
  f.set.DragCornersBy(14176.0, -500.0f);  // exactly 114176 long: allowed
  EXPECT_DOUBLE_EQ(s->box.end, 214176.0);
  EXPECT_EQ(s->box.bottom, 500.0f);
  f.set.DragCornersBy(1.0, -100.0f);  // one more sample: the corner stays
  EXPECT_DOUBLE_EQ(s->box.end, 214176.0);
  EXPECT_EQ(s->box.bottom, 500.0f);
  EXPECT_DOUBLE_EQ(s->box.start, 100000.0);
}

TEST(SliceSet, NewSlicesByTheMouse) {
  struct Case {
    const char* what;
    double t0;
    float f0;
    double t1;
    float f1;
    bool begun;
    int slicesAfter;
  } cases[] = {
      {"dragged: kept", 200000, 4000, 220000, 1000, true, 2},
      {"a click without movement: gone", 200000, 4000, 200000, 4000, true, 1},
      {"no frequency span: gone", 200000, 4000, 220000, 4000, true, 1},
      {"begun inside another's time: none", 105000, 9000, 150000, 1000, false, 1},
      {"begun in the margin: none", 2000, 4000, 20000, 1000, false, 1},
  };
  for (const Case& c : cases) {
    Fixture f({{100000, 110000}});
    EXPECT_EQ(f.set.BeginNewSlice(c.t0, c.f0), c.begun) << c.what;
    if (c.begun) {
      EXPECT_TRUE(f.set.TrackNewSlice((c.t0 + c.t1) / 2, c.f1)) << c.what;
      EXPECT_TRUE(f.set.TrackNewSlice(c.t1, c.f1)) << c.what;
      f.set.EndNewSlice(false);
      EXPECT_EQ(f.codes.back(), 0x101) << c.what;
    }
    EXPECT_EQ(f.set.Count(), c.slicesAfter) << c.what;
    for (const SliceKind& k : f.set.Kinds())
      for (const Slice& s : k.slices) {
        EXPECT_FALSE(f.set.OverlapsOther(s)) << c.what;
        for (const SliceCorner& corner : s.corners) EXPECT_EQ(corner.roles, 0) << c.what;
      }
  }
  // Dragged over the neighbour: the corner stops at its last place before it.
  Fixture f({{100000, 110000}});
  ASSERT_TRUE(f.set.BeginNewSlice(90000, 4000));
  (void)f.set.TrackNewSlice(95000, 1000);
  (void)f.set.TrackNewSlice(130000, 1000);
  f.set.EndNewSlice(false);
  const Slice& made = f.set.Kinds().front().slices.front();
  EXPECT_DOUBLE_EQ(made.box.end, 95000.0);
  EXPECT_EQ(made.flags & (SliceSet::kSelected | SliceSet::kChanged), SliceSet::kSelected | SliceSet::kChanged);
  EXPECT_EQ(f.Id(1)->flags & SliceSet::kSelected, 0);
}

TEST(SliceSet, AddSliceRefusesAnOverlapInTimeButNotifiesEitherWay) {
  struct Case {
    double start, end;
    int kind;
    bool made;
  } cases[] = {
      {50000, 60000, 3, true},
      {105000, 150000, 3, false},  // another kind and frequency: still an overlap
      {90000, 101000, 0, false},
      {110000, 115000, 0, true},  // touching is no overlap
  };
  for (const Case& c : cases) {
    Fixture f({{100000, 110000}});
    EXPECT_EQ(f.set.AddSlice({c.start - 1000, 20000.0f, c.end - 1000, 15000.0f}, 1000.0, c.kind), c.made) << c.start;
    EXPECT_EQ(f.codes, std::vector<int>{1}) << c.start;
    EXPECT_EQ(f.set.Count(), c.made ? 2 : 1) << c.start;
    if (c.made) {
      const Slice& s = f.set.FindKind(c.kind)->slices.front();
      EXPECT_DOUBLE_EQ(s.box.start, c.start);
      EXPECT_EQ(s.id, 2);
    }
  }
}

TEST(SliceSet, TheCurrentKindTakesEverySliceButThoseOfKind7) {
  SliceSet set;
  int notices = 0;
  set.SetNotify([&](int code, bool) { notices += code == 1; });
  for (int kind : {0, 1, 7, 0}) {
    Slice* s = set.NewSlice(kind, 0);
    s->corners[1] = {1.0, 1.0f, 0};
    s->cornerCount = 2;
  }
  EXPECT_TRUE(set.SetCurrentKind(2));
  EXPECT_EQ(notices, 1);
  std::vector<int> ids2, ids7;
  for (const SliceKind& k : set.Kinds())
    for (const Slice& s : k.slices) {
      (k.kind == 2 ? ids2 : ids7).push_back(s.id);
      EXPECT_EQ(s.flags & SliceSet::kHitMark, 0);
      EXPECT_EQ(s.flags & SliceSet::kChanged, k.kind == 2 ? SliceSet::kChanged : 0);
    }
  std::sort(ids2.begin(), ids2.end());
  EXPECT_EQ(ids2, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(ids7, std::vector<int>{3});
  EXPECT_EQ(set.FindKind(0)->slices.size(), 0u);
  // Nothing left to move: no notice.
  EXPECT_FALSE(set.SetCurrentKind(2));
  EXPECT_EQ(notices, 1);
  // An unknown kind makes no slice.
  EXPECT_EQ(set.NewSlice(6, 0), nullptr);
}

// Each kind from 0 to 5 gives its slices to the current kind, the last one
// too; kind 7's stay. A strength and a resolution set reach every slice of
// every kind, each marked changed.
TEST(SliceSet, EveryKindUpToFiveMovesAndSettingsReachEverySlice) {
  for (int from = 0; from <= 5; ++from) {
    SCOPED_TRACE(from);
    SliceSet set;
    const int current = from == 3 ? 4 : 3;
    for (int kind : {from, 7}) {
      Slice* s = set.NewSlice(kind, 0);
      ASSERT_NE(s, nullptr);
      s->corners[1] = {1.0, 1.0f, 0};
      s->cornerCount = 2;
    }
    EXPECT_TRUE(set.SetCurrentKind(current));
    ASSERT_NE(set.FindKind(current), nullptr);
    EXPECT_EQ(set.FindKind(current)->slices.size(), 1u);
    EXPECT_TRUE(set.FindKind(from) == nullptr || set.FindKind(from)->slices.empty());
    EXPECT_EQ(set.FindKind(7)->slices.size(), 1u);
  }
  SliceSet set;
  int notices = 0;
  set.SetNotify([&](int code, bool) { notices += code == 1; });
  for (int kind : {0, 1, 1}) {
    Slice* s = set.NewSlice(kind, 0);
    ASSERT_NE(s, nullptr);
    s->flags = 0;
  }
  set.SetIntensity(0.25f);
  int count = 0;
  for (const SliceKind& k : set.Kinds())
    for (const Slice& s : k.slices) {
      ++count;
      EXPECT_EQ(s.intensity, 0.25f) << s.id;
      EXPECT_NE(s.flags & SliceSet::kChanged, 0) << s.id;
    }
  EXPECT_EQ(count, 3);
  for (SliceKind& k : set.MutableKinds())
    for (Slice& s : k.slices) s.flags = 0;
  set.SetResolution(4096);
  for (const SliceKind& k : set.Kinds())
    for (const Slice& s : k.slices) {
      EXPECT_EQ(s.resolution, 4096) << s.id;
      EXPECT_NE(s.flags & SliceSet::kChanged, 0) << s.id;
    }
  EXPECT_EQ(notices, 1) << "the resolution tells the view once";
}

// Records as the effect keeps them: id, start, end, processing kind.
std::vector<uint8_t> Records(std::vector<std::array<int, 4>> rows) {
  std::vector<uint8_t> bytes(rows.size() * kSpectrIntRegionBytes);
  for (size_t i = 0; i < rows.size(); ++i) {
    SpectrIntRegion r;
    r.id = rows[i][0];
    r.start = rows[i][1];
    r.end = rows[i][2];
    r.mode = rows[i][3];
    r.upperHz = 6000.0;
    r.lowerHz = 500.0;
    r.strength = 0.5f;
    WriteSpectrIntRegion(bytes.data() + i * kSpectrIntRegionBytes, r);
  }
  return bytes;
}

TEST(SliceSet, LoadedRecordsBecomeSlicesAndTheNextIdIsAboveEveryUsedOne) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 4>> rows;
    int nextId, made;
    std::vector<int> loaded;
  } cases[] = {
      // A free record between two in use: the later one's id still counts.
      {"3, 0, 7", {{3, 10000, 20000, 0}, {0, 0, 0, 0}, {7, 30000, 40000, 2}}, 8, 1, {3, 7}},
      {"before the view: not shown, still counted", {{9, 100, 20000, 0}, {2, 30000, 40000, 0}}, 10, 2, {2}},
      {"an unknown kind: no slice", {{4, 10000, 20000, 99}, {5, 30000, 40000, 3}}, 6, 2, {5}},
      {"none in use", {{0, 1, 2, 0}}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SliceSet set;
    set.Source().start = 5000.0;
    set.Source().end = 100000.0;
    const std::vector<uint8_t> bytes = Records(c.rows);
    set.LoadFromRecords(bytes.data(), static_cast<int>(c.rows.size()), kSpectrIntRegionBytes, LayerFromRepairMode);
    EXPECT_EQ(set.NextId(), c.nextId) << c.what;
    EXPECT_EQ(set.SlicesMade(), c.made) << c.what;
    std::vector<int> ids;
    for (const SliceKind& k : set.Kinds())
      for (const Slice& s : k.slices) {
        ids.push_back(s.id);
        EXPECT_EQ(s.flags & SliceSet::kSelected, 0) << c.what;
        EXPECT_EQ(s.box.top, 6000.0f) << c.what;
        EXPECT_EQ(s.intensity, 0.5f) << c.what;
      }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.loaded) << c.what;
    // A new slice never takes an id in use.
    EXPECT_EQ(set.NewSlice(0, 0)->id, c.nextId) << c.what;
  }
  // An id at the largest int leaves no count above it: new slices take the
  // ids no record has.
  {
    SliceSet set;
    set.Source().end = 100000.0;
    const std::vector<uint8_t> bytes = Records({{2147483647, 10, 20, 0}, {1, 30, 40, 0}, {3, 50, 60, 0}});
    set.LoadFromRecords(bytes.data(), 3, kSpectrIntRegionBytes, LayerFromRepairMode);
    EXPECT_EQ(set.NextId(), 0);
    EXPECT_EQ(set.NewSlice(0, 0)->id, 2);
    EXPECT_EQ(set.NewSlice(0, 0)->id, 4);
  }
  // The processing kinds map: 3 is kind 7, 6 is kind 5.
  SliceSet set;
  set.Source().end = 100000.0;
  const std::vector<uint8_t> bytes = Records({{1, 10, 20, 3}, {2, 30, 40, 6}});
  set.LoadFromRecords(bytes.data(), 2, kSpectrIntRegionBytes, LayerFromRepairMode);
  EXPECT_NE(set.FindKind(7), nullptr);
  EXPECT_NE(set.FindKind(5), nullptr);
}

// Records whose frequencies no float holds (a damaged arrangement file)
// make no slice, but their ids still count: a new slice never takes one.
TEST(SliceSet, RecordsWithFrequenciesNoFloatHoldsMakeNoSlice) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double upper, lower;
    bool shown;
  } cases[] = {
      {"plain", 6000.0, 500.0, true},
      {"upper NaN", nan, 500.0, false},
      {"lower infinite", 6000.0, -inf, false},
      {"beyond a float", 1e300, 500.0, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = Records({{4, 10000, 20000, 0}});
    SpectrIntRegion r = ReadSpectrIntRegion(bytes.data());
    r.upperHz = c.upper;
    r.lowerHz = c.lower;
    WriteSpectrIntRegion(bytes.data(), r);
    SliceSet set;
    set.Source().end = 100000.0;
    set.LoadFromRecords(bytes.data(), 1, kSpectrIntRegionBytes, LayerFromRepairMode);
    EXPECT_EQ(set.FindKind(0) != nullptr && !set.FindKind(0)->slices.empty(), c.shown) << c.what;
    EXPECT_EQ(set.NextId(), 5) << c.what;
  }
}

TEST(SliceSet, HitCodesOfTheMouseBox) {
  const SliceBox slice{1000, 5000.0f, 2000, 1000.0f};
  struct Case {
    const char* what;
    SliceBox mouse;
    int code, cursor;
  } cases[] = {
      {"apart", {3000, 5000, 3100, 4000}, 9, -1},
      {"wholly inside", {1400, 3200, 1600, 3000}, 8, 16},
      {"top-left corner", {990, 5010, 1010, 4990}, 4, 14},
      {"top-right corner", {1990, 5010, 2010, 4990}, 5, 15},
      {"bottom-left corner", {990, 1010, 1010, 990}, 7, 15},
      {"bottom-right corner", {1990, 1010, 2010, 990}, 6, 14},
      {"across the start", {990, 3010, 1010, 2990}, 0, 13},
      {"across the end", {1990, 3010, 2010, 2990}, 2, 13},
      {"across the top", {1400, 5010, 1410, 4990}, 1, 12},
      {"across the bottom", {1400, 1010, 1410, 990}, 3, 12},
      // A slice smaller than the mouse box: no mouse corner inside it.
      {"a tiny slice", {900, 6000, 2100, 500}, 9, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliceSet::HitCode(c.mouse, slice), c.code) << c.what;
    EXPECT_EQ(SliceSet::CursorOfHitCode(c.code), c.cursor) << c.what;
  }
  // The tiny slice's handles cannot be grabbed, a click inside still
  // selects it.
  Fixture f({{100000, 100010}});
  EXPECT_FALSE(f.set.GrabHandle({99900, 9000.0f, 100100, 100.0f}));
  EXPECT_TRUE(f.set.SelectAt(100005, 3000.0f));
}

// A box selects every slice it meets, edges touching counting, the deleted
// ones never; without adding it takes the selection from the others. The
// slices span 100000-110000, 120000-130000 and 140000-150000 at 1000-5000
// Hz; the third starts selected, the fourth (160000-170000) is deleted.
TEST(SliceSet, ABoxSelectsTheSlicesItMeets) {
  const struct {
    const char* what;
    SliceBox box;
    bool add;
    std::vector<int> selected;
    bool changed;
  } cases[] = {
      {"across all", {105000, 6000.0f, 165000, 500.0f}, false, {1, 2, 3}, true},
      {"starting on the first's end", {110000, 6000.0f, 115000, 500.0f}, false, {1}, true},
      {"ending on the second's start", {115000, 6000.0f, 120000, 500.0f}, false, {2}, true},
      {"between them", {111000, 6000.0f, 119000, 500.0f}, false, {}, true},
      {"between them, adding", {111000, 6000.0f, 119000, 500.0f}, true, {3}, false},
      {"its top on their bottom", {100000, 1000.0f, 170000, 500.0f}, false, {1, 2, 3}, true},
      {"its bottom on their top", {100000, 8000.0f, 170000, 5000.0f}, false, {1, 2, 3}, true},
      {"just above them", {100000, 8000.0f, 170000, 5001.0f}, false, {}, true},
      {"the third alone", {141000, 3000.0f, 142000, 2000.0f}, false, {3}, false},
      {"the second added", {121000, 3000.0f, 122000, 2000.0f}, true, {2, 3}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({{100000, 110000}, {120000, 130000}, {140000, 150000}, {160000, 170000}});
    f.Id(3)->flags = SliceSet::kSelected;
    f.Id(4)->flags = SliceSet::kDeleted;
    EXPECT_EQ(f.set.SelectInBox(c.box, c.add), c.changed);
    std::vector<int> selected;
    for (int id = 1; id <= 4; ++id)
      if ((f.Id(id)->flags & SliceSet::kSelected) != 0) selected.push_back(id);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST(SliceSet, DeleteSelectedSkipsCalculatedSlicesAndSnapshotsFirst) {
  Fixture f({{100000, 110000}, {120000, 130000}, {140000, 150000}});
  f.Id(1)->flags = SliceSet::kSelected;
  f.Id(2)->flags = SliceSet::kSelected | SliceSet::kCalculated;
  int snapshots = 0;
  EXPECT_TRUE(f.set.DeleteSelected([&] { ++snapshots; }));
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(f.Id(1)->flags & SliceSet::kDeleted, SliceSet::kDeleted);
  EXPECT_EQ(f.Id(2)->flags & SliceSet::kDeleted, 0);
  EXPECT_EQ(f.Id(3)->flags & SliceSet::kDeleted, 0);
  EXPECT_EQ(f.set.Source().changes & 4, 4);
  EXPECT_EQ(f.codes, std::vector<int>{1});
  EXPECT_FALSE(f.set.DeleteSelected([&] { ++snapshots; }));
  EXPECT_EQ(snapshots, 2);
  EXPECT_EQ(f.codes.size(), 1u);
}

// A deleted slice counts as a deletion of its own kind only (change bit 2),
// whichever kind it is and whatever the other kinds hold.
TEST(SliceSet, ADeletionCountsForTheDeletedSlicesKindOnly) {
  for (const int deleted : {0, 1}) {
    SCOPED_TRACE(deleted);
    SliceSet set;
    for (int kind : {0, 0, 1, 1}) {
      Slice* s = set.NewSlice(kind, 0);
      ASSERT_NE(s, nullptr);
      s->flags = 0;
    }
    for (SliceKind& k : set.MutableKinds()) k.changes = 0;
    set.Source().changes = 0;
    set.FindKind(deleted)->slices.back().flags = SliceSet::kSelected;
    EXPECT_TRUE(set.DeleteSelected(nullptr));
    EXPECT_EQ(set.FindKind(deleted)->changes & 2, 2);
    EXPECT_EQ(set.FindKind(1 - deleted)->changes & 2, 0);
    EXPECT_EQ(set.Source().changes & 4, 4);
  }
}

TEST(SliceSet, FftSizesRoundToTheNearestPowerOfTwo) {
  const std::pair<int, int> cases[] = {{1500, 2048}, {1400, 1024}, {1024, 1024}, {1, 1}, {3, 4}, {0, 0}, {-5, 0}};
  for (auto [n, expected] : cases) EXPECT_EQ(RoundFftSize(n), expected) << n;
}

// The ids of the effect's records in use, in list order.
std::vector<int> Ids(CSpectrInt* effect) {
  std::vector<int> ids;
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  for (int32_t i = 0; i < list.count; ++i) {
    const int id = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * list.recordBytes).id;
    if (id > 0) ids.push_back(id);
  }
  return ids;
}

void SetIds(CSpectrInt* effect, const std::vector<int>& ids) {
  const SpectrIntContainer now = GetSpectrIntContainer(effect);
  (void)ResizeSpectrIntContainer(effect, static_cast<int32_t>(ids.size()) - now.count);
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  ASSERT_EQ(list.count, static_cast<int32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    SpectrIntRegion r;
    r.id = ids[i];
    r.start = ids[i] * 100;
    WriteSpectrIntRegion(list.records + i * list.recordBytes, r);
  }
}

TEST(SliceUndo, TenSnapshotsAndRedoEndsWithTheNextChange) {
  CSpectrInt effect;
  SliceUndoHistory h;
  // Eleven states 1..11, a snapshot before each change: the first is dropped.
  for (int state = 1; state <= 11; ++state) {
    SetIds(&effect, {state});
    ASSERT_TRUE(h.Take(&effect));
  }
  EXPECT_EQ(h.Count(), SliceUndoHistory::kSnapshots);
  SetIds(&effect, {12, 13});
  // Undo brings back the newest; redo the list as it was before the undo.
  EXPECT_TRUE(h.Undo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{11});
  EXPECT_TRUE(h.Redo(&effect));
  EXPECT_EQ(Ids(&effect), (std::vector<int>{12, 13}));
  // Undo as far as it goes: the oldest kept is state 3 (2 made way for the
  // copy of the list taken by the first undo).
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(h.Undo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{3});
  EXPECT_TRUE(h.Redo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{4});
  // A change after an undo: a new snapshot drops the ones taken back.
  SetIds(&effect, {20});
  EXPECT_TRUE(h.Take(&effect));
  EXPECT_EQ(h.UndoneCount(), 0);
  EXPECT_TRUE(h.Redo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{20});
  EXPECT_TRUE(h.Undo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{20});  // the snapshot taken of state 20
  EXPECT_TRUE(h.Undo(&effect));
  EXPECT_EQ(Ids(&effect), std::vector<int>{3});
}

TEST(SliceUndo, RestoringFreesTheRecordsBeyondTheSnapshotAndKeepsTheirBytes) {
  CSpectrInt effect;
  SliceUndoHistory h;
  SetIds(&effect, {5, 6});
  {
    // A reserved byte of a record is copied as it is.
    const SpectrIntContainer list = GetSpectrIntContainer(&effect);
    list.records[38] = 0xAB;
  }
  h.SetPending(true);
  EXPECT_TRUE(h.Take(&effect));
  EXPECT_FALSE(h.Pending());
  SetIds(&effect, {5, 6, 7, 8});
  GetSpectrIntContainer(&effect).records[38] = 0;
  EXPECT_TRUE(h.Undo(&effect));
  EXPECT_EQ(Ids(&effect), (std::vector<int>{5, 6}));
  const SpectrIntContainer list = GetSpectrIntContainer(&effect);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.records[38], 0xAB);
  // Without an effect nothing happens and every call answers true.
  SliceUndoHistory none;
  none.SetPending(true);
  EXPECT_TRUE(none.Take(nullptr));
  EXPECT_FALSE(none.Pending());
  EXPECT_TRUE(none.Undo(nullptr));
  EXPECT_TRUE(none.Redo(nullptr));
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
