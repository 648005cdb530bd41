#include "engine/mixing/echo_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/playback/mix_kernels.h"

namespace rx {

std::mutex& EchoLock() {
  static std::mutex lock;
  return lock;
}

namespace {

// The five early-reflection taps: distance from the previous tap in
// delay/2 frames, gain (float, of 1.2 x feedback) and 16-bit gain (of
// 0.4 x feedback, /32768). The last one is written, not added.
struct Tap {
  float distance, gain;
  int32_t gain16;
};
constexpr Tap kTaps[5] = {{0.29f, 0.3f, 30000}, {0.15f, -0.25f, -25000}, {0.12f, 0.16f, 16000},
                          {0.16f, -0.09f, -9000}, {0.27f, 0.07f, 7000}};

inline int32_t Wrap(int64_t p, int32_t n) {
  p %= n;
  return static_cast<int32_t>(p < 0 ? p + n : p);
}

inline int16_t Saturate(int32_t v, uint32_t* clipped) {
  if (v > 32767 || v < -32768) {
    ++*clipped;
    return v > 0 ? 32767 : -32768;
  }
  return static_cast<int16_t>(v);
}

// Where the taps of mode 2 lie ahead of the read position, in ring samples.
void TapOffsets(const EchoSettings& e, int channels, int32_t out[5]) {
  const float half = static_cast<float>(e.delaySamples / 2);
  const int32_t frameSamples = channels == 2 ? 2 : 1;
  const bool alternate = (e.flags & kEchoCrossChannel) && channels == 2;
  int32_t at = 0;
  for (int k = 0; k < 5; ++k) {
    at += static_cast<int32_t>(kTaps[k].distance * half) * frameSamples;
    out[k] = at + (alternate && (k & 1) ? 1 : 0);
  }
}

struct EchoRun {
  int32_t samples;  // values the block runs over
  int stride;
  int32_t ring;     // ring length in samples
  int32_t read, write;
  int32_t cross;    // 1 reads the other channel
};

bool PrepareRun(const EchoSettings* e, int32_t frames, int channels, int monoBlock, int32_t sampleBytes,
                EchoRun* r) {
  if (!e || frames < 1 || e->delaySamples < 2 || !e->buffer || e->bufferBytes <= 0) return false;
  r->ring = e->bufferBytes / sampleBytes;
  if (r->ring < e->delaySamples) return false;
  r->samples = channels == 2 ? 2 * frames : frames;
  r->stride = channels == 2 || monoBlock ? 1 : 2;
  r->read = Wrap(e->readPos, r->ring);
  // The delay length counts the values of stereo frames: one channel steps
  // a value a frame, so it lags half as many values, or it would be heard
  // twice as late as set (its taps already count frames).
  const int32_t lag = channels == 2 ? e->delaySamples - 2 : e->delaySamples / 2 - 1;
  r->write = Wrap(static_cast<int64_t>(r->read) + lag, r->ring);
  r->cross = (e->flags & kEchoCrossChannel) && channels == 2 ? 1 : 0;
  return true;
}

}  // namespace

void ProcessEchoFloat(EchoSettings* echo, float* block, int32_t frames, int channels, ReverbState* reverb,
                      int monoBlock) {
  if (!block || !echo) return;
  if (echo->mode == 4) {
    EchoRun r;
    if (!PrepareRun(echo, frames, channels, monoBlock, 4, &r)) return;
    if (echo->wet != 0 || echo->dry != 32767)
      ProcessReverbFloat(reverb, echo->wet, block, r.samples, channels, monoBlock,
                         (echo->flags & kEchoDryLinked) ? -1 : echo->dry);
    return;
  }
  // The line is read under the lock its set-up swaps it under, so a delay
  // changed while the block runs never frees it under the loop. The block
  // only tries the lock: while a set-up holds it (a pointer swap) the block
  // passes as it came.
  std::unique_lock<std::mutex> lock(EchoLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  EchoRun r;
  if (!PrepareRun(echo, frames, channels, monoBlock, 4, &r)) return;
  auto* buf = static_cast<float*>(echo->buffer);
  const float wet = echo->wet / 32767.0f, fb = echo->feedback / 32767.0f;
  const float dry = ((echo->flags & kEchoDryLinked) ? 32767 - echo->wet : echo->dry) / 32767.0f;
  const int mode = echo->mode == 0 && echo->dry <= 0 ? 3 : echo->mode;
  int32_t taps[5];
  TapOffsets(*echo, channels, taps);
  const float h = 1.2f * fb;
  for (int32_t i = 0; i < r.samples; ++i) {
    float& x = block[static_cast<int64_t>(i) * r.stride];
    const int32_t from = r.cross ? Wrap(r.read + 1, r.ring) : r.read;
    switch (mode) {
      case 0:
        buf[r.write] = x;
        x = wet * fb * buf[from] + dry * x;
        break;
      case 1: {
        const float d = fb * buf[from];
        buf[r.write] = d + x;
        x = wet * d + dry * x;
        break;
      }
      case 2: {
        const float d = fb * buf[from];
        const float s = d + x;
        for (int k = 0; k < 4; ++k) buf[Wrap(static_cast<int64_t>(r.read) + taps[k], r.ring)] += s * kTaps[k].gain * h;
        buf[Wrap(static_cast<int64_t>(r.read) + taps[4], r.ring)] = s * kTaps[4].gain * h;
        x = wet * d + dry * x;
        break;
      }
      default:  // 3
        buf[r.write] = x;
        x = fb * buf[from];
        break;
    }
    if (++r.read == r.ring) r.read = 0;
    if (++r.write == r.ring) r.write = 0;
  }
  echo->readPos = r.read;
}

void ProcessEcho16(EchoSettings* echo, int16_t* block, int32_t frames, int channels, ReverbState* reverb,
                   int monoBlock) {
  if (!block || !echo) return;
  if (echo->mode == 4) {
    EchoRun r;
    if (!PrepareRun(echo, frames, channels, monoBlock, 2, &r)) return;
    if (echo->wet != 0 || echo->dry != 32767)
      ProcessReverb16(reverb, echo->wet, block, r.samples, channels, monoBlock,
                      (echo->flags & kEchoDryLinked) ? -1 : echo->dry);
    return;
  }
  // The line is read under the lock its set-up swaps it under, so a delay
  // changed while the block runs never frees it under the loop. The block
  // only tries the lock: while a set-up holds it (a pointer swap) the block
  // passes as it came.
  std::unique_lock<std::mutex> lock(EchoLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  EchoRun r;
  if (!PrepareRun(echo, frames, channels, monoBlock, 2, &r)) return;
  auto* buf = static_cast<int16_t*>(echo->buffer);
  const int32_t wet = echo->wet, fb = echo->feedback;
  const int32_t dry = (echo->flags & kEchoDryLinked) ? 32767 - echo->wet : echo->dry;
  const int mode = echo->mode == 0 && echo->dry <= 0 ? 3 : echo->mode;
  int32_t taps[5];
  TapOffsets(*echo, channels, taps);
  const int32_t h = static_cast<int32_t>(0.4f * static_cast<float>(fb));
  uint32_t clipped = 0;
  for (int32_t i = 0; i < r.samples; ++i) {
    int16_t& x = block[static_cast<int64_t>(i) * r.stride];
    const int32_t from = r.cross ? Wrap(r.read + 1, r.ring) : r.read;
    const int32_t in = x;
    switch (mode) {
      case 0:
        buf[r.write] = x;
        x = Saturate(((((fb * buf[from]) >> 15) * wet) >> 15) + ((dry * in) >> 15), &clipped);
        break;
      case 1: {
        const int32_t d = (fb * buf[from]) >> 15;
        buf[r.write] = Saturate(d + in, &clipped);
        x = Saturate(((wet * d) >> 15) + ((dry * in) >> 15), &clipped);
        break;
      }
      case 2: {
        const int32_t d = (fb * buf[from]) >> 15;
        const int32_t s = d + in;
        for (int k = 0; k < 4; ++k) {
          int16_t& t = buf[Wrap(static_cast<int64_t>(r.read) + taps[k], r.ring)];
          t = Saturate(t + static_cast<int32_t>((static_cast<int64_t>(s) * kTaps[k].gain16 * h) >> 30), &clipped);
        }
        buf[Wrap(static_cast<int64_t>(r.read) + taps[4], r.ring)] =
            Saturate(static_cast<int32_t>((static_cast<int64_t>(s) * kTaps[4].gain16 * h) >> 30), &clipped);
        x = Saturate(((wet * d) >> 15) + ((dry * in) >> 15), &clipped);
        break;
      }
      default:  // 3
        buf[r.write] = x;
        x = static_cast<int16_t>((fb * buf[from]) >> 15);
        break;
    }
    if (++r.read == r.ring) r.read = 0;
    if (++r.write == r.ring) r.write = 0;
  }
  echo->readPos = r.read;
  AddClipCounts(clipped, 0);
}

namespace {

// The reverb's 16 lines lie one after the other in its buffer.
struct Lines {
  float* at[16];
  bool valid;
};

Lines LayLines(ReverbState* rv) {
  Lines l{};
  int64_t start = 0;
  for (int j = 0; j < 16; ++j) {
    if (rv->lengths[j] <= 0) return l;
    l.at[j] = rv->buffer + start;
    start += rv->lengths[j];
  }
  l.valid = start <= rv->bufferLength;
  return l;
}

// A buffer that has rung out is cleared, so that no denormal tail lingers.
void ClearIfSilent(ReverbState* rv) {
  const int32_t step = rv->bufferLength / 128 + 1;
  float sum = 0.0f;
  for (int32_t k = 0; k <= 128; ++k) {
    const int64_t at = static_cast<int64_t>(k) * step;
    if (at >= rv->bufferLength) break;
    sum += std::fabs(rv->buffer[at]);
  }
  if (sum < 0.00001f) {
    std::memset(rv->buffer, 0, static_cast<size_t>(rv->bufferLength) * sizeof(float));
    std::memset(rv->lowPass, 0, sizeof rv->lowPass);
  }
}

// One side: six combs, then two all-passes; returns the side's sum.
float RunSide(ReverbState* rv, const Lines& l, int firstComb, int firstAllPass, float x) {
  const float damping = rv->damping;
  float sum = 0.0f;
  for (int j = firstComb; j < firstComb + 6; ++j) {
    float& cell = l.at[j][rv->positions[j]];
    const float o = cell;
    float& state = rv->lowPass[j];
    state = (1.0f - damping) * state + damping * o;
    cell = x - state * rv->combFeedback[j];
    sum += o;
  }
  sum *= 1.0f / 6.0f;
  for (int j = firstAllPass; j < firstAllPass + 2; ++j) {
    float& cell = l.at[j][rv->positions[j]];
    const float o = cell;
    cell = (sum + o) * rv->allPassGain;
    sum = o - sum;
  }
  return sum;
}

template <class T>
void RunReverb(ReverbState* rv, int32_t wetWord, T* block, int32_t samples, int channels, int monoBlock,
               int32_t dryWord) {
  if (!rv || !rv->buffer || rv->bufferLength <= 0 || !block || samples <= 0) return;
  // As the echo's line: a block that finds the hall being set up passes.
  std::unique_lock<std::mutex> lock(EchoLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  const Lines lines = LayLines(rv);
  if (!lines.valid) return;
  ClearIfSilent(rv);
  const float wet = wetWord / 32767.0f;
  rv->dryShare = 1.0f - wet;
  const float dry = dryWord < 0 ? 1.0f - wet : dryWord / 32767.0f;
  const float cross = rv->crossMix;
  const bool stereo = channels == 2;
  const int32_t frames = stereo ? samples / 2 : samples;
  const int stride = stereo ? 2 : (monoBlock ? 1 : 2);
  uint32_t clipLeft = 0, clipRight = 0;
  for (int32_t i = 0; i < frames; ++i) {
    for (int j = 0; j < 16; ++j)
      if (++rv->positions[j] >= rv->lengths[j]) rv->positions[j] = 0;
    T* f = block + static_cast<int64_t>(i) * stride;
    const float xl = static_cast<float>(f[0]);
    const float sumL = RunSide(rv, lines, 0, 12, xl);
    if (!stereo) {
      const float y = dry * xl + wet * sumL;
      if constexpr (sizeof(T) == sizeof(float)) {
        f[0] = y;
      } else {
        f[0] = Saturate(static_cast<int32_t>(std::clamp(y, -65536.0f, 65536.0f)), &clipLeft);
      }
      continue;
    }
    const float xr = static_cast<float>(f[1]);
    const float sumR = RunSide(rv, lines, 6, 14, xr);
    const float yl = wet * (sumR * (1.0f - cross) + cross * sumL) + dry * xl;
    const float yr = wet * (sumL * (1.0f - cross) + cross * sumR) + dry * xr;
    if constexpr (sizeof(T) == sizeof(float)) {
      f[0] = yl;
      f[1] = yr;
    } else {
      f[0] = Saturate(static_cast<int32_t>(std::clamp(yl, -65536.0f, 65536.0f)), &clipLeft);
      f[1] = Saturate(static_cast<int32_t>(std::clamp(yr, -65536.0f, 65536.0f)), &clipRight);
    }
  }
  if constexpr (sizeof(T) != sizeof(float)) AddClipCounts(0, clipRight);
}

}  // namespace

void ProcessReverbFloat(ReverbState* reverb, int32_t wet, float* block, int32_t samples, int channels,
                        int monoBlock, int32_t dry) {
  RunReverb(reverb, wet, block, samples, channels, monoBlock, dry);
}

void ProcessReverb16(ReverbState* reverb, int32_t wet, int16_t* block, int32_t samples, int channels,
                     int monoBlock, int32_t dry) {
  RunReverb(reverb, wet, block, samples, channels, monoBlock, dry);
}

}  // namespace rx
