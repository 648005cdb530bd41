#include "shell/document/vel4_doc.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/effect_rack.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/hd_save_as.h"
#include "engine/import/exporter.h"
#include "engine/output/audio_exporter.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_checks.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "platform/ui/menu/cmdui.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "shell/siblings/edit_requests.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_edit_access.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "shell/document/join_request.h"
#include "shell/frame/command_routing.h"
#include "shell/view/caption_status.h"

namespace rx {

namespace {

constexpr uint32_t kStopFlags = 17;  // clear the play-start state, move the cursor to the stop

bool IsOpen(const ProjektInfo* p) { return p != nullptr && (IsValidVip(p) || IsValidPhysicalPI(p)); }

// What an edit, an undo or a redo leaves different in a project: its change
// count, its place in the history and its length.
struct EditMark {
  int32_t changes = 0;
  int32_t undoPosition = 0;
  int32_t undoCount = 0;
  int64_t length = 0;
  bool operator==(const EditMark&) const = default;
};
EditMark MarkOf(const ProjektInfo* p) {
  if (p == nullptr) return {};
  return EditMark{p->pi_ChangeCount, p->pi_UndoPosition, p->pi_UndoCount, p->pi_Length};
}

bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsHdWave(const ProjektInfo* p) { return IsWave(p) && (p->pi_FileFlags & kSiDisk) != 0; }
// An arrangement that edits one wave file: it counts as a wave project for
// most checks.
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }
bool IsPlainVirtual(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) == 0; }
bool MayBeMadeWritable(const ProjektInfo* p) { return (p->pi_StateFlags & kPiStateMayBeWritable) != 0; }
bool IsWriteProtected(const ProjektInfo* p) {
  return IsHdWave(p) && (p->pi_Flags & kPiReadOnlyData) != 0 && !MayBeMadeWritable(p);
}
bool IsRecording() { return IsRecordingRunning(); }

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
  // The program that handed the file over takes the saved samples back.
  ReportHandedOverSaved(project);
  // Undoing to a state from before the save makes the project changed again.
  MarkUndoSnapshotsChanged(project);
  // The caption names the file saved, without the changed mark; the main
  // window's title follows a new name too.
  UpdateProjectCaption(project);
  // A work copy saved into a file of the user's is titled by that file.
  const std::string title =
      project->pi_SourceFile[0] != 0 ? GetPathFileName(project->pi_SourceFile) : std::string(project->pi_Name);
  if (auto* frame = static_cast<CFrameWnd*>(project->pi_Window); frame != nullptr && frame->m_hWnd != nullptr) {
    if (CDocument* doc = frame->GetActiveDocument(); doc != nullptr && doc->GetTitle() != title) {
      doc->SetTitle(title.c_str());
    }
  }
}

void RefuseReadOnly() {
  Refuse(kTextReadOnlyProject,
         "This is a Read-Only project! Use 'project info...' in the Menu 'file>project-Information' to change its "
         "status.");
}

// The sample-mode bits a destructive process cannot work on.
constexpr uint32_t kSiMode8 = 0x8;
constexpr uint32_t kSiMode8000 = 0x8000;

}  // namespace

// ---- saves --------------------------------------------------------------------------------

int SaveHDProjektHeaderNow(ProjektInfo* project) {
  if (!IsHdWave(project)) return 0;
  if (projectfile::SaveProjektFile(project, false) == 0) return 0;
  project->pi_ChangeCount = 0;
  return 1;
}

void InstallDocumentSaves() {
  GetShellHooks().quickSaveHdProjekt = &SaveHDProjektHeaderNow;
  SetProjektWritableCheck(&CheckProjektWritable);
}

int SaveProjekt(ProjektInfo* project, int ask, int addToRecentFiles, uint32_t writerOption) {
  if (project == nullptr) return 0;
  int ok = 0;
  if (IsWave(project)) {
    ok = (project->pi_Flags & kPiSaveAsWaveFile) != 0 ? SaveProjektToFile(ProjectPath(project), project)
                                                      : projectfile::SaveProjektFile(project, ask != 0);
  } else if (IsWaveEdit(project)) {
    // A changed edit is rendered into its file (also one whose change was
    // not counted: the view no longer plays its file as it is); otherwise
    // only its markers and texts go back into the wave file and its header.
    if (project->pi_ChangeCount != 0 || !periphery::ViewPlaysItsWaveWhole(project)) {
      ok = periphery::SaveWaveView(project, nullptr, false);
    } else {
      // A file the markers could not go into keeps the view changed.
      ok = periphery::WriteBackViewMetadata(project) ? 1 : 0;
    }
  } else if (IsVirtual(project)) {
    ok = projectfile::SaveVipProjekt(project, ask != 0, writerOption) != nullptr ? 1 : 0;
  }
  if (!ok) return 0;
  AfterSave(project, addToRecentFiles);
  return 1;
}

namespace {

// A work copy of 32-bit integers (held as float) saved into a file of the
// user's keeps that file: its caption names it and its next save goes there.
void RememberSavedFile(ProjektInfo* project, const std::string& file) {
  ProjektInfo* wave = IsWaveEdit(project) ? periphery::GetLinkedWaveProjekt(project) : project;
  if (wave == nullptr || !IsWorkCopy(wave) || wave->pi_SourceIntegerBits != 32) return;
  std::snprintf(wave->pi_SourceFile, sizeof wave->pi_SourceFile, "%s", file.c_str());
}

// Such a work copy saves into the user's file in the file's own form: the
// copy is the program's, the file the user's. The project stays on a copy.
int SaveWorkCopyInto(ProjektInfo* project, const std::string& file, int addToRecentFiles) {
  if (IsWaveEdit(project)) {
    if (!periphery::SaveWaveView(project, file.c_str(), false)) return 0;
  } else if (!WriteFloatAsInt32File(file, project)) {
    return 0;
  }
  RememberSavedFile(project, file);
  project->pi_HasFile = 1;
  AfterSave(project, addToRecentFiles);
  if (IsWave(project)) RedrawVipsUsingProjekt(project, 1);
  return 1;
}

// The file a work copy (or the view of one) is saved into without a name
// being asked, empty when there is none.
std::string OwnSaveFile(const ProjektInfo* project) {
  return WorkCopySaveFile(IsWaveEdit(project) ? periphery::GetLinkedWaveProjekt(project) : project);
}

}  // namespace

int SaveProjektCommand(ProjektInfo* project) {
  if (project == nullptr) return 0;
  // A work copy the user saved into a file of a name of his own goes there
  // again: it has a name now.
  if (const std::string own = OwnSaveFile(project); !own.empty()) return SaveWorkCopyInto(project, own, 1);
  // A wave file held read-only cannot be written back: its edit gets a new
  // name. So does a work copy, whose own file goes with the temporary folder.
  // The view of a work copy shows a file of the temporary folder too.
  if (!project->pi_HasFile || IsWorkCopy(project) ||
      (IsWaveEdit(project) &&
       (periphery::IsProjektReadOnly(project) || IsWorkCopy(periphery::GetLinkedWaveProjekt(project))))) {
    return SaveProjektAs(project, 1, nullptr, nullptr, 0, 0);
  }
  return SaveProjekt(project, 1, 1, 0);
}

namespace {

// The export kind of the file a hard-disk project's first track plays.
int FirstTrackFileKind(const ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (s == nullptr) return kAudioKindWave;
  if (s->si_Flags & (kSiMp3Source | kSiMpegSource)) return kAudioKindMp3;
  if (s->si_Flags & kSiVorbisSource) return kAudioKindOggVorbis;
  if (s->si_Flags & kSiAiffSource) return kAudioKindAiff;
  return kAudioKindWave;
}

std::string LowerExtension(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

int SaveProjektAs(ProjektInfo* project, int addToRecentFiles, const char* proposedName, const char* suffix,
                  int saveCopy, uint32_t writerOption) {
  if (project == nullptr) return 0;
  int filter = 0;
  std::string extension;
  std::string name = proposedName != nullptr ? proposedName : project->pi_Name;
  if (IsHdWave(project)) {
    const int kind = FirstTrackFileKind(project);
    std::filesystem::path named(name);
    named.replace_extension(GetExportFileExtension(kind));
    name = named.string();
    filter = GetExportFilterStringId(kind);
    extension = ".HDP";
  } else if (IsWave(project)) {
    filter = (project->pi_Flags & kPiSaveAsWaveFile) ? kFilterWave : kFilterRamWave;
    extension = ".rap";
  } else if (IsWaveEdit(project)) {
    extension = std::filesystem::path(project->pi_Name).extension().string();
    filter = LowerExtension(project->pi_Name) == ".mp3" ? kFilterMp3 : kFilterWave;
  } else if (IsVirtual(project)) {
    filter = kFilterVip;
    extension = ".VIP";
  } else {
    return 0;
  }
  std::string folder = project->pi_Folder;
  // A work copy's own folder is the program's temporary one, emptied as the
  // program ends: a name accepted there would lose the work. The dialog
  // starts beside the user's file the copy was made from.
  const ProjektInfo* wave = IsWaveEdit(project) ? periphery::GetLinkedWaveProjekt(project) : project;
  if (IsWorkCopy(wave)) {
    const std::filesystem::path origin(periphery::WorkCopyOrigin(wave));
    std::error_code ec;
    if (!origin.empty() && std::filesystem::is_directory(origin.parent_path(), ec)) {
      folder = origin.parent_path().string() + "/";
    }
  }
  std::string chosen;
  if (!ShowFileDialog(kTitleSaveProjectAs, folder, name, std::string(), filter,
                      // A save dialog that takes any name: the question
                      // below asks before a file is replaced.
                      kFileDialogSave, nullptr, &chosen)) {
    return 0;
  }
  std::filesystem::path path(chosen.empty() ? folder + name : chosen);
  std::string stem = path.stem().string();
  if (suffix != nullptr && stem.find(suffix) == std::string::npos) stem += suffix;
  // The kind's extension, unless the name typed has it already in another
  // case ("m8.vip"): every check of a project file's extension ignores the
  // case, and the file is then found under the name the user gave.
  const std::string typed = path.extension().string();
  const bool sameKind = LowerExtension(path.filename().string()) == LowerExtension("x" + extension);
  path.replace_filename(stem + (sameKind ? typed : extension));
  const std::string target = path.string();
  if (IsPlainVirtual(project)) periphery::SetDefaultFolder(39, project, path.parent_path().string() + "/");
  std::error_code ec;
  // A hard-disk project is saved as its header and, beside it, its sample
  // file under the name typed: either there already is asked about, once.
  std::string replaced = target;
  if (!std::filesystem::exists(path, ec) && IsHdWave(project)) {
    const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    const SampleFileInfo* file = first != nullptr ? first->si_Extension : nullptr;
    std::filesystem::path sample = path;
    const std::string own = file != nullptr ? std::filesystem::path(file->sfi_Name).extension().string() : "";
    sample.replace_extension(own.empty() ? ".wav" : own);
    if (std::filesystem::exists(sample, ec)) replaced = sample.string();
  }
  const bool asked = replaced != target || std::filesystem::exists(path, ec);
  if (asked) {
    CTwoReq ask(AlreadyExistsText(replaced), OverwriteCaption(), CancelCaption(), 0);
    if (ask.DoModal() != 1) return 0;
  }
  if (IsWaveEdit(project)) {
    // The edit is rendered into the new file; with saveCopy the project
    // stays on its own file.
    if (!periphery::SaveWaveView(project, target.c_str(), saveCopy != 0)) return 0;
    if (!saveCopy) RememberSavedFile(project, target);
    project->pi_HasFile = 1;
    if (!saveCopy) AfterSave(project, addToRecentFiles);
    return 1;
  }
  if (IsHdWave(project) && IsWorkCopy(project) && project->pi_SourceIntegerBits == 32) {
    // The integers go into the file named, beside no project file; the
    // project stays on its copy and saves there from now on.
    std::filesystem::path file = path;
    file.replace_extension(".wav");
    if (file != path && !asked && std::filesystem::exists(file, ec)) {
      CTwoReq ask(AlreadyExistsText(file.string()), OverwriteCaption(), CancelCaption(), 0);
      if (ask.DoModal() != 1) return 0;
    }
    if (saveCopy) return WriteFloatAsInt32File(file.string(), project);
    return SaveWorkCopyInto(project, file.string(), addToRecentFiles);
  }
  if (IsHdWave(project)) {
    // The sample file and the header are written whole under the new name
    // before the project takes it.
    if (SaveHDProjektAs(project, target.c_str(), 1, 1, 1, 1) == nullptr) return 0;
    project->pi_HasFile = 1;
    AfterSave(project, addToRecentFiles);
    RedrawVipsUsingProjekt(project, 1);
    return 1;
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
  // Its next save goes to the file it now is, not to the one it came from.
  projectfile::MoveVipProjektFile(project, target);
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

std::string ChangedNotSavedText(const ProjektInfo* project) {
  char text[1400];
  std::snprintf(text, sizeof text,
                ResString(kTextChangedNotSaved,
                          "The project \n%s\nwas changed and not saved!\nDo you want to save it now?")
                    .c_str(),
                GetProjektFileName(project).c_str());
  return text;
}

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
  // A hard-disk project keeps its edits in its file; a work copy's file is
  // deleted with it, so it is asked about like a project in memory.
  if ((!IsHdWave(project) || IsWorkCopy(project)) && project->pi_ChangeCount != 0 && !NeverAsksToSave(project)) {
    const std::string text = ChangedNotSavedText(project);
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
  (void)CloseInputMonitoring(project);
  // No record unit may keep pointing at a project that is going away.
  RecordUnit* units = RecordUnits();
  for (int i = 0; i < kRecordUnitCount; ++i) {
    RecordUnit& u = units[i];
    if (u.arrangement == project) u.arrangement = nullptr;
    for (RecordTarget& t : u.targets) {
      if (t.project == project) t = RecordTarget{};
    }
  }
  // The files of a work copy are the program's own: they go with the
  // window instead of filling the temporary folder.
  if (IsWorkCopy(project)) project->pi_StateFlags |= kPiStateDeleteTemporary;
  // The overview worker and the disk cache leave a closing project alone.
  project->pi_StateFlags |= kPiStateClosing;
  return 1;
}

// ---- checks ---------------------------------------------------------------------------------

int CheckWaveProjektWritable(ProjektInfo* project, int allowVirtualWave) {
  return CheckWaveEditAllowed(project, allowVirtualWave ? 1 : 0);
}

int CheckProjektWritable(ProjektInfo* project, int, int refuseVirtual) {
  if (project == nullptr) return 0;
  if (IsWave(project) || IsWaveEdit(project)) {
    if ((project->pi_Flags & kPiNoWrite) == 0) return 1;
    // A project the user may make writable is, when its files open for
    // writing.
    if (MayBeMadeWritable(project) && ReopenProjektFiles(project, kReopenForWriting, 0)) {
      project->pi_Flags &= ~kPiNoWrite;
      return 1;
    }
    RefuseReadOnly();
    return 0;
  }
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
    if (skipMode8Sources && e->ple_PI != nullptr && (e->ple_PI->pi_FileFlags & kSiMode8) != 0) return;
    ++count;
  });
  return count;
}

int CountObjectsOfMode8Sources(const ProjektInfo* project) {
  if (!IsVirtual(project)) return 0;
  int count = 0;
  ForObjects(project, [&](const PlayListEntry* e) {
    if (e->ple_PI != nullptr && (e->ple_PI->pi_FileFlags & kSiMode8) != 0) ++count;
  });
  return count;
}

int CountProcessableSelectedObjects(const ProjektInfo* project) {
  if (!IsVirtual(project)) return 0;
  int count = 0;
  bool refused = false;
  ForObjects(project, [&](const PlayListEntry* e) {
    if (refused || (e->ple_Flags & kObjectSelected) == 0) return;
    const ProjektInfo* source = e->ple_PI;
    const SampleInfo* sample = e->ple_SI;
    if (source == nullptr || sample == nullptr || (source->pi_FileFlags & (kSiMode8 | kSiMode8000)) != 0 ||
        (source->pi_Mode == 1 && sample->si_Channels != 2)) {
      refused = true;
      return;
    }
    ++count;
  });
  return refused ? 0 : count;
}

// ---- enabling rules -------------------------------------------------------------------------

void EnableIfWaveProjektEditable(const ProjektInfo* project, CCmdUI* cmdUI, int option) {
  if (!RulesActive()) return;
  cmdUI->Enable((IsWave(project) && project->pi_Length > 0 && !IsWriteProtected(project)) ||
                (option && IsWaveEdit(project)));
}

void EnableIfNotWriteProtected(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(!IsWriteProtected(project));
}

void EnableIfWaveProjektHasContent(const ProjektInfo* project, CCmdUI* cmdUI, int option) {
  if (!RulesActive()) return;
  cmdUI->Enable((IsWave(project) && project->pi_Length > 0) || (option && IsWaveEdit(project)));
}

void EnableIfProcessable(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  bool on = false;
  if (!IsRecording() && project != nullptr && project->pi_Length > 0) {
    if (IsWave(project)) {
      on = !IsWriteProtected(project) && (project->pi_FileFlags & (kSiMode8 | kSiMode8000)) == 0;
    } else if (IsWaveEdit(project)) {
      on = true;
    } else if (IsVirtual(project)) {
      on = CountSelectedObjects(project, 1, 1) > 0;
    }
  }
  cmdUI->Enable(on);
}

void EnableIfObjectProcessable(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  bool on = false;
  if (!IsRecording() && project != nullptr && project->pi_Length > 0) {
    if (IsWaveEdit(project)) {
      const ProjektInfo* wave = periphery::GetLinkedWaveProjekt(project);
      const SampleInfo* first = IsOpen(wave) ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
      on = first != nullptr && first->si_Channels == 2;
    } else if (IsWave(project)) {
      const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
      on = !(IsHdWave(project) && (project->pi_Flags & kPiReadOnlyData) != 0) &&
           (project->pi_Mode > 1 || (first != nullptr && first->si_Channels == 2));
    } else if (IsVirtual(project)) {
      on = CountProcessableSelectedObjects(project) > 0;
    }
  }
  cmdUI->Enable(on);
}

void EnableIfObjectsSelected(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsPlainVirtual(project) && CountSelectedObjects(project, 0, 0) > 0);
}

void EnableIfVirtualProjekt(const ProjektInfo* project, CCmdUI* cmdUI, int option) {
  if (!RulesActive()) return;
  cmdUI->Enable(option ? IsPlainVirtual(project) : IsVirtual(project));
}

void EnableIfVirtualRangeMarked(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  cmdUI->Enable(IsPlainVirtual(project) && project->pi_RangeInfo.ri_Left != project->pi_RangeInfo.ri_Right);
}

void EnableIfClipUsable(const ProjektInfo* project, CCmdUI* cmdUI) {
  if (!RulesActive()) return;
  const ProjektInfo* clip = project != nullptr ? GetClipProjekt(project->pi_Kind) : nullptr;
  cmdUI->Enable(clip != nullptr && clip->pi_Length != 0 && clip != project &&
                (project->pi_Flags & kPiReadOnlyData) == 0);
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
  // The project reaches its window through the frame (close, activate, show).
  if (frame_ != nullptr) project_->pi_Window = frame_;
  SetTitle(project_->pi_Name);
  return TRUE;
}

BOOL CVel4Doc::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const bool update = code == CN_UPDATE_COMMAND_UI && wParam == ui::win::msgmap::kCmdUIRequest;
  CCmdUI* cmdUI = update ? reinterpret_cast<CCmdUI*>(lParam) : nullptr;
  if (IsRecording() && IsCommandBlockedWhileRecording(id, cmdUI)) return TRUE;
  // The project's own commands come first: the class library's document
  // answers Save and Save As too, with a save that writes nothing.
  const DocCommandRow* row = FindDocCommand(id);
  if (row == nullptr) return CDocument::OnCmdMsg(id, code, wParam, lParam, result);
  if (update) {
    if (IsDocCommandLeftToFrame(id, true)) return FALSE;
    if (cmdUI != nullptr) cmdUI->Enable(UpdateDocCommand(project_, *row, id, cmdUI) ? TRUE : FALSE);
    return TRUE;
  }
  if (code != 0) return FALSE;
  if (wParam == ui::win::msgmap::kCommandProbe) return TRUE;
  // The frame's own handler runs after the document's empty one (the play
  // dialog's 32954, the dither dialog): the document must not swallow it.
  // What the document's rule disables stops here.
  if (IsDocCommandLeftToFrame(id, false)) return UpdateDocCommand(project_, *row, id, nullptr) ? FALSE : TRUE;
  ProjektInfo* const project = project_;
  const EditMark before = MarkOf(project);
  const int done = RunDocCommand(project_, *row, id);
  if (result != nullptr) *result = done;
  if (!IsOpen(project)) return TRUE;
  const EditMark after = MarkOf(project);
  // The caption's mark and length follow every command that changed the
  // project or took its change back (an edit, an undo, a save), whichever
  // way it came; a wave window edited in place counts no change, yet a time
  // stretch there changes its length.
  if (after.changes != before.changes || after.length != before.length) UpdateProjectCaption(project);
  // Whatever a command changed of the audio, the objects or the history is
  // on the screen before the next key or click is read, whether or not the
  // command painted it itself (many edits of the engine cannot).
  if (!(after == before)) (void)RefreshProjectWindow(project, 0);
  return TRUE;
}

BOOL CVel4Doc::CanCloseFrame(CFrameWnd* frame) {
  if (!CanCloseProjektWindow(project_)) return FALSE;
  if (!CDocument::CanCloseFrame(frame)) return FALSE;
  // The window that becomes active when this one goes is no answer to
  // a join this project asked for.
  ForgetJoinRequestOf(project_);
  return TRUE;
}

CVel4Doc::~CVel4Doc() {
  ProjektInfo* project = project_;
  project_ = nullptr;
  // Only the project the effect section shows (or none) lets go of it: a
  // window that closes behind the user's back, as the one of an export's
  // bounce does, must not close the object page open on another project.
  // Asked after the release: a wave the arrangement played from may have
  // gone with it (the pointers are only compared).
  ReleaseProject(project);
  const ProjektInfo* shown = GetAudioFXRackState().project;
  const bool showsThis = shown == nullptr || shown == project || !IsOpen(shown);
  // The rack's page may show this project's chain: it lets go of it, also
  // when the project had been closed already.
  if (showsThis) ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
}

void CVel4Doc::ReleaseProject(ProjektInfo* project) {
  if (!IsOpen(project)) return;
  ForgetJoinRequestOf(project);
  project->pi_Window = nullptr;
  // A hard-disk project was never asked about: its header is written now.
  if (IsHdWave(project)) (void)SaveHDProjektHeaderNow(project);
  if (SysBase != nullptr && SysBase->sb_CurrentProjekt == project) SysBase->sb_CurrentProjekt = nullptr;
  const bool playing = GetPlayingProjekt() == project || GetPlaybackProject() == project;
  if (playing) {
    StopPlayback(kStopFlags);
    SetPlaybackProject(nullptr);
  }
  project->pi_StateFlags |= kPiStateDestroyed;
  // A project an arrangement still plays from stays open without a window
  // (deleting it would pull the objects' source from under them).
  if (IsWave(project) && IsSampleInUse(project)) return;
  const std::string path = ProjectPath(project);
  const bool quiet = (RuntimeFlags.load() & kRuntimeDeleteQuietly) != 0;
  if (quiet || IsPlainVirtual(project)) {
    (void)DeleteProjekt(project);
  } else if (IsHdWave(project) || IsWaveEdit(project)) {
    (void)DeleteProjekt(project);
    // Peer programs editing the file learn that this program let go of it.
    NotifyPeersEditClosed(path);
  } else if (IsWave(project) && (project->pi_FileFlags & kSiRam) != 0) {
    (void)DeleteProjekt(project);
    NotifyPeersFileClosed(path);
  }
}

}  // namespace rx
