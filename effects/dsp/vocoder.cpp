/*
 * Imposes the spectral envelope of a modulator on a carrier, one block of spectrum at a time.
 * Prepare must succeed for a size before ProcessSpectra does anything with it; each channel's
 * first block after StartRun seeds the time smoothing. The envelope is then smoothed, stretched,
 * shifted and levelled in the shared work buffers before it scales the carrier, so one processor
 * handles one block at a time.
 */
#include "effects/dsp/vocoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/compute/magnitude_curves.h"

float VocoderLevelGain(float db, float declaredMinimumDb) {
  // The lowest setting counts as nearly silent: with a minimum of -60, -60 dB gives 0.00001
  // instead of 0.001.
  if (db == declaredMinimumDb && declaredMinimumDb > -100.0f) db = -100.0f;
  return std::pow(10.0f, 0.05f * db);
}

float VocoderTimeSmoothing(float smoothTime) {
  // The two slopes meet at 0.9. A setting of 100 gives about 0.977, below 1, so new input still
  // gets through.
  return smoothTime <= 90.0f ? 0.01f * smoothTime : 0.9f + (smoothTime - 90.0f) * 0.0076923f;
}

int32_t VocoderSmoothingWidth(float smoothing) {
  // 0 gives width 50, 60 gives 20, and 100 gives 0, which becomes 1, meaning no smoothing.
  const int32_t j = static_cast<int32_t>((100.0f - smoothing) * 0.5f);
  return j < 1 || j > 50 ? 1 : j;
}

float CarrierNoiseSample(float value, float spread, float factor) {
  float v = value * factor;
  if (spread > 0.0f) {
    // A xorshift generator needs a nonzero state, since zero would stay zero. Each thread has its
    // own, so no lock is needed.
    thread_local uint32_t state = 0x9e3779b9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    v += spread * static_cast<float>(state & 32767u);
  }
  return v;
}

bool VocoderProcessor::Prepare(int32_t n) {
  // n & (n - 1) is zero only for powers of two. On a bad size Release sets n_ to 0, which turns
  // ProcessSpectra into a no-op.
  if (n < 16 || (n & (n - 1)) != 0) {
    Release();
    return false;
  }
  envelope_.assign(static_cast<size_t>(n), 0.0f);
  work_.assign(static_cast<size_t>(n), 0.0f);
  emphasis_.assign(static_cast<size_t>(n / 2), 0.0f);
  modulatorCopy_.assign(static_cast<size_t>(n) + 2, 0.0f);
  n_ = n;
  StartRun();
  return true;
}

void VocoderProcessor::Release() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  for (std::vector<float>* v : {&envelope_, &work_, &emphasis_, &modulatorCopy_}) std::vector<float>().swap(*v);
  n_ = 0;
}

void VocoderProcessor::StartRun() { firstBlock_[0] = firstBlock_[1] = true; }

void VocoderProcessor::ProcessSpectra(float* mod, const float* carrier, int32_t n, const VocoderSettings& s,
                                      const float* filterCurve, float* smoothed, int32_t channel) {
  if (mod == nullptr || carrier == nullptr || smoothed == nullptr || n != n_ || n_ == 0) return;
  const int32_t half = n / 2;
  const size_t bytes = (static_cast<size_t>(n) + 2) * sizeof(float);
  const bool addModulator = std::fabs(s.modulatorGain) > 1e-6f;
  // Saved now because `mod` is overwritten with the result before the dry modulator is mixed in.
  if (addModulator) std::memcpy(modulatorCopy_.data(), mod, bytes);

  float* e = envelope_.data();
  for (int32_t i = 0; i < half; ++i) {
    float re = mod[2 * i], im = mod[2 * i + 1];
    if (re == 0.0f) re = 0.0001f;
    if (im == 0.0f) im = 0.0001f;
    e[i] = 0.005f * std::sqrt(re * re + im * im);
  }
  e[0] = e[1] = e[2] = 0.000001f;

  if (VocoderSmoothingWidth(s.smoothing) > 1) {
    SmoothSpectrumGrowing(e, work_.data(), nullptr, n, VocoderSmoothingWidth(s.smoothing));
    std::memcpy(e, work_.data(), static_cast<size_t>(half) * sizeof(float));
  }
  const float formant = std::pow(2.0f, s.formant / 12.0f);
  if (formant != 1.0f) {
    std::fill(work_.begin(), work_.begin() + half, 0.0f);
    StretchLinear(0, half, e, work_.data(), formant);
    std::memcpy(e, work_.data(), static_cast<size_t>(half) * sizeof(float));
  }
  if (s.shift != 0.0f) {
    // Shift 10 gives offset -5, so bin 20 takes the old bin 15 and the envelope moves up. Bins
    // without a source become 0.
    const int32_t offset = static_cast<int32_t>(-0.5f * s.shift);
    std::memcpy(work_.data(), e, static_cast<size_t>(half) * sizeof(float));
    for (int32_t i = 0; i < half; ++i) {
      const int32_t from = i + offset;
      e[i] = from >= 1 && from <= half - 1 ? work_[from] : 0.0f;
    }
  }

  const int32_t ch = channel == 1 ? 1 : 0;
  if (firstBlock_[ch]) {
    // Seeding with the current envelope makes the first smoothing step return it unchanged, so
    // nothing from an earlier run leaks in.
    std::memcpy(smoothed, e, static_cast<size_t>(half) * sizeof(float));
    for (int32_t i = 0; i < half; ++i)
      emphasis_[i] = std::pow(10.0f, 0.05f * 55.0f * static_cast<float>(i) / static_cast<float>(half));
    firstBlock_[ch] = false;
  }
  const float a = VocoderTimeSmoothing(s.smoothTime);
  // `smoothed` carries the state to the next block, so the caller must keep one such buffer per
  // channel.
  for (int32_t i = 0; i < half; ++i) smoothed[i] = e[i] = smoothed[i] * a + e[i] * (1.0f - a);

  if (s.ampSmooth > 0.0f) {
    float sum = 1.0f;
    for (int32_t i = 20; i < std::min(200, half); ++i) sum += e[i];
    const float m = sum / 90.0f;
    const float q = 0.005f * s.ampSmooth + 0.1f;
    const float r = 4.0f * q - 0.0395f - 0.05f * q;
    // Three straight pieces that meet at 0.01 and at q: slopes 0.05, 4 and 0.05, so above q the
    // level hardly grows with m. At m = 1, with q at most 1, k is 2.
    const float level = m < 0.01f ? 0.05f * m : m < q ? 4.0f * m - 0.0395f : 0.05f * m + r;
    const float k = 2.0f * level / (r + 0.05f);
    for (int32_t i = 0; i < half; ++i) e[i] *= k;
  }

  for (int32_t i = 0; i < half; ++i) {
    // The limit applies before the filter curve, so a curve above 1 can still exceed it.
    const float p = std::min(kVocoderEnvelopeLimit, emphasis_[i] * e[i]) * (filterCurve != nullptr ? filterCurve[i] : 1.0f);
    mod[2 * i] = p * carrier[2 * i];
    mod[2 * i + 1] = p * carrier[2 * i + 1];
  }
  // The envelope covers bins 0 to half - 1, so the last bin gets only the dry parts added below.
  mod[2 * half] = mod[2 * half + 1] = 0.0f;
  for (int32_t i = 0; i < n + 2; ++i) {
    float v = mod[i];
    if (std::fabs(s.carrierGain) > 1e-6f) v += s.carrierGain * carrier[i];
    if (addModulator) v += s.modulatorGain * modulatorCopy_[i];
    mod[i] = v * s.outputGain;
  }
}
