/*
 * Copies, cuts, deletes and pastes arrangement material by way of a separate clip project whose
 * positions count from 0. A copy works out a time span and a track span, gets an empty clip from
 * PrepareClip and fills it track by track; a paste takes the clip, makes room in or clears the
 * target tracks, and copies each clip track into one target track. Changes to the arrangement run
 * inside an ArrangementEditStep, which must begin before the first change and ends in Commit, Fail
 * or Discard. A ripple has two phases: objects are marked first, then MoveMarkedObjects shifts
 * them all by one distance. RunArrangementClipCommand maps command ids to these operations.
 */
#include "engine/edit/arr_clip.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/track_meters.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/samples.h"
#include "engine/project/project_io.h"
#include "engine/edit/object_rules.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr ArrStepText kStepCutObjects{557, "Cut objects"};
constexpr ArrStepText kStepEraseObjects{0, "Erase objects"};

// Copy masks and mix-settings selectors of the clip copies.
constexpr uint32_t kMaskClipMix = 0x6000000;
constexpr uint32_t kMaskClip = 0x200105;
// Equals kMaskClip without bit 0x100; copies into a clip and pastes out of one therefore do not
// carry the same set of bits.
constexpr uint32_t kMaskPaste = 0x200005;
constexpr uint32_t kSelectorMixCopy = 0x2660000;
constexpr uint32_t kSelectorWholeTracks = 0x660000;
constexpr uint32_t kSelectorRange = 0x40000;

// Ripple settings bit: locked objects keep their place during a ripple.
constexpr uint32_t kRippleKeepLocked = 0x80;

// An edit that answers the locked-object question for itself leaves the
// ripple setting as it found it.
class KeepLockedSettingGuard {
 public:
  // Must be constructed before SettleLockedObjects runs, since that call may change the bit which
  // is saved here.
  KeepLockedSettingGuard() : saved_(GetArrangementEditSettings().ripple) {}
  ~KeepLockedSettingGuard() {
    uint32_t& ripple = GetArrangementEditSettings().ripple;
    // Only the keep-locked bit goes back; other ripple bits changed in the meantime survive. With
    // 0x80 saved and 0x03 current, the result is 0x83.
    ripple = (ripple & ~kRippleKeepLocked) | (saved_ & kRippleKeepLocked);
  }
  // A copy would restore the setting a second time, at the end of its own life.
  KeepLockedSettingGuard(const KeepLockedSettingGuard&) = delete;
  KeepLockedSettingGuard& operator=(const KeepLockedSettingGuard&) = delete;

 private:
  uint32_t saved_;
};

// The limits are a quarter of the 64-bit range: wide enough for any real position, while sums and
// differences of two such values still fit in int64_t.
void DeselectAll(ProjektInfo* p) { DeselectObjectsAllTracks(p, INT64_MIN / 4, INT64_MAX / 4, 0); }
void ClearRippleMarks(ProjektInfo* p) { ApplyObjectOperationAllTracks(p, 0, 0, objop::kClearMarks); }

// The marking walkers mark whatever lies behind; objects locked in place
// lose the mark again before anything moves.
void UnmarkLockedInPlace(ProjektInfo* p) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && IsObjectLockedInPlace(o)) o->ple_Flags &= ~kObjFlagRippleMark;
    }
  }
}

// Every marked object of every track moves by delta; the tracks stay
// sorted and the marks go.
void MoveMarkedObjects(ProjektInfo* p, int64_t delta) {
  // Has to come before the shift, which goes by the marks alone. Objects that keep their place can
  // then be passed by moving ones, which is why each track is sorted again after its shift.
  UnmarkLockedInPlace(p);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    TrackObjectOperation(p, t, INT64_MIN / 4, delta, objop::kShiftMarkedFrom);
    SortTrackObjects(0, t);
  }
  // Marks left behind would be picked up by the next ripple and move objects that have nothing to
  // do with it.
  ClearRippleMarks(p);
}

// Null counts as no arrangement, so the entry points below can test their project with this one
// call before they touch it.
bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

// Left equal to right is an empty time range, and -1 stands for no track.
void EmptyClipRange(ProjektInfo* clip) {
  clip->pi_RangeInfo.ri_Left = clip->pi_RangeInfo.ri_Right = 0;
  clip->pi_RangeInfo.ri_StartChannel = clip->pi_RangeInfo.ri_EndChannel = -1;
}

void ActivateWindow(ProjektInfo* p) {
  if (GetShellHooks().activateWindow) GetShellHooks().activateWindow(p, 0);
}

// Returns a clip with at least `tracks` tracks, or null after the user has been told, so callers
// just return on null. The loop ends only because each CreateTrackLike that succeeds raises
// pi_Mode; when one fails, the half-made clip is closed here and nothing is left for the caller to
// free.
ProjektInfo* PrepareClip(ProjektInfo* p, int64_t length, int32_t tracks) {
  ProjektInfo* clip = CreateClipProjekt(p, length, tracks);
  // A new project starts with at most two tracks; the clip takes as many
  // as the material has.
  while (clip != nullptr && clip->pi_Mode < tracks) {
    if (CreateTrackLike(clip, ListFirstAs<SampleInfo>(&clip->pi_Samples)) == nullptr) {
      CloseTempProjekt(clip);
      clip = nullptr;
    }
  }
  if (clip == nullptr) ShowNoClipMessage();
  return clip;
}

// The constant 0 is the failure result of the commands, so that they can end with `return
// Refuse(...)`.
int Refuse(int id, const char* text) {
  ShowMessageText(ResString(id, text).c_str(), 0);
  return 0;
}

// The clip to paste into `target`, or null (told): none, the target
// itself, or empty.
ProjektInfo* UsableClip(const ProjektInfo* target, ProjektInfo* clip) {
  if (clip == nullptr) {
    ShowNoClipMessage();
    return nullptr;
  }
  if (clip == target) {
    Refuse(21246, kPasteClipIntoClipText);
    return nullptr;
  }
  if (clip->pi_Length <= 0) {
    ShowClipEmptyMessage();
    return nullptr;
  }
  return clip;
}

// Both the caller's flag and the project's edit mode must ask for a ripple; a command may
// therefore pass kVipRipple without looking at the mode.
bool Ripples(const ProjektInfo* p, uint32_t flags) {
  return (flags & kVipRipple) != 0 && GetEditMode(p) != kEditModeNoRipple;
}

// The locked-object question before a ripple: false when the user
// cancelled. "Do not move." turns the ripple off; the other answers set the
// keep-locked bit for this operation (the caller's guard restores it).
bool SettleLockedObjects(ProjektInfo* p, int32_t first, int32_t last, int64_t position, bool* ripple) {
  // Each answer that goes on ends in one of two ways: `ripple` turned off, or the ripple kept with
  // the setting bit that decides about locked objects. Cancel and unlisted answers change neither.
  switch (AskLockedObjects(p, first, last, position, 0)) {
    case kLockedCancel: return false;
    case kLockedDoNotMove: *ripple = false; break;
    case kLockedIgnore: GetArrangementEditSettings().ripple &= ~kRippleKeepLocked; break;
    case kLockedKeep: GetArrangementEditSettings().ripple |= kRippleKeepLocked; break;
    default: break;
  }
  return true;
}

void Sorted(int64_t* a, int64_t* b) {
  if (*b < *a) std::swap(*a, *b);
}

// A range past everything the arrangement holds (a damaged one may span
// the whole 64-bit time line) is held to it: from the earliest object
// start (0 at the latest) to the later of the length and the last object
// end. Its length then fits every move and size below.
void HoldToExtent(const ProjektInfo* p, int64_t* left, int64_t* right) {
  int64_t earliest = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    // Only the first entry of each track is read, which relies on the tracks being sorted by
    // start. For a first start of -100, a length of 1000 and a last object end of 1200, a range
    // from -5000 to the 64-bit maximum becomes -100 to 1200.
    if (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects)) {
      earliest = std::min(earliest, o->ple_StartZeit);
    }
  }
  const int64_t latest = std::max(p->pi_Length, ArrangementObjectsEnd(p));
  *left = std::clamp(*left, earliest, latest);
  *right = std::clamp(*right, earliest, latest);
}

// Deletes [left, right) on tracks first..last: split at both borders,
// delete, and with a ripple mark what lies behind and move it back on every
// track that has marks. The touched bits are cleared first.
// With a ripple over all tracks the curves follow with the views.
bool RemoveSpan(ProjektInfo* p, int32_t first, int32_t last, int64_t left, int64_t right, bool ripple,
                uint32_t flags) {
  // Decides who adjusts the envelopes. In a ripple over all tracks they are left alone here,
  // because the AdjustViewsForEdit call in DeleteVipRange handles them; cutting them here too
  // would take the span out twice.
  const bool allTracks = first == 0 && last >= p->pi_Mode - 1;
  ClearTouchedFlags(p);
  // MoveMarkedObjects shifts whatever is marked on any track, so old marks must go before the
  // deletion sets new ones.
  if (ripple) {
    DeselectAll(p);
    ClearRippleMarks(p);
  }
  for (int32_t i = first; i <= last; ++i) {
    SampleInfo* t = GetTrack(p, i);
    if (t == nullptr) break;
    if ((flags & kVipSkipLockedTracks) && (t->si_MixFlags & kTrackStateLocked)) continue;
    // On failure the tracks before this one are already cut. The caller has to fail its edit step
    // to deal with that.
    if (!DeleteObjectsInRange(p, t, left, right, ripple ? 1 : 0, ripple ? 1 | 2 : 1)) return false;
    if (!(ripple && allTracks)) RemoveTrackEnvelopeSpan(t, left, right, ripple ? 1 : 0);
  }
  // The distance is negative: removing 1000 to 1600 moves the marked objects by -600. It runs
  // once, after the loop, because it covers all tracks by itself.
  if (ripple) MoveMarkedObjects(p, left - right);
  return true;
}

// Objects of the clip pasted into the target tracks from `firstTarget`,
// each clip track into one target track, at `at`.
bool PasteClipTracks(ProjektInfo* p, ProjektInfo* clip, int32_t firstTarget, int64_t at, bool overwrite,
                     bool allTracks) {
  // Without `overwrite` the span from `at` to `at + length` is not cleared, so the caller must
  // have opened the gap already. Clip tracks that find no target track are left out without an
  // error. The envelope is copied after the objects, and both seams are crossfaded last, when the
  // objects on either side are in place.
  const int64_t length = clip->pi_Length;
  int32_t i = firstTarget;
  for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c; c = ListNextAs(c), ++i) {
    SampleInfo* t = GetTrack(p, i);
    if (t == nullptr) break;
    if (overwrite) {
      if (!DeleteObjectsInRange(p, t, at, at + length, 0, 1)) return false;
      RemoveTrackEnvelopeSpan(t, at, at + length, 0);
    }
    if (allTracks) {
      if (!PasteAllTrackObjects(p, c, t, at)) return false;
    } else if (!PasteTrackObjects(p, c, t, 0, 0, at, 0, nullptr, 1.0, 0, kMaskPaste)) {
      return false;
    }
    if (!CopyTrackEnvelopeSpan(c, t, 0, length, at)) return false;
    CrossfadeTrackAt(p, t, at, 0);
    CrossfadeTrackAt(p, t, at + length, 0);
  }
  return true;
}

}  // namespace

// Copies markers and ranges of the span and turns their positions into clip positions. The marker
// count taken first lets the loop step over markers the clip held before. The ranges have no such
// test and are all shifted, so the clip should hold none at the call.
void CopySpanMarkers(ProjektInfo* from, ProjektInfo* clip, int64_t left, int64_t right) {
  const int before = clip->pi_MarkerCount[0];
  CopyMarkersInRange(&from->pi_Markers[0], &clip->pi_Markers[0], &clip->pi_MarkerCount[0], left, right);
  CopyMarkersInRange(&from->pi_Ranges, &clip->pi_Ranges, &clip->pi_RangeCount, left, right);
  int i = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&clip->pi_Markers[0]); m; m = ListNextAs(m), ++i) {
    if (i < before) continue;
    m->ml_Position -= left;
    // A marker whose end lies before its position gets the position as its end: with left 1000, a
    // marker at 1500 with end 0 becomes 500 with end 500.
    m->ml_End = std::max<int64_t>(m->ml_End - left, m->ml_Position);
  }
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&clip->pi_Ranges); m; m = ListNextAs(m)) {
    // Ranges that reach over the borders are trimmed to the span: with left 1000 and right 3000, a
    // range from 500 to 4000 becomes 0 to 2000.
    m->ml_Position = std::max<int64_t>(m->ml_Position - left, 0);
    m->ml_End = std::min<int64_t>(m->ml_End - left, right - left);
  }
}

// Expects a sorted, non-empty span and valid track numbers; the callers in this file check both.
// The result is a complete clip or null: if a track fails halfway, the clip is closed and the user
// told. Envelopes are shifted by -left, so that they begin at 0 like the clip.
ProjektInfo* CopySpanToClip(ProjektInfo* p, int64_t left, int64_t right, int32_t first, int32_t last,
                            uint32_t mask, uint32_t selector, bool markers) {
  ProjektInfo* clip = PrepareClip(p, right - left, last - first + 1);
  if (clip == nullptr) return nullptr;
  SampleInfo* dst = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  for (int32_t i = first; i <= last && dst != nullptr; ++i, dst = ListNextAs(dst)) {
    SampleInfo* src = GetTrack(p, i);
    if (src == nullptr) break;
    if (!CopyTrackObjectsInRange(p, src, dst, left, right, mask) || !CopyTrackEnvelopeSpan(src, dst, left, right, -left)) {
      CloseTempProjekt(clip);
      ShowMessageText(kClipCopyFailedText, 0x10);
      return nullptr;
    }
    CopyTrackMixSettings(clip, dst, src, selector);
  }
  clip->pi_Length = right - left;
  if (markers) CopySpanMarkers(p, clip, left, right);
  EmptyClipRange(clip);
  ActivateWindow(p);
  return clip;
}

// `out` is cleared before any test, so it is null on every failure. Whole tracks ignore the
// range's times and take everything from 0 to the project length, but still only the tracks of the
// range. Any non-zero `mode` picks the mix mask, while only mode 1 also picks the mix-copy
// selector.
int CopyVipRangeToClip(ProjektInfo* p, int wholeTracks, ProjektInfo** out, int mode) {
  if (out != nullptr) *out = nullptr;
  if (!IsArrangement(p)) return 0;
  int64_t left = wholeTracks ? 0 : p->pi_RangeInfo.ri_Left;
  int64_t right = wholeTracks ? p->pi_Length : p->pi_RangeInfo.ri_Right;
  Sorted(&left, &right);
  HoldToExtent(p, &left, &right);
  if (IsClipProjekt(p)) return Refuse(21244, kCopyClipToClipText);
  if (right <= left) return 0;
  int32_t first = 0, last = 0;
  RangeTrackSpan(p, &first, &last);
  const uint32_t mask = mode != 0 ? kMaskClipMix : kMaskClip;
  const uint32_t selector = mode == 1 ? kSelectorMixCopy : wholeTracks ? kSelectorWholeTracks : kSelectorRange;
  ProjektInfo* clip = CopySpanToClip(p, left, right, first, last, mask, selector, true);
  if (clip == nullptr) return 0;
  if (out != nullptr) *out = clip;
  return 1;
}

int CopyRangeToClip(ProjektInfo* p, const RangeInfo& range, int whole) {
  if (!IsArrangement(p)) return 0;
  if (IsClipProjekt(p)) return Refuse(21244, kCopyClipToClipText);
  int64_t left = whole ? 0 : range.ri_Left, right = whole ? p->pi_Length : range.ri_Right;
  Sorted(&left, &right);
  HoldToExtent(p, &left, &right);
  if (right <= left || p->pi_Mode <= 0) return 0;
  // Track numbers are forced into the project: with four tracks, -1 to -1 becomes track 0 alone,
  // and 2 to 9 becomes 2 to 3. Taking the larger of end and start keeps the bounds of the second
  // clamp in order.
  const int32_t first = std::clamp(range.ri_StartChannel, 0, p->pi_Mode - 1);
  const int32_t last = std::clamp(std::max(range.ri_EndChannel, first), first, p->pi_Mode - 1);
  return CopySpanToClip(p, left, right, first, last, kMaskClip, kSelectorRange, false) != nullptr ? 1 : 0;
}

// A first pass finds the time and track extent of the selected objects; a second fills the clip.
// Objects at 100 to 300 on track 1 and 250 to 600 on track 3 give a clip of length 500 with three
// tracks, the middle one without objects, so that their spacing is kept. A cut moves the objects
// themselves into the clip, a copy duplicates them.
int CopyObjectsToClip(ProjektInfo* p, int cut) {
  if (!IsArrangement(p)) return 0;
  if (IsClipProjekt(p)) return cut ? Refuse(21245, kCutClipToClipText) : Refuse(21244, kCopyClipToClipText);
  int64_t start = INT64_MAX, end = INT64_MIN;
  int32_t first = -1, last = -1, index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++index) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || !(o->ple_Flags & kObjFlagSelected)) continue;
      start = std::min(start, o->ple_StartZeit);
      end = std::max(end, o->ple_EndZeit);
      if (first < 0) first = index;
      last = index;
    }
  }
  if (first < 0 || end <= start) return 0;
  ProjektInfo* clip = PrepareClip(p, end - start, last - first + 1);
  if (clip == nullptr) return 0;
  ArrangementEditStep step;
  // The step begins only once the clip exists, so a failure to make one leaves nothing to undo. A
  // copy never begins it.
  if (cut && !step.Begin(p)) {
    CloseTempProjekt(clip);
    return 0;
  }
  SampleInfo* dst = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  for (int32_t i = first; i <= last && dst != nullptr; ++i, dst = ListNextAs(dst)) {
    SampleInfo* src = GetTrack(p, i);
    if (cut) {
      MoveSelectedObjectsToTrack(src, dst, start);
    } else if (!CopySelectedTrackObjects(p, src, dst, start, end)) {
      CloseTempProjekt(clip);
      ShowMessageText(kClipCopyFailedText, 0x10);
      return 0;
    }
    if (!CopyTrackEnvelopeSpan(src, dst, start, end, -start)) {
      // By now the cut has moved objects out of the arrangement into the clip's tracks, so the
      // step is failed while the clip still exists. It gets no text because the message follows
      // here.
      if (cut) step.Fail(nullptr);
      CloseTempProjekt(clip);
      ShowMessageText(kClipCopyFailedText, 0x10);
      return 0;
    }
  }
  clip->pi_Length = end - start;
  CopySpanMarkers(p, clip, start, end);
  EmptyClipRange(clip);
  if (cut) {
    // A copy leaves the arrangement as it was: only a cut is a change to save.
    p->pi_ChangeCount += 1;
    // The CD markers of the cut material go with it, from one CD frame
    // before the frame the cut starts in.
    const int64_t frame = std::max<int64_t>(p->pi_Rate / 75, 1);
    // At a rate of 44100 a frame is 588 samples, so a cut starting at 1500 takes markers from 588
    // on: 1500 lies in the frame starting at 1176, less one frame. The minimum of 1 above keeps
    // the division valid for rates below 75.
    const int64_t from = std::max<int64_t>((start / frame) * frame - frame, 0);
    DeleteMarkersInRange(p, from, end, nullptr, -1, false, 0, 0, 0);
    step.Commit(kStepCutObjects);
  }
  return 1;
}

int CutObjectsToClip(ProjektInfo* p) { return CopyObjectsToClip(p, 1); }

int CutVipRange(ProjektInfo* p, int wholeTracks, uint32_t flags) {
  if (!IsArrangement(p)) return 0;
  if (wholeTracks) {
    int32_t first = 0, last = 0;
    RangeTrackSpan(p, &first, &last);
    // DeleteVipRange refuses the removal of all tracks as well, but only after the copy below
    // would have made a clip. Asking here keeps a refused cut from getting that far.
    if (p->pi_Mode <= 1 || (first == 0 && last >= p->pi_Mode - 1)) return Refuse(338, kWholeTracksText);
  }
  if (!CopyVipRangeToClip(p, wholeTracks, nullptr, 0)) return 0;
  // Other flags are dropped, so a cut always asks about locked objects and always has an edit step
  // of its own.
  uint32_t f = flags & (kVipRipple | kVipStepErase);
  if (GetEditMode(p) == kEditModeNoRipple) f &= ~kVipRipple;
  return DeleteVipRange(p, wholeTracks, f, 0);
}

// Whole tracks are removed without regard to the time range, which may be empty; otherwise the
// span is cut out of the tracks, with or without a ripple. All questions and refusals come before
// the step begins, so a cancel changes nothing.
int DeleteVipRange(ProjektInfo* p, int wholeTracks, uint32_t flags, int preset) {
  if (!IsArrangement(p) || p->pi_Mode <= 0) return 0;
  int32_t first = 0, last = 0;
  RangeTrackSpan(p, &first, &last);
  if (wholeTracks && first == 0 && last >= p->pi_Mode - 1) return Refuse(338, kWholeTracksText);
  if ((flags & kVipAllTracks) && !wholeTracks) {
    first = 0;
    last = p->pi_Mode - 1;
  }
  if ((flags & kVipPresetOne) && preset == 0) preset = 1;
  int64_t left = p->pi_RangeInfo.ri_Left, right = p->pi_RangeInfo.ri_Right;
  Sorted(&left, &right);
  HoldToExtent(p, &left, &right);
  if (!wholeTracks && right <= left) return 0;
  KeepLockedSettingGuard keepLocked;
  bool ripple = Ripples(p, flags);
  if (!wholeTracks && ripple && !(flags & kVipNoLockQuestion) &&
      !SettleLockedObjects(p, first, last, right, &ripple)) {
    return 0;
  }
  ArrangementEditStep step;
  // With kVipCallerStep the local step is never begun and the caller's own has to cover the edit.
  // Fail and Discard are still called on the local one.
  const bool ownStep = !(flags & kVipCallerStep);
  if (ownStep && !step.Begin(p)) return 0;
  const bool allTracks = first == 0 && last >= p->pi_Mode - 1;
  if (wholeTracks) {
    if (!RemoveTracks(p, first, last)) {
      step.Discard();
      return 0;
    }
    if (!UpdateTrackPairing(p)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    p->pi_RangeInfo.ri_StartChannel = p->pi_RangeInfo.ri_EndChannel = 0;
  } else {
    if (!RemoveSpan(p, first, last, left, right, ripple, flags)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    RenumberSplitGroups(p, -1);
    // The cuts are crossfaded on the tracks the span covered (all of them
    // when the flags widened it).
    for (int32_t i = first; i <= last; ++i) {
      CrossfadeTrackAt(p, GetTrack(p, i), left, preset);
      // After a ripple the material from `right` sits at `left`, so there is only one seam.
      if (!ripple) CrossfadeTrackAt(p, GetTrack(p, i), right, preset);
    }
    if (ripple) {
      p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left = left;
      // The project gets shorter only if every track lost the span or it is a wave view; otherwise
      // untouched tracks may still need the full length. Cutting 2000 to 3500 from a length of
      // 10000 leaves 8500. The old length is kept for the views, which are adjusted from it.
      if (allTracks || (p->pi_Flags & kPiWaveView)) {
        const int64_t old = p->pi_Length;
        p->pi_Length = std::max<int64_t>(old - (right - left), 0);
        AdjustViewsForEdit(p, old, left, right, kViewEditRemoved, 1.0, 1, 1);
      } else if (first == 0) {
        AdjustCdMarkersForRemoval(p, left, right, 0);
      }
    }
  }
  p->pi_ChangeCount += 1;
  if (wholeTracks) SelectProjectMixState(p);
  if (ownStep && (flags & kVipStepErase)) {
    if (!step.Commit(kStepErase)) return 0;
  } else {
    // The edit stands and 1 is returned, but it gets no undo step of its own here.
    step.Discard();
  }
  return 1;
}

// Has two ways to paste: as new tracks inserted before the target track, or into the existing
// tracks from the target on. The second either opens a gap on all tracks (ripple) or overwrites
// what lies under the clip. The paste point is the earlier end of the range, held between 0 and
// the project length.
int PasteClipIntoVip(ProjektInfo* p, int asTracks, uint32_t flags) {
  if (!IsArrangement(p) || p->pi_Mode <= 0) return 0;
  ProjektInfo* clip = UsableClip(p, GetClipProjekt(kProjektVirtual));
  if (clip == nullptr) return 0;
  KeepLockedSettingGuard keepLocked;
  bool ripple = !asTracks && Ripples(p, flags);
  const int64_t at = std::clamp<int64_t>(std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right), 0,
                                         p->pi_Length);
  // If the user answers that locked objects should not move, `ripple` becomes false and the paste
  // goes on as an overwrite.
  if (ripple && !SettleLockedObjects(p, -1, -1, at, &ripple)) return 0;
  const int32_t target = std::clamp(
      p->pi_RangeInfo.ri_StartChannel >= 0 ? p->pi_RangeInfo.ri_StartChannel : p->pi_CurrentTrack, 0,
      p->pi_Mode - 1);
  const int64_t length = clip->pi_Length;
  const int64_t oldLength = p->pi_Length;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  if (asTracks) {
    // The mixer is taken down while the track list changes, so each way out of the loop below must
    // set it up again before it returns.
    RemoveProjektMixer(p);
    SampleInfo* before = GetTrack(p, target);
    const SampleInfo* model = ListFirstAs<SampleInfo>(&p->pi_Samples);
    const int64_t span = std::max(p->pi_Length, length);
    int32_t made = 0;
    for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c; c = ListNextAs(c)) {
      // `before` stays the same track throughout, so the clip's order is kept: with target 2 and
      // three clip tracks the new ones become 2, 3 and 4, and the old track 2 becomes 5.
      SampleInfo* t = NewTrackSample(p, model, target + made);
      if (t == nullptr) {
        InitProjektMixer(p);
        step.Fail(kEditFailedText);
        return 0;
      }
      std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "%s", model->si_RecordFileName);
      InsertTrackBefore(p, t, before);
      ++made;
      if (!CopyTrackObjectsInRange(p, c, t, 0, span, kMaskPaste) || !CopyTrackEnvelopes(c, t)) {
        InitProjektMixer(p);
        step.Fail(kEditFailedText);
        return 0;
      }
      CopyTrackMixSettings(p, t, c, kSelectorWholeTracks);
    }
    RenumberTracks(p);
    for (int d = 0; d < 3; ++d) p->pi_VisibleEndChannels[d] = std::min(p->pi_VisibleEndChannels[d] + made, p->pi_Mode);
    p->pi_Length = std::max(p->pi_Length, ArrangementObjectsEnd(p));
    UpdateTrackRoutingRefs(p, target, target + made - 1, 1);
    InitProjektMixer(p);
    if (!UpdateTrackPairing(p)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    SelectProjectMixState(p);
  } else {
    MakeGroupNumbersUnique(clip);
    DeselectAll(p);
    if (ripple) {
      // Everything behind the paste point moves on, on every track, not
      // only on the tracks the clip lands on.
      ClearRippleMarks(p);
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
        // Start and destination are both `at`, so nothing moves yet and the objects are only
        // marked. The move by the clip's length follows in MoveMarkedObjects, after locked objects
        // have lost their marks.
        if (!ShiftTrackObjects(p, t, at, at, 1 | 2)) {
          step.Fail(kEditFailedText);
          return 0;
        }
      }
      MoveMarkedObjects(p, length);
    }
    if (!PasteClipTracks(p, clip, target, at, !ripple, false)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    RenumberSplitGroups(p, -1);
    p->pi_RangeInfo.ri_Left = at;
    p->pi_RangeInfo.ri_Right = at + length;
    p->pi_RangeInfo.ri_StartChannel = target;
    p->pi_RangeInfo.ri_EndChannel = std::min(target + clip->pi_Mode - 1, p->pi_Mode - 1);
    // A ripple pushes everything on, so the length grows by the whole clip even if its end is
    // silent. The line after it covers an overwrite that runs past the old end.
    if (ripple) p->pi_Length += length;
    p->pi_Length = std::max(p->pi_Length, ArrangementObjectsEnd(p));
    if (ripple) {
      AdjustViewsForEdit(p, oldLength, at, at + length, kViewEditInserted, 1.0, 1, 1);
    }
  }
  p->pi_ChangeCount += 1;
  return step.Commit(kStepInsert) ? 1 : 0;
}

// Pastes from the first track on, whatever track is selected. A null clip means the current one,
// and a negative position means the left end of the range.
int InsertClipAtPosition(ProjektInfo* p, ProjektInfo* clip, int64_t position, int warn) {
  if (!IsArrangement(p) || p->pi_Mode <= 0) return 0;
  if (clip == nullptr) clip = GetClipProjekt(p->pi_Kind);
  if (clip == nullptr) {
    ShowNoClipMessage();
    return 0;
  }
  if (clip == p) {
    Refuse(21246, kPasteClipIntoClipText);
    return 0;
  }
  if (position < 0) position = p->pi_RangeInfo.ri_Left;
  // Inside the project (a damaged range may lie anywhere on the time line).
  position = std::clamp<int64_t>(position, 0, p->pi_Length);
  // Only the part inside the project counts: at 9000 in a project of 10000, a clip of 3000 gives a
  // length of 1000. At the very end nothing is left and the insertion is refused.
  const int64_t end = std::min(position + clip->pi_Length, p->pi_Length);
  if (clip->pi_Length <= 0 || end <= position) {
    ShowClipEmptyMessage();
    return 0;
  }
  const int64_t length = end - position;
  if (warn) {
    int32_t firstUsed = 0;
    for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c && c->si_ObjectCount == 0;
         c = ListNextAs(c)) {
      ++firstUsed;
    }
    // Empty tracks at the top of the clip are not counted: five clip tracks with the first one
    // empty need four, so a project of three is one short. The message is only a notice and the
    // insertion goes on.
    const int32_t missing = (clip->pi_Mode - firstUsed) - p->pi_Mode;
    if (missing > 0) {
      char text[512];
      std::snprintf(text, sizeof text, ResString(1631, kMissingTracksText).c_str(), missing);
      ShowMessageText(text, 0);
    }
  }
  // The frame starts before the selection goes, so that an undo brings the
  // selection back with the objects.
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  MakeGroupNumbersUnique(clip);
  DeselectAll(p);
  const bool moveOn = (GetEditMode(p) & 2) != 0 || (p->pi_Flags & kPiWaveView) != 0;
  int32_t i = 0;
  for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c; c = ListNextAs(c), ++i) {
    SampleInfo* t = GetTrack(p, i);
    if (t == nullptr) break;
    bool ok = SplitObjectsAtPosition(p, t, position, 0) != 0;
    if (i == 0 && moveOn) {
      MoveFollowingObjects(p, nullptr, length, position, 0);
    } else {
      ok = ok && DeleteObjectsInRange(p, t, position, position + length, 0, 1);
    }
    if (!ok || !PasteAllTrackObjects(p, c, t, position)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    CrossfadeTrackAt(p, t, position, 0);
    CrossfadeTrackAt(p, t, position + length, 0);
  }
  p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left;
  p->pi_RangeInfo.ri_StartChannel = p->pi_RangeInfo.ri_EndChannel = -1;
  p->pi_Length = std::max(p->pi_Length, ArrangementObjectsEnd(p));
  p->pi_ChangeCount += 1;
  return step.Commit(kStepEraseObjects) ? 1 : 0;
}

// Pastes `source` itself only if it is a project other than an arrangement; for null or an
// arrangement the current clip is used instead. With `stretch` the objects are scaled by target
// length over source length, held to 0.5 to 2: 3000 over 2000 gives 1.5, and 10000 over 2000 gives
// 2.
int PasteClipObjectsAt(ProjektInfo* target, ProjektInfo* source, const RangeInfo& targetRange,
                       const RangeInfo& sourceRange, int64_t sourceLength, int64_t targetLength, int insert,
                       int presetPair, int stretch, const char* name) {
  if (!IsArrangement(target) || target->pi_Mode <= 0 || sourceLength <= 0) return 0;
  ProjektInfo* clip = source;
  if (source == nullptr || IsArrangement(source)) {
    clip = UsableClip(target, GetClipProjekt(kProjektVirtual));
    if (clip == nullptr) return 0;
    MakeGroupNumbersUnique(clip);
  }
  const double factor =
      stretch && sourceLength > 0
          ? std::clamp(static_cast<double>(targetLength) / static_cast<double>(sourceLength), 0.5, 2.0)
          : 1.0;
  const int64_t at = std::max<int64_t>(targetRange.ri_Left, 0);
  const int32_t firstTrack = std::clamp(targetRange.ri_StartChannel, 0, target->pi_Mode - 1);
  const int preset = presetPair ? 1 : 3;
  ArrangementEditStep step;
  if (!step.Begin(target)) return 0;
  ClearTouchedFlags(target);
  DeselectAll(target);
  int32_t i = firstTrack;
  for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c; c = ListNextAs(c), ++i) {
    SampleInfo* t = GetTrack(target, i);
    if (t == nullptr) break;
    // The loop still advances both sides, so the clip track meant for a locked track is left out
    // and does not slide to the next one.
    if ((t->si_MixFlags & kTrackStateLocked) != 0) continue;
    bool ok = true;
    if (insert) {
      ok = ShiftTrackObjects(target, t, at, at + sourceLength, 1) != 0;
    } else {
      ok = DeleteObjectsInRange(target, t, at, at + sourceLength, 0, 1) != 0;
      if (ok && !stretch && targetLength != sourceLength) {
        // Without stretching, what follows moves by the difference in length: with `at` 1000,
        // source 2000 and target 3000, material from 3000 on goes to 4000.
        ok = ShiftTrackObjects(target, t, at + sourceLength, at + targetLength, 0) != 0;
      }
    }
    if (!ok || !PasteTrackObjects(target, c, t, std::max<int64_t>(sourceRange.ri_Left, 0),
                           std::max<int64_t>(sourceRange.ri_Left, 0), at, 2, name, factor, 0, kMaskPaste)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    CrossfadeTrackAt(target, t, at, preset);
    CrossfadeTrackAt(target, t, at + targetLength, preset);
  }
  RenumberSplitGroups(target, -1);
  target->pi_RangeInfo.ri_Left = at;
  target->pi_RangeInfo.ri_Right = at + clip->pi_Length;
  target->pi_Length = std::max(target->pi_Length, ArrangementObjectsEnd(target));
  target->pi_ChangeCount += 1;
  // A paste as the clip commands' pastes: one step "Insert".
  return step.Commit(kStepInsert) ? 1 : 0;
}

// An empty range makes copy and cut work on the selected objects, otherwise on the range. Most
// entries pass kVipRipple outright because the called functions check the edit mode themselves;
// the overwrite commands pass 0 and so never ripple. Unknown ids return 0, the same as a command
// that did nothing.
int RunArrangementClipCommand(ProjektInfo* p, int id) {
  if (!IsArrangement(p)) return 0;
  const bool emptyRange = p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right;
  const uint32_t ripple = GetEditMode(p) != kEditModeNoRipple ? kVipRipple : 0;
  switch (id) {
    case kCmdArrCopy:
    case kCmdArrCopy2:
      return emptyRange ? CopyObjectsToClip(p, 0) : CopyVipRangeToClip(p, 0, nullptr, 0);
    case kCmdArrCopyTracks: return CopyVipRangeToClip(p, 1, nullptr, 0);
    case kCmdArrCut:
    case kCmdArrCut2:
    case kCmdArrCut3:
      return emptyRange ? CutObjectsToClip(p) : CutVipRange(p, 0, ripple | kVipStepErase);
    case kCmdArrCutTracks: return CutVipRange(p, 1, kVipRipple | kVipStepErase);
    case kCmdArrDeleteRange: return DeleteVipRange(p, 0, kVipRipple | kVipStepErase, 0);
    case kCmdArrDeleteTracks: return DeleteVipRange(p, 1, kVipRipple | kVipStepErase, 0);
    case kCmdArrPaste:
    case kCmdArrPaste2:
    case kCmdArrPaste3: return PasteClipIntoVip(p, 0, kVipRipple);
    case kCmdArrOverwrite:
    case kCmdArrOverwrite2: return PasteClipIntoVip(p, 0, 0);
    case kCmdArrInsertTracks: return PasteClipIntoVip(p, 1, kVipRipple);
    case kCmdArrInsertAtPosition: return InsertClipAtPosition(p, nullptr, -1, 0);
    case kCmdArrCopyObjects: return CopyObjectsToClip(p, 0);
    case kCmdArrCutObjects: return CopyObjectsToClip(p, 1);
    default: return 0;
  }
}

}  // namespace rx
