#include "io/plugins/plugin_chunks.h"

#include <string>

#include "engine/core/failure.h"
#include "engine/projectfile/riff_bytes.h"
#include "io/plugins/plugin_host_start.h"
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

void* LoadVstPluginFromChunk(const char* path, std::string_view /*chunk*/, int /*options*/) {
  const std::string text = std::string("Failed to load VST plugin:\n\n") + (path != nullptr ? path : "");
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return nullptr;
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
