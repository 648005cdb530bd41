#pragma once
// Requests of the document to the arrangement view that its mouse handling
// would carry out: the object lasso and the per-track view options. The
// view has neither yet, so each tells the user and changes nothing.
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// Whether a lasso is asked for and not yet drawn (never, without a lasso).
[[nodiscard]] bool IsObjectLassoRequested();
// Command 33041: the next drag in the view marks the objects it encloses.
// 0: not part of this version yet (the user is told).
int RequestObjectLasso(ProjektInfo* project);
// Commands 33895 and 33896: the track's view option `option` (0 or 1).
// 0: not part of this version yet (the user is told).
int SetTrackViewOption(ProjektInfo* project, int32_t track, int option);

}  // namespace rx
