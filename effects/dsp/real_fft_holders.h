#pragma once
// Holders of real FFTs for the engines: one FFT of a fixed size (CRealFFT)
// and a bank of them indexed by order (CRealFFTBank). Transforms work in
// place in CCS packing on N + 2 floats; the inverse divides by N.
//
// A holder belongs to one thread at a time; its owner serialises access.
// Status fields keep the last result of the vector library (0 success,
// -9 new holder, -8 released state, -6 refused length).
#include <cstdint>

#include "platform/dsp/real_fft.h"

// The order of an FFT size: 256..8192 by table, other powers of two by
// their logarithm. -1 for a size below 1 or one that is not a power of two
// (such a size has no transform here).
int FFTOrderOfSize(int32_t size);

class CRealFFT {
 public:
  CRealFFT() = default;
  ~CRealFFT() { Free(); }
  CRealFFT(const CRealFFT&) = delete;
  CRealFFT& operator=(const CRealFFT&) = delete;

  // Not on the audio thread: plans the transform. A size below 1 does
  // nothing and answers 0; a size that is not a power of two is refused
  // (status -6, answered). A holder that was prepared before is freed first.
  int Init(int32_t size);
  void Free();

  // The owner's thread, without allocation: only when length equals the
  // prepared size; otherwise the buffer stays untouched and -6 is answered.
  int Forward(float* data, int32_t length);
  int Inverse(float* data, int32_t length);

  int32_t Size() const { return size_; }
  int32_t Status() const { return status_; }
  const rx::dsp::RealFFTSpec* Spec() const { return spec_; }

 private:
  rx::dsp::RealFFTSpec* spec_ = nullptr;
  void* work_ = nullptr;  // FFTW needs none; kept null
  int32_t size_ = 0;
  int32_t workBytes_ = 0;
  int32_t status_ = -9;
};

class CRealFFTBank {
 public:
  CRealFFTBank() = default;
  ~CRealFFTBank() { Free(); }
  CRealFFTBank(const CRealFFTBank&) = delete;
  CRealFFTBank& operator=(const CRealFFTBank&) = delete;

  // Not on the audio thread: makes (or remakes) the holder of the size's
  // order. Null for a size without an order.
  CRealFFT* Prepare(int32_t size);
  // Prepares the order on first use, so not on the audio thread unless every
  // size it will see was prepared beforehand. -6 for a size without an order.
  int Forward(float* data, int32_t size);
  void Free();

  int32_t Count() const { return count_; }
  int32_t Status() const { return status_; }
  CRealFFT* Holder(int order) const;

 private:
  CRealFFT** holders_ = nullptr;
  uint8_t* prepared_ = nullptr;
  int32_t count_ = 0;
  int32_t status_ = -9;
};
