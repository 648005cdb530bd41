#pragma once
// Destructive commands on the marked range of a wave project: fade,
// amplitude x 2 and / 2, phase inversion and the first difference. Each
// takes its range undo step before it changes a value and then either
// completes, keeps what it did up to an Escape (one undo away), or, when a
// value or page cannot be written, puts the project back as it was and
// reports it. User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/edit_channel_bits.h"
#include "engine/core/records.h"
#include "engine/edit/range_backup.h"
#include "engine/edit/range_kernels.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/wave_edits_undo.h"

namespace rx {

// Command ids of the document.
inline constexpr int kCmdFadeRange = 32872;
inline constexpr int kCmdAmplitudeDouble = 32869;
inline constexpr int kCmdAmplitudeHalve = 32868;
inline constexpr int kCmdInvertPhase = 32870;
inline constexpr int kCmdInvertPhaseLeft = 33264;
inline constexpr int kCmdInvertPhaseRight = 33265;
inline constexpr int kCmdDifferentiate = 33238;

// The operations' undo switches (functions of the range undo step).
inline constexpr int kUndoFunctionFade = 49;
inline constexpr int kUndoFunctionAmplitude = 50;
inline constexpr int kUndoFunctionInvert = 11;
inline constexpr int kUndoFunctionDifference = 59;
inline constexpr int kUndoFunctionFilter = 60;
inline constexpr int kUndoFunctionDouble = 53;
inline constexpr int kUndoFunctionHalve = 52;
inline constexpr int kUndoFunctionDcOffset = 0;  // the general wave undo switch

// Texts.
inline constexpr int kEffectActionTextId = 592;  // "Effect"
inline constexpr const char* kEffectActionText = "Effect";
inline constexpr const char* kEditReadOnlyText =
    "The project's files cannot be opened for writing. Nothing was changed.";

// Project flag bits the commands read.
inline constexpr uint32_t kPiFilesReadOnly = 0x10;        // pi_Flags, with 0x20
inline constexpr uint32_t kPi2OpenedReadOnly = 0x8000000;

enum class EditOutcome {
  kNothing,  // no project, empty project, no range where one is needed
  kRefused,  // the undo step was cancelled, or no copy of the range could be had
  kDone,
  kStopped,  // Escape: what was done stays, one undo away
  kFailed,   // a value or page could not be written: the project was put back
};

// The frame every range command shares: range undo step, the copy kept for
// a failure, the files opened for writing, and at the end the pages
// written, the change counter raised and the arrangements redrawn.
class RangeEditRun {
 public:
  // changesLength: the edit changes the tracks' sizes, the length and the
  // rate; an Escape puts such a project back, as the partial result would
  // leave them disagreeing.
  RangeEditRun(ProjektInfo* project, int64_t left, int64_t right, bool changesLength = false);
  ~RangeEditRun();
  RangeEditRun(const RangeEditRun&) = delete;
  RangeEditRun& operator=(const RangeEditRun&) = delete;

  // The range undo step over [left, right) whose material lies at
  // [left, newRight) afterwards (none with takeUndo false, as for the source
  // of an arrangement in virtual wave editing), a copy of its own where the
  // step gives none to restore from, files writable. False with the outcome
  // in Outcome() when the edit must not start.
  [[nodiscard]] bool Begin(int64_t newRight, int functionId, bool takeUndo = true);
  // A kernel's result; a failure ends the run.
  void Note(KernelResult result);
  bool GoOn() const;
  // Writes the pages; puts the project back on a failure (or a stop with
  // rollbackOnStop) and reports it. `apply` (length, rate) runs before the
  // pages and the header are written, and is undone with the values when
  // they cannot be; `after` (views) runs only when the result stays.
  template <class Apply, class After>
  EditOutcome Finish(Apply apply, After after) {
    const bool keep = WouldKeep();
    if (keep) apply();
    const EditOutcome o = Settle();
    if (keep && (o == EditOutcome::kDone || o == EditOutcome::kStopped)) after();
    AfterChange(o);
    return o;
  }
  EditOutcome Finish() {
    return Finish([] {}, [] {});
  }
  EditOutcome Outcome() const { return outcome_; }
  // The copy of the range undo step Begin took; null without one.
  [[nodiscard]] ProjektInfo* StepCopy() const { return step_.Copy(); }

 private:
  bool WouldKeep() const;
  // The range holds what the step's copy holds: the edit changed nothing.
  bool StepWouldUndoNothing() const;
  void ForgetStep();
  bool PutBack();
  EditOutcome Settle();
  void AfterChange(EditOutcome o);

  ProjektInfo* project_;
  int64_t left_;
  int64_t right_;
  bool changesLength_;
  bool failed_ = false;
  bool stopped_ = false;
  bool rolledBack_ = false;
  bool unchanged_ = false;  // stopped before any value changed: no step kept
  EditOutcome outcome_ = EditOutcome::kNothing;
  RangeEditStep step_;
  RangeBackup backup_;
  int32_t abortAllowedBefore_ = 0;
  bool begun_ = false;
};

// The status-bar text of a range command of the document (fade, amplitude,
// phase, sample count, filter, zero crossings); null for other ids.
const char* RangeCommandStatusText(int commandId);

// The marked range in frames; an empty range gives the whole project.
void MarkedRangeOrAll(const ProjektInfo* project, int64_t* left, int64_t* right);
// si_SkipChannels bits of the project's channel restriction.
uint32_t ChannelRestrictionSkip(const ProjektInfo* project);

// Fades the marked range (or the whole project) with the fade parameters
// the fade dialog leaves (its step first, when one is installed: anything
// but OK changes nothing). An arrangement in virtual wave editing has its
// range rendered into a wave project, which is faded; the arrangement
// takes an undo snapshot.
EditOutcome FadeRange(ProjektInfo* project);
// The fade dialog, installed by the shell: true for OK, having stored its
// levels and set the fade parameters. Without one the current parameters
// are taken.
using FadeDialogStep = std::function<bool(ProjektInfo* project)>;
FadeDialogStep SetFadeDialogStep(FadeDialogStep step);
// shift +1 doubles, -1 halves the amplitude.
EditOutcome ScaleRangeAmplitude(ProjektInfo* project, int shift);
// Phase selection: 1 left, 2 right, 3 both. Virtual wave editing as the fade.
EditOutcome InvertPhaseRange(ProjektInfo* project, int channels);
// Marked range only; without one the range message is shown.
EditOutcome DifferentiateRange(ProjektInfo* project);

}  // namespace rx
