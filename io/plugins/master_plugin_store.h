#pragma once
// The master's VST plug-ins in project files and mixer set-ups: a load
// makes the stored "vstx" chunks the master's live slot table (a plug-in
// that cannot be made is reported and its chunk kept), and a save writes
// what plays. Installed into the project file's master plug-in hooks.
// User-interface thread.
#include <string>
#include <vector>

namespace rx {

struct MasterMixState;
struct ProjektInfo;

// The "vstx" chunks of `state->pluginChunks` (the master state of
// `project`) become the master's table in place of the one it had, heard
// through the master chain's plug-in wrapper (made when the file's chain
// has none); the DirectX part stays stored. Chunks that give no plug-in go
// to `state->missingVstChunks` (after "Failed to load VST plugin:" naming
// it, for a plug-in not found).
void TakeStoredMasterPlugins(ProjektInfo* project, MasterMixState* state, const std::string& path);

// The master's plug-in chunks as a save writes them: the stored DirectX
// part, the live table's plug-ins (or, without a table, the stored "vstx"
// chunks), then the chunks of plug-ins that could not be made.
[[nodiscard]] std::vector<std::string> MasterPluginChunksToWrite(const MasterMixState& state);

// Installs both into GetMasterPluginHooks (again is harmless).
void InstallMasterPluginStore();

}  // namespace rx
