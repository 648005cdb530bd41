#pragma once
// The track dialog of an arrangement's track (its name, colour, devices and
// states in one window). This version has no such dialog yet: the entry
// tells the user so, and the header's Shift+click on a track's title reaches
// it. User-interface thread.

namespace rx {

struct ProjektInfo;

// Shows "The track dialog is not part of this version yet. Nothing was
// changed." and answers 0 (nothing changed); 0 without a project or track.
int ShowTrackInfoDialog(ProjektInfo* project, int track);

}  // namespace rx
