#pragma once
// The undo frame of one round of the crossfade editor: every change the
// editor makes is applied to the objects at once (and heard), so the state
// at its opening is held; OK leaves one ordinary undo step for the whole
// edit, Cancel gives the arrangement back as it was when the editor
// opened. The frame touches only the snapshot it made itself: the steps
// before it stay as they were.
//
// User-interface thread.
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"

namespace rx {

inline constexpr ArrStepText kCrossFadeEditorStep{580, "UseCross-fade editor"};

class CrossFadeEditUndo {
 public:
  // Holds the state before the editor's changes; false when no snapshot
  // could be made (the editor must not open).
  [[nodiscard]] bool Begin(ProjektInfo* arrangement);
  // OK: the edit becomes one undo step. False when none could be taken
  // (the arrangement is then back as at Begin).
  bool Keep();
  // Cancel: the arrangement as at Begin, no step taken, and no snapshot
  // left that Begin made for an arrangement without history. 1 when it is.
  int Cancel();
  [[nodiscard]] bool Active() const { return step_.Active(); }

 private:
  ArrangementEditStep step_;
  ProjektInfo* arrangement_ = nullptr;
  int32_t stepsBefore_ = 0;
};

}  // namespace rx
