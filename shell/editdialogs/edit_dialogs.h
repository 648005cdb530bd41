#pragma once
// Installs the editing dialogs as the engine's dialog steps (the normalise
// and filter commands' settings dialogs), so the commands show them instead of taking
// the stored settings. User-interface thread, once at start.
namespace rx {
void InstallEditDialogs();
void RemoveEditDialogs();
}  // namespace rx
