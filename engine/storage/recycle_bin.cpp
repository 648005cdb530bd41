/*
 * Puts a file into the user's trash by renaming it, never by copying its bytes. The path is made
 * absolute, the trash folders are created where missing, and then names are tried in turn: the
 * record is created and written first, the file moved second. A failure after the record was
 * created removes it again, so a record stays only beside a file that did move.
 */
#include "engine/storage/recycle_bin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/storage/filenames.h"

namespace rx {
namespace {

// Names tried before giving up on a free one.
constexpr int kTrashNameTries = 10000;

// Works on bytes, so each byte of a multi-byte character gets its own escape, and '/' stays as the
// separator: "/a b" becomes "/a%20b". The unsigned type keeps c >> 4 within 0..15 for bytes above
// 127.
std::string PercentEncoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// "." and ".." inside the path are not resolved here. Empty when the current folder cannot be had,
// which the caller takes as failure.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return std::string();
  return JoinPath(cwd, path);
}

// EEXIST counts as success because another program may make the folder between the stat and the
// mkdir.
bool MakeFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// One write may take fewer bytes than asked, so the loop goes on from what was taken; a signal
// only causes another try.
bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// A relative XDG_DATA_HOME is passed over like an unset one.
std::string TrashFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return JoinPath(base, "Trash/");
}

std::string TrashInfoRecord(const std::string& path, std::time_t when) {
  std::tm local {};
  ::localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + PercentEncoded(path) + "\nDeletionDate=" + date + "\n";
}

bool MoveFileToRecycleBin(const std::string& path) {
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link is trashed as a link, even when its target is
  // gone.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty()) return false;
  std::string name = absolute;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // Trailing slashes are gone by now, so "/a/b/" gives "b"; "/" alone gives an empty name and is
  // refused.
  name = name.substr(name.find_last_of('/') + 1);
  if (name.empty()) return false;

  const std::string trash = TrashFolder();
  std::string base = trash;
  base.pop_back();
  CreateFolderPath(base.substr(0, base.find_last_of('/') + 1));
  if (!MakeFolder(base) || !MakeFolder(trash + "files") || !MakeFolder(trash + "info")) return false;

  // The record is made first and exclusively: it reserves the name against
  // another program trashing a file of the same name at the same moment.
  for (int n = 1; n <= kTrashNameTries; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info = trash + "info/" + entry + ".trashinfo";
    const std::string target = trash + "files/" + entry;
    struct stat taken {};
    // A file in "files/" takes its name even when it has no record.
    if (::lstat(target.c_str(), &taken) == 0) continue;
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteWhole(fd, TrashInfoRecord(absolute, std::time(nullptr)));
    // close can report a write error that came late, so it counts towards a complete record.
    const bool closed = ::close(fd) == 0;
    if (written && closed) {
      // A file another program put under this name since the look above
      // is never replaced: the next name is tried.
      int moved = ::renameat2(AT_FDCWD, absolute.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
      // A file system that does not support RENAME_NOREPLACE answers EINVAL.
      if (moved != 0 && errno == EINVAL) moved = ::rename(absolute.c_str(), target.c_str());
      if (moved == 0) return true;
      if (errno == EEXIST) {
        ::unlink(info.c_str());
        continue;
      }
    }
    ::unlink(info.c_str());
    return false;
  }
  return false;
}

}  // namespace rx
