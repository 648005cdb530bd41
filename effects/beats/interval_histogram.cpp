/*
 * Turns distances between onsets into tempo counts and reads the strongest tempo from them.
 * AddSpans fills the short-term bins; Estimate reads their peaks, adds them to the cumulative
 * bins, takes the tempo from those and empties the short-term bins. FindHistogramPeaks serves both
 * histograms and may lower the bins it is given.
 */
#include "effects/beats/interval_histogram.h"

#include <algorithm>
#include <cmath>

namespace rx {

float PickHarmonicTempo(float t1, float t2, float t3, float t4) {
  float t[4] = {t1, t2, t3, t4};
  int required = 2;
  for (;;) {
    if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f && t[3] == 0.0f) return 0.0f;
    int fastest = 0;
    for (int i = 1; i < 4; ++i)
      if (t[i] > t[fastest]) fastest = i;
    const float f = t[fastest];
    int relations = 0;
    for (int i = 0; i < 4; ++i) {
      // Zero marks an absent or dropped tempo, and skipping it also avoids a division by zero.
      if (i == fastest || t[i] == 0.0f) continue;
      const float r = f / t[i];
      // The three bands don't overlap, so each other tempo adds at most one relation. For 160, 80,
      // 128 and 0 the ratios are 2 and 1.25, which gives two relations and returns 160.
      if (r > 1.95f && r < 2.05f) ++relations;
      if (r > 1.475f && r < 1.525f) ++relations;
      if (r > 1.24f && r < 1.26f) ++relations;
    }
    if (relations >= required) return f;
    required = 1;
    // Each failed round zeroes one tempo, so the loop ends at the all-zero test at the latest.
    t[fastest] = 0.0f;
  }
}

float FindHistogramPeaks(float* bins, size_t size, HistogramPeaks* peaks, bool harmonicCheck) {
  HistogramPeaks local;
  HistogramPeaks& out = peaks ? *peaks : local;
  out = HistogramPeaks{};
  if (!bins || size == 0) return 0.0f;
  // Clusters are read from the bins as they stand; the decay follows.
  double total = 0.0;
  for (size_t b = 3; b < size; ++b) total += bins[b];
  struct Cluster {
    float tempo, weight;
  };
  constexpr size_t kMostClusters = 1000;
  Cluster clusters[kMostClusters];
  size_t n = 0;
  const size_t last = size >= 11 ? size - 11 : 0;  // the cluster test looks four bins ahead
  auto set = [&](size_t b) { return b < size && bins[b] > 0.0f; };
  for (size_t g = 10; g <= last && n < kMostClusters; ++g) {
    // A cluster starts at a filled bin with four empty ones before it and runs on across gaps of
    // up to three empty bins: 1200 and 1204 join, 1200 and 1205 stay apart.
    if (!set(g) || set(g - 1) || set(g - 2) || set(g - 3) || set(g - 4)) continue;
    size_t j = g;
    while (set(j + 1) || set(j + 2) || set(j + 3) || set(j + 4)) ++j;
    double weight = 0.0, moment = 0.0;
    for (size_t b = g; b <= j && b < size; ++b) {
      weight += bins[b];
      moment += bins[b] * static_cast<double>(b);
    }
    // The tempo is the weighted mean bin: counts of 3 in bin 1200 and 1 in bin 1202 give 120.05
    // BPM with weight 4.
    clusters[n++] = {static_cast<float>(moment / weight * 0.1), static_cast<float>(weight)};
    g = j;
  }
  for (int k = 0; k < 7; ++k) {
    int best = -1;
    for (size_t c = 0; c < n; ++c) {
      bool taken = false;
      // Clusters already chosen are recognised by their tempo, which keeps the listed tempos
      // different. On equal weight the slower one wins, being found first.
      for (int e = 0; e < k; ++e) taken = taken || clusters[c].tempo == out.tempo[e];
      if (!taken && (best < 0 || clusters[c].weight > clusters[static_cast<size_t>(best)].weight))
        best = static_cast<int>(c);
    }
    if (best < 0) break;
    out.tempo[k] = clusters[static_cast<size_t>(best)].tempo;
    out.weight[k] = clusters[static_cast<size_t>(best)].weight;
  }
  if (total > 450.0)
    for (size_t b = 0; b < size; ++b) bins[b] = std::max(0.0f, bins[b] - 1.0f);
  if (harmonicCheck) {
    const float h = PickHarmonicTempo(out.tempo[0], out.tempo[1], out.tempo[2], out.tempo[3]);
    if (h != 0.0f) return h;
  }
  return out.tempo[0];
}

void IntervalHistogram::AddSpans(const int64_t* onsets, int count, int newest) {
  if (!onsets) return;
  for (int i = std::max(newest - 10, 0); i < count; ++i) {
    if (onsets[i] < 0) break;
    for (int j = 4; j <= 19 && i + j < count; ++j) {
      if (onsets[i + j] < 0) break;
      const double span = static_cast<double>(onsets[i + j] - onsets[i]) * 0.25;
      if (span <= 0.0) continue;
      // Onsets 88200 apart give a span of 22050 and so bin 1200, which is 120.0 BPM.
      const double v = 2.646e7 / span;
      // The range test also keeps the index inside the bins, and below kCumulativeBins, so
      // Estimate loses no count when it adds only that many.
      if (v >= 500.0 && v <= 1900.0) bins_[static_cast<size_t>(v)] += 1.0f;
    }
  }
}

float IntervalHistogram::Estimate(HistogramPeaks* latest, HistogramPeaks* cumulative) {
  (void)FindHistogramPeaks(bins_.data(), bins_.size(), latest, false);
  // Must follow the first peak search, whose decay, if it applied, has already lowered these
  // counts.
  for (size_t b = 0; b < kCumulativeBins; ++b) cumulative_[b] += bins_[b];
  const float tempo = FindHistogramPeaks(cumulative_.data(), cumulative_.size(), cumulative, true);
  bins_.fill(0.0f);
  return tempo;
}

void IntervalHistogram::Clear() {
  bins_.fill(0.0f);
  cumulative_.fill(0.0f);
}

}  // namespace rx
