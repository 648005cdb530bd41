#pragma once
// Fast convolution by overlap-add: a response of up to T taps (N the
// smallest power of two that holds them), transforms of 2N and blocks of
// 2N - T + 1 input values, the most that fit without wrapping around (for
// T well below N that is far more than N values, so a signal takes fewer
// transforms). The result is the folded signal times 2e-6 (the scale the
// range runs keep: a response in 16-bit units then leaves material at its
// level).
//
// Not on the audio thread: Allocate plans and allocates; Block does neither.
#include <fftw3.h>

#include <cstdint>
#include <memory>

#include "platform/dsp/real_fft.h"

namespace rx::conv {

// At most this many taps: the largest transform our FFT layer plans is
// 2^kMaxFFTOrder points, twice the block.
inline constexpr int64_t kMaxConvolutionTaps = int64_t{1} << (rx::dsp::kMaxFFTOrder - 1);
inline constexpr float kConvolutionScale = 1.9999999949504854e-06f;

// Transforms of at least 2^kMeasuredConvolutionOrder points take measured
// plans once measuring has found them (folds that long run long enough for
// faster transforms to matter). The first convolver of such a size on a
// machine transforms with estimated plans and asks for the size to be
// measured in the background; the later ones take the measured plans
// (kept between starts too). No convolver waits for the measuring.
inline constexpr int kMeasuredConvolutionOrder = 14;

// The smallest power of two that holds the taps, at least 2: half the
// transform.
int64_t ConvolutionBlockLength(int64_t taps);
// The input values a block of a convolver for `taps` taps takes at most.
int64_t ConvolutionInputLength(int64_t taps);

class FftConvolver {
 public:
  FftConvolver() = default;
  ~FftConvolver();
  FftConvolver(const FftConvolver&) = delete;
  FftConvolver& operator=(const FftConvolver&) = delete;

  // Makes the buffers and the transforms for `taps` taps (cut to the
  // maximum), keeping a dry copy of each block when `keepDry`. False when
  // memory ran out: nothing is kept then.
  [[nodiscard]] bool Allocate(int64_t taps, bool keepDry);
  // The response (`taps` values, already scaled; more than Allocate was
  // given are cut): transformed once.
  void SetResponse(const float* response, int64_t taps);
  // Multiplies the response's bins 0..BlockLength() by weights (bin k is
  // the frequency k / (2 x BlockLength()) of the rate); after SetResponse.
  void WeightResponse(const float* weights);
  // Clears the overlap: the next block starts a new signal.
  void Restart();
  // Half the transform (N).
  int64_t BlockLength() const { return n_; }
  // True when the transforms run on measured plans.
  bool Measured() const { return rx::dsp::RealFFTSpecMeasured(spec_); }
  // The most input values a block takes (2N - taps + 1).
  int64_t InputLength() const { return inputLength_; }
  // The block's input: fill In()[0..count) (count <= InputLength()) then
  // run Block(count); the
  // output is Out()[0..count) (the previous blocks' overlap added, plus
  // dry x the input when a dry copy is kept), valid until the next In() is
  // filled (they share the buffer).
  float* In() { return work_.get(); }
  void Block(int64_t count, float dry);
  const float* Out() const { return work_.get(); }

 private:
  struct FftwFree {
    void operator()(float* p) const { fftwf_free(p); }
  };
  using Floats = std::unique_ptr<float[], FftwFree>;
  static Floats Aligned(int64_t n);
  int64_t n_ = 0;
  int64_t taps_ = 0;         // the response's support
  int64_t inputLength_ = 0;  // 2N - taps_ + 1
  rx::dsp::RealFFTSpec* spec_ = nullptr;
  // SIMD-aligned, so that the transforms run on them without copies.
  Floats response_, work_, product_, overlap_, dry_;
};

}  // namespace rx::conv
