#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/track_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/recording/monitor_ring.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

// Interleaved 16-bit frames: left `l`, right `r` (stereo) or `l` alone.
std::vector<uint8_t> Frames16(int frames, int channels, int16_t l, int16_t r) {
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * 2);
  for (int f = 0; f < frames; ++f) {
    std::memcpy(&bytes[(f * channels) * 2], &l, 2);
    if (channels == 2) std::memcpy(&bytes[(f * channels + 1) * 2], &r, 2);
  }
  return bytes;
}

// What the mix takes is what the input wrote, in order, and silence where
// the writer has not delivered: never frames of an earlier block again.
TEST(MonitorRing, BlocksHoldTheWrittenFramesThenSilence) {
  struct Case {
    const char* what;
    int channels;
    int written;  // frames written before the block
    int block;
    int lag;
    int expectGot;
    float expectLeft, expectRight;  // of the block's first frame
  } cases[] = {
      {"stereo, more than a block", 2, 3000, 1024, 8192, 1024, 0.25f, -0.5f},
      {"stereo, an underrun", 2, 300, 1024, 8192, 300, 0.25f, -0.5f},
      {"mono into both sides", 1, 2048, 512, 8192, 512, 0.25f, 0.25f},
      {"nothing written", 2, 0, 512, 8192, 0, 0.0f, 0.0f},
      {"beyond the lag the oldest go", 2, 6000, 1024, 1024, 1024, 0.25f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonitorRing ring;
    ASSERT_TRUE(ring.Prepare(c.channels, c.lag));
    const auto bytes = Frames16(c.written, c.channels, 8192, -16384);
    EXPECT_EQ(ring.Write(bytes.data(), static_cast<int>(bytes.size()), 0), c.written);
    EXPECT_EQ(ring.TakeBlock(c.block), c.expectGot);
    EXPECT_FLOAT_EQ(ring.Block()[0], c.expectLeft);
    EXPECT_FLOAT_EQ(ring.Block()[1], c.expectRight);
    // The frames after what was delivered are silent.
    for (int f = c.expectGot; f < c.block; ++f) {
      ASSERT_EQ(ring.Block()[2 * f], 0.0f) << f;
      ASSERT_EQ(ring.Block()[2 * f + 1], 0.0f) << f;
    }
    // At most the lag is left waiting; a second block reads on from there
    // and runs dry as the first did.
    EXPECT_LE(ring.Waiting(), c.lag);
    const int64_t left = ring.Waiting();
    EXPECT_EQ(ring.TakeBlock(c.block), std::min<int64_t>(left, c.block));
    if (left == 0) {
      EXPECT_EQ(ring.Block()[0], 0.0f) << "a dry ring repeats its last block";
    }
  }
}

TEST(MonitorRing, AFullRingDropsTheNewestAndAReopenSkipsTheOldDevice) {
  MonitorRing ring;
  ASSERT_TRUE(ring.Prepare(2, MonitorRing::kCapacityFrames));
  const auto first = Frames16(MonitorRing::kCapacityFrames, 2, 100, 100);
  EXPECT_EQ(ring.Write(first.data(), static_cast<int>(first.size()), 0), MonitorRing::kCapacityFrames);
  const auto more = Frames16(10, 2, 200, 200);
  EXPECT_EQ(ring.Write(more.data(), static_cast<int>(more.size()), 0), 0) << "unread frames were overwritten";
  ASSERT_EQ(ring.TakeBlock(16), 16);
  EXPECT_FLOAT_EQ(ring.Block()[0], 100.0f / 32768.0f);
  // Opened again for another device: what the old one left is not heard,
  // what the new one writes is.
  ASSERT_TRUE(ring.Prepare(1, 4096));
  const auto fresh = Frames16(64, 1, 300, 0);
  EXPECT_EQ(ring.Write(fresh.data(), static_cast<int>(fresh.size()), 0), 16) << "room left by the reader";
  EXPECT_EQ(ring.TakeBlock(64), 16);
  EXPECT_FLOAT_EQ(ring.Block()[0], 300.0f / 32768.0f);
}

TEST(MonitorRing, WidthsOfTheRecordedSamples) {
  struct Case {
    int bitMode;
    std::vector<uint8_t> frame;  // one stereo frame
    float left, right;
  } cases[] = {
      {0, {0x00, 0x40, 0x00, 0xC0}, 0.5f, -0.5f},
      {4, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 0.5f, -0.5f},
      {5, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0}, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitMode);
    MonitorRing ring;
    ASSERT_TRUE(ring.Prepare(2, 4096));
    EXPECT_EQ(ring.Write(c.frame.data(), static_cast<int>(c.frame.size()), c.bitMode), 1);
    EXPECT_EQ(ring.TakeBlock(1), 1);
    EXPECT_FLOAT_EQ(ring.Block()[0], c.left);
    EXPECT_FLOAT_EQ(ring.Block()[1], c.right);
  }
}

// Neither side allocates or waits, whatever the block size.
TEST(MonitorRing, WriterAndReaderKeepTheAudioThreadsRules) {
  MonitorRing ring;
  ASSERT_TRUE(ring.Prepare(2, 8192));
  const auto bytes = Frames16(4096, 2, 1000, -1000);
  for (int block : {64, 441, 1024, 4096, 16384}) {
    testing::RealtimeScope rt;
    for (int i = 0; i < 8; ++i) {
      (void)ring.Write(bytes.data(), static_cast<int>(bytes.size()), 0);
      (void)ring.TakeBlock(block);
    }
    EXPECT_EQ(rt.Violations(), 0u) << block;
  }
}

// Two armed tracks on the two sides of one stereo input; the transport
// plays the arrangement on the null output at the play-buffer size while a
// recording runs. Only what monitors is heard: the left input (0.25) for
// track 1, the right (-0.5) for track 2.
class MonitoredMix : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeNullInput(o)}});
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;
    ResetPlaySpeedControl();
    Playback().playing = 0;
  }
  void TearDown() override {
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    StopPlaybackThread();
    RecordState().Recording = 0;
    RecordState().LevelMonitorOn = 0;
    audio::SetWaveDevices({});
    GetTransportSettings() = TransportSettings{};
    ProjectTest::TearDown();
  }
  ProjektInfo* TwoTrackArrangement() {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = 200000;
    r.channels = 2;
    r.name = "arr";
    r.folder = Folder();
    ProjektInfo* a = CreateProjekt(&r);
    if (a == nullptr) return nullptr;
    int side = kInputLeft;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      t->si_MixFlags |= kTrackRecordArmed;
      t->si_InputDevice = 0;
      t->si_InputMode = side;
      side = kInputRight;
    }
    return a;
  }
  int16_t Sample(const AudioOutUnit& u, int slot, int frame, int channel) {
    int16_t v;
    std::memcpy(&v, u.data[slot] + 4 * frame + 2 * channel, 2);
    return v;
  }
  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
};

TEST_F(MonitoredMix, OnlyTheMonitoredTracksInputIsPlayed) {
  struct Case {
    const char* what;
    int monitor1, monitor2;
    bool recording;
    int written;  // input frames delivered before the play
    int16_t expect;  // the first frame of the first buffer, both sides
  } cases[] = {
      {"track 1 monitors", 1, 0, true, 20000, 8192},
      {"track 2 monitors", 0, 1, true, 20000, -16384},
      {"both monitor", 1, 1, true, 20000, 8192 - 16384},
      {"neither monitors", 0, 0, true, 20000, 0},
      {"no input runs", 1, 1, false, 20000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = TwoTrackArrangement();
    ASSERT_NE(a, nullptr);
    a->pi_PlayMode = kPlayStopAtEnd;
    ASSERT_EQ(SetTrackMonitoring(a, 0, false, c.monitor1), c.monitor1);
    ASSERT_EQ(SetTrackMonitoring(a, 1, false, c.monitor2), c.monitor2);
    RecordState().Recording = c.recording ? 1 : 0;
    RecordUnit& unit = RecordUnits()[0];
    ASSERT_TRUE(unit.monitor.Prepare(2, MonitorRing::kCapacityFrames));
    const auto bytes = Frames16(c.written, 2, 8192, -16384);
    ASSERT_EQ(unit.monitor.Write(bytes.data(), static_cast<int>(bytes.size()), 0), c.written);
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    const AudioOutUnit& u = OutputUnits()[0];
    ASSERT_NE(u.data[0], nullptr);
    const int frames = u.framesPerBuffer;
    ASSERT_GT(frames, 0);
    for (int side = 0; side < 2; ++side) {
      EXPECT_NEAR(Sample(u, 1, frames / 2, side), c.expect, 2) << side;
    }
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    RecordState().Recording = 0;
  }
}

// The input ends: the buffers after it are silent, not its last block again.
TEST_F(MonitoredMix, AnInputThatRunsDryPlaysSilence) {
  ProjektInfo* a = TwoTrackArrangement();
  ASSERT_NE(a, nullptr);
  a->pi_PlayMode = kPlayStopAtEnd;
  ASSERT_EQ(SetTrackMonitoring(a, 0, true, 1), 1);
  RecordState().Recording = 1;
  RecordUnit& unit = RecordUnits()[0];
  ASSERT_TRUE(unit.monitor.Prepare(2, MonitorRing::kCapacityFrames));
  ASSERT_EQ(StartPlaybackThread(), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  // The play buffer's size, and 1000 frames into the second buffer (the
  // first fades in).
  const int buffer = 4096;
  const auto bytes = Frames16(buffer + 1000, 2, 8192, -16384);
  ASSERT_EQ(unit.monitor.Write(bytes.data(), static_cast<int>(bytes.size()), 0), buffer + 1000);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  ASSERT_EQ(u.framesPerBuffer, buffer);
  EXPECT_NEAR(Sample(u, 1, 10, 0), 8192, 2);
  EXPECT_NEAR(Sample(u, 1, 999, 1), 8192, 2);
  EXPECT_NEAR(Sample(u, 1, 1000, 0), 0, 2);
  EXPECT_NEAR(Sample(u, 1, 3000, 0), 0, 2);
  for (int s = 2; s < u.bufferCount; ++s) EXPECT_NEAR(Sample(u, s, 10, 0), 0, 2) << "slot " << s;
}

}  // namespace
}  // namespace rx
