#pragma once
// Peak hold with a timed fall for a live spectrum shown in the curve
// window: a value that drops is held for a number of calls and then falls
// towards the new one; a pause of more than 200 ms between calls lets the
// new values through. The clock is injectable for tests. User-interface
// thread only.
#include <cstdint>
#include <functional>
#include <vector>

class FreehandPeakFollower {
 public:
  // Ticks of a monotonic counter and their number per second.
  using Counter = std::function<int64_t()>;
  FreehandPeakFollower();
  void Init(int curve, int size, float floor);
  void SetHold(int ignored, float holdCount, bool timeBased);
  void Resize(int size);
  // Changes `values` in place.
  void Process(float* values, int count);
  void Free();
  void SetCounter(Counter counter, int64_t frequency) {
    counter_ = std::move(counter);
    frequency_ = frequency > 0 ? frequency : 1;
  }
  [[nodiscard]] int Size() const { return size_; }
  [[nodiscard]] float HoldCount() const { return holdCount_; }
  [[nodiscard]] float RiseFactor() const { return rise_; }
  [[nodiscard]] float FallFactor() const { return fall_; }

 private:
  std::vector<float> previous_, hold_;
  int size_ = 0;
  float holdCount_ = 25, rise_ = 1.0f, fall_ = 1.0f, floor_ = 0;
  bool timeBased_ = false;
  Counter counter_;
  int64_t frequency_ = 1;
  bool hasPrevious_ = false;
  int64_t previousTime_ = 0;
};
