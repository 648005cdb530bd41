#include "effects/simple/mix_echo_buffers.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "engine/core/records.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/dither.h"

namespace rx {

namespace {

// Comb and all-pass lengths at 44.1 kHz and room size 20; the right side's
// lines are a little longer so the two sides do not ring alike.
constexpr int32_t kCombLengths[6] = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr int32_t kAllPassLengths[2] = {556, 441};
constexpr int32_t kStereoSpread = 23;

void ReleaseLocked(EchoSettings* echo, ReverbState* reverb) {
  if (echo) {
    delete[] static_cast<uint8_t*>(echo->buffer);
    echo->buffer = nullptr;
    echo->bufferBytes = 0;
    echo->readPos = 0;
  }
  if (reverb) {
    delete[] reverb->buffer;
    reverb->buffer = nullptr;
    reverb->bufferLength = 0;
    std::fill(std::begin(reverb->lowPass), std::end(reverb->lowPass), 0.0f);
    std::fill(std::begin(reverb->positions), std::end(reverb->positions), 0);
  }
}

}  // namespace

void InitReverbState(ReverbState* reverb) {
  if (!reverb) return;
  *reverb = ReverbState{};
  reverb->roomSize = 20.0f;
  reverb->decayMs = 1500.0f;
  reverb->damping = 0.75f;
}

int SetupEchoBuffers(ProjektInfo* project, EchoSettings* echo, ReverbState* reverb, float, int) {
  const int32_t rate = project && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int32_t sampleBytes = EngineSampleFormat() == kEngineFloat ? 4 : 2;
  // Everything is sized and allocated before the lock is taken, so a block
  // waits only for the pointer swap.
  uint8_t* ring = nullptr;
  int32_t delaySamples = 0;
  if (echo) {
    const double frames = std::clamp(static_cast<double>(echo->delayMs) * rate / 1000.0, 1.0, 60.0 * rate);
    delaySamples = std::max(2, 2 * static_cast<int32_t>(frames));
    ring = new (std::nothrow) uint8_t[static_cast<size_t>(delaySamples) * sampleBytes]();
  }
  float* lines = nullptr;
  int32_t lengths[16] = {};
  int32_t total = 0;
  float feedback[12] = {};
  if (reverb) {
    const float room = reverb->roomSize > 0.0f ? std::clamp(reverb->roomSize / 20.0f, 0.25f, 4.0f) : 1.0f;
    const double scale = room * rate / 44100.0;
    for (int j = 0; j < 16; ++j) {
      const int32_t base = j < 12 ? kCombLengths[j % 6] : kAllPassLengths[(j - 12) % 2];
      const bool right = (j >= 6 && j < 12) || j >= 14;
      lengths[j] = std::max(2, static_cast<int32_t>((base + (right ? kStereoSpread : 0)) * scale));
      total += lengths[j];
    }
    // Each comb falls by 60 dB over the decay time.
    const double decaySeconds = std::max(0.1, static_cast<double>(reverb->decayMs) / 1000.0);
    for (int j = 0; j < 12; ++j)
      feedback[j] = static_cast<float>(std::pow(10.0, -3.0 * lengths[j] / (rate * decaySeconds)));
    lines = new (std::nothrow) float[static_cast<size_t>(total)]();
  }
  std::lock_guard<std::mutex> lock(EchoLock());
  ReleaseLocked(echo, reverb);
  if ((echo && !ring) || (reverb && !lines)) {
    delete[] ring;
    delete[] lines;
    return 0;
  }
  if (echo) {
    echo->buffer = ring;
    echo->bufferBytes = delaySamples * sampleBytes;
    echo->delaySamples = delaySamples;
  }
  if (reverb) {
    std::copy(std::begin(lengths), std::end(lengths), reverb->lengths);
    std::copy(std::begin(feedback), std::end(feedback), reverb->combFeedback);
    reverb->buffer = lines;
    reverb->bufferLength = total;
    if (reverb->damping <= 0.0f || reverb->damping >= 1.0f) reverb->damping = 0.75f;
    reverb->allPassGain = 0.5f;
    reverb->crossMix = 0.3f;
  }
  return 1;
}

void FreeEchoBuffers(EchoSettings* echo, ReverbState* reverb) {
  std::lock_guard<std::mutex> lock(EchoLock());
  ReleaseLocked(echo, reverb);
}

}  // namespace rx
