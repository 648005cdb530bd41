#pragma once
// The order of an arrangement's tracks changed from the view: a track
// dragged by its header goes before or after another one. User-interface
// thread.
#include "engine/core/records.h"

namespace rx {

inline constexpr int kUndoTextAddTracksCopy = 503;  // "Add tracks/Copy"

// insertMode: the track is unlinked and goes after `to` (moving down) or
// before it (moving up), `to` = the track count puts it last; without it
// the two tracks change places. Submix routes and aux sends follow their
// bus (a route the move would cut is asked about; a cancel moves nothing),
// the list changes out of the refill's way and the mixer strips are made
// again. The current track follows the moved one; one undo step. 1 when
// something moved.
int MoveTrack(ProjektInfo* project, int from, int to, int insertMode);

}  // namespace rx
