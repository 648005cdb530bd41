#pragma once
// Copies of the selected objects of an arrangement. User-interface thread;
// callers that change a playing arrangement hold the PlayLock.
#include "engine/core/records.h"

namespace rx {

// Every selected object gets a copy that follows it in its track list and
// takes over the selection (the original is deselected); each copy has an
// id of its own. With `behind` the copies would go behind the selection;
// only copies in place (behind 0) are made here, and no undo step is taken
// (undo 0). The number of copies, -1 when memory ran out part way.
int DuplicateSelectedObjects(ProjektInfo* project, int behind, int undo);

}  // namespace rx
