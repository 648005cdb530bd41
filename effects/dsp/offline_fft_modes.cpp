/*
 * Turns curves or dehisser parameters into one gain per bin, multiplies a block's spectrum by
 * them, and owns three work buffers. FixedSpectralGains or MorphSpectralGains fills a gain array
 * for ApplyBinGains; DehissOfflineSpectrum derives its gains from the spectrum itself and applies
 * them at once. The buffers sit in one static set without a lock, so making or freeing them must
 * not overlap with the use of a pointer from OfflineSpectralBuffer.
 */
#include "effects/dsp/offline_fft_modes.h"

#include <cmath>
#include <memory>
#include <new>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"

void SpectralMorphCounter::Advance(int64_t position, int32_t frameMode) {
  frame += 1.0f;
  if (!previewSwitch) return;
  if (frame == 1.0f) recorded = position;
  // The restart value is 1, not 0, because the current block is already counted. An unchanged
  // position does not restart.
  if ((frameMode == 0 || frameMode == 2) && position < recorded) frame = 1.0f;
  recorded = position;
}

float SimulationRatio(float target, float reference) { return reference != 0.0f ? target / reference : 1.0f; }

bool FixedSpectralGains(int32_t kind, const SpectralMorphCurves& c, int32_t n, float* gains) {
  const int32_t half = n / 2;
  if (gains == nullptr) return false;
  if (kind == kCurveFilter) {
    if (c.filter == nullptr) return false;
    for (int32_t i = 0; i < half; ++i) gains[i] = c.filter[i];
    return true;
  }
  if (kind != kCurveSimulation || c.target == nullptr || c.reference == nullptr) return false;
  for (int32_t i = 0; i < half; ++i) gains[i] = SimulationRatio(c.target[i], c.reference[i]);
  return true;
}

namespace {

// Starts at bin 1, so DC is never the peak; equal values keep the lowest bin, and a flat curve
// gives 1.
int32_t PeakBin(const float* v, int32_t n) {
  int32_t best = 1;
  for (int32_t i = 2; i <= n / 2 - 6; ++i)
    if (v[i] > v[best]) best = i;
  return best;
}

// The curve pair of the morph: S/E, or A = T1/R1 and B = T2/R2.
bool MorphValue(int32_t kind, const SpectralMorphCurves& c, bool atEnd, int32_t i, float* out) {
  if (kind == kCurveFilter) {
    const float* v = atEnd ? c.end : c.start;
    if (v == nullptr) return false;
    *out = v[i];
    return true;
  }
  const float* t = atEnd ? c.target2 : c.target1;
  const float* r = atEnd ? c.reference2 : c.reference1;
  if (kind != kCurveSimulation || t == nullptr || r == nullptr) return false;
  *out = SimulationRatio(t[i], r[i]);
  return true;
}

}  // namespace

int32_t MorphShift(int32_t kind, const SpectralMorphCurves& c, int32_t n, float frame, float divisor) {
  const float* first = kind == kCurveFilter ? c.start : c.target1;
  const float* last = kind == kCurveFilter ? c.end : c.target2;
  // From n = 16 on, the peak search has at least bin 2 to compare with bin 1.
  if (first == nullptr || last == nullptr || n < 16 || divisor == 0.0f) return 0;
  const int32_t d = PeakBin(first, n), f = PeakBin(last, n);
  if (d == f) return 0;
  // Rounds to the nearest bin, halves upward. With d = 40, f = 20, T = 100 and F = 50 this is
  // floor(50 / 5 + 0.5) = 10; an end peak above the start peak gives a negative shift.
  return static_cast<int32_t>(std::floor(frame / (divisor / static_cast<float>(d - f)) + 0.5f));
}

bool MorphSpectralGains(int32_t kind, int32_t subMode, const SpectralMorphCurves& c, int32_t n, float frame,
                        float divisor, float* gains) {
  if (gains == nullptr || subMode < 1 || subMode > 3 || divisor == 0.0f) return false;
  const int32_t half = n / 2;
  float probe;
  // Bin 0 is read from both ends first, so a missing curve fails before gains is touched and the
  // loop can ignore the results.
  if (!MorphValue(kind, c, false, 0, &probe) || !MorphValue(kind, c, true, 0, &probe)) return false;
  const float x = frame / divisor;
  const int32_t s = subMode == 1 ? 0 : MorphShift(kind, c, n, frame, divisor);
  for (int32_t i = 0; i < half; ++i) {
    float a = 0.0f, b = 0.0f;
    MorphValue(kind, c, false, i, &a);
    // Index 0 counts as outside, so a shifted read never takes the DC gain. Outside, sub-mode 2
    // aims at gain 1 and sub-mode 3 keeps the start curve's own value at i.
    const bool inside = s + i > 0 && s + i < half;
    if (subMode == 1) {
      MorphValue(kind, c, true, i, &b);
      gains[i] = a + (b - a) * x;
    } else if (subMode == 2) {
      if (inside) MorphValue(kind, c, true, s + i, &b);
      else b = 1.0f;
      gains[i] = a + (b - a) * x;
    } else {
      if (inside) MorphValue(kind, c, false, s + i, &a);
      gains[i] = a;
    }
  }
  return true;
}

void ApplyBinGains(float* spectrum, const float* gains, int32_t n) {
  if (spectrum == nullptr || gains == nullptr) return;
  // The last pair, at floats n and n + 1, is left unchanged.
  for (int32_t i = 0; i < n / 2; ++i) {
    spectrum[2 * i] *= gains[i];
    spectrum[2 * i + 1] *= gains[i];
  }
}

OfflineDehissSettings MakeOfflineDehissSettings(float p0, float p1, float p6, float p11, float p14, bool hasP14,
                                                bool filterBypassed) {
  OfflineDehissSettings s;
  // p0 = 0 gives threshold 0, which gates nothing; p0 = 50 gives 0.7 * (10 - 1) = 6.3.
  s.threshold = 0.7f * (std::pow(10.0f, 0.02f * p0) - 1.0f);
  s.residual = std::pow(10.0f, -0.05f * p1);
  // The bypass wins over p14, whose fraction is cut off, so 0.9 still selects mode 0 and the
  // curve.
  s.filterMode = filterBypassed ? 1 : hasP14 ? static_cast<int32_t>(p14) : 0;
  s.dehisserOff = p6 == 1.0f;
  s.removedHiss = p11 == 1.0f;
  return s;
}

void DehissOfflineSpectrum(float* x, int32_t n, const OfflineDehissSettings& s, const float* curve, float* magnitude) {
  if (x == nullptr || magnitude == nullptr) return;
  const int32_t half = n / 2;
  for (int32_t i = 0; i < half; ++i) {
    // Exact zeros are replaced because the gate below divides by the root of this sum. magnitude
    // holds the squared value, and the replacement stays in the spectrum even with the dehisser
    // off.
    if (x[2 * i] == 0.0f) x[2 * i] = 0.0001f;
    if (x[2 * i + 1] == 0.0f) x[2 * i + 1] = 0.0001f;
    magnitude[i] = x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1];
  }
  const bool withCurve = s.filterMode == 0;
  for (int32_t i = 0; i < half; ++i) {
    const float c = withCurve && curve != nullptr ? curve[i] : 1.0f;
    float g;
    if (s.dehisserOff) {
      if (!withCurve) continue;  // neither stage changes the bin
      g = c;
    } else {
      // With threshold 6.3 and a bin of magnitude 63 the gate is 0.9; residual 0.1 then gives 0.9
      // * 0.9 + 0.1 = 0.91, and removedHiss gives 0.1. At or below the threshold the gate is 0 and
      // the residual alone remains.
      const float gate = std::fmax(0.0f, 1.0f - s.threshold / std::sqrt(magnitude[i]));
      g = (s.removedHiss ? 1.0f - gate : gate * (1.0f - s.residual) + s.residual) * c;
    }
    x[2 * i] *= g;
    x[2 * i + 1] *= g;
  }
}

namespace {
struct EngineModeBuffers {
  std::unique_ptr<float[]> buffers[3];
  int32_t length = 0;  // the n they hold n + 2 floats for
  bool made = false;
};
EngineModeBuffers& Offline() {
  static EngineModeBuffers b;
  return b;
}
}  // namespace

bool MakeOfflineSpectralBuffers(int32_t n) {
  EngineModeBuffers& b = Offline();
  if (n < 4) return false;
  for (std::unique_ptr<float[]>& p : b.buffers) {
    // Buffers are replaced even at an unchanged length, so pointers handed out earlier become
    // invalid. The new ones start zeroed.
    p.reset(new (std::nothrow) float[static_cast<size_t>(n) + 2]());
    if (p == nullptr) {
      // One failed allocation drops all three, so a partial set is never handed out.
      for (std::unique_ptr<float[]>& q : b.buffers) q.reset();
      b.made = false;
      return false;
    }
  }
  b.length = n;
  b.made = true;
  return true;
}

float* OfflineSpectralBuffer(int32_t which, int32_t n) {
  EngineModeBuffers& b = Offline();
  const bool fits = b.made && n <= b.length;
  return fits && which >= 0 && which < 3 ? b.buffers[which].get() : nullptr;
}

int32_t FreeOfflineSpectralBuffers() {
  EngineModeBuffers& b = Offline();
  for (std::unique_ptr<float[]>& p : b.buffers) p.reset();
  // Length 0 makes OfflineSpectralBuffer answer null for any positive n.
  b.length = 0;
  // The working block of the offline dialogs and the run's buffers (which a
  // busy run keeps).
  ReleaseOfflineCurveSets();
  ReleaseOfflineRunBuffers();
  return 1;
}

int32_t ReleaseOfflineSpectralBuffers() {
  EngineModeBuffers& b = Offline();
  OfflineSpectralBuffers& work = OfflineBuffers();
  // Copied before the flag is cleared, since it still decides below whether the curve sets and run
  // buffers go too.
  const bool pending = work.pendingRun != 0;
  if (!b.made && !pending) return 0;
  b.made = false;
  work.pendingRun = 0;
  if (pending) return FreeOfflineSpectralBuffers();
  for (std::unique_ptr<float[]>& p : b.buffers) p.reset();
  b.length = 0;
  return 1;
}
