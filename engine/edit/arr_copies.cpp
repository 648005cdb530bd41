/*
 * Puts objects on another track in three ways: as clones, by unlinking an entry and linking the
 * same one elsewhere, and as undo entries that only refer to an object a snapshot already holds.
 * The clones made here start in NewCopy, which links them at a provisional place;
 * CopyObjectIntoTrack then cuts them to a range, while PasteObject places them at an offset and
 * may change their speed. The track-wide functions pick the objects and pass each on, and a
 * failure part way leaves the earlier results linked. CopyTrackForUndo decides per object between
 * clone and reference by matching ids with the previous snapshot.
 */
#include "engine/edit/arr_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/services/chain_edit_copies.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/playback/object_editor.h"
#include "engine/playback/object_positions.h"
#include "engine/services/project_engine.h"
#include "engine/mixing/plugin_chain.h"

namespace rx {

namespace {

constexpr uint32_t kPitchFollowsSpeed = 0x20;  // ple_Flags2

// A new entry made a copy of `object` under `mask`, linked behind `after`
// and holding a user of its source; null when the pool or a chain copy
// failed (nothing linked then).
PlayListEntry* NewCopy(ProjektInfo* project, SampleInfo* targetTrack, const PlayListEntry* object,
                       PlayListEntry* after, uint32_t mask) {
  // The properties are copied before the entry is linked, so a failed copy can be freed without
  // the target list or its count ever having seen it.
  ObjectListEdit edit;
  PlayListEntry* c = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (c == nullptr) return nullptr;
  if (!CopyObjectProperties(project, c, object, mask)) {
    FreePlayListEntry(c, 0);
    return nullptr;
  }
  ListInsert(&targetTrack->si_Objects, AsNode(c), after != nullptr ? AsNode(after) : nullptr,
             &targetTrack->si_ObjectCount, kListIndexLists);
  // Only a source that belongs to a project gets a user; the copy counts as one from here on,
  // besides the original's own.
  if (c->ple_SI != nullptr && FindProjektOfSample(c->ple_SI) != nullptr) LockSample(c->ple_SI);
  return c;
}

// Reads the id of either kind of entry through the undo type, so both records must keep ple_Id at
// the same place and their list node at the front.
int32_t EntryId(const void* entry) { return static_cast<const UndoPlayListEntry*>(entry)->ple_Id; }

}  // namespace

// Works in track time relative to `from`: the copy is shifted first, so the range becomes [0, to -
// from) and whatever lies outside it is cut from the copy. The original is only read.
PlayListEntry* CopyObjectIntoTrack(ProjektInfo* project, const SampleInfo* /*sourceTrack*/,
                                   SampleInfo* targetTrack, const PlayListEntry* object,
                                   PlayListEntry* after, int64_t from, int64_t to, uint32_t mask) {
  ObjectListEdit edit;
  if (targetTrack == nullptr || object == nullptr) return nullptr;
  PlayListEntry* c = NewCopy(project, targetTrack, object, after, mask);
  if (c == nullptr) return nullptr;
  // kTrackStart is the smallest int64, whose negation would overflow, so a whole-track copy leaves
  // before any arithmetic with `from`.
  if (from == kTrackStart) {
    // kCopyKeepId contains the no-resort bit, so a copy that keeps its id also stays exactly
    // behind `after`.
    if (!(mask & kCopyNoResort)) ResortObjectInTrack(targetTrack, c);
    return c;
  }
  if (from != 0) ShiftObject(c, -from);
  // The effective end is taken from the original, moved like the rest; if a cut follows, it is
  // limited to the new end further down.
  c->ple_EffEndZeit = object->ple_EffEndZeit - from;
  bool cutHead = false;
  bool cutTail = false;
  // With `from` 1000 an object starting at 400 now stands at -600: the 600 before the range are
  // missing, and the source position has to advance by as much so that the sound stays in place.
  if (c->ple_StartZeit < 0) {
    const int64_t missing = -c->ple_StartZeit;
    ShiftObjectSourceOffset(c, missing);
    // A negative ple_SourceFrom is left alone, as CrossfadeObjectIn does.
    if (c->ple_SourceFrom >= 0) c->ple_SourceFrom += missing;
    // The hotspot stays on its sound, as with a split.
    if (c->ple_Hotspot > 0) c->ple_Hotspot = static_cast<int32_t>(std::max<int64_t>(0, c->ple_Hotspot - missing));
    cutHead = true;
  }
  // An open end is never subtracted from, and a negative `from` cuts no tail. With the range 1000
  // to 5000, an end shifted to 5000 exceeds the range's length of 4000, so 1000 goes from both the
  // track end and the source end.
  if (from >= 0 && to != kTrackEnd && c->ple_EndZeit > to - from) {
    const int64_t d = c->ple_EndZeit - (to - from);
    c->ple_EndZeit -= d;
    c->ple_SourceEnd -= d;
    cutTail = true;
  }
  if (cutHead || cutTail) {
    const int64_t length = c->ple_EndZeit - c->ple_StartZeit;
    if (mask & kCopyCutFades) {
      if (cutHead) c->ple_FadeIn = 0;
      if (cutTail) c->ple_FadeOut = 0;
    }
    // Fades the cut did not remove must still fit. The fade-in is served first and the fade-out
    // takes what remains: on a length of 1000, fades of 800 and 500 become 800 and 200.
    c->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(c->ple_FadeIn, length));
    c->ple_FadeOut = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(c->ple_FadeOut, length - c->ple_FadeIn)));
    c->ple_EffEndZeit = std::min(c->ple_EffEndZeit, c->ple_EndZeit);
    // A hotspot the cut left outside the copy is none.
    if (c->ple_Hotspot < 0 || c->ple_Hotspot >= length) c->ple_Hotspot = 0;
    UpdateObjectDerivedPositions(c, 0x33, 0x20000);
  }
  if (!(mask & kCopyNoResort)) ResortObjectInTrack(targetTrack, c);
  return c;
}

// The place given by `after` is only a first guess: the copy is re-sorted at the end whatever the
// mask says, so kCopyNoResort has no effect here.
PlayListEntry* PasteObject(ProjektInfo* project, const SampleInfo* /*sourceTrack*/, SampleInfo* targetTrack,
                           const PlayListEntry* object, PlayListEntry* after, int64_t offset,
                           int64_t origin, double factor, uint32_t mask) {
  ObjectListEdit edit;
  if (targetTrack == nullptr || object == nullptr) return nullptr;
  PlayListEntry* c = NewCopy(project, targetTrack, object, after, mask);
  if (c == nullptr) return nullptr;
  if (factor != 0.0 && factor != 1.0) {
    const int64_t length = c->ple_EndZeit - c->ple_StartZeit;
    // With start 3000, origin 1000, factor 2 and offset 500 the copy starts at 2000 / 2 + 500 =
    // 1500. The start is read from the original, and the length is carried over unscaled before
    // the derived positions are updated.
    c->ple_StartZeit = static_cast<int64_t>(static_cast<double>(object->ple_StartZeit - origin) / factor) + offset;
    c->ple_EndZeit = c->ple_StartZeit + length;
    const double speed = static_cast<double>(object->ple_Stretch) * factor;
    const double clamped = std::clamp(speed, 0.5, 2.0);
    // Speed 1.5 with factor 2 would give 3.0: the copy gets 2.0, but stays at 1.5 when its pitch
    // follows the speed. A result within the range is stored either way.
    if (!(clamped != speed && (c->ple_Flags2 & kPitchFollowsSpeed))) c->ple_Stretch = static_cast<float>(clamped);
  } else {
    ShiftObject(c, offset - origin);
  }
  // Unlike a cut copy, a pasted one drops the original's effective end and starts again from its
  // full end.
  c->ple_EffEndZeit = c->ple_EndZeit;
  UpdateObjectDerivedPositions(c, 0x33, 0x20000);
  ResortObjectInTrack(targetTrack, c);
  return c;
}

// An entry that resolves to no object ends the run with 0, and so does a failed copy. The mask
// 0x800 holds neither the cut-fades nor the no-resort bit, so fades at a cut are shortened rather
// than removed and each copy is sorted in.
int CopySelectedTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                             int64_t from, int64_t to) {
  ObjectListEdit edit;
  if (sourceTrack == nullptr || targetTrack == nullptr) return 0;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr) return 0;
    // The range is half open: an object ending exactly at `from` or starting exactly at `to` is
    // not touched by it.
    if (!(o->ple_Flags & kObjFlagSelected) || o->ple_EndZeit <= from || o->ple_StartZeit >= to) continue;
    if (CopyObjectIntoTrack(project, sourceTrack, targetTrack, o,
                            ListLastAs<PlayListEntry>(&targetTrack->si_Objects), from, to, 0x800) == nullptr) {
      return 0;
    }
  }
  return 1;
}

int PasteTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                      int64_t from, int64_t origin, int64_t limit, int select, const char* name,
                      double factor, int limited, uint32_t mask) {
  ObjectListEdit edit;
  if (sourceTrack == nullptr || targetTrack == nullptr) return 0;
  // Finds the last target object that starts before the paste position; none leaves null, which
  // links the first copy at the head.
  PlayListEntry* after = ListLastAs<PlayListEntry>(&targetTrack->si_Objects);
  while (after != nullptr && !(after->ple_StartZeit < limit)) after = ListPrevAs(after);
  bool first = true;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr || o->ple_StartZeit < from) continue;
    // The bound is in source time. With `from` 200, `origin` 0 and `limit` 5000 an object may end
    // at 5200 at the latest.
    if (limited && o->ple_EndZeit > limit + from - origin) continue;
    PlayListEntry* c = PasteObject(project, sourceTrack, targetTrack, o, after, limit, origin, factor,
                                   mask != 0 ? mask : kCopyPaste);
    if (c == nullptr) return 0;
    // The new speed would also have shifted the pitch. The link is cut and the old speed, as
    // semitones, becomes the object's own pitch, so it sounds as high as before. Where PasteObject
    // refused an out-of-range speed the stretch is unchanged, and the link stays.
    if (factor != 1.0 && (c->ple_Flags2 & kPitchFollowsSpeed) && c->ple_Stretch != o->ple_Stretch) {
      c->ple_Flags2 &= ~kPitchFollowsSpeed;
      // A ratio of zero or less has no value in semitones, so no pitch is set for it.
      if (o->ple_Stretch > 0.0f) {
        rx::effects::ObjectEditCopyScope copy(c);
        SetObjectPitchFactor(c, static_cast<float>(PitchRatioToSemitones(o->ple_Stretch)),
                             kTempoOptCreate);
      }
    }
    // With `select` 0 the copy keeps whatever flags it was made with; 2 clears the selection on
    // all but the first pasted object, and other values clear it on each.
    if (select == 1 || (select == 2 && first)) {
      c->ple_Flags |= kObjFlagSelected;
    } else if (select != 0) {
      c->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
    }
    if (name != nullptr) SetObjectName(c, name);
    first = false;
    after = c;
  }
  return 1;
}

// Passing no predecessor links each copy at the head, and the re-sort in PasteObject then finds
// its place. Entries that resolve to no object are skipped here instead of ending the run.
int PasteAllTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                         int64_t offset) {
  ObjectListEdit edit;
  if (sourceTrack == nullptr || targetTrack == nullptr) return 0;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr) continue;
    if (PasteObject(project, sourceTrack, targetTrack, o, nullptr, offset, 0, 1.0, kCopyPaste) == nullptr) return 0;
  }
  return 1;
}

// The entry itself changes lists, so its id and its user of the source go along and nothing is
// locked again. Objects are appended in source order without a re-sort; the target stays sorted
// only if its own objects start no later.
void MoveSelectedObjectsToTrack(SampleInfo* sourceTrack, SampleInfo* targetTrack, int64_t from) {
  ObjectListEdit edit;
  if (sourceTrack == nullptr || targetTrack == nullptr) return;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); o;) {
    // The successor is fetched before the move, because appending the node to the target rewrites
    // its links.
    PlayListEntry* next = ListNextAs(o);
    if (o->ple_Kind == kEntryObject && (o->ple_Flags & kObjFlagSelected)) {
      ListRemove(AsNode(o), &sourceTrack->si_ObjectCount, kListIndexLists);
      ShiftObject(o, -from);
      ListAddTail(&targetTrack->si_Objects, AsNode(o), &targetTrack->si_ObjectCount, kListIndexLists);
    }
    o = next;
  }
}

// An object goes by its start alone. With a split at 1000, an object from 800 to 1500 leaves its
// first 200 behind and the rest lands at 0; without the split it stays whole. An object reaching
// past `to` goes whole unless it was split there. A failed split only turns the result to 0, the
// move still runs.
int MoveTrackObjectsInRange(ProjektInfo* project, SampleInfo* sourceTrack, SampleInfo* targetTrack,
                            int64_t from, int64_t to, uint32_t flags) {
  ObjectListEdit edit;
  if (sourceTrack == nullptr || targetTrack == nullptr) return 0;
  int ok = 1;
  if (flags & 4) ok &= SplitObjectsAtPosition(project, sourceTrack, from, 0);
  if (flags & 8) ok &= SplitObjectsAtPosition(project, sourceTrack, to, 0);
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); o;) {
    PlayListEntry* next = ListNextAs(o);
    if (o->ple_Kind == kEntryObject && from <= o->ple_StartZeit && o->ple_StartZeit < to) {
      ListRemove(AsNode(o), &sourceTrack->si_ObjectCount, kListIndexLists);
      ShiftObject(o, -from);
      ListAddTail(&targetTrack->si_Objects, AsNode(o), &targetTrack->si_ObjectCount, kListIndexLists);
    }
    o = next;
  }
  return ok;
}

// Once the entry exists nothing more can fail, so the reference count and the source's user never
// have to be taken back. Here a null `after` means the tail, whereas NewCopy takes it as the head.
UndoPlayListEntry* MakeUndoReference(SampleInfo* snapshotTrack, PlayListEntry* object, void* after) {
  if (snapshotTrack == nullptr || object == nullptr) return nullptr;
  UndoPlayListEntry* u = CreateUndoPlayListEntry();
  if (u == nullptr) return nullptr;
  // The id is repeated in the reference so that FindObjectById can match it without resolving it.
  u->ple_Kind = kEntryUndoObject;
  u->ple_Id = object->ple_Id;
  u->ple_Object = object;
  object->ple_RefCount += 1;
  // Every entry of a snapshot track holds a user of its source, as the
  // copies do; freeing the track lets each go.
  if (object->ple_SI != nullptr && FindProjektOfSample(object->ple_SI) != nullptr) LockSample(object->ple_SI);
  if (after != nullptr) {
    ListInsert(&snapshotTrack->si_Objects, &u->node, static_cast<ListNode*>(after), &snapshotTrack->si_ObjectCount,
               kListIndexLists);
  } else {
    ListAddTail(&snapshotTrack->si_Objects, &u->node, &snapshotTrack->si_ObjectCount, kListIndexLists);
  }
  return u;
}

void* FindObjectById(const SampleInfo* track, const PlayListEntry* object, const void* hint) {
  if (track == nullptr || object == nullptr) return nullptr;
  // Two snapshots usually hold their objects in the same order, so the entry behind the last match
  // is the likely one and a whole track is matched in about one pass. After A in a list A B C, a
  // search for C misses on B and scans from the head. The hint must still be linked in this track.
  if (hint != nullptr) {
    ListNode* next = ListNext(static_cast<const ListNode*>(hint));
    if (next != nullptr && EntryId(next) == object->ple_Id) return next;
  }
  for (ListNode* n = ListFirst(&track->si_Objects); n != nullptr; n = ListNext(n)) {
    if (EntryId(n) == object->ple_Id) return n;
  }
  return nullptr;
}

// The caller's mask has to keep the ids: they are what the next snapshot matches by, and without
// them each object would be cloned again. Clones and references are both appended, so with
// kCopyKeepId the snapshot keeps the source's order, which the hint relies on.
int CopyTrackForUndo(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* snapshotTrack,
                     const SampleInfo* previousSnapshotTrack, int64_t from, int64_t to, uint32_t mask) {
  // The changed marks stay: they are cleared once the whole snapshot is
  // made (a snapshot that fails half way is thrown away, and the next one
  // must still see the changes).
  if (previousSnapshotTrack == nullptr) {
    return CopyTrackObjectsInRange(project, sourceTrack, snapshotTrack, from, to, mask) ? 1 : 0;
  }
  if (sourceTrack == nullptr || snapshotTrack == nullptr) return 0;
  const void* hint = nullptr;
  for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); e; e = ListNextAs(e)) {
    PlayListEntry* o = const_cast<PlayListEntry*>(ResolveEntry(e));
    if (o == nullptr) return 0;
    if (o->ple_EndZeit <= from || o->ple_StartZeit >= to) continue;
    void* found = FindObjectById(previousSnapshotTrack, o, hint);
    const PlayListEntry* earlier = found != nullptr ? ResolveEntry(found) : nullptr;
    // A new object without a match leaves the hint where it was, so the objects after it are still
    // found quickly.
    if (found != nullptr) hint = found;
    // The comparison also catches a difference that set no changed mark; a reference is made only
    // when both agree that nothing changed.
    if (o->ple_Changed || earlier == nullptr || !ObjectsEqual(earlier, o)) {
      // The snapshot's clone is no change of its own.
      const auto changed = o->ple_Changed;
      o->ple_Changed = 0;
      const PlayListEntry* copy = CopyObjectIntoTrack(project, sourceTrack, snapshotTrack, o,
                                                      ListLastAs<PlayListEntry>(&snapshotTrack->si_Objects), from,
                                                      to, mask | 0x800);
      // Put back before the result is tested, so a failed copy leaves the mark standing too.
      o->ple_Changed = changed;
      if (copy == nullptr) return 0;
    } else if (MakeUndoReference(snapshotTrack, const_cast<PlayListEntry*>(earlier), nullptr) == nullptr) {
      return 0;
    }
  }
  return 1;
}

int PluginChainHasClassId(const void* chain) {
  PlugInChainEntry entry{};
  // The chain has no count here: entries are read by index until the call returns something other
  // than 0.
  for (int i = 0; GetPlugInChainEntry(chain, i, &entry) == 0; ++i) {
    if (std::memcmp(entry.classId, kDescratcherClassId, sizeof kDescratcherClassId) == 0) return 1;
  }
  return 0;
}

}  // namespace rx
