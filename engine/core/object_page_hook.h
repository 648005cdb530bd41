#pragma once
// The effect rack's object page, which lives above the engine, lets go of
// an object that is cleared. The rack installs the handler as its code is
// loaded; without it nothing shows an object and nothing is told.
// User-interface thread.
#include <functional>

namespace rx {

struct PlayListEntry;

using ClearedObjectHandler = std::function<void(PlayListEntry* object)>;
void SetClearedObjectHandler(ClearedObjectHandler handler);
// The handler, when one is installed, with the object being cleared.
void TellObjectCleared(PlayListEntry* object);

}  // namespace rx
