#pragma once
// Plug-in chain files (".plg"): the whole plug-in set-up of one effect
// slot. Bytes, in order: the pre chain's DirectX graph record (only when
// it has filters), then, when there are VST plug-ins or post filters, a
// 49-byte marker and a "LIST" chunk of form "vsdl" holding one "vstx"
// chunk per occupied slot (the plug-in's stored state, which carries its
// pre-group flag) and, for post filters, "idrx", "id2x" and "2tdx". A slot
// without plug-ins gives an empty file. All numbers little-endian; an odd
// chunk is padded with one zero byte.
//
// This system hosts no DirectX filters: its files hold the VST part only;
// DirectX parts of files from elsewhere are passed over when read.
//
// User-interface thread only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

struct PluginSlotTable;

// "END_OF_DXFILTERGRAF 1234QVRESTARTChunk Container" and its zero byte.
inline constexpr size_t kChainFileMarkerBytes = 49;
[[nodiscard]] std::string_view ChainFileMarker();
// The reader gives up on a marker after this many bytes that do not
// continue one.
inline constexpr size_t kChainFileMarkerSearch = 32768;

// The bytes of the chain file of a slot table (empty for none or no
// plug-in). The states are taken under the play lock.
[[nodiscard]] std::string PluginChainFileBytes(const PluginSlotTable* table);

// Writes the chain file through a temporary file renamed over `path`; the
// old file stays on any failure. False with the reason in `error`.
bool WritePluginChainFile(const std::string& path, const PluginSlotTable* table, std::string* error);

// What a chain file holds, read without making any plug-in.
struct PluginChainFileParts {
  std::vector<std::string> vstChunks;  // whole "vstx" chunks, in file order
  bool otherParts = false;             // DirectX records or post filters passed over
};
// False with the reason in `error` for bytes that are no chain file or
// whose chunks run beyond their bounds; an empty file is an empty chain.
bool ParsePluginChainFile(std::string_view bytes, PluginChainFileParts* parts, std::string* error);

// Reads a chain file into a slot table: the file's plug-ins are made first
// and only then, under the play lock, take the place of what the table
// held (released after). `hasPostChain` false: every plug-in joins the one
// group (its pre-group flag cleared). A plug-in stored with its editor open
// gets its editor. The slot's Force Mono stays as it was. The number of
// plug-ins placed; -1 with the reason in
// `error` when the file cannot be read or is no chain file (the table is
// then as it was). Plug-ins that could not be made are counted in
// `missing`; each whose state header could be read is named to the user,
// whether its module is not installed or its state is damaged.
int ReadPluginChainFile(const std::string& path, PluginSlotTable** table, bool hasPostChain, std::string* error,
                        int* missing = nullptr);

}  // namespace rx
