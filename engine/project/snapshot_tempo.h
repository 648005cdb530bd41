#pragma once
// The file tempo an arrangement's undo snapshots carry. A view of one wave
// writes the wave's tempo record ("tuno") and tempo into the WAVE file, so
// a step that changed them (the tempo wizard's file information) must give
// them back on undo and redo, as it gives back the view's markers. Any
// arrangement also keeps its own record. User-interface thread only.
#include "engine/core/records.h"

namespace rx {

// The wave whose file tempo the snapshots of `project` keep: the open wave
// a view shows; null for other projects.
[[nodiscard]] ProjektInfo* FileTempoWaveOf(const ProjektInfo* project);

// Copies the project's tempo record (and a view's wave's record and tempo)
// into the snapshot being taken.
void StoreFileTempoInSnapshot(const ProjektInfo* project, ProjektInfo* snapshot);

// Puts the snapshot's records back: the project's own, and a view's wave's
// record and tempo. (The project's pi_Tempo the snapshot applies itself.)
void ApplyFileTempoOfSnapshot(ProjektInfo* project, const ProjektInfo* snapshot);

// True when the project (and a view's wave) still hold the snapshot's
// records and tempo.
[[nodiscard]] bool SameFileTempoAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot);

// The snapshot goes: what it kept of the wave goes too.
void ForgetFileTempoOf(const ProjektInfo* snapshot);

}  // namespace rx
