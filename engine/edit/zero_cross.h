#pragma once
// Moving the borders of the marked range to the nearest zero crossing of
// the sound, so that cuts and fades start and end without a click. The
// first channel of the first track decides. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kCmdStartToNextZero = 32877;
inline constexpr int kCmdEndToNextZero = 32878;
inline constexpr int kCmdStartToPreviousZero = 32879;
inline constexpr int kCmdEndToPreviousZero = 32880;
inline constexpr int kCmdRangeInsideZeros = 33078;

// Kinds: bit 1 the start border, bit 2 backwards.
inline constexpr int kZeroEndNext = 0;
inline constexpr int kZeroStartNext = 1;
inline constexpr int kZeroEndPrevious = 2;
inline constexpr int kZeroStartPrevious = 3;

// Interleaved indexes. Next: the index one frame past the first value of
// the first channel whose sign differs from the value at `index` (the
// track's size when there is none). Previous: the index one frame before
// the first differing value found walking back from the frame before
// `index` (0 when the start is reached, -2 x channels before the start).
int64_t FindNextZeroCrossing(SampleInfo* track, int64_t index);
int64_t FindPreviousZeroCrossing(SampleInfo* track, int64_t index);
// Moves the border `kind` names; start and end are frames.
void SnapToZeroCrossing(SampleInfo* track, int kind, int64_t* start, int64_t* end);
// The object of any track of an arrangement under the border the kind
// names (the lower for the start kinds, the higher for the end kinds), a
// selected one first; null for a wave project or an empty project.
PlayListEntry* FindRangeObject(ProjektInfo* project, int kind);
// The command: moves the border of the project's marked range. In a wave
// project the first track decides; in an arrangement the border is mapped
// into the source of the object under it (in virtual wave editing of every
// object there), and the smallest move wins. With `scroll`, a moved border
// outside the visible section is brought into its centre. False when nothing
// was moved.
bool SnapRangeToZeroCrossing(ProjektInfo* project, int kind, int scroll);
// Command 33078: the start to the next crossing (not scrolled to), then the
// end to the previous one, the borders put in order.
bool SnapRangeInsideZeroCrossings(ProjektInfo* project);

}  // namespace rx
