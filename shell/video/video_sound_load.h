#pragma once
// Loading the sound of a newly linked AVI into its arrangement: the user is
// asked, the sound is written into a wave file of its own beside the video
// (never over a file that is there) and placed as an object on the current
// track where the video's start lies, in one undo step.
//
// User-interface thread; decodes the whole sound while the caller waits.
#include <string>

#include "engine/core/records.h"

namespace rx {

// Undo text of the loading ("Load audio from video").
inline constexpr int kTextLoadVideoSound = 504;

// Asks "Would you load the audio track from the video ..." for an AVI whose
// sound the video layer decodes, and on "Load audio" loads it. The object
// placed, or null (no sound, "Continue", or a failure the user was told).
PlayListEntry* OfferVideoSound(ProjektInfo* arrangement, const std::string& videoPath);

// The sound of `videoPath` from `skipSeconds` on, as a new 16-bit wave file
// beside the video: "<name>.wav", or "<name> 2.wav" and on when that is
// taken. Its path, empty on failure (no file left).
[[nodiscard]] std::string WriteVideoSoundBeside(const std::string& videoPath, double skipSeconds);

}  // namespace rx
