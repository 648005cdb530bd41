#pragma once
// The plug-in part of effect-chain files: the DirectX chains and VST
// plug-ins of the master or of an object, as chunks after the chain data.
// This program hosts no DirectX plug-ins and no VST host runs yet, so the
// chunks a project or chain file brought are kept as the bytes they came
// in (MasterMixState::pluginChunks) and written back unchanged; nothing is
// lost by passing through. User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

namespace rx {

namespace projectfile {
class RiffWriter;
}

// Scopes of the chunk writer.
inline constexpr int kPluginScopeMaster = 2;
inline constexpr int kPluginScopeObject = 5;

// True for the ids of the DirectX part ("idrx", "id2x" and the chain
// chunks of the master "nmdx"/"2mdx" and of an object "nodx"/"2odx").
[[nodiscard]] bool IsDirectXChainChunkId(std::string_view id);

// Appends the stored plug-in chunks of a scope (whole chunks, header and
// padding included): first the DirectX part in its stored order, then
// every "vstx" chunk. Other chunk ids, and chunks not well formed, are
// left out. False when the writer failed.
bool WritePluginChunks(projectfile::RiffWriter* writer, const std::vector<std::string>* stored, int scope);

// The plug-in stored in a "vstx" chunk made live: there is no VST host,
// so the user hears "Failed to load VST plugin:\n\n<file>" once per call
// and the answer is null.
void* LoadVstPluginFromChunk(const char* path, std::string_view chunk, int options);

// The scope's VST slots after a chain file was read: the "vstx" chunks of
// `stored` give way to those of the file, the DirectX part stays.
void ReplaceStoredVstChunks(std::vector<std::string>* stored, const std::vector<std::string>& fromFile);

// The VST folder and the DirectX set-up of the settings dialog: the list
// is written and emptied; the folders are scanned anew into it.
// EditDirectXSetup tells the user that this system has no DirectX
// plug-ins.
void SaveAndClearVstPluginList();
void ScanVstPluginFolder();
void EditDirectXSetup();

}  // namespace rx
