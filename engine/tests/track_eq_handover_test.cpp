// A track's EQ edited while its arrangement plays: the bands reach the mix
// whole at the next buffer, which neither waits, allocates nor frees for
// them, and never runs a set that is half old and half new; the record is
// never written while a buffer may read it. Edited with nothing playing,
// the record takes the bands at once; a set the last buffer did not take
// is in the record when play has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/eq_handover.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/dsp/eq_design.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

constexpr double kTone = 1000.0;
constexpr int kRate = 44100;
constexpr uint32_t kEqOff = 0x400000;

class TrackEqHandover : public projecttest::UnitMixTest {
 protected:
  // One track over a 1 kHz tone, its EQ switched in with flat bands.
  ProjektInfo* Build() {
    ProjektInfo* source = Wave("tone", 4 * kRate, kRate, 16, kSiRam, 1);
    projecttest::FillMonoWave(source, 4 * kRate, [](int64_t i) {
      return static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * kTone * double(i) / kRate));
    });
    ProjektInfo* a = Arrangement("mix", 1, kRate, 4 * kRate);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    track_ = GetTrackByIndex(a, 0);
    projecttest::PlaceObject(track_, source, 0, 4 * kRate);
    track_->si_MixSettings.flags &= ~kEqOff;
    return a;
  }

  // The left side's RMS over the buffer's second half (past the filters'
  // settling).
  double MixedRms(int frames) {
    EXPECT_EQ(MixMultitrackBuffer(&unit_, -1, 1), 1);
    double sum = 0;
    for (int k = frames / 2; k < frames; ++k) sum += double(unit_.mixBuffer[2 * k]) * unit_.mixBuffer[2 * k];
    return std::sqrt(sum / (frames - frames / 2));
  }

  static void BandsWithGain(const ChannelEq& from, int band, float db, EqBand out[4]) {
    for (int b = 0; b < 4; ++b) out[b] = from.bands[b];
    out[band].gain = db;
  }

  SampleInfo* track_ = nullptr;
};

// The peaking band at the tone's frequency lifts it by the band's gain: the
// design puts a peak's gain at its centre.
TEST_F(TrackEqHandover, ABandTurnedWhilePlayingIsHeardAtTheNextBufferWithoutAWait) {
  ProjektInfo* a = Build();
  for (const int frames : {2048, 8192}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    Unit(a, frames);
    ASSERT_NE(unit_.mixBuffer, nullptr);
    (void)MixedRms(frames);
    const double before = MixedRms(frames);
    ASSERT_GT(before, 0.05);
    struct Case {
      int band;
      float db;
      double frequency;  // the band put on the tone first (0: as it is)
    } cases[] = {{1, 12.0f, 0}, {1, -6.0f, 0}, {3, 9.0f, kTone}, {1, 0.0f, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "band " << c.band << " at " << c.db << " dB");
      ChannelEq latest = LatestTrackEq(track_);
      EqBand bands[4];
      BandsWithGain(latest, c.band, c.db, bands);
      // Every other band flat, so that the tone hears this one alone.
      for (int b = 0; b < 4; ++b)
        if (b != c.band) bands[b].gain = 0.0f;
      if (c.frequency > 0) bands[c.band].frequency = float(c.frequency);
      const ChannelEq recordBefore = track_->si_MixSettings.eq;
      ASSERT_EQ(PublishTrackEq(a, track_, bands), 2) << "handed to the playing mix";
      EXPECT_EQ(std::memcmp(&recordBefore.bands, &track_->si_MixSettings.eq.bands, sizeof recordBefore.bands), 0)
          << "the record a buffer may be reading was written";
      EXPECT_EQ(LatestTrackEq(track_).bands[c.band].gain, c.db) << "the user interface sees the new set";
      rx::testing::RealtimeScope rt;
      const double after = MixedRms(frames);
      EXPECT_EQ(rt.Violations(), 0u) << "the buffer waited or allocated";
      EXPECT_EQ(rt.Frees(), 0u);
      EXPECT_EQ(track_->si_MixSettings.eq.bands[c.band].gain, c.db) << "the buffer took the set";
      EXPECT_NEAR(20.0 * std::log10(after / before), c.db, 0.15) << "the band's gain at its frequency";
    }
  }
}

// The mix thread renders buffers while the user interface turns all four
// bands between two settings: after every buffer the record is one whole
// set, its designed sections those of its bands.
TEST_F(TrackEqHandover, TheMixTakesEachSetWholeWhileTheBandsAreTurned) {
  ProjektInfo* a = Build();
  Unit(a, 256);
  ASSERT_NE(unit_.mixBuffer, nullptr);
  ChannelEq sets[2] = {track_->si_MixSettings.eq, track_->si_MixSettings.eq};
  const float gains[2] = {-6.0f, 6.0f};
  for (int s = 0; s < 2; ++s) {
    for (EqBand& b : sets[s].bands) b.gain = gains[s];
    dsp::DesignEQBands(sets[s].bands, sets[s].sections, 4, kRate);
  }
  // The designed words (0..5) of a section; the rest is its history.
  auto designedLike = [](const ChannelEq& eq, const ChannelEq& set) {
    for (int b = 0; b < 4; ++b) {
      if (std::memcmp(&eq.bands[b], &set.bands[b], sizeof(EqBand)) != 0) return false;
      for (int w = 0; w <= 5; ++w)
        if (eq.sections[b].w[w] != set.sections[b].w[w]) return false;
    }
    return true;
  };
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, buffers{0}, seen[2] = {0, 0};
  std::atomic<uint64_t> violations{0};
  std::thread mix([&] {
    // The thread's first buffer is not counted, as a playing unit's is not
    // (it may meet one-time work of a new thread).
    (void)MixMultitrackBuffer(&unit_, -1, 1);
    while (!stop.load()) {
      {
        rx::testing::RealtimeScope rt;
        (void)MixMultitrackBuffer(&unit_, -1, 1);
        violations += rt.Violations();
      }
      ++buffers;
      const ChannelEq& eq = track_->si_MixSettings.eq;
      if (eq.bands[0].gain == 0.0f) continue;  // before the first set
      bool whole = false;
      for (int s = 0; s < 2; ++s)
        if (designedLike(eq, sets[s])) {
          whole = true;
          ++seen[s];
        }
      if (!whole) ++torn;
    }
  });
  for (int round = 0; round < 400; ++round) {
    if (PublishTrackEq(a, track_, sets[round % 2].bands) != 2) {
      ADD_FAILURE() << "not handed to the playing mix";
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(150));
  }
  stop = true;
  mix.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(violations.load(), 0u) << "a buffer waited or allocated";
  EXPECT_GT(seen[0].load(), 0);
  EXPECT_GT(seen[1].load(), 0) << "the sets reached the mix (" << buffers.load() << " buffers)";
}

TEST_F(TrackEqHandover, WithNothingPlayingTheRecordTakesTheBandsAndAStoppedPlayKeepsTheLastSet) {
  ProjektInfo* a = Build();
  EqBand bands[4];
  BandsWithGain(track_->si_MixSettings.eq, 2, 4.5f, bands);
  EXPECT_EQ(PublishTrackEq(a, track_, bands), 1) << "nothing plays the arrangement";
  EXPECT_EQ(track_->si_MixSettings.eq.bands[2].gain, 4.5f);

  // Handed over while playing, and play stops before a buffer took it.
  Unit(a, 512);
  BandsWithGain(track_->si_MixSettings.eq, 2, -3.0f, bands);
  ASSERT_EQ(PublishTrackEq(a, track_, bands), 2);
  EXPECT_EQ(track_->si_MixSettings.eq.bands[2].gain, 4.5f);
  ReleaseUnitMix(&unit_);
  EXPECT_EQ(track_->si_MixSettings.eq.bands[2].gain, -3.0f) << "the last turn was lost when play stopped";
  EXPECT_EQ(WaitingEq(&track_->si_MixSettings.eq), nullptr);
  EXPECT_EQ(PublishTrackEq(nullptr, track_, bands), 0);
  EXPECT_EQ(PublishTrackEq(a, nullptr, bands), 0);
}

// An Undo while playing puts the step's EQ into the record; a turn handed
// over just before it, not yet taken by a buffer, must not come back over
// the Undo at the next buffer.
TEST_F(TrackEqHandover, AnUndoWhilePlayingIsNotUndoneByATurnTheMixHadNotTakenYet) {
  ProjektInfo* a = Build();
  ProjektInfo* step = Arrangement("step", 1, kRate, 4 * kRate);
  ASSERT_NE(step, nullptr);
  SampleInfo* kept = GetTrackByIndex(step, 0);
  EqBand bands[4];
  BandsWithGain(track_->si_MixSettings.eq, 2, 4.5f, bands);
  ASSERT_EQ(PublishTrackEq(a, track_, bands), 1);
  kept->si_MixSettings.eq = track_->si_MixSettings.eq;

  Unit(a, 512);
  BandsWithGain(track_->si_MixSettings.eq, 2, -3.0f, bands);
  ASSERT_EQ(PublishTrackEq(a, track_, bands), 2);
  CopyTrackMixState(kept, track_);
  EXPECT_EQ(WaitingEq(&track_->si_MixSettings.eq), nullptr) << "the turn before the Undo still waits";
  (void)MixedRms(512);
  EXPECT_EQ(track_->si_MixSettings.eq.bands[2].gain, 4.5f) << "the buffer after the Undo took the turn it undid";
  ReleaseUnitMix(&unit_);
  EXPECT_EQ(track_->si_MixSettings.eq.bands[2].gain, 4.5f);
}

}  // namespace
}  // namespace rx
