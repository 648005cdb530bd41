#include "platform/base/folders.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace rx::platform {
namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home.empty() ? std::string("/tmp") : home;
}

std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

constexpr const char* kFirstProgram = "restorix";

std::mutex& StemMutex() {
  static std::mutex m;
  return m;
}
std::string& Stem() {
  static std::string stem = kFirstProgram;
  return stem;
}

// $RESTORIX_HOME as the running program's home: restorix's own, a folder
// of it for the other programs. Empty when the variable is not set.
std::string TestHome() {
  std::string h = Env("RESTORIX_HOME");
  if (h.empty()) return h;
  h = WithoutTrailingSlash(h);
  const std::string stem = ProgramStem();
  return stem == kFirstProgram ? h : h + "/" + stem;
}
}  // namespace

void SetProgramStem(const std::string& stem) {
  // A name with a separator would put the settings outside their folder.
  if (stem.empty() || stem.find('/') != std::string::npos || stem == "." || stem == "..") return;
  std::lock_guard<std::mutex> lock(StemMutex());
  Stem() = stem;
}

std::string ProgramStem() {
  std::lock_guard<std::mutex> lock(StemMutex());
  return Stem();
}

std::string ProgramIniName() { return ProgramStem() + ".ini"; }

std::string UserSettingsFolder() {
  if (std::string x = Env("XDG_CONFIG_HOME"); !x.empty()) return WithoutTrailingSlash(x) + "/" + ProgramStem();
  return HomeFolder() + "/.config/" + ProgramStem();
}

// The program ini must be writable where it lies, or every change of the
// run would be lost at exit: the folder is made when missing and the ini
// opened for writing (created when missing, its contents untouched).
bool IniWritableIn(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::string ini = folder + "/" + ProgramIniName();
  const int fd = ::open(ini.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string SettingsFolder() {
  const std::string h = TestHome();
  if (h.empty()) return UserSettingsFolder();
  // Checked once per folder named: every profile access asks for the folder.
  static std::mutex mutex;
  static std::string checked;
  static bool writable = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (checked != h) {
    writable = IniWritableIn(h);
    checked = h;
  }
  return writable ? h : UserSettingsFolder();
}

bool EnsureSettingsFolder() {
  std::error_code ec;
  std::filesystem::create_directories(SettingsFolder(), ec);
  return std::filesystem::is_directory(SettingsFolder(), ec);
}

std::string DataFolder() {
  if (std::string h = TestHome(); !h.empty()) return h + "/data";
  if (std::string x = Env("XDG_DATA_HOME"); !x.empty()) return WithoutTrailingSlash(x) + "/" + ProgramStem();
  return HomeFolder() + "/.local/share/" + ProgramStem();
}

bool EnsureDataFolder() {
  std::error_code ec;
  std::filesystem::create_directories(DataFolder(), ec);
  return std::filesystem::is_directory(DataFolder(), ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return WithoutTrailingSlash(exe.parent_path().string());
}
}  // namespace rx::platform
