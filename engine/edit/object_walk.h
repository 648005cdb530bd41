#pragma once
// Visiting the objects of the open arrangements, optionally with the
// objects their undo snapshots keep (a snapshot's placeholder stands for a
// live object, which is visited once). User-interface thread.
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/projects.h"
#include "engine/project/undo_sharing.h"
#include "engine/storage/systembase.h"

namespace rx::objectwalk {

// f(arrangement, object, live): `live` is false for a snapshot's own copy.
template <class F>
void ForEachObjectOf(ProjektInfo* arrangement, bool withSnapshots, F&& f) {
  std::unordered_set<const PlayListEntry*> seen;
  const auto walk = [&](ProjektInfo* p, bool live) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      // A snapshot's track may share an older one's list.
      for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&ObjectListHolder(t)->si_Objects); e; e = ListNextAs(e)) {
        PlayListEntry* o = e->ple_Kind == kEntryUndoObject ? reinterpret_cast<UndoPlayListEntry*>(e)->ple_Object
                           : e->ple_Kind == kEntryObject   ? e
                                                           : nullptr;
        if (o == nullptr || !seen.insert(o).second) continue;
        f(arrangement, o, live);
      }
    }
  };
  walk(arrangement, true);
  if (!withSnapshots) return;
  for (ProjektInfo* s = ListFirstAs<ProjektInfo>(&arrangement->pi_UndoList); s; s = ListNextAs(s)) walk(s, false);
}

template <class F>
void ForEachArrangementObject(bool withSnapshots, F&& f) {
  if (SysBase == nullptr) return;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    ForEachObjectOf(v, withSnapshots, f);
  }
}

// The undo frames of the arrangements one edit of a wave project changes:
// each begun before its first change, all committed or failed together.
class ArrangementSteps {
 public:
  // false when the arrangement's state before could not be kept.
  bool Begin(ProjektInfo* arrangement) {
    for (const auto& s : steps_) {
      if (s->Project() == arrangement) return true;
    }
    auto step = std::make_unique<ArrangementEditStep>();
    if (!step->Begin(arrangement)) return false;
    steps_.push_back(std::move(step));
    return true;
  }
  // The arrangements that changed take the step; the others none.
  // `waveStep`, the id of the wave's own undo step for the edit, goes into
  // the state each step leaves: undo and redo of the arrangement step take
  // the wave step with them, so that objects and samples stay together.
  void Commit(ArrStepText text, const std::vector<ProjektInfo*>& changed, uint32_t waveStep = 0) {
    for (const auto& s : steps_) {
      bool did = false;
      for (ProjektInfo* v : changed) did = did || v == s->Project();
      if (did) {
        ProjektInfo* v = s->Project();
        if (waveStep != 0) SetSnapshotWaveStepLink(GetUndoSnapshotAt(v, v->pi_UndoPosition), waveStep);
        s->Commit(text);
      } else {
        s->Discard();
      }
    }
    steps_.clear();
  }
  void Fail() {
    for (const auto& s : steps_) s->Fail(nullptr);
    steps_.clear();
  }

 private:
  std::vector<std::unique_ptr<ArrangementEditStep>> steps_;
};

// Begins the frame of every open arrangement with an object playing from
// `wave`. false when one could not be kept (the others are discarded).
inline bool BeginStepsForWave(ArrangementSteps& steps, const ProjektInfo* wave) {
  if (SysBase == nullptr) return true;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    bool uses = false;
    ForEachObjectOf(v, false, [&](ProjektInfo*, PlayListEntry* o, bool) { uses = uses || o->ple_PI == wave; });
    if (uses && !steps.Begin(v)) return false;
  }
  return true;
}

}  // namespace rx::objectwalk
