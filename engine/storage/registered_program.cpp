/*
 * Turns a program's name into the path of an executable: first along PATH, then through the
 * desktop entries of the user's and the system's data folders, where the first hit wins. The
 * command found in a desktop entry goes through the same PATH lookup as a plain name, so each path
 * returned has passed IsProgramFile. Nothing is started or remembered; the environment is read
 * anew on each call.
 */
#include "engine/storage/registered_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace rx {
namespace {

// Folders usually carry the execute bit too, so the test for a regular file is needed beside X_OK.
// stat follows links, so a link to a program counts.
bool IsProgramFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Only absolute entries are kept: "/usr/bin::.:/bin" gives "/usr/bin" and "/bin". After a trailing
// ':' start equals the size, which substr allows and which yields an empty part.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = list.find(':', start);
    const std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty() && part[0] == '/') parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// A bare name on PATH; a name with a slash stands for itself.
std::string OnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return IsProgramFile(program) ? program : std::string();
  for (const std::string& folder : SplitList(Env("PATH"))) {
    const std::string candidate = folder + "/" + program;
    if (IsProgramFile(candidate)) return candidate;
  }
  return {};
}

// The program of a desktop entry: the first word of "Exec=" in its
// "[Desktop Entry]" group (quotes around it removed).
std::string DesktopEntryProgram(const std::string& file) {
  std::ifstream in(file);
  if (!in) return {};
  bool inEntry = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      // rfind at position 0 is a prefix test. Any other group header ends the entry, so the Exec
      // lines of additional actions are not taken.
      inEntry = line.rfind("[Desktop Entry]", 0) == 0;
      continue;
    }
    if (!inEntry || line.rfind("Exec=", 0) != 0) continue;
    std::string exec = line.substr(5);
    std::string word;
    if (!exec.empty() && exec[0] == '"') {
      const size_t close = exec.find('"', 1);
      // The word starts at 1, so its length is close - 1; without a closing quote it runs to the
      // end of the line.
      word = exec.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
      word = exec.substr(0, exec.find_first_of(" \t"));
    }
    // The first Exec line decides, even when its program does not exist.
    return word.empty() ? std::string() : OnPath(word);
  }
  return {};
}

}  // namespace

std::string FindRegisteredProgram(const std::string& name) {
  // A name with a path or a group of its own names no program.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  if (std::string found = OnPath(name); !found.empty()) return found;
  std::string home = Env("XDG_DATA_HOME");
  // A relative value is treated as unset, and without HOME the user's folder is left out of the
  // search.
  if (home.empty() || home[0] != '/') {
    const std::string user = Env("HOME");
    home = user.empty() ? std::string() : user + "/.local/share";
  }
  std::string dirs = Env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::vector<std::string> folders;
  if (!home.empty()) folders.push_back(home);
  for (const std::string& d : SplitList(dirs)) folders.push_back(d);
  for (const std::string& folder : folders) {
    if (std::string found = DesktopEntryProgram(folder + "/applications/" + name + ".desktop"); !found.empty()) {
      return found;
    }
  }
  return {};
}

}  // namespace rx
