#pragma once
// The live input of a record unit on its way to the mix. The record worker
// writes every block the device delivers; the mix takes one block of frames
// at a time for the tracks that monitor the unit. One writer, one reader,
// no lock: the write count belongs to the writer, the read count to the
// reader, and each only reads the other's.
//
// The storage is taken once, at the first prepare, on the user-interface
// thread, and kept for the unit's life: a mix that still reads while a
// unit closes never reads freed memory.
#include <atomic>
#include <cstdint>
#include <memory>

namespace rx {

class MonitorRing {
 public:
  // Frames the ring holds, and at most this many frames in one block.
  static constexpr int kCapacityFrames = 1 << 16;
  static constexpr int kMaxBlockFrames = 1 << 14;

  // User-interface thread, at a unit's open: takes the storage (the first
  // time), and sets the channels (1 or 2) and the lag the reader allows
  // before it drops the oldest frames (at least one device buffer). The
  // reader skips what the unit's device before left in the ring. false: no memory.
  [[nodiscard]] bool Prepare(int channels, int maxLagFrames);
  [[nodiscard]] bool Prepared() const { return data_ != nullptr; }

  // Record worker. `bitMode` as RecordUnit::bitMode (0 16-bit, 4 packed
  // 24-bit, 5 32-bit). What does not fit is dropped: the newest frames are
  // lost, never frames the mix has not read. Answers the frames taken.
  int Write(const uint8_t* data, int bytes, int bitMode);

  // Mix thread. The next `frames` frames as stereo floats (a mono input in
  // both sides, full scale 1.0) into the ring's block; what the writer has not
  // delivered yet is silence. Answers the frames that came from the input.
  // More than the lag waiting: the oldest are skipped, so that the input
  // never falls behind what the user plays.
  int TakeBlock(int frames);
  [[nodiscard]] const float* Block() const { return block_.get(); }
  [[nodiscard]] int Channels() const { return channels_.load(std::memory_order_acquire); }

  // Any thread: frames written and not read.
  [[nodiscard]] int64_t Waiting() const;

 private:
  std::unique_ptr<float[]> data_;
  std::unique_ptr<float[]> block_;
  std::atomic<int> channels_{2};
  std::atomic<int> maxLag_{kCapacityFrames};
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
  // Raised by a prepare; the reader then skips what was written before it.
  std::atomic<uint32_t> epoch_{0};
  std::atomic<uint64_t> resetAt_{0};
  uint32_t readerEpoch_ = 0;
};

}  // namespace rx
