/*
 * Owns a biquad filter state and its coefficient buffer and passes filtering on to the platform's
 * biquad routines. InitBiquad has to succeed before taps are set or samples processed. Apart from
 * GetTapBuffer, the methods leave their latest result in status_, which Status reports.
 */
#include "effects/dsp/iir_biquad.h"

#include <cstring>

#include "engine/core/memory.h"
#include "platform/dsp/dsp_status.h"

int CIIRBiquad::InitBiquad(int32_t sections, const float* taps) {
  // Releases an earlier filter first, so a repeated call does not leak.
  Free();
  if (sections < 1) return status_ = rx::dsp::kStsSizeErr;
  sections_ = sections;
  tapFloats_ = 6 * sections;
  taps_ = static_cast<float*>(rx::MyGlobalAllocMemPtr(static_cast<int64_t>(tapFloats_) * 4, rx::mem::kRestoreWork));
  if (taps_ == nullptr) return status_ = rx::dsp::kStsMemAllocErr;
  if (taps != nullptr) {
    std::memcpy(taps_, taps, static_cast<size_t>(tapFloats_) * 4);
  } else {
    for (int32_t s = 0; s < sections; ++s) {
      taps_[6 * s] = 1.0f;
      taps_[6 * s + 3] = 1.0f;
    }
  }
  return status_ = rx::dsp::BiquadStateCreate(&state_, taps_, sections, nullptr);
}

void CIIRBiquad::Free() {
  status_ = rx::dsp::BiquadStateFree(state_);
  state_ = nullptr;
  // The byte count comes from tapFloats_, so that is zeroed only afterwards.
  rx::MyGlobalFreeMemPtr(taps_, static_cast<int64_t>(tapFloats_) * 4, rx::mem::kRestoreWork);
  taps_ = nullptr;
  sections_ = tapFloats_ = 0;
}

int CIIRBiquad::SetTaps(const float* taps, bool resetDelay) {
  status_ = rx::dsp::BiquadSetTaps(state_, taps);
  // The history is cleared only after the new taps were accepted.
  if (status_ == rx::dsp::kStsOk && resetDelay) status_ = rx::dsp::BiquadSetDelayLine(state_, nullptr);
  return status_;
}

int CIIRBiquad::ResetDelayLine() { return status_ = rx::dsp::BiquadSetDelayLine(state_, nullptr); }

float* CIIRBiquad::GetTapBuffer(int32_t* count) {
  // Before InitBiquad and after Free this gives count 0 and null.
  if (count != nullptr) *count = tapFloats_;
  return taps_;
}

int CIIRBiquad::Process(const float* source, float* destination, int32_t length) {
  return status_ = rx::dsp::BiquadFilter(state_, source, destination, length);
}

int CIIRBiquad::ProcessInPlace(float* data, int32_t length) {
  return status_ = rx::dsp::BiquadFilterInPlace(state_, data, length);
}
