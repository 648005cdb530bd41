#pragma once
// Playing an arrangement's objects on their own: the span of one object or
// of the selected ones, with play marks on the objects the play leaves
// out. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// Play-mark bits of an object's state word (ple_State, the word the mix
// reads: 0x4000 leaves the object out), and the play-state bit of the track
// that holds the object played (si_PlayState: never muted, so the object is
// heard on a muted or solo-muted track too).
inline constexpr uint32_t kObjectPlayMarks = 0x4000 | 0x8000 | 0x10000;
inline constexpr uint32_t kTrackPlaysObject = 0x8000000;

// Marks the objects a play leaves out with `mode` (bit 8 dropped). With
// `object` the track holding it gets kTrackPlaysObject and every other
// object the mark; without one, with mode bit 8 the tracks holding a
// selected object get the track bit and every unselected object the mark.
// All zero clears every mark (the transport does so when play halts).
// Answers whether any object changed. Not while a unit mixes the project.
bool SetObjectPlayMarks(ProjektInfo* project, uint32_t mode, uint32_t bitsFlag1, uint32_t bitsFlag2,
                        PlayListEntry* object);

// Plays `object`, or the span from the earliest to the last selected
// object. `mode` 1: from the range when it lies within the span, else
// from the range start for at least two seconds; 0: from the cursor, put
// on the span start when outside it; below 0: the opposite of bit 8 of
// the project's play mode. 0 while playing, without a project or without
// an object to play; else whether play started.
int PlaySelectedObject(ProjektInfo* project, PlayListEntry* object, int mode);

}  // namespace rx
