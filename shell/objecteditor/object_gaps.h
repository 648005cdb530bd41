#pragma once
// Arranging the selected objects of an arrangement in a row with one gap
// between each and the object before it on its track. User-interface
// thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr int kCmdArrangeWithGaps = 33953;

// The gap the dialog offers, in milliseconds: the last one taken, 0 at
// first; kept for the run.
double& RememberedObjectGapMs();

// Moves every selected object that has an object before it on its track
// so that it starts `gap` samples after that object's end (a negative gap
// overlaps them, with an automatic crossfade while those are on); a group
// moves as a whole, led by its first member. Objects that follow in the
// row are laid out from the moved ends. One undo step; the arrangement
// grows to hold the objects. 1 when objects moved.
int ArrangeSelectedObjectsWithGap(ProjektInfo* project, int64_t gap);

// Command 33953: asks for the gap (the pause dialog), then arranges. 1
// when objects moved, 0 for Cancel, another kind of project or nothing to
// move.
int SetGapsBetweenObjects(ProjektInfo* project);

}  // namespace rx
