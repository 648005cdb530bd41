#pragma once
// A video's sound track replaced by a wave file's sound: the video streams
// are copied packet for packet, the old sound streams dropped, the wave's
// samples become the one sound stream. The new file is written beside the
// video and renamed over it only when it is whole, so a failure part-way
// leaves the user's video as it was.
//
// Any thread (one call at a time per video); blocking file I/O.
#include <string>

namespace rx::video {

enum class SoundtrackResult {
  kReplaced,
  kVideoUnreadable,  // the video is no media file or has no video stream
  kWaveUnreadable,   // the sound file is no media file or has no sound stream
  kNotWritable,      // the container refuses the streams, or the folder or disk the work file
};

// Replaces the sound of `videoPath` by the first sound stream of `wavePath`.
// On any result but kReplaced the video is untouched and no work file is left.
[[nodiscard]] SoundtrackResult ReplaceSoundtrack(const std::string& videoPath, const std::string& wavePath);

}  // namespace rx::video
