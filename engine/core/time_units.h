#pragma once
// The time display units of a project as the views count them: units per
// second of the clock units and the text of a position in the project's
// unit. The least the project windows need of the program's time settings;
// the time display dialogs complete it. Any thread; no state.
#include <cstdint>
#include <string>

// GetUnitsPerSecond and kDefaultSmpteRate: the frame snap's, one count for both.
#include "engine/project/view_snap.h"

namespace rx {

struct ProjektInfo;

// Time units (pi_TimeUnit).
inline constexpr int kUnitSamples = 1;
inline constexpr int kUnitMilliseconds = 2;
inline constexpr int kUnitBars = 6;
inline constexpr int kUnitCdFrames = 7;      // 75 units a second
inline constexpr int kUnitFeet40 = 10;
inline constexpr int kUnitFeet16 = 11;
inline constexpr int kUnitSeconds = 17;      // one unit a second
// The project's unit, samples when none is set (0).
[[nodiscard]] int ProjektTimeUnit(const ProjektInfo* project);
// The position as text in the project's unit ("hh:mm:ss.mmm" for the clock
// units, samples, milliseconds, "bar.beat.tick").
std::string FormatPositionInProjektUnit(const ProjektInfo* project, int64_t position);
// A typed position in the project's unit, the formats above read back (a
// clock text may leave out fields from the left, a leading "-" makes it
// negative). False, and `out` untouched, for a text that is no position.
bool ParsePositionInProjektUnit(const ProjektInfo* project, const std::string& text, int64_t* out);
// The beat in samples at the project's tempo (a tempo below 1 counts as 120).
[[nodiscard]] double SamplesPerBeat(const ProjektInfo* project);

}  // namespace rx
