#pragma once
// The four settings sets of the automatic track-marker recognition, one per
// kind of source (0 vinyl, 1 tape, 2 CD/DVD, 3 internet). The program
// settings keep the table; the pause search reads it. User-interface thread.
#include <cstdint>

namespace rx {

inline constexpr int kTrackRecognitionSources = 4;

struct TrackRecognitionSettings {
  int32_t breakThresholdDb[4] = {-30, -34, -40, -34};  // measured anew per object, not stored
  int32_t minPauseMs[4] = {1500, 1500, 1200, 1500};
  float thresholdFactor[4] = {2.5f, 2.5f, 2.5f, 2.5f};
  int32_t maxBreakLevelDb[4] = {-24, -28, -38, -28};  // stored as "CursorMinTresholdInDB%d"
  int32_t minBreakLevelDb[4] = {-42, -42, -50, -42};  // stored as "CursorMaxTresholdInDB%d"
  int32_t minTrackMs[4] = {20000, 20000, 20000, 20000};
  int32_t minSideMs[4] = {900000, 900000, 900000, 900000};
  int32_t recogniseSides[4] = {1, 1, 0, 0};
};

// The built-in values for one source (0..3), or for all four with -1;
// another number changes nothing.
void ResetTrackRecognitionSettings(TrackRecognitionSettings& table, int source);

}  // namespace rx
