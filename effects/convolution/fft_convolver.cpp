/*
 * Convolves a signal in blocks by multiplying spectra. Allocate sizes the buffers and gets the
 * transform, SetResponse stores the response's spectrum, and each Block transforms the input,
 * multiplies, transforms back and adds the tail left by the block before. Input and output share
 * the work buffer, and the overlap buffer is the only signal state carried between blocks. Without
 * a successful Allocate the processing calls do nothing.
 */
#include "effects/convolution/fft_convolver.h"

#include <algorithm>

#include "platform/dsp/fft_measuring.h"

namespace rx::conv {

FftConvolver::Floats FftConvolver::Aligned(int64_t n) {
  return Floats(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n))));
}

// 5 taps give 8, 8 give 8, and 1 gives the minimum of 2.
int64_t ConvolutionBlockLength(int64_t taps) {
  taps = std::min(taps, kMaxConvolutionTaps);
  int64_t n = 2;
  while (n < taps) n *= 2;
  return n;
}

int64_t ConvolutionInputLength(int64_t taps) {
  const int64_t n = ConvolutionBlockLength(taps);
  // For 5 taps n is 8, so a block takes 12 values; their fold is 12 + 5 - 1 = 16 long, exactly the
  // transform.
  return 2 * n - std::clamp<int64_t>(taps, 1, n) + 1;
}

FftConvolver::~FftConvolver() {
  if (spec_) rx::dsp::RealFFTSpecFree(spec_);
}

bool FftConvolver::Allocate(int64_t taps, bool keepDry) {
  // Allocate may be called again, so the earlier transform is released first; the buffers release
  // theirs on assignment.
  if (spec_) rx::dsp::RealFFTSpecFree(spec_);
  spec_ = nullptr;
  n_ = ConvolutionBlockLength(taps);
  taps_ = std::clamp<int64_t>(taps, 1, n_);
  inputLength_ = ConvolutionInputLength(taps);
  int order = 0;
  while ((int64_t{1} << order) < 2 * n_) ++order;
  // The spectrum of 2N real values has N + 1 complex bins, so 2N + 2 floats are needed.
  response_ = Aligned(2 * n_ + 4);
  work_ = Aligned(2 * n_ + 4);
  product_ = Aligned(2 * n_ + 4);
  overlap_ = Aligned(n_ + 4);
  dry_ = keepDry ? Aligned(inputLength_ + 4) : nullptr;
  // The inverse is left unscaled: its 1 / 2N goes into the response with
  // the fold's own scale, so that no pass over the block scales.
  bool made = response_ && work_ && product_ && overlap_ && (dry_ || !keepDry);
  if (made) {
    const bool measured = order >= kMeasuredConvolutionOrder;
    const int st = measured ? rx::dsp::RealFFTSpecCreateMeasured(&spec_, order, false)
                            : rx::dsp::RealFFTSpecCreate(&spec_, order, false);
    made = st == 0 && spec_;
    // This convolver goes on with the plans it got; the request is for later ones.
    if (made && measured && !rx::dsp::RealFFTSpecMeasured(spec_)) rx::dsp::RequestMeasuredFFTPlans(order);
  }
  // All or nothing: a partial success is undone, and the null spec_ turns the processing calls
  // into no-ops.
  if (!made) {
    if (spec_) rx::dsp::RealFFTSpecFree(spec_);
    spec_ = nullptr;
    response_.reset(), work_.reset(), product_.reset(), overlap_.reset(), dry_.reset();
    n_ = taps_ = inputLength_ = 0;
    return false;
  }
  std::fill(response_.get(), response_.get() + 2 * n_ + 4, 0.0f);
  std::fill(work_.get(), work_.get() + 2 * n_ + 4, 0.0f);
  std::fill(overlap_.get(), overlap_.get() + n_ + 4, 0.0f);
  return true;
}

void FftConvolver::SetResponse(const float* response, int64_t taps) {
  if (!spec_) return;
  taps = std::min(taps, taps_);
  float* h = response_.get();
  std::copy(response, response + taps, h);
  // The zeros give the fold room to run out, and they clear the spectrum of an earlier response.
  std::fill(h + taps, h + 2 * n_ + 2, 0.0f);
  rx::dsp::RealFFTForwardCCS(spec_, h);
  const float scale = kConvolutionScale / static_cast<float>(2 * n_);
  for (int64_t i = 0; i < 2 * n_ + 2; ++i) h[i] *= scale;
}

// Needs N + 1 weights. Real and imaginary part get the same factor, so phase stays as it is. The
// bins change in place: a second call multiplies on top of the first.
void FftConvolver::WeightResponse(const float* weights) {
  if (!spec_) return;
  for (int64_t k = 0; k <= n_; ++k) {
    response_[2 * k] *= weights[k];
    response_[2 * k + 1] *= weights[k];
  }
}

void FftConvolver::Restart() {
  if (overlap_) std::fill(overlap_.get(), overlap_.get() + n_, 0.0f);
}

void FftConvolver::Block(int64_t count, float dry) {
  if (!spec_) return;
  count = std::clamp<int64_t>(count, 0, inputLength_);
  float* __restrict w = work_.get();
  // Copied now because the transform overwrites the input.
  if (dry_) std::copy(w, w + count, dry_.get());
  std::fill(w + count, w + 2 * n_ + 2, 0.0f);
  rx::dsp::RealFFTForwardCCS(spec_, w);
  const float* __restrict h = response_.get();
  float* __restrict p = product_.get();
  for (int64_t k = 0; k <= n_; ++k) {
    const float a = w[2 * k], b = w[2 * k + 1], c = h[2 * k], d = h[2 * k + 1];
    // Complex product (a + ib)(c + id), bin by bin.
    p[2 * k] = a * c - b * d;
    p[2 * k + 1] = a * d + b * c;
  }
  rx::dsp::RealFFTInverseCCSTo(spec_, p, w);
  // The fold of `count` values reaches count + taps - 1 values; what the
  // earlier blocks left is taps - 1 values long, and the values after the
  // block's own are carried to the next.
  float* __restrict ov = overlap_.get();
  const int64_t carried = taps_ - 1;
  // The old tail is added before the new one is saved, so it survives a block shorter than itself.
  // With 5 taps and count 2, values 0 to 3 receive the tail, then values 2 to 5 become the next
  // one.
  for (int64_t i = 0; i < carried; ++i) w[i] += ov[i];
  // Only the first count values get the dry signal, so it never enters the carried tail.
  if (dry_)
    for (int64_t i = 0; i < count; ++i) w[i] += dry * dry_[i];
  std::copy(w + count, w + count + carried, ov);
}

}  // namespace rx::conv
