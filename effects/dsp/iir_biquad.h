#pragma once
// A cascade of biquad IIR sections with its tap buffer. Belongs to one
// thread at a time; InitBiquad and Free allocate or free, the rest do not.
#include <cstdint>

#include "platform/dsp/biquad.h"

class CIIRBiquad {
 public:
  CIIRBiquad() { delayPerSection_ = 2; }
  ~CIIRBiquad() { Free(); }
  CIIRBiquad(const CIIRBiquad&) = delete;
  CIIRBiquad& operator=(const CIIRBiquad&) = delete;

  // Not on the audio thread. Without taps every section passes its input
  // through (b0 = a0 = 1). Answers the status.
  int InitBiquad(int32_t sections, const float* taps);
  void Free();

  // New coefficients (6 per section: b0 b1 b2 a0 a1 a2); with resetDelay the
  // filter also forgets its history.
  int SetTaps(const float* taps, bool resetDelay);
  // Forgets the history; the coefficients stay.
  int ResetDelayLine();
  // The tap buffer (6 per section) for callers that write coefficients in
  // place before SetTaps.
  float* GetTapBuffer(int32_t* count);

  int Process(const float* source, float* destination, int32_t length);
  int ProcessInPlace(float* data, int32_t length);

  int32_t Status() const { return status_; }
  int32_t Sections() const { return sections_; }

 private:
  int32_t sections_ = 0;
  int32_t tapFloats_ = 0;
  int32_t status_ = -9;
  int32_t delayPerSection_ = 0;
  rx::dsp::BiquadState* state_ = nullptr;
  float* taps_ = nullptr;  // MemType 26
};
