// The play speed while an arrangement plays: the user-interface thread sets
// speeds and opens and closes other units while the mix thread renders
// buffers of one frame to the largest play buffer and advances its unit as
// the playback thread does. No buffer allocates, frees, waits or locks a
// mutex for it; each speed set reaches the unit at its next buffer; and
// registrations at an unchanged speed leave the mixed bits as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

constexpr int kRate = 44100;
constexpr int kOtherUnits = 3;

uint64_t Hash(const float* samples, int count) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &samples[i], sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

class PlaySpeedRace : public projecttest::UnitMixTest {
 protected:
  void SetUp() override {
    UnitMixTest::SetUp();
    ResetPlaySpeedControl();
  }
  void TearDown() override {
    for (AudioOutUnit& u : others_) (void)UnregisterSpeedUnit(&u);
    (void)UnregisterSpeedUnit(&unit_);
    ResetPlaySpeedControl();
    UnitMixTest::TearDown();
  }

  // One track over a tone with a little noise in it, 4 s long.
  ProjektInfo* Build() {
    ProjektInfo* source = Wave("tone", 4 * kRate, kRate, 16, kSiRam, 1);
    uint32_t noise = 1;
    projecttest::FillMonoWave(source, 4 * kRate, [&noise](int64_t i) {
      noise = noise * 1664525u + 1013904223u;
      return static_cast<int16_t>(6000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate) +
                                  static_cast<double>(noise >> 20) - 2048.0);
    });
    ProjektInfo* a = Arrangement("mix", 1, kRate, 4 * kRate);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    projecttest::PlaceObject(GetTrackByIndex(a, 0), source, 0, 4 * kRate);
    return a;
  }

  // The playback thread's work for one returned buffer: mix, then advance.
  // The violations of the rules it met.
  uint64_t PlayOneBuffer(ProjektInfo* a) {
    if (unit_.renderPosition + unit_.framesPerBuffer > a->pi_Length) unit_.renderPosition = 0;
    rx::testing::RealtimeScope rt;
    (void)MixMultitrackBuffer(&unit_, -1, 1);
    (void)AdvanceSpeedUnit(&unit_);
    (void)GetUnitSpeedChanged(&unit_);
    (void)GetUnitDirectionChanged(&unit_);
    return rt.Violations() + rt.Frees();
  }

  // Another unit opens or closes, as a second device would.
  void ToggleOtherUnit(int round) {
    AudioOutUnit& u = others_[round % kOtherUnits];
    if (UnregisterSpeedUnit(&u) == 0) {
      EXPECT_NE(RegisterSpeedUnit(&u), 0);
    }
  }

  AudioOutUnit others_[kOtherUnits];
};

TEST_F(PlaySpeedRace, SpeedsAndRegistrationsWhileTheMixPlaysEveryBlockSize) {
  ProjektInfo* a = Build();
  for (AudioOutUnit& u : others_) u.framesPerBuffer = 4096;
  const double speeds[] = {0.75, 1.25, 1.0, 0.5, 2.0, 1.0};
  for (const int frames : {1, 2, 63, 441, 4096, 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    // Play starts afresh: every unit closed at the last stop.
    for (AudioOutUnit& u : others_) (void)UnregisterSpeedUnit(&u);
    ASSERT_EQ(SetPlaySpeed(1.0), 1);
    Unit(a, frames);
    ASSERT_NE(unit_.mixBuffer, nullptr);
    ASSERT_NE(RegisterSpeedUnit(&unit_), 0);
    const int count = std::max(8, std::min(400, 200000 / frames));

    // At speed 1: the bits of each buffer with nothing else going on.
    std::vector<uint64_t> alone;
    for (int b = 0; b < count; ++b) {
      (void)PlayOneBuffer(a);
      alone.push_back(Hash(unit_.mixBuffer, 2 * frames));
    }

    // Heard: the buffers differ from one another.
    ASSERT_GT(std::count_if(alone.begin(), alone.end(), [&](uint64_t h) { return h != alone[0]; }), count / 2);

    // The same buffers again while other units open and close.
    unit_.renderPosition = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> buffers{0};
    std::atomic<uint64_t> violations{0};
    std::vector<uint64_t> racing;
    racing.reserve(static_cast<size_t>(count));
    std::thread mix([&] {
      // A new thread's first buffer may meet one-time work, as a playing
      // unit's first does: mixed again below.
      (void)PlayOneBuffer(a);
      unit_.renderPosition = 0;
      for (int b = 0; b < count; ++b) {
        violations += PlayOneBuffer(a);
        racing.push_back(Hash(unit_.mixBuffer, 2 * frames));
        ++buffers;
      }
    });
    for (int round = 0; buffers.load() < count; ++round) {
      ToggleOtherUnit(round);
      std::this_thread::yield();
    }
    mix.join();
    EXPECT_EQ(violations.load(), 0u) << "a buffer allocated, freed, waited or locked";
    EXPECT_EQ(racing, alone) << "a registration changed what the mix played";

    // Speeds set while it plays: each is the unit's after its next buffer.
    int late = 0;
    mix = std::thread([&] {
      while (!stop.load()) {
        violations += PlayOneBuffer(a);
        ++buffers;
      }
    });
    for (int round = 0; round < 120; ++round) {
      const double speed = speeds[round % std::size(speeds)];
      ToggleOtherUnit(round);
      ASSERT_EQ(SetPlaySpeed(speed), 1);
      // Two buffers later the one after the change has surely been advanced.
      const int from = buffers.load();
      for (int spin = 0; buffers.load() < from + 2 && spin < 2000000; ++spin) std::this_thread::yield();
      if (GetUnitSpeed(&unit_) != speed) ++late;
    }
    stop = true;
    mix.join();
    EXPECT_EQ(late, 0) << "speeds the unit had not taken after its next buffer";
    EXPECT_EQ(violations.load(), 0u) << "a buffer allocated, freed, waited or locked";
    EXPECT_EQ(GetUnitSpeed(&unit_), speeds[119 % std::size(speeds)]);
    EXPECT_EQ(UnregisterSpeedUnit(&unit_), 1);
  }
}

}  // namespace
}  // namespace rx
