/*
 * Points arrangement objects at another wave project, either directly from one open project to
 * another or by way of the missing-file list. In the second way DetachObjectsFromWave parks the
 * objects under an index counted from 1, the project can be closed and its files moved, and
 * ReattachObjects picks up the objects with that index. An attached object holds a lock on its
 * track, so each change of track moves the lock along. ChangeObjectWave is the command on top: it
 * asks the user and chooses between relinking, replacing the file and copying it. Undo steps have
 * to begin before the first object changes.
 */
#include "engine/edit/relink.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/object_walk.h"
#include "engine/edit/project_size.h"
#include "engine/import/loader.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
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

// Index counts from 0; nullptr when the project has fewer tracks. With TrackIndexOf it finds the
// track at the same place in another project.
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

// Begins a step for every arrangement, or just for `only`. Callers do this before touching an
// object, so a false result lets them leave with nothing relinked.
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
  // A hook that is set replaces the loader entirely, including when it returns nullptr.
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

// Shifts all source positions by the same amount, so the object plays a stretch of equal length
// from another place: 1000 to 5000 with delta -200 becomes 800 to 4800. Loop points move only for
// a looped object (flag 0x40). The sample positions and fade anchors are brought up to date last,
// after the positions have moved.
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

// Returns the number of objects moved; 0 also stands for a declined question, a failed undo begin
// or a source project that is not in use.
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
        // An object keeps its track number: one on the second track of `from` goes to the second
        // track of `to`. If `to` has no such track the object stays as it was, and one message
        // after the loops reports it.
        const int k = TrackIndexOf(from, o->ple_SI);
        SampleInfo* target = k >= 0 ? TrackAt(to, k) : nullptr;
        if (target == nullptr) {
          trouble = true;
          continue;
        }
        // The old track is released while ple_SI still points at it; after the assignment below
        // its lock could no longer be given back.
        UnLockSample(o->ple_SI);
        o->ple_PI = to;
        o->ple_SI = target;
        LockSample(target);
        MoveObjectSource(o, offset);
        // These bounds stop at 0: an original start of 300 with offset -500 becomes 0.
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

// With three entries, indexes 1 to 3 give entries 0 to 2; 0 and 4 give nullptr.
const std::string* MissingFileOfIndex(int32_t savedIndex) {
  const auto& entries = projectfile::GetMissingFileList().Entries();
  if (savedIndex < 1 || savedIndex > static_cast<int32_t>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(savedIndex - 1)].storedPath;
}

std::string GetObjectFileName(const PlayListEntry* object) {
  if (object == nullptr) return {};
  // An attached object takes the sample file of its project's first track, or the project file's
  // name if that is empty. A detached one takes the stored path of its missing-file entry, and an
  // object with neither gives an empty string.
  if (object->ple_PI != nullptr) {
    std::string name = SampleFileOf(ListFirstAs<SampleInfo>(&object->ple_PI->pi_Samples));
    return name.empty() ? GetProjektFileName(object->ple_PI) : name;
  }
  const std::string* missing = MissingFileOfIndex(object->ple_MissingIndex);
  return missing != nullptr ? *missing : std::string();
}

// Returns the index to hand to ReattachObjects, or 0 when no object used the project; in that case
// the missing-file list is left alone.
int32_t DetachObjectsFromWave(ProjektInfo* project) {
  if (project == nullptr) return 0;
  int32_t index = 0;
  std::vector<ProjektInfo*> changed;
  ForEachArrangementObject(true, [&](ProjektInfo* v, PlayListEntry* o, bool) {
    if (o->ple_PI != project) return;
    // The name is taken from the first object found, while it is still attached; all later objects
    // share the index.
    if (index == 0) {
      const std::string name = GetObjectFileName(o);
      auto& list = projectfile::GetMissingFileList();
      list.Add(name, -1);
      const auto& entries = list.Entries();
      for (size_t i = 0; i < entries.size(); ++i) {
        // The index is found by name, not assumed to be the last entry. Without a break, the last
        // of several equal names wins.
        if (entries[i].storedPath == name) index = static_cast<int32_t>(i) + 1;
      }
    }
    UnLockSample(o->ple_SI);
    o->ple_PI = nullptr;
    o->ple_SI = nullptr;
    o->ple_MissingIndex = index;
    // Comparing with the last entry is enough to list an arrangement once as long as the walk
    // finishes one arrangement before the next.
    if (changed.empty() || changed.back() != v) changed.push_back(v);
  });
  for (ProjektInfo* v : changed) MarkUndoSnapshotsChanged(v);
  return index;
}

// All objects go to the first track of `to`, as a detached object no longer knows its track. Index
// 0, which DetachObjectsFromWave returns for no objects, does nothing.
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
    // Cleared so that a later call with the same index does not take this object for a detached
    // one.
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
  // Detaching comes first: it gives back the objects' own locks, so the in-use test below answers
  // for other users.
  const int32_t index = DetachObjectsFromWave(project);
  if (IsSampleInUse(project)) {
    // Someone else still plays the old files: they stay, the objects follow
    // a copy under the new name.
    ProjektInfo* copy = SaveProjectAsHD(project, newFile, 1, 0, 0, 0);
    if (copy != nullptr) {
      ReattachObjects(index, copy, 0);
      CloseProjekt(project, 0);
    } else {
      // The copy failed, so the objects return to the project they came from.
      ReattachObjects(index, project, 0);
    }
    return copy;
  }
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // Everything needed from the project is copied out here, because it is closed before the files
  // are moved.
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
        // A gap within the known part count is skipped, and the first missing number past it ends
        // the search. With 3 parts and part 2 absent, 1 and 3 are moved, then 4 is tried.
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
  // The file is opened again even after a failed move, first by its new name and then by the old
  // one. If neither opens, the objects stay detached under their index.
  ProjektInfo* opened = OpenByType(newFile);
  if (opened == nullptr) opened = OpenByType(oldSample);
  if (opened != nullptr) ReattachObjects(index, opened, 0);
  return opened;
}

namespace {

bool SameSource(const PlayListEntry* a, const PlayListEntry* b) {
  // Two attached objects match by project, two detached ones by missing-file index. An attached
  // and a detached one never match, since just one of the pointers is null.
  if (a->ple_PI != nullptr || b->ple_PI != nullptr) return a->ple_PI == b->ple_PI;
  return a->ple_MissingIndex == b->ple_MissingIndex;
}

// The source end an object reaches (the loop end for a looped one), in
// source frames.
int64_t SourceReach(const PlayListEntry* o) {
  // A stretch of practically zero counts as 1. An end of 48000 with stretch 0.5 reaches source
  // frame 24000.
  const double speed = o->ple_Stretch > 1e-6f ? o->ple_Stretch : 1.0;
  const int64_t end = (o->ple_Flags & 0x40) ? std::max(o->ple_SourceEnd, o->ple_LoopEnd) : o->ple_SourceEnd;
  return static_cast<int64_t>(end * speed);
}

// A detached object holds no lock, so only an attached one is released. The source positions stay
// unchanged, which is why callers compare SourceReach with the new length first.
void RelinkOne(PlayListEntry* o, ProjektInfo* to) {
  if (o->ple_PI != nullptr) UnLockSample(o->ple_SI);
  o->ple_PI = to;
  o->ple_SI = ListFirstAs<SampleInfo>(&to->pi_Samples);
  o->ple_MissingIndex = 0;
  LockSample(o->ple_SI);
  o->ple_Changed = 1;
}

bool AskTooShort() { return TwoReqTexts(kTooShortText, "Continue", "Cancel", nullptr, 0) == 1; }

std::string Formatted(const char* format, const std::string& name) {
  char text[1200];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

}  // namespace

// If newFile opens as a different project, objects are relinked to it. If it does not open and a
// project is given, that project's file is replaced or copied under the new name. Returns 1 when a
// change was carried out and 0 for cancel or failure, though the relinking of all objects returns
// 1 without looking at the number moved.
int ChangeObjectWave(ProjektInfo* project, int32_t savedIndex, const std::string& newFile, ProjektInfo* arrangement,
                     PlayListEntry* object) {
  if (newFile.empty() || SysBase == nullptr) return 0;
  std::string oldName;
  if (project != nullptr) {
    oldName = SampleFileOf(ListFirstAs<SampleInfo>(&project->pi_Samples));
  } else if (const std::string* missing = MissingFileOfIndex(savedIndex)) {
    oldName = *missing;
  }
  int result = 0;
  ProjektInfo* opened = FileExists(newFile) ? OpenByType(newFile) : nullptr;
  if (opened != nullptr && opened != project) {
    int answer = 6;  // every object
    bool asked = false;
    if (object != nullptr && arrangement != nullptr) {
      int users = 0;
      objectwalk::ForEachObjectOf(arrangement, false, [&](ProjektInfo*, PlayListEntry* o, bool) {
        if (SameSource(o, object)) ++users;
      });
      // An object that is the only user of its source in this arrangement is changed without
      // asking which objects are meant; from two users on the user chooses.
      answer = 1;
      if (users >= 2) {
        const std::string text = Formatted(LoadResString(kManyUsersTextId, kManyUsersText), oldName);
        answer = FourReqTexts(text.c_str(), kThisObjectCaption, kSelectedObjectsCaption, kAllObjectsCaption, "Cancel",
                              0);
        asked = true;
        // 1 is this object, 5 the selected ones, 6 all of them; every other answer cancels.
        if (answer != 1 && answer != 5 && answer != 6) return 0;
      }
    }
    if (answer == 1 || answer == 5) {
      std::vector<PlayListEntry*> targets;
      if (answer == 1) {
        targets.push_back(object);
      } else {
        objectwalk::ForEachObjectOf(arrangement, false, [&](ProjektInfo*, PlayListEntry* o, bool) {
          if (o->ple_Flags & 0x1) targets.push_back(o);
        });
      }
      bool tooLong = false;
      // A single object reaching past the end of the new wave is enough for the warning, which
      // then takes the place of the plain confirmation.
      for (const PlayListEntry* o : targets) tooLong = tooLong || SourceReach(o) > opened->pi_Length;
      if (tooLong) {
        if (!AskTooShort()) return 0;
      } else if (!asked) {
        const std::string text = Formatted(LoadResString(kChangeWaveTextId, kChangeWaveText), newFile);
        if (TwoReqTexts(text.c_str(), "Change", "Cancel", nullptr, 0) != 1) return 0;
      }
      ArrangementEditStep step;
      // Begun before the first RelinkOne; if it fails, no object has been touched.
      if (!step.Begin(arrangement)) return 0;
      for (PlayListEntry* o : targets) RelinkOne(o, opened);
      ++arrangement->pi_ChangeCount;
      step.Commit({kRelinkUndoTextId, kRelinkUndoText});
      RedrawVipsUsingProjekt(opened, 0);
      result = 1;
    } else {
      bool tooLong = false;
      ForEachArrangementObject(false, [&](ProjektInfo*, PlayListEntry* o, bool) {
        const bool uses = project != nullptr ? o->ple_PI == project
                                             : (o->ple_PI == nullptr && o->ple_MissingIndex == savedIndex);
        tooLong = tooLong || (uses && SourceReach(o) > opened->pi_Length);
      });
      if (tooLong) {
        if (!AskTooShort()) return 0;
        asked = true;
      }
      if (project != nullptr) {
        // MoveObjectsBetweenWaves asks its own question unless the user has already answered one
        // here. Offset 0 keeps the source positions, and a null arrangement means all of them.
        MoveObjectsBetweenWaves(project, opened, 0, asked ? 0 : 1, 1, arrangement);
        // The old project stays open as long as anything still uses it, such as objects of another
        // arrangement.
        if (!IsSampleInUse(project)) CloseProjekt(project, 0);
      } else {
        ReattachObjects(savedIndex, opened, 1);
      }
      result = 1;
    }
  } else if (opened == nullptr && project != nullptr) {
    uint32_t options = static_cast<uint32_t>(GetProgramDefaults().objectReplaceFlags);
    const auto& dialog = GetRelinkHooks().changeWaveOptions;
    // Without a dialog hook the program's default options apply; with one, any answer but 1
    // cancels.
    if (dialog && dialog(oldName, newFile, object != nullptr, &options) != 1) return 0;
    if (options & kChangeWaveReplaceFile) {
      result = ReplaceWaveFile(project, newFile) != nullptr;
    } else if (object == nullptr || (options & kChangeWaveAllObjects)) {
      ProjektInfo* copy = SaveProjectAsHD(project, newFile, 1, 0, 0, 1);
      if (copy != nullptr && copy != project) {
        CloseProjekt(project, 0);
        result = 1;
      }
    } else if (ProjektInfo* copy = SaveProjectAsHD(project, newFile, 1, 0, 0, 0); copy != nullptr && copy != project) {
      if (arrangement != nullptr) {
        ArrangementEditStep step;
        if (step.Begin(arrangement)) {
          RelinkOne(object, copy);
          ++arrangement->pi_ChangeCount;
          step.Commit({kRelinkUndoTextId, kRelinkUndoText});
          result = 1;
        }
      }
      // The copy serves this one object, so the original is closed only if nothing uses it any
      // more.
      if (!IsSampleInUse(project)) CloseProjekt(project, 0);
    }
  }
  if (arrangement != nullptr) NotifyProjektActivated(arrangement, 15);
  return result;
}

}  // namespace rx
