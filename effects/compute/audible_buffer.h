#pragma once
// Which buffer of the output ring the device is playing, and the block of
// it that is audible now, so that the rack's meters and scope show what is
// heard rather than the newest mixed block, which runs ahead of the sound
// by the ring's length.
#include <atomic>
#include <cstdint>

namespace rx {

class AudibleBufferTracker {
 public:
  static constexpr int32_t kRestart = -2;

  // Playback thread: buffer `index` of a ring of `bufferCount` was just
  // queued at `nowMs`; kRestart when a play starts anew (or stops).
  void Track(int32_t index, int32_t bufferCount, uint32_t nowMs);
  // Any thread: the buffer audible now (-1 none) and, when asked, the
  // moment it became audible. Both come from one word, never torn.
  [[nodiscard]] int32_t Audible(uint32_t* sinceMs = nullptr) const;

 private:
  // Bits 0-31 the time, 32-47 the audible index + 1, bit 48 steady.
  std::atomic<uint64_t> state_{0};
};

// The program's one tracker (made at first use; lives to the end).
AudibleBufferTracker& TheAudibleBufferTracker();
// Playback thread: the engine's calls.
inline void TrackAudibleBuffer(int32_t index, int32_t bufferCount, uint32_t nowMs) {
  TheAudibleBufferTracker().Track(index, bufferCount, nowMs);
}

// Where in an audible buffer of `bufferBytes` the measured block lies:
// a power-of-two window (at most 8192 bytes) that follows the samples
// played since the buffer became audible, clamped into the buffer.
struct AudibleWindow {
  int32_t offset = 0;  // bytes, a whole number of frames
  int32_t frames = 0;  // frames measured (of at most 4096 bytes)
};
[[nodiscard]] AudibleWindow LocateAudibleWindow(int32_t bufferBytes, int32_t bytesPerFrame, uint32_t elapsedMs,
                                                int32_t sampleRate);

// Measures `frames` frames of device data (16-, 24- or 32-bit integer,
// little-endian, 1 or 2 channels): the peak of each channel on the 16-bit
// scale into `peaks`, and, when `stereo16` is given, the frames as 16-bit
// stereo pairs (the upper 16 bits of each sample; mono on both sides).
void MeasureDeviceBlock(const uint8_t* data, int32_t frames, int32_t channels, int32_t bytesPerSample,
                        int32_t peaks[2], int16_t* stereo16);

}  // namespace rx
