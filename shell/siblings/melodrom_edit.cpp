#include "shell/siblings/melodrom_edit.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_apply.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/ranges.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "io/formats/decoded_source.h"
#include "platform/base/process.h"
#include "platform/base/userbridge.h"
#include "shell/app/use_counts.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/main_frame.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

// si_Flags2: the file is held read-only, and the state saved by the last
// reopen (brought back by a reopen with restore).
constexpr uint32_t kSampleReadOnly = 0x20000;
constexpr uint32_t kSampleSavedReadOnly = 0x40000;
// si_TrackFlags of tracks that carry no audio objects of their own.
constexpr uint32_t kTrackNotAudio = 0x2 | 0x4;
// How often the peers are knocked on to find a melodrom that ended
// without its goodbye.
constexpr uint32_t kGonePeerCheckMs = 1000;

struct ExecText {
  int code;
  const char* text;
};
constexpr ExecText kExecTexts[] = {
    {0, "System was out of memory, executable file was corrupt,\nor relocations were invalid."},
    {2, "file not found"},
    {3, "path not found"},
    {5, "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error."},
    {6, "Library required separate data segments for each task."},
    {8, "There was insufficient memory to start the application."},
    {10, "Windows version is not correct!"},
    {11, "Executable file was invalid. Either it was not a Windows application or there was an error in the "
         ".EXE image."},
    {12, "Application was designed for a different operating system."},
    {13, "This application was developed for MS-DOS 4.0."},
    {14, "Type of executable file was unknown."},
    {15, "Attempt was made to load a real-mode application (developed for an earlier version of Windows)."},
    {16, "Attempt was made to load a second instance of an executable file containing multiple data segments "
         "that were not marked read-only."},
    {19, "Attempt was made to load a compressed executable file. The file must be decompressed before it can "
         "be loaded."},
    {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
         "corrupt."},
    {21, "Application requires Microsoft Windows 32-bit extensions."},
};

bool IsAudioTrack(const SampleInfo* track) { return track != nullptr && !(track->si_TrackFlags & kTrackNotAudio); }

std::string SourcePath(const ProjektInfo* source) { return JoinPath(source->pi_Folder, source->pi_Name); }

std::string HeaderPath(std::string path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".HDP";
}

// Separators as this system writes them (a peer may send '\\' or doubled ones).
std::string Normalised(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return HeaderPath(out);
}

bool SamePath(const std::string& a, const std::string& b) {
  return strcasecmp(Normalised(a).c_str(), Normalised(b).c_str()) == 0;
}

int ReopenProjekt(ProjektInfo* project, int mode, int restore) {
  int ok = 1;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s))
    if (!ReopenSampleFiles(s, mode, restore)) ok = 0;
  return ok;
}

void Release(PlayListEntry* object, SampleInfo* track) {
  ProjektInfo* source = object->ple_PI;
  source->pi_StateFlags &= ~kPiStateExternalEdit;
  (void)ReopenProjekt(source, kReopenReadWrite, 1);
  BuildUpperPeakLevels(source, 0, source->pi_Length, 0);
  if (track != nullptr) track->si_PlayState = 0;
}

// Calls `visit` with every object of an open arrangement whose source is
// marked, until it answers true.
template <typename Visit>
void ForEachMarkedObject(Visit visit) {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p)) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      if (!IsAudioTrack(t)) continue;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_PI == nullptr || !(o->ple_PI->pi_StateFlags & kPiStateExternalEdit)) continue;
        if (visit(p, t, o)) return;
      }
    }
  }
}

// The samples melodrom wrote, and their overview measured from them. The
// files are opened again in the mode they have: melodrom saves a file whole
// under its name, which leaves the handle held here on the old samples; and
// the peak file on disk is the one written here before the hand-over, so
// the drawing would go on showing the samples as they were.
void TakeBackSamples(ProjektInfo* source) {
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples); s; s = ListNextAs(s))
    if ((s->si_Flags & kSiDisk) && s->si_Extension != nullptr) (void)ReOpenSampleFile(s);
  // A file whose header says no length keeps the length it had; its
  // overview still follows the values.
  const int64_t length = ReloadProjektPages(source);
  if (length > 0 && length != source->pi_Length) {
    // melodrom cut or added: the project, its range and the objects made
    // of it end where the file now ends, or they would play and show
    // samples it no longer has.
    source->pi_Length = length;
    const RangeInfo& r = source->pi_RangeInfo;
    if (r.ri_Left > length || r.ri_Right > length) {
      SetRangeBounds(source, std::min(r.ri_Left, length), std::min(r.ri_Right, length));
    }
    TrimObjectsInAllArrangements(source);
  }
  BuildAllPeaks(source, 0, source->pi_Length);
}

bool MelodromRegistered() {
  const auto peers = GetCmSyncPeers();
  return std::any_of(peers.begin(), peers.end(), [](const CmSyncPeer& p) { return p.kind == kSyncKindMelodrom; });
}

}  // namespace

std::string WinExecErrorText(int code) {
  for (const ExecText& t : kExecTexts)
    if (t.code == code) return ResString(150 + static_cast<int>(&t - kExecTexts), t.text);
  // Codes without a text of their own show the string of that number.
  return ResString(code, "");
}

int ShowWinExecError(int code) {
  if (code >= 32) return code;
  return platform::GetUserBridge().MessageBox(WinExecErrorText(code), "", 0x10);
}

int ReopenSampleFiles(SampleInfo* sample, int mode, int restore) {
  if (sample == nullptr || !(sample->si_Flags & kSiDisk) || sample->si_Extension == nullptr) return 1;
  const bool before = (sample->si_Flags2 & kSampleReadOnly) != 0;
  const bool saved = (sample->si_Flags2 & kSampleSavedReadOnly) != 0;
  const bool readOnly = restore ? saved : mode == kReopenReadOnly;
  sample->si_Flags2 = readOnly ? (sample->si_Flags2 | kSampleReadOnly) : (sample->si_Flags2 & ~kSampleReadOnly);
  if (!ReOpenSampleFile(sample) && !readOnly) {
    // Not writable (any more): read-only it is, and nothing to restore.
    sample->si_Flags2 = (sample->si_Flags2 | kSampleReadOnly) & ~kSampleSavedReadOnly;
    (void)ReOpenSampleFile(sample);
    return 0;
  }
  if (restore || !before) sample->si_Flags2 &= ~kSampleSavedReadOnly;
  else sample->si_Flags2 |= kSampleSavedReadOnly;
  return 1;
}

int AskExternalProgramPath(ProjektInfo* /*project*/, std::string& path) {
  platform::RequesterRequest ask;
  ask.buttons = 2;
  ask.text = ResString(202,
                       "Sending WAV-file to another programme: the file could not be handed over.\n"
                       "Path and file name for other programme:\n") +
             path;
  ask.captions = {"?", ResString(2, "Break")};
  if (platform::GetUserBridge().Requester(ask) != 0) return 0;
  platform::FileDialogRequest pick;
  pick.title = ResString(173, "Choose path for external programme");
  pick.filter = ResString(174, "Programme (*.exe)|*.exe|All files (*.*)|*.*||");
  const size_t slash = path.find_last_of("/\\");
  pick.initialFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  pick.initialName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!platform::GetUserBridge().FileDialog(pick) || pick.paths.empty()) return 0;
  path = pick.paths.front();
  return 1;
}

int EditWithMelodrom(ProjektInfo* project, std::string& programPath, bool drawWave) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || OwnSyncKind() == kSyncKindMelodrom) return 0;
  PumpProgressMessages();
  (void)StopPlayback(17);
  int32_t trackIndex = -1;
  PlayListEntry* object = FindSelectedTrackObject(project, &trackIndex, 0);
  if (object == nullptr) {
    SampleInfo* current = GetTrack(project, project->pi_CurrentTrack);
    if (PlayListEntry* first = current ? ListFirstAs<PlayListEntry>(&current->si_Objects) : nullptr) {
      first->ple_Flags |= kObjectSelected;
      SyncObjectSelectionMarks(project);
      (void)CenterSectionOnPosition(project, first->ple_StartZeit);
    } else if (!programPath.empty()) {
      (void)ShowWinExecError(static_cast<int>(platform::StartProgram({programPath})));
    }
    return 0;
  }
  ProjektInfo* source = object->ple_PI;
  if (source == nullptr) return 0;
  // A melodrom that died since holds the source no longer.
  if (source->pi_StateFlags & kPiStateExternalEdit) DropGoneSyncPeers();
  if (source->pi_StateFlags & kPiStateExternalEdit) {
    ShowMessageText(ResString(kMsgSourceOpenElsewhere,
                              "Object contents is opened with external program and hence can't be changed !")
                        .c_str(),
                    0x10);
    return 0;
  }
  SampleInfo* track = GetTrack(project, trackIndex);
  if (!IsAudioTrack(track)) return 0;

  int64_t region = GetCursorPosition(project) - object->ple_StartZeit + object->ple_SourceOffset;
  if (region < object->ple_SourceOffset || region > object->ple_SourceEnd) region = object->ple_SourceOffset;

  if (IsProjectSourceDecoded(source)) {
    // A decoded or read-only source gets a wave file of its own first.
    if (!ApplyEffectDestructive(project, 21, 0, 0, 0, nullptr)) return 0;
    object = FindSelectedTrackObject(project, &trackIndex, 0);
    if (object == nullptr || object->ple_PI == nullptr) return 0;
    source = object->ple_PI;
    track = GetTrack(project, trackIndex);
  }

  int64_t zoomStart = 0, zoomEnd = source->pi_Length;
  if (SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples)) {
    const ViewMapping& v = first->si_Views[std::clamp(project->pi_ActiveDisplay, 0, 2)];
    const double speed = object->ple_Stretch > 0.0f ? object->ple_Stretch : 1.0;
    const bool overlaps = v.vm_First < object->ple_EndZeit && v.vm_Last > object->ple_StartZeit;
    if (overlaps) {
      if (v.vm_First > object->ple_StartZeit && v.vm_First < object->ple_EndZeit)
        zoomStart = static_cast<int64_t>(static_cast<double>(v.vm_First - object->ple_StartZeit) * speed);
      if (v.vm_Last > object->ple_StartZeit && v.vm_Last < object->ple_EndZeit)
        zoomEnd = static_cast<int64_t>(static_cast<double>(v.vm_Last - object->ple_StartZeit) * speed);
    }
  }
  RecordUsageEvent("Call melodrom.fct");

  source->pi_TimeUnit = 3;
  (void)QuickSaveHDProjekt(source);
  (void)WriteAllPagesForProjekt(source);
  (void)FreeAllPagesForProjekt(source);
  (void)ReopenProjekt(source, kReopenReadOnly, 0);
  const std::string file = SourcePath(source);

  if (!GetCmSyncPeers().empty()) {
    (void)SendEditFileToPeers(file);
    for (const CmSyncPeer& p : GetCmSyncPeers()) {
      (void)SendCmSync(p.id, CM_RANGE_START, std::to_string(region));
      (void)SendCmSync(p.id, CM_RANGE_END, std::to_string(region));
      (void)SendCmSync(p.id, CM_ZOOM_START, std::to_string(zoomStart));
      (void)SendCmSync(p.id, CM_ZOOM_END, std::to_string(zoomEnd));
      if (drawWave) (void)SendCmSync(p.id, CM_DRAW_WAVE, "1");
    }
  } else if (!programPath.empty()) {
    for (;;) {
      // The program and its arguments go to the new process as they are:
      // no text of the path or the file name is read as shell syntax.
      std::vector<std::string> argv = {programPath, file};
      argv.push_back("/REGION:" + std::to_string(region) + ",0");
      argv.push_back("/ZOOM:" + std::to_string(zoomStart) + "," + std::to_string(zoomEnd));
      if (drawWave) argv.push_back("/DRAWWAVE");
      const int started = ShowWinExecError(static_cast<int>(platform::StartProgram(argv)));
      if (started > 31) break;
      if (!AskExternalProgramPath(project, programPath)) {
        (void)ReopenProjekt(source, kReopenReadWrite, 1);
        return 0;
      }
    }
  } else {
    // Nothing was started and no peer told: the source stays editable here.
    (void)ReopenProjekt(source, kReopenReadWrite, 1);
    return 0;
  }
  source->pi_StateFlags |= kPiStateExternalEdit;
  return 1;
}

void OnExternalEditDone(const std::string& path, bool release) {
  ForEachMarkedObject([&](ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* object) {
    if (!SamePath(SourcePath(object->ple_PI), path)) return false;
    ProjektInfo* source = object->ple_PI;
    if (release) Release(object, track);
    TakeBackSamples(source);
    RedrawArrangement(arrangement);
    return true;
  });
}

void ReleaseExternalEdits() {
  std::vector<ProjektInfo*> redraw;
  ForEachMarkedObject([&](ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* object) {
    ProjektInfo* source = object->ple_PI;
    Release(object, track);
    TakeBackSamples(source);
    redraw.push_back(arrangement);
    return false;
  });
  for (ProjektInfo* p : redraw) RedrawArrangement(p);
}

void InstallMelodromEdit() {
  SetCmSyncEditDoneHandler([](const std::string& path, bool release) { OnExternalEditDone(path, release); });
  // The file would stay read-only for good once melodrom is gone without a
  // word; a source marked while no melodrom is registered (started by
  // command line) is released with its goodbye too.
  SetCmSyncPeerGoneHandler([](uint32_t kind) {
    if (kind == kSyncKindMelodrom && !MelodromRegistered()) ReleaseExternalEdits();
  });
  // A melodrom that is killed or crashes says no goodbye: the peers are
  // looked after now and then, so that its sources come back by themselves.
  static int watch = 0;
  if (watch != 0) return;
  watch = AddHeartbeatHandler([last = uint32_t{0}](uint32_t nowMs) mutable {
    if (nowMs - last < kGonePeerCheckMs) return;
    last = nowMs;
    DropGoneSyncPeers();
  });
}

}  // namespace rx
