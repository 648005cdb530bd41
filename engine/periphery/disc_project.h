#pragma once
// The CD part of a disc project file (".WX"): the disc and its tracks as the
// CD track markers of an arrangement lay them out. The callers add the
// "Files" section.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

// Writes the section "CD" and the sections "Track%d" of the disc project file
// at `path` (an ini text; other sections stay) for the CD track and
// sub-index markers of `project` in [start, end); end <= 0 means the
// project's length. With a `rendered` project the positions are scaled by its
// rate over the project's, and without an end its length (in its own
// samples) is the length: the span ends where that length lies at the
// project's rate and the last track ends with the rendered file.
// With `skipCrossfades`, a track marker inside a crossfade of two objects
// opens no track, and its sub-indexes go with it. Only arrangements holding
// an object are written; false when nothing was written or the file could
// not be saved.
bool WriteDiscProjectTracks(const ProjektInfo* project, const ProjektInfo* rendered, const std::string& path,
                            int64_t start, int64_t end, bool skipCrossfades);

}  // namespace rx
