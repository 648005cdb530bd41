#include "effects/simple/mix_echo_buffers.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <mutex>
#include <new>

#include "engine/core/records.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/dither.h"

namespace rx {

namespace {

// The combs' lengths in 1/37 of the room size beyond it: the left combs
// 0..29, the right ones 37..43 and 2..17, so the two sides do not ring alike.
constexpr int kCombPrimes[12] = {0, 5, 11, 13, 23, 29, 37, 43, 2, 3, 7, 17};

// Both detach their memory under the echo lock and hand it back for the
// caller to free after the lock: a block that tries the lock meanwhile is
// kept out only for the pointer swap.
uint8_t* DetachRing(EchoSettings* echo) {
  auto* old = static_cast<uint8_t*>(echo->buffer);
  echo->buffer = nullptr;
  echo->bufferBytes = 0;
  echo->readPos = 0;
  return old;
}

float* DetachHall(ReverbState* reverb) {
  float* old = reverb->buffer;
  reverb->buffer = nullptr;
  reverb->bufferLength = 0;
  std::fill(std::begin(reverb->lowPass), std::end(reverb->lowPass), 0.0f);
  std::fill(std::begin(reverb->positions), std::end(reverb->positions), 0);
  return old;
}

}  // namespace

void InitReverbState(ReverbState* reverb) {
  if (!reverb) return;
  *reverb = ReverbState{};
  reverb->roomSize = 20.0f;
  reverb->decayMs = 1500.0f;
  reverb->dryShare = 30.0f;
  reverb->crossMix = 0.8f;
  reverb->damping = 0.75f;
}

void DesignEchoHall(int32_t rate, ReverbState* reverb, int32_t lengths[16], float gains[12]) {
  if (!(reverb->decayMs >= 20.0f)) reverb->decayMs = 20.0f;
  if (reverb->decayMs > 10000.0f) reverb->decayMs = 10000.0f;
  if (reverb->roomSize > 50.0f) reverb->roomSize = 50.0f;
  if (!(reverb->roomSize > 0.0f)) reverb->roomSize = 1.0f;
  const double r = reverb->roomSize * 0.001 * rate;
  for (int i = 0; i < 12; ++i) lengths[i] = static_cast<int32_t>(r * (1.0 + kCombPrimes[i] / 37.0));
  for (int i = 12; i < 16; ++i) lengths[i] = static_cast<int32_t>(0.7 * r);
  // Each comb falls by 60 dB over the reverb time.
  const double T = reverb->decayMs * 0.001;
  for (int i = 0; i < 12; ++i) gains[i] = static_cast<float>(std::pow(10.0, -3.0 * lengths[i] / (T * rate)));
}

int32_t EchoDelayLength(int32_t rate, float delayMs) {
  const double v = static_cast<double>(rate) * delayMs * 2 * 0.001 + 0.1;
  // A delay no control gives (negative, not a number, or longer than a
  // minute) is held; the bound also keeps the length a 32-bit count at any
  // rate a damaged header may claim.
  if (!(v > 0.0)) return 0;
  const double longest = std::min(120.0 * rate, static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(std::min(v, longest));
}

int SetupEchoBuffers(ProjektInfo* project, EchoSettings* echo, ReverbState* reverb, float feedbackFraction,
                     int use) {
  const int32_t rate = project && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  int result = 1;
  if (echo) {
    if (!std::isfinite(feedbackFraction)) feedbackFraction = 0.0f;
    echo->feedback = static_cast<int32_t>(std::clamp(feedbackFraction, -1.0f, 1.0f) * 32767.0f + 0.5f);
    echo->delaySamples = EchoDelayLength(rate, echo->delayMs);
    int64_t bytes = 0;
    if (echo->feedback != 0) {
      if (use == 0)
        bytes = EngineSampleFormat() == kEngineFloat ? 4 * int64_t{echo->delaySamples}
                                                      : 2 * int64_t{echo->delaySamples};
      else if (use == 1)
        bytes = 4 * int64_t{echo->delaySamples};
      else
        bytes = use;
    }
    // A decay of 0 has no echo: the ring goes and every mode passes. The
    // same size keeps the running ring (and its position).
    if (bytes != echo->bufferBytes || !echo->buffer) {
      uint8_t* ring = bytes > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]() : nullptr;
      uint8_t* old = nullptr;
      {
        std::lock_guard<std::mutex> lock(EchoLock());
        old = DetachRing(echo);
        if (ring) {
          echo->buffer = ring;
          echo->bufferBytes = static_cast<int32_t>(bytes);
        } else if (bytes > 0) {
          echo->feedback = 0;
          result = 0;
        }
      }
      delete[] old;
    }
  }
  if (reverb) {
    // Everything is sized and allocated before the lock is taken, so a block
    // waits only for the pointer swap.
    int32_t lengths[16];
    float gains[12];
    DesignEchoHall(rate, reverb, lengths, gains);
    int64_t total = 0;
    for (int32_t len : lengths) total += len;
    float* lines = total > 0 ? new (std::nothrow) float[static_cast<size_t>(total)]() : nullptr;
    float* old = nullptr;
    {
      std::lock_guard<std::mutex> lock(EchoLock());
      old = DetachHall(reverb);
      std::copy(lengths, lengths + 16, reverb->lengths);
      std::copy(gains, gains + 12, reverb->combFeedback);
      reverb->allPassGain = static_cast<float>(1.0 / std::sqrt(2.0));
      reverb->crossMix = 0.8f;
      if (reverb->damping <= 0.0f || reverb->damping > 1.0f) reverb->damping = 0.75f;
      if (lines) {
        reverb->buffer = lines;
        reverb->bufferLength = static_cast<int32_t>(total);
      } else if (total > 0) {
        result = 0;
      }
    }
    delete[] old;
  }
  return result;
}

void FreeEchoBuffers(EchoSettings* echo, ReverbState* reverb) {
  uint8_t* ring = nullptr;
  float* hall = nullptr;
  {
    std::lock_guard<std::mutex> lock(EchoLock());
    if (echo) ring = DetachRing(echo);
    if (reverb) hall = DetachHall(reverb);
  }
  delete[] ring;
  delete[] hall;
}

}  // namespace rx
