// The spectral stage of the compound restoration: the noise-print denoiser
// (magnitude subtraction with over-subtraction, harmonic protection, island
// clean-up, smoothing and look-ahead), then the dehisser and the FFT filter
// on the same spectrum. One channel and one frame per call; no allocation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/magnitude_curves.h"

float DenoiserOverSubtraction(float strength) { return 0.4f * std::pow(2.0f, 0.05f * strength); }
float ResidualLevel(float mixDb) { return std::pow(10.0f, -mixDb / 20.0f); }
float DehissThreshold(float strength) { return 0.7f * (std::pow(10.0f, 0.02f * strength) - 1.0f); }
float AdaptiveDehissScale(float strength) { return std::pow(10.0f, (strength - 35.0f) / 100.0f); }

namespace {

constexpr float kPeakFactorHum = 0.0990099f;
constexpr float kPeakFactorPlain = 0.05f;

struct ShapingRow {
  int16_t rise, fall, cleanUp;
  int32_t lowBins;
  float protectHz, amount;
};
// Work mode 1 by hum tracking and audio type 0..3.
constexpr ShapingRow kMode1Hum[4] = {
    {2, 5, 0, 12, 5500, 0}, {10, 50, 0, 12, 4000, 0}, {10, 50, 0, 18, 2000, 0}, {1, 50, 0, 12, 3500, 0.3f}};
constexpr ShapingRow kMode1Plain[4] = {
    {2, 50, 0, 2, 5500, 0}, {10, 50, 0, 2, 4000, 0}, {10, 50, 0, 2, 2000, 0}, {1, 50, 0, 2, 3500, 0.3f}};
// Work mode 0 by audio type 0..3.
constexpr ShapingRow kMode0[4] = {
    {50, 80, 1, 0, 5500, 0.6f}, {60, 85, 1, 0, 4000, 0.1f}, {20, 80, 1, 0, 2000, 0.01f}, {1, 80, 1, 0, 3500, 0.7f}};
// The dehisser's audio types 0..3.
constexpr ShapingRow kDehiss[4] = {
    {50, 80, 1, 10, 5500, 0.6f}, {60, 85, 1, 3, 4000, 0.1f}, {20, 80, 1, 3, 2000, 0.01f}, {1, 80, 1, 20, 3500, 0.7f}};

void ApplyRow(SpectralSmoothingSettings* s, const ShapingRow& r) {
  s->rise = r.rise;
  s->fall = r.fall;
  s->cleanUpLevel = r.cleanUp;
  // levelOffset stays: it is the user's dB offset of the island rule.
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.000001f; }

// Parts that are exactly zero are nudged so magnitudes and phases stay
// finite. Written as a select so that it runs on whole vectors.
void GuardSpectrum(float* x, int32_t half, float to) {
  for (int32_t i = 0; i < 2 * half; ++i) x[i] = x[i] == 0.0f ? to : x[i];
}

// The bins below n / 2 times their gains; the bin at n / 2 has no gain of
// its own and takes its neighbour's, so the top of the band is never left
// unprocessed.
void ApplyGainsWithTopBin(float* x, const float* g, int32_t half) {
  ApplyBinGains(x, g, 2 * half);
  x[2 * half] *= g[half - 1];
  x[2 * half + 1] *= g[half - 1];
}

}  // namespace

void CDSPEngine::TransformForward(float* data, int32_t n) {
  if (realFFT_ != nullptr && realFFT_->Size() == n) {
    realFFT_->Forward(data, n);
  } else {
    RadixFourRealFFT(data, n);
  }
}

void CDSPEngine::TransformInverse(float* data, int32_t n) {
  if (realFFT_ != nullptr && realFFT_->Size() == n) {
    realFFT_->Inverse(data, n);
  } else {
    RealFFTInverse(data, n);
  }
}

int32_t CDSPEngine::IslandOffset(int32_t n) const {
  if (restoration_ == nullptr) return -1000;
  const SpectralSmoothingSettings& s = restoration_->smoothing;
  // Short frames resolve too little to tell an island from a partial.
  if (n < 2048) return -1000;
  if (n == 2048) return s.levelOffset + s.cleanUpLevel - 15;
  return s.levelOffset + s.cleanUpLevel;
}

void CDSPEngine::RemoveIsolatedBins(float* gain, float* gainCopy, const float* residual) {
  (void)gainCopy;
  const int32_t n = FFTLength();
  // In place: the rule reads only bins it has not changed yet.
  RemoveSpectralIslands(gain, gain, residual, n, static_cast<float>(IslandOffset(n)));
}

void CDSPEngine::SmoothGainAcrossFrequency(float* gain, float* gainCopy, const float* residual) {
  const int32_t n = FFTLength();
  if (restoration_ == nullptr) return;
  std::memcpy(gainCopy, gain, static_cast<size_t>(n / 2 + 1) * sizeof(float));
  SmoothSpectrumBlocks(gainCopy, gain, residual, n, 2 * (restoration_->smoothing.cleanUpLevel - 1));
}

void CDSPEngine::SmoothGainOverTime(float* gain, float* gainCopy, float* state, float* magnitude, float* spare) {
  (void)magnitude;
  (void)spare;
  (void)gainCopy;
  const int32_t n = FFTLength();
  if (restoration_ == nullptr) return;
  // Bin by bin, so it runs in place.
  const SpectralSmoothingSettings& s = restoration_->smoothing;
  SmoothSpectrumTemporal(gain, gain, state, n, s.fall, s.rise);
}

void CDSPEngine::SmoothCurveForDisplay(const float* curve, float* out, float* spare) {
  const int32_t n = FFTLength();
  if (curve == nullptr || out == nullptr || restoration_ == nullptr) return;
  if (curve != out) std::memcpy(out, curve, static_cast<size_t>(n / 2) * sizeof(float));
  const int32_t width = restoration_->smoothing.cleanUpLevel;
  if (width >= 1 && spare != nullptr) {
    std::memcpy(spare, out, static_cast<size_t>(n / 2 + 1) * sizeof(float));
    SmoothSpectrumBlocks(spare, out, nullptr, n, width);
  }
}

void CDSPEngine::ApplyHarmonicFloor(float* gain, float* floor, float* work, int32_t n, float startHz, float amount,
                                    int32_t sampleRate) {
  const int32_t half = n / 2;
  const float binHz = sampleRate > 0 ? static_cast<float>(sampleRate) / static_cast<float>(n) : 1.0f;
  const int32_t i0 = static_cast<int32_t>((startHz / 2.0f) / binHz);
  // The work curve is this block's gain below 2 i0 (no bin there sees
  // another block's curve) and the gain at half the frequency from there
  // on, two bins from each gain.
  const int32_t from = std::clamp(2 * i0, 0, half);
  std::memcpy(work, gain, static_cast<size_t>(from) * sizeof(float));
  for (int32_t j = from / 2; 2 * j + 1 < half; ++j) {
    work[2 * j] = gain[j];
    work[2 * j + 1] = gain[j];
  }
  if (half % 2 != 0 && half - 1 >= from) work[half - 1] = gain[(half - 1) / 2];
  for (int32_t i = 0; i < half; ++i) {
    floor[i] = std::min(1.0f, gain[i] + amount * work[i]);
    gain[i] = std::max(gain[i], floor[i]);
  }
}

// Stores the frame and replaces gain, magnitude and spectrum by those of the
// output frame; false while the history is still filling.
bool CDSPEngine::RunLookAhead(float* spectrum, float* magnitude, float* gain, SpectralHistoryRing* ring, int32_t n) {
  if (ring == nullptr || ring->slots == nullptr || restoration_ == nullptr) return true;
  StoreHistoryFrame(spectrum, n, fftStage_ != nullptr ? fftStage_->historyPosition : 0, ring, magnitude, gain, nullptr,
                    0);
  if (restoration_->smoothing.blockCounter < ring->slotCount) return false;
  RefineGainFromHistory(ring, &restoration_->smoothing, gain, n);
  // The output frame is the oldest slot: the run analyses as many frames as
  // the ring holds before its first synthesis, so the oldest is the one the
  // synthesis stands at. A newer one would come out a hop early, and the
  // folded layouts cannot unfold a frame a hop away from where it was taken.
  ReadHistorySlot(ring->writeIndex, 0, nullptr, magnitude, spectrum, ring, nullptr, 0);
  return true;
}

namespace {

// Marks the peaks of a noise print from bin `first` (at least 2) up to
// half - 3: a bin standing clearly above both neighbours on each side.
// Answers their count and adds their values to sum.
int32_t MarkPrintPeaks(const float* print, float* isPeak, int32_t first, int32_t half, double* sum) {
  for (int32_t j = 0; j < half; ++j) isPeak[j] = 0.0f;
  // The test on whole vectors first (no branch), then the few peaks summed
  // in bin order.
  const int32_t lo = std::max(first, 2);
  for (int32_t j = lo; j <= half - 3; ++j) {
    const float v = print[j];
    const bool peak = (v > 1.25f * print[j - 2]) & (v > 1.01f * print[j - 1]) & (v > 1.01f * print[j + 1]) &
                      (v > 1.25f * print[j + 2]);
    isPeak[j] = peak ? 1.0f : 0.0f;
  }
  int32_t count = 0;
  for (int32_t j = lo; j <= half - 3; ++j) {
    if (isPeak[j] == 0.0f) continue;
    *sum += print[j];
    ++count;
  }
  return count;
}

}  // namespace

// The denoiser's material settings on the working print P (what k times P
// takes out of each bin): hum tracking in work mode 0 and the hum ratio take
// the print's tonal peaks out harder; speech spares its band and takes the
// rest harder; camcorder noise (motor and handling) is taken out harder in
// the low band. `peaksMarked` tells that isPeak already holds this print's
// peaks.
void CDSPEngine::ApplyPrintEmphasis(const float* print, float* P, float* isPeak, int32_t half, int32_t rate,
                                    bool peaksMarked) {
  const RestorationParams& p = params_;
  const int32_t n = 2 * half;
  const bool trackHum = p.humTracking && p.workMode == 0;
  if ((trackHum || p.humNoiseRatio > 0.0f) && !peaksMarked) {
    double unused = 0.0;
    MarkPrintPeaks(print, isPeak, 2, half, &unused);
  }
  if (trackHum) {
    // Hum stays put while the material moves: three times the print on a
    // peak and on the two bins its window spreads it into.
    for (int32_t j = 1; j + 1 < half; ++j) {
      if (isPeak[j] == 0.0f) continue;
      for (int32_t b = j - 1; b <= j + 1; ++b) P[b] = std::max(P[b], 3.0f * print[b]);
    }
  }
  if (p.humNoiseRatio > 0.0f) {
    // Up to four times the subtraction on a peak and its two neighbours,
    // which its window spreads it into.
    const float raise = 1.0f + 3.0f * p.humNoiseRatio / 100.0f;
    for (int32_t j = 1; j + 1 < half; ++j) {
      if (isPeak[j] == 0.0f) continue;
      P[j - 1] *= raise;
      P[j] *= raise;
      P[j + 1] *= raise;
      ++j;  // the neighbour just raised is not a peak of its own
    }
  }
  const float binHz = static_cast<float>(rate) / static_cast<float>(n);
  if (p.languageOptimized) {
    const int32_t lo = static_cast<int32_t>(300.0f / binHz), hi = static_cast<int32_t>(3400.0f / binHz);
    for (int32_t j = 0; j < half; ++j) P[j] *= (j >= lo && j <= hi) ? 0.6f : 1.5f;
  }
  if (p.camcorder) {
    const int32_t top = std::min(half, static_cast<int32_t>(500.0f / binHz) + 1);
    for (int32_t j = 0; j < top; ++j) P[j] *= 2.0f;
  }
}

void CDSPEngine::ShapeNoisePrint(const float* N, float* P, int32_t half, int32_t rate, const PrintShaping& shaping) {
  float* isPeak = restoration_->peakFlags.data;
  std::memcpy(P, N, static_cast<size_t>(half) * sizeof(float));
  if (shaping.peaks) {
    double sum = 0.0;
    const int32_t count = MarkPrintPeaks(N, isPeak, shaping.firstTested, half, &sum);
    // Without a peak there is no mean: nothing is scaled by the factor.
    const bool haveMean = count > 0;
    const float m = haveMean ? static_cast<float>(sum / count) : 0.0f;
    // Selects, so that the loop runs on whole vectors; the lowest bins
    // last, as they win over both.
    const float below = haveMean ? 2.0f * m : -HUGE_VALF;
    for (int32_t j = 0; j < half; ++j) {
      float v = P[j];
      v = N[j] < below ? N[j] * shaping.factor : v;
      v = isPeak[j] != 0.0f ? 2.0f * N[j] : v;
      P[j] = v;
    }
    for (int32_t j = 0; j < std::min(shaping.lowBins, half); ++j) P[j] = N[j] / 15.0f;
  }
  ApplyPrintEmphasis(N, P, isPeak, half, rate, shaping.peaks);
}

const float* CDSPEngine::ShapedNoisePrint(const float* N, int32_t halfIndex, int32_t half, int32_t rate,
                                          const PrintShaping& shaping) {
  // The print and the settings stay the same for frame after frame: the
  // shaped print of the last frame serves as long as both do (the print
  // compared by its values, which the page may replace in place).
  const RestorationParams& p = params_;
  const ShapedPrintKey key{N, half, rate, p.workMode, p.audioType, p.humNoiseRatio, p.humTracking,
                           p.languageOptimized, p.camcorder};
  ShapedPrintCache& cache = restoration_->shapedPrint[halfIndex];
  const size_t bytes = static_cast<size_t>(half) * sizeof(float);
  if (!cache.shaped.Present() || !cache.source.Present() || cache.shaped.floats < half ||
      cache.source.floats < half) {
    ShapeNoisePrint(N, restoration_->workingPrint.data, half, rate, shaping);
    return restoration_->workingPrint.data;
  }
  if (cache.valid != 0 && cache.key == key && std::memcmp(cache.source.data, N, bytes) == 0) return cache.shaped.data;
  ShapeNoisePrint(N, cache.shaped.data, half, rate, shaping);
  std::memcpy(cache.source.data, N, bytes);
  cache.key = key;
  cache.valid = 1;
  return cache.shaped.data;
}

void CDSPEngine::ProcessRestorationChannel(float* spectrum, float* copy, int32_t n, int32_t half, float* magnitude,
                                           float* spare, float* gainCopy, float* gain, const float* noisePrint,
                                           float* smoothingState, float g1, float g2, int32_t transformMode,
                                           SpectralHistoryRing* history, int32_t channelCode) {
  ProcessRestorationSpectrum(spectrum, copy, n, half, magnitude, spare, gainCopy, gain, noisePrint, smoothingState,
                             g1, g2, transformMode, history, channelCode);
}

void CDSPEngine::ProcessRestorationSpectrum(float* x, float* copy, int32_t n, int32_t half, float* magnitude,
                                            float* spare, float* gainCopy, float* gain, const float* noisePrint,
                                            float* smoothingState, float, float, int32_t transformMode,
                                            SpectralHistoryRing* history, int32_t channelCode) {
  if (restoration_ == nullptr || x == nullptr || n < 8 || n > kRestorationMaxFFT) return;
  RestorationParams& p = params_;
  SpectralSmoothingSettings& sm = restoration_->smoothing;
  const int32_t halfIndex = channelCode == -2 ? 1 : 0;
  float* residual = AnalysisBuffer(halfIndex, kRestResidual);
  float* floorBuf = AnalysisBuffer(halfIndex, kRestFloor);
  const int32_t rate = p.sampleRate > 0 ? p.sampleRate : 44100;
  // The displays show the first (or only) channel.
  const bool firstChannel = channelCode == -1 || channelCode == 0 || channelCode == 1;

  float k = DenoiserOverSubtraction(p.strength);
  if (p.adaptive && p.workMode == 0) {
    k = restoration_->adaptive.adaptiveFactor;
    p.denoiserOutputLevel = restoration_->adaptive.outputLevel;
    p.denoiserOutputSet = true;
  }
  if (transformMode == 0 || transformMode == 2) TransformForward(x, n);

  bool produced = true;  // false while a look-ahead history fills
  if (p.denoiserOn && noisePrint != nullptr && copy != nullptr && residual != nullptr && floorBuf != nullptr) {
    // Profile shaping.
    int32_t lowBins = 0;
    float protectHz = 3000.0f, amount = 0.5f;
    const int32_t type = p.audioType;
    bool peaks = false;
    int32_t firstTested = 2;
    float factor = kPeakFactorPlain;
    if (p.workMode == 1) {
      if (type >= 0 && type <= 3) {
        const ShapingRow& r = p.humTracking ? kMode1Hum[type] : kMode1Plain[type];
        ApplyRow(&sm, r);
        lowBins = r.lowBins;
        protectHz = r.protectHz;
        amount = r.amount;
        peaks = true;
      } else if (type == -1) {
        peaks = p.humTracking;
        if (!p.humTracking) k *= 0.5f;
      }
      if (p.humTracking) {
        firstTested = 12;
        factor = kPeakFactorHum;
      }
    } else if (p.workMode == 0 && type >= 0 && type <= 3) {
      ApplyRow(&sm, kMode0[type]);
      protectHz = kMode0[type].protectHz;
      amount = kMode0[type].amount;
    }
    if (peaks) k *= 0.5f;
    const PrintShaping shaping{peaks, firstTested, factor, lowBins};
    const float* P = ShapedNoisePrint(noisePrint, halfIndex, half, rate, shaping);

    GuardSpectrum(x, half, 0.000001f);
    for (int32_t i = 0; i < half; ++i) magnitude[i] = std::sqrt(x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
    for (int32_t i = 0; i < half; ++i) {
      const float m = magnitude[i] == 0.0f ? 1e-12f : magnitude[i];
      float r = m - k * P[i];
      float g = r / m;
      if (g <= 0.0f) g = r = 0.0f;
      gain[i] = g;
      residual[i] = r;
    }
    if (sm.cleanUpLevel >= 1) RemoveIsolatedBins(gain, gainCopy, residual);
    if (Near(p.workQuality, 1.0f)) amount *= 1.5f;
    ApplyHarmonicFloor(gain, floorBuf, gainCopy, n, protectHz, amount, rate);
    if (sm.cleanUpLevel >= 2) SmoothGainAcrossFrequency(gain, gainCopy, residual);
    if (Near(p.workQuality, 1.0f)) produced = RunLookAhead(x, magnitude, gain, history, n);
    if (produced) {
      if ((sm.rise > 0 || sm.fall > 0) && smoothingState != nullptr) {
        std::memcpy(floorBuf, magnitude, static_cast<size_t>(half) * sizeof(float));
        if (sm.reset != 0) {
          std::memcpy(smoothingState, gain, static_cast<size_t>(half) * sizeof(float));
          // Taken by this channel; the frame's other channel starts from its
          // own gain too, and the stage clears the flag after the frame.
          sm.reset = 2;
        }
        SmoothGainOverTime(gain, gainCopy, smoothingState, magnitude, spare);
      }
      const float r = ResidualLevel(p.mix);
      // The gain each bin takes, one loop per kind so that each runs on
      // whole vectors.
      if (p.invert) {
        for (int32_t i = 0; i < half; ++i) gainCopy[i] = 1.0f - gain[i];
        ApplyGainsWithTopBin(x, gainCopy, half);
      } else if (p.mix == 40.0f) {
        ApplyGainsWithTopBin(x, gain, half);
      } else {
        for (int32_t i = 0; i < half; ++i) gainCopy[i] = (1.0f - r) * gain[i] + r;
        ApplyGainsWithTopBin(x, gainCopy, half);
      }
      if (p.subBass) {
        x[0] = x[1] = x[2] = 0.000001f;
        x[3] *= 0.0001f;
        if (p.workMode == 1) {
          x[3] = x[4] = x[5] = 0.000001f;
          x[6] *= 0.01f;
        }
      }
      if (firstChannel) FeedDenoiserDisplay(x, magnitude, half);
    }
  }
  if (produced) produced = DehissAndFilter(x, n, half, magnitude, gain, gainCopy, residual, floorBuf, history);
  if (produced && firstChannel) FeedSpectrumDisplays(x, n, half, floorBuf);
  if (produced && (transformMode == 0 || transformMode == 1)) TransformInverse(x, n);
}

bool CDSPEngine::DehissAndFilter(float* x, int32_t n, int32_t half, float* power, float* gain, float* gainCopy,
                                 float* residual, float* floorBuf, SpectralHistoryRing* history) {
  RestorationParams& p = params_;
  SpectralSmoothingSettings& sm = restoration_->smoothing;
  int32_t lowBins = 2;
  float protectHz = 3000.0f, amount = 0.5f;
  if (p.dhAudioType >= 0 && p.dhAudioType <= 3) {
    const ShapingRow& r = kDehiss[p.dhAudioType];
    ApplyRow(&sm, r);
    lowBins = r.lowBins;
    protectHz = r.protectHz;
    amount = r.amount;
  }
  const float t = DehissThreshold(p.dhStrength);
  float r = ResidualLevel(p.dhMix);
  if (r < 0.032f) r = 0.0001f;
  if (p.dhAdaptive) {
    p.dehisserOutputLevel = restoration_->adaptive.outputLevel;
    p.dehisserOutputSet = true;
  }
  const bool filterOn = p.filterOn;
  if (!p.dehisserOn && !filterOn) return true;
  const float* curve = p.filterCurve != nullptr && p.filterCount >= half ? p.filterCurve : nullptr;
  if (!p.dehisserOn) {
    if (p.dhInvert || curve == nullptr) return true;
    for (int32_t i = 0; i <= half; ++i) {
      x[2 * i] *= curve[std::min(i, half - 1)];
      x[2 * i + 1] *= curve[std::min(i, half - 1)];
    }
    return true;
  }
  if (residual == nullptr || floorBuf == nullptr) return true;
  GuardSpectrum(x, half, 0.0001f);
  const float* threshold = p.dhAdaptive ? restoration_->thresholdCurve.data : nullptr;
  // The adaptive floor follows the material; the strength still sets how
  // far above it the dehisser cuts, one dB per five points around the
  // default 35.
  const float adaptiveScale = AdaptiveDehissScale(p.dhStrength);
  for (int32_t i = 0; i < half; ++i) {
    const float mag = std::sqrt(x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
    power[i] = mag;
    const float ti = threshold != nullptr ? threshold[i] * adaptiveScale : t;
    float g = 1.0f - ti / mag;
    if (g < 0.0f) g = 0.0f;
    if (i < lowBins) g = 1.0f;
    gain[i] = g;
    residual[i] = mag - ti;
  }
  if (sm.cleanUpLevel >= 1) RemoveIsolatedBins(gain, gainCopy, residual);
  if (Near(p.dhWorkQuality, 1.0f)) amount *= 1.5f;
  ApplyHarmonicFloor(gain, floorBuf, gainCopy, n, protectHz, amount, p.sampleRate > 0 ? p.sampleRate : 44100);
  if (Near(p.dhWorkQuality, 1.0f) && !RunLookAhead(x, power, gain, history, n)) return false;
  if (p.dhInvert) {
    for (int32_t i = 0; i < half; ++i) gainCopy[i] = 1.0f - gain[i];
  } else if (curve != nullptr) {
    for (int32_t i = 0; i < half; ++i) gainCopy[i] = ((1.0f - r) * gain[i] + r) * curve[i];
  } else {
    for (int32_t i = 0; i < half; ++i) gainCopy[i] = (1.0f - r) * gain[i] + r;
  }
  ApplyGainsWithTopBin(x, gainCopy, half);
  return true;
}
