#include "shell/document/vel4_doc.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/import/exporter.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/services/project_shell.h"
#include "shell/services/requesters.h"
#include "shell/services/settings_flags.h"

namespace rx {

namespace {

constexpr uint32_t kStopFlags = 17;  // clear the play-start state, move the cursor to the stop

bool IsOpen(const ProjektInfo* p) { return p != nullptr && (IsValidVip(p) || IsValidPhysicalPI(p)); }
bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsHdWave(const ProjektInfo* p) { return IsWave(p) && (p->pi_FileFlags & kSiDisk) != 0; }
bool IsWriteProtected(const ProjektInfo* p) { return IsHdWave(p) && (p->pi_Flags & kPiReadOnlyData) != 0; }

int VirtualProjektCount() {
  return SysBase != nullptr ? SysBase->sb_PLProjektCount : 0;
}

// The clip, undo and preview projects are the program's own scratch: their
// windows never ask to be saved.
bool NeverAsksToSave(const ProjektInfo* p) {
  for (const char* name : {"Preview", "Undo", "Clip", "VirtClip"}) {
    if (::strcasecmp(p->pi_Name, name) == 0) return true;
  }
  return false;
}

void Refuse(int id, const char* text) { ShowMessageText(ResString(id, text).c_str(), 0x10); }

bool RulesActive() { return SettingsFlag(1, kFlagsEnablingRules); }

template <typename F>
void ForObjects(const ProjektInfo* p, F&& f) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) f(e);
  }
}

bool HasWriteProtectedSource(const ProjektInfo* p, bool onlySelected) {
  bool found = false;
  ForObjects(p, [&](const PlayListEntry* e) {
    if (onlySelected && (e->ple_Flags & kObjectSelected) == 0) return;
    if (IsWriteProtected(e->ple_PI)) found = true;
  });
  return found;
}

std::string ProjectPath(const ProjektInfo* p) { return std::string(p->pi_Folder) + p->pi_Name; }

void AfterSave(ProjektInfo* project, int addToRecentFiles) {
  if (addToRecentFiles) {
    const auto& add = projectfile::GetProjectFileHooks().addToRecentFiles;
    if (add) add(GetProjektFileName(project));
  }
  project->pi_ChangeCount = 0;
  // Undoing to a state from before the save makes the project changed again.
  MarkUndoSnapshotsChanged(project);
}

// A wave project without a read-only mark; with one the user is told why.
int WaveWritable(const ProjektInfo* p) {
  if ((p->pi_Flags & kPiNoWrite) == 0) return 1;
  Refuse(kTextReadOnlyProject,
         "This is a Read-Only project! Use 'project info...' in the Menu 'file>project-Information' to change its "
         "status.");
  return 0;
}

}  // namespace

// ---- saves --------------------------------------------------------------------------------

int SaveHDProjektHeaderNow(ProjektInfo* project) {
  if (!IsHdWave(project)) return 0;
  if (projectfile::SaveProjektFile(project, false) == 0) return 0;
  project->pi_ChangeCount = 0;
  return 1;
}

void InstallDocumentSaves() { GetShellHooks().quickSaveHdProjekt = &SaveHDProjektHeaderNow; }

int SaveProjekt(ProjektInfo* project, int ask, int addToRecentFiles, uint32_t writerOption) {
  if (project == nullptr) return 0;
  int ok = 0;
  if (IsWave(project)) {
    ok = (project->pi_Flags & kPiSaveAsWaveFile) != 0 ? SaveProjektToFile(ProjectPath(project), project)
                                                      : projectfile::SaveProjektFile(project, ask != 0);
  } else if (IsVirtual(project)) {
    ok = projectfile::SaveVipProjekt(project, ask != 0, writerOption) != nullptr ? 1 : 0;
  }
  if (!ok) return 0;
  AfterSave(project, addToRecentFiles);
  return 1;
}

int SaveProjektCommand(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (!project->pi_HasFile) return SaveProjektAs(project, 1, nullptr, nullptr, 0, 0);
  return SaveProjekt(project, 1, 1, 0);
}

int SaveProjektAs(ProjektInfo* project, int addToRecentFiles, const char* proposedName, const char* suffix,
                  int saveCopy, uint32_t writerOption) {
  if (project == nullptr) return 0;
  int filter = 0;
  const char* extension = nullptr;
  if (IsWave(project)) {
    filter = IsHdWave(project) ? kFilterWave : (project->pi_Flags & kPiSaveAsWaveFile) ? kFilterWave : kFilterRamWave;
    extension = IsHdWave(project) ? ".HDP" : ".rap";
  } else if (IsVirtual(project)) {
    filter = kFilterVip;
    extension = ".VIP";
  } else {
    return 0;
  }
  std::string folder = project->pi_Folder;
  std::string name = proposedName != nullptr ? proposedName : project->pi_Name;
  std::string chosen;
  if (!ShowFileDialog(kTitleSaveProjectAs, folder, name, std::string(), filter, 0x1, nullptr, &chosen)) return 0;
  std::filesystem::path path(chosen.empty() ? folder + name : chosen);
  std::string stem = path.stem().string();
  if (suffix != nullptr && stem.find(suffix) == std::string::npos) stem += suffix;
  path.replace_filename(stem + extension);
  const std::string target = path.string();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    char text[1400];
    std::snprintf(text, sizeof text, ResString(kTextAlreadyExists, "The project\n%s\nalready exists!\nOverwrite?").c_str(),
                  target.c_str());
    CTwoReq ask(text, ResString(kTextOverwrite, "Overwrite"), ResString(kTextCancel, "Cancel"), 0);
    if (ask.DoModal() != 1) return 0;
  }
  // The new file is written whole (through a temporary file and a rename)
  // before anything of the project changes: a failed write leaves both the
  // project and the file of its old name as they were.
  const bool asWave = IsWave(project) && (project->pi_Flags & kPiSaveAsWaveFile) != 0;
  const int written = asWave ? SaveProjektToFile(target, project)
                             : projectfile::WriteProjektFile(project, target, true, writerOption, nullptr);
  if (!written) return 0;
  if (saveCopy) return 1;
  const std::string oldSide = std::string(project->pi_Folder) + std::filesystem::path(project->pi_Name).stem().string() + ".ASC";
  std::string newFolder = path.parent_path().string() + "/";
  const std::string newName = path.filename().string();
  std::snprintf(project->pi_Folder, sizeof project->pi_Folder, "%s", newFolder.c_str());
  std::snprintf(project->pi_Name, sizeof project->pi_Name, "%s", newName.c_str());
  project->pi_HasFile = 1;
  // The side file of the old name follows the project.
  const std::string newSide = newFolder + stem + ".ASC";
  if (oldSide != newSide && std::filesystem::exists(oldSide, ec)) {
    std::filesystem::copy_file(oldSide, newSide, std::filesystem::copy_options::overwrite_existing, ec);
  }
  AfterSave(project, addToRecentFiles);
  RedrawVipsUsingProjekt(project, 1);
  return 1;
}

// ---- closing ------------------------------------------------------------------------------

int CanCloseProjektWindow(ProjektInfo* project) {
  if (!IsOpen(project)) return 1;
  if (IsPlaybackRunning() && GetPlayingProjekt() == project) {
    // The first close stops; a second one closes.
    StopPlayback(kStopFlags);
    return 0;
  }
  if (IsSampleInUse(project) && VirtualProjektCount() > 0) {
    // An arrangement still plays from it: the window goes out of sight and
    // the project stays open as long as the arrangement needs it.
    ShowProjektWindow(project, 0);
    return 0;
  }
  if (IsRecordingRunning() && GetRecordingProject() == project) {
    StopRecording(project, true);
    return 0;
  }
  // Asked whenever the project has unsaved changes, also after a long
  // operation was cancelled: closing must never drop them unasked.
  if (!IsHdWave(project) && project->pi_ChangeCount != 0 && !NeverAsksToSave(project)) {
    char text[1400];
    std::snprintf(text, sizeof text,
                  ResString(kTextChangedNotSaved,
                            "The project \n%s\nwas changed and not saved!\nDo you want to save it now?")
                      .c_str(),
                  GetProjektFileName(project).c_str());
    CThreeReq ask(text, ResString(kTextSaveProject, "Save project"), ResString(kTextCancel, "Cancel"),
                  ResString(kTextDoNotSave, "Do not save"), 0);
    switch (ask.DoModal()) {
      case 1:
        if (!SaveProjektCommand(project)) return 0;
        break;
      case 5:
        break;
      default:
        return 0;
    }
  }
  if (IsVirtual(project)) (void)CloseInputMonitoring(project);
  return 1;
}

// ---- checks ---------------------------------------------------------------------------------

int CheckWaveProjektWritable(ProjektInfo* project, int) {
  if (project == nullptr) return 0;
  if (IsWave(project)) return WaveWritable(project);
  Refuse(kTextOnlyWaveProjects, "This operation is only possible with Wave projects!");
  return 0;
}

int CheckProjektWritable(ProjektInfo* project, int, int refuseVirtual) {
  if (project == nullptr) return 0;
  if (IsWave(project)) return WaveWritable(project);
  if (refuseVirtual) return 0;
  if (HasWriteProtectedSource(project, true)) {
    Refuse(kTextWriteProtectedSources,
           "This VIP contains selected objects, whose corresponding Wave-projects are write protected!");
    return 0;
  }
  return 1;
}

int CheckObjectSourcesWritable(ProjektInfo* project) {
  if (!IsVirtual(project)) return 0;
  if (!HasWriteProtectedSource(project, false)) return 1;
  Refuse(kTextWriteProtectedSources,
         "This VIP contains selected objects, whose corresponding Wave-projects are write protected!");
  return 0;
}

int CountSelectedObjects(const ProjektInfo* project, int skipMode8Sources, int onlyWithSource) {
  if (!IsVirtual(project)) return 0;
  int count = 0;
  ForObjects(project, [&](const PlayListEntry* e) {
    if ((e->ple_Flags & kObjectSelected) == 0) return;
    if (onlyWithSource && e->ple_PI == nullptr) return;
    if (skipMode8Sources && e->ple_PI != nullptr && (e->ple_PI->pi_FileFlags & 0x8) != 0) return;
    ++count;
  });
  return count;
}

// ---- enabling rules -------------------------------------------------------------------------

void EnableIfWaveProjektEditable(const ProjektInfo* project, CCmdUI* cmdUI, int) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsWave(project) && project->pi_Length > 0 && !IsWriteProtected(project));
}

void EnableIfNotWriteProtected(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(!IsWriteProtected(project));
}

void EnableIfWaveProjektHasContent(const ProjektInfo* project, CCmdUI* cmdUI, int) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsWave(project) && project->pi_Length > 0);
}

void EnableIfObjectsSelected(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(CountSelectedObjects(project, 0, 0) > 0);
}

void EnableIfVirtualProjekt(const ProjektInfo* project, CCmdUI* cmdUI, int) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsVirtual(project));
}

void EnableIfVirtualRangeMarked(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsVirtual(project) && project->pi_RangeInfo.ri_Left != project->pi_RangeInfo.ri_Right);
}

// ---- the document -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CVel4Doc, CDocument)

BOOL CVel4Doc::OnNewDocument() {
  if (!CDocument::OnNewDocument() || project_ != nullptr) return FALSE;
  ProjektInfo* made = GlobalNewProjektResult;
  if (made == nullptr) {
    if (GlobalNewProjekt == nullptr) {
      ShowMessageText("No GlobalNewProjekt in OnNewDocument", 0);
      return FALSE;
    }
    made = CreateProjekt(GlobalNewProjekt);
    GlobalNewProjektResult = made;
  }
  if (made == nullptr) return FALSE;
  project_ = made;
  SetTitle(project_->pi_Name);
  return TRUE;
}

BOOL CVel4Doc::CanCloseFrame(CFrameWnd* frame) {
  if (!CanCloseProjektWindow(project_)) return FALSE;
  return CDocument::CanCloseFrame(frame);
}

CVel4Doc::~CVel4Doc() {
  ProjektInfo* project = project_;
  project_ = nullptr;
  if (!IsOpen(project)) return;
  project->pi_Window = nullptr;
  // A hard-disk project was never asked about: its header is written now.
  if (IsHdWave(project)) (void)SaveHDProjektHeaderNow(project);
  if (GetPlayingProjekt() == project) {
    StopPlayback(kStopFlags);
    SetPlaybackProject(nullptr);
  }
  (void)CloseProjekt(project, 0);
}

}  // namespace rx
