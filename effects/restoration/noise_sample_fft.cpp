/*
 * Turns stretches of a sample into spectra by two separate routes. AnalyseNoiseSample sums the
 * magnitudes of plain N-value frames and scales their average. AnalyseWindowedSpectrum reads its
 * range in one go, folds windowed frames onto N values, sums their power through
 * FramePowerSpectrum and takes the root last. Both add into the caller's buffer, so what it
 * already holds counts unless accumulate clears it.
 */
#include "effects/restoration/noise_sample_fft.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/dsp/frame_layout.h"
#include "platform/dsp/real_fft.h"

namespace {

// The exponent of an exact power of two, else -1: 2048 gives 11, 3000 and 0 give -1, so callers
// reject a bad length with one lower bound.
int Order(int n) {
  int o = 0;
  while ((1 << o) < n) ++o;
  return (1 << o) == n ? o : -1;
}

}  // namespace

// For 441000 frames at 44100 Hz and a limit of 3 s, kind 3 gives length 132300 from rangeStart +
// 308700. A limit of zero takes the whole range for all three kinds.
bool AnalysisRange(int morphKind, int64_t rangeStart, int64_t rangeLength, float limitSeconds, double rate,
                   int64_t* start, int64_t* length) {
  if (morphKind < 1 || morphKind > 3 || rangeLength < 0) return false;
  const int64_t limit = static_cast<int64_t>(rate * limitSeconds);
  const int64_t available = morphKind == 1 ? rangeLength : rangeLength / 2;
  *length = limitSeconds == 0.0f ? rangeLength : std::min(limit, available);
  *start = morphKind == 3 ? rangeStart + rangeLength - *length : rangeStart;
  return true;
}

bool FramePowerSpectrum(float* frame, int32_t N, float* power) {
  const int order = Order(N);
  if (frame == nullptr || power == nullptr || order < 1) return false;
  rx::dsp::RealFFTSpec* spec = nullptr;
  if (rx::dsp::RealFFTSpecCreate(&spec, order, false) != 0) return false;
  rx::dsp::RealFFTForwardCCS(spec, frame);
  rx::dsp::RealFFTSpecFree(spec);
  // The transform leaves re and im side by side, bin k at 2k and 2k + 1; bin N/2 is why the frame
  // needs N + 2 floats.
  for (int k = 0; k <= N / 2; ++k) power[k] = frame[2 * k] * frame[2 * k] + frame[2 * k + 1] * frame[2 * k + 1];
  return true;
}

int AnalyseNoiseSample(NoiseSampleSpectrumSettings* s, const NoiseSampleReader& read, int64_t base, int64_t start,
                       int64_t length, int64_t available, int stride, float* spectrum, int32_t spectrumCount,
                       const std::function<void(int)>& message, NoiseSampleSpectrumRun* run) {
  const int32_t N = s != nullptr ? s->analysisLength : 0;
  const int order = Order(N);
  // Null settings gave N = 0 and thus order -1, so nothing below dereferences them.
  if (s == nullptr || !read || spectrum == nullptr || order < 3 || spectrumCount < N / 2 || stride < 1 ||
      stride > 2)
    return 0;
  const int half = N / 2;
  NoiseSampleSpectrumRun r;
  if (available < N) {
    r.message = N == 2048 ? 201 : 200;
    if (message) message(r.message);
  }
  if (s->accumulate == 1) std::fill(spectrum, spectrum + half, 0.0f);
  int64_t T = length;
  int64_t K = 0, h = N;
  switch (s->overlapMode) {
    case 1:
      h = N / 2;
      K = 2 * T / N;
      if (K > 2) T = h * K;
      r.remainder = T - h * K;
      break;
    case 2:
      h = N / 8;
      K = static_cast<int64_t>(8.0f * static_cast<float>(T) / static_cast<float>(N));
      // Counted from `available`, not `length`: any difference from the K hops adds one more
      // frame.
      r.remainder = available - (N / 8) * K;
      break;
    default:
      K = T / N;
      // From six whole frames on the tail is dropped. With N = 2048, 13000 values make 6 frames
      // and no remainder, while 5000 make 2 and leave 904 for a third.
      if (K > 5) T = K * N;
      r.remainder = T - K * N;
      break;
  }
  r.frames = static_cast<int32_t>(K);
  r.hop = static_cast<int32_t>(h);
  rx::dsp::RealFFTSpec* spec = nullptr;
  if (rx::dsp::RealFFTSpecCreate(&spec, order, false) != 0) return 0;
  std::vector<float> frame(static_cast<size_t>(N) + 2);
  const int64_t frames = K + (r.remainder != 0 ? 1 : 0);
  bool ok = true;
  for (int64_t i = 0; i < frames && ok; ++i) {
    const int64_t offset = i * h;
    std::fill(frame.begin(), frame.end(), 0.0f);
    // `base` counts values but `start` and `offset` count frames: with stride 2 and base 1, frame
    // 10 is value 21.
    const int64_t index = base + (start + offset) * stride;
    if (offset + N < available) {
      ok = read(index, N, stride, frame.data());
    } else {
      // The rest of the sample, repeated to fill the frame.
      const int64_t rest = std::max<int64_t>(0, available - offset);
      if (rest > 0) ok = read(index, static_cast<int32_t>(rest), stride, frame.data());
      for (int64_t j = rest; rest > 0 && j < N; ++j) frame[j] = frame[j % rest];
    }
    if (!ok) break;
    if (s->windowSwitch == 2)
      for (int j = 0; j < N; ++j) frame[j] *= static_cast<float>(0.5 * (1.0 - std::cos(6.283185 * j / (N - 1))));
    rx::dsp::RealFFTForwardCCS(spec, frame.data());
    for (int k = 0; k < half; ++k) spectrum[k] += std::sqrt(frame[2 * k] * frame[2 * k] + frame[2 * k + 1] * frame[2 * k + 1]);
  }
  rx::dsp::RealFFTSpecFree(spec);
  // After a failed read the spectrum keeps the frames added so far, and `run` is not written.
  if (!ok) return 0;
  for (int k = 0; k < half; ++k) spectrum[k] = std::max(spectrum[k], 1.0f);
  if (s->accumulate != 1) {
    const int64_t q = r.remainder / N;
    const int64_t divisor = (s->averagingMode == 3 ? 2 * K : K) + q;
    const int count = std::min<int>(half + 1, spectrumCount);
    for (int k = 0; k < count; ++k) {
      // A sample shorter than one hop can have K = 0 and still add one padded frame; its sum then
      // stays undivided.
      if (divisor != 0) spectrum[k] /= static_cast<float>(divisor);
      spectrum[k] *= 100.0f / static_cast<float>(N);
    }
    if (s->minMaxSwitch == 1) {
      float hi = s->minMaxReset == 1 ? 0.0f : s->spectrumMax;
      for (int k = 5; k < half; ++k) hi = std::max(hi, spectrum[k]);
      // Starts from the new maximum, so the minimum can only come out at or below it; bins 0 to 4
      // count for neither.
      float lo = s->minMaxReset == 1 ? hi : s->spectrumMin;
      for (int k = 5; k < half; ++k) lo = std::min(lo, spectrum[k]);
      s->spectrumMax = hi;
      s->spectrumMin = lo;
    }
  }
  if (run) *run = r;
  return 1;
}

int AnalyseWindowedSpectrum(int32_t frameMode, int32_t N, const NoiseSampleReader& read, int64_t base, int stride,
                            int64_t rangeLength, float* result, int32_t* frames) {
  if (frames) *frames = 0;
  if (!read || !result || N < 4 || (N & (N - 1)) != 0 || stride < 1) return 0;
  const int32_t half = N / 2;
  int64_t R = rangeLength;
  // With N = 2048, 5000 values are cut to 4096; a range of up to 1024 stays as it is.
  if (R > half) R -= R % half;
  int32_t L = 0, hop = 0;
  switch (frameMode) {
    case 10: L = static_cast<int32_t>(1.5 * N - 1); hop = static_cast<int32_t>((L + 1) * 0.5f); break;
    case 3: L = N; hop = static_cast<int32_t>((L + 1) * 0.33333334f); break;
    case 4: L = N - 1; hop = static_cast<int32_t>((L + 1) * 0.25f); break;
    case 7: L = 4 * N; hop = static_cast<int32_t>((L + 1) * 0.14285715f); break;
    case 2: case 8: L = 4 * N; hop = static_cast<int32_t>((L + 1) * 0.125f); break;
    default: return 1;
  }
  const int64_t readable = std::max<int64_t>(0, R - 1);  // reading stops after R - 1 samples
  if (hop < 1 || readable < 1) return 1;
  std::vector<float> x(static_cast<size_t>(readable));
  if (!read(base, static_cast<int32_t>(readable), stride, x.data())) return 0;

  const int32_t h = (L - 1) / 2;
  std::vector<float> analysis(static_cast<size_t>(2 * h + 1)), synthesis(analysis.size());
  float sum = 0.0f;
  DesignSincWindows(analysis.data(), synthesis.data(), h, L, N, hop, &sum);
  const float* w = analysis.data() + h;
  std::vector<float> frame(static_cast<size_t>(N) + 2), power(static_cast<size_t>(half) + 1);
  int32_t made = 0, counted = 0;
  // The first frame is centred on the range's first sample; frames go on
  // while their window still reaches the range.
  for (int64_t centre = 0; centre - h < readable; centre += hop) {
    ++made;
    std::fill(frame.begin(), frame.end(), 0.0f);
    for (int32_t i = -h; i <= h; ++i) {
      const int64_t at = centre + i;
      if (at < 0 || at >= readable) continue;
      // The window's centre lands on slot 0 and negative offsets wrap to the end: for N = 2048, i
      // = -1 goes to slot 2047, where i = 2047 of a longer window is added too.
      frame[static_cast<size_t>(((i % N) + N) % N)] += w[i] * x[static_cast<size_t>(at)];
    }
    FramePowerSpectrum(frame.data(), N, power.data());
    for (int32_t k = 0; k < half; ++k) result[k] += power[static_cast<size_t>(k)];
    // F: the frames made by the time the samples read passed R - 3.
    if (counted == 0 && static_cast<int64_t>(made) * hop > R - 3) counted = made;
  }
  if (counted == 0) counted = made;
  if (counted > 0)
    for (int32_t k = 0; k < half; ++k)
      result[k] = std::sqrt(result[k] / static_cast<float>(counted) * 3.0f);
  if (frames) *frames = counted;
  return 1;
}
