/*
 * Copies an arrangement and the wave projects it plays from into another folder, then lets the
 * open arrangement continue from there. SaveCompleteVipCommand picks the folder and calls
 * CopyCompleteVip, again with a new choice whenever that returns -1. CopyCompleteVip first plans
 * target names and asks its questions, then saves RAM projects, copies and opens disk projects and
 * repoints the arrangement's objects track by track. Saving the arrangement is the turning point:
 * a failure up to then is rolled back in memory, and only afterwards are the undo history and the
 * old projects given up.
 */
#include "engine/periphery/project_copy.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/failure.h"
#include "engine/import/exporter.h"
#include "engine/import/loader.h"
#include "engine/periphery/folders.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/storage/storage_diskspace.h"

namespace rx::periphery {
namespace {

std::mutex g_chooserMutex;
FolderChooser g_chooser;

// A missing key reads as 0, so by default overwrite questions are asked and the flatten switch is
// off.
int Factors(const char* key) { return platform::GetProfileInt(platform::kProgramIni, "Factors", key, 0); }

// A path with '/' only, for comparing.
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string WithSlash(std::string path) {
  path = WithSlashes(std::move(path));
  // An empty path stays empty instead of turning into the root "/".
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// An empty result means the track has no data file of its own; callers use it as that test.
std::string SampleFile(const SampleInfo* s) {
  if (s == nullptr || !(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) return {};
  return s->si_Extension->sfi_Name;
}

bool SamePathIn(const std::vector<std::string>& paths, const std::string& path) {
  // Case and slash direction are ignored, so "A\b.wav" matches "a/B.WAV". Names differing only in
  // case therefore count as taken on every file system.
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& p) { return strcasecmp(WithSlashes(p).c_str(), WithSlashes(path).c_str()) == 0; });
}

bool IsRamWave(const ProjektInfo* w) { return (w->pi_FileFlags & kStorageMask) == kSiRam; }


std::string VipPath(const ProjektInfo* arrangement, const std::string& folder) {
  return WithSlash(folder) + arrangement->pi_Name;
}

// The user ticked "don't ask again" on an overwrite question.
void RememberNoOverwriteQuestion() {
  // The bit is added to the value just read, so the other switches survive: 0x4 becomes 0x5.
  platform::WriteProfileInt(platform::kProgramIni, "Factors", "Flags3", Factors("Flags3") | kFlags3NoOverwriteQuestion);
}

bool AskTwo(const std::string& text, const char* ok, const char* cancel, bool checkBox, bool* checked) {
  platform::RequesterRequest q;
  q.buttons = 2;
  q.text = text;
  q.captions = {ok, cancel};
  q.showAgainBox = checkBox;
  q.flags = checkBox ? 0x1 : 0;
  const int answer = platform::GetUserBridge().Requester(q);
  if (checked != nullptr) *checked = q.showAgainChecked;
  // Only the first button, answer 0, means yes; any other answer counts as a refusal.
  return answer == 0;
}

// Objects of the live arrangement play from `to` instead of `from`, track by
// track.
void RepointObjects(ProjektInfo* arrangement, ProjektInfo* from, ProjektInfo* to) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      if (e->ple_Kind != kEntryObject || e->ple_PI != from) continue;
      // Tracks are matched by position, counted from 0: an object on the third track of `from`
      // looks up index 2 in `to`.
      int index = 0;
      for (SampleInfo* s = ListFirstAs<SampleInfo>(&from->pi_Samples); s && s != e->ple_SI; s = ListNextAs(s)) ++index;
      SampleInfo* replacement = GetTrack(to, index);
      // An object without a counterpart keeps playing from `from`, so that project must not be
      // closed just because a copy exists.
      if (replacement == nullptr) continue;
      // The lock moves with the object, and the old track has to be released while ple_SI still
      // points to it.
      UnLockSample(e->ple_SI);
      LockSample(replacement);
      e->ple_SI = replacement;
      e->ple_PI = to;
    }
  }
}

struct WaveCopy {
  ProjektInfo* source = nullptr;
  std::string target;           // the path of the copy's data file
  ProjektInfo* copy = nullptr;  // the copy, once open
};

// A RAM wave project saved into the new folder under `target`.
struct RamMove {
  ProjektInfo* wave = nullptr;
  std::string target;
  // Saving needs the new folder and name in the project itself, so the old ones are kept here for
  // rollBack.
  std::string oldFolder, oldName;
};

}  // namespace

void SetCopyFolderChooser(FolderChooser chooser) {
  std::lock_guard<std::mutex> lock(g_chooserMutex);
  g_chooser = std::move(chooser);
}

ProjektInfo* CopyWaveProjektAsWave(ProjektInfo* wave, const std::string& path) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave || path.empty()) return nullptr;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples); s; s = ListNextAs(s)) {
    if (SampleFile(s) == path) return nullptr;  // never over a file the source plays from
  }
  WriteAllPagesForProjekt(wave);
  ProcessRunFlag.store(1);
  // The file is written under a name of its own and renamed over `path`
  // only when whole: a failed copy leaves what was at `path` as it was.
  if (SaveProjektToFile(path, wave) != 1) return nullptr;
  std::string opened = path;
  ProjektInfo* copy = LoadHDProjekt(opened, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
  // Getting the source itself back counts as failure, because the caller is promised a second,
  // separate project.
  if (copy == nullptr || copy == wave) return nullptr;
  return copy;
}

int64_t EstimateVipCopySize(const ProjektInfo* arrangement) {
  int64_t bytes = 0;
  if (arrangement == nullptr) return 0;
  for (const ProjektInfo* w : WavesUsedByVip(arrangement)) {
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples); s; s = ListNextAs(s)) {
      const std::string file = SampleFile(s);
      const int64_t size = file.empty() ? -1 : platform::FileSize(file);
      // Without a readable file the size comes from memory: si_Size 1000 with si_Width 2 adds 2000
      // bytes, and a width of 0 counts as 1.
      bytes += size >= 0 ? size : s->si_Size * std::max(1, s->si_Width);
    }
  }
  const int64_t own = platform::FileSize(VipPath(arrangement, arrangement->pi_Folder));
  return bytes + (own > 0 ? own : 0);
}

std::string GetCopyTargetFolder(const ProjektInfo* arrangement, const ProjektInfo* wave,
                                const std::string& newFolder) {
  // Reads the flatten switch from the settings for the overload that works on plain strings.
  // Neither project may be null.
  return GetCopyTargetFolder(std::string(arrangement->pi_Folder), std::string(wave->pi_Folder), newFolder,
                             (Factors("Flags6") & kFlags6FlattenCopy) != 0);
}

int CopyCompleteVip(ProjektInfo* arrangement, const std::string& givenFolder) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  const std::string folder = WithSlash(givenFolder);
  const std::vector<ProjektInfo*> waves = WavesUsedByVip(arrangement);

  // Disk space.
  const int64_t needed = EstimateVipCopySize(arrangement);
  const int64_t free = GetDiskFreeBytes(folder);
  // A negative value means the free space is unknown and is handled below. Otherwise 1000 bytes
  // are kept in reserve: with 5000 needed, 5999 free raises the warning and 6000 passes.
  if (free >= 0 && free < needed + 1000) {
    const std::string text = "Warning !\nDrive '" + folder + "' has \n" + FormatGroupedNumber64(free) +
                             " free, but the new project \nrequires " + FormatGroupedNumber64(needed) + " !";
    return AskTwo(text, "Other &Directory", "Cancel", false, nullptr) ? -1 : 0;
  }
  if (free < 0) {
    const std::string text = "Warning !\nThe free disk space on drive '" + folder +
                             "' cannot be determined, your project needs\n" + FormatGroupedNumber64(needed) +
                             " space on disk !";
    if (!AskTwo(text, "Continue", "Cancel", false, nullptr)) return 0;
  }

  // Which wave projects move, and where to.
  std::vector<WaveCopy> copies;
  std::vector<ProjektInfo*> rams;
  std::vector<RamMove> ramMoves;
  std::vector<std::string> taken;
  std::vector<std::string> sourceFiles;
  // The list has to be complete before the first target is chosen, or a copy could be given the
  // path of a source that comes later in the loop.
  for (const ProjektInfo* w : waves) {
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples); s; s = ListNextAs(s)) {
      if (const std::string file = SampleFile(s); !file.empty()) sourceFiles.push_back(file);
    }
  }
  for (ProjektInfo* w : waves) {
    // RAM projects wait for the second loop, whose name test compares each one with the full list
    // of the others.
    if (IsRamWave(w)) {
      rams.push_back(w);
      continue;
    }
    const std::string target = GetCopyTargetFolder(arrangement, w, folder);
    // A wave project already in its target folder is not copied; the arrangement goes on playing
    // from it.
    if (CompareFolderPaths(target, w->pi_Folder) == 0) continue;
    if (w->pi_Mode != 1 || SampleFile(ListFirstAs<SampleInfo>(&w->pi_Samples)).empty()) {
      // Only projects kept in one audio file are copied as such.
      ShowMessageText((std::string("The project\n") + w->pi_Name + "\ncannot be copied!").c_str(), 0x30);
      return 0;
    }
    WaveCopy c;
    c.source = w;
    c.target = target + GetPathFileName(SampleFile(ListFirstAs<SampleInfo>(&w->pi_Samples)));
    // A name that another copy of this run took, or the file of another
    // source the arrangement plays from, counts on: no copy may replace it.
    MakeCopyNameUnique(c.target, [&](const std::string& p) { return SamePathIn(taken, p) || SamePathIn(sourceFiles, p); });
    if (c.target.empty()) {
      ShowMessageText("No free file name was found for the copy!", 0x30);
      return 0;
    }
    // Two sources called "a.wav" in different folders would otherwise share one target; the second
    // now finds the name taken. A foreign file already on disk does not count as taken here, as
    // the overwrite question below deals with it.
    taken.push_back(c.target);
    copies.push_back(c);
  }
  // A RAM project is saved under its own name; two of one name, or a file
  // already there that is not its own, would lose one of them.
  for (ProjektInfo* w : rams) {
    RamMove m{w, WithSlash(GetCopyTargetFolder(arrangement, w, folder)) + w->pi_Name, w->pi_Folder, w->pi_Name};
    const std::string own = WithSlash(w->pi_Folder) + w->pi_Name;
    MakeCopyNameUnique(m.target, [&](const std::string& p) {
      if (SamePathIn(taken, p) || SamePathIn(sourceFiles, p)) return true;
      for (const ProjektInfo* other : rams) {
        if (other != w && SamePathIn({WithSlash(other->pi_Folder) + other->pi_Name}, p)) return true;
      }
      // No overwrite question covers RAM projects, so a foreign file on disk makes the name taken.
      // The project's own file is exempt, which lets it keep its name when the folder does not
      // change.
      return !SamePathIn({own}, p) && platform::FileExists(p);
    });
    if (m.target.empty()) {
      ShowMessageText("No free file name was found for the copy!", 0x30);
      return 0;
    }
    taken.push_back(m.target);
    ramMoves.push_back(std::move(m));
  }

  // Overwrite questions.
  const bool askOverwrite = !(Factors("Flags3") & kFlags3NoOverwriteQuestion);
  if (askOverwrite) {
    std::string list;
    int listed = 0;
    for (const WaveCopy& c : copies) {
      if (!platform::FileExists(c.target)) continue;
      // The first three names are listed and the fourth becomes "..."; later ones are only
      // counted.
      if (listed < 3) list += c.target + "\n";
      if (listed == 3) list += "...\n";
      ++listed;
    }
    if (!list.empty()) {
      bool dontAsk = false;
      if (!AskTwo("Following files already exist:\n" + list + "Would you like to overwrite them?", "Overwrite",
                  "Cancel", true, &dontAsk)) {
        return 0;
      }
      if (dontAsk) RememberNoOverwriteQuestion();
    }
  }
  const std::string newVip = VipPath(arrangement, folder);
  // The setting is read again rather than taken from askOverwrite, so a tick in the question above
  // also skips this one.
  if (platform::FileExists(newVip) && (Factors("Flags3") & kFlags3NoOverwriteQuestion) == 0) {
    bool dontAsk = false;
    if (!AskTwo(AlreadyExistsText(newVip), OverwriteCaption().c_str(), CancelCaption().c_str(), true, &dontAsk)) {
      return 0;
    }
    if (dontAsk) RememberNoOverwriteQuestion();
  }
  // This is the last exit that needs no rollBack, since the open projects are still unchanged.
  if (!CreateDirectoryPath(folder)) return 0;

  // From here on a failure undoes what was changed in the open projects.
  const std::string oldFolder = arrangement->pi_Folder;
  // Holds pointers into ramMoves, which must therefore not grow any more.
  std::vector<const RamMove*> movedRams;
  auto rollBack = [&]() {
    for (WaveCopy& c : copies) {
      if (c.copy == nullptr) continue;
      // Objects go back to the source before the copy is closed, or they would point into a closed
      // project. Files already written stay on disk.
      RepointObjects(arrangement, c.copy, c.source);
      CloseProjekt(c.copy, 0);
      c.copy = nullptr;
    }
    for (const RamMove* m : movedRams) {
      std::snprintf(m->wave->pi_Folder, sizeof m->wave->pi_Folder, "%s", m->oldFolder.c_str());
      std::snprintf(m->wave->pi_Name, sizeof m->wave->pi_Name, "%s", m->oldName.c_str());
    }
    std::snprintf(arrangement->pi_Folder, sizeof arrangement->pi_Folder, "%s", oldFolder.c_str());
  };

  // RAM wave projects are saved into the new folder.
  for (const RamMove& m : ramMoves) {
    ProjektInfo* w = m.wave;
    const size_t slash = m.target.rfind('/');
    // Recorded before the fields are overwritten, so a failed save of this very project is undone
    // too.
    movedRams.push_back(&m);
    std::snprintf(w->pi_Folder, sizeof w->pi_Folder, "%s", m.target.substr(0, slash + 1).c_str());
    std::snprintf(w->pi_Name, sizeof w->pi_Name, "%s", m.target.substr(slash + 1).c_str());
    const auto& save = GetShellHooks().saveProjekt;
    if (!save || save(w) == 0) {
      rollBack();
      return 0;
    }
  }

  // Hard-disk wave projects: copy the file, open the copy, play from it.
  ProcessRunFlag.store(1);
  for (WaveCopy& c : copies) {
    // A cancel is noticed between files only, not during the copying of one.
    if (ProcessRunFlag.load() == 0) {
      rollBack();
      return 0;
    }
    // The copy is made from the file on disk, so pages still held in the cache have to be written
    // first.
    WriteAllPagesForProjekt(c.source);
    const std::string from = SampleFile(ListFirstAs<SampleInfo>(&c.source->pi_Samples));
    if (platform::CopyFile(from, c.target, true) != platform::FileResult::kOk) {
      ShowMessageText(("The file\n" + c.target + "\ncannot be written!").c_str(), 0x10);
      rollBack();
      return 0;
    }
    std::string path = c.target;
    c.copy = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    if (c.copy == nullptr || c.copy == c.source) {
      // Cleared before rolling back, because the loader may have returned the source, and rollBack
      // would close it as if it were the copy.
      c.copy = nullptr;
      rollBack();
      return 0;
    }
    c.copy->pi_StateFlags &= ~0x200000u;
    RepointObjects(arrangement, c.source, c.copy);
  }

  // The arrangement moves; its own record folder moves along when it lay in
  // the old folder.
  const bool ownRecord = HasOwnRecordFolder(arrangement);
  const std::string oldRecord = ownRecord ? GetDefaultFolder(kFolderKindRecord, arrangement) : std::string();
  std::snprintf(arrangement->pi_Folder, sizeof arrangement->pi_Folder, "%s", folder.c_str());
  const std::string oldSlash = WithSlash(oldFolder);
  // A record folder outside the old folder matches neither case and stays where it is.
  if (ownRecord && CompareFolderPaths(oldRecord, oldFolder) == 0) {
    SetDefaultFolder(kFolderKindRecord, arrangement, folder);
  } else if (ownRecord && oldRecord.size() > oldSlash.size() &&
             CompareFolderPaths(oldRecord.substr(0, oldSlash.size()), oldFolder) == 0) {
    // With old folder "C:/Old/" and new folder "C:/New/", a record folder "C:/Old/Rec/" becomes
    // "C:/New/Rec/". A neighbour such as "C:/Old2/" fails the test above, as its first seven
    // characters are "C:/Old2".
    SetDefaultFolder(kFolderKindRecord, arrangement, folder + oldRecord.substr(oldSlash.size()));
  }
  const auto& save = GetShellHooks().saveProjekt;
  if (!save || save(arrangement) == 0) {
    // rollBack does not know about the record folder, so it is put back here.
    if (ownRecord) SetDefaultFolder(kFolderKindRecord, arrangement, oldRecord);
    rollBack();
    return 0;
  }

  // The copy stands: only now is the old history given up (its snapshots
  // play from the old wave projects), and the old projects are closed.
  DeleteAllUndoSnapshots(arrangement);
  arrangement->pi_ChangeCount = 0;
  for (WaveCopy& c : copies) {
    // A source that some arrangement still plays from, perhaps through an object that found no
    // matching track, stays open.
    if (FindVipUsingWave(c.source) == nullptr) CloseProjekt(c.source, 0);
  }
  std::string oldAsc = WithSlash(oldFolder) + arrangement->pi_Name, newAsc = newVip;
  SetExtensionASC(oldAsc, true);
  SetExtensionASC(newAsc, true);
  // The companion file is optional and its copy result is ignored, because the arrangement is
  // already saved and the copy counts as done.
  if (platform::FileExists(oldAsc)) (void)platform::CopyFile(oldAsc, newAsc, true);
  ActivateProjektWindow(arrangement, 0);
  return 1;
}

int SaveCompleteVipCommand(ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  // Playback ends first, since the copy swaps tracks under the arrangement's objects and closes
  // wave projects.
  StopPlayback(17);
  FolderChooser chooser;
  {
    std::lock_guard<std::mutex> lock(g_chooserMutex);
    // The chooser is copied so that the lock is not held while the user decides.
    chooser = g_chooser;
  }
  const std::string title = "Memory complete VIP for...";
  for (;;) {
    const std::string start = WithSlash(GetDefaultFolder(kFolderKindCompleteCopy, nullptr));
    std::string chosen;
    bool ok = false;
    if (chooser) {
      ok = chooser(title, start, &chosen);
    } else {
      platform::FileDialogRequest d;
      d.save = true;
      d.title = title;
      d.initialFolder = start;
      ok = platform::GetUserBridge().FileDialog(d) && !d.paths.empty();
      if (ok) chosen = d.paths.front();
    }
    if (!ok || chosen.empty()) return 0;
    chosen = WithSlash(chosen);
    // Stored before the folder is checked, so another round, or the next use of the command,
    // starts from this choice even if the copy does not happen.
    SetDefaultFolder(kFolderKindCompleteCopy, nullptr, chosen);
    if (!platform::FolderExists(chosen)) {
      // The path ends in '/', which is cut off to look for a plain file of that name: "C:/New/" is
      // tested as "C:/New". Such a file ends the command without a message.
      if (platform::FileExists(chosen.substr(0, chosen.size() - 1))) return 0;
      if (!AskTwo("The index \n" + chosen + " \ndoes not exist! \nShall it be created now?", "Creating Index",
                  "Cancel", false, nullptr)) {
        return 0;
      }
      if (!CreateDirectoryPath(chosen)) {
        ShowMessageText(("The Index\n" + chosen + "\ncan not be created !").c_str(), 0x30);
        return 0;
      }
    }
    const int result = CopyCompleteVip(arrangement, chosen);
    // Only -1, the wish for another directory, repeats the loop; success and failure both leave
    // it.
    if (result != -1) return result;
  }
}

}  // namespace rx::periphery
