// The tempo from onset intervals, the harmonic pick, the tapped tempo and
// its status line, and the start search over the onset ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/beats/interval_histogram.h"
#include "effects/beats/onset_tracker.h"
#include "effects/beats/tempo_lock.h"

namespace {

TEST(TempoEstimation, HarmonicPick) {
  struct Case {
    float t[4];
    float want;
  } cases[] = {
      {{180, 120, 90, 0}, 180},  // ratios 1.5 and 2.0
      {{130, 120, 0, 0}, 0},     // 130 goes, then 120 relates to nothing
      {{0, 0, 0, 0}, 0},
      {{100, 150, 0, 0}, 0},     // one relation is not two; the rest has none
      {{170, 120, 60, 0}, 120},  // 170 goes; then one relation (2.0) suffices
      {{240, 120, 80, 0}, 120},  // 240 has only the 2.0; 120 keeps the 1.5
      {{60, 120, 0, 150}, 120},  // 150: 1.25 and 2.5, one relation; then 120 / 60 = 2
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(rx::PickHarmonicTempo(c.t[0], c.t[1], c.t[2], c.t[3]), c.want) << c.t[0] << " " << c.t[1];
}

TEST(TempoEstimation, SpansOfOnsetsCountAsFourBeats) {
  std::vector<int64_t> onsets;
  for (int i = 0; i < 9; ++i) onsets.push_back(1000 + 22050 * i);
  rx::IntervalHistogram h;
  h.AddSpans(onsets.data(), static_cast<int>(onsets.size()), 0);
  EXPECT_EQ(h.Bins()[1200], 5.0f);  // spans of four onsets, 88200 samples: 120.0 BPM
  EXPECT_EQ(h.Bins()[600], 1.0f);   // the one span of eight: 60.0 BPM
  EXPECT_EQ(h.Bins()[960], 4.0f);   // five onsets: 96.0 BPM
  rx::HistogramPeaks latest;
  EXPECT_NEAR(h.Estimate(&latest), 120.0f, 0.05f);
  EXPECT_EQ(h.Bins()[1200], 0.0f);  // cleared for the next estimate
  EXPECT_NEAR(latest.tempo[0], 120.0f, 0.05f);
}

TEST(TempoEstimation, CumulativeHistogramDecaysAboveFourHundredFifty) {
  for (float total : {450.0f, 451.0f}) {
    std::vector<float> bins(2000, 0.0f);
    bins[1200] = total - 1.0f;
    bins[600] = 1.0f;
    rx::HistogramPeaks peaks;
    const float tempo = rx::FindHistogramPeaks(bins.data(), bins.size(), &peaks, false);
    EXPECT_NEAR(tempo, 120.0f, 1e-3);
    EXPECT_NEAR(peaks.tempo[1], 60.0f, 1e-3);
    EXPECT_EQ(bins[1200], total > 450.0f ? total - 2.0f : total - 1.0f) << total;
    EXPECT_EQ(bins[600], total > 450.0f ? 0.0f : 1.0f);
  }
  // A cluster at the histogram's last bins is read within its size only.
  std::vector<float> edge(2000, 0.0f);
  edge[1985] = 3.0f;
  rx::HistogramPeaks peaks;
  EXPECT_NEAR(rx::FindHistogramPeaks(edge.data(), edge.size(), &peaks, true), 198.5f, 1e-3);
}

TEST(TempoEstimation, TapsAndTheStatusLine) {
  struct Case {
    int count;
    double spanMs;
    float locked;
    float tempo;
    const char* status;
  } cases[] = {
      {5, 2000, 0, 120, "Unlocked, Tapped 120.0"},  // six taps 500 ms apart: count 5 over 2000 ms
      {5, 400, 120, 300, "Locked 120.0, Tapped 300.0"},  // 100 ms apart: at most 300
      {3, 0, 0, 300, "Unlocked, Tapped 300.0"},
      {0, 0, 120, 0, "Locked 120.0, Tapped - "},
      {0, 0, 0, 0, "Unlocked, Tapped - "},
  };
  for (const Case& c : cases) {
    const float t = rx::TappedTempo(c.count, c.spanMs);
    EXPECT_FLOAT_EQ(t, c.tempo) << c.count;
    char text[64];
    rx::FormatLockStatus(text, sizeof text, c.locked, t);
    EXPECT_STREQ(text, c.status);
  }
}

TEST(TempoEstimation, RegularStartNeedsMoreThanEightOnsetsIn120000) {
  struct Case {
    int64_t first;
    int count;
    int64_t step;
    int64_t want;
  } cases[] = {
      {150000, 9, 10000, 149000},
      {90000, 9, 10000, 0},      // before 100001
      {150000, 8, 10000, -999},  // only eight
      {150000, 9, 15001, -999},  // the ninth lies past 120000
  };
  for (const Case& c : cases) {
    rx::OnsetRecord ring[rx::OnsetTracker::kRing];
    for (int i = 0; i < c.count; ++i) ring[i].position = c.first + i * c.step;
    EXPECT_EQ(rx::FindRegularStart(ring, rx::OnsetTracker::kRing), c.want) << c.first << " " << c.count;
  }
  // A ring that wrapped: four onsets before the write place and five after;
  // every onset counts once, so nine and no more.
  rx::OnsetRecord wrapped[rx::OnsetTracker::kRing];
  for (int i = 0; i < 5; ++i) wrapped[95 + i].position = 200000 + i * 10000;
  for (int i = 0; i < 4; ++i) wrapped[i].position = 250000 + i * 10000;
  EXPECT_EQ(rx::FindRegularStart(wrapped, rx::OnsetTracker::kRing), 199000);
  for (int i = 0; i < 4; ++i) wrapped[i].position = -1;
  wrapped[0].position = 250000;
  EXPECT_EQ(rx::FindRegularStart(wrapped, rx::OnsetTracker::kRing), -999);
}

}  // namespace
