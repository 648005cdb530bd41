/*
 * Lays fades at a cut by moving object edges outwards, and keeps the automatic-crossfade flags of
 * dragged objects. CrossfadeTrackAt looks up both neighbours of the cut, extends the ending one,
 * then the starting one, re-sorts the latter and finally has the track's effective fades derived.
 * CrossfadeObjectIn and CrossfadeObjectOut limit the length to the material and the object, and
 * leave shape and curve to ApplyCurve. The last two functions work on overlaps already present:
 * one sets the flag, the other has the fades derived again where it is set.
 */
#include "engine/edit/arr_crossfade.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/playback/object_positions.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

constexpr uint32_t kSampleNoCrossfades = 0x8;
constexpr int32_t kLaneFadeIn = 2;
constexpr int32_t kLaneFadeOut = 3;
constexpr uint32_t kLaneEdited = 0x1;
constexpr uint32_t kLaneNamedCurve = 0x2;

// The common gate of both fade directions: null means leave the object alone. An object without a
// source passes the source test.
const CrossfadePreset* Usable(const PlayListEntry* o, int preset) {
  if (o == nullptr || !GetProjectSettings().autoCrossfade) return nullptr;
  if (o->ple_SI != nullptr && (o->ple_SI->si_Flags & kSampleNoCrossfades)) return nullptr;
  return GetCrossfadePreset(preset);
}

RubberBand* FindLane(PlayListEntry* o, int32_t id) {
  if (o->ple_Envelopes.first == nullptr) return nullptr;
  for (RubberBand* lane = ListFirstAs<RubberBand>(&o->ple_Envelopes); lane; lane = ListNextAs(lane)) {
    if (lane->number == id) return lane;
  }
  return nullptr;
}

// Replaces what an earlier preset left: the lane's points and the second-curve flag are cleared
// before the new ones are set. An object without the lane gets only the shape and the flag. `flat`
// affects the shape alone; points, name and flag still come from the preset.
void ApplyCurve(PlayListEntry* o, int preset, int flat, bool in) {
  ObjectListEdit edit;
  const CrossfadePreset* cp = GetCrossfadePreset(preset);
  if (o == nullptr || cp == nullptr) return;
  const int side = in ? 0 : 1;
  const uint32_t presetFlags = in ? cp->inFlags : cp->outFlags;
  const uint32_t secondCurve = in ? kObjFlagSecondCurveIn : kObjFlagSecondCurveOut;
  o->ple_FadeShape[side] = static_cast<int16_t>(flat ? 0 : (in ? cp->shapeIn : cp->shapeOut));
  RubberBand* lane = FindLane(o, in ? kLaneFadeIn : kLaneFadeOut);
  if (lane != nullptr) {
    FreeEnvelopePoints(lane);
    lane->laneFlags &= ~kLaneEdited;
  }
  o->ple_Flags &= ~secondCurve;
  // Bit 0x2 means the preset brings its own points; bit 0x1 is then not looked at, and no curve
  // name is copied.
  if (presetFlags & 0x2) {
    if (lane != nullptr) {
      for (const auto& [position, value] : in ? cp->inEnvelope : cp->outEnvelope) {
        RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
        // When the pool is empty the lane keeps the points made so far.
        if (point == nullptr) break;
        point->position = position;
        point->value = value;
        ListAddTail(&lane->points, &point->node, &lane->count, -1);
      }
      o->ple_Changed = 1;
    }
  } else {
    if (lane != nullptr) {
      // The whole name field is copied, so the preset's name arrays must be at least as long; the
      // last byte is then forced to 0 in case the name filled it.
      std::memcpy(lane->laneName, in ? cp->inCurve : cp->outCurve, sizeof lane->laneName);
      lane->laneName[sizeof lane->laneName - 1] = 0;
      if (lane->laneName[0] != 0) lane->laneFlags |= kLaneNamedCurve;
    }
    if (presetFlags & 0x1) o->ple_Flags |= secondCurve;
  }
}

// Only an exact match counts. Of several objects at the position the last in the list wins.
PlayListEntry* ObjectAt(SampleInfo* track, int64_t position, bool starting) {
  PlayListEntry* found = nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind != kEntryObject) continue;
    if ((starting ? o->ple_StartZeit : o->ple_EndZeit) == position) found = o;
  }
  return found;
}

}  // namespace

// The end stays and the start moves back by half the fade. An object from 10000 to 14000 with
// source offset 3000 and length 1000 gets start 9500, offset 2500 and a fade-in of 1000, whose
// middle is the old start.
void CrossfadeObjectIn(ProjektInfo* /*project*/, PlayListEntry* o, int64_t length, int preset) {
  ObjectListEdit edit;
  const CrossfadePreset* cp = Usable(o, preset);
  if (cp == nullptr || o->ple_FadeIn != 0) return;
  int64_t n = std::max<int64_t>(0, length);
  // The source has no more material before the cut than its offset.
  if (o->ple_SourceOffset < n / 2) n = 2 * o->ple_SourceOffset;
  // The half may not exceed the object either: at a length of 100 the fade is held to 200, which
  // then fills the extended object.
  if (o->ple_StartZeit + n / 2 > o->ple_EndZeit) n = 2 * (o->ple_EndZeit - o->ple_StartZeit);
  const int64_t h = n / 2;
  o->ple_SourceOffset -= h;
  o->ple_StartZeit -= h;
  if (o->ple_SourceFrom >= 0) o->ple_SourceFrom = std::max<int64_t>(0, o->ple_SourceFrom - h);
  // An odd length moves the start by its lower half: on an object exactly
  // that half long the fade would pass its end by one.
  o->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(n, o->ple_EndZeit - o->ple_StartZeit));
  // The new fade-in has priority; an existing fade-out shrinks to the room behind it.
  const int64_t room = o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeIn;
  o->ple_FadeOut = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(o->ple_FadeOut, room)));
  o->ple_FadeInOffset = cp->inRatio;
  o->ple_Crossfade = cp->inRatio;
  o->ple_Flags = (o->ple_Flags & ~kObjFlagPresetBit) | ((cp->flags & 1) ? kObjFlagPresetBit : 0);
  UpdateObjectDerivedPositions(o, 0x31, 0x20000);
  // Set on the fade-in side only: RefreshAutoCrossfades looks for it on the later object of an
  // overlap.
  o->ple_Flags |= kObjFlagAutoCrossfade;
  o->ple_Changed = 1;
  ApplyPresetFadeInCurve(o, preset, 0);
}

void CrossfadeObjectOut(ProjektInfo* /*project*/, PlayListEntry* o, int64_t length, int preset) {
  ObjectListEdit edit;
  const CrossfadePreset* cp = Usable(o, preset);
  // A fade-out laid once stays as it is, as a fade-in does.
  if (cp == nullptr || o->ple_FadeOut != 0) return;
  int64_t n = std::max<int64_t>(0, length);
  // A looped object is not limited by its material. Otherwise, with a source end of 9800 and 10000
  // of material, a length of 1000 becomes 400 and the end moves by 200. A source end already past
  // the material gives 0.
  if (!(o->ple_Flags & kObjFlagLooped)) {
    const int64_t material = GetObjectLength(o);
    if (o->ple_SourceEnd + n / 2 > material) n = std::max<int64_t>(0, 2 * (material - o->ple_SourceEnd));
  }
  if (o->ple_EndZeit - n / 2 < o->ple_StartZeit) n = 2 * (o->ple_EndZeit - o->ple_StartZeit);
  const int64_t h = n / 2;
  o->ple_SourceEnd += h;
  o->ple_EndZeit += h;
  o->ple_FadeOut = static_cast<int32_t>(o->ple_FadeOut + n);
  const int64_t length2 = o->ple_EndZeit - o->ple_StartZeit;
  // The fade-in goes first here too. On an object 1000 long that is all fade-in, a fade-out of 400
  // adds 200 at the end and is itself cut to those 200.
  o->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(o->ple_FadeIn, length2));
  o->ple_FadeOut =
      static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(o->ple_FadeOut, length2 - o->ple_FadeIn)));
  o->ple_FadeOutOffset = cp->outRatio;
  o->ple_Crossfade2 = cp->outRatio;
  UpdateObjectDerivedPositions(o, 0x8022, 0x30000);
  o->ple_Changed = 1;
  ApplyPresetFadeOutCurve(o, preset, 0);
}

void ApplyPresetFadeInCurve(PlayListEntry* object, int preset, int flatShape) {
  ApplyCurve(object, preset, flatShape, true);
}

void ApplyPresetFadeOutCurve(PlayListEntry* object, int preset, int flatShape) {
  ApplyCurve(object, preset, flatShape, false);
}

// The presets are used below without a null test, so numbers above 6 have to leave here.
void CrossfadeTrackAt(ProjektInfo* project, SampleInfo* track, int64_t position, int preset) {
  if (track == nullptr || !GetProjectSettings().autoCrossfade || preset > 6) return;
  // Both objects are looked up before either is changed, since each crossfade moves the edge that
  // the search compares with `position`.
  PlayListEntry* p = ObjectAt(track, position, true);
  PlayListEntry* q = ObjectAt(track, position, false);
  const int outPreset = preset == 1 ? 2 : preset;
  const int inPreset = preset;
  const int32_t rate = project != nullptr ? project->pi_Rate : 44100;
  // The distance from here to the cut limits how far the fade-in may reach back over the ending
  // object.
  const int64_t qStart = q != nullptr ? q->ple_StartZeit : 0;
  if (q != nullptr) {
    CrossfadeObjectOut(project, q, CrossfadeMsToSamples(GetCrossfadePreset(outPreset)->outTime, rate), outPreset);
  }
  if (p != nullptr) {
    int64_t m = CrossfadeMsToSamples(GetCrossfadePreset(inPreset)->time, rate);
    // The same limit as min(m, 2 x distance - 1), without doubling a
    // distance that cannot limit anything.
    const int64_t distance = p->ple_StartZeit - qStart;
    if (q != nullptr && (m + 1) / 2 > distance) m = std::min(m, 2 * distance - 1);
    // Two objects starting together give a distance of 0 and thus a length of -1, which is raised
    // to 0.
    CrossfadeObjectIn(project, p, std::max<int64_t>(0, m), inPreset);
    // Its start moved back before the cut, maybe past an object that
    // starts there: the track stays sorted.
    ResortObjectInTrack(track, p);
  }
  // Derived last, when both edges have moved and the list is sorted again; it runs even if no
  // object met the cut.
  UpdateTrackObjectFades(project, track);
}

void CrossfadeRangeTracksAt(ProjektInfo* project, int64_t position, int preset) {
  if (project == nullptr) return;
  // A range without a track span stands on the current track.
  int32_t first = 0, last = 0;
  RangeTrackSpan(project, &first, &last);
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    // Both ends of the span count: 1 to 3 covers three tracks, counted from 0 in list order.
    if (index >= first && index <= last) CrossfadeTrackAt(project, t, position, preset);
  }
}

namespace {

// An unselected object before `o` on its track that `o` starts inside.
bool OverlapsUnselectedBefore(const PlayListEntry* o) {
  // Goes back to the head instead of stopping at the neighbour, because sorted starts say nothing
  // about ends: before an object at 3000, one from 1000 to 2000 is clear but an earlier one from 0
  // to 9000 overlaps. Merely touching is no overlap.
  for (const PlayListEntry* p = ListPrevAs(o); p != nullptr; p = ListPrevAs(p)) {
    if (p->ple_Kind != kEntryObject || (p->ple_Flags & kObjFlagSelected) != 0) continue;
    if (p->ple_EndZeit > o->ple_StartZeit) return true;
  }
  return false;
}

}  // namespace

// Only sets the flag and never clears it; the fades themselves are not derived here. Objects that
// already carried the flag are counted again.
int MarkOverlapCrossfades(ProjektInfo* project) {
  if (project == nullptr || !GetProjectSettings().autoCrossfade) return 0;
  int marked = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || (o->ple_Flags & kObjFlagSelected) == 0) continue;
      if (!OverlapsUnselectedBefore(o)) continue;
      o->ple_Flags |= kObjFlagAutoCrossfade;
      o->ple_Changed = 1;
      ++marked;
    }
  }
  return marked;
}

// Does not ask whether automatic crossfades are on; the flag on the object decides.
void RefreshAutoCrossfades(ProjektInfo* project) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || (o->ple_Flags & (kObjFlagSelected | kObjFlagAutoCrossfade)) !=
                                             (kObjFlagSelected | kObjFlagAutoCrossfade)) {
        continue;
      }
      if (OverlapsUnselectedBefore(o)) {
        // The update covers the whole track, so the first hit is enough and the rest of its
        // objects need no test.
        UpdateTrackObjectFades(project, t);
        break;
      }
    }
  }
}

}  // namespace rx
