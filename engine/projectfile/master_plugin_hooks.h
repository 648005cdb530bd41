#pragma once
// The VST plug-ins of the master, the tracks and the objects as a project
// file carries them. The chunks are
// decoded into MasterMixState::pluginChunks; the plug-in host (a higher
// layer, which installs these at start) makes the stored plug-ins live in
// the master's slot table and says which chunks the table writes. Unset:
// the chunks stay bytes and are written back as they came.
// User-interface thread.
#include <functional>
#include <string>
#include <vector>

namespace rx {

struct MasterMixState;
struct ProjektInfo;

struct MasterPluginHooks {
  // After a load has filled the state (its master chain included, and its
  // run-time parts reset): the "vstx" chunks become the master's slot
  // table, heard through the project's master chain; those whose plug-in
  // cannot be made stay in the state as bytes. `path` is the file read.
  std::function<void(ProjektInfo* project, MasterMixState* state, const std::string& path)> takeStored;
  // The master's plug-in chunks a save writes: the DirectX part as it came,
  // one "vstx" per plug-in of the live table, the stored ones not made
  // live.
  std::function<std::vector<std::string>(const MasterMixState& state)> chunksToWrite;

  // The same for the slot table of a track or an object: after a load its
  // "vstx" chunks (whole, in file order) become the table at `*table`; the
  // chunks whose plug-in cannot be made are given back, to be written
  // again as they came. A save writes one "vstx" per plug-in of the live
  // table. Unset: the chunks stay bytes.
  std::function<std::vector<std::string>(const std::vector<std::string>& chunks, const std::string& path,
                                         void** table)>
      takeSlotStored;
  std::function<std::vector<std::string>(const void* table)> slotChunksToWrite;

  // The master's live plug-ins in table order, only to be compared: an
  // undo snapshot keeps the master's plug-ins as the chunks a save writes
  // and tells by these whether the master still has the same ones.
  std::function<std::vector<const void*>(const MasterMixState& state)> livePlugins;
  // The same of a track's or an object's live slot table (null: none).
  std::function<std::vector<const void*>(const void* table)> slotLivePlugins;
};
MasterPluginHooks& GetMasterPluginHooks();

}  // namespace rx
