/*
 * Cuts, deletes, shifts, copies and marks the objects on an arrangement's tracks, and works out
 * how their overlaps fade. Most commands end up in TrackObjectOperation, which walks one track,
 * applies a coded operation to its objects and finishes with UpdateTrackObjectFades; grouped
 * objects make it call itself through ApplyObjectOperationAllTracks. SplitObjectAt is the base of
 * the range edits: they cut at the borders first, so that afterwards an object's start alone
 * decides whether it belongs to the range. The code relies on track lists sorted by start, so an
 * edit that moves a single start re-sorts that object. Shared state is the failure flag with its
 * nesting depth, the last cut position and the edit settings.
 */
#include "engine/edit/arr_objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/playback/object_positions.h"
#include "engine/services/automation_store.h"
#include "engine/services/project_engine.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

// The flag keeps its value after the outermost walk has ended, so ObjectOperationFailed can read
// it until the next outermost walk begins.
bool gOperationFailed = false;
int gOperationDepth = 0;

// An operation started from outside (not from inside another one's walk)
// begins with no failure; nested walks add to the outer one's.
struct OperationScope {
  OperationScope() {
    // Over three tracks, ApplyObjectOperationAllTracks takes the depth from 0 to 1 and clears the
    // flag; each track's own scope then goes from 1 to 2 and leaves it alone, so a failure on the
    // first track survives the other two.
    if (gOperationDepth++ == 0) gOperationFailed = false;
  }
  ~OperationScope() { --gOperationDepth; }
};

bool IsSelected(const PlayListEntry* o) { return (o->ple_Flags & kObjFlagSelected) != 0; }
bool IsMarked(const PlayListEntry* o) { return (o->ple_Flags & kObjFlagRippleMark) != 0; }
// Strict on both sides, so a cut never leaves an empty piece: an object from 100 to 200 spans 150
// but neither 100 nor 200.
bool Spans(const PlayListEntry* o, int64_t p) { return o->ple_StartZeit < p && p < o->ple_EndZeit; }

PlayListEntry* NextObject(const PlayListEntry* o) { return ListNextAs(o); }
PlayListEntry* PrevObject(const PlayListEntry* o) { return ListPrevAs(o); }

void RefreshAll(PlayListEntry* o) { UpdateObjectDerivedPositions(o, 0x33, 0x20000); }

// A hotspot outside the object (or negative) is none.
void CheckHotspot(PlayListEntry* o) {
  // With a length of 1000 the offsets 0 to 999 are kept; 0 also stands for "none", so a hotspot
  // exactly on the start cannot be told from no hotspot.
  if (o->ple_Hotspot < 0 || o->ple_Hotspot >= o->ple_EndZeit - o->ple_StartZeit) o->ple_Hotspot = 0;
}

// The hotspot counts from the object's start, so when the start moves by delta the offset shrinks
// by the same amount and stays on the same material. One that the new start has passed (offset
// 300, delta 500) becomes 0, which is none.
void MoveHotspotBack(PlayListEntry* o, int64_t delta) {
  if (o->ple_Hotspot > 0) {
    o->ple_Hotspot = static_cast<int32_t>(std::max<int64_t>(0, o->ple_Hotspot - delta));
  }
}

// The original-time position follows the start; it never goes below 0
// and a negative one (none) stays.
void ShiftOriginalTime(PlayListEntry* o, int64_t delta) {
  if (o->ple_SourceFrom < 0) return;
  o->ple_SourceFrom = std::max<int64_t>(0, o->ple_SourceFrom + delta);
}

// Without a project no track counts as the first one, so the split codes then need a selected
// object.
bool IsFirstTrack(const ProjektInfo* project, const SampleInfo* track) {
  return project != nullptr && ListFirstAs<SampleInfo>(&project->pi_Samples) == track;
}

// The left piece ends at P; a fade-in that now reaches into the fade-out
// is shortened keeping its anchor where the ratio allows.
void CutLeftPiece(PlayListEntry* o, int64_t p, uint32_t flags) {
  o->ple_EndZeit = p;
  // Source and track positions run one to one here: an object from 1000 to 5000 with source offset
  // 200, cut at 3000, gets source end 200 + 2000 = 2200.
  o->ple_SourceEnd = o->ple_SourceOffset + (p - o->ple_StartZeit);
  o->ple_FadeOut = 0;
  if (flags & kSplitCutPreset) o->ple_FadeShape[1] = 0;
  UpdateObjectDerivedPositions(o, 0x22, 0x20000);
  const int64_t fadeOutStart = o->ple_EndZeit - o->ple_FadeOut;
  // The old fade-in may be longer than the piece. In the example above a fade-in of 2500 would end
  // at 3500, behind the cut at 3000.
  if (o->ple_StartZeit + o->ple_FadeIn > fadeOutStart) {
    const double ratio = o->ple_FadeInOffset;
    const int64_t fadeOutStartSource = o->ple_SourceEnd - o->ple_FadeOut;
    // The anchor as the fade-in stands now (it is derived, and may not
    // have been refreshed since the fade was set).
    UpdateFadeInAnchor(o);
    // Without a usable ratio, or with the anchor behind the new fade-out start, the fade-in simply
    // fills the piece up to its fade-out. A ratio of 1 has to go this way too, as the other branch
    // divides by 1 - ratio.
    if (ratio == 0.0 || fadeOutStartSource < o->ple_FadeInAnchor || ratio == 1.0) {
      o->ple_FadeIn = static_cast<int32_t>(o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeOut);
    } else {
      // Solves for the length that leaves the anchor on its source position. With a fade-out start
      // at source 2200, anchor 1450 and ratio 0.5 the length is 750 / 0.5 = 1500, so the source
      // offset becomes 700 and the start moves from 1000 to 1500.
      const int64_t length =
          static_cast<int64_t>(static_cast<double>(fadeOutStartSource - o->ple_FadeInAnchor) / (1.0 - ratio));
      int64_t offset = fadeOutStartSource - length;
      const bool clamped = offset < 0;
      // There is no material before source position 0. When the offset is held there, the computed
      // length no longer fits, and the fade-in is taken from the piece's real extent instead.
      if (clamped) offset = 0;
      const int64_t delta = offset - o->ple_SourceOffset;
      o->ple_SourceOffset = offset;
      // Start and source offset move by the same delta, which keeps the audible material where it
      // was on the track.
      o->ple_StartZeit += delta;
      MoveHotspotBack(o, delta);
      o->ple_FadeIn = static_cast<int32_t>(clamped ? o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeOut : length);
    }
    UpdateObjectDerivedPositions(o, 0x11, 0x20000);
  }
  o->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn | kObjFlagTouched);
  CheckHotspot(o);
}

// The right piece starts at P; a fade-out that now reaches into the
// fade-in is shortened like the left piece's fade-in, mirrored.
void CutRightPiece(PlayListEntry* o, int64_t p, int64_t oldStart, uint32_t flags) {
  // The piece's material stays in place on the track: start, source offset and original time go
  // forward by d, while the hotspot offset goes back by it.
  const int64_t d = p - oldStart;
  o->ple_SourceOffset += d;
  MoveHotspotBack(o, d);
  ShiftOriginalTime(o, d);
  o->ple_StartZeit = p;
  o->ple_Flags |= kObjFlagTouched;
  // Objects that the ripple settings keep in place are never marked here, so a later shift of the
  // marked objects leaves them alone.
  if ((flags & kSplitRippleMark) && !IsObjectLockedInPlace(o)) o->ple_Flags |= kObjFlagRippleMark;
  o->ple_FadeIn = 0;
  if (flags & kSplitCutPreset) o->ple_FadeShape[0] = 0;
  UpdateObjectDerivedPositions(o, 0x11, 0x20000);
  if (o->ple_StartZeit + o->ple_FadeIn > o->ple_EndZeit - o->ple_FadeOut) {
    const double ratio = o->ple_FadeOutOffset;
    const int64_t fadeInEndSource = o->ple_SourceOffset + o->ple_FadeIn;
    UpdateFadeOutAnchor(o);
    if (ratio == 0.0 || fadeInEndSource > o->ple_FadeOutAnchor || ratio == 1.0) {
      o->ple_FadeOut = static_cast<int32_t>(o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeIn);
    } else {
      // The mirror of the left piece. With the fade-in ending at source 2200, anchor 2950 and
      // ratio 0.5 the length is 750 / 0.5 = 1500 and the new source end is 3700; an old source end
      // of 4200 gives a delta of -500, and the track end moves with it.
      const int64_t length =
          static_cast<int64_t>(static_cast<double>(o->ple_FadeOutAnchor - fadeInEndSource) / (1.0 - ratio));
      int64_t end = fadeInEndSource + length;
      const int64_t material = GetObjectLength(o);
      // A looped object may run past the end of its material, any other is held at that end and
      // its fade-out recomputed from the extent that is left.
      const bool clamped = !(o->ple_Flags & kObjFlagLooped) && end > material;
      if (clamped) end = material;
      const int64_t delta = end - o->ple_SourceEnd;
      o->ple_SourceEnd = end;
      o->ple_EndZeit += delta;
      o->ple_FadeOut = static_cast<int32_t>(clamped ? o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeIn : length);
    }
  }
  RefreshAll(o);
  CheckHotspot(o);
}

void ReleaseRecordUnitOf(PlayListEntry* o) {
  if ((o->ple_State & kObjStateRecordTarget) && GetArrangementEditHooks().releaseRecordUnit) {
    GetArrangementEditHooks().releaseRecordUnit(o);
  }
}

// Takes the object out of the walked list. Adding at the tail keeps the held objects in the order
// in which the walk met them.
void MoveToHolding(SampleInfo* track, PlayListEntry* o) {
  ObjectListEdit edit;
  ListRemove(AsNode(o), &track->si_ObjectCount, kListIndexLists);
  // The holding list is set up on first use, recognised by its null first pointer.
  if (track->si_Holding.first == nullptr) ListInit(&track->si_Holding, &track->si_HoldingCount);
  ListAddTail(&track->si_Holding, AsNode(o), &track->si_HoldingCount, kListIndexLists);
}

}  // namespace

// One instance for the whole program, made on the first call; callers get a reference, so a change
// is seen by the next edit.
ArrangementEditSettings& GetArrangementEditSettings() {
  static ArrangementEditSettings settings;
  return settings;
}

int IsObjectLockedInPlace(const PlayListEntry* object) {
  return object != nullptr && (object->ple_Flags & kObjFlagLocked) &&
                 (GetArrangementEditSettings().ripple & 0x80)
             ? 1
             : 0;
}

namespace {
// Where the last cut of an object into two pieces put the right piece; -1
// before any.
int64_t g_rememberedCutPosition = -1;
}  // namespace

// The copy for the right piece is made before the object is altered, so a failed allocation or
// property copy returns with the object as it was. Only then are both pieces cut, the new one
// inserted, the crossfade laid and the order checked again. The track's fades are not recomputed
// here; TrackObjectOperation does that at the end of its walk.
PlayListEntry* SplitObjectAt(ProjektInfo* project, SampleInfo* track, PlayListEntry* object,
                             int64_t position, int crossfade, uint32_t flags) {
  ObjectListEdit edit;
  if (track == nullptr || object == nullptr || object->ple_Kind != kEntryObject ||
      !Spans(object, position)) {
    return nullptr;
  }
  const int preset = (flags & kSplitCutPreset) ? kCrossfadePresetCut : 0;
  const CrossfadePreset* cp = GetCrossfadePreset(preset);
  // Without a project the crossfade times are converted at 44100 samples per second.
  const int32_t rate = project != nullptr ? project->pi_Rate : 44100;
  const int64_t fadeOutLength = CrossfadeMsToSamples(cp->outTime, rate);
  PlayListEntry* prev = PrevObject(object);

  // Which pieces. A next object that already starts before P does not
  // swallow the tail: the tail stays as a right piece behind it.
  PlayListEntry* left = object;
  PlayListEntry* right = nullptr;
  bool newPiece = false;
  if (!(flags & kSplitNoRightPiece)) {
    // Tests the effective fade-in length, as worked out from the overlaps, not the nominal one.
    const bool inFadeIn = position < object->ple_StartZeit + object->ple_FadeInLen;
    // Cases in which the head is dropped instead of kept as a left piece: the flag asks for it,
    // the object before still sounds at a cut inside the fade-in, or the crossfade would be at
    // least as long as the fade-in. With start 1000, a fade-in of 400 and a cut at 1200, a
    // crossfade-out of 500 trims the head; one of 200 makes two pieces unless the object before
    // reaches 1200.
    const bool trimHead = (flags & kSplitTrimHeadOnly) ||
                          (inFadeIn && prev != nullptr && prev->ple_EffEndZeit >= position) ||
                          (inFadeIn && crossfade && fadeOutLength >= object->ple_FadeInLen);
    if (trimHead) {
      right = object;
      left = nullptr;
    } else {
      right = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
      if (right == nullptr) return nullptr;
      if (!CopyObjectProperties(project, right, object, 0x20200005)) {
        FreePlayListEntry(right, 0);
        return nullptr;
      }
      newPiece = true;
    }
  }
  // Read before the left piece is cut, because shortening its fade-in can move the object's start.
  const int64_t oldStart = object->ple_StartZeit;
  if (left != nullptr) CutLeftPiece(left, position, flags);
  if (right != nullptr) CutRightPiece(right, position, oldStart, flags);
  if (newPiece) {
    // The record unit keeps recording into the piece that holds the
    // recording's end.
    if (object->ple_State & kObjStateRecordTarget) {
      right->ple_State |= kObjStateRecordTarget | kObjStateRecordTaken;
      // Only one piece may carry the record target: DeleteVipObject releases the record unit for
      // an object with this bit, so deleting the left piece must not find it there.
      object->ple_State &= ~kObjStateRecordTarget;
      object->ple_Flags &= ~kObjFlagLocked;
    }
    // The new piece is one more user of the sample. DeleteVipObject gives this lock back under the
    // same condition, so the two must stay in step.
    if (right->ple_SI != nullptr && FindProjektOfSample(right->ple_SI) != nullptr) LockSample(right->ple_SI);
    // Inserted after the cut, since the sorting needs the piece's new start.
    InsertObjectSorted(right, track);
  }
  object->ple_Changed = 1;
  if (right != nullptr) right->ple_Changed = 1;

  // Both the caller's request and the project setting are needed.
  if (crossfade && GetProjectSettings().autoCrossfade) {
    if (left != nullptr) CrossfadeObjectOut(project, left, fadeOutLength, preset);
    if (right != nullptr) {
      int64_t m = CrossfadeMsToSamples(cp->time, rate);
      const PlayListEntry* before = left != nullptr ? left : prev;
      if (before != nullptr) {
        const int64_t distance = position - before->ple_StartZeit;
        // Half of the crossfade, rounded up, may not reach back past the start of the object
        // before. With m = 1000 and a distance of 300, half is 500, so m becomes 2 * 300 - 1 =
        // 599, and its rounded half is exactly 300. A distance of 0 gives -1, which the call below
        // raises to 0.
        if ((m + 1) / 2 > distance) m = std::min(m, 2 * distance - 1);
      }
      CrossfadeObjectIn(project, right, std::max<int64_t>(0, m), preset);
    }
  }
  // The effective end from before the cut may lie behind the new end; the nominal end serves until
  // the fades are worked out again.
  if (left != nullptr) left->ple_EffEndZeit = left->ple_EndZeit;
  // A start that moved (a head trimmed in place, a fade-in laid before the
  // cut) may have passed an object that starts between the old start and
  // the cut: the track stays sorted.
  if (right != nullptr) ResortObjectInTrack(track, right);
  // A cut into two pieces is what "undo cut" joins again: it finds the
  // right piece by where it starts (a crossfade may have moved it before P).
  if (newPiece && left != nullptr) g_rememberedCutPosition = right->ple_StartZeit;
  // Null after a successful cut as well when no right piece was asked for, so a caller passing
  // that flag cannot take null for a failure.
  return right;
}

int64_t GetRememberedCutPosition() { return g_rememberedCutPosition; }

// A failed split does not end the walk: the remaining objects are still cut and the failure only
// shows in the result.
int SplitObjectsAtPosition(ProjektInfo* project, SampleInfo* track, int64_t position, uint32_t flags) {
  if (track == nullptr) return 0;
  int ok = 1;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o;) {
    // Taken before the cut, which may insert a piece or re-sort the object.
    PlayListEntry* next = NextObject(o);
    if (o->ple_Kind == kEntryObject && Spans(o, position)) {
      // With kSplitNoRightPiece null is the normal answer and is not counted as a failure.
      if (SplitObjectAt(project, track, o, position, 0, flags) == nullptr && !(flags & kSplitNoRightPiece)) ok = 0;
    }
    o = next;
  }
  return ok;
}

int SplitSelectedObjectsAt(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o;) {
      PlayListEntry* next = NextObject(o);
      if (o->ple_Kind == kEntryObject && IsSelected(o) && Spans(o, position)) {
        // The span was checked just above and no flags are passed, so null here means that no
        // piece could be made. The walk stops at once; cuts already made stay for the caller to
        // roll back.
        if (SplitObjectAt(project, t, o, position, 0, 0) == nullptr) return 0;
      }
      o = next;
    }
  }
  return 1;
}

// The pointer is dead on return, so anyone walking the list must fetch the next object beforehand.
// The fades of the neighbours are not recomputed here.
void DeleteVipObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object) {
  ObjectListEdit edit;
  if (track == nullptr || object == nullptr) return;
  ReleaseRecordUnitOf(object);
  const EditNotifyHooks& notify = GetEditNotifyHooks();
  // Asked while the object still exists, as the hook is handed its pointer.
  if (notify.rackShowsObject && notify.rackShowsObject(object) && notify.refreshRackObjectPage) {
    notify.refreshRackObjectPage();
  }
  ListRemove(AsNode(object), &track->si_ObjectCount, kListIndexLists);
  // Must come before the entry is freed, since the sample is read from it.
  if (object->ple_SI != nullptr && FindProjektOfSample(object->ple_SI) != nullptr) UnLockSample(object->ple_SI);
  FreePlayListEntry(object, 0);
  NotifyObjectChanged(project, nullptr, 2);
}

// With splitting, an object from 0 to 1000 and the range 200 to 600 first become pieces at 0, 200
// and 600; the one at 200 is deleted, and closing the gap moves the one at 600 back by 400 to 200.
// Without splitting, an object that starts before the range is left whole even if it reaches into
// it.
int DeleteObjectsInRange(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to,
                         int closeGap, uint32_t flags) {
  ObjectListEdit edit;
  if (track == nullptr) return 0;
  int ok = 1;
  if (flags & kRangeSplitFirst) {
    // The single & is deliberate in effect: both cuts are made even when the first one fails,
    // which && would prevent.
    ok = SplitObjectsAtPosition(project, track, from, 0) & SplitObjectsAtPosition(project, track, to, 0);
  }
  // With kRangeMarkedOnly nothing is deleted; the call then only closes the gap, and only for
  // marked objects.
  if (!(flags & kRangeMarkedOnly)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o;) {
      PlayListEntry* next = NextObject(o);
      if (o->ple_Kind == kEntryObject && from <= o->ple_StartZeit && o->ple_StartZeit < to) {
        DeleteVipObject(project, track, o);
      }
      o = next;
    }
  }
  if (closeGap) {
    if (flags & kRangeMarkOnly) {
      TrackObjectOperation(project, track, to, 0, objop::kMarkFrom);
    } else {
      TrackObjectOperation(project, track, to, -(to - from),
                           (flags & kRangeMarkedOnly) ? objop::kShiftMarkedFrom : objop::kShiftFrom);
    }
  }
  return ok;
}

// Objects starting at or behind `from` move by to - from: for 500 and 800 that is 300 later. One
// that spans `from` stays put with its full length unless kRangeSplitFirst cuts it, in which case
// its right piece moves.
int ShiftTrackObjects(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, uint32_t flags) {
  ObjectListEdit edit;
  if (track == nullptr) return 0;
  int ok = 1;
  if (flags & kRangeSplitFirst) ok = SplitObjectsAtPosition(project, track, from, 0);
  if (flags & kRangeMarkOnly) {
    TrackObjectOperation(project, track, from, 0, objop::kMarkFrom);
  } else {
    TrackObjectOperation(project, track, from, to - from,
                         (flags & kRangeMarkedOnly) ? objop::kShiftMarkedFrom : objop::kShiftFrom);
  }
  NotifyObjectChanged(project, nullptr, 15);
  return ok;
}

// The copy is completed and shifted before it enters the track, so the sorted insert sees its
// final start. On failure the source is still selected and unchanged.
PlayListEntry* DuplicateObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object,
                               int64_t delta) {
  ObjectListEdit edit;
  if (track == nullptr || object == nullptr) return nullptr;
  PlayListEntry* c = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (c == nullptr) return nullptr;
  if (!CopyObjectProperties(project, c, object, 0x200005)) {
    FreePlayListEntry(c, 0);
    return nullptr;
  }
  c->ple_Group = object->ple_Group;
  c->ple_SavedGroup = object->ple_SavedGroup;
  object->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
  // A linked video follows the copy.
  c->ple_Video = object->ple_Video;
  // The link is cleared on the source so that only one of the two objects holds the video.
  object->ple_Video = nullptr;
  // The duplicating walk skips objects with this bit. Without it a copy inserted further along the
  // track would be met again and copied in turn.
  c->ple_State |= kObjStateDuplicate;
  c->ple_Flags &= ~kObjFlagLocked;
  c->ple_Flags |= kObjFlagTouched;
  c->ple_Changed = 1;
  ShiftObject(c, delta);
  // With the same start as its source, the copy is placed relative to the source itself instead of
  // by a search for its position.
  if (delta != 0) {
    InsertObjectSorted(c, track);
  } else {
    ListInsert(&track->si_Objects, AsNode(c), AsNode(object), &track->si_ObjectCount, kListIndexLists);
  }
  if (c->ple_SI != nullptr && FindProjektOfSample(c->ple_SI) != nullptr) LockSample(c->ple_SI);
  return c;
}

// Comparing with the two neighbours is enough as long as the rest of the track is sorted, so call
// it after each single start that changes. Equal starts count as sorted and keep their order.
int ResortObjectInTrack(SampleInfo* track, PlayListEntry* object) {
  ObjectListEdit edit;
  if (track == nullptr || object == nullptr || object->ple_Kind != kEntryObject) return 0;
  const PlayListEntry* prev = PrevObject(object) != nullptr ? ResolveEntry(PrevObject(object)) : nullptr;
  const PlayListEntry* next = NextObject(object) != nullptr ? ResolveEntry(NextObject(object)) : nullptr;
  const bool before = prev != nullptr && object->ple_StartZeit < prev->ple_StartZeit;
  const bool after = next != nullptr && next->ple_StartZeit < object->ple_StartZeit;
  if (!before && !after) return 0;
  ListRemove(AsNode(object), &track->si_ObjectCount, kListIndexLists);
  InsertObjectSorted(object, track);
  return 1;
}

// P and V change meaning with the code: a span, a position and a shift, a group number, a colour,
// or a text pointer. The walk may call itself for other groups; those nested codes only set marks
// and never remove or move an object, so the outer walk's place in the list stays good.
int TrackObjectOperation(ProjektInfo* project, SampleInfo* track, int64_t position, int64_t value,
                         int code) {
  ObjectListEdit edit;
  if (track == nullptr) return 0;
  OperationScope scope;
  using namespace objop;
  const int64_t p = position;
  const int64_t v = value;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = NextObject(o)) {
    if (o->ple_Kind == kEntryObject) o->ple_Flags &= ~kObjFlagTouched;
  }
  const ArrangementEditSettings& settings = GetArrangementEditSettings();
  const bool firstTrack = IsFirstTrack(project, track);
  bool result = false;
  bool showRack = false;
  uint16_t splitGroup = 0;
  bool run = false;       // codes 23, 26, 34: the marking run has begun
  bool runStopped = false;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o;) {
    // Fetched first because the operation may free the object, move it to the holding list or sort
    // it elsewhere.
    PlayListEntry* next = NextObject(o);
    if (o->ple_Kind != kEntryObject) {
      o = next;
      continue;
    }
    const bool selected = IsSelected(o);
    switch (code) {
      case kDeleteSelected:
      case kDeleteSelected2:
        if (selected && !((o->ple_Flags & kObjFlagLocked) && settings.protectLocked)) {
          // Markers are removed while the object can still be handed to the hook, and only for the
          // project's first track.
          if (firstTrack && GetArrangementEditHooks().removeCdMarkersOfObject) {
            GetArrangementEditHooks().removeCdMarkersOfObject(project, o);
          }
          DeleteVipObject(project, track, o);
          showRack = true;
        }
        break;
      case kSelectSpan:
        // Any overlap with P to V selects, touching does not: for 100 to 200, an object from 150
        // to 160 is selected, those from 50 to 100 and from 200 to 300 are not.
        if (o->ple_StartZeit < v && o->ple_EndZeit > p) o->ple_Flags |= kObjFlagSelected;
        break;
      case kDeselectSpan:
        if (o->ple_StartZeit < v && o->ple_EndZeit > p) {
          if (selected) result = true;
          o->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
        }
        break;
      case kInvertSelection:
        o->ple_Flags ^= kObjFlagSelected;
        // Reads the flag again, as `selected` holds the state before the flip.
        if (!IsSelected(o)) o->ple_Flags &= ~kObjFlagSelectionDrawn;
        break;
      case kLock:
        if (selected) o->ple_Flags |= kObjFlagLocked;
        break;
      case kUnlock:
        if (selected) o->ple_Flags &= ~kObjFlagLocked;
        break;
      case kSplit:
      case kSplitPreset4:
        // On the first track every object under the position is cut, on the others only selected
        // ones. V is passed on as the crossfade request.
        if (Spans(o, p) && (firstTrack || selected)) {
          const uint16_t group = o->ple_Group;
          if (SplitObjectAt(project, track, o, p, static_cast<int>(v), code == kSplitPreset4 ? kSplitCutPreset : 0) !=
              nullptr) {
            if (group != 0) splitGroup = group;
            NotifyObjectChanged(project, o, 14);
          } else {
            gOperationFailed = true;
          }
        } else if (splitGroup != 0 && o->ple_Group == splitGroup && !Spans(o, p)) {
          // Objects met later in the walk that share the group of the last one cut are flagged as
          // reached by the edit, although the position does not cross them.
          o->ple_Flags |= kObjFlagTouched;
        }
        break;
      case kHotspot:
        if (selected) {
          // For an object from 1000 to 5000, P = 1500 gives 500; 800 gives -200 and 6000 gives
          // 5000, both outside the length of 4000, so CheckHotspot sets them to 0.
          o->ple_Hotspot = static_cast<int32_t>(p < 0 ? 0 : p - o->ple_StartZeit);
          CheckHotspot(o);
        }
        break;
      case kDeleteUnselected:
        if (!selected) DeleteVipObject(project, track, o);
        break;
      case kDuplicate:
        if (selected && !(o->ple_State & kObjStateDuplicate)) {
          if (DuplicateObject(project, track, o, v - p) == nullptr) gOperationFailed = true;
        }
        break;
      case kGroup:
        if (selected) {
          // One earlier group is remembered. An object in group 3 put into 7 and then into 9 has 7
          // saved; ungrouping goes back to 7, ungrouping again to 0, and 3 is lost.
          o->ple_SavedGroup = o->ple_Group;
          o->ple_Group = static_cast<uint16_t>(p);
        }
        break;
      case kUngroup:
        if (selected) {
          o->ple_Group = o->ple_SavedGroup;
          o->ple_SavedGroup = 0;
          o->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
        }
        break;
      case kSelectGroup:
        if (o->ple_Group == p) o->ple_Flags |= kObjFlagSelected;
        break;
      case kBackgroundColour:
        if (selected) o->ple_Colour = static_cast<uint32_t>(p);
        break;
      case kName:
        // The text pointer travels in the position argument, so the text must stay alive until the
        // walk over the last track has ended.
        if (selected) SetObjectName(o, reinterpret_cast<const char*>(static_cast<intptr_t>(p)));
        break;
      case kForegroundColour:
        if (selected) o->ple_Colour1 = static_cast<uint32_t>(p);
        break;
      case kMarkGroupUnselected:
        if (!selected && o->ple_Group == p) o->ple_Flags |= kObjFlagRippleMark;
        break;
      case kRippleMarkLocked:
      case kRippleMarkFromMarked: {
        // Both codes mark everything behind a starting object. Called with P as a group, a track
        // holding E, F and G, with F in the group, gets F marked; F then starts the run and G is
        // marked as well, while E in front stays free.
        const bool withLocks = code == kRippleMarkLocked;
        // The members of group P go along.
        if (!selected && !IsMarked(o) && p != 0 && o->ple_Group == p) o->ple_Flags |= kObjFlagRippleMark;
        // The object that starts the run is not marked by it, only those behind it.
        if (!run) {
          // The run starts at the first selected (code 23) or marked object.
          if (!runStopped && ((withLocks && selected) || IsMarked(o))) run = true;
          break;
        }
        // The first object locked in place ends the run for good on this track: neither it nor
        // anything behind it is marked by the run, and `runStopped` keeps a later selected object
        // from starting a new one.
        if (withLocks && IsObjectLockedInPlace(o)) {
          run = false;
          runStopped = true;
          break;
        }
        if (!IsMarked(o)) {
          o->ple_Flags |= kObjFlagRippleMark;
          // Group 0 is no group, and group P is the one this walk already follows.
          if (o->ple_Group != 0 && o->ple_Group != p) {
            // V counts the nesting. Starting from 0, runs are nested with 1, 2 and 3; from there
            // on a group's members are only marked, without a run behind them, which bounds the
            // recursion.
            const int nextCode = withLocks ? (v <= 2 ? kRippleMarkLocked : kMarkGroupUnselected)
                                           : (v <= 2 ? kRippleMarkFromMarked : kMarkGroup);
            ApplyObjectOperationAllTracks(project, o->ple_Group, v + 1, nextCode);
          }
        }
        break;
      }
      case kMarkGroup:
        if (o->ple_Group == p) o->ple_Flags |= kObjFlagRippleMark;
        break;
      case kHoldMarkedGroup:
        if (IsMarked(o) && o->ple_Group == p) {
          ShiftObject(o, v);
          MoveToHolding(track, o);
        }
        break;
      case kMarkFrom:
        // The check for an existing mark also keeps a group from being followed again through an
        // object that was already reached.
        if (!IsMarked(o) && o->ple_StartZeit >= p) {
          o->ple_Flags |= kObjFlagRippleMark;
          if (o->ple_Group != 0) ApplyObjectOperationAllTracks(project, o->ple_Group, 0, kRippleMarkFromMarked);
        }
        break;
      case kClearMarks:
        o->ple_Flags &= ~kObjFlagRippleMark;
        break;
      case kShiftFrom:
        // All objects from P on move by the same amount, so they keep their order among themselves
        // and are not sorted again.
        if (o->ple_StartZeit >= p) ShiftObject(o, v);
        break;
      case kShiftMarkedFrom:
        if (IsMarked(o) && o->ple_StartZeit >= p) ShiftObject(o, v);
        break;
      case kShiftMarked:
        if (IsMarked(o)) {
          ShiftObject(o, v);
          // An object moved later could land behind ones still to be walked and be shifted twice:
          // moved by 100 from 100 to 200, it would sort behind a neighbour at 150. It is therefore
          // held aside. One moved earlier goes towards objects already passed and can be sorted in
          // at once.
          if (v >= 0) {
            MoveToHolding(track, o);
          } else {
            ResortObjectInTrack(track, o);
          }
        }
        break;
      case kMarkAfterSelection:
        if (!run) {
          // The first selected object only opens the run; everything behind it is marked, selected
          // or not, and locked objects do not stop it.
          if (selected) run = true;
        } else if (!IsMarked(o)) {
          o->ple_Flags |= kObjFlagRippleMark;
          if (o->ple_Group != 0) ApplyObjectOperationAllTracks(project, o->ple_Group, 0, kRippleMarkFromMarked);
        }
        break;
      case kDeselectGroup:
        if (o->ple_Group == p) o->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
        break;
      default:
        break;
    }
    o = next;
  }
  // Once after the walk, however many objects were deleted.
  if (showRack && GetArrangementEditHooks().showRackMasterPage) GetArrangementEditHooks().showRackMasterPage(project);
  UpdateTrackObjectFades(project, track);
  return result ? 1 : 0;
}

int ApplyObjectOperationAllTracks(ProjektInfo* project, int64_t position, int64_t value, int code) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  OperationScope scope;
  int result = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    // Each track overwrites the answer of the one before, which is why DeselectObjectsAllTracks
    // walks the tracks itself to combine them.
    result = TrackObjectOperation(project, t, position, value, code);
  }
  return result;
}

// Ask right after the operation: any new outermost walk clears the answer. SplitObjectsAtPosition
// and SplitSelectedObjectsAt do not set the flag, they report through their own results.
bool ObjectOperationFailed() { return gOperationFailed; }

int DeselectObjectsAllTracks(ProjektInfo* project, int64_t from, int64_t to, int notify) {
  if (project == nullptr) return 0;
  bool any = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    // The walk is called first and its answer combined afterwards, so every track is deselected
    // even once one has reported a change.
    if (TrackObjectOperation(project, t, from, to, objop::kDeselectSpan)) any = true;
  }
  if (notify) {
    NotifyObjectChanged(project, nullptr, 21);
    return any ? 1 : 0;
  }
  return 0;
}

namespace {
// The selection flag of the alternative crossfade mode and the display
// flags of the crossfaded edges.
constexpr uint32_t kAlternativeCrossfade = kObjFlagAlternativeCrossfade;
constexpr uint32_t kObjStartCrossfaded = kObjStateStartCrossfaded;
constexpr uint32_t kObjEndCrossfaded = kObjStateEndCrossfaded;
constexpr uint32_t kCrossfadeMarks = kObjStartCrossfaded | kObjEndCrossfaded;
}  // namespace

namespace {

// Whether a fade of the object has a curve its envelopes are built from
// (its drawn fade or a surround path); objects without keep no envelopes.
bool HasFadeCurves(PlayListEntry* o, bool fadeOut) {
  const int32_t lanes[2][3] = {{kFadeInCurveLane, kInPathXCurveLane, kInPathYCurveLane},
                               {kFadeOutCurveLane, kOutPathXCurveLane, kOutPathYCurveLane}};
  // One existing lane of the three is enough.
  for (int32_t id : lanes[fadeOut ? 1 : 0]) {
    if (FindAutomationLane(o, id, false) != nullptr) return true;
  }
  return false;
}

}  // namespace

// Works in two passes over a snapshot of the track: backwards to derive effective ends, fade
// lengths and crossfade marks, then forwards to compare them with the values from before. The
// nominal ends and fades are only read, so repeated calls start from the same basis. It needs a
// sorted track, because overlaps are looked for between neighbours only.
void UpdateTrackObjectFades(ProjektInfo* /*project*/, SampleInfo* track) {
  if (track == nullptr) return;
  // An object whose derived values move counts as changed: an undo
  // snapshot that shared its earlier copy would bring the old ones back.
  struct Derived {
    PlayListEntry* object;
    int64_t effEnd;
    int32_t fadeIn, fadeOut;
    uint32_t marks;
  };
  std::vector<Derived> before;
  // Only a size hint; a negative count is raised to 0 before it becomes an unsigned size.
  before.reserve(static_cast<size_t>(std::max(track->si_ObjectCount, 0)));
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = NextObject(o)) {
    if (o->ple_Kind == kEntryObject) before.push_back({o, o->ple_EffEndZeit, o->ple_FadeInLen, o->ple_FadeOutLen, o->ple_State & kCrossfadeMarks});
  }
  // From the last object to the first, so that each object finds the
  // effective values of the one after it already made. (No object keeps
  // its place counted from the track's end: nothing reads one.)
  for (size_t i = before.size(); i-- > 0;) {
    PlayListEntry* p = before[i].object;
    PlayListEntry* q = i + 1 < before.size() ? before[i + 1].object : nullptr;
    PlayListEntry* r = i + 2 < before.size() ? before[i + 2].object : nullptr;
    PlayListEntry* o = i > 0 ? before[i - 1].object : nullptr;
    const int64_t start = p->ple_StartZeit;
    const int64_t fadeOutStart = p->ple_EndZeit - p->ple_FadeOut;
    int64_t effEnd = p->ple_EndZeit;
    int64_t fadeOut = p->ple_FadeOut;
    // What is left of the nominal fade-out when the object is cut before
    // its end.
    const auto cutFadeOut = [&] { return effEnd <= fadeOutStart ? int64_t{0} : effEnd - fadeOutStart; };
    if (q != nullptr && q->ple_StartZeit < p->ple_EndZeit) {
      if ((q->ple_Flags & kObjFlagAutoCrossfade) != 0) {
        if ((q->ple_Flags & kAlternativeCrossfade) != 0) {
          // The fade-out ends where the next object's own fade-out begins.
          effEnd = std::min(p->ple_EndZeit, q->ple_EffEndZeit - q->ple_FadeOutLen);
          // Also held at the start of the object after next, and below not before p's own start.
          // With p from 0 to 1000 and the next object's fade-out beginning at 900, p ends at 900
          // unless the one after next starts earlier.
          if (r != nullptr) effEnd = std::min(effEnd, r->ple_StartZeit);
          effEnd = std::max(effEnd, start);
          fadeOut = cutFadeOut();
        } else {
          // The fade-out mirrors the next object's fade-in, which the previous step has limited to
          // the overlap, so the effective end cannot pass p's nominal end. A next start of 900 and
          // a fade-in of 100 give a fade-out of 100 ending at 1000.
          fadeOut = q->ple_FadeInLen;
          effEnd = q->ple_StartZeit + q->ple_FadeInLen;
        }
        q->ple_State |= kObjStartCrossfaded;
        p->ple_State |= kObjEndCrossfaded;
      } else {
        // A hard cut at the next start. With an end of 1000 and a fade-out of 200, a next object
        // at 900 leaves 100 of the fade-out; one at 700 lies before its beginning at 800 and
        // leaves 0.
        effEnd = std::max(q->ple_StartZeit, start);
        fadeOut = cutFadeOut();
        q->ple_State &= ~kObjStartCrossfaded;
        p->ple_State &= ~kObjEndCrossfaded;
      }
    } else {
      if (q != nullptr) q->ple_State &= ~kObjStartCrossfaded;
      p->ple_State &= ~kObjEndCrossfaded;
    }
    // Nothing crossfades into the first object; a mark left from an object
    // since moved or deleted would clip its drawing.
    if (o == nullptr) p->ple_State &= ~kObjStartCrossfaded;
    // The fade-in yields to the fade-out: with start 0, effective end 900 and a fade-out of 100, a
    // nominal fade-in of 850 is cut to 800.
    int64_t fadeIn = std::min<int64_t>(p->ple_FadeIn, effEnd - fadeOut - start);
    if (q != nullptr && (q->ple_Flags & kAlternativeCrossfade) != 0)
      fadeIn = std::min(fadeIn, q->ple_StartZeit - start);
    // The overlap is measured to the nominal end of the object before, whose effective end is only
    // worked out in the next step of this backward pass.
    if ((p->ple_Flags & (kObjFlagAutoCrossfade | kAlternativeCrossfade)) == kObjFlagAutoCrossfade && o != nullptr &&
        o->ple_EndZeit > start) {
      // A crossfade flagged on an object without a fade-in of its own (a
      // take laid over old material, a start dragged into an overlap) fades
      // in over the whole overlap.
      const int64_t overlap = o->ple_EndZeit - start;
      // If the object before ends at 1000 and this one starts at 700, a missing fade-in becomes
      // 300 and one of 500 is cut to 300.
      if (p->ple_FadeIn <= 0) fadeIn = std::min(overlap, effEnd - fadeOut - start);
      fadeIn = std::min(fadeIn, overlap);
    }
    // A fade longer than what is left of the object has no place to begin.
    p->ple_EffEndZeit = effEnd;
    p->ple_FadeInLen = static_cast<int32_t>(std::max<int64_t>(fadeIn, 0));
    // The length is worked out in 64 bits but stored in 32, so it is held within that range.
    p->ple_FadeOutLen = static_cast<int32_t>(std::clamp<int64_t>(fadeOut, 0, INT32_MAX));
  }
  // The comparison waits for the whole backward pass, because handling an object also changes the
  // start mark of the one behind it, whose own step is already over.
  for (const Derived& d : before) {
    PlayListEntry* o = d.object;
    if (o->ple_EffEndZeit != d.effEnd || o->ple_FadeInLen != d.fadeIn || o->ple_FadeOutLen != d.fadeOut ||
        (o->ple_State & kCrossfadeMarks) != d.marks) {
      o->ple_Changed = 1;
    }
    // The envelopes the mix plays hold the fade's curve in samples of its
    // effective length: a fade whose length changed is laid out afresh.
    if (o->ple_FadeInLen != d.fadeIn && HasFadeCurves(o, false)) (void)UpdateObjectFadeEnvelope(o, kFadeInEnvelopeLane);
    if (o->ple_FadeOutLen != d.fadeOut && HasFadeCurves(o, true)) {
      (void)UpdateObjectFadeEnvelope(o, kFadeOutEnvelopeLane);
    }
  }
}

}  // namespace rx
