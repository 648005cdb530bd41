/*
 * Keeps the samples in one vector that reads and writes share, so a write changes what a later
 * read of the same indexes returns. Read counts the call, applies the chosen failure, runs the
 * callback and tests the bounds, in that order, and only a read that passes widens the recorded
 * span. Sine makes the material, interleaved when there is more than one channel.
 */
#pragma once
// A sample stream in memory for the offline spectral run: 16-bit values
// (clipped on write) or floats, with a record of what was read and written
// and a way to fail or stop the run at a chosen read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/dsp/offline_fft_run.h"

class MemoryStream : public SpectralStream {
 public:
  explicit MemoryStream(std::vector<float> values, bool isFloat = false)
      : values_(std::move(values)), written_(values_.size(), 0), float_(isFloat) {}
  bool IsFloat() const override { return float_; }
  bool Read(int64_t index, int32_t count, float* out) override {
    ++reads_;
    // Fails from the chosen read on, not just once: with 3 set, reads 1 and 2 can pass, and read 3
    // and later ones return false. 0 turns this off.
    if (failAtRead_ > 0 && reads_ >= failAtRead_) return false;
    if (onRead_) onRead_(reads_);
    if (index < 0 || index + count > static_cast<int64_t>(values_.size())) return false;
    firstRead_ = std::min(firstRead_, index);
    lastRead_ = std::max(lastRead_, index + count);
    std::copy(values_.begin() + index, values_.begin() + index + count, out);
    return true;
  }
  bool Write(int64_t index, int32_t count, const float* in) override {
    if (index < 0 || index + count > static_cast<int64_t>(values_.size())) return false;
    for (int32_t i = 0; i < count; ++i) {
      float v = in[i];
      // Truncates towards zero, then clips: -1.7 becomes -1 and 40000.6 becomes 32767.
      if (!float_) v = std::clamp(std::trunc(v), -32768.0f, 32767.0f);
      values_[index + i] = v;
      ++written_[index + i];
    }
    return true;
  }
  const std::vector<float>& values() const { return values_; }
  bool WrittenAt(int64_t i) const { return written_[i] != 0; }
  int64_t firstRead() const { return firstRead_; }
  int64_t lastRead() const { return lastRead_; }
  void FailAtRead(int64_t n) { failAtRead_ = n; }
  void OnRead(std::function<void(int64_t)> f) { onRead_ = std::move(f); }

 private:
  std::vector<float> values_;
  std::vector<int32_t> written_;
  bool float_;
  int64_t reads_ = 0, failAtRead_ = 0;
  // lastRead_ is one past the last value read, and -1 until a read succeeds.
  int64_t firstRead_ = INT64_MAX, lastRead_ = -1;
  std::function<void(int64_t)> onRead_;
};

inline std::vector<float> Sine(int64_t frames, double cyclesPerFrame, float amplitude, int32_t channels = 1) {
  std::vector<float> v(static_cast<size_t>(frames * channels));
  // The channel number is added as a phase in radians, so channels differ.
  for (int64_t i = 0; i < frames; ++i)
    for (int32_t c = 0; c < channels; ++c)
      v[static_cast<size_t>(i * channels + c)] =
          amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * cyclesPerFrame * i + c));
  return v;
}
