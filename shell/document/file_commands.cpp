#include "shell/document/file_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/core/failure.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/project_size.h"
#include "engine/periphery/edl_project.h"
#include "engine/import/convert.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/project_copy.h"
#include "engine/project/tempprojects.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/process.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/recentfiles.h"
#include "engine/storage/projectpaths.h"
#include "shell/view/open_file.h"
#include "shell/view/layout_file.h"
#include "shell/document/vel4_doc.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/recorder_window.h"
#include "engine/core/runtime.h"
#include "shell/settings/ini_access.h"

namespace rx {

namespace {

constexpr uint32_t kRuntimeTransportRecord = 0x800000;
constexpr uint32_t kCmdSaveEdl = 33503, kCmdSaveTemplate = 33638;
constexpr uint32_t kCmdEdlConvertFirst = 42299, kCmdEdlConvertLast = 42301, kCmdJoinMonos = 39720;
constexpr uint32_t kCmdCopyRangeToNewFile = 33077;
constexpr int kTextTemplateFolder = 1079;
// The project writer's option that writes a template for new projects.
constexpr uint32_t kWriteTemplate = 1;

// "Save as template": the arrangement is saved into the templates folder,
// which is made when missing. The folder lies in the program's data folder
// (the program's own folder is not writable for its users).
int SaveAsTemplate(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || (project->pi_Flags & kPiWaveView) != 0) return 0;
  const std::string folder =
      JoinPath(platform::DataFolder(), ResString(kTextTemplateFolder, "BaseProjects")) + "/";
  if (!periphery::CreateDirectoryPath(folder) || folder.size() >= sizeof project->pi_Folder) return 0;
  // The dialog opens in the templates folder; a cancelled or failed save
  // leaves the project where it was, so that its next Save is not
  // redirected there.
  char before[sizeof project->pi_Folder];
  std::memcpy(before, project->pi_Folder, sizeof before);
  std::snprintf(project->pi_Folder, sizeof project->pi_Folder, "%s", folder.c_str());
  const int saved = SaveProjektAs(project, 0, nullptr, nullptr, 0, kWriteTemplate);
  if (saved == 0) std::memcpy(project->pi_Folder, before, sizeof before);
  return saved;
}

constexpr uint32_t kCmdRecentFirst = 57616, kCmdRecentLast = 57631;

bool IsPlainVirtual(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}

// Layouts and edit lists are read in place and give no project: opening
// them is no failure.
bool IsReadInPlace(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".vel" || ext == ".edl";
}

// Entry n of the recent-file list opens by its kind (an audio file into
// its own window, also from an arrangement); the project opened goes to
// the top of the list, an entry that cannot be opened leaves it. The
// document's project may be closed by the open (an arrangement closes
// every project first): it is not touched afterwards.
int OpenRecentFile(ProjektInfo* project, uint32_t id) {
  CWinApp* app = AfxGetApp();
  CRecentFileList* list = app != nullptr ? app->m_pRecentFileList : nullptr;
  const int index = static_cast<int>(id - kCmdRecentFirst);
  if (list == nullptr || index < 0 || index >= list->GetSize()) return 0;
  const std::string path = (*list)[index].GetString();
  if (path.empty()) return 0;
  ProjektInfo* opened =
      OpenFileByType(path, 1, 1, IsPlainVirtual(project) ? project : nullptr, nullptr, kOpenForLayout);
  if (opened == nullptr) {
    std::error_code ec;
    if (!IsReadInPlace(path) || !std::filesystem::exists(path, ec)) list->Remove(index);
    return 0;
  }
  const std::string name = GetProjektFileName(opened);
  app->AddToRecentFileList(name.empty() ? path.c_str() : name.c_str());
  return 1;
}

// The unit of each time-unit command, and the units that show it checked.
struct UnitCommand {
  uint32_t id;
  int unit, checkedFrom, checkedTo;
};
constexpr UnitCommand kUnits[] = {
    {32884, 1, 1, 1},   {32885, 2, 2, 2},   {32886, 3, 12, 16}, {32887, 3, 12, 16},
    {32888, 3, 12, 16}, {32889, 6, 6, 6},   {33152, 7, 7, 7},   {33505, 9, 9, 9},
    {33586, 10, 10, 10}, {33587, 11, 11, 11}, {33673, 17, 17, 17},
};
const UnitCommand* FindUnit(uint32_t id) {
  for (const UnitCommand& u : kUnits) {
    if (u.id == id) return &u;
  }
  return nullptr;
}

}  // namespace

void SetProjektTimeUnit(ProjektInfo* project, int unit, bool redraw) {
  if (project == nullptr) return;
  const int old = project->pi_TimeUnit;
  // Without a synchronisation format of its own the program counts SMPTE
  // in 25 frames.
  if (unit >= 3 && unit <= 5) unit = 13;
  project->pi_TimeUnit = unit;
  if (project->pi_Kind == kProjektVirtual) {
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w != nullptr; w = ListNextAs(w)) {
      if (w->pi_TimeUnit != old || !IsProjektUsedByVip(project, w)) continue;
      w->pi_TimeUnit = unit;
      if (redraw) RedrawArrangement(w);
    }
  }
  if (redraw) RedrawArrangement(project);
}

int RunEdlConverter(ProjektInfo* project, int format) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  const std::string program = ReadIniString("Setup", "EDLconvertPath", "");
  if (program.empty() || !platform::FileExists(program)) return 0;
  std::string list = periphery::GetProjektFolder(project);
  if (!list.empty() && list.back() != '/') list += '/';
  list += project->pi_Name;
  SetExtensionEDL(list, true);
  if (periphery::WriteEdl(project, list) != 1) return 0;
  // The converter gets its arguments as they are: no text of the setting
  // or of the project's path is ever read as shell syntax.
  char option[16];
  std::snprintf(option, sizeof option, "-f%d", format);
  return platform::StartProgram({program, option, list}) > 31 ? 1 : 0;
}

bool IsFileCommand(uint32_t id) {
  return FindUnit(id) != nullptr || (id >= kCmdRecentFirst && id <= kCmdRecentLast) || id == 5157 || id == 32903 || id == 33203 || id == 42183 || id == kCmdSaveEdl ||
         id == kCmdSaveTemplate || (id >= kCmdEdlConvertFirst && id <= kCmdEdlConvertLast) || id == kCmdJoinMonos ||
         id == kCmdCopyRangeToNewFile;
}

ProjektInfo* CopyRangeToNewFile(ProjektInfo* project, int option) {
  if (project == nullptr || project->pi_Kind != kProjektWave || project->pi_Length <= 0) return nullptr;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  const bool hardDisk = first != nullptr && (first->si_Flags & kSiDisk) != 0;
  std::string folder = project->pi_Folder;
  std::string name = project->pi_Name;
  if (hardDisk) {
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    name += ".wav";
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
  }
  std::string path;
  if (ShowFileDialog(21293, folder, name, "", hardDisk ? 21265 : 21263, 0x1, nullptr, &path) == 0 || path.empty()) {
    return nullptr;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    if (TwoReqTexts(AlreadyExistsText(path).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr,
                    0) != 1) {
      return nullptr;
    }
  }
  // Nothing marked: the whole project is copied, and the range says so.
  RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) {
    r.ri_Left = 0;
    r.ri_Right = project->pi_Length;
  }
  return SaveRangeAsNewProject(project, path, option);
}

bool FileCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualWithOption) {
  if (const UnitCommand* u = FindUnit(id)) {
    if (ui != nullptr) {
      const int unit = project != nullptr ? project->pi_TimeUnit : 0;
      ui->SetCheck(unit >= u->checkedFrom && unit <= u->checkedTo ? 1 : 0);
    }
    return true;
  }
  switch (id) {
    case 5157:
      if (ui != nullptr) ui->SetCheck(IsPlayDialogOpen() ? 1 : 0);
      return true;
    case 33203: return !IsRecordingRunning() && virtualWithOption;
    case kCmdCopyRangeToNewFile: return project != nullptr && project->pi_Kind == kProjektWave && project->pi_Length > 0;
    default: return true;
  }
}

int RunFileCommand(ProjektInfo* project, uint32_t id) {
  if (const UnitCommand* u = FindUnit(id)) {
    SetProjektTimeUnit(project, u->unit, true);
    return 1;
  }
  if (id >= kCmdRecentFirst && id <= kCmdRecentLast) return OpenRecentFile(project, id);
  switch (id) {
    case 5157:
      TogglePlayDialog();
      return 1;
    case 32903:
      if (GetModalGuardKind() != 0) return 0;
      OpenRecordWindow(project);
      SetRuntimeFlag(kRuntimeTransportRecord, false);
      return 1;
    case 33203: return periphery::SaveCompleteVipCommand(project);
    case 42183: return 1;  // the record window's own command; nothing here
    case kCmdSaveEdl: return periphery::ExportEdlCommand(project);
    case kCmdSaveTemplate: return SaveAsTemplate(project);
    case 42299: case 42300: case 42301:
      return RunEdlConverter(project, static_cast<int>(id - kCmdEdlConvertFirst) + 1);
    case kCmdJoinMonos: return LinkMonoProjekts(project) != nullptr ? 1 : 0;
    case kCmdCopyRangeToNewFile: return CopyRangeToNewFile(project, 0) != nullptr ? 1 : 0;
    default: return 0;
  }
}

}  // namespace rx
