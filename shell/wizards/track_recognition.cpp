/*
 * Copies default-constructed values over a caller's table, index by index, so one source can be
 * reset while the others keep their settings.
 */
#include "shell/wizards/track_recognition.h"

namespace rx {

void ResetTrackRecognitionSettings(TrackRecognitionSettings& table, int source) {
  // Filled by the struct's member initialisers, so a default changed there is what gets restored
  // here.
  static const TrackRecognitionSettings kBuiltIn;
  if (source < -1 || source >= kTrackRecognitionSources) return;
  for (int n = 0; n < kTrackRecognitionSources; ++n) {
    if (source != -1 && n != source) continue;
    table.breakThresholdDb[n] = kBuiltIn.breakThresholdDb[n];
    table.minPauseMs[n] = kBuiltIn.minPauseMs[n];
    table.thresholdFactor[n] = kBuiltIn.thresholdFactor[n];
    table.maxBreakLevelDb[n] = kBuiltIn.maxBreakLevelDb[n];
    table.minBreakLevelDb[n] = kBuiltIn.minBreakLevelDb[n];
    table.minTrackMs[n] = kBuiltIn.minTrackMs[n];
    table.minSideMs[n] = kBuiltIn.minSideMs[n];
    table.recogniseSides[n] = kBuiltIn.recogniseSides[n];
  }
}

}  // namespace rx
