#pragma once
// The file tempo an arrangement's undo snapshots carry. A wave writes its
// tempo record ("tuno") and tempo into its file, so a step that changed
// them (the tempo wizard's file tempo) must give them back on undo and
// redo, as it gives back the markers: the snapshots of a view of one wave
// keep its wave's record and tempo, and a step of any arrangement can name
// further waves whose records it changes. The project's own record goes
// with every snapshot. User-interface thread only.
#include "engine/core/records.h"

namespace rx {

// The wave whose file tempo every snapshot of `project` keeps: the open
// wave a view shows; null for other projects.
[[nodiscard]] ProjektInfo* FileTempoWaveOf(const ProjektInfo* project);

// Copies the project's tempo record (and a view's wave's record and tempo)
// into the snapshot being taken.
void StoreFileTempoInSnapshot(const ProjektInfo* project, ProjektInfo* snapshot);

// The snapshot keeps the wave's record and tempo as they are now too;
// false when it keeps them already (or cannot). Remove undoes an add.
bool AddFileTempoToSnapshot(ProjektInfo* snapshot, ProjektInfo* wave);
void RemoveFileTempoFromSnapshot(const ProjektInfo* snapshot, const ProjektInfo* wave);

// Puts the snapshot's records back: the project's own, and those of the
// waves it keeps that are still open. (The project's pi_Tempo the snapshot
// applies itself.)
void ApplyFileTempoOfSnapshot(ProjektInfo* project, const ProjektInfo* snapshot);

// True when the project and the waves the snapshot keeps still hold the
// snapshot's records and tempi.
[[nodiscard]] bool SameFileTempoAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot);

// A snapshot taken in place of `from` keeps the same waves, as they are
// now.
void CarryFileTempoWaves(const ProjektInfo* from, ProjektInfo* to);

// The snapshot goes: what it kept of the waves goes too.
void ForgetFileTempoOf(const ProjektInfo* snapshot);

}  // namespace rx
