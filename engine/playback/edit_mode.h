#pragma once
// The edit mode of the program: whether range deletions and pastes move the
// objects behind them (ripple). The ripple settings word (locked objects in
// place) lives with the object edits. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// An edit mode of 16 means: edits never ripple.
inline constexpr int32_t kEditModeNoRipple = 16;
// A single-file arrangement always edits in this mode.
inline constexpr int32_t kEditModeSingleFile = 4;

// The program's edit mode (not the single-file rule); 0 at start.
int32_t GetProgramEditMode();
void SetProgramEditMode(int32_t mode);
// The project's edit mode: 4 for a single-file arrangement, else the
// program's.
[[nodiscard]] int32_t GetEditMode(const ProjektInfo* project);

}  // namespace rx
