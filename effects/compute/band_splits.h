#pragma once
// The band display of the multiband dynamics in the rack: two drag handles
// at pixel positions 40..166 stand for the two split frequencies on a
// logarithmic scale from 30 Hz to 8000 Hz (126 pixels for the ratio
// 8000 / 30). Pure arithmetic, any thread.

inline constexpr int kSplitFirstPosition = 40;   // 30 Hz
inline constexpr int kSplitLastPosition = 166;   // 8000 Hz
inline constexpr int kSplitMinimumGap = 40;      // pixels between the two handles
inline constexpr double kSplitLowestHz = 30.0;
inline constexpr double kSplitHighestHz = 8000.0;

// 30 Hz below the first position, 8000 Hz above the last.
[[nodiscard]] double SplitPositionToFrequency(int position);
// The integer part of the scale position; 40 below 30 Hz, 166 above
// 8000 Hz (a NaN counts as below).
[[nodiscard]] int SplitFrequencyToPosition(double hz);

struct SplitPositions {
  int low = kSplitFirstPosition;   // s1, the lower split
  int high = kSplitLastPosition;   // s2, the upper split
};
enum class SplitHandle { kLow, kHigh };

// Holds both splits inside 40..166 and at least 40 pixels apart after
// `moved` was dragged: the dragged handle stops (the low one at 126, the
// high one at 80) and pushes the other ahead of it.
[[nodiscard]] SplitPositions ClampSplits(SplitPositions s, SplitHandle moved);
