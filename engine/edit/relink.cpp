#include "engine/edit/relink.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/object_walk.h"
#include "engine/edit/project_size.h"
#include "engine/import/loader.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"

namespace rx {

namespace {

using objectwalk::ForEachArrangementObject;

SampleInfo* TrackAt(const ProjektInfo* p, int index) {
  int i = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s), ++i) {
    if (i == index) return s;
  }
  return nullptr;
}

int TrackIndexOf(const ProjektInfo* p, const SampleInfo* track) {
  int i = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s), ++i) {
    if (s == track) return i;
  }
  return -1;
}

// Every arrangement whose objects were relinked counts the change; with
// undo each takes the step (their frames were begun before the change).
void Relinked(const std::vector<ProjektInfo*>& changed, objectwalk::ArrangementSteps* steps) {
  for (ProjektInfo* v : changed) ++v->pi_ChangeCount;
  if (steps != nullptr) steps->Commit({kRelinkUndoTextId, kRelinkUndoText}, changed);
}

bool BeginAll(objectwalk::ArrangementSteps& steps, ProjektInfo* only) {
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    if ((only == nullptr || v == only) && !steps.Begin(v)) return false;
  }
  return true;
}

std::string SampleFileOf(const SampleInfo* s) {
  return s != nullptr && s->si_Extension != nullptr ? std::string(s->si_Extension->sfi_Name) : std::string();
}

ProjektInfo* OpenByType(const std::string& path) {
  if (GetRelinkHooks().openFile) return GetRelinkHooks().openFile(path);
  std::string p = path;
  return LoadHDProjekt(p, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
}

// Moves one file; a failure is told to the user. True when moved (or when
// there was nothing to move).
bool MoveFileReported(const std::string& from, const std::string& to) {
  if (from.empty() || from == to || !FileExists(from)) return true;
  if (MoveOrCopyFile(from, to) == 1) return true;
  char text[1200];
  std::snprintf(text, sizeof text, kFileMoveFailedText, from.c_str(), to.c_str());
  ShowMessageText(text, 0x10);
  return false;
}

}  // namespace

RelinkHooks& GetRelinkHooks() {
  static RelinkHooks hooks;
  return hooks;
}

void MoveObjectSource(PlayListEntry* o, int64_t delta) {
  if (o == nullptr || delta == 0) return;
  o->ple_SourceOffset += delta;
  o->ple_SourceEnd += delta;
  o->ple_SourceFrom += delta;
  o->ple_SourceTo += delta;
  if (o->ple_Flags & 0x40) {
    o->ple_LoopStart += delta;
    o->ple_LoopEnd += delta;
    ScaleLoopToSourceSamples(o);
  }
  SyncSourceInSamples(o);
  SyncSourceOutSamples(o);
  UpdateFadeInAnchor(o);
  UpdateFadeOutAnchor(o);
}

int MoveObjectsBetweenWaves(ProjektInfo* from, ProjektInfo* to, int64_t offset, int ask, int undo,
                            ProjektInfo* onlyArrangement) {
  if (from == nullptr || to == nullptr || from == to || !IsSampleInUse(from)) return 0;
  if (ask) {
    char text[600];
    std::snprintf(text, sizeof text, kMoveObjectsQuestion, from->pi_Name);
    if (!TwoReqTexts(text, "Change", "Do not change", nullptr, 0)) return 0;
  }
  objectwalk::ArrangementSteps steps;
  if (undo && !BeginAll(steps, onlyArrangement)) return 0;
  int moved = 0;
  bool trouble = false;
  std::vector<ProjektInfo*> changed;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    if (onlyArrangement != nullptr && v != onlyArrangement) continue;
    bool any = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&v->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || o->ple_PI != from) continue;
        const int k = TrackIndexOf(from, o->ple_SI);
        SampleInfo* target = k >= 0 ? TrackAt(to, k) : nullptr;
        if (target == nullptr) {
          trouble = true;
          continue;
        }
        UnLockSample(o->ple_SI);
        o->ple_PI = to;
        o->ple_SI = target;
        LockSample(target);
        MoveObjectSource(o, offset);
        o->ple_OrigSourceStart = std::max<int64_t>(0, o->ple_OrigSourceStart + offset);
        o->ple_OrigSourceEnd = std::max<int64_t>(0, o->ple_OrigSourceEnd + offset);
        o->ple_Changed = 1;
        any = true;
        ++moved;
      }
    }
    if (any) changed.push_back(v);
  }
  if (trouble) ShowMessageText(kTroubleChangingObjectsText, 0x10);
  Relinked(changed, undo ? &steps : nullptr);
  return moved;
}

const std::string* MissingFileOfIndex(int32_t savedIndex) {
  const auto& entries = projectfile::GetMissingFileList().Entries();
  if (savedIndex < 1 || savedIndex > static_cast<int32_t>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(savedIndex - 1)].storedPath;
}

int32_t DetachObjectsFromWave(ProjektInfo* project) {
  if (project == nullptr) return 0;
  int32_t index = 0;
  std::vector<ProjektInfo*> changed;
  ForEachArrangementObject(true, [&](ProjektInfo* v, PlayListEntry* o, bool) {
    if (o->ple_PI != project) return;
    if (index == 0) {
      std::string name = SampleFileOf(ListFirstAs<SampleInfo>(&project->pi_Samples));
      if (name.empty()) name = GetProjektFileName(project);
      auto& list = projectfile::GetMissingFileList();
      list.Add(name, -1);
      const auto& entries = list.Entries();
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].storedPath == name) index = static_cast<int32_t>(i) + 1;
      }
    }
    UnLockSample(o->ple_SI);
    o->ple_PI = nullptr;
    o->ple_SI = nullptr;
    o->ple_MissingIndex = index;
    if (changed.empty() || changed.back() != v) changed.push_back(v);
  });
  for (ProjektInfo* v : changed) MarkUndoSnapshotsChanged(v);
  return index;
}

int ReattachObjects(int32_t savedIndex, ProjektInfo* to, int undo) {
  if (savedIndex <= 0 || to == nullptr) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&to->pi_Samples);
  if (first == nullptr) return 0;
  objectwalk::ArrangementSteps steps;
  if (undo && !BeginAll(steps, nullptr)) return 0;
  int attached = 0;
  std::vector<ProjektInfo*> changed;
  ForEachArrangementObject(true, [&](ProjektInfo* v, PlayListEntry* o, bool) {
    if (o->ple_PI != nullptr || o->ple_MissingIndex != savedIndex) return;
    o->ple_PI = to;
    o->ple_SI = first;
    o->ple_MissingIndex = 0;
    LockSample(first);
    ++attached;
    if (changed.empty() || changed.back() != v) changed.push_back(v);
  });
  Relinked(changed, undo ? &steps : nullptr);
  return attached;
}

ProjektInfo* ReplaceWaveFile(ProjektInfo* project, const std::string& newFile) {
  if (project == nullptr || newFile.empty()) return nullptr;
  ProcessRunFlag.store(1);
  const int32_t index = DetachObjectsFromWave(project);
  if (IsSampleInUse(project)) {
    // Someone else still plays the old files: they stay, the objects follow
    // a copy under the new name.
    ProjektInfo* copy = SaveProjectAsHD(project, newFile, 1, 0, 0, 0);
    if (copy != nullptr) {
      ReattachObjects(index, copy, 0);
      CloseProjekt(project, 0);
    } else {
      ReattachObjects(index, project, 0);
    }
    return copy;
  }
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  const std::string oldSample = SampleFileOf(first);
  const int parts = first != nullptr && first->si_Extension != nullptr ? first->si_Extension->sfi_Parts : 0;
  const std::string oldPeak = first != nullptr ? SampleFileOf(first->si_Peak) : std::string();
  std::string oldProject = GetProjektFileName(project);
  SetProjektFileExtension(oldProject, project->pi_FileFlags);
  const uint32_t fileFlags = project->pi_FileFlags;
  CloseProjekt(project, 0);

  bool ok = MoveFileReported(oldSample, newFile);
  if (ok) {
    // The numbered parts of a split file travel with it.
    for (int part = 1; part <= std::max(parts, kLargeWaveMaxParts); ++part) {
      const std::string from = LargeWavePartName(oldSample, part);
      if (!FileExists(from)) {
        if (part > parts) break;
        continue;
      }
      ok = MoveFileReported(from, LargeWavePartName(newFile, part)) && ok;
    }
    std::string newProject = newFile;
    SetProjektFileExtension(newProject, fileFlags);
    ok = MoveFileReported(oldProject, newProject) && ok;
    if (!oldPeak.empty()) {
      std::string newPeak = newFile;
      ChangeFileExtension(newPeak, GetPathExtension(oldPeak), true);
      ok = MoveFileReported(oldPeak, newPeak) && ok;
    }
  }
  ProjektInfo* opened = OpenByType(newFile);
  if (opened == nullptr) opened = OpenByType(oldSample);
  if (opened != nullptr) ReattachObjects(index, opened, 0);
  return opened;
}

}  // namespace rx
