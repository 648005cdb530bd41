#include "engine/storage/projectpaths.h"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"

namespace rx {

namespace {

std::string g_tempSetting;
std::string g_tempInstance;
FxFileNameSettings g_fxSettings;
std::string (*g_effectName)(int) = nullptr;
std::time_t (*g_fxClock)() = nullptr;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string SystemTemp() {
  const char* t = std::getenv("TMPDIR");
  std::string s = (t != nullptr && *t != '\0') ? t : "/tmp";
  AppendBackslash(s);
  return s;
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = a, y = b;
  AppendBackslash(x);
  AppendBackslash(y);
  return x == y;
}

}  // namespace

std::string GetProjektFileName(const ProjektInfo* project) {
  if (project == nullptr) return std::string();
  if ((project->pi_Flags & kPiWaveView) && project->pi_LinkedWaveProjekt != nullptr &&
      project->pi_LinkedWaveProjekt != project) {
    project = project->pi_LinkedWaveProjekt;
  }
  if (project->pi_Kind == kProjektWave) {
    const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
    if (s != nullptr && s->si_Extension != nullptr && s->si_Extension->sfi_Name[0] != '\0') {
      return s->si_Extension->sfi_Name;
    }
  }
  return JoinPath(project->pi_Folder, project->pi_Name);
}

bool GetProjektFileNameN(const ProjektInfo* project, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  const std::string name = GetProjektFileName(project);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name.c_str());
  return buffer[0] != '\0';
}

std::string GetProjektFileTitle(const ProjektInfo* project) {
  return GetPathFileName(GetProjektFileName(project));
}

std::string ProgramAudioFolder() {
  std::string f = JoinPath(platform::DataFolder(), "Audio/");
  CreateFolderPath(f);
  return f;
}

bool GetProjectFilesFolder(std::string* out) {
  std::string sub = ResString(1080, "");
  if (sub.empty()) sub = "Audio/ProjectFiles";
  for (char& c : sub) {
    if (c == '\\') c = '/';
  }
  std::string f = JoinPath(platform::DataFolder(), sub);
  AppendBackslash(f);
  if (out) *out = f;
  return CreateFolderPath(f);
}

void SetTempFilesSetting(const std::string& folder) { g_tempSetting = folder; }

std::string GetTempFilesSetting() { return g_tempSetting.empty() ? SystemTemp() : g_tempSetting; }

void SetTempFolderInstance(const std::string& instance) { g_tempInstance = instance; }

std::string GetTempFolder() {
  std::string base = g_tempSetting.empty() ? SystemTemp() : g_tempSetting;
  std::string f = JoinPath(base, "restorix Temporary Files/");
  if (!g_tempInstance.empty()) f += g_tempInstance + "/";
  CreateFolderPath(f);
  return f;
}

void DeleteTempFiles(bool keepFolder) {
  // Only a running program's own folder is emptied: the shared folder above
  // it holds the undo and temporary files of the other programs running.
  if (g_tempInstance.empty()) return;
  const std::string own = GetTempFolder();
  std::error_code ec;
  std::filesystem::remove_all(own, ec);
  if (keepFolder) CreateFolderPath(own);
}

std::string MakeTempFileName(const ProjektInfo* project) {
  const std::string folder = GetTempFolder();
  std::string out;
  if (project != nullptr) {
    std::string title = GetPathFileName(project->pi_Name);
    const std::string ext = GetPathExtension(title);
    title.resize(title.size() - ext.size());
    const std::time_t now = g_fxClock != nullptr ? g_fxClock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count() %
                    1000;
    char buf[128];
    std::snprintf(buf, sizeof buf, "_%02d_%02d_%04d_%02d_%02d_%02d_%03ld", tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long>(ms));
    out = folder + title + buf;
  } else {
    std::string pattern = folder + "VELXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      ::unlink(pattern.c_str());
    }
    out = pattern;
  }
  ChangeFileExtension(out, ".tmp", true);
  return out;
}

void MakeUniqueProjektName(const ProjektInfo* project, std::string& name, const std::string& folder,
                           const char* extension, bool byFiles) {
  if (project != nullptr) name = project->pi_Name;
  std::string title = GetPathFileName(name);
  const std::string oldExt = GetPathExtension(title);
  title.resize(title.size() - oldExt.size());
  // A trailing number of one or two digits is dropped.
  std::string base = title;
  if (!base.empty() && IsDigit(base.back())) base.pop_back();
  if (title.size() >= 2 && IsDigit(title[title.size() - 2])) base = title.substr(0, title.size() - 2);
  const std::string ext = extension != nullptr ? extension : ".wav";
  name = title;
  ChangeFileExtension(name, ext, true);
  char buf[16];
  if (byFiles) {
    for (int n = 1; n <= 999 && FileExists(JoinPath(folder, name)); ++n) {
      std::snprintf(buf, sizeof buf, "%02d", n);
      name = base + buf + ext;
    }
    return;
  }
  auto openHasName = [&](const std::string& candidate) {
    if (SysBase == nullptr) return false;
    for (const ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) {
        if (candidate == p->pi_Name && SameFolder(folder, p->pi_Folder)) return true;
      }
    }
    return false;
  };
  for (int n = 1; n <= 99 && openHasName(name); ++n) {
    std::snprintf(buf, sizeof buf, "%02d", n);
    name = base + buf + ext;
  }
}

bool RemoveDotsFromFileTitle(std::string& path) {
  std::string folder, file;
  SplitPathFolderAndFile(path, &folder, &file);
  const std::string ext = GetPathExtension(file);
  std::string title = file.substr(0, file.size() - ext.size());
  bool none = true;
  std::string cleaned;
  for (char c : title) {
    if (c == '.') none = false;
    else cleaned += c;
  }
  path = folder + cleaned + ext;
  return none;
}

namespace {
bool IsInvalidNameChar(char c) {
  return c == '\\' || c == '*' || c == '"' || c == '/' || c == '?' || c == ':' || c == '<' ||
         c == '>' || c == '|';
}
}  // namespace

bool StripInvalidNameChars(std::string& name) {
  std::string out;
  bool none = true;
  for (char c : name) {
    if (IsInvalidNameChar(c)) none = false;
    else out += c;
  }
  name = out;
  return none;
}

bool SanitizeName(std::string& name, bool remove) {
  std::string out;
  bool none = true;
  for (char c : name) {
    if (c == '.') {
      none = false;
    } else if (IsInvalidNameChar(c)) {
      none = false;
      if (!remove) out += '_';
    } else {
      out += c;
    }
  }
  name = out;
  return none;
}

void MakeMirrorPath(std::string& path) {
  std::string folder, file;
  SplitPathFolderAndFile(path, &folder, &file);
  std::string target;
  GetProjectFilesFolder(&target);
  const std::string head = folder.substr(0, 64);
  std::string mirrored;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char c = head[i];
    if (c == ':') continue;
    if (IsPathSeparator(c)) {
      if (i < 2 || (i == 2 && head.size() > 1 && head[1] == ':')) {
        // "C:\" keeps its letter and one separator becomes "_"; a leading
        // separator (an absolute path here) is dropped.
        if (i == 2) mirrored += '_';
        continue;
      }
      mirrored += '_';
      continue;
    }
    mirrored += c;
  }
  path = target + mirrored + file;
}

int FindFreeFxNumber(const std::string& base) {
  char buf[16];
  for (int n = 1; n <= 999; ++n) {
    std::snprintf(buf, sizeof buf, "%03d", n);
    if (!FileExists(base + buf + ".wav")) return n;
  }
  return 1;
}

FxFileNameSettings& GetFxFileNameSettings() { return g_fxSettings; }
void SetEffectShortNameLookup(std::string (*lookup)(int)) { g_effectName = lookup; }
void SetFxFileNameClock(std::time_t (*clock)()) { g_fxClock = clock; }

void AppendFxSuffix(std::string& name, int number, int effectId) {
  name += "_FX";
  if (g_fxSettings.dated && effectId != 255) {
    const std::time_t now = g_fxClock != nullptr ? g_fxClock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int first = tm.tm_mon + 1;
    int second = tm.tm_mday;
    if (g_fxSettings.dayFirst) std::swap(first, second);
    const std::string effect = g_effectName != nullptr ? g_effectName(effectId) : std::string();
    char buf[128];
    std::snprintf(buf, sizeof buf, "_%s_%02d-%02d-%04d_%02d-%02d-%02d", effect.c_str(), first,
                  second, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    name += buf;
  } else {
    if (g_fxSettings.numbered) number = FindFreeFxNumber(name);
    if (number > 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%03d", number);
      name += buf;
    }
  }
  ChangeFileExtension(name, ".wav", true);
}

namespace {

// True when the file can be made there. A new file is tried as a work file
// of ours beside it, never under its own name: a program killed between the
// test's create and delete would leave an empty file the user takes for a
// result, where a work file is removed by the next open.
bool CanMakeFile(const std::string& path) {
  if (FileExists(path)) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  const std::string probe = platform::CreateTemporarySibling(path);
  if (probe.empty()) return false;
  ::unlink(probe.c_str());
  return true;
}

std::string StripFxSuffix(std::string title) {
  const std::size_t n = title.size();
  if (n >= 4 && title.compare(n - 3, 3, "_FX") == 0) return title.substr(0, n - 3);
  if (n >= 7 && title.compare(n - 6, 3, "_FX") == 0) return title.substr(0, n - 6);
  const std::size_t at = title.find("_FX_");
  if (at != std::string::npos) return title.substr(0, at);
  return title;
}

}  // namespace

void MakeFxFileName(const ProjektInfo* project, std::string& out, int number, bool inPlace,
                    const ProjektInfo* other, int effectId) {
  if (project == nullptr) return;
  const std::string folder = GetPathFolder(JoinPath(project->pi_Folder, "x"));
  std::string title = project->pi_Name;
  const std::string ext = GetPathExtension(title);
  title.resize(title.size() - ext.size());
  if (inPlace) {
    title = StripFxSuffix(title);
    std::string candidate = JoinPath(folder, title);
    AppendFxSuffix(candidate, number, effectId);
    if (CanMakeFile(candidate)) {
      out = candidate;
      return;
    }
    if (other != nullptr) {
      candidate = JoinPath(other->pi_Folder, title);
      AppendFxSuffix(candidate, number, effectId);
      if (CanMakeFile(candidate)) {
        out = candidate;
        return;
      }
    }
  }
  std::string mirrored = JoinPath(folder, "x");
  MakeMirrorPath(mirrored);
  mirrored.resize(mirrored.size() - 1);  // drop the placeholder name
  out = mirrored + title + "_";
  if (number > 0) out += std::to_string(number);
  out += ".wav";
}

int GetLongPathNameDynamic(const std::string& shortPath, std::string& out) {
  // Paths here have no short form: the long name is the name.
  out = shortPath;
  return static_cast<int>(out.size());
}

bool ResolveMediaPath(const ProjektInfo* project, std::string& path) {
  if (project == nullptr || project->pi_Folder[0] == 0 || path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return false;
  const size_t cut = path.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return false;
  std::string folder = project->pi_Folder;
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (folder.back() != '/') folder += '/';
  const std::string beside = folder + name;
  if (!std::filesystem::is_regular_file(beside, ec)) return false;
  path = beside;
  return true;
}

}  // namespace rx
