#pragma once
// A project test that plays small arrangements of constant levels through
// one output unit on the null device, with a submix bus among the tracks,
// and a second thread that refills the unit's buffers under the refill
// lock, as the device callbacks do, while the test edits the arrangement.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"

namespace rx::projecttest {

class BusPlayTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetPlaySpeedControl();
    Playback().outputUnitMode = 0;
    Playback().bounceState = 0;
    SetPlayedSegmentSink(nullptr);
  }
  void TearDown() override {
    if (unit_) ReleaseUnitMix(unit_.get());
    SetPlaySpeed(1.0);
    ResetPlaySpeedControl();
    ProjectTest::TearDown();
  }

  // A mono memory wave of `frames` frames holding `value` throughout.
  ProjektInfo* Level(int16_t value, int64_t frames) {
    ProjektInfo* w = Wave("level", frames, 44100, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    FillMonoWave(w, frames, [value](int64_t) { return value; });
    return w;
  }

  static PlayListEntry* Place(SampleInfo* track, ProjektInfo* source, int64_t start, int64_t end) {
    return PlaceObject(track, source, start, end);
  }

  // Track 0 plays `quiet` (1/512) into the submix bus at track 6, track 1
  // plays `louder` (2/512) straight out: 3/512 on the device while the bus
  // gets its submix.
  ProjektInfo* QuietThroughBusSix() {
    ProjektInfo* quiet = Level(64, 1 << 16);
    ProjektInfo* louder = Level(128, 1 << 16);
    ProjektInfo* a = Tracks(8, 1 << 16);
    Place(GetTrackByIndex(a, 0), quiet, 0, 1 << 16);
    Place(GetTrackByIndex(a, 1), louder, 0, 1 << 16);
    GetTrackByIndex(a, 0)->si_TrackFlags = kBusToSubmix;
    GetTrackByIndex(a, 0)->si_OutputNumber = 6;
    GetTrackByIndex(a, 6)->si_TrackFlags = kBusSubmix;
    return a;
  }

  ProjektInfo* Tracks(int count, int64_t length) {
    ProjektInfo* a = Arrangement("probe", 1, 44100, length);
    EXPECT_NE(a, nullptr);
    // Stereo tracks: an edit that pairs tracks again leaves them as they are.
    SampleInfo* first = ListFirstAs<SampleInfo>(&a->pi_Samples);
    first->si_Channels = 2;
    first->si_Flags |= kSiStereo;
    while (a->pi_Mode < count) EXPECT_NE(CreateTrackLike(a, first), nullptr);
    GetMasterMixState(a, 0, 0);
    return a;
  }

  // The unit plays the arrangement to a device buffer of `subformat`.
  AudioOutUnit& Play(ProjektInfo* a, int frames, int64_t position, int subformat = kOutputFloat) {
    if (unit_) ReleaseUnitMix(unit_.get());
    unit_ = std::make_unique<AudioOutUnit>();
    AudioOutUnit& u = *unit_;
    AimUnitAt(u, a, frames, position);
    u.bufferCount = 1;
    u.outputSubformat = subformat;
    device_.assign(8 * static_cast<size_t>(frames), 0);
    u.renderTargets[0] = device_.data();
    EXPECT_EQ(PrepareUnitMix(&u), 1);
    return u;
  }
  const float* Device() const { return reinterpret_cast<const float*>(device_.data()); }

  std::unique_ptr<AudioOutUnit> unit_;
  std::vector<uint8_t> device_;
};

// Refills the unit's buffers on its own thread, each under the refill lock,
// until it is stopped or goes out of scope (however the test ends). `each`
// runs after every buffer, still under the lock, and may look at the device
// data; `before` runs under the lock before every buffer.
//
// It refills as the device callback does: the lock is only tried, so a
// buffer asked for while an edit holds it is passed by (it would go out as
// silence), and between two buffers the locks stay free for a while, as
// they do while the device plays the last buffer. A loop that took the lock
// again at once would hold it nearly all the time: an edit's wait for it
// would then depend on the scheduler (seconds on a loaded machine) and the
// play lock's poll would take the refill for a hung plug-in.
class RefillThread {
 public:
  static constexpr std::chrono::microseconds kPeriod{200};

  // `period` 0: buffer after buffer, for a test that races the refill's
  // own locks against an edit's and wants them overlapping as often as can
  // be (its edits must not wait for the buffer lock).
  explicit RefillThread(AudioOutUnit& unit, std::function<void()> each = {}, std::function<void()> before = {},
                        std::chrono::microseconds period = kPeriod)
      : thread_([this, &unit, each = std::move(each), before = std::move(before), period] {
          while (!stop_.load()) {
            {
              PlayBufferLock refill(1, LockWait::kNever);
              if (refill.Held()) {
                if (before) before();
                if (MixMultitrackBuffer(&unit, -1, 0) != 1) failures_.fetch_add(1);
                if (each) each();
                buffers_.fetch_add(1);
              }
            }
            if (period.count() > 0) std::this_thread::sleep_for(period);
          }
        }) {}
  ~RefillThread() { Stop(); }
  RefillThread(const RefillThread&) = delete;
  RefillThread& operator=(const RefillThread&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Waits until a buffer ends after the call.
  void AwaitBuffer() const {
    const int before = buffers_.load();
    while (buffers_.load() <= before) std::this_thread::yield();
  }
  int Buffers() const { return buffers_.load(); }
  int Failures() const { return failures_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> buffers_{0}, failures_{0};
  std::thread thread_;
};

// Mixes the unit from the arrangement's start again and again on another
// thread and counts in `wrong` the buffers whose device data (`device`, two
// channels) is not `level` throughout.
inline std::unique_ptr<RefillThread> MixFromStartAtLevel(AudioOutUnit& u, const float* device, float level,
                                                         std::atomic<int>* wrong,
                                                         std::chrono::microseconds period = RefillThread::kPeriod) {
  return std::make_unique<RefillThread>(
      u,
      [device, level, wrong, frames = u.framesPerBuffer] {
        for (int i = 0; i < 2 * frames; ++i) {
          if (std::fabs(device[i] - level) > 1e-6f) {
            wrong->fetch_add(1);
            return;
          }
        }
      },
      [&u] { u.renderPosition = u.audiblePosition = 0; }, period);
}

}  // namespace rx::projecttest
