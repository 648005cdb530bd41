#include "effects/beats/pitch_classes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/beats/beat_lists.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/windows.h"

namespace rx {

PitchClassAnalyzer::PitchClassAnalyzer(float rate, int channels, BeatLists* lists, float inputScale)
    : decimation_((rate > 0.0f ? rate : 44100.0f) * 0.00041666667),
      channels_(channels == 2 ? 2 : 1),
      scale_((channels == 2 ? 2.0f : 1.0f) / 32768.0f * inputScale),
      // The factor is rate x 0.00041666667, a hair above rate / 2400: a frame
      // of 44.1 kHz input is 9408 samples, not 9409.
      need_(static_cast<int>(std::ceil(kFrame * decimation_ - 1e-3))),
      lists_(lists) {
  input_.assign(static_cast<size_t>(need_) + 10, 0.0f);
  converted_.assign(kFrame, 0.0f);
  history_.assign(static_cast<size_t>(kFrame + kFrame / 2), 0.0f);
  work_.assign(kFrame + 10, 0.0f);
  inverse_.assign(kFrame + 10, 0.0f);
  window_.assign(kFrame, 0.0f);
  CreateWindowFunction(window_.data(), kFrame, kWindowHann, 0, nullptr);
  for (int b = 0; b < kBands; ++b) overlap_[b].assign(static_cast<size_t>(2 * (kFrame >> b)), 0.0f);
  for (int k = 0; k < kFilters; ++k) {
    const double t = std::pow(2.0, (k - 1) / 12.0) * 0.10901065826416016 * std::numbers::pi;
    const double r = std::exp(-0.025 * t);
    a1_[k] = static_cast<float>(2.0 * r * std::cos(2.0 * t));
    a2_[k] = static_cast<float>(std::exp(-0.05 * t));
    b0_[k] = static_cast<float>(std::sqrt(std::max(0.0, 1.0 - a1_[k] + a2_[k])) * std::cos(t) * 0.025);
  }
  // The transforms are planned here, so that feeding never does.
  for (int len = kFrame; len >= kFrame / 8; len /= 2) {
    std::fill(work_.begin(), work_.end(), 0.0f);
    (void)RealFFTForwardAlt(work_.data(), len);
    (void)RealFFTInverseAlt(work_.data(), len);
  }
}

void PitchClassAnalyzer::Feed(const float* samples, int64_t frames, int64_t position) {
  if (!samples || frames <= 0) return;
  for (int64_t i = 0; i < frames; ++i) {
    if (fill_ == 0) fillStart_ = position + i;
    input_[static_cast<size_t>(fill_++)] = samples[i * channels_] * scale_;
    if (fill_ < need_) continue;
    // need_ input samples to kFrame at 2400 Hz: each output the mean of the
    // input samples around its place (a box filter as wide as the step).
    for (int n = 0; n < kFrame; ++n) {
      const int from = static_cast<int>(n * decimation_);
      const int to = std::min(need_, static_cast<int>((n + 1) * decimation_));
      float sum = 0.0f;
      for (int q = from; q < to; ++q) sum += input_[static_cast<size_t>(q)];
      converted_[static_cast<size_t>(n)] = to > from ? sum / static_cast<float>(to - from) : 0.0f;
    }
    AnalyseFrame(fillStart_);
    fill_ = 0;
  }
}

void PitchClassAnalyzer::Resonate(int band, const float* x, int count, float* peaks) {
  for (int k = 0; k < kFilters; ++k) {
    float y1 = state_[band][k][0], y2 = state_[band][k][1];
    float peak = 0.0f;
    for (int n = 0; n < count; ++n) {
      const float y = a1_[k] * y1 - a2_[k] * y2 + b0_[k] * x[n];
      peak = std::max(peak, std::fabs(y - y1));
      y2 = y1;
      y1 = y;
    }
    state_[band][k][0] = y1;
    state_[band][k][1] = y2;
    peaks[k] = peak;
  }
}

void PitchClassAnalyzer::Deliver(int64_t position) {
  ++profiles_;
  lastPosition_ = position;
  if (lists_) lists_->AddPitchProfile(classes_, position);
}

void PitchClassAnalyzer::AnalyseFrame(int64_t position) {
  constexpr int half = kFrame / 2;
  // The last half frame, then the new frame.
  std::copy(history_.begin() + kFrame, history_.end(), history_.begin());
  std::copy(converted_.begin(), converted_.end(), history_.begin() + half);
  for (int w = 0; w < 2; ++w) {
    const float* segment = history_.data() + w * half;
    for (int i = 0; i < kFrame; ++i) work_[static_cast<size_t>(i)] = segment[i] * window_[static_cast<size_t>(i)];
    (void)RealFFTForwardAlt(work_.data(), kFrame);
    // Two halves of new samples per band: band 0 straight from the history,
    // bands 1..3 from the low part of the spectrum at half, a quarter and an
    // eighth of the rate, overlapped and added at a hop of half their length.
    for (int b = 0; b < kBands; ++b) {
      const float* x = nullptr;
      int count = 0;
      if (b == 0) {
        x = segment;
        count = half;
      } else {
        const int m = kFrame >> b;
        std::copy(work_.begin(), work_.begin() + m, inverse_.begin());
        inverse_[static_cast<size_t>(m)] = inverse_[static_cast<size_t>(m) + 1] = 0.0f;
        (void)RealFFTInverseAlt(inverse_.data(), m);
        std::vector<float>& o = overlap_[b];
        const float gain = 1.0f / static_cast<float>(b + 1);
        for (int i = 0; i < m; ++i) o[static_cast<size_t>(i)] += inverse_[static_cast<size_t>(i)] * gain;
        x = o.data();
        count = m / 2;
      }
      Resonate(b, x, count / 2, peaks_[0][b]);
      Resonate(b, x + count / 2, count - count / 2, peaks_[1][b]);
      if (b > 0) {
        std::vector<float>& o = overlap_[b];
        const size_t m = static_cast<size_t>(kFrame >> b), hop = m / 2;
        std::copy(o.begin() + static_cast<std::ptrdiff_t>(hop), o.begin() + static_cast<std::ptrdiff_t>(m), o.begin());
        std::fill(o.begin() + static_cast<std::ptrdiff_t>(m - hop), o.end(), 0.0f);
      }
    }
    for (int h = 0; h < 2; ++h) {
      for (int j = 0; j < 12; ++j) {
        float sum = 0.0f;
        for (int b = 0; b < kBands; ++b)
          sum += peaks_[h][b][j + 1] - std::max(peaks_[h][b][j], peaks_[h][b][j + 2]);
        classes_[j] = sum;
      }
      Deliver(position + static_cast<int64_t>(std::llround((w - 1) * half * decimation_ + h * kFrame * decimation_ / 4)));
    }
  }
}

}  // namespace rx
