#pragma once
// The wizards' track starts for an arrangement: every object begins a
// title, and the pauses inside its source (found on the overview, as the
// markers on silence find them) begin further ones. The loudness adaption
// asks for them before it splits long takes. User-interface thread.
#include "engine/core/records.h"

namespace rx {

// Sets a CD track start at the start of every object of the arrangement
// (none where a track start already stands) and after each long pause in
// the object's source, then numbers the tracks. `flags` is 0. The number
// of track starts set; 0 for no arrangement.
int FindStartMarkersForAllObjects(ProjektInfo* arrangement, int flags);

// Gives the loudness adaption the track starts above. Once at start.
void InstallWizardStartMarkers();

}  // namespace rx
