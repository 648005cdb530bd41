#pragma once
// Undo and redo of arrangements by applying their snapshots, and the held
// plug-in list that keeps plug-in instances alive across an apply.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// A step that took a wave project's own step with it (a compaction) moves
// that step and every other arrangement's step that took it too, or,
// when that cannot be exact (the wave's history would apply another step
// first, or no longer holds it), nothing, with a message.
int UndoProjektStep(ProjektInfo* project, int force);
int RedoProjektStep(ProjektInfo* project);
// Makes the project equal to the snapshot at its position (no wave step
// moves with it). 1 when the track
// count or the presence of CD markers changed. A wave project (or a wave
// view) takes the snapshot's range. An arrangement takes the marked range
// (borders and track span) of the snapshot it moves to when its range is
// still the one the snapshot it leaves holds: a step that changed the range
// (a ripple delete closes it) gives it back, while a range the user marked
// after the step stays.
int ApplyUndoSnapshot(ProjektInfo* project, int towardsNewer);

// The marked range of an arrangement as its snapshots keep it: the borders
// and the track span.
[[nodiscard]] bool SameMarkedRange(const RangeInfo& a, const RangeInfo& b);
void TakeMarkedRange(RangeInfo* to, const RangeInfo& from);

int HoldReleasedPlugin(void* plugin);
int TakeBackHeldPlugin(void* plugin);
void ReleaseHeldPlugins();
int HeldPluginCount();

}  // namespace rx
