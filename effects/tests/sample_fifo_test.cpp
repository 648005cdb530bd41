#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "effects/framework/effect_memory.h"
#include "effects/framework/sample_fifo.h"
#include "platform/testing/realtime_scope.h"

namespace {

std::vector<uint8_t> Ramp(int n, int start = 0) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i);
  return v;
}

TEST(SampleFifo, WriteThenReadKeepsHistory) {
  TAFXSampleFifo fifo(4096);
  const auto data = Ramp(1000);
  ASSERT_EQ(fifo.Write(data.data(), 1000), 0);
  EXPECT_EQ(fifo.Capacity(), 4096);
  uint8_t* block = fifo.ReadBlock(600);
  EXPECT_EQ(block, fifo.Storage());
  EXPECT_EQ(fifo.Unread(), 400);
  EXPECT_EQ(fifo.History(), 600);
  EXPECT_EQ(std::memcmp(block, data.data(), 600), 0);
  EXPECT_EQ(fifo.TotalRead(), 600);
  EXPECT_EQ(fifo.TotalWritten(), 1000);
}

TEST(SampleFifo, ReadingMoreThanUnreadFails) {
  TAFXSampleFifo fifo(4096);
  const auto data = Ramp(400);
  fifo.Write(data.data(), 400);
  EXPECT_EQ(fifo.ReadBlock(500), nullptr);
  EXPECT_TRUE(fifo.StateFlags() & 0x8);
  EXPECT_EQ(fifo.Unread(), 400);
}

TEST(SampleFifo, BadArguments) {
  TAFXSampleFifo fifo(64);
  EXPECT_EQ(fifo.Write(nullptr, 4), -3);
  uint8_t b = 0;
  EXPECT_EQ(fifo.Write(&b, 0), -3);
  EXPECT_EQ(fifo.ReadBlock(0), nullptr);
  EXPECT_EQ(fifo.ReserveWrite(0, 0), nullptr);
  EXPECT_EQ(fifo.GiveBack(nullptr, 4), -8);
}

struct GrowthCase {
  int32_t minimum;
  int32_t hold;
  int32_t expected;
};

class SampleFifoGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(SampleFifoGrowth, GrowsByDoublingTheMinimum) {
  const GrowthCase& c = GetParam();
  TAFXSampleFifo fifo(c.minimum);
  const auto data = Ramp(c.hold);
  ASSERT_EQ(fifo.Write(data.data(), c.hold), 0);
  EXPECT_EQ(fifo.Capacity(), c.expected);
  uint8_t* block = fifo.ReadBlock(c.hold);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, data.data(), static_cast<size_t>(c.hold)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleFifoGrowth,
                         ::testing::Values(GrowthCase{0, 5000, 5000}, GrowthCase{3000, 5000, 6000},
                                           GrowthCase{1000, 5000, 8000}, GrowthCase{4096, 4096, 4096}));

TEST(SampleFifo, GrowthKeepsHeldDataInOrder) {
  TAFXSampleFifo fifo(1000);
  const auto a = Ramp(800), b = Ramp(800, 100);
  fifo.Write(a.data(), 800);
  ASSERT_NE(fifo.ReadBlock(300), nullptr);
  fifo.Write(b.data(), 800);  // 500 unread + 300 history + 800 new: must grow
  EXPECT_EQ(fifo.Capacity(), 2000);
  EXPECT_EQ(fifo.History(), 300);
  uint8_t* block = fifo.ReadBlock(1300);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, a.data() + 300, 500), 0);
  EXPECT_EQ(std::memcmp(block + 500, b.data(), 800), 0);
}

TEST(SampleFifo, WrapsIntoTheFreedGapAndJoinsOnRead) {
  TAFXSampleFifo fifo(1000);
  const auto a = Ramp(900), b = Ramp(300, 50);
  fifo.Write(a.data(), 900);
  fifo.ReadBlock(800);
  fifo.Advance(800, nullptr, 4);  // drop the history: gap of 800 at the start
  EXPECT_EQ(fifo.History(), 0);
  ASSERT_EQ(fifo.Write(b.data(), 300), 0);  // goes to the start: wrapped
  EXPECT_EQ(fifo.Capacity(), 1000);
  EXPECT_EQ(fifo.Unread(), 400);
  uint8_t* block = fifo.ReadBlock(400);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, a.data() + 800, 100), 0);
  EXPECT_EQ(std::memcmp(block + 100, b.data(), 300), 0);
}

TEST(SampleFifo, RewindReadsTheHistoryAgain) {
  TAFXSampleFifo fifo(256);
  const auto a = Ramp(200);
  fifo.Write(a.data(), 200);
  uint8_t* first = fifo.ReadBlock(120);
  EXPECT_EQ(fifo.Rewind(), 120);
  EXPECT_TRUE(fifo.StateFlags() & 0x4);
  EXPECT_EQ(fifo.ReadBlock(120), first);
}

TEST(SampleFifo, GiveBackReturnsTheTailOfTheLastBlock) {
  TAFXSampleFifo fifo(256);
  const auto a = Ramp(200);
  fifo.Write(a.data(), 200);
  uint8_t* block = fifo.ReadBlock(100);
  EXPECT_EQ(fifo.GiveBack(block + 60, 40), 0);
  EXPECT_EQ(fifo.Unread(), 140);
  EXPECT_EQ(fifo.TotalRead(), 60);
  uint8_t dummy = 0;
  EXPECT_EQ(fifo.GiveBack(&dummy, 1), -3);
}

TEST(SampleFifo, TempoScaledAdvanceCarriesTheRemainder) {
  TAFXSampleFifo fifo(1 << 16);
  const auto data = Ramp(20000);
  fifo.Write(data.data(), 20000);
  fifo.ReadBlock(20000);
  TAFXTempoRecord slow{0.75f, 0};
  std::vector<int64_t> steps;
  for (int i = 0; i < 4; ++i) steps.push_back(fifo.Advance(1000, &slow, 4));
  EXPECT_EQ(steps, (std::vector<int64_t>{748, 752, 748, 752}));
  EXPECT_LT(fifo.TempoRemainder(), 4.0);

  TAFXSampleFifo fast(1 << 16);
  fast.Write(data.data(), 20000);
  fast.ReadBlock(20000);
  TAFXTempoRecord quick{1.5f, 0};
  EXPECT_EQ(fast.Advance(1000, &quick, 4), 1500);
  EXPECT_EQ(fast.Advance(1000, &quick, 4), 1500);
}

TEST(SampleFifo, AdvancePastTheHistoryKeepsOneFrameWithTempoFlag) {
  const auto data = Ramp(1100);
  TAFXSampleFifo a(4096), b(4096);
  for (TAFXSampleFifo* f : {&a, &b}) {
    f->Write(data.data(), 1100);
    f->ReadBlock(1000);
  }
  TAFXTempoRecord flagged{1.0f, 1};
  a.Advance(1004, &flagged, 4);
  EXPECT_EQ(a.History(), 4);
  EXPECT_EQ(a.Unread(), 96);
  b.Advance(1004, nullptr, 4);
  EXPECT_EQ(b.History(), 0);
  EXPECT_EQ(b.Unread(), 96);
}

TEST(SampleFifo, AdvanceByMinusOneDropsExactlyTheHistory) {
  TAFXSampleFifo fifo(512);
  const auto data = Ramp(300);
  fifo.Write(data.data(), 300);
  fifo.ReadBlock(100);
  fifo.Advance(-1, nullptr, 4);
  EXPECT_EQ(fifo.History(), 0);
  EXPECT_EQ(fifo.Unread(), 200);
  fifo.Advance(200, nullptr, 4);  // everything held: totals restart
  EXPECT_EQ(fifo.Held(), 0);
  EXPECT_EQ(fifo.TotalWritten(), 0);
  EXPECT_EQ(fifo.TotalRead(), 0);
}

TEST(SampleFifo, TotalsDoNotWrapAfterTwoGigabytes) {
  TAFXSampleFifo fifo(1 << 20);
  std::vector<uint8_t> block(1 << 20, 7);
  const uint8_t lead[4] = {1, 2, 3, 4};
  ASSERT_EQ(fifo.Write(lead, 4), 0);  // four bytes stay unread throughout
  for (int i = 0; i < 2100; ++i) {    // a little over 2 GiB through the FIFO
    ASSERT_EQ(fifo.Write(block.data(), static_cast<int32_t>(block.size())), 0);
    ASSERT_NE(fifo.ReadBlock(static_cast<int32_t>(block.size())), nullptr);
    fifo.Advance(-1, nullptr, 4);
  }
  EXPECT_EQ(fifo.Unread(), 4);
  EXPECT_EQ(fifo.TotalWritten(), int64_t{2100} * (1 << 20) + 4);
  EXPECT_EQ(fifo.TotalRead(), int64_t{2100} * (1 << 20));
}

TEST(SampleFifo, SteadyStateAllocatesNothing) {
  TAFXSampleFifo fifo(4096);
  std::vector<uint8_t> block(1024, 1);
  fifo.Write(block.data(), 1024);
  fifo.ReadBlock(1024);
  fifo.Advance(-1, nullptr, 4);
  const uint64_t before = EffectAllocationCount();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(fifo.Write(block.data(), 1024), 0);
    ASSERT_NE(fifo.ReadBlock(1024), nullptr);
    fifo.Advance(-1, nullptr, 4);
  }
  EXPECT_EQ(EffectAllocationCount(), before);
}

// Markers come with blocks and go with the advances that drop their bytes,
// block after block on the playing thread: their records are made with the
// storage, so no block takes or gives back memory for them, however the
// list's members come and go (beats, bars, named markers, a pending data
// end, a run that empties the FIFO and restarts the stream positions).
TEST(SampleFifo, MarkersPassingThroughBlocksTakeNoMemory) {
  TAFXSampleFifo fifo(8192);
  ASSERT_TRUE(fifo.MarkersReserved());
  std::vector<uint8_t> data(1024, 3);
  TAEMarker records[4];
  records[0].kind = 0x1;
  records[1].kind = 0x8;
  records[2].kind = 0x20;
  std::strcpy(records[2].name, "Chorus");
  records[3].kind = 0x10;
  TAEMarker end;
  end.kind = kMarkerDataEnd;
  rx::testing::RealtimeScope rt;
  int64_t taken = 0;
  for (int block = 0; block < 500; ++block) {
    for (int i = 0; i < 4; ++i) records[i].offset = 4 * (i + 1) + (block % 7) * 4;
    uint8_t* at = fifo.ReserveWrite(1024, 0);
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(fifo.AddMarkers(at, records, 4), 4) << block;
    ASSERT_EQ(fifo.CommitWrite(at, 1024), 1024);
    if (block % 50 == 10) fifo.SetPendingMarker(&end);
    if (block % 50 == 11) fifo.SetPendingMarker(nullptr);
    uint8_t* read = fifo.ReadBlock(1024);
    ASSERT_NE(read, nullptr);
    TAEMarker out[8];
    taken += fifo.GetLastBlockMarkers(read, out, 8);
    // Every third block keeps its bytes for one more block; the others
    // drop all that is held, which restarts the stream positions.
    fifo.Advance(block % 3 ? -1 : 512, nullptr, 4);
    EXPECT_LE(fifo.MarkerCount(), 8) << block;
  }
  EXPECT_EQ(rt.Allocations(), 0u);
  EXPECT_EQ(rt.Frees(), 0u);
  EXPECT_GE(taken, 4 * 500);
}

// A FIFO that holds more markers than its records drops the newest ones,
// as one without memory for a record did, keeps the rest in order, and
// takes new ones again once advances free records.
TEST(SampleFifo, MarkersBeyondTheRecordsAreDroppedUntilRecordsFree) {
  TAFXSampleFifo fifo(1 << 16);
  constexpr int kMore = FifoMarkerList::kRecords + 10;
  std::vector<TAEMarker> named(kMore);
  for (int i = 0; i < kMore; ++i) {
    named[static_cast<size_t>(i)].kind = 0x20;
    named[static_cast<size_t>(i)].offset = 4 * i;
  }
  uint8_t* at = fifo.ReserveWrite(4 * kMore, 0);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(fifo.AddMarkers(at, named.data(), kMore), FifoMarkerList::kRecords);
  ASSERT_EQ(fifo.CommitWrite(at, 4 * kMore), 4 * kMore);
  std::vector<TAEMarker> out(kMore);
  ASSERT_EQ(fifo.GetMarkers(0, -1, out.data(), kMore, 0), FifoMarkerList::kRecords);
  for (int i = 0; i < FifoMarkerList::kRecords; ++i) EXPECT_EQ(out[static_cast<size_t>(i)].offset, 4 * i);
  // Reading and dropping the first 40 bytes frees the records of ten.
  ASSERT_NE(fifo.ReadBlock(40), nullptr);
  fifo.Advance(40, nullptr, 4);
  fifo.Advance(0, nullptr, 4);  // markers go by the oldest byte held before the advance
  EXPECT_EQ(fifo.MarkerCount(), FifoMarkerList::kRecords - 10);
  at = fifo.ReserveWrite(4 * 10, 0);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(fifo.AddMarkers(at, named.data(), 10), 10);
  EXPECT_EQ(fifo.MarkerCount(), FifoMarkerList::kRecords);
}

// A dense run of other markers (the declicker marks every click) takes
// every record it may; a beat and the data end that follow still travel,
// or the stretch would never learn that its input ended.
TEST(SampleFifo, ABeatAndTheDataEndTravelPastAFullRunOfOtherMarkers) {
  TAFXSampleFifo fifo(1 << 16);
  constexpr int kMore = FifoMarkerList::kRecords + 10;
  std::vector<TAEMarker> named(kMore);
  for (int i = 0; i < kMore; ++i) {
    named[static_cast<size_t>(i)].kind = 0x20;
    named[static_cast<size_t>(i)].offset = 4 * i;
  }
  uint8_t* at = fifo.ReserveWrite(4 * kMore, 0);
  ASSERT_NE(at, nullptr);
  ASSERT_EQ(fifo.AddMarkers(at, named.data(), kMore), FifoMarkerList::kRecords);
  ASSERT_EQ(fifo.CommitWrite(at, 4 * kMore), 4 * kMore);
  TAEMarker last[2];
  last[0].kind = 0x1;
  last[0].offset = 4;
  last[1].kind = kMarkerDataEnd;
  last[1].offset = 12;
  at = fifo.ReserveWrite(16, 0);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(fifo.AddMarkers(at, last, 2), 2);
  ASSERT_EQ(fifo.CommitWrite(at, 16), 16);
  std::vector<TAEMarker> out(kMore + 2);
  const int n = fifo.GetMarkers(0, -1, out.data(), kMore + 2, 0);
  ASSERT_EQ(n, FifoMarkerList::kRecords + 2);
  EXPECT_EQ(out[static_cast<size_t>(n - 2)].kind, 0x1);
  EXPECT_EQ(out[static_cast<size_t>(n - 1)].kind, kMarkerDataEnd);
  EXPECT_EQ(out[static_cast<size_t>(n - 1)].offset, 4 * kMore + 12);
}

// The local stop empties the FIFO for the next run without giving back its
// storage or its marker list (the next run starts inside a block); Reset
// gives the storage back.
TEST(SampleFifo, ClearEmptiesButKeepsTheStorageForTheNextRun) {
  TAFXSampleFifo fifo(4096);
  const auto data = Ramp(3000);
  // Wrapped unread bytes, a marker in the list and a pending data end.
  ASSERT_EQ(fifo.Write(data.data(), 3000), 0);
  ASSERT_NE(fifo.ReadBlock(2500), nullptr);
  fifo.Advance(2500, nullptr, 4);
  uint8_t* at = fifo.ReserveWrite(1200, 0);  // more than behind the end: wraps
  ASSERT_EQ(at, fifo.Storage());
  TAEMarker beat;
  beat.kind = 0x1;
  beat.offset = 10;
  ASSERT_EQ(fifo.AddMarkers(at, &beat, 1), 1);
  ASSERT_EQ(fifo.CommitWrite(at, 1200), 1200);
  TAEMarker end;
  end.kind = kMarkerDataEnd;
  end.offset = 4190;
  fifo.SetPendingMarker(&end);
  ASSERT_NE(fifo.ReadBlock(300), nullptr);

  uint8_t* const storage = fifo.Storage();
  const uint64_t before = EffectAllocationCount();
  fifo.Clear();
  EXPECT_EQ(fifo.Storage(), storage);
  EXPECT_EQ(fifo.Capacity(), 4096);
  EXPECT_EQ(fifo.Unread(), 0);
  EXPECT_EQ(fifo.History(), 0);
  EXPECT_EQ(fifo.TotalWritten(), 0);
  EXPECT_EQ(fifo.TotalRead(), 0);
  EXPECT_EQ(fifo.MarkerCount(), 0);
  TAEMarker out[2];
  EXPECT_EQ(fifo.GetMarkers(0, -1, out, 2, 0), 0);  // the pending one is gone too
  EXPECT_EQ(fifo.ReadBlock(1), nullptr);

  // The next run: stream positions from 0 again, flat from the start.
  at = fifo.ReserveWrite(4000, 0);
  EXPECT_EQ(at, storage);
  beat.offset = 20;
  ASSERT_EQ(fifo.AddMarkers(at, &beat, 1), 1);
  ASSERT_EQ(fifo.CommitWrite(at, 4000), 4000);
  uint8_t* block = fifo.ReadBlock(4000);
  EXPECT_EQ(block, storage);
  ASSERT_EQ(fifo.GetLastBlockMarkers(block, out, 2), 1);
  EXPECT_EQ(out[0].offset, 20);
  EXPECT_EQ(EffectAllocationCount(), before);

  fifo.Reset();
  EXPECT_EQ(fifo.Storage(), nullptr);
  EXPECT_EQ(fifo.Capacity(), 0);
}

TEST(SampleFifo, OrderedMarkersAtOnePosition) {
  TAFXSampleFifo fifo(4096);
  uint8_t* at = fifo.ReserveWrite(100, 0);
  TAEMarker twoBeats[2];
  twoBeats[0].kind = twoBeats[1].kind = 0x1;
  twoBeats[0].offset = twoBeats[1].offset = 10;
  EXPECT_EQ(fifo.AddMarkers(at, twoBeats, 2), 1);

  TAFXSampleFifo other(4096);
  at = other.ReserveWrite(100, 0);
  TAEMarker m[3];
  m[0].kind = 0x1;
  m[0].offset = 10;
  m[1].kind = 0x4;
  m[1].offset = 10;  // right after a beat, only one record added so far
  EXPECT_EQ(other.AddMarkers(at, m, 2), 1);
  TAFXSampleFifo third(4096);
  at = third.ReserveWrite(100, 0);
  m[0].kind = 0x1;
  m[0].offset = 5;
  m[1].kind = 0x1;
  m[1].offset = 10;
  m[2].kind = 0x4;
  m[2].offset = 10;  // two records already added in this call
  EXPECT_EQ(third.AddMarkers(at, m, 3), 3);
}

TEST(SampleFifo, MarkersTravelAsStreamPositions) {
  TAFXSampleFifo fifo(4096);
  const auto data = Ramp(100);
  fifo.Write(data.data(), 100);
  uint8_t* at = fifo.ReserveWrite(100, 0);
  TAEMarker named;
  named.kind = 0x20;
  named.offset = 30;
  std::strcpy(named.name, "Verse");
  ASSERT_EQ(fifo.AddMarkers(at, &named, 1), 1);
  fifo.CommitWrite(at, 100);
  TAEMarker out[4];
  EXPECT_EQ(fifo.GetMarkers(0, -1, out, 4, 0), 1);
  EXPECT_EQ(out[0].offset, 130);
  EXPECT_STREQ(out[0].name, "Verse");
  fifo.ReadBlock(100);
  uint8_t* block = fifo.ReadBlock(100);
  EXPECT_EQ(fifo.GetLastBlockMarkers(block, out, 4), 1);
  EXPECT_EQ(out[0].offset, 30);  // relative to the block
  fifo.Advance(-1, nullptr, 4);
  fifo.Advance(-1, nullptr, 4);
  EXPECT_EQ(fifo.MarkerCount(), 0);
}

TEST(SampleFifo, OldestHistoryBlockIsTheDryInputOfTheLastRead) {
  TAFXSampleFifo fifo(1000);
  const auto a = Ramp(900), b = Ramp(300, 50);
  EXPECT_EQ(fifo.OldestHistoryBlock(10), nullptr);
  fifo.Write(a.data(), 900);
  uint8_t* block = fifo.ReadBlock(200);
  EXPECT_EQ(fifo.OldestHistoryBlock(200), block);  // exactly the block just read
  EXPECT_EQ(fifo.OldestHistoryBlock(201), nullptr);
  fifo.ReadBlock(600);
  fifo.Advance(700, nullptr, 4);  // 100 history, 100 unread, gap of 700
  fifo.Write(b.data(), 300);      // wraps to the start
  fifo.ReadBlock(100);
  fifo.ReadBlock(300);            // history now wraps too
  uint8_t* oldest = fifo.OldestHistoryBlock(500);
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(std::memcmp(oldest, a.data() + 700, 200), 0);
  EXPECT_EQ(std::memcmp(oldest + 200, b.data(), 300), 0);
}

TEST(SampleFifo, CountingModeCountsCommittedBytes) {
  TAFXSampleFifo fifo(256);
  EXPECT_EQ(fifo.GetCounter(), -1);
  fifo.StartCounting();
  EXPECT_EQ(fifo.GetCounter(), 0);
  uint8_t* at = fifo.ReserveWrite(100, 0);
  EXPECT_EQ(fifo.CommitWrite(at + 1, 100), 0);  // not the write position
  EXPECT_EQ(fifo.CommitWrite(at, 100), 100);
  EXPECT_EQ(fifo.GetCounter(), 100);
  fifo.StopCounting();
  EXPECT_EQ(fifo.GetCounter(), -1);
}

TEST(SampleFifo, NothingFollowsADataEndMarker) {
  TAFXSampleFifo fifo(4096);
  uint8_t* at = fifo.ReserveWrite(100, 0);
  TAEMarker end;
  end.kind = kMarkerDataEnd;
  end.offset = 50;
  ASSERT_EQ(fifo.AddMarkers(at, &end, 1), 1);
  TAEMarker later;
  later.kind = 0x1;
  later.offset = 80;
  EXPECT_EQ(fifo.AddMarkers(at, &later, 1), 0);
}

TEST(SampleFifo, PendingMarkerComesFirstWhenItLiesBefore) {
  TAFXSampleFifo fifo(4096);
  TAEMarker pending;
  pending.kind = kMarkerDataEnd;
  pending.offset = 5;
  fifo.SetPendingMarker(&pending);
  uint8_t* at = fifo.ReserveWrite(100, 0);
  TAEMarker beat;
  beat.kind = 0x1;
  beat.offset = 40;
  fifo.AddMarkers(at, &beat, 1);
  TAEMarker out[2];
  EXPECT_EQ(fifo.GetMarkers(10, -1, out, 2, 0x2), 2);
  EXPECT_EQ(out[0].kind, kMarkerDataEnd);
  EXPECT_EQ(out[0].offset, 0);
  EXPECT_EQ(out[1].offset, 30);
  EXPECT_EQ(fifo.GetMarkers(10, -1, out, 2, 0x1 | 0x2), 1);
  EXPECT_EQ(fifo.GetMarkers(10, -1, out, 0, 0), 2);  // counting goes on past the capacity
}

TEST(WorkBufferSet, AttachOwnedAndForeignBuffers) {
  EffectWorkBufferSet set(7);
  EXPECT_TRUE(set.AttachBuffer(0, nullptr, 64));
  EXPECT_EQ(set.Length(), 64);
  uint8_t foreign[64] = {};
  EXPECT_TRUE(set.AttachBuffer(1, foreign, 64));
  uint8_t shorter[32] = {};
  EXPECT_FALSE(set.AttachBuffer(2, shorter, 32));
  EXPECT_FALSE(set.AttachBuffer(1, foreign, 64));  // slot taken
  EXPECT_EQ(set.ChannelCount(), 2);
  EXPECT_EQ(set.Get(1), foreign);
  EXPECT_EQ(set.Get(1, 128), nullptr);
  EXPECT_EQ(set.GetUserWord(true), 7u);
  EXPECT_EQ(set.GetUserWord(), 0u);
  EXPECT_EQ(set.Detach(1), foreign);
  EXPECT_EQ(set.Detach(0), set.Get(0));
  EXPECT_EQ(set.ChannelCount(), 0);
  EXPECT_EQ(set.Length(), 0);
}

TEST(WorkBufferSet, PeakLevels) {
  EffectWorkBufferSet set;
  EXPECT_DOUBLE_EQ(set.GetPeakDb(false), -100.0);
  int16_t samples[4] = {0, 16384, -100, 5};
  set.AttachBuffer(0, reinterpret_cast<uint8_t*>(samples), sizeof samples);
  EXPECT_NEAR(set.GetPeakDb(false), -6.02, 0.01);
  samples[1] = 0;
  samples[2] = 0;
  samples[3] = 0;
  EXPECT_DOUBLE_EQ(set.GetPeakDb(false), -140.0);
  samples[0] = -32768;
  EXPECT_NEAR(set.GetPeakDb(false), 0.0, 1e-9);
}

}  // namespace
