#pragma once
// The CD engine's libraries, checked before the first window: restorix
// writes and reads CDs through its own code, so nothing outside has to be
// present. User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

// TRUE when the CD functions can be offered; FALSE ends the start.
[[nodiscard]] BOOL CheckCdEngineLibraries();

}  // namespace rx
