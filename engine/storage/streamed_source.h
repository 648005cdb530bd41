#pragma once
// The source preparation of a file kind that is decoded while it plays
// (the project's sample-mode flag kSiReader): before a mix block reads an
// object's source, the source's reader gets the stretch of the source that
// the block will read.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;

// Mixing thread. from and to are project positions of the block; the
// frames of the object's source they map to (wrapped into a loop, and
// within the source) go to the reader's Prepare. Nothing without a reader.
void PrepareStreamedSource(ProjektInfo* source, const PlayListEntry* object, int64_t from, int64_t to);

}  // namespace rx
