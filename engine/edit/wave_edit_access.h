#pragma once
// What the edit commands ask of the document before they change a wave
// project: whether it may be changed, and its files open for writing.
// User-interface thread. No Qt here: the engine's edits call these.
#include "engine/core/records.h"

namespace rx {

inline constexpr int kMsgReadOnlyProject = 21369;
inline constexpr int kMsgOnlyWaveProjects = 21254;
inline constexpr int kReopenForWriting = 2;

// TRUE for a wave project whose data is not held read-only (or whose mark
// the user may lift) and, with flag
// 1, for an arrangement in virtual wave editing; otherwise FALSE after the
// message 21369 (a read-only wave project) or 21254 (any other project).
[[nodiscard]] int CheckWaveEditAllowed(ProjektInfo* project, int flag);
// The message 21369 a change to a read-only wave project is refused with.
void ShowReadOnlyProjectMessage();
// Reopens every track file of a wave project in the mode (2 for writing);
// FALSE when one could not be opened.
[[nodiscard]] int ReopenProjektFiles(ProjektInfo* project, int mode, int unused);

}  // namespace rx
