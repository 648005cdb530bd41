#pragma once
// The undo frame every edit command of an arrangement runs in. Arrangements
// record their snapshot after the change (wave projects take theirs before);
// a command that fails half way goes back to the newest snapshot, which is
// the state before it, and leaves no step. User-interface thread only.
//
//   ArrangementEditStep step;
//   if (!step.Begin(arrangement)) return 0;          // no way back: refused, told
//   ... change objects and tracks ...
//   if (failed) { step.Fail(kTroubleText); return 0; }  // state before, no step
//   RaiseChangeCount(arrangement);
//   step.Commit({kStepSplitObjects, "Split objects"});
//
// Begin makes sure the arrangement has a snapshot of its state before its
// first edit, and that the snapshot it stands at holds the state right
// before this command (a selection or another change that took no step
// since is taken into it in place, without a new step). With undo of arrangements switched off (or for a project that
// keeps no undo at all) one snapshot is still kept for the run: each Commit
// replaces it, so a later failure still finds the state before the command.
// A step that is neither committed nor failed changed nothing (Discard).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/records.h"

namespace rx {

// The text of an undo step: a string-table id, and the text shown when the
// table has none. Steps merge (below) only when their ids are equal.
struct ArrStepText {
  int id = 0;
  const char* text = nullptr;
};

// Merge keys and flags for Commit, as CreateUndoProjekt takes them: a
// positive key equal to the previous step's replaces that step; with
// kArrMergeWithin20s only when the previous step had the same text and the
// same second key and was taken less than 20000 ms earlier.
inline constexpr uint32_t kArrMergeWithin20s = 0x2;
inline constexpr int64_t kArrMergeWindowMs = 20000;

class ArrangementEditStep {
 public:
  ArrangementEditStep() = default;
  ~ArrangementEditStep();
  ArrangementEditStep(const ArrangementEditStep&) = delete;
  ArrangementEditStep& operator=(const ArrangementEditStep&) = delete;

  // Starts the frame. false when no snapshot of the state before could be
  // made (the pool ran out; reported): the command must end unchanged.
  [[nodiscard]] bool Begin(ProjektInfo* arrangement);
  // Begin for a command that changes markers and may be left with Cancel.
  // Begin itself takes markers and ranges changed since the standing
  // snapshot (they take no step of their own) into it, so that Fail puts
  // back exactly the markers the command found.
  [[nodiscard]] bool BeginWithMarkers(ProjektInfo* arrangement);
  // Something besides the arrangement's objects and tracks that the command
  // changed and must put back on failure (a wave project's range step, a
  // file moved); run newest first before the snapshot is re-applied.
  void OnRollBack(std::function<void()> undo);
  // A wave whose tempo record (its file tempo) the command changes: the
  // snapshot before keeps the record as it is now, the step's snapshot the
  // record the command leaves, so that undo, redo and a failure put it
  // back. Call after Begin.
  void KeepFileTempo(ProjektInfo* wave);
  // Records the snapshot after the change under the step's text. false when
  // the snapshot could not be made: the arrangement then went back to the
  // state before (as Fail, with the pool's report) and took no step.
  bool Commit(ArrStepText text, int32_t mergeKey = 0, uint32_t flags = 0, int32_t key2 = 0);
  // The command failed half way: the roll-back actions run, the newest
  // snapshot is applied again, no step is taken; `message` (when given) is
  // shown. 1 when the arrangement is back in the state before.
  int Fail(const char* message);
  // The command changed nothing after all.
  void Discard();

  [[nodiscard]] bool Active() const { return project_ != nullptr; }
  [[nodiscard]] ProjektInfo* Project() const { return project_; }

 private:
  int RollBack();
  void Let();  // the frame closes: the project's snapshot takes the view again
  ProjektInfo* project_ = nullptr;
  bool keepOne_ = false;  // undo off: one snapshot kept for the run
  std::vector<std::function<void()>> rollbacks_;
  void LetFileTempoOfStanding();  // a step that took none: the snapshot before keeps no more waves
  std::vector<ProjektInfo*> fileTempoWaves_;
  std::vector<ProjektInfo*> addedToStanding_;
};

// Takes a snapshot after a change outside a frame (a command whose every
// part cannot fail): the same as Begin + Commit. false when none was made.
bool RecordArrangementStep(ProjektInfo* arrangement, ArrStepText text, int32_t mergeKey = 0,
                           uint32_t flags = 0, int32_t key2 = 0);

// The newest step, `step` (as GetUndoSnapshotAt(arrangement, 0) gave it
// when it was taken), goes again without anything applied: for a gesture
// that took its step and then put the state back itself (a button pressed
// and dragged away to be dropped). The arrangement then stands at the step
// before, which a change left since is taken into by the next command's
// Begin. false, and nothing changed, when `step` is no longer the newest,
// a step was undone since, or no step before it is left.
bool WithdrawArrangementStep(ProjektInfo* arrangement, const ProjektInfo* step);

// For a command whose step another function takes after the change (a
// marker setter's own snapshot): makes sure the history holds the state
// before, as Begin does, so that Undo reaches it even in a fresh history;
// takes no step. true for other kinds of project; false when no snapshot
// could be made (reported): the command must end unchanged.
[[nodiscard]] bool HoldStateBefore(ProjektInfo* project);

// The milliseconds of the edit commands' timing (step merging, the
// duplicate command's 2000 ms rule). Tests install their own clock; null
// restores the system timer. The undo snapshots' merge clock follows.
int64_t ArrangementEditNow();
void SetArrangementEditClock(int64_t (*clock)());

// The step text shown for a step: the table text of the id, else `text`.
std::string ArrStepTextString(ArrStepText text);

}  // namespace rx
