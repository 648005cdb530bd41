/*
 * Splits, joins and rewrites file paths as plain strings, maps extensions to project flags and
 * back, and reads or changes the permission bits of files on disk. The path functions rest on
 * FileNameStart, which finds where the folder ends, and on ExtensionDot, which accepts a dot only
 * after that point, so a dot in a folder name is not taken for an extension. Setters edit the
 * caller's string in place, getters return new strings, and no state is shared between calls.
 */
#include "engine/storage/filenames.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/base/files.h"

namespace rx {

namespace {

// Scans backwards for the last separator and returns the index after it: "a/b.wav" gives 2. A path
// ending in a separator gives path.size(), an empty name. The drive test is reached only without a
// separator, so "C:name" gives 2 but "C:\name" already gave 3.
std::size_t FileNameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
  }
  // "C:name" keeps the drive out of the name.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return 2;
  return 0;
}

// Position of the extension's dot, or npos.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t start = FileNameStart(path);
  const std::size_t dot = path.find_last_of('.');
  // A dot before the name belongs to a folder: in "a.b/c" the name starts at 4 and the dot is at
  // 1, so there is no extension. A name such as ".wav" counts as all extension.
  if (dot == std::string::npos || dot < start) return std::string::npos;
  return dot;
}

bool EqualsNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

void ChangeFileExtension(std::string& path, const std::string& ext, bool force) {
  const std::size_t dot = ExtensionDot(path);
  if (dot != std::string::npos) {
    if (!force) return;
    // The cut takes the dot too, so ext has to bring its own; an empty ext just strips the old
    // one.
    path.resize(dot);
  }
  path += ext;
}

// The letter case below ends up in the file name and matters on a case-sensitive file system,
// although the extension tests in this code ignore case.
void SetExtensionHDP(std::string& p, bool f) { ChangeFileExtension(p, ".HDP", f); }
void SetExtensionRAP(std::string& p, bool f) { ChangeFileExtension(p, ".rap", f); }
void SetExtensionWAV(std::string& p, bool f) { ChangeFileExtension(p, ".wav", f); }
void SetExtensionMP3(std::string& p, bool f) { ChangeFileExtension(p, ".mp3", f); }
void SetExtensionWMA(std::string& p, bool f) { ChangeFileExtension(p, ".wma", f); }
void SetExtensionAIF(std::string& p, bool f) { ChangeFileExtension(p, ".aif", f); }
void SetExtensionOGG(std::string& p, bool f) { ChangeFileExtension(p, ".ogg", f); }
void SetExtensionMID(std::string& p, bool f) { ChangeFileExtension(p, ".MID", f); }
void SetExtensionVIP(std::string& p, bool f) { ChangeFileExtension(p, ".VIP", f); }
void SetExtensionASC(std::string& p, bool f) { ChangeFileExtension(p, ".ASC", f); }
void SetExtensionVEL(std::string& p, bool f) { ChangeFileExtension(p, ".VEL", f); }
void SetExtensionDMP(std::string& p, bool f) { ChangeFileExtension(p, ".DMP", f); }
void SetExtensionTCX(std::string& p, bool f) { ChangeFileExtension(p, ".TCX", f); }
void SetExtensionTOC(std::string& p, bool f) { ChangeFileExtension(p, ".TOC", f); }
void SetExtensionMPG(std::string& p, bool f) { ChangeFileExtension(p, ".MPG", f); }
void SetExtensionAVI(std::string& p, bool f) { ChangeFileExtension(p, ".AVI", f); }
void SetExtensionOBJ(std::string& p, bool f) { ChangeFileExtension(p, ".OBJ", f); }
void SetExtensionEDL(std::string& p, bool f) { ChangeFileExtension(p, ".EDL", f); }
void SetExtensionMIX(std::string& p, bool f) { ChangeFileExtension(p, ".MIX", f); }

// Each nonzero result joins 0x20000000 with the one bit that SetProjektFileExtension tests.
// "x.mp3" gives 0xa0000000, whose top bit then selects ".HMP".
uint32_t ProjektFlagsFromExtension(const std::string& path) {
  const std::string e = GetPathExtension(path);
  if (EqualsNoCase(e, ".mp3") || EqualsNoCase(e, ".HMP")) return 0xa0000000u;
  if (EqualsNoCase(e, ".AIF") || EqualsNoCase(e, ".AIFF") || EqualsNoCase(e, ".HAP"))
    return 0x28000000u;
  if (EqualsNoCase(e, ".OGG") || EqualsNoCase(e, ".HGP")) return 0x22000000u;
  if (EqualsNoCase(e, ".MPG") || EqualsNoCase(e, ".MPEG") || EqualsNoCase(e, ".MUS") ||
      EqualsNoCase(e, ".HPP"))
    return 0x20800000u;
  return 0;
}

void SetProjektFileExtension(std::string& path, uint32_t flags) {
  const char* ext = ".HDP";
  // The first matching bit wins, so 0x1 and 0x8 count only when none of the four higher bits is
  // set: 0x80000001 gives ".HMP", 0x1 alone ".rap".
  if (flags & 0x80000000u) ext = ".HMP";
  else if (flags & 0x8000000u) ext = ".HAP";
  else if (flags & 0x2000000u) ext = ".HGP";
  else if (flags & 0x800000u) ext = ".HPP";
  else if (flags & 0x1u) ext = ".rap";
  else if (flags & 0x8u) ext = ".VIP";
  ChangeFileExtension(path, ext, true);
}

void SetPeakFileExtension(std::string& path, uint32_t flags) {
  // Flags 0x1 and 0x8 are not looked at here, so such projects get the plain ".H0".
  const char* ext = ".H0";
  if (flags & 0x80000000u) ext = ".HM0";
  else if (flags & 0x8000000u) ext = ".HA0";
  else if (flags & 0x2000000u) ext = ".HG0";
  else if (flags & 0x800000u) ext = ".HP0";
  ChangeFileExtension(path, ext, true);
}

void SetProjektFileExtensionByType(std::string& path, int subType) {
  const char* ext = ".HDP";
  switch (subType) {
    case 1: ext = ".HMP"; break;
    case 5: ext = ".HAP"; break;
    case 7: ext = ".HGP"; break;
    case 2: ext = ".HPP"; break;
    default: break;
  }
  ChangeFileExtension(path, ext, true);
}

void SetPeakFileExtensionByType(std::string& path, int subType) {
  const char* ext = ".H0";
  switch (subType) {
    case 1: ext = ".HM0"; break;
    case 5: ext = ".HA0"; break;
    case 7: ext = ".HG0"; break;
    case 2: ext = ".HP0"; break;
    default: break;
  }
  ChangeFileExtension(path, ext, true);
}

bool IsHardDiskProjectFile(const std::string& path) {
  const std::string e = GetPathExtension(path);
  // ".rap" and ".VIP" answer false, although SetProjektFileExtension can produce them.
  return EqualsNoCase(e, ".HDP") || EqualsNoCase(e, ".HMP") || EqualsNoCase(e, ".HAP") ||
         EqualsNoCase(e, ".HGP") || EqualsNoCase(e, ".HPP");
}

std::string GetPathExtension(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string GetLowerPathExtension(const std::string& path) {
  std::string e = GetPathExtension(path);
  // The cast to unsigned char is needed because tolower is undefined for the negative values a
  // plain char may hold.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

void SplitPathFolderAndFile(const std::string& path, std::string* folder, std::string* name) {
  const std::size_t start = FileNameStart(path);
  // The folder keeps its separator, so folder + name gives the path back unchanged. Neither output
  // may be the input string itself, as path is read again for the name.
  if (folder) *folder = path.substr(0, start);
  if (name) *name = path.substr(start);
}

std::string GetPathFolder(const std::string& path) {
  std::string f;
  SplitPathFolderAndFile(path, &f, nullptr);
  return f;
}

std::string GetPathFolderOrCurrent(const std::string& path) {
  std::string f = GetPathFolder(path);
  return f.empty() ? std::string("./") : f;
}

std::string GetPathFileName(const std::string& path) {
  std::string n;
  SplitPathFolderAndFile(path, nullptr, &n);
  return n;
}

void SplitFolderPath(const std::string& path, std::string* drive, std::string* folder,
                     std::string* title, std::string* ext) {
  // Works on copies throughout, so an output may be the same string as path.
  std::string rest = path;
  std::string d;
  // The drive comes off first, or it would stay in the folder: "C:\a\b.wav" gives "C:", "\a\", "b"
  // and ".wav". Joined in that order the four pieces are the path again.
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    d = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  std::string f, n;
  SplitPathFolderAndFile(rest, &f, &n);
  const std::string e = GetPathExtension(n);
  if (drive) *drive = d;
  if (folder) *folder = f;
  if (title) *title = n.substr(0, n.size() - e.size());
  if (ext) *ext = e;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string out = folder;
  // An empty folder adds no separator, so the name stays relative instead of moving to the root.
  if (!out.empty() && !IsPathSeparator(out.back())) out += '/';
  out += name;
  return out;
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty()) return std::string();
  return JoinPath(folder, name);
}

void AppendBackslash(std::string& path) {
  if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
}

int GetFileAttributesMasked(const std::string& name, uint32_t* attributes) {
  struct stat st{};
  // Any failure of stat gives 1, and *attributes is then left as it was.
  if (::stat(name.c_str(), &st) != 0) return 1;
  uint32_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
  else a |= kAttrArchive;
  // Both tests are needed: access answers for this process and lets root write regardless of the
  // mode, while the mode bits show that everybody's write permission was taken away.
  if (::access(name.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    a |= kAttrReadOnly;
  const std::string n = GetPathFileName(name);
  if (!n.empty() && n[0] == '.') a |= kAttrHidden;
  if (attributes) *attributes = a;
  return 0;
}

int SetFileAttributesMasked(const std::string& name, uint32_t attributes) {
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0) return 1;
  // Drops the file type and keeps the permission, set-id and sticky bits for chmod.
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    // Only the owner gets write permission back: 0664 made read-only becomes 0444, and clearing
    // the attribute then gives 0644.
    mode |= S_IWUSR;
  }
  return ::chmod(name.c_str(), mode) == 0 ? 0 : 1;
}

bool FileExists(const std::string& path) { return platform::FileExists(path); }

bool CreateFolderPath(const std::string& folder) {
  if (folder.empty()) return false;
  std::string p = folder;
  for (char& c : p) {
    // To POSIX a backslash is an ordinary character, so "a\b" would otherwise name one folder
    // instead of two.
    if (c == '\\') c = '/';
  }
  return platform::CreateFolderTree(p);
}

}  // namespace rx
