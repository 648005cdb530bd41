/*
 * Lays selected objects out behind one another at a fixed distance in samples. A marking pass
 * picks the objects that may move; a second pass walks the tracks in list order and measures each
 * marked object from the end before it, which may itself have just moved. Groups span tracks, so
 * two sets of group numbers keep a group from being shifted twice. The marks live in the objects'
 * flags only between two clearing passes, and the undo step is begun before the first of them.
 */
#include "shell/objecteditor/object_gaps.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/object_list_edit.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/length_limits.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/project/project_shell.h"
#include "shell/objecteditor/pause_dialogs.h"
#include "shell/services/project_view.h"

namespace rx {

namespace {

constexpr ArrStepText kStepShiftObjects{534, "Shift objects"};
constexpr const char* kGapCaption = "Sets the Length of the pause between loaded Wave Projects";

bool IsMarked(const PlayListEntry* o) { return (o->ple_Flags & kObjFlagRippleMark) != 0; }

// A snapshot in list order, so shifting objects does not disturb a walk over it.
std::vector<PlayListEntry*> ObjectsOf(SampleInfo* t) {
  std::vector<PlayListEntry*> objects;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject) objects.push_back(o);
  }
  return objects;
}

std::vector<SampleInfo*> TracksOf(ProjektInfo* p) {
  std::vector<SampleInfo*> tracks;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) tracks.push_back(t);
  return tracks;
}

// The selected objects that follow another one on their track, with the
// whole of their groups. A move-locked object keeps its place.
void MarkObjectsToArrange(ProjektInfo* p) {
  // Marks left over from another operation would make unselected objects move.
  ApplyObjectOperationAllTracks(p, 0, 0, objop::kClearMarks);
  for (SampleInfo* t : TracksOf(p)) {
    const PlayListEntry* previous = nullptr;
    for (PlayListEntry* o : ObjectsOf(t)) {
      // The first object of a track has nothing to be measured from, so its own selection does not
      // mark it; its group still can.
      if ((o->ple_Flags & kObjFlagSelected) != 0 && previous != nullptr && previous->ple_EndZeit > 0 &&
          IsObjectMoveLocked(o) == 0) {
        o->ple_Flags |= kObjFlagRippleMark;
        if (o->ple_Group != 0) ApplyObjectOperationAllTracks(p, o->ple_Group, 0, objop::kMarkGroup);
      }
      // Unselected and locked objects count as predecessors too.
      previous = o;
    }
  }
}

}  // namespace

// Returns a reference, so a caller stores a new gap by assigning to the call. Milliseconds keep it
// the same length of time across sample rates.
double& RememberedObjectGapMs() {
  static double gap = 0.0;
  return gap;
}

int ArrangeSelectedObjectsWithGap(ProjektInfo* p, int64_t gap) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  MarkObjectsToArrange(p);
  const std::vector<SampleInfo*> tracks = TracksOf(p);
  const bool crossfade = gap < 0 && GetProjectSettings().autoCrossfade;
  // Shared by all tracks: members of a group that has moved are taken as fixed on later tracks.
  std::set<uint16_t> movedGroups;
  int64_t earliest = std::numeric_limits<int64_t>::max();
  bool moved = false;
  {
    ObjectListEdit edit;
    for (SampleInfo* t : tracks) {
      const std::vector<PlayListEntry*> objects = ObjectsOf(t);
      // Groups this track led: their later members here count as part of
      // the one object the group is.
      std::set<uint16_t> ledHere;
      bool havePrevious = false;
      int64_t previousEnd = 0;
      for (PlayListEntry* o : objects) {
        const uint16_t group = o->ple_Group;
        if (group != 0 && ledHere.count(group) != 0) continue;
        if (IsMarked(o) && havePrevious && (group == 0 || movedGroups.count(group) == 0)) {
          // With the previous end at 44100, a gap of -4410 and a start at 50000, the target is
          // 39690 and delta -10310. The target is held at 0 or later.
          int64_t delta = std::max<int64_t>(0, previousEnd + gap) - o->ple_StartZeit;
          // No member of a moved group goes before the arrangement's start.
          if (group != 0) {
            // If delta is -10310 but a marked member starts at 3000, the whole group moves by
            // -3000. The members keep their distances, and the leader's gap comes out wider than
            // asked.
            for (SampleInfo* other : tracks) {
              for (const PlayListEntry* q : ObjectsOf(other)) {
                if (q->ple_Group == group && IsMarked(q)) delta = std::max(delta, -q->ple_StartZeit);
              }
            }
          }
          if (crossfade) o->ple_Flags |= kObjFlagAutoCrossfade;
          if (group == 0) {
            ShiftObject(o, delta);
            earliest = std::min(earliest, o->ple_StartZeit);
            previousEnd = o->ple_EndZeit;
          } else {
            movedGroups.insert(group);
            ledHere.insert(group);
            for (SampleInfo* other : tracks) {
              for (PlayListEntry* q : ObjectsOf(other)) {
                if (q->ple_Group != group || !IsMarked(q)) continue;
                ShiftObject(q, delta);
                earliest = std::min(earliest, q->ple_StartZeit);
              }
            }
            // The row goes on behind the group's last member on this track.
            for (const PlayListEntry* q : objects) {
              if (q->ple_Group == group) previousEnd = q->ple_EndZeit;
            }
          }
          // An object already in place has delta 0; if all are, the run counts as no change.
          moved = moved || delta != 0;
        } else {
          previousEnd = o->ple_EndZeit;
          // A group that stays where it is leads as well: its later members
          // here are part of it, and the row goes on behind the last one.
          if (group != 0) {
            ledHere.insert(group);
            for (const PlayListEntry* q : objects) {
              if (q->ple_Group == group) previousEnd = std::max(previousEnd, q->ple_EndZeit);
            }
          }
        }
        havePrevious = true;
      }
    }
  }
  // The moved objects back into position order; the overlaps give the
  // crossfades their lengths.
  for (SampleInfo* t : tracks) SortTrackObjects(0, t);
  // Done ahead of both ways out, so no mark outlives the run.
  ApplyObjectOperationAllTracks(p, 0, 0, objop::kClearMarks);
  if (!moved) {
    step.Discard();
    RedrawArrangement(p);
    return 0;
  }
  int64_t latest = 0;
  for (SampleInfo* t : tracks) {
    for (const PlayListEntry* o : ObjectsOf(t)) latest = std::max(latest, o->ple_EndZeit);
  }
  // The arrangement only grows, and by one second more than needed, up to the limit: an end at
  // 500000 at 44100 Hz asks for 544100.
  if (latest > p->pi_Length) {
    (void)SetProjektLengthAndRedraw(p, std::min(latest + std::max(p->pi_Rate, 1), kMaxVirtualLength), 0);
  }
  ++p->pi_ChangeCount;
  const bool recorded = step.Commit(kStepShiftObjects);
  if (earliest < p->pi_Length) (void)CenterSectionOnPosition(p, earliest);
  RedrawArrangement(p);
  return recorded ? 1 : 0;
}

int SetGapsBetweenObjects(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return 0;
  // Starts as true, so a dialog that ends without writing it counts as cancelled.
  bool cancelled = true;
  // 500 ms at 44100 Hz give 22050 samples, fractions cut off. Holding the rate to at least 1 also
  // keeps the division below from dividing by zero.
  const auto remembered = static_cast<int64_t>(RememberedObjectGapMs() * std::max(p->pi_Rate, 1) / 1000.0);
  const int64_t gap = RunSetPause(p, remembered, kCmdSetAutoPause, kGapCaption, kPauseAllowNegative, &cancelled);
  if (cancelled) return 0;
  // Stored before arranging, so the gap is remembered even when nothing moves.
  RememberedObjectGapMs() = static_cast<double>(gap) * 1000.0 / std::max(p->pi_Rate, 1);
  return ArrangeSelectedObjectsWithGap(p, gap);
}

}  // namespace rx
