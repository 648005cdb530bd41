#include "engine/periphery/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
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

// ---- marks of files made for a view's edits ------------------------------------

// Folder (with its "/") and name of a path: only "/" separates here, as a
// name on this system may hold any other byte.
void SplitAtSlash(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name's extension with its dot ("" when it has none; a leading dot
// starts no extension).
std::string DotExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

constexpr const char* kMarkTail = ".rxview";
constexpr const char* kMarkHead = "rxview 1\n";

std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The marks this run holds, by the made file's path: the descriptor keeps
// the mark locked, so that another start never takes it for a leftover.
struct Marks {
  std::mutex mutex;
  std::map<std::string, int> held;
};
Marks& HeldMarks() {
  static Marks marks;
  return marks;
}

// The folder a file of `folder` goes to when `folder` cannot take it; ""
// when there is none.
std::string MirrorFolder(const std::string& folder) {
  std::string probe;
  if (!GetProjectFilesFolder(&probe) || probe.empty()) return {};
  std::string mirrored = JoinPath(folder.empty() ? std::string("./") : folder, "x");
  MakeMirrorPath(mirrored);
  mirrored.resize(mirrored.size() - 1);
  return mirrored;
}

bool IsRegular(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the two paths name one file (the same one, or equal names when
// either is missing).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Normal(a) == Normal(b);
}

// What a mark says: kMarked with the viewed file's path, kEmpty for one a
// kill caught before its text was written, kForeign for anything else.
enum class MarkText { kMarked, kEmpty, kForeign };
MarkText ReadMark(const std::string& path, std::string* viewed) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return MarkText::kForeign;
  char buf[4200];
  size_t n = 0;
  for (ssize_t r; n < sizeof buf && (r = ::read(fd, buf + n, sizeof buf - n)) > 0;) n += static_cast<size_t>(r);
  ::close(fd);
  if (n == 0) return MarkText::kEmpty;
  const std::string text(buf, n);
  const std::string head = kMarkHead;
  if (n == sizeof buf || text.compare(0, head.size(), head) != 0 || text.back() != '\n') return MarkText::kForeign;
  *viewed = text.substr(head.size(), text.size() - head.size() - 1);
  if (viewed->empty() || viewed->find_first_of(std::string("\n\0", 2)) != std::string::npos) return MarkText::kForeign;
  return MarkText::kMarked;
}

// The files of the made file's family that exist: the file and its side
// files (overviews, project header, parts) by its own title, beside it and
// in the folder that mirrors its folder.
std::vector<std::string> MadeFamily(const std::string& made) {
  std::string folder, name;
  SplitAtSlash(made, &folder, &name);
  const std::string ext = DotExtension(name);
  const std::string title = name.substr(0, name.size() - ext.size());
  std::vector<std::string> out;
  if (title.empty()) return out;
  std::vector<std::string> folders = {folder};
  const std::string mirror = MirrorFolder(folder);
  if (!mirror.empty() && Normal(mirror) != Normal(folder.empty() ? std::string("./") : folder)) folders.push_back(mirror);
  for (const std::string& dir : folders) {
    const std::string prefix = dir.empty() ? std::string("./") : dir;
    for (const std::string& other : FolderNames(dir)) {
      const std::string otherExt = DotExtension(other);
      if (other.size() - otherExt.size() != title.size() || other.compare(0, title.size(), title) != 0) continue;
      if (!IsSideExtension(otherExt, ext) || !IsRegular(prefix + other)) continue;
      const std::string path = prefix + other;
      if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    }
  }
  return out;
}

// "<title>~" or "<title>~<digits>": the title of a save's work file.
bool IsWorkTitle(const std::string& name, const std::string& title) {
  const std::string head = title + "~";
  if (name.size() < head.size() || name.compare(0, head.size(), head) != 0) return false;
  for (size_t i = head.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Removes the marked families of `folder` made for the view of `viewed`
// (titled `title`) that nobody holds, each mark after its family.
int RemoveMarkedFamilies(const std::string& folder, const std::string& viewed, const std::string& title) {
  if (folder.empty()) return 0;
  const std::string tail = kMarkTail;
  const std::string base = title.substr(0, std::min(title.size(), title.find("_FX")));
  int removed = 0;
  for (const std::string& entry : FolderNames(folder)) {
    if (entry.size() <= tail.size() + 1 || entry[0] != '.' ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    const std::string mark = folder + entry;
    const std::string madeName = entry.substr(1, entry.size() - 1 - tail.size());
    const std::string made = folder + madeName;
    // A file made for the view's edits is named after the file it edits,
    // without an effect suffix that file has ("song_FX.wav",
    // "song_FX001.wav", "song_1.wav" in the mirror folder, also for a view
    // of "song_FX.wav"): the viewed file and its own side files are never
    // among them.
    // A save's work file is named after the file it replaces ("song~.wav",
    // "song~1.wav" when the user has a file of that name).
    const std::string madeTitle = madeName.substr(0, madeName.size() - DotExtension(madeName).size());
    if (!IsWorkTitle(madeTitle, title) &&
        (madeTitle == title || madeTitle.size() <= base.size() + 1 ||
         madeTitle.compare(0, base.size() + 1, base + "_") != 0))
      continue;
    if (!IsRegular(mark)) continue;
    std::string named;
    const MarkText said = ReadMark(mark, &named);
    if (said == MarkText::kForeign) continue;
    const std::vector<std::string> family = MadeFamily(made);
    if (said == MarkText::kEmpty) {
      // A kill right after the mark was made, before its text and before
      // the made file: such a mark goes alone.
      if (!family.empty()) continue;
    } else if (!SameFile(named, viewed)) {
      continue;
    }
    if (platform::IsFileHeld(mark)) continue;
    bool held = false;
    for (const std::string& f : family) held = held || platform::IsFileHeld(f) || SameFile(f, viewed);
    if (held) continue;
    bool gone = true;
    for (const std::string& f : family) {
      if (::unlink(f.c_str()) == 0) {
        ++removed;
      } else {
        gone = false;
      }
    }
    if (gone && ::unlink(mark.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

std::string ViewEditsMarkPath(const std::string& made) {
  std::string folder, name;
  SplitAtSlash(Normal(made), &folder, &name);
  return folder + "." + name + kMarkTail;
}

bool MarkMadeForViewEdits(const std::string& made, const std::string& viewed) {
  if (made.empty() || viewed.empty() || viewed.find_first_of(std::string("\n\0", 2)) != std::string::npos) return false;
  const std::string key = Normal(made);
  Marks& marks = HeldMarks();
  std::lock_guard<std::mutex> g(marks.mutex);
  if (marks.held.count(key) != 0) return true;
  const std::string mark = ViewEditsMarkPath(made);
  // A mark a killed run left for this name is taken over: the name is free
  // again (the file it marked is gone), so it marks the new file now.
  const int fd = ::open(mark.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::string absolute = viewed;
  if (!absolute.empty() && absolute[0] != '/') {
    std::error_code ec;
    absolute = std::filesystem::absolute(viewed, ec).string();
    if (ec) absolute = viewed;
  }
  const std::string text = std::string(kMarkHead) + Normal(absolute) + "\n";
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another start holds a mark of this name.
    ::close(fd);
    return false;
  }
  if (::ftruncate(fd, 0) != 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    // The disk took no text: no mark at all rather than one naming nothing.
    ::unlink(mark.c_str());
    ::close(fd);
    return false;
  }
  marks.held[key] = fd;
  return true;
}

bool MarkMadeForViewEdits(const std::string& made, const ProjektInfo* project) {
  if (project == nullptr || (project->pi_Flags & kPiWaveView) == 0) return false;
  const ProjektInfo* viewed = GetLinkedWaveProjekt(project);
  return viewed != nullptr && MarkMadeForViewEdits(made, GetProjektFileName(viewed));
}

void UnmarkMadeForViewEdits(const std::string& made) {
  if (made.empty()) return;
  Marks& marks = HeldMarks();
  std::lock_guard<std::mutex> g(marks.mutex);
  const auto it = marks.held.find(Normal(made));
  if (it == marks.held.end()) return;
  // Removed while still locked: no other start sees it unlocked first.
  ::unlink(ViewEditsMarkPath(made).c_str());
  ::close(it->second);
  marks.held.erase(it);
}

void UnmarkMadeForViewEditsIfGone(const std::string& made) {
  if (!made.empty() && !platform::FileExists(made)) UnmarkMadeForViewEdits(made);
}

void KeepViewEditsPlayedBy(const ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return;
  {
    Marks& marks = HeldMarks();
    std::lock_guard<std::mutex> g(marks.mutex);
    if (marks.held.empty()) return;
  }
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr) UnmarkMadeForViewEdits(GetProjektFileName(o->ple_PI));
    }
  }
}

bool IsMarkedMadeForViewEdits(const std::string& made) {
  Marks& marks = HeldMarks();
  std::lock_guard<std::mutex> g(marks.mutex);
  return marks.held.count(Normal(made)) != 0;
}

std::string FreeSaveWorkName(const std::string& path) {
  std::string folder, name;
  SplitAtSlash(path, &folder, &name);
  const std::string ext = DotExtension(name);
  const std::string title = name.substr(0, name.size() - ext.size());
  const std::vector<std::string> names = FolderNames(folder);
  // The work file and its side files (overviews, header, parts) share
  // their title: a title any name of the folder has is taken.
  const auto taken = [&](const std::string& work) {
    for (const std::string& other : names) {
      if (other == work || other.substr(0, other.size() - DotExtension(other).size()) == work) return true;
    }
    return false;
  };
  for (int n = 0; n < 1000; ++n) {
    const std::string work = title + "~" + (n == 0 ? std::string() : std::to_string(n));
    if (!taken(work)) return folder + work + ext;
  }
  return {};
}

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
    } else if (wave && IsRenderTitle(otherTitle, title) && IsSideExtension(otherExt, ext)) {
      removed += RemoveUnheld(dir + other) ? 1 : 0;
      leftTitles.push_back(otherTitle);
    } else if (const size_t dot = other.find('.', title.size()); wave && dot != std::string::npos &&
               other.find(".rxtmp-", dot) != std::string::npos && IsWorkTitle(other.substr(0, dot), title) &&
               std::find(leftTitles.begin(), leftTitles.end(), other.substr(0, dot)) == leftTitles.end()) {
      // What an atomic write into a save's work file left: only names of
      // such writes match below.
      leftTitles.push_back(other.substr(0, dot));
    }
  }
  // The project work files of the file and of the work files beside it.
  removed += platform::RemoveUnheldTemporaries(folder, title + ".");
  for (const std::string& t : leftTitles) removed += platform::RemoveUnheldTemporaries(folder, t + ".");
  // The work files of the effect files made for this file's edits (the test
  // that such a file can be made): only names of our own work files match.
  if (wave) removed += platform::RemoveUnheldTemporaries(folder, title + "_FX");
  // The files made for the unsaved edits of a view of this file, beside it
  // or in the folder that mirrors its folder.
  if (wave) {
    const std::string mirror = MirrorFolder(folder);
    removed += RemoveMarkedFamilies(dir, path, title);
    if (!mirror.empty() && Normal(mirror) != Normal(dir)) removed += RemoveMarkedFamilies(mirror, path, title);
  }
  return removed;
}

}  // namespace rx::periphery
