/*
 * Builds the mean magnitude spectrum of a range of one channel. AnalyseRangeSpectrumEntry checks
 * the request, clears the curve where a new sum starts and marks the run busy;
 * AnalyseRangeSpectrum then cuts the range into frames, transforms each and adds its magnitudes to
 * the curve. Settings, curves and extremes are shared through OfflineSettings and OfflineBuffers.
 * With two passes the first leaves its raw sum in the curve and the second adds to it and
 * averages, so their order matters.
 */
#include "effects/dsp/offline_range_analysis.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_fft_buffers.h"
#include "engine/core/memory.h"
#include "engine/storage/progress.h"

namespace {

float* Curve() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  switch (OfflineSettings().Mode) {
    case 2: return b.inStart;
    case 3: return b.inEnd;
    default: return b.inStatic;
  }
}

// The once-only message of a refused length; 1 (refused, not failed).
int32_t Refuse(const char* text) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (b.lengthMessageArmed) {
    b.lengthMessageArmed = 0;
    if (GetSpectralRunHooks().message != nullptr) GetSpectralRunHooks().message(text);
  }
  return 1;
}

// Releases the work memory on every way out of the analysis. The float counts are set before the
// allocations because freeing needs the sizes again.
struct Scratch {
  float* power = nullptr;
  float* frame = nullptr;
  rx::dsp::RealFFTSpec* fft = nullptr;
  int64_t powerFloats = 0, frameFloats = 0;
  ~Scratch() {
    if (power) rx::MyGlobalFreeMemPtr(power, powerFloats * 4, kMemWorkBuffer);
    if (frame) rx::MyGlobalFreeMemPtr(frame, frameFloats * 4, kMemWorkBuffer);
    if (fft) rx::dsp::RealFFTSpecFree(fft);
  }
};

int32_t AnalyseRangeSpectrum(const SpectralRunRequest& q) {
  const OfflineSpectralSettings& s = OfflineSettings();
  OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t n = s.Resolution;
  float* curve = Curve();
  AnalysisFraming f;
  if (curve == nullptr || b.allocatedSize < n || !RangeAnalysisFraming(s.Analyse_Precision, n, q.count, &f)) return 1;
  Scratch w;
  w.powerFloats = n / 2 + 1;
  w.frameFloats = 2LL * n + 2;  // room for the interleaved values read
  w.power = static_cast<float*>(rx::MyGlobalAllocMemPtr(w.powerFloats * 4, kMemWorkBuffer));
  w.frame = static_cast<float*>(rx::MyGlobalAllocMemPtr(w.frameFloats * 4, kMemWorkBuffer));
  int order = 0;
  while ((1 << order) < n) ++order;
  if (w.power == nullptr || w.frame == nullptr || rx::dsp::RealFFTSpecCreate(&w.fft, order, true) != 0) return 1;
  const auto& hooks = GetSpectralRunHooks();
  if (hooks.begin != nullptr) hooks.begin(kAnalysingTextId, f.frames, q.progressA, q.progressB);
  const int32_t step = std::max(1, q.step);
  const float k = q.streamA->IsFloat() ? 32768.0f : 1.0f;
  const int64_t frames = f.remainder != 0 ? f.frames + 1 : f.frames;
  for (int64_t i = 0; i < frames && rx::ProcessRunFlag.load() != 0; ++i) {
    const int64_t first = q.start + i * f.hop;
    const int64_t avail = q.totalLength - first;
    // Near the end of the material a frame runs short: with n 2048, first 4096 and a total of 5000
    // it gets 904 values and the rest stays zero.
    const int32_t values = static_cast<int32_t>(first + n < q.totalLength ? n : std::clamp<int64_t>(avail, 0, n));
    std::fill(w.frame, w.frame + w.frameFloats, 0.0f);
    if (values > 0) {
      const int64_t index = q.start * step + q.channelOffset + i * f.hop * step;
      // Stops at this channel's last value: 2048 values at step 2 take 4095 floats, which fit the
      // 4098 of the frame.
      if (!q.streamA->Read(index, (values - 1) * step + 1, w.frame)) {
        // Pairs with begin, so a failed read still ends the progress display.
        if (hooks.end != nullptr) hooks.end();
        return 0;
      }
      // Packs the channel in place. The loop must run upward: the source v * step is never behind
      // the target v.
      for (int32_t v = 0; v < values; ++v) w.frame[v] = w.frame[v * step] * k;
      std::fill(w.frame + values, w.frame + w.frameFloats, 0.0f);
    }
    if (s.Analyse_Accuracy == 2)
      for (int32_t v = 0; v < n; ++v)
        w.frame[v] *= 0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(v) / static_cast<float>(n - 1)));
    if (hooks.step != nullptr) hooks.step(i);
    rx::dsp::RealFFTForwardCCS(w.fft, w.frame);
    for (int32_t bin = 0; bin <= n / 2; ++bin) {
      const float re = w.frame[2 * bin], im = w.frame[2 * bin + 1];
      w.power[bin] = re * re + im * im;
      curve[bin] += std::sqrt(w.power[bin]);
    }
  }
  // The floor acts on the sum, before the scaling below: with n 2048 and d 10 a silent bin ends
  // near 0.0049, not at zero.
  for (int32_t bin = 0; bin <= n / 2; ++bin) curve[bin] = std::max(curve[bin], 1.0f);
  if (!b.firstPassOfTwo) {
    const bool both = s.Channels == 3 && !q.singleStream;
    // Two passes of 10 frames each give d 20. A range shorter than one frame can give d 0; its
    // single padded frame is then left undivided.
    const int64_t d = (both ? 2 * f.frames : f.frames) + f.remainder / n;
    for (int32_t bin = 0; bin <= n / 2; ++bin) {
      if (d != 0) curve[bin] /= static_cast<float>(d);
      curve[bin] = curve[bin] / static_cast<float>(n) * 100.0f;
    }
    for (int32_t bin = 1; bin < n / 2 - 2; ++bin) b.spectrumMax = std::max(b.spectrumMax, curve[bin]);
    // Mode 1 restarts the minimum from this curve; in the other modes the earlier minimum takes
    // part in the comparison.
    if (s.Mode == 1) b.spectrumMin = b.spectrumMax;
    for (int32_t bin = 1; bin < n / 2 - 2; ++bin) b.spectrumMin = std::min(b.spectrumMin, curve[bin]);
    if (b.spectrumMax < b.spectrumMin) b.spectrumMax = 2.0f * b.spectrumMin;
  }
  if (hooks.end != nullptr) hooks.end();
  return 1;
}

}  // namespace

bool RangeAnalysisFraming(int32_t precision, int32_t n, int64_t count, AnalysisFraming* out) {
  AnalysisFraming f;
  f.count = count;
  switch (precision) {
    case 0:
      f.frames = count / n;
      f.hop = n;
      // From six frames on the tail is dropped: n 2048 and count 13000 give 6 frames and remainder
      // 0. Count 5000 gives 2 frames and remainder 904, which costs one more, padded frame.
      if (f.frames >= 6) f.count = f.frames * n;
      f.remainder = f.count - f.frames * n;
      break;
    case 1:
      f.frames = 2 * count / n;
      f.hop = n / 2;
      if (f.frames >= 3) f.count = f.frames * (n / 2);
      f.remainder = f.count - f.frames * (n / 2);
      break;
    case 2:
      f.hop = static_cast<int32_t>(n * 0.125);
      f.frames = 8 * count / n;
      // The remainder of the range itself: the length of the whole material
      // would count frames that were never analysed.
      f.remainder = count - f.frames * f.hop;
      break;
    default:
      return false;
  }
  if (count < 0 || n < 8) return false;
  *out = f;
  return true;
}

int32_t AnalyseRangeSpectrumEntry(const SpectralRunRequest& q) {
  SpectralRunState& r = OfflineRunState();
  const OfflineSpectralSettings& s = OfflineSettings();
  OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t n = s.Resolution;
  if (q.streamA == nullptr || !IsOfflineFftSize(n)) return 0;
  float* curve = Curve();
  // The second of two passes must find the sums of the first, so it skips the clearing.
  if (curve != nullptr && (b.firstPassOfTwo || s.Channels == 1 || s.Channels == 2 || q.singleStream))
    std::fill(curve, curve + std::min(n, b.allocatedSize) / 2, 0.0f);
  if (s.Analyse_Precision == 0 || s.Analyse_Precision == 1) {
    if (q.checkLength < n / 2 + n / 4) {
      if (n == 2048) return Refuse(kRangeTooShortA);
      if (n > 2048) return Refuse(kRangeTooShortC);
    }
    if (s.Analyse_Precision == 1 && q.checkLength < n / 2) {
      if (n == 2048) return Refuse(kRangeTooShortB);
      if (n > 2048) return Refuse(kRangeTooShortC);
    }
  }
  r.busy = 1;
  const int32_t result = AnalyseRangeSpectrum(q);
  r.busy = 0;  // also after a failure: a busy run would keep its buffers for ever
  return result;
}
