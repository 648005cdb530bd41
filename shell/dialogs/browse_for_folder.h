#pragma once
// The program's folder chooser: a titled folder dialog whose status line
// tells the free space of the folder in view. User-interface thread.
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

// String 1045, after the free space in the status line.
inline constexpr int kTextFree = 1045;

// Starts at `folder` (a trailing separator is ignored); `titleId` is a
// string id (0: no title), `extra` (may be null) follows the free space in
// the status line, `owner` null means the main window. True when a folder
// was chosen: `folder` then holds it with a trailing "/"; unchanged when
// cancelled.
[[nodiscard]] bool BrowseForFolder(int titleId, std::string* folder, const char* extra, HWND owner);

// Makes this chooser the one an undo copy without room asks for another
// folder for the temporary files, the settings keeping the choice for the
// next start (SetTempFolderChooser). Once at start; again does no harm.
void InstallTempFolderChooser();

}  // namespace rx
