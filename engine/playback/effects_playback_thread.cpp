/*
 * Holds the registered thread's id in an atomic; a default-constructed id means none is
 * registered, so the check then fails for every caller.
 */
#include "engine/playback/effects_playback_thread.h"

#include <atomic>

namespace {
std::atomic<std::thread::id> g_playbackThread{};
}

bool IsPlaybackThread() {
  const std::thread::id id = g_playbackThread.load(std::memory_order_acquire);
  return id != std::thread::id() && id == std::this_thread::get_id();
}

void SetPlaybackThreadId(std::thread::id id) {
  g_playbackThread.store(id, std::memory_order_release);
}
