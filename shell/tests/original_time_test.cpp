// Positions of an edited recording traced back to the time of the original
// recording through its flagged range entries, and those times carried
// along when ranges are copied into a project of another rate.
#include <gtest/gtest.h>

#include "engine/core/lists.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/project_test_util.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

class OriginalTimeTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    GetTimeDisplayOrigin() = {};
    ProjectTest::TearDown();
  }
  // A range entry [start, end) whose original recording began at `time`.
  MarkerListEntry* Take(ProjektInfo* p, int64_t start, int64_t end, int64_t time, const char* name) {
    MarkerRequest r;
    r.start = start;
    r.end = end;
    r.name = name;
    r.mode = kMarkerRequestNew;
    MarkerListEntry* e = NewRangeEntry(p, r);
    if (e != nullptr) {
      e->ml_Flags |= kRangeFlagOriginalTime;
      e->ml_OriginalTime = time;
    }
    return e;
  }
};

TEST_F(OriginalTimeTest, PositionsMapThroughTheRangeThatHoldsThem) {
  ProjektInfo* wave = Wave("orig", 100000, 44100);
  ASSERT_NE(wave, nullptr);
  // An unflagged range in front is no take; two takes, the second from
  // three hours into a long recording (beyond 32 bits of samples).
  MarkerRequest plain;
  plain.start = 0;
  plain.end = 100000;
  plain.name = "All";
  ASSERT_NE(NewRangeEntry(wave, plain), nullptr);
  MarkerListEntry* a = Take(wave, 1000, 5000, 88200, "a");
  MarkerListEntry* b = Take(wave, 5000, 9000, int64_t{44100} * 3600 * 30, "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Case {
    int64_t position;
    MarkerListEntry* entry;
    int64_t time;
  };
  const Case cases[] = {
      {1000, a, 88200},
      {4999, a, 88200 + 3999},
      {200, a, 88200 - 800},  // before the first take: the first takes it
      {5000, b, int64_t{44100} * 3600 * 30},
      {20000, b, int64_t{44100} * 3600 * 30 + 15000},  // behind every take: the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    MarkerListEntry* used = nullptr;
    int clamped = -1;
    EXPECT_EQ(GetOriginalTimePosition(wave, nullptr, c.position, &used, &clamped), c.time);
    EXPECT_EQ(used, c.entry);
    EXPECT_EQ(clamped, 0);
  }
  // Into a project at 48 kHz: the offset inside the take and the time both
  // at the other rate.
  ProjektInfo* other = Arrangement("orig-arr", 1, 48000);
  EXPECT_EQ(GetOriginalTimePosition(wave, other, 1000 + 2205, nullptr, nullptr), 96000 + 2400);
  // The time display's origin is taken off, in milliseconds at the rate;
  // a time before it is held at 0 and said so.
  GetTimeDisplayOrigin().milliseconds = 1000;
  int clamped = 0;
  EXPECT_EQ(GetOriginalTimePosition(wave, nullptr, 1000, nullptr, &clamped), 88200 - 44100);
  EXPECT_EQ(clamped, 0);
  GetTimeDisplayOrigin().milliseconds = 3000;
  EXPECT_EQ(GetOriginalTimePosition(wave, nullptr, 1100, nullptr, &clamped), 100);
  EXPECT_EQ(clamped, 1);
  EXPECT_EQ(OriginalTimeOffset(-5, 44100, &clamped), 0);
  EXPECT_EQ(clamped, 0);
  GetTimeDisplayOrigin() = {};
  // The n-th take, the count, and what has no time.
  int count = 0;
  MarkerListEntry* nth = nullptr;
  EXPECT_EQ(GetOriginalTimeRange(wave, 1, &count, &nth), int64_t{44100} * 3600 * 30);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(nth, b);
  EXPECT_EQ(GetOriginalTimeRange(wave, 2, &count, &nth), -1);
  EXPECT_EQ(nth, nullptr);
  // A take from the recording's very start has a time, 0.
  a->ml_OriginalTime = 0;
  EXPECT_EQ(GetOriginalTimePosition(wave, nullptr, 1500, nullptr, nullptr), 500);
  EXPECT_EQ(GetOriginalTimeRange(wave, 0, &count, nullptr), 0);
  a->ml_OriginalTime = -1;
  EXPECT_EQ(GetOriginalTimePosition(wave, nullptr, 1000, nullptr, nullptr), -1);
  EXPECT_EQ(GetOriginalTimeRange(wave, 0, &count, nullptr), -1);
  // Only wave projects hold recordings.
  EXPECT_EQ(GetOriginalTimePosition(other, nullptr, 0, nullptr, nullptr), -1);
}

TEST_F(OriginalTimeTest, CopiedRangesKeepTheirTimeAtTheTargetsRate) {
  ProjektInfo* source = Wave("orig-src", 100000, 44100);
  ProjektInfo* target = Wave("orig-dst", 100000, 88200);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(Take(source, 100, 200, 44100, "t"), nullptr);
  CopyRanges(source, target, 100, 200);
  MarkerListEntry* copied = ListFirstAs<MarkerListEntry>(&target->pi_Ranges);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->ml_Position, 0);
  EXPECT_NE(copied->ml_Flags & kRangeFlagOriginalTime, 0u);
  EXPECT_EQ(copied->ml_OriginalTime, 88200);
  // A new entry has no time.
  MarkerRequest r;
  r.start = 1;
  r.end = 2;
  r.mode = kMarkerRequestNew;
  MarkerListEntry* fresh = NewRangeEntry(target, r);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->ml_OriginalTime, -1);
}

}  // namespace
}  // namespace rx
