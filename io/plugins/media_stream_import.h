#pragma once
// Windows Media files (".wma", ".asf") as a source of audio. This version
// has no reader of their streams: such a file is refused by name.
// User-interface thread.
#include <string>

namespace rx {

struct ProjektInfo;

// The file's audio stream as a wave project for the mixer project; null
// (the user told why) when it cannot be imported.
[[nodiscard]] ProjektInfo* ImportWindowsMediaFile(ProjektInfo* mixer, const std::string& path);

}  // namespace rx
