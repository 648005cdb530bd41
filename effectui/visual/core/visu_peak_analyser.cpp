/*
 * Measures the level of each channel from the blocks waiting in the ring and hands the figures to
 * the display. SetUpStates has to run first, since Analyse and GetResults return false without
 * states. Analyse reads blocks until the data runs out and lets Process fold the samples into the
 * state words; GetResults then advances those words with UpdateMeterStates and copies them into
 * the caller's records.
 */
#include "effectui/visual/core/visu_peak_analyser.h"

#include <algorithm>
#include <cmath>

#include "effectui/visual/core/visu_kinds.h"

namespace rx {

bool VisuAnalPeak::SetUpStates(int32_t channels) {
  if (channels <= 0) return false;
  // An unchanged channel count keeps the allocation, but the states are still fully reset below.
  if (static_cast<int32_t>(states_.size()) != channels) {
    (void)Release();
    states_.assign(static_cast<size_t>(channels), MeterState{});
  }
  Reset(true);
  return true;
}

bool VisuAnalPeak::Analyse() {
  if (states_.empty()) return false;
  // The smallest of the three counts keeps the channel index inside both the frame and the states
  // when they disagree.
  const int32_t count = std::min({channels_, RingChannels(), static_cast<int32_t>(states_.size())});
  if (count <= 0) return false;
  bool any = false;
  for (;;) {
    const int32_t n = ReadBlock();
    if (n > 0 && !any) {
      // Cleared only when the first data of this call arrives, so a call that reads nothing leaves
      // the last extremes in place. Starting from 0, the maximum cannot be negative nor the
      // minimum positive.
      for (MeterState& s : states_) s.w[1] = s.w[3] = 0;
      any = true;
    }
    if (n > 0) Process(n);
    if ((flags_ & (kVisuReadAtAudible | kVisuReadAtWritten)) != 0 || n < framesPerRead_) break;
  }
  for (int32_t c = 0; c < count; ++c) {
    double* w = states_[static_cast<size_t>(c)].w;
    w[2] = std::max(w[2], w[1]);
    w[4] = std::min(w[4], w[3]);
  }
  return any;
}

void VisuAnalPeak::Process(int32_t frames) {
  const int32_t count = std::min({channels_, RingChannels(), static_cast<int32_t>(states_.size())});
  const double c = coefficient_;
  for (int32_t f = 0; f < frames; ++f) {
    for (int32_t ch = 0; ch < count; ++ch) {
      double* w = states_[static_cast<size_t>(ch)].w;
      // Samples are interleaved, so the stride is channels_ even when fewer channels are measured.
      const double d = buffer_[static_cast<size_t>(f) * channels_ + ch];
      if (d > w[1]) w[1] = d;
      if (d < w[3]) w[3] = d;
      // Exponential mean of the squares: the new sample weighs c, the past 1 - c. GetResults takes
      // the root.
      w[7] = c * d * d + (1 - c) * w[7];
      if (d >= 1 || d <= -1) {
        w[23] += 1;
        w[24] += 1;
        // A run of two counts both of its samples, each further one itself.
        if (w[24] == 2)
          w[25] += 2;
        else if (w[24] > 2)
          w[25] += 1;
      } else {
        w[24] = 0;
      }
    }
  }
}

bool VisuAnalPeak::GetResults(VisuResult& result, VisuRegistration*) {
  if (states_.empty() || result.settings == nullptr || result.records == nullptr) return false;
  const int32_t count = std::min({channels_, RingChannels(), static_cast<int32_t>(states_.size())});
  // Done before the kind is checked, so the states advance even when the result is of another kind
  // and false is returned.
  UpdateMeterStates(*result.settings, states_.data(), count, true);
  if (result.kind != kVisuResultPeak) return false;
  int32_t filled = 0;
  for (int32_t i = 0; i < result.recordCount && i < count; ++i) {
    const double* w = states_[static_cast<size_t>(i)].w;
    float* r = result.records[i].w;
    r[0] = static_cast<float>(w[15]);
    r[2] = static_cast<float>(w[18]);
    r[3] = static_cast<float>(std::sqrt(std::max(w[7], 0.0)));
    r[6] = static_cast<float>(w[8]);
    r[7] = static_cast<float>(w[6]);
    r[8] = static_cast<float>(w[10]);
    r[9] = static_cast<float>(w[25]);
    ++filled;
  }
  return filled > 0;
}

bool VisuAnalPeak::SetSampleRate(const VisuResult& result) {
  coefficient_ = SmoothingCoefficient(result.sampleRate > 0 ? result.sampleRate : 44100, 2500);
  return true;
}

bool VisuAnalPeak::Release() {
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<MeterState>().swap(states_);
  return true;
}

void VisuAnalPeak::Reset(bool full) {
  // This returns the coefficient to 44100 Hz, so SetSampleRate has to follow a reset when the rate
  // differs. A partial reset keeps the words from 6 on, among them the clip counts.
  coefficient_ = SmoothingCoefficient(44100, 2500);
  for (MeterState& s : states_) {
    double* w = s.w;
    w[1] = w[3] = 0;
    w[5] = 0.00001;
    if (full) {
      w[2] = w[4] = 0;
      w[6] = 0.00001;
      for (int i = 7; i <= 25; ++i) w[i] = 0;
    }
  }
}

const MeterState* VisuAnalPeak::State(int32_t channel) const {
  return channel >= 0 && channel < static_cast<int32_t>(states_.size()) ? &states_[static_cast<size_t>(channel)]
                                                                          : nullptr;
}

}  // namespace rx
