#pragma once
// The FFT filter's curve as the audio thread hears it. The dialogs and the
// parameter changes rework the curve on the user-interface thread; the
// stage reads it once per block through three published slots, so a block
// never hears a half-scaled curve, and the reader never allocates or waits.
//
// The slots also keep the unscaled base the level and strength are applied
// to, so repeated changes never pile up rounding in the curve.
#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/dsp/published_slots.h"

class NoiseCurveSlots {
 public:
  // Values one slot holds: the largest FFT length plus the two the curve
  // buffer carries beyond it.
  static constexpr int32_t kCapacity = 16384 + 2;

  NoiseCurveSlots();
  ~NoiseCurveSlots();
  NoiseCurveSlots(const NoiseCurveSlots&) = delete;
  NoiseCurveSlots& operator=(const NoiseCurveSlots&) = delete;

  // ---- user-interface thread ----
  // Makes the slots on first use. False when memory ran short (nothing is
  // published then; the stage keeps reading the effect's buffer).
  [[nodiscard]] bool Ready();
  // The slot the next Publish hands over; kCapacity values. Null before Ready.
  [[nodiscard]] float* Back();
  // Hands the back slot with `count` values to the reader.
  void Publish(int32_t count);
  // Copies count values of curve (at most kCapacity) into the back slot
  // and publishes them.
  void PublishCopy(const float* curve, int32_t count);

  // The base the scaled curve is made from, and the copy of what the last
  // scaling wrote into the effect's buffer (to notice a curve someone else
  // put there: a preset, a drawn edit, a loaded file).
  [[nodiscard]] float* Base() { return base_.get(); }
  [[nodiscard]] bool MatchesWritten(const float* curve, int32_t count) const;
  void RecordWritten(const float* curve, int32_t count);

  // ---- audio thread: never allocates or waits ----
  // The newest published curve and its length; null while nothing was
  // published. Valid until the next Acquire on the same thread.
  [[nodiscard]] const float* Acquire(int32_t* outCount);

 private:
  struct Curve {
    float values[kCapacity];
    int32_t count;
  };
  PublishedSlots<Curve> slots_;
  std::unique_ptr<float[]> base_;
  std::unique_ptr<float[]> written_;
  int32_t writtenCount_ = -1;
};
