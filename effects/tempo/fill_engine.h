#pragma once
// The tempo engine objects a fill context holds while it stretches or shifts
// its input.
#include <cstdint>

struct TAFXFillContext;
namespace rx::tempo {
struct TempoPitchEngine;
}

struct FillContextTempoEngine {
  float* buffer = nullptr;
  int32_t bufferSamples = 0;
  // Where the data ends (-1: not known) and the factor that maps it.
  int64_t endPosition = -1;
  float endFactor = 0.0f;
  // The stretch engine of the tempo/pitch effect that owns the context.
  rx::tempo::TempoPitchEngine* engine = nullptr;
};

// Frees the context's tempo engine (its buffer and the engine) and clears the
// context's engine flag.
void FreeFillContextEngine(TAFXFillContext* context);
// Not on the audio thread: after an engine was freed at the end of a run.
// Hands the freed pages of the allocator's heap back to the system: an
// engine's grain records and windows lie between the program-wide FFT sets
// made while it was prepared, so its frees leave holes the heap can never
// shrink past, and a finished stretch would keep that much memory for the
// rest of the process.
void ReturnFreedEngineMemory();
// Resizes the engine's buffer and its tempo engine's ring to the
// play-buffer length (creates the engine holder when the context has none);
// the tempo engine then starts a fresh run. False when memory ran out.
bool ResizeEngineRingBuffer(TAFXFillContext* context);

// Reads the output of the tempo/pitch effect that a kind-5 fill source names
// into the context's buffer (what does not fit goes back into that effect's
// sample FIFO); with a marker offset of 0 or more the "Data end" marker that
// came with the block tells the engine where the data ends, shifted by the
// offset unless the marker has its own target. Returns 0.
int ReadTempoPitchSource(TAFXFillContext* context, int64_t markerOffset, float factor);
