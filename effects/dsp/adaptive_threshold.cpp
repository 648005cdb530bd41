// The adaptive noise floor: ten frequency bands of the running material are
// measured, long-term band levels kept, and from them a per-bin threshold
// for the dehisser or an over-subtraction factor for the denoiser made.
// The bands scale with the FFT length (100 bins per band at 2048), so the
// upper half of a longer frame is thresholded too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "effects/dsp/fft_restoration.h"

namespace {

// Marks a band without a usable level. It is tested by exact equality, so it must be stored
// unchanged and kept out of sums and averages.
constexpr float kNoLevel = -999.0f;

// Band b covers [BandStart(b), BandStart(b + 1)) scaled from bins 30 + 100 b
// of a 2048-point frame; the last band ends at bin 1023 (scaled).
struct BandLayout {
  int32_t start[kNoiseBands + 1];
};
BandLayout BandsFor(int32_t bins) {
  // bins = n / 2; at n = 2048 the scale is 1.
  const double scale = static_cast<double>(bins) / 1024.0;
  BandLayout l{};
  for (int b = 0; b < kNoiseBands; ++b) l.start[b] = static_cast<int32_t>((30 + 100 * b) * scale);
  l.start[kNoiseBands] = std::min(static_cast<int32_t>(1023 * scale), bins);
  return l;
}

// Kind 0 reads ready magnitudes, one float per bin; other kinds read interleaved real and
// imaginary parts. A complex bin with both parts zero comes out near 0.00014, not 0.
float MagnitudeAt(const float* spectrum, int32_t j, int32_t kind) {
  if (kind == 0) return spectrum[j];
  float re = spectrum[2 * j], im = spectrum[2 * j + 1];
  if (re == 0.0f) re = 0.0001f;
  if (im == 0.0f) im = 0.0001f;
  return std::sqrt(re * re + im * im);
}

// Levels and minima are preset per band, so a band that is given up early still leaves defined
// values. The stationarity counter is only added to, which lets a caller sum it over two spectra.
void AnalyseBands(const float* spectrum, float* levels, float* minima, int32_t bins, int32_t kind, bool learning,
                  int32_t* stationarity) {
  const BandLayout l = BandsFor(bins);
  const double scale = static_cast<double>(bins) / 1024.0;
  // The run length scales with the bands: at 1024 bins a band of 100 holds ten runs of 10. The
  // last band, 930 to 1023, has 93 bins and so nine whole runs; it fails the ten-run test below
  // and keeps kNoLevel.
  const int32_t run = std::max(1, static_cast<int32_t>(10 * scale));
  const float nearEqual = learning ? 1.01f : 1.000001f;
  for (int b = 0; b < kNoiseBands; ++b) {
    levels[b] = kNoLevel;
    minima[b] = 0.0f;
    const int32_t s = l.start[b], e = l.start[b + 1];
    if (e - s < 3) continue;
    float mn = MagnitudeAt(spectrum, s, kind), mx = mn;
    for (int32_t j = s; j < e; ++j) {
      const float v = MagnitudeAt(spectrum, j, kind);
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
    minima[b] = mn;
    // Running material is turned away when its floor is above 2.5 or its peaks stand too far out:
    // with a minimum of 1, a maximum above 100 is too much. The minimum is already stored, and
    // TrackNoiseBands still uses it. A print being learned skips this test.
    if (!learning && (mn > 2.5f || (mn > 0.0f && mx / mn * mx * 0.00005f > 0.5f)))
      continue;
    // Floors of whole runs; an incomplete last run makes none.
    float floors[128];
    int32_t floorCount = 0;
    for (int32_t r = s; r + run <= e && floorCount < 128; r += run) {
      float f = MagnitudeAt(spectrum, r, kind);
      for (int32_t j = r; j < r + run; ++j) f = std::min(f, MagnitudeAt(spectrum, j, kind));
      floors[floorCount++] = f;
    }
    if (floorCount < 2) continue;
    float largest = 0.0f, mean = 0.0f;
    for (int32_t i = 0; i < floorCount; ++i) {
      largest = std::max(largest, floors[i]);
      mean += floors[i];
    }
    mean /= static_cast<float>(floorCount);
    int32_t counting = 0;
    for (int32_t i = 0; i + 1 < floorCount; ++i) {
      const float f = floors[i], g = floors[i + 1];
      const float hi = std::max(f, g), lo = std::min(f, g);
      // Two zero floors count as equal and a single zero as infinitely far apart, which avoids the
      // division.
      const float u = lo > 0.0f ? hi / lo : (hi > 0.0f ? 1e30f : 1.0f);
      const bool loud = f >= 2.5f || g >= 2.5f;
      const float limit1 = loud ? 6.0f : 20.0f, limit2 = loud ? 5.0f : 20.0f;
      float v;
      if (f == 0.0f) v = largest * 1000.0f;
      else v = largest >= f ? largest / f : f / largest;
      // The last condition means 0 < f < 2 x mean. In a band of zeros the mean is 0, so no pair
      // counts and the band gets no level.
      if (u < limit1 && v < limit2 && std::fabs(f - mean) < mean) ++counting;
      // Counted apart from the test above, so digital silence, with its identical zero floors,
      // adds a pair here each time. The callers take many such pairs as a reason to reset.
      if (u <= nearEqual && stationarity != nullptr) ++*stationarity;
    }
    // Only ten complete runs with nine counting pairs make a stationary band.
    if (!(counting == 9 && floorCount == 10)) continue;
    // Noise bins of a stationary band: below the floor times a roughness-
    // dependent headroom.
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t j = s; j < e; ++j) {
      // Bins left over after the last whole run borrow that run's floor.
      const int32_t runIndex = std::min((j - s) / run, floorCount - 1);
      const float floor = floors[runIndex];
      const float x = MagnitudeAt(spectrum, j, kind);
      const float xl = j > 0 ? MagnitudeAt(spectrum, j - 1, kind) : x;
      const float xr = j + 1 < bins ? MagnitudeAt(spectrum, j + 1, kind) : x;
      // Roughness is the mean step to both neighbours in units of the floor. With floor 1 and a
      // bin of 15, neighbours at 5 give 10, hence headroom 20, and the bin is noise; neighbours at
      // 10 and 12 give 4, hence headroom 12, and it is left out.
      const float r = floor > 0.0f ? (std::fabs(x - xl) + std::fabs(x - xr)) / (2.0f * floor) : 1e30f;
      const float h = r > 14.0f ? 40.0f : r > 10.0f ? 30.0f : r > 6.0f ? 20.0f : r > 4.0f ? 15.0f : 12.0f;
      if (x < floor * h) {
        sum += x;
        ++count;
      }
    }
    if (count > 0) levels[b] = sum / static_cast<float>(count);
  }
}

}  // namespace

void AnalyseNoiseBands(const float* spectrum, float* levels, float* minima, int32_t bins, int32_t spectrumKind,
                       bool learning, int32_t* stationarity) {
  if (spectrum == nullptr || levels == nullptr || minima == nullptr || bins < 8) return;
  AnalyseBands(spectrum, levels, minima, bins, spectrumKind, learning, stationarity);
}

// The learned print, the mean level and the factors survive. The raised firstCall makes the next
// TrackNoiseBands start its smoothing afresh, and resetMarker makes the next denoiser call return
// to the factor 1.25.
void ResetAdaptiveState(AdaptiveNoiseState* s) {
  if (s == nullptr) return;
  std::fill(std::begin(s->set1Sums), std::end(s->set1Sums), 0.0f);
  std::fill(std::begin(s->set1Averages), std::end(s->set1Averages), 0.0f);
  std::fill(std::begin(s->set2Sums), std::end(s->set2Sums), 0.0f);
  std::fill(std::begin(s->set2Averages), std::end(s->set2Averages), 0.0f);
  s->set1Count = s->set2Count = 0;
  std::fill(std::begin(s->bandEstimates), std::end(s->bandEstimates), 0.0f);
  std::fill(std::begin(s->smoothed), std::end(s->smoothed), 0.0f);
  s->smoothedStarted = 0;
  s->firstCall = 1;
  s->resetMarker = 1.0f;
}

void InitAdaptiveState(AdaptiveNoiseState* s) {
  if (s == nullptr) return;
  *s = AdaptiveNoiseState{};
  ResetAdaptiveState(s);
  s->meanLevel = 2.0f;
  // Zero would pass for a measured level, so an unlearned print has to carry the marker.
  std::fill(std::begin(s->printLevels), std::end(s->printLevels), kNoLevel);
  s->newFactor = s->smoothedFactor = 1.25f;
  s->adaptiveFactor = 1.0f;
}

// The print must hold magnitudes, since it is analysed as kind 0. A print with more than 20 nearly
// equal pairs also resets the running state, but its own levels stay.
void LearnNoisePrintBands(const float* print, int32_t bins, AdaptiveNoiseState* s) {
  if (print == nullptr || s == nullptr) return;
  float minima[kNoiseBands];
  int32_t pairs = 0;
  AnalyseBands(print, s->printLevels, minima, bins, 0, true, &pairs);
  s->printLearned = 1;
  s->firstCall = 0;
  if (pairs > 20) ResetAdaptiveState(s);
}

void TrackNoiseBands(const float* first, const float* second, int32_t bins, AdaptiveNoiseState* s, int32_t kind,
                     bool learning) {
  if (s == nullptr || first == nullptr) return;
  float l1[kNoiseBands], m1[kNoiseBands], l2[kNoiseBands], m2[kNoiseBands];
  int32_t pairs = 0;
  AnalyseBands(first, l1, m1, bins, kind, learning, &pairs);
  if (second != nullptr) {
    AnalyseBands(second, l2, m2, bins, kind, learning, &pairs);
  } else {
    std::copy(std::begin(l1), std::end(l1), l2);
    std::copy(std::begin(m1), std::end(m1), m2);
  }
  float level[kNoiseBands], minimum[kNoiseBands];
  int a = 0, d = 0, q = 0;
  for (int b = 0; b < kNoiseBands; ++b) {
    const bool h1 = l1[b] != kNoLevel, h2 = l2[b] != kNoLevel;
    // A level found in only one of the two spectra is taken as it is; averaging it with the marker
    // would spoil it.
    level[b] = h1 && h2 ? 0.5f * (l1[b] + l2[b]) : h1 ? l1[b] : h2 ? l2[b] : kNoLevel;
    minimum[b] = 0.5f * (m1[b] + m2[b]);
    const float ratio = b == 0 ? (minimum[b] > 0.0f ? 1e30f : 0.0f) : minimum[b] / std::sqrt(static_cast<float>(b));
    if (ratio > 20.0f) ++a;
    if (ratio > 100.0f) ++d;
    if (minimum[b] < 15.0f) ++q;
  }
  float e = 99999997952.0f;
  // The lowest level of bands 3 to 8 stands in for missing bands, but only when it is below 10;
  // otherwise they stay marked and add nothing to the second set.
  for (int b = 3; b <= 8; ++b)
    if (level[b] > 0.0f) e = std::min(e, level[b]);
  int i = 0;
  float filled[kNoiseBands];
  for (int b = 0; b < kNoiseBands; ++b) {
    filled[b] = level[b];
    if (level[b] == kNoLevel) {
      ++i;
      if (e < 10.0f) filled[b] = e;
    }
  }
  const bool first1 = s->firstCall != 0;
  // A frame with one or two missing bands enters both sets. The counts are per frame, not per
  // band, so a missing band lowers its own average.
  if (i < 3 || first1) {
    ++s->set1Count;
    for (int b = 0; b < kNoiseBands; ++b) {
      if (level[b] != kNoLevel) s->set1Sums[b] += level[b];
      s->set1Averages[b] = s->set1Sums[b] / static_cast<float>(s->set1Count);
    }
  }
  if (i > 0 || first1) {
    ++s->set2Count;
    for (int b = 0; b < kNoiseBands; ++b) {
      if (filled[b] != kNoLevel) s->set2Sums[b] += filled[b];
      s->set2Averages[b] = s->set2Sums[b] / static_cast<float>(s->set2Count);
    }
  }
  for (int b = 0; b < kNoiseBands; ++b) {
    // The first set is trusted from its sixth frame on; until then the second set, and failing
    // that a default, fills in.
    if (s->set1Averages[b] > 0.01f && s->set1Count > 5) s->bandEstimates[b] = s->set1Averages[b];
    else if (s->set2Averages[b] > 0.01f) s->bandEstimates[b] = s->set2Averages[b];
    else s->bandEstimates[b] = first1 ? 2.0f : s->meanLevel;
  }
  const bool quiet = a < 2 && d < 2 && q > 8;
  float weight[kNoiseBands];
  for (int b = 0; b < kNoiseBands; ++b) {
    weight[b] = 1.0f;
    const float ratio = b == 0 ? (minimum[b] > 0.0f ? 1e30f : 0.0f) : minimum[b] / std::sqrt(static_cast<float>(b));
    if (ratio > 20.0f) {
      if (a > 8) weight[b] = 0.5f;
      else if (a > 7) weight[b] = 0.75f;
      else if (a > 6) weight[b] = 0.85f;
    }
    if (quiet) weight[b] = 1.2f;
  }
  float m = 0.0f;
  int mc = 0;
  for (int b = 0; b <= 8; ++b) {
    m += s->bandEstimates[b];
    ++mc;
  }
  m = mc > 0 ? m / static_cast<float>(mc) : 2.0f;
  float m2sum = 0.0f;
  int m2c = 0;
  // The mean is taken again without outliers. With eight bands at 2 and band 5 at 20, the first
  // mean is 4, band 5 drops out, the second mean is 2, and band 5 is then set to 2.
  for (int b = 1; b <= 8; ++b) {
    if (std::fabs(s->bandEstimates[b] - m) <= m) {
      m2sum += s->bandEstimates[b];
      ++m2c;
    }
  }
  const float mean = m2c > 0 ? m2sum / static_cast<float>(m2c) : 1.0f;
  s->meanLevel = mean;
  for (int b = 0; b <= 8; ++b)
    if (std::fabs(s->bandEstimates[b] - mean) > 1.5f * mean) s->bandEstimates[b] = mean;
  for (int b = 0; b <= 8; ++b) {
    const float w = s->bandEstimates[b] * weight[b];
    // The fall step below still runs on this start value, so the first frame ends at 1.9 x w.
    if (first1 || s->smoothedStarted == 0) s->smoothed[b] = 2.0f * w;
    // Rises take about 3 percent of the gap per call and falls 10 percent, so a short loud passage
    // hardly lifts the floor.
    if (w >= s->smoothed[b]) s->smoothed[b] = 0.9705882f * s->smoothed[b] + 0.0294118f * w;
    else s->smoothed[b] = 0.9f * s->smoothed[b] + 0.1f * w;
  }
  s->smoothedStarted = 1;
  s->firstCall = 0;
  s->nearEqualPairs = pairs;
  // Must follow the clearing of firstCall, because the reset raises it again.
  if (pairs > 20 && quiet) ResetAdaptiveState(s);
}

// Mode 0 fills half of n thresholds and leaves the factors alone. Other modes update only the
// state, so the threshold may then be null.
void BuildAdaptiveThreshold(const float* work, float* threshold, int32_t n, AdaptiveNoiseState* s, float strength,
                            int32_t mode) {
  (void)work;
  if (s == nullptr || n < 8) return;
  const int32_t half = n / 2;
  const BandLayout l = BandsFor(half);
  // Band curve: band b's smoothed level from its start, band 0 from bin 0,
  // band 8 up to the end of band 9.
  const int32_t curveEnd = static_cast<int32_t>(1024.0 * half / 1024.0);
  auto bandLevel = [&](int32_t i) -> float {
    if (i > curveEnd) return 0.0f;
    int b = 0;
    while (b < 8 && i >= l.start[b + 1]) ++b;
    return s->smoothed[b];
  };
  if (mode == 0) {
    if (threshold == nullptr) return;
    float o = 0.0f;
    int oc = 0;
    for (int32_t i = n / 5 + 1; static_cast<float>(i) < 0.4545f * static_cast<float>(n) && i < half; ++i) {
      o += 2.5f * bandLevel(i) + 0.2f;
      ++oc;
    }
    o = oc > 0 ? o / static_cast<float>(oc) : 0.0f;
    if (o == 0.0f) o = 1.0f;
    const float t = 50.0f * std::log10(1.0f + o / 0.7f);
    // With strength 0 both powers equal 1 + o / 0.7 and both scales are 1. With o = 0.7 and
    // strength 25, u is 4 against v = 2, so bigB is 3 and the thresholds triple; bigA, and with it
    // the output level, ignores the strength.
    const float u = std::pow(10.0f, (1.0f + 0.04f * strength) * 0.02f * t);
    const float v = std::pow(10.0f, 0.02f * t);
    const float bigB = 0.7f * (u - 1.0f) / o, bigA = 0.7f * (v - 1.0f) / o;
    float a = 0.0f;
    int ac = 0;
    for (int32_t i = 0; i < half; ++i) {
      const float q = 2.5f * bandLevel(i) + 0.2f;
      threshold[i] = q * bigB;
      if (static_cast<float>(i) > 0.2f * static_cast<float>(n) && static_cast<float>(i) < 0.4f * static_cast<float>(n)) {
        a += bigA * q;
        ++ac;
      }
    }
    a = ac > 0 ? a / static_cast<float>(ac) : 0.0f;
    s->outputLevel = 50.0f * std::log10(1.0f + a / 0.7f);
    return;
  }
  // Denoiser: the print's band levels against the running ones.
  float ratios[kNoiseBands];
  int rc = 0;
  for (int b = 3; b <= 8; ++b) {
    // A zero level, as after a reset, would divide by zero. With no band left the factor falls
    // back to 1.25.
    if (s->smoothed[b] == 999.0f || s->printLevels[b] == kNoLevel || s->smoothed[b] == 0.0f) continue;
    ratios[rc++] = s->printLevels[b] / s->smoothed[b];
  }
  float m1 = 0.0f;
  int m1c = 0;
  for (int i = 0; i < rc; ++i)
    if (ratios[i] > 0.002f && ratios[i] < 50.0f) {
      m1 += ratios[i];
      ++m1c;
    }
  m1 = m1c > 0 ? m1 / static_cast<float>(m1c) : 1.0f;
  float rest = 0.0f;
  int restc = 0;
  // Ratios more than a quarter away from the mean are dropped: of five at 1 and one at 2 the mean
  // is 1.17, the 2 goes, and the new factor is 2.5.
  for (int i = 0; i < rc; ++i)
    if (std::fabs(ratios[i] - m1) <= 0.25f * m1) {
      rest += ratios[i];
      ++restc;
    }
  s->newFactor = restc > 0 && rest > 0.0f ? 2.5f / (rest / static_cast<float>(restc)) : 1.25f;
  if (s->resetMarker != 0.0f) s->newFactor = s->smoothedFactor = 1.25f;
  if (s->smoothedFactor <= s->newFactor) s->smoothedFactor = 0.9411765f * s->smoothedFactor + 0.0588235f * s->newFactor;
  else s->smoothedFactor = 0.8f * s->smoothedFactor + 0.2f * s->newFactor;
  s->resetMarker = 0.0f;
  s->outputLevel = s->smoothedFactor > 0.0f ? 20.0f * std::sqrt(s->smoothedFactor) : 0.0f;
  // The exponent is the root of the smoothed factor, raised by strength: a factor of 4 gives 2^2 =
  // 4 at strength 0 and 2^4 = 16 at strength 50.
  s->adaptiveFactor = std::pow(2.0f, 0.05f * s->outputLevel * (1.0f + 0.02f * strength));
}
