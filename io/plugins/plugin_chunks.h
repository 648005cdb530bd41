#pragma once
// The plug-in part of effect-chain files: the DirectX chains and VST
// plug-ins of the master or of an object, as chunks after the chain data.
// This program hosts no DirectX plug-ins, so their chunks are kept as the
// bytes they came in (MasterMixState::pluginChunks) and written back
// unchanged; nothing is lost by passing through. The "vstx" chunks of a
// chain file are made into plug-ins of the scope's slot table.
// User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

namespace rx {

namespace projectfile {
class RiffWriter;
}
class VSTPlugin;
struct PluginSlotTable;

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

// The options a chain file's plug-ins are made with: no default bank, the
// state comes from the file.
inline constexpr int kVstChainFileLoadOptions = 8192;

// The plug-in stored in a "vstx" chunk made live (reference count 1, the
// caller's until a table takes it), from the program's plug-in list (built
// first when it is not). `chunk` is the whole chunk, header included, or
// only its data. The entry of the stored file name and shell id is created
// with `options` and given the stored state. Null after "Failed to load
// VST plugin:\n\n<display name>" when no entry matches (unless the
// options' low 16 bits form a negative number), and null without a word
// for a record shorter than its header or a state that cannot be read to
// its end. `path` names the file the chunk came from.
VSTPlugin* LoadVstPluginFromChunk(const char* path, std::string_view chunk, int options);

// The plug-ins of a chain file's "vstx" chunks, each made with
// kVstChainFileLoadOptions and put into the first free slot of the owner's
// table (made when there is none), in chunk order; a chunk that gives no
// plug-in leaves no slot behind. The table is changed under the play lock,
// so an owner the mix is running may be passed. The count placed; the
// chunks that gave no plug-in are appended to `notMade` when given.
int LoadVstChunksIntoSlots(const char* path, const std::vector<std::string>& chunks, void** owner,
                           std::vector<std::string>* notMade = nullptr);
int LoadVstChunksIntoSlots(const char* path, const std::vector<std::string>& chunks, PluginSlotTable** owner,
                           std::vector<std::string>* notMade = nullptr);

// The "vstx" chunks of a live slot table: one per occupied slot, in slot
// order (pre- and post-fader plug-ins alike), each holding the plug-in's
// stored state (VstStoredStateBytes). A plug-in that gives no state (its
// module is not loaded) is left out; the others are still written. The
// states are taken under the play lock, so a table the mix is running may
// be passed; when the playing plug-ins keep the lock beyond kPlugInWaitMs
// (one hung in its processing) they are taken without it. User-interface
// thread, the only one that changes tables.
[[nodiscard]] std::vector<std::string> VstSlotTableChunks(const PluginSlotTable* table);

// The plug-in chunks a chain file of a scope writes: the DirectX part of
// `stored` as it came in, then the VST plug-ins: those of the live table
// when the scope has one (even an empty table: the user took the plug-ins
// out), else the stored "vstx" chunks, which were never made live and so
// are kept as they are.
[[nodiscard]] std::vector<std::string> ChainFilePluginChunks(const std::vector<std::string>* stored,
                                                             const PluginSlotTable* live);

// The same, followed by the "vstx" chunks whose plug-in a load could not
// make (`notMade`), so that a plug-in missing on this system is not lost
// by a save; a chunk already written is not written twice.
[[nodiscard]] std::vector<std::string> PluginChunksToWrite(const std::vector<std::string>* stored,
                                                           const PluginSlotTable* live,
                                                           const std::vector<std::string>* notMade);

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
