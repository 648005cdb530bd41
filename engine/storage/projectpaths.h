#pragma once
// Project paths and file names: the file behind a project, the program's
// standard folders, unique project names, names for processed ("_FX") files,
// names cleaned of characters that file systems and other programs refuse,
// and the mapping of any path into the project-files folder.
#include <ctime>
#include <string>

#include "engine/core/records.h"

namespace rx {

std::string GetProjektFileName(const ProjektInfo* project);
bool GetProjektFileNameN(const ProjektInfo* project, char* buffer, int size);
std::string GetProjektFileTitle(const ProjektInfo* project);

// The program's audio folder, <data>/Audio/ (the data folder stands where
// other systems keep files beside the program), created when missing.
std::string ProgramAudioFolder();
// The project-files folder (string 1080 below the data folder, else
// "Audio/ProjectFiles"), created with its parents; true when it exists.
bool GetProjectFilesFolder(std::string* out);
// The temporary-files folder joined with "restorix Temporary Files/".
std::string GetTempFolder();
// The temporary-files setting (the system's temporary folder by default).
void SetTempFilesSetting(const std::string& folder);
// The base folder of the temporary files in force (the setting, or the
// system's temporary folder while it is empty).
std::string GetTempFilesSetting();
// Each running program keeps its temporary files in a folder of its own
// below the shared one (empty: the shared folder itself), so that a start
// or an exit never takes the undo files of another program still running.
void SetTempFolderInstance(const std::string& instance);
// Removes the program's own temporary folder with everything in it, and
// makes it anew when keepFolder; nothing without an instance folder.
void DeleteTempFiles(bool keepFolder);
std::string MakeTempFileName(const ProjektInfo* project);

// By files: the first of base01..base999 (with the extension, ".wav" when
// none) that does not exist in the folder; otherwise by the open projects.
void MakeUniqueProjektName(const ProjektInfo* project, std::string& name, const std::string& folder,
                           const char* extension, bool byFiles);
bool RemoveDotsFromFileTitle(std::string& path);
bool StripInvalidNameChars(std::string& name);
bool SanitizeName(std::string& name, bool remove);
void MakeMirrorPath(std::string& path);
int FindFreeFxNumber(const std::string& base);

// The effect-file naming settings (set by the shell's settings reader).
struct FxFileNameSettings {
  bool dated = false;     // "_<effect>_<date>_<time>"
  bool numbered = false;  // "_FX001" ...
  bool dayFirst = false;  // the language writes the day first
};
FxFileNameSettings& GetFxFileNameSettings();
// Name of an effect by id, used in dated effect-file names (installed by the
// effect side; "" without one).
void SetEffectShortNameLookup(std::string (*lookup)(int effectId));
// The clock of dated effect-file names (null: the system clock).
void SetFxFileNameClock(std::time_t (*clock)());

void AppendFxSuffix(std::string& name, int number, int effectId);
void MakeFxFileName(const ProjektInfo* project, std::string& out, int number, bool inPlace,
                    const ProjektInfo* other, int effectId);
int GetLongPathNameDynamic(const std::string& shortPath, std::string& out);

// A media file named by an arrangement that moved with its folder: when
// `path` is not there but a file of its name (after the last '/' or '\')
// stands in the project's folder, the path becomes that file. True when it
// was replaced; a name that is empty, "." or ".." never is.
bool ResolveMediaPath(const ProjektInfo* project, std::string& path);

}  // namespace rx
