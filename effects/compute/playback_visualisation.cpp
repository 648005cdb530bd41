#include "effects/compute/playback_visualisation.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "effects/compute/audible_buffer.h"
#include "effects/compute/master_block_feed.h"

namespace rx {

namespace {

std::mutex g_lock;
VisualisationSink g_sink;
std::atomic<int32_t> g_source{-1};

}  // namespace

void OpenVisualisationSink(VisualisationSink sink) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = std::move(sink);
}

void CloseVisualisationSink() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = nullptr;
}

void SetVisualisationSource(int32_t source) { g_source.store(source); }

int32_t GetVisualisationSource(const ProjektInfo* /*project*/) { return g_source.load(); }

int FeedVisualisation(const AudioOutUnit* unit, const float* samples, int32_t frames, int32_t source, int32_t,
                      int32_t, int32_t, int32_t, const void*) {
  if (samples == nullptr || frames <= 0) return 0;
  // The master's block also goes to the displays that follow what plays,
  // whether or not a visualisation window is open, unless they measure the
  // buffer the device plays: this block is heard only a ring later.
  if (source == -1 && TheAudibleBufferTracker().Audible() < 0) ThePlaybackLevelFeed().PublishBlock(samples, frames);
  std::unique_lock<std::mutex> guard(g_lock, std::try_to_lock);
  if (!guard.owns_lock() || !g_sink) return 0;
  g_sink(unit, samples, frames, source);
  return 1;
}

}  // namespace rx
