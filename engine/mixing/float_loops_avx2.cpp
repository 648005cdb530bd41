// The plain float loops built for 256-bit vectors (the build gives this
// file the processor option; fused multiply-adds stay off, so the results
// are those of the default build).
#include "engine/mixing/float_loops.h"

#include "engine/mixing/float_loops_impl.h"

namespace rx::floatloops {

// Each function here only forwards to the loop that the plain dispatch also calls, so a change to
// a loop's arithmetic reaches both builds at once.
void ScaleWide(float* d, const float* s, int64_t n, float gain) { ScaleLoop(d, s, n, gain); }
void ScaleAddWide(float* d, const float* s, int64_t n, float gain) { ScaleAddLoop(d, s, n, gain); }
void PanWide(float* d, const float* s, int count, float left, float right) { PanLoop(d, s, count, left, right); }
// count is in values, not frames: 6 covers three stereo pairs.
void PanAddWide(float* d, const float* s, int count, float left, float right) {
  PanAddLoop(d, s, count, left, right);
}
void ScaleChannelWide(float* d, int count, int first, float f) { ScaleChannelLoop(d, count, first, f); }
// frames counts the gains, so d holds twice as many floats: 3 frames read g[0..2] and change
// d[0..5].
void GainFramesWide(float* d, const float* g, int64_t frames) { GainFramesLoop(d, g, frames); }
// n counts values while s points to bytes, so n = 4 reads 8 bytes.
void Widen16Wide(float* d, const uint8_t* s, int64_t n) { Widen16Loop(d, s, n); }
// Serves the wide processors without 512-bit vectors; the others take NeedsCleaningWidest.
bool NeedsCleaningWide(const float* const* blocks, int count, int64_t n) {
  return NeedsCleaningLoop(blocks, count, n);
}
void Split16Wide(float* l, float* r, const int16_t* s, int64_t frames) { Split16Loop(l, r, s, frames); }
void Join16Wide(int16_t* d, const float* l, const float* r, int64_t frames) { Join16Loop(d, l, r, frames); }
void Narrow16Wide(int16_t* d, const float* s, int64_t n) { Narrow16Loop(d, s, n); }
void SplitWide(float* l, float* r, const float* s, int64_t frames) { SplitLoop(l, r, s, frames); }
void JoinWide(float* d, const float* l, const float* r, int64_t frames) { JoinLoop(d, l, r, frames); }
void JoinCleanedWide(float* d, const float* l, const float* r, int64_t frames) {
  JoinCleanedLoop(d, l, r, frames);
}
// CopyCleaned comes here only after the test has found a value to clean.
void CopyCleanedWide(float* d, const float* s, int64_t n) { CopyCleanedLoop(d, s, n); }

}  // namespace rx::floatloops
