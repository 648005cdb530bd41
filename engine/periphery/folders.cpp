/*
 * Works out where file dialogs start and what they remember, and holds the path and naming helpers
 * used when arrangements are copied. A kind number is mapped by RuleOf to a profile key and a
 * storing rule; SetDefaultFolder writes by that rule and GetDefaultFolder reads, preferring the
 * folder of the project or of an arrangement using it. What belongs to a single project is kept in
 * memory under its pointer, guarded by g_mutex. ForgetProjektFolders has to run when a project
 * closes, or a later one at the same address would inherit its entries.
 */
#include "engine/periphery/folders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "engine/periphery/burner.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx::periphery {
namespace {

constexpr const char* kPathsSection = "Paths";

// When a chosen folder reaches the profile: not at all, each time, or only without a project.
// kRecord keeps it with an arrangement if there is one, and kOutput writes the profile and also
// marks the arrangement.
enum class Store { kNever, kAlways, kWithoutProject, kRecord, kOutput };

struct KindRule {
  const char* key;  // null: none
  Store store;
};

// Many kinds share one key, so a folder chosen for kind 40 is also where kinds 33 to 42 start.
// Kinds 0, 29 and 45 read a key without writing it. Kind 30 and numbers outside the table have no
// key.
KindRule RuleOf(int kind) {
  if (kind == 0) return {"HDDirectory", Store::kNever};
  if (kind >= 1 && kind <= 11) return {"ImportDirectory", Store::kAlways};
  if (kind >= 12 && kind <= 28) return {"HDDirectory", Store::kWithoutProject};
  if (kind == 29) return {"HDDirectory", Store::kNever};
  if (kind == 31 || kind == 32) return {"RamDirectory", Store::kWithoutProject};
  if (kind >= 33 && kind <= 42) return {"VipDirectory", Store::kAlways};
  if (kind == 43) return {"RecordDirectory", Store::kRecord};
  if (kind == 44) return {"OutputDirectoryName", Store::kOutput};
  if (kind == 45) return {"VipDirectory", Store::kNever};
  return {nullptr, Store::kNever};
}

// Guards the three containers below. A std::mutex cannot be locked twice by one thread, so code
// holding it must not call ExportsElsewhere or the other functions here that lock it.
std::mutex g_mutex;
std::map<const ProjektInfo*, std::string> g_recordFolders;
std::set<const ProjektInfo*> g_exportElsewhere;
std::map<const ProjektInfo*, std::string> g_workCopyOrigins;

// "C:\Audio" becomes "C:/Audio/". An empty path stays empty, as a lone "/" would name the root.
std::string WithSlash(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// Media that cannot be written (a mounted disc) is never offered.
std::string AvoidReadOnly(const std::string& folder) {
  struct statvfs st {};
  // A folder that statvfs cannot examine, such as a missing one, is returned unchanged; only a
  // file system known to be read-only is replaced.
  if (!folder.empty() && ::statvfs(folder.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY)) {
    return WithSlash(ProgramAudioFolder());
  }
  return folder;
}

// f returns true to stop the walk. The last node, the one without a successor, marks the end of
// the list and is not passed to f. The cast relies on the list node lying at the start of
// ProjektInfo.
template <typename F>
void ForEachProjekt(ListHeader* list, F f) {
  if (!list || !list->first) return;
  for (ListNode* n = list->first; n && n->succ; n = n->succ) {
    if (f(reinterpret_cast<ProjektInfo*>(n))) return;
  }
}

// The first arrangement (not one showing a wave project) using the wave project.
ProjektInfo* FirstVipUsing(const ProjektInfo* wave) {
  if (!SysBase) return nullptr;
  ProjektInfo* found = nullptr;
  ForEachProjekt(&SysBase->sb_PLProjekts, [&](ProjektInfo* vip) {
    if ((vip->pi_Flags & 0x4000000) == 0 && IsProjektUsedByVip(vip, wave)) {
      found = vip;
      return true;
    }
    return false;
  });
  return found;
}

// For these kinds a wave project starts in the folder of the first arrangement using it. The
// output kind does so too, but GetDefaultFolder tests it separately because of the export mark.
bool IsWaveKindFollowingVip(int kind) {
  return kind == 0 || kind == 13 || kind == 14 || kind == 20 || kind == 21 || (kind >= 23 && kind <= 28) ||
         (kind >= 30 && kind <= 32);
}

std::string Remembered(int kind) {
  const KindRule rule = RuleOf(kind);
  if (!rule.key) return {};
  const std::string v = platform::GetProfileString(kProgramIni, kPathsSection, rule.key, "");
  return v.empty() ? std::string() : WithSlash(v);
}

void Remember(const char* key, const std::string& path) {
  platform::WriteProfileString(kProgramIni, kPathsSection, key, WithSlash(path));
}

}  // namespace

std::string GetProjektFolder(const ProjektInfo* project) {
  if (!project) return {};
  return WithSlash(project->pi_Folder);
}

// Tries the project's own folder first, then explicitDefault, then the remembered folder. A wave
// project that no arrangement uses goes straight to the last two.
std::string GetDefaultFolder(int kind, const ProjektInfo* project, const char* explicitDefault) {
  if (project && project->pi_Kind == kProjektVirtual) {
    if (kind == kFolderKindRecord) {
      std::lock_guard<std::mutex> lock(g_mutex);
      const auto it = g_recordFolders.find(project);
      const std::string own = it != g_recordFolders.end() ? WithSlash(it->second) : GetProjektFolder(project);
      // An arrangement never saved has no folder of its own: its takes go
      // into the record folder of the settings, not wherever the program
      // happened to start.
      if (!own.empty()) return AvoidReadOnly(own);
      return AvoidReadOnly(explicitDefault ? WithSlash(explicitDefault) : Remembered(kind));
    }
    // For an arrangement, kinds 3 to 11 pass on to the remembered import folder, and so does
    // output once it was sent elsewhere. The other kinds stay in the arrangement's folder.
    const bool ownFolder = !(kind >= 3 && kind <= 11) &&
                           !(kind == kFolderKindOutput && ExportsElsewhere(project));
    if (ownFolder) return AvoidReadOnly(GetProjektFolder(project));
  } else if (project && project->pi_Kind == kProjektWave) {
    if (IsWaveKindFollowingVip(kind) || kind == kFolderKindOutput) {
      const ProjektInfo* vip = FirstVipUsing(project);
      if (vip && !(kind == kFolderKindOutput && ExportsElsewhere(vip))) {
        return AvoidReadOnly(GetProjektFolder(vip));
      }
    }
  }
  const std::string folder = explicitDefault ? WithSlash(explicitDefault) : Remembered(kind);
  // These kinds may start on read-only media; the rest are moved to the program's audio folder by
  // AvoidReadOnly.
  if ((kind >= 33 && kind <= 42) || kind == 45) return folder;
  return AvoidReadOnly(folder);
}

void SetDefaultFolder(int kind, ProjektInfo* project, const std::string& path) {
  // A choice made for a wave project counts for the first arrangement using it. If there is none,
  // project becomes null and the choice is treated as made without a project.
  if (project && project->pi_Kind == kProjektWave) project = FirstVipUsing(project);
  const KindRule rule = RuleOf(kind);
  if (!rule.key) return;
  switch (rule.store) {
    case Store::kNever: return;
    case Store::kAlways: Remember(rule.key, path); return;
    case Store::kWithoutProject:
      if (!project) Remember(rule.key, path);
      return;
    case Store::kRecord:
      // Kept in memory for this arrangement alone; the profile's record folder stays as it was.
      if (project && project->pi_Kind == kProjektVirtual) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_recordFolders[project] = WithSlash(path);
      } else {
        Remember(rule.key, path);
      }
      return;
    case Store::kOutput:
      if (project) {
        // Worked out before the lock is taken. Choosing the arrangement's own folder again removes
        // the mark, so exports follow that folder once more.
        const bool elsewhere = CompareFolderPaths(path, GetProjektFolder(project)) != 0;
        std::lock_guard<std::mutex> lock(g_mutex);
        if (elsewhere) g_exportElsewhere.insert(project);
        else g_exportElsewhere.erase(project);
      }
      // Written with a project as well, since GetDefaultFolder takes the remembered folder for
      // marked arrangements. The mark belongs to a project, but the folder is shared by them all.
      Remember(rule.key, path);
      return;
  }
}

bool HasOwnRecordFolder(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_recordFolders.count(project) != 0;
}

void ForgetProjektFolders(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recordFolders.erase(project);
  g_exportElsewhere.erase(project);
  g_workCopyOrigins.erase(project);
}

void SetWorkCopyOrigin(const ProjektInfo* project, const std::string& file) {
  if (project == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  // An empty file name removes the entry, which WorkCopyOrigin reports as an empty string.
  if (file.empty()) g_workCopyOrigins.erase(project);
  else g_workCopyOrigins[project] = file;
}

std::string WorkCopyOrigin(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_workCopyOrigins.find(project);
  return it != g_workCopyOrigins.end() ? it->second : std::string();
}

bool ExportsElsewhere(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return project != nullptr && g_exportElsewhere.count(project) != 0;
}

void CopyOwnRecordFolder(const ProjektInfo* from, const ProjektInfo* to) {
  if (from == nullptr || to == nullptr || from == to) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_recordFolders.find(from);
  // Erasing matters as much as copying: an old folder left at the target would look like its own
  // choice.
  if (it == g_recordFolders.end()) g_recordFolders.erase(to);
  else g_recordFolders[to] = it->second;
}

bool SameOwnRecordFolder(const ProjektInfo* a, const ProjektInfo* b) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto x = g_recordFolders.find(a);
  const auto y = g_recordFolders.find(b);
  // Two projects without an entry count as equal; one with and one without do not. Two entries are
  // then compared as exact text, case included.
  if (x == g_recordFolders.end() || y == g_recordFolders.end()) return x == g_recordFolders.end() && y == g_recordFolders.end();
  return x->second == y->second;
}

int GetSaveFilterStringId(const ProjektInfo* project) {
  if (!project) return 21265;
  if (project->pi_Kind == kProjektVirtual) {
    if (!(project->pi_Flags & 0x4000000)) return 21264;
    // An arrangement that shows a wave project is saved as that wave, so the linked project's file
    // flags decide below.
    project = project->pi_LinkedWaveProjekt;
    if (!project) return 21265;
  }
  const uint32_t f = project->pi_FileFlags;
  // The first matching bit wins, so the order of these tests matters when several bits are set.
  // With none of the upper ones, 0x1 counts only if 0x2 is clear.
  if (f & 0x8) return 361;
  if (f & 0x80000000u) return 672;
  if (f & 0x8000000) return 19403;
  if (f & 0x2000000) return 19410;
  if (f & 0x800000) return 21432;
  if (!(f & 0x2) && (f & 0x1)) return 21263;
  return 21265;
}

bool IsDriveRootPath(const std::string& path) {
  if (path.empty()) return false;
  // Trailing slashes are removed, but a lone "/" is kept so that the root can still be tested.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat self {}, parent {};
  if (::stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (::stat((folder + "/..").c_str(), &parent) != 0) return false;
  // "/.." is "/" itself; a mount point's parent lies on another device.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool CreateDirectoryPath(const std::string& path) {
  if (path.empty()) return false;
  // A root is there already and cannot be made, so it counts as success before any creation is
  // tried.
  if (IsDriveRootPath(path)) return true;
  return platform::CreateFolderTree(path) || platform::FolderExists(path);
}

// Takes copies because both strings are rewritten for the comparison: "C:\Audio\" and "c:/audio"
// both become "c:/audio" and give 0.
int CompareFolderPaths(std::string a, std::string b) {
  for (std::string* s : {&a, &b}) {
    for (char& c : *s) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!s->empty() && s->back() == '/') s->pop_back();
  }
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string GetCopyTargetFolder(const std::string& vipFolder, const std::string& waveFolder,
                                const std::string& newFolder, bool flatten) {
  const std::string vip = WithSlash(vipFolder), wave = WithSlash(waveFolder), target = WithSlash(newFolder);
  // A wave folder outside the arrangement's folder goes directly into the target. The length test
  // comes before substr, and the closing slash keeps "/a/song2/" from passing as part of
  // "/a/song/".
  if (CompareFolderPaths(vip, wave) == 0 || wave.size() <= vip.size() ||
      CompareFolderPaths(wave.substr(0, vip.size()), vip) != 0) {
    return target;
  }
  const std::string rest = wave.substr(vip.size());
  // The whole remainder must be the freeze folder; a folder deeper inside it is flattened too.
  if (flatten && CompareFolderPaths(rest, kFreezeFolder) != 0) return target;
  // Arrangement folder "/a/song/", wave folder "/a/song/Takes/" and new folder "/b/" give
  // "/b/Takes/".
  const std::string result = target + rest;
  CreateDirectoryPath(result);
  return result;
}

bool MakeCopyNameUnique(std::string& path, const std::function<bool(const std::string&)>& collides,
                        bool testOnly) {
  if (!collides(path)) return true;
  if (testOnly) return false;
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot that lies in a folder name is no extension: for "/a.b/Take" the extension is empty and
  // digits go at the end.
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  std::string base = path.substr(0, dot);
  const std::string ext = path.substr(dot);
  int n = 0;
  // Counting from nameStart keeps digits of the folder name out of the number.
  if (base.size() >= nameStart + 2 && std::isdigit(static_cast<unsigned char>(base[base.size() - 1])) &&
      std::isdigit(static_cast<unsigned char>(base[base.size() - 2]))) {
    // "Take07.wav" gives n = 7 and base "Take", so the first candidate is "Take08.wav". "Take.wav"
    // keeps n = 0 and starts at "Take01.wav".
    n = (base[base.size() - 2] - '0') * 10 + (base.back() - '0');
    base.resize(base.size() - 2);
  }
  for (int j = 1; j <= 1000; ++j) {
    char digits[16];
    // %02d is a minimum width, so "Take99" goes on to "Take100". The largest number, 99 + 1000,
    // still fits the buffer easily.
    std::snprintf(digits, sizeof digits, "%02d", n + j);
    const std::string candidate = base + digits + ext;
    if (!collides(candidate)) {
      path = candidate;
      return false;
    }
  }
  // Every number is taken: rather no name than one that overwrites.
  path.clear();
  return false;
}

}  // namespace rx::periphery
