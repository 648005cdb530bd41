// The process slots of the stretch modes and the beat-grid filter.
#include "effects/tempo/process_slots.h"
#include "engine/core/diagnostic_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using namespace rx::tempo;

ProcessSlotStart Segment(int64_t from, int64_t to) {
  ProcessSlotStart s;
  s.segmentStart = from;
  s.firstPosition = from;
  s.segmentEnd = to;
  s.limit = to;
  s.grainLength = 900;
  return s;
}

TEST(ProcessSlots, TwentySlotsThenNoFreeOne) {
  ProcessSlots slots;
  slots.ClearProcessSlots();
  for (int i = 0; i < kProcessSlotCount; ++i) {
    const int index = slots.AllocProcessSlot();
    ASSERT_EQ(index, i);
    ASSERT_TRUE(slots.StartProcessSlot(index, Segment(1000 * i, 1000 * i + 800)));
    EXPECT_EQ(slots.slot(index).sequence, i + 1);
    EXPECT_EQ(slots.slot(index).readPosition, 1000 * i);
    EXPECT_TRUE(slots.slot(index).firstGrain);
  }
  EXPECT_EQ(slots.lastSlotTaken(), 1);
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "19 Prozesse reichen nicht");
  // The segment that finds no slot is not processed.
  EXPECT_EQ(slots.AllocProcessSlot(), kNoFreeSlot);
  EXPECT_FALSE(slots.StartProcessSlot(3, Segment(0, 10)));   // in use
  EXPECT_FALSE(slots.StartProcessSlot(20, Segment(0, 10)));  // out of range
  EXPECT_FALSE(slots.StartProcessSlot(-1, Segment(0, 10)));

  // Finished: read to the end, or done; a slot of another kind stays.
  slots.slot(2).readPosition = slots.slot(2).segmentEnd;
  slots.slot(5).done = true;
  slots.slot(7).kind = 0;
  slots.slot(7).readPosition = slots.slot(7).segmentEnd;
  slots.FinishProcessSlots();
  EXPECT_EQ(slots.slot(2).inUse, 0);
  EXPECT_EQ(slots.slot(5).inUse, 0);
  EXPECT_EQ(slots.slot(7).inUse, 1);
  EXPECT_EQ(slots.AllocProcessSlot(), 2);
  EXPECT_TRUE(slots.AnySlotDone());
  slots.ResetProcessSlots(true);
  EXPECT_FALSE(slots.AnySlotDone());
  slots.ResetProcessSlots(false);
  EXPECT_TRUE(slots.slot(0).restart);
}

TEST(ProcessSlots, WriteAndPendingExtremes) {
  ProcessSlots slots;
  slots.ClearProcessSlots();
  ASSERT_TRUE(slots.StartProcessSlot(0, Segment(0, 5000)));
  ASSERT_TRUE(slots.StartProcessSlot(1, Segment(1000, 20000)));
  slots.slot(0).writePosition = 7000;
  slots.slot(1).writePosition = 3000;
  slots.slot(1).readPosition = 4000;
  EXPECT_EQ(slots.ProcessSlotsMaxWrite(), 7000);
  EXPECT_EQ(slots.ProcessSlotsMaxPending(), 16000);
  slots.slot(1).done = true;  // done slots have nothing pending
  EXPECT_EQ(slots.ProcessSlotsMaxPending(), 5000);
}

TEST(ProcessSlots, EndsFromTheMarkerAndTheFinalSegment) {
  ProcessSlots slots;
  ProcessSlot tmpl;
  tmpl.segmentEnd = kUnsetPosition;
  tmpl.segmentStart = 40;
  slots.InitProcessSlots(tmpl);
  EXPECT_EQ(slots.slot(19).firstPosition, kUnsetPosition);
  EXPECT_EQ(slots.slot(19).firstOutput, 40);
  EXPECT_EQ(slots.slot(19).index, 19);
  slots.slot(4).done = true;
  slots.SetSlotsEndFromMarker(3001, 2.0);
  EXPECT_EQ(slots.slot(4).segmentEnd, 3001);
  EXPECT_EQ(slots.slot(4).outputEnd, 1501);  // 1500.5 away from zero
  EXPECT_EQ(slots.slot(5).segmentEnd, kUnsetPosition);
  EXPECT_EQ(slots.GetMultiProcessEnd(), 6002);
  slots.SetSlotsEndFromMarker(100, 2.0);  // the multi-process end is kept
  EXPECT_EQ(slots.GetMultiProcessEnd(), 6002);

  struct Case {
    int64_t end, snap, output;
  };
  for (const Case& c :
       {Case{1001, 1500, 1500}, Case{1001, 2000, 1502}, Case{1000, 1497, 1500}, Case{1000, 1498, 1498}}) {
    slots.slot(9).endOfRun = true;
    slots.SetSlotsOutputEnd(c.end, 9000, 1.5, c.snap);
    EXPECT_EQ(slots.slot(9).segmentEnd, c.end);
    EXPECT_EQ(slots.slot(9).limit, 9000);
    EXPECT_EQ(slots.slot(9).outputEnd, c.output) << c.end << " " << c.snap;
    EXPECT_EQ(slots.slot(8).limit, 0);  // not in the end-of-run state
  }
}

TEST(BeatGrid, OnsetsNearTheGridOfTheStreamRate) {
  struct Case {
    int32_t rate;
    int64_t position;
    double strength, weight;
    bool kept;
  };
  // 120 BPM: a beat is 22050 samples at 44.1 kHz, 24000 at 48 kHz.
  const Case cases[] = {
      {44100, 22500, 1, 1, true},      // 450 from the beat
      {44100, 25000, 1, 1, false},     // between the marks
      {44100, 25000, 2000, 1, true},   // strong
      {44100, 25000, 1, 11, true},     // frequent
      {44100, 33800, 1, 1, true},      // 725 after the half beat
      {44100, 34000, 1, 1, false},     // 925 after it
      {44100, 29800, 1, 1, true},      // 473 from a third
      {48000, 24800, 1, 1, true},      // 800 from the beat
      {48000, 22500, 1, 1, false},     // the 44.1 kHz beat is no beat here
  };
  for (const Case& c : cases) {
    BeatGridRing ring;
    const DetectedOnset onsets[] = {{100, 1, 1}, {c.position, c.strength, c.weight}};
    const int taken = FilterBeatGrid(&ring, onsets, 2, 0, 120.0, c.rate, 1 << 30);
    EXPECT_EQ(taken, c.kept ? 2 : 1) << c.rate << " " << c.position;
    EXPECT_EQ(ring.positions[1], c.kept ? c.position : 0) << c.position;
  }
}

TEST(BeatGrid, CloseFollowersReplaceOnlyWhenAsStrong) {
  BeatGridRing ring;
  const DetectedOnset first[] = {{22050, 100, 8}};
  ASSERT_EQ(FilterBeatGrid(&ring, first, 1, 0, 120.0, 44100, 1 << 30), 1);
  // 22500 is 450 after the last: weaker (strength x 1.3 below 100) is skipped.
  const DetectedOnset weak[] = {{22500, 70, 8}};
  EXPECT_EQ(FilterBeatGrid(&ring, weak, 1, 22050, 120.0, 44100, 1 << 30), 0);
  EXPECT_EQ(ring.positions[0], 22050);
  const DetectedOnset strong[] = {{22500, 80, 2}};
  EXPECT_EQ(FilterBeatGrid(&ring, strong, 1, 22050, 120.0, 44100, 1 << 30), 0);
  EXPECT_EQ(ring.positions[0], 22500);  // replaced, not added
  EXPECT_EQ(ring.next, 1);
  // Onsets already filtered, and beats past the limit, are left out.
  const DetectedOnset old[] = {{10, 5000, 50}, {44100, 1, 1}};
  EXPECT_EQ(FilterBeatGrid(&ring, old, 2, 22500, 120.0, 44100, 30000), 0);
  // The ring wraps after 100 entries.
  for (int i = 0; i < 120; ++i) {
    const DetectedOnset o[] = {{22050 * (5 + static_cast<int64_t>(i)), 1, 1}};
    FilterBeatGrid(&ring, o, 1, 0, 120.0, 44100, 1LL << 40);
  }
  EXPECT_EQ(ring.next, (1 + 120) % BeatGridRing::kLength);
}

}  // namespace

namespace {

// An onset ring as the analysis leaves it: ascending, 0 after the last.
struct OnsetRing {
  int64_t positions[100] = {};
  float strengths[100] = {};
  void Set(std::initializer_list<std::pair<int64_t, float>> onsets) {
    int i = 0;
    for (const auto& [p, s] : onsets) positions[i] = p, strengths[i++] = s;
    positions[i] = 0;
  }
};

std::vector<int64_t> Ordered(const GridPositions& g) {
  std::vector<int64_t> v;
  for (int64_t p : g.ordered)
    if (p != 0) v.push_back(p);
  return v;
}

}  // namespace

// The stretch's view of the onsets: filtered to the grid of the analysis'
// beat as the ring grows, each onset looked at once, or taken as they are
// while no beat was found.
TEST(BeatGrid, GridPositionsFollowTheOnsetRingAsItGrows) {
  struct Case {
    const char* what;
    double beatFrames;
    std::vector<int64_t> kept;
  };
  // At 120 BPM (22050 frames a beat) 25000 lies between the marks and is
  // weak; 44400 follows the beat at 44100 within 4999 frames and is weaker
  // than it; 66500 is strong off the grid.
  const Case cases[] = {
      {"no beat found: every onset as it is", 0.0, {22050, 25000, 44100, 44400, 66500}},
      {"a beat of 22050 frames", 22050.0, {22050, 44100, 66500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridPositions grid;
    OnsetRing ring;
    ring.Set({{22050, 500}, {25000, 500}});
    UpdateGridPositions(&grid, ring.positions, ring.strengths, 100, c.beatFrames, 44100);
    // The same onsets again and more after them: none is taken twice.
    ring.Set({{22050, 500}, {25000, 500}, {44100, 900}, {44400, 100}, {66500, 5000}});
    UpdateGridPositions(&grid, ring.positions, ring.strengths, 100, c.beatFrames, 44100);
    UpdateGridPositions(&grid, ring.positions, ring.strengths, 100, c.beatFrames, 44100);
    EXPECT_EQ(Ordered(grid), c.kept);
  }
}

TEST(BeatGrid, GridPositionsStayInOrderWhenTheRingsAreFull) {
  GridPositions grid;
  OnsetRing ring;
  // 150 beats, handed over as the analysis' ring keeps them: the newest 99.
  for (int64_t n = 1; n <= 150; ++n) {
    const int64_t first = std::max<int64_t>(1, n - 98);
    for (int64_t k = first; k <= n; ++k) {
      ring.positions[k - first] = 22050 * k;
      ring.strengths[k - first] = 500.0f;
    }
    ring.positions[n - first + 1] = 0;
    UpdateGridPositions(&grid, ring.positions, ring.strengths, 100, 22050.0, 44100);
  }
  const std::vector<int64_t> kept = Ordered(grid);
  ASSERT_EQ(kept.size(), 100u);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], 22050 * static_cast<int64_t>(51 + i)) << i;
}
