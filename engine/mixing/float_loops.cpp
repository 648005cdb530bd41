/*
 * Chooses on each call which build of a per-sample loop runs: the plain one, or its Wide twin when
 * the lane loops report that wide vectors are in use. Both take the same arguments, so callers
 * never see the choice. The only state kept here is the processor's 512-bit ability, which
 * NeedsCleaning alone reads. The two cleaning copies run that test first and clean only when it
 * finds something.
 */
#include "engine/mixing/float_loops.h"

#include <cstddef>
#include <cstring>

#include "engine/mixing/float_loops_impl.h"
#include "engine/mixing/lane_kernels.h"
#include "platform/base/cpu.h"

namespace rx::floatloops {

namespace {
// Asked when the program loads, as the lane loops ask for theirs.
const bool g_widestProcessor = platform::GetCpuInfo().avx512f;
}  // namespace

void Scale(float* d, const float* s, int64_t n, float gain) {
  if (lanes::WideLaneLoopsInUse()) ScaleWide(d, s, n, gain);
  else ScaleLoop(d, s, n, gain);
}
void ScaleAdd(float* d, const float* s, int64_t n, float gain) {
  if (lanes::WideLaneLoopsInUse()) ScaleAddWide(d, s, n, gain);
  else ScaleAddLoop(d, s, n, gain);
}
void Pan(float* d, const float* s, int count, float left, float right) {
  if (lanes::WideLaneLoopsInUse()) PanWide(d, s, count, left, right);
  else PanLoop(d, s, count, left, right);
}
void PanAdd(float* d, const float* s, int count, float left, float right) {
  if (lanes::WideLaneLoopsInUse()) PanAddWide(d, s, count, left, right);
  else PanAddLoop(d, s, count, left, right);
}
void ScaleChannel(float* d, int count, int first, float f) {
  if (lanes::WideLaneLoopsInUse()) ScaleChannelWide(d, count, first, f);
  else ScaleChannelLoop(d, count, first, f);
}
void GainFrames(float* d, const float* g, int64_t frames) {
  if (lanes::WideLaneLoopsInUse()) GainFramesWide(d, g, frames);
  else GainFramesLoop(d, g, frames);
}
void Widen16(float* d, const uint8_t* s, int64_t n) {
  if (lanes::WideLaneLoopsInUse()) Widen16Wide(d, s, n);
  else Widen16Loop(d, s, n);
}
bool NeedsCleaning(const float* const* blocks, int count, int64_t n) {
  // The 512-bit flag counts only while the wide loops are in use, so turning those off rules out
  // the widest test too.
  if (!lanes::WideLaneLoopsInUse()) return NeedsCleaningLoop(blocks, count, n);
  return g_widestProcessor ? NeedsCleaningWidest(blocks, count, n) : NeedsCleaningWide(blocks, count, n);
}
void Split16(float* l, float* r, const int16_t* s, int64_t frames) {
  if (lanes::WideLaneLoopsInUse()) Split16Wide(l, r, s, frames);
  else Split16Loop(l, r, s, frames);
}
// The clip is symmetric, so a round trip is not exact at the bottom: -32768 splits to -1.0 and
// joins back as -32767.
void Join16(int16_t* d, const float* l, const float* r, int64_t frames) {
  if (lanes::WideLaneLoopsInUse()) Join16Wide(d, l, r, frames);
  else Join16Loop(d, l, r, frames);
}
void Narrow16(int16_t* d, const float* s, int64_t n) {
  if (lanes::WideLaneLoopsInUse()) Narrow16Wide(d, s, n);
  else Narrow16Loop(d, s, n);
}
void Split(float* l, float* r, const float* s, int64_t frames) {
  if (lanes::WideLaneLoopsInUse()) SplitWide(l, r, s, frames);
  else SplitLoop(l, r, s, frames);
}
void Join(float* d, const float* l, const float* r, int64_t frames) {
  if (lanes::WideLaneLoopsInUse()) JoinWide(d, l, r, frames);
  else JoinLoop(d, l, r, frames);
}
// Nearly every block is clean, and testing it costs less than cleaning it
// on the way; a block that needs cleaning is cleaned whole.
void JoinCleaned(float* d, const float* l, const float* r, int64_t frames) {
  const float* const channels[] = {l, r};
  // The test answers for both channels together: one value to clean in l sends r through the
  // cleaning loop as well.
  if (!NeedsCleaning(channels, 2, frames)) Join(d, l, r, frames);
  else if (lanes::WideLaneLoopsInUse()) JoinCleanedWide(d, l, r, frames);
  else JoinCleanedLoop(d, l, r, frames);
}
void CopyCleaned(float* d, const float* s, int64_t n) {
  // A negative n is held at 0, since cast to size_t it would become a huge length; n = 3 copies 12
  // bytes.
  if (!NeedsCleaning(&s, 1, n)) std::memcpy(d, s, sizeof(float) * static_cast<size_t>(n > 0 ? n : 0));
  else if (lanes::WideLaneLoopsInUse()) CopyCleanedWide(d, s, n);
  else CopyCleanedLoop(d, s, n);
}

}  // namespace rx::floatloops
