#pragma once
// Lengthening an arrangement object at its end: the source material runs
// on behind it. User-interface thread; takes no undo step and redraws
// nothing (the command does).
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// Moves the object's end by `length` samples (>= 0); its source end moves
// with it, held to its wave project's length, and the fade-out is held to
// the new length. The samples the object grew by; 0 when it could not grow
// (no object, no source, the source at its end, a negative length).
int64_t ExtendObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int64_t length);

}  // namespace rx
