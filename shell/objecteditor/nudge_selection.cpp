#include "shell/objecteditor/nudge_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// What a step changes of each object it reaches.
enum StepPart : uint32_t {
  kStartEdge = 0x1,
  kEndEdge = 0x2,
  kFadeIn = 0x4,
  kFadeOut = 0x8,
  kMove = 0x10,
  kContent = 0x20,
  kVolume = 0x40,
};

// Which objects a volume step reaches: the earlier ones of a crossfade,
// the later ones, or every selected object.
enum Side : int { kEarlier = 1, kLater = 2, kAllSelected = 3 };

struct StepRow {
  uint32_t operation;  // the first id of the command pair
  uint32_t parts;
  int sign;  // the direction of the step; for volume +1 louder, -1 softer
  int side = kAllSelected;
};

constexpr StepRow kRows[] = {
    {33392, kStartEdge, -1},
    {33393, kStartEdge, +1},
    {33384, kEndEdge, -1},
    {33385, kEndEdge, +1},
    {33387, kFadeIn, -1},
    {33386, kFadeIn, +1},
    {33388, kFadeOut, -1},
    {33389, kFadeOut, +1},
    {33390, kMove, -1},
    {33391, kMove, +1},
    {33411, kMove, -1},
    {33412, kMove, +1},
    {33912, kMove, -1},
    {33913, kMove, +1},
    {static_cast<uint32_t>(kCmdMoveSelectedBy), kMove, +1},
    // A positive slide brings later material in: the content moves left.
    {33427, kContent, +1},
    {33428, kContent, -1},
    {33429, kContent, +1},
    {33430, kContent, -1},
    {33914, kContent, +1},
    {33915, kContent, -1},
    // A crossfade moves with both edges of its objects.
    {33415, kStartEdge | kEndEdge, -1},
    {33416, kStartEdge | kEndEdge, +1},
    {33419, kVolume, +1, kEarlier},
    {33420, kVolume, -1, kEarlier},
    {33421, kVolume, +1, kLater},
    {33422, kVolume, -1, kLater},
    {33920, kVolume, +1},
    {33921, kVolume, -1},
};

// 0.1 dB and 1 dB.
constexpr float kLouderFine = 1.0116f, kLouderCoarse = 1.122f;
constexpr float kSofterFine = 0.988533f, kSofterCoarse = 0.8912656f;

// The project flag of an arrangement whose crossfade is being edited.
constexpr uint32_t kPiCrossfadeEditing = 0x20000;

// Undo texts of the steps.
constexpr ArrStepText kFadeOutStep{570, "Object Fade Out"};
constexpr ArrStepText kFadeInStep{569, "Object Fade In"};
constexpr ArrStepText kEndStep{567, "Object End change"};
constexpr ArrStepText kStartStep{566, "Object Start change"};
constexpr ArrStepText kVolumeStep{568, "Object volume change"};
constexpr ArrStepText kMoveStep{510, "Moving objects"};
// Repeats of a command on one object merge into one step.
constexpr int32_t kStepMergeKey = 5;

const StepRow* FindRow(uint32_t operation) {
  for (const StepRow& r : kRows) {
    if (r.operation == operation) return &r;
  }
  return nullptr;
}

bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }
bool Alt() { return IsAltKeyDown(); }
bool MoveLocked(const PlayListEntry* o) { return IsObjectMoveLocked(o) != 0 && !Alt(); }
bool FadeLocked(const PlayListEntry* o) {
  return (o->ple_Flags & kObjectLocked) != 0 && (GetTransportSettings().flags & kFlagsFadeLocks) != 0 && !Alt();
}
bool VolumeLocked(const PlayListEntry* o) {
  return (o->ple_Flags & kObjectLocked) != 0 && (GetTransportSettings().flags & kFlagsVolumeLocks) != 0 && !Alt();
}

template <typename Fn>
void ForEachObject(ProjektInfo* p, Fn fn) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) fn(t, o);
    }
  }
}

// The step held to what one object allows; a limit that would turn the
// direction round holds the step at 0.
int64_t Shrink(int64_t step, int64_t allowed) {
  if (step > 0) return std::clamp<int64_t>(allowed, 0, step);
  return std::clamp<int64_t>(allowed, step, 0);
}

// The sides of a crossfade among the selected objects: the ones starting
// earliest are its earlier side, the others its later side; when one object
// is selected, or all start together, each is on both sides.
struct Sides {
  std::set<const PlayListEntry*> earlier, later;
  int selected = 0;
};
Sides MarkSelectionEnds(ProjektInfo* p) {
  Sides s;
  int64_t first = std::numeric_limits<int64_t>::max(), last = std::numeric_limits<int64_t>::min();
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (!Selected(o)) return;
    ++s.selected;
    first = std::min(first, o->ple_StartZeit);
    last = std::max(last, o->ple_StartZeit);
  });
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (!Selected(o)) return;
    const bool both = s.selected == 1 || first == last;
    if (both || o->ple_StartZeit == first) s.earlier.insert(o);
    if (both || o->ple_StartZeit != first) s.later.insert(o);
  });
  return s;
}

bool OnSide(const Sides& s, const PlayListEntry* o, int side) {
  if (side == kAllSelected) return Selected(o);
  return (side == kEarlier ? s.earlier : s.later).count(o) != 0;
}

bool TakesEdge(const PlayListEntry* o) { return Selected(o) && !MoveLocked(o); }

// The largest part of `step` every object the operation reaches allows;
// for a move one locked object holds them all.
int64_t LimitStep(ProjektInfo* p, const Sides& sides, int64_t step, const StepRow& row) {
  const int code = static_cast<int>(row.operation);
  ForEachObject(p, [&](SampleInfo* t, PlayListEntry* o) {
    if (step == 0) return;
    if ((row.parts & kMove) != 0 && CanMoveObject(nullptr, o, nullptr, code)) {
      if (SkipLockedObjectOnTrack(o, t)) {
        step = 0;
        return;
      }
      step = Shrink(step, ClampObjectMoveDelta(o, step, 0));
    }
    if ((row.parts & kStartEdge) != 0 && TakesEdge(o)) step = Shrink(step, ClampLeftTrimDelta(o, step, 0));
    if ((row.parts & kEndEdge) != 0 && TakesEdge(o)) {
      step = (o->ple_Flags & kObjectLoop) != 0 ? 0 : Shrink(step, ClampRightTrimDelta(o, step, 0));
    }
    if ((row.parts & kFadeOut) != 0 && Selected(o) && !FadeLocked(o) && sides.earlier.count(o) != 0) {
      step = Shrink(step, ClampFadeOutChange(o, step, 0, 0));
    }
    if ((row.parts & kFadeIn) != 0 && Selected(o) && !FadeLocked(o) && sides.later.count(o) != 0) {
      step = Shrink(step, ClampFadeInChange(o, step, 0, 0));
    }
    if ((row.parts & kContent) != 0 && CanSlideObjectContent(nullptr, o, 0, code)) {
      step = Shrink(step, ClampSlideDelta(o, step));
    }
  });
  return step;
}

uint32_t ScaledGain(uint32_t gain, float factor) {
  const double scaled = std::trunc(static_cast<double>(gain) * factor);
  return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
}

// Applies the (limited) step; true when any object changed.
bool ApplyStep(ProjektInfo* p, const Sides& sides, int64_t step, float factor, const StepRow& row) {
  const int code = static_cast<int>(row.operation);
  if ((GetObjectEditMode(p) & kEditModeLockAll) != 0 && (row.parts & (kMove | kContent)) != 0) step = 0;
  bool changed = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    bool reorder = false;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      bool touched = false;
      if (step != 0) {
        if ((row.parts & kStartEdge) != 0 && TakesEdge(o)) {
          ShiftObjectSourceOffset(o, step);
          touched = reorder = true;
        }
        if ((row.parts & kEndEdge) != 0 && TakesEdge(o)) {
          ApplyObjectSpeedFactor(o, step, 0);
          touched = true;
        }
        if ((row.parts & kFadeOut) != 0 && Selected(o) && !FadeLocked(o) && sides.earlier.count(o) != 0) {
          SetObjectFadeOutLength(o, step, 0, 1);
          touched = true;
        }
        if ((row.parts & kFadeIn) != 0 && Selected(o) && !FadeLocked(o) && sides.later.count(o) != 0) {
          SetObjectFadeInLength(o, step, 0, 1);
          touched = true;
        }
        if ((row.parts & kMove) != 0 && CanMoveObject(nullptr, o, nullptr, code)) {
          ShiftObject(o, step);
          touched = reorder = true;
        }
        if ((row.parts & kContent) != 0 && CanSlideObjectContent(nullptr, o, 0, code)) {
          SlideObjectContent(o, step);
          touched = true;
        }
      }
      if ((row.parts & kVolume) != 0 && OnSide(sides, o, row.side) && !VolumeLocked(o)) {
        o->ple_Gain = ScaledGain(o->ple_Gain, factor);
        touched = true;
      }
      if (touched) {
        o->ple_Changed = 1;
        changed = true;
      }
    }
    if (reorder) SortTrackObjects(0, t);
  }
  // A moved start or fade-in changes what overlaps the object before it.
  if (changed && (row.parts & (kStartEdge | kFadeIn)) != 0) RefreshAutoCrossfades(p);
  return changed;
}

ArrStepText StepText(uint32_t parts) {
  if ((parts & kFadeOut) != 0) return kFadeOutStep;
  if ((parts & kFadeIn) != 0) return kFadeInStep;
  // A crossfade moves both edges; its step is named by the end edge.
  if ((parts & kEndEdge) != 0) return kEndStep;
  if ((parts & kStartEdge) != 0) return kStartStep;
  if ((parts & kVolume) != 0) return kVolumeStep;
  return kMoveStep;
}

// Steps of one command on one object share a merge key of their own.
int32_t MergeKeyOf(const PlayListEntry* object, uint32_t command) {
  const uint32_t key = ((static_cast<uint32_t>(object->ple_Id) * 2654435761u) ^ (command * 40503u)) & 0x7FFFFFFFu;
  return key != 0 ? static_cast<int32_t>(key) : 1;
}

// The crossfade editor changes fade lengths themselves (mode 1), not the
// fades' edges: the step held to what each selected fade of the side
// allows, and applied.
constexpr int kFadeLengthMode = 1;
int64_t LimitCrossfadeSide(ProjektInfo* p, const Sides& sides, int64_t step, const StepRow& row) {
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (step == 0 || !Selected(o) || FadeLocked(o)) return;
    if ((row.parts & kFadeOut) != 0 && sides.earlier.count(o) != 0) {
      step = Shrink(step, ClampFadeOutChange(o, step, kFadeLengthMode, 0));
    }
    if ((row.parts & kFadeIn) != 0 && sides.later.count(o) != 0) {
      step = Shrink(step, ClampFadeInChange(o, step, kFadeLengthMode, 0));
    }
  });
  return step;
}
bool ApplyCrossfadeSide(ProjektInfo* p, const Sides& sides, int64_t step, const StepRow& row) {
  bool changed = false;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (step == 0 || !Selected(o) || FadeLocked(o)) return;
    if ((row.parts & kFadeOut) != 0 && sides.earlier.count(o) != 0) {
      SetObjectFadeOutLength(o, step, kFadeLengthMode, 1);
      o->ple_Changed = 1;
      changed = true;
    }
    if ((row.parts & kFadeIn) != 0 && sides.later.count(o) != 0) {
      SetObjectFadeInLength(o, step, kFadeLengthMode, 1);
      o->ple_Changed = 1;
      changed = true;
    }
  });
  if (changed && (row.parts & kFadeIn) != 0) RefreshAutoCrossfades(p);
  return changed;
}

}  // namespace

int& SelectedObjectStepWidth() {
  static int selected = 0;
  return selected;
}

bool AreObjectsMovable(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiCrossfadeEditing) == 0 &&
         FindSelectedObject(p) != nullptr;
}

int64_t MoveObjectsByStep(ProjektInfo* p, int command, int64_t value) {
  const StepRow* row = FindRow(static_cast<uint32_t>(command));
  if (p == nullptr || p->pi_Kind != kProjektVirtual || row == nullptr) return 0;
  PlayListEntry* lead = FindSelectedObject(p);
  if (lead == nullptr) return 0;
  const Sides sides = MarkSelectionEnds(p);
  int64_t step = value;
  if (row->operation != static_cast<uint32_t>(kCmdMoveSelectedBy)) {
    const int32_t* widths = Settings().ObjectMoveTimeInSamples;
    step = value == 1 ? widths[1] : widths[std::clamp(SelectedObjectStepWidth(), 0, 9)];
    step *= row->sign;
  }
  float factor = 1.0f;
  if ((row->parts & kVolume) != 0) {
    factor = row->sign > 0 ? (value == 1 ? kLouderCoarse : kLouderFine) : (value == 1 ? kSofterCoarse : kSofterFine);
    step = 0;
  }
  ResetSkippedLockedCount();
  if ((row->parts & kVolume) == 0) step = LimitStep(p, sides, step, *row);
  if (step == 0 && (row->parts & kVolume) == 0) return 0;

  ArrangementEditStep undo;
  if (!undo.Begin(p)) return 0;
  if (!ApplyStep(p, sides, step, factor, *row)) {
    undo.Discard();
    return 0;
  }
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  (void)undo.Commit(StepText(row->parts), kStepMergeKey, kArrMergeWithin20s, MergeKeyOf(lead, row->operation));
  NotifyObjectChanged(p, nullptr, 15);
  return (row->parts & kVolume) != 0 ? 1 : step;
}

int64_t ChangeCrossfadeLength(ProjektInfo* p, int64_t amount, bool withFadeOut) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual || amount == 0) return 0;
  const StepRow in{amount > 0 ? 33386u : 33387u, kFadeIn, amount > 0 ? +1 : -1};
  const StepRow out{amount > 0 ? 33388u : 33389u, kFadeOut, amount > 0 ? -1 : +1};
  const Sides sides = MarkSelectionEnds(p);
  if (sides.selected == 0) return 0;
  // A fade-out gets longer by a negative change of its edge.
  int64_t step = amount;
  if (withFadeOut) step = -LimitCrossfadeSide(p, sides, -step, out);
  step = LimitCrossfadeSide(p, sides, step, in);
  if (step == 0) return 0;
  if (step > 0) {
    for (const PlayListEntry* o : sides.later) const_cast<PlayListEntry*>(o)->ple_Flags |= kObjectAutoCrossfade;
  }
  if (withFadeOut) (void)ApplyCrossfadeSide(p, sides, -step, out);
  (void)ApplyCrossfadeSide(p, sides, step, in);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    UpdateTrackObjectFades(p, t);
  }
  ++p->pi_ChangeCount;
  return step;
}

int64_t MoveCrossfade(ProjektInfo* p, int64_t amount) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual || amount == 0 || FindSelectedObject(p) == nullptr) return 0;
  const StepRow* row = FindRow(amount >= 0 ? 33416u : 33415u);
  const Sides sides = MarkSelectionEnds(p);
  ResetSkippedLockedCount();
  const int64_t step = LimitStep(p, sides, amount, *row);
  if (step == 0 || !ApplyStep(p, sides, step, 1.0f, *row)) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    UpdateTrackObjectFades(p, t);
  }
  ++p->pi_ChangeCount;
  return step;
}

}  // namespace rx
