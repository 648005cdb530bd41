#pragma once
// Files dropped on a project window and play lists: each dropped file opens
// by its kind; dropped on a track of an arrangement, wave files are
// appended to it one after the other as CD tracks. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "platform/ui/win/winapi.h"

namespace rx {

inline constexpr int kTextExternalDragDrop = 576;  // "External Drag & Drop"

// The names of a drop and, in *point, where it fell in the client area of
// the window that received it; the drop is finished.
std::vector<std::string> TakeDroppedFiles(HDROP drop, POINT* point);

// The file names of an .m3u play list: every line (CR, LF or CR LF ended,
// the last one also without an end, any length), "#EXT" lines and empty
// ones skipped, names without folder taken in the list's folder.
std::vector<std::string> ReadPlayList(const std::string& path);
// The files of a dropped play list that are there. A list that names none
// is said, and the files it names that are gone are named together in one
// message.
std::vector<std::string> PlayListFilesThere(const std::string& path);
// Opens the dropped files; `track` the track under the drop point (-1
// none). An arrangement project (or its first file) is opened alone and
// ends the drop. The number of files opened.
int DropFilesOnProject(ProjektInfo* project, int track, const std::vector<std::string>& files);

}  // namespace rx
