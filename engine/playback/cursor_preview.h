#pragma once
// The mixer's short listen from the cursor. Main thread.
namespace rx {

struct ProjektInfo;

// Plays the project from its cursor for the pre-roll time (GetPreRollMillis)
// at speed 1.0, through the preview range (which it sets). Of the play-mode
// word it sets the preview's own bits (preview, stop at the end, forwards)
// and clears those that would choose another stretch; the word's other
// bits stay. The word and the preview range are the
// user's again once it stops. While anything plays it stops playback instead,
// through StopTransport (moving the cursor). 1 when the play started, 0 when
// it stopped one or could not start.
int PlayCursorPreview(ProjektInfo* project);

// The transport's stop: while playing, playback stops (StopPlayback 25, or
// 17 without moving the cursor). "Flags3" 0x400 keeps the cursor unless
// "Flags7" 0x1000000 is set. 1 when it stopped a play, 0 when nothing
// played.
int StopTransport(ProjektInfo* project, bool moveCursor);

}  // namespace rx
