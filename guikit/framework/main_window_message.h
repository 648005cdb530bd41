#pragma once
// Messages for the program's main window from windows that hold no handle
// of it: the effect dialogs' Help buttons send their command 57670 this
// way. User-interface thread.
#include "platform/ui/wintypes.h"

namespace rx {

// Sends the message to the main window; 0 (nothing sent) while there is
// none.
LRESULT SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace rx
