#include "engine/periphery/save_leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "engine/storage/filenames.h"
#include "engine/storage/save_temporary.h"
#include "platform/base/files.h"

namespace rx::periphery {
namespace {

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) out.emplace_back(e->d_name);
  ::closedir(d);
  return out;
}

// "<title>_FX_<digits>": a render file's title.
bool IsRenderTitle(const std::string& name, const std::string& title) {
  const std::string head = title + "_FX_";
  if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
  for (size_t i = head.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The side files a save of a file titled `title` makes: its overviews, its
// project header and its part files.
bool IsSideExtension(const std::string& ext, const std::string& ownExt) {
  if (ext == ownExt || ext == ".H0" || ext == ".H1" || ext == ".HDP") return true;
  return ext.size() == 4 && ext[0] == '.' && (ext[1] == 'W' || ext[1] == 'w') &&
         std::isdigit(static_cast<unsigned char>(ext[2])) && std::isdigit(static_cast<unsigned char>(ext[3]));
}

bool RemoveUnheld(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || platform::IsFileHeld(path)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace

int RemoveKilledSaveLeftovers(const std::string& path) {
  std::string folder, name;
  SplitPathFolderAndFile(path, &folder, &name);
  if (name.empty()) return 0;
  const std::string ext = GetPathExtension(name);
  const std::string title = name.substr(0, name.size() - ext.size());
  if (title.empty()) return 0;
  const std::string dir = folder.empty() ? std::string("./") : folder;
  // Only the saves of a WAVE file's view make work and render files.
  const bool wave = GetLowerPathExtension(name) == ".wav";
  int removed = 0;
  std::vector<std::string> leftTitles = {title + "~"};
  for (const std::string& other : FolderNames(folder)) {
    const std::string otherExt = GetPathExtension(other);
    const std::string otherTitle = other.substr(0, other.size() - otherExt.size());
    if (IsSaveTemporaryName(other, name)) {
      removed += RemoveUnheld(dir + other) ? 1 : 0;
    } else if (wave && (otherTitle == title + "~" || IsRenderTitle(otherTitle, title)) &&
               IsSideExtension(otherExt, ext)) {
      removed += RemoveUnheld(dir + other) ? 1 : 0;
      if (otherTitle != title + "~") leftTitles.push_back(otherTitle);
    }
  }
  // The project work files of the file and of the work files beside it.
  removed += platform::RemoveUnheldTemporaries(folder, title + ".");
  for (const std::string& t : leftTitles) removed += platform::RemoveUnheldTemporaries(folder, t + ".");
  return removed;
}

}  // namespace rx::periphery
