/*
 * Cleans, smooths, stretches and resamples magnitude spectra and gain curves in arrays the caller
 * owns. The three block smoothers share one scheme: clear the output, average blocks of bins, join
 * the means with Line, hold the last mean to the end, and finally put the lowest bins back
 * unsmoothed with CopyLow. CurveToSpectrum gives a curve its frequency axis and leaves the
 * resampling to InterpolateCurveToBins. The two refresh throttles count in the caller's structure
 * through Accumulate; the load hook is the only state kept here.
 */
#include "effects/compute/magnitude_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/compute/fft_helpers.h"

namespace {

// A value of 0 gives minus infinity, which lies below any finite limit it is compared with.
float Db(float v) { return 20.0f * std::log10(v); }

// Straight line from (i0, v0) to (i1, v1) into out, indices clipped to [0, limit).
void Line(float* out, int32_t limit, int32_t i0, float v0, int32_t i1, float v1) {
  // Without a forward distance only the end point is written, which also avoids dividing by zero.
  // The smoothers come here when their first mean lies at or before the assumed starting bin.
  if (i1 <= i0) {
    if (i1 >= 0 && i1 < limit) out[i1] = v1;
    return;
  }
  const float slope = (v1 - v0) / static_cast<float>(i1 - i0);
  // The value is computed from the unclipped start, so clipping does not change the slope: from
  // (-2, 0) to (2, 4), bin 0 gets 2.
  for (int32_t k = std::max(i0, 0); k <= i1 && k < limit; ++k) out[k] = v0 + slope * static_cast<float>(k - i0);
}

void CopyLow(const float* input, float* output, int32_t upTo) {
  for (int32_t k = 0; k <= upTo; ++k) output[k] = input[k];
}

}  // namespace

void RemoveSpectralIslands(const float* input, float* output, const float* reference, int32_t n, float offsetDb) {
  if (input == nullptr || output == nullptr || reference == nullptr || n < 8) return;
  const int32_t half = n / 2;
  if (output != input) std::memcpy(output, input, static_cast<size_t>(half + 1) * sizeof(float));
  // An island starts where a bin stands above the floor and its lower
  // neighbour does not. Clearing one (down to the floor) never makes or
  // unmakes a start at the next two bins, and each test reads only bins no
  // earlier clearing touched, so the starts can be found first, a vector
  // of bins at a time, and only they tested in turn.
  float* o = output;
  // A start test reads bin k - 1 and an island test bin k + 2, so k stays between 1 and half - 3.
  // For n = 2048 the bins 32 to 1021 are tested.
  const int32_t first = std::max(2 * (n / 128), 1), last = half - 3;
  auto island = [o, reference, offsetDb](int32_t k) {
    // Handles islands two bins wide, then those of one bin; wider ones stay. The reference
    // decides: with offset 0, references of 10000 and 20000 average 15000, about 83.5 dB, which is
    // under 85, so both bins are cleared.
    if (o[k + 1] > 2e-5f && o[k + 2] <= 1e-5f) {
      if (Db((reference[k] + reference[k + 1]) * 0.5f) < offsetDb + 85.0f) o[k] = o[k + 1] = 1e-5f;
    } else if (o[k + 1] <= 1e-5f) {
      if (Db(reference[k]) < offsetDb + 90.0f) o[k] = 1e-5f;
    }
  };
  // Values between the two limits count neither as standing out nor as floor. A cleared bin is set
  // to exactly 1e-5 and so passes as floor in later tests.
  auto starts = [o](int32_t k) { return o[k] > 2e-5f && o[k - 1] <= 1e-5f; };
  int32_t k = first;
#if defined(__SSE2__)
  const __m128 high = _mm_set1_ps(2e-5f), low = _mm_set1_ps(1e-5f);
  for (; k + 3 <= last; k += 4) {
    const __m128 here = _mm_loadu_ps(o + k), before = _mm_loadu_ps(o + k - 1);
    int mask = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(here, high), _mm_cmple_ps(before, low)));
    // Takes the lowest set bit first and then drops it, so islands are handled in rising bin
    // order, as in the scalar loop: mask 1010 gives offsets 1 and 3.
    while (mask != 0) {
      const int bit = __builtin_ctz(static_cast<unsigned>(mask));
      mask &= mask - 1;
      if (starts(k + bit)) island(k + bit);
    }
  }
#endif
  // Finishes the up to three bins left by the vector loop, or does all of them without SSE2.
  for (; k <= last; ++k)
    if (starts(k)) island(k);
}

void SmoothSpectrumPairs(const float* input, float* output, const float*, int32_t n, int32_t width) {
  if (input == nullptr || output == nullptr || n < 2 || width < 1) return;
  const int32_t half = n / 2, limit = half + 1;
  // Clearing comes before the input is read, so input and output must be separate arrays.
  std::fill(output, output + limit, 0.0f);
  int32_t prevIdx = 10;
  float prevVal = 0.0f;
  // Each block is the mean of 2 * width bins; the last bin of a block is
  // also the first of the next, so a flat curve stays flat (a block of one
  // bin more than its divisor would raise every smoothed gain).
  for (int32_t start = 0; start + 2 * width <= half; start += 2 * width - 1) {
    float sum = 0.0f;
    for (int32_t k = start; k < start + 2 * width; ++k) sum += input[k];
    // The mean is placed right of the block's middle: with width 4 the blocks 0-7 and 7-14 put
    // theirs at bins 5 and 12.
    const int32_t idx = start + 2 * width - width / 2 - 1;
    const float val = sum / static_cast<float>(2 * width);
    Line(output, limit, prevIdx, prevVal, idx, val);
    prevIdx = idx;
    prevVal = val;
  }
  for (int32_t k = std::max(prevIdx, 0); k < limit; ++k) output[k] = prevVal;
  // Must come last, as it overwrites the start of the joined line, which rises from 0 at bin 10.
  // For n = 2048 bins 0 to 16 are the input's own.
  CopyLow(input, output, std::min(n / 128, half));
}

void SmoothSpectrumBlocks(const float* input, float* output, const float*, int32_t n, int32_t width) {
  if (input == nullptr || output == nullptr || n < 2 || width < 1) return;
  const int32_t half = n / 2, limit = half + 1;
  std::fill(output, output + limit, 0.0f);
  int32_t prevIdx = width - 1;
  float prevVal = 0.0f;
  // The first block has one bin more than the others and the blocks do not overlap: width 8 gives
  // 0-8, 9-16, 17-24.
  int32_t start = 0, len = width + 1;
  while (start + len <= limit) {
    float sum = 0.0f;
    for (int32_t k = start; k < start + len; ++k) sum += input[k];
    const int32_t idx = start + len - 1 - width / 2 - 1;
    const float val = sum / static_cast<float>(width);
    Line(output, limit, prevIdx, prevVal, idx, val);
    prevIdx = idx;
    prevVal = val;
    start += len;
    len = width;
  }
  for (int32_t k = std::max(prevIdx, 0); k < limit; ++k) output[k] = prevVal;
  CopyLow(input, output, std::min(n / 64, half));
}

void SmoothSpectrumGrowing(const float* input, float* output, const float*, int32_t n, int32_t width) {
  if (input == nullptr || output == nullptr || n < 4 || width < 1) return;
  const int32_t half = n / 2;
  // Unlike the other two smoothers, this one writes n values, not n / 2 + 1, so the output must
  // have room for them.
  std::fill(output, output + n, 0.0f);
  int32_t prevIdx = 10;
  float prevVal = 0.0f;
  // The length keeps its fraction between rounds: from 10 the blocks have 10, 10, 11, 12 bins.
  // Truncated each round it would stay at 10, and a width of 1 would never move the start.
  double w = width;
  int32_t start = 0;
  while (true) {
    const int32_t len = static_cast<int32_t>(w);
    if (start + len >= half) break;
    float sum = 0.0f;
    for (int32_t j = start; j < start + len; ++j) sum += input[std::min(j + 1, half - 1)];
    const int32_t idx = start + len - 1 - width / 2 - 1;
    const float val = sum / static_cast<float>(len);
    Line(output, n, prevIdx, prevVal, idx, val);
    prevIdx = idx;
    prevVal = val;
    start += len - 1;  // the last value also starts the next block
    w *= 1.09;
  }
  for (int32_t k = std::max(prevIdx, 0); k < n; ++k) output[k] = prevVal;
  CopyLow(input, output, std::min(n / 128, half));
}

void SmoothSpectrumTemporal(const float* input, float* output, float* state, int32_t n, float fall, float rise) {
  if (input == nullptr || output == nullptr || state == nullptr) return;
  // These are the weights of the old value, so larger settings follow more slowly. With fall 50 an
  // old 1.0 and an input of 0 give 0.5; fall 100 holds the old value, while rise 100 still lets
  // about 2 percent of the input in.
  const float kr = rise * 0.009803922f, kf = fall * 0.01f;
  const auto step = [kr, kf](float in, float old) {
    const float c = in >= old ? kr : kf;
    return old * c + in * (1.0f - c);
  };
  // Separate loops for in place and apart, each free of the aliasing that
  // would keep it off whole vectors.
  if (input == output) {
    float* __restrict io = output;
    // The state must not overlap the values, since __restrict promises the compiler that it does
    // not. It carries the result to the next call, so each signal needs its own.
    float* __restrict st = state;
    for (int32_t k = 0; k < n / 2; ++k) st[k] = io[k] = step(io[k], st[k]);
    return;
  }
  for (int32_t k = 0; k < n / 2; ++k) state[k] = output[k] = step(input[k], state[k]);
}

void StretchLinear(int32_t first, int32_t count, const float* input, float* output, float factor) {
  if (input == nullptr || output == nullptr || factor <= 0.0f || factor == 1.0f || count < 1) return;
  // The result never grows beyond count values; a factor above 1 spreads the beginning of the
  // input over them.
  const int32_t n = std::min(static_cast<int32_t>(std::floor(factor * static_cast<float>(count))), count);
  if (first < 0 || first >= n) return;
  const double step = 1.0 / factor;
  double phase = 0.0;
  float prev = 0.0f, cur = 0.0f;
  int32_t next = 0;
  for (int32_t o = 0; o < n - first; ++o) {
    // Each output moves 1 / factor inputs on. Factor 2 with inputs 4, 8 starts 0, 0, 2, 4, as prev
    // and cur begin at 0. Above 1 the writes overtake the reads, so the arrays must then be
    // separate.
    phase += step;
    while (phase >= 1.0) {
      prev = cur;
      // Past the end cur keeps the last input, so the output settles on that value.
      if (next < count) cur = input[next++];
      phase -= 1.0;
    }
    output[o] = prev + (cur - prev) * static_cast<float>(phase);
  }
}

void ConvertSpectrumForDisplay(float* values, int32_t count, float scale, int32_t, bool complex, bool magnitudes) {
  constexpr float kMarker = 4294967296.0f;
  // The marker in the last value shows that the array is already converted, so a second call
  // changes nothing. It replaces that value, and new data must overwrite it before the next
  // conversion.
  if (values == nullptr || count < 1 || values[count - 1] == kMarker) return;
  if (complex) {
    for (int32_t i = 0; i < count / 2; ++i) {
      const float re = values[2 * i] * scale, im = values[2 * i + 1] * scale;
      // Works in place because value i is written after pair i is read and lies before all later
      // pairs. Only the first count / 2 values are magnitudes.
      values[i] = std::sqrt(im * im + re * re);
    }
  } else {
    if (std::fabs(scale - 1.0f) >= 1e-6f) {
      for (int32_t i = 0; i < count; ++i) values[i] *= scale;
    }
    if (magnitudes) {
      for (int32_t i = 0; i < count; ++i) values[i] = std::sqrt(std::fabs(values[i]));
    }
  }
  values[count - 1] = kMarker;
}

void InterpolateCurveToBins(float* out, int32_t count, const float* freqs, const float* values, int32_t points,
                            float rate) {
  if (out == nullptr || count < 1) return;
  for (int32_t i = 0; i < count; ++i) {
    if (freqs == nullptr || values == nullptr || points < 1) {
      out[i] = 1.0f;
      continue;
    }
    const float f = rate * static_cast<float>(i) / (2.0f * static_cast<float>(count));
    // Half the distance between two bins. The first point in array order that lies this close
    // gives its value unchanged, even if a later one is nearer.
    const float halfBin = rate / (4.0f * static_cast<float>(count));
    int32_t lo = -1, hi = -1;
    bool exact = false;
    for (int32_t p = 0; p < points; ++p) {
      if (std::fabs(freqs[p] - f) <= halfBin) {
        out[i] = values[p];
        exact = true;
        break;
      }
      // The points may come in any order, so the whole list is searched for the nearest one on
      // either side.
      if (freqs[p] <= f) {
        if (lo < 0 || freqs[p] > freqs[lo]) lo = p;
      } else if (hi < 0 || freqs[p] < freqs[hi]) {
        hi = p;
      }
    }
    if (exact) continue;
    // Outside the curve only one neighbour exists; using it for both sides holds the end value
    // through the equal-frequency case below.
    if (lo < 0) lo = hi;
    if (hi < 0) hi = lo;
    const float fl = freqs[lo], fh = freqs[hi], vl = values[lo], vh = values[hi];
    if (std::fabs(fh - fl) < 1e-6f) {
      out[i] = (vl + vh) * 0.5f;
    } else if (vl > 0.0f && vh > 0.0f) {
      // Positive values are joined in dB: halfway between 0.1 and 10 lies 1, not 5.05. A zero has
      // no logarithm, so such pairs take the straight line instead.
      const float dl = Db(vl), dh = Db(vh);
      out[i] = std::pow(10.0f, (dl + (dh - dl) * (f - fl) / (fh - fl)) * 0.05f);
    } else {
      out[i] = vl + (vh - vl) * (f - fl) / (fh - fl);
    }
  }
}

bool CurveToSpectrum(float* out, int32_t outCount, float rate, const float* curve, int32_t curveCount,
                     float curveRate) {
  if (out == nullptr || outCount < 1) return false;
  // Filled first, so that a false return still leaves a neutral gain of 1 in every bin.
  std::fill(out, out + outCount, 1.0f);
  if (curve == nullptr || curveCount < 1) return false;
  std::vector<float> freqs;
  try {
    freqs.resize(static_cast<size_t>(curveCount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < curveCount; ++i)
    freqs[static_cast<size_t>(i)] = curveRate * static_cast<float>(i) / (2.0f * static_cast<float>(curveCount));
  InterpolateCurveToBins(out, outCount, freqs.data(), curve, curveCount, rate);
  return true;
}

namespace {
std::atomic<float (*)()> g_loadHook{nullptr};

bool Accumulate(RefreshThrottle* counter, bool* trigger, bool* started, int64_t limit) {
  if (counter == nullptr || trigger == nullptr || started == nullptr) return false;
  // Adds 1024 once for each time the caller clears started, however often it asks. The trigger is
  // only ever set here, so the caller must clear it too. With a limit of 4096 the fifth addition
  // fires, as 4096 itself is not above it.
  if (!*started) {
    counter->accumulator += 1024;
    *started = true;
  }
  if (counter->accumulator > limit) {
    counter->accumulator = 0;
    *trigger = true;
  }
  return *trigger;
}
}  // namespace

void SetProcessorLoadHook(float (*measuredLoadPercent)()) { g_loadHook.store(measuredLoadPercent); }

bool RefreshCounter(RefreshThrottle* counter, bool* trigger, bool* started) {
  return counter != nullptr && Accumulate(counter, trigger, started, counter->limit);
}

bool RefreshDividerByLoad(RefreshThrottle* counter, bool* trigger, bool* started, float x) {
  if (counter == nullptr) return false;
  // This value from x counts when no hook is installed or the load is exactly 95; otherwise the
  // load replaces it. A block count of 1024 with divider 8 gives a limit of 8192, passed at the
  // ninth addition.
  double divider = x != 0.0f ? 8.0 / x : 8.0;
  if (float (*hook)() = g_loadHook.load()) {
    const float load = hook();
    if (load > 95.0f) divider = 30000.0;
    else if (load < 85.0f) divider = 8.0;
    else if (load < 95.0f) divider = 16.0;
  }
  return Accumulate(counter, trigger, started, static_cast<int64_t>(counter->blockCount * divider));
}

bool NoiseGainSpectrumForDisplay(int32_t count, const float* spectrum, float* out, int32_t type, const float* noise,
                                 const float* weights, float a, float b, float c) {
  if (spectrum == nullptr || out == nullptr || count < 1) return false;
  const int32_t n = 2 * count;
  std::vector<float> w;
  try {
    w.assign(static_cast<size_t>(n) + 2, 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The gains and both transforms work on this copy, so the caller's spectrum stays as it is.
  std::memcpy(w.data(), spectrum, static_cast<size_t>(2 * count) * sizeof(float));
  for (int32_t k = 0; k < count; ++k) {
    float g = 1.0f;
    if (type == 1 && noise != nullptr) {
      const float root = std::sqrt(noise[k]);
      // The noise is taken as power, hence the root. With a = 1, b = 0.1, c = 0.9 and noise 4 the
      // inner gain is 0.5 and g is 0.55; where a exceeds the root, or the noise is 0, only b
      // remains.
      g = b + c * std::max(root > 0.0f ? 1.0f - a / root : 0.0f, 0.0f);
    } else if (type == 2 && weights != nullptr) {
      const float d = a * weights[k];
      // A zero product silences the bin instead of dividing by zero.
      g = d != 0.0f ? 1.0f / d : 0.0f;
    }
    w[static_cast<size_t>(2 * k)] *= g;
    w[static_cast<size_t>(2 * k + 1)] *= g;
  }
  if (RealFFTInverse(w.data(), n) != 0) return false;
  const float twoPi = 6.283185f;
  // A raised cosine, 0 at both ends and close to 20 in the middle, is applied in the time domain
  // before transforming back.
  for (int32_t i = 0; i < n; ++i)
    w[static_cast<size_t>(i)] *= 20.0f * (1.0f - std::cos(twoPi * static_cast<float>(i) / static_cast<float>(n - 1))) * 0.5f;
  if (RealFFTForward(w.data(), n) != 0) return false;
  for (int32_t k = 0; k < count; ++k) {
    float re = w[static_cast<size_t>(2 * k)], im = w[static_cast<size_t>(2 * k + 1)];
    // A bin of zeros comes out as about 0.00014, so its logarithm stays finite.
    if (re == 0.0f) re = 0.0001f;
    if (im == 0.0f) im = 0.0001f;
    out[k] = std::sqrt(re * re + im * im);
  }
  return true;
}
