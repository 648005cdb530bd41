#include "shell/view/load_commands.h"

#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/import/filecheck.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/periphery/folders.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/systembase.h"
#include "platform/ui/win/app.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

// Where each dialog starts and what it remembers.
constexpr int kFolderAudio = 1;
constexpr int kFolderWaveProject = 12;
constexpr int kFolderRamProject = 31;
constexpr int kFolderArrangement = 33;
constexpr int kTitleLoadAudio = 21275;
constexpr uint32_t kDialogMultiSelect = 0x2;
// The file dialog's "Import as dump" box: the file is read as raw samples.
constexpr uint32_t kImportAsDump = 0x4;
// OpenAudioFile: check the file's kind and ask for a name; without the
// check (a dump) the raw format is asked for.
constexpr uint32_t kOpenChecked = kOpenCheck | kOpenAskName;
constexpr uint32_t kOpenAsDump = kOpenAskName;

void AddToRecentFiles(const std::string& path) {
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path.c_str());
}

// The file chosen in a dialog of `folderKind`; empty on cancel.
std::string ChooseFile(int titleId, int filterId, const char* filterText, int folderKind, ProjektInfo* project,
                       std::string& name, uint32_t flags = 0, uint32_t* box = nullptr) {
  std::string folder = periphery::GetDefaultFolder(folderKind, project);
  std::string path;
  if (ShowFileDialog(titleId, folder, name, ResString(filterId, filterText), 0, flags, box, &path) != 1) return {};
  if (!path.empty()) periphery::SetDefaultFolder(folderKind, project, folder);
  return path;
}

// A wave project loaded by a command: into the arrangement it was meant
// for, else in its own window (or, for decoded material or outside the
// wave-project mode, in a new arrangement).
ProjektInfo* PlaceLoadedWave(ProjektInfo* loaded, ProjektInfo* project, bool inserted) {
  if (loaded == nullptr) return nullptr;
  if (IsPlainArrangement(project)) {
    if (!inserted) (void)BuildVipObjectForLoadedFile(loaded, project, nullptr, 101, 0);
    // The arrangement stays the window worked in, whatever window the
    // loaded project was given.
    (void)ShowProjectInWindow(project);
    RefreshProjectWindow(project, 1);
    return loaded;
  }
  (void)ShowOpenedProject(loaded);
  return loaded;
}

ProjektInfo* LoadChosenWaveProject(ProjektInfo* project, int kind, int titleId, int filterId, const char* filter,
                                   int folderKind, std::string& lastName) {
  std::string path = ChooseFile(titleId, filterId, filter, folderKind, project, lastName);
  if (path.empty()) return nullptr;
  const std::string chosen = path;
  ProjektInfo* target = IsPlainArrangement(project) ? project : nullptr;
  ProjektInfo* loaded = LoadHDProjekt(path, nullptr, kind, true, nullptr, target, "", target != nullptr, 0, 0);
  if (loaded == nullptr) return nullptr;
  AddToRecentFiles(chosen);
  return PlaceLoadedWave(loaded, project, true);
}

// An arrangement by what the file holds, whatever its name says.
bool IsArrangementFile(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  const int32_t type = CheckFile(&h, path, true, false, 0);
  if (h != nullptr) MyClose(h);
  return type == kFtVirtualProject || type == kFtOldVip || type == kFtOldVip2 || type == kFtOldVip3 ||
         type == kFtOldPlayList;
}

constexpr const char* kLoadProjectFilter =
    "Projects (*.vip)|*.vip|"
    "Audio and project files (*.wav;*.bwf;*.rf64;*.aif;*.aiff;*.aifc;*.vip;*.hdp;*.rap)|"
    "*.wav;*.bwf;*.rf64;*.aif;*.aiff;*.aifc;*.vip;*.hdp;*.rap|"
    "All files (*.*)|*.*||";

}  // namespace

ProjektInfo* ImportSampleCommand(ProjektInfo* project) {
  std::string name;
  uint32_t box = 0;
  const std::string path =
      ChooseFile(21275, 21433,
                 "Audio files (*.wav;*.aif;*.aiff;*.mp3;*.ogg;*.raw)|*.wav;*.aif;*.aiff;*.mp3;*.ogg;*.raw|"
                 "All files (*.*)|*.*||",
                 kFolderAudio, project, name, kImportAsDump, &box);
  if (path.empty()) return nullptr;
  ProjektInfo* loaded = OpenAudioFile(nullptr, path, 0, 1, (box & kImportAsDump) != 0 ? kOpenAsDump : kOpenChecked);
  if (loaded == nullptr) return nullptr;
  AddToRecentFiles(path);
  return PlaceLoadedWave(loaded, project, false);
}

ProjektInfo* ImportMediaFiles(ProjektInfo* project) {
  // The start and tip dialogs may ask for a filter of their own, once.
  if (const int choice = LoadAudioFilterChoice(); choice != 1) SetFileDialogFilterIndex(static_cast<unsigned>(choice));
  SetLoadAudioFilterChoice(1);
  std::string folder = periphery::GetDefaultFolder(kFolderAudio, project);
  std::string name;
  std::vector<std::string> paths;
  if (ShowFileDialogPaths(kTitleLoadAudio, folder, name, kOpenMediaFilter, 0, kDialogMultiSelect, nullptr, &paths) != 1 ||
      paths.empty()) {
    return nullptr;
  }
  periphery::SetDefaultFolder(kFolderAudio, project, folder);
  ProjektInfo* last = nullptr;
  for (const std::string& path : paths) {
    ProjektInfo* opened = OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenForCommandLine);
    if (opened == nullptr) {
      // Keeping the open projects (an arrangement would have closed them)
      // is the user's answer for the rest of the choice too.
      if (LastOpenKeptByUser()) break;
      continue;
    }
    last = opened;
    // The list names the file the user chose, whatever shows it (its own
    // window or a view).
    AddToRecentFiles(path);
  }
  return last;
}

ProjektInfo* LoadRamWaveProjektCommand(ProjektInfo* project) {
  static std::string lastName;
  return LoadChosenWaveProject(project, 1, 21273, 21263,
                               "RAM-Wave projects (*.rap)|*.rap|all files (*.*)|*.*||", kFolderRamProject, lastName);
}

ProjektInfo* OpenHDWaveProjektCommand(ProjektInfo* project) {
  static std::string lastName;
  return LoadChosenWaveProject(project, 2, 21274, 21262,
                               "ZU-Veru projects (*.hdp)|*.hdp|all files (*.*)|*.*||", kFolderWaveProject,
                               lastName);
}

ProjektInfo* OpenProjektCommand() {
  // The projects go first, so the dialog never shows a project the load
  // would throw away; an empty arrangement stands meanwhile.
  if (CloseAllForOpening() == 0) return nullptr;
  ProjektInfo* standIn = NewVirtualProject();
  std::string name;
  // Arrangements first; the audio and project files the open dialog takes
  // are listed too, since any of them opens here.
  const std::string path = ChooseFile(21272, 0, kLoadProjectFilter, kFolderArrangement, standIn, name);
  if (path.empty()) return standIn;
  // Another kind of file opens by its kind beside the stand-in (a refused
  // one is named as such), never passed off as a damaged arrangement.
  if (!IsArrangementFile(path)) {
    ProjektInfo* opened = OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenForCommandLine);
    return opened != nullptr ? opened : standIn;
  }
  if (CloseAllForOpening() == 0) return nullptr;
  ProjektInfo* loaded = projectfile::LoadPlayListProjekt(path, true, true, nullptr);
  if (loaded == nullptr) return NewVirtualProject();
  ReloadLinkedMedia(loaded);
  (void)ShowProjectInWindow(loaded);
  return loaded;
}

}  // namespace rx
