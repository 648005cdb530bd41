#include "shell/document/popup_commands.h"

#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/undo.h"
#include "shell/services/project_view.h"
#include "shell/services/wave_undo.h"

namespace rx {

namespace {
int g_kind = kPopupNone;
}  // namespace

int PopupCommandKind() { return g_kind; }
void SetPopupCommandKind(int kind) { g_kind = kind; }

int RunPopupCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr || id < kPopupCommandFirst || id > kPopupCommandLast) return 0;
  const int j = static_cast<int>(id - kPopupCommandFirst);
  if (g_kind != kPopupUndoList && g_kind != kPopupRedoList) return 0;
  const bool redo = g_kind == kPopupRedoList;
  if (p->pi_Kind == kProjektVirtual) {
    // An undo item of snapshot i stands at command 34601 + i, a redo item
    // of snapshot i at 34600 + i: the position becomes j either way.
    if (j < 0 || j >= p->pi_UndoCount) return 0;
    p->pi_UndoPosition = j;
    if (ApplyUndoSnapshot(p, redo ? 1 : 0)) (void)RefreshProjectWindow(p, 0);
    else RedrawArrangement(p);
    return 1;
  }
  if (p->pi_Kind != kProjektWave || j >= p->pi_WaveUndoCount) return 0;
  for (int i = 0; i <= j; ++i) {
    const int ok = redo ? RedoRangeStep(p) : UndoRangeStep(p);
    if (!ok) break;
  }
  RedrawArrangement(p);
  return 1;
}

}  // namespace rx
