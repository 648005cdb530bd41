#pragma once
// A track's mixer control table inside its "trck" list: one "nsml" chunk
// of 32 bytes per entry, word 0 the entry number, after the surround
// chunks and before the effect chain. The table says which of the track's
// strip controls are linked to others, so that links the user made come
// back with the arrangement.
//
// User-interface thread (load and save).

#include <string>
#include <vector>

namespace rx {
struct SampleInfo;
}

namespace rx::projectfile {

// Takes the "nsml" chunks of one track list (whole chunks) into the track's
// table: entry 0 sets the table up afresh, later entries fill it; entries
// beyond the table, short chunks and entries before the table was set up
// are left out.
void ApplyTrackControlChunks(const std::vector<std::string>& chunks, SampleInfo* track);

// Puts the track's table, when it has one, into its kept chunks in place of
// the stored "nsml" chunks: all entries, after "tsur" and "mmsr". A track
// without a table keeps its chunks as they are.
void ReplaceTrackControlChunks(std::vector<std::string>* chunks, SampleInfo* track);

}  // namespace rx::projectfile
