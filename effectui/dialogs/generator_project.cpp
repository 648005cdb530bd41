/*
 * Carries a generator command through the steps around its signal. AskGeneratedFile settles the
 * file, FillGeneratedRequest and OpenGeneratedProject turn it into a project, and after the caller
 * has written the signal either CompleteGeneratedProject or DiscardGeneratedProject ends the work.
 * A hard-disk project has a ".wav" file and a ".HDP" header beside it, which are checked and
 * removed together; a RAM project skips those file steps. GeneratorCommandScope must live for the
 * whole command, as it holds the abort setting to be restored.
 */
#include "effectui/dialogs/generator_project.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/periphery/folders.h"
#include "engine/project/objects.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "platform/ui/win/cwnd.h"

namespace rx::gen {

namespace {

// Whatever follows the last dot is replaced, so "take.1" becomes "take.wav"; a name without a dot
// just gains the extension.
std::string WithExtension(const std::string& name, const char* ext) {
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// weakly_canonical also accepts paths that do not exist yet, as a new project's file may not. If a
// path cannot be resolved, the plain texts are compared.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, ec);
  if (ec) return a == b;
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, ec);
  if (ec) return a == b;
  return pa == pb;
}

// An open project reads or writes the file (its sample file or header).
bool HeldByOpenProject(const std::string& wav, const std::string& header) {
  if (SysBase == nullptr) return false;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
    if (SamePath(std::string(p->pi_Folder) + p->pi_Name, header)) return true;
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s != nullptr; s = ListNextAs(s))
      if (s->si_Extension != nullptr && SamePath(s->si_Extension->sfi_Name, wav)) return true;
  }
  return false;
}

// The path is put in by hand and not through printf, so percent signs in it stay plain text.
std::string Formatted(const char* format, const std::string& path) {
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

ProjektInfo* CommandArrangement(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || (project->pi_Flags & kPiWaveView) != 0)
    return nullptr;
  // Only a minimised window rules the arrangement out; one without a live window still counts.
  if (const auto* frame = static_cast<CWnd*>(project->pi_Window); frame != nullptr && frame->GetSafeHwnd() != nullptr)
    if (frame->IsIconic()) return nullptr;
  return project;
}

// The exchange sets the flag and fetches its former value in one step; the destructor puts that
// value back, whichever way the command returns.
GeneratorCommandScope::GeneratorCommandScope() : abortAllowed_(AbortAllowed.exchange(1)) {
  ProcessRunFlag.store(1);
  ResetEscapeState();
}

GeneratorCommandScope::~GeneratorCommandScope() {
  ProcessRunFlag.store(1);
  AbortAllowed.store(abortAllowed_);
}

bool AskGeneratedFile(const char* baseName, bool ram, GeneratedFile* file) {
  std::string folder = periphery::GetDefaultFolder(ram ? kRamFolderKind : kDiskFolderKind, nullptr);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string name = baseName;
  if (ram) {
    name += ".rap";
  } else {
    // For hard disk the proposed name is made unique, with ".wav" as the extension to look for.
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
  }
  for (;;) {
    // The dialog gets copies, so the proposal for another round changes only where it is set
    // below.
    std::string chosen, f = folder, n = name;
    if (!ShowFileDialog(kNewProjectTitleId, f, n, "", ram ? kRamFilterId : kWavFilterId, 0x1, nullptr, &chosen))
      return false;
    if (chosen.empty()) chosen = (f.empty() || f.back() == '/' ? f : f + "/") + n;
    const std::filesystem::path p(chosen);
    file->folder = p.parent_path().string() + "/";
    file->name = WithExtension(p.filename().string(), ram ? ".rap" : ".wav");
    if (ram) return true;
    // The user's choice becomes the next proposal, so a refused name comes up again for editing.
    folder = file->folder;
    name = file->name;
    const std::string wav = file->Path();
    const std::string header = WithExtension(wav, ".HDP");
    std::error_code ec;
    // Asked before the overwrite question, so that a file in use is never offered for overwriting.
    if (HeldByOpenProject(wav, header)) {
      (void)ShowMessageText(Formatted(kInUseText, wav).c_str(), 0x30);
      continue;
    }
    if (!std::filesystem::exists(wav, ec)) return true;
    const std::string text = Formatted(LoadResString(kOverwriteTextId, kOverwriteText), wav);
    // Declining to overwrite leads back to the file dialog; the command is cancelled there, not
    // here.
    if (TwoReqText(text.c_str(), kOverwriteButtonId, kCancelButtonId, nullptr, 0) != 1) continue;
    // The user's choice: the old file and its project header go.
    std::filesystem::remove(wav, ec);
    std::filesystem::remove(header, ec);
    return true;
  }
}

// Fills what the generators share; length, width, flags and rate are left to the caller. RAM
// projects get an empty source file, which OpenGeneratedProject later takes as nothing to remove.
void FillGeneratedRequest(NewProjectRequest* r, const GeneratedFile& file, bool ram, bool hidden) {
  r->kind = kProjektWave;
  r->channels = 1;
  r->folder = file.folder;
  r->name = file.name;  // a hard-disk project's ".wav" becomes ".HDP"
  r->sourceFile = ram ? std::string() : file.Path();
  r->tempo = 120.0;
  r->ticksPerQuarter = 384;
  r->show = hidden ? 0 : 1;
}

ProjektInfo* OpenGeneratedProject(NewProjectRequest* r) {
  ProjektInfo* made = SendNewProjectCommand(r);
  // Both globals are cleared on success as well as on failure; the project is already held in the
  // local pointer.
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (made == nullptr) {
    // A creation that failed half way may have left the file it began.
    if (!r->sourceFile.empty()) {
      std::error_code ec;
      std::filesystem::remove(r->sourceFile, ec);
    }
    ShowCannotOpenProjektMessage();
  }
  return made;
}

// The project is closed before its files are removed, so that it no longer holds them. A null
// project returns at once and touches no file.
void DiscardGeneratedProject(ProjektInfo* made, const GeneratedFile& file, bool ram) {
  if (made == nullptr) return;
  (void)CloseProjektAndFiles(made);
  if (ram) return;
  // The file was made for this project: no file had its name then.
  std::error_code ec;
  std::filesystem::remove(file.Path(), ec);
  std::filesystem::remove(WithExtension(file.Path(), ".HDP"), ec);
}

void CompleteGeneratedProject(ProjektInfo* made, ProjektInfo* arrangement, int32_t rate) {
  made->pi_Displays = 1;
  made->pi_ActiveDisplay = 0;
  made->pi_ProjectType = arrangement != nullptr ? arrangement->pi_ProjectType : 1;
  if (rate > 0) made->pi_Rate = rate;
  // Without an arrangement the project stands by itself and is finished here.
  if (arrangement == nullptr) return;
  // InsertNewObject is given the arrangement but not the new project. Making that project active
  // and spanning its range over the full length therefore has to come before the insertion.
  SetActiveProject(made);
  made->pi_RangeInfo.ri_Left = 0;
  made->pi_RangeInfo.ri_Right = made->pi_Length;
  const int64_t at = arrangement->pi_RangeInfo.ri_Left;
  PlayListEntry* object = InsertNewObject(arrangement, at, GetRangeTrack(arrangement), kGeneratedObjectColour,
                                          kGeneratedObjectFlags, 0, "", 0, nullptr, kFadeDefaults, 1);
  // An undo step is recorded only if an object was really inserted.
  if (object != nullptr) (void)CreateUndoProjekt(arrangement, kInsertUndoTextId, 0, 0, 0);
  (void)ActivateProjektWindow(arrangement, 0);
}

}  // namespace rx::gen
