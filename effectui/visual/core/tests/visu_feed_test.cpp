// The playback group's feed as the output mix calls it: FeedVisualisation
// with blocks of the play-buffer sizes the program offers. The audio side
// never allocates, frees or waits; a block that finds the ring busy or
// sized for another length is dropped and counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_peak_analyser.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_options.h"
#include "engine/recording/record_units.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

// One analysis by the two-channel peak meter registered as `id` in the
// group, with the meter settings given.
bool AnalysePeaks(VisuWindowList& group, uint32_t id, VisuSettings settings = {}) {
  MeterBand records[2];
  VisuResult result;
  result.kind = kVisuResultPeak;
  result.settings = &settings;
  result.records = records;
  result.recordCount = 2;
  return group.Analyse(id, result);
}

class VisuFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    group_ = &PlaybackVisuGroup();  // connects the group to the mix's feed
    project_ = std::make_unique<ProjektInfo>();
    unit_.project = project_.get();
    auto peak = std::make_unique<VisuAnalPeak>(group_);
    peak_ = peak.get();
    (void)peak_->Configure(kVisuReadStreaming, 4410, 2, 0);
    ASSERT_TRUE(peak_->SetUpStates(2));
    id_ = group_->Register(std::move(peak), 0);
    ASSERT_NE(id_, 0u);
    group_->SetAudibleClock(nullptr);
  }
  void TearDown() override {
    (void)group_->Unregister(id_);
    group_->FreeRing();
    SetVisualisationSource(-1);
  }
  // One block of the mix: stereo floats of a 0.5 sine on the left, 0.25 on the right.
  int Feed(int32_t frames, int64_t position, int32_t source = -1) {
    block_.resize(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
      const float s = static_cast<float>(std::sin(0.05 * static_cast<double>(position + i)));
      block_[2 * i] = 0.5f * s;
      block_[2 * i + 1] = 0.25f * s;
    }
    unit_.audiblePosition = position;
    return FeedVisualisation(&unit_, block_.data(), frames, source, 0, static_cast<int32_t>(position),
                             static_cast<int32_t>(position >> 32), -1, nullptr);
  }
  VisuWindowList* group_ = nullptr;
  std::unique_ptr<ProjektInfo> project_;
  AudioOutUnit unit_;
  VisuAnalPeak* peak_ = nullptr;
  uint32_t id_ = 0;
  std::vector<float> block_;
};

TEST_F(VisuFeed, BlocksOfEveryPlayBufferSizeReachTheMeterWithoutAllocatingOrWaiting) {
  for (const int32_t frames : kPlayBufferFrames) {
    SCOPED_TRACE(frames);
    unit_.framesPerBuffer = frames;
    // A block that needs a ring of another length asks for it; the
    // user-interface thread makes it at its tick.
    const int32_t capacity = std::max(frames * 8, kVisuMinRingFrames);
    const bool resize = group_->RingCapacity() != capacity;
    EXPECT_EQ(Feed(frames, 0), resize ? 0 : frames);
    EXPECT_EQ(group_->ApplyPendingFormat(), resize);
    EXPECT_EQ(group_->RingCapacity(), capacity);
    {
      testing::RealtimeScope rt;
      for (int b = 1; b <= 6; ++b) ASSERT_EQ(Feed(frames, static_cast<int64_t>(b) * frames), frames);
      EXPECT_EQ(rt.Violations(), 0u);
      EXPECT_EQ(rt.Frees(), 0u);
    }
    VisuSettings settings;
    settings.peakDecay = 333;
    settings.peakHold = 500;
    settings.peakHoldDownDecay = 1736;
    ASSERT_TRUE(AnalysePeaks(*group_, id_, settings));
    // Independent of the meter: the peaks of the sine over what was fed.
    EXPECT_NEAR(peak_->State(0)->w[6], 0.5, 1e-3);
    EXPECT_NEAR(peak_->State(1)->w[6], 0.25, 1e-3);
  }
}

TEST_F(VisuFeed, OnlyTheSelectedSourceIsTaken) {
  unit_.framesPerBuffer = 4000;
  (void)Feed(4000, 0);
  (void)group_->ApplyPendingFormat();
  EXPECT_EQ(Feed(4000, 4000, 3), 0) << "a track's block while the master is shown";
  EXPECT_EQ(Feed(4000, 8000, -1), 4000);
  EXPECT_FALSE(group_->FreeRunning()) << "the mix's blocks are read at the audible clock";
  SetVisualisationSource(3);
  EXPECT_EQ(Feed(4000, 12000, -1), 0) << "the master's block while track 3 is shown";
  EXPECT_EQ(Feed(4000, 12000, 3), 4000);
  (void)group_->Unregister(id_);
  id_ = 0;
  EXPECT_EQ(Feed(4000, 16000, 3), 0) << "no analyser: nothing is written";
}

TEST_F(VisuFeed, AWaveProjectsOutputIsTakenInTheUnitsFormat) {
  project_->pi_Kind = kProjektWave;
  unit_.framesPerBuffer = 4000;
  unit_.channels = 2;
  std::vector<int16_t> pcm(8000);
  for (int i = 0; i < 4000; ++i) {
    pcm[2 * i] = static_cast<int16_t>(i % 2 == 0 ? -32768 : 16384);
    pcm[2 * i + 1] = 8192;
  }
  auto feed = [&](int64_t at) {
    return FeedVisualisation(&unit_, reinterpret_cast<const float*>(pcm.data()), 4000, -1, 0,
                             static_cast<int32_t>(at), 0, kVisuFormatInt16, nullptr);
  };
  (void)feed(0);
  (void)group_->ApplyPendingFormat();
  {
    testing::RealtimeScope rt;
    ASSERT_EQ(feed(4000), 4000);
    ASSERT_EQ(feed(8000), 4000);
    EXPECT_EQ(rt.Violations(), 0u);
  }
  ASSERT_TRUE(AnalysePeaks(*group_, id_));
  EXPECT_FLOAT_EQ(static_cast<float>(peak_->State(0)->w[6]), 1.0f) << "-32768 is full scale";
  EXPECT_FLOAT_EQ(static_cast<float>(peak_->State(1)->w[6]), 0.25f);
  EXPECT_GT(peak_->State(0)->w[23], 0) << "full scale counts as clipped";
}

// The renderer hands a wave project's block over in its own sub format:
// each of them is read as that layout (a negative full-scale sample is 1).
TEST_F(VisuFeed, EachOfTheRenderersFormatsIsReadAsItsLayout) {
  project_->pi_Kind = kProjektWave;
  unit_.framesPerBuffer = 1000;
  unit_.channels = 2;
  const struct {
    int32_t subformat, size;
    uint8_t fullScale[4];
  } cases[] = {
      {kOutput16, 2, {0x00, 0x80}},
      {kOutput24, 3, {0x00, 0x00, 0x80}},
      {kOutput32, 4, {0x00, 0x00, 0x00, 0x80}},
      {kOutputFloat, 4, {0x00, 0x00, 0x80, 0xBF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subformat);
    std::vector<uint8_t> block(static_cast<size_t>(1000) * 2 * c.size, 0);
    for (int32_t f = 0; f < 1000; f += 5) std::memcpy(&block[static_cast<size_t>(f) * 2 * c.size], c.fullScale, c.size);
    auto feed = [&](int64_t at) {
      return FeedVisualisation(&unit_, reinterpret_cast<const float*>(block.data()), 1000, -1, 0,
                               static_cast<int32_t>(at), 0, c.subformat, nullptr);
    };
    (void)feed(0);
    (void)group_->ApplyPendingFormat();
    ASSERT_EQ(feed(1000), 1000);
    ASSERT_EQ(feed(2000), 1000);
    peak_->Reset(true);
    ASSERT_TRUE(AnalysePeaks(*group_, id_));
    EXPECT_FLOAT_EQ(static_cast<float>(peak_->State(0)->w[6]), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(peak_->State(1)->w[6]), 0.0f);
  }
}

TEST_F(VisuFeed, ABlockThatFindsTheRingBeingReadIsDroppedNotWaitedFor) {
  unit_.framesPerBuffer = 4000;
  (void)Feed(4000, 0);
  (void)group_->ApplyPendingFormat();
  ASSERT_EQ(Feed(4000, 4000), 4000);
  // The user-interface thread resets the ring while the mix feeds; the
  // feed never waits for it, whatever the timing.
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    while (!stop.load()) (void)group_->ResetRing();
  });
  uint64_t violations = 0;
  int64_t at = 8000;
  for (int i = 0; i < 2000; ++i, at += 4000) {
    testing::RealtimeScope rt;
    (void)Feed(4000, at);
    violations += rt.Violations();
  }
  stop.store(true);
  ui.join();
  EXPECT_EQ(violations, 0u);
}

// The recorder's blocks in each sample width it records, handed over as the
// record worker hands them (through the feed the group installs): the
// record group takes them at full scale one; a block of the track the
// playback group shows reaches that group too, which then follows what is
// written.
TEST_F(VisuFeed, RecordedBlocksReachTheRecordGroupAndTheShownTrackThePlaybackGroup) {
  VisuWindowList& record = RecordVisuGroup();
  auto peak = std::make_unique<VisuAnalPeak>(&record);
  VisuAnalPeak* meter = peak.get();
  (void)meter->Configure(kVisuReadStreaming, 1024, 2, 0);
  ASSERT_TRUE(meter->SetUpStates(2));
  const uint32_t id = record.Register(std::move(peak), 0);
  ASSERT_NE(id, 0u);
  auto unit = std::make_unique<RecordUnit>();
  unit->channels = 2;
  unit->arrangement = project_.get();
  const struct Case {
    int32_t bits;
    int32_t format;
    uint8_t fullScale[4];  // one negative full-scale sample, little-endian
  } cases[] = {
      {16, kVisuFormatInt16, {0x00, 0x80}},
      {24, kVisuFormatInt24, {0x00, 0x00, 0x80}},
      {32, kVisuFormatInt32, {0x00, 0x00, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    unit->bits = c.bits;
    EXPECT_EQ(RecordUnitFormat(*unit), c.format);
    const int32_t size = c.bits / 8;
    std::vector<uint8_t> block(static_cast<size_t>(4096) * 2 * size, 0);
    for (int32_t f = 0; f < 4096; f += 7) std::memcpy(&block[static_cast<size_t>(f) * 2 * size], c.fullScale, size);
    const auto bytes = static_cast<int32_t>(block.size());
    unit->visuPosition = 0;
    (void)FeedRecordVisualisation(unit.get(), block.data(), bytes, -1);
    (void)record.ApplyPendingFormat();
    {
      testing::RealtimeScope rt;
      for (int b = 1; b <= 3; ++b) {
        unit->visuPosition = static_cast<int64_t>(b) * 4096;
        ASSERT_EQ(FeedRecordVisualisation(unit.get(), block.data(), bytes, -1), 4096);
      }
      EXPECT_EQ(rt.Violations(), 0u);
    }
    meter->Reset(true);
    ASSERT_TRUE(AnalysePeaks(record, id));
    EXPECT_FLOAT_EQ(static_cast<float>(meter->State(0)->w[6]), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(meter->State(1)->w[6]), 0.0f);
  }
  // The shown track's input: the playback group takes it as well and
  // follows the written frames from then on.
  unit->bits = 16;
  std::vector<int16_t> pcm(8192, 1000);
  unit_.framesPerBuffer = 4096;
  (void)Feed(4096, 0);
  (void)group_->ApplyPendingFormat();
  SetVisualisationSource(1);
  for (int b = 1; b <= 2; ++b) {
    unit->visuPosition = static_cast<int64_t>(b) * 4096;
    EXPECT_EQ(FeedRecordVisualisation(unit.get(), pcm.data(), 16384, 1), 4096);
  }
  EXPECT_TRUE(group_->FreeRunning());
  EXPECT_GT(group_->Written(), 0);
  EXPECT_EQ(FeedRecordVisualisation(record, unit.get(), nullptr, 16384, -1), 0);
  EXPECT_EQ(FeedRecordVisualisation(record, nullptr, pcm.data(), 16384, -1), 0);
  EXPECT_EQ(FeedRecordVisualisation(record, unit.get(), pcm.data(), 3, -1), 0) << "less than one frame";
  (void)record.Unregister(id);
  EXPECT_EQ(FeedRecordVisualisation(record, unit.get(), pcm.data(), 16384, -1), 0) << "no analyser";
  record.FreeRing();
}

}  // namespace
}  // namespace rx
