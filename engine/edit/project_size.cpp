#include "engine/edit/project_size.h"

#include <filesystem>
#include <strings.h>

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
#include "shell/services/project_shell.h"
#include "shell/services/project_view.h"

namespace rx {

namespace {

constexpr uint32_t kSpecialProject = 0x8008;
// A saved project's header also holds its 8-byte chunk head.
constexpr int64_t kHeaderBytes = kProjectHeaderBytes + 8;
constexpr int64_t kSaveAsHeadroom = 1000;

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
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const int bits = first != nullptr ? first->si_Bits : p->pi_BytesPerSample * 8;
  int64_t bytes = GetFileBitWidth(bits) * p->pi_Length * TrackCount(p);
  if ((p->pi_FileFlags & kSiStereo) || (first != nullptr && first->si_Channels == 2)) bytes *= 2;
  return bytes;
}

bool SamePath(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

int64_t ProjectDiskSize(const ProjektInfo* project, int subtractUnused, int64_t* unusedBytes) {
  if (unusedBytes != nullptr) *unusedBytes = 0;
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) {
    int64_t sum = 0;
    if (SysBase != nullptr) {
      for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
        if (!UsesWave(project, w)) continue;
        sum += ProjectDiskSize(w, 0, nullptr);
        if (subtractUnused && !(w->pi_FileFlags & (kSpecialProject | kSiRam | kSiReader))) {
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
    return std::max<int64_t>(0, GetLargeWaveSize(first->si_Extension->sfi_Name));
  }
  const bool disk = (project->pi_FileFlags & kSiDisk) != 0;
  const int64_t samples = SampleBytes(project);
  int64_t size = samples;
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
  if (!std::filesystem::exists(from, ec) || SamePath(from, to)) return 0;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? 0 : 1;
}

ProjektInfo* SaveProjectAsHD(ProjektInfo* project, const std::string& path, int checkSpace, int ask, int,
                             int moveObjects) {
  if (project == nullptr || project->pi_Kind != kProjektWave || path.empty()) return nullptr;
  const ShellHooks& shell = GetShellHooks();
  std::string target = path;
  std::string ownFile = GetProjektFileName(project);
  std::string hdp = target;
  SetExtensionHDP(hdp, true);
  SetExtensionHDP(ownFile, true);
  if (SamePath(hdp, ownFile)) {
    if (shell.quickSaveHdProjekt) shell.quickSaveHdProjekt(project);
    return project;
  }
  for (; checkSpace;) {
    const int room = CheckDiskSpaceForProjekt(GetPathFolder(target), ProjectDiskSize(project, 0, nullptr) +
                                                                           kSaveAsHeadroom - kSpaceHeadroom);
    if (room == kSpaceCancel) return nullptr;
    if (room == kSpaceGoOn) break;
    platform::FileDialogRequest d;
    d.save = true;
    d.title = kSaveAsTitle;
    d.filter = kSaveAsFilter;
    d.initialFolder = GetPathFolder(target);
    if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) return nullptr;
    target = d.paths.front();
  }
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = project->pi_Length;
  r.rate = project->pi_Rate;
  r.bits = first != nullptr ? first->si_Bits : 16;
  r.flags = (project->pi_FileFlags & ~(kSiOpenExisting | kSiRam | kSiReader | kSiKeepTimeStamp)) | kSiDisk;
  r.channels = TrackCount(project);
  SplitPathFolderAndFile(target, &r.folder, &r.name);
  if (!r.folder.empty() && r.folder.back() != '/') r.folder += '/';
  r.show = 0;
  ProjektInfo* copy = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  if (copy == nullptr) {
    ShowCannotOpenProjektMessage();
    return nullptr;
  }
  ProcessRunFlag.store(1);
  bool ok = true;
  SampleInfo* d = ListFirstAs<SampleInfo>(&copy->pi_Samples);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && d && ok;
       s = ListNextAs(s), d = ListNextAs(d)) {
    ok = CopySamples(s, d, 0, 0, s->si_Size, kSavingTextId, 1) == 1 && ProcessRunFlag.load() != 0;
  }
  if (!ok) {
    MarkProjektFilesTemporary(copy);
    CloseProjekt(copy, 1);
    ProcessRunFlag.store(1);
    return nullptr;
  }
  CopyMarkersInRange(&project->pi_Markers[0], &copy->pi_Markers[0], &copy->pi_MarkerCount[0], INT64_MIN,
                     INT64_MAX);
  CopyMarkersInRange(&project->pi_Markers[1], &copy->pi_Markers[1], &copy->pi_MarkerCount[1], INT64_MIN,
                     INT64_MAX);
  CopyMarkersInRange(&project->pi_Ranges, &copy->pi_Ranges, &copy->pi_RangeCount, INT64_MIN, INT64_MAX);
  copy->pi_RangeInfo = project->pi_RangeInfo;
  if (!WriteProjektPages(copy)) {
    MarkProjektFilesTemporary(copy);
    CloseProjekt(copy, 1);
    return nullptr;
  }
  if (shell.quickSaveHdProjekt) shell.quickSaveHdProjekt(copy);
  if (moveObjects) MoveObjectsBetweenWaves(project, copy, 0, ask, 1, nullptr);
  CopyAscFile(project, target);
  return copy;
}

}  // namespace rx
