/*
 * Finds the tutorial videos and the demo project and hands them on to be played or opened. A video
 * path comes from the install settings; a search on disc tries it against the roots that CdRoots
 * supplies, from an installed source or else the mount table. PlayVideoFile passes the resulting
 * file to the desktop, while LoadDemoProject looks in one fixed folder below the program folder.
 * Where no player starts or the demo project is absent, the user gets a message naming the file.
 */
#include "shell/dialogs/tutorial_material.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/win/winapi.h"
#include "shell/app/use_counts.h"
#include "shell/dialogs/install_config.h"
#include "shell/view/open_file.h"

namespace rx {

namespace {

constexpr int kStringFirstVideo = 1567;   // "bitmaps\restorix_Tutorial.avi"
constexpr int kStringSecondVideo = 1568;  // "bitmaps\restorix_Tutorial2.avi"
constexpr int kStringNoVideoPlayer = 1570;
constexpr int kStringNoDemoProject = 1571;

// The one source shared by SetCdRootsSource and CdRoots, returned by reference so that it can be
// replaced. While it is empty, CdRoots reads the mount table at each call.
CdRootsSource& Source() {
  static CdRootsSource source;
  return source;
}

// The mount table's fields escape blanks and the like as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // The bound i + 3 < size keeps all three digits inside the field; a backslash without them is
    // copied as it stands. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank, and i += 3 with
    // the loop's own step passes all four characters.
    if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 2])) && std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string> MountedDiscs() {
  std::ifstream mounts("/proc/self/mounts");
  std::stringstream table;
  table << mounts.rdbuf();
  return DiscRootsOfMountTable(table.str());
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The settings write Windows paths; the files here take '/'.
std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string NameAndExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces the first %s by hand instead of using printf, so percent signs in the value or
// elsewhere in the format stay plain text. A format without %s is returned unchanged.
std::string Formatted(int id, const char* fallback, const std::string& value) {
  const std::string format = ResString(id, fallback);
  std::string text;
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  text = format.substr(0, at) + value + format.substr(at + 2);
  return text;
}

}  // namespace

std::vector<std::string> DiscRootsOfMountTable(const std::string& table) {
  std::vector<std::string> roots;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, folder, type;
    // A row with fewer than three fields is skipped. The folder is unescaped only after this
    // split, since a blank decoded earlier would break it into two fields.
    if (!(fields >> device >> folder >> type)) continue;
    if (type == "iso9660" || type == "udf") roots.push_back(Unescape(folder));
  }
  return roots;
}

void SetCdRootsSource(CdRootsSource source) { Source() = std::move(source); }

std::vector<std::string> CdRoots() { return Source() ? Source()() : MountedDiscs(); }

bool FindFileOnCdDrives(std::string* path) {
  if (path == nullptr || path->empty()) return false;
  std::string rest = Slashes(*path);
  const std::vector<std::string> roots = CdRoots();
  if (rest.front() == '/' && !HasDriveLetter(*path)) {
    // A place of this system's tree: only on a disc, as it stands.
    const bool onDisc = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
      // The closing slash makes the prefix end at a folder boundary: root "/media/cd" must not
      // match "/media/cdrom/a.avi".
      const std::string r = root.back() == '/' ? root : root + "/";
      return rest.compare(0, r.size(), r) == 0;
    });
    return onDisc && platform::FileExists(rest);
  }
  // With a disc at "/media/cd", "D:\Videos\a.avi" has become "D:/Videos/a.avi", loses its drive
  // letter here and its leading slash next, and is tried as "/media/cd/Videos/a.avi".
  if (HasDriveLetter(*path)) rest.erase(0, 2);
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (rest.empty()) return false;
  for (const std::string& root : roots) {
    // Roots are tried in order and the first hit wins; *path is written only then, so a failed
    // search leaves it alone.
    const std::string candidate = (root.back() == '/' ? root : root + "/") + rest;
    if (platform::FileExists(candidate)) {
      *path = candidate;
      return true;
    }
  }
  return false;
}

bool GetTutorialVideoPath(std::string* path, int which) {
  if (path == nullptr) return false;
  const char* key = which == 1 ? "TutorialVideo2" : which == 2 ? "TutorialVideo1" : "TutorialVideo3";
  const std::string fallback = ResString(which == 1 ? kStringFirstVideo : kStringSecondVideo,
                                         which == 1 ? "bitmaps\\restorix_Tutorial.avi"
                                                    : "bitmaps\\restorix_Tutorial2.avi");
  const std::string value =
      platform::GetProfileString(GetInstallConfigPath("TutorialVideo1"), "Web", key, fallback);
  if (HasDriveLetter(value)) {
    // The search works on a copy; when it fails, the caller still receives the configured path
    // along with false.
    std::string found = value;
    const bool there = FindFileOnCdDrives(&found);
    *path = there ? found : value;
    return there;
  }
  const std::string file = Slashes(value);
  *path = !file.empty() && file.front() == '/' ? file : platform::ProgramFolder() + "/" + file;
  return true;
}

VideoStart PlayVideoFile(const std::string& path, bool searchCd) {
  std::string file = path;
  // This check comes before the use is recorded, so a file not found on disc is neither counted
  // nor reported to the user.
  if (searchCd && !FindFileOnCdDrives(&file)) return VideoStart::kNotOnCd;
  file = Slashes(file);
  RecordUsageEvent("Video " + NameAndExtension(file) + " started.fct");
  // ShellExecute signals success by a value above 32; 32 and below are error codes.
  if (reinterpret_cast<uintptr_t>(ShellExecute(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) >
      32)
    return VideoStart::kStarted;
  // No player of the maker's other products and no video window of our own
  // to fall back on: the user learns why nothing plays.
  const std::string text =
      Formatted(kStringNoVideoPlayer, "No program to play the video \"%s\" was found.", file);
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return VideoStart::kNoPlayer;
}

VideoStart PlayTutorialVideoEntry(int index) {
  if (index < 0) return VideoStart::kNothing;
  char key[32];
  // Index 0 reads "VideoPath_1"; only when that is empty is "TutorialVideo1" of the other settings
  // file consulted.
  std::snprintf(key, sizeof key, "VideoPath_%d", index + 1);
  std::string path = platform::GetProfileString(GetInstallCfgPath(), "Tutorial", key, "");
  if (path.empty()) {
    std::snprintf(key, sizeof key, "TutorialVideo%d", index + 1);
    path = platform::GetProfileString(GetInstallConfigPath("TutorialVideo1"), "Web", key, "Tutorial.avi");
  }
  if (path.empty()) return VideoStart::kNothing;
  return PlayVideoFile(path, true);
}

bool LoadDemoProject(const std::string& fileName, bool checkOnly) {
  // Any folder in the argument is dropped, so "x\a.vip" is looked for as "a.vip" in the demo
  // folder.
  const std::string name = NameAndExtension(fileName);
  const std::string path = platform::ProgramFolder() + "/Audio/Demo-Project/" + name;
  const bool there = !name.empty() && platform::FileExists(path);
  // A mere check ends here, before any message or opening.
  if (checkOnly) return there;
  if (!there) {
    const std::string text = Formatted(kStringNoDemoProject,
                                       "The demo project \"%s\" is not installed: it belongs in the folder "
                                       "\"Audio/Demo-Project\" of the program folder.",
                                       name);
    (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenForCommandLine) != nullptr;
}

}  // namespace rx
