/*
 * Makes, finds, snapshots, shows, closes and frees the project records of SysBase, which lists
 * waves in sb_Projekts and arrangements in sb_PLProjekts. CreateProjekt fills a record and its
 * tracks and hands a half-built one to DeleteProjekt. CreateUndoProjekt puts a copy at the head of
 * the project's undo list, sharing unchanged object lists with the older snapshot. CloseProjekt
 * goes through the window or the in-use check before it reaches DeleteProjekt. Several tables here
 * are keyed by record address or file path, not held in the records.
 */
#include "engine/project/projects.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/fastmem.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_copies.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/delete_notice.h"
#include "engine/playback/preview_hold.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/project/snapshot_tempo.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/output_recording.h"
#include "engine/playback/transport.h"
#include "engine/project/overview.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo_sharing.h"
#include "engine/project/zoom_history.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/import_diskspace.h"
#include "engine/services/master_undo.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/base/userbridge.h"
#include "engine/storage/storage_reader.h"
#include "engine/mixing/surround_setup.h"
#include "engine/project/project_shell.h"
#include "engine/project/project_templates.h"
#include "engine/project/ranges.h"

namespace rx {

// Gives each record a number of its own, starting at 1, so that 0 can stand for no project. A
// freed record's address may be used again; address and serial together tell the old project from
// the new one. Relaxed order is enough because only the uniqueness of the number counts.
uint64_t NextProjektSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Also the size given back in FreeProjektBlocks, so allocation and release have to share this
// constant.
constexpr int64_t kFxBlockSize = 256;
constexpr int64_t kMergeWindowMs = 20000;

// ---- created files ---------------------------------------------------------------
std::mutex gFilesMutex;
// Callers hold gFilesMutex. DeleteCreatedFile unlinks no path that is missing here, which keeps
// files the user brought along from going with a project. Keys are compared as exact text, so a
// file must be looked up by the same spelling it was registered with.
std::map<std::string, bool>& CreatedFiles() {  // path -> temporary
  static std::map<std::string, bool> files;
  return files;
}

// ---- undo merge memory -------------------------------------------------------------
struct MergeMemory {
  // The sign matters: CreateUndoProjekt stores a negative key for a step that failed the time
  // rule. Matching uses the magnitude, so the next step of the same series can still merge with
  // that one. 0 merges with nothing.
  int32_t key = 0;
  int64_t time = 0;
  int32_t key2 = 0;
  int32_t textId = 0;
  // The project whose step the key belongs to: a step merges only with
  // its own project's newest step.
  const ProjektInfo* project = nullptr;
};
MergeMemory gMerge;

// A steady clock, so that setting the system time neither opens nor shuts the merge window. Its
// start is arbitrary: only differences of its values mean something.
int64_t SystemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// The time source of the merge rule; SetUndoClock replaces it, and a null clock brings
// SystemMillis back.
int64_t (*gClock)() = &SystemMillis;

// Ids of wave undo steps that belong to an arrangement snapshot, kept under the snapshot's
// address. A snapshot without links has no entry. DeleteUndoProjekt erases the entry, else a later
// record at the same address would inherit the links.
std::unordered_map<const ProjektInfo*, std::vector<uint32_t>>& WaveLinks() {
  static std::unordered_map<const ProjektInfo*, std::vector<uint32_t>> links;
  return links;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The last dot counts only behind the last slash of either kind, and the result includes the dot:
// "mix.tar.gz" gives ".gz", while "take.01/mix" gives an empty string.
std::string Extension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

// A name without an extension simply gains one, since the old extension then has length 0: "mix"
// with ".HDP" becomes "mix.HDP".
std::string WithExtension(const std::string& name, const char* ext) {
  const std::string old = Extension(name);
  return name.substr(0, name.size() - old.size()) + ext;
}

std::string TitleOf(const std::string& name) { return name.substr(0, name.size() - Extension(name).size()); }

// Text longer than the field is cut and still terminated. Passing it through "%s" copies percent
// signs in a name as they are.
void CopyText(char* to, size_t size, const std::string& text) {
  std::snprintf(to, size, "%s", text.c_str());
}

bool PathExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Names of sources whose data comes through a reader take the source's
// extension, so that the same file is found again.
std::string NormaliseWaveName(std::string name) {
  // The left column is lower case because the extension is lowered before the comparison:
  // "Song.HMP" becomes "Song.mp3". Other names pass unchanged.
  static const char* const kMap[][2] = {{".hmp", ".mp3"}, {".hap", ".aif"}, {".hgp", ".ogg"},
                                        {".hpp", ".MPG"}};
  const std::string ext = Lower(Extension(name));
  for (const auto& m : kMap) {
    if (ext == m[0]) return WithExtension(name, m[1]);
  }
  return name;
}

// Empty for a sample that is not on disk. RegisterCreatedFile takes no empty path, so the
// created-file lookups answer such a sample with "not ours".
std::string SampleFilePath(const SampleInfo* s) {
  if (s == nullptr || !(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) return "";
  return s->si_Extension->sfi_Name;
}

// An equality under the mask, not a bit test: a storage value that has further bits of the mask
// set beside kSiDisk does not count as a new file.
bool IsNewFile(uint32_t flags) { return (flags & kStorageMask) == kSiDisk; }

// Ties each list to the counter that its list calls maintain. pi_Mode is thereby the number of
// tracks, and CreateUndoProjekt uses it as that. Has to run before anything is added to a list.
void InitProjektLists(ProjektInfo* p) {
  ListInit(&p->pi_Samples, &p->pi_Mode);
  ListInit(&p->pi_Ranges, &p->pi_RangeCount);
  ListInit(&p->pi_Markers[0], &p->pi_MarkerCount[0]);
  ListInit(&p->pi_Markers[1], &p->pi_MarkerCount[1]);
  ListInit(&p->pi_UndoList, &p->pi_UndoCount);
  ListInit(&p->pi_WaveUndoList, &p->pi_WaveUndoCount);
}

// The two overview levels of a wave sample.
bool CreateOverviewLevels(ProjektInfo* p, const NewProjectRequest& r, SampleInfo* s, int channel,
                          bool* needRebuild) {
  *needRebuild = false;
  // Length of level 1. Level 2 is sized by applying the same function to this result, so the
  // reduction happens twice.
  const int64_t frames = OverviewUnitsFor(r.length);
  SampleRequest req;
  req.frames = frames;
  req.bits = r.bits;
  req.rate = r.rate;
  req.flags = r.flags & ~(0x20u | 0x4000u | 0x1000000u | 0x4000000u | 0x10000000u |
                          0x20000000u | 0x40000000u);
  const std::string title = TitleOf(p->pi_Name);
  const std::string peakName = MakePeakFileName(p->pi_Folder, title, channel, r.flags);
  SampleInfo* first = nullptr;
  const uint32_t storage = r.flags & kStorageMask;
  // For these two storages no existing peak file is looked for and needRebuild stays false. Any
  // other storage first tries the peak file on disk and falls back to a new one, which the caller
  // then has to get built.
  if (storage == kSiRam || storage == kSiDisk) {
    first = CreateSample(p, req, peakName, 1);
    if (first != nullptr && storage == kSiDisk) RegisterCreatedFile(SampleFilePath(first), false);
  } else {
    if (PathExists(peakName)) {
      SampleRequest open = req;
      open.flags = (req.flags & ~kStorageMask) | 0x6;
      SampleInfo* probe = CreateSample(p, open, peakName, 1);
      // The file has to be opened as a sample before it is known to fit. A probe that does not fit
      // is deleted first, because the fallback makes its own file under the same name.
      if (probe != nullptr && IsOverviewFileUsable(s, peakName)) {
        first = probe;
      } else if (probe != nullptr) {
        DeleteSample(p, probe, 0);
      }
    }
    if (first == nullptr) {
      SampleRequest made = req;
      made.flags = (req.flags & ~kStorageMask) | kSiDisk;
      first = CreateSample(p, made, peakName, 1);
      if (first != nullptr) RegisterCreatedFile(SampleFilePath(first), false);
      *needRebuild = true;
    }
  }
  if (first == nullptr) return false;
  first->si_Level = 1;
  s->si_Peak = first;
  SampleRequest second = req;
  // Level 2 is held in RAM whatever the storage of the wave, so it is never found ready on disk
  // and has to be computed each time a wave is opened.
  second.flags = (req.flags & ~kStorageMask) | kSiRam;
  second.frames = OverviewUnitsFor(frames);
  SampleInfo* upper = CreateSample(p, second, "", 1);
  if (upper == nullptr) return false;
  upper->si_Level = 2;
  first->si_Peak = upper;
  return true;
}

// CreateProjekt keeps a disk wave asked for as .wav under the .HDP name, so both names are brought
// to that form before they are compared: a request for "Take.WAV" finds the open "take.hdp". Case
// is ignored, but the folder texts must otherwise agree, including a trailing slash.
ProjektInfo* FindOpenWaveProjekt(const NewProjectRequest& r) {
  if (SysBase == nullptr) return nullptr;
  std::string name = r.name;
  if (Lower(Extension(name)) == ".wav") name = WithExtension(name, ".HDP");
  name = NormaliseWaveName(name);
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    std::string own = p->pi_Name;
    if (Lower(Extension(own)) == ".wav") own = WithExtension(own, ".HDP");
    if (strcasecmp(own.c_str(), name.c_str()) == 0 &&
        strcasecmp(p->pi_Folder, r.folder.c_str()) == 0) {
      return p;
    }
  }
  return nullptr;
}

// The loop takes the head again each time, so it ends only because DeleteOneSample unlinks the
// track. Objects and mix resources go before the track that holds them.
void FreeSnapshotTracks(ProjektInfo* snapshot) {
  while (auto* t = reinterpret_cast<SampleInfo*>(ListFirst(&snapshot->pi_Samples))) {
    FreeTrackObjects(t);
    FreeTrackMixResources(t, 0x10001000);
    DeleteOneSample(snapshot, t, 0, kClearPluginOption);
  }
}

void FreeProjektMarkers(ProjektInfo* p) {
  FreePlayList(&p->pi_Ranges, &p->pi_RangeCount, 0);
  FreePlayList(&p->pi_Markers[0], &p->pi_MarkerCount[0], 0);
  FreePlayList(&p->pi_Markers[1], &p->pi_MarkerCount[1], 0);
}

// Every part is optional; a snapshot, for example, is made without an FX block. The sizes passed
// must be those of the allocation. Pointers are cleared after release, so that nothing is given
// back twice.
void FreeProjektBlocks(ProjektInfo* p) {
  if (p->pi_FxBlock != nullptr) MyGlobalFreeMemPtr(p->pi_FxBlock, kFxBlockSize, mem::kProjekt);
  p->pi_FxBlock = nullptr;
  if (p->pi_AlbumTitle != nullptr) {
    // The title block is allocated to the text's length with its terminator.
    MyGlobalFreeMemPtr(p->pi_AlbumTitle, static_cast<int64_t>(std::strlen(p->pi_AlbumTitle) + 1),
                       mem::kPoolMemory);
    p->pi_AlbumTitle = nullptr;
  }
  if (p->pi_DiscCdText != nullptr) {
    FreeRecord(p->pi_DiscCdText, mem::kProjekt);
    p->pi_DiscCdText = nullptr;
  }
  if (p->pi_DrawBackup != nullptr) {
    MyGlobalFreeMemPtr(p->pi_DrawBackup, p->pi_DrawBackupSize, mem::kWorkBuffer);
    p->pi_DrawBackup = nullptr;
  }
  FreeProjektInfoTexts(p);
  FreeProjektSampleLoops(p);
}

}  // namespace

// ---- created files -----------------------------------------------------------------

void RegisterCreatedFile(const std::string& path, bool temporary) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> g(gFilesMutex);
  // Registering a path again overwrites its mark: the last caller decides whether the file is
  // temporary.
  CreatedFiles()[path] = temporary;
}

bool IsCreatedFile(const std::string& path) {
  std::lock_guard<std::mutex> g(gFilesMutex);
  return CreatedFiles().count(path) != 0;
}

bool IsTemporaryFile(const std::string& path) {
  std::lock_guard<std::mutex> g(gFilesMutex);
  auto it = CreatedFiles().find(path);
  return it != CreatedFiles().end() && it->second;
}

// Removes a file only if the table lists it and, with onlyTemporary, only if it is marked
// temporary. The entry is erased under the lock and before the unlink, so a second call for the
// same path answers false even when the unlink failed.
bool DeleteCreatedFile(const std::string& path, bool onlyTemporary) {
  {
    std::lock_guard<std::mutex> g(gFilesMutex);
    auto it = CreatedFiles().find(path);
    if (it == CreatedFiles().end() || (onlyTemporary && !it->second)) return false;
    CreatedFiles().erase(it);
  }
  // A file that is already gone counts as deleted. This runs after the lock is released, so other
  // threads do not wait for the disk.
  return ::unlink(path.c_str()) == 0 || !PathExists(path);
}

void MarkProjektFilesTemporary(const ProjektInfo* project) {
  if (project == nullptr) return;
  std::lock_guard<std::mutex> g(gFilesMutex);
  auto mark = [](const std::string& path) {
    auto it = CreatedFiles().find(path);
    // Only changes entries that exist. A file the program did not make is not added here and so
    // stays out of DeleteCreatedFile's reach.
    if (it != CreatedFiles().end()) it->second = true;
  };
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    mark(SampleFilePath(s));
    if (s->si_Peak != nullptr) mark(SampleFilePath(s->si_Peak));
  }
}

// True only when every track lies in a temporary file. A project without tracks is no work copy,
// and neither is one with a RAM track, whose path is empty and hence not in the table.
bool IsWorkCopy(const ProjektInfo* project) {
  if (project == nullptr) return false;
  const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (s == nullptr) return false;
  for (; s != nullptr; s = ListNextAs(s)) {
    if (!IsTemporaryFile(SampleFilePath(s))) return false;
  }
  return true;
}

std::string WorkCopySaveFile(const ProjektInfo* project) {
  if (project == nullptr || project->pi_SourceFile[0] == 0 || !IsWorkCopy(project)) return {};
  const std::string file = project->pi_SourceFile;
  // A file the user marked read-only stays so; a file gone is named anew.
  struct stat st {};
  // The mode is tested as well as access(), because access() grants writing to the superuser even
  // on a file marked read-only. 0222 covers the write bits of owner, group and others, so a file
  // with any of them set passes the first test.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
      ::access(file.c_str(), W_OK) != 0) {
    return {};
  }
  return file;
}

// ---- creation --------------------------------------------------------------------

namespace {

// A new wave file needs room for its data; when the folder has too little
// the user may pick another place, which is checked again. False when the
// user gives up (or cancels the dialog).
bool ChooseRoomForNewWave(NewProjectRequest& r) {
  for (;;) {
    // 0 ends the creation, 2 offers another place, and any other answer goes on. The request is
    // changed in place, so CreateProjekt continues with the folder and name picked here, and the
    // loop checks the new place just as it did the first.
    const int room = CheckDiskSpaceForProjekt(nullptr, r, 1.0, 1);
    if (room == 0) return false;
    if (room != 2) return true;
    platform::FileDialogRequest d;
    d.save = true;
    d.title = "Set name for Wave file...";
    d.filter = "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||";
    d.initialFolder = r.folder;
    d.initialName = r.name;
    if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) {
      return false;
    }
    const std::string& path = d.paths.front();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      r.name = path;
    } else {
      // The folder keeps its trailing slash: "/a/b.wav" becomes "/a/" and "b.wav". A path without
      // a slash replaces only the name and keeps the folder.
      r.folder = path.substr(0, slash + 1);
      r.name = path.substr(slash + 1);
    }
    if (r.name.empty()) return false;
  }
}

}  // namespace

// Fills in format and length only; name, folder and storage flags remain for the caller to set.
NewProjectRequest WaveProjectRequest(int32_t bits, int32_t rate, int64_t length, int32_t channels) {
  NewProjectRequest req;
  req.kind = kProjektWave;
  req.bits = bits;
  req.rate = rate;
  req.length = length;
  req.channels = channels;
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  req.show = 0;
  return req;
}

ProjektInfo* CreateProjekt(const NewProjectRequest* request) {
  if (request == nullptr || SysBase == nullptr) return nullptr;
  // A copy, because channels, flags, length and possibly folder and name change below, while the
  // caller's request stays as it was.
  NewProjectRequest r = *request;
  if (r.channels > 2) r.channels = 2;
  if (r.channels < 1) r.channels = 1;
  const bool wave = r.kind == kProjektWave;
  if (wave && (r.flags & kSiDisk)) {
    // A disk wave that is already open is returned as it is: rate, length and the other wishes of
    // the request are not applied to it. The caller may therefore get a record it did not create
    // and that others use. This comes before the room check, since no new data will be written.
    if (ProjektInfo* open = FindOpenWaveProjekt(r)) return open;
  }
  if (wave && (r.flags & kSiDisk) && !(r.flags & (kSiOpenExisting | kSiKeepTimeStamp)) &&
      !ChooseRoomForNewWave(r)) {
    return nullptr;
  }
  auto* p = AllocRecord<ProjektInfo>(mem::kProjekt);
  if (p == nullptr) {
    RX_INTERNAL_FAILURE("No PI in CreateProjekt");
    return nullptr;
  }
  // A failure further down hands this record to DeleteProjekt, which tests its pointers for null,
  // so all of them have to start as zero. The lists are set up afterwards, as zeroing would wipe
  // them.
  FastMemZero(p, sizeof *p);
  p->pi_Serial = NextProjektSerial();
  InitProjektLists(p);
  if (!wave) {
    p->pi_FxBlock = MyGlobalAllocMemPtr(kFxBlockSize, mem::kProjekt);
  }
  p->pi_Rate = r.rate;
  p->pi_TimeUnit = GetDefaultTimeUnit();
  p->pi_ActiveDisplay = 0;
  p->pi_Kind = r.kind;
  p->pi_TimeSigNum = 4;
  p->pi_TimeSigDen = 4;
  p->pi_Tempo = r.tempo != 0.0 ? r.tempo : 120.0;
  p->pi_TicksPerQuarter = r.ticksPerQuarter != 0 ? r.ticksPerQuarter : 384;
  p->pi_Zoom = 1.0;
  for (int i = 0; i < 3; ++i) {
    p->pi_VisibleStartChannels[i] = 0;
    p->pi_VisibleEndChannels[i] = r.channels;
  }
  p->pi_BytesPerSample = GetBitWidth(r.bits);
  p->pi_Created = p->pi_Modified = static_cast<int64_t>(std::time(nullptr));
  // Added before pi_IsNew, pi_FileFlags and the track loop read the flags, so that storage bits
  // implied by the source's extension take part in all of them.
  if (!r.sourceFile.empty()) r.flags |= ProjektFlagsFromExtension(r.sourceFile);
  p->pi_IsNew = (r.flags & kSiOpenExisting) ? 0 : 1;
  p->pi_FileFlags = r.flags & ~kSiOpenExisting;
  p->pi_Displays = 1;
  p->pi_Flags = (r.requestFlags & kReqNotWritable) ? kPiNoWrite : 0;
  p->pi_FileHandle = -1;
  CopyText(p->pi_Folder, sizeof p->pi_Folder, r.folder);
  CopyText(p->pi_Name, sizeof p->pi_Name, NormaliseWaveName(r.name));
  // Kept aside because an arrangement sets r.length to 10 below: its tracks are tiny RAM samples,
  // while pi_Length still gets the length that was asked for.
  const int64_t requestedLength = r.length;

  if (wave) {
    p->pi_SamplesPerBeat = r.rate * 60.0 / p->pi_Tempo;
    // A wave left out of the list is unknown to IsValidPhysicalPI. CloseProjekt therefore refuses
    // it with 0, and whoever made it has to end it through DeleteProjekt.
    if (!(r.requestFlags & kReqNotListed)) {
      ListAddTail(&SysBase->sb_Projekts, &p->node, &SysBase->sb_ProjektCount, kListIndexLists);
    }
    if ((r.flags & kSiDisk) && Lower(Extension(p->pi_Name)) == ".wav") {
      CopyText(p->pi_Name, sizeof p->pi_Name, WithExtension(p->pi_Name, ".HDP"));
    }
    std::string ext = (r.flags & kSiRam) ? ".RAP" : Extension(r.sourceFile);
    if (ext.empty()) ext = ".wav";
    CopyText(p->pi_SampleExt, sizeof p->pi_SampleExt, ext);
    // With the reader flag set, a missing reader counts like a read-only one: in both cases
    // nothing could be written back.
    if ((r.flags & kSiReader) && (r.reader == nullptr || r.reader->IsReadOnly())) {
      p->pi_Flags |= kPiNoWrite;
    }
  } else {
    if (r.requestFlags & kReqWaveView) p->pi_Flags |= kPiWaveView;
    ListAddTail(&SysBase->sb_PLProjekts, &p->node, &SysBase->sb_PLProjektCount, kListIndexLists);
    p->pi_TemplateIndex = r.templateIndex;
    r.length = 10;
    r.flags = (r.flags & ~kStorageMask) | kSiRam;
    CopyText(p->pi_SampleExt, sizeof p->pi_SampleExt, ".VIP");
  }

  // A stereo wave holds both channels in one sample and so gets one track. In all other cases
  // there is one track per channel, at most two after the clamp above.
  const int count = (wave && (r.flags & kSiStereo)) ? 1 : r.channels;
  const std::string title = TitleOf(p->pi_Name);
  bool failed = false;
  for (int n = 0; n < count; ++n) {
    const std::string name =
        MakeSampleFileName(r.folder, title, n, r.flags, count, p->pi_SampleExt, r.sourceFile);
    SampleRequest sr;
    sr.frames = r.length;
    sr.bits = r.bits;
    sr.openOptions = r.openOptions;
    sr.flags = r.flags;
    if (!wave) {
      // A template without flags of its own leaves the request's storage.
      if (const uint32_t own = GetTemplateTrackFlags(r.templateIndex, n)) sr.flags = own;
      // Order of precedence: nonzero template flags replace the request's flags as a whole, and
      // then a nonzero track kind replaces just the kTrackKindFlags bits, leaving the storage bits
      // alone. A short trackKinds vector leaves the remaining tracks unchanged.
      if (n < static_cast<int>(r.trackKinds.size()) && r.trackKinds[static_cast<size_t>(n)] != 0) {
        sr.flags = (sr.flags & ~kTrackKindFlags) | (r.trackKinds[static_cast<size_t>(n)] & kTrackKindFlags);
      }
    }
    sr.rate = r.rate;
    sr.reader = r.reader;
    sr.readerKind = r.readerKind;
    SampleInfo* s = CreateSample(p, sr, name, 1);
    if (s == nullptr) {
      failed = true;
      break;
    }
    // Registered as made by the program but not as temporary, so DeleteProjekt leaves the file on
    // disk until something marks it temporary.
    if (wave && IsNewFile(r.flags)) RegisterCreatedFile(SampleFilePath(s), false);
    ListAddTail(&p->pi_Samples, &s->node, &p->pi_Mode, kListIndexLists);
    s->si_Rate = p->pi_Rate;
    s->si_TrackNumber = n + 1;
    if (!wave) {
      SetDefaultTrackMixSettings(&s->si_MixSettings);
      // The mix shapes an object's fade-out only on a track that says so;
      // the program's own tracks do, so that every fade-out drawn is heard.
      // A stored track keeps the word it was saved with.
      s->si_MixFlags |= kTrackShapedFadeOut;
    }
    SetTrackName(p, s, n, 0, -1);
    if (!wave) continue;
    if (s->si_Flags & 0x10) p->pi_Flags |= kPiReadOnlyData;
    bool rebuild = false;
    if (!CreateOverviewLevels(p, r, s, n, &rebuild)) {
      failed = true;
      break;
    }
    if (rebuild) {
      p->pi_Flags |= kPiOverviewInvalid;
      // A short wave is measured on the spot and loses the invalid mark again. A longer one keeps
      // the mark, which also makes DeleteProjekt remove its peak file if the project goes before
      // the overview is done.
      if (s->si_Size < kImmediateOverviewLimit) {
        BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
        BuildUpperPeakLevel(s, 0, 0, 0);
        p->pi_Flags &= ~kPiOverviewInvalid;
        rebuild = false;
      }
    }
    const ProjectSettings& set = GetProjectSettings();
    // Leaves the remaining overview work to ShowProjektWindow, which acts on this state flag when
    // the project is first shown. Nothing is scheduled here in that case.
    if (set.deferOverviewUntilShown) {
      p->pi_StateFlags |= kPiStateRebuildOverview;
    } else if (rebuild) {
      if (!((set.readerOverviewWaits && (r.flags & kSiReader)) ||
            (r.requestFlags & kReqOverviewWaits))) {
        ScheduleOverviewUpdate(p, s);
      }
    } else if ((r.flags & kStorageMask) == 0x6) {
      // A usable peak file supplies level 1 only; the RAM level above it is filled from it now.
      BuildUpperPeakLevel(s, 0, 0, 0);
    }
  }
  if (failed) {
    // The record may already be listed and own tracks, so it goes the full way of DeleteProjekt.
    // Freeing just the record would leave a dead entry in the list.
    DeleteProjekt(p);
    return nullptr;
  }
  if (wave) {
    p->pi_Length = requestedLength;
    if (auto* first = ListFirstAs<SampleInfo>(&p->pi_Samples)) {
      first->si_MixSettings.reverbParams[0] = 20.0;
      first->si_MixSettings.reverbParams[1] = 1500.0;
      first->si_MixSettings.reverbParams[2] = 0.75;
    }
  } else {
    p->pi_Length = requestedLength;
    ApplyProjectMixDefaults(p);
    int32_t n = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++n) {
      // An unknown template answers 0, so every track's pan is written in any case.
      t->si_MixSettings.pan = GetTemplateTrackValue(r.templateIndex, n);
    }
  }
  p->pi_DiscNumber = 1;
  p->pi_ModeWord = kProjectModeDefault;
  InitProjektMixer(p);
  // Only a disk wave that was newly made is saved at once; one opened from an existing file is not
  // written to here.
  if (wave && (r.flags & kSiDisk) && !(r.flags & kSiOpenExisting) && GetShellHooks().saveProjekt) {
    GetShellHooks().saveProjekt(p);
  }
  p->pi_Number = -1;
  return p;
}

// ---- deletion --------------------------------------------------------------------

int DeleteProjekt(ProjektInfo* project) {
  if (project == nullptr) {
    RX_INTERNAL_FAILURE("No PI in DeleteProjekt");
    return 0;
  }
  // The order below matters. Windows, playback units, caches and global pointers let go while the
  // record is whole. Then the file paths are collected, then tracks, markers and snapshots are
  // freed, then the record, and the files are unlinked last.
  ProjektInfo* p = project;
  // A window still bound to the project would read it after it is freed
  // (a message already posted to it): the window goes first.
  if (p->pi_Window != nullptr && GetShellHooks().dropWindow) GetShellHooks().dropWindow(p);
  // Windows that edit the project let go of it while it is still whole.
  NotifyProjektDeleted(p);
  // The units would go on mixing from the tracks freed below, and the
  // user would hear a project no window shows any more.
  StopUnitsOfProject(p);
  // The cache would otherwise take a project later made at the same address
  // for this one, with its plan and a mixdown's synchronous reading.
  ForgetCachedProjekt(p);
  ReleaseUserPlayStateOf(p);
  ForgetProjectInViews(p);
  ForgetZoomHistory(p);
  if (GetPlayingProjekt() == p) SetPlayingProjekt(nullptr);
  // SetActiveProject checks the outgoing project and notes a wave by address and serial, so this
  // must run while the record is valid and listed. Once it is unlisted,
  // GetPreviousActiveWaveProject answers null for it.
  if (GetActiveProject() == p) SetActiveProject(nullptr);
  if (SysBase != nullptr && SysBase->sb_CurrentProjekt == p) SysBase->sb_CurrentProjekt = nullptr;
  RemoveProjektMixer(p);
  ForgetOutputRecordProject(p);
  const bool wave = p->pi_Kind == kProjektWave;
  const bool view = !wave && (p->pi_Flags & kPiWaveView) != 0;
  if (view) periphery::WriteBackViewOnDelete(p);
  // The overview worker may be building one of its samples.
  MarkProjektDeletedForOverview(p);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    s->si_Flags3 |= 0x10;
  }
  // Files go only when the program made them: the sample files of a
  // temporary wave project, and an overview file that is not valid.
  std::vector<std::pair<std::string, bool>> files;  // path, only when temporary
  // These state flags only nominate the files. Each path still has to be in the created-file table
  // and marked temporary there, so closing a user's own wave with deleteTemporary removes nothing
  // of his.
  const bool deleteFiles =
      wave && (p->pi_StateFlags & (kPiStateSnapshot | kPiStateDeleteTemporary)) != 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    // The path is copied now, because the sample that knows it is freed well before the files are
    // unlinked.
    if (deleteFiles) files.emplace_back(SampleFilePath(s), true);
    if (s->si_Peak != nullptr) {
      if (p->pi_Flags & kPiOverviewInvalid) {
        // Passing false here lets a peak file go although it is registered as lasting: its
        // contents are marked invalid, so there is nothing worth keeping.
        files.emplace_back(SampleFilePath(s->si_Peak), false);
      } else if (deleteFiles) {
        files.emplace_back(SampleFilePath(s->si_Peak), true);
      }
    }
  }
  // Closing wrote the header of a disk project; it goes too when the
  // program made it as a temporary file of its own.
  if (deleteFiles && (p->pi_FileFlags & kSiDisk)) files.emplace_back(projectfile::ProjektFilePath(p), true);

  projectfile::ReleaseProjektFileState(p);
  if (!wave) FreeProjectMixState(p);
  while (auto* s = ListFirstAs<SampleInfo>(&p->pi_Samples)) {
    FreeTrackObjects(s);
    if (wave) FreeTrackMixResources(s, 0x10040000);
    DeleteOneSample(p, s, 0, 0);
  }
  FreeProjektMarkers(p);
  DeleteAllUndoSnapshots(p);
  ForgetObjectsOf(p);
  // Asked first, because a record that never entered a list, such as a wave made with
  // kReqNotListed, must not be unlinked or lower the list's counter.
  const bool listedWave = wave && p->node.succ != nullptr && IsValidPhysicalPI(p);
  const bool listedVip = !wave && IsValidVip(p);
  if (listedWave) ListRemove(&p->node, &SysBase->sb_ProjektCount, kListIndexLists);
  if (listedVip) ListRemove(&p->node, &SysBase->sb_PLProjektCount, kListIndexLists);
  if (wave) {
    if (GetShellHooks().forgetWaveUndoHistory) GetShellHooks().forgetWaveUndoHistory(p);
    FreePlayList(&p->pi_WaveUndoList, &p->pi_WaveUndoCount, 0);
  }
  // When an arrangement goes, the waves nobody needs any more go with it: those not in use,
  // without a window and not marked to stay open. This comes after the arrangement's own objects
  // are freed, so they no longer hold a wave. Wave views, the clip and a running recording skip
  // it.
  if (!wave && !(p->pi_Flags & kPiWaveView) && !IsClipProjekt(p) && !IsRecordingRunning() &&
      SysBase != nullptr) {
    ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts);
    while (w != nullptr) {
      // Read before closing, since CloseProjekt may free w. Deleting a wave does not enter this
      // block again, so only w itself goes and next stays valid.
      ProjektInfo* next = ListNextAs(w);
      if (!IsSampleInUse(w) && !(w->pi_StateFlags & kPiStateKeepOpen) && w->pi_Window == nullptr) {
        CloseProjekt(w, 0);
      }
      w = next;
    }
  }
  if (view) periphery::DeleteViewFiles(p);
  // What is kept for the project by its record must not pass to the next
  // project that gets this record's memory.
  periphery::ForgetProjektFolders(p);
  FreeProjektBlocks(p);
  FreeRecord(p, mem::kProjekt);
  // Unlinked last, when the samples that used the files are gone. The loop works on its own copies
  // of the paths, as the record no longer exists.
  for (const auto& [path, onlyTemporary] : files) {
    if (!path.empty()) DeleteCreatedFile(path, onlyTemporary);
  }
  return 1;
}

// ---- undo snapshots ----------------------------------------------------------------

void SetUndoClock(int64_t (*clock)()) { gClock = clock != nullptr ? clock : &SystemMillis; }
// With key 0 remembered, the next step stands alone: a merge needs a positive key equal to the
// remembered one.
void ClearUndoMergeKey() { gMerge.key = 0; }

uint32_t GetSnapshotWaveStepLink(const ProjektInfo* snapshot) {
  auto it = WaveLinks().find(snapshot);
  return it == WaveLinks().end() || it->second.empty() ? 0 : it->second.front();
}
void SetSnapshotWaveStepLink(ProjektInfo* snapshot, uint32_t link) {
  SetSnapshotWaveStepLinks(snapshot, link != 0 ? std::vector<uint32_t>{link} : std::vector<uint32_t>{});
}
std::vector<uint32_t> GetSnapshotWaveStepLinks(const ProjektInfo* snapshot) {
  auto it = WaveLinks().find(snapshot);
  return it == WaveLinks().end() ? std::vector<uint32_t>{} : it->second;
}
void SetSnapshotWaveStepLinks(ProjektInfo* snapshot, std::vector<uint32_t> links) {
  if (snapshot == nullptr) return;
  // 0 stands for "no step", so such ids are dropped. If nothing is left the entry goes as well,
  // which keeps the table to snapshots that really have links.
  links.erase(std::remove(links.begin(), links.end(), 0u), links.end());
  if (links.empty()) {
    WaveLinks().erase(snapshot);
  } else {
    WaveLinks()[snapshot] = std::move(links);
  }
}
void AddSnapshotWaveStepLink(ProjektInfo* snapshot, uint32_t link) {
  if (snapshot == nullptr || link == 0) return;
  WaveLinks()[snapshot].push_back(link);
}

ProjektInfo* GetUndoSnapshotAt(const ProjektInfo* project, int position) {
  if (project == nullptr || project->pi_UndoList.first == nullptr || position < 0) return nullptr;
  ProjektInfo* s = ListFirstAs<ProjektInfo>(&project->pi_UndoList);
  // Position 0 is the newest snapshot, because CreateUndoProjekt adds at the head. A position past
  // the oldest runs off the list and gives null.
  for (int i = 0; s != nullptr && i < position; ++i) s = ListNextAs(s);
  return s;
}

void DeleteUndoProjekt(ProjektInfo* snapshot, ProjektInfo* project, int listIndex) {
  if (snapshot == nullptr) {
    RX_INTERNAL_FAILURE("No ProjektInfo in DeleteUndoProjekt");
    return;
  }
  // Newer snapshots may use this one's object lists instead of copies of their own. The lists are
  // handed on before the tracks are freed, else those snapshots would be left with freed objects.
  HandOverSharedObjectLists(snapshot);
  ForgetObjectsOf(snapshot);
  FreeSnapshotTracks(snapshot);
  FreeProjektMarkers(snapshot);
  // A null project stands for a snapshot that is in no undo list; it is then freed without being
  // unlinked.
  if (project != nullptr) ListRemove(&snapshot->node, &project->pi_UndoCount, listIndex);
  // This and the next calls clear what is kept for the snapshot outside its record. They come
  // before FreeRecord, so that a later record at the same address does not find data of this one.
  WaveLinks().erase(snapshot);
  ForgetFileTempoOf(snapshot);
  ForgetSnapshotMasterGains(snapshot);
  periphery::ForgetProjektFolders(snapshot);
  FreeProjektBlocks(snapshot);
  FreeRecord(snapshot, mem::kProjekt);
}

void DeleteOldUndoSnapshots(ProjektInfo* project, int all, int listIndex) {
  if (project == nullptr || project->pi_UndoList.first == nullptr) return;
  // Takes the oldest from the tail until none is left or, with all 0, only the newest: of five
  // snapshots four go. The loop relies on DeleteUndoProjekt lowering pi_UndoCount as it unlinks.
  while (project->pi_UndoCount > (all ? 0 : 1)) {
    DeleteUndoProjekt(ListLastAs<ProjektInfo>(&project->pi_UndoList), project, listIndex);
  }
  project->pi_UndoPosition = 0;
}

void DeleteRedoSnapshots(ProjektInfo* project, int listIndex) {
  if (project == nullptr || project->pi_UndoList.first == nullptr) return;
  // pi_UndoPosition tells how many snapshots at the head are newer than the current state. At
  // position 2 the two newest are the redo steps; both are deleted from the head, and the current
  // one becomes position 0.
  while (project->pi_UndoPosition > 0 && project->pi_UndoCount > 0) {
    DeleteUndoProjekt(ListFirstAs<ProjektInfo>(&project->pi_UndoList), project, listIndex);
    --project->pi_UndoPosition;
  }
  project->pi_UndoPosition = 0;
}

void DeleteAllUndoSnapshots(ProjektInfo* project) { DeleteOldUndoSnapshots(project, 1, 0); }

void MarkUndoSnapshotsChanged(ProjektInfo* project) {
  if (project == nullptr || project->pi_UndoList.first == nullptr) return;
  for (ProjektInfo* s = ListFirstAs<ProjektInfo>(&project->pi_UndoList); s; s = ListNextAs(s)) {
    // Only a count of 0 is raised; higher counts stay as they are.
    if (s->pi_ChangeCount == 0) s->pi_ChangeCount = 1;
  }
}

void CopyTrackViews(const ProjektInfo* from, ProjektInfo* to) {
  if (from == nullptr || to == nullptr) return;
  const SampleInfo* a = ListFirstAs<SampleInfo>(&from->pi_Samples);
  SampleInfo* b = ListFirstAs<SampleInfo>(&to->pi_Samples);
  // Tracks are paired by their place in the lists, and the shorter list ends the copying. Further
  // tracks of the target keep their views.
  for (; a != nullptr && b != nullptr; a = ListNextAs(a), b = ListNextAs(b)) {
    std::copy(std::begin(a->si_Views), std::end(a->si_Views), b->si_Views);
  }
}

namespace {
// Counts holds per project so that they can nest. Being present in the map is what means "held",
// whatever the count.
std::unordered_map<const ProjektInfo*, int>& HeldSnapshots() {
  static std::unordered_map<const ProjektInfo*, int> held;
  return held;
}

// The snapshot that view and range changes are written into, or null when they must not be: for a
// wave project, with arrangement undo switched off, while a hold is on, or when no snapshot exists
// at the current position.
ProjektInfo* CurrentArrangementSnapshot(const ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || !GetProjectSettings().undoVirtual) {
    return nullptr;
  }
  if (HeldSnapshots().count(project) != 0) return nullptr;
  return GetUndoSnapshotAt(project, project->pi_UndoPosition);
}
}  // namespace

void HoldUndoSnapshotView(const ProjektInfo* project, bool hold) {
  if (project == nullptr) return;
  auto& held = HeldSnapshots();
  if (hold) {
    ++held[project];
    return;
  }
  const auto it = held.find(project);
  // The entry goes with the last release. A release without a matching hold finds no entry and
  // changes nothing.
  if (it != held.end() && --it->second <= 0) held.erase(it);
}

void StoreRangeInUndoSnapshot(ProjektInfo* project) {
  // The surround displays would follow the range start here; this program
  // has none.
  if (ProjektInfo* s = CurrentArrangementSnapshot(project)) s->pi_RangeInfo = project->pi_RangeInfo;
}

void StoreViewInUndoSnapshot(ProjektInfo* project) {
  ProjektInfo* s = CurrentArrangementSnapshot(project);
  if (s == nullptr) return;
  CopyTrackViews(project, s);
  StoreRangeInUndoSnapshot(project);
}

ProjektInfo* CreateUndoProjekt(ProjektInfo* project, int textId, uint32_t flags, int32_t key,
                               int32_t key2) {
  if (project == nullptr) return nullptr;
  if (!GetProjectSettings().undoVirtual && !(flags & kUndoForce)) return nullptr;
  if (project->pi_Flags & kPiNoUndo) return nullptr;
  if (project->pi_UndoList.first == nullptr) ListInit(&project->pi_UndoList, &project->pi_UndoCount);
  // A new step cuts off what could have been redone. From here on the head of the list is the
  // snapshot at position 0, which the merging and the sharing of object lists below build on.
  DeleteRedoSnapshots(project, 0);
  // The console's links are part of the mix a step takes back: the tracks'
  // tables hold them as the strips have them now.
  KeepProjektMixerLinks(project);

  const int64_t now = gClock();
  // Under the time rule a step merges only soon after the last one and with the same nonzero key2
  // and text. If key 7 was remembered at 5000 ms, a matching step at 24999 keeps 7 and merges,
  // while one at 25000 becomes -7 and stands alone. Since each step stores its own time, an
  // unbroken series can go on merging for longer than the window.
  if ((flags & kUndoTimeRule) && key != 0) {
    const bool inWindow = gMerge.time < now && now < gMerge.time + kMergeWindowMs;
    const bool sameKey2 = key2 != 0 && key2 == gMerge.key2;
    const bool sameText = textId != 0 && textId == gMerge.textId;
    if (!(inWindow && sameKey2 && sameText)) key = -key;
  }
  // The step this one merges with goes once the new one is made: until
  // then it is the state before, which a failure goes back to.
  ProjektInfo* merged = nullptr;
  // The remembered key is taken by magnitude: the first step of a series was stored as -7, and the
  // second, now 7, must still find it. Keys of another project do not count, because the step to
  // replace is the head of this project's list.
  if (key > 0 && key == (gMerge.key < 0 ? -gMerge.key : gMerge.key) && gMerge.project == project &&
      project->pi_UndoCount > 0) {
    merged = ListFirstAs<ProjektInfo>(&project->pi_UndoList);
  }
  gMerge.key = key;
  gMerge.time = now;
  gMerge.key2 = key2;
  gMerge.textId = textId;
  gMerge.project = project;

  auto* s = AllocRecord<ProjektInfo>(mem::kProjekt);
  if (s == nullptr) return nullptr;
  InitProjektLists(s);
  s->pi_Serial = NextProjektSerial();
  s->pi_StateFlags = kPiStateSnapshot;
  s->pi_TimeUnit = 1;
  s->pi_Rate = project->pi_Rate;
  s->pi_Kind = project->pi_Kind;
  s->pi_TimeSigNum = project->pi_TimeSigNum;
  s->pi_TimeSigDen = project->pi_TimeSigDen;
  s->pi_Tempo = project->pi_Tempo;
  StoreFileTempoInSnapshot(project, s);
  periphery::CopyOwnRecordFolder(project, s);
  s->pi_SamplesPerBeat = project->pi_SamplesPerBeat;
  s->pi_TicksPerQuarter = project->pi_TicksPerQuarter;
  s->pi_Displays = project->pi_Displays;
  s->pi_Flags = project->pi_Flags & 0x120000;
  s->pi_RangeInfo = project->pi_RangeInfo;
  s->pi_ChangeCount = project->pi_ChangeCount;
  s->pi_DiscNumber = project->pi_DiscNumber;
  std::memcpy(s->pi_DiscText, project->pi_DiscText, sizeof s->pi_DiscText);
  if (project->pi_AlbumTitle != nullptr) {
    const size_t n = std::strlen(project->pi_AlbumTitle) + 1;
    s->pi_AlbumTitle = static_cast<char*>(MyGlobalAllocMemPtr(static_cast<int64_t>(n), mem::kPoolMemory));
    if (s->pi_AlbumTitle != nullptr) std::memcpy(s->pi_AlbumTitle, project->pi_AlbumTitle, n);
  }
  for (int i = 0; i < 3; ++i) {
    s->pi_VisibleStartChannels[i] = project->pi_VisibleStartChannels[i];
    s->pi_VisibleEndChannels[i] = project->pi_VisibleEndChannels[i];
  }
  {
    const std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tmv);
    const std::string text = textId == 0 ? std::string("Unknown") : ResString(textId, "Unknown");
    // Name and local time share one field with a tab between them, as in "Cut", tab, "14:03:22". A
    // name too long for the field is cut, and the time is lost with it.
    std::snprintf(s->pi_UndoName, sizeof s->pi_UndoName, "%s\t%s", text.c_str(), clock);
  }
  // Taken before the new snapshot is put at the head; afterwards the first entry would be the new
  // one itself.
  ProjektInfo* older = ListFirstAs<ProjektInfo>(&project->pi_UndoList);
  // Listed before its tracks exist, so that each failure below can leave the same way:
  // DeleteUndoProjekt unlinks the snapshot and frees whatever it has by then.
  ListAddHead(&project->pi_UndoList, &s->node, &project->pi_UndoCount, 0);

  // Makes one small RAM track per project track, as a holder for the objects and settings copied
  // below. The walk further down pairs these with the project's tracks by position, so their
  // number has to match.
  for (int n = 0; n < project->pi_Mode; ++n) {
    SampleRequest req;
    req.frames = 10;
    req.bits = 16;
    req.flags = kSiRam;
    req.rate = project->pi_Rate;
    SampleInfo* t = CreateSample(s, req, "", 1);
    if (t == nullptr) {
      DeleteUndoProjekt(s, project, 0);
      return nullptr;
    }
    ListAddTail(&s->pi_Samples, &t->node, &s->pi_Mode, -1);
  }
  s->pi_Length = project->pi_Length;

  SampleInfo* olderTrack = older != nullptr ? ListFirstAs<SampleInfo>(&older->pi_Samples) : nullptr;
  SampleInfo* st = ListFirstAs<SampleInfo>(&s->pi_Samples);
  std::vector<SampleInfo*> copied;
  int index = 0;
  for (SampleInfo* pt = ListFirstAs<SampleInfo>(&project->pi_Samples); pt && st;
       pt = ListNextAs(pt), st = ListNextAs(st), ++index) {
    st->si_Created = pt->si_Created;
    st->si_CreatedWords[0] = pt->si_CreatedWords[0];
    st->si_CreatedWords[1] = pt->si_CreatedWords[1];
    // A track that holds the very objects it held at the older snapshot,
    // none changed since, shares that snapshot's list whole. Otherwise the
    // unchanged objects are shared one by one and the others are true
    // clones (same id) in the track's order.
    if (olderTrack != nullptr && TrackUnchangedSince(project, older, index, pt)) {
      st->si_SharedObjects = ObjectListHolder(olderTrack);
    } else if (!CopyTrackForUndo(project, pt, st, ObjectListHolder(olderTrack), kTrackStart, kTrackEnd,
                                 kCopyKeepId | kCopyNoResort | 0x10000)) {
      DeleteUndoProjekt(s, project, 0);
      return nullptr;
    } else {
      // Noted only, not yet marked as unchanged: a later track may still fail, and the marks are
      // cleared when all tracks are through.
      copied.push_back(pt);
    }
    std::copy(std::begin(pt->si_Views), std::end(pt->si_Views), st->si_Views);
    CopyTrackMixState(pt, st);
    CopyTrackRouting(pt, st, 0);
    // The sends are part of the mix a step takes back (a console reset
    // frees them): the snapshot keeps its own copy.
    if (!CopyAuxSends(&pt->si_MixSettings, &st->si_MixSettings) || !CopyTrackControlTable(pt, st)) {
      DeleteUndoProjekt(s, project, 0);
      return nullptr;
    }
    // Moves in step with index, so a track is compared with the one at the same place in the older
    // snapshot. Where that snapshot has fewer tracks this ends as null, and the remaining tracks
    // are copied.
    if (olderTrack != nullptr) olderTrack = ListNextAs(olderTrack);
  }
  // The copied tracks' objects are in the snapshot now: none is a change
  // since it. (Only now: a snapshot that failed half way is gone, and the
  // next one must still see every change.)
  for (SampleInfo* pt : copied) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&pt->si_Objects); e; e = ListNextAs(e)) {
      if (e->ple_Kind == kEntryObject) e->ple_Changed = 0;
    }
  }
  CopyMarkersInRange(&project->pi_Ranges, &s->pi_Ranges, &s->pi_RangeCount, 0, s->pi_Length);
  for (int i = 0; i < 2; ++i) {
    CopyMarkersInRange(&project->pi_Markers[i], &s->pi_Markers[i], &s->pi_MarkerCount[i], 0,
                       s->pi_Length);
  }
  st = ListFirstAs<SampleInfo>(&s->pi_Samples);
  for (SampleInfo* pt = ListFirstAs<SampleInfo>(&project->pi_Samples); pt && st;
       pt = ListNextAs(pt), st = ListNextAs(st)) {
    CopyTrackEnvelopes(pt, st);
    CopyTrackSettings(pt, st);
  }
  // The master faders are part of the mix a step takes back.
  KeepMasterGainsInSnapshot(project, s);
  project->pi_UndoPosition = 0;
  RememberObjectsOf(project, s, true);
  RememberTrackRecordsOf(project, s);
  // Lists the new snapshot shares with the merged one are handed to it.
  if (merged != nullptr) DeleteUndoProjekt(merged, project, 0);
  // The depth limit drops the oldest step (or the one after a kept one)
  // once the new one is made, so that a failure keeps the whole history.
  const int32_t depth = GetProjectSettings().undoDepth;
  // With a depth of 20 the 21st snapshot drops one; a depth of 0 or below sets no limit. The count
  // is read after the merged step has gone, so merging does not cost an old step.
  if (depth > 0 && project->pi_UndoCount > depth) {
    ProjektInfo* oldest = ListLastAs<ProjektInfo>(&project->pi_UndoList);
    if (oldest != nullptr && oldest->pi_UndoKeep) oldest = ListPrevAs(oldest);
    // The new snapshot is never the one dropped, because the caller gets it back. With depth 1 and
    // a kept oldest step, the one before it is s, and both stay.
    if (oldest != nullptr && oldest != s) DeleteUndoProjekt(oldest, project, 0);
  }
  return s;
}

void ShowProjektWindow(ProjektInfo* project, int show) {
  if (project == nullptr) return;
  // A wave project that an arrangement's wave view shows stays out of
  // sight (the view is its window), and so does the clip; any other wave
  // project is shown as asked, else a finished mixdown, a joined or
  // imported file or one handed back by its view would never appear.
  if (std::strcmp(project->pi_Name, "VirtClip") == 0) show = 0;
  if (project->pi_Kind == kProjektWave && SysBase != nullptr) {
    for (const ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
      if (a->pi_LinkedWaveProjekt == project && (a->pi_Flags & kPiWaveView) != 0) show = 0;
    }
  }
  // Catches up on overview work put off by deferOverviewUntilShown. A valid level 1 only needs the
  // RAM level built above it; an invalid one is scheduled for a full update. The flag is cleared,
  // so this happens once.
  if (project->pi_StateFlags & kPiStateRebuildOverview) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      if (!(project->pi_Flags & kPiOverviewInvalid)) BuildUpperPeakLevel(s, 0, 0, 0);
    }
    project->pi_StateFlags &= ~kPiStateRebuildOverview;
    if (project->pi_Flags & kPiOverviewInvalid) {
      ScheduleOverviewUpdate(project, ListFirstAs<SampleInfo>(&project->pi_Samples));
    }
  }
  // Overrules the request after the overview work, so a hidden project still gets its overview.
  // The window hook is called even then, with show 0.
  if (project->pi_StateFlags & kPiStateHidden) show = 0;
  if (project->pi_Kind == kProjektWave) project->pi_Flags &= ~kPiWaveView;
  if (GetShellHooks().showWindow) GetShellHooks().showWindow(project, show);
}

// ---- open-project lists ------------------------------------------------------------

namespace {
// Compares addresses and never reads through the pointer, so a stale one may be asked about. A
// record is equal to its list node only because the node is the record's first member; moving it
// would break each check built on this.
bool InList(const ListHeader* list, const void* pointer) {
  if (list == nullptr || list->first == nullptr || pointer == nullptr) return false;
  for (const ListNode* n = ListFirst(list); n; n = ListNext(n)) {
    if (n == pointer) return true;
  }
  return false;
}
}  // namespace

int IsValidVip(const void* pointer) {
  return SysBase != nullptr && InList(&SysBase->sb_PLProjekts, pointer) ? 1 : 0;
}

int IsValidPhysicalPI(const void* pointer) {
  return SysBase != nullptr && InList(&SysBase->sb_Projekts, pointer) ? 1 : 0;
}

ProjektInfo* FindOpenProjekt(const void* record, uint64_t serial) {
  if (record == nullptr || SysBase == nullptr) return nullptr;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      // The serial is read only after the address was found in a list, so a freed record is not
      // touched. A different serial means that a newer project now lives at this address, and the
      // search ends with null.
      if (p == record) return p->pi_Serial == serial ? p : nullptr;
    }
  }
  return nullptr;
}

int IsTrackOfProjekt(const ProjektInfo* project, const SampleInfo* sample) {
  return project != nullptr && InList(&project->pi_Samples, sample) ? 1 : 0;
}

int IsWaveTrackSample(const SampleInfo* sample) {
  return FindProjektOfSample(sample) != nullptr ? 1 : 0;
}

int IsMarkerInProjekt(const ProjektInfo* project, const MarkerListEntry* marker) {
  // Searches only the first of the project's two marker lists; a marker of the second gives 0.
  return project != nullptr && InList(&project->pi_Markers[0], marker) ? 1 : 0;
}

int IsObjectInArrangement(const ProjektInfo* arrangement, const PlayListEntry* object) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    if (InList(&t->si_Objects, object)) return 1;
  }
  return 0;
}

ProjektInfo* FindProjectOfObject(const PlayListEntry* object) {
  if (SysBase == nullptr || object == nullptr) return nullptr;
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    if (IsObjectInArrangement(a, object)) return a;
  }
  return nullptr;
}

int IsViewMappingOfProjekt(const ProjektInfo* project, const ViewMapping* mapping) {
  if (project == nullptr || mapping == nullptr) return 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    // The cap of 3 keeps the loop within the three view slots, whatever pi_Displays says.
    for (int i = 0; i < project->pi_Displays && i < 3; ++i) {
      if (&t->si_Views[i] == mapping) return 1;
    }
  }
  return 0;
}

int IsOutputUnitPointer(const void* pointer) {
  const UnitTable t = GetOutputUnitTable();
  if (t.base == nullptr || pointer == nullptr) return 0;
  // Compared as integers, because the language does not define an order between pointers into
  // different objects.
  const auto p = reinterpret_cast<uintptr_t>(pointer), b = reinterpret_cast<uintptr_t>(t.base);
  return p >= b && p < b + kUnitTableEntries * t.unitSize ? 1 : 0;
}

int IsRecordUnitPointer(const void* pointer) {
  const UnitTable t = GetRecordUnitTable();
  if (t.base == nullptr || pointer == nullptr) return 0;
  const auto p = reinterpret_cast<uintptr_t>(pointer), b = reinterpret_cast<uintptr_t>(t.base);
  return p >= b && p <= b + (kUnitTableEntries - 1) * t.unitSize ? 1 : 0;
}

ProjektInfo* FindVipUsingWave(const ProjektInfo* wave) {
  if (SysBase == nullptr || wave == nullptr) return nullptr;
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    // Wave views are passed over, so a wave shown only through its view counts as used by no
    // arrangement. Among several users the first in list order is returned.
    if (a->pi_Flags & kPiWaveView) continue;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind == kEntryObject && o->ple_PI == wave) return a;
      }
    }
  }
  return nullptr;
}

int CloseProjekt(ProjektInfo* project, int deleteTemporary) {
  // The pointer is only looked up here and is read after it was found in a list, so a project
  // closed in the meantime gives 0.
  if (project == nullptr || (!IsValidPhysicalPI(project) && !IsValidVip(project))) return 0;
  const bool diskWave = project->pi_Kind == kProjektWave && (project->pi_FileFlags & kSiDisk);
  // With a window the closing is left to that window, and 1 does not say that the project is gone.
  // The wish to delete temporary files waits in the state flags until DeleteProjekt reads it.
  if (project->pi_Window != nullptr) {
    if (diskWave && deleteTemporary) project->pi_StateFlags |= kPiStateDeleteTemporary;
    ActivateProjektWindow(project, 0);
    if (GetShellHooks().closeWindow) GetShellHooks().closeWindow(project);
    return 1;
  }
  if (project->pi_Kind == kProjektWave) {
    // A wave in use stays open, and the caller gets the nonzero answer of IsSampleInUse, so a
    // nonzero result does not prove that the project was deleted.
    if (const int inUse = IsSampleInUse(project)) return inUse;
  }
  if (diskWave) {
    if (deleteTemporary) project->pi_StateFlags |= kPiStateDeleteTemporary;
    // Saved while the record still exists. DeleteProjekt comes after it and may remove the file
    // again if it is temporary.
    if (GetShellHooks().saveProjekt) GetShellHooks().saveProjekt(project);
    if (project->pi_StateFlags & kPiStatePeerEdit) {
      // Copied before the deletion, since folder and name belong to the record. The peers are told
      // only afterwards, when the project no longer uses the file.
      const std::string path = std::string(project->pi_Folder) + project->pi_Name;
      const int result = DeleteProjekt(project);
      if (GetShellHooks().notifyPeersEditClosed) {
        GetShellHooks().notifyPeersEditClosed(path.c_str());
      }
      return result;
    }
  }
  return DeleteProjekt(project);
}

int ActivateProjektWindow(ProjektInfo* project, int options) {
  // Both lookups answer 0 for null, so no separate test is needed. A valid project becomes the
  // active one even without a window.
  if (!IsValidPhysicalPI(project) && !IsValidVip(project)) return 0;
  if (project->pi_Window != nullptr && GetShellHooks().activateWindow) {
    GetShellHooks().activateWindow(project, options);
  }
  SetActiveProject(project);
  return 1;
}

int CloseAllProjekte(int keepClipboard) {
  if (SysBase == nullptr) return 1;
  ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts);
  while (a != nullptr) {
    ProjektInfo* next = ListNextAs(a);
    if (!(keepClipboard && IsClipProjekt(a))) CloseProjekt(a, 1);
    // Closing one arrangement may close others' wave projects, never other
    // arrangements; the next one is still valid.
    a = next != nullptr && IsValidVip(next) ? next : nullptr;
  }
  // Running playback is only told to stop here. The waves stay open, the answer is 0, and a later
  // call closes them.
  if (IsPlaybackRunning()) {
    StopPlayback(17);
    return 0;
  }
  // Empties the wave list and refills it: ordinary waves in reverse order, snapshot waves behind
  // them in their old order. With B a snapshot, the list A, B, C becomes C, A, B. Only the
  // ordinary ones are closed below.
  std::vector<ProjektInfo*> front, back;
  while (auto* p = reinterpret_cast<ProjektInfo*>(
             ListRemHeadLocked(&SysBase->sb_Projekts, &SysBase->sb_ProjektCount, kListIndexLists))) {
    if (p->pi_StateFlags & kPiStateSnapshot) {
      back.push_back(p);
    } else {
      front.insert(front.begin(), p);
    }
  }
  for (ProjektInfo* p : front) ListAddTail(&SysBase->sb_Projekts, &p->node, &SysBase->sb_ProjektCount, kListIndexLists);
  for (ProjektInfo* p : back) ListAddTail(&SysBase->sb_Projekts, &p->node, &SysBase->sb_ProjektCount, kListIndexLists);
  for (ProjektInfo* p : front) {
    // Closing one wave might have taken another along. As the vector holds plain pointers, each is
    // looked up again before use, and a missing one ends the run with 0.
    if (!IsValidPhysicalPI(p)) return 0;
    CloseProjekt(p, 1);
  }
  // 1 only when both lists are empty. A window that is still open, a wave in use, a remaining
  // snapshot wave or a clip kept on request gives 0.
  return SysBase->sb_ProjektCount == 0 && SysBase->sb_PLProjektCount == 0 ? 1 : 0;
}

}  // namespace rx
