#include "engine/edit/arr_range_edits.h"

#include <algorithm>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/range_backup.h"
#include "engine/edit/wave_edits.h"
#include "engine/periphery/waveview.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/storage/envelope_range.h"
#include "engine/project/project_io.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr ArrStepText kStepDeleteField{0, "Delete Field"};
constexpr ArrStepText kStepExtract{0, "Extract"};
constexpr ArrStepText kStepAttach{0, nullptr};
constexpr uint32_t kMaskRangeCopy = 0x5;
constexpr uint32_t kSelectorRange = 0x40000;
constexpr uint32_t kFlagSplitFirst = 0x1;
constexpr uint32_t kMarkedTypes = 0x1E00;  // CD markers stay with the project


bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

// The marked range, in order and inside the project; false (told) when it
// is empty.
bool MarkedRange(const ProjektInfo* p, int64_t* left, int64_t* right) {
  *left = std::clamp<int64_t>(std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right), 0, p->pi_Length);
  *right = std::clamp<int64_t>(std::max(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right), 0, p->pi_Length);
  if (*right > *left) return true;
  ShowNeedsRangeMessage();
  return false;
}

// Removes [left, right) from every track and closes the gap; the length,
// views, markers and curves follow.
bool RemoveField(ProjektInfo* p, int64_t left, int64_t right) {
  ClearTouchedFlags(p);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (!DeleteObjectsInRange(p, t, left, right, 1, kFlagSplitFirst)) return false;
  }
  const int64_t old = p->pi_Length;
  p->pi_Length = std::max<int64_t>(old - (right - left), 0);
  AdjustViewsForEdit(p, old, left, right, kViewEditRemoved, 1.0, 1, 1);
  p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left = left;
  RenumberSplitGroups(p, -1);
  return true;
}

// Copies of the markers of `from` placed at `at` in `to`.
void CopyMarkersTo(ProjektInfo* from, ProjektInfo* to, int64_t at) {
  const int before = to->pi_MarkerCount[0];
  CopyMarkersInRange(&from->pi_Markers[0], &to->pi_Markers[0], &to->pi_MarkerCount[0], 0, from->pi_Length);
  int i = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&to->pi_Markers[0]); m; m = ListNextAs(m), ++i) {
    if (i < before) continue;
    m->ml_Position += at;
    m->ml_End += at;
  }
}

// Places the clip's tracks `count` times from `at` (each clip track into
// the track of its index). false when a copy failed.
bool InsertClipCopies(ProjektInfo* p, ProjektInfo* clip, int64_t at, int count) {
  for (int k = 0; k < count; ++k) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    for (SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples); c && t; c = ListNextAs(c), t = ListNextAs(t)) {
      const int64_t place = at + k * clip->pi_Length;
      if (!PasteTrackObjects(p, c, t, 0, 0, place, 0, nullptr, 1.0, 0, 0) ||
          !CopyTrackEnvelopeSpan(c, t, 0, clip->pi_Length, place)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int DeleteArrangementRange(ProjektInfo* p, int /*textId*/, uint32_t flags) {
  if (!IsArrangement(p)) return 0;
  int64_t left = 0, right = 0;
  if (!MarkedRange(p, &left, &right)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  if (!RemoveField(p, left, right)) {
    step.Fail(kEditFailedText);
    return 0;
  }
  p->pi_ChangeCount += 1;
  if (flags & 0x2) return step.Commit(kStepDeleteField) ? 1 : 0;
  step.Discard();
  return 1;
}

int InsertArrangementSilence(ProjektInfo* p, int64_t position, int64_t length) {
  if (!IsArrangement(p) || length <= 0) return 0;
  position = std::clamp<int64_t>(position, 0, p->pi_Length);
  const int64_t old = p->pi_Length;
  // Compared without the sum, which a length near the end of the 64-bit
  // range would wrap past the limit.
  if (length > kMaxVirtualLength - old) {
    ShowMessageText(ResString(183, kTooLongText).c_str(), 0);
    return 0;
  }
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  if (p->pi_Flags & kPiWaveView) {
    // A single-file project shows one file: the silence becomes material
    // of that file, placed as an object.
    if (periphery::InsertSilenceInView(p, position, length, false, 0) == nullptr) {
      step.Fail("The silence could not be inserted. The project was left as it was.");
      return 0;
    }
  } else {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      if (!ShiftTrackObjects(p, t, position, position + length, kFlagSplitFirst)) {
        step.Fail(kEditFailedText);
        return 0;
      }
    }
  }
  p->pi_Length = std::max(p->pi_Length, old + length);
  AdjustViewsForEdit(p, old, position, position + length, kViewEditInserted, 1.0, 1, 1);
  p->pi_ChangeCount += 1;
  return step.Commit(kStepInsert) ? 1 : 0;
}

int SilenceArrangementRange(ProjektInfo* p, int channelMode) {
  if (!IsArrangement(p)) return 0;
  // Only a single-file project has material of its own to silence: it is
  // rendered into a wave of its own and zeroed there, so the file the
  // project shows keeps its samples, and so does an earlier render that
  // the older states of the history play.
  if (!(p->pi_Flags & kPiWaveView)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  periphery::RenderedRange r;
  constexpr uint32_t kOwnRender = periphery::kRenderWriteProtected | periphery::kRenderAlways;
  if (!periphery::RenderRangeToNewWave(p, kOwnRender, &r, -1, -1) || r.source == nullptr ||
      r.end <= r.start) {
    step.Fail(nullptr);
    return 0;
  }
  int index = 0;
  const int count = r.source->pi_Mode > 0 ? r.source->pi_Mode : 1;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&r.source->pi_Samples); t; t = ListNextAs(t), ++index) {
    const int64_t c = t->si_Channels == 2 ? 2 : 1;
    if (ZeroSamples(t, r.start * c, (r.end - r.start) * c, index, count, channelMode) == 0) {
      step.Fail(kEditFailedText);
      return 0;
    }
  }
  // A play beside the edit streams the render from its file: the silence
  // must be there, not only in the cached pages, or it goes on hearing the
  // material.
  if (!WriteProjektPages(r.source)) {
    step.Fail(kEditFailedText);
    return 0;
  }
  p->pi_ChangeCount += 1;
  RedrawArrangement(p);
  return step.Commit(kStepErase) ? 1 : 0;
}

int ExtractArrangementRange(ProjektInfo* p) {
  if (!IsArrangement(p)) return 0;
  int64_t left = 0, right = 0;
  if (!MarkedRange(p, &left, &right)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  const int64_t old = p->pi_Length;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    // Only [left, right) stays, moved to the start.
    if (!DeleteObjectsInRange(p, t, right, std::max(old, ArrangementObjectsEnd(p)) + 1, 0, kFlagSplitFirst) ||
        !DeleteObjectsInRange(p, t, 0, left, 1, kFlagSplitFirst)) {
      step.Fail(kEditFailedText);
      return 0;
    }
    // What reached before the project start (a fade-in laid at 0) lay
    // before the range too: it goes, cut at 0 above.
    DeleteObjectsInRange(p, t, INT64_MIN / 4, 0, 0, 0);
  }
  p->pi_Length = right - left;
  AdjustViewsForEdit(p, old, left, right, kViewEditKept, 1.0, 1, 1);
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = p->pi_Length;
  p->pi_ChangeCount += 1;
  return step.Commit(kStepExtract) ? 1 : 0;
}

int CutArrangementRangeToClip(ProjektInfo* p, uint32_t flags) {
  if (!IsArrangement(p)) return 0;
  int64_t left = 0, right = 0;
  if (!MarkedRange(p, &left, &right)) return 0;
  if (IsClipProjekt(p)) {
    ShowMessageText(ResString(21245, kCutClipToClipText).c_str(), 0);
    return 0;
  }
  ProjektInfo* clip = CreateClipProjekt(p, right - left, p->pi_Mode);
  if (clip == nullptr) {
    ShowNoClipMessage();
    return 0;
  }
  ArrangementEditStep step;
  if (!step.Begin(p)) {
    CloseTempProjekt(clip);
    return 0;
  }
  SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t && c; t = ListNextAs(t), c = ListNextAs(c)) {
    if (!MoveTrackObjectsInRange(p, t, c, left, right, flags) || !CopyTrackEnvelopeSpan(t, c, left, right, -left)) {
      step.Fail(kEditFailedText);
      CloseTempProjekt(clip);
      return 0;
    }
  }
  clip->pi_Length = right - left;
  CopySpanMarkers(p, clip, left, right);
  // CD markers belong to the project's disc layout, not to the clip.
  DeleteMarkersInRange(clip, 0, clip->pi_Length, nullptr, kMarkedTypes, false, 0, 0, 0);
  clip->pi_RangeInfo.ri_Left = clip->pi_RangeInfo.ri_Right = 0;
  if (!RemoveField(p, left, right)) {
    step.Fail(kEditFailedText);
    CloseTempProjekt(clip);
    return 0;
  }
  p->pi_ChangeCount += 1;
  return step.Commit(kStepDeleteField) ? 1 : 0;
}

int CopyArrangementRangeToClip(ProjektInfo* p) {
  if (!IsArrangement(p)) return 0;
  int64_t left = 0, right = 0;
  if (!MarkedRange(p, &left, &right)) return 0;
  if (IsClipProjekt(p)) {
    ShowMessageText(ResString(21244, kCopyClipToClipText).c_str(), 0);
    return 0;
  }
  return CopySpanToClip(p, left, right, 0, p->pi_Mode - 1, kMaskRangeCopy, kSelectorRange, true) != nullptr ? 1
                                                                                                            : 0;
}

int InsertClipIntoArrangement(ProjektInfo* p, int count, int /*redraw*/, uint32_t objectFlags) {
  if (!IsArrangement(p)) return 0;
  ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
  if (clip == nullptr || clip == p || clip->pi_Length <= 0) return 0;
  count = std::max(count, 1);
  const int64_t at = std::clamp<int64_t>(p->pi_RangeInfo.ri_Left, 0, p->pi_Length);
  const int64_t total = count * clip->pi_Length;
  const int64_t old = p->pi_Length;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (!ShiftTrackObjects(p, t, at, at + total, objectFlags)) {
      step.Fail(kEditFailedText);
      return 0;
    }
  }
  MakeGroupNumbersUnique(clip);
  if (!InsertClipCopies(p, clip, at, count)) {
    step.Fail(kEditFailedText);
    return 0;
  }
  p->pi_Length = old + total;
  p->pi_RangeInfo.ri_Right = at + total;
  AdjustViewsForEdit(p, old, at, at + total, kViewEditInserted, 1.0, 1, 1);
  CopyMarkersTo(clip, p, at);
  p->pi_ChangeCount += 1;
  return step.Commit(kStepInsert) ? 1 : 0;
}

int AttachToArrangement(ProjektInfo* target, ProjektInfo* source) {
  if (!IsArrangement(target) || source == nullptr || source == target) return 0;
  const bool wave = source->pi_Kind == kProjektWave;
  // A wave project becomes one object: only the program's current wave
  // project can be placed so.
  if (wave && GetActiveProject() != source) return 0;
  if ((wave || (target->pi_Flags & kPiWaveView)) && !CheckMonoStereoMatch(target, source)) return 0;
  const bool empty = ArrangementObjectsEnd(target) == 0 && target->pi_MarkerCount[0] == 0;
  const int64_t at = empty ? 0 : target->pi_Length;
  const int64_t length = source->pi_Length;
  const int64_t old = target->pi_Length;
  ArrangementEditStep step;
  if (!step.Begin(target)) return 0;
  bool ok = true;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&target->pi_Samples); t && ok; t = ListNextAs(t)) {
    ok = ShiftTrackObjects(target, t, at, at + length, kFlagSplitFirst) != 0;
  }
  if (!ok) {
  } else if (wave) {
    target->pi_RangeInfo.ri_Left = at;
    PlayListEntry* o = InsertNewObject(target, at, 0, 0, 0, 0, source->pi_Name, 0, nullptr, 0, 0);
    if (o != nullptr) o->ple_Colour = 0xC0C0C0;
    ok = o != nullptr;
  } else {
    MakeGroupNumbersUnique(source);
    ok = InsertClipCopies(target, source, at, 1);
  }
  if (!ok) {
    step.Fail(kEditFailedText);
    return 0;
  }
  CopyMarkersTo(source, target, at);
  target->pi_Length = std::max(old, at + length);
  target->pi_RangeInfo.ri_Left = at;
  target->pi_RangeInfo.ri_Right = at + length;
  AdjustViewsForEdit(target, old, at, at + length, kViewEditInserted, 1.0, 1, 0);
  target->pi_ChangeCount += 1;
  return step.Commit(kStepAttach) ? 1 : 0;
}

void InstallArrangementRangeEdits() {
  ArrangementRangeEdits& a = GetArrangementRangeEdits();
  a.deleteRange = &DeleteArrangementRange;
  a.insertSilence = &InsertArrangementSilence;
  a.silenceRange = &SilenceArrangementRange;
  a.extractRange = &ExtractArrangementRange;
  a.cutRangeToClip = &CutArrangementRangeToClip;
  a.copyRangeToClip = &CopyArrangementRangeToClip;
  a.insertClip = &InsertClipIntoArrangement;
  a.attachProject = &AttachToArrangement;
}

}  // namespace rx
