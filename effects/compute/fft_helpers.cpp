/*
 * Filters mono or interleaved stereo blocks, either by multiplying spectra with overlap-add or by
 * a time-domain FIR, as the mode in the argument record says. A block of count samples is
 * transformed at twice that length, and a spectrum takes 2 * count + 2 floats, for count + 1
 * complex bins. What carries a filter from block to block is the overlap buffer of its channel, or
 * the delay line on the FIR route, so blocks must come in order and each channel needs its own. A
 * separate radix-4 transform works without the shared FFT tables.
 */
#include "effects/compute/fft_helpers.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/fir.h"
#include "platform/dsp/shared_fft.h"

namespace {

// Answers log2 of the length, 10 for 1024, or -1 where the length is not a power of two.
int OrderOf(int32_t length) {
  if (length < 1 || (length & (length - 1)) != 0) return -1;
  int order = 0;
  while ((1 << order) < length) ++order;
  return order;
}

int Shared(float* data, int32_t length, int direction) {
  const int order = OrderOf(length);
  // The range is checked before the specs are made, so a bad length ends here with a size error.
  if (order < 0 || order > kSharedFFTMaxOrder) return rx::dsp::kStsSizeErr;
  // Returns at once where the caller's preparation made the order (every
  // engine and stretch does); only a first transform elsewhere, a dialog's
  // design or a meter, plans here, on its own thread.
  InitSharedFFTSpecs(order);
  return SharedRealFFT(data, order, direction);
}

}  // namespace

// The two unnamed arguments have no effect; they are accepted and dropped.
int RealFFTForward(float* data, int32_t length, int32_t, int32_t) { return Shared(data, length, 1); }
int RealFFTInverse(float* data, int32_t length, int32_t, int32_t) { return Shared(data, length, 2); }
int RealFFTForwardAlt(float* data, int32_t length) { return Shared(data, length, 1); }
int RealFFTInverseAlt(float* data, int32_t length) { return Shared(data, length, 2); }

// Forward and unscaled. The buffer must hold n + 2 floats, because the bin at n / 2 is written
// behind the n inputs. False means the data was not touched.
bool RadixFourRealFFT(float* data, int32_t n) {
  const int order = OrderOf(n);
  if (data == nullptr || order < 1 || order > 19) return false;
  // The n reals are n/2 complex values z[k] = x[2k] + i x[2k+1]; transform
  // those in place (radix 4), then split the result into the real spectrum.
  const int32_t m = n / 2;
  const double pi = 4.0 * std::atan(1.0);
  // Here j counts in bit-reversed order: for m = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping just when
  // i < j exchanges each pair once; without that test a second swap would undo the first.
  for (int32_t i = 1, j = 0; i < m; ++i) {
    int32_t bit = m >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
  // Bit-reversed input: one radix-2 pass when log2 m is odd, then radix-4
  // passes, each merging four transforms of size h into one of 4h.
  int32_t h = 1;
  // log2 m is order - 1. For n = 16, m is 8 = 2 * 4, so one radix-2 pass is followed by one
  // radix-4 pass with h = 2.
  if (((order - 1) & 1) != 0) {
    for (int32_t i = 0; i < m; i += 2) {
      float* a = data + 2 * i;
      const float br = a[2], bi = a[3];
      a[2] = a[0] - br;
      a[3] = a[1] - bi;
      a[0] += br;
      a[1] += bi;
    }
    h = 2;
  }
  for (; 4 * h <= m; h *= 4) {
    const double ang = -2.0 * pi / (4.0 * h);
    // Twiddles depend on k alone, so they are computed once and used for all groups of this pass.
    for (int32_t k = 0; k < h; ++k) {
      const double w1r = std::cos(ang * k), w1i = std::sin(ang * k);
      const double w2r = std::cos(2.0 * ang * k), w2i = std::sin(2.0 * ang * k);
      const double w3r = std::cos(3.0 * ang * k), w3i = std::sin(3.0 * ang * k);
      for (int32_t base = 0; base < m; base += 4 * h) {
        float* pa = data + 2 * (base + k);
        float* pb = data + 2 * (base + k + h);
        float* pc = data + 2 * (base + k + 2 * h);
        float* pd = data + 2 * (base + k + 3 * h);
        // A, B, C, D are the four sub-transforms in bit-reversed order:
        // B pairs with A at size 2h, D with C, then the halves at 4h.
        const double ar = pa[0], ai = pa[1];
        // The second quarter holds the inputs with index 2 modulo 4 and the third those with 1,
        // which is why b takes the squared twiddle and c the plain one.
        const double br = pb[0] * w2r - pb[1] * w2i, bi = pb[0] * w2i + pb[1] * w2r;
        const double cr = pc[0] * w1r - pc[1] * w1i, ci = pc[0] * w1i + pc[1] * w1r;
        const double dr = pd[0] * w3r - pd[1] * w3i, di = pd[0] * w3i + pd[1] * w3r;
        const double s0r = ar + br, s0i = ai + bi, s1r = ar - br, s1i = ai - bi;
        const double t0r = cr + dr, t0i = ci + di, t1r = cr - dr, t1i = ci - di;
        // All sums are finished before the first store, because the outputs go back into the slots
        // the inputs came from.
        pa[0] = static_cast<float>(s0r + t0r);
        pa[1] = static_cast<float>(s0i + t0i);
        pc[0] = static_cast<float>(s0r - t0r);
        pc[1] = static_cast<float>(s0i - t0i);
        // -i (t1) and +i (t1)
        pb[0] = static_cast<float>(s1r + t1i);
        pb[1] = static_cast<float>(s1i - t1r);
        pd[0] = static_cast<float>(s1r - t1i);
        pd[1] = static_cast<float>(s1i + t1r);
      }
    }
  }
  // Z[0] carries two real bins: its sum is bin 0 and its difference bin n / 2, both with no
  // imaginary part.
  const double z0r = data[0], z0i = data[1];
  data[0] = static_cast<float>(z0r + z0i);
  data[1] = 0.0f;
  data[n] = static_cast<float>(z0r - z0i);
  data[n + 1] = 0.0f;
  // Bins k and m - k each need both old values, so they are read and written as a pair. At k = m /
  // 2 the two are the same bin and the second store repeats the first. For n = 2 the loop does not
  // run.
  for (int32_t k = 1; k <= m / 2; ++k) {
    const int32_t j = m - k;
    const double zkr = data[2 * k], zki = data[2 * k + 1], zjr = data[2 * j], zji = data[2 * j + 1];
    // X[k] = E + W^k O with E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i.
    auto half = [&](double ar, double ai, double br, double bi, int32_t kk, double* xr, double* xi) {
      const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
      const double orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
      const double wr = std::cos(-2.0 * pi * kk / n), wi = std::sin(-2.0 * pi * kk / n);
      *xr = er + wr * orr - wi * oi;
      *xi = ei + wr * oi + wi * orr;
    };
    double xkr, xki, xjr, xji;
    half(zkr, zki, zjr, zji, k, &xkr, &xki);
    // The mirror bin uses the same formula with the operands exchanged and its own twiddle index.
    half(zjr, zji, zkr, zki, j, &xjr, &xji);
    data[2 * k] = static_cast<float>(xkr);
    data[2 * k + 1] = static_cast<float>(xki);
    data[2 * j] = static_cast<float>(xjr);
    data[2 * j + 1] = static_cast<float>(xji);
  }
  return true;
}

// One overlap-add step. The caller supplies work with count samples and zeros behind them up to 2
// * count + 2 floats; it comes back with its upper half cleared. A filter of up to count + 1 taps
// gives at most 2 * count results, so nothing wraps round: count 512 holds 513 taps.
float* FFTConvolveBlock(int32_t count, float* output, const float* spectrum, float* overlap, float* work,
                        int32_t channel, bool skipLowBins, bool mono) {
  if (output == nullptr || spectrum == nullptr || overlap == nullptr || work == nullptr || count < 1) return output;
  const int32_t n = 2 * count;
  // A failed transform leaves the output and the overlap as they were.
  if (RealFFTForward(work, n) != 0) return output;
  for (int32_t k = skipLowBins ? 2 : 0; k <= count; ++k) {
    const float ar = work[2 * k], ai = work[2 * k + 1], br = spectrum[2 * k], bi = spectrum[2 * k + 1];
    float re = ar * br - ai * bi, im = ar * bi + ai * br;
    if (skipLowBins) {
      re *= 2e-6f;
      im *= 2e-6f;
    }
    work[2 * k] = re;
    work[2 * k + 1] = im;
  }
  RealFFTInverse(work, n);
  // The first half of the result is completed by the tail the previous block left.
  for (int32_t i = 0; i < count; ++i) overlap[i] += work[i];
  if (mono) {
    std::memcpy(output, overlap, static_cast<size_t>(count) * sizeof(float));
  } else {
    const int32_t c = channel != 0 ? 1 : 0;
    // Just this channel's slots are written, so the other channel's samples in the output survive.
    for (int32_t i = 0; i < count; ++i) output[2 * i + c] = overlap[i];
  }
  // The second half becomes the tail for the next block. This must wait until the output has been
  // taken from the same buffer.
  std::memcpy(overlap, work + count, static_cast<size_t>(count) * sizeof(float));
  std::memset(work + count, 0, static_cast<size_t>(count + 2) * sizeof(float));
  return output;
}

namespace {
// The taps are padded with zeros to the transform length, and taps beyond 2 * count are dropped.
// Null taps give an all-zero spectrum, which filters to silence.
void TapsToSpectrum(const float* taps, int32_t tapCount, int32_t count, float* spectrum) {
  std::memset(spectrum, 0, static_cast<size_t>(2 * count + 2) * sizeof(float));
  const int32_t t = tapCount < 2 * count ? tapCount : 2 * count;
  if (taps != nullptr && t > 0) std::memcpy(spectrum, taps, static_cast<size_t>(t) * sizeof(float));
  RealFFTForward(spectrum, 2 * count);
}
}  // namespace

// The odd filter serves mono input and the slots 2 * i + 1 of stereo; the even filter serves the
// slots 2 * i. Stereo input and output may be the same buffer, since the first pass writes just
// the slots it has already read.
void FFTFilterStereoBlock(bool firstCall, bool reloadOdd, int32_t count, int32_t tapCount, const float* oddTaps,
                          const float* evenTaps, const float* input, float* output, float* oddSpectrum,
                          float* evenSpectrum, float* oddOverlap, float* evenOverlap, float* work, bool mono,
                          int32_t spectrumSource, bool sameFilter) {
  if (input == nullptr || output == nullptr || work == nullptr || oddOverlap == nullptr || count < 1) return;
  const size_t spectrumBytes = static_cast<size_t>(2 * count + 2) * sizeof(float);
  // A first call clears the overlaps, so no tail of earlier audio enters the new stream.
  if (firstCall) {
    if (oddSpectrum != nullptr) std::memset(oddSpectrum, 0, spectrumBytes);
    if (evenSpectrum != nullptr) std::memset(evenSpectrum, 0, spectrumBytes);
    std::memset(oddOverlap, 0, static_cast<size_t>(count + 2) * sizeof(float));
    if (evenOverlap != nullptr) std::memset(evenOverlap, 0, static_cast<size_t>(count + 2) * sizeof(float));
    std::memset(work, 0, spectrumBytes);
    if (spectrumSource == 0) {
      if (oddSpectrum != nullptr) TapsToSpectrum(oddTaps, tapCount, count, oddSpectrum);
      if (!sameFilter && evenSpectrum != nullptr) TapsToSpectrum(evenTaps, tapCount, count, evenSpectrum);
    }
  } else if (reloadOdd && spectrumSource == 0 && oddSpectrum != nullptr) {
    TapsToSpectrum(oddTaps, tapCount, count, oddSpectrum);
  }
  const bool low = spectrumSource == 1;
  // With source 1 the tap pointers are read as finished spectra of count + 1 bins, and no
  // transform of taps takes place.
  const float* oddSpec = low ? oddTaps : oddSpectrum;
  // A shared filter still keeps two overlaps, because the tails belong to the signals and not to
  // the filter.
  const float* evenSpec = sameFilter ? oddSpec : (low ? evenTaps : evenSpectrum);
  if (oddSpec == nullptr) return;
  if (mono) {
    std::memcpy(work, input, static_cast<size_t>(count) * sizeof(float));
    // The zeros give the filter's tail room; samples left here would be filtered as part of the
    // block.
    std::memset(work + count, 0, static_cast<size_t>(count + 2) * sizeof(float));
    FFTConvolveBlock(count, output, oddSpec, oddOverlap, work, 0, low, true);
    return;
  }
  // Later stereo blocks transform the even taps each time, so new even taps take effect without a
  // flag, while the odd ones wait for reloadOdd.
  if (!sameFilter && spectrumSource == 0 && !firstCall && evenSpectrum != nullptr)
    TapsToSpectrum(evenTaps, tapCount, count, evenSpectrum);
  if (evenSpec == nullptr || evenOverlap == nullptr) return;
  for (int32_t i = 0; i < count; ++i) work[i] = input[2 * i + 1];
  std::memset(work + count, 0, static_cast<size_t>(count + 2) * sizeof(float));
  FFTConvolveBlock(count, output, oddSpec, oddOverlap, work, 1, low, false);
  for (int32_t i = 0; i < count; ++i) work[i] = input[2 * i];
  std::memset(work + count, 0, static_cast<size_t>(count + 2) * sizeof(float));
  FFTConvolveBlock(count, output, evenSpec, evenOverlap, work, 0, low, false);
}

namespace {
// A filter without taps or a delay line passes the samples through unchanged, so an unset channel
// stays audible.
void DirectStep(DirectFIR* f, const float* src, float* dst, int32_t n) {
  if (f == nullptr || f->taps == nullptr || f->delayLine == nullptr || f->tapCount < 1) {
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(float));
    return;
  }
  // The delay line and its index are kept in the filter record, which joins one block to the next.
  rx::dsp::FIRDirect(src, dst, n, f->taps, f->tapCount, f->delayLine, &f->delayIndex);
}
}  // namespace

void FIRFilterStereoBlock(int32_t count, const float* input, float* output, float* scratchIn, float* scratchOut,
                          DirectFIR* left, DirectFIR* right, bool mono, BlockFIRFilter* fir) {
  if (input == nullptr || output == nullptr || count < 1) return;
  if (mono) {
    // Readiness is asked per channel and per block, so one channel may run through the block
    // filter while the other uses the direct one.
    if (fir != nullptr && fir->IsReady(0)) fir->Process(input, output, count, 0, true);
    else DirectStep(left, input, output, count);
    return;
  }
  if (scratchIn == nullptr || scratchOut == nullptr) return;
  for (int32_t c = 0; c < 2; ++c) {
    // The filters take one channel as consecutive samples, so each is pulled out of the
    // interleaved input and put back afterwards. Both scratch buffers need count floats and serve
    // the two channels in turn.
    for (int32_t i = 0; i < count; ++i) scratchIn[i] = input[2 * i + c];
    if (fir != nullptr && fir->IsReady(c)) fir->Process(scratchIn, scratchOut, count, c, c == 0);
    else DirectStep(c == 0 ? left : right, scratchIn, scratchOut, count);
    for (int32_t i = 0; i < count; ++i) output[2 * i + c] = scratchOut[i];
  }
}

// Mode 1 takes the FFT route and mode 0 the FIR route; with other values the output is left as it
// is.
void FilterStereoBlock(const StereoFilterBlockArgs& a) {
  if (a.mode == 1) {
    FFTFilterStereoBlock(a.firstCall, a.reloadOdd, a.count, a.tapCount, a.oddTaps, a.evenTaps, a.input, a.output,
                         a.oddSpectrum, a.evenSpectrum, a.oddOverlap, a.evenOverlap, a.work, a.mono,
                         a.spectrumSource, a.sameFilter);
  } else if (a.mode == 0) {
    FIRFilterStereoBlock(a.count, a.input, a.output, a.scratchIn, a.scratchOut, a.left, a.right, a.mono, a.fir);
  }
}
