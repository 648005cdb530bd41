#pragma once
// QuickTime movies as a source of audio. This version has no QuickTime
// layer: a movie is told by its kind and refused with the message that
// asks for the extension. User-interface thread.
#include <string>

namespace rx {

struct ProjektInfo;

// TRUE when the QuickTime extension is there; otherwise, unless quiet,
// message 375 says that it must be installed.
[[nodiscard]] bool IsQuickTimeAvailable(bool quiet);
// The sound of the movie as a wave project for the mixer project; null
// (the user told why) when it cannot be imported.
[[nodiscard]] ProjektInfo* ImportQuickTimeFile(ProjektInfo* mixer, const std::string& path);

}  // namespace rx
