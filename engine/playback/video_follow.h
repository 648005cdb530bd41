#pragma once
// Where the playback tells the linked video of a project that play started
// and stopped and where the audible position is: the video display
// installs these at start; without them a project's video stays still.
//
// User-interface thread (the follow-up runs on the transport's timer there).
#include <cstdint>

namespace rx {

struct ProjektInfo;

struct VideoFollowHooks {
  void (*playStarted)(ProjektInfo* project) = nullptr;
  void (*playStopped)(ProjektInfo* project) = nullptr;
  // The audible position the follow-up shows, for a synchronous video.
  void (*positionFollowed)(ProjektInfo* project, int64_t audiblePosition) = nullptr;
};
VideoFollowHooks& GetVideoFollowHooks();

}  // namespace rx
