/*
 * Hands a curve from the thread that edits it to the thread that plays it. The editor fills the
 * back slot and publishes it, and the reader acquires the newest. Beside the slots lie two plain
 * buffers on the editing side, the unscaled base and a record of the scaled curve last written
 * out.
 */
#include "effects/dsp/noise_curve_slots.h"

#include <algorithm>
#include <cstring>
#include <new>

NoiseCurveSlots::NoiseCurveSlots() = default;
NoiseCurveSlots::~NoiseCurveSlots() = default;

bool NoiseCurveSlots::Ready() {
  // written_ is made last, so it doubles as the flag that everything exists; after a failure a
  // later call tries again and keeps a base_ already made.
  if (written_ != nullptr) return true;
  auto make = [] { return std::unique_ptr<float[]>(new (std::nothrow) float[kCapacity]()); };
  if (base_ == nullptr) base_ = make();
  if (!slots_.Ready() || base_ == nullptr) return false;
  written_ = make();
  return written_ != nullptr;
}

float* NoiseCurveSlots::Back() { return written_ != nullptr ? slots_.Back()->values : nullptr; }

void NoiseCurveSlots::Publish(int32_t count) {
  if (written_ == nullptr) return;
  slots_.Back()->count = std::clamp(count, 0, kCapacity);
  slots_.Publish();
}

void NoiseCurveSlots::PublishCopy(const float* curve, int32_t count) {
  float* back = Back();
  if (back == nullptr || curve == nullptr) return;
  const int32_t n = std::clamp(count, 0, kCapacity);
  std::memcpy(back, curve, static_cast<size_t>(n) * sizeof(float));
  Publish(n);
}

bool NoiseCurveSlots::MatchesWritten(const float* curve, int32_t count) const {
  if (written_ == nullptr || curve == nullptr || count != writtenCount_) return false;
  return std::memcmp(curve, written_.get(), static_cast<size_t>(count) * sizeof(float)) == 0;
}

void NoiseCurveSlots::RecordWritten(const float* curve, int32_t count) {
  if (written_ == nullptr || curve == nullptr) return;
  writtenCount_ = std::clamp(count, 0, kCapacity);
  std::memcpy(written_.get(), curve, static_cast<size_t>(writtenCount_) * sizeof(float));
}

const float* NoiseCurveSlots::Acquire(int32_t* outCount) {
  const Curve* curve = slots_.Acquire();
  const int32_t count = curve != nullptr ? curve->count : 0;
  if (outCount != nullptr) *outCount = count > 0 ? count : 0;
  // A published count of 0 reads like nothing published: null.
  return count > 0 ? curve->values : nullptr;
}
