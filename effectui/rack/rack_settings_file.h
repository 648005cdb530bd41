#pragma once
// Effect-chain files: the cleaning (".cfx") and mastering (".mfx" for the
// master, ".ofx" for an object) settings of a master or object chain, as a
// RIFF form "CAUF" holding the chain list ("LIST" "AUFX") and then the
// plug-in chunks of the scope (the DirectX part, then one "vstx" chunk per
// VST slot). Loading applies the loaded members in place of the target's
// members of the same kind; a cleaning file only touches the declipper,
// the declick/decrackle chain and the compound denoisers, a mastering file
// everything else. The load/save menus of the effect section and the page
// commands the main menu forwards here.
//
// User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include "effects/framework/audio_effect.h"

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// File kinds: the project master chain's cleaning and mastering files, and
// (+16) the object flavours.
inline constexpr int kChainFileCleaning = 1;
inline constexpr int kChainFileMastering = 2;
inline constexpr int kChainFileObject = 16;

struct ChainFileKind {
  int type;
  const char* subFolder;
  const char* extension;
  int filterId;
  const char* filter;
  int saveTitleId;
  const char* saveTitle;
  int loadTitleId;
  const char* loadTitle;
};
// Null for any other type.
[[nodiscard]] const ChainFileKind* FindChainFileKind(int type);

// The whole file of a chain and the stored plug-in chunks of its scope
// (kPluginScopeMaster or kPluginScopeObject); empty when writing failed.
[[nodiscard]] std::string BuildChainFileBytes(CAudioEffect* chain, const std::vector<std::string>* pluginChunks,
                                              int scope);
// Reads a chain file: the chain (a new reference, null when the file holds
// none) and the whole "vstx" chunks; the DirectX chunks are passed over.
// False, with nothing handed out, when the bytes are no chain file.
bool ReadChainFileBytes(std::string_view bytes, const TAFXStreamInfo* stream, CAudioEffect** chain,
                        std::vector<std::string>* vstChunks);

// Saves the master chain (object null) or the object's first chain through
// the file dialog in the kind's preset sub-folder; the kind's extension is
// forced on the chosen name. The plug-ins written are those of the
// scope's live slot table, one "vstx" chunk per occupied slot in slot
// order; the master without a table writes its stored chunks.
void SaveAudioFXChainFile(ProjektInfo* project, PlayListEntry* object, int type);
// Loads a file (named relative to the preset folder, without extension,
// or chosen in the file dialog when null) into the master or object
// chain. The scope's plug-in slots change only once the file was read:
// Cancel, a file that cannot be opened or holds no chain leave them and
// the chain as they were. The file's VST plug-ins then fill the first
// free slots of the scope's table in file order; one that cannot be made
// is reported by the plug-in host and leaves no slot. Denoisers, dehissers and FFT filters an older
// program stored on their own are loaded into their compounds; settings
// that find no place are reported once. Always null.
void* LoadAudioFXChainFile(ProjektInfo* project, PlayListEntry* object, int type, const char* name);

// Page commands (index -1: the page of the last load/save menu, else the
// object page when open, else the project page); family 0 cleaning, 1
// mastering.
void LoadChainFileForPage(int family, int index, const char* name = nullptr);
void SaveChainFileForPage(int family, int index);
void OpenRackForPage(int family, int index);
void ResetPageChain(int index);
// Item `index` of the files a load/save menu listed.
void AudioFXFileMenuCommand(int family, int index);

}  // namespace rx
