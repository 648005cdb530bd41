#pragma once
// What the engine's arrangement edits ask of the project windows: a
// redraw, the selection marks, a snapped position, a centred section and
// a colour chosen in the colour dialog. Installed at the program's start.
// User-interface thread.
namespace rx {

void InstallArrangementViewHooks();

}  // namespace rx
