#pragma once
// Markers on silence: the pauses of a recording found on the overview of
// its first track (one value per 128 interleaved samples), and a marker
// (or CD track start) where the sound begins again after each pause that
// is long enough. Reads no full-rate sample. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kOnsetBlockValues = 129;
inline constexpr int64_t kFirstMarkersDistanceFrames = 88200;
inline constexpr int64_t kNearMarkerSamples = 176400;

struct SilenceScan {
  double thresholdDb = -40.0;
  int minimumPauseMs = 2000;
  int64_t startNumber = 1;   // running number of the marker names
  int leadTimeMs = 0;        // taken off every marker position
  std::string prefix;
  bool cdMarkers = false;
};

// The level a threshold in dB stands for, on the 16-bit scale.
[[nodiscard]] double SilenceLevel(double db);

// Scans the wave project's span (the object's source range, else the
// marked range or the whole project) and sets the markers in the wave, or
// in the arrangement (through the object's position) when both are given.
// The number of markers set; 0 without overview or with a span shorter
// than one overview value (the needs-a-range message is shown for that).
// `lastPauseStart` (frames, -1 none) gets where the last long pause began.
int MarkersOnSilence(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object,
                     const SilenceScan& scan, int64_t* lastPauseStart = nullptr);

// The search itself, with the threshold as a level on the 16-bit scale and
// the minimum pause in frames; the scan's own threshold and pause are not
// read. MarkersOnSilence converts its values and calls this.
int DetectSilenceMarkers(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object,
                         double threshold, int64_t minPause, const SilenceScan& scan,
                         int64_t* lastPauseStart = nullptr);

// The threshold lines of a wave project: the marked range's value bounds
// become plus and minus the threshold's share of the first track's largest
// value. Nonzero for a valid project (an arrangement is left as it is);
// the caller redraws.
int ShowLevelThreshold(ProjektInfo* project, double db);

// "Erase all cursors": in the marked range (the whole project when it is
// empty) the CD track starts (cdMarkers) or the markers without CD bits.
// "Erase all cursors with prefix": the markers whose names contain the
// first 12 characters of the prefix. The number deleted.
int EraseSilenceMarkers(ProjektInfo* project, bool cdMarkers);
int EraseMarkersWithPrefix(ProjektInfo* project, const std::string& prefix);

}  // namespace rx
