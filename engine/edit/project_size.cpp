/*
 * Estimates the disk room a project takes and writes wave projects, whole or a marked range, into
 * new hard-disk projects. Both save functions first settle on a target with enough room, then
 * share one helper that opens the new project from a request, copies the tracks in pairs, then the
 * markers and ranges, and writes the pages. The project file is saved after that, once the range
 * borders are set. An abort reaches the copy through the global ProcessRunFlag, which is set
 * before the first track and read after each one.
 */
#include "engine/edit/project_size.h"

#include <filesystem>
#include <strings.h>

#include "effects/services/project_chains.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/compaction.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/range_backup.h"
#include "engine/edit/relink.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/services/import_diskspace.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr uint32_t kSpecialProject = 0x8008;
// A saved project's header also holds its 8-byte chunk head.
constexpr int64_t kHeaderBytes = kProjectHeaderBytes + 8;
constexpr int64_t kSaveAsHeadroom = 1000;

// Stops at the first hit. Entries of other kinds in the object list are passed over before their
// wave pointer is looked at.
bool UsesWave(const ProjektInfo* arrangement, const ProjektInfo* wave) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI == wave) return true;
    }
  }
  return false;
}

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) ++n;
  return n;
}

// The sample bytes of a wave project, doubled for interleaved stereo.
int64_t SampleBytes(const ProjektInfo* p) {
  // The first track speaks for all of them. A project without tracks falls back to its own sample
  // width, but the track count of 0 then makes the result 0 anyway.
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const int bits = first != nullptr ? first->si_Bits : p->pi_BytesPerSample * 8;
  int64_t bytes = GetFileBitWidth(bits) * p->pi_Length * TrackCount(p);
  // Doubled once even when both signs of stereo are present: at 2 bytes a value, 1000 frames of
  // one interleaved track give 2 * 1000 * 1 * 2 = 4000 bytes.
  if ((p->pi_FileFlags & kSiStereo) || (first != nullptr && first->si_Channels == 2)) bytes *= 2;
  return bytes;
}

// Letter case is ignored, so "Take.hdp" and "take.HDP" count as the same file and a save does not
// treat its own source as a different target.
bool SamePath(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The file dialog for another place when the first one lacks room; false
// when the user cancelled it.
bool AskOtherTarget(std::string* target, const char* filter) {
  platform::FileDialogRequest d;
  d.save = true;
  d.title = kSaveAsTitle;
  d.filter = filter;
  d.initialFolder = GetPathFolder(*target);
  // An accepted dialog without a usable path counts as cancelled too; *target then keeps its old
  // value.
  if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) return false;
  *target = d.paths.front();
  return true;
}

// Takes the markers of `list` in [from, from + frames] into the copy,
// placed from 0 on.
void CopyMarkerSpan(const ListHeader* list, ListHeader* to, int32_t* count, int64_t from, int64_t frames) {
  // The end of the target list is remembered before copying, because only the entries appended
  // behind it may be shifted. In an empty list there is no such entry and the walk starts at the
  // first one.
  MarkerListEntry* last = ListLastAs<MarkerListEntry>(to);
  CopyMarkersInRange(list, to, count, from, from + frames);
  MarkerListEntry* m = last != nullptr ? ListNextAs(last) : ListFirstAs<MarkerListEntry>(to);
  for (; m != nullptr; m = ListNextAs(m)) {
    // Start and end move by the same amount, so an entry keeps its length: with from = 5000, one
    // at 5200 to 5600 becomes 200 to 600.
    m->ml_Position -= from;
    m->ml_End -= from;
  }
}

// A new hard-disk project at `target` holding frames [from, from + frames)
// of every track of `source` with their markers and ranges. Null when it
// could not be opened ("cannot open new project!") or the copy was
// aborted or failed (the new project closed, its files deleted).
ProjektInfo* CopyIntoNewProject(ProjektInfo* source, const std::string& target, int64_t from, int64_t frames) {
  NewProjectRequest r = HardDiskCopyRequest(source, target, frames);
  const std::string file = JoinPath(r.folder, r.name);
  // Has to be asked before the project is made; afterwards a file that was there already could not
  // be told from one begun by the failed attempt, and the cleanup would delete it.
  const bool existed = FileExists(file);
  ProjektInfo* copy = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  if (copy == nullptr) {
    // A project that could not be made may have left its file begun.
    if (!existed && FileExists(file)) MyDeleteFile(file, false, false);
    ShowCannotOpenProjektMessage();
    return nullptr;
  }
  ProcessRunFlag.store(1);
  bool ok = true;
  SampleInfo* d = ListFirstAs<SampleInfo>(&copy->pi_Samples);
  // Source and copy are walked side by side and the shorter list ends the loop, so the pairing
  // rests on the request asking for as many tracks as the source has.
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples); s && d && ok;
       s = ListNextAs(s), d = ListNextAs(d)) {
    // CopySamples is given interleaved values, not frames: frame 100 of a two-channel track is
    // value 200.
    const int64_t c = s->si_Channels == 2 ? 2 : 1;
    // The flag is read after the copy as well, so an abort during the last track still discards
    // the new project.
    ok = CopySamples(s, d, from * c, 0, frames * c, kSavingTextId, 1) == 1 && ProcessRunFlag.load() != 0;
  }
  if (ok) {
    for (int i = 0; i < 2; ++i) {
      CopyMarkerSpan(&source->pi_Markers[i], &copy->pi_Markers[i], &copy->pi_MarkerCount[i], from, frames);
    }
    CopyMarkerSpan(&source->pi_Ranges, &copy->pi_Ranges, &copy->pi_RangeCount, from, frames);
    // Pages that cannot be written make the whole copy fail, just like a track that could not be
    // copied.
    ok = WriteProjektPages(copy);
  }
  if (!ok) {
    // The files must be marked before the project is closed, since it is the closing that deletes
    // them. The run flag goes back to 1 afterwards so that the abort does not stop the next long
    // operation.
    MarkProjektFilesTemporary(copy);
    CloseProjekt(copy, 1);
    ProcessRunFlag.store(1);
    return nullptr;
  }
  return copy;
}

}  // namespace

NewProjectRequest HardDiskCopyRequest(const ProjektInfo* source, const std::string& target, int64_t length) {
  const SampleInfo* first = ListFirstAs<SampleInfo>(&source->pi_Samples);
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = length;
  r.rate = source->pi_Rate;
  r.bits = first != nullptr ? first->si_Bits : 16;
  // The flags that tell how the source is held are dropped, since the source may live in memory or
  // come from a reader while the copy is a newly made disk project. The stereo flag stays, which
  // matters because `channels` below counts tracks, not the channels inside one.
  r.flags = (source->pi_FileFlags & ~(kSiOpenExisting | kSiRam | kSiReader | kSiKeepTimeStamp)) | kSiDisk;
  r.channels = TrackCount(source);
  SplitPathFolderAndFile(target, &r.folder, &r.name);
  if (!r.folder.empty() && r.folder.back() != '/') r.folder += '/';
  r.show = 0;
  return r;
}

int64_t ProjectDiskSize(const ProjektInfo* project, int subtractUnused, int64_t* unusedBytes,
                        std::vector<::CAudioEffect*>* effectList) {
  // Cleared before any return, so the caller reads a defined value for a null or wave project too.
  if (unusedBytes != nullptr) *unusedBytes = 0;
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) {
    if (effectList != nullptr) {
      auto* arrangement = const_cast<ProjektInfo*>(project);
      std::vector<::CAudioEffect*> modules;
      effects::VisitArrangementEffects(arrangement, modules);
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
        effects::VisitTrackEffects(t, modules);
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
          if (o->ple_Kind == kEntryObject) effects::VisitObjectEffects(o, modules);
        }
      }
      effectList->clear();
    }
    int64_t sum = 0;
    if (SysBase != nullptr) {
      // The waves form the outer loop, so a wave played by many objects is counted once. Without
      // SysBase no wave is found and only the fixed arrangement bytes remain.
      for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
        if (!UsesWave(project, w)) continue;
        sum += ProjectDiskSize(w, 0, nullptr);
        if (subtractUnused && !(w->pi_FileFlags & (kSpecialProject | kSiRam | kSiReader))) {
          // Bytes per frame first, then times the unused frames: 4000 sample bytes over 1000
          // frames give 4, and 250 unused frames take off 1000. The division leaves no remainder
          // because the sample bytes are a multiple of the length; the lower bound of 1 keeps an
          // empty wave from dividing by zero.
          const int64_t unused = SampleBytes(w) / std::max<int64_t>(1, w->pi_Length) * UnusedSampleCount(w);
          sum -= unused;
          if (unusedBytes != nullptr) *unusedBytes += unused;
        }
      }
    }
    return sum + kArrangementDiskBytes;
  }
  if (project->pi_FileFlags & kSpecialProject) return 0;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if ((project->pi_FileFlags & kSiReader) && first != nullptr && first->si_Extension != nullptr) {
    // A negative size from the lookup counts as 0 instead of lowering an arrangement's sum.
    return std::max<int64_t>(0, GetLargeWaveSize(first->si_Extension->sfi_Name));
  }
  const bool disk = (project->pi_FileFlags & kSiDisk) != 0;
  const int64_t samples = SampleBytes(project);
  int64_t size = samples;
  // 128000 sample bytes add 1000 here; fewer than 128 add nothing.
  if (disk) size += samples / 128;
  size += kMarkerDiskBytes * (project->pi_MarkerCount[0] + project->pi_MarkerCount[1]);
  size += kRangeDiskBytes * project->pi_RangeCount;
  size += kHeaderBytes;
  if (disk && (project->pi_FileFlags & kSiWaveFile)) size += kTrackHeaderDiskBytes * TrackCount(project);
  return size;
}

int CopyAscFile(const ProjektInfo* project, const std::string& newPath) {
  if (project == nullptr) return 0;
  std::string from = JoinPath(project->pi_Folder, project->pi_Name);
  SetExtensionASC(from, true);
  std::string to = newPath;
  SetExtensionASC(to, true);
  std::error_code ec;
  // A file is never copied onto itself; that case returns 0 like a missing companion. The error
  // code variants are used so that a file system error ends in 0 and not in an exception.
  if (!std::filesystem::exists(from, ec) || SamePath(from, to)) return 0;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? 0 : 1;
}

ProjektInfo* SaveProjectAsHD(ProjektInfo* project, const std::string& path, int checkSpace, int ask, int,
                             int moveObjects) {
  if (project == nullptr || project->pi_Kind != kProjektWave || path.empty()) return nullptr;
  std::string target = path;
  std::string ownFile = GetProjektFileName(project);
  std::string hdp = target;
  SetExtensionHDP(hdp, true);
  SetExtensionHDP(ownFile, true);
  // Both names are compared with the project extension, so choosing "take.wav" for the project
  // "take.hdp" also means its own file. The caller then gets `project` itself back and must not
  // treat the result as a second project.
  if (SamePath(hdp, ownFile)) {
    QuickSaveHDProjekt(project);
    return project;
  }
  // Repeats with each newly chosen target until the check says go on or the user cancels. Without
  // `checkSpace` the loop is skipped.
  for (; checkSpace;) {
    const int room = CheckDiskSpaceForProjekt(GetPathFolder(target), ProjectDiskSize(project, 0, nullptr) +
                                                                           kSaveAsHeadroom - kSpaceHeadroom);
    if (room == kSpaceCancel) return nullptr;
    if (room == kSpaceGoOn) break;
    if (!AskOtherTarget(&target, kSaveAsFilter)) return nullptr;
  }
  ProjektInfo* copy = CopyIntoNewProject(project, target, 0, project->pi_Length);
  if (copy == nullptr) return nullptr;
  // Set before the save below, so that the project is saved with its range borders in place.
  copy->pi_RangeInfo = project->pi_RangeInfo;
  QuickSaveHDProjekt(copy);
  if (moveObjects) MoveObjectsBetweenWaves(project, copy, 0, ask, 1, nullptr);
  CopyAscFile(project, target);
  return copy;
}

ProjektInfo* SaveRangeAsNewProject(ProjektInfo* project, const std::string& path, int) {
  if (project == nullptr || project->pi_Kind != kProjektWave || path.empty()) return nullptr;
  // Borders outside the project are cut: -10 to 1200 in a project of 1000 frames becomes 0 to
  // 1000. Reversed borders are not swapped here but count as no range.
  const int64_t left = std::max<int64_t>(0, project->pi_RangeInfo.ri_Left);
  const int64_t right = std::min(project->pi_RangeInfo.ri_Right, project->pi_Length);
  if (right <= left) {
    ShowNeedsRangeMessage();
    return nullptr;
  }
  std::string target = path;
  for (;;) {
    // Built anew in each round because the folder and name in it come from the target, which the
    // dialog may have changed.
    const NewProjectRequest r = HardDiskCopyRequest(project, target, right - left);
    const int room = CheckDiskSpaceForProjekt(project, r, 1.0, 1);
    if (room == kSpaceCancel) return nullptr;
    if (room == kSpaceGoOn) break;
    if (!AskOtherTarget(&target, kSaveRangeFilter)) return nullptr;
  }
  ProjektInfo* copy = CopyIntoNewProject(project, target, left, right - left);
  if (copy == nullptr) return nullptr;
  // The old borders are positions in the source and would mean nothing in a copy that starts at 0.
  copy->pi_RangeInfo.ri_Left = copy->pi_RangeInfo.ri_Right = 0;
  QuickSaveHDProjekt(copy);
  return copy;
}

}  // namespace rx
