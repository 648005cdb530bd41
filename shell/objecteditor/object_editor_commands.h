#pragma once
// Project-window commands of the object editor: object and track properties, object steps, crossfade editing. User-interface thread.

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunObjectEditorCommand(ProjektInfo* project, int commandId);
// The object editor for `object` (track -1 and null: the selected object).
// This version has no editor window yet: nothing opens and the answer is 0.
int OpenObjectEditor(ProjektInfo* project, int track, PlayListEntry* object);

}  // namespace rx
