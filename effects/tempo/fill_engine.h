#pragma once
// The tempo engine objects a fill context holds while it stretches or shifts
// its input.
#include <cstdint>

struct TAFXFillContext;

struct FillContextTempoEngine {
  float* buffer = nullptr;
  int32_t bufferSamples = 0;
};

// Frees the context's tempo engine (its buffer and the engine) and clears the
// context's engine flag.
void FreeFillContextEngine(TAFXFillContext* context);
// Resizes the engine's buffer to the play-buffer length (creates the engine
// when the context has none). False when memory ran out.
bool ResizeFillContextEngine(TAFXFillContext* context);
