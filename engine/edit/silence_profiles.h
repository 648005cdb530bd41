#pragma once
// The silence detection profiles: how the markers-on-silence detection and
// the wizards tell pauses from sound. A program-wide table, indexed by the
// current profile number; the wizards' level analysis writes the threshold
// of the current one from the recording's noise floor. User-interface
// thread.
#include <vector>

namespace rx {

struct SilenceProfile {
  int thresholdDb = -40;           // silence threshold, written by the level analysis
  int minimumPauseMs = 2000;       // a pause at least this long ends a track
  int minimumMarkerDistanceMs = 10000;  // at 44,100 Hz
  int trackLengthMs = 120000;      // at 44,100 Hz
  double levelFactor = 2.0;        // noise floor x factor = threshold
  int lowestThresholdDb = -70;
  int highestThresholdDb = -25;
};

// The table (never empty) and the current profile.
std::vector<SilenceProfile>& GetSilenceProfiles();
int& CurrentSilenceProfileIndex();
// The current profile; the first when the index is out of range.
SilenceProfile& CurrentSilenceProfile();

}  // namespace rx
