/*
 * Selects, shapes and switches crossfades, each being an object's fade-in together with the
 * fade-out of the object before it on the track. SelectCrossFadeFades parks the object selection
 * in kSelectedBeforeFades and marks fades in ple_Flags2, ApplyCrossFadeShapes works on those
 * marks, and EndFadeSelection clears them and brings the object selection back. The shape and
 * toggle commands need no marks: they act on the selected objects that start together with the
 * first selected one. Set ends and fade lengths are kept apart from the effective ones, which
 * UpdateTrackObjectFades works out again after such a command.
 */
#include "engine/edit/crossfade_ops.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/object_render.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"

namespace rx {

namespace {

// "Flags4": every track takes part in a group's fade selection, locked or not.
constexpr uint32_t kFlags4AllTracksInFadeGroups = 0x1000;
// UpdateObjectDerivedPositions: the end synchronised, both fade anchors.
constexpr uint32_t kDeriveEnd = 0x2;
constexpr uint32_t kDeriveFadeInAnchor = 0x10;
constexpr uint32_t kDeriveFadeOutAnchor = 0x20;
constexpr uint32_t kDeriveInSamples = 0x20000;

// The same fade of two objects: its place, its set length and its anchor
// (the operation codes of the fade anchors compare those).
constexpr int kCompareFadeAnchors = 65;
bool HaveSameFadeIn(const PlayListEntry* a, const PlayListEntry* b) {
  return SameFadeIn(a, b, kCompareFadeAnchors) != 0;
}
bool HaveSameFadeOut(const PlayListEntry* a, const PlayListEntry* b) {
  return SameFadeOut(a, b, kCompareFadeAnchors) != 0;
}

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }

// Entries of other kinds in the list are stepped over, so the result is the nearest earlier
// object, or null for the first one.
PlayListEntry* Predecessor(PlayListEntry* o) {
  for (PlayListEntry* p = ListPrevAs(o); p != nullptr; p = ListPrevAs(p)) {
    if (p->ple_Kind == kEntryObject) return p;
  }
  return nullptr;
}

// The next entry is read after fn returns, so fn may change an object but must not unlink it.
template <typename Fn>
void ForEachObject(ProjektInfo* p, Fn fn) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) fn(t, o);
    }
  }
}

bool TakesPart(const SampleInfo* t) {
  return (GetTransportSettings().flags4 & kFlags4AllTracksInFadeGroups) != 0 || IsTrackMoveLocked(t) == 0;
}

// Worked out from the source span, not from ple_EndZeit: start 1000 with source 200 to 700 ends at
// 1500. Code that moves ple_EndZeit has to call RefreshEnd, or this still gives the old end.
int64_t EndOf(const PlayListEntry* o) { return o->ple_StartZeit + (o->ple_SourceEnd - o->ple_SourceOffset); }

void RefreshEnd(PlayListEntry* o) {
  o->ple_SourceEnd = o->ple_SourceOffset + (o->ple_EndZeit - o->ple_StartZeit);
  (void)UpdateObjectDerivedPositions(o, kDeriveEnd | kDeriveFadeOutAnchor, kDeriveInSamples);
}

// The selected objects that start where the first selected object starts.
template <typename Fn>
bool ForEachCrossfadeOfFirst(ProjektInfo* p, Fn fn) {
  if (!IsArrangement(p)) return false;
  const PlayListEntry* first = FindSelectedObject(p);
  if (first == nullptr) return false;
  const int64_t start = first->ple_StartZeit;
  // Copied before the walk because fn changes the first object as well. Read live, a toggle would
  // flip the first object and then see the opposite state for the rest.
  const uint32_t firstFlags = first->ple_Flags;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (Selected(o) && o->ple_StartZeit == start) fn(o, firstFlags);
  });
  // The effective geometry follows the changed crossfades.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    UpdateTrackObjectFades(p, t);
  }
  RedrawArrangement(p);
  return true;
}

}  // namespace

// One shared setting handed out by reference: what a caller writes stays in force for the next
// ApplyCrossFadeShapes.
FadeShapeSettings& CurrentFadeIn() {
  static FadeShapeSettings side{0, 0, 0x7FFFFFFF, 0};
  return side;
}

FadeShapeSettings& CurrentFadeOut() {
  static FadeShapeSettings side{0, 0x7FFFFFFF, 0, 0};
  return side;
}

// False means a null object or one whose opposite fade is already marked, as an object can carry
// one fade mark at a time. An object whose fade differs from the reference is left alone and still
// gives true, so that a walk over a group goes on past it.
bool SetFadeSelection(ProjektInfo*, SampleInfo*, PlayListEntry* o, FadeSelect mode, const PlayListEntry* reference,
                      int* counter) {
  if (o == nullptr) return false;
  const auto count = [&](int d) {
    if (counter != nullptr) *counter += d;
  };
  if (mode == FadeSelect::kClear) {
    o->ple_Flags2 &= ~(kFadeInSelected | kFadeOutSelected);
    if (Selected(o)) {
      o->ple_Flags &= ~kObjectSelected;
      count(-1);
    }
    return true;
  }
  const bool in = mode == FadeSelect::kFadeIn;
  if (reference != nullptr && !(in ? HaveSameFadeIn(o, reference) : HaveSameFadeOut(o, reference))) return true;
  if ((o->ple_Flags2 & (in ? kFadeOutSelected : kFadeInSelected)) != 0) return false;
  // The counter follows changes of the object selection, not of the fade marks, so marking the
  // same object twice counts it once.
  if (!Selected(o)) {
    o->ple_Flags |= kObjectSelected;
    count(+1);
  }
  o->ple_Flags2 |= in ? kFadeInSelected : kFadeOutSelected;
  return true;
}

bool SelectFadeWithGroup(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, FadeSelect mode,
                         int* counter) {
  if (!SetFadeSelection(project, track, object, mode, nullptr, counter)) return false;
  // Group 0 means no group, and the object then stands alone.
  if (object->ple_Group == 0 || project == nullptr) return true;
  bool ok = true;
  ForEachObject(project, [&](SampleInfo* t, PlayListEntry* o) {
    // The first refusal ends the marking, but members marked before it keep their marks. A locked
    // track is left out for the other members; the object itself is marked without that test.
    if (!ok || o == object || o->ple_Group != object->ple_Group || !TakesPart(t)) return;
    ok = SetFadeSelection(project, t, o, mode, object, counter);
  });
  return ok;
}

// Needs the marks left by SelectCrossFadeFades: an object without kSelectedBeforeFades ends up
// deselected, even if it was selected by other means.
void EndFadeSelection(ProjektInfo* project) {
  if (project == nullptr) return;
  ForEachObject(project, [](SampleInfo*, PlayListEntry* o) {
    o->ple_Flags2 &= ~(kFadeInSelected | kFadeOutSelected);
    o->ple_Flags &= ~kObjectSelected;
    if ((o->ple_Flags2 & kSelectedBeforeFades) != 0) {
      o->ple_Flags |= kObjectSelected;
      o->ple_Flags2 &= ~kSelectedBeforeFades;
    }
  });
}

void CommitEffectiveEnd(PlayListEntry* o) {
  if (o == nullptr) return;
  // Compared before the copies below, which make both pairs equal. Without a difference the source
  // end and anchors are left untouched.
  const bool changed = o->ple_EndZeit != o->ple_EffEndZeit || o->ple_FadeOut != o->ple_FadeOutLen;
  o->ple_EndZeit = o->ple_EffEndZeit;
  o->ple_FadeOut = o->ple_FadeOutLen;
  if (changed) RefreshEnd(o);
}

void CommitEffectiveFadeIn(PlayListEntry* o) {
  if (o == nullptr || o->ple_FadeInLen == o->ple_FadeIn) return;
  o->ple_FadeIn = o->ple_FadeInLen;
  (void)UpdateObjectDerivedPositions(o, kDeriveFadeInAnchor, kDeriveInSamples);
}

void MakeCrossFadeSymmetric(PlayListEntry* o) {
  PlayListEntry* p = o != nullptr ? Predecessor(o) : nullptr;
  if (p == nullptr) return;
  // The predecessor should reach the end of this object's fade-in. With start 1000 and fade-in 400
  // that is 1400; if its source runs out at 1200 and it ends at 1100, it is extended by 100. A
  // looped predecessor is not extended.
  int64_t v = o->ple_StartZeit + o->ple_FadeIn;
  if (v > p->ple_EndZeit && (p->ple_Flags & kObjectLoop) == 0) {
    // The predecessor can reach no further than its source.
    v = std::min(v, p->ple_StartZeit - p->ple_SourceOffset + GetObjectLength(p));
    if (v > p->ple_EndZeit) ApplyObjectSpeedFactor(p, v - p->ple_EndZeit, 0);
  }
  // The fade-out offset is set to zero while the length is clamped and changed, and is put back
  // whether or not the change fits.
  const double offset = p->ple_FadeOutOffset;
  p->ple_FadeOutOffset = 0.0;
  // Set length less wanted length: a fade-out of 300 against a fade-in of 400 gives -100. It is
  // applied whole or not at all, so a clamped value leaves the fade-out as it was.
  const int64_t change = static_cast<int64_t>(p->ple_FadeOut) - o->ple_FadeIn;
  const bool fits = ClampFadeOutChange(p, change, 1, 0) == change;
  if (fits) SetObjectFadeOutLength(p, change, 1, 0);
  p->ple_FadeOutOffset = offset;
  if (fits) (void)UpdateObjectDerivedPositions(p, kDeriveFadeOutAnchor, kDeriveInSamples);
}

void MakeCrossFadeAsymmetric(PlayListEntry* o) {
  if (o == nullptr) return;
  o->ple_Flags |= kObjCrossfadeAsymmetric;
  PlayListEntry* p = Predecessor(o);
  // An effective end beyond this object's start is made the set end, so the overlap heard now is
  // kept. The flag above is set even without a predecessor.
  if (p != nullptr && p->ple_EffEndZeit > o->ple_StartZeit) CommitEffectiveEnd(p);
}

int ApplyCrossFadeShapes(ProjektInfo* project, int64_t length, double fadeInOffset, double fadeOutOffset) {
  if (!IsArrangement(project)) return 0;
  // Copies, so both passes use the same settings throughout.
  const FadeShapeSettings in = CurrentFadeIn(), out = CurrentFadeOut();
  // Fade-outs go first: the second pass may adjust a predecessor's fade-out through
  // MakeCrossFadeSymmetric, which must find the new offset there to put it back. A negative offset
  // argument leaves the objects' offsets alone.
  ForEachObject(project, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags2 & kFadeOutSelected) == 0) return;
    o->ple_FadeShape[1] = out.LinLog;
    if ((out.Flags & kFadeSideCosine) != 0) o->ple_Flags |= kObjCosineFadeOut;
    else o->ple_Flags &= ~kObjCosineFadeOut;
    (void)UpdateObjectFadeEnvelope(o, kFadeOutEnvelopeLane);
    if (fadeOutOffset >= 0) o->ple_FadeOutOffset = fadeOutOffset;
  });
  ForEachObject(project, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags2 & kFadeInSelected) == 0) return;
    o->ple_FadeShape[0] = in.LinLog;
    if ((in.Flags & kFadeSideCosine) != 0) o->ple_Flags |= kObjCosineFadeIn;
    else o->ple_Flags &= ~kObjCosineFadeIn;
    (void)UpdateObjectFadeEnvelope(o, kFadeInEnvelopeLane);
    if (fadeInOffset >= 0) o->ple_FadeInOffset = fadeInOffset;
    const PlayListEntry* p = Predecessor(o);
    // The length is tested for zero and its size is not used: 0 changes shapes without joining
    // pairs. A pair is joined when both of its fades are marked.
    if (length != 0 && p != nullptr && (p->ple_Flags2 & kFadeOutSelected) != 0) {
      o->ple_Flags |= kObjectAutoCrossfade;
      if ((o->ple_Flags & kObjCrossfadeAsymmetric) == 0) MakeCrossFadeSymmetric(o);
    }
  });
  ForEachObject(project, [](SampleInfo*, PlayListEntry* o) {
    (void)UpdateObjectDerivedPositions(o, kDeriveFadeInAnchor | kDeriveFadeOutAnchor, kDeriveInSamples);
  });
  return 1;
}

bool SetCrossFadeShape(ProjektInfo* project, int16_t shape) {
  return ForEachCrossfadeOfFirst(project, [&](PlayListEntry* o, uint32_t) {
    o->ple_FadeShape[0] = shape;
    ResetObjectFadeCurve(o, kFadeInCurveLane, true);
    (void)UpdateObjectFadeEnvelope(o, kFadeInEnvelopeLane);
    PlayListEntry* p = Predecessor(o);
    // An end exactly on the start still counts as a pair; behind a gap the predecessor keeps its
    // shape.
    if ((o->ple_Flags & kObjectAutoCrossfade) != 0 && p != nullptr && EndOf(p) >= o->ple_StartZeit) {
      p->ple_FadeShape[1] = shape;
      ResetObjectFadeCurve(p, kFadeOutCurveLane, true);
      (void)UpdateObjectFadeEnvelope(p, kFadeOutEnvelopeLane);
    }
  });
}

bool ToggleAsymmetricCrossFade(ProjektInfo* project) {
  return ForEachCrossfadeOfFirst(project, [&](PlayListEntry* o, uint32_t firstFlags) {
    // The first object decides the direction for all. Switching off clears the flag and does not
    // take back an end committed when it was switched on.
    if ((firstFlags & kObjCrossfadeAsymmetric) != 0) {
      o->ple_Flags &= ~kObjCrossfadeAsymmetric;
      return;
    }
    if ((o->ple_Flags & kObjCrossfadeAsymmetric) != 0) return;
    o->ple_Flags |= kObjCrossfadeAsymmetric;
    if (PlayListEntry* p = Predecessor(o)) CommitEffectiveEnd(p);
  });
}

bool ToggleCrossFadeActive(ProjektInfo* project) {
  return ForEachCrossfadeOfFirst(project, [&](PlayListEntry* o, uint32_t firstFlags) {
    if ((firstFlags & kObjectAutoCrossfade) == 0) {
      o->ple_Flags |= kObjectAutoCrossfade;
      return;
    }
    o->ple_Flags &= ~kObjectAutoCrossfade;
    PlayListEntry* p = Predecessor(o);
    if (p == nullptr) return;
    const int64_t f = p->ple_EffEndZeit - p->ple_FadeOutLen;
    // Example: effective end 1400 and fade-out 400 give f = 1000. If the object starts at 1000 and
    // the predecessor is at least as long up to there as the object's fade-in, it is cut at 1000;
    // otherwise its effective end of 1400 becomes the set one.
    if (f == o->ple_StartZeit && f >= p->ple_StartZeit + o->ple_FadeIn) {
      // The predecessor's fade-out began where the object starts: it is
      // cut there, without a fade-out.
      p->ple_EndZeit = f;
      p->ple_FadeOut = 0;
      RefreshEnd(p);
    } else {
      CommitEffectiveEnd(p);
    }
  });
}

namespace {

// The track of the window's tracks and the fades of one window's first pass.
struct WindowScan {
  const FadeWindow* window = nullptr;
  int fadeIns = 0, fadeOuts = 0;
  // Stays true while the fades met are alike on each side and no object meets the window with both
  // of its fades.
  bool usable = false;
  PlayListEntry* refIn = nullptr;
  PlayListEntry* refOut = nullptr;
  SampleInfo* refInTrack = nullptr;
  SampleInfo* refOutTrack = nullptr;
};

// Both ends count, so 100 to 200 meets 200 to 300, and a fade of length 0 is met at its single
// point.
bool Meets(int64_t a0, int64_t a1, int64_t b0, int64_t b1) { return std::max(a0, b0) <= std::min(a1, b1); }
bool FadeInMeets(const PlayListEntry* o, const FadeWindow& w) {
  return Meets(o->ple_StartZeit, o->ple_StartZeit + o->ple_FadeIn, w.start, w.end);
}
bool FadeOutMeets(const PlayListEntry* o, const FadeWindow& w) {
  return Meets(EndOf(o) - o->ple_FadeOut, EndOf(o), w.start, w.end);
}
bool InWindow(const FadeWindow* w, int track) {
  return w != nullptr && w->end > w->start && track >= w->firstTrack && track <= w->lastTrack;
}

void Scan(WindowScan& s, SampleInfo* t, int index, PlayListEntry* o, const SampleInfo* current) {
  if (!InWindow(s.window, index) || !TakesPart(t)) return;
  const bool in = FadeInMeets(o, *s.window), out = FadeOutMeets(o, *s.window);
  if (in && out) s.usable = false;
  if (in) {
    ++s.fadeIns;
    if (s.refIn != nullptr && !HaveSameFadeIn(o, s.refIn)) s.usable = false;
    // The first fade met is the reference until one on the current track replaces it; later ones
    // on that track do not.
    if (s.refIn == nullptr || (t == current && s.refInTrack != current)) {
      s.refIn = o;
      s.refInTrack = t;
    }
  }
  if (out) {
    ++s.fadeOuts;
    if (s.refOut != nullptr && !HaveSameFadeOut(o, s.refOut)) s.usable = false;
    if (s.refOut == nullptr || (t == current && s.refOutTrack != current)) {
      s.refOut = o;
      s.refOutTrack = t;
    }
  }
}

// Members of the reference's group are left out, as SelectFadeWithGroup has already dealt with
// them.
bool OtherGroup(const PlayListEntry* o, const PlayListEntry* ref) {
  return o != ref && (o->ple_Group == 0 || o->ple_Group != ref->ple_Group);
}

}  // namespace

// Returns how many objects are selected afterwards. A usable range decides first, then a usable
// view, then the earlier object selection.
int SelectCrossFadeFades(ProjektInfo* project, const FadeWindow* range, const FadeWindow* view,
                         const SampleInfo* current, PlayListEntry** fadeInOut, PlayListEntry** fadeOutOut,
                         uint32_t options) {
  PlayListEntry* resultIn = nullptr;
  PlayListEntry* resultOut = nullptr;
  int counter = 0;
  if (fadeInOut != nullptr) *fadeInOut = nullptr;
  if (fadeOutOut != nullptr) *fadeOutOut = nullptr;
  if (!IsArrangement(project)) return 0;
  WindowScan ranged, seen;
  ranged.window = range;
  seen.window = view;
  ranged.usable = InWindow(range, range != nullptr ? range->firstTrack : 0);
  seen.usable = InWindow(view, view != nullptr ? view->firstTrack : 0);
  int64_t latestStart = INT64_MIN, latestEnd = INT64_MIN, earliestStart = INT64_MAX;
  int mostOnOneTrack = 0;
  bool selectedOutsInView = false, selectedInsInView = false;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    t->si_Flags2 &= ~0x800u;
    int onTrack = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      // Earlier marks are dropped here, so EndFadeSelection must run between two calls; otherwise
      // objects selected for their fades would be recorded as the user's selection.
      o->ple_Flags2 &= ~(kFadeInSelected | kFadeOutSelected | kSelectedBeforeFades);
      Scan(ranged, t, index, o, current);
      Scan(seen, t, index, o, current);
      if (!Selected(o)) continue;
      o->ple_Flags2 |= kSelectedBeforeFades;
      o->ple_Flags &= ~kObjectSelected;
      // Objects on locked tracks are deselected and remembered like the others, but have no say in
      // the reference positions.
      if (!TakesPart(t)) continue;
      ++onTrack;
      latestStart = std::max(latestStart, o->ple_StartZeit);
      latestEnd = std::max(latestEnd, EndOf(o));
      earliestStart = std::min(earliestStart, o->ple_StartZeit);
      if (InWindow(view, index)) {
        selectedInsInView |= FadeInMeets(o, *view);
        selectedOutsInView |= FadeOutMeets(o, *view);
      }
    }
    mostOnOneTrack = std::max(mostOnOneTrack, onTrack);
  }
  for (WindowScan* s : {&ranged, &seen}) {
    if (s->fadeIns + s->fadeOuts == 0) s->usable = false;
  }
  bool outFirst = (options & kFadeOutSideFirst) != 0;
  WindowScan* chosen = ranged.usable ? &ranged : seen.usable ? &seen : nullptr;
  if (chosen != nullptr) {
    resultIn = chosen->refIn;
    resultOut = chosen->refOut;
    // In the view, a fade-in that starts after the fade-out has ended is no crossfade with it, and
    // the fade-in wins.
    if (chosen == &seen && resultIn != nullptr && resultOut != nullptr &&
        resultIn->ple_StartZeit > EndOf(resultOut)) {
      resultOut = nullptr;
    }
    if (chosen->fadeOuts > 0 && chosen->fadeIns == 0) outFirst = true;
    if (resultOut != nullptr) (void)SelectFadeWithGroup(project, chosen->refOutTrack, resultOut, FadeSelect::kFadeOut, &counter);
    if (resultIn != nullptr) (void)SelectFadeWithGroup(project, chosen->refInTrack, resultIn, FadeSelect::kFadeIn, &counter);
    index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      if (!InWindow(chosen->window, index)) continue;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject) continue;
        if (resultIn != nullptr && FadeInMeets(o, *chosen->window) && HaveSameFadeIn(o, resultIn) &&
            OtherGroup(o, resultIn)) {
          (void)SetFadeSelection(project, t, o, FadeSelect::kFadeIn, nullptr, &counter);
        } else if (resultOut != nullptr && FadeOutMeets(o, *chosen->window) && HaveSameFadeOut(o, resultOut) &&
                   OtherGroup(o, resultOut)) {
          (void)SetFadeSelection(project, t, o, FadeSelect::kFadeOut, nullptr, &counter);
        }
      }
    }
  } else if (latestStart != INT64_MIN) {
    int64_t refStart = latestStart;
    const int64_t refEnd = latestEnd;
    if (selectedOutsInView && !selectedInsInView) {
      outFirst = true;
    } else if (mostOnOneTrack > 2) {
      // Two selected objects on a track starting at 0 and 900 give 900, the fade-in between them.
      // With a third at 500 the earliest start, 0, is taken instead.
      refStart = earliestStart;
    }
    const bool keepFirst = (options & kKeepFirstMatch) != 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (!TakesPart(t)) continue;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || (o->ple_Flags2 & kSelectedBeforeFades) == 0) continue;
        // With the fade-out side first, ends of 900 and 1500 give the object ending at 1500 its
        // fade-out and the other its fade-in. Otherwise just the objects starting at refStart are
        // marked.
        const bool asOut = outFirst ? EndOf(o) == refEnd : false;
        const bool asIn = outFirst ? !asOut : o->ple_StartZeit == refStart;
        if (asOut && SetFadeSelection(project, t, o, FadeSelect::kFadeOut, nullptr, &counter)) {
          // Without kKeepFirstMatch the last match is returned. With it the first one stays,
          // unless the current track has one with an equally long fade.
          if (resultOut == nullptr || !keepFirst ||
              (t == current && o->ple_FadeOut == resultOut->ple_FadeOut)) {
            resultOut = o;
          }
        } else if (asIn && SetFadeSelection(project, t, o, FadeSelect::kFadeIn, nullptr, &counter)) {
          const bool firstOnly = outFirst;
          if (resultIn == nullptr || (!firstOnly && !keepFirst) ||
              (t == current && (firstOnly || o->ple_FadeIn == resultIn->ple_FadeIn))) {
            resultIn = o;
          }
        }
      }
    }
  }
  // The neighbours complete the pairs.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    PlayListEntry* a = nullptr;
    for (PlayListEntry* b = ListFirstAs<PlayListEntry>(&t->si_Objects); b != nullptr; b = ListNextAs(b)) {
      if (b->ple_Kind != kEntryObject) continue;
      // Touching or overlapping neighbours get the opposite fade marked unless already selected.
      // The returned object changes only when its partner is the one being returned, though the
      // neighbour is marked either way.
      if (a != nullptr && EndOf(a) >= b->ple_StartZeit) {
        if (outFirst) {
          if ((a->ple_Flags2 & kFadeOutSelected) != 0 && !Selected(b) &&
              SetFadeSelection(project, t, b, FadeSelect::kFadeIn, nullptr, &counter) && a == resultOut) {
            resultIn = b;
          }
        } else if ((b->ple_Flags2 & kFadeInSelected) != 0 && !Selected(a) &&
                   SetFadeSelection(project, t, a, FadeSelect::kFadeOut, nullptr, &counter) && b == resultIn) {
          resultOut = a;
        }
      }
      a = b;
    }
  }
  if (fadeInOut != nullptr) *fadeInOut = resultIn;
  if (fadeOutOut != nullptr) *fadeOutOut = resultOut;
  return counter;
}

}  // namespace rx
