#include "engine/edit/compaction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/object_walk.h"
#include "engine/edit/project_size.h"
#include "engine/edit/range_backup.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/relink.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

using objectwalk::ForEachArrangementObject;

constexpr uint32_t kSpecialProject = 0x8008;
constexpr uint32_t kPi2NoCompaction = 0x20000;
constexpr uint32_t kObjectLooped = 0x40;
constexpr int kCuttingTextId = 21303;  // "Cutting..."

double Speed(const PlayListEntry* o) { return o->ple_Stretch > 1e-6f ? o->ple_Stretch : 1.0; }

int Channels(const SampleInfo* s) { return s->si_Channels == 2 ? 2 : 1; }

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

void Merge(std::vector<UsedSpan>& spans) {
  std::sort(spans.begin(), spans.end(), [](const UsedSpan& a, const UsedSpan& b) { return a.start < b.start; });
  std::vector<UsedSpan> merged;
  for (const UsedSpan& s : spans) {
    if (s.end <= s.start) continue;
    if (!merged.empty() && s.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, s.end);
    } else {
      merged.push_back(s);
    }
  }
  spans.swap(merged);
}

int64_t KeptTotal(const std::vector<UsedSpan>& spans, int64_t length) {
  if (spans.empty()) return length;
  int64_t kept = 0;
  for (const UsedSpan& s : spans) kept += s.end - s.start;
  return kept;
}

// The frames removed before a source frame by compacting to `spans`.
int64_t RemovedBefore(const std::vector<UsedSpan>& spans, int64_t frame) {
  int64_t kept = 0;
  for (const UsedSpan& s : spans) {
    if (frame < s.start) return frame - kept;
    if (frame < s.end) return s.start - kept;
    kept += s.end - s.start;
  }
  return frame - kept;
}

bool Compactable(const ProjektInfo* p) {
  return p->pi_Kind == kProjektWave && p->pi_Length > 0 &&
         !(p->pi_FileFlags & (kSpecialProject | kSiRam | kSiReader)) && !(p->pi_Flags2 & kPi2NoCompaction) &&
         !(p->pi_Flags & 0x80000000u);
}

// Moves the offsets of the objects playing from the compacted tracks; the
// arrangements whose live objects moved.
std::vector<ProjektInfo*> MoveOffsets(const ProjektInfo* wave, const std::vector<SampleInfo*>& tracks,
                                      const std::vector<std::vector<UsedSpan>>& spans) {
  std::vector<ProjektInfo*> changed;
  ForEachArrangementObject(false, [&](ProjektInfo* v, PlayListEntry* o, bool live) {
    if (o->ple_PI != wave) return;
    const auto it = std::find(tracks.begin(), tracks.end(), o->ple_SI);
    if (it == tracks.end()) return;
    const auto& s = spans[static_cast<size_t>(it - tracks.begin())];
    if (s.empty()) return;
    const double speed = Speed(o);
    const int64_t removed = RemovedBefore(s, std::llround(o->ple_SourceOffset * speed));
    if (removed == 0) return;
    MoveObjectSource(o, -std::llround(removed / speed));
    o->ple_Changed = 1;
    if (live && std::find(changed.begin(), changed.end(), v) == changed.end()) changed.push_back(v);
  });
  for (ProjektInfo* v : changed) {
    if (!(v->pi_Flags & kPiWaveView)) ++v->pi_ChangeCount;
  }
  return changed;
}

// Takes the gaps around the first track's kept spans that lost material
// out of `p`'s views, markers and ranges, once for the whole project: from
// the back, so that each removal's positions still hold.
void RemoveGapsFromViews(ProjektInfo* p, int64_t length, const std::vector<std::vector<UsedSpan>>& spans) {
  for (const auto& s : spans) {
    if (s.empty()) continue;
    int64_t gapEnd = length;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
      if (it->end < gapEnd) AdjustViewsForEdit(p, length, it->end, gapEnd, kViewEditRemoved, 0, 1, 1);
      gapEnd = it->start;
    }
    if (gapEnd > 0) AdjustViewsForEdit(p, length, 0, gapEnd, kViewEditRemoved, 0, 1, 1);
    return;
  }
}

}  // namespace

int64_t& UnusedSampleMargin() {
  static int64_t margin = 0;
  return margin;
}

CompactionHooks& GetCompactionHooks() {
  static CompactionHooks hooks;
  return hooks;
}

std::vector<std::vector<UsedSpan>> CollectUsedSpans(const ProjektInfo* wave, int64_t margin) {
  const std::vector<SampleInfo*> tracks = Tracks(wave);
  std::vector<std::vector<UsedSpan>> spans(tracks.size());
  const int64_t length = wave->pi_Length;
  ForEachArrangementObject(false, [&](ProjektInfo*, PlayListEntry* o, bool) {
    if (o->ple_PI != wave) return;
    const auto it = std::find(tracks.begin(), tracks.end(), o->ple_SI);
    if (it == tracks.end() || (*it)->si_Users <= 0) return;
    UsedSpan s{0, length};
    if (!(o->ple_Flags & kObjectLooped)) {
      const double speed = Speed(o);
      s.start = std::max<int64_t>(0, std::llround(o->ple_SourceOffset * speed) - margin);
      s.end = std::min<int64_t>(length, std::llround(o->ple_SourceEnd * speed) + margin);
    }
    spans[static_cast<size_t>(it - tracks.begin())].push_back(s);
  });
  if (spans.size() == 2) {
    // The two halves of a pair keep the same material.
    std::vector<UsedSpan> both = spans[0];
    both.insert(both.end(), spans[1].begin(), spans[1].end());
    spans[0] = spans[1] = both;
  }
  for (auto& s : spans) Merge(s);
  return spans;
}

int64_t UnusedSampleCount(const ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return 0;
  const auto spans = CollectUsedSpans(project, UnusedSampleMargin());
  if (spans.empty()) return 0;
  return std::max<int64_t>(0, project->pi_Length - KeptTotal(spans[0], project->pi_Length));
}

std::string StillUsedBySavedProjectText(const std::string& wave, const std::string& user) {
  return "The wave project\n" + wave + "\nis still used by the saved project\n" + user +
         "\nwhich is not open. Its unused samples were not removed: open that project too, or take it off "
         "the list of recent files.";
}

int CompactWaveProject(ProjektInfo* project) {
  if (project == nullptr || !Compactable(project)) return 1;
  if (const auto& savedUser = GetCompactionHooks().savedUser) {
    const std::string user = savedUser(project);
    if (!user.empty()) {
      ShowMessageText(StillUsedBySavedProjectText(project->pi_Name, user).c_str(), 0x30);
      return -1;
    }
  }
  const int64_t length = project->pi_Length;
  const std::vector<SampleInfo*> tracks = Tracks(project);
  const auto spans = CollectUsedSpans(project, UnusedSampleMargin());
  int64_t kept = 0;
  for (const auto& s : spans) kept = std::max(kept, KeptTotal(s, length));
  if (kept >= length) return 1;  // every frame is used

  // The arrangements playing from it go back to their state before when
  // the compaction does not finish.
  objectwalk::ArrangementSteps steps;
  if (!objectwalk::BeginStepsForWave(steps, project)) return 0;
  RangeEditRun run(project, 0, length, true);
  if (!run.Begin(kept, 0)) return 0;
  const ShellHooks& shell = GetShellHooks();
  const uint32_t waveStep = shell.waveStepId ? shell.waveStepId(project, run.StepCopy()) : 0;
  const int count = static_cast<int>(tracks.size());
  for (int i = 0; i < count && run.GoOn(); ++i) {
    SampleInfo* t = tracks[static_cast<size_t>(i)];
    const int c = Channels(t);
    int64_t to = 0;
    for (const UsedSpan& s : spans[static_cast<size_t>(i)]) {
      if (!run.GoOn()) break;
      if (s.start != to &&
          CopySamples(t, t, s.start * c, to * c, (s.end - s.start) * c, kCuttingTextId, 1) != 1) {
        run.Note(ProcessRunFlag.load() == 0 ? KernelResult::kStopped : KernelResult::kFailed);
        break;
      }
      to += s.end - s.start;
    }
  }
  // The moved material reaches the disk before any track is shortened: a
  // disk that fills up now still finds every frame of the file in place,
  // and the roll-back has nothing to grow back.
  if (run.GoOn() && !WriteProjektPages(project)) run.Note(KernelResult::kFailed);
  std::vector<ProjektInfo*> moved;
  const EditOutcome o = run.Finish(
      [&] {
        // Exactly the kept frames: the wave file's header names the whole
        // sample, so frames past the length would come back as audio when
        // the file is opened again; undo and redo size tracks the same way.
        for (SampleInfo* t : tracks) SetSampleSize(t, kept * Channels(t), 0, 0);
        project->pi_Length = kept;
      },
      [&] {
        RemoveGapsFromViews(project, length, spans);
        moved = MoveOffsets(project, tracks, spans);
      });
  steps.Commit({kNewProjectTextId, kNewProjectText}, moved, waveStep);
  return o == EditOutcome::kDone ? 1 : 0;
}

int CompactIntoNewProject(ProjektInfo* project, const std::string& path) {
  if (project == nullptr || project->pi_Kind != kProjektWave || path.empty() ||
      (project->pi_FileFlags & (kSpecialProject | kSiReader))) {
    return 0;
  }
  const int64_t length = project->pi_Length;
  const std::vector<SampleInfo*> tracks = Tracks(project);
  const auto spans = CollectUsedSpans(project, UnusedSampleMargin());
  int64_t kept = 0;
  for (const auto& s : spans) kept = std::max(kept, KeptTotal(s, length));

  NewProjectRequest r = HardDiskCopyRequest(project, path, length);
  ProjektInfo* copy = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  if (copy == nullptr) {
    ShowCannotOpenProjektMessage();
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    CopyMarkersInRange(&project->pi_Markers[i], &copy->pi_Markers[i], &copy->pi_MarkerCount[i], 0, length);
  }
  CopyMarkersInRange(&project->pi_Ranges, &copy->pi_Ranges, &copy->pi_RangeCount, 0, length);
  copy->pi_RangeInfo = project->pi_RangeInfo;

  ProcessRunFlag.store(1);
  bool ok = true;
  const std::vector<SampleInfo*> targets = Tracks(copy);
  for (size_t i = 0; ok && i < tracks.size() && i < targets.size(); ++i) {
    const int c = Channels(tracks[i]);
    const std::vector<UsedSpan> whole{{0, length}};
    const std::vector<UsedSpan>& keep = spans[i].empty() ? whole : spans[i];
    int64_t to = 0;
    for (const UsedSpan& s : keep) {
      ok = CopySamples(tracks[i], targets[i], s.start * c, to * c, (s.end - s.start) * c, kCuttingTextId, 1) == 1 &&
           ProcessRunFlag.load() != 0;
      if (!ok) break;
      to += s.end - s.start;
    }
  }
  if (ok) {
    for (SampleInfo* t : targets) SetSampleSize(t, kept * Channels(t), 0, 0);
    RemoveGapsFromViews(copy, length, spans);
    copy->pi_Length = kept;
    ok = WriteProjektPages(copy);
  }
  if (!ok) {
    MarkProjektFilesTemporary(copy);
    CloseProjekt(copy, 1);
    ProcessRunFlag.store(1);
    return 0;
  }
  QuickSaveHDProjekt(copy);

  // Finished: the objects follow, offsets first, each arrangement in one
  // step; one that cannot be kept leaves them all where they were.
  objectwalk::ArrangementSteps steps;
  if (objectwalk::BeginStepsForWave(steps, project)) {
    std::vector<ProjektInfo*> changed = MoveOffsets(project, tracks, spans);
    std::vector<ProjektInfo*> users;
    ForEachArrangementObject(false, [&](ProjektInfo* v, PlayListEntry* o, bool live) {
      if (live && o->ple_PI == project && std::find(users.begin(), users.end(), v) == users.end()) users.push_back(v);
    });
    MoveObjectsBetweenWaves(project, copy, 0, 0, 0, nullptr);
    for (ProjektInfo* v : users) {
      if (std::find(changed.begin(), changed.end(), v) == changed.end()) changed.push_back(v);
    }
    steps.Commit({kNewProjectTextId, kNewProjectText}, changed);
  }
  CopyAscFile(project, path);
  // Closed unless objects play it now.
  CloseProjekt(copy, 0);
  return 1;
}

int RemoveUnusedSamples() {
  if (SysBase == nullptr) return 0;
  int64_t margin = UnusedSampleMargin();
  const CompactionHooks& hooks = GetCompactionHooks();
  ProjektInfo* first = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts);
  if (hooks.marginDialog && hooks.marginDialog(first, &margin) != 1) return 0;
  UnusedSampleMargin() = std::max<int64_t>(0, margin);
  if (!TwoReqTexts(kClosedArrangementsQuestion, "Remove", "Cancel", nullptr, 0)) return 0;
  std::vector<ProjektInfo*> waves;
  for (ProjektInfo* p = first; p; p = ListNextAs(p)) {
    if (Compactable(p)) waves.push_back(p);
  }
  ProcessRunFlag.store(1);
  for (ProjektInfo* p : waves) {
    if (CompactWaveProject(p) == 0) break;  // stopped: the rest stay as they are
  }
  ProcessRunFlag.store(1);
  return 1;
}

namespace {

// The objects of `v` that play from `w`, halved with the source.
void HalveObjectsOf(ProjektInfo* v, const ProjektInfo* w) {
  objectwalk::ForEachObjectOf(v, false, [&](ProjektInfo*, PlayListEntry* o, bool) {
    if (o->ple_PI != w) return;
    o->ple_SourceOffset /= 2;
    o->ple_SourceEnd /= 2;
    o->ple_SourceFrom /= 2;
    o->ple_SourceTo /= 2;
    o->ple_StartZeit /= 2;
    o->ple_EndZeit /= 2;
    o->ple_EffEndZeit /= 2;
    o->ple_FadeIn /= 2;
    o->ple_FadeOut /= 2;
    o->ple_Hotspot /= 2;
    o->ple_LoopStart /= 2;
    o->ple_LoopEnd /= 2;
    ScaleLoopToSourceSamples(o);
    SyncSourceInSamples(o);
    SyncSourceOutSamples(o);
    UpdateFadeInAnchor(o);
    UpdateFadeOutAnchor(o);
    o->ple_Changed = 1;
  });
}

// The arrangement itself at half its rate: its length, views and fades.
void HalveArrangementItself(ProjektInfo* v) {
  // The effective ends and fade lengths follow the halved positions.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&v->pi_Samples); t; t = ListNextAs(t)) {
    UpdateTrackObjectFades(v, t);
  }
  const int64_t length = v->pi_Length;
  v->pi_Length /= 2;
  v->pi_Rate /= 2;
  AdjustViewsForEdit(v, length, 0, 0, kViewEditHalved, 0.5, 1, 1);
  if (!(v->pi_Flags & kPiWaveView)) ++v->pi_ChangeCount;
}

// The arrangement, every source it plays, and every other open arrangement
// that plays one of those sources (and so on): a halved source played at
// the full rate would give the wrong material, so they all halve together.
void CollectHalvingSet(ProjektInfo* arrangement, std::vector<ProjektInfo*>& arrangements,
                       std::vector<ProjektInfo*>& waves) {
  arrangements.assign(1, arrangement);
  const auto has = [](const std::vector<ProjektInfo*>& list, const ProjektInfo* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
  };
  for (size_t i = 0; i < arrangements.size(); ++i) {
    objectwalk::ForEachObjectOf(arrangements[i], false, [&](ProjektInfo*, PlayListEntry* o, bool) {
      if (o->ple_PI != nullptr && !has(waves, o->ple_PI)) waves.push_back(o->ple_PI);
    });
    for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
      if (has(arrangements, v)) continue;
      bool uses = false;
      objectwalk::ForEachObjectOf(v, false, [&](ProjektInfo*, PlayListEntry* o, bool) {
        uses = uses || has(waves, o->ple_PI);
      });
      if (uses) arrangements.push_back(v);
    }
  }
}

}  // namespace

int HalveArrangementSampleCount(ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual || SysBase == nullptr) return 0;
  const CompactionHooks& hooks = GetCompactionHooks();
  const int go = hooks.confirmHalving ? hooks.confirmHalving()
                                      : TwoReqTexts(kHalveArrangementText, "OK", "Cancel", nullptr, 0);
  if (go != 1) return 0;
  std::vector<ProjektInfo*> arrangements, waves;
  CollectHalvingSet(arrangement, arrangements, waves);
  // The frames keep the objects as they are before any of them halves, so
  // that the steps' undo brings them back.
  objectwalk::ArrangementSteps steps;
  for (ProjektInfo* v : arrangements) {
    if (!steps.Begin(v)) {
      steps.Fail();
      return 0;
    }
  }
  std::vector<ProjektInfo*> halved;  // the sources whose halving took a step
  // The ids of those steps: each arrangement's undo takes them along (and
  // the other arrangements' steps with them), so that objects and sources
  // go back to their rate together.
  std::vector<uint32_t> waveSteps;
  const ShellHooks& shell = GetShellHooks();
  for (ProjektInfo* w : waves) {
    const int32_t stepsBefore = w->pi_WaveUndoCount;
    const uint32_t topBefore = shell.nextWaveStepId ? shell.nextWaveStepId(w, 0) : 0;
    const EditOutcome o = HalveSampleCount(w, true);
    if (o == EditOutcome::kNothing) continue;
    if (o != EditOutcome::kDone) {
      // A source that did not halve (it was put back and told) would leave
      // its objects at twice the arrangement's new rate: the sources halved
      // before it go back with their steps, the objects with the frames.
      for (auto it = halved.rbegin(); it != halved.rend(); ++it) WaveUndoStep(*it);
      steps.Fail();
      return 0;
    }
    const uint32_t top = shell.nextWaveStepId ? shell.nextWaveStepId(w, 0) : 0;
    if (w->pi_WaveUndoCount > stepsBefore || top != topBefore) halved.push_back(w);
    if (top != 0 && top != topBefore) waveSteps.push_back(top);
    for (ProjektInfo* v : arrangements) HalveObjectsOf(v, w);
  }
  for (ProjektInfo* v : arrangements) {
    HalveArrangementItself(v);
    ProjektInfo* standing = GetUndoSnapshotAt(v, v->pi_UndoPosition);
    for (const uint32_t id : waveSteps) AddSnapshotWaveStepLink(standing, id);
  }
  steps.Commit({kHalveArrangementTextId, kHalveArrangementText}, arrangements);
  return 1;
}

}  // namespace rx
