#pragma once
// A preview play borrows what the user set up for playing: the project's
// marked range, its play-mode word and the program's preview range. The
// preview keeps the user's values here when it starts, and every stop of
// the transport gives them back, whether the user stopped, the material
// ended, the dialog that played closed or the project went.
//
// User-interface thread, except GiveBackUserPlayState (see there).
namespace rx {

struct ProjektInfo;

// Keeps the project's range, play-mode word and the preview range before a
// preview changes them. A hold still kept from an earlier preview is given
// back first, so the user's values are never overwritten by a preview's.
void HoldUserPlayState(ProjektInfo* project);
// Keeps only the play-mode word: for a preview that plays the user's own
// range, which the user may change while it plays.
void HoldUserPlayMode(ProjektInfo* project);
// Gives back what the hold kept and drops it; nothing without a hold. On
// another thread (the playback thread's Escape stop) it asks the main
// window to stop instead, so the values are written on the user-interface
// thread; without a main window it gives them back at once.
void GiveBackUserPlayState();
// True while a preview's hold is kept (its play has not stopped yet).
[[nodiscard]] bool UserPlayStateHeld();
// True while the kept hold holds the range too (HoldUserPlayState).
[[nodiscard]] bool UserPlayRangeHeld();
// The project goes: a hold of it is given back while the project is still
// whole and dropped, so nothing writes into it afterwards.
void ReleaseUserPlayStateOf(const ProjektInfo* project);

}  // namespace rx
