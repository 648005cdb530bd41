#pragma once
// Lengths on the beat grid of an arrangement: the distance between the
// copies of duplicated objects lands on the grid when it is within one
// sample of a grid point. Any thread; no state.

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// The grid length nearest `length` (samples) when it lies less than one
// sample away, else `length`. The grid is the project's beat (rate x 60 /
// tempo) divided by its beat division (4 when it has none); without a
// project 44100 Hz and no tempo. A tempo of 1.0 or less, or a rate of 1
// or less, leaves the length as it is. `object` is reserved for an object
// tempo of its own, which objects do not carry in this version.
[[nodiscard]] double SnapToBeatGrid(const ProjektInfo* project, const PlayListEntry* object, double length);

}  // namespace rx
