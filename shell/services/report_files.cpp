/*
 * Derives a report's path from the project's name and folder and opens it, leaving the caller to
 * close the stream; the whole-text writer builds on that and reports any failure to the user.
 */
#include "shell/services/report_files.h"

#include <unistd.h>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "platform/base/folders.h"

namespace rx {

std::FILE* CreateProjektTextFile(const ProjektInfo* project, std::string* path, bool rich) {
  if (project == nullptr) return nullptr;
  std::string name = project->pi_Name;
  // Only the file name counts: a name that carries folders writes no further.
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes: "mix.v2.vip" becomes "mix.v2", while ".vip" stays whole because
  // its dot is at 0.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty()) name = "project";
  name += rich ? ".rtf" : ".txt";
  std::string folder = project->pi_Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (folder.empty() || ::access(folder.c_str(), W_OK) != 0) folder = platform::SettingsFolder() + "/";
  const std::string file = folder + name;
  if (path != nullptr) *path = file;
  return std::fopen(file.c_str(), "wb");
}

bool WriteProjektTextFile(const ProjektInfo* project, const std::string& text, bool rich, std::string* path) {
  std::string file;
  std::FILE* f = CreateProjektTextFile(project, &file, rich);
  bool written = f != nullptr;
  if (f != nullptr) {
    written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that the stream is closed even after a short write;
    // it also flushes buffered text, so a full disk may show only here.
    written = std::fclose(f) == 0 && written;
  }
  if (path != nullptr) *path = file;
  if (!written) (void)ShowMessageText(("The file\n" + file + "\ncould not be written.").c_str(), 0x10);
  return written;
}

}  // namespace rx
