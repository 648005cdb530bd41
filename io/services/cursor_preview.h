#pragma once
// The mixer's short listen from the cursor. Main thread.
namespace rx {

struct ProjektInfo;

// Plays the project from its cursor for the pre-roll time (GetPreRollMillis)
// at speed 1.0, through the preview range (which it sets); the project's
// play mode and the preview range are the user's again once it stops. While
// anything plays it stops playback instead. 1 when the play started, 0 when it
// stopped one or could not start.
int PlayCursorPreview(ProjektInfo* project);

}  // namespace rx
