#pragma once
// The noise print taken from the marked range of a project window: the
// range of a wave project, or the part of an arrangement's selected object's
// source that plays under the range, becomes the program's noise-print
// project. User-interface thread.

namespace rx {

struct ProjektInfo;

// Whether the project offers a range to take a print of: a length, a
// marked range, and for an arrangement a selected object with a source.
[[nodiscard]] bool CanTakeNoisePrint(const ProjektInfo* project);
// 1 with the print taken; 0 when refused (with its message) or stopped by
// the user, in which case no print is left behind.
int TakeNoisePrintOfRange(ProjektInfo* project);

}  // namespace rx
