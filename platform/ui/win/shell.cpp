// Shell open and mail through the desktop's own commands.
#include "platform/ui/win/shell.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/base/process.h"

namespace rx::ui::win {
namespace {

DesktopLauncher& Launcher() {
  static DesktopLauncher launcher;
  return launcher;
}

unsigned Launch(const std::vector<std::string>& argv) {
  if (Launcher()) return Launcher()(argv);
  return rx::platform::StartProgram(argv);
}

bool IsWebAddress(const std::string& s) {
  std::string lower;
  for (char c : s.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  // One token: no blanks or control characters that another program could
  // split or misread.
  for (unsigned char c : s)
    if (c <= ' ' || c == 0x7F) return false;
  return s.size() > (lower[4] == 's' ? 8u : 7u);
}

// The absolute path of an existing file that is no program; empty otherwise.
std::string OpenableFile(const std::string& name, uintptr_t* error) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(p, ec).lexically_normal();
  struct stat st {};
  if (ec || ::stat(abs.c_str(), &st) != 0) {
    *error = SE_ERR_FNF;
    return {};
  }
  if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
    *error = SE_ERR_ACCESSDENIED;  // opening a program would run it
    return {};
  }
  return abs.string();  // absolute: never read as an option
}

// Whether the desktop's opener could run the file rather than show it: a
// launcher or script type (a desktop entry, an archive of a program, a
// script the opener may hand to its interpreter), or a file that starts as
// a program does ("#!" or an ELF header) whatever its name. Addresses and
// files reach this from feeds and settings files, so such a file is never
// handed on, executable bit or not.
bool MayRunWhenOpened(const std::string& path) {
  static constexpr std::string_view kRunnable[] = {
      "desktop", "jar", "jnlp", "sh",  "bash", "zsh", "csh",  "ksh",     "fish",       "py",  "pyw", "pl",
      "rb",      "php", "js",   "exe", "com",  "bat", "cmd",  "msi",     "vbs",        "ps1", "appimage",
      "run",     "bin", "deb",  "rpm", "snap", "flatpak", "flatpakref", "apk", "lnk",  "reg", "scr",
      "cpl",     "command", "elf", "so", "x86_64"};
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view k : kRunnable)
    if (ext == k) return true;
  unsigned char head[4] = {};
  size_t got = 0;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
  return got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

}  // namespace

void SetDesktopLauncher(DesktopLauncher launcher) { Launcher() = std::move(launcher); }

uintptr_t ShellOpen(const char* verb, const char* file) {
  if (!file || !*file) return SE_ERR_FNF;
  if (verb && *verb && std::string(verb) != "open") return SE_ERR_NOASSOC;
  const std::string f(file);
  std::string target;
  if (IsWebAddress(f)) {
    target = f;
  } else if (f.find(':') != std::string::npos && f.find(':') > 1 && f.find('/') > f.find(':')) {
    return SE_ERR_ACCESSDENIED;  // another scheme (file:, news:, mailto: ...) is not ours to open
  } else {
    uintptr_t error = 0;
    target = OpenableFile(f, &error);
    if (target.empty()) return error;
    if (!std::filesystem::is_directory(target) && MayRunWhenOpened(target)) return SE_ERR_ACCESSDENIED;
  }
  const unsigned r = Launch({"xdg-open", target});
  if (r > 31) return 42;
  return r == rx::platform::kStartFileNotFound ? SE_ERR_NOASSOC : r;
}

bool SendMailWithAttachment(const std::string& path) {
  uintptr_t error = 0;
  const std::string file = OpenableFile(path, &error);
  if (file.empty()) return false;
  return Launch({"xdg-email", "--attach", file}) > 31;
}

}  // namespace rx::ui::win

HINSTANCE ShellExecute(HWND, const char* verb, const char* file, const char*, const char*, int) {
  return reinterpret_cast<HINSTANCE>(rx::ui::win::ShellOpen(verb, file));
}
