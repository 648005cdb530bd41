#include "engine/edit/crossfade_undo.h"

#include "engine/core/lists.h"
#include "engine/project/projects.h"

namespace rx {

bool CrossFadeEditUndo::Begin(ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return false;
  arrangement_ = arrangement;
  stepsBefore_ = arrangement->pi_UndoCount;
  return step_.Begin(arrangement);
}

bool CrossFadeEditUndo::Keep() {
  if (!step_.Active()) return false;
  return step_.Commit(kCrossFadeEditorStep);
}

int CrossFadeEditUndo::Cancel() {
  if (!step_.Active()) return 0;
  const int back = step_.Fail(nullptr);
  // The state before the first edit was held for this frame only: a
  // cancelled edit leaves the history as it found it.
  if (back == 1 && stepsBefore_ == 0) {
    while (arrangement_->pi_UndoCount > 0) {
      DeleteUndoProjekt(ListFirstAs<ProjektInfo>(&arrangement_->pi_UndoList), arrangement_, 0);
    }
    arrangement_->pi_UndoPosition = 0;
  }
  return back;
}

}  // namespace rx
