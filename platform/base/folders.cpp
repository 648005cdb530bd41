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
}  // namespace

std::string UserSettingsFolder() {
  if (std::string x = Env("XDG_CONFIG_HOME"); !x.empty()) return WithoutTrailingSlash(x) + "/restorix";
  return HomeFolder() + "/.config/restorix";
}

// The program ini must be writable where it lies, or every change of the
// run would be lost at exit: the folder is made when missing and the ini
// opened for writing (created when missing, its contents untouched).
bool IniWritableIn(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::string ini = folder + "/" + kProgramIni;
  const int fd = ::open(ini.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string SettingsFolder() {
  std::string h = Env("RESTORIX_HOME");
  if (h.empty()) return UserSettingsFolder();
  h = WithoutTrailingSlash(h);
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
  if (std::string h = Env("RESTORIX_HOME"); !h.empty()) return WithoutTrailingSlash(h) + "/data";
  if (std::string x = Env("XDG_DATA_HOME"); !x.empty()) return WithoutTrailingSlash(x) + "/restorix";
  return HomeFolder() + "/.local/share/restorix";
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
