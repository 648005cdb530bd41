#pragma once
// Where file dialogs start and what they remember (by FolderKind 0..45),
// folder helpers, and the naming rules of complete arrangement copies.
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx::periphery {

inline constexpr int kFolderKindCount = 46;
inline constexpr int kFolderKindEdl = 40;
inline constexpr int kFolderKindCompleteCopy = 42;
inline constexpr int kFolderKindRecord = 43;
inline constexpr int kFolderKindOutput = 44;
inline constexpr const char* kFreezeFolder = "FreezeData/";

// The project's folder with a trailing '/'; empty without a project.
std::string GetProjektFolder(const ProjektInfo* project);

// The folder a dialog of `kind` starts in (trailing '/'; empty for kind 30
// and for unknown kinds). `explicitDefault` replaces the remembered folder.
std::string GetDefaultFolder(int kind, const ProjektInfo* project, const char* explicitDefault = nullptr);
// Remembers where the user went, as the kind's rule says.
void SetDefaultFolder(int kind, ProjektInfo* project, const std::string& path);
// True when the arrangement's exports (kind 44) go elsewhere than its own
// folder: the output folder was set to another one. Kept beside the
// project, not in its flag word, whose bits there choose the objects a
// preview plays.
[[nodiscard]] bool ExportsElsewhere(const ProjektInfo* project);
// The user's file a work copy in the program's temporary folder was made
// from. The copy's own folder goes with the program's temporary files, so
// a file dialog for the copy starts beside the user's file instead. Empty
// when none is kept; forgotten with the project's folders.
void SetWorkCopyOrigin(const ProjektInfo* project, const std::string& file);
[[nodiscard]] std::string WorkCopyOrigin(const ProjektInfo* project);
// True when the arrangement keeps a record folder of its own (kind 43).
bool HasOwnRecordFolder(const ProjektInfo* project);
// Forgets what is kept for a project that closes.
void ForgetProjektFolders(const ProjektInfo* project);
// The arrangement's own record folder travels with its undo snapshots, as
// its tracks do: `to` takes the one `from` keeps, or none when it keeps none.
void CopyOwnRecordFolder(const ProjektInfo* from, const ProjektInfo* to);
[[nodiscard]] bool SameOwnRecordFolder(const ProjektInfo* a, const ProjektInfo* b);

// The string id of the filter for "save as" of the project.
int GetSaveFilterStringId(const ProjektInfo* project);

// True for the root of a file system: "/" and every mount point (a folder
// on another device than its parent). False for other and missing paths.
bool IsDriveRootPath(const std::string& path);
// True when the folder exists afterwards (parents are made as needed).
bool CreateDirectoryPath(const std::string& path);
// 0 when a and b name the same folder (one trailing separator ignored, case
// ignored), else the sign of the comparison.
int CompareFolderPaths(std::string a, std::string b);

// The folder a wave project goes to when its arrangement is copied from
// `vipFolder` into `newFolder`: sub-folders of the arrangement's folder are
// kept below the new folder, except that with `flatten` only "FreezeData/"
// keeps its sub-folder. The kept sub-folder is created.
std::string GetCopyTargetFolder(const std::string& vipFolder, const std::string& waveFolder,
                                const std::string& newFolder, bool flatten);

// Makes `path` unique against `collides` (which tests a full path): a base
// ending in two digits counts on from them ("Take07" -> "Take08"), else
// "01" ... are appended. True when the path did not collide at all; false
// when it was changed; with testOnly it is never changed. When no free name
// is found the path is cleared and false returned, so that nothing is
// overwritten.
bool MakeCopyNameUnique(std::string& path, const std::function<bool(const std::string&)>& collides,
                        bool testOnly = false);

}  // namespace rx::periphery
