/*
 * Supplies what the analysers share: a replaceable millisecond clock, the read path from the
 * group's ring into the buffer sized by Configure, and the level arithmetic for meters and
 * spectrum bands. Configure has to come first, since ReadBlock returns 0 until a positive frame
 * count is set. UpdateMeterStates keeps everything it needs between ticks in the states
 * themselves, so repeated calls on one array form a continuous display.
 */
#include "effectui/visual/core/visu_analyzer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"

namespace rx {

namespace {

std::atomic<VisuClock> g_clock{nullptr};

double SteadyMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

void SetVisuClock(VisuClock clock) { g_clock.store(clock); }

double VisuNowMs() {
  const VisuClock clock = g_clock.load();
  return clock != nullptr ? clock() : SteadyMs();
}

bool VisuAnalyzer::Configure(uint32_t flags, int32_t framesPerRead, int32_t channels, int32_t) {
  flags_ = flags;
  channels_ = channels <= 0 ? 2 : channels;
  if (framesPerRead > 0) {
    const size_t size = static_cast<size_t>(framesPerRead) * channels_;
    if (buffer_.size() != size) buffer_.assign(size, 0.0f);
    framesPerRead_ = framesPerRead;
  }
  return true;
}

int32_t VisuAnalyzer::ReadBlock() {
  flags_ &= ~kVisuReadEndBits;
  if (group_ == nullptr || framesPerRead_ <= 0) return 0;
  return group_->Read(this, buffer_.data(), channels_, framesPerRead_);
}

int32_t VisuAnalyzer::RingChannels() const { return group_ != nullptr ? group_->RingChannels() : 0; }

VisuRegistration* VisuAnalyzer::OwnRegistration() const {
  return group_ != nullptr ? group_->FindRegistration(this) : nullptr;
}

float SmoothingCoefficient(double rate, double ms) {
  if (rate <= 0) rate = 44100;
  if (ms <= 0) ms = 5000;
  // At 44100 Hz and 2500 ms the exponent is -4400 / 110250000, which gives about 0.00004.
  return static_cast<float>(1.0 - std::exp(-2.2 * 2000.0 / (rate * ms)));
}

void UpdateMeterStates(const VisuSettings& settings, MeterState* states, int32_t count, bool fromExtremes) {
  if (states == nullptr) return;
  const double now = VisuNowMs();
  const double speed = settings.peakDecay > 0 ? settings.peakDecay : 1;
  const double fall = settings.peakHoldDownDecay > 0 ? settings.peakHoldDownDecay : 1;
  for (int32_t i = 0; i < count; ++i) {
    double* w = states[i].w;
    if (fromExtremes) {
      w[5] = std::max(std::fabs(w[1]), std::fabs(w[3]));
      w[6] = std::max(std::fabs(w[2]), std::fabs(w[4]));
    }
    const double level = w[5];
    w[11] += std::sqrt(std::max(w[7], 0.0));
    w[12] += 1;
    // The falling level decays from where it last stood above the signal.
    if (w[15] > level) {
      // Working from the anchor w[14] and its time w[16], not from the last tick's value, keeps
      // the fall independent of the tick rate.
      w[15] = w[14] * std::exp(-(now - w[16]) / speed);
    } else {
      w[14] = w[15] = level;
      w[16] = now;
    }
    // The held peak stays for the hold time, then falls; -1 holds for ever.
    if (w[18] > level && settings.peakHold != -1) {
      if (w[17] != 0 && w[19] + settings.peakHold < now) {
        // A peak of 0.8 set at 1000 ms, with a hold of 1500 and a fall constant of 500, stands at
        // 0.8 / e, about 0.29, at 3000 ms.
        w[18] = w[17] * std::exp(-(now - (w[19] + settings.peakHold)) / fall);
        // The exponential alone would only creep towards zero, so the peak is cleared once the
        // last closed window and the running one both hold no level.
        if (w[8] == 0 && w[9] == 0) w[17] = w[18] = 0;
      }
    } else if (w[18] <= level) {
      w[17] = level;
      w[19] = now;
      w[18] = level;
    }
    if (level > w[9]) w[9] = level;
    if (now >= w[13]) {
      w[8] = w[9];
      w[9] = 0;
      if (w[12] != 0) {
        w[10] = w[11] / w[12];
        w[11] = w[12] = 0;
      }
      // Counted from now, so a long pause closes one window instead of several.
      w[13] = now + 500;
    }
  }
}

}  // namespace rx
