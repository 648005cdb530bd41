/*
 * Holds the one hook table playback and video display share.
 */
#include "engine/playback/video_follow.h"

namespace rx {

VideoFollowHooks& GetVideoFollowHooks() {
  static VideoFollowHooks hooks;
  return hooks;
}

}  // namespace rx
