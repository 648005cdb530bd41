#pragma once
// The undo step every edit of a wave project takes before it changes
// samples, and the way back after a failure half way. User-interface thread.
//
//   RangeEditStep step;
//   if (!step.Take(p, left, right, left, right, kUndoStepEffect, 30)) return 0;  // cancelled
//   ... change the samples ...
//   if (failed) { step.RollBack(); report; return 0; }
//   step.Keep();
//
// With undo switched off for the operation the step still makes a private
// copy, which restores the project after a failure and is closed when the
// step ends. Without an installed history (window-less runs) there is no
// copy and RollBack cannot restore (it answers 0).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/services/import_waveundo.h"

namespace rx {

class OverviewSourceChange;

inline constexpr const char* kNoRangeCopyText =
    "There is no room to keep a copy of the range for a failure. Nothing was changed.";

class RangeEditStep {
 public:
  RangeEditStep();
  ~RangeEditStep();
  RangeEditStep(const RangeEditStep&) = delete;
  RangeEditStep& operator=(const RangeEditStep&) = delete;

  // Takes the step over [start, end) whose material lies at [newStart,
  // newEnd) after the edit. false when the user cancelled (ProcessRunFlag
  // 0), or when no copy at all could be made (told to the user): the edit
  // must end without a change. ProcessRunFlag is 1 after a
  // true answer.
  [[nodiscard]] bool Take(ProjektInfo* project, int64_t start, int64_t end, int64_t newStart,
                          int64_t newEnd, int kind, int functionId, uint32_t copyOption = 0);
  // Puts back what the project held when the step was taken and takes the
  // step off the history. For kinds 2 and 4 the project must be in the
  // state the whole edit would leave (the edits that move samples restore
  // partial moves themselves first). 1 restored, 0 without a copy or when
  // the restore failed too; a listed step whose apply failed but left the
  // project as the edit made it stays in the history, for a later Undo.
  int RollBack();
  // The edit is done: a listed step stays in the history, a private copy is
  // closed, and the upper overview level follows the first over the span
  // the edit changed.
  void Keep();
  // Forgets the step without applying it (the edit put the project back
  // itself, or never changed it): off the history, the copy closed.
  void Discard() { Release(); }
  // The edit failed and `putBack` could not put the project back: the
  // history keeps the step (its copy, or without one a step of `kind` for
  // `project`), whose Undo runs `putBack` again. True when it did; the
  // step is then the history's. False without a history or room for it.
  [[nodiscard]] bool KeepPutBack(ProjektInfo* project, int kind, std::function<bool()> putBack);

  [[nodiscard]] ProjektInfo* Copy() const { return copy_; }
  [[nodiscard]] bool IsPrivate() const { return private_; }

 private:
  void Release();
  ProjektInfo* project_ = nullptr;
  int64_t from_ = 0, to_ = 0;  // the frames whose overview the edit may have changed
  bool toEnd_ = false;
  ProjektInfo* copy_ = nullptr;
  bool private_ = false;
  // From the step until the edit is done: a build of the overview in the
  // background that overlaps the edit may have read values of before and
  // written them after the edit's own entries, so it is built once more.
  std::unique_ptr<OverviewSourceChange> change_;
};

}  // namespace rx
