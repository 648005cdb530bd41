// Offline streams whose effect reads its input through the FIFO with a
// look-ahead: the FIFO is topped up by one block per block, and the markers
// of that input travel through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/marker_kinds.h"
#include "effects/framework/sample_fifo.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "platform/testing/realtime_scope.h"
#include "test_effects.h"

namespace {

// Reads each block out of its FIFO, as the spectral effects do.
class LookAheadEffect : public CAudioEffect {
 public:
  LookAheadEffect() : CAudioEffect(0, 0x3) { SetEffectIdField(24); }
  int DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet*) override {
    uint8_t* block = GetInputBlock(bytes, false, nullptr);
    if (!block) return afx::kNoMemory;
    std::memmove(buffer, block, static_cast<size_t>(bytes));
    // The markers that came out with the block, as the block's consumer sees them.
    seen.clear();
    TAFXFillContext* c = GetFillContext();
    if (c && c->markerListReady)
      for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&c->markers.list); m; m = rx::ListNextAs(m))
        seen.emplace_back(m->ml_Position, m->ml_Name ? m->ml_Name : "");
    return 0;
  }
  std::vector<std::pair<int64_t, std::string>> seen;
};

// Mono 16-bit values 1, 2, 3 ... with markers put into the next block read.
struct CountingSource : SelfDescribedSource<CountingSource> {
  int16_t next = 1;
  int reads = 0;
  std::vector<std::pair<int64_t, const char*>> markers;
  int64_t second = kMarkerKeepSecond;  // kMarkerNameTravels: the names travel with the markers
  int64_t beatAt = -1;  // a beat after the other markers of the next fill
  const char* everyFill = nullptr;  // a marker in every fill, at the frame that counts the fills
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<CountingSource**>(c->source->data);
    ++self->reads;
    auto* out = reinterpret_cast<int16_t*>(c->destination);
    for (int32_t i = 0; i < c->destinationLength / 2; ++i) out[i] = self->next++;
    PrepareFillMarkerList(c);
    for (auto& [frame, name] : self->markers) AddMarkerToList(&c->markers, frame, name, self->second);
    self->markers.clear();
    if (self->beatAt >= 0) AddMarkerToList(&c->markers, self->beatAt, "Beat", kMarkerKeepSecond);
    self->beatAt = -1;
    if (self->everyFill) AddMarkerToList(&c->markers, self->reads, self->everyFill, kMarkerKeepSecond);
    return 1;
  }
};

class OfflineFifo : public ::testing::Test {
 protected:
  ActiveRecordPools pools_;
  static constexpr int32_t kBlock = 16;  // 8 mono 16-bit frames
  void SetUp() override {
    effect_.SetProperty(4, 4);
    effect_.SetProperty(5, 4);
    TAFXStreamInfo s = TestStream(0x10);
    s.lookAheadLength = 2 * kBlock;
    ASSERT_EQ(effect_.GlobalPlayStart(&s), 0);
    const TAFXSourceDesc d = source_.Desc();
    ASSERT_EQ(effect_.SetFillSource(&d, 0, &CountingSource::Fill), 0);
    ASSERT_EQ(effect_.LocalPlayStart(0), 0);
  }
  void TearDown() override {
    effect_.LocalPlayStop();
    effect_.GlobalPlayStop();
  }
  std::vector<int16_t> Block() {
    std::vector<int16_t> out(kBlock / 2, 0);
    EXPECT_EQ(effect_.Process(reinterpret_cast<uint8_t*>(out.data()), kBlock, nullptr, nullptr), 0);
    return out;
  }
  static std::vector<int16_t> Run(int16_t first) {
    std::vector<int16_t> v;
    for (int i = 0; i < kBlock / 2; ++i) v.push_back(static_cast<int16_t>(first + i));
    return v;
  }

  CountingSource source_;
  LookAheadEffect effect_;
};

TEST_F(OfflineFifo, LookAheadStaysAsDeepAndNoInputIsSkipped) {
  EXPECT_EQ(Block(), Run(1));  // the first read fills the look-ahead
  TAFXSampleFifo* fifo = effect_.GetSampleFifo(false);
  ASSERT_NE(fifo, nullptr);
  EXPECT_EQ(fifo->Unread(), kBlock);
  EXPECT_EQ(Block(), Run(1 + kBlock / 2));
  const uint64_t allocations = EffectAllocationCount();
  for (int block = 2; block < 5; ++block) {
    EXPECT_EQ(Block(), Run(static_cast<int16_t>(1 + block * kBlock / 2))) << "block " << block;
    EXPECT_EQ(fifo->Unread(), kBlock) << "block " << block;  // one block ahead, as before
  }
  EXPECT_EQ(EffectAllocationCount(), allocations);  // the top-up reuses the FIFO's storage
  // One pull of the look-ahead, then one block per block.
  EXPECT_EQ(source_.reads, 5);
  EXPECT_EQ(effect_.GetProcessedBytes(), 5 * kBlock);
}

TEST_F(OfflineFifo, MarkersOfTheTopUpComeOutWithTheirBlock) {
  Block();
  // Taken in by the top-up during the second block, read with the third.
  source_.markers = {{3, "Beat"}};
  Block();
  EXPECT_TRUE(effect_.seen.empty());
  Block();
  ASSERT_EQ(effect_.seen.size(), 1u);
  EXPECT_EQ(effect_.seen[0].first, 3);
  EXPECT_EQ(effect_.seen[0].second, "Beat");
  // After the block the effect's context still holds what the block brought,
  // not the markers of the input pulled ahead.
  source_.markers = {{5, "Bar"}};
  Block();
  TAFXFillContext* c = effect_.GetFillContext();
  ASSERT_TRUE(c && c->markerListReady);
  EXPECT_EQ(c->markers.count, 0);
  Block();
  ASSERT_EQ(effect_.seen.size(), 1u);
  EXPECT_EQ(effect_.seen[0].first, 5);
  EXPECT_EQ(effect_.seen[0].second, "Bar");
}

TEST_F(OfflineFifo, EveryFillCarriesOnlyItsOwnMarkers) {
  // Fills shorter than the block: two fills for one read.
  effect_.LocalPlayStop();
  effect_.GlobalPlayStop();
  effect_.SetProperty(4, 4);
  effect_.SetProperty(5, 4);
  TAFXStreamInfo s = TestStream(0x10, kBlock / 2);
  ASSERT_EQ(effect_.GlobalPlayStart(&s), 0);
  const TAFXSourceDesc d = source_.Desc();
  ASSERT_EQ(effect_.SetFillSource(&d, 0, &CountingSource::Fill), 0);
  ASSERT_EQ(effect_.LocalPlayStart(0), 0);
  source_.everyFill = "Beat";
  EXPECT_EQ(Block(), Run(1));
  EXPECT_EQ(source_.reads, 2);
  // Frame 1 of the first half block and frame 2 of the second, once each.
  EXPECT_EQ(effect_.seen, (std::vector<std::pair<int64_t, std::string>>{{1, "Beat"}, {6, "Beat"}}));
}

TEST(OfflineDirectFill, BlockFromTheSourceDoesNotPullTwice) {
  // A FIFO with storage but input straight from the fill source (the base
  // DoProcess): every block reads the next part of the source once.
  GainEffect e(1.0f);
  TestSource source;
  std::vector<int16_t> values;
  for (int i = 1; i <= 64; ++i) values.push_back(static_cast<int16_t>(i));
  source.Set(values);
  TAFXSourceDesc desc = source.Desc();
  ASSERT_EQ(e.SetFillSource(&desc, 0, &TestSource::Fill), 0);
  ASSERT_EQ(StartTestPlay(e, 4, 0x10), 0);
  ASSERT_TRUE(e.EnsureFifo(1, 64));
  ASSERT_NE(e.GetSampleFifo(false)->Storage(), nullptr);
  int16_t out[8] = {};
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(e.Process(reinterpret_cast<uint8_t*>(out), 16, nullptr, nullptr), 0);
    EXPECT_EQ(out[0], 1 + block * 8) << "block " << block;
    EXPECT_EQ(out[7], 8 + block * 8) << "block " << block;
  }
  EXPECT_EQ(source.reads, 3);
}

}  // namespace

// A block dense with markers (the declicker marks every click) passes them
// through the FIFO without taking memory on the playing thread; beyond the
// FIFO's records the beats, bars and the data end keep their place. The
// record pools are warmed first, on another thread, as a play start does.
TEST_F(OfflineFifo, ADenseBlockOfMarkersTakesNoMemoryAndKeepsTheBeat) {
  const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 300; ++i) v.push_back("Click " + std::to_string(i));
    return v;
  }();
  source_.second = kMarkerNameTravels;
  source_.markers.reserve(512);
  effect_.seen.reserve(1024);
  std::vector<std::pair<int64_t, std::string>> came;
  came.reserve(1024);
  int16_t out[kBlock / 2];
  // The markers go in with one top-up and come out over the next blocks;
  // the blocks after them let the FIFO drop them again.
  auto dense = [&](int named) {
    came.clear();
    for (int i = 0; i < named; ++i) source_.markers.emplace_back(i % 8, names[static_cast<size_t>(i)].c_str());
    source_.beatAt = 7;
    for (int block = 0; block < 6; ++block) {
      EXPECT_EQ(effect_.Process(reinterpret_cast<uint8_t*>(out), kBlock, nullptr, nullptr), 0);
      came.insert(came.end(), effect_.seen.begin(), effect_.seen.end());
    }
  };
  Block();
  dense(300);
  struct Case {
    int named;
    size_t cameAtLeast;
  };
  for (const Case& k : {Case{40, 41}, Case{300, 129}}) {
    SCOPED_TRACE(k.named);
    uint64_t allocations = 1, frees = 1;
    std::thread playing([&] {
      rx::testing::RealtimeScope rt;
      dense(k.named);
      allocations = rt.Allocations();
      frees = rt.Frees();
    });
    playing.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    ASSERT_GE(came.size(), k.cameAtLeast);
    EXPECT_EQ(came.front().second, "Click 0");
    EXPECT_TRUE(std::any_of(came.begin(), came.end(), [](const auto& m) { return m.second == "Beat"; }));
  }
}
