#pragma once
// Puts the video display into the program at start: the playback's start,
// stop and follow-up reach the linked video, the view's range and cursor
// calls reach the strip and the video window, and the link reads the
// program's settings.
//
// User-interface thread, once at start.
namespace rx {

void InstallVideoDisplay();

}  // namespace rx
