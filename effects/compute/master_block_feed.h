#pragma once
// The samples of the last block the master played, for the displays that
// follow what plays (the rack's phase scope). The mixing thread publishes
// each finished block; the user-interface thread takes the newest one.
// Neither side waits or allocates: three fixed buffers change hands through
// one atomic word, so a block is never torn and a slow reader never holds
// the writer up.
#include <atomic>
#include <cstdint>

namespace rx {

class PlaybackLevelFeed {
 public:
  // Frames kept of a block: its last ones (4096 16-bit values).
  static constexpr int32_t kFrames = 2048;

  // Mixing thread (one writer at a time: a block published while another
  // is being published is dropped). The last kFrames of `frames`
  // interleaved stereo float frames, as 16-bit values (x 32768, clamped).
  // A null or empty block publishes an empty one (play stopped).
  void PublishBlock(const float* samples, int32_t frames);
  // The same for a block already in 16-bit stereo frames (the audible
  // block the user-interface step measured); its peaks are not fed.
  void PublishSamples(const int16_t* stereo, int32_t frames);
  // User-interface thread: copies the newest block (at most `room`
  // frames) into `out` and answers its frame count; `fresh`, when given,
  // tells whether it came since the last take (else the same block again).
  int32_t TakeSamples(int16_t* out, int32_t room, bool* fresh = nullptr);
  // Any thread: how many blocks were published so far.
  [[nodiscard]] uint64_t Published() const { return published_.load(std::memory_order_acquire); }

  // Mixing thread: raises the channel peaks waiting for the displays with
  // a block's peaks (16-bit scale, 32768 = full scale; the sums and the
  // count are not needed here). PublishBlock does this with the peaks of
  // its whole block.
  void FeedMasterLevels(int32_t peakLeft, int32_t peakRight, double sumLeft, double sumRight, int32_t count);
  // User-interface thread: the highest peaks fed since the last take (0
  // when none came), per channel.
  void TakeBlockPeaks(int32_t out[2]);
  // Playback side, when play stops: an empty block and a request that the
  // displays drop their levels and dots.
  void RequestReset();
  // User-interface thread: whether a reset was asked for since the last
  // take.
  [[nodiscard]] bool TakeReset() { return reset_.exchange(false, std::memory_order_acq_rel); }

 private:
  struct Slot {
    int16_t values[2 * kFrames] = {};
    int32_t frames = 0;
  };
  static constexpr uint32_t kFresh = 0x4;
  // Hands the back slot, filled, to the reader.
  void SwapIn();
  Slot slots_[3];
  // The slot between the two sides, with kFresh while the reader has not
  // taken it; the writer owns back_, the reader front_.
  std::atomic<uint32_t> middle_{1};
  uint32_t back_ = 0, front_ = 2;
  std::atomic_flag writing_ = ATOMIC_FLAG_INIT, reading_ = ATOMIC_FLAG_INIT;
  std::atomic<uint64_t> published_{0};
  std::atomic<int32_t> blockPeaks_[2] = {0, 0};
  std::atomic<bool> reset_{false};
};

// The decaying channel peaks the level displays show. User-interface
// thread only.
struct PlaybackPeaks {
  float peak[2] = {0.0f, 0.0f};  // 16-bit scale
  int64_t timeMs[2] = {0, 0};    // when each was last set or decayed
  // A block peak above the held one replaces it, stamped `nowMs`.
  void Raise(int channel, int32_t blockPeak, int64_t nowMs);
  // peak x e^(-(now - time) / speed) for a peak older than `nowMs`.
  void Decay(int64_t nowMs, int32_t speedMs);
  void Clear() { *this = PlaybackPeaks{}; }
  // 20 log10(peak / 32768), -100 for silence.
  [[nodiscard]] double Db(int channel) const;
};

// The program's one feed (made at first use; lives to the end).
PlaybackLevelFeed& ThePlaybackLevelFeed();

}  // namespace rx
