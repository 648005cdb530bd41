#pragma once
// Visiting the objects of the open arrangements, optionally with the
// objects their undo snapshots keep (a snapshot's placeholder stands for a
// live object, which is visited once). User-interface thread.
#include <unordered_set>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/systembase.h"

namespace rx::objectwalk {

// f(arrangement, object, live): `live` is false for a snapshot's own copy.
template <class F>
void ForEachObjectOf(ProjektInfo* arrangement, bool withSnapshots, F&& f) {
  std::unordered_set<const PlayListEntry*> seen;
  const auto walk = [&](ProjektInfo* p, bool live) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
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

}  // namespace rx::objectwalk
