/*
 * Filters one block at a time in the frequency domain: each step transforms the block forward,
 * changes its bins and transforms it back in place. The static step applies one gain set, while
 * the morph steps move from the start set towards the end set. They share a block counter,
 * advanced at the top of each morph call, so calling a step twice moves the morph on twice. The
 * peak-edge step also leaves its findings in a static record that LastMorphPeaks hands out.
 */
#include "effects/dsp/offline_fft_steps.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"

namespace {

MorphPeakDisplay& Peaks() {
  static MorphPeakDisplay p;
  return p;
}

// The morph's T: the run's block estimate, never below 1 (a range shorter
// than two windows would otherwise divide by zero or run backwards).
float MorphLength() { return std::max(1.0f, OfflineBuffers().morphBlocks); }

// Bin k is a real and imaginary pair at 2k and 2k + 1. One real factor on both changes the level
// and, when positive, keeps the phase.
void Scale(float* block, int32_t k, float g) {
  block[2 * k] *= g;
  block[2 * k + 1] *= g;
}

}  // namespace

float SetGain(const float* filter, const float* out, const float* in, int32_t k, int32_t editMode) {
  if (editMode == 2) return filter[k];
  // With output 3 and analysis 6 the gain is 0.5.
  return in[k] != 0.0f ? out[k] / in[k] : 1.0f;
}

int32_t MorphPeak(const float* v, int32_t last, int32_t none) {
  int32_t best = none;
  float top = 0.0f;
  // Bin 0 is never examined, and on a tie the lowest bin wins: for values 9, 2, 5, 5 with last = 4
  // the result is 2.
  for (int32_t i = 1; i < last; ++i)
    if (v[i] > top) {
      top = v[i];
      best = i;
    }
  return best;
}

const MorphPeakDisplay& LastMorphPeaks() { return Peaks(); }

void AdvanceMorphPosition() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  SpectralTestState& t = OfflineTestState();
  if (t.testFlag) {
    const int32_t p = OfflineSettings().Filter_Precision;
    if ((p == 0 || p == 2) && t.playPosition < t.lastPlayPosition) b.morphBlock = 1.0f;
    // Stored whatever the precision, so the next call compares with the position of the call just
    // before it.
    t.lastPlayPosition = t.playPosition;
  }
  b.morphBlock += 1.0f;
}

void ApplyStaticFilter(float* block, int32_t n, float*, float*, const rx::dsp::RealFFTSpec* fft) {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t edit = OfflineSettings().Edit_Mode;
  rx::dsp::RealFFTForwardCCS(fft, block);
  if (edit == 2 || edit == 3)
    for (int32_t k = 0; k < n / 2; ++k) Scale(block, k, SetGain(b.filterStatic, b.outStatic, b.inStatic, k, edit));
  rx::dsp::RealFFTInverseCCS(fft, block);
}

void MorphInterpolate(float* block, int32_t n, float*, float*, const rx::dsp::RealFFTSpec* fft) {
  AdvanceMorphPosition();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t edit = OfflineSettings().Edit_Mode;
  const float x = b.morphBlock / MorphLength();
  rx::dsp::RealFFTForwardCCS(fft, block);
  if (edit == 2 || edit == 3)
    for (int32_t k = 0; k < n / 2; ++k) {
      const float gs = SetGain(b.filterStart, b.outStart, b.inStart, k, edit);
      const float ge = SetGain(b.filterEnd, b.outEnd, b.inEnd, k, edit);
      // At block 25 of 100, x is 0.25; gains 1 and 3 then give 1.5.
      Scale(block, k, gs + (ge - gs) * x);
    }
  rx::dsp::RealFFTInverseCCS(fft, block);
}

namespace {
// The shift of the peak search: floor(K / (T / (ps - pe)) + 0.5).
int32_t PeakShift(int32_t h, int32_t edit) {
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t ps = MorphPeak(edit == 2 ? b.filterStart : b.outStart, h - 5, 0);
  const int32_t pe = MorphPeak(edit == 2 ? b.filterEnd : b.outEnd, h - 5, h);
  // Equal peaks need no shift, and leaving here avoids dividing by zero below.
  if (ps == pe) return 0;
  // With ps = 40, pe = 20, T = 100 and K = 50 this is 50 / (100 / 20) = 10 bins; swapping the
  // peaks gives -10.
  return static_cast<int32_t>(std::floor(b.morphBlock / (MorphLength() / static_cast<float>(ps - pe)) + 0.5f));
}
}  // namespace

void MorphInterpolateShifted(float* block, int32_t n, float*, float*, const rx::dsp::RealFFTSpec* fft) {
  AdvanceMorphPosition();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t edit = OfflineSettings().Edit_Mode, h = n / 2;
  const float x = b.morphBlock / MorphLength();
  rx::dsp::RealFFTForwardCCS(fft, block);
  if (edit == 2 || edit == 3) {
    const int32_t s = PeakShift(h, edit);
    for (int32_t k = 0; k < h; ++k) {
      const float gs = SetGain(b.filterStart, b.outStart, b.inStart, k, edit);
      const int32_t j = k + s;
      const float ge = j > 0 && j < h ? SetGain(b.filterEnd, b.outEnd, b.inEnd, j, edit) : 1.0f;
      Scale(block, k, gs + (ge - gs) * x);
    }
  }
  rx::dsp::RealFFTInverseCCS(fft, block);
}

void MorphShiftStart(float* block, int32_t n, float*, float*, const rx::dsp::RealFFTSpec* fft) {
  AdvanceMorphPosition();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t edit = OfflineSettings().Edit_Mode, h = n / 2;
  rx::dsp::RealFFTForwardCCS(fft, block);
  if (edit == 2 || edit == 3) {
    const int32_t s = PeakShift(h, edit);
    for (int32_t k = 0; k < h; ++k) {
      const int32_t j = k + s;
      // Only the start set supplies gains; the end set matters through its peak position alone.
      // With a shift of 10, bin 30 takes the gain of bin 40, so a start peak at 40 has moved down
      // to 30. Where the shifted bin falls outside the curve, the bin keeps its own gain.
      Scale(block, k, SetGain(b.filterStart, b.outStart, b.inStart, j > 0 && j < h ? j : k, edit));
    }
  }
  rx::dsp::RealFFTInverseCCS(fft, block);
}

namespace {
// A peak of v over 1 .. h - 1 and its edges at 0.707 of its value.
void FindPeakEdges(const float* v, int32_t h, int32_t* bins, float* values) {
  const int32_t p = MorphPeak(v, h, 0);
  const float top = v[p];
  bins[0] = p;
  values[0] = top;
  // Zeros remain when the curve does not fall below the threshold on that side.
  bins[1] = bins[2] = 0;
  values[1] = values[2] = 0.0f;
  for (int32_t i = p; i > 1; --i)
    if (v[i] < 0.707f * top) {
      bins[1] = i;
      values[1] = v[i];
      break;
    }
  for (int32_t i = p; i < h; ++i)
    if (v[i] < 0.707f * top) {
      bins[2] = i;
      values[2] = v[i];
      break;
    }
}
}  // namespace

void MorphPeakEdges(float* block, int32_t n, float* phase, float* power, const rx::dsp::RealFFTSpec* fft) {
  AdvanceMorphPosition();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t edit = OfflineSettings().Edit_Mode, h = n / 2;
  rx::dsp::RealFFTForwardCCS(fft, block);
  // Bin N/2 is included, so each scratch array receives N/2 + 1 values.
  for (int32_t k = 0; k <= h; ++k) {
    const float re = block[2 * k], im = block[2 * k + 1];
    power[k] = re * re + im * im;
    phase[k] = re == 0.0f && im == 0.0f ? 0.0f : std::atan2(im, re);
  }
  MorphPeakDisplay& d = Peaks();
  const float x = b.morphBlock / MorphLength();
  for (int32_t k = 0; k <= h; ++k) {
    float m = std::sqrt(power[k]);
    if (edit == 3) {
      const float rs = b.inStart[k] != 0.0f ? b.outStart[k] / b.inStart[k] : 1.0f;
      const float re = b.inEnd[k] != 0.0f ? b.outEnd[k] / b.inEnd[k] : 1.0f;
      // The gain scales the magnitude only; the stored phase is used again when the bin is
      // rebuilt. In Edit_Mode 2 the magnitude stays as it was.
      m *= rs + (re - rs) * x;
    }
    block[2 * k] = std::cos(phase[k]) * m;
    block[2 * k + 1] = std::sin(phase[k]) * m;
  }
  if (edit == 2) {
    FindPeakEdges(b.filterStart, h, d.bin, d.value);
    // The end peak fills entries 3 to 5, behind the start peak's three.
    FindPeakEdges(b.filterEnd, h, d.bin + 3, d.value + 3);
  }
  // A negative real bin has phase pi, whose float sine is not exactly zero, so the rebuild can
  // leave a tiny imaginary part here.
  block[1] = 0.0f;  // the packing keeps bins 0 and N/2 real
  block[2 * h + 1] = 0.0f;
  rx::dsp::RealFFTInverseCCS(fft, block);
}
