#pragma once
// What the object passes of the effect framework need of playback: the
// playback state with its fill context, and the redraw of a project's
// tracks after their objects changed.
#include <functional>

#include "effects/framework/fill_context.h"

namespace rx {

struct ProjektInfo;

// The program-wide playback state. Whether the program plays is
// IsPlaybackRunning (project_engine.h); this block adds the fill context the
// tempo engine uses while the program plays.
struct PlaybackGlobals {
  TAFXFillContext fillContext;
};
// The one block, its fill context initialised on first use.
PlaybackGlobals& GetPlaybackGlobals();

// Redraws the tracks of a project's window; nothing while no window layer
// has installed its redraw (batch runs, tests).
void RedrawProjectTracks(ProjektInfo* project, int fromTrack, int all);
void SetProjectTracksRedrawer(std::function<void(ProjektInfo*, int, int)> redrawer);

}  // namespace rx
