#pragma once
// A curve as the curve window holds it: one point per plot column, the
// pixel row of the curve there and what the column holds. Plain data.
#include <cstdint>

struct FreehandPoint {
  float row = 0;
  uint8_t flags = 0;
};

// No value, and drawing and erasing leave the column alone.
inline constexpr uint8_t kPointProtected = 0x01;
// No value: the user erased it.
inline constexpr uint8_t kPointErased = 0x02;
inline constexpr uint8_t kPointEmpty = 0x04;
inline constexpr uint8_t kPointSelected = 0x08;
// The row came from an owner value or the user's stroke, not from filling
// between two of them.
inline constexpr uint8_t kPointValued = 0x10;
inline constexpr uint8_t kPointNoValue = kPointProtected | kPointErased | kPointEmpty;

// The owner's markers of a missing value: the first for a protected column,
// the second for an erased or empty one.
inline constexpr float kMissingProtected = 1000000.0f;
inline constexpr float kMissingErased = 1000001.0f;
[[nodiscard]] inline bool IsMissingMarker(float v) { return v == kMissingProtected || v == kMissingErased; }
