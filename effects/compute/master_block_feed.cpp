/*
 * Passes the newest played stereo block and its peaks from a publishing thread to a displaying
 * one, through three slots whose indices change hands. A publish fills slots_[back_], and SwapIn
 * exchanges it for the middle slot, marking it kFresh; TakeSamples trades its front slot for the
 * middle one when it finds that mark. Peaks travel apart from the samples, so a loud block that
 * was replaced before being read can still show its peak.
 */
#include "effects/compute/master_block_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rx {

void PlaybackLevelFeed::PublishBlock(const float* samples, int32_t frames) {
  // Once this flag is taken, the way out must lead through SwapIn, which clears it; an early
  // return further down would shut out later blocks.
  if (writing_.test_and_set(std::memory_order_acquire)) return;
  Slot& slot = slots_[back_];
  // One running peak per channel in a register of its own: through an
  // indexed array the compiler stores the peak back on every sample.
  float left = 0.0f, right = 0.0f;
  for (int64_t i = 0; samples != nullptr && i < static_cast<int64_t>(frames); ++i) {
    const float l = std::fabs(samples[2 * i]), r = std::fabs(samples[2 * i + 1]);
    left = l > left ? l : left;  // NaN compares false: silence
    right = r > right ? r : right;
  }
  const float peaks[2] = {left, right};
  // Full scale is 32768 here: 0.5 gives 16384, and a peak of 1.7 is cut to 1.0 first.
  const auto onScale = [](float p) { return static_cast<int32_t>(std::min(p, 1.0f) * 32768.0f + 0.5f); };
  FeedMasterLevels(onScale(peaks[0]), onScale(peaks[1]), 0.0, 0.0, frames);
  const int32_t n = samples != nullptr && frames > 0 ? std::min(frames, kFrames) : 0;
  const float* from = n > 0 ? samples + 2 * static_cast<int64_t>(frames - n) : nullptr;
  for (int32_t i = 0; i < 2 * n; ++i) {
    // NaN is sorted out first, as clamp would pass it on and its conversion to an integer is
    // undefined.
    const float v = std::isnan(from[i]) ? 0.0f : std::clamp(from[i] * 32768.0f, -32768.0f, 32767.0f);
    slot.values[i] = static_cast<int16_t>(v);
  }
  slot.frames = n;
  SwapIn();
}

void PlaybackLevelFeed::PublishSamples(const int16_t* stereo, int32_t frames) {
  if (writing_.test_and_set(std::memory_order_acquire)) return;
  Slot& slot = slots_[back_];
  const int32_t n = stereo != nullptr && frames > 0 ? std::min(frames, kFrames) : 0;
  if (n > 0)
    std::memcpy(slot.values, stereo + 2 * static_cast<int64_t>(frames - n), static_cast<size_t>(n) * 2 * sizeof(int16_t));
  slot.frames = n;
  SwapIn();
}

void PlaybackLevelFeed::SwapIn() {
  // The mask strips kFresh, which is still set when the reader skipped the previous block; that
  // slot is then simply overwritten next.
  back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 0x3u;
  published_.fetch_add(1, std::memory_order_release);
  writing_.clear(std::memory_order_release);
}

int32_t PlaybackLevelFeed::TakeSamples(int16_t* out, int32_t room, bool* fresh) {
  if (fresh != nullptr) *fresh = false;
  if (reading_.test_and_set(std::memory_order_acquire)) return 0;
  // Without the mark the middle slot is one the reader gave back, so swapping would return to an
  // older block.
  if (middle_.load(std::memory_order_acquire) & kFresh) {
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 0x3u;
    if (fresh != nullptr) *fresh = true;
  }
  const Slot& slot = slots_[front_];
  const int32_t n = out != nullptr && room > 0 ? std::min(slot.frames, room) : 0;
  if (n > 0) std::memcpy(out, slot.values, static_cast<size_t>(n) * 2 * sizeof(int16_t));
  reading_.clear(std::memory_order_release);
  return n;
}

void PlaybackLevelFeed::FeedMasterLevels(int32_t peakLeft, int32_t peakRight, double, double, int32_t) {
  const int32_t peaks[2] = {peakLeft, peakRight};
  for (int c = 0; c < 2; ++c) {
    int32_t held = blockPeaks_[c].load(std::memory_order_relaxed);
    while (peaks[c] > held && !blockPeaks_[c].compare_exchange_weak(held, peaks[c], std::memory_order_acq_rel)) {
    }
  }
}

void PlaybackLevelFeed::TakeBlockPeaks(int32_t out[2]) {
  for (int c = 0; c < 2; ++c) out[c] = blockPeaks_[c].exchange(0, std::memory_order_acq_rel);
}

void PlaybackLevelFeed::RequestReset() {
  PublishBlock(nullptr, 0);
  // Peaks of the last blocks must not come back after the reset.
  for (auto& p : blockPeaks_) p.store(0, std::memory_order_release);
  // Set last, so a reader that sees the request also sees the cleared peaks.
  reset_.store(true, std::memory_order_release);
}

void PlaybackPeaks::Raise(int channel, int32_t blockPeak, int64_t nowMs) {
  if (channel < 0 || channel > 1 || static_cast<float>(blockPeak) <= peak[channel]) return;
  peak[channel] = static_cast<float>(blockPeak);
  timeMs[channel] = nowMs;
}

void PlaybackPeaks::Decay(int64_t nowMs, int32_t speedMs) {
  if (speedMs <= 0) return;
  for (int c = 0; c < 2; ++c) {
    if (timeMs[c] >= nowMs) continue;
    // Moving the time stamp along makes the result independent of the call rate: with speedMs 500,
    // 32768 falls to about 12055 after 500 ms, in one step or in ten.
    peak[c] = static_cast<float>(peak[c] * std::exp(-static_cast<double>(nowMs - timeMs[c]) / speedMs));
    timeMs[c] = nowMs;
  }
}

double PlaybackPeaks::Db(int channel) const {
  const float p = channel >= 0 && channel <= 1 ? peak[channel] : 0.0f;
  return p > 0.0f ? std::max(-100.0, 20.0 * std::log10(p / 32768.0)) : -100.0;
}

PlaybackLevelFeed& ThePlaybackLevelFeed() {
  static PlaybackLevelFeed feed;
  return feed;
}

}  // namespace rx
