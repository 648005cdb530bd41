/*
 * Registers the callbacks through which playback and the arrangement view reach a project's linked
 * video. A start seeks and then plays, a stop may also close the media, and each followed position
 * is handed to the clock correction. These callbacks and the cursor's do nothing unless the link
 * is active and has a path.
 */
#include "shell/video/video_display.h"

#include "engine/playback/play_speed.h"
#include "engine/playback/video_follow.h"
#include "engine/services/settings_flags.h"
#include "shell/services/option_table.h"
#include "shell/video/video_frames.h"
#include "shell/video/video_link.h"
#include "shell/video/video_window.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

bool Linked(const ProjektInfo* p) { return p != nullptr && (p->pi_LinkFlags & kLinkActive) && p->pi_MediaPath[0]; }

void PlayStarted(ProjektInfo* project) {
  if (!Linked(project)) return;
  // The seek also opens media that is closed, for instance after a "Load each time" stop, so it
  // has to come before the start.
  SeekVideoToRangeStart(project);
  StartVideoPlayback(project);
}

void PlayStopped(ProjektInfo* project) {
  if (!Linked(project)) return;
  StopVideoPlayback(project);
  // "Load each time": the media is closed after each playback.
  if (project->pi_LinkFlags & kLinkLoadEachTime) CloseProjectVideo(project);
}

void PositionFollowed(ProjektInfo* project, int64_t audible) {
  if (Linked(project)) (void)SyncVideoWithAudio(project, audible);
}

}  // namespace

void InstallVideoDisplay() {
  InstallVideoWindow();
  VideoFollowHooks& follow = GetVideoFollowHooks();
  follow.playStarted = &PlayStarted;
  follow.playStopped = &PlayStopped;
  follow.positionFollowed = &PositionFollowed;

  VideoLinkSettings& s = GetVideoLinkSettings();
  // These two settings are copied as values here, while the play speed is a callback asked afresh
  // whenever a device's speed is set.
  s.useDirectShowForAvi = GetOptionValue(50);
  s.directShowVideoMonitor = ReadProgramIniInt("Setup", "DirectShowVideoMonitor", 0);
  s.playSpeed = [] { return GetPlaySpeed(); };

  VideoDisplayHooks hooks;
  hooks.showRange = [](const VideoRangeRequest& r) { DrawVideoTrack(r.project, r.strip, r.start, r.end, r.dc); };
  hooks.showFrameAtCursor = [](ProjektInfo* p) {
    if (Linked(p)) (void)ShowLinkedVideoFrameAtCursor(p);
  };
  // Without a media path the state is 0, so flags left in the record do not count as a link.
  hooks.videoState = [](const ProjektInfo* p) -> uint32_t {
    return p != nullptr && p->pi_MediaPath[0] ? p->pi_LinkFlags : 0u;
  };
  hooks.reloadMedia = [](ProjektInfo* p) { (void)ReloadProjectVideo(p); };
  (void)SetVideoDisplayHooks(std::move(hooks));
}

}  // namespace rx
