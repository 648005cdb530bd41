#include "engine/project/undo.h"

#include <algorithm>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/length_limits.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/project/projects.h"
#include "engine/project/undo_sharing.h"
#include "engine/services/master_undo.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"
#include "engine/project/snapshot_tempo.h"

namespace rx {

namespace {

std::vector<void*> gHeld;
bool gHolding = false;

constexpr const char* kNoVirtualUndo =
    "Undo/Redo is not available for virtual projects (see Undo Options)";

bool HasCdMarkers(const ProjektInfo* p) {
  if (p->pi_Markers[0].first == nullptr) return false;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m;
       m = ListNextAs(m)) {
    if (m->ml_TypeBits & 0x1E00) return true;
  }
  return false;
}

// Ends holding and gives every held instance back once, also when the
// apply is left early.
// Scopes nest: an undo that moves other arrangements' steps with its own
// holds once, across all of them.
int gHoldDepth = 0;
struct HoldingScope {
  HoldingScope() {
    if (gHoldDepth++ > 0) return;
    gHeld.clear();
    gHolding = true;
  }
  ~HoldingScope() {
    if (--gHoldDepth == 0) ReleaseHeldPlugins();
  }
  HoldingScope(const HoldingScope&) = delete;
  HoldingScope& operator=(const HoldingScope&) = delete;
};

constexpr const char* kWaveStepNotNext =
    "This step cannot be undone or redone: the wave project's own step for it is not the next one "
    "in its history. Undo or redo the wave project's later edits first.";
constexpr const char* kWaveStepGone =
    "This step cannot be undone or redone anymore: the wave project's own step for it is no longer "
    "in its history.";
constexpr const char* kPartnerNotNext =
    "This step cannot be undone or redone: another arrangement shares the wave project's step, and "
    "that step is not its next one.";

// The wave steps taken after the state of the snapshot at a position.
std::vector<uint32_t> LinksAt(const ProjektInfo* project, int position) {
  std::vector<uint32_t> links = GetSnapshotWaveStepLinks(GetUndoSnapshotAt(project, position));
  for (uint32_t& l : links) l &= 0x7FFFFFFFu;
  return links;
}

bool HasLink(const ProjektInfo* snapshot, uint32_t link) {
  for (uint32_t l : GetSnapshotWaveStepLinks(snapshot)) {
    if ((l & 0x7FFFFFFFu) == link) return true;
  }
  return false;
}

// The position of the snapshot after whose state the linked wave step was
// taken, or -1.
int LinkPosition(const ProjektInfo* project, uint32_t link) {
  int i = 0;
  for (const ProjektInfo* s = ListFirstAs<ProjektInfo>(&project->pi_UndoList); s; s = ListNextAs(s), ++i) {
    if (HasLink(s, link)) return i;
  }
  return -1;
}

// What moves with one undo or redo of an arrangement: the wave projects
// whose own steps the arrangement's step took with it, and the other
// arrangements that took the same wave steps (a compaction moves the
// objects of every arrangement playing the wave).
struct LinkedMove {
  std::vector<ProjektInfo*> waves;
  std::vector<ProjektInfo*> partners;
};

// Plans the move; false (with a message) when it cannot be exact: a wave
// step is gone, or a wave's history (or a partner's) would apply another
// step first. Nothing has changed then.
bool PlanLinkedMove(ProjektInfo* project, int towardsNewer, LinkedMove& move) {
  const int position = project->pi_UndoPosition;
  const std::vector<uint32_t> links = LinksAt(project, towardsNewer ? position : position + 1);
  if (links.empty() || SysBase == nullptr) return true;
  const ShellHooks& h = GetShellHooks();
  if (!h.findWaveStep) return true;
  for (const uint32_t link : links) {
    ProjektInfo* wave = nullptr;
    uint32_t* id = nullptr;
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w && id == nullptr; w = ListNextAs(w)) {
      id = h.findWaveStep(w, link);
      if (id != nullptr) wave = w;
    }
    if (id == nullptr) {
      ShowMessageText(kWaveStepGone, 0x40);
      return false;
    }
    // A step already in the state asked for (the wave's own undo moved it)
    // is left alone.
    if (((*id & 0x80000000u) != 0) == !towardsNewer) continue;
    if (!h.nextWaveStepId || h.nextWaveStepId(wave, towardsNewer) != link ||
        std::find(move.waves.begin(), move.waves.end(), wave) != move.waves.end()) {
      ShowMessageText(kWaveStepNotNext, 0x40);
      return false;
    }
    for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
      if (v == project || std::find(move.partners.begin(), move.partners.end(), v) != move.partners.end()) continue;
      const int at = LinkPosition(v, link);
      if (at < 0) continue;
      // At a position before `at` the arrangement stands after the step.
      const bool after = v->pi_UndoPosition < at;
      if (after == !!towardsNewer) continue;  // already where the wave is going
      if (v->pi_UndoPosition != (towardsNewer ? at : at - 1)) {
        ShowMessageText(kPartnerNotNext, 0x40);
        return false;
      }
      move.partners.push_back(v);
    }
    move.waves.push_back(wave);
  }
  return true;
}

// Moves the project one step (its position already checked) with what the
// plan found moving with it.
int MoveProjektStep(ProjektInfo* project, int towardsNewer) {
  // The step puts back tracks, objects and their plug-in tables, which the
  // refill and the playing plug-ins read under these locks. A plug-in hung
  // in its processing keeps them: the step is then refused, the project as
  // it stands, rather than the program waiting with it for ever.
  PlayLocksWithin lock(kPlugInWaitMs);
  if (!lock.Held()) {
    TellPlugInsDoNotAnswer(towardsNewer ? "the step was not redone" : "the step was not undone");
    return 0;
  }
  HoldingScope holding;
  LinkedMove move;
  if (!PlanLinkedMove(project, towardsNewer, move)) return 0;
  const auto step = [towardsNewer](ProjektInfo* p) {
    p->pi_UndoPosition += towardsNewer ? -1 : 1;
    return ApplyUndoSnapshot(p, towardsNewer);
  };
  const int result = step(project);
  for (ProjektInfo* v : move.partners) step(v);
  // Undo takes the wave steps back newest first, redo oldest first.
  if (towardsNewer) {
    for (ProjektInfo* w : move.waves) WaveRedoStep(w);
  } else {
    for (auto it = move.waves.rbegin(); it != move.waves.rend(); ++it) WaveUndoStep(*it);
  }
  return result;
}

}  // namespace

int HoldReleasedPlugin(void* plugin) {
  if (!gHolding) return 0;
  gHeld.push_back(plugin);
  return 1;
}

int TakeBackHeldPlugin(void* plugin) {
  if (!gHolding) return 0;
  auto it = std::find(gHeld.begin(), gHeld.end(), plugin);
  if (it != gHeld.end()) gHeld.erase(it);
  return 1;
}

void ReleaseHeldPlugins() {
  gHolding = false;
  std::vector<void*> held;
  held.swap(gHeld);
  for (void* p : held) ReleasePluginInstance(p);
}

int HeldPluginCount() { return static_cast<int>(gHeld.size()); }

bool SameMarkedRange(const RangeInfo& a, const RangeInfo& b) {
  return a.ri_Left == b.ri_Left && a.ri_Right == b.ri_Right && a.ri_StartChannel == b.ri_StartChannel &&
         a.ri_EndChannel == b.ri_EndChannel;
}

void TakeMarkedRange(RangeInfo* to, const RangeInfo& from) {
  to->ri_Left = from.ri_Left;
  to->ri_Right = from.ri_Right;
  to->ri_StartChannel = from.ri_StartChannel;
  to->ri_EndChannel = from.ri_EndChannel;
}

int UndoProjektStep(ProjektInfo* project, int force) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave) {
    WaveUndoStep(project);
    return 0;
  }
  if (!GetProjectSettings().undoVirtual && !force) {
    ShowMessageText(kNoVirtualUndo, 0x40);
    return 0;
  }
  if (project->pi_UndoPosition + 1 >= project->pi_UndoCount) {
    ShowMessageText("Undo is not possible anymore!", 0x40);
    return 0;
  }
  return MoveProjektStep(project, 0);
}

int RedoProjektStep(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave) {
    WaveRedoStep(project);
    return 0;
  }
  if (!GetProjectSettings().undoVirtual) {
    ShowMessageText(kNoVirtualUndo, 0x40);
    return 0;
  }
  if (project->pi_UndoPosition <= 0) {
    ShowMessageText("Redo is not possible anymore!", 0x40);
    return 0;
  }
  return MoveProjektStep(project, 1);
}

namespace {

// Undo copies the snapshot's tracks onto the project's records by place.
// After tracks moved, that would hand one track's data to another track's
// record, and whatever is kept by record (the headers' buttons, the
// track-state snapshots, the mute and solo memories) would then name the
// wrong tracks. When the snapshot's tracks are exactly the project's
// records in another order, the records are put in that order first.
void PutTracksInSnapshotOrder(ProjektInfo* project, const ProjektInfo* snap) {
  if (project->pi_Mode != snap->pi_Mode || project->pi_Mode < 2) return;
  const std::vector<const SampleInfo*> records = TrackRecordsOf(snap);
  if (static_cast<int>(records.size()) != project->pi_Mode) return;
  std::vector<SampleInfo*> live;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) live.push_back(t);
  std::vector<SampleInfo*> order;
  std::vector<bool> taken(live.size(), false);
  for (const SampleInfo* r : records) {
    const auto it = std::find(live.begin(), live.end(), r);
    if (it == live.end() || taken[static_cast<size_t>(it - live.begin())]) return;
    taken[static_cast<size_t>(it - live.begin())] = true;
    order.push_back(*it);
  }
  if (order == live) return;
  for (SampleInfo* t : live) ListRemove(&t->node, &project->pi_Mode, kListIndexLists);
  int i = 0;
  for (SampleInfo* t : order) {
    InsertTrackBefore(project, t, nullptr);
    t->si_TrackIndex = i;
    t->si_TrackNumber = ++i;
  }
}

}  // namespace

int ApplyUndoSnapshot(ProjektInfo* project, int towardsNewer) {
  if (project == nullptr) return 0;
  ClearUndoMergeKey();
  ProjektInfo* snap = GetUndoSnapshotAt(project, project->pi_UndoPosition);
  if (snap == nullptr) return 0;
  PlayBufferLock lock(1);
  if (!lock.Held()) return 0;
  int result = 0;
  const int64_t oldLength = project->pi_Length;
  project->pi_Length = snap->pi_Length;
  if (HasCdMarkers(snap) != HasCdMarkers(project)) result = 1;
  HoldingScope holding;

  FreePlayList(&project->pi_Ranges, &project->pi_RangeCount, 0);
  FreePlayList(&project->pi_Markers[0], &project->pi_MarkerCount[0], 0);
  FreePlayList(&project->pi_Markers[1], &project->pi_MarkerCount[1], 0);
  // The current marker lay in the lists just freed: the marker drags and the
  // track list read through it.
  project->pi_CurrentMarker = nullptr;
  for (int i = 0; i < 2; ++i) {
    CopyMarkersInRange(&snap->pi_Markers[i], &project->pi_Markers[i], &project->pi_MarkerCount[i],
                       0, snap->pi_Length);
  }
  CopyMarkersInRange(&snap->pi_Ranges, &project->pi_Ranges, &project->pi_RangeCount, 0,
                     snap->pi_Length);
  if (project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView)) {
    project->pi_RangeInfo = snap->pi_RangeInfo;
  } else if (const ProjektInfo* leaving = GetUndoSnapshotAt(project, project->pi_UndoPosition + (towardsNewer ? 1 : -1));
             leaving != nullptr && SameMarkedRange(project->pi_RangeInfo, leaving->pi_RangeInfo)) {
    TakeMarkedRange(&project->pi_RangeInfo, snap->pi_RangeInfo);
  }
  project->pi_TimeSigNum = snap->pi_TimeSigNum;
  project->pi_TimeSigDen = snap->pi_TimeSigDen;
  project->pi_Tempo = snap->pi_Tempo;
  // The file tempo the step changed (a view's wave writes it into the
  // file) goes back with the markers.
  ApplyFileTempoOfSnapshot(project, snap);
  // So does the record folder the track dialog gave the arrangement: it is
  // kept beside the project, not in its tracks.
  periphery::CopyOwnRecordFolder(snap, project);
  project->pi_TicksPerQuarter = snap->pi_TicksPerQuarter;
  project->pi_ChangeCount = snap->pi_ChangeCount;
  project->pi_Rate = snap->pi_Rate;
  project->pi_StateFlags = (project->pi_StateFlags & ~kPiStateTravelsWithUndo) |
                           (snap->pi_StateFlags & kPiStateTravelsWithUndo);
  project->pi_DiscNumber = snap->pi_DiscNumber;
  std::copy(std::begin(snap->pi_DiscText), std::end(snap->pi_DiscText), project->pi_DiscText);

  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    FreeTrackEnvelopes(t);
    FreeTrackObjects(t);
    FreeTrackMixResources(t, 0x2000);
  }

  const int difference = project->pi_Mode - snap->pi_Mode;
  RemoveProjektMixer(project);
  PutTracksInSnapshotOrder(project, snap);
  if (difference > 0) {
    for (int i = 0; i < difference; ++i) {
      SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
      if (t == nullptr) break;
      // The record goes for good: what the mix gave it goes with it.
      FreeTrackMixResources(t, 0x10040000);
      t->si_Flags3 |= 0x10;
      DeleteOneSample(project, t, 0, 0);
    }
  } else if (difference < 0) {
    const SampleInfo* model = ListFirstAs<SampleInfo>(&project->pi_Samples);
    for (int i = 0; i < -difference; ++i) CreateTrackLike(project, model);
  }
  InitProjektMixer(project);
  if (difference != 0) result = 1;

  for (int i = 0; i < 3; ++i) {
    if (project->pi_VisibleStartChannels[i] > project->pi_Mode - 1) {
      project->pi_VisibleStartChannels[i] = std::max(0, project->pi_Mode - 1);
    }
    if (project->pi_VisibleEndChannels[i] > project->pi_Mode) {
      project->pi_VisibleEndChannels[i] = project->pi_Mode;
    }
  }

  SampleInfo* st = ListFirstAs<SampleInfo>(&snap->pi_Samples);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && st;
       t = ListNextAs(t), st = ListNextAs(st)) {
    t->si_Created = st->si_Created;
    t->si_CreatedWords[0] = st->si_CreatedWords[0];
    t->si_CreatedWords[1] = st->si_CreatedWords[1];
    // True clones, in the snapshot's order: the objects come back exactly
    // as the snapshot holds them.
    CopyTrackObjectsInRange(project, ObjectListHolder(st), t, kTrackStart, kTrackEnd,
                            kCopyKeepId | kCopyNoResort | 0x10000);
    CopyTrackMixState(st, t);
    // The sends as the step found them (the mix lets go of the track's own
    // list before it is freed); without memory for the copy the track
    // feeds no bus rather than a wrong one.
    (void)CopyAuxSends(&st->si_MixSettings, &t->si_MixSettings);
    // The routing and the mix flags come back too (surround routing,
    // curves, mute and solo), save the states the user sets while playing
    // and recording (armed, off, listening...).
    CopyTrackRouting(st, t, kCopyMixKeptFlags);
    // The lock is no playing state but a switch with its own undo step.
    t->si_MixFlags = (t->si_MixFlags & ~kTrackStateLocked) | (st->si_MixFlags & kTrackStateLocked);
  }
  st = ListFirstAs<SampleInfo>(&snap->pi_Samples);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && st;
       t = ListNextAs(t), st = ListNextAs(st)) {
    CopyTrackEnvelopes(st, t);
    CopyTrackSettings(st, t);
    // The links of the track's strip as the step left them (a table the
    // step did not have goes, as the file then has none).
    (void)CopyTrackControlTable(st, t);
  }
  // The records made above are mixed as soon as the lock is let go: while
  // units play they get, with their settings and objects in place, what
  // play preparation gave the records they replace (a bus without its
  // input would lose what is routed to it).
  if (difference < 0) {
    SampleInfo* made = ListLastAs<SampleInfo>(&project->pi_Samples);
    for (int i = 1; i < -difference && made != nullptr; ++i) made = ListPrevAs(made);
    for (; made != nullptr; made = ListNextAs(made)) PrepareTrackMixWhilePlaying(project, made);
  }
  RestoreMasterGainsFromSnapshot(project, snap);
  // The track flags came back with their submix routes: units that play
  // on must mix by them.
  PublishOutputRouting(project);

  // The objects are the snapshot's now: the next snapshot may share its
  // lists.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) o->ple_Changed = 0;
  }
  RememberObjectsOf(project, snap, false);

  if (difference != 0) SelectProjectMixState(project);
  SyncTrackMixFlags(project);
  // The strips were made again above with the links they had; they take
  // the step's, now that the tracks' link bits are the step's too.
  RestoreProjektMixerLinks(project);
  UpdateMixerAll(project);
  // A pane that showed the whole project shows all of it at its new length;
  // a step back past a lengthening would leave the other views showing
  // samples the project no longer has.
  KeepWholeSections(project, oldLength);
  ClampPositionsToProjektLength(project);
  return result;
}

}  // namespace rx
