/*
 * Renders a project's whole length into a temporary wave beside its linked video, has the video
 * layer put that wave in as the soundtrack, and turns the outcome into a sentence for the user.
 */
#include "shell/video/video_soundtrack.h"

#include "engine/services/periph_mixdown.h"
#include "platform/base/files.h"
#include "platform/video/soundtrack_replace.h"
#include "shell/video/video_link.h"

namespace rx {

std::string ReplaceLinkedVideoSound(ProjektInfo* project, const std::string& videoPath) {
  if (project == nullptr || videoPath.empty() || !platform::FileExists(videoPath)) {
    return "The video file cannot be found. The video was not changed.";
  }
  if (project->pi_Length <= 0) return "The project holds no sound. The video was not changed.";
  const std::string mix = platform::CreateTemporarySibling(videoPath);
  if (mix.empty()) return "No file can be written beside the video. The video was not changed.";
  MixdownFormat format;
  // Mono only for a wave project whose pi_Mode is 1; an arrangement is mixed to two channels
  // whatever its mode.
  format.channels = project->pi_Kind == kProjektWave && project->pi_Mode == 1 ? 1 : 2;
  format.rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  format.bits = 16;
  const bool mixed = MixdownRangeToWaveFile(project, 0, project->pi_Length, mix, format);
  // A failed mixdown takes the value of an unreadable wave, so both end in the same message and
  // ReplaceSoundtrack is not called without a mix.
  const video::SoundtrackResult r = mixed ? video::ReplaceSoundtrack(videoPath, mix) : video::SoundtrackResult::kWaveUnreadable;
  (void)platform::DeleteFile(mix);
  switch (r) {
    // The link is closed in this case alone; after a failure the engines keep the video they have
    // open.
    case video::SoundtrackResult::kReplaced:
      // The engines still read the old file; the next playback opens the new one.
      CloseProjectVideo(project);
      return "The sound of the video was replaced by the project's mix.";
    case video::SoundtrackResult::kWaveUnreadable:
      return "The project's mix could not be made. The video was not changed.";
    case video::SoundtrackResult::kVideoUnreadable:
      return "The video cannot be read. The video was not changed.";
    // Leaves the switch for the text below it.
    case video::SoundtrackResult::kNotWritable:
      break;
  }
  return "The new video could not be written: its format holds no such sound, or the disk is full. The video was "
         "not changed.";
}

}  // namespace rx
