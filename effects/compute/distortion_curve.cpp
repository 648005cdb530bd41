/*
 * Builds the distortion table and counts its holders in the four bytes behind the last value, so
 * values and count live and die in one block of memory. Filling an existing table leaves its count
 * alone; just a new one starts at 1. The count is a plain integer with no lock. Installing copies
 * the current dynamics environment, sets the two table hooks and writes it back, so the other
 * entries survive.
 */
#include "effects/compute/distortion_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/compute/dynamics_state.h"
#include "engine/core/memory.h"

namespace rx {

namespace {

constexpr int64_t kTableBytes = kDistortionCurveSize * 2 + 4;

// The reference count behind the values.
int32_t* Count(void* table) {
  return reinterpret_cast<int32_t*>(static_cast<uint8_t*>(table) + kDistortionCurveSize * 2);
}

// The clamp comes before the cast because converting an out-of-range float to int16_t is
// undefined.
int16_t Clipped(float v) { return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f)); }

void Fill(int16_t* values, int32_t amount, int32_t levelDb) {
  if (amount > 0) {
    const float c = std::pow(10.0f, static_cast<float>(amount) / 100.0f);
    const float top = 32768.0f * std::pow(10.0f, static_cast<float>(levelDb) / 20.0f);
    // The straight part reaches the level here: amount 50 and -6 dB give c = 3.16, top = 16423 and
    // a knee near 5193.
    float knee = top / c;
    if (knee > 32767.0f || knee < 0.0f) knee = 32767.0f;
    const float a = static_cast<float>(amount) / 100.0f;
    const float b = static_cast<float>(100 - amount) / 100.0f;
    const auto kneeIndex = static_cast<int32_t>(knee);
    for (int32_t i = 0; i < kneeIndex; ++i) values[i] = Clipped(static_cast<float>(i) * c);
    for (int32_t i = kneeIndex; i < kDistortionCurveSize; ++i) {
      const float x = static_cast<float>(i) - knee;
      // At the knee x is 0 and sqrt(0.01) - 0.1 cancels, so this part starts at the level where
      // the line ends.
      values[i] = Clipped(top + b * x + a * 32700.0f * (std::sqrt(x / (32768.0f - knee) + 0.01f) - 0.1f));
    }
    return;
  }
  const float an = static_cast<float>(-amount) / 100.0f;
  const float bn = static_cast<float>(100 + amount) / 100.0f;
  for (int32_t i = 0; i < kDistortionCurveSize; ++i) {
    const float x = static_cast<float>(i) / 32768.0f;
    values[i] = Clipped(an * x * x * 32768.0f + bn * static_cast<float>(i));
  }
}

}  // namespace

void* BuildDistortionCurve(int32_t amount, int32_t levelDb, void* table) {
  if (amount == 0) {
    // This drops one reference, so a table with other holders stays alive.
    ReleaseDistortionCurve(table);
    return nullptr;
  }
  if (table == nullptr) {
    table = MyGlobalAllocMemPtr(kTableBytes, mem::kDistortion);
    if (table == nullptr) return nullptr;
    *Count(table) = 1;
  }
  Fill(static_cast<int16_t*>(table), amount, levelDb);
  return table;
}

void AddDistortionCurveRef(void* table) {
  if (table != nullptr) ++*Count(table);
}

void ReleaseDistortionCurve(void* table) {
  if (table == nullptr) return;
  if (--*Count(table) <= 0) MyGlobalFreeMemPtr(table, kTableBytes, mem::kDistortion);
}

int32_t DistortionCurveReferences(const void* table) {
  return table != nullptr ? *Count(const_cast<void*>(table)) : 0;
}

void InstallDistortionCurveBuilder() {
  DynamicsEnvironment env = CurrentDynamicsEnvironment();
  env.buildDistortionCurve = &BuildDistortionCurve;
  env.addDistortionCurveRef = &AddDistortionCurveRef;
  SetDynamicsEnvironment(env);
}

}  // namespace rx
