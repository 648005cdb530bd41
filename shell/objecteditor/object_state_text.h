#pragma once
// The short tags an object's label shows for what is switched on it:
// muted, swapped or inverted channels, a mono source, processing off.
// Each tag ends in a blank. User-interface thread.
#include <string>

#include "engine/core/records.h"

namespace rx {

// The tags of the object in their fixed order; empty when none applies
// (and for a null object).
[[nodiscard]] std::string GetObjectStateText(const PlayListEntry* object);

}  // namespace rx
