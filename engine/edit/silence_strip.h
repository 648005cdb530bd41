#pragma once
// Strip silence (arrangements: selected objects cut at the borders of
// their quiet passages, the quiet pieces selected) and remove silence (wave
// projects: markers "S" and "E" around each quiet passage of the marked
// range). User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

// Section "StripSilence": "MinLengthMillis", "SilenceThreshold",
// "SignalThreshold".
struct StripSilenceSettings {
  int minLengthMs = 100;
  double silenceDb = -60.0;
  double signalDb = -50.0;
};
StripSilenceSettings& GetStripSilenceSettings();
void LoadStripSilenceSettings(const std::string& file = std::string());
bool SaveStripSilenceSettings(const std::string& file = std::string());
// The dialog's OK: a silence threshold only below 0; a signal threshold
// only below 0 and above the silence threshold. False when a typed value
// was not taken.
bool TakeStripThresholds(StripSilenceSettings* settings, double silenceDb, double signalDb);

// Cuts every selected object of every track whose source has an overview.
// The number of splits made.
int StripSilence(ProjektInfo* project, const StripSilenceSettings& settings, bool crossfade);

// The values of the remove-silence dialog: a block quieter than `level`
// (16-bit scale for every sample width) is quiet, and a quiet passage
// longer than `minimumSamples` (stream samples) is marked.
struct RemoveSilenceSettings {
  int level = 1000;
  int minimumSamples = 5000;
};
inline constexpr int64_t kRemoveSilenceBlock = 1000;
// Scans the marked range of every track; the number of markers set.
int MarkSilentPassages(ProjektInfo* project, const RemoveSilenceSettings& settings);

}  // namespace rx
