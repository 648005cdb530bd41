#include "platform/dsp/biquad.h"

#include <cstring>
#include <new>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

namespace {
struct Section {
  float b0, b1, b2, a1, a2;  // divided by a0
  float z1, z2;              // transposed direct form II
};
}  // namespace

struct BiquadState {
  int sections = 0;
  Section* s = nullptr;
};

int BiquadSetTaps(BiquadState* state, const float* taps) {
  if (state == nullptr || taps == nullptr) return kStsNullPtrErr;
  for (int i = 0; i < state->sections; ++i) {
    if (taps[6 * i + 3] == 0.0f) return kStsDivByZeroErr;
  }
  for (int i = 0; i < state->sections; ++i) {
    const float* t = taps + 6 * i;
    const float inv = 1.0f / t[3];
    Section& s = state->s[i];
    s.b0 = t[0] * inv;
    s.b1 = t[1] * inv;
    s.b2 = t[2] * inv;
    s.a1 = t[4] * inv;
    s.a2 = t[5] * inv;
  }
  return kStsOk;
}

int BiquadSetDelayLine(BiquadState* state, const float* delayLine) {
  if (state == nullptr) return kStsNullPtrErr;
  for (int i = 0; i < state->sections; ++i) {
    state->s[i].z1 = delayLine != nullptr ? delayLine[2 * i] : 0.0f;
    state->s[i].z2 = delayLine != nullptr ? delayLine[2 * i + 1] : 0.0f;
  }
  return kStsOk;
}

int BiquadStateCreate(BiquadState** state, const float* taps, int sections, const float* delayLine) {
  if (state == nullptr) return kStsNullPtrErr;
  *state = nullptr;
  if (taps == nullptr) return kStsNullPtrErr;
  if (sections < 1) return kStsSizeErr;
  auto* st = new (std::nothrow) BiquadState;
  if (st == nullptr) return kStsMemAllocErr;
  st->sections = sections;
  st->s = new (std::nothrow) Section[static_cast<size_t>(sections)]();
  if (st->s == nullptr) {
    delete st;
    return kStsMemAllocErr;
  }
  int r = BiquadSetTaps(st, taps);
  if (r == kStsOk) r = BiquadSetDelayLine(st, delayLine);
  if (r != kStsOk) {
    BiquadStateFree(st);
    return r;
  }
  *state = st;
  return kStsOk;
}

int BiquadStateFree(BiquadState* state) {
  if (state == nullptr) return kStsNullPtrErr;
  delete[] state->s;
  delete state;
  return kStsOk;
}

int BiquadFilterInPlace(BiquadState* state, float* data, int length) {
  if (state == nullptr || data == nullptr) return kStsNullPtrErr;
  if (length < 1) return kStsSizeErr;
  // Section by section over the whole block: each pass keeps its five
  // coefficients and two states in registers.
  for (int k = 0; k < state->sections; ++k) {
    Section s = state->s[k];
    for (int i = 0; i < length; ++i) {
      const float x = data[i];
      const float y = s.b0 * x + s.z1;
      s.z1 = s.b1 * x - s.a1 * y + s.z2;
      s.z2 = s.b2 * x - s.a2 * y;
      data[i] = y;
    }
    state->s[k].z1 = s.z1;
    state->s[k].z2 = s.z2;
  }
  return kStsOk;
}

int BiquadFilter(BiquadState* state, const float* source, float* destination, int length) {
  if (state == nullptr || source == nullptr || destination == nullptr) return kStsNullPtrErr;
  if (length < 1) return kStsSizeErr;
  if (source != destination) std::memmove(destination, source, sizeof(float) * static_cast<size_t>(length));
  return BiquadFilterInPlace(state, destination, length);
}

}  // namespace rx::dsp
