/*
 * Wraps POSIX file calls behind FileResult codes, and replaces files so that a reader sees either
 * the old content or the complete new one. The replacing writers share one path: a uniquely named
 * temporary beside the target, data, mode, sync, close, and then a rename within the same file
 * system. The fixed shape of the temporary names lets the two cleanup functions recognise
 * leftovers of interrupted writes. The last part does the same below a root folder, walking from
 * descriptor to descriptor so that neither ".." nor a symbolic link leads out of it.
 * ConfinedFileWriter there expects Open, then Write calls, then Commit; anything not committed is
 * discarded.
 */
#include "platform/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/base/work_files.h"
#include "platform/base/writefault.h"

namespace rx::platform {
namespace {

// Takes errno as a value, so callers that still have to close something first can save it
// beforehand. ENOTDIR counts as not found because a path that runs through a plain file cannot
// exist.
FileResult FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return FileResult::kNotFound;
    case EEXIST: return FileResult::kAlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS: return FileResult::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileResult::kNoSpace;
    case EXDEV: return FileResult::kCrossDevice;
    case EISDIR: return FileResult::kIsFolder;
    default: return FileResult::kFailed;
  }
}

// Purely textual: "a/b.wav" gives "a", "/b.wav" gives "/", and "b.wav" gives ".". Since "/" and
// "." map to themselves, a caller climbing upwards can tell that it has reached the top.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Loops because a single write may take only part of the data. On false, errno holds the reason,
// and callers pass it straight to FromErrno.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = WriteFd(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // A write of zero bytes sets no errno, so one is supplied here; without it FromErrno would
      // translate a leftover value, and retrying could loop without end.
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Device and inode together identify a file, so two spellings, a link or a second hard link all
// compare equal where the path strings would differ.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

constexpr char kTempMark[] = ".rxtmp-";
// One less than the array size, to leave out the terminating zero: 7 characters here, which makes
// 13 with the suffix.
constexpr size_t kTempMarkSize = sizeof kTempMark - 1;
constexpr size_t kTempSuffixSize = 6;  // the XXXXXX that mkstemp fills

// A new unique file beside target; fd open for writing, name in tmp.
int CreateSibling(const std::string& target, std::string& tmp) {
  tmp = target + kTempMark + std::string(kTempSuffixSize, 'X');
  const int fd = mkstemp(tmp.data());
  // A kill from here to the rename leaves it: the next start finds it noted.
  if (fd >= 0) NoteWorkFile(tmp);
  return fd;
}

// True for the names CreateSibling makes, and only those.
bool IsOwnTemporaryName(std::string_view name) {
  // At least one character must stand before the mark. For "song.rxtmp-Ab12Cd", 17 characters
  // long, the mark is then expected at 17 - 6 - 7 = 4.
  if (name.size() <= kTempMarkSize + kTempSuffixSize) return false;
  const size_t mark = name.size() - kTempSuffixSize - kTempMarkSize;
  if (name.substr(mark, kTempMarkSize) != kTempMark) return false;
  return std::all_of(name.end() - kTempSuffixSize, name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// A rename is a change to the folder, so the folder has to be synced too before the new name is
// sure to survive a power loss. This is best effort: the file is already in place, and failures
// are not reported.
void SyncFolder(const std::string& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

mode_t DefaultFileMode() {
  // The umask is process-wide; reading it by setting it is safe only when
  // no other thread creates files meanwhile, so it is taken once.
  static const mode_t mode = [] {
    // umask can only be read by setting it, hence the second call that restores it. A umask of 022
    // gives 0666 & ~022 = 0644, and 077 gives 0600.
    const mode_t m = ::umask(022);
    ::umask(m);
    return static_cast<mode_t>(0666 & ~m);
  }();
  return mode;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool IsWorkFileName(std::string_view name) { return IsOwnTemporaryName(name); }

const char* FileResultText(FileResult result) {
  switch (result) {
    case FileResult::kOk: return "done";
    case FileResult::kNotFound: return "file not found";
    case FileResult::kAlreadyExists: return "file already exists";
    case FileResult::kAccessDenied: return "access denied";
    case FileResult::kNoSpace: return "no space left";
    case FileResult::kSameFile: return "same file";
    case FileResult::kCrossDevice: return "other file system";
    case FileResult::kIsFolder: return "is a folder";
    case FileResult::kFailed: return "failed";
    case FileResult::kLeavesFolder: return "leaves its folder";
  }
  // Reached only for a value outside the enumeration. With no default in the switch, a compiler
  // can warn when a new result has no text.
  return "failed";
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link does not exist here. Devices and pipes do count as
  // files; only folders are excluded.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// -1 stands for both "missing" and "is a folder", which keeps it distinct from an empty file's 0.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool IsReadOnly(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Setting read-only clears the write bit for owner, group and others, while lifting it gives
  // write permission back to the owner alone. A file of mode 0664 therefore goes to 0444 and
  // returns as 0644.
  mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0;
}

FileResult DeleteFile(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, as unlink does: a dangling link can be deleted, and a link to
  // a folder is removed as a link instead of being refused as a folder.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return FileResult::kNotFound;
  if (S_ISDIR(st.st_mode)) return FileResult::kIsFolder;
  return ::unlink(path.c_str()) == 0 ? FileResult::kOk : FromErrno(errno);
}

FileResult RenameFile(const std::string& from, const std::string& to, bool replace) {
  struct stat src, dst;
  if (from.empty() || to.empty() || ::lstat(from.c_str(), &src) != 0) return FileResult::kNotFound;
  // Both names are examined without following links, because rename also acts on the link itself.
  // The replace check comes before the folder check, so an existing folder at the target gives
  // kAlreadyExists when replace is off and kIsFolder when it is on.
  if (::lstat(to.c_str(), &dst) == 0) {
    if (SameFile(src, dst)) {
      // Only the spelling changes (for example the case of a letter).
      if (from == to) return FileResult::kSameFile;
      return ::rename(from.c_str(), to.c_str()) == 0 ? FileResult::kOk : FromErrno(errno);
    }
    if (!replace) return FileResult::kAlreadyExists;
    if (S_ISDIR(dst.st_mode)) return FileResult::kIsFolder;
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? FileResult::kOk : FromErrno(errno);
}

FileResult MoveFile(const std::string& from, const std::string& to, bool replace) {
  const FileResult r = RenameFile(from, to, replace);
  // Only a move between file systems needs the copy; other failures would only repeat there.
  if (r != FileResult::kCrossDevice) return r;
  const FileResult c = CopyFile(from, to, replace);
  if (c != FileResult::kOk) return c;
  // The source goes only after CopyFile has synced the copy and put it in place. If the deletion
  // fails, both files exist and the caller gets the reason for the deletion's failure.
  const FileResult d = DeleteFile(from);
  return d == FileResult::kOk ? FileResult::kOk : d;
}

FileResult CopyFile(const std::string& from, const std::string& to, bool replace) {
  struct stat src, dst;
  if (from.empty() || to.empty() || ::stat(from.c_str(), &src) != 0) return FileResult::kNotFound;
  if (S_ISDIR(src.st_mode)) return FileResult::kIsFolder;
  if (::stat(to.c_str(), &dst) == 0) {
    // Checked before replace, so that copying a file onto itself through a link or another
    // spelling reports kSameFile either way.
    if (SameFile(src, dst)) return FileResult::kSameFile;
    if (!replace) return FileResult::kAlreadyExists;
    if (S_ISDIR(dst.st_mode)) return FileResult::kIsFolder;
  }
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FromErrno(errno);
  std::string tmp;
  // The copy grows beside the target, not in a temporary folder, because the final link or rename
  // works only within one file system.
  const int out = CreateSibling(to, tmp);
  if (out < 0) {
    // close may change errno, so the reason is saved first.
    const int err = errno;
    ::close(in);
    return FromErrno(err);
  }
  FileResult result = FileResult::kOk;
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ReadFd(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      result = FromErrno(errno);
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) {
      result = FromErrno(errno);
      break;
    }
  }
  // Set through the descriptor before the file gets its final name, so the target never appears
  // with the private mode that mkstemp gives. The mask 07777 keeps the permission bits and drops
  // the file type.
  if (result == FileResult::kOk && ::fchmod(out, src.st_mode & 07777) != 0) result = FromErrno(errno);
  if (result == FileResult::kOk && SyncFd(out) != 0) result = FromErrno(errno);
  // The close stands first in the condition so that it runs after an earlier failure as well. Some
  // file systems report a write error only here, but the first error found is the one returned.
  if (::close(out) != 0 && result == FileResult::kOk) result = FromErrno(errno);
  ::close(in);
  if (result == FileResult::kOk) {
    // link refuses a name that is already taken, so existence test and creation are a single step,
    // which rename does not offer. On success the file briefly has two names, and the unlink below
    // removes the temporary one.
    if (!replace && ::link(tmp.c_str(), to.c_str()) != 0) {
      // Without replace a target that appeared meanwhile is not overwritten;
      // file systems without hard links fall back to a plain rename.
      const int err = errno;
      result = err == EEXIST ? FileResult::kAlreadyExists : FileResult::kOk;
      if (result == FileResult::kOk && ::rename(tmp.c_str(), to.c_str()) != 0) result = FromErrno(errno);
    } else if (replace && ::rename(tmp.c_str(), to.c_str()) != 0) {
      result = FromErrno(errno);
    }
  }
  ::unlink(tmp.c_str());  // gone after the rename, else the leftover copy
  return result;
}

// Makes the missing folders from the top down. "/a//b" creates "/a" and then "/a/b"; the empty
// part between the two slashes has no length and is skipped.
bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  std::string part;
  size_t i = 0;
  if (path[0] == '/') {
    part = "/";
    i = 1;
  }
  while (i <= path.size()) {
    const size_t slash = path.find('/', i);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > i) {
      if (!part.empty() && part.back() != '/') part += '/';
      part += path.substr(i, end - i);
      // EEXIST is accepted without asking what exists there. If it is a plain file, either the
      // next mkdir fails or the FolderExists at the end says no.
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  return FolderExists(path);
}

// Answers for paths that do not exist yet: while the path is missing, it climbs to the parent and
// asks there. For "new/sub/x.wav" it tries "new/sub", "new" and finally ".". Other errors give -1,
// which is distinct from a full disk's 0.
int64_t GetDiskFreeBytes(const std::string& path) {
  std::string p = path.empty() ? std::string(".") : path;
  if (IsInFullFolder(p)) return 0;
  for (int guard = 0; guard < 256; ++guard) {
    struct statvfs vfs;
    // f_bavail leaves out the blocks reserved for the superuser, and it is counted in units of
    // f_frsize.
    if (::statvfs(p.c_str(), &vfs) == 0) return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    const std::string parent = FolderOf(p);
    if (parent == p) return -1;
    p = parent;
  }
  return -1;
}

// Compares without regard to the case of ASCII letters and needs no recursion: only the latest
// star is remembered, and on a mismatch it takes in one more character. With "a*b" and "axbyb" the
// star first takes "x", the "b" matches too early, and the retries stretch the star to "xby"
// before the last "b" fits.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Back to just behind the star, with the name resumed one character later than at the
      // previous try. starN only grows, so the loop ends.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "name.*" also matches "name" without extension, as on Windows.
  if (p < pattern.size() && pattern.substr(p) == ".*") return true;
  return p == pattern.size();
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& wildcard) {
  std::vector<std::string> names;
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    // Copied because the next readdir may overwrite the entry.
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(wildcard.empty() ? std::string_view("*") : std::string_view(wildcard), name)) continue;
    if (FileExists(dir + "/" + name)) names.push_back(name);
  }
  ::closedir(d);
  // readdir returns names in no particular order; sorting by bytes makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the descriptor's number while changing what it refers to, so code that holds fd goes on
// using it. The new opening starts at offset 0. If open fails, fd is left as it was.
bool ReopenForWriting(int fd, const std::string& path) {
  const int rw = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (rw < 0) return false;
  const bool ok = ::dup3(rw, fd, O_CLOEXEC) == fd;
  ::close(rw);
  return ok;
}

// The mode bits are looked at as well because access grants the superuser writing even to a file
// without a single write bit.
bool MayWriteFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::access(path.c_str(), W_OK) == 0;
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string folder = (t && *t) ? t : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Creates the file, empty, to reserve the name; the caller owns it and has to remove it. An empty
// result means failure.
std::string TempFileName(const std::string& folder, const std::string& prefix) {
  std::string dir = folder.empty() ? TempFolder() : folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string name = dir + "/" + prefix + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which mkstemps must skip to find the X characters.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

std::string StoredPathFileName(std::string_view stored) {
  // Both separators count, so "C:\takes\a.wav" and "/takes/a.wav" both give "a.wav". A path that
  // ends in a separator gives an empty name.
  const size_t cut = stored.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  // "C:name" names a file relative to a drive.
  if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  return std::string(name);
}

// Turns a path saved on Windows or here into a usable one. Drive and network paths keep only their
// file name, looked up in baseFolder: "C:\x\a.wav" with base "/p" becomes "/p/a.wav". Relative
// ones keep their folders: "sub\.\a.wav" becomes "/p/sub/a.wav". ".." parts are left as they
// stand, so this does not confine a path to the base.
std::string NormalizeStoredPath(std::string_view stored, const std::string& baseFolder) {
  if (stored.empty()) return {};
  const bool drive = stored.size() >= 2 && stored[1] == ':' &&
                     ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  const bool network = stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\';
  std::string p;
  if (drive || network) {
    p = StoredPathFileName(stored);
    if (!baseFolder.empty()) p = baseFolder + "/" + p;
  } else {
    p.assign(stored);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p[0] != '/' && !baseFolder.empty()) p = baseFolder + "/" + p;
  }
  // Drop empty and "." parts.
  const bool absolute = !p.empty() && p[0] == '/';
  std::string out;
  size_t i = 0;
  while (i <= p.size()) {
    size_t slash = p.find('/', i);
    if (slash == std::string::npos) slash = p.size();
    const std::string_view part(p.data() + i, slash - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() || absolute) out += '/';
      out.append(part);
    }
    i = slash + 1;
  }
  if (out.empty()) out = absolute ? "/" : ".";
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Only a plain file is read: a name that leads to a device or a pipe
  // (a link to /dev/zero put where a preset or project is expected) would be
  // read until memory runs out, or would block the open for ever. Opened
  // without blocking for that reason; a plain file reads the same either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The size only spares reallocations. The loop reads to the end of the file whatever stat said,
  // since the file may grow or shrink meanwhile.
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ReadFd(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      // A failed read leaves no partial content behind for the caller.
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// On failure bytes is empty and error, which may be null, receives a sentence naming the path. A
// file of exactly maxBytes is accepted.
bool ReadSmallTextFile(const std::string& path, int64_t maxBytes, std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    bytes.clear();
    if (error != nullptr) *error = why;
    return false;
  };
  const int64_t size = FileSize(path);
  if (size < 0) return fail("cannot open \"" + path + "\"");
  if (size > maxBytes) return fail("\"" + path + "\" is too large");
  if (!ReadWholeFile(path, bytes)) return fail("cannot read \"" + path + "\"");
  // Checked again on what was really read, because the file may have grown since its size was
  // taken.
  if (static_cast<int64_t>(bytes.size()) > maxBytes) return fail("\"" + path + "\" is too large");
  if (bytes.find('\0') != std::string::npos) return fail("\"" + path + "\" is not a text file");
  return true;
}

FileResult WriteFileAtomically(const std::string& target, std::string_view bytes) {
  if (target.empty()) return FileResult::kNotFound;
  // A symbolic link stays a link: its target file is replaced.
  std::string path = target;
  struct stat lst;
  if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      path = real;
      // realpath allocates its result with malloc when given no buffer, and the caller has to free
      // it.
      std::free(real);
    }
  }
  struct stat old;
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return FileResult::kIsFolder;
  std::string tmp;
  const int fd = CreateSibling(path, tmp);
  if (fd < 0) return FromErrno(errno);
  FileResult result = FileResult::kOk;
  if (!WriteAll(fd, bytes.data(), bytes.size())) result = FromErrno(errno);
  // A replaced file passes its permissions on to the new one; without this, each save would leave
  // it with mkstemp's 0600.
  const mode_t mode = hadOld ? (old.st_mode & 07777) : DefaultFileMode();
  if (result == FileResult::kOk && ::fchmod(fd, mode) != 0) result = FromErrno(errno);
  // Synced before the rename: otherwise a power loss could leave the new name on a file whose data
  // never reached the disk, with the old content gone.
  if (result == FileResult::kOk && SyncFd(fd) != 0) result = FromErrno(errno);
  if (::close(fd) != 0 && result == FileResult::kOk) result = FromErrno(errno);
  if (result == FileResult::kOk && ::rename(tmp.c_str(), path.c_str()) != 0) result = FromErrno(errno);
  if (result != FileResult::kOk) {
    ::unlink(tmp.c_str());
    return result;
  }
  SyncFolder(FolderOf(path));
  return FileResult::kOk;
}

// Hands out the name of an empty, closed file beside target. The caller fills it and then renames
// or deletes it.
std::string CreateTemporarySibling(const std::string& target) {
  if (target.empty()) return {};
  std::string tmp;
  const int fd = CreateSibling(target, tmp);
  if (fd < 0) return {};
  // mkstemp makes the file private; the file it becomes is an ordinary new
  // file and gets the mode every other new file gets.
  const bool ok = ::fchmod(fd, DefaultFileMode()) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return {};
  }
  return tmp;
}

// Offset moves on with each partial write, so after a failure it tells how far the data got.
bool PwriteAll(int fd, const void* data, size_t size, int64_t* offset) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = PwriteFd(fd, p, size, static_cast<off_t>(*offset));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // the disk takes nothing more
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    *offset += n;
  }
  return true;
}

// Takes over fd and the work file: the descriptor is closed on each path, and without keep, or
// after a failure, the work file is deleted and the target stays untouched.
bool FinishWorkFile(int fd, const std::string& work, const std::string& target, bool keep) {
  // The rename replaces an old file: only what the disk kept may take its place.
  bool ok = keep && SyncFd(fd) == 0;
  // close comes before "&& ok" so that a false ok cannot skip it.
  ok = ::close(fd) == 0 && ok;
  ok = ok && RenameFile(work, target, true) == FileResult::kOk;
  if (!ok) {
    (void)DeleteFile(work);
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

// Tells whether some process still uses the file, first by lock and then by open descriptors. What
// cannot be decided counts as held, since callers delete files on a false; only a file that stat
// cannot find is reported as free.
bool IsFileHeld(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  // A writer's lock (taken from the file's creation on).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;
  // LOCK_NB makes this a question instead of a wait. The close that follows drops a lock obtained
  // here, and it also has to precede the scan below, which covers this process and would otherwise
  // find this very descriptor.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  if (locked) return true;
  // A descriptor of any process on it.
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return true;
  bool held = false;
  while (const dirent* p = !held ? ::readdir(proc) : nullptr) {
    // Only the numeric entries of /proc are processes.
    if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
    const std::string fds = std::string("/proc/") + p->d_name + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (d == nullptr) continue;  // gone, or not ours to look at
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      struct stat st {};
      // stat follows the entry to the open file itself, so the comparison by device and inode
      // holds even if the file was opened under another name.
      if (::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
          st.st_ino == target.st_ino) {
        held = true;
        break;
      }
    }
    ::closedir(d);
  }
  ::closedir(proc);
  return held;
}

int RemoveUnheldTemporaries(const std::string& folder, const std::string& prefix) {
  // An empty prefix would match each temporary in the folder, whichever file it belongs to, so it
  // removes nothing.
  if (prefix.empty()) return 0;
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    // Both tests are needed: the prefix ties the name to the caller's file, and the shape keeps
    // ordinary files that merely begin alike.
    if (name.substr(0, prefix.size()) != prefix || !IsOwnTemporaryName(name)) continue;
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || IsFileHeld(path) ||
        IsNotedByRunningProgram(path)) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

int RemoveStaleTemporaries(const std::string& folder, int64_t minAgeSeconds) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!IsOwnTemporaryName(e->d_name)) continue;
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The age test comes first because it is cheap, while IsFileHeld may walk through the
    // descriptors of the running processes. With minAgeSeconds 3600, a file changed 3599 seconds
    // ago stays.
    if (now - st.st_mtime < minAgeSeconds || IsFileHeld(path) || IsNotedByRunningProgram(path)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// ---- files confined to a folder -------------------------------------------------

namespace {

// The parts of a relative path; empty and "." parts dropped. False for a
// ".." part.
bool SplitRelative(const std::string& relative, std::vector<std::string>* parts) {
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    start = end + 1;
  }
  return true;
}

// Opens the folder `parts[0..count)` below `rootFd` one part at a time,
// without following a link; missing parts are made when `create` is set.
// -1 with `result` set on failure.
int OpenFolderBelow(int rootFd, const std::vector<std::string>& parts, size_t count, bool create,
                    FileResult* result) {
  // A duplicate lets the loop close each folder as it steps down without closing the caller's
  // rootFd. With count 0 the duplicate itself is the result.
  int fd = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; fd >= 0 && i < count; ++i) {
    if (create && ::mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
      *result = FromErrno(errno);
      ::close(fd);
      return -1;
    }
    // Each part is opened relative to the folder already held, so renaming or relinking a folder
    // higher up cannot divert the walk. O_NOFOLLOW alone covers only the last part of a path,
    // which is why the parts are opened singly.
    const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // A link answers ELOOP or, with O_DIRECTORY, ENOTDIR.
      const int err = errno;
      struct stat st {};
      const bool link = ::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      *result = link ? FileResult::kLeavesFolder : FromErrno(err);
      ::close(fd);
      return -1;
    }
    ::close(fd);
    fd = next;
  }
  if (fd < 0) *result = FromErrno(errno);
  return fd;
}

// The root itself may be a link; the ban on links applies to what lies below it.
int OpenRoot(const std::string& folder, FileResult* result) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) *result = FromErrno(errno);
  return fd;
}

// A link where the file itself is to stand refuses the write; a folder
// there cannot be replaced.
FileResult CheckTargetName(int folderFd, const std::string& name, struct stat* old, bool* exists) {
  *exists = ::fstatat(folderFd, name.c_str(), old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!*exists) return errno == ENOENT ? FileResult::kOk : FromErrno(errno);
  if (S_ISLNK(old->st_mode)) return FileResult::kLeavesFolder;
  if (S_ISDIR(old->st_mode)) return FileResult::kIsFolder;
  return FileResult::kOk;
}

}  // namespace

ConfinedFileWriter::~ConfinedFileWriter() { Discard(); }

void ConfinedFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  // The temporary is removed relative to folderFd_, so that descriptor has to be closed after
  // this. The members are then reset, which makes a second Discard, such as the destructor's, do
  // nothing.
  if (!tmp_.empty()) ::unlinkat(folderFd_, tmp_.c_str(), 0);
  if (folderFd_ >= 0) ::close(folderFd_);
  fd_ = folderFd_ = -1;
  tmp_.clear();
  name_.clear();
}

// Drops an unfinished file first, so one writer can serve several files in turn. Missing folders
// on the way are created and remain even if the file is never committed.
FileResult ConfinedFileWriter::Open(const std::string& folder, const std::string& relative) {
  Discard();
  std::vector<std::string> parts;
  if (!SplitRelative(relative, &parts)) return FileResult::kLeavesFolder;
  // Nothing left after splitting, as with "." or "a" reduced to no parts, means that the path
  // names the root folder itself.
  if (parts.empty()) return FileResult::kIsFolder;
  FileResult result = FileResult::kFailed;
  const int root = OpenRoot(folder, &result);
  if (root < 0) return result;
  folderFd_ = OpenFolderBelow(root, parts, parts.size() - 1, true, &result);
  ::close(root);
  if (folderFd_ < 0) return result;
  name_ = parts.back();
  struct stat old {};
  bool exists = false;
  result = CheckTargetName(folderFd_, name_, &old, &exists);
  if (result != FileResult::kOk) {
    Discard();
    return result;
  }
  // Only remembered here; the temporary stays at 0600 until Commit sets this mode.
  mode_ = exists ? (old.st_mode & 07777) : DefaultFileMode();
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One seed per thread, so no lock is needed. It need not be unpredictable: O_EXCL below is what
  // guarantees a new file, and a clash merely costs another attempt.
  static thread_local uint64_t seed = static_cast<uint64_t>(::time(nullptr)) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                                      reinterpret_cast<uintptr_t>(&seed);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string tmp = name_ + kTempMark;
    for (size_t i = 0; i < kTempSuffixSize; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // Takes the upper bits, because the low bits of such a multiply-and-add generator repeat
      // after short periods.
      tmp.push_back(kAlphabet[(seed >> 33) % (sizeof kAlphabet - 1)]);
    }
    // The name has the same shape as those from mkstemp, so the cleanup functions recognise it
    // too. Errors other than EEXIST would recur with another name and end the attempts.
    fd_ = ::openat(folderFd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) tmp_ = tmp;
    else if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    result = FromErrno(errno);
    Discard();
    return result;
  }
  return FileResult::kOk;
}

// A failure is not remembered by the object: the caller has to act on the result and not go on to
// Commit.
FileResult ConfinedFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return FileResult::kFailed;
  return WriteAll(fd_, static_cast<const char*>(data), size) ? FileResult::kOk : FromErrno(errno);
}

FileResult ConfinedFileWriter::Commit() {
  if (fd_ < 0) return FileResult::kFailed;
  FileResult result = FileResult::kOk;
  if (::fchmod(fd_, mode_) != 0 || SyncFd(fd_) != 0) result = FromErrno(errno);
  if (::close(fd_) != 0 && result == FileResult::kOk) result = FromErrno(errno);
  // Marks the descriptor as closed, even when close failed, so that Discard does not close a
  // number which may already belong to another file.
  fd_ = -1;
  // A link may have been put where the file goes while it was written.
  struct stat old {};
  bool exists = false;
  if (result == FileResult::kOk) result = CheckTargetName(folderFd_, name_, &old, &exists);
  if (result == FileResult::kOk && ::renameat(folderFd_, tmp_.c_str(), folderFd_, name_.c_str()) != 0) {
    result = FromErrno(errno);
  }
  if (result == FileResult::kOk) {
    // The temporary name no longer exists after the rename; clearing it keeps Discard from trying
    // to unlink it. On failure it stays set, and Discard removes the file.
    tmp_.clear();
    ::fsync(folderFd_);
  }
  Discard();
  return result;
}

FileResult CreateFolderBelow(const std::string& folder, const std::string& relative) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, &parts)) return FileResult::kLeavesFolder;
  FileResult result = FileResult::kFailed;
  const int root = OpenRoot(folder, &result);
  if (root < 0) return result;
  // All parts are folders here, unlike in Open, where the last is the file. Existing folders are
  // fine, and an empty relative path succeeds if the root opens.
  const int fd = OpenFolderBelow(root, parts, parts.size(), true, &result);
  ::close(root);
  if (fd < 0) return result;
  ::close(fd);
  return FileResult::kOk;
}

// Looks without creating anything, so that a path can be refused before work starts. It describes
// only the moment of the call; ConfinedFileWriter makes its own checks while opening and
// committing.
FileResult CheckStaysInFolder(const std::string& folder, const std::string& relative) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, &parts)) return FileResult::kLeavesFolder;
  FileResult result = FileResult::kOk;
  int fd = OpenRoot(folder, &result);
  // A root that does not exist yet contains no link that could lead out.
  if (fd < 0) return result == FileResult::kNotFound ? FileResult::kOk : result;
  result = FileResult::kOk;
  for (const std::string& part : parts) {
    struct stat st {};
    if (::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;  // missing: made later
    if (S_ISLNK(st.st_mode)) {
      result = FileResult::kLeavesFolder;
      break;
    }
    if (!S_ISDIR(st.st_mode)) break;  // the write itself will fail there
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
    if (fd < 0) break;
  }
  if (fd >= 0) ::close(fd);
  return result;
}

}  // namespace rx::platform
