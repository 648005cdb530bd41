#include "effects/dsp/noise_curve_slots.h"

#include <algorithm>
#include <cstring>
#include <new>

NoiseCurveSlots::NoiseCurveSlots() = default;
NoiseCurveSlots::~NoiseCurveSlots() = default;

bool NoiseCurveSlots::Ready() {
  if (written_ != nullptr) return true;
  auto make = [] { return std::unique_ptr<float[]>(new (std::nothrow) float[kCapacity]()); };
  for (auto& s : slots_)
    if (s == nullptr) s = make();
  if (base_ == nullptr) base_ = make();
  if (slots_[0] == nullptr || slots_[1] == nullptr || slots_[2] == nullptr || base_ == nullptr) return false;
  written_ = make();
  return written_ != nullptr;
}

float* NoiseCurveSlots::Back() { return written_ != nullptr ? slots_[back_].get() : nullptr; }

void NoiseCurveSlots::Publish(int32_t count) {
  if (written_ == nullptr) return;
  counts_[back_] = std::clamp(count, 0, kCapacity);
  const uint32_t previous = middle_.exchange(static_cast<uint32_t>(back_) | kFresh, std::memory_order_acq_rel);
  back_ = static_cast<int32_t>(previous & 3u);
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
  if ((middle_.load(std::memory_order_acquire) & kFresh) != 0) {
    const uint32_t previous = middle_.exchange(static_cast<uint32_t>(front_), std::memory_order_acq_rel);
    front_ = static_cast<int32_t>(previous & 3u);
  }
  const int32_t count = counts_[front_];
  if (outCount != nullptr) *outCount = count > 0 ? count : 0;
  return count > 0 ? slots_[front_].get() : nullptr;
}
