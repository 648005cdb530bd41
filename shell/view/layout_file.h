#pragma once
// The window layout file (".vel", "STARTUP.VEL" at start): the main
// window's placement, one line per project window (wave projects first,
// then arrangements) with its placement, "[End]", then the ini sections of
// the tool windows. User-interface thread; it reads and writes the disk.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/win/winapi.h"

namespace rx {

inline constexpr char kStartupLayout[] = "STARTUP.VEL";
inline constexpr uint32_t kOpenForLayout = 0x40000;

// One line of the window list.
struct LayoutLine {
  bool mainWindow = false;
  std::string path;          // a project line's file
  WINDOWPLACEMENT placement{};
  bool placed = false;       // all ten numbers were there
};
// "x y x y left right top bottom flags show" of a placement (right before top).
[[nodiscard]] std::string FormatPlacement(const WINDOWPLACEMENT& wp);
// The window list of a layout text up to its end line (or the text's end).
[[nodiscard]] std::vector<LayoutLine> ParseLayoutText(const std::string& text);
// The whole file text of the open windows: nullptr projects-saver saves
// nothing; a save that fails stops the text (false).
bool BuildLayoutText(std::string* text, bool saveProjects);
// Writes the layout to `path` through a temporary file renamed at the end:
// the window list, then what `writeSections` (given the temporary file's
// name) puts behind it through the ini functions. A refused save, a write
// error or a false from `writeSections` leaves the old file (or none) as it
// was and answers false; write errors are reported to the user.
bool WriteLayoutFile(const std::string& path, bool saveProjects,
                     const std::function<bool(const std::string& file)>& writeSections = {});
// Reads the window list: places the main window, opens the projects
// through OpenFileByType and places their frames. The number of lines read.
int ReadLayoutFile(const std::string& path, bool openProjects, bool placeMainWindow);

}  // namespace rx
