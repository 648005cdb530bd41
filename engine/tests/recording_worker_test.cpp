#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/compute/playback_visualisation.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"

namespace rx {
namespace {

// Each 16-bit sample holds the number of its frame, so a slot tells where
// its data came from.
void FrameNumbers(uint8_t* data, std::size_t bytes, const audio::WaveFormat& f, uint64_t first) {
  for (std::size_t i = 0; i < bytes / 2; ++i) {
    const auto v = static_cast<uint16_t>(first + i / f.channels);
    std::memcpy(data + 2 * i, &v, 2);
  }
}

struct Delivered {
  int slot;
  uint32_t bytes;
  uint32_t sequence;
  uint16_t firstFrame;
};

// One record unit on a manually clocked null input, 16-bit stereo: device
// buffers of 16384 bytes.
class RecordWorker : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    o.generator = &FrameNumbers;
    audio::SetWaveDevices({{audio::MakeNullOutput()}, {audio::MakeNullInput(o)}});
    RecordState().Recording = 1;
    RecordState().RecordAbortRequest = 0;
    RecordState().RecordOverload = 0;
  }
  void TearDown() override {
    if (unit_->device != nullptr) {
      IO_ResetInput(unit_);
      IO_CloseInput(unit_);
    }
    ResetRecordFillState(unit_);
    FreeRecordFillSlots(unit_);
    unit_->state = 0;
    unit_->flags = 0;
    StopRecordWorkerThread();
    SetOverflowConditionsForTesting(nullptr);
    RecordState().Recording = 0;
    audio::SetWaveDevices({});
    ProjectTest::TearDown();
  }

  void Open(int slotBytes) {
    ASSERT_EQ(AllocRecordFillSlots(unit_, kRecordFillSlots, slotBytes), 1);
    audio::WaveIn* handle = nullptr;
    ASSERT_EQ(IO_OpenInput(unit_, &handle, 0, audio::MakeWaveFormat(2, 44100, 16), 0), audio::kWaveNoError);
    // The record path hands every slot over before the start.
    for (int s = 0; s < kRecordFillSlots; ++s) ASSERT_EQ(IO_ReturnRecordBuffer(unit_, &unit_->slotHeaders[s]), 0);
    unit_->state = kRecordUnitStarted;
    IO_StartInput(unit_, 0);
  }

  // Blocks of 4096 frames, one at a time so the worker can add the
  // buffers back as a device would need.
  void Record(int blocks) {
    for (int i = 0; i < blocks; ++i) {
      clock_->Advance(4096);
      ASSERT_TRUE(WaitRecordWorkerIdle(2000));
    }
  }

  std::vector<Delivered> Deliveries() {
    std::vector<Delivered> out;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.message != kMsgRecordedBuffer) continue;
      const auto* h = reinterpret_cast<const audio::WaveHeader*>(q.lParam);
      const int slot = static_cast<int>(h->user);
      uint16_t first = 0;
      std::memcpy(&first, h->data, 2);
      out.push_back({slot, h->bytesRecorded, unit_->slots[slot].sequence, first});
    }
    return out;
  }

  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
  RecordUnit* unit_ = &RecordUnits()[0];
};

TEST_F(RecordWorker, FourDeviceBuffersFillOneSlot) {
  Open(65536);
  Record(3);
  EXPECT_TRUE(Deliveries().empty());
  Record(1);
  const std::vector<Delivered> d = Deliveries();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].slot, 0);
  EXPECT_EQ(d[0].bytes, 65536u);
  EXPECT_EQ(d[0].firstFrame, 0);
}

// A slot given back through QueueRecordBuffer is filled again from its
// start; a header that is none of the unit's slots is refused and the user
// is told.
TEST_F(RecordWorker, AQueuedSlotIsFilledAgainAndAStrangeHeaderIsRefused) {
  Open(65536);
  Record(4);
  std::vector<Delivered> d = Deliveries();
  ASSERT_EQ(d.size(), 1u);
  audio::WaveHeader* h = &unit_->slotHeaders[d[0].slot];
  EXPECT_EQ(QueueRecordBuffer(unit_, h, 65536, 2), 1);
  EXPECT_EQ(h->bytesRecorded, 0u);
  EXPECT_EQ(h->bufferLength, 65536u);
  audio::WaveHeader stranger;
  uint8_t data[16] = {};
  stranger.data = data;
  EXPECT_EQ(QueueRecordBuffer(unit_, &stranger, 16, 2), 0);
  bool told = false;
  for (const std::string& m : Messages()) told = told || m.find("waveInAddBuffer") != std::string::npos;
  EXPECT_TRUE(told) << "the user is not told";
  Record(40);  // ten slots' worth: the queued slot is among those filled again
  d = Deliveries();
  EXPECT_GE(d.size(), 10u);
}

TEST_F(RecordWorker, ASplitBlockFillsTwoSlotsInOrder) {
  Open(24576);  // one and a half device buffers
  Record(3);
  const std::vector<Delivered> d = Deliveries();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].slot, 0);
  EXPECT_EQ(d[1].slot, 1);
  EXPECT_LT(d[0].sequence, d[1].sequence);
  EXPECT_EQ(d[1].firstFrame, 24576 / 4);
}

TEST_F(RecordWorker, HeldSlotsOverflowIntoNodesAndAReturnedSlotTakesTheOldest) {
  Open(65536);
  Record(4 * kRecordFillSlots + 8);
  EXPECT_EQ(Deliveries().size(), 10u);
  EXPECT_EQ(RecordOverflowMemory(), 2 * 65552);
  ASSERT_EQ(IO_ReturnRecordBuffer(unit_, &unit_->slotHeaders[3]), 0);
  const std::vector<Delivered> d = Deliveries();
  ASSERT_EQ(d.size(), 11u);
  EXPECT_EQ(d[10].slot, 3);
  EXPECT_EQ(d[10].sequence, 11u);
  EXPECT_EQ(d[10].firstFrame, static_cast<uint16_t>(10 * 16384));
  EXPECT_EQ(RecordOverflowMemory(), 65552);
}

TEST_F(RecordWorker, AResetDeliversThePartlyFilledSlot) {
  Open(65536);
  Record(2);
  IO_ResetInput(unit_);
  const std::vector<Delivered> d = Deliveries();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0].slot, 0);
  EXPECT_EQ(d[0].bytes, 32768u);
}

TEST_F(RecordWorker, OverflowHasNoLimitBelow8MBAndKeepsWhatItHoldsWhenItAborts) {
  const OverflowConditions bad{0, 0, true};  // no memory, no page file, Escape held
  SetOverflowConditionsForTesting(&bad);
  unit_->overflowCount = 5;
  Open(65536);
  Record(4 * kRecordFillSlots + 4 * 128);
  EXPECT_EQ(RecordState().RecordAbortRequest.load(), 0);
  EXPECT_EQ(RecordOverflowMemory(), 128 * 65552);
  Record(1);
  EXPECT_EQ(RecordState().RecordAbortRequest.load(), 1);
  EXPECT_EQ(RecordState().RecordOverload.load(), 1);
  // The captured nodes were not thrown away: a returned slot takes one.
  ASSERT_EQ(IO_ReturnRecordBuffer(unit_, &unit_->slotHeaders[0]), 0);
  const std::vector<Delivered> d = Deliveries();
  ASSERT_EQ(d.size(), 11u);
  EXPECT_EQ(d[10].firstFrame, static_cast<uint16_t>(10 * 16384));
  unit_->overflowCount = 0;
}

// The speed request to an input device: no device here follows one, so an
// open input says so, a closed unit is refused, and "Flags4" 0x20000 keeps
// the request from being sent at all.
TEST_F(RecordWorker, AnInputsSpeedRequestIsAnsweredWithoutChangingTheInput) {
  EXPECT_EQ(SendInputSpeedMessage(unit_, 1.0), audio::kWaveInvalidHandle);
  Open(65536);
  EXPECT_EQ(SendInputSpeedMessage(unit_, 1.0), audio::kWaveNotSupported);
  EXPECT_EQ(SendInputSpeedMessage(unit_, std::nan("")), audio::kWaveInvalidHandle);
  GetTransportSettings().flags4 = 0x20000;
  EXPECT_EQ(SendInputSpeedMessage(unit_, 1.0), audio::kWaveNoError);
  GetTransportSettings().flags4 = 0;
  Record(4);
  ASSERT_EQ(Deliveries().size(), 1u);  // the input records on as before
}

// A program that opened recording input and ends without shutting playback
// down must still end cleanly: the worker that waits for device buffers
// outlives nothing it needs.
// What the record worker handed to the analysers' feed, kept without
// allocating (the feed runs on the worker).
struct FedBlock {
  int32_t bytes;
  int32_t source;
  int64_t position;
  uint16_t firstFrame;
};
std::atomic<int> g_fedCount{0};
FedBlock g_fed[16];

int RecordFed(const RecordUnit* unit, const void* data, int32_t bytes, int32_t source) {
  const int n = g_fedCount.load();
  if (n < 16) {
    uint16_t first = 0;
    std::memcpy(&first, data, 2);
    g_fed[n] = {bytes, source, unit->visuPosition.load(), first};
    g_fedCount.store(n + 1);
  }
  return bytes;
}

TEST_F(RecordWorker, EveryReceivedBlockReachesTheAnalysersWithItsPositionAndTheShownTrack) {
  g_fedCount = 0;
  SetRecordVisualisationFeed(&RecordFed);
  ProjektInfo arrangement;
  unit_->arrangement = &arrangement;
  unit_->bits = 16;
  unit_->channels = 2;
  unit_->targets[0].used = 1;
  unit_->targets[0].track = 2;
  Open(65536);
  Record(2);
  // The playback side shows track 2, which this unit records.
  SetVisualisationSource(2);
  Record(1);
  SetVisualisationSource(-1);
  SetRecordVisualisationFeed(nullptr);
  unit_->arrangement = nullptr;
  unit_->targets[0] = RecordTarget{};
  ASSERT_EQ(g_fedCount.load(), 3);
  const struct {
    int64_t position;
    int32_t source;
  } expected[] = {{0, -1}, {4096, -1}, {8192, 2}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_fed[i].bytes, 16384);
    EXPECT_EQ(g_fed[i].position, expected[i].position);
    EXPECT_EQ(g_fed[i].firstFrame, static_cast<uint16_t>(expected[i].position)) << "the block as received";
    EXPECT_EQ(g_fed[i].source, expected[i].source);
  }
}

TEST(RecordWorkerExit, TheProgramEndsCleanlyWithTheWorkerStillWaiting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartRecordWorkerThread();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rx
