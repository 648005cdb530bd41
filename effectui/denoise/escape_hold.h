#pragma once
// A dialog that closes while Esc is held must not hand the rest of that
// key press to the window below it: the repeats and the release would
// reach that window as if the user had pressed Esc there.
//
// User-interface thread.

// Until Esc is released (at most `limitMs`, so that a stuck key state never
// hangs the program), lets the window layer draw and takes every key and
// mouse input away from the program's windows. Returns at once when Esc is
// up.
void HoldEscapeUntilReleased(int limitMs = 3000);
