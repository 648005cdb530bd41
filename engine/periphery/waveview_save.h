#pragma once
// Saving an arrangement shown in the destructive wave view as an
// arrangement file of its own (command 33817). Not part of this version
// yet. User-interface thread.

namespace rx {

struct ProjektInfo;

// Tells the user the save is missing and changes nothing: 0.
int SaveVirtualWaveAsVip(ProjektInfo* view);

}  // namespace rx
