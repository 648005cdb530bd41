#pragma once
// Whether an AVI file is one that the frame-by-frame AVI engine of the video
// link plays: an AVI container of at most two streams, at least one of them
// video, a decoder for every video stream, and (when asked) no larger than
// the engine's file size limit.
//
// Not on the audio thread: opens and probes the file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/media_file.h"

namespace rx::video {

inline constexpr int64_t kAviSizeLimit = 0x3FFFFF00;

// The stream part of the rule alone.
[[nodiscard]] bool AviStreamsPlayable(const std::vector<StreamInfo>& streams);
// The extension ".avi" (any case) and the whole rule on the file.
[[nodiscard]] bool IsPlayableAvi(const std::string& path, bool sizeLimit);
// The extension test alone.
[[nodiscard]] bool IsAviPath(const std::string& path);

}  // namespace rx::video
