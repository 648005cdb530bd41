/*
 * Takes a project to the burning program by one of three routes, chosen in BurnWithCdProgram from
 * which arguments are null. The CD route exports through the installed exporter, offers the result
 * to a running burner and starts the program only if none takes it. The backup route first brings
 * cached pages and unsaved changes to disk, then lists the project's own files. The plain route
 * passes only the label. The exporter is the one piece of state kept here, and a mutex guards it.
 */
#include "engine/periphery/burner_project.h"

#include <mutex>

#include "engine/core/failure.h"
#include "engine/periphery/folders.h"
#include "engine/project/tempprojects.h"
#include "engine/services/project_engine.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"

namespace rx::periphery {
namespace {

std::mutex g_exporterMutex;
CdExporter g_exporter;

// Empty for a null sample, one not on disk or one without an extension record. AddFileToBurnList
// refuses an empty path, so the result can be passed on unchecked.
std::string SampleFile(const SampleInfo* s) {
  if (s == nullptr || !(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) return {};
  return s->si_Extension->sfi_Name;
}

// Only forms the name and writes nothing; if there is no such file, the burn list leaves it out.
std::string AscFile(const ProjektInfo* p) {
  std::string path = JoinPath(p->pi_Folder, p->pi_Name);
  SetExtensionASC(path, true);
  return path;
}

// Only a failed start shows a message here; kNotAvailable is returned without one.
BurnResult Start(const BurnerLaunch& launch) {
  switch (StartBurner(launch)) {
    case BurnerStart::kStarted: return BurnResult::kStarted;
    case BurnerStart::kNotAvailable: return BurnResult::kNotAvailable;
    case BurnerStart::kNotFound: break;
  }
  ShowMessageText("file not found", 0x10);
  return BurnResult::kNotFound;
}

// A decoded MP3 or Ogg Vorbis file as the source of an object.
bool PlaysFromCompressedFile(const ProjektInfo* project) {
  // Exactly one track may hold objects; empty tracks do not count. On that track a single object
  // with a decoded MP3 or Vorbis source is enough, even beside objects of other kinds.
  int tracksWithObjects = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    if (t->si_ObjectCount > 0) ++tracksWithObjects;
  }
  if (tracksWithObjects != 1) return false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr && (o->ple_PI->pi_FileFlags & kSiReader) &&
          (o->ple_PI->pi_FileFlags & (kSiMp3Source | kSiVorbisSource))) {
        return true;
      }
    }
  }
  return false;
}

// Hands the files to a running burning program that answers the sync
// question; true when one took them.
bool SendToRunningBurner(const std::vector<std::string>& files) {
  for (const CmSyncPeer& peer : GetCmSyncPeers()) {
    if (peer.kind != 0 || !peer.burnerWindow) continue;
    // Cleared before each question, or the answer of an earlier peer would count for this one. The
    // flag is read straight after the send, so a reply has to be recorded by the time SendCmSync
    // returns.
    ClearCmSyncBurnerAnswered();
    SendCmSync(peer.id, kCmSyncAreYouBurner, "");
    if (!CmSyncBurnerAnswered()) continue;
    for (const std::string& f : files) SendCmSync(peer.id, kCmSyncBurnFile, "\"" + f + "\"");
    return true;
  }
  return false;
}

}  // namespace

void SetCdExporter(CdExporter exporter) {
  std::lock_guard<std::mutex> lock(g_exporterMutex);
  g_exporter = std::move(exporter);
}

namespace {

// Data and MP3 CDs need an encoder; without one the command says so rather
// than silently doing nothing.
constexpr const char* kNoCdExporter = "No exporter for data and MP3 CDs is available.";

// Returns a copy, so the export runs without the lock held: a long export does not block
// SetCdExporter, and replacing the exporter does not disturb one already running.
CdExporter InstalledCdExporter() {
  std::lock_guard<std::mutex> lock(g_exporterMutex);
  return g_exporter;
}

bool HasCdExporter() { return static_cast<bool>(InstalledCdExporter()); }

}  // namespace

bool ExportProjektForCd(ProjektInfo* project, const std::string& target, int format, bool takeLoadedFiles,
                        std::vector<std::string>* written) {
  const CdExporter exporter = InstalledCdExporter();
  if (!exporter) {
    ShowMessageText(kNoCdExporter, 0x30);
    return false;
  }
  if (project == nullptr || written == nullptr) return false;
  // Names left over from an earlier call must not end up on the CD.
  written->clear();
  return exporter(project, target, format, takeLoadedFiles, written);
}

void AddWaveProjektFilesToBurnList(ProjektInfo* wave, BurnList* list) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return;
  // The flag is up only while the pages are written and is taken down again before any save below.
  wave->pi_StateFlags |= kPiStateExtraChunks;
  WriteAllPagesForProjekt(wave);
  wave->pi_StateFlags &= ~kPiStateExtraChunks;
  const uint32_t storage = wave->pi_FileFlags & kStorageMask;
  // A project in memory consists of one file. It is saved when it has changes or when that file
  // does not exist yet, since the burn list accepts only what is on disk.
  if (storage == kSiRam) {
    const std::string file = JoinPath(wave->pi_Folder, wave->pi_Name);
    if (wave->pi_ChangeCount != 0 || !platform::FileExists(file)) {
      if (auto& save = GetShellHooks().saveProjekt) save(wave);
    }
    list->AddFileToBurnList(file);
    return;
  }
  if (!(wave->pi_FileFlags & kSiDisk)) return;
  QuickSaveHDProjekt(wave);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&wave->pi_Samples); t; t = ListNextAs(t)) {
    const std::string file = SampleFile(t);
    if (!file.empty()) {
      list->AddFileToBurnList(file);
      // With sfi_Parts at 2 the list gets the data file, then parts 1 and 2; with 0 the data file
      // stands alone.
      const int parts = t->si_Extension != nullptr ? t->si_Extension->sfi_Parts : 0;
      for (int part = 1; part <= parts; ++part) list->AddFileToBurnList(LargeWavePartName(file, part));
    }
    list->AddFileToBurnList(SampleFile(t->si_Peak));
  }
  std::string header = JoinPath(wave->pi_Folder, wave->pi_Name);
  SetProjektFileExtension(header, wave->pi_FileFlags);
  list->AddFileToBurnList(header);
}

BurnResult BurnWithCdProgram(ProjektInfo* project, const char* labelText, int format, const char* exportTarget) {
  // Playback stops before anything is checked, so it ends even when no program is configured.
  StopPlayback(17);
  const std::string program = FindBurnerProgram();
  if (program.empty()) {
    ShowMessageText("No CD burning program is configured.", 0x30);
    return BurnResult::kNotAvailable;
  }
  const std::string label = labelText != nullptr ? labelText : "";

  if (project != nullptr && exportTarget != nullptr) {
    bool takeLoadedFiles = false;
    if (PlaysFromCompressedFile(project)) {
      platform::RequesterRequest q;
      q.buttons = 3;
      q.text = "Do you want to burn the loaded MP3 and Ogg Vorbis files with recompression to  CD ?\n\n"
               "Attention: New effects and other changes won't be applied this way !";
      q.captions = {"Yes", "Cancel", "New calculation"};
      const int answer = platform::GetUserBridge().Requester(q);
      // Answers count the captions from 0: 0 burns the loaded files, 1 cancels and 2 calculates
      // anew. A negative answer is treated as a cancel.
      if (answer == 1 || answer < 0) return BurnResult::kCancelled;
      takeLoadedFiles = answer == 0;
    }
    const std::string folder = ProgramAudioFolder() + "MP3 CD/";
    CreateDirectoryPath(folder);
    std::string name = label.empty() ? std::string(project->pi_Name) : label;
    // Only a name taken from the project loses its extension: "Song.vip" with an export target
    // ending in ".mp3" becomes "Song.mp3" in the "MP3 CD" folder. A typed label such as "Vol. 1"
    // keeps its dot. Of exportTarget nothing but the extension is used.
    const size_t dot = name.rfind('.');
    if (label.empty() && dot != std::string::npos) name.resize(dot);
    const std::string target = folder + name + GetPathExtension(exportTarget);
    // Asked here as well because ExportProjektForCd returns the same false for a missing exporter
    // and a cancelled export, and the caller should get kNotAvailable for the first.
    if (!HasCdExporter()) {
      ShowMessageText(kNoCdExporter, 0x30);
      return BurnResult::kNotAvailable;
    }
    std::vector<std::string> written;
    if (!ExportProjektForCd(project, target, format, takeLoadedFiles, &written)) return BurnResult::kCancelled;
    BurnList list;
    // A single written file is listed by itself. With several, the target goes in front of them,
    // and the list skips it if the export created no file of that name.
    if (written.size() > 1) list.AddFileToBurnList(target);
    for (const std::string& f : written) list.AddFileToBurnList(f);
    const BurnerLaunch launch = PrepareDataCdLaunch(program, list, label);
    if (SendToRunningBurner(list.files())) return BurnResult::kSentToRunning;
    return Start(launch);
  }

  if (project != nullptr) {
    BurnList list;
    if (project->pi_Kind == kProjektVirtual) {
      const std::string file = JoinPath(project->pi_Folder, project->pi_Name);
      // Saved before it is listed, so that the backup holds the current state and a project never
      // saved has a file to add.
      if (project->pi_ChangeCount != 0 || !platform::FileExists(file)) {
        if (auto& save = GetShellHooks().saveProjekt) save(project);
      }
      list.AddFileToBurnList(file);
      // Each wave is flushed and saved in turn before its files are added, so a backup can write
      // to many projects.
      for (ProjektInfo* w : WavesUsedByVip(project)) AddWaveProjektFilesToBurnList(w, &list);
      list.AddFileToBurnList(AscFile(project));
    } else {
      AddWaveProjektFilesToBurnList(project, &list);
      list.AddFileToBurnList(AscFile(project));
    }
    return Start(PrepareBackupLaunch(program, list, label));
  }
  return Start(PreparePlainLaunch(program, label));
}

}  // namespace rx::periphery
