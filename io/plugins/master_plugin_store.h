#pragma once
// The VST plug-ins of the master, the tracks and the objects in project
// files and mixer set-ups: a load makes the stored "vstx" chunks the
// owner's live slot table (a plug-in that cannot be made is reported and
// its chunk kept), and a save writes what plays. Installed into the
// project file's plug-in hooks.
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

// A track's or an object's "vstx" chunks become its table at `*table` (one
// it had is released): the chunks that gave no plug-in are given back.
[[nodiscard]] std::vector<std::string> TakeStoredSlotPlugins(const std::vector<std::string>& chunks,
                                                             const std::string& path, void** table);
// One "vstx" per plug-in of a track's or an object's live table.
[[nodiscard]] std::vector<std::string> SlotPluginChunksToWrite(const void* table);

// The plug-ins of the master's live table, in slot order; the same of a
// track's or an object's table (none for null).
[[nodiscard]] std::vector<const void*> MasterLivePlugins(const MasterMixState& state);
[[nodiscard]] std::vector<const void*> SlotLivePlugins(const void* table);

// Installs these into GetMasterPluginHooks (again is harmless).
void InstallMasterPluginStore();

}  // namespace rx
