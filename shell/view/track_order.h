#pragma once
// The order of an arrangement's tracks changed from the view: a track
// dragged by its header goes before or after another one. User-interface
// thread.
#include "engine/core/records.h"

namespace rx {

inline constexpr int kUndoTextAddTracksCopy = 503;  // "Add tracks/Copy"

// insertMode: the track is unlinked and goes after `to` (moving down) or
// before it (moving up), `to` = the track count puts it last; without it
// the two tracks change places. The current track follows the moved one;
// one undo step. 1 when something moved.
int MoveTrack(ProjektInfo* project, int from, int to, int insertMode);

}  // namespace rx
