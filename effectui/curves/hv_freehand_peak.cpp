/*
 * Smooths a live spectrum in place, with one remembered level and one hold counter per value. The
 * first call only notes the clock; from the second on, Process derives the rise and fall factors
 * from the time since the previous call, replacing those set by Init and SetHold. Init sets the
 * defaults and sizes the buffers, so it has to come before SetHold.
 */
#include "effectui/curves/hv_freehand_peak.h"

#include <chrono>
#include <cmath>

FreehandPeakFollower::FreehandPeakFollower() {
  counter_ = [] {
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
  frequency_ = 1000000;
}

void FreehandPeakFollower::Init(int, int size, float floor) {
  holdCount_ = 25;
  rise_ = fall_ = 1.0f;
  timeBased_ = false;
  hasPrevious_ = false;
  floor_ = floor;
  Resize(size);
}

void FreehandPeakFollower::SetHold(int, float holdCount, bool timeBased) {
  holdCount_ = holdCount;
  timeBased_ = timeBased;
  if (timeBased) {
    rise_ = static_cast<float>(0.088 / std::log(1.001));
    fall_ = static_cast<float>(0.088 / std::log(1.2));
  } else {
    rise_ = 0.95f;
  }
}

void FreehandPeakFollower::Resize(int size) {
  Free();
  if (size <= 0) return;
  previous_.assign(static_cast<size_t>(size), 0.0f);
  hold_.assign(static_cast<size_t>(size), 0.0f);
  size_ = size;
}

void FreehandPeakFollower::Free() {
  previous_.clear();
  previous_.shrink_to_fit();
  hold_.clear();
  hold_.shrink_to_fit();
  size_ = 0;
}

void FreehandPeakFollower::Process(float* values, int count) {
  if (values == nullptr || count <= 0) return;
  // A changed count drops the remembered levels; they restart at 0, so positive values pass
  // straight through.
  if (count != size_) Resize(count);
  if (size_ == 0) return;
  const int64_t now = counter_ ? counter_() : 0;
  bool restart = false;
  if (hasPrevious_) {
    // Elapsed time in units of 10 microseconds. At 20 ms it is 2000, h is 0.044 and fall_ about
    // 0.11, so a call covers some 11% of the gap.
    const double elapsed = static_cast<double>(now - previousTime_) * 100000.0 / static_cast<double>(frequency_);
    const double h = elapsed * 0.000022;
    rise_ = static_cast<float>(h / std::log(1.001));
    fall_ = static_cast<float>(h / std::log(1.5));
    restart = elapsed > 20000;
  }
  hasPrevious_ = true;
  previousTime_ = now;
  for (int i = 0; i < count; ++i) {
    float& v = values[i];
    const auto k = static_cast<size_t>(i);
    if (v > previous_[k] || restart) {
      hold_[k] = 0;
    } else if (hold_[k] < holdCount_) {
      hold_[k] += 1;
      v = previous_[k];
    } else {
      const float d = std::fabs(v) - previous_[k];
      const float next = previous_[k] + d * (d > 0 ? rise_ : fall_);
      // Cutting tiny results to 0 ends the decay, which would otherwise only creep towards zero.
      v = next < 0.00000001f ? 0.0f : next;
    }
    previous_[k] = v;
  }
}
