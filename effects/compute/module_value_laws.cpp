#include "effects/compute/module_value_laws.h"

#include <algorithm>
#include <cmath>

float StrengthReadout(int position) { return static_cast<float>(position * 0.41666666 + 0.1); }

int PeakDifferencePosition(float left, float right) {
  const float v = std::max(left, right);
  // In float, as the effect hands the value over: a difference of 0.01
  // then lands on 120 exactly rather than just below it.
  const float level = v > 0.0f ? 20.0f * std::log10(v) : -80.0f;
  // Louder than full scale or quieter than -80 dB would run off the bar.
  return static_cast<int>(std::clamp((level + 80.0f) * 3.0f, 0.0f, 240.0f));
}

float ToggledRemovedHiss(float current) { return current > 0.1f ? 0.0f : 1.0f; }

double FollowLinkedVolume(double leadBefore, double leadAfter, double otherBefore, double otherMin,
                          double otherMax) {
  const double moved = otherBefore + (leadAfter - leadBefore);
  return otherMin <= otherMax ? std::clamp(moved, otherMin, otherMax) : moved;
}

unsigned VolumeReadoutDecimals(double db) { return db > -99.95 ? 1u : 0u; }

int32_t ClipMarkLevel(float db) { return static_cast<int32_t>(std::pow(10.0, double(db) / 20.0) * 32768.0); }
