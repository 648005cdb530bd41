#pragma once
// The transport words and the playback clock, shared by the user-interface
// thread, the playback thread and the device callbacks. Each word is an
// atomic read and written whole; none is guarded by a lock.
#include <atomic>
#include <cstdint>

namespace rx {

struct ProjektInfo;

struct PlaybackGlobals {
  std::atomic<ProjektInfo*> playProject{nullptr};
  std::atomic<int32_t> abortRequest{0};
  std::atomic<int32_t> playing{0};
  std::atomic<int32_t> preload{0};
  // 0 idle; 128 units being prepared for a bounce; 1 running; 2 running in
  // the caller's second mode.
  std::atomic<int32_t> bounceState{0};
  // 0 one unit serves every project; 1 each unit serves one output pair.
  std::atomic<int32_t> outputUnitMode{0};
  std::atomic<int32_t> savedOutputCount{1};
  // The transport's play-start state (0, 1, 2).
  std::atomic<int32_t> ftil{0};
  // Set when a stopping mode reached the end of its range; read and
  // cleared by the transport stop.
  std::atomic<int32_t> endOfRange{0};
  // When set, units in effect-dialog modes neither lead nor queue
  // play-position events.
  std::atomic<int32_t> positionEvents{0};
  // timeGetTime of the last space-bar start.
  std::atomic<uint32_t> lastSpaceStart{0};
  std::atomic<bool> spaceStarted{false};
  // timeGetTime just before the thread runs a refill, 0 outside one.
  std::atomic<uint32_t> busySince{0};
  std::atomic<float> smoothedLoad{-1.0f};
  // The play stops once the clock passes it; -1 none. Set by a play start,
  // cleared by every stop.
  std::atomic<int64_t> autoStopPosition{-1};

  // The playback clock: the last device position and the time it came,
  // the clock position, its milliseconds and time, and the rate.
  std::atomic<int64_t> lastDevicePosition{0};
  std::atomic<uint32_t> lastDoneTime{0};
  std::atomic<int64_t> clockPosition{0};
  std::atomic<double> clockMs{0.0};
  std::atomic<uint32_t> clockTime{0};
  std::atomic<int32_t> clockRate{44100};
  // The output sample clock that play-position events are stamped with.
  std::atomic<int64_t> outputClock{0};
  // Frames rendered by the lead unit since the preload, and their ms.
  std::atomic<int64_t> renderedTotal{0};
  std::atomic<int64_t> renderedMs{0};
};

PlaybackGlobals& Playback();

}  // namespace rx
