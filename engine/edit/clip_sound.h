#pragma once
// The arrangement clipboard ("VirtClip") keeps what it was given: before a
// save replaces a file whose wave project the clip's objects play, the
// clip gets a temporary wave project of its own holding the part of that
// sound its objects use, and its objects play that copy from then on. A
// paste afterwards pastes the sound as it was copied, whatever the file
// holds now. A wave view that plays sound pasted from another file gets
// its own copy the same way before that file is saved. User-interface
// thread.
#include "engine/core/records.h"

namespace rx {

// The clip's objects that play `wave` play a copy of their sound from now
// on. True when nothing of the clip plays `wave` any more (also when there
// is no clip); false when the copy could not be made (told to the user):
// the clip is left as it was and still plays `wave`.
[[nodiscard]] bool GiveClipItsOwnSound(ProjektInfo* wave);

// A wave view that plays sound of another file's wave project `wave` (pasted
// from it), or whose undo history does, plays a copy of that sound from now
// on, so that a save of that file can replace it. True when nothing of the
// view plays `wave` any more; false when the copy could not be made (told
// to the user): the view is left as it was.
[[nodiscard]] bool GiveViewItsOwnSound(ProjektInfo* view, ProjektInfo* wave);
// Whether an object of the arrangement, or of its undo history, plays `wave`.
[[nodiscard]] bool PlaysFromWave(ProjektInfo* arrangement, const ProjektInfo* wave);

// Closes, with their files, the copies made for the clip that nothing
// plays any more (the clip was replaced or closed).
void ReleaseUnusedClipSounds();

}  // namespace rx
