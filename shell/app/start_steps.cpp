#include "shell/app/start_steps.h"
#include "shell/app/effect_section_wiring.h"

#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "effectui/rack/audio_fx_page.h"
#include "engine/core/failure.h"
#include "engine/storage/projectpaths.h"
#include "platform/audio/wave.h"
#include "platform/base/work_files.h"
#include "platform/ui/win/winapi.h"
#include "shell/settings/ini_access.h"
#include "shell/view/layout_file.h"
#include "shell/view/open_file.h"
#include "shell/view/session_commands.h"

extern char** environ;

namespace rx {

StartSwitch ClassifyCommandLine(const std::vector<std::string>& args) {
  std::string whole;
  for (const std::string& a : args) whole += (whole.empty() ? "" : " ") + a;
  if (strcasecmp(whole.c_str(), "-unregister") == 0 || strcasecmp(whole.c_str(), "/unregister") == 0)
    return StartSwitch::kUnregister;
  if (strcasecmp(whole.c_str(), "-register") == 0 || strcasecmp(whole.c_str(), "/register") == 0)
    return StartSwitch::kRegister;
  if (whole.empty()) return StartSwitch::kNone;
  if (whole.find("/L") != std::string::npos) return StartSwitch::kLogOn;
  if (whole.size() >= 2 && (whole[0] == '-' || whole[0] == '/') && (whole[1] == 'e' || whole[1] == 'E'))
    return StartSwitch::kNoFiles;
  return StartSwitch::kFiles;
}

StartDevices& GetStartDevices() {
  static StartDevices devices{[] { return audio::WaveOutDeviceCount(); }};
  return devices;
}

bool CheckSoundDevices() {
  const StartDevices& d = GetStartDevices();
  if (d.waveOutDevices && d.waveOutDevices() > 0) return true;
  (void)ShowMessageId(kMsgNoSoundcard, MB_ICONERROR);
  return false;
}

namespace {

constexpr char kInstancePrefix[] = "instance-";

// True when no process of that number runs: one of another user answers
// EPERM and counts as running.
bool ProcessIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The folders of programs that ended without their exit (a crash, a kill)
// would otherwise fill the disk with undo files nobody can reach again.
void RemoveFoldersOfEndedInstances(const std::string& shared) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(shared, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kInstancePrefix, 0) != 0) continue;
    const std::string digits = name.substr(sizeof kInstancePrefix - 1);
    char* stop = nullptr;
    const long pid = std::strtol(digits.c_str(), &stop, 10);
    if (digits.empty() || *stop != '\0' || pid == ::getpid() || !ProcessIsGone(pid)) continue;
    std::error_code removeError;
    if (it->is_directory(removeError)) fs::remove_all(it->path(), removeError);
  }
}

}  // namespace

void StartInstanceTempFolder() {
  SetTempFolderInstance({});
  const std::string shared = GetTempFolder();
  // Saves of runs that were killed left their work files beside the files
  // they wrote, wherever those are; the runs' journals name them.
  (void)platform::RemoveWorkFilesOfEndedRuns(shared);
  platform::SetWorkFileJournalFolder(shared);
  RemoveFoldersOfEndedInstances(shared);
  SetTempFolderInstance(kInstancePrefix + std::to_string(::getpid()));
  DeleteTempFiles(true);
}

void EndInstanceTempFolder() {
  // Every save has ended: its work files are renamed or removed.
  platform::SetWorkFileJournalFolder({});
  DeleteTempFiles(false);
  SetTempFolderInstance({});
}

void MoveSettingsAsideForRestart(const std::string& ini) {
  const std::string tb = ToolbarIniPath(ini);
  const auto base = [](const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  };
  for (const std::string& from : {ini, tb}) {
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) continue;
    const std::string to = base(from) + ".bak";
    std::filesystem::remove(to, ec);
    std::filesystem::rename(from, to, ec);
  }
}

bool StartProgramAgain() {
  // The running program itself, wherever the settings lie: a name built
  // from the ini's path could name no program at all.
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || self.empty()) return false;
  char* const argv[] = {const_cast<char*>(self.c_str()), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) == 0;
}

bool StartEffectSection(ProjektInfo* arrangement) {
  // The import section first, as a new user meets the program; the main
  // menu's "AudioFX Tab" commands switch it.
  WireEffectSection();
  if (!CreateAudioFXPage(0, -1, nullptr, kAudioFXImportSection)) return false;
  ShowAudioFXPage(arrangement, nullptr, 0, 0, -1);
  return true;
}

bool RestoreStartupLayout(bool openProjects) {
  const std::string path = SessionFolder() + kStartupLayout;
  if (!std::ifstream(path, std::ios::binary).is_open()) return false;
  // What the reader makes of the text does not change which pass follows:
  // a file that could be opened stands for the layout of this start.
  (void)LoadWindowLayout(path, openProjects ? 0 : 1, openProjects ? 1 : 0);
  return true;
}

}  // namespace rx
