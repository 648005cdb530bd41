#pragma once
// A musical scale set: a root key, a scale type and, for each of the twelve
// semitones counted from C, whether it belongs to the scale and how much it
// weighs. Plain data; any thread.
#include <array>
#include <cstdint>

struct ScaleSet {
  int root = 0;       // 0..11, 0 = C
  int scaleType = 0;  // 0 major, 1 and 2 minor, 3 pentatonic, 4 chromatic
  std::array<uint8_t, 12> inScale{};
  std::array<float, 12> weight{};
};

// inScale and weight of every semitone from the root and the type (the
// table's weight also where the degree lies outside the scale).
void RebuildScaleSet(ScaleSet& set);
// A key toggled by hand: in the scale with weight 3, or out with weight 0.
void ToggleScaleKey(ScaleSet& set, int semitone);
