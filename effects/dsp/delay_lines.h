#pragma once
// Ring-buffer delay lines of the time-domain engine kinds: a fixed delay per
// channel, writes at an offset into the past or future of the stream, and a
// hold that keeps the output back for a while after a restart.
//
// Audio thread, one engine at a time; no allocation (the rings are made and
// freed by the engine's buffer families while processing is stopped).
// Counts are frames: one float per frame when planar, two when the two
// channels of a stereo stream are interleaved in one ring. Offsets of any
// size wrap modulo the ring length.
#include <cstdint>

struct DelayLineBank {
  static constexpr int kChannels = 32;
  float* start[kChannels] = {};
  float* write[kChannels] = {};
  int64_t written[kChannels] = {};
  float* read[kChannels] = {};
  float* read2[kChannels] = {};
  float* markedRead[kChannels] = {};
  int64_t read2Count[kChannels] = {};
  int64_t readCount[kChannels] = {};
  int64_t markedReadCount[kChannels] = {};
  int32_t ringLength = 0;       // floats in each ring
  int32_t allocatedLength = 0;  // ringLength + 4
  int32_t delay = 0;
  int32_t holdCounter = 0;
  int32_t holdTarget = 0;
  uint8_t holdActive = 0;

  // Positions back to the ring start, counters 0; a null bank does nothing.
  static void ResetChannel(DelayLineBank* bank, int32_t channel);
};

// The destinations of the current block and the nine banks of an engine.
struct DelayLineBankSet {
  int16_t* wordDestinations[32] = {};
  float* floatDestinations[32] = {};
  DelayLineBank banks[9];
};

void DelayLineWrite(int32_t frames, const float* source, int32_t backOffset, bool reset, bool planar,
                    DelayLineBank* bank, int32_t channel);
void DelayLineWriteAhead(int32_t frames, const float* source, int32_t backOffset, int32_t forwardOffset, bool reset,
                         bool planar, DelayLineBank* bank, int32_t channel);
void DelayLineRead(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank, int32_t channel);
void DelayLineReadSecond(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank,
                         int32_t channel);
void DelayLineStartHold(DelayLineBank* bank, int32_t samples);
void DelayLineReadWithHold(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank,
                           int32_t channel, bool useHold);
// Delays the input by `delay` frames in the ring (in place) and writes
// high = delayed input - low from the float `first` on.
void DelayLineComplement(int32_t first, int32_t frames, float* input, const float* low, float* highOut,
                         int32_t delay, DelayLineBank* bank, bool planar, bool reset, int32_t channel);
