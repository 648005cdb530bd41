/*
 * Edits the object lists of single tracks: objects are split at a position, deleted, shifted,
 * moved or copied between tracks, and pasted. Most edits walk a track through ForObjects and test
 * an object's start against half-open spans, so the optional split at the borders has to come
 * first for the tests to see pieces instead of whole objects. Ripple edits can run in two steps
 * that share a flag on the objects: one call marks what lies behind the edit, and a later one
 * moves what is marked. Copies and moves into another track rebase times so that the span's start
 * becomes 0, and pasting adds the destination back.
 */
#include "engine/edit/arr_prims_pending.h"

#include <algorithm>
#include <set>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/object_positions.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"

namespace rx {

namespace {

bool IsObject(const PlayListEntry* o) { return o != nullptr && o->ple_Kind == kEntryObject; }

// The successor is fetched before the callback runs, so f may delete its object or relink it into
// another list. It must not remove the following entry. Entries that are not objects are passed
// over.
template <class F>
void ForObjects(SampleInfo* track, F f) {
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o;) {
    PlayListEntry* next = ListNextAs(o);
    if (IsObject(o)) f(o);
    o = next;
  }
}

// Objects locked in place never receive the mark, which keeps them out of every move that asks for
// marked objects.
void Mark(PlayListEntry* o) {
  if (!IsObjectLockedInPlace(o)) o->ple_Flags |= kObjRippleMark;
}

// Cuts the copy to [0, to - from) after it was moved by -from.
void CutToSpan(PlayListEntry* c, int64_t from, int64_t to) {
  ShiftObject(c, -from);
  if (c->ple_StartZeit < 0) {
    const int64_t cut = -c->ple_StartZeit;
    c->ple_SourceOffset += cut;
    c->ple_OrigSourceStart += cut;
    c->ple_StartZeit = 0;
  }
  const int64_t end = to - from;
  // With a negative from the end stays uncut.
  if (from >= 0 && c->ple_EndZeit > end) {
    c->ple_SourceEnd -= c->ple_EndZeit - end;
    c->ple_EndZeit = end;
  }
  const int64_t length = c->ple_EndZeit - c->ple_StartZeit;
  // The fade-in is limited first and the fade-out gets what remains, so together they never exceed
  // the shortened length.
  c->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(c->ple_FadeIn, length));
  c->ple_FadeOut = static_cast<int32_t>(std::min<int64_t>(c->ple_FadeOut, length - c->ple_FadeIn));
  c->ple_EffEndZeit = c->ple_EndZeit;
}

}  // namespace

int SplitObjectsAtPosition(ProjektInfo*, SampleInfo* track, int64_t position, uint32_t flags) {
  if (track == nullptr) return 1;
  int ok = 1;
  ForObjects(track, [&](PlayListEntry* o) {
    // Both comparisons are strict: an object that starts or ends exactly at the position is left
    // whole, so no empty piece arises.
    if (o->ple_StartZeit < position && position < o->ple_EndZeit) {
      PlayListEntry* right = SplitObjectAt(track, o, position, 0);
      if (right == nullptr) {
        // This leaves only the callback. The walk goes on with the remaining objects, and the
        // failure is reported at the end.
        ok = 0;
        return;
      }
      right->ple_Flags |= kObjTouched;
      if (flags & 8) Mark(right);
    }
  });
  return ok;
}

// An empty span or a null track counts as success. Without flag 1, an object reaching in from
// before `from` stays whole, while one that starts inside and reaches past `to` is deleted whole.
int DeleteObjectsInRange(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, int closeGap,
                         uint32_t flags) {
  if (track == nullptr || to <= from) return 1;
  if ((flags & 1) &&
      (!SplitObjectsAtPosition(project, track, from, 0) || !SplitObjectsAtPosition(project, track, to, 0))) {
    return 0;
  }
  if (!(flags & 4)) {
    ForObjects(track, [&](PlayListEntry* o) {
      if (from <= o->ple_StartZeit && o->ple_StartZeit < to) DeleteVipObject(track, o);
    });
  }
  if (!closeGap) return 1;
  // Flag 2 wins over flag 4 here. Nothing has moved yet, so the track needs no sorting.
  if (flags & 2) {
    ForObjects(track, [&](PlayListEntry* o) {
      if (o->ple_StartZeit >= to) Mark(o);
    });
    return 1;
  }
  ForObjects(track, [&](PlayListEntry* o) {
    // With from 100 and to 150, an object at 180 goes to 130. Under flag 4 unmarked objects stay
    // behind, so the order can change and the track is sorted afterwards.
    if (o->ple_StartZeit >= to && (!(flags & 4) || (o->ple_Flags & kObjRippleMark))) ShiftObject(o, from - to);
  });
  SortTrackObjects(0, track);
  return 1;
}

int ShiftTrackObjects(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, uint32_t flags) {
  if (track == nullptr) return 1;
  if ((flags & 1) && !SplitObjectsAtPosition(project, track, from, 0)) return 0;
  ForObjects(track, [&](PlayListEntry* o) {
    // An object that starts before `from` and reaches across it stays put unless flag 1 has split
    // it.
    if (o->ple_StartZeit < from) return;
    if (flags & 2) {
      Mark(o);
    } else if (!(flags & 4) || (o->ple_Flags & kObjRippleMark)) {
      ShiftObject(o, to - from);
    }
  });
  SortTrackObjects(0, track);
  return 1;
}

// Calling this twice moves the same objects twice, unless ClearRippleMarks runs in between.
void MoveMarkedObjects(SampleInfo* track, int64_t delta) {
  if (track == nullptr || delta == 0) return;
  ForObjects(track, [&](PlayListEntry* o) {
    if (o->ple_Flags & kObjRippleMark) ShiftObject(o, delta);
  });
  SortTrackObjects(0, track);
}

void ClearRippleMarks(ProjektInfo* project) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForObjects(t, [](PlayListEntry* o) { o->ple_Flags &= ~kObjRippleMark; });
  }
}

void DeselectObjectsAllTracks(ProjektInfo* project) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForObjects(t, [](PlayListEntry* o) { o->ple_Flags &= ~(kObjectSelected | kObjSelectionDrawn); });
  }
}

// Resets the flag that SplitObjectsAtPosition puts on right-hand pieces, so that a following edit
// finds it only on its own.
void ClearTouchedFlags(ProjektInfo* project) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForObjects(t, [](PlayListEntry* o) { o->ple_Flags &= ~kObjTouched; });
  }
}

int CopyTrackObjectsInRange(ProjektInfo*, const SampleInfo* source, SampleInfo* target, int64_t from,
                            int64_t to, uint32_t /*mask*/) {
  if (source == nullptr || target == nullptr) return 0;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&source->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    // Objects that merely touch a border are skipped, so CutToSpan gets a real overlap.
    if (o == nullptr || o->ple_EndZeit <= from || o->ple_StartZeit >= to) continue;
    PlayListEntry* c = CopyObject(o);
    if (c == nullptr) return 0;
    CutToSpan(c, from, to);
    ListAddTail(&target->si_Objects, &c->node, &target->si_ObjectCount, kListIndexLists);
  }
  return 1;
}

int CopySelectedTrackObjects(ProjektInfo*, const SampleInfo* source, SampleInfo* target, int64_t from,
                             int64_t to) {
  if (source == nullptr || target == nullptr) return 0;
  for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&source->si_Objects); o; o = ListNextAs(o)) {
    if (!IsObject(o) || !(o->ple_Flags & kObjectSelected) || o->ple_EndZeit <= from || o->ple_StartZeit >= to) {
      continue;
    }
    PlayListEntry* c = CopyObject(o);
    if (c == nullptr) return 0;
    CutToSpan(c, from, to);
    ListAddTail(&target->si_Objects, &c->node, &target->si_ObjectCount, kListIndexLists);
  }
  return 1;
}

// Relinks the objects themselves, uncut: one that starts before `from` ends up with a negative
// start. The tracks must differ, as an object appended to the list being walked would be met
// again.
void MoveSelectedObjectsToTrack(SampleInfo* source, SampleInfo* target, int64_t from) {
  if (source == nullptr || target == nullptr) return;
  ForObjects(source, [&](PlayListEntry* o) {
    if (!(o->ple_Flags & kObjectSelected)) return;
    ListRemove(&o->node, &source->si_ObjectCount, kListIndexLists);
    ShiftObject(o, -from);
    ListAddTail(&target->si_Objects, &o->node, &target->si_ObjectCount, kListIndexLists);
  });
}

int MoveTrackObjectsInRange(ProjektInfo* project, SampleInfo* source, SampleInfo* target, int64_t from,
                            int64_t to, uint32_t flags) {
  if (source == nullptr || target == nullptr) return 1;
  if ((flags & 4) && !SplitObjectsAtPosition(project, source, from, 0)) return 0;
  if ((flags & 8) && !SplitObjectsAtPosition(project, source, to, 0)) return 0;
  ForObjects(source, [&](PlayListEntry* o) {
    // Only the start decides. Without the split at `to`, an object crossing that border moves
    // whole; without the one at `from`, an object crossing it stays in the source.
    if (o->ple_StartZeit < from || o->ple_StartZeit >= to) return;
    ListRemove(&o->node, &source->si_ObjectCount, kListIndexLists);
    ShiftObject(o, -from);
    ListAddTail(&target->si_Objects, &o->node, &target->si_ObjectCount, kListIndexLists);
  });
  return 1;
}

int PasteTrackObjects(ProjektInfo*, const SampleInfo* source, SampleInfo* target, int64_t from, int64_t origin,
                      int64_t limit, int select, const char* name, double factor, int limited, uint32_t) {
  if (source == nullptr || target == nullptr) return 0;
  bool first = true;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&source->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr || o->ple_StartZeit < from) continue;
    if (limited && o->ple_EndZeit > limit + from - origin) continue;
    PlayListEntry* c = CopyObject(o);
    if (c == nullptr) return 0;
    // A factor of 0 counts as unscaled, which also avoids the division. With origin 0, limit 1000
    // and factor 2, a start of 400 lands at 1200; the length is kept and the stretch doubles, up
    // to 2.0.
    if (factor != 0.0 && factor != 1.0) {
      const int64_t length = c->ple_EndZeit - c->ple_StartZeit;
      c->ple_StartZeit = static_cast<int64_t>(static_cast<double>(o->ple_StartZeit - origin) / factor) + limit;
      c->ple_EndZeit = c->ple_StartZeit + length;
      c->ple_Stretch = static_cast<float>(std::clamp(c->ple_Stretch * factor, 0.5, 2.0));
    } else {
      ShiftObject(c, limit - origin);
    }
    c->ple_EffEndZeit = c->ple_EndZeit;
    // Any selection that came with the copy is dropped, so `select` alone decides.
    c->ple_Flags &= ~(kObjectSelected | kObjSelectionDrawn);
    if (select == 1 || (select == 2 && first)) c->ple_Flags |= kObjectSelected;
    if (name != nullptr) SetObjectName(c, name);
    // The insertion sorts by position, so it has to follow the move. `first` is cleared only after
    // a real paste, so skipped objects don't use it up.
    InsertObjectSorted(c, target);
    first = false;
  }
  return 1;
}

int PasteAllTrackObjects(ProjektInfo* project, const SampleInfo* source, SampleInfo* target, int64_t offset) {
  // The very low `from` admits objects that start before 0, and a quarter of the minimum leaves
  // room for arithmetic without overflow.
  return PasteTrackObjects(project, source, target, INT64_MIN / 4, 0, offset, 0, nullptr, 1.0, 0, 0x200005);
}

// Group 0 means ungrouped and is left alone. If this project uses 3 and 5, another uses 3, and 9
// is free, every 3 here becomes 9 on all tracks, so the group stays together, and 5 is kept.
void MakeGroupNumbersUnique(ProjektInfo* project) {
  if (project == nullptr || SysBase == nullptr) return;
  std::set<uint16_t> elsewhere;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p)) {
    if (p == project) continue;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      ForObjects(t, [&](PlayListEntry* o) {
        if (o->ple_Group != 0) elsewhere.insert(o->ple_Group);
      });
    }
  }
  std::set<uint16_t> mine;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForObjects(t, [&](PlayListEntry* o) {
      if (o->ple_Group != 0 && elsewhere.count(o->ple_Group)) mine.insert(o->ple_Group);
    });
  }
  for (uint16_t old : mine) {
    const uint16_t fresh = GetUnusedGroupId();
    // With no free number left, the remaining clashes keep their old numbers.
    if (fresh == 0) return;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      ForObjects(t, [&](PlayListEntry* o) {
        if (o->ple_Group == old) o->ple_Group = fresh;
      });
    }
  }
}

void RenumberSplitGroups(ProjektInfo* project, int64_t) {
  if (project != nullptr) ClearTouchedFlags(project);
}

void CrossfadeTrackAt(ProjektInfo*, SampleInfo*, int64_t, int) {}
void CrossfadeRangeTracksAt(ProjektInfo*, int64_t, int) {}

}  // namespace rx
