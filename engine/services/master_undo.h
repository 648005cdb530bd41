#pragma once
// The master faders as an undo snapshot of an arrangement keeps them: a
// step taken after a master fader moved holds the gains it left, and Undo
// or Redo to a step puts them back, as it puts back the tracks' volumes.
// With them go what the console's master section edits: the master EQ
// bands and switch, mono, the faders' link, the mix into a file, the distortion switch, the dynamics record's settings and the master modules'
// switches and knob values, the master's plug-ins and every track's
// (kept as the chunks a save writes, made again when a step puts them
// back).
// User-interface thread only (the mix reads the gains as plain words).
#include <array>

namespace rx {

struct ProjektInfo;

// Stores the project's master gains (unity without a master state) with
// the snapshot just made of it.
void KeepMasterGainsInSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot);
// The gains a snapshot stores; unity for one that stores none.
[[nodiscard]] std::array<float, 2> SnapshotMasterGains(const ProjektInfo* snapshot);
// Whether the project's master stands where the snapshot has it.
[[nodiscard]] bool SameMasterGainsAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot);
// Puts the snapshot's gains on the project's master (made when missing
// and the gains are not unity).
void RestoreMasterGainsFromSnapshot(ProjektInfo* project, const ProjektInfo* snapshot);
// The snapshot goes: its gains go with it.
void ForgetSnapshotMasterGains(const ProjektInfo* snapshot);

}  // namespace rx
