/*
 * Answers two kinds of question about an arrangement object: whether an edit may touch it, judged
 * from its flags, cut marks and the lock settings, and how much of a requested delta it allows.
 * The limit functions first hold the delta to Bounded, then cut it against project, source, fade
 * and neighbour bounds, and return it without changing the object. A caller can pass one object's
 * result in as the next one's delta, as EditObjectEdgesStep does, so the tightest object limits
 * the group. The edit settings and the count of skipped locked objects are shared state that lasts
 * between calls.
 */
#include "engine/playback/object_limits.h"

#include <algorithm>

#include "effects/tempo/object_tempo.h"
#include "engine/core/lists.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

// ObjectPress sets this back to 0 and ObjectDragStep reads it to report locked objects, so during
// mouse editing the count covers one gesture.
int g_skippedLocked = 0;

bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }
bool Locked(const PlayListEntry* o) { return (o->ple_Flags & kObjectLocked) != 0; }
bool Looping(const PlayListEntry* o) { return (o->ple_Flags & kObjectLoop) != 0; }
uint32_t SettingsFlags() { return GetTransportSettings().flags; }

bool FadeLocked(const PlayListEntry* o) {
  return Locked(o) && (SettingsFlags() & kFlagsFadeLocks) != 0 && !IsAltKeyDown();
}

const PlayListEntry* Prev(const PlayListEntry* o) { return ListPrevAs(o); }
const PlayListEntry* Next(const PlayListEntry* o) { return ListNextAs(o); }

// The lowest start the object may take beside its previous neighbours: it
// may overlap p only behind p's fade-in, and never reach back into pp.
int64_t LowestStart(const PlayListEntry* o) {
  int64_t low = 0;
  if (const PlayListEntry* p = Prev(o)) {
    low = std::max(low, p->ple_StartZeit + p->ple_FadeIn + 1);
    // The object two back counts as well, so the start cannot reach into a third object. With p at
    // 1000 and a fade-in of 200 the bound is 1201; if pp ends at 1500, it rises to 1500.
    if (const PlayListEntry* pp = Prev(p)) low = std::max(low, std::min(pp->ple_EndZeit, pp->ple_EffEndZeit));
  }
  return low;
}

// The highest start: the object's fade-in ends before the next object.
int64_t HighestStart(const PlayListEntry* o, int64_t fadeIn) {
  // With the next object at 5000 and a fade-in of 300 this gives 4699: the fade-in then ends at
  // 4999, one sample before the neighbour.
  if (const PlayListEntry* n = Next(o)) return n->ple_StartZeit - 1 - fadeIn;
  return kMaxProjectPosition;
}

// Limits delta so that start + delta lies in [low, high]; a delta already
// outside in the direction it moves is kept at 0.
int64_t ClampStart(int64_t start, int64_t delta, int64_t low, int64_t high) {
  // The min with 0 matters when start already lies below low: with start 100, low 150 and delta
  // -20 the result is 0, not a jump of +50 against the drag.
  if (delta < 0 && start + delta < low) delta = std::min<int64_t>(0, low - start);
  if (delta > 0 && start + delta > high) delta = std::max<int64_t>(0, high - start);
  return delta;
}

// No edit takes an object further than twice the longest project; a delta
// held to that keeps every sum of positions below far from overflowing,
// whatever a caller computed.
int64_t Bounded(int64_t delta) { return std::clamp(delta, -2 * kMaxProjectPosition, 2 * kMaxProjectPosition); }

// The largest part of delta (same sign) for which `fits` holds, found by
// bisection; fits(0) is taken to hold. The fade changes are monotone in the
// delta, so the search finds the bound that cuts the change.
template <class Fits>
int64_t LargestFitting(int64_t delta, Fits fits) {
  if (delta == 0 || fits(delta)) return delta;
  // good always fits and bad never does; the loop ends when they are one apart. With delta 10 and
  // a bound of 6 the probes are 5 (fits), 7 (does not) and 6 (fits), so 6 is returned. The
  // two-sided loop test lets the same code search negative deltas. A delta held by Bounded needs
  // about 36 probes.
  int64_t good = 0, bad = delta;
  while (bad - good > 1 || good - bad > 1) {
    const int64_t mid = good + (bad - good) / 2;
    if (fits(mid)) good = mid;
    else bad = mid;
  }
  return good;
}

}  // namespace

ObjectEditSettings& GetObjectEditSettings() {
  static ObjectEditSettings settings;
  return settings;
}

int GetObjectEditMode(const ProjektInfo* project) {
  if (project != nullptr && project->pi_Kind == kProjektWave && (project->pi_Flags & kPiWaveView) != 0) {
    return kEditModeAllTracks;
  }
  const ObjectEditSettings& s = GetObjectEditSettings();
  const int mode = s.objectMode;
  if (s.modeOverride == 2) return mode | kEditModeAllTracks;
  if (s.modeOverride == 1) return mode | kEditModeTrackBehind;
  // 0x26 is the track-behind, all-tracks and to-silence bits together (2 + 4 + 32), so a negative
  // override switches linking off and leaves the other mode bits, such as the curve mode, in
  // force.
  if (s.modeOverride < 0) return mode & ~0x26;
  return mode;
}

void SetEditModeOverrideKey(int key) {
  ObjectEditSettings& s = GetObjectEditSettings();
  const int mode = s.objectMode;
  // A key whose linking is already on turns it off, otherwise it turns it on. With objectMode 2,
  // key 1 stores -1 and the effective mode becomes 0; key 2 stores 2 and the mode becomes 6. The
  // choice is made here once, so a later change of objectMode does not revise it until the next
  // call.
  if (key == 1) {
    s.modeOverride = (mode & (kEditModeTrackBehind | kEditModeAllTracks | kEditModeToSilence)) != 0 ? -1 : 1;
  } else if (key == 2) {
    s.modeOverride = (mode & kEditModeAllTracks) != 0 ? -1 : 2;
  } else {
    s.modeOverride = 0;
  }
}

// Alt is not considered here; callers that let Alt lift the lock must test it themselves, as
// SkipLockedObject does.
int IsObjectMoveLocked(const PlayListEntry* object) {
  return object != nullptr && Locked(object) && (SettingsFlags() & kFlagsMoveLocks) != 0 ? 1 : 0;
}

int IsObjectLockedForCommands(const PlayListEntry* object) {
  return object != nullptr && Locked(object) && GetObjectEditSettings().commandLocks ? 1 : 0;
}

// Each refusal adds to the count, so asking twice about one object counts it twice. Use
// IsObjectMoveLocked for a test without this side effect.
int SkipLockedObject(const PlayListEntry* object) {
  if (!IsObjectMoveLocked(object) || IsAltKeyDown()) return 0;
  ++g_skippedLocked;
  return 1;
}

int IsTrackMoveLocked(const SampleInfo* track) {
  return track != nullptr && (track->si_MixFlags & kTrackLocked) != 0 && (SettingsFlags() & kFlagsMoveLocks) != 0
             ? 1
             : 0;
}

int SkipLockedObjectOnTrack(const PlayListEntry* object, const SampleInfo* track) {
  // Returning here keeps a locked object on a locked track from being counted twice in one call.
  if (SkipLockedObject(object)) return 1;
  if (!IsTrackMoveLocked(track) || IsAltKeyDown()) return 0;
  ++g_skippedLocked;
  return 1;
}

int SkippedLockedCount() { return g_skippedLocked; }
void ResetSkippedLockedCount() { g_skippedLocked = 0; }

uint32_t GetCutMarks(const PlayListEntry* object) {
  return object != nullptr && object->ple_Ext != nullptr ? object->ple_Ext->oe_EditMarks & kCutMarkBits : 0;
}

void SetCutMarks(PlayListEntry* object, uint32_t marks) {
  if (object == nullptr) return;
  // Clearing the marks of an object without an extension must not create one just to store zeros.
  if (marks == 0 && object->ple_Ext == nullptr) return;
  if (ObjectExtension* ext = GetObjectExtension(object, 1)) {
    // Only the cut bits are replaced, because oe_EditMarks also carries other marks, such as the
    // one for the split question. When no extension can be had, the marks are dropped silently.
    ext->oe_EditMarks = (ext->oe_EditMarks & ~kCutMarkBits) | (marks & kCutMarkBits);
  }
}

// ---- permission tests --------------------------------------------------------------------

int CanMoveObject(const void*, const PlayListEntry* o, const void*, int code) {
  // Follow-marked objects pass too, so linked objects move with the selection. Locks are not
  // tested here; MoveSelected asks SkipLockedObjectOnTrack after this test.
  if (o == nullptr || !(Selected(o) || (o->ple_Flags & kObjectFollowMark) != 0)) return 0;
  const uint32_t marks = GetCutMarks(o);
  switch (code) {
    case kOpMouse:
    case kOpMouseSeveral:
    case 33:
    case 33144:
    case 33912:
    case 33913:
      return 1;
    case 33390:
    case 33391:
      return (marks & kCutLeftObject) != 0 ? 1 : 0;
    case 33411:
    case 33412:
      return (marks & kCutRightObject) != 0 || (o->ple_Flags & kObjectFollowMark) != 0 ? 1 : 0;
    case 40:
      // Unmarked objects pass as well; only the right object of a cut is held back.
      return (marks & kCutRightObject) != 0 ? 0 : 1;
    default:
      return 0;
  }
}

int CanSlideObjectContent(const void*, const PlayListEntry* o, int allowMouse, int code) {
  if (o == nullptr || !Selected(o)) return 0;
  // Unlike CanMoveObject, this test includes the move lock, and it does not add to the skipped
  // count.
  if (IsObjectMoveLocked(o) && !IsAltKeyDown()) return 0;
  const uint32_t marks = GetCutMarks(o);
  switch (code) {
    case kOpMouse:
    case kOpMouseSeveral:
      return allowMouse != 0 ? 1 : 0;
    case 33427:
    case 33428:
      return (marks & kCutLeftObject) != 0 ? 1 : 0;
    case 33429:
    case 33430:
      return (marks & kCutRightObject) != 0 ? 1 : 0;
    case 11:
    case 33914:
    case 33915:
      return 1;
    default:
      return 0;
  }
}

int CanEditFadeIn(const PlayListEntry* o, const PlayListEntry* other, int code) {
  if (o == nullptr || !Selected(o) || FadeLocked(o)) return 0;
  if (code == kOpMouse || code == kOpMouseSeveral || code == kOpFadeOthers) {
    return other == nullptr || SameFadeIn(o, other, code) ? 1 : 0;
  }
  // Code 2 needs no mark. The codes left after it reach only the right object of a cut, whose
  // fade-in lies at the cut.
  if (code == 2) return 1;
  return (GetCutMarks(o) & kCutRightObject) != 0 ? 1 : 0;
}

int CanEditFadeOut(PlayListEntry* o, const PlayListEntry* other, int code, uint32_t options) {
  if (o == nullptr || !Selected(o) || FadeLocked(o)) return 0;
  // With bit 0 of options set, an object in resample mode whose tempo is automated is refused,
  // whatever the code.
  if ((options & 1) != 0 && (o->ple_Flags2 & kObjectResampleMode) != 0 && GetObjectTempoPitchFlag(o, kTempoFlagAutomation, 0)) return 0;
  if (code == kOpMouse || code == kOpMouseSeveral || code == kOpFadeOthers) {
    return other == nullptr || SameFadeOut(o, other, code) ? 1 : 0;
  }
  if (code == 3) return 1;
  return (GetCutMarks(o) & kCutLeftObject) != 0 ? 1 : 0;
}

int ShareFadeInEdit(const PlayListEntry* o, const PlayListEntry* other, int code) {
  if (o == nullptr) return 0;
  if (code == kOpMouseSeveral) {
    // The mask 3 compares only the left and right marks, so two objects that differ in
    // kCutRightEdgeFixed still share the edit.
    return other != nullptr && (GetCutMarks(o) & 3) == (GetCutMarks(other) & 3) ? 1 : 0;
  }
  if (code == kOpMouse) return Selected(o) && SameFadeIn(o, other, 0) ? 1 : 0;
  return 0;
}

int ShareFadeOutEdit(const PlayListEntry* o, const PlayListEntry* other, int code) {
  if (o == nullptr) return 0;
  if (code == kOpMouseSeveral) {
    return other != nullptr && (GetCutMarks(o) & 3) == (GetCutMarks(other) & 3) ? 1 : 0;
  }
  if (code == kOpMouse) return Selected(o) && SameFadeOut(o, other, 0) ? 1 : 0;
  return 0;
}

int SameFadeIn(const PlayListEntry* a, const PlayListEntry* b, int code) {
  if (code == kOpFadeOthers) return 1;
  if (a == nullptr || b == nullptr) return 0;
  if (a->ple_StartZeit != b->ple_StartZeit || a->ple_FadeIn != b->ple_FadeIn) return 0;
  if (code == 65 || code == 66) {
    return GetObjectPosition(a, kObjFadeInAnchor, 0) == GetObjectPosition(b, kObjFadeInAnchor, 0) ? 1 : 0;
  }
  return 1;
}

int SameFadeOut(const PlayListEntry* a, const PlayListEntry* b, int code) {
  if (code == kOpFadeOthers) return 1;
  if (a == nullptr || b == nullptr) return 0;
  // The out point is the start plus the source span, not ple_EndZeit: a start of 1000 with source
  // 200 to 700 gives 1500.
  const int64_t outA = a->ple_StartZeit + a->ple_SourceEnd - a->ple_SourceOffset;
  const int64_t outB = b->ple_StartZeit + b->ple_SourceEnd - b->ple_SourceOffset;
  if (outA != outB || a->ple_FadeOut != b->ple_FadeOut) return 0;
  if (code == 65 || code == 66) {
    return GetObjectPosition(a, kObjFadeOutAnchor, 0) == GetObjectPosition(b, kObjFadeOutAnchor, 0) ? 1 : 0;
  }
  return 1;
}

// ---- limits ----------------------------------------------------------------------------------

int64_t ClampObjectMoveDelta(const PlayListEntry* o, int64_t delta, int neighbourMode) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
  if (start + delta > kMaxProjectPosition) delta = kMaxProjectPosition - start;
  if (end + delta > kMaxProjectPosition) delta = kMaxProjectPosition - end;
  // The bound at 0 comes after the project end, so it has the last word: start 500 with delta -800
  // gives -500.
  if (start + delta < 0) delta = -start;
  if (neighbourMode == 0) return delta;
  const PlayListEntry* p = Prev(o);
  const PlayListEntry* n = Next(o);
  bool previousRules = p != nullptr;
  bool nextRule = n != nullptr;
  // In mode 2 a selected neighbour is ignored because it moves along with the object. Mode 3
  // leaves the next-object rule as it is and relaxes only the rules for the previous object.
  if (neighbourMode == 2) {
    previousRules = previousRules && !Selected(p);
    nextRule = nextRule && !Selected(n);
  } else if (neighbourMode == 3) {
    previousRules = previousRules && (!Selected(p) || (GetCutMarks(p) & kCutLeftObject) != 0);
  }
  const int64_t low = previousRules ? LowestStart(o) : 0;
  const int64_t high = nextRule ? HighestStart(o, o->ple_FadeIn) : kMaxProjectPosition;
  return ClampStart(start, delta, low, high);
}

int64_t ClampSlideDelta(const PlayListEntry* o, int64_t delta) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  if (o->ple_SourceOffset + delta < 0) delta = -o->ple_SourceOffset;
  // A looping object may read past the end of its source, so only the lower bound holds for it.
  // Otherwise, with source 100 to 900 of 1000, the slide stays within -100 to 100.
  if (!Looping(o)) {
    const int64_t length = GetObjectLength(o);
    if (o->ple_SourceEnd + delta > length) delta = length - o->ple_SourceEnd;
  }
  return delta;
}

int64_t ClampLeftTrimDelta(const PlayListEntry* o, int64_t delta, int withNeighbours) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  const int64_t start = o->ple_StartZeit;
  if (start + delta < 0) delta = -start;
  if (o->ple_SourceOffset + delta < 0) delta = -o->ple_SourceOffset;
  // room is what lies between the two fades; trimming further would make them overlap. When they
  // already do, room is negative and a trim to the right gives 0.
  const int64_t room = (o->ple_EndZeit - o->ple_FadeOut) - (start + o->ple_FadeIn);
  if (delta > room) delta = std::max<int64_t>(0, room);
  // Neighbours come last and can only shrink the delta towards 0, so the bounds above still hold.
  if (withNeighbours) delta = ClampStart(start, delta, LowestStart(o), HighestStart(o, o->ple_FadeIn));
  return delta;
}

int64_t ClampRightTrimDelta(const PlayListEntry* o, int64_t delta, int stretch) {
  delta = Bounded(delta);
  if (o == nullptr || (GetCutMarks(o) & kCutRightEdgeFixed) != 0) return 0;
  const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
  const int64_t lowEnd = start + o->ple_FadeIn + o->ple_FadeOut;
  // The end may not come closer to the start than both fades together. An object already shorter
  // than that gives 0 instead of being lengthened by a drag to the left.
  if (end + delta < lowEnd) delta = std::min<int64_t>(0, lowEnd - end);
  if (!stretch) {
    if (!Looping(o)) {
      const int64_t length = GetObjectLength(o);
      if (o->ple_SourceEnd + delta > length) delta = std::max<int64_t>(0, length - o->ple_SourceEnd);
    }
    return delta;
  }
  // A stretch is limited by the resulting length, not by the source end, since it reads the same
  // source span at another speed. A span of 48000 allows 12000 to 192000 samples, or 4800 to
  // 480000 in resample mode.
  const int64_t span = static_cast<int64_t>(o->ple_SourceOutSamples) - o->ple_SourceInSamples;
  const int64_t factor = (o->ple_Flags2 & kObjectResampleMode) != 0 ? 10 : 4;
  const int64_t shortest = span / factor, longest = span * factor;
  const int64_t length = end - start;
  if (length + delta > longest) delta = longest - length;
  if (length + delta < shortest) delta = shortest - length;
  return delta;
}

int64_t ClampHeadTrimKeepStart(const PlayListEntry* o, int64_t delta) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  if (o->ple_SourceOffset + delta < 0) delta = -o->ple_SourceOffset;
  const int64_t room = (o->ple_EndZeit - o->ple_FadeOut) - (o->ple_StartZeit + o->ple_FadeIn);
  if (delta > room) delta = std::max<int64_t>(0, room);
  return delta;
}

int64_t ClampTailTrimKeepEnd(const PlayListEntry* o, int64_t delta) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  if (o->ple_StartZeit + delta < 0) delta = -o->ple_StartZeit;
  const int64_t room = (o->ple_EndZeit - o->ple_FadeOut) - (o->ple_StartZeit + o->ple_FadeIn);
  if (delta > room) delta = std::max<int64_t>(0, room);
  if (!Looping(o)) {
    const int64_t length = GetObjectLength(o);
    // The end stays in place, so moving the start left by some samples needs as many more of
    // source at the tail. With source end 900 of 1000 and delta -150 the result is -100, which
    // brings the source end to exactly 1000.
    if (o->ple_SourceEnd - delta > length) delta = std::min<int64_t>(0, o->ple_SourceEnd - length);
  }
  return delta;
}

int64_t ClampFadeInAnchorMove(const PlayListEntry* o, int64_t delta, int withNeighbours) {
  delta = Bounded(delta);
  if (o == nullptr || o->ple_FadeIn == 0) return 0;
  delta = ClampLeftTrimDelta(o, delta, withNeighbours);
  // The anchor stays inside [in + delta, in + delta + fade-in].
  const int64_t offset = o->ple_FadeInAnchor - o->ple_SourceOffset;
  // With the anchor 30 samples behind the in point and a fade-in of 100, the delta stays within
  // -70 to 30.
  if (delta > offset) delta = std::max<int64_t>(0, offset);
  if (delta < offset - o->ple_FadeIn) delta = std::min<int64_t>(0, offset - o->ple_FadeIn);
  return delta;
}

int64_t ClampFadeOutAnchorMove(const PlayListEntry* o, int64_t delta) {
  delta = Bounded(delta);
  if (o == nullptr || o->ple_FadeOut == 0) return 0;
  if (!Looping(o)) {
    const int64_t length = GetObjectLength(o);
    if (o->ple_SourceEnd + delta > length) delta = std::max<int64_t>(0, length - o->ple_SourceEnd);
  }
  const int64_t lowEnd = o->ple_StartZeit + o->ple_FadeIn + o->ple_FadeOut;
  if (o->ple_EndZeit + delta < lowEnd) delta = std::min<int64_t>(0, lowEnd - o->ple_EndZeit);
  // The anchor stays inside [out + delta - fade-out, out + delta].
  const int64_t offset = o->ple_FadeOutAnchor - o->ple_SourceEnd;
  // offset is normally negative here: an anchor 30 samples before the out point with a fade-out of
  // 100 allows -30 to 70.
  if (delta < offset) delta = std::min<int64_t>(0, offset);
  if (delta > offset + o->ple_FadeOut) delta = std::max<int64_t>(0, offset + o->ple_FadeOut);
  return delta;
}

int64_t ClampFadeInChange(const PlayListEntry* o, int64_t delta, int mode, int withNeighbours) {
  delta = Bounded(delta);
  if (o == nullptr) return 0;
  // Each part of the fade stays within its share of the longest fade when
  // the whole does.
  auto fits = [&](int64_t d) {
    // shift is how far the change moves the object's start to the left, and the source offset goes
    // back by the same amount, so both must stay at or above 0.
    int64_t shift = 0;
    const int32_t computed = ComputeFadeInChange(o, d, mode, &shift);
    // In the length mode the length before it is narrowed to 32 bits.
    const int64_t fade = mode != 0 ? o->ple_FadeIn + d : computed;
    if (fade < 0 || fade > kMaxFadeLength) return false;
    const int64_t start = o->ple_StartZeit - shift;
    if (start < 0 || o->ple_SourceOffset - shift < 0) return false;
    if (start + fade > o->ple_EndZeit - o->ple_FadeOut) return false;
    if (withNeighbours) {
      if (const PlayListEntry* n = Next(o); n != nullptr && start + fade > n->ple_StartZeit - 1) return false;
      // The previous objects matter only when the start moves; an object that already overlaps
      // them can still have its fade-in length changed.
      if (shift != 0 && start < LowestStart(o)) return false;
    }
    return true;
  };
  return LargestFitting(delta, fits);
}

int64_t ClampFadeOutChange(const PlayListEntry* o, int64_t delta, int mode, int withNeighbours) {
  delta = Bounded(delta);
  if (o == nullptr || (GetCutMarks(o) & kCutRightEdgeFixed) != 0) return 0;
  auto fits = [&](int64_t d) {
    int64_t shift = 0;
    const int32_t computed = ComputeFadeOutChange(o, d, mode, &shift);
    // In the length mode a positive delta shortens the fade-out, the reverse of the fade-in: a
    // fade of 500 with d = 200 becomes 300.
    const int64_t fade = mode != 0 ? o->ple_FadeOut - d : computed;
    if (fade < 0 || fade > kMaxFadeLength) return false;
    const int64_t end = o->ple_EndZeit + shift;
    if (!Looping(o) && o->ple_SourceEnd + shift > GetObjectLength(o)) return false;
    if (end - fade < o->ple_StartZeit + o->ple_FadeIn) return false;
    if (withNeighbours) {
      // The fade-out has to begin after the previous object's end, the earlier of its plain and
      // effective ends.
      if (const PlayListEntry* p = Prev(o); p != nullptr && end - fade < std::min(p->ple_EndZeit, p->ple_EffEndZeit) + 1) {
        return false;
      }
      // The next object limits only a moving end, which may run into that object but must stop
      // before its fade-out begins.
      if (const PlayListEntry* n = Next(o); n != nullptr && shift != 0 && end > n->ple_EndZeit - n->ple_FadeOut - 1) {
        return false;
      }
    }
    return true;
  };
  return LargestFitting(delta, fits);
}

}  // namespace rx
