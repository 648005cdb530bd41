#pragma once
// Opening the floating visualisation windows (spectrum, goniometer, levels)
// for a project's track. None of these windows exists yet: there is never
// one to find, and opening them tells the user and changes nothing.
// User-interface thread.

class CWnd;

namespace rx {

// The open visualisation window of `kind` (0 any); null while none is open.
[[nodiscard]] CWnd* FindVisualisationWindow(int kind, int visibleOnly);
// Opens the visualisation windows. 0: not part of this version yet.
int OpenVisualisationWindows(CWnd* mainFrame, int show, int activate, int layout);

}  // namespace rx
