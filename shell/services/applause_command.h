#pragma once
// The "Remove applause" command of an arrangement: the objects of the first
// track are searched for applause, the passages are set as "A0"/"A1"
// marker pairs and the dialog lets the user check them, keep them or cut
// the passages out. User-interface thread only.

namespace rx {

struct ProjektInfo;

inline constexpr int kCmdRemoveApplause = 42343;  // "Remove applause..."
inline constexpr int kApplauseDialogModalKind = 1830;

// Whether the command ended with OK. No colour data, nothing found or
// Cancel leave the arrangement as it was, without an undo step.
bool RunApplauseRemovalCommand(ProjektInfo* arrangement);

}  // namespace rx
