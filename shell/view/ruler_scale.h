#pragma once
// The time ruler above each pane and the grid lines in the lanes: a table
// of candidate steps for the project's time unit (1-2-5 steps of samples
// or milliseconds, frames, seconds, minutes, hours; ticks, beats, bars),
// the smallest step whose labels do not collide, and the drawing of ticks,
// labels and grid. User-interface thread (the table is one global).
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

struct RulerScaleEntry {
  double step;          // samples between two labelled positions
  double longDivisor;   // always 1
  double shortDivisor;  // short-tick intervals per step, -1 none
};
inline constexpr int kRulerScaleEntries = 40;

// Fills the table for the project's unit, rate, tempo and ticks per beat.
void BuildRulerScale(const ProjektInfo* project);
// The table as last built.
[[nodiscard]] const RulerScaleEntry* RulerScaleTable();
// Builds the table; the step of the first of the first 39 entries longer
// than `minimumLength` (samples), and its index; else entry 38.
double FindRulerStep(const ProjektInfo* project, double minimumLength, int* index);
// The smallest multiple of `step` not below `position` (0 for 0).
[[nodiscard]] double RoundUpToMultiple(double position, double step);
// Where the ruler counts from: the grid's origin while the project snaps
// to its grid (snapping on, a grid kind 2 to 4), else 0.
[[nodiscard]] int64_t RulerOrigin(const ProjektInfo* project);
// 7 pixels a character.
[[nodiscard]] int EstimateTextWidth(const char* text);
// Ticks and labels (tickFlags non-zero) and grid lines of one pane: labels
// 16 px above the mapping's top, ticks between 2 and 6 px above it, grid
// lines down the lane. A label is drawn only whole, left of labelRight
// (what lies on the ruler's right end covers it there); one whose place
// lies left of labelLeft starts there (what covers the ruler's left end
// would cut it).
void DrawRulerTicksAndGrid(HDC dc, const ProjektInfo* project, const ViewMapping* mapping, int tickFlags,
                           int labelRight = INT32_MAX, int labelLeft = INT32_MIN);
// The columns a window's own edge covers at the left of a ruler drawn into
// a caller's DC (kRulerOwnDc): its labels start right of them.
inline constexpr int kOwnDcLabelInset = 5;
// The same with the DC given back as it was. A project without a window
// draws only into a DC its caller owns (kRulerOwnDc).
inline constexpr uint32_t kRulerOwnDc = 0x2000;
// The tick flags then carry kTickSkinRuler when the ruler's skin element
// has its flag 0x20000.
inline constexpr int kTickSkinRuler = 4;
void DrawTimeRuler(const ProjektInfo* project, const ViewMapping* mapping, HDC dc, int tickFlags, uint32_t flags);

}  // namespace rx
