#include "engine/edit/arr_undo.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/failure.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/undo_sharing.h"
#include "engine/services/master_undo.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/project/project_shell.h"
#include "engine/project/snapshot_tempo.h"

namespace rx {

namespace {

int64_t SteadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t (*gEditClock)() = &SteadyMillis;

bool UndoOn(const ProjektInfo* p) {
  return GetProjectSettings().undoVirtual && !(p->pi_Flags & kPiNoUndo);
}

// A project that keeps no undo still gets its one snapshot; the flag only
// stands aside while it is made.
ProjektInfo* MakeSnapshot(ProjektInfo* p, int textId, uint32_t flags, int32_t key, int32_t key2) {
  const uint32_t noUndo = p->pi_Flags & kPiNoUndo;
  p->pi_Flags &= ~kPiNoUndo;
  ProjektInfo* s = CreateUndoProjekt(p, textId, flags, key, key2);
  p->pi_Flags |= noUndo;
  return s;
}

// Markers are set and moved without a step of their own; a snapshot
// applied again puts its own markers back.
bool SameMarker(const MarkerListEntry* a, const MarkerListEntry* b) {
  const char* na = a->ml_Name != nullptr ? a->ml_Name : "";
  const char* nb = b->ml_Name != nullptr ? b->ml_Name : "";
  return a->ml_Kind == b->ml_Kind && a->ml_Position == b->ml_Position && a->ml_End == b->ml_End &&
         a->ml_TypeBits == b->ml_TypeBits && a->ml_StartChannel == b->ml_StartChannel &&
         a->ml_EndChannel == b->ml_EndChannel && a->ml_Flags == b->ml_Flags && std::strcmp(na, nb) == 0;
}

bool SameMarkers(const ListHeader* a, int32_t countA, const ListHeader* b, int32_t countB) {
  if (countA != countB) return false;
  if (countA == 0) return true;
  const MarkerListEntry* x = ListFirstAs<MarkerListEntry>(a);
  const MarkerListEntry* y = ListFirstAs<MarkerListEntry>(b);
  for (; x != nullptr && y != nullptr; x = ListNextAs(x), y = ListNextAs(y)) {
    if (!SameMarker(x, y)) return false;
  }
  return x == nullptr && y == nullptr;
}

// A track's curves and the mixer settings an applied snapshot brings back
// (volume, pan, gain, routing, mute and solo, the strip's words). They
// change without a step of their own; a snapshot standing for the state
// before a command must hold them as they are, or a command that fails
// would take them back.
bool SameCurves(const SampleInfo* a, const SampleInfo* b) {
  for (int lane = 0; lane < 4; ++lane) {
    const RubberBand& x = a->si_Envelopes[lane];
    const RubberBand& y = b->si_Envelopes[lane];
    const RubberListEntry* p = x.points.first != nullptr ? ListFirstAs<RubberListEntry>(&x.points) : nullptr;
    const RubberListEntry* q = y.points.first != nullptr ? ListFirstAs<RubberListEntry>(&y.points) : nullptr;
    if (x.laneFlags != y.laneFlags) return false;
    for (; p != nullptr && q != nullptr; p = ListNextAs(p), q = ListNextAs(q)) {
      // By their bits: a NaN read from a damaged file equals its own copy.
      if (p->position != q->position || std::bit_cast<uint32_t>(p->value) != std::bit_cast<uint32_t>(q->value) ||
          p->pointFlags != q->pointFlags ||
          std::bit_cast<uint64_t>(p->relative) != std::bit_cast<uint64_t>(q->relative)) {
        return false;
      }
    }
    if (p != nullptr || q != nullptr) return false;
  }
  return true;
}

bool SameAuxSends(const TrackMixSettings& x, const TrackMixSettings& y) {
  // The user interface owns the lists: read in place.
  const void* a = x.auxSends;
  const void* b = y.auxSends;
  const int32_t n = std::max(AuxSendCount(a), 0);
  if (n != std::max(AuxSendCount(b), 0)) return false;
  if (n == 0) return true;
  if (static_cast<const AuxSendListHeader*>(a)->listFlags != static_cast<const AuxSendListHeader*>(b)->listFlags)
    return false;
  const AuxSend* p = AuxSendEntries(a);
  const AuxSend* q = AuxSendEntries(b);
  for (int32_t i = 0; i < n; ++i)
    if (p[i].target != q[i].target || p[i].flags != q[i].flags ||
        std::bit_cast<uint32_t>(p[i].level) != std::bit_cast<uint32_t>(q[i].level)) {
      return false;
    }
  return true;
}

bool SameMixSettings(const SampleInfo* a, const SampleInfo* b) {
  const TrackMixSettings& x = a->si_MixSettings;
  const TrackMixSettings& y = b->si_MixSettings;
  return ((a->si_MixFlags ^ b->si_MixFlags) & ~kCopyMixKeptFlags) == 0 && a->si_OutputNumber == b->si_OutputNumber &&
         a->si_TrackFlags == b->si_TrackFlags && x.flags == y.flags && x.stripWords[0] == y.stripWords[0] &&
         x.stripWords[1] == y.stripWords[1] && x.pan == y.pan && x.stripWord0 == y.stripWord0 &&
         x.volume == y.volume && x.stripWord1 == y.stripWord1 && x.gain == y.gain && x.output == y.output &&
         x.lastWord == y.lastWord && std::memcmp(x.slotOrder, y.slotOrder, sizeof x.slotOrder) == 0 &&
         SameAuxSends(x, y);
}

// True when the project's objects and markers are those of the snapshot:
// nothing changed since it was taken (selections, mutes and markers take
// no step of their own, so they may have).
bool MatchesSnapshot(const ProjektInfo* p, const ProjektInfo* s) {
  if (p->pi_Length != s->pi_Length || p->pi_Mode != s->pi_Mode) return false;
  // The range the command finds is what its undo gives back.
  if (!SameMarkedRange(p->pi_RangeInfo, s->pi_RangeInfo)) return false;
  // So is the file tempo, which no step of its own takes either.
  if (!SameFileTempoAsSnapshot(p, s)) return false;
  if (!periphery::SameOwnRecordFolder(p, s)) return false;
  // The master faders move without a step of their own as well.
  if (!SameMasterGainsAsSnapshot(p, s)) return false;
  for (int i = 0; i < 2; ++i) {
    if (!SameMarkers(&p->pi_Markers[i], p->pi_MarkerCount[i], &s->pi_Markers[i], s->pi_MarkerCount[i])) return false;
  }
  if (!SameMarkers(&p->pi_Ranges, p->pi_RangeCount, &s->pi_Ranges, s->pi_RangeCount)) return false;
  {
    const SampleInfo* st = ListFirstAs<SampleInfo>(&s->pi_Samples);
    for (const SampleInfo* pt = ListFirstAs<SampleInfo>(&p->pi_Samples); pt && st;
         pt = ListNextAs(pt), st = ListNextAs(st)) {
      if (!SameMixSettings(pt, st) || !SameCurves(pt, st) || !SameTrackControlTable(pt, st)) return false;
    }
  }
  // Known without reading the objects when none was touched since.
  if (ObjectsUnchangedSince(p, s)) return true;
  const SampleInfo* st = ListFirstAs<SampleInfo>(&s->pi_Samples);
  for (const SampleInfo* pt = ListFirstAs<SampleInfo>(&p->pi_Samples); pt && st;
       pt = ListNextAs(pt), st = ListNextAs(st)) {
    const SampleInfo* holder = ObjectListHolder(st);
    if (pt->si_ObjectCount != holder->si_ObjectCount) return false;
    const PlayListEntry* a = ListFirstAs<PlayListEntry>(&pt->si_Objects);
    const PlayListEntry* b = ListFirstAs<PlayListEntry>(&holder->si_Objects);
    for (; a != nullptr && b != nullptr; a = ListNextAs(a), b = ListNextAs(b)) {
      if (a->ple_Changed) return false;
      const PlayListEntry* r = ResolveEntry(b);
      if (r == nullptr || !ObjectsEqual(a, r)) return false;
    }
  }
  return true;
}

// Takes the current state as the snapshot the project stands at, in place
// of the one there: same name, same place in the history. An undo of the
// coming command, and a failure of it, then come back to exactly this.
bool RefreshStandingSnapshot(ProjektInfo* p) {
  ProjektInfo* old = GetUndoSnapshotAt(p, p->pi_UndoPosition);
  if (old == nullptr) return false;
  char name[sizeof old->pi_UndoName];
  std::memcpy(name, old->pi_UndoName, sizeof name);
  const int32_t keep = old->pi_UndoKeep;
  std::vector<uint32_t> links = GetSnapshotWaveStepLinks(old);
  // The snapshots newer than the standing one go, as with any new step.
  // The new one only replaces a step, so a full history keeps its oldest:
  // the depth limit would drop it for the moment both are in the list.
  ProjektInfo* s = nullptr;
  {
    int32_t& depth = GetProjectSettings().undoDepth;
    const int32_t limit = depth;
    depth = 0;
    s = MakeSnapshot(p, 0, kUndoForce, 0, 0);
    depth = limit;
  }
  if (s == nullptr) return false;
  if (ProjektInfo* replaced = ListNextAs(s)) {
    CarryFileTempoWaves(replaced, s);
    DeleteUndoProjekt(replaced, p, 0);
  }
  std::memcpy(s->pi_UndoName, name, sizeof name);
  s->pi_UndoKeep = keep;
  SetSnapshotWaveStepLinks(s, std::move(links));
  return true;
}

bool InUndoList(const ProjektInfo* p, const ProjektInfo* snapshot) {
  if (snapshot == nullptr || p->pi_UndoList.first == nullptr) return false;
  for (const ProjektInfo* s = ListFirstAs<ProjektInfo>(&p->pi_UndoList); s; s = ListNextAs(s)) {
    if (s == snapshot) return true;
  }
  return false;
}

void NameStep(ProjektInfo* snapshot, ArrStepText text) {
  const char* tab = std::strchr(snapshot->pi_UndoName, '\t');
  const std::string clock = tab != nullptr ? std::string(tab) : std::string();
  const std::string name = ArrStepTextString(text);
  std::snprintf(snapshot->pi_UndoName, sizeof snapshot->pi_UndoName, "%s%s", name.c_str(),
                clock.c_str());
}

}  // namespace

std::string ArrStepTextString(ArrStepText text) {
  return ResString(text.id, text.text != nullptr ? text.text : "Unknown");
}

int64_t ArrangementEditNow() { return gEditClock(); }

void SetArrangementEditClock(int64_t (*clock)()) {
  gEditClock = clock != nullptr ? clock : &SteadyMillis;
  SetUndoClock(clock);
}

ArrangementEditStep::~ArrangementEditStep() { Discard(); }

bool ArrangementEditStep::Begin(ProjektInfo* arrangement) {
  Discard();
  if (arrangement == nullptr) return false;
  keepOne_ = !UndoOn(arrangement);
  if (arrangement->pi_UndoList.first == nullptr || arrangement->pi_UndoCount == 0) {
    // The state before the first edit, so that undo and a failure can
    // reach it.
    if (MakeSnapshot(arrangement, 0, kUndoForce, 0, 0) == nullptr) return false;
  } else {
    // The console's links as the tracks' tables are compared below.
    KeepProjektMixerLinks(arrangement);
    const ProjektInfo* standing = GetUndoSnapshotAt(arrangement, arrangement->pi_UndoPosition);
    if (standing != nullptr && !MatchesSnapshot(arrangement, standing) && !RefreshStandingSnapshot(arrangement))
      return false;
  }
  project_ = arrangement;
  HoldUndoSnapshotView(project_, true);
  return true;
}

void ArrangementEditStep::Let() {
  if (project_ != nullptr) HoldUndoSnapshotView(project_, false);
  project_ = nullptr;
  fileTempoWaves_.clear();
  addedToStanding_.clear();
}

bool ArrangementEditStep::BeginWithMarkers(ProjektInfo* arrangement) { return Begin(arrangement); }

void ArrangementEditStep::KeepFileTempo(ProjektInfo* wave) {
  if (project_ == nullptr || wave == nullptr) return;
  if (std::find(fileTempoWaves_.begin(), fileTempoWaves_.end(), wave) != fileTempoWaves_.end()) return;
  fileTempoWaves_.push_back(wave);
  if (AddFileTempoToSnapshot(GetUndoSnapshotAt(project_, project_->pi_UndoPosition), wave))
    addedToStanding_.push_back(wave);
}

void ArrangementEditStep::LetFileTempoOfStanding() {
  if (project_ != nullptr) {
    const ProjektInfo* standing = GetUndoSnapshotAt(project_, project_->pi_UndoPosition);
    for (const ProjektInfo* wave : addedToStanding_) RemoveFileTempoFromSnapshot(standing, wave);
  }
  addedToStanding_.clear();
}

void ArrangementEditStep::OnRollBack(std::function<void()> undo) {
  if (project_ != nullptr && undo) rollbacks_.push_back(std::move(undo));
}

int ArrangementEditStep::RollBack() {
  ProjektInfo* p = project_;
  for (auto it = rollbacks_.rbegin(); it != rollbacks_.rend(); ++it) (*it)();
  rollbacks_.clear();
  ProjektInfo* snap = GetUndoSnapshotAt(p, p->pi_UndoPosition);
  if (snap == nullptr) return 0;
  // Going back to the snapshot the project already stands at is no undo:
  // the applied snapshot moves no wave step linked to it.
  ApplyUndoSnapshot(p, 0);
  // The command found the snapshot's range (Begin took it in).
  TakeMarkedRange(&p->pi_RangeInfo, snap->pi_RangeInfo);
  return 1;
}

bool ArrangementEditStep::Commit(ArrStepText text, int32_t mergeKey, uint32_t flags, int32_t key2) {
  ProjektInfo* p = project_;
  if (p == nullptr) return false;
  ProjektInfo* s = nullptr;
  if (keepOne_) {
    s = MakeSnapshot(p, text.id, kUndoForce, 0, 0);
    if (s != nullptr) {
      while (p->pi_UndoCount > 1) {
        DeleteUndoProjekt(ListLastAs<ProjektInfo>(&p->pi_UndoList), p, 0);
      }
      p->pi_UndoPosition = 0;
    }
  } else {
    const ProjektInfo* standing = GetUndoSnapshotAt(p, p->pi_UndoPosition);
    s = CreateUndoProjekt(p, text.id, flags & ~kUndoForce, mergeKey, key2);
    if (s == nullptr && !InUndoList(p, standing)) {
      // The state before is no longer in the history, so the change stays
      // and only its step is lost. (Merges and the depth limit drop steps
      // only once the new one is made: a failed step leaves the state
      // before in place and the command goes back as any failed one.)
      Let();
      rollbacks_.clear();
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
          o->ple_Changed = 1;
        }
      }
      ShowMessageText("There was not enough memory for the undo step of this edit.", 0x10);
      return false;
    }
  }
  if (s == nullptr) {
    Fail(nullptr);
    return false;
  }
  for (ProjektInfo* wave : fileTempoWaves_)
    if (IsValidPhysicalPI(wave) != 0) AddFileTempoToSnapshot(s, wave);
  NameStep(s, text);
  Let();
  rollbacks_.clear();
  return true;
}

int ArrangementEditStep::Fail(const char* message) {
  if (project_ == nullptr) return 0;
  const int back = RollBack();
  LetFileTempoOfStanding();
  Let();
  if (message != nullptr && *message != 0) ShowMessageText(message, 0x10);
  return back;
}

void ArrangementEditStep::Discard() {
  LetFileTempoOfStanding();
  Let();
  rollbacks_.clear();
}

bool HoldStateBefore(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return true;
  ArrangementEditStep step;
  if (!step.BeginWithMarkers(project)) return false;
  step.Discard();
  return true;
}

bool WithdrawArrangementStep(ProjektInfo* arrangement, const ProjektInfo* step) {
  if (arrangement == nullptr || step == nullptr || arrangement->pi_UndoPosition != 0 ||
      arrangement->pi_UndoCount < 2 || GetUndoSnapshotAt(arrangement, 0) != step)
    return false;
  // A later step must not merge into the one before by the withdrawn one's key.
  ClearUndoMergeKey();
  DeleteUndoProjekt(GetUndoSnapshotAt(arrangement, 0), arrangement, 0);
  return true;
}

bool RecordArrangementStep(ProjektInfo* arrangement, ArrStepText text, int32_t mergeKey,
                           uint32_t flags, int32_t key2) {
  if (arrangement == nullptr) return false;
  // The change is made: there is no state before it to keep, and a failed
  // snapshot has nothing to go back to.
  ProjektInfo* s = nullptr;
  if (!UndoOn(arrangement)) {
    s = MakeSnapshot(arrangement, text.id, kUndoForce, 0, 0);
    while (s != nullptr && arrangement->pi_UndoCount > 1) {
      DeleteUndoProjekt(ListLastAs<ProjektInfo>(&arrangement->pi_UndoList), arrangement, 0);
    }
  } else {
    s = CreateUndoProjekt(arrangement, text.id, flags & ~kUndoForce, mergeKey, key2);
  }
  if (s == nullptr) return false;
  NameStep(s, text);
  return true;
}

}  // namespace rx
