/*
 * Renames projects together with the files that belong to them, and regroups tracks: splitting,
 * joining, mixing down and doubling. A rename first collects old and new paths, then checks the
 * targets for conflicts, asking the user where a command allows overwriting, and then hands the
 * list to RenameFileFamily as one unit. Folder, name and sample records in memory change only
 * after that call reports kDone, so they keep matching the disk. Track operations move records
 * between the projects' sample lists, where pi_Mode is the track count that file naming and the
 * display ranges depend on, so those follow the list change.
 */
#include "engine/periphery/regroup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/rename.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_stereo.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/periph_tracks.h"
#include "engine/services/project_engine.h"
#include "engine/storage/progress.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx::periphery {
namespace {

// These patterns are filled by Format2 and need exactly two "%s": the first takes the old path,
// the second the path it was to become.
constexpr const char* kRenameConflict =
    "Error at renaming of a ZU-Veru Project. Cannot rename:\n%s in\n%s\nReason: The file already exists.";
constexpr const char* kRenameVipConflict =
    "Error at renaming of a ZU-Veru Project in the VIP. Cannot rename:\n%s in\n%s\nReason: file already exists.";
constexpr const char* kCannotErase =
    "Cannot re-name:\n%s in\n%s\nReason: file already exists and cannot be erased.";

// The second search starts behind the inserted text, at first + a.size(), so a path that itself
// contains "%s" is left alone. A pattern lacking one of the placeholders would make replace throw,
// because find then returns npos.
std::string Format2(const char* pattern, const std::string& a, const std::string& b) {
  std::string out = pattern;
  const size_t first = out.find("%s");
  out.replace(first, 2, a);
  const size_t second = out.find("%s", first + a.size());
  out.replace(second, 2, b);
  return out;
}

// The cut is at the last dot: "song.take2.HDP" gives "song.take2", and a name without a dot comes
// back whole. Pass a bare file name, since a dot in a folder name would be taken for the
// extension.
std::string Title(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the dot, so Title(name) + Ext(name) is the name again; without a dot the result is empty.
std::string Ext(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// An empty result means there is no file to rename or delete, and callers test for just that. It
// covers a null sample, so a track without an overview can pass its si_Peak straight in.
std::string SampleFile(const SampleInfo* s) {
  if (s == nullptr || !(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) return {};
  return s->si_Extension->sfi_Name;
}

// Decides whether a header file takes part: it is renamed with the project, saved after a split
// and deleted after a join only when this holds.
bool IsDiskWave(const ProjektInfo* p) { return p->pi_Kind == kProjektWave && (p->pi_FileFlags & kSiDisk); }

// The extension is set from the file flags, so the name may come with one, as from
// WaveRenameFiles, or as a bare title, as from NameTaken.
std::string HeaderPath(const std::string& folder, const std::string& name, uint32_t fileFlags) {
  std::string path = JoinPath(folder, name);
  SetProjektFileExtension(path, fileFlags);
  return path;
}

// One file of a track that is to follow a new name, with the sample whose
// recorded name changes with it.
struct TrackFile {
  // For an overview file this is the track's si_Peak sample, not the track itself, because that is
  // the record holding the file's name. The pointer is borrowed from the project.
  SampleInfo* sample;
  // Both may be equal; such an entry is passed over when conflicts are checked and when the
  // records are updated.
  std::string from, to;
};

// Appends up to two entries, one for the data file and one for the overview, and none for a track
// without files. Here p supplies the naming flags and extension and need not own the track: a join
// names the dropped project's tracks by the target's rules. The index counts from 0, and count is
// the number of tracks the project will have, which can differ from what it has now.
void AddTrackFiles(const ProjektInfo* p, SampleInfo* track, const std::string& folder, const std::string& title,
                   int index, int count, std::vector<TrackFile>* out) {
  const std::string data = SampleFile(track);
  if (!data.empty()) {
    out->push_back({track, data,
                     MakeSampleFileName(folder, title, index, p->pi_FileFlags, count, p->pi_SampleExt, "")});
  }
  const std::string peak = SampleFile(track->si_Peak);
  if (!peak.empty()) out->push_back({track->si_Peak, peak, MakePeakFileName(folder, title, index, p->pi_FileFlags)});
}

// Renames the files and points the samples at their new names; the data
// is written out first so that nothing cached is lost.
RenameOutcome MoveTrackFiles(ProjektInfo* p, const std::vector<TrackFile>& files, std::vector<RenamePair> extra,
                             bool overwrite) {
  std::vector<RenamePair> pairs;
  for (const TrackFile& f : files) pairs.emplace_back(f.from, f.to);
  pairs.insert(pairs.end(), extra.begin(), extra.end());
  // Without a project the caller has to write the pages out itself, as RenameTrackFileToPath does.
  if (p != nullptr) WriteAllPagesForProjekt(p);
  const RenameOutcome r = RenameFileFamily(pairs, overwrite);
  // Leaving here keeps the old names in all sample records, so they still point at the files that
  // were not renamed.
  if (r.result != RenameResult::kDone) return r;
  for (const TrackFile& f : files) {
    if (f.from == f.to || f.sample->si_Extension == nullptr) continue;
    // The new name has to be in the record before the reopen, which is given nothing but the
    // sample. snprintf cuts a name that is too long for the field and always ends it with a zero.
    std::snprintf(f.sample->si_Extension->sfi_Name, sizeof f.sample->si_Extension->sfi_Name, "%s", f.to.c_str());
    ReOpenSampleFile(f.sample);
  }
  return r;
}

// The files of a wave project renamed to folder + name: every track's data
// and overview file, the header and the ".ASC" companion.
void WaveRenameFiles(const ProjektInfo* p, const std::string& newFolder, const std::string& newName,
                     std::vector<TrackFile>* files, std::vector<RenamePair>* extra) {
  // Track files get their own index and extension, so only the title of the new name goes into
  // them.
  const std::string title = Title(newName);
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    // The index follows the list order, so a track's file name depends on its place in the list
    // and on the track count.
    AddTrackFiles(p, t, newFolder, title, index++, p->pi_Mode, files);
  }
  if (IsDiskWave(p)) {
    // Header and companion have no sample whose record would need the new name, so they travel as
    // plain pairs.
    extra->emplace_back(HeaderPath(p->pi_Folder, p->pi_Name, p->pi_FileFlags),
                        HeaderPath(newFolder, newName, p->pi_FileFlags));
    std::string oldAsc = JoinPath(p->pi_Folder, p->pi_Name), newAsc = JoinPath(newFolder, newName);
    SetExtensionASC(oldAsc, true);
    SetExtensionASC(newAsc, true);
    extra->emplace_back(oldAsc, newAsc);
  }
}

// A bare name such as "take2.HDP" stays in the project's present folder. The name can still come
// back empty when the path holds only a folder.
void SplitFolderName(const ProjektInfo* p, const std::string& newPath, std::string* folder, std::string* name) {
  SplitPathFolderAndFile(newPath, folder, name);
  if (folder->empty()) *folder = p->pi_Folder;
}

// 1 when no file of the list is in the way; else the first conflict.
int CheckTargets(const std::vector<RenamePair>& pairs, bool overwrite, std::string* outOld, std::string* outNew) {
  for (const RenamePair& f : pairs) {
    // A source that does not exist cannot conflict. The lists name companions such as the ".ASC"
    // or ".mcp" file without knowing whether they are there, and those must not block a rename.
    if (f.first == f.second || !platform::FileExists(f.first)) continue;
    if (CheckRenameTarget(f.first, f.second, overwrite) == 0) {
      // Callers that want only the answer pass null for both outputs. Otherwise they receive the
      // first conflicting pair in list order, for the message to the user.
      if (outOld != nullptr) *outOld = f.first;
      if (outNew != nullptr) *outNew = f.second;
      return 0;
    }
  }
  return 1;
}

std::vector<RenamePair> Pairs(const std::vector<TrackFile>& files, const std::vector<RenamePair>& extra) {
  std::vector<RenamePair> pairs;
  for (const TrackFile& f : files) pairs.emplace_back(f.from, f.to);
  pairs.insert(pairs.end(), extra.begin(), extra.end());
  return pairs;
}

// Checks without overwriting first and asks only on a conflict. After consent the check runs again
// with overwriting on, and a target that still cannot give way ends the command before the
// project's files are renamed.
int RenameWave(ProjektInfo* p, const std::string& newPath) {
  std::string oldName, newName;
  if (CheckProjektRenameTargets(p, newPath, false, &oldName, &newName) == 0) {
    platform::RequesterRequest q;
    q.buttons = 2;
    q.text = Format2(kRenameConflict, oldName, newName);
    q.captions = {"Overwrite", "Cancel"};
    // The answer is the index into captions: 0 is "Overwrite", and any other value counts as a
    // cancel.
    if (platform::GetUserBridge().Requester(q) != 0) return 0;
    if (CheckProjektRenameTargets(p, newPath, true, &oldName, &newName) == 0) {
      ShowMessageText(Format2(kCannotErase, oldName, newName).c_str(), 0x30);
      return 0;
    }
  }
  if (RenameProjektFiles(p, newPath) == 0) return 0;
  p->pi_ChangeCount += 1;
  return 1;
}

// The wave projects that follow an arrangement's new name, each with its
// new name.
struct Follower {
  // The wave keeps its own folder, so only a new name is recorded here.
  ProjektInfo* wave;
  std::string name;
};

// Three kinds of wave stay out: those flagged kSiReader, those for which DependentWaveName gives
// no name, and those whose name would not change. What is left really needs its files moved.
std::vector<Follower> DependentWaves(const ProjektInfo* a, const std::string& newName) {
  std::vector<Follower> out;
  for (ProjektInfo* w : WavesUsedByVip(a)) {
    if (w->pi_FileFlags & kSiReader) continue;
    const std::string renamed = DependentWaveName(w->pi_Name, a->pi_Name, newName);
    if (!renamed.empty() && renamed != w->pi_Name) out.push_back({w, renamed});
  }
  return out;
}

// Every file an arrangement's rename moves: its dependent waves' files,
// its ".mcp" companion and its own ".VIP" file, as one family, so that a
// rename failing part way puts every file back.
struct ArrangementFamily {
  std::vector<Follower> followers;
  // Runs parallel to followers: entry i holds the track files of followers[i]. The flat pairs list
  // below contains the same files but no longer knows which sample each belongs to.
  std::vector<std::vector<TrackFile>> followerFiles;
  std::vector<RenamePair> pairs;
};

// The order of the pairs matters: the waves' files come first, then the ".mcp" companion, then the
// arrangement's own file if asked for. With withOwn false the ".mcp" pair is therefore last, and
// RenameArrangementWaves relies on that when it drops the last pair.
ArrangementFamily ArrangementFiles(const ProjektInfo* a, const std::string& newFolder, const std::string& newName,
                                   bool withOwn) {
  ArrangementFamily f;
  f.followers = DependentWaves(a, newName);
  for (const Follower& w : f.followers) {
    std::vector<TrackFile> files;
    std::vector<RenamePair> extra;
    // The wave's present folder is passed on purpose: when an arrangement moves to another folder,
    // its waves take the new name but stay where they are.
    WaveRenameFiles(w.wave, w.wave->pi_Folder, w.name, &files, &extra);
    // The pairs are copied out of files here, before files itself is moved into followerFiles.
    const std::vector<RenamePair> pairs = Pairs(files, extra);
    f.pairs.insert(f.pairs.end(), pairs.begin(), pairs.end());
    f.followerFiles.push_back(std::move(files));
  }
  f.pairs.emplace_back(JoinPath(a->pi_Folder, Title(a->pi_Name) + ".mcp"), JoinPath(newFolder, Title(newName) + ".mcp"));
  if (withOwn) f.pairs.emplace_back(JoinPath(a->pi_Folder, a->pi_Name), JoinPath(newFolder, newName));
  return f;
}

// Changes only the record in memory, so call it once the files have moved. Text longer than a
// field is cut and still ends with a zero.
void SetProjektPlace(ProjektInfo* p, const std::string& folder, const std::string& name) {
  std::snprintf(p->pi_Folder, sizeof p->pi_Folder, "%s", folder.c_str());
  std::snprintf(p->pi_Name, sizeof p->pi_Name, "%s", name.c_str());
}

// Renames the whole family; the samples of the dependent waves follow
// their files. 0 (every file under its old name) when a rename failed.
int MoveArrangementFamily(const ArrangementFamily& f, bool overwrite) {
  // Cached data of all the waves goes to disk while the samples still carry the names of the
  // existing files.
  for (const Follower& w : f.followers) WriteAllPagesForProjekt(w.wave);
  if (RenameFileFamily(f.pairs, overwrite).result != RenameResult::kDone) return 0;
  for (size_t i = 0; i < f.followers.size(); ++i) {
    for (const TrackFile& t : f.followerFiles[i]) {
      if (t.from == t.to || t.sample->si_Extension == nullptr) continue;
      std::snprintf(t.sample->si_Extension->sfi_Name, sizeof t.sample->si_Extension->sfi_Name, "%s", t.to.c_str());
      ReOpenSampleFile(t.sample);
    }
    // The folder reaches the function as a temporary std::string, so snprintf does not read from
    // the buffer it is writing to.
    SetProjektPlace(f.followers[i].wave, f.followers[i].wave->pi_Folder, f.followers[i].name);
    f.followers[i].wave->pi_ChangeCount += 1;
  }
  return 1;
}

// The conflict question of an arrangement's rename; 1 when the targets are
// free (with overwrite when the user chose it).
int ResolveArrangementConflicts(const ArrangementFamily& f, const char* question, bool* overwrite) {
  std::string oldName, newName;
  *overwrite = false;
  if (CheckTargets(f.pairs, false, &oldName, &newName) != 0) return 1;
  platform::RequesterRequest q;
  q.buttons = 2;
  q.text = Format2(question, oldName, newName);
  q.captions = {"Overwrite", "Cancel"};
  if (platform::GetUserBridge().Requester(q) != 0) return 0;
  // Consent alone is not enough: a target may refuse to be replaced. The overwrite flag is set
  // only after this second check passes, so a caller never sees it true together with a 0.
  if (CheckTargets(f.pairs, true, &oldName, &newName) == 0) {
    ShowMessageText(Format2(kCannotErase, oldName, newName).c_str(), 0x30);
    return 0;
  }
  *overwrite = true;
  return 1;
}

// Asks up to two questions, one for the waves and the ".mcp" file and one for the arrangement's
// own file, because their wording differs. Both must be settled before anything moves. The own
// pair is then added to the family, so that one call renames everything or nothing.
int RenameArrangement(ProjektInfo* a, const std::string& newFolder, const std::string& newName) {
  ArrangementFamily f = ArrangementFiles(a, newFolder, newName, false);
  bool overwriteDependents = false, overwriteOwn = false;
  if (ResolveArrangementConflicts(f, kRenameVipConflict, &overwriteDependents) == 0) return 0;
  ArrangementFamily own;
  own.pairs.emplace_back(JoinPath(a->pi_Folder, a->pi_Name), JoinPath(newFolder, newName));
  if (ResolveArrangementConflicts(own, kRenameConflict, &overwriteOwn) == 0) return 0;
  f.pairs.insert(f.pairs.end(), own.pairs.begin(), own.pairs.end());
  // One flag covers the whole list. If only one question was answered with "Overwrite", the other
  // group had already been found free of conflicts.
  if (MoveArrangementFamily(f, overwriteDependents || overwriteOwn) == 0) return 0;
  SetProjektPlace(a, newFolder, newName);
  a->pi_ChangeCount += 1;
  return 1;
}

// Looks at the open projects as well as the disk, since an open project may have no header file
// there yet. The title comes without extension and is compared without regard to case, so
// "Song1.HDP" in the same folder blocks "song1". Without SysBase only the disk is asked.
bool NameTaken(const std::string& folder, const std::string& title, uint32_t fileFlags) {
  if (SysBase != nullptr) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
      if (strcasecmp(Title(p->pi_Name).c_str(), title.c_str()) == 0 && CompareFolderPaths(p->pi_Folder, folder) == 0) {
        return true;
      }
    }
  }
  return platform::FileExists(HeaderPath(folder, title, fileFlags));
}

// Moves a track record from one project to the end of another.
void MoveTrack(ProjektInfo* from, SampleInfo* track, ProjektInfo* to) {
  // pi_Mode is handed over by address as the count belonging to the list, so the track numbers of
  // both projects change with their lists. Code that needs the old count has to read it before
  // this.
  ListRemove(&track->node, &from->pi_Mode, kListIndexLists);
  ListAddTail(&to->pi_Samples, &track->node, &to->pi_Mode, kListIndexLists);
}

// Sets all three displays from 0 to the present track count. Call it after the list has changed: a
// project split down to one track gets 0 to 1, and a joined pair 0 to 2.
void ShowAllTracks(ProjektInfo* p) {
  for (int i = 0; i < 3; ++i) {
    p->pi_VisibleStartChannels[i] = 0;
    p->pi_VisibleEndChannels[i] = p->pi_Mode;
  }
}

void Refuse(const char* text) { ShowMessageText(text, 0x30); }

// An object of an open arrangement or of an undo snapshot plays from a track
// of the project (each holds a user of its sample): changing the track count
// would leave a snapshot's object on a freed or foreign track.
bool TrackCountLocked(const ProjektInfo* wave) { return IsSampleInUse(wave) != 0; }

}  // namespace

void ShowTrackCountLockedMessage() {
  Refuse("The number of tracks of this project cannot be changed\nwhile a virtual project uses it!");
}

// Builds its list through WaveRenameFiles, just as RenameProjektFiles does, so the check covers
// the same files the rename will move. A 0 can also mean a null project, one that is not a wave
// project or an empty name; outOld and outNew are then left untouched.
int CheckProjektRenameTargets(const ProjektInfo* project, const std::string& newPath, bool overwrite,
                              std::string* outOld, std::string* outNew) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return 0;
  std::string folder, name;
  SplitFolderName(project, newPath, &folder, &name);
  if (name.empty()) return 0;
  std::vector<TrackFile> files;
  std::vector<RenamePair> extra;
  WaveRenameFiles(project, folder, name, &files, &extra);
  return CheckTargets(Pairs(files, extra), overwrite, outOld, outNew);
}

// Checks the data and overview files of a single track. The track count is raised to at least 1
// because the project's list may still be empty when the name is formed.
int CheckTrackRenameTarget(const ProjektInfo* project, SampleInfo* track, int index, const std::string& newPath,
                           bool overwrite, std::string* outOld, std::string* outNew) {
  if (project == nullptr || track == nullptr) return 0;
  std::string folder, name;
  SplitFolderName(project, newPath, &folder, &name);
  if (name.empty()) return 0;
  std::vector<TrackFile> files;
  AddTrackFiles(project, track, folder, Title(name), index, std::max(1, project->pi_Mode), &files);
  return CheckTargets(Pairs(files, {}), overwrite, outOld, outNew);
}

// Runs with overwriting off, so conflicts have to be settled beforehand. The change count is left
// to the callers, which raise it once their whole operation has succeeded.
int RenameProjektFiles(ProjektInfo* wave, const std::string& newPath) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return 0;
  std::string folder, name;
  SplitFolderName(wave, newPath, &folder, &name);
  if (name.empty()) return 0;
  std::vector<TrackFile> files;
  std::vector<RenamePair> extra;
  WaveRenameFiles(wave, folder, name, &files, &extra);
  if (MoveTrackFiles(wave, files, extra, false).result != RenameResult::kDone) return 0;
  SetProjektPlace(wave, folder, name);
  return 1;
}

int RenameTrackFile(ProjektInfo* project, SampleInfo* track, int index, const std::string& newName, bool overview) {
  if (project == nullptr || track == nullptr) return 0;
  SampleInfo* file = overview ? track->si_Peak : track;
  const std::string from = SampleFile(file);
  // A track without such a file has nothing to rename, which counts as success.
  if (from.empty()) return 1;
  const std::string title = Title(newName);
  const std::string to =
      overview ? MakePeakFileName(project->pi_Folder, title, index, project->pi_FileFlags)
               : MakeSampleFileName(project->pi_Folder, title, index, project->pi_FileFlags,
                                    std::max(1, project->pi_Mode), project->pi_SampleExt, "");
  return MoveTrackFiles(project, {{file, from, to}}, {}, false).result == RenameResult::kDone ? 1 : 0;
}

// Works for a track without a project at hand: the naming flags come from the track itself and the
// track count from the caller.
int RenameTrackFileToPath(SampleInfo* track, int index, const std::string& newPath, bool overview, int trackCount) {
  if (track == nullptr || newPath.empty()) return 0;
  SampleInfo* file = overview ? track->si_Peak : track;
  const std::string from = SampleFile(file);
  if (from.empty()) return 1;
  const std::string to = overview ? MakePeakFileNameFromPath(newPath, index, track->si_Flags)
                                  : MakeMediaSampleFileName(newPath, index, track->si_Flags, std::max(1, trackCount));
  // MoveTrackFiles is called without a project and so skips its own write; the track's cached
  // pages must reach the disk here instead.
  WriteAllPagesForSI(nullptr, track, 0);
  return MoveTrackFiles(nullptr, {{file, from, to}}, {}, false).result == RenameResult::kDone ? 1 : 0;
}

namespace {

// One track with its files from `from` to the end of `to`, the files named
// after `to` with `index` of `count` tracks by the naming rules (flags and
// extension) of `naming`. False, with the track where it was, when a file
// could not be renamed.
bool MoveTrackWithFiles(ProjektInfo* from, SampleInfo* track, ProjektInfo* to, const ProjektInfo* naming, int index,
                        int count) {
  std::vector<TrackFile> files;
  AddTrackFiles(naming, track, to->pi_Folder, Title(to->pi_Name), index, count, &files);
  if (MoveTrackFiles(from, files, {}, false).result != RenameResult::kDone) return false;
  // The record changes lists only after its files carry their new names, so on failure the source
  // project is still complete.
  MoveTrack(from, track, to);
  return true;
}

}  // namespace

// Names the files by the target's rules. The caller gives index and final count, because during a
// series of moves the target's own count is still growing. Taking from the front and adding at the
// end keeps the tracks in order.
int MoveFirstTrackTo(ProjektInfo* from, ProjektInfo* to, int index, int trackCount) {
  if (from == nullptr || to == nullptr) return 0;
  SampleInfo* track = ListFirstAs<SampleInfo>(&from->pi_Samples);
  return track != nullptr && MoveTrackWithFiles(from, track, to, to, index, trackCount) ? 1 : 0;
}

// Names the files by the source's rules, with the target's track count as index. Moved into an
// empty project, the track becomes index 0 of 1, which is the name SplitStereoProjekt has checked
// beforehand.
int MoveLastTrackTo(ProjektInfo* from, ProjektInfo* to) {
  if (from == nullptr || to == nullptr) return 0;
  SampleInfo* track = ListLastAs<SampleInfo>(&from->pi_Samples);
  return track != nullptr && MoveTrackWithFiles(from, track, to, from, to->pi_Mode, to->pi_Mode + 1) ? 1 : 0;
}

// A moved track keeps its sample record, so ple_SI stays valid and only the project pointer ple_PI
// has to change. All open arrangements are walked, and the result is the number of arrangements
// touched, not of objects.
int RepointObjectsToSplit(const SampleInfo* movedTrack, ProjektInfo* made) {
  if (movedTrack == nullptr || made == nullptr || SysBase == nullptr) return 0;
  int changed = 0;
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    bool any = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind == kEntryObject && o->ple_SI == movedTrack && o->ple_PI != made) {
          o->ple_PI = made;
          any = true;
        }
      }
    }
    if (!any) continue;
    // The snapshots still name the old project for these objects.
    a->pi_ChangeCount += 1;
    DeleteOldUndoSnapshots(a, 0, kListIndexLists);
    ++changed;
  }
  return changed;
}

// Returns 1 when there is nothing to do: a null argument, a reader wave, or a name that does not
// follow the arrangement's. With rename false it only reports whether the targets are free.
int RenameDependentWave(ProjektInfo* wave, const ProjektInfo* arrangement, const std::string& newPath, bool rename) {
  if (wave == nullptr || arrangement == nullptr || (wave->pi_FileFlags & kSiReader)) return 1;
  std::string folder, newVip;
  SplitFolderName(arrangement, newPath, &folder, &newVip);
  const std::string name = DependentWaveName(wave->pi_Name, arrangement->pi_Name, newVip);
  if (name.empty() || name == wave->pi_Name) return 1;
  const std::string target = JoinPath(wave->pi_Folder, name);
  if (!rename) return CheckProjektRenameTargets(wave, target, false, nullptr, nullptr);
  if (RenameProjektFiles(wave, target) == 0) return 0;
  wave->pi_ChangeCount += 1;
  return 1;
}

int RenameArrangementWaves(ProjektInfo* arrangement, const std::string& newPath, bool rename, bool overwrite) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  std::string folder, name;
  SplitFolderName(arrangement, newPath, &folder, &name);
  ArrangementFamily f = ArrangementFiles(arrangement, folder, name, false);
  f.pairs.pop_back();  // the ".mcp" companion is the arrangement's own
  if (!rename) return CheckTargets(f.pairs, overwrite, nullptr, nullptr);
  // With overwriting on, all targets are tested before the first file moves; one that cannot be
  // replaced stops the rename here.
  if (overwrite && CheckTargets(f.pairs, true, nullptr, nullptr) == 0) return 0;
  return MoveArrangementFamily(f, overwrite);
}

// Moves the waves and the ".mcp" companion but not the arrangement's own file, and leaves its
// folder, name and change count as they are. RenameArrangement is the one that covers those too.
int RenameArrangementFiles(ProjektInfo* arrangement, const std::string& newPath) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  std::string folder, name;
  SplitFolderName(arrangement, newPath, &folder, &name);
  if (name.empty()) return 0;
  const ArrangementFamily f = ArrangementFiles(arrangement, folder, name, false);
  bool overwrite = false;
  if (ResolveArrangementConflicts(f, kRenameVipConflict, &overwrite) == 0) return 0;
  return MoveArrangementFamily(f, overwrite);
}

int RenameProjekt(ProjektInfo* project, const std::string& newPath) {
  if (project == nullptr || newPath.empty()) return 0;
  std::string folder, name;
  SplitPathFolderAndFile(newPath, &folder, &name);
  if (folder.empty()) folder = project->pi_Folder;
  if (name.empty()) return 0;
  if (project->pi_Kind == kProjektVirtual) return RenameArrangement(project, folder, name);
  // The folder is joined on again because RenameWave splits the path itself.
  return RenameWave(project, JoinPath(folder, name));
}

// Only a failed rename gives 0. A null project and a cancelled dialog count as done and return 1.
int RenameProjektCommand(ProjektInfo* project) {
  if (project == nullptr) return 1;
  platform::FileDialogRequest d;
  d.save = true;
  d.title = "rename project...";
  d.initialFolder = project->pi_Folder;
  d.initialName = project->pi_Name;
  if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) return 1;
  std::string path = d.paths.front();
  std::string ext = project->pi_SampleExt;
  // The path names the project, not its samples. A project with ".wav" samples therefore gets
  // ".HDP", and a virtual one always ".VIP", whatever the sample extension says.
  if (strcasecmp(ext.c_str(), ".wav") == 0) ext = ".HDP";
  if (project->pi_Kind == kProjektVirtual) ext = ".VIP";
  ChangeFileExtension(path, ext, true);
  if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView)) {
    // A view only takes the name; its files are the wave project's.
    std::string folder, name;
    SplitPathFolderAndFile(path, &folder, &name);
    std::snprintf(project->pi_Folder, sizeof project->pi_Folder, "%s", folder.c_str());
    std::snprintf(project->pi_Name, sizeof project->pi_Name, "%s", name.c_str());
    project->pi_ChangeCount += 1;
    return 1;
  }
  if (RenameProjekt(project, path) == 0) return 0;
  // Saving comes after the rename, so what is written already uses the new names. The hook may be
  // unset.
  if (auto& save = GetShellHooks().saveProjekt) save(project);
  return 1;
}

// Turns a two-track project into two one-track projects: the second track moves into a new
// project, the first stays and takes a numbered name. Returns the new project, or null if the
// split was refused or failed.
ProjektInfo* SplitStereoProjekt(ProjektInfo* wave) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return nullptr;
  if (TrackCountLocked(wave)) {
    ShowTrackCountLockedMessage();
    return nullptr;
  }
  if (wave->pi_Mode != 2) {
    Refuse("Wrong track number!");
    return nullptr;
  }
  const std::string folder = wave->pi_Folder;
  // At most 20 characters of the title are kept before the number is added: "Song" gives "Song1"
  // for the first half, and "StrawberryFieldsForever" gives "StrawberryFieldsFore1".
  const std::string base = Title(wave->pi_Name).substr(0, 20);
  const std::string ext = Ext(wave->pi_Name);
  const std::string secondTitle =
      MakeSplitProjektName(base, 2, [&](const std::string& t) { return NameTaken(folder, t, wave->pi_FileFlags); });
  const std::string firstTitle = base + "1";
  // A 21-character title that already ends in 1 yields itself as the first title. NameTaken would
  // then find this very project, so the test is skipped when both are equal.
  if (secondTitle.empty() ||
      (strcasecmp(firstTitle.c_str(), Title(wave->pi_Name).c_str()) != 0 && NameTaken(folder, firstTitle, wave->pi_FileFlags))) {
    Refuse("cannot open new project!");
    return nullptr;
  }
  SampleInfo* first = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  SampleInfo* second = ListNextAs(first);

  // Both targets are checked before anything is made or moved.
  std::vector<TrackFile> secondFiles, firstFiles;
  // Index 0 of 1 for both tracks, since each will be the only track of its project. These are the
  // names the moves below will form again.
  AddTrackFiles(wave, second, folder, secondTitle, 0, 1, &secondFiles);
  AddTrackFiles(wave, first, folder, firstTitle, 0, 1, &firstFiles);
  for (const auto* list : {&secondFiles, &firstFiles}) {
    for (const TrackFile& f : *list) {
      if (f.from != f.to && platform::FileExists(f.to)) {
        ShowMessageText(Format2(kRenameConflict, f.from, f.to).c_str(), 0x30);
        return nullptr;
      }
    }
  }

  NewProjectRequest r;
  r.kind = kProjektWave;
  // The new project starts without data; its real length is copied from the split project once the
  // track has arrived.
  r.length = 0;
  r.bits = 16;
  // A RAM project is made in memory; a disk project's own empty file is
  // replaced by the moved track's file below.
  r.flags = (wave->pi_FileFlags & 0x7FFFFF) & ~kSiOpenExisting;
  r.folder = folder;
  r.name = secondTitle + ext;
  r.rate = wave->pi_Rate;
  r.tempo = wave->pi_Tempo;
  ProjektInfo* made = SendNewProjectCommand(&r);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (made == nullptr) {
    Refuse("cannot open new project!");
    return nullptr;
  }
  // The new project's placeholder track goes; the split project's last
  // track takes its place.
  while (SampleInfo* own = ListFirstAs<SampleInfo>(&made->pi_Samples)) {
    // The paths are read first, because the sample record is gone after DeleteOneSample. The files
    // have to go as well: one may bear the name the moved track is about to take, and that rename
    // does not overwrite.
    const std::string file = SampleFile(own), peak = SampleFile(own->si_Peak);
    DeleteOneSample(made, own, 0, 0);
    if (!file.empty()) DeleteCreatedFile(file, false);
    if (!peak.empty()) DeleteCreatedFile(peak, false);
  }
  // This has to come before the split project is renamed: with one track left, its file is named
  // as index 0 of 1, as checked above. On failure the track is still in its old project, and only
  // the new one is deleted.
  if (MoveLastTrackTo(wave, made) == 0) {
    DeleteProjekt(made);
    Refuse("cannot open new project!");
    return nullptr;
  }
  // The split project takes its numbered name with all its files; should
  // that fail, it keeps its old name and every file under it.
  (void)RenameProjektFiles(wave, JoinPath(folder, firstTitle + ext));
  made->pi_Length = wave->pi_Length;
  made->pi_Rate = wave->pi_Rate;
  made->pi_RangeInfo = wave->pi_RangeInfo;
  made->pi_ActiveDisplay = wave->pi_ActiveDisplay;
  made->pi_Displays = wave->pi_Displays;
  made->pi_TimeSigNum = wave->pi_TimeSigNum;
  made->pi_TimeSigDen = wave->pi_TimeSigDen;
  // Both halves share one time line, so markers and ranges are copied over the full length without
  // any shift.
  CopyMarkersInRange(&wave->pi_Markers[0], &made->pi_Markers[0], &made->pi_MarkerCount[0], 0, wave->pi_Length);
  CopyMarkersInRange(&wave->pi_Ranges, &made->pi_Ranges, &made->pi_RangeCount, 0, wave->pi_Length);
  ShowAllTracks(wave);
  ShowAllTracks(made);
  wave->pi_ChangeCount += 1;
  made->pi_ChangeCount = wave->pi_ChangeCount;
  if (IsDiskWave(made)) QuickSaveHDProjekt(made);
  return made;
}

// Appends the tracks of d to t. On success d has been deleted and must not be used again, except
// after "Convert to Stereo", which leaves both projects in place and makes a third.
int JoinProjekts(ProjektInfo* d, ProjektInfo* t, bool ask) {
  if (d == nullptr || t == nullptr) return 0;
  // 0 is the index of "Connect", so a call without a question goes straight to connecting.
  int answer = 0;
  if (ask) {
    platform::RequesterRequest q;
    q.buttons = 3;
    q.text = std::string("Shall the project '") + t->pi_Name + "' \nbe connected with \nProject '" + d->pi_Name + "'?";
    q.captions = {"Connect", "Cancel", "Convert to Stereo"};
    answer = platform::GetUserBridge().Requester(q);
    if (answer != 0 && answer != 2) return 0;
  }
  if (d == t) return Refuse("A project may not be associated with itself!"), 0;
  if (d->pi_Kind != t->pi_Kind) return Refuse("A Wave project may not be\nassociated with a virtual project!"), 0;
  // Both need the same track count, and it must be below 2: one and one pass, two and two are
  // refused.
  if (d->pi_Kind != kProjektWave || d->pi_Mode != t->pi_Mode || d->pi_Mode >= 2) {
    return Refuse("Wrong track number!"), 0;
  }
  // The XOR leaves the bits in which the two differ, so the test fires when one lives in RAM and
  // the other on disk.
  if (((d->pi_FileFlags ^ t->pi_FileFlags) & (kSiRam | kSiDisk)) != 0) {
    return Refuse("A RAM-Wave project may not be\nassociated with a ZU-Veru project!"), 0;
  }
  SampleInfo* dFirst = ListFirstAs<SampleInfo>(&d->pi_Samples);
  SampleInfo* tFirst = ListFirstAs<SampleInfo>(&t->pi_Samples);
  if (dFirst == nullptr || tFirst == nullptr) return Refuse("Wrong track number!"), 0;
  if ((dFirst->si_Flags | tFirst->si_Flags) & kSiStereo) return Refuse("cannot connect Stereo Projects!"), 0;
  if (dFirst->si_Bits != tFirst->si_Bits) {
    return Refuse("Only projects with the same Bit resolution may be associated!"), 0;
  }
  if (answer == 2) {
    // Both sources stay as they are; the stereo project is a new one.
    const JoinSpan span = ComputeJoinSpan(t, d);
    if (span.length <= 0) return Refuse("The projects hold no data to join!"), 0;
    return MergeMonoToStereo(t, d, span.targetStart, span.droppedStart, span.length) != nullptr ? 1 : 0;
  }
  // Asked only now because the stereo conversion above leaves both track counts alone.
  if (TrackCountLocked(d) || TrackCountLocked(t)) {
    ShowTrackCountLockedMessage();
    return 0;
  }
  // The files of the dropped tracks take the target's name with the
  // indices behind its tracks; every target is checked first.
  const int count = t->pi_Mode + d->pi_Mode;
  // With one track each, count is 2: the target's track is index 0 and the dropped one index 1.
  // The target's own files are in the list too, since their names also depend on the count.
  std::vector<TrackFile> files;
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&t->pi_Samples); s; s = ListNextAs(s)) {
    AddTrackFiles(t, s, t->pi_Folder, Title(t->pi_Name), index++, count, &files);
  }
  for (SampleInfo* s = dFirst; s; s = ListNextAs(s)) {
    AddTrackFiles(t, s, t->pi_Folder, Title(t->pi_Name), index++, count, &files);
  }
  for (const TrackFile& f : files) {
    if (f.from != f.to && platform::FileExists(f.to)) {
      ShowMessageText(Format2(kRenameConflict, f.from, f.to).c_str(), 0x30);
      return 0;
    }
  }
  // Both projects are brought to the longer length. With 48000 and 30000 frames, a mono track of
  // the shorter one grows from 30000 to 48000 values; si_Size counts values, hence the factor for
  // channels. Tracks already long enough are not touched.
  const int64_t length = std::max(d->pi_Length, t->pi_Length);
  for (ProjektInfo* p : {d, t}) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      const int64_t values = length * std::max(1, s->si_Channels);
      if (s->si_Size < values && SetSampleSize(s, values, 1, 0) == 0) return Refuse("Not enough memory!"), 0;
    }
    p->pi_Length = length;
  }
  // MoveTrackFiles writes the pages of t only, so those of d are written here before their files
  // change names.
  WriteAllPagesForProjekt(d);
  if (MoveTrackFiles(t, files, {}, false).result != RenameResult::kDone) return 0;
  // The files already carry their new names; the records follow.
  for (int i = t->pi_Mode; ListFirstAs<SampleInfo>(&d->pi_Samples) != nullptr; ++i) {
    // i starts at the target's count before the first move, so the names formed here equal those
    // the files already have and only the record changes lists.
    if (MoveFirstTrackTo(d, t, i, count) == 0) return 0;
  }
  ShowAllTracks(t);
  // The joined project takes over the changes of both plus one for the join: counts of 3 and 2
  // give 6. The dropped project is set to 0, so it no longer counts as changed when it is deleted.
  t->pi_ChangeCount += d->pi_ChangeCount + 1;
  d->pi_ChangeCount = 0;
  // Path and disk flag are taken while d still exists. Only its header is deleted afterwards,
  // because its track files now belong to t.
  const std::string oldHeader = HeaderPath(d->pi_Folder, d->pi_Name, d->pi_FileFlags);
  const bool diskDropped = IsDiskWave(d);
  DeleteProjekt(d);
  if (diskDropped) (void)platform::DeleteFile(oldHeader);
  return 1;
}

// Finds where reading starts in each project and how many frames to merge. Example: t has 1000
// frames with a range from 200 to 600, d has 300 frames and no range. The starts are 200 and 0,
// the longer range gives 400, and the cut to min(400, 800, 300) leaves 300.
JoinSpan ComputeJoinSpan(const ProjektInfo* t, const ProjektInfo* d) {
  JoinSpan span;
  if (t == nullptr || d == nullptr) return span;
  auto rangeOf = [](const ProjektInfo* p, int64_t* start, int64_t* length) {
    // The range ends may stand in either order and may reach outside the project, so they are
    // sorted and then limited to 0 up to its length.
    const int64_t a = std::clamp<int64_t>(std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right), 0, p->pi_Length);
    const int64_t b = std::clamp<int64_t>(std::max(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right), 0, p->pi_Length);
    *start = b > a ? a : 0;
    *length = b - a;
  };
  int64_t tLen = 0, dLen = 0;
  rangeOf(t, &span.targetStart, &tLen);
  rangeOf(d, &span.droppedStart, &dLen);
  span.length = std::max(tLen, dLen);
  // Neither project has a range, so whole projects are meant. Both starts are 0 here, and the cut
  // below brings the result down to the shorter project.
  if (span.length == 0) span.length = std::max(t->pi_Length, d->pi_Length);
  // The span cannot reach behind either project's data: the merge reads
  // whole frames from both, so a longer span is cut to what both hold.
  span.length = std::min({span.length, t->pi_Length - span.targetStart, d->pi_Length - span.droppedStart});
  return span;
}

namespace {

// True only for a wave file on disk that is not a reader and has a file record. Other tracks keep
// their file names when the track count changes.
bool IsProgramWave(const SampleInfo* s) {
  return s != nullptr && (s->si_Flags & kSiDisk) && (s->si_Flags & kSiWaveFile) && !(s->si_Flags & kSiReader) &&
         s->si_Extension != nullptr;
}

// The first track's files follow the track-file rule for the project's
// present track count. A refused rename leaves the old names in use.
void RenameFirstTrackFiles(ProjektInfo* p) {
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (!IsProgramWave(first)) return;
  std::vector<TrackFile> files;
  // pi_Mode must already be the new count: 1 after a mix-down, 2 after a track was added.
  AddTrackFiles(p, first, p->pi_Folder, Title(p->pi_Name), 0, p->pi_Mode, &files);
  MoveTrackFiles(p, files, {}, false);
}

// Regrouping treats each track as a single channel, so a first track that is itself stereo is
// turned away, as is an empty project.
bool CheckRegroup(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return false;
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return first != nullptr && !(first->si_Flags & kSiStereo);
}

// Deletes a track of the program's own making with its sample and peak
// files.
void DeleteSampleWithFiles(ProjektInfo* p, SampleInfo* sample) {
  // Both names are copied before the sample record goes. A null project is passed for a sample
  // that was never put into a track list.
  const std::string file = SampleFile(sample), peak = SampleFile(sample->si_Peak);
  DeleteOneSample(p, sample, 1, 0);
  if (!file.empty()) DeleteCreatedFile(file, false);
  if (!peak.empty()) DeleteCreatedFile(peak, false);
}

// After the tracks changed: file names, overview, shown tracks, change count.
void FinishRegroup(ProjektInfo* p) {
  // Files are renamed before the overview is built over the full length, so the new peaks belong
  // to the final names.
  RenameFirstTrackFiles(p);
  BuildAllPeaks(p, 0, p->pi_Length);
  ShowAllTracks(p);
  p->pi_ChangeCount += 1;
}

}  // namespace

// Mixes into the first track in place and then deletes the second together with its files. It
// makes no undo step of its own; MergeToMonoCommand does that before calling.
int MergeToMono(ProjektInfo* p) {
  if (!CheckRegroup(p) || p->pi_Mode != 2) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  SampleInfo* second = ListNextAs(first);
  if (second == nullptr || (second->si_Flags & kSiStereo)) return 0;
  ProcessRunFlag.store(1);
  if (!MixSecondTrackIntoFirst(second, first, 0, p->pi_Length)) {
    Refuse("The tracks cannot be mixed!");
    return 0;
  }
  // The mixed data is written out before the second track is deleted, since after that the first
  // track is the sole holder of the result.
  WriteAllPagesForProjekt(p);
  DeleteSampleWithFiles(p, second);
  FinishRegroup(p);
  return 1;
}

int MonoToStereo(ProjektInfo* p) {
  if (!CheckRegroup(p) || p->pi_Mode != 1) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  // The new track is named for a two-track project.
  p->pi_Mode = 2;
  // The count is 2 just for this call and goes back to 1 before the result is tested, because the
  // list still holds one track. ListAddTail below receives it when the track really joins.
  SampleInfo* second = CreateSampleLike(p, first, 1);
  p->pi_Mode = 1;
  if (second == nullptr) {
    Refuse("Not enough memory!");
    return 0;
  }
  ProcessRunFlag.store(1);
  if (CopySampleData(p, second, first) == 0) {
    // The new sample is not in the track list yet, so it is deleted without a project, and the
    // project stays as it was.
    DeleteSampleWithFiles(nullptr, second);
    return 0;
  }
  ListAddTail(&p->pi_Samples, &second->node, &p->pi_Mode, kListIndexLists);
  FinishRegroup(p);
  return 1;
}

namespace {

// All tests come before the undo step, so a refused command leaves none behind. If the undo step
// cannot be made, the operation does not run, as it could not be taken back.
int RegroupCommand(ProjektInfo* p, int tracks, int (*operation)(ProjektInfo*)) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  if (TrackCountLocked(p)) {
    ShowTrackCountLockedMessage();
    return 0;
  }
  if (p->pi_Mode != tracks) return 0;
  if (CreateUndoProjektForRange(p, 0, p->pi_Length, 0) == 0) return 0;
  return operation(p);
}

}  // namespace

// The number is the track count the project must have for the command: two to mix down, one to
// double.
int MergeToMonoCommand(ProjektInfo* p) { return RegroupCommand(p, 2, MergeToMono); }
int MonoToStereoCommand(ProjektInfo* p) { return RegroupCommand(p, 1, MonoToStereo); }

}  // namespace rx::periphery
