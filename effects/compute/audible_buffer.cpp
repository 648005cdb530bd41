#include "effects/compute/audible_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace rx {

namespace {

constexpr uint64_t kSteady = uint64_t{1} << 48;

uint64_t Pack(int32_t audible, bool steady, uint32_t nowMs) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(audible + 1)) << 32) | (steady ? kSteady : 0) | nowMs;
}

}  // namespace

void AudibleBufferTracker::Track(int32_t index, int32_t bufferCount, uint32_t nowMs) {
  if (index == kRestart || index < 0 || bufferCount <= 0) {
    state_.store(Pack(-1, false, nowMs), std::memory_order_release);
    return;
  }
  // A restart may be stored from another thread (a stop from the user
  // interface) while the queueing thread is here: the new state is made
  // from the one it replaces, or the restart would be lost.
  uint64_t seen = state_.load(std::memory_order_relaxed);
  for (;;) {
    const bool steady = (seen & kSteady) != 0;
    int32_t audible;
    bool nowSteady = steady;
    if (steady) {
      // The device plays the buffer queued longest ago: the one after this.
      audible = index + 1 >= bufferCount ? 0 : index + 1;
    } else {
      // Filling the ring: the first buffer plays once a second is queued.
      audible = index == 0 ? -1 : 0;
      if (index + 1 == bufferCount) nowSteady = true;
    }
    if (state_.compare_exchange_weak(seen, Pack(audible, nowSteady, nowMs), std::memory_order_release,
                                     std::memory_order_relaxed)) {
      return;
    }
  }
}

int32_t AudibleBufferTracker::Audible(uint32_t* sinceMs) const {
  const uint64_t s = state_.load(std::memory_order_acquire);
  if (sinceMs != nullptr) *sinceMs = static_cast<uint32_t>(s);
  return static_cast<int32_t>((s >> 32) & 0xFFFF) - 1;
}

AudibleBufferTracker& TheAudibleBufferTracker() {
  static AudibleBufferTracker tracker;
  return tracker;
}

AudibleWindow LocateAudibleWindow(int32_t bufferBytes, int32_t bytesPerFrame, uint32_t elapsedMs,
                                  int32_t sampleRate) {
  AudibleWindow w;
  if (bufferBytes <= 0 || bytesPerFrame <= 0 || sampleRate <= 0) return w;
  int32_t window = 1;
  while (window * 2 <= std::min(bufferBytes, 8192)) window *= 2;
  const int64_t played = static_cast<int64_t>(elapsedMs) * sampleRate / 1000;
  int64_t offset = std::clamp<int64_t>(played * bytesPerFrame, 0, bufferBytes - window);
  // A 6-byte frame does not divide the window's power of two.
  offset -= offset % bytesPerFrame;
  w.offset = static_cast<int32_t>(offset);
  w.frames = std::min(window, 4096) / bytesPerFrame;
  return w;
}

void MeasureDeviceBlock(const uint8_t* data, int32_t frames, int32_t channels, int32_t bytesPerSample,
                        int32_t peaks[2], int16_t* stereo16) {
  peaks[0] = peaks[1] = 0;
  if (data == nullptr || frames <= 0 || channels < 1 || channels > 2 || bytesPerSample < 2 || bytesPerSample > 4)
    return;
  for (int32_t i = 0; i < frames; ++i) {
    int32_t top[2] = {0, 0};
    for (int c = 0; c < channels; ++c) {
      const uint8_t* s = data + (static_cast<int64_t>(i) * channels + c) * bytesPerSample;
      // The upper two bytes of the little-endian sample, as signed 16 bits.
      top[c] = static_cast<int16_t>(s[bytesPerSample - 2] | (s[bytesPerSample - 1] << 8));
    }
    if (channels == 1) top[1] = top[0];
    for (int c = 0; c < 2; ++c) {
      peaks[c] = std::max(peaks[c], std::abs(top[c]));
      if (stereo16 != nullptr) stereo16[2 * i + c] = static_cast<int16_t>(top[c]);
    }
  }
}

}  // namespace rx
