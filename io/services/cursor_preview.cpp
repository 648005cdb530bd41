#include "io/services/cursor_preview.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/transport.h"

namespace rx {

int PlayCursorPreview(ProjektInfo* project) {
  if (Playback().playing.load() != 0) {
    (void)StopPlayback(0x11);
    return 0;
  }
  if (project == nullptr) return 0;
  // The span is fixed now, as the preview range: the play range is worked
  // out anew for every block, and a caller may change the pre-roll setting
  // back once the play has started. The mode is set whole while the
  // preview plays, so no range or loop bit of an earlier play changes what
  // it plays; the user's mode and preview range come back at its stop.
  const int64_t cursor = GetCursorPosition(project);
  const int64_t span = static_cast<int64_t>(GetPreRollMillis()) * project->pi_Rate / 1000;
  HoldUserPlayState(project);
  SetPreviewPlayRange(cursor, std::min(cursor + span, project->pi_Length));
  project->pi_PlayMode = kPlayPreviewOnce;
  SetPlaybackProject(project);
  if (PreLoadPlay(project, 1.0, 1) != 0 && StartPreLoadedPlay(project, 0) != 0) return 1;
  GiveBackUserPlayState();
  return 0;
}

}  // namespace rx
