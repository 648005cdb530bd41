/*
 * Keeps the playback block and the redraw callback in function-local statics, each built on first
 * use. A redraw request with a null project or no installed callback does nothing.
 */
#include "engine/services/effproc_playglobals.h"

#include <utility>

namespace rx {

PlaybackGlobals& GetPlaybackGlobals() {
  // Initialised in place: the context's list headers point into themselves.
  static PlaybackGlobals globals;
  // Runs once, after the block is constructed; later calls skip it.
  static const bool initialised = InitFillContext(&globals.fillContext, false) != 0;
  (void)initialised;
  return globals;
}

namespace {
std::function<void(ProjektInfo*, int, int)>& Redrawer() {
  static std::function<void(ProjektInfo*, int, int)> f;
  return f;
}
}  // namespace

void RedrawProjectTracks(ProjektInfo* project, int fromTrack, int all) {
  if (project != nullptr && Redrawer()) Redrawer()(project, fromTrack, all);
}

void SetProjectTracksRedrawer(std::function<void(ProjektInfo*, int, int)> redrawer) {
  Redrawer() = std::move(redrawer);
}

}  // namespace rx
