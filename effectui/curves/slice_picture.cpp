#include "effectui/curves/slice_picture.h"

#include <algorithm>
#include <cmath>

bool SliceSpectrogram::SetFftSize(int32_t n) {
  if (n < 16 || (n & (n - 1)) != 0) return false;
  if (n == size_) return true;
  if (fft_.Init(n) != 0) return false;
  size_ = n;
  window_.resize(static_cast<size_t>(n));
  // A periodic von Hann window: the frames tile without a doubled sample.
  for (int32_t i = 0; i < n; ++i)
    window_[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(6.2831853f * static_cast<float>(i) / static_cast<float>(n));
  frame_.assign(static_cast<size_t>(n) + 2, 0.0f);
  return true;
}

void SliceSpectrogram::Render(const SliceSpectrogramInput& in, int width, int height, int step, uint32_t* pixels) {
  if (width <= 0 || height <= 0 || pixels == nullptr || in.palette == nullptr) return;
  std::fill(pixels, pixels + static_cast<size_t>(width) * height, in.palette[0]);
  const SpectralSampleWindow* s = in.section;
  if (s == nullptr || s->frames <= 0 || s->working.empty() || size_ == 0) return;
  step = std::max(step, 1);
  const int32_t n = size_;
  const int32_t ch = std::max(s->channels, 1);
  // Levels: 0 dB at full scale of the 16-bit range over a Hann frame;
  // brightness lifts, contrast spreads the 100 dB shown.
  const float fullScale = 32768.0f * static_cast<float>(n) / 4.0f;
  const float span = 100.0f * 100.0f / std::max(in.contrast, 1.0f);
  // Entry i is shown from the level (20 log10 m + brightness + span) / span
  // of i / 255 up: as powers, thresholds_[i - 1] on re² + im², so that a
  // row costs a search instead of a logarithm.
  for (int i = 1; i < 256; ++i) {
    const double db = static_cast<double>(i) / 255.0 * span - in.brightness - span;
    thresholds_[static_cast<size_t>(i - 1)] =
        static_cast<float>(std::pow(10.0, db / 10.0) * static_cast<double>(fullScale) * fullScale);
  }
  const double viewWidth = static_cast<double>(in.viewTo - in.viewFrom);
  const double binPerHz = (n / 2) / (in.rate / 2.0);
  for (int x = 0; x < width; x += step) {
    const auto time = in.viewFrom + static_cast<int64_t>(std::llround(static_cast<double>(x) * viewWidth / width));
    const int64_t first = ProjectToBufferIndex(*s, time) - n / 2;
    float* frame = frame_.data();
    // Samples outside the section are 0; inside, the channels' mean.
    const int32_t from = static_cast<int32_t>(std::clamp<int64_t>(-first, 0, n));
    const int32_t to = static_cast<int32_t>(std::clamp<int64_t>(s->frames - first, from, n));
    std::fill(frame, frame + from, 0.0f);
    std::fill(frame + to, frame + n, 0.0f);
    const float* samples = to > from ? s->working.data() + (first + from) * ch : nullptr;
    const float perChannel = 1.0f / static_cast<float>(ch);
    for (int32_t i = from; i < to; ++i, samples += ch) {
      float v = samples[0];
      for (int32_t c = 1; c < ch; ++c) v += samples[c];
      frame[i] = v * perChannel * window_[static_cast<size_t>(i)];
    }
    frame[n] = frame[n + 1] = 0.0f;
    (void)fft_.Forward(frame, n);
    // Only the bins the rows read are measured: a picture has fewer rows
    // than a long FFT has bins.
    const int last = std::min(x + step, width);
    for (int y = 0; y < height; ++y) {
      const double f = in.freqTo - static_cast<double>(y) * (in.freqTo - in.freqFrom) / height;
      const auto k = static_cast<size_t>(std::clamp<int64_t>(std::llround(f * binPerHz), 0, n / 2));
      const float re = frame[2 * k], im = frame[2 * k + 1];
      const auto index = std::upper_bound(thresholds_.begin(), thresholds_.end(), re * re + im * im) - thresholds_.begin();
      const uint32_t colour = in.palette[index];
      uint32_t* row = pixels + static_cast<size_t>(y) * width;
      for (int c = x; c < last; ++c) row[c] = colour;
    }
  }
}

void StretchSpectrogram(const uint32_t* coarse, int coarseWidth, int coarseHeight, uint32_t* full, int width,
                        int height) {
  if (coarse == nullptr || full == nullptr || coarseWidth <= 0 || coarseHeight <= 0) return;
  for (int y = 0; y < height; ++y) {
    const uint32_t* from = coarse + static_cast<size_t>(std::min(y * coarseHeight / height, coarseHeight - 1)) * coarseWidth;
    uint32_t* to = full + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = from[std::min(x * coarseWidth / width, coarseWidth - 1)];
  }
}
