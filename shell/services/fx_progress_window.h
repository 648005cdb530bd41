#pragma once
// The cancelable window of long destructive effect runs: the engine opens
// it for ranges above its frame limit and closes it at the end of the run;
// its Cancel stops the run, which then puts the range back as it was.
// User-interface thread only.

namespace rx {

// Gives the engine the window; Remove takes it back (a window still open
// is closed).
void InstallFxProgressWindow();
void RemoveFxProgressWindow();

}  // namespace rx
