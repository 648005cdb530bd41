#pragma once
// "Replacing Audio in orig. Video": the project's mix becomes the sound of
// its linked video. The mix is written into a work file beside the video,
// the video is rewritten beside itself and renamed over the original only
// when whole; the work files go in every case.
//
// User-interface thread; renders the mix and rewrites the file while the
// caller waits.
#include <string>

#include "engine/core/records.h"

namespace rx {

// The text to tell the user: the replacement done, or why the video was
// left as it was.
[[nodiscard]] std::string ReplaceLinkedVideoSound(ProjektInfo* project, const std::string& videoPath);

}  // namespace rx
