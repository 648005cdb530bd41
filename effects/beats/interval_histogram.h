#pragma once
// The tempo read from the intervals between onsets: spans of 4 to 19
// onsets are taken as four beats each and counted in a histogram of tenths
// of a BPM (50.0 to 190.0 BPM); the histogram of each estimate adds into a
// cumulative one that decays by one count per bin whenever its total
// exceeds 450. The heaviest clusters give up to seven candidate tempos, and
// a harmonic check prefers a fast tempo that two others relate to.
// The analysis thread (the user-interface thread); nothing allocates.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

struct HistogramPeaks {
  float tempo[7] = {};   // T1..T7, heaviest first, all different
  float weight[7] = {};  // W1..W7
};

// The tempo (BPM) of a clear harmonic relation among four tempos (0: none):
// the fastest one needs two relations (ratios near 2, 1.5 or 1.25) to the
// others; failing that it is dropped and one relation suffices for the rest.
[[nodiscard]] float PickHarmonicTempo(float t1, float t2, float t3, float t4);

// The clusters of the histogram's `size` bins (bin b stands for b / 10
// BPM): T1..T7 into `peaks`; with the harmonic check the tempo of
// PickHarmonicTempo (T1..T4) when it gives one, else T1 (0 when empty).
// A histogram whose bins 3 and up hold more than 450 counts loses one count
// in every bin (after the clusters were read from its copy).
float FindHistogramPeaks(float* bins, size_t size, HistogramPeaks* peaks, bool harmonicCheck);

class IntervalHistogram {
 public:
  static constexpr size_t kBins = 4000;
  static constexpr size_t kCumulativeBins = 2000;

  // Counts the spans of 4 to 19 onsets of `onsets` (in time order, -1 or
  // less ending the list), starting from max(newest - 10, 0).
  void AddSpans(const int64_t* onsets, int count, int newest);
  // The estimate: peaks of the spans added since the last estimate (no
  // harmonic check), then added into the cumulative histogram, whose peaks
  // with the harmonic check give the tempo (0 when none). The spans are
  // cleared.
  float Estimate(HistogramPeaks* latest = nullptr, HistogramPeaks* cumulative = nullptr);
  void Clear();

  [[nodiscard]] const std::array<float, kBins>& Bins() const { return bins_; }
  [[nodiscard]] const std::array<float, kCumulativeBins>& Cumulative() const { return cumulative_; }

 private:
  std::array<float, kBins> bins_{};
  std::array<float, kCumulativeBins> cumulative_{};
};

}  // namespace rx
