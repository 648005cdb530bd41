/*
 * Turns the user's dynamics settings into the lengths, levels and slopes of a record, and keeps
 * one program-wide set of callbacks behind a mutex. The set-up takes a copy of the callbacks and
 * calls them with the lock released, so a callback may itself use the environment. Setting the
 * environment replaces it whole, so changing one entry starts from a copy of the current one.
 */
#include "effects/compute/dynamics_state.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::mutex g_envMutex;
DynamicsEnvironment g_env;

}  // namespace

DynamicsEnvironment CurrentDynamicsEnvironment() {
  std::lock_guard<std::mutex> lock(g_envMutex);
  return g_env;
}

void SetDynamicsEnvironment(const DynamicsEnvironment& environment) {
  std::lock_guard<std::mutex> lock(g_envMutex);
  g_env = environment;
}

void SetupDynamicsState(DynamicsState* s, int32_t channels, int32_t sampleRate, uint8_t keepRunning) {
  if (s == nullptr) return;
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  if (channels < 1) channels = 2;
  if (sampleRate < 1) {
    const int32_t r = env.playbackSampleRate != nullptr ? env.playbackSampleRate() : 0;
    sampleRate = r > 0 ? r : 44100;
  }
  if (s->Distortion != 0 && env.buildDistortionCurve != nullptr)
    s->distortionTable = env.buildDistortionCurve(s->Distortion, s->DistDB, s->distortionTable);
  const bool playing = env.isPlaybackRunning != nullptr && env.isPlaybackRunning();
  // Running values restart just when nothing plays and the caller does not ask to keep them, so a
  // change during playback causes no jump in gain.
  if (!playing && keepRunning == 0) {
    s->running[0] = s->running[1] = s->running[2] = 0.0f;
    s->currentGain = 1.0f;
    s->runningWord = 0.0f;
  }
  const float full = env.processesInFloat != nullptr && env.processesInFloat() ? 1.0f : 32767.0f;
  // Stereo at 44100 gives 88.2 per ms, so an attack of 10 ms is 882 interleaved samples.
  const float perMs = static_cast<float>(sampleRate) * static_cast<float>(channels) * 0.001f;
  s->attackLength = s->Attack * perMs;
  s->releaseLength = s->Release * perMs;
  s->holdLength = s->holdCounter = static_cast<int32_t>(std::min(s->attackLength, s->releaseLength));
  s->thresholdLevel = static_cast<float>(std::pow(10.0, s->Threshold * 0.05)) * full;
  const float t = s->thresholdLevel / full;
  const float ratio = s->Ratio != 0.0f ? s->Ratio : 1.0f;  // a ratio of 0 would divide by zero
  switch (s->Type) {
    case 1: s->slopeA = ratio; s->kneeB = t; s->kneeC = t / ratio; break;
    // With a ratio of 4 and t = 0.1, slopeA is 0.25, kneeB 0.025 and kneeC 0.1.
    case 2: s->slopeA = 1.0f / ratio; s->kneeB = t / ratio; s->kneeC = t; break;
    case 3: case 7: s->slopeA = 1.0f; s->kneeB = s->kneeC = t; break;
    case 4: case 6: s->slopeA = s->kneeB = s->kneeC = 1.0f; break;
    case 5:
      s->slopeA = 1.0f;
      s->kneeB = s->kneeC = t;
      s->limitFactor = 1.0f / static_cast<float>(std::pow(10.0, (s->Threshold + 0.1) * 0.05));
      break;
    default: break;
  }
  // The extra 0.00001 keeps the divisor above 0 when kneeC is 1, as in types 4 and 6.
  s->mixK = (1.0f - s->kneeB) / (1.00001f - s->kneeC);
  s->mixComplement = 1.0f - s->mixK;
  s->gateLevel = static_cast<float>(std::pow(10.0, s->Gate * 0.05)) * full;
}
