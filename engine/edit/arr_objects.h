#pragma once
// The small engine every object edit of an arrangement is built from:
// splitting one object or all objects of a track at a position, deleting
// objects, opening and closing gaps, duplicating, keeping a track sorted,
// and the walker that applies one numbered operation to every object of a
// track. None of these takes an undo step or redraws; the commands do.
// User-interface thread; a project that plays is stopped or locked by the
// caller.
#include <algorithm>
#include <cstdint>

#include "engine/core/records.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"

namespace rx {

// Object flag word (ple_Flags). The bits the playback side already names
// are taken from there, so one place says which bit is which.
inline constexpr uint32_t kObjFlagSelected = kObjectSelected;
inline constexpr uint32_t kObjFlagSelectionDrawn = 0x2;
inline constexpr uint32_t kObjFlagLocked = kObjectLocked;
inline constexpr uint32_t kObjFlagTouched = 0x10;      // made or reached by the current edit
inline constexpr uint32_t kObjFlagLooped = kObjectLoop;
inline constexpr uint32_t kObjFlagMuted = 0x80 | 0x200000;
inline constexpr uint32_t kObjFlagAutoCrossfade = kObjectAutoCrossfade;
inline constexpr uint32_t kObjFlagRippleMark = 0x400000;
inline constexpr uint32_t kObjFlagSecondCurveIn = 0x2000000;
inline constexpr uint32_t kObjFlagSecondCurveOut = 0x4000000;
inline constexpr uint32_t kObjFlagPresetBit = 0x80000000u;
// Second flag word (ple_State).
inline constexpr uint32_t kObjStateDuplicate = 0x10;
inline constexpr uint32_t kObjStateRecordTarget = 0x40;
inline constexpr uint32_t kObjStateRecordTaken = 0x80;
// Set by UpdateTrackObjectFades where an auto crossfade joins two objects:
// the later one's start and the earlier one's end.
inline constexpr uint32_t kObjStateStartCrossfaded = 0x400;
inline constexpr uint32_t kObjStateEndCrossfaded = 0x800;
// The alternative crossfade mode (ple_Flags): the fade-out of the object
// before ends where this object's own fade-out begins.
inline constexpr uint32_t kObjFlagAlternativeCrossfade = kObjFlagPresetBit;

// The effective end, or the end while none has been worked out.
inline int64_t ObjectEffectiveEnd(const PlayListEntry* o) {
  return o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
}
// Where the waveform of `o` stops showing, `next` the object after it in
// its track (null for the last).
inline int64_t ObjectVisibleEnd(const PlayListEntry* o, const PlayListEntry* next) {
  if (next == nullptr) return o->ple_EndZeit;
  const int64_t effEnd = ObjectEffectiveEnd(o);
  if ((next->ple_Flags & kObjFlagAlternativeCrossfade) != 0) return effEnd;
  return std::min(effEnd, next->ple_StartZeit + std::max<int64_t>(next->ple_FadeInLen, 0));
}

inline constexpr uint16_t kMaxGroupNumber = 59999;

// The options of the object edits (program settings).
struct ArrangementEditSettings {
  bool protectLocked = false;   // deleting the selection spares locked objects
  uint32_t ripple = 0;          // ripple settings word: 0x80 locked objects stay in place
};
ArrangementEditSettings& GetArrangementEditSettings();
// TRUE when the object is locked and the ripple settings keep locked
// objects in place.
int IsObjectLockedInPlace(const PlayListEntry* object);

// SplitObjectAt flags.
inline constexpr uint32_t kSplitNoRightPiece = 0x1;
inline constexpr uint32_t kSplitTrimHeadOnly = 0x2;
inline constexpr uint32_t kSplitCutPreset = 0x4;   // crossfade preset 4, shapes of the cut cleared
inline constexpr uint32_t kSplitRippleMark = 0x8;

// Splits `object` at `position` (start < position < end; otherwise
// nothing). The right-hand piece is a new object, or the object itself when
// only its head is trimmed (flag 2, or a cut inside its fade-in that a
// crossfade covers); the object stays as the left piece. `crossfade`
// asks for an automatic crossfade at the cut while the automatic crossfades
// are on. The right-hand piece, or null: no right piece (flag 1), or the
// pool had no entry (then nothing changed).
[[nodiscard]] PlayListEntry* SplitObjectAt(ProjektInfo* project, SampleInfo* track,
                                           PlayListEntry* object, int64_t position, int crossfade,
                                           uint32_t flags);
// Where the last split of an object into two pieces put the right-hand
// piece's start (64-bit; -1 before any split): the cut that "undo cut"
// joins again.
[[nodiscard]] int64_t GetRememberedCutPosition();
// Splits every object of the track with start < position < end (no
// crossfade). 0 when a split failed (the pool), 1 otherwise.
int SplitObjectsAtPosition(ProjektInfo* project, SampleInfo* track, int64_t position, uint32_t flags);
// Splits every selected object of every track that spans the position.
// 1, or 0 as soon as one split failed.
int SplitSelectedObjectsAt(ProjektInfo* project, int64_t position);
// Removes one object from its track and frees it (kind 2 notification).
void DeleteVipObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object);

// DeleteObjectsInRange / ShiftTrackObjects flags.
inline constexpr uint32_t kRangeSplitFirst = 0x1;
inline constexpr uint32_t kRangeMarkOnly = 0x2;
inline constexpr uint32_t kRangeMarkedOnly = 0x4;
// Deletes the objects with from <= start < to; with closeGap the objects
// behind move back by to - from (or are only marked, flag 2). 0 when a
// split failed.
int DeleteObjectsInRange(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to,
                         int closeGap, uint32_t flags);
// Opens a gap of to - from at `from` (kind 15 notification). 0 when a split
// failed.
int ShiftTrackObjects(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, uint32_t flags);
// A copy of the object moved by `delta` (in place behind it for 0), the
// source deselected; null when the pool or a chain copy failed.
[[nodiscard]] PlayListEntry* DuplicateObject(ProjektInfo* project, SampleInfo* track,
                                             PlayListEntry* object, int64_t delta);
// 1 when the object had to move to keep the track sorted.
int ResortObjectInTrack(SampleInfo* track, PlayListEntry* object);

// Operation codes of TrackObjectOperation (see the .cpp for each).
namespace objop {
inline constexpr int kDeleteSelected = 1;
inline constexpr int kSelectSpan = 2;
inline constexpr int kDeselectSpan = 3;
inline constexpr int kInvertSelection = 4;
inline constexpr int kLock = 5;
inline constexpr int kUnlock = 6;
inline constexpr int kSplit = 7;
inline constexpr int kHotspot = 8;
inline constexpr int kDeleteUnselected = 9;
inline constexpr int kDuplicate = 10;
inline constexpr int kGroup = 11;
inline constexpr int kUngroup = 12;
inline constexpr int kSelectGroup = 13;
inline constexpr int kBackgroundColour = 14;
inline constexpr int kName = 15;
inline constexpr int kForegroundColour = 18;
inline constexpr int kMarkGroupUnselected = 22;
inline constexpr int kRippleMarkLocked = 23;
inline constexpr int kSplitPreset4 = 24;
inline constexpr int kMarkGroup = 25;
inline constexpr int kRippleMarkFromMarked = 26;
inline constexpr int kDeleteSelected2 = 27;
inline constexpr int kHoldMarkedGroup = 28;
inline constexpr int kMarkFrom = 29;
inline constexpr int kClearMarks = 30;
inline constexpr int kShiftFrom = 31;
inline constexpr int kShiftMarkedFrom = 32;
inline constexpr int kShiftMarked = 33;
inline constexpr int kMarkAfterSelection = 34;
inline constexpr int kDeselectGroup = 37;
}  // namespace objop

// Applies operation `code` to every object of the track (position P, value
// V; the group codes take a group number in P, code 15 a name text in P).
// Clears the touched bit first and recomputes the track's fades last. The
// result: only code 3 answers (true when a deselected object had been
// selected).
int TrackObjectOperation(ProjektInfo* project, SampleInfo* track, int64_t position, int64_t value,
                         int code);
// The same on every track of an arrangement, in order (0 for a wave
// project): the last track's result.
int ApplyObjectOperationAllTracks(ProjektInfo* project, int64_t position, int64_t value, int code);
// True when a split or a duplicate of the last operation (over one or all
// tracks) found no pool entry; the commands then roll back.
[[nodiscard]] bool ObjectOperationFailed();
// Deselects the objects overlapping [from, to) on every track; with
// `notify` the kind 21 notification. Nonzero when something was
// deselected and `notify` is set.
int DeselectObjectsAllTracks(ProjektInfo* project, int64_t from, int64_t to, int notify);

// The effective ends and fade lengths of a track's objects from their
// overlaps: an object that overlaps its predecessor with an automatic
// crossfade fades over the overlap; without one the predecessor ends
// where it starts.
void UpdateTrackObjectFades(ProjektInfo* project, SampleInfo* track);

}  // namespace rx
