#pragma once
// The two level meters of the record window: 20 segments from bottom to
// top with fixed thresholds (16-bit levels) in four colour zones, the
// peak ballistics of the track meters, and the one-line level verdict with
// its hysteresis. The drawing lives with the window; here are the records
// and the rules. User-interface thread (the unit's peaks are read as
// single words, as the record worker writes them).
#include <cstdint>

#include "engine/core/meter_records.h"

namespace rx {

struct RecordUnit;

inline constexpr int kRecordMeterSegments = 20;
// Level verdicts (the window's LevelState).
inline constexpr int kVerdictNone = 0;
inline constexpr int kVerdictTooLow = 1;
inline constexpr int kVerdictOptimal = 2;
inline constexpr int kVerdictTooHigh = 3;
inline constexpr int kVerdictRedraw = -1;
// Segment state bits as drawn.
inline constexpr uint32_t kSegmentDrawnLit = 0x4;
inline constexpr uint32_t kSegmentDrawnUnlit = 0x8;

// Meter 0 the left, meter 1 the right channel; they live for the program.
PeakMeter* RecordMeter(int index);

// Places the 20 segments (flags 2 = shown); the colours and thresholds of
// the table.
void LayoutRecordMeter(PeakMeter* meter, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t flags);
[[nodiscard]] int32_t RecordMeterThreshold(int segment);
// Due lit: the peak reaches the threshold, or the threshold is the hold.
[[nodiscard]] bool RecordSegmentDueLit(const PeakMeter* meter, int segment);
// Both meters take the unit's current peaks at `time` (ms).
void UpdateRecordMeterLevels(const RecordUnit* unit, int32_t time);
// The meter's level back to 0 (and its hold with clearHold); the fall
// factor follows the buffer size.
void ResetRecordMeterLevel(PeakMeter* meter, bool clearHold, int bufferBytes);

// The verdict of a level after `last`: above 29000 too high; above 1000,
// or above 500 after an optimal verdict, optimal; else too low.
[[nodiscard]] int RecordLevelVerdict(int32_t level, int last);
// String-table text and background colour (0x00BBGGRR) of a verdict.
inline constexpr int kTextLevelTooHigh = 98;
inline constexpr int kTextLevelOptimal = 99;
inline constexpr int kTextLevelTooLow = 100;
[[nodiscard]] int RecordVerdictText(int verdict);
[[nodiscard]] uint32_t RecordVerdictColour(int verdict);

}  // namespace rx
