/*
 * Keeps the descriptions of an object's span in step: project time, source time (source samples
 * divided by the object's speed), source samples, and the fade anchors, which are in source time.
 * Most edits change the time fields and then call UpdateObjectDerivedPositions for the parts to be
 * worked out again; the speed edits go the other way and derive the times from the stored samples.
 * The searches for a first or last object rely on track lists in start order. Edits that move a
 * start do not restore that order, so a sort has to follow them.
 */
#include "engine/playback/object_positions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/lists.h"
#include "engine/core/object_list_edit.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_selection.h"
#include "engine/project/objects.h"

namespace rx {

namespace {

// Truncation toward zero of x + 0.5, the rounding every offset here uses.
int64_t RoundOffset(double x) { return static_cast<int64_t>(x + 0.5); }
int64_t Trunc(double x) { return static_cast<int64_t>(x); }
double Speed(const PlayListEntry* o) { return static_cast<double>(o->ple_Stretch); }
int64_t Scaled(const PlayListEntry* o, int64_t v) { return Trunc(static_cast<double>(v) * Speed(o)); }

// Shared by all objects of one speed drag: SetSpeedDragFactors stores the pair and
// ApplyObjectSpeedFactor multiplies each object's own speed by their quotient. At 1.0 and 1.0 a
// speed stays as it is.
std::atomic<double> g_dragFactor{1.0};
std::atomic<double> g_referenceFactor{1.0};

// Filter 0 passes every object, 1 the selected and 2 the unselected ones; with another value
// nothing passes.
bool Passes(const PlayListEntry* o, int filter) {
  const bool selected = (o->ple_Flags & kObjectSelected) != 0;
  return filter == 0 || (filter == 1 && selected) || (filter == 2 && !selected);
}

}  // namespace

// The low byte of `which` picks the point, and the kObjectEffective bit switches to the effective
// end and fade lengths. Project and source time run at the same rate and differ only by start
// minus source offset; sample results are scaled by the speed. A null object gives -1, an unknown
// space or point 0.
int64_t GetObjectPosition(const PlayListEntry* o, int which, int space) {
  if (o == nullptr) return -1;
  const bool eff = (which & kObjectEffective) != 0;
  const int w = which & 0xFF;
  const bool project = space == 0 || space == kSpaceProject;
  const bool time = space == kSpaceSourceTime;
  const bool samples = space == kSpaceSourceSamples || space == kSpaceLoopSamples;
  if (!project && !time && !samples) return 0;
  const int64_t start = o->ple_StartZeit, in = o->ple_SourceOffset, out = o->ple_SourceEnd;
  // The effective end is stored in project time only. With start 1000, source offset 200 and
  // effective end 1500, it lies at 700 in source time.
  const int64_t effEndTime = in - start + o->ple_EffEndZeit;
  const int64_t fi = eff ? o->ple_FadeInLen : o->ple_FadeIn;
  const int64_t fo = eff ? o->ple_FadeOutLen : o->ple_FadeOut;
  switch (w) {
    case kObjStart:
      return project ? start : time ? in : o->ple_SourceInSamples;
    case kObjEnd:
      if (project) return eff ? o->ple_EffEndZeit : o->ple_EndZeit;
      if (time) return eff ? effEndTime : out;
      // In loop space a looped object ends at its loop end, even when the effective end is asked
      // for.
      if (space == kSpaceLoopSamples && (o->ple_Flags & kObjectLoop) != 0) return o->ple_LoopEndSamples;
      return eff ? Scaled(o, effEndTime) : o->ple_SourceOutSamples;
    case kObjFadeInLength:
      return samples ? Scaled(o, fi) : fi;
    case kObjFadeOutLength:
      return samples ? Scaled(o, fo) : fo;
    case kObjFadeInAnchor:
      return project ? start + o->ple_FadeInAnchor - in : time ? o->ple_FadeInAnchor : Scaled(o, o->ple_FadeInAnchor);
    case kObjFadeOutAnchor:
      return project ? start + o->ple_FadeOutAnchor - in : time ? o->ple_FadeOutAnchor
                                                                : Scaled(o, o->ple_FadeOutAnchor);
    case kObjFadeInEnd:
      if (project) return start + fi;
      if (time) return in + fi;
      return Trunc(static_cast<double>(fi) * Speed(o) + o->ple_SourceInSamples);
    case kObjFadeOutStart:
      if (project) return eff ? o->ple_EffEndZeit - fo : o->ple_EndZeit - fo;
      if (time) return eff ? effEndTime - fo : out - fo;
      return eff ? Scaled(o, effEndTime - fo) : Trunc(o->ple_SourceOutSamples - static_cast<double>(fo) * Speed(o));
    default:
      return 0;
  }
}

// Several sample values can map back to one offset. At speed 3 an offset of 1 keeps a stored 2, 3
// or 4, while a stored 5 maps back to 2 and is replaced by 3. A speed of 0.001 or less leaves the
// stored value alone, since the division would be meaningless.
int64_t SyncSourceInSamples(PlayListEntry* o) {
  if (o == nullptr) return 0;
  const double s = Speed(o);
  // A value that already maps back exactly is kept: rounding it again could
  // move it by one.
  if (s > 0.001 && o->ple_SourceOffset != RoundOffset(o->ple_SourceInSamples / s)) {
    o->ple_SourceInSamples = static_cast<int32_t>(RoundOffset(static_cast<double>(o->ple_SourceOffset) * s));
  }
  return o->ple_SourceInSamples;
}

int64_t SyncSourceOutSamples(PlayListEntry* o) {
  if (o == nullptr) return 0;
  const double s = Speed(o);
  if (s > 0.001 && o->ple_SourceEnd != RoundOffset(o->ple_SourceOutSamples / s)) {
    o->ple_SourceOutSamples = static_cast<int32_t>(RoundOffset(static_cast<double>(o->ple_SourceEnd) * s));
  }
  return o->ple_SourceOutSamples;
}

// The anchor lies inside the fade at the ratio ple_FadeInOffset: source offset 1000, fade 400 and
// ratio 0.25 give 1100. The source offset must be final before this is called.
int64_t UpdateFadeInAnchor(PlayListEntry* o) {
  if (o == nullptr) return 0;
  o->ple_FadeInAnchor = Trunc(static_cast<double>(o->ple_SourceOffset) + o->ple_FadeIn * o->ple_FadeInOffset);
  return o->ple_FadeInAnchor;
}

// Measured backwards from the source end: end 5000, fade 400 and ratio 0.25 give 4900.
int64_t UpdateFadeOutAnchor(PlayListEntry* o) {
  if (o == nullptr) return 0;
  o->ple_FadeOutAnchor = Trunc(static_cast<double>(o->ple_SourceEnd) - o->ple_FadeOut * o->ple_FadeOutOffset);
  return o->ple_FadeOutAnchor;
}

int64_t ScaleLoopToSourceSamples(PlayListEntry* o) {
  if (o == nullptr) return 0;
  o->ple_LoopStartSamples = static_cast<int32_t>(RoundOffset(static_cast<double>(o->ple_LoopStart) * Speed(o)));
  o->ple_LoopEndSamples = static_cast<int32_t>(RoundOffset(static_cast<double>(o->ple_LoopEnd) * Speed(o)));
  return o->ple_LoopEndSamples;
}

// In `flags`, 1 and 2 stand for the source in and out samples and need 0x20000 in `flags2`; 0x10
// and 0x20 rebuild the two anchors. The effective end follows the end only when 0x10000, 0x8000
// and 2 are all set. Bits 1 and 2 leave the anchors alone, so edits that shift the source window
// move the anchors themselves. The value returned is the last one worked out.
int64_t UpdateObjectDerivedPositions(PlayListEntry* o, uint32_t flags, uint32_t flags2) {
  if (o == nullptr) return 0;
  int64_t last = 0;
  if ((flags2 & 0x20000) != 0) {
    if ((flags & 1) != 0) last = SyncSourceInSamples(o);
    if ((flags & 2) != 0) last = SyncSourceOutSamples(o);
  }
  if ((flags & 0x10) != 0) last = UpdateFadeInAnchor(o);
  if ((flags & 0x20) != 0) last = UpdateFadeOutAnchor(o);
  if ((flags2 & 0x10000) != 0 && (flags & 0x8000) != 0 && (flags & 2) != 0) {
    o->ple_EffEndZeit = o->ple_EndZeit;
    last = o->ple_EffEndZeit;
  }
  return last;
}

// The whole source measured in the object's own time: 48000 samples at speed 2 last 24000. Without
// a source project the source end stands in for the length.
int64_t GetObjectLength(const PlayListEntry* o) {
  if (o == nullptr) return 0;
  if (o->ple_PI == nullptr) return o->ple_SourceEnd;
  const double s = Speed(o) > 0.0 ? Speed(o) : 1.0;
  return RoundOffset(static_cast<double>(o->ple_PI->pi_Length) / s);
}

// With start 10000, source in 500 and speed 2, sample 2500 lies at 11000. Samples before the in
// point give positions before the object's start.
int64_t SourceSampleToProjectPosition(const PlayListEntry* o, int64_t position) {
  if (o == nullptr) return position;
  const double s = Speed(o) > 0.0 ? Speed(o) : 1.0;
  return o->ple_StartZeit + Trunc(static_cast<double>(position - o->ple_SourceInSamples) * (1.0 / s));
}

// ---- edge edits ---------------------------------------------------------------------------

void ShiftObject(PlayListEntry* o, int64_t delta) {
  if (o == nullptr) return;
  o->ple_StartZeit += delta;
  o->ple_EndZeit += delta;
}

void ShiftObjectSourceOffset(PlayListEntry* o, int64_t delta) {
  if (o == nullptr) return;
  // The head cannot go back past the first source position: offset 300 and delta -500 move the
  // start by -300 only. Every field below has to use the limited delta, or start and source would
  // drift apart.
  if (o->ple_SourceOffset + delta < 0) delta = -o->ple_SourceOffset;
  o->ple_StartZeit += delta;
  o->ple_SourceOffset += delta;
  o->ple_FadeInAnchor += delta;
  UpdateObjectDerivedPositions(o, 1, 0x20000);
}

// The frame stays in the project while the source window, the anchors and the loop move together
// beneath it. Unlike ShiftObjectSourceOffset it applies no limit, so the delta must be limited
// beforehand.
void SlideObjectContent(PlayListEntry* o, int64_t delta) {
  if (o == nullptr) return;
  o->ple_SourceOffset += delta;
  o->ple_SourceEnd += delta;
  o->ple_FadeInAnchor += delta;
  o->ple_FadeOutAnchor += delta;
  if ((o->ple_Flags & kObjectLoop) != 0) {
    o->ple_LoopStart += delta;
    o->ple_LoopEnd += delta;
    ScaleLoopToSourceSamples(o);
  }
  UpdateObjectDerivedPositions(o, 3, 0x20000);
}

// Takes `delta` from the head of the source but leaves the start in place, so the rest moves up
// and the end comes in by the same amount. Project length and source window stay equal.
void TrimObjectHeadKeepStart(PlayListEntry* o, int64_t delta) {
  if (o == nullptr) return;
  o->ple_EndZeit -= delta;
  o->ple_SourceOffset += delta;
  o->ple_FadeInAnchor += delta;
  UpdateObjectDerivedPositions(o, 1, 0x20000);
}

// The mirror case: the source loses `delta` at its tail, and the start moves later so that the end
// can stay.
void TrimObjectTailKeepEnd(PlayListEntry* o, int64_t delta) {
  if (o == nullptr) return;
  o->ple_StartZeit += delta;
  o->ple_SourceEnd -= delta;
  o->ple_FadeOutAnchor -= delta;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
}

void SetSpeedDragFactors(double dragFactor, double referenceFactor) {
  g_dragFactor.store(dragFactor);
  g_referenceFactor.store(referenceFactor);
}

namespace {

// The object plays its source window at `speed`: its loop, source offsets
// and end follow; with keepSpeed the stored speed stays.
void ApplyObjectSpeed(PlayListEntry* o, double speed, bool keepSpeed) {
  if (!keepSpeed) o->ple_Stretch = static_cast<float>(speed);
  o->ple_LoopStart = Trunc(o->ple_LoopStartSamples / speed);
  o->ple_LoopEnd = Trunc(o->ple_LoopEndSamples / speed);
  // ScaleLoopToSourceSamples multiplies by the stored speed, which differs from `speed` when it
  // was kept. The loop's sample positions therefore move to match the new loop times.
  if (keepSpeed) ScaleLoopToSourceSamples(o);
  // The project-time offsets that map back onto the stored source samples
  // exactly, when a neighbour of the rounded value does.
  auto remap = [speed](int64_t samples) {
    // Not every sample can be reached. At speed 3, sample 4 gives time 1, which maps back to 3,
    // and its neighbour 2 maps to 6, so the rounded 1 stands.
    int64_t t = RoundOffset(samples / speed);
    const int64_t back = RoundOffset(t * speed);
    if (back != samples) {
      const int64_t candidate = back > samples ? t - 1 : t + 1;
      if (RoundOffset(candidate * speed) == samples) t = candidate;
    }
    return t;
  };
  o->ple_SourceOffset = remap(o->ple_SourceInSamples);
  o->ple_SourceEnd = remap(o->ple_SourceOutSamples);
  // An effective end that was the end itself stays the end: left behind,
  // the mix would cut a slowed object off where it used to stop.
  const bool effectiveIsEnd = o->ple_EffEndZeit == o->ple_EndZeit;
  // The start is the fixed point. A window of 24000 samples from 0 at speed 0.5 lasts 48000, and
  // the end lands that far behind the start.
  o->ple_EndZeit = o->ple_StartZeit + (o->ple_SourceEnd - o->ple_SourceOffset);
  if (effectiveIsEnd) o->ple_EffEndZeit = o->ple_EndZeit;
  // Only the anchors are rebuilt here. The source samples were the input of this change and must
  // not be derived back from the rounded times; the fade lengths keep their values.
  UpdateObjectDerivedPositions(o, 0x30, 0x20000);
}

}  // namespace

// Without bit 1 of `flags` this is a plain move of the end by `value`, at unchanged speed. With it
// `value` is ignored and the drag factors set the speed.
void ApplyObjectSpeedFactor(PlayListEntry* o, int64_t value, uint32_t flags) {
  if (o == nullptr) return;
  if ((flags & 1) == 0) {
    o->ple_EndZeit += value;
    o->ple_SourceEnd += value;
    o->ple_FadeOutAnchor += value;
    UpdateObjectDerivedPositions(o, 2, 0x20000);
    return;
  }
  const double base = Speed(o);
  const double reference = g_referenceFactor.load();
  // An object at 0.8 with drag factor 1.5 and reference 1.2 goes to 1.0. Since the stored speed is
  // the base, a repeated call with the same factors scales again.
  const double speed = g_dragFactor.load() * base / (reference != 0.0 ? reference : 1.0);
  if (speed <= 0.0) return;
  // The stored speed stays only when the caller allows it with bit 2 and the object's SampleInfo
  // carries flag 0x8000.
  const bool keepSpeed = (flags & 2) != 0 && o->ple_SI != nullptr && (o->ple_SI->si_Flags & 0x8000) != 0;
  ApplyObjectSpeed(o, speed, keepSpeed);
}

namespace {

// The track of `arrangement` whose object list holds `o`, and its index.
SampleInfo* TrackHolding(ProjektInfo* arrangement, const PlayListEntry* o, int* index) {
  // Counts tracks from 0 in list order; `index` is left untouched when no track holds the object.
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e != nullptr; e = ListNextAs(e)) {
      if (e != o) continue;
      *index = i;
      return t;
    }
  }
  return nullptr;
}

// The markers of the first track follow its stretched object: those at or
// after its old end by the change, those inside it in proportion.
void StretchMarkers(ProjektInfo* arrangement, int64_t start, int64_t oldEnd, int64_t newEnd) {
  const int64_t change = newEnd - oldEnd;
  // With start 1000 and the end going from 2000 to 3000, a marker at 1500 moves to 2000 and one at
  // 2500 to 3500. Markers at or before the start stay.
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arrangement->pi_Markers[0]); m != nullptr;
       m = ListNextAs(m)) {
    if (m->ml_Position >= oldEnd) {
      m->ml_Position += change;
      m->ml_End += change;
    } else if (m->ml_Position > start && oldEnd > start) {
      m->ml_Position = start + static_cast<int64_t>(static_cast<double>(m->ml_Position - start) *
                                                        static_cast<double>(newEnd - start) /
                                                        static_cast<double>(oldEnd - start) +
                                                    0.5);
    }
  }
}

}  // namespace

void SetObjectStretchFactor(ProjektInfo* arrangement, PlayListEntry* o, double factor, uint32_t flags) {
  // Written as a negated comparison so that a factor that is not a number is refused too.
  if (o == nullptr || !(factor > 0.0) || !std::isfinite(factor)) return;
  // The new length is made from the window in source samples. An object
  // placed by an import has only its offsets yet: without working the
  // window out first it would shrink to nothing.
  if (o->ple_SourceInSamples == 0 && o->ple_SourceOutSamples == 0 && o->ple_SourceEnd > o->ple_SourceOffset) {
    SyncSourceInSamples(o);
    SyncSourceOutSamples(o);
  }
  const int64_t oldEnd = o->ple_EndZeit;
  ApplyObjectSpeed(o, factor, false);
  // Ripple on the track: what follows the object on its track keeps its
  // distance to the object's end, as if the object had always been this
  // long; objects on other tracks stay where they are.
  if ((flags & kStretchRippleTrack) == 0 || arrangement == nullptr) return;
  const int64_t change = o->ple_EndZeit - oldEnd;
  int index = -1;
  // The walk below follows the object's own list links, so the object must first be found in this
  // arrangement. If it is not, its new speed stands but nothing ripples.
  if (change == 0 || TrackHolding(arrangement, o, &index) == nullptr) return;
  for (PlayListEntry* e = ListNextAs(o); e != nullptr; e = ListNextAs(e)) {
    if (e->ple_Kind != kEntryObject) continue;
    ShiftObject(e, change);
    e->ple_Changed = 1;
  }
  o->ple_Changed = 1;
  if (index == 0) StretchMarkers(arrangement, o->ple_StartZeit, oldEnd, o->ple_EndZeit);
}

// ---- fades ---------------------------------------------------------------------------------

namespace {

// The fade change shared by both ends: `outer` is the part of the fade
// between its anchor and the object's edge.
int32_t FadeChange(int64_t length, float ratio, int64_t delta, int mode, int64_t emptyShift, int64_t* shift) {
  const double r = ratio;
  // Worked case for the steps below: length 400 and ratio 0.25 split into 100 outside the anchor
  // and 300 inside.
  const int64_t outer = Trunc(static_cast<double>(length) * r);
  const int64_t inner = length - outer;
  if (mode != 0) {
    // In this mode `delta` changes the whole length. For 400 at 0.25, a delta of 200 gives 600,
    // split 150 and 450, and the edge moves out by 50 so that the anchor can stay.
    const int64_t n = length + delta;
    // A fade of no length has its anchor on the edge, so the edge goes exactly to the anchor;
    // `emptyShift` carries that distance.
    if (n == 0) {
      *shift = emptyShift;
      return 0;
    }
    const int64_t inner2 = Trunc((1.0 - r) * static_cast<double>(n));
    *shift = (n - inner2) - outer;
    return static_cast<int32_t>(n);
  }
  int64_t outer2, inner2;
  // Here `delta` goes to the larger part and the other follows in proportion, so the divisor is
  // never below 0.5 for ratios from 0 to 1. A fade of 400 at ratio 0.5 with delta 50 becomes 250
  // and 250, with a shift of 50.
  if (r > 0.5) {
    outer2 = outer + delta;
    inner2 = inner + Trunc((1.0 - r) / r * static_cast<double>(delta));
    *shift = delta;
  } else {
    inner2 = inner + delta;
    outer2 = Trunc(r / (1.0 - r) * static_cast<double>(inner2));
    *shift = outer2 - outer;
  }
  return static_cast<int32_t>(outer2 + inner2);
}

}  // namespace

int32_t ComputeFadeInChange(const PlayListEntry* o, int64_t delta, int mode, int64_t* shift) {
  int64_t ignored = 0;
  if (shift == nullptr) shift = &ignored;
  *shift = 0;
  if (o == nullptr) return 0;
  return FadeChange(o->ple_FadeIn, static_cast<float>(o->ple_FadeInOffset), delta, mode,
                    -(o->ple_FadeInAnchor - o->ple_SourceOffset), shift);
}

int32_t ComputeFadeOutChange(const PlayListEntry* o, int64_t delta, int mode, int64_t* shift) {
  int64_t ignored = 0;
  if (shift == nullptr) shift = &ignored;
  *shift = 0;
  if (o == nullptr) return 0;
  // Moving the inner end of a fade-out to the right shortens the fade, hence the changed sign. A
  // positive shift means outward at both ends: an earlier start or a later end.
  return FadeChange(o->ple_FadeOut, static_cast<float>(o->ple_FadeOutOffset), -delta, mode,
                    -(o->ple_SourceEnd - o->ple_FadeOutAnchor), shift);
}

// The edge moves outward by the shift in project and source time alike, so the material keeps its
// place in the project.
void SetObjectFadeInLength(PlayListEntry* o, int64_t delta, int mode, int keepAnchor) {
  if (o == nullptr) return;
  const int64_t anchor0 = o->ple_FadeInAnchor;
  int64_t shift = 0;
  o->ple_FadeIn = ComputeFadeInChange(o, delta, mode, &shift);
  o->ple_SourceOffset -= shift;
  o->ple_StartZeit -= shift;
  if (keepAnchor) {
    // Truncation in the fade split can put the anchor slightly off. The remainder is added to
    // start and source offset together, which brings the anchor back without moving the material.
    const int64_t a = anchor0 - Trunc(o->ple_FadeIn * o->ple_FadeInOffset + static_cast<double>(o->ple_SourceOffset));
    o->ple_StartZeit += a;
    o->ple_SourceOffset += a;
  }
  UpdateObjectDerivedPositions(o, 1, 0x20000);
}

void SetObjectFadeOutLength(PlayListEntry* o, int64_t delta, int mode, int keepAnchor) {
  if (o == nullptr) return;
  const int64_t anchor0 = o->ple_FadeOutAnchor;
  int64_t shift = 0;
  o->ple_FadeOut = ComputeFadeOutChange(o, delta, mode, &shift);
  o->ple_EndZeit += shift;
  o->ple_SourceEnd += shift;
  if (keepAnchor) {
    // The same correction at the tail, applied to end and source end together.
    const int64_t a = anchor0 - (o->ple_SourceEnd - Trunc(o->ple_FadeOut * o->ple_FadeOutOffset));
    o->ple_EndZeit += a;
    o->ple_SourceEnd += a;
  }
  UpdateObjectDerivedPositions(o, 2, 0x20000);
}

namespace {

// The first candidate ratio (clamped to 0..1) whose anchor lands on
// `anchor0`; the last candidate when none does.
double FindRatio(const double* candidates, int n, const std::function<int64_t(double)>& anchorOf, int64_t anchor0) {
  // Candidates are tried in the caller's order, so a hint comes first and wins when it fits
  // exactly.
  double r = 0.0;
  for (int i = 0; i < n; ++i) {
    r = std::clamp(candidates[i], 0.0, 1.0);
    if (anchorOf(r) == anchor0) break;
  }
  return r;
}

}  // namespace

// Moves the start under a fade of unchanged length and gives the move to the ratio. Offset 1000,
// fade 400 and anchor 1100 with delta 50 become offset 1050 and ratio 0.125, and the anchor is
// still 1100. An object without a fade-in only takes the hint as its ratio; its start does not
// move.
void MoveObjectStartKeepFadeInAnchor(PlayListEntry* o, int64_t delta, double hint) {
  if (o == nullptr) return;
  if (o->ple_FadeIn == 0) {
    if (hint >= 0.0) o->ple_FadeInOffset = hint;
    return;
  }
  const int64_t anchor0 = o->ple_FadeInAnchor;
  o->ple_StartZeit += delta;
  o->ple_SourceOffset += delta;
  UpdateObjectDerivedPositions(o, 1, 0x20000);
  if (o->ple_FadeIn > 0) {
    const double len = o->ple_FadeIn;
    const double base = static_cast<double>(anchor0 - o->ple_SourceOffset);
    double c[4];
    int n = 0;
    if (hint >= 0.0) c[n++] = hint;
    c[n++] = base / len;
    // The anchor is truncated, so a quotient that is a hair too small lands one position early.
    // The next candidates aim slightly higher within the same position.
    c[n++] = (base + 0.001) / len;
    c[n++] = (base + 0.5 - 0.000001) / len;
    const int64_t in = o->ple_SourceOffset;
    o->ple_FadeInOffset = FindRatio(c, n, [&](double r) { return Trunc(static_cast<double>(in) + len * r); }, anchor0);
  }
  // Once the start has passed the anchor no ratio from 0 to 1 fits; the ratio ends at 0 and the
  // anchor moves to the new source offset.
  UpdateObjectDerivedPositions(o, 0x10, 0);
}

void MoveObjectEndKeepFadeOutAnchor(PlayListEntry* o, int64_t delta, double hint) {
  if (o == nullptr) return;
  if (o->ple_FadeOut == 0) {
    if (hint >= 0.0) o->ple_FadeOutOffset = hint;
    return;
  }
  const int64_t anchor0 = o->ple_FadeOutAnchor;
  o->ple_EndZeit += delta;
  o->ple_SourceEnd += delta;
  UpdateObjectDerivedPositions(o, 2, 0x20000);
  if (o->ple_FadeOut > 0) {
    const double len = o->ple_FadeOut;
    const double base = static_cast<double>(o->ple_SourceEnd - anchor0);
    double c[4];
    int n = 0;
    if (hint >= 0.0) c[n++] = hint;
    c[n++] = base / len;
    // Here the product is subtracted from the source end before truncating, so a ratio that is a
    // hair too large lands one position early and the candidates are nudged downward.
    c[n++] = (base - 0.001) / len;
    c[n++] = (base - 0.5 - 0.000001) / len;
    const int64_t out = o->ple_SourceEnd;
    o->ple_FadeOutOffset =
        FindRatio(c, n, [&](double r) { return Trunc(static_cast<double>(out) - len * r); }, anchor0);
  }
  UpdateObjectDerivedPositions(o, 0x20, 0);
}

// ---- track lists ---------------------------------------------------------------------------

void InsertObjectSorted(PlayListEntry* object, SampleInfo* track) {
  ObjectListEdit edit;
  if (object == nullptr || track == nullptr) return;
  // Behind every object that starts at or before it, so that equal starts
  // keep the order they were inserted in.
  PlayListEntry* predecessor = nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_StartZeit > object->ple_StartZeit) break;
    predecessor = o;
  }
  ListInsert(&track->si_Objects, AsNode(object), predecessor != nullptr ? AsNode(predecessor) : nullptr,
             &track->si_ObjectCount, 0);
}

void SortTrackObjects(int /*ignored*/, SampleInfo* track) {
  // InsertObjectSorted creates an ObjectListEdit of its own for each object while this one exists,
  // so these must be able to nest.
  ObjectListEdit edit;
  if (track == nullptr) return;
  // All objects first move to a private list and are then inserted one by one. Taking them from
  // the head keeps objects with equal starts in their old order.
  ListHeader taken;
  int32_t count = 0;
  ListInit(&taken, &count);
  while (ListNode* n = ListRemHeadLocked(&track->si_Objects, &track->si_ObjectCount, 0)) {
    ListAddTail(&taken, n, &count, -1);
  }
  while (ListNode* n = ListRemHead(&taken, &count)) InsertObjectSorted(reinterpret_cast<PlayListEntry*>(n), track);
}

PlayListEntry* FindObjectAtPosition(int /*ignored*/, const SampleInfo* track, int64_t position) {
  if (track == nullptr) return nullptr;
  PlayListEntry* found = nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    // An object is also found up to 10 positions before its start: one from 1000 to 2000 answers
    // from 990 to 1999. Where objects overlap, the later one in the list wins.
    if (o->ple_StartZeit - 10 <= position && position < o->ple_EndZeit) found = o;
  }
  return found;
}

PlayListEntry* FindObjectOnTrackAt(const ProjektInfo* project, int32_t trackNumber, int64_t position) {
  if (project == nullptr || trackNumber < 0 || trackNumber >= project->pi_Mode) return nullptr;
  return FindObjectAtPosition(0, GetTrack(project, trackNumber), position);
}

PlayListEntry* FindFirstObjectStartingFrom(const SampleInfo* track, int64_t position, int filter) {
  if (track == nullptr) return nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_StartZeit >= position && Passes(o, filter)) return o;
  }
  return nullptr;
}

PlayListEntry* FindLastObjectEndingBy(const SampleInfo* track, int64_t position, int filter) {
  if (track == nullptr) return nullptr;
  // Walks from the tail, so this is the last fitting object in list order, judged by its effective
  // end. Another fitting object may end later.
  for (PlayListEntry* o = ListLastAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListPrevAs(o)) {
    if (o->ple_EffEndZeit <= position && Passes(o, filter)) return o;
  }
  return nullptr;
}

PlayListEntry* LocateObjectInProject(const ProjektInfo* project, const PlayListEntry* object, int32_t* trackIndex) {
  if (project == nullptr || object == nullptr) return nullptr;
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      // Compared by address only; the object passed in is never read, and the index is written
      // only on a hit.
      if (o == object) {
        if (trackIndex != nullptr) *trackIndex = i;
        return o;
      }
    }
  }
  return nullptr;
}

PlayListEntry* FindFirstSelectedObjectOnTrack(int /*ignored*/, const SampleInfo* track) {
  return FindFirstObjectStartingFrom(track, INT64_MIN, 1);
}

PlayListEntry* FindLastSelectedObjectOnTrack(int /*ignored*/, const SampleInfo* track) {
  return FindLastObjectEndingBy(track, INT64_MAX, 1);
}

namespace {

// Over every track's first (or last) selected object, the one `better`
// prefers to the best so far; the earlier track keeps a tie.
template <class Better>
PlayListEntry* BestSelected(const ProjektInfo* project, bool last, Better better) {
  if (project == nullptr) return nullptr;
  PlayListEntry* best = nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    // Each track offers one candidate, chosen by its list order, so `better` only compares between
    // tracks.
    PlayListEntry* o = last ? FindLastSelectedObjectOnTrack(0, t) : FindFirstSelectedObjectOnTrack(0, t);
    if (o != nullptr && (best == nullptr || better(o, best))) best = o;
  }
  return best;
}

}  // namespace

PlayListEntry* FindSelectedObject(const ProjektInfo* project) {
  return BestSelected(project, false, [](const PlayListEntry*, const PlayListEntry*) { return false; });
}

PlayListEntry* FindSelectedTrackObject(const ProjektInfo* project, int32_t* trackIndex, int options) {
  if (trackIndex != nullptr) *trackIndex = -1;
  if (project == nullptr || project->pi_Kind != kProjektVirtual || (options & 4) != 0) return nullptr;
  const bool preferCurrent = (options & 1) != 0, earliest = (options & 2) != 0;
  const int32_t current = project->pi_CurrentTrack;
  PlayListEntry* best = nullptr;
  int32_t bestTrack = -1;
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (!Passes(o, 1)) continue;
      // The first selected object is always taken. Later ones replace it by an earlier start, with
      // the current track winning ties when option 1 is set too, or with option 1 alone by being
      // the first on the current track.
      bool take = best == nullptr;
      if (!take && earliest) {
        take = o->ple_StartZeit < best->ple_StartZeit ||
               (o->ple_StartZeit == best->ple_StartZeit && preferCurrent && i == current && bestTrack != current);
      } else if (!take && preferCurrent) {
        take = i == current && bestTrack != current;
      }
      if (take) {
        best = o;
        bestTrack = i;
      }
      // Without option 2 one selected object is enough, but with option 1 an object from another
      // track is only a fallback, and the walk goes on until the current track has had its turn.
      if (!earliest && (!preferCurrent || bestTrack == current)) break;
    }
    if (!earliest && best != nullptr && (!preferCurrent || bestTrack == current)) break;
  }
  if (trackIndex != nullptr) *trackIndex = best != nullptr ? bestTrack : -1;
  return best;
}

PlayListEntry* FindEarliestSelectedObject(const ProjektInfo* project) {
  return BestSelected(project, false,
                      [](const PlayListEntry* o, const PlayListEntry* b) { return o->ple_StartZeit < b->ple_StartZeit; });
}

PlayListEntry* FindLatestEndingSelectedObject(const ProjektInfo* project) {
  return BestSelected(project, true,
                      [](const PlayListEntry* o, const PlayListEntry* b) { return o->ple_EndZeit > b->ple_EndZeit; });
}

PlayListEntry* FindLastSelectedObject(const ProjektInfo* project, int latest) {
  // This gives the last selected object of the first track that has any, whatever later tracks
  // hold.
  if (latest == 0) {
    return BestSelected(project, true, [](const PlayListEntry*, const PlayListEntry*) { return false; });
  }
  return BestSelected(project, true,
                      [](const PlayListEntry* o, const PlayListEntry* b) { return o->ple_StartZeit > b->ple_StartZeit; });
}

// Walks on behind `after`, across track borders; null starts at the first object. `found`
// separates the two null results: 1 when nothing follows `after`, 0 when `after` is not in the
// project.
PlayListEntry* FindNextObject(const ProjektInfo* project, const PlayListEntry* after, int selectedOnly, int* found) {
  bool met = after == nullptr;
  if (found != nullptr) *found = met ? 1 : 0;
  if (project == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (!met) {
        if (o == after) {
          met = true;
          if (found != nullptr) *found = 1;
        }
        continue;
      }
      if (Passes(o, selectedOnly ? 1 : 0)) return o;
    }
  }
  return nullptr;
}

int IsFlagClear(int /*ignored*/, int64_t value) { return value == 0 ? 1 : 0; }

void SortAllTrackObjects(ProjektInfo* project, int rangeOnly) {
  if (project == nullptr) return;
  const ObjectDragState& drag = GetObjectDragState();
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    // The range comes from the mouse drag's state. While it is unset, with both ends at -1, no
    // track is sorted.
    if (rangeOnly && (index < drag.firstTrack || index > drag.lastTrack)) continue;
    SortTrackObjects(0, t);
    if (rangeOnly) RedrawTwoTracks(project, index, -1);
  }
}

}  // namespace rx
