#pragma once
// What saves of a file that were killed left beside it: the work files of
// view saves ("song~.wav" and its side files), render files
// ("song_FX_<n>.wav" and theirs), the copies of marker write-backs
// ("song.wav.~rx<pid>-<n>.tmp") and the work files of project saves
// ("song.HDP.rxtmp-XXXXXX"). Opening the file removes those that no running
// program (this one or another) holds open or locked; any other file, a
// user's of a similar name among them, stays.
#include <string>

namespace rx::periphery {

// Not on the audio thread: lists and deletes files. The number removed.
int RemoveKilledSaveLeftovers(const std::string& path);

}  // namespace rx::periphery
