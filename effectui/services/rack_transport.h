#pragma once
// The play button of the effect rack: it plays and stops the project the
// mixer shows, as the space bar does. User-interface thread only.
namespace rx {

// Starts playback of the mixer's project, or stops what plays.
void ToggleMixerProjectPlay();

}  // namespace rx
