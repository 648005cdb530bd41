/*
 * Manages the lifetime of the holder in a context's tempoEngine, keeping hasTempoEngine in step:
 * resizing creates it on first use, freeing removes it and leaves the context ready for another
 * resize.
 */
#include "effects/tempo/fill_engine.h"

#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_engine.h"

namespace {
constexpr int kStretchBufferMemType = 35;
}

void FreeFillContextEngine(TAFXFillContext* context) {
  if (!context) return;
  if (FillContextTempoEngine* e = context->tempoEngine) {
    // Takes the context rather than the holder, so it has to run while tempoEngine is still set
    // and e not yet deleted.
    rx::tempo::DestroyTempoPitchEngine(context);
    // The byte count is rebuilt from bufferSamples, so that field must match the allocation: 1024
    // samples give 4096 bytes.
    FreeEffectMemory(e->buffer, static_cast<int64_t>(e->bufferSamples) * 4, kStretchBufferMemType);
    delete e;
    context->tempoEngine = nullptr;
  }
  context->hasTempoEngine = 0;
}

void ReturnFreedEngineMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool ResizeEngineRingBuffer(TAFXFillContext* context) {
  if (!context) return false;
  if (!context->tempoEngine) {
    context->tempoEngine = new (std::nothrow) FillContextTempoEngine{};
    if (!context->tempoEngine) return false;
    context->hasTempoEngine = 1;
  }
  FillContextTempoEngine* e = context->tempoEngine;
  const int32_t samples = GetPlayBufferSize();
  // The engine's ring follows the play buffer too; a reset starts its run
  // afresh on the next block.
  if (rx::tempo::TempoPitchEngine* engine = e->engine; engine && engine->ring &&
      !engine->ring->ResetRing(engine->range.bufferMultiplier * samples))
    return false;
  // An equal length keeps the buffer and its contents, though the ring above has already been
  // reset.
  if (e->buffer && e->bufferSamples == samples) return true;
  // Allocated before the old buffer is released, so on failure the holder keeps a matching buffer
  // and length; old samples are not carried over.
  auto* buffer = static_cast<float*>(AllocEffectMemory(static_cast<int64_t>(samples) * 4, kStretchBufferMemType));
  if (!buffer) return false;
  FreeEffectMemory(e->buffer, static_cast<int64_t>(e->bufferSamples) * 4, kStretchBufferMemType);
  e->buffer = buffer;
  e->bufferSamples = samples;
  return true;
}
