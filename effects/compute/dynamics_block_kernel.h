#pragma once
// Running the advanced dynamics over blocks of float samples on the 16-bit
// scale: a level detector chosen by time_mode, a gain from the table, an
// optional look-ahead limiter at the ceiling and the delay lines that give
// the detector its look-ahead.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "effects/compute/advanced_dynamics.h"

// The limiter's own delay line per channel holds D + 1 floats; D is at most
// this minus 1 (about 2.3 ms at 192 kHz, interleaved).
inline constexpr int32_t kDynLimiterCapacity = 512;

// The delay lines the engine gives the processor: per channel a ring of
// `capacity` floats for the detector's look-ahead and one of
// kDynLimiterCapacity floats for the limiter. Made while processing is
// stopped; the processor only reads and writes their samples.
struct DynamicsDelayRings {
  float* start[kDynMaxChannels] = {};
  float* limiter[kDynMaxChannels] = {};
  int32_t capacity = 0;
};

// One statistics record: the input and the output level of a decimated
// sample (20 bytes).
struct DynamicsStatRecord {
  float input;
  float output;
  float spare[3];
};
// The effect's statistics buffer, taken for one block and given back.
class DynamicsStatistics {
 public:
  virtual ~DynamicsStatistics() = default;
  // Null when the buffer is in use elsewhere.
  virtual DynamicsStatRecord* Acquire(int32_t* count) = 0;
  virtual void Release() = 0;
};

// The delay of the output in samples of one channel buffer, and the limiter
// look-ahead inside it.
int32_t AdvancedDynamicsDelay(const AdvancedDynamicsSettings& s, int32_t interleaveFlag, int32_t capacity,
                              int32_t maxDelay, int32_t* lookAhead);

// Audio thread. Processes `samples` floats of each of `channels` buffers in
// place. Answers the samples still held in the delay lines, or
// kDynMissingRing - c when channel c has no ring (nothing is processed).
inline constexpr int32_t kDynMissingRing = -1;
[[nodiscard]] int32_t RunDynamicsProcessor(DynamicsProcessorState* state, float* const* channelPointers,
                                                   int32_t samples, int32_t channels, int32_t maxDelay,
                                                   int32_t interleaveFlag, const DynamicsDelayRings* rings,
                                                   DynamicsStatistics* statistics, bool keepMeter);

// Direct form II through the side-chain high-pass; inputs below 1e-4 in
// magnitude clear it and give 0.
float SideChainHighPassSample(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun* run, float x);

// The mean level change in dB over the records (those with a 0 level count
// but add nothing); 0 without records.
float AverageGainChangeDb(const DynamicsStatRecord* entries, int32_t count);

// What an engine keeps per processor: the settings the user-interface
// thread hands over, and the state the audio thread runs. A block takes
// newer settings at its start and keeps its running fields, so a set-up
// never lands in the middle of a block and a block never writes old
// settings back over a new set-up.
class AdvancedDynamicsProcessor {
 public:
  // Starts with a neutral curve (unity gain, no delay) until settings come.
  AdvancedDynamicsProcessor();
  // User-interface thread: settings already set up.
  void Publish(const AdvancedDynamicsSettings& settings);
  // Any thread: the running fields start afresh at the next block.
  void RequestReset() { resetRequested_.store(true, std::memory_order_release); }
  // User-interface thread: the settings last published.
  AdvancedDynamicsSettings Published();

  // Audio thread: takes newer settings when the hand-over is free (it
  // never waits) and a requested reset; answers the state to run.
  DynamicsProcessorState* BeginBlock();
  DynamicsProcessorState& State() { return state_; }

 private:
  std::mutex lock_;
  AdvancedDynamicsSettings pending_;
  std::atomic<uint32_t> version_{0};
  uint32_t taken_ = 0;
  std::atomic<bool> resetRequested_{true};
  DynamicsProcessorState state_;
};
