#pragma once
// The toolkit's shared ini readers and its registry of loaded control
// template files. Skin, layout and template files are read many times while
// dialogs open; the cache parses each once, keyed by path (case ignored),
// within a memory budget (512 KiB from start), trimming the least recently
// used readers nobody reads from. The registry keeps one loaded template file
// per folder and file name, shared by every dialog that names it.
//
// Both count their users: a reader pinned by a layout or template that is
// being read, or a template file still held by an open dialog, outlives a
// trim, a forced reload and a release by another dialog; it goes at its last
// release. Emptied at exit, templates first, then readers.
//
// User-interface thread only; nothing is locked.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

class CQVIniFileReader;
class CQVControlTemplateCacheEntry;

inline constexpr UINT kQVIniCacheDefaultLimit = 0x80000;  // 512 KiB, also the least limit
inline constexpr UINT kQVIniCacheEntryCost = 40;           // per entry of the cache's room

// The reader of path; opened (and the cache trimmed to 80 % of its limit
// unless noTrim) when not cached. A forced reload opens the file afresh and
// always trims; readers still pinned by others stay alive until unpinned.
// Null when the file cannot be opened.
[[nodiscard]] CQVIniFileReader* OpenSharedIniReader(const char* path, bool forceReload, bool noTrim);
// Pinning counts: every pin needs its unpin. A pinned reader is never
// trimmed away nor deleted. False for a reader the cache does not know.
bool SetIniReaderPinned(CQVIniFileReader* reader, bool pinned);
// Room of the entries x 40 plus every reader's size; all bits when the cache
// was closed.
[[nodiscard]] UINT GetIniCacheMemory();
// Refused below 512 KiB. A limit above the current use is stored; otherwise
// the cache is trimmed to 80 % of it and the limit is left as it was.
bool SetIniCacheLimit(UINT limit);
[[nodiscard]] UINT GetIniCacheLimit();
// Deletes unpinned readers, oldest use first, while the use exceeds target.
// False with no cache, at most one entry, or nothing above target.
bool TrimIniCache(UINT target);
// Drops every reader; pinned ones live on until their last unpin.
void DeleteAllIniReaders();
// At exit: every reader is deleted and the cache closed.
void CloseAllIniReaders();
// How many readers the cache holds (for tests and the design mode's
// information page).
[[nodiscard]] int GetIniCacheCount();

// The template file of folder + fileName (both compared without regard to
// case), loaded at the first request. Every non-null result is one use that
// ReleaseControlTemplate gives back. Null when it cannot be loaded.
[[nodiscard]] CQVControlTemplateCacheEntry* GetControlTemplate(const char* folder, const char* fileName);
// Gives one use back; the entry is deleted at its last use. False for null or
// an entry the registry does not hold.
bool ReleaseControlTemplate(CQVControlTemplateCacheEntry* entry);
// At exit: every entry is deleted whatever its uses.
void ReleaseAllControlTemplates();
[[nodiscard]] int GetControlTemplateCount();

}  // namespace rx
