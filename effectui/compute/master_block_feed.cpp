/*
 * Hands the last played block from the mixing thread to the display through three slots: writer
 * and reader each own one and swap it for the middle one, so neither waits.
 */
#include "effectui/compute/master_block_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rx {

void PlaybackLevelFeed::PublishBlock(const float* samples, int32_t frames) {
  // A second publisher at the same moment drops its block instead of waiting.
  if (writing_.test_and_set(std::memory_order_acquire)) return;
  Slot& slot = slots_[back_];
  const int32_t n = samples != nullptr && frames > 0 ? std::min(frames, kFrames) : 0;
  const float* from = n > 0 ? samples + 2 * static_cast<int64_t>(frames - n) : nullptr;
  for (int32_t i = 0; i < 2 * n; ++i) {
    // NaN is caught first: clamp would pass it on, and its conversion to an integer is undefined.
    const float v = std::isnan(from[i]) ? 0.0f : std::clamp(from[i] * 32768.0f, -32768.0f, 32767.0f);
    slot.values[i] = static_cast<int16_t>(v);
  }
  slot.frames = n;
  back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 0x3u;
  published_.fetch_add(1, std::memory_order_release);
  writing_.clear(std::memory_order_release);
}

int32_t PlaybackLevelFeed::TakeSamples(int16_t* out, int32_t room, bool* fresh) {
  if (fresh != nullptr) *fresh = false;
  if (reading_.test_and_set(std::memory_order_acquire)) return 0;
  if (middle_.load(std::memory_order_acquire) & kFresh) {
    // The reader's old slot goes back without kFresh, so a second take finds nothing new and
    // repeats `front_`.
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 0x3u;
    if (fresh != nullptr) *fresh = true;
  }
  const Slot& slot = slots_[front_];
  const int32_t n = out != nullptr && room > 0 ? std::min(slot.frames, room) : 0;
  if (n > 0) std::memcpy(out, slot.values, static_cast<size_t>(n) * 2 * sizeof(int16_t));
  reading_.clear(std::memory_order_release);
  return n;
}

PlaybackLevelFeed& ThePlaybackLevelFeed() {
  static PlaybackLevelFeed feed;
  return feed;
}

}  // namespace rx
