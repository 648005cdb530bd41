#include "io/plugins/plugin_chunks.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/core/play_lock_within.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

namespace {

// The id of a whole stored chunk, empty when it is not one: a header, a
// size that the bytes cover and at most one pad byte behind it.
std::string_view WholeChunkId(std::string_view chunk) {
  if (chunk.size() < 8) return {};
  const uint32_t size = projectfile::GetU32(reinterpret_cast<const uint8_t*>(chunk.data()) + 4);
  const uint64_t padded = 8 + uint64_t(size) + (size & 1u);
  if (padded != chunk.size()) return {};
  return chunk.substr(0, 4);
}

// The stored-state record of a "vstx" chunk: the data of a whole chunk (as
// far as its bytes reach when it was cut), else the bytes as given.
std::string_view VstRecordOf(std::string_view chunk) {
  if (chunk.size() < 8 || chunk.substr(0, 4) != "vstx") return chunk;
  const uint32_t size = projectfile::GetU32(reinterpret_cast<const uint8_t*>(chunk.data()) + 4);
  return chunk.substr(8, std::min<uint64_t>(size, chunk.size() - 8));
}

// Each plug-in made from the chunks goes into the first free slot of the
// owner's table. Making one loads its module and may ask the user, so it
// happens outside the play lock; only the placing is done under it, so a
// block never meets a table in the middle of a change.
template <class Owner>
int PlaceVstChunkPlugins(const char* path, const std::vector<std::string>& chunks, Owner* owner,
                         std::vector<std::string>* notMade) {
  int placed = 0;
  bool answered = true;
  for (const std::string& chunk : chunks) {
    if (!answered) {
      // The playing plug-ins did not answer for the last one: the rest are
      // kept as they were read, not waited for one by one.
      if (notMade != nullptr) notMade->push_back(chunk);
      continue;
    }
    VSTPlugin* plugin = LoadVstPluginFromChunk(path, chunk, kVstChainFileLoadOptions);
    if (plugin == nullptr) {
      if (notMade != nullptr) notMade->push_back(chunk);
      continue;
    }
    int slot = 0;
    {
      const PlayLockWithin lock(kPlugInWaitMs);
      answered = lock.Held();
      if (!answered) {
        // A plug-in hung in its processing keeps the lock: this one's
        // stored state stays with the owner, to be written back.
        ReleaseVstPlugin(plugin, 0);
        if (notMade != nullptr) notMade->push_back(chunk);
        continue;
      }
      auto* table = static_cast<PluginSlotTable*>(*owner);
      slot = InsertPluginIntoSlotTable(&table, plugin, kSlotFirstFree);
      *owner = table;
    }
    if (slot == 0) {
      ReleaseVstPlugin(plugin, 0);
      if (notMade != nullptr) notMade->push_back(chunk);
      continue;
    }
    ++placed;
  }
  return placed;
}

}  // namespace

bool IsDirectXChainChunkId(std::string_view id) {
  return id == "idrx" || id == "id2x" || id == "nmdx" || id == "2mdx" || id == "nodx" || id == "2odx";
}

bool WritePluginChunks(projectfile::RiffWriter* writer, const std::vector<std::string>* stored, int scope) {
  if (writer == nullptr) return false;
  if (stored == nullptr || (scope != kPluginScopeMaster && scope != kPluginScopeObject)) return true;
  for (const bool vst : {false, true}) {
    for (const std::string& chunk : *stored) {
      const std::string_view id = WholeChunkId(chunk);
      if (id.empty() || (vst ? id != "vstx" : !IsDirectXChainChunkId(id))) continue;
      writer->Raw(chunk);
    }
  }
  return true;
}

VSTPlugin* LoadVstPluginFromChunk(const char* /*path*/, std::string_view chunk, int options) {
  VstPluginList& list = GetVstPluginList();
  if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  const std::string_view record = VstRecordOf(chunk);
  size_t consumed = 0;
  VSTPlugin* plugin =
      LoadVstPluginFromState(list, std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()),
                             static_cast<uint32_t>(options), &consumed);
  if (plugin != nullptr && consumed == 0) {
    // A state cut short or damaged would play as settings nobody made.
    ReleaseVstPlugin(plugin, 0);
    return nullptr;
  }
  return plugin;
}

int LoadVstChunksIntoSlots(const char* path, const std::vector<std::string>& chunks, void** owner,
                           std::vector<std::string>* notMade) {
  return owner != nullptr ? PlaceVstChunkPlugins(path, chunks, owner, notMade) : 0;
}

int LoadVstChunksIntoSlots(const char* path, const std::vector<std::string>& chunks, PluginSlotTable** owner,
                           std::vector<std::string>* notMade) {
  return owner != nullptr ? PlaceVstChunkPlugins(path, chunks, owner, notMade) : 0;
}

std::vector<std::string> VstSlotTableChunks(const PluginSlotTable* table) {
  std::vector<std::string> out;
  if (table == nullptr) return out;
  // Against the playing plug-ins' processing; the table itself changes only
  // on this thread. A plug-in hung in its processing keeps the lock: its
  // state is then read without it, for a project that cannot be saved is
  // lost with the program.
  const PlayLockWithin lock(kPlugInWaitMs);
  for (VSTPlugin* plugin : table->slots) {
    if (plugin == nullptr) continue;
    const std::vector<uint8_t> record = VstStoredStateBytes(*plugin);
    if (record.empty()) continue;
    out.push_back(projectfile::WholeChunk("vstx", record.data(), record.size()));
  }
  return out;
}

std::vector<std::string> ChainFilePluginChunks(const std::vector<std::string>* stored, const PluginSlotTable* live) {
  std::vector<std::string> out;
  if (stored != nullptr) {
    for (const std::string& chunk : *stored) {
      const std::string_view id = WholeChunkId(chunk);
      if (live == nullptr ? !id.empty() : IsDirectXChainChunkId(id)) out.push_back(chunk);
    }
  }
  if (live != nullptr) {
    std::vector<std::string> vst = VstSlotTableChunks(live);
    for (std::string& chunk : vst) out.push_back(std::move(chunk));
  }
  return out;
}

std::vector<std::string> PluginChunksToWrite(const std::vector<std::string>* stored, const PluginSlotTable* live,
                                             const std::vector<std::string>* notMade) {
  std::vector<std::string> out = ChainFilePluginChunks(stored, live);
  if (notMade == nullptr) return out;
  for (const std::string& chunk : *notMade) {
    if (WholeChunkId(chunk) != "vstx") continue;
    // Without a live table the stored chunks went out already, and a chunk
    // that could not be made may be one of them.
    if (std::find(out.begin(), out.end(), chunk) == out.end()) out.push_back(chunk);
  }
  return out;
}

void ReplaceStoredVstChunks(std::vector<std::string>* stored, const std::vector<std::string>& fromFile) {
  if (stored == nullptr) return;
  std::vector<std::string> kept;
  for (std::string& chunk : *stored) {
    if (WholeChunkId(chunk) != "vstx") kept.push_back(std::move(chunk));
  }
  for (const std::string& chunk : fromFile) {
    if (WholeChunkId(chunk) == "vstx") kept.push_back(chunk);
  }
  *stored = std::move(kept);
}

void SaveAndClearVstPluginList() { SaveVstPluginList(); }

void ScanVstPluginFolder() {
  GetVstPluginList().Free();
  (void)GetVstPluginList().Build(ProgramVstPluginFolders());
}

void EditDirectXSetup() {
  (void)ShowMessageText("DirectX plug-ins do not exist on this system; VST plug-ins take their place.",
                        MB_OK | MB_ICONINFORMATION);
}

}  // namespace rx
