#pragma once
// The main frame's commands that open something without belonging to one
// project: the project loaders and the open dialog for audio and project
// files, the play dialog, the cache and device
// dialogs, the manual and the help file, the restart on default settings,
// the shortcut table; and the refusals of the commands whose dialogs or
// services this version does not have yet, each with the program's usual
// message. User-interface thread.
#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

[[nodiscard]] bool IsOpenerCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunOpenerCommand(unsigned id);
BOOL UpdateOpenerCommand(unsigned id, CCmdUI* update);

}  // namespace rx
