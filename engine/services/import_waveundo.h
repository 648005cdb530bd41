#pragma once
// The undo step of a destructive edit of a wave project in the shell's
// history of wave projects: the shell installs the handler that copies the
// range of every track into a hidden undo project.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

using WaveRangeUndoHandler =
    std::function<int(ProjektInfo* project, int64_t start, int64_t length, int textId)>;
void SetWaveRangeUndoHandler(WaveRangeUndoHandler handler);
// 1 to go on with the edit, 0 when the user cancelled the undo step. Where
// no history is installed (window-less runs) there is nothing to record and
// the edit goes on.
int CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t length, int textId);

}  // namespace rx
