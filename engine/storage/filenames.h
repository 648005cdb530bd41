#pragma once
// File kinds by extension and the small path functions of the sample-file
// layer. Paths are POSIX; every reader also accepts '\' as a separator so that
// paths stored by older project files still split correctly.
#include <cstdint>
#include <string>

namespace rx {

// ---- extensions -----------------------------------------------------------

// Replaces the extension of `path` by `ext` (".wav"); with force false only
// supplies one when the file name has none.
void ChangeFileExtension(std::string& path, const std::string& ext, bool force);

void SetExtensionHDP(std::string& path, bool force);
void SetExtensionRAP(std::string& path, bool force);
void SetExtensionWAV(std::string& path, bool force);
void SetExtensionMP3(std::string& path, bool force);
void SetExtensionWMA(std::string& path, bool force);
void SetExtensionAIF(std::string& path, bool force);
void SetExtensionOGG(std::string& path, bool force);
void SetExtensionMID(std::string& path, bool force);
void SetExtensionVIP(std::string& path, bool force);
void SetExtensionASC(std::string& path, bool force);
void SetExtensionVEL(std::string& path, bool force);
void SetExtensionDMP(std::string& path, bool force);
void SetExtensionTCX(std::string& path, bool force);
void SetExtensionTOC(std::string& path, bool force);
void SetExtensionMPG(std::string& path, bool force);
void SetExtensionAVI(std::string& path, bool force);
void SetExtensionOBJ(std::string& path, bool force);
void SetExtensionEDL(std::string& path, bool force);
void SetExtensionMIX(std::string& path, bool force);

// Storage flags of a project (pi_FileFlags) for a source file's extension:
// 0xa0000000 MP3, 0x28000000 AIFF, 0x22000000 Ogg Vorbis, 0x20800000 MPEG,
// 0 otherwise.
uint32_t ProjektFlagsFromExtension(const std::string& path);
// The project file extension for the project's storage flags.
void SetProjektFileExtension(std::string& path, uint32_t flags);
// The overview file extension ("...0") for the project's storage flags.
void SetPeakFileExtension(std::string& path, uint32_t flags);
// The same by the sub-type number of project requests (1 MP3, 5 AIFF,
// 7 Ogg Vorbis, 2 MPEG, other: plain hard-disk project).
void SetProjektFileExtensionByType(std::string& path, int subType);
void SetPeakFileExtensionByType(std::string& path, int subType);
// ".HDP", ".HMP", ".HAP", ".HGP" or ".HPP", without regard to case.
bool IsHardDiskProjectFile(const std::string& path);

// ---- path pieces -----------------------------------------------------------

bool IsPathSeparator(char c);
// The extension with its dot ("" when none).
std::string GetPathExtension(const std::string& path);
// The same in lower case, for comparing with known extensions.
std::string GetLowerPathExtension(const std::string& path);
// Folder (ending in a separator, "" when none) and file name of a path.
void SplitPathFolderAndFile(const std::string& path, std::string* folder, std::string* name);
std::string GetPathFolder(const std::string& path);
std::string GetPathFileName(const std::string& path);
// The folder of a path, "./" when it names none.
std::string GetPathFolderOrCurrent(const std::string& path);
// Folder, file title (name without extension) and extension (with its dot).
// `drive` is "" on this system unless the path starts with "X:".
void SplitFolderPath(const std::string& path, std::string* drive, std::string* folder,
                     std::string* title, std::string* ext);
// folder + "/" (only when missing) + name.
std::string JoinPath(const std::string& folder, const std::string& name);
// Empty when either part is missing.
std::string JoinFolderAndName(const std::string& folder, const std::string& name);
// Appends "/" unless the path is empty or already ends in a separator.
void AppendBackslash(std::string& path);

// Windows-style attribute bits kept by the file layer.
inline constexpr uint32_t kAttrReadOnly = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrSystem = 0x4;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
// 0 and the attributes (read-only, hidden, directory, archive); 1 when the
// file is missing.
int GetFileAttributesMasked(const std::string& name, uint32_t* attributes);
// Sets or clears the read-only attribute (the only one this system stores);
// 0 on success.
int SetFileAttributesMasked(const std::string& name, uint32_t attributes);

bool FileExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool CreateFolderPath(const std::string& folder);

}  // namespace rx
