#include "effectui/services/visualisation_opening.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

CWnd* FindVisualisationWindow(int, int) { return nullptr; }

int OpenVisualisationWindows(CWnd*, int, int, int) { return RefuseUnbuiltCommand("The visualisation windows", 39713); }

}  // namespace rx
