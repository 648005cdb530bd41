#pragma once
// Undo and redo of arrangements by applying their snapshots, and the held
// plug-in list that keeps plug-in instances alive across an apply.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

int UndoProjektStep(ProjektInfo* project, int force);
int RedoProjektStep(ProjektInfo* project);
// Makes the project equal to the snapshot at its position. 1 when the track
// count or the presence of CD markers changed.
int ApplyUndoSnapshot(ProjektInfo* project, int towardsNewer);

int HoldReleasedPlugin(void* plugin);
int TakeBackHeldPlugin(void* plugin);
void ReleaseHeldPlugins();
int HeldPluginCount();

}  // namespace rx
