#include "shell/objecteditor/object_editor_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunObjectEditorCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("The object editor", commandId); }

int OpenObjectEditor(ProjektInfo*, int, PlayListEntry*) { return 0; }

double StretchToResampleFactor(double stretch) { return stretch > 0.0 ? 1.0 / stretch : 1.0; }

}  // namespace rx
