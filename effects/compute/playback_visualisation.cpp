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
std::atomic<VisualisationFeed> g_feed{nullptr};
std::atomic<RecordVisualisationFeed> g_recordFeed{nullptr};

}  // namespace

void OpenVisualisationSink(VisualisationSink sink) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = std::move(sink);
}

void CloseVisualisationSink() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = nullptr;
}

void SetVisualisationFeed(VisualisationFeed feed) { g_feed.store(feed, std::memory_order_release); }

void SetRecordVisualisationFeed(RecordVisualisationFeed feed) { g_recordFeed.store(feed, std::memory_order_release); }

int FeedRecordVisualisation(const RecordUnit* unit, const void* data, int32_t bytes, int32_t sourceIndex) {
  const RecordVisualisationFeed feed = g_recordFeed.load(std::memory_order_acquire);
  return feed != nullptr ? feed(unit, data, bytes, sourceIndex) : 0;
}

void SetVisualisationSource(int32_t source) { g_source.store(source); }

int32_t GetVisualisationSource(const ProjektInfo* /*project*/) { return g_source.load(); }

int FeedVisualisation(const AudioOutUnit* unit, const float* samples, int32_t frames, int32_t source,
                      int32_t clockOffset, int32_t positionLow, int32_t positionHigh, int32_t format, const void*) {
  if (samples == nullptr || frames <= 0) return 0;
  int written = 0;
  if (const VisualisationFeed feed = g_feed.load(std::memory_order_acquire); feed != nullptr) {
    const int64_t position =
        static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(positionHigh)) << 32 |
                             static_cast<uint32_t>(positionLow));
    written = feed(unit, samples, frames, source, clockOffset, position, format);
  }
  // Blocks in a format of their own (a wave project's output in the
  // device's format) reach only the analyser group, which converts them.
  if (format != -1) return written;
  // The master's block also goes to the displays that follow what plays,
  // whether or not a visualisation window is open, unless they measure the
  // buffer the device plays: this block is heard only a ring later.
  if (source == -1 && TheAudibleBufferTracker().Audible() < 0) ThePlaybackLevelFeed().PublishBlock(samples, frames);
  std::unique_lock<std::mutex> guard(g_lock, std::try_to_lock);
  if (!guard.owns_lock() || !g_sink) return written;
  g_sink(unit, samples, frames, source);
  return written > 0 ? written : 1;
}

}  // namespace rx
