/*
 * Runs samples through a counter that rises at once to the bits a sample needs and sinks again
 * after a run of samples that fit. Analyse drains the ring and processes block by block, while in
 * snapshot mode it keeps a single block for GetResults to process. Configure has to come before
 * SetTiming, which uses the channel count.
 */
#include "effectui/visual/core/visu_bit_analyser.h"

#include <algorithm>
#include <cmath>

#include "effectui/visual/core/visu_kinds.h"

namespace rx {

namespace {

bool Whole(double y) { return std::isfinite(y) && y == std::floor(y); }

}  // namespace

void VisuAnalBit::SetTiming(bool full, double rate, double holdMs) {
  Reset(full);
  if (rate <= 0) rate = 44100;
  // Counted in single samples over all channels: 1000 ms of stereo at 48000 Hz makes 96000.
  hold_ = static_cast<int64_t>(holdMs / 1000.0 * channels_ * rate);
}

void VisuAnalBit::Process(const float* samples, int64_t count) {
  int32_t b = bits_;
  int64_t n = counter_;
  for (int64_t i = 0; i < count; ++i) {
    const double x = samples[i];
    double y;
    // With hold_ 100 and b 16, 84 fitting samples are tested at 16 bits and the next 16 take one
    // bit off each, so b reaches 0 just as n reaches 100.
    if (n < hold_ - b) {
      ++n;
      y = std::ldexp(x, b - 1);
    } else if (n < hold_) {
      ++n;
      b = std::max(b - 1, 0);
      y = std::ldexp(x, b - 1);
    } else {
      b = 0;
      y = 2 * x;
    }
    if (!Whole(std::fabs(y))) {
      n = 0;
      // More bits until the sample is whole; never ending for a value that
      // is not a number, so the count stops above 32.
      do {
        ++b;
      } while (b < kVisuMaxBits && !Whole(std::fabs(std::ldexp(x, b - 1))));
    }
  }
  bits_ = b;
  counter_ = n;
  state_.currentBits = b;
  state_.currentAbove32 = b > 32;
  state_.maximumBits = std::max(state_.maximumBits, b);
  state_.maximumAbove32 = state_.maximumBits > 32;
}

bool VisuAnalBit::Analyse() {
  bool any = false;
  for (;;) {
    const int32_t n = ReadBlock();
    frames_ = n;
    if (n > 0) any = true;
    if (IsSnapshot()) break;
    if (n > 0) Process(buffer_.data(), static_cast<int64_t>(n) * channels_);
    if (n < framesPerRead_ || (flags_ & kVisuReadAtWritten) != 0) break;
  }
  return any;
}

bool VisuAnalBit::GetResults(VisuResult& result, VisuRegistration*) {
  if (result.kind != kVisuResultBits) return false;
  if (IsSnapshot() && frames_ > 0) Process(buffer_.data(), static_cast<int64_t>(frames_) * channels_);
  result.bits = state_;
  state_.delivered = true;
  result.bits.delivered = true;
  return true;
}

void VisuAnalBit::Reset(bool full) {
  frames_ = 0;
  // A partial reset only drops the block waiting for GetResults; the count, the maximum and the
  // hold progress stay.
  if (!full) return;
  state_ = VisuBitState{};
  bits_ = 0;
  counter_ = 0;
}

}  // namespace rx
