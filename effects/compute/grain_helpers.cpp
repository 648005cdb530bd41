/*
 * Supplies the steps of stretching sound by grains or by phase vocoder: rounding, rate factors,
 * laying faded grains, finding the lag where two grains match, locating onsets and rebuilding a
 * spectrum with new phases. Nothing is kept here between calls; the vocoder's phases live in
 * arrays that the caller must carry from frame to frame. The two grain layers share one template,
 * and the allocating lag search only adds a work buffer before calling the other overload.
 */
#include "effects/compute/grain_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effects/compute/fft_helpers.h"

void MakeHammingTaper(float* taper, int32_t centre, int32_t n) {
  if (taper == nullptr || n < 0) return;
  const double pi = 4.0 * std::atan(1.0);
  taper[centre] = 1.0f;
  // With n = 0 the loop does not run, so nothing is divided by n. The outermost values, at i = n,
  // are 0.54 - 0.46 = 0.08.
  for (int32_t i = 1; i <= n; ++i) {
    const float v = static_cast<float>(0.46 * std::cos(i * pi / n) + 0.54);
    taper[centre - i] = v;
    taper[centre + i] = v;
  }
}

// The cast cuts toward zero, so each mode first shifts x by its sign. The shifts stop a millionth
// short of one, so a value that misses a whole number by less than that counts as the whole
// number: in mode 0, 2.9999995 gives 3, 2.7 gives 2 and -2.3 becomes -3.299999 and gives -3.
int32_t RoundToInt(double x, double mode) {
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  double r;
  if (mode == 0.0) r = x >= 0.0 ? x + 1e-6 : x - 0.999999;
  else if (mode == 1.0) r = x >= 0.0 ? x + 0.999999 : x - 1e-6;
  else r = x >= 0.0 ? x + 0.5 : x - 0.5;
  r = std::clamp(r, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(r);  // toward zero
}

double SemitonesToRateFactor(double semitones) {
  // Octaves are answered exactly, without the rounding of the twelfth root. Other values go
  // through it: 7 semitones give 1 / 1.4983, about 0.667.
  if (semitones == -12.0) return 2.0;
  if (semitones == 12.0) return 0.5;
  return 1.0 / std::pow(std::pow(2.0, 1.0 / 12.0), semitones);
}

namespace {

constexpr double kGrainPi = 3.1415926535;

// v runs from 0 to length - 1, so the gain starts at 0 and stays below 1. With length 4 the linear
// shape gives 0, 0.25, 0.5, 0.75 and the cosine shape ends at about 0.95.
double FadeInGain(int32_t v, int32_t length, int32_t shape) {
  if (shape == 0) return static_cast<double>(v) / length;
  return (1.0 - std::cos(v * 2.0 * kGrainPi / (2.0 * length - 1.0))) * 0.5;
}

// Laid over a linear fade-in of the same length, the linear fade-out adds up to v / length +
// (length - v) / length = 1, so the level holds through the overlap. The cosine pair only comes
// close to 1.
double FadeOutGain(int32_t w, int32_t length, int32_t shape) {
  if (shape == 0) return static_cast<double>(length - w) / length;
  return (1.0 - std::cos((length - w) * 2.0 * kGrainPi / (2.0 * length - 1.0))) * 0.5;
}

// The unnamed pointer only selects the overload by the output's sample type, so the template needs
// no case of its own for 16-bit limiting.
float Store(double v, float*) { return static_cast<float>(v); }
int16_t Store(double v, int16_t*) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

template <typename T>
void LayGrain(const T* source, int32_t sourceFrames, T* output, int32_t outputFrames, int32_t skip, int32_t start,
              int32_t length, int32_t fadeIn, int32_t fadeInShape, int32_t fadeOut, int32_t fadeOutShape,
              int32_t position, int32_t extraOffset) {
  if (source == nullptr || output == nullptr || skip == 1 || length <= 0) return;
  int32_t middle = length - (fadeIn + fadeOut);
  if (middle < 0 || fadeIn < 0 || fadeOut < 0) {
    middle = length;
    fadeIn = fadeOut = 0;
  }
  const int64_t room = 2LL * sourceFrames - fadeIn;
  // The extra offset is dropped, not shortened, when the shifted grain would end too near the end
  // of the source or start before it. With 1000 source frames and a fade-in of 100, room is 1900,
  // so start + length + extraOffset must stay below 950.
  if (!(room > 2LL * (static_cast<int64_t>(start) + length + extraOffset)) || start + extraOffset < 0) extraOffset = 0;
  int64_t src = static_cast<int64_t>(start) + extraOffset;
  int64_t dst = position;
  // One frame, added (fades) or copied (middle), only where both sides
  // exist: a grain near either end is cut rather than written past it.
  auto frame = [&](double gain, bool add) {
    if (src >= 0 && src < sourceFrames && dst >= 0 && dst < outputFrames) {
      for (int c = 0; c < 2; ++c) {
        const double v = gain * source[2 * src + c];
        T* o = &output[2 * dst + c];
        *o = Store(add ? *o + v : v, o);
      }
    }
    // Both positions advance for a frame that was left out too; otherwise a grain cut at its start
    // would be shifted in time.
    ++src;
    ++dst;
  };
  // A fade-in of another shape is passed over without moving src and dst, so the middle then
  // begins at the grain's first frame.
  if (fadeIn > 0 && (fadeInShape == 0 || fadeInShape == 1)) {
    for (int32_t v = 0; v < fadeIn; ++v) frame(FadeInGain(v, fadeIn, fadeInShape), true);
  }
  // The middle replaces what is there, so an earlier grain's fade-out survives only where it lies
  // under this grain's fades.
  for (int32_t i = 0; i < middle; ++i) frame(1.0, false);
  if (fadeOut > 0 && (fadeOutShape == 0 || fadeOutShape == 1)) {
    for (int32_t w = 0; w < fadeOut; ++w) frame(FadeOutGain(w, fadeOut, fadeOutShape), true);
  }
}

}  // namespace

void LayGrainFloat(const float* source, int32_t sourceFrames, float* output, int32_t outputFrames, int32_t skip,
                   int32_t start, int32_t length, int32_t fadeIn, int32_t fadeInShape, int32_t fadeOut,
                   int32_t fadeOutShape, int32_t position, int32_t extraOffset) {
  LayGrain(source, sourceFrames, output, outputFrames, skip, start, length, fadeIn, fadeInShape, fadeOut,
           fadeOutShape, position, extraOffset);
}

void LayGrainInt16(const int16_t* source, int32_t sourceFrames, int16_t* output, int32_t outputFrames,
                   int32_t skip, int32_t start, int32_t length, int32_t fadeIn, int32_t fadeInShape, int32_t fadeOut,
                   int32_t fadeOutShape, int32_t position, int32_t extraOffset) {
  LayGrain(source, sourceFrames, output, outputFrames, skip, start, length, fadeIn, fadeInShape, fadeOut,
           fadeOutShape, position, extraOffset);
}

int32_t FindBestGrainLag(const float* floatSource, const int16_t* int16Source, const float* monoA,
                         const float* monoB, int32_t sourceFrames, bool direct, int32_t positionA, int32_t lengthOfB,
                         int32_t positionB, int32_t lengthOfA, int32_t fftSize, int32_t bins, int32_t compareLength,
                         double stretch, double* similarity, float* work) {
  if (work == nullptr || positionA < 0 || positionB < 0 || fftSize < 4 || (fftSize & (fftSize - 1)) != 0) return 0;
  compareLength = std::clamp(compareLength, 0, fftSize);
  bins = std::clamp(bins, 0, fftSize / 2);
  // These two lengths limit only the similarity measure at the end; the correlation itself uses
  // compareLength samples of both grains.
  lengthOfA = std::clamp(lengthOfA, 0, compareLength);
  lengthOfB = std::clamp(lengthOfB, 0, compareLength);
  // In units of fftSize floats, work holds a at 0 to 2, b at 2 to 4 and the untransformed copies
  // at 4 to 5 and 5 to 6, which is the 6 x fftSize of GrainLagWorkFloats. Only a and b are
  // cleared, so that the samples after compareLength are zero padding.
  const size_t size = 2 * static_cast<size_t>(fftSize);
  std::fill(work, work + 2 * size, 0.0f);
  float* a = work;
  float* b = work + size;
  const bool stereo = !direct && (floatSource != nullptr || int16Source != nullptr);
  if (stereo) {
    for (int32_t p : {positionA, positionB}) {
      // Each position needs at least 1024 source frames from it onwards, even for a shorter
      // comparison. With 10000 frames, 8976 is the last position accepted.
      if (2LL * sourceFrames < 2LL * p + 2048 || static_cast<int64_t>(p) + compareLength > sourceFrames) return 0;
    }
    for (int32_t i = 0; i < compareLength; ++i) {
      const int64_t fa = static_cast<int64_t>(positionA) + i, fb = static_cast<int64_t>(positionB) + i;
      if (floatSource != nullptr) {
        a[i] = floatSource[2 * fa] + floatSource[2 * fa + 1];
        b[i] = floatSource[2 * fb] + floatSource[2 * fb + 1];
      } else {
        a[i] = static_cast<float>(int16Source[2 * fa] + int16Source[2 * fa + 1]);
        b[i] = static_cast<float>(int16Source[2 * fb] + int16Source[2 * fb + 1]);
      }
    }
  } else {
    if (monoA == nullptr || monoB == nullptr) return 0;
    std::copy(monoA, monoA + compareLength, a);
    std::copy(monoB, monoB + compareLength, b);
  }
  // The transforms overwrite a and b, so the similarity measure needs its own copies of the
  // samples.
  float* copyA = work + 2 * size;
  float* copyB = copyA + fftSize;
  std::copy(a, a + lengthOfA, copyA);
  std::copy(b, b + lengthOfB, copyB);

  if (RealFFTForwardAlt(a, fftSize) != 0 || RealFFTForwardAlt(b, fftSize) != 0) return 0;
  for (int32_t k = 0; k <= fftSize / 2; ++k) {
    if (k > bins) {
      a[2 * k] = a[2 * k + 1] = 0.0f;
      continue;
    }
    const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
    // Multiplying a by the conjugate of b makes the inverse transform a circular
    // cross-correlation: one pass gives the match at every lag.
    a[2 * k] = ar * br + ai * bi;
    a[2 * k + 1] = ai * br - ar * bi;
  }
  if (RealFFTInverseAlt(a, fftSize) != 0) return 0;
  const float* c = a;

  const int32_t h = compareLength / 2;
  // Lag 0 is the starting candidate without having to be a peak, and a later one must be strictly
  // larger to replace it.
  double best = c[0];
  int32_t lag = 0;
  for (int32_t i = 1; i <= h - 1; ++i) {
    if (c[i] > c[i - 1] && !(c[i] < c[i + 1])) {
      // The weight favours short lags: with fftSize 1024, a peak at lag 256 counts for only 0.75
      // of its height.
      const double v = c[i] * (1.0 - static_cast<double>(i) / fftSize);
      if (v > best) best = v, lag = i;
    }
  }
  // Negative lags wrap to the upper end of the result. With fftSize 1024, index 1000 is lag -24
  // and its weight is 1000 / 1024, about 0.98.
  for (int32_t j = std::max(1, fftSize - h); j <= fftSize - 2; ++j) {
    if (c[j] > c[j - 1] && !(c[j] < c[j + 1])) {
      const double v = c[j] * (static_cast<double>(j) / fftSize);
      if (v > best) best = v, lag = j - fftSize;
    }
  }
  lag = std::clamp(lag, -h, h);
  // The division cuts toward zero, so lag 30 with stretch 1.5 gives 20. The similarity below is
  // measured at this divided lag, and a stretch of 0 leaves the lag as found.
  if (stretch != 0.0) lag = static_cast<int32_t>(lag / stretch);

  if (similarity != nullptr) {
    const int32_t shift = std::abs(lag);
    // A positive lag skips the start of a, a negative one the start of b, so that the overlapping
    // parts are compared.
    const int32_t offA = lag > 0 ? shift : 0, offB = lag < 0 ? shift : 0;
    const int32_t count = std::max(0, std::min({compareLength - shift, lengthOfA - offA, lengthOfB - offB}));
    double sa = 0.0, sb = 0.0, sab = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const double x = copyA[offA + i] / 65535.0, y = copyB[offB + i] / 65535.0;
      sa += x * x;
      sb += y * y;
      sab += (x + y) * (x + y);
    }
    // Identical grains have sab = 4 x sa, so e is 0.5 and the answer 0; unrelated grains of equal
    // energy give e near 0.707 and about 0.83. Silence or an empty overlap also answers 0. The
    // 65535 scale cancels out.
    const double e = count > 0 && sab > 0.0 ? (std::sqrt(sa) + std::sqrt(sb)) / (2.0 * std::sqrt(sab)) : 0.5;
    *similarity = 4.0 * e - 2.0;
  }
  return lag;
}

int32_t FindBestGrainLag(const float* floatSource, const int16_t* int16Source, const float* monoA,
                         const float* monoB, int32_t sourceFrames, bool direct, int32_t positionA, int32_t lengthOfB,
                         int32_t positionB, int32_t lengthOfA, int32_t fftSize, int32_t bins, int32_t compareLength,
                         double stretch, double* similarity) {
  if (fftSize < 4 || (fftSize & (fftSize - 1)) != 0) return 0;
  std::vector<float> work(GrainLagWorkFloats(fftSize));
  return FindBestGrainLag(floatSource, int16Source, monoA, monoB, sourceFrames, direct, positionA, lengthOfB,
                          positionB, lengthOfA, fftSize, bins, compareLength, stretch, similarity, work.data());
}

void LocateBlockTransients(const float* samples, int32_t frames, int32_t from, int32_t to, bool skipAnalysis,
                           int32_t* position, int32_t* onset) {
  constexpr int32_t kSegment = 200, kSegments = 10;
  float peak1[kSegments] = {}, peak2[kSegments] = {};
  int32_t signs[kSegments] = {};
  int32_t count1 = 0, count2 = 0;
  if (position != nullptr) *position = 0;
  if (onset != nullptr) *onset = 0;
  if (samples == nullptr || frames < 0) return;
  const int32_t first = 2 * frames;
  // With the analysis skipped count1 stays 0, so none of the position searches run and position
  // remains 0. The second pass still starts at 2 x frames.
  if (!skipAnalysis) {
    count1 = std::min(kSegments, first / kSegment);
    for (int32_t s = 0; s < count1; ++s) {
      for (int32_t i = s * kSegment; i < (s + 1) * kSegment; ++i) {
        peak1[s] = std::max(peak1[s], std::fabs(samples[i]));
        if (i > 0 && samples[i] * samples[i - 1] < 0.0f) ++signs[s];
      }
    }
  }
  const int32_t second = std::max(0, 2 * (to - from));
  count2 = std::min(kSegments, second / kSegment);
  for (int32_t s = 0; s < count2; ++s) {
    for (int32_t i = first + s * kSegment; i < first + (s + 1) * kSegment; ++i)
      peak2[s] = std::max(peak2[s], std::fabs(samples[i]));
  }
  // The first two segments set the reference, so neither can exceed its own threshold and the
  // earliest onset is segment 2, answered as 200. If both peak at 100, segment 3 must exceed 500;
  // the tenfold limit matters only for segment 9.
  const float level = (peak2[0] + peak2[1]) * 0.5f;
  if (onset != nullptr) {
    for (int32_t i = 0; i < count2; ++i) {
      if (peak2[i] > static_cast<float>(i + 2) * level || peak2[i] > 10.0f * level) {
        *onset = 100 * i;
        break;
      }
    }
  }
  if (position == nullptr) return;
  // Three searches run in turn and a later hit replaces an earlier one, so a segment peaking below
  // 5.0 has the last word. Here position counts back from the tenth segment: segment 9 gives 0 and
  // segment 4 gives 500.
  for (int32_t s = count1 - 1; s >= 1; --s) {
    if (peak1[s] < 0.1f * level) {
      *position = 900 - 100 * s;
      break;
    }
  }
  for (int32_t s = count1 - 1; s >= 1; --s) {
    if (std::abs(signs[s - 1] - signs[s]) > 40 && std::min(signs[s - 1], signs[s]) < 4) {
      *position = 900 - 100 * (s + 1);
      break;
    }
  }
  for (int32_t s = count1 - 1; s >= 0; --s) {
    if (peak1[s] < 5.0f) {
      *position = 900 - 100 * s;
      break;
    }
  }
}

void PhaseVocoderFrame(float* frame, float* output, int32_t fftSize, int32_t bins, int32_t outSize, int32_t outBins,
                       float* phaseAccumulators, float* lastPhases, float differenceScale, float phaseScale,
                       float gain, float keepGain, float limit, float wrap) {
  if (frame == nullptr || output == nullptr || phaseAccumulators == nullptr || lastPhases == nullptr) return;
  if (RealFFTForwardAlt(frame, fftSize) != 0) return;
  bins = std::clamp(bins, 0, fftSize / 2);
  for (int32_t b = 0; b <= bins; ++b) {
    const float re = frame[2 * b], im = frame[2 * b + 1];
    const float mag = std::sqrt(re * re + im * im);
    float d = 0.0f;
    // A bin without magnitude has no phase, so it keeps its last one and adds no advance.
    if (mag != 0.0f) {
      const float phase = std::atan2(im, re);
      d = phase - lastPhases[b];
      lastPhases[b] = phase;
    }
    // One wrap is enough for the difference of two atan2 phases if limit is pi and wrap 2 pi: a
    // difference of 4.0 becomes -2.283.
    if (d > limit) d -= wrap;
    frame[2 * b] = mag;
    frame[2 * b + 1] = differenceScale * (d >= -limit ? d : wrap + d);
  }
  const int32_t copied = std::min(fftSize, outSize) + 2;
  // From here output holds magnitude and phase advance pairs. The buffers must not overlap, as
  // memcpy requires.
  std::memcpy(output, frame, static_cast<size_t>(copied) * sizeof(float));
  if (outSize + 2 > copied) std::fill(output + copied, output + outSize + 2, 0.0f);
  outBins = std::clamp(outBins, 0, outSize / 2);
  for (int32_t b = 0; b <= outBins; ++b) {
    // The advance is summed across frames and phaseScale applied only to the sum, so clearing the
    // accumulators between frames would break the continuity of the phases.
    phaseAccumulators[b] += output[2 * b + 1];
    const float mag = output[2 * b];
    const float phase = phaseScale * phaseAccumulators[b];
    output[2 * b] = mag * std::cos(phase);
    output[2 * b + 1] = mag * std::sin(phase);
  }
  // keepGain acts only as a switch: at 1.0 the spectrum is left alone, at other values it is
  // multiplied by gain.
  if (keepGain != 1.0f)
    for (int32_t i = 0; i < outSize + 2; ++i) output[i] *= gain;
  (void)RealFFTInverseAlt(output, fftSize);
}
