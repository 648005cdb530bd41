/*
 * Runs the editing commands on an arrangement's objects. A changing command first makes sure there
 * is an arrangement, opens an ArrangementEditStep before it touches an object, and then edits the
 * objects directly or through ApplyObjectOperationAllTracks. Most end in Finish, which either
 * takes the arrangement back or raises the change count, redraws and records the step. Split and
 * duplicate depend on the touched flags their walk leaves behind: RenumberSplitGroups turns these
 * into new groups and clears them, so it has to run after the walk. The group cursor and the time
 * of the last duplicate are shared by all projects.
 */
#include "engine/edit/arr_commands.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"

namespace rx {

namespace {

// Besides bounding a deselect walk over the whole time line, these two seed the minimum and
// maximum searches. A start that is still kAll afterwards means no object was found.
constexpr int64_t kAll = std::numeric_limits<int64_t>::max();
constexpr int64_t kNever = std::numeric_limits<int64_t>::min();

// kNever means that no duplicate has been timed yet. It is tested before the subtraction, because
// taking the smallest int64_t from a time can overflow.
int64_t gLastDuplicate = kNever;
// The first number the next search tries. Once a search has found nothing it lies above
// kMaxGroupNumber, and each later search gives 0 until ResetGroupCursor runs.
int gGroupCursor = 1;

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjFlagSelected) != 0; }

// The next entry is fetched before f runs, so f may remove the object it is given, but not the one
// after it. The index counts tracks from 0, empty ones included, and entries of another kind than
// kEntryObject are passed over.
template <typename F>
void ForEachObject(const ProjektInfo* p, F&& f) {
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++index) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o;) {
      PlayListEntry* next = ListNextAs(o);
      if (o->ple_Kind == kEntryObject) f(t, index, o);
      o = next;
    }
  }
}

template <typename F>
void ForEachArrangement(F&& f) {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p)) f(p);
}

// A saved number counts as used although the object is not in that group now: ToggleObjectGroup
// can bring it back, and it would then meet strangers carrying the same number.
bool UsesGroup(const ProjektInfo* p, uint16_t n) {
  bool used = false;
  ForEachObject(p, [&](SampleInfo*, int, PlayListEntry* o) {
    if (o->ple_Group == n || o->ple_SavedGroup == n) used = true;
  });
  return used;
}

// The common tail: a walk that ran out of pool entries takes the
// arrangement back; otherwise counter, redraw, step, notification.
int Finish(ArrangementEditStep& step, ProjektInfo* p, bool failed, ArrStepText text, int notifyKind,
           int32_t mergeKey = 0) {
  // On failure the change count stays as it was and no notification goes out, as the objects are
  // back in their earlier state.
  if (failed) {
    step.Fail(kObjectsTroubleText);
    RedrawArrangement(p);
    return 0;
  }
  p->pi_ChangeCount += 1;
  RedrawArrangement(p);
  const bool recorded = step.Commit(text, mergeKey);
  // The notification does not depend on Commit: listeners hear of the change even when no step was
  // recorded, and only the return value tells the difference. Kind 0 sends none.
  if (notifyKind != 0) NotifyObjectChanged(p, nullptr, static_cast<uint16_t>(notifyKind));
  return recorded ? 1 : 0;
}

// Shared body of the commands that are a single walk with a single value. The failure state is
// read straight after the walk, before the other calls follow.
int ApplySelectionCommand(ProjektInfo* p, int64_t value, int code, ArrStepText text, int notifyKind) {
  if (!IsArrangement(p)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  ApplyObjectOperationAllTracks(p, value, 0, code);
  const bool failed = ObjectOperationFailed();
  SyncObjectSelectionMarks(p);
  return Finish(step, p, failed, text, notifyKind);
}

// Needs left at or behind the object's start and right at or before its end. Example: an object at
// 100..500 with source offset 20, trimmed to 200..400, has head 100, so its offset becomes 120 and
// its source end drops by 100. A negative ple_SourceFrom is left alone.
void TrimToRange(PlayListEntry* o, int64_t left, int64_t right) {
  const int64_t head = left - o->ple_StartZeit;
  o->ple_SourceOffset += head;
  if (o->ple_SourceFrom >= 0) o->ple_SourceFrom += head;
  o->ple_StartZeit = left;
  // Uses the old end, so it must stand before the line that overwrites it, just as head is taken
  // before the start moves.
  o->ple_SourceEnd += right - o->ple_EndZeit;
  o->ple_EndZeit = right;
  const int64_t length = right - left;
  // The fade-in is held to the new length first and the fade-out gets what remains. With length
  // 200, fades of 150 and 100 become 150 and 50.
  o->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(o->ple_FadeIn, length));
  o->ple_FadeOut = static_cast<int32_t>(std::min<int64_t>(o->ple_FadeOut, length - o->ple_FadeIn));
  o->ple_EffEndZeit = right;
  o->ple_Changed = 1;
  UpdateObjectDerivedPositions(o, 0x33, 0x20000);
}

}  // namespace

// ---- group numbers ----------------------------------------------------------------

void ResetGroupCursor() { gGroupCursor = 1; }

// Marks each current and saved number of all listed arrangements, then searches upward from the
// cursor. With 1, 2 and 4 in use and the cursor at 1 it gives 3 and moves the cursor to 4; the
// next call gives 5. Since the cursor moves on, a number is not handed out twice in one pass even
// if the caller has not assigned it yet. 0 means none is left.
uint16_t NextUnusedGroupId() {
  std::vector<bool> used(static_cast<size_t>(kMaxGroupNumber) + 1, false);
  ForEachArrangement([&](ProjektInfo* p) {
    ForEachObject(p, [&](SampleInfo*, int, PlayListEntry* o) {
      // The table ends at kMaxGroupNumber, so a larger stored number must not be used as an index.
      if (o->ple_Group <= kMaxGroupNumber) used[o->ple_Group] = true;
      if (o->ple_SavedGroup <= kMaxGroupNumber) used[o->ple_SavedGroup] = true;
    });
  });
  for (int n = std::max(gGroupCursor, 1); n <= kMaxGroupNumber; ++n) {
    if (!used[static_cast<size_t>(n)]) {
      gGroupCursor = n + 1;
      return static_cast<uint16_t>(n);
    }
  }
  gGroupCursor = kMaxGroupNumber + 1;
  return 0;
}

// Number 0 stands for no group and is never reported as used.
int IsGroupNumberUsed(const ProjektInfo* project, uint16_t number) {
  return project != nullptr && number != 0 && UsesGroup(project, number) ? 1 : 0;
}

// The project is told apart by its pointer alone, so it need not be in the list itself; with a
// null project each listed arrangement counts as elsewhere.
int IsGroupNumberUsedElsewhere(const ProjektInfo* project, uint16_t number) {
  int used = 0;
  ForEachArrangement([&](ProjektInfo* p) {
    if (p != project && number != 0 && UsesGroup(p, number)) used = 1;
  });
  return used;
}

uint16_t HighestGroupNumber(const ProjektInfo* project) {
  uint16_t highest = 0;
  if (project == nullptr) return 0;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    highest = std::max({highest, o->ple_Group, o->ple_SavedGroup});
  });
  return highest;
}

// from 0 is refused because it would match all objects without a group and throw them into one.
// Current and saved numbers change together, so a dissolved group can still be restored with its
// members.
void ReplaceGroupNumber(ProjektInfo* project, uint16_t from, uint16_t to) {
  if (project == nullptr || from == 0) return;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (o->ple_Group == from) o->ple_Group = to;
    if (o->ple_SavedGroup == from) o->ple_SavedGroup = to;
  });
}

void MakeGroupNumbersUnique(ProjektInfo* project) {
  if (project == nullptr) return;
  ResetGroupCursor();
  // The numbers are collected before any is replaced; the replacing loop then runs over the old
  // numbers only and does not meet the fresh ones.
  std::set<uint16_t> numbers;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (o->ple_Group != 0) numbers.insert(o->ple_Group);
    if (o->ple_SavedGroup != 0) numbers.insert(o->ple_SavedGroup);
  });
  for (uint16_t g : numbers) {
    if (IsGroupNumberUsedElsewhere(project, g)) ReplaceGroupNumber(project, g, NextUnusedGroupId());
  }
}

void ClearTouchedFlags(ProjektInfo* project) {
  if (project == nullptr) return;
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) { o->ple_Flags &= ~kObjFlagTouched; });
}

// Example with position 100: group 5 has A (untouched, start 0), B (touched) and C (untouched,
// start 150). B draws a new number, say 8; B and C move to 8, while A keeps 5 and is deselected.
// With position -1 only the touched members move.
void RenumberSplitGroups(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return;
  ResetGroupCursor();
  std::set<uint16_t> fresh;
  auto renumber = [&](bool saved) {
    ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
      const uint16_t g = saved ? o->ple_SavedGroup : o->ple_Group;
      // A member moved earlier in this pass is still touched but now carries a number from fresh.
      // Without this test each of them would start another group, and the new group would fall
      // apart.
      if (!(o->ple_Flags & kObjFlagTouched) || g == 0 || fresh.count(g) != 0) return;
      const uint16_t n = NextUnusedGroupId();
      // With no number left the group stays whole under its old number.
      if (n == 0) return;
      fresh.insert(n);
      ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* m) {
        uint16_t& mg = saved ? m->ple_SavedGroup : m->ple_Group;
        if (mg != g) return;
        if (m->ple_Flags & kObjFlagTouched) {
          mg = n;
        } else if (saved) {
          // In the saved pass untouched members keep their number, selection and changed mark,
          // because the saved group is not the one now in force.
          return;
        } else if (position >= 0 && m->ple_StartZeit >= position) {
          mg = n;
          // Touching it here carries the member into the saved pass, so its saved number moves
          // along with that of the cut pieces.
          m->ple_Flags |= kObjFlagTouched;
        } else {
          m->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
        }
        m->ple_Changed = 1;
      });
    });
  };
  renumber(false);
  // The two passes are judged apart: a number that is fresh as a current group may still be an old
  // one as a saved group.
  fresh.clear();
  renumber(true);
  // Both passes read the touched flags, so they go last. A flag left standing would draw its
  // object into the next renumbering.
  ClearTouchedFlags(project);
}

// ---- selection --------------------------------------------------------------------

void SelectObject(ProjektInfo* project, PlayListEntry* object, int select, int withGroup) {
  if (project == nullptr || object == nullptr) return;
  if (select) {
    object->ple_Flags |= kObjFlagSelected;
  } else {
    object->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
  }
  // The walk reaches the other members by number on all tracks. Objects with group 0 belong
  // together in no way, so they are handled singly.
  if (withGroup && object->ple_Group != 0) {
    ApplyObjectOperationAllTracks(project, object->ple_Group, 0, select ? objop::kSelectGroup : objop::kDeselectGroup);
  }
  SyncObjectSelectionMarks(project);
  NotifyObjectChanged(project, object, 21);
}

int ApplyToSelectedObjects(ProjektInfo* project, int64_t value, int code) {
  return ApplyObjectOperationAllTracks(project, value, 0, code);
}

void SelectObjectsInRange(ProjektInfo* project, int all) {
  if (!IsArrangement(project)) return;
  DeselectObjectsAllTracks(project, kNever, kAll, 0);
  const RangeInfo& r = project->pi_RangeInfo;
  // A range without a track span stands on the current track.
  int32_t first = 0, last = 0;
  RangeTrackSpan(project, &first, &last);
  ForEachObject(project, [&](SampleInfo*, int track, PlayListEntry* o) {
    // The earlier of the two ends counts, so an object whose effective end lies before its nominal
    // one is not taken by the stretch behind it.
    const int64_t end = std::min(o->ple_EndZeit, o->ple_EffEndZeit);
    bool take = false;
    if (all) {
      take = true;
    } else if (r.ri_Left == r.ri_Right) {
      // An empty range is a single position and ignores the track span. An object at 100..200 is
      // taken at 100 but not at 200.
      take = o->ple_StartZeit <= r.ri_Left && r.ri_Left < end;
    } else {
      // The right edge is inclusive for starts: with a range of 100..200, an object starting at
      // 200 is taken, while one ending at 100 is not.
      take = track >= first && track <= last && o->ple_StartZeit <= r.ri_Right && end > r.ri_Left;
    }
    if (take) o->ple_Flags |= kObjFlagSelected;
  });
  SyncObjectSelectionMarks(project);
  NotifyObjectChanged(project, nullptr, 21);
}

// Unlike SelectObjectsInRange this leaves the fades out of the test and sends no notification. An
// object at 100..300 with fades 20 and 30 counts as 120..270, so a region ending at 120 misses it
// and one ending at 121 takes it. With draw 0 only the flags change and the marks are not
// synchronised.
void SelectObjectsInRegion(ProjektInfo* project, int64_t left, int64_t right, int32_t firstTrack,
                           int32_t lastTrack, int draw) {
  if (!IsArrangement(project)) return;
  DeselectObjectsAllTracks(project, kNever, kAll, 0);
  ForEachObject(project, [&](SampleInfo*, int track, PlayListEntry* o) {
    bool take = false;
    if (left == right) {
      // Both comparisons are strict, so a position exactly on an object's start or end does not
      // take it.
      take = o->ple_StartZeit < left && left < o->ple_EndZeit;
    } else {
      take = track >= firstTrack && track <= lastTrack && o->ple_StartZeit + o->ple_FadeIn < right &&
             o->ple_EndZeit - o->ple_FadeOut > left;
    }
    if (take) o->ple_Flags |= kObjFlagSelected;
  });
  if (draw) SyncObjectSelectionMarks(project);
}

// ---- commands ---------------------------------------------------------------------

int DeleteSelectedObjects(ProjektInfo* project, int code) {
  if (!IsArrangement(project)) return 0;
  // The neighbour of the first selected object is noted before the walk, while the list still
  // links the two; it becomes the new selection afterwards.
  PlayListEntry* first = nullptr;
  PlayListEntry* following = nullptr;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (first == nullptr && Selected(o)) {
      first = o;
      following = ListNextAs(o);
    }
  });
  // Without a selection there is nothing to delete, and keeping only the
  // selection would empty the arrangement without a step to undo it.
  if (first == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  ApplyObjectOperationAllTracks(project, r.ri_Left, r.ri_Right, code);
  // The walk may have removed the neighbour too, so it is looked up in the arrangement before
  // anything reads it.
  if (following != nullptr && IsObjectInArrangement(project, following)) {
    SelectObject(project, following, 1, 1);
  } else {
    const ArrangementEditHooks& h = GetArrangementEditHooks();
    // Reached only when there is no neighbour to select. The linked video is closed when the
    // playsVideo hook is absent or answers no.
    if (!(h.playsVideo && h.playsVideo(project)) && h.closeLinkedVideo) h.closeLinkedVideo(project);
  }
  return Finish(step, project, false, kStepDeleteObjects, 15);
}

// The null test stands here because the range is read before ApplySelectionCommand makes its own
// check.
int LockSelectedObjects(ProjektInfo* project, bool lock) {
  if (project == nullptr) return 0;
  return ApplySelectionCommand(project, project->pi_RangeInfo.ri_Left, lock ? objop::kLock : objop::kUnlock,
                               lock ? kStepSetObjects : kStepReleaseObjects, 15);
}

int DuplicateSelectedObjects(ProjektInfo* project, int behind, int undo) {
  if (!IsArrangement(project)) return 0;
  // Nothing selected (duplicates of duplicates are not copied again):
  // nothing to copy, no step.
  bool any = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    any = any || (Selected(o) && !(o->ple_State & kObjStateDuplicate));
  });
  if (!any) return 0;
  int64_t delta = 0;
  int64_t end = 0;
  // Copies are shifted by the length of the whole selection. Objects spanning 1000..3000 give
  // delta 2000, so the copies cover 3000..5000 and keep their distances to each other.
  if (behind) {
    int64_t start = kAll;
    end = kNever;
    ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
      if (!Selected(o)) return;
      start = std::min(start, o->ple_StartZeit);
      end = std::max(end, o->ple_EndZeit);
    });
    if (start == kAll) return 0;
    if (const auto& snap = GetArrangementEditHooks().snapPosition) {
      start = snap(project, start, false);
      end = snap(project, end, false);
      // Snapping can bring both edges of a short selection to one position, so the end is snapped
      // once more with the flag set. If it still does not lie behind the start, delta stays 0 and
      // the copies lie on the originals.
      if (end <= start) end = snap(project, end, true);
    }
    if (end > start) delta = end - start;
  }
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  ApplyObjectOperationAllTracks(project, 0, delta, objop::kDuplicate);
  const bool failed = ObjectOperationFailed();
  // The duplicate mark only keeps one walk from copying its own copies;
  // the next duplicate command may copy them.
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) { o->ple_State &= ~kObjStateDuplicate; });
  if (failed) return Finish(step, project, true, kStepDuplicateObjects, 15);
  // No position is given, so only the touched objects form new groups.
  RenumberSplitGroups(project, -1);
  SyncObjectSelectionMarks(project);
  if (behind) {
    int64_t last = 0;
    ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) { last = std::max(last, o->ple_EndZeit); });
    // The project only grows here; a shorter content does not shrink it.
    if (last > project->pi_Length) project->pi_Length = last;
  }
  int32_t key = 0;
  if (undo) {
    const int64_t now = ArrangementEditNow();
    // A clock behind the last duplicate (another clock took over) is no
    // sign of a quick repeat.
    key = gLastDuplicate != kNever && now >= gLastDuplicate && now - gLastDuplicate < 2000 ? 6 : 250;
    // Each recorded duplicate restarts the interval, so a long row of repeats keeps key 6 as long
    // as each follows the one before within 2000.
    gLastDuplicate = now;
  }
  project->pi_ChangeCount += 1;
  RedrawArrangement(project);
  int result = 1;
  if (undo) {
    result = step.Commit(kStepDuplicateObjects, key) ? 1 : 0;
  } else {
    step.Discard();
  }
  // end + delta is the end of the copies, 5000 in the example of 1000..3000.
  if (behind && GetArrangementEditHooks().centreOn) GetArrangementEditHooks().centreOn(project, end + delta);
  NotifyObjectChanged(project, nullptr, 15);
  return result;
}

// Equal left and right make one cut, otherwise there is one at each edge. SelectObjectsInRange
// reads the project's own range, so left and right are expected to match it, as they do when
// RunObjectCommand calls.
int SplitObjectsCommand(ProjektInfo* project, int64_t left, int64_t right, int undo, int preset4) {
  if (!IsArrangement(project)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  const int code = preset4 ? objop::kSplitPreset4 : objop::kSplit;
  bool failed = false;
  if (left != right) SelectObjectsInRange(project, 0);
  ApplyObjectOperationAllTracks(project, left, 1, code);
  failed = ObjectOperationFailed();
  if (left != right && !failed) {
    // The pieces right of the first cut form their groups before the
    // selection walk clears what the cut touched.
    RenumberSplitGroups(project, left);
    // The first cut and the renumbering have changed both objects and selection, so the objects
    // for the second cut are chosen afresh.
    SelectObjectsInRange(project, 0);
    ApplyObjectOperationAllTracks(project, right, 1, code);
    failed = ObjectOperationFailed();
    const RangeInfo& r = project->pi_RangeInfo;
    // The region test leaves out the piece that begins exactly at right, which
    // SelectObjectsInRange would take. What stays selected is the part between the cuts.
    SelectObjectsInRegion(project, left, right, r.ri_StartChannel, r.ri_EndChannel, 1);
    NotifyObjectChanged(project, nullptr, 14);
  }
  if (failed) return Finish(step, project, true, kStepSplitObjects, 0);
  // Uncut members of a group that start at or behind the last cut go with the right-hand pieces.
  // For a single cut, right is that cut.
  RenumberSplitGroups(project, right);
  // Without undo the change still counts and is drawn, but the step is dropped and the result is 1
  // all the same.
  if (!undo) {
    project->pi_ChangeCount += 1;
    RedrawArrangement(project);
    step.Discard();
    return 1;
  }
  return Finish(step, project, false, kStepSplitObjects, 0);
}

int JoinSplitObjects(ProjektInfo* project, int queryOnly) {
  if (!IsArrangement(project)) return 0;
  // The largest number of selected objects on any one track. If it is 1, a selected piece may join
  // the unselected one before it; from 2 on, both pieces must be selected.
  int most = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    int n = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && Selected(o)) ++n;
    }
    most = std::max(most, n);
  }
  // With nothing to join no frame is begun: beginning one would take a
  // changed selection into the history and drop its redo part.
  if (!queryOnly && JoinSplitObjects(project, 1) == 0) return 0;
  ArrangementEditStep step;
  if (!queryOnly && !step.Begin(project)) return 0;
  bool joined = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    PlayListEntry* r = nullptr;
    for (PlayListEntry* s = ListFirstAs<PlayListEntry>(&t->si_Objects); s;) {
      PlayListEntry* next = ListNextAs(s);
      if (s->ple_Kind != kEntryObject) {
        s = next;
        continue;
      }
      // Two pieces join only where they still play one stretch of the
      // source: same wave project, touching, and aligned to it.
      const bool join = r != nullptr && Selected(s) && (Selected(r) || most == 1) && r->ple_PI == s->ple_PI &&
                        s->ple_StartZeit <= r->ple_EndZeit &&
                        s->ple_StartZeit - s->ple_SourceOffset == r->ple_StartZeit - r->ple_SourceOffset;
      // Start minus source offset is where the source would begin on the time line. Pieces at 1000
      // with offset 0 and at 1500 with offset 500 both give 1000 and match; had the second been
      // moved to 1400, it would give 900 and stay apart. A piece that does not join becomes the
      // left partner for the next one.
      if (!join) {
        r = s;
        s = next;
        continue;
      }
      // The query stops ahead of the gain question, so asking whether a join is possible opens no
      // dialog.
      if (queryOnly) return 1;
      if (r->ple_Gain != s->ple_Gain) {
        const std::string q = ResString(kJoinGainQuestionId, kJoinGainQuestion);
        if (!TwoReqTexts(q.c_str(), "Continue", "Cancel", nullptr, 0)) {
          // Cancel also takes back the joins made earlier in this run, so the command works wholly
          // or not at all.
          if (joined) {
            step.Fail(nullptr);
            RedrawArrangement(project);
          }
          return 0;
        }
      }
      // The left piece takes over everything that describes the right one's ending and keeps its
      // own start, source offset and gain.
      r->ple_SourceEnd = s->ple_SourceEnd;
      r->ple_FadeOut = s->ple_FadeOut;
      r->ple_EndZeit = s->ple_EndZeit;
      r->ple_EffEndZeit = s->ple_EffEndZeit;
      r->ple_FadeOutLen = s->ple_FadeOutLen;
      // Pieces that overlapped give a joined object shorter than their
      // sum: its fades are held to it as every cut holds them.
      const int64_t length = r->ple_EndZeit - r->ple_StartZeit;
      r->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(r->ple_FadeIn, length));
      r->ple_FadeOut = static_cast<int32_t>(std::min<int64_t>(r->ple_FadeOut, length - r->ple_FadeIn));
      r->ple_Flags |= kObjFlagSelected;
      r->ple_Changed = 1;
      UpdateObjectDerivedPositions(r, 0x33, 0x20000);
      // Comes after the last read of s. r stays the left partner, so the next piece is compared
      // with the lengthened object and three pieces in a row become one.
      DeleteVipObject(project, t, s);
      joined = true;
      s = next;
    }
  }
  if (queryOnly) return 0;
  if (!joined) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    UpdateTrackObjectFades(project, t);
  }
  return Finish(step, project, false, kStepUndoObjectSplit, 15);
}

int MuteSelectedObjects(ProjektInfo* project, int mode) {
  if (!IsArrangement(project)) return 0;
  int selected = 0;
  int muted = 0;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (!Selected(o)) return;
    ++selected;
    if ((o->ple_Flags & kObjFlagMuted) == kObjFlagMuted) ++muted;
  });
  // With three objects selected, two of them muted give 2, three give 1 and none gives 0. An empty
  // selection gives 0 as well.
  const int state = muted == 0 ? 0 : (muted == selected ? 1 : 2);
  if (mode != 0 && mode != 1) return state;
  bool any = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (!Selected(o)) return;
    const uint32_t bits = o->ple_Flags & kObjFlagMuted;
    // An object with only some of the mute bits counts as not muted, yet either mode still has
    // something to change on it.
    if (mode == 1 ? bits != kObjFlagMuted : bits != 0) any = true;
  });
  if (!any) return state;  // nothing to change: no frame, the history stays
  ArrangementEditStep step;
  if (!step.Begin(project)) return state;
  bool changed = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (!Selected(o)) return;
    const uint32_t before = o->ple_Flags;
    if (mode == 1) {
      o->ple_Flags |= kObjFlagMuted;
    } else {
      o->ple_Flags &= ~kObjFlagMuted;
    }
    if (o->ple_Flags != before) {
      o->ple_Changed = 1;
      changed = true;
    }
  });
  if (!changed) {
    step.Discard();
    return state;
  }
  // A mute is a change of the arrangement: it is saved and undone like one.
  Finish(step, project, false, kStepObjectVolume, 0);
  // The result is the state before the change, not a sign of success.
  return state;
}

int ChooseObjectColour(ProjektInfo* project, bool foreground) {
  if (!IsArrangement(project)) return 0;
  const auto& choose = GetArrangementEditHooks().chooseColour;
  if (!choose) return 0;
  // The dialog starts from the colour of the first selected object in track order, or from 0 if
  // none is selected.
  uint32_t initial = 0;
  bool found = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (found || !Selected(o)) return;
    initial = foreground ? o->ple_Colour1 : o->ple_Colour;
    found = true;
  });
  uint32_t colour = initial;
  if (!choose(project, initial, &colour)) return 0;
  return ApplySelectionCommand(project, colour, foreground ? objop::kForegroundColour : objop::kBackgroundColour,
                               foreground ? kStepForegroundColour : kStepBackgroundColour, 15);
}

int SetHotspot(ProjektInfo* project, int clear) {
  if (!IsArrangement(project)) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  // Setting a hotspot needs a single position, so a range with length is refused. Clearing ignores
  // the range and passes -1.
  if (!clear && r.ri_Left != r.ri_Right) return 0;
  return ApplySelectionCommand(project, clear ? -1 : r.ri_Left, objop::kHotspot, kStepSetHotspot, 15);
}

int TrimObjects(ProjektInfo* project) {
  if (project == nullptr) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) {
    ShowNeedsRangeMessage();
    return 0;
  }
  if (!IsArrangement(project)) return 0;
  // A range marked from right to left trims the same.
  const int64_t left = std::min(r.ri_Left, r.ri_Right);
  const int64_t right = std::max(r.ri_Left, r.ri_Right);
  bool any = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    // Only objects that cover the whole range are trimmed. For 200..400, an object at 100..500
    // qualifies and one at 300..500 stays as it is.
    any = any || (Selected(o) && o->ple_StartZeit <= left && o->ple_EndZeit >= right);
  });
  if (!any) return 0;  // nothing to trim: no frame, the history stays
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  bool trimmed = false;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (Selected(o) && o->ple_StartZeit <= left && o->ple_EndZeit >= right) {
      TrimToRange(o, left, right);
      trimmed = true;
    }
  });
  if (!trimmed) {
    step.Discard();
    return 0;
  }
  // A trimmed start may have passed objects that start before the range.
  SortAllTrackObjects(project, 0);
  // The fades are updated only after sorting, when each track's list is in its final order.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    UpdateTrackObjectFades(project, t);
  }
  return Finish(step, project, false, kStepTrimObjects, 15);
}

// Unlike the plain selection functions this one records an undo step.
int InvertObjectSelection(ProjektInfo* project) {
  return ApplySelectionCommand(project, 0, objop::kInvertSelection, kStepSwitchSelection, 21);
}

int GroupSelectedObjects(ProjektInfo* project) {
  if (!IsArrangement(project)) return 0;
  // The number is fetched before the step begins, so running out of numbers leaves the history
  // untouched.
  const uint16_t n = GetUnusedGroupId();
  if (n == 0) {
    // Group 0 means no group: the selection would silently lose its groups.
    ShowMessageText(kNoGroupNumberText, 0x10);
    return 0;
  }
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  ApplyObjectOperationAllTracks(project, n, 0, objop::kGroup);
  NotifyProjektActivated(project, 15);
  // Kind 0 keeps Finish from sending a second notification after the one above.
  return Finish(step, project, false, kStepGroupObjects, 0);
}

int UngroupSelectedObjects(ProjektInfo* project) {
  if (!IsArrangement(project)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  ApplyObjectOperationAllTracks(project, 0, 0, objop::kUngroup);
  NotifyProjektActivated(project, 15);
  return Finish(step, project, false, kStepDissolveGroup, 15);
}

// Group, saved group and the extension's saved group form a small stack. With group 7 and saved
// group 3, dissolving gives group 0, saved 7 and extension 3; restoring brings back 7 and 3.
int ToggleObjectGroup(ProjektInfo* project, PlayListEntry* object, int restore) {
  if (!IsArrangement(project) || object == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  if (restore) {
    object->ple_Group = object->ple_SavedGroup;
    const ObjectExtension* ext = object->ple_Ext;
    // Without an extension there is no deeper number, so the saved group becomes 0.
    object->ple_SavedGroup = ext != nullptr ? ext->oe_SavedGroup : 0;
  } else {
    ObjectExtension* ext = GetObjectExtension(object, 1);
    // The extension is obtained before any group field changes, because the old saved number would
    // have no place to go without it.
    if (ext == nullptr) return Finish(step, project, true, kStepDissolveGroup, 0);
    ext->oe_SavedGroup = object->ple_SavedGroup;
    object->ple_SavedGroup = object->ple_Group;
    object->ple_Group = 0;
    object->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
  }
  object->ple_Changed = 1;
  return Finish(step, project, false, kStepDissolveGroup, 15);
}

int RunObjectCommand(ProjektInfo* project, int commandId) {
  if (project == nullptr) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  switch (commandId) {
    case kCmdDeleteObjects: return DeleteSelectedObjects(project, objop::kDeleteSelected);
    case kCmdExtractObjects: return DeleteSelectedObjects(project, objop::kDeleteUnselected);
    case kCmdDuplicateObjects: return DuplicateSelectedObjects(project, 0, 1);
    case kCmdDuplicateBehind: return DuplicateSelectedObjects(project, 1, 1);
    case kCmdSplitObjects: return SplitObjectsCommand(project, r.ri_Left, r.ri_Right, 1, 0);
    case kCmdSplitObjectsCut: return SplitObjectsCommand(project, r.ri_Left, r.ri_Right, 1, 1);
    case kCmdJoinObjects: return JoinSplitObjects(project, 0);
    case kCmdLockObjects: return LockSelectedObjects(project, true);
    case kCmdReleaseObjects: return LockSelectedObjects(project, false);
    case kCmdMuteObjects: {
      // Mode 2 only asks. If all selected objects are muted they are cleared; if none or only some
      // are, all get muted. The result is 1 even when nothing was selected.
      const int state = MuteSelectedObjects(project, 2);
      MuteSelectedObjects(project, state == 1 ? 0 : 1);
      return 1;
    }
    case kCmdObjectBackground: return ChooseObjectColour(project, false);
    case kCmdObjectForeground: return ChooseObjectColour(project, true);
    case kCmdHotspot: return SetHotspot(project, 0);
    case kCmdClearHotspot: return SetHotspot(project, 1);
    case kCmdTrimObjects: return TrimObjects(project);
    case kCmdSelectObjects: SelectObjectsInRange(project, 0); return 1;
    case kCmdSelectAllObjects: SelectObjectsInRange(project, 1); return 1;
    case kCmdInvertSelection: return InvertObjectSelection(project);
    case kCmdGroupObjects: return GroupSelectedObjects(project);
    case kCmdUngroupObjects: return UngroupSelectedObjects(project);
    default: return 0;
  }
}

}  // namespace rx
