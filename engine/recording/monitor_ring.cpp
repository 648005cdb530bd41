/*
 * Turns device samples into stereo floats in a ring and hands them out in blocks padded with
 * silence. Writer and reader meet only in atomics: each publishes its own count after it has
 * finished with the frames. The counts run on without wrapping at the capacity; a count modulo the
 * capacity gives the slot, and their difference is the fill. A new prepare moves neither count but
 * leaves a mark that the next block taken skips to.
 */
#include "engine/recording/monitor_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rx {

namespace {

constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale32 = 1.0f / 2147483648.0f;

float SampleAt(const uint8_t* p, int bitMode) {
  switch (bitMode) {
    case 4: {
      // The three bytes go into the upper part of the word, so the sign lands in bit 31 and the
      // 32-bit scale fits: 00 00 40 becomes 0x40000000, which is 0.5.
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(v) * kScale32;
    }
    case 5: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(v) * kScale32;
    }
    default: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return static_cast<float>(v) * kScale16;
    }
  }
}

int SampleBytes(int bitMode) { return bitMode == 4 ? 3 : bitMode == 5 ? 4 : 2; }

}  // namespace

bool MonitorRing::Prepare(int channels, int maxLagFrames) {
  if (data_ == nullptr) {
    data_.reset(new (std::nothrow) float[static_cast<size_t>(kCapacityFrames) * 2]);
    block_.reset(new (std::nothrow) float[static_cast<size_t>(kMaxBlockFrames) * 2]);
    // Both buffers or neither, because Prepared() looks at the ring alone.
    if (data_ == nullptr || block_ == nullptr) {
      data_.reset();
      block_.reset();
      return false;
    }
  }
  channels_.store(std::clamp(channels, 1, 2), std::memory_order_release);
  maxLag_.store(std::clamp(maxLagFrames, 1, kCapacityFrames), std::memory_order_release);
  // The writer of the unit is not running yet: what it wrote before is of
  // the device that was open before.
  resetAt_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  // Raised after the mark is stored, so a reader that sees the new epoch also sees its mark.
  epoch_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

int MonitorRing::Write(const uint8_t* data, int bytes, int bitMode) {
  if (data_ == nullptr || data == nullptr || bytes <= 0) return 0;
  const int ch = channels_.load(std::memory_order_acquire);
  const int frameBytes = SampleBytes(bitMode) * ch;
  const uint64_t w = written_.load(std::memory_order_relaxed);
  const uint64_t r = read_.load(std::memory_order_acquire);
  // With 65000 frames waiting there is room for 536. An incomplete frame at the end of the input
  // is not counted.
  const int64_t room = kCapacityFrames - static_cast<int64_t>(w - r);
  const int frames = static_cast<int>(std::min<int64_t>(bytes / frameBytes, std::max<int64_t>(room, 0)));
  const int sb = SampleBytes(bitMode);
  for (int f = 0; f < frames; ++f) {
    float* dst = &data_[((w + static_cast<uint64_t>(f)) % kCapacityFrames) * 2];
    const uint8_t* src = data + static_cast<ptrdiff_t>(f) * frameBytes;
    dst[0] = SampleAt(src, bitMode);
    dst[1] = ch == 2 ? SampleAt(src + sb, bitMode) : dst[0];
  }
  // Published last, so the reader never counts a frame that is still being filled.
  written_.store(w + static_cast<uint64_t>(frames), std::memory_order_release);
  return frames;
}

int MonitorRing::TakeBlock(int frames) {
  if (block_ == nullptr || frames <= 0) return 0;
  frames = std::min(frames, kMaxBlockFrames);
  const uint64_t w = written_.load(std::memory_order_acquire);
  uint64_t r = read_.load(std::memory_order_relaxed);
  const uint32_t epoch = epoch_.load(std::memory_order_acquire);
  if (epoch != readerEpoch_) {
    // A new open: what lies in the ring is of the device before.
    readerEpoch_ = epoch;
    // The maximum keeps the reader from going back when it has already read beyond the mark.
    r = std::max(r, resetAt_.load(std::memory_order_acquire));
  }
  const uint64_t lag = static_cast<uint64_t>(maxLag_.load(std::memory_order_acquire));
  // With a lag of 1000, a block of 256 and 2000 waiting, reading restarts 1256 before the write
  // count, which leaves 1000 after this block.
  if (w - r > lag + static_cast<uint64_t>(frames)) r = w - lag - static_cast<uint64_t>(frames);
  const int got = static_cast<int>(std::min<uint64_t>(w - r, static_cast<uint64_t>(frames)));
  for (int f = 0; f < got; ++f) {
    const float* src = &data_[((r + static_cast<uint64_t>(f)) % kCapacityFrames) * 2];
    block_[2 * f] = src[0];
    block_[2 * f + 1] = src[1];
  }
  std::fill(block_.get() + 2 * got, block_.get() + 2 * frames, 0.0f);
  // Only real frames count as read; padding does not advance the count, so late input comes in the
  // next block.
  read_.store(r + static_cast<uint64_t>(got), std::memory_order_release);
  return got;
}

int64_t MonitorRing::Waiting() const {
  return static_cast<int64_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

}  // namespace rx
