#pragma once
// The overview worker builds the waveform overviews of long files in the
// background; these calls connect it to the project windows, so that a
// window shows what is built and repaints as it grows.
namespace rx {

// Lets the worker run and has its redraws reach the windows (posted to the
// user-interface thread, one pending repaint a project). Once the program's
// windows run; user-interface thread.
void StartOverviewRedraws();
// The worker stops after the stretch it builds (this waits for it), and no
// redraw is posted any more. Before the projects are closed at the end;
// user-interface thread.
void StopOverviewRedraws();

}  // namespace rx
