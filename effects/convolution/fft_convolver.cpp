#include "effects/convolution/fft_convolver.h"

#include <algorithm>
#include <new>

namespace rx::conv {

namespace {
std::unique_ptr<float[]> Floats(int64_t n) {
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<size_t>(n)]());
}
}  // namespace

int64_t ConvolutionBlockLength(int64_t taps) {
  taps = std::min(taps, kMaxConvolutionTaps);
  int64_t n = 2;
  while (n < taps) n *= 2;
  return n;
}

FftConvolver::~FftConvolver() {
  if (spec_) rx::dsp::RealFFTSpecFree(spec_);
}

bool FftConvolver::Allocate(int64_t taps, bool keepDry) {
  if (spec_) rx::dsp::RealFFTSpecFree(spec_);
  spec_ = nullptr;
  n_ = ConvolutionBlockLength(taps);
  int order = 0;
  while ((int64_t{1} << order) < 2 * n_) ++order;
  response_ = Floats(2 * n_ + 4);
  work_ = Floats(2 * n_ + 4);
  overlap_ = Floats(n_ + 4);
  out_ = Floats(n_ + 4);
  dry_ = keepDry ? Floats(n_ + 4) : nullptr;
  const bool made = response_ && work_ && overlap_ && out_ && (dry_ || !keepDry) &&
                    rx::dsp::RealFFTSpecCreate(&spec_, order, true) == 0 && spec_;
  if (!made) {
    if (spec_) rx::dsp::RealFFTSpecFree(spec_);
    spec_ = nullptr;
    response_.reset(), work_.reset(), overlap_.reset(), out_.reset(), dry_.reset();
    n_ = 0;
  }
  return made;
}

void FftConvolver::SetResponse(const float* response, int64_t taps) {
  if (!spec_) return;
  taps = std::min(taps, n_);
  std::copy(response, response + taps, response_.get());
  std::fill(response_.get() + taps, response_.get() + 2 * n_ + 2, 0.0f);
  rx::dsp::RealFFTForwardCCS(spec_, response_.get());
}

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
  count = std::clamp<int64_t>(count, 0, n_);
  float* w = work_.get();
  if (dry_) std::copy(w, w + count, dry_.get());
  std::fill(w + count, w + 2 * n_ + 2, 0.0f);
  rx::dsp::RealFFTForwardCCS(spec_, w);
  const float* h = response_.get();
  for (int64_t k = 0; k <= n_; ++k) {
    const float a = w[2 * k], b = w[2 * k + 1], c = h[2 * k], d = h[2 * k + 1];
    w[2 * k] = (a * c - b * d) * kConvolutionScale;
    w[2 * k + 1] = (a * d + b * c) * kConvolutionScale;
  }
  rx::dsp::RealFFTInverseCCS(spec_, w);
  float* o = out_.get();
  float* ov = overlap_.get();
  for (int64_t i = 0; i < n_; ++i) o[i] = ov[i] + w[i];
  if (dry_)
    for (int64_t i = 0; i < count; ++i) o[i] += dry * dry_[i];
  std::copy(w + n_, w + 2 * n_, ov);
}

}  // namespace rx::conv
