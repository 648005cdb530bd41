#pragma once
// The user's trash in the freedesktop layout: the file goes to "files/"
// under $XDG_DATA_HOME/Trash (~/.local/share/Trash when unset), with a
// record "<name>.trashinfo" in "info/" that says where it came from and
// when, so that file managers can put it back. Not on the audio thread (it
// touches the disk).
#include <ctime>
#include <string>

namespace rx {

// The trash folder, ending in '/'.
std::string TrashFolder();

// The "[Trash Info]" record of a file at the absolute `path` deleted at
// `when` (local time): the path percent-encoded, the date as
// YYYY-MM-DDThh:mm:ss.
std::string TrashInfoRecord(const std::string& path, std::time_t when);

// Moves the file into the trash; a name already there gets ".2", ".3" ...
// behind it. False when the file does not exist or cannot be moved (another
// file system, no trash folder): then the file stays where it was and no
// record is left behind.
[[nodiscard]] bool MoveFileToRecycleBin(const std::string& path);

}  // namespace rx
