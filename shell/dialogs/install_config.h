#pragma once
// The installation's own settings: "Install.cfg" beside the program, with
// "bitmaps/surface.ini" of the program folder standing in for its section
// "Web" when the file or the asked key is not there. Any thread; reads the
// disk.
#include <string>

namespace rx {

// "Install.cfg" of the program folder, whether it is there or not.
[[nodiscard]] std::string GetInstallCfgPath();
// The file to read section "Web" from: "Install.cfg" when it is there and
// holds a non-empty `key` in "Web" (any key when `key` is empty or null),
// else "surface.ini" of the folder "bitmaps" of the program folder.
[[nodiscard]] std::string GetInstallConfigPath(const char* key);

}  // namespace rx
