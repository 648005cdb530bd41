/*
 * Fills a scale set from its root and type by looking up each semitone's degree above the root. A
 * rebuild overwrites all twelve entries, so keys toggled by hand last only until the next one.
 */
#include "effects/resample/scale_set.h"

namespace {

constexpr float kMajor[12] = {10, 0, 3, 0, 5, 3, 0, 6, 0, 3, 0, 4};
constexpr float kMinor[12] = {10, 0, 3, 5, 0, 3, 0, 6, 0, 3, 4, 0};
// Degree bits of each type (bit d: degree d above the root is in the scale).
constexpr uint16_t kDegrees[5] = {
    (1 << 0) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 11),
    (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 8) | (1 << 10),
    (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 8) | (1 << 11),
    (1 << 0) | (1 << 2) | (1 << 5) | (1 << 7) | (1 << 9),
    0xFFF,
};

}  // namespace

void RebuildScaleSet(ScaleSet& set) {
  // A root or type out of range counts as 0.
  const int root = set.root >= 0 && set.root < 12 ? set.root : 0;
  const int type = set.scaleType >= 0 && set.scaleType < 5 ? set.scaleType : 0;
  for (int s = 0; s < 12; ++s) {
    // Adding 12 keeps the remainder positive: semitone 0 with root 9 gives degree 3.
    const int d = (s - root + 12) % 12;
    set.inScale[s] = (kDegrees[type] >> d) & 1;
    set.weight[s] = type == 4 ? 3.0f : type == 0 ? kMajor[d] : kMinor[d];
  }
}

void ToggleScaleKey(ScaleSet& set, int semitone) {
  if (semitone < 0 || semitone >= 12) return;
  const bool on = set.inScale[semitone] == 0;
  set.inScale[semitone] = on ? 1 : 0;
  set.weight[semitone] = on ? 3.0f : 0.0f;
}
