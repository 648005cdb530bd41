#include "engine/playback/cursor_preview.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/transport.h"

namespace rx {

namespace {
// The bits of the play-mode word that choose what is played; the cursor
// preview plays its own stretch, so none of them may stay.
constexpr uint32_t kStretchChoiceBits = 0x1 | 0x4 | kPlayBackwards | kPlayIntoRange | kPlayFromRangeStart |
                                        kPlayFromRangeEnd | kPlayUpToRangeStart | kPlayUpToRangeEnd | kPlayOverCut |
                                        kPlayWithPreRoll;
}  // namespace

int StopTransport(ProjektInfo*, bool moveCursor) {
  const TransportSettings& s = GetTransportSettings();
  if ((s.flags3 & 0x400u) != 0 && (s.flags7 & 0x1000000u) == 0) moveCursor = false;
  if (Playback().playing.load() == 0) return 0;
  (void)StopPlayback(moveCursor ? 25 : 17);
  return 1;
}

int PlayCursorPreview(ProjektInfo* project) {
  if (Playback().playing.load() != 0) {
    (void)StopTransport(project, true);
    return 0;
  }
  if (project == nullptr) return 0;
  // The span is fixed now, as the preview range: the play range is worked
  // out anew for every block, and a caller may change the pre-roll setting
  // back once the play has started. No bit of an earlier play that chooses
  // a stretch stays; the user's mode and preview range come back at its
  // stop.
  const int64_t cursor = GetCursorPosition(project);
  const int64_t span = static_cast<int64_t>(GetPreRollMillis()) * project->pi_Rate / 1000;
  HoldUserPlayState(project);
  SetPreviewPlayRange(cursor, std::min(cursor + span, project->pi_Length));
  project->pi_PlayMode = (project->pi_PlayMode & ~kStretchChoiceBits) | kPlayPreviewOnce;
  SetPlaybackProject(project);
  if (PreLoadPlay(project, 1.0, 1) != 0 && StartPreLoadedPlay(project, 0) != 0) return 1;
  GiveBackUserPlayState();
  return 0;
}

}  // namespace rx
