#pragma once
// The arrangement clipboard ("VirtClip") keeps what it was given: before a
// save replaces a file whose wave project the clip's objects play, the
// clip gets a temporary wave project of its own holding the part of that
// sound its objects use, and its objects play that copy from then on. A
// paste afterwards pastes the sound as it was copied, whatever the file
// holds now. User-interface thread.
#include "engine/core/records.h"

namespace rx {

// The clip's objects that play `wave` play a copy of their sound from now
// on. True when nothing of the clip plays `wave` any more (also when there
// is no clip); false when the copy could not be made (told to the user):
// the clip is left as it was and still plays `wave`.
[[nodiscard]] bool GiveClipItsOwnSound(ProjektInfo* wave);

// Closes, with their files, the copies made for the clip that nothing
// plays any more (the clip was replaced or closed).
void ReleaseUnusedClipSounds();

}  // namespace rx
