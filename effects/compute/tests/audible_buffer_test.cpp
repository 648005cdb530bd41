// Which output buffer is heard, and which block of it the displays measure.
#include "effects/compute/audible_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace rx {
namespace {

TEST(AudibleBufferTracker, FollowsTheRingFromItsFillingToTheSteadyState) {
  struct Step {
    int32_t queued;   // index queued, or kRestart
    int32_t audible;  // expected afterwards
  };
  struct Case {
    const char* what;
    int32_t buffers;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a ring of four: nothing until the second, then the oldest",
       4,
       {{0, -1}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 1}}},
      {"a restart forgets the steady state",
       3,
       {{0, -1}, {1, 0}, {2, 0}, {0, 1}, {AudibleBufferTracker::kRestart, -1}, {0, -1}, {1, 0}, {2, 0}, {0, 1}}},
      {"a ring of two", 2, {{0, -1}, {1, 0}, {0, 1}, {1, 0}}},
      {"a restart between fills", 4, {{0, -1}, {1, 0}, {AudibleBufferTracker::kRestart, -1}, {0, -1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    AudibleBufferTracker t;
    EXPECT_EQ(t.Audible(), -1) << c.what;
    uint32_t now = 5000;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // While the ring fills, buffer 0 stays the audible one. After the last index has been
      // queued, the audible buffer is the one following the queued index, modulo the ring size: in
      // a ring of four, queueing 3 gives 0 and queueing 0 again gives 1.
      t.Track(c.steps[i].queued, c.buffers, now);
      uint32_t since = 0;
      EXPECT_EQ(t.Audible(&since), c.steps[i].audible) << c.what << ", step " << i;
      // The reported time must be that of the latest call, even when the audible index did not
      // change or went back to -1 on a restart. The times 5000, 5093, 5186 and so on tell the
      // steps apart.
      EXPECT_EQ(since, now) << c.what << ", step " << i;
      now += 93;
    }
  }
}

// A stop stores its restart from the user interface while the playback
// thread may be queueing: the restart must hold, or the displays follow a
// ring that no longer plays. The queueing thread only ever queues a middle
// buffer, which leaves the filling state as it is; so once the restart is
// in, every later queue must read "the first buffer".
TEST(AudibleBufferTracker, ARestartFromAnotherThreadIsNeverLost) {
  int lost = 0;
  for (int trial = 0; trial < 200 && lost == 0; ++trial) {
    AudibleBufferTracker t;
    for (int i = 0; i < 4; ++i) t.Track(i, 4, 1);  // steady
    std::atomic<bool> stop{false};
    std::thread queueing([&] {
      while (!stop.load(std::memory_order_acquire)) t.Track(1, 4, 2);
      // This last queue decides the result. From the filling state, buffer 1 makes buffer 0
      // audible; had the restart been lost, the ring would still be steady and the same call would
      // make buffer 2 audible.
      t.Track(1, 4, 3);
    });
    std::thread ui([&] {
      t.Track(AudibleBufferTracker::kRestart, 0, 4);
    });
    // Joining this thread before setting the flag puts the restart ahead of the final queue. With
    // the flag set earlier, the restart could come last, leave -1 and count as lost although the
    // tracker kept it.
    ui.join();
    stop.store(true, std::memory_order_release);
    queueing.join();
    if (t.Audible() != 0) ++lost;
  }
  EXPECT_EQ(lost, 0);
}

TEST(AudibleWindow, FollowsThePlayedSamplesAndStaysInsideTheBuffer) {
  struct Case {
    const char* what;
    int32_t bufferBytes, bytesPerFrame;
    uint32_t elapsedMs;
    int32_t rate;
    int32_t offset, frames;
  };
  const Case cases[] = {
      {"2048 bytes are measured whole from their start", 2048, 4, 0, 44100, 0, 512},
      {"... however much was played", 2048, 4, 500, 44100, 0, 512},
      {"3000 bytes: the window moves with the play", 3000, 4, 100, 1000, 400, 512},
      {"... and reaches the last 2048 bytes 952 bytes in", 3000, 4, 238, 1000, 952, 512},
      {"... where it stays", 3000, 4, 10000, 1000, 952, 512},
      {"16384 bytes: an 8192-byte window, 4096 bytes of it measured", 16384, 4, 0, 44100, 0, 1024},
      {"4096 frames at 44.1 kHz: 1 s in clamps at the window", 16384, 4, 1000, 44100, 8192, 1024},
      {"93 ms at 44.1 kHz: 4101 frames played", 65536, 4, 93, 44100, 16404, 1024},
      {"24-bit stereo: whole 6-byte frames", 24576, 6, 1, 44100, 264, 682},
      {"24-bit: the clamp lands on a frame", 24576, 6, 1000, 44100, 16380, 682},
      {"mono 16-bit", 8192, 2, 0, 44100, 0, 2048},
      {"no buffer", 0, 4, 0, 44100, 0, 0},
      {"no rate", 2048, 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Elapsed time becomes whole frames first and bytes second: 93 ms at 44100 is 4101 frames, or
    // 16404 bytes. The clamp also rounds down to a frame: 24576 - 8192 = 16384 bytes hold 2730
    // frames of 6 bytes, which gives 16380.
    const AudibleWindow w = LocateAudibleWindow(c.bufferBytes, c.bytesPerFrame, c.elapsedMs, c.rate);
    EXPECT_EQ(w.offset, c.offset) << c.what;
    EXPECT_EQ(w.frames, c.frames) << c.what;
  }
}

TEST(DeviceBlock, PeaksAndDotsComeFromTheUpperSixteenBitsOfEachSample) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t frames, channels, bytesPerSample;
    // Wider than a sample because the magnitude of -32768 is 32768, which int16_t cannot hold.
    int32_t peaks[2];
    std::vector<int16_t> stereo;
  };
  const Case cases[] = {
      {"16-bit stereo",
       {0x00, 0x10, 0x00, 0xF0, 0x00, 0x80, 0xFF, 0x7F},
       2, 2, 2, {32768, 32767}, {0x1000, -0x1000, -32768, 32767}},
      {"24-bit stereo: the low byte goes",
       {0xAB, 0x34, 0x12, 0xCD, 0xCC, 0xED},
       1, 2, 3, {0x1234, 0x1234}, {0x1234, -0x1234}},
      {"32-bit stereo",
       {0x11, 0x22, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0},
       1, 2, 4, {0x4000, 0x4000}, {0x4000, -0x4000}},
      {"mono on both sides", {0x00, 0x20, 0x00, 0xE0}, 2, 1, 2, {0x2000, 0x2000}, {0x2000, 0x2000, -0x2000, -0x2000}},
  };
  for (const Case& c : cases) {
    int32_t peaks[2] = {-1, -1};
    // Two values per frame are expected even for mono input. The 7s make a value that was never
    // written show up in the comparison.
    std::vector<int16_t> stereo(2 * static_cast<size_t>(c.frames), 7);
    // Samples are signed with the low byte first: CD CC ED loses CD and leaves 0xEDCC, which is
    // -0x1234 and counts as 0x1234 for the peak.
    MeasureDeviceBlock(c.bytes.data(), c.frames, c.channels, c.bytesPerSample, peaks, stereo.data());
    EXPECT_EQ(peaks[0], c.peaks[0]) << c.what;
    EXPECT_EQ(peaks[1], c.peaks[1]) << c.what;
    EXPECT_EQ(stereo, c.stereo) << c.what;
  }
  int32_t peaks[2] = {-1, -1};
  const uint8_t loud[4] = {0xFF, 0x7F, 0xFF, 0x7F};
  MeasureDeviceBlock(loud, 1, 2, 8, peaks, nullptr);  // no such sample size
  EXPECT_EQ(peaks[0], 0);
  EXPECT_EQ(peaks[1], 0);
}

}  // namespace
}  // namespace rx
