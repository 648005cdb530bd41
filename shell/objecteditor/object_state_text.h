#pragma once
// The short tags an object's label shows for what is switched on it:
// muted, swapped or inverted channels, a placement off the plain one, a
// mono source, an active DirectX graph, processing off.
// Each tag ends in a blank. User-interface thread.
#include <string>

#include "engine/core/records.h"

namespace rx {

// The tags of the object in their fixed order; empty when none applies
// (and for a null object).
[[nodiscard]] std::string GetObjectStateText(const PlayListEntry* object);
// Whether the object's stereo placement, read by its pan mode, is special:
// -1 ("pan "), 1 ("Pan ") or 0 (plain, and for a null object).
[[nodiscard]] int GetObjectPanState(const PlayListEntry* object);

}  // namespace rx
