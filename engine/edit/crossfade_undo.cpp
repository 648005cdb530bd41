#include "engine/edit/crossfade_undo.h"

namespace rx {

bool CrossFadeEditUndo::Begin(ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return false;
  return step_.Begin(arrangement);
}

bool CrossFadeEditUndo::Keep() {
  if (!step_.Active()) return false;
  return step_.Commit(kCrossFadeEditorStep);
}

int CrossFadeEditUndo::Cancel() {
  if (!step_.Active()) return 0;
  return step_.Fail(nullptr);
}

}  // namespace rx
