#pragma once
// What the multiband dynamics interface hands its engine with every block:
// the effect's values the blocks play with, the routine each band runs and
// the band processors it runs on.
//
// Threads: filled on the user-interface thread (the interface's
// UpdateBandRecord) while blocks may run; the audio thread only reads. The
// values a block reads are atomics, so a block sees each one whole.
#include <atomic>
#include <cstdint>

#include "effects/compute/dynamics_block_kernel.h"

// The per-band block routine: one band's samples through its processor.
using BandBlockRoutine = int32_t (*)(DynamicsProcessorState* state, float* const* channelPointers, int32_t samples,
                                     int32_t channels, int32_t maxDelay, int32_t interleaveFlag,
                                     const DynamicsDelayRings* rings, DynamicsStatistics* statistics, bool keepMeter);

struct BandTransferRecord {
  int32_t first = 0;
  BandBlockRoutine perBlock = &RunDynamicsProcessor;
  // The open multiband dialog's window, as it leaves it in the control block.
  std::atomic<int32_t> dialogWindow{0};
  // The band response curves the dialog shows (first three value areas).
  const float* display[3] = {};
  std::atomic<float> factors[4] = {};     // "faktor1".."faktor4"
  int32_t bandIndex[3] = {};              // 0, 1, 2
  std::atomic<int32_t> bypass{0};         // "bypflag" above 0.9
  std::atomic<int32_t> dialogFlag{0};     // the dialog stops the band processing
  std::atomic<int32_t> disPrevFlag{0};    // "DisPrevFlag"
  std::atomic<int32_t> prevLen{0};        // "PrevLen"
  std::atomic<float> volumeDb{0.0f};      // "vol"
  int32_t chunkConstant = 0;              // 1024
  std::atomic<AdvancedDynamicsProcessor*> states[4] = {};
  // Set by a crossover change; the next set-up clears it.
  std::atomic<int32_t> restartPending{0};
  std::atomic<uint32_t> restartTime{0};

  // The look-ahead each band may hold back: 0 while "DisPrevFlag" is set,
  // else "PrevLen" within the lines' 12000. Any thread.
  int32_t PreviewFrames() const {
    if (disPrevFlag.load(std::memory_order_relaxed) != 0) return 0;
    const int32_t p = prevLen.load(std::memory_order_relaxed);
    return p < 0 ? 0 : p > 12000 ? 12000 : p;
  }
};
