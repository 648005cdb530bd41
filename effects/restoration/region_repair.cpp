/*
 * Resynthesises a stretch of interleaved audio from short overlapping Fourier frames, changing
 * only the bins of one frequency band. Repair fixes the frame grid and bin range, copies the
 * block, and for each selected channel takes the reference spectra, clears the span, lays down the
 * edge blends and adds the processed frames. These steps share one work frame and must keep that
 * order. Analysis reads the original block throughout while results gather in the copy, which
 * replaces the block at the end.
 */
#include "effects/restoration/region_repair.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "effects/dsp/vector_ops.h"
#include "effects/compute/windows.h"

namespace {
// Rounds to the nearest power of two on a logarithmic scale: 48000 Hz times 0.01161 s is about 557
// frames, log2 is 9.12, so the size is 512. The order is held to 1 to 16, that is 2 to 65536
// frames.
int32_t FftSizeFor(float rate, float seconds) {
  const double frames = static_cast<double>(rate) * seconds;
  // Written as a negation so that NaN leaves here too, before log2 and the cast see it.
  if (!(frames >= 2.0)) return 2;
  const int order = static_cast<int>(std::floor(std::log2(frames) + 0.5));
  return int32_t{1} << std::clamp(order, 1, 16);
}
}  // namespace

// windowSeconds_ stays as it was, so a new rate keeps the frame's duration and not its length. A
// NaN, zero or negative rate is ignored, and an unchanged rate returns without allocating even
// when allocateNow is set.
void SpectralRepairProcessor::SetSampleRate(float rate, bool allocateNow) {
  if (!(std::fabs(rate - sampleRate_) >= 1e-6f) || !(rate > 0.0f)) return;
  sampleRate_ = rate;
  fftSize_ = FftSizeFor(rate, windowSeconds_);
  hop_ = fftSize_ / 4;
  overlapGain_ = 2.0f / 3.0f;
  ready_ = false;
  if (allocateNow) (void)Allocate(false);
}

void SpectralRepairProcessor::SetFftSize(int32_t n) {
  // Below 4 the hop, a quarter of the frame, would be 0.
  if (n == fftSize_ || n < 4) return;
  fftSize_ = n;
  hop_ = n / 4;
  ready_ = false;
  // Remembers the duration for later rate changes: 1024 frames at 44.1 kHz are about 23.2 ms,
  // which at 96 kHz give 2229 frames and a size of 2048.
  windowSeconds_ = static_cast<float>(n) / sampleRate_;
  (void)Allocate(false);
}

// The old buffers go first, so a failure part-way never leaves mixed sizes marked ready. The
// transform is handled apart: it survives freeOnly and is set up again only when the size differs
// from preparedFftSize_.
bool SpectralRepairProcessor::Allocate(bool freeOnly) {
  frame_ = {};
  window_ = {};
  for (int side = 0; side < 2; ++side) {
    refSpectra_[side] = {};
    refMagnitudes_[side] = {};
    refPhases_[side] = {};
    refAllocated_[side] = 0;
  }
  ready_ = false;
  if (freeOnly || fftSize_ <= 0) return false;
  try {
    frame_.assign(static_cast<size_t>(fftSize_) + 10, 0.0f);
    window_.assign(static_cast<size_t>(fftSize_), 0.0f);
    if (preparedFftSize_ != fftSize_) {
      fft_.Free();
      // Zeroed before Init so that a failed setup is not taken for a usable transform next time.
      preparedFftSize_ = 0;
      if (fft_.Init(fftSize_) != 0) return false;  // a size without a transform
      preparedFftSize_ = fftSize_;
    }
    CreateWindowFunction(window_.data(), fftSize_, kWindowHann, 1, nullptr);
    for (int side = 0; side < 2; ++side) {
      const size_t n = static_cast<size_t>(fftSize_);
      refSpectra_[side].assign(static_cast<size_t>(refCount_[side]), std::vector<float>(n, 0.0f));
      refMagnitudes_[side].assign(static_cast<size_t>(refCount_[side]), std::vector<float>(n, 0.0f));
      refPhases_[side].assign(static_cast<size_t>(refCount_[side]), std::vector<float>(n, 0.0f));
      refAllocated_[side] = refCount_[side];
    }
  } catch (const std::bad_alloc&) {
    return Allocate(true);
  }
  ready_ = true;
  return true;
}

// Samples outside the block count as silence, which lets reference frames near either end reach
// past it.
float SpectralRepairProcessor::In(int64_t i, int32_t c) const {
  if (i < 0 || i >= frames_) return 0.0f;
  return input_[i * channels_ + c];
}

bool SpectralRepairProcessor::Repair(float* samples, int32_t frames, int32_t channels, int32_t channelMask,
                                     const int32_t span[2], const int32_t band[2]) {
  if (samples == nullptr || frames <= 0 || channels <= 0 || span == nullptr || band == nullptr) return false;
  input_ = samples;
  frames_ = frames;
  channels_ = channels;
  refIndex_[0] = refIndex_[1] = 0;
  if (!ready_ && !Allocate(false)) return false;
  const int32_t n = preparedFftSize_, h = hop_;
  if (n <= 0 || h <= 0 || frames < n + h) return false;
  spanStart_ = std::min(std::max(span[0], 0), frames - n);
  const int64_t width = static_cast<int64_t>(span[1]) - span[0];
  // Extends the width to the hop grid: with a hop of 128, a width of 1000 leaves 104, so the end
  // moves by 24 and the width becomes 1024. A width already on the grid gains a full hop.
  int64_t end = static_cast<int64_t>(span[1]) + h - width % h;
  // The upper limit leaves room for the closing blend, which is n samples long and starts one hop
  // after the end.
  end = std::min<int64_t>(std::max<int64_t>(end, spanStart_), frames - n - h);
  spanEnd_ = static_cast<int32_t>(end);
  const int32_t maxBin = static_cast<int32_t>(std::floor(n * 0.5 - 1.0));
  // Rounding outwards takes in partly covered bins: 1000 to 2000 Hz at 44.1 kHz with 512 frames
  // gives 11.6 and 23.2, so bins 11 to 24.
  const double low = std::floor(static_cast<double>(band[0]) / sampleRate_ * n);
  const double high = std::ceil(static_cast<double>(band[1]) / sampleRate_ * n);
  binLow_ = static_cast<int32_t>(std::clamp(low, 0.0, static_cast<double>(maxBin)));
  binHigh_ = static_cast<int32_t>(std::clamp(high, static_cast<double>(binLow_), static_cast<double>(maxBin)));
  const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  // Results need their own buffer because frames overlap: written into the block itself, repaired
  // samples would be analysed again by the next frame.
  std::unique_ptr<float[]> copy(new (std::nothrow) float[total]);
  if (copy == nullptr) return false;
  std::copy(samples, samples + total, copy.get());
  output_ = copy.get();
  for (int32_t c = 0; c < std::min(channels, 2); ++c) {
    if ((channelMask & (1 << c)) == 0) continue;
    refIndex_[0] = refIndex_[1] = 0;
    AnalyseReferences(c);
    ClearSpan(c);
    KeepEdges(c);
    ProcessFrames(c);
  }
  std::copy(output_, output_ + total, samples);
  output_ = nullptr;
  input_ = nullptr;
  return true;
}

void SpectralRepairProcessor::AnalyseReferences(int32_t c) {
  const int32_t n = preparedFftSize_;
  for (int side = 0; side < 2; ++side) {
    for (int32_t k = 1; k <= refAllocated_[side]; ++k) {
      // The k-th reference starts k hops before the span's start or after its end: with start
      // 1000, end 3000 and hop 128 the nearest pair starts at 872 and 3128.
      const int64_t start = side == 0 ? int64_t{spanStart_} - int64_t{k} * hop_ : int64_t{spanEnd_} + int64_t{k} * hop_;
      for (int32_t i = 0; i < n; ++i) frame_[static_cast<size_t>(i)] = window_[static_cast<size_t>(i)] * In(start + i, c);
      (void)fft_.Forward(frame_.data(), n);
      const size_t r = static_cast<size_t>(k - 1);
      std::copy(frame_.begin(), frame_.begin() + n, refSpectra_[side][r].begin());
      (void)CartToPolar(frame_.data(), refMagnitudes_[side][r].data(), refPhases_[side][r].data(), n / 2);
    }
  }
}

void SpectralRepairProcessor::ClearSpan(int32_t c) {
  // The last frame starts at spanEnd_, so the cleared range runs one frame length on from there.
  const int64_t last = std::min<int64_t>(int64_t{spanEnd_} + preparedFftSize_ - 1, frames_ - 1);
  for (int64_t i = spanStart_; i <= last; ++i) output_[i * channels_ + c] = 0.0f;
}

void SpectralRepairProcessor::KeepEdges(int32_t c) {
  // The overlap weight the frames before the span would have had: the
  // untouched signal keeps that share at the start and the complementary
  // share after the end. The work frame holds the ramp until the frames run.
  const int32_t n = preparedFftSize_;
  float* ramp = frame_.data();
  std::fill(ramp, ramp + n, 0.0f);
  for (int32_t d = -n; d < 0; d += hop_)
    for (int32_t i = -d; i < n; ++i) ramp[d + i] += window_[static_cast<size_t>(i)] * window_[static_cast<size_t>(i)] * overlapGain_;
  // With a Hann window the ramp is close to 1, 0.83, 0.17 and 0 at k = 0, h, 2h and 3h for a hop
  // of h. These writes assign instead of adding, so they must come after ClearSpan and before
  // ProcessFrames.
  for (int32_t k = 0; k < n; ++k) {
    const int64_t a = int64_t{spanStart_} + k;
    const int64_t b = int64_t{spanEnd_} + hop_ + k;
    if (a < frames_) output_[a * channels_ + c] = ramp[k] * In(a, c);
    if (b < frames_) output_[b * channels_ + c] = (1.0f - ramp[k]) * In(b, c);
  }
}

void SpectralRepairProcessor::ProcessFrames(int32_t c) {
  // The frame at the span's end belongs to it: the untouched signal resumes
  // with the frame one hop later, where the end blend starts.
  const int32_t n = preparedFftSize_;
  for (int64_t index = spanStart_; index <= spanEnd_; index += hop_) {
    for (int32_t i = 0; i < n; ++i) frame_[static_cast<size_t>(i)] = window_[static_cast<size_t>(i)] * In(index + i, c);
    (void)fft_.Forward(frame_.data(), n);
    // x is the place within the span, 0 at its start and 1 at its end; a span of a single frame
    // uses 0 and avoids dividing by zero.
    const float x = spanEnd_ > spanStart_ ? static_cast<float>(index - spanStart_) / static_cast<float>(spanEnd_ - spanStart_) : 0.0f;
    ApplyMode(x);
    (void)fft_.Inverse(frame_.data(), n);
    for (int32_t i = 0; i < n && index + i < frames_; ++i)
      output_[(index + i) * channels_ + c] += window_[static_cast<size_t>(i)] * frame_[static_cast<size_t>(i)] * overlapGain_;
  }
}

void SpectralRepairProcessor::ApplyMode(float x) {
  float* f = frame_.data();
  // The index cycles through the stored references; max keeps the modulo defined when there are
  // none.
  const size_t b = static_cast<size_t>(std::abs(refIndex_[0]) % std::max(refAllocated_[0], 1));
  const size_t a = static_cast<size_t>(std::abs(refIndex_[1]) % std::max(refAllocated_[1], 1));
  switch (mode_) {
    case kRepairCrossfade:
    case kRepairCrossfadeHard: {
      if (refAllocated_[0] == 0 || refAllocated_[1] == 0) return;
      // At strength 1 keep is 0 and the bin lands on the target magnitude; at 0 the factor is 1.
      // Strength 0.25 with a gain of 0.4 gives 0.5 + 0.1 = 0.6. Scaling both parts alike keeps the
      // phase.
      const float keep = 1.0f - std::sqrt(std::max(strength_, 0.0f));
      for (int32_t k = binLow_; k <= binHigh_; ++k) {
        float& re = f[2 * k];
        float& im = f[2 * k + 1];
        const float m = std::sqrt(re * re + im * im);
        if (!(m > 0.0f)) continue;
        const float target = (1.0f - x) * refMagnitudes_[0][b][static_cast<size_t>(k)] + x * refMagnitudes_[1][a][static_cast<size_t>(k)];
        const float gain = target / m;
        if (gain < threshold_ || mode_ == kRepairCrossfadeHard) {
          const float factor = keep + gain * strength_;
          re *= factor;
          im *= factor;
        }
      }
      ++refIndex_[0];
      ++refIndex_[1];
      return;
    }
    case kRepairGap: {
      if (refAllocated_[0] == 0 || refAllocated_[1] == 0) return;
      const float* before = refSpectra_[0][b].data();
      const float* after = refSpectra_[1][a].data();
      // Both parts come from the references, so what the frame held in the band is discarded;
      // strength plays no part in this mode.
      for (int32_t k = binLow_; k <= binHigh_; ++k) {
        f[2 * k] = x * after[2 * k] + (1.0f - x) * before[2 * k];
        f[2 * k + 1] = x * after[2 * k + 1] + (1.0f - x) * before[2 * k + 1];
      }
      ++refIndex_[0];
      ++refIndex_[1];
      return;
    }
    case kRepairDamping:
    case kRepairFadeIn:
    case kRepairFadeOut: {
      // With strength 0.8 damping gives 0.2 throughout, while the fade-in factor climbs from 0.2
      // at x = 0 through 0.6 at x = 0.5 to 1, and the fade-out runs the other way.
      const float factor = mode_ == kRepairDamping  ? 1.0f - strength_
                           : mode_ == kRepairFadeIn ? 1.0f - (1.0f - x) * strength_
                                                    : 1.0f - x * strength_;
      for (int32_t k = binLow_; k <= binHigh_; ++k) {
        f[2 * k] *= factor;
        f[2 * k + 1] *= factor;
      }
      return;
    }
    default:
      return;
  }
}
