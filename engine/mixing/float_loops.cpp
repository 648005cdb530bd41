#include "engine/mixing/float_loops.h"

#include "engine/mixing/float_loops_impl.h"
#include "engine/mixing/lane_kernels.h"

namespace rx::floatloops {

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

}  // namespace rx::floatloops
