#pragma once
// The undo step of a destructive edit of a wave project in the shell's
// history of wave projects: the shell installs the handler that copies the
// range of every track into a hidden undo project. User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

// Kinds of step: how the step is applied.
inline constexpr int kUndoStepEffect = 1;  // the range is exchanged (its length may change)
inline constexpr int kUndoStepErase = 2;   // undo puts the erased samples back in
inline constexpr int kUndoStepInsert = 4;  // undo takes the inserted samples out

// Request bit: make the copy even when undo is off for the operation, and
// keep it off the project's history; the caller owns the copy and closes it
// (CloseRangeUndoCopy). An edit uses it to restore the project after a
// failure half way when the user keeps no undo steps.
inline constexpr uint32_t kUndoPrivateCopy = 0x1;

struct WaveRangeUndoRequest {
  ProjektInfo* project = nullptr;
  int64_t start = 0, end = 0;        // the range before the edit (frames)
  int64_t newStart = 0, newEnd = 0;  // where the edited material lies after it
  int kind = kUndoStepEffect;
  int functionId = 0;                // the undo switch of the operation
  uint32_t copyOption = 0;           // passed on to the sample copy
  uint32_t flags = 0;                // kUndoPrivateCopy
  // Answer: the temporary folder lacked room for the copy and the user chose
  // to edit without it ("Continue"), so the edit goes on with no copy at all.
  mutable bool goOnWithoutCopy = false;
};

// The undo project, or null when no step was taken. ProcessRunFlag tells the
// caller whether to go on: 0 when the user cancelled or aborted the copy.
using WaveRangeUndoHandler = std::function<ProjektInfo*(const WaveRangeUndoRequest&)>;
void SetWaveRangeUndoHandler(WaveRangeUndoHandler handler);
[[nodiscard]] bool HasWaveRangeUndoHandler();

// Sets ProcessRunFlag to 1 and asks the installed history for the step.
// Where no history is installed (window-less runs) there is nothing to
// record: null, and the edit goes on.
ProjektInfo* CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t end,
                                       int64_t newStart, int64_t newEnd, int kind,
                                       int functionId, uint32_t copyOption);
ProjektInfo* CreateUndoProjektForRange(const WaveRangeUndoRequest& request);
// The same-length form of the format commands: 1 to go on with the edit, 0
// when the user cancelled the undo step.
int CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t length, int functionId);

}  // namespace rx
